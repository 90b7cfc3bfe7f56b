// Circles, arcs, ellipses and construction lines of a window. Circles and
// arcs small enough for the device are drawn by its own primitives, larger
// ones (and every ellipse) as polygons through the polyline plotter, so that
// no device coordinate beyond the device's range is handed out; in wysiwyg
// mode arcs carry the dashes of the current line style.
#include <cmath>
#include <cstdint>

#include "core/classlib/gdi.h"
#include "core/database/filelist.h"
#include "core/database/viewmapping.h"
#include "core/database/windowdata.h"
#include "core/display/damage.h"
#include "core/display/plotrun.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_boxes.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_split.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kOneDegree = 0.017453292522;
// Points of a divided ellipse: 360 divisions and the closing point; an
// elliptic arc adds its start and end point to the division points on it.
constexpr int kEllipsePoints = 360 + 2;
constexpr int kDashPieceMax = 100000;

double g_ellipseX[kEllipsePoints];
double g_ellipseY[kEllipsePoints];

// Geometry divides ellipses (for boxes and distances) as the current
// window draws them.
int CurrentWindowDivisions(double ax, double ay, double e) {
  return CurWindow ? CurWindow->CircleDivCount(ax, ay, e) : 0;
}
[[maybe_unused]] const bool g_divisionsHooked = (GEO_SetDivisionSource(CurrentWindowDivisions), true);

// PlotToDevice without a call: a paint maps the centre and the box of
// every circle and arc it draws.
inline __attribute__((always_inline)) void DevicePoint(const CAD_WindowData& w, double x, double y, POINT* p) {
  int sx = 0, sy = 0;
  cad_view::WorldToDevice(w, x, y, &sx, &sy, 1);
  p->x = sx;
  p->y = sy;
}

}  // namespace

void CAD_WindowData::DrawArc(double cx, double cy, double r, double a0, double a1, double sweep) {
  if (m_recordMode) {
    if (std::fabs(sweep - kTwoPi) >= 1e-5)
      AddOutputRecord(4, 6, cx, cy, r, a0, a1, sweep);
    else
      AddOutputRecord(3, 3, cx, cy, r);
    return;
  }
  if (std::fabs(a1) < 1e-5 && std::fabs(sweep - 0.001) < 1e-5) a1 = kTwoPi;
  if (m_wysiwygMode && !m_rubberMode)
    DrawDashedArc(cx, cy, r, a0, a1, sweep);
  else
    PlotArc(cx, cy, r, a0, a1, sweep);
}

int CAD_WindowData::LargestDeviceRadius() const {
  if (!m_printing) return 2000;
  return m_printCircleMode == 0 ? 3000 : 32000;
}

namespace {

// CircleDeviceBox inline, for the curves of a paint.
inline __attribute__((always_inline)) void DeviceBox(const CAD_WindowData& w, double cx, double cy, double r,
                                                     RECT* box) {
  double x1 = cx - r, y1 = cy - r, x2 = cx + r, y2 = cy + r;
  // The conversion turns the view by the drawing angle; corners turned the
  // other way first come out as the axis-parallel box of the circle.
  if (w.m_drawAngleOn) {
    GEO_RotPntInPlace(cx, cy, -w.m_drawAngle, &x1, &y1);
    GEO_RotPntInPlace(cx, cy, -w.m_drawAngle, &x2, &y2);
  }
  POINT a, b;
  DevicePoint(w, x1, y1, &a);
  DevicePoint(w, x2, y2, &b);
  box->left = a.x;
  box->top = a.y;
  box->right = b.x;
  box->bottom = b.y;
}

}  // namespace

void CAD_WindowData::CircleDeviceBox(double cx, double cy, double r, RECT* box) { DeviceBox(*this, cx, cy, r, box); }

void CAD_WindowData::PlotArc(double cx, double cy, double r, double a0, double a1, double sweep) {
  if (!CurGdi) return;
  // The paint holds the cull rectangle; another caller works it out.
  double cull[4];
  const double* v = CAD_HeldCullRect(*this);
  if (!v) {
    paintarea::CullRect(*this, cull);
    v = cull;
  }
  if (cx - r > v[2] || cx + r < v[0] || cy - r > v[3] || cy + r < v[1]) return;
  if (IsPlotSuppressed()) {
    CAD_PolyBuffer.OutputFlag = 1;
    return;
  }
  if (std::fabs(sweep) < 1e-5) return;
  const int largest = LargestDeviceRadius();
  const int rd = cad_view::LengthToDevice(*this, r);
  POINT c;
  DevicePoint(*this, cx, cy, &c);
  if (sweep > kTwoPi - 1e-5) {
    if (rd > largest || CAD_CircleBoxOutOfRange(c.x, c.y, rd)) {
      const int n = m_circleDivCount;
      PolyMoveTo(cx + r, cy);
      for (int i = 1; i <= n; ++i) {
        const double a = kTwoPi * i / n;
        PolyLineTo(cx + r * std::cos(a), cy + r * std::sin(a));
      }
    } else {
      RECT box;
      DeviceBox(*this, cx, cy, r, &box);
      CurGdi->Circle(box.left, box.top, box.right, box.bottom);
    }
    CAD_PolyBuffer.OutputFlag = 1;
    return;
  }
  if (sweep < -1e-10) {
    const double t = a0;
    a0 = a1;
    a1 = t;
  }
  const bool outOfRange = CAD_CircleBoxOutOfRange(c.x, c.y, rd) || std::fabs(sweep) < kOneDegree;
  const bool divide = m_printing ? (rd > largest || outOfRange) : (rd > largest || rd < 5 || outOfRange);
  if (divide) {
    double span = a1 - a0;
    if (a1 < a0) span += kTwoPi;
    // Angles many turns apart (a damaged record) bound the arc within one
    // turn that they do modulo a turn.
    if (!(span >= 0.0 && span <= kTwoPi)) {
      span = std::isfinite(span) ? std::fmod(span, kTwoPi) : 0.0;
      if (span < 0.0) span += kTwoPi;
    }
    PolyMoveTo(cx + r * std::cos(a0), cy + r * std::sin(a0));
    if (rd < 5) {
      PolyLineTo(cx + r * std::cos(a1), cy + r * std::sin(a1));
    } else {
      int n = static_cast<int>(span * m_circleDivCount / kTwoPi);
      if (n < 3) n = 3;
      for (int i = 1; i <= n; ++i) {
        const double a = a0 + i * span / n;
        PolyLineTo(cx + r * std::cos(a), cy + r * std::sin(a));
      }
    }
  } else {
    POINT p0, p1;
    double s0, c0, s1, c1;
    ::sincos(a0, &s0, &c0);
    ::sincos(a1, &s1, &c1);
    DevicePoint(*this, cx + r * c0, cy + r * s0, &p0);
    DevicePoint(*this, cx + r * c1, cy + r * s1, &p1);
    const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
    if (dx * dx + dy * dy > 4.0 || std::fabs(sweep) > M_PI) {
      RECT box;
      DeviceBox(*this, cx, cy, r, &box);
      CurGdi->Arc(box.left, box.top, box.right, box.bottom, p0.x, p0.y, p1.x, p1.y);
    } else {
      // Too short for the device's arc: a line and its last pixel.
      CurGdi->Move(p0.x, p0.y);
      CurGdi->Line(p1.x, p1.y);
      CurGdi->Line(p1.x, p1.y + 1);
    }
  }
  CAD_PolyBuffer.OutputFlag = 1;
}

void CAD_WindowData::DrawDashedArc(double cx, double cy, double r, double a0, double a1, double sweep) {
  if (!CurGdi) return;
  const int lineType = m_lineStyle.LineType;
  if (lineType == 0 || lineType == 1 || lineType == 6) {
    PlotArc(cx, cy, r, a0, a1, sweep);
    return;
  }
  if (!(std::fabs(sweep) > 1e-10)) return;
  const int dir = sweep < 0.0 ? -1 : 1;
  const double whole = std::fabs(sweep);
  const int cycle = CAD_DashCycle(lineType);
  double phi = 0.0;
  int index = 1, pieces = 0;
  while (std::fabs(phi + 1e-10) < whole) {
    double len = DashLength(index);
    const double before = phi;
    double start = a0;
    GEO_AddAngle(dir * phi, &start);
    // A length of 0 (or a zero radius) would never advance: it takes the
    // rest of the arc, as in the walk along lines. Pieces far too small to
    // see stop after a bound, and the rest of the arc is drawn as one.
    if (++pieces >= kDashPieceMax) {
      index = 1;
      phi = whole;
    } else if (len < 1e-10 || !(r > 0.0)) {
      phi = whole;
    } else {
      phi += len / r;
    }
    if (phi > whole) phi = whole;
    double end = a0;
    GEO_AddAngle(dir * phi, &end);
    const double grown = phi - before;
    // A piece of a whole turn starts and ends at one angle; its span is the
    // turn, not 0.
    const double pieceSweep = grown > kTwoPi - 1e-5 ? dir * grown : GEO_AngleSpan(start, end, dir);
    if ((index & 1) && grown > 1e-5) PlotArc(cx, cy, r, start, end, pieceSweep);
    if (++index > cycle) index = 1;
  }
}

int CAD_WindowData::CircleDivCount(double ax, double ay, double) {
  if (m_recordMode) return 0;
  const int perSegment = m_circleDivide > 0 ? m_circleDivide : 1;
  int n = LengthToDevice(kTwoPi * std::sqrt(ax * ax + ay * ay)) / perSegment;
  n = n / 2 * 2;
  if (n < 16) n = 16;
  if (n > 360) n = 360;
  return n;
}

void CAD_WindowData::DrawEllipse(double cx, double cy, double ax, double ay, double e) {
  if (m_recordMode) {
    AddOutputRecord(11, 5, cx, cy, ax, ay, e);
    return;
  }
  const int n = CircleDivCount(ax, ay);
  if (SGE_SplitEllipse_02(cx, cy, ax, ay, e, n, g_ellipseX, g_ellipseY) != 0) return;
  PolyMoveTo(g_ellipseX[0], g_ellipseY[0]);
  for (int i = 1; i < n; ++i) PolyLineTo(g_ellipseX[i], g_ellipseY[i]);
  PolyLineTo(g_ellipseX[0], g_ellipseY[0]);
}

void CAD_WindowData::DrawEllipseArc(double cx, double cy, double ax, double ay, double start, double sweep, double e) {
  if (m_recordMode) {
    AddOutputRecord(12, 7, cx, cy, ax, ay, start, sweep, e);
    return;
  }
  int n = CircleDivCount(ax, ay);
  if (SGE_SplitEArc_02(cx, cy, ax, ay, start, sweep, e, &n, g_ellipseX, g_ellipseY) != 0) return;
  if (n <= 0) return;
  if (n > kEllipsePoints) n = kEllipsePoints;
  PolyMoveTo(g_ellipseX[0], g_ellipseY[0]);
  for (int i = 1; i < n; ++i) PolyLineTo(g_ellipseX[i], g_ellipseY[i]);
}
