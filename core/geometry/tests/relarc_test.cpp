// Relations with circular and elliptic arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/sge.h"

namespace {

const double kPi = std::acos(-1.0);

// The point a is the expected first intersection and is compared only when count is at least 1.
struct LinArcCase {
  const char* name;
  double p1[2], p2[2];
  int result, count;
  double a[2];
};

// The line through (-2, 0) and (2, 0) meets the circle at x = -1 and x = 1, but only (1, 0) lies
// on the arc, so count is 1. The ends of the arc belong to it. Codes 9 to 11 mean that the line
// reaches the circle but not the arc, and they tell which part of the segment is nearest; 12 means
// that it misses the circle.
TEST(RelLinArc, QuarterArc) {
  // Arc: centre (0, 0), radius 1, start 0, sweep π/2.
  const LinArcCase cases[] = {
      {"one_crossing_on_segment", {-2, 0}, {2, 0}, 5, 1, {1, 0}},
      {"one_crossing_on_extension", {2, 0}, {3, 0}, 6, 1, {1, 0}},
      {"two_on_arc", {2, -1}, {-1, 2}, 1, 2, {1, 0}},
      {"touch", {-2, 1}, {2, 1}, 7, 1, {0, 1}},
      {"touch_on_extension", {1, 1}, {2, 1}, 8, 1, {0, 1}},
      {"circle_not_arc_foot_inside", {-2, -0.5}, {2, -0.5}, 9, 0, {0, 0}},
      {"circle_not_arc_nearest_P1", {0.5, -0.5}, {2, -0.5}, 10, 0, {0, 0}},
      {"circle_not_arc_nearest_P2", {-2, -0.5}, {-0.5, -0.5}, 11, 0, {0, 0}},
      {"touch_off_arc_nearest_P1", {2, -1}, {3, -1}, 10, 0, {0, 0}},
      {"miss", {-2, 2}, {2, 2}, 12, 0, {0, 0}},
  };
  for (const auto& k : cases) {
    double p1[2] = {k.p1[0], k.p1[1]}, p2[2] = {k.p2[0], k.p2[1]}, c[2] = {0, 0};
    double a[2] = {99, 99}, b[2] = {99, 99};
    // The odd start value proves that count is set to 0 when nothing is hit.
    int count = -9;
    EXPECT_EQ(SGE_RelLinArc_02(p1, p2, c, 1, 0, kPi / 2, &count, a, b), k.result) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
    if (count >= 1) {
      EXPECT_NEAR(a[0], k.a[0], 1e-9) << k.name;
      EXPECT_NEAR(a[1], k.a[1], 1e-9) << k.name;
    }
  }
  double p1[2] = {-2, 0}, p2[2] = {2, 0}, q[2] = {-2, 0.0005}, c[2] = {0, 0}, a[2], b[2];
  int count;
  // Each bad argument has its own code: the radius, a segment without length, a negative start
  // angle, and a sweep of 7, which is more than a full turn.
  EXPECT_EQ(SGE_RelLinArc_02(p1, p2, c, 0.001, 0, 1, &count, a, b), -104);
  EXPECT_EQ(SGE_RelLinArc_02(p1, q, c, 1, 0, 1, &count, a, b), -1);
  EXPECT_EQ(SGE_RelLinArc_02(p1, p2, c, 1, -1, 1, &count, a, b), -105);
  EXPECT_EQ(SGE_RelLinArc_02(p1, p2, c, 1, 0, 7, &count, a, b), -106);
}

struct CirArcCase {
  const char* name;
  double c[2], r;
  int result, count;
};

// Code 8 covers circles that touch or cross only where the arc is not. With centre (1, 1) the
// crossings are (1, 0) and (0, 1), both ends of the quarter arc, and both count. With centre (1,
// -1) they are (1, 0) and (0, -1), and only the first is on the arc.
TEST(RelCirArc, QuarterArc) {
  const CirArcCase cases[] = {
      {"two_crossings", {1, 1}, 1, 1, 2},
      {"one_crossing", {1, -1}, 1, 2, 1},
      {"touch_outside_on_arc", {2, 0}, 1, 3, 1},
      {"touch_off_arc", {-2, 0}, 1, 8, 0},
      {"apart", {5, 0}, 1, 4, 0},
      {"touch_inside_on_arc", {0.5, 0}, 0.5, 5, 1},
      {"inside", {0.1, 0}, 0.5, 6, 0},
      {"concentric", {0, 0}, 2, 7, 0},
      {"crossing_off_arc", {-1, -1}, 1, 8, 0},
  };
  for (const auto& k : cases) {
    double ca[2] = {0, 0}, c[2] = {k.c[0], k.c[1]}, a[2], b[2];
    int count = -9;
    EXPECT_EQ(SGE_RelCirArc_02(c, k.r, ca, 1, 0, kPi / 2, &count, a, b), k.result) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
    // An arc of practically a full turn must behave like the whole circle, so the same table
    // serves both functions.
    EXPECT_EQ(SGE_RelArcArc_02(c, k.r, 0, 6.283185307, ca, 1, 0, kPi / 2, &count, a, b), k.result) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
  }
  double ca[2] = {0, 0}, c[2] = {1, 1}, a[2], b[2];
  int count;
  // The point (1, 0) lies off the first arc: one crossing on both.
  EXPECT_EQ(SGE_RelArcArc_02(c, 1, kPi / 2, kPi / 2, ca, 1, 0, kPi / 2, &count, a, b), 2);
  EXPECT_EQ(count, 1);
  // One radian from (2, 1) upwards reaches neither crossing.
  EXPECT_EQ(SGE_RelArcArc_02(c, 1, 0, 1, ca, 1, 0, kPi / 2, &count, a, b), 8);
  EXPECT_EQ(SGE_RelCirArc_02(c, 0, ca, 1, 0, 1, &count, a, b), -102);
  EXPECT_EQ(SGE_RelCirArc_02(c, 1, ca, 0, 0, 1, &count, a, b), -104);
  EXPECT_EQ(SGE_RelCirArc_02(c, 1, ca, 1, 7, 1, &count, a, b), -105);
  EXPECT_EQ(SGE_RelCirArc_02(c, 1, ca, 1, 0, 7, &count, a, b), -106);
  // The error numbers are not shared between the two functions: a zero radius of the second arc is
  // -106 here but -104 for the circle version.
  EXPECT_EQ(SGE_RelArcArc_02(c, 1, 0, 1, ca, 0, 0, 1, &count, a, b), -106);
  EXPECT_EQ(SGE_RelArcArc_02(c, 1, 7, 1, ca, 1, 0, 1, &count, a, b), -103);
  EXPECT_EQ(SGE_RelArcArc_02(c, 1, 0, 7, ca, 1, 0, 1, &count, a, b), -104);
  EXPECT_EQ(SGE_RelArcArc_02(c, 1, 0, 6, ca, 1, 7, 1, &count, a, b), -107);
  EXPECT_EQ(SGE_RelArcArc_02(c, 1, 0, 6, ca, 1, 0, 7, &count, a, b), -108);
}

// The square is closed by repeating its first corner, so four corners take five points.
std::vector<double> SqX = {0, 10, 10, 0, 0}, SqY = {0, 0, 10, 10, 0};

struct ArcPlyCase {
  const char* name;
  double c[2], r, start, sweep;
  int result;
};

// Touching an edge does not count as crossing it; the code then depends on where the rest of the
// arc lies, 2 for outside and 3 for inside. Touching a corner from outside has its own code 4. The
// crossing row starts at 5.8 and sweeps past 2π, entering the square at (5, 0), so angles must
// wrap correctly.
TEST(RelArcPly, Square) {
  const ArcPlyCase cases[] = {
      {"crossing", {0, 0}, 5, 5.8, 1.0, 1},
      {"tangent_outside", {5, -3}, 3, 0.5, 2.0, 2},
      {"tangent_inside", {5, 3}, 3, 3.5, 2.5, 3},
      {"ends_on_edges_inside", {0, 0}, 5, 0, kPi / 2, 3},
      {"end_on_edge_outside", {5, -5}, 5, 0.3, kPi / 2 - 0.3, 2},
      {"through_vertex_outside", {-1, -1}, std::sqrt(2.0), 0.5, 1.0, 4},
      {"corner_arc_outside", {5, 5}, 5 * std::sqrt(2.0), 3.5, 1.0, 4},
      {"outside_boxes_apart", {50, 50}, 1, 0, 1, 6},
      {"outside", {0, 0}, 5, 5.0, 1.0, 6},
      {"inside", {0, 0}, 5, 0.2, 1.0, 7},
  };
  for (const auto& k : cases) {
    double c[2] = {k.c[0], k.c[1]};
    EXPECT_EQ(SGE_RelArcPly_02(c, k.r, k.start, k.sweep, 5, SqX.data(), SqY.data()), k.result) << k.name;
    // The polygon run the other way.
    std::vector<double> rx(SqX.rbegin(), SqX.rend()), ry(SqY.rbegin(), SqY.rend());
    // The result must not depend on whether the corners run clockwise or counterclockwise.
    EXPECT_EQ(SGE_RelArcPly_02(c, k.r, k.start, k.sweep, 5, rx.data(), ry.data()), k.result) << k.name;
  }
  // A notch from the top with its reflex vertex at (5, 5); the arc's
  // highest point (and midpoint) is that vertex, the rest inside.
  std::vector<double> nx = {0, 10, 10, 5, 0, 0}, ny = {0, 0, 10, 5, 10, 0};
  double cn[2] = {5, 2};
  // The arc ends at about (7.12, 4.12) and (2.88, 4.12), both below the notch. Code 5 is the
  // inside counterpart of code 4.
  EXPECT_EQ(SGE_RelArcPly_02(cn, 3, kPi / 4, kPi / 2, 6, nx.data(), ny.data()), 5);
  double c[2] = {5, 5};
  // Only the first three points are passed, too few for a closed polygon.
  EXPECT_EQ(SGE_RelArcPly_02(c, 1, 0, 1, 3, SqX.data(), SqY.data()), -105);
  // The last x is 0.5 instead of 0, so the outline does not close.
  std::vector<double> open = {0, 10, 10, 0, 0.5};
  EXPECT_EQ(SGE_RelArcPly_02(c, 1, 0, 1, 5, open.data(), SqY.data()), -1);
  EXPECT_EQ(SGE_RelArcPly_02(c, 0.0005, 0, 1, 5, SqX.data(), SqY.data()), -102);
  EXPECT_EQ(SGE_RelArcPly_02(c, 1, 7, 1, 5, SqX.data(), SqY.data()), -103);
  EXPECT_EQ(SGE_RelArcPly_02(c, 1, 0, -1, 5, SqX.data(), SqY.data()), -104);
}

struct LinEArcCase {
  const char* name;
  double p1[2], p2[2];
  int result;
};

// The minor half axis follows from 10 * sqrt(1 - 0.36) = 8. Codes 1 and 5 to 8 match those of the
// circular arc, but 9 here covers every line that meets the ellipse off the arc, without telling
// the nearest part, and a miss is 10 instead of 12.
TEST(RelLinEArc, QuarterOfAnEllipse) {
  // Centre (0, 0), major axis (10, 0), e = 0.6 (b = 8), start 0, sweep π/2.
  const LinEArcCase cases[] = {
      {"vertical_through", {0, -20}, {0, 20}, 5}, {"horizontal_through", {-20, 0}, {20, 0}, 5},
      {"both_on_arc", {10, 0}, {0, 8}, 1},        {"one_on_extension", {20, 0}, {30, 0}, 6},
      {"below_the_arc", {-20, -4}, {20, -4}, 9},  {"touch_on_arc", {-20, 8}, {20, 8}, 7},
      {"touch_on_extension", {5, 8}, {20, 8}, 8}, {"touch_off_arc", {-20, -8}, {20, -8}, 9},
      {"miss", {11, -20}, {11, 20}, 10},
  };
  for (const auto& k : cases) {
    double p1[2] = {k.p1[0], k.p1[1]}, p2[2] = {k.p2[0], k.p2[1]}, c[2] = {0, 0}, a[2] = {10, 0};
    EXPECT_EQ(SGE_RelLinEArc_02(p1, p2, c, a, 0, kPi / 2, 0.6), k.result) << k.name;
  }
  double p1[2] = {0, -20}, p2[2] = {0, 20}, q[2] = {0.0005, -20}, c[2] = {0, 0}, a[2] = {10, 0};
  double z[2] = {0, 0};
  EXPECT_EQ(SGE_RelLinEArc_02(p1, p2, c, a, -1, 1, 0.6), -105);
  EXPECT_EQ(SGE_RelLinEArc_02(p1, p2, c, a, 0, 7, 0.6), -106);
  // An eccentricity this close to 1 is refused, as the ellipse would be almost flat.
  EXPECT_EQ(SGE_RelLinEArc_02(p1, p2, c, a, 0, 1, 0.99999), -107);
  // A major axis of zero length gives neither size nor direction.
  EXPECT_EQ(SGE_RelLinEArc_02(p1, p2, c, z, 0, 1, 0.6), -104);
  EXPECT_EQ(SGE_RelLinEArc_02(p1, q, c, a, 0, 1, 0.6), -1);
}

}  // namespace
