// Relations with circular and elliptic arcs.
#include "core/geometry/sge_relarc.h"

#include <cmath>

#include "core/geometry/sge.h"
#include "core/geometry/sge_detail.h"

using sge_detail::AngleOutOfRange;
using sge_detail::Coincide;
using sge_detail::EccOutOfRange;

int SGE_RelLinArc_02(double x1, double y1, double x2, double y2, double cx, double cy, double r, double start,
                     double sweep, int* count, double* xa, double* ya, double* xb, double* yb) {
  int rel = 0, n = 0;
  double ax, ay, bx, by;
  // The circle is solved first and its points are then kept or dropped by the arc. Codes 1 to 4
  // say which of the two points lie on the segment: both, only A, only B or neither. Codes 5 and 6
  // are a single point on or off it.
  const int c = SGE_InterLinCir_02(x1, y1, x2, y2, cx, cy, r, &rel, &n, &ax, &ay, &bx, &by);
  *count = 0;
  if (c == -104) return -104;
  if (c < 0) return -1;
  if (c == 7) return 12;
  // Met the circle, not the arc: by which point of the segment is nearest.
  const int off = (rel == 1 || rel == 4) ? 9 : (rel == 2 || rel == 5) ? 10 : 11;
  const int ra = SGE_RelPntArc_02(ax, ay, cx, cy, r, start, sweep, 1);
  // The arc test's codes are moved down by one, because -104 already stands for an error of the
  // circle step. Checking them for A is enough, since B is tested against the same arc.
  if (ra == -104) return -105;
  if (ra == -105) return -106;
  const bool inA = ra == 1;
  if (n == 2) {
    const bool inB = SGE_RelPntArc_02(bx, by, cx, cy, r, start, sweep, 1) == 1;
    if (inA && inB) {
      *xa = ax;
      *ya = ay;
      *xb = bx;
      *yb = by;
      *count = 2;
      return c;
    }
    // A single surviving point is always delivered in xa, ya, even if it was B; xb and yb are then
    // left unwritten.
    if (inA || inB) {
      *xa = inA ? ax : bx;
      *ya = inA ? ay : by;
      *count = 1;
      // 5 means the surviving point is on the segment, 6 that it is only on the extension. With c
      // = 3, where only B is on the segment, keeping A gives 6 and keeping B gives 5.
      if (inA) return (c == 1 || c == 2) ? 5 : 6;
      return (c == 1 || c == 3) ? 5 : 6;
    }
    return off;
  }
  if (inA) {
    *xa = ax;
    *ya = ay;
    *count = 1;
    return c == 5 ? 7 : 8;
  }
  return off;
}

int SGE_RelLinArc_02(double* p1, double* p2, double* c, double r, double start, double sweep, int* count, double* pa,
                     double* pb) {
  return SGE_RelLinArc_02(p1[0], p1[1], p2[0], p2[1], c[0], c[1], r, start, sweep, count, &pa[0], &pa[1], &pb[0],
                          &pb[1]);
}

namespace {

// The points of two circles on the arc(s); errors as the intersections report them.
int RelCircles(bool twoArcs, double cx1, double cy1, double r1, double s1, double w1, double cx2, double cy2, double r2,
               double s2, double w2, int* count, double* xa, double* ya, double* xb, double* yb) {
  int n = 0;
  double ax, ay, bx, by;
  const int rc = SGE_InterCirCir_02(cx1, cy1, r1, cx2, cy2, r2, &n, &ax, &ay, &bx, &by);
  *count = 0;
  if (rc == -102) return -102;
  // With two arcs the parameter list is longer, so the same fault has a different number in each
  // of the two public functions.
  if (rc == -104) return twoArcs ? -106 : -104;
  if (rc < 0) return -1;
  if (rc == 3) return 4;
  if (rc == 5) return 6;
  if (rc == 6) return 7;
  // Yields 1 for a point to keep, 0 for one to drop and a negative code for an arc error. With a
  // single arc the first curve is a full circle, so only the second needs testing.
  auto on = [&](double px, double py) {
    if (twoArcs) {
      const int a = SGE_RelPntArc_02(px, py, cx1, cy1, r1, s1, w1, 1);
      if (a == -104) return -103;
      if (a == -105) return -104;
      if (a != 1) return 0;
    }
    const int b = SGE_RelPntArc_02(px, py, cx2, cy2, r2, s2, w2, 1);
    if (b == -104) return twoArcs ? -107 : -105;
    if (b == -105) return twoArcs ? -108 : -106;
    return b == 1 ? 1 : 0;
  };
  return sge_detail::KeepCrossings(n, ax, ay, bx, by, on, rc == 2 ? 3 : 5, 8, count, xa, ya, xb, yb);
}

}  // namespace

int SGE_RelCirArc_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, double start, double sweep,
                     int* count, double* xa, double* ya, double* xb, double* yb) {
  // The zeros fill the first arc's start and sweep, which are not read when twoArcs is false.
  return RelCircles(false, cx1, cy1, r1, 0, 0, cx2, cy2, r2, start, sweep, count, xa, ya, xb, yb);
}

int SGE_RelCirArc_02(double* c1, double r1, double* c2, double r2, double start, double sweep, int* count, double* pa,
                     double* pb) {
  return SGE_RelCirArc_02(c1[0], c1[1], r1, c2[0], c2[1], r2, start, sweep, count, &pa[0], &pa[1], &pb[0], &pb[1]);
}

int SGE_RelArcArc_02(double cx1, double cy1, double r1, double start1, double sweep1, double cx2, double cy2, double r2,
                     double start2, double sweep2, int* count, double* xa, double* ya, double* xb, double* yb) {
  return RelCircles(true, cx1, cy1, r1, start1, sweep1, cx2, cy2, r2, start2, sweep2, count, xa, ya, xb, yb);
}

int SGE_RelArcArc_02(double* c1, double r1, double start1, double sweep1, double* c2, double r2, double start2,
                     double sweep2, int* count, double* pa, double* pb) {
  return SGE_RelArcArc_02(c1[0], c1[1], r1, start1, sweep1, c2[0], c2[1], r2, start2, sweep2, count, &pa[0], &pa[1],
                          &pb[0], &pb[1]);
}

int SGE_RelArcPly_02(double cx, double cy, double r, double start, double sweep, int n, double* x, double* y) {
  double xmax, ymax, xmin, ymin;
  const int mm = SGE_PosMinMax_02(n, x, y, &xmax, &ymax, &xmin, &ymin);
  if (mm == -101) return -105;
  if (mm != 0) return -1;
  // A quick way out using the box of the full circle: if it misses the polygon's box, the arc is
  // outside without contact. The arc's angles are not examined on this path.
  if (xmax < cx - r || xmin > cx + r || ymax < cy - r || ymin > cy + r) return 6;
  double S[2], E[2];
  const int ep = SGE_EndpArc_02(cx, cy, r, start, sweep, S, E);
  if (ep < 0) return ep;

  bool arcEnd = false;
  // These count edges that touch the arc at a polygon vertex, by whether the edge runs inside or
  // outside the arc's circle from there.
  int inward = 0, outward = 0;
  // A contact inside an edge: a crossing ends the test, an arc end is noted.
  auto inside = [&](double px, double py) {
    if (Coincide(px, py, S[0], S[1]) || Coincide(px, py, E[0], E[1])) {
      arcEnd = true;
      return false;
    }
    return true;
  };
  for (int i = 0; i + 1 < n; ++i) {
    const double x1 = x[i], y1 = y[i], x2 = x[i + 1], y2 = y[i + 1];
    int k = 0;
    double ax, ay, bx, by;
    const int ic = SGE_RelLinArc_02(x1, y1, x2, y2, cx, cy, r, start, sweep, &k, &ax, &ay, &bx, &by);
    // Both meeting points are on the edge. One strictly between its ends is a crossing unless it
    // is an arc end; if only vertices touch, the edge is a chord and runs inward.
    if (ic == 1) {
      const int pa = SGE_RelLinPnt_02(x1, y1, x2, y2, ax, ay);
      const int pb = SGE_RelLinPnt_02(x1, y1, x2, y2, bx, by);
      if (pa == 3) {
        if (inside(ax, ay)) return 1;
        if (pb == 3) {
          if (inside(bx, by)) return 1;
        } else if (pb == 5) {
          ++inward;
        }
      } else if (pb == 3) {
        if (inside(bx, by)) return 1;
        if (pa == 4) ++inward;
      } else if (pa == 4 && pb == 5) {
        ++inward;
      }
    } else if (ic == 2) {
      // Only A is on the edge, and A comes before B along it. With a circle of radius 5 about
      // (0,0) and both points on the arc, the edge (-5,0)->(0,0) starts at A and goes inward,
      // while (-9,0)->(-5,0) ends at A and counts outward.
      const int pa = SGE_RelLinPnt_02(x1, y1, x2, y2, ax, ay);
      if (pa == 3) {
        if (inside(ax, ay)) return 1;
      } else if (pa == 4) {
        ++inward;
      } else if (pa == 5) {
        ++outward;
      }
    } else if (ic == 3) {
      // The mirror case: B is where the line leaves the circle, so an edge starting there runs
      // outward and one ending there came from inside.
      const int pb = SGE_RelLinPnt_02(x1, y1, x2, y2, bx, by);
      if (pb == 3) {
        if (inside(bx, by)) return 1;
      } else if (pb == 4) {
        ++outward;
      } else if (pb == 5) {
        ++inward;
      }
    } else if (ic == 5) {
      const int pa = SGE_RelLinPnt_02(x1, y1, x2, y2, ax, ay);
      if (pa == 3) {
        if (inside(ax, ay)) return 1;
      } else if (pa == 4 || pa == 5) {
        // Only one meeting point is on the arc here. A vertex that falls on an end of the arc is
        // left out of the counts.
        const int chord = SGE_RelLinPnt_02(S[0], S[1], E[0], E[1], ax, ay);
        if (chord != 4 && chord != 5) {
          // The edge's other end decides the direction. If its place relative to the circle leaves
          // that open, the chord from S to E is compared with the edge.
          const double wx = pa == 4 ? x2 : x1, wy = pa == 4 ? y2 : y1;
          if (SGE_RelPntCir_02(wx, wy, cx, cy, r) == 3) {
            if (SGE_RelLinLin_02(S[0], S[1], E[0], E[1], x1, y1, x2, y2) == 1)
              ++inward;
            else
              ++outward;
          } else {
            ++inward;
          }
        }
      }
    } else if (ic == 7) {
      // A tangent touch does not cross, so it is reported like an arc end, with 2 or 3.
      arcEnd = true;
    }
  }
  // Vertex contacts with edges on both sides of the circle mean the boundary passes through the
  // arc, which is a crossing.
  const bool both = inward > 0 && outward > 0;
  const bool vertex = inward + outward > 0;
  if (arcEnd && both) return 1;
  if (!arcEnd && vertex && both) return 1;

  int idx;
  const double mid = start + sweep / 2.0;
  // With crossings ruled out, one arc point off the boundary settles the side for the whole arc,
  // and the middle is tried first.
  int pm = SGE_RelPntPly_02(cx + r * std::cos(mid), cy + r * std::sin(mid), n, x, y, &idx);
  if (pm != 1 && pm != 2) {
    double dx[10], dy[10];
    // The middle lies on the boundary, so the eight inner division points are tried until one is
    // clearly outside or inside. Entries 0 and 9 are skipped, as the arc's ends may be touching.
    if (SGE_SplitArc_02(cx, cy, r, start, sweep, 9, dx, dy) == 0)
      for (int j = 1; j <= 8 && pm != 1 && pm != 2; ++j) pm = SGE_RelPntPly_02(dx[j], dy[j], n, x, y, &idx);
  }
  // An arc whose tested points all lie on the boundary runs along it; it
  // counts as lying inside, as a boundary point of a fence does.
  const bool out = pm == 1;
  // An arc end contact outranks a vertex contact when both occurred.
  if (arcEnd) return out ? 2 : 3;
  if (vertex) return out ? 4 : 5;
  return out ? 6 : 7;
}

int SGE_RelArcPly_02(double* c, double r, double start, double sweep, int n, double* x, double* y) {
  return SGE_RelArcPly_02(c[0], c[1], r, start, sweep, n, x, y);
}

int SGE_RelLinEArc_02(double* p1, double* p2, double* c, double* a, double start, double sweep, double e) {
  // Both angles and the eccentricity are checked before any geometry, so these errors appear even
  // when the line misses the ellipse.
  if (AngleOutOfRange(start)) return -105;
  if (AngleOutOfRange(sweep)) return -106;
  if (EccOutOfRange(e)) return -107;
  int n = 0;
  double A[2], B[2];
  const int r = SGE_InterLinElp_02(p1, p2, c, a, e, &n, A, B);
  if (r == -104) return -104;
  if (r == -105) return -107;
  if (r < 0) return -1;
  if (r == 7) return 10;
  auto on = [&](const double* q) {
    return SGE_RelPntEArc_02(q[0], q[1], c[0], c[1], a[0], a[1], start, sweep, e, 1, SGE_EPS_LEN) == 1;
  };
  const bool inA = on(A);
  if (n == 2) {
    const bool inB = on(B);
    // Codes 1 to 8 follow the pattern of SGE_RelLinArc_02, but a line that meets the ellipse away
    // from the arc gives just 9, and no points are handed out.
    if (inA && inB) return r;
    if (inA) return (r == 1 || r == 2) ? 5 : 6;
    if (inB) return (r == 1 || r == 3) ? 5 : 6;
    return 9;
  }
  if (inA) return r == 5 ? 7 : 8;
  return 9;
}
