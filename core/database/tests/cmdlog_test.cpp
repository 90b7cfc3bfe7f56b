#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/database/cmdlog.h"
#include "core/database/tests/logcapture.h"

namespace {

class CmdLog : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(log_.Ready()); }
  std::string File() const { return log_.File(); }
  std::string Read() const { return log_.Read(); }
  LogCapture log_{3, 7, 9, 5};
};

}  // namespace

TEST_F(CmdLog, FileNameFromTheStartTime) {
  EXPECT_EQ(APP_CmdLogPath(), APP_CmdLog().folder + "\\CmdLog-03070905.txt");
}

TEST_F(CmdLog, LinesAreTabbedFormattedAndQueuedUntilFlush) {
  int32_t prj = 1, idx = 12;
  APP_WriteLog(0, "Insert Prim:PRJID=%ld, Idx=%ld", prj, idx);
  APP_WriteLog(0, "Draw Spline Start:PRJID=%ld, CurPrim=%ld, x=%f, y=%f", prj, idx, 1.5, -2.0);
  EXPECT_EQ(APP_CmdLogQueued(), 2u);
  EXPECT_EQ(Read(), "");  // nothing written yet
  APP_WriteLog(1, "[%s]が開始されました", "線");
  EXPECT_EQ(APP_CmdLogQueued(), 0u);
  EXPECT_EQ(Read(),
            "\tInsert Prim:PRJID=1, Idx=12\r\n"
            "\tDraw Spline Start:PRJID=1, CurPrim=12, x=1.500000, y=-2.000000\r\n"
            "\t[線]が開始されました\r\n");
  // Numbers as the C run-time of the original wrote them.
  APP_WriteLog(1, "v=%e", 12345678.9);
  EXPECT_NE(Read().find("\tv=1.234568e+007\r\n"), std::string::npos);
}

TEST_F(CmdLog, OffWritesAndQueuesNothing) {
  APP_CmdLog().on = 0;
  APP_WriteLog(1, "Delete Prim:PRJID=%ld", int32_t(1));
  APP_FlushLog();
  EXPECT_EQ(APP_CmdLogQueued(), 0u);
  std::ifstream in(File());
  EXPECT_FALSE(in.good());
}

TEST_F(CmdLog, PastTheLimitTheFileKeepsItsLastWholeLines) {
  APP_CmdLog().sizeMB = 1;
  // A little over a megabyte of numbered lines of 16 bytes with CR LF.
  std::string big;
  for (int i = 0; big.size() <= 1024 * 1024; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "line %09d\r\n", i);
    big += line;
  }
  {
    std::ofstream out(File(), std::ios::binary);
    out << big;
  }
  APP_WriteLog(1, "after");
  std::string got = Read();
  std::string tail = big.substr(big.size() - APP_CmdLogKeepBytes);
  tail.erase(0, tail.find('\n') + 1);
  EXPECT_EQ(got, tail + "\tafter\r\n");
  EXPECT_LE(got.size(), size_t(APP_CmdLogKeepBytes) + 8);
  EXPECT_EQ(got.compare(0, 5, "line "), 0);  // starts at a whole line
  // Within the limit nothing is cut.
  APP_WriteLog(1, "again");
  EXPECT_EQ(Read(), got + "\tagain\r\n");
}

TEST_F(CmdLog, AFolderThatCannotBeWrittenDropsTheLinesQuietly) {
  APP_CmdLog().folder += "\\missing";
  APP_WriteLog(1, "lost");
  EXPECT_EQ(APP_CmdLogQueued(), 0u);
}
