// The interface's key, mask and auto-save calls over the shell's tables.
#include <cstring>
#include <string>

#include "core/database/custmdata.h"
#include "core/shell/autosave.h"
#include "core/shell/menumask.h"
#include "core/shell/menus.h"
#include "core/shell/tests/shellfixture.h"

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

}  // namespace
