// TRACE, SOLID and MLINE, and the wide line styles that traces and
// polylines take. The styles are found through an index of the project's
// line-style table that the import keeps in step with it, so that many
// widths cost one pass over the table, not one per width.
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/primdata.h"
#include "core/api/styles.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"

namespace {

// The line styles of the project by width, in two classes: those a trace's
// key matches (one continuous kind, pattern sizes 1.0) and those a width
// key alone matches (no patterns). Each width keeps the style later in the
// table, as the table's own search prefers it on a tie.
struct StyleIndex {
  bool built = false;
  // The table's size when the index last matched it. No table has -1 styles, so a fresh index
  // reads the table on its first Sync.
  int count = -1;
  short maxId = 0;
  // Falls by one for each insertion, to -1, -2 and so on, below the places from 0 up that Sync
  // hands out. An inserted style so ranks before those already indexed, and none of them need
  // renumbering.
  long front = 0;  // order keys of styles put in front of the table
  struct Entry {
    long order;
    short id;
  };
  std::map<double, Entry> trace, plain;
  std::unordered_set<std::string> names;
  // Where the search for a free name resumes. Names are only added until the index is rebuilt, so
  // the numbers below this one stay taken.
  int nextSolid = 1;

  // DXF_TraceStyle fills its key to pass this test, so a style it inserts is found again by the
  // next trace of like width. Change the two together.
  static bool TraceClass(const CAD_LStyleStruct& r) {
    return r.SizeType == 1 && r.LineType == 1 && r.StartPattern == 0 && r.MiddlePattern == 0 && r.EndPattern == 0 &&
           std::fabs(r.PatternSizeX - 1.0) <= 1e-5 && std::fabs(r.PatternSizeY - 1.0) <= 1e-5;
  }
  static bool PlainClass(const CAD_LStyleStruct& r) {
    return r.StartPattern == 0 && r.MiddlePattern == 0 && r.EndPattern == 0;
  }
  // With width 0.5 at places 3 and 7 the style at 7 is kept, and one of the same width inserted
  // later with order -1 does not displace it.
  static void Put(std::map<double, Entry>& m, double width, long order, short id) {
    auto it = m.find(width);
    if (it == m.end() || it->second.order < order) m[width] = Entry{order, id};
  }
  void Add(const CAD_LStyleStruct& r, long order) {
    names.emplace(r.Name, strnlen(r.Name, sizeof r.Name));
    if (r.Id > maxId) maxId = r.Id;
    if (TraceClass(r)) Put(trace, r.Thickness, order, r.Id);
    if (PlainClass(r)) Put(plain, r.Thickness, order, r.Id);
  }
  void Sync() {
    const int n = CLI_CountLStyle();
    // Only the number of styles is compared, so a change that leaves it the same is not seen until
    // DXF_ResetStyleIndex clears the index.
    if (built && n == count) return;
    *this = StyleIndex{};
    for (int i = 0; i < n; ++i) {
      CAD_LStyleStruct r{};
      if (CLI_GetLStyle(static_cast<LONG>(i), &r) == 0) Add(r, i);
    }
    built = true;
    // The full count is kept even if some records could not be read; otherwise each later call
    // would rebuild the index.
    count = n;
  }
  // The style of nearest width (the later in the table on a tie); 0 none.
  static short Nearest(const std::map<double, Entry>& m, double w, double* found) {
    // An empty map leaves found untouched, so callers set their width beforehand and test the id
    // for 0.
    if (m.empty()) return 0;
    auto hi = m.lower_bound(w);
    const Entry* best = nullptr;
    double bestWidth = 0;
    if (hi != m.end()) best = &hi->second, bestWidth = hi->first;
    if (hi != m.begin()) {
      auto lo = std::prev(hi);
      const double dl = w - lo->first, dh = best ? bestWidth - w : 1e300;
      // The candidates are the first width not below w and the one just before it. For w 1.5
      // between 1.0 and 2.0 both lie 0.5 away, and the style with the higher order wins.
      if (!best || dl < dh || (dl == dh && lo->second.order > best->order)) best = &lo->second, bestWidth = lo->first;
    }
    *found = bestWidth;
    return best->id;
  }
  std::string FreeSolidName() {
    char name[32];
    // The counter stays on the name it returns. Add then enters that name, which moves the next
    // search on; if the insertion fails, the same name is offered again.
    for (;; ++nextSolid) {
      std::snprintf(name, sizeof name, "SOLID%d", nextSolid);
      if (!names.count(name)) return name;
    }
  }
  // Puts a new style at the front of the table.
  bool Insert(CAD_LStyleStruct& r) {
    // The index changes only once the table has taken the style. Raising the count here keeps the
    // next Sync from reading the whole table again.
    if (CLI_SetLStyle(&r, 0L) != 0) return false;
    Add(r, --front);
    ++count;
    return true;
  }
};
StyleIndex g_styles;

}  // namespace

void DXF_ResetStyleIndex() { g_styles = StyleIndex{}; }

short DXF_TraceStyle(double w) {
  CAD_LStyleStruct key{};
  key.SizeType = 1;
  key.LineType = 1;
  key.Thickness = w;
  key.PatternSizeX = key.PatternSizeY = 1.0;
  g_styles.Sync();
  short id = 0;
  double width = 0;
  if (w > 0.01) {
    id = StyleIndex::Nearest(g_styles.trace, w, &width);
  } else {
    // Too thin for the width to count: the table's own search decides.
    CAD_LStyleStruct found{};
    id = CLI_ScanLStyle(&key, &found);
    width = found.Thickness;
  }
  // A trace accepts a style up to 0.1 off its width: 0.55 takes an existing 0.5, while 0.7 with
  // nothing nearer gets a style of its own.
  if (id != 0 && std::fabs(width - w) <= 0.1) return id;
  // A primitive holds line-style ids up to 255: a style beyond would give
  // it another's; the nearest width serves then.
  if (g_styles.maxId >= CVX_MaxPrimStyleId) return id;
  const std::string name = g_styles.FreeSolidName();
  std::memcpy(key.Name, name.c_str(), name.size() + 1);
  key.Id = static_cast<short>(g_styles.maxId + 1);
  // If the table refuses the new style, the nearest one found serves, or 0 if there was none.
  return g_styles.Insert(key) ? key.Id : id;
}

short DXF_WidthStyle(double w) {
  g_styles.Sync();
  short id = 0;
  double width = 0;
  if (w > 0.01) id = StyleIndex::Nearest(g_styles.plain, w, &width);
  // Far stricter than the 0.1 allowed to traces: a width of 0.55 does not settle for 0.5 here but
  // asks for a new style.
  if (id > 0 && std::fabs(width - w) < 0.0001) return id;
  const int next = g_styles.maxId + 1;
  if (next > CVX_MaxPrimStyleId) return id;
  CAD_LStyleStruct rec{};
  const std::string name = g_styles.FreeSolidName();
  std::memcpy(rec.Name, name.c_str(), name.size() + 1);
  rec.Id = static_cast<short>(next);
  rec.SizeType = 1;
  rec.LineType = 1;
  rec.Thickness = w;
  return g_styles.Insert(rec) ? rec.Id : id;
}

namespace {

struct Corners {
  double x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0};
  bool Take(int code, const char* v) {
    // Groups 10 to 13 hold the x of corners 1 to 4 and 20 to 23 the y, so code 12 fills x[2] and
    // code 22 y[2]. False leaves the group to the caller.
    if (code >= 10 && code <= 13) x[code - 10] = DXF_Double(v);
    else if (code >= 20 && code <= 23) y[code - 20] = DXF_Double(v);
    else return false;
    return true;
  }
};

}  // namespace

void DXF_ReadTrace(int mode, FILE* file, void* parent, long object) {
  DXF_EntityTexts t;
  Corners c;
  int code = 0;
  char value[kDxfValueSize];
  // Only layer and colour are kept from the other groups; the line style comes from the trace's
  // width.
  while (DXF_ReadGroup(file, 0, &code, value) == 0)
    if (!c.Take(code, value) && (code == 8 || code == 62)) t.Take(code, value);
  // The centre line runs from the middle of corners 1 and 2 to the middle of corners 3 and 4.
  // Corners (0,0), (0,2), (10,0), (10,2) give a line from (0,1) to (10,1) of width 2, the distance
  // of corner 2 from the line through 1 and 3.
  double p[4] = {c.x[0] + (c.x[1] - c.x[0]) / 2, c.y[0] + (c.y[1] - c.y[0]) / 2, c.x[2] + (c.x[3] - c.x[2]) / 2,
                 c.y[2] + (c.y[3] - c.y[2]) / 2};
  double w = 0, foot[2];
  // Corners 1 and 3 in one place give no line to measure the width from.
  if (SGE_LengthLinPnt_02(c.x[0], c.y[0], c.x[2], c.y[2], c.x[1], c.y[1], &w, &foot[0], &foot[1]) < 0) return;
  // Settled before the return for anonymous blocks, so even a trace that draws nothing there can
  // add its width to the table.
  const short style = DXF_TraceStyle(w);
  if (mode == DXF_READ_ANON || mode == DXF_READ_ANON_INSERT) return;
  DXF_ConvertedLayer* layer = DXF_ResolveLayer(t.Layer);
  int color = 0;
  if (mode == DXF_READ_INSERT) {
    DXF_InsertRec* insert = DXF_InsertOf(parent);
    if (!insert) return;
    DXF_TransformChain(2, p, 4, insert);
    // An entity on layer "0" of a block takes the layer and colour of the insert that places it.
    if (DXF_FieldIs(t.Layer, "0")) {
      layer = DXF_FindConvertedLayerField(insert->Layer);
      if (!layer) return;
      color = layer->Color;
    } else {
      if (!layer) return;
      color = DXF_FieldIs(t.Color, "BYLAYER") ? layer->Color : DXF_Int(t.Color);
    }
  } else {
    if (!layer) return;
    color = DXF_FieldIs(t.Color, "BYBLOCK") ? 257 : DXF_FieldIs(t.Color, "BYLAYER") ? -1 : DXF_Int(t.Color);
  }
  if (!DXF_MakeCurrent(layer)) return;
  // -1 marks BYLAYER until the layer is known to be usable.
  if (color == -1) color = layer->Color;
  if (!DXF_StartPrim(object, DXF_ProjectColor(color), nullptr)) return;
  CLI_SetLStyle(style);
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  CLI_DrawLine(p[0] - ox, p[1] - oy, p[2] - ox, p[3] - oy);
}

void DXF_ReadSolid(int mode, FILE* file, void* parent, long object) {
  DXF_EntityTexts t;
  Corners c;
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0)
    if (!c.Take(code, value)) t.Take(code, value);
  // The outline runs 1, 2, 4, 3; a triangle when corners 3 and 4 are one.
  const bool triangle = c.x[3] == c.x[2] && c.y[3] == c.y[2];
  // Drawn in file order, a four-cornered outline would cross itself. The fifth entry closes it; a
  // triangle closes at its fourth and never uses the fifth.
  const int order[5] = {0, 1, triangle ? 2 : 3, triangle ? 0 : 2, 0};
  const int n = triangle ? 3 : 4;
  double p[10];
  for (int i = 0; i <= n; ++i) p[2 * i] = c.x[order[i]], p[2 * i + 1] = c.y[order[i]];
  if (mode == DXF_READ_INSERT || mode == DXF_READ_ANON_INSERT) {
    const DXF_InsertRec* start = mode == DXF_READ_INSERT ? DXF_InsertOf(parent)
                                 : parent                ? static_cast<DXF_AnonBlock*>(parent)->Insert
                                                         : nullptr;
    if (!start) return;
    for (int i = 0; i <= n; ++i) DXF_TransformChainTwoStep(PRIMDATA_POINT, &p[2 * i], 2, start);
  }
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  if (mode == DXF_READ_ANON || mode == DXF_READ_ANON_INSERT) {
    DXF_AnonBlock* block = static_cast<DXF_AnonBlock*>(parent);
    if (!block) return;
    DXF_AnonSolid* r = new DXF_AnonSolid{};
    double* q[8] = {&r->X1, &r->Y1, &r->X2, &r->Y2, &r->X3, &r->Y3, &r->X4, &r->Y4};
    // A triangle fills the fourth point too, with its closing point, which repeats the first;
    // Count tells the two shapes apart.
    for (int i = 0; i < 4; ++i) *q[2 * i] = p[2 * i] - ox, *q[2 * i + 1] = p[2 * i + 1] - oy;
    r->Count = n;
    DXF_AppendAnon(block->Solids, r);
    return;
  }
  DXF_ConvertedLayer* layer = DXF_ResolveLayer(t.Layer);
  int color = 0;
  if (mode == DXF_READ_INSERT) {
    if (DXF_FieldIs(t.Layer, "0")) {
      // The insert cannot be null here: the same lookup was tested before the points were
      // transformed.
      layer = DXF_FindConvertedLayerField(DXF_InsertOf(parent)->Layer);
      if (!layer) return;
      DXF_CopyField(t.LineType, layer->LineType);
      t.LineTypeGiven = true;
      color = layer->Color;
    } else {
      if (!layer) return;
      if (DXF_FieldIs(t.LineType, "BYLAYER")) DXF_CopyField(t.LineType, layer->LineType), t.LineTypeGiven = true;
      color = DXF_FieldIs(t.Color, "BYLAYER") ? layer->Color : DXF_Int(t.Color);
    }
  } else {
    if (!layer) return;
    if (DXF_FieldIs(t.LineType, "BYBLOCK")) std::strcpy(t.LineType, "CONTINUOUS");
    if (DXF_FieldIs(t.LineType, "BYLAYER")) DXF_CopyField(t.LineType, layer->LineType);
    color = DXF_FieldIs(t.Color, "BYLAYER") ? -1 : DXF_Int(t.Color);
  }
  if (!DXF_MakeCurrent(layer)) return;
  if (color == -1) color = layer->Color;
  const short id = DXF_ProjectColor(color);
  if (!DXF_StartPrim(object, id, nullptr)) return;
  CLI_SetBack(id);
  DXF_SetLineStyleField(DXF_EffectiveLineType(t, layer));
  CLI_DrawMove(p[0] - ox, p[1] - oy);
  // The last of the n lines ends on point n, which repeats point 0 and closes the outline.
  for (int i = 1; i <= n; ++i) CLI_DrawLine(p[2 * i] - ox, p[2 * i + 1] - oy);
}

void DXF_ReadMline(int mode, FILE* file, void* parent, long object) {
  DXF_EntityTexts t;
  char style[40] = "BYLAYER";
  static std::vector<double> keptX, keptY;
  std::vector<double>& xs = DXF_Scratch(keptX);
  std::vector<double>& ys = DXF_Scratch(keptY);
  bool counted = false;
  size_t index = 0;
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    switch (code) {
      case 72: {
        // Every vertex takes at least its two pairs: a count beyond what the
        // file still holds is no count.
        long n = DXF_Int(value);
        // With 80 bytes left a count of 10 stands and 11 becomes 0, so a damaged count cannot ask
        // for huge arrays.
        if (n < 0 || n > CVX_FileBytesLeft(file) / 8) n = 0;
        xs.assign(static_cast<size_t>(n), 0.0);
        ys.assign(static_cast<size_t>(n), 0.0);
        counted = true;
        index = 0;
        break;
      }
      case 11:
        // The x does not move the index on; the y that follows it does, so a vertex must give its
        // 11 before its 21.
        if (counted && index < xs.size()) xs[index] = DXF_Double(value);
        break;
      case 21:
        // Vertices before the count are no vertices.
        if (!counted) break;
        if (index < ys.size()) ys[index] = DXF_Double(value);
        ++index;
        break;
      case 2: DXF_CopyName(style, value); break;
      case 8: case 62: t.Take(code, value); break;
      case 6: break;  // decides nothing: the style name does
    }
  }
  DXF_FindMlineStyle(style);
  // The line type is taken from the style name.
  DXF_CopyName(t.LineType, style);
  t.LineTypeGiven = true;
  DXF_ConvertedLayer* layer = DXF_ResolveLayer(t.Layer);
  int color = 0;
  const size_t n = xs.size();
  if (mode == DXF_READ_INSERT) {
    DXF_InsertRec* insert = DXF_InsertOf(parent);
    if (!insert) return;
    for (size_t i = 0; i < n; ++i) {
      double pt[2] = {xs[i], ys[i]};
      DXF_TransformChain(PRIMDATA_POINT, pt, 2, insert);
      xs[i] = pt[0], ys[i] = pt[1];
    }
    // Unlike a trace or solid, an inserted multiline takes the insert's layer whatever layer it
    // names itself.
    layer = DXF_FindConvertedLayerField(insert->Layer);
    if (!layer) return;
    if (DXF_FieldIs(t.LineType, "BYLAYER") || DXF_FieldIs(t.LineType, "BYBLOCK")) DXF_CopyField(t.LineType, layer->LineType);
    color = DXF_FieldIs(t.Layer, "0") || DXF_FieldIs(t.Color, "BYLAYER") ? layer->Color : DXF_Int(t.Color);
  } else {
    if (!layer) return;
    if (DXF_FieldIs(t.LineType, "BYBLOCK")) std::strcpy(t.LineType, "CONTINUOUS");
    if (DXF_FieldIs(t.LineType, "BYLAYER")) DXF_CopyField(t.LineType, layer->LineType);
    color = DXF_FieldIs(t.Color, "BYBLOCK") ? 257 : DXF_FieldIs(t.Color, "BYLAYER") ? -1 : DXF_Int(t.Color);
  }
  if (!DXF_MakeCurrent(layer)) return;
  if (color == -1) color = layer->Color;
  if (!DXF_StartPrimField(object, DXF_ProjectColor(color), DXF_EffectiveLineType(t, layer))) return;
  // Repeated vertices make no segment.
  static std::vector<double> keptPX, keptPY;
  std::vector<double>& px = DXF_Scratch(keptPX);
  std::vector<double>& py = DXF_Scratch(keptPY);
  // Each vertex is compared with the last one kept, not its neighbour in the file. A segment of no
  // length would have no direction to offset from.
  for (size_t i = 0; i < n; ++i)
    if (px.empty() || std::fabs(xs[i] - px.back()) > 1e-9 || std::fabs(ys[i] - py.back()) > 1e-9)
      px.push_back(xs[i]), py.push_back(ys[i]);
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  // The two lines run 50 to either side of the vertices, 100 apart, whatever the style.
  constexpr double kHalf = 50.0;
  double j1[2] = {0, 0}, j2[2] = {0, 0};
  // Each segment is drawn as two offset lines, cut or extended to meet those of the next. For
  // (0,0), (100,0), (100,100) the sides turn at (50,50) and (150,-50), and the second segment
  // starts from those points.
  for (size_t i = 0; i + 1 < px.size(); ++i) {
    const bool last = i + 2 >= px.size();
    double a1[2], b1[2], a2[2], b2[2];
    if (SGE_PosLeaveLin_02(px[i], py[i], px[i + 1], py[i + 1], kHalf, 1, &a1[0], &a1[1], &b1[0], &b1[1]) != 0 ||
        SGE_PosLeaveLin_02(px[i], py[i], px[i + 1], py[i + 1], kHalf, 2, &a2[0], &a2[1], &b2[0], &b2[1]) != 0)
      continue;
    // Starting where the previous segment ended keeps the corners closed.
    if (i > 0) std::memcpy(a1, j1, sizeof a1), std::memcpy(a2, j2, sizeof a2);
    if (!last) {
      double c1[2], d1[2], c2[2], d2[2];
      SGE_PosLeaveLin_02(px[i + 1], py[i + 1], px[i + 2], py[i + 2], kHalf, 1, &c1[0], &c1[1], &d1[0], &d1[1]);
      SGE_PosLeaveLin_02(px[i + 1], py[i + 1], px[i + 2], py[i + 2], kHalf, 2, &c2[0], &c2[1], &d2[0], &d2[1]);
      double m1[2], m2[2];
      // Segments in one line meet at their shared vertex's offset points.
      if (SGE_InterLinLin_02(a1, b1, c1, d1, m1) > 0) std::memcpy(b1, m1, sizeof b1);
      if (SGE_InterLinLin_02(a2, b2, c2, d2, m2) > 0) std::memcpy(b2, m2, sizeof b2);
      std::memcpy(j1, b1, sizeof j1);
      std::memcpy(j2, b2, sizeof j2);
    }
    CLI_DrawWLine(a1[0] - ox, a1[1] - oy, b1[0] - ox, b1[1] - oy);
    CLI_DrawWLine(a2[0] - ox, a2[1] - oy, b2[0] - ox, b2[1] - oy);
  }
}
