// Splines: tables, evaluation, the polyline and its control-point counts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/sge_spline.h"

namespace {

// What one SGE_CreateSplin_02 call returns: m + 1 output points, one seg entry per control point,
// and the return code.
struct Poly {
  std::vector<double> x, y;
  std::vector<int> seg;
  int rc = 0;
};

// x and y must have equal length, since the count is taken from x alone. The outputs are filled
// with -999 and -7 first, so entries the call leaves unwritten can be told from results. For m
// steps there are m + 1 points.
Poly Create(std::vector<double> x, std::vector<double> y, int m) {
  Poly p;
  p.x.assign(m + 1, -999.0);
  p.y.assign(m + 1, -999.0);
  p.seg.assign(x.size(), -7);
  p.rc = SGE_CreateSplin_02(int(x.size()), x.data(), y.data(), m, p.x.data(), p.y.data(), p.seg.data());
  return p;
}

bool AllFinite(const Poly& p) {
  for (size_t i = 0; i < p.x.size(); ++i)
    if (!std::isfinite(p.x[i]) || !std::isfinite(p.y[i])) return false;
  return true;
}

TEST(Spline, ThreePointsPassThroughTheMiddleExactly) {
  Poly p = Create({0, 10, 20}, {0, 10, 0}, 30);
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(p.x[0], 0.0);
  EXPECT_EQ(p.y[0], 0.0);
  EXPECT_NEAR(p.x[30], 20.0, 1e-12);
  EXPECT_NEAR(p.y[30], 0.0, 1e-12);
  // Exact equality is intended. The output point chosen for a control point is overwritten with
  // the control point itself, whereas the last point is only evaluated and so is compared with a
  // tolerance above.
  EXPECT_EQ(p.x[15], 10.0);
  EXPECT_EQ(p.y[15], 10.0);
  // Each entry is the number of steps from its control point to the next, here 15 and 15 of the
  // 30. The last control point has no next one, and its entry is 1.
  EXPECT_EQ(p.seg, (std::vector<int>{15, 15, 1}));
  // Symmetric about x = 10.
  for (int j = 0; j <= 30; ++j) {
    EXPECT_NEAR(p.x[j] + p.x[30 - j], 20.0, 1e-9) << j;
    EXPECT_NEAR(p.y[j], p.y[30 - j], 1e-9) << j;
  }
}

TEST(Spline, TwoPointsGiveTheEvenlyDividedSegment) {
  Poly p = Create({1, 9}, {2, -2}, 8);
  ASSERT_EQ(p.rc, 0);
  for (int j = 0; j <= 8; ++j) {
    EXPECT_NEAR(p.x[j], 1.0 + j, 1e-12);
    EXPECT_NEAR(p.y[j], 2.0 - 0.5 * j, 1e-12);
  }
  EXPECT_EQ(p.seg, (std::vector<int>{8, 1}));
}

// The number of control points must be from 2 to 101, and m must not be below it: 4 steps for 5
// points are refused. The largest int is refused too; m + 1 would not fit in an int.
TEST(Spline, ArgumentCodes) {
  std::vector<double> x(102), y(102);
  for (int i = 0; i < 102; ++i) {
    x[i] = i;
    y[i] = (i % 2) * 3.0;
  }
  std::vector<double> ox(2000), oy(2000);
  std::vector<int> seg(102);
  EXPECT_EQ(SGE_CreateSplin_02(102, x.data(), y.data(), 1020, ox.data(), oy.data(), seg.data()), -101);
  EXPECT_EQ(SGE_CreateSplin_02(1, x.data(), y.data(), 10, ox.data(), oy.data(), seg.data()), -101);
  EXPECT_EQ(SGE_CreateSplin_02(5, x.data(), y.data(), 4, ox.data(), oy.data(), seg.data()), -104);
  EXPECT_EQ(SGE_CreateSplin_02(5, x.data(), y.data(), 2147483647, ox.data(), oy.data(), seg.data()), -104);
  EXPECT_EQ(SGE_CreateSplin_02(101, x.data(), y.data(), 1010, ox.data(), oy.data(), seg.data()), 0);
  double px, py;
  EXPECT_EQ(SGE_OpenSplin_02(0.0, 102, x.data(), y.data(), &px, &py), -102);
  EXPECT_EQ(SGE_OpenSplin_02(0.0, 1, x.data(), y.data(), &px, &py), -102);
  EXPECT_EQ(SGE_CloseSplin_02(0.0, 0, x.data(), y.data(), &px, &py), -102);
  EXPECT_EQ(SGE_CloseSplin_02(0.0, 102, x.data(), y.data(), &px, &py), -102);
}

TEST(Spline, TablesSatisfyTheirEquations) {
  // Uneven knots; every interior row of the open system and every row of the
  // periodic system must hold.
  std::vector<double> t = {0, 0.1, 0.15, 0.4, 0.7, 0.72, 1.0};
  std::vector<double> v = {3, -1, 2, 5, 4, 4.5, 3};  // v[6] = v[0] for the periodic use
  const int n = 7, N = 6;
  // Returns the residual of one table row, zero when it holds. The row is hm·z[im] + 2(hm +
  // hp)·z[i] + hp·z[ip] = sp - sm, where hm and hp are the spans on either side and sm and sp
  // their slopes. The usual spline equation has 6(sp - sm) on the right, so z holds a sixth of the
  // second derivative.
  auto row = [&](const std::vector<double>& z, int i, int im, int ip, double hm, double hp) {
    double sm = (v[i] - v[im]) / hm, sp = (v[ip] - v[i]) / hp;
    return hm * z[im] + 2 * (hm + hp) * z[i] + hp * z[ip] - (sp - sm);
  };
  // Filled with 99 so that the zeros expected at both ends must have been written by the call.
  // Zero there means no curvature at the ends of an open curve.
  std::vector<double> z(n, 99);
  SGE_OpnSplMkTbl_02(t.data(), v.data(), n, z.data());
  EXPECT_EQ(z[0], 0.0);
  EXPECT_EQ(z[n - 1], 0.0);
  for (int i = 1; i < n - 1; ++i)
    EXPECT_NEAR(row(z, i, i - 1, i + 1, t[i] - t[i - 1], t[i + 1] - t[i]), 0.0, 1e-9) << i;
  // The periodic table is made for N spans but has N + 1 entries, the last repeating the first.
  std::vector<double> zc(N + 1, 99);
  SGE_ClsSplMkTbl_02(t.data(), v.data(), N, zc.data());
  EXPECT_EQ(zc[N], zc[0]);
  for (int i = 1; i < N; ++i) EXPECT_NEAR(row(zc, i, i - 1, i + 1, t[i] - t[i - 1], t[i + 1] - t[i]), 0.0, 1e-9) << i;
  // Knot 0 = knot N, its neighbours N-1 and 1.
  double hm = t[N] - t[N - 1], hp = t[1] - t[0];
  double sm = (v[N] - v[N - 1]) / hm, sp = (v[1] - v[0]) / hp;
  EXPECT_NEAR(hm * zc[N - 1] + 2 * (hm + hp) * zc[0] + hp * zc[1] - (sp - sm), 0.0, 1e-9);
  // The curves interpolate the values at the knots.
  for (int i = 0; i < n; ++i) {
    double o, c;
    SGE_OpnSplin_02(t[i], t.data(), v.data(), z.data(), n, &o);
    SGE_ClsSplin_02(t[i], t.data(), v.data(), zc.data(), N, &c);
    EXPECT_NEAR(o, v[i], 1e-12) << i;
    EXPECT_NEAR(c, v[i], 1e-12) << i;
  }
  // The periodic evaluation wraps T by the period.
  double a, b;
  // The knots run from 0 to 1, so the period is 1 and 2.3, -0.7 and 1000000.3 all mean 0.3. The
  // last has a looser tolerance because a double near a million has lost some of the digits of the
  // fraction.
  SGE_ClsSplin_02(0.3, t.data(), v.data(), zc.data(), N, &a);
  SGE_ClsSplin_02(2.3, t.data(), v.data(), zc.data(), N, &b);
  EXPECT_NEAR(a, b, 1e-12);
  SGE_ClsSplin_02(-0.7, t.data(), v.data(), zc.data(), N, &b);
  EXPECT_NEAR(a, b, 1e-12);
  SGE_ClsSplin_02(1e6 + 0.3, t.data(), v.data(), zc.data(), N, &b);
  EXPECT_NEAR(a, b, 1e-6);
}

// Refusal is seen from z alone: all 200 entries must still be 42 after counts that are too large
// (102) or too small (1 for the open table, 0 for the closed one).
TEST(Spline, TableMakersRefuseCountsBeyondTheirArrays) {
  std::vector<double> t(200, 0.0), v(200, 1.0), z(200, 42.0);
  SGE_OpnSplMkTbl_02(t.data(), v.data(), 102, z.data());
  SGE_ClsSplMkTbl_02(t.data(), v.data(), 102, z.data());
  SGE_OpnSplMkTbl_02(t.data(), v.data(), 1, z.data());
  SGE_ClsSplMkTbl_02(t.data(), v.data(), 0, z.data());
  for (double d : z) EXPECT_EQ(d, 42.0);
}

TEST(Spline, ClosedSplineIsSmoothAcrossItsFirstPoint) {
  std::vector<double> x = {0, 10, 12, 3, 0.00005}, y = {0, -1, 8, 9, 0};
  double p0x, p0y, ax, ay, bx, by, p1x, p1y;
  // The call with T = 0 has to come first, since it builds the spline that the later calls
  // evaluate.
  ASSERT_EQ(SGE_CloseSplin_02(0.0, 5, x.data(), y.data(), &p0x, &p0y), 0);
  const double h = 1e-6;
  SGE_CloseSplin_02(h, 5, x.data(), y.data(), &ax, &ay);
  SGE_CloseSplin_02(1.0 - h, 5, x.data(), y.data(), &bx, &by);
  SGE_CloseSplin_02(1.0, 5, x.data(), y.data(), &p1x, &p1y);
  // Compares the slope just after T = 0 with the slope just before T = 1, each a difference over
  // 1e-6. The allowance is 0.1 percent of the slope plus 0.001, so that a slope near zero does not
  // demand an exact match.
  EXPECT_NEAR((ax - p0x) / h, (p1x - bx) / h, 1e-3 * std::fabs((ax - p0x) / h) + 1e-3);
  EXPECT_NEAR((ay - p0y) / h, (p1y - by) / h, 1e-3 * std::fabs((ay - p0y) / h) + 1e-3);
  // CreateSplin sees the closure within 0.0001 and runs the periodic curve.
  Poly p = Create(x, y, 40);
  ASSERT_EQ(p.rc, 0);
  int sum = 0;
  for (int i = 0; i < 4; ++i) sum += p.seg[i];
  // All 40 steps are shared among the four spans, so the closing control point is found at the end
  // of the polyline and not at its start, although both lie in nearly the same place.
  EXPECT_EQ(sum, 40);
  EXPECT_EQ(p.seg[4], 1);
}

// A call with T = 0 builds the spline and keeps it for later calls, which ignore the points they
// are given. After the second build, passing the first spline's points at T = 0.5 still gives y
// above 79, where those points do not rise above 10. Evaluations of two splines therefore cannot
// be interleaved without rebuilding.
TEST(Spline, EvaluationUsesTheSplineBuiltLast) {
  std::vector<double> ax = {0, 10, 20}, ay = {0, 10, 0};
  std::vector<double> bx = {0, 5, 7, 30}, by = {100, 90, 95, 80};
  double px, py, qx, qy;
  ASSERT_EQ(SGE_OpenSplin_02(0.0, 3, ax.data(), ay.data(), &px, &py), 0);
  ASSERT_EQ(SGE_OpenSplin_02(0.5, 3, ax.data(), ay.data(), &px, &py), 0);
  EXPECT_NEAR(px, 10.0, 1e-12);
  EXPECT_NEAR(py, 10.0, 1e-12);
  ASSERT_EQ(SGE_OpenSplin_02(0.0, 4, bx.data(), by.data(), &qx, &qy), 0);
  ASSERT_EQ(SGE_OpenSplin_02(0.5, 3, ax.data(), ay.data(), &qx, &qy), 0);
  EXPECT_GT(qy, 79.0);  // a point of the second spline, not of the first
}

TEST(Spline, ReversedPointsGiveTheReversedPolyline) {
  std::vector<double> x = {0, 3, 4, 9, 11, 15}, y = {0, 2, -1, 0, 5, 4};
  std::vector<double> rx(x.rbegin(), x.rend()), ry(y.rbegin(), y.rend());
  Poly a = Create(x, y, 50), b = Create(rx, ry, 50);
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(b.rc, 0);
  for (int j = 0; j <= 50; ++j) {
    EXPECT_NEAR(a.x[j], b.x[50 - j], 1e-9) << j;
    EXPECT_NEAR(a.y[j], b.y[50 - j], 1e-9) << j;
  }
}

// The location of control points, measured over every output point with no
// skipping: the outcome the block skipping must reproduce.
int LocateReference(int n, const double* cx, const double* cy, int m, double* ox, double* oy, int* seg, bool closed) {
  // s is the output point assigned to the previous control point. Each search starts there, so the
  // assigned points never move backwards along the polyline.
  int s = 0;
  for (int i = 1; i < n; ++i) {
    int cand = -1;
    double dmin = 0;
    bool passed = false;
    for (int k = s; k <= m; ++k) {
      double dx = ox[k] - cx[i], dy = oy[k] - cy[i];
      double d = std::sqrt(dx * dx + dy * dy);
      // A point replaces the candidate when it is nearer, or farther by less than 0.0001, so near
      // ties go to the later point. Reaching a distance below 0.0001 ends the search at once,
      // which keeps a later loop of the curve from taking the match.
      if (cand < 0 || d - dmin < 0.0001) {
        cand = k;
        dmin = d;
        if (d < 0.0001) break;
      } else if (cand == 0 && d - dmin > 0.0001) {
        // Candidate 0 is possible only while s is 0. If the curve then moves away from output
        // point 0, the control point is passed over: its seg entry is not written and s stays
        // where it is.
        passed = true;
        break;
      }
    }
    if (passed) continue;
    if (cand == 0) {
      // On a closed curve the last control point coincides with output point 0, so matching there
      // is no error. The span takes all the steps that are left.
      if (closed && i == n - 1) {
        seg[i - 1] = m - s;
        ox[s] = cx[i - 1];
        oy[s] = cy[i - 1];
        break;
      }
      return -1;
    }
    // Stores the step count and puts the exact control point at the start of the span, replacing
    // the evaluated point.
    seg[i - 1] = cand - s;
    ox[s] = cx[i - 1];
    oy[s] = cy[i - 1];
    s = cand;
  }
  seg[n - 1] = 1;
  return 0;
}

TEST(Spline, SkippingBlocksLocatesControlPointsAsAFullScanWould) {
  // A long wavy curve that loops back over itself many times, so later
  // stretches of the polyline pass near earlier control points.
  const int n = 101;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = 10.0 * std::cos(i * 0.7) + 0.3 * i;
    y[i] = 10.0 * std::sin(i * 0.7);
  }
  for (int m : {101, 1000, 1010, 5000}) {
    Poly p = Create(x, y, m);
    // Reference: evaluate the same curve, then locate without skipping.
    std::vector<double> rx(m + 1), ry(m + 1);
    // The parameter is formed as (1.0 / m) * j because the results are compared for exact
    // equality; j / m could round differently in the last bit. Starting at j = 0 also rebuilds the
    // spline before the other points are evaluated.
    for (int j = 0; j <= m; ++j) SGE_OpenSplin_02((1.0 / m) * j, n, x.data(), y.data(), &rx[j], &ry[j]);
    std::vector<int> rseg(n, -7);
    int rc = LocateReference(n, x.data(), y.data(), m, rx.data(), ry.data(), rseg.data(), false);
    EXPECT_EQ(p.rc, rc) << m;
    EXPECT_EQ(p.seg, rseg) << m;
    EXPECT_EQ(p.x, rx) << m;
    EXPECT_EQ(p.y, ry) << m;
  }
}

// A set of control points with coincident neighbours, and the return code expected for it.
struct Degenerate {
  const char* name;
  std::vector<double> x, y;
  int rc;
};

TEST(Spline, CoincidentPointsGiveFiniteCurves) {
  const Degenerate cases[] = {
      {"first_two_equal", {0, 0, 10, 20}, {0, 0, 5, 0}, -1},  // control point 1 is output point 0
      {"interior_pair", {0, 10, 10, 20}, {0, 5, 5, 0}, 0},
      {"interior_triple", {0, 10, 10, 10, 20}, {0, 5, 5, 5, 0}, 0},
      {"last_two_equal", {0, 10, 20, 20}, {0, 5, 0, 0}, 0},
      {"first_pair_then_apart", {3, 3, 3}, {4, 4, 4.5}, -1},
      {"all_equal_open", {3, 3, 3}, {4, 4, 4}, -1},
      {"closed_two_distinct", {0, 10, 0}, {0, 0, 0}, 0},
      {"closed_single_point", {5, 5}, {5, 5}, 0},
      {"closed_with_pair", {0, 10, 10, 5, 0}, {0, 0, 0, 8, 0}, 0},
  };
  for (const auto& c : cases) {
    // Ten steps per control point keep m above the minimum. The output must be finite even when
    // the code is -1, so the check is not limited to the successful rows.
    Poly p = Create(c.x, c.y, 10 * int(c.x.size()));
    EXPECT_EQ(p.rc, c.rc) << c.name;
    EXPECT_TRUE(AllFinite(p)) << c.name;
  }
  // Tables of spans of length zero stay finite too.
  std::vector<double> t = {0, 0.5, 0.5, 0.5, 1}, v = {0, 1, 1, 1, 0}, z(5, 9);
  // Three knots at 0.5 give two spans of length zero, where a slope taken as difference over
  // length would be 0 / 0.
  SGE_OpnSplMkTbl_02(t.data(), v.data(), 5, z.data());
  for (double d : z) EXPECT_TRUE(std::isfinite(d));
  SGE_ClsSplMkTbl_02(t.data(), v.data(), 4, z.data());
  for (double d : z) EXPECT_TRUE(std::isfinite(d));
}

TEST(Spline, InteriorDuplicateIsStillPassedThrough) {
  Poly p = Create({0, 10, 10, 20}, {0, 5, 5, 0}, 40);
  ASSERT_EQ(p.rc, 0);
  bool hit = false;
  for (int j = 0; j <= 40; ++j)
    if (std::fabs(p.x[j] - 10) < 1e-9 && std::fabs(p.y[j] - 5) < 1e-9) hit = true;
  EXPECT_TRUE(hit);
}

}  // namespace
