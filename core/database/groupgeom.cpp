#include "core/database/groupgeom.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/geo_angles.h"
#include "core/geometry/sge.h"
#include "core/geometry/sge_split.h"

namespace {

constexpr double kTwoPi = 6.283185307;

void CirclePoints(double cx, double cy, double r, double start, double sweep, std::vector<double>& xs,
                  std::vector<double>& ys) {
  int n = static_cast<int>(std::ceil(std::fabs(sweep) / kTwoPi * GRP_CurveDivCount));
  if (n < 4) n = 4;
  for (int i = 0; i <= n; ++i) {
    double a = start + sweep * i / n;
    xs.push_back(cx + r * std::cos(a));
    ys.push_back(cy + r * std::sin(a));
  }
}

// Fallback division of an ellipse by its parametric angle.
void EllipsePoints(const double* v, double start, double sweep, bool arc, std::vector<double>& xs,
                   std::vector<double>& ys) {
  double cx = v[0], cy = v[1], ax = v[2], ay = v[3];
  double e = arc ? v[6] : v[4];
  double a = std::hypot(ax, ay);
  if (a <= 0) {
    xs.push_back(cx);
    ys.push_back(cy);
    return;
  }
  double ux = ax / a, uy = ay / a;
  double b = a * std::sqrt(std::fmax(0.0, 1 - e * e));
  if (!arc) {
    std::vector<double> ox(GRP_CurveDivCount + 2), oy(GRP_CurveDivCount + 2);
    if (SGE_SplitEllipse_02(cx, cy, ax, ay, e, GRP_CurveDivCount, ox.data(), oy.data()) == 0) {
      for (int i = 0; i <= GRP_CurveDivCount; ++i) {
        xs.push_back(ox[static_cast<size_t>(i)]);
        ys.push_back(oy[static_cast<size_t>(i)]);
      }
      return;
    }
  } else {
    int count = GRP_CurveDivCount;
    std::vector<double> ox(GRP_CurveDivCount + 4), oy(GRP_CurveDivCount + 4);
    if (SGE_SplitEArc_02(cx, cy, ax, ay, start, sweep, e, &count, ox.data(), oy.data()) == 0 && count > 0) {
      for (int i = 0; i < count; ++i) {
        xs.push_back(ox[static_cast<size_t>(i)]);
        ys.push_back(oy[static_cast<size_t>(i)]);
      }
      return;
    }
  }
  // Refused by the division (e.g. an angle out of range): the parametric
  // points of the whole ellipse still give its measure.
  for (int i = 0; i <= GRP_CurveDivCount; ++i) {
    double t = kTwoPi * i / GRP_CurveDivCount;
    double px = a * std::cos(t), py = b * std::sin(t);
    xs.push_back(cx + px * ux - py * uy);
    ys.push_back(cy + px * uy + py * ux);
  }
}

bool PointInPolygon(double x, double y, int n, const double* px, const double* py) {
  bool in = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    if ((py[i] > y) != (py[j] > y)) {
      double xc = px[j] + (y - py[j]) * (px[i] - px[j]) / (py[i] - py[j]);
      if (x < xc) in = !in;
    }
  }
  return in;
}

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

bool SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  double d1 = Cross(x4 - x3, y4 - y3, x1 - x3, y1 - y3);
  double d2 = Cross(x4 - x3, y4 - y3, x2 - x3, y2 - y3);
  double d3 = Cross(x2 - x1, y2 - y1, x3 - x1, y3 - y1);
  double d4 = Cross(x2 - x1, y2 - y1, x4 - x1, y4 - y1);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto on = [](double ax, double ay, double bx, double by, double px, double py, double d) {
    return std::fabs(d) < 1e-12 && std::fmin(ax, bx) - 1e-12 <= px && px <= std::fmax(ax, bx) + 1e-12 &&
           std::fmin(ay, by) - 1e-12 <= py && py <= std::fmax(ay, by) + 1e-12;
  };
  return on(x3, y3, x4, y4, x1, y1, d1) || on(x3, y3, x4, y4, x2, y2, d2) || on(x1, y1, x2, y2, x3, y3, d3) ||
         on(x1, y1, x2, y2, x4, y4, d4);
}

double SegmentDistance(double x1, double y1, double x2, double y2, double x, double y) {
  double dx = x2 - x1, dy = y2 - y1;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0;
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  return std::hypot(x - (x1 + t * dx), y - (y1 + t * dy));
}

}  // namespace

void GRP_ElementPolyline(const GRP_Element& e, std::vector<double>& xs, std::vector<double>& ys) {
  xs.clear();
  ys.clear();
  switch (e.kind) {
    case 2:
    case 3:
    case 8:
    case 15:
      xs = {e.v[0], e.v[2]};
      ys = {e.v[1], e.v[3]};
      break;
    case 4: CirclePoints(e.v[0], e.v[1], e.v[2], 0, kTwoPi, xs, ys); break;
    case 5: CirclePoints(e.v[0], e.v[1], e.v[2], e.v[3], e.v[5], xs, ys); break;
    case 7:
      xs = e.xs;
      ys = e.ys;
      if (!xs.empty()) {
        xs.push_back(xs[0]);
        ys.push_back(ys[0]);
      }
      break;
    case 9:
      xs = {e.v[0]};
      ys = {e.v[1]};
      break;
    case 10: EllipsePoints(e.v, 0, 0, false, xs, ys); break;
    case 11: EllipsePoints(e.v, e.v[4], e.v[5], true, xs, ys); break;
    case 12: {
      int n = static_cast<int>(e.xs.size());
      if (n >= 2 && n <= 101) {
        int m = 10 * n;
        std::vector<double> ox(static_cast<size_t>(m) + 1), oy(static_cast<size_t>(m) + 1);
        std::vector<int> seg(static_cast<size_t>(n));
        std::vector<double> ix = e.xs, iy = e.ys;
        if (SGE_CreateSplin_02(n, ix.data(), iy.data(), m, ox.data(), oy.data(), seg.data()) == 0) {
          xs = ox;
          ys = oy;
          break;
        }
      }
      // Beyond what the spline division takes: its through points.
      xs = e.xs;
      ys = e.ys;
      break;
    }
    default: break;
  }
}

namespace {
bool IsSegment(int kind) { return kind == 2 || kind == 3 || kind == 8 || kind == 15; }

// The stored start of an arc brought into [0, 2 pi), as the arc functions
// take it; a stored angle may have been turned past a whole turn.
double ArcStart(double start) {
  double s = std::fmod(start, kTwoPi);
  return s < 0 ? s + kTwoPi : s;
}

bool WholeTurn(double sweep) { return std::fabs(sweep) >= kTwoPi; }
}  // namespace

void GRP_ExtendBox(const GRP_Element& e, GRP_Box& box) {
  if (IsSegment(e.kind)) {
    box.Add(e.v[0], e.v[1]);
    box.Add(e.v[2], e.v[3]);
    return;
  }
  if (e.kind == 9) {
    box.Add(e.v[0], e.v[1]);
    return;
  }
  if (e.kind == 4 || (e.kind == 5 && WholeTurn(e.v[5]))) {
    GEO_BoxCir(e.v[0], e.v[1], e.v[2], &box.xmin, &box.ymin, &box.xmax, &box.ymax);
    return;
  }
  if (e.kind == 5) {
    GEO_BoxArc(e.v[0], e.v[1], e.v[2], ArcStart(e.v[3]), e.v[5], &box.xmin, &box.ymin, &box.xmax, &box.ymax);
    return;
  }
  if (e.kind == 12) {
    GRP_Box run;
    std::vector<double> ix = e.xs, iy = e.ys;
    GEO_BoxSpl(static_cast<int>(ix.size()), ix.data(), iy.data(), &run.xmin, &run.ymin, &run.xmax, &run.ymax);
    if (!run.Empty()) {
      box.Add(run.xmin, run.ymin);
      box.Add(run.xmax, run.ymax);
      return;
    }
    // Beyond what the spline division takes: its through points.
    for (size_t i = 0; i < e.xs.size() && i < e.ys.size(); ++i) box.Add(e.xs[i], e.ys[i]);
    return;
  }
  // Ellipses and elliptic arcs keep their fixed division here: GEO_BoxElp and
  // GEO_BoxEArc divide as finely as the current window draws, so a group's
  // extent would change with the zoom.
  std::vector<double> xs, ys;
  GRP_ElementPolyline(e, xs, ys);
  for (size_t i = 0; i < xs.size(); ++i) box.Add(xs[i], ys[i]);
}

bool GRP_ElementDistance(const GRP_Element& e, double x, double y, double* dist) {
  if (IsSegment(e.kind)) {
    *dist = SegmentDistance(e.v[0], e.v[1], e.v[2], e.v[3], x, y);
    return true;
  }
  if (e.kind == 4 || (e.kind == 5 && WholeTurn(e.v[5]))) {
    if (GEO_DistPntCir(e.v[0], e.v[1], e.v[2], x, y, dist) != 0)
      *dist = std::fabs(std::hypot(x - e.v[0], y - e.v[1]) - e.v[2]);  // a point of a circle
    return true;
  }
  if (e.kind == 5) {
    const double start = ArcStart(e.v[3]);
    if (GEO_DistPntArc(e.v[0], e.v[1], e.v[2], start, start + e.v[5], e.v[5], x, y, dist) == 0) return true;
    // A point of an arc, or a point just off its centre: measured along the
    // division below.
  }
  // Ellipses, elliptic arcs and splines are measured against every chord of
  // their division: GEO_DistPntElp/EArc divide by the current window's count,
  // and GEO_DistPntSpl looks only beside the nearest division point, which
  // beside a long chord of a spline is not always where the curve is nearest.
  std::vector<double> xs, ys;
  GRP_ElementPolyline(e, xs, ys);
  if (xs.empty()) return false;
  double best = std::hypot(x - xs[0], y - ys[0]);
  for (size_t i = 1; i < xs.size(); ++i) {
    double d = SegmentDistance(xs[i - 1], ys[i - 1], xs[i], ys[i], x, y);
    if (d < best) best = d;
  }
  *dist = best;
  return true;
}

bool GRP_ElementTouchesPolygon(const GRP_Element& e, int n, const double* px, const double* py) {
  if (IsSegment(e.kind) && n >= 2) {
    if (PointInPolygon(e.v[0], e.v[1], n, px, py) || PointInPolygon(e.v[2], e.v[3], n, px, py)) return true;
    for (int k = 1; k < n; ++k) {
      if (SegmentsCross(e.v[0], e.v[1], e.v[2], e.v[3], px[k - 1], py[k - 1], px[k], py[k])) return true;
    }
    return false;
  }
  std::vector<double> xs, ys;
  GRP_ElementPolyline(e, xs, ys);
  if (xs.empty() || n < 2) return false;
  for (size_t i = 0; i < xs.size(); ++i) {
    if (PointInPolygon(xs[i], ys[i], n, px, py)) return true;
  }
  for (size_t i = 1; i < xs.size(); ++i) {
    for (int k = 1; k < n; ++k) {
      if (SegmentsCross(xs[i - 1], ys[i - 1], xs[i], ys[i], px[k - 1], py[k - 1], px[k], py[k])) return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------

void GRP_TextFrame(const double* e, GRP_Element& out) {
  // The frame of the text, placed by its alignment about the origin. The
  // alignment is a double read from a file: a value that is no alignment
  // (negative, huge, not a number) counts as none.
  double w = e[3], h = e[4];
  unsigned align = e[5] >= 0 && e[5] <= 0xFFFF ? static_cast<unsigned>(e[5]) : 0;
  double ox = (align & 0x04) ? -w : (align & 0x02) ? -w / 2 : 0;
  double oy = (align & 0x10) ? -h : (align & 0x20) ? -h / 2 : 0;
  double c = std::cos(e[2]), s = std::sin(e[2]);
  const double lx[4] = {ox, ox + w, ox + w, ox};
  const double ly[4] = {oy, oy, oy + h, oy + h};
  out.kind = 7;
  out.xs.clear();
  out.ys.clear();
  for (int i = 0; i < 4; ++i) {
    out.xs.push_back(e[0] + lx[i] * c - ly[i] * s);
    out.ys.push_back(e[1] + lx[i] * s + ly[i] * c);
  }
}

bool GRP_Decoder::Feed(const CAD_PointRec& rec, GRP_Element& out) {
  if (sx_.size() <= size_t(splineCount_) + 1) {
    sx_.resize(sx_.size() * 2 + 16);
    sy_.resize(sy_.size() * 2 + 16);
  }
  LONG cursor = 0;
  char kind = CAD_DecodePointRec(state_, false, &stored_, &rec, &cursor, &el_, nullptr, &splineCount_, sx_.data(),
                                 sy_.data(), int(sx_.size()), nullptr);
  out.xs.clear();
  out.ys.clear();
  switch (kind) {
    case 0:
    case 13:  // spline starts and points wait for the spline's end
    case 14: return false;
    case 7: GRP_TextFrame(el_.E, out); return true;
    case 12:
      out.kind = 12;
      out.xs.assign(sx_.begin(), sx_.begin() + splineCount_);
      out.ys.assign(sy_.begin(), sy_.begin() + splineCount_);
      splineCount_ = 0;
      return true;
    default:
      out.kind = kind;
      std::copy(el_.E, el_.E + 7, out.v);
      return true;
  }
}
