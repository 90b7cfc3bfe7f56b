// The raster core: raster operations, inks from pens and brushes, spans
// through the clip, scan conversion of polygons and one-pixel lines.
#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/internal.h"

namespace gdi_impl {

uint32_t Rop2(int rop, uint32_t p, uint32_t d) {
  switch (rop) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d);
    case R2_MASKNOTPEN: return ~p & d;
    case R2_NOTCOPYPEN: return ~p;
    case R2_MASKPENNOT: return p & ~d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return p ^ d;
    case R2_NOTMASKPEN: return ~(p & d);
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return ~p | d;
    case R2_COPYPEN: return p;
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return ~0u;
    default: return p;
  }
}

// Bit i of the operation code is the result for pattern, source and
// destination bits (i >> 2, i >> 1, i) & 1.
uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t code = (rop >> 16) & 0xFF;
  switch (code) {
    case 0x00: return 0;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x33: return ~s;
    case 0x5A: return p ^ d;
    case 0xCA: return (p & s) | (~p & d);
    case 0xFF: return ~0u;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; i++)
    if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

namespace {

// Rows of n >= 4 pixels: the ends stored unaligned over the aligned middle.
void FillRowsSse2(uint32_t* first, ptrdiff_t stride, int64_t rows, int64_t n, uint32_t v) {
  const __m128i q = _mm_set1_epi32((int)v);
  uint8_t* row = reinterpret_cast<uint8_t*>(first);
  for (int64_t y = 0; y < rows; y++, row += stride) {
    uint32_t* const p = reinterpret_cast<uint32_t*>(row);
    uint32_t* const end = p + n;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), q);
    uint32_t* a = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(p) + 16) & ~uintptr_t(15));
    for (; a + 4 <= end; a += 4) _mm_store_si128(reinterpret_cast<__m128i*>(a), q);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 4), q);
  }
}

// Rows that share their alignment, with body aligned stores between the
// first and the last (a count known here, so that a narrow row is a few
// stores in a row and no loop).
template <int kBody>
__attribute__((target("avx2"))) void FillAlignedRowsAvx2(uint8_t* row, ptrdiff_t stride, int64_t rows, int64_t skip,
                                                         int64_t n, int64_t body, __m256i q) {
  for (int64_t y = 0; y < rows; y++, row += stride) {
    uint32_t* const p = reinterpret_cast<uint32_t*>(row);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), q);
    __m256i* a = reinterpret_cast<__m256i*>(p + skip);
    if (kBody >= 0) {
      for (int k = 0; k < kBody; k++) _mm256_store_si256(a + k, q);
    } else {
      for (int64_t k = 0; k < body; k++) _mm256_store_si256(a + k, q);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + n - 8), q);
  }
}

// The same thirty-two bytes at a time, on processors that have AVX2.
__attribute__((target("avx2"))) void FillRowsAvx2(uint32_t* first, ptrdiff_t stride, int64_t rows, int64_t n,
                                                  uint32_t v) {
  uint8_t* row = reinterpret_cast<uint8_t*>(first);
  if (n < 8) {
    const __m128i h = _mm_set1_epi32((int)v);
    for (int64_t y = 0; y < rows; y++, row += stride) {
      uint32_t* const p = reinterpret_cast<uint32_t*>(row);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), h);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), h);
    }
    return;
  }
  const __m256i q = _mm256_set1_epi32((int)v);
  if ((stride & 31) == 0 && (reinterpret_cast<uintptr_t>(first) & 3) == 0) {
    // Every row starts at the same place within thirty-two bytes (a
    // picture's rows mostly do): the aligned stores after the first are
    // counted once.
    const int64_t skip = (32 - int64_t(reinterpret_cast<uintptr_t>(first) & 31)) / 4;
    const int64_t body = (n - skip) / 8;
    switch (body) {
      case 0: return FillAlignedRowsAvx2<0>(row, stride, rows, skip, n, body, q);
      case 1: return FillAlignedRowsAvx2<1>(row, stride, rows, skip, n, body, q);
      case 2: return FillAlignedRowsAvx2<2>(row, stride, rows, skip, n, body, q);
      case 3: return FillAlignedRowsAvx2<3>(row, stride, rows, skip, n, body, q);
      case 4: return FillAlignedRowsAvx2<4>(row, stride, rows, skip, n, body, q);
      case 5: return FillAlignedRowsAvx2<5>(row, stride, rows, skip, n, body, q);
      case 6: return FillAlignedRowsAvx2<6>(row, stride, rows, skip, n, body, q);
      default: return FillAlignedRowsAvx2<-1>(row, stride, rows, skip, n, body, q);
    }
  }
  for (int64_t y = 0; y < rows; y++, row += stride) {
    uint32_t* const p = reinterpret_cast<uint32_t*>(row);
    uint32_t* const end = p + n;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), q);
    uint32_t* a = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(p) + 32) & ~uintptr_t(31));
    for (; a + 8 <= end; a += 8) _mm256_store_si256(reinterpret_cast<__m256i*>(a), q);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 8), q);
  }
}

// TEKUMA_GDI_NO_AVX2=1 keeps to the SSE2 stores (for testing them on a
// processor that has AVX2). The processor is asked here, not through the
// compiler's feature table: that table is filled by a constructor of its
// own, a score of processor queries (each a trap to the host under a
// virtual machine) at the start of every program, painting or not.
bool HasAvx2() {
  const char* no = std::getenv("TEKUMA_GDI_NO_AVX2");
  if (no && std::strcmp(no, "1") == 0) return false;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  // The system must keep the 256-bit registers (OSXSAVE, then XCR0's SSE and AVX state).
  if (!(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
  unsigned lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  if ((lo & 6) != 6) return false;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
}

// Asked once, at the first fill that could take the wide stores.
bool Avx2() {
  static const bool avx2 = HasAvx2();
  return avx2;
}

}  // namespace

void FillRows32(uint32_t* first, ptrdiff_t stride, int64_t rows, int64_t n, uint32_t v) {
  if (n < 4) {
    uint8_t* row = reinterpret_cast<uint8_t*>(first);
    for (int64_t y = 0; y < rows; y++, row += stride) Fill32(reinterpret_cast<uint32_t*>(row), n, v);
    return;
  }
  if (Avx2())
    FillRowsAvx2(first, stride, rows, n, v);
  else
    FillRowsSse2(first, stride, rows, n, v);
}

namespace {

inline void ApplyRow32(uint32_t* row, int x0, int x1, uint32_t p, int rop) {
  switch (rop) {
    case R2_COPYPEN:
      if (x1 - x0 >= 16)
        FillRows32(row + x0, 0, 1, x1 - x0, p);
      else
        Fill32(row + x0, x1 - x0, p);
      return;
    case R2_XORPEN:
      for (int x = x0; x < x1; x++) row[x] ^= p;
      return;
    case R2_NOP: return;
    default:
      for (int x = x0; x < x1; x++) row[x] = Rop2(rop, p, row[x]) & 0x00FFFFFFu;
      return;
  }
}

}  // namespace

void Raster::FillSpan(int y, int x0, int x1, const Ink& ink) const {
  if (ink.none || y < box.top || y >= box.bottom || x0 >= box.right || x1 <= box.left) return;
  for (const RECT& r : *clip) {
    if (y < r.top || y >= r.bottom) continue;
    int a = std::max<int>(x0, r.left), b = std::min<int>(x1, r.right);
    if (a >= b) continue;
    if (!ink.pat && s->bpp == 32) {
      ApplyRow32((uint32_t*)s->Row(y), a, b, ink.raw, ink.rop2);
      continue;
    }
    uint32_t mask = s->Mask();
    for (int x = a; x < b; x++) {
      uint32_t p = ink.raw;
      if (ink.pat) {
        int px = (x - ink.orgX) % ink.patW, py = (y - ink.orgY) % ink.patH;
        if (px < 0) px += ink.patW;
        if (py < 0) py += ink.patH;
        size_t k = (size_t)py * ink.patW + px;
        if (ink.patMask && !ink.patMask[k]) continue;
        p = ink.pat[k];
      }
      if (ink.rop2 == R2_COPYPEN)
        s->Put(x, y, p);
      else
        s->Put(x, y, Rop2(ink.rop2, p, s->Get(x, y)) & mask);
    }
  }
}

void Raster::FillRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const Ink& ink) const {
  if (ink.none) return;
  if (!ink.pat && s->bpp == 32 && ink.rop2 == R2_COPYPEN) return FillRectRaw(x0, y0, x1, y1, ink.raw);
  x0 = std::max<int64_t>(x0, box.left), x1 = std::min<int64_t>(x1, box.right);
  y0 = std::max<int64_t>(y0, box.top), y1 = std::min<int64_t>(y1, box.bottom);
  if (x0 >= x1 || y0 >= y1) return;
  for (int64_t y = y0; y < y1; y++) FillSpan((int)y, (int)x0, (int)x1, ink);
}

void Raster::FillRectRaw(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t raw) const {
  x0 = std::max<int64_t>(x0, box.left), x1 = std::min<int64_t>(x1, box.right);
  y0 = std::max<int64_t>(y0, box.top), y1 = std::min<int64_t>(y1, box.bottom);
  if (x0 >= x1 || y0 >= y1) return;
  // Each piece of the clip (they never overlap) filled row by row. What
  // the rows need is read once: the stores may alias anything.
  const ptrdiff_t stride = s->stride;
  // A clip of one piece is the box itself (the box bounds the pieces).
  if (clip->size() == 1)
    return FillRows32(reinterpret_cast<uint32_t*>(s->Row((int)y0)) + x0, stride, y1 - y0, x1 - x0, raw);
  for (const RECT& r : *clip) {
    const int64_t a = std::max<int64_t>(x0, r.left), b = std::min<int64_t>(x1, r.right);
    const int64_t top = std::max<int64_t>(y0, r.top), bottom = std::min<int64_t>(y1, r.bottom);
    if (a >= b) continue;
    if (top >= bottom) continue;
    FillRows32(reinterpret_cast<uint32_t*>(s->Row((int)top)) + a, stride, bottom - top, b - a, raw);
  }
}

void Raster::Plot(int x, int y, const Ink& ink) const { FillSpan(y, x, x + 1, ink); }

void NormalizeSpans(std::vector<Span>& spans) {
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
  size_t k = 0;
  for (size_t i = 0; i < spans.size(); i++) {
    if (spans[i].x0 >= spans[i].x1) continue;
    if (k > 0 && spans[k - 1].y == spans[i].y && spans[i].x0 <= spans[k - 1].x1) {
      spans[k - 1].x1 = std::max(spans[k - 1].x1, spans[i].x1);
    } else {
      spans[k++] = spans[i];
    }
  }
  spans.resize(k);
}

void Raster::FillSpans(std::vector<Span>& spans, const Ink& ink) const {
  NormalizeSpans(spans);
  for (const Span& sp : spans) FillSpan(sp.y, sp.x0, sp.x1, ink);
}

namespace {

void Hatch(int style, int x, int y, bool& on) {
  bool h = y == 7, v = x == 7, f = x == y, b = x + y == 7;
  switch (style) {
    case HS_HORIZONTAL: on = h; break;
    case HS_VERTICAL: on = v; break;
    case HS_FDIAGONAL: on = f; break;
    case HS_BDIAGONAL: on = b; break;
    case HS_CROSS: on = h || v; break;
    case HS_DIAGCROSS: on = f || b; break;
    default: on = false; break;
  }
}

}  // namespace

Ink SolidInk(const Surface& s, COLORREF c, int rop2) {
  Ink k;
  k.rop2 = rop2;
  k.raw = s.FromColor(c);
  return k;
}

Ink PenInk(DCObj& dc, const Surface& s) {
  Ink k;
  k.rop2 = dc.st.rop2;
  const PenObj* p = dc.st.pen.get();
  if (!p || p->Style() == PS_NULL) {
    k.none = true;
    return k;
  }
  k.raw = s.FromColor(ResolveColor(dc, p->dcPen ? dc.st.dcPenColor : p->color));
  return k;
}

Ink BrushInk(DCObj& dc, const Surface& s, const BrushObj* b) {
  Ink k;
  k.rop2 = dc.st.rop2;
  if (!b || b->style == BS_NULL) {
    k.none = true;
    return k;
  }
  k.orgX = dc.origin.x + dc.st.brushOrg.x;
  k.orgY = dc.origin.y + dc.st.brushOrg.y;
  if (b->style == BS_HATCHED) {
    k.patW = k.patH = 8;
    k.patStore.resize(64);
    k.maskStore.resize(64);
    uint32_t fg = s.FromColor(ResolveColor(dc, b->color)), bg = s.FromColor(ResolveColor(dc, dc.st.bkColor));
    bool opaque = dc.st.bkMode == OPAQUE;
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        bool on;
        Hatch(b->hatch, x, y, on);
        k.patStore[(size_t)y * 8 + x] = on ? fg : bg;
        // In transparent mode the hatch's gaps leave the destination alone.
        k.maskStore[(size_t)y * 8 + x] = on || opaque;
      }
    k.pat = k.patStore.data();
    k.patMask = k.maskStore.data();
    return k;
  }
  if ((b->style == BS_PATTERN || b->style == BS_DIBPATTERN) && b->pattern) {
    const Surface& p = *b->pattern;
    k.patW = p.w;
    k.patH = p.h;
    k.patStore.resize((size_t)p.w * p.h);
    uint32_t zero = s.FromColor(dc.st.textColor), one = s.FromColor(dc.st.bkColor);
    for (int y = 0; y < p.h; y++)
      for (int x = 0; x < p.w; x++) {
        uint32_t v = p.Get(x, y);
        k.patStore[(size_t)y * p.w + x] = b->monoPattern ? (v ? one : zero) : s.FromColor(p.ToColor(v));
      }
    k.pat = k.patStore.data();
    return k;
  }
  k.raw = s.FromColor(ResolveColor(dc, b->dcBrush ? dc.st.dcBrushColor : b->color));
  return k;
}

// ---- scan conversion ----
namespace {

struct Edge {
  double yTop, yBot;  // yTop < yBot
  double xAtTop, slope;
  int dir;
};

// The scan of PolygonSpans over working lists of the caller's: in a shared
// library the address of a thread's own variable is asked of the run-time,
// and the compiler asks again wherever it would otherwise keep it, row
// after row; as arguments here (never specialised for the caller's
// lists) they are plain references.
__attribute__((noinline, noclone)) void ScanPolygon(const std::vector<std::vector<std::pair<double, double>>>& rings,
                                                    bool winding, const RECT& limit, std::vector<Span>& out,
                                                    std::vector<Edge>& edges, std::vector<const Edge*>& active,
                                                    std::vector<std::pair<double, int>>& xs) {
  edges.clear();
  active.clear();
  double minY = 1e300, maxY = -1e300;
  for (const auto& ring : rings) {
    size_t n = ring.size();
    if (n < 3) continue;
    for (size_t i = 0; i < n; i++) {
      auto a = ring[i], b = ring[(i + 1) % n];
      if (a.second == b.second) continue;
      Edge e;
      e.dir = a.second < b.second ? 1 : -1;
      if (a.second > b.second) std::swap(a, b);
      e.yTop = a.second;
      e.yBot = b.second;
      e.slope = (b.first - a.first) / (b.second - a.second);
      e.xAtTop = a.first;
      edges.push_back(e);
      minY = std::min(minY, e.yTop);
      maxY = std::max(maxY, e.yBot);
    }
  }
  if (edges.empty()) return;
  // Rows whose centre lies in [yTop, yBot): top edges in, bottom edges out.
  double y0d = std::max(std::ceil(minY), (double)limit.top);
  double y1d = std::min(std::ceil(maxY), (double)limit.bottom);
  if (y0d >= y1d) return;
  int y0 = (int)y0d, y1 = (int)y1d;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
  size_t next = 0;
  for (int y = y0; y < y1; y++) {
    double fy = y;
    while (next < edges.size() && edges[next].yTop <= fy) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [fy](const Edge* e) { return e->yBot <= fy; }),
                 active.end());
    xs.clear();
    for (const Edge* e : active)
      if (e->yTop <= fy) xs.emplace_back(e->xAtTop + (fy - e->yTop) * e->slope, e->dir);
    if (xs.size() < 2) continue;
    if (xs.size() == 2) {
      if (xs[1] < xs[0]) std::swap(xs[0], xs[1]);
    } else {
      std::sort(xs.begin(), xs.end());
    }
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); i++) {
      if (winding) wind += xs[i].second;
      bool inside = winding ? wind != 0 : (i % 2) == 0;
      if (!inside) continue;
      // Pixels whose centre is in [xa, xb): the left edge in, the right edge out.
      double xa = std::max(std::ceil(xs[i].first), (double)limit.left);
      double xb = std::min(std::ceil(xs[i + 1].first), (double)limit.right);
      if (xa < xb) out.push_back(Span{y, (int)xa, (int)xb});
    }
  }
}

}  // namespace

void PolygonSpans(const std::vector<std::vector<std::pair<double, double>>>& rings, bool winding, const RECT& limit,
                  std::vector<Span>& out) {
  // The working lists keep their memory from one shape to the next (the
  // calling thread's own).
  thread_local std::vector<Edge> edges;
  thread_local std::vector<const Edge*> active;
  thread_local std::vector<std::pair<double, int>> xs;
  ScanPolygon(rings, winding, limit, out, edges, active, xs);
}

}  // namespace gdi_impl
