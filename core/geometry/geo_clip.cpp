// Clipping of segments to axis-parallel rectangles, edge by edge.
#include <cmath>

#include "core/geometry/geo_clip.h"
#include "core/geometry/sge_lines.h"

namespace {

// One pass over the edges left, bottom, right, top. Answers -1 when both
// ends lie beyond one edge and `clamp` is off; else the moved-ends mask.
int ClipPass(double xmin, double ymin, double xmax, double ymax, double* x1, double* y1, double* x2, double* y2,
             bool clamp) {
  // Both ends inside (most segments of a paint): nothing moves.
  if (*x1 >= xmin && *x1 <= xmax && *y1 >= ymin && *y1 <= ymax && *x2 >= xmin && *x2 <= xmax && *y2 >= ymin &&
      *y2 <= ymax)
    return 0;
  double e[2][2] = {{*x1, *y1}, {*x2, *y2}};
  int moved = 0;
  for (int edge = 0; edge < 4; ++edge) {
    // The edge from its lower or left corner to its upper or right corner.
    double ax, ay, bx, by;
    bool beyond[2];
    for (int k = 0; k < 2; ++k) {
      const double x = e[k][0], y = e[k][1];
      switch (edge) {
        case 0: beyond[k] = x < xmin; break;
        case 1: beyond[k] = y < ymin; break;
        case 2: beyond[k] = x > xmax; break;
        default: beyond[k] = y > ymax; break;
      }
    }
    switch (edge) {
      case 0:
        ax = xmin;
        ay = ymin;
        bx = xmin;
        by = ymax;
        break;
      case 1:
        ax = xmin;
        ay = ymin;
        bx = xmax;
        by = ymin;
        break;
      case 2:
        ax = xmax;
        ay = ymin;
        bx = xmax;
        by = ymax;
        break;
      default:
        ax = xmin;
        ay = ymax;
        bx = xmax;
        by = ymax;
        break;
    }
    if (beyond[0] && beyond[1]) {
      if (clamp) continue;
      return -1;
    }
    if (!beyond[0] && !beyond[1]) continue;
    const int k = beyond[0] ? 0 : 1;
    double cx, cy;
    if (SGE_InterLinLin_02(ax, ay, bx, by, e[0][0], e[0][1], e[1][0], e[1][1], &cx, &cy) > 0) {
      e[k][0] = cx;
      e[k][1] = cy;
      moved |= k == 0 ? 1 : 2;
    }
  }
  *x1 = e[0][0];
  *y1 = e[0][1];
  *x2 = e[1][0];
  *y2 = e[1][1];
  return moved;
}

void ClampCoord(double lo, double hi, double* v) {
  if (*v < lo - 0.001)
    *v = lo;
  else if (*v > hi + 0.001)
    *v = hi;
}

}  // namespace

int GEO_ClipLinRect(double xmin, double ymin, double xmax, double ymax, double* x1, double* y1, double* x2,
                    double* y2) {
  return ClipPass(xmin, ymin, xmax, ymax, x1, y1, x2, y2, false);
}

int GEO_ClipLinRectClamp(double xmin, double ymin, double xmax, double ymax, double* x1, double* y1, double* x2,
                         double* y2) {
  const int moved = ClipPass(xmin, ymin, xmax, ymax, x1, y1, x2, y2, true);
  ClampCoord(xmin, xmax, x1);
  ClampCoord(xmin, xmax, x2);
  ClampCoord(ymin, ymax, y1);
  ClampCoord(ymin, ymax, y2);
  return moved;
}
