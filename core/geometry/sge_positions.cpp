// Distances to segments and points constructed from other points.
#include "core/geometry/sge_positions.h"

#include <cmath>

#include "core/geometry/sge_base.h"
#include "core/geometry/sge_detail.h"
#include "core/geometry/sge_lines.h"

using namespace sge_detail;

namespace {
// The normal of a side of the directed segment d: 1 right (dy, -dx), 2 left (-dy, dx).
inline void SideNormal(double dx, double dy, int side, double* nx, double* ny) {
  // The normal is as long as the segment itself, so the caller has to scale it. For d = (1, 0),
  // side 1 gives (0, -1) and side 2 gives (0, 1).
  if (side == 1) {
    *nx = dy;
    *ny = -dx;
  } else {
    *nx = -dy;
    *ny = dx;
  }
}

// The offset of length len towards a side of the segment P1->P2: -104 for a
// side other than 1 or 2, -1 for a segment of no length, otherwise 0.
inline int SideOffset(double x1, double y1, double x2, double y2, double len, int side, double* ox, double* oy) {
  // The side is tested before the length, so a bad side gives -104 even on a segment of no length.
  // Neither failure writes ox and oy.
  if (side != 1 && side != 2) return -104;
  const Segment s(x1, y1, x2, y2);
  if (s.Degenerate()) return -1;
  double nx, ny;
  SideNormal(s.dx, s.dy, side, &nx, &ny);
  // Dividing by the normal's length makes the offset exactly len long. For (0,0)->(3,4), len 10
  // and side 1, the normal is (4, -3), k is 2 and the offset (8, -6). A negative len lands on the
  // other side.
  const double k = len / std::sqrt(nx * nx + ny * ny);
  *ox = nx * k;
  *oy = ny * k;
  return 0;
}
}  // namespace

int SGE_LengthLinPnt_02(double x1, double y1, double x2, double y2, double px, double py, double* dist, double* fx,
                        double* fy) {
  const Segment s(x1, y1, x2, y2);
  if (s.Degenerate()) return -1;
  // t runs from 0 at P1 to 1 at P2 and is not clamped, so the foot may lie on the extension and
  // dist is measured to the infinite line.
  const double t = s.Param(px, py);
  const double footX = s.FootX(t), footY = s.FootY(t);
  *fx = footX;
  *fy = footY;
  *dist = 0.0;
  // A point on the line keeps dist at exactly 0, and only then does the code tell the segment (1)
  // from its extension (2). Otherwise the distance is built from differences to P1, which keeps
  // digits when the coordinates are large.
  if (Coincide(footX, footY, px, py)) return s.Within(t) ? 1 : 2;
  *dist = std::hypot((px - x1) - t * s.dx, (py - y1) - t * s.dy);
  return 0;
}

int SGE_LengthLinPnt_02(double* p1, double* p2, double* p, double* dist, double* foot) {
  return SGE_LengthLinPnt_02(p1[0], p1[1], p2[0], p2[1], p[0], p[1], dist, &foot[0], &foot[1]);
}

int SGE_MinLenLinPnt_02(double x1, double y1, double x2, double y2, double px, double py, double* dist, int* code,
                        double* nx, double* ny) {
  const Segment s(x1, y1, x2, y2);
  if (s.Degenerate()) return -1;
  *dist = 0.0;
  const double t = s.Param(px, py);
  // The slack tau lets a foot that rounding puts just past an end still count as on the segment,
  // so the near point may lie a hair outside it.
  if (t < -s.tau) {
    // A point within tolerance of the end reports exactly 0 instead of a tiny remainder.
    if (!Coincide(px, py, x1, y1)) *dist = std::hypot(px - x1, py - y1);
    *code = 2;
    *nx = x1;
    *ny = y1;
  } else if (t > 1.0 + s.tau) {
    if (!Coincide(px, py, x2, y2)) *dist = std::hypot(px - x2, py - y2);
    *code = 3;
    *nx = x2;
    *ny = y2;
  } else {
    const double footX = s.FootX(t), footY = s.FootY(t);
    *nx = footX;
    *ny = footY;
    int c = 1;
    // Only a point lying on the segment has its code changed to 2 or 3 at an end. A point off the
    // line whose foot falls on an end keeps code 1. If both ends coincide with the point, 3 wins
    // because it is tested last.
    if (Coincide(footX, footY, px, py)) {
      if (Coincide(x1, y1, px, py)) c = 2;
      if (Coincide(x2, y2, px, py)) c = 3;
    } else {
      *dist = std::hypot((px - x1) - t * s.dx, (py - y1) - t * s.dy);
    }
    *code = c;
  }
  return 0;
}

int SGE_MinLenLinPnt_02(double* p1, double* p2, double* p, double* dist, int* code, double* near) {
  return SGE_MinLenLinPnt_02(p1[0], p1[1], p2[0], p2[1], p[0], p[1], dist, code, &near[0], &near[1]);
}

int SGE_OriginLine_02(double* p1, double* p2, double* mid) {
  if (Coincide(p1[0], p1[1], p2[0], p2[1])) return -1;
  mid[0] = (p1[0] + p2[0]) / 2.0;
  mid[1] = (p1[1] + p2[1]) / 2.0;
  return 0;
}

int SGE_OriginArc_02(double* c, double r, double start, double sweep, double* mid) {
  // Half the signed sweep is added, so clockwise arcs work too. With centre (0,0), r = 2, start 0
  // and sweep pi, the angle is pi/2 and the result (0, 2).
  const double a = start + sweep / 2.0;
  mid[0] = c[0] + r * std::cos(a);
  mid[1] = c[1] + r * std::sin(a);
  return 0;
}

int SGE_PosPntPnt_02(double x1, double y1, double x2, double y2, double dist, double* x, double* y) {
  // Written as a negated comparison so that a NaN distance is refused as well. This test comes
  // first, so a zero distance gives -103 even when the two points coincide.
  if (!(std::fabs(dist) > SGE_EPS_LEN)) {
    *x = x1;
    *y = y1;
    return -103;
  }
  if (Coincide(x1, y1, x2, y2)) return -1;
  const double L = std::hypot(x2 - x1, y2 - y1);
  const double k = dist / L;
  *x = x1 + k * (x2 - x1);
  *y = y1 + k * (y2 - y1);
  // k is a fraction of the segment, so the length tolerance is divided by L to match it. For
  // (0,0)->(10,0) and dist 12, k is 1.2: the point (12, 0) is still delivered, with code 1 to say
  // it is off the segment.
  return (k < -SGE_EPS_LEN / L || k > 1.0 + SGE_EPS_LEN / L) ? 1 : 0;
}

int SGE_PosPntPnt_02(double* p1, double* p2, double dist, double* out) {
  return SGE_PosPntPnt_02(p1[0], p1[1], p2[0], p2[1], dist, &out[0], &out[1]);
}

int SGE_PosPntPnt2_02(double x1, double y1, double x2, double y2, double dist, double* x, double* y) {
  const double L = std::hypot(x2 - x1, y2 - y1);
  // Only an exactly zero length is caught here, so very close points still give a direction,
  // unlike in SGE_PosPntPnt_02.
  if (L == 0.0) {
    // No direction: stay at the first point rather than produce NaN.
    *x = x1;
    *y = y1;
    return 0;
  }
  *x = x1 + (x2 - x1) * dist / L;
  *y = y1 + (y2 - y1) * dist / L;
  return 0;
}

int SGE_PosLeaveLin_02(double x1, double y1, double x2, double y2, double dist, int side, double* qx1, double* qy1,
                       double* qx2, double* qy2) {
  if (!(std::fabs(dist) > SGE_EPS_LEN)) {
    *qx1 = x1;
    *qy1 = y1;
    *qx2 = x2;
    *qy2 = y2;
    return -103;
  }
  double ox, oy;
  // The sign of dist is passed on, so a negative distance shifts the segment to the side opposite
  // the one named.
  const int rc = SideOffset(x1, y1, x2, y2, dist, side, &ox, &oy);
  if (rc != 0) return rc;
  *qx1 = x1 + ox;
  *qy1 = y1 + oy;
  *qx2 = x2 + ox;
  *qy2 = y2 + oy;
  return 0;
}

int SGE_PosLeaveLin_02(double* p1, double* p2, double dist, int side, double* q1, double* q2) {
  return SGE_PosLeaveLin_02(p1[0], p1[1], p2[0], p2[1], dist, side, &q1[0], &q1[1], &q2[0], &q2[1]);
}

int SGE_PosOrgPnt_02(double cx, double cy, double px, double py, int n, double* x, double* y) {
  if (n < 3) return -103;
  if (Coincide(px, py, cx, cy)) return -1;
  x[0] = px;
  y[0] = py;
  const double step = SGE_TWO_PI / n;
  const double vx = px - cx, vy = py - cy;
  for (int i = 1; i < n; ++i) {
    // Each angle is computed from i instead of by repeated turning, so rounding does not build up
    // around the polygon. For centre (0,0), start (1,0) and n = 4, the points are (1,0), (0,1),
    // (-1,0) and (0,-1).
    const double a = i * step, c = std::cos(a), s = std::sin(a);
    x[i] = cx + c * vx - s * vy;
    y[i] = cy + s * vx + c * vy;
  }
  return 0;
}

int SGE_PosOrgPnt_02(double* c, double* p0, int n, double* x, double* y) {
  return SGE_PosOrgPnt_02(c[0], c[1], p0[0], p0[1], n, x, y);
}

int SGE_PosVertLin_02(double x1, double y1, double x2, double y2, double len, int side, double* mx, double* my,
                      double* ex, double* ey) {
  const double midX = (x1 + x2) / 2.0, midY = (y1 + y2) / 2.0;
  // Unlike SGE_PosLeaveLin_02, a negative length is refused here. Both outputs then hold the
  // midpoint, whereas a failure of SideOffset leaves them untouched.
  if (!(len > SGE_EPS_LEN)) {
    *mx = midX;
    *my = midY;
    *ex = midX;
    *ey = midY;
    return -103;
  }
  double ox, oy;
  const int rc = SideOffset(x1, y1, x2, y2, len, side, &ox, &oy);
  if (rc != 0) return rc;
  *mx = midX;
  *my = midY;
  *ex = midX + ox;
  *ey = midY + oy;
  return 0;
}

int SGE_PosVertLin_02(double* p1, double* p2, double len, int side, double* mid, double* end) {
  return SGE_PosVertLin_02(p1[0], p1[1], p2[0], p2[1], len, side, &mid[0], &mid[1], &end[0], &end[1]);
}

int SGE_PosRotPnt_02(double cx, double cy, double px, double py, double angle, double* x, double* y) {
  return SGE_PosRotPntBy_02(cx, cy, px, py, std::cos(angle), std::sin(angle), x, y);
}

int SGE_PosRotPntBy_02(double cx, double cy, double px, double py, double c, double s, double* x, double* y) {
  *x = px;
  *y = py;
  // The outputs already hold the unturned point, so a caller that ignores -1 still gets the right
  // position for a point at the centre.
  if (Coincide(px, py, cx, cy)) return -1;
  const double vx = px - cx, vy = py - cy;
  *x = cx + c * vx - s * vy;
  *y = cy + s * vx + c * vy;
  return 0;
}

int SGE_PosRotPnt_02(double* c, double* p, double angle, double* out) {
  return SGE_PosRotPnt_02(c[0], c[1], p[0], p[1], angle, &out[0], &out[1]);
}

int SGE_PosMinMax_02(int n, double* x, double* y, double* xmax, double* ymax, double* xmin, double* ymin) {
  if (n < 4) return -101;
  // The extremes start from the first point, and a polygon that is not closed is rejected before
  // any output is written.
  if (!Coincide(x[n - 1], y[n - 1], x[0], y[0])) return -1;
  double hx = x[0], hy = y[0], lx = x[0], ly = y[0];
  for (int i = 1; i < n; ++i) {
    if (x[i] > hx) hx = x[i];
    if (x[i] < lx) lx = x[i];
    if (y[i] > hy) hy = y[i];
    if (y[i] < ly) ly = y[i];
  }
  *xmax = hx;
  *ymax = hy;
  *xmin = lx;
  *ymin = ly;
  return 0;
}

int SGE_CirData3Pnt_02(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy,
                       double* radius) {
  *radius = 0.0;
  double m1x, m1y, e1x, e1y, m2x, m2y, e2x, e2y;
  // The centre is where the perpendicular bisectors of P1P2 and P2P3 meet. The length 1.0 only
  // gives each bisector a direction. For (1,0), (0,1), (-1,0) they start at (0.5,0.5) and
  // (-0.5,0.5) and meet at (0,0), behind both starts, which is why a meeting point off the
  // segments must be accepted.
  if (SGE_PosVertLin_02(x1, y1, x2, y2, 1.0, 1, &m1x, &m1y, &e1x, &e1y) != 0) return -1;
  if (SGE_PosVertLin_02(x2, y2, x3, y3, 1.0, 1, &m2x, &m2y, &e2x, &e2y) != 0) return -1;
  double ox, oy;
  // Points in one line give parallel bisectors and so no centre: the result is -1 with radius 0
  // and the centre unwritten.
  if (SGE_InterLinLin_02(m1x, m1y, e1x, e1y, m2x, m2y, e2x, e2y, &ox, &oy) < 0) return -1;
  *cx = ox;
  *cy = oy;
  *radius = std::hypot(x1 - ox, y1 - oy);
  return 0;
}

int SGE_CirData3Pnt_02(double* p1, double* p2, double* p3, double* centre, double* radius) {
  return SGE_CirData3Pnt_02(p1[0], p1[1], p2[0], p2[1], p3[0], p3[1], &centre[0], &centre[1], radius);
}

int SGE_ArcData3Pnt_02(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy,
                       double* radius, double* start, double* sweep) {
  // The centre is read back through cx and cy after start has been written, so start must not
  // share storage with them.
  if (SGE_CirData3Pnt_02(x1, y1, x2, y2, x3, y3, cx, cy, radius) != 0) return -1;
  double a1, a2;
  const int r1 = SGE_Angle2Pnt_02(*cx, *cy, x1, y1, &a1);
  *start = a1;
  if (r1 != 0) return -2;
  if (SGE_Angle2Pnt_02(*cx, *cy, x2, y2, &a2) != 0) return -2;
  *sweep = a2 - a1;
  return 0;
}

int SGE_ArcData3Pnt_02(double* p1, double* p2, double* p3, double* centre, double* radius, double* start,
                       double* sweep) {
  return SGE_ArcData3Pnt_02(p1[0], p1[1], p2[0], p2[1], p3[0], p3[1], &centre[0], &centre[1], radius, start, sweep);
}

int SGE_PosMirrorPnt_02(double* p1, double* p2, double* p, double* out) {
  // The result is preset to the point itself, which is what stays on each early return. out may be
  // p, but not p1 or p2, because it is written before they are read.
  out[0] = p[0];
  out[1] = p[1];
  const int rel = SGE_RelLinPnt_02(p1, p2, p);
  if (rel != 1 && rel != 2) return 0;
  double h, foot[2];
  if (SGE_LengthLinPnt_02(p1, p2, p, &h, foot) < 0) return 0;
  // Offset the foot along a segment that starts at it, so the direction
  // stays defined when the foot falls on an end point.
  double dist, nearPt[2];
  int code;
  // The foot is aimed at P1 when it is nearest P2, and at P2 otherwise, so the helper segment has
  // length. That can reverse the direction, so the side is worked out again below.
  SGE_MinLenLinPnt_02(p1, p2, foot, &dist, &code, nearPt);
  double* toward = code == 3 ? p1 : p2;
  const int side = SGE_RelLinPnt_02(foot, toward, p);
  if (side != 1 && side != 2) return 0;
  double q1[2], q2[2];
  // 3 - side swaps 1 and 2. For the line (0,0)->(10,0) and p = (10,4), the foot is (10,0), code is
  // 3 and toward is P1. Seen that way p is on side 1, so moving 4 to side 2 gives (10,-4).
  if (SGE_PosLeaveLin_02(foot, toward, h, 3 - side, q1, q2) != 0) return 0;
  out[0] = q1[0];
  out[1] = q1[1];
  return 0;
}
