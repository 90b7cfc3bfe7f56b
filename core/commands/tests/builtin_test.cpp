// Commands the shell carries out itself, reached through the central
// execution as a menu would reach them.
#include <gtest/gtest.h>

#include "core/api/grid.h"
#include "core/api/styles.h"
#include "core/database/custmdata.h"
#include "core/commands/tests/viewfixture.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"

namespace {

class Builtin : public cmdtest::ViewTest {
 protected:
  HMENU Bar() { return ::GetMenu(APP_GetMainFrame()->m_hWnd); }
  // The main menu keeps an item for the id whatever the start-up removed.
  void Item(UINT id) {
    if (GetMenuState(Bar(), id, MF_BYCOMMAND) == UINT(-1)) AppendMenuA(GetSubMenu(Bar(), 1), MF_STRING, id, "x");
  }
  bool Checked(UINT id) { return (GetMenuState(Bar(), id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
};

TEST_F(Builtin, GridReleaseClearsTheGridAndItsSnapMark) {
  Item(1328);
  ASSERT_EQ(CLI_SetGrid(1, 10, 10, 5, 5), 0);
  Menu(1328);
  EXPECT_TRUE(Checked(1328));
  Menu(706);
  char mode = 9;
  double v[4] = {1, 1, 1, 1};
  ASSERT_EQ(CLI_GetGrid(&mode, &v[0], &v[1], &v[2], &v[3]), 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[3], 0);
  EXPECT_FALSE(Checked(1328));
}

TEST_F(Builtin, HiddenLineModesAreCheckedInPairs) {
  for (UINT id : {707u, 708u, 709u, 710u}) Item(id);
  struct Step {
    int id;
    bool c707, c708, c709, c710;
  };
  for (const Step& s : {Step{707, true, false, false, false}, Step{708, false, true, false, false},
                        Step{709, false, true, true, false}, Step{710, false, true, false, true}}) {
    SCOPED_TRACE(s.id);
    Menu(s.id);
    EXPECT_EQ(Checked(707), s.c707);
    EXPECT_EQ(Checked(708), s.c708);
    EXPECT_EQ(Checked(709), s.c709);
    EXPECT_EQ(Checked(710), s.c710);
  }
}

}  // namespace

namespace {

// Starting a drawing command makes the styles registered for it current;
// a style registered as -1 leaves the current one.
TEST_F(Builtin, ADrawingCommandStartsWithItsRegisteredStyles) {
  CAD_FileData& f = Current();
  ASSERT_EQ(f.m_colors.SetCur(3), 0);
  ASSERT_EQ(f.m_lstyles.SetCur(1), 0);
  CAD_CustmCommandStruct entry{};
  ASSERT_EQ(CustmData.FindCommand(311, &entry, 0), 0);
  entry.Color = 2;
  entry.LStyle = -1;
  ASSERT_EQ(CustmData.ModifyCommand(311, &entry), 0);
  Menu(311);
  EXPECT_EQ(CLI_GetCurColor(), 2);
  EXPECT_EQ(f.m_lstyles.GetCur(), 1);
  Key(2002);
}

}  // namespace
