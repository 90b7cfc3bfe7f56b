// The frame a font asks for around its texts: a circle, a rectangle or a
// circle with its horizontal diameter, through the current window's plotter.
#include <cmath>

#include "core/classlib/gdi.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The fill of a frame, before its outline so that the outline stays on top.
// A polyline the caller has not flushed yet is drawn first, since the fill
// takes over the point buffer; the output flag keeps what it said.
void BeginFrameFill(CAD_WindowData* w, const CAD_FontStruct* font, int erase, int highlight) {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  int flag = b.OutputFlag;
  if (b.Count > 0) flag |= w->FlushPolyBuffer();
  w->SelectBrush(font->FillColor, erase, highlight);
  w->BeginFill();
  b.OutputFlag = flag;
}

void Turn(double dx, double dy, double c, double s, double cx, double cy, double* x, double* y) {
  *x = cx + dx * c - dy * s;
  *y = cy + dx * s + dy * c;
}

}  // namespace

void CAD_FileData::DrawTextFrame(double x, double y, double angle, double width, double height, int alignment,
                                 const CAD_FontStruct* font, double A, double B, int erase, int highlight) {
  CAD_WindowData* w = CurWindow;
  if (!w || !font) return;
  const int frame = font->Frame;
  if (frame != 1 && frame != 2 && frame != 3 && frame != 5 && frame != 6 && frame != 7) return;
  const bool real = font->SizeType == 1;
  // A real-size font needs the prim layer's scale to size its frame.
  if (real && !(A > 0 && std::isfinite(A))) return;
  const double factor = real ? B / A : B;

  // Texts held within the ratio limits are drawn at their clamped size: the
  // frame follows what the device draws.
  double frameSize = font->FrameSize;
  const double u = w->GetWorkLayerRatio();
  if (w->IsTextRatioClamped() && u > 0) {
    const double sw = w->GetWorkLayerScale();
    auto held = [&](double len) {
      return (real ? double(w->TextLengthToDevice(len * sw)) : double(w->TextPaperLengthToDevice(len))) / u;
    };
    width = held(width);
    height = held(height);
    frameSize = held(frameSize);
  }
  const double m = frameSize * factor;

  double cx = x, cy = y;
  if (alignment & 0x1)
    cx += width / 2;
  else if (alignment & 0x4)
    cx -= width / 2;
  if (alignment & 0x10)
    cy -= height / 2;
  else if (alignment & 0x40)
    cy += height / 2;
  // An upright text (most of them) takes the exact factors of angle 0.
  const double c = angle == 0.0 ? 1.0 : std::cos(angle), s = angle == 0.0 ? 0.0 : std::sin(angle);
  Turn(cx - x, cy - y, c, s, x, y, &cx, &cy);

  if (frame == 2 || frame == 6) {
    const double hw = width / 2 + m, hh = height / 2 + m;
    const double dx[5] = {-hw, hw, hw, -hw, -hw};
    const double dy[5] = {-hh, -hh, hh, hh, -hh};
    double px[5], py[5];
    for (int i = 0; i < 5; ++i) Turn(dx[i], dy[i], c, s, cx, cy, &px[i], &py[i]);
    if (font->FillColor != 0) {
      BeginFrameFill(w, font, erase, highlight);
      w->FillMoveTo(px[0], py[0]);
      for (int i = 1; i < 5; ++i) w->FillLineTo(px[i], py[i]);
      w->EndFill(0);
    }
    // While the style is drawn the five points go straight into the
    // buffer, as PolyMoveTo and PolyLineTo would put them there (the move
    // plots what the buffer held first).
    if (CurGdi && !w->m_recordMode && !w->IsPlotSuppressed()) {
      CAD_PolyBufferState& b = CAD_PolyBuffer;
      if (b.Count > 0) {
        w->PlotPolyBuffer();
        b.Count = 0;
      }
      for (int i = 0; i < 5; ++i) CAD_StorePolyPoint(i == 0 ? CAD_POLY_START : CAD_POLY_LINE, px[i], py[i]);
      return;
    }
    for (int i = 0; i < 5; ++i) {
      if (i == 0)
        w->PolyMoveTo(px[i], py[i]);
      else
        w->PolyLineTo(px[i], py[i]);
    }
    return;
  }
  if (font->FillColor != 0) {
    BeginFrameFill(w, font, erase, highlight);
    w->FillCircle(cx, cy, m, 0);
    w->EndFill(0);
  }
  w->DrawArc(cx, cy, m, 0.0, 0.0, kTwoPi);
  if (frame == 3 || frame == 7) {
    double x1, y1, x2, y2;
    Turn(-m, 0.0, c, s, cx, cy, &x1, &y1);
    Turn(m, 0.0, c, s, cx, cy, &x2, &y2);
    w->PolyMoveTo(x1, y1);
    w->PolyLineTo(x2, y2);
  }
}
