// Real roots of quadratics and cubics, the ellipse-ellipse pencil and the
// areas of closed outlines.
#include "core/geometry/sge_equations.h"

#include <cmath>

#include "core/geometry/sge_base.h"
#include "core/geometry/sge_detail.h"
#include "core/geometry/sge_lines.h"

using namespace sge_detail;

int SGE_2orderEquat_02(double a, double b, double c, double tol, double* roots, int* count) {
  // a exactly 0 is refused even with a tolerance of 0, so b / a cannot be formed.
  if (!(std::fabs(a) >= tol) || a == 0.0) return -101;
  const double p = b / a, q = c / a;
  if (!(std::fabs(p) <= 1e36) || !std::isfinite(q)) return -1;
  const double D = p * p - 4.0 * q;
  if (D < -tol) {
    *count = 0;
    return 0;
  }
  // D == -tol would fall through to the square root of a negative number:
  // it counts as the double root like every D inside the band.
  if (std::fabs(D) < tol || D < 0.0) {
    *count = 1;
    roots[0] = roots[1] = -p / 2.0;
    return 0;
  }
  const double s = std::sqrt(D);
  if (p > 0.0) {
    roots[0] = -2.0 * q / (s + p);
    roots[1] = -(s + p) / 2.0;
  } else {
    roots[0] = (s - p) / 2.0;
    roots[1] = 2.0 * q / (s - p);
  }
  *count = 2;
  return 0;
}

double SGE_CubeRoot_02(double x) {
  if (std::fabs(x) < 1e-12) return 0.0;
  if (!std::isfinite(x)) return x;
  const bool negative = x < 0.0;
  const double X = std::fabs(x);
  double y;
  if (X - 1.0 > 1e-12) {
    y = X;
    // Past about 1e102 the cube of X overflows; start instead at a power
    // of two that is still above the root.
    if (X > 1e90) {
      int e;
      std::frexp(X, &e);
      y = std::ldexp(1.0, e / 3 + 1);
    }
  } else {
    y = 1.0;
  }
  double prev;
  do {
    prev = y;
    y = y + (X - y * y * y) / (X / y + 2.0 * y * y);
  } while (y < prev);
  return negative ? -prev : prev;
}

namespace {
// Roots of b*t^2 + c*t + d = 0 when the cubic term is missing: real roots get
// kind 1, missing entries kind 0 and value 0.
void LowerDegree(double b, double c, double d, double* roots, int* kinds) {
  roots[0] = roots[1] = roots[2] = 0.0;
  kinds[0] = kinds[1] = kinds[2] = 0;
  double r[2];
  int n = 0;
  const int rc = SGE_2orderEquat_02(b, c, d, 1e-12, r, &n);
  if (rc == 0) {
    for (int i = 0; i < n; ++i) {
      roots[i] = r[i];
      kinds[i] = 1;
    }
  } else if (std::fabs(c) >= 1e-12) {
    const double t = -d / c;
    if (std::isfinite(t)) {
      roots[0] = t;
      kinds[0] = 1;
    }
  }
}
}  // namespace

int SGE_3orderEquat_02(double a, double b, double c, double d, double* roots, int* kinds) {
  const double p = b / (3.0 * a);
  const double C = c / a;
  const double Dc = d / a;
  if (a == 0.0 || !std::isfinite(p) || !std::isfinite(C) || !std::isfinite(Dc)) {
    LowerDegree(b, c, d, roots, kinds);
    return 0;
  }
  const double Q = p * p - C / 3.0;
  const double R = ((C - 2.0 * p * p) * p - Dc) / 2.0;
  const double delta = R * R - Q * Q * Q;
  if (std::fabs(delta) < 1e-12) {
    const double s = SGE_CubeRoot_02(R);
    roots[0] = 2.0 * s - p;
    roots[1] = -s - p;
    kinds[0] = 2;
    kinds[1] = 2;
    kinds[2] = 0;
  } else if (delta > 1e-12) {
    const double sq = std::sqrt(delta);
    const double u = R > 0.0 ? SGE_CubeRoot_02(R + sq) : SGE_CubeRoot_02(R - sq);
    const double v = Q / u;
    roots[0] = u + v - p;
    roots[1] = -(u + v) / 2.0 - p;
    roots[2] = std::fabs(u - v) * std::sqrt(3.0) / 2.0;
    kinds[0] = kinds[1] = kinds[2] = 1;
  } else {
    const double r = std::sqrt(Q);
    double cphi = R / (Q * r);
    // Rounding can carry the ratio just past +-1.
    if (cphi > 1.0) cphi = 1.0;
    if (cphi < -1.0) cphi = -1.0;
    const double phi = std::acos(cphi);
    const double m = 2.0 * r;
    roots[0] = m * std::cos(phi / 3.0) - p;
    roots[1] = m * std::cos((phi + 6.283185308) / 3.0) - p;
    roots[2] = m * std::cos((phi + 12.566370616) / 3.0) - p;
    kinds[0] = kinds[1] = kinds[2] = 1;
  }
  return 0;
}

namespace {
struct Conic {
  double A, B, C, D, E, F;
};

// Coefficients of (x1 + l*x2)(y1 + l*y2)(z1 + l*z2), scaled by w, added to k[0..3].
void AddTriple(double w, double x1, double x2, double y1, double y2, double z1, double z2, double* k) {
  k[0] += w * x1 * y1 * z1;
  k[1] += w * (x2 * y1 * z1 + x1 * y2 * z1 + x1 * y1 * z2);
  k[2] += w * (x2 * y2 * z1 + x2 * y1 * z2 + x1 * y2 * z2);
  k[3] += w * x2 * y2 * z2;
}

// Intersect the line x = m*y + k (byX) or y = m*x + k with ellipse 2 and
// append the points. Returns false when the quadratic fails.
bool LineWithConic(bool byX, double m, double k, const Conic& e, int* count, double* x, double* y) {
  double qa, qb, qc;
  if (byX) {
    qa = e.A * m * m + 2.0 * e.B * m + e.C;
    qb = 2.0 * (e.A * m * k + e.B * k + e.D * m + e.E);
    qc = e.A * k * k + 2.0 * e.D * k + e.F;
  } else {
    qa = e.A + 2.0 * e.B * m + e.C * m * m;
    qb = 2.0 * (e.B * k + e.C * m * k + e.D + e.E * m);
    qc = e.C * k * k + 2.0 * e.E * k + e.F;
  }
  double r[2];
  int n = 0;
  if (SGE_2orderEquat_02(qa, qb, qc, SGE_EPS_FINE, r, &n) < 0) return false;
  for (int i = 0; i < n; ++i) {
    if (byX) {
      x[*count] = m * r[i] + k;
      y[*count] = r[i];
    } else {
      x[*count] = r[i];
      y[*count] = m * r[i] + k;
    }
    ++*count;
  }
  return true;
}

// Intersect x = x0 (vertical) or y = y0 (horizontal) with ellipse 2.
bool AxisLineWithConic(bool vertical, double v, const Conic& e, int* count, double* x, double* y) {
  double qa, qb, qc;
  if (vertical) {
    qa = e.C;
    qb = 2.0 * (e.B * v + e.E);
    qc = e.A * v * v + 2.0 * e.D * v + e.F;
  } else {
    qa = e.A;
    qb = 2.0 * (e.B * v + e.D);
    qc = e.C * v * v + 2.0 * e.E * v + e.F;
  }
  double r[2];
  int n = 0;
  if (SGE_2orderEquat_02(qa, qb, qc, SGE_EPS_FINE, r, &n) < 0) return false;
  for (int i = 0; i < n; ++i) {
    x[*count] = vertical ? v : r[i];
    y[*count] = vertical ? r[i] : v;
    ++*count;
  }
  return true;
}

// Split the degenerate conic M into its lines and intersect them with e2.
// Returns false for -2.
bool SplitAndIntersect(const Conic& M, const Conic& e2, int* count, double* x, double* y) {
  const double eps = SGE_EPS_FINE;
  const double A = M.A, B = M.B, C = M.C, D = M.D, E = M.E, F = M.F;
  const double bac = B * B - A * C;
  if (std::fabs(A) > eps && std::fabs(A) > std::fabs(C) - eps) {
    const double s = std::sqrt(std::fmax(bac, 0.0));
    const double dAF = D * D - A * F;
    const double t = std::sqrt(std::fmax(dAF, 0.0));
    double m1 = (s - B) / A, m2 = (-s - B) / A;
    if (std::fabs(bac) < eps) m1 = m2 = -B / A;
    double k1, k2;
    if (B * D - A * E <= eps) {
      k1 = (-t - D) / A;
      k2 = (t - D) / A;
    } else {
      k1 = (t - D) / A;
      k2 = (-t - D) / A;
    }
    if (std::fabs(dAF) < eps) k1 = k2 = -D / A;
    return LineWithConic(true, m1, k1, e2, count, x, y) && LineWithConic(true, m2, k2, e2, count, x, y);
  }
  if (std::fabs(C) > eps) {
    const double s = std::sqrt(std::fmax(bac, 0.0));
    const double eCF = E * E - C * F;
    const double t = std::sqrt(std::fmax(eCF, 0.0));
    double m1 = (s - B) / C, m2 = (-s - B) / C;
    if (std::fabs(bac) < eps) m1 = m2 = -B / C;
    double k1, k2;
    if (B * E - C * D <= eps) {
      k1 = (-t - E) / C;
      k2 = (t - E) / C;
    } else {
      k1 = (t - E) / C;
      k2 = (-t - E) / C;
    }
    if (std::fabs(eCF) < eps) k1 = k2 = -E / C;
    return LineWithConic(false, m1, k1, e2, count, x, y) && LineWithConic(false, m2, k2, e2, count, x, y);
  }
  if (std::fabs(A) < eps && std::fabs(C) < eps && std::fabs(B) > eps) {
    return AxisLineWithConic(true, -E / B, e2, count, x, y) && AxisLineWithConic(false, -D / B, e2, count, x, y);
  }
  if (std::fabs(A) < eps && std::fabs(B) < eps && std::fabs(C) < eps) {
    if (std::fabs(E) > eps && std::fabs(E) > std::fabs(D) - eps)
      return LineWithConic(false, -D / E, (-F / 2.0) / E, e2, count, x, y);
    // With D also vanishing there is no line to intersect.
    if (!(std::fabs(D) > eps)) return false;
    return LineWithConic(true, -E / D, (-F / 2.0) / D, e2, count, x, y);
  }
  return false;
}
}  // namespace

int SGE_EquatElpElp_02(double cx1, double cy1, double ax1, double ay1, double e1, double cx2, double cy2, double ax2,
                       double ay2, double e2, int* count, double* x, double* y) {
  Conic m1, m2;
  SGE_CreateEquElp_02(cx1, cy1, ax1, ay1, e1, &m1.A, &m1.B, &m1.C, &m1.D, &m1.E, &m1.F);
  SGE_CreateEquElp_02(cx2, cy2, ax2, ay2, e2, &m2.A, &m2.B, &m2.C, &m2.D, &m2.E, &m2.F);
  // det(M1 + l*M2) with det = ACF + 2BDE - AE^2 - CD^2 - FB^2.
  double k[4] = {0.0, 0.0, 0.0, 0.0};
  AddTriple(1.0, m1.A, m2.A, m1.C, m2.C, m1.F, m2.F, k);
  AddTriple(2.0, m1.B, m2.B, m1.D, m2.D, m1.E, m2.E, k);
  AddTriple(-1.0, m1.A, m2.A, m1.E, m2.E, m1.E, m2.E, k);
  AddTriple(-1.0, m1.C, m2.C, m1.D, m2.D, m1.D, m2.D, k);
  AddTriple(-1.0, m1.F, m2.F, m1.B, m2.B, m1.B, m2.B, k);
  if (!(std::fabs(k[3]) >= SGE_EPS_FINE) || !(std::fabs(k[0]) >= SGE_EPS_FINE)) return -1;
  double lambda[3];
  int kinds[3];
  SGE_3orderEquat_02(k[3], k[2], k[1], k[0], lambda, kinds);
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    if (kinds[i] == 0) continue;
    const double l = lambda[i];
    const Conic M = {m1.A + l * m2.A, m1.B + l * m2.B, m1.C + l * m2.C,
                     m1.D + l * m2.D, m1.E + l * m2.E, m1.F + l * m2.F};
    if (!SplitAndIntersect(M, m2, &n, x, y)) return -2;
  }
  *count = n;
  return 0;
}

int SGE_EquatElpElp_02(double* centre1, double* axis1, double e1, double* centre2, double* axis2, double e2, int* count,
                       double* x, double* y) {
  return SGE_EquatElpElp_02(centre1[0], centre1[1], axis1[0], axis1[1], e1, centre2[0], centre2[1], axis2[0], axis2[1],
                            e2, count, x, y);
}

namespace {
inline bool Closed(const double* x, const double* y, int n) { return Coincide(x[n - 1], y[n - 1], x[0], y[0]); }

// Trapezoid term of the edge A->B measured from the height y0.
inline double Trap(double xa, double ya, double xb, double yb, double y0) {
  return ((yb - y0) + (ya - y0)) * (xa - xb);
}

inline bool ZeroEdge(const double* x, const double* y, int i) {
  return std::fabs(x[i + 1] - x[i]) < SGE_EPS_LEN && std::fabs(y[i + 1] - y[i]) < SGE_EPS_LEN;
}
}  // namespace

int SGE_AreaPnts_02(double* x, double* y, int n, double* area, int* orientation) {
  *area = 0.0;
  *orientation = 0;
  if (n < 4) return -103;
  if (!Closed(x, y, n)) return -1;
  const double y0 = y[0];
  double S = 0.0;
  for (int i = 0; i + 1 < n; ++i) S += Trap(x[i], y[i], x[i + 1], y[i + 1], y0);
  const double a = S / 2.0;
  *orientation = a > 0.0 ? 2 : (a < 0.0 ? 1 : 0);
  *area = std::fabs(a);
  return 0;
}

namespace {
// The vertex P(m+1) of the first edge m from `from` onwards (cyclic over the
// `edges` edges, zero-length edges skipped, at most n looked at) that lies
// strictly right or left of L. Returns its side, or 0 when there is none.
int SideOfNextVertex(const double* x, const double* y, int n, int edges, int from, double lx1, double ly1, double lx2,
                     double ly2) {
  for (int c = 0; c < n; ++c) {
    const int m = ((from + c) % edges + edges) % edges;
    if (ZeroEdge(x, y, m)) continue;
    const int rel = SGE_RelLinPnt_02(lx1, ly1, lx2, ly2, x[m + 1], y[m + 1]);
    if (rel == 1 || rel == 2) return rel;
  }
  return 0;
}

// Angle at X from the ray X->Pi to the first vertex P(m+1), m from `from`
// onwards, that passes `accept`; false when the scan finds none or reaches `stop`.
template <class Accept>
bool AngleOfNextVertex(const double* x, const double* y, int n, int edges, int from, int stop, double X, double Y,
                       double xi, double yi, Accept accept, double* out) {
  for (int c = 0; c < n; ++c) {
    const int m = ((from + c) % edges + edges) % edges;
    if (stop >= 0 && m == stop) return false;
    if (ZeroEdge(x, y, m)) continue;
    double a, sa;
    if (SGE_Angle3Pnt_02(X, Y, xi, yi, x[m + 1], y[m + 1], &a, &sa) != 0) continue;
    if (accept(a)) {
      *out = a;
      return true;
    }
  }
  return false;
}

inline bool Differs(double a, double b) { return std::fabs(a - b) > SGE_EPS_FINE; }
}  // namespace

int SGE_AreaCrsPnts_02(double* x, double* y, int n, double* area) {
  *area = 0.0;
  if (n < 4) return -103;
  if (!Closed(x, y, n)) return -1;
  const int edges = n - 1;
  const double y0 = y[0];
  double sum = 0.0;
  double sign = 1.0;
  for (int i = 0; i < edges; ++i) {
    if (ZeroEdge(x, y, i)) continue;
    const double xi = x[i], yi = y[i], xj = x[i + 1], yj = y[i + 1];
    double sx = xi, sy = yi, startDist = 0.0;
    const double full = (xj - xi) * (xj - xi) + (yj - yi) * (yj - yi);
    const int firstOff = ZeroEdge(x, y, (i + 1) % edges) ? 3 : 2;
    int cuts = 0;
    for (;;) {
      double best = full + SGE_EPS_LEN, bx = 0.0, by = 0.0;
      int bestCode = 0, bestK = -1;
      if (cuts < n) {
        for (int off = firstOff; off <= edges - 2; ++off) {
          const int k = (i + off) % edges;
          if (ZeroEdge(x, y, k)) continue;
          double X, Y;
          const int r = SGE_InterLinLin_02(xi, yi, xj, yj, x[k], y[k], x[k + 1], y[k + 1], &X, &Y);
          if (r == -3) {
            *area = sum;
            return -3;
          }
          if (r == 1 || r == 2 || r == 5 || r == 8 || r == 9) {
            const double d = (X - xi) * (X - xi) + (Y - yi) * (Y - yi);
            if (d - startDist > SGE_EPS_LEN && d < best) {
              best = d;
              bx = X;
              by = Y;
              bestCode = r;
              bestK = k;
            }
          }
        }
      }
      if (bestK < 0) {
        sum += Trap(sx, sy, xj, yj, y0) * sign;
        break;
      }
      sum += Trap(sx, sy, bx, by, y0) * sign;
      const int k = bestK;
      bool flip = false;
      if (bestCode == 1) {
        flip = true;
      } else if (bestCode == 2) {
        const bool atStart = std::fabs(bx - x[k]) < SGE_EPS_LEN && std::fabs(by - y[k]) < SGE_EPS_LEN;
        const double qx = atStart ? x[k + 1] : x[k], qy = atStart ? y[k + 1] : y[k];
        const int q = SGE_RelLinPnt_02(xi, yi, xj, yj, qx, qy);
        const int r = SideOfNextVertex(x, y, n, edges, k + 1, xi, yi, xj, yj);
        flip = r != 0 && q != r;
      } else if (bestCode == 5) {
        const bool atStart = std::fabs(bx - xi) < SGE_EPS_LEN && std::fabs(by - yi) < SGE_EPS_LEN;
        const double qx = atStart ? xj : xi, qy = atStart ? yj : yi;
        const int q = SGE_RelLinPnt_02(x[k], y[k], x[k + 1], y[k + 1], qx, qy);
        const int r = SideOfNextVertex(x, y, n, edges, i + 1, x[k], y[k], x[k + 1], y[k + 1]);
        flip = r != 0 && q != r;
      } else {  // 8 or 9: X is a vertex of both edges
        double a1, sa;
        int from2 = k + 1;
        if (SGE_Angle3Pnt_02(bx, by, xi, yi, x[k], y[k], &a1, &sa) != 0) {
          // X is the start of edge k: its incoming direction comes
          // from the vertices before it.
          bool found = false;
          for (int c = 1; c <= n && !found; ++c) {
            const int v = ((k - c) % edges + edges) % edges;
            found = SGE_Angle3Pnt_02(bx, by, xi, yi, x[v], y[v], &a1, &sa) == 0;
          }
          if (!found) a1 = 0.0;
          from2 = k;
        }
        double aOut = a1;
        AngleOfNextVertex(
            x, y, n, edges, i + 1, -1, bx, by, xi, yi, [&](double a) { return Differs(a, a1); }, &aOut);
        double a2;
        if (!AngleOfNextVertex(
                x, y, n, edges, from2, i, bx, by, xi, yi, [&](double a) { return Differs(a, aOut) && Differs(a, 0.0); },
                &a2))
          a2 = a1;
        const bool touch = (aOut < a1 && aOut < a2) || (aOut > a1 && aOut > a2);
        if (!touch) {
          *area = sum;
          return -2;
        }
      }
      if (flip) sign = -sign;
      sx = bx;
      sy = by;
      startDist = best;
      ++cuts;
    }
  }
  *area = std::fabs(sum / 2.0);
  return 0;
}
