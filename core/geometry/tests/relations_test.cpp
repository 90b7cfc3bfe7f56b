// Relations of points, segments, circles, polygons and ellipses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/sge.h"

namespace {

// The codes expected here are 1 on the circle, 2 at the centre, 3 outside and 4 inside. With
// radius 1, distances 1.0009 and 0.9991 both count as on the circle while 1.002 is outside, which
// brackets the 0.001 tolerance. The centre is matched per coordinate: (0.0009, -0.0009) is about
// 0.00127 away, more than 0.001, and still gives 2. A radius equal to the tolerance is refused.
TEST(GeoRelPntCir, Cases) {
  struct Case {
    const char* name;
    double px, py, r;
    int result;
  } cases[] = {
      {"centre", 0, 0, 1, 2},
      {"centre_within_box", 0.0009, -0.0009, 1, 2},
      {"inside", 0.5, 0, 1, 4},
      {"on_within_tolerance", 1.0009, 0, 1, 1},
      {"on_inner_tolerance", 0.9991, 0, 1, 1},
      {"outside", 1.002, 0, 1, 3},
      {"radius_at_tolerance", 1, 0, 0.001, -103},
  };
  double c[2] = {0, 0};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p[2] = {k.px, k.py};
    // Argument errors in these tests are -(100 + position of the bad argument). The radius is the
    // third argument, so it gives -103. Small codes such as -1 or -2 stand for bad geometry
    // instead, such as a segment without length.
    EXPECT_EQ(SGE_RelPntCir_02(p, c, k.r), k.result);
  }
}

// Codes 1 to 4 mean the same as for the full circle, and 5 is a point on the circle but outside
// the sweep. Starting at 3π/2 (4.71) with sweep π, the arc ends at 7.85, so direction 0.2 is
// matched as 0.2 + 2π = 6.48 and lies on it. The rows at -0.05 and -0.06 bracket the angular slack
// allowed before the start.
TEST(GeoRelPntArc, Cases) {
  struct Case {
    const char* name;
    double px, py, start, sweep;
    int onCircle, result;
  } cases[] = {
      {"end_of_sweep", 0, 1, 0, M_PI / 2, 0, 1},
      {"off_sweep", -1, 0, 0, M_PI / 2, 0, 5},
      {"inside_circle", 0.5, 0, 0, M_PI / 2, 0, 4},
      {"outside_circle", 2, 0, 0, M_PI / 2, 0, 3},
      {"on_circle_mode_skips_radius", 0.5, 0.5, 0, M_PI / 2, 1, 1},
      {"just_before_start_within_alpha", std::cos(-0.05), std::sin(-0.05), 0, M_PI / 2, 0, 1},
      {"before_start_past_alpha", std::cos(-0.06), std::sin(-0.06), 0, M_PI / 2, 0, 5},
      {"arc_across_zero", std::cos(0.2), std::sin(0.2), 3 * M_PI / 2, M_PI, 0, 1},
      {"arc_across_zero_outside", -1, 0, 3 * M_PI / 2, M_PI, 0, 5},
      {"bad_start", 0, 1, -0.1, 1, 0, -104},
      {"full_two_pi_sweep", 0, 1, 0, 6.283185307179586, 0, -105},
      {"centre", 0, 0, 0, 1, 0, 2},
  };
  double c[2] = {0, 0};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p[2] = {k.px, k.py};
    // With the last argument set to 1, the distance from the centre is not examined. (0.5, 0.5) is
    // 0.707 from the centre of a unit circle and still gives 1, because its direction π/4 falls in
    // the sweep. A caller must already know that the point is on the circle.
    EXPECT_EQ(SGE_RelPntArc_02(p, c, 1, k.start, k.sweep, k.onCircle), k.result);
  }
  double p[2] = {0, 1};
  EXPECT_EQ(SGE_RelPntArc_02(p, c, 0.0005, 0, 1, 0), -103);
  EXPECT_EQ(SGE_RelPntArc_02(p, c, 0, 0, 1, 1), -103);  // on-circle mode too
}

// A counter-clockwise square of side 10. The first point is repeated as the fifth, so the count
// passed to the functions is 5 for four edges. Tests that need a broken outline pass their own x
// array and keep y from here.
struct PlyFixture {
  double x[5] = {0, 10, 10, 0, 0}, y[5] = {0, 0, 10, 10, 0};
};

// The codes are 1 outside, 2 inside, 3 on an edge and 4 on a vertex. The index counts from 1 and
// names the edge or the vertex: (10, 10) is the third point, so it gives 3. For inside and outside
// it is 0. The slack differs by side: 0.004 below the top edge counts as on it, but 0.004 above
// falls outside the box and gives 1.
TEST(GeoRelPntPly, SquareCases) {
  PlyFixture sq;
  struct Case {
    const char* name;
    double px, py;
    int result, index;
  } cases[] = {
      {"inside", 5, 5, 2, 0},
      {"outside_by_box", 15, 5, 1, 0},
      {"outside_near_edge", 10.05, 5, 1, 0},
      {"on_first_edge", 5, 0, 3, 1},
      {"on_third_edge", 5, 9.996, 3, 3},
      {"outside_box_margin", 5, 10.004, 1, 0},
      {"vertex_as_second_end", 10, 10, 4, 3},
      {"first_vertex", 0, 0, 4, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p[2] = {k.px, k.py};
    // Starting from -5, a value the table never expects, shows that index is written for the plain
    // inside and outside results too.
    int index = -5;
    EXPECT_EQ(SGE_RelPntPly_02(p, 5, sq.x, sq.y, &index), k.result);
    EXPECT_EQ(index, k.index);
  }
  int index;
  double p[2] = {1, 1};
  // Three points, counting the repeated closing one, cannot enclose an area.
  EXPECT_EQ(SGE_RelPntPly_02(p, 3, sq.x, sq.y, &index), -102);
  // The last x is 0.01 away from the first, which is already too far for the outline to count as
  // closed.
  double ox[5] = {0, 10, 10, 0, 0.01};
  EXPECT_EQ(SGE_RelPntPly_02(p, 5, ox, sq.y, &index), -1);
}

TEST(GeoRelPntPly, ConcaveAndClockwise) {
  // A U shape: the notch is outside; the result holds for either direction.
  std::vector<double> x = {0, 9, 9, 6, 6, 3, 3, 0, 0}, y = {0, 0, 9, 9, 3, 3, 9, 9, 0};
  // The arms span x from 0 to 3 and from 6 to 9, and the base lies below y = 3. So (4.5, 6) is in
  // the notch and outside although it is within the bounding box, while (4.5, 1.5) is in the base
  // and inside.
  struct Case {
    double px, py;
    int result;
  } cases[] = {{4.5, 6, 1}, {4.5, 1.5, 2}, {1.5, 8, 2}, {7.5, 8, 2}, {4.5, 9.5, 1}};
  for (int dir = 0; dir < 2; ++dir) {
    for (const auto& k : cases) {
      SCOPED_TRACE(testing::Message() << k.px << "," << k.py << " dir " << dir);
      int index;
      EXPECT_EQ(SGE_RelPntPly_02(k.px, k.py, 9, x.data(), y.data(), &index), k.result);
    }
    // Both arrays must be reversed together, or x and y would no longer pair up. The outline stays
    // closed because its first and last points are equal, so the second pass sees the same shape
    // running the other way.
    std::reverse(x.begin(), x.end());
    std::reverse(y.begin(), y.end());
  }
}

// In the names, "end" is an end point of a segment and "ext" its straight extension beyond the
// ends. In "seg1_crosses_ext2", segment 2 runs from (5, 6) to (5, 10) and only its extension
// reaches segment 1 at (5, 5), hence 3. Swapping the two segments swaps the codes 2 and 5, 3 and
// 6, 4 and 7, 13 and 14. In "extensions_only" the lines meet at (2.5, 2.5), off both segments.
TEST(GeoRelLinLin, ClassificationTable) {
  struct Case {
    const char* name;
    double s1[4], s2[4];
    int result;
  } cases[] = {
      {"cross", {0, 5, 10, 5}, {5, 0, 5, 10}, 1},
      {"end2_inside_1", {0, 5, 10, 5}, {5, 5, 5, 10}, 2},
      {"seg1_crosses_ext2", {0, 5, 10, 5}, {5, 6, 5, 10}, 3},
      {"end1_on_ext2", {5, 5, 5, 10}, {0, 0, 3, 3}, 4},
      {"end1_inside_2", {5, 5, 5, 10}, {0, 5, 10, 5}, 5},
      {"ext1_crosses_2", {5, 6, 5, 10}, {0, 5, 10, 5}, 6},
      {"end2_on_ext1", {0, 0, 3, 3}, {5, 5, 5, 10}, 7},
      {"end_to_end", {0, 0, 5, 5}, {5, 5, 10, 0}, 8},
      {"extensions_only", {0, 0, 1, 1}, {5, 0, 6, -1}, 9},
      {"collinear_disjoint", {0, 0, 2, 0}, {3, 0, 9, 0}, 10},
      {"identical_reversed", {0, 0, 5, 0}, {5, 0, 0, 0}, 11},
      {"identical", {0, 0, 5, 0}, {0, 0, 5, 0}, 11},
      {"touch_end_to_end", {0, 0, 5, 0}, {5, 0, 9, 0}, 12},
      {"seg2_within_seg1", {0, 0, 10, 0}, {2, 0, 5, 0}, 13},
      {"seg2_within_sharing_end", {0, 0, 10, 0}, {0, 0, 5, 0}, 13},
      {"seg1_within_seg2", {2, 0, 5, 0}, {0, 0, 10, 0}, 14},
      {"partial_overlap", {0, 0, 5, 0}, {3, 0, 9, 0}, 15},
      {"parallel_apart", {0, 0, 10, 0}, {0, 1, 10, 1}, 16},
      {"degenerate", {0, 0, 0.0005, 0}, {0, 1, 10, 1}, -1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p1[2] = {k.s1[0], k.s1[1]}, p2[2] = {k.s1[2], k.s1[3]};
    double p3[2] = {k.s2[0], k.s2[1]}, p4[2] = {k.s2[2], k.s2[3]};
    EXPECT_EQ(SGE_RelLinLin_02(p1, p2, p3, p4), k.result);
    // The same for segment 2 reversed: the relation does not depend on it.
    EXPECT_EQ(SGE_RelLinLin_02(p1, p2, p4, p3), k.result);
  }
}

// Codes 1 to 3 are tangent lines, 4 to 6 lines through the circle and 7 a miss; within the first
// two groups, the code tells whether the foot of the perpendicular from the centre lies on the
// segment, beyond p1 or beyond p2. The distance is measured to the segment, not the line: for (1,
// 1) to (3, 1) the foot is (0, 1), but the nearest point is p1, at √2. A foot 0.0005 beyond p1
// still counts as on the segment.
TEST(GeoRelLinCir, Cases) {
  struct Case {
    const char* name;
    double s[4];
    int result;
    double dist;
    // The end codes are 1 inside, 2 on and 3 outside the circle. They differ from those of
    // SGE_RelPntCir_02, where 1 is on and 4 is inside, so the two must not be compared directly.
    int e1, e2;
    bool foot;
    double fx, fy;
  } cases[] = {
      {"tangent_within", {-2, 1, 2, 1}, 1, 1, 3, 3, true, 0, 1},
      {"tangent_beyond_p1", {1, 1, 3, 1}, 2, std::sqrt(2.0), 3, 3, true, 0, 1},
      {"tangent_beyond_p2", {-3, 1, -1, 1}, 3, std::sqrt(2.0), 3, 3, true, 0, 1},
      {"tangent_beyond_p1_from_on", {0.0005, 1, 3, 1}, 1, 1, 2, 3, true, 0, 1},
      {"crosses_foot_inside", {-2, 0, 2, 0}, 4, 0, 3, 3, false, 0, 0},
      {"crosses_near_p1", {0.5, 0, 3, 0}, 5, 0.5, 1, 3, false, 0, 0},
      {"crosses_near_p2", {-3, 0, -0.5, 0}, 6, 0.5, 3, 1, false, 0, 0},
      {"chord_inside", {-0.5, 0, 0.5, 0}, 4, 0, 1, 1, false, 0, 0},
      {"misses", {-2, 3, 2, 3}, 7, 3, -9, -9, false, 0, 0},
      {"misses_line_beyond", {3, 3, 5, 3}, 7, std::hypot(3.0, 3.0), -9, -9, false, 0, 0},
  };
  double c[2] = {0, 0};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The -9 values mark outputs left unwritten. A miss (7) leaves both end codes alone, and foot
    // is filled for the tangent results 1 to 3 but not for the others.
    double p1[2] = {k.s[0], k.s[1]}, p2[2] = {k.s[2], k.s[3]}, dist = -1, foot[2] = {-9, -9};
    int e1 = -9, e2 = -9;
    // ASSERT rather than EXPECT, since the outputs checked below depend on which relation was
    // found.
    ASSERT_EQ(SGE_RelLinCir_02(p1, p2, c, 1, &dist, foot, &e1, &e2), k.result);
    EXPECT_NEAR(dist, k.dist, 1e-12);
    EXPECT_EQ(e1, k.e1);
    EXPECT_EQ(e2, k.e2);
    if (k.foot) {
      EXPECT_NEAR(foot[0], k.fx, 1e-12);
      EXPECT_NEAR(foot[1], k.fy, 1e-12);
    } else {
      EXPECT_EQ(foot[0], -9.0);
    }
  }
  double p1[2] = {0, 0}, p2[2] = {1, 0}, dist, foot[2];
  int e1, e2;
  EXPECT_EQ(SGE_RelLinCir_02(p1, p2, c, 0.001, &dist, foot, &e1, &e2), -104);
  double d[2] = {0.0005, 0};
  EXPECT_EQ(SGE_RelLinCir_02(p1, d, c, 1, &dist, foot, &e1, &e2), -1);
}

// Codes: 1 crosses an edge, 2 runs along an edge or ends on one, 3 touches a vertex, 4 outside, 5
// inside. The segment from (5, 5) to (10, 5) gives 2 although the rest of it is inside, so contact
// with the boundary outranks 5.
TEST(GeoRelLinPly, Cases) {
  PlyFixture sq;
  struct Case {
    const char* name;
    double s[4];
    int result;
  } cases[] = {
      {"crosses_edge", {5, 5, 15, 5}, 1},      {"along_edge", {2, 0, 8, 0}, 2},
      {"equal_to_edge", {10, 0, 10, 10}, 2},   {"ends_on_edge", {5, 5, 10, 5}, 2},
      {"touches_vertex", {10, 10, 15, 15}, 3}, {"outside_same_side", {12, 0, 12, 10}, 4},
      {"outside_beside", {-5, 12, 5, 15}, 4},  {"inside", {2, 2, 8, 7}, 5},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p1[2] = {k.s[0], k.s[1]}, p2[2] = {k.s[2], k.s[3]};
    EXPECT_EQ(SGE_RelLinPly_02(p1, p2, 5, sq.x, sq.y), k.result);
    // Swapping the end points must not change the relation.
    EXPECT_EQ(SGE_RelLinPly_02(p2, p1, 5, sq.x, sq.y), k.result);
  }
  double p1[2] = {1, 1}, p2[2] = {1.0005, 1};
  // A segment 0.0005 long has no usable direction and gives -2. Here -1 is taken by the open
  // outline further down.
  EXPECT_EQ(SGE_RelLinPly_02(p1, p2, 5, sq.x, sq.y), -2);
  double p3[2] = {3, 3};
  EXPECT_EQ(SGE_RelLinPly_02(p1, p3, 2, sq.x, sq.y), -103);
  double ox[5] = {0, 10, 10, 0, 1};
  EXPECT_EQ(SGE_RelLinPly_02(p1, p3, 5, ox, sq.y), -1);
}

// The first circle sits at the origin and the second at (d, 0), so a touch point lies on the x
// axis. Codes: 1 cross, 2 touch from outside, 3 apart, 4 touch from inside, 5 one within the
// other, 6 concentric. For radii 3 and 1 at distance 2 the touch is at x = 3, the far side of the
// small circle. At distance 2.0009 the unit circles leave a gap of 0.0009 and the point is its
// middle, 1.00045.
TEST(GeoRelCirCir, Cases) {
  struct Case {
    const char* name;
    double d, r1, r2;
    int result;
    bool touch;
    double tx;
  } cases[] = {
      {"cross", 1, 1, 1, 1, false, 0},
      {"touch_outside", 2, 1, 1, 2, true, 1},
      {"apart", 3, 1, 1, 3, false, 0},
      {"touch_inside", 2, 3, 1, 4, true, 3},
      {"inside", 1, 3, 1, 5, false, 0},
      {"concentric", 0, 3, 1, 6, false, 0},
      {"touch_outside_within_tol", 2.0009, 1, 1, 2, true, 1.00045},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double c1[2] = {0, 0}, c2[2] = {k.d, 0}, t[2] = {-9, -9};
    EXPECT_EQ(SGE_RelCirCir_02(c1, k.r1, c2, k.r2, t), k.result);
    if (k.touch) {
      EXPECT_NEAR(t[0], k.tx, 1e-12);
      EXPECT_NEAR(t[1], 0, 1e-12);
    } else {
      // Without a touch the point array must be left as the caller had it.
      EXPECT_EQ(t[0], -9.0);
    }
    // Swapping the circles changes neither the relation nor the point.
    double t2[2] = {-9, -9};
    EXPECT_EQ(SGE_RelCirCir_02(c2, k.r2, c1, k.r1, t2), k.result);
    if (k.touch) {
      EXPECT_NEAR(t2[0], k.tx, 1e-12);
    }
  }
  double c1[2] = {0, 0}, c2[2] = {1, 0}, t[2];
  EXPECT_EQ(SGE_RelCirCir_02(c1, 0.001, c2, 1, t), -102);
  EXPECT_EQ(SGE_RelCirCir_02(c1, 1, c2, -1, t), -104);
}

// Codes: 1 crosses, 2 and 3 touch an edge from outside and inside, 4 touches a vertex from
// outside, 7 apart, 8 polygon within the circle, 9 circle within the polygon. Crossing outranks
// touching: centre (5, 4) with radius 6 is tangent to the top edge but cuts the bottom one, so the
// result is 1. For "apart_box_overlaps" the circle's box reaches 9.5 on both axes, yet the corner
// (10, 10) is 3.54 away, more than the radius 3.
TEST(GeoRelCirPly, Cases) {
  PlyFixture sq;
  struct Case {
    const char* name;
    double cx, cy, r;
    int result;
  } cases[] = {
      {"crosses", 10, 5, 2, 1},
      {"touches_edge_from_outside", 5, -2, 2, 2},
      {"touches_edge_from_inside", 5, 2, 2, 3},
      {"touches_vertices_apart", -1, -1, std::sqrt(2.0), 4},
      {"inside_touching_all_edges", 5, 5, 5, 3},
      {"tangent_and_crossing", 5, 4, 6, 1},
      {"apart", 20, 20, 2, 7},
      {"apart_box_overlaps", 12.5, 12.5, 3, 7},
      {"polygon_inside_by_box", 5, 5, 8, 8},
      {"circle_inside", 5, 5, 2, 9},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double c[2] = {k.cx, k.cy};
    EXPECT_EQ(SGE_RelCirPly_02(c, k.r, 5, sq.x, sq.y), k.result);
  }
  double c[2] = {5, 5};
  EXPECT_EQ(SGE_RelCirPly_02(c, 0.0005, 5, sq.x, sq.y), -102);
  EXPECT_EQ(SGE_RelCirPly_02(c, 1, 3, sq.x, sq.y), -103);
  double ox[5] = {0, 10, 10, 0, 0.5};
  EXPECT_EQ(SGE_RelCirPly_02(c, 1, 5, ox, sq.y), -1);
}

TEST(GeoRelCirPly, CircleInsidePolygonTouchingAVertex) {
  // A triangle with one vertex pointing at the circle from outside: 4; a
  // concave notch reaching in to touch the circle from inside: 5.
  double tx[4] = {2, 5, 5, 2}, ty[4] = {0, -1, 1, 0};
  double c[2] = {0, 0};
  EXPECT_EQ(SGE_RelCirPly_02(c, 2, 4, tx, ty), 4);
  // The notch tip (2, 0) is the point of its two edges nearest to the centre, so the circle meets
  // a vertex and not the inside of an edge.
  double ux[8] = {-5, 5, 5, 2, 5, 5, -5, -5}, uy[8] = {-5, -5, -1, 0, 1, 5, 5, -5};
  EXPECT_EQ(SGE_RelCirPly_02(c, 2, 8, ux, uy), 5);
  // A rectangle whose corners all lie on the circle.
  double rx[5] = {3, -3, -3, 3, 3}, ry[5] = {4, 4, -4, -4, 4};
  // Each corner is √(3² + 4²) = 5 from the centre. This gives 6 rather than the 8 of a polygon
  // lying clear of the circle.
  EXPECT_EQ(SGE_RelCirPly_02(c, 5, 5, rx, ry), 6);
}

// With half axis 10 and eccentricity 0.6 the foci are at x = ±6 and the other half axis is 8. A
// point on the ellipse has distances to the foci that add up to 20: (0, 8) gives 10 + 10, (0, 7)
// about 18.4 and (0, 9) about 21.6. (-10.0004, 0) gives 20.0008, within the tolerance of 0.001.
TEST(GeoRelPntElp, FociSum) {
  double c[2] = {0, 0}, a[2] = {10, 0};
  struct Case {
    double px, py;
    int result;
  } cases[] = {{0, 8, 1}, {0, 7, 4}, {0, 9, 3}, {10, 0, 1}, {-10.0004, 0, 1}, {0.0005, 0.0005, 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.px << "," << k.py);
    double p[2] = {k.px, k.py};
    EXPECT_EQ(SGE_RelPntElp_02(p, c, a, 0.6, 0.001), k.result);
  }
  // A rotated copy gives the same answers.
  const double t = 0.7, ra[2] = {10 * cos(t), 10 * sin(t)};
  double rc[2] = {3, -2};
  for (const auto& k : cases) {
    if (k.result == 2) continue;
    // Turns the point by t about the origin and then moves it by rc, matching the turned axis
    // vector and the moved centre.
    double p[2] = {3 + k.px * cos(t) - k.py * sin(t), -2 + k.px * sin(t) + k.py * cos(t)};
    double aa[2] = {ra[0], ra[1]};
    EXPECT_EQ(SGE_RelPntElp_02(p, rc, aa, 0.6, 0.001), k.result);
  }
  double p[2] = {1, 1}, za[2] = {0.0009, 0};
  // The axis vector must be longer than 0.0009. The two calls below show that an eccentricity just
  // short of 1, or slightly negative, is refused as well.
  EXPECT_EQ(SGE_RelPntElp_02(p, c, za, 0.6, 0.001), -103);
  EXPECT_EQ(SGE_RelPntElp_02(p, c, a, 0.99999, 0.001), -104);
  EXPECT_EQ(SGE_RelPntElp_02(p, c, a, -0.00002, 0.001), -104);
}

TEST(GeoRelPntEArc, AnglesFromTheDrawingAxis) {
  // Ellipse a = 10, b = 8 (e = 0.6); points on it at direction phi.
  auto onEllipse = [](double phi, double* p) {
    const double a = 10, b = 8, c = cos(phi), s = sin(phi);
    // The polar form of an ellipse about its centre: r is 10 at phi = 0 and 8 at phi = π/2. So phi
    // is the true direction of the point, not the parameter of (a cos t, b sin t), and the start
    // and sweep in the table are measured in the same way.
    const double r = a * b / std::sqrt(b * b * c * c + a * a * s * s);
    p[0] = r * c;
    p[1] = r * s;
  };
  // A negative direction has to be brought into the range of the arc: -0.3 is 5.98, between 5.5
  // and 7.0, and 0.2 is matched as 6.48. A sweep of SGE_TWO_PI is accepted here, whereas the
  // circular arc test expects 6.283185307179586 to be refused.
  struct Case {
    const char* name;
    double phi, start, sweep;
    int result;
  } cases[] = {
      {"within", 0.5, 0, 1, 1},
      {"past_end", 1.2, 0, 1, 5},
      {"at_start", 0.3, 0.3, 1, 1},
      {"across_zero_negative_side", -0.3, 5.5, 1.5, 1},
      {"across_zero_positive_side", 0.2, 5.5, 1.5, 1},
      {"outside_across_zero", 3.0, 5.5, 1.5, 5},
      {"full_sweep", 2.5, 1, SGE_TWO_PI, 1},
      {"lower_half", -M_PI / 2, M_PI, M_PI, 1},
      {"upper_half_refuses_lower", -M_PI / 2, 0, M_PI, 5},
  };
  double c[2] = {0, 0}, a[2] = {10, 0};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p[2];
    onEllipse(k.phi, p);
    EXPECT_EQ(SGE_RelPntEArc_02(p, c, a, k.start, k.sweep, 0.6, 0, 0.001), k.result);
    // The points were built on the ellipse, so the answer must be the same whether or not the call
    // is told so by the flag.
    EXPECT_EQ(SGE_RelPntEArc_02(p, c, a, k.start, k.sweep, 0.6, 1, 0.001), k.result);
  }
  double in[2] = {1, 1};
  EXPECT_EQ(SGE_RelPntEArc_02(in, c, a, 0, 1, 0.6, 0, 0.001), 4);
  EXPECT_EQ(SGE_RelPntEArc_02(in, c, a, -1, 1, 0.6, 0, 0.001), -104);
  EXPECT_EQ(SGE_RelPntEArc_02(in, c, a, 0, 7, 0.6, 0, 0.001), -105);
  EXPECT_EQ(SGE_RelPntEArc_02(in, c, a, 0, 1, 1.0, 0, 0.001), -106);
  double za[2] = {0, 0};
  EXPECT_EQ(SGE_RelPntEArc_02(in, c, za, 0, 1, 0.6, 0, 0.001), -103);
  // The flag does not bypass the check of the axis: a zero vector is refused in both modes.
  EXPECT_EQ(SGE_RelPntEArc_02(in, c, za, 0, 1, 0.6, 1, 0.001), -103);
}

// Codes: 1 crosses, 2 touches, 3 misses. The ellipse reaches x = ±10 and y = ±8, so the line x =
// 10 touches it and so does y = 8. The table includes lines parallel to each axis as well as
// slanted ones, and each is run in both directions.
TEST(GeoRelLinElp, LineAndEllipse) {
  double c[2] = {0, 0}, a[2] = {10, 0};
  struct Case {
    const char* name;
    double s[4];
    int result;
  } cases[] = {
      {"through_centre", {0, -20, 0, 20}, 1},
      {"touch_major_end", {10, -20, 10, 20}, 2},
      {"miss", {11, -20, 11, 20}, 3},
      {"slanted_cross", {-20, -5, 20, 5}, 1},
      {"slanted_miss", {0, 30, 30, 0}, 3},
      // Parallel to the major axis: crossing, touching and missing.
      {"parallel_cross", {-20, 4, 20, 4}, 1},
      {"parallel_touch", {-20, 8, 20, 8}, 2},
      {"parallel_miss", {-20, 9, 20, 9}, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    double p1[2] = {k.s[0], k.s[1]}, p2[2] = {k.s[2], k.s[3]};
    EXPECT_EQ(SGE_RelLinElp_02(p1, p2, c, a, 0.6), k.result);
    EXPECT_EQ(SGE_RelLinElp_02(p2, p1, c, a, 0.6), k.result);
  }
  // The same, with the ellipse turned a quarter and moved.
  double c2[2] = {5, 5}, a2[2] = {0, 10};
  // The long axis is now vertical, so the ellipse extends 8 to either side of x = 5. Offset 4
  // crosses it and offset 8 touches it.
  double p1[2] = {5 - 4, -20}, p2[2] = {5 - 4, 20};
  EXPECT_EQ(SGE_RelLinElp_02(p1, p2, c2, a2, 0.6), 1);
  double q1[2] = {5 - 8, -20}, q2[2] = {5 - 8, 20};
  EXPECT_EQ(SGE_RelLinElp_02(q1, q2, c2, a2, 0.6), 2);
  double d1[2] = {1, 1}, d2[2] = {1.0007, 1};
  EXPECT_EQ(SGE_RelLinElp_02(d1, d2, c, a, 0.6), -1);
  double za[2] = {0, 0.0009};
  EXPECT_EQ(SGE_RelLinElp_02(p1, p2, c, za, 0.6), -104);
  EXPECT_EQ(SGE_RelLinElp_02(p1, p2, c, a, 1.5), -105);
  // A tiny ellipse makes the leading coefficient fall under the solver's 0.001.
  double sa[2] = {0.02, 0}, s1[2] = {0, -1}, s2[2] = {0, 1};
  EXPECT_EQ(SGE_RelLinElp_02(s1, s2, c, sa, 0.5), -2);
}

}  // namespace
