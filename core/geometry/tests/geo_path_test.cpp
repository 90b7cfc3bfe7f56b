// Kind-coded paths: boxes, inside tests and the cuts of segments and arcs,
// on outlines of lines, arcs, circles and ellipses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/geo_path.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A path built segment by segment.
struct Path {
  std::vector<char> kinds;
  std::vector<double> values;
  Path& V(double x, double y) { return Add(1, {x, y}); }
  Path& Arc(double cx, double cy, double r, double s, double w) { return Add(2, {cx, cy, r, s, w}); }
  Path& Circle(double cx, double cy, double r) { return Add(3, {cx, cy, r}); }
  Path& EArc(double cx, double cy, double ax, double ay, double s, double w, double e) {
    return Add(4, {cx, cy, ax, ay, s, w, e});
  }
  Path& Ellipse(double cx, double cy, double ax, double ay, double e) { return Add(5, {cx, cy, ax, ay, e}); }
  Path& Add(char k, std::initializer_list<double> v) {
    kinds.push_back(k);
    values.insert(values.end(), v);
    return *this;
  }
  int n() const { return int(kinds.size()); }
  bool In(double x, double y) const {
    double p[2] = {x, y};
    return GEO_PntInPath(p, n(), kinds.data(), values.data()) == 1;
  }
  std::vector<double> CutX(double x1, double y1, double x2, double y2, int cap = 100) const {
    double p1[2] = {x1, y1}, p2[2] = {x2, y2};
    std::vector<double> xs(cap), ys(cap);
    int m = 0;
    EXPECT_EQ(GEO_InterLinPath(p1, p2, n(), kinds.data(), values.data(), &m, xs.data(), ys.data(), cap), 0);
    xs.resize(m);
    return xs;
  }
};

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

Path Square() { return Path().V(0, 0).V(10, 0).V(10, 10).V(0, 10).V(0, 0); }
// A "D": the left edge and a half circle of radius 5 bulging right.
Path DShape() { return Path().V(0, -5).Arc(0, 0, 5, -kPi / 2 + 2 * kPi, kPi).V(0, -5); }
// A "U": concave from above.
Path UShape() { return Path().V(0, 0).V(30, 0).V(30, 20).V(20, 20).V(20, 10).V(10, 10).V(10, 20).V(0, 20).V(0, 0); }

TEST(GeoPath, PointsInsideAndOutside) {
  struct Case {
    const char* name;
    Path path;
    double x, y;
    bool in;
  } const cases[] = {
      {"square_inside", Square(), 5, 5, true},
      {"square_outside", Square(), 15, 5, false},
      {"square_level_with_a_corner", Square(), -1, 10, false},
      {"u_in_a_leg", UShape(), 5, 15, true},
      {"u_in_the_notch", UShape(), 15, 15, false},
      {"u_in_the_base", UShape(), 15, 5, true},
      {"d_inside_the_bulge", DShape(), 4, 0, true},
      {"d_beyond_the_bulge", DShape(), 5.5, 0, false},
      {"d_left_of_it", DShape(), -1, 0, false},
      {"circle_inside", Path().Circle(0, 0, 3), 2, 2, true},
      {"circle_outside", Path().Circle(0, 0, 3), 2.2, 2.2, false},
      // A turned ellipse: semi-axes 10 along the diagonal and 6 across it.
      {"ellipse_along_the_axis", Path().Ellipse(0, 0, 10 / std::sqrt(2.0), 10 / std::sqrt(2.0), 0.8), 6.5, 6.5, true},
      {"ellipse_across_the_axis", Path().Ellipse(0, 0, 10 / std::sqrt(2.0), 10 / std::sqrt(2.0), 0.8), -4.5, 4.5, false},
      // Two separate figures and a figure inside another (a hole).
      {"second_of_two_circles", Path().Circle(0, 0, 1).Circle(10, 0, 1), 10, 0.5, true},
      {"inside_the_hole", Path().Circle(0, 0, 5).Circle(0, 0, 2), 1, 0, false},
      {"in_the_ring", Path().Circle(0, 0, 5).Circle(0, 0, 2), 3, 0, true},
      // A run left open is closed back to its first point.
      {"open_run_closed", Path().V(0, 0).V(10, 0).V(10, 10), 7, 3, true},
      // Half an ellipse (axis 10 along x, minor 6), closed by its diameter.
      {"elliptic_half_inside", Path().EArc(0, 0, 10, 0, 0, kPi, 0.8).V(10, 0), 0, 5.5, true},
      {"elliptic_half_outside", Path().EArc(0, 0, 10, 0, 0, kPi, 0.8).V(10, 0), 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.path.In(c.x, c.y), c.in);
  }
}

TEST(GeoPath, BoxTakesTheCurvesExtents) {
  double lo[2], hi[2], mid[2];
  Path d = DShape();
  ASSERT_EQ(GEO_PathBox(d.n(), d.kinds.data(), d.values.data(), lo, hi, mid), 0);
  EXPECT_NEAR(lo[0], 0, 1e-9);
  EXPECT_NEAR(hi[0], 5, 1e-9);  // the bulge's rightmost point, not an end
  EXPECT_NEAR(lo[1], -5, 1e-9);
  EXPECT_NEAR(hi[1], 5, 1e-9);
  EXPECT_NEAR(mid[0], 2.5, 1e-9);
  Path e = Path().Ellipse(1, 2, 0, 10, 0.8);  // upright: 6 wide either side, 10 high
  ASSERT_EQ(GEO_PathBox(e.n(), e.kinds.data(), e.values.data(), lo, hi, mid), 0);
  EXPECT_NEAR(lo[0], -5, 1e-9);
  EXPECT_NEAR(hi[0], 7, 1e-9);
  EXPECT_NEAR(lo[1], -8, 1e-9);
  EXPECT_NEAR(hi[1], 12, 1e-9);
  lo[0] = 123;
  EXPECT_EQ(GEO_PathBox(0, nullptr, nullptr, lo, hi, mid), -1);
  EXPECT_EQ(lo[0], 123);  // untouched
}

TEST(GeoPath, SegmentCutListsEndsAndCrossingsInOrder) {
  // Across the U from left to right: in at 0, out at 10, in at 20, out at 30.
  ExpectNear(UShape().CutX(-5, 15, 35, 15), {-5, 0, 10, 20, 30, 35});
  // From right to left the order follows the segment.
  ExpectNear(UShape().CutX(35, 15, -5, 15), {35, 30, 20, 10, 0, -5});
  // Through the D's bulge.
  std::vector<double> d = DShape().CutX(-2, 3, 8, 3);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_NEAR(d[1], 0, 1e-9);
  EXPECT_NEAR(d[2], 4, 1e-9);
  // No crossing: the two ends.
  ExpectNear(Square().CutX(20, 0, 30, 0), {20, 30});
  // A segment through a corner meets two edges there: one crossing.
  ExpectNear(Square().CutX(-5, -5, 5, 5), {-5, 0, 5});
}

TEST(GeoPath, FullCutListEndsOnAWholePiece) {
  // A comb of 60 teeth crosses a line 120 times; a list of 11 keeps the first
  // ten crossings and ends there rather than at the far end.
  Path comb;
  comb.V(0, 0);
  for (int i = 0; i < 60; ++i) comb.V(2 * i, 10).V(2 * i + 1, 10).V(2 * i + 1, 0).V(2 * i + 2, 0);
  comb.V(120, -5).V(0, -5).V(0, 0);
  std::vector<double> xs = comb.CutX(-1, 5, 130, 5, 11);
  ASSERT_EQ(xs.size(), 11u);
  EXPECT_EQ(xs.front(), -1);
  EXPECT_NEAR(xs.back(), 9, 1e-9);  // the tenth crossing, not 130
  // A bad capacity or kind fails.
  double p1[2] = {0, 0}, p2[2] = {1, 1}, x[2], y[2];
  int m = 0;
  EXPECT_EQ(GEO_InterLinPath(p1, p2, comb.n(), comb.kinds.data(), comb.values.data(), &m, x, y, 1), -1);
  char bad = 9;
  double v[2] = {0, 0};
  EXPECT_EQ(GEO_InterLinPath(p1, p2, 1, &bad, v, &m, x, y, 2), -1);
}

TEST(GeoPath, ArcCutIntoPiecesAlongItsSweep) {
  double c[2] = {5, 0}, s[100], e[100], w[100];
  int m = 0;
  // A circle of radius 2 round (5, 0) against the square's bottom edge y = 0:
  // crossings at angles 0 and pi.
  Path sq = Square();
  ASSERT_EQ(GEO_InterArcPath(c, 2, 0, 2 * kPi, sq.n(), sq.kinds.data(), sq.values.data(), &m, s, e, w), 0);
  ASSERT_EQ(m, 2);
  EXPECT_NEAR(s[0], 0, 1e-9);
  EXPECT_NEAR(w[0], kPi, 1e-9);
  EXPECT_NEAR(s[1], kPi, 1e-9);
  EXPECT_NEAR(e[1], 0, 1e-9);
  // A clockwise arc from pi/2 down to -pi/2 (through 0) keeps its direction.
  ASSERT_EQ(GEO_InterArcPath(c, 2, kPi / 2, -kPi, sq.n(), sq.kinds.data(), sq.values.data(), &m, s, e, w), 0);
  ASSERT_EQ(m, 2);
  EXPECT_NEAR(s[0], kPi / 2, 1e-9);
  EXPECT_NEAR(w[0], -kPi / 2, 1e-9);
  EXPECT_NEAR(e[0], 0, 1e-9);
  EXPECT_NEAR(w[1], -kPi / 2, 1e-9);
  // Against a circle and an ellipse.
  Path circle = Path().Circle(8, 0, 2);  // meets the circle round (5, 0) r 2 where x = 6.5
  ASSERT_EQ(GEO_InterArcPath(c, 2, 0, 2 * kPi, circle.n(), circle.kinds.data(), circle.values.data(), &m, s, e, w), 0);
  ASSERT_EQ(m, 3);
  EXPECT_NEAR(5 + 2 * std::cos(e[0]), 6.5, 1e-9);
  double o[2] = {0, 0};
  Path ell = Path().Ellipse(0, 0, 10, 0, 0.8);  // semi-axes 10 and 6: a circle of 8 meets it 4 times
  ASSERT_EQ(GEO_InterArcPath(o, 8, 0, 2 * kPi, ell.n(), ell.kinds.data(), ell.values.data(), &m, s, e, w), 0);
  EXPECT_EQ(m, 5);
  // The list is bounded.
  ASSERT_EQ(GEO_InterArcPath(o, 8, 0, 2 * kPi, ell.n(), ell.kinds.data(), ell.values.data(), &m, s, e, w, 2), 0);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(GEO_InterArcPath(o, 0, 0, 1, ell.n(), ell.kinds.data(), ell.values.data(), &m, s, e, w), -1);
}

}  // namespace
