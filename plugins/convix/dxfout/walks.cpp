// BLOCKS and ENTITIES: the walks over the output prims (hatching and
// dimension blocks, part blocks, ordinary entities) and the LINE, CIRCLE,
// POINT, ARC and POLYLINE writers with the joining of two runs and an arc.
//
// The core's output iteration runs once: each prim's preparation and
// elements are read once into a record that the three walks then go
// through in turn, so the file holds what three iterations would have
// written.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/info.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/dxfout/out.h"
#include "plugins/convix/dxfout/writer.h"
#include "plugins/convix/maps.h"
#include "plugins/convix/progress.h"

namespace dxfout {

namespace {

constexpr double kTwoPi = 6.283185307;
constexpr double kTwoPiSweep = 6.283185308;
constexpr double kNear = 0.0001;

void Entity(Out& o, const char* name, const PrimAttr& a, bool lineType, const char* subclass) {
  EntityStart(o, name, a.LayerName);
  if (lineType) o.Str("  6", a.LineTypeName.c_str());
  o.Int(" 62", a.ColorNumber);
  if (DXF_R13Form()) o.Str("100", subclass);
}

void ArcEnds(const ArcRec& a, double* s, double* e) {
  double sweep = a.End - a.Start;
  if (sweep < 0) sweep += kTwoPiSweep;
  s[0] = a.CX + a.Radius * std::cos(a.Start);
  s[1] = a.CY + a.Radius * std::sin(a.Start);
  e[0] = a.CX + a.Radius * std::cos(a.Start + sweep);
  e[1] = a.CY + a.Radius * std::sin(a.Start + sweep);
}

// A vertex and the SEQEND belong to their POLYLINE.
void Vertex(Out& o, const PrimAttr& a, double x, double y) {
  EntityStart(o, "VERTEX", a.LayerName, '\r', kParentOwner);
  if (DXF_R13Form()) {
    o.Lit("100", "AcDbVertex");
    o.Lit("100", "AcDb2dVertex");
  }
  o.Real(" 10", x);
  o.Real(" 20", y);
}

void SeqEnd(Out& o, const PrimAttr& a) {
  if (DXF_R13Form())
    EntityStart(o, "SEQEND", a.LayerName, '\r', kParentOwner);
  else
    o.Lit("  0", "SEQEND");
}

void ZeroBulge(Out& o) {
  o.Line(" 42");
  o.Line("0.0");
}

}  // namespace

void DXF_WriteVertices(Out& o, const PrimAttr& a, const std::vector<SegNode>& nodes) {
  bool valid = false;
  double px = 0, py = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const SegNode& n = nodes[i];
    if (n.arc) {
      double s[2], e[2];
      ArcEnds(n.a, s, e);
      double sweep = n.a.End - n.a.Start;
      if (sweep < 0) sweep += kTwoPiSweep;
      const double bulge = std::tan(sweep / 4);
      Vertex(o, a, s[0], s[1]);
      if (std::fabs(bulge) > kNear) o.Real(" 42", bulge);
      valid = false;
      continue;
    }
    const bool same = valid && std::fabs(n.x1 - px) < kNear && std::fabs(n.y1 - py) < kNear;
    const bool arcNext = i + 1 < nodes.size() && nodes[i + 1].arc;
    if (same || arcNext) continue;
    Vertex(o, a, n.x1, n.y1);
    ZeroBulge(o);
    px = n.x1, py = n.y1, valid = true;
  }
  if (!nodes.empty()) {
    const SegNode& last = nodes.back();
    if (last.arc) {
      double s[2], e[2];
      ArcEnds(last.a, s, e);
      Vertex(o, a, e[0], e[1]);
      ZeroBulge(o);
    } else if (!(valid && std::fabs(last.x2 - px) < kNear && std::fabs(last.y2 - py) < kNear)) {
      Vertex(o, a, last.x2, last.y2);
      ZeroBulge(o);
    }
  }
  SeqEnd(o, a);
}

namespace {

void PolylineHead(Out& o, const PrimAttr& a) {
  EntityStart(o, "POLYLINE", a.LayerName, kParent);
  o.Str("  6", a.LineTypeName.c_str());
  if (DXF_R13Form()) {
    o.Int(" 62", a.ColorNumber);
    o.Lit("100", "AcDb2dPolyline");
    o.Line(" 66");
    o.Line("1");
  } else {
    o.Line(" 66");
    o.Line("1");
    o.Int(" 62", a.ColorNumber);
  }
  o.Line(" 10");
  o.Line("0");
  o.Line(" 20");
  o.Line("0");
  o.Line(" 70");
  o.Line("0");
}

void RunNodes(const Run& r, std::vector<SegNode>& nodes) {
  const int n = r.Count();
  for (int k = 0; k < n; ++k) {
    SegNode node{};
    node.x1 = r.xy[2 * k], node.y1 = r.xy[2 * k + 1];
    if (k > 0) node.x2 = node.x1, node.y2 = node.y1;
    nodes.push_back(node);
  }
}

}  // namespace

void DXF_WritePolyline(Out& o, const PrimAttr& a, const std::vector<SegNode>& nodes) {
  if (nodes.empty()) return;
  PolylineHead(o, a);
  DXF_WriteVertices(o, a, nodes);
}

void WriteRun(Out& o, const PrimAttr& a, const Run& r) {
  const int n = r.Count();
  if (n < 2) return;
  if (n == 2) return DXF_WriteLine(o, a, r.xy[0], r.xy[1], r.xy[2], r.xy[3]);
  // The vertices of the run's line nodes as DXF_WriteVertices takes them: a
  // point as near as kNear to the last one written is left out.
  PolylineHead(o, a);
  const double* p = r.xy.data();
  double px = p[0], py = p[1];
  Vertex(o, a, px, py);
  ZeroBulge(o);
  for (int i = 1; i < n; ++i) {
    const double x = p[2 * i], y = p[2 * i + 1];
    if (std::fabs(x - px) < kNear && std::fabs(y - py) < kNear) continue;
    Vertex(o, a, x, y);
    ZeroBulge(o);
    px = x, py = y;
  }
  SeqEnd(o, a);
}

void DXF_WriteLine(Out& o, const PrimAttr& a, double x1, double y1, double x2, double y2) {
  Entity(o, "LINE", a, true, "AcDbLine");
  o.Real(" 10", x1);
  o.Real(" 20", y1);
  o.Real(" 11", x2);
  o.Real(" 21", y2);
}

void DXF_WriteCircle(Out& o, const PrimAttr& a, double cx, double cy, double r) {
  Entity(o, "CIRCLE", a, true, "AcDbCircle");
  o.Real(" 10", cx);
  o.Real(" 20", cy);
  o.Real(" 40", r);
}

void DXF_WritePoint(Out& o, const PrimAttr& a, double x, double y) {
  Entity(o, "POINT", a, false, "AcDbPoint");
  o.Real(" 10", x);
  o.Real(" 20", y);
}

void DXF_WriteArc(Out& o, const PrimAttr& a, const ArcRec& arc) {
  // The R13 form's ARC is a circle's groups and then the arc's angles.
  Entity(o, "ARC", a, true, "AcDbCircle");
  o.Real("  10", arc.CX);
  o.Real("  20", arc.CY);
  o.Real("  40", arc.Radius);
  if (DXF_R13Form()) o.Lit("100", "AcDbArc");
  o.Real("  50", arc.Start / kTwoPi * 360.0);
  o.Real("  51", arc.End / kTwoPi * 360.0);
}

void DXF_WriteArcs(Out& o, const PrimAttr& a, const std::vector<ArcRec>& arcs) {
  for (const ArcRec& arc : arcs) DXF_WriteArc(o, a, arc);
}

void DXF_WriteRuns(Out& o, const PrimAttr& a, const std::vector<const Run*>& runs) {
  for (const Run* r : runs) WriteRun(o, a, *r);
}

void DXF_WriteChains(Out& o, const PrimAttr& a, const std::vector<const Run*>& runs, const std::vector<ArcRec>& arcs) {
  struct Piece {
    int kind;  // 1 run, 2 arc
    size_t index;
    double sx, sy, ex, ey;
    int next = -1;  // 1-based, -1 none, -2 taken
    int hasPred = 0;
  };
  std::vector<Piece> pieces;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Run& r = *runs[i];
    if (r.Count() == 0) continue;
    pieces.push_back({1, i, r.xy[0], r.xy[1], r.xy[r.xy.size() - 2], r.xy.back()});
  }
  for (size_t i = 0; i < arcs.size(); ++i) {
    double s[2], e[2];
    ArcEnds(arcs[i], s, e);
    pieces.push_back({2, i, s[0], s[1], e[0], e[1]});
  }
  int head = -1;
  bool join = false;
  const int n = static_cast<int>(pieces.size());
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (j == i || std::fabs(pieces[j].sx - pieces[i].ex) >= kNear || std::fabs(pieces[j].sy - pieces[i].ey) >= kNear)
        continue;
      pieces[i].next = j + 1;
      if (j == head)
        join = true;
      else
        pieces[j].hasPred = -1;
      break;
    }
    if (pieces[i].next > 0 && pieces[i].hasPred == 0) head = i;
  }
  if (!join) {
    DXF_WriteArcs(o, a, arcs);
    return DXF_WriteRuns(o, a, runs);
  }
  const auto alone = [&](const Piece& p) {
    if (p.kind == 1)
      WriteRun(o, a, *runs[p.index]);
    else
      DXF_WriteArc(o, a, arcs[p.index]);
  };
  const auto appendNodes = [&](const Piece& p, std::vector<SegNode>& nodes) {
    if (p.kind == 1) return RunNodes(*runs[p.index], nodes);
    SegNode node{};
    node.arc = true;
    node.a = arcs[p.index];
    nodes.push_back(node);
  };
  for (int i = 0; i < n; ++i) {
    Piece& p = pieces[i];
    if (p.next == -2) continue;
    if (p.next == -1) {
      alone(p);
      p.next = -2;
      continue;
    }
    if (p.hasPred != 0) continue;
    // A ring ends where it came back: each piece is written once.
    std::vector<SegNode> nodes;
    for (int k = i; k >= 0 && pieces[k].next != -2;) {
      appendNodes(pieces[k], nodes);
      const int next = pieces[k].next;
      pieces[k].next = -2;
      k = next > 0 ? next - 1 : -1;
    }
    DXF_WritePolyline(o, a, nodes);
  }
  // Pieces that no chain reached stand alone.
  for (Piece& p : pieces)
    if (p.next != -2) alone(p);
}

void WriteCollected(Out& o, const PrimAttr& a, Collected& c) {
  c.plain.clear();
  c.splines.clear();
  for (size_t i = 0; i < c.count; ++i) (c.spline[i] ? c.splines : c.plain).push_back(&c.runs[i]);
  if (c.arcs.size() == 1 && c.plain.size() == 2) {
    DXF_WriteChains(o, a, c.plain, c.arcs);
  } else {
    DXF_WriteArcs(o, a, c.arcs);
    DXF_WriteRuns(o, a, c.plain);
  }
  if (!c.ellipses.empty()) DXF_WriteEllipses(o, a, c.ellipses);
  for (const Run* r : c.splines) DXF_WriteSpline(o, a, *r);
}

namespace {

// The elements of kinds 1 to 6 and 11 to 13 into the prim's collection
// (circles, texts and points written at once).
void Draw(Out& o, const PrimAttr& a, Collected& c, short kind, const double* d, int text,
          const std::vector<std::string>& texts, std::vector<short>& fonts, short fontId) {
  switch (kind) {
    case 1: {
      Run& r = c.NewRun();
      r.xy.push_back(d[0]);
      r.xy.push_back(d[1]);
      break;
    }
    case 2:
    case 13:
      if (c.count == 0) break;
      c.runs[c.count - 1].xy.push_back(d[0]);
      c.runs[c.count - 1].xy.push_back(d[1]);
      if (kind == 13) c.spline[c.count - 1] = true;
      break;
    case 3: DXF_WriteCircle(o, a, d[0], d[1], d[2]); break;
    case 4:
      c.arcs.push_back(d[5] > 0 ? ArcRec{d[0], d[1], d[2], d[3], d[4]} : ArcRec{d[0], d[1], d[2], d[4], d[3]});
      break;
    case 5:
      if (text >= 0) {
        // Each walk takes its own copy apart.
        std::string copy = texts[static_cast<size_t>(text)];
        DXF_WriteText(o, a, &copy[0], d, fontId, fonts);
      }
      break;
    case 6: DXF_WritePoint(o, a, d[0], d[1]); break;
    case 11: c.ellipses.push_back({d[0], d[1], d[2], d[3], 0.0, 0.0, d[4]}); break;
    case 12: c.ellipses.push_back({d[0], d[1], d[2], d[3], d[4], d[5], d[6]}); break;
    default: break;
  }
}

bool Drawing(short k) { return (k >= 1 && k <= 6) || (k >= 11 && k <= 13); }

// A block's head; in the R13 form its owner is the block's record (the
// records stand in the order of the BLOCKS section) and names go in
// `names` in that order.
void BlockHeader(Out& o, const char* name, bool anonymous, std::vector<std::string>& names) {
  const bool r13 = DXF_R13Form();
  if (r13) {
    names.push_back(name);
    EntityStart(o, "BLOCK", "0", '\r', kNextBlock);
    o.Lit("100", "AcDbBlockBegin");
  } else {
    o.Lit("  0", "BLOCK");
    o.Lit("  8", "0");
  }
  o.Str("  2", name);
  o.Line(" 70");
  if (anonymous)
    o.Line("65");
  else
    o.Line("64");
  o.Line(" 10");
  o.Line("0.0");
  o.Line(" 20");
  o.Line("0.0");
  if (r13) {
    o.Line(" 30");
    o.Line("0.0");
    o.Str("  3", name);
  }
}

void BlockEnd(Out& o) {
  if (DXF_R13Form()) {
    EntityStart(o, "ENDBLK", "0", '\r', kBlock);
    o.Lit("100", "AcDbBlockEnd");
  } else {
    o.Lit("  0", "ENDBLK");
  }
}

std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// What a dimension's reference needs of its prim: the dimension line's
// two ends and where its text stands (the line's middle without a text).
struct DimRec {
  std::string layer;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, tx = 0, ty = 0;
  bool ended = false, text = false;
};

// The block lists: the BLOCKS walks fill them, the ENTITIES section
// writes their references and empties them.
struct BlockLists {
  std::vector<std::string> hatchLayers, partLayers;
  std::vector<DimRec> dims;
};
BlockLists g_lists;
// The names of the blocks after the two spaces', in the order of BLOCKS.
std::vector<std::string> g_blockNames;
// The fonts of the texts written, in writing order (for DXF.FNT).
std::vector<short> g_notedFonts;

// What the preparation finds of a layer, a line style and a colour, looked
// up once a run.
struct LayerInfo {
  short index;
  bool hidden;
  bool lineTypeNoted;  // its first written prim's line type is kept
  std::string name;
  double scale;
};
struct StyleInfo {
  bool invisible;
  int colour;  // replaces the prim's when above 0
  std::string lineType;
};
struct Lookups {
  std::map<short, LayerInfo> layers;
  std::map<short, StyleInfo> styles;
  std::map<short, int> colours;
};
Lookups g_lookups;

LayerInfo& LayerOf(Lookups& l, short id) {
  auto it = l.layers.find(id);
  if (it != l.layers.end()) return it->second;
  // The core names the prim's layer by id; modes and layer data go by index.
  const LONG index = CLI_GetLayerIdx(static_cast<LONG>(id));
  LayerInfo info{};
  info.index = index >= 0 ? static_cast<short>(index) : id;
  info.hidden = CLI_GetLayerMode(static_cast<LONG>(info.index)) == 5;
  CLI_LayerStruct layer{};
  std::string own;
  info.scale = 1.0;
  if (CLI_GetLayerData(info.index, &layer) == 0) {
    own.assign(layer.Name, strnlen(layer.Name, sizeof layer.Name));
    info.scale = layer.Scale;
  }
  // A layer outside the export list keeps its own name.
  info.name = own.empty() ? "0" : own;
  const DXF_LayerDef* first = static_cast<const DXF_LayerDef*>(DXF_GetExportLayers());
  // The list holds the current plan's layers in plan order: a layer of that
  // plan takes its record by position, since the record keeps its Tekuma
  // name cut to 39 bytes (a longer name found no record and its prims went
  // to a layer the table did not hold, under a name not chosen).
  const short plan = CLI_GetCurPlan();
  const LONG layers = CLI_CountLayer(plan);
  const DXF_LayerDef* r = first;
  bool placed = false;
  for (LONG k = 0; k < layers && r; ++k, r = r->next)
    if (CLI_GetLayerId(plan, k) == id) {
      info.name = r->Name;
      placed = true;
      break;
    }
  for (r = first; r && !placed; r = r->next)
    if (own == r->NewName) {
      info.name = r->Name;
      break;
    }
  return l.layers.emplace(id, info).first->second;
}

const StyleInfo& StyleOf(Lookups& l, short id) {
  auto it = l.styles.find(id);
  if (it != l.styles.end()) return it->second;
  CAD_LStyleStruct style{};
  CLI_GetLStyle(id, &style);
  StyleInfo info{style.LineType == 6, static_cast<unsigned char>(style.Color), {}};
  const std::string name(style.Name, strnlen(style.Name, sizeof style.Name));
  info.lineType = name;
  for (const DXF_LineTypeName* r = DXF_GetLineTypeNames(); r; r = r->next)
    if (name == r->TekumaName) {
      info.lineType = r->DxfName;
      break;
    }
  return l.styles.emplace(id, info).first->second;
}

// The prim preparation: false when the prim writes nothing (hidden layer,
// invisible line style).
bool Prepare(PrimAttr& a, LayerLineTypes& layerLineTypes) {
  const short layerId = CLI_GetOutputPrimLayer();
  LayerInfo& layer = LayerOf(g_lookups, layerId);
  a.LayerId = layer.index;
  a.LayerScale = layer.scale;
  if (layer.hidden) return false;
  char name[256];
  DXF_ResolveAttribute(2, layerId, name);
  a.LayerName = name;
  int colour = CLI_GetOutputPrimColor();
  const short styleId = CLI_GetOutputPrimLStyle();
  const StyleInfo& style = StyleOf(g_lookups, styleId);
  if (style.invisible) return false;
  if (style.colour > 0) colour = style.colour;
  DXF_ResolveAttribute(3, static_cast<short>(colour), &a.ColorNumber);
  DXF_ResolveAttribute(1, styleId, name);
  a.LineTypeName = name;
  // A style that cannot be read gives no name: the layer waits for one.
  if (!layer.lineTypeNoted && !a.LineTypeName.empty()) {
    layerLineTypes.emplace(a.LayerName, a.LineTypeName);
    layer.lineTypeNoted = true;
  }
  return true;
}

void Step() {
  if (DXF_ConvertState.LinkKind == 2)
    DXF_SaveProgress();
  else
    OKMD_SaveProgress();
}

// The frame of each walk: the saving window stepped once a prim, and each
// prim whose data could be read handed to f with its attributes and its
// elements, the walk's collection emptied for it.
template <class F>
void EachPrim(const OutputPrims& prims, Collected& c, F&& f) {
  for (const OutputPrim& p : prims.prims) {
    Step();
    if (!p.started) continue;
    c.Clear();
    const Element* first = prims.elements.data() + p.first;
    f(p, prims.attrs[p.attr], first, first + p.count);
  }
}

void Reference(Out& o, const std::string& layer, const std::string& block) {
  EntityStart(o, "INSERT", layer);
  if (DXF_R13Form()) o.Lit("100", "AcDbBlockReference");
  o.Str("  2", block.c_str());
  o.Line(" 10");
  o.Line("0.0");
  o.Line(" 20");
  o.Line("0.0");
}

// A dimension's reference to its block, with what readers that draw or
// measure it again need: its type, the definition point on the dimension
// line, the text's point, the style and the two measured points. A line
// along x or y is a rotated (linear) dimension with its angle, any other
// an aligned one. The block holds the picture; its base stands at the
// origin, so every point is the drawing's own.
void DimensionReference(Out& o, const DimRec& d, const std::string& block) {
  EntityStart(o, "DIMENSION", d.layer);
  const bool r13 = DXF_R13Form();
  const double dx = d.x2 - d.x1, dy = d.y2 - d.y1;
  const double length = std::hypot(dx, dy);
  // A line of no length counts as along x.
  const bool rotated = std::fabs(dx) <= kNear * std::max(1.0, length) || std::fabs(dy) <= kNear * std::max(1.0, length);
  // Every dimension here has a block of its own (32), always set from R13 on.
  const int type = (rotated ? 0 : 1) | (r13 ? 32 : 0);
  if (r13) o.Lit("100", "AcDbDimension");
  o.Str("  2", block.c_str());
  o.Real(" 10", d.x2);
  o.Real(" 20", d.y2);
  if (r13) o.Lit(" 30", "0.0");
  o.Real(" 11", d.text ? d.tx : (d.x1 + d.x2) / 2);
  o.Real(" 21", d.text ? d.ty : (d.y1 + d.y2) / 2);
  if (r13) o.Lit(" 31", "0.0");
  o.Int(" 70", type);
  o.Lit("  3", "STANDARD");
  if (r13) o.Lit("100", "AcDbAlignedDimension");
  // No clones of it are placed: the insertion point for clones is the
  // origin, which the R13 form leaves to its default.
  if (!r13) {
    o.Lit(" 12", "0.0");
    o.Lit(" 22", "0.0");
  }
  o.Real(" 13", d.x1);
  o.Real(" 23", d.y1);
  if (r13) o.Lit(" 33", "0.0");
  o.Real(" 14", d.x2);
  o.Real(" 24", d.y2);
  if (r13) o.Lit(" 34", "0.0");
  if (!rotated) return;
  // Along x 0 degrees, along y 90.
  const bool vertical = length > kNear && std::fabs(dx) <= kNear * std::max(1.0, length);
  if (vertical)
    o.Lit(" 50", "90.0");
  else
    o.Lit(" 50", "0.0");
  if (r13) o.Lit("100", "AcDbRotatedDimension");
}

}  // namespace

void EntityStart(Out& o, const char* type, const std::string& layer, char handleKind, char owner) {
  o.Str("  0", type);
  if (DXF_R13Form()) {
    o.Handle(handleKind);
    o.Owner(owner);
    o.Lit("100", "AcDbEntity");
  }
  o.Str("  8", layer.c_str());
}

void ReadOutputPrims(OutputPrims& out, LayerLineTypes& layerLineTypes, Extent* extent) {
  out = OutputPrims();
  // A run starts from nothing of the run before.
  g_lookups = Lookups();
  g_lists = BlockLists();
  g_blockNames.clear();
  g_notedFonts.clear();
  CLI_SetCurProject(0);
  short paper = 0, orientation = 0;
  double width = 0, length = 0, scale = 0;
  CLI_GetDrawing(&paper, &width, &length, &orientation, &scale);
  if (CLI_StartOutputPrim() != 0) return;
  // The project's coordinates as they stand: the import takes a file's so.
  CLI_OutputOrigin(0, 0);
  const size_t count = static_cast<size_t>(CLI_CountPrim());
  out.prims.reserve(count);
  out.elements.reserve(count * 4);
  out.values.reserve(count * 8);
  // How many values each kind of element carries.
  static constexpr unsigned char kValues[20] = {0, 2, 2, 3, 6, 4, 2, 0, 0, 2, 2, 5, 7, 2, 0, 0, 0, 0, 0, 0};
  // The preparation gives the same for the same layer, colour and line
  // style: it runs once for each of them together.
  std::unordered_map<uint64_t, std::pair<uint32_t, bool>> prepared;
  char type[64] = {};
  double v[7];
  for (LONG prim = CLI_GetOutputPrim(); prim >= 0; prim = CLI_GetOutputPrim()) {
    out.prims.emplace_back();
    OutputPrim& p = out.prims.back();
    p.first = out.elements.size();
    if (CLI_StartOutputPrimData(prim) != 0) continue;
    p.started = true;
    const uint64_t key = uint64_t{static_cast<uint16_t>(CLI_GetOutputPrimLayer())} << 32 |
                         uint64_t{static_cast<uint16_t>(CLI_GetOutputPrimColor())} << 16 |
                         static_cast<uint16_t>(CLI_GetOutputPrimLStyle());
    auto known = prepared.find(key);
    if (known == prepared.end()) {
      out.attrs.emplace_back();
      const bool written = Prepare(out.attrs.back(), layerLineTypes);
      known = prepared.emplace(key, std::make_pair(static_cast<uint32_t>(out.attrs.size() - 1), written)).first;
    }
    p.attr = known->second.first;
    p.written = known->second.second;
    type[0] = '\0';
    CLI_GetOutputObjectType(type);
    p.part = std::strcmp(type, "TKMD:部品") == 0;
    p.font = CLI_GetOutputPrimFont();
    for (short k; (k = CLI_GetOutputPrimData(v)) > 0;) {
      Element e{k, -1, static_cast<uint32_t>(out.values.size())};
      if (k == 5) {
        const char* t = CLI_GetOutputPrimText();
        out.texts.push_back(t ? t : "");
        e.text = static_cast<int>(out.texts.size() - 1);
      }
      out.values.insert(out.values.end(), v, v + (k < 20 ? kValues[k] : 0));
      out.elements.push_back(e);
      if (p.written && extent) extent->Reach(k, v);
    }
    p.count = out.elements.size() - p.first;
  }
}

}  // namespace dxfout

using dxfout::Collected;
using dxfout::Element;
using dxfout::Out;
using dxfout::OutputPrim;
using dxfout::OutputPrims;

void DXF_ResolveAttribute(int what, short id, void* out) {
  if (!out) return;
  const std::string* text = nullptr;
  switch (what) {
    case 1: text = &dxfout::StyleOf(dxfout::g_lookups, id).lineType; break;
    case 2: text = &dxfout::LayerOf(dxfout::g_lookups, id).name; break;
    case 3: {
      auto& colours = dxfout::g_lookups.colours;
      auto c = colours.find(id);
      if (c == colours.end()) c = colours.emplace(id, DXF_ColorNumber(id)).first;
      *static_cast<int*>(out) = c->second;
      return;
    }
    default: return;
  }
  // Every name of the project's tables and of the maps is shorter than 256.
  const size_t n = std::min<size_t>(text->size(), 255);
  std::memcpy(out, text->data(), n);
  static_cast<char*>(out)[n] = '\0';
}

void DXF_WriteAnonBlocks(Out& o, const OutputPrims& prims) {
  using namespace dxfout;
  g_lists.hatchLayers.clear();
  g_lists.dims.clear();
  Collected c;
  EachPrim(prims, c, [&](const OutputPrim& p, const PrimAttr& a, const Element* first, const Element* end) {
    if (!p.written) return;
    bool hatch = false, dim = false;
    for (const Element* e = first; e != end; ++e) {
      const short k = e->kind;
      const double* v = prims.Values(*e);
      if (k == 19) break;
      if (k == 18) {
        BlockHeader(o, Numbered("*X", static_cast<int>(g_lists.hatchLayers.size())).c_str(), true, g_blockNames);
        g_lists.hatchLayers.push_back(a.LayerName);
        hatch = true;
      } else if (k == 9) {
        BlockHeader(o, Numbered("*D", static_cast<int>(g_lists.dims.size())).c_str(), true, g_blockNames);
        DimRec d;
        d.layer = a.LayerName;
        d.x1 = d.x2 = v[0];
        d.y1 = d.y2 = v[1];
        g_lists.dims.push_back(d);
        dim = true;
        Draw(o, a, c, 1, v, -1, prims.texts, g_notedFonts, p.font);
      } else if (k == 10) {
        if (dim && !g_lists.dims.back().ended) {
          DimRec& d = g_lists.dims.back();
          d.x2 = v[0];
          d.y2 = v[1];
          d.ended = true;
        }
        Draw(o, a, c, 2, v, -1, prims.texts, g_notedFonts, p.font);
      } else if (Drawing(k) && (hatch || dim)) {
        if (k == 5 && dim && !g_lists.dims.back().text) {
          g_lists.dims.back().tx = v[0];
          g_lists.dims.back().ty = v[1];
          g_lists.dims.back().text = true;
        }
        Draw(o, a, c, k, prims.Values(*e), e->text, prims.texts, g_notedFonts, p.font);
      }
    }
    WriteCollected(o, a, c);
    if (dim) BlockEnd(o);
    if (hatch) BlockEnd(o);
  });
}

void DXF_WritePartBlocks(Out& o, const OutputPrims& prims) {
  using namespace dxfout;
  g_lists.partLayers.clear();
  // The flags run on from prim to prim: a part's block stays open from its
  // first prim's begin-object element to its last prim's end-object one.
  bool inHatch = false, inPart = false, endPending = false;
  int counter = 0;
  Collected c;
  EachPrim(prims, c, [&](const OutputPrim& p, const PrimAttr& a, const Element* first, const Element* end) {
    bool inDim = false;
    for (const Element* e = first; e != end; ++e) {
      const short k = e->kind;
      if (inDim) {
        if (k == 10) inDim = false;
        continue;
      }
      if (k == 9) {
        inDim = true;
        continue;
      }
      if (k == 18) inHatch = true;
      if (k == 19) inHatch = false;
      if (k == 17 && inPart) endPending = true;
      if (k == 16 && p.part) {
        ++counter;
        BlockHeader(o, Numbered("BLOCK", counter).c_str(), false, g_blockNames);
        inPart = true;
        g_lists.partLayers.push_back("0");
      }
      if (!p.written || !Drawing(k) || !inPart || inHatch) continue;
      if (k != 11 && k != 12) g_lists.partLayers.back() = a.LayerName;
      Draw(o, a, c, k, prims.Values(*e), e->text, prims.texts, g_notedFonts, p.font);
    }
    if (inPart && p.written) WriteCollected(o, a, c);
    if (endPending) {
      BlockEnd(o);
      inPart = endPending = false;
    }
  });
  // A part left open by the last prim still ends its block.
  if (inPart) BlockEnd(o);
}

void DXF_WriteBlocks(Out& o, const OutputPrims& prims) {
  using namespace dxfout;
  g_blockNames.clear();
  o.Lit("  0", "SECTION");
  o.Lit("  2", "BLOCKS");
  if (DXF_R13Form()) {
    // The two spaces' blocks, empty: their entities stand in ENTITIES. Their
    // records are the first of the table.
    for (const char* space : {"*Model_Space", "*Paper_Space"}) {
      const bool paper = space[1] == 'P';
      // The block's begin and end: the handle, the owner, the space, layer 0.
      const auto head = [&o, paper](const char* type, char owner) {
        o.Str("  0", type);
        o.Handle();
        o.Owner(owner);
        o.Lit("100", "AcDbEntity");
        if (paper) o.Lit(" 67", "1");
        o.Lit("  8", "0");
      };
      head("BLOCK", kNextBlock);
      o.Lit("100", "AcDbBlockBegin");
      o.Str("  2", space);
      o.Lit(" 70", "0");
      for (const char* code : {" 10", " 20", " 30"}) {
        o.Line(code);
        o.Line("0.0");
      }
      o.Str("  3", space);
      head("ENDBLK", kBlock);
      o.Lit("100", "AcDbBlockEnd");
    }
  }
  DXF_WriteAnonBlocks(o, prims);
  DXF_WritePartBlocks(o, prims);
  o.Lit("  0", "ENDSEC");
}

void DXF_ReleaseBlockLists() { dxfout::g_lists = dxfout::BlockLists(); }

void DXF_WritePrims(Out& o, const OutputPrims& prims) {
  using namespace dxfout;
  // Both flags run on from prim to prim.
  bool inHatch = false, inPart = false;
  Collected c;
  EachPrim(prims, c, [&](const OutputPrim& p, const PrimAttr& a, const Element* first, const Element* end) {
    bool ended = false;
    for (const Element* e = first; e != end; ++e) {
      const short k = e->kind;
      // Object brackets count even where nothing of the prim is written.
      if (k == 16) {
        if (p.part) inPart = true;
        continue;
      }
      if (k == 17) {
        inPart = false;
        continue;
      }
      if (!p.written || ended) continue;
      if (k == 9) {
        ended = true;
        continue;
      }
      if (k == 18) inHatch = true;
      if (k == 19) inHatch = false;
      if (!Drawing(k) || inHatch || inPart) continue;
      Draw(o, a, c, k, prims.Values(*e), e->text, prims.texts, g_notedFonts, p.font);
    }
    if (p.written) WriteCollected(o, a, c);
  });
}

void DXF_WriteEntities(Out& o, const OutputPrims& prims) {
  using namespace dxfout;
  o.Lit("  0", "SECTION");
  o.Lit("  2", "ENTITIES");
  for (size_t i = 0; i < g_lists.dims.size(); ++i)
    DimensionReference(o, g_lists.dims[i], Numbered("*D", static_cast<int>(i)));
  for (size_t i = 0; i < g_lists.hatchLayers.size(); ++i)
    Reference(o, g_lists.hatchLayers[i], Numbered("*X", static_cast<int>(i)));
  for (size_t i = 0; i < g_lists.partLayers.size(); ++i)
    Reference(o, g_lists.partLayers[i], Numbered("BLOCK", static_cast<int>(i + 1)));
  DXF_ReleaseBlockLists();
  DXF_WritePrims(o, prims);
  o.Lit("  0", "ENDSEC");
  NoteFonts(g_notedFonts);
  g_notedFonts.clear();
}

const std::vector<std::string>& dxfout::BlockNames() { return g_blockNames; }
