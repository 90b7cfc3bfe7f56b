#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/display/tests/plotfixture.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_boxes.h"

namespace {

constexpr double kPi = 3.141592654;

struct Box {
  double xmin = 1e10, ymin = 1e10, xmax = -1e10, ymax = -1e10;
};

struct ArcBoxCase {
  const char* name;
  double start, sweep;
  double xmin, ymin, xmax, ymax;  // of the unit arc about (0, 0)
};

TEST(GeoShapes, ArcBoxesTakeTheAxisPointsTheArcPasses) {
  const ArcBoxCase cases[] = {
      {"lower_half_ccw", kPi, kPi, -1, -1, 1, 0},
      {"lower_half_cw", 0.0, -kPi, -1, -1, 1, 0},
      {"across_zero_ccw", 5.5, 1.5, std::cos(5.5), std::sin(5.5), 1, std::sin(0.716814693)},
      {"across_zero_cw", 0.716814693, -1.5, std::cos(5.5), std::sin(5.5), 1, std::sin(0.716814693)},
      {"first_quarter_inside", 0.2, 1.0, std::cos(1.2), std::sin(0.2), std::cos(0.2), std::sin(1.2)},
      {"whole_turn_cw", 1.0, -6.283185307, -1, -1, 1, 1},
  };
  for (const ArcBoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    Box b;
    GEO_BoxArc(0, 0, 1, c.start, c.sweep, &b.xmin, &b.ymin, &b.xmax, &b.ymax);
    EXPECT_NEAR(b.xmin, c.xmin, 1e-9);
    EXPECT_NEAR(b.ymin, c.ymin, 1e-9);
    EXPECT_NEAR(b.xmax, c.xmax, 1e-9);
    EXPECT_NEAR(b.ymax, c.ymax, 1e-9);
    // The same arc stored the other way round has the same box.
    Box r;
    const double end = c.start + c.sweep;
    GEO_BoxArc(0, 0, 1, end < 0 ? end + 6.283185307 : end, -c.sweep, &r.xmin, &r.ymin, &r.xmax, &r.ymax);
    EXPECT_NEAR(r.xmin, b.xmin, 1e-9);
    EXPECT_NEAR(r.ymin, b.ymin, 1e-9);
    EXPECT_NEAR(r.xmax, b.xmax, 1e-9);
    EXPECT_NEAR(r.ymax, b.ymax, 1e-9);
  }
}

TEST(GeoShapes, BoxesOnlyWiden) {
  Box b;
  b.xmin = -5;
  b.ymin = -5;
  b.xmax = 5;
  b.ymax = 5;
  GEO_BoxCir(0, 0, 2, &b.xmin, &b.ymin, &b.xmax, &b.ymax);
  EXPECT_EQ(b.xmin, -5);
  EXPECT_EQ(b.ymax, 5);
  GEO_BoxCir(4, 0, 2, &b.xmin, &b.ymin, &b.xmax, &b.ymax);
  EXPECT_EQ(b.xmax, 6);
  EXPECT_EQ(b.xmin, -5);
  // A degenerate arc adds its centre only.
  Box z;
  GEO_BoxArc(3, 4, 0.0, 0.5, 1.0, &z.xmin, &z.ymin, &z.xmax, &z.ymax);
  EXPECT_EQ(z.xmin, 3);
  EXPECT_EQ(z.xmax, 3);
  EXPECT_EQ(z.ymin, 4);
  EXPECT_EQ(z.ymax, 4);
}

TEST(GeoShapes, EllipseBoxesWithoutAWindow) {
  // No drawing window: the default division still gives the ellipse a box;
  // the axis ends are division points of an upright ellipse.
  Box b;
  GEO_BoxElp(1, 2, 10, 0, 0.6, &b.xmin, &b.ymin, &b.xmax, &b.ymax);
  EXPECT_NEAR(b.xmin, -9, 1e-9);
  EXPECT_NEAR(b.xmax, 11, 1e-9);
  EXPECT_NEAR(b.ymin, -6, 1e-9);
  EXPECT_NEAR(b.ymax, 10, 1e-9);

  // Turned by 30 degrees: the half widths are sqrt(A^2 cos^2 + B^2 sin^2)
  // and sqrt(A^2 sin^2 + B^2 cos^2), up to the sagitta of the division.
  const double t = kPi / 6, A = 10, B = 8;
  Box r;
  GEO_BoxElp(0, 0, A * std::cos(t), A * std::sin(t), 0.6, &r.xmin, &r.ymin, &r.xmax, &r.ymax);
  const double hx = std::sqrt(A * A * std::cos(t) * std::cos(t) + B * B * std::sin(t) * std::sin(t));
  const double hy = std::sqrt(A * A * std::sin(t) * std::sin(t) + B * B * std::cos(t) * std::cos(t));
  EXPECT_NEAR(r.xmax, hx, 1e-3);
  EXPECT_NEAR(r.xmin, -hx, 1e-3);
  EXPECT_NEAR(r.ymax, hy, 1e-3);
  EXPECT_NEAR(r.ymin, -hy, 1e-3);

  // A quarter of the upright ellipse from the major end to the minor end.
  Box q;
  GEO_BoxEArc(0, 0, 10, 0, 0.0, kPi / 2, 0.6, &q.xmin, &q.ymin, &q.xmax, &q.ymax);
  EXPECT_NEAR(q.xmin, 0, 1e-6);
  EXPECT_NEAR(q.ymin, 0, 1e-6);
  EXPECT_NEAR(q.xmax, 10, 1e-6);
  EXPECT_NEAR(q.ymax, 8, 1e-6);

  // A zero axis is refused and leaves the box alone.
  Box none;
  GEO_BoxElp(0, 0, 0, 0, 0.5, &none.xmin, &none.ymin, &none.xmax, &none.ymax);
  EXPECT_EQ(none.xmin, 1e10);
  EXPECT_EQ(none.xmax, -1e10);
}

TEST(GeoShapes, SplineBoxes) {
  // Two through points: the straight run between them.
  double x2[] = {1, 7}, y2[] = {-2, 3};
  Box b;
  GEO_BoxSpl(2, x2, y2, &b.xmin, &b.ymin, &b.xmax, &b.ymax);
  EXPECT_NEAR(b.xmin, 1, 1e-9);
  EXPECT_NEAR(b.ymin, -2, 1e-9);
  EXPECT_NEAR(b.xmax, 7, 1e-9);
  EXPECT_NEAR(b.ymax, 3, 1e-9);

  // A symmetric arch: its top is the middle through point, and its ends do
  // not swing out past the first and last.
  double x3[] = {0, 5, 10, 15, 20}, y3[] = {0, 4, 5, 4, 0};
  Box a;
  GEO_BoxSpl(5, x3, y3, &a.xmin, &a.ymin, &a.xmax, &a.ymax);
  EXPECT_NEAR(a.xmin, 0, 1e-9);
  EXPECT_NEAR(a.xmax, 20, 1e-9);
  EXPECT_NEAR(a.ymin, 0, 1e-9);
  EXPECT_GE(a.ymax, 5);
  EXPECT_LT(a.ymax, 5.2);

  // Beyond what the spline division takes, nothing is added.
  std::vector<double> xs(150), ys(150);
  for (int i = 0; i < 150; ++i) {
    xs[static_cast<size_t>(i)] = i;
    ys[static_cast<size_t>(i)] = i % 2;
  }
  Box big;
  GEO_BoxSpl(150, xs.data(), ys.data(), &big.xmin, &big.ymin, &big.xmax, &big.ymax);
  EXPECT_EQ(big.xmin, 1e10);
  Box one;
  GEO_BoxSpl(1, x2, y2, &one.xmin, &one.ymin, &one.xmax, &one.ymax);
  EXPECT_EQ(one.xmin, 1e10);
}

TEST(GeoShapes, SplitSignedArcs) {
  double c[2] = {0, 0};
  double x[3], y[3];
  // Clockwise quarter from pi/2 to 0: the points run from its end (0) back.
  ASSERT_EQ(GEO_SplitArcSigned(c, 2, kPi / 2, -kPi / 2, 2, x, y), 0);
  EXPECT_NEAR(x[0], 2, 1e-9);
  EXPECT_NEAR(y[0], 0, 1e-9);
  EXPECT_NEAR(x[1], std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(y[1], std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(x[2], 0, 1e-9);
  EXPECT_NEAR(y[2], 2, 1e-9);
  // Clockwise across 0: from 0.5 down to -0.5, i.e. 5.783... up to 0.5.
  ASSERT_EQ(GEO_SplitArcSigned(c, 1, 0.5, -1.0, 2, x, y), 0);
  EXPECT_NEAR(x[0], std::cos(-0.5), 1e-9);
  EXPECT_NEAR(y[0], std::sin(-0.5), 1e-9);
  EXPECT_NEAR(x[1], 1, 1e-9);
  EXPECT_NEAR(y[1], 0, 1e-9);
  EXPECT_NEAR(y[2], std::sin(0.5), 1e-9);
  // Degenerate radius: the division's own refusal.
  EXPECT_EQ(GEO_SplitArcSigned(c, 0.0005, 0.5, -1.0, 2, x, y), -102);
}

}  // namespace

namespace {

TEST(GeoShapes, EllipsesDivideAsTheCurrentWindowDraws) {
  plotfix::PlotWindow p;
  CurWindow = &p.w;
  // A small ellipse on screen is divided coarsely: an upright one still
  // reaches its axis ends, a distance still finds the curve.
  const int n = p.w.CircleDivCount(4, 0, 0.6);
  ASSERT_GT(n, 0);
  EXPECT_EQ(GEO_DivisionsFor(4, 0, 0.6), n);
  Box b;
  GEO_BoxElp(0, 0, 4, 0, 0.6, &b.xmin, &b.ymin, &b.xmax, &b.ymax);
  EXPECT_NEAR(b.xmax, 4, 1e-9);
  EXPECT_NEAR(b.ymax, 3.2, 1e-9);
  double d = -1;
  ASSERT_EQ(GEO_DistPntElp(0, 0, 4, 0, 0.6, 0, 5, &d), 0);
  EXPECT_NEAR(d, 1.8, 1e-9);  // the minor end is a division point

  // Recording gives no count: the default division stands in, so the
  // ellipse keeps its box and its distance.
  p.w.StartRecord();
  EXPECT_EQ(p.w.CircleDivCount(4, 0, 0.6), 0);
  EXPECT_EQ(GEO_DivisionsFor(4, 0, 0.6), GEO_DEFAULT_DIVISIONS);
  Box r;
  GEO_BoxEArc(0, 0, 4, 0, 0.0, kPi, 0.6, &r.xmin, &r.ymin, &r.xmax, &r.ymax);
  EXPECT_NEAR(r.xmin, -4, 1e-6);
  EXPECT_NEAR(r.ymax, 3.2, 1e-9);
  ASSERT_EQ(GEO_DistPntEArc(0, 0, 4, 0, 0.0, kPi, 0.6, 0, 5, &d), 0);
  EXPECT_NEAR(d, 1.8, 1e-9);
  CurWindow = nullptr;
}

}  // namespace
