// Quadratic and cubic roots, the ellipse pencil and polygon areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/sge.h"

namespace {

// Roots come back larger first, also when the leading coefficient is negative. A double root
// counts once but fills both slots, and "no root" is a success with count 0. Negative codes mean
// the equation was refused, with count -1. In the row where D is -tol, 0 - 4 * 1 * 0.125 = -0.5 is
// exact in binary, so the comparison with tol 0.5 is exact too.
TEST(Geo2orderEquat, RootsAndCodes) {
  struct Case {
    const char* name;
    double a, b, c, tol;
    int result, count;
    double r0, r1;
  } cases[] = {
      {"two_roots", 1, -3, 2, 1e-10, 0, 2, 2, 1},
      {"double_root", 1, -2, 1, 1e-10, 0, 1, 1, 1},
      {"no_root", 1, 0, 1, 1e-10, 0, 0, 0, 0},
      {"leading_under_tol", 1e-12, 1, 1, 1e-10, -101, -1, 0, 0},
      {"ratio_overflow", 1e-5, 1e32, 1, 1e-10, -1, -1, 0, 0},
      {"positive_p_cancellation_free", 1, 1e8, 1, 1e-10, 0, 2, -1e-8, -1e8},
      {"scaled", -2, 6, -4, 1e-10, 0, 2, 2, 1},
      // D exactly -tol lies between the two tests: the double root.
      {"discriminant_at_minus_tol", 1, 0, 0.125, 0.5, 0, 1, 0, 0},
      {"zero_leading_with_zero_tol", 0, 1, 1, 0, -101, -1, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Both slots start at -7, a value no case has as a root, so a write on a refused equation
    // shows.
    double r[2] = {-7, -7};
    int count = -1;
    ASSERT_EQ(SGE_2orderEquat_02(k.a, k.b, k.c, k.tol, r, &count), k.result);
    EXPECT_EQ(count, k.count);
    if (k.count > 0) {
      // The tolerance is absolute up to magnitude 1 and relative above it: the root -1e8 may be
      // off by 0.1, the root -1e-8 only by 1e-9. The plain formula (-b + sqrt(D)) / 2 would give
      // about -7.45e-9 for the latter and fail.
      EXPECT_NEAR(r[0], k.r0, 1e-9 * std::max(1.0, std::fabs(k.r0)));
      EXPECT_NEAR(r[1], k.r1, 1e-9 * std::max(1.0, std::fabs(k.r1)));
      EXPECT_GE(r[0], r[1]);
    }
    if (k.result < 0) {
      EXPECT_EQ(r[0], -7.0);
    }
  }
}

// Very small inputs are flushed to zero: 5e-13 must give 0 although its true root is about 7.9e-5,
// while 1e-12 must still give 1e-4. Moving that cutoff breaks one of the two rows.
TEST(GeoCubeRoot, Values) {
  struct Case {
    double x, root;
  } cases[] = {{27, 3},
               {-8, -2},
               {5e-13, 0},
               {0.001, 0.1},
               {1, 1},
               {0.5, std::cbrt(0.5)},
               {1e-12, 1e-4},
               {-1e-9, -1e-3},
               {1e200, std::cbrt(1e200)},
               {-3e300, std::cbrt(-3e300)}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.x);
    EXPECT_NEAR(SGE_CubeRoot_02(k.x), k.root, 1e-12 * std::max(1.0, std::fabs(k.root)));
  }
  EXPECT_EQ(SGE_CubeRoot_02(INFINITY), INFINITY);
  // NaN equals nothing, itself included, so it needs isnan instead of a comparison.
  EXPECT_TRUE(std::isnan(SGE_CubeRoot_02(NAN)));
}

TEST(Geo3orderEquat, Branches) {
  double r[3] = {0, 0, 0};
  int kinds[3] = {-1, -1, -1};
  ASSERT_EQ(SGE_3orderEquat_02(1, -6, 11, -6, r, kinds), 0);
  // (t-1)(t-2)(t-3) pins the slot order 3, 1, 2, which is neither ascending nor descending. A
  // caller that needs sorted roots has to sort them.
  EXPECT_NEAR(r[0], 3, 1e-9);
  EXPECT_NEAR(r[1], 1, 1e-9);
  EXPECT_NEAR(r[2], 2, 1e-9);
  EXPECT_EQ(kinds[0], 1);
  EXPECT_EQ(kinds[2], 1);

  // t^3 = 1 has one real root and the pair -0.5 +- 0.866i. Slot 1 then holds the real part and
  // slot 2 the imaginary part, not two further roots.
  ASSERT_EQ(SGE_3orderEquat_02(1, 0, 0, -1, r, kinds), 0);
  EXPECT_NEAR(r[0], 1, 1e-12);
  EXPECT_NEAR(r[1], -0.5, 1e-12);
  EXPECT_NEAR(r[2], std::sqrt(3.0) / 2, 1e-12);
  EXPECT_EQ(kinds[1], 1);

  // A kind of 2 marks a repeated root and 0 a slot without one. The planted 42 must survive, so
  // r[2] means something only after its kind has been checked.
  r[2] = 42;
  ASSERT_EQ(SGE_3orderEquat_02(1, -3, 3, -1, r, kinds), 0);  // triple root 1
  EXPECT_NEAR(r[0], 1, 1e-9);
  EXPECT_NEAR(r[1], 1, 1e-9);
  EXPECT_EQ(kinds[0], 2);
  EXPECT_EQ(kinds[1], 2);
  EXPECT_EQ(kinds[2], 0);
  EXPECT_EQ(r[2], 42.0);  // not written

  ASSERT_EQ(SGE_3orderEquat_02(2, -4, -22, 24, r, kinds), 0);  // 2(t-1)(t+3)(t-4)
  std::vector<double> v(r, r + 3);
  // Sorting makes the check independent of the order in which the roots are returned.
  std::sort(v.begin(), v.end());
  // The trigonometric form adds 6.283185308, not 2pi: about 1e-9 off.
  EXPECT_NEAR(v[0], -3, 1e-8);
  EXPECT_NEAR(v[1], 1, 1e-8);
  EXPECT_NEAR(v[2], 4, 1e-8);
}

// With no cubic term the kinds flag the slots in use, and even 5 = 0 succeeds with every kind 0.
// The leading 1e-320 has to count as missing, since dividing 3 by it would overflow a double.
TEST(Geo3orderEquat, MissingCubicTermGivesTheLowerDegreeRoots) {
  struct Case {
    const char* name;
    double a, b, c, d;
    int kinds[3];
    double roots[3];
  } cases[] = {
      {"quadratic", 0, 1, -3, 2, {1, 1, 0}, {2, 1, 0}},
      {"quadratic_no_root", 0, 1, 0, 1, {0, 0, 0}, {0, 0, 0}},
      {"linear", 0, 0, 2, -3, {1, 0, 0}, {1.5, 0, 0}},
      {"constant", 0, 0, 0, 5, {0, 0, 0}, {0, 0, 0}},
      {"subnormal_leading", 1e-320, 1, -3, 2, {1, 1, 0}, {2, 1, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Left uninitialised on purpose: in these cases all three slots must be written, the unused
    // ones with 0, unlike the triple root above.
    double r[3];
    int kinds[3];
    ASSERT_EQ(SGE_3orderEquat_02(k.a, k.b, k.c, k.d, r, kinds), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(kinds[i], k.kinds[i]);
      EXPECT_TRUE(std::isfinite(r[i]));
      EXPECT_NEAR(r[i], k.roots[i], 1e-12);
    }
  }
}

TEST(GeoEquatElpElp, CrossedEllipsesGiveTwelveCandidates) {
  // The minor semi-axis is a * sqrt(1 - e^2) = 2 * 0.5 = 1. The curves are x^2/4 + y^2 = 1 and x^2
  // + y^2/4 = 1, so they meet where x^2 = y^2 = 4/5.
  const double e = std::sqrt(0.75);
  double c[2] = {0, 0}, a1[2] = {2, 0}, a2[2] = {0, 2}, x[12], y[12];
  int count = -1;
  ASSERT_EQ(SGE_EquatElpElp_02(c, a1, e, c, a2, e, &count, x, y), 0);
  ASSERT_EQ(count, 12);
  const double v = 2 / std::sqrt(5.0);  // 0.894427...
  // Indexed by the signs of x and y, one cell per quadrant. Each quadrant holds one of the four
  // true crossings.
  int seen[2][2] = {{0, 0}, {0, 0}};
  for (int i = 0; i < count; ++i) {
    EXPECT_NEAR(std::fabs(x[i]), v, 1e-6);
    EXPECT_NEAR(std::fabs(y[i]), v, 1e-6);
    ++seen[x[i] > 0][y[i] > 0];
  }
  for (auto& row : seen)
    for (int n : row) EXPECT_EQ(n, 3);  // each point once per real lambda
}

TEST(GeoEquatElpElp, OffsetEllipsesCandidatesLieOnBoth) {
  // Every candidate that lies on ellipse 2 also lies on ellipse 1 except
  // for the extra ones the caller filters: at least the true points appear.
  double c1[2] = {0, 0}, a1[2] = {3, 0}, c2[2] = {2, 1}, a2[2] = {1, 2}, x[12], y[12];
  const double e1 = 0.6, e2 = 0.5;
  int count = 0;
  ASSERT_EQ(SGE_EquatElpElp_02(c1, a1, e1, c2, a2, e2, &count, x, y), 0);
  double q1[6], q2[6];
  SGE_CreateEquElp_02(c1, a1, e1, &q1[0], &q1[1], &q1[2], &q1[3], &q1[4], &q1[5]);
  SGE_CreateEquElp_02(c2, a2, e2, &q2[0], &q2[1], &q2[2], &q2[3], &q2[4], &q2[5]);
  // The coefficients of xy, x and y are stored halved, hence the factors of 2. The value is zero
  // on the ellipse.
  auto val = [](const double* k, double px, double py) {
    return k[0] * px * px + 2 * k[1] * px * py + k[2] * py * py + 2 * k[3] * px + 2 * k[4] * py + k[5];
  };
  // This counts candidates, not distinct points, and one crossing may be listed several times. The
  // check is therefore a lower bound.
  int onBoth = 0;
  for (int i = 0; i < count; ++i)
    if (std::fabs(val(q1, x[i], y[i])) < 1e-6 && std::fabs(val(q2, x[i], y[i])) < 1e-6) ++onBoth;
  EXPECT_GE(onBoth, 2);
}

TEST(GeoEquatElpElp, SmallEllipseRefused) {
  // a = 1, b = 0.05: the determinant -a^4 b^4 is under 0.0001.
  const double e = std::sqrt(1 - 0.05 * 0.05);
  // A refusal must leave count alone, which 77 reveals. The small ellipse is tried in both
  // positions because either one has to cause the refusal: 0.05^4 is 6.25e-6.
  int count = 77;
  double x[12], y[12];
  EXPECT_EQ(SGE_EquatElpElp_02(0, 0, 1, 0, e, 0, 0, 0, 3, 0.5, &count, x, y), -1);
  EXPECT_EQ(SGE_EquatElpElp_02(0, 0, 0, 3, 0.5, 0, 0, 1, 0, e, &count, x, y), -1);
  EXPECT_EQ(count, 77);
}

struct Poly {
  std::vector<double> x, y;
};

// A closed outline stays closed when reversed, as its first and last points are equal.
Poly Reversed(const Poly& p) {
  return {std::vector<double>(p.x.rbegin(), p.x.rend()), std::vector<double>(p.y.rbegin(), p.y.rend())};
}

// The same closed outline started at vertex s.
Poly Rotated(const Poly& p, int s) {
  Poly r;
  // The closing point repeats the first, so only m vertices are distinct. The loop runs to m
  // inclusive to close the new outline: a square started at 1 visits 1, 2, 3, 0, 1.
  const int m = static_cast<int>(p.x.size()) - 1;
  for (int i = 0; i <= m; ++i) {
    r.x.push_back(p.x[(s + i) % m]);
    r.y.push_back(p.y[(s + i) % m]);
  }
  return r;
}

// Orientation is 2 for counter-clockwise, 1 for clockwise and 0 where there is no area, while the
// area itself is never negative here.
TEST(GeoAreaPnts, AreaAndOrientation) {
  Poly sq{{0, 1, 1, 0, 0}, {0, 0, 1, 1, 0}};
  double area = -1;
  int orient = -1;
  ASSERT_EQ(SGE_AreaPnts_02(sq.x.data(), sq.y.data(), 5, &area, &orient), 0);
  EXPECT_DOUBLE_EQ(area, 1);
  EXPECT_EQ(orient, 2);
  Poly rv = Reversed(sq);
  ASSERT_EQ(SGE_AreaPnts_02(rv.x.data(), rv.y.data(), 5, &area, &orient), 0);
  EXPECT_DOUBLE_EQ(area, 1);
  EXPECT_EQ(orient, 1);
  Poly open = sq;
  // A gap of 0.002 is too wide to pass as closed. The planted 5s show that this failure resets
  // both outputs to zero.
  open.x[4] = 0.002;
  area = 5;
  orient = 5;
  EXPECT_EQ(SGE_AreaPnts_02(open.x.data(), open.y.data(), 5, &area, &orient), -1);
  EXPECT_EQ(area, 0.0);
  EXPECT_EQ(orient, 0);
  // The closing point is part of the count, so even a triangle needs four entries.
  EXPECT_EQ(SGE_AreaPnts_02(sq.x.data(), sq.y.data(), 3, &area, &orient), -103);
  Poly flat{{0, 5, 10, 0}, {0, 0, 0, 0}};
  ASSERT_EQ(SGE_AreaPnts_02(flat.x.data(), flat.y.data(), 4, &area, &orient), 0);
  EXPECT_EQ(area, 0.0);
  EXPECT_EQ(orient, 0);
  // Far from the origin the trapezoids are measured from the first height.
  Poly far{{1e6, 1e6 + 3, 1e6 + 3, 1e6, 1e6}, {1e6, 1e6, 1e6 + 2, 1e6 + 2, 1e6}};
  ASSERT_EQ(SGE_AreaPnts_02(far.x.data(), far.y.data(), 5, &area, &orient), 0);
  EXPECT_DOUBLE_EQ(area, 6);
}

// The area is meaningful only where result is 0.
struct CrsCase {
  const char* name;
  Poly p;
  int result;
  double area;
};

// Every lobe counts as positive. The bow tie crosses at (1, 1) and leaves two triangles of base 2
// and height 1, so its area is 1 + 1 = 2.
TEST(GeoAreaCrsPnts, SelfCrossingOutlines) {
  const CrsCase cases[] = {
      {"square", {{0, 1, 1, 0, 0}, {0, 0, 1, 1, 0}}, 0, 1},
      {"bow_tie", {{0, 2, 2, 0, 0}, {0, 2, 0, 2, 0}}, 0, 2},
      {"l_shape", {{0, 4, 4, 2, 2, 0, 0}, {0, 0, 1, 1, 3, 3, 0}}, 0, 8},
      // Lobes of 0.5 and 2 on either side of the crossing at (1, 1).
      {"unequal_lobes", {{0, 3, 3, 0, 0}, {0, 3, 1, 1, 0}}, 0, 2.5},
      // Two non-adjacent edges overlapping along a stretch.
      {"overlapping_edges", {{0, 4, 4, 1, 1, 5, 5, 0, 0}, {0, 0, 2, 2, 0, 0, -1, -1, 0}}, -3, 0},
      {"too_few", {{0, 1, 0}, {0, 0, 0}}, -103, 0},
      {"open", {{0, 1, 1, 0.002}, {0, 0, 1, 0}}, -1, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Poly p = k.p;
    const int n = static_cast<int>(p.x.size());
    double area = -1;
    ASSERT_EQ(SGE_AreaCrsPnts_02(p.x.data(), p.y.data(), n, &area), k.result);
    if (k.result != 0) continue;
    EXPECT_NEAR(area, k.area, 1e-9);
    // The measure depends neither on the direction nor on the first vertex.
    Poly rv = Reversed(p);
    double a2 = -1;
    ASSERT_EQ(SGE_AreaCrsPnts_02(rv.x.data(), rv.y.data(), n, &a2), 0);
    EXPECT_NEAR(a2, area, 1e-9);
    // Start 0 was measured above and start n - 1 is the same point, so these are the remaining
    // distinct starts.
    for (int s = 1; s < n - 1; ++s) {
      Poly r = Rotated(p, s);
      double a3 = -1;
      ASSERT_EQ(SGE_AreaCrsPnts_02(r.x.data(), r.y.data(), n, &a3), 0) << "start " << s;
      EXPECT_NEAR(a3, area, 1e-9) << "start " << s;
    }
  }
}

TEST(GeoAreaCrsPnts, SimpleOutlineMatchesAreaPnts) {
  Poly p{{0, 5, 7, 3, -1, 0}, {0, -1, 3, 6, 2, 0}};
  double a1, a2;
  int o;
  ASSERT_EQ(SGE_AreaPnts_02(p.x.data(), p.y.data(), 6, &a1, &o), 0);
  ASSERT_EQ(SGE_AreaCrsPnts_02(p.x.data(), p.y.data(), 6, &a2), 0);
  // Without a crossing both functions must agree, here on 33.5.
  EXPECT_NEAR(a1, a2, 1e-9);
}

// The signed sum sees lobes of +1 and -1, so it succeeds with area 0 where the crossing-aware
// function gives 2.
TEST(GeoAreaCrsPnts, BowTieAreaPntsCancels) {
  Poly p{{0, 2, 2, 0, 0}, {0, 2, 0, 2, 0}};
  double a;
  int o;
  ASSERT_EQ(SGE_AreaPnts_02(p.x.data(), p.y.data(), 5, &a, &o), 0);
  EXPECT_EQ(a, 0.0);
}

// The point (2, 0) occurs twice in a row, so a zero-length edge must be accepted as well.
TEST(GeoAreaCrsPnts, VertexContacts) {
  // Two triangles touching at one shared vertex: a touch, both areas count.
  Poly touch{{0, 2, 2, 4, 4, 2, 0, 0}, {0, 0, 0, -1, 1, 0, 1, 0}};
  double area = -1;
  ASSERT_EQ(SGE_AreaCrsPnts_02(touch.x.data(), touch.y.data(), 8, &area), 0);
  EXPECT_NEAR(area, 1 + 2, 1e-9);  // left triangle 1, right triangle 2
  // An outline that crosses itself exactly at a vertex of both edges.
  Poly cross{{0, 1, 2, 2, 1, 0, 0}, {0, 1, 2, 0, 1, 2, 0}};
  // This is the bow tie again, with (1, 1) now a vertex of both strokes. A crossing in mid-edge is
  // resolved, but this one is refused.
  ASSERT_EQ(SGE_AreaCrsPnts_02(cross.x.data(), cross.y.data(), 7, &area), -2);
}

}  // namespace
