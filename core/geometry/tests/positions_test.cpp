// Distances to segments and constructed points.
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/sge.h"

namespace {

// The distance is measured to the infinite line, not to the segment: (-4, 3) gives 3 with its foot
// at (-4, 0), before the start. Code 0 means off the line, 1 on the segment and 2 on its
// extension. A point 0.0004 off counts as on the line, and its distance is reported as 0, not
// 0.0004.
TEST(GeoLengthLinPnt, DistanceToTheLine) {
  struct Case {
    const char* name;
    double px, py;
    int result;
    double dist, fx, fy;
  } cases[] = {
      {"above_middle", 5, 3, 0, 3, 5, 0},
      {"above_before_start", -4, 3, 0, 3, -4, 0},
      {"on_segment", 6, 0.0004, 1, 0, 6, 0},
      {"on_extension", 14, 0, 2, 0, 14, 0},
  };
  double p1[2] = {0, 0}, p2[2] = {10, 0};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p[2] = {k.px, k.py}, dist = -1, f[2];
    EXPECT_EQ(SGE_LengthLinPnt_02(p1, p2, p, &dist, f), k.result);
    EXPECT_NEAR(dist, k.dist, 1e-12);
    EXPECT_NEAR(f[0], k.fx, 1e-12);
    EXPECT_NEAR(f[1], k.fy, 1e-12);
    // Independent of the segment's direction.
    double d2 = -1, f2[2];
    EXPECT_EQ(SGE_LengthLinPnt_02(p2, p1, p, &d2, f2), k.result);
    EXPECT_NEAR(d2, k.dist, 1e-12);
  }
  double d[2] = {0.0002, 0}, p[2] = {1, 1}, dist, f[2];
  EXPECT_EQ(SGE_LengthLinPnt_02(p1, d, p, &dist, f), -1);
}

// Here the distance stops at the segment's ends: (-4, 3) is 5 from (0, 0), although it is only 3
// from the line. The code tells where the nearest point lies: 1 between the ends, 2 at the first
// end, 3 at the second. When the point itself is within tolerance of an end, the distance is 0 and
// the point's own coordinates come back, not those of the end.
TEST(GeoMinLenLinPnt, DistanceToTheSegment) {
  struct Case {
    const char* name;
    double px, py;
    double dist;
    int code;
    double nx, ny;
  } cases[] = {
      {"above_middle", 5, 3, 3, 1, 5, 0},           {"before_start", -4, 3, 5, 2, 0, 0},
      {"after_end", 13, -4, 5, 3, 10, 0},           {"on_segment", 4, 0, 0, 1, 4, 0},
      {"at_first_end", 0.0005, 0, 0, 2, 0.0005, 0}, {"at_second_end", 9.9995, 0, 0, 3, 9.9995, 0},
  };
  double p1[2] = {0, 0}, p2[2] = {10, 0};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p[2] = {k.px, k.py}, dist = -1, nr[2];
    int code = 0;
    ASSERT_EQ(SGE_MinLenLinPnt_02(p1, p2, p, &dist, &code, nr), 0);
    EXPECT_NEAR(dist, k.dist, 1e-12);
    EXPECT_EQ(code, k.code);
    EXPECT_NEAR(nr[0], k.nx, 1e-12);
    EXPECT_NEAR(nr[1], k.ny, 1e-12);
    // The reversed segment gives the same distance, ends swapped.
    double d2 = -1, n2[2];
    int c2 = 0;
    ASSERT_EQ(SGE_MinLenLinPnt_02(p2, p1, p, &d2, &c2, n2), 0);
    EXPECT_NEAR(d2, k.dist, 1e-12);
    // Subtracting from 5 exchanges codes 2 and 3; code 1 has no end to exchange.
    EXPECT_EQ(c2, k.code == 1 ? 1 : 5 - k.code);
  }
  // A length of 0.001 already counts as no segment.
  double d[2] = {0, 0.001}, p[2] = {1, 1}, dist;
  int code;
  double nr[2];
  EXPECT_EQ(SGE_MinLenLinPnt_02(p1, d, p, &dist, &code, nr), -1);
}

TEST(GeoOrigin, MidpointsOfLineAndArc) {
  double p1[2] = {2, 2}, p2[2] = {6, -4}, mid[2];
  ASSERT_EQ(SGE_OriginLine_02(p1, p2, mid), 0);
  // Each coordinate is the average of the two ends: (2 + 6) / 2 = 4 and (2 - 4) / 2 = -1.
  EXPECT_EQ(mid[0], 4.0);
  EXPECT_EQ(mid[1], -1.0);
  double same[2] = {2.001, 1.999};
  EXPECT_EQ(SGE_OriginLine_02(p1, same, mid), -1);
  double c[2] = {1, 1};
  // A half turn starting at angle 0 has its middle at π/2, so the point is one radius of 2
  // straight above the centre (1, 1).
  ASSERT_EQ(SGE_OriginArc_02(c, 2, 0, M_PI, mid), 0);
  EXPECT_NEAR(mid[0], 1, 1e-12);
  EXPECT_NEAR(mid[1], 3, 1e-12);
}

// The point is placed at the given distance from the first end towards the second. Code 1 only
// says that it falls outside the segment; the point is still computed, also backwards for a
// negative distance. A distance of 0.001 or less in size gives -103 and the first point itself.
TEST(GeoPosPntPnt, PointAlongDirection) {
  struct Case {
    const char* name;
    double dist;
    int result;
    double x;
  } cases[] = {
      {"inside", 4, 0, 4},
      {"beyond_end", 12, 1, 12},
      {"behind_start", -2, 1, -2},
      {"at_end", 10.0005, 0, 10.0005},
      {"too_short", 0.0005, -103, 0},
      {"too_short_negative", -0.001, -103, 0},
  };
  double p1[2] = {0, 0}, p2[2] = {10, 0};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double out[2] = {-9, -9};
    EXPECT_EQ(SGE_PosPntPnt_02(p1, p2, k.dist, out), k.result);
    EXPECT_NEAR(out[0], k.x, 1e-12);
    EXPECT_NEAR(out[1], 0, 1e-12);
  }
  // Without a direction nothing is written, unlike the -103 case above, which fills the output.
  double same[2] = {0.0007, 0}, out[2] = {-9, -9};
  EXPECT_EQ(SGE_PosPntPnt_02(p1, same, 5, out), -1);
  EXPECT_EQ(out[0], -9.0);
  double x, y;
  // The direction (3, 4) / 5 times 10 is (6, 8), which added to (1, 1) gives (7, 9). That is
  // beyond the second point, but this function still returns 0.
  EXPECT_EQ(SGE_PosPntPnt2_02(1, 1, 4, 5, 10, &x, &y), 0);
  EXPECT_NEAR(x, 7, 1e-12);
  EXPECT_NEAR(y, 9, 1e-12);
  // Equal points give no direction: the first point, not NaN.
  EXPECT_EQ(SGE_PosPntPnt2_02(1, 1, 1, 1, 10, &x, &y), 0);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
}

// Side 1 is right and side 2 is left of the direction from p1 to p2, and a negative distance
// changes the side. The two failures differ: a bad side leaves the outputs at 99, while a distance
// that is too small copies the original segment into them.
TEST(GeoPosLeaveLin, ParallelOffsets) {
  struct Case {
    const char* name;
    double dist;
    int side, result;
    double y;
  } cases[] = {
      {"right_side", 2, 1, 0, -2},  {"left_side", 2, 2, 0, 2},        {"negative_right_goes_left", -2, 1, 0, 2},
      {"bad_side", 2, 3, -104, 99}, {"too_close", 0.001, 1, -103, 0},
  };
  double p1[2] = {0, 0}, p2[2] = {10, 0};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double q1[2] = {99, 99}, q2[2] = {99, 99};
    EXPECT_EQ(SGE_PosLeaveLin_02(p1, p2, k.dist, k.side, q1, q2), k.result);
    EXPECT_NEAR(q1[1], k.y, 1e-12);
    EXPECT_NEAR(q2[1], k.y, 1e-12);
    // The bad side row is skipped because its outputs still hold 99 in x as well.
    if (k.result == 0 || k.result == -103) {
      EXPECT_NEAR(q1[0], 0, 1e-12);
      EXPECT_NEAR(q2[0], 10, 1e-12);
    }
  }
  double d[2] = {0.0005, 0.0005}, q1[2], q2[2];
  EXPECT_EQ(SGE_PosLeaveLin_02(p1, d, 2, 1, q1, q2), -1);
}

TEST(GeoPosOrgPnt, RegularPolygonCorners) {
  // The arrays are longer than needed and filled with 9, so a corner written past the requested
  // count is visible.
  double c[2] = {0, 0}, p0[2] = {1, 0}, x[6] = {9, 9, 9, 9, 9, 9}, y[6] = {9, 9, 9, 9, 9, 9};
  ASSERT_EQ(SGE_PosOrgPnt_02(c, p0, 4, x, y), 0);
  // Corners start at the given point and run counterclockwise, a quarter turn apart for n = 4.
  const double ex[4] = {1, 0, -1, 0}, ey[4] = {0, 1, 0, -1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(x[i], ex[i], 1e-9);
    EXPECT_NEAR(y[i], ey[i], 1e-9);
  }
  EXPECT_EQ(x[4], 9.0);  // exactly n corners
  // Two corners do not make a polygon.
  EXPECT_EQ(SGE_PosOrgPnt_02(c, p0, 2, x, y), -103);
  // A start point on the centre leaves no radius to turn.
  double atC[2] = {0.0005, 0};
  EXPECT_EQ(SGE_PosOrgPnt_02(c, atC, 5, x, y), -1);
  // Hexagon about an off-origin centre: every corner at the same distance.
  ASSERT_EQ(SGE_PosOrgPnt_02(3, 4, 5, 4, 6, x, y), 0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(std::hypot(x[i] - 3, y[i] - 4), 2, 1e-12);
  // Corner 3 of 6 is half a turn from the start, so (5, 4) lands opposite the centre (3, 4) at x =
  // 1.
  EXPECT_NEAR(x[3], 1, 1e-8);
}

TEST(GeoPosVertLin, PerpendicularThroughMidpoint) {
  double p1[2] = {0, 0}, p2[2] = {10, 0}, mid[2], end[2];
  // The length 5 is measured from the midpoint (5, 0) to one side only. Side 2 is left, giving y =
  // 5, and side 1 is right, giving y = -5.
  ASSERT_EQ(SGE_PosVertLin_02(p1, p2, 5, 2, mid, end), 0);
  EXPECT_NEAR(mid[0], 5, 1e-12);
  EXPECT_NEAR(end[0], 5, 1e-12);
  EXPECT_NEAR(end[1], 5, 1e-12);
  ASSERT_EQ(SGE_PosVertLin_02(p1, p2, 5, 1, mid, end), 0);
  EXPECT_NEAR(end[1], -5, 1e-12);
  end[0] = end[1] = 77;
  // A negative length is an error here, while the parallel offset function takes it as the other
  // side.
  EXPECT_EQ(SGE_PosVertLin_02(p1, p2, -5, 2, mid, end), -103);
  EXPECT_EQ(end[0], 5.0);  // midpoint in both outputs
  EXPECT_EQ(end[1], 0.0);
  EXPECT_EQ(SGE_PosVertLin_02(p1, p2, 5, 0, mid, end), -104);
  double d[2] = {0.0005, 0}, m2[2] = {7, 7}, e2[2] = {7, 7};
  EXPECT_EQ(SGE_PosVertLin_02(p1, d, 5, 1, m2, e2), -1);
  EXPECT_EQ(m2[0], 7.0);  // nothing written
}

TEST(GeoPosRotPnt, Rotation) {
  double c[2] = {1, 1}, p[2] = {3, 1}, out[2];
  // The point is 2 to the right of the centre; a positive quarter turn is counterclockwise and
  // takes it 2 above, to (1, 3).
  ASSERT_EQ(SGE_PosRotPnt_02(c, p, M_PI / 2, out), 0);
  EXPECT_NEAR(out[0], 1, 1e-12);
  EXPECT_NEAR(out[1], 3, 1e-12);
  double atC[2] = {1.0005, 0.9995};
  // A point this close to the centre has no angle to turn, so the call fails but still copies the
  // input.
  EXPECT_EQ(SGE_PosRotPnt_02(c, atC, 1.0, out), -1);
  EXPECT_EQ(out[0], 1.0005);  // the input point stays in out
  EXPECT_EQ(out[1], 0.9995);
}

TEST(GeoPosMinMax, BoundingBox) {
  double x[5] = {0, 4, 3, -1, 0}, y[5] = {0, 1, 6, 2, 0};
  double xmax, ymax, xmin, ymin;
  // The maxima come before the minima in the argument list, and all four are doubles, so a mix-up
  // would compile unnoticed.
  ASSERT_EQ(SGE_PosMinMax_02(5, x, y, &xmax, &ymax, &xmin, &ymin), 0);
  EXPECT_EQ(xmax, 4.0);
  EXPECT_EQ(ymax, 6.0);
  EXPECT_EQ(xmin, -1.0);
  EXPECT_EQ(ymin, 0.0);
  // Three points are too few for a closed outline, where the last point repeats the first. This
  // has its own code, separate from the -1 for an outline that does not close.
  EXPECT_EQ(SGE_PosMinMax_02(3, x, y, &xmax, &ymax, &xmin, &ymin), -101);
  double tx[4] = {0, 5, 2, 0.002}, ty[4] = {0, 0, 3, 0};
  EXPECT_EQ(SGE_PosMinMax_02(4, tx, ty, &xmax, &ymax, &xmin, &ymin), -1);
  // A closing gap of 0.001 is accepted, while the 0.002 above is not.
  tx[3] = 0.001;
  EXPECT_EQ(SGE_PosMinMax_02(4, tx, ty, &xmax, &ymax, &xmin, &ymin), 0);
}

// The image lies as far behind the foot as the point is before it: (2, 0) has its foot at (1, 1)
// on the diagonal, so it goes to (0, 2). The foot may lie outside the segment. Points very near
// the line and lines without length return the point unchanged, and the result is 0 there too, so
// a caller cannot tell these cases apart by the code.
TEST(GeoPosMirrorPnt, MirrorAcrossLine) {
  struct Case {
    const char* name;
    double l[4], px, py, ox, oy;
  } cases[] = {
      {"across_x_axis", {0, 0, 10, 0}, 3, 4, 3, -4},
      {"below_x_axis", {0, 0, 10, 0}, 3, -4, 3, 4},
      {"foot_beyond_end", {0, 0, 10, 0}, 15, 2, 15, -2},
      {"foot_at_end", {0, 0, 10, 0}, 10, 2, 10, -2},
      {"foot_at_start", {0, 0, 10, 0}, 0, 2, 0, -2},
      {"diagonal", {0, 0, 1, 1}, 2, 0, 0, 2},
      {"close_to_line_unchanged", {0, 0, 10, 0}, 3, 0.005, 3, 0.005},
      {"degenerate_line_unchanged", {1, 1, 1.0005, 1}, 3, 3, 3, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p1[2] = {k.l[0], k.l[1]}, p2[2] = {k.l[2], k.l[3]}, p[2] = {k.px, k.py}, out[2];
    EXPECT_EQ(SGE_PosMirrorPnt_02(p1, p2, p, out), 0);
    EXPECT_NEAR(out[0], k.ox, 1e-9);
    EXPECT_NEAR(out[1], k.oy, 1e-9);
    double o2[2];
    EXPECT_EQ(SGE_PosMirrorPnt_02(p2, p1, p, o2), 0);  // the line's direction does not matter
    EXPECT_NEAR(o2[0], k.ox, 1e-9);
    EXPECT_NEAR(o2[1], k.oy, 1e-9);
  }
}

TEST(GeoCirData3Pnt, CircleThroughThreePoints) {
  struct Case {
    const char* name;
    double p[6];
    int result;
    double cx, cy, r;
  } cases[] = {
      {"unit_circle", {1, 0, 0, 1, -1, 0}, 0, 0, 0, 1},
      {"off_centre", {7, 2, 2, 7, -3, 2}, 0, 2, 2, 5},
      {"collinear", {0, 0, 1, 1, 2, 2}, -1, 0, 0, 0},
      {"coincident_first_two", {1, 1, 1.0005, 1, 4, 5}, -1, 0, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double a[2] = {k.p[0], k.p[1]}, b[2] = {k.p[2], k.p[3]}, c[2] = {k.p[4], k.p[5]};
    // The radius starts at 9 so that the failing rows prove it is set to 0. Their centre is not
    // compared.
    double ctr[2] = {0, 0}, r = 9;
    EXPECT_EQ(SGE_CirData3Pnt_02(a, b, c, ctr, &r), k.result);
    EXPECT_NEAR(r, k.r, 1e-9);
    if (k.result != 0) continue;
    EXPECT_NEAR(ctr[0], k.cx, 1e-9);
    EXPECT_NEAR(ctr[1], k.cy, 1e-9);
    // The circle does not depend on the order of the points.
    double c2[2], r2;
    ASSERT_EQ(SGE_CirData3Pnt_02(c, a, b, c2, &r2), 0);
    EXPECT_NEAR(c2[0], k.cx, 1e-9);
    EXPECT_NEAR(r2, k.r, 1e-9);
  }
}

TEST(GeoArcData3Pnt, StartAndSweep) {
  double c[2], r, start, sweep;
  ASSERT_EQ(SGE_ArcData3Pnt_02(1, 0, 0, -1, -1, 0, &c[0], &c[1], &r, &start, &sweep), 0);
  // The start angle is that of the first point seen from the centre: 0 for (1, 0) here, and π/2
  // for (0, 1) in the next call.
  EXPECT_NEAR(start, 0, 1e-12);
  EXPECT_NEAR(sweep, -M_PI / 2 + SGE_TWO_PI, 1e-9);
  EXPECT_NEAR(r, 1, 1e-9);
  ASSERT_EQ(SGE_ArcData3Pnt_02(0, 1, 1, 0, 0, -1, &c[0], &c[1], &r, &start, &sweep), 0);
  EXPECT_NEAR(start, M_PI / 2, 1e-9);
  EXPECT_NEAR(sweep, -M_PI / 2, 1e-9);
  // A stale radius must not survive a failure; three points on one line reset it to 0.
  r = 5;
  EXPECT_EQ(SGE_ArcData3Pnt_02(0, 0, 1, 0, 2, 0, &c[0], &c[1], &r, &start, &sweep), -1);
  EXPECT_EQ(r, 0.0);
}

}  // namespace
