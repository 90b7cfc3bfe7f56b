// Segments, vectors and local frames: the base of snapping, trimming,
// clipping and every later intersection.
#include "core/geometry/sge_lines.h"

#include <cmath>

#include "core/geometry/sge_detail.h"

using namespace sge_detail;

namespace {
constexpr double kDegPerRad = 180.0 / M_PI;
constexpr double kRadPerDeg = M_PI / 180.0;

// Removes the rounding residue of sine and cosine, so that a point on an axis gets an exact 0.
inline double SnapZero(double v) { return std::fabs(v) < SGE_EPS_LEN ? 0.0 : v; }
}  // namespace

int SGE_VectorPntPnt_02(double x1, double y1, double x2, double y2, double* len, double* dx, double* dy, double* ux,
                        double* uy) {
  *len = 0.0;
  // On this return only len is set, to 0; the other outputs keep whatever they held.
  if (Coincide(x1, y1, x2, y2)) return -1;
  const double vx = x2 - x1, vy = y2 - y1;
  const double l = std::sqrt(vx * vx + vy * vy);
  *dx = vx;
  *dy = vy;
  *len = l;
  // Here the difference and the length are set but the unit vector is not. The negated comparison
  // also rejects a NaN length.
  if (!(l > 1e-5)) return -2;
  *ux = vx / l;
  *uy = vy / l;
  return 0;
}

int SGE_VectorPntPnt_02(double* p1, double* p2, double* len, double* d, double* u) {
  return SGE_VectorPntPnt_02(p1[0], p1[1], p2[0], p2[1], len, &d[0], &d[1], &u[0], &u[1]);
}

int SGE_TransWorLoc_02(double px, double py, double ox, double oy, double ax, double ay, double* x, double* y) {
  if (ZeroAxis(ax, ay)) return -103;
  const double alen = std::sqrt(ax * ax + ay * ay);
  double deg = std::fabs(ax) >= SGE_EPS_LEN ? std::acos(ax / alen) * kDegPerRad : 90.0;
  // acos covers only 0 to 180 degrees, so an axis pointing down is mirrored. Axis (0,-2) gives 90,
  // then 270 degrees; with origin (3,5) the world point (3,4) becomes (1,0).
  if (ay < -SGE_EPS_LEN) deg = 360.0 - deg;
  const double th = deg * kRadPerDeg;
  const double c = std::cos(th), s = std::sin(th);
  const double vx = px - ox, vy = py - oy;
  *x = SnapZero(vx * c + vy * s);
  *y = SnapZero(vy * c - vx * s);
  return 0;
}

int SGE_TransWorLoc_02(double* p, double* o, double* a, double* out) {
  // The coordinates are passed by value, so out may be the same array as p.
  return SGE_TransWorLoc_02(p[0], p[1], o[0], o[1], a[0], a[1], &out[0], &out[1]);
}

int SGE_TransLocWor_02(double qx, double qy, double ox, double oy, double ax, double ay, double* x, double* y) {
  if (ZeroAxis(ax, ay)) return -103;
  const double alen = std::sqrt(ax * ax + ay * ay);
  double c, deg;
  if (std::fabs(ax) >= SGE_EPS_LEN) {
    c = ax / alen;
    deg = std::acos(c) * kDegPerRad;
  } else {
    c = 0.0;
    deg = 90.0;
  }
  // Only the sine depends on this sign, as the cosine comes straight from the ratio. With axis
  // (0,-2) and origin (3,5), local (1,0) returns to (3,4), which undoes SGE_TransWorLoc_02.
  if (ay < -SGE_EPS_LEN) deg = -deg;
  const double s = std::sin(deg * kRadPerDeg);
  *x = SnapZero(qx * c - qy * s + ox);
  *y = SnapZero(qy * c + qx * s + oy);
  return 0;
}

int SGE_TransLocWor_02(double* q, double* o, double* a, double* out) {
  return SGE_TransLocWor_02(q[0], q[1], o[0], o[1], a[0], a[1], &out[0], &out[1]);
}

int SGE_InterLinPnt_02(double x1, double y1, double x2, double y2, double px, double py, double* fx, double* fy) {
  const Segment s(x1, y1, x2, y2);
  if (s.Degenerate()) return -1;
  const double t = s.Param(px, py);
  const double footX = s.FootX(t), footY = s.FootY(t);
  *fx = footX;
  *fy = footY;
  // For the segment (0,0)-(10,0) the point (4,0) gives 3, (12,0) gives 4, (4,3) gives 1 and (12,3)
  // gives 2. The foot is set in each of these cases.
  if (Coincide(footX, footY, px, py)) return s.Within(t) ? 3 : 4;
  return s.Within(t) ? 1 : 2;
}

int SGE_InterLinPnt_02(double* p1, double* p2, double* p, double* foot) {
  return SGE_InterLinPnt_02(p1[0], p1[1], p2[0], p2[1], p[0], p[1], &foot[0], &foot[1]);
}

int SGE_InterLinLin_02(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double* x, double* y) {
  const Segment s1(x1, y1, x2, y2), s2(x3, y3, x4, y4);
  if (s1.Degenerate() || s2.Degenerate()) return -1;
  double s, u;
  if (sge_detail::CrossParams(s1, s2, &s, &u)) {
    // Rows class the meeting point on segment 1, columns on segment 2; index 0 is an end point.
    // LinPlyImpl depends on these numbers.
    static const int table[3][3] = {{8, 5, 4}, {2, 1, 3}, {7, 6, 10}};
    const int cs = s1.Classify(s), cu = s2.Classify(u);
    const int code = table[cs][cu];
    // The stored end point is copied rather than computed, so the result matches it exactly.
    if (code == 4) {  // the end point of segment 1
      const bool first = s1.AtStart(s);
      *x = first ? x1 : x2;
      *y = first ? y1 : y2;
    } else if (code == 2 || code == 7) {  // the end point of segment 2
      const bool first = s2.AtStart(u);
      *x = first ? x3 : x4;
      *y = first ? y3 : y4;
    } else {
      *x = s1.FootX(s);
      *y = s1.FootY(s);
    }
    return code;
  }
  // Parallel within the (absolute) cross-product bound.
  const double t1 = s2.Param(x1, y1), t2 = s2.Param(x2, y2);
  // The directions are already known to be parallel, so one point of segment 1 is enough to tell
  // whether both share a line.
  if (!Coincide(s2.FootX(t1), s2.FootY(t1), x1, y1)) return -2;
  const double tau = s2.tau;
  if ((t1 < -tau && t2 < -tau) || (t1 > 1.0 + tau && t2 > 1.0 + tau)) return -4;
  // P1 sits on an end of segment 2 and P2 points away from it, so they share just that point.
  // Against (0,0)-(10,0), the segment (10,0)-(15,0) has t1 1 and t2 1.5 and gives 9 at (10,0).
  if ((std::fabs(t1) <= tau && t2 < tau) || (std::fabs(t1 - 1.0) <= tau && t2 > 1.0 + tau)) {
    *x = x1;
    *y = y1;
    return 9;
  }
  if ((std::fabs(t2) <= tau && t1 < tau) || (std::fabs(t2 - 1.0) <= tau && t1 > 1.0 + tau)) {
    *x = x2;
    *y = y2;
    return 9;
  }
  // The segments overlap along a stretch, so there is no single point and x and y stay unset.
  // Against (0,0)-(10,0), (5,0)-(15,0) ends here.
  return -3;
}

int SGE_InterLinLin_02(double* p1, double* p2, double* p3, double* p4, double* out) {
  return SGE_InterLinLin_02(p1[0], p1[1], p2[0], p2[1], p3[0], p3[1], p4[0], p4[1], &out[0], &out[1]);
}

int SGE_RelLinPnt_02(double x1, double y1, double x2, double y2, double px, double py) {
  const Segment s(x1, y1, x2, y2);
  if (s.Degenerate()) return -1;
  const double k = s.dx * (py - y1) - s.dy * (px - x1);
  // k squared over the squared length is the squared distance from the line. For (0,0)-(10,0) and
  // (5,2), k is 20 and the distance squared 4; positive k means left of the direction, code 2.
  if (k * k / s.len2 > SGE_EPS_FINE) return k <= 0.0 ? 1 : 2;
  if (Coincide(px, py, x1, y1)) return 4;
  if (Coincide(px, py, x2, y2)) return 5;
  // Signed components: the band narrows for segments running left or down.
  const double tau = (SGE_EPS_LEN * s.dx + SGE_EPS_LEN * s.dy) / s.len2;
  const double t = s.Param(px, py);
  return (t >= -tau && t <= 1.0 + tau) ? 3 : 6;
}

int SGE_RelLinPnt_02(double* p1, double* p2, double* p) {
  return SGE_RelLinPnt_02(p1[0], p1[1], p2[0], p2[1], p[0], p[1]);
}

int SGE_EndpHorzLin_02(double x1, double y1, double x2, double y2, double px, double py, double* qx1, double* qy1,
                       double* qx2, double* qy2) {
  double fx, fy;
  const int r = SGE_InterLinPnt_02(x1, y1, x2, y2, px, py, &fx, &fy);
  if (r < 0) return -1;
  // The point is already on the line, so the segment is returned unmoved, with 1 to tell this from
  // a shift.
  if (r == 3 || r == 4) {
    *qx1 = x1;
    *qy1 = y1;
    *qx2 = x2;
    *qy2 = y2;
    return 1;
  }
  double len, dx, dy, ux, uy;
  if (SGE_VectorPntPnt_02(fx, fy, px, py, &len, &dx, &dy, &ux, &uy) != 0) return -1;
  // Both ends move by the vector from the foot to the point, which keeps length and direction.
  // (0,0)-(10,0) through (4,3) becomes (0,3)-(10,3).
  const double ox = len * ux, oy = len * uy;
  *qx1 = x1 + ox;
  *qy1 = y1 + oy;
  *qx2 = x2 + ox;
  *qy2 = y2 + oy;
  return 0;
}

int SGE_EndpHorzLin_02(double* p1, double* p2, double* p, double* q1, double* q2) {
  return SGE_EndpHorzLin_02(p1[0], p1[1], p2[0], p2[1], p[0], p[1], &q1[0], &q1[1], &q2[0], &q2[1]);
}

int SGE_ExtproLinLin_02(double x1, double y1, double x2, double y2, double x3, double y3, double* cross) {
  double l1, d1x, d1y, u1x, u1y, l2, d2x, d2y, u2x, u2y;
  if (SGE_VectorPntPnt_02(x1, y1, x2, y2, &l1, &d1x, &d1y, &u1x, &u1y) != 0) return -1;
  if (SGE_VectorPntPnt_02(x1, y1, x3, y3, &l2, &d2x, &d2y, &u2x, &u2y) != 0) return -1;
  // The cross product of unit vectors is the sine of the angle at P1, positive when P3 is to the
  // left. For (0,0), (10,0) and (3,4) it is 0.8.
  double c = u1x * u2y - u1y * u2x;
  double fx, fy;
  const int r = SGE_InterLinPnt_02(x1, y1, x2, y2, x3, y3, &fx, &fy);
  // A point on the line within tolerance gets exactly 0, so callers can test the sign without a
  // margin of their own.
  if (r == 3 || r == 4) c = 0.0;
  *cross = c;
  return 0;
}

int SGE_ExtproLinLin_02(double* p1, double* p2, double* p3, double* cross) {
  return SGE_ExtproLinLin_02(p1[0], p1[1], p2[0], p2[1], p3[0], p3[1], cross);
}

// Both vectors start at P1. dot uses their full lengths, cosine the unit vectors: (0,0), (10,0)
// and (3,4) give 30 and 0.6. If P2 or P3 is too close to P1, the result is -1 and neither output
// is set.
int SGE_InnproLinLin_02(double x1, double y1, double x2, double y2, double x3, double y3, double* dot, double* cosine) {
  double l1, d1x, d1y, u1x, u1y, l2, d2x, d2y, u2x, u2y;
  if (SGE_VectorPntPnt_02(x1, y1, x2, y2, &l1, &d1x, &d1y, &u1x, &u1y) != 0) return -1;
  if (SGE_VectorPntPnt_02(x1, y1, x3, y3, &l2, &d2x, &d2y, &u2x, &u2y) != 0) return -1;
  *dot = d1x * d2x + d1y * d2y;
  *cosine = u1x * u2x + u1y * u2y;
  return 0;
}

int SGE_InnproLinLin_02(double* p1, double* p2, double* p3, double* dot, double* cosine) {
  return SGE_InnproLinLin_02(p1[0], p1[1], p2[0], p2[1], p3[0], p3[1], dot, cosine);
}
