// Intersections with ellipses and elliptic arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/geometry/sge.h"

namespace {

// Checks where lines, circles, arcs, ellipses and elliptic arcs meet ellipses and elliptic arcs,
// then the points that bound an elliptic arc or lie in a given direction. Line tests compare
// points in the order returned, while conic tests mostly sort them or use symmetry, so their order
// stays free. A positive result is a relation code, and for conic pairs a kind per point tells
// crossing from touching and on-arc from off-arc. The argument tests fix both the error numbers
// and the order in which bad input is noticed.
const double kPi = std::acos(-1.0);
const double kFullTwoPi = 2.0 * kPi;  // over 6.283185307: out of range

// A and B are intersections with the whole line, ordered along p1 to p2, so reversing the segment
// swaps them. Slots beyond count hold zeros that are not compared.
struct LinElpCase {
  const char* name;
  double p1[2], p2[2], c[2], axis[2], e;
  int result, count;
  double a[2], b[2];
};

// With a = 2 and e = 0.8 the minor half-axis is 2 * 0.6 = 1.2, which is why y = 1.2 touches. Codes
// 1 to 4 mean two crossings: both on the segment, B past its end, A before its start, or neither
// on it. Codes 5 and 6 are a touch on or off the segment, and 7 is a miss. Points off the segment
// are still returned.
TEST(InterLinElp, WorkedCases) {
  const double r2 = std::sqrt(2.0);
  const LinElpCase cases[] = {
      {"through_both", {-5, 0}, {5, 0}, {0, 0}, {2, 0}, 0.8, 1, 2, {-2, 0}, {2, 0}},
      {"reversed", {5, 0}, {-5, 0}, {0, 0}, {2, 0}, 0.8, 1, 2, {2, 0}, {-2, 0}},
      {"B_beyond", {-5, 0}, {0, 0}, {0, 0}, {2, 0}, 0.8, 2, 2, {-2, 0}, {2, 0}},
      {"A_behind", {0, 0}, {5, 0}, {0, 0}, {2, 0}, 0.8, 3, 2, {-2, 0}, {2, 0}},
      {"both_beyond", {3, 0}, {5, 0}, {0, 0}, {2, 0}, 0.8, 4, 2, {-2, 0}, {2, 0}},
      {"touch_on", {-5, 1.2}, {5, 1.2}, {0, 0}, {2, 0}, 0.8, 5, 1, {0, 1.2}, {0, 0}},
      {"touch_beyond", {3, 1.2}, {5, 1.2}, {0, 0}, {2, 0}, 0.8, 6, 1, {0, 1.2}, {0, 0}},
      {"miss", {-5, 3}, {5, 3}, {0, 0}, {2, 0}, 0.8, 7, 0, {0, 0}, {0, 0}},
      {"vertical_minor", {10, 5}, {10, 15}, {10, 10}, {2, 0}, 0.8, 1, 2, {10, 8.8}, {10, 11.2}},
      {"turned_axis", {-5, -5}, {5, 5}, {0, 0}, {r2, r2}, 0.8, 1, 2, {-r2, -r2}, {r2, r2}},
      {"circle", {-5, 0}, {5, 0}, {1, 0}, {0, 3}, 0.0, 1, 2, {-2, 0}, {4, 0}},
  };
  for (const auto& k : cases) {
    double p1[2] = {k.p1[0], k.p1[1]}, p2[2] = {k.p2[0], k.p2[1]};
    double c[2] = {k.c[0], k.c[1]}, ax[2] = {k.axis[0], k.axis[1]};
    int count = -9;
    double a[2] = {99, 99}, b[2] = {99, 99};
    int r = SGE_InterLinElp_02(p1, p2, c, ax, k.e, &count, a, b);
    EXPECT_EQ(r, k.result) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
    if (count >= 1) {
      EXPECT_NEAR(a[0], k.a[0], 1e-6) << k.name;
      EXPECT_NEAR(a[1], k.a[1], 1e-6) << k.name;
    }
    if (count == 2) {
      EXPECT_NEAR(b[0], k.b[0], 1e-6) << k.name;
      EXPECT_NEAR(b[1], k.b[1], 1e-6) << k.name;
    }
  }
}

// Arguments are numbered p1, p2, centre, axis, e. The segment counts as degenerate when both
// coordinate differences are small, and the axis is measured the same way.
TEST(InterLinElp, ArgumentCodes) {
  double p1[2] = {0, 0}, p2[2] = {5, 0}, q[2] = {0.0005, 0.0005}, c[2] = {0, 0};
  double ax[2] = {2, 0}, zero[2] = {0.0009, -0.0009}, a[2], b[2];
  int count = -9;
  EXPECT_EQ(SGE_InterLinElp_02(p1, q, c, ax, 0.5, &count, a, b), -1);
  EXPECT_EQ(SGE_InterLinElp_02(p1, p2, c, zero, 0.5, &count, a, b), -104);
  EXPECT_EQ(SGE_InterLinElp_02(p1, p2, c, ax, 1.0, &count, a, b), -105);
  EXPECT_EQ(SGE_InterLinElp_02(p1, p2, c, ax, 0.99999, &count, a, b), -105);
  EXPECT_EQ(SGE_InterLinElp_02(p1, p2, c, ax, -0.00002, &count, a, b), -105);
  EXPECT_EQ(count, -9);  // nothing written on an error
  // 0.9999 is still a legal, very flat ellipse, and -0.00001 sits on the closed lower bound.
  EXPECT_GT(SGE_InterLinElp_02(p1, p2, c, ax, 0.9999, &count, a, b), 0);
  EXPECT_GT(SGE_InterLinElp_02(p1, p2, c, ax, -0.00001, &count, a, b), 0);
}

// Only the first point is expected here, because a lone crossing on the arc is moved into A
// whichever end of the line it came from.
struct LinEArcCase {
  const char* name;
  double p1[2], p2[2], start, sweep;
  int result, count;
  double a[2];
};

// Code 1 has both crossings on the arc and the segment, 5 has one crossing on both, and 6 has one
// on the arc but beyond the segment. Codes 7 and 8 are the same pair for a touch. Code 9 covers
// everything that leaves no point on the arc, so a line missing the ellipse and one crossing it
// elsewhere look alike. The point (2, 0) sits at angle 0, so the start of the arc belongs to it.
TEST(InterLinEArc, WorkedCases) {
  // Ellipse centre (0, 0), axis (2, 0), e = 0.8: b = 1.2.
  const LinEArcCase cases[] = {
      {"only_B_on_arc", {-5, 0}, {5, 0}, 0, kPi / 2, 5, 1, {2, 0}},
      {"only_A_on_arc", {5, 0}, {-5, 0}, 0, kPi / 2, 5, 1, {2, 0}},
      {"both_on_arc", {-5, 0}, {5, 0}, 0, 6.283185307, 1, 2, {-2, 0}},
      {"crossing_beyond", {3, 0}, {5, 0}, 0, kPi / 2, 6, 1, {2, 0}},
      {"off_arc", {-5, -1}, {5, -1}, 0, kPi / 2, 9, 0, {0, 0}},
      {"touch_on_arc", {-5, 1.2}, {5, 1.2}, 0, kPi, 7, 1, {0, 1.2}},
      {"touch_beyond_arc", {3, 1.2}, {5, 1.2}, 0, kPi, 8, 1, {0, 1.2}},
      {"touch_off_arc", {-5, 1.2}, {5, 1.2}, kPi, kPi / 2, 9, 0, {0, 0}},
      {"miss", {-5, 3}, {5, 3}, 0, kPi, 9, 0, {0, 0}},
  };
  for (const auto& k : cases) {
    double p1[2] = {k.p1[0], k.p1[1]}, p2[2] = {k.p2[0], k.p2[1]}, c[2] = {0, 0}, ax[2] = {2, 0};
    int count = -9;
    double a[2] = {99, 99}, b[2] = {99, 99};
    EXPECT_EQ(SGE_InterLinEArc_02(p1, p2, c, ax, k.start, k.sweep, 0.8, &count, a, b), k.result) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
    if (count >= 1) {
      EXPECT_NEAR(a[0], k.a[0], 1e-6) << k.name;
      EXPECT_NEAR(a[1], k.a[1], 1e-6) << k.name;
    }
  }
}

// Numbering follows the argument list, but checking does not: the last call has a bad axis (4),
// start (5) and e (7), and the start is the one reported.
TEST(InterLinEArc, ArgumentCodes) {
  double p1[2] = {-5, 0}, p2[2] = {5, 0}, q[2] = {-5, 0.0005}, c[2] = {0, 0}, ax[2] = {2, 0};
  double zero[2] = {0, 0}, a[2], b[2];
  int n;
  EXPECT_EQ(SGE_InterLinEArc_02(p1, p2, c, ax, kFullTwoPi, 1, 0.5, &n, a, b), -105);
  EXPECT_EQ(SGE_InterLinEArc_02(p1, p2, c, ax, 0, -0.1, 0.5, &n, a, b), -106);
  EXPECT_EQ(SGE_InterLinEArc_02(p1, p2, c, ax, 0, 1, 1.0, &n, a, b), -107);
  EXPECT_EQ(SGE_InterLinEArc_02(p1, p2, c, zero, 0, 1, 0.5, &n, a, b), -104);
  EXPECT_EQ(SGE_InterLinEArc_02(p1, q, c, ax, 0, 1, 0.5, &n, a, b), -1);
  // The start is checked before the eccentricity.
  EXPECT_EQ(SGE_InterLinEArc_02(p1, p2, c, zero, -1, 1, 1.0, &n, a, b), -105);
}

using Pts = std::vector<std::pair<double, double>>;

// Makes point lists comparable with == by rounding to five decimals and sorting by x, then y. A
// -0.0 left by rounding compares equal to 0.0, so it upsets neither the sort nor the comparison.
Pts Sorted(int n, const double* x, const double* y) {
  Pts p;
  for (int i = 0; i < n; ++i) p.push_back({std::round(x[i] * 1e5) / 1e5, std::round(y[i] * 1e5) / 1e5});
  std::sort(p.begin(), p.end());
  return p;
}

// Both ellipses have half-axes 2 and 1, at right angles. Subtracting x^2/4 + y^2 = 1 from x^2 +
// y^2/4 = 1 gives x^2 = y^2, hence x^2 = 4/5 and the coordinates 2 / sqrt(5). Kind 1 marks a
// crossing.
TEST(InterElpElp, CrossedEqualEllipsesMeetFourTimes) {
  const double e = std::sqrt(0.75);
  double c[2] = {0, 0}, a1[2] = {2, 0}, a2[2] = {0, 2}, x[4], y[4];
  int kind[4] = {0, 0, 0, 0}, n = 0;
  ASSERT_EQ(SGE_InterElpElp_02(c, a1, e, c, a2, e, &n, x, y, kind), 1);
  ASSERT_EQ(n, 4);
  const double v = 2.0 / std::sqrt(5.0);  // 0.894427...
  double ex[4] = {-v, -v, v, v}, ey[4] = {-v, v, -v, v};
  EXPECT_EQ(Sorted(n, x, y), Sorted(4, ex, ey));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(kind[i], 1);
  // Swapped, and both turned by 30 degrees about the centre: the same points
  // (turned) in some order.
  double x2[4], y2[4];
  int k2[4], n2 = 0;
  ASSERT_EQ(SGE_InterElpElp_02(c, a2, e, c, a1, e, &n2, x2, y2, k2), 1);
  EXPECT_EQ(Sorted(n2, x2, y2), Sorted(n, x, y));
  const double t = kPi / 6, ct = std::cos(t), st = std::sin(t);
  // The second axis is the first one turned by a further quarter, so the pair stays perpendicular
  // off the coordinate axes.
  double r1[2] = {2 * ct, 2 * st}, r2[2] = {-2 * st, 2 * ct};
  ASSERT_EQ(SGE_InterElpElp_02(c, r1, e, c, r2, e, &n2, x2, y2, k2), 1);
  ASSERT_EQ(n2, 4);
  double tx[4], ty[4];
  for (int i = 0; i < 4; ++i) {
    tx[i] = x[i] * ct - y[i] * st;
    ty[i] = x[i] * st + y[i] * ct;
  }
  EXPECT_EQ(Sorted(n2, x2, y2), Sorted(4, tx, ty));
}

// The expected points must be listed in the order Sorted produces, by x and then y, because the
// vectors are compared whole.
struct TouchCase {
  const char* name;
  double c1[2], a1[2], e1, c2[2], a2[2], e2;
  Pts points;
};

TEST(InterElpElp, TouchingAlongTheAxes) {
  const TouchCase cases[] = {
      {"major_ends", {0, 0}, {2, 0}, 0.8, {4, 0}, {2, 0}, 0.8, {{2, 0}}},
      {"major_ends_left_axes", {0, 0}, {-2, 0}, 0.8, {4, 0}, {-2, 0}, 0.8, {{2, 0}}},
      {"minor_ends", {0, 0}, {2, 0}, 0.8, {0, 2.4}, {2, 0}, 0.8, {{0, 1.2}}},
      {"major_to_minor", {0, 0}, {2, 0}, 0.8, {3.2, 0}, {0, 2}, 0.8, {{2, 0}}},
      {"same_centre_circle", {0, 0}, {2, 0}, 0.0, {0, 0}, {2, 0}, 0.8, {{-2, 0}, {2, 0}}},
      {"same_centre_equal_minor", {0, 0}, {2, 0}, 0.8, {0, 0}, {3, 0}, std::sqrt(1 - 1.44 / 9), {{0, -1.2}, {0, 1.2}}},
      {"same_centre_crossed", {0, 0}, {2, 0}, 0.8, {0, 0}, {0, 3}, std::sqrt(1 - 4.0 / 9), {{-2, 0}, {2, 0}}},
  };
  for (const auto& k : cases) {
    double c1[2] = {k.c1[0], k.c1[1]}, a1[2] = {k.a1[0], k.a1[1]};
    double c2[2] = {k.c2[0], k.c2[1]}, a2[2] = {k.a2[0], k.a2[1]};
    double x[4], y[4];
    int kind[4], n = 0;
    ASSERT_EQ(SGE_InterElpElp_02(c1, a1, k.e1, c2, a2, k.e2, &n, x, y, kind), 1) << k.name;
    EXPECT_EQ(Sorted(n, x, y), k.points) << k.name;
    // Kind 2 marks a touch; the function result is 1 for touches and crossings alike.
    for (int i = 0; i < n; ++i) EXPECT_EQ(kind[i], 2) << k.name;
  }
}

// Result 2 means no common point and sets n to 0, while -1 leaves n alone. Figures whose centre,
// axis and eccentricity each differ by 0.0005 count as the same ellipse and give -1.
TEST(InterElpElp, NoPointSameEllipseAndSmallFigures) {
  double c1[2] = {0, 0}, a1[2] = {2, 0}, c2[2] = {10, 0}, x[4], y[4];
  int kind[4], n = -9;
  EXPECT_EQ(SGE_InterElpElp_02(c1, a1, 0.8, c2, a1, 0.8, &n, x, y, kind), 2);
  EXPECT_EQ(n, 0);
  n = -9;
  double c3[2] = {0.0005, 0}, a3[2] = {2.0005, 0};
  EXPECT_EQ(SGE_InterElpElp_02(c1, a1, 0.8, c3, a3, 0.8005, &n, x, y, kind), -1);
  EXPECT_EQ(n, -9);
  // A circle of radius 0.2 crossing the ellipse: the pencil refuses it.
  double cc[2] = {2, 0};
  // The same -1 is returned although the curves differ, so a caller cannot read it as "identical".
  EXPECT_EQ(SGE_InterCirElp_02(cc, 0.2, c1, a1, 0.8, &n, x, y, kind), -1);
  // ... while an axis touch of small figures still works.
  double a4[2] = {0.2, 0}, c4[2] = {0.4, 0};
  // Centres 0.4 apart with half-axes of 0.2 touch at (0.2, 0).
  EXPECT_EQ(SGE_InterElpElp_02(c1, a4, 0.5, c4, a4, 0.5, &n, x, y, kind), 1);
  EXPECT_EQ(n, 1);
}

// Numbering runs centre, axis, e for the first ellipse, then the same for the second: 102 and 103,
// then 105 and 106.
TEST(InterElpElp, ArgumentCodes) {
  double c[2] = {0, 0}, a[2] = {2, 0}, c2[2] = {1, 0}, zero[2] = {0, 0.0009}, x[4], y[4];
  int kind[4], n;
  EXPECT_EQ(SGE_InterElpElp_02(c, zero, 0.5, c2, a, 0.5, &n, x, y, kind), -102);
  EXPECT_EQ(SGE_InterElpElp_02(c, a, 1.0, c2, a, 0.5, &n, x, y, kind), -103);
  EXPECT_EQ(SGE_InterElpElp_02(c, a, 0.5, c2, zero, 0.5, &n, x, y, kind), -105);
  EXPECT_EQ(SGE_InterElpElp_02(c, a, 0.5, c2, a, 0.99999, &n, x, y, kind), -106);
}

// The two sorts of arc are treated differently. A circular arc drops points outside its sweep,
// while an elliptic arc as second figure keeps them and marks them through the kind: 1 and 2 for
// crossings on and off it, 3 and 4 for touches on and off it.
TEST(ConicMembers, CircleAgainstEllipseAndArcs) {
  // Circle radius 1.6 about the centre of the ellipse a = 2, b = 1.2: four
  // crossings, one in each quadrant.
  double c[2] = {0, 0}, ax[2] = {2, 0}, x[4], y[4];
  int kind[4], n = 0;
  // The radius 1.6 lies between the half-axes 1.2 and 2, which is what gives four crossings.
  ASSERT_EQ(SGE_InterCirElp_02(c, 1.6, c, ax, 0.8, &n, x, y, kind), 1);
  ASSERT_EQ(n, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(std::hypot(x[i], y[i]), 1.6, 1e-4);
    EXPECT_EQ(kind[i], 1);
  }
  // An elliptic arc over the first quadrant: all four kept, one on the arc.
  ASSERT_EQ(SGE_InterCirEArc_02(c, 1.6, c, ax, 0, kPi / 2, 0.8, &n, x, y, kind), 1);
  ASSERT_EQ(n, 4);
  int ones = 0, twos = 0;
  for (int i = 0; i < 4; ++i) {
    ones += kind[i] == 1;
    twos += kind[i] == 2;
    if (kind[i] == 1) {
      EXPECT_GT(x[i], 0);
      EXPECT_GT(y[i], 0);
    }
  }
  EXPECT_EQ(ones, 1);
  EXPECT_EQ(twos, 3);
  // A circular arc over the upper half keeps the two upper points only.
  ASSERT_EQ(SGE_InterArcElp_02(c, 1.6, 0, kPi, c, ax, 0.8, &n, x, y, kind), 1);
  ASSERT_EQ(n, 2);
  for (int i = 0; i < 2; ++i) EXPECT_GT(y[i], 0);
  // Both: upper circular arc, first-quadrant elliptic arc.
  ASSERT_EQ(SGE_InterArcEArc_02(c, 1.6, 0, kPi, c, ax, 0, kPi / 2, 0.8, &n, x, y, kind), 1);
  ASSERT_EQ(n, 2);
  // The order of the points is not fixed, so the kinds are sorted before comparing. One upper
  // point lies in the first quadrant and one in the second.
  std::sort(kind, kind + 2);
  EXPECT_EQ(kind[0], 1);
  EXPECT_EQ(kind[1], 2);
  // A circular arc that misses every crossing.
  n = -9;
  // The arc covers 0.1 to 0.3 radians, but the first-quadrant crossing, near (1.32, 0.9), lies at
  // about 0.6. With every point dropped, the result becomes 2 with n = 0.
  EXPECT_EQ(SGE_InterArcElp_02(c, 1.6, 0.1, 0.2, c, ax, 0.8, &n, x, y, kind), 2);
  EXPECT_EQ(n, 0);
  // Touching kinds on and off an elliptic arc: circle touching the major end.
  double cc[2] = {3, 0};
  ASSERT_EQ(SGE_InterCirEArc_02(cc, 1, c, ax, 0, kPi / 2, 0.8, &n, x, y, kind), 1);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(kind[0], 3);
  // The touch at (2, 0) has direction 0, outside an arc from pi/2 to pi, so it is kept with the
  // off-arc kind.
  ASSERT_EQ(SGE_InterCirEArc_02(cc, 1, c, ax, kPi / 2, kPi / 2, 0.8, &n, x, y, kind), 1);
  EXPECT_EQ(kind[0], 4);
}

// With two elliptic arcs the first filters the points and the second only labels them, so swapping
// the arguments can change how many come back.
TEST(ConicMembers, EllipseAgainstEllipticArcs) {
  const double e = std::sqrt(0.75);
  double c[2] = {0, 0}, a1[2] = {2, 0}, a2[2] = {0, 2}, x[4], y[4];
  int kind[4], n = 0;
  ASSERT_EQ(SGE_InterElpEArc_02(c, a1, e, c, a2, 0, kPi / 2, e, &n, x, y, kind), 1);
  ASSERT_EQ(n, 4);
  int ones = 0;
  for (int i = 0; i < 4; ++i) ones += kind[i] == 1;
  EXPECT_EQ(ones, 1);
  // First arc over the upper half, second over the right half: the upper
  // two points kept; the upper right one on both.
  ASSERT_EQ(SGE_InterEArcEArc_02(c, a1, 0, kPi, e, c, a2, 3 * kPi / 2, kPi, e, &n, x, y, kind), 1);
  ASSERT_EQ(n, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(y[i], 0);
    // The second axis points up, yet a start of 3pi/2 with sweep pi is the right half. Arc angles
    // are therefore measured from the +x direction, not from the major axis, and this sweep also
    // runs through 2pi.
    EXPECT_EQ(kind[i], x[i] > 0 ? 1 : 2);
  }
  n = -9;
  // The crossings on the upper half lie at pi/4 and 3pi/4, outside 0.1 to 0.3, so the first arc
  // leaves nothing to label.
  EXPECT_EQ(SGE_InterEArcEArc_02(c, a1, 0.1, 0.2, e, c, a2, 0, 1, e, &n, x, y, kind), 2);
  EXPECT_EQ(n, 0);
}

// Most groups start with several bad arguments and repair the reported one in the next call, so
// each step reveals the following check. This pins the order of checks as well as the numbers;
// reordering the checks in a function would break it.
TEST(ConicMembers, ArgumentCodes) {
  double c[2] = {0, 0}, a[2] = {2, 0}, z[2] = {0, 0}, c2[2] = {1, 0}, x[4], y[4];
  int k[4], n;
  const double bad = kFullTwoPi;
  // Circle and ellipse.
  EXPECT_EQ(SGE_InterCirElp_02(c2, 0.001, c, a, 0.5, &n, x, y, k), -102);
  EXPECT_EQ(SGE_InterCirElp_02(c2, 1, c, z, 0.5, &n, x, y, k), -104);
  EXPECT_EQ(SGE_InterCirElp_02(c2, 1, c, a, 1, &n, x, y, k), -105);
  // Circle and elliptic arc: r, start, sweep, e, axis.
  EXPECT_EQ(SGE_InterCirEArc_02(c2, 0, c, z, bad, bad, 1, &n, x, y, k), -102);
  // The axis is argument 4 but is tested last, after start, sweep and e.
  EXPECT_EQ(SGE_InterCirEArc_02(c2, 1, c, z, bad, bad, 1, &n, x, y, k), -105);
  EXPECT_EQ(SGE_InterCirEArc_02(c2, 1, c, z, 0, bad, 1, &n, x, y, k), -106);
  EXPECT_EQ(SGE_InterCirEArc_02(c2, 1, c, z, 0, 1, 1, &n, x, y, k), -107);
  EXPECT_EQ(SGE_InterCirEArc_02(c2, 1, c, z, 0, 1, 0.5, &n, x, y, k), -104);
  // Arc and ellipse: r, start, sweep, axis, e.
  EXPECT_EQ(SGE_InterArcElp_02(c2, 0, bad, bad, c, z, 1, &n, x, y, k), -102);
  // Here the axis is tested before e, unlike the circle and elliptic arc pair above.
  EXPECT_EQ(SGE_InterArcElp_02(c2, 1, bad, bad, c, z, 1, &n, x, y, k), -103);
  EXPECT_EQ(SGE_InterArcElp_02(c2, 1, 0, bad, c, z, 1, &n, x, y, k), -104);
  EXPECT_EQ(SGE_InterArcElp_02(c2, 1, 0, 1, c, z, 1, &n, x, y, k), -106);
  EXPECT_EQ(SGE_InterArcElp_02(c2, 1, 0, 1, c, a, 1, &n, x, y, k), -107);
  // Arc and elliptic arc: r, start, sweep, axis, estart, esweep, e.
  EXPECT_EQ(SGE_InterArcEArc_02(c2, 0, bad, bad, c, z, bad, bad, 1, &n, x, y, k), -102);
  EXPECT_EQ(SGE_InterArcEArc_02(c2, 1, bad, bad, c, z, bad, bad, 1, &n, x, y, k), -103);
  EXPECT_EQ(SGE_InterArcEArc_02(c2, 1, 0, bad, c, z, bad, bad, 1, &n, x, y, k), -104);
  EXPECT_EQ(SGE_InterArcEArc_02(c2, 1, 0, 1, c, z, bad, bad, 1, &n, x, y, k), -106);
  EXPECT_EQ(SGE_InterArcEArc_02(c2, 1, 0, 1, c, a, bad, bad, 1, &n, x, y, k), -107);
  EXPECT_EQ(SGE_InterArcEArc_02(c2, 1, 0, 1, c, a, 0, bad, 1, &n, x, y, k), -108);
  EXPECT_EQ(SGE_InterArcEArc_02(c2, 1, 0, 1, c, a, 0, 1, 1, &n, x, y, k), -109);
  // Ellipse and elliptic arc: start2, sweep2, axis1, e1, axis2, e2.
  EXPECT_EQ(SGE_InterElpEArc_02(c, z, 1, c2, z, bad, bad, 1, &n, x, y, k), -106);
  // The second figure's angles are tested before anything of the first ellipse, so -107 appears
  // while axis 1 and e1 are still bad.
  EXPECT_EQ(SGE_InterElpEArc_02(c, z, 1, c2, z, 0, bad, 1, &n, x, y, k), -107);
  EXPECT_EQ(SGE_InterElpEArc_02(c, z, 1, c2, z, 0, 1, 1, &n, x, y, k), -102);
  EXPECT_EQ(SGE_InterElpEArc_02(c, a, 1, c2, z, 0, 1, 1, &n, x, y, k), -103);
  EXPECT_EQ(SGE_InterElpEArc_02(c, a, 0.5, c2, z, 0, 1, 1, &n, x, y, k), -105);
  EXPECT_EQ(SGE_InterElpEArc_02(c, a, 0.5, c2, a, 0, 1, 1, &n, x, y, k), -108);
  // Two elliptic arcs: start1, sweep1, axis1, e1, axis2, start2, sweep2, e2.
  EXPECT_EQ(SGE_InterEArcEArc_02(c, z, bad, bad, 1, c2, z, bad, bad, 1, &n, x, y, k), -103);
  // Each figure is finished before the next is examined. The first has its angles tested before
  // its axis, the second its axis before its angles.
  EXPECT_EQ(SGE_InterEArcEArc_02(c, z, 0, bad, 1, c2, z, bad, bad, 1, &n, x, y, k), -104);
  EXPECT_EQ(SGE_InterEArcEArc_02(c, z, 0, 1, 1, c2, z, bad, bad, 1, &n, x, y, k), -102);
  EXPECT_EQ(SGE_InterEArcEArc_02(c, a, 0, 1, 1, c2, z, bad, bad, 1, &n, x, y, k), -105);
  EXPECT_EQ(SGE_InterEArcEArc_02(c, a, 0, 1, 0.5, c2, z, bad, bad, 1, &n, x, y, k), -107);
  EXPECT_EQ(SGE_InterEArcEArc_02(c, a, 0, 1, 0.5, c2, a, bad, bad, 1, &n, x, y, k), -108);
  EXPECT_EQ(SGE_InterEArcEArc_02(c, a, 0, 1, 0.5, c2, a, 0, bad, 1, &n, x, y, k), -109);
  EXPECT_EQ(SGE_InterEArcEArc_02(c, a, 0, 1, 0.5, c2, a, 0, 1, 1, &n, x, y, k), -110);
}

// An end point is the centre plus the half-axes at the quarter angles: (2, 0) at 0 and (0, 1.2) at
// pi/2.
TEST(EllipsePoints, EndPointsOfArcsAndDirections) {
  double c[2] = {0, 0}, ax[2] = {2, 0}, s[2], e[2];
  ASSERT_EQ(SGE_EndpEArc_02(c, ax, 0, kPi / 2, 0.8, s, e), 0);
  EXPECT_NEAR(s[0], 2, 1e-9);
  EXPECT_NEAR(s[1], 0, 1e-9);
  EXPECT_NEAR(e[0], 0, 1e-9);
  EXPECT_NEAR(e[1], 1.2, 1e-9);
  // A sweep that runs past 2π is not reduced.
  ASSERT_EQ(SGE_EndpEArc_02(c, ax, 3 * kPi / 2, kPi, 0.8, s, e), 0);
  // The end angle is 3pi/2 + pi = 5pi/2, which is the top of the ellipse again.
  EXPECT_NEAR(s[1], -1.2, 1e-9);
  EXPECT_NEAR(e[1], 1.2, 1e-9);
  double zero[2] = {0.0009, 0};
  EXPECT_EQ(SGE_EndpEArc_02(c, zero, 0, 1, 0.5, s, e), -102);
  EXPECT_EQ(SGE_EndpEArc_02(c, ax, kFullTwoPi, 1, 0.5, s, e), -103);
  // The written 2pi itself is a legal start; the full-precision one just above it is not.
  EXPECT_EQ(SGE_EndpEArc_02(c, ax, 6.283185307, 1, 0.5, s, e), 0);
  EXPECT_EQ(SGE_EndpEArc_02(c, ax, 0, kFullTwoPi, 0.5, s, e), -104);
  EXPECT_EQ(SGE_EndpEArc_02(c, ax, 0, 1, 0.99999, s, e), -105);

  double a10[2] = {10, 0}, p[2];
  ASSERT_EQ(SGE_PosElpAngle_02(c, a10, 0.5, kPi / 2, p), 0);
  EXPECT_NEAR(p[0], 0, 1e-9);
  // At a right angle to the axis the distance is the minor half-axis, 10 * sqrt(1 - 0.25) =
  // 8.660254.
  EXPECT_NEAR(p[1], 8.660254, 1e-6);
  // A direction point lies on the ray, on the ellipse.
  double cc[2] = {3, -2}, at[2] = {3, 4};
  ASSERT_EQ(SGE_PosElpAngle_02(cc, at, 0.6, 2.0, p), 0);
  // The angle is a true direction seen from the centre and measured from +x. Neither the ellipse's
  // parameter angle nor an angle from the tilted axis would give 2.0 back through atan2.
  EXPECT_NEAR(std::atan2(p[1] - cc[1], p[0] - cc[0]), 2.0, 1e-9);
  // Result 1 is SGE_CPR_ON, so the point is checked against the curve as well as the ray.
  EXPECT_EQ(SGE_RelPntElp_02(p, cc, at, 0.6, 0.001), 1);
  EXPECT_EQ(SGE_PosElpAngle_02(c, zero, 0.5, 1, p), -102);
  EXPECT_EQ(SGE_PosElpAngle_02(c, a10, 0.99999, 1, p), -103);
  EXPECT_EQ(SGE_PosElpAngle_02(c, a10, 0.5, -0.001, p), -104);
}

}  // namespace
