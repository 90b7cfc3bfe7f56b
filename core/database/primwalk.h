// One walk over a project's prims through the current window, shared by the
// scans, the selection and the pick (internal to the model and painting):
// the drawing layer fetched once and made the work layer, the layer
// transform set when the prim's layer changes, the common filter, and the
// elements of a prim in order.
#pragma once

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"

#include <vector>

// One walk of the prims of a project through the current window: the
// drawing layer fetched once, the layer transform set when the layer
// changes, the common filter, and the elements of a prim.
class CAD_PrimWalk {
 public:
  CAD_PrimWalk(CAD_FileData& f, bool allowRefer) : f_(f), allowRefer_(allowRefer) {
    LONG d = CurWindow->GetDrawLayer();
    CurWindow->SetWorkLayer(d);
    draw_ = CurWindow->DrawLayer();
    if (draw_.Scale == 0.0) draw_.Scale = 1.0;
  }
  // The prim passes the common filter (its layer transform is then set).
  bool Admit(LONG i, CAD_PrimRec* p) {
    if (f_.GetPrim(i, p) < 0 || (p->Flags & (PRIM_DELETE | PRIM_HIDE))) return false;
    if (!SetLayer(p->Layer)) return false;
    const int mode = Layer().Mode;
    return mode == CAD_LAYER_DRAW || mode == CAD_LAYER_EDIT || (allowRefer_ && mode == CAD_LAYER_REFER);
  }
  bool SetLayer(int16_t layer) {
    if (layer == layerSet_) return layerOk_;
    layerSet_ = layer;
    // The layers a walk meets are read once: prims chosen by place come on
    // their layers in turn.
    if (layer >= 0 && layer < kKept) {
      if (size_t(layer) >= kept_.size()) kept_.resize(size_t(layer) + 1);
      Kept& k = kept_[size_t(layer)];
      if (!k.read) k.ok = f_.WalkLayer(layer, &k.rec), k.read = true;
      keptAt_ = layer;
      layerOk_ = k.ok;
    } else {
      layerOk_ = f_.WalkLayer(layer, &other_);
      keptAt_ = -1;
    }
    if (layerOk_) f_.SetLayerTransform(&draw_, &Layer());
    return layerOk_;
  }
  const CAD_LayerRec& Layer() const { return keptAt_ >= 0 ? kept_[size_t(keptAt_)].rec : other_; }
  const CAD_LayerRec& Draw() const { return draw_; }

  // The elements of a prim in order, numbered from 0; fn(kind, element,
  // number, spline count) returns false to stop. Spline points go to the
  // project's first spline arrays.
  template <class Fn>
  void Elements(const CAD_PrimRec& p, bool envelope, Fn fn, int set = 0) {
    CAD_PrimTransform t;
    LONG first = 0, n = 0;
    const bool env = envelope && p.EnvStart >= 0;
    f_.GetPrimTransform(&p, &first, &n, &t, env ? 1 : 0, 1, 0);
    int& sn = f_.m_snapSplineN[set];
    sn = 0;
    LONG number = 0;
    CAD_DrawElement el;  // built up over the records of one element
    for (LONG k = 0; k < n; ++k) {
      CAD_PointRec rec;
      if (f_.GetPointAt(env ? 1 : 0, first + k, &rec) < 0) break;
      LONG cursor = 0;
      const char kind =
          f_.ApplyPrimTransform(&t, &rec, &cursor, &el, nullptr, &sn, f_.m_snapSplineX[set], f_.m_snapSplineY[set]);
      if (kind == 0) continue;
      if (!fn(kind, el, number++)) return;
    }
  }

 private:
  CAD_FileData& f_;
  bool allowRefer_;
  CAD_LayerRec draw_{};
  struct Kept {
    bool read = false, ok = false;
    CAD_LayerRec rec{};
  };
  static constexpr int kKept = 256;
  std::vector<Kept> kept_;
  CAD_LayerRec other_{};
  int keptAt_ = -1;  // the kept layer Layer() answers, or -1 for other_
  int16_t layerSet_ = -32768;
  bool layerOk_ = false;
};

// Whether candidate i of UnmeasuredCandidates stays one: a prim drawn or
// changed since it was last measured is measured, and stays while its box
// meets the query's (the index offers it whatever its box).
inline bool CAD_MeasuredCandidate(CAD_FileData& f, LONG i, const LONG query[4]) {
  const CAD_PrimRec* p = f.PrimAt(i);
  if (!p || !(p->Flags & PRIM_SET_SIZE)) return true;
  f.RefreshPrimExtent(i);
  p = f.PrimAt(i);
  return p && p->MinX <= query[2] && p->MaxX >= query[0] && p->MinY <= query[3] && p->MaxY >= query[1];
}

// The prims a walk over the rectangle looks at, ascending: the index's
// candidates, or every prim when it can give none.
inline std::vector<LONG> CAD_WalkCandidates(CAD_FileData& f, double l, double b, double r, double t) {
  std::vector<LONG> out;
  if (!f.PrimCandidates(l, b, r, t, out)) {
    out.resize(size_t(f.CountPrim()));
    for (LONG i = 0; i < f.CountPrim(); ++i) {
      f.RefreshPrimExtent(i);  // the box tests that follow need it measured
      out[size_t(i)] = i;
    }
  }
  return out;
}

// A line asked of the memory. GCC 12 drops its builtin in the selection's
// walk, so on x86 the instruction is written out.
inline void CAD_Prefetch(const char* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*p));
#else
  __builtin_prefetch(p);
#endif
}

// The records a walk over ascending candidates comes to next, asked of the
// memory ahead of it: the prims a place chooses lie scattered in the
// tables, where no fetch-ahead of the processor's own finds them. At j the
// prim `ahead` on and the points of the one half as far on (its record
// asked for before). A walk of the records alone spends little on each
// prim: it asks further ahead, so that the memory's answers come in time
// in a project much larger than the caches.
inline void CAD_FetchAhead(CAD_FileData& f, const std::vector<LONG>& cands, size_t j, bool points) {
  const size_t ahead = points ? 16 : 64;
  const C_DIMEXT& prims = f.m_prims;
  const LONG count = prims.m_count;
  if (j + ahead < cands.size()) {
    const LONG k = cands[j + ahead];
    if (k >= 0 && k < count) {
      const char* r = prims.m_region + size_t(k) * prims.m_length;
      CAD_Prefetch(r);
      CAD_Prefetch(r + sizeof(CAD_PrimRec) - 1);  // a record may straddle two lines
    }
  }
  if (!points || j + ahead / 2 >= cands.size()) return;
  const LONG k = cands[j + ahead / 2];
  if (k < 0 || k >= count) return;
  const CAD_PrimRec* p = reinterpret_cast<const CAD_PrimRec*>(prims.m_region + size_t(k) * prims.m_length);
  const C_DIMEXT& pts = f.m_points;
  if (p->PointStart >= 0 && p->PointStart < pts.m_count)
    CAD_Prefetch(pts.m_region + size_t(p->PointStart) * pts.m_length);
}

inline std::vector<LONG> CAD_AllPrims(CAD_FileData& f) {
  std::vector<LONG> out(size_t(f.CountPrim()));
  for (LONG i = 0; i < f.CountPrim(); ++i) out[size_t(i)] = i;
  return out;
}

struct CAD_KeepCurrent {
  CAD_FileData& f;
  LONG object, prim;
  explicit CAD_KeepCurrent(CAD_FileData& file) : f(file), object(file.GetCurObject()), prim(file.GetCurPrim()) {}
  ~CAD_KeepCurrent() {
    f.SetCurObject(object);
    f.SetCurPrim(prim);
  }
};
