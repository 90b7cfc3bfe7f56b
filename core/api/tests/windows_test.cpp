// The window, view and display calls of the programming interface.
#include <gtest/gtest.h>

#include "core/api/frame.h"
#include "core/api/windows.h"
#include "core/database/custmdata.h"
#include "core/database/tests/fixture.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"

namespace {

// Each test starts with a sheet window in w and the fixture's project current. A failed assertion
// in SetUp keeps the test body from running, so the tests may take CurWindow and CurFile as set.
class Windows : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    fixture::SheetWindow(w, 400.0, 400);
    ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
  }
};

}  // namespace

// A rate of 0.0 is below the 0.001 threshold, so the present zoom of 2.0 is the base. The expected
// results imply a window zoom factor of 5: mode 20 gives 2.0 * 5 = 10.0 and mode 21 gives 2.0 / 5
// = 0.4, which is still above the floor of 1 / 10 = 0.1.
TEST_F(Windows, TheQuickZoomMultipliesThePresentZoomAndCentresThePoint) {
  w->m_zoom = 2.0;
  w->m_zoomMax = 100.0;
  w->m_zoomMin = 10.0;
  CLI_ZoomWindow(20, 30.0, 40.0, 0.0);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 10.0);
  double cx = 0, cy = 0, zoom = 0;
  CLI_GetWindowStatus(&cx, &cy, &zoom);
  EXPECT_NEAR(cx, 30.0, 1e-9);
  EXPECT_NEAR(cy, 40.0, 1e-9);
  // The earlier zoom is stored before the new one is written, so 2.0 must survive here.
  EXPECT_DOUBLE_EQ(w->m_prevZoom, 2.0);
  w->m_zoom = 2.0;
  CLI_ZoomWindow(21, 0.0, 0.0, 0.0);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 0.4);
  w->m_zoomMax = 5.0;
  // 2.0 * 5 would be 10.0, above the maximum of 5.0 just set.
  CLI_ZoomWindow(20, 0.0, 0.0, 2.0);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 5.0);  // held at the maximum
  // Mode 19 is neither 20 nor 21, so the call returns before it touches the window.
  CLI_ZoomWindow(19, 0.0, 0.0, 1.0);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 5.0);
}

TEST_F(Windows, StoredViewsAndTheStatusRoundTrip) {
  // A layer whose origin is moved and whose scale is not 1.
  CAD_LayerRec l;
  w->GetLayer(&l, 0);
  // With a scale of 1 and an origin of 0, a conversion that dropped either one would still pass
  // the round trip.
  l.Scale = 50.0;
  l.OriginX = 12.0;
  l.OriginY = -7.0;
  w->SetLayer(&l, 0);
  ASSERT_EQ(CLI_SetMemoryWindow(3, 120.0, -45.0, 2.5), 0);
  double cx = 0, cy = 0, z = 0;
  ASSERT_EQ(CLI_GetMemoryWindow(3, &cx, &cy, &z), 0);
  EXPECT_NEAR(cx, 120.0, 1e-9);
  EXPECT_NEAR(cy, -45.0, 1e-9);
  EXPECT_NEAR(z, 2.5, 1e-12);
  // Slots run from 0 to 5, so these are the nearest values outside. A refused read must leave the
  // caller's variables alone, which the 99.0 shows.
  for (int slot : {6, -1}) {
    SCOPED_TRACE(slot);
    double keep = 99.0;
    EXPECT_EQ(CLI_SetMemoryWindow(slot, 1, 1, 1), -1);
    EXPECT_EQ(CLI_GetMemoryWindow(slot, &keep, &keep, &keep), -1);
    EXPECT_EQ(keep, 99.0);
  }
  w->m_offsetX = 3.0;
  w->m_offsetY = -4.0;
  w->m_zoom = 1.5;
  CLI_GetWindowStatus(&cx, &cy, &z);
  CLI_SetWindowStatus(cx, cy, z);
  EXPECT_NEAR(w->m_offsetX, 3.0, 1e-12);
  EXPECT_NEAR(w->m_offsetY, -4.0, 1e-12);
  EXPECT_DOUBLE_EQ(w->m_zoom, 1.5);
}

TEST_F(Windows, ScrollCodesRunTheirViewCommands) {
  struct Case {
    int code, command;
  } cases[] = {{1, 1201}, {9, 1209}, {11, 1211}, {12, 1213}, {13, 1215}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ShellControl.m_lastCommand = 0;
    CLI_ScrollWindow(c.code);
    EXPECT_EQ(ShellControl.m_lastCommand, c.command);
  }
  // The codes on either side of the table. The 7 survives only when no command is recorded.
  for (int code : {0, 14}) {
    ShellControl.m_lastCommand = 7;
    CLI_ScrollWindow(code);
    EXPECT_EQ(ShellControl.m_lastCommand, 7);
  }
}

TEST_F(Windows, SettingsTakeOnlyValuesInTheirRange) {
  // The rate is kept in CustmData and not in the window, so it is saved here and put back below
  // for later tests.
  double rate = CLI_ZoomRate();
  CLI_ZoomRate(0.0);
  EXPECT_EQ(CLI_ZoomRate(), 0.0);
  CLI_ZoomRate(100.0);
  EXPECT_EQ(CLI_ZoomRate(), 100.0);
  CLI_ZoomRate(-1.0);
  CLI_ZoomRate(100.5);
  EXPECT_EQ(CLI_ZoomRate(), 100.0);
  CLI_ZoomRate(rate);
  EXPECT_EQ(CLI_CommandArea(), 10.0);
  // Zero is refused because the lower bound is exclusive, while 100 is still accepted.
  CLI_CommandArea(0.0);
  EXPECT_EQ(CLI_CommandArea(), 10.0);
  CLI_CommandArea(100.0);
  EXPECT_EQ(CLI_CommandArea(), 100.0);
  CLI_CommandArea(10.0);
  // Only 0 and 1 are taken, so the frame switch keeps its 1.
  CLI_DrawFrame(2);
  EXPECT_EQ(CLI_DrawFrame(), 1);
  CLI_DrawFrame(0);
  EXPECT_EQ(CLI_DrawFrame(), 0);
  // Setting the mode also resets the level to 1, whatever the mode.
  CLI_SetWysiwygMode(0);
  EXPECT_EQ(CLI_GetWysiwygLevel(), 1);
  // This call answers 1 for success and 0 for refusal, unlike the calls that answer 0 and -1.
  EXPECT_EQ(CLI_SetNuriMode(5), 0);
  EXPECT_EQ(CLI_SetNuriMode(3), 1);
  EXPECT_EQ(CLI_GetNuriMode(), 3);
}

TEST_F(Windows, DisplayModeCallsWithoutAWindowDoNothing) {
  FileWindowList.SetCurWindow(0);
  ASSERT_EQ(CurWindow, nullptr);
  CLI_SetWysiwygMode(1);
  CLI_SetWysiwygLevel(0);
  CLI_SetHiddenMode(1);
  CLI_SetPrintTextAngle(1);
  CLI_SetPrintCircleMode(1);
  CLI_SetCircleDivide(8);
  CLI_SetPointPrint(1, 2, 1);
  CLI_PaintAll();
  EXPECT_EQ(CLI_GetWysiwygMode(), 0);
  EXPECT_EQ(CLI_GetHiddenMode(), 0);
  EXPECT_EQ(CLI_GetPrintTextAngle(), 0);
  EXPECT_EQ(CLI_GetCircleDivide(), 0);
  // The point type reads as 1 without a window, where the other mode getters read 0.
  EXPECT_EQ(CLI_GetPointType(), 1);
  EXPECT_EQ(CLI_SetPointSize(), 0.0);
  EXPECT_EQ(CLI_DrawFrame(), -1);
  EXPECT_EQ(CLI_SetDrawAngle(1.0), -1);
  double keep = 5.0;
  EXPECT_EQ(CLI_GetMemoryWindow(0, &keep, &keep, &keep), -1);
  EXPECT_EQ(keep, 5.0);
  // The window itself kept what it had.
  EXPECT_EQ(w->GetHiddenMode(), 0);
}

TEST_F(Windows, TheHiddenLineLevelAndOutputOfTheCurrentPrim) {
  // Without a current prim: refused, and read as 0.
  f->SetCurPrim(-1);
  EXPECT_EQ(CLI_SetHideLevel(2), -1);
  EXPECT_EQ(CLI_GetHideLevel(), 0);
  EXPECT_EQ(CLI_SetHideLineOut(1), -1);
  EXPECT_EQ(CLI_GetHideLineOut(), 0);
  LONG p = Line(0, 0, 10, 0);
  ASSERT_EQ(f->SetCurPrim(p), 0);
  // Levels run from 1 to 31; a prim never given one reads as 8.
  EXPECT_EQ(CLI_GetHideLevel(), 8);
  for (int level : {1, 3, 9, 20, 31}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(CLI_SetHideLevel(level), 0);
    EXPECT_EQ(CLI_GetHideLevel(), level);
  }
  EXPECT_EQ(CLI_SetHideLineOut(1), 0);
  EXPECT_EQ(CLI_GetHideLineOut(), 1);
  EXPECT_TRUE(Prim(p).Flags & PRIM_DOT_HIDE);
  EXPECT_EQ(CLI_SetHideLineOut(0), 0);
  EXPECT_EQ(CLI_GetHideLineOut(), 0);
  // With no project the calls themselves answer -1. With a project but no current prim, the
  // getters above read 0.
  FileWindowList.SetCurFile(0);
  EXPECT_EQ(CLI_SetHideLevel(1), -1);
  EXPECT_EQ(CLI_GetHideLevel(), -1);
  EXPECT_EQ(CLI_GetHideLineOut(), -1);
  FileWindowList.SetCurFile(fileId_);
}

TEST_F(Windows, TheBuildingDrawingCommandsSetTheirMode) {
  // The mode belongs to the process, so an earlier test may have left any of the three values.
  const int before = CLI_GetBildDrawMode();
  EXPECT_TRUE(before == 0 || before == 1 || before == 2);
  CLI_ExecTkmdCommand(532);
  EXPECT_EQ(CLI_GetBildDrawMode(), 2);
  CLI_ExecTkmdCommand(531);
  EXPECT_EQ(CLI_GetBildDrawMode(), 1);
  CLI_ExecTkmdCommand(1211);  // another command leaves it
  EXPECT_EQ(CLI_GetBildDrawMode(), 1);
}
