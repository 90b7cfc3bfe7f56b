// Segments, vectors and local frames.
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/sge.h"

namespace {

// A 3-4-5 triangle keeps the numbers exact: the difference (3, 4) has length 5, and dividing by it
// gives the unit vector (0.6, 0.8).
TEST(GeoVectorPntPnt, LengthDirectionUnit) {
  double p1[2] = {0, 0}, p2[2] = {3, 4}, len = -1, d[2], u[2];
  ASSERT_EQ(SGE_VectorPntPnt_02(p1, p2, &len, d, u), 0);
  EXPECT_DOUBLE_EQ(len, 5);
  EXPECT_DOUBLE_EQ(d[0], 3);
  EXPECT_DOUBLE_EQ(d[1], 4);
  EXPECT_DOUBLE_EQ(u[0], 0.6);
  EXPECT_DOUBLE_EQ(u[1], 0.8);
  // The point q lies only 0.0005 from p1, too close to give a direction. The preset values show
  // what a failing call does to its outputs: the length is overwritten with 0, while the
  // difference and unit vectors keep the 42 stored before the call, so a caller must check the
  // result before using them.
  double q[2] = {0.0005, 0};
  d[0] = d[1] = u[0] = u[1] = 42;
  len = 9;
  EXPECT_EQ(SGE_VectorPntPnt_02(p1, q, &len, d, u), -1);
  EXPECT_EQ(len, 0.0);
  EXPECT_EQ(d[0], 42.0);
  EXPECT_EQ(u[0], 42.0);
}

TEST(GeoTransFrame, WorkedValuesAndZeroAxis) {
  // The local x axis starts at (1, 0) and points straight up. The point (1, 1) is one unit along
  // it and nothing across it, hence local (1, 0). The axis has length 2 but only its direction
  // counts; the coordinates are not scaled by it.
  double p[2] = {1, 1}, o[2] = {1, 0}, a[2] = {0, 2}, out[2];
  ASSERT_EQ(SGE_TransWorLoc_02(p, o, a, out), 0);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], 0.0);  // snapped to exactly 0
  // The inverse takes local (1, 0) back to the origin plus one unit along the axis, which is the
  // world point (1, 1) again.
  double q[2] = {1, 0};
  ASSERT_EQ(SGE_TransLocWor_02(q, o, a, out), 0);
  EXPECT_DOUBLE_EQ(out[0], 1.0);
  EXPECT_DOUBLE_EQ(out[1], 1.0);
  // Both components are under 0.001, so the axis has no usable direction, and both conversions
  // must refuse it with the same code.
  double z[2] = {0.0005, 0.0005};
  EXPECT_EQ(SGE_TransWorLoc_02(p, o, z, out), -103);
  EXPECT_EQ(SGE_TransLocWor_02(p, o, z, out), -103);
  // 0.001 in one component is an axis (the zero test is strict).
  double tiny[2] = {0.001, 0};
  EXPECT_EQ(SGE_TransWorLoc_02(p, o, tiny, out), 0);
}

TEST(GeoTransFrame, RoundTripInEveryQuadrant) {
  // The axes point into all four quadrants, along negative x and negative y, and almost straight
  // up, so a wrong sign in either conversion shows up in at least one of them.
  const double axes[][2] = {{1, 0}, {3, 4}, {-3, 4}, {-3, -4}, {3, -4}, {0, -2}, {-1, 0}, {0.0005, 5}};
  const double pts[][2] = {{7.5, -3.25}, {-12, 40}, {0.3, 0.7}};
  double o[2] = {2, -1};
  for (const auto& ax : axes) {
    for (const auto& p : pts) {
      double a[2] = {ax[0], ax[1]}, pp[2] = {p[0], p[1]}, loc[2], back[2];
      SCOPED_TRACE(testing::Message() << "axis " << a[0] << "," << a[1]);
      ASSERT_EQ(SGE_TransWorLoc_02(pp, o, a, loc), 0);
      // The local x is the projection on the axis; an axis whose x is
      // under 0.001 is taken as exactly vertical.
      const double ux = std::fabs(a[0]) < 0.001 ? 0.0 : a[0], al = std::hypot(ux, a[1]);
      // The expected value is the dot product with the axis divided by the axis length. For axis
      // (3, 4) and point (7.5, -3.25) the offset from the origin is (5.5, -2.25), giving (16.5 -
      // 9) / 5 = 1.5. Local y is not compared directly; an error in it would have to cancel out in
      // the way back to go unnoticed.
      EXPECT_NEAR(loc[0], ((p[0] - o[0]) * ux + (p[1] - o[1]) * a[1]) / al, 1e-3);
      ASSERT_EQ(SGE_TransLocWor_02(loc, o, a, back), 0);
      EXPECT_NEAR(back[0], p[0], 1e-3);
      EXPECT_NEAR(back[1], p[1], 1e-3);
    }
  }
}

// The result combines two questions: whether the point is on the line, and whether its foot falls
// within the segment. Codes 1 and 2 are for points off the line, 3 and 4 for points on it. The
// point at x = 10.0009 still counts as on the segment, yet its foot is not pulled back to the end
// at 10.
TEST(GeoInterLinPnt, FootCodes) {
  struct Case {
    const char* name;
    double px, py;
    int result;
    double fx, fy;
  } cases[] = {
      {"off_line_foot_inside", 5, 3, 1, 5, 0},
      {"off_line_foot_outside", -4, 3, 2, -4, 0},
      {"on_segment", 7, 0.0005, 3, 7, 0},
      {"on_extension", 12, 0, 4, 12, 0},
      {"at_end_within_tolerance", 10.0009, 0, 3, 10.0009, 0},
  };
  double p1[2] = {0, 0}, p2[2] = {10, 0};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p[2] = {k.px, k.py}, f[2] = {-1, -1};
    EXPECT_EQ(SGE_InterLinPnt_02(p1, p2, p, f), k.result);
    EXPECT_NEAR(f[0], k.fx, 1e-12);
    EXPECT_NEAR(f[1], k.fy, 1e-12);
  }
  // The two ends differ by 0.0005 in each component, so there is no line to drop a foot on.
  double d1[2] = {1, 1}, d2[2] = {1.0005, 0.9995}, p[2] = {5, 5}, f[2];
  EXPECT_EQ(SGE_InterLinPnt_02(d1, d2, p, f), -1);
}

// Each segment is stored as x1, y1, x2, y2. For negative results x and y are placeholders that the
// test does not compare.
struct LinLinCase {
  const char* name;
  double s1[4], s2[4];
  int result;
  double x, y;  // the point for positive results
};

// The code seen with the segments swapped.
int SwappedInterCode(int c) {
  // Codes 2 to 4 and 5 to 7 describe the same situations with the segments' roles exchanged, so
  // they map to each other in pairs. Codes such as 1, 8 and 10 treat both segments alike and stay
  // as they are.
  switch (c) {
    case 2: return 5;
    case 5: return 2;
    case 3: return 6;
    case 6: return 3;
    case 4: return 7;
    case 7: return 4;
    default: return c;
  }
}

// Positive codes come with a point, negative ones without. In the extensions_cross row the lines y
// = x and x + y = 5 meet at (2.5, 2.5), outside both segments. In the short perpendicular row the
// directions (0.03, 0) and (0, 0.03) have a cross product of only 0.0009, which is small enough to
// be reported as parallel.
TEST(GeoInterLinLin, ClassificationTable) {
  const LinLinCase cases[] = {
      {"proper_cross", {0, 5, 10, 5}, {5, 0, 5, 10}, 1, 5, 5},
      {"end2_inside_1", {0, 5, 10, 5}, {5, 5, 5, 10}, 2, 5, 5},
      {"seg1_crosses_ext2", {0, 5, 10, 5}, {5, 6, 5, 10}, 3, 5, 5},
      {"end1_on_ext2", {5, 5, 5, 10}, {0, 0, 3, 3}, 4, 5, 5},
      {"end1_inside_2", {5, 5, 5, 10}, {0, 5, 10, 5}, 5, 5, 5},
      {"ext1_crosses_2", {5, 6, 5, 10}, {0, 5, 10, 5}, 6, 5, 5},
      {"end2_on_ext1", {0, 0, 3, 3}, {5, 5, 5, 10}, 7, 5, 5},
      {"end_to_end", {0, 0, 5, 5}, {5, 5, 10, 0}, 8, 5, 5},
      {"extensions_cross", {0, 0, 1, 1}, {5, 0, 6, -1}, 10, 2.5, 2.5},
      {"collinear_touch_at_p2", {0, 0, 5, 0}, {5, 0, 9, 0}, 9, 5, 0},
      {"collinear_touch_at_p1", {5, 0, 9, 0}, {0, 0, 5, 0}, 9, 5, 0},
      {"collinear_touch_reversed_2", {0, 0, 5, 0}, {9, 0, 5, 0}, 9, 5, 0},
      {"parallel_apart", {0, 0, 10, 0}, {0, 1, 10, 1}, -2, 0, 0},
      {"collinear_overlap", {0, 0, 5, 0}, {3, 0, 9, 0}, -3, 0, 0},
      {"collinear_contained", {0, 0, 10, 0}, {2, 0, 5, 0}, -3, 0, 0},
      {"collinear_disjoint", {0, 0, 2, 0}, {3, 0, 9, 0}, -4, 0, 0},
      // The parallel test bounds the unnormalised cross product.
      {"short_perpendicular_counts_parallel", {0, 0.015, 0.03, 0.015}, {0.015, 0, 0.015, 0.03}, -2, 0, 0},
      {"degenerate_1", {1, 1, 1.001, 1.001}, {0, 0, 5, 5}, -1, 0, 0},
      {"degenerate_2", {0, 0, 5, 5}, {2, 2, 2.0005, 2}, -1, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p1[2] = {k.s1[0], k.s1[1]}, p2[2] = {k.s1[2], k.s1[3]};
    double p3[2] = {k.s2[0], k.s2[1]}, p4[2] = {k.s2[2], k.s2[3]};
    // Recognisable values that are no row's answer, so a write to the output on failure is
    // noticed.
    double out[2] = {123, 456};
    ASSERT_EQ(SGE_InterLinLin_02(p1, p2, p3, p4, out), k.result);
    if (k.result > 0) {
      EXPECT_NEAR(out[0], k.x, 1e-9);
      EXPECT_NEAR(out[1], k.y, 1e-9);
    } else {
      EXPECT_EQ(out[0], 123.0);  // no point for failures
      EXPECT_EQ(out[1], 456.0);
    }
    // Swapping the segments swaps the roles, not the geometry.
    if (k.result != 9 && k.result > 0) {
      double o2[2];
      // Code 9 is left out of this check because its point comes from whichever segment is passed
      // first.
      EXPECT_EQ(SGE_InterLinLin_02(p3, p4, p1, p2, o2), SwappedInterCode(k.result));
      EXPECT_NEAR(o2[0], k.x, 1e-9);
      EXPECT_NEAR(o2[1], k.y, 1e-9);
    }
    // Reversing either segment does not change the code.
    if (k.result != 9) {
      double o3[2];
      // Both segments are reversed in the same call, so the two end points of each trade places
      // while the order of the segments stays.
      EXPECT_EQ(SGE_InterLinLin_02(p2, p1, p4, p3, o3), k.result);
    }
  }
}

TEST(GeoInterLinLin, EndPointsAreReturnedExactly) {
  // For 2 the point is segment 2's end point itself, for 5 the computed one.
  double p1[2] = {0, 0}, p2[2] = {10, 0}, p3[2] = {3.0004, 0.0002}, p4[2] = {3, 7}, out[2];
  // The end (3.0004, 0.0002) is slightly above segment 1 but within tolerance, so it counts as
  // lying on it. The exact comparisons prove that the stored coordinates are handed back instead
  // of a recomputed crossing, which would have y = 0.
  ASSERT_EQ(SGE_InterLinLin_02(p1, p2, p3, p4, out), 2);
  EXPECT_EQ(out[0], 3.0004);
  EXPECT_EQ(out[1], 0.0002);
  ASSERT_EQ(SGE_InterLinLin_02(p3, p4, p1, p2, out), 5);
  EXPECT_EQ(out[1], 0.0);  // computed on segment 1's line through p3->p4 at y = 0
  // 9 takes segment 1's own end point.
  double a1[2] = {0, 0}, a2[2] = {5, 0}, b1[2] = {5.0008, 0}, b2[2] = {9, 0};
  // The touching ends are 0.0008 apart and still count as one point. The answer is 5.0 and not
  // 5.0008, so the order of the arguments decides which end is returned.
  ASSERT_EQ(SGE_InterLinLin_02(a1, a2, b1, b2, out), 9);
  EXPECT_EQ(out[0], 5.0);
}

// Looking from the first end to the second, 1 is right and 2 is left; 3 is on the segment, 4 and 5
// are its ends and 6 is its extension. The band across the line is wider than the end tolerance:
// 0.005 off still counts as on the line, while 0.0101 does not.
TEST(GeoRelLinPnt, Sides) {
  struct Case {
    const char* name;
    double px, py;
    int result;
  } cases[] = {
      {"left", 5, 1, 2},
      {"right", 5, -1, 1},
      {"within_band", 5, 0.005, 3},
      {"at_first_end", 0, 0.0005, 4},
      {"beyond_end", 12, 0, 6},
      {"at_second_end", 10.0008, 0, 5},
      {"just_outside_band", 5, 0.0101, 2},
  };
  double p1[2] = {0, 0}, p2[2] = {10, 0};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p[2] = {k.px, k.py};
    EXPECT_EQ(SGE_RelLinPnt_02(p1, p2, p), k.result);
    // Reversed segment: sides and end points swap.
    int rev = k.result;
    // Codes 3 and 6 do not depend on direction and pass through unchanged.
    if (rev == 1)
      rev = 2;
    else if (rev == 2)
      rev = 1;
    else if (rev == 4)
      rev = 5;
    else if (rev == 5)
      rev = 4;
    EXPECT_EQ(SGE_RelLinPnt_02(p2, p1, p), rev);
  }
  double d[2] = {0.0005, 0.0005}, p[2] = {3, 3};
  EXPECT_EQ(SGE_RelLinPnt_02(p1, d, p), -1);
}

TEST(GeoRelLinPnt, SignedBandNarrowsForLeftwardSegments) {
  // Kept as the drawing commands expect it: the end band is signed.
  double p[2] = {0.0009, 0.005};
  double a[2] = {0, 0}, b[2] = {10, 0};
  EXPECT_EQ(SGE_RelLinPnt_02(a, b, p), 3);
  double c[2] = {10, 0}, d[2] = {0, 0};
  EXPECT_EQ(SGE_RelLinPnt_02(c, d, p), 6);
}

TEST(GeoEndpHorzLin, ParallelThroughPoint) {
  double p1[2] = {0, 0}, p2[2] = {10, 0}, q1[2], q2[2];
  double p[2] = {3, 2};
  // The ends of the new line are the old ends moved by the point's perpendicular offset, here (0,
  // 2). The x of the point does not matter, so the result keeps the length of the original
  // segment.
  ASSERT_EQ(SGE_EndpHorzLin_02(p1, p2, p, q1, q2), 0);
  EXPECT_NEAR(q1[0], 0, 1e-12);
  EXPECT_NEAR(q1[1], 2, 1e-12);
  EXPECT_NEAR(q2[0], 10, 1e-12);
  EXPECT_NEAR(q2[1], 2, 1e-12);
  // A point already on the line, even beyond its end, gives code 1 and the unchanged end points.
  double ext[2] = {15, 0};
  ASSERT_EQ(SGE_EndpHorzLin_02(p1, p2, ext, q1, q2), 1);
  EXPECT_EQ(q1[0], 0.0);
  EXPECT_EQ(q2[0], 10.0);
  // Tilted line, point beyond its end: the offset is still perpendicular.
  ASSERT_EQ(SGE_EndpHorzLin_02(0, 0, 4, 4, 10, 8, &q1[0], &q1[1], &q2[0], &q2[1]), 0);
  // The foot of (10, 8) on the line y = x is (9, 9), so the offset is (1, -1). Added to (0, 0) and
  // (4, 4) it gives (1, -1) and (5, 3).
  EXPECT_NEAR(q1[0], 1, 1e-12);
  EXPECT_NEAR(q1[1], -1, 1e-12);
  EXPECT_NEAR(q2[0], 5, 1e-12);
  EXPECT_NEAR(q2[1], 3, 1e-12);
  double d[2] = {0, 0.0001};
  EXPECT_EQ(SGE_EndpHorzLin_02(p1, d, p, q1, q2), -1);
}

TEST(GeoExtproInnpro, Products) {
  double p1[2] = {0, 0}, p2[2] = {2, 0}, p3[2] = {3, 3}, cross = 9, dot = 9, cosine = 9;
  // The cross product is divided by both lengths, so it is the sine of the angle: 6 / (2 *
  // sqrt(18)) = 0.7071. It is positive when the third point lies to the left, and exchanging the
  // last two points flips the sign.
  ASSERT_EQ(SGE_ExtproLinLin_02(p1, p2, p3, &cross), 0);
  EXPECT_NEAR(cross, std::sqrt(0.5), 1e-12);
  ASSERT_EQ(SGE_ExtproLinLin_02(p1, p3, p2, &cross), 0);
  EXPECT_NEAR(cross, -std::sqrt(0.5), 1e-12);
  double ext[2] = {-7, 0.0004};
  ASSERT_EQ(SGE_ExtproLinLin_02(p1, p2, ext, &cross), 0);
  EXPECT_EQ(cross, 0.0);  // exactly zero on the line's extension
  ASSERT_EQ(SGE_InnproLinLin_02(p1, p2, p3, &dot, &cosine), 0);
  // The dot product is not normalised, 2 * 3 + 0 * 3 = 6; the cosine is that value divided by both
  // lengths.
  EXPECT_DOUBLE_EQ(dot, 6);
  EXPECT_NEAR(cosine, std::sqrt(0.5), 1e-12);
  // This point practically coincides with p1. Either arm of the angle may be the one without
  // length, so both positions are tried for both functions.
  double same[2] = {0.0003, 0};
  EXPECT_EQ(SGE_ExtproLinLin_02(p1, same, p3, &cross), -1);
  EXPECT_EQ(SGE_ExtproLinLin_02(p1, p2, same, &cross), -1);
  EXPECT_EQ(SGE_InnproLinLin_02(p1, same, p3, &dot, &cosine), -1);
  EXPECT_EQ(SGE_InnproLinLin_02(p1, p2, same, &dot, &cosine), -1);
}

}  // namespace
