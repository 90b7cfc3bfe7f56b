// Intersections with ellipses and elliptic arcs.
#include "core/geometry/sge_ellipse.h"

#include <cmath>

#include "core/geometry/sge.h"
#include "core/geometry/sge_detail.h"

using sge_detail::AngleOutOfRange;
using sge_detail::EccOutOfRange;
using sge_detail::ZeroAxis;

namespace {

// Finds where segments, circles, arcs, ellipses and elliptic arcs meet an ellipse or elliptic arc,
// and the point of an ellipse in a given direction. Segments are solved in the ellipse's own
// frame; the other pairs go down to one ellipse-ellipse function, into which a circle enters as an
// ellipse of eccentricity 0. The arc variants take the crossings of the whole curve and then drop
// or mark those off the arc. Codes from -101 down name the bad argument by its place in the array
// overload, so a function calling another one must renumber them.
constexpr int kMaxConic = 4;  // room the callers of the conic family provide
constexpr int kKept = 24;     // candidates of both pencils

// Turns a relation code of SGE_RelLinPnt_02 into on or off. Codes other than these three, errors
// included, count as off.
bool OnSegment(int rel) { return rel == 3 || rel == 4 || rel == 5; }

// A result other than 1 counts as off the arc, so an error in the test drops or marks the point
// instead of being passed on.
bool OnEArc(double px, double py, double cx, double cy, double ax, double ay, double start, double sweep, double e) {
  return SGE_RelPntEArc_02(px, py, cx, cy, ax, ay, start, sweep, e, 1, SGE_EPS_LEN) == 1;
}

bool OnArc(double px, double py, double cx, double cy, double r, double start, double sweep) {
  return SGE_RelPntArc_02(px, py, cx, cy, r, start, sweep, 1) == 1;
}

// Keep the circle's crossings that lie on the arc: 1 with some kept, 2 with none.
int KeepOnArc(int n, const double* px, const double* py, const int* pk, double cx, double cy, double r, double start,
              double sweep, int* count, double* x, double* y, int* kind) {
  // m is the next free output place, so kept points close up without gaps and stay in their order,
  // with their kind carried along.
  int m = 0;
  for (int i = 0; i < n; ++i)
    if (OnArc(px[i], py[i], cx, cy, r, start, sweep)) {
      x[m] = px[i];
      y[m] = py[i];
      kind[m] = pk[i];
      ++m;
    }
  *count = m;
  return m == 0 ? 2 : 1;
}

// The ellipse's point in a direction: the second crossing of the ray from the
// centre, which must come back as "one behind the centre, one on the ray".
int RayPoint(double cx, double cy, double ax, double ay, double e, double angle, double* x, double* y) {
  // The segment starts at the centre and is 100 longer than the semi-major axis, so its far end is
  // sure to lie outside the ellipse.
  double R = std::hypot(ax, ay) + 100.0;
  int count;
  double xa, ya, xb, yb;
  int r = SGE_InterLinElp_02(cx, cy, cx + R * std::cos(angle), cy + R * std::sin(angle), cx, cy, ax, ay, e, &count, &xa,
                             &ya, &xb, &yb);
  // Crossings come ordered along the segment, so from the centre the first lies behind the start
  // and the second ahead: code 3. With axis (5, 0) and angle 0 they are (-5, 0) and (5, 0), and
  // the second is the answer.
  if (r != 3) return -1;
  *x = xb;
  *y = yb;
  return 0;
}

// Slope dy/dx of the conic q at a point on it, by implicit differentiation. It relies on q[1],
// q[3] and q[4] being the halved coefficients of SGE_CreateEquElp_02, so the factors of 2 cancel.
double Slope(const double* q, double x, double y) {
  double den = q[1] * x + q[2] * y + q[4];
  // A vertical tangent gets one fixed huge value, so two vertical tangents differ by 0 and compare
  // as equal.
  if (std::fabs(den) < SGE_EPS_LEN) return 1.7e308;
  return -(q[0] * x + q[1] * y + q[3]) / den;
}

}  // namespace

// ---------------------------------------------------------------- segment family

int SGE_InterLinElp_02(double x1, double y1, double x2, double y2, double cx, double cy, double ax, double ay, double e,
                       int* count, double* xa, double* ya, double* xb, double* yb) {
  // A segment without length has no line equation, and its squared length is a divisor further
  // down.
  if (std::hypot(x2 - x1, y2 - y1) < SGE_EPS_LEN) return -1;
  if (ZeroAxis(ax, ay)) return -104;
  if (EccOutOfRange(e)) return -105;

  double l1x, l1y, l2x, l2y;
  // In local coordinates the centre is the origin and the major axis lies along x, so the ellipse
  // needs no mixed term.
  if (SGE_TransWorLoc_02(x1, y1, cx, cy, ax, ay, &l1x, &l1y) < 0 ||
      SGE_TransWorLoc_02(x2, y2, cx, cy, ax, ay, &l2x, &l2y) < 0)
    return -2;
  const double a = std::hypot(ax, ay);
  const double b = sge_detail::SnapMinorAxis(a * std::sqrt(1.0 - e * e));

  double A, B, C;
  if (SGE_CreateEquLin_02(l1x, l1y, l2x, l2y, &A, &B, &C) < 0) return -2;
  // Points (±a·√(1 − u²), b·u) of the ellipse on the line.
  double roots[2];
  int nr = 0;
  // Putting x = ±a*√(1 - u²) and y = b*u into the line equation and squaring away the root leaves
  // this quadratic in u. For a = 5, b = 4 and the line x = 3 (A = 1, B = 0, C = -3) it reads 25u²
  // - 16 = 0, so u = ±0.8.
  if (SGE_2orderEquat_02(A * A * a * a + B * B * b * b, 2.0 * C * B * b, C * C - A * A * a * a, 1e-10, roots, &nr) < 0)
    return -2;
  if (nr == 0) {
    *count = 0;
    return 7;
  }
  for (int i = 0; i < 2; ++i) {
    // A tangent root lands on ±1 only up to rounding; a root beyond that
    // by more than rounding means no common point.
    if (roots[i] * roots[i] > 1.0 + 1e-12) {
      *count = 0;
      return 7;
    }
    // Overshoot within the rounding allowance is pulled back to ±1, since 1 - u² goes under a
    // square root next.
    if (roots[i] > 1.0) roots[i] = 1.0;
    if (roots[i] < -1.0) roots[i] = -1.0;
  }

  double cand[4][2];
  int nc = 0;
  // Squaring lost the sign of x, so both signs are tried for every root. In the example this
  // yields (±3, 3.2) and (±3, -3.2), of which the line test keeps the two with x = 3.
  for (int i = 0; i < nr; ++i) {
    double w = a * std::sqrt(1.0 - roots[i] * roots[i]);
    cand[nc][0] = w;
    cand[nc][1] = b * roots[i];
    ++nc;
    cand[nc][0] = -w;
    cand[nc][1] = b * roots[i];
    ++nc;
  }
  // Distance of the foci from the centre. The lower bound of 0 matters for near-circles, where
  // snapping may leave b slightly above a.
  const double f = std::sqrt(std::fmax(a * a - b * b, 0.0));
  double acc[2][2];
  int na = 0;
  for (int i = 0; i < nc && na < 2; ++i) {
    double qx = cand[i][0], qy = cand[i][1];
    double dist, fx, fy;
    int lr = SGE_LengthLinPnt_02(l1x, l1y, l2x, l2y, qx, qy, &dist, &fx, &fy);
    if (lr < 0 || dist > 0.01) continue;
    // On the ellipse the distances to the foci add up to 2a: with a = 5 and foci at ±3, the point
    // (3, 3.2) gives 3.2 + 6.8 = 10.
    double sum = std::hypot(qx - f, qy) + std::hypot(qx + f, qy);
    if (!(std::fabs(sum - 2.0 * a) < SGE_EPS_FINE)) continue;
    // The second point must differ from the first by at least 0.01 in one coordinate; otherwise a
    // tangent point, found once per sign or root, would count twice.
    if (na == 1 && !(std::fabs(qx - acc[0][0]) >= 0.01 || std::fabs(qy - acc[0][1]) >= 0.01)) continue;
    acc[na][0] = qx;
    acc[na][1] = qy;
    ++na;
  }
  if (na == 0) {
    *count = 0;
    return 7;
  }
  double w[2][2];
  for (int i = 0; i < na; ++i)
    if (SGE_TransLocWor_02(acc[i][0], acc[i][1], cx, cy, ax, ay, &w[i][0], &w[i][1]) < 0) return -2;
  int n = na;
  if (n == 2) {
    // Puts the two crossings in order from P1 to P2 by their parameter along the segment. The
    // result codes and RayPoint depend on this order.
    double dx = x2 - x1, dy = y2 - y1, dd = dx * dx + dy * dy;
    double t0 = ((w[0][0] - x1) * dx + (w[0][1] - y1) * dy) / dd;
    double t1 = ((w[1][0] - x1) * dx + (w[1][1] - y1) * dy) / dd;
    if (!(t1 > t0)) {
      std::swap(w[0][0], w[1][0]);
      std::swap(w[0][1], w[1][1]);
    }
    if (std::fabs(w[0][0] - w[1][0]) < SGE_EPS_LEN && std::fabs(w[0][1] - w[1][1]) < SGE_EPS_LEN) {
      w[0][0] = (w[0][0] + w[1][0]) / 2.0;
      w[0][1] = (w[0][1] + w[1][1]) / 2.0;
      n = 1;
    }
  }
  bool onA = OnSegment(SGE_RelLinPnt_02(x1, y1, x2, y2, w[0][0], w[0][1]));
  // With two crossings: 1 both on the segment, 2 only the first, 3 only the second, 4 neither.
  // With one: 5 on the segment, 6 off it. Crossings off the segment are still returned, so callers
  // must look at the code and not just at count; xb and yb are written only when there are two.
  int result;
  if (n == 2) {
    bool onB = OnSegment(SGE_RelLinPnt_02(x1, y1, x2, y2, w[1][0], w[1][1]));
    result = onA ? (onB ? 1 : 2) : (onB ? 3 : 4);
    *xb = w[1][0];
    *yb = w[1][1];
  } else {
    result = onA ? 5 : 6;
  }
  *xa = w[0][0];
  *ya = w[0][1];
  *count = n;
  return result;
}

int SGE_InterLinElp_02(double* p1, double* p2, double* centre, double* axis, double e, int* count, double* pA,
                       double* pB) {
  return SGE_InterLinElp_02(p1[0], p1[1], p2[0], p2[1], centre[0], centre[1], axis[0], axis[1], e, count, &pA[0],
                            &pA[1], &pB[0], &pB[1]);
}

// Codes 1 to 4 mean both crossings are on the arc and keep their meaning from SGE_InterLinElp_02.
// When just one of two is on the arc the result is 5 (on the segment) or 6 (off it), for a single
// touching point 7 or 8, and 9 when nothing on the arc is met.
int SGE_InterLinEArc_02(double x1, double y1, double x2, double y2, double cx, double cy, double ax, double ay,
                        double start, double sweep, double e, int* count, double* xa, double* ya, double* xb,
                        double* yb) {
  if (AngleOutOfRange(start)) return -105;
  if (AngleOutOfRange(sweep)) return -106;
  if (EccOutOfRange(e)) return -107;
  int n;
  double p[2][2];
  int r = SGE_InterLinElp_02(x1, y1, x2, y2, cx, cy, ax, ay, e, &n, &p[0][0], &p[0][1], &p[1][0], &p[1][1]);
  if (r == -104) return -104;
  // The eccentricity is the fifth argument of the ellipse function but the seventh here, so its
  // code changes.
  if (r == -105) return -107;
  if (r < 0) return -1;
  if (r == 7) {
    *count = 0;
    return 9;
  }
  bool inA = OnEArc(p[0][0], p[0][1], cx, cy, ax, ay, start, sweep, e);
  if (n == 2) {
    bool inB = OnEArc(p[1][0], p[1][1], cx, cy, ax, ay, start, sweep, e);
    if (inA && inB) {
      *count = 2;
      *xa = p[0][0];
      *ya = p[0][1];
      *xb = p[1][0];
      *yb = p[1][1];
      return r;
    }
    if (inA) {
      *count = 1;
      *xa = p[0][0];
      *ya = p[0][1];
      // The first crossing lies on the segment under codes 1 and 2; for the second crossing,
      // further down, it is 1 and 3.
      return (r == 1 || r == 2) ? 5 : 6;
    }
    if (inB) {
      *count = 1;
      *xa = p[1][0];
      *ya = p[1][1];
      return (r == 1 || r == 3) ? 5 : 6;
    }
    *count = 0;
    return 9;
  }
  if (inA) {
    *count = 1;
    *xa = p[0][0];
    *ya = p[0][1];
    return r == 5 ? 7 : 8;
  }
  *count = 0;
  return 9;
}

int SGE_InterLinEArc_02(double* p1, double* p2, double* centre, double* axis, double start, double sweep, double e,
                        int* count, double* pA, double* pB) {
  return SGE_InterLinEArc_02(p1[0], p1[1], p2[0], p2[1], centre[0], centre[1], axis[0], axis[1], start, sweep, e, count,
                             &pA[0], &pA[1], &pB[0], &pB[1]);
}

// ---------------------------------------------------------------- conic family

int SGE_InterElpElp_02(double cx1, double cy1, double ax1, double ay1, double e1, double cx2, double cy2, double ax2,
                       double ay2, double e2, int* count, double* x, double* y, int* kind) {
  const double T = SGE_EPS_LEN;
  // Two ellipses with the same values share all their points, so no list of crossings exists. This
  // test runs before the argument checks, so equal but invalid ellipses also end with -1.
  if (std::fabs(cx1 - cx2) < T && std::fabs(cy1 - cy2) < T && std::fabs(ax1 - ax2) < T && std::fabs(ay1 - ay2) < T &&
      std::fabs(e1 - e2) < T)
    return -1;
  if (ZeroAxis(ax1, ay1)) return -102;
  if (EccOutOfRange(e1)) return -103;
  if (ZeroAxis(ax2, ay2)) return -105;
  if (EccOutOfRange(e2)) return -106;

  const double dC = std::hypot(cx2 - cx1, cy2 - cy1);
  const double L1 = std::hypot(ax1, ay1), L2 = std::hypot(ax2, ay2);
  const double b1 = L1 * std::sqrt(1.0 - e1 * e1), b2 = L2 * std::sqrt(1.0 - e2 * e2);
  // A circle takes the other ellipse's direction, so that its axis ends line
  // up with the other's in the touching tests.
  double u1x = ax1 / L1, u1y = ay1 / L1, u2x = ax2 / L2, u2y = ay2 / L2;
  if (e1 == 0.0) {
    u1x = ax2 / L2;
    u1y = ay2 / L2;
  }
  if (e2 == 0.0) {
    u2x = ax1 / L1;
    u2y = ay1 / L1;
  }
  // The axes used from here on. For a circle only the direction was exchanged, so the curve is the
  // same but its four end points have moved.
  const double A1x = u1x * L1, A1y = u1y * L1, A2x = u2x * L2, A2y = u2y * L2;

  double P1x[4], P1y[4], P2x[4], P2y[4];
  // Places 0 and 2 hold the major ends, 1 and 3 the minor ends; the loops over the touching points
  // below count on this layout.
  int r = SGE_EndpEllipse_02(cx1, cy1, A1x, A1y, e1, P1x, P1y);
  if (r < 0) return r == -102 ? -102 : -103;
  r = SGE_EndpEllipse_02(cx2, cy2, A2x, A2y, e2, P2x, P2y);
  if (r < 0) return r == -102 ? -105 : -106;

  // A horizontal axis pointing left is treated as pointing right, so that opposite directions
  // compare as equal. This changes the unit direction alone; the axis vector and end points stay.
  if (std::fabs(A1y) < SGE_EPS_FINE && A1x < -SGE_EPS_FINE) u1x = -u1x;
  if (std::fabs(A2y) < SGE_EPS_FINE && A2x < -SGE_EPS_FINE) u2x = -u2x;
  const double N1x = -A1y / L1, N1y = A1x / L1;
  const bool equal = std::fabs(u1x - u2x) < T && std::fabs(u1y - u2y) < T;
  // Perpendicular axes have swapped components up to sign: (1, 0) against (0, 1) gives |u2x| = 0 =
  // u1y and |u2y| = 1 = u1x.
  const bool perp = std::fabs(u1y - std::fabs(u2x)) < T &&
                    (std::fabs(u1x - std::fabs(u2y)) < T || std::fabs(u1x + std::fabs(u2y)) < T);

  // Writes two touching points, both of kind 2, and returns the function's own success code so
  // that callers can return it directly.
  auto two = [&](double px, double py, double qx, double qy) {
    x[0] = px;
    y[0] = py;
    x[1] = qx;
    y[1] = qy;
    kind[0] = kind[1] = 2;
    *count = 2;
    return 1;
  };
  // Which ends may touch, for each ellipse: 1 the major ends, 2 the minor ends, 0 no such case.
  int k1 = 0, k2 = 0;
  if (std::fabs(cx1 - cx2) >= T || std::fabs(cy1 - cy2) >= T) {
    if (equal) {
      // Ellipses touching end to end have centres as far apart as the two semi-axes together: two
      // with axis (5, 0) and centres 10 apart along x meet at (5, 0). The distance does not show
      // in which direction the centres lie, so this only picks the ends to compare.
      if (std::fabs(dC - (L1 + L2)) < T)
        k1 = k2 = 1;
      else if (std::fabs(dC - (b1 + b2)) < T)
        k1 = k2 = 2;
    }
    if (k1 == 0 && perp) {
      if (std::fabs(dC - (L1 + b2)) < T) {
        k1 = 1;
        k2 = 2;
      } else if (std::fabs(dC - (b1 + L2)) < T) {
        k1 = 2;
        k2 = 1;
      }
    }
  } else {
    // With a common centre, an equal pair of semi-axes in the same direction means touching at
    // both of its ends. The four cases pair major with major, minor with minor, and major with
    // minor either way round.
    if (std::fabs(A1x - A2x) < T && std::fabs(A1y - A2y) < T) return two(cx1 + A1x, cy1 + A1y, cx1 - A1x, cy1 - A1y);
    if (equal && std::fabs(b1 - b2) < T) return two(cx1 + b1 * N1x, cy1 + b1 * N1y, cx1 - b1 * N1x, cy1 - b1 * N1y);
    if (perp && std::fabs(L1 - b2) < T) return two(cx1 + A1x, cy1 + A1y, cx1 - A1x, cy1 - A1y);
    if (perp && std::fabs(b1 - L2) < T) return two(cx2 + A2x, cy2 + A2y, cx2 - A2x, cy2 - A2y);
  }
  if (k1 != 0) {
    int n = 0;
    // Starting at k - 1 in steps of 2 visits places 0 and 2 for major ends, 1 and 3 for minor
    // ends. If no pair really coincides, n stays 0 and the general case takes over.
    for (int i = k1 - 1; i < 4; i += 2)
      for (int j = k2 - 1; j < 4; j += 2)
        if (n < kMaxConic && std::fabs(P1x[i] - P2x[j]) < SGE_EPS_FINE && std::fabs(P1y[i] - P2y[j]) < SGE_EPS_FINE) {
          x[n] = P1x[i];
          y[n] = P1y[i];
          kind[n] = 2;
          ++n;
        }
    if (n > 0) {
      *count = n;
      return 1;
    }
  }

  // General case: the pencil of the two conics, both ways round.
  double kx[kKept], ky[kKept];
  int nk = 0;
  // Both orders of the ellipses are solved and their candidates pooled, at most 12 from each pass,
  // which is what kKept makes room for. A candidate enters the pool only if it lies on both
  // ellipses within the length tolerance.
  for (int pass = 0; pass < 2; ++pass) {
    double cxs[12], cys[12];
    int nc = 0;
    int er = pass == 0 ? SGE_EquatElpElp_02(cx1, cy1, A1x, A1y, e1, cx2, cy2, A2x, A2y, e2, &nc, cxs, cys)
                       : SGE_EquatElpElp_02(cx2, cy2, A2x, A2y, e2, cx1, cy1, A1x, A1y, e1, &nc, cxs, cys);
    if (er < 0) return -1;
    if (nc > 12) nc = 12;
    for (int i = 0; i < nc && nk < kKept; ++i)
      if (SGE_RelPntElp_02(cxs[i], cys[i], cx1, cy1, A1x, A1y, e1, SGE_EPS_LEN) == 1 &&
          SGE_RelPntElp_02(cxs[i], cys[i], cx2, cy2, A2x, A2y, e2, SGE_EPS_LEN) == 1) {
        kx[nk] = cxs[i];
        ky[nk] = cys[i];
        ++nk;
      }
  }
  // The two passes normally find the same points, so of candidates closer than the tolerance in
  // both coordinates the earliest stays. Marking instead of removing keeps the indices valid
  // during the comparison.
  bool drop[kKept] = {};
  for (int i = 0; i < nk; ++i) {
    if (drop[i]) continue;
    for (int j = i + 1; j < nk; ++j)
      if (!drop[j] && std::fabs(kx[i] - kx[j]) < T && std::fabs(ky[i] - ky[j]) < T) drop[j] = true;
  }
  int left = 0;
  for (int i = 0; i < nk; ++i) left += !drop[i];
  // More than four survivors means the tolerance let in near misses, so they are tested again with
  // the finer one. This is not done by default, as it could lose true crossings that carry
  // rounding error.
  if (left > kMaxConic)
    for (int i = 0; i < nk; ++i)
      if (!drop[i] && (SGE_RelPntElp_02(kx[i], ky[i], cx1, cy1, A1x, A1y, e1, SGE_EPS_FINE) != 1 ||
                       SGE_RelPntElp_02(kx[i], ky[i], cx2, cy2, A2x, A2y, e2, SGE_EPS_FINE) != 1))
        drop[i] = true;
  // Two distinct conics meet at most four times; more survivors can only
  // be near-duplicates, and the callers' arrays hold four.
  int n = 0;
  for (int i = 0; i < nk && n < kMaxConic; ++i)
    if (!drop[i]) {
      x[n] = kx[i];
      y[n] = ky[i];
      kind[n] = 1;
      ++n;
    }
  *count = n;
  if (n == 0) return 2;
  // Two distinct conics have at most four common points counted with multiplicity, so four
  // separate ones must all be plain crossings. With fewer, a point where both curves have the same
  // slope is marked as touching, kind 2.
  if (n < 4) {
    double q1[6], q2[6];
    SGE_CreateEquElp_02(cx1, cy1, A1x, A1y, e1, &q1[0], &q1[1], &q1[2], &q1[3], &q1[4], &q1[5]);
    SGE_CreateEquElp_02(cx2, cy2, A2x, A2y, e2, &q2[0], &q2[1], &q2[2], &q2[3], &q2[4], &q2[5]);
    for (int i = 0; i < n; ++i)
      if (std::fabs(Slope(q1, x[i], y[i]) - Slope(q2, x[i], y[i])) < SGE_EPS_FINE) kind[i] = 2;
  }
  return 1;
}

int SGE_InterElpElp_02(double* c1, double* axis1, double e1, double* c2, double* axis2, double e2, int* count,
                       double* x, double* y, int* kind) {
  return SGE_InterElpElp_02(c1[0], c1[1], axis1[0], axis1[1], e1, c2[0], c2[1], axis2[0], axis2[1], e2, count, x, y,
                            kind);
}

// Kinds are those of the ellipse pair: 1 crossing, 2 touching. The result is 1 with points and 2
// without; an ellipse equal to the circle ends with -1.
int SGE_InterCirElp_02(double cx, double cy, double r, double ecx, double ecy, double ax, double ay, double e,
                       int* count, double* x, double* y, int* kind) {
  if (r <= SGE_EPS_LEN) return -102;
  if (ZeroAxis(ax, ay)) return -104;
  if (EccOutOfRange(e)) return -105;
  double px[kMaxConic], py[kMaxConic];
  int pk[kMaxConic], n = 0;
  // The circle goes in as the second ellipse, with axis (r, 0) and eccentricity 0. A complaint
  // about the second axis, -105, is therefore one about the radius and becomes -102. The local
  // arrays keep the caller's lists untouched on an error.
  int rc = SGE_InterElpElp_02(ecx, ecy, ax, ay, e, cx, cy, r, 0.0, 0.0, &n, px, py, pk);
  if (rc == -102) return -104;
  if (rc == -103) return -105;
  if (rc == -105) return -102;
  if (rc < 0) return -1;
  for (int i = 0; i < n; ++i) {
    x[i] = px[i];
    y[i] = py[i];
    kind[i] = pk[i];
  }
  *count = n;
  return n == 0 ? 2 : 1;
}

int SGE_InterCirElp_02(double* c, double r, double* ec, double* axis, double e, int* count, double* x, double* y,
                       int* kind) {
  return SGE_InterCirElp_02(c[0], c[1], r, ec[0], ec[1], axis[0], axis[1], e, count, x, y, kind);
}

// No crossing of the whole ellipse is dropped; kind tells where it lies: 1 crosses on the arc, 2
// crosses off it, 3 touches on the arc, 4 touches off it. The result can be 1 even when no point
// is on the arc, so callers must read kind.
int SGE_InterCirEArc_02(double cx, double cy, double r, double ecx, double ecy, double ax, double ay, double start,
                        double sweep, double e, int* count, double* x, double* y, int* kind) {
  if (r <= SGE_EPS_LEN) return -102;
  if (AngleOutOfRange(start)) return -105;
  if (AngleOutOfRange(sweep)) return -106;
  if (EccOutOfRange(e)) return -107;
  if (ZeroAxis(ax, ay)) return -104;
  double px[kMaxConic], py[kMaxConic];
  int pk[kMaxConic], n = 0;
  int rc = SGE_InterCirElp_02(cx, cy, r, ecx, ecy, ax, ay, e, &n, px, py, pk);
  if (rc == -102 || rc == -104) return rc;
  if (rc == -105) return -107;
  if (rc < 0) return -1;
  for (int i = 0; i < n; ++i) {
    bool on = OnEArc(px[i], py[i], ecx, ecy, ax, ay, start, sweep, e);
    x[i] = px[i];
    y[i] = py[i];
    kind[i] = pk[i] == 1 ? (on ? 1 : 2) : (on ? 3 : 4);
  }
  *count = n;
  return n == 0 ? 2 : 1;
}

int SGE_InterCirEArc_02(double* c, double r, double* ec, double* axis, double start, double sweep, double e, int* count,
                        double* x, double* y, int* kind) {
  return SGE_InterCirEArc_02(c[0], c[1], r, ec[0], ec[1], axis[0], axis[1], start, sweep, e, count, x, y, kind);
}

// Here points off the circular arc are removed, not marked, so kind keeps the plain 1 or 2 and the
// result is 2 when nothing remains.
int SGE_InterArcElp_02(double cx, double cy, double r, double start, double sweep, double ecx, double ecy, double ax,
                       double ay, double e, int* count, double* x, double* y, int* kind) {
  if (r <= SGE_EPS_LEN) return -102;
  if (AngleOutOfRange(start)) return -103;
  if (AngleOutOfRange(sweep)) return -104;
  if (ZeroAxis(ax, ay)) return -106;
  if (EccOutOfRange(e)) return -107;
  double px[kMaxConic], py[kMaxConic];
  int pk[kMaxConic], n = 0;
  int rc = SGE_InterCirElp_02(cx, cy, r, ecx, ecy, ax, ay, e, &n, px, py, pk);
  if (rc == -102) return -102;
  if (rc == -104) return -106;
  if (rc == -105) return -107;
  if (rc < 0) return -1;
  return KeepOnArc(n, px, py, pk, cx, cy, r, start, sweep, count, x, y, kind);
}

int SGE_InterArcElp_02(double* c, double r, double start, double sweep, double* ec, double* axis, double e, int* count,
                       double* x, double* y, int* kind) {
  return SGE_InterArcElp_02(c[0], c[1], r, start, sweep, ec[0], ec[1], axis[0], axis[1], e, count, x, y, kind);
}

// The two arcs are handled differently: points off the circular arc are dropped, while points off
// the elliptic arc stay in the list with kind 2 or 4.
int SGE_InterArcEArc_02(double cx, double cy, double r, double start, double sweep, double ecx, double ecy, double ax,
                        double ay, double estart, double esweep, double e, int* count, double* x, double* y,
                        int* kind) {
  if (r <= SGE_EPS_LEN) return -102;
  if (AngleOutOfRange(start)) return -103;
  if (AngleOutOfRange(sweep)) return -104;
  if (ZeroAxis(ax, ay)) return -106;
  if (AngleOutOfRange(estart)) return -107;
  if (AngleOutOfRange(esweep)) return -108;
  if (EccOutOfRange(e)) return -109;
  double px[kMaxConic], py[kMaxConic];
  int pk[kMaxConic], n = 0;
  int rc = SGE_InterCirEArc_02(cx, cy, r, ecx, ecy, ax, ay, estart, esweep, e, &n, px, py, pk);
  // From the fourth argument on, the arc's own start and sweep shift the numbering by two: -104 of
  // the inner call is -106 here, and so on to -107, which becomes -109.
  if (rc == -102) return -102;
  if (rc == -104) return -106;
  if (rc == -105) return -107;
  if (rc == -106) return -108;
  if (rc == -107) return -109;
  if (rc < 0) return -1;
  return KeepOnArc(n, px, py, pk, cx, cy, r, start, sweep, count, x, y, kind);
}

int SGE_InterArcEArc_02(double* c, double r, double start, double sweep, double* ec, double* axis, double estart,
                        double esweep, double e, int* count, double* x, double* y, int* kind) {
  return SGE_InterArcEArc_02(c[0], c[1], r, start, sweep, ec[0], ec[1], axis[0], axis[1], estart, esweep, e, count, x,
                             y, kind);
}

// Marks crossings in the way of SGE_InterCirEArc_02, with kinds 1 to 4 telling whether a point is
// on the second curve's arc.
int SGE_InterElpEArc_02(double cx1, double cy1, double ax1, double ay1, double e1, double cx2, double cy2, double ax2,
                        double ay2, double start2, double sweep2, double e2, int* count, double* x, double* y,
                        int* kind) {
  if (AngleOutOfRange(start2)) return -106;
  if (AngleOutOfRange(sweep2)) return -107;
  if (ZeroAxis(ax1, ay1)) return -102;
  if (EccOutOfRange(e1)) return -103;
  if (ZeroAxis(ax2, ay2)) return -105;
  if (EccOutOfRange(e2)) return -108;
  double px[kMaxConic], py[kMaxConic];
  int pk[kMaxConic], n = 0;
  int rc = SGE_InterElpElp_02(cx1, cy1, ax1, ay1, e1, cx2, cy2, ax2, ay2, e2, &n, px, py, pk);
  if (rc == -102 || rc == -103 || rc == -105) return rc;
  // The inner -106 means the second eccentricity, while -106 here stands for start2, so it must
  // not pass through unchanged.
  if (rc == -106) return -108;
  if (rc < 0) return -1;
  for (int i = 0; i < n; ++i) {
    bool on = OnEArc(px[i], py[i], cx2, cy2, ax2, ay2, start2, sweep2, e2);
    x[i] = px[i];
    y[i] = py[i];
    kind[i] = pk[i] == 1 ? (on ? 1 : 2) : (on ? 3 : 4);
  }
  *count = n;
  return n == 0 ? 2 : 1;
}

int SGE_InterElpEArc_02(double* c1, double* axis1, double e1, double* c2, double* axis2, double start2, double sweep2,
                        double e2, int* count, double* x, double* y, int* kind) {
  return SGE_InterElpEArc_02(c1[0], c1[1], axis1[0], axis1[1], e1, c2[0], c2[1], axis2[0], axis2[1], start2, sweep2, e2,
                             count, x, y, kind);
}

// Points off the first arc are dropped, those off the second are kept with kind 2 or 4. Exchanging
// the two arcs can therefore change the count as well as the kinds.
int SGE_InterEArcEArc_02(double cx1, double cy1, double ax1, double ay1, double start1, double sweep1, double e1,
                         double cx2, double cy2, double ax2, double ay2, double start2, double sweep2, double e2,
                         int* count, double* x, double* y, int* kind) {
  if (AngleOutOfRange(start1)) return -103;
  if (AngleOutOfRange(sweep1)) return -104;
  if (ZeroAxis(ax1, ay1)) return -102;
  if (EccOutOfRange(e1)) return -105;
  if (ZeroAxis(ax2, ay2)) return -107;
  if (AngleOutOfRange(start2)) return -108;
  if (AngleOutOfRange(sweep2)) return -109;
  if (EccOutOfRange(e2)) return -110;
  double px[kMaxConic], py[kMaxConic];
  int pk[kMaxConic], n = 0;
  int rc = SGE_InterElpEArc_02(cx1, cy1, ax1, ay1, e1, cx2, cy2, ax2, ay2, start2, sweep2, e2, &n, px, py, pk);
  // The inner function lacks start1 and sweep1, so codes from the first eccentricity on move by
  // two: -103 becomes -105, and -108 becomes -110.
  if (rc == -102) return -102;
  if (rc == -103) return -105;
  if (rc == -105) return -107;
  if (rc == -106) return -108;
  if (rc == -107) return -109;
  if (rc == -108) return -110;
  if (rc < 0) return -1;
  int m = 0;
  for (int i = 0; i < n; ++i)
    if (OnEArc(px[i], py[i], cx1, cy1, ax1, ay1, start1, sweep1, e1)) {
      x[m] = px[i];
      y[m] = py[i];
      kind[m] = pk[i];
      ++m;
    }
  *count = m;
  return m == 0 ? 2 : 1;
}

int SGE_InterEArcEArc_02(double* c1, double* axis1, double start1, double sweep1, double e1, double* c2, double* axis2,
                         double start2, double sweep2, double e2, int* count, double* x, double* y, int* kind) {
  return SGE_InterEArcEArc_02(c1[0], c1[1], axis1[0], axis1[1], start1, sweep1, e1, c2[0], c2[1], axis2[0], axis2[1],
                              start2, sweep2, e2, count, x, y, kind);
}

// ---------------------------------------------------------------- points in a direction

int SGE_EndpEArc_02(double cx, double cy, double ax, double ay, double start, double sweep, double e, double* sx,
                    double* sy, double* ex, double* ey) {
  if (ZeroAxis(ax, ay)) return -102;
  if (AngleOutOfRange(start)) return -103;
  if (AngleOutOfRange(sweep)) return -104;
  if (EccOutOfRange(e)) return -105;
  // Both points are found before either is written, so a failure leaves the outputs as they were.
  double x0, y0, x1, y1;
  if (RayPoint(cx, cy, ax, ay, e, start, &x0, &y0) < 0) return -1;
  if (RayPoint(cx, cy, ax, ay, e, start + sweep, &x1, &y1) < 0) return -1;
  *sx = x0;
  *sy = y0;
  *ex = x1;
  *ey = y1;
  return 0;
}

int SGE_EndpEArc_02(double* centre, double* axis, double start, double sweep, double e, double* startPoint,
                    double* endPoint) {
  return SGE_EndpEArc_02(centre[0], centre[1], axis[0], axis[1], start, sweep, e, &startPoint[0], &startPoint[1],
                         &endPoint[0], &endPoint[1]);
}

// The angle is the true direction from the centre, measured from the +x axis and not from the
// major axis, and it is not the ellipse parameter. For axis (5, 0), e = 0.6 and angle pi/4 the
// point is about (3.12, 3.12), where x equals y.
int SGE_PosElpAngle_02(double cx, double cy, double ax, double ay, double e, double angle, double* x, double* y) {
  if (ZeroAxis(ax, ay)) return -102;
  if (EccOutOfRange(e)) return -103;
  if (AngleOutOfRange(angle)) return -104;
  return RayPoint(cx, cy, ax, ay, e, angle, x, y);
}

int SGE_PosElpAngle_02(double* c, double* a, double e, double angle, double* out) {
  return SGE_PosElpAngle_02(c[0], c[1], a[0], a[1], e, angle, &out[0], &out[1]);
}
