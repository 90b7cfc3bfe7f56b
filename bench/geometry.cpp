// Cost per call of the plane-geometry intersections, the point-in-polygon
// test, a segment against a large polygon and the spline polyline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/geometry/sge.h"

namespace {

// Each benchmark prepares fixed coordinates outside the timed loop and then repeats one geometry
// call on them, so every iteration does the same work. Results go through DoNotOptimize, which
// keeps the compiler from discarding calls whose answers are not otherwise used. The small cases
// use literal points, while the polygon cases use generated closed outlines whose first point is
// repeated at the end. Output buffers are sized before timing, so their allocation is not
// measured.
void BM_InterLinLin(benchmark::State& state) {
  // The lines y = x and y = 10 - 0.95x meet inside both segments, near (5.13, 5.13).
  double p1[2] = {0, 0}, p2[2] = {10, 10}, p3[2] = {0, 10}, p4[2] = {10, 0.5}, out[2];
  for (auto _ : state) {
    benchmark::DoNotOptimize(SGE_InterLinLin_02(p1, p2, p3, p4, out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_InterLinLin);

void BM_InterCirCir(benchmark::State& state) {
  // The centres are about 1.36 apart, between the radii's difference of 0.2 and their sum of 2.2,
  // so the circles cross in two points.
  double c1[2] = {0, 0}, c2[2] = {1.3, 0.4}, a[2], b[2];
  int n;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SGE_InterCirCir_02(c1, 1.0, c2, 1.2, &n, a, b));
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_InterCirCir);

// Two ellipses crossing in four points: the general pencil case.
void BM_InterElpElp(benchmark::State& state) {
  const double e = std::sqrt(0.75);
  double c1[2] = {0, 0}, a1[2] = {20, 0}, c2[2] = {0.5, 0.3}, a2[2] = {0, 20}, x[4], y[4];
  int kind[4], n;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SGE_InterElpElp_02(c1, a1, e, c2, a2, e, &n, x, y, kind));
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_InterElpElp);

// A star of 1,000 edges (1,001 points with the closing one).
void Star(int edges, std::vector<double>& x, std::vector<double>& y) {
  x.clear();
  y.clear();
  for (int i = 0; i < edges; ++i) {
    // The radius alternates between 100 and 60, which closes evenly only for an even number of
    // edges; an odd one would put two outer points side by side at the seam.
    const double a = 2 * M_PI * i / edges, r = (i % 2) ? 60.0 : 100.0;
    x.push_back(r * std::cos(a));
    y.push_back(r * std::sin(a));
  }
  x.push_back(x[0]);
  y.push_back(y[0]);
}

void BM_RelPntPly1000(benchmark::State& state) {
  std::vector<double> x, y;
  Star(1000, x, y);
  // About 22.8 from the centre, well within the inner radius of 60, so the point is inside the
  // star.
  double p[2] = {10.5, 20.25};
  int index;
  for (auto _ : state) benchmark::DoNotOptimize(SGE_RelPntPly_02(p, int(x.size()), x.data(), y.data(), &index));
}
BENCHMARK(BM_RelPntPly1000);

// A comb of 5,000 edges; the segment runs across every tooth.
void Comb(int teeth, std::vector<double>& x, std::vector<double>& y) {
  // The base runs left to right and the teeth are then added from right to left, giving one
  // continuous outline.
  x = {0, 2.0 * teeth};
  y = {0, 0};
  for (int t = teeth - 1; t >= 0; --t) {
    const double l = 2.0 * t, r = l + 1;
    // Each tooth is 1 wide, rising from y = 1 to 10, with a gap of 1 to its right. The first point
    // of every tooth after the first repeats the last point of the one before: for t = 998, r + 1
    // is 1998, which was l for t = 999. Those zero-length edges are included in the edge count.
    x.insert(x.end(), {r + 1, r, r, l, l});
    y.insert(y.end(), {1, 1, 10, 10, 1});
  }
  x.push_back(0);
  y.push_back(0);
}

void BM_InterLinPly2Comb(benchmark::State& state) {
  std::vector<double> x, y;
  Comb(1000, x, y);  // 2 + 5 * 1000 = 5,002 edges
  const int n = int(x.size());
  std::vector<double> ox(n), oy(n);
  // The segment climbs only from 5 to 5.5, between the gaps at 1 and the tips at 10, so it crosses
  // both sides of each of the 1000 teeth, 2000 crossings in all. The output arrays, with one slot
  // per polygon point (5003), have room for them.
  double p1[2] = {-1, 5}, p2[2] = {2001, 5.5};
  int count = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SGE_InterLinPly2_02(p1, p2, n, x.data(), y.data(), &count, ox.data(), oy.data()));
    benchmark::DoNotOptimize(ox.data());
  }
  state.counters["edges"] = n - 1;
  state.counters["points"] = count;
}
BENCHMARK(BM_InterLinPly2Comb)->Unit(benchmark::kMicrosecond);

void BM_InterLinPlyComb(benchmark::State& state) {
  std::vector<double> x, y;
  Comb(1000, x, y);
  const int n = int(x.size());
  std::vector<double> ox(n), oy(n);
  // The same segment and comb as in BM_InterLinPly2Comb, so the two times can be compared
  // directly.
  double p1[2] = {-1, 5}, p2[2] = {2001, 5.5};
  int count = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(SGE_InterLinPly_02(p1, p2, n, x.data(), y.data(), &count, ox.data(), oy.data()));
}
BENCHMARK(BM_InterLinPlyComb)->Unit(benchmark::kMicrosecond);

// 101 control points, 1,010 intervals (the prim geometry's division).
void BM_CreateSplin101(benchmark::State& state) {
  // 1010 intervals have 1011 end points, hence the output size.
  std::vector<double> x(101), y(101), ox(1011), oy(1011);
  std::vector<int> seg(101);
  for (int i = 0; i < 101; ++i) {
    x[i] = i * 10.0;
    y[i] = 30.0 * std::sin(i * 0.7);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(SGE_CreateSplin_02(101, x.data(), y.data(), 1010, ox.data(), oy.data(), seg.data()));
    benchmark::DoNotOptimize(ox.data());
  }
}
BENCHMARK(BM_CreateSplin101)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
