// The snap operations that can show their candidates: end points, mid
// points and centres, division points. With the mark flag each candidate is
// also drawn as a dot into the marker list, and the answer is 1 whatever
// the distances.
#include <cmath>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_boxes.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_split.h"

namespace {

bool Take(double px, double py, double cx, double cy, double d, double* ox, double* oy, double* best, int tie) {
  // Without tie, only a strictly nearer candidate wins, so the first of two equals stays. With
  // tie, one up to 0.01 farther also wins: best 5.000 and d 5.005 takes the new point and raises
  // best to 5.005. The caller's starting best is therefore the snap range, and a refused candidate
  // leaves the outputs untouched.
  if (d < *best || (tie && std::fabs(*best - d) < 0.01)) {
    *best = d;
    *ox = cx;
    *oy = cy;
    return true;
  }
  (void)px, (void)py;
  return false;
}

CAD_DrawElement Oriented(char kind, const CAD_DrawElement* el) {
  CAD_DrawElement e = *el;
  // For these kinds E[2] and E[3] are an axis vector from the centre, so it is turned by the
  // window's draw angle while the centre stays. A quarter turn takes (3, 0) to (0, 3). The work is
  // done on a copy, leaving the caller's element unchanged.
  if ((kind == 10 || kind == 11) && CurWindow) {
    const double a = CurWindow->GetDrawAngle();
    if (std::fabs(a) > 0.001) {
      const double ax = e.E[2], ay = e.E[3];
      e.E[2] = ax * std::cos(a) - ay * std::sin(a);
      e.E[3] = ax * std::sin(a) + ay * std::cos(a);
    }
  }
  return e;
}

}  // namespace

// The switch only gathers candidates, and one loop then marks and measures them. A kind without
// ends, or a failed calculation, leaves the vectors empty and nothing is taken.
LONG CAD_FileData::SnapEndPoint(char kind, CAD_DrawElement* elIn, double x, double y, double* ox, double* oy,
                                double* best, int mark, int tie) {
  if (!elIn || !ox || !oy || !best) return 0;
  const CAD_DrawElement el = Oriented(kind, elIn);
  const double* e = el.E;
  std::vector<double> cx, cy;
  switch (kind) {
    case 2:
    case 3:
    case 8: cx = {e[0], e[2]}, cy = {e[1], e[3]}; break;
    case 5:
      // The ends come from centre, radius and two angles in radians. Centre (10, 0), radius 5 and
      // angles 0 and pi/2 give (15, 0) and (10, 5).
      cx = {e[0] + e[2] * std::cos(e[3]), e[0] + e[2] * std::cos(e[4])};
      cy = {e[1] + e[2] * std::sin(e[3]), e[1] + e[2] * std::sin(e[4])};
      break;
    case 9: cx = {e[0]}, cy = {e[1]}; break;
    case 11: {
      double sx, sy, ex, ey;
      if (SGE_EndpEArc_02(e[0], e[1], e[2], e[3], e[4], e[5], e[6], &sx, &sy, &ex, &ey) == 0)
        cx = {sx, ex}, cy = {sy, ey};
      break;
    }
    case 12: {
      // A spline's points come from slot 0 of the snap arrays, not from the element, so the arrays
      // must already hold this spline when the call is made.
      const int n = m_snapSplineN[0];
      if (n >= 2) {
        const double* sx = m_snapSplineX[0];
        const double* sy = m_snapSplineY[0];
        // A closed spline has no ends.
        if (std::fabs(sx[0] - sx[n - 1]) > 1e-5 || std::fabs(sy[0] - sy[n - 1]) > 1e-5)
          cx = {sx[0], sx[n - 1]}, cy = {sy[0], sy[n - 1]};
      }
      break;
    }
    default: break;
  }
  bool taken = false;
  for (size_t i = 0; i < cx.size(); ++i) {
    if (mark) DotRubber(cx[i], cy[i], 1, 1.0);
    // The |= does not short-circuit, so each candidate is compared even after one was taken, and
    // best tightens along the way.
    taken |= Take(x, y, cx[i], cy[i], std::hypot(cx[i] - x, cy[i] - y), ox, oy, best, tie);
  }
  return taken || mark ? 1 : 0;
}

LONG CAD_FileData::SnapMidPoint(char kind, CAD_DrawElement* elIn, double x, double y, double* ox, double* oy,
                                double* best, int mark, int tie) {
  if (!elIn || !ox || !oy || !best) return 0;
  const CAD_DrawElement el = Oriented(kind, elIn);
  const double* e = el.E;
  bool have = false;
  double cx = 0, cy = 0, d = 1e10;
  switch (kind) {
    case 2:
    case 3:
    case 8:
      // The segment from (0, 0) to (10, 4) gives (5, 2), measured from the pointer to that middle.
      cx = (e[0] + e[2]) / 2, cy = (e[1] + e[3]) / 2;
      d = std::hypot(cx - x, cy - y);
      have = true;
      break;
    // A centre is measured by the distance to its curve: pointing near a
    // circle's outline snaps to its centre.
    case 4: have = GEO_DistPntCir(e[0], e[1], e[2], x, y, &d) >= 0; break;
    case 5: have = GEO_DistPntArc(e[0], e[1], e[2], e[3], e[4], e[5], x, y, &d) >= 0; break;
    case 10: have = GEO_DistPntElp(e[0], e[1], e[2], e[3], e[4], x, y, &d) >= 0; break;
    case 11: have = GEO_DistPntEArc(e[0], e[1], e[2], e[3], e[4], e[5], e[6], x, y, &d) >= 0; break;
    default: break;
  }
  // The point handed out is the centre, while best receives the distance to the curve. For a
  // circle of radius 10 about (0, 0) and a pointer at (10.5, 0), d is 0.5, so the centre beats an
  // end point 2 away.
  if (have && kind != 2 && kind != 3 && kind != 8) cx = e[0], cy = e[1];
  if (!have) return mark ? 1 : 0;
  if (mark) DotRubber(cx, cy, 1, 1.0);
  const bool taken = Take(x, y, cx, cy, d, ox, oy, best, tie);
  return taken || mark ? 1 : 0;
}

LONG CAD_FileData::SnapDividePoint(char kind, CAD_DrawElement* elIn, double x, double y, LONG n, double* ox, double* oy,
                                   double* best, int mark) {
  // The upper limit bounds the buffers allocated below. With the mark flag, refused arguments
  // still answer 1, though no dot is drawn.
  if (!elIn || !ox || !oy || !best || n < 1 || n > 100000) return mark ? 1 : 0;
  const CAD_DrawElement el = Oriented(kind, elIn);
  const double* e = el.E;
  std::vector<double> xs(size_t(n) + 3), ys(size_t(n) + 3);
  int count = 0;
  switch (kind) {
    case 2:
    case 3:
    case 8:
      // An open line cut into n parts has n + 1 division points, both ends included: 4 parts give
      // 5.
      if (SGE_SplitLine_02(e[0], e[1], e[2], e[3], int(n), xs.data(), ys.data()) == 0) count = int(n) + 1;
      break;
    case 4:
      // On a closed curve the last division point would fall on the first, so n parts give n
      // points.
      if (SGE_SplitCircle_02(e[0], e[1], e[2], 0.0, int(n), xs.data(), ys.data()) == 0) count = int(n);
      break;
    case 5: {
      double c[2] = {e[0], e[1]};
      if (GEO_SplitArcSigned(c, e[2], e[3], e[5], int(n), xs.data(), ys.data()) == 0) count = int(n) + 1;
      break;
    }
    case 10:
      if (SGE_SplitEllipse_02(e[0], e[1], e[2], e[3], e[4], int(n), xs.data(), ys.data()) == 0) count = int(n);
      break;
    case 11: {
      // The count is rounded down to even: 7 becomes 6, and 1 becomes 0, which yields no
      // candidates. Above 361 nothing is offered either. The split gets m by address, so count is
      // read from it after the call.
      int m = int(n) & ~1;
      if (m >= 2 && m <= 360 &&
          SGE_SplitEArc_02(e[0], e[1], e[2], e[3], e[4], e[5], e[6], &m, xs.data(), ys.data()) == 0)
        count = m;
      break;
    }
    default: break;
  }
  bool taken = false;
  for (int i = 0; i < count; ++i) {
    if (mark) DotRubber(xs[size_t(i)], ys[size_t(i)], 1, 1.0);
    // The tie argument is 0, so of two equally near division points the earlier one is kept.
    taken |=
        Take(x, y, xs[size_t(i)], ys[size_t(i)], std::hypot(xs[size_t(i)] - x, ys[size_t(i)] - y), ox, oy, best, 0);
  }
  return taken || mark ? 1 : 0;
}
