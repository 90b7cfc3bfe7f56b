// Interpolating cubic splines over chord-length knots.
#include "core/geometry/sge_spline.h"

#include <cmath>

namespace {

constexpr int kCap = SGE_SPLINE_MAX + 1;  // one more knot for the closed form
constexpr double kRebuild = 0.0001;       // |T| below this rebuilds the tables
constexpr double kClosed = 0.0001;        // last point on the first: closed spline
constexpr double kFound = 0.0001;         // control point located on the polyline
constexpr int kMaxIntervals = 1 << 28;    // output intervals of one polyline

// The spline built last: knots, control values and one table per coordinate.
double g_t[kCap], g_x[kCap], g_y[kCap], g_zx[kCap], g_zy[kCap];
int g_n = 0;  // control points of the spline built last; 0 before any build

// Work arrays of the table solvers.
double w_h[kCap], w_s[kCap], w_d[kCap], w_a[kCap], w_b[kCap];

// The control points that SGE_CreateSplin_02 evaluates.
double c_x[kCap], c_y[kCap];

// Blocks of output points, each with its bounding box, so that locating the
// control points skips stretches of the polyline that cannot hold them.
constexpr int kBoxes = 128;
double b_box[kBoxes][4];

// Chord-length knots normalised to [0, 1]. Coincident neighbours give a span
// of length 0; when every point coincides the knots are spaced evenly, so
// that no division by a zero length happens.
void MakeKnots(int n, const double* x, const double* y, double* t) {
  t[0] = 0.0;
  for (int i = 1; i < n; ++i) {
    double dx = x[i] - x[i - 1], dy = y[i] - y[i - 1];
    t[i] = t[i - 1] + std::sqrt(dx * dx + dy * dy);
  }
  double total = t[n - 1];
  if (total > 0.0) {
    for (int i = 1; i < n; ++i) t[i] /= total;
    t[n - 1] = 1.0;
  } else {
    for (int i = 1; i < n; ++i) t[i] = double(i) / double(n - 1);
  }
}

// Span lengths and slopes of v; a span of length 0 has slope 0 (its two ends
// are one point), which makes the curve stop there with zero speed: a corner.
void SpanSlopes(const double* t, const double* v, int spans) {
  for (int i = 0; i < spans; ++i) {
    w_h[i] = t[i + 1] - t[i];
    w_s[i] = w_h[i] > 0.0 ? (v[i + 1] - v[i]) / w_h[i] : 0.0;
  }
}

// The cubic of span i at T.
double EvalSpan(double T, const double* t, const double* v, const double* z, int i) {
  double h = t[i + 1] - t[i];
  if (!(h > 0.0)) return v[i];
  double d = T - t[i];
  return v[i] +
         d * ((v[i + 1] - v[i]) / h - (2.0 * z[i] + z[i + 1]) * h + d * (3.0 * z[i] + d * (z[i + 1] - z[i]) / h));
}

// i with t[i] < T <= t[i+1], 0 when T <= t[0]; the search runs over 0..last.
int FindSpan(double T, const double* t, int last) {
  int i = 0, j = last;
  while (i < j) {
    int k = (i + j) / 2;
    if (t[k] < T)
      i = k + 1;
    else
      j = k;
  }
  if (i > 0) --i;
  if (i > last - 1) i = last - 1;
  return i;
}

void Build(int n, const double* x, const double* y, bool closed) {
  for (int i = 0; i < n; ++i) {
    g_x[i] = x[i];
    g_y[i] = y[i];
  }
  MakeKnots(n, g_x, g_y, g_t);
  if (closed) {
    SGE_ClsSplMkTbl_02(g_t, g_x, n - 1, g_zx);
    SGE_ClsSplMkTbl_02(g_t, g_y, n - 1, g_zy);
  } else {
    SGE_OpnSplMkTbl_02(g_t, g_x, n, g_zx);
    SGE_OpnSplMkTbl_02(g_t, g_y, n, g_zy);
  }
  g_n = n;
}

int Point(double T, int n, double* x, double* y, double* px, double* py, bool closed) {
  if (n < 2 || n > SGE_SPLINE_MAX) return -102;
  if (std::fabs(T) < kRebuild) Build(n, x, y, closed);
  if (g_n < 2) return -1;
  if (closed) {
    SGE_ClsSplin_02(T, g_t, g_x, g_zx, g_n - 1, px);
    SGE_ClsSplin_02(T, g_t, g_y, g_zy, g_n - 1, py);
  } else {
    SGE_OpnSplin_02(T, g_t, g_x, g_zx, g_n, px);
    SGE_OpnSplin_02(T, g_t, g_y, g_zy, g_n, py);
  }
  return 0;
}

}  // namespace

void SGE_OpnSplMkTbl_02(double* t, double* v, int n, double* z) {
  if (n < 2 || n > SGE_SPLINE_MAX) return;
  z[0] = z[n - 1] = 0.0;
  if (n == 2) return;
  SpanSlopes(t, v, n - 1);
  // Tridiagonal rows 1..n-2, forward elimination without pivoting. The
  // rows are diagonally dominant, so a pivot is 0 only where both spans
  // beside the knot have length 0; that knot then gets z = 0.
  for (int i = 1; i <= n - 2; ++i) {
    double d = 2.0 * (w_h[i - 1] + w_h[i]);
    double r = w_s[i] - w_s[i - 1];
    if (i > 1 && w_d[i - 1] > 0.0) {
      double f = w_h[i - 1] / w_d[i - 1];
      d -= f * w_h[i - 1];
      r -= f * w_a[i - 1];
    }
    w_d[i] = d;
    w_a[i] = r;
  }
  for (int i = n - 2; i >= 1; --i) {
    double r = w_a[i] - (i < n - 2 ? w_h[i] * z[i + 1] : 0.0);
    z[i] = w_d[i] > 0.0 ? r / w_d[i] : 0.0;
  }
}

void SGE_OpnSplin_02(double T, double* t, double* v, double* z, int n, double* out) {
  if (n < 1) return;
  if (n == 1) {
    *out = v[0];
    return;
  }
  *out = EvalSpan(T, t, v, z, FindSpan(T, t, n - 1));
}

void SGE_ClsSplMkTbl_02(double* t, double* v, int N, double* z) {
  if (N < 1 || N > SGE_SPLINE_MAX) return;
  if (N == 1) {  // one span from a point back to itself: the point
    z[0] = z[1] = 0.0;
    return;
  }
  SpanSlopes(t, v, N);
  // Rows 1..N-1 in z[1..N-1]: z[i] = a[i] + b[i]·z[0], the coupling to z[0]
  // carried as a second right-hand side (row 1 through its left neighbour,
  // row N-1 through its right neighbour z[N] = z[0]).
  for (int i = 1; i <= N - 1; ++i) {
    double d = 2.0 * (w_h[i - 1] + w_h[i]);
    double r = w_s[i] - w_s[i - 1];
    double c = (i == 1 ? w_h[0] : 0.0) + (i == N - 1 ? w_h[N - 1] : 0.0);
    double q = -c;
    if (i > 1 && w_d[i - 1] > 0.0) {
      double f = w_h[i - 1] / w_d[i - 1];
      d -= f * w_h[i - 1];
      r -= f * w_a[i - 1];
      q -= f * w_b[i - 1];
    }
    w_d[i] = d;
    w_a[i] = r;
    w_b[i] = q;
  }
  for (int i = N - 1; i >= 1; --i) {
    double r = w_a[i], q = w_b[i];
    if (i < N - 1) {
      r -= w_h[i] * w_a[i + 1];
      q -= w_h[i] * w_b[i + 1];
    }
    if (w_d[i] > 0.0) {
      w_a[i] = r / w_d[i];
      w_b[i] = q / w_d[i];
    } else {
      w_a[i] = w_b[i] = 0.0;
    }
  }
  // Row N: h[N-1]·z[N-1] + 2(h[N-1] + h[0])·z[0] + h[0]·z[1] = s[0] - s[N-1].
  double hl = w_h[N - 1], h0 = w_h[0];
  double den = 2.0 * (hl + h0) + hl * w_b[N - 1] + h0 * w_b[1];
  double num = (w_s[0] - w_s[N - 1]) - hl * w_a[N - 1] - h0 * w_a[1];
  double z0 = den > 0.0 ? num / den : 0.0;
  z[0] = z0;
  for (int i = 1; i <= N - 1; ++i) z[i] = w_a[i] + w_b[i] * z0;
  z[N] = z0;
}

void SGE_ClsSplin_02(double T, double* t, double* v, double* z, int N, double* out) {
  if (N < 1) {
    if (N == 0) *out = v[0];
    return;
  }
  double period = t[N] - t[0];
  if (period > 0.0) {
    if (T < t[0] - 4.0 * period || T > t[N] + 4.0 * period) T = t[0] + std::fmod(T - t[0], period);
    while (T < t[0]) T += period;
    while (T > t[N]) T -= period;
  }
  *out = EvalSpan(T, t, v, z, FindSpan(T, t, N));
}

int SGE_OpenSplin_02(double T, int n, double* x, double* y, double* px, double* py) {
  return Point(T, n, x, y, px, py, false);
}

int SGE_CloseSplin_02(double T, int n, double* x, double* y, double* px, double* py) {
  return Point(T, n, x, y, px, py, true);
}

int SGE_CreateSplin_02(int n, double* x, double* y, int m, double* ox, double* oy, int* seg) {
  if (n < 2 || n > SGE_SPLINE_MAX) return -101;
  // A count whose m + 1 points no caller could hold (or that overflows) is
  // refused like one below n.
  if (m < n || m > kMaxIntervals) return -104;
  for (int i = 0; i < n; ++i) {
    c_x[i] = x[i];
    c_y[i] = y[i];
  }
  bool closed = std::fabs(c_x[n - 1] - c_x[0]) <= kClosed && std::fabs(c_y[n - 1] - c_y[0]) <= kClosed;
  double step = 1.0 / m;
  for (int j = 0; j <= m; ++j) {
    double T = step * j;
    if (closed)
      SGE_CloseSplin_02(T, n, c_x, c_y, &ox[j], &oy[j]);
    else
      SGE_OpenSplin_02(T, n, c_x, c_y, &ox[j], &oy[j]);
  }

  // Bounding boxes of blocks of output points: a block whose box is farther
  // from the control point than the candidate by the tolerance cannot hold a
  // later candidate, so it is skipped without changing the outcome.
  const int total = m + 1;
  const int B = total / kBoxes + 1 > 16 ? total / kBoxes + 1 : 16;
  const int blocks = (total + B - 1) / B;
  for (int b = 0; b < blocks; ++b) {
    int k0 = b * B, k1 = k0 + B < total ? k0 + B : total;
    double x0 = ox[k0], x1 = ox[k0], y0 = oy[k0], y1 = oy[k0];
    for (int k = k0 + 1; k < k1; ++k) {
      if (ox[k] < x0) x0 = ox[k];
      if (ox[k] > x1) x1 = ox[k];
      if (oy[k] < y0) y0 = oy[k];
      if (oy[k] > y1) y1 = oy[k];
    }
    b_box[b][0] = x0;
    b_box[b][1] = x1;
    b_box[b][2] = y0;
    b_box[b][3] = y1;
  }

  int s = 0;
  for (int i = 1; i < n; ++i) {
    const double px = c_x[i], py = c_y[i];
    int cand = -1;
    double dmin = 0.0;
    bool passed = false;
    for (int k = s; k <= m;) {
      if (cand > 0 && k % B == 0) {
        const double* bx = b_box[k / B];
        double gx = bx[0] - px > px - bx[1] ? bx[0] - px : px - bx[1];
        double gy = bx[2] - py > py - bx[3] ? bx[2] - py : py - bx[3];
        if (gx < 0.0) gx = 0.0;
        if (gy < 0.0) gy = 0.0;
        double lb = std::sqrt(gx * gx + gy * gy);
        if (!(lb - dmin < kFound)) {
          k += B;
          continue;
        }
      }
      double dx = ox[k] - px, dy = oy[k] - py;
      double d = std::sqrt(dx * dx + dy * dy);
      if (cand < 0 || d - dmin < kFound) {
        cand = k;
        dmin = d;
        if (d < kFound) break;
      } else if (cand == 0 && d - dmin > kFound) {
        passed = true;
        break;
      }
      ++k;
    }
    if (passed) continue;
    if (cand == 0) {
      if (closed && i == n - 1) {
        seg[i - 1] = m - s;
        ox[s] = c_x[i - 1];
        oy[s] = c_y[i - 1];
        break;
      }
      return -1;
    }
    seg[i - 1] = cand - s;
    ox[s] = c_x[i - 1];
    oy[s] = c_y[i - 1];
    s = cand;
  }
  seg[n - 1] = 1;
  return 0;
}
