// External objects: the records of pictures, metafiles, texts and tables
// placed on a layer, their insertion, deletion, moves and layer changes,
// the selection and the hit tests of the selected object's frame.
//
// External objects are not undone: every change takes effect for good and
// no undo stamp is written. Each change writes its log line first (the
// insert after it, with the new id).
#include <cmath>
#include <cstring>

#include "core/database/cmdlog.h"
#include "core/database/extplace.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

int (*CAD_ResetSelectItemHook)() = nullptr;

namespace {

using extplace::LayerPlace;
using extplace::PlaceOf;

LONG ModeOf(CAD_WindowData* w, LONG index) {
  CAD_LayerRec l;
  return w && w->GetLayer(&l, index) == 0 ? l.Mode : -1;
}

using extplace::ViewX;
using extplace::ViewY;

inline bool Within(double v, double lo, double hi) { return lo <= v && v <= hi; }

// External objects are not undone: a change marks record i deleted and
// appends a changed copy under the same id, which takes over the selection.
template <class Change>
LONG ReplaceExternal(CAD_FileData& f, LONG i, Change change) {
  CAD_ExternalRec copy;
  if (!cad::Get(f.m_externals, i, copy)) return -1;
  LONG n = f.m_externals.Count();
  if (!f.m_externals.Ptr(n)) {  // reserve the new record before changing the old one
    f.m_externals.Count(n);
    return -1;
  }
  f.m_externals.Count(n);
  CAD_ExternalRec* old = cad::At<CAD_ExternalRec>(f.m_externals, i);
  old->Flag |= EXTERNAL_DELETE;
  bool selected = (old->Flag & EXTERNAL_SELECT) != 0;
  if (selected) {
    old->Flag &= static_cast<uint16_t>(~EXTERNAL_SELECT);
    f.m_prevSelExternal = i;
  }
  copy.Flag &= static_cast<uint16_t>(~(EXTERNAL_DELETE | EXTERNAL_SELECT));
  change(copy);
  if (selected) {
    copy.Flag |= EXTERNAL_SELECT;
    f.m_selExternal = n;
  }
  cad::Append(f.m_externals, copy);
  f.SetEdited();
  return 0;
}

}  // namespace

LONG CAD_FileData::FindExternal(LONG id) {
  for (LONG i = 0; i < m_externals.Count(); ++i) {
    const CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, i);
    if (r && r->Id == id && !(r->Flag & EXTERNAL_DELETE)) return i;
  }
  return -1;
}

LONG CAD_FileData::InsertExternal(int16_t kind, double x1, double y1, double x2, double y2) {
  LONG result = -1;
  LONG layer = CurWindow ? CurWindow->FindDrawLayer() : -1;
  if (layer >= 0) {
    CAD_ExternalRec r;
    std::memset(&r, 0, sizeof r);
    r.Id = m_externalIdCounter + 1;
    r.Kind = kind;
    r.Layer = static_cast<int16_t>(layer);
    r.X1 = x1;
    r.Y1 = y1;
    r.X2 = x2;
    r.Y2 = y2;
    if (cad::Append(m_externals, r) >= 0) {
      m_externalIdCounter = r.Id;
      result = r.Id;
      SetEdited();
    }
  }
  APP_WriteLog(1, "Insert External:PRJID=%ld, ExtType=%hd, x1=%f, y1=%f, x2=%f, y2=%f, ExtId=%ld", m_fileId, kind, x1,
               y1, x2, y2, result);
  return result;
}

LONG CAD_FileData::DeleteExternal(LONG id) {
  APP_WriteLog(1, "Delete External:PRJID=%ld, ExtId=%ld", m_fileId, id);
  LONG i = FindExternal(id);
  if (i < 0) return -1;
  CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, i);
  r->Flag |= EXTERNAL_DELETE;
  if (i == m_selExternal) {
    r->Flag &= static_cast<uint16_t>(~EXTERNAL_SELECT);
    m_prevSelExternal = i;
  }
  // The cells of a deleted table are not saved.
  if (r->Kind == EXTERNAL_TABLE) {
    for (LONG c = 0; c < m_tableCells.Count(); ++c) {
      CAD_TableCellRec* cell = cad::At<CAD_TableCellRec>(m_tableCells, c);
      if (cell && cell->ExtId == id) cell->ExtId = 0;
    }
  }
  SetEdited();
  return 0;
}

LONG CAD_FileData::MoveExternal(LONG id, double x1, double y1, double x2, double y2) {
  APP_WriteLog(1, "Move External:PRJID=%ld, ExtId=%ld, x1=%f, y1=%f, x2=%f, y2=%f", m_fileId, id, x1, y1, x2, y2);
  // The rectangle is given through the drawing layer: no window, no move.
  if (!CurWindow) return -1;
  LayerPlace d = PlaceOf(CurWindow, CurWindow->GetDrawLayer());
  LONG i = FindExternal(id);
  if (i < 0) return -1;
  return ReplaceExternal(*this, i, [&](CAD_ExternalRec& copy) {
    LayerPlace l = PlaceOf(CurWindow, copy.Layer);
    copy.X1 = x1 + d.ox - l.ox;
    copy.X2 = x2 + d.ox - l.ox;
    copy.Y1 = y1 + d.oy - l.oy;
    copy.Y2 = y2 + d.oy - l.oy;
  });
}

LONG CAD_FileData::SetExternalLayer(LONG id) {
  APP_WriteLog(1, "External Layer:PRJID=%ld, ExtId=%ld", m_fileId, id);
  // Without a drawing layer there is no layer to move to.
  LONG layer = CurWindow ? CurWindow->FindDrawLayer() : -1;
  if (layer < 0) return -1;
  LONG i = FindExternal(id);
  if (i < 0) return -1;
  return ReplaceExternal(*this, i, [&](CAD_ExternalRec& copy) { copy.Layer = static_cast<int16_t>(layer); });
}

LONG CAD_FileData::GetExternal(CAD_ExternalRec* out, LONG id) {
  LONG i = FindExternal(id);
  CAD_ExternalRec r;
  if (i < 0 || !out || !cad::Get(m_externals, i, r)) return -1;
  // Shifted into the drawing layer, not scaled (no window: as stored).
  if (CurWindow) {
    LayerPlace d = PlaceOf(CurWindow, CurWindow->GetDrawLayer());
    LayerPlace l = PlaceOf(CurWindow, r.Layer);
    r.X1 = r.X1 - d.ox + l.ox;
    r.X2 = r.X2 - d.ox + l.ox;
    r.Y1 = r.Y1 - d.oy + l.oy;
    r.Y2 = r.Y2 - d.oy + l.oy;
  }
  *out = r;
  return 0;
}

LONG CAD_FileData::GetExternalType(LONG id) {
  LONG i = FindExternal(id);
  if (i < 0) return -1;
  return cad::At<CAD_ExternalRec>(m_externals, i)->Kind;
}

LONG CAD_FileData::GetExternalId(LONG index) {
  const CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, index);
  if (!r || (r->Flag & EXTERNAL_DELETE)) return -1;
  return r->Id;
}

LONG CAD_FileData::GetSelectExternal() {
  const CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, m_selExternal);
  return r ? r->Id : 0;
}

LONG CAD_FileData::ResetSelectExternal() {
  m_prevSelExternal = m_selExternal;
  LONG result = -1;
  CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, m_selExternal);
  if (r) {
    r->Flag &= static_cast<uint16_t>(~EXTERNAL_SELECT);
    result = 0;
  }
  m_selExternal = -1;
  return result;
}

LONG CAD_FileData::SelectExternal(double x, double y) {
  CAD_WindowData* w = CurWindow;
  if (!w) return 0;
  ResetSelectExternal();
  LONG drawLayer = w->GetDrawLayer();
  LayerPlace d = PlaceOf(w, drawLayer);
  w->SetWorkLayer(drawLayer);
  LONG hit = 0;
  LONG lastLayer = -1;
  LayerPlace l;
  LONG mode = -1;
  for (LONG i = m_externals.Count() - 1; i >= 0; --i) {
    CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, i);
    if (!r || (r->Flag & EXTERNAL_DELETE)) continue;
    if (r->Layer != lastLayer) {
      lastLayer = r->Layer;
      l = PlaceOf(w, r->Layer);
      mode = ModeOf(w, r->Layer);
    }
    if (mode != CAD_LAYER_DRAW && mode != CAD_LAYER_EDIT) continue;
    if (Within(x, ViewX(r->X1, l, d), ViewX(r->X2, l, d)) && Within(y, ViewY(r->Y1, l, d), ViewY(r->Y2, l, d))) {
      r->Flag |= EXTERNAL_SELECT;
      m_selExternal = i;
      hit = r->Id;
      break;
    }
  }
  if (hit) {
    ResetSelectPrim();
    ResetSelectObject();
    ResetSelectGroup();
    ResetSelectPoint();
    if (CAD_ResetSelectItemHook) CAD_ResetSelectItemHook();
  }
  return hit;
}

LONG CAD_FileData::TouchExternalFrame(double x, double y) {
  m_selVLine = m_selCellColumn = m_selCellRow = -1;
  CAD_WindowData* w = CurWindow;
  CAD_ExternalRec r;
  if (!w || !cad::Get(m_externals, m_selExternal, r) || (r.Flag & EXTERNAL_DELETE)) return 0;
  LayerPlace l = PlaceOf(w, r.Layer);
  LayerPlace d = PlaceOf(w, w->GetDrawLayer());
  double m = w->GetPickMargin();
  double x1 = ViewX(r.X1, l, d), x2 = ViewX(r.X2, l, d);
  double y1 = ViewY(r.Y1, l, d), y2 = ViewY(r.Y2, l, d);
  LONG result = Within(x, x1, x2) && Within(y, y1, y2) ? 9 : 0;
  // The handles in their numbered order; a later one overrides an earlier.
  double mx = (r.X1 + r.X2) / 2, my = (r.Y1 + r.Y2) / 2;
  const double handles[8][2] = {{r.X1, r.Y2}, {mx, r.Y2}, {r.X2, r.Y2}, {r.X2, my},
                                {r.X2, r.Y1}, {mx, r.Y1}, {r.X1, r.Y1}, {r.X1, my}};
  for (int k = 0; k < 8; ++k) {
    double hx = ViewX(handles[k][0], l, d), hy = ViewY(handles[k][1], l, d);
    if (Within(x, hx - m, hx + m) && Within(y, hy - m, hy + m)) result = k + 1;
  }
  if (r.Kind != EXTERNAL_TABLE || (result != 0 && result != 9) || !Within(x, x1 - m, x2 + m) || !Within(y, y1, y2))
    return result;
  // The lines and cells of a table: the cells of row 0 are its columns; the
  // cell of row 1, column 0 stands for its right edge.
  double e = r.X1;
  LONG columns = 0;
  for (LONG c = 0; c < m_tableCells.Count(); ++c) {
    const CAD_TableCellRec* cell = cad::At<CAD_TableCellRec>(m_tableCells, c);
    if (!cell || cell->ExtId != r.Id) continue;
    if (cell->Row != 0 && cell->Clm == 1) break;
    bool rightEdge = cell->Row == 1 && cell->Clm == 0;
    if (cell->Row != 0 && !rightEdge) continue;
    double cw = (r.X2 - r.X1) * cell->W;
    double ex = ViewX(e, l, d);
    if (Within(x, ex - m, ex + m)) {
      m_selVLine = static_cast<int16_t>(rightEdge ? columns : cell->Clm);
      return 10;
    }
    if (Within(x, ex, ViewX(e + cw, l, d))) {
      m_selCellColumn = cell->Clm;
      double t = std::trunc(y2 - y);
      double rowHeight = (r.Y2 - r.Y1) * cell->H * d.scale;
      double row = rowHeight != 0.0 ? std::trunc(t / rowHeight) : NAN;
      // A damaged cell (no height) names no row.
      if (std::isfinite(row) && row >= -32768.0 && row <= 32767.0) m_selCellRow = static_cast<int16_t>(row);
    }
    e += cw;
    if (cell->Row == 0) columns = cell->Clm + 1;
  }
  return result;
}

// The object's rectangle in the drawing layer's view units, for the text
// layout that flows round it and the painters.
LONG CAD_FileData::GetExternalTextRect(LONG id, double* x1, double* y1, double* x2, double* y2) {
  CAD_WindowData* w = CurWindow;
  CAD_ExternalRec r;
  if (!w || GetExternal(&r, id) != 0) return -1;
  const double s = PlaceOf(w, w->GetDrawLayer()).scale;
  if (x1) *x1 = r.X1 * s;
  if (y1) *y1 = r.Y1 * s;
  if (x2) *x2 = r.X2 * s;
  if (y2) *y2 = r.Y2 * s;
  return 0;
}
