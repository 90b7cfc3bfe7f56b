// Intersections with spline polylines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/sge.h"

namespace {

const double kPi = std::acos(-1.0);

struct Poly {
  std::vector<double> x, y;
};

Poly Reversed(const Poly& p) { return {{p.x.rbegin(), p.x.rend()}, {p.y.rbegin(), p.y.rend()}}; }

// One line segment against one polyline. x and y list the expected meeting points in order, and
// their length is the expected count.
struct LinCase {
  const char* name;
  double p1[2], p2[2];
  Poly spl;
  int result;
  std::vector<double> x, y;
};

// Codes: 1 a true crossing, 2 an end of the segment on the polyline or an overlap along an edge, 3
// a touch at a polyline vertex, 4 no contact. In "vertex_once" the point (0, 0) belongs to two
// edges but must be reported once. An overlap gives 2 with no points, so a caller cannot take a
// count of 0 to mean no contact.
TEST(InterLinSpl, Cases) {
  const LinCase cases[] = {
      {"crossing", {0, -1}, {0, 1}, {{-1, 1, 1}, {0, 0, 2}}, 1, {0}, {0}},
      {"vertex_once", {0, -1}, {0, 1}, {{-1, 0, 1}, {0, 0, 1}}, 3, {0}, {0}},
      {"end_inside_edge", {0, -1}, {0, 0}, {{-1, 1}, {0, 0}}, 2, {0}, {0}},
      {"along_an_edge", {-0.5, 0}, {0.5, 0}, {{-1, 1}, {0, 0}}, 2, {}, {}},
      {"apart", {0, 5}, {0, 6}, {{-1, 1}, {0, 0}}, 4, {}, {}},
      {"two_crossings", {0, -5}, {0, 5}, {{-1, 1, 1, -1}, {-1, -1, 1, 1}}, 1, {0, 0}, {-1, 1}},
  };
  for (const auto& k : cases) {
    double p1[2] = {k.p1[0], k.p1[1]}, p2[2] = {k.p2[0], k.p2[1]}, ox[8], oy[8];
    Poly s = k.spl;
    int count = -9;
    EXPECT_EQ(SGE_InterLinSpl_02(p1, p2, int(s.x.size()), s.x.data(), s.y.data(), &count, ox, oy), k.result) << k.name;
    // Stops the test when the count is wrong, since the loop below would otherwise read past the
    // expected points.
    ASSERT_EQ(count, int(k.x.size())) << k.name;
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(ox[i], k.x[i], 1e-9) << k.name;
      EXPECT_NEAR(oy[i], k.y[i], 1e-9) << k.name;
    }
    // The same result with the spline run backwards.
    Poly r = Reversed(s);
    // Running backwards may change the order of the points, so just the code is compared.
    EXPECT_EQ(SGE_InterLinSpl_02(p1, p2, int(r.x.size()), r.x.data(), r.y.data(), &count, ox, oy), k.result) << k.name;
  }
  double p1[2] = {0, 0}, q[2] = {0.001, 0.001}, p2[2] = {0, 1}, ox[4], oy[4];
  std::vector<double> x = {-1, 1}, y = {0, 0};
  int count = -9;
  // Ends that differ by 0.001 in both coordinates count as one point, and the segment is refused
  // with -1.
  EXPECT_EQ(SGE_InterLinSpl_02(p1, q, 2, x.data(), y.data(), &count, ox, oy), -1);
  EXPECT_EQ(SGE_InterLinSpl_02(p1, p2, 1, x.data(), y.data(), &count, ox, oy), -103);
  EXPECT_EQ(count, -9);  // written only on success
}

// A polyline to be met by a circle or an arc, with the expected code and points. The curve itself
// is fixed by the test that uses the table.
struct CurveCase {
  const char* name;
  Poly spl;
  int result;
  std::vector<double> x, y;
};

// Codes: 1 passes through the circle, 2 tangent to an edge, 3 touches at a vertex, 4 no contact,
// whether the polyline is inside or outside. A vertex on the circle is judged by its neighbours:
// from (-2, 0) through (-1, 0) to (0, 0) the line goes from outside to inside and gives 1, but
// with both neighbours outside it gives 3. A chord with both ends on the circle gives 3 and two
// points.
TEST(InterCirSpl, UnitCircle) {
  const CurveCase cases[] = {
      {"crossing_twice", {{-2, 2}, {0, 0}}, 1, {-1, 1}, {0, 0}},
      {"tangent_edge", {{-2, 2}, {1, 1}}, 2, {0}, {1}},
      {"vertex_from_outside_both_ways", {{-2, -1, -2}, {0, 0, 1}}, 3, {-1}, {0}},
      {"vertex_passing_in", {{-2, -1, 0}, {0, 0, 0}}, 1, {-1}, {0}},
      {"chord_edge", {{-1, 1}, {0, 0}}, 3, {-1, 1}, {0, 0}},
      {"inside", {{-0.5, 0.5}, {0, 0.2}}, 4, {}, {}},
      {"apart", {{3, 5}, {3, 4}}, 4, {}, {}},
  };
  for (const auto& k : cases) {
    Poly s = k.spl;
    double c[2] = {0, 0}, ox[8], oy[8];
    int count = -9;
    EXPECT_EQ(SGE_InterCirSpl_02(c, 1, int(s.x.size()), s.x.data(), s.y.data(), &count, ox, oy), k.result) << k.name;
    ASSERT_EQ(count, int(k.x.size())) << k.name;
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(ox[i], k.x[i], 1e-9) << k.name;
      EXPECT_NEAR(oy[i], k.y[i], 1e-9) << k.name;
    }
  }
  double c[2] = {0, 0}, ox[4], oy[4];
  std::vector<double> x = {-2, 2}, y = {0, 0};
  int count = -9;
  EXPECT_EQ(SGE_InterCirSpl_02(c, 0.001, 2, x.data(), y.data(), &count, ox, oy), -102);
  EXPECT_EQ(count, 0);  // set before anything else
  EXPECT_EQ(SGE_InterCirSpl_02(c, 1, 1, x.data(), y.data(), &count, ox, oy), -103);
}

// A line through the arc's own end is a touch (2), not a crossing. The line y = -0.5 cuts the full
// circle twice, but both points are outside the sweep, so the result is 4.
TEST(InterArcSpl, UpperHalf) {
  // Arc centre (0, 0), radius 1, start 0, sweep π: from (1, 0) to (-1, 0).
  const CurveCase cases[] = {
      {"start_point_crossed_is_a_touch", {{0, 2}, {0, 0}}, 2, {1}, {0}},
      {"crossing", {{0, 0}, {0, 2}}, 1, {0}, {1}},
      {"below_the_arc", {{-2, 2}, {-0.5, -0.5}}, 4, {}, {}},
      {"tangent_on_arc", {{-2, 2}, {1, 1}}, 2, {0}, {1}},
      {"vertex_on_arc_from_outside", {{0, 0, 0.5}, {2, 1, 2}}, 3, {0}, {1}},
  };
  for (const auto& k : cases) {
    Poly s = k.spl;
    double c[2] = {0, 0}, ox[8], oy[8];
    int count = -9;
    EXPECT_EQ(SGE_InterArcSpl_02(c, 1, 0, kPi, int(s.x.size()), s.x.data(), s.y.data(), &count, ox, oy), k.result)
        << k.name;
    ASSERT_EQ(count, int(k.x.size())) << k.name;
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(ox[i], k.x[i], 1e-9) << k.name;
      EXPECT_NEAR(oy[i], k.y[i], 1e-9) << k.name;
    }
  }
  double c[2] = {0, 0}, ox[4], oy[4];
  std::vector<double> x = {0, 2}, y = {0, 0};
  int count = -9;
  // A polyline of one point gives 4 and a count of 0 here, while the full circle refuses it with
  // -103. The ellipse pair differs in the same way: the elliptic arc returns 4 and the full
  // ellipse -104.
  EXPECT_EQ(SGE_InterArcSpl_02(c, 1, 0, kPi, 1, x.data(), y.data(), &count, ox, oy), 4);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SGE_InterArcSpl_02(c, 0.001, 0, kPi, 2, x.data(), y.data(), &count, ox, oy), -102);
  EXPECT_EQ(SGE_InterArcSpl_02(c, 1, -1, kPi, 2, x.data(), y.data(), &count, ox, oy), -103);
  EXPECT_EQ(SGE_InterArcSpl_02(c, 1, 0, 7, 2, x.data(), y.data(), &count, ox, oy), -104);
}

// The half axis b comes from 2·√(1 - 0.8²) = 1.2, so the line y = 1.2 is tangent at the top and y
// = 0 cuts the ellipse at x = ±2.
TEST(InterElpSpl, EllipseAndEllipticArc) {
  // Ellipse centre (0, 0), axis (2, 0), e = 0.8: b = 1.2.
  double c[2] = {0, 0}, ax[2] = {2, 0}, ox[8], oy[8];
  std::vector<double> x = {-5, 5}, y = {0, 0};
  int count = -9;
  ASSERT_EQ(SGE_InterElpSpl_02(c, ax, 0.8, 2, x.data(), y.data(), &count, ox, oy), 1);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(ox[0], -2, 1e-9);
  EXPECT_NEAR(ox[1], 2, 1e-9);
  std::vector<double> tx = {-5, 5}, ty = {1.2, 1.2};
  ASSERT_EQ(SGE_InterElpSpl_02(c, ax, 0.8, 2, tx.data(), ty.data(), &count, ox, oy), 2);
  EXPECT_EQ(count, 1);
  // An elliptic arc over the first quadrant: one crossing.
  ASSERT_EQ(SGE_InterEArcSpl_02(c, ax, 0, kPi / 2, 0.8, 2, x.data(), y.data(), &count, ox, oy), 2);
  // ... which is the arc's start point (2, 0): a touch.
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(ox[0], 2, 1e-9);
  // The line x = 0.5 meets the full ellipse at y of about ±1.16. The first quadrant holds just the
  // upper point, hence one crossing with positive y.
  std::vector<double> vx = {0.5, 0.5}, vy = {-5, 5};
  ASSERT_EQ(SGE_InterEArcSpl_02(c, ax, 0, kPi / 2, 0.8, 2, vx.data(), vy.data(), &count, ox, oy), 1);
  EXPECT_EQ(count, 1);
  EXPECT_GT(oy[0], 0);
  double z[2] = {0, 0};
  // As in the other functions, the code names the position of the bad argument. Start and sweep
  // come before the eccentricity in the arc call, which moves its code from -103 to -105.
  EXPECT_EQ(SGE_InterElpSpl_02(c, z, 0.8, 2, x.data(), y.data(), &count, ox, oy), -102);
  EXPECT_EQ(SGE_InterElpSpl_02(c, ax, 1, 2, x.data(), y.data(), &count, ox, oy), -103);
  EXPECT_EQ(SGE_InterElpSpl_02(c, ax, 0.8, 1, x.data(), y.data(), &count, ox, oy), -104);
  EXPECT_EQ(SGE_InterEArcSpl_02(c, z, 0, 1, 0.8, 2, x.data(), y.data(), &count, ox, oy), -102);
  EXPECT_EQ(SGE_InterEArcSpl_02(c, ax, 7, 1, 0.8, 2, x.data(), y.data(), &count, ox, oy), -103);
  EXPECT_EQ(SGE_InterEArcSpl_02(c, ax, 0, 7, 0.8, 2, x.data(), y.data(), &count, ox, oy), -104);
  EXPECT_EQ(SGE_InterEArcSpl_02(c, ax, 0, 1, 1, 2, x.data(), y.data(), &count, ox, oy), -105);
  EXPECT_EQ(SGE_InterEArcSpl_02(c, ax, 0, 1, 0.8, 1, x.data(), y.data(), &count, ox, oy), 4);
}

// Every edge of A against every edge of B, for comparison with the indexed scan.
int SplSplReference(int nA, double* xA, double* yA, int nB, double* xB, double* yB, int* count, double* ox,
                    double* oy) {
  // The kinds of contact are gathered over all edges of A and ranked at the end: a crossing
  // anywhere outranks an end contact, which outranks a vertex touch.
  bool cross = false, end = false, vertex = false;
  int m = 0;
  double ex[64], ey[64];
  for (int k = 0; k + 1 < nA; ++k) {
    int c = 0;
    double p1[2] = {xA[k], yA[k]}, p2[2] = {xA[k + 1], yA[k + 1]};
    const int r = SGE_InterLinSpl_02(p1, p2, nB, xB, yB, &c, ex, ey);
    // Edges that are refused, for instance because they are too short, are skipped like those that
    // meet nothing. Neither sets a flag.
    if (r < 0 || r == 4) continue;
    (r == 1 ? cross : r == 2 ? end : vertex) = true;
    for (int i = 0; i < c; ++i) {
      // A new point is compared with the first and the last one kept, not with the whole list.
      // Neighbouring edges of A share a vertex, so a meeting there comes up twice in a row, and on
      // a closed polyline the final one can repeat the first.
      bool dup = m > 0 && ((std::fabs(ex[i] - ox[0]) <= 0.001 && std::fabs(ey[i] - oy[0]) <= 0.001) ||
                           (std::fabs(ex[i] - ox[m - 1]) <= 0.001 && std::fabs(ey[i] - oy[m - 1]) <= 0.001));
      if (!dup) {
        ox[m] = ex[i];
        oy[m] = ey[i];
        ++m;
      }
    }
  }
  *count = m;
  return cross ? 1 : end ? 2 : vertex ? 3 : 4;
}

// The two diagonals of a square of side 2 cross at (1, 1). Counts below 2 are refused for either
// polyline, with -101 for the first and -104 for the second.
TEST(InterSplSpl, Cases) {
  std::vector<double> ax = {0, 2}, ay = {0, 2}, bx = {0, 2}, by = {2, 0};
  double px[8], py[8];
  int count = -9;
  ASSERT_EQ(SGE_InterSplSpl_02(2, ax.data(), ay.data(), 2, bx.data(), by.data(), &count, px, py), 1);
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(px[0], 1, 1e-9);
  EXPECT_NEAR(py[0], 1, 1e-9);
  EXPECT_EQ(SGE_InterSplSpl_02(1, ax.data(), ay.data(), 2, bx.data(), by.data(), &count, px, py), -101);
  EXPECT_EQ(SGE_InterSplSpl_02(2, ax.data(), ay.data(), 1, bx.data(), by.data(), &count, px, py), -104);
  // A vertex touch only.
  std::vector<double> cx = {-1, 0, 1}, cy = {1, 0, 1}, dx = {-1, 0, 1}, dy = {-1, 0, -1};
  EXPECT_EQ(SGE_InterSplSpl_02(3, cx.data(), cy.data(), 3, dx.data(), dy.data(), &count, px, py), 3);
  EXPECT_EQ(count, 1);
}

TEST(InterSplSpl, IndexedScanAgreesWithTheFullScan) {
  // Two wavy splines through many points, crossing each other often, with
  // some very short edges where the loose parallel test matters.
  std::vector<double> cx, cy, dx, dy;
  for (int i = 0; i < 21; ++i) {
    cx.push_back(i * 3.0);
    cy.push_back(std::sin(i * 1.3) * 4.0);
    dx.push_back(i * 3.0 + 1.0);
    dy.push_back(std::cos(i * 0.9) * 4.0);
  }
  std::vector<double> ax(211), ay(211), bx(211), by(211);
  std::vector<int> seg(21);
  ASSERT_EQ(SGE_CreateSplin_02(21, cx.data(), cy.data(), 210, ax.data(), ay.data(), seg.data()), 0);
  ASSERT_EQ(SGE_CreateSplin_02(21, dx.data(), dy.data(), 210, bx.data(), by.data(), seg.data()), 0);
  // Short edges: a dense stretch at the start of B lying along A.
  for (int i = 0; i < 20; ++i) {
    // Replaces the first 20 points of B with steps of about 0.003 that start at A's first point.
    // The polyline then jumps back to its own course at point 20.
    bx[i] = ax[0] + 0.003 * i;
    by[i] = ay[0] + 0.0001 * i;
  }
  std::vector<double> o1(2000), p1(2000), o2(2000), p2(2000);
  int c1 = -9, c2 = -9;
  const int r1 = SGE_InterSplSpl_02(211, ax.data(), ay.data(), 211, bx.data(), by.data(), &c1, o1.data(), p1.data());
  const int r2 = SplSplReference(211, ax.data(), ay.data(), 211, bx.data(), by.data(), &c2, o2.data(), p2.data());
  EXPECT_EQ(r1, r2);
  ASSERT_EQ(c1, c2);
  // Guards against a pass in which both scans find next to nothing.
  EXPECT_GT(c1, 5);
  for (int i = 0; i < c1; ++i) {
    // Exact equality, position by position: the indexed scan must visit the meetings in the same
    // order as the full scan, because the order decides which duplicates are dropped.
    EXPECT_EQ(o1[i], o2[i]) << i;
    EXPECT_EQ(p1[i], p2[i]) << i;
  }
}

// The zigzag alternates between y = 0 and y = 1 over 24 edges, so the line y = 0.5 meets it 24
// times, at x = 0.5, 1.5 and so on up to 23.5. One edge of A with that many meetings gives -2, and
// count keeps its old value.
TEST(InterSplSpl, AnEdgeMeetingMoreThanTenTimesIsRefused) {
  // A long edge across a zigzag of twelve teeth.
  std::vector<double> ax = {-1, 25}, ay = {0.5, 0.5}, bx, by;
  for (int i = 0; i <= 24; ++i) {
    bx.push_back(i);
    by.push_back(i % 2);
  }
  std::vector<double> ox(64), oy(64);
  int count = -9;
  EXPECT_EQ(
      SGE_InterSplSpl_02(2, ax.data(), ay.data(), int(bx.size()), bx.data(), by.data(), &count, ox.data(), oy.data()),
      -2);
  EXPECT_EQ(count, -9);
  // Split into short edges, the same meeting is fine.
  std::vector<double> sx, sy;
  // Unit edges from x = -1 to 25 have at most one meeting each, so no edge comes near the limit
  // and all 24 points are returned.
  for (int i = 0; i <= 26; ++i) {
    sx.push_back(-1 + i);
    sy.push_back(0.5);
  }
  EXPECT_EQ(SGE_InterSplSpl_02(int(sx.size()), sx.data(), sy.data(), int(bx.size()), bx.data(), by.data(), &count,
                               ox.data(), oy.data()),
            1);
  EXPECT_EQ(count, 24);
}

}  // namespace
