// Intersections of segments, circles, arcs and closed polygons.
#include "core/geometry/sge_inter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/geometry/sge.h"
#include "core/geometry/sge_detail.h"
#include "core/geometry/sge_plyindex.h"

using sge_detail::Coincide;

namespace {

// A point list written edge by edge into the caller's arrays.
struct PointList {
  // Both arrays belong to the caller; the list stores only the pointers and the number of points
  // written so far.
  double* x;
  double* y;
  int n = 0;
  PointList(double* ox, double* oy) : x(ox), y(oy) {}
  // There is no bound check, so the arrays need room for the largest number of points the edge
  // loop can add: one per edge for a segment, two per edge for a circle or an arc.
  void Add(double px, double py) {
    x[n] = px;
    y[n] = py;
    ++n;
  }
  // Appended unless it coincides with the first or the last point stored.
  void AddNew(double px, double py) {
    // A polygon corner is met by the two edges that share it. Neighbouring edges report it one
    // after the other, so the last point catches the repeat; the closing edge ends where the first
    // edge began, so the first point catches that one. Points stored in between are not compared.
    if (n > 0 && (Coincide(px, py, x[0], y[0]) || Coincide(px, py, x[n - 1], y[n - 1]))) return;
    Add(px, py);
  }
};

// Walks the edges once, gathers the contact points and raises flags from which the result is
// picked at the end. When box is not null it receives xmax, ymax, xmin, ymin, so that the caller
// need not compute them again. Points are written while x and y are still being read, so the
// output arrays must not overlap the polygon.
int LinPlyImpl(double x1, double y1, double x2, double y2, int n, double* x, double* y, int* count, double* ox,
               double* oy, double* box) {
  *count = 0;
  double xmax, ymax, xmin, ymin;
  const int mm = SGE_PosMinMax_02(n, x, y, &xmax, &ymax, &xmin, &ymin);
  // Argument errors are numbered from -100 by the place of the argument in the pointer form of the
  // function. There n comes third, so the -101 of SGE_PosMinMax_02 becomes -103.
  if (mm == -101) return -103;
  if (mm != 0) return -1;
  if (box) {
    box[0] = xmax;
    box[1] = ymax;
    box[2] = xmin;
    box[3] = ymin;
  }
  // Quick rejection with a margin of one drawing unit.
  const double M = 1.0;
  // Both ends must lie beyond the same side of the box. With xmax 10, ends at x 12 and 20 are
  // rejected here, while ends at 10.5 and 20 go on to the edge tests.
  if ((x1 > xmax + M && x2 > xmax + M) || (x1 < xmin - M && x2 < xmin - M) || (y1 > ymax + M && y2 > ymax + M) ||
      (y1 < ymin - M && y2 < ymin - M))
    return 4;
  bool cross = false, touch = false, end = false;
  PointList out(ox, oy);
  // Edge i runs from point i to point i + 1 and nothing joins the last point to the first, so the
  // list must repeat its first point at the end to be closed.
  for (int i = 0; i + 1 < n; ++i) {
    double px, py;
    const int r = SGE_InterLinLin_02(x1, y1, x2, y2, x[i], y[i], x[i + 1], y[i + 1], &px, &py);
    switch (r) {
      case 1:
        cross = true;
        out.Add(px, py);
        break;
      // The contact is at an end point of the edge, which the neighbouring edge can report as
      // well, hence AddNew.
      case 2:
      case 8:
      case 9:
        touch = true;
        out.AddNew(px, py);
        break;
      case 5:
        end = true;
        out.Add(px, py);
        break;
      // The segment overlaps the edge along one line. SGE_InterLinLin_02 sets no point for this
      // code, so px and py must not be read; only the flag is raised.
      case -3: end = true; break;
      default: break;
    }
  }
  *count = out.n;
  // The order of precedence does not depend on the order of the edges: a crossing (1) outranks a
  // segment end on an edge (2), which outranks a touch at a corner (3).
  return cross ? 1 : end ? 2 : touch ? 3 : 4;
}

// The scratch store of SGE_InterLinPly2_02: grows only, released at shut-down.
struct LinPly2Work {
  // Number of entries in each of the five arrays; 0 while none is allocated.
  int capacity = 0;
  unsigned char* flag = nullptr;
  double* px = nullptr;
  double* py = nullptr;
  double* key = nullptr;
  int* order = nullptr;
  sge_detail::PlyIndex index;

  // The pointers are cleared after being freed, so a second call, or a call after a partly failed
  // Reserve, does no harm.
  void Release() {
    std::free(flag);
    std::free(px);
    std::free(py);
    std::free(key);
    std::free(order);
    flag = nullptr;
    px = py = key = nullptr;
    order = nullptr;
    capacity = 0;
    index.Release();
  }
  // Frees the old arrays before allocating larger ones, so their contents are lost and must be
  // filled after this call. If one allocation fails, the others are released too and capacity
  // stays 0.
  bool Reserve(int need) {
    if (need <= capacity) return true;
    Release();
    const size_t k = size_t(need);
    flag = static_cast<unsigned char*>(std::malloc(k));
    px = static_cast<double*>(std::malloc(k * sizeof(double)));
    py = static_cast<double*>(std::malloc(k * sizeof(double)));
    key = static_cast<double*>(std::malloc(k * sizeof(double)));
    order = static_cast<int*>(std::malloc(k * sizeof(int)));
    if (!flag || !px || !py || !key || !order) {
      Release();
      return false;
    }
    capacity = need;
    return true;
  }
};
// Shared by the calls of SGE_InterLinPly2_02, which overwrite its contents without a lock, so two
// of them must not run at the same time.
LinPly2Work g_work;

}  // namespace

namespace sge_detail {
// For tests: the entries the scratch store of SGE_InterLinPly2_02 holds.
int LinPly2WorkCapacity() { return g_work.capacity; }
}  // namespace sge_detail

// ------------------------------------------------------------ segment and circle

int SGE_InterLinCir_02(double x1, double y1, double x2, double y2, double cx, double cy, double r, int* rel, int* count,
                       double* xa, double* ya, double* xb, double* yb) {
  *count = 0;
  double dist;
  int e1 = 0, e2 = 0;
  // The relation code settles the tangent and the missing cases without further work. For codes 1
  // to 3 the single point comes back through xa and ya; e1 and e2 are kept for placing the two
  // crossings below.
  const int rc = SGE_RelLinCir_02(x1, y1, x2, y2, cx, cy, r, &dist, xa, ya, &e1, &e2);
  *rel = rc;
  if (rc < 0) return rc == -104 ? -104 : -1;
  switch (rc) {
    case 1: *count = 1; return 5;
    case 2:
    case 3: *count = 1; return 6;
    case 7: return 7;
    default: break;
  }
  double len, dx, dy, ux, uy;
  if (SGE_VectorPntPnt_02(x1, y1, x2, y2, &len, &dx, &dy, &ux, &uy) < 0) return -1;
  // m is the distance along the segment to the foot of the centre, h the signed distance of the
  // centre from the line. For (0,0)-(10,0), centre (5,3) and r 5: m is 5, h is 3, disc is 16, and
  // the points are (1,0) and (9,0).
  const double ax = cx - x1, ay = cy - y1;
  const double h = ux * ay - uy * ax;
  const double disc = r * r - h * h;
  const double m = ux * ax + uy * ay;
  // Within 1e-6 of zero the line counts as tangent and the foot serves as both points; the root is
  // taken only above that band, so its argument is positive.
  if (disc < -1e-6) return 7;
  double Ax, Ay, Bx, By;
  if (disc >= 1e-6) {
    const double s = std::sqrt(disc);
    Ax = x1 + ux * (m - s);
    Ay = y1 + uy * (m - s);
    Bx = x1 + ux * (m + s);
    By = y1 + uy * (m + s);
  } else {
    Ax = Bx = x1 + ux * m;
    Ay = By = y1 + uy * m;
  }
  // Two points too close to tell apart are merged into their midpoint. Code 3 of
  // SGE_InterLinPnt_02 means that this point is on the segment, which separates result 5 from 6.
  if (Coincide(Ax, Ay, Bx, By)) {
    *xa = (Ax + Bx) / 2.0;
    *ya = (Ay + By) / 2.0;
    *count = 1;
    double fx, fy;
    return SGE_InterLinPnt_02(x1, y1, x2, y2, *xa, *ya, &fx, &fy) == 3 ? 5 : 6;
  }
  *xa = Ax;
  *ya = Ay;
  *xb = Bx;
  *yb = By;
  *count = 2;
  bool offA, offB;
  // A comes before B in the direction from P1 to P2. The end codes tell which of the two falls off
  // the segment.
  if (rc == 4) {
    offA = e1 == 1;
    offB = e2 == 1;
  } else if (rc == 5) {
    offA = true;
    offB = e1 == 3 || e2 == 1;
  } else {
    offA = e1 == 1 || e2 == 3;
    offB = true;
  }
  // Gives 1 with both points on the segment, 2 with A alone, 3 with B alone and 4 with neither. In
  // the last three cases both points are still returned, and callers rely on this numbering.
  return 1 + (offA ? 2 : 0) + (offB ? 1 : 0);
}

int SGE_InterLinCir_02(double* p1, double* p2, double* c, double r, int* rel, int* count, double* pa, double* pb) {
  return SGE_InterLinCir_02(p1[0], p1[1], p2[0], p2[1], c[0], c[1], r, rel, count, &pa[0], &pa[1], &pb[0], &pb[1]);
}

int SGE_InterLinArc_02(double x1, double y1, double x2, double y2, double cx, double cy, double r, double start,
                       double sweep, int* count, double* xa, double* ya, double* xb, double* yb) {
  int rel, n = 0;
  double ax, ay, bx, by;
  // The whole circle is intersected first, into local variables; the caller's points are written
  // only for those that the arc keeps.
  const int c = SGE_InterLinCir_02(x1, y1, x2, y2, cx, cy, r, &rel, &n, &ax, &ay, &bx, &by);
  *count = 0;
  if (c == -104) return -104;
  if (c < 0) return -1;
  if (c == 7) return 9;
  const int ra = SGE_RelPntArc_02(ax, ay, cx, cy, r, start, sweep, 1);
  // Start and sweep are the fourth and fifth arguments of the pointer form of SGE_RelPntArc_02 but
  // the fifth and sixth here, so the codes move by one.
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
    if (inA) {
      *xa = ax;
      *ya = ay;
      *count = 1;
      // Circle codes 1 and 2 mean that A is on the segment itself, which gives 5; otherwise A is
      // on its extension, which gives 6.
      return (c == 1 || c == 2) ? 5 : 6;
    }
    // A single surviving point is returned in the first pair, so B moves to xa and ya. The result
    // then no longer tells whether the point was A or B, which SGE_InterArcPly_02 has to work out
    // again.
    if (inB) {
      *xa = bx;
      *ya = by;
      *count = 1;
      return (c == 1 || c == 3) ? 5 : 6;
    }
    return 9;
  }
  if (inA) {
    *xa = ax;
    *ya = ay;
    *count = 1;
    return c == 5 ? 7 : 8;
  }
  return 9;
}

int SGE_InterLinArc_02(double* p1, double* p2, double* c, double r, double start, double sweep, int* count, double* pa,
                       double* pb) {
  return SGE_InterLinArc_02(p1[0], p1[1], p2[0], p2[1], c[0], c[1], r, start, sweep, count, &pa[0], &pa[1], &pb[0],
                            &pb[1]);
}

// ------------------------------------------------------------ segment and polygon

int SGE_InterLinPly_02(double x1, double y1, double x2, double y2, int n, double* x, double* y, int* count, double* ox,
                       double* oy) {
  return LinPlyImpl(x1, y1, x2, y2, n, x, y, count, ox, oy, nullptr);
}

int SGE_InterLinPly_02(double* p1, double* p2, int n, double* x, double* y, int* count, double* ox, double* oy) {
  return SGE_InterLinPly_02(p1[0], p1[1], p2[0], p2[1], n, x, y, count, ox, oy);
}

int SGE_InterLinPly2_02(double x1, double y1, double x2, double y2, int n, double* x, double* y, int* count, double* ox,
                        double* oy) {
  double box[4];
  const int r = LinPlyImpl(x1, y1, x2, y2, n, x, y, count, ox, oy, box);
  const int k = *count;
  // Errors and fewer than three contacts are returned just as LinPlyImpl left them.
  if (r < 0 || k < 3) return r;
  LinPly2Work& w = g_work;
  // If memory or the index cannot be had, the plain contact points and their count are still in
  // place and are returned instead of the pairs.
  if (!w.Reserve(k + 1)) return r;
  if (!w.index.Build(n, x, y, box[0], box[1], box[2], box[3])) return r;

  // By increasing distance from P1; equal distances keep their order.
  for (int i = 0; i < k; ++i) {
    const double dx = ox[i] - x1, dy = oy[i] - y1;
    w.key[i] = std::sqrt(dx * dx + dy * dy);
    w.order[i] = i;
  }
  const double* key = w.key;
  // The index breaks ties because std::sort does not keep equal elements in order by itself.
  std::sort(w.order, w.order + k, [key](int a, int b) { return key[a] < key[b] || (key[a] == key[b] && a < b); });
  for (int i = 0; i < k; ++i) {
    // Sorted copies are needed because the pairs are written back over ox and oy.
    w.px[i] = ox[w.order[i]];
    w.py[i] = oy[w.order[i]];
  }
  // Flag each stretch between neighbours by where its midpoint lies.
  int flags = 0;
  // No contact lies between two neighbours, so the midpoint stands for the whole stretch. k points
  // give k - 1 stretches.
  for (int i = 0; i + 1 < k; ++i) {
    const int rel = w.index.Classify((w.px[i] + w.px[i + 1]) / 2.0, (w.py[i] + w.py[i + 1]) / 2.0);
    w.flag[flags++] = (rel == 2 || rel == 3) ? 1 : 0;
  }
  if (flags > 0 && w.flag[flags - 1] == 1) w.flag[flags++] = 0;
  int m = 0;
  for (int i = 0; i < flags;) {
    if (!w.flag[i]) {
      ++i;
      continue;
    }
    // Joins a run of flagged stretches into one pair, from its first point to the end of its last
    // stretch. Flags 1,1,0,1 over points 0 to 4 give the pairs (0,2) and (3,4). Runs are separated
    // by a 0, so the output cannot outgrow the k input points.
    int j = i;
    while (j < flags && w.flag[j]) ++j;
    ox[m] = w.px[i];
    oy[m] = w.py[i];
    ++m;
    ox[m] = w.px[j];
    oy[m] = w.py[j];
    ++m;
    i = j;
  }
  *count = m;
  return r;
}

int SGE_InterLinPly2_02(double* p1, double* p2, int n, double* x, double* y, int* count, double* ox, double* oy) {
  return SGE_InterLinPly2_02(p1[0], p1[1], p2[0], p2[1], n, x, y, count, ox, oy);
}

// Capacity returns to 0, so a later call of SGE_InterLinPly2_02 allocates the arrays anew.
void SGE_FreeLinPly2Work_02() { g_work.Release(); }

// ------------------------------------------------------------ circles and arcs

int SGE_InterCirCir_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, int* count, double* xa,
                       double* ya, double* xb, double* yb) {
  *count = 0;
  const int rc = SGE_RelCirCir_02(cx1, cy1, r1, cx2, cy2, r2, xa, ya);
  if (rc < 0) return rc;
  // These relations have no common point to report, so count stays 0; codes 2 and 4 are the two
  // kinds of tangency, with one point.
  if (rc == 3 || rc == 5 || rc == 6) return rc;
  if (rc == 2 || rc == 4) {
    *count = 1;
    return rc;
  }
  const double ddx = cx2 - cx1, ddy = cy2 - cy1;
  const double D2 = ddx * ddx + ddy * ddy;
  const double delta = r2 * r2 - r1 * r1;
  // Radii 13 and 15 with centres (0,0) and (14,0) give D2 196, delta 56 and disc 112896, whose
  // root is 336. Then k is 5/14, M is (5,0), h is 6/7, and the points are (5,12) and (5,-12).
  const double disc = 2.0 * (r1 * r1 + r2 * r2) * D2 - D2 * D2 - delta * delta;
  if (disc <= -1e-6) return -1;
  const double k = 0.5 - delta * 0.5 / D2;
  const double Mx = cx1 + k * ddx, My = cy1 + k * ddy;
  if (disc > 1e-6) {
    const double h = std::sqrt(disc) * 0.5 / D2;
    // A lies to the left of the direction from centre 1 to centre 2, B to the right.
    const double Ax = Mx - ddy * h, Ay = My + ddx * h;
    const double Bx = Mx + ddy * h, By = My - ddx * h;
    if (!Coincide(Ax, Ay, Bx, By)) {
      *xa = Ax;
      *ya = Ay;
      *xb = Bx;
      *yb = By;
      *count = 2;
      return 1;
    }
    *xa = (Ax + Bx) / 2.0;
    *ya = (Ay + By) / 2.0;
  } else {
    *xa = Mx;
    *ya = My;
  }
  *count = 1;
  // With one point left, the centre distance tells the kind of tangency: about r1 + r2 is contact
  // from outside (2), clearly less is one circle touching the other from within (4).
  const double s = r1 + r2 - SGE_EPS_LEN;
  return D2 < s * s ? 4 : 2;
}

int SGE_InterCirCir_02(double* c1, double r1, double* c2, double r2, int* count, double* pa, double* pb) {
  return SGE_InterCirCir_02(c1[0], c1[1], r1, c2[0], c2[1], r2, count, &pa[0], &pa[1], &pb[0], &pb[1]);
}

namespace {

// The points of two circles kept on one arc (arc2 only) or on both arcs.
struct ArcFilter {
  bool first;  // test against arc 1 too
  double c1x, c1y, r1, s1, w1;
  double c2x, c2y, r2, s2, w2;
  // An angle error is reported by argument position, which differs between the two public
  // functions, so each supplies its own codes.
  int e1s, e1w, e2s, e2w;  // the codes of the angle errors
  // 1 on, 0 off, or the (negative) error code.
  int On(double px, double py) const {
    if (first) {
      const int a = SGE_RelPntArc_02(px, py, c1x, c1y, r1, s1, w1, 1);
      if (a == -104) return e1s;
      if (a == -105) return e1w;
      if (a != 1) return 0;
    }
    const int b = SGE_RelPntArc_02(px, py, c2x, c2y, r2, s2, w2, 1);
    if (b == -104) return e2s;
    if (b == -105) return e2w;
    return b == 1 ? 1 : 0;
  }
};

int CirArcCommon(const ArcFilter& f, int r2code, int* count, double* xa, double* ya, double* xb, double* yb) {
  int n = 0;
  double ax, ay, bx, by;
  const int rc = SGE_InterCirCir_02(f.c1x, f.c1y, f.r1, f.c2x, f.c2y, f.r2, &n, &ax, &ay, &bx, &by);
  *count = 0;
  if (rc == -102) return -102;
  // The second radius is argument 4 for circle and arc but argument 6 for two arcs, hence the code
  // passed in.
  if (rc == -104) return r2code;
  if (rc < 0) return -1;
  if (rc == 3 || rc == 5 || rc == 6) return 4;
  return sge_detail::KeepCrossings(
      n, ax, ay, bx, by, [&f](double px, double py) { return f.On(px, py); }, 3, 4, count, xa, ya, xb, yb);
}

}  // namespace

int SGE_InterCirArc_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, double start, double sweep,
                       int* count, double* xa, double* ya, double* xb, double* yb) {
  // With first false the zero angles and codes of arc 1 are not read.
  ArcFilter f{false, cx1, cy1, r1, 0, 0, cx2, cy2, r2, start, sweep, 0, 0, -105, -106};
  return CirArcCommon(f, -104, count, xa, ya, xb, yb);
}

int SGE_InterCirArc_02(double* c1, double r1, double* c2, double r2, double start, double sweep, int* count, double* pa,
                       double* pb) {
  return SGE_InterCirArc_02(c1[0], c1[1], r1, c2[0], c2[1], r2, start, sweep, count, &pa[0], &pa[1], &pb[0], &pb[1]);
}

int SGE_InterArcArc_02(double cx1, double cy1, double r1, double start1, double sweep1, double cx2, double cy2,
                       double r2, double start2, double sweep2, int* count, double* xa, double* ya, double* xb,
                       double* yb) {
  ArcFilter f{true, cx1, cy1, r1, start1, sweep1, cx2, cy2, r2, start2, sweep2, -103, -104, -107, -108};
  return CirArcCommon(f, -106, count, xa, ya, xb, yb);
}

int SGE_InterArcArc_02(double* c1, double r1, double start1, double sweep1, double* c2, double r2, double start2,
                       double sweep2, int* count, double* pa, double* pb) {
  return SGE_InterArcArc_02(c1[0], c1[1], r1, start1, sweep1, c2[0], c2[1], r2, start2, sweep2, count, &pa[0], &pa[1],
                            &pb[0], &pb[1]);
}

// ------------------------------------------------------------ circle, arc and polygon

int SGE_InterCirPly_02(double cx, double cy, double r, int n, double* x, double* y, int* count, double* ox, double* oy,
                       int* rel) {
  *count = 0;
  *rel = 0;
  if (r <= SGE_EPS_LEN) return -102;
  double xmax, ymax, xmin, ymin;
  const int mm = SGE_PosMinMax_02(n, x, y, &xmax, &ymax, &xmin, &ymin);
  if (mm == -101) return -103;
  if (mm != 0) return -1;
  const double r2 = r * r;
  auto in = [&](double px, double py) {
    const double dx = px - cx, dy = py - cy;
    return r2 > dx * dx + dy * dy;
  };
  // A disc is convex, so once the four corners of the box are inside it the whole polygon is, and
  // no edge needs testing.
  if (in(xmax, ymax) && in(xmax, ymin) && in(xmin, ymax) && in(xmin, ymin)) {
    *rel = 1;
    return 4;
  }
  if (xmax < cx - r || xmin > cx + r || ymax < cy - r || ymin > cy + r) {
    *rel = 3;
    return 4;
  }
  PointList out(ox, oy);
  bool cross = false, tangent = false;
  int inward = 0, outward = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const double x1 = x[i], y1 = y[i], x2 = x[i + 1], y2 = y[i + 1];
    int lrel, k = 0;
    double ax, ay, bx, by;
    const int ic = SGE_InterLinCir_02(x1, y1, x2, y2, cx, cy, r, &lrel, &k, &ax, &ay, &bx, &by);
    // SGE_RelLinPnt_02 gives 3 for a point within the edge, 4 at its start and 5 at its end. A
    // point within an edge is a true crossing; one at a corner depends on the neighbouring edge
    // too.
    if (ic == 1) {
      const int pa = SGE_RelLinPnt_02(x1, y1, x2, y2, ax, ay);
      const int pb = SGE_RelLinPnt_02(x1, y1, x2, y2, bx, by);
      if (pa == 3) {
        cross = true;
        out.Add(ax, ay);
        if (pb == 3)
          out.Add(bx, by);
        else if (pb == 5)
          out.AddNew(bx, by);
      } else if (pb == 3) {
        cross = true;
        out.Add(bx, by);
        if (pa == 4) out.AddNew(ax, ay);
      } else if (pa == 4 && pb == 5) {
        ++inward;
        out.AddNew(ax, ay);
        out.AddNew(bx, by);
      }
    } else if (ic == 2) {
      const int pa = SGE_RelLinPnt_02(x1, y1, x2, y2, ax, ay);
      if (pa == 3) {
        cross = true;
        out.Add(ax, ay);
      } else if (pa == 4) {
        ++inward;
        out.AddNew(ax, ay);
      } else if (pa == 5) {
        ++outward;
        out.AddNew(ax, ay);
      }
    } else if (ic == 3) {
      const int pb = SGE_RelLinPnt_02(x1, y1, x2, y2, bx, by);
      if (pb == 3) {
        cross = true;
        out.Add(bx, by);
      } else if (pb == 4) {
        ++outward;
        out.AddNew(bx, by);
      } else if (pb == 5) {
        ++inward;
        out.AddNew(bx, by);
      }
    } else if (ic == 5) {
      tangent = true;
      out.Add(ax, ay);
    }
  }
  *count = out.n;
  // Corners on the circle make a crossing only if edges run both ways. The square (5,0), (0,5),
  // (-5,0), (0,-5) in a circle of radius 5 has four inward edges and none outward, so the result
  // is 3 with four points.
  const bool vertex = inward + outward > 0;
  int result;
  if (cross)
    result = 1;
  else if (tangent)
    result = inward >= 1 ? 1 : 2;
  else if (vertex)
    result = (inward >= 1 && outward >= 1) ? 1 : 3;
  else
    result = 4;
  if (result != 1) {
    int idx;
    const int pc = SGE_RelPntPly_02(cx, cy, n, x, y, &idx);
    if (pc == 1) {
      *rel = 3;
    } else if (pc == 2) {
      if (result == 2) {
        *rel = 2;
      } else if (result == 3) {
        if (inward >= 1)
          *rel = 1;
        else if (outward >= 1)
          *rel = 2;
      } else {
        // Without contact the circle is wholly inside or wholly outside the polygon, so one point
        // of it decides which holds the other.
        const int pe = SGE_RelPntPly_02(cx + r, cy, n, x, y, &idx);
        if (pe == 1)
          *rel = 1;
        else if (pe == 2)
          *rel = 2;
      }
    }
  }
  return result;
}

int SGE_InterCirPly_02(double* c, double r, int n, double* x, double* y, int* count, double* ox, double* oy, int* rel) {
  return SGE_InterCirPly_02(c[0], c[1], r, n, x, y, count, ox, oy, rel);
}

int SGE_InterArcPly_02(double cx, double cy, double r, double start, double sweep, int n, double* x, double* y,
                       int* count, double* ox, double* oy, int* rel) {
  *count = 0;
  *rel = 0;
  double xmax, ymax, xmin, ymin;
  const int mm = SGE_PosMinMax_02(n, x, y, &xmax, &ymax, &xmin, &ymin);
  if (mm == -101) return -105;
  if (mm != 0) return -1;
  // Tests the box of the full circle, which also covers the arc.
  if (xmax < cx - r || xmin > cx + r || ymax < cy - r || ymin > cy + r) {
    *rel = 2;
    return 4;
  }
  double S[2], E[2];
  const int ep = SGE_EndpArc_02(cx, cy, r, start, sweep, S, E);
  if (ep < 0) return ep;

  PointList out(ox, oy);
  bool cross = false, arcEnd = false;
  int inward = 0, outward = 0;
  // A point inside an edge: a crossing, or an arc end met there.
  auto inside = [&](double px, double py) {
    // An edge passing through an end of the arc touches it without the arc going on to the other
    // side, so it is kept apart from a crossing.
    if (Coincide(px, py, S[0], S[1]) || Coincide(px, py, E[0], E[1]))
      arcEnd = true;
    else
      cross = true;
    out.Add(px, py);
  };
  for (int i = 0; i + 1 < n; ++i) {
    const double x1 = x[i], y1 = y[i], x2 = x[i + 1], y2 = y[i + 1];
    int k = 0;
    double ax, ay, bx, by;
    const int ic = SGE_InterLinArc_02(x1, y1, x2, y2, cx, cy, r, start, sweep, &k, &ax, &ay, &bx, &by);
    if (ic == 1) {
      const int pa = SGE_RelLinPnt_02(x1, y1, x2, y2, ax, ay);
      const int pb = SGE_RelLinPnt_02(x1, y1, x2, y2, bx, by);
      if (pa == 3) {
        inside(ax, ay);
        if (pb == 3)
          inside(bx, by);
        else if (pb == 5) {
          ++inward;
          out.AddNew(bx, by);
        }
      } else if (pb == 3) {
        inside(bx, by);
        if (pa == 4) {
          ++inward;
          out.AddNew(ax, ay);
        }
      } else if (pa == 4 && pb == 5) {
        ++inward;
        out.AddNew(ax, ay);
        out.AddNew(bx, by);
      }
    } else if (ic == 2) {
      const int pa = SGE_RelLinPnt_02(x1, y1, x2, y2, ax, ay);
      if (pa == 3)
        inside(ax, ay);
      else if (pa == 4) {
        ++inward;
        out.AddNew(ax, ay);
      } else if (pa == 5) {
        ++outward;
        out.AddNew(ax, ay);
      }
    } else if (ic == 3) {
      const int pb = SGE_RelLinPnt_02(x1, y1, x2, y2, bx, by);
      if (pb == 3)
        inside(bx, by);
      else if (pb == 4) {
        ++outward;
        out.AddNew(bx, by);
      } else if (pb == 5) {
        ++inward;
        out.AddNew(bx, by);
      }
    } else if (ic == 5) {
      const int pa = SGE_RelLinPnt_02(x1, y1, x2, y2, ax, ay);
      if (pa == 3) {
        inside(ax, ay);
      } else if (pa == 4 || pa == 5) {
        // Code 5 may stand for either circle point, so the direction of the edge is unknown here.
        // At an end of the arc no direction is counted; elsewhere the far end of the edge and the
        // chord from S to E decide it.
        const int chord = SGE_RelLinPnt_02(S[0], S[1], E[0], E[1], ax, ay);
        if (chord != 4 && chord != 5) {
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
        out.AddNew(ax, ay);
      }
    } else if (ic == 7) {
      // Tangency shares the flag of an arc end, since both lead to result 2 unless corners show
      // edges running both ways.
      arcEnd = true;
      out.Add(ax, ay);
    }
  }
  *count = out.n;
  const bool both = inward > 0 && outward > 0;
  int result;
  if (cross)
    result = 1;
  else if (arcEnd)
    result = both ? 1 : 2;
  else if (inward + outward > 0)
    result = both ? 1 : 3;
  else
    result = 4;
  if (result != 1) {
    int idx;
    const double mid = start + sweep / 2.0;
    int pm = SGE_RelPntPly_02(cx + r * std::cos(mid), cy + r * std::sin(mid), n, x, y, &idx);
    // The middle of the arc may lie on the outline and tell nothing. The inner points of a split
    // into nine are then tried until one is clearly inside or outside; indices 0 and 9 are left
    // out.
    if (pm != 1 && pm != 2) {
      double dx[10], dy[10];
      if (SGE_SplitArc_02(cx, cy, r, start, sweep, 9, dx, dy) == 0)
        for (int j = 1; j <= 8 && pm != 1 && pm != 2; ++j) pm = SGE_RelPntPly_02(dx[j], dy[j], n, x, y, &idx);
    }
    if (pm == 1)
      *rel = 2;
    else if (pm == 2)
      *rel = 1;
  }
  return result;
}

int SGE_InterArcPly_02(double* c, double r, double start, double sweep, int n, double* x, double* y, int* count,
                       double* ox, double* oy, int* rel) {
  return SGE_InterArcPly_02(c[0], c[1], r, start, sweep, n, x, y, count, ox, oy, rel);
}
