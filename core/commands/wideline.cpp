/*
 * Reduces a pair of edges to a centre line, two widths and a side, and builds edges back from
 * that. Only midpoints and widths survive the reduction, so rebuilt edges run parallel to the
 * centre line with square ends. The chain drawing rebuilds each segment's edges and its
 * neighbours', then moves ends to their crossings.
 */
#include "core/commands/wideline.h"

#include <cmath>

#include "core/api/primdata.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"

namespace {

constexpr double kSmall = 0.001;

bool Same(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) <= kSmall && std::fabs(ay - by) <= kSmall;
}
double Length(const double* c) { return std::hypot(c[2] - c[0], c[3] - c[1]); }

}  // namespace

bool EDT_WideSegmentOf(const double* a, const double* b, EDT_WideSegment* out) {
  if (Same(a[0], a[1], b[0], b[1]) || Same(a[2], a[3], b[2], b[3])) return false;
  EDT_WideSegment s;
  s.c[0] = (a[0] + b[0]) / 2, s.c[1] = (a[1] + b[1]) / 2;
  s.c[2] = (a[2] + b[2]) / 2, s.c[3] = (a[3] + b[3]) / 2;
  double fx, fy;
  SGE_LengthLinPnt_02(a[0], a[1], a[2], a[3], b[0], b[1], &s.width, &fx, &fy);
  SGE_LengthLinPnt_02(b[0], b[1], b[2], b[3], a[2], a[3], &s.widthEnd, &fx, &fy);
  // Positive when the first edge starts left of the centre line: edges (0,1)-(10,1) and
  // (0,-1)-(10,-1) give 10, so side 1.
  const double cross = (s.c[2] - s.c[0]) * (a[1] - s.c[1]) - (s.c[3] - s.c[1]) * (a[0] - s.c[0]);
  s.side = cross >= 0 ? 1 : -1;
  *out = s;
  return true;
}

void EDT_WideEdge(const EDT_WideSegment& s, int edge, bool atEnd, double* e) {
  const double* c = s.c;
  const double dx = c[2] - c[0], dy = c[3] - c[1], len = std::hypot(dx, dy);
  // A centre line of no length gets a zero normal, so both edges fall on it instead of dividing by
  // zero.
  const double nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 0;
  const double h = (edge == 0 ? s.side : -s.side) * (atEnd ? s.widthEnd : s.width) / 2;
  e[0] = c[0] + nx * h, e[1] = c[1] + ny * h, e[2] = c[2] + nx * h, e[3] = c[3] + ny * h;
}

void EDT_DrawWideChain(const std::vector<EDT_WideSegment>& chain, bool lastAtEnd) {
  // The segments that are drawn, with the breaks between them.
  std::vector<const EDT_WideSegment*> kept;
  for (const EDT_WideSegment& s : chain)
    if (s.brk || Length(s.c) >= kSmall) kept.push_back(&s);
  for (size_t i = 0; i < kept.size(); ++i) {
    const EDT_WideSegment& s = *kept[i];
    if (s.brk) continue;
    const bool last = i + 1 == kept.size() || kept[i + 1]->brk;
    const bool atEnd = lastAtEnd && last;
    const EDT_WideSegment* prev = i > 0 && !kept[i - 1]->brk ? kept[i - 1] : nullptr;
    const EDT_WideSegment* next = !last ? kept[i + 1] : nullptr;
    for (int edge = 0; edge < 2; ++edge) {
      double e[4], own[4];
      EDT_WideEdge(s, edge, atEnd, own);
      for (int k = 0; k < 4; ++k) e[k] = own[k];
      double x, y, o[4];
      if (prev) {
        // The previous segment is never the last of its run, so its start width applies.
        EDT_WideEdge(*prev, edge, false, o);
        const int r = SGE_InterLinLin_02(o[0], o[1], o[2], o[3], own[0], own[1], own[2], own[3], &x, &y);
        if (r > 0 && r != 9) e[0] = x, e[1] = y;
      }
      if (next) {
        // The neighbour must use the width it will itself be drawn with, or the two sides of the
        // corner would not meet.
        const bool nextAtEnd = lastAtEnd && (i + 2 == kept.size() || kept[i + 2]->brk);
        EDT_WideEdge(*next, edge, nextAtEnd, o);
        const int r = SGE_InterLinLin_02(own[0], own[1], own[2], own[3], o[0], o[1], o[2], o[3], &x, &y);
        if (r > 0 && r != 9) e[2] = x, e[3] = y;
      }
      if (Same(e[0], e[1], e[2], e[3])) continue;
      double d[7] = {e[0], e[1], e[2], e[3], 0, 0, 0};
      CLI_DrawPrim(3, d, nullptr);
    }
  }
}
