// The interface's key, mask and auto-save calls over the shell's tables.
#include <cstring>
#include <string>

#include "core/api/command.h"
#include "core/api/shellsvc.h"
#include "core/api/drawcom.h"
#include "core/commands/framework.h"
#include "core/database/custmdata.h"
#include "core/shell/autosave.h"
#include "core/shell/menumask.h"
#include "core/shell/menus.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/tests/shellfixture.h"
#include "core/shell/viewctl.h"

namespace {

using shelltest::ReadText;
using shelltest::ShellTest;

class ShellCalls : public ShellTest {};

TEST_F(ShellCalls, AKeyBindsWithItsSwitchesAndKeyZeroRemovesIt) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(CLI_SetAccelKey(213, 1, 0, 1, 0x58), 0);
  int flags = 0, key = 0;
  ASSERT_EQ(APP_GetAccel(213, &flags, &key), 0);
  EXPECT_EQ(flags, 5);  // Alt and Ctrl
  int alt = 9, shift = 9, ctrl = 9;
  unsigned k = 0;
  ASSERT_EQ(CLI_GetAccelKey(213, &alt, &shift, &ctrl, &k), 0);
  EXPECT_EQ(alt, 1);
  EXPECT_EQ(shift, 0);
  EXPECT_EQ(ctrl, 1);
  EXPECT_EQ(k, 0x58u);
  ASSERT_EQ(CLI_SetAccelKey(213, 0, 0, 0, 0), 0);
  alt = 7;
  EXPECT_EQ(CLI_GetAccelKey(213, &alt, &shift, &ctrl, &k), -1);
  EXPECT_EQ(alt, 7);  // untouched
}

TEST_F(ShellCalls, TheMaskOfABuiltInCommandIsSetInItsRow) {
  ASSERT_NE(Start(), nullptr);
  CAD_CommandMaskStruct* row = APP_FindMaskRow(131);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(CLI_SetMenuMask(131, 0x1), 1);
  EXPECT_EQ(row->Mask, 0x1u);
  EXPECT_EQ(CLI_SetMenuMask(0, 1), 0);
  EXPECT_EQ(CLI_SetMenuMask(59999, 1), 0);  // neither built in nor a plug-in's
  CLI_ResetMenuMask();
  EXPECT_EQ(row->State, 1);  // needs nothing now, so it is enabled
  // The mask goes with the plug-ins at the shut-down: a new start in the
  // process has the table's own again.
  CloseApplication();
  EXPECT_EQ(row->Mask, 0x2u);
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(APP_FindMaskRow(131)->Mask, 0x2u);
}

TEST_F(ShellCalls, AutoSaveSettingsAreWrittenAtOnceAndReadBack) {
  ASSERT_NE(Start(), nullptr);
  char folder[] = "C:\\tmp\\autosave";
  CLI_SetAutoSaveCond(1, 5, folder);
  int on = 0, minutes = 0;
  char back[256] = {};
  CLI_GetAutoSaveCond(&on, &minutes, back);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(minutes, 5);
  EXPECT_STREQ(back, folder);
  std::string ini = ReadText(Config("qzPlugins/Tkmd.ini"));
  EXPECT_NE(ini.find("AutoSave=1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("AutoSaveTime=5"), std::string::npos);
  EXPECT_NE(ini.find("AutoSaveDir=C:\\tmp\\autosave"), std::string::npos);
  // Zero minutes keeps the interval.
  CLI_SetAutoSaveCond(0, 0, folder);
  CLI_GetAutoSaveCond(&on, &minutes, nullptr);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(minutes, 5);
}

// The calls a command makes around its figures.
TEST_F(ShellCalls, SelectionCursorsGiveBackTheFirstSavedModeAndShapeOnce) {
  CLI_ResetSelPointCursor();  // whatever an earlier test left saved
  CAD_CommandState = 1;
  const int shapeBefore = API_GetCursorShape();
  CLI_SetSelRectCursor();
  EXPECT_EQ(CAD_CommandState, 2);
  EXPECT_EQ(API_GetCursorShape(), 2);
  CLI_SetSelPolyCursor();
  EXPECT_EQ(CAD_CommandState, 5);
  EXPECT_EQ(API_GetCursorShape(), 29);
  CLI_SetSelPointCursor();
  EXPECT_EQ(CAD_CommandState, 3);
  EXPECT_EQ(API_GetCursorShape(), 3);
  CLI_ResetSelPointCursor();
  EXPECT_EQ(CAD_CommandState, 1);  // the mode before the rectangle cursor, not the polygon's
  EXPECT_EQ(API_GetCursorShape(), shapeBefore > 0 ? shapeBefore : 1);
  // Nothing is saved now: a selection mode a command set itself stays.
  CAD_CommandState = 3;
  CLI_ResetSelPointCursor();
  EXPECT_EQ(CAD_CommandState, 3);
  CLI_CommandInit();
  EXPECT_EQ(CAD_CommandState, 3);
  CAD_CommandState = 0;
}

TEST_F(ShellCalls, ACommandsStartClearsTheErrorLineAndWithoutOneTheMenuNumberAnswers) {
  ASSERT_NE(Start(), nullptr);
  ShellControl.SetErrorText("前の図形のエラー");
  CLI_CommandInit();
  EXPECT_STREQ(ShellControl.GetErrorText(), "");
  CommandState.Command = nullptr;
  const int32_t kept = APP_MenuNo;
  APP_MenuNo = 1205;
  EXPECT_EQ(CLI_GetCurCommandId(), 1205);
  APP_MenuNo = kept;
}

TEST_F(ShellCalls, TheFinishButtonsCloseKeepsARequestWhoseWindowHasNotOpened) {
  ASSERT_NE(Start(), nullptr);
  CLI_OpenTerminateButton("連続線", "入力終了");
  CLI_CloseTerminateButton();
  EXPECT_EQ(CLI_IsTerminateButtonOpen(), 1);  // no window yet: the request stays
  ViewControl.UpdateTerminateButton();
  HWND finish = ViewControl.TerminateButtonWindow();
  ASSERT_NE(finish, nullptr);
  CLI_CloseTerminateButton();  // a shown one goes at once
  EXPECT_FALSE(IsWindow(finish));
  EXPECT_EQ(ViewControl.TerminateButtonWindow(), nullptr);
  EXPECT_EQ(CLI_IsTerminateButtonOpen(), 0);
}

class NotingCommand : public CAD_DrawComClass {
 public:
  std::string ops;
  int Init() override {
    ops += "I";
    return 0;
  }
  int EndCommand() override {
    ops += "E";
    return 1;
  }
  int StartCommand(char*) override { return 1; }
};

TEST_F(ShellCalls, CancellingACommandEndsItAndItsInterruptionThroughTheView) {
  ASSERT_NE(Start(), nullptr);
  HWND host = MakeHostWithView("ShellCallsHost");
  ASSERT_NE(host, nullptr);
  Drain();
  ASSERT_NE(APP_GetView(), nullptr);
  NotingCommand current, interrupting;
  CommandState.Command = &current;
  CommandState.CursorMode = 1;
  CLI_SetInterruptCommand(&interrupting);
  ASSERT_EQ(API_GetInterruptCommand(), &interrupting);
  CLI_CancelCommand(0);
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_EQ(API_GetInterruptCommand(), nullptr);
  EXPECT_NE(interrupting.ops.find('E'), std::string::npos);
  EXPECT_EQ(current.ops, "IE");
  // Quiet: dropped without Init and EndCommand.
  NotingCommand quiet;
  CommandState.Command = &quiet;
  CLI_CancelCommand(1);
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_EQ(quiet.ops, "");
  DestroyWindow(host);
}

}  // namespace
