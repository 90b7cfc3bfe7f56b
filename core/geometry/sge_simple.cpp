#include "core/geometry/sge_simple.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/sge_lines.h"

namespace {

// Work per edge beyond which the grid gives up.
constexpr long kCellsPerEdge = 64;
constexpr long kTestsPerEdge = 64;

}  // namespace

bool SGE_IsSimplePolygon_02(const double* x, const double* y, int n) {
  if (!x || !y || n < 4) return false;
  // Distinct consecutive points only.
  std::vector<int> v;
  v.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    if (v.empty() || x[i] != x[v.back()] || y[i] != y[v.back()]) v.push_back(i);
  if (v.size() > 1 && x[v.front()] == x[v.back()] && y[v.front()] == y[v.back()]) v.pop_back();
  const long m = static_cast<long>(v.size());  // edges: v[k] -> v[(k+1)%m]
  if (m < 3) return false;
  double x0 = x[v[0]], x1 = x0, y0 = y[v[0]], y1 = y0;
  for (int i : v) {
    x0 = std::min(x0, x[i]);
    x1 = std::max(x1, x[i]);
    y0 = std::min(y0, y[i]);
    y1 = std::max(y1, y[i]);
  }
  const long g = std::max(1L, static_cast<long>(std::sqrt(static_cast<double>(m))));
  const double cw = (x1 - x0) / g, ch = (y1 - y0) / g;
  auto cell = [&](double p, double lo, double size) {
    if (size <= 0) return 0L;
    long c = static_cast<long>((p - lo) / size);
    return std::min(std::max(c, 0L), g - 1);
  };
  auto range = [&](long k, long* cx0, long* cx1, long* cy0, long* cy1) {
    int a = v[static_cast<size_t>(k)], b = v[static_cast<size_t>((k + 1) % m)];
    *cx0 = cell(std::min(x[a], x[b]), x0, cw);
    *cx1 = cell(std::max(x[a], x[b]), x0, cw);
    *cy0 = cell(std::min(y[a], y[b]), y0, ch);
    *cy1 = cell(std::max(y[a], y[b]), y0, ch);
  };
  // Counting sort of the edges into the cells they touch.
  std::vector<long> start(static_cast<size_t>(g * g + 1), 0);
  long entries = 0;
  for (long k = 0; k < m; ++k) {
    long a, b, c, d;
    range(k, &a, &b, &c, &d);
    long cells = (b - a + 1) * (d - c + 1);
    entries += cells;
    if (entries > kCellsPerEdge * m) return false;
    for (long cx = a; cx <= b; ++cx)
      for (long cy = c; cy <= d; ++cy) ++start[static_cast<size_t>(cy * g + cx + 1)];
  }
  for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<long> fill(start.begin(), start.end() - 1), edges(static_cast<size_t>(entries));
  for (long k = 0; k < m; ++k) {
    long a, b, c, d;
    range(k, &a, &b, &c, &d);
    for (long cx = a; cx <= b; ++cx)
      for (long cy = c; cy <= d; ++cy) edges[static_cast<size_t>(fill[static_cast<size_t>(cy * g + cx)]++)] = k;
  }
  long tests = 0;
  for (long c = 0; c < g * g; ++c) {
    for (long i = start[static_cast<size_t>(c)]; i < start[static_cast<size_t>(c + 1)]; ++i) {
      for (long j = i + 1; j < start[static_cast<size_t>(c + 1)]; ++j) {
        long p = edges[static_cast<size_t>(i)], q = edges[static_cast<size_t>(j)];
        long gap = std::labs(p - q);
        if (gap == 1 || gap == m - 1) continue;  // neighbours share their end point
        if (++tests > kTestsPerEdge * m) return false;
        int pa = v[static_cast<size_t>(p)], pb = v[static_cast<size_t>((p + 1) % m)];
        int qa = v[static_cast<size_t>(q)], qb = v[static_cast<size_t>((q + 1) % m)];
        double X, Y;
        int r = SGE_InterLinLin_02(x[pa], y[pa], x[pb], y[pb], x[qa], y[qa], x[qb], y[qb], &X, &Y);
        if (r == 1 || r == 2 || r == 5 || r == 8 || r == 9 || r == -3) return false;
      }
    }
  }
  return true;
}
