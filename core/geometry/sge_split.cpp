// Rounding and division into points.
#include "core/geometry/sge_split.h"

#include <cmath>
#include <cstdlib>

#include "core/geometry/sge.h"
#include "core/geometry/sge_detail.h"
#include "platform/base/crtfmt.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

using sge_detail::AngleOutOfRange;
using sge_detail::EccOutOfRange;
using sge_detail::ZeroAxis;

namespace {

// Room for the longest fixed-point text: sign, 309 integer digits, the point,
// the decimals and the NUL. More decimals than a double can show are cut.
constexpr int kMaxDecimals = 180;
char g_round[512];

int ClampDecimals(int d) { return d > kMaxDecimals ? kMaxDecimals : d; }

// The full ellipse that SGE_SplitEArc_02 divides.
constexpr int kMaxDiv = 360;
double g_ex[kMaxDiv + 1], g_ey[kMaxDiv + 1];

// Owned by the window that has the keyboard focus.
void WarnOver() { MessageBoxA(GetFocus(), "360 Over", "360 Over", MB_OK); }

// Where the ray segment from the centre meets the division polygon: the first
// edge i that it properly crosses (vertex = -1), or the first whose end it
// passes through (vertex = i or i + 1). False when none does.
bool RayEdge(double cx, double cy, double fx, double fy, int n, int* edge, int* vertex) {
  for (int i = 0; i < n; ++i) {
    double px, py;
    int r = SGE_InterLinLin_02(cx, cy, fx, fy, g_ex[i], g_ey[i], g_ex[i + 1], g_ey[i + 1], &px, &py);
    if (r == 1) {
      *edge = i;
      *vertex = -1;
      return true;
    }
    if (r == 2) {
      *edge = i;
      *vertex = (px == g_ex[i] && py == g_ey[i]) ? i : i + 1;
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// The rounding of the fixed-point text without making the text, where the
// answer is plain: the value times the power of ten, away from a half by
// more than that product's own rounding error, rounds the same way in the
// text; the whole number it rounds to, divided by the exact power of ten,
// is the double that the text parses to (both correctly rounded). Zero (its
// sign), ties and large or odd values go through the text.
bool RoundPlain(double value, int decimals, double* out) {
  static const double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (decimals < 0 || decimals > 15 || !std::isfinite(value)) return false;
  const double p = kPowers[decimals], s = value * p;
  if (!(std::fabs(s) < 4503599627370496.0)) return false;  // 2^52: whole numbers stay exact
  const double whole = std::floor(s), part = s - whole;
  if (std::fabs(part - 0.5) <= std::fabs(s) * 4.5e-16) return false;
  const double rounded = part < 0.5 ? whole : whole + 1;
  if (rounded == 0) return false;
  *out = rounded / p;
  return true;
}

}  // namespace

char* SGE_RoundOff2_02(double value, int decimals) {
  // Every dimension's figure comes through here at every paint.
  crt_fixed(g_round, sizeof g_round, value, ClampDecimals(decimals));
  return g_round;
}

double SGE_RoundOff1_02(double value, int decimals) {
  double plain;
  if (RoundPlain(value, decimals, &plain)) return plain;
  char text[sizeof g_round];
  crt_snprintf(text, sizeof text, "%.*f", ClampDecimals(decimals), value);
  return std::strtod(text, nullptr);
}

int SGE_SplitLine_02(double x1, double y1, double x2, double y2, int n, double* x, double* y) {
  if (n < 2) return -103;
  double len, dx, dy, ux, uy;
  if (SGE_VectorPntPnt_02(x1, y1, x2, y2, &len, &dx, &dy, &ux, &uy) < 0) return -1;
  const double step = len / n;
  x[0] = x1;
  y[0] = y1;
  for (int i = 1; i < n; ++i) {
    x[i] = x1 + i * step * ux;
    y[i] = y1 + i * step * uy;
  }
  x[n] = x2;
  y[n] = y2;
  return 0;
}

int SGE_SplitLine_02(double* p1, double* p2, int n, double* x, double* y) {
  return SGE_SplitLine_02(p1[0], p1[1], p2[0], p2[1], n, x, y);
}

int SGE_SplitCircle_02(double cx, double cy, double r, double start, int n, double* x, double* y) {
  if (r <= SGE_EPS_LEN) return -102;
  if (n < 2) return -104;
  const double step = SGE_TWO_PI / n;
  for (int i = 0; i < n; ++i) {
    double f = start + i * step;
    x[i] = cx + r * std::cos(f);
    y[i] = cy + r * std::sin(f);
  }
  return 0;
}

int SGE_SplitCircle_02(double* c, double r, double start, int n, double* x, double* y) {
  return SGE_SplitCircle_02(c[0], c[1], r, start, n, x, y);
}

int SGE_SplitArc_02(double cx, double cy, double r, double start, double sweep, int n, double* x, double* y) {
  if (r <= SGE_EPS_LEN) return -102;
  if (AngleOutOfRange(start)) return -103;
  if (AngleOutOfRange(sweep)) return -104;
  if (n < 2) return -105;
  const double step = sweep / n;
  for (int i = 0; i < n; ++i) {
    double f = start + i * step;
    x[i] = cx + r * std::cos(f);
    y[i] = cy + r * std::sin(f);
  }
  x[n] = cx + r * std::cos(start + sweep);
  y[n] = cy + r * std::sin(start + sweep);
  return 0;
}

int SGE_SplitArc_02(double* c, double r, double start, double sweep, int n, double* x, double* y) {
  return SGE_SplitArc_02(c[0], c[1], r, start, sweep, n, x, y);
}

int SGE_SplitEllipse_02(double cx, double cy, double ax, double ay, double e, int n, double* x, double* y) {
  if (ZeroAxis(ax, ay)) return -102;
  if (EccOutOfRange(e)) return -103;
  if (n < 1) return -104;
  const double A = std::hypot(ax, ay);
  if (n % 2 != 0) {
    for (int i = 0; i < n; ++i)
      if (SGE_PosElpAngle_02(cx, cy, ax, ay, e, i * (SGE_TWO_PI / n), &x[i], &y[i]) != 0) return -1;
    return 0;
  }
  const double B = A * std::sqrt(1.0 - e * e);
  // A quarter by rotating (A, 0) and (B, 0) a step at a time; the rest by
  // symmetry about the axes.
  const double d = SGE_TWO_PI / n, cd = std::cos(d), sd = std::sin(d);
  const int half = n / 2, quarter = n / 4;
  double v1x = A, v1y = 0.0, v2x = B, v2y = 0.0;
  for (int i = 0; i <= quarter; ++i) {
    x[i] = cx + v1x;
    y[i] = cy + v2y;
    double t1 = v1x * cd - v1y * sd, t2 = v2x * cd - v2y * sd;
    v1y = v1x * sd + v1y * cd;
    v2y = v2x * sd + v2y * cd;
    v1x = t1;
    v2x = t2;
  }
  for (int i = 0; i <= quarter; ++i) {
    x[half + i] = 2.0 * cx - x[i];
    x[half - i] = x[half + i];
    x[n - i] = x[i];
    y[n - i] = 2.0 * cy - y[i];
    y[half + i] = y[n - i];
    y[half - i] = y[i];
  }
  if (std::fabs(ay) > SGE_EPS_FINE) {
    double ct, th;
    if (std::fabs(ax) < SGE_EPS_FINE) {
      ct = 0.0;
      th = SGE_HALF_PI;
    } else {
      ct = ax / A;
      th = std::acos(ct);
    }
    if (ay < -SGE_EPS_FINE) th = -th;
    const double c = std::cos(th), s = std::sin(th);
    for (int i = 0; i <= n; ++i) {
      double px = x[i] - cx, py = y[i] - cy;
      x[i] = cx + px * c - py * s;
      y[i] = cy + px * s + py * c;
    }
  }
  return 0;
}

int SGE_SplitEllipse_02(double* c, double* a, double e, int n, double* x, double* y) {
  return SGE_SplitEllipse_02(c[0], c[1], a[0], a[1], e, n, x, y);
}

int SGE_SplitEArc_02(double cx, double cy, double ax, double ay, double start, double sweep, double e, int* count,
                     double* x, double* y) {
  if (AngleOutOfRange(start)) return -103;
  if (AngleOutOfRange(sweep)) return -104;
  if (EccOutOfRange(e)) return -105;
  const int n = *count;
  // The full ellipse goes into fixed arrays of 361 points and is walked as
  // a closed polygon: an odd count, or one beyond the arrays, is refused.
  if (n > kMaxDiv) {
    WarnOver();
    return -106;
  }
  if (n < 2 || n % 2 != 0) return -106;
  int r = SGE_SplitEllipse_02(cx, cy, ax, ay, e, n, g_ex, g_ey);
  if (r == -102) return -102;
  if (r == -103) return -105;
  if (r < 0) return -106;
  *count = 0;

  const double R = std::hypot(ax, ay) + 100.0;
  double sx, sy, ex, ey;
  if (SGE_PosElpAngle_02(cx, cy, ax, ay, e, start, &sx, &sy) != 0) return -1;
  int edge, vertex;
  if (!RayEdge(cx, cy, cx + R * std::cos(start), cy + R * std::sin(start), n, &edge, &vertex)) return -1;
  const int b = vertex < 0 ? edge + 1 : (vertex == edge + 1 ? edge + 2 : edge + 1);
  if (b > n) return -1;

  const double end = start + sweep;
  {
    // The end direction is not reduced for the ray, as for the end point
    // of an elliptic arc.
    double xa, ya, xb, yb;
    int cnt;
    if (SGE_InterLinElp_02(cx, cy, cx + R * std::cos(end), cy + R * std::sin(end), cx, cy, ax, ay, e, &cnt, &xa, &ya,
                           &xb, &yb) != 3)
      return -1;
    ex = xb;
    ey = yb;
  }
  if (!RayEdge(cx, cy, cx + R * std::cos(end), cy + R * std::sin(end), n, &edge, &vertex)) return -1;
  const int last = vertex < 0 ? edge : (vertex == edge + 1 ? edge : edge - 1);
  if (last < -1) return -1;

  int k = 0;
  x[k] = sx;
  y[k] = sy;
  ++k;
  const double endDir = end > SGE_TWO_PI ? end - SGE_TWO_PI : end;
  if (!(b - 1 == last && endDir > start)) {
    if (b < last) {
      for (int i = b; i <= last; ++i, ++k) {
        x[k] = g_ex[i];
        y[k] = g_ey[i];
      }
    } else if (last < b) {
      for (int i = b; i <= n - 1; ++i, ++k) {
        x[k] = g_ex[i];
        y[k] = g_ey[i];
      }
      for (int i = 0; i <= last; ++i, ++k) {
        x[k] = g_ex[i];
        y[k] = g_ey[i];
      }
    } else {
      x[k] = g_ex[b];
      y[k] = g_ey[b];
      ++k;
    }
  }
  x[k] = ex;
  y[k] = ey;
  ++k;
  *count = k;
  if (k > kMaxDiv) WarnOver();
  return 0;
}

int SGE_SplitEArc_02(double* c, double* a, double start, double sweep, double e, int* count, double* x, double* y) {
  return SGE_SplitEArc_02(c[0], c[1], a[0], a[1], start, sweep, e, count, x, y);
}
