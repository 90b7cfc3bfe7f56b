// Boxes, inside tests and cuts of kind-coded paths. The path is read as a
// list of pieces: straight pieces between consecutive points of a run, and
// conic pieces (circles, ellipses and arcs of them), each with its own
// centre, semi-axes and axis direction.
#include "core/geometry/geo_path.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/sge_ellipse.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
// Crossings this close along a segment or an arc (in parameter or radians)
// are one crossing.
constexpr double kSameParam = 1e-9;

enum : char { kVertex = 1, kArc = 2, kCircle = 3, kEllipseArc = 4, kEllipse = 5 };

int ValuesOf(char kind) {
  switch (kind) {
    case kVertex: return 2;
    case kArc: return 5;
    case kCircle: return 3;
    case kEllipseArc: return 7;
    case kEllipse: return 5;
    default: return 0;
  }
}

double Norm(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a = 0.0;
  return a;
}

bool FullTurn(double sweep) { return std::fabs(sweep) >= kTwoPi - 1e-6; }

// How far along the signed sweep the direction lies (0 .. 2 pi).
double Along(double angle, double start, double sweep) {
  return sweep >= 0 ? Norm(angle - start) : Norm(start - angle);
}

bool InSweep(double angle, double start, double sweep, double tol = 1e-9) {
  if (FullTurn(sweep)) return true;
  const double u = Along(angle, start, sweep);
  return u <= std::fabs(sweep) + tol || u >= kTwoPi - tol;
}

// A circle or an ellipse, whole or an arc of it. Arc angles are directions
// seen from the centre.
struct Conic {
  double cx = 0, cy = 0;
  double a = 0, b = 0;      // semi-axes
  double ux = 1, uy = 0;    // major-axis direction
  double ax = 0, ay = 0, e = 0;  // as given (ellipses)
  bool circle = true;
  bool ranged = false;
  double start = 0, sweep = 0;

  void Local(double x, double y, double* lx, double* ly) const {
    const double dx = x - cx, dy = y - cy;
    *lx = (dx * ux + dy * uy) / a;
    *ly = (-dx * uy + dy * ux) / b;
  }
  bool Inside(double x, double y) const {
    double lx, ly;
    Local(x, y, &lx, &ly);
    return lx * lx + ly * ly < 1.0;
  }
  // The point of the conic in the direction angle from the centre.
  void At(double angle, double* x, double* y) const {
    const double dx = std::cos(angle), dy = std::sin(angle);
    const double lx = (dx * ux + dy * uy) / a, ly = (-dx * uy + dy * ux) / b;
    const double r = 1.0 / std::sqrt(lx * lx + ly * ly);
    *x = cx + r * dx;
    *y = cy + r * dy;
  }
  bool OnRange(double x, double y) const {
    return !ranged || InSweep(std::atan2(y - cy, x - cx), start, sweep);
  }
};

bool CircleConic(double cx, double cy, double r, Conic* k) {
  if (!(r > 0) || !std::isfinite(r)) return false;
  k->cx = cx, k->cy = cy, k->a = k->b = r;
  k->ax = r, k->ay = 0, k->e = 0;
  k->circle = true;
  return true;
}

bool EllipseConic(const double* v, Conic* k) {
  const double a = std::hypot(v[2], v[3]);
  const double e = v[4];
  if (!(a > 0) || !std::isfinite(a) || !(e >= 0) || e > 1.0) return false;
  const double b = a * std::sqrt(std::max(0.0, 1.0 - e * e));
  if (!(b > 1e-12 * a)) return false;
  k->cx = v[0], k->cy = v[1], k->a = a, k->b = b;
  k->ux = v[2] / a, k->uy = v[3] / a;
  k->ax = v[2], k->ay = v[3], k->e = e;
  k->circle = std::fabs(a - b) <= 1e-12 * a;
  return true;
}

struct Piece {
  bool line = true;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a straight piece, or an arc's ends
  Conic k;
};

// Calls fn for each piece of the path; false when a kind is unknown.
template <class Fn>
bool Walk(int n, const char* kinds, const double* values, Fn&& fn) {
  if (n <= 0 || !kinds || !values) return false;
  bool have = false;
  double curX = 0, curY = 0, firstX = 0, firstY = 0;
  auto lineTo = [&](double x, double y) {
    if (have && (x != curX || y != curY)) {
      Piece p;
      p.x1 = curX, p.y1 = curY, p.x2 = x, p.y2 = y;
      fn(p);
    }
    curX = x, curY = y;
  };
  auto point = [&](double x, double y) {
    if (!have) {
      firstX = curX = x;
      firstY = curY = y;
      have = true;
    } else {
      lineTo(x, y);
    }
  };
  auto closeRun = [&]() {
    if (have) lineTo(firstX, firstY);
    have = false;
  };
  long at = 0;
  for (int i = 0; i < n; ++i) {
    const char kind = kinds[i];
    const int nv = ValuesOf(kind);
    if (nv == 0) return false;
    const double* v = values + at;
    at += nv;
    Piece p;
    p.line = false;
    switch (kind) {
      case kVertex:
        point(v[0], v[1]);
        break;
      case kArc:
      case kEllipseArc: {
        bool ok = kind == kArc ? CircleConic(v[0], v[1], v[2], &p.k) : EllipseConic(v, &p.k);
        const double start = kind == kArc ? v[3] : v[4];
        const double sweep = kind == kArc ? v[4] : v[5];
        if (!ok || !std::isfinite(start) || !std::isfinite(sweep)) break;
        p.k.ranged = !FullTurn(sweep);
        p.k.start = start, p.k.sweep = sweep;
        p.k.At(start, &p.x1, &p.y1);
        p.k.At(start + sweep, &p.x2, &p.y2);
        point(p.x1, p.y1);
        fn(p);
        curX = p.x2, curY = p.y2;
        break;
      }
      case kCircle:
      case kEllipse: {
        closeRun();
        bool ok = kind == kCircle ? CircleConic(v[0], v[1], v[2], &p.k) : EllipseConic(v, &p.k);
        if (ok) fn(p);
        break;
      }
    }
  }
  closeRun();
  return true;
}

// Parameters t in [0, 1] where the segment meets the conic (within its
// range); returns how many.
int SegmentConic(const Conic& k, double x1, double y1, double x2, double y2, double t[2]) {
  double px, py, qx, qy;
  k.Local(x1, y1, &px, &py);
  k.Local(x2, y2, &qx, &qy);
  const double dx = qx - px, dy = qy - py;
  const double A = dx * dx + dy * dy;
  if (A < 1e-30) return 0;
  const double B = 2 * (px * dx + py * dy), C = px * px + py * py - 1.0;
  const double disc = B * B - 4 * A * C;
  if (disc < 0) return 0;
  const double sq = std::sqrt(disc);
  const double roots[2] = {(-B - sq) / (2 * A), (-B + sq) / (2 * A)};
  int m = 0;
  for (double r : roots) {
    if (r < -1e-12 || r > 1 + 1e-12) continue;
    if (k.ranged && !k.OnRange(x1 + r * (x2 - x1), y1 + r * (y2 - y1))) continue;
    t[m++] = std::min(1.0, std::max(0.0, r));
  }
  return m;
}

// Parameter along the first segment where it crosses the second, or none.
bool SegmentSegment(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                    double y4, double* t) {
  const double dx = x2 - x1, dy = y2 - y1, ex = x4 - x3, ey = y4 - y3;
  const double den = dx * ey - dy * ex;
  const double scale = std::hypot(dx, dy) * std::hypot(ex, ey);
  if (std::fabs(den) <= 1e-12 * scale || scale == 0) return false;  // parallel
  const double fx = x3 - x1, fy = y3 - y1;
  const double s = (fx * ey - fy * ex) / den;
  const double u = (fx * dy - fy * dx) / den;
  const double tol = 1e-12;
  if (s < -tol || s > 1 + tol || u < -tol || u > 1 + tol) return false;
  *t = std::min(1.0, std::max(0.0, s));
  return true;
}

// Angle seen from P between two points, -pi .. pi.
double Subtended(double px, double py, double x1, double y1, double x2, double y2) {
  const double ax = x1 - px, ay = y1 - py, bx = x2 - px, by = y2 - py;
  return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}

double Winding(const Piece& p, double px, double py) {
  if (p.line) return Subtended(px, py, p.x1, p.y1, p.x2, p.y2);
  const Conic& k = p.k;
  if (!k.ranged) return k.Inside(px, py) ? kTwoPi : 0.0;
  // The arc turns as its chord does, and a whole turn more when P lies in
  // the region between the arc and its chord.
  double w = Subtended(px, py, p.x1, p.y1, p.x2, p.y2);
  if (k.Inside(px, py)) {
    double mx, my;
    k.At(k.start + k.sweep / 2, &mx, &my);
    const double cx = p.x2 - p.x1, cy = p.y2 - p.y1;
    const double sideP = cx * (py - p.y1) - cy * (px - p.x1);
    const double sideM = cx * (my - p.y1) - cy * (mx - p.x1);
    if (sideP * sideM > 0) w += k.sweep >= 0 ? kTwoPi : -kTwoPi;
  }
  return w;
}

void Extend(double x, double y, double* min, double* max) {
  min[0] = std::min(min[0], x), min[1] = std::min(min[1], y);
  max[0] = std::max(max[0], x), max[1] = std::max(max[1], y);
}

void ConicBox(const Conic& k, double* min, double* max) {
  const double c = k.ux, s = k.uy;
  if (!k.ranged) {
    const double hw = std::sqrt(k.a * k.a * c * c + k.b * k.b * s * s);
    const double hh = std::sqrt(k.a * k.a * s * s + k.b * k.b * c * c);
    Extend(k.cx - hw, k.cy - hh, min, max);
    Extend(k.cx + hw, k.cy + hh, min, max);
    return;
  }
  double x, y;
  k.At(k.start, &x, &y);
  Extend(x, y, min, max);
  k.At(k.start + k.sweep, &x, &y);
  Extend(x, y, min, max);
  // The extreme points in x and in y (by the ellipse's own parameter).
  const double tx = std::atan2(-k.b * s, k.a * c), ty = std::atan2(k.b * c, k.a * s);
  for (double t : {tx, tx + kPi, ty, ty + kPi}) {
    const double lx = k.a * std::cos(t), ly = k.b * std::sin(t);
    x = k.cx + lx * c - ly * s;
    y = k.cy + lx * s + ly * c;
    if (k.OnRange(x, y)) Extend(x, y, min, max);
  }
}

// Crossing directions of the circle (centre c, radius r) with a piece.
void CircleCrossings(double cx, double cy, double r, const Piece& p, std::vector<double>& out) {
  Conic circle;
  CircleConic(cx, cy, r, &circle);
  if (p.line) {
    double t[2];
    const int m = SegmentConic(circle, p.x1, p.y1, p.x2, p.y2, t);
    for (int i = 0; i < m; ++i)
      out.push_back(std::atan2(p.y1 + t[i] * (p.y2 - p.y1) - cy, p.x1 + t[i] * (p.x2 - p.x1) - cx));
    return;
  }
  const Conic& k = p.k;
  if (k.circle) {
    const double dx = k.cx - cx, dy = k.cy - cy, d = std::hypot(dx, dy);
    const double r2 = k.a;
    if (d <= 1e-12 * (r + r2) || d > r + r2 || d < std::fabs(r - r2)) return;
    const double along = (d * d + r * r - r2 * r2) / (2 * d);
    const double h = std::sqrt(std::max(0.0, r * r - along * along));
    const double mx = cx + along * dx / d, my = cy + along * dy / d;
    const double pts[2][2] = {{mx - h * dy / d, my + h * dx / d}, {mx + h * dy / d, my - h * dx / d}};
    for (const auto& q : pts)
      if (k.OnRange(q[0], q[1])) out.push_back(std::atan2(q[1] - cy, q[0] - cx));
    return;
  }
  int m = 0;
  double xs[4], ys[4];
  int kinds[4];
  if (SGE_InterCirElp_02(cx, cy, r, k.cx, k.cy, k.ax, k.ay, k.e, &m, xs, ys, kinds) < 0) return;
  for (int i = 0; i < m && i < 4; ++i)
    if (k.OnRange(xs[i], ys[i])) out.push_back(std::atan2(ys[i] - cy, xs[i] - cx));
}

// Sorted, with near duplicates merged.
void SortUnique(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  size_t w = 0;
  for (size_t i = 0; i < v.size(); ++i)
    if (w == 0 || v[i] - v[w - 1] > kSameParam) v[w++] = v[i];
  v.resize(w);
}

// Scratch of the cuts, kept between calls so that a cut allocates nothing
// once the lists have grown.
std::vector<double>& Scratch(int which) {
  static std::vector<double> s[2];
  s[which].clear();
  return s[which];
}

}  // namespace

int GEO_PathBox(int n, const char* kinds, const double* values, double* min, double* max,
                double* centre) {
  if (n <= 0 || !kinds || !values) return -1;
  double lo[2] = {1e10, 1e10}, hi[2] = {-1e10, -1e10};
  long at = 0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    const int nv = ValuesOf(kinds[i]);
    if (nv == 0) return -1;
    const double* v = values + at;
    at += nv;
    Conic k;
    switch (kinds[i]) {
      case kVertex:
        Extend(v[0], v[1], lo, hi);
        any = true;
        break;
      case kArc:
      case kCircle:
        if (!CircleConic(v[0], v[1], v[2], &k)) {
          Extend(v[0], v[1], lo, hi);
          break;
        }
        if (kinds[i] == kArc && !FullTurn(v[4])) k.ranged = true, k.start = v[3], k.sweep = v[4];
        ConicBox(k, lo, hi);
        any = true;
        break;
      case kEllipseArc:
      case kEllipse:
        if (!EllipseConic(v, &k)) {
          Extend(v[0], v[1], lo, hi);
          break;
        }
        if (kinds[i] == kEllipseArc && !FullTurn(v[5])) k.ranged = true, k.start = v[4], k.sweep = v[5];
        ConicBox(k, lo, hi);
        any = true;
        break;
    }
  }
  (void)any;
  if (min) min[0] = lo[0], min[1] = lo[1];
  if (max) max[0] = hi[0], max[1] = hi[1];
  if (centre) centre[0] = (lo[0] + hi[0]) / 2, centre[1] = (lo[1] + hi[1]) / 2;
  return 0;
}

int GEO_PntInPath(const double* point, int n, const char* kinds, const double* values) {
  if (!point) return 0;
  double total = 0.0;
  if (!Walk(n, kinds, values, [&](const Piece& p) { total += Winding(p, point[0], point[1]); }))
    return 0;
  const long turns = std::lround(total / kTwoPi);
  return (turns % 2) != 0 ? 1 : 0;
}

int GEO_InterLinPath(const double* p1, const double* p2, int n, const char* kinds,
                     const double* values, int* count, double* xs, double* ys, int capacity) {
  if (!p1 || !p2 || !count || !xs || !ys || capacity < 2) return -1;
  const double x1 = p1[0], y1 = p1[1], x2 = p2[0], y2 = p2[1];
  std::vector<double>& ts = Scratch(0);
  bool ok = Walk(n, kinds, values, [&](const Piece& p) {
    if (p.line) {
      double t;
      if (SegmentSegment(x1, y1, x2, y2, p.x1, p.y1, p.x2, p.y2, &t)) ts.push_back(t);
      return;
    }
    double t[2];
    const int m = SegmentConic(p.k, x1, y1, x2, y2, t);
    for (int i = 0; i < m; ++i) ts.push_back(t[i]);
  });
  if (!ok) return -1;
  ts.push_back(0.0);
  ts.push_back(1.0);
  SortUnique(ts);
  // The ends themselves are listed exactly once, at 0 and 1.
  if (ts.size() >= 2 && ts.back() != 1.0) ts.back() = 1.0;
  size_t m = std::min(ts.size(), size_t(capacity));
  for (size_t i = 0; i < m; ++i) {
    xs[i] = ts[i] == 1.0 ? x2 : x1 + ts[i] * (x2 - x1);
    ys[i] = ts[i] == 1.0 ? y2 : y1 + ts[i] * (y2 - y1);
  }
  *count = int(m);
  return 0;
}

int GEO_InterArcPath(const double* centre, double radius, double start, double sweep, int n,
                     const char* kinds, const double* values, int* count, double* starts,
                     double* ends, double* sweeps, int capacity) {
  if (!centre || !count || !starts || !ends || !sweeps || capacity < 1) return -1;
  if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(sweep))
    return -1;
  const double cx = centre[0], cy = centre[1];
  const double length = FullTurn(sweep) ? kTwoPi : std::fabs(sweep);
  const double dir = sweep >= 0 ? 1.0 : -1.0;
  std::vector<double>& us = Scratch(0);
  std::vector<double>& angles = Scratch(1);
  bool ok = Walk(n, kinds, values, [&](const Piece& p) { CircleCrossings(cx, cy, radius, p, angles); });
  if (!ok) return -1;
  for (double a : angles) {
    const double u = Along(a, start, dir);
    if (u > kSameParam && u < length - kSameParam) us.push_back(u);
  }
  us.push_back(0.0);
  us.push_back(length);
  SortUnique(us);
  if (us.back() != length) us.back() = length;
  int m = 0;
  for (size_t i = 0; i + 1 < us.size() && m < capacity; ++i, ++m) {
    starts[m] = Norm(start + dir * us[i]);
    sweeps[m] = dir * (us[i + 1] - us[i]);
    ends[m] = Norm(starts[m] + sweeps[m]);
  }
  *count = m;
  return 0;
}
