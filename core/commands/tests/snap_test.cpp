// Snapping through the drawing view: the real cursor position near an
// element point, no placement hook, the window's pick moving the point.
#include <gtest/gtest.h>

#include "core/commands/lines.h"
#include "core/commands/tests/viewfixture.h"
#include "core/shell/globals.h"

namespace {

class ViewSnap : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    cmdtest::ViewTest::SetUp();
    ViewControl.SetPickHook(nullptr);  // the cursor itself places the point
  }
  void Pixel(double x, double y, int* sx, int* sy) {
    Current();
    CurWindow->WorldToScreen(x, y, sx, sy, 1);
  }
  void ClickPixel(int sx, int sy) {
    At(sx, sy, WM_MOUSEMOVE);
    At(sx, sy, WM_LBUTTONDOWN, MK_LBUTTON);
    At(sx, sy, WM_LBUTTONUP);
    Current();
  }
};

TEST_F(ViewSnap, EndPointPickPutsAClickBesideALineEndOnTheEnd) {
  AddLine(0, 0, 100, 0);
  Menu(1322);
  ASSERT_TRUE(CommandState.PickFlags & PICK_END);
  Menu(311);
  int sx = 0, sy = 0;
  Pixel(100, 0, &sx, &sy);
  ClickPixel(sx + 2, sy + 2);
  ASSERT_EQ(TwoPointLineCom.m_count, 1);
  EXPECT_DOUBLE_EQ(TwoPointLineCom.m_x1, 100);
  EXPECT_DOUBLE_EQ(TwoPointLineCom.m_y1, 0);
  // Without end picking the same click stays where the cursor is.
  Key(2002);  // Escape
  Menu(1322);
  ASSERT_FALSE(CommandState.PickFlags & PICK_END);
  Menu(311);
  ClickPixel(sx + 2, sy + 2);
  ASSERT_EQ(TwoPointLineCom.m_count, 1);
  EXPECT_NE(TwoPointLineCom.m_x1, 100);
}

}  // namespace
