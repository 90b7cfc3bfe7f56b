// Direction angles, end points and the line and ellipse equations.
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/sge.h"

namespace {

// Exercises direction angles, arc angles, end points and the line and ellipse equations through
// tables of inputs with worked results. Several tests call both the array form and the coordinate
// form. Output variables are often preloaded with a marker value, so a test can tell whether a
// failing call wrote to them. Many cases sit exactly on a tolerance, which fixes whether that
// bound is open or closed.
constexpr double kFullTwoPi = 6.283185307179586;

struct Angle2Case {
  const char* name;
  double x1, y1, x2, y2;
  int result;
  double angle;
};

TEST(GeoAngle2Pnt, Cases) {
  const Angle2Case cases[] = {
      {"within_tolerance_box", 0, 0, 0.001, 0.001, -1, 0.0},
      {"just_past_tolerance", 0, 0, 0.0011, 0, 0, 0.0},
      {"straight_down", 0, 0, 0, -1, 0, -M_PI / 2 + SGE_TWO_PI},
      {"up_left", 1, 1, 0, 2, 0, 3 * M_PI / 4},
      {"negative_x", 0, 0, -5, 0, 0, M_PI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double a = 99.0;
    EXPECT_EQ(SGE_Angle2Pnt_02(c.x1, c.y1, c.x2, c.y2, &a), c.result);
    EXPECT_NEAR(a, c.angle, 1e-12);
    double p1[2] = {c.x1, c.y1}, p2[2] = {c.x2, c.y2}, b = 99.0;
    EXPECT_EQ(SGE_Angle2Pnt_02(p1, p2, &b), c.result);
    // Compared exactly, so both forms must do the same arithmetic.
    EXPECT_EQ(a, b);
  }
  // A failure still sets the angle to 0.
  double a = 5.0;
  EXPECT_EQ(SGE_Angle2Pnt_02(1, 1, 1, 1, &a), -1);
  EXPECT_EQ(a, 0.0);
  // The result lies in [0, 2pi) with 2pi as written.
  EXPECT_EQ(SGE_Angle2Pnt_02(0, 0, 1, -1e-13, &a), 0);
  // The raw angle is about -1e-13, so wrapping must land strictly below the written 2pi, not on
  // it.
  EXPECT_LT(a, SGE_TWO_PI);
}

// The first output is the turn from the first ray to the second in [0, 2pi), the other the same
// turn with a sign: 10 to 350 degrees gives 340 and -20. A half turn stays +pi. Rays 0.00005 apart
// fall under SGE_EPS_FINE and count as equal.
TEST(GeoAngle3Pnt, RaysAcrossZeroAndSignedRange) {
  const double d = M_PI / 180;
  struct Case {
    const char* name;
    double t1, t2, angle, signedAngle;
  } cases[] = {
      {"350_to_10", 350 * d, 10 * d, 20 * d, 20 * d},
      {"10_to_350", 10 * d, 350 * d, 340 * d, -20 * d},
      {"nearly_equal_rays", 1.0, 1.00005, 0.0, 0.0},
      {"half_turn", 0.0, M_PI, M_PI, M_PI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double a = -1, s = -1;
    // The rays have lengths 4 and 7, so a result that depended on length would show.
    double p0[2] = {2, 3}, p1[2] = {2 + 4 * cos(c.t1), 3 + 4 * sin(c.t1)},
           p2[2] = {2 + 7 * cos(c.t2), 3 + 7 * sin(c.t2)};
    ASSERT_EQ(SGE_Angle3Pnt_02(p0, p1, p2, &a, &s), 0);
    EXPECT_NEAR(a, c.angle, 1e-9);
    EXPECT_NEAR(s, c.signedAngle, 1e-9);
  }
  double a = 7, s = 7;
  // Either ray being too short gives the same -1, and unlike SGE_Angle2Pnt_02 the outputs keep
  // their old values.
  EXPECT_EQ(SGE_Angle3Pnt_02(0, 0, 0.0005, 0, 1, 1, &a, &s), -1);
  EXPECT_EQ(SGE_Angle3Pnt_02(0, 0, 1, 1, 0, 0.0005, &a, &s), -1);
  EXPECT_EQ(a, 7.0);  // untouched on failure
  EXPECT_EQ(s, 7.0);
}

// Angle is arc length over radius, 5 / 2 = 2.5. Both lower bounds are open: exactly 0.001 is
// refused.
TEST(GeoAngleArcLen, RangeAndValue) {
  double a = -1;
  EXPECT_EQ(SGE_AngleArcLen_02(0.001, 5, &a), -101);
  EXPECT_EQ(SGE_AngleArcLen_02(-2, 5, &a), -101);
  EXPECT_EQ(SGE_AngleArcLen_02(2, 0.001, &a), -102);
  EXPECT_EQ(a, -1.0);
  EXPECT_EQ(SGE_AngleArcLen_02(2, 5, &a), 0);
  EXPECT_DOUBLE_EQ(a, 2.5);
}

TEST(GeoCirData2Pnt, DiameterCircle) {
  double c[2], r = -1;
  double p1[2] = {1, 1}, p2[2] = {7, 9};
  EXPECT_EQ(SGE_CirData2Pnt_02(p1, p2, c, &r), 0);
  EXPECT_DOUBLE_EQ(c[0], 4);
  EXPECT_DOUBLE_EQ(c[1], 5);
  EXPECT_DOUBLE_EQ(r, 5);
  double cx, cy;
  // Coincident points are not an error here; they give a circle of radius 0.
  EXPECT_EQ(SGE_CirData2Pnt_02(3, 3, 3, 3, &cx, &cy, &r), 0);
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(cx, 3.0);
  // Points 0.002 apart: the centre is within 0.001 of each, radius exactly 0.
  EXPECT_EQ(SGE_CirData2Pnt_02(0, 0, 0.002, 0, &cx, &cy, &r), 0);
  EXPECT_EQ(r, 0.0);
}

TEST(GeoEndpCircle, QuadrantsCounterClockwise) {
  double c[2] = {0, 0}, x[4], y[4];
  ASSERT_EQ(SGE_EndpCircle_02(c, 2, x, y), 0);
  const double ex[4] = {2, 0, -2, 0}, ey[4] = {0, 2, 0, -2};
  for (int i = 0; i < 4; ++i) {
    // Exact equality rules out plain cos and sin at the quadrant angles, since 2 * cos(pi/2)
    // leaves about 1e-16 instead of 0.
    EXPECT_EQ(x[i], ex[i]);
    EXPECT_EQ(y[i], ey[i]);
  }
  EXPECT_EQ(SGE_EndpCircle_02(c, 0.001, x, y), -102);
}

TEST(GeoEndpArc, AngleBoundsAsWritten) {
  double c[2] = {1, 1}, s[2], e[2];
  // The NaN row needs a range check that fails unless the value is proved inside; testing only for
  // "below or above" would let NaN through.
  struct Case {
    const char* name;
    double r, start, sweep;
    int result;
  } cases[] = {
      {"radius_at_tolerance", 0.001, 0, 1, -102},
      {"negative_start", 1, -1e-9, 1, -103},
      {"full_precision_two_pi_start", 1, kFullTwoPi, 1, -103},
      {"full_precision_two_pi_sweep", 1, 0, kFullTwoPi, -104},
      {"negative_sweep", 1, 0, -0.1, -104},
      {"written_two_pi_passes", 1, SGE_TWO_PI, SGE_TWO_PI, 0},
      {"nan_start", 1, NAN, 1, -103},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(SGE_EndpArc_02(c, k.r, k.start, k.sweep, s, e), k.result);
  }
  // From centre (1, 1) with radius 2, a quarter turn gives (1, 3) and a further quarter gives (-1,
  // 1).
  ASSERT_EQ(SGE_EndpArc_02(1, 1, 2, M_PI / 2, M_PI / 2, s, e), 0);
  EXPECT_NEAR(s[0], 1, 1e-12);
  EXPECT_NEAR(s[1], 3, 1e-12);
  EXPECT_NEAR(e[0], -1, 1e-12);
  EXPECT_NEAR(e[1], 1, 1e-12);
}

TEST(GeoEndpEllipse, EccentricityBounds) {
  double c[2] = {0, 0}, a[2] = {2, 0}, x[4], y[4];
  // The range is closed below and open above: -0.00001 passes, 0.99999 does not.
  struct Case {
    double e;
    int result;
  } cases[] = {{1.0, -103}, {0.99999, -103}, {-0.00002, -103}, {0.0, 0}, {-0.00001, 0}, {0.9999, 0}, {NAN, -103}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.e);
    EXPECT_EQ(SGE_EndpEllipse_02(c, a, k.e, x, y), k.result);
  }
  // The axis is tested per component, not by length: this one is about 0.00127 long and still
  // refused, while a single component of 0.001 is enough to pass.
  double za[2] = {0.0009, -0.0009};
  EXPECT_EQ(SGE_EndpEllipse_02(c, za, 0.5, x, y), -102);
  double ok[2] = {0.001, 0};
  EXPECT_EQ(SGE_EndpEllipse_02(c, ok, 0.5, x, y), 0);
}

TEST(GeoEndpEllipse, AxisPointsRunClockwise) {
  double c[2] = {0, 0}, a[2] = {2, 0}, x[4], y[4];
  ASSERT_EQ(SGE_EndpEllipse_02(c, a, 0.0, x, y), 0);
  // Opposite in order to SGE_EndpCircle_02, even when e = 0 makes the ellipse a circle.
  const double ex[4] = {2, 0, -2, 0}, ey[4] = {0, -2, 0, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(x[i], ex[i], 1e-12);
    EXPECT_NEAR(y[i], ey[i], 1e-12);
  }
  // Tilted: axis (3, 4), e = 0.6 -> a = 5, b = 4; minor = b * (uy, -ux).
  ASSERT_EQ(SGE_EndpEllipse_02(1, 1, 3, 4, 0.6, x, y), 0);
  // The axis is an offset from the centre, not a point: (1, 1) + (3, 4) = (4, 5).
  EXPECT_NEAR(x[0], 4, 1e-12);
  EXPECT_NEAR(y[0], 5, 1e-12);
  EXPECT_NEAR(x[1], 1 + 4 * 0.8, 1e-12);
  EXPECT_NEAR(y[1], 1 - 4 * 0.6, 1e-12);
  EXPECT_NEAR(x[3], 1 - 4 * 0.8, 1e-12);
  EXPECT_NEAR(y[3], 1 + 4 * 0.6, 1e-12);
}

// Except for near-vertical lines, b is scaled to 1: (1, 1) to (3, 5) has slope 2 and gives -2x + y
// + 1 = 0. A coordinate difference of 0.00005 is flattened to an exact vertical or horizontal
// line.
TEST(GeoCreateEquLin, Forms) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    int result;
    double a, b, c;
  } cases[] = {
      {"nearly_vertical", 1, 0, 1.00005, 5, 0, 1, 0, -1},   {"diagonal", 0, 0, 1, 1, 0, -1, 1, 0},
      {"nearly_horizontal", 0, 2, 7, 2.00005, 0, 0, 1, -2}, {"general", 1, 1, 3, 5, 0, -2, 1, 1},
      {"coincident", 4, 4, 4.0009, 3.9991, -1, 0, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double a = 0, b = 0, c = 0;
    double p1[2] = {k.x1, k.y1}, p2[2] = {k.x2, k.y2};
    ASSERT_EQ(SGE_CreateEquLin_02(p1, p2, &a, &b, &c), k.result);
    if (k.result != 0) continue;
    EXPECT_DOUBLE_EQ(a, k.a);
    EXPECT_DOUBLE_EQ(b, k.b);
    EXPECT_DOUBLE_EQ(c, k.c);
    if (k.b != 0 || k.a != 0) {
      // Both points satisfy the equation (the near-vertical/horizontal
      // forms run through the first point).
      EXPECT_NEAR(a * k.x1 + b * k.y1 + c, 0, 1e-12);
    }
  }
  // Both differences must be under 0.001: a 0.001 step is a line.
  double a, b, c;
  EXPECT_EQ(SGE_CreateEquLin_02(0, 0, 0.001, 0, &a, &b, &c), 0);
}

// The conic value at (x, y).
double Conic(const double* k, double x, double y) {
  // The mixed and linear coefficients are stored halved, hence the factors of 2.
  return k[0] * x * x + 2 * k[1] * x * y + k[2] * y * y + 2 * k[3] * x + 2 * k[4] * y + k[5];
}

TEST(GeoCreateEquElp, PointsOfTheEllipseSatisfyIt) {
  struct Case {
    const char* name;
    double cx, cy, ax, ay, e;
  } cases[] = {
      {"aligned", 0, 0, 5, 0, 0.6},  {"tilted_off_centre", 3, -2, 3, 4, 0.8},    {"vertical_axis", 1, 1, 0, 4, 0.5},
      {"circle", -2, 5, 0, -3, 0.0}, {"second_quadrant_axis", 0, 0, -3, 4, 0.3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double q[6];
    ASSERT_EQ(SGE_CreateEquElp_02(k.cx, k.cy, k.ax, k.ay, k.e, &q[0], &q[1], &q[2], &q[3], &q[4], &q[5]), 0);
    const double a = std::hypot(k.ax, k.ay), b = a * std::sqrt(1 - k.e * k.e);
    const double ux = k.ax / a, uy = k.ay / a;
    for (int i = 0; i < 12; ++i) {
      const double t = i * M_PI / 6;
      const double x = k.cx + a * cos(t) * ux - b * sin(t) * uy;
      const double y = k.cy + a * cos(t) * uy + b * sin(t) * ux;
      // The equation is scaled by a^2 * b^2, for example 16x^2 + 25y^2 - 400 for a = 5, b = 4, so
      // dividing makes one margin fit all sizes.
      EXPECT_NEAR(Conic(q, x, y) / (a * a * b * b), 0, 1e-9) << "t=" << t;
    }
    EXPECT_LT(Conic(q, k.cx, k.cy), 0);  // the centre is inside
  }
}

TEST(GeoCreateEquElp, NearVerticalAxisAndMinorSnap) {
  // Axis (0.00005, 3) takes the vertical direction; with e = sqrt(8/9)
  // the computed b is 1.00000000014 and snaps to exactly 1.
  double c[2] = {0, 0}, ax[2] = {0.00005, 3}, q[6];
  ASSERT_EQ(SGE_CreateEquElp_02(c, ax, std::sqrt(8.0 / 9.0), &q[0], &q[1], &q[2], &q[3], &q[4], &q[5]), 0);
  const double a = std::hypot(0.00005, 3.0);
  EXPECT_EQ(q[5], -(a * a));  // -a^2 * b^2 with b exactly 1
  // The true axis angle is about 1.7e-5 short of this one, and using it would shift the
  // coefficients beyond what EXPECT_DOUBLE_EQ accepts.
  const double th = SGE_HALF_PI, c2 = std::cos(2 * th);
  EXPECT_DOUBLE_EQ(q[0], (1 + c2) / 2 + a * a * (1 - c2) / 2);
  EXPECT_DOUBLE_EQ(q[2], (1 - c2) / 2 + a * a * (1 + c2) / 2);
}

}  // namespace
