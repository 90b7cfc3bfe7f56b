// The commands that interrupt the running one from the settings menu: the
// attribute, layer and angle pick-ups (716 to 719) and the grid set (705).
// Each is reached through the central execution and worked by clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/api/grid.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/commands/move.h"
#include "core/commands/pickup.h"
#include "core/commands/tests/viewfixture.h"
#include "core/dialogs/griddlg.h"
#include "core/classlib/dialog.h"
#include "core/shell/globals.h"
#include "core/shell/viewctl.h"

namespace {

class PickUp : public cmdtest::ViewTest {
 protected:
  // A line prim with the given colour and line style, drawn into the layer
  // at the index.
  LONG StyledLine(double x1, double y1, double x2, double y2, short color, short lstyle, LONG layerIdx) {
    CLI_SetCurColor(color);
    CLI_SetCurLStyle(lstyle);
    CAD_FileData& f = Current();
    f.SetCurLayerIdx(layerIdx);
    f.SetCurObject(0);
    LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    f.DrawLine(x1, y1, x2, y2);
    f.RefreshPrimExtent(p);
    f.SetUndo();
    return p;
  }
  LONG DrawLayerIdx() { return CurWindow->FindDrawLayer(); }
  // A click as the view hands it to the interrupting command: the drawing
  // point straight to its release.
  void Pick(double x, double y) {
    ASSERT_NE(ViewInput.interrupt, nullptr);
    ViewInput.interrupt->LButtonUp(x, y);
    Current();
  }
};

// The running line command keeps its first point while the attribute
// pick-up takes colour and line style from another line; its second point
// then draws with them.
TEST_F(PickUp, AttributesOfAClickedLineBecomeCurrentUnderTheRunningCommand) {
  const LONG styled = StyledLine(0, 100, 100, 100, 3, 2, DrawLayerIdx());
  ASSERT_EQ(Current().PrimAt(styled)->Color, 3);
  ASSERT_EQ(Current().PrimAt(styled)->LStyle, 2);
  CLI_SetCurColor(1);
  CLI_SetCurLStyle(1);
  Menu(311);
  CAD_DrawComClass* line = CommandState.Command;
  ASSERT_NE(line, nullptr);
  Click(0, 0);
  Menu(716);
  EXPECT_NE(ViewInput.interrupt, nullptr);
  EXPECT_TRUE(Shown(2400));
  Pick(1e6, 1e6);  // nothing there: the pick-up waits
  EXPECT_NE(ViewInput.interrupt, nullptr);
  Pick(50, 100);
  EXPECT_EQ(ViewInput.interrupt, nullptr);
  EXPECT_EQ(CLI_GetCurColor(), 3);
  EXPECT_EQ(CLI_GetCurLStyle(), 2);
  EXPECT_EQ(CommandState.Command, line);
  const size_t before = LivePrims().size();
  Click(0, 50);
  ASSERT_EQ(LivePrims().size(), before + 1);
  const CAD_PrimRec* drawn = Current().PrimAt(LivePrims().back());
  EXPECT_EQ(drawn->Color, 3);
  EXPECT_EQ(drawn->LStyle, 2);
  Key(2002);
}

// The layer pick-up makes the clicked element's layer the drawing layer;
// the right button ends it without a pick.
TEST_F(PickUp, TheClickedElementsLayerBecomesTheDrawingLayer) {
  CLI_PlanStruct plan{};
  std::snprintf(plan.Name, sizeof plan.Name, "%s", "2F");
  const short id = CLI_InsertPlan(&plan, -1);
  ASSERT_GT(id, 0);
  for (const char* name : {"walls", "furniture"}) {
    CLI_LayerStruct l{};
    std::snprintf(l.Name, sizeof l.Name, "%s", name);
    l.Mode = std::string(name) == "walls" ? 1 : 2;
    ASSERT_GE(CLI_InsertLayer(id, &l, 1), 0);
  }
  ASSERT_EQ(CLI_SetCurPlan(id), 0);
  Current();
  const LONG idx = CLI_GetLayerIdx(id, static_cast<LONG>(1));
  ASSERT_GE(idx, 0);
  ASSERT_NE(idx, DrawLayerIdx());
  StyledLine(0, 0, 100, 0, 1, 1, idx);
  Menu(717);
  At(50, 50, WM_RBUTTONDOWN, MK_RBUTTON);
  EXPECT_EQ(ViewInput.interrupt, nullptr);
  EXPECT_NE(DrawLayerIdx(), idx);
  Menu(717);
  Pick(50, 0);
  EXPECT_EQ(ViewInput.interrupt, nullptr);
  EXPECT_EQ(DrawLayerIdx(), idx);
  EXPECT_EQ(CLI_GetLayerMode(id, static_cast<LONG>(1)), 1);
}

// The angle pick-up hands a line's direction to the running move; a circle
// gives no angle, says so and ends the pick-up.
TEST_F(PickUp, ALinesDirectionGoesToTheRunningCommandAndACircleIsRefused) {
  StyledLine(0, 0, 100, 100, 1, 1, DrawLayerIdx());
  AddCircle(500, 500, 50);
  ASSERT_TRUE(Starts(220, &MoveRotateCom));
  for (int id : {718, 719}) {
    SCOPED_TRACE(id);
    MoveRotateCom.m_angle = 0;
    Menu(id);
    Pick(50, 50);
    EXPECT_EQ(ViewInput.interrupt, nullptr);
    EXPECT_NEAR(MoveRotateCom.m_angle, 45.0, 1e-6);  // the move turns radians with 6.283185307
  }
  cmdtest::Messages().clear();
  MoveRotateCom.m_angle = 0;
  Menu(718);
  Pick(550, 500);
  EXPECT_TRUE(Shown(1142));
  EXPECT_EQ(ViewInput.interrupt, nullptr);
  EXPECT_EQ(MoveRotateCom.m_angle, 0);
  EXPECT_EQ(CommandState.Command, &MoveRotateCom);
  Key(2002);
}

// The grid set opens its dialog beside the running command; a click moves
// the grid's origin, and the next command that is not a view command ends
// it and closes the dialog.
TEST_F(PickUp, GridSetRunsBesideTheCommandUntilTheNextCommand) {
  Menu(311);
  CAD_DrawComClass* line = CommandState.Command;
  Menu(705);
  EXPECT_EQ(ViewInput.interrupt, &GridOriginCommand);
  ASSERT_NE(GridEditDialog().Hwnd(), nullptr);
  SetDlgItemTextA(GridEditDialog().Hwnd(), 1002, "20");
  SetDlgItemTextA(GridEditDialog().Hwnd(), 1003, "20");
  Click(30, 40);
  char mode = 0;
  double v[4] = {};
  ASSERT_EQ(CLI_GetGrid(&mode, &v[0], &v[1], &v[2], &v[3]), 0);
  EXPECT_NE(mode, 0);
  EXPECT_EQ(v[2], 30);
  EXPECT_EQ(v[3], 40);
  Menu(1211);  // zooming leaves it running
  EXPECT_EQ(ViewInput.interrupt, &GridOriginCommand);
  Menu(1322);
  EXPECT_EQ(ViewInput.interrupt, nullptr);
  EXPECT_EQ(GridEditDialog().Hwnd(), nullptr);
  EXPECT_EQ(CommandState.Command, line);
  Key(2002);
}

}  // namespace
