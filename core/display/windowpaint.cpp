// The paint passes of a drawing window: the full paint of the current
// project's prims and external objects, the incremental paint of what was
// added since, the passes over the selection and repaint lists, the
// reference projects underneath, the background and the paper frame, and
// the visibility bits that let a repaint of an unchanged view skip prims
// that drew nothing.
#include <cstring>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/colortable.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace {

COLORREF SystemRgb(LONG id) { return static_cast<COLORREF>(SystemColorTable.GetRgb(static_cast<int16_t>(id))); }

// Prims and external objects from the painted counts on (or all of them),
// in the order the external display mode gives; the counts then follow.
void PaintProject(CAD_WindowData& w, CAD_FileData& f, bool fromPainted) {
  const LONG prims = f.CountPrim(), externals = f.CountExternal();
  const LONG firstPrim = fromPainted ? w.m_paintedPrims : 0;
  const LONG firstExternal = fromPainted ? w.m_paintedExternals : 0;
  const char mode = fromPainted ? 2 : 1;
  auto paintExternals = [&] {
    if (firstExternal < externals) f.PaintExternal(firstExternal, externals - 1, mode);
    w.m_paintedExternals = externals;
  };
  auto paintPrims = [&] {
    f.PaintPrims(firstPrim, prims - 1, mode);
    w.m_paintedPrims = prims;
  };
  // External objects lie under the prims unless the switch puts them on top.
  if (DisplaySwitches.m_externalDispMode) {
    paintExternals();
    paintPrims();
  } else {
    paintPrims();
    paintExternals();
  }
  if (DisplaySwitches.m_gridDispMode == 0) {
    w.PaintPaperFrame();
    w.PaintGrid();
  }
  w.m_rubberShown = 0;
}

// A full paint hands its device calls to the device worker while it goes on
// with the next prims (off when printing, when the context records, with
// one processor or TEKUMA_PAINT_THREADS=1, and for a few paints after one
// that the worker did not shorten); its end waits for the worker, so that
// the caller finds the pixels finished.
struct DeferredPaint {
  HDC dc = nullptr;
  explicit DeferredPaint(HDC h) {
    // (Within a paint the view already hands over, it goes on as it is.)
    if (h && !TekumaDeferring(h) && TekumaDeferralPays() && TekumaBeginDeferredPaint(h)) dc = h;
  }
  ~DeferredPaint() {
    if (dc) TekumaEndDeferredPaint(dc);
  }
};

}  // namespace

// ----- Full and incremental paint -----

void CAD_WindowData::Paint() {
  if (!CurFile || !CurGdi) return;
  DeferredPaint deferred(m_printing ? nullptr : CurGdi->DC());
  if (!m_printing) PaintNew();
  PaintProject(*this, *CurFile, false);
}

void CAD_WindowData::PaintNew() {
  if (!CurFile || !CurGdi) return;
  PaintProject(*this, *CurFile, true);
}

// ----- Selection and repaint lists -----
// Painting over the screen destroys the rubber bands drawn by exclusive-or.

void CAD_WindowData::PaintPending1() {
  if (!CurFile || !CurGdi) return;
  CurFile->PaintSelectGroups();
  m_rubberShown = 0;
}

void CAD_WindowData::PaintPending2() {
  if (!CurFile || !CurGdi) return;
  CurFile->PaintSelectedObjects();
  m_rubberShown = 0;
}

void CAD_WindowData::PaintPending3() {
  if (!CurFile || !CurGdi) return;
  CurFile->PaintSelectedPrims();
  m_rubberShown = 0;
}

void CAD_WindowData::PaintPending4() {
  if (!CurFile || !CurGdi) return;
  CurFile->PaintResetGroups();
  m_rubberShown = 0;
}

void CAD_WindowData::PaintPending5() {
  if (!CurFile || !CurGdi) return;
  CurFile->PaintDeselectedObjects();
  m_rubberShown = 0;
}

void CAD_WindowData::PaintPending6() {
  if (!CurFile || !CurGdi) return;
  CurFile->PaintDeselectedPrims();
  m_rubberShown = 0;
}

LONG CAD_WindowData::ResetCancel() {
  if (!CurFile) return 0;
  CurFile->ResetCancel();
  return 1;
}

void CAD_WindowData::PaintChanges() {
  CAD_FileData* f = CurFile;
  if (!f || !CurGdi) return;
  // The rubber bands and the cursor figure are taken away first.
  PaintRubber();
  HideCursorMark();
  f->RedrawPrevSelectExternal();
  PaintPending4();
  PaintPending5();
  PaintPending6();
  PaintResetPoints();
  PaintRestored();
  f->MarkSelectExternal();
  PaintPending1();
  PaintPending2();
  PaintPending3();
  PaintSelectPoints();
  PaintHighlight();
  PaintNew();
}

// ----- Reference projects -----

void CAD_WindowData::PaintRefer() {
  CAD_FileData* f = CurFile;
  if (!f || !CurGdi || f->GetCurRefer() < 0) return;
  CAD_FileData* const saved = CurReferFile;
  m_referMode = 1;
  if (f->StartRefer() == 0) {
    // The iteration's start sets reference mode; painting reads every layer
    // through the window's first one and the reference's own styles.
    while (CAD_FileData* r = f->NextRefer()) {
      CurReferFile = r;
      m_referMode = 1;
      if (DisplaySwitches.m_externalDispMode && r->CountExternal() > 0) r->PaintExternal(0, r->CountExternal() - 1, 3);
      r->PaintPrims(0, r->CountPrim() - 1, 3);
    }
    f->EndRefer();
  }
  m_referMode = 0;
  CurReferFile = saved;
}

// ----- Background, paper frame and pens -----

void CAD_WindowData::FillBack(int x1, int y1, int x2, int y2) {
  if (!CurGdi) return;
  CurGdi->Brush(Brush.Create(SystemRgb(m_backColorId)));
  CurGdi->RectFill(x1, y1, x2, y2);
  CurGdi->Brush(Brush.Window());
  m_brushColor.Id = -1;
  m_brushSource = -1;
}

void CAD_WindowData::PaintPaperFrame() {
  if (!m_paperFrameShown || !CurGdi) return;
  const LONG d = GetDrawLayer();
  CAD_LayerRec draw;
  // The drawing layer's own record, also in reference mode.
  if (d < 0 || !cad::Get(m_layers, d, draw) || draw.Name[0] == '\0') return;
  SetWorkLayer(d);
  int view[4];
  GetViewRect(&view[0], &view[1], &view[2], &view[3]);
  CurGdi->Pen(Pen.Create(1, 1, m_paperFrameColor));
  m_penColor.Id = -1;
  const double s = draw.Scale;
  const double w = draw.Width / 2, l = draw.Length / 2, ox = draw.OriginX, oy = draw.OriginY;
  const double cx[5] = {-w - ox, w - ox, w - ox, -w - ox, -w - ox};
  const double cy[5] = {-l - oy, -l - oy, l - oy, l - oy, -l - oy};
  const LONG wysiwyg = m_wysiwygMode;
  const int32_t penWidth = CAD_PenWidth;
  const CAD_LStyleStruct style = m_lineStyle;
  m_wysiwygMode = 0;
  CAD_PenWidth = 1;
  // A plain solid line whatever style the prims last used.
  m_lineStyle.LineType = 1;
  m_lineStyle.Flags = 0;
  PolyMoveTo(cx[0] * s, cy[0] * s);
  for (int i = 1; i < 5; ++i) PolyLineTo(cx[i] * s, cy[i] * s);
  FlushPolyBuffer();
  m_wysiwygMode = wysiwyg;
  CAD_PenWidth = penWidth;
  m_lineStyle = style;
  CurGdi->Pen(Pen.Black());
}

void CAD_WindowData::SelectHighlightPen() {
  if (!CurGdi) return;
  CurGdi->Pen(Pen.Black());
  CurGdi->Pen(Pen.Create(1, 1, SystemRgb(m_highlightColorId)));
  m_penColor.Id = -1;
}

void CAD_WindowData::SelectBackPen() {
  if (!CurGdi) return;
  CurGdi->Pen(Pen.Black());
  CurGdi->Pen(Pen.Create(1, 1, SystemRgb(m_backColorId)));
  m_penColor.Id = -1;
}

void CAD_WindowData::SetXorMode() {
  if (!CurGdi) return;
  CurGdi->DrawMode(R2_XORPEN);
  CurGdi->Pen(Pen.Black());
  m_penColor.Id = -1;
}

void CAD_WindowData::SetCopyMode() {
  if (!CurGdi) return;
  CurGdi->DrawMode(R2_COPYPEN);
  CurGdi->Pen(Pen.Black());
  m_penColor.Id = -1;
}

// ----- Cursor figure and base-point mark -----
// Both are drawn by exclusive-or: drawing again at the same point takes
// them away. Device lines end before their last pixel.

void CAD_WindowData::ShowCursorMark(double x, double y) {
  ShowBasePointMark();
  if (m_cursorShown) return;
  DrawCursorMark(x, y);
  m_cursorShown = 1;
}

void CAD_WindowData::HideCursorMark() {
  HideBasePointMark();
  if (!m_cursorShown) return;
  DrawCursorMark(m_cursorX, m_cursorY);
  m_cursorShown = 0;
}

void CAD_WindowData::DrawCursorMark(double x, double y) {
  if (m_cursorType == 0 || !CurGdi) return;
  const LONG d = GetDrawLayer();
  if (d < 0) return;
  SetWorkLayer(d);
  SetXorMode();
  int px = 0, py = 0;
  WorldToScreen(x, y, &px, &py, 0);
  CurGdi->Pen(Pen.Create(1, 1, m_drawXorColor));
  if (m_cursorType == 1) {
    CurGdi->Move(px, 0);
    CurGdi->Line(px, m_clientHeight);
    // The horizontal line in two pieces, so that no pixel is drawn twice.
    CurGdi->Move(0, py);
    CurGdi->Line(px, py);
    CurGdi->Move(px + 1, py);
    CurGdi->Line(m_clientWidth, py);
  } else if (m_cursorType == 2) {
    const int c = DisplaySwitches.m_cursorLength;
    CurGdi->Move(px, py - c);
    CurGdi->Line(px, py + c + 1);
    CurGdi->Move(px - c, py);
    CurGdi->Line(px, py);
    CurGdi->Move(px + 1, py);
    CurGdi->Line(px + c + 1, py);
  }
  m_cursorX = x;
  m_cursorY = y;
  SetCopyMode();
}

void CAD_WindowData::ShowBasePointMark() {
  CAD_FileData* f = CurFile;
  if (m_baseMarkShown || !f) return;
  CAD_FileData* from = nullptr;
  if (f->m_pickMarkKind)
    from = f;
  else if (CurReferFile && CurReferFile->m_pickMarkKind)
    from = CurReferFile;
  // Marked shown only when drawn: hiding a mark that was never drawn would
  // leave one on the screen.
  if (!from || !CurGdi || GetDrawLayer() < 0) return;
  DrawBasePointMark(from->m_pickBaseX, from->m_pickBaseY);
  m_baseMarkShown = 1;
}

void CAD_WindowData::HideBasePointMark() {
  if (!m_baseMarkShown) return;
  DrawBasePointMark(m_baseMarkX, m_baseMarkY);
  m_baseMarkShown = 0;
}

void CAD_WindowData::DrawBasePointMark(double x, double y) {
  if (!CurGdi) return;
  const LONG d = GetDrawLayer();
  if (d < 0) return;
  SetWorkLayer(d);
  SetXorMode();
  CurGdi->Pen(Pen.Create(1, 1, m_drawXorColor));
  int px = 0, py = 0;
  WorldToScreen(x, y, &px, &py, 0);
  CurGdi->Move(px - 4, py - 4);
  CurGdi->Line(px + 5, py + 5);
  CurGdi->Move(px + 4, py - 4);
  CurGdi->Line(px, py);
  CurGdi->Move(px - 4, py + 4);
  CurGdi->Line(px, py);
  m_baseMarkX = x;
  m_baseMarkY = y;
  SetCopyMode();
}

// ----- Rubber-band pens and texts -----

void CAD_WindowData::SetRubberBandMode(LONG on) {
  m_rubberMode = on;
  if (!on && CurGdi) CurGdi->Pen(Pen.Black());
}

void CAD_WindowData::SelectRubberPen() {
  if (!CurGdi) return;
  CurGdi->Pen(Pen.Black());
  CurGdi->Pen(Pen.Create(1, 1, m_rubberXorColor));
  m_penColor.Id = -1;
}

void CAD_WindowData::SelectDottedRubberPen() {
  if (!CurGdi) return;
  CurGdi->Pen(Pen.Black());
  CurGdi->Pen(Pen.Create(3, 1, m_rubberXorColor));
  m_penColor.Id = -1;
}

LONG CAD_WindowData::SetRubberTextColor(int xorMode) {
  const COLORREF back = SystemRgb(m_backColorId);
  if (!xorMode) {
    if (CurGdi) CurGdi->TextColor(back);
    return m_backColorId;
  }
  int16_t dr = 0, dg = 0, db = 0;
  CustmData.GetRubColorDelta(&dr, &dg, &db);
  const COLORREF c = RGB((GetRValue(back) - dr) & 0xFF, (GetGValue(back) - dg) & 0xFF, (GetBValue(back) - db) & 0xFF);
  if (CurGdi) CurGdi->TextColor(c);
  return CustmData.GetRubColor();
}
