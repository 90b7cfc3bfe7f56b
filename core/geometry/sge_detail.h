// Small shared tests of the geometry functions. Internal: not part of the
// exported interface, all inline.
#pragma once
#include <cmath>
#include "core/geometry/sge_types.h"

namespace sge_detail {

// Two points are one point when both coordinate differences are within the
// length tolerance (the bound included).
inline bool Coincide(double x1, double y1, double x2, double y2) {
  return std::fabs(x2 - x1) <= SGE_EPS_LEN && std::fabs(y2 - y1) <= SGE_EPS_LEN;
}

// An angle argument lies in [0, 2*pi] with 2*pi as written in SGE_TWO_PI.
inline bool AngleOutOfRange(double a) { return !(a >= 0.0 && a <= SGE_TWO_PI); }

// Eccentricity bounds, computed in doubles: 0.99999 - 1 lies just above
// -0.00001, so 0.99999 itself is refused.
inline bool EccOutOfRange(double e) { return !(e >= -SGE_EPS_ECC) || e - 1.0 > -SGE_EPS_ECC; }

// An axis vector is zero when both components are strictly under 0.001.
inline bool ZeroAxis(double ax, double ay) { return std::fabs(ax) < SGE_EPS_LEN && std::fabs(ay) < SGE_EPS_LEN; }

// Snap a computed semi-minor axis to the 0.0001 grid when it lies very near a
// grid line, so that equations built from it stay exact for round inputs.
inline double SnapMinorAxis(double b) {
  const double q = b / SGE_EPS_FINE;
  const double n = std::trunc(q);
  if (std::fabs(q - n) < SGE_EPS_FINE) return n * SGE_EPS_FINE;
  if (std::fabs((n + 1.0) - q) < SGE_EPS_FINE) return (n + 1.0) * SGE_EPS_FINE;
  return b;
}

// A directed segment P1->P2 with its squared length and parameter tolerance.
struct Segment {
  double x1, y1, dx, dy, len2, tau;
  Segment(double ax, double ay, double bx, double by) : x1(ax), y1(ay), dx(bx - ax), dy(by - ay) {
    len2 = dx * dx + dy * dy;
    tau = len2 > 0.0 ? (std::fabs(SGE_EPS_LEN * dx) + std::fabs(SGE_EPS_LEN * dy)) / len2 : 0.0;
  }
  bool Degenerate() const { return std::fabs(dx) <= SGE_EPS_LEN && std::fabs(dy) <= SGE_EPS_LEN; }
  double Param(double qx, double qy) const { return ((qx - x1) * dx + (qy - y1) * dy) / len2; }
  double FootX(double t) const { return x1 + t * dx; }
  double FootY(double t) const { return y1 + t * dy; }
  bool AtStart(double t) const { return std::fabs(t) <= tau; }
  bool AtEnd(double t) const { return std::fabs(t - 1.0) <= tau; }
  bool AtAnEnd(double t) const { return AtStart(t) || AtEnd(t); }
  bool Within(double t) const { return t >= -tau && t <= 1.0 + tau; }
  // 0 at an end, 1 strictly within, 2 outside.
  int Classify(double t) const { return AtAnEnd(t) ? 0 : (Within(t) ? 1 : 2); }
};

// Where the lines of two segments cross, as parameters s along s1 and u along
// s2; false when they are parallel within the length tolerance.
inline bool CrossParams(const Segment& s1, const Segment& s2, double* s, double* u) {
  const double cross = s2.dx * s1.dy - s1.dx * s2.dy;
  if (!(std::fabs(cross) > SGE_EPS_LEN)) return false;
  const double den = s1.dx * s2.dy - s1.dy * s2.dx;
  const double wx = s2.x1 - s1.x1, wy = s2.y1 - s1.y1;
  *s = (wx * s2.dy - wy * s2.dx) / den;
  *u = (wx * s1.dy - wy * s1.dx) / den;
  return true;
}

// Keep the one or two crossings `on` accepts (1 on, 0 off, negative: an error
// passed back as it is): both of two give 1, one of two 2, a single crossing
// kept `single`, none kept `none`.
template <class OnTest>
int KeepCrossings(int n, double ax, double ay, double bx, double by, const OnTest& on, int single, int none, int* count,
                  double* xa, double* ya, double* xb, double* yb) {
  const int oa = on(ax, ay);
  if (oa < 0) return oa;
  if (n == 2) {
    const int ob = on(bx, by);
    if (ob < 0) return ob;
    if (oa && ob) {
      *xa = ax;
      *ya = ay;
      *xb = bx;
      *yb = by;
      *count = 2;
      return 1;
    }
    if (oa || ob) {
      *xa = oa ? ax : bx;
      *ya = oa ? ay : by;
      *count = 1;
      return 2;
    }
    return none;
  }
  if (oa) {
    *xa = ax;
    *ya = ay;
    *count = 1;
    return single;
  }
  return none;
}

}  // namespace sge_detail
