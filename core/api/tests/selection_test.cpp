// The selection calls and the pick mode of the programming interface.
#include <gtest/gtest.h>

#include "core/api/frame.h"
#include "core/api/pickscan.h"
#include "core/api/selection.h"
#include "core/database/tests/fixture.h"
#include "core/shell/globals.h"
#include "core/shell/inputbox.h"
#include "core/shell/shell.h"
#include "platform/user/menu.h"

namespace {

class Selection : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    keptMode_ = CLI_PickMode(&keptOffset_, &keptDivisions_);
    ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
  }
  // The pick-mode tests leave their offset and divisions in the process
  // global: put back what was there (they are taken only with their bits).
  void TearDown() override {
    CLI_PickMode(0x60, keptOffset_, keptDivisions_);
    CLI_PickMode(keptMode_, 0.0, 0);
    fixture::Project::TearDown();
  }
  LONG keptMode_ = 1;
  double keptOffset_ = 0;
  int keptDivisions_ = 1;
};

}  // namespace

TEST_F(Selection, AToggledOffPrimLeavesASlotThatWalksStepOver) {
  LONG a = Line(0, 0, 1, 0), b = Line(0, 1, 1, 1);
  EXPECT_EQ(CLI_SelectPrim(a), 1);
  EXPECT_EQ(CLI_SelectPrim(b, SELECT_ADD), 1);
  EXPECT_EQ(CLI_SelectPrim(a, SELECT_TOGGLE), 1);
  EXPECT_FALSE(Prim(a).Flags & PRIM_SELECT);
  EXPECT_EQ(CLI_CountSelectPrim(), 1);
  EXPECT_EQ(CLI_StartSelectPrim(), 2);  // the emptied slot still counts
  EXPECT_EQ(CLI_GetSelectPrim(), b);
  EXPECT_EQ(CLI_GetSelectPrim(), -1);
  EXPECT_EQ(CLI_SelectPrim(a, SELECT_REMOVE), 0);  // not selected: nothing
  EXPECT_EQ(CLI_SelectPrim(a, 9), 0);
  EXPECT_EQ(CLI_SelectPrim(a, SELECT_REPLACE), 1);
  EXPECT_EQ(CLI_CountSelectPrim(), 1);
  EXPECT_EQ(CLI_ResetSelect(), 1);
  EXPECT_EQ(CLI_ResetSelect(), 0);
}

TEST_F(Selection, AFreePointKeepsOnlyTheGridBesideIt) {
  double offset = 0;
  int divisions = 0;
  CLI_PickMode(0x3, 5.0, 4);
  EXPECT_EQ(CLI_PickMode(&offset, &divisions), 0x1);
  CLI_PickMode(0, 0.0, 0);
  EXPECT_EQ(CLI_PickMode(&offset, &divisions), 0x1);
  CLI_PickMode(0x82, 0.0, 0);
  EXPECT_EQ(CLI_PickMode(&offset, &divisions), 0x82);
  EXPECT_EQ(APP_IsButtonChecked(1328), 1);
  EXPECT_EQ(APP_IsButtonChecked(1322), 1);
  CLI_PickMode(0x60, 7.5, 3);  // offset and divisions taken with their bits
  EXPECT_EQ(CLI_PickMode(&offset, &divisions), 0x60);
  EXPECT_EQ(offset, 7.5);
  EXPECT_EQ(divisions, 3);
  EXPECT_EQ(APP_IsButtonChecked(1328), 0);
  CLI_PickMode(0x1, 0.0, 0);
}

namespace {

// The main menu with the grid pick item, while a test lives.
struct GridMenu {
  GridMenu() {
    kept = APP_ShellBars.mainMenu;
    menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, 1328, "丸め込み");
    APP_ShellBars.mainMenu = menu;
  }
  ~GridMenu() {
    APP_ShellBars.mainMenu = kept;
    DestroyMenu(menu);
  }
  HMENU menu = nullptr, kept = nullptr;
};

}  // namespace

TEST_F(Selection, GridPickingRunsItsCommandOnlyWhenTheStateDiffers) {
  GridMenu grid;
  CLI_PickMode(0x80, 0.0, 0);
  EXPECT_EQ(CLI_PickGrid(), 1);  // the menu item shows the bit
  const uint32_t before = CommandState.PickFlags;
  CLI_PickGrid(1);  // already on: nothing runs
  EXPECT_EQ(CommandState.PickFlags, before);
  CLI_PickGrid(0);  // differs: command 1328 toggles the grid pick
  EXPECT_EQ((CommandState.PickFlags ^ before) & 0x80u, 0x80u);
  CLI_ExecTkmdCommand(1328);  // back as it was
  EXPECT_EQ(CommandState.PickFlags & 0x80u, before & 0x80u);
  CLI_PickMode(0x1, 0.0, 0);
  EXPECT_EQ(CLI_PickGrid(), 0);
}
