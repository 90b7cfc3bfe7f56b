#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/geo_angles.h"

namespace {

constexpr double kPi = 3.141592654;

// The distance from (px, py) to the ellipse, by a very fine walk round it.
double FineEllipseDistance(double cx, double cy, double A, double B, double turn, double t0, double t1, double px,
                           double py) {
  double best = 1e300;
  const int steps = 200000;
  for (int i = 0; i <= steps; ++i) {
    const double t = t0 + (t1 - t0) * i / steps;
    const double lx = A * std::cos(t), ly = B * std::sin(t);
    const double x = cx + lx * std::cos(turn) - ly * std::sin(turn);
    const double y = cy + lx * std::sin(turn) + ly * std::cos(turn);
    best = std::fmin(best, std::hypot(x - px, y - py));
  }
  return best;
}

TEST(GeoChamfer, LinesMeetingBeyondBothEnds) {
  double a1[2] = {0, 0}, a2[2] = {10, 0}, b1[2] = {12, 2}, b2[2] = {12, 10};
  double ca[2], cb[2];
  EXPECT_EQ(GEO_ChamferLinLin(a1, a2, 0, b1, b2, 0, 2, ca, cb), 0);
  EXPECT_NEAR(a1[0], 0, 1e-9);
  EXPECT_NEAR(a2[0], 10, 1e-9);
  EXPECT_NEAR(a2[1], 0, 1e-9);
  EXPECT_NEAR(ca[0], 10, 1e-9);
  EXPECT_NEAR(ca[1], 0, 1e-9);
  EXPECT_NEAR(b1[0], 12, 1e-9);
  EXPECT_NEAR(b1[1], 2, 1e-9);
  EXPECT_NEAR(b2[1], 10, 1e-9);
  EXPECT_NEAR(cb[0], 12, 1e-9);
  EXPECT_NEAR(cb[1], 2, 1e-9);

  // The same corner seen from the other line first gives the mirrored result.
  double p1[2] = {12, 2}, p2[2] = {12, 10}, q1[2] = {0, 0}, q2[2] = {10, 0};
  EXPECT_EQ(GEO_ChamferLinLin(p1, p2, 0, q1, q2, 0, 2, ca, cb), 0);
  EXPECT_NEAR(ca[1], 2, 1e-9);
  EXPECT_NEAR(cb[0], 10, 1e-9);
}

TEST(GeoChamfer, ChamferLongerThanALine) {
  double a1[2] = {0, 0}, a2[2] = {10, 0}, b1[2] = {12, 2}, b2[2] = {12, 10};
  double ca[2], cb[2];
  EXPECT_EQ(GEO_ChamferLinLin(a1, a2, 0, b1, b2, 0, 15, ca, cb), -1);
  // The lines are still written: A extended to the corner then cut back past a1.
  EXPECT_NEAR(ca[0], -3, 1e-9);
  EXPECT_NEAR(cb[1], 15, 1e-9);
}

TEST(GeoChamfer, CrossingLinesKeepTheChosenEnds) {
  struct Case {
    const char* name;
    int keepA, keepB;
    double wantA1x, wantA2x, wantB1y, wantB2y;  // after the chamfer
  } cases[] = {
      // X = (5, 5); d = 1.
      {"keep_first_ends", 0, 0, 0, 4, 0, 4},
      {"keep_second_ends", 1, 1, 6, 10, 6, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double a1[2] = {0, 5}, a2[2] = {10, 5}, b1[2] = {5, 0}, b2[2] = {5, 10};
    double ca[2], cb[2];
    EXPECT_EQ(GEO_ChamferLinLin(a1, a2, c.keepA, b1, b2, c.keepB, 1, ca, cb), 0);
    EXPECT_NEAR(a1[0], c.wantA1x, 1e-9);
    EXPECT_NEAR(a2[0], c.wantA2x, 1e-9);
    EXPECT_NEAR(b1[1], c.wantB1y, 1e-9);
    EXPECT_NEAR(b2[1], c.wantB2y, 1e-9);
  }
}

TEST(GeoChamfer, ParallelLinesAreLeftAlone) {
  double a1[2] = {0, 0}, a2[2] = {10, 0}, b1[2] = {0, 3}, b2[2] = {10, 3};
  double ca[2] = {-7, -7}, cb[2] = {-7, -7};
  EXPECT_EQ(GEO_ChamferLinLin(a1, a2, 0, b1, b2, 0, 1, ca, cb), -1);
  EXPECT_EQ(a2[0], 10);
  EXPECT_EQ(b1[1], 3);
  EXPECT_EQ(ca[0], -7);
}

struct CircleCase {
  const char* name;
  double r, px, py;
  int want;
  double dist;
};

TEST(GeoDist, PointToCircle) {
  const CircleCase cases[] = {
      // About the centre (3, 4).
      {"outside", 5, 13, 4, 0, 5},
      {"inside", 5, 6, 4, 0, 2},
      {"on_the_circle", 5, 3, 9, 0, 0},
      {"at_the_centre", 5, 3, 4, 0, 5},
      {"within_the_tolerance_of_the_centre", 5, 3.000001, 4, 0, 5},
  };
  for (const CircleCase& c : cases) {
    SCOPED_TRACE(c.name);
    double d = -1;
    EXPECT_EQ(GEO_DistPntCir(3, 4, c.r, c.px, c.py, &d), c.want);
    EXPECT_NEAR(d, c.dist, 1e-9);
  }
  // A degenerate circle: the intersection's refusal, with dist left far.
  double d = 0;
  EXPECT_LT(GEO_DistPntCir(3, 4, 0.0, 10, 4, &d), 0);
  EXPECT_EQ(d, 1e10);
}

struct ArcCase {
  const char* name;
  double start, sweep, px, py, dist;
};

TEST(GeoDist, PointToArcEitherWayRound) {
  const double r2 = std::sqrt(2.0);
  const ArcCase cases[] = {
      // Unit arcs about (0, 0).
      {"upper_half_ccw_radial", 0, kPi, 0, 3, 2},
      {"upper_half_cw_radial", kPi, -kPi, 0, 3, 2},
      {"below_the_upper_half_goes_to_an_end", 0, kPi, 0, -1, r2},
      {"across_zero_ccw", 5.5, 1.5, 2, 0, 1},
      {"across_zero_cw", 0.716814693, -1.5, 2, 0, 1},
      {"inside_near_the_arc", 0, kPi / 2, 0.3, 0.4, 0.5},
      {"at_the_centre", 1.0, -2.0, 0, 0, 1},
      {"far_side_point_is_not_nearer_than_an_end", 0, kPi / 2, -3, -3, std::hypot(3, 4)},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    double d = -1;
    EXPECT_EQ(GEO_DistPntArc(0, 0, 1, c.start, c.start + c.sweep, c.sweep, c.px, c.py, &d), 0);
    EXPECT_NEAR(d, c.dist, 1e-9);
    // The same arc stored from its other end.
    double back = -1;
    double end = c.start + c.sweep;
    if (end < 0) end += 6.283185307;
    EXPECT_EQ(GEO_DistPntArc(0, 0, 1, end, c.start, -c.sweep, c.px, c.py, &back), 0);
    EXPECT_NEAR(back, d, 1e-9);
  }
  double d = 0;
  EXPECT_LT(GEO_DistPntArc(0, 0, 0.0, 0, 1, 1, 5, 0, &d), 0);
}

TEST(GeoDist, PointToEllipseWithoutAWindow) {
  const double A = 1000, B = 800, turn = 0.4;
  const double ax = A * std::cos(turn), ay = A * std::sin(turn);
  struct Pt {
    const char* name;
    double px, py;
  } pts[] = {
      {"outside_off_the_major_end", 1100 * std::cos(turn), 1100 * std::sin(turn)},
      // Just past the major end on the side the division closes on: the
      // chord into the first division point must be measured.
      {"on_the_curve_before_the_major_end", 0, 0},
      {"inside", 100, -50},
      {"far_away", -5000, 4000},
  };
  // The point on the ellipse half a degree before its major end.
  {
    const double t = -0.5 * kPi / 180;
    const double lx = A * std::cos(t), ly = B * std::sin(t);
    pts[1].px = lx * std::cos(turn) - ly * std::sin(turn);
    pts[1].py = lx * std::sin(turn) + ly * std::cos(turn);
  }
  for (const Pt& p : pts) {
    SCOPED_TRACE(p.name);
    double d = -1;
    ASSERT_EQ(GEO_DistPntElp(0, 0, ax, ay, 0.6, p.px, p.py, &d), 0);
    // Within the sagitta of a 360-point division of this ellipse.
    EXPECT_NEAR(d, FineEllipseDistance(0, 0, A, B, turn, 0, 2 * kPi, p.px, p.py), 0.05);
  }
  double d = 0;
  EXPECT_EQ(GEO_DistPntElp(0, 0, 0, 0, 0.6, 5, 5, &d), -1);
  EXPECT_EQ(d, 1e10);
}

TEST(GeoDist, PointToEllipticArc) {
  // The upper half of an upright ellipse A = 10, B = 8 about (0, 0).
  struct Case {
    const char* name;
    double px, py;
  } cases[] = {
      {"above", 0, 12},
      {"beside_the_start", 12, 1},
      {"below_goes_to_an_end", 0, -8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double d = -1;
    ASSERT_EQ(GEO_DistPntEArc(0, 0, 10, 0, 0.0, kPi, 0.6, c.px, c.py, &d), 0);
    EXPECT_NEAR(d, FineEllipseDistance(0, 0, 10, 8, 0, 0, kPi, c.px, c.py), 2e-3);
  }
  // A sliver of an arc: start and end points with no division point between.
  double d = -1;
  ASSERT_EQ(GEO_DistPntEArc(0, 0, 10, 0, 0.001, 0.005, 0.6, 20, 0, &d), 0);
  EXPECT_NEAR(d, 10, 1e-3);
  EXPECT_EQ(GEO_DistPntEArc(0, 0, 10, 0, 7.0, 1.0, 0.6, 20, 0, &d), -1);
}

TEST(GeoDist, PointToSpline) {
  // Two through points: the segment between them.
  double x2[] = {0, 10}, y2[] = {0, 0};
  double d = -1;
  int s = -1;
  ASSERT_EQ(GEO_DistPntSpl(2, x2, y2, 5, 3, &d, &s), 0);
  EXPECT_NEAR(d, 3, 1e-9);
  EXPECT_EQ(s, 0);
  ASSERT_EQ(GEO_DistPntSpl(2, x2, y2, 13, 4, &d, &s), 0);
  EXPECT_NEAR(d, 5, 1e-9);

  // Many points, and the same spline run backwards.
  std::vector<double> x, y;
  for (int i = 0; i < 12; ++i) {
    x.push_back(10.0 * i);
    y.push_back(i % 2 ? 6.0 : 0.0);
  }
  std::vector<double> rx(x.rbegin(), x.rend()), ry(y.rbegin(), y.rend());
  struct Case {
    const char* name;
    double px, py;
    int section;
  } cases[] = {
      {"on_the_fourth_through_point", 30, 6, 2},  // the point ending span 2
      {"beside_span_five", 55, -20, 5},
      {"past_the_last_point", 130, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(GEO_DistPntSpl(12, x.data(), y.data(), c.px, c.py, &d, &s), 0);
    EXPECT_EQ(s, c.section);
    double back = -1;
    int bs = -1;
    ASSERT_EQ(GEO_DistPntSpl(12, rx.data(), ry.data(), c.px, c.py, &back, &bs), 0);
    EXPECT_NEAR(back, d, 1e-6);
  }
  ASSERT_EQ(GEO_DistPntSpl(12, x.data(), y.data(), 30, 6, &d, &s), 0);
  EXPECT_NEAR(d, 0, 1e-9);
  ASSERT_EQ(GEO_DistPntSpl(12, x.data(), y.data(), 130, 0, &d, &s), 0);
  EXPECT_LE(d, std::hypot(20.0, 6.0) + 1e-9);
  EXPECT_GT(d, 19);

  // Refused counts leave section alone.
  s = 77;
  EXPECT_EQ(GEO_DistPntSpl(1, x2, y2, 0, 0, &d, &s), -1);
  std::vector<double> many(150, 0.0), manyY(150, 0.0);
  for (int i = 0; i < 150; ++i) many[static_cast<size_t>(i)] = i;
  EXPECT_EQ(GEO_DistPntSpl(150, many.data(), manyY.data(), 0, 0, &d, &s), -1);
  EXPECT_EQ(s, 77);
}

}  // namespace
