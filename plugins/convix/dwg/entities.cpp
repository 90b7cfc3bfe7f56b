#include "plugins/convix/dwg/entities.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/dxf/bulge.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/maps.h"

namespace {

constexpr double kTurn = 6.283185307;
constexpr double kTiny = 0.0001;

double Radians(double degrees) { return degrees / 360.0 * kTurn; }

enum class ColourRule { Shared, LayerAlways };
enum class StyleRule { Shared, Own };

short ColourOf(const CDB_COMMON_ENTITY_type& e, const DWGentityOwner& owner, ColourRule rule) {
  if (e.color == 256) return DWGlayerColorOf(e.layer);
  if (e.color == -1)
    return rule == ColourRule::LayerAlways || owner.Object == 0 ? DWGlayerColorOf(e.layer) : owner.BlockColor;
  return DWGcolorFromNumber(e.color);
}

short StyleOf(const CDB_COMMON_ENTITY_type& e, StyleRule rule) {
  int lineType = e.ltype;
  // 256 stands for "by layer" only in a drawing of no line type at that
  // position: one of more line types numbers its 257th 256, and its
  // entities would take their layer's line type in place of their own.
  const bool byLayer = lineType == -1 || (lineType == 256 && !DWGhasLineTypeAt(256));
  if (rule == StyleRule::Shared && byLayer) lineType = DWGlayerLineTypeOf(e.layer);
  return DWGlineStyleOf(static_cast<short>(lineType));
}

// Colour, line style, layer and owner resolved, one primitive made current
// in them; false when none could be made.
bool StartPrim(short colour, short style, short layer, const DWGentityOwner& owner, short back = -1) {
  CLI_SetCurLayer(static_cast<LONG>(DWGlayerIndexOf(layer)));
  const bool placing = DXF_ConvertState.EntryMode == 3 && owner.Object == 0;
  CLI_SetCurObject(static_cast<LONG>(placing ? DXF_ConvertState.PlacementObject : owner.Object));
  const LONG prim = CLI_InsertPrim();
  if (prim < 0 || CLI_SetCurPrim(prim) != 0) return false;
  CLI_SetColor(colour);
  if (back >= 0) CLI_SetBack(back);
  CLI_SetLStyle(style);
  return true;
}

bool Start(const CDB_COMMON_ENTITY_type& e, const DWGentityOwner& owner, ColourRule colour = ColourRule::Shared,
           StyleRule style = StyleRule::Shared) {
  return StartPrim(ColourOf(e, owner, colour), StyleOf(e, style), e.layer, owner);
}

void Segment(const double ends[4]) { CLI_DrawLine(ends[0], ends[1], ends[2], ends[3]); }

}  // namespace

void DWGconvertLine(CDB_ENTITY* entity, const DWGentityOwner& owner) {
  const CDB_LINE_ENTITY_type& l = entity->line;
  if (Start(l, owner, ColourRule::LayerAlways)) CLI_DrawLine(l.start[0], l.start[1], l.end[0], l.end[1]);
}

void DWGconvertPoint(CDB_ENTITY* entity, const DWGentityOwner& owner) {
  const CDB_POINT_ENTITY_type& p = entity->point;
  if (Start(p, owner, ColourRule::Shared, StyleRule::Own)) CLI_DrawPoint(p.point[0], p.point[1]);
}

void DWGconvertCircle(CDB_ENTITY* entity, const DWGentityOwner& owner) {
  const CDB_CIRCLE_ENTITY_type& c = entity->circle;
  if (Start(c, owner)) CLI_DrawCircle(c.center[0], c.center[1], c.radius);
}

void DWGconvertArc(CDB_ENTITY* entity, const DWGentityOwner& owner) {
  const CDB_ARC_ENTITY_type& a = entity->arc;
  const double s = Radians(a.start_angle), e = Radians(a.end_angle);
  const double sweep = s > e ? e - s + kTurn : e - s;
  if (Start(a, owner)) CLI_DrawArc(a.center[0], a.center[1], a.radius, s, e, sweep);
}

void DWGconvertSolid(CDB_ENTITY* entity, const DWGentityOwner& owner) {
  const CDB_SOLID_ENTITY_type& s = entity->solid;
  const short colour = ColourOf(s, owner, ColourRule::Shared);
  if (!StartPrim(colour, StyleOf(s, StyleRule::Shared), s.layer, owner, colour)) return;
  // First, second, fourth, third corner: the order that makes the outline.
  CLI_DrawMove(s.corner1[0], s.corner1[1]);
  CLI_DrawLine(s.corner2[0], s.corner2[1]);
  CLI_DrawLine(s.corner4[0], s.corner4[1]);
  CLI_DrawLine(s.corner3[0], s.corner3[1]);
  if (s.corner3[0] != s.corner1[0] || s.corner3[1] != s.corner1[1]) CLI_DrawLine(s.corner1[0], s.corner1[1]);
}

void DWGconvertTrace(CDB_ENTITY* entity, const DWGentityOwner& owner) {
  const CDB_TRACE_ENTITY_type& t = entity->trace;
  const double x1 = (t.corner1[0] + t.corner2[0]) / 2, y1 = (t.corner1[1] + t.corner2[1]) / 2;
  const double x2 = (t.corner3[0] + t.corner4[0]) / 2, y2 = (t.corner3[1] + t.corner4[1]) / 2;
  // The width: the second corner's distance from the line through the first and the third.
  const double ax = t.corner3[0] - t.corner1[0], ay = t.corner3[1] - t.corner1[1];
  const double length = std::hypot(ax, ay);
  const double width = length > 0
                           ? std::fabs(ax * (t.corner2[1] - t.corner1[1]) - ay * (t.corner2[0] - t.corner1[0])) / length
                           : std::hypot(t.corner2[0] - t.corner1[0], t.corner2[1] - t.corner1[1]);
  const short style = DXF_TraceStyle(width);
  if (StartPrim(ColourOf(t, owner, ColourRule::Shared), style, t.layer, owner)) CLI_DrawLine(x1, y1, x2, y2);
}

void DWGconvertEllipse(CDB_ENTITY* entity, const DWGentityOwner& owner) {
  const CDB_ELLIPSE_ENTITY_type& el = entity->ellipse;
  const double ratio = el.ratio;
  const double e = ratio >= 0 && ratio <= 1 ? std::sqrt(1 - ratio * ratio) : 0;
  double sweep = el.end_param - el.start_param;
  if (el.end_param < el.start_param) sweep += kTurn;
  // A file's full turn (2 pi to the double's digits) is the plan's: the
  // plan's arcs sweep no further than its turn.
  sweep = std::min(sweep, kTurn);
  if (!Start(el, owner)) return;
  if (std::fabs(sweep) < 0.001)
    CLI_DrawEllipse(el.center[0], el.center[1], el.major_axis[0], el.major_axis[1], e);
  else
    CLI_DrawEllipseArc(el.center[0], el.center[1], el.major_axis[0], el.major_axis[1], el.start_param, sweep, e);
}

void DWGconvertSpline(CDB_ENTITY* entity, const DWGentityOwner& owner) {
  const CDB_SPLINE_ENTITY_type& sp = entity->spline;
  const int n = sp.fit_count;
  // A spline of control points only, or a record without its points, gives nothing.
  if (n <= 2 || !sp.fit_points) return;
  if (!Start(sp, owner)) return;
  std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    xs[static_cast<size_t>(i)] = sp.fit_points[3 * i];
    ys[static_cast<size_t>(i)] = sp.fit_points[3 * i + 1];
  }
  if (n <= 100) {
    CLI_DrawSpline(n, xs.data(), ys.data());
    return;
  }
  CLI_DrawMove(xs[0], ys[0]);
  for (size_t i = 1; i < xs.size(); ++i) CLI_DrawLine(xs[i], ys[i]);
}

bool DWGxlineEnds(double x0, double y0, double dx, double dy, bool ray, double ends[4]) {
  const bool flatX = std::fabs(dx) < kTiny, flatY = std::fabs(dy) < kTiny;
  if (flatX && flatY) return false;
  const double w = DXF_ConvertState.PaperWidth / 2, h = DXF_ConvertState.PaperLength / 2;
  // The ends run from the paper's low edge to its high one; a nearly
  // horizontal or vertical line keeps its base point's other coordinate.
  if (flatY) {
    ends[0] = -w, ends[1] = y0, ends[2] = w, ends[3] = y0;
  } else if (flatX) {
    ends[0] = x0, ends[1] = -h, ends[2] = x0, ends[3] = h;
  } else {
    const double bx = (-h - y0) * dx / dy + x0, tx = (h - y0) * dx / dy + x0;
    const double ly = (-w - x0) * dy / dx + y0, ry = (w - x0) * dy / dx + y0;
    std::vector<std::pair<double, double>> at;
    // A corner met by two edges is one end (the line then leaves by another
    // edge), even where rounding puts the two crossings a few bits apart.
    auto add = [&at](double x, double y) {
      if (at.size() == 1 && std::fabs(at[0].first - x) < kTiny && std::fabs(at[0].second - y) < kTiny) return;
      if (at.size() < 2) at.push_back({x, y});
    };
    if (bx >= -w && bx <= w) add(bx, -h);
    if (tx >= -w && tx <= w) add(tx, h);
    if (ly >= -h && ly <= h) add(-w, ly);
    if (ry >= -h && ry <= h) add(w, ry);
    if (at.size() < 2) {
      const double lr = std::hypot(2 * w, ry - ly), bt = std::hypot(tx - bx, 2 * h);
      at = bt < lr ? std::vector<std::pair<double, double>>{{bx, -h}, {tx, h}}
                   : std::vector<std::pair<double, double>>{{-w, ly}, {w, ry}};
    }
    ends[0] = at[0].first, ends[1] = at[0].second, ends[2] = at[1].first, ends[3] = at[1].second;
  }
  if (!ray) return true;
  // The ray keeps the end its direction points to and starts at its base.
  const double along0 = (ends[0] - x0) * dx + (ends[1] - y0) * dy;
  const double along1 = (ends[2] - x0) * dx + (ends[3] - y0) * dy;
  if (along0 >= along1)
    ends[2] = x0, ends[3] = y0;
  else
    ends[0] = x0, ends[1] = y0;
  return true;
}

void DWGconvertRay(CDB_ENTITY* entity, const DWGentityOwner& owner) {
  const CDB_RAY_ENTITY_type& r = entity->ray;
  double ends[4];
  if (DWGxlineEnds(r.point[0], r.point[1], r.direction[0], r.direction[1], true, ends) && Start(r, owner))
    Segment(ends);
}

void DWGconvertXline(CDB_ENTITY* entity, const DWGentityOwner& owner) {
  const CDB_XLINE_ENTITY_type& x = entity->xline;
  double ends[4];
  if (DWGxlineEnds(x.point[0], x.point[1], x.direction[0], x.direction[1], false, ends) && Start(x, owner))
    Segment(ends);
}

void DWGconvertMline(CDB_ENTITY* entity, const DWGentityOwner& owner) {
  const CDB_MLINE_ENTITY_type& m = entity->mline;
  const int n = m.vertex_count;
  // A record without its vertices gives nothing.
  if (n <= 1 || !m.vertex_data) return;
  const auto* v = static_cast<const CDB_MLINE_VERTEX_type*>(m.vertex_data);
  if (!Start(m, owner)) return;
  constexpr double kSide = 50.0;
  // Where each side's parallel starts: the segment's own offset start on the
  // first segment, the previous parallel's end after it.
  double sx[3] = {}, sy[3] = {};
  for (int i = 0; i + 1 < n; ++i) {
    const double* a = v[i].vertex;
    const double* b = v[i + 1].vertex;
    for (int side = 1; side <= 2; ++side) {
      double x1, y1, x2, y2;
      SGE_PosLeaveLin_02(a[0], a[1], b[0], b[1], kSide, side, &x1, &y1, &x2, &y2);
      if (i == 0) sx[side] = x1, sy[side] = y1;
      if (i + 2 < n) {
        const double* c = v[i + 2].vertex;
        double x3, y3, x4, y4, mx, my;
        SGE_PosLeaveLin_02(b[0], b[1], c[0], c[1], kSide, side, &x3, &y3, &x4, &y4);
        // Straight on, the parallels meet nowhere: the offset vertex itself.
        if (SGE_InterLinLin_02(x1, y1, x2, y2, x3, y3, x4, y4, &mx, &my) > 0) x2 = mx, y2 = my;
      }
      CLI_DrawWLine(sx[side], sy[side], x2, y2);
      sx[side] = x2, sy[side] = y2;
    }
  }
}

bool DWGtakesVertex(short runFlags, short vertexFlags) {
  if (runFlags == 2) return vertexFlags == 1;
  if (runFlags == 4) return vertexFlags == 8;
  return true;
}

void DWGdrawPolyline(const DWGpolylineRun& run, const DWGvertex* vertices, int count, const DWGentityOwner& owner) {
  if (!vertices || count <= 0) return;
  CDB_COMMON_ENTITY_type e{};
  e.color = run.Color;
  e.ltype = run.LineType;
  e.layer = static_cast<int16_t>(run.Layer);
  if (!Start(e, owner)) return;
  std::vector<DXF_Vertex> v;
  v.reserve(static_cast<size_t>(count) + 1);
  for (int i = 0; i < count; ++i) v.push_back({vertices[i].X, vertices[i].Y, vertices[i].Bulge});
  if (run.Flags == 1) v.push_back(v.front());
  double offset[2] = {0, 0};
  bool stroke = false;
  for (size_t i = 0; i < v.size(); ++i) {
    if (stroke)
      CLI_DrawLine(v[i].X, v[i].Y);
    else if (std::fabs(v[i].Bulge) <= kTiny)
      CLI_DrawMove(v[i].X, v[i].Y), stroke = true;
    if (std::fabs(v[i].Bulge) > kTiny && i + 1 < v.size()) {
      DXF_DrawBulgeArc(&v[i], &v[i + 1], offset);
      stroke = false;
    }
  }
}
