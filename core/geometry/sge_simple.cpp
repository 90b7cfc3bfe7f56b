#include "core/geometry/sge_simple.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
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
  // Cells twice the mean edge length: an edge touches a few of them, and
  // along a curve a cell holds a few edges.
  double x0 = x[v[0]], y0 = y[v[0]], total = 0;
  for (long k = 0; k < m; ++k) {
    int a = v[static_cast<size_t>(k)], b = v[static_cast<size_t>((k + 1) % m)];
    x0 = std::min(x0, x[a]);
    y0 = std::min(y0, y[a]);
    total += std::hypot(x[b] - x[a], y[b] - y[a]);
  }
  const double h = 2 * total / static_cast<double>(m);
  if (!(h > 0) || !std::isfinite(h)) return false;
  auto cell = [&](double p, double lo) { return static_cast<uint64_t>((p - lo) / h); };
  // (cell, edge) pairs sorted by cell.
  std::vector<std::pair<uint64_t, long>> entries;
  entries.reserve(static_cast<size_t>(m) * 2);
  for (long k = 0; k < m; ++k) {
    int a = v[static_cast<size_t>(k)], b = v[static_cast<size_t>((k + 1) % m)];
    uint64_t cx0 = cell(std::min(x[a], x[b]), x0), cx1 = cell(std::max(x[a], x[b]), x0);
    uint64_t cy0 = cell(std::min(y[a], y[b]), y0), cy1 = cell(std::max(y[a], y[b]), y0);
    if (cx1 >= (1u << 31) || cy1 >= (1u << 31)) return false;
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > static_cast<uint64_t>(kCellsPerEdge)) return false;
    for (uint64_t cx = cx0; cx <= cx1; ++cx)
      for (uint64_t cy = cy0; cy <= cy1; ++cy) entries.push_back({cx << 32 | cy, k});
    if (entries.size() > static_cast<size_t>(kCellsPerEdge) * static_cast<size_t>(m)) return false;
  }
  // Grouped by cell with a counting sort over a hash of the cell, so the
  // grouping stays linear; a bucket may hold several cells, which are told
  // apart by their keys.
  size_t buckets = 1;
  while (buckets < entries.size()) buckets <<= 1;
  auto bucketOf = [&](uint64_t key) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 17) & (buckets - 1);
  };
  std::vector<size_t> start(buckets + 1, 0);
  for (const auto& e : entries) ++start[bucketOf(e.first) + 1];
  for (size_t b = 1; b <= buckets; ++b) start[b] += start[b - 1];
  std::vector<size_t> fill(start.begin(), start.end() - 1);
  std::vector<std::pair<uint64_t, long>> grouped(entries.size());
  for (const auto& e : entries) grouped[fill[bucketOf(e.first)]++] = e;
  long tests = 0;
  for (size_t b = 0; b < buckets; ++b) {
    for (size_t i = start[b]; i < start[b + 1]; ++i) {
      for (size_t j = i + 1; j < start[b + 1]; ++j) {
        if (grouped[i].first != grouped[j].first) continue;
        long p = grouped[i].second, q = grouped[j].second;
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
