// The archive program settings dialog (template 177, "ｱｰｶｲﾌﾞﾌｧｲﾙ入出力設定"):
// the compression and the extraction program, each with its options before
// and after the file name. OK needs both programs to exist.
#pragma once

#include <string>

class C_DIALOGBOX;

// The six values in the order Save_Archiver, Save_Cmd, Save_Cmd2,
// Load_Archiver, Load_Cmd, Load_Cmd2.
struct DLG_ArchiveValues {
  std::string value[6];
};

// Runs the dialog on the values; true and the edited values back when it
// was closed with OK, false (values untouched) when cancelled.
bool DLG_ArchiveSettings(DLG_ArchiveValues& values);
C_DIALOGBOX& ArchiveSettingsDialog();
