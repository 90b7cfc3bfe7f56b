// External tables: cells built from tab-separated text, cell alignment and
// lines, table styles, moving a table with one column taking up the change,
// cell positions, what the frame touch reports, the rebuild after the file
// changed, and the painting of lines and texts on a memory canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/filedata.h"
#include "core/database/tables.h"
#include "core/database/tests/filetestutil.h"
#include "core/database/tests/fixture.h"
#include "platform/gdi/tests/canvas.h"

namespace {

class TableTest : public fixture::Project {
 protected:
  std::string id() const { return std::to_string(f->GetFileId()); }
  // A table object from (x1, y1) to (x2, y2) whose file holds text; its
  // cells built when cells is set. The id.
  LONG Table(const std::string& text, double x1, double y1, double x2, double y2, bool cells = true,
             const std::string& name = "t.txt") {
    LONG ext = f->InsertExternal(EXTERNAL_TABLE, x1, y1, x2, y2);
    EXPECT_GT(ext, 0);
    filetest::WriteFile(dir.Host(name), std::vector<uint8_t>(text.begin(), text.end()));
    std::string path = dir.Win(name);
    EXPECT_EQ(f->SetExternalFilePass(ext, EXTERNAL_TABLE, &path[0]), 0);
    EXPECT_EQ(f->LoadExternalText(ext, path.c_str()), 0);
    EXPECT_EQ(f->FormatExternalTable(ext, 1, 0, 3), 0);
    if (cells) {
      EXPECT_EQ(f->SetExternalTableCell(ext), 0);
    }
    return ext;
  }
  std::vector<CAD_TableCellRec> Cells(LONG ext) {
    std::vector<CAD_TableCellRec> v;
    for (LONG i = 0; i < f->m_tableCells.Count(); ++i) {
      const CAD_TableCellRec* c = cad::At<CAD_TableCellRec>(f->m_tableCells, i);
      if (c->ExtId == ext) v.push_back(*c);
    }
    return v;
  }
  CAD_ExternalRec Rec(LONG ext) {
    CAD_ExternalRec r{};
    cad::Get(f->m_externals, f->FindExternal(ext), r);
    return r;
  }
  filetest::TempDir dir;
};

TEST_F(TableTest, CellsFromTabSeparatedText) {
  fixture::LogCapture log;
  // The final line feed starts no row; widths 3 and 2 of 5.
  LONG ext = Table("A\tBB\r\nCCC\tD\r\n", 0, 0, 100, 50);
  std::vector<CAD_TableCellRec> c = Cells(ext);
  ASSERT_EQ(c.size(), 4u);
  const int16_t order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(c[i].Clm, order[i][0]);
    EXPECT_EQ(c[i].Row, order[i][1]);
    EXPECT_DOUBLE_EQ(c[i].W, c[i].Clm == 0 ? 0.6 : 0.4);
    EXPECT_DOUBLE_EQ(c[i].H, 0.5);
    EXPECT_EQ(c[i].Flag, 0x0021);
  }
  int16_t cols = 0, rows = 0;
  EXPECT_EQ(f->GetTableClmRow(ext, &cols, &rows), 0);
  EXPECT_EQ(cols, 2);
  EXPECT_EQ(rows, 2);
  std::vector<std::string> lines = log.Take();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 5], "Set External Table Cell:PRJID=" + id() + ", ExtId=1");
  EXPECT_EQ(lines.back(),
            "Insert External Table Cell:PRJID=" + id() + ", ExtId=1, Clm=1, Row=1, Flag=33, w=0.400000, h=0.500000");
  CAD_ExternalRec r = Rec(ext);
  EXPECT_EQ(r.Font, 1);
  EXPECT_EQ(r.Color, 0);
  EXPECT_EQ(r.Line, 3);
  EXPECT_EQ(r.Dtp, 0u);
  EXPECT_EQ(r.Tab, 0);
}

TEST_F(TableTest, CountingRulesOfTheText) {
  struct Case {
    const char* text;
    int16_t cols, rows;
    std::vector<double> widths;  // of row 0
  } cases[] = {
      // A trailing tab before the carriage return adds no column.
      {"A\tB\t\r\nC\r\n", 2, 2, {0.5, 0.5}},
      // A double-byte character counts two bytes.
      {"\x82\xa0\tx\n", 2, 1, {2.0 / 3, 1.0 / 3}},
      // The widest field of each column over all lines.
      {"ab\tc\nd\tefgh\n", 2, 2, {2.0 / 6, 4.0 / 6}},
      // Without a printable byte the cells take no room (not a NaN).
      {"\x01\t\x02\n", 2, 1, {0.0, 0.0}},
      // A line without a line feed at the end is a row; empty lines too.
      {"a\n\nb", 1, 3, {1.0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    LONG ext = Table(k.text, 0, 0, 10, 10);
    int16_t cols = 0, rows = 0;
    ASSERT_EQ(f->GetTableClmRow(ext, &cols, &rows), 0);
    EXPECT_EQ(cols, k.cols);
    EXPECT_EQ(rows, k.rows);
    std::vector<CAD_TableCellRec> c = Cells(ext);
    ASSERT_EQ(c.size(), size_t(k.cols * k.rows));
    for (size_t i = 0; i < k.widths.size(); ++i) EXPECT_DOUBLE_EQ(c[i].W, k.widths[i]);
    EXPECT_DOUBLE_EQ(c[0].H, 1.0 / k.rows);
  }
}

TEST_F(TableTest, NoCellsWithoutTextRecordOrBeyondTheLimit) {
  // An empty file and an unknown object make no cells.
  LONG empty = Table("x", 0, 0, 1, 1, false, "e.txt");
  filetest::WriteFile(dir.Host("e.txt"), {});
  f->LoadExternalText(empty, dir.Win("e.txt").c_str());
  EXPECT_EQ(f->SetExternalTableCell(empty), -1);
  EXPECT_EQ(f->SetExternalTableCell(99), -1);
  int16_t cols = 7, rows = 7;
  EXPECT_EQ(f->GetTableClmRow(empty, &cols, &rows), -1);
  EXPECT_EQ(cols, 7);
  EXPECT_EQ(f->m_tableCells.Count(), 0);

  // 301 columns by 301 rows from a text under a kilobyte: refused whole
  // rather than ninety thousand cells.
  std::string big(300, '\t');
  big += "\r\n";
  for (int i = 0; i < 300; ++i) big += "x\n";
  LONG huge = Table(big, 0, 0, 1, 1, false, "big.txt");
  EXPECT_EQ(f->SetExternalTableCell(huge), -1);
  EXPECT_EQ(f->m_tableCells.Count(), 0);
  // The cell operations of a table without cells fail.
  double l, t, r, b;
  EXPECT_EQ(f->GetCellSize(huge, 0, 0, &l, &t, &r, &b), -1);
  EXPECT_EQ(f->GetCellAlign(huge, 0, 0), -1);
  EXPECT_EQ(f->SetCellLine(huge, 0, 0, 0x100), -1);
}

TEST_F(TableTest, AlignmentLinesAndStyleChangeOnlyTheirOwnBits) {
  fixture::LogCapture log;
  LONG ext = Table("a\tb\nc\td\n", 0, 0, 10, 10);
  log.Take();
  f->SetEditFlag(0);
  f->m_changedExternal = 0;
  EXPECT_EQ(f->SetCellAlign(ext, 1, 0, 0x0004), 0);
  EXPECT_EQ(f->SetCellLine(ext, 1, 0, 0x0100), 0);
  EXPECT_EQ(f->GetCellAlign(ext, 1, 0), 0x0004);
  EXPECT_EQ(f->GetCellLine(ext, 1, 0), 0x0100);
  EXPECT_EQ(Cells(ext)[1].Flag, 0x0104);
  EXPECT_EQ(Cells(ext)[0].Flag, 0x0021);  // the neighbour unchanged
  EXPECT_EQ(f->m_changedExternal, ext);
  EXPECT_EQ(f->GetEditFlag(), 1);
  // Bits of the other group in an argument are not taken.
  EXPECT_EQ(f->SetCellAlign(ext, 1, 0, 0x0210), 0);
  EXPECT_EQ(f->SetCellLine(ext, 1, 0, 0x0202), 0);
  EXPECT_EQ(Cells(ext)[1].Flag, 0x0210);
  EXPECT_EQ(f->GetCellAlign(ext, 5, 0), -1);
  EXPECT_EQ(f->SetCellAlign(ext, 0, 5, 1), -1);

  // The style answers -1 even when it was set; the object's own bits stay.
  f->m_changedExternal = 0;
  EXPECT_EQ(f->GetTableStyle(ext), 0);
  EXPECT_EQ(f->SetTableStyle(ext, EXTERNAL_TABLE_FRAME), -1);
  EXPECT_EQ(f->GetTableStyle(ext), EXTERNAL_TABLE_FRAME);
  EXPECT_EQ(f->m_changedExternal, ext);
  EXPECT_EQ(f->SetTableStyle(ext, EXTERNAL_TABLE_GRID | EXTERNAL_DELETE), -1);
  EXPECT_EQ(f->GetTableStyle(ext), EXTERNAL_TABLE_GRID);
  EXPECT_GE(f->FindExternal(ext), 0);  // not deleted by the stray bit
  EXPECT_EQ(f->GetTableStyle(99), -1);

  std::vector<std::string> lines = log.Take();
  const std::string p = "PRJID=" + id() + ", ExtId=1";
  EXPECT_EQ(lines[0], "Set External Table Cell Align:" + p + ", Clm=1, Row=0, Flag=4");
  EXPECT_EQ(lines[1], "Set External Table Cell Line:" + p + ", Clm=1, Row=0, Flag=256");
  EXPECT_EQ(lines[lines.size() - 2], "Set External Table Style:" + p + ", Flag=1024");
}

TEST_F(TableTest, ModifyAndDeleteCells) {
  LONG ext = Table("a\tb\n", 0, 0, 10, 10);
  f->SetEditFlag(0);
  EXPECT_EQ(f->ModifyExternalTableCell(ext, 1, 0, 0x0044, 0.25, 1.0), 0);
  CAD_TableCellRec c = Cells(ext)[1];
  EXPECT_EQ(c.Flag, 0x0044);
  EXPECT_EQ(c.W, 0.25);
  EXPECT_EQ(f->GetEditFlag(), 1);
  EXPECT_EQ(f->ModifyExternalTableCell(ext, 2, 0, 0, 0, 0), -1);
  EXPECT_EQ(f->DeleteExternalTableCell(ext), 0);
  EXPECT_TRUE(Cells(ext).empty());
  EXPECT_EQ(f->DeleteExternalTableCell(ext), -1);
  // The freed cells are not a table of id 0.
  EXPECT_EQ(f->DeleteExternalTableCell(0), -1);
  EXPECT_EQ(f->GetTableClmRow(0, nullptr, nullptr), -1);
}

TEST_F(TableTest, MovingATableLetsOneColumnTakeUpTheChange) {
  fixture::LogCapture log;
  LONG ext = Table("aaaaa\tbbb\tcc\n", 0, 0, 100, 50);
  std::vector<CAD_TableCellRec> c = Cells(ext);
  ASSERT_DOUBLE_EQ(c[0].W, 0.5);
  ASSERT_DOUBLE_EQ(c[1].W, 0.3);
  ASSERT_DOUBLE_EQ(c[2].W, 0.2);
  EXPECT_EQ(f->MoveTable(ext, 0, 0, 120, 50, 1), 0);
  c = Cells(ext);
  EXPECT_NEAR(c[0].W * 120, 50, 1e-9);
  EXPECT_NEAR(c[1].W * 120, 50, 1e-9);
  EXPECT_NEAR(c[2].W * 120, 20, 1e-9);
  EXPECT_EQ(c[0].H, 1.0);
  CAD_ExternalRec r{};
  ASSERT_EQ(f->GetExternal(&r, ext), 0);
  EXPECT_EQ(r.X2, 120.0);
  // Moving the left edge: column 0 takes it up.
  EXPECT_EQ(f->MoveTable(ext, 20, 0, 120, 50, 0), 0);
  c = Cells(ext);
  EXPECT_NEAR(c[0].W * 100, 30, 1e-9);
  EXPECT_NEAR(c[1].W * 100, 50, 1e-9);
  // A table squeezed to no width keeps its fractions.
  EXPECT_EQ(f->MoveTable(ext, 20, 0, 20, 50, 0), 0);
  for (const CAD_TableCellRec& k : Cells(ext)) EXPECT_TRUE(std::isfinite(k.W));
  EXPECT_NEAR(Cells(ext)[1].W * 100, 50, 1e-9);
  EXPECT_EQ(f->MoveTable(99, 0, 0, 1, 1, 0), -1);
  std::vector<std::string> lines = log.Take();
  bool seen = false;
  for (const std::string& l : lines)
    seen |= l == "Move External Table:PRJID=" + id() +
                     ", ExtId=1, Clm=1, x1=0.000000, y1=0.000000, x2=120.000000, y2=50.000000";
  EXPECT_TRUE(seen);
}

TEST_F(TableTest, CellSizesInLayerCoordinates) {
  LONG ext = Table("aaaaa\tbbb\tcc\nx\ty\tz\n", 0, 0, 100, 50);
  struct Case {
    int16_t clm, row;
    double l, t, r, b;
  } cases[] = {
      {1, 1, 50, 25, 80, 0},
      {0, 0, 0, 50, 50, 25},
      {2, 0, 80, 50, 100, 25},
  };
  for (const Case& k : cases) {
    double l, t, r, b;
    ASSERT_EQ(f->GetCellSize(ext, k.clm, k.row, &l, &t, &r, &b), 0);
    EXPECT_DOUBLE_EQ(l, k.l);
    EXPECT_DOUBLE_EQ(t, k.t);
    EXPECT_DOUBLE_EQ(r, k.r);
    EXPECT_DOUBLE_EQ(b, k.b);
  }
  double l, t, r, b;
  EXPECT_EQ(f->GetCellSize(ext, 3, 0, &l, &t, &r, &b), -1);
  EXPECT_EQ(f->GetCellSize(ext, 0, 2, &l, &t, &r, &b), -1);
}

TEST_F(TableTest, SelectedCellAndLineOfTheSelectedTableOnly) {
  // The window of the fixture shows a paper millimetre as one pixel: keep
  // the pick margin small beside the table.
  for (LONG i = 0; i < w->CountLayer(); ++i) {
    CAD_LayerRec l;
    ASSERT_EQ(w->GetLayer(&l, i), 0);
    l.DisplayRatio = 120.0;
    ASSERT_EQ(w->SetLayer(&l, i), 0);
  }
  w->m_drawLayer.DisplayRatio = 120.0;
  LONG ext = Table("aaaaa\tbbb\tcc\nx\ty\tz\n", 0, 0, 100, 50);
  int16_t clm = -5, row = -5;
  EXPECT_EQ(f->GetSelectCell(&clm, &row), -1);  // nothing selected
  EXPECT_EQ(f->GetSelectVLine(), -1);
  ASSERT_EQ(f->SelectExternal(60 * 100, 10 * 100), ext);
  EXPECT_EQ(f->TouchExternalFrame(60 * 100, 10 * 100), 9);
  EXPECT_EQ(f->GetSelectCell(&clm, &row), 0);
  EXPECT_EQ(clm, 1);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(f->GetSelectVLine(), -1);
  EXPECT_EQ(f->TouchExternalFrame(80 * 100, 40 * 100), 10);
  EXPECT_EQ(f->GetSelectVLine(), 2);
  // A selected object that is no table, or deleted, reports nothing.
  LONG pic = f->InsertExternal(EXTERNAL_BITMAP, 200, 0, 300, 50);
  ASSERT_EQ(f->SelectExternal(250 * 100, 10 * 100), pic);
  f->m_selCellColumn = f->m_selCellRow = f->m_selVLine = 0;
  EXPECT_EQ(f->GetSelectCell(&clm, &row), -1);
  EXPECT_EQ(f->GetSelectVLine(), -1);
  ASSERT_EQ(f->SelectExternal(60 * 100, 10 * 100), ext);
  f->TouchExternalFrame(60 * 100, 10 * 100);
  ASSERT_EQ(f->DeleteExternal(ext), 0);
  EXPECT_EQ(f->GetSelectCell(&clm, &row), -1);
  EXPECT_EQ(f->GetSelectVLine(), -1);
}

TEST_F(TableTest, UpdateRebuildsTheCellsOfAChangedFile) {
  LONG ext = Table("a\tb\n", 0, 0, 10, 10);
  ASSERT_EQ(Cells(ext).size(), 2u);
  // The file gains a column and a row, and a newer time.
  filetest::WriteFile(dir.Host("t.txt"), {'a', '\t', 'b', '\t', 'c', '\n', 'd', '\n'});
  CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(f->m_externals, f->FindExternal(ext));
  r->Year = 1990;  // the recorded time no longer matches the file's
  EXPECT_EQ(f->UpdateExternal(), 0);
  std::vector<CAD_TableCellRec> c = Cells(ext);
  ASSERT_EQ(c.size(), 6u);
  EXPECT_DOUBLE_EQ(c[0].H, 0.5);
  EXPECT_EQ(c[5].Clm, 2);
  EXPECT_EQ(c[5].Row, 1);
  // The old cells were freed, not reused.
  EXPECT_EQ(f->m_tableCells.Count(), 8);
  EXPECT_EQ(cad::At<CAD_TableCellRec>(f->m_tableCells, 0)->ExtId, 0);
}

// ---------------------------------------------------------------------------
// Painting: the project's window onto a white canvas of 300 x 300 pixels,
// in wysiwyg mode, two pixels per paper millimetre; world (0, 0) sits at the
// centre. Line style 1 and 3 are solid, 2 and 4 transparent (not drawn in
// wysiwyg mode), so that each style choice shows as lines present or gone.

class TablePaintTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    Color.GetColor();
    gdi.DC(canvas.dc);
    gdi.Init();
    CurGdi = &gdi;
    w->SetDrawSize(300, 300);
    for (LONG i = 0; i < w->CountLayer(); ++i) {
      CAD_LayerRec l;
      ASSERT_EQ(w->GetLayer(&l, i), 0);
      l.DisplayRatio = 2.0;
      ASSERT_EQ(w->SetLayer(&l, i), 0);
    }
    w->m_drawLayer.DisplayRatio = 2.0;
    w->SetWorkLayer(0);
    w->m_wysiwygMode = 1;
    for (int16_t s = 1; s <= 4; ++s) {
      CAD_LStyleStruct ls = fixture::LStyle("s", s);
      ls.LineType = (s % 2) ? 1 : 6;
      ls.SizeType = 1;
      ASSERT_EQ(f->m_lstyles.Set(&ls, -1), 0);
    }
    CAD_FontStruct font = fixture::Font("f", 1);
    font.SizeType = 2;
    font.Size = 8.0;   // mm: 16 pixels, 800 world units at scale 100
    font.Width = 5.0;  // mm a byte: 10 pixels
    ASSERT_EQ(f->m_fonts.Set(&font, -1), 0);
    w->ResetGdiCache();
  }
  void TearDown() override {
    CurGdi = nullptr;
    TableTest::TearDown();
  }
  // The table fills pixels 30..270 across and 90..210 down.
  LONG PaintTable(const std::string& text, uint16_t style = 0, LONG line = 3) {
    LONG ext = Table(text, 0, 0, 120, 60);
    CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(f->m_externals, f->FindExternal(ext));
    r->Line = line;
    f->SetTableStyle(ext, style);
    Paint(ext);
    return ext;
  }
  void Paint(LONG ext) {
    canvas.Fill(RGB(255, 255, 255));
    w->ResetGdiCache();
    f->PaintExternalTable(ext, 0, 0, 12000, 6000);
  }
  // Any black pixel within a pixel of the device point.
  bool Ink(int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (canvas.At(x + dx, y + dy) == RGB(0, 0, 0)) return true;
    return false;
  }
  // Black pixels strictly inside a device box (lines on its edges left out).
  RECT InkBox(int left, int top, int right, int bottom) {
    RECT b{right, bottom, left - 1, top - 1};
    for (int y = top + 2; y <= bottom - 2; ++y)
      for (int x = left + 2; x <= right - 2; ++x)
        if (canvas.At(x, y) == RGB(0, 0, 0)) {
          if (x < b.left) b.left = x;
          if (x > b.right) b.right = x;
          if (y < b.top) b.top = y;
          if (y > b.bottom) b.bottom = y;
        }
    return b;
  }
  bool Empty(const RECT& b) { return b.right < b.left; }

  Canvas canvas{300, 300};
  C_GDI gdi;
};

TEST_F(TablePaintTest, TheMappingOfTheCanvas) {
  POINT p;
  w->PlotToDevice(-6000, 3000, &p);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 90);
  w->PlotToDevice(6000, -3000, &p);
  EXPECT_EQ(p.x, 270);
  EXPECT_EQ(p.y, 210);
}

TEST_F(TablePaintTest, FrameAndCellLinesFollowTheStyleBits) {
  // Columns 0.6 and 0.4: the inner line at x 174; the rows meet at y 150.
  const std::string text = "A\tBB\r\nCCC\tD\r\n";
  struct Case {
    uint16_t style;
    bool frame, grid;
  } cases[] = {
      {0, true, true},
      {EXTERNAL_TABLE_FRAME, false, true},
      {EXTERNAL_TABLE_GRID, true, false},
      {EXTERNAL_TABLE_FRAME | EXTERNAL_TABLE_GRID, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    PaintTable(text, k.style);
    EXPECT_EQ(Ink(100, 90), k.frame);  // top edge: only the frame
    EXPECT_EQ(Ink(30, 120), k.frame);  // left edge: only the frame
    EXPECT_EQ(Ink(174, 120), k.grid);  // between the columns
    EXPECT_EQ(Ink(100, 150), k.grid);  // between the rows
    EXPECT_EQ(Ink(230, 150), k.grid);
    // The right and bottom edges come from both.
    EXPECT_EQ(Ink(270, 120), k.frame || k.grid);
  }
}

TEST_F(TablePaintTest, ATableWithoutLineStyleTakesStyle2) {
  LONG ext = PaintTable("A\tB\n", 0, 0);
  EXPECT_EQ(Rec(ext).Line, 2);
  EXPECT_FALSE(Ink(100, 90));  // style 2 is not drawn here
}

TEST_F(TablePaintTest, CellLineBitsLeaveOutBottomAndRightLines) {
  LONG ext = PaintTable("A\tBB\r\nCCC\tD\r\n");
  ASSERT_TRUE(Ink(100, 150));
  ASSERT_TRUE(Ink(174, 180));
  ASSERT_EQ(f->SetCellLine(ext, 0, 0, CELL_NO_BOTTOM), 0);
  ASSERT_EQ(f->SetCellLine(ext, 0, 1, CELL_NO_RIGHT), 0);
  Paint(ext);
  EXPECT_FALSE(Ink(100, 150));  // under cell (0, 0)
  EXPECT_TRUE(Ink(230, 150));   // under cell (1, 0)
  EXPECT_FALSE(Ink(174, 180));  // right of cell (0, 1)
  EXPECT_TRUE(Ink(174, 120));   // right of cell (0, 0)
  // The frame still closes the table.
  EXPECT_TRUE(Ink(30, 150));
}

TEST_F(TablePaintTest, TextsLandInTheirCellsAsAligned) {
  LONG ext = PaintTable("A\tBB\r\nCCC\tD\r\n");
  // Cells: (0,0) 30..174 x 90..150, (1,0) 174..270, row 1 150..210.
  const RECT cells[4] = {{30, 90, 174, 150}, {174, 90, 270, 150}, {30, 150, 174, 210}, {174, 150, 270, 210}};
  RECT ink[4];
  for (int i = 0; i < 4; ++i) {
    ink[i] = InkBox(cells[i].left, cells[i].top, cells[i].right, cells[i].bottom);
    ASSERT_FALSE(Empty(ink[i])) << i;
    // Left and vertically centred: a margin of 0.2 of the font (3 pixels).
    EXPECT_LE(ink[i].left - cells[i].left, 8) << i;
    EXPECT_LE(std::abs((ink[i].top + ink[i].bottom) / 2 - (cells[i].top + cells[i].bottom) / 2), 5) << i;
  }
  EXPECT_GT(ink[2].right - ink[2].left, ink[0].right - ink[0].left);  // CCC wider than A

  ASSERT_EQ(f->SetCellAlign(ext, 0, 0, CELL_RIGHT | CELL_TOP), 0);
  ASSERT_EQ(f->SetCellAlign(ext, 1, 1, CELL_CENTER | CELL_BOTTOM), 0);
  Paint(ext);
  RECT right = InkBox(30, 90, 174, 150);
  ASSERT_FALSE(Empty(right));
  EXPECT_LE(174 - right.right, 8);
  EXPECT_GT(right.left, 120);
  EXPECT_LE(right.top - 90, 10);
  RECT centre = InkBox(174, 150, 270, 210);
  ASSERT_FALSE(Empty(centre));
  EXPECT_LE(std::abs((centre.left + centre.right) / 2 - 222), 4);
  EXPECT_LE(210 - centre.bottom, 10);
  EXPECT_GT(centre.top, 180);
}

TEST_F(TablePaintTest, ARowLowerThanFontAndMarginsDropsTheVerticalMargin) {
  LONG ext = PaintTable("A\r\n");
  ASSERT_EQ(f->SetCellAlign(ext, 0, 0, CELL_LEFT | CELL_TOP), 0);
  Paint(ext);
  RECT tall = InkBox(30, 90, 270, 210);
  // 20 pixels high: less than the font's 16 and two margins of 3.2.
  canvas.Fill(RGB(255, 255, 255));
  f->PaintExternalTable(ext, 0, 0, 12000, 1000);
  RECT low = InkBox(30, 140, 270, 160);
  ASSERT_FALSE(Empty(tall));
  ASSERT_FALSE(Empty(low));
  const int drop = (tall.top - 90) - (low.top - 140);
  EXPECT_GE(drop, 2);
  EXPECT_LE(drop, 4);
}

TEST_F(TablePaintTest, SpacedTextIsSpreadOverTheCell) {
  LONG ext = PaintTable("ABCD\tx\r\n");
  RECT plain = InkBox(30, 90, 174, 210);
  ASSERT_EQ(f->SetCellAlign(ext, 0, 0, CELL_SPACED | CELL_MIDDLE), 0);
  Paint(ext);
  RECT spaced = InkBox(30, 90, 174, 210);
  ASSERT_FALSE(Empty(plain));
  ASSERT_FALSE(Empty(spaced));
  EXPECT_GT(spaced.right - spaced.left, plain.right - plain.left + 40);
}

TEST_F(TablePaintTest, AnEmptyFirstRowMovesNoTextUp) {
  // Row 0 holds no text at all: the text of row 1 stays in row 1.
  PaintTable("\t\r\nA\tB\r\n");
  EXPECT_TRUE(Empty(InkBox(30, 90, 150, 150)));
  EXPECT_TRUE(Empty(InkBox(150, 90, 270, 150)));
  EXPECT_FALSE(Empty(InkBox(30, 150, 150, 210)));
  EXPECT_FALSE(Empty(InkBox(150, 150, 270, 210)));
}

TEST_F(TablePaintTest, OutsideTextIsBounded) {
  // A cell text far longer than a cell holds, ending in a cut double-byte
  // character, and fields beyond the table's cells: drawn without harm.
  std::string text(300, 'W');
  text[258] = '\x82';
  text[259] = '\xa0';
  text += "\tB\r\n";
  LONG ext = PaintTable(text);
  // One row; the first column takes 300 of 301 parts of the width.
  EXPECT_FALSE(Empty(InkBox(30, 90, 260, 210)));
  // The file gains fields the cells do not have: they are not drawn.
  filetest::WriteFile(dir.Host("t.txt"), {'a', '\t', 'b', '\t', 'c', '\n', 'd', '\n', 'e', '\n'});
  ASSERT_EQ(f->LoadExternalText(ext, dir.Win("t.txt").c_str()), 0);
  Paint(ext);
  EXPECT_FALSE(Empty(InkBox(30, 90, 260, 210)));
  // Cells with sizes that are not numbers (a damaged project) take no room.
  cad::At<CAD_TableCellRec>(f->m_tableCells, 0)->W = NAN;
  cad::At<CAD_TableCellRec>(f->m_tableCells, 1)->H = INFINITY;
  Paint(ext);
  EXPECT_TRUE(Ink(30, 150));
  // A table without cells paints its frame only.
  ASSERT_EQ(f->DeleteExternalTableCell(ext), 0);
  Paint(ext);
  EXPECT_TRUE(Ink(30, 150));
  EXPECT_TRUE(Empty(InkBox(30, 90, 270, 210)));
}

TEST_F(TablePaintTest, NothingWithoutAWindowOrALiveRecord) {
  LONG ext = Table("A\tB\n", 0, 0, 120, 60);
  CAD_WindowData* saved = CurWindow;
  CurWindow = nullptr;
  Paint(ext);
  CurWindow = saved;
  EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 0);
  ASSERT_EQ(f->DeleteExternal(ext), 0);
  Paint(ext);
  EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 0);
}

}  // namespace
