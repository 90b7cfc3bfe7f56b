// Chamfers of two lines and distances from a point to whole shapes.
#include <cmath>

#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_boxes.h"
#include "core/geometry/sge_inter.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_split.h"

namespace {

constexpr double kTol = 0.00001;
constexpr double kFar = 1e10;

bool AtPoint(const double* p, const double* q) {
  return std::fabs(p[0] - q[0]) < kTol && std::fabs(p[1] - q[1]) < kTol;
}

double Len(const double* p, const double* q) { return std::hypot(p[0] - q[0], p[1] - q[1]); }

// Brings the line p1-p2 to the meeting point x: `onLine` when x lies inside
// it (the end named by keep stays), `beyond` when x lies on its extension
// (the nearer end goes there); otherwise it already ends at x.
void MoveToMeeting(double* p1, double* p2, const double* x, bool onLine, bool beyond, int keep) {
  double* moved = nullptr;
  if (onLine)
    moved = keep == 0 ? p2 : p1;
  else if (beyond)
    moved = Len(p1, x) <= Len(p2, x) ? p1 : p2;
  if (!moved) return;
  moved[0] = x[0];
  moved[1] = x[1];
}

// Pulls the end of p1-p2 that lies at x back along the line so that the line
// is len long; the new end goes into corner.
void PullBack(double* p1, double* p2, const double* x, double len, double* corner) {
  // The end that stays is the one away from x; the other is set at len from it.
  double* from = p1;
  double* to = p2;
  if (!AtPoint(p2, x)) {
    from = p2;
    to = p1;
  }
  double nx = from[0], ny = from[1];
  SGE_PosPntPnt_02(from[0], from[1], to[0], to[1], len, &nx, &ny);
  to[0] = nx;
  to[1] = ny;
  corner[0] = nx;
  corner[1] = ny;
}

// The smaller of dist and the distance from p to the chord i-j.
bool MeasureChord(const double* x, const double* y, int i, int j, double px, double py, double* dist) {
  double d = 0, nx = 0, ny = 0;
  int code = 0;
  if (SGE_MinLenLinPnt_02(x[i], y[i], x[j], y[j], px, py, &d, &code, &nx, &ny) != 0) return false;
  if (!(d < *dist)) return false;
  *dist = d;
  return true;
}

// The nearest of the points first..last, then the chords on either side of
// it (before: from point b - 1, after: to point b + 1). -1 when none.
int NearestAlong(const double* x, const double* y, int first, int last, bool before, bool after, double px, double py,
                 double* dist) {
  int best = -1;
  double bestLen = 0;
  for (int i = first; i <= last; ++i) {
    const double d = std::hypot(x[i] - px, y[i] - py);
    if (best < 0 || d < bestLen) {
      best = i;
      bestLen = d;
    }
  }
  if (best < 0) return -1;
  *dist = bestLen;
  if (before) MeasureChord(x, y, best - 1, best, px, py, dist);
  if (after) MeasureChord(x, y, best, best + 1, px, py, dist);
  return best;
}

}  // namespace

int GEO_ChamferLinLin(double* a1, double* a2, int keepA, double* b1, double* b2, int keepB, double d, double* cornerA,
                      double* cornerB) {
  double x[2] = {0, 0};
  const int r = SGE_InterLinLin_02(a1[0], a1[1], a2[0], a2[1], b1[0], b1[1], b2[0], b2[1], &x[0], &x[1]);
  if (r < 0 || r == SGE_LLI_COLLINEAR_TOUCH) return -1;

  MoveToMeeting(a1, a2, x, r == 1 || r == 2 || r == 3, r == 6 || r == 7 || r == 10, keepA);
  const double lenA = Len(a1, a2) - d;
  PullBack(a1, a2, x, lenA, cornerA);

  MoveToMeeting(b1, b2, x, r == 1 || r == 5 || r == 6, r == 3 || r == 4 || r == 10, keepB);
  const double lenB = Len(b1, b2) - d;
  PullBack(b1, b2, x, lenB, cornerB);

  return lenA < kTol || lenB < kTol ? -1 : 0;
}

int GEO_ChamferLines(double* a0, double* a1, int sideA, double* b0, double* b1, int sideB, double distance, double* p,
                     double* q) {
  return GEO_ChamferLinLin(a0, a1, sideA, b0, b1, sideB, distance, p, q);
}

int GEO_DistPntCir(double cx, double cy, double r, double px, double py, double* dist) {
  *dist = kFar;
  if (std::fabs(px - cx) < kTol && std::fabs(py - cy) < kTol) {
    *dist = r;
    return 0;
  }
  int rel = 0, count = 0;
  double xa = 0, ya = 0, xb = 0, yb = 0;
  const int res = SGE_InterLinCir_02(px, py, cx, cy, cx, cy, r, &rel, &count, &xa, &ya, &xb, &yb);
  if (res < 0) return res;
  if (res < 1 || res > 4) return -1;
  *dist = std::fmin(std::hypot(xa - px, ya - py), std::hypot(xb - px, yb - py));
  return 0;
}

int GEO_DistPntArc(double cx, double cy, double r, double start, double end, double sweep, double px, double py,
                   double* dist) {
  *dist = kFar;
  if (std::fabs(px - cx) < kTol && std::fabs(py - cy) < kTol) {
    *dist = r;
    return 0;
  }
  int rel = 0, count = 0;
  double xa = 0, ya = 0, xb = 0, yb = 0;
  const int res = SGE_InterLinCir_02(px, py, cx, cy, cx, cy, r, &rel, &count, &xa, &ya, &xb, &yb);
  if (res < 0) return res;
  auto take = [&](double x, double y) {
    const double d = std::hypot(x - px, y - py);
    if (d < *dist) *dist = d;
  };
  // The nearest point of the circle counts where the arc passes it; the arc's
  // ends always count.
  if (res >= 1 && res <= 6 && GEO_RelPntArcSigned(xa, ya, cx, cy, r, start, sweep, 1) == 1) take(xa, ya);
  if (res >= 1 && res <= 4 && GEO_RelPntArcSigned(xb, yb, cx, cy, r, start, sweep, 1) == 1) take(xb, yb);
  take(cx + r * std::cos(start), cy + r * std::sin(start));
  take(cx + r * std::cos(end), cy + r * std::sin(end));
  return 0;
}

int GEO_DistPntElp(double cx, double cy, double ax, double ay, double e, double px, double py, double* dist) {
  *dist = kFar;
  if (!GEO_ScratchReady()) return -1;
  double* x = reinterpret_cast<double*>(GEO_ScratchX.Ptr());
  double* y = reinterpret_cast<double*>(GEO_ScratchY.Ptr());
  const int n = GEO_DivisionsFor(ax, ay, e);
  if (SGE_SplitEllipse_02(cx, cy, ax, ay, e, n, x, y) != 0) return -1;
  // Point n repeats point 0, so every chord of the closed outline, the one
  // into point 0 included, lies beside one of the points 1..n-1.
  return NearestAlong(x, y, 1, n - 1, true, true, px, py, dist) < 0 ? -1 : 0;
}

int GEO_DistPntEArc(double cx, double cy, double ax, double ay, double start, double sweep, double e, double px,
                    double py, double* dist) {
  *dist = kFar;
  if (!GEO_ScratchReady()) return -1;
  double* x = reinterpret_cast<double*>(GEO_ScratchX.Ptr());
  double* y = reinterpret_cast<double*>(GEO_ScratchY.Ptr());
  int n = GEO_DivisionsFor(ax, ay, e);
  if (SGE_SplitEArc_02(cx, cy, ax, ay, start, sweep, e, &n, x, y) != 0 || n < 2 || n > GEO_SCRATCH_POINTS) return -1;
  // With two points the one chord is all there is.
  const int last = n > 2 ? n - 2 : 1;
  return NearestAlong(x, y, 1, last, true, n > 2, px, py, dist) < 0 ? -1 : 0;
}

int GEO_DistPntSpl(int n, double* x, double* y, double px, double py, double* dist, int* section) {
  *dist = kFar;
  if (n < 2 || n > SGE_SPLINE_MAX || !GEO_ScratchReady()) return -1;
  double* sx = reinterpret_cast<double*>(GEO_ScratchX.Ptr());
  double* sy = reinterpret_cast<double*>(GEO_ScratchY.Ptr());
  int* span = reinterpret_cast<int*>(GEO_ScratchSpan.Ptr());
  const int m = 10 * n;
  if (SGE_CreateSplin_02(n, x, y, m, sx, sy, span) != 0) return -1;
  const int b = NearestAlong(sx, sy, 1, m - 1, true, true, px, py, dist);
  if (b < 0) return -1;
  // The span holding point b: the last whose first point lies before b.
  int s = 0, firstPoint = 0;
  for (int k = 0; k < n - 1; ++k) {
    if (firstPoint < b) s = k;
    firstPoint += span[k];
  }
  *section = s;
  return 0;
}
