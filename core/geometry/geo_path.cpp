// Point tests, cuts, boxes and areas of kind-coded paths.
#include "core/geometry/geo_path.h"

#include <cmath>
#include <vector>

#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_boxes.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_equations.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_relations.h"
#include "core/geometry/sge_splinter.h"
#include "core/geometry/sge_types.h"

namespace {

constexpr double kTol = 0.00001;
constexpr double kTwoPi = 6.283185307;
constexpr double kPi = 3.141592654;

// Every kind known, so that each entry can be stepped over by its size.
bool Readable(int n, const char* kinds, const double* coords) {
  if (n < 0) return false;
  if (n == 0) return true;
  if (!kinds || !coords) return false;
  for (int i = 0; i < n; ++i)
    if (GEO_PathEntrySize(kinds[i]) == 0) return false;
  return true;
}

bool Near(double ax, double ay, double bx, double by) { return std::fabs(ax - bx) < kTol && std::fabs(ay - by) < kTol; }

bool NearIncl(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) <= kTol && std::fabs(ay - by) <= kTol;
}

// An edge needs two vertex entries side by side; the i + 1 < n test is what lets callers read the
// next vertex at v[2] and v[3]. Nothing joins the last vertex to the first, so a closed outline
// has to repeat it.
bool EdgeFollows(int i, int n, const char* kinds) {
  return kinds[i] == CAD_PATH_VERTEX && i + 1 < n && kinds[i + 1] == CAD_PATH_VERTEX;
}

// ----- Point in path -----

// Q lies on the ray from P through E, not behind P.
bool Ahead(double px, double py, double ex, double ey, double qx, double qy) {
  // Compares unit directions, so distance does not matter: with P (0, 0) and E (1000, 0), Q (5000,
  // 0) passes, while Q (-5, 0) gives -1 against 1 and fails.
  double len, dx, dy, ux1, uy1, ux2, uy2;
  if (SGE_VectorPntPnt_02(px, py, ex, ey, &len, &dx, &dy, &ux1, &uy1) != 0) return false;
  if (SGE_VectorPntPnt_02(px, py, qx, qy, &len, &dx, &dy, &ux2, &uy2) != 0) return false;
  return std::fabs(ux1 - ux2) < kTol && std::fabs(uy1 - uy2) < kTol;
}

enum class Cast { kCounted, kRetry, kInside };

// One ray from P through E over the whole path: the crossings counted, or a
// graze that asks for another direction, or P inside a circle or ellipse.
Cast CastRay(double px, double py, double ex, double ey, int n, const char* kinds, const double* coords, int* count) {
  *count = 0;
  long at = 0;
  for (int i = 0; i < n; at += GEO_PathEntrySize(kinds[i]), ++i) {
    const double* v = coords + at;
    switch (kinds[i]) {
      case CAD_PATH_VERTEX: {
        if (!EdgeFollows(i, n, kinds)) break;
        double qx = 0, qy = 0;
        int r = SGE_InterLinLin_02(px, py, ex, ey, v[0], v[1], v[2], v[3], &qx, &qy);
        // P-E is only 1000 long but stands for an endless ray. Code 6 is a meeting point inside
        // the edge but on the extension of P-E, so it becomes a plain crossing when it lies on E's
        // side and is passed over behind P.
        if (r == 6 && Ahead(px, py, ex, ey, qx, qy)) r = 1;
        if (r == 1 || r == 5) {
          // Two edges share a vertex, so a hit there could be counted twice where the outline is
          // crossed once, and the parity would flip.
          if (Near(qx, qy, v[0], v[1]) || Near(qx, qy, v[2], v[3])) return Cast::kRetry;
          ++*count;
        } else if (r == 2 || r == 7 || r == 9) {
          return Cast::kRetry;
        }
        break;
      }
      case CAD_PATH_ARC: {
        int m = 0;
        double a[2] = {0, 0}, b[2] = {0, 0};
        const int r =
            GEO_InterLinArcSigned(px, py, ex, ey, v[0], v[1], v[2], v[3], v[4], &m, &a[0], &a[1], &b[0], &b[1]);
        const bool aheadA = Ahead(px, py, ex, ey, a[0], a[1]);
        const bool aheadB = Ahead(px, py, ex, ey, b[0], b[1]);
        bool useA = false, useB = false;
        // The code tells which of the two points lie on P-E itself; those count at once. A point
        // on the extension counts only when it is ahead of P. Code 2, for example, takes a as it
        // is and b only if aheadB holds.
        switch (r) {
          case 1: useA = useB = true; break;
          case 2: useA = true, useB = aheadB; break;
          case 3: useB = true, useA = aheadA; break;
          case 4: useA = aheadA, useB = aheadB; break;
          case 5: useA = true; break;
          case 6: useA = aheadA; break;
          default: break;
        }
        const double sx = v[0] + v[2] * std::cos(v[3]), sy = v[1] + v[2] * std::sin(v[3]);
        const double fx = v[0] + v[2] * std::cos(v[3] + v[4]), fy = v[1] + v[2] * std::sin(v[3] + v[4]);
        for (int k = 0; k < 2; ++k) {
          if (!(k == 0 ? useA : useB)) continue;
          const double* q = k == 0 ? a : b;
          if (Near(q[0], q[1], sx, sy) || Near(q[0], q[1], fx, fy)) return Cast::kRetry;
          ++*count;
        }
        break;
      }
      case CAD_PATH_CIRCLE:
        // A circle is closed by itself and settles the answer, whatever was counted before it; it
        // does not act as a hole in an outline around it.
        if (std::hypot(px - v[0], py - v[1]) < v[2]) return Cast::kInside;
        break;
      case CAD_PATH_ELLIPSE: {
        const int r = SGE_RelPntElp_02(px, py, v[0], v[1], v[2], v[3], v[4], kTol);
        if (r == SGE_CPR_CENTRE || r == SGE_CPR_INSIDE) return Cast::kInside;
        break;
      }
      default: break;
    }
  }
  return Cast::kCounted;
}

// ----- Segment cut -----

// The ordered point list of a segment cut, bounded by the caller's room.
struct CutList {
  double x1, y1;
  int* count;
  double* xs;
  double* ys;
  int room;

  void InsertAt(int k, double x, double y) {
    int& m = *count;
    // A negative room means no limit. With room 3 and start, A, end listed, a point nearer than A
    // goes to slot 1, A moves to slot 2 and the segment's end drops out.
    if (room >= 0 && m >= room) {
      if (k >= m) return;  // past the last point that fits
      --m;                 // the point farthest along makes way
    }
    for (int j = m; j > k; --j) xs[j] = xs[j - 1], ys[j] = ys[j - 1];
    xs[k] = x, ys[k] = y;
    ++m;
  }
  // Along a straight segment both coordinates move steadily away from the start, so either axis
  // can decide. On a vertical segment the x distances are both 0 and y alone orders the points.
  // Points within the tolerance are not before each other.
  bool Before(int k, double x, double y) const {
    return std::fabs(x - x1) < std::fabs(xs[k] - x1) - kTol || std::fabs(y - y1) < std::fabs(ys[k] - y1) - kTol;
  }
  // The general rule: before the first list point it comes before, else last.
  void Insert(double x, double y) {
    for (int k = 1; k < *count; ++k) {
      if (Before(k, x, y)) {
        InsertAt(k, x, y);
        return;
      }
    }
    InsertAt(*count, x, y);
  }
  // An edge crossing: one at a point listed already takes its place.
  void InsertEdgeCrossing(double x, double y) {
    if (Near(x, y, x1, y1)) return;
    for (int k = 1; k < *count; ++k) {
      // Two edges that share a vertex on the segment both report it; replacing the entry keeps
      // that point single, at the segment's end too.
      if (NearIncl(x, y, xs[k], ys[k])) {
        xs[k] = x, ys[k] = y;
        return;
      }
      if (Before(k, x, y)) {
        InsertAt(k, x, y);
        return;
      }
    }
    InsertAt(*count, x, y);
  }
};

// ----- Arc cut -----

struct Crossing {
  double x, y;
  double angle;  // direction from the arc's centre
  double span;   // from the arc's start, in its direction
};

}  // namespace

// Counts the crossings of a ray from P; an odd count means inside. In the square 0..10 the ray
// from (5, 5) at 1.8 degrees meets the right edge at (10, 5.16) and the left edge only behind P,
// so the count is 1. From (-5, 5) it crosses both and the count is 2. A graze moves on to the next
// direction, ten at most.
int GEO_PntInPath(double px, double py, int n, const char* kinds, const double* coords) {
  if (!Readable(n, kinds, coords) || n == 0) return 0;
  int count = 0;
  for (int k = 1; k <= 10; ++k) {
    const double th = k * 0.03141592654;
    const double ex = px + 1000.0 * std::cos(th), ey = py + 1000.0 * std::sin(th);
    const Cast c = CastRay(px, py, ex, ey, n, kinds, coords, &count);
    if (c == Cast::kInside) return 1;
    if (c == Cast::kCounted) break;
  }
  return (count % 2) != 0 ? 1 : 0;
}

int GEO_PntInPath(const double* p, int n, const char* kinds, const double* coords) {
  return p ? GEO_PntInPath(p[0], p[1], n, kinds, coords) : 0;
}

// Looks at edges and circular arcs only; a point on a circle, an ellipse, an elliptic arc or a
// spline answers 0.
int GEO_PntOnPath(double px, double py, int n, const char* kinds, const double* coords) {
  if (!Readable(n, kinds, coords)) return 0;
  int on = 0;
  long at = 0;
  for (int i = 0; i < n; at += GEO_PathEntrySize(kinds[i]), ++i) {
    const double* v = coords + at;
    if (EdgeFollows(i, n, kinds)) {
      if (SGE_RelLinPnt_02(v[0], v[1], v[2], v[3], px, py) == SGE_LPR_ON) on = 1;
    } else if (kinds[i] == CAD_PATH_ARC) {
      if (GEO_RelPntArcSigned(px, py, v[0], v[1], v[2], v[3], v[4], 0) == SGE_CPR_ON) on = 1;
    }
  }
  return on;
}

int GEO_PntOnPath(const double* p, int n, const char* kinds, const double* coords) {
  return p ? GEO_PntOnPath(p[0], p[1], n, kinds, coords) : 0;
}

// The list starts as the two ends, hence the least room of 2, and crossings are sorted in between.
// For (0, 0)-(10, 0) with crossings found at x = 6 and then x = 2, it grows from 0, 10 to 0, 6, 10
// and then 0, 2, 6, 10.
int GEO_InterLinPath(double x1, double y1, double x2, double y2, int n, const char* kinds, const double* coords,
                     int* count, double* xs, double* ys, int room) {
  if (!Readable(n, kinds, coords) || !count || !xs || !ys || (room >= 0 && room < 2)) return -1;
  *count = 2;
  xs[0] = x1, ys[0] = y1, xs[1] = x2, ys[1] = y2;
  CutList list{x1, y1, count, xs, ys, room};
  long at = 0;
  for (int i = 0; i < n;) {
    const double* v = coords + at;
    const char kind = kinds[i];
    if (kind == CAD_PATH_SPLINE_POINT) {
      int m = 0;
      while (i + m < n && kinds[i + m] == CAD_PATH_SPLINE_POINT) ++m;
      // The run and the crossings behind it must fit the scratch buffers
      // (a polyline of m points crosses a segment at most m - 1 times).
      if (2 * m - 1 <= GEO_SCRATCH_POINTS && GEO_ScratchReady()) {
        // The m points fill the front of the shared scratch buffers and the crossings land behind
        // them, from index m. The caller's xs and ys must therefore not be these buffers.
        double* sx = reinterpret_cast<double*>(GEO_ScratchX.Ptr());
        double* sy = reinterpret_cast<double*>(GEO_ScratchY.Ptr());
        for (int k = 0; k < m; ++k) sx[k] = v[2 * k], sy[k] = v[2 * k + 1];
        int found = 0;
        if (SGE_InterLinSpl_02(x1, y1, x2, y2, m, sx, sy, &found, sx + m, sy + m) > 0)
          for (int k = 0; k < found && k < GEO_SCRATCH_POINTS - m; ++k) list.Insert(sx[m + k], sy[m + k]);
      }
      // Done even when the run was not cut, so that the entries after it are still read from the
      // right place.
      at += 2L * m;
      i += m;
      continue;
    }
    int r = 0, m = 0;
    double a[2] = {0, 0}, b[2] = {0, 0};
    switch (kind) {
      case CAD_PATH_VERTEX:
        if (!EdgeFollows(i, n, kinds)) break;
        r = SGE_InterLinLin_02(x1, y1, x2, y2, v[0], v[1], v[2], v[3], &a[0], &a[1]);
        if (r == 1 || r == 2 || r == 5 || r == 8) list.InsertEdgeCrossing(a[0], a[1]);
        // The edge is already dealt with; left at 1, 2 or 5, the code would make the common lines
        // below insert the point again.
        r = 0;
        break;
      case CAD_PATH_ARC:
        r = GEO_InterLinArcSigned(x1, y1, x2, y2, v[0], v[1], v[2], v[3], v[4], &m, &a[0], &a[1], &b[0], &b[1]);
        break;
      case CAD_PATH_CIRCLE:
        r = GEO_InterLinArcSigned(x1, y1, x2, y2, v[0], v[1], v[2], 0.0, kTwoPi, &m, &a[0], &a[1], &b[0], &b[1]);
        break;
      case CAD_PATH_ELLIPSE_ARC:
        r = SGE_InterLinEArc_02(x1, y1, x2, y2, v[0], v[1], v[2], v[3], v[4], v[5], v[6], &m, &a[0], &a[1], &b[0],
                                &b[1]);
        break;
      case CAD_PATH_ELLIPSE:
        r = SGE_InterLinEArc_02(x1, y1, x2, y2, v[0], v[1], v[2], v[3], 0.0, kTwoPi, v[4], &m, &a[0], &a[1], &b[0],
                                &b[1]);
        break;
      default: break;
    }
    if (r == 1 || r == 2 || r == 5) list.Insert(a[0], a[1]);
    if (r == 1 || r == 3) list.Insert(b[0], b[1]);
    at += GEO_PathEntrySize(kind);
    ++i;
  }
  return 0;
}

int GEO_InterLinPath(const double* p1, const double* p2, int n, const char* kinds, const double* coords, int* count,
                     double* xs, double* ys, int room) {
  if (!p1 || !p2) return -1;
  return GEO_InterLinPath(p1[0], p1[1], p2[0], p2[1], n, kinds, coords, count, xs, ys, room);
}

// Gathers the crossings in order along the arc, then writes the pieces between them. An arc that
// nothing crosses comes back as one piece. A sweep of 0 or less is followed clockwise.
int GEO_InterArcPath(double cx, double cy, double r, double start, double sweep, int n, const char* kinds,
                     const double* coords, int* count, double* starts, double* ends, double* sweeps, int room) {
  if (!Readable(n, kinds, coords) || !count || !starts || !ends || !sweeps || (room >= 0 && room < 1)) return -1;
  const int dir = sweep > 0 ? 1 : -1;
  std::vector<Crossing> list;
  bool atZero = false;
  auto take = [&](double qx, double qy) {
    double a = 0.0;
    if (SGE_Angle2Pnt_02(cx, cy, qx, qy, &a) != 0) a = 0.0;
    // Noted before the tests that drop a crossing: on a circle starting at 0, a cut at 0 has span
    // 0 and is not listed, yet it must keep the first and last pieces from being joined below.
    if (std::fabs(a) < kTol) atZero = true;
    const double t = GEO_AngleSpan(start, a, dir);
    if (!(std::fabs(t) > kTol && std::fabs(t) < 6.283175307)) return;
    size_t k = 0;
    for (; k < list.size(); ++k) {
      if (std::fabs(list[k].span - t) < kTol) return;  // the same crossing again
      // Spans carry the sign of the direction, so along a clockwise arc they run from 0 downwards
      // and the comparison turns round.
      if (dir == 1 ? t < list[k].span : t > list[k].span) break;
    }
    // Listing it would add a last piece with no sweep.
    if (k == list.size() && std::fabs(t - sweep) <= kTol) return;  // at the arc's end
    list.insert(list.begin() + long(k), Crossing{qx, qy, a, t});
  };
  long at = 0;
  for (int i = 0; i < n; at += GEO_PathEntrySize(kinds[i]), ++i) {
    const double* v = coords + at;
    int res = 0, m = 0;
    double a[2] = {0, 0}, b[2] = {0, 0};
    if (EdgeFollows(i, n, kinds)) {
      res = GEO_InterLinArcSigned(v[0], v[1], v[2], v[3], cx, cy, r, start, sweep, &m, &a[0], &a[1], &b[0], &b[1]);
      if (res == 1 || res == 2 || res == 5 || res == 7) take(a[0], a[1]);
      if (res == 1 || res == 3) take(b[0], b[1]);
    } else if (kinds[i] == CAD_PATH_ARC || kinds[i] == CAD_PATH_CIRCLE) {
      const bool arc = kinds[i] == CAD_PATH_ARC;
      res = GEO_InterArcArcSigned(v[0], v[1], v[2], arc ? v[3] : 0.0, arc ? v[4] : kTwoPi, cx, cy, r, start, sweep, &m,
                                  &a[0], &a[1], &b[0], &b[1]);
      if (res == 1 || res == 2 || res == 3) take(a[0], a[1]);
      if (res == 1) take(b[0], b[1]);
    }
  }
  // The pieces between the crossings, nearest the start first.
  int m = 0;
  auto put = [&](double s, double e, double w) {
    if (room >= 0 && m >= room) return;
    starts[m] = s, ends[m] = e, sweeps[m] = w;
    ++m;
  };
  // done holds the span of the latest crossing, for the sweep of the last piece. An arc from 6
  // with sweep 2, cut at direction 0.5, has the crossing at span 0.783: the pieces are 6 to 0.5
  // with sweep 0.783 and 0.5 to 1.717 with sweep 1.217.
  double from = start, done = 0.0;
  for (const Crossing& c : list) {
    put(from, c.angle, GEO_AngleSpan(from, c.angle, dir));
    from = c.angle;
    done = c.span;
  }
  // The last piece runs to the arc's end. Its sweep is what is left of the
  // arc: measured from its own start to its end, a whole turn from a start
  // off 0 would come out as nothing.
  put(from, GEO_SumAngle(start, sweep), sweep - done);
  // A whole circle cut elsewhere than at direction 0 is one piece across 0.
  if (m > 1 && m == int(list.size()) + 1 && !atZero && std::fabs(starts[0]) < kTol &&
      std::fabs(ends[m - 1] - kTwoPi) < kTol) {
    // A circle from 0 cut at 1 and 4 gives 0-1, 1-4 and 4-2 pi; the first piece then becomes 4 to
    // 1 with sweep 1 + 2.283 = 3.283, and the last is dropped. The test of m against the list size
    // makes sure the last piece was stored: when room ran out, the final entry is not the one that
    // meets the start.
    starts[0] = starts[m - 1];
    sweeps[0] = GEO_SumAngle(sweeps[0], sweeps[m - 1]);
    --m;
  }
  *count = m;
  return 0;
}

int GEO_InterArcPath(const double* c, double r, double start, double sweep, int n, const char* kinds,
                     const double* coords, int* count, double* starts, double* ends, double* sweeps, int room) {
  if (!c) return -1;
  return GEO_InterArcPath(c[0], c[1], r, start, sweep, n, kinds, coords, count, starts, ends, sweeps, room);
}

int GEO_BoxPath(int n, const char* kinds, const double* coords, double* min, double* max, double* centre) {
  // An empty path is refused here, since its box would still be the inverted starting one.
  if (n <= 0 || !Readable(n, kinds, coords)) return -1;
  double x0 = 1e10, y0 = 1e10, x1 = -1e10, y1 = -1e10;
  long at = 0;
  for (int i = 0; i < n; at += GEO_PathEntrySize(kinds[i]), ++i) {
    const double* v = coords + at;
    switch (kinds[i]) {
      case CAD_PATH_VERTEX:
      case CAD_PATH_SPLINE_POINT: GEO_ExtendBox(v[0], v[1], &x0, &y0, &x1, &y1); break;
      case CAD_PATH_ARC: GEO_BoxArc(v[0], v[1], v[2], v[3], v[4], &x0, &y0, &x1, &y1); break;
      case CAD_PATH_CIRCLE: GEO_BoxCir(v[0], v[1], v[2], &x0, &y0, &x1, &y1); break;
      case CAD_PATH_ELLIPSE_ARC: GEO_BoxEArc(v[0], v[1], v[2], v[3], v[4], v[5], v[6], &x0, &y0, &x1, &y1); break;
      case CAD_PATH_ELLIPSE: GEO_BoxElp(v[0], v[1], v[2], v[3], v[4], &x0, &y0, &x1, &y1); break;
      default: break;
    }
  }
  if (min) min[0] = x0, min[1] = y0;
  if (max) max[0] = x1, max[1] = y1;
  if (centre) centre[0] = (x0 + x1) / 2, centre[1] = (y0 + y1) / 2;
  return 0;
}

int GEO_AreaPath(int n, const char* kinds, const double* coords, double* area) {
  if (area) *area = 0.0;
  if (!area || !Readable(n, kinds, coords)) return -1;
  int result = -1;
  std::vector<double> xs, ys;
  xs.reserve(size_t(n));
  ys.reserve(size_t(n));
  long at = 0;
  for (int i = 0; i < n; at += GEO_PathEntrySize(kinds[i]), ++i) {
    const double* v = coords + at;
    if (kinds[i] == CAD_PATH_VERTEX) {
      xs.push_back(v[0]);
      ys.push_back(v[1]);
      // A run of vertices closes when it comes back to its first one; the size test keeps that
      // first vertex from matching itself. Each closed run adds its area, and the next vertex
      // starts a new run.
      if (xs.size() >= 2 && Near(xs.back(), ys.back(), xs[0], ys[0])) {
        double a = 0.0;
        int orientation = 0;
        // If the area call fails, the run is kept and goes on growing with the vertices that
        // follow.
        if (SGE_AreaPnts_02(xs.data(), ys.data(), int(xs.size()), &a, &orientation) == 0) {
          *area += a;
          xs.clear();
          ys.clear();
          result = 0;
        }
      }
    } else if (kinds[i] == CAD_PATH_CIRCLE) {
      *area += v[2] * kPi * v[2];
      // Vertices of a run still open before the circle are dropped and add nothing.
      xs.clear();
      ys.clear();
      result = 0;
    }
  }
  return result;
}
