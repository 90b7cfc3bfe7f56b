// Hidden-line processing: shared edges of abutting prims dropped, lines cut
// exactly at a partner's edges, hide levels, prims wholly hidden, and the
// pattern hatching of a prim cut with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/database/tests/drawfixture.h"

namespace {

struct Seg2 {
  double x1, y1, x2, y2;
};

class HiddenLineTest : public fixture::Drawing {
 protected:
  // The line pieces of a prim's result, each as a move and a line.
  std::vector<Seg2> Result(LONG p) {
    std::vector<Seg2> out;
    const CAD_PrimRec r = Prim(p);
    for (LONG k = 0; k + 1 < r.EnvCount; k += 2) {
      CAD_PointRec a, b;
      f->GetPointAt(1, r.EnvStart + k, &a);
      f->GetPointAt(1, r.EnvStart + k + 1, &b);
      out.push_back({a.X, a.Y, b.X, b.Y});
    }
    return out;
  }
  void Flags(LONG p, uint16_t flags) { f->PrimAt(p)->Flags |= flags; }
  // The line pieces of a prim's result that are hatching, or that are not.
  std::vector<Seg2> Pieces(LONG p, bool hatching) {
    std::vector<Seg2> out;
    const CAD_PrimRec r = Prim(p);
    const std::vector<Seg2> all = Result(p);
    for (size_t k = 0; k < all.size(); ++k) {
      CAD_PointRec a;
      f->GetPointAt(1, r.EnvStart + LONG(k) * 2, &a);
      if (((a.Code & HATCHING_DATA) != 0) == hatching) out.push_back(all[k]);
    }
    return out;
  }
  // Pattern id with one horizontal line a cell long, rows dy apart from
  // y = y0 (real size, so one unit is one unit of the drawing).
  void Stripes(int16_t id, double dx, double dy, double y0) {
    CAD_PatternStruct pat{};
    std::strcpy(pat.Name, "stripes");
    pat.Id = id;
    pat.SizeType = 1;
    pat.RepeatX = dx;
    pat.RepeatY = dy;
    pat.StartY = y0;
    pat.Place = 0x10;
    if (f->m_patterns.Modify(&pat) < 0) f->m_patterns.Set(&pat, -1);
    CAD_PatFormStruct line{};
    line.FormatId = id;
    line.Kind = 1;
    line.Value[2] = dx;
    f->m_patterns.SetFormat(&line, f->m_patterns.CountFormat());
  }
  LONG Hatched(double x1, double y1, double x2, double y2, int16_t id) {
    LONG p = Rect(x1, y1, x2, y2);
    f->PrimAt(p)->Pattern = id;
    return p;
  }
  static bool Covers(const std::vector<Seg2>& s, double x1, double y1, double x2, double y2) {
    for (const Seg2& e : s)
      if ((std::fabs(e.x1 - x1) < 1e-6 && std::fabs(e.y1 - y1) < 1e-6 && std::fabs(e.x2 - x2) < 1e-6 &&
           std::fabs(e.y2 - y2) < 1e-6) ||
          (std::fabs(e.x1 - x2) < 1e-6 && std::fabs(e.y1 - y2) < 1e-6 && std::fabs(e.x2 - x1) < 1e-6 &&
           std::fabs(e.y2 - y1) < 1e-6))
        return true;
    return false;
  }
  static bool OnLine(const std::vector<Seg2>& s, double x) {
    for (const Seg2& e : s)
      if (std::fabs(e.x1 - x) < 1e-6 && std::fabs(e.x2 - x) < 1e-6) return true;
    return false;
  }
};

TEST_F(HiddenLineTest, AbuttingRectanglesLoseTheirSharedEdge) {
  LONG a = Rect(0, 0, 10, 10), b = Rect(10, 0, 20, 10);
  Flags(a, PRIM_HIDE_MYSELF | PRIM_HIDE_PARTNER);
  Flags(b, PRIM_HIDE_MYSELF | PRIM_HIDE_PARTNER);
  ASSERT_EQ(f->HideProcess(), 1);
  const std::vector<Seg2> ra = Result(a), rb = Result(b);
  EXPECT_FALSE(OnLine(ra, 10));
  EXPECT_FALSE(OnLine(rb, 10));
  EXPECT_TRUE(Covers(ra, 0, 0, 10, 0));
  EXPECT_TRUE(Covers(ra, 0, 10, 0, 0));
  EXPECT_TRUE(Covers(rb, 20, 0, 20, 10));
  EXPECT_EQ(ra.size(), 3u);
  EXPECT_EQ(rb.size(), 3u);
}

TEST_F(HiddenLineTest, LineIsCutExactlyAtThePartnersEdges) {
  LONG line = Seg(-10, 5, 30, 5), box = Rect(0, 0, 10, 10);
  Flags(line, PRIM_HIDE_MYSELF);
  Flags(box, PRIM_HIDE_PARTNER);
  ASSERT_EQ(f->HideProcess(), 1);
  const std::vector<Seg2> r = Result(line);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(Covers(r, -10, 5, 0, 5));
  EXPECT_TRUE(Covers(r, 10, 5, 30, 5));
  // The partner itself, not hiding itself, keeps no result.
  EXPECT_EQ(Prim(box).EnvStart, -1);
}

TEST_F(HiddenLineTest, LevelsDecideWhoCutsWhomAndAHiddenPrimDrawsNothing) {
  LONG low = Seg(-10, 5, 30, 5), high = Rect(0, 0, 10, 10), inner = Seg(2, 2, 8, 8);
  Flags(low, PRIM_HIDE_MYSELF);
  Flags(high, PRIM_HIDE_MYSELF | PRIM_HIDE_PARTNER);
  Flags(inner, PRIM_HIDE_MYSELF);
  f->SetCurPrim(high);
  f->SetHideLevel(12);
  // A partner of a lower level than the prim does not cut it.
  f->SetCurPrim(low);
  f->SetHideLevel(20);
  ASSERT_EQ(f->HideProcess(), 1);
  EXPECT_EQ(Result(low).size(), 1u);
  EXPECT_GE(Prim(inner).EnvStart, 0);
  EXPECT_EQ(Prim(inner).EnvCount, 0);
}

TEST_F(HiddenLineTest, AnOpenPartnerHidesNothing) {
  LONG line = Seg(-10, 5, 30, 5);
  LONG open = f->InsertPrim();
  f->SetCurPrim(open);
  f->DrawMove(0, 0);
  f->DrawLineTo(10, 0);
  f->DrawLineTo(10, 10);
  f->DrawLineTo(0, 10);
  Boxed(open);
  Flags(line, PRIM_HIDE_MYSELF);
  Flags(open, PRIM_HIDE_PARTNER);
  ASSERT_EQ(f->HideProcess(), 1);
  EXPECT_EQ(Result(line).size(), 1u);
}

// Stripes at y = 1, 3, 5, 7, 9 over 10 by 10 squares, one case beside the
// other; a partner covers the right half of its square and beyond.
TEST_F(HiddenLineTest, HatchingOfAPrimThatHidesItselfIsCutWithIt) {
  Stripes(7, 1, 2, 1);
  Stripes(8, 1, 2, 1);
  struct Case {
    const char* name;
    bool partner;
    int16_t pattern;   // the partner's
    double visibleTo;  // where each hatch line ends, from the square's left
  } cases[] = {
      {"alone", false, 0, 10},
      {"covered by a partner", true, 0, 5},
      {"covered by a partner of another pattern", true, 8, 5},
      {"covered by a partner of the same pattern", true, 7, 10},
  };
  std::vector<LONG> squares;
  double x = 0;
  for (const Case& c : cases) {
    LONG a = Hatched(x, 0, x + 10, 10, 7);
    Flags(a, PRIM_HIDE_MYSELF);
    squares.push_back(a);
    if (c.partner) Flags(Hatched(x + 5, -5, x + 15, 15, c.pattern), PRIM_HIDE_PARTNER);
    x += 40;
  }
  ASSERT_EQ(f->HideProcess(), 1);
  x = 0;
  for (size_t i = 0; i < squares.size(); ++i, x += 40) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::vector<Seg2> hatch = Pieces(squares[i], true);
    ASSERT_EQ(hatch.size(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(Covers(hatch, x, 1 + 2 * k, x + c.visibleTo, 1 + 2 * k)) << k;
    // The outline is cut as before: its right edge goes under the partner.
    EXPECT_EQ(OnLine(Pieces(squares[i], false), x + 10), !c.partner);
  }
}

TEST_F(HiddenLineTest, HatchingStoredInThePrimIsNotHatchedAgain) {
  Stripes(7, 1, 2, 1);
  LONG a = Hatched(0, 0, 10, 10, 7);
  f->SetCurPrim(a);
  ASSERT_EQ(f->DrawHatching(0.0), 0);
  ASSERT_TRUE(Prim(a).Flags & PRIM_HATCHING);
  Flags(a, PRIM_HIDE_MYSELF);
  ASSERT_EQ(f->HideProcess(), 1);
  // Once, as the stored lines after the outline, not twice.
  EXPECT_EQ(Pieces(a, true).size(), 5u);
  EXPECT_EQ(Pieces(a, false).size(), 4u);
}

TEST_F(HiddenLineTest, HatchingOfADamagedOrEmptyOutlineAddsNothing) {
  Stripes(7, 1, 2, 1);
  Stripes(9, 1e-4, 1e-4, 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    int16_t pattern;
    std::vector<char> kinds;
    std::vector<double> values;
  } cases[] = {
      {"no segments", 7, {}, {}},
      {"an unknown segment kind", 7, {1, 9, 1}, {0, 0, 10, 0, 10, 10}},
      {"a vertex that is no number", 7, {1, 1, 1, 1}, {0, 0, nan, 0, 10, 10, 0, 0}},
      {"a lattice of 10^16 cells", 9, {1, 1, 1, 1, 1}, {0, 0, 1e4, 0, 1e4, 1e4, 0, 1e4, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAD_PrimRec prim{};
    prim.Pattern = c.pattern;
    std::vector<CAD_HidePiece> pieces;
    f->HideHatching(&prim, int(c.kinds.size()), c.kinds.data(), c.values.data(), 1.0, &pieces);
    EXPECT_TRUE(pieces.empty());
  }
  // The same call over a whole square hatches it.
  CAD_PrimRec prim{};
  prim.Pattern = 7;
  const char kinds[5] = {1, 1, 1, 1, 1};
  const double values[10] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
  std::vector<CAD_HidePiece> pieces;
  f->HideHatching(&prim, 5, kinds, values, 1.0, &pieces);
  ASSERT_EQ(pieces.size(), 5u);
  for (const CAD_HidePiece& p : pieces) EXPECT_EQ(p.Kind, 11);
}

}  // namespace
