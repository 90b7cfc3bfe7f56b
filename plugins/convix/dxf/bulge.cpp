/*
 * Reads polyline vertices and draws the run of lines and arcs they describe. DXF_DrawBulgePolyline
 * walks the vertices with a pen that is up or down and hands the segment after a bulged vertex to
 * DXF_DrawBulgeArc, which turns chord and bulge into centre, radius and angles. Both add the
 * offset to the raw vertices themselves, so a caller must not shift them first.
 */
#include "plugins/convix/dxf/bulge.h"

#include <cmath>
#include <utility>

#include "core/api/drawing.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "plugins/convix/dxf/reader.h"

namespace {
constexpr double kTwoPi = 6.283185307;
}

int DXF_ReadVertex(FILE* file, DXF_Vertex* vertex, int polylineFlags) {
  if (!vertex) return -1;
  *vertex = DXF_Vertex{0, 0, 0};
  int code = 0;
  char value[kDxfValueSize];
  const char* text = value;
  while (DXF_ReadGroup(file, 0, &code, value, &text) == 0) {
    if (code == 10)
      vertex->X = DXF_DoubleOf(text, value);
    else if (code == 20)
      vertex->Y = DXF_DoubleOf(text, value);
    else if (code == 42)
      vertex->Bulge = DXF_DoubleOf(text, value);
    else if (code == 70) {
      const int flags = DXF_Int(value);
      if ((polylineFlags == 2 && flags != 1) || (polylineFlags == 4 && flags != 8)) return -1;
    }
  }
  return 0;
}

DXF_Vertex DXF_PenUp() { return DXF_Vertex{0, 0, std::nan("")}; }

void DXF_DrawBulgePolyline(DXF_Vertex* v, int count, double* offset) {
  if (!v || count <= 0) return;
  const double ox = offset ? offset[0] : 0.0, oy = offset ? offset[1] : 0.0;
  bool down = false;
  for (int i = 0; i < count; ++i) {
    // A break between the edges of a mesh: the pen is lifted.
    if (std::isnan(v[i].Bulge)) {
      down = false;
      continue;
    }
    const double x = v[i].X + ox, y = v[i].Y + oy;
    if (std::fabs(v[i].Bulge) < 0.000001) {
      if (!down) {
        CLI_DrawMove(x, y);
        down = true;
      } else {
        CLI_DrawLine(x, y);
      }
      continue;
    }
    // A line already under way must reach this vertex before the arc leaves it.
    if (down) CLI_DrawLine(x, y);
    if (i + 1 < count) DXF_DrawBulgeArc(&v[i], &v[i + 1], offset);
    // The arc is a piece of its own, so the next vertex begins with a move.
    down = false;
  }
}

void DXF_DrawBulgeArc(DXF_Vertex* start, DXF_Vertex* end, double* offset) {
  if (!start || !end) return;
  const double ox = offset ? offset[0] : 0.0, oy = offset ? offset[1] : 0.0;
  double b = start->Bulge;
  double p1[2] = {start->X + ox, start->Y + oy}, p2[2] = {end->X + ox, end->Y + oy};
  if (b < -0.000001) {
    // The same arc, traced counter-clockwise from the end point.
    std::swap(p1[0], p2[0]);
    std::swap(p1[1], p2[1]);
    b = -b;
  }
  if (!std::isfinite(b)) return;
  const double theta = 4.0 * std::atan(b);
  double len = 0, d[2] = {0, 0}, u[2] = {0, 0};
  if (SGE_VectorPntPnt_02(p1, p2, &len, d, u) != 0) return;
  // Half the chord over the sine of half the angle: bulge 1 and a chord of 10 give theta pi and r
  // 5.
  const double r = len / std::sin(theta / 2) / 2;
  // The centre lies on the chord's perpendicular, left of p1 to p2; past a half circle the cosine
  // is negative and puts it on the right.
  const double c[2] = {p1[0] + d[0] / 2 + std::cos(theta / 2) * r * -u[1],
                       p1[1] + d[1] / 2 + std::cos(theta / 2) * r * u[0]};
  double a1 = 0, a2 = 0;
  if (SGE_Angle2Pnt_02(const_cast<double*>(c), p1, &a1) != 0 || SGE_Angle2Pnt_02(const_cast<double*>(c), p2, &a2) != 0)
    return;
  double sweep = a2 - a1;
  if (a2 < a1) sweep += kTwoPi;
  CLI_DrawArc(c[0], c[1], r, a1, a2, sweep);
}
