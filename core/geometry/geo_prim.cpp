// Drawing elements against polygons and rectangles, curves cut by paths,
// and element crossings for the area detection.
#include "core/geometry/geo_prim.h"

#include <cmath>
#include <vector>

#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_boxes.h"
#include "core/geometry/geo_path.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_inter.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_relarc.h"
#include "core/geometry/sge_relations.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_splinter.h"
#include "core/geometry/sge_split.h"
#include "core/geometry/sge_types.h"

namespace {

// Tests drawing elements, each given by a kind number and packed doubles, against polygons, and
// cuts lines, elliptic arcs and splines by kind-coded paths. Lines, circles, arcs and points go
// straight to the SGE relation calls, while ellipses, elliptic arcs and splines are first turned
// into polylines by CurvePoints and judged by PolylineRelation. GEO_CutSplPath likewise works on
// chords and sends each one through GEO_InterLinPathPts. Nothing is kept between calls, and
// results go into arrays that the caller must size. Return values differ: the tests and most
// cutters give 0 or -1, but GEO_InterElemElem gives 1 for a crossing and 0 for none.
constexpr double kTol = 0.00001;
constexpr double kTwoPi = 6.283185307;

// The points a curve element is judged by: ellipses and elliptic arcs at
// their division points, splines along their built curve. False when there
// is nothing to judge by.
bool CurvePoints(char kind, const double* d, int splineN, double* sx, double* sy, std::vector<double>& xs,
                 std::vector<double>& ys) {
  xs.clear();
  ys.clear();
  if (kind == 10 || kind == 11) {
    // The eccentricity sits at d[4] for a whole ellipse but at d[6] for an elliptic arc, whose
    // d[4] and d[5] hold start and sweep.
    const int n = GEO_DivisionsFor(d[2], d[3], kind == 10 ? d[4] : d[6]);
    xs.resize(size_t(n) + 3);
    ys.resize(size_t(n) + 3);
    double c[2] = {d[0], d[1]}, a[2] = {d[2], d[3]};
    if (kind == 10) {
      if (SGE_SplitEllipse_02(c, a, d[4], n, xs.data(), ys.data()) != 0) return false;
      // The lists were sized with spare room for the split; trimming to n + 1 matters because
      // PolylineRelation judges every entry, and leftover zeros would count as points at the
      // origin.
      xs.resize(size_t(n) + 1);
      ys.resize(size_t(n) + 1);
    } else {
      int count = n;
      // count goes in as the wanted number of divisions and comes back as the number of points
      // written; fewer than two make no chord.
      if (SGE_SplitEArc_02(c, a, d[4], d[5], d[6], &count, xs.data(), ys.data()) != 0 || count < 2) return false;
      xs.resize(size_t(count));
      ys.resize(size_t(count));
    }
    return true;
  }
  if (kind == 12) {
    if (splineN < 2 || splineN > SGE_SPLINE_MAX || !sx || !sy) return false;
    // Ten chords for each span between through points, so 4 points give 30 chords and 31 curve
    // points.
    const int m = (splineN - 1) * 10;
    xs.resize(size_t(m) + 1);
    ys.resize(size_t(m) + 1);
    std::vector<int> seg(size_t(splineN) + 1);
    if (SGE_CreateSplin_02(splineN, sx, sy, m, xs.data(), ys.data(), seg.data()) != 0) return false;
    return true;
  }
  return false;
}

// How a polyline lies to the polygon: meets (inside or across), and wholly
// inside.
void PolylineRelation(const std::vector<double>& xs, const std::vector<double>& ys, int n, double* x, double* y,
                      bool* meets, bool* inside) {
  *meets = false;
  *inside = !xs.empty();
  int idx = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const int r = SGE_RelPntPly_02(xs[i], ys[i], n, x, y, &idx);
    if (r < 0) {
      *inside = false;
      // A point that cannot be judged rules out "inside" but not "meets"; the chord ending at it
      // is skipped too, while the next chord is still tested.
      continue;
    }
    if (r != SGE_PPR_OUTSIDE) *meets = true;
    if (r == SGE_PPR_OUTSIDE) *inside = false;
    if (i == 0) continue;
    // Chords are tested as well as points because a chord can pass through a corner of the polygon
    // with both its ends outside.
    const int c = SGE_RelLinPly_02(xs[i - 1], ys[i - 1], xs[i], ys[i], n, x, y);
    if (c < 0) continue;  // a chord too short to judge
    if (c != 4) *meets = true;
    if (c == 1 || c == 4) *inside = false;
  }
}

}  // namespace

// Answers 0 when the element touches, crosses or lies in the polygon, and -1 when it does not,
// when an argument is unusable or when the kind is not handled. Each case turns an SGE relation
// code into that answer by excluding the negative codes and those that mean no contact.
int GEO_RelPrimPly(int n, double* x, double* y, char kind, double* d, int splineN, double* splineX, double* splineY) {
  if (!x || !y || !d || n < 2) return -1;
  int r;
  switch (kind) {
    case 2:
    case 3:
    case 8: r = SGE_RelLinPly_02(d[0], d[1], d[2], d[3], n, x, y); return r >= 0 && r != 4 ? 0 : -1;
    case 4: r = SGE_RelCirPly_02(d[0], d[1], d[2], n, x, y); return r >= 0 && r != 7 && r != 8 ? 0 : -1;
    case 5: {
      // Start and sweep are copied because the conversion rewrites them in place and the caller's
      // element must stay as it is. The sweep is read from d[5], not d[4].
      double start = d[3], sweep = d[5];
      GEO_SignedToSge(&start, &sweep);
      r = SGE_RelArcPly_02(d[0], d[1], d[2], start, sweep, n, x, y);
      return r >= 0 && r != 6 ? 0 : -1;
    }
    case 9: {
      int idx = 0;
      r = SGE_RelPntPly_02(d[0], d[1], n, x, y, &idx);
      return r >= 0 && r != SGE_PPR_OUTSIDE ? 0 : -1;
    }
    case 10:
    case 11:
    case 12: {
      std::vector<double> xs, ys;
      if (!CurvePoints(kind, d, splineN, splineX, splineY, xs, ys)) return -1;
      bool meets, inside;
      PolylineRelation(xs, ys, n, x, y, &meets, &inside);
      return meets ? 0 : -1;
    }
    case 15:
      // The ray's own line, extended both ways, meeting an edge.
      for (int i = 1; i < n; ++i) {
        // Only the edges between listed vertices are tried, so a polygon must repeat its first
        // vertex for its closing edge to count.
        r = SGE_RelLinLin_02(d[0], d[1], d[2], d[3], x[i - 1], y[i - 1], x[i], y[i]);
        if (r >= 1 && r <= 8 && r != 3 && r != 4) return 0;
      }
      return -1;
    default: return -1;
  }
}

// The stricter companion of GEO_RelPrimPly: it names the accepted relation codes instead of
// excluding some. For lines, circles, arcs and the polyline kinds, whatever passes here also
// passes there. Kind 15 falls to the default, so a ray is never reported as inside.
int GEO_RelPrimPlyInside(int n, double* x, double* y, char kind, double* d, int splineN, double* splineX,
                         double* splineY) {
  if (!x || !y || !d || n < 2) return -1;
  int r;
  switch (kind) {
    case 2:
    case 3:
    case 8: return SGE_RelLinPly_02(d[0], d[1], d[2], d[3], n, x, y) == 5 ? 0 : -1;
    case 4: r = SGE_RelCirPly_02(d[0], d[1], d[2], n, x, y); return r == 3 || r == 9 ? 0 : -1;
    case 5: {
      double start = d[3], sweep = d[5];
      GEO_SignedToSge(&start, &sweep);
      r = SGE_RelArcPly_02(d[0], d[1], d[2], start, sweep, n, x, y);
      return r == 3 || r == 5 || r == 7 ? 0 : -1;
    }
    case 9: {
      int idx = 0;
      r = SGE_RelPntPly_02(d[0], d[1], n, x, y, &idx);
      return r == 2 || r == 3 || r == 4 ? 0 : -1;
    }
    case 10:
    case 11:
    case 12: {
      std::vector<double> xs, ys;
      if (!CurvePoints(kind, d, splineN, splineX, splineY, xs, ys)) return -1;
      bool meets, inside;
      PolylineRelation(xs, ys, n, x, y, &meets, &inside);
      return inside ? 0 : -1;
    }
    default: return -1;
  }
}

int GEO_RelPrimRect(double x1, double y1, double x2, double y2, char kind, double* data, int splineN, double* splineX,
                    double* splineY) {
  // Five entries close the outline: corners (0,0) and (4,3) give (0,0), (0,3), (4,3), (4,0),
  // (0,0).
  double x[5] = {x1, x1, x2, x2, x1};
  double y[5] = {y1, y2, y2, y1, y1};
  return GEO_RelPrimPly(5, x, y, kind, data, splineN, splineX, splineY);
}

// Lists the crossings in the order of the path's entries, not by distance from the first end, so a
// caller that needs them along the segment must sort them. It returns -1 both for no crossing and
// for an unreadable path; in the latter case count still holds what was found before the unknown
// kind.
int GEO_InterLinPathPts(double x1, double y1, double x2, double y2, int n, char* kinds, double* coords, int* count,
                        double* xs, double* ys, int room) {
  if (!count || !xs || !ys) return -1;
  *count = 0;
  if (n <= 0 || !kinds || !coords) return -1;
  auto add = [&](double x, double y) {
    // A negative room means no limit, so the caller's lists must then hold every crossing. With a
    // limit, the crossings found last are dropped, wherever they lie on the segment.
    if (room >= 0 && *count >= room) return;
    xs[*count] = x, ys[*count] = y;
    ++*count;
  };
  // A crossing with an edge at the segment's first end belongs to the piece
  // before; one at a crossing listed already takes its place.
  auto addEdge = [&](double x, double y) {
    // A segment through a vertex shared by two edges meets both there: if both report (5,0), the
    // second overwrites the first and count stays 1. Curve crossings go through add directly and
    // are not compared.
    if (std::fabs(x - x1) < kTol && std::fabs(y - y1) < kTol) return;
    for (int k = 0; k < *count; ++k)
      if (std::fabs(x - xs[k]) < kTol && std::fabs(y - ys[k]) < kTol) {
        xs[k] = x, ys[k] = y;
        return;
      }
    add(x, y);
  };
  long at = 0;
  for (int i = 0; i < n;) {
    const int size = GEO_PathEntrySize(kinds[i]);
    if (size == 0) return -1;
    const double* v = coords + at;
    if (kinds[i] == CAD_PATH_SPLINE_POINT) {
      int m = 0;
      while (i + m < n && kinds[i + m] == CAD_PATH_SPLINE_POINT) ++m;
      const size_t sm = static_cast<size_t>(m);
      std::vector<double> sx(sm), sy(sm), ox(sm * 2 + 2), oy(sm * 2 + 2);
      for (int k = 0; k < m; ++k) sx[size_t(k)] = v[2 * k], sy[size_t(k)] = v[2 * k + 1];
      int found = 0;
      if (m >= 2 && SGE_InterLinSpl_02(x1, y1, x2, y2, m, sx.data(), sy.data(), &found, ox.data(), oy.data()) > 0)
        for (int k = 0; k < found && size_t(k) < ox.size(); ++k) add(ox[size_t(k)], oy[size_t(k)]);
      // The whole run was handled at once, so both cursors jump past it: five spline points move i
      // by 5 and at by 10. A run of one point yields nothing but is still skipped.
      at += 2L * m;
      i += m;
      continue;
    }
    int r = 0, m = 0;
    double a[2] = {0, 0}, b[2] = {0, 0};
    switch (kinds[i]) {
      case CAD_PATH_VERTEX:
        // This check also guards the read of v[2] and v[3], which belong to the next entry.
        if (i + 1 < n && kinds[i + 1] == CAD_PATH_VERTEX) {
          const int e = SGE_InterLinLin_02(x1, y1, x2, y2, v[0], v[1], v[2], v[3], &a[0], &a[1]);
          if (e == 1 || e == 2 || e == 5 || e == 8) addEdge(a[0], a[1]);
        }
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
    // Codes 1, 2 and 5 use the first point, and 1 and 3 the second. For vertices r is still 0, so
    // edge crossings are not added again.
    if (r == 1 || r == 2 || r == 5) add(a[0], a[1]);
    if (r == 1 || r == 3) add(b[0], b[1]);
    at += size;
    ++i;
  }
  return *count > 0 ? 0 : -1;
}

int GEO_InterLinPathPts(double* p1, double* p2, int n, char* kinds, double* coords, int* count, double* xs, double* ys,
                        int room) {
  // This returns before count is cleared, so count keeps its old value when an end point is null.
  if (!p1 || !p2) return -1;
  return GEO_InterLinPathPts(p1[0], p1[1], p2[0], p2[1], n, kinds, coords, count, xs, ys, room);
}

// Cuts the elliptic arc at its crossings with the path's edges, arcs and circles, then writes the
// pieces in the direction of the sweep. The lists need room for one more piece than crossings. The
// return value is 0 even for null arguments, so it cannot serve as a success check; with no path,
// the whole arc comes back as one piece.
int GEO_InterEArcPath(double* c, double* axis, double start, double sweep, double e, int n, char* kinds, double* coords,
                      int* count, double* starts, double* ends, double* sweeps) {
  if (!c || !axis || !count || !starts || !ends || !sweeps) return 0;
  const int dir = sweep > 0 ? 1 : -1;
  struct Cross {
    double angle, span;
  };
  std::vector<Cross> list;
  bool atZero = false;
  auto take = [&](double qx, double qy) {
    double a = 0.0;
    if (SGE_Angle2Pnt_02(c[0], c[1], qx, qy, &a) != 0) a = 0.0;
    // Noted before the rejections below, so a crossing at direction 0 is remembered even when it
    // is the arc's own start and makes no cut.
    if (std::fabs(a) < kTol) atZero = true;
    const double t = GEO_AngleSpan(start, a, dir);
    // A span near zero or near a full turn is the arc's start, and cutting there would give an
    // empty piece. The upper bound is kTwoPi less kTol.
    if (!(std::fabs(t) > kTol && std::fabs(t) < 6.283175307)) return;
    size_t k = 0;
    for (; k < list.size(); ++k) {
      if (std::fabs(list[k].span - t) < kTol) return;
      // Spans carry the sign of the direction, so they are kept rising for a positive sweep and
      // falling for a negative one; the piece loop below relies on this order.
      if (dir == 1 ? t < list[k].span : t > list[k].span) break;
    }
    // A crossing at the arc's far end is no cut either.
    if (k == list.size() && std::fabs(t - sweep) <= kTol) return;
    list.insert(list.begin() + long(k), Cross{a, t});
  };
  long at = 0;
  // The offset is advanced in the loop header, before i changes, so that the continue below still
  // steps over the entry's values.
  for (int i = 0; i < n && kinds && coords; at += GEO_PathEntrySize(kinds[i]), ++i) {
    const int size = GEO_PathEntrySize(kinds[i]);
    if (size == 0) break;
    const double* v = coords + at;
    if (kinds[i] == CAD_PATH_VERTEX) {
      if (i + 1 >= n || kinds[i + 1] != CAD_PATH_VERTEX) continue;
      int m = 0;
      double a[2] = {0, 0}, b[2] = {0, 0};
      const int r = SGE_InterLinEArc_02(v[0], v[1], v[2], v[3], c[0], c[1], axis[0], axis[1], start, sweep, e, &m,
                                        &a[0], &a[1], &b[0], &b[1]);
      if (r == 1 || r == 2 || r == 5 || r == 7) take(a[0], a[1]);
      if (r == 1 || r == 3) take(b[0], b[1]);
    } else if (kinds[i] == CAD_PATH_ARC || kinds[i] == CAD_PATH_CIRCLE) {
      double s = kinds[i] == CAD_PATH_ARC ? v[3] : 0.0, w = kinds[i] == CAD_PATH_ARC ? v[4] : kTwoPi;
      if (kinds[i] == CAD_PATH_ARC) GEO_SignedToSge(&s, &w);
      int m = 0, kind[4] = {0, 0, 0, 0};
      double px[4] = {0, 0, 0, 0}, py[4] = {0, 0, 0, 0};
      if (SGE_InterArcEArc_02(v[0], v[1], v[2], s, w, c[0], c[1], axis[0], axis[1], start, sweep, e, &m, px, py,
                              kind) == 1) {
        for (int k = 0; k < m && k < 4; ++k)
          if (kind[k] == 1 || kind[k] == 3) take(px[k], py[k]);
      }
    }
  }
  int m = 0;
  double from = start, done = 0.0;
  for (const Cross& x : list) {
    // With start 0.5, sweep 2 and crossings at angles 1 and 2, the spans are 0.5 and 1.5, and the
    // pieces sweep 0.5, 1 and 2 - 1.5 = 0.5.
    starts[m] = from, ends[m] = x.angle, sweeps[m] = GEO_AngleSpan(from, x.angle, dir);
    ++m;
    from = x.angle;
    done = x.span;
  }
  starts[m] = from, ends[m] = GEO_SumAngle(start, sweep), sweeps[m] = sweep - done;
  ++m;
  // A full turn from direction 0 is not really divided there, so its last and first pieces are
  // joined. Cuts at 1 and 4 give 0 to 1, 1 to 4 and 4 to 6.283; the first becomes 4 to 1 with
  // sweep 1 + 2.283 = 3.283, and two pieces remain.
  if (m > 1 && !atZero && std::fabs(starts[0]) < kTol && std::fabs(ends[m - 1] - kTwoPi) < kTol) {
    starts[0] = starts[m - 1];
    sweeps[0] = GEO_SumAngle(sweeps[0], sweeps[m - 1]);
    --m;
  }
  *count = m;
  return 0;
}

// Writes the spline's through points with the cuts worked in; cont is 0 where a piece begins and 1
// where it goes on. The curve is built as chords, the cuts are gathered in order along it, and a
// second walk merges them with the through points. The output lists need room for n plus three
// entries per cut.
int GEO_CutSplPath(double* x, double* y, int n, int pathN, char* kinds, double* coords, int* count, double* ox,
                   double* oy, char* cont) {
  if (!count) return -1;
  *count = 0;
  if (!x || !y || !ox || !oy || !cont || n < 2 || n > SGE_SPLINE_MAX) return -1;
  const int m = (n - 1) * 10;
  std::vector<double> dx(size_t(m) + 11), dy(size_t(m) + 11);
  std::vector<int> seg(size_t(n) + 1);
  if (SGE_CreateSplin_02(n, x, y, m, dx.data(), dy.data(), seg.data()) != 0) return -1;
  struct Cut {
    double x, y;
    int chord;
  };
  std::vector<Cut> cuts;
  double qx[64], qy[64];
  for (int i = 0; i < m; ++i) {
    int found = 0;
    // The result is also -1 when this chord simply meets nothing, so the chord is left uncut and
    // the walk goes on.
    if (GEO_InterLinPathPts(dx[size_t(i)], dy[size_t(i)], dx[size_t(i) + 1], dy[size_t(i) + 1], pathN, kinds, coords,
                            &found, qx, qy, 64) != 0)
      continue;
    for (int k = 0; k < found; ++k) {
      // Cuts are ordered by chord and, within a chord, by distance from its start, because
      // crossings arrive in path order. The walk below reads them with one forward cursor and
      // would miss any out of order.
      const double d = std::hypot(qx[k] - dx[size_t(i)], qy[k] - dy[size_t(i)]);
      size_t at = 0;
      bool drop = false;
      for (; at < cuts.size(); ++at) {
        if (cuts[at].chord > i) break;
        if (cuts[at].chord < i) continue;
        if (std::fabs(qx[k] - cuts[at].x) < kTol && std::fabs(qy[k] - cuts[at].y) < kTol) {
          drop = true;
          break;
        }
        if (d < std::hypot(cuts[at].x - dx[size_t(i)], cuts[at].y - dy[size_t(i)])) break;
      }
      if (!drop) cuts.insert(cuts.begin() + long(at), Cut{qx[k], qy[k], i});
    }
  }
  int out = 0;
  auto put = [&](double px, double py, char c) {
    ox[out] = px, oy[out] = py, cont[out] = c;
    ++out;
  };
  auto differs = [](double ax, double ay, double bx, double by) {
    return std::fabs(ax - bx) > kTol || std::fabs(ay - by) > kTol;
  };
  put(x[0], y[0], 0);
  int lastCut = 0, base = 0;
  size_t next = 0;
  bool endedAtThrough = false;
  for (int s = 0; s + 1 < n; ++s) {
    // seg holds the number of chords in each span and base is the span's first chord, which ties
    // chord numbers to through points.
    for (int k = base; k < base + seg[size_t(s)] && k < m; ++k) {
      while (next < cuts.size() && cuts[next].chord < k) ++next;
      for (; next < cuts.size() && cuts[next].chord == k; ++next) {
        const double cx = cuts[next].x, cy = cuts[next].y;
        // A cut at the point written last, such as the spline's start, would open an empty piece.
        if (!differs(cx, cy, ox[out - 1], oy[out - 1])) continue;
        // Without this extra curve point, a piece lying between two through points would be given
        // by its two ends alone and lose its bend. With the last cut on chord 0 and this one on
        // chord 7, sample 3 is used.
        const int mid = (lastCut + k) / 2;
        if (mid != k && differs(dx[size_t(mid)], dy[size_t(mid)], ox[out - 1], oy[out - 1]) &&
            differs(dx[size_t(mid)], dy[size_t(mid)], cx, cy))
          put(dx[size_t(mid)], dy[size_t(mid)], 1);
        put(cx, cy, 1);
        // An inner cut is written twice, as the end of one piece and the start of the next; at the
        // curve's very end nothing follows, so no new piece is opened.
        if (!(k == m - 1 && !differs(cx, cy, dx[size_t(m)], dy[size_t(m)]))) {
          put(cx, cy, 0);
          lastCut = k;
        }
      }
    }
    base += seg[size_t(s)];
    endedAtThrough = false;
    if (differs(ox[out - 1], oy[out - 1], x[s + 1], y[s + 1])) {
      put(x[s + 1], y[s + 1], 1);
      lastCut = base;
      endedAtThrough = true;
    }
  }
  // A closed spline that was cut begins at a cut, not at its first point.
  bool cut = false;
  for (int i = 1; i < out; ++i)
    if (cont[i] == 0) cut = true;
  if (endedAtThrough && cut && out > 1 && std::fabs(ox[out - 1] - ox[0]) < kTol &&
      std::fabs(oy[out - 1] - oy[0]) < kTol) {
    // The repeated end point goes, and the old start becomes an ordinary inner point. Entries then
    // rotate until a piece start leads: A M C C A with flags 0 1 1 0 1 becomes C A M C with 0 1 1
    // 1, one piece running through A.
    --out;
    cont[0] = 1;
    for (int moved = 0; moved < out && cont[0] != 0; ++moved) {
      const double fx = ox[0], fy = oy[0];
      const char fc = cont[0];
      for (int i = 0; i + 1 < out; ++i) ox[i] = ox[i + 1], oy[i] = oy[i + 1], cont[i] = cont[i + 1];
      ox[out - 1] = fx, oy[out - 1] = fy, cont[out - 1] = fc;
    }
    cont[0] = 0;
  }
  *count = out;
  return out > 0 ? 0 : -1;
}

// Finds up to two crossings and gives for each its position along A: the distance from the first
// end for a line, the signed angle from the start for an arc or circle. They are not sorted by
// that position. A must be a line, arc or circle; ellipses and elliptic arcs are taken only as B,
// and only against a line.
int GEO_InterElemElem(char kindA, double* a, char kindB, double* b, double* xs, double* ys, double* ts, int* count) {
  if (!count) return 0;
  *count = 0;
  if (!a || !b || !xs || !ys || !ts) return 0;
  // This writes into the caller's element, so a circle's array must have room for six doubles and
  // its entries 3 to 5 are overwritten.
  auto wholeTurn = [](double* v) { v[3] = 0.0, v[4] = kTwoPi, v[5] = kTwoPi; };
  if (kindA == 4) wholeTurn(a);
  if (kindB == 4) wholeTurn(b);
  const bool lineA = kindA == 2 || kindA == 3 || kindA == 8;
  const bool lineB = kindB == 2 || kindB == 3 || kindB == 8;
  const bool roundA = kindA == 4 || kindA == 5, roundB = kindB == 4 || kindB == 5;
  double px[2] = {0, 0}, py[2] = {0, 0};
  bool use[2] = {false, false};
  auto arcPoints = [&](int r) {
    use[0] = r == 1 || r == 2 || r == 5 || r == 7;
    use[1] = r == 1 || r == 3;
  };
  int m = 0;
  if (lineA) {
    if (lineB) {
      const int r = SGE_InterLinLin_02(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], &px[0], &py[0]);
      use[0] = r == 1 || r == 2 || r == 5 || r == 8;
    } else if (roundB) {
      arcPoints(GEO_InterLinArcSigned(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], b[5], &m, &px[0], &py[0], &px[1],
                                      &py[1]));
    } else if (kindB == 11 || kindB == 10) {
      const double start = kindB == 11 ? b[4] : 0.0, sweep = kindB == 11 ? b[5] : kTwoPi;
      const double e = kindB == 11 ? b[6] : b[4];
      arcPoints(SGE_InterLinEArc_02(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], start, sweep, e, &m, &px[0], &py[0],
                                    &px[1], &py[1]));
    } else {
      return 0;
    }
    for (int k = 0; k < 2; ++k) {
      if (!use[k]) continue;
      xs[*count] = px[k], ys[*count] = py[k];
      ts[*count] = std::hypot(px[k] - a[0], py[k] - a[1]);
      ++*count;
    }
    return *count > 0 ? 1 : 0;
  }
  if (!roundA) return 0;
  if (lineB) {
    // The line goes first in the call although it is B; the points are the same, and their
    // positions are still measured on A below.
    arcPoints(GEO_InterLinArcSigned(b[0], b[1], b[2], b[3], a[0], a[1], a[2], a[3], a[5], &m, &px[0], &py[0], &px[1],
                                    &py[1]));
  } else if (roundB) {
    const int r = GEO_InterArcArcSigned(a[0], a[1], a[2], a[3], a[5], b[0], b[1], b[2], b[3], b[5], &m, &px[0], &py[0],
                                        &px[1], &py[1]);
    // Arc against arc has its own code meanings: here 3 selects the first point, whereas arcPoints
    // takes 3 as the second.
    use[0] = r == 1 || r == 2 || r == 3;
    use[1] = r == 1;
  } else {
    return 0;
  }
  for (int k = 0; k < 2; ++k) {
    if (!use[k]) continue;
    double ang = 0.0;
    if (SGE_Angle2Pnt_02(a[0], a[1], px[k], py[k], &ang) != 0) continue;
    double t = GEO_AngleSpan(a[3], ang, a[5] > 0 ? 1 : -1);
    // A crossing at the start of A can come out as a full turn; setting it to 0 puts it at the
    // beginning rather than the end.
    if (std::fabs(std::fabs(t) - kTwoPi) < kTol) t = 0.0;
    xs[*count] = px[k], ys[*count] = py[k], ts[*count] = t;
    ++*count;
  }
  return *count > 0 ? 1 : 0;
}
