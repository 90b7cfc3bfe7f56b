// The snap operations that draw nothing: the nearest point on an element,
// the crossings of two elements, and the point of an element at a distance
// from a point. Each takes a candidate when it is nearer than the caller's
// running best distance (or, with the tie flag, within 0.01 of it).
//
// The ones that draw their candidates as dots for the snap marker (end,
// middle and division points) are painting's (display/snap.cpp).
#include <cmath>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_boxes.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_inter.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_splinter.h"
#include "core/geometry/sge_split.h"

namespace {

// Finds snap points by intersecting elements and keeping the candidate nearest to a given point.
// The three CAD_FileData methods work on local copies, turned by Oriented and cut by CutRay, so
// the caller's elements stay unchanged. Candidates go through Take, which writes the output point
// and the running best distance together. Spline points do not come from the element: they are
// read from m_snapSplineN, m_snapSplineX and m_snapSplineY, which must be filled beforehand, slot
// 0 for the first element and slot 1 for the second.
constexpr double kTwoPi = 6.283185307;

// Without tie an equal distance keeps the earlier candidate. With tie a later one within 0.01 wins
// even when slightly farther: with a best of 5.000, a candidate at 5.009 is taken and the best
// becomes 5.009.
bool Take(double px, double py, double cx, double cy, double* ox, double* oy, double* best, int tie) {
  const double d = std::hypot(cx - px, cy - py);
  if (d < *best || (tie && std::fabs(*best - d) < 0.01)) {
    *best = d;
    *ox = cx;
    *oy = cy;
    return true;
  }
  return false;
}

// The element with its ellipse axis turned by the view's drawing angle.
CAD_DrawElement Oriented(char kind, const CAD_DrawElement* el) {
  CAD_DrawElement e = *el;
  // Kinds 10 and 11 hold their axis as a vector in E[2] and E[3], so only that pair is turned and
  // the centre stays. A quarter turn makes (3, 0) into (0, 3).
  if ((kind == 10 || kind == 11) && CurWindow) {
    const double a = CurWindow->GetDrawAngle();
    if (std::fabs(a) > 0.001) {
      // Both old components are kept, because E[2] is overwritten before E[3] is worked out from
      // it.
      const double ax = e.E[2], ay = e.E[3];
      e.E[2] = ax * std::cos(a) - ay * std::sin(a);
      e.E[3] = ax * std::sin(a) + ay * std::cos(a);
    }
  }
  return e;
}

// These kinds all keep two points in E[0] to E[3] and share the line routines.
bool IsLine(char k) { return k == 2 || k == 3 || k == 8 || k == 15; }

// A ray cut to the view rectangle when a window is current.
void CutRay(char kind, double* e) {
  // Without a current window there is no view to cut to, and the ray goes on with its two stored
  // points.
  if (kind != 15 || !CurWindow) return;
  double line[4] = {e[0], e[1], e[2], e[3]};
  CurWindow->ExtendLineToView(line);
  e[0] = line[0], e[1] = line[1], e[2] = line[2], e[3] = line[3];
}

// The spline through the points, built with ten points per point.
bool BuildSpline(int n, double* x, double* y, std::vector<double>& ox, std::vector<double>& oy) {
  // Fewer than two points make no curve, and more than SGE_SPLINE_MAX are refused. Four points
  // give 30 steps and so 31 built points, hence the extra place in each array.
  if (n < 2 || n > SGE_SPLINE_MAX) return false;
  const int m = (n - 1) * 10;
  ox.resize(size_t(m) + 1);
  oy.resize(size_t(m) + 1);
  std::vector<int> seg(size_t(n) + 1);
  return SGE_CreateSplin_02(n, x, y, m, ox.data(), oy.data(), seg.data()) == 0;
}

}  // namespace

// Lines offer the foot of the perpendicular; circles and arcs are crossed with the line from the
// point to the centre. Ellipses, elliptic arcs and splines are first searched roughly as a chain
// of chords, then crossed with a line through the point. Returns 1 only if a candidate beat the
// caller's best; otherwise the outputs are untouched.
LONG CAD_FileData::SnapNearPoint(char kind, CAD_DrawElement* elIn, double x, double y, double* ox, double* oy,
                                 double* best, int tie) {
  if (!elIn || !ox || !oy || !best) return 0;
  CAD_DrawElement el = Oriented(kind, elIn);
  double* e = el.E;
  // Distances here are measured from the rounded point, so the best distance handed back refers to
  // it and not to the raw x and y.
  const double px = SGE_RoundOff1_02(x, 0), py = SGE_RoundOff1_02(y, 0);
  bool taken = false;
  auto take = [&](double cx, double cy) { taken |= Take(px, py, cx, cy, ox, oy, best, tie); };
  switch (kind) {
    case 2:
    case 3:
    case 8:
    case 15: {
      CutRay(kind, e);
      double fx, fy;
      const int r = SGE_InterLinPnt_02(e[0], e[1], e[2], e[3], px, py, &fx, &fy);
      if (r == 1 || r == 3) take(fx, fy);
      break;
    }
    case 4: {
      int rel = 0, count = 0;
      double ax, ay, bx, by;
      // The line through the centre meets the circle at its nearest and farthest points. For
      // radius 5 about the origin and the point (8, 0) these are (5, 0) at distance 3 and (-5, 0)
      // at 13; Take keeps the nearer.
      if (SGE_InterLinCir_02(px, py, e[0], e[1], e[0], e[1], e[2], &rel, &count, &ax, &ay, &bx, &by) < 5 && count > 0) {
        take(ax, ay);
        if (count > 1) take(bx, by);
      }
      break;
    }
    case 5: {
      int count = 0;
      double ax, ay, bx, by;
      // The coordinates start unset, so the answer code decides which are read: 3 offers both
      // points, 6 only the first, 0 or less none.
      const int r = GEO_InterLinArcSigned(px, py, e[0], e[1], e[0], e[1], e[2], e[3], e[5], &count, &ax, &ay, &bx, &by);
      if (r > 0 && r < 9) take(ax, ay);
      if (r > 0 && r < 5) take(bx, by);
      break;
    }
    case 10:
    case 11:
    case 12: {
      std::vector<double> xs, ys;
      if (kind == 12) {
        if (!BuildSpline(m_snapSplineN[0], m_snapSplineX[0], m_snapSplineY[0], xs, ys)) break;
      } else {
        const int n = GEO_DivisionsFor(e[2], e[3], kind == 10 ? e[4] : e[6]);
        // New places are zero. The arrays are therefore cut to the points really made, or the
        // leftovers would enter the search below as points at the origin.
        xs.resize(size_t(n) + 3);
        ys.resize(size_t(n) + 3);
        if (kind == 10) {
          if (SGE_SplitEllipse_02(e[0], e[1], e[2], e[3], e[4], n, xs.data(), ys.data()) != 0) break;
          xs.resize(size_t(n) + 1);
          ys.resize(size_t(n) + 1);
        } else {
          // The count goes in as the wanted number of divisions and comes back as the number of
          // points to keep.
          int count = n;
          if (SGE_SplitEArc_02(e[0], e[1], e[2], e[3], e[4], e[5], e[6], &count, xs.data(), ys.data()) != 0) break;
          xs.resize(size_t(count));
          ys.resize(size_t(count));
        }
      }
      const size_t N = xs.size();
      // The search needs an inner point with a neighbour on each side. As k runs from 1 to N - 2,
      // both k - 1 and k + 1 are valid.
      if (N < 3) break;
      size_t k = 1;
      double nearest = 1e300;
      for (size_t i = 1; i + 1 < N; ++i) {
        const double d = std::hypot(xs[i] - px, ys[i] - py);
        if (d < nearest) nearest = d, k = i;
      }
      double fx = 0, fy = 0, gx, gy;
      bool have = SGE_InterLinPnt_02(xs[k - 1], ys[k - 1], xs[k], ys[k], px, py, &fx, &fy) > 0;
      // The chord on the other side replaces the first foot only when it is nearer, or when the
      // first chord gave none.
      if (SGE_InterLinPnt_02(xs[k + 1], ys[k + 1], xs[k], ys[k], px, py, &gx, &gy) > 2 &&
          (!have || std::hypot(gx - px, gy - py) < std::hypot(fx - px, fy - py)))
        fx = gx, fy = gy, have = true;
      if (!have) break;
      // The foot is mirrored through the point, which makes a line reaching equally far to both
      // sides of it. For the point (10, 4) and the foot (10, 1) the far end is (10, 7).
      const double mx = 2 * px - fx, my = 2 * py - fy;
      int count = 0;
      double ax, ay, bx, by;
      if (kind == 10) {
        // The chord foot only gave a direction; the candidates are where that line meets the
        // ellipse itself.
        const int r = SGE_InterLinElp_02(fx, fy, mx, my, e[0], e[1], e[2], e[3], e[4], &count, &ax, &ay, &bx, &by);
        if (r == 1 || r == 2 || r == 5) take(ax, ay);
        if (r == 1 || r == 3) take(bx, by);
      } else if (kind == 11) {
        const int r =
            SGE_InterLinEArc_02(fx, fy, mx, my, e[0], e[1], e[2], e[3], e[4], e[5], e[6], &count, &ax, &ay, &bx, &by);
        if (r == 1 || r == 2 || r == 5 || r == 7) take(ax, ay);
        if (r == 1 || r == 3) take(bx, by);
      } else {
        std::vector<double> cx(N * 2 + 4), cy(N * 2 + 4);
        // A spline is crossed through its built points, not its original ones.
        const int r = SGE_InterLinSpl_02(fx, fy, mx, my, int(N), xs.data(), ys.data(), &count, cx.data(), cy.data());
        if (r == 1 || r == 2)
          for (int i = 0; i < count; ++i) take(cx[size_t(i)], cy[size_t(i)]);
      }
      break;
    }
    default: break;
  }
  return taken ? 1 : 0;
}

// The pair is sorted by rank so that each combination needs one branch. Splines are handled first
// because they need built points and larger result buffers; the other pairs go through the switch.
// With crossOnly the answer code must place a point on both elements.
LONG CAD_FileData::SnapCrossPoint(char k1, CAD_DrawElement* el1, char k2, CAD_DrawElement* el2, double x, double y,
                                  double* ox, double* oy, double* best, int crossOnly, int tie) {
  if (!el1 || !el2 || !ox || !oy || !best) return 0;
  CAD_DrawElement a = Oriented(k1, el1), b = Oriented(k2, el2);
  CutRay(k1, a.E);
  CutRay(k2, b.E);
  // Spline slots belong to the caller's order of the elements, so these numbers are swapped along
  // with them.
  int setA = 0, setB = 1;
  // Line-like kinds first, then circles, arcs, ellipses, elliptic arcs,
  // splines: a pair in the other order is the same routine swapped.
  auto rank = [](char k) {
    if (IsLine(k)) return 0;
    switch (k) {
      case 4: return 1;
      case 5: return 2;
      case 10: return 3;
      case 11: return 4;
      case 12: return 5;
      default: return -1;
    }
  };
  int ra = rank(k1), rb = rank(k2);
  if (ra < 0 || rb < 0) return 0;
  // Circle first, arc second is a class of its own; swapped it is class 5.
  const bool circleArc = ra == 1 && rb == 2;
  // A spline given first and a line second have ranks 5 and 0. After the swap the line is A, the
  // spline is B, and setB is 0, so its points still come from the slot of the first element.
  if (ra > rb) {
    std::swap(a, b);
    std::swap(ra, rb);
    std::swap(setA, setB);
  }
  // Taken after the swap, so A is the element of lower or equal rank.
  const double* A = a.E;
  const double* B = b.E;
  bool taken = false;
  auto take = [&](double cx, double cy) { taken |= Take(x, y, cx, cy, ox, oy, best, tie); };
  // Two points with the answer codes that put each on both elements.
  auto two = [&](int r, int count, double ax, double ay, double bx, double by, std::initializer_list<int> first,
                 std::initializer_list<int> second) {
    if (r < 0) return;
    auto in = [r](std::initializer_list<int> l) {
      for (int v : l)
        if (v == r) return true;
      return false;
    };
    // Without crossOnly the count alone decides, which lets in crossings beyond the ends of an
    // element. With it, a line and a circle answering 3 offer only the second point, since 3 is in
    // the second list alone.
    if (crossOnly) {
      if (in(first)) take(ax, ay);
      if (in(second)) take(bx, by);
    } else {
      if (count > 0) take(ax, ay);
      if (count > 1) take(bx, by);
    }
  };
  auto conics = [&](int r, int count, const double* px, const double* py, const int* kinds) {
    if (r != 1) return;
    // The result arrays hold four points, which bounds the loop whatever the count says.
    for (int i = 0; i < count && i < 4; ++i)
      if (!crossOnly || kinds[i] == 1 || kinds[i] == 3) take(px[i], py[i]);
  };
  int count = 0;
  double ax = 0, ay = 0, bx = 0, by = 0;
  double px[4] = {0, 0, 0, 0}, py[4] = {0, 0, 0, 0};
  int kinds[4] = {0, 0, 0, 0};
  // Arcs in the form the conic routines take.
  auto sge = [](const double* v, double* s, double* w) {
    *s = v[3], *w = v[5];
    // Converts the two copied angle values in place; the element keeps its signed ones.
    GEO_SignedToSge(s, w);
  };
  double s1, w1;
  std::vector<double> sxA, syA, sxB, syB;
  // After sorting, a pair with any spline has one in B, so this test catches them all.
  if (rb == 5) {
    if (!BuildSpline(m_snapSplineN[setB], m_snapSplineX[setB], m_snapSplineY[setB], sxB, syB)) return 0;
    std::vector<double> cx(sxB.size() * 4 + 8), cy(sxB.size() * 4 + 8);
    // 4 lies outside the accepted answers 1 to 3, so nothing is offered unless a routine has run.
    int r = 4;
    const int nB = int(sxB.size());
    switch (ra) {
      case 0:
        r = SGE_InterLinSpl_02(A[0], A[1], A[2], A[3], nB, sxB.data(), syB.data(), &count, cx.data(), cy.data());
        break;
      case 1: r = SGE_InterCirSpl_02(A[0], A[1], A[2], nB, sxB.data(), syB.data(), &count, cx.data(), cy.data()); break;
      case 2:
        sge(A, &s1, &w1);
        r = SGE_InterArcSpl_02(A[0], A[1], A[2], s1, w1, nB, sxB.data(), syB.data(), &count, cx.data(), cy.data());
        break;
      case 3:
        r = SGE_InterElpSpl_02(A[0], A[1], A[2], A[3], A[4], nB, sxB.data(), syB.data(), &count, cx.data(), cy.data());
        break;
      case 4:
        r = SGE_InterEArcSpl_02(A[0], A[1], A[2], A[3], A[4], A[5], A[6], nB, sxB.data(), syB.data(), &count, cx.data(),
                                cy.data());
        break;
      case 5: {
        if (!BuildSpline(m_snapSplineN[setA], m_snapSplineX[setA], m_snapSplineY[setA], sxA, syA)) return 0;
        // Two splines can cross many times, so the room grows with both. Two splines of four
        // points have 31 built points each, giving (31 + 31) * 12 + 8 = 752 places.
        const size_t room = (sxA.size() + sxB.size()) * 12 + 8;
        cx.resize(room);
        cy.resize(room);
        r = SGE_InterSplSpl_02(int(sxA.size()), sxA.data(), syA.data(), nB, sxB.data(), syB.data(), &count, cx.data(),
                               cy.data());
        break;
      }
      default: break;
    }
    // Crossings with a spline are offered for answers 1 to 3 alike; crossOnly plays no part here.
    if (r >= 1 && r <= 3)
      for (int i = 0; i < count && size_t(i) < cx.size(); ++i) take(cx[size_t(i)], cy[size_t(i)]);
    return taken ? 1 : 0;
  }
  // The two ranks form one number: line and arc make 2, arc and ellipse make 23. The lower rank
  // comes first, so values such as 21 cannot occur.
  switch (ra * 10 + rb) {
    case 0: {  // line, line
      const int r = SGE_InterLinLin_02(A[0], A[1], A[2], A[3], B[0], B[1], B[2], B[3], &ax, &ay);
      if (crossOnly ? (r == 1 || r == 2 || r == 5 || r == 8 || r == 9) : r > 0) take(ax, ay);
      break;
    }
    case 1: {  // line, circle
      int rel = 0;
      const int r = SGE_InterLinCir_02(A[0], A[1], A[2], A[3], B[0], B[1], B[2], &rel, &count, &ax, &ay, &bx, &by);
      two(r, count, ax, ay, bx, by, {1, 2, 5}, {1, 3});
      break;
    }
    case 2: {  // line, arc
      const int r =
          GEO_InterLinArcSigned(A[0], A[1], A[2], A[3], B[0], B[1], B[2], B[3], B[5], &count, &ax, &ay, &bx, &by);
      two(r, count, ax, ay, bx, by, {1, 2, 5, 8}, {1, 3});
      break;
    }
    case 3: {  // line, ellipse
      const int r =
          SGE_InterLinElp_02(A[0], A[1], A[2], A[3], B[0], B[1], B[2], B[3], B[4], &count, &ax, &ay, &bx, &by);
      two(r, count, ax, ay, bx, by, {1, 2, 5}, {1, 3});
      break;
    }
    case 4: {  // line, elliptic arc
      const int r = SGE_InterLinEArc_02(A[0], A[1], A[2], A[3], B[0], B[1], B[2], B[3], B[4], B[5], B[6], &count, &ax,
                                        &ay, &bx, &by);
      two(r, count, ax, ay, bx, by, {1, 2, 5, 8}, {1, 3});
      break;
    }
    case 11: {  // circle, circle
      const int r = SGE_InterCirCir_02(A[0], A[1], A[2], B[0], B[1], B[2], &count, &ax, &ay, &bx, &by);
      two(r, count, ax, ay, bx, by, {1, 2, 4}, {1});
      break;
    }
    case 12: {  // circle and arc
      // The routine gets the circle first in either case. Only the code that also admits the first
      // point differs: 3 when the caller gave the circle first, 4 when the arc came first.
      const int r = GEO_InterCirArcSigned(A[0], A[1], A[2], B[0], B[1], B[2], B[3], B[5], &count, &ax, &ay, &bx, &by);
      if (circleArc)
        two(r, count, ax, ay, bx, by, {1, 2, 3}, {1});
      else
        two(r, count, ax, ay, bx, by, {1, 2, 4}, {1});
      break;
    }
    case 22: {  // arc, arc
      const int r =
          GEO_InterArcArcSigned(A[0], A[1], A[2], A[3], A[5], B[0], B[1], B[2], B[3], B[5], &count, &ax, &ay, &bx, &by);
      two(r, count, ax, ay, bx, by, {1, 2, 3}, {1});
      break;
    }
    case 13:
      conics(SGE_InterCirElp_02(A[0], A[1], A[2], B[0], B[1], B[2], B[3], B[4], &count, px, py, kinds), count, px, py,
             kinds);
      break;
    case 14:
      conics(SGE_InterCirEArc_02(A[0], A[1], A[2], B[0], B[1], B[2], B[3], B[4], B[5], B[6], &count, px, py, kinds),
             count, px, py, kinds);
      break;
    case 23:
      // The ellipse routines take the arc's angles in the converted form, unlike the GEO routines
      // above, which take the signed values.
      sge(A, &s1, &w1);
      conics(SGE_InterArcElp_02(A[0], A[1], A[2], s1, w1, B[0], B[1], B[2], B[3], B[4], &count, px, py, kinds), count,
             px, py, kinds);
      break;
    case 24:
      sge(A, &s1, &w1);
      conics(SGE_InterArcEArc_02(A[0], A[1], A[2], s1, w1, B[0], B[1], B[2], B[3], B[4], B[5], B[6], &count, px, py,
                                 kinds),
             count, px, py, kinds);
      break;
    case 33:
      conics(SGE_InterElpElp_02(A[0], A[1], A[2], A[3], A[4], B[0], B[1], B[2], B[3], B[4], &count, px, py, kinds),
             count, px, py, kinds);
      break;
    case 34:
      conics(SGE_InterElpEArc_02(A[0], A[1], A[2], A[3], A[4], B[0], B[1], B[2], B[3], B[4], B[5], B[6], &count, px, py,
                                 kinds),
             count, px, py, kinds);
      break;
    case 44:
      conics(SGE_InterEArcEArc_02(A[0], A[1], A[2], A[3], A[4], A[5], A[6], B[0], B[1], B[2], B[3], B[4], B[5], B[6],
                                  &count, px, py, kinds),
             count, px, py, kinds);
      break;
    default: break;
  }
  return taken ? 1 : 0;
}

// Crosses the element with a circle of radius d about the query point. Returns 0 and leaves the
// outputs alone when nothing is met or the kind is not handled, splines included.
LONG CAD_FileData::OffsetBasePoint(double qx, double qy, double d, char kind, CAD_DrawElement* elIn, double* ox,
                                   double* oy) {
  if (!elIn || !ox || !oy) return 0;
  // A ray must be cut to the view before it is crossed, so it is refused without a window.
  if (kind == 15 && !CurWindow) return 0;
  CAD_DrawElement el = Oriented(kind, elIn);
  double* e = el.E;
  CutRay(kind, e);
  std::vector<double> xs, ys;
  int count = 0;
  double ax = 0, ay = 0, bx = 0, by = 0;
  double px[4], py[4];
  int kinds[4];
  switch (kind) {
    case 2:
    case 3:
    case 8:
    case 15: {
      int rel = 0;
      if (SGE_InterLinCir_02(e[0], e[1], e[2], e[3], qx, qy, d, &rel, &count, &ax, &ay, &bx, &by) < 0) count = 0;
      break;
    }
    case 4:
      if (SGE_InterCirCir_02(qx, qy, d, e[0], e[1], e[2], &count, &ax, &ay, &bx, &by) < 0) count = 0;
      break;
    case 5:
      if (GEO_InterCirArcSigned(qx, qy, d, e[0], e[1], e[2], e[3], e[5], &count, &ax, &ay, &bx, &by) < 0) count = 0;
      break;
    case 10:
    case 11: {
      const int r =
          kind == 10 ? SGE_InterCirElp_02(qx, qy, d, e[0], e[1], e[2], e[3], e[4], &count, px, py, kinds)
                     : SGE_InterCirEArc_02(qx, qy, d, e[0], e[1], e[2], e[3], e[4], e[5], e[6], &count, px, py, kinds);
      // The arrays start unset, so any answer but 1 drops the count before they are read.
      if (r != 1) count = 0;
      if (count > 4) count = 4;
      for (int i = 0; i < count; ++i) xs.push_back(px[i]), ys.push_back(py[i]);
      // Exactly two crossings of an ellipse or elliptic arc give the point halfway between them:
      // (3, 4) and (3, -4) give (3, 0). Other counts go on to the choice below.
      if (xs.size() == 2) {
        *ox = (xs[0] + xs[1]) / 2;
        *oy = (ys[0] + ys[1]) / 2;
        return 1;
      }
      break;
    }
    default: return 0;
  }
  if (kind != 10 && kind != 11) {
    if (count > 0) xs.push_back(ax), ys.push_back(ay);
    if (count > 1) xs.push_back(bx), ys.push_back(by);
  }
  // The start value is larger than any usual distance, so the first crossing is taken. All
  // crossings lie about d away, so a later one wins only by being strictly nearer.
  double best = 1e10;
  bool taken = false;
  for (size_t i = 0; i < xs.size(); ++i) taken |= Take(qx, qy, xs[i], ys[i], ox, oy, &best, 0);
  return taken ? 1 : 0;
}
