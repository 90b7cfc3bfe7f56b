// Tangents from a point to a circle or arc, and common tangents.
#include "core/geometry/sge_tangents.h"

#include <cmath>

#include "core/geometry/sge_detail.h"
#include "core/geometry/sge_relations.h"

using namespace sge_detail;

// Finds where tangent lines touch circles, then narrows the answers to arcs. The point case takes
// a foot on the line from the centre to the point and steps sideways from it; the two-circle case
// solves for the unit normals of lines at signed distances from both centres. The arc forms run
// the full-circle solution first and test its contact points against the sweep, so its error codes
// come through them, one renumbered. Two-circle results are stored as pairs, the first circle's
// contact at the even index and the second's at the odd one.
int SGE_TangPntCir_02(double cx, double cy, double r, double px, double py, double* t1x, double* t1y, double* t2x,
                      double* t2y) {
  // Written as a negated comparison so that a NaN radius is refused too.
  if (!(r > SGE_EPS_LEN)) return -102;
  if (Coincide(px, py, cx, cy)) return -1;
  const double vx = cx - px, vy = cy - py;
  const double D2 = vx * vx + vy * vy;
  const double e = D2 - r * r;
  if (e <= -1e-6) return -2;
  // The tolerance applies to a difference of squares, not to a distance. A point on the circle is
  // its own contact point, and t2 is left unwritten.
  if (e <= 1e-6) {
    *t1x = px;
    *t1y = py;
    return 1;
  }
  const double s = std::sqrt(e);
  const double wx = -vy, wy = vx;  // c - p turned a quarter counter-clockwise
  // With the centre at the origin, r = 3 and p = (5, 0): D2 = 25, s = 4, k = 0.36 and h = 0.48.
  // The foot is (1.8, 0), w is (0, -5), and the contacts are (1.8, -2.4) and (1.8, 2.4).
  const double k = r * r / D2, h = r * s / D2;
  const double bx = cx + k * (px - cx), by = cy + k * (py - cy);
  *t1x = bx + h * wx;
  *t1y = by + h * wy;
  *t2x = bx - h * wx;
  *t2y = by - h * wy;
  return 0;
}

int SGE_TangPntCir_02(double* c, double r, double* p, double* t1, double* t2) {
  return SGE_TangPntCir_02(c[0], c[1], r, p[0], p[1], &t1[0], &t1[1], &t2[0], &t2[1]);
}

int SGE_TangCirCir_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, int* count, double* x,
                      double* y) {
  *count = 0;
  double tx, ty;
  const int rel = SGE_RelCirCir_02(cx1, cy1, r1, cx2, cy2, r2, &tx, &ty);
  if (rel < 0) return rel;
  if (rel == 4 || rel == 5) return -1;
  if (rel == 6) return -2;
  const double Dx = cx2 - cx1, Dy = cy2 - cy1;
  const double L2 = Dx * Dx + Dy * Dy;
  const double Px = -Dy, Py = Dx;
  // Equal signs put both circles on the same side of the line, the outer tangents; opposite signs
  // give the inner ones. Four pairs at most, so x and y need room for 8 values.
  static const int sigma[4][2] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
  int n = 0;
  for (const auto& sg : sigma) {
    const double s1 = sg[0], s2 = sg[1];
    // The normal's component along D must make up the difference of the signed radii. For inner
    // tangents |delta| is r1 + r2, so overlapping circles give a negative q and lose them.
    const double delta = s2 * r2 - s1 * r1;
    const double q = L2 - delta * delta;
    if (q <= -1e-6) continue;
    // A q just below 0 is rounding at a point of contact; clamping it avoids the root of a
    // negative number.
    const double g = std::sqrt(std::fmax(q, 0.0));
    const double nx = (-delta * Dx + g * Px) / L2, ny = (-delta * Dy + g * Py) / L2;
    const double C = -(nx * cx1 + ny * cy1 + s1 * r1);
    // By the choice of C these equal -s1 * r1 and -s2 * r2. For unit circles at (0, 0) and (4, 0),
    // signs 1, 1 give the normal (0, 1), C = -1, and contacts (0, 1) and (4, 1).
    const double d1 = nx * cx1 + ny * cy1 + C, d2 = nx * cx2 + ny * cy2 + C;
    const double ax = cx1 - d1 * nx, ay = cy1 - d1 * ny;
    const double bx = cx2 - d2 * nx, by = cy2 - d2 * ny;
    if (Coincide(ax, ay, bx, by)) continue;  // the tangent where the circles touch
    x[2 * n] = ax;
    y[2 * n] = ay;
    x[2 * n + 1] = bx;
    y[2 * n + 1] = by;
    ++n;
  }
  *count = n;
  return 0;
}

int SGE_TangCirCir_02(double* c1, double r1, double* c2, double r2, int* count, double* x, double* y) {
  return SGE_TangCirCir_02(c1[0], c1[1], r1, c2[0], c2[1], r2, count, x, y);
}

int SGE_TangPntArc_02(double cx, double cy, double r, double start, double sweep, double px, double py, int* count,
                      double* t1x, double* t1y, double* t2x, double* t2y) {
  *count = 0;
  double ax, ay, bx, by;
  const int rc = SGE_TangPntCir_02(cx, cy, r, px, py, &ax, &ay, &bx, &by);
  // The point lies on the full circle: it is handed back in t1 with the code 1, but it is not
  // tested against the arc and *count stays 0.
  if (rc == 1) {
    *t1x = ax;
    *t1y = ay;
  }
  if (rc != 0) return rc;
  const bool on1 = SGE_RelPntArc_02(ax, ay, cx, cy, r, start, sweep, 1) == 1;
  const bool on2 = SGE_RelPntArc_02(bx, by, cx, cy, r, start, sweep, 1) == 1;
  *t1x = ax;
  *t1y = ay;
  *t2x = bx;
  *t2y = by;
  // Moves the one contact that lies on the arc to the front, so that the first *count points are
  // the valid ones. The outputs are written even when the count is 0.
  if (on2 && !on1) {
    *t1x = bx;
    *t1y = by;
  }
  *count = (on1 ? 1 : 0) + (on2 ? 1 : 0);
  return 0;
}

int SGE_TangPntArc_02(double* c, double r, double start, double sweep, double* p, int* count, double* t1, double* t2) {
  return SGE_TangPntArc_02(c[0], c[1], r, start, sweep, p[0], p[1], count, &t1[0], &t1[1], &t2[0], &t2[1]);
}

namespace {
// Keep the tangent pairs whose contact points lie on the arcs that are given
// (a null arc means the full circle).
struct ArcSpec {
  bool isArc;
  double cx, cy, r, start, sweep;
  bool Holds(double px, double py) const { return !isArc || SGE_RelPntArc_02(px, py, cx, cy, r, start, sweep, 1) == 1; }
};

int FilterTangents(const ArcSpec& a1, const ArcSpec& a2, int* count, double* x, double* y) {
  *count = 0;
  // Room for the four pairs that SGE_TangCirCir_02 can write; the caller's arrays receive just the
  // kept ones.
  double tx[8], ty[8];
  int n = 0;
  const int rc = SGE_TangCirCir_02(a1.cx, a1.cy, a1.r, a2.cx, a2.cy, a2.r, &n, tx, ty);
  if (rc != 0) return rc;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    // A tangent survives only if both its ends hold, since one contact on its arc does not make a
    // common tangent.
    if (!a1.Holds(tx[2 * i], ty[2 * i]) || !a2.Holds(tx[2 * i + 1], ty[2 * i + 1])) continue;
    x[2 * kept] = tx[2 * i];
    y[2 * kept] = ty[2 * i];
    x[2 * kept + 1] = tx[2 * i + 1];
    y[2 * kept + 1] = ty[2 * i + 1];
    ++kept;
  }
  *count = kept;
  // No surviving pair is -1, not 0 with an empty list as in SGE_TangPntArc_02. The circle solver
  // can return -1 as well, so the code alone does not tell the two apart.
  return kept == 0 ? -1 : 0;
}
}  // namespace

int SGE_TangCirArc_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, double start, double sweep,
                      int* count, double* x, double* y) {
  // The full circle goes first, so even indices hold its contacts and odd ones the arc's; its zero
  // angles are never read.
  const ArcSpec c1{false, cx1, cy1, r1, 0.0, 0.0};
  const ArcSpec c2{true, cx2, cy2, r2, start, sweep};
  return FilterTangents(c1, c2, count, x, y);
}

int SGE_TangCirArc_02(double* c1, double r1, double* c2, double r2, double start, double sweep, int* count, double* x,
                      double* y) {
  return SGE_TangCirArc_02(c1[0], c1[1], r1, c2[0], c2[1], r2, start, sweep, count, x, y);
}

int SGE_TangArcArc_02(double cx1, double cy1, double r1, double start1, double sweep1, double cx2, double cy2,
                      double r2, double start2, double sweep2, int* count, double* x, double* y) {
  const ArcSpec a1{true, cx1, cy1, r1, start1, sweep1};
  const ArcSpec a2{true, cx2, cy2, r2, start2, sweep2};
  const int rc = FilterTangents(a1, a2, count, x, y);
  // The second radius is the sixth argument here, not the fourth.
  return rc == -104 ? -106 : rc;
}

int SGE_TangArcArc_02(double* c1, double r1, double start1, double sweep1, double* c2, double r2, double start2,
                      double sweep2, int* count, double* x, double* y) {
  return SGE_TangArcArc_02(c1[0], c1[1], r1, start1, sweep1, c2[0], c2[1], r2, start2, sweep2, count, x, y);
}
