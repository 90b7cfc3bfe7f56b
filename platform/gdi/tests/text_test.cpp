#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/fonts.h"
#include "platform/gdi/tests/canvas.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

HFONT Gothic(int height, int escapement = 0, const char* face = "ＭＳ ゴシック") {
  return CreateFontA(height, 0, escapement, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0,
                     FIXED_PITCH | FF_MODERN, face);
}

int FindFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM p) {
  auto* names = reinterpret_cast<std::vector<std::string>*>(p);
  names->push_back(lf->lfFaceName);
  EXPECT_EQ(type, (DWORD)TRUETYPE_FONTTYPE);
  return 1;
}

int StopAtFirst(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM p) {
  ++*reinterpret_cast<int*>(p);
  return 0;
}

}  // namespace

TEST(Text, JapaneseLineRendersWithinItsExtent) {
  Canvas cv(200, 40);
  HFONT f = Gothic(-16);
  SelectObject(cv.dc, f);
  SetBkMode(cv.dc, TRANSPARENT);
  const char* s = "日本語のテキスト";
  SIZE sz{};
  ASSERT_TRUE(GetTextExtentPoint32A(cv.dc, s, (int)strlen(s), &sz));
  EXPECT_EQ(sz.cx, 8 * 16);  // eight full-width characters of 16 pixels
  TEXTMETRICA tm;
  GetTextMetricsA(cv.dc, &tm);
  EXPECT_EQ(sz.cy, tm.tmHeight);
  ASSERT_TRUE(TextOutA(cv.dc, 10, 5, s, (int)strlen(s)));
  int ink = cv.Count(kBlack);
  EXPECT_GT(ink, 200);
  RECT b = cv.Box(kBlack);
  EXPECT_GE(b.left, 10);
  EXPECT_LT(b.right, 10 + sz.cx);
  EXPECT_GT(b.right, 10 + sz.cx - 6);  // the last character reaches near the end
  EXPECT_GE(b.top, 5);
  EXPECT_LT(b.bottom, 5 + sz.cy);
  // Opaque mode fills the cell with the background colour.
  Canvas cv2(200, 40, RGB(255, 0, 0));
  SelectObject(cv2.dc, f);
  TextOutA(cv2.dc, 10, 5, s, (int)strlen(s));
  EXPECT_EQ(cv2.Count(kBlack) + cv2.Count(kWhite), sz.cx * sz.cy);
  EXPECT_EQ(cv2.Count(kBlack), ink);
  SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(cv2.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Text, SpacingArrayAlignmentAndCurrentPosition) {
  Canvas cv(200, 40);
  HFONT f = Gothic(-16);
  SelectObject(cv.dc, f);
  SetBkMode(cv.dc, TRANSPARENT);
  // A double-byte character advances by the sum of its two entries.
  INT dx[4] = {20, 20, 20, 20};
  ExtTextOutA(cv.dc, 0, 0, 0, nullptr, "日日", 4, dx);
  Canvas one(200, 40);
  SelectObject(one.dc, f);
  SetBkMode(one.dc, TRANSPARENT);
  TextOutA(one.dc, 40, 0, "日", 2);
  for (int y = 0; y < 40; y++)
    for (int x = 40; x < 60; x++) ASSERT_EQ(cv.At(x, y), one.At(x, y)) << x << "," << y;
  // Right alignment ends the text at the reference point; centring splits it.
  SIZE sz;
  GetTextExtentPoint32A(cv.dc, "ABC", 3, &sz);
  EXPECT_EQ(sz.cx, 24);
  for (UINT align : {TA_RIGHT, TA_CENTER}) {
    Canvas a(200, 40), l(200, 40);
    for (Canvas* c : {&a, &l}) {
      SelectObject(c->dc, f);
      SetBkMode(c->dc, TRANSPARENT);
    }
    SetTextAlign(a.dc, align | TA_TOP);
    TextOutA(a.dc, 100, 0, "ABC", 3);
    TextOutA(l.dc, align == TA_RIGHT ? 100 - sz.cx : 100 - sz.cx / 2, 0, "ABC", 3);
    EXPECT_TRUE(a.Snapshot() == l.Snapshot()) << align;
    SelectObject(a.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(l.dc, GetStockObject(SYSTEM_FONT));
  }
  // The baseline alignment puts the reference on the baseline.
  TEXTMETRICA tm;
  GetTextMetricsA(cv.dc, &tm);
  Canvas t(100, 60), bl(100, 60);
  for (Canvas* c : {&t, &bl}) {
    SelectObject(c->dc, f);
    SetBkMode(c->dc, TRANSPARENT);
  }
  TextOutA(t.dc, 0, 30 - tm.tmAscent, "Ag", 2);
  SetTextAlign(bl.dc, TA_BASELINE);
  TextOutA(bl.dc, 0, 30, "Ag", 2);
  EXPECT_TRUE(t.Snapshot() == bl.Snapshot());
  // Updating the current position moves it past the text.
  SetTextAlign(bl.dc, TA_UPDATECP);
  MoveToEx(bl.dc, 5, 5, nullptr);
  TextOutA(bl.dc, 0, 0, "ABC", 3);
  POINT cp;
  GetCurrentPositionEx(bl.dc, &cp);
  EXPECT_EQ(cp.x, 5 + 24);
  for (Canvas* c : {&cv, &one, &t, &bl}) SelectObject(c->dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Text, EscapementAndVerticalFaces) {
  Canvas up(60, 200), down(60, 200);
  HFONT rot = Gothic(-16, 900);
  SelectObject(up.dc, rot);
  SetBkMode(up.dc, TRANSPARENT);
  TextOutA(up.dc, 20, 180, "ABCDEFGH", 8);  // runs upwards
  RECT b = up.Box(kBlack);
  EXPECT_GT(b.bottom - b.top, 55);  // eight half-width characters of 8 pixels
  EXPECT_LT(b.right - b.left, 20);
  EXPECT_LE(b.bottom, 180);
  // A vertical face at 270 degrees runs downwards with full-width characters standing up.
  HFONT vert = Gothic(-16, 2700, "@ＭＳ ゴシック");
  SelectObject(down.dc, vert);
  SetBkMode(down.dc, TRANSPARENT);
  TextOutA(down.dc, 30, 10, "縦書き文字", 10);
  b = down.Box(kBlack);
  EXPECT_GT(b.bottom - b.top, 60);
  EXPECT_GE(b.top, 10);
  EXPECT_LT(b.right - b.left, 20);
  // Upright: the glyph of "一" (a horizontal stroke) stays wider than tall.
  Canvas one(60, 60);
  SelectObject(one.dc, vert);
  SetBkMode(one.dc, TRANSPARENT);
  TextOutA(one.dc, 30, 10, "一", 2);
  b = one.Box(kBlack);
  EXPECT_GT(b.right - b.left, b.bottom - b.top);
  for (Canvas* c : {&up, &down, &one}) SelectObject(c->dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(rot);
  DeleteObject(vert);
}

TEST(Text, DrawTextPlacesAndMeasures) {
  Canvas cv(120, 60);
  HFONT f = Gothic(-12);
  SelectObject(cv.dc, f);
  SetBkMode(cv.dc, TRANSPARENT);
  RECT rc{0, 0, 120, 60};
  int hgt = DrawTextA(cv.dc, "ABCD", -1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  EXPECT_GT(hgt, 0);
  RECT b = cv.Box(kBlack);
  EXPECT_NEAR((b.left + b.right) / 2.0, 60, 3);
  EXPECT_NEAR((b.top + b.bottom) / 2.0, 30, 4);
  TEXTMETRICA tm;
  GetTextMetricsA(cv.dc, &tm);
  RECT calc{10, 10, 10, 10};
  DrawTextA(cv.dc, "ABCD", 4, &calc, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(calc.right, 10 + 24);
  EXPECT_EQ(calc.bottom, 10 + tm.tmHeight);
  // Word breaks: a narrow box makes two lines.
  RECT wrap{0, 0, 40, 0};
  DrawTextA(cv.dc, "ABCD EFGH", -1, &wrap, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(wrap.bottom, 2 * tm.tmHeight);
  RECT jp{0, 0, 30, 0};
  DrawTextA(cv.dc, "日本語の文章", -1, &jp, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(jp.bottom, 3 * tm.tmHeight);  // two full-width characters a line
  // Right alignment ends at the right edge.
  cv.Fill(kWhite);
  RECT r2{0, 0, 100, 20};
  DrawTextA(cv.dc, "AB", 2, &r2, DT_SINGLELINE | DT_RIGHT);
  EXPECT_LT(cv.Box(kBlack).right, 100);
  EXPECT_GE(cv.Box(kBlack).left, 100 - 12);
  SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Text, TabbedTextAndEnumeration) {
  Canvas cv(200, 30);
  HFONT f = Gothic(-12);
  SelectObject(cv.dc, f);
  SetBkMode(cv.dc, TRANSPARENT);
  INT stop = 50;
  LONG r = TabbedTextOutA(cv.dc, 0, 0, "A\tB", 3, 1, &stop, 0);
  EXPECT_EQ(LOWORD(r), 56);  // B at the stop, six pixels wide
  EXPECT_EQ(GetTabbedTextExtentA(cv.dc, "A\tB", 3, 1, &stop), (DWORD)r);
  bool inkNearStop = false;
  for (int y = 0; y < 30; y++)
    for (int x = 50; x < 56; x++) inkNearStop |= cv.At(x, y) == kBlack;
  EXPECT_TRUE(inkNearStop);
  for (int y = 0; y < 30; y++)
    for (int x = 8; x < 50; x++) ASSERT_EQ(cv.At(x, y), kWhite) << x;

  std::vector<std::string> names;
  EnumFontFamiliesA(cv.dc, nullptr, FindFace, (LPARAM)&names);
  auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  EXPECT_TRUE(has("ＭＳ ゴシック"));
  EXPECT_TRUE(has("ＭＳ Ｐゴシック"));
  EXPECT_TRUE(has("ＭＳ 明朝"));
  EXPECT_TRUE(has("@ＭＳ ゴシック"));
  names.clear();
  EnumFontFamiliesA(cv.dc, "ＭＳ 明朝", FindFace, (LPARAM)&names);
  ASSERT_EQ(names.size(), 1u);
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesA(cv.dc, nullptr, StopAtFirst, (LPARAM)&calls), 0);
  EXPECT_EQ(calls, 1);
  // A printer lists the same faces.
  HDC pr = CreateICA("winspool", "Tekuma Printer", nullptr, nullptr);
  names.clear();
  EnumFontFamiliesA(pr, nullptr, FindFace, (LPARAM)&names);
  EXPECT_TRUE(has("ＭＳ ゴシック"));
  DeleteDC(pr);
  LOGFONTA lf{};
  EXPECT_EQ(GetObjectA(f, sizeof lf, &lf), (int)sizeof lf);
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_STREQ(lf.lfFaceName, "ＭＳ ゴシック");
  SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Text, SizesFollowTheMapping) {
  HDC dc = CreateCompatibleDC(nullptr);
  SetMapMode(dc, MM_LOMETRIC);
  // 5 mm characters: 50 logical units, about 19 pixels.
  HFONT f = Gothic(-50);
  SelectObject(dc, f);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 50, 3);
  SIZE sz;
  GetTextExtentPoint32A(dc, "日本", 4, &sz);
  EXPECT_NEAR(sz.cx, 100, 4);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  DeleteDC(dc);
}

TEST(Text, HugeSizesKeepTheirMetricsInRange) {
  // A size far beyond any page (as a damaged setting file can give) is
  // realised at the largest size the font layer keeps, not overflowed.
  Canvas cv(40, 40);
  for (int height : {-2147483647, 2147483647, -300000000}) {
    SCOPED_TRACE(height);
    HFONT f = Gothic(height);
    HGDIOBJ old = SelectObject(cv.dc, f);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(cv.dc, &tm));
    EXPECT_GT(tm.tmAscent, 0);
    EXPECT_GT(tm.tmDescent, 0);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_LE(tm.tmHeight, 4 << 20);
    SIZE sz{};
    ASSERT_TRUE(GetTextExtentPoint32A(cv.dc, "A", 1, &sz));
    EXPECT_GT(sz.cx, 0);
    SelectObject(cv.dc, old);
    DeleteObject(f);
  }
}

TEST(Text, HugeGlyphsAreRenderedOnlyWhereTheyMeetTheClip) {
  // A black square of 50,000 pixels whose inside covers the canvas, then
  // more squares far outside it: the paint fills the canvas and stays quick
  // (whole glyphs at that size would take gigabytes).
  Canvas cv(120, 80);
  HFONT f = Gothic(-50000);
  HGDIOBJ old = SelectObject(cv.dc, f);
  SetBkMode(cv.dc, TRANSPARENT);
  const char* squares = "■■■■■■";
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(TextOutA(cv.dc, -20000, -20000, squares, (int)strlen(squares)));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(cv.Count(kBlack), 120 * 80);
  EXPECT_LT(seconds, 3.0);
  // The same text beside the canvas leaves it untouched.
  cv.Fill(kWhite);
  ASSERT_TRUE(TextOutA(cv.dc, 200, -20000, squares, (int)strlen(squares)));
  EXPECT_EQ(cv.Count(kWhite), 120 * 80);
  SelectObject(cv.dc, old);
  DeleteObject(f);
}

// Glyphs that lie inside a context's one clip rectangle have their pixels set
// straight; through a clip of several rectangles they go span by span. The
// pixels must be the same: texts of three sizes (the largest with glyphs
// wider than 64 pixels, which keep no row masks), turned and upright,
// Japanese and Latin, inside the canvas and across its edges.
TEST(Text, GlyphsInsideTheOneClipRectangleDrawAsThroughAClipOfMany) {
  const int w = 240, h = 120;
  Canvas one(w, h), many(w, h);
  // The second clip leaves out the far corner pixel, which no text reaches,
  // so that it is more than one rectangle.
  HRGN all = CreateRectRgn(0, 0, w, h), corner = CreateRectRgn(w - 1, h - 1, w, h);
  CombineRgn(all, all, corner, RGN_DIFF);
  ASSERT_EQ(SelectClipRgn(many.dc, all), COMPLEXREGION);
  DeleteObject(all);
  DeleteObject(corner);
  const char* texts[] = {"R123", "日本語 ab", "■W"};
  for (int escapement : {0, 900}) {
    for (int height : {-12, -17, -90}) {
      HFONT f = Gothic(height, escapement);
      for (Canvas* cv : {&one, &many}) {
        HGDIOBJ old = SelectObject(cv->dc, f);
        SetBkMode(cv->dc, TRANSPARENT);
        SetTextColor(cv->dc, RGB(20, 90, 200));
        int i = 0;
        for (const char* s : texts)
          for (POINT at : {POINT{30, 40}, POINT{-6, 2}, POINT{w - 20, h - 30}, POINT{100, -8}}) {
            TextOutA(cv->dc, at.x + 7 * i, at.y + 5 * (i % 3), s, (int)strlen(s));
            ++i;
          }
        SelectObject(cv->dc, old);
      }
      DeleteObject(f);
    }
  }
  int differ = 0, ink = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      differ += one.At(x, y) != many.At(x, y);
      ink += one.At(x, y) != kWhite;
    }
  EXPECT_GT(ink, 500);
  EXPECT_EQ(differ, 0);
}

// A glyph measured first keeps the image of that one shaping: it must be the
// image its outline renders to when shaped again on its own, upright, turned,
// bold and italic, for glyphs measured before they are drawn and for glyphs
// drawn at once.
TEST(Text, AGlyphShapedOnceKeepsTheImageOfItsOutline) {
  Canvas cv(40, 40);
  const char* text = "R1gj日本語ab■W";
  int compared = 0;
  for (int escapement : {0, 900, 300})
    for (int weight : {FW_NORMAL, FW_BOLD})
      for (BYTE italic : {0, 1})
        for (int height : {-12, -17, -31}) {
          HFONT f = CreateFontA(height, 0, escapement, 0, weight, italic, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0,
                                0, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
          HGDIOBJ old = SelectObject(cv.dc, f);
          gdi_impl::RealFont* rf = gdi_impl::Realize(*gdi_impl::DCOf(cv.dc));
          ASSERT_NE(rf, nullptr);
          const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
          for (int at = 0, n = (int)strlen(text), k = 0; at < n; ++k) {
            int bytes = 1;
            const uint32_t cp = gdi_impl::DecodeSjis(p + at, n - at, &bytes);
            at += bytes;
            // Every other glyph is measured first, the rest drawn first.
            if (k % 2 == 0) rf->Advance(cp);
            const gdi_impl::Glyph& g = rf->InkFor(cp);
            ASSERT_TRUE(g.rendered);
            ASSERT_GT(g.w * g.h, 0) << cp;
            std::vector<uint8_t> again;
            ASSERT_TRUE(rf->RenderWindow(cp, g.left, g.top, g.left + g.w, g.top + g.h, again));
            EXPECT_EQ(again, g.bits) << "code point " << cp << " height " << height << " escapement " << escapement;
            ++compared;
          }
          SelectObject(cv.dc, old);
          DeleteObject(f);
        }
  EXPECT_EQ(compared, 3 * 2 * 2 * 3 * 11);
}

// A dialog template's access key, 0x1E, the letter, 0x1F, reads and
// measures as the same label with '&' before the letter: the marks are
// never drawn (they showed as two empty boxes in every such button).
TEST(Text, AccessKeyMarksOfTemplatesDrawAsTheAmpersandPrefix) {
  HFONT f = Gothic(-12);
  auto draw = [f](const char* text, UINT fmt, RECT* calc) {
    auto cv = std::make_unique<Canvas>(160, 20);
    SelectObject(cv->dc, f);
    SetBkMode(cv->dc, TRANSPARENT);
    RECT rc{0, 0, 160, 20};
    DrawTextA(cv->dc, text, -1, &rc, fmt);
    *calc = RECT{0, 0, 0, 0};
    DrawTextA(cv->dc, text, -1, calc, fmt | DT_CALCRECT);
    SelectObject(cv->dc, GetStockObject(SYSTEM_FONT));
    return cv;
  };
  struct Case {
    const char* marked;
    const char* ampersand;
  } cases[] = {
      {"OK(\x1EY\x1Fﾊ)", "OK(&Yﾊ)"},
      {"ｷｬﾝｾﾙ(\x1EN\x1Fｲ)", "ｷｬﾝｾﾙ(&Nｲ)"},
      {"変更(\x1EH\x1Fｼ)", "変更(&Hｼ)"},
  };
  for (const Case& c : cases) {
    RECT a, b;
    auto marked = draw(c.marked, DT_SINGLELINE, &a);
    auto plain = draw(c.ampersand, DT_SINGLELINE, &b);
    EXPECT_EQ(a.right, b.right) << c.ampersand;
    EXPECT_TRUE(std::equal(marked->px, marked->px + 160 * 20, plain->px)) << c.ampersand;
    EXPECT_GT(marked->Count(kBlack), 0);
  }
  // Without prefix processing the text is drawn as it is.
  RECT a, b;
  draw("OK(\x1EY\x1Fﾊ)", DT_SINGLELINE | DT_NOPREFIX, &a);
  draw("OK(Yﾊ)", DT_SINGLELINE | DT_NOPREFIX, &b);
  EXPECT_GT(a.right, b.right);
  DeleteObject(f);
}
