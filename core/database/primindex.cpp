#include "core/database/primindex.h"

#include <algorithm>
#include <cmath>
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "core/database/filedata.h"
#include "core/database/primwalk.h"

namespace {

// A prim covering more cells than this is kept in the list of large prims.
constexpr LONG kMaxCells = 16;
// Prims appended since the build that are checked one by one before the
// grid is built again.
constexpr LONG kTailLimit = 4096;

bool HasBox(const CAD_PrimRec& p) { return p.MinX <= p.MaxX && p.MinY <= p.MaxY; }
// A prim not measured since it was drawn or changed (the first paint
// measures it): its stored box says nothing yet, so every query offers it
// and the caller's own test decides.
bool Unmeasured(const CAD_PrimRec& p) { return (p.Flags & PRIM_SET_SIZE) != 0; }

bool Overlaps(const CAD_PrimRec& p, LONG l, LONG b, LONG r, LONG t) {
  return p.MinX <= r && p.MaxX >= l && p.MinY <= t && p.MaxY >= b;
}

// Room past the answer's end for the last word's write of sixteen indices.
constexpr size_t kPackSlack = 16;

#if defined(__x86_64__)
// Sixteen places of a word (bytes) written at `to` as indices from `base`.
// The masked forms keep GCC from taking the unused lanes as uninitialised.
__attribute__((target("avx512f"))) inline void WriteSixteen(LONG* to, __m128i places, __m512i base) {
  _mm512_storeu_si512(to, _mm512_add_epi32(_mm512_maskz_cvtepu8_epi32(0xFFFF, places), base));
}

// The answer's bits as indices, a word at a time: the places of the word's
// set bits packed in one step and written sixteen at a time (past the end
// too, into kPackSlack). A walk bit by bit ends each word at a count the
// processor guesses, and over a large project it mostly guesses wrong.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) void PackedIndices(const uint64_t* bits, size_t words,
                                                                                  LONG* at) {
  alignas(64) static const uint8_t kPlaces[64] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                                  32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                                                  48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
  const __m512i places = _mm512_load_si512(kPlaces);
  alignas(64) uint8_t packed[64];
  for (size_t w = 0; w < words; ++w) {
    const uint64_t v = bits[w];
    if (!v) continue;
    const __m512i set = _mm512_maskz_compress_epi8(__mmask64(v), places);
    const __m512i base = _mm512_set1_epi32(int(w * 64));
    const int count = int(_mm_popcnt_u64(v));
    WriteSixteen(at, _mm512_maskz_extracti32x4_epi32(0xF, set, 0), base);
    if (count > 16) {
      _mm512_store_si512(packed, set);
      for (int k = 16; k < count; k += 16)
        WriteSixteen(at + k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + k)), base);
    }
    at += count;
  }
}

__attribute__((target("popcnt"))) size_t CountBits(const uint64_t* bits, size_t words) {
  size_t total = 0;
  for (size_t w = 0; w < words; ++w) total += size_t(_mm_popcnt_u64(bits[w]));
  return total;
}

// The processor is asked here, not through the compiler's feature table:
// that table comes with a constructor of its own, a score of processor
// queries (each a trap to the host under a virtual machine) at the start of
// every program of the library, whether it ever asks an index or not.
bool HasPacking() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_POPCNT) || !(c & bit_OSXSAVE)) return false;
  // The system must keep the 512-bit registers and the mask registers
  // (XCR0's SSE, AVX, opmask, ZMM_Hi256 and Hi16_ZMM state).
  unsigned lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  if ((lo & 0xE6) != 0xE6) return false;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX512F) && (b & bit_AVX512BW) && (c & bit_AVX512VBMI2);
}

// Asked once, at the first query that could pack.
bool Packs() {
  static const bool packs = HasPacking();
  return packs;
}
#else
bool Packs() { return false; }
void PackedIndices(const uint64_t*, size_t, LONG*) {}
size_t CountBits(const uint64_t*, size_t) { return 0; }
#endif

}  // namespace

bool CAD_PrimIndexOn = true;

void CAD_PrimIndex::Clear() {
  m_built = -1;
  m_cellStart.clear();
  m_items.clear();
  m_large.clear();
  m_unmeasured.clear();
  m_changed.clear();
  m_isNoted.clear();
  m_boxes.clear();
  m_layerStart.clear();
  m_layerItems.clear();
}

bool CAD_PrimIndex::Note(LONG index) {
  if (m_built < 0 || index < 0) return true;  // nothing built, nothing stale
  if (index >= m_built) return true;          // checked one by one already
  if (size_t(index) < m_isNoted.size() && m_isNoted[size_t(index)]) return true;
  if (LONG(m_changed.size()) >= kTailLimit) return false;
  if (m_isNoted.size() < size_t(m_built)) m_isNoted.resize(size_t(m_built), 0);
  m_isNoted[size_t(index)] = 1;
  m_changed.push_back(index);
  // Its cells and its place among the large prims no longer answer it (the
  // list of changes does, from its record): its entries in the cells its
  // box at the build met are struck out, and that box forgotten.
  Box& box = m_boxes[size_t(index)];
  if (box.l <= box.r) {
    int c0, c1, r0, r1;
    CellRange(box, c0, c1, r0, r1);
    if (LONG(c1 - c0 + 1) * (r1 - r0 + 1) <= kMaxCells)
      for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
          const size_t cell = size_t(row) * m_cols + col;
          for (LONG k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k)
            if (m_items[size_t(k)] == index) m_items[size_t(k)] = -1;
        }
    box = Box{};
  }
  return true;
}

void CAD_PrimIndex::CellRange(const Box& x, int& c0, int& c1, int& r0, int& r1) const {
  c0 = std::clamp(int((x.l - m_x0) / m_cellW), 0, m_cols - 1);
  c1 = std::clamp(int((x.r - m_x0) / m_cellW), 0, m_cols - 1);
  r0 = std::clamp(int((x.b - m_y0) / m_cellH), 0, m_rows - 1);
  r1 = std::clamp(int((x.t - m_y0) / m_cellH), 0, m_rows - 1);
}

void CAD_PrimIndex::Build(CAD_FileData& f) {
  ++m_builds;
  const LONG n = f.CountPrim();
  m_built = n;
  m_revision = f.m_primRevision;
  m_items.clear();
  m_large.clear();
  m_unmeasured.clear();
  m_changed.clear();
  m_isNoted.clear();
  m_boxes.assign(size_t(n), Box{});
  BuildLayers(f, n);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (LONG i = 0; i < n; ++i) {
    const CAD_PrimRec* p = f.PrimAt(i);
    if (!p || !HasBox(*p)) continue;
    x0 = std::min(x0, double(p->MinX));
    y0 = std::min(y0, double(p->MinY));
    x1 = std::max(x1, double(p->MaxX));
    y1 = std::max(y1, double(p->MaxY));
  }
  if (x0 > x1) {
    // No box yet: only the prims still to be measured can answer.
    m_cols = m_rows = 0;
    m_cellStart.assign(1, 0);
    for (LONG i = 0; i < n; ++i) {
      const CAD_PrimRec* p = f.PrimAt(i);
      if (p && Unmeasured(*p)) m_unmeasured.push_back(i);
    }
    return;
  }
  const int side = int(std::clamp(std::sqrt(double(n) / 2.0), 1.0, 2048.0));
  m_cols = m_rows = side;
  m_x0 = x0;
  m_y0 = y0;
  m_cellW = std::max(1.0, (x1 - x0 + 1) / side);
  m_cellH = std::max(1.0, (y1 - y0 + 1) / side);
  m_cellStart.assign(size_t(m_cols) * m_rows + 1, 0);
  // Two passes: the counts per cell, then the items in place.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      for (size_t c = 1; c < m_cellStart.size(); ++c) m_cellStart[c] += m_cellStart[c - 1];
      m_items.resize(size_t(m_cellStart.back()));
    }
    for (LONG i = n - 1; i >= 0; --i) {
      const CAD_PrimRec* p = f.PrimAt(i);
      if (!p) continue;
      if (Unmeasured(*p)) {
        if (pass == 1) m_unmeasured.push_back(i);
        continue;
      }
      if (!HasBox(*p)) continue;
      const Box box{p->MinX, p->MinY, p->MaxX, p->MaxY};
      if (pass == 1) m_boxes[size_t(i)] = box;
      int c0, c1, r0, r1;
      CellRange(box, c0, c1, r0, r1);
      if (LONG(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCells) {
        if (pass == 1) m_large.push_back(Large{i, box});
        continue;
      }
      for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
          const size_t cell = size_t(r) * m_cols + c;
          if (pass == 0)
            ++m_cellStart[cell + 1];
          else
            m_items[size_t(--m_cellStart[cell + 1])] = i;
        }
      }
    }
  }
  // The second pass filled each cell from its end: the offsets moved back
  // by the cell's count, so cell c starts at m_cellStart[c + 1] again.
  m_cellStart.erase(m_cellStart.begin());
  m_cellStart.push_back(LONG(m_items.size()));
  std::reverse(m_large.begin(), m_large.end());
  std::reverse(m_unmeasured.begin(), m_unmeasured.end());
}

void CAD_PrimIndex::BuildLayers(CAD_FileData& f, LONG n) {
  m_layerStart.assign(1, 0);
  m_layerItems.clear();
  for (LONG i = 0; i < n; ++i) {
    const CAD_PrimRec* p = f.PrimAt(i);
    if (!p || p->Layer < 0) continue;
    if (size_t(p->Layer) + 2 > m_layerStart.size()) m_layerStart.resize(size_t(p->Layer) + 2, 0);
    ++m_layerStart[size_t(p->Layer) + 1];
  }
  for (size_t l = 1; l < m_layerStart.size(); ++l) m_layerStart[l] += m_layerStart[l - 1];
  m_layerItems.resize(size_t(m_layerStart.back()));
  std::vector<LONG> next(m_layerStart.begin(), m_layerStart.end() - 1);
  for (LONG i = 0; i < n; ++i) {
    const CAD_PrimRec* p = f.PrimAt(i);
    if (p && p->Layer >= 0) m_layerItems[size_t(next[size_t(p->Layer)]++)] = i;
  }
}

bool CAD_PrimIndex::Current(const CAD_FileData& f) const {
  const LONG n = f.CountPrim();
  return m_built >= 0 && m_revision == f.m_primRevision && n >= m_built && n - m_built <= kTailLimit;
}

void CAD_PrimIndex::Ready(CAD_FileData& f) {
  if (!Current(f)) Build(f);
}

bool CAD_PrimIndex::OfLayers(CAD_FileData& f, const std::vector<char>& layers, std::vector<LONG>& out) {
  out.clear();
  if (!CAD_PrimIndexOn || !Current(f)) return false;
  auto on = [&](LONG i) {
    const CAD_PrimRec* p = f.PrimAt(i);
    return p && p->Layer >= 0 && size_t(p->Layer) < layers.size() && layers[size_t(p->Layer)];
  };
  // A prim noted since the build may have left its layer's run: it is
  // taken from the list of changes by its record, as the prims appended.
  auto noted = [&](LONG i) { return size_t(i) < m_isNoted.size() && m_isNoted[size_t(i)]; };
  for (size_t l = 0; l < layers.size() && l + 1 < m_layerStart.size(); ++l) {
    if (!layers[l]) continue;
    for (LONG k = m_layerStart[l]; k < m_layerStart[l + 1]; ++k) {
      const LONG i = m_layerItems[size_t(k)];
      if (!noted(i) && on(i)) out.push_back(i);
    }
  }
  for (LONG i : m_changed)
    if (on(i)) out.push_back(i);
  for (LONG i = m_built, n = f.CountPrim(); i < n; ++i)
    if (on(i)) out.push_back(i);
  std::sort(out.begin(), out.end());
  return true;
}

bool CAD_PrimIndex::Cells(LONG l, LONG b, LONG r, LONG t, int& c0, int& c1, int& r0, int& r1) const {
  if (m_cols <= 0 || l > r || b > t) return false;
  c0 = std::clamp(int(std::floor((l - m_x0) / m_cellW)), 0, m_cols - 1);
  c1 = std::clamp(int(std::floor((r - m_x0) / m_cellW)), 0, m_cols - 1);
  r0 = std::clamp(int(std::floor((b - m_y0) / m_cellH)), 0, m_rows - 1);
  r1 = std::clamp(int(std::floor((t - m_y0) / m_cellH)), 0, m_rows - 1);
  return true;
}

double CAD_PrimIndex::Share(CAD_FileData& f, LONG l, LONG b, LONG r, LONG t) {
  if (!CAD_PrimIndexOn) return 1.0;
  Ready(f);
  int c0, c1, r0, r1;
  if (!Cells(l, b, r, t, c0, c1, r0, r1)) return m_cols <= 0 ? 1.0 : 0.0;
  return double(c1 - c0 + 1) * (r1 - r0 + 1) / (double(m_cols) * m_rows);
}

void CAD_PrimIndex::Query(CAD_FileData& f, LONG l, LONG b, LONG r, LONG t, std::vector<LONG>& out) {
  out.clear();
  const LONG n = f.CountPrim();
  if (!CAD_PrimIndexOn) {
    for (LONG i = 0; i < n; ++i) {
      const CAD_PrimRec* p = f.PrimAt(i);
      if (p && (Unmeasured(*p) || Overlaps(*p, l, b, r, t))) out.push_back(i);
    }
    return;
  }
  Ready(f);
  // The answers as bits by index: a prim listed in several cells is taken
  // once, and the bits give the answer in ascending order.
  m_answer.assign((size_t(n) + 63) / 64, 0);
  uint64_t* bits = m_answer.data();
  auto takeRecord = [&](LONG i) {
    const CAD_PrimRec* p = f.PrimAt(i);
    if (p && (Unmeasured(*p) || Overlaps(*p, l, b, r, t))) bits[size_t(i) >> 6] |= uint64_t(1) << (i & 63);
  };
  auto take = [bits](LONG i) { bits[size_t(i) >> 6] |= uint64_t(1) << (i & 63); };
  auto meets = [&](const Box& x) { return x.l <= r && x.r >= l && x.b <= t && x.t >= b; };
  int c0, c1, r0, r1;
  if (Cells(l, b, r, t, c0, c1, r0, r1)) {
    // The cells list the prims measured and unchanged since the build (a
    // changed prim's entries are struck out). A cell wholly inside the
    // rectangle answers every prim it lists, as each box meets the cell; at
    // the rectangle's edges the boxes kept beside the grid are tested.
    const Box* boxes = m_boxes.data();
    const LONG* items = m_items.data();
    // The kept boxes lie scattered as the prims do: each is asked of the
    // memory ahead of its test, along a row of tested cells and, for the
    // few tested cells at either end of a row inside, a row ahead.
    constexpr ptrdiff_t kAhead = 32;
    auto fetchBoxes = [&](size_t cell0, size_t cell1) {
      for (const LONG *k = items + m_cellStart[cell0], *end = items + m_cellStart[cell1]; k < end; ++k)
        if (*k >= 0) CAD_Prefetch(reinterpret_cast<const char*>(boxes + *k));
    };
    // The cells of [cell0, cell1) of one row, each box tested.
    auto tested = [&](size_t cell0, size_t cell1) {
      const LONG* k = items + m_cellStart[cell0];
      const LONG* const end = items + m_cellStart[cell1];
      for (; end - k > kAhead; ++k) {
        if (k[kAhead] >= 0) CAD_Prefetch(reinterpret_cast<const char*>(boxes + k[kAhead]));
        if (*k >= 0 && meets(boxes[size_t(*k)])) take(*k);
      }
      for (; k < end; ++k)
        if (*k >= 0 && meets(boxes[size_t(*k)])) take(*k);
    };
    // The columns of cells wholly inside the rectangle: one run, as each
    // bound's test holds from one column on or up to one. On a row wholly
    // inside, their cells' lists lie end to end and are taken as one.
    int in0 = c1 + 1, in1 = c0 - 1;
    for (int col = c0; col <= c1; ++col)
      if (m_x0 + col * m_cellW >= l + 1.0 && m_x0 + (col + 1) * m_cellW <= r - 1.0) {
        if (in0 > c1) in0 = col;
        in1 = col;
      }
    // Each row's stretch of lists lies apart from the row before, and so do
    // its offsets into them: as no fetch-ahead of the processor's own starts
    // before a stretch's first lines have missed, the memory is asked in
    // turn for a row's offsets three rows ahead, its lists two rows ahead
    // (their offsets there by then) and its kept boxes a row ahead.
    auto fetchStarts = [&](int row) {
      const LONG* starts = m_cellStart.data() + size_t(row) * m_cols;
      CAD_Prefetch(reinterpret_cast<const char*>(starts + c0));
      CAD_Prefetch(reinterpret_cast<const char*>(starts + c1 + 1));
    };
    auto fetchItems = [&](int row) {
      constexpr uintptr_t kLine = 64;
      const size_t base = size_t(row) * m_cols;
      uintptr_t k = reinterpret_cast<uintptr_t>(items + m_cellStart[base + c0]) & ~(kLine - 1);
      const uintptr_t end = reinterpret_cast<uintptr_t>(items + m_cellStart[base + c1 + 1]);
      for (; k < end; k += kLine) CAD_Prefetch(reinterpret_cast<const char*>(k));
    };
    for (int row = r0; row <= std::min(r1, r0 + 2); ++row) fetchStarts(row);
    for (int row = r0; row <= std::min(r1, r0 + 1); ++row) fetchItems(row);
    for (int row = r0; row <= r1; ++row) {
      if (row + 3 <= r1) fetchStarts(row + 3);
      if (row + 2 <= r1) fetchItems(row + 2);
      const bool rowInside = m_y0 + row * m_cellH >= b + 1.0 && m_y0 + (row + 1) * m_cellH <= t - 1.0;
      const size_t base = size_t(row) * m_cols;
      if (!rowInside || in0 > in1) {
        tested(base + c0, base + c1 + 1);
        continue;
      }
      if (row < r1) {
        const size_t next = base + size_t(m_cols);
        fetchBoxes(next + c0, next + in0);
        fetchBoxes(next + in1 + 1, next + c1 + 1);
      }
      tested(base + c0, base + in0);
      // The answer's bits lie far apart in a large project: each word is
      // asked of the memory a few prims ahead of its write.
      const LONG* k = items + m_cellStart[base + in0];
      const LONG* const end = items + m_cellStart[base + in1 + 1];
      for (; end - k > kAhead; ++k) {
        if (k[kAhead] >= 0) CAD_Prefetch(reinterpret_cast<const char*>(bits + (size_t(k[kAhead]) >> 6)));
        if (*k >= 0) take(*k);
      }
      for (; k < end; ++k)
        if (*k >= 0) take(*k);
      tested(base + in1 + 1, base + c1 + 1);
    }
  }
  // A large prim answers from its box at the build while that is kept.
  for (const Large& x : m_large)
    if (meets(x.box) && m_boxes[size_t(x.index)].l <= m_boxes[size_t(x.index)].r) take(x.index);
  for (LONG i : m_unmeasured) takeRecord(i);
  for (LONG i : m_changed) takeRecord(i);
  for (LONG i = m_built; i < n; ++i) takeRecord(i);
  // The answer's length first, then its indices written in place: no
  // growth of the list on the way.
  const size_t words = m_answer.size();
  if (Packs()) {
    const size_t total = CountBits(bits, words);
    out.resize(total + kPackSlack);
    PackedIndices(bits, words, out.data());
    out.resize(total);
    return;
  }
  size_t total = 0;
  for (size_t w = 0; w < words; ++w) total += size_t(__builtin_popcountll(bits[w]));
  out.resize(total);
  LONG* at = out.data();
  for (size_t w = 0; w < words; ++w)
    for (uint64_t v = bits[w]; v; v &= v - 1) *at++ = LONG(w * 64 + size_t(__builtin_ctzll(v)));
}
