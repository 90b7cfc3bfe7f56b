// The nearest-font search through an index.
//
// The pass keeps a font when its size difference is no greater than the
// least seen so far (from 1e10) and then its width difference no greater
// than the least seen among those; the last font kept wins. The fonts whose
// size passes are the running minima of the size difference in table order:
// the first font within the current least difference, then the first after
// it within its own difference, and so on. Sorted by size, the fonts within a
// difference are one run (the difference grows away from the key's size), so
// each step is a range query for the font earliest in the table; fonts at
// exactly the current difference come in table order before the next closer
// one. The widths are then compared along that short chain as the pass does.
#include "plugins/convix/dxf/fontsearch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

constexpr double kNone = 1e10;

bool Compared(const CAD_FontStruct& key, const CAD_FontStruct& r) {
  if (key.FaceName[0] != 0 && std::strncmp(key.FaceName, r.FaceName, sizeof r.FaceName) != 0) return false;
  if (key.SizeType != 0 && key.SizeType != r.SizeType) return false;
  return r.Frame == key.Frame;
}

}  // namespace

const CAD_FontStruct* DXF_FontSearch::Linear(const std::vector<CAD_FontStruct>& fonts, const CAD_FontStruct& key) {
  const CAD_FontStruct* result = nullptr;
  double minSize = kNone, minWidth = kNone;
  for (const CAD_FontStruct& r : fonts) {
    if (!Compared(key, r)) continue;
    if (key.Size > 0.01) {
      const double d = std::fabs(key.Size - r.Size);
      if (minSize < d) continue;
      minSize = d;
    }
    if (key.Width > 0.01) {
      const double d = std::fabs(key.Width - r.Width);
      if (minWidth < d) continue;
      minWidth = d;
    }
    result = &r;
  }
  return result;
}

int DXF_FontSearch::Class::Top(int lo, int hi) const {
  int level = 0;
  while ((2 << level) <= hi - lo) ++level;
  const int a = top[static_cast<size_t>(level)][static_cast<size_t>(lo)];
  const int b = top[static_cast<size_t>(level)][static_cast<size_t>(hi - (1 << level))];
  return fromEnd[static_cast<size_t>(a)] >= fromEnd[static_cast<size_t>(b)] ? a : b;
}

void DXF_FontSearch::Class::MakeTop() {
  const int n = static_cast<int>(size.size());
  top.assign(1, std::vector<int>(static_cast<size_t>(n)));
  std::iota(top[0].begin(), top[0].end(), 0);
  for (int level = 1; (1 << level) <= n; ++level) {
    const std::vector<int>& below = top[static_cast<size_t>(level - 1)];
    std::vector<int> row(static_cast<size_t>(n - (1 << level) + 1));
    for (size_t i = 0; i < row.size(); ++i) {
      const int a = below[i], b = below[i + (1u << (level - 1))];
      row[i] = fromEnd[static_cast<size_t>(a)] >= fromEnd[static_cast<size_t>(b)] ? a : b;
    }
    top.push_back(std::move(row));
  }
}

bool DXF_FontSearch::Class::Takes(const CAD_FontStruct& r) const {
  if (!anyFace && std::strncmp(face.c_str(), r.FaceName, sizeof r.FaceName) != 0) return false;
  if (sizeType != 0 && sizeType != r.SizeType) return false;
  return r.Frame == frame;
}

bool DXF_FontSearch::Class::Asks(const CAD_FontStruct& key) const {
  if ((key.FaceName[0] == 0) != anyFace || key.SizeType != sizeType || key.Frame != frame) return false;
  return anyFace || std::strncmp(face.c_str(), key.FaceName, sizeof key.FaceName) == 0;
}

DXF_FontSearch::Class& DXF_FontSearch::ClassOf(const std::vector<CAD_FontStruct>& fonts, const CAD_FontStruct& key) {
  if (last_ && last_->Asks(key)) return *last_;
  const bool anyFace = key.FaceName[0] == 0;
  ClassKey k{anyFace, anyFace ? std::string() : std::string(key.FaceName, strnlen(key.FaceName, sizeof key.FaceName)),
             key.SizeType, key.Frame};
  auto it = classes_.find(k);
  if (it != classes_.end()) return *(last_ = &it->second);
  Class& c = classes_[k];
  last_ = &c;
  c.anyFace = anyFace;
  c.face = std::get<1>(k);
  c.sizeType = key.SizeType;
  c.frame = key.Frame;
  std::vector<int> at;
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (!c.Takes(fonts[i])) continue;
    if (!std::isfinite(fonts[i].Size)) c.linear = true;
    at.push_back(static_cast<int>(i));
  }
  if (c.linear) return c;
  // (The records are packed: their doubles are read by value.)
  auto sizeOf = [&](int i) -> double { return fonts[static_cast<size_t>(i)].Size; };
  std::stable_sort(at.begin(), at.end(), [&](int a, int b) { return sizeOf(a) < sizeOf(b); });
  for (int i : at) {
    const double size = sizeOf(i), width = fonts[static_cast<size_t>(i)].Width;
    c.size.push_back(size);
    c.width.push_back(width);
    c.fromEnd.push_back(static_cast<int>(fonts.size()) - 1 - i);
  }
  c.MakeTop();
  return c;
}

void DXF_FontSearch::Added(const std::vector<CAD_FontStruct>& fonts) {
  if (fonts.empty()) return;
  const CAD_FontStruct& f = fonts.front();
  const double size = f.Size, width = f.Width;
  for (auto& entry : classes_) {
    Class& c = entry.second;
    if (c.linear || !c.Takes(f)) continue;
    if (!std::isfinite(size)) {
      c.linear = true;
      continue;
    }
    const size_t at = static_cast<size_t>(std::upper_bound(c.size.begin(), c.size.end(), size) - c.size.begin());
    c.size.insert(c.size.begin() + static_cast<std::ptrdiff_t>(at), size);
    c.width.insert(c.width.begin() + static_cast<std::ptrdiff_t>(at), width);
    c.fromEnd.insert(c.fromEnd.begin() + static_cast<std::ptrdiff_t>(at), static_cast<int>(fonts.size()) - 1);
    c.MakeTop();
  }
}

const CAD_FontStruct* DXF_FontSearch::Find(const std::vector<CAD_FontStruct>& fonts, const CAD_FontStruct& key) {
  // Keys the index does not order by: the pass itself.
  if (!(key.Size > 0.01) || !std::isfinite(key.Size)) {
    visited += fonts.size();
    return Linear(fonts, key);
  }
  const Class& c = ClassOf(fonts, key);
  if (c.linear) {
    visited += fonts.size();
    return Linear(fonts, key);
  }
  const int n = static_cast<int>(c.size.size());
  const double k = key.Size;
  const int mid = static_cast<int>(std::lower_bound(c.size.begin(), c.size.end(), k) - c.size.begin());
  auto dist = [&](int i) { return std::fabs(k - c.size[static_cast<size_t>(i)]); };
  // The run [lo, hi) of sorted positions whose difference is within m lies
  // inside the last one: below the key the difference shrinks (the run is a
  // suffix of that side), from the key up it grows (a prefix).
  int lo = 0, hi = n;
  auto narrow = [&](double m) {
    int a = lo, b = mid;
    if (a < b && !(dist(a) <= m)) {
      ++visited;
      while (a < b) {
        const int h = (a + b) / 2;
        ++visited;
        if (dist(h) <= m) b = h;
        else a = h + 1;
      }
    }
    lo = a;
    a = mid, b = hi;
    if (a < b && !(dist(b - 1) <= m)) {
      ++visited;
      while (a < b) {
        const int h = (a + b) / 2;
        ++visited;
        if (dist(h) <= m) a = h + 1;
        else b = h;
      }
    }
    hi = b;
  };
  chain_.clear();
  double m = kNone;
  int cur = INT_MAX;
  for (;;) {
    narrow(m);
    // Those at exactly m are at the run's two ends.
    int lo2 = lo, hi2 = hi;
    while (lo2 < hi2 && dist(lo2) == m) ++lo2, ++visited;
    while (hi2 > lo2 && dist(hi2 - 1) == m) --hi2, ++visited;
    const int next = lo2 < hi2 ? c.Top(lo2, hi2) : -1;
    const int nextFrom = next >= 0 ? c.fromEnd[static_cast<size_t>(next)] : -1;
    // Fonts at exactly the least difference after the last kept and before
    // the next closer one pass too, in table order.
    ties_.clear();
    auto tie = [&](int i) {
      const int f = c.fromEnd[static_cast<size_t>(i)];
      if (f < cur && f > nextFrom) ties_.push_back(i);
    };
    for (int i = lo; i < lo2; ++i) tie(i);
    for (int i = hi2; i < hi; ++i) tie(i);
    if (ties_.size() > 1)
      std::sort(ties_.begin(), ties_.end(),
                [&](int x, int y) { return c.fromEnd[static_cast<size_t>(x)] > c.fromEnd[static_cast<size_t>(y)]; });
    chain_.insert(chain_.end(), ties_.begin(), ties_.end());
    if (next < 0) break;
    chain_.push_back(next);
    cur = nextFrom;
    m = dist(next);
    ++visited;
  }
  int result = -1;
  double minWidth = kNone;
  for (int i : chain_) {
    if (key.Width > 0.01) {
      const double d = std::fabs(key.Width - c.width[static_cast<size_t>(i)]);
      if (minWidth < d) continue;
      minWidth = d;
    }
    result = i;
  }
  if (result < 0) return nullptr;
  return &fonts[fonts.size() - 1 - static_cast<size_t>(c.fromEnd[static_cast<size_t>(result)])];
}
