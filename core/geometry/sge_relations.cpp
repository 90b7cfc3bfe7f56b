// Classification of how two figures lie to each other.
#include "core/geometry/sge_relations.h"

#include <cmath>

#include "core/geometry/sge_base.h"
#include "core/geometry/sge_detail.h"
#include "core/geometry/sge_equations.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"

using namespace sge_detail;

// Sorts how two plane figures lie to each other into small positive codes. An error code below
// -100 gives the place of the bad argument in the pointer form, so -103 is the third; -1 and -2
// report figures that cannot be worked with. The point, segment and circle tests are the building
// blocks: the polygon tests run them edge by edge and ask the point-in-polygon test when the edges
// leave the answer open. Callers compare these codes as literals, so renumbering a result here
// changes other functions too. Polygon edges join consecutive list entries, so the last point has
// to repeat the first.
int SGE_RelPntCir_02(double px, double py, double cx, double cy, double r) {
  if (!(r > SGE_EPS_LEN)) return -103;
  // Tested ahead of the distances so that the centre gets its own code instead of 4. The limits
  // below are squared, which spares a square root, and form a band of SGE_EPS_LEN on both sides of
  // the circle.
  if (Coincide(px, py, cx, cy)) return 2;
  const double D2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
  if (D2 > (r + SGE_EPS_LEN) * (r + SGE_EPS_LEN)) return 3;
  if (D2 >= (r - SGE_EPS_LEN) * (r - SGE_EPS_LEN)) return 1;
  return 4;
}

int SGE_RelPntCir_02(double* p, double* c, double r) { return SGE_RelPntCir_02(p[0], p[1], c[0], c[1], r); }

int SGE_RelPntArc_02(double px, double py, double cx, double cy, double r, double start, double sweep, int onCircle) {
  if (AngleOutOfRange(start)) return -104;
  if (AngleOutOfRange(sweep)) return -105;
  // With onCircle other than 0 the caller vouches for the distance to the centre: the radial test
  // is skipped and the angle alone decides between 1 and 5.
  if (onCircle == 0) {
    const int rc = SGE_RelPntCir_02(px, py, cx, cy, r);
    if (rc != 1) return rc;
  } else if (!(r > SGE_EPS_LEN)) {
    // The angular tolerance divides by the radius.
    return -103;
  }
  double phi;
  SGE_Angle2Pnt_02(cx, cy, px, py, &phi);
  // An angle that shrinks as the radius grows, so the slack along the arc stays 0.0573 length
  // units. Delta is measured from start - alpha and compared with sweep + 2 alpha, which grants
  // the slack at both ends. With r = 5.73 and start = 0, alpha is 0.01; phi = 6.28 gives delta
  // 6.29, wraps to about 0.007 and is accepted.
  const double alpha = (5.73 / r) * 0.01;
  double delta = phi - (start - alpha);
  if (delta < 0.0)
    delta += SGE_TWO_PI;
  else if (delta > SGE_TWO_PI)
    delta -= SGE_TWO_PI;
  return delta <= sweep + 2.0 * alpha ? 1 : 5;
}

int SGE_RelPntArc_02(double* p, double* c, double r, double start, double sweep, int onCircle) {
  return SGE_RelPntArc_02(p[0], p[1], c[0], c[1], r, start, sweep, onCircle);
}

// On a boundary hit index is 1-based: the edge for result 3, the vertex for result 4. It stays 0
// for every other result. The first vertex is met as the start of edge 0, so it reports 1 rather
// than n.
int SGE_RelPntPly_02(double px, double py, int n, double* x, double* y, int* index) {
  *index = 0;
  double xmax, ymax, xmin, ymin;
  const int mm = SGE_PosMinMax_02(n, x, y, &xmax, &ymax, &xmin, &ymin);
  if (mm == -101) return -102;
  if (mm != 0) return -1;
  // The box is widened by the tolerance so that a point just off an outermost edge still reaches
  // the edge tests.
  if (px > xmax + SGE_EPS_LEN || px < xmin - SGE_EPS_LEN || py > ymax + SGE_EPS_LEN || py < ymin - SGE_EPS_LEN)
    return 1;
  for (int i = 0; i + 1 < n; ++i) {
    const int rel = SGE_RelLinPnt_02(x[i], y[i], x[i + 1], y[i + 1], px, py);
    if (rel == 3) {
      *index = i + 1;
      return 3;
    }
    if (rel == 4) {
      *index = i + 1;
      return 4;
    }
    if (rel == 5) {
      *index = i + 2;
      return 4;
    }
  }
  // The signed angles under which the edges are seen add up to a full turn, positive or negative
  // by orientation, around an inside point and to about 0 around an outside one. Pi lies midway,
  // so rounding does not matter, but the boundary has to be ruled out first.
  double sum = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    double a, sa;
    if (SGE_Angle3Pnt_02(px, py, x[i], y[i], x[i + 1], y[i + 1], &a, &sa) == 0) sum += sa;
  }
  return std::fabs(sum) > SGE_PI ? 2 : 1;
}

int SGE_RelPntPly_02(double* p, int n, double* x, double* y, int* index) {
  return SGE_RelPntPly_02(p[0], p[1], n, x, y, index);
}

int SGE_RelLinLin_02(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  const Segment s1(x1, y1, x2, y2), s2(x3, y3, x4, y4);
  if (s1.Degenerate() || s2.Degenerate()) return -1;
  double s, u;
  if (sge_detail::CrossParams(s1, s2, &s, &u)) {
    // Rows classify the crossing on the first segment, columns on the second. Class 1 on the first
    // with class 0 on the second gives 2, the reverse gives 5; SGE_RelLinPly_02 relies on that
    // difference.
    static const int table[3][3] = {{8, 5, 4}, {2, 1, 3}, {7, 6, 9}};
    return table[s1.Classify(s)][s2.Classify(u)];
  }
  // The segments are parallel from here on. Both ends of the first are expressed as parameters on
  // the second, where 0 and 1 are its ends; one end off the carrier line is enough to prove the
  // two lines distinct.
  const double t1 = s2.Param(x1, y1), t2 = s2.Param(x2, y2);
  if (!Coincide(s2.FootX(t1), s2.FootY(t1), x1, y1)) return 16;
  const double tau = s2.tau;
  if ((t1 < -tau && t2 < -tau) || (t1 > 1.0 + tau && t2 > 1.0 + tau)) return 10;
  if ((std::fabs(t1) <= tau && std::fabs(t2 - 1.0) <= tau) || (std::fabs(t2) <= tau && std::fabs(t1 - 1.0) <= tau))
    return 11;
  if (!s2.Within(t1) || !s2.Within(t2)) {
    // Covering the whole second segment has to be tested before sharing an end: t1 = 0 and t2 = 2
    // meet both conditions and must give 13, while t1 = 1 and t2 = 2 only touch and give 12.
    if ((t1 <= tau && t2 >= 1.0 - tau) || (t2 <= tau && t1 >= 1.0 - tau)) return 13;
    if (s2.AtAnEnd(t1) || s2.AtAnEnd(t2)) return 12;
    return 15;
  }
  return 14;
}

int SGE_RelLinLin_02(double* p1, double* p2, double* p3, double* p4) {
  return SGE_RelLinLin_02(p1[0], p1[1], p2[0], p2[1], p3[0], p3[1], p4[0], p4[1]);
}

namespace {
// The values 1 inside, 2 on and 3 outside are chosen so that the product for two ends identifies
// the pair in either order; SGE_RelCirPly_02 depends on this.
inline int EndOnCircle(double px, double py, double cx, double cy, double r) {
  const double d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
  if (d2 < (r - SGE_EPS_LEN) * (r - SGE_EPS_LEN)) return 1;
  if (d2 <= (r + SGE_EPS_LEN) * (r + SGE_EPS_LEN)) return 2;
  return 3;
}
}  // namespace

int SGE_RelLinCir_02(double x1, double y1, double x2, double y2, double cx, double cy, double r, double* dist,
                     double* fx, double* fy, int* e1, int* e2) {
  if (!(r > SGE_EPS_LEN)) return -104;
  double d, nx, ny;
  int code;
  if (SGE_MinLenLinPnt_02(x1, y1, x2, y2, cx, cy, &d, &code, &nx, &ny) != 0) return -1;
  *dist = d;
  int rel;
  if (code == 1) {
    if (d > r + SGE_EPS_LEN) return 7;
    if (std::fabs(r - d) <= SGE_EPS_LEN) {
      rel = 1;
      *fx = nx;
      *fy = ny;
    } else {
      rel = 4;
    }
  } else {
    // The nearest point is an end of the segment, so the carrier line is measured separately.
    // Results 2, 3, 5 and 6 describe that line; whether the segment itself meets the circle
    // follows from e1 and e2. For (4,0)-(10,0) and radius 5 about the origin, h is 0 and the ends
    // give 1 and 3, a crossing.
    double h, hx, hy;
    SGE_LengthLinPnt_02(x1, y1, x2, y2, cx, cy, &h, &hx, &hy);
    if (h > r + SGE_EPS_LEN) return 7;
    if (std::fabs(r - h) <= SGE_EPS_LEN) {
      rel = code == 2 ? 2 : 3;
      *fx = hx;
      *fy = hy;
    } else {
      rel = code == 2 ? 5 : 6;
    }
  }
  *e1 = EndOnCircle(x1, y1, cx, cy, r);
  *e2 = EndOnCircle(x2, y2, cx, cy, r);
  return rel;
}

int SGE_RelLinCir_02(double* p1, double* p2, double* c, double r, double* dist, double* foot, int* e1, int* e2) {
  return SGE_RelLinCir_02(p1[0], p1[1], p2[0], p2[1], c[0], c[1], r, dist, &foot[0], &foot[1], e1, e2);
}

int SGE_RelLinPly_02(double x1, double y1, double x2, double y2, int n, double* x, double* y) {
  if (Segment(x1, y1, x2, y2).Degenerate()) return -2;
  double xmax, ymax, xmin, ymin;
  const int mm = SGE_PosMinMax_02(n, x, y, &xmax, &ymax, &xmin, &ymin);
  if (mm == -101) return -103;
  if (mm != 0) return -1;
  if ((x1 > xmax && x2 > xmax) || (x1 < xmin && x2 < xmin) || (y1 > ymax && y2 > ymax) || (y1 < ymin && y2 < ymin))
    return 4;
  // These contacts are only noted, because a later edge may still show a crossing or an overlap,
  // which outrank them. Ending on an edge then outranks touching.
  bool touch = false, end = false;
  for (int i = 0; i + 1 < n; ++i) {
    const int rel = SGE_RelLinLin_02(x1, y1, x2, y2, x[i], y[i], x[i + 1], y[i + 1]);
    if (rel == 1) return 1;
    if (rel == 11 || rel == 14) return 2;
    if (rel == 2 || rel == 8 || rel == 12) touch = true;
    if (rel == 5 || rel == 13 || rel == 15) end = true;
  }
  if (end) return 2;
  if (touch) return 3;
  int idx;
  const int r1 = SGE_RelPntPly_02(x1, y1, n, x, y, &idx);
  const int r2 = SGE_RelPntPly_02(x2, y2, n, x, y, &idx);
  if (r1 == 1 && r2 == 1) return 4;
  if (r1 == 2 && r2 == 2) return 5;
  // Not reached by exact geometry: the edge tests and the point tests
  // disagree within their tolerances. An end on the boundary counts as
  // ending on an edge, one end in and one out as a crossing.
  if (r1 == 3 || r1 == 4 || r2 == 3 || r2 == 4) return 2;
  return 1;
}

int SGE_RelLinPly_02(double* p1, double* p2, int n, double* x, double* y) {
  return SGE_RelLinPly_02(p1[0], p1[1], p2[0], p2[1], n, x, y);
}

int SGE_RelCirCir_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, double* tx, double* ty) {
  if (!(r1 > SGE_EPS_LEN)) return -102;
  if (!(r2 > SGE_EPS_LEN)) return -104;
  double D, dx, dy, ux, uy;
  // Without a direction between the centres there is no touch point, so concentric circles give 6
  // whatever their radii.
  if (SGE_VectorPntPnt_02(cx1, cy1, cx2, cy2, &D, &dx, &dy, &ux, &uy) != 0) return 6;
  if (D > r1 + r2 + SGE_EPS_LEN) return 3;
  if (std::fabs(D - (r1 + r2)) <= SGE_EPS_LEN) {
    *tx = ((cx1 + ux * r1) + (cx2 - ux * r2)) / 2.0;
    *ty = ((cy1 + uy * r1) + (cy2 - uy * r2)) / 2.0;
    return 2;
  }
  const double e = std::fabs(r1 - r2);
  // Distances near or above r1 + r2 are already gone, so exceeding the difference of the radii is
  // enough for two crossings. With radii 5 and 3, D = 4 gives 1, D = 2 gives 4 and D = 1 gives 5.
  if (e < D) return 1;
  if (e - D > SGE_EPS_LEN) return 5;
  // The unit vector runs from the first centre to the second, and the touch point lies on the
  // smaller circle's side of the larger centre, hence the opposite sign when the first circle is
  // the smaller. Averaging the estimates from both circles spreads the tolerance.
  if (r1 < r2) {
    *tx = ((cx1 - ux * r1) + (cx2 - ux * r2)) / 2.0;
    *ty = ((cy1 - uy * r1) + (cy2 - uy * r2)) / 2.0;
  } else {
    *tx = ((cx1 + ux * r1) + (cx2 + ux * r2)) / 2.0;
    *ty = ((cy1 + uy * r1) + (cy2 + uy * r2)) / 2.0;
  }
  return 4;
}

int SGE_RelCirCir_02(double* c1, double r1, double* c2, double r2, double* touch) {
  return SGE_RelCirCir_02(c1[0], c1[1], r1, c2[0], c2[1], r2, &touch[0], &touch[1]);
}

int SGE_RelCirPly_02(double cx, double cy, double r, int n, double* x, double* y) {
  if (!(r > SGE_EPS_LEN)) return -102;
  double xmax, ymax, xmin, ymin;
  const int mm = SGE_PosMinMax_02(n, x, y, &xmax, &ymax, &xmin, &ymin);
  if (mm == -101) return -103;
  if (mm != 0) return -1;
  const double r2 = r * r;
  auto inside = [&](double px, double py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) < r2; };
  // A disc is convex, so four box corners inside it put the whole polygon inside.
  if (inside(xmax, ymax) && inside(xmax, ymin) && inside(xmin, ymax) && inside(xmin, ymin)) return 8;
  if (xmax < cx - r || xmin > cx + r || ymax < cy - r || ymin > cy + r) return 7;
  bool tangent = false, vertex = false;
  int in = 0, out = 0;
  for (int i = 0; i + 1 < n; ++i) {
    double dist, foot[2];
    int e1 = 0, e2 = 0;
    double p1[2] = {x[i], y[i]}, p2[2] = {x[i + 1], y[i + 1]}, c[2] = {cx, cy};
    const int rel = SGE_RelLinCir_02(p1, p2, c, r, &dist, foot, &e1, &e2);
    const int q = e1 * e2;
    if (rel == 1) {
      tangent = true;
    } else if (rel == 4) {
      // The foot lies within the edge and inside the circle, so an end outside the circle already
      // proves a crossing, even when both are outside.
      if (q == 3 || q == 6 || q == 9) return 1;
      if (q == 1) {
        ++in;
      } else {  // 2 or 4: an end on the circle, the rest inside
        vertex = true;
        ++in;
      }
    } else if (rel == 5 || rel == 6) {
      // Here the foot lies beyond the edge, so the distance to the centre only grows or only falls
      // along it. Two outside ends therefore mean no contact, and 6 means contact at a vertex
      // alone.
      if (q == 3) return 1;
      if (q == 1) {
        ++in;
      } else if (q == 9) {
        ++out;
      } else if (q == 6) {
        vertex = true;
        ++out;
      } else {  // 2, or 4 with both ends on the circle
        vertex = true;
        ++in;
      }
    } else {
      ++out;
    }
  }
  const int m = n - 1;
  auto centre = [&]() {
    int idx;
    return SGE_RelPntPly_02(cx, cy, n, x, y, &idx);
  };
  // Tangent edges are counted neither in nor out. When no edge runs inside, the centre tells a
  // circle outside the polygon from one enclosed by it.
  if (tangent) {
    if (in > 0) return 1;
    const int rc = centre();
    if (rc == 1) return 2;
    if (rc == 2) return 3;
  } else if (vertex) {
    if (in == m) return 6;
    if (out == m) {
      const int rc = centre();
      if (rc == 1) return 4;
      if (rc == 2) return 5;
    }
    return 1;
  }
  if (in == m) return 8;
  if (out == m) {
    const int rc = centre();
    if (rc == 1) return 7;
    if (rc == 2) return 9;
  }
  // Edges partly inside and partly outside the circle with no contact found,
  // or the centre on the boundary: the figures meet.
  return 1;
}

int SGE_RelCirPly_02(double* c, double r, int n, double* x, double* y) {
  return SGE_RelCirPly_02(c[0], c[1], r, n, x, y);
}

int SGE_RelPntElp_02(double px, double py, double cx, double cy, double ax, double ay, double e, double tol) {
  if (ZeroAxis(ax, ay)) return -103;
  if (EccOutOfRange(e)) return -104;
  if (std::fabs(px - cx) < SGE_EPS_LEN && std::fabs(py - cy) < SGE_EPS_LEN) return 2;
  double lx, ly;
  SGE_TransWorLoc_02(px, py, cx, cy, ax, ay, &lx, &ly);
  const double A = std::sqrt(ax * ax + ay * ay);
  const double f = A * e;
  // The excess of the focal distance sum over 2A, not the distance to the curve. With A = 5 and e
  // = 0.6 the foci are at 3 and -3, and the point (5.1, 0) gives 2.1 + 8.1 - 10 = 0.2 although it
  // is only 0.1 away.
  const double s = std::hypot(lx - f, ly) + std::hypot(lx + f, ly) - 2.0 * A;
  if (s > tol) return 3;
  if (s < -tol) return 4;
  return 1;
}

int SGE_RelPntElp_02(double* p, double* c, double* a, double e, double tol) {
  return SGE_RelPntElp_02(p[0], p[1], c[0], c[1], a[0], a[1], e, tol);
}

int SGE_RelPntEArc_02(double px, double py, double cx, double cy, double ax, double ay, double start, double sweep,
                      double e, int onCurve, double tol) {
  if (AngleOutOfRange(start)) return -104;
  if (AngleOutOfRange(sweep)) return -105;
  if (EccOutOfRange(e)) return -106;
  if (onCurve == 0) {
    const int rc = SGE_RelPntElp_02(px, py, cx, cy, ax, ay, e, tol);
    if (rc == -104) return -106;
    if (rc != 1) return rc;
  } else if (ZeroAxis(ax, ay)) {
    // The angular tolerance divides by the axis length.
    return -103;
  }
  const double A = std::sqrt(ax * ax + ay * ay);
  const double alpha = (5.73 / A) * 0.01;
  const double dx = px - cx, dy = py - cy;
  // The polar angle about the centre from the world x direction, made negative below the centre;
  // the direction of the axis does not enter it. The fallback covers points straight above or
  // below, and the centre itself, where the quotient would be 0 / 0.
  double th = std::fabs(dx) >= SGE_EPS_FINE ? std::acos(dx / std::sqrt(dx * dx + dy * dy)) : SGE_HALF_PI;
  if (dy < -SGE_EPS_FINE) th = -th;
  if (std::fabs(th) < alpha)
    th = 0.0;
  else if (std::fabs(th - SGE_PI) < alpha)
    th = SGE_PI;
  double s = start;
  // Brings start into the same turn as a negative angle. For th = -pi/4 and start = 3pi/2, s
  // becomes -pi/2 and d is pi/4, so a sweep of pi/2 contains the point.
  if (th < 0.0 && start > 0.0) s -= SGE_TWO_PI;
  double d = th - s;
  double sw = sweep;
  if (sw > SGE_TWO_PI - alpha) sw = SGE_TWO_PI;
  if (d > SGE_TWO_PI - alpha) d = SGE_TWO_PI;
  if (d < alpha - SGE_TWO_PI) d = -SGE_TWO_PI;
  if (std::fabs(d) < alpha) return 1;
  if (d > -alpha) return d - sw <= alpha ? 1 : 5;
  // The point comes before start in this turn, so it is measured one turn later: th = pi/4 and
  // start = 3pi/2 give d = -5pi/4, which becomes 3pi/4.
  return d + SGE_TWO_PI - sw <= alpha ? 1 : 5;
}

int SGE_RelPntEArc_02(double* p, double* c, double* a, double start, double sweep, double e, int onCurve, double tol) {
  return SGE_RelPntEArc_02(p[0], p[1], c[0], c[1], a[0], a[1], start, sweep, e, onCurve, tol);
}

int SGE_RelLinElp_02(double* p1, double* p2, double* c, double* a, double e) {
  if (std::hypot(p2[0] - p1[0], p2[1] - p1[1]) < SGE_EPS_LEN) return -1;
  if (ZeroAxis(a[0], a[1])) return -104;
  if (EccOutOfRange(e)) return -105;
  double l1[2], l2[2];
  SGE_TransWorLoc_02(p1, c, a, l1);
  SGE_TransWorLoc_02(p2, c, a, l2);
  const double A = std::sqrt(a[0] * a[0] + a[1] * a[1]);
  const double B = SnapMinorAxis(A * std::sqrt(1.0 - e * e));
  double la, lb, lc;
  if (SGE_CreateEquLin_02(l1, l2, &la, &lb, &lc) != 0) return -1;
  if (la == 0.0) {
    // A line parallel to the major axis, y = -c: the equation below has a
    // double root for every such line, so compare its height with b.
    const double h = std::fabs(lc);
    if (h < B - SGE_EPS_LEN) return 1;
    if (h <= B + SGE_EPS_LEN) return 2;
    return 3;
  }
  // With y = B w, the ellipse gives x^2 = A^2 (1 - w^2); putting this into the line equation
  // leaves a quadratic in w. For A = 5, B = 4 and the line x = 3, taken as (1, 0, -3), it reads 25
  // w^2 - 16 = 0, so w is 0.8 or -0.8 and the line cuts twice.
  const double qa = la * la * A * A + lb * lb * B * B;
  const double qb = 2.0 * lb * lc * B;
  const double qc = lc * lc - la * la * A * A;
  double w[2];
  int n = 0;
  if (SGE_2orderEquat_02(qa, qb, qc, SGE_EPS_LEN, w, &n) != 0) return -2;
  for (int i = 0; i < n; ++i)
    if (w[i] * w[i] > 1.0) return 3;
  return n == 2 ? 1 : (n == 1 ? 2 : 3);
}
