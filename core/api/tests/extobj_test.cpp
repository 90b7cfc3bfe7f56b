// External objects and tables through the interface: coordinates through
// the drawing layer's scale, records appended on moves, the cells and ratios
// made from a table text, resizing a table, the selection, its mark taken
// off again in the drawing view, and frame hits,
// the answers without a project, and the check for missing files before a
// save (its question bounded however many files are missing).
#include "core/api/extobj.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/classlib/bmpfile.h"
#include "core/classlib/jpegfile.h"
#include "core/classlib/targafile.h"
#include "core/api/windows.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/tests/filetestutil.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"
#include "core/shell/globals.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/base/sjis.h"
#include "platform/user/script.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The fixture's window: layer 0, the drawing layer, is 1:100 at origin 0.
class ExtObjTest : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    CAD_LayerRec l;
    ASSERT_EQ(w->GetLayer(&l, 0), 0);
    ASSERT_EQ(l.Scale, 100.0);
    ASSERT_EQ(l.OriginX, 0.0);
    // A pick margin of a few units at scale 100.
    for (LONG i = 0; i < w->CountLayer(); ++i) {
      ASSERT_EQ(w->GetLayer(&l, i), 0);
      l.DisplayRatio = 120.0;
      ASSERT_EQ(w->SetLayer(&l, i), 0);
    }
    w->m_drawLayer.DisplayRatio = 120.0;
  }
  CAD_ExternalRec Rec(LONG i) {
    CAD_ExternalRec r{};
    cad::Get(f->m_externals, i, r);
    return r;
  }
  std::string Write(const std::string& name, const std::string& text) {
    filetest::WriteFile(dir.Host(name), Bytes(text));
    return dir.Win(name);
  }
  LONG Insert(LONG (*call)(double, double, double, double, char*), double x, double y, double wd, double ht,
              std::string path) {
    return call(x, y, wd, ht, &path[0]);
  }
  std::vector<CAD_TableCellRec> Cells(LONG id) {
    std::vector<CAD_TableCellRec> v;
    for (LONG i = 0; i < f->m_tableCells.Count(); ++i) {
      const CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(f->m_tableCells, i);
      if (c->ExtId == id) v.push_back(*c);
    }
    return v;
  }
  filetest::TempDir dir;
};

TEST_F(ExtObjTest, InsertingDividesTheCentreByTheDrawingScaleAndLoadsTheFile) {
  std::string path = Write("note.txt", "hello");
  std::string given = path;
  ASSERT_EQ(CLI_InsertExternalTextFile(100, 50, 20, 10, &given[0]), 1);
  EXPECT_EQ(given, path) << "the caller's path is left as it was";
  CAD_ExternalRec r = Rec(0);
  EXPECT_EQ(r.Kind, EXTERNAL_TEXT);
  EXPECT_EQ(r.Layer, 0);
  EXPECT_DOUBLE_EQ(r.X1, -9.0);
  EXPECT_DOUBLE_EQ(r.Y1, -4.5);
  EXPECT_DOUBLE_EQ(r.X2, 11.0);
  EXPECT_DOUBLE_EQ(r.Y2, 5.5);
  double x1, y1, x2, y2;
  ASSERT_EQ(CLI_SizeExternalObject(1, &x1, &y1, &x2, &y2), 0);
  EXPECT_DOUBLE_EQ(x1, -900.0);
  EXPECT_DOUBLE_EQ(y1, -450.0);
  EXPECT_DOUBLE_EQ(x2, 1100.0);
  EXPECT_DOUBLE_EQ(y2, 550.0);
  std::vector<char> text(CAD_EXT_TEXT_MAX);
  f->GetExternalText(1, text.data());
  EXPECT_STREQ(text.data(), "hello");
  char back[CAD_EXT_PATH_MAX];
  int16_t kind = 0;
  ASSERT_EQ(CLI_GetExternalFilePass(1, &kind, back), 0);
  EXPECT_EQ(kind, EXTERNAL_TEXT);
  EXPECT_TRUE(sjis::CompareNoCase(back, path.c_str()) == 0) << back;
  EXPECT_EQ(CLI_GetExternalType(1), EXTERNAL_TEXT);
  EXPECT_EQ(CLI_GetExternalObjectLayer(1), 0);

  // Files that cannot be read still make objects: a picture marked not
  // found, a text without text.
  ASSERT_EQ(Insert(CLI_InsertExternalBitmap, 0, 0, 5, 5, dir.Win("none.bmp")), 2);
  EXPECT_TRUE(Rec(1).Flag & EXTERNAL_NOT_FOUND);
  ASSERT_EQ(Insert(CLI_InsertExternalJpeg, 0, 0, 5, 5, dir.Win("none.jpg")), 3);
  EXPECT_TRUE(Rec(2).Flag & EXTERNAL_NOT_FOUND);
  ASSERT_EQ(Insert(CLI_InsertExternalTextFile, 0, 0, 5, 5, dir.Win("none.txt")), 4);
  EXPECT_EQ(f->GetExternalText(4, text.data()), 0);
}

// A 24-bit picture of w x h pixels, rows padded to four bytes.
std::vector<uint8_t> Bmp(int w, int h) {
  const int row = (w * 3 + 3) / 4 * 4;
  filetest::Bytes b;
  b.U8('B').U8('M').U32(54 + row * h).U32(0).U32(54);
  b.U32(40).I32(w).I32(h).U16(1).U16(24).U32(0).U32(row * h).I32(2835).I32(2835).U32(0).U32(0);
  for (int i = 0; i < row * h; ++i) b.U8(static_cast<uint8_t>(i));
  return b.b;
}

TEST_F(ExtObjTest, PicturesOfEveryKindAreShownFromTheirFiles) {
  filetest::WriteFile(dir.Host("a.bmp"), Bmp(8, 4));
  C_JPEGFILE jpeg;
  ASSERT_EQ(jpeg.Bmp2Jpeg(dir.Win("a.bmp").c_str(), dir.Win("a.jpg").c_str()), 1);
  C_TARGAFILE targa;
  ASSERT_EQ(targa.Jpeg2Targa(dir.Win("a.jpg").c_str(), dir.Win("a.tga").c_str()), 1);
  // The converted kinds keep the time of their own file, not the bitmap's.
  struct utimbuf old {
    978350400, 978350400  // 2001-01-01 12:00 UTC
  };
  ASSERT_EQ(utime(dir.Host("a.jpg").c_str(), &old), 0);
  ASSERT_EQ(utime(dir.Host("a.tga").c_str(), &old), 0);
  struct Case {
    LONG (*insert)(double, double, double, double, char*);
    const char* file;
    bool ownTime;
  } cases[] = {{CLI_InsertExternalBitmap, "a.bmp", false},
               {CLI_InsertExternalJpeg, "a.jpg", true},
               {CLI_InsertExternalTarga, "a.tga", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const LONG id = Insert(c.insert, 0, 0, 10, 5, dir.Win(c.file));
    ASSERT_GT(id, 0);
    const CAD_ExternalRec r = Rec(f->FindExternal(id));
    EXPECT_FALSE(r.Flag & EXTERNAL_NOT_FOUND);
    ASSERT_NE(f->ExternalBitmap(id), nullptr);
    EXPECT_EQ(f->ExternalBitmap(id)->BitmapWidth(), 8);
    if (c.ownTime) {
      EXPECT_EQ(r.Year, 2001);
    }
  }
  double wd = 0, ht = 0;
  char jpg[] = "";
  std::string path = dir.Win("a.jpg");
  EXPECT_EQ(CLI_SizeExternalJpegFile(&path[0], &wd, &ht), 0);
  EXPECT_GT(wd, 0.0);
  EXPECT_EQ(CLI_SizeExternalBitmap(jpg, &wd, &ht), -1);
}

TEST_F(ExtObjTest, InsertingRefusesWhatCannotBePlacedOrRecorded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::string path = Write("a.txt", "a");
  EXPECT_EQ(CLI_InsertExternalTextFile(0, 0, 1, 1, nullptr), -1);
  EXPECT_EQ(Insert(CLI_InsertExternalTextFile, nan, 0, 1, 1, path), -1);
  EXPECT_EQ(Insert(CLI_InsertExternalTextFile, 0, 0, INFINITY, 1, path), -1);
  // A path longer than a path buffer is not cut into another file's name.
  EXPECT_EQ(Insert(CLI_InsertExternalTextFile, 0, 0, 1, 1, "C:\\" + std::string(CAD_EXT_PATH_MAX, 'a')), -1);
  // No input layer (no layer in mode 1).
  CAD_LayerRec l;
  ASSERT_EQ(w->GetLayer(&l, 0), 0);
  l.Mode = 2;
  ASSERT_EQ(w->SetLayer(&l, 0), 0);
  EXPECT_EQ(Insert(CLI_InsertExternalTextFile, 0, 0, 1, 1, path), -1);
  EXPECT_EQ(CLI_CountExternal(), 0);
  EXPECT_EQ(f->CountExternalPath(), 0);
}

TEST_F(ExtObjTest, MovingTwiceLeavesThreeRecordsOfWhichOneIsLive) {
  ASSERT_EQ(Insert(CLI_InsertExternalBitmap, 0, 0, 10, 10, dir.Win("p.bmp")), 1);
  ASSERT_EQ(CLI_SelectExternalObject(0, 0), 1);
  // Corners in any order, in drawing units.
  ASSERT_EQ(CLI_MoveExternalObject(1, 500, 700, 100, 300), 0);
  ASSERT_EQ(CLI_MoveExternalObject(1, 200, 200, 400, 600), 0);
  EXPECT_EQ(CLI_CountExternal(), 3);
  EXPECT_EQ(CLI_GetExternalId(0), -1);
  EXPECT_EQ(CLI_GetExternalId(1), -1);
  EXPECT_EQ(CLI_GetExternalId(2), 1);
  EXPECT_EQ(CLI_GetExternalId(3), -1);
  CAD_ExternalRec r = Rec(1);
  EXPECT_DOUBLE_EQ(r.X1, 1.0);
  EXPECT_DOUBLE_EQ(r.Y1, 3.0);
  EXPECT_DOUBLE_EQ(r.X2, 5.0);
  EXPECT_DOUBLE_EQ(r.Y2, 7.0);
  EXPECT_EQ(CLI_GetSelectExternalObject(), 1) << "the selection follows the object";
  EXPECT_TRUE(Rec(2).Flag & EXTERNAL_SELECT);
  EXPECT_EQ(CLI_MoveExternalObject(9, 0, 0, 1, 1), -1);
  EXPECT_EQ(CLI_MoveExternalObject(1, 0, NAN, 1, 1), -1);
  EXPECT_EQ(CLI_CountExternal(), 3);
  // Onto another layer made the input layer.
  ASSERT_EQ(w->SetDrawLayer(2), 0);
  ASSERT_EQ(CLI_SetExternalObjectLayer(1), 0);
  EXPECT_EQ(CLI_GetExternalObjectLayer(1), 2);
  EXPECT_EQ(CLI_CountExternal(), 4);
}

TEST_F(ExtObjTest, ATableTextMakesCellsWithWidthsByTheLongestField) {
  LONG id = Insert(CLI_InsertExternalTable, 0, 0, 60, 40, Write("t.txt", "a\tbb\tccc\r\n1\t2\t3\r\n"));
  ASSERT_EQ(id, 1);
  EXPECT_TRUE(Cells(id).empty()) << "cells come from their own call";
  int16_t cols = -1, rows = -1;
  EXPECT_EQ(CLI_GetTableClmRow(id, &cols, &rows), -1);
  EXPECT_EQ(cols, 0);
  EXPECT_EQ(rows, 0);
  ASSERT_EQ(CLI_SetCellExternalTable(id), 0);
  ASSERT_EQ(CLI_GetTableClmRow(id, &cols, &rows), 0);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(rows, 2);
  std::vector<CAD_TableCellRec> cells = Cells(id);
  ASSERT_EQ(cells.size(), 6u);
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cells[i].Clm, int16_t(i % 3));
    EXPECT_EQ(cells[i].Row, int16_t(i / 3));
    EXPECT_DOUBLE_EQ(cells[i].W, double(i % 3 + 1) / 6);
    EXPECT_DOUBLE_EQ(cells[i].H, 0.5);
    EXPECT_EQ(cells[i].Flag, CELL_LEFT | CELL_MIDDLE);
  }
  // Cell (2, 1): from x1 + 30 to the right edge, the lower half; in
  // drawing units.
  double x1, y1, x2, y2;
  ASSERT_EQ(CLI_GetCellSize(id, 2, 1, &x1, &y1, &x2, &y2), 0);
  EXPECT_DOUBLE_EQ(x1, 0.0);
  EXPECT_DOUBLE_EQ(x2, 3000.0);
  EXPECT_DOUBLE_EQ(y1, 0.0);
  EXPECT_DOUBLE_EQ(y2, -2000.0);
  EXPECT_EQ(CLI_GetCellSize(id, 3, 1, &x1, &y1, &x2, &y2), -1);

  // Touching the selected table: a vertical rule, or the cell under the point.
  ASSERT_EQ(CLI_SelectExternalObject(1500, -1500), id);
  EXPECT_EQ(CLI_TouchExternalFrame(-2000, 1500), 10);
  EXPECT_EQ(CLI_GetSelectVLine(), 1);
  int16_t clm = -1, row = -1;
  EXPECT_EQ(CLI_TouchExternalFrame(1500, -1500), 9);
  ASSERT_EQ(CLI_GetSelectCell(&clm, &row), 0);
  EXPECT_EQ(clm, 2);
  EXPECT_EQ(row, 1);

  // Cell settings change only their own bits.
  EXPECT_EQ(CLI_SetCellAlign(id, 1, 0, CELL_RIGHT | CELL_NO_RIGHT), 0);
  EXPECT_EQ(CLI_GetCellAlign(id, 1, 0), CELL_RIGHT);
  EXPECT_EQ(CLI_SetCellLine(id, 1, 0, CELL_NO_BOTTOM | CELL_LEFT), 0);
  EXPECT_EQ(CLI_GetCellLine(id, 1, 0), CELL_NO_BOTTOM);
  EXPECT_EQ(CLI_GetCellAlign(id, 1, 0), CELL_RIGHT);
  EXPECT_EQ(CLI_GetCellAlign(id, 5, 0), -1);
  // The style: 0 when a live table took it.
  f->SetEditFlag(0);
  EXPECT_EQ(CLI_SetTableStyle(id, EXTERNAL_TABLE_FRAME), 0);
  EXPECT_EQ(CLI_GetTableStyle(id), EXTERNAL_TABLE_FRAME);
  EXPECT_EQ(f->GetEditFlag(), 1);
  EXPECT_EQ(CLI_SetTableStyle(99, EXTERNAL_TABLE_FRAME), -1);
  EXPECT_EQ(CLI_FormatExternalTable(id, 2, 3, 4), 0);
  EXPECT_EQ(Rec(0).Line, 4);

  // Deleting the table frees its cells.
  ASSERT_EQ(CLI_DeleteExternalObject(id), 0);
  EXPECT_TRUE(Cells(id).empty());
  EXPECT_EQ(CLI_GetTableStyle(id), -1);
}

TEST_F(ExtObjTest, WideningATableLetsTheGivenColumnTakeTheChange) {
  // Two columns of ratio 1/2 in a table 60 wide, widened to 90 by column 0.
  LONG id = Insert(CLI_InsertExternalTable, 3000, 0, 60, 20, Write("t.txt", "ab\tcd\r\n"));
  ASSERT_EQ(CLI_SetCellExternalTable(id), 0);
  ASSERT_EQ(CLI_MoveTable(id, 9000, 1000, 0, -1000, 0), 0);
  std::vector<CAD_TableCellRec> cells = Cells(id);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_DOUBLE_EQ(cells[0].W, 2.0 / 3);
  EXPECT_DOUBLE_EQ(cells[1].W, 1.0 / 3);  // still 30 wide
  double x1, y1, x2, y2;
  ASSERT_EQ(CLI_SizeExternalObject(id, &x1, &y1, &x2, &y2), 0);
  EXPECT_DOUBLE_EQ(x1, 0.0);
  EXPECT_DOUBLE_EQ(x2, 9000.0);
  EXPECT_DOUBLE_EQ(y1, -1000.0);
}

TEST_F(ExtObjTest, SelectionAndFrameHits) {
  // Objects of 20 x 10 millimetres: at 1:100, 2000 x 1000 drawing units.
  ASSERT_EQ(Insert(CLI_InsertExternalBitmap, 1000, 500, 20, 10, dir.Win("a.bmp")), 1);
  EXPECT_EQ(CLI_GetSelectExternalObject(), 0);
  EXPECT_EQ(CLI_TouchExternalFrame(0, 1000), 0) << "nothing selected";
  EXPECT_EQ(CLI_SelectExternalObject(5000, 5000), 0);
  ASSERT_EQ(CLI_SelectExternalObject(1000, 500), 1);
  EXPECT_EQ(CLI_GetSelectExternal(), 1);
  struct Case {
    const char* name;
    double x, y;
    int part;
  } cases[] = {
      {"top-left corner", 0, 1000, 1}, {"top middle", 1000, 1000, 2}, {"bottom-right", 2000, 0, 5},
      {"middle", 1000, 500, 9},        {"far away", 9000, 9000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CLI_TouchExternalFrame(c.x, c.y), c.part);
  }
  EXPECT_EQ(CLI_GetSelectVLine(), -1) << "not a table";
  EXPECT_EQ(CLI_ResetSelectExternal(), 1);
  EXPECT_FALSE(Rec(0).Flag & EXTERNAL_SELECT);
  EXPECT_EQ(CLI_ResetSelectExternal(), 0);
  // A deleted object is no longer the selected one.
  ASSERT_EQ(CLI_SelectExternalObject(1000, 500), 1);
  ASSERT_EQ(CLI_DeleteExternalObject(1), 0);
  EXPECT_EQ(CLI_GetSelectExternalObject(), 0);
  EXPECT_EQ(CLI_ResetSelectExternal(), 0);
  EXPECT_EQ(CLI_SelectExternalObject(1000, 500), 0);

  // The rubber outline of an object about to be placed: four sides.
  const LONG before = f->m_rubbers.Count();
  CLI_ExternalFrameRubber(0, 0, 20, 10);
  EXPECT_EQ(f->m_rubbers.Count(), before + 5);
}

TEST_F(ExtObjTest, WithoutAProjectOrWindow) {
  ASSERT_EQ(Insert(CLI_InsertExternalBitmap, 0, 0, 10, 10, dir.Win("p.bmp")), 1);
  CAD_WindowData* keepWindow = CurWindow;
  CurWindow = nullptr;
  double v = 0;
  EXPECT_EQ(Insert(CLI_InsertExternalBitmap, 0, 0, 10, 10, dir.Win("p.bmp")), -1);
  EXPECT_EQ(CLI_SizeExternalObject(1, &v, &v, &v, &v), -1);
  EXPECT_EQ(CLI_MoveExternalObject(1, 0, 0, 1, 1), -1);
  EXPECT_EQ(CLI_SelectExternalObject(0, 0), 0);
  EXPECT_EQ(CLI_GetCellSize(1, 0, 0, &v, &v, &v, &v), -1);
  CLI_ExternalFrameRubber(0, 0, 1, 1);
  EXPECT_EQ(CLI_CountExternal(), 1);

  CAD_FileData* keepFile = CurFile;
  CurFile = nullptr;
  EXPECT_EQ(CLI_CountExternal(), -1);
  EXPECT_EQ(CLI_GetSelectExternalObject(), -1);
  EXPECT_EQ(CLI_GetSelectExternal(), 0);
  EXPECT_EQ(CLI_SelectExternalObject(0, 0), 0);
  EXPECT_EQ(CLI_ResetSelectExternal(), -1);
  EXPECT_EQ(CLI_TouchExternalFrame(0, 0), -1);
  EXPECT_EQ(CLI_DeleteExternalObject(1), -1);
  EXPECT_EQ(CLI_GetExternalType(1), -1);
  char path[CAD_EXT_PATH_MAX] = "junk";
  EXPECT_EQ(CLI_GetExternalFilePass(1, nullptr, path), -1);
  EXPECT_STREQ(path, "");
  int16_t c = 5, r = 5;
  EXPECT_EQ(CLI_GetTableClmRow(1, &c, &r), -1);
  EXPECT_EQ(c + r, 0);
  EXPECT_EQ(API_CheckExternalFiles(1), 1);
  // The display mode needs no project.
  const int mode = CLI_GetExternalDispMode();
  EXPECT_EQ(CLI_SetExternalDispMode(0), mode);
  EXPECT_EQ(CLI_GetExternalDispMode(), 0);
  EXPECT_EQ(DisplaySwitches.m_externalDispMode, 0);
  CLI_SetExternalDispMode(mode);
  CurFile = keepFile;
  CurWindow = keepWindow;
}

TEST_F(ExtObjTest, MissingFilesWithoutAskingGiveNoAndShowNothing) {
  script::Reset();
  std::string there = Write("there.txt", "x");
  ASSERT_EQ(Insert(CLI_InsertExternalTextFile, 0, 0, 5, 5, there), 1);
  EXPECT_EQ(API_CheckExternalFiles(0), 1);
  ASSERT_EQ(Insert(CLI_InsertExternalTextFile, 0, 0, 5, 5, dir.Win("gone.txt")), 2);
  EXPECT_EQ(API_CheckExternalFiles(0), 0);
  EXPECT_TRUE(script::History().empty());
  // A deleted object's file is not asked for.
  ASSERT_EQ(CLI_DeleteExternalObject(2), 0);
  EXPECT_EQ(API_CheckExternalFiles(0), 1);
}

// The question needs the main window: the application is started as a
// host starts it.
class MissingFiles : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    shelltest::ShellTest::SetUp();
    ASSERT_NE(Start(), nullptr);
    fileId_ = FileWindowList.InsertFile();
    ASSERT_GT(fileId_, 0);
    ASSERT_EQ(FileWindowList.SetCurFile(fileId_), 0);
  }
  void TearDown() override {
    FileWindowList.DeleteFile(fileId_);
    shelltest::ShellTest::TearDown();
  }
  // A live object whose file path is given.
  void Object(const std::string& path) {
    CAD_ExternalRec r{};
    r.Id = ++lastId_;
    r.Kind = EXTERNAL_BITMAP;
    ASSERT_GE(cad::Append(CurFile->m_externals, r), 0);
    ASSERT_TRUE(CurFile->AppendExternalPath(r.Id, r.Kind, path.c_str()));
  }
  LONG fileId_ = 0;
  LONG lastId_ = 0;
};

TEST_F(MissingFiles, TheQuestionListsThePathsAndTheAnswerDecides) {
  Object("C:\\NOWHERE\\A.BMP");
  Object("C:\\TMP");  // a folder that exists counts as there
  std::string asked;
  script::OnMessageBox("見つかりません", [&](const std::string& text, const std::string&, UINT type) {
    asked = text;
    EXPECT_EQ(type & 0xF, UINT(MB_YESNO));
    return IDYES;
  });
  EXPECT_EQ(API_CheckExternalFiles(1), 1);
  EXPECT_EQ(asked,
            "以下の外部ﾌｧｲﾙが見つかりません。このまま保存すると、次回開く時に外部ﾌｧｲﾙが読み込めなくなります。\n"
            "このまま保存しますか？\n  C:\\NOWHERE\\A.BMP\n");
  script::OnMessageBox("見つかりません", IDNO);
  EXPECT_EQ(API_CheckExternalFiles(1), 0);
}

TEST_F(MissingFiles, TheQuestionStaysBoundedHoweverManyFilesAreMissing) {
  // 400 paths of 300 bytes: far more than one question can hold.
  std::vector<std::string> paths;
  for (int i = 0; i < 400; ++i) {
    char head[32];
    std::snprintf(head, sizeof head, "C:\\GONE\\%03d\\", i);
    paths.push_back(head + std::string(300 - std::strlen(head), 'X'));
    Object(paths.back());
  }
  std::string asked;
  script::OnMessageBox("見つかりません", [&](const std::string& text, const std::string&, UINT) {
    asked = text;
    return IDYES;
  });
  EXPECT_EQ(API_CheckExternalFiles(1), 1);
  EXPECT_LT(asked.size(), size_t(API_MISSING_TEXT_MAX));
  // The first paths in list order, then the count of the others.
  size_t listed = 0;
  while (asked.find("  " + paths[listed] + "\n") != std::string::npos) ++listed;
  ASSERT_GT(listed, 0u);
  EXPECT_LT(listed, paths.size());
  const std::string last = "  ...他 " + std::to_string(paths.size() - listed) + " 個\n";
  ASSERT_GE(asked.size(), last.size());
  EXPECT_EQ(asked.substr(asked.size() - last.size()), last);
  for (size_t i = listed; i < paths.size(); ++i) EXPECT_EQ(asked.find(paths[i]), std::string::npos) << i;
}

// The pixels of a small square of the drawing view.
std::vector<COLORREF> Square(HWND view, int x, int y, int size) {
  std::vector<COLORREF> v;
  HDC dc = GetDC(view);
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) v.push_back(GetPixel(dc, x + i, y + j));
  ReleaseDC(view, dc);
  return v;
}

class SelectionMark : public shelltest::ShellTest {};

TEST_F(SelectionMark, ResettingTheSelectionRepaintsTheObjectWithoutItsHandles) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_NE(MakeHostWithView("ExtObjHost"), nullptr);
  Drain();
  ASSERT_NE(APP_GetView(), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  ASSERT_NE(CurWindow, nullptr);
  HWND view = APP_GetView()->GetSafeHwnd();
  ASSERT_NE(view, nullptr);
  // A picture whose file is missing is drawn as its placeholder frame.
  const LONG d = CurWindow->GetDrawLayer();
  ASSERT_GE(d, 0);
  char path[] = "C:\\NOWHERE\\GONE.BMP";
  const LONG id = CLI_InsertExternalBitmap(0, 0, 40, 20, path);
  ASSERT_GT(id, 0);
  CLI_PaintAll();
  // The frame's top-left corner on the screen (drawing coordinates through
  // the drawing layer).
  CurWindow->SetWorkLayer(d);
  int left = 0, top = 0;
  double x1, y1, x2, y2;
  ASSERT_EQ(CLI_SizeExternalObject(id, &x1, &y1, &x2, &y2), 0);
  CurWindow->WorldToScreen(x1, y2, &left, &top, 1);
  RECT client{};
  GetClientRect(view, &client);
  ASSERT_TRUE(left > 0 && top > 0 && left + 6 < client.right && top + 6 < client.bottom) << left << "," << top;
  const std::vector<COLORREF> plain = Square(view, left + 1, top + 1, 4);

  ASSERT_EQ(CLI_SelectExternalObject(0, 0), id);
  CLI_PaintNew();
  const std::vector<COLORREF> marked = Square(view, left + 1, top + 1, 4);
  EXPECT_NE(marked, plain) << "the handle is drawn";
  const LONG window = FileWindowList.GetCurWindow();
  EXPECT_EQ(CLI_ResetSelectExternal(), 1);
  EXPECT_EQ(FileWindowList.GetCurWindow(), window);
  EXPECT_EQ(Square(view, left + 1, top + 1, 4), plain) << "and gone again";
}

}  // namespace
