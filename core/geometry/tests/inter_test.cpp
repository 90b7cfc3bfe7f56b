// Intersections of segments, circles, arcs and closed polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/geometry/sge.h"
#include "core/geometry/sge_plyindex.h"

namespace {

// Runs the SGE intersection calls on tables of hand-worked cases and compares the return code, the
// contact count and the contact points. Positive codes name the geometric situation. The refusals
// near -100 carry the position of the bad argument, so -104 is the fourth one, while -1 reports a
// segment too short or a polygon left open. Two faster routes, SGE_InterLinPly2_02 and
// sge_detail::PlyIndex, are held against slower answers built from SGE_InterLinPly_02 and
// SGE_RelPntPly_02. The scratch store behind SGE_InterLinPly2_02 outlives a call, so the test that
// measures it releases it first.
const double kPi = std::acos(-1.0);

// a and b are compared only as far as count reaches, so the {0, 0} entries in rows with fewer
// contacts are fillers and not expected values.
struct LinCirCase {
  const char* name;
  double p1[2], p2[2];
  int result, rel, count;
  double a[2], b[2];
};

TEST(InterLinCir, UnitCircle) {
  // The circle is met by the whole line, and result then tells which contacts fall on the segment.
  // That is why both_off, a segment lying inside the circle, still has count 2. A is the contact
  // met first when going from P1 towards P2, so reversed swaps the two points. rel is 4 for both
  // through and both_off; only result separates them.
  const LinCirCase cases[] = {
      {"through", {-10, 0}, {10, 0}, 1, 4, 2, {-1, 0}, {1, 0}},
      {"reversed", {10, 0}, {-10, 0}, 1, 4, 2, {1, 0}, {-1, 0}},
      {"B_beyond", {-10, 0}, {0, 0}, 2, 6, 2, {-1, 0}, {1, 0}},
      {"A_before", {0, 0}, {10, 0}, 3, 5, 2, {-1, 0}, {1, 0}},
      {"both_off", {-0.5, 0}, {0.5, 0}, 4, 4, 2, {-1, 0}, {1, 0}},
      {"touch", {-10, 1}, {10, 1}, 5, 1, 1, {0, 1}, {0, 0}},
      {"touch_before_P1", {5, 1}, {10, 1}, 6, 2, 1, {0, 1}, {0, 0}},
      {"touch_beyond_P2", {-10, 1}, {-5, 1}, 6, 3, 1, {0, 1}, {0, 0}},
      {"miss", {-10, 2}, {10, 2}, 7, 7, 0, {0, 0}, {0, 0}},
      {"diagonal", {-3, -3}, {3, 3}, 1, 4, 2, {-std::sqrt(0.5), -std::sqrt(0.5)}, {std::sqrt(0.5), std::sqrt(0.5)}},
  };
  for (const auto& k : cases) {
    double p1[2] = {k.p1[0], k.p1[1]}, p2[2] = {k.p2[0], k.p2[1]}, c[2] = {0, 0};
    // No expected contact has a coordinate of 99, so an output the call leaves unwritten shows up
    // as a mismatch. The -9 below does the same for rel and count.
    double a[2] = {99, 99}, b[2] = {99, 99};
    int rel = -9, count = -9;
    EXPECT_EQ(SGE_InterLinCir_02(p1, p2, c, 1, &rel, &count, a, b), k.result) << k.name;
    EXPECT_EQ(rel, k.rel) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
    if (count >= 1) {
      EXPECT_NEAR(a[0], k.a[0], 1e-9) << k.name;
      EXPECT_NEAR(a[1], k.a[1], 1e-9) << k.name;
    }
    if (count == 2) {
      EXPECT_NEAR(b[0], k.b[0], 1e-9) << k.name;
      EXPECT_NEAR(b[1], k.b[1], 1e-9) << k.name;
    }
  }
  // P1 and q are about 0.0014 apart, with each coordinate differing by only 0.001, and that
  // already counts as no segment. A radius of 0.001 is refused in the same way.
  double p1[2] = {0, 0}, q[2] = {0.001, -0.001}, p2[2] = {5, 0}, c[2] = {0, 0}, a[2], b[2];
  int rel, count;
  EXPECT_EQ(SGE_InterLinCir_02(p1, q, c, 1, &rel, &count, a, b), -1);
  EXPECT_EQ(SGE_InterLinCir_02(p1, p2, c, 0.001, &rel, &count, a, b), -104);
}

// A count of -1 marks a refused call, whose count is not compared. Only the first contact is
// stored, so in the row named both the second point goes unchecked.
struct LinArcCase {
  const char* name;
  double p1[2], p2[2], start, sweep;
  int result, count;
  double a[2];
};

// A contact must lie on the arc to be counted, and the arc's ends belong to it: with sweep pi both
// (1, 0) and (-1, 0) count. In one_on_segment the line first meets the circle at (-1, 0), off the
// quarter arc, so the later contact (1, 0) moves up into a. The row below leaves nothing, because
// y = -0.5 cuts the circle only under the arc.
TEST(InterLinArc, QuarterArc) {
  const LinArcCase cases[] = {
      {"one_on_segment", {-2, 0}, {2, 0}, 0, kPi / 2, 5, 1, {1, 0}},
      {"one_from_B", {2, 0}, {-2, 0}, 0, kPi / 2, 5, 1, {1, 0}},
      {"one_on_extension", {2, 0}, {3, 0}, 0, kPi / 2, 6, 1, {1, 0}},
      {"both", {-2, 0}, {2, 0}, 0, kPi, 1, 2, {-1, 0}},
      {"below", {-2, -0.5}, {2, -0.5}, 0, kPi / 2, 9, 0, {0, 0}},
      {"touch", {-2, 1}, {2, 1}, 0, kPi / 2, 7, 1, {0, 1}},
      {"touch_beyond", {1, 1}, {2, 1}, 0, kPi, 8, 1, {0, 1}},
      {"touch_off_arc", {-2, -1}, {2, -1}, 0, kPi / 2, 9, 0, {0, 0}},
      {"miss", {-2, 2}, {2, 2}, 0, kPi / 2, 9, 0, {0, 0}},
      // Bad angles are found only when a point is tested.
      {"bad_start_no_contact", {-2, 2}, {2, 2}, 7, kPi / 2, 9, 0, {0, 0}},
      {"bad_start", {-2, 0}, {2, 0}, 7, kPi / 2, -105, -1, {0, 0}},
      {"bad_sweep", {-2, 0}, {2, 0}, 0, -1, -106, -1, {0, 0}},
  };
  for (const auto& k : cases) {
    double p1[2] = {k.p1[0], k.p1[1]}, p2[2] = {k.p2[0], k.p2[1]}, c[2] = {0, 0};
    double a[2] = {99, 99}, b[2] = {99, 99};
    int count = -9;
    EXPECT_EQ(SGE_InterLinArc_02(p1, p2, c, 1, k.start, k.sweep, &count, a, b), k.result) << k.name;
    if (k.count >= 0) {
      EXPECT_EQ(count, k.count) << k.name;
    }
    if (k.count >= 1) {
      EXPECT_NEAR(a[0], k.a[0], 1e-9) << k.name;
      EXPECT_NEAR(a[1], k.a[1], 1e-9) << k.name;
    }
  }
}

// The square is stored closed, its first corner repeated at the end, so four corners make five
// points. The polygon calls expect this form. The circle and arc tests further down use the same
// square.
std::vector<double> SqX = {0, 10, 10, 0, 0}, SqY = {0, 0, 10, 10, 0};

// The length of x is also the expected count, so an empty list means that no point is reported.
struct LinPlyCase {
  const char* name;
  double p1[2], p2[2];
  int result;
  std::vector<double> x, y;
};

// Contacts come in the order of the polygon's edges, not along the segment: across starts at the
// left but lists (10, 5) first, because the right edge is stored before the left one. A corner
// shared by two edges is listed once, as through_vertices shows. Running along an edge gives
// result 2 without any point.
TEST(InterLinPly, Square) {
  const LinPlyCase cases[] = {
      {"across", {-5, 5}, {15, 5}, 1, {10, 0}, {5, 5}},
      {"along_edge", {2, 0}, {8, 0}, 2, {}, {}},
      {"end_on_edge", {5, -5}, {5, 0}, 2, {5}, {0}},
      {"through_vertices", {-5, -5}, {15, 15}, 3, {0, 10}, {0, 10}},
      {"outside_box", {20, 20}, {30, 30}, 4, {}, {}},
      {"near_box", {10.5, -3}, {10.5, 13}, 4, {}, {}},
      {"degenerate_segment", {5, 5}, {5.0005, 5}, 4, {}, {}},
  };
  for (const auto& k : cases) {
    double p1[2] = {k.p1[0], k.p1[1]}, p2[2] = {k.p2[0], k.p2[1]}, ox[8], oy[8];
    int count = -9;
    EXPECT_EQ(SGE_InterLinPly_02(p1, p2, 5, SqX.data(), SqY.data(), &count, ox, oy), k.result) << k.name;
    // The loop below indexes the expected lists by count, so a wrong count has to end the test
    // here before it reads past their end.
    ASSERT_EQ(count, int(k.x.size())) << k.name;
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(ox[i], k.x[i], 1e-9) << k.name << i;
      EXPECT_NEAR(oy[i], k.y[i], 1e-9) << k.name << i;
    }
  }
  double p1[2] = {-5, 5}, p2[2] = {15, 5}, ox[8], oy[8];
  int count = -9;
  EXPECT_EQ(SGE_InterLinPly_02(p1, p2, 3, SqX.data(), SqY.data(), &count, ox, oy), -103);
  EXPECT_EQ(count, 0);
  // The last x is 0.002 away from the first, which is enough for the polygon to count as open.
  std::vector<double> ox2 = {0, 10, 10, 0, 0.002};
  EXPECT_EQ(SGE_InterLinPly_02(p1, p2, 5, ox2.data(), SqY.data(), &count, ox, oy), -1);
  EXPECT_EQ(SGE_InterLinPly2_02(p1, p2, 3, SqX.data(), SqY.data(), &count, ox, oy), -103);
}

// A U: two prongs above a base.
std::vector<double> UX = {0, 30, 30, 20, 20, 10, 10, 0, 0}, UY = {0, 0, 10, 10, 5, 5, 10, 10, 0};

// x and y hold the ends of the parts inside the polygon, two entries for each part.
struct Ply2Case {
  const char* name;
  double p1[2], p2[2];
  int result;
  std::vector<double> x, y;
};

// With three or more contacts the points are sorted from P1 and reduced to the ends of the inside
// parts. With just two they stay in edge order, so two_crossings_unsorted has 30 before 0. In
// starts_inside the contacts are 10, 20 and 30; the part from P1 to 10 has no contact at its start
// and is dropped, leaving 20 to 30. In along_the_notch the stretch from 10 to 20 runs on the edge
// and counts as inside, which joins everything into 0 to 30.
TEST(InterLinPly2, PartsInsideOrderedFromP1) {
  const Ply2Case cases[] = {
      {"both_prongs", {-5, 7}, {35, 7}, 1, {0, 10, 20, 30}, {7, 7, 7, 7}},
      {"both_prongs_reversed", {35, 7}, {-5, 7}, 1, {30, 20, 10, 0}, {7, 7, 7, 7}},
      {"two_crossings_unsorted", {-5, 2}, {35, 2}, 1, {30, 0}, {2, 2}},
      {"along_the_notch", {-5, 5}, {35, 5}, 1, {0, 30}, {5, 5}},
      {"starts_inside", {5, 7}, {35, 7}, 1, {20, 30}, {7, 7}},  // P1 is no contact point
  };
  for (const auto& k : cases) {
    double p1[2] = {k.p1[0], k.p1[1]}, p2[2] = {k.p2[0], k.p2[1]}, ox[16], oy[16];
    int count = -9;
    EXPECT_EQ(SGE_InterLinPly2_02(p1, p2, 9, UX.data(), UY.data(), &count, ox, oy), k.result) << k.name;
    ASSERT_EQ(count, int(k.x.size())) << k.name;
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(ox[i], k.x[i], 1e-9) << k.name << i;
      EXPECT_NEAR(oy[i], k.y[i], 1e-9) << k.name << i;
    }
  }
}

// The midpoint classification, done the slow way.
int Ply2Reference(double x1, double y1, double x2, double y2, int n, double* x, double* y, int* count, double* ox,
                  double* oy) {
  const int r = SGE_InterLinPly_02(x1, y1, x2, y2, n, x, y, count, ox, oy);
  const int k = *count;
  // Errors and fewer than three contacts go back untouched, in edge order; the sorting and pairing
  // below never see them.
  if (r < 0 || k < 3) return r;
  std::vector<double> px, py;
  std::vector<bool> taken(k, false);
  // Picks the nearest contact not yet taken, k times over, which sorts them by distance from P1.
  // The strict comparison lets the earlier of two equally distant contacts go first.
  for (int s = 0; s < k; ++s) {
    double best = 1e10;
    int bi = -1;
    for (int i = 0; i < k; ++i) {
      if (taken[i]) continue;
      const double dx = ox[i] - x1, dy = oy[i] - y1, d = std::sqrt(dx * dx + dy * dy);
      if (d < best) {
        best = d;
        bi = i;
      }
    }
    taken[bi] = true;
    px.push_back(ox[bi]);
    py.push_back(oy[bi]);
  }
  // flag[i] tells whether the stretch from sorted contact i to i + 1 belongs to the polygon. No
  // other contact lies between the two, so the midpoint speaks for the whole stretch; relations 2
  // and 3 count as belonging.
  std::vector<int> flag;
  for (int i = 0; i + 1 < k; ++i) {
    int idx;
    const int rel = SGE_RelPntPly_02((px[i] + px[i + 1]) / 2, (py[i] + py[i + 1]) / 2, n, x, y, &idx);
    flag.push_back(rel == 2 || rel == 3);
  }
  if (flag.back()) flag.push_back(0);
  int m = 0;
  for (size_t i = 0; i < flag.size();) {
    if (!flag[i]) {
      ++i;
      continue;
    }
    // A run of flagged stretches i to j - 1 reaches from contact i to contact j and becomes one
    // pair. With contacts 0, 10, 20, 30 the flags 1, 0, 1 give 0-10 and 20-30, while 1, 1, 1 give
    // the single pair 0-30.
    size_t j = i;
    while (j < flag.size() && flag[j]) ++j;
    // Writing into ox and oy is possible here because the sorted contacts were copied to px and
    // py.
    ox[m] = px[i];
    oy[m] = py[i];
    ++m;
    ox[m] = px[j];
    oy[m] = py[j];
    ++m;
    i = j;
  }
  *count = m;
  return r;
}

// A comb: teeth of width 1 with gaps of 1 above a base, closed.
void Comb(int teeth, std::vector<double>& x, std::vector<double>& y) {
  // The vectors are refilled from empty, so a caller may pass used ones. The result has 5 * teeth
  // + 3 points.
  x.clear();
  y.clear();
  x.push_back(0);
  y.push_back(0);
  x.push_back(2.0 * teeth);
  y.push_back(0);
  // The base runs left to right, so the teeth follow from right to left to keep the outline in one
  // direction. Tooth t covers x from 2t to 2t + 1 and reaches up to y = 10. Its first point (2t +
  // 2, 1) is also the last point of the tooth to its right, so the outline holds that point twice
  // in a row.
  for (int t = teeth - 1; t >= 0; --t) {
    const double l = 2.0 * t, r = l + 1;
    x.push_back(r + 1);
    y.push_back(1);
    x.push_back(r);
    y.push_back(1);
    x.push_back(r);
    y.push_back(10);
    x.push_back(l);
    y.push_back(10);
    x.push_back(l);
    y.push_back(1);
  }
  x.push_back(0);
  y.push_back(0);
}

TEST(InterLinPly2, CombAgreesWithTheSlowMethod) {
  std::vector<double> x, y;
  Comb(300, x, y);
  const int n = int(x.size());
  std::vector<double> ox(2 * n), oy(2 * n), rx(2 * n), ry(2 * n);
  // The segments cross all teeth in both directions, cut the comb at a slant, run along y = 1
  // where the teeth meet the base, and go down through the middle of the first tooth.
  const double segs[][4] = {{-1, 5, 601, 5}, {601, 5.5, -1, 5.5}, {-1, -1, 601, 11},
                            {0, 1, 600, 1},  {0.5, 10, 0.5, -3},  {-1, 0.5, 601, 9.5}};
  for (const auto& s : segs) {
    int c1 = -9, c2 = -9;
    const int r1 = SGE_InterLinPly2_02(s[0], s[1], s[2], s[3], n, x.data(), y.data(), &c1, ox.data(), oy.data());
    const int r2 = Ply2Reference(s[0], s[1], s[2], s[3], n, x.data(), y.data(), &c2, rx.data(), ry.data());
    EXPECT_EQ(r1, r2);
    ASSERT_EQ(c1, c2);
    for (int i = 0; i < c1; ++i) {
      // The comparison is exact because the reference only selects and reorders the points of
      // SGE_InterLinPly_02; the faster call has to hand out the very same values.
      EXPECT_EQ(ox[i], rx[i]) << i;
      EXPECT_EQ(oy[i], ry[i]) << i;
    }
  }
  // Across the teeth: one pair per tooth.
  int c = 0;
  SGE_InterLinPly2_02(-1, 5, 601, 5, n, x.data(), y.data(), &c, ox.data(), oy.data());
  EXPECT_EQ(c, 600);
}

TEST(InterLinPly2, ScratchStoreGrowsAndIsReleased) {
  std::vector<double> x, y;
  Comb(50, x, y);
  const int n = int(x.size());
  std::vector<double> ox(2 * n), oy(2 * n);
  int c = 0;
  // Earlier tests may have left the store grown, so it is emptied before its capacity is measured.
  SGE_FreeLinPly2Work_02();
  EXPECT_EQ(sge_detail::LinPly2WorkCapacity(), 0);
  SGE_InterLinPly2_02(-1, 5, 101, 5, n, x.data(), y.data(), &c, ox.data(), oy.data());
  EXPECT_EQ(c, 100);
  // Fifty teeth give 100 contacts, and the store holds one place more than that.
  EXPECT_EQ(sge_detail::LinPly2WorkCapacity(), 101);
  // This segment ends at x = 11 and meets only the first six teeth, far fewer contacts than the
  // store already has room for.
  SGE_InterLinPly2_02(-1, 5, 11, 5, n, x.data(), y.data(), &c, ox.data(), oy.data());
  EXPECT_EQ(sge_detail::LinPly2WorkCapacity(), 101);  // only grows
  SGE_FreeLinPly2Work_02();
  EXPECT_EQ(sge_detail::LinPly2WorkCapacity(), 0);
  SGE_FreeLinPly2Work_02();  // twice is harmless
  // A call after the release has to set the store up again by itself.
  SGE_InterLinPly2_02(-1, 5, 101, 5, n, x.data(), y.data(), &c, ox.data(), oy.data());
  EXPECT_EQ(c, 100);
}

TEST(PlyIndex, ClassifiesAsRelPntPly) {
  // The fixed seed repeats the same polygons and points from run to run with the same standard
  // library.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 6; ++trial) {
    // A star-shaped polygon with many spikes; the last trials wind twice.
    const int m = 40 + 150 * trial;
    // Trials 4 and 5 go round the centre twice, so their outlines cross themselves and the index
    // must agree with the plain call on overlapping windings too.
    const int turns = trial >= 4 ? 2 : 1;
    std::vector<double> x, y;
    for (int i = 0; i < m; ++i) {
      // The radius jumps between 5 and 9 from point to point, which makes the spikes. Rounding to
      // hundredths puts the corners on a grid.
      const double a = 2 * kPi * turns * i / m, r = 5 + 4 * u(rng);
      x.push_back(std::round(100 * r * std::cos(a)) / 100);
      y.push_back(std::round(100 * r * std::sin(a)) / 100);
    }
    x.push_back(x[0]);
    y.push_back(y[0]);
    const int n = int(x.size());
    double xmax, ymax, xmin, ymin;
    // The index is built from the polygon's extent, so the extent has to be found first.
    ASSERT_EQ(SGE_PosMinMax_02(n, x.data(), y.data(), &xmax, &ymax, &xmin, &ymin), 0);
    sge_detail::PlyIndex index;
    ASSERT_TRUE(index.Build(n, x.data(), y.data(), xmax, ymax, xmin, ymin));
    std::vector<std::pair<double, double>> pts;
    // The polygon stays within 9 of the centre and these points reach out to 11 in x and y, so
    // some fall outside its box.
    for (int i = 0; i < 400; ++i) pts.push_back({-11 + 22 * u(rng), -11 + 22 * u(rng)});
    for (int i = 0; i + 1 < n; ++i) {
      const double t = u(rng);
      pts.push_back({x[i], y[i]});                                                  // vertex
      pts.push_back({x[i] + t * (x[i + 1] - x[i]), y[i] + t * (y[i + 1] - y[i])});  // on edge
      // The same place on the edge moved 0.012 in x, to test points that lie close to an edge
      // without being built on it.
      pts.push_back({x[i] + t * (x[i + 1] - x[i]) + 0.012, y[i] + t * (y[i + 1] - y[i])});
    }
    for (const auto& p : pts) {
      // SGE_RelPntPly_02 also writes idx, but Classify returns only the relation, so idx is not
      // compared.
      int idx;
      EXPECT_EQ(index.Classify(p.first, p.second), SGE_RelPntPly_02(p.first, p.second, n, x.data(), y.data(), &idx))
          << trial << " " << p.first << "," << p.second;
    }
  }
}

// The first circle is always centred on (0, 0); only its radius r1 varies.
struct CirCirCase {
  const char* name;
  double c2[2], r1, r2;
  int result, count;
  double a[2], b[2];
};

// Two unit circles with centres 1 apart meet at x = 0.5, at height sqrt(1 - 0.25) = h. A is the
// point left of the direction from the first centre to the second, here the upper one. Circles
// with a common centre give result 6 without points, even when their radii are equal and they
// coincide.
TEST(InterCirCir, Cases) {
  const double h = std::sqrt(0.75);
  const CirCirCase cases[] = {
      {"cross", {1, 0}, 1, 1, 1, 2, {0.5, h}, {0.5, -h}},
      {"touch_outside", {2, 0}, 1, 1, 2, 1, {1, 0}, {0, 0}},
      {"apart", {3, 0}, 1, 1, 3, 0, {0, 0}, {0, 0}},
      {"touch_inside", {2, 0}, 3, 1, 4, 1, {3, 0}, {0, 0}},
      {"inside", {1, 0}, 3, 1, 5, 0, {0, 0}, {0, 0}},
      {"concentric", {0, 0}, 1, 1, 6, 0, {0, 0}, {0, 0}},
      {"concentric_sizes", {0, 0}, 1, 2, 6, 0, {0, 0}, {0, 0}},
  };
  for (const auto& k : cases) {
    double c1[2] = {0, 0}, c2[2] = {k.c2[0], k.c2[1]}, a[2] = {99, 99}, b[2] = {99, 99};
    int count = -9;
    EXPECT_EQ(SGE_InterCirCir_02(c1, k.r1, c2, k.r2, &count, a, b), k.result) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
    if (count >= 1) {
      EXPECT_NEAR(a[0], k.a[0], 1e-9) << k.name;
      EXPECT_NEAR(a[1], k.a[1], 1e-9) << k.name;
    }
    if (count == 2) {
      EXPECT_NEAR(b[0], k.b[0], 1e-9) << k.name;
      EXPECT_NEAR(b[1], k.b[1], 1e-9) << k.name;
      // Swapped circles: the same two points, A again left of c1->c2.
      double a2[2], b2[2];
      int n2;
      EXPECT_EQ(SGE_InterCirCir_02(c2, k.r2, c1, k.r1, &n2, a2, b2), k.result);
      // Swapping the circles turns the direction round, so left becomes right and the old B is now
      // A.
      EXPECT_NEAR(a2[0], b[0], 1e-9);
      EXPECT_NEAR(a2[1], b[1], 1e-9);
    }
  }
  double c1[2] = {0, 0}, c2[2] = {1, 0}, a[2], b[2];
  int count;
  EXPECT_EQ(SGE_InterCirCir_02(c1, 0.001, c2, 1, &count, a, b), -102);
  EXPECT_EQ(SGE_InterCirCir_02(c1, 1, c2, 0.001, &count, a, b), -104);
}

// Only the code and the count are kept here; the position of a contact is checked once, after the
// loop.
struct CirArcCase {
  const char* name;
  double c[2], r;
  int result, count;
};

// In two_on_arc the circles meet at (1, 0) and (0, 1), exactly the two ends of the arc, and both
// count. In one_on_arc they meet at (1, 0) and (0, -1), and the second lies off the arc.
TEST(InterCirArc, QuarterArc) {
  // The arc: centre (0, 0), radius 1, start 0, sweep π/2.
  const CirArcCase cases[] = {
      {"two_on_arc", {1, 1}, 1, 1, 2},     {"one_on_arc", {1, -1}, 1, 2, 1}, {"touch_on_arc", {2, 0}, 1, 3, 1},
      {"touch_off_arc", {-2, 0}, 1, 4, 0}, {"apart", {5, 0}, 1, 4, 0},       {"around", {0, 0}, 2, 4, 0},
  };
  for (const auto& k : cases) {
    double ca[2] = {0, 0}, c[2] = {k.c[0], k.c[1]}, a[2], b[2];
    int count = -9;
    EXPECT_EQ(SGE_InterCirArc_02(c, k.r, ca, 1, 0, kPi / 2, &count, a, b), k.result) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
    // As two arcs, the first a full turn: the same.
    EXPECT_EQ(SGE_InterArcArc_02(c, k.r, 0, 6.283185307, ca, 1, 0, kPi / 2, &count, a, b), k.result) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
  }
  double ca[2] = {0, 0}, c[2] = {1, 1}, a[2], b[2];
  int count;
  // Only the point on both arcs counts: (1, 0) lies off the first arc,
  // which runs from the top of its circle to its left end.
  EXPECT_EQ(SGE_InterArcArc_02(c, 1, kPi / 2, kPi / 2, ca, 1, 0, kPi / 2, &count, a, b), 2);
  EXPECT_NEAR(a[0], 0, 1e-9);
  EXPECT_NEAR(a[1], 1, 1e-9);
  EXPECT_EQ(SGE_InterCirArc_02(c, 0, ca, 1, 0, 1, &count, a, b), -102);
  EXPECT_EQ(SGE_InterCirArc_02(c, 1, ca, 0, 0, 1, &count, a, b), -104);
  EXPECT_EQ(SGE_InterCirArc_02(c, 1, ca, 1, 7, 1, &count, a, b), -105);
  EXPECT_EQ(SGE_InterCirArc_02(c, 1, ca, 1, 0, 7, &count, a, b), -106);
  double far[2] = {9, 9};
  EXPECT_EQ(SGE_InterCirArc_02(far, 1, ca, 1, 7, 7, &count, a, b), 4);  // angles untested
  EXPECT_EQ(SGE_InterArcArc_02(c, 0, 0, 1, ca, 1, 0, 1, &count, a, b), -102);
  EXPECT_EQ(SGE_InterArcArc_02(c, 1, 0, 1, ca, 0, 0, 1, &count, a, b), -106);
  EXPECT_EQ(SGE_InterArcArc_02(c, 1, 7, 1, ca, 1, 0, 1, &count, a, b), -103);
  EXPECT_EQ(SGE_InterArcArc_02(c, 1, 0, -1, ca, 1, 0, 1, &count, a, b), -104);
  // The first arc sweeps 6 so that both contacts, at pi and 3 pi / 2 on its circle, lie on it;
  // only the angles of the second arc are left to be refused.
  EXPECT_EQ(SGE_InterArcArc_02(c, 1, 0, 6, ca, 1, 7, 1, &count, a, b), -107);
  EXPECT_EQ(SGE_InterArcArc_02(c, 1, 0, 6, ca, 1, 0, 7, &count, a, b), -108);
}

// rel is 0 when the outlines cross, 1 when the polygon lies in the circle, 2 when the circle lies
// in the polygon and 3 when they are outside each other. Touching keeps the relation of the side
// the circle is on.
struct CirPlyCase {
  const char* name;
  double c[2], r;
  int result, rel, count;
};

// In crossing_everything the edges lie 5 from the centre and the radius is 6, so the circle cuts
// each edge sqrt(36 - 25), about 3.3, either side of its middle. That is short of the corners and
// makes 8 points.
TEST(InterCirPly, Square) {
  const CirPlyCase cases[] = {
      {"polygon_inside_no_edge_test", {5, 5}, 100, 4, 1, 0},
      {"apart", {50, 50}, 1, 4, 3, 0},
      {"circle_inside", {5, 5}, 2, 4, 2, 0},
      {"touching_all_edges_inside", {5, 5}, 5, 2, 2, 4},
      {"touching_from_outside", {5, -3}, 3, 2, 3, 1},
      {"crossing_corner", {0, 0}, 5, 1, 0, 2},
      {"crossing_everything", {5, 5}, 6, 1, 0, 8},
      {"near_but_apart", {-3, 5}, 2, 4, 3, 0},
  };
  for (const auto& k : cases) {
    double c[2] = {k.c[0], k.c[1]}, ox[16], oy[16];
    int count = -9, rel = -9;
    EXPECT_EQ(SGE_InterCirPly_02(c, k.r, 5, SqX.data(), SqY.data(), &count, ox, oy, &rel), k.result) << k.name;
    EXPECT_EQ(rel, k.rel) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
    // Whatever the order of the points, they have to lie on the circle.
    for (int i = 0; i < count; ++i) EXPECT_NEAR(std::hypot(ox[i] - c[0], oy[i] - c[1]), k.r, 1e-6) << k.name;
    // The polygon run the other way: the same result and relation.
    std::vector<double> rx(SqX.rbegin(), SqX.rend()), ry(SqY.rbegin(), SqY.rend());
    EXPECT_EQ(SGE_InterCirPly_02(c, k.r, 5, rx.data(), ry.data(), &count, ox, oy, &rel), k.result) << k.name;
    EXPECT_EQ(rel, k.rel) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
  }
  // Corners exactly on the circle: every edge a chord, entered at a vertex.
  std::vector<double> rx = {3, 3, -3, -3, 3}, ry = {-4, 4, 4, -4, -4};
  // The corners (3, 4) and so on are exactly 5 from the origin. Each is an end of two edges but is
  // reported once, giving 4 points and not 8.
  double o[2] = {0, 0}, ox[16], oy[16];
  int count, rel;
  EXPECT_EQ(SGE_InterCirPly_02(o, 5, 5, rx.data(), ry.data(), &count, ox, oy, &rel), 3);
  EXPECT_EQ(rel, 1);
  EXPECT_EQ(count, 4);
  double c[2] = {5, 5};
  EXPECT_EQ(SGE_InterCirPly_02(c, 0.001, 5, SqX.data(), SqY.data(), &count, ox, oy, &rel), -102);
  EXPECT_EQ(SGE_InterCirPly_02(c, 1, 3, SqX.data(), SqY.data(), &count, ox, oy, &rel), -103);
}

// rel is numbered differently from the circle cases: 1 is an arc inside the polygon and 2 an arc
// outside it, with 0 again for crossing.
struct ArcPlyCase {
  const char* name;
  double c[2], r, start, sweep;
  int result, rel, count;
};

// The row crossing runs from 5.8 to 6.8, past a whole turn, so it rises through (5, 0) into the
// square and meets it once. An arc that only ends on edges touches them, with result 2, and still
// counts as inside. In crosses_twice the arc leaves x = 10 at about 0.59 and y = 10 at about 0.99,
// both within 0.5 to 1.5.
TEST(InterArcPly, Square) {
  const ArcPlyCase cases[] = {
      {"inside", {0, 0}, 5, 0.2, 1.0, 4, 1, 0},           {"outside", {0, 0}, 5, 5.0, 1.0, 4, 2, 0},
      {"crossing", {0, 0}, 5, 5.8, 1.0, 1, 0, 1},         {"ends_on_edges", {0, 0}, 5, 0, kPi / 2, 2, 1, 2},
      {"tangent_outside", {5, -3}, 3, 0.5, 2.0, 2, 2, 1}, {"boxes_apart", {50, 50}, 1, 0, 1, 4, 2, 0},
      {"crosses_twice", {5, 5}, 6, 0.5, 1.0, 1, 0, 2},
  };
  for (const auto& k : cases) {
    double c[2] = {k.c[0], k.c[1]}, ox[16], oy[16];
    int count = -9, rel = -9;
    EXPECT_EQ(SGE_InterArcPly_02(c, k.r, k.start, k.sweep, 5, SqX.data(), SqY.data(), &count, ox, oy, &rel), k.result)
        << k.name;
    EXPECT_EQ(rel, k.rel) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
  }
  double c[2] = {5, 5}, far[2] = {50, 50}, ox[16], oy[16];
  int count, rel;
  // These calls use a centre inside the square, so the boxes meet and the arc's own arguments are
  // reached.
  EXPECT_EQ(SGE_InterArcPly_02(c, 1, 0, 1, 3, SqX.data(), SqY.data(), &count, ox, oy, &rel), -105);
  EXPECT_EQ(SGE_InterArcPly_02(c, 0.001, 0, 1, 5, SqX.data(), SqY.data(), &count, ox, oy, &rel), -102);
  EXPECT_EQ(SGE_InterArcPly_02(c, 1, 7, 1, 5, SqX.data(), SqY.data(), &count, ox, oy, &rel), -103);
  EXPECT_EQ(SGE_InterArcPly_02(c, 1, 0, 7, 5, SqX.data(), SqY.data(), &count, ox, oy, &rel), -104);
  // The arc's own arguments are checked only after the box test.
  EXPECT_EQ(SGE_InterArcPly_02(far, 0.0, 7, 7, 5, SqX.data(), SqY.data(), &count, ox, oy, &rel), 4);
}

}  // namespace
