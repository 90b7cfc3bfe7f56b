// Tangents from a point and common tangents of circles and arcs.
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/sge.h"

namespace {

const double kS3 = std::sqrt(3.0) / 2;

TEST(GeoTangPntCir, Cases) {
  double c[2] = {0, 0}, t1[2] = {9, 9}, t2[2] = {9, 9};
  double p[2] = {2, 0};
  ASSERT_EQ(SGE_TangPntCir_02(c, 1, p, t1, t2), 0);
  EXPECT_NEAR(t1[0], 0.5, 1e-12);
  EXPECT_NEAR(t1[1], -kS3, 1e-12);
  EXPECT_NEAR(t2[0], 0.5, 1e-12);
  EXPECT_NEAR(t2[1], kS3, 1e-12);
  struct Case {
    const char* name;
    double px, py, r;
    int result;
  } cases[] = {
      {"on_circle", 1, 0, 1, 1},
      {"inside", 0.5, 0, 1, -2},
      {"at_centre", 0, 0, 1, -1},
      {"radius_too_small", 2, 0, 0.001, -102},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double q[2] = {k.px, k.py}, a[2] = {9, 9}, b[2] = {9, 9};
    EXPECT_EQ(SGE_TangPntCir_02(c, k.r, q, a, b), k.result);
    if (k.result == 1) {
      EXPECT_EQ(a[0], k.px);
      EXPECT_EQ(a[1], k.py);
    } else {
      EXPECT_EQ(a[0], 9.0);
    }
    EXPECT_EQ(b[0], 9.0);
  }
}

TEST(GeoTangPntCir, TangentsArePerpendicularToTheRadius) {
  const double c[2] = {3, -1}, r = 2.5;
  const double pts[][2] = {{10, 4}, {-6, 0}, {3, 7}, {3.5, -9}};
  for (const auto& pp : pts) {
    double cc[2] = {c[0], c[1]}, p[2] = {pp[0], pp[1]}, t[2][2];
    ASSERT_EQ(SGE_TangPntCir_02(cc, r, p, t[0], t[1]), 0);
    for (auto& tp : t) {
      EXPECT_NEAR(std::hypot(tp[0] - c[0], tp[1] - c[1]), r, 1e-9);
      EXPECT_NEAR((tp[0] - c[0]) * (p[0] - tp[0]) + (tp[1] - c[1]) * (p[1] - tp[1]), 0, 1e-9);
    }
  }
}

TEST(GeoTangCirCir, OrderAndCounts) {
  double c1[2] = {0, 0}, c2[2] = {4, 0}, x[8], y[8];
  int count = -1;
  ASSERT_EQ(SGE_TangCirCir_02(c1, 1, c2, 1, &count, x, y), 0);
  ASSERT_EQ(count, 4);
  const double ex[8] = {0, 4, 0, 4, 0.5, 3.5, 0.5, 3.5};
  const double ey[8] = {1, 1, -1, -1, -kS3, kS3, kS3, -kS3};
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(x[i], ex[i], 1e-12) << i;
    EXPECT_NEAR(y[i], ey[i], 1e-12) << i;
  }
  struct Case {
    const char* name;
    double d, r1, r2;
    int result, count;
  } cases[] = {
      {"touching_outside", 2, 1, 1, 0, 2}, {"crossing", 1, 1, 1, 0, 2},       {"one_inside_the_other", 1, 3, 1, -1, 0},
      {"touching_inside", 2, 3, 1, -1, 0}, {"concentric", 0, 3, 1, -2, 0},    {"apart_unequal", 10, 3, 1, 0, 4},
      {"bad_r1", 4, 0.0005, 1, -102, 0},   {"bad_r2", 4, 1, 0.0005, -104, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double a[2] = {0, 0}, b[2] = {k.d, 0};
    count = -1;
    EXPECT_EQ(SGE_TangCirCir_02(a, k.r1, b, k.r2, &count, x, y), k.result);
    EXPECT_EQ(count, k.count);
    // Every contact pair lies on its circles and the line meets both at right angles.
    for (int i = 0; i < count; ++i) {
      const double ax = x[2 * i], ay = y[2 * i], bx = x[2 * i + 1], by = y[2 * i + 1];
      EXPECT_NEAR(std::hypot(ax - a[0], ay - a[1]), k.r1, 1e-9);
      EXPECT_NEAR(std::hypot(bx - b[0], by - b[1]), k.r2, 1e-9);
      EXPECT_NEAR((ax - a[0]) * (bx - ax) + (ay - a[1]) * (by - ay), 0, 1e-9);
      EXPECT_NEAR((bx - b[0]) * (bx - ax) + (by - b[1]) * (by - ay), 0, 1e-9);
    }
  }
  // Touching outside: only the two outer tangents, at y = +-1.
  double a[2] = {0, 0}, b[2] = {2, 0};
  ASSERT_EQ(SGE_TangCirCir_02(a, 1, b, 1, &count, x, y), 0);
  EXPECT_NEAR(y[0], 1, 1e-12);
  EXPECT_NEAR(y[2], -1, 1e-12);
}

TEST(GeoTangPntArc, OnlyPointsOnTheArc) {
  double c[2] = {0, 0}, p[2] = {2, 0}, t1[2], t2[2];
  int count = -1;
  // Upper half: only t2 = (0.5, +s3), moved into t1.
  ASSERT_EQ(SGE_TangPntArc_02(c, 1, 0, M_PI, p, &count, t1, t2), 0);
  EXPECT_EQ(count, 1);
  EXPECT_NEAR(t1[0], 0.5, 1e-12);
  EXPECT_NEAR(t1[1], kS3, 1e-12);
  ASSERT_EQ(SGE_TangPntArc_02(c, 1, 0, SGE_TWO_PI, p, &count, t1, t2), 0);
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(t1[1], -kS3, 1e-12);
  ASSERT_EQ(SGE_TangPntArc_02(c, 1, M_PI / 2, M_PI, p, &count, t1, t2), 0);
  EXPECT_EQ(count, 0);
  // Bad angles are not reported: the points simply do not count.
  ASSERT_EQ(SGE_TangPntArc_02(c, 1, -1, M_PI, p, &count, t1, t2), 0);
  EXPECT_EQ(count, 0);
  double on[2] = {0, 1};
  count = -1;
  EXPECT_EQ(SGE_TangPntArc_02(c, 1, 0, M_PI, on, &count, t1, t2), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(t1[1], 1.0);
  double in[2] = {0.2, 0.1};
  EXPECT_EQ(SGE_TangPntArc_02(c, 1, 0, M_PI, in, &count, t1, t2), -2);
  EXPECT_EQ(SGE_TangPntArc_02(c, 0.0001, 0, M_PI, p, &count, t1, t2), -102);
}

TEST(GeoTangArcs, UpperHalvesKeepTheUpperOuterTangent) {
  double c1[2] = {0, 0}, c2[2] = {4, 0}, x[8], y[8];
  int count = -1;
  ASSERT_EQ(SGE_TangArcArc_02(c1, 1, 0, M_PI, c2, 1, 0, M_PI, &count, x, y), 0);
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(x[0], 0, 1e-12);
  EXPECT_NEAR(y[0], 1, 1e-12);
  EXPECT_NEAR(x[1], 4, 1e-12);
  EXPECT_NEAR(y[1], 1, 1e-12);
  // Circle with the upper half arc: the upper outer tangent and the inner
  // one that reaches the arc from below the first circle.
  ASSERT_EQ(SGE_TangCirArc_02(c1, 1, c2, 1, 0, M_PI, &count, x, y), 0);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(y[1], 1, 1e-12);
  EXPECT_NEAR(x[2], 0.5, 1e-12);
  EXPECT_NEAR(y[2], -kS3, 1e-12);
  EXPECT_NEAR(y[3], kS3, 1e-12);
  // Lower halves of both: the lower outer tangent only.
  ASSERT_EQ(SGE_TangArcArc_02(c1, 1, M_PI, M_PI, c2, 1, M_PI, M_PI, &count, x, y), 0);
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(y[0], -1, 1e-12);
}

TEST(GeoTangArcs, FailuresAndArgumentNumbers) {
  double c1[2] = {0, 0}, c2[2] = {4, 0}, x[8], y[8];
  int count = -1;
  // No tangent reaches the arcs: the small arcs face away from each other.
  EXPECT_EQ(SGE_TangArcArc_02(c1, 1, 2.8, 0.5, c2, 1, 6.0, 0.2, &count, x, y), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SGE_TangCirArc_02(c1, 1, c2, 1, 2.8, 0.5, &count, x, y), -1);
  // Radii: the fourth argument of the circle-arc form, the sixth of the arc-arc form.
  EXPECT_EQ(SGE_TangCirArc_02(c1, 0.0005, c2, 1, 0, 1, &count, x, y), -102);
  EXPECT_EQ(SGE_TangCirArc_02(c1, 1, c2, 0.0005, 0, 1, &count, x, y), -104);
  EXPECT_EQ(SGE_TangArcArc_02(c1, 0.0005, 0, 1, c2, 1, 0, 1, &count, x, y), -102);
  EXPECT_EQ(SGE_TangArcArc_02(c1, 1, 0, 1, c2, 0.0005, 0, 1, &count, x, y), -106);
  double c3[2] = {0.5, 0};
  EXPECT_EQ(SGE_TangArcArc_02(c1, 3, 0, 1, c3, 1, 0, 1, &count, x, y), -1);
  EXPECT_EQ(SGE_TangArcArc_02(c1, 3, 0, 1, c1, 1, 0, 1, &count, x, y), -2);
}

}  // namespace
