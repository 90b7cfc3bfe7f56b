// The interface calls that reach the shell's views and bars: the embedded
// item count of the drawing view, the refill of the plan/layer bar's boxes,
// and closing a window's frame with the plug-ins' close hook. The
// application is started as a host starts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/shell/addons.h"
#include "core/shell/globals.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/tests/shellfixture.h"

namespace {

std::vector<std::string> g_hooks;
int g_refills = 0;

class DrawingView : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    shelltest::ShellTest::SetUp();
    g_hooks.clear();
    g_refills = 0;
    CAD_Hooks().callPluginHook = [](const char* name) { g_hooks.push_back(name); };
    APP_PlanLayerBarFill = [] { ++g_refills; };
  }
  void TearDown() override {
    CAD_Hooks().callPluginHook = nullptr;
    CAD_Hooks().countSelectItem = nullptr;
    APP_PlanLayerBarFill = nullptr;
    shelltest::ShellTest::TearDown();
  }
};

TEST_F(DrawingView, TheItemCountAndTheBarRefillNeedTheDrawingView) {
  ASSERT_NE(Start(), nullptr);
  APP_PlanLayerBarFill = [] { ++g_refills; };  // in place of the bar the start-up made
  EXPECT_EQ(CLI_GetBildDrawMode(), 1);         // the start-up chose plan drawing
  // No drawing view yet: no items to count, and the boxes are not filled.
  EXPECT_EQ(CLI_CountSelectItem(), -1);
  ShellControl.RefreshPlanLayerBar(0);
  EXPECT_EQ(g_refills, 0);

  ASSERT_NE(MakeHostWithView("DrawingViewHost"), nullptr);
  Drain();
  ASSERT_NE(APP_GetView(), nullptr);
  const LONG viewWindow = APP_GetViewWindowId();
  ASSERT_GT(viewWindow, 0);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  EXPECT_EQ(CLI_CountSelectItem(), 0);
  CAD_Hooks().countSelectItem = [] { return 2; };
  EXPECT_EQ(CLI_CountSelectItem(), 2);

  // The refill makes the drawing view's window current, then fills.
  FileWindowList.SetCurWindow(0);
  ShellControl.RefreshPlanLayerBar(0);
  EXPECT_EQ(g_refills, 1);
  EXPECT_EQ(FileWindowList.GetCurWindow(), viewWindow);
  CLI_UpdatePlanLayerBar();
  EXPECT_EQ(g_refills, 2);

  // A view that is not in a child frame is destroyed without the hook.
  CLI_CloseWindow(0);
  Drain();
  EXPECT_TRUE(g_hooks.empty());
}

TEST_F(DrawingView, ClosingAChildFrameCallsThePluginsCloseHookFirst) {
  ASSERT_NE(Start(), nullptr);
  // In place of the plug-in loader the start-up set.
  CAD_Hooks().callPluginHook = [](const char* name) { g_hooks.push_back(name); };
  const LONG before = FileWindowList.CountWindow();
  APP_NewDocBuildsProject = 1;  // as the new-project command asks
  AfxGetApp()->OnFileNew();
  Drain();
  ASSERT_EQ(FileWindowList.CountWindow(), before + 1);
  const LONG id = FileWindowList.GetWindowId(FileWindowList.CountWindow() - 1);
  CTkmdView* view = APP_FindViewByWindow(id);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(CLI_GetWindow(id), nullptr);
  CLI_CloseWindow(id);
  Drain();
  EXPECT_EQ(g_hooks, std::vector<std::string>{"TKMD_CustmClose"});
  EXPECT_EQ(APP_FindViewByWindow(id), nullptr);
  CLI_CloseWindow(id);  // gone: nothing more
  EXPECT_EQ(g_hooks.size(), 1u);
}

}  // namespace

namespace {

// A new project name makes the project's title the current plan's name,
// "/" and the name, and the window is drawn again (the title call that
// follows does nothing, as the interface keeps it).
TEST_F(DrawingView, ANewProjectNameMakesTheTitle) {
  ASSERT_NE(Start(), nullptr);
  APP_NewDocBuildsProject = 1;
  AfxGetApp()->OnFileNew();
  Drain();
  const LONG id = FileWindowList.GetWindowId(FileWindowList.CountWindow() - 1);
  ASSERT_EQ(CLI_SetCurProject(id), 0);
  char name[] = "新しい名前";
  ASSERT_EQ(CLI_SetProjectName(name), 0);
  EXPECT_EQ(std::string(CurFile->GetTitle()), std::string(CLI_GetCurPlanName()) + "/新しい名前");
  char back[61] = {};
  ASSERT_EQ(CLI_GetProjectName(back), 0);
  EXPECT_STREQ(back, "新しい名前");
}

}  // namespace
