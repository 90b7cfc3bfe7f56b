// Painting of external objects in a drawing window: the placeholders of
// objects whose content is not shown (outside wysiwyg mode, in a turned
// view), the laid-out texts, the stretched pictures and the played
// metafiles, the selection handles, the repaint of the object selected
// before and of the object whose format changed, and the box of the text
// and table objects for the metafile output.
//
// Everything is painted in view units: a stored point p of a record on
// window layer L is at (p + origin(L) - origin(D)) x scale(D), D being the
// window's drawing layer, which is the work layer while painting.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/classlib/bmpfile.h"
#include "core/classlib/gdi.h"
#include "core/classlib/metafile.h"
#include "core/database/extplace.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/display/textlayout.h"
#include "platform/windows.h"

namespace {

using extplace::LayerPlace;
using extplace::PlaceOf;

// An object as the painters take it: view centre, width and height.
struct ViewBox {
  double cx, cy, w, h;
};

ViewBox BoxOf(const CAD_ExternalRec& r, const LayerPlace& l, const LayerPlace& d) {
  ViewBox b;
  b.cx = ((r.X1 + r.X2) / 2 + l.ox - d.ox) * d.scale;
  b.cy = ((r.Y1 + r.Y2) / 2 + l.oy - d.oy) * d.scale;
  b.w = (r.X2 - r.X1) * d.scale;
  b.h = (r.Y2 - r.Y1) * d.scale;
  return b;
}

// The box meets the view rectangle (touching its edge counts).
bool InView(CAD_WindowData* w, const ViewBox& b) {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  w->GetViewRect(&x1, &y1, &x2, &y2);
  return x1 <= b.cx + b.w / 2 && b.cx - b.w / 2 <= x2 && y1 <= b.cy + b.h / 2 && b.cy - b.h / 2 <= y2;
}

bool Unrotated(CAD_WindowData* w) { return std::fabs(w->GetDrawAngle()) < 1e-5; }

// The drawing layer made the work layer; its place.
LayerPlace UseDrawLayer(CAD_WindowData* w) {
  LONG d = w->GetDrawLayer();
  w->SetWorkLayer(d);
  return PlaceOf(w, d);
}

// A device rectangle whose edges stay inside 32-bit integers.
bool DeviceFits(int x, int y, int width, int height) {
  const int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  const int64_t v[4] = {int64_t(x) + width, int64_t(x) - width, int64_t(y) + height, int64_t(y) - height};
  for (int64_t e : v)
    if (e <= lo || e >= hi) return false;
  return true;
}

// Top-left corner and size of a box in device units: printer dots while
// printing, else pixels. false when the rectangle would not fit on screen.
bool DeviceRect(CAD_WindowData* w, double cx, double cy, double width, double height, int* x, int* y, int* dw,
                int* dh) {
  if (w->IsPrinting()) {
    w->WorldToPrinter(cx - width / 2, cy + height / 2, x, y);
    w->LengthToPrinter(width, height, dw, dh);
    return true;
  }
  *dw = w->LengthToDevice(width);
  *dh = w->LengthToDevice(height);
  w->WorldToScreen(cx - width / 2, cy + height / 2, x, y, 1);
  return DeviceFits(*x, *y, *dw, *dh);
}

// The text laid out for a text object; shared by every paint.
C_BUFFER& TextBuffer() {
  static C_BUFFER buffer;
  return buffer;
}

// Loading a reference and transferring layers show the changed object at
// once; the model asks for it through its hook.
LONG RepaintChanged(CAD_FileData& f) { return f.PaintChangedExternal(); }
[[maybe_unused]] const bool g_repaintHooked = (CAD_Hooks().paintChangedExternal = RepaintChanged, true);

}  // namespace

// ----- Extents -------------------------------------------------------------

LONG CAD_FileData::GetExternalExtent(double* x1, double* y1, double* x2, double* y2) {
  CAD_WindowData* w = CurWindow;
  if (!w || !x1 || !y1 || !x2 || !y2) return -1;
  LONG result = -1;
  for (LONG i = 0; i < m_externals.Count(); ++i) {
    CAD_ExternalRec r;
    if (!cad::Get(m_externals, i, r)) continue;
    w->SetWorkLayer(r.Layer);
    if (w->GetLayerMode(r.Layer) == CAD_LAYER_HIDDEN || (r.Flag & EXTERNAL_DELETE)) continue;
    if (r.Kind != EXTERNAL_TEXT && r.Kind != EXTERNAL_TABLE) continue;
    if (r.X1 < *x1) *x1 = r.X1;
    if (r.Y1 < *y1) *y1 = r.Y1;
    if (r.X2 > *x2) *x2 = r.X2;
    if (r.Y2 > *y2) *y2 = r.Y2;
    result = 0;
  }
  return result;
}

// ----- The paint passes ----------------------------------------------------

namespace {

// The content of one object by its kind; nothing for a missing file.
// metafileTest: pictures and metafiles stay out of a recorded metafile.
void PaintContent(CAD_FileData& f, const CAD_ExternalRec& r, const ViewBox& b, bool metafileTest) {
  if (r.Flag & EXTERNAL_NOT_FOUND) return;
  const bool recording = metafileTest && CurWindow->IsMetaFile();
  switch (r.Kind) {
    case EXTERNAL_TEXT: f.PaintExternalText(r.Id, b.cx, b.cy, b.w, b.h); break;
    case EXTERNAL_BITMAP:
    case EXTERNAL_JPEG:
    case EXTERNAL_TARGA:
      if (!recording) f.PaintExternalBitmap(r.Id, b.cx, b.cy, b.w, b.h);
      break;
    case EXTERNAL_METAFILE:
      if (!recording) f.PaintExternalMetafile(r.Id, b.cx, b.cy, b.w, b.h);
      break;
    case EXTERNAL_TABLE: f.PaintExternalTable(r.Id, b.cx, b.cy, b.w, b.h); break;
    default: break;
  }
}

}  // namespace

LONG CAD_FileData::PaintExternal(LONG from, LONG to, int /*pass*/) {
  CAD_WindowData* w = CurWindow;
  if (!w) return -1;
  const LayerPlace d = UseDrawLayer(w);
  const LONG drawLayer = w->GetDrawLayer();
  const bool content = (w->GetWysiwygMode() || w->IsPrinting()) && Unrotated(w);
  for (LONG i = from < 0 ? 0 : from; i <= to && i < m_externals.Count(); ++i) {
    CAD_ExternalRec r;
    if (!cad::Get(m_externals, i, r) || (r.Flag & EXTERNAL_DELETE)) continue;
    if (w->GetLayerMode(r.Layer) == CAD_LAYER_HIDDEN) continue;
    const ViewBox b = BoxOf(r, PlaceOf(w, r.Layer), d);
    if (!InView(w, b)) continue;
    w->SetWorkLayer(drawLayer);  // a painter may have read through another layer
    if (!content)
      w->DrawExternal(b.cx, b.cy, b.w, b.h, 1, (r.Flag & EXTERNAL_NOT_FOUND) ? 1 : 0);
    else
      PaintContent(*this, r, b, true);
    if (r.Flag & EXTERNAL_SELECT) w->DrawExternalFrame(b.cx, b.cy, b.w, b.h, 1);
  }
  return 0;
}

LONG CAD_FileData::MarkSelectExternal() {
  CAD_WindowData* w = CurWindow;
  if (!w || m_selExternal < 0) return -1;
  const LayerPlace d = UseDrawLayer(w);
  CAD_ExternalRec r;
  if (!cad::Get(m_externals, m_selExternal, r)) return -1;
  const ViewBox b = BoxOf(r, PlaceOf(w, r.Layer), d);
  if (!InView(w, b) || (r.Flag & EXTERNAL_DELETE)) return -1;
  w->DrawExternalFrame(b.cx, b.cy, b.w, b.h, 1);
  return 0;
}

LONG CAD_FileData::RedrawPrevSelectExternal() {
  CAD_WindowData* w = CurWindow;
  if (!w || m_prevSelExternal < 0) return -1;
  const LayerPlace d = UseDrawLayer(w);
  CAD_ExternalRec r;
  if (!cad::Get(m_externals, m_prevSelExternal, r)) return -1;
  const ViewBox b = BoxOf(r, PlaceOf(w, r.Layer), d);
  if (!InView(w, b)) return -1;
  const int missing = (r.Flag & EXTERNAL_NOT_FOUND) ? 1 : 0;
  if (r.Flag & EXTERNAL_DELETE) {
    w->DrawExternal(b.cx, b.cy, b.w, b.h, 0, missing);
    return 0;
  }
  w->DrawExternalFrame(b.cx, b.cy, b.w, b.h, 0);
  if (w->GetWysiwygMode() && Unrotated(w))
    PaintContent(*this, r, b, false);
  else
    w->DrawExternal(b.cx, b.cy, b.w, b.h, 1, missing);
  return 0;
}

LONG CAD_FileData::PaintChangedExternal() {
  CAD_WindowData* w = CurWindow;
  if (!w || m_changedExternal == 0) return -1;
  const LayerPlace d = UseDrawLayer(w);
  const LONG drawLayer = w->GetDrawLayer();
  const bool content = (w->GetWysiwygMode() || w->IsPrinting()) && Unrotated(w);
  for (LONG i = 0; i < m_externals.Count(); ++i) {
    CAD_ExternalRec r;
    if (!cad::Get(m_externals, i, r) || r.Id != m_changedExternal || (r.Flag & EXTERNAL_DELETE)) continue;
    if (w->GetLayerMode(r.Layer) == CAD_LAYER_HIDDEN) continue;
    const ViewBox b = BoxOf(r, PlaceOf(w, r.Layer), d);
    if (!InView(w, b)) continue;
    w->SetWorkLayer(drawLayer);
    if (!content) {
      w->DrawExternal(b.cx, b.cy, b.w, b.h, 1, (r.Flag & EXTERNAL_NOT_FOUND) ? 1 : 0);
    } else {
      // A table's old cells and texts are wiped before it is drawn again.
      if (r.Kind == EXTERNAL_TABLE && !(r.Flag & EXTERNAL_NOT_FOUND)) w->DrawExternal(b.cx, b.cy, b.w, b.h, 0, 0);
      PaintContent(*this, r, b, false);
    }
    if (r.Flag & EXTERNAL_SELECT) w->DrawExternalFrame(b.cx, b.cy, b.w, b.h, 1);
  }
  return 0;
}

// ----- Contents ------------------------------------------------------------

LONG CAD_FileData::PaintExternalText(LONG id, double cx, double cy, double w, double h) {
  CAD_WindowData* win = CurWindow;
  if (!win) return -1;
  LONG i = FindExternal(id);
  CAD_ExternalRec r;
  if (i < 0 || !cad::Get(m_externals, i, r)) return -1;
  C_BUFFER& buffer = TextBuffer();
  buffer.Init(CAD_EXT_TEXT_MAX);
  if (!buffer.Ptr()) return -1;
  std::memset(buffer.Ptr(), 0, CAD_EXT_TEXT_MAX);
  GetExternalText(id, buffer.Ptr());
  ExternalRectStruct rect{};
  GetExternalTextRect(id, &rect.x1, &rect.y1, &rect.x2, &rect.y2);
  char* laid = dtp::LayoutText(id, buffer.Ptr(), r.Dtp, r.Font, r.Tab, &rect);
  // A colour the project lacks is drawn in colour 1.
  int16_t color = 1;
  CAD_ColorStruct c;
  if (r.Color >= INT16_MIN && r.Color <= INT16_MAX && m_colors.Get(&c, int16_t(r.Color)) == 0) color = int16_t(r.Color);
  const double layerScale = PlaceOf(win, r.Layer).scale;
  win->SelectLinePen(1, color, 0, 0, 1);
  win->SelectTextFont(r.Font, color, 0, 0, layerScale);
  if (laid) win->DrawText(cx, cy, 0.0, w, h, laid, 34, 0, layerScale);
  buffer.Term();
  return 0;
}

LONG CAD_FileData::PaintExternalBitmap(LONG id, double cx, double cy, double w, double h) {
  CAD_WindowData* win = CurWindow;
  if (!win || !CurGdi || !CurGdi->m_enabled || !CurGdi->DC()) return -1;
  HDC dc = CurGdi->DC();
  for (LONG k = 0; k < m_loadedBitmaps.Count(); ++k) {
    const CAD_ExtBitmapRec* e = cad::At<CAD_ExtBitmapRec>(m_loadedBitmaps, k);
    if (!e || e->ExtId != id || !e->Bitmap) continue;
    int x = 0, y = 0, dw = 0, dh = 0;
    if (win->IsPrinting()) {
      // Printer dots on a plain mapping, whatever the page set up.
      int saved = SaveDC(dc);
      SetWindowOrgEx(dc, 0, 0, nullptr);
      SetViewportOrgEx(dc, 0, 0, nullptr);
      SetMapMode(dc, MM_TEXT);
      DeviceRect(win, cx, cy, w, h, &x, &y, &dw, &dh);
      e->Bitmap->StretchDIBits(dc, x, y, dw, dh);
      if (saved > 0) RestoreDC(dc, saved);
    } else if (DeviceRect(win, cx, cy, w, h, &x, &y, &dw, &dh)) {
      e->Bitmap->StretchDIBits(dc, x, y, dw, dh);
    }
  }
  return 0;
}

LONG CAD_FileData::PaintExternalMetafile(LONG id, double cx, double cy, double w, double h) {
  CAD_WindowData* win = CurWindow;
  if (!win || !CurGdi || !CurGdi->m_enabled || !CurGdi->DC()) return -1;
  HDC dc = CurGdi->DC();
  for (LONG k = 0; k < m_loadedMetafiles.Count(); ++k) {
    const CAD_ExtMetaRec* e = cad::At<CAD_ExtMetaRec>(m_loadedMetafiles, k);
    if (!e || e->ExtId != id || !e->Meta) continue;
    int saved = SaveDC(dc);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    int x = 0, y = 0, dw = 0, dh = 0;
    if (DeviceRect(win, cx, cy, w, h, &x, &y, &dw, &dh)) {
      int box[4] = {0, 0, 0, 0}, units = 0;
      e->Meta->Bounds(box, &units);
      const int64_t bw = int64_t(box[2]) - box[0], bh = int64_t(box[3]) - box[1];
      const bool boxed = bw != 0 && bh != 0 && bw <= INT32_MAX && bw >= INT32_MIN && bh <= INT32_MAX && bh >= INT32_MIN;
      // The bounding box fills the frame, its top-left corner at the
      // frame's. A plain metafile has no box: one unit per device unit, and
      // its own window records take over.
      SetWindowExtEx(dc, boxed ? int(bw) : (dw ? dw : 1), boxed ? int(bh) : (dh ? dh : 1), nullptr);
      SetViewportOrgEx(dc, x, y, nullptr);
      SetViewportExtEx(dc, dw ? dw : 1, dh ? dh : 1, nullptr);
      SetWindowOrgEx(dc, boxed ? box[0] : 0, boxed ? box[1] : 0, nullptr);
      e->Meta->Play(dc);
    }
    if (saved > 0) RestoreDC(dc, saved);
  }
  return 0;
}
