// The drawing context: attaching, page filter, preview mapping, drawing and
// text on memory bitmaps.
#include <gtest/gtest.h>

#include "platform/gdi/tests/pngread.h"
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "platform/gdi/tests/canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// A drawing context on a white canvas, with the library's defaults.
struct Drawn {
  // Declared before gdi, so it is destroyed after it and the device context outlives the C_GDI
  // attached to it.
  Canvas canvas;
  C_GDI gdi;
  explicit Drawn(int w = 100, int h = 100) : canvas(w, h) {
    Color.GetColor();
    gdi.DC(canvas.dc);
    gdi.Init();
  }
};

TEST(DrawingContext, XorLineTwiceRestoresTheBitmap) {
  Drawn d(64, 48);
  // Something under the line, so the test sees more than white.
  d.gdi.Brush(Brush.Create(RGB(30, 140, 200)));
  d.gdi.RectFill(5, 5, 40, 30);
  std::vector<uint32_t> before = d.canvas.Snapshot();
  d.gdi.Pen(Pen.Create(1, 3, RGB(200, 60, 10)));
  d.gdi.DrawMode(DrawMode.XorMode());
  d.gdi.Move(2, 40);
  d.gdi.Line(60, 3);
  EXPECT_NE(d.canvas.Snapshot(), before);
  // XOR with the same pixels twice gives the old value back. The line has to start at the same
  // point again, and drawing it moved the current position to its end, hence the second Move.
  d.gdi.Move(2, 40);
  d.gdi.Line(60, 3);
  EXPECT_EQ(d.canvas.Snapshot(), before);
}

// Input is a sheet of w x h and a target rectangle; ext and org are the viewport extent and origin
// expected for it. The extent's height is negative so that logical y grows upward.
struct PreviewCase {
  const char* name;
  int w, h, left, top, right, bottom;
  SIZE ext;
  POINT org;
};

TEST(DrawingContext, PreviewMappingFigures) {
  // The extent spans the whole rectangle, while the origin centres the sheet at the smaller of the
  // two scales. Portrait: 420 / 2100 = 0.2, 2970 * 0.2 = 594, and half of the 6 rows left over is
  // 3. Wide target: the sheet is 2100 * 300 / 2970 = 212.1 across, half of the remaining 387.9 is
  // 193.9, and the left edge 10 makes it 204.
  const PreviewCase cases[] = {
      {"a4_portrait_in_420x600", 2100, 2970, 0, 0, 420, 600, {420, -600}, {0, 3}},
      {"a4_landscape_in_600x420", 2970, 2100, 0, 0, 600, 420, {600, -420}, {3, 0}},
      {"wide_target_centres_across", 2100, 2970, 10, 20, 610, 320, {600, -300}, {204, 20}},
      {"no_width_target", 2100, 2970, 5, 5, 5, 600, {0, -595}, {5, 302}},
  };
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    CLIB_PreviewMapping m = CLIB_ComputePreview(c.w, c.h, c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(m.windowExt.cx, c.w);
    EXPECT_EQ(m.windowExt.cy, c.h);
    EXPECT_EQ(m.viewportExt.cx, c.ext.cx);
    EXPECT_EQ(m.viewportExt.cy, c.ext.cy);
    EXPECT_EQ(m.viewportOrg.x, c.org.x);
    EXPECT_EQ(m.viewportOrg.y, c.org.y);
  }
  // Nothing at all to map gives no figure that is not a number.
  CLIB_PreviewMapping z = CLIB_ComputePreview(0, 0, 0, 0, 0, 0);
  // A sheet of no size would make the scale 0 / 0, and turning the result into an integer is
  // undefined.
  EXPECT_EQ(z.viewportOrg.x, 0);
  EXPECT_EQ(z.viewportOrg.y, 0);
}

TEST(DrawingContext, PreviewPutsTheSheetCentredOnTheContext) {
  Drawn d(420, 600);
  d.gdi.Preview(2100, 2970, 0, 0, 420, 600);
  EXPECT_EQ(GetMapMode(d.canvas.dc), MM_ISOTROPIC);
  POINT org{};
  GetViewportOrgEx(d.canvas.dc, &org);
  EXPECT_EQ(org.x, 0);
  EXPECT_EQ(org.y, 3);
  // Logical y grows upward from the sheet's top-left corner; the sheet's
  // bottom-right corner lands 594 pixels below, inside the rectangle.
  POINT corners[2] = {{0, 0}, {2100, -2970}};
  // The scale is 0.2: x 2100 lands on 420, and y -2970 lands on 594 below the origin's 3, which is
  // 597.
  LPtoDP(d.canvas.dc, corners, 2);
  EXPECT_EQ(corners[0].x, 0);
  EXPECT_EQ(corners[0].y, 3);
  EXPECT_EQ(corners[1].x, 420);
  EXPECT_EQ(corners[1].y, 597);
  // The drawing code's mapping requests are only recorded while previewing.
  EXPECT_EQ(d.gdi.MapMode(MapMode.LoMetric()), MM_TEXT);
  EXPECT_EQ(GetMapMode(d.canvas.dc), MM_ISOTROPIC);
  // Each call answers with the mode recorded by the call before, so this one returns MM_LOMETRIC
  // although the context itself never left MM_ISOTROPIC.
  EXPECT_EQ(d.gdi.MapMode(MapMode.Text()), MM_LOMETRIC);
}

// With both limits at 0 there is no range and each page is drawn. Otherwise a page must lie
// between first and last as they stand: a first of 2 with a last of 0 admits no page, and a first
// of 0 with a last of 3 admits pages 1 to 3.
TEST(DrawingContext, PageFilter) {
  struct Case {
    const char* name;
    int first, last;
    int drawn[4];  // pages 1 to 4
  } const cases[] = {
      {"pages_2_to_3", 2, 3, {0, 1, 1, 0}},
      {"no_range", 0, 0, {1, 1, 1, 1}},
      {"only_first_set", 2, 0, {0, 0, 0, 0}},
      {"only_last_set", 0, 3, {1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn d(20, 20);
    d.gdi.Preview(200, 200, 0, 0, 20, 20);
    d.gdi.StartOutputPage(c.first);
    d.gdi.EndOutputPage(c.last);
    d.gdi.StartDocA("Preview");
    EXPECT_EQ(d.gdi.CountPage(), 0);
    for (int page = 1; page <= 4; page++) {
      d.canvas.Fill(kWhite);
      EXPECT_EQ(d.gdi.StartPage(page), c.drawn[page - 1]);
      // Selected anew after each StartPage, because a page outside the range is disabled and takes
      // no brush.
      d.gdi.Brush(Brush.Black());
      // The preview shrinks 200 units to 20 pixels, so 1000 units each way are 100 pixels and
      // cover the canvas wherever the origin lies.
      d.gdi.RectFill(-1000, 1000, 1000, -1000);
      EXPECT_EQ(d.canvas.Count(kBlack) > 0, c.drawn[page - 1] == 1) << "page " << page;
      EXPECT_EQ(d.gdi.EndPage(), 0);  // no printer page to end
      // Between pages nothing draws.
      d.canvas.Fill(kWhite);
      d.gdi.RectFill(-1000, 1000, 1000, -1000);
      EXPECT_EQ(d.canvas.Count(kBlack), 0);
    }
    // Pages left out by the range are counted too.
    EXPECT_EQ(d.gdi.CountPage(), 4);
    EXPECT_EQ(d.gdi.EndDoc(), 0);
  }
}

TEST(DrawingContext, DisabledOrDetachedDoesNothing) {
  Drawn d(20, 20);
  C_GDI none;
  EXPECT_EQ(none.Pen(Pen.Black()), nullptr);
  EXPECT_EQ(none.MapMode(MapMode.Text()), 0);
  none.Rect(1, 1, 10, 10);
  none.TextOutA(0, 0, "x", nullptr);
  // Nonzero beforehand, to show that TextSize clears both results even with no context attached.
  int w = 5, h = 5;
  none.TextSize("abc", &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);

  d.gdi.StartOutputPage(2);
  d.gdi.EndOutputPage(2);
  EXPECT_EQ(d.gdi.StartPage(1), 0);
  EXPECT_EQ(d.gdi.Brush(Brush.Black()), nullptr);
  d.gdi.RectFill(0, 0, 20, 20);
  d.gdi.Rect(1, 1, 10, 10);
  EXPECT_EQ(d.canvas.Count(kWhite), 400);
  // Detaching leaves the flags; attaching again enables drawing.
  d.gdi.DC(nullptr);
  EXPECT_EQ(d.gdi.DC(), nullptr);
  d.gdi.DC(d.canvas.dc);
  d.gdi.Brush(Brush.Black());
  d.gdi.RectFill(0, 0, 20, 20);
  EXPECT_EQ(d.canvas.Count(kBlack), 400);
}

TEST(DrawingContext, ShapesTakeThePartsBoxes) {
  Drawn d;
  d.gdi.Brush(Brush.Black());
  d.gdi.RectFill(10, 20, 5, 2);  // corners in any order, right and bottom out
  RECT r = d.canvas.Box(kBlack);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 9);
  EXPECT_EQ(r.bottom, 19);

  d.canvas.Fill(kWhite);
  // The black brush is still selected, yet the centre stays white: Circle draws the outline alone
  // and CircleFill uses the brush. The box ends at 61 but the last pixel is 60, since right and
  // bottom are excluded.
  d.gdi.Circle(50, 50, 10);  // outline only: the box 40, 40, 61, 61
  r = d.canvas.Box(kBlack);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(d.canvas.At(50, 50), kWhite);

  d.canvas.Fill(kWhite);
  d.gdi.CircleFill(50, 50, 10);
  EXPECT_EQ(d.canvas.At(50, 50), kBlack);
  EXPECT_EQ(d.canvas.Box(kBlack).right, 60);

  d.canvas.Fill(kWhite);
  // Unlike RectFill, Rect includes its right and bottom edges: the pixels at x 30 and at y 20 are
  // black.
  d.gdi.Rect(10, 10, 30, 20);
  EXPECT_EQ(d.canvas.At(10, 15), kBlack);
  EXPECT_EQ(d.canvas.At(30, 15), kBlack);
  EXPECT_EQ(d.canvas.At(20, 20), kBlack);
  EXPECT_EQ(d.canvas.At(20, 15), kWhite);

  d.canvas.Fill(kWhite);
  d.gdi.Dot(7, 8);
  EXPECT_EQ(d.canvas.Count(kBlack), 1);
  EXPECT_EQ(d.canvas.At(7, 8), kBlack);
}

TEST(DrawingContext, PolylineAndPolygonCounts) {
  Drawn d;
  POINT two[2] = {{10, 10}, {50, 10}};
  d.gdi.Polyline(two, 2);
  EXPECT_EQ(d.canvas.Count(kBlack), 40);  // the end pixel excluded

  d.canvas.Fill(kWhite);
  POINT one[1] = {{10, 10}};
  d.gdi.Polyline(one, 1);
  EXPECT_EQ(d.canvas.Count(kBlack), 0);

  POINT tri[3] = {{10, 10}, {60, 10}, {10, 60}};
  d.gdi.Brush(Brush.Create(RGB(0, 200, 0)));
  d.gdi.Polygon(tri, 0);
  EXPECT_EQ(d.canvas.Count(kBlack), 0);
  // The selected brush fills the inside and the black pen draws the edge, so (10, 30) on the left
  // side is black.
  d.gdi.Polygon(tri, 3);
  EXPECT_EQ(d.canvas.At(20, 20), RGB(0, 200, 0));
  EXPECT_EQ(d.canvas.At(10, 30), kBlack);
}

// Where bits of one group conflict, a fixed one wins: centre (2) over right (4), and transparent
// (128) over opaque (64). Bits 1 and 16 stand for left and top, which are both 0 in GDI, so 17
// gives alignment 0.
TEST(DrawingContext, TextStyleBits) {
  struct Case {
    unsigned style;
    UINT align;
    int backMode;  // 0: unchanged
  } const cases[] = {
      {2 | 8 | 128, TA_CENTER | TA_BASELINE, TRANSPARENT},
      {2 | 4, TA_CENTER, 0},
      {4 | 32 | 64, TA_RIGHT | TA_BOTTOM, OPAQUE},
      {1 | 16 | 64 | 128, 0, TRANSPARENT},
      {17, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Drawn d;
    // 0 is neither TRANSPARENT nor OPAQUE, so a style without a background bit can be seen to
    // leave the field alone.
    d.gdi.m_backMode = 0;
    d.gdi.TextStyle(c.style);
    EXPECT_EQ(d.gdi.m_textAlign, c.align);
    EXPECT_EQ(d.gdi.m_backMode, c.backMode);
    d.gdi.TextOutA(10, 10, "A", nullptr);
    EXPECT_EQ(GetTextAlign(d.canvas.dc), c.align);
  }
}

TEST(DrawingContext, EvenSpacingOfPreviewText) {
  int w[10];
  // 95 / 10 is 9.5 a character. The running totals, rounded down, are 9, 19, 28, 38, so the widths
  // alternate between 9 and 10 and the rounding never builds up: the sum stays exact.
  CLIB_EvenSpacing(95, 10, w);
  const int want[10] = {9, 10, 9, 10, 9, 10, 9, 10, 9, 10};
  for (int i = 0; i < 10; i++) EXPECT_EQ(w[i], want[i]) << i;
  int sum = 0;
  CLIB_EvenSpacing(1000, 7, w);
  for (int i = 0; i < 7; i++) sum += w[i];
  EXPECT_EQ(sum, 1000);
}

TEST(DrawingContext, PreviewTextSpansItsFullSizeWidth) {
  // A long text grows the spacing buffer past its first 300 characters.
  std::string text(400, 'W');
  Drawn d(600, 100);
  C_FONT font;
  font.Font("ＭＳ ゴシック", 100, 400, 0, 0);
  d.gdi.Preview(6000, 1000, 0, 0, 600, 100);
  d.gdi.Font(font.Font());
  int w = 0, h = 0;
  d.gdi.TextSize(text.c_str(), 40, &w, &h);
  EXPECT_GT(w, 1000);
  d.gdi.TextOutA(0, 0, text.c_str(), 40, nullptr);
  RECT box = d.canvas.Box(kBlack);
  // 40 characters spread over w logical units, a tenth of that on the device.
  EXPECT_NEAR(box.right + 1, w / 10, 8);
  d.gdi.TextOutA(0, 0, text.c_str(), int(text.size()), nullptr);
  EXPECT_GE(d.gdi.m_spacingCap, 400);
}

TEST(DrawingContext, BitmapCopiesWholeAtThePoint) {
  Drawn d(50, 50);
  HBITMAP bm = CreateCompatibleBitmap(d.canvas.dc, 8, 6);
  HDC mem = CreateCompatibleDC(d.canvas.dc);
  HGDIOBJ old = SelectObject(mem, bm);
  RECT all{0, 0, 8, 6};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // A bitmap can be selected into just one context at a time, so bm is released from mem before
  // Bitmap gets it.
  SelectObject(mem, old);
  DeleteDC(mem);
  d.gdi.Bitmap(bm, 10, 20);
  RECT r = d.canvas.Box(kBlack);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 17);
  EXPECT_EQ(r.bottom, 25);
  DeleteObject(bm);
}

TEST(DrawingContext, RectClipReplacesTheRegion) {
  Drawn d(40, 40);
  d.gdi.Brush(Brush.Black());
  d.gdi.RectClip(0, 0, 10, 10);
  d.gdi.RectClip(20, 20, 30, 30);
  d.gdi.RectFill(0, 0, 40, 40);
  RECT r = d.canvas.Box(kBlack);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.right, 29);
  // 100 is the second 10 x 10 square alone. Intersecting the two clips would leave nothing, and
  // joining them would give 200.
  EXPECT_EQ(d.canvas.Count(kBlack), 100);
}

TEST(DrawingContext, ViewResults) {
  Drawn d(200, 200);
  d.gdi.View(MapMode.Text(), 300, 250, 10, 20, 109, 119);
  d.gdi.LeftMargin(5);
  d.gdi.RightMargin(7);
  d.gdi.TopMargin(3);
  d.gdi.BottomMargin(4);
  // 10 to 109 counts both ends and is 100 wide, so the result is 300 + 5 + 1 + 7 - 100 = 213. The
  // margins are set after View and still take part.
  EXPECT_EQ(d.gdi.ViewWidth(), 300 + 5 + 1 + 7 - 100);
  EXPECT_EQ(d.gdi.ViewHeight(), 250 + 3 + 1 + 4 - 100);
  EXPECT_EQ(d.gdi.ViewOriginX(), 15);
  EXPECT_EQ(d.gdi.ViewOriginY(), 23);
  // Init clears margins and results.
  d.gdi.Init();
  EXPECT_EQ(d.gdi.m_leftMargin, 0);
  EXPECT_EQ(d.gdi.m_viewWidth, 0);
}

TEST(DrawingContext, DocumentNameIsCut) {
  Drawn d(10, 10);
  std::string name(200, 'n');
  EXPECT_EQ(d.gdi.StartDocA(name.c_str()), 0);  // a screen context starts no job
  EXPECT_EQ(d.gdi.CountPage(), 0);
}

TEST(DrawingContext, PrintsOnlyThePagesOfTheRange) {
  char tmpl[] = "/tmp/tekuma-gdi-print-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  TekumaSetPrintFolder(dir.c_str());
  Color.GetColor();
  C_GDI gdi;
  ASSERT_EQ(gdi.Printer(), 1);
  EXPECT_EQ(gdi.m_enabled, 0);
  EXPECT_EQ(gdi.m_pen, nullptr);  // the defaults wait for a page
  gdi.StartOutputPage(2);
  gdi.EndOutputPage(3);
  ASSERT_EQ(gdi.StartDocA("範囲印刷"), 1) << TekumaLastPrintError();
  for (int page = 1; page <= 4; page++) {
    int drawn = gdi.StartPage(page);
    EXPECT_EQ(drawn, page == 2 || page == 3) << page;
    if (drawn) {
      // Logical 0, 0 is the paper's corner.
      POINT org{};
      GetViewportOrgEx(gdi.DC(), &org);
      EXPECT_GT(gdi.MarginX(), 0);
      // A printer's origin is the corner of its printable area; moving it back by the margins
      // makes it the paper's corner.
      EXPECT_EQ(org.x, -gdi.MarginX());
      EXPECT_EQ(org.y, -gdi.MarginY());
    }
    // Called on the skipped pages as well, where it must add nothing: the finished file has just
    // two pages.
    gdi.Pen(Pen.Black());
    gdi.Rect(600, 600, 3000, 2000);
    EXPECT_EQ(gdi.EndPage(), drawn);
  }
  EXPECT_EQ(gdi.CountPage(), 4);
  ASSERT_EQ(gdi.EndDoc(), 1) << TekumaLastPrintError();
  const std::string pdf = TekumaLastPrintedFile();
  struct stat st;
  ASSERT_EQ(stat(pdf.c_str(), &st), 0) << pdf;
  std::string cmd = "pdfinfo '" + pdf + "' 2>/dev/null | grep '^Pages:'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  int pages = -1;
  int got = std::fscanf(p, "Pages: %d", &pages);
  pclose(p);
  // If pdfinfo is not installed nothing is parsed, and the page count is left unchecked rather
  // than failing the test.
  if (got == 1) {
    EXPECT_EQ(pages, 2);
  }
  TekumaSetPrintFolder(nullptr);
  std::string rm = "rm -rf '" + dir + "'";
  EXPECT_EQ(std::system(rm.c_str()), 0);
}

// ---- Japanese text against a stored picture ----

using pngtest::ReadPng;

TEST(DrawingContext, JapaneseTextMatchesTheStoredPicture) {
  const std::string reference = std::string(TEKUMA_TEST_DATA) + "/gdi_text_jp.png";
  const std::string rendered = std::string(TEKUMA_BINARY_DIR) + "/gdi_text_jp.png";
  Drawn d(260, 44);
  C_FONT font;
  ASSERT_NE(font.Font("ＭＳ ゴシック", 24, 400, 0, 0), nullptr);
  d.gdi.Font(font.Font());
  d.gdi.TextColor(RGB(0, 0, 128));
  d.gdi.TextStyle(1 | 16);
  d.gdi.TextOutA(6, 8, "平面図 ＡＢＣ 123", nullptr);
  ASSERT_TRUE(TekumaSavePng(d.canvas.dc, rendered.c_str()));
  // Setting the variable, even to nothing, stores the new picture first, so the comparison below
  // is then made against the picture just drawn.
  if (std::getenv("TEKUMA_UPDATE_REFERENCES")) {
    ASSERT_TRUE(TekumaSavePng(d.canvas.dc, reference.c_str()));
  }
  int w = 0, h = 0, rw = 0, rh = 0;
  std::vector<uint8_t> got, want;
  ASSERT_TRUE(ReadPng(rendered, w, h, got));
  ASSERT_TRUE(ReadPng(reference, rw, rh, want)) << "regenerate with TEKUMA_UPDATE_REFERENCES=1";
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  int ink = 0, differ = 0;
  for (size_t i = 0; i < got.size(); i += 3) {
    // White has equal red and blue. Blending in the text colour by a share a makes blue exceed red
    // by 128 * a, so a pixel counts as ink from a share of about a third, which ignores faint edge
    // smoothing.
    bool a = got[i + 2] > got[i] + 40;  // blue-ish: text ink
    bool b = want[i + 2] > want[i] + 40;
    ink += b;
    differ += a != b;
  }
  EXPECT_GT(ink, 300);  // the picture really holds text
  // Up to one pixel in fifty of the stored ink may differ, for example 20 where the stored text
  // has 1000.
  EXPECT_LE(differ, ink / 50) << "rendered picture at " << rendered;
}

}  // namespace
