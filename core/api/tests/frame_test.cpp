#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/database/cmdlog.h"
#include "core/database/tempfiles.h"
#include "core/database/tests/fixture.h"
#include "core/database/custmdata.h"
#include "platform/kernel/paths.h"

namespace {

// The fixture's project and window, and a second window on a second project.
class Frame : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    secondFile_ = FileWindowList.InsertFile();
    secondWindow_ = FileWindowList.InsertWindow(secondFile_);
    ASSERT_GT(secondWindow_, windowId_);
  }
  void TearDown() override {
    FileWindowList.DeleteWindow(secondWindow_);
    FileWindowList.DeleteFile(secondFile_);
    fixture::Project::TearDown();
  }
  LONG secondFile_ = 0, secondWindow_ = 0;
};

}  // namespace

TEST_F(Frame, WindowZeroWithoutADrawingViewIsTheFirstWindow) {
  ASSERT_EQ(CLI_SetCurProject(secondWindow_), 0);
  EXPECT_EQ(CLI_GetCurFile(), secondFile_);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  EXPECT_EQ(CLI_GetCurWindow(), windowId_);
  EXPECT_EQ(CLI_GetCurFile(), fileId_);
  EXPECT_EQ(CLI_GetCurWinFile(), fileId_);
  EXPECT_EQ(CLI_CountProject(), 2);
  EXPECT_EQ(CLI_CountFile(), 2);
  // The window alone changes: the project stays.
  ASSERT_EQ(CLI_SetCurWindow(secondWindow_), 0);
  EXPECT_EQ(CLI_GetCurFile(), fileId_);
  EXPECT_EQ(CLI_GetCurWinFile(), secondFile_);
}

TEST_F(Frame, AnUnknownWindowLeavesNothingCurrent) {
  EXPECT_EQ(CLI_SetCurProject(secondWindow_ + 50), -1);
  EXPECT_EQ(CurFile, nullptr);
  EXPECT_EQ(CurWindow, nullptr);
  EXPECT_EQ(CLI_GetCurFile(), 0);
  EXPECT_EQ(CLI_InsertPrim(), -1);
  EXPECT_EQ(CLI_DrawLine(0.0, 0.0, 1.0, 1.0), -1);
  EXPECT_EQ(CLI_SetUndo(), -1);
  EXPECT_EQ(CLI_SetTkmdMode(1), -1);
  char name[64] = "kept";
  EXPECT_EQ(CLI_GetProjectName(name), -1);
  EXPECT_STREQ(name, "kept");
  EXPECT_EQ(CLI_CountPrim(), 0);
  EXPECT_EQ(CLI_Save(const_cast<char*>("C:\\x.kmd")), 0);
  EXPECT_EQ(CLI_SetCurWindow(-3), -1);
}

TEST_F(Frame, ProjectTextsAreCutToTheirFields) {
  ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
  std::string longName(200, 'n');
  std::string longComment = std::string(100, 'c') + "表示";  // a character across the end
  ASSERT_EQ(CLI_SetProjectName(&longName[0]), 0);
  ASSERT_EQ(CLI_SetProjectDate(const_cast<char*>("2024/01/01 and more")), 0);
  ASSERT_EQ(CLI_SetProjectComment(&longComment[0]), 0);
  char name[61], date[11], comment[102];
  CLI_GetProjectName(name);
  CLI_GetProjectDate(date);
  CLI_GetProjectComment(comment);
  EXPECT_EQ(std::string(name), std::string(60, 'n'));
  EXPECT_STREQ(date, "2024/01/01");
  EXPECT_EQ(std::string(comment), std::string(100, 'c'));  // the double-byte character is not split
  // The title is the current plan's name and the project's.
  w->SetCurPlan(planId_);
  CLI_SetProjectName(const_cast<char*>("本社"));
  EXPECT_STREQ(CurFile->GetTitle(), "1F/本社");
  int flag = -1;
  CLI_SetEditFlag(1);
  CLI_GetEditFlag(&flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(CLI_SetTkmdMode(3), -1);
  EXPECT_EQ(CLI_SetTkmdMode(2), 0);
  EXPECT_EQ(CLI_GetTkmdMode(), 2);
  // Names match byte for byte; the current project stays.
  char path[CAD_FILE_PATH_MAX] = "unchanged";
  EXPECT_EQ(CLI_GetFileName(const_cast<char*>("本社x"), path), -1);
  EXPECT_STREQ(path, "unchanged");
  CLI_SetFileName(const_cast<char*>("C:\\p\\a.kmd"));
  CLI_SetCurProject(secondWindow_);
  EXPECT_EQ(CLI_GetFileName(const_cast<char*>("本社"), path), 0);
  EXPECT_STREQ(path, "C:\\p\\a.kmd");
  EXPECT_EQ(CLI_GetCurFile(), secondFile_);
}

TEST_F(Frame, TwoSegmentsThatMeetRecordOnePolyline) {
  ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
  struct Case {
    const char* name;
    double b[4];  // the second segment
    std::vector<uint32_t> roles;
  } cases[] = {
      {"continues", {10, 0, 10, 10}, {POINT_MOVE, POINT_LINE, POINT_LINE}},
      {"apart", {20, 0, 30, 0}, {POINT_MOVE, POINT_LINE, POINT_MOVE, POINT_LINE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONG p = CLI_InsertPrim();
    ASSERT_GE(p, 0);
    ASSERT_EQ(CLI_SetCurPrim(p), 0);
    CLI_DrawLine(0.0, 0.0, 10.0, 0.0);
    LONG last = CLI_DrawLine(c.b[0], c.b[1], c.b[2], c.b[3]);
    CAD_PrimRec rec = Prim(p);
    ASSERT_EQ(rec.PointCount, LONG(c.roles.size()));
    EXPECT_EQ(last, rec.PointStart + rec.PointCount - 1);
    for (size_t i = 0; i < c.roles.size(); ++i)
      EXPECT_EQ(Point(rec.PointStart + LONG(i)).Code, POINT_DATA | c.roles[i]) << i;
  }
  // A line to a point on an empty prim has no move before it.
  LONG p = CLI_InsertPrim();
  CLI_SetCurPrim(p);
  CLI_DrawLine(5.0, 5.0);
  EXPECT_EQ(Point(Prim(p).PointStart).Code, POINT_DATA | POINT_LINE);
  EXPECT_EQ(CLI_DrawFan(0, 0, 0.0005, 0, 1, 1), -1);
  EXPECT_EQ(Prim(p).PointCount, 1);
}

TEST_F(Frame, TextsAreStoredInPiecesOf16Bytes) {
  ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
  struct Case {
    const char* text;
    std::vector<std::string> pieces;  // TEXT_DATA pieces, then the TEXT_END
  } cases[] = {
      {"0123456789abcdefg", {"0123456789abcdef", "g"}},
      {"0123456789abcdef", {"0123456789abcdef", ""}},
      {nullptr, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "null");
    LONG p = CLI_InsertPrim();
    CLI_SetCurPrim(p);
    ASSERT_GE(CLI_DrawText(1.0, 2.0, 0.0, const_cast<char*>(c.text), 0), 0);
    CAD_PrimRec rec = Prim(p);
    ASSERT_EQ(rec.PointCount, LONG(3 + c.pieces.size()));
    EXPECT_EQ(Point(rec.PointStart + 1).Y, 0x42);  // align 0 becomes 0x42
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      CAD_PointRec r = Point(rec.PointStart + 3 + LONG(i));
      bool end = i + 1 == c.pieces.size();
      EXPECT_EQ(r.Code, STRING_DATA | (end ? TEXT_END : TEXT_DATA));
      char bytes[17] = {};
      std::memcpy(bytes, &r.X, 16);
      EXPECT_EQ(std::string(bytes, end ? std::strlen(bytes) : 16), c.pieces[i]);
    }
  }
}

TEST_F(Frame, CapacitiesRefuseACountBelowOne) {
  CLI_InitCadInitData();
  CAD_InitDataStruct d;
  CLI_GetCadInitData(&d);
  EXPECT_EQ(d.Plans, 50);
  EXPECT_EQ(d.TableCells, 384);
  CAD_InitDataStruct bad = d;
  bad.TableCells = 0;  // the 25th count
  bad.Plans = 9;
  EXPECT_EQ(CLI_SetCadInitData(&bad), 0);
  CLI_GetCadInitData(&bad);
  EXPECT_EQ(bad.Plans, 50);
  CAD_InitDataStruct good = d;
  good.Prims = 3;
  EXPECT_EQ(CLI_SetCadInitData(&good), 1);
  CLI_GetCadInitData(&bad);
  EXPECT_EQ(bad.Prims, 3);
  CLI_InitCadInitData();
  CLI_GetCadInitData(&bad);
  EXPECT_EQ(bad.Prims, 8928);
}

TEST_F(Frame, MemoryBlocksLiveUntilTheyAreFreedTogether) {
  char* a = static_cast<char*>(CLI_AllocateMemory(100));
  char* b = static_cast<char*>(CLI_AllocateMemory(0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::memset(a, 7, 100);
  for (int i = 0; i < 50; ++i) CLI_AllocateMemory(1000);  // others do not move it
  EXPECT_EQ(a[99], 7);
  CLI_FreeMemory();
}

TEST_F(Frame, TemporaryFilesAreMadeOnceAndRemovedAtUnload) {
  char a[260], b[260];
  ASSERT_EQ(CLI_GetTempFileName(a), 1);
  ASSERT_EQ(CLI_GetTempFileName(b), 1);
  EXPECT_STRNE(a, b);
  EXPECT_NE(std::strstr(a, "~KM"), nullptr);
  std::string ha = winpath::LinuxOf(a), hb = winpath::LinuxOf(b);
  EXPECT_EQ(access(ha.c_str(), F_OK), 0);
  EXPECT_GE(CAD_CountTempFiles(), 2u);
  CAD_RemoveTempFiles();  // what the unload does
  EXPECT_EQ(access(ha.c_str(), F_OK), -1);
  EXPECT_EQ(access(hb.c_str(), F_OK), -1);
  EXPECT_EQ(CAD_CountTempFiles(), 0u);
}

TEST_F(Frame, FolderSettingsTakeOnlyExistingFolders) {
  char tmpl[] = "/tmp/tekuma-prj-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string win = "C:" + std::string(tmpl);
  for (char& c : win)
    if (c == '/') c = '\\';
  std::string keep = CustmData.GetProjectDir();
  std::string withSlash = win + "\\";
  CLI_SetProjectPath(&withSlash[0]);
  EXPECT_EQ(std::string(CLI_GetProjectPath()), win);
  std::string missing = win + "\\none\\";
  CLI_SetProjectPath(&missing[0]);
  EXPECT_EQ(std::string(CLI_GetCustmPrjPath()), win);
  CustmData.SetProjectDir(keep.c_str());
  rmdir(tmpl);
  CLI_CustmFileNewAttrTag attr;
  CLI_GetCustmFileNewAttr(&attr);
  EXPECT_EQ(attr.ScaleIndex, CustmData.GetLayerScale());
  EXPECT_DOUBLE_EQ(attr.Scale, CustmData.GetScale(CustmData.GetLayerScale()));
}

TEST_F(Frame, WithTheLogOnAnInsertedPrimIsLoggedAtIdle) {
  char tmpl[] = "/tmp/tekuma-apilog-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string host = tmpl, win = "C:" + host;
  for (char& c : win)
    if (c == '/') c = '\\';
  {
    std::ofstream ini(host + "/Tkmd.ini", std::ios::binary);
    ini << "[\x82\xbb\x82\xcc\x91\xbc]\r\nCmdLog=1\r\n";  // [その他]
  }
  APP_ReadCommandLogSettings((win + "\\Tkmd.ini").c_str());
  APP_OpenCommandLogIn(win.c_str(), 12, 31, 23, 59);
  ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
  LONG p = CLI_InsertPrim();
  APP_FlushCommandLog();  // the idle time
  std::ifstream in(host + "/CmdLog-12312359.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  char want[64];
  std::snprintf(want, sizeof want, "\tInsert Prim:PRJID=%d, Idx=%d\r\n", int(fileId_), int(p));
  EXPECT_NE(ss.str().find(want), std::string::npos) << ss.str();
  APP_CloseCommandLog();
  APP_CmdLog() = APP_CmdLogSettings();
  EXPECT_FALSE(std::ifstream(host + "/CmdLog-12312359.txt").good());
  std::remove((host + "/Tkmd.ini").c_str());
  rmdir(tmpl);
}
