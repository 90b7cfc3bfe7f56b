// The world-to-device mapping of a drawing window as an inline function, so
// that the plotter maps each point without a call out of its own code (a
// paint maps millions of points). CAD_WindowData::WorldToScreen is this
// function; both give the same device point, bit for bit.
#pragma once

#include <cmath>

#include "core/database/windowdata.h"
#include "core/geometry/sge_positions.h"

namespace cad_view {

// Rounds half away from zero and keeps the result inside int (a point far
// outside the view must not wrap round into it).
// Not a number gives 0. Two tests on the way of a point in range (a paint
// rounds millions).
inline int RoundDevice(double v) {
  if (v >= 0.0) return v < 2147483647.0 ? static_cast<int>(v + 0.5) : 2147483647;
  if (v < 0.0) return v > -2147483648.0 ? static_cast<int>(v - 0.5) : -2147483647 - 1;
  return 0;
}

// A scale that a division may take: a layer without one is read as 1.
inline double LayerScale(double s) { return std::fabs(s) < 1e-10 ? 1.0 : s; }

// Truncates toward zero and keeps the result inside int; not a number
// gives 0.
inline int TruncDevice(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// CAD_WindowData::LengthToDevice: a world length in device units under the
// window's current view. Inline for the curves of a paint; the usual layer
// of scale 1 skips the division, which gives its dividend bit for bit.
inline int LengthToDevice(const CAD_WindowData& w, double length) {
  const double k = w.m_printing ? 10.0 : w.m_drawLayer.DisplayRatio;
  const double s = LayerScale(w.m_workLayer.Scale);
  if (s != 1.0) length /= s;
  return TruncDevice(length * k + 0.5);
}

// The device point of a world point under the window's current view; rotate
// turns it by the drawing angle first when that is on. Reads the window's
// view fields only, on the thread that paints it.
inline void WorldToDevice(const CAD_WindowData& w, double x, double y, int* sx, int* sy, int rotate) {
  if (rotate && w.m_drawAngleOn) {
    double rx, ry;
    SGE_PosRotPnt_02(0.0, 0.0, x, y, w.m_drawAngle, &rx, &ry);
    x = rx;
    y = ry;
  }
  const double Sw = LayerScale(w.m_workLayer.Scale);
  // A division by 1 gives its dividend bit for bit: the usual layer of scale
  // 1 is mapped without the two divisions.
  if (Sw != 1.0) {
    x /= Sw;
    y /= Sw;
  }
  double dx, dy;
  if (w.m_printing) {
    const double px = x + w.m_workLayer.OriginX, py = y + w.m_workLayer.OriginY;
    dx = px * 10.0;
    dy = (w.m_metafile && w.m_metafileYDown) ? -py * 10.0 : py * 10.0;
  } else {
    const double u = w.m_drawLayer.DisplayRatio;
    dx = (x + w.m_offsetX + w.m_workLayer.OriginX) * u + w.m_centerX;
    dy = -(y + w.m_offsetY + w.m_workLayer.OriginY) * u + w.m_centerY;
  }
  if (sx) *sx = RoundDevice(dx);
  if (sy) *sy = RoundDevice(dy);
}

}  // namespace cad_view
