// Printing and metafile mode of a drawing window: device units become 0.1 mm
// on the sheet, and external images are placed in printer dots.
#include <cmath>

#include "core/classlib/gdi.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "platform/gdi/gdifuncs.h"

namespace {

int Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

double Scale(double s) { return std::fabs(s) < 1e-10 ? 1.0 : s; }

}  // namespace

void CAD_WindowData::StartPrint() {
  m_printing = 1;
  m_metafile = 0;
  m_metafileYDown = 0;
  HDC dc = CurGdi ? CurGdi->DC() : nullptr;
  if (!dc) return;  // no device: the printer values of the last start stay
  POINT off{0, 0};
  if (Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &off) <= 0) {
    // A device without the escape tells its unprintable margin this way.
    off.x = GetDeviceCaps(dc, PHYSICALOFFSETX);
    off.y = GetDeviceCaps(dc, PHYSICALOFFSETY);
  }
  m_printerOffsetX = off.x;
  m_printerOffsetY = off.y;
  m_printerDpiX = GetDeviceCaps(dc, LOGPIXELSX);
  m_printerDpiY = GetDeviceCaps(dc, LOGPIXELSY);
}

void CAD_WindowData::EndPrint() { m_printing = m_metafile = m_metafileYDown = 0; }

void CAD_WindowData::StartMetaFile() {
  m_printing = 1;
  m_metafile = 1;
  m_metafileYDown = 0;
}

void CAD_WindowData::EndMetaFile() { m_printing = m_metafile = m_metafileYDown = 0; }

void CAD_WindowData::WorldToPrinter(double x, double y, int* px, int* py) {
  const double Sw = Scale(m_workLayer.Scale);
  const double X = (x / Sw + m_workLayer.Width / 2 + m_workLayer.OriginX) * m_printerDpiX / 25.4;
  const double Y = (-y / Sw + m_workLayer.Length / 2 - m_workLayer.OriginY) * m_printerDpiY / 25.4;
  if (px) *px = Trunc(X - m_printerOffsetX);
  if (py) *py = Trunc(Y - m_printerOffsetY);
}

void CAD_WindowData::LengthToPrinter(double dx, double dy, int* lx, int* ly) {
  const double Sw = Scale(m_workLayer.Scale);
  if (lx) *lx = Trunc(dx / Sw * m_printerDpiX / 25.4);
  if (ly) *ly = Trunc(dy / Sw * m_printerDpiY / 25.4);
}
