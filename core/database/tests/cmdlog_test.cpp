/*
 * Drives the command log against real files in a temporary folder made for each test. A line is
 * queued by APP_WriteLog or APP_LogCommandStart, reaches the file on a flush, and the file is cut
 * when it has outgrown its limit. Closing deletes the file unless the run asked to keep it.
 * Settings, queue and open file are shared by the whole process, so the fixture sets them up
 * before each test and puts them back after it.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/database/cmdlog.h"

namespace {

// The log switched on in a folder of its own, started at 09:05 on 7 March.
class CmdLog : public ::testing::Test {
 protected:
  // The log has to be switched on before it is opened, as opening does nothing while it is off.
  // The folder is passed as a Windows path, with a drive and backslashes, while the checks use the
  // host path.
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-cmdlog-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    host_ = tmpl;
    win_ = "C:" + host_;
    for (char& c : win_)
      if (c == '/') c = '\\';
    APP_CmdLog() = APP_CmdLogSettings();
    APP_CmdLog().on = 1;
    APP_OpenCommandLogIn(win_.c_str(), 3, 7, 9, 5);
  }
  // Closes the log before its settings are reset, and removes the files before the folder, because
  // rmdir fails on a folder that is not empty.
  void TearDown() override {
    APP_CloseCommandLog();
    APP_CmdLog() = APP_CmdLogSettings();
    std::remove(File().c_str());
    std::remove((host_ + "/Tkmd.ini").c_str());
    rmdir(host_.c_str());
  }
  std::string File() const { return host_ + "/CmdLog-03070905.txt"; }
  bool Exists() const { return access(File().c_str(), F_OK) == 0; }
  std::string Read() const {
    std::ifstream in(File(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string host_, win_;
};

}  // namespace

TEST_F(CmdLog, TheFileIsMadeEmptyAtTheStartAndNamedByItsTime) {
  EXPECT_EQ(APP_CmdLogPath(), win_ + "\\CmdLog-03070905.txt");
  EXPECT_TRUE(Exists());
  EXPECT_EQ(Read(), "");
}

TEST_F(CmdLog, TheKeysOfTheSettingsFileSwitchItOn) {
  {
    std::ofstream ini(host_ + "/Tkmd.ini", std::ios::binary);
    ini << "[\x82\xbb\x82\xcc\x91\xbc]\r\nCmdLog=1\r\nCmdLogSize=3\r\n";  // [その他]
  }
  // Drops the setting made by SetUp, so the 1 expected below can only come from the file. Reading
  // a missing file then returns both settings to off and 1 MB.
  APP_CmdLog() = APP_CmdLogSettings();
  APP_ReadCommandLogSettings((win_ + "\\Tkmd.ini").c_str());
  EXPECT_EQ(APP_CmdLog().on, 1);
  EXPECT_EQ(APP_CmdLog().sizeMB, 3);
  APP_ReadCommandLogSettings((win_ + "\\none.ini").c_str());
  EXPECT_EQ(APP_CmdLog().on, 0);
  EXPECT_EQ(APP_CmdLog().sizeMB, 1);
}

TEST_F(CmdLog, LinesWaitForTheIdleFlushAndAreTabbed) {
  int32_t prj = 1, idx = 0;
  APP_WriteLog(0, "Insert Prim:PRJID=%ld, Idx=%ld", prj, idx);
  APP_LogCommandStart(5);  // no command of that id: named by its number
  EXPECT_EQ(APP_CmdLogQueued(), 2u);
  EXPECT_EQ(Read(), "");
  APP_FlushCommandLog();  // what the idle time does
  EXPECT_EQ(APP_CmdLogQueued(), 0u);
  // Lines of APP_WriteLog get a leading tab and command starts do not, so the details stand
  // indented below their command.
  EXPECT_EQ(Read(), "\tInsert Prim:PRJID=1, Idx=0\r\n[ｺﾏﾝﾄﾞ(5)]が開始されました\r\n");
  // A flush request writes at once; numbers as the system's run-time wrote them.
  APP_WriteLog(1, "Delete Menu:Str=%s v=%e", "x", 12345678.9);
  EXPECT_NE(Read().find("\tDelete Menu:Str=x v=1.234568e+007\r\n"), std::string::npos);
}

TEST_F(CmdLog, ACommandStartTakesTheCommandsShortText) {
  APP_CommandTipHook = [](long id) -> const char* { return id == 311 ? "線" : ""; };
  APP_LogCommandStart(311);
  APP_LogCommandStart(5);
  // Cleared before the flush, and the text still appears: it is taken when the command starts, not
  // when the line is written.
  APP_CommandTipHook = nullptr;
  APP_FlushCommandLog();
  EXPECT_EQ(Read(), "[線]が開始されました\r\n[ｺﾏﾝﾄﾞ(5)]が開始されました\r\n");
}

TEST_F(CmdLog, OffWritesAndQueuesNothing) {
  // SetUp has opened the log already, so it is closed and opened again with the switch off.
  APP_CloseCommandLog();
  APP_CmdLog().on = 0;
  APP_OpenCommandLogIn(win_.c_str(), 3, 7, 9, 5);
  EXPECT_FALSE(Exists());
  APP_WriteLog(1, "Delete Prim:PRJID=%ld", int32_t(1));
  APP_FlushCommandLog();
  EXPECT_EQ(APP_CmdLogQueued(), 0u);
  EXPECT_FALSE(Exists());
}

namespace {

// A little over 1.2 MB of numbered lines of 16 bytes with CR LF.
std::string BigLog() {
  std::string big;
  // Stops at the first size above 1200000, which is 75001 lines or 1200016 bytes.
  for (int i = 0; big.size() <= 1200000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "line %09d\r\n", i);
    big += line;
  }
  return big;
}

}  // namespace

TEST_F(CmdLog, PastTheLimitTheFileKeepsItsLast100KFromTheFirstWholeLine) {
  std::string big = BigLog();
  {
    std::ofstream out(File(), std::ios::binary);
    out << big;
  }
  APP_WriteLog(1, "after");
  std::string got = Read();
  std::string tail = big.substr(big.size() - APP_CmdLogKeepBytes);
  // The kept part may begin inside a line, so everything up to and including the first CR LF goes.
  // The cut comes before the new line is added, which therefore stands whole at the end.
  tail.erase(0, tail.find('\r') + 2);
  EXPECT_EQ(got, tail + "\tafter\r\n");
  EXPECT_EQ(got.compare(0, 5, "line "), 0);
  EXPECT_FALSE(std::ifstream(File() + ".tmp").good());  // nothing left beside it
  // Within the limit nothing is cut.
  APP_WriteLog(1, "again");
  EXPECT_EQ(Read(), got + "\tagain\r\n");
}

TEST_F(CmdLog, WithoutALimitTheFileGrows) {
  // A size of 0 means no limit.
  APP_CmdLog().sizeMB = 0;
  std::string big = BigLog();
  {
    std::ofstream out(File(), std::ios::binary);
    out << big;
  }
  APP_WriteLog(1, "after");
  EXPECT_EQ(Read(), big + "\tafter\r\n");
}

TEST_F(CmdLog, AFileThatCannotBeMadeDropsTheLines) {
  APP_CloseCommandLog();
  APP_OpenCommandLogIn((win_ + "\\missing").c_str(), 3, 7, 9, 5);
  // The empty path shows that no file is open. Lines are then dropped at once, not queued for
  // later.
  EXPECT_EQ(APP_CmdLogPath(), "");
  APP_WriteLog(1, "lost");
  EXPECT_EQ(APP_CmdLogQueued(), 0u);
}

TEST_F(CmdLog, ANormalEndDeletesTheLogUnlessItMustBeKept) {
  APP_WriteLog(1, "quiet run");
  APP_FlushCommandLog();
  APP_CloseCommandLog();
  EXPECT_FALSE(Exists());

  // A run that showed the user an error keeps its trace.
  APP_OpenCommandLogIn(win_.c_str(), 3, 7, 9, 5);
  APP_WriteLog(0, "Delete Prim:PRJID=%ld", int32_t(1));
  // The request holds for this run only; opening the log again clears it.
  APP_KeepCommandLog();
  APP_FlushCommandLog();
  APP_CloseCommandLog();
  EXPECT_TRUE(Exists());
  EXPECT_EQ(Read(), "\tDelete Prim:PRJID=1\r\n");
  // The next run starts afresh and deletes its own log again.
  APP_OpenCommandLogIn(win_.c_str(), 3, 7, 9, 5);
  APP_CloseCommandLog();
  EXPECT_FALSE(Exists());
}
