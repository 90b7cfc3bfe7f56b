// XLINE and RAY, clipped to the paper laid round the drawing offset, and
// SPLINE, drawn through its control points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/primdata.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/maps.h"

namespace {

// The base point and direction of an XLINE or RAY. Both start at zero, so a record without a
// direction is turned down by Clip and draws nothing.
struct Construction {
  DXF_EntityTexts t;
  double p[2] = {0, 0}, d[2] = {0, 0};
};

Construction ReadConstruction(FILE* file) {
  Construction c;
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    switch (code) {
      case 10: c.p[0] = DXF_Double(value); break;
      case 20: c.p[1] = DXF_Double(value); break;
      case 11: c.d[0] = DXF_Double(value); break;
      case 21: c.d[1] = DXF_Double(value); break;
      default: c.t.Take(code, value);
    }
  }
  return c;
}

// The two ends of the line on the paper's edges, ordered as the ray needs
// them (by x, by y for a near-vertical line); false for a null direction.
bool Clip(const Construction& c, double* a, double* b, bool* vertical) {
  const double dx = c.d[0], dy = c.d[1], px = c.p[0], py = c.p[1];
  if (std::fabs(dx) < 0.0001 && std::fabs(dy) < 0.0001) return false;
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  // The paper is centred on the drawing offset: with offset 0 and a width of 420 its edges lie at
  // -210 and 210.
  const double l = ox - DXF_ConvertState.PaperWidth / 2, r = ox + DXF_ConvertState.PaperWidth / 2;
  const double bt = oy - DXF_ConvertState.PaperLength / 2, tp = oy + DXF_ConvertState.PaperLength / 2;
  *vertical = false;
  if (std::fabs(dy) < 0.0001) {
    a[0] = l, a[1] = py, b[0] = r, b[1] = py;
  } else if (std::fabs(dx) < 0.0001) {
    a[0] = px, a[1] = bt, b[0] = px, b[1] = tp;
    *vertical = true;
  } else {
    // Where the endless line crosses the bottom, top, left and right edge lines. The
    // near-horizontal and near-vertical cases are handled above, so neither division is by a value
    // close to zero.
    const double hits[4][2] = {{px + (bt - py) * dx / dy, bt},
                               {px + (tp - py) * dx / dy, tp},
                               {l, py + (l - px) * dy / dx},
                               {r, py + (r - px) * dy / dx}};
    const double* found[2] = {nullptr, nullptr};
    int n = 0;
    for (int i = 0; i < 4 && n < 2; ++i) {
      // A hit counts only within the edge itself. On paper 420 by 297 round (0,0), a line through
      // the centre at 45 degrees meets bottom and top at x -148.5 and 148.5, inside the sides, and
      // the search ends with those two.
      const bool counts = i < 2 ? hits[i][0] >= l && hits[i][0] <= r : hits[i][1] >= bt && hits[i][1] <= tp;
      // A corner met twice is one end, even where rounding puts the two
      // hits a few bits apart (a unit direction through a corner).
      if (counts &&
          !(n == 1 && std::fabs(found[0][0] - hits[i][0]) < 0.0001 && std::fabs(found[0][1] - hits[i][1]) < 0.0001))
        found[n++] = hits[i];
    }
    // The line misses the paper or only touches a corner. It is still drawn, between the pair of
    // opposite edge lines whose hits lie closer together: on that paper a 45 degree line through
    // (500,0) spans about 420 from bottom to top but 594 from side to side, so bottom and top are
    // used.
    if (n < 2) {
      const double v = std::hypot(hits[0][0] - hits[1][0], hits[0][1] - hits[1][1]);
      const double h = std::hypot(hits[2][0] - hits[3][0], hits[2][1] - hits[3][1]);
      found[0] = v < h ? hits[0] : hits[2];
      found[1] = v < h ? hits[1] : hits[3];
    }
    std::memcpy(a, found[0], 2 * sizeof(double));
    std::memcpy(b, found[1], 2 * sizeof(double));
  }
  const int k = *vertical ? 1 : 0;
  // From here a has the smaller coordinate along the line's main axis, which DXF_ReadRay relies on
  // to choose the end its direction points to.
  if (a[k] > b[k]) std::swap(a[0], b[0]), std::swap(a[1], b[1]);
  return true;
}

// Negates mirrored axes, then converts without mirror flags.
void NegatingChain(double* s, const DXF_InsertRec* start) {
  // Works from the innermost insert outwards. With ScaleX -2 an x of 3 becomes -3 and is then
  // converted with a scale of 2. Clearing Outer in the copy keeps each conversion to one level, as
  // this loop does the climbing; the insert itself is not changed.
  for (const DXF_InsertRec* r = start; r; r = r->Outer) {
    if (r->ScaleX < 0) s[0] = -s[0], s[2] = -s[2];
    if (r->ScaleY < 0) s[1] = -s[1], s[3] = -s[3];
    DXF_InsertRec plain = *r;
    plain.ScaleX = std::fabs(r->ScaleX);
    plain.ScaleY = std::fabs(r->ScaleY);
    plain.Outer = nullptr;
    DXF_TransformChain(PRIMDATA_LINE, s, 4, &plain);
  }
}

void Segment(int mode, void* parent, long object, Construction& c, double* s) {
  // Tested before any block transform, on the clipped ends and, for a ray, its base point.
  for (int i = 0; i < 4; ++i)
    if (std::fabs(s[i]) > 1e13) return;
  if (std::fabs(s[0] - s[2]) < 0.0001 && std::fabs(s[1] - s[3]) < 0.0001) return;
  DXF_EntityTexts& t = c.t;
  if (mode == DXF_READ_ANON || mode == DXF_READ_ANON_INSERT) {
    DXF_AnonBlock* block = static_cast<DXF_AnonBlock*>(parent);
    if (!block) return;
    // An anonymous block without an insert leaves the points as they are, since the chain is then
    // empty.
    if (mode == DXF_READ_ANON_INSERT) NegatingChain(s, block->Insert);
    return DXF_KeepLine(block, t, s);
  }
  if (!DXF_GetConvertedLayers()) return;
  DXF_ConvertedLayer* layer = nullptr;
  int color = 0;
  if (mode == DXF_READ_INSERT) {
    DXF_InsertRec* insert = DXF_InsertOf(parent);
    if (!insert) return;
    NegatingChain(s, insert);
    // On layer "0" the insert's layer decides line type and colour; on a named layer only a
    // BYLAYER colour is looked up here.
    if (DXF_FieldIs(t.Layer, "0")) {
      layer = DXF_FindConvertedLayerField(insert->Layer);
      if (!layer) return;
      DXF_CopyField(t.LineType, layer->LineType);
      t.LineTypeGiven = true;
      color = layer->Color;
    } else {
      layer = DXF_FindConvertedLayerField(t.Layer);
      if (!layer) return;
      color = DXF_FieldIs(t.Color, "BYLAYER") ? layer->Color : DXF_Int(t.Color);
    }
  } else {
    layer = DXF_FindConvertedLayerField(t.Layer);
    if (!layer) return;
    if (DXF_FieldIs(t.LineType, "BYBLOCK")) std::strcpy(t.LineType, "CONTINUOUS");
    if (DXF_FieldIs(t.LineType, "BYLAYER")) DXF_CopyField(t.LineType, layer->LineType);
    color = DXF_ColorNumber(t.Color, layer);
    if (!DXF_MakeCurrent(layer, true)) return;
  }
  // A colour of -1 stands for the layer's own and must be replaced before it is mapped to a
  // project colour.
  if (color == -1) color = layer->Color;
  if (!DXF_StartPrim(object, DXF_ProjectColor(color), nullptr)) return;
  DXF_SetLineStyleField(DXF_EffectiveLineType(t, layer), false);
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  CLI_DrawLine(s[0] - ox, s[1] - oy, s[2] - ox, s[3] - oy);
}

}  // namespace

void DXF_ReadXline(int mode, FILE* file, void* parent, long object) {
  Construction c = ReadConstruction(file);
  double a[2], b[2];
  bool vertical = false;
  if (!Clip(c, a, b, &vertical)) return;
  // The order of the ends does not matter to a line that runs both ways, so the vertical flag goes
  // unused.
  double s[4] = {a[0], a[1], b[0], b[1]};
  Segment(mode, parent, object, c, s);
}

void DXF_ReadRay(int mode, FILE* file, void* parent, long object) {
  Construction c = ReadConstruction(file);
  double a[2], b[2];
  bool vertical = false;
  if (!Clip(c, a, b, &vertical)) return;
  // A ray pointing to smaller x, or smaller y if near-vertical, runs from end a to its base point;
  // otherwise from the base point to end b. With base (10,0), direction (-1,0) and a left edge at
  // -210 it spans -210 to 10.
  const bool back = vertical ? c.d[1] < 0 : c.d[0] < 0;
  double s[4];
  if (back)
    s[0] = a[0], s[1] = a[1], s[2] = c.p[0], s[3] = c.p[1];
  else
    s[0] = c.p[0], s[1] = c.p[1], s[2] = b[0], s[3] = b[1];
  Segment(mode, parent, object, c, s);
}

void DXF_ReadSpline(int mode, FILE* file, void* parent, long object) {
  if (!DXF_GetOptions()) return;
  DXF_EntityTexts t;
  static std::vector<double> keptX, keptY, keptFitX, keptFitY;
  std::vector<double>& xs = DXF_Scratch(keptX);
  std::vector<double>& ys = DXF_Scratch(keptY);
  std::vector<double>& fx = DXF_Scratch(keptFitX);
  std::vector<double>& fy = DXF_Scratch(keptFitY);
  // x and y are counted apart, so a point's two groups need not stand next to each other.
  size_t ix = 0, iy = 0, jx = 0, jy = 0;
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    switch (code) {
      case 73: {
        // Every control point takes at least its two pairs.
        long n = DXF_Int(value);
        // The same bound as for multilines: a count the rest of the file could not hold becomes 0,
        // and the points after it are then ignored.
        if (n < 0 || n > CVX_FileBytesLeft(file) / 8) n = 0;
        xs.assign(static_cast<size_t>(n), 0.0);
        ys.assign(static_cast<size_t>(n), 0.0);
        ix = iy = 0;
        break;
      }
      case 10:
        if (ix < xs.size()) xs[ix++] = DXF_Double(value);
        break;
      case 20:
        if (iy < ys.size()) ys[iy++] = DXF_Double(value);
        break;
      case 74: {
        long n = DXF_Int(value);
        if (n < 0 || n > CVX_FileBytesLeft(file) / 8) n = 0;
        fx.assign(static_cast<size_t>(n), 0.0);
        fy.assign(static_cast<size_t>(n), 0.0);
        jx = jy = 0;
        break;
      }
      case 11:
        if (jx < fx.size()) fx[jx++] = DXF_Double(value);
        break;
      case 21:
        if (jy < fy.size()) fy[jy++] = DXF_Double(value);
        break;
      case 8:
      case 6:
      case 62: t.Take(code, value); break;
    }
  }
  // The points a spline passes through, when the record gives them all,
  // are the points of the spline drawn: its control points lie off the
  // curve, but for its ends.
  if (fx.size() >= 2 && jx == fx.size() && jy == fy.size()) {
    xs.swap(fx);
    ys.swap(fy);
  }
  DXF_ConvertedLayer* layer = DXF_ResolveLayerQuietly(t.Layer);
  const size_t n = xs.size();
  // A spline needs two points.
  if (n < 2) return;
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  int color = 0;
  if (mode == DXF_READ_INSERT) {
    DXF_InsertRec* insert = DXF_InsertOf(parent);
    if (!insert) return;
    for (size_t i = 0; i < n; ++i) {
      double pt[2] = {xs[i], ys[i]};
      DXF_TransformChain(PRIMDATA_POINT, pt, 2, insert);
      // The block transform needs file coordinates, so the offset comes off afterwards. Both
      // branches leave the points relative to the offset, and the drawing calls below must not
      // subtract it again.
      xs[i] = pt[0] - ox, ys[i] = pt[1] - oy;
    }
    layer = DXF_FindConvertedLayerField(insert->Layer);
    if (!layer) return;
    if (DXF_FieldIs(t.Layer, "0") || DXF_FieldIs(t.LineType, "BYBLOCK")) {
      DXF_CopyField(t.LineType, layer->LineType);
      t.LineTypeGiven = true;
      color = layer->Color;
    } else {
      color = DXF_FieldIs(t.Color, "BYLAYER") ? layer->Color : DXF_Int(t.Color);
    }
  } else {
    for (size_t i = 0; i < n; ++i) xs[i] -= ox, ys[i] -= oy;
    if (!layer) return;
    if (DXF_FieldIs(t.LineType, "BYBLOCK")) std::strcpy(t.LineType, "CONTINUOUS");
    if (DXF_FieldIs(t.LineType, "BYLAYER")) DXF_CopyField(t.LineType, layer->LineType);
    color = DXF_ColorNumber(t.Color, layer);
    if (!DXF_MakeCurrent(layer, true)) return;
  }
  if (color == -1) color = layer->Color;
  if (!DXF_StartPrim(object, DXF_ProjectColor(color), nullptr)) return;
  DXF_SetLineStyleField(DXF_EffectiveLineType(t, layer), false);
  // Up to 100 points are drawn as one spline. From 101 on they are joined by straight lines, so
  // 101 points give a move and 100 lines.
  if (n < 101) {
    CLI_DrawSpline(static_cast<LONG>(n), xs.data(), ys.data());
    return;
  }
  CLI_DrawMove(xs[0], ys[0]);
  for (size_t i = 1; i < n; ++i) CLI_DrawLine(xs[i], ys[i]);
}
