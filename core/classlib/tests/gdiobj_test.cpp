// Pens, brushes, fonts and their tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/classlib/gdiobj.h"

namespace {

int PenStyleOf(HPEN pen) {
  LOGPEN lp{};
  if (GetObjectA(pen, sizeof lp, &lp) != int(sizeof lp)) return -1;
  return int(lp.lopnStyle);
}

TEST(Brushes, OneBrushPerColour) {
  C_BRUSH brush;
  int made = brush.m_made.Count();
  HBRUSH a = brush.Create(RGB(1, 2, 3));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(brush.Create(RGB(1, 2, 3)), a);
  EXPECT_EQ(brush.m_made.Count(), made + 1);
  HBRUSH b = brush.Create(RGB(4, 5, 6));
  EXPECT_NE(b, a);
  // The first colour again comes from the table, not from a new brush.
  EXPECT_EQ(brush.Create(RGB(1, 2, 3)), a);
  EXPECT_EQ(brush.Brush(), a);
  EXPECT_EQ(brush.m_made.Count(), made + 2);
  LOGBRUSH lb{};
  ASSERT_EQ(GetObjectA(a, sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
  EXPECT_EQ(lb.lbStyle, UINT(BS_SOLID));
}

TEST(Brushes, DeletedBrushesAreNotHandedOutAgain) {
  C_BRUSH brush;
  HBRUSH a = brush.Create(RGB(9, 9, 9));
  brush.Delete();
  EXPECT_EQ(GetObjectType(a), 0u);
  HBRUSH again = brush.Create(RGB(9, 9, 9));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetObjectType(again), DWORD(OBJ_BRUSH));
}

TEST(Brushes, StockAndSystemColourBrushes) {
  C_BRUSH brush;
  EXPECT_EQ(brush.Black(), GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(brush.Null(), GetStockObject(NULL_BRUSH));
  ASSERT_NE(brush.Window(), nullptr);
  LOGBRUSH lb{};
  GetObjectA(brush.Highlight(), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_HIGHLIGHT));
  brush.DeleteBrush();
  EXPECT_EQ(brush.Window(), nullptr);
  brush.GetBrush();
  EXPECT_NE(brush.Window(), nullptr);
}

TEST(Pens, StylesAndTheTable) {
  struct Case {
    int style;
    int system;
  } const cases[] = {{1, PS_SOLID}, {2, PS_DASH},        {3, PS_DOT},   {4, PS_DASHDOT}, {5, PS_DASHDOTDOT},
                     {6, PS_NULL},  {7, PS_INSIDEFRAME}, {0, PS_SOLID}, {9, PS_SOLID}};
  C_PEN pen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    HPEN p = pen.Create(c.style, 1, RGB(10, 20, 30));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PenStyleOf(p), c.system);
  }
  // Kept under the style as given: 9 and 1 are two pens, both solid.
  HPEN nine = pen.Create(9, 1, RGB(10, 20, 30));
  HPEN one = pen.Create(1, 1, RGB(10, 20, 30));
  EXPECT_NE(nine, one);
  EXPECT_EQ(pen.Create(9, 1, RGB(10, 20, 30)), nine);
  int made = pen.m_made.Count();
  EXPECT_EQ(made, 9);
}

TEST(Pens, LastPenSurvivesTheSystemColourChange) {
  C_PEN pen;
  HPEN p = pen.Create(2, 3, RGB(200, 0, 0));
  pen.DeletePen();
  EXPECT_EQ(pen.Pen(), nullptr);
  EXPECT_EQ(pen.WindowFrame(), nullptr);
  pen.GetPen();
  EXPECT_NE(pen.WindowFrame(), nullptr);
  EXPECT_EQ(pen.Create(2, 3, RGB(200, 0, 0)), p);
  pen.Delete();
  EXPECT_EQ(GetObjectType(p), 0u);
  HPEN q = pen.Create(2, 3, RGB(200, 0, 0));
  EXPECT_EQ(GetObjectType(q), DWORD(OBJ_PEN));
}

// The pens are shared through the table: a second owner gets the first
// owner's pen, and once that owner deletes its pens nobody is handed the
// dead handle again, while the pens other owners made stay shared.
TEST(Pens, SharedPensAreForgottenWhenTheirOwnerDeletesThem) {
  C_PEN first, second;
  HPEN red = first.Create(1, 2, RGB(250, 1, 2));
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(second.Create(1, 2, RGB(250, 1, 2)), red);
  HPEN blue = second.Create(2, 1, RGB(3, 4, 251));
  EXPECT_EQ(first.Create(2, 1, RGB(3, 4, 251)), blue);
  first.Delete();
  EXPECT_EQ(GetObjectType(red), 0u);
  second.DeletePen();  // forgets the current pen, so the next looks in the table
  HPEN again = second.Create(1, 2, RGB(250, 1, 2));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetObjectType(again), DWORD(OBJ_PEN));
  EXPECT_EQ(PenStyleOf(again), PS_SOLID);
  EXPECT_EQ(first.Create(2, 1, RGB(3, 4, 251)), blue);
  EXPECT_EQ(GetObjectType(blue), DWORD(OBJ_PEN));
}

TEST(Fonts, HeightsEscapementAndPoints) {
  C_FONT font;
  font.Font("ＭＳ 明朝", 100, 400, 0, 1);
  EXPECT_EQ(font.m_lf.lfHeight, 100);
  EXPECT_EQ(font.m_sizeMode, 1);
  HFONT first = font.Font();
  ASSERT_NE(first, nullptr);
  font.Font("ＭＳ 明朝", 100, 700, 1, 0);
  EXPECT_EQ(font.m_lf.lfHeight, -100);
  EXPECT_EQ(font.Weight(), 700);
  EXPECT_EQ(font.Italic(), 1);
  // One font at a time: the earlier handle is gone.
  EXPECT_EQ(GetObjectType(first), 0u);
  EXPECT_EQ(font.m_made.Count(), 1);
  font.Rotate(45.5);
  EXPECT_EQ(font.m_escapement, 455);
  LOGFONTA lf{};
  ASSERT_EQ(GetObjectA(font.Font(), sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(lf.lfEscapement, 455);
  EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
  EXPECT_STREQ(lf.lfFaceName, "ＭＳ 明朝");

  font.Font("ＭＳ ゴシック", 20, 400, 0, 1, 0.5);
  GetObjectA(font.Font(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfWidth, 10);
  font.Font("ＭＳ ゴシック", 20, 400, 0, 1, 1, 1);
  GetObjectA(font.Font(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfWidth, 0);

  EXPECT_EQ(C_FONT::PointToMM(12), 4);
  EXPECT_EQ(C_FONT::PointToMM(-72), 25);
  font.SetDialogDefault("ＭＳ ゴシック", 120, 400, 0, 0);
  EXPECT_EQ(font.FontSize(0), 16);
  font.Term();
  EXPECT_EQ(font.Font(), nullptr);
}

TEST(Fonts, FaceNameIsBoundedOnACharacterBoundary) {
  C_FONT font;
  std::string face;
  for (int i = 0; i < 20; i++) face += "図";  // 40 bytes
  font.Font(face.c_str(), 12, 400, 0, 0);
  EXPECT_EQ(std::strlen(font.FontName()), 30u);  // 15 whole characters
}

TEST(Fonts, FamilyList) {
  C_FONT font;
  int n = font.FontListCount();
  ASSERT_GT(n, 0);
  char name[51];
  bool gothic = false;
  for (int i = 0; i < n; i++) {
    font.GetFontList(i, name);
    if (std::strstr(name, "IPA") || std::strstr(name, "ゴシック")) gothic = true;
  }
  EXPECT_TRUE(gothic);
  std::strcpy(name, "x");
  font.GetFontList(-1, name);
  EXPECT_STREQ(name, "");
  std::strcpy(name, "x");
  font.GetFontList(n, name);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(font.FontListCount(), n);  // enumerated once
}

TEST(Bitmaps, NothingToLoadStaysEmpty) {
  C_BITMAP unnamed;
  EXPECT_EQ(unnamed.Bitmap(), nullptr);
  C_BITMAP missing("NO_SUCH_BITMAP");
  EXPECT_EQ(missing.Bitmap(), nullptr);
  C_BITMAP byId(static_cast<unsigned short>(32754));
  EXPECT_EQ(byId.Bitmap(), nullptr);
  EXPECT_EQ(LoadBitmapA(nullptr, "NO_SUCH_BITMAP"), nullptr);
}

}  // namespace

// A font asked for again is the font made before; any change of what it is
// made from (size, width factor, weight, turn, face) makes a new one and lets
// the old one go, and a font let go is made afresh.
TEST(Fonts, TheSameFontAskedForAgainIsKept) {
  C_FONT f;
  HFONT a = f.Font("ＭＳ ゴシック", 12, 400, 0, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(f.Font("ＭＳ ゴシック", 12, 400, 0, 1), a);
  f.Rotate(0.0);
  EXPECT_EQ(f.Font(), a);
  f.Rotate(30.0);
  HFONT turned = f.Font();
  EXPECT_NE(turned, a);
  EXPECT_EQ(GetObjectType(a), 0u);  // the old one went
  LOGFONTA lf{};
  ASSERT_GT(GetObjectA(turned, sizeof lf, &lf), 0);
  EXPECT_EQ(lf.lfEscapement, 300);
  f.Rotate(30.0);
  EXPECT_EQ(f.Font(), turned);
  EXPECT_NE(f.Font("ＭＳ ゴシック", 14, 400, 0, 1), turned);
  HFONT bold = f.Font("ＭＳ ゴシック", 14, 700, 0, 1);
  EXPECT_EQ(GetObjectA(bold, sizeof lf, &lf) > 0 ? lf.lfWeight : 0, 700);
  EXPECT_NE(f.Font("ＭＳ 明朝", 14, 700, 0, 1), bold);
  f.Delete();
  EXPECT_EQ(f.Font(), nullptr);
  HFONT fresh = f.Font("ＭＳ 明朝", 14, 700, 0, 1);
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(GetObjectType(fresh), (DWORD)OBJ_FONT);
}
