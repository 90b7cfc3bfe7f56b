// A drawing window onto a white memory canvas for the plotter and curve
// tests: one drawing layer of scale 1 whose 180 mm square sheet fills a
// client area of 200 x 200 pixels at zoom 1, so that a world unit is one
// pixel (times the zoom) and the world origin sits at the client's centre.
// The canvas is larger than the client area: whatever reaches the canvas
// beyond the client was not clipped to the view.
#pragma once

#include <cstring>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "platform/gdi/tests/canvas.h"

namespace plotfix {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

struct PlotWindow {
  Canvas canvas;
  C_GDI gdi;
  CAD_WindowData w;

  explicit PlotWindow(double zoom = 1.0, int canvasSize = 300, int client = 200) : canvas(canvasSize, canvasSize) {
    Color.GetColor();
    gdi.DC(canvas.dc);
    gdi.Init();
    w.Init();
    CAD_LayerRec l;
    std::memset(&l, 0, sizeof l);
    std::strcpy(l.Name, "layer");
    l.Mode = 1;
    l.Scale = 1.0;
    l.Width = 180.0;
    l.Length = 180.0;
    l.DisplayRatio = 1.0;
    std::memcpy(w.m_layers.Add(), &l, sizeof l);
    w.SetDrawLayer(0);
    w.SetWorkLayer(0);
    w.m_zoom = zoom;
    w.m_wysiwygMode = 0;
    w.SetDrawSize(client, client);
    int x1, y1, x2, y2;
    w.GetViewRect(&x1, &y1, &x2, &y2);
    std::memset(&w.m_lineStyle, 0, sizeof w.m_lineStyle);
    w.m_lineStyle.Id = 1;
    w.m_lineStyle.LineType = 1;
    w.m_lineStyle.SizeType = 1;
    w.m_circleDivCount = 36;
    CAD_PolyBuffer.Count = 0;
    CAD_PolyBuffer.OutputFlag = 0;
    CAD_PenWidth = 1;
    CAD_PolyBuffer.DashIndex = 1;
    CAD_PolyBuffer.DashCarry = 0.0;
    CAD_OutputRecords().Clear();
    CurGdi = &gdi;
  }
  ~PlotWindow() {
    CurGdi = nullptr;
    CAD_PolyBuffer.Count = 0;
    CAD_OutputRecords().Clear();
    w.Release();
  }

  // Device pixel of a world point.
  POINT Dev(double x, double y) {
    POINT p;
    w.PlotToDevice(x, y, &p);
    return p;
  }
  bool Black(int x, int y) const { return canvas.At(x, y) == kBlack; }
  bool BlackAt(double x, double y) {
    POINT p = Dev(x, y);
    return Black(p.x, p.y);
  }
  // Any black pixel within d pixels of the device point of (x, y).
  bool BlackNear(double x, double y, int d = 1) {
    POINT p = Dev(x, y);
    for (int dy = -d; dy <= d; ++dy)
      for (int dx = -d; dx <= d; ++dx) {
        const int px = p.x + dx, py = p.y + dy;
        if (px >= 0 && py >= 0 && px < canvas.w && py < canvas.h && Black(px, py)) return true;
      }
    return false;
  }
  int BlackCount() const { return canvas.Count(kBlack); }
};

}  // namespace plotfix
