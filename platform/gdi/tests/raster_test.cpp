#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/tests/canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);

// The picture less its last pixel as the canvas's clip: two rectangles,
// which take the drawing's general way through the clip.
bool ClipAllButLastPixel(Canvas& cv) {
  HRGN most = CreateRectRgn(0, 0, cv.w, cv.h), corner = CreateRectRgn(cv.w - 1, cv.h - 1, cv.w, cv.h);
  const bool two = CombineRgn(most, most, corner, RGN_DIFF) == COMPLEXREGION;
  SelectClipRgn(cv.dc, most);
  DeleteObject(most);
  DeleteObject(corner);
  return two;
}

}  // namespace

TEST(Lines, LeaveOffTheirLastPixel) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
  } cases[] = {
      {"right", 5, 5, 15, 5},     {"left", 15, 5, 5, 5},  {"down", 5, 5, 5, 15},    {"up", 5, 15, 5, 5},
      {"diagonal", 2, 2, 12, 12}, {"steep", 3, 1, 7, 11}, {"shallow", 1, 3, 11, 8}, {"back", 12, 12, 2, 2},
  };
  for (const auto& c : cases) {
    Canvas cv(20, 20);
    MoveToEx(cv.dc, c.x0, c.y0, nullptr);
    LineTo(cv.dc, c.x1, c.y1);
    int len = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
    EXPECT_EQ(cv.Count(kBlack), len) << c.name;  // ten steps, ten pixels
    EXPECT_EQ(cv.At(c.x0, c.y0), kBlack) << c.name;
    EXPECT_EQ(cv.At(c.x1, c.y1), kWhite) << c.name;
    POINT p{};
    GetCurrentPositionEx(cv.dc, &p);
    EXPECT_EQ(p.x, c.x1) << c.name;
  }
}

TEST(Lines, FarCoordinatesAreSafe) {
  // Printing passes coordinates without clipping them first.
  Canvas cv(20, 20);
  MoveToEx(cv.dc, -2000000000, 10, nullptr);
  LineTo(cv.dc, 2000000000, 10);
  EXPECT_EQ(cv.Count(kBlack), 20);
  POINT tri[] = {{-1500000000, -1500000000}, {1500000000, 0}, {0, 1500000000}};
  SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
  Polygon(cv.dc, tri, 3);
  Ellipse(cv.dc, -1000000000, -1000000000, 1000000000, 1000000000);
  EXPECT_EQ(cv.Count(kBlack), 400);
  SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
}

TEST(Shapes, MappingFarPastTheBitmapIsSafe) {
  // A metafile's window of a few units on a 20-pixel viewport: its shapes'
  // device boxes reach past 32 bits and are still drawn as seen.
  Canvas cv(20, 20);
  SetMapMode(cv.dc, MM_ANISOTROPIC);
  SetWindowExtEx(cv.dc, 1, 1, nullptr);
  SetViewportExtEx(cv.dc, 1 << 30, 1 << 30, nullptr);
  SetViewportOrgEx(cv.dc, 10, 10, nullptr);
  SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
  Ellipse(cv.dc, -2, -2, 2, 2);
  EXPECT_EQ(cv.Count(kBlack), 400);
  cv.Fill(kWhite);
  // From the ray downwards counter-clockwise to the ray to the right.
  Pie(cv.dc, -2, -2, 2, 2, 0, 2, 2, 0);
  EXPECT_EQ(cv.At(15, 15), kBlack);
  EXPECT_EQ(cv.At(4, 4), kWhite);
  EXPECT_EQ(cv.At(15, 4), kWhite);
  SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
}

TEST(Lines, PolylineJoinsDrawEachPixelOnceSoXorTwiceRestores) {
  Canvas cv(64, 48);
  // A busy background, so a wrong pixel shows.
  for (int i = 0; i < cv.w * cv.h; i++) cv.px[i] = (uint32_t)(i * 2654435761u) & 0xFFFFFF;
  auto before = cv.Snapshot();
  SetROP2(cv.dc, R2_XORPEN);
  HPEN thin = CreatePen(PS_SOLID, 1, RGB(10, 200, 77));
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(255, 255, 255));
  HPEN dash = CreatePen(PS_DASHDOT, 1, RGB(1, 2, 3));
  POINT star[] = {{5, 40}, {30, 2}, {55, 40}, {2, 15}, {60, 15}, {5, 40}};
  for (int pass = 0; pass < 2; pass++) {
    SelectObject(cv.dc, thin);
    Polyline(cv.dc, star, 6);
    MoveToEx(cv.dc, -10, -3, nullptr);
    LineTo(cv.dc, 80, 70);  // leaves the bitmap on both sides
    SelectObject(cv.dc, wide);
    Polyline(cv.dc, star, 6);
    SelectObject(cv.dc, dash);
    SelectObject(cv.dc, GetStockObject(NULL_BRUSH));
    Ellipse(cv.dc, 3, 3, 40, 30);
    Rectangle(cv.dc, 10, 10, 50, 45);
    SelectObject(cv.dc, thin);
    Polygon(cv.dc, star, 5);
  }
  EXPECT_TRUE(cv.Snapshot() == before);
  SelectObject(cv.dc, GetStockObject(BLACK_PEN));
  DeleteObject(thin);
  DeleteObject(wide);
  DeleteObject(dash);
}

TEST(Lines, AllSixteenBinaryRasterOperations) {
  // Bit b of the code (operation - 1) is the result for pen bit b >> 1 and destination bit b & 1.
  const uint32_t pen = 0x00C0C0C0 | 0x3C, dst = 0x00A0A0A0 | 0x5A;
  for (int rop = R2_BLACK; rop <= R2_WHITE; rop++) {
    Canvas cv(4, 1, RGB(dst & 0xFF, (dst >> 8) & 0xFF, (dst >> 16) & 0xFF));
    HPEN p = CreatePen(PS_SOLID, 1, RGB(pen & 0xFF, (pen >> 8) & 0xFF, (pen >> 16) & 0xFF));
    SelectObject(cv.dc, p);
    EXPECT_EQ(SetROP2(cv.dc, rop), rop == R2_BLACK ? R2_COPYPEN : R2_COPYPEN);
    MoveToEx(cv.dc, 0, 0, nullptr);
    LineTo(cv.dc, 2, 0);
    uint32_t code = (uint32_t)(rop - 1), want = 0;
    for (int bit = 0; bit < 24; bit++) {
      uint32_t pb = (pen >> bit) & 1, db = (dst >> bit) & 1;
      want |= ((code >> ((pb << 1) | db)) & 1u) << bit;
    }
    // The canvas stores 0xRRGGBB; pen and destination were given as 0xBBGGRR colours.
    COLORREF got = cv.At(1, 0);
    EXPECT_EQ(got, (COLORREF)want) << "rop " << rop;
    EXPECT_EQ(cv.At(2, 0), RGB(dst & 0xFF, (dst >> 8) & 0xFF, (dst >> 16) & 0xFF)) << rop;
    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    DeleteObject(p);
  }
}

TEST(Lines, PenStylesAndWidths) {
  Canvas cv(60, 20, kRed);
  HPEN dash = CreatePen(PS_DASH, 1, kBlack);
  SelectObject(cv.dc, dash);
  MoveToEx(cv.dc, 0, 2, nullptr);
  LineTo(cv.dc, 48, 2);
  // 18 on, 6 off; the gaps take the background colour while the mode is opaque.
  EXPECT_EQ(cv.At(17, 2), kBlack);
  EXPECT_EQ(cv.At(18, 2), kWhite);
  EXPECT_EQ(cv.At(23, 2), kWhite);
  EXPECT_EQ(cv.At(24, 2), kBlack);
  SetBkMode(cv.dc, TRANSPARENT);
  MoveToEx(cv.dc, 0, 4, nullptr);
  LineTo(cv.dc, 48, 4);
  EXPECT_EQ(cv.At(20, 4), kRed);
  HPEN wide = CreatePen(PS_SOLID, 5, kBlack);
  SelectObject(cv.dc, wide);
  MoveToEx(cv.dc, 10, 12, nullptr);
  LineTo(cv.dc, 40, 12);
  for (int y = 8; y <= 16; y++) EXPECT_EQ(cv.At(25, y) == kBlack, y >= 10 && y <= 14) << y;
  HPEN none = CreatePen(PS_NULL, 1, kBlack);
  SelectObject(cv.dc, none);
  Canvas ref(60, 20);
  int before = cv.Count(kBlack);
  MoveToEx(cv.dc, 0, 18, nullptr);
  LineTo(cv.dc, 50, 18);
  EXPECT_EQ(cv.Count(kBlack), before);
  SelectObject(cv.dc, GetStockObject(BLACK_PEN));
  DeleteObject(dash);
  DeleteObject(wide);
  DeleteObject(none);
}

TEST(Shapes, BoundingBoxesWithExclusiveRightAndBottom) {
  struct Case {
    const char* name;
    int kind;
    int l, t, r, b;
    RECT want;
  } cases[] = {
      {"ellipse", 0, 2, 3, 13, 10, {2, 3, 12, 9}},
      {"circle r10 at 50", 0, 40, 40, 61, 61, {40, 40, 60, 60}},
      {"rectangle", 1, 4, 4, 14, 9, {4, 4, 13, 8}},
      {"rectangle given backwards", 1, 14, 9, 4, 4, {4, 4, 13, 8}},
      {"round rectangle", 2, 5, 5, 25, 17, {5, 5, 24, 16}},
  };
  for (const auto& c : cases) {
    Canvas cv(70, 70);
    SelectObject(cv.dc, GetStockObject(NULL_BRUSH));
    if (c.kind == 0) Ellipse(cv.dc, c.l, c.t, c.r, c.b);
    if (c.kind == 1) Rectangle(cv.dc, c.l, c.t, c.r, c.b);
    if (c.kind == 2) RoundRect(cv.dc, c.l, c.t, c.r, c.b, 6, 6);
    RECT got = cv.Box(kBlack);
    EXPECT_EQ(got.left, c.want.left) << c.name;
    EXPECT_EQ(got.top, c.want.top) << c.name;
    EXPECT_EQ(got.right, c.want.right) << c.name;
    EXPECT_EQ(got.bottom, c.want.bottom) << c.name;
    // Outlines are closed and hollow: the centre stays white.
    EXPECT_EQ(cv.At((c.want.left + c.want.right) / 2, (c.want.top + c.want.bottom) / 2), kWhite) << c.name;
  }
  // The circle is symmetric about its centre pixel.
  Canvas cv(70, 70);
  SelectObject(cv.dc, GetStockObject(NULL_BRUSH));
  Ellipse(cv.dc, 40, 40, 61, 61);
  for (int y = 40; y <= 60; y++)
    for (int x = 40; x <= 60; x++) {
      ASSERT_EQ(cv.At(x, y), cv.At(100 - x, y)) << x << "," << y;
      ASSERT_EQ(cv.At(x, y), cv.At(y, x)) << x << "," << y;
    }
}

TEST(Shapes, FillsAndNullPen) {
  Canvas cv(40, 40);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(cv.dc, red);
  Rectangle(cv.dc, 0, 0, 10, 10);
  EXPECT_EQ(cv.Count(kBlack), 36);  // the outline
  EXPECT_EQ(cv.Count(kRed), 64);    // the inside
  cv.Fill(kWhite);
  SelectObject(cv.dc, GetStockObject(NULL_PEN));
  Rectangle(cv.dc, 0, 0, 10, 10);
  EXPECT_EQ(cv.Count(kRed), 81);  // without a pen one pixel smaller each way
  cv.Fill(kWhite);
  RECT rc{10, 20, 5, 2};  // corners in the wrong order still fill
  FillRect(cv.dc, &rc, red);
  EXPECT_EQ(cv.Count(kRed), 5 * 18);
  cv.Fill(kWhite);
  RECT fr{2, 2, 12, 8};
  FrameRect(cv.dc, &fr, red);
  EXPECT_EQ(cv.Count(kRed), 2 * 10 + 2 * 4);
  InvertRect(cv.dc, &fr);
  EXPECT_EQ(cv.Count(RGB(0, 255, 255)), 28);
  EXPECT_EQ(cv.Count(kBlack), 60 - 28);
  SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST(Shapes, PolygonFillModesAndPolyPolygon) {
  POINT star[] = {{20, 2}, {32, 38}, {2, 14}, {38, 14}, {8, 38}};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas cv(40, 40);
    SelectObject(cv.dc, GetStockObject(NULL_PEN));
    SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(cv.dc, mode);
    Polygon(cv.dc, star, 5);
    EXPECT_EQ(cv.At(20, 20) == kBlack, mode == WINDING) << mode;  // the pentagon inside
    EXPECT_EQ(cv.At(20, 6), kBlack) << mode;                      // a point of the star
  }
  Canvas cv(40, 40);
  SelectObject(cv.dc, GetStockObject(NULL_PEN));
  SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
  POINT sq[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 20}, {30, 20}, {30, 30}, {20, 30}};
  INT counts[] = {4, 4};
  PolyPolygon(cv.dc, sq, counts, 2);
  EXPECT_EQ(cv.Count(kBlack), 200);  // right and bottom edges are outside
  EXPECT_EQ(cv.At(9, 9), kBlack);
  EXPECT_EQ(cv.At(10, 9), kWhite);
}

TEST(Shapes, ArcsPiesAndChordsTakeTheirSideCounterClockwise) {
  Canvas cv(41, 41);
  SelectObject(cv.dc, GetStockObject(NULL_BRUSH));
  // From the ray to the right, counter-clockwise to the ray upwards: the top-right quarter.
  Arc(cv.dc, 0, 0, 41, 41, 40, 20, 20, 0);
  RECT b = cv.Box(kBlack);
  EXPECT_GE(b.left, 19);
  EXPECT_LE(b.bottom, 21);
  EXPECT_EQ(b.right, 40);
  EXPECT_EQ(b.top, 0);
  cv.Fill(kWhite);
  SetArcDirection(cv.dc, AD_CLOCKWISE);
  Arc(cv.dc, 0, 0, 41, 41, 40, 20, 20, 0);
  EXPECT_EQ(cv.Box(kBlack).left, 0);  // the other three quarters
  EXPECT_EQ(cv.Box(kBlack).bottom, 40);
  SetArcDirection(cv.dc, AD_COUNTERCLOCKWISE);
  cv.Fill(kWhite);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(cv.dc, red);
  Pie(cv.dc, 0, 0, 41, 41, 40, 20, 20, 0);
  EXPECT_EQ(cv.At(28, 12), kRed);
  EXPECT_EQ(cv.At(12, 28), kWhite);
  EXPECT_EQ(cv.At(12, 12), kWhite);
  cv.Fill(kWhite);
  Chord(cv.dc, 0, 0, 41, 41, 40, 20, 20, 0);
  EXPECT_EQ(cv.At(33, 7), kRed);     // between the chord and the arc
  EXPECT_EQ(cv.At(24, 16), kWhite);  // the centre's side of the chord
  SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

// An arc draws the pixels of its ellipse's outline whose centres lie in
// directions within its span, and a pie without a pen those of the filled
// ellipse: spans of every size and place, thin and wide pens, long and
// tiny shapes, and shapes reaching past the picture.
TEST(Shapes, ArcsAndPiesAreTheirEllipsesWithinTheSpan) {
  struct Case {
    int l, t, r, b, xs, ys, xe, ye, width;
    bool clockwise;
  } cases[] = {
      {2, 2, 60, 60, 60, 31, 31, 2, 1, false},
      {2, 2, 60, 60, 60, 31, 31, 2, 1, true},
      {5, 9, 57, 30, 50, 0, 60, 25, 1, false},
      {5, 9, 57, 30, 50, 0, 60, 25, 3, true},
      {10, 10, 50, 50, 0, 31, 0, 29, 1, false},
      {10, 10, 50, 50, 45, 0, 15, 63, 2, false},
      {-20, 30, 40, 90, 40, 20, -30, 60, 1, false},
      {30, 30, 33, 35, 34, 30, 29, 36, 1, false},
      {20, 20, 44, 44, 44, 20, 44, 20, 1, false},
      {12, 3, 52, 61, 0, 0, 63, 63, 4, true},
      {2, 2, 60, 60, 68, 17, 44, -6, 1, false},
      {2, 2, 60, 60, 11, -3, 17, 69, 1, false},
      {3, 2, 60, 60, 17, 69, 11, -3, 1, true},
      // Ends along a row or a column through the centre, a half turn, and
      // thin slivers of long rows, of ellipses of unequal axes.
      {5, 10, 61, 41, 61, 25, 33, 0, 1, false},
      {5, 10, 61, 41, 61, 25, 5, 25, 1, false},
      {5, 10, 62, 41, 33, 0, 62, 40, 1, false},
      {5, 10, 62, 41, 33, 63, 33, 0, 1, true},
      {0, 0, 60, 63, 60, 30, 60, 33, 1, false},
      {0, 20, 64, 40, 0, 31, 64, 27, 1, true},
  };
  auto draw = [](Canvas& cv, const Case& c, bool arc) {
    cv.Fill(kWhite);
    HPEN pen = CreatePen(PS_SOLID, c.width, kBlack);
    HGDIOBJ was = SelectObject(cv.dc, pen);
    SetArcDirection(cv.dc, c.clockwise ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
    SelectObject(cv.dc, GetStockObject(NULL_BRUSH));
    if (arc)
      Arc(cv.dc, c.l, c.t, c.r, c.b, c.xs, c.ys, c.xe, c.ye);
    else
      Ellipse(cv.dc, c.l, c.t, c.r, c.b);
    SelectObject(cv.dc, GetStockObject(NULL_PEN));
    SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
    if (arc)
      Pie(cv.dc, c.l + 70, c.t, c.r + 70, c.b, c.xs + 70, c.ys, c.xe + 70, c.ye);
    else
      Ellipse(cv.dc, c.l + 70, c.t, c.r + 70, c.b);
    SelectObject(cv.dc, was);
    SetArcDirection(cv.dc, AD_COUNTERCLOCKWISE);
    DeleteObject(pen);
  };
  // Ends given at pixels of the outline itself, either way round.
  const Case onOutline[] = {{9, 9, 30, 30, 9, 19, 19, 9, 1, false},
                            {9, 9, 30, 30, 9, 19, 19, 9, 1, true},
                            {9, 9, 30, 30, 29, 19, 19, 29, 1, false},
                            {8, 12, 40, 29, 8, 20, 39, 20, 1, true}};
  // And a seeded set of every kind of end, span and size, thin pens mostly
  // (an arc of a thin pen takes its directions from its ends, not their
  // angles), a few of them drawing nothing.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(onOutline), std::end(onOutline));
  uint32_t seed = 12345;
  auto next = [&](int lo, int hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
  };
  for (int i = 0; i < 400; ++i) {
    Case c;
    c.l = next(-4, 40), c.t = next(-4, 40);
    c.r = c.l + next(1, 30), c.b = c.t + next(1, 30);
    c.xs = next(-10, 75), c.ys = next(-10, 75), c.xe = next(-10, 75), c.ye = next(-10, 75);
    c.width = next(0, 5) == 0 ? 2 : 1;
    c.clockwise = next(0, 1) == 1;
    all.push_back(c);
  }
  const double kTurn = 2 * 3.14159265358979323846;
  int drawnByAll = 0;
  for (size_t k = 0; k < all.size(); ++k) {
    const Case& c = all[k];
    Canvas whole(140, 64), cut(140, 64);
    draw(whole, c, false);
    draw(cut, c, true);
    const double cx = (c.l + c.r) / 2.0, cy = (c.t + c.b) / 2.0;
    double a0 = std::atan2(-(c.ys + 0.5 - cy), c.xs + 0.5 - cx), a1 = std::atan2(-(c.ye + 0.5 - cy), c.xe + 0.5 - cx);
    if (c.clockwise) std::swap(a0, a1);
    double span = std::fmod(a1 - a0, kTurn);
    if (span <= 0) span += kTurn;
    int differ = 0, drawn = 0;
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 140; x++) {
        const double ox = x < (c.r + c.l + 70) / 2 ? cx : cx + 70;  // the arc's side, or the pie's
        double d = std::fmod(std::atan2(-(y + 0.5 - cy), x + 0.5 - ox) - a0, kTurn);
        if (d < 0) d += kTurn;
        const bool want = whole.At(x, y) == kBlack && d <= span;
        differ += want != (cut.At(x, y) == kBlack);
        drawn += want;
      }
    EXPECT_EQ(differ, 0) << c.l << "," << c.t << " to " << c.r << "," << c.b << " ends " << c.xs << "," << c.ys << " "
                         << c.xe << "," << c.ye << " width " << c.width;
    if (k < std::size(cases)) {
      EXPECT_GT(drawn, 0) << c.l << "," << c.t;
    }
    drawnByAll += drawn;
  }
  EXPECT_GT(drawnByAll, 400 * 20);
}

TEST(Brushes, HatchesPatternsAndClipping) {
  Canvas cv(16, 16, kRed);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBlack);
  RECT all{0, 0, 16, 16};
  SetBkMode(cv.dc, TRANSPARENT);
  FillRect(cv.dc, &all, hatch);
  EXPECT_EQ(cv.Count(kBlack), 2 * (16 * 2) - 4);  // lines every eighth row and column
  EXPECT_EQ(cv.Count(kWhite), 0);                 // the gaps stay in transparent mode
  SetBkMode(cv.dc, OPAQUE);
  FillRect(cv.dc, &all, hatch);
  EXPECT_EQ(cv.Count(kRed), 0);
  EXPECT_EQ(cv.Count(kWhite), 256 - 60);
  // A pattern brush from an 8 x 8 monochrome bitmap: 0 bits take the text colour, 1 bits the background.
  WORD rows[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH pb = CreatePatternBrush(pat);
  DeleteObject(pat);  // the brush keeps its own copy
  SetTextColor(cv.dc, kBlack);
  SetBkColor(cv.dc, kRed);
  FillRect(cv.dc, &all, pb);
  EXPECT_EQ(cv.At(0, 0), kRed);
  EXPECT_EQ(cv.At(4, 0), kBlack);
  EXPECT_EQ(cv.At(0, 4), kBlack);
  EXPECT_EQ(cv.At(12, 12), kRed);
  EXPECT_EQ(cv.Count(kRed), 128);
  // Clipping to a region.
  cv.Fill(kWhite);
  HRGN rgn = CreateRectRgn(4, 4, 8, 8);
  EXPECT_EQ(SelectClipRgn(cv.dc, rgn), SIMPLEREGION);
  DeleteObject(rgn);  // the context keeps a copy
  FillRect(cv.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(cv.Count(kBlack), 16);
  RECT box{};
  EXPECT_EQ(GetClipBox(cv.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 4);
  EXPECT_EQ(box.right, 8);
  EXPECT_EQ(GetPixel(cv.dc, 0, 0), CLR_INVALID);  // outside the clip
  SelectClipRgn(cv.dc, nullptr);
  EXPECT_EQ(GetPixel(cv.dc, 0, 0), kWhite);
  DeleteObject(hatch);
  DeleteObject(pb);
}

TEST(Regions, CombineAndCompare) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), r = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode, type;
    bool in55, in00, in1212, in120;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, true, false, false, false},
      {RGN_OR, COMPLEXREGION, true, true, true, false},
      {RGN_XOR, COMPLEXREGION, false, true, true, false},
      {RGN_DIFF, COMPLEXREGION, false, true, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.type) << c.mode;
    EXPECT_EQ(PtInRegion(r, 5, 5), c.in55) << c.mode;
    EXPECT_EQ(PtInRegion(r, 0, 0), c.in00) << c.mode;
    EXPECT_EQ(PtInRegion(r, 12, 12), c.in1212) << c.mode;
    EXPECT_EQ(PtInRegion(r, 12, 0), c.in120) << c.mode;
  }
  // The same set built two ways is equal.
  HRGN u1 = CreateRectRgn(0, 0, 0, 0), u2 = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(u1, a, b, RGN_OR);
  CombineRgn(u2, b, a, RGN_OR);
  EXPECT_TRUE(EqualRgn(u1, u2));
  RECT box;
  EXPECT_EQ(GetRgnBox(u1, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 15);
  for (HRGN h : {a, b, r, u1, u2}) DeleteObject(h);
}

TEST(Contexts, MemoryBitmapsSelectionAndSavedStates) {
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAP bm{};
  HGDIOBJ first = GetCurrentObject(mem, OBJ_BITMAP);
  ASSERT_EQ(GetObjectA(first, sizeof bm, &bm), (int)sizeof bm);
  EXPECT_EQ(bm.bmWidth, 1);  // a new memory context holds a 1 x 1 monochrome bitmap
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);  // compatible with that: monochrome
  GetObjectA(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HBITMAP color = CreateCompatibleBitmap(screen, 30, 20);
  GetObjectA(color, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 30);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmWidthBytes, 120);
  EXPECT_EQ(SelectObject(mem, color), first);
  EXPECT_FALSE(DeleteObject(color));  // still selected
  HDC other = CreateCompatibleDC(screen);
  EXPECT_EQ(SelectObject(other, color), nullptr);  // one context at a time
  SetPixel(mem, 3, 4, RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(mem, 3, 4), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(mem, 30, 4), CLR_INVALID);

  // Saved states come back whole, by level or relative.
  EXPECT_EQ(SaveDC(mem), 1);
  SetTextColor(mem, kRed);
  SetMapMode(mem, MM_LOMETRIC);
  HPEN pen = CreatePen(PS_DOT, 1, kRed);
  SelectObject(mem, pen);
  EXPECT_EQ(SaveDC(mem), 2);
  SetTextColor(mem, kBlack);
  EXPECT_TRUE(RestoreDC(mem, -1));
  EXPECT_EQ(GetTextColor(mem), kRed);
  EXPECT_TRUE(RestoreDC(mem, 1));
  EXPECT_EQ(GetTextColor(mem), kBlack);
  EXPECT_EQ(GetMapMode(mem), MM_TEXT);
  EXPECT_EQ(GetCurrentObject(mem, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_FALSE(RestoreDC(mem, 1));                               // that level is gone
  EXPECT_EQ(GetCurrentObject(mem, OBJ_BITMAP), (HGDIOBJ)color);  // the bitmap stays

  SelectObject(mem, first);
  EXPECT_TRUE(DeleteObject(color));
  EXPECT_TRUE(DeleteObject(pen));
  DeleteObject(mono);
  DeleteDC(other);
  DeleteDC(mem);
  DeleteDC(screen);
}

TEST(Mapping, ModesConvertBothWays) {
  struct Case {
    const char* name;
    int mode;
    POINT logical;
    POINT device;
  } cases[] = {
      {"text", MM_TEXT, {100, 50}, {100, 50}},
      {"0.1 mm", MM_LOMETRIC, {254, -254}, {96, 96}},
      {"0.01 mm", MM_HIMETRIC, {2540, -5080}, {96, 192}},
      {"0.01 inch", MM_LOENGLISH, {100, -50}, {96, 48}},
      {"0.001 inch", MM_HIENGLISH, {1000, -1000}, {96, 96}},
      {"twips", MM_TWIPS, {1440, -720}, {96, 48}},
  };
  HDC dc = CreateCompatibleDC(nullptr);
  for (const auto& c : cases) {
    SetMapMode(dc, c.mode);
    POINT p = c.logical;
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, c.device.x) << c.name;
    EXPECT_EQ(p.y, c.device.y) << c.name;
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p.x, c.logical.x) << c.name;
    EXPECT_EQ(p.y, c.logical.y) << c.name;
  }
  // Origins move the mapping; extents of fixed modes cannot be set.
  SetMapMode(dc, MM_LOMETRIC);
  SIZE ext{};
  SetWindowExtEx(dc, 7, 7, nullptr);
  GetWindowExtEx(dc, &ext);
  EXPECT_EQ(ext.cx, 254);
  SetViewportOrgEx(dc, 10, 500, nullptr);
  SetWindowOrgEx(dc, 254, 0, nullptr);
  POINT p{508, -254};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 10 + 96);
  EXPECT_EQ(p.y, 500 + 96);

  // An isotropic preview of a sheet of 2100 x 2970 on 420 x 600 pixels shrinks by the larger ratio.
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 2100, 2970, nullptr);
  SetViewportExtEx(dc, 420, -600, nullptr);
  GetViewportExtEx(dc, &ext);
  EXPECT_EQ(ext.cx, 420);
  EXPECT_EQ(ext.cy, -594);
  SetViewportOrgEx(dc, 0, 3, nullptr);
  POINT q[2] = {{0, 0}, {2100, 2970}};
  LPtoDP(dc, q, 2);
  EXPECT_EQ(q[0].y, 3);
  EXPECT_EQ(q[1].x, 420);
  EXPECT_EQ(q[1].y, 3 - 594);
  // Anisotropic keeps both extents as given.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, 300, 50, nullptr);
  p = POINT{10, 10};
  SetViewportOrgEx(dc, 0, 0, nullptr);
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 5);
  DeleteDC(dc);
}

TEST(Mapping, DrawingFollowsTheMapping) {
  Canvas cv(120, 120);
  SetMapMode(cv.dc, MM_LOMETRIC);
  SetViewportOrgEx(cv.dc, 0, 120, nullptr);  // y grows upwards from the bottom-left corner
  MoveToEx(cv.dc, 0, 254, nullptr);
  LineTo(cv.dc, 254, 254);
  EXPECT_EQ(cv.At(0, 24), kBlack);
  EXPECT_EQ(cv.At(95, 24), kBlack);
  EXPECT_EQ(cv.At(96, 24), kWhite);
  EXPECT_EQ(cv.Count(kBlack), 96);
}

// The walk in memory of one-pixel lines (one clip rectangle, solid ink)
// against the pixel-by-pixel walk that a clip of two rectangles takes: the
// same pixels for lines in every direction, partly or wholly off the picture,
// under copy and XOR, and in a bottom-up picture.
TEST(Lines, TheWalkInMemoryDrawsWhatThePixelWalkDraws) {
  for (int bottomUp = 0; bottomUp < 2; ++bottomUp) {
    SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
    Canvas fast(61, 47), slow(61, 47);
    if (bottomUp) {
      // A bottom-up section of the same size in place of each.
      for (Canvas* c : {&fast, &slow}) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = c->w;
        bi.bmiHeader.biHeight = c->h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(c->dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(c->dc, bm);
        DeleteObject(c->bm);
        c->bm = bm;
        c->px = nullptr;  // the pixels are read through the context below
        PatBlt(c->dc, 0, 0, c->w, c->h, WHITENESS);
      }
    }
    // The slow canvas clips to the picture less its last pixel, which makes
    // a clip of several rectangles (two halves side by side would merge
    // into one): the same pixels but that one.
    HRGN most = CreateRectRgn(0, 0, 61, 47), corner = CreateRectRgn(60, 46, 61, 47);
    ASSERT_EQ(CombineRgn(most, most, corner, RGN_DIFF), COMPLEXREGION);
    SelectClipRgn(slow.dc, most);
    DeleteObject(most);
    DeleteObject(corner);
    uint32_t s = 7;
    auto next = [&](int lo, int hi) {
      s = s * 1664525u + 1013904223u;
      return lo + int((s >> 8) % uint32_t(hi - lo + 1));
    };
    for (int rop : {R2_COPYPEN, R2_XORPEN, R2_MERGEPEN}) {
      HPEN pen = CreatePen(PS_SOLID, 1, RGB(next(0, 255), next(0, 255), next(0, 255)));
      for (Canvas* c : {&fast, &slow}) {
        SelectObject(c->dc, pen);
        SetROP2(c->dc, rop);
      }
      for (int i = 0; i < 400; ++i) {
        const int x0 = next(-30, 90), y0 = next(-30, 76), x1 = next(-30, 90), y1 = next(-30, 76);
        for (Canvas* c : {&fast, &slow}) {
          MoveToEx(c->dc, x0, y0, nullptr);
          LineTo(c->dc, x1, y1);
        }
      }
      for (Canvas* c : {&fast, &slow}) SelectObject(c->dc, GetStockObject(BLACK_PEN));
      DeleteObject(pen);
    }
    for (int y = 0; y < 47; ++y)
      for (int x = 0; x < 61; ++x)
        if (x != 60 || y != 46) {
          ASSERT_EQ(GetPixel(fast.dc, x, y), GetPixel(slow.dc, x, y)) << x << "," << y;
        }
  }
}

// Lines and polylines with every point inside the picture take a walk of
// their own, without a test per pixel: one at a time on a clear picture (so
// that no later line hides a wrong pixel), the same pixels as the walk that
// a clip of several rectangles takes, in every direction and slope, ties of
// the rounding included, short and long, and along the last column and row;
// for every pen a line may be one pixel wide with, and with the origins
// moved (some lines then leave the picture).
TEST(Lines, LinesInsideThePictureDrawWhatTheClippedWalkDraws) {
  const int W = 61, H = 47;
  const LOGBRUSH green{BS_SOLID, RGB(0, 160, 0), 0};
  const struct {
    const char* name;
    HPEN pen;
    POINT viewportOrg, windowOrg;
  } cases[] = {
      {"stock black pen", (HPEN)GetStockObject(BLACK_PEN), {0, 0}, {0, 0}},
      {"one pixel wide", CreatePen(PS_SOLID, 1, RGB(20, 40, 200)), {0, 0}, {0, 0}},
      {"cosmetic", ExtCreatePen(PS_COSMETIC | PS_SOLID, 1, &green, 0, nullptr), {0, 0}, {0, 0}},
      {"geometric, one wide",
       ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 1, &green, 0, nullptr),
       {0, 0},
       {0, 0}},
      {"inside the frame", CreatePen(PS_INSIDEFRAME, 1, RGB(200, 0, 100)), {0, 0}, {0, 0}},
      {"origins moved", CreatePen(PS_SOLID, 0, RGB(120, 60, 0)), {5, -3}, {-2, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas fast(W, H), slow(W, H);
    ASSERT_TRUE(ClipAllButLastPixel(slow));
    for (Canvas* cv : {&fast, &slow}) {
      SelectObject(cv->dc, c.pen);
      SetViewportOrgEx(cv->dc, c.viewportOrg.x, c.viewportOrg.y, nullptr);
      SetWindowOrgEx(cv->dc, c.windowOrg.x, c.windowOrg.y, nullptr);
    }
    uint32_t s = 11;
    auto next = [&](int lo, int hi) {
      s = s * 1664525u + 1013904223u;
      return lo + int((s >> 8) % uint32_t(hi - lo + 1));
    };
    int drawn = 0;  // pixels the lines coloured, over all of them
    for (int i = 0; i < 600; ++i) {
      const int d = i % 3 == 0 ? 60 : i % 3 == 1 ? 8 : 2;
      POINT pts[4];
      pts[0] = POINT{next(0, W - 1), next(0, H - 1)};
      for (int k = 1; k < 4; ++k)
        pts[k] = POINT{std::clamp(int(pts[k - 1].x) + next(-d, d), 0, W - 1),
                       std::clamp(int(pts[k - 1].y) + next(-d, d), 0, H - 1)};
      if (i % 50 == 0) pts[1].x = pts[2].x = W - 1;  // down the last column
      if (i % 50 == 1) pts[1].y = pts[2].y = H - 2;  // along the last row but one
      for (Canvas* cv : {&fast, &slow}) {
        cv->Fill(kWhite);
        MoveToEx(cv->dc, pts[0].x, pts[0].y, nullptr);
        LineTo(cv->dc, pts[1].x, pts[1].y);
        Polyline(cv->dc, pts + 1, 3);
      }
      int differ = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          differ += (x != W - 1 || y != H - 1) && fast.At(x, y) != slow.At(x, y);
          drawn += fast.At(x, y) != kWhite;
        }
      ASSERT_EQ(differ, 0) << "line " << i << " from " << pts[0].x << "," << pts[0].y;
    }
    EXPECT_GT(drawn, 600 * 3);
    for (Canvas* cv : {&fast, &slow}) SelectObject(cv->dc, GetStockObject(BLACK_PEN));
    DeleteObject(c.pen);
  }
}

// A rubber band's polylines are drawn by exclusive-or; those of a thin solid
// pen take the walk in memory, the others the pen's set-up. Over a picture
// of many colours, with points inside and outside it, each pen draws what
// the clipped walk draws, and drawing the band again gives the picture back.
TEST(Lines, ExclusiveOrPolylinesDrawWhatTheClippedWalkDraws) {
  const int W = 61, H = 47;
  const struct {
    const char* name;
    HPEN pen;
  } cases[] = {
      {"thin solid", CreatePen(PS_SOLID, 1, RGB(0, 255, 255))},
      {"thin solid, zero wide", CreatePen(PS_SOLID, 0, RGB(90, 30, 200))},
      {"dotted", CreatePen(PS_DOT, 1, RGB(0, 255, 255))},
      {"three wide", CreatePen(PS_SOLID, 3, RGB(255, 128, 0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas fast(W, H), slow(W, H), before(W, H);
    ASSERT_TRUE(ClipAllButLastPixel(slow));
    for (Canvas* cv : {&fast, &slow, &before})
      for (int i = 0; i < W * H; ++i) cv->px[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
    for (Canvas* cv : {&fast, &slow}) {
      SelectObject(cv->dc, c.pen);
      SetROP2(cv->dc, R2_XORPEN);
    }
    uint32_t s = 23;
    auto next = [&](int lo, int hi) {
      s = s * 1664525u + 1013904223u;
      return lo + int((s >> 8) % uint32_t(hi - lo + 1));
    };
    std::vector<POINT> band;
    for (int i = 0; i < 300; ++i) {
      // Mostly inside the picture, one point in eight beyond it.
      const bool out = i % 8 == 7;
      band.push_back(POINT{next(out ? -20 : 0, out ? W + 20 : W - 1), next(out ? -20 : 0, out ? H + 20 : H - 1)});
    }
    auto draw = [&](Canvas& cv) {
      for (size_t k = 0; k + 5 <= band.size(); k += 5) Polyline(cv.dc, band.data() + k, 5);
    };
    auto differ = [&](const Canvas& a, const Canvas& b) {
      int n = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) n += (x != W - 1 || y != H - 1) && a.px[y * W + x] != b.px[y * W + x];
      return n;
    };
    draw(fast);
    draw(slow);
    EXPECT_EQ(differ(fast, slow), 0);
    EXPECT_GT(differ(fast, before), 300) << "the band drew next to nothing";
    draw(fast);
    EXPECT_EQ(differ(fast, before), 0) << "a second drawing left pixels of the band";
    for (Canvas* cv : {&fast, &slow}) SelectObject(cv->dc, GetStockObject(BLACK_PEN));
    DeleteObject(c.pen);
  }
}

// Small circles and arcs of a one-pixel pen take their spans from those
// kept for their box's size: at every size up to past the kept ones, hollow
// and filled, at places of every parity and far from the origin, and partly
// outside the picture, they draw what the shape's own row scan draws (a
// clip of two rectangles takes that way).
TEST(Shapes, SmallEllipsesAndArcsDrawWhatTheirRowScanDraws) {
  const int W = 1100, H = 60;
  Canvas fast(W, H), slow(W, H);
  ASSERT_TRUE(ClipAllButLastPixel(slow));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(20, 40, 200));
  HBRUSH brush = CreateSolidBrush(RGB(200, 120, 0));
  for (Canvas* cv : {&fast, &slow}) SelectObject(cv->dc, pen);
  // Radial points of the arcs, from the box's centre: ends along the axes,
  // on the diagonals, and off them.
  const POINT rays[][2] = {{{10, 0}, {0, -10}}, {{-7, 3}, {5, 9}},   {{3, -9}, {-3, -9}},
                           {{9, 9}, {-9, -9}},  {{1, 40}, {-1, 40}}, {{40, 0}, {40, 0}}};
  const POINT places[] = {{3, 4}, {8, 19}, {1017, 31}, {-5, 20}, {1090, -6}};
  int drawn = 0;
  for (int w = 0; w <= 26; ++w)
    for (int h = 0; h <= 26; h += w < 6 ? 1 : 3)
      for (const POINT& at : places)
        for (int kind = 0; kind < 2 + int(std::size(rays)); ++kind) {
          const int l = int(at.x), t = int(at.y), r = l + w, b = t + h;
          for (Canvas* cv : {&fast, &slow}) {
            SelectObject(cv->dc, kind == 1 ? (HGDIOBJ)brush : GetStockObject(NULL_BRUSH));
            if (kind < 2) {
              Ellipse(cv->dc, l, t, r, b);
            } else {
              const POINT* ray = rays[kind - 2];
              const int cx = (l + r) / 2, cy = (t + b) / 2;
              Arc(cv->dc, l, t, r, b, cx + ray[0].x, cy + ray[0].y, cx + ray[1].x, cy + ray[1].y);
            }
          }
          // Nothing is drawn outside the box: the box and a margin are
          // compared, counted and made white again.
          int differ = 0, outside = 0;
          for (int y = std::max(0, t - 3); y < std::min(H, b + 3); ++y)
            for (int x = std::max(0, l - 3); x < std::min(W, r + 3); ++x) {
              uint32_t &v = fast.px[y * W + x], &u = slow.px[y * W + x];
              differ += (x != W - 1 || y != H - 1) && v != u;
              drawn += v != 0xFFFFFFu;
              outside += v != 0xFFFFFFu && (x < l || x >= r || y < t || y >= b);
              v = u = 0xFFFFFFu;
            }
          ASSERT_EQ(differ, 0) << w << " x " << h << " at " << at.x << "," << at.y << " kind " << kind;
          ASSERT_EQ(outside, 0) << w << " x " << h << " at " << at.x << "," << at.y << " kind " << kind;
        }
  EXPECT_GT(drawn, 10000);
  for (Canvas* cv : {&fast, &slow}) {
    SelectObject(cv->dc, GetStockObject(BLACK_PEN));
    SelectObject(cv->dc, GetStockObject(WHITE_BRUSH));
  }
  DeleteObject(pen);
  DeleteObject(brush);
}

// The pixels a small hollow circle keeps for its size are placed by the
// picture's row length: drawn on pictures of other widths in turn (each
// width met again after another), every size still draws what the row scan
// draws.
TEST(Shapes, SmallHollowEllipsesOnPicturesOfOtherWidths) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(20, 40, 200));
  int drawn = 0;
  for (int W : {64, 37, 64, 301, 37}) {
    const int H = 30;
    Canvas fast(W, H), slow(W, H);
    ASSERT_TRUE(ClipAllButLastPixel(slow));
    for (Canvas* cv : {&fast, &slow}) {
      SelectObject(cv->dc, pen);
      SelectObject(cv->dc, GetStockObject(NULL_BRUSH));
    }
    for (int w = 0; w <= 25; ++w)
      for (int h : {0, 1, w / 2, w}) {
        for (Canvas* cv : {&fast, &slow}) Ellipse(cv->dc, 3, 2, 3 + w, 2 + h);
        int differ = 0;
        for (int i = 0; i + 1 < W * H; ++i) {
          differ += fast.px[i] != slow.px[i];
          drawn += fast.px[i] != 0xFFFFFFu;
        }
        ASSERT_EQ(differ, 0) << "width " << W << ", box " << w << " x " << h;
        fast.Fill(kWhite);
        slow.Fill(kWhite);
      }
    for (Canvas* cv : {&fast, &slow}) {
      SelectObject(cv->dc, GetStockObject(BLACK_PEN));
      SelectObject(cv->dc, GetStockObject(WHITE_BRUSH));
    }
  }
  EXPECT_GT(drawn, 5000);
  DeleteObject(pen);
}

// An outline ellipse in one call draws what the null brush selected, the
// ellipse and the brush selected back draw, and leaves the same brush
// selected: under a fill brush and the null one, thin and wide, solid and
// dotted pens, copied and exclusive-or, boxes inside, across the edges and
// beyond the picture, given either way round.
TEST(Shapes, HollowEllipseDrawsWhatTheNullBrushDraws) {
  const int W = 120, H = 60;
  Canvas one(W, H), three(W, H);
  HBRUSH fill = CreateSolidBrush(RGB(200, 120, 0));
  struct Pen {
    int style, width;
    int rop2;
  } pens[] = {{PS_SOLID, 1, R2_COPYPEN}, {PS_SOLID, 3, R2_COPYPEN}, {PS_DOT, 1, R2_COPYPEN}, {PS_SOLID, 1, R2_XORPEN}};
  const RECT boxes[] = {{10, 10, 10, 10}, {10, 10, 11, 11},   {10, 10, 13, 12},     {20, 5, 45, 30}, {50, 40, 30, 20},
                        {-6, -4, 9, 12},  {110, 50, 126, 70}, {-30, -30, -10, -10}, {2, 2, 118, 58}};
  int drawn = 0;
  for (const Pen& p : pens)
    for (HGDIOBJ brush : {(HGDIOBJ)fill, GetStockObject(NULL_BRUSH)})
      for (const RECT& b : boxes) {
        HPEN pen = CreatePen(p.style, p.width, RGB(20, 40, 200));
        for (Canvas* cv : {&one, &three}) {
          cv->Fill(RGB(255, 255, 255));
          SelectObject(cv->dc, pen);
          SelectObject(cv->dc, brush);
          SetROP2(cv->dc, p.rop2);
        }
        EXPECT_TRUE(TekumaHollowEllipse(one.dc, b.left, b.top, b.right, b.bottom));
        const HGDIOBJ was = SelectObject(three.dc, GetStockObject(NULL_BRUSH));
        Ellipse(three.dc, b.left, b.top, b.right, b.bottom);
        SelectObject(three.dc, was);
        int differ = 0;
        for (int i = 0; i < W * H; ++i) {
          differ += one.px[i] != three.px[i];
          drawn += one.px[i] != 0xFFFFFFu;
        }
        EXPECT_EQ(differ, 0) << "pen " << p.style << "/" << p.width << " rop " << p.rop2 << " box " << b.left << ","
                             << b.top << " " << b.right << "," << b.bottom;
        EXPECT_EQ(GetCurrentObject(one.dc, OBJ_BRUSH), brush);
        for (Canvas* cv : {&one, &three}) {
          SelectObject(cv->dc, GetStockObject(BLACK_PEN));
          SetROP2(cv->dc, R2_COPYPEN);
        }
        DeleteObject(pen);
      }
  EXPECT_GT(drawn, 2000);
  for (Canvas* cv : {&one, &three}) SelectObject(cv->dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(fill);
}

// Small ellipses and arcs drawn from their kept spans under every state
// that goes into their pixels: each state draws on the quick picture (one
// rectangle of clip) what the row scan draws on the picture clipped in two
// pieces.
TEST(Shapes, SmallEllipsesFollowTheContextsState) {
  const int W = 200, H = 50;
  Canvas fast(W, H), slow(W, H);
  ASSERT_TRUE(ClipAllButLastPixel(slow));
  HPEN thin = CreatePen(PS_SOLID, 1, RGB(20, 40, 200)), wide = CreatePen(PS_SOLID, 2, RGB(20, 40, 200));
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(20, 40, 200));
  HBRUSH solid = CreateSolidBrush(RGB(200, 120, 0)), hatched = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 150, 0));
  struct State {
    const char* name;
    std::function<void(HDC)> set;
  } states[] = {
      {"thin pen, hollow", [&](HDC) {}},
      {"thin pen, solid brush", [&](HDC dc) { SelectObject(dc, solid); }},
      {"window origin moved", [&](HDC dc) { SetWindowOrgEx(dc, 7, -3, nullptr); }},
      {"viewport origin moved", [&](HDC dc) { SetViewportOrgEx(dc, -5, 4, nullptr); }},
      {"scaled mapping",
       [&](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 2, 2, nullptr);
         SetViewportExtEx(dc, 3, 3, nullptr);
       }},
      {"exclusive-or", [&](HDC dc) { SetROP2(dc, R2_XORPEN); }},
      {"clockwise", [&](HDC dc) { SetArcDirection(dc, AD_CLOCKWISE); }},
      {"inverted copy", [&](HDC dc) { SetROP2(dc, R2_NOTCOPYPEN); }},
      {"hatched brush", [&](HDC dc) { SelectObject(dc, hatched); }},
      {"context's brush",
       [&](HDC dc) {
         SelectObject(dc, GetStockObject(DC_BRUSH));
         SetDCBrushColor(dc, RGB(90, 10, 160));
       }},
      {"context's pen",
       [&](HDC dc) {
         SelectObject(dc, GetStockObject(DC_PEN));
         SetDCPenColor(dc, RGB(160, 10, 90));
       }},
      {"wide pen", [&](HDC dc) { SelectObject(dc, wide); }},
      {"dashed pen", [&](HDC dc) { SelectObject(dc, dashed); }},
  };
  const POINT places[] = {{3, 4}, {60, 20}, {-4, 10}, {150, 40}, {100, -6}};
  for (const State& st : states) {
    for (Canvas* cv : {&fast, &slow}) {
      const int saved = SaveDC(cv->dc);
      SelectObject(cv->dc, thin);
      SelectObject(cv->dc, GetStockObject(NULL_BRUSH));
      st.set(cv->dc);
      for (int size = 0; size <= 25; ++size)
        for (const POINT& at : places) {
          Ellipse(cv->dc, at.x + size, at.y, at.x + 2 * size, at.y + size);
          // And an arc of a third of a turn beside it.
          const int l = at.x + 2 * size + 2, cx = l + size / 2, cy = at.y + size / 2;
          Arc(cv->dc, l, at.y, l + size, at.y + size, cx + 10, cy - 3, cx - 6, cy - 9);
        }
      RestoreDC(cv->dc, saved);
    }
    int differ = 0, drawn = 0;
    for (int i = 0; i + 1 < W * H; ++i) differ += fast.px[i] != slow.px[i], drawn += fast.px[i] != 0xFFFFFFu;
    EXPECT_EQ(differ, 0) << st.name;
    EXPECT_GT(drawn, 100) << st.name;
    fast.Fill(kWhite);
    slow.Fill(kWhite);
  }
  DeleteObject(thin);
  DeleteObject(wide);
  DeleteObject(dashed);
  DeleteObject(solid);
  DeleteObject(hatched);
}

// Small arcs of a thin pen whose directions hold only some of their circle's
// rows: drawn from the kept spans of those rows alone (copied, and by
// exclusive-or through the shape's own way), the pixels of the row scan, for
// spans of a sliver to nearly a whole turn, ends on the axes and between,
// either way round, at places where the box leaves the picture on each side.
TEST(Shapes, SmallArcsKeepOnlyTheRowsTheirEndsHold) {
  const int W = 120, H = 60;
  Canvas fast(W, H), slow(W, H);
  ASSERT_TRUE(ClipAllButLastPixel(slow));
  HPEN thin = CreatePen(PS_SOLID, 1, RGB(180, 30, 60));
  // End directions as offsets from the centre (page y down).
  const struct {
    int sx, sy, ex, ey;
  } ends[] = {{10, 0, 0, -10}, {0, -10, -10, 0}, {-10, 0, 0, 10}, {0, 10, 10, 0},  {10, -1, 10, 1},
              {10, 1, 10, -1}, {3, -9, -3, -9},  {-7, 7, 7, 7},   {10, 0, -10, 0}, {1, 1, 1, 1}};
  const POINT places[] = {{40, 20}, {-5, 25}, {110, 30}, {50, -6}, {60, 52}, {-3, -3}};
  for (int rop : {R2_COPYPEN, R2_XORPEN})
    for (int dir : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE}) {
      for (Canvas* cv : {&fast, &slow}) {
        SelectObject(cv->dc, thin);
        SetROP2(cv->dc, rop);
        SetArcDirection(cv->dc, dir);
        for (const auto& e : ends)
          for (const POINT& at : places)
            for (int size : {1, 2, 5, 8, 13, 23, 24}) {
              const int cx = at.x + size / 2, cy = at.y + size / 2;
              Arc(cv->dc, at.x, at.y, at.x + size, at.y + size, cx + e.sx, cy + e.sy, cx + e.ex, cy + e.ey);
            }
      }
      int differ = 0, drawn = 0;
      for (int i = 0; i + 1 < W * H; ++i) differ += fast.px[i] != slow.px[i], drawn += fast.px[i] != 0xFFFFFFu;
      EXPECT_EQ(differ, 0) << "raster operation " << rop << ", direction " << dir;
      EXPECT_GT(drawn, 100) << "raster operation " << rop << ", direction " << dir;
      fast.Fill(kWhite);
      slow.Fill(kWhite);
    }
  for (Canvas* cv : {&fast, &slow}) SelectObject(cv->dc, GetStockObject(BLACK_PEN));
  DeleteObject(thin);
}

// Small arcs wholly inside the picture take their circle's pixels in the
// order of their directions and ask only those about the two ends: ends in
// every octant, on the axes and diagonals, a ray's length from one pixel to
// far beyond the circle, sweeps from a sliver across no turn to nearly a
// whole one and the whole one of equal ends, the ends either side of the
// start of the order (a half turn, the centre's row) and of no turn, either
// way round, on pictures of other widths in turn (the order's pixels are
// placed by the row length): the pixels of the row scan.
TEST(Shapes, SmallArcsInsideThePictureDrawWhatTheRowScanDraws) {
  HPEN thin = CreatePen(PS_SOLID, 1, RGB(180, 30, 60));
  struct Ray {
    int x, y;
  };
  // Sixteen directions round the turn, each at three lengths.
  std::vector<Ray> rays;
  for (int len : {1, 7, 300})
    for (int k = 0; k < 16; ++k) {
      const double a = k * M_PI / 8;
      rays.push_back(Ray{int(std::lround(len * std::cos(a))), int(std::lround(-len * std::sin(a)))});
    }
  std::vector<std::pair<Ray, Ray>> ends;
  for (size_t i = 0; i < rays.size(); ++i)
    for (size_t step : {0, 1, 3, 5, 8, 11, 15}) ends.push_back({rays[i], rays[(i / 16) * 16 + (i % 16 + step) % 16]});
  // Ends a unit apart far out: about no turn (page y down), a half turn
  // (the centre's row) and the quarter turns, both ways round.
  for (const auto& [a, b] : std::vector<std::pair<Ray, Ray>>{{{300, 1}, {300, -1}},
                                                             {{-300, 0}, {-300, 1}},
                                                             {{-300, -1}, {-300, 0}},
                                                             {{1, -300}, {0, -300}},
                                                             {{0, 300}, {-1, 300}},
                                                             {{300, 0}, {300, 0}},
                                                             {{2, 1}, {2, -1}}}) {
    ends.push_back({a, b});
    ends.push_back({b, a});
  }
  const struct {
    int w, h;
  } sizes[] = {{1, 1},   {2, 2},   {3, 3}, {4, 4},  {5, 5},   {6, 6},   {7, 7},  {8, 8}, {11, 11},
               {16, 16}, {23, 23}, {9, 4}, {4, 13}, {22, 17}, {13, 22}, {10, 1}, {1, 10}};
  int drawn = 0;
  for (int W : {64, 41, 64}) {
    const int H = 40;
    Canvas fast(W, H), slow(W, H);
    ASSERT_TRUE(ClipAllButLastPixel(slow));
    for (Canvas* cv : {&fast, &slow}) SelectObject(cv->dc, thin);
    for (int dir : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE})
      for (const auto& sz : sizes)
        for (const POINT& at : {POINT{5, 6}, POINT{W - sz.w - 4, H - sz.h - 5}})
          for (const auto& [s, e] : ends) {
            const int l = int(at.x), t = int(at.y), cx = l + sz.w / 2, cy = t + sz.h / 2;
            for (Canvas* cv : {&fast, &slow}) {
              SetArcDirection(cv->dc, dir);
              Arc(cv->dc, l, t, l + sz.w, t + sz.h, cx + s.x, cy + s.y, cx + e.x, cy + e.y);
            }
            // The box and a margin compared, counted and made white again
            // (an arc keeps within its box).
            int differ = 0;
            for (int y = t - 3; y < t + sz.h + 3; ++y)
              for (int x = l - 3; x < l + sz.w + 3; ++x) {
                uint32_t &v = fast.px[y * W + x], &u = slow.px[y * W + x];
                differ += v != u;
                drawn += v != 0xFFFFFFu;
                v = u = 0xFFFFFFu;
              }
            ASSERT_EQ(differ, 0) << "width " << W << ", box " << sz.w << " x " << sz.h << " at " << at.x << "," << at.y
                                 << ", ends " << s.x << "," << s.y << " and " << e.x << "," << e.y << ", direction "
                                 << dir;
          }
    for (Canvas* cv : {&fast, &slow}) SelectObject(cv->dc, GetStockObject(BLACK_PEN));
  }
  EXPECT_GT(drawn, 100000);
  DeleteObject(thin);
}

// Short lines in every direction (the eight octants, the axes, the
// diagonals and the slopes between), of no length to three pixels and
// longer, inside the picture and across each of its edges, by thin solid,
// wide, dashed and dotted pens, as a line and as a polyline: one at a time
// on a clear picture, the pixels of the walk a clip of several rectangles
// takes.
TEST(Lines, ShortLinesInEveryDirectionDrawWhatTheClippedWalkDraws) {
  const int W = 40, H = 30;
  const struct {
    const char* name;
    int style, width;
  } pens[] = {{"thin", PS_SOLID, 1},
              {"zero wide", PS_SOLID, 0},
              {"three wide", PS_SOLID, 3},
              {"dashed", PS_DASH, 1},
              {"dotted", PS_DOT, 1}};
  // Inside, on each edge, and a pixel beyond each.
  const POINT starts[] = {{20, 15}, {0, 15}, {W - 1, 15}, {20, 0}, {20, H - 1}, {-1, 15}, {W, 15}, {20, -1}, {20, H}};
  std::vector<POINT> moves;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) moves.push_back(POINT{dx, dy});
  for (const POINT& d :
       {POINT{1, 0}, POINT{2, 1}, POINT{1, 1}, POINT{1, 2}, POINT{0, 1}, POINT{-1, 2}, POINT{-1, 1}, POINT{-2, 1}})
    for (int k : {-7, 7}) moves.push_back(POINT{d.x * k, d.y * k});
  moves.push_back(POINT{13, 5});  // a slope with halves to round
  moves.push_back(POINT{-5, 13});
  // Rows, columns and slopes of every short length, either way (the spans
  // a row fills at once, the short walks of a fixed number of stores).
  for (int n : {4, 5, 6, 8, 9})
    for (int sign : {-1, 1}) {
      moves.push_back(POINT{sign * n, 0});
      moves.push_back(POINT{0, sign * n});
      moves.push_back(POINT{sign * n, n / 2});
      moves.push_back(POINT{-(n - 1), sign * n});
    }
  int drawn = 0;
  for (const auto& p : pens) {
    SCOPED_TRACE(p.name);
    HPEN pen = CreatePen(p.style, p.width, RGB(20, 40, 200));
    Canvas fast(W, H), slow(W, H);
    ASSERT_TRUE(ClipAllButLastPixel(slow));
    for (Canvas* cv : {&fast, &slow}) SelectObject(cv->dc, pen);
    for (const POINT& a : starts)
      for (const POINT& d : moves)
        for (bool poly : {false, true}) {
          const POINT pts[2] = {a, POINT{a.x + d.x, a.y + d.y}};
          for (Canvas* cv : {&fast, &slow}) {
            cv->Fill(kWhite);
            if (poly) {
              Polyline(cv->dc, pts, 2);
            } else {
              MoveToEx(cv->dc, pts[0].x, pts[0].y, nullptr);
              LineTo(cv->dc, pts[1].x, pts[1].y);
            }
          }
          int differ = 0;
          for (int i = 0; i + 1 < W * H; ++i) differ += fast.px[i] != slow.px[i], drawn += fast.px[i] != 0xFFFFFFu;
          ASSERT_EQ(differ, 0) << (poly ? "polyline" : "line") << " from " << a.x << "," << a.y << " by " << d.x << ","
                               << d.y;
        }
    for (Canvas* cv : {&fast, &slow}) SelectObject(cv->dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
  EXPECT_GT(drawn, 5000);
}

// Upright boxes (a room, a text too small to draw), as a closed polyline of
// five points and as a polygon's outline of four, each corner order either
// way round: tall, flat, of one pixel, of no width or height, a single
// point, along the last column and row and across each edge, by a thin
// solid pen, by a dashed one and by exclusive-or; one at a time on a clear
// picture, the pixels of the walk a clip of several rectangles takes. An
// outline that is not a box (a corner off, the last point not the first)
// draws its walk too. The box's one call draws the five points' polyline.
TEST(Lines, UprightBoxesDrawWhatTheClippedWalkDraws) {
  const int W = 40, H = 30;
  const struct {
    const char* name;
    int style, rop;
  } pens[] = {{"thin", PS_SOLID, R2_COPYPEN}, {"dashed", PS_DOT, R2_COPYPEN}, {"exclusive-or", PS_SOLID, R2_XORPEN}};
  const POINT starts[] = {{12, 9}, {0, 0}, {W - 1, H - 1}, {-2, 10}, {W - 3, 10}, {10, -1}, {10, H - 2}};
  const POINT sizes[] = {{5, 3}, {1, 1}, {1, 6}, {7, 1}, {0, 4}, {4, 0}, {0, 0}, {25, 19}};
  int drawn = 0;
  for (const auto& p : pens) {
    SCOPED_TRACE(p.name);
    HPEN pen = CreatePen(p.style, 1, RGB(20, 40, 200));
    Canvas fast(W, H), slow(W, H), oneCall(W, H);
    ASSERT_TRUE(ClipAllButLastPixel(slow));
    for (Canvas* cv : {&fast, &slow, &oneCall}) {
      SelectObject(cv->dc, pen);
      SelectObject(cv->dc, GetStockObject(NULL_BRUSH));
      SetROP2(cv->dc, p.rop);
    }
    for (const POINT& a : starts)
      for (const POINT& d : sizes)
        for (int sx : {-1, 1})
          for (int sy : {-1, 1})
            for (int form = 0; form < 6; ++form) {
              const POINT c{a.x + sx * d.x, a.y + sy * d.y};
              // Across first, or up first.
              POINT pts[5] = {a, {c.x, a.y}, c, {a.x, c.y}, a};
              if (form % 2) pts[1] = POINT{a.x, c.y}, pts[3] = POINT{c.x, a.y};
              if (form == 4) pts[4].x += 1;  // not back at the start
              if (form == 5) pts[2].y += 1;  // a corner off
              for (Canvas* cv : {&fast, &slow}) {
                cv->Fill(kWhite);
                if (form == 2 || form == 3)
                  Polygon(cv->dc, pts, 4);
                else
                  Polyline(cv->dc, pts, 5);
              }
              int differ = 0;
              for (int i = 0; i + 1 < W * H; ++i) differ += fast.px[i] != slow.px[i], drawn += fast.px[i] != 0xFFFFFFu;
              ASSERT_EQ(differ, 0) << "form " << form << " from " << a.x << "," << a.y << " to " << c.x << "," << c.y;
              if (form != 0) continue;
              oneCall.Fill(kWhite);
              TekumaUprightBox(oneCall.dc, a.x, a.y, c.x, c.y);
              ASSERT_TRUE(oneCall.Snapshot() == fast.Snapshot())
                  << "one call from " << a.x << "," << a.y << " to " << c.x << "," << c.y;
            }
    for (Canvas* cv : {&fast, &slow, &oneCall}) {
      SetROP2(cv->dc, R2_COPYPEN);
      SelectObject(cv->dc, GetStockObject(BLACK_PEN));
      SelectObject(cv->dc, GetStockObject(WHITE_BRUSH));
    }
    DeleteObject(pen);
  }
  EXPECT_GT(drawn, 10000);
}

// Arcs of (nearly) a half turn, whose ends lie on one line through the
// centre: their pixels are the ellipse outline's whose centres lie at an
// angle within the span, as the angles themselves say (the ends' directions
// from the centre to their points' pixel centres, page y up), pixels along
// the ends' line included. Small boxes and larger ones, either way round.
TEST(Shapes, HalfTurnArcsKeepTheOutlineWithinTheirAngles) {
  const int W = 100, H = 100;
  Canvas arc(W, H), outline(W, H);
  HPEN thin = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  for (Canvas* cv : {&arc, &outline}) SelectObject(cv->dc, thin);
  SelectObject(outline.dc, GetStockObject(NULL_BRUSH));
  const struct {
    int dx, dy;  // the start's offset from the centre; the end lies opposite
    int nudge;   // the end moved this many pixels along x
  } ends[] = {{9, 0, 0}, {0, 9, 0}, {7, 3, 0}, {-4, 11, 0}, {5, 5, 0}, {9, 0, 1}, {3, -8, -1}, {1, 0, 0}};
  for (int dir : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE})
    for (int size : {2, 3, 6, 9, 16, 23, 30, 41})
      for (const auto& e : ends) {
        const int l = 50 - size / 2, t = 48 - size / 2, r = l + size, b = t + size + size % 3;
        // Twice the centre, so that the end mirrors the start exactly.
        const int xs = (l + r) / 2 + e.dx, ys = (t + b) / 2 + e.dy;
        const int xe = l + r - xs + e.nudge, ye = t + b - ys;
        arc.Fill(kWhite);
        outline.Fill(kWhite);
        SetArcDirection(arc.dc, dir);
        Arc(arc.dc, l, t, r, b, xs, ys, xe, ye);
        Ellipse(outline.dc, l, t, r, b);
        const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
        double v0[2] = {xs + 0.5 - cx, -(ys + 0.5 - cy)}, v1[2] = {xe + 0.5 - cx, -(ye + 0.5 - cy)};
        if (dir == AD_CLOCKWISE) std::swap(v0, v1);
        const double a0 = std::atan2(v0[1], v0[0]);
        double span = std::fmod(std::atan2(v1[1], v1[0]) - a0, 2 * M_PI);
        if (span <= 0) span += 2 * M_PI;
        int differ = 0, drawn = 0;
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) {
            double d = std::fmod(std::atan2(-(y + 0.5 - cy), x + 0.5 - cx) - a0, 2 * M_PI);
            if (d < 0) d += 2 * M_PI;
            const bool want = outline.px[y * W + x] != 0xFFFFFFu && d <= span;
            const bool got = arc.px[y * W + x] != 0xFFFFFFu;
            differ += want != got;
            drawn += got;
          }
        EXPECT_EQ(differ, 0) << "size " << size << ", start " << e.dx << "," << e.dy << ", nudge " << e.nudge
                             << ", direction " << dir;
        EXPECT_GT(drawn, size / 2) << "size " << size;
      }
  for (Canvas* cv : {&arc, &outline}) SelectObject(cv->dc, GetStockObject(BLACK_PEN));
  DeleteObject(thin);
}

// A context keeps its pen's set-up from one line to the next. Each change of
// state that goes into it must be seen by the next line: a context that drew
// before the change draws what a fresh one with the change made first draws,
// and the change alters what is drawn.
TEST(Lines, EveryChangeOfStateReachesTheNextLine) {
  const int W = 40, H = 30;
  auto section = [](HDC dc, int bits) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD c[256];
    } bi{};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = W;
    bi.h.biHeight = -H;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = (WORD)bits;
    bi.c[0] = RGBQUAD{255, 255, 255, 0};
    bi.c[1] = RGBQUAD{0, 0, 255, 0};  // red
    bi.c[2] = RGBQUAD{255, 0, 0, 0};  // blue
    void* px = nullptr;
    HBITMAP bm = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &px, nullptr, 0);
    SelectObject(dc, bm);
    PatBlt(dc, 0, 0, W, H, WHITENESS);
    return bm;
  };
  auto palette = [](COLORREF a, COLORREF b) {
    struct {
      WORD v, n;
      PALETTEENTRY e[2];
    } lp{0x300, 2, {{GetRValue(a), GetGValue(a), GetBValue(a), 0}, {GetRValue(b), GetGValue(b), GetBValue(b), 0}}};
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
  };
  struct Case {
    const char* name;
    std::function<void(HDC)> before, change;
  };
  const Case cases[] = {
      {"another pen", [](HDC dc) { SelectObject(dc, CreatePen(PS_SOLID, 0, kRed)); },
       [](HDC dc) { SelectObject(dc, CreatePen(PS_SOLID, 0, RGB(0, 0, 255))); }},
      {"a pen made after the first is deleted", [](HDC dc) { SelectObject(dc, CreatePen(PS_SOLID, 0, kRed)); },
       [](HDC dc) {
         DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
         SelectObject(dc, CreatePen(PS_SOLID, 0, RGB(0, 0, 255)));
       }},
      {"raster operation", [](HDC dc) { SelectObject(dc, CreatePen(PS_SOLID, 0, kRed)); },
       [](HDC dc) { SetROP2(dc, R2_NOTCOPYPEN); }},
      {"background colour", [](HDC dc) { SelectObject(dc, CreatePen(PS_DOT, 0, kRed)); },
       [](HDC dc) { SetBkColor(dc, RGB(0, 255, 0)); }},
      {"background mode",
       [](HDC dc) {
         SelectObject(dc, CreatePen(PS_DOT, 0, kRed));
         SetBkColor(dc, RGB(0, 255, 0));
       },
       [](HDC dc) { SetBkMode(dc, TRANSPARENT); }},
      {"pen colour of the context", [](HDC dc) { SelectObject(dc, GetStockObject(DC_PEN)); },
       [](HDC dc) { SetDCPenColor(dc, RGB(0, 0, 255)); }},
      {"palette entries",
       [&](HDC dc) {
         SelectPalette(dc, palette(kRed, RGB(0, 255, 0)), FALSE);
         SelectObject(dc, CreatePen(PS_SOLID, 0, PALETTEINDEX(1)));
       },
       [](HDC dc) {
         HPALETTE p = (HPALETTE)GetCurrentObject(dc, OBJ_PAL);
         PALETTEENTRY e{0, 0, 255, 0};
         SetPaletteEntries(p, 1, 1, &e);
       }},
      {"another palette",
       [&](HDC dc) {
         SelectPalette(dc, palette(kRed, RGB(0, 255, 0)), FALSE);
         SelectObject(dc, CreatePen(PS_SOLID, 0, PALETTEINDEX(1)));
       },
       [&](HDC dc) { SelectPalette(dc, palette(kRed, RGB(0, 0, 255)), FALSE); }},
      {"mapping widens the pen", [](HDC dc) { SelectObject(dc, CreatePen(PS_SOLID, 1, kRed)); },
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 1, 1, nullptr);
         SetViewportExtEx(dc, 3, 1, nullptr);
       }},
      {"clipping", [](HDC dc) { SelectObject(dc, CreatePen(PS_SOLID, 0, kRed)); },
       [](HDC dc) { IntersectClipRect(dc, 0, 0, 15, H); }},
      {"clipping let go",
       [](HDC dc) {
         SelectObject(dc, CreatePen(PS_SOLID, 0, kRed));
         IntersectClipRect(dc, 0, 0, 15, H);
       },
       [](HDC dc) { SelectClipRgn(dc, nullptr); }},
      {"another bitmap", [](HDC dc) { SelectObject(dc, CreatePen(PS_SOLID, 0, kRed)); },
       [&](HDC dc) {
         section(dc, 32);
         PatBlt(dc, 0, 0, W, H, BLACKNESS);
       }},
      {"colour table of the bitmap",
       [&](HDC dc) {
         section(dc, 8);
         SelectObject(dc, CreatePen(PS_SOLID, 0, kRed));
       },
       [](HDC dc) {
         RGBQUAD green{0, 255, 0, 0};  // in place of the pen's red
         SetDIBColorTable(dc, 1, 1, &green);
       }},
      {"a restored state",
       [](HDC dc) {
         SaveDC(dc);
         SelectObject(dc, CreatePen(PS_SOLID, 0, kRed));
       },
       [](HDC dc) { RestoreDC(dc, -1); }},
  };
  auto draw = [](HDC dc) {
    MoveToEx(dc, 2, 3, nullptr);
    LineTo(dc, 35, 26);
    POINT pl[3] = {{3, 25}, {20, 4}, {37, 12}};
    Polyline(dc, pl, 3);
  };
  auto pixels = [&](HDC dc) {
    std::vector<COLORREF> v;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) v.push_back(GetPixel(dc, x, y));
    return v;
  };
  auto clear = [&](HDC dc) {
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    bool clipped = GetClipRgn(dc, saved) == 1;
    SelectClipRgn(dc, nullptr);
    int rop = SetROP2(dc, R2_COPYPEN);
    PatBlt(dc, 0, 0, W, H, WHITENESS);
    SetROP2(dc, rop);
    if (clipped) SelectClipRgn(dc, saved);
    DeleteObject(saved);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas warm(W, H), cold(W, H), unchanged(W, H);
    c.before(warm.dc);
    draw(warm.dc);
    c.change(warm.dc);
    if (std::string(c.name) != "another bitmap") clear(warm.dc);
    draw(warm.dc);
    c.before(cold.dc);
    c.change(cold.dc);
    if (std::string(c.name) != "another bitmap") clear(cold.dc);
    draw(cold.dc);
    c.before(unchanged.dc);
    draw(unchanged.dc);
    const auto want = pixels(cold.dc);
    EXPECT_TRUE(want != pixels(unchanged.dc)) << "the change alters nothing drawn";
    EXPECT_TRUE(pixels(warm.dc) == want) << "a line kept the set-up from before the change";
  }
}

// An upright rectangle given to Polygon is filled without the scan
// conversion's edge lists: the same pixels as the scan (a one-ring
// PolyPolygon), with its corners repeated or closed, in either direction
// and fill mode, any brush (plain, hatched, patterned, the context's own,
// a palette index, hollow), raster operation and clip, partly or wholly
// outside the picture, at a scaled mapping and at shifted origins.
TEST(Shapes, UprightRectanglesFillWhatTheScanFills) {
  uint32_t s = 11;
  auto next = [&](int lo, int hi) {
    s = s * 1664525u + 1013904223u;
    return lo + int((s >> 8) % uint32_t(hi - lo + 1));
  };
  HBRUSH solid = CreateSolidBrush(RGB(20, 140, 200)), hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 90));
  WORD rows[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH pattern = CreatePatternBrush(bits), indexed = CreateSolidBrush(PALETTEINDEX(3));
  DeleteObject(bits);
  HBRUSH own = HBRUSH(GetStockObject(DC_BRUSH)), hollow = HBRUSH(GetStockObject(NULL_BRUSH));
  const HBRUSH brushes[][2] = {{solid, hatch}, {own, pattern}, {indexed, hollow}};
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 90, 0));
  HRGN clip = CreateRectRgn(3, 2, 40, 30), hole = CreateRectRgn(12, 9, 25, 21);
  ASSERT_EQ(CombineRgn(clip, clip, hole, RGN_DIFF), COMPLEXREGION);
  for (int variant = 0; variant < 16 * 3; ++variant) {
    SCOPED_TRACE(variant);
    Canvas fast(47, 35), slow(47, 35);
    for (Canvas* c : {&fast, &slow}) {
      for (int i = 0; i < c->w * c->h; i++) c->px[i] = (uint32_t)(i * 2654435761u) & 0xFFFFFF;
      SetPolyFillMode(c->dc, variant & 1 ? WINDING : ALTERNATE);
      SelectObject(c->dc, brushes[variant / 16][variant & 2 ? 1 : 0]);
      SetDCBrushColor(c->dc, RGB(90, 30, 160));
      SetTextColor(c->dc, RGB(250, 120, 0));
      SelectObject(c->dc, variant & 4 ? pen : GetStockObject(NULL_PEN));
      SetROP2(c->dc, variant & 8 ? R2_XORPEN : R2_COPYPEN);
      if (variant % 3 == 0) SelectClipRgn(c->dc, clip);
      if (variant % 5 == 1) {
        SetMapMode(c->dc, MM_ANISOTROPIC);
        SetWindowExtEx(c->dc, 10, 10, nullptr);
        SetViewportExtEx(c->dc, 13, 7, nullptr);
      }
      if (variant % 5 == 2) {  // one to one, shifted both ways
        SetWindowOrgEx(c->dc, 5, -3, nullptr);
        SetViewportOrgEx(c->dc, -2, 4, nullptr);
      }
    }
    for (int i = 0; i < 60; ++i) {
      const int l = next(-10, 50), t = next(-10, 40), r = next(-10, 50), b = next(-10, 40);
      std::vector<POINT> ring;
      if (i % 2)
        ring = {{l, t}, {r, t}, {r, b}, {l, b}};
      else
        ring = {{l, t}, {l, b}, {r, b}, {r, t}};
      if (i % 3 == 1) ring.insert(ring.begin(), ring[0]);  // a corner given twice
      if (i % 4 == 2) ring.push_back(ring[0]);             // closed
      Polygon(fast.dc, ring.data(), int(ring.size()));
      const INT n = INT(ring.size());
      PolyPolygon(slow.dc, ring.data(), &n, 1);
    }
    ASSERT_EQ(fast.Snapshot(), slow.Snapshot());
  }
  // Not rectangles: the scan all the same (a sixth point off the corners,
  // a corner left out, a slanted side; the first corner given twice, then a
  // slanted side or a point past the closing one).
  Canvas fast(40, 40), slow(40, 40);
  for (Canvas* c : {&fast, &slow}) {
    SelectObject(c->dc, GetStockObject(NULL_PEN));
    SelectObject(c->dc, GetStockObject(BLACK_BRUSH));
  }
  const std::vector<std::vector<POINT>> odd = {{{2, 2}, {20, 2}, {20, 20}, {2, 20}, {2, 2}, {20, 2}},
                                               {{2, 2}, {20, 2}, {20, 20}},
                                               {{2, 2}, {20, 3}, {20, 20}, {2, 20}},
                                               {{2, 2}, {2, 2}, {20, 2}, {20, 20}, {3, 20}},
                                               {{2, 2}, {2, 2}, {20, 2}, {20, 20}, {2, 20}, {20, 2}}};
  for (const auto& ring : odd) {
    for (Canvas* c : {&fast, &slow}) c->Fill(kWhite);
    Polygon(fast.dc, ring.data(), int(ring.size()));
    const INT n = INT(ring.size());
    PolyPolygon(slow.dc, ring.data(), &n, 1);
    EXPECT_EQ(fast.Snapshot(), slow.Snapshot());
  }
  DeleteObject(clip);
  DeleteObject(hole);
  DeleteObject(solid);
  DeleteObject(hatch);
  DeleteObject(pattern);
  DeleteObject(indexed);
  DeleteObject(pen);
}

// Plain fills store whole runs of pixels at once, in pieces as wide as the
// processor allows: every width from one pixel up, at every start within
// the pieces, in pictures whose rows are a multiple of thirty-two bytes
// apart and pictures whose rows are not, clipped to a region of several
// rectangles. A filled rectangle is exactly its pixels [l, r) x [t, b)
// within the clip; nothing beside it changes.
TEST(Shapes, PlainFillsCoverExactlyTheirPixels) {
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  for (int w : {64, 61}) {  // rows 256 bytes apart, and 244
    SCOPED_TRACE(w);
    Canvas cv(w, 12);
    HRGN a = CreateRectRgn(0, 0, w, 5), b = CreateRectRgn(3, 7, w - 2, 12);
    CombineRgn(clip, a, b, RGN_OR);
    DeleteObject(a);
    DeleteObject(b);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    SelectObject(cv.dc, GetStockObject(NULL_PEN));
    SelectObject(cv.dc, brush);
    for (int clipped = 0; clipped < 2; ++clipped) {
      SelectClipRgn(cv.dc, clipped ? clip : nullptr);
      for (int l = 0; l < 9; ++l)
        for (int width = 1; l + width <= w; ++width) {
          for (int i = 0; i < w * cv.h; i++) cv.px[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
          const std::vector<uint32_t> before = cv.Snapshot();
          const int r = l + width, t = 1 + width % 3, bottom = 10 - width % 4;
          if (width % 2) {
            RECT rc{l, t, r, bottom};
            FillRect(cv.dc, &rc, brush);
          } else {
            POINT ring[] = {{l, t}, {r, t}, {r, bottom}, {l, bottom}};
            Polygon(cv.dc, ring, 4);
          }
          for (int y = 0; y < cv.h; y++)
            for (int x = 0; x < w; x++) {
              const bool inClip = !clipped || PtInRegion(clip, x, y);
              const bool in = x >= l && x < r && y >= t && y < bottom && inClip;
              const COLORREF want =
                  in ? RGB(10, 20, 30)
                     : RGB((before[y * w + x] >> 16) & 0xFF, (before[y * w + x] >> 8) & 0xFF, before[y * w + x] & 0xFF);
              ASSERT_EQ(cv.At(x, y), want)
                  << "clipped " << clipped << " l " << l << " width " << width << " at " << x << "," << y;
            }
        }
    }
    SelectClipRgn(cv.dc, nullptr);
    SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
  DeleteObject(clip);
}

// The spans of a polygon's scan go to the pixels through the same wide
// stores where they are long: the same pixels as the spans drawn pixel by
// pixel (exclusive-or onto black, which stores one pixel at a time).
TEST(Shapes, PolygonSpansStoredWideAsPixelByPixel) {
  const std::vector<std::vector<POINT>> shapes = {
      {{1, 1}, {70, 4}, {20, 30}},                      // a triangle with long and short rows
      {{35, 0}, {69, 17}, {50, 31}, {3, 28}, {0, 9}},   // a pentagon
      {{-10, 5}, {90, 6}, {90, 20}, {-10, 25}},         // past both sides of the picture
      {{2, 2}, {60, 2}, {60, 28}, {2, 28}, {30, 15}}};  // a notch
  for (int w : {64, 71}) {
    SCOPED_TRACE(w);
    for (size_t k = 0; k < shapes.size(); ++k) {
      SCOPED_TRACE(k);
      Canvas copy(w, 32, kBlack), xored(w, 32, kBlack);
      HBRUSH brush = CreateSolidBrush(RGB(200, 100, 50));
      for (Canvas* c : {&copy, &xored}) {
        SelectObject(c->dc, GetStockObject(NULL_PEN));
        SelectObject(c->dc, brush);
      }
      SetROP2(xored.dc, R2_XORPEN);
      Polygon(copy.dc, shapes[k].data(), int(shapes[k].size()));
      Polygon(xored.dc, shapes[k].data(), int(shapes[k].size()));
      EXPECT_GT(copy.Count(RGB(200, 100, 50)), 100);
      EXPECT_EQ(copy.Snapshot(), xored.Snapshot());
      for (Canvas* c : {&copy, &xored}) SelectObject(c->dc, GetStockObject(WHITE_BRUSH));
      DeleteObject(brush);
    }
  }
}
