#include "plugins/convix/dwg/dwgimport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbrecords.h"
#include "platform/base/sjis.h"
#include "platform/kernel/stdfile.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dwg/blocks.h"
#include "plugins/convix/dwg/entities.h"
#include "plugins/convix/dwg/texts.h"
#include "plugins/convix/dxf/codepage.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/losses.h"
#include "plugins/convix/maps.h"

namespace {

DWGlayerDef* g_first = nullptr;
DWGlayerDef* g_last = nullptr;        // the list's last record
std::vector<DWGlayerDef*> g_layerAt;  // by table position; null: no record
std::vector<short> g_styleAt;         // by table position; 0: none delivered
double g_ltScale = 1.0;
DWGlineStyle* g_lineMap = nullptr;  // the line-type map while an import runs
bool g_lineMapLoaded = false;
short g_readLayersResult = 0;
const char* g_codePage = nullptr;  // the drawing's code page as iconv names it; null: Shift-JIS

// The code page the drawing's header names.
void TakeCodePage(short h) {
  CDB_HEADER_type header;
  std::memset(&header, 0, sizeof header);
  CDBGetAllVariables(h, &header);
  g_codePage = DXF_IconvNameOf(header.dwgcodepage);
}

std::string Text(const char* p, size_t max) { return p ? std::string(p, strnlen(p, max)) : std::string(); }

const DWGlayerDef* LayerAt(short n) {
  if (n < 0) return g_first;
  return static_cast<size_t>(n) < g_layerAt.size() ? g_layerAt[static_cast<size_t>(n)] : nullptr;
}

}  // namespace

namespace {
std::string g_refusedRelease;  // the release of the drawing last refused

// The AutoCAD release a DWG file's version tag stands for, "" for none
// known; the library reads R11/R12 (AC1009) and R13 (AC1012).
const char* ReleaseOf(const char* tag) {
  static const struct {
    const char *tag, *release;
  } kReleases[] = {{"AC1.40", "R1.40"}, {"AC1.50", "R2.05"}, {"AC2.10", "R2.10"}, {"AC1001", "R2.2"},
                   {"AC1002", "R2.5"},  {"AC1003", "R2.6"},  {"AC1004", "R9"},    {"AC1006", "R10"},
                   {"AC1014", "R14"},   {"AC1015", "R2000"}, {"AC1018", "R2004"}, {"AC1021", "R2007"},
                   {"AC1024", "R2010"}, {"AC1027", "R2013"}, {"AC1032", "R2018"}};
  for (const auto& r : kReleases)
    if (std::memcmp(tag, r.tag, 6) == 0) return r.release;
  return "";
}
}  // namespace

short DWGopenDrawing(const char* path) {
  g_refusedRelease.clear();
  if (!path || !*path) return -123;
  // Releases other than R11/R12 and R13 are not read: named, not taken for damage.
  if (FILE* f = kernel::OpenStream(path, "rb")) {
    char version[7] = {};
    const size_t got = std::fread(version, 1, 6, f);
    std::fclose(f);
    const char* release = got == 6 ? ReleaseOf(version) : "";
    if (*release) {
      g_refusedRelease = std::string(release) + ", " + version;
      return -404;
    }
  } else {
    return -123;
  }
  std::string copy = path;
  const short h = CDBStartFileReading(&copy[0], nullptr);
  return h < 0 ? static_cast<short>(h == -404 ? -404 : -123) : h;
}

const std::string& DWGrefusedRelease() { return g_refusedRelease; }

void DWGappendLayer(int position, const char* name, int color, int lineType) {
  if (position < 0) return;
  if (g_layerAt.size() <= static_cast<size_t>(position)) g_layerAt.resize(static_cast<size_t>(position) + 1, nullptr);
  if (!name || !*name) return;
  DWGlayerDef* r = new DWGlayerDef{};
  sjis::CopyBounded(r->Name, sizeof r->Name, name);
  std::memcpy(r->NewName, r->Name, sizeof r->Name);
  std::strcpy(r->LineType, "STANDARD");
  r->LayerIndex = -1;
  r->Color = color;
  r->LineTypeIndex = lineType;
  // After the last record, kept (a walk to the end for each made n layers
  // cost n^2 steps).
  (g_last ? g_last->Next : g_first) = r;
  g_last = r;
  g_layerAt[static_cast<size_t>(position)] = r;
}

DWGlayerDef* DWGreadLayers(const char* path) {
  DWGfreeLayers();
  const short h = DWGopenDrawing(path);
  g_readLayersResult = h < 0 ? h : 0;
  if (h < 0) return nullptr;
  TakeCodePage(h);
  const short n = CDBLayerTableCount(h);
  for (short i = 0; i < n; ++i) {
    CDB_LAYER_TBL_type rec;
    CDBLayerTableDefault(&rec);
    rec.name = nullptr;
    if (CDBLayerTableGet(h, i, &rec) < 0) continue;
    DWGappendLayer(i, DXF_RecodeText(Text(rec.name, 256), g_codePage, nullptr).c_str(), rec.color, rec.ltype);
  }
  CDBEndOperation(h);
  g_codePage = nullptr;
  return g_first;
}

short DWGreadLayersResult() { return g_readLayersResult; }

DWGlayerDef* DWGgetLayers() { return g_first; }

void DWGfreeLayers() {
  while (g_first) {
    DWGlayerDef* next = g_first->Next;
    delete g_first;
    g_first = next;
  }
  g_last = nullptr;
  g_layerAt.clear();
}

void DWGmakeLayers() {
  CLI_SetCurProject(DXF_ConvertState.TargetWindow);
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  // The project layers go in first, all of them, and the windows' lists are
  // rebuilt once after them (a rebuild after each of n layers cost n
  // rebuilds of up to n layers); then, in the same order, the first becomes
  // the current layer with its object, and the placement object is made.
  // Layers the dialog gave one name share one project layer.
  std::unordered_map<std::string, long> byName;
  std::vector<DWGlayerDef*> made;
  bool inserted = false;
  for (DWGlayerDef* r = g_first; r; r = r->Next) {
    if (r->LayerIndex != -1) continue;
    auto shared = byName.find(r->NewName);
    if (shared != byName.end()) {
      r->LayerIndex = shared->second;
      continue;
    }
    CLI_LayerStruct rec;
    std::memset(&rec, 0, sizeof rec);
    sjis::CopyBounded(rec.Name, sizeof rec.Name, r->NewName);
    rec.Mode = 2;
    const LONG id = CLI_InsertLayer(DXF_ConvertState.TargetPlan, &rec, 0);
    if (id < 0) continue;
    inserted = true;
    r->LayerIndex = CLI_GetLayerIdx(id);
    if (r->LayerIndex != -1) byName.emplace(r->NewName, r->LayerIndex);
    made.push_back(r);
  }
  if (inserted) CLI_RefreshLayerLists();
  for (size_t k = 0; k < made.size(); ++k) {
    if (k == 0) {
      CLI_SetCurLayer(static_cast<short>(made[k]->LayerIndex));
      CLI_InsertObject(0);
    }
    if (DXF_ConvertState.EntryMode == 3 && DXF_ConvertState.PlacementObject == -1) {
      const LONG obj = CLI_InsertObject(CVX_PartType());
      if (obj >= 0) DXF_ConvertState.PlacementObject = static_cast<int32_t>(obj);
    }
  }
  CLI_SetCurProject(DXF_ConvertState.TargetWindow);
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
}

namespace {

// The project's line styles as the line types of one drawing see them,
// while DWGreadLineTypes runs: the first style of each name in table
// order, and per pattern kind the styles the search by fields compares
// (size kind 1, no patterns) by thickness, the last in table order of each
// thickness; the largest id; and the styles made, which go in front of the
// table together at the end (the last made first). Asking the table by
// name and by fields and for its largest id, and putting each style in
// front of it, went over the whole table for every line type.
struct LineStyleIndex {
  bool on = false;
  std::unordered_map<std::string, CAD_LStyleStruct> firstOf;
  struct Entry {
    long order;  // table order: the styles made are before every other
    CAD_LStyleStruct rec;
  };
  std::map<int, std::map<double, Entry>> byKind;
  std::vector<CAD_LStyleStruct> made;
  short maxId = 0;
  long front = -1;

  static std::string NameOf(const CAD_LStyleStruct& r) { return std::string(r.Name, strnlen(r.Name, sizeof r.Name)); }
  static bool Compared(const CAD_LStyleStruct& r) {
    return r.SizeType == 1 && r.StartPattern == 0 && r.MiddlePattern == 0 && r.EndPattern == 0;
  }
  void Take(const CAD_LStyleStruct& r, long order) {
    if (!Compared(r)) return;
    const double t = r.Thickness;
    auto& at = byKind[r.LineType];
    auto it = at.find(t);
    if (it == at.end() || order > it->second.order) at[t] = Entry{order, r};
  }
  // Off (the table's own search answers) for a thickness the nearest-value
  // order does not describe.
  void Load(double thickness) {
    *this = LineStyleIndex{};
    if (!(thickness > 0.01) || !std::isfinite(thickness)) return;
    const int n = CLI_CountLStyle();
    for (int i = 0; i < n; ++i) {
      CAD_LStyleStruct r{};
      if (CLI_GetLStyle(static_cast<LONG>(i), &r) != 0) continue;
      if (!std::isfinite(r.Thickness)) return;
      firstOf.emplace(NameOf(r), r);
      Take(r, i);
    }
    maxId = CLI_GetLStyleMaxId();
    on = true;
  }
  // What the table's search finds for a key of a name, or of size kind 1,
  // a pattern kind and a thickness with no patterns: the first style of the
  // name, else of the compared styles the nearest in thickness, the last
  // in table order among equals. Its id, 0 for none.
  short Scan(const CAD_LStyleStruct& key, CAD_LStyleStruct* out) const {
    if (key.Name[0]) {
      auto named = firstOf.find(std::string(key.Name, strnlen(key.Name, sizeof key.Name)));
      if (named != firstOf.end()) {
        *out = named->second;
        return named->second.Id;
      }
    }
    if (key.SizeType != 1) return 0;  // a name alone
    auto kind = byKind.find(key.LineType);
    if (kind == byKind.end() || kind->second.empty()) return 0;
    const auto& at = kind->second;
    const double t = key.Thickness;
    auto up = at.lower_bound(t);
    double least = 1e300;
    if (up != at.end()) least = std::fabs(t - up->first);
    if (up != at.begin()) least = std::min(least, std::fabs(t - std::prev(up)->first));
    const Entry* best = nullptr;
    auto consider = [&](const Entry& e) {
      if (!best || e.order > best->order) best = &e;
    };
    for (auto it = up; it != at.end() && std::fabs(t - it->first) == least; ++it) consider(it->second);
    for (auto it = up; it != at.begin() && std::fabs(t - std::prev(it)->first) == least; --it)
      consider(std::prev(it)->second);
    if (!best) return 0;
    *out = best->rec;
    return best->rec.Id;
  }
  void Add(const CAD_LStyleStruct& r) {
    made.push_back(r);
    firstOf[NameOf(r)] = r;
    Take(r, front--);
    if (r.Id > maxId) maxId = r.Id;
  }
  void Flush() {
    if (!made.empty()) {
      std::vector<CAD_LStyleStruct> inFront(made.rbegin(), made.rend());
      CLI_SetLStyles(inFront.data(), static_cast<LONG>(inFront.size()), 0L);
    }
    *this = LineStyleIndex{};
  }
};
LineStyleIndex g_styleIndex;

short ScanLStyle(CAD_LStyleStruct* key, CAD_LStyleStruct* out) {
  return g_styleIndex.on ? g_styleIndex.Scan(*key, out) : CLI_ScanLStyle(key, out);
}

}  // namespace

short DWGimportLineType(const char* name, int n, const double* lengths) {
  const char* own = name ? name : "";
  for (DWGlineStyle* m = g_lineMapLoaded ? g_lineMap : DWGloadLineTypeNames(); m; m = m->next) {
    if (std::strcmp(m->DwgName, own) != 0) continue;
    CAD_LStyleStruct key{}, found{};
    sjis::CopyBounded(key.Name, sizeof key.Name, m->Name);
    const short id = ScanLStyle(&key, &found);
    if (id > 0 && std::strncmp(found.Name, key.Name, sizeof key.Name) == 0) return id;
    break;
  }
  CAD_LStyleStruct key{};
  sjis::CopyBounded(key.Name, sizeof key.Name, own);
  key.SizeType = 1;
  key.Thickness = 0.2 * DXF_ConvertState.Scale;
  const int kind = n <= 0 ? 1 : n <= 2 ? 2 : n <= 4 ? 4 : 5;
  const int set = n < 0 ? 0 : n > 6 ? 6 : n;
  key.LineType = static_cast<char>(kind);
  for (int i = 0; i < set; ++i) {
    double d = std::fabs(lengths ? lengths[i] : 0.0);
    if (d < 0.0001) d = 0.01;
    key.Pitch[i] = d * g_ltScale;
  }
  CAD_LStyleStruct found{};
  const short id = ScanLStyle(&key, &found);
  const int compared = kind == 1 ? 0 : kind == 2 ? 2 : kind == 4 ? 4 : 6;
  bool same = id > 0 && found.LineType == key.LineType && found.MiddlePattern == 0;
  for (int i = 0; same && i < compared; ++i) same = std::fabs(found.Pitch[i] - key.Pitch[i]) <= 0.0001;
  if (same) return id;
  // A primitive holds line-style ids up to 255: past that no style is made
  // (its entities would show another's), the line type takes the style the
  // table's search finds for its kind and thickness, else the thin line.
  const short maxId = g_styleIndex.on ? g_styleIndex.maxId : CLI_GetLStyleMaxId();
  if (maxId >= CVX_MaxPrimStyleId) {
    CAD_LStyleStruct plain{}, nearest{};
    plain.SizeType = 1;
    plain.LineType = key.LineType;
    plain.Thickness = key.Thickness;
    const short nearId = ScanLStyle(&plain, &nearest);
    return nearId > 0 ? nearId : static_cast<short>(2);
  }
  if (g_styleIndex.on) {
    key.Id = static_cast<short>(g_styleIndex.maxId + 1);
    g_styleIndex.Add(key);
    return key.Id;
  }
  key.Id = static_cast<short>(CLI_GetLStyleMaxId() + 1);
  return CLI_SetLStyle(&key, 0L) == 0 ? key.Id : static_cast<short>(2);
}

void DWGappendLineStyle(int position, short styleId) {
  if (position < 0) return;
  if (g_styleAt.size() <= static_cast<size_t>(position)) g_styleAt.resize(static_cast<size_t>(position) + 1, 0);
  g_styleAt[static_cast<size_t>(position)] = styleId;
}

void DWGreleaseLineStyles() { g_styleAt.clear(); }

void DWGreadLineTypes(short drawing) {
  DWGreleaseLineStyles();
  g_styleIndex.Load(0.2 * DXF_ConvertState.Scale);
  DWGeachTableRecord(drawing, CDBLineTypeTableCount, CDBLineTypeTableGet,
                     [](short i, short got, const CDB_LTYPE_TBL_type& rec) {
                       // A record the library marks as deleted, or cannot
                       // deliver, keeps its place without a style.
                       if (got != 0) {
                         DWGappendLineStyle(i, 0);
                         return;
                       }
                       const int items = rec.dash_count < 0 ? 0 : rec.dash_count;
                       std::vector<double> lengths(static_cast<size_t>(items), 0.0);
                       for (int k = 0; k < items && rec.dashes; ++k) lengths[static_cast<size_t>(k)] = rec.dashes[k];
                       DWGappendLineStyle(i, DWGimportLineType(Text(rec.name, 256).c_str(), items, lengths.data()));
                     });
  g_styleIndex.Flush();
}

int DWGimport(const char* path) {
  CVX_ClearLosses();
  DWGmakeLayers();
  const short h = DWGopenDrawing(path);
  if (h < 0) {
    DWGfreeLayers();
    CLI_PaintNew();
    return -1;
  }
  CDB_HEADER_type header;
  std::memset(&header, 0, sizeof header);
  CDBGetAllVariables(h, &header);
  g_ltScale = header.ltscale;
  g_codePage = DXF_IconvNameOf(header.dwgcodepage);
  DXF_LoadFontNames(1);
  DWGinitRefs();
  DWGloadColorMap();
  g_lineMap = DWGloadLineTypeNames();
  g_lineMapLoaded = true;
  DWGreadTextStyles(h);
  DWGreadLineTypes(h);
  DWGreadBlocks(h);
  DWGreadEntities(h, -1, DWGentityOwner{});
  CDBEndOperation(h);
  DWGfreeLayers();
  // The block definitions' objects served the copies only.
  DWGfreeBlocks();
  DWGreleaseColorMap();
  DWGreleaseLineTypeNames();
  g_lineMap = nullptr;
  g_lineMapLoaded = false;
  DWGreleaseLineStyles();
  DWGreleaseTextStyles();
  DWGfreeRefs();
  DXF_ReleaseFontNames();
  g_codePage = nullptr;
  CLI_PaintNew();
  return 0;
}

std::string DWGrecode(const char* text) {
  long unmapped = 0;
  std::string out = DXF_RecodeText(text ? text : "", g_codePage, &unmapped);
  CVX_NoteUnmappedCharacters(unmapped);
  return out;
}

long DWGlayerIndexOf(short layer) {
  const DWGlayerDef* r = LayerAt(layer);
  return r ? r->LayerIndex : 0;
}

short DWGlayerColorOf(short layer) {
  const DWGlayerDef* r = LayerAt(layer);
  return r ? DWGcolorFromNumber(static_cast<short>(r->Color)) : static_cast<short>(0);
}

int DWGlayerLineTypeOf(short layer) {
  const DWGlayerDef* r = LayerAt(layer);
  return r ? r->LineTypeIndex : 0;
}

bool DWGhasLineTypeAt(short position) { return position >= 0 && static_cast<size_t>(position) < g_styleAt.size(); }

short DWGlineStyleOf(short lineType) {
  if (g_styleAt.empty()) return 2;
  const size_t at = lineType < 0 ? 0 : static_cast<size_t>(lineType);
  return at < g_styleAt.size() && g_styleAt[at] > 0 ? g_styleAt[at] : static_cast<short>(2);
}

double DWGgetLineTypeScale() { return g_ltScale; }
void DWGsetLineTypeScale(double scale) { g_ltScale = scale; }
