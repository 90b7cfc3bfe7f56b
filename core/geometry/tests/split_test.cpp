// Rounding, and division of segments, circles, arcs, ellipses and elliptic arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <string>
#include <vector>

#include "core/geometry/sge.h"
#include "platform/user/msgbox.h"
#include "platform/user/script.h"

namespace {

// A start angle of 2 * kPi is refused further down, so starts run from 0 up to but not including a
// full turn.
const double kPi = std::acos(-1.0);

// One value and decimals pair feeds both functions: text is what SGE_RoundOff2_02 must write, back
// is what SGE_RoundOff1_02 must return.
struct RoundCase {
  const char* name;
  double value;
  int decimals;
  const char* text;
  double back;
};

TEST(RoundOff, TextAndValue) {
  const RoundCase cases[] = {
      {"one", 1.0, 3, "1.000", 1.0},
      {"pi", 3.14159, 2, "3.14", 3.14},
      {"negative", -2.71828, 3, "-2.718", -2.718},
      {"no_decimals", 7.6, 0, "8", 8.0},
      {"tie_away_from_zero", 0.125, 2, "0.13", 0.13},  // 0.125 is exact: the run-time rounds it up
      {"big", 123456789.5, 1, "123456789.5", 123456789.5},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(SGE_RoundOff2_02(c.value, c.decimals), c.text) << c.name;
    // Exact comparison on purpose: 3.14159 at 2 decimals must give the very double that the
    // literal 3.14 gives.
    EXPECT_EQ(SGE_RoundOff1_02(c.value, c.decimals), c.back) << c.name;
  }
  // One static buffer, overwritten by the next call.
  char* a = SGE_RoundOff2_02(1.5, 1);
  char* b = SGE_RoundOff2_02(2.5, 1);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a, "2.5");
  // The longest texts fit the buffer.
  std::string huge = SGE_RoundOff2_02(-1.7e308, 1000);
  // The std::string holds its own copy, so later calls cannot change it. The value has 309 whole
  // digits plus the sign, hence at least 310 characters; staying under 512 shows that the 1000
  // decimals asked for are not all written.
  EXPECT_EQ(huge[0], '-');
  EXPECT_GT(huge.size(), 309u);
  EXPECT_LT(huge.size(), 512u);
}

// The value is the text parsed back, to the bit, wherever the value lies:
// near halves (either side and on them), near whole numbers, around zero,
// at every magnitude the figures use and beyond.
TEST(RoundOff, ValueIsItsTextParsedBack) {
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 0.125, -0.125, 1e-7, -1e-7, 4.5e15, 1e300};
  // 4503599627370495 is 2^52 - 1, where neighbouring doubles lie 0.5 apart, so adding 0.5 still
  // gives an exact tie.
  for (double base : {0.0, 1.0, 12.0, 999.0, 3600.0, 1234567.0, 4503599627370495.0})
    for (int d = 0; d <= 6; ++d) {
      // Half a unit of the last kept decimal: d = 2 gives 0.005, so base 12 is probed at and
      // around 12.005.
      const double half = 0.5 / std::pow(10.0, d);
      for (double tiny : {0.0, 1e-17, 1e-15, 1e-12, 1e-9})
        for (double sign : {1.0, -1.0}) {
          values.push_back(sign * (base + half + tiny));
          values.push_back(sign * (base + half - tiny));
          values.push_back(sign * (base + tiny));
        }
    }
  // The fixed seed repeats the same values on each run; the unsigned arithmetic wraps modulo 2^32.
  uint32_t seed = 7;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 give [0, 1), shifted to [-0.5, 0.5).
    const double mantissa = (seed >> 8) / 16777216.0 - 0.5;
    // The remainder becomes an int before 4 is taken off, giving exponents -4 to 12; in unsigned
    // arithmetic a remainder of 0 would wrap to a huge exponent.
    values.push_back(mantissa * std::pow(10.0, int(seed % 17) - 4));
  }
  for (double v : values)
    for (int d : {-1, 0, 1, 2, 3, 5, 8, 15, 16}) {
      const double want = std::strtod(SGE_RoundOff2_02(v, d), nullptr);
      const double got = SGE_RoundOff1_02(v, d);
      // Comparing bytes tells -0.0 from 0.0, which == would not, so the sign of a value rounded to
      // zero counts too.
      ASSERT_EQ(std::memcmp(&want, &got, sizeof got), 0) << std::setprecision(17) << v << " with " << d;
    }
}

TEST(SplitLine, EvenPoints) {
  // Four divisions make five points, both ends included.
  double p1[2] = {0, 0}, p2[2] = {10, 0}, x[5], y[5];
  ASSERT_EQ(SGE_SplitLine_02(p1, p2, 4, x, y), 0);
  const double ex[5] = {0, 2.5, 5, 7.5, 10};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(x[i], ex[i], 1e-12);
    EXPECT_NEAR(y[i], 0, 1e-12);
  }
  // Argument codes are -100 minus the argument's position: the count is third here, hence -103.
  // The -1 below is no such code; it reports end points only about 0.0007 apart.
  EXPECT_EQ(SGE_SplitLine_02(p1, p2, 1, x, y), -103);
  double q[2] = {0.0005, 0.0005};
  EXPECT_EQ(SGE_SplitLine_02(p1, q, 4, x, y), -1);
  // The end points are copied exactly.
  double a[2] = {0.1, 0.7}, b[2] = {3.3, -9.1};
  ASSERT_EQ(SGE_SplitLine_02(a, b, 3, x, y), 0);
  EXPECT_EQ(x[3], 3.3);
  EXPECT_EQ(y[3], -9.1);
}

TEST(SplitCircleArc, PointsAndCodes) {
  double c[2] = {0, 0}, x[5], y[5];
  ASSERT_EQ(SGE_SplitCircle_02(c, 1, 0, 4, x, y), 0);
  const double ex[4] = {1, 0, -1, 0}, ey[4] = {0, 1, 0, -1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(x[i], ex[i], 1e-9);
    EXPECT_NEAR(y[i], ey[i], 1e-9);
  }
  EXPECT_EQ(SGE_SplitCircle_02(c, 0.001, 0, 4, x, y), -102);
  EXPECT_EQ(SGE_SplitCircle_02(c, 1, 0, 1, x, y), -104);
  ASSERT_EQ(SGE_SplitArc_02(c, 3, 0, kPi, 2, x, y), 0);
  EXPECT_NEAR(x[0], 3, 1e-9);
  EXPECT_NEAR(x[1], 0, 1e-9);
  EXPECT_NEAR(y[1], 3, 1e-9);
  EXPECT_NEAR(x[2], -3, 1e-9);
  EXPECT_NEAR(y[2], 0, 1e-9);
  EXPECT_EQ(SGE_SplitArc_02(c, 0.001, 0, 1, 2, x, y), -102);
  EXPECT_EQ(SGE_SplitArc_02(c, 1, 2 * kPi, 1, 2, x, y), -103);
  EXPECT_EQ(SGE_SplitArc_02(c, 1, 0, -0.5, 2, x, y), -104);
  EXPECT_EQ(SGE_SplitArc_02(c, 1, 0, 1, 1, x, y), -105);
}

TEST(SplitEllipse, EvenCountsByParametricAngle) {
  double c[2] = {1, 2}, a[2] = {10, 0}, x[17], y[17];
  // The 0.6 acts as the eccentricity: the half axis is 10, so the other is 10 * sqrt(1 - 0.36) =
  // 8.
  ASSERT_EQ(SGE_SplitEllipse_02(c, a, 0.6, 4, x, y), 0);
  const double ex[5] = {10, 0, -10, 0, 10}, ey[5] = {0, 8, 0, -8, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(x[i] - 1, ex[i], 1e-9) << i;
    EXPECT_NEAR(y[i] - 2, ey[i], 1e-9) << i;
  }
  double av[2] = {0, 10};
  ASSERT_EQ(SGE_SplitEllipse_02(c, av, 0.6, 4, x, y), 0);
  for (int i = 0; i < 5; ++i) {
    // Turned by 1.570796327, π/2 as written.
    EXPECT_NEAR(x[i] - 1, -ey[i], 1e-8) << i;
    // A quarter turn takes (u, v) to (-v, u). The written constant is about 2e-10 above π/2, which
    // moves a point at distance 10 by about 2e-9, so 1e-9 would be too tight.
    EXPECT_NEAR(y[i] - 2, ex[i], 1e-8) << i;
  }
  // Every count, turned axis: each point on the ellipse at parametric angle
  // i·2π/n, the last repeating the first.
  for (int n : {2, 6, 10, 16}) {
    double at[2] = {6, -8};  // A = 10, pointing down-right
    ASSERT_EQ(SGE_SplitEllipse_02(c, at, 0.6, n, x, y), 0) << n;
    const double ux = 0.6, uy = -0.8;
    for (int i = 0; i <= n; ++i) {
      double px = x[i] - 1, py = y[i] - 2;
      // Projects the point onto the unit axis and its left-hand normal (0.8, 0.6), undoing the
      // turn so that the plain cosine and sine apply.
      double lx = px * ux + py * uy, ly = -px * uy + py * ux;
      double t = 2 * kPi * i / n;
      EXPECT_NEAR(lx, 10 * std::cos(t), 1e-6) << n << " " << i;
      EXPECT_NEAR(ly, 8 * std::sin(t), 1e-6) << n << " " << i;
    }
  }
}

// With an odd count the points are evenly spaced by direction from the centre, here 0, 120 and 240
// degrees, not by parametric angle.
TEST(SplitEllipse, OddCountsByDirection) {
  double c[2] = {0, 0}, a[2] = {10, 0}, x[3], y[3];
  ASSERT_EQ(SGE_SplitEllipse_02(c, a, 0.6, 3, x, y), 0);
  for (int i = 0; i < 3; ++i) {
    double d = std::atan2(y[i], x[i]);
    // atan2 returns 240 degrees as -120. The small margin keeps a first point with a slightly
    // negative angle near 0 instead of moving it to 2π.
    if (d < -1e-9) d += 2 * kPi;
    EXPECT_NEAR(d, i * 2 * kPi / 3, 1e-9) << i;
    EXPECT_EQ(SGE_RelPntElp_02(x[i], y[i], 0, 0, 10, 0, 0.6, 0.001), 1);
  }
  double z[2] = {0, 0.0009};
  EXPECT_EQ(SGE_SplitEllipse_02(c, z, 0.6, 4, x, y), -102);
  EXPECT_EQ(SGE_SplitEllipse_02(c, a, 0.99999, 4, x, y), -103);
  EXPECT_EQ(SGE_SplitEllipse_02(c, a, 0.6, 0, x, y), -104);
}

struct EArcCase {
  const char* name;
  double start, sweep;
  // div divides the whole ellipse, not the arc; count is the number of points returned, ends
  // included.
  int div, count;
};

TEST(SplitEArc, PointsAlongTheArc) {
  double c[2] = {0, 0}, a[2] = {10, 0};
  std::vector<double> x(400), y(400);
  int count = 16;
  // count goes in as divisions and comes out as points: a quarter of 16 divisions spans steps 0 to
  // 4, so 5.
  ASSERT_EQ(SGE_SplitEArc_02(c, a, 0, kPi / 2, 0.6, &count, x.data(), y.data()), 0);
  ASSERT_EQ(count, 5);
  EXPECT_NEAR(x[0], 10, 1e-9);
  EXPECT_NEAR(y[0], 0, 1e-9);
  for (int i = 1; i <= 3; ++i) {
    double t = kPi / 8 * i;
    EXPECT_NEAR(x[i], 10 * std::cos(t), 1e-9) << i;
    EXPECT_NEAR(y[i], 8 * std::sin(t), 1e-9) << i;
  }
  EXPECT_NEAR(x[4], 0, 1e-9);
  EXPECT_NEAR(y[4], 8, 1e-9);

  // Points are the two ends plus the division points strictly between them. From 3π/2 over π runs
  // from point 12 through 0 to point 4, which is 9; nearly_full has all 16 inside plus two ends,
  // 18.
  const EArcCase cases[] = {
      {"within_one_step", 0.1, 0.05, 16, 2},          // S and E between the same points
      {"across_the_start", 3 * kPi / 2, kPi, 16, 9},  // wraps past division point 0
      {"nearly_full", 0.1, 6.2, 16, 18},              // every division point
      {"half", 0, kPi, 8, 5},
  };
  for (const auto& k : cases) {
    count = k.div;
    ASSERT_EQ(SGE_SplitEArc_02(c, a, k.start, k.sweep, 0.6, &count, x.data(), y.data()), 0) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
    // Every point lies on the ellipse and the directions advance
    // counter-clockwise from the start to the end.
    double prev = 0;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(SGE_RelPntElp_02(x[i], y[i], 0, 0, 10, 0, 0.6, 0.001), 1) << k.name << i;
      // start and sweep are directions from the centre, not parametric angles, so atan2 can be
      // compared with them directly.
      double d = std::atan2(y[i], x[i]) - k.start;
      while (d < -1e-9) d += 2 * kPi;
      EXPECT_GE(d, prev - 1e-9) << k.name << " " << i;
      prev = d;
    }
    EXPECT_NEAR(prev, k.sweep, 1e-9) << k.name;
  }
}

TEST(SplitEArc, ArgumentCodesAndTheFixedArrays) {
  script::Reset();
  double c[2] = {0, 0}, a[2] = {10, 0}, z[2] = {0, 0};
  // The 7.0 fill shows later whether a refused call wrote to the output.
  std::vector<double> x(400, 7.0), y(400, 7.0);
  int count = 16;
  EXPECT_EQ(SGE_SplitEArc_02(c, a, -0.1, 1, 0.6, &count, x.data(), y.data()), -103);
  EXPECT_EQ(SGE_SplitEArc_02(c, a, 0, 6.3, 0.6, &count, x.data(), y.data()), -104);
  EXPECT_EQ(SGE_SplitEArc_02(c, a, 0, 1, 1.0, &count, x.data(), y.data()), -105);
  EXPECT_EQ(SGE_SplitEArc_02(c, z, 0, 1, 0.6, &count, x.data(), y.data()), -102);
  EXPECT_EQ(count, 16);
  // 15 is refused for being odd, although SGE_SplitEllipse_02 accepts an odd count.
  for (int bad : {0, 1, 15, -4}) {
    count = bad;
    EXPECT_EQ(SGE_SplitEArc_02(c, a, 0, 1, 0.6, &count, x.data(), y.data()), -106) << bad;
  }
  EXPECT_TRUE(script::History().empty());
  // Beyond the 361-point arrays: the warning, then the refusal.
  bool asked = false;
  script::OnMessageBox("360 Over", [&](const std::string& text, const std::string& caption, UINT type) {
    asked = text == "360 Over" && caption == "360 Over" && (type & MB_TYPEMASK) == MB_OK;
    return IDOK;
  });
  // 362 is even, so parity cannot be the cause of this refusal.
  count = 362;
  EXPECT_EQ(SGE_SplitEArc_02(c, a, 0, 1, 0.6, &count, x.data(), y.data()), -106);
  EXPECT_TRUE(asked);
  EXPECT_EQ(x[0], 7.0);
  // 360 divisions over a nearly full arc write more than 360 points: the
  // warning is shown and the points come back all the same.
  asked = false;
  script::OnMessageBox("360 Over", [&](const std::string&, const std::string&, UINT) {
    asked = true;
    return IDOK;
  });
  // The arc passes division points 1 to 359, and the two ends make 361.
  count = 360;
  EXPECT_EQ(SGE_SplitEArc_02(c, a, 0.001, 6.28, 0.6, &count, x.data(), y.data()), 0);
  EXPECT_GT(count, 360);
  EXPECT_LE(count, 362);
  EXPECT_TRUE(asked);
  // The handlers refer to the local asked, so they must not stay registered after the test
  // returns.
  script::Reset();
}

}  // namespace
