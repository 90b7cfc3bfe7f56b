// The marks of selected points and the highlight lists painted into the
// current window, and the window's passes over them for the current project
// and its reference projects.
#include <cstring>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/display/damage.h"

namespace {

// A point gets a cross when its code holds at least one of these bits. Points whose code has none
// of them are passed over, even when they are in the list.
constexpr uint32_t kVertexRoles = POINT_MOVE | POINT_LINE | POINT_WLINE | RAY_START | CENTER_POINT | TEXT_ORIGIN |
                                  SUNPO_START | SUNPO_END | POINT_POINT | POINT_SPLINE_S | POINT_SPLINE_C |
                                  POINT_SPLINE_E | RAY_END;

// The layer of a prim as this project's walks see it (its own table for the
// current reference project).
bool LayerOf(CAD_FileData& f, CAD_WindowData& w, int16_t layer, CAD_LayerRec* out) {
  // WithReferences sets CurReferFile to the project it is painting, so this address test tells a
  // reference project from the current one. The two look the same layer number up in different
  // tables.
  if (&f == CurReferFile) return f.GetLayerAt(out, layer) >= 0;
  return w.GetLayer(out, layer) >= 0;
}

// One walk serves both marking and erasing: the erase pass draws the same crosses at the same
// places with the background pen.
void PaintPointMarks(CAD_FileData& f, C_DIM& list, bool erase) {
  CAD_WindowData* w = CurWindow;
  if (!w || !CurGdi || list.Count() == 0) return;
  w->ResetGdiCache();
  const LONG d = w->GetDrawLayer();
  w->SetWorkLayer(d);
  CAD_LayerRec draw = w->DrawLayer();
  if (erase)
    w->SelectBackPen();
  else
    w->SelectHighlightPen();
  // Neighbouring entries of one prim share a single lookup. A list not grouped by prim still
  // paints correctly, only with more lookups.
  LONG lastPrim = -1;
  // The start value forces a layer lookup for the first prim. A prim that really had this number
  // would be skipped, because layerOk starts false.
  int16_t layerSet = -32768;
  CAD_LayerRec layer{};
  bool layerOk = false;
  CAD_PrimRec p{};
  for (LONG i = 0; i < list.Count(); ++i) {
    CAD_SelPoint sp;
    if (!cad::Get(list, i, sp) || sp.Point < 0 || sp.Prim < 0) continue;
    if (sp.Prim != lastPrim) {
      if (f.GetPrim(sp.Prim, &p) < 0) break;
      lastPrim = sp.Prim;
    }
    if (p.Layer != layerSet) {
      layerSet = p.Layer;
      layerOk = LayerOf(f, *w, p.Layer, &layer);
      // The transform is set again only when the layer changes, so it must be in place before the
      // points of that layer are mapped below.
      if (layerOk) f.SetLayerTransform(&draw, &layer);
    }
    if (!layerOk || layer.Mode == CAD_LAYER_HIDDEN) continue;
    CAD_PrimTransform t;
    LONG first = 0, n = 0;
    f.GetPrimTransform(&p, &first, &n, &t, 0, 0, 0);
    CAD_PointRec rec;
    // The stored point number counts from the prim's first point. With first 200 and n 4, point 3
    // reads record 203 and point 4 is skipped.
    if (sp.Point >= n || f.GetPointAt(0, first + sp.Point, &rec) < 0) continue;
    double x, y;
    if (f.GetPointXY(&t, &rec, &x, &y) && (rec.Code & kVertexRoles)) w->DrawCrossMark(x, y);
  }
}

void PaintMarked(CAD_FileData& f, C_DIM& list) {
  CAD_WindowData* w = CurWindow;
  if (!w || !CurGdi || list.Count() == 0) return;
  // The current object and prim are put back at the end, so the caller keeps its place whatever
  // the drawing does to them.
  const LONG keepObject = f.GetCurObject(), keepPrim = f.GetCurPrim();
  w->ResetGdiCache();
  w->SetWorkLayer(w->GetDrawLayer());
  CAD_LayerRec draw = w->DrawLayer();
  int view[4];
  w->GetViewRect(&view[0], &view[1], &view[2], &view[3]);
  // The same rectangle serves the overlap test and DrawPrim, so it is widened before either uses
  // it.
  paintarea::WidenView(*w, view);
  const LONG keepFill = f.IsSolidHighlight(1);
  int16_t layerSet = -32768;
  CAD_LayerRec layer{};
  bool layerOk = false;
  for (LONG i = 0; i < list.Count(); ++i) {
    LONG index;
    std::memcpy(&index, list.Ptr(i), sizeof index);
    CAD_PrimRec p;
    CAD_PrimExtRec x;
    // Prims and their extension records are parallel arrays under one index. An entry missing from
    // either is skipped and the pass goes on.
    if (index < 0 || !cad::Get(f.m_prims, index, p) || !cad::Get(f.m_primExts, index, x)) continue;
    if (p.Layer != layerSet) {
      layerSet = p.Layer;
      layerOk = LayerOf(f, *w, p.Layer, &layer);
      if (layerOk) f.SetLayerTransform(&draw, &layer);
    }
    if (!layerOk || layer.Mode == CAD_LAYER_HIDDEN) continue;
    if (!f.IsPrimRectOverlap(&p, view[0], view[1], view[2], view[3])) continue;
    f.DrawPrim(&p, &x, view, layer.Scale, draw.Scale, 0, 0, keepFill);
  }
  f.SetCurObject(keepObject);
  f.SetCurPrim(keepPrim);
}

// The pass on the current project, then on each of its reference projects
// with that one made the current reference project.
template <class Fn>
void WithReferences(CAD_FileData& f, CAD_WindowData& w, Fn fn) {
  fn(f);
  // A negative value ends the pass after the project itself.
  if (f.GetCurRefer() < 0) return;
  CAD_FileData* const saved = CurReferFile;
  if (f.StartRefer() == 0) {
    while (CAD_FileData* r = f.NextRefer()) {
      CurReferFile = r;
      fn(*r);
    }
    f.EndRefer();
  }
  // Restored on both outcomes of StartRefer, so later layer lookups do not take the last reference
  // project for the current one.
  CurReferFile = saved;
  (void)w;
}

}  // namespace

void CAD_FileData::PaintSelectPoints() { PaintPointMarks(*this, m_selPoints, false); }
void CAD_FileData::PaintErasedPoints() { PaintPointMarks(*this, m_pointRepaint, true); }
void CAD_FileData::PaintHighlightList() { PaintMarked(*this, m_highlights); }
void CAD_FileData::PaintHighlightRepaint() { PaintMarked(*this, m_highlightRepaint); }

// Point marks are painted for the current project only, whereas the highlight passes below also
// visit its reference projects.
void CAD_WindowData::PaintSelectPoints() {
  if (!CurFile || !CurGdi) return;
  CurFile->PaintSelectPoints();
  m_rubberShown = 0;
}

void CAD_WindowData::PaintResetPoints() {
  if (!CurFile || !CurGdi) return;
  CurFile->PaintErasedPoints();
  m_rubberShown = 0;
}

void CAD_WindowData::PaintHighlight() {
  if (!CurFile || !CurGdi) return;
  // The callback runs on each project in turn, so each paints its own highlight list.
  WithReferences(*CurFile, *this, [](CAD_FileData& f) { f.PaintHighlightList(); });
  m_rubberShown = 0;
}

void CAD_WindowData::PaintRestored() {
  if (!CurFile || !CurGdi) return;
  WithReferences(*CurFile, *this, [](CAD_FileData& f) { f.PaintHighlightRepaint(); });
  m_rubberShown = 0;
}
