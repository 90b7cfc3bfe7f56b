// Filled outlines of a window: the outline is collected point by point as
// device points in the plotter's device array (clipped well inside the
// device's coordinate range) and filled as one polygon with the brush the
// pen selection chose, or painted as a gradation between two colours by a
// sweep of thin lines cut to the outline. In record mode the outline goes
// to the output records instead.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/display/damage.h"
#include "core/display/plotrun.h"
#include "core/geometry/geo_clip.h"
#include "core/geometry/sge_inter.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_relations.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_split.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Device coordinates the outline is clipped to.
constexpr int kFillClip = 30000;
// The most points a spline outline is divided into.
constexpr int kSplineDivMax = 2000;
// Sweep lines of a gradation before they are widened.
constexpr int kGradLinesMax = 1000;
// Points of a divided ellipse (at most 360 divisions and the closing point).
constexpr int kEllipsePoints = 360 + 2;

// The one fill in progress.
struct FillState {
  double PrevX = 0.0, PrevY = 0.0;
  bool First = false;
  double Clip[4] = {0.0, 0.0, 0.0, 0.0};  // xmin, ymin, xmax, ymax (world)
  HPEN KeptPen = nullptr;
};
FillState g_fill;

double g_ellipseX[kEllipsePoints];
double g_ellipseY[kEllipsePoints];
double g_splineX[kSplineDivMax + 1];
double g_splineY[kSplineDivMax + 1];
// The outline of a gradation as doubles, and the crossings of one sweep
// line (a line crosses at most every edge once); kept from fill to fill.
std::vector<double> g_gradX, g_gradY, g_crossX, g_crossY;
// The kept crossings of a sweep line, two points per segment, and the point
// count of every segment for the poly-polyline call.
std::vector<POINT> g_segPoints;
std::vector<DWORD> g_segCounts;

// Cuts the closed outline (its last point the first) to the square of
// device points within `limit` of the origin, side by side (Sutherland and
// Hodgman); the outline stays closed. An outline wholly beyond keeps nothing.
void ClipOutline(std::vector<double>& x, std::vector<double>& y, double limit) {
  std::vector<double> ox, oy;
  for (int side = 0; side < 4 && x.size() > 1; ++side) {
    std::vector<double>& a = side < 2 ? x : y;  // the coordinate this side bounds
    const double bound = side % 2 ? limit : -limit;
    auto inside = [&](size_t i) { return side % 2 ? a[i] <= bound : a[i] >= bound; };
    ox.clear();
    oy.clear();
    for (size_t i = 0; i + 1 < x.size(); ++i) {
      const bool in0 = inside(i), in1 = inside(i + 1);
      if (in0) {
        ox.push_back(x[i]);
        oy.push_back(y[i]);
      }
      if (in0 != in1) {
        const double t = (bound - a[i]) / (a[i + 1] - a[i]);
        ox.push_back(side < 2 ? bound : x[i] + t * (x[i + 1] - x[i]));
        oy.push_back(side < 2 ? y[i] + t * (y[i + 1] - y[i]) : bound);
      }
    }
    if (!ox.empty()) {
      ox.push_back(ox.front());
      oy.push_back(oy.front());
    }
    x.swap(ox);
    y.swap(oy);
  }
}

void AppendDevice(CAD_WindowData& w, double x, double y) {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  if (b.Count >= CAD_POLY_POINTS) return;  // the outline keeps its first points
  w.PlotToDevice(x, y, &b.Device[b.Count]);
  ++b.Count;
}

bool InRange(const RECT& r) { return CAD_InDeviceRange(r.left, r.top) && CAD_InDeviceRange(r.right, r.bottom); }

// The pen BeginFill replaced goes back into the device, once.
void RestorePen() {
  if (CurGdi && g_fill.KeptPen) CurGdi->Pen(g_fill.KeptPen);
  g_fill.KeptPen = nullptr;
}

int Channel(double v) {
  const double f = std::floor(v);
  if (!(f > 0.0)) return 0;  // NaN too
  return f > 255.0 ? 255 : static_cast<int>(f);
}

}  // namespace

// The world point (before the view is turned) that the window's conversion
// puts on device (dx, dy); false without a usable display ratio.
bool DeviceToWorld(const CAD_WindowData& w, double dx, double dy, double* x, double* y) {
  const CAD_LayerRec& l = w.WorkLayer();
  const double s = std::fabs(l.Scale) < 1e-10 ? 1.0 : l.Scale;
  if (w.m_printing) {
    const double py = (w.m_metafile && w.m_metafileYDown) ? -dy / 10.0 : dy / 10.0;
    *x = (dx / 10.0 - l.OriginX) * s;
    *y = (py - l.OriginY) * s;
    return true;
  }
  const double u = w.m_drawLayer.DisplayRatio;
  if (!(u > 0.0) || !std::isfinite(u)) return false;
  *x = ((dx - w.m_centerX) / u - w.m_offsetX - l.OriginX) * s;
  *y = (-(dy - w.m_centerY) / u - w.m_offsetY - l.OriginY) * s;
  return true;
}

// The world square whose points all reach the device within 30,000 units:
// around the world point of the device origin, as large as 30,000 device
// units, and in a turned view the square inside the turned one, about the
// point the turn brings there. (The plain back-conversion of the device
// corners would be in paper units while printing, and in a turned view lie
// where the turn takes nothing to.)
void ComputeFillClip(CAD_WindowData& w, double clip[4]) {
  double cx, cy, ex, ey;
  if (!DeviceToWorld(w, 0, 0, &cx, &cy) || !DeviceToWorld(w, kFillClip, 0, &ex, &ey)) {
    double x1, y1, x2, y2;
    w.ScreenToWorld(-kFillClip, kFillClip, &x1, &y1);
    w.ScreenToWorld(kFillClip, -kFillClip, &x2, &y2);
    clip[0] = std::fmin(x1, x2);
    clip[1] = std::fmin(y1, y2);
    clip[2] = std::fmax(x1, x2);
    clip[3] = std::fmax(y1, y2);
    return;
  }
  double h = std::hypot(ex - cx, ey - cy);
  if (w.m_drawAngleOn) {
    const double a = w.GetDrawAngle(), c = std::cos(a), s = std::sin(a);
    const double tx = cx * c + cy * s, ty = -cx * s + cy * c;
    cx = tx;
    cy = ty;
    h /= std::fabs(c) + std::fabs(s);
  }
  clip[0] = cx - h;
  clip[1] = cy - h;
  clip[2] = cx + h;
  clip[3] = cy + h;
}

// ---------------------------------------------------------------------------
// Outline

void CAD_WindowData::BeginFill() {
  CAD_PolyBuffer.OutputFlag = 0;
  CAD_PolyBuffer.Count = 0;
  g_fill.KeptPen = nullptr;
  if (CurGdi) g_fill.KeptPen = CurGdi->Pen(Pen.Null());
  // The pen the next SelectLinePen makes is no longer the one selected.
  m_lineStyle.Id = -1;
  m_keptPenKey = kNoKeptPen;
}

void CAD_WindowData::FillMoveTo(double x, double y) {
  if (m_recordMode) {
    AddOutputRecord(8, 2, x, y);
    return;
  }
  g_fill.PrevX = x;
  g_fill.PrevY = y;
  g_fill.First = true;
  // Within a paint the view stays: the square worked out once per work
  // layer (the labels' filled boxes of a paint take one each).
  static struct {
    uint64_t paint = 0;
    LONG layer = 0;
    double clip[4];
  } held;
  const uint64_t paint = CAD_HeldPaintSerial(*this);
  if (paint && held.paint == paint && held.layer == m_workLayerIdx) {
    std::copy(held.clip, held.clip + 4, g_fill.Clip);
    return;
  }
  ComputeFillClip(*this, g_fill.Clip);
  if (paint) {
    held.paint = paint;
    held.layer = m_workLayerIdx;
    std::copy(g_fill.Clip, g_fill.Clip + 4, held.clip);
  }
}

void CAD_WindowData::FillLineTo(double x, double y) {
  if (m_recordMode) {
    AddOutputRecord(8, 2, x, y);
    return;
  }
  double x1 = g_fill.PrevX, y1 = g_fill.PrevY, x2 = x, y2 = y;
  g_fill.PrevX = x;
  g_fill.PrevY = y;
  const double* c = g_fill.Clip;
  if (GEO_ClipLinRect(c[0], c[1], c[2], c[3], &x1, &y1, &x2, &y2) == -1) return;
  if (g_fill.First) {
    AppendDevice(*this, x1, y1);
    g_fill.First = false;
  }
  AppendDevice(*this, x2, y2);
}

void CAD_WindowData::FillArc(double cx, double cy, double r, double start, double sweep) {
  // A sweep beyond a whole turn (a damaged record) fills the whole disc once.
  if (!(std::fabs(sweep) <= kTwoPi)) sweep = std::isnan(sweep) ? 0.0 : std::copysign(kTwoPi, sweep);
  int n = static_cast<int>(std::fabs(sweep) * m_circleDivCount / kTwoPi);
  if (n < 3) n = 3;
  FillMoveTo(cx + r * std::cos(start), cy + r * std::sin(start));
  for (int i = 1; i <= n; ++i) {
    const double a = start + i * sweep / n;
    FillLineTo(cx + r * std::cos(a), cy + r * std::sin(a));
  }
}

void CAD_WindowData::FillCircle(double cx, double cy, double r, int polygonOnly) {
  if (m_recordMode) {
    AddOutputRecord(7, 3, cx, cy, r);
    return;
  }
  double v[4];
  paintarea::CullRect(*this, v);
  if (cx - r > v[2] || cx + r < v[0] || cy - r > v[3] || cy + r < v[1]) return;
  if (!CurGdi) return;
  const int rd = LengthToDevice(r);
  if (!polygonOnly && (m_printing || rd <= LargestDeviceRadius())) {
    RECT box;
    CircleDeviceBox(cx, cy, r, &box);
    if (InRange(box)) {
      CurGdi->CircleFill(box.left, box.top, box.right, box.bottom);
      CAD_PolyBuffer.OutputFlag = 1;
      return;
    }
  }
  int n = m_circleDivCount;
  if (n < 3) n = 3;
  FillMoveTo(cx + r, cy);
  for (int i = 1; i <= n; ++i) {
    const double a = kTwoPi * i / n;
    FillLineTo(cx + r * std::cos(a), cy + r * std::sin(a));
  }
}

void CAD_WindowData::FillEllipse(double cx, double cy, double ax, double ay, double e) {
  if (m_recordMode) {
    AddOutputRecord(14, 5, cx, cy, ax, ay, e);
    return;
  }
  if (!CurGdi) return;
  const int n = CircleDivCount(ax, ay);
  if (n <= 0 || n + 1 > kEllipsePoints) return;
  if (SGE_SplitEllipse_02(cx, cy, ax, ay, e, n, g_ellipseX, g_ellipseY) != 0) return;
  FillMoveTo(g_ellipseX[0], g_ellipseY[0]);
  for (int i = 1; i < n; ++i) FillLineTo(g_ellipseX[i], g_ellipseY[i]);
  FillLineTo(g_ellipseX[0], g_ellipseY[0]);
}

void CAD_WindowData::FillSpline(int n, double* xs, double* ys) {
  if (!CurGdi || n < 2 || n > SGE_SPLINE_MAX || !xs || !ys) return;
  double length = 0.0;
  for (int i = 0; i + 1 < n; ++i) length += std::hypot(xs[i + 1] - xs[i], ys[i + 1] - ys[i]);
  const int perSegment = m_splineDivide > 0 ? m_splineDivide : 1;
  int m = LengthToDevice(length) / perSegment;
  if (m < n) m = n;
  if (m > kSplineDivMax) m = kSplineDivMax;
  int spans[SGE_SPLINE_MAX];
  if (SGE_CreateSplin_02(n, xs, ys, m, g_splineX, g_splineY, spans) != 0) return;
  if (m_recordMode) {
    AddOutputRecord(1, 2, g_splineX[0], g_splineY[0]);
    for (int i = 1; i <= m; ++i) AddOutputRecord(15, 2, g_splineX[i], g_splineY[i]);
    return;
  }
  FillMoveTo(g_splineX[0], g_splineY[0]);
  for (int i = 1; i <= m; ++i) FillLineTo(g_splineX[i], g_splineY[i]);
}

// ---------------------------------------------------------------------------
// Gradation sweep

bool CAD_GradationSweep(int direction, double left, double top, double right, double bottom, int printing,
                        CAD_GradSweep* out) {
  // A damaged project can bring a box out to the ends of the device range
  // (or past any number): the sweep covers only what the outline may show,
  // the device range it is clipped to, so its counts always fit.
  for (double* v : {&left, &top, &right, &bottom}) {
    if (std::isnan(*v)) return false;
    *v = std::clamp(*v, double(-kFillClip), double(kFillClip));
  }
  const double width = right - left, height = bottom - top;
  CAD_GradSweep s{};
  bool alongX = false;
  switch (direction) {
    case 1: s = {left, top, right, top, static_cast<int32_t>(std::fabs(height)), 0.0, 1.0, 1}; break;
    case 2:
      s = {left, top, left, bottom, static_cast<int32_t>(std::fabs(width)), 1.0, 0.0, 1};
      alongX = true;
      break;
    case 3:
      s = {left, bottom - height, right, top - height, static_cast<int32_t>(std::fabs(2 * height)), 0.0, 1.0, 2};
      break;
    case 4:
      s = {left, top - height, right, bottom - height, static_cast<int32_t>(std::fabs(2 * height)), 0.0, 1.0, 2};
      break;
    default: return false;
  }
  if (s.Lines > kGradLinesMax) {
    // Large areas get wider lines, about a thousand of them.
    const int step = s.Lines / kGradLinesMax + 1;
    s.Lines /= step;
    s.Width = step;
    if (alongX)
      s.StepX = step;
    else
      s.StepY = step;
  }
  if (printing) s.StepY = -s.StepY;
  *out = s;
  return true;
}

int CAD_WindowData::EndFill(int gradation) {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  if (m_recordMode || !CurGdi) {
    RestorePen();
    return b.OutputFlag;
  }
  const int count = b.Count;
  // The device points are used up here: nothing stale is left for the
  // plotter to take for world points.
  b.Count = 0;
  const bool plain = !gradation || m_gradColor1 == m_gradColor2;
  CAD_GradSweep sweep{};
  int n = 0;
  if (!plain) {
    g_gradX.resize(static_cast<size_t>(count));
    g_gradY.resize(static_cast<size_t>(count));
    bool beyond = false;
    for (int i = 0; i < count; ++i) {
      g_gradX[i] = b.Device[i].x;
      g_gradY[i] = b.Device[i].y;
      beyond = beyond || b.Device[i].x < -kFillClip || b.Device[i].x > kFillClip || b.Device[i].y < -kFillClip ||
               b.Device[i].y > kFillClip;
    }
    if (count > 0 &&
        (std::fabs(g_gradX[0] - g_gradX.back()) > 0.001 || std::fabs(g_gradY[0] - g_gradY.back()) > 0.001)) {
      g_gradX.push_back(g_gradX[0]);
      g_gradY.push_back(g_gradY[0]);
    }
    // Outlines come clipped to the device range; one that reaches beyond
    // (a damaged project) is cut to it here, so that the sweep stays in
    // the range and its counts fit.
    if (beyond) ClipOutline(g_gradX, g_gradY, kFillClip);
    n = static_cast<int>(g_gradX.size());
    g_crossX.resize(g_gradX.size());
    g_crossY.resize(g_gradX.size());
    g_segPoints.resize(g_gradX.size());
    g_segCounts.resize(g_gradX.size() / 2 + 1);
    double xmax, ymax, xmin, ymin;
    if (n == 0 || SGE_PosMinMax_02(n, g_gradX.data(), g_gradY.data(), &xmax, &ymax, &xmin, &ymin) != 0) {
      // Too few points for an outline: nothing to sweep.
      RestorePen();
      return b.OutputFlag;
    }
    const double top = m_printing ? ymax : ymin, bottom = m_printing ? ymin : ymax;
    // A direction without a sweep is filled plainly with the brush (the
    // solid brush of its first colour).
    if (!CAD_GradationSweep(m_gradDirection, xmin, top, xmax, bottom, m_printing, &sweep)) n = 0;
  }
  if (plain || n == 0) {
    if (count >= 2) {
      CurGdi->Polygon(b.Device, count);
      b.OutputFlag = 1;
    }
    RestorePen();
    return b.OutputFlag;
  }

  // Colours from the start colour to the end colour, channel by channel.
  const int kind = m_gradKind;
  const bool reverse = kind == 2 || kind == 4;
  const COLORREF from = reverse ? m_gradColor2 : m_gradColor1, to = reverse ? m_gradColor1 : m_gradColor2;
  double ch[3] = {double(GetRValue(from)), double(GetGValue(from)), double(GetBValue(from))};
  const double end[3] = {double(GetRValue(to)), double(GetGValue(to)), double(GetBValue(to))};
  const int lines = sweep.Lines;
  double inc[3];
  for (int k = 0; k < 3; ++k) inc[k] = lines > 0 ? (end[k] - ch[k]) / lines : 0.0;
  int turn = -1;
  if (kind == 3 || kind == 4) {
    for (double& v : inc) v *= 2;
    turn = lines / 2;
  }
  const bool drawing = CurGdi->m_enabled && CurGdi->DC();
  double x1 = sweep.X1, y1 = sweep.Y1, x2 = sweep.X2, y2 = sweep.Y2;
  for (int i = 0; i < lines; ++i) {
    int m = 0;
    const int rel =
        SGE_InterLinPly2_02(x1, y1, x2, y2, n, g_gradX.data(), g_gradY.data(), &m, g_crossX.data(), g_crossY.data());
    if (m >= 2) {
      int kept = 0;
      for (int j = 0; j + 1 < m; j += 2) {
        // Where the line only touches the outline, a stretch counts when its
        // middle lies inside the outline or on it.
        if (rel == 3) {
          int edge = 0;
          const int at = SGE_RelPntPly_02((g_crossX[j] + g_crossX[j + 1]) / 2, (g_crossY[j] + g_crossY[j + 1]) / 2, n,
                                          g_gradX.data(), g_gradY.data(), &edge);
          if (at != 2 && at != 3) continue;
        }
        g_segPoints[kept].x = static_cast<LONG>(std::lround(g_crossX[j]));
        g_segPoints[kept].y = static_cast<LONG>(std::lround(g_crossY[j]));
        g_segPoints[kept + 1].x = static_cast<LONG>(std::lround(g_crossX[j + 1]));
        g_segPoints[kept + 1].y = static_cast<LONG>(std::lround(g_crossY[j + 1]));
        g_segCounts[kept / 2] = 2;
        kept += 2;
      }
      if (kept > 0 && drawing) {
        // The step's pen from the class library's cache, which keeps it
        // while the device may still draw with it.
        CurGdi->Pen(Pen.Create(1, sweep.Width, RGB(Channel(ch[0]), Channel(ch[1]), Channel(ch[2]))));
        for (int j = 0; j + 1 < kept; j += 2) {
          CurGdi->Move(g_segPoints[j].x, g_segPoints[j].y);
          CurGdi->Line(g_segPoints[j + 1].x, g_segPoints[j + 1].y);
        }
        b.OutputFlag = 1;
      }
      if (i == turn)
        for (double& v : inc) v = -v;
      for (int k = 0; k < 3; ++k) ch[k] += inc[k];
    }
    x1 += sweep.StepX;
    x2 += sweep.StepX;
    y1 += sweep.StepY;
    y2 += sweep.StepY;
  }
  if (b.OutputFlag) CurGdi->Pen(Pen.Null());
  RestorePen();
  return b.OutputFlag;
}
