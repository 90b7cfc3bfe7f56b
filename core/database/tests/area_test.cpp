// Closed-area detection: the loop round a picked point, the cases that find
// none, the type filter, and the drawings where only the region's own
// elements may be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "core/database/tests/drawfixture.h"

namespace {

struct Piece {
  char kind;
  double v[6];
};

class AreaTest : public fixture::Drawing {
 protected:
  std::vector<Piece> Outline() {
    std::vector<Piece> out;
    if (f->StartAreaData() != 0) return out;
    for (;;) {
      Piece p{};
      p.kind = f->GetAreaData(p.v);
      if (p.kind == 0) break;
      out.push_back(p);
    }
    return out;
  }
  // The outline is one chain of lines from corner to corner, closed.
  void ExpectClosedLines(const std::vector<Piece>& o) {
    ASSERT_FALSE(o.empty());
    for (size_t i = 0; i < o.size(); ++i) {
      ASSERT_EQ(o[i].kind, 2);
      const Piece& n = o[(i + 1) % o.size()];
      EXPECT_NEAR(o[i].v[2], n.v[0], 1e-6);
      EXPECT_NEAR(o[i].v[3], n.v[1], 1e-6);
    }
  }
};

TEST_F(AreaTest, RoomOfFourLinesIsWalkedClockwiseFromThePickedSide) {
  LONG bottom = Seg(0, 0, 10, 0);
  Seg(10, 0, 10, 10);
  Seg(10, 10, 0, 10);
  Seg(0, 10, 0, 0);
  ASSERT_EQ(f->CreateArea(bottom, 0, 5, 5, nullptr, 0), 0);
  std::vector<Piece> o = Outline();
  ASSERT_EQ(o.size(), 4u);
  ExpectClosedLines(o);
  // The bottom first, walked with the point on its right: from (10, 0) to
  // (0, 0), then up the left side.
  EXPECT_NEAR(o[0].v[0], 10, 1e-9);
  EXPECT_NEAR(o[0].v[2], 0, 1e-9);
  EXPECT_NEAR(o[1].v[3], 10, 1e-9);
  EXPECT_EQ(f->GetAreaData(nullptr), 0);
}

TEST_F(AreaTest, APointOnThePickedEdgeFindsTheAreaBesideIt) {
  // A click snapped onto an edge lies on the loop itself; the area is the
  // one beside the edge, whichever way the edge runs.
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
  } cases[] = {{"bottom drawn to the right", 0, 0, 10, 0}, {"bottom drawn to the left", 10, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONG bottom = Seg(c.x1, c.y1, c.x2, c.y2);
    LONG sides[3] = {Seg(10, 0, 10, 10), Seg(10, 10, 0, 10), Seg(0, 10, 0, 0)};
    ASSERT_EQ(f->CreateArea(bottom, 0, 5, 0, nullptr, 0), 0);
    std::vector<Piece> o = Outline();
    ASSERT_EQ(o.size(), 4u);
    ExpectClosedLines(o);
    f->DeletePrim(bottom);
    for (LONG s : sides) f->DeletePrim(s);
  }
  // An edge that bounds nothing still gives none.
  LONG open = Seg(100, 100, 110, 100);
  Seg(110, 100, 110, 110);
  EXPECT_EQ(f->CreateArea(open, 0, 105, 100, nullptr, 0), -1);
  EXPECT_NE(f->StartAreaData(), 0);
}

TEST_F(AreaTest, DiagonalSplitsTheRoomAndAPointOutsideTheLoopGivesNone) {
  LONG bottom = Seg(0, 0, 10, 0);
  Seg(10, 0, 10, 10);
  Seg(10, 10, 0, 10);
  Seg(0, 10, 0, 0);
  Seg(0, 0, 10, 10);
  ASSERT_EQ(f->CreateArea(bottom, 0, 7, 3, nullptr, 0), 0);
  std::vector<Piece> o = Outline();
  ASSERT_EQ(o.size(), 3u);
  ExpectClosedLines(o);
  // The loop closed on the bottom's other side does not hold (3, 7).
  EXPECT_EQ(f->CreateArea(bottom, 0, 3, 7, nullptr, 0), -1);
}

TEST_F(AreaTest, CircleCutByALineThroughItsCentre) {
  LONG c = Circle(0, 0, 10);
  Seg(-20, 0, 20, 0);
  ASSERT_EQ(f->CreateArea(c, 0, 0, 5, nullptr, 0), 0);
  std::vector<Piece> o = Outline();
  ASSERT_EQ(o.size(), 2u);
  EXPECT_TRUE((o[0].kind == 5 && o[1].kind == 2) || (o[0].kind == 2 && o[1].kind == 5));
  // A lone circle never joins another piece.
  LONG lone = Circle(100, 100, 5);
  EXPECT_EQ(f->CreateArea(lone, 0, 100, 100, nullptr, 0), -1);
}

TEST_F(AreaTest, TypeFilterRefusingThePickedPrimGivesAnEmptyOutline) {
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG bottom = Seg(0, 0, 10, 0);
  Seg(10, 0, 10, 10);
  Seg(10, 10, 0, 10);
  Seg(0, 10, 0, 0);
  int other = 7;
  EXPECT_EQ(f->CreateArea(bottom, 0, 5, 5, &other, 1), 0);
  EXPECT_EQ(f->StartAreaData(), -1);
  int own = f->ObjectAt(o)->Type;
  EXPECT_EQ(f->CreateArea(bottom, 0, 5, 5, &own, 1), 0);
  EXPECT_EQ(Outline().size(), 4u);
}

// A grid of 101 by 101 lines 10 apart: the middle cell is found, a point
// outside the grid finds nothing and the search ends at once.
TEST_F(AreaTest, MiddleCellOfAHundredByHundredGrid) {
  std::vector<LONG> rows;
  for (int i = 0; i <= 100; ++i) rows.push_back(Seg(0, i * 10, 1000, i * 10));
  for (int i = 0; i <= 100; ++i) Seg(i * 10, 0, i * 10, 1000);
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(f->CreateArea(rows[50], 0, 505, 505, nullptr, 0), 0);
  std::vector<Piece> o = Outline();
  ASSERT_EQ(o.size(), 4u);
  ExpectClosedLines(o);
  for (const Piece& p : o) {
    EXPECT_GE(std::fmin(p.v[0], p.v[2]), 500 - 1e-6);
    EXPECT_LE(std::fmax(p.v[0], p.v[2]), 510 + 1e-6);
    EXPECT_GE(std::fmin(p.v[1], p.v[3]), 500 - 1e-6);
    EXPECT_LE(std::fmax(p.v[1], p.v[3]), 510 + 1e-6);
  }
  // Below the grid the walk follows its outside, longer than any outline:
  // no area either way.
  EXPECT_LT(f->CreateArea(rows[0], 0, 505, -50, nullptr, 0), 0);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(secs, 60.0);  // bounded, not a hang
}

TEST_F(AreaTest, RoomAmongAHundredThousandFarAwayPrims) {
  for (int i = 0; i < 100000; ++i) {
    const double x = 100000 + (i % 300) * 50, y = 100000 + (i / 300) * 50;
    Seg(x, y, x + 20, y + 20);
  }
  LONG bottom = Seg(0, 0, 10, 0);
  Seg(10, 0, 10, 10);
  Seg(10, 10, 0, 10);
  Seg(0, 10, 0, 0);
  ASSERT_EQ(f->CreateArea(bottom, 0, 5, 5, nullptr, 0), 0);
  EXPECT_EQ(Outline().size(), 4u);
  // The same with every prim walked gives the same outline.
  CAD_PrimIndexOn = false;
  ASSERT_EQ(f->CreateArea(bottom, 0, 5, 5, nullptr, 0), 0);
  CAD_PrimIndexOn = true;
  EXPECT_EQ(Outline().size(), 4u);
}

}  // namespace
