// Command 164: the archive programs' settings dialog, worked as a person
// would, and what it keeps in section "ARCHIVE" of the settings file.
#include <gtest/gtest.h>

#include <fstream>

#include "core/commands/tests/viewfixture.h"
#include "core/io/archiver.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

class ArchiveSettings : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ARC_ForgetSettings();
    ini_ = Win(Config("Tkmd.ini"));
    for (const char* name : {"zip", "unzip"}) std::ofstream(dir_ + "/" + name) << "#!/bin/sh\n";
  }
  void TearDown() override {
    ARC_ForgetSettings();
    ViewTest::TearDown();
  }
  std::string Key(const char* key) {
    char buf[300] = {};
    GetPrivateProfileStringA("ARCHIVE", key, "", buf, sizeof buf, ini_.c_str());
    return buf;
  }
  std::string ini_;
  std::vector<std::string> said_;  // what the message boxes said
};

std::string Text(HWND dlg, int id) {
  char buf[300] = {};
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}

// A long value from the file is shown whole (cut, it could name another
// program); OK is refused
// while either program is missing, names the one that is; once both exist
// all six keys are written, typed values whole.
TEST_F(ArchiveSettings, OkNeedsBothProgramsAndWritesTheSixKeys) {
  const std::string longOption(60, 'a');
  WritePrivateProfileStringA("ARCHIVE", "Save_Cmd", longOption.c_str(), ini_.c_str());
  const std::string zip = Win(dir_ + "/zip"), unzip = Win(dir_ + "/unzip");
  std::vector<std::string>& said = said_;
  script::OnMessageBox("実行ファイル", [this](const std::string& text, const std::string&, UINT) {
    said_.push_back(text);
    return IDOK;
  }, false);
  std::string shown;
  script::OnDialog("ｱｰｶｲﾌﾞﾌｧｲﾙ入出力設定", [&](HWND dlg) {
    shown = Text(dlg, 1284);
    script::PressButton(dlg, IDOK);  // nothing named yet
    SetDlgItemTextA(dlg, 1283, zip.c_str());
    SetDlgItemTextA(dlg, 1285, (Win(dir_) + "\\un*").c_str());  // a wildcard names no file
    script::PressButton(dlg, IDOK);
    SetDlgItemTextA(dlg, 1285, unzip.c_str());
    SetDlgItemTextA(dlg, 1288, "-d out");
    SetDlgItemTextA(dlg, 1284, std::string(120, 'b').c_str());
    script::PressButton(dlg, IDOK);
  });
  Menu(164);
  EXPECT_EQ(shown, longOption);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0], "指定された圧縮用の実行ファイルが見つかりません。");
  EXPECT_EQ(said[1], "指定された解凍用の実行ファイルが見つかりません。");
  EXPECT_EQ(Key("Save_Archiver"), zip);
  EXPECT_EQ(Key("Save_Cmd"), std::string(120, 'b'));
  EXPECT_EQ(Key("Load_Archiver"), unzip);
  EXPECT_EQ(Key("Load_Cmd2"), "-d out");
  EXPECT_EQ(std::string(ARC_SaveArchiverName()), zip);
}

// Cancel keeps the cached values and writes nothing.
TEST_F(ArchiveSettings, CancelWritesNothing) {
  script::OnDialog("ｱｰｶｲﾌﾞﾌｧｲﾙ入出力設定", [&](HWND dlg) {
    SetDlgItemTextA(dlg, 1283, Win(dir_ + "/zip").c_str());
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(164);
  EXPECT_EQ(Key("Save_Archiver"), "");
  EXPECT_EQ(std::string(ARC_SaveArchiverName()), "");
}

}  // namespace
