/*
 * Checks angle normalising, signed sweeps and rotation in place, all in radians. Each helper
 * tolerates tiny deviations, so the inputs sit just on either side of a cutoff.
 */
#include <gtest/gtest.h>

#include "core/geometry/geo_angles.h"

namespace {

// A clockwise arc is restated from its other end: 0.5 - 1.0 = -0.5 wraps to 5.783185307, with
// sweep +1.
TEST(GeoAngles, SignedSweepsTurnIntoCounterClockwiseArcs) {
  struct Case {
    double start, sweep, wantStart, wantSweep;
  } cases[] = {
      {0.5, -1.0, 5.783185307, 1.0},
      {1.0, -1.0, 0.0, 1.0},
      {0.000005, -0.00001, -0.000005, 0.00001},  // just below zero is kept
      {2.0, 1.5, 2.0, 1.5},
  };
  for (const Case& c : cases) {
    double s = c.start, w = c.sweep;
    GEO_SignedToSge(&s, &w);
    EXPECT_NEAR(s, c.wantStart, 1e-12) << c.start << " " << c.sweep;
    EXPECT_NEAR(w, c.wantSweep, 1e-12);
  }
  // The lower half circle, stored clockwise from 0, holds (0, -1).
  EXPECT_EQ(GEO_RelPntArcSigned(0, -1, 0, 0, 1, 0.0, -3.141592654, 0), 1);
  EXPECT_NE(GEO_RelPntArcSigned(0, 1, 0, 0, 1, 0.0, -3.141592654, 0), 1);
}

TEST(GeoAngles, SumsAddsAndSpans) {
  EXPECT_NEAR(GEO_SumAngle(6.0, 0.28319), 6.28319, 1e-12);
  // 6.28319 above is within tolerance of a full turn and stays, while 6.2832 wraps.
  EXPECT_NEAR(GEO_SumAngle(6.0, 0.2832), 0.000014693, 1e-9);
  double a = 0.0;
  GEO_AddAngle(0.000005, &a);
  EXPECT_EQ(a, 0.0);
  a = 0.5;
  GEO_AddAngle(-1.0, &a);
  EXPECT_NEAR(a, 5.783185307, 1e-12);
  EXPECT_NEAR(GEO_AngleSpan(5.5, 0.5, 1), 1.283185307, 1e-12);
  EXPECT_NEAR(GEO_AngleSpan(0.5, 5.5, -1), -1.283185307, 1e-12);
  // Equal angles span nothing, never a full turn, in either direction.
  EXPECT_EQ(GEO_AngleSpan(1.0, 1.0, 1), 0.0);
  EXPECT_EQ(GEO_AngleSpan(1.0, 1.0, -1), 0.0);
}

TEST(GeoAngles, RotationInPlaceSkipsTinyAnglesAndTheCentre) {
  double x = 1.0, y = 0.0;
  EXPECT_EQ(GEO_RotPntInPlace(0, 0, 0.000001, &x, &y), 0);
  EXPECT_EQ(x, 1.0);
  GEO_RotPntInPlace(0, 0, 1.570796327, &x, &y);
  EXPECT_NEAR(x, 0.0, 1e-9);
  EXPECT_NEAR(y, 1.0, 1e-9);
  double cx = 2.0, cy = 3.0;
  // A point at the centre has no direction to turn, so it must stay put.
  EXPECT_EQ(GEO_RotPntInPlace(2.0, 3.0, 1.0, &cx, &cy), 0);
  EXPECT_EQ(cx, 2.0);
}

}  // namespace
