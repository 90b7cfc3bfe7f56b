// Painting a project's prims into the current window in display order:
// filled prims before lines where the project's fill-order mode asks for
// it, layers of a positive order behind the unordered ones and layers of a
// negative order in front of them. Also the four painters of the selection
// and repaint lists that the incremental paint of the window runs.
#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/classlib/gdi.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/groupgeom.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/display/damage.h"
#include "core/display/plotrun.h"

namespace {

bool Filled(const CAD_PrimRec& p, const CAD_PrimExtRec& x) { return p.Back != 0 || x.GradKind != 0; }

// Rank of each order value in use: positive values in ascending order,
// negative ones by ascending absolute value.
struct OrderRanks {
  std::vector<int> pos, neg;  // indexed by the absolute value; -1 unused
  int P = 0, N = 0;

  explicit OrderRanks(CAD_WindowData& w) {
    int maxPos = 0, maxNeg = 0;
    std::vector<CAD_LayerRec> shown;
    for (LONG i = 0; i < w.m_layers.Count(); ++i) {
      CAD_LayerRec l;
      if (!cad::Get(w.m_layers, i, l) || l.Mode == CAD_LAYER_HIDDEN) continue;
      shown.push_back(l);
      for (int v : {int(l.FillOrder), int(l.LineOrder)}) {
        if (v > maxPos) maxPos = v;
        if (-v > maxNeg) maxNeg = -v;
      }
    }
    pos.assign(size_t(maxPos) + 1, -1);
    neg.assign(size_t(maxNeg) + 1, -1);
    for (const CAD_LayerRec& l : shown)
      for (int v : {int(l.FillOrder), int(l.LineOrder)}) {
        if (v > 0) pos[size_t(v)] = 0;
        if (v < 0) neg[size_t(-v)] = 0;
      }
    for (size_t v = 1; v < pos.size(); ++v)
      if (pos[v] == 0) pos[v] = P++;
    for (size_t v = 1; v < neg.size(); ++v)
      if (neg[v] == 0) neg[v] = N++;
  }
  // -1 for a value that has no rank (a layer hidden when ranks were taken).
  int Of(int v) const {
    if (v > 0) return size_t(v) < pos.size() ? pos[size_t(v)] : -1;
    if (v < 0) return size_t(-v) < neg.size() ? neg[size_t(-v)] : -1;
    return -1;
  }
};

// The buckets of one call: first-fill, behind, base and front lists, each a
// list of buckets of prim indices, painted in that order.
struct Buckets {
  std::vector<LONG> firstFill;
  std::vector<std::vector<LONG>> behind, base, front;
  Buckets(int P, int N) { Reset(P, N); }
  // Empty, sized for P and N ranks; what the lists held is kept for reuse.
  void Reset(int P, int N) {
    firstFill.clear();
    for (auto* list : {&behind, &base, &front})
      for (std::vector<LONG>& bucket : *list) bucket.clear();
    base.resize(2);
    behind.resize(P > 0 ? size_t(2) * size_t(P + 1) : 0);
    front.resize(N > 0 ? size_t(2) * size_t(N + 1) : 0);
  }
  void Base(bool filled, LONG i) { base[filled ? 0 : 1].push_back(i); }
  // Bucket rank(v) of the behind (v > 0) or front (v < 0) list (modes 1 and
  // 4), or with pair 2 x rank(v), plus 1 for a prim without fill (mode 3).
  // false when v has no rank.
  bool ByRank(const OrderRanks& r, int v, LONG i, bool pair = false, bool filled = false) {
    const int rank = r.Of(v);
    if (rank < 0) return false;
    std::vector<std::vector<LONG>>& list = v > 0 ? behind : front;
    const size_t at = pair ? size_t(rank) * 2 + (filled ? 0 : 1) : size_t(rank);
    if (at >= list.size()) return false;
    list[at].push_back(i);
    return true;
  }
};

// The window's setting for a list painter or the prim painter: the cache
// forgotten, the drawing layer as work layer, the view rectangle read.
struct PaintSetup {
  CAD_WindowData* w;
  int view[4] = {0, 0, 0, 0};
  CAD_LayerRec draw{};
  explicit PaintSetup(CAD_WindowData* win) : w(win) {
    w->ResetGdiCache();
    LONG d = w->GetDrawLayer();
    if (d >= 0) cad::Get(w->m_layers, d, draw);
    w->SetWorkLayer(d);
    w->GetViewRect(&view[0], &view[1], &view[2], &view[3]);
    paintarea::WidenView(*w, view);
  }
};

// The layers of one paint, each read and its transform made the first time
// a prim of it comes: in a plan whose layers alternate from prim to prim
// the paint would otherwise read the layer record and make its transform
// again at every change.
class LayerCache {
 public:
  struct Entry {
    bool ok = false;
    CAD_LayerRec rec{};
    CAD_LayerTransform transform{};
  };
  // read(rec) fills the record of layer `index` and answers whether it exists.
  template <class Read>
  const Entry& Get(LONG index, Read read) {
    if (index < 0) {
      spare_ = Entry{};
      spare_.ok = read(&spare_.rec);
      return spare_;
    }
    if (size_t(index) >= seen_.size()) {
      seen_.resize(size_t(index) + 1, 0);
      entries_.resize(size_t(index) + 1);
    }
    Entry& e = entries_[size_t(index)];
    if (!seen_[size_t(index)]) {
      seen_[size_t(index)] = 1;
      e.ok = read(&e.rec);
    }
    return e;
  }
  // The transform of a layer from `draw` to it, made once.
  const CAD_LayerTransform& Transform(CAD_FileData& f, LONG index, const Entry& e, const CAD_LayerRec& draw) {
    if (index >= 0 && size_t(index) < made_.size() && made_[size_t(index)]) return e.transform;
    f.SetLayerTransform(&draw, &e.rec);
    if (index < 0) return f.LayerTransform();
    if (size_t(index) >= made_.size()) made_.resize(size_t(index) + 1, 0);
    made_[size_t(index)] = 1;
    entries_[size_t(index)].transform = f.LayerTransform();
    return e.transform;
  }

 private:
  std::vector<uint8_t> seen_, made_;
  std::vector<Entry> entries_;
  Entry spare_;
};

// Draws one prim of a selection or repaint list with the layer transform of
// its layer (set only when the layer changes).
class ListPainter {
 public:
  ListPainter(CAD_FileData& f, CAD_WindowData* w) : f_(f), s_(w), keepFill_(f.IsSolidHighlight(1)) {}
  // refresh: the stored extent is brought up to date before the test.
  void Paint(LONG index, bool refresh) {
    if (refresh) f_.RefreshPrimExtent(index);
    CAD_PrimRec p;
    CAD_PrimExtRec x;
    if (!cad::Get(f_.m_prims, index, p) || !cad::Get(f_.m_primExts, index, x)) return;
    if (!SetLayer(p.Layer)) return;
    if (s_.w->GetLayerMode(p.Layer) == CAD_LAYER_HIDDEN) return;
    if (!f_.IsPrimRectOverlap(&p, s_.view[0], s_.view[1], s_.view[2], s_.view[3])) return;
    // A prim that drew something here is shown again by the next full
    // paint, even when it drew nothing there last time (un-hidden, moved).
    if (f_.DrawPrim(&p, &x, s_.view, layer_.Scale, s_.draw.Scale, 0, 0, keepFill_) > 0) s_.w->SetPrimVisible(index, 1);
  }

 private:
  bool SetLayer(int16_t layer) {
    if (layer == layerSet_) return true;
    if (s_.w->GetLayer(&layer_, layer) < 0) return false;
    f_.SetLayerTransform(&s_.draw, &layer_);
    layerSet_ = layer;
    return true;
  }
  CAD_FileData& f_;
  PaintSetup s_;
  int keepFill_;
  int layerSet_ = -1;
  CAD_LayerRec layer_{};
};

// The prim and extension tables as they are now, read in place: a paint
// changes neither (the checked builds find out otherwise), so their
// addresses, sizes and counts are taken once, not asked of the tables at
// every prim. Prim and Ext answer null outside, as cad::At would.
struct PrimTables {
  const char* prims;
  const char* exts;
  size_t primSize, extSize;
  LONG primCount, extCount;
  explicit PrimTables(const CAD_FileData& f)
      : prims(f.m_prims.m_region),
        exts(f.m_primExts.m_region),
        primSize(f.m_prims.m_length),
        extSize(f.m_primExts.m_length),
        primCount(f.m_prims.m_region ? std::min<LONG>(f.m_prims.Count(), LONG(f.m_prims.m_reach)) : 0),
        extCount(f.m_primExts.m_region ? std::min<LONG>(f.m_primExts.Count(), LONG(f.m_primExts.m_reach)) : 0),
        count(std::min(primCount, extCount)) {}
  // The prims both tables hold.
  LONG count;
  bool Has(LONG i) const { return uint32_t(i) < uint32_t(count); }
  // For an index that Has.
  const CAD_PrimRec* Prim(LONG i) const { return reinterpret_cast<const CAD_PrimRec*>(prims + size_t(i) * primSize); }
  const CAD_PrimExtRec* Ext(LONG i) const {
    return reinterpret_cast<const CAD_PrimExtRec*>(exts + size_t(i) * extSize);
  }
  bool Same(const PrimTables& o) const {
    return prims == o.prims && exts == o.exts && primSize == o.primSize && extSize == o.extSize &&
           primCount == o.primCount && extCount == o.extCount;
  }
};

// Whether a prim is to be painted at all: shown in the window's visibility
// bits (when kept), in the tables, neither deleted nor hidden, on a layer
// that exists and is not hidden (a reference's own layer record, else the
// window's). Its values are its own, not the caller's frame read back
// through references at every prim.
struct ShownTest {
  const char* bits;  // null: every prim counts as shown
  CAD_FileData* f;
  CAD_WindowData* w;
  bool refer;
  LayerCache* cache;
  // The prims whose bit is kept: none without the bits.
  LONG bitsEnd = bits ? LONG(kVisibilityBytes) * 8 : 0;
  // The layer of the last prim tested (none at first: no prim's layer is
  // out of the 16 bits), its entry, and whether its prims are shown.
  int layer = INT_MIN;
  const LayerCache::Entry* entry = nullptr;
  bool layerShown = false;
  inline __attribute__((always_inline)) bool operator()(LONG i, const PrimTables& t) {
    return t.Has(i) && Of(i, *t.Prim(i));
  }
  // For prim i of the tables, p its record.
  inline __attribute__((always_inline)) bool Of(LONG i, const CAD_PrimRec& p) {
    if (i < bitsEnd && !((bits[i >> 3] >> (i & 7)) & 1)) return false;
    if (p.Flags & (PRIM_DELETE | PRIM_HIDE)) return false;
    if (p.Layer != layer) {
      layer = p.Layer;
      const int16_t l = p.Layer;
      entry = &cache->Get(
          l, [&](CAD_LayerRec* out) { return refer ? f->GetLayerAt(out, l) >= 0 : w->GetLayer(out, l) >= 0; });
      layerShown = entry->ok && entry->rec.Mode != CAD_LAYER_HIDDEN;
    }
    return layerShown;
  }
};

// The box (left, bottom, right, top) a prim's stored box must meet. The
// four comparisons at once where the processor compares four values in one
// step: a stored box (MinX, MinY, MaxX, MaxY, side by side) lies outside
// where MinX > right or MinY > top (against high) or left > MaxX or
// bottom > MaxY (against low); the other lanes compare with the ends of the
// range, which no value passes.
struct MeetBox {
#if defined(__SSE2__)
  static_assert(offsetof(CAD_PrimRec, MinY) == offsetof(CAD_PrimRec, MinX) + 4 &&
                    offsetof(CAD_PrimRec, MaxX) == offsetof(CAD_PrimRec, MinX) + 8 &&
                    offsetof(CAD_PrimRec, MaxY) == offsetof(CAD_PrimRec, MinX) + 12,
                "a prim's box of four adjacent values");
  __m128i high, low;
  explicit MeetBox(const LONG* box)
      : high(_mm_setr_epi32(box[2], box[3], INT32_MAX, INT32_MAX)),
        low(_mm_setr_epi32(INT32_MIN, INT32_MIN, box[0], box[1])) {}
  inline __attribute__((always_inline)) bool Meets(const CAD_PrimRec& p) const {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p.MinX));
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(b, high), _mm_cmpgt_epi32(low, b))) == 0;
  }
#else
  LONG left, bottom, right, top;
  explicit MeetBox(const LONG* box) : left(box[0]), bottom(box[1]), right(box[2]), top(box[3]) {}
  bool Meets(const CAD_PrimRec& p) const {
    return p.MinX <= right && p.MaxX >= left && p.MinY <= top && p.MaxY >= bottom;
  }
#endif
};

// The walk over the collected prims in drawing order. What it reads at
// every prim (the tables, the box the prims must meet, the layer drawn and
// its scale, the visibility record) it takes once per paint into locals of
// its own frame: the draw of a prim is a call, after which the paint's own
// frame and the project's fields would be read back from memory at every
// prim. A prim whose size is refreshed has the tables taken again.
class PrimWalk {
 public:
  PrimWalk(CAD_FileData& f, CAD_WindowData& w, LayerCache& drawn, const CAD_LayerRec& draw, const int* view, bool refer,
           char* setBits)
      : f_(f), w_(w), drawn_(drawn), draw_(draw), view_(view), refer_(refer), setBits_(setBits) {}
  // Only prims whose stored box meets box (left, bottom, right, top) draw.
  template <class T>
  void TestBox(const T* box) {
    test_ = true;
    for (int k = 0; k < 4; ++k) box_[k] = LONG(box[k]);
  }
  // unfilled: every prim of the bucket was collected as one without a fill
  // or gradation, so that its extension need not be read again (the draw
  // takes none for it).
  __attribute__((noinline)) void Paint(const std::vector<LONG>& bucket, bool unfilled);
  // Every prim of first..last in order that accept(i, tables) takes, but
  // those of skip (ascending), as prims without fill: the walk of a paint
  // whose one bucket would hold them all in that order, without the
  // bucket.
  // With verify, the walk stops before the first prim that accept takes
  // and that has a fill or gradation (false): one that skip should have
  // held. True when it went through.
  template <class Accept>
  __attribute__((noinline)) bool PaintRange(LONG first, LONG last, const std::vector<LONG>& skip, Accept accept,
                                            bool verify = false);

 private:
  // The walk over the prims loop(step, tables) steps through.
  template <class Loop>
  inline __attribute__((always_inline)) void Walk(Loop loop, bool unfilled);

  CAD_FileData& f_;
  CAD_WindowData& w_;
  LayerCache& drawn_;
  const CAD_LayerRec& draw_;
  const int* view_;
  const bool refer_;
  char* const setBits_;
  bool test_ = false;
  LONG box_[4] = {0, 0, 0, 0};
  // The layer of the last prim drawn, across the buckets.
  int layerSet_ = -1;
  bool drawnOk_ = false;
  double drawnScale_ = 1.0;
};

void PrimWalk::Paint(const std::vector<LONG>& bucket, bool unfilled) {
  Walk(
      [&](auto&& step, const PrimTables& t) __attribute__((always_inline)) {
        for (const LONG i : bucket)
          if (t.Has(i)) step(i, t.Prim(i));
      },
      unfilled);
}

template <class Accept>
bool PrimWalk::PaintRange(LONG first, LONG last, const std::vector<LONG>& skip, Accept accept, bool verify) {
  bool through = true;
  Walk(
      [&](auto&& step, const PrimTables& t) __attribute__((always_inline)) {
        auto next = std::lower_bound(skip.begin(), skip.end(), first);
        const auto end = skip.end();
        // The bits tested are the bits set: a prim taken has its bit.
        const bool shownSet = accept.bits && accept.bits == setBits_;
        // No prim past the tables' ends is taken: the walk ends at the
        // first (their count read again after a step that took them anew).
        // The next prim of skip, kept in a value of its own: one test a prim.
        LONG skipAt = next != end ? *next : LONG_MAX;
        for (LONG i = std::max<LONG>(first, 0); i <= last && i < t.count; ++i) {
          if (i == skipAt) {
            ++next;
            skipAt = next != end ? *next : LONG_MAX;
            continue;
          }
          const CAD_PrimRec* p = t.Prim(i);
          if (!accept.Of(i, *p)) continue;
          if (verify && Filled(*p, *t.Ext(i))) {
            through = false;
            return;
          }
          step(i, p, shownSet);
        }
      },
      true);
  return through;
}

template <class Loop>
void PrimWalk::Walk(Loop loop, bool unfilled) {
  constexpr LONG kBits = LONG(kVisibilityBytes) * 8;
  PrimTables t(f_);
  const bool test = test_;
  const MeetBox meets(box_);
  char* const setBits = setBits_;
  // The prims whose bit is kept: none without the bits.
  const LONG bitsEnd = setBits ? kBits : 0;
  const int* const view = view_;
  const double drawScale = draw_.Scale;
  int layerSet = layerSet_;
  bool drawnOk = drawnOk_;
  double drawnScale = drawnScale_;
  // Prim i of the tables, p its record, read in place: DrawPrim works on
  // copies of its own. set: its bit is known to be set (tested so just
  // before, nothing but the step of a prim writing its bit).
  auto step = [&](const LONG i, const CAD_PrimRec* p, bool set = false) __attribute__((always_inline)) {
    const CAD_PrimExtRec* x = unfilled ? nullptr : t.Ext(i);
    if (p->Layer != layerSet) {
      layerSet = p->Layer;
      const LONG shown = refer_ ? 0 : p->Layer;
      const LayerCache::Entry& e = drawn_.Get(shown, [&](CAD_LayerRec* out) { return w_.GetLayer(out, shown) >= 0; });
      drawnOk = e.ok;
      if (drawnOk) {
        f_.m_layerTransform = drawn_.Transform(f_, shown, e, draw_);
        drawnScale = e.rec.Scale;
      }
    }
    if (!drawnOk) return;
    if (p->Flags & PRIM_SET_SIZE) {
      f_.RefreshPrimExtent(i);
      t = PrimTables(f_);
      if (!t.Has(i)) return;
      p = t.Prim(i);
      x = t.Ext(i);  // read as ever for a prim measured again
    }
    if (test && !meets.Meets(*p)) return;
    const LONG r = x ? f_.DrawPrim(p, x, view, drawnScale, drawScale, 0, 0, 1)
                     : CAD_PaintUnfilledPrim(f_, w_, *p, drawnScale, drawScale);
    assert(t.Same(PrimTables(f_)));
    if ((r == 0 || (!set && r != -1)) && i < bitsEnd) {
      // Nearly every prim of a paint draws something: the bit set, as a
      // rule, and taken away by the rare one that drew nothing.
      const unsigned mask = 1u << unsigned(i & 7);
      uint8_t& byte = reinterpret_cast<uint8_t*>(setBits)[i >> 3];
      byte = uint8_t(r != 0 ? byte | mask : byte & ~mask);
    }
  };
  loop(step, t);
  layerSet_ = layerSet;
  drawnOk_ = drawnOk;
  drawnScale_ = drawnScale;
}

std::vector<LONG> Entries(C_DIM& list, bool reversed) {
  std::vector<LONG> v;
  for (LONG i = 0; i < list.Count(); ++i) {
    LONG e;
    if (cad::Get(list, i, e) && e >= 0) v.push_back(e);
  }
  if (reversed) std::reverse(v.begin(), v.end());
  return v;
}

// The prims of an object's chain, ending at a negative index, a missing
// record, or when the chain would visit more prims than the table holds.
template <class Fn>
void WalkChain(CAD_FileData& f, LONG object, Fn fn) {
  CAD_ObjectRec o;
  if (!cad::Get(f.m_objects, object, o)) return;
  const LONG limit = f.m_prims.Count();
  LONG k = o.FirstPrim;
  for (LONG steps = 0; k >= 0 && steps < limit; ++steps) {
    CAD_PrimRec p;
    if (!cad::Get(f.m_prims, k, p)) return;
    fn(k, p);
    k = p.Next;
  }
}

}  // namespace

// ----- Prim painting in display order -----

LONG CAD_FileData::PaintByIndexFrom = 4096;

void CAD_FileData::PaintPrims(LONG first, LONG last, char paintMode) {
  CAD_WindowData* w = CurWindow;
  const LONG count = m_prims.Count();
  if (!w || count == 0 || first < 0 || first >= count) return;
  if (last >= count) last = count - 1;
  const LONG savedObject = m_curObject, savedPrim = m_curPrim;

  const bool printing = w->IsPrinting() != 0;
  PaintSetup s(w);
  const CAD_HeldPlotSettings plotSettings(*w);
  const CAD_HeldPens heldPens(*w);
  const bool refer = paintMode == 3;
  int mode = GetNuriMode();
  if (mode < 1 || mode > 4) mode = 1;

  OrderRanks ranks(*w);
  // The buckets of the last paint are reused: a paint of many prims would
  // otherwise allocate, and fault in, their whole size again each time.
  // Painting runs on the user-interface thread only (the shell's download
  // worker never paints, and the device layer guards its own handle table),
  // so no lock is taken; a paint that starts while another is collecting or
  // painting gets buckets of its own.
  static Buckets kept(0, 0);
  static bool keptBusy = false;
  std::unique_ptr<Buckets> own;
  Buckets* bp = &kept;
  if (keptBusy) {
    own = std::make_unique<Buckets>(ranks.P, ranks.N);
    bp = own.get();
  } else {
    kept.Reset(ranks.P, ranks.N);
    keptBusy = true;
  }
  struct Release {
    bool mine;
    ~Release() {
      if (mine) keptBusy = false;
    }
  } release{bp == &kept};
  Buckets& b = *bp;

  // Collection. Only the prims whose stored box meets the view can draw
  // anything (the paint below tests each so), so a large paint asks the
  // index for them; a printout draws every prim. A reference's own layer
  // record gives the mode; the window holds the orders, which a reference
  // ignores.
  static std::vector<LONG> near;
  static bool nearBusy = false;
  // A paint of part of the window asks for the prims meeting that part.
  LONG area[4] = {s.view[0], s.view[1], s.view[2], s.view[3]};
  const bool limited = !printing && paintarea::Current(w, &area[0], &area[1], &area[2], &area[3]);
  if (limited) {
    area[0] = std::max<LONG>(area[0], s.view[0]);
    area[1] = std::max<LONG>(area[1], s.view[1]);
    area[2] = std::min<LONG>(area[2], s.view[2]);
    area[3] = std::min<LONG>(area[3], s.view[3]);
  }
  // A view of most of the drawing walks: the index would answer most prims.
  const bool byIndex = !printing && !nearBusy && CAD_PrimIndexOn && last - first + 1 >= PaintByIndexFrom &&
                       m_primIndex.Share(*this, area[0], area[1], area[2], area[3]) < 0.5;
  struct ReleaseNear {
    bool mine;
    ~ReleaseNear() {
      if (mine) nearBusy = false;
    }
  } releaseNear{byIndex};
  if (byIndex) {
    nearBusy = true;
    m_primIndex.Query(*this, area[0], area[1], area[2], area[3], near);
  }
  LayerCache collected, drawn;
  // The collection inlines its step: called, it reads every captured
  // setting back through the closure at each prim.
  // The visibility bits, taken once: nothing in a paint changes the
  // reference mode or moves the bits.
  const char* shownBits = paintMode != 2 && !refer && !printing ? w->ShownBits() : nullptr;
  const PrimTables tables(*this);
  ShownTest shown{shownBits, this, w, refer, &collected};
  auto collect = [&](LONG i) __attribute__((always_inline)) {
    if (!shown(i, tables)) return;
    const LayerCache::Entry* layerEntry = shown.entry;
    const CAD_PrimRec* p = tables.Prim(i);
    const CAD_PrimExtRec* x = tables.Ext(i);
    const CAD_LayerRec& layer = layerEntry->rec;
    const bool filled = Filled(*p, *x);
    const int fo = refer ? 0 : layer.FillOrder;
    const int lo = refer ? 0 : layer.LineOrder;
    switch (mode) {
      case 1:
        if (filled)
          b.firstFill.push_back(i);
        else if (fo == 0 || !b.ByRank(ranks, fo, i))
          b.Base(false, i);
        break;
      case 2: b.base[0].push_back(i); break;
      case 3:
        if (fo == 0 || !b.ByRank(ranks, fo, i, true, filled)) b.Base(filled, i);
        break;
      default: {
        if (fo == 0 && lo == 0) {
          b.Base(filled, i);
        } else if (fo == lo) {
          if (!b.ByRank(ranks, fo, i)) b.Base(filled, i);
        } else {
          const int v = filled ? lo : fo;
          if (v == 0 || !b.ByRank(ranks, v, i)) b.Base(filled, i);
        }
        break;
      }
    }
  };
  // Fills first with no layer ordered, over the whole range (the commonest
  // paint of a whole view): every prim without fill would go to one bucket
  // in drawing order, so only the filled ones are collected, and the rest
  // are painted straight from the range, tested as the collection tests
  // them (nothing a paint draws changes what those tests read of a prim not
  // yet drawn).
  const bool straight = mode == 1 && ranks.P == 0 && ranks.N == 0 && !byIndex;
  // The filled prims are found by a pass over the whole range before any
  // is painted, which on a large drawing costs about as much as reading the
  // tables from memory (1.5 ms of a 36 ms paint of 200,000 prims). A screen
  // paint takes the filled prims of the last straight paint of the same
  // project and range instead, those still filled first; its walk then
  // checks every other prim it paints, and at the first filled one among
  // them (a fill added since) it stops and the paint starts again the
  // usual way, over what it drew: every prim drawn again in the right
  // order gives each pixel its right last value, as a paint's drawing is
  // opaque or leaves a pixel as it was: so only on a device that copies the
  // pen (not the exclusive-or of rubber bands), and neither printing nor
  // recording, which keep every call.
  struct FilledHint {
    const CAD_FileData* f = nullptr;
    LONG first = -1, last = -1, count = -1;
    std::vector<LONG> prims;
  };
  static FilledHint hint;
  const bool hinted = straight && !printing && !w->m_recordMode && !w->m_rubberMode && !w->m_metafile &&
                      hint.f == this && hint.first == first && hint.last == last && hint.count == count && CurGdi &&
                      GetROP2(CurGdi->DC()) == R2_COPYPEN;
  std::vector<LONG> filled;  // ascending
  auto collectFilled = [&] {
    filled.clear();
    for (LONG i = first; i <= last; ++i)
      if (tables.Has(i) && Filled(*tables.Prim(i), *tables.Ext(i))) filled.push_back(i);
    for (const LONG i : filled) collect(i);
  };
  if (byIndex) {
    for (auto it = std::lower_bound(near.begin(), near.end(), first); it != near.end() && *it <= last; ++it)
      collect(*it);
  } else if (hinted) {
    for (const LONG i : hint.prims)
      if (tables.Has(i) && Filled(*tables.Prim(i), *tables.Ext(i))) filled.push_back(i);
    for (const LONG i : filled) collect(i);
  } else if (straight) {
    collectFilled();
  } else {
    for (LONG i = first; i <= last; ++i) collect(i);
  }

  // Painting.
  PrimWalk walk(*this, *w, drawn, s.draw, s.view, refer, w->ShownBitsToSet());
  // A limit lies within the view (it was cut to it): a prim meeting it
  // meets the view, so one test of the box is enough.
  if (!printing) walk.TestBox(limited ? area : s.view);
  // In the fill-first mode every prim after the first-fill list was
  // collected as unfilled.
  walk.Paint(b.firstFill, false);
  if (straight) {
    if (!walk.PaintRange(first, last, filled, shown, hinted)) {
      // A filled prim the hint did not hold: everything again, in order.
      b.firstFill.clear();
      collectFilled();
      walk.Paint(b.firstFill, false);
      walk.PaintRange(first, last, filled, shown);
    }
    if (!printing && !w->m_recordMode) {
      hint.f = this;
      hint.first = first;
      hint.last = last;
      hint.count = count;
      hint.prims = filled;
    }
  } else {
    for (auto* list : {&b.behind, &b.base, &b.front})
      for (const std::vector<LONG>& bucket : *list) walk.Paint(bucket, mode == 1);
  }

  if (paintMode == 1) w->SetViewState(1);
  SetCurObject(savedObject);
  SetCurPrim(savedPrim);
}

void CAD_FileData::PaintSelectedPrims() {
  if (!CurWindow) return;
  const LONG savedObject = m_curObject, savedPrim = m_curPrim;
  {
    ListPainter paint(*this, CurWindow);
    for (LONG i : Entries(m_selPrims, false)) paint.Paint(i, false);
  }
  SetCurObject(savedObject);
  SetCurPrim(savedPrim);
}

void CAD_FileData::PaintDeselectedPrims() {
  if (!CurWindow) return;
  const LONG savedObject = m_curObject, savedPrim = m_curPrim;
  {
    ListPainter paint(*this, CurWindow);
    for (LONG i : Entries(m_primRepaint, m_reverseRepaint != 0)) paint.Paint(i, true);
  }
  SetCurObject(savedObject);
  SetCurPrim(savedPrim);
}

void CAD_FileData::PaintSelectedObjects() {
  if (!CurWindow) return;
  const LONG savedObject = m_curObject;
  {
    ListPainter paint(*this, CurWindow);
    for (LONG o : Entries(m_selObjects, false))
      WalkChain(*this, o, [&](LONG k, const CAD_PrimRec& p) {
        if (p.Flags & (PRIM_DELETE | PRIM_HIDE)) return;
        paint.Paint(k, false);
        CAD_PrimRec* rec = PrimAt(k);
        if (rec) rec->Flags |= PRIM_OBJECT;
      });
  }
  SetCurObject(savedObject);
}

void CAD_FileData::PaintDeselectedObjects() {
  if (!CurWindow) return;
  const LONG savedObject = m_curObject, savedPrim = m_curPrim;
  {
    ListPainter paint(*this, CurWindow);
    for (LONG o : Entries(m_objectRepaint, m_reverseRepaint != 0)) {
      // Deleted prims first, drawn so that they are erased; then the live ones.
      WalkChain(*this, o, [&](LONG k, const CAD_PrimRec& p) {
        if (p.Flags & PRIM_DELETE) paint.Paint(k, false);
      });
      WalkChain(*this, o, [&](LONG k, const CAD_PrimRec& p) {
        if (!(p.Flags & (PRIM_DELETE | PRIM_HIDE))) paint.Paint(k, false);
      });
    }
  }
  SetCurObject(savedObject);
  SetCurPrim(savedPrim);
}

LONG CAD_FileData::ResetCancel() {
  const bool any = m_primRepaint.Count() || m_objectRepaint.Count() || m_pointRepaint.Count() ||
                   m_groupRepaint.Count() || m_highlightRepaint.Count() || m_prevSelExternal >= 0;
  m_primRepaint.Clear();
  m_objectRepaint.Clear();
  m_pointRepaint.Clear();
  m_groupRepaint.Clear();
  m_highlightRepaint.Clear();
  m_prevSelExternal = -1;
  m_changedExternal = 0;
  return any ? 1 : 0;
}
