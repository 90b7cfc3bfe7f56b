/*
 * Grows a box from points and circles: Reach picks the values of an output element that Add takes,
 * and the first finite one sets the box instead of widening it.
 */
#include "plugins/convix/extent.h"

#include <algorithm>
#include <cmath>

void CVX_Extent::Add(double x, double y, double r) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return;
  r = std::fabs(r);
  if (!any) {
    x1 = x - r, y1 = y - r, x2 = x + r, y2 = y + r;
    any = true;
    return;
  }
  x1 = std::min(x1, x - r), y1 = std::min(y1, y - r);
  x2 = std::max(x2, x + r), y2 = std::max(y2, y + r);
}

void CVX_Extent::Reach(int kind, const double* d) {
  switch (kind) {
    case 1: case 2: case 5: case 6: case 9: case 10: case 13: Add(d[0], d[1]); break;
    case 3: case 4: Add(d[0], d[1], d[2]); break;
    // A major axis of (3, 4) gives a radius of 5.
    case 11: case 12: Add(d[0], d[1], std::hypot(d[2], d[3])); break;
    default: break;
  }
}
