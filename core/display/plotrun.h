// The plotter's way for the commonest prim of a paint, shared by the prim
// painter (drawprim.cpp) and the plotter (plotter.cpp).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/classlib/gdi.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"

// A prim's run of point records (n of them, step bytes apart from at) put
// through the layer transform (x * ratio + offsetX, y * ratio + offsetY)
// and plotted as PolyMoveTo / PolyLineTo into the empty buffer followed by
// FlushPolyBuffer would plot them: the answer is FlushPolyBuffer's. A run
// of any other point than a plain start (first only) or line, or of more
// points than the buffer holds (CAD_POLY_POINTS), answers -1
// with the buffer left empty and nothing drawn. Where the window's plot
// settings are held for the paint, each point is tested against the view
// and mapped to the device as it is read, rather than stored and read
// back for the flush.
int CAD_PlotPlainRun(CAD_WindowData& w, const char* at, size_t step, LONG n, double ratio, double offsetX,
                     double offsetY);
// CAD_PlotPlainRun of a run of two points (n 2), the commonest prim of a
// drawing: a line seen whole goes to the device as a move and a line
// without the run's loop and the buffer's way of drawing it.
int CAD_PlotPlainLine(CAD_WindowData& w, const char* at, size_t step, double ratio, double offsetX, double offsetY);

// A run of n world points (a start and lines) into an empty buffer, as
// the stores of PolyMoveTo and PolyLineTo and FlushPolyBuffer would draw
// it, when the paint holds w's settings and every point lies in the view:
// drawn at once as one device polyline, true. False with nothing drawn and
// the buffer as it was, for the buffer's own way.
bool CAD_PlotSeenRun(CAD_WindowData& w, const double* xs, const double* ys, int n);
// CAD_PlotSeenRun of the five points around an upright box, from
// (left, top) to the right, down, back and up to it again.
bool CAD_PlotSeenBox(CAD_WindowData& w, double left, double top, double right, double bottom);
// Line pieces (kind 0, four values x1 y1 x2 y2) from the first on, each
// drawn as CAD_PlotSeenRun draws a run of its two points, up to the first
// piece of another kind or not seen whole: how many were drawn. The settings
// are asked once for them all.
size_t CAD_PlotSeenLines(CAD_WindowData& w, const char* kinds, const double* values, size_t count);

// The circle or arc of a prim of those records alone (a centre and a
// radius, or a centre, a radius with its sweep and the two angles, each
// record of exactly the code the recorders give it), transformed as the
// paint's decoder transforms it and drawn as DrawArc would draw it, from
// the settings the paint holds: 1. -1 with nothing done while none holds
// w's settings, for a turned, divided or dashed view, for other records,
// and for a curve that PlotArc would divide into points.
int CAD_PlotPlainCurve(CAD_WindowData& w, const char* at, size_t step, LONG n, double ratio, double offsetX,
                       double offsetY);

// The sine and cosine of an angle of up to 64 either way, each within
// 1e-12 of the library's (sin, cos); false with nothing set for any other.
// The plain curves find most of their device points from these, faster
// than the library's and the same points.
bool CAD_NearSinCos(double a, double* s, double* c);

// The device box of a circle about (x, y) of radius rd leaves the device's
// range (in 64 bits: far points convert to the ends of the int range).
inline __attribute__((always_inline)) bool CAD_CircleBoxOutOfRange(int x, int y, int rd) {
  const int64_t X = x, Y = y, R = rd;
  return X + R > kDeviceLimit || X - R < -kDeviceLimit || Y + R > kDeviceLimit || Y - R < -kDeviceLimit;
}

// paintarea::CullRect of w as the paint holds it (CAD_HeldPlotSettings),
// or null while none holds w's settings: the curves and texts of a paint
// test their boxes against it without working it out again.
const double* CAD_HeldCullRect(const CAD_WindowData& w);
// A copy of a record by 16 bytes at a time: the compiler copies a packed
// record by a string move, whose start costs more than the copy of a
// record this size, and a paint copies one with nearly every prim.
template <class T>
inline void CAD_CopyRecord(T* to, const T* from) {
  static_assert(sizeof(T) >= 16 && std::is_trivially_copyable<T>::value, "a record of 16 bytes or more");
  char* d = reinterpret_cast<char*>(to);
  const char* s = reinterpret_cast<const char*>(from);
  for (size_t i = 0; i + 16 <= sizeof(T); i += 16) std::memcpy(d + i, s + i, 16);
  std::memcpy(d + sizeof(T) - 16, s + sizeof(T) - 16, 16);
}

// A number of the hold of w's settings, new at every CAD_HeldPlotSettings
// (never 0), 0 while none holds w's: what a paint keeps while the project's
// tables stay as they are is told apart from another paint's by it.
uint64_t CAD_HeldPaintSerial(const CAD_WindowData& w);

// The texts, circles and arcs of a prim made of those records alone, and a
// dimension with its text, drawn as the outline's way draws them for a
// prim without fill, pattern, link or marks on an unhidden view; -1 with
// nothing done when a record is of another kind (drawprim.cpp).
int CAD_DrawPlainElements(CAD_FileData& f, CAD_WindowData& w, const CAD_PrimRec& prim, const char* at, size_t step,
                          LONG n, double A, double B, int forceText, int erase, int highlight);
// The painter's text of the prim being decoded (drawprim.cpp).
extern char* const CAD_PaintScratchText;

// Whether the points of a run may go straight into the buffer: a device to
// draw on, no record mode and the style drawn. Asked once per stretch of
// plain points; whatever else a prim draws may change the pen, so it is
// asked again after it. Neither printing nor laying dashes here (a
// screen's usual paint), the window suppresses no style: the style's own
// test is left out.
inline bool CAD_Plottable(const CAD_WindowData* w) {
  return CurGdi && !w->m_recordMode && ((w->m_printing | w->m_wysiwygMode) == 0 || !w->IsPlotSuppressed());
}

inline __attribute__((always_inline)) void CAD_WindowData::TakeKeptPen(C_GDI* gdi, short colorId) {
  m_penColor = m_colorCache.rec[colorId];
  CAD_PenWidth = 1;
  // C_GDI::Pen, with the context's field set first: nothing is needed after
  // the selection, so the caller keeps no registers of its own across it.
  if (gdi->m_enabled && gdi->m_dc) {
    const HPEN kept = m_colorCache.pen[colorId];
    gdi->m_pen = kept;
    SelectObject(gdi->m_dc, kept);
  }
}

inline __attribute__((always_inline)) LONG CAD_WindowData::SelectPrimLinePen(short lstyleId, short colorId, int erase,
                                                                             int highlight) {
  if (KeptPenKey(lstyleId, erase, highlight, 1, m_workLayerIdx) == m_keptPenKey) {
    if (colorId == m_penColor.Id) return 0;
    C_GDI* const gdi = CurGdi;
    if (uint16_t(colorId) < 256 && gdi) {
      const HPEN kept = m_colorCache.pen[colorId];
      if (kept && m_colorCache.penType[colorId] == m_lineStyle.LineType) {
        assert(KeptPenHolds(lstyleId));
        TakeKeptPen(gdi, colorId);
        return 0;
      }
    }
  }
  return SelectLinePen(lstyleId, colorId, erase, highlight, 1);
}

// DrawPrim of the project f into w (the current window). Most prims of a
// drawing are plain polylines: such a prim is prepared and drawn here, in a
// frame of its own, as DrawOutlinedPrim would prepare and draw it (that
// frame, which every other prim needs, costs more to set up than such a
// prim costs to draw); so are the prims of circles, arcs and texts alone,
// and dimensions.
// Any other prim, and one whose points turn out not to be plain, goes on
// there. Inline in its entries: CAD_FileData::DrawPrim, and the paint's
// walk of prims without fill, whose constant arguments leave out their
// tests and which would otherwise make a call of its own for every prim.
inline __attribute__((always_inline)) LONG CAD_DrawPrimInto(CAD_FileData& f, CAD_WindowData* w,
                                                            const CAD_PrimRec* primIn, const CAD_PrimExtRec* extIn,
                                                            double A, double B, int forceText, int drawMode,
                                                            int keepFill) {
  if (!primIn || primIn->PointStart < 0 || !w) return 0;
  const CAD_PrimRec& prim = *primIn;
  if (prim.Back != 0 || (extIn && extIn->GradKind != 0) || prim.Pattern != 0 || (prim.Flags & PRIM_LINK))
    return f.DrawOutlinedPrim(primIn, extIn, A, B, forceText, drawMode, keepFill, false);
  if (drawMode == 2) return -1;  // not filled
  const int erase = (prim.Flags & (PRIM_DELETE | PRIM_HIDE)) ? 1 : 0;
  const int highlight = (prim.Flags & (PRIM_SELECT | PRIM_HIGHLIGHT)) ? 1 : 0;
  const int selected = (prim.Flags & PRIM_SELECT) ? 1 : 0;
  w->SelectPrimLinePen(prim.LStyle, prim.Color, erase, highlight);
  const CAD_LStyleStruct& penStyle = *w->GetLineStyleRec();
  const bool marks =
      penStyle.StartPattern != LPAT_NOT || penStyle.MiddlePattern != LPAT_NOT || penStyle.EndPattern != LPAT_NOT;
  w->SelectBrush(0, erase, selected);
  if (!marks && w->GetHiddenMode() == 0 && prim.PointCount > 0 && prim.PointCount < CAD_POLY_POINTS &&
      CAD_Plottable(w)) {
    // Its points straight into the empty buffer; at a point of any other
    // kind, a missing one, or a move after the first, nothing has reached
    // the device yet: the buffer is emptied and the outline's way draws it.
    // The points read in place and counted here, the buffer's count set
    // once: stored at every point, it would be read back at the next.
    const LONG n = prim.PointCount;
    const LONG held = f.m_points.Count() < LONG(f.m_points.m_reach) ? f.m_points.Count() : LONG(f.m_points.m_reach);
    CAD_PolyBufferState& b = CAD_PolyBuffer;
    b.Count = 0;
    b.OutputFlag = 0;
    if (f.m_points.m_region && prim.PointStart <= held - n) {
      const CAD_LayerTransform& lt = f.LayerTransform();
      const char* at = f.m_points.m_region + size_t(prim.PointStart) * f.m_points.m_length;
      const uint32_t code = reinterpret_cast<const CAD_PointRec*>(at)->Code;
      if (code & (CENTER_POINT | TEXT_ORIGIN | SUNPO_START)) {
        // A circle or an arc alone, drawn from the paint's held settings
        // where it can be, as CAD_DrawPlainElements would draw it (its
        // frame costs more than the curve): the decoder's text and
        // dimension left as its own step leaves them.
        if ((code & CENTER_POINT) &&
            CAD_PlotPlainCurve(*w, at, f.m_points.m_length, n, lt.Ratio, lt.OffsetX, lt.OffsetY) >= 0) {
          CAD_PaintScratchText[0] = '\0';
          f.m_paintDecoder.Dimension = 0;
          return 1;
        }
        const int r = CAD_DrawPlainElements(f, *w, prim, at, f.m_points.m_length, n, A, B, forceText, erase, highlight);
        if (r >= 0) return r;
      }
      const int r = n == 2 ? CAD_PlotPlainLine(*w, at, f.m_points.m_length, lt.Ratio, lt.OffsetX, lt.OffsetY)
                           : CAD_PlotPlainRun(*w, at, f.m_points.m_length, n, lt.Ratio, lt.OffsetX, lt.OffsetY);
      if (r >= 0) {
        // The plotter reads nothing of the decoder.
        f.m_paintDecoder.Dimension = 0;
        return r ? 1 : 0;
      }
    }
  }
  return f.DrawOutlinedPrim(primIn, extIn, A, B, forceText, drawMode, keepFill, true);
}

// DrawPrim(&prim, nullptr, view, A, B, 0, 0, 1) into w, the current window:
// the paint's walk draws its prims without fill so.
inline __attribute__((always_inline)) LONG CAD_PaintUnfilledPrim(CAD_FileData& f, CAD_WindowData& w,
                                                                 const CAD_PrimRec& prim, double A, double B) {
  assert(CurWindow == &w);
  return CAD_DrawPrimInto(f, &w, &prim, nullptr, A, B, 0, 0, 1);
}
