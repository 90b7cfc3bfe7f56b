// The pick: the mouse point snapped to an end, middle, crossing, on-line or
// division point of the prims near it, to an offset copy of them, or to the
// lattice round a locked base point; the reference projects' pick; the
// window's pick with the grids; the mouse handling that drives the lock.
//
// Candidates come from the prim index: the walk over every prim with its box
// test takes exactly the prims whose stored box meets the query rectangle,
// and a halved margin only narrows that set, so it is filtered again rather
// than walked again. The elements of each candidate are decoded once.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/primwalk.h"
#include "core/database/windowdata.h"
#include "core/display/pick.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_prim.h"

// Turns a mouse position into a snapped one and keeps the base point that offset picks start from.
// CAD_TrackPickPoint sets or clears the lock and calls the window's PickPoint, which runs Pick on
// the current project, then on reference projects, and weighs the outcome against the grids. Pick
// answers from a stored snapped point or the locked lattice first; otherwise it gathers
// candidates, decodes their elements and lets the snap kinds compete by distance. The project
// carries the shared state: lock, base point, mark kind and two spline point sets, which must be
// loaded before a snap call reads them.
CAD_PickSettings PickSettings;

namespace {

// Crossings are tried for every pair of candidates, so the work grows with the square of their
// number: 50 candidates make 1275 pairs, counting each prim with itself.
constexpr LONG kCandidateLimit = 50;

// Truncates towards zero and saturates, since converting an out-of-range double to an integer is
// undefined. The first test is negated so that NaN fails it too and gives INT32_MIN.
LONG Trunc(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<LONG>(std::trunc(v));
}

// One decoded element. The vectors sx and sy are filled for kind 12 alone and stay empty for the
// others.
struct Elem {
  char kind;
  LONG record;
  CAD_DrawElement el;
  std::vector<double> sx, sy;
};

struct Cand {
  LONG prim;
  std::vector<Elem> elems;
};

// Loads an element's spline points into one of the project's two sets, cut to the array size. For
// an element without points the count becomes 0, so no points of an earlier spline remain in use.
void UseSpline(CAD_FileData& f, int set, const Elem& e) {
  const size_t n = std::min<size_t>(e.sx.size(), CAD_SPLINE_POINTS);
  f.m_snapSplineN[set] = int(n);
  std::copy(e.sx.begin(), e.sx.begin() + long(n), f.m_snapSplineX[set]);
  std::copy(e.sy.begin(), e.sy.begin() + long(n), f.m_snapSplineY[set]);
}

// Kinds left out here, 12 among them, get no offset copy and are snapped only as they are.
bool Offsettable(char k) { return k == 2 || k == 3 || k == 4 || k == 5 || k == 8 || k == 10 || k == 11 || k == 15; }

// Shows the marker element as a rubber band in the current window.
void ShowMarker(CAD_FileData& f, LONG prim, char k, CAD_DrawElement el) {
  const double* e = el.E;
  switch (k) {
    case 2:
    case 3:
    case 8: f.LineRubber2(e[0], e[1], e[2], e[3], 0, 1.0); break;
    case 4: f.CircleRubber(e[0], e[1], e[2], 0, 1.0); break;
    case 5: f.ArcRubber(e[0], e[1], e[2], e[3], e[4], 0, 1.0); break;
    case 10: f.EllipseRubber(e[0], e[1], e[2], e[3], e[4], 0, 1.0); break;
    case 11: {
      double start = e[4];
      const double a = CurWindow ? CurWindow->GetDrawAngle() : 0.0;
      if (std::fabs(a) > 0.001) GEO_AddAngle(-a, &start);
      f.EllipseArcRubber(e[0], e[1], e[2], e[3], start, e[5], e[6], 0, 1.0);
      break;
    }
    case 15: f.RayRubber(e[0], e[1], e[2], e[3], 0, 1.0); break;
    case 12:
    case 13:
    case 14: {
      // The element's values do not hold the whole curve, so the prim's records are read again and
      // all its spline points are drawn.
      if (f.StartPrimData(prim) != 0) break;
      double v[7];
      for (char kk; (kk = f.GetPrimData(v)) != 0;) {
        if (kk == 13) f.SplineStartRubber(v[0], v[1], 0, 1.0);
        if (kk == 14) f.SplinePointRubber(v[0], v[1], 0, 1.0);
        if (kk == 12) f.SplineEndRubber(v[0], v[1], 0, 1.0);
      }
      break;
    }
    default: break;
  }
}

// The pick of one project record: the current project (refer false) or a
// reference project.
LONG Pick(CAD_FileData& f, LONG mode, double* x, double* y, LONG n, double d, int marker, bool refer) {
  double sx, sy;
  // A stored snapped point comes before the lock and the mode, and leaves base point and mark
  // untouched.
  if (f.GetSnapPoint(&sx, &sy)) {
    *x = sx, *y = sy;
    return PICK_FORCED;
  }
  if (f.GetPickLock()) {
    // The lattice round the base point at the offset distance as passed.
    double bx, by, best = 1e10, px = *x, py = *y;
    f.GetPickBasePoint(&bx, &by);
    // The nearest of nine points wins. With base (100, 50), d 10 and the mouse at (108, 47), the
    // point (110, 50) is 3.6 away and (110, 40) is 7.3 away, so (110, 50) is taken.
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) {
        const double qx = bx + i * d, qy = by + j * d;
        const double dist = std::hypot(qx - px, qy - py);
        if (dist < best) best = dist, *x = qx, *y = qy;
      }
    return PICK_OFFSET;
  }
  // Cleared before the early return, so a pick that finds nothing leaves no old mark; the base
  // point stays.
  f.SetPickMarkKind(0);
  if (mode == 0 || (mode & PICK_FREE) || !CurWindow) return 0;
  CAD_KeepCurrent keep(f);
  CAD_PrimWalk walk(f, true);
  // Without offset snaps the distance must not widen the search rectangle.
  if (!(mode & PICK_OFFSET)) d = 0.0;
  double m = CurWindow->GetPickMargin();
  const double px = *x, py = *y;
  const bool hidden = CurWindow->GetHiddenMode() != 0;
  const bool useBits = !refer && CurWindow->GetViewState() && !CurWindow->m_recordMode;
  // Candidate collection: the prims whose box meets the rectangle; with 50
  // or more the margin is halved while it stays 1.0 or more.
  auto rectOf = [&](double mm, LONG* r) {
    // An offset copy near the mouse belongs to an element up to d further off, so the reach is d
    // plus the margin. With px 100, d 10 and margin 5, x runs from 85 to 115.
    r[0] = Trunc(px - d - mm), r[1] = Trunc(py - d - mm), r[2] = Trunc(px + d + mm), r[3] = Trunc(py + d + mm);
  };
  LONG rect[4];
  rectOf(m, rect);
  std::vector<LONG> pool = CAD_WalkCandidates(f, rect[0], rect[1], rect[2], rect[3]);
  std::vector<LONG> cands;
  for (;;) {
    cands.clear();
    for (LONG i : pool) {
      if (useBits && !CurWindow->IsPrimVisible(i)) continue;
      CAD_PrimRec p;
      if (!walk.Admit(i, &p)) continue;
      const CAD_LayerTransform& lt = f.LayerTransform();
      bool overlap;
      // Shifting and scaling the rectangle cannot undo a rotation, so a turned layer takes the
      // exact test.
      if (lt.Rotation) {
        overlap = f.IsPrimRectOverlapExact(&p, rect[0], rect[1], rect[2], rect[3]) != 0;
      } else {
        LONG l = rect[0], b = rect[1], r = rect[2], t = rect[3];
        // Brings the rectangle into the layer's stored coordinates by inverting x * ratio +
        // offset. With offset 100 and ratio 2, a left edge of 300 becomes 100. A zero ratio counts
        // as 1 to avoid dividing by it.
        if (!lt.Identity) {
          const double ratio = lt.Ratio != 0 ? lt.Ratio : 1.0;
          l = Trunc((l - lt.OffsetX) / ratio), r = Trunc((r - lt.OffsetX) / ratio);
          b = Trunc((b - lt.OffsetY) / ratio), t = Trunc((t - lt.OffsetY) / ratio);
        }
        overlap = f.IsPrimRectOverlap(&p, l, b, r, t) != 0;
      }
      if (overlap) cands.push_back(i);
    }
    if (refer || LONG(cands.size()) < kCandidateLimit) break;
    // A margin of 5 goes to 2.5 and 1.25, then stops because 0.625 is below 1. The set found at
    // 1.25 is kept even if it still holds 50 or more.
    const double half = m / 2;
    if (half < 1.0) break;
    m = half;
    rectOf(m, rect);
    pool = cands;
  }
  PickSettings.lastMargin = m;
  // The elements of each candidate that lie inside or cross the rectangle.
  std::vector<Cand> list;
  list.reserve(cands.size());
  for (LONG i : cands) {
    CAD_PrimRec p;
    // These prims were admitted during collection; the call is repeated to fill the record that
    // Elements needs.
    walk.Admit(i, &p);
    Cand c{i, {}};
    walk.Elements(p, hidden, [&](char k, CAD_DrawElement& el, LONG number) {
      if (GEO_RelPrimRect(rect[0], rect[1], rect[2], rect[3], k, el.E, f.m_snapSplineN[0], f.m_snapSplineX[0],
                          f.m_snapSplineY[0]) != 0)
        return true;
      Elem e{k, number, el, {}, {}};
      // Spline points sit in the project's set 0, which the next spline overwrites, so the element
      // keeps its own copy.
      if (k == 12) {
        e.sx.assign(f.m_snapSplineX[0], f.m_snapSplineX[0] + f.m_snapSplineN[0]);
        e.sy.assign(f.m_snapSplineY[0], f.m_snapSplineY[0] + f.m_snapSplineN[0]);
      }
      c.elems.push_back(e);
      return true;
    });
    list.push_back(std::move(c));
  }
  LONG result = 0;
  // On-line points have a limit of their own, because a point on an element is usually nearer than
  // its end. With margin 5, an on-line hit at 0.5 leaves best at 5, so an end 3 away can still
  // replace it. The marker's limit is huge, so the nearest decoded element is found whatever the
  // margin.
  double best = m, bestOnline = m, markerDist = 1e10;
  double qx = px, qy = py;  // the last point taken
  bool markerSet = false;
  LONG markerPrim = -1;
  char markerKind = 0;
  CAD_DrawElement markerEl;
  const bool markerWanted =
      marker && PickSettings.snapMarker && (mode & (PICK_END | PICK_MIDDLE | PICK_ONLINE | PICK_DIVIDE | PICK_OFFSET));
  // Takes a point on an element itself: it is its own base point, so no offset mark is needed.
  auto plain = [&](double ox, double oy, LONG code) {
    result = code;
    qx = ox, qy = oy;
    f.SetPickBasePoint(ox, oy);
    f.SetPickMarkKind(0);
  };
  for (size_t ci = 0; ci < list.size(); ++ci) {
    for (size_t ei = 0; ei < list[ci].elems.size(); ++ei) {
      Elem E = list[ci].elems[ei];
      const char k = E.kind;
      // Crossing tests of the previous element may have left other points in set 0.
      UseSpline(f, 0, E);
      CAD_DrawElement O;
      char ko = 0;
      if ((mode & PICK_OFFSET) && Offsettable(k)) ko = f.OffsetElement(k, &E.el, d, px, py, &O);
      double ox, oy;
      if (mode & PICK_END)
        if (f.SnapEndPoint(k, &E.el, px, py, &ox, &oy, &best, 0, 1)) plain(ox, oy, PICK_END);
      if (mode & PICK_MIDDLE)
        if (f.SnapMidPoint(k, &E.el, px, py, &ox, &oy, &best, 0, 1)) plain(ox, oy, PICK_MIDDLE);
      if (mode & PICK_DIVIDE)
        if (f.SnapDividePoint(k, &E.el, px, py, n, &ox, &oy, &best, 0)) plain(ox, oy, PICK_DIVIDE);
      // On-line snapping is tried only while nothing stronger has been found; an end, middle,
      // division point or crossing found later still replaces it.
      if ((mode & PICK_ONLINE) && (result == 0 || result == PICK_ONLINE))
        if (f.SnapNearPoint(k, &E.el, px, py, &ox, &oy, &bestOnline, 1)) plain(ox, oy, PICK_ONLINE);
      if (markerWanted && f.SnapNearPoint(k, &E.el, px, py, &ox, &oy, &markerDist, 0)) {
        markerSet = true;
        markerPrim = list[ci].prim, markerKind = k, markerEl = E.el;
      }
      // Snaps on the offset copy; the base point is the matching point of
      // the element itself.
      if (ko) {
        // Gathers which snap on the copy succeeded last, so the base point is worked out once, for
        // the final point.
        LONG code = 0;
        if ((mode & PICK_END) && f.SnapEndPoint(ko, &O, px, py, &ox, &oy, &best, 0, 0)) code = PICK_END;
        if ((mode & PICK_MIDDLE) && f.SnapMidPoint(ko, &O, px, py, &ox, &oy, &best, 0, 0)) code = PICK_MIDDLE;
        if ((mode & PICK_DIVIDE) && f.SnapDividePoint(ko, &O, px, py, n, &ox, &oy, &best, 0)) code = PICK_DIVIDE;
        if ((mode & PICK_ONLINE) && (result == 0 || result == PICK_ONLINE) &&
            f.SnapNearPoint(ko, &O, px, py, &ox, &oy, &bestOnline, 0))
          code = PICK_ONLINE;
        if (code) {
          result = code;
          qx = ox, qy = oy;
          double bx, by;
          if (f.OffsetBasePoint(ox, oy, d, k, &E.el, &bx, &by)) {
            f.SetPickBasePoint(bx, by);
            f.SetPickMarkKind(1);
          }
        }
      }
      if (!(mode & PICK_CROSS)) continue;
      // Starting at ci takes each pair of different prims once. Within one prim the elements meet
      // in both orders, and an element never meets itself.
      for (size_t cj = ci; cj < list.size(); ++cj) {
        for (size_t fj = 0; fj < list[cj].elems.size(); ++fj) {
          if (cj == ci && fj == ei) continue;
          Elem F = list[cj].elems[fj];
          const char k2 = F.kind;
          CAD_DrawElement G;
          char kg = 0;
          if ((mode & PICK_OFFSET) && Offsettable(k2)) kg = f.OffsetElement(k2, &F.el, d, px, py, &G);
          // The first operand's spline points belong in set 0 and the second's in set 1.
          UseSpline(f, 0, E);
          UseSpline(f, 1, F);
          if (f.SnapCrossPoint(k, &E.el, k2, &F.el, px, py, &ox, &oy, &best, 1, 1)) plain(ox, oy, PICK_CROSS);
          // Copy with element, element with copy, copy with copy. A kind of 0 means there is no
          // copy and skips the pair, so without PICK_OFFSET none of the three runs.
          struct Pair {
            char a;
            CAD_DrawElement* ea;
            char b;
            CAD_DrawElement* eb;
          } pairs[3] = {{ko, &O, k2, &F.el}, {k, &E.el, kg, &G}, {ko, &O, kg, &G}};
          for (const Pair& pr : pairs) {
            if (!pr.a || !pr.b) continue;
            if (!f.SnapCrossPoint(pr.a, pr.ea, pr.b, pr.eb, px, py, &ox, &oy, &best, 0, 0)) continue;
            result = PICK_CROSS;
            qx = ox, qy = oy;
            // The true crossing nearest to the offset one is the base point.
            double bx, by, near = 1e10;
            // Measured from the offset crossing, not the mouse, because two elements may cross
            // more than once, as a line and a circle do. The wide limit lets a true crossing
            // outside the margin count.
            if (f.SnapCrossPoint(k, &E.el, k2, &F.el, ox, oy, &bx, &by, &near, 1, 0)) {
              f.SetPickBasePoint(bx, by);
              f.SetPickMarkKind(1);
            }
          }
        }
      }
    }
  }
  // A crossing belongs to two elements, so no single one is marked; a pick without any result can
  // still show its marker.
  if (markerSet && result != PICK_CROSS) {
    double ox, oy, dd = 1e10;
    LONG shown = 0;
    if (mode & PICK_END) shown = f.SnapEndPoint(markerKind, &markerEl, px, py, &ox, &oy, &dd, 1, 0);
    if (mode & PICK_MIDDLE) shown = f.SnapMidPoint(markerKind, &markerEl, px, py, &ox, &oy, &dd, 1, 0);
    if (mode & PICK_DIVIDE) shown = f.SnapDividePoint(markerKind, &markerEl, px, py, n, &ox, &oy, &dd, 1);
    if (shown == PICK_ONLINE) shown = 1;
    if (shown == 1) ShowMarker(f, markerPrim, markerKind, markerEl);
  }
  if (result != 0) *x = qx, *y = qy;
  return result;
}

}  // namespace

void CAD_FileData::SetPickBasePoint(double x, double y) {
  // Keeps the lattice centred on one point while the lock holds, although callers go on storing
  // picked points.
  if (m_pickLock) return;
  m_pickBaseX = x;
  m_pickBaseY = y;
}

void CAD_FileData::GetPickBasePoint(double* x, double* y) const {
  if (x) *x = m_pickBaseX;
  if (y) *y = m_pickBaseY;
}

LONG CAD_FileData::PickPoint(LONG mode, double* x, double* y, LONG divide, double offset, int marker) {
  if (!x || !y) return 0;
  return Pick(*this, mode, x, y, divide, offset, marker, false);
}

// Picks in a reference project without a marker, without the window's visibility test and without
// halving the margin.
LONG CAD_FileData::PickReferPoint(LONG mode, double* x, double* y, LONG divide, double offset) {
  if (!x || !y) return 0;
  return Pick(*this, mode, x, y, divide, offset, 0, true);
}

LONG CAD_WindowData::PickPoint(LONG mode, double* x, double* y, LONG divide, double offset, int marker) {
  CAD_FileData* f = CurFile;
  if (!f || !x || !y) return 0;
  const double px = *x, py = *y;
  double q1x = px, q1y = py;
  LONG r1 = f->PickPoint(mode, &q1x, &q1y, divide, offset, marker);
  if (f->GetCurRefer() >= 0) {
    CAD_FileData* const saved = CurReferFile;
    if (f->StartRefer() == 0) {
      while (CAD_FileData* r = f->NextRefer()) {
        CurReferFile = r;
        // A reference project searches around the point already snapped in the current project, or
        // around the mouse if there is none.
        double rx = r1 ? q1x : px, ry = r1 ? q1y : py;
        const LONG r2 = r->PickReferPoint(mode, &rx, &ry, divide, offset);
        if (r2 == 0) continue;
        // Both distances are taken from the mouse, and on a tie the current project's point stays.
        if (r1 == 0 || std::hypot(rx - px, ry - py) < std::hypot(q1x - px, q1y - py)) {
          q1x = rx, q1y = ry;
          r1 = r2;
        }
        // The first reference project with a result ends the search, even when its point was not
        // the nearer one.
        break;
      }
      f->EndRefer();
    }
    CurReferFile = saved;
  }
  bool grid = false;
  double gx = px, gy = py;
  if (mode & PICK_GRID) grid = SnapToGrid(&gx, &gy) > 0;
  double lx = px, ly = py;
  // The local grid is tried whatever the mode says, and its point replaces that of the ordinary
  // grid.
  if (SnapToLocalGrid(&lx, &ly) > 0) gx = lx, gy = ly, grid = true;
  if (r1 && grid) {
    // The grid wins a tie: with both points 4 away, PICK_GRID is returned.
    if (std::hypot(px - gx, py - gy) <= std::hypot(px - q1x, py - q1y)) {
      *x = gx, *y = gy;
      return PICK_GRID;
    }
    *x = q1x, *y = q1y;
    return r1;
  }
  if (r1) {
    *x = q1x, *y = q1y;
    return r1;
  }
  if (grid) {
    *x = gx, *y = gy;
    return PICK_GRID;
  }
  *x = px, *y = py;
  return 0;
}

LONG CAD_TrackPickPoint(double* x, double* y, int shift, int marker) {
  CAD_FileData* f = CurFile;
  if (!f || !CurWindow || !x || !y) return 0;
  const LONG mode = PickSettings.mode;
  // The lock must be settled before the pick, which chooses between lattice and prims by it. Shift
  // without PICK_OFFSET leaves the lock as it was.
  if (!shift) {
    f->SetPickLock(0);
  } else if (mode & PICK_OFFSET) {
    f->SetPickLock(1);
    f->SetPickMarkKind(1);
  }
  const LONG r = CurWindow->PickPoint(mode, x, y, PickSettings.divide, PickSettings.offset, marker);
  // Ignored while locked, so the lattice stays around the last point picked before Shift was
  // pressed.
  if (mode & PICK_OFFSET) f->SetPickBasePoint(*x, *y);
  // Left in place, the stored point would answer the next pick as well, wherever the mouse had
  // moved.
  f->ClearSnapPoint();
  return r;
}
