// The walk over the core's output iteration and the writers that turn its
// drawing elements into POINT, LINE, CIRCLE, ARC and POLYLINE records;
// ellipses and splines leave as polylines.
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/info.h"
#include "core/api/planlayer.h"
#include "core/api/shellsvc.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_split.h"
#include "exchange/interface/cdbwrite.h"
#include "plugins/convix/dwgout/dwgexport.h"
#include "plugins/convix/maps.h"

namespace {

constexpr double kDegrees = 360.0 / 6.283185307;

DWGbyId<short> g_colourOf;

// What a prim's line style decides, asked once a style: whether it is
// written (kind 6 is not) and the colour it gives (above 0).
struct StyleFacts {
  bool read, invisible;
  short colour;
};
DWGbyId<StyleFacts> g_styleOf;

const StyleFacts& StyleOf(short styleId) {
  if (const StyleFacts* known = g_styleOf.Find(styleId)) return *known;
  CAD_LStyleStruct s{};
  StyleFacts f{false, false, 0};
  if (CLI_GetLStyle(styleId, &s) == 0) f = {true, s.LineType == 6, static_cast<short>(s.Color)};
  return g_styleOf.Put(styleId, f);
}

// The DWG colour number of a project colour, asked once per colour.
short Colour(short colourId) {
  if (const short* known = g_colourOf.Find(colourId)) return *known;
  return g_colourOf.Put(colourId, DWGnumberFromColor(colourId));
}

// The record fields of the last layer, colour and line style asked: a prim's
// entities (a polyline's vertices, a hatching's lines) all ask the same.
constexpr int kNotAsked = INT_MIN;
struct LastCommon {
  int layerId = kNotAsked, colour = kNotAsked, lineStyle = kNotAsked;
  short layer = 0, color = 0, ltype = 0;
};
LastCommon g_lastCommon;

void Common(CDB_ENTITY& e, short layerId, short colour, short lineStyle) {
  LastCommon& c = g_lastCommon;
  if (c.layerId != layerId) c.layerId = layerId, c.layer = DWGlayerIndex(layerId);
  if (c.colour != colour) c.colour = colour, c.color = Colour(colour);
  e.common.layer = c.layer;
  e.common.color = c.color;
  if (lineStyle < 0) return;
  if (c.lineStyle != lineStyle) c.lineStyle = lineStyle, c.ltype = DWGlineTypeIndex(lineStyle);
  e.common.ltype = c.ltype;
}

// The record each writer of a type fills, made from the library's default
// once a type and drawing in a run (a drawing's defaults do not change
// while it is written). Every writer of a type sets the same fields each
// time and the library takes a copy, so the record is filled in place
// rather than copied whole for every entity.
struct TypeRecord {
  short drawing = -1;
  bool known = false;
  CDB_ENTITY record;
};
constexpr short kRecordTypes = 32;  // past CDB_VERTEX, the last type written here
TypeRecord g_records[kRecordTypes];

void ForgetRecords() {
  for (TypeRecord& r : g_records) r.known = false;
  g_lastCommon = LastCommon();
}

CDB_ENTITY& Record(short drawing, short type) {
  TypeRecord& r = g_records[type];
  if (!r.known || r.drawing != drawing) {
    CDBEntityDefault(drawing, &r.record, type);
    r.drawing = drawing;
    r.known = true;
  }
  return r.record;
}

}  // namespace

void DWGaddPoint(short d, short layerId, short colour, const double* v, short block) {
  CDB_ENTITY& e = Record(d, CDB_POINT);
  Common(e, layerId, colour, -1);
  e.point.point[0] = v[0];
  e.point.point[1] = v[1];
  DWGadd(d, block, e);
}

void DWGaddLine(short d, short layerId, short colour, const double* ends, short block, short lineStyle) {
  CDB_ENTITY& e = Record(d, CDB_LINE);
  Common(e, layerId, colour, lineStyle);
  e.line.start[0] = ends[0], e.line.start[1] = ends[1], e.line.start[2] = 0;
  e.line.end[0] = ends[2], e.line.end[1] = ends[3], e.line.end[2] = 0;
  DWGadd(d, block, e);
}

namespace {

// The centre and radius of a CIRCLE or ARC record: v[0], v[1] and v[2].
template <class Round>
void Centre(Round& r, const double* v) {
  r.center[0] = v[0], r.center[1] = v[1], r.center[2] = 0;
  r.radius = v[2];
}

}  // namespace

void DWGaddCircle(short d, short layerId, short colour, const double* v, short block, short lineStyle) {
  CDB_ENTITY& e = Record(d, CDB_CIRCLE);
  Common(e, layerId, colour, lineStyle);
  Centre(e.circle, v);
  DWGadd(d, block, e);
}

void DWGaddArc(short d, short layerId, short colour, const double* v, short block, short lineStyle) {
  CDB_ENTITY& e = Record(d, CDB_ARC);
  Common(e, layerId, colour, lineStyle);
  Centre(e.arc, v);
  // DWG arcs run counter-clockwise: a clockwise one is written from its end.
  const bool ccw = v[5] > 0;
  e.arc.start_angle = (ccw ? v[3] : v[4]) * kDegrees;
  e.arc.end_angle = (ccw ? v[4] : v[3]) * kDegrees;
  DWGadd(d, block, e);
}

namespace {
const DXF_ConvOptionsRec* Options() { return DXF_GetOptions(); }
}  // namespace

// values: centre, major-axis vector, eccentricity; angles: start, sweep
// (null: the whole ellipse).
void DWGaddEllipse(short d, short layerId, short colour, const double* v, short block, const double* angles,
                   short lineStyle) {
  const bool whole = angles == nullptr;
  const DXF_ConvOptionsRec* o = Options();
  int n = o && o->Ellipse >= 3 ? o->Ellipse : 10;
  std::vector<double> x, y;
  int count = 0;
  if (whole) {
    n = std::min(n, 100000);
    x.resize(static_cast<size_t>(n) + 2);
    y.resize(x.size());
    if (SGE_SplitEllipse_02(v[0], v[1], v[2], v[3], v[4], n, x.data(), y.data()) != 0) return;
    // An odd division gives n points: the first closes the ring.
    count = n + 1;
    if (n % 2) x[static_cast<size_t>(n)] = x[0], y[static_cast<size_t>(n)] = y[0];
  } else {
    int division = std::max(2, std::min(360, n + (n % 2)));
    x.resize(static_cast<size_t>(division) + 2);
    y.resize(x.size());
    count = division;
    if (SGE_SplitEArc_02(v[0], v[1], v[2], v[3], angles[0], angles[1], v[4], &count, x.data(), y.data()) != 0) return;
  }
  std::vector<DWGvertex> run;
  for (int i = 0; i < count; ++i) run.push_back({x[static_cast<size_t>(i)], y[static_cast<size_t>(i)], 0});
  DWGaddPolyline(d, layerId, colour, run.data(), count, block, lineStyle);
}

void DWGaddSpline(short d, short layerId, short colour, const DWGvertex* run, int count, short block, short lineStyle) {
  const int n = count;
  if (n < 2) return;
  // More control points than the curve takes: the control polygon.
  if (n > SGE_SPLINE_MAX) return DWGaddPolyline(d, layerId, colour, run, n, block, lineStyle);
  const DXF_ConvOptionsRec* o = Options();
  const int m = n * (o && o->Spline >= 1 && o->Spline <= 1000 ? o->Spline : 5);
  std::vector<double> x, y, ox(static_cast<size_t>(m) + 1), oy(ox.size());
  std::vector<int> seg(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x.push_back(run[i].X), y.push_back(run[i].Y);
  if (SGE_CreateSplin_02(n, x.data(), y.data(), m, ox.data(), oy.data(), seg.data()) != 0)
    return DWGaddPolyline(d, layerId, colour, run, n, block, lineStyle);
  std::vector<DWGvertex> out;
  for (size_t i = 0; i <= static_cast<size_t>(m); ++i) out.push_back({ox[i], oy[i], 0});
  DWGaddPolyline(d, layerId, colour, out.data(), m + 1, block, lineStyle);
}

namespace {

// One primitive's pending run of vertices.
struct Run {
  std::vector<DWGvertex> points;
  bool straight = false, spline = false;
  void Clear() {
    points.clear();
    straight = spline = false;
  }
};

struct Attr {
  short layer = 0, colour = 0, style = 0;
};

void WriteStraight(short d, const Attr& a, const Run& r, short block) {
  if (!r.straight) return;
  if (r.points.size() == 2) {
    const double ends[4] = {r.points[0].X, r.points[0].Y, r.points[1].X, r.points[1].Y};
    DWGaddLine(d, a.layer, a.colour, ends, block, a.style);
  } else if (r.points.size() > 2) {
    DWGaddPolyline(d, a.layer, a.colour, r.points.data(), static_cast<int>(r.points.size()), block, a.style);
  }
}

// Writes what is pending: the spline first, then the straight run.
void Flush(short d, const Attr& a, Run& r, short block) {
  if (r.spline) DWGaddSpline(d, a.layer, a.colour, r.points.data(), static_cast<int>(r.points.size()), block, a.style);
  WriteStraight(d, a, r, block);
  r.Clear();
}

}  // namespace

int32_t DWGadd(short drawing, short block, CDB_ENTITY& e) {
  e.common.handle = nullptr;
  const int32_t r = CDBEntityAdd(drawing, block, &e);
  delete[] e.common.handle;
  e.common.handle = nullptr;
  return r;
}

void DWGaddPolyline(short d, short layerId, short colour, const DWGvertex* v, int count, short block, short lineStyle) {
  if (count < 2) return;
  const bool closed =
      std::fabs(v[0].X - v[count - 1].X) < 0.0001 && std::fabs(v[0].Y - v[count - 1].Y) < 0.0001 && count > 2;
  CDB_ENTITY& e = Record(d, CDB_POLYLINE);
  Common(e, layerId, colour, lineStyle);
  e.polyline.flags = closed ? 1 : 0;
  e.polyline.vertices_follow = 1;
  DWGadd(d, block, e);
  DWGaddVertices(d, v, closed ? count - 1 : count, block);
}

void DWGaddVertices(short d, const DWGvertex* v, int count, short block) {
  // The vertices share the polyline's layer, colour and line type.
  const CDB_ENTITY& p = Record(d, CDB_POLYLINE);
  CDB_ENTITY& x = Record(d, CDB_VERTEX);
  x.common.layer = p.common.layer;
  x.common.color = p.common.color;
  x.common.ltype = p.common.ltype;
  for (int i = 0; i < count; ++i) {
    x.vertex.point[0] = v[i].X, x.vertex.point[1] = v[i].Y, x.vertex.point[2] = 0;
    x.vertex.bulge = v[i].Bulge;
    DWGadd(d, block, x);
  }
  CDB_ENTITY& s = Record(d, CDB_SEQEND);
  s.common.layer = p.common.layer;
  DWGadd(d, block, s);
}

namespace {
CVX_Extent g_extent;
}  // namespace

const CVX_Extent& DWGwrittenExtent() { return g_extent; }

int DWGwritePrims(short d) {
  g_extent = CVX_Extent();
  g_colourOf.Clear();
  g_styleOf.Clear();
  ForgetRecords();
  CLI_SetCurProject(0);
  // Points leave as the project holds them: the import takes a drawing's
  // coordinates as they stand, so a shift by half the paper here would move
  // every drawing on each DWG or FLX round trip.
  CLI_OutputOrigin(0, 0);
  DWGresetBlockCounters();
  short block = -1;
  bool inObject = false;
  LONG openObject = -1;  // the project object whose block is open
  constexpr LONG kNoObjectAsked = -2;
  LONG lastWalked = -1, lastCurrent = -1;
  Run run;
  int hiddenLayer = kNotAsked, factsStyle = kNotAsked;
  bool layerHidden = false;
  const StyleFacts* facts = nullptr;
  if (CLI_StartOutputPrim() == 0) {
    for (LONG prim; (prim = CLI_GetOutputPrim()) >= 0;) {
      run.Clear();
      bool dimensionBlock = false;
      // The prim's object, asked only inside an object and where one opens:
      // most prims belong to none, and making a prim current takes longer
      // than writing a line.
      LONG object = kNoObjectAsked;
      const auto objectOfPrim = [&object, &lastCurrent, prim] {
        if (object == kNoObjectAsked) {
          CLI_SetCurPrim(prim);
          lastCurrent = prim;
          object = CLI_GetPrimObject();
        }
        return object;
      };
      lastWalked = prim;
      // A prim of another object, or of none, ends an object whose end the
      // walk never saw (its last prim could not be drawn).
      if (inObject && objectOfPrim() != openObject) {
        block = -1;
        inObject = false;
      }
      if (CLI_StartOutputPrimData(prim) != 0) continue;
      Attr a;
      a.layer = CLI_GetOutputPrimLayer();
      a.colour = CLI_GetOutputPrimColor();
      a.style = CLI_GetOutputPrimLStyle();
      // Neighbouring prims mostly share their layer and style: the last
      // answers are kept.
      if (a.layer != hiddenLayer) hiddenLayer = a.layer, layerHidden = DWGlayerHidden(a.layer);
      bool skip = layerHidden;
      if (!skip) {
        if (a.style != factsStyle) factsStyle = a.style, facts = &StyleOf(a.style);
        if (facts->read) {
          if (facts->invisible) skip = true;
          if (facts->colour > 0) a.colour = static_cast<unsigned char>(facts->colour);
        }
      }
      double v[8] = {};
      double segment[2] = {0, 0};
      for (int16_t code; (code = CLI_GetOutputPrimData(v)) > 0;) {
        // A prim that is not written still opens and closes its object.
        if (skip && code != 16 && code != 17) continue;
        g_extent.Reach(code, v);
        switch (code) {
          case 1:
            Flush(d, a, run, block);
            run.points.push_back({v[0], v[1], 0});
            break;
          case 2:
            run.points.push_back({v[0], v[1], 0});
            run.straight = true;
            break;
          case 13:
            run.points.push_back({v[0], v[1], 0});
            run.spline = true;
            break;
          case 3: DWGaddCircle(d, a.layer, a.colour, v, block, a.style); break;
          case 4: DWGaddArc(d, a.layer, a.colour, v, block, a.style); break;
          case 6: DWGaddPoint(d, a.layer, a.colour, v, block); break;
          case 11: DWGaddEllipse(d, a.layer, a.colour, v, block, nullptr, a.style); break;
          case 12: {
            const double values[5] = {v[0], v[1], v[2], v[3], v[6]}, angles[2] = {v[4], v[5]};
            DWGaddEllipse(d, a.layer, a.colour, values, block, angles, a.style);
            break;
          }
          case 5: DWGaddText(d, a.layer, a.colour, CLI_GetOutputPrimText(), v, CLI_GetOutputPrimFont(), block); break;
          case 9:
            if (block == -1) {
              char name[256];
              std::snprintf(name, sizeof name, "D%d", DWGnextDimensionNumber());
              block = DWGopenBlock(d, name, a.layer, -1);
              dimensionBlock = true;
            }
            segment[0] = v[0], segment[1] = v[1];
            break;
          case 10: {
            const double ends[4] = {segment[0], segment[1], v[0], v[1]};
            DWGaddLine(d, a.layer, a.colour, ends, block, a.style);
            break;
          }
          case 18:
            if (block == -1) {
              Flush(d, a, run, block);
              char name[256];
              std::snprintf(name, sizeof name, "X%d", DWGnextHatchingNumber());
              block = DWGopenBlock(d, name, a.layer, -1);
            }
            break;
          case 19:
            if (!inObject) {
              Flush(d, a, run, block);
              block = -1;
            }
            break;
          case 16: {
            Flush(d, a, run, block);
            char type[64] = {}, name[256];
            CLI_GetOutputObjectType(type);
            DWGobjectBlockName(type, name);
            block = DWGopenBlock(d, name, a.layer, objectOfPrim());
            inObject = true;
            openObject = object;
            break;
          }
          case 17:
            Flush(d, a, run, block);
            block = -1;
            inObject = false;
            openObject = -1;
            break;
          default: break;
        }
      }
      Flush(d, a, run, block);
      if (!inObject && dimensionBlock) block = -1;
    }
  }
  // The walk leaves its last prim current, as it did when every prim was
  // made current.
  if (lastWalked >= 0 && lastCurrent != lastWalked) CLI_SetCurPrim(lastWalked);
  if (DXF_ConvertState.FlxFlag == 1) DWGwriteUnits(d);
  DWGreleaseUnits();
  CLI_OutputOrigin(0, 0);
  g_colourOf.Clear();
  g_styleOf.Clear();
  ForgetRecords();
  return 0;
}
