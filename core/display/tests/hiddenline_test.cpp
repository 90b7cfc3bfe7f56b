// Hidden-line processing: shared edges of abutting prims dropped, lines cut
// exactly at a partner's edges, hide levels, prims wholly hidden.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/database/tests/drawfixture.h"

namespace {

// Each test draws a few prims, flags them as hiding themselves, as partners that hide others, or
// as both, and runs HideProcess once over the drawing. The pieces left of a prim are then read
// back as Seg2 values and compared by their end points, so flags and levels have to be set before
// the run.
struct Seg2 {
  double x1, y1, x2, y2;
};

class HiddenLineTest : public fixture::Drawing {
 protected:
  // The line pieces of a prim's result, each as a move and a line.
  std::vector<Seg2> Result(LONG p) {
    std::vector<Seg2> out;
    const CAD_PrimRec r = Prim(p);
    // Points come in pairs, so four points give two pieces; a count of 0 gives an empty vector.
    for (LONG k = 0; k + 1 < r.EnvCount; k += 2) {
      CAD_PointRec a, b;
      f->GetPointAt(1, r.EnvStart + k, &a);
      f->GetPointAt(1, r.EnvStart + k + 1, &b);
      out.push_back({a.X, a.Y, b.X, b.Y});
    }
    return out;
  }
  // Adds to the flags the prim already has.
  void Flags(LONG p, uint16_t flags) { f->PrimAt(p)->Flags |= flags; }
  // Matches one whole piece in either direction; a longer piece that merely contains the wanted
  // one does not count.
  static bool Covers(const std::vector<Seg2>& s, double x1, double y1, double x2, double y2) {
    for (const Seg2& e : s)
      if ((std::fabs(e.x1 - x1) < 1e-6 && std::fabs(e.y1 - y1) < 1e-6 && std::fabs(e.x2 - x2) < 1e-6 &&
           std::fabs(e.y2 - y2) < 1e-6) ||
          (std::fabs(e.x1 - x2) < 1e-6 && std::fabs(e.y1 - y2) < 1e-6 && std::fabs(e.x2 - x1) < 1e-6 &&
           std::fabs(e.y2 - y1) < 1e-6))
        return true;
    return false;
  }
  // Both ends must lie at x, so the side from (0, 0) to (10, 0) is not on x = 10 though it touches
  // it.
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
  // Four sides less the shared one; a side split in two would also fail here.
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
  // The level goes to the current prim. The line now has 20 against the rectangle's 12, so it
  // stays one piece.
  f->SetHideLevel(20);
  ASSERT_EQ(f->HideProcess(), 1);
  EXPECT_EQ(Result(low).size(), 1u);
  // A start of 0 or more with a count of 0 means processed but wholly hidden, unlike the -1 of a
  // prim without a result.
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
  // The side back to (0, 0) is left out; closed, this square would cut the line in two.
  f->DrawLineTo(0, 10);
  Boxed(open);
  Flags(line, PRIM_HIDE_MYSELF);
  Flags(open, PRIM_HIDE_PARTNER);
  ASSERT_EQ(f->HideProcess(), 1);
  EXPECT_EQ(Result(line).size(), 1u);
}

}  // namespace
