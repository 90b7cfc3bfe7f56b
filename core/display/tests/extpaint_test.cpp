// Painting of external objects onto a memory canvas: placeholders outside
// wysiwyg mode and in a turned view, pictures stretched and metafiles played
// into their rectangles, texts laid out, the selection handles and the
// repaint of the object selected before, hidden layers and index ranges,
// the extent of texts and tables, and the reload and repaint that end a
// layer transfer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/api/dtptext.h"
#include "core/classlib/bmpfile.h"
#include "core/classlib/gdi.h"
#include "core/classlib/metafile.h"
#include "core/database/colortable.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/projectfile.h"
#include "core/database/tables.h"
#include "core/database/tests/filetestutil.h"
#include "core/database/tests/fixture.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/windows.h"

namespace {

const COLORREF kFrame = RGB(128, 128, 128);  // the window's paper-frame colour
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kInk = RGB(0, 128, 0);  // colour 1 of the project

// A 24-bit picture of one colour, rows padded to four bytes.
std::vector<uint8_t> SolidBmp(int w, int h, COLORREF c) {
  int row = (w * 3 + 3) / 4 * 4;
  filetest::Bytes b;
  b.U8('B').U8('M').U32(54 + row * h).U32(0).U32(54);
  b.U32(40).I32(w).I32(h).U16(1).U16(24).U32(0).U32(row * h).I32(2835).I32(2835).U32(0).U32(0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < row; ++x) {
      int k = x % 3;
      b.U8(x >= w * 3 ? 0 : static_cast<uint8_t>(k == 0 ? GetBValue(c) : k == 1 ? GetGValue(c) : GetRValue(c)));
    }
  return b.b;
}

// The window shows one millimetre per pixel on every layer (scale 1), the
// view's origin at the centre of a 200 x 200 canvas: view (x, y) is pixel
// (100 + x, 100 - y), and the view rectangle is -100..100 both ways.
class ExtPaintTest : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    back_ = static_cast<COLORREF>(SystemColorTable.GetRgb(static_cast<int16_t>(w->m_backColorId)));
    canvas_.reset(new Canvas(200, 200, back_ == kFrame ? RGB(255, 255, 255) : back_));
    gdi_.DC(canvas_->dc);
    gdi_.Init();
    FileWindowList.SetCurGdi(&gdi_);
    w->SetDrawSize(200, 200);
    for (LONG i = 0; i < w->CountLayer(); ++i) {
      CAD_LayerRec l;
      ASSERT_EQ(w->GetLayer(&l, i), 0);
      l.Scale = 1.0;
      l.DisplayRatio = 1.0;
      ASSERT_EQ(w->SetLayer(&l, i), 0);
    }
    w->SetWysiwygMode(0);
    // The font of the placeholder's "NOT FOUND!".
    CAD_FontStruct font = fixture::Font("Label", 1);
    std::strcpy(font.FaceName, "ＭＳ ゴシック");
    font.SizeType = 2;
    font.Size = 12.0;
    font.Width = 6.0;
    font.Weight = 400;
    f->m_fonts.Set(&font, -1);
    // Texts and table lines in a colour of their own, solid lines.
    CAD_ColorStruct ink = fixture::Color("ink", 1, 0, 128, 0);
    f->m_colors.Set(&ink, -1);
    CAD_LStyleStruct solid = fixture::LStyle("solid", 1);
    solid.LineType = 1;
    solid.SizeType = 1;
    f->m_lstyles.Set(&solid, -1);
  }
  void TearDown() override {
    FileWindowList.SetCurGdi(nullptr);
    canvas_.reset();
    fixture::Project::TearDown();
  }
  Canvas& C() { return *canvas_; }
  COLORREF At(double x, double y) { return C().At(100 + int(x), 100 - int(y)); }
  // Pixels of a colour inside the view box x1..x2, y1..y2.
  int CountIn(COLORREF c, double x1, double y1, double x2, double y2) {
    int n = 0;
    for (int py = 100 - int(y2); py <= 100 - int(y1); ++py)
      for (int px = 100 + int(x1); px <= 100 + int(x2); ++px)
        if (px >= 0 && py >= 0 && px < 200 && py < 200 && C().At(px, py) == c) ++n;
    return n;
  }
  int NotBackIn(double x1, double y1, double x2, double y2) {
    int n = 0;
    for (int py = 100 - int(y2); py <= 100 - int(y1); ++py)
      for (int px = 100 + int(x1); px <= 100 + int(x2); ++px)
        if (px >= 0 && py >= 0 && px < 200 && py < 200 && C().At(px, py) != Back()) ++n;
    return n;
  }
  // Pixels of the view box that differ from those of the box dx further right.
  int Differences(double x1, double y1, double x2, double y2, int dx) {
    int n = 0;
    for (int py = 100 - int(y2); py <= 100 - int(y1); ++py)
      for (int px = 100 + int(x1); px <= 100 + int(x2); ++px)
        if (C().At(px, py) != C().At(px + dx, py)) ++n;
    return n;
  }
  COLORREF Back() const { return back_ == kFrame ? RGB(255, 255, 255) : back_; }
  void Clear() { C().Fill(Back()); }
  CAD_ExternalRec* Rec(LONG i) { return cad::At<CAD_ExternalRec>(f->m_externals, i); }
  // A picture object of one colour on layer 0.
  LONG Picture(double x1, double y1, double x2, double y2, COLORREF c = kRed) {
    LONG id = f->InsertExternal(EXTERNAL_BITMAP, x1, y1, x2, y2);
    std::string name = "p" + std::to_string(id) + ".bmp";
    filetest::WriteFile(dir_.Host(name), SolidBmp(4, 3, c));
    f->LoadExternalBitmap(id, dir_.Win(name).c_str());
    return id;
  }
  LONG Text(double x1, double y1, double x2, double y2, const std::string& text) {
    LONG id = f->InsertExternal(EXTERNAL_TEXT, x1, y1, x2, y2);
    std::string name = "t" + std::to_string(id) + ".txt";
    filetest::WriteFile(dir_.Host(name), std::vector<uint8_t>(text.begin(), text.end()));
    f->LoadExternalText(id, dir_.Win(name).c_str());
    CAD_FontStruct font = fixture::Font("Text", 2);
    std::strcpy(font.FaceName, "ＭＳ ゴシック");
    font.SizeType = 1;
    font.Size = 12.0;
    font.Width = 6.0;
    font.LineSpace = 14.0;
    font.Weight = 400;
    if (f->m_fonts.Modify(&font) < 0) f->m_fonts.Set(&font, -1);
    f->FormatExternalTextFile(id, 0, 2, 4, 1);
    return id;
  }
  LONG Table(double x1, double y1, double x2, double y2, const std::string& text) {
    LONG id = f->InsertExternal(EXTERNAL_TABLE, x1, y1, x2, y2);
    std::string name = "b" + std::to_string(id) + ".txt";
    filetest::WriteFile(dir_.Host(name), std::vector<uint8_t>(text.begin(), text.end()));
    std::string path = dir_.Win(name);
    f->SetExternalFilePass(id, EXTERNAL_TABLE, &path[0]);
    f->LoadExternalText(id, path.c_str());
    f->FormatExternalTable(id, 1, 1, 1);
    f->SetExternalTableCell(id);
    return id;
  }
  void SetMode(LONG layer, uint8_t mode) {
    CAD_LayerRec l;
    ASSERT_EQ(w->GetLayer(&l, layer), 0);
    l.Mode = mode;
    ASSERT_EQ(w->SetLayer(&l, layer), 0);
  }

  COLORREF back_ = 0;
  std::unique_ptr<Canvas> canvas_;
  C_GDI gdi_;
  filetest::TempDir dir_;
};

TEST_F(ExtPaintTest, PlaceholdersOutsideWysiwygAndInATurnedViewContentOtherwise) {
  LONG found = Picture(-80, 10, -20, 50);
  LONG missing = f->InsertExternal(EXTERNAL_BITMAP, 20, 10, 80, 50);
  f->LoadExternalBitmap(missing, dir_.Win("none.bmp").c_str());
  ASSERT_TRUE(Rec(1)->Flag & EXTERNAL_NOT_FOUND);
  ASSERT_FALSE(Rec(0)->Flag & EXTERNAL_NOT_FOUND);
  (void)found;

  struct Case {
    LONG wysiwyg;
    double angle;
    bool content;
  } cases[] = {{0, 0.0, false}, {1, 0.0, true}, {1, 0.3, false}, {1, -2e-5, false}, {1, 5e-6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wysiwyg " << c.wysiwyg << " angle " << c.angle);
    Clear();
    w->SetWysiwygMode(c.wysiwyg);
    w->m_drawAngle = c.angle;
    w->m_drawAngleOn = c.angle != 0.0;
    ASSERT_EQ(f->PaintExternal(0, f->CountExternal() - 1, 1), 0);
    if (c.content) {
      // The picture fills its rectangle; the missing file shows nothing.
      EXPECT_EQ(CountIn(kRed, -78, 12, -22, 48), 57 * 37);
      EXPECT_EQ(CountIn(kFrame, -80, 10, -20, 50), 0);
      EXPECT_EQ(NotBackIn(18, 8, 82, 52), 0);
    } else {
      // Frames with diagonals, and the missing one's text on top of them.
      EXPECT_EQ(CountIn(kRed, -100, -100, 100, 100), 0);
      EXPECT_GT(CountIn(kFrame, -80, 10, -20, 50), 100);
      EXPECT_GT(Differences(-80, 10, -20, 50, 100), 20);
    }
  }
  w->m_drawAngle = 0.0;
  w->m_drawAngleOn = 0;
}

TEST_F(ExtPaintTest, APictureIsStretchedIntoItsRectangle) {
  w->SetWysiwygMode(1);
  Picture(-50, -20, 30, 40);
  ASSERT_EQ(f->PaintExternal(0, 0, 1), 0);
  RECT box = C().Box(kRed);
  EXPECT_EQ(box.left, 50);
  EXPECT_EQ(box.top, 60);
  EXPECT_EQ(box.right, 129);
  EXPECT_EQ(box.bottom, 119);
  EXPECT_EQ(C().Count(kRed), 80 * 60);

  // A rectangle whose device edges would leave 32-bit integers is left out.
  Clear();
  LONG huge = f->InsertExternal(EXTERNAL_BITMAP, -1e12, -1e12, 1e12, 1e12);
  filetest::WriteFile(dir_.Host("h.bmp"), SolidBmp(2, 2, kRed));
  f->LoadExternalBitmap(huge, dir_.Win("h.bmp").c_str());
  ASSERT_EQ(f->PaintExternal(1, 1, 1), 0);
  EXPECT_EQ(C().Count(kRed), 0);
}

// While printing the content is drawn whatever the wysiwyg mode, in
// printer dots on a plain mapping, and the page's own mapping comes back.
TEST_F(ExtPaintTest, APrintedPictureGoesToItsPrinterDots) {
  CAD_LayerRec l;
  ASSERT_EQ(w->GetLayer(&l, 0), 0);
  l.Width = 200.0;  // one dot per millimetre: dot (100 + x, 100 - y)
  l.Length = 200.0;
  ASSERT_EQ(w->SetLayer(&l, 0), 0);
  Picture(-50, -20, 30, 40);
  w->m_printing = 1;
  w->m_printerDpiX = w->m_printerDpiY = 25.4;
  w->m_printerOffsetX = w->m_printerOffsetY = 0.0;
  SetViewportOrgEx(C().dc, 7, 9, nullptr);
  ASSERT_EQ(f->PaintExternal(0, 0, 1), 0);
  w->m_printing = 0;
  RECT box = C().Box(kRed);
  EXPECT_EQ(box.left, 50);
  EXPECT_EQ(box.top, 60);
  EXPECT_EQ(box.right, 129);
  EXPECT_EQ(box.bottom, 119);
  POINT org{};
  GetViewportOrgEx(C().dc, &org);
  EXPECT_EQ(org.x, 7);
  EXPECT_EQ(org.y, 9);
}

TEST_F(ExtPaintTest, AMetafileIsPlayedIntoItsRectangle) {
  // A placeable metafile whose box is 1000 x 500 units, filled by one blue
  // rectangle, with no window records of its own.
  C_METAFILE m;
  HDC dc = m.Create();
  SelectObject(dc, GetStockObject(NULL_PEN));
  HBRUSH blue = CreateSolidBrush(kBlue);
  SelectObject(dc, blue);
  Rectangle(dc, 200, 100, 1201, 601);
  m.Close();
  DeleteObject(blue);
  int box[4] = {200, 100, 1200, 600};
  ASSERT_EQ(m.Write(dir_.Win("a.wmf").c_str(), box, 1000), 1);
  w->SetWysiwygMode(1);
  LONG id = f->InsertExternal(EXTERNAL_METAFILE, -60, -30, 40, 20);
  f->LoadExternalMetafile(id, dir_.Win("a.wmf").c_str());
  ASSERT_FALSE(Rec(0)->Flag & EXTERNAL_NOT_FOUND);
  ASSERT_EQ(f->PaintExternal(0, 0, 1), 0);
  RECT got = C().Box(kBlue);
  EXPECT_NEAR(got.left, 40, 1);
  EXPECT_NEAR(got.top, 80, 1);
  EXPECT_NEAR(got.right, 139, 1);
  EXPECT_NEAR(got.bottom, 129, 1);
  EXPECT_GT(C().Count(kBlue), 95 * 45);
}

TEST_F(ExtPaintTest, PicturesStayOutOfARecordedMetafileWhileTextsGoIn) {
  w->SetWysiwygMode(1);
  Picture(-90, 10, -10, 90);
  Text(10, -90, 90, -10, "ABCD");
  Table(-90, -90, -10, -10, "a\tb\nc\td\n");
  w->m_metafile = 1;
  ASSERT_EQ(f->PaintExternal(0, 2, 1), 0);
  w->m_metafile = 0;
  EXPECT_EQ(C().Count(kRed), 0);
  EXPECT_GT(CountIn(kInk, 10, -90, 90, -10), 0);
  EXPECT_GT(CountIn(kInk, -90, -90, -10, -10), 0);
  // Outside the recording both are drawn.
  Clear();
  ASSERT_EQ(f->PaintExternal(0, 1, 1), 0);
  EXPECT_GT(C().Count(kRed), 0);
}

TEST_F(ExtPaintTest, TextsAreLaidOutInTheirFrame) {
  Text(-90, -40, 90, 40, "");
  CAD_ExternalRec r;
  ASSERT_EQ(f->GetExternal(&r, 1), 0);
  // Frame 60 x 30 units, characters 6 wide, rows 14 apart: 10 columns, 2 rows.
  // Left-aligned rows (format 0 would spread the characters of short rows).
  struct Case {
    const char* text;
    int16_t tab;
    std::string want;
  } cases[] = {
      {"AB\tC\r\nD", 4, "AB  C     \r\nD         \r\n"},
      {"0123456789ABC", 4, "0123456789\r\nABC       \r\n"},
      {"L1\nL2\rL3", 4, "L1        \r\nL2        \r\n"},                // the third row does not fit
      {"123456789\x82\xA0X", 4, "123456789 \r\n\x82\xA0X       \r\n"},  // a double-byte character waits
      {"\tX", 0, " X        \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    ExternalRectStruct rect{0, 0, 60, 30};
    char* got = CLI_DtpConvText(1, &text[0], DTP_LEFT, 2, c.tab, &rect);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), c.want);
  }
  // An empty text comes back as it is; a frame smaller than a column gives
  // no rows.
  char empty[1] = {0};
  ExternalRectStruct rect{0, 0, 60, 30};
  EXPECT_EQ(CLI_DtpConvText(1, empty, 0, 2, 4, &rect), empty);
  EXPECT_EQ(CLI_DtpConvText(1, nullptr, 0, 2, 4, &rect), nullptr);
  std::string t = "abc";
  ExternalRectStruct tiny{0, 0, 5, 30};
  EXPECT_STREQ(CLI_DtpConvText(1, &t[0], 0, 2, 4, &tiny), "");
}

TEST_F(ExtPaintTest, ATextObjectIsDrawnInsideItsFrame) {
  LONG id = Text(-90, -40, 90, 40, "HELLO\r\nWORLD");
  // A colour the project lacks falls back to colour 1.
  Rec(0)->Color = 999;
  w->SetWysiwygMode(1);
  ASSERT_EQ(f->PaintExternal(0, 0, 1), 0);
  int inside = NotBackIn(-90, -40, 90, 40);
  EXPECT_GT(inside, 50);
  EXPECT_EQ(NotBackIn(-100, 45, 100, 100), 0);
  EXPECT_EQ(CountIn(kFrame, -90, -40, 90, 40), 0);
  // The rectangle of the layout: shifted into the drawing layer and scaled.
  Rec(0)->Layer = 1;  // origin (10, 20)
  CAD_LayerRec d;
  ASSERT_EQ(w->GetLayer(&d, 0), 0);
  d.Scale = 2.0;
  ASSERT_EQ(w->SetLayer(&d, 0), 0);
  double x1, y1, x2, y2;
  ASSERT_EQ(f->GetExternalTextRect(id, &x1, &y1, &x2, &y2), 0);
  EXPECT_DOUBLE_EQ(x1, (-90 + 10) * 2.0);
  EXPECT_DOUBLE_EQ(y1, (-40 + 20) * 2.0);
  EXPECT_DOUBLE_EQ(x2, (90 + 10) * 2.0);
  EXPECT_DOUBLE_EQ(y2, (40 + 20) * 2.0);
  EXPECT_EQ(f->GetExternalTextRect(77, &x1, &y1, &x2, &y2), -1);
}

TEST_F(ExtPaintTest, HandlesOfTheSelectionAndTheRepaintOfTheOneSelectedBefore) {
  LONG id = Picture(-60, -30, 0, 30);
  ASSERT_EQ(f->SelectExternal(-30, 0), id);
  ASSERT_EQ(f->MarkSelectExternal(), 0);
  EXPECT_EQ(At(-60, 30), kFrame);  // the top-left handle
  EXPECT_EQ(At(-2, -28), kFrame);  // the bottom-right handle
  // Moved: the old place is wiped, the handles go to the new one.
  ASSERT_EQ(f->MoveExternal(id, 10, -30, 70, 30), 0);
  ASSERT_EQ(f->RedrawPrevSelectExternal(), 0);
  EXPECT_EQ(NotBackIn(-60, -30, 0, 30), 0);
  ASSERT_EQ(f->MarkSelectExternal(), 0);
  EXPECT_EQ(At(10, 30), kFrame);
  EXPECT_EQ(At(68, -28), kFrame);

  // Deselected: its handles are wiped and the picture drawn again.
  w->SetWysiwygMode(1);
  Clear();
  ASSERT_EQ(f->PaintExternal(0, f->CountExternal() - 1, 1), 0);
  EXPECT_EQ(At(10, 30), kFrame);  // painted with its handles
  ASSERT_EQ(f->ResetSelectExternal(), 0);
  ASSERT_EQ(f->RedrawPrevSelectExternal(), 0);
  EXPECT_EQ(At(10, 30), kRed);
  EXPECT_EQ(CountIn(kFrame, 10, -30, 70, 30), 0);
  EXPECT_EQ(f->MarkSelectExternal(), -1);  // nothing selected
}

TEST_F(ExtPaintTest, RangesHiddenLayersAndTheViewsEdges) {
  Picture(-90, 50, -60, 90);
  Picture(-40, 50, -10, 90);
  Picture(10, 50, 40, 90);
  Rec(2)->Layer = 2;
  w->SetWysiwygMode(1);
  // The second alone; a range beyond the table stops at its end.
  ASSERT_EQ(f->PaintExternal(1, 1, 2), 0);
  EXPECT_EQ(CountIn(kRed, -90, 50, -60, 90), 0);
  EXPECT_GT(CountIn(kRed, -40, 50, -10, 90), 0);
  Clear();
  ASSERT_EQ(f->PaintExternal(-3, 99, 3), 0);
  EXPECT_GT(CountIn(kRed, -90, 50, -60, 90), 0);
  EXPECT_GT(CountIn(kRed, 10, 50, 40, 90), 0);
  // Layer 2 not painted; a deleted record neither.
  Clear();
  SetMode(2, 5);
  ASSERT_EQ(f->DeleteExternal(1), 0);
  ASSERT_EQ(f->PaintExternal(0, 2, 1), 0);
  EXPECT_EQ(CountIn(kRed, 10, 50, 40, 90), 0);
  EXPECT_EQ(CountIn(kRed, -90, 50, -60, 90), 0);
  EXPECT_GT(CountIn(kRed, -40, 50, -10, 90), 0);

  // Outside wysiwyg mode: a box that only touches the view's left edge is
  // drawn (its right side on the first pixel column).
  Clear();
  w->SetWysiwygMode(0);
  f->InsertExternal(EXTERNAL_TEXT, -150, -20, -100, 20);
  ASSERT_EQ(f->PaintExternal(f->CountExternal() - 1, f->CountExternal() - 1, 1), 0);
  EXPECT_EQ(C().At(0, 100), kFrame);
}

TEST_F(ExtPaintTest, TheChangedObjectAloneIsPainted) {
  w->SetWysiwygMode(1);
  LONG a = Picture(-90, 10, -10, 90);
  LONG b = Picture(10, 10, 90, 90, kBlue);
  EXPECT_EQ(f->PaintChangedExternal(), -1);  // none changed
  EXPECT_EQ(C().Count(kRed) + C().Count(kBlue), 0);
  f->m_changedExternal = b;
  ASSERT_EQ(f->PaintChangedExternal(), 0);
  EXPECT_EQ(C().Count(kRed), 0);
  EXPECT_GT(C().Count(kBlue), 0);
  (void)a;
}

TEST_F(ExtPaintTest, TheChangedTableIsWipedBeforeItIsDrawnAgain) {
  w->SetWysiwygMode(1);
  LONG id = Table(-80, -40, 80, 40, "a\tb\nc\td\n");
  C().Fill(kRed);  // what the table showed before its change
  f->m_changedExternal = id;
  ASSERT_EQ(f->PaintChangedExternal(), 0);
  EXPECT_EQ(CountIn(kRed, -79, -39, 79, 39), 0);
  EXPECT_GT(CountIn(kInk, -80, -40, 80, 40), 100);
  EXPECT_EQ(At(-90, 0), kRed);
  EXPECT_EQ(At(0, 60), kRed);
}

TEST_F(ExtPaintTest, TheExtentIsWidenedByTextsAndTablesOnly) {
  Picture(-500, -500, 500, 500);
  double x1 = 0, y1 = 0, x2 = 10, y2 = 10;
  EXPECT_EQ(f->GetExternalExtent(&x1, &y1, &x2, &y2), -1);
  EXPECT_EQ(x1, 0.0);
  EXPECT_EQ(y2, 10.0);
  f->InsertExternal(EXTERNAL_TEXT, -5, 2, 4, 30);
  f->InsertExternal(EXTERNAL_TABLE, 3, -7, 12, 8);
  LONG gone = f->InsertExternal(EXTERNAL_TEXT, -100, -100, 100, 100);
  f->DeleteExternal(gone);
  LONG hidden = f->InsertExternal(EXTERNAL_TABLE, -200, -200, 200, 200);
  Rec(f->FindExternal(hidden))->Layer = 2;
  SetMode(2, 5);
  EXPECT_EQ(f->GetExternalExtent(&x1, &y1, &x2, &y2), 0);
  EXPECT_EQ(x1, -5.0);
  EXPECT_EQ(y1, -7.0);
  EXPECT_EQ(x2, 12.0);
  EXPECT_EQ(y2, 30.0);
}

TEST_F(ExtPaintTest, WithoutAWindowNothingIsPainted) {
  Picture(-50, -50, 50, 50);
  CAD_WindowData* saved = CurWindow;
  CurWindow = nullptr;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  EXPECT_EQ(f->PaintExternal(0, 0, 1), -1);
  EXPECT_EQ(f->MarkSelectExternal(), -1);
  EXPECT_EQ(f->RedrawPrevSelectExternal(), -1);
  EXPECT_EQ(f->PaintChangedExternal(), -1);
  EXPECT_EQ(f->PaintExternalBitmap(1, 0, 0, 10, 10), -1);
  EXPECT_EQ(f->GetExternalExtent(&x1, &y1, &x2, &y2), -1);
  EXPECT_EQ(f->GetExternalTextRect(1, &x1, &y1, &x2, &y2), -1);
  CurWindow = saved;
  EXPECT_EQ(NotBackIn(-100, -100, 100, 100), 0);
}

// A layer copy into a project ends with the copied pictures loaded from
// their files and the changed object painted.
TEST_F(ExtPaintTest, ALayerTransferEndsWithTheReloadAndTheRepaint) {
  filetest::WriteFile(dir_.Host("copy.bmp"), SolidBmp(4, 3, kBlue));
  f->SetCurLayerIdx(0);
  LONG src = f->InsertExternal(EXTERNAL_BITMAP, -50, -50, 50, 50);
  std::string path = dir_.Win("copy.bmp");
  ASSERT_EQ(f->SetExternalFilePass(src, EXTERNAL_BITMAP, &path[0]), 0);

  LONG targetId = FileWindowList.InsertFile();
  CAD_FileData* t = FileWindowList.FindFile(targetId);
  ASSERT_NE(t, nullptr);
  CAD_LayerRec l = fixture::Layer("T0", 1.0);
  t->InsertLayer(&l);
  t->InsertObject(0);
  t->m_externalIdCounter = 40;
  t->m_changedExternal = 41;  // the object the copy will make
  w->SetWysiwygMode(1);
  LONG from[] = {0}, to[] = {0};
  ASSERT_EQ(f->BeginLayerTransfer(), 0);
  ASSERT_EQ(f->GatherLayers(1, from), 0);
  ASSERT_EQ(t->InsertGathered(1, from, to), 0);
  ASSERT_EQ(f->EndLayerTransfer(), 0);
  ASSERT_EQ(t->CountExternal(), 1);
  ASSERT_NE(t->ExternalBitmap(41), nullptr);
  EXPECT_EQ(t->ExternalBitmap(41)->BitmapWidth(), 4);
  const CAD_ExternalRec* got = cad::At<CAD_ExternalRec>(t->m_externals, 0);
  EXPECT_NE(got->Year, 0);  // the file's time, stored by the load
  EXPECT_GT(C().Count(kBlue), 90 * 90);
  FileWindowList.DeleteFile(targetId);
}

// A reference drawing ends its load with the repaint of its changed object.
TEST_F(ExtPaintTest, AReferenceLoadEndsWithTheRepaintOfTheChangedObject) {
  CAD_ExternalRec ext{};
  ext.Id = 1;
  ext.Kind = EXTERNAL_TEXT;
  ext.X1 = -40;
  ext.Y1 = -40;
  ext.X2 = 40;
  ext.Y2 = 40;
  cad::Append(f->m_externals, ext);
  std::string path = dir_.Win("ref.kmd");
  ASSERT_EQ(f->SaveProjectFile(path.c_str()), CAD_FILE_OK);
  ASSERT_GE(f->AddRefer(planId_, 1), 0);
  CAD_FileData* r = CurReferFile;
  ASSERT_NE(r, nullptr);
  const LONG layers[] = {0};
  r->m_changedExternal = 1;
  ASSERT_EQ(r->LoadRefer(path.c_str(), 1, layers, 0), 0);
  // Outside wysiwyg mode: its frame.
  EXPECT_EQ(At(-40, 0), kFrame);
  EXPECT_EQ(At(40, 0), kFrame);
  // Nothing is painted when no object changed.
  Clear();
  r->m_changedExternal = 0;
  ASSERT_EQ(r->LoadRefer(path.c_str(), 1, layers, 0), 0);
  EXPECT_EQ(NotBackIn(-100, -100, 100, 100), 0);
}

}  // namespace
