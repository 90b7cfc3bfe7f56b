/*
 * Turns signed-sweep arcs into the counter-clockwise form that the plane-geometry calls take, and
 * keeps angles within one turn. The arc relation converts its own copies of start and sweep before
 * it forwards, so the caller's arc is unchanged. The adding functions wrap by at most one turn, so
 * they count on operands already close to the range.
 */
#include "core/geometry/geo_angles.h"

#include <cmath>

#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_relations.h"
#include "core/geometry/sge_types.h"

namespace {
// 2 pi plus the angle tolerance: a sum only wraps once it is clearly past.
constexpr double kWrapAbove = 6.283195307;
constexpr double kAngleTol = 0.00001;
}  // namespace

void GEO_SignedToSge(double* start, double* sweep) {
  if (*sweep >= 0.0) return;
  *sweep = -*sweep;
  *start -= *sweep;
  // A start of pi/4 with sweep -pi/2 becomes -pi/4 here and wraps to 7 pi/4, with sweep pi/2.
  if (*start < -kAngleTol) *start += SGE_TWO_PI;
}

int GEO_RelPntArcSigned(double px, double py, double cx, double cy, double r, double start, double sweep, int mode) {
  GEO_SignedToSge(&start, &sweep);
  return SGE_RelPntArc_02(px, py, cx, cy, r, start, sweep, mode);
}

int GEO_RelPntArcSigned(double* p, double* c, double r, double start, double sweep, int mode) {
  return GEO_RelPntArcSigned(p[0], p[1], c[0], c[1], r, start, sweep, mode);
}

int GEO_RotPntInPlace(double cx, double cy, double angle, double* x, double* y) {
  if (std::fabs(angle) <= kAngleTol) return 0;
  if (std::fabs(*x - cx) < kAngleTol && std::fabs(*y - cy) < kAngleTol) return 0;
  double rx = *x, ry = *y;
  int status = SGE_PosRotPnt_02(cx, cy, *x, *y, angle, &rx, &ry);
  *x = rx;
  *y = ry;
  return status;
}

void GEO_AddAngle(double delta, double* angle) {
  double a = *angle + delta;
  if (a > kWrapAbove) a -= SGE_TWO_PI;
  if (a < -kAngleTol)
    a += SGE_TWO_PI;
  else if (a < kAngleTol)
    a = 0.0;
  *angle = a;
}

double GEO_SumAngle(double a, double b) {
  double s = a + b;
  if (s > kWrapAbove) s -= SGE_TWO_PI;
  if (s < -kAngleTol) s += SGE_TWO_PI;
  return s;
}

// Equal angles give 0, not a full turn. From 6 to 1 with dir 1, to becomes 7.283 and the span
// 1.283.
double GEO_AngleSpan(double from, double to, int dir) {
  if (dir >= 1) {
    if (from > to) to += SGE_TWO_PI;
  } else {
    if (to > from) from += SGE_TWO_PI;
  }
  return to - from;
}
