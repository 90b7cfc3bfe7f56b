// Elementary constructions on which the other geometry functions build.
#include "core/geometry/sge_base.h"

#include <cmath>

#include "core/geometry/sge_detail.h"

using namespace sge_detail;

// Computes direction angles, end points of circles, arcs and ellipses, and the coefficients of
// line and ellipse equations. The overloads taking point arrays unpack them and forward to the
// scalar ones, which hold the arithmetic. Functions return 0 on success and a negative code
// otherwise; a code such as -102 names the argument by its place in the array overload, here the
// second. Angles are in radians, counter-clockwise from the +x direction, and a computed direction
// is brought from the atan2 range up to the range from 0 to a whole turn.
int SGE_Angle2Pnt_02(double x1, double y1, double x2, double y2, double* angle) {
  *angle = 0.0;
  const double dx = x2 - x1, dy = y2 - y1;
  if (std::fabs(dx) <= SGE_EPS_LEN && std::fabs(dy) <= SGE_EPS_LEN) return -1;
  double a = std::atan2(dy, dx);
  if (a < 0.0) a += SGE_TWO_PI;
  *angle = a;
  return 0;
}

int SGE_Angle2Pnt_02(double* p1, double* p2, double* angle) {
  return SGE_Angle2Pnt_02(p1[0], p1[1], p2[0], p2[1], angle);
}

// The counter-clockwise turn at P0 from P1 to P2. Directions 0 and 3*pi/2 give angle 3*pi/2 and
// signedAngle -pi/2; swapped, both outputs are pi/2. If P1 or P2 coincides with P0 the result is
// -1 and neither output is written.
int SGE_Angle3Pnt_02(double x0, double y0, double x1, double y1, double x2, double y2, double* angle,
                     double* signedAngle) {
  double t1, t2;
  if (SGE_Angle2Pnt_02(x0, y0, x1, y1, &t1) != 0) return -1;
  if (SGE_Angle2Pnt_02(x0, y0, x2, y2, &t2) != 0) return -1;
  double a = t2 - t1;
  // Without this snap, a tiny negative difference between two equal directions would become almost
  // a whole turn.
  if (std::fabs(a) <= SGE_EPS_FINE)
    a = 0.0;
  else if (a < 0.0)
    a += SGE_TWO_PI;
  *angle = a;
  *signedAngle = a > SGE_PI ? a - SGE_TWO_PI : a;
  return 0;
}

int SGE_Angle3Pnt_02(double* p0, double* p1, double* p2, double* angle, double* signedAngle) {
  return SGE_Angle3Pnt_02(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], angle, signedAngle);
}

int SGE_AngleArcLen_02(double radius, double length, double* angle) {
  // Written as a negated comparison so that NaN is refused too. The resulting angle is not reduced
  // and may exceed a whole turn.
  if (!(radius > SGE_EPS_LEN)) return -101;
  if (!(length > SGE_EPS_LEN)) return -102;
  *angle = length / radius;
  return 0;
}

// The circle with P1-P2 as its diameter. Coincident points are no error here: the result is still
// 0, and the radius of exactly 0 is what tells the caller.
int SGE_CirData2Pnt_02(double x1, double y1, double x2, double y2, double* cx, double* cy, double* radius) {
  const double mx = (x1 + x2) / 2.0, my = (y1 + y2) / 2.0;
  *cx = mx;
  *cy = my;
  *radius = Coincide(mx, my, x1, y1) ? 0.0 : std::hypot(x1 - mx, y1 - my);
  return 0;
}

int SGE_CirData2Pnt_02(double* p1, double* p2, double* centre, double* radius) {
  return SGE_CirData2Pnt_02(p1[0], p1[1], p2[0], p2[1], &centre[0], &centre[1], radius);
}

int SGE_EndpCircle_02(double cx, double cy, double radius, double* x, double* y) {
  if (!(radius > SGE_EPS_LEN)) return -102;
  x[0] = cx + radius;
  y[0] = cy;
  x[1] = cx;
  y[1] = cy + radius;
  x[2] = cx - radius;
  y[2] = cy;
  x[3] = cx;
  y[3] = cy - radius;
  return 0;
}

int SGE_EndpCircle_02(double* centre, double radius, double* x, double* y) {
  return SGE_EndpCircle_02(centre[0], centre[1], radius, x, y);
}

int SGE_EndpArc_02(double cx, double cy, double radius, double start, double sweep, double* startPoint,
                   double* endPoint) {
  if (!(radius > SGE_EPS_LEN)) return -102;
  if (AngleOutOfRange(start)) return -103;
  if (AngleOutOfRange(sweep)) return -104;
  startPoint[0] = cx + radius * std::cos(start);
  startPoint[1] = cy + radius * std::sin(start);
  // start + sweep may reach two whole turns; it needs no reduction because it only enters cos and
  // sin.
  endPoint[0] = cx + radius * std::cos(start + sweep);
  endPoint[1] = cy + radius * std::sin(start + sweep);
  return 0;
}

int SGE_EndpArc_02(double* centre, double radius, double start, double sweep, double* startPoint, double* endPoint) {
  return SGE_EndpArc_02(centre[0], centre[1], radius, start, sweep, startPoint, endPoint);
}

int SGE_EndpEllipse_02(double cx, double cy, double ax, double ay, double e, double* x, double* y) {
  if (ZeroAxis(ax, ay)) return -102;
  if (EccOutOfRange(e)) return -103;
  const double a = std::hypot(ax, ay);
  // The eccentricity check above keeps the root real. Axis (5, 0) with e = 0.6 gives b = 4 and,
  // around the centre, the points (5, 0), (0, -4), (-5, 0), (0, 4).
  const double b = a * std::sqrt(1.0 - e * e);
  const double ux = ax / a, uy = ay / a;
  const double mx = b * uy, my = -b * ux;  // the major axis turned a quarter clockwise
  x[0] = cx + ax;
  y[0] = cy + ay;
  x[1] = cx + mx;
  y[1] = cy + my;
  x[2] = cx - ax;
  y[2] = cy - ay;
  x[3] = cx - mx;
  y[3] = cy - my;
  return 0;
}

int SGE_EndpEllipse_02(double* centre, double* axis, double e, double* x, double* y) {
  return SGE_EndpEllipse_02(centre[0], centre[1], axis[0], axis[1], e, x, y);
}

// Coefficients of a*x + b*y + c = 0, not normalised to unit length. Near-vertical and
// near-horizontal lines get exact 1 and 0 coefficients, which also keeps the division below away
// from a tiny ddx.
int SGE_CreateEquLin_02(double x1, double y1, double x2, double y2, double* a, double* b, double* c) {
  const double ddx = x1 - x2, ddy = y1 - y2;
  if (std::fabs(ddx) < SGE_EPS_LEN && std::fabs(ddy) < SGE_EPS_LEN) return -1;
  if (std::fabs(ddx) < SGE_EPS_FINE) {
    *a = 1.0;
    *b = 0.0;
    *c = -x1;
  } else if (std::fabs(ddy) < SGE_EPS_FINE) {
    *a = 0.0;
    *b = 1.0;
    *c = -y1;
  } else {
    // Points (0, 1) and (2, 5) give a = 4 / -2 = -2, b = 1, c = -1, and indeed -2*2 + 5 - 1 = 0.
    const double aa = (y2 - y1) / ddx;
    *a = aa;
    *b = 1.0;
    *c = -(aa * x1 + 1.0 * y1);
  }
  return 0;
}

int SGE_CreateEquLin_02(double* p1, double* p2, double* a, double* b, double* c) {
  return SGE_CreateEquLin_02(p1[0], p1[1], p2[0], p2[1], a, b, c);
}

// Coefficients of A*x*x + 2B*x*y + C*y*y + 2D*x + 2E*y + F = 0: B, D and E are half the usual
// ones, and users of the equation must keep to that. Axis and e have to be checked by the caller.
// Centre (0, 0), axis (5, 0), e = 0.6 gives 16, 0, 25, 0, 0, -400.
int SGE_CreateEquElp_02(double cx, double cy, double ax, double ay, double e, double* A, double* B, double* C,
                        double* D, double* E, double* F) {
  const double a = std::hypot(ax, ay);
  const double b = SnapMinorAxis(a * std::sqrt(1.0 - e * e));
  // atan loses which way the axis points, which does no harm because an ellipse is unchanged by a
  // half turn. The vertical axis is split off to avoid dividing by zero.
  const double th = std::fabs(ax) < SGE_EPS_FINE ? SGE_HALF_PI : std::atan(ay / ax);
  const double c2 = std::cos(2.0 * th);
  const double a2 = a * a, b2 = b * b;
  const double cA = b2 * (1.0 + c2) / 2.0 + a2 * (1.0 - c2) / 2.0;
  const double cB = (b2 - a2) * std::sin(th) * std::cos(th);
  const double cC = b2 * (1.0 - c2) / 2.0 + a2 * (1.0 + c2) / 2.0;
  const double cD = -(cA * cx + cB * cy);
  const double cE = -(cB * cx + cC * cy);
  *A = cA;
  *B = cB;
  *C = cC;
  *D = cD;
  *E = cE;
  *F = -cD * cx - cE * cy - a2 * b2;
  return 0;
}

int SGE_CreateEquElp_02(double* centre, double* axis, double e, double* A, double* B, double* C, double* D, double* E,
                        double* F) {
  return SGE_CreateEquElp_02(centre[0], centre[1], axis[0], axis[1], e, A, B, C, D, E, F);
}
