#include "plugins/convix/dwgout/dwgexport.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/info.h"
#include "core/api/planlayer.h"
#include "core/api/shellsvc.h"
#include "core/api/styles.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "platform/base/sjis.h"
#include "platform/kernel/save.h"
#include "platform/windows.h"
#include "plugins/convix/badfile.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/maps.h"

int DWGexportFailed = 0;

namespace {

struct LineTypeEntry {
  std::string StyleName, LineTypeName;
  short Index = 0;  // the LTYPE record the name has in the drawing
};
struct TextStyleEntry {
  std::string FontName, StyleName;
  short Index = 0;
};

// The lists the tables were written from, and look-ups by id built from
// them at the first use of an id: an export asks once per style, not once
// per prim.
std::vector<LineTypeEntry> g_lineTypes;
std::vector<TextStyleEntry> g_textStyles;
DWGbyId<short> g_lineTypeOf, g_textStyleOf, g_layerOf;
short g_drawing = -1;
const DWGlineStyle* g_lineMap = nullptr;  // the line-type map of the run

}  // namespace

// The DWG name the line-type map gives a line style, null when none.
const char* DWGfindMappedLineType(const CAD_LStyleStruct* style) {
  for (const DWGlineStyle* m = g_lineMap; m; m = m->next)
    if (std::strcmp(m->Name, style->Name) == 0) return m->DwgName;
  return nullptr;
}

namespace {

// The name a font's text style gets (the font map's, else its own).
std::string MappedFont(const CAD_FontStruct& f) {
  for (const DXF_FontName* m = DXF_LoadFontNames(3); m; m = m->next)
    if (std::strcmp(m->FontName, f.Name) == 0) return m->ExternalName;
  return f.Name;
}

bool Same(const std::string& a, const char* b) { return sjis::CompareNoCase(a.c_str(), b) == 0; }

// The index a table add gave, or the record of that name the drawing holds
// already (a name the library upper-cases may meet another), else 0.
template <class FindFn>
short IndexOf(int32_t added, const std::string& name, FindFn find) {
  if (added >= 0) return static_cast<short>(added);
  const short found = find(g_drawing, name.c_str());
  return found >= 0 ? found : short(0);
}

// One LTYPE record of elements (positive dashes, negative gaps).
short AddLineType(const std::string& name, const char* description, const std::vector<double>& elements) {
  CDB_LTYPE_TBL_type r;
  CDBLineTypeTableDefault(&r);
  std::string n = name, d = description;
  r.name = &n[0];
  r.description = &d[0];
  std::vector<double> dashes = elements;
  r.dash_count = static_cast<int16_t>(dashes.size());
  r.pattern_length = 0;
  for (double e : dashes) r.pattern_length += e < 0 ? -e : e;
  r.dashes = dashes.empty() ? nullptr : dashes.data();
  return IndexOf(CDBLineTypeTableAdd(g_drawing, &r), name, CDBLineTypeTableFind);
}

// The elements of a line style: dash, minus gap, by its pattern kind.
std::vector<double> Elements(const CAD_LStyleStruct& s, double scale) {
  int pairs = 0;
  switch (s.LineType) {
    case 2:
    case 3: pairs = 1; break;
    case 4: pairs = 2; break;
    case 5: pairs = 3; break;
    default: break;
  }
  std::vector<double> out;
  for (int i = 0; i < pairs * 2; ++i) {
    double v = s.Pitch[i] < 0 ? -s.Pitch[i] : s.Pitch[i];
    if (s.SizeType == 2) v *= scale;
    out.push_back(i % 2 ? -v : v);
  }
  return out;
}

double BaseLayerScale() {
  CLI_LayerStruct l{};
  if (CLI_GetLayerData(CLI_GetBaseLayer(), &l) == 0 && l.Scale > 0) return l.Scale;
  return 1.0;
}

}  // namespace

void DWGwriteLineTypes(short drawing) {
  g_drawing = drawing;
  g_lineTypes.clear();
  const double scale = BaseLayerScale();
  const bool flx = DXF_ConvertState.FlxFlag == 1;
  short fixed[6] = {0, 0, 0, 0, 0, 0};  // CONTINUOUS, CENTER, DASHS, DOT, DASHL, HIDDEN
  if (flx) {
    const char* d = "Flexa Plus LineType";
    fixed[1] = AddLineType("CENTER", d, {150, -25, 40, -25});
    fixed[2] = AddLineType("DASHS", d, {50, -25});
    fixed[3] = AddLineType("DOT", d, {50, -50});
    fixed[4] = AddLineType("DASHL", d, {100, -25});
    fixed[5] = AddLineType("HIDDEN", d, {150, -25, 40, -25, 40, -25});
  }
  const int n = CLI_CountLStyle();
  for (LONG i = 0; i < n; ++i) {
    CAD_LStyleStruct s{};
    if (CLI_GetLStyle(i, &s) != 0 || s.LineType == 6) continue;
    LineTypeEntry e;
    e.StyleName = s.Name;
    if (flx) {
      int k = -1;
      switch (s.LineType) {
        case 1: k = 0; break;
        case 2: k = s.Pitch[0] == s.Pitch[1] ? 3 : s.Pitch[0] + s.Pitch[1] >= 100.0 ? 4 : 2; break;
        case 4: k = 1; break;
        case 5: k = 5; break;
        default: break;
      }
      static const char* const kNames[] = {"CONTINUOUS", "CENTER", "DASHS", "DOT", "DASHL", "HIDDEN"};
      e.LineTypeName = k < 0 ? "" : kNames[k];
      e.Index = k < 0 ? 0 : fixed[k];
    } else {
      const char* mapped = DWGfindMappedLineType(&s);
      e.LineTypeName = mapped ? mapped : s.Name;
      // The template holds CONTINUOUS as record 0.
      e.Index = Same(e.LineTypeName, "CONTINUOUS") ? 0 : AddLineType(e.LineTypeName, "Tekuma LineType", Elements(s, scale));
    }
    g_lineTypes.push_back(e);
  }
}

namespace {

std::vector<std::string> g_layerNames;  // the LAYER records added, as spelt

// The name a layer goes under: as the drawing keeps it, in the spelling of
// the record already made for it when one differs only in case.
std::string Spelled(const char* fileLayer) {
  const std::string name = DWGlayerName(fileLayer);
  for (const std::string& n : g_layerNames)
    if (Same(n, name.c_str())) return n;
  return name;
}

}  // namespace

// Layers given one name (as the drawing keeps it, case aside) share one
// record: a drawing that names a layer twice is refused by its readers.
void DWGwriteLayers(short drawing) {
  g_drawing = drawing;
  g_layerOf.Clear();
  g_layerNames.clear();
  for (const DWGlayerPair* r = DWGgetExportLayers(); r; r = r->next) {
    std::string name = Spelled(r->FileLayer);
    if (Same(name, "0") || CDBLayerTableFind(g_drawing, name.c_str()) >= 0) continue;
    CDB_LAYER_TBL_type l;
    CDBLayerTableDefault(&l);
    l.name = &name[0];
    CDBLayerTableAdd(g_drawing, &l);
    g_layerNames.push_back(name);
  }
}

void DWGwriteTextStyles(short drawing) {
  g_drawing = drawing;
  g_textStyles.clear();
  const int n = CLI_CountFont();
  for (LONG i = 0; i < n; ++i) {
    CAD_FontStruct f{};
    if (CLI_GetFont(i, &f) != 0) continue;
    TextStyleEntry e;
    e.FontName = f.Name;
    e.StyleName = MappedFont(f);
    if (!Same(e.StyleName, "STANDARD")) {
      CDB_STYLE_TBL_type s;
      CDBStyleTableDefault(&s);
      std::string name = e.StyleName, file = "txt", big = "EXTFONT";
      s.name = &name[0];
      s.height = f.LineSpace;
      s.width_factor = f.Width;
      s.last_height = f.LineSpace;
      s.font_file = &file[0];
      s.bigfont_file = &big[0];
      e.Index = IndexOf(CDBStyleTableAdd(g_drawing, &s), e.StyleName, CDBStyleTableFind);
    }
    g_textStyles.push_back(e);
  }
}

namespace {

// Where a layer (by the id the output iteration gives) lies: its plan and
// position, the current plan first; false when no plan holds it.
bool Locate(short layerId, short* plan, LONG* pos) {
  const short current = CLI_GetCurPlan();
  std::vector<short> plans{current};
  for (LONG i = 0; i < CLI_CountPlan(); ++i)
    if (CLI_GetPlanId(i) != current) plans.push_back(CLI_GetPlanId(i));
  for (short id : plans) {
    const LONG n = CLI_CountLayer(id);
    for (LONG k = 0; k < n; ++k)
      if (CLI_GetLayerId(id, k) == layerId) {
        *plan = id, *pos = k;
        return true;
      }
  }
  return false;
}

DWGbyId<unsigned char> g_hidden;  // 1: hidden

// A drawing that could not be saved: the box names the file and why, not
// the template, which was read.
void SaveFailed(const char* path, int err) {
  MessageBoxA(GetFocus(), CVX_SaveFailedText(path, err).c_str(), "Error", MB_OK);
  DWGexportFailed = 1;
}

bool ShowError() {
  MessageBoxA(GetFocus(), "保存に失敗しました（Template Error)", "Error", MB_OK);
  DWGexportFailed = 1;
  return false;
}

}  // namespace

bool DWGisDoubleByte(const char* p) {
  const unsigned char t = static_cast<unsigned char>(p[1]);
  return sjis::IsLead(p[0]) && ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC));
}

bool DWGhasJapanese(const char* name) {
  if (!name) return false;
  for (const char* p = name; *p;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if ((c >= 0xA1 && c <= 0xDF) || DWGisDoubleByte(p)) return true;
    p += sjis::IsLead(*p) && p[1] ? 2 : 1;
  }
  return false;
}

void DWGcheckNames(DWGnameCheck* check) {
  *check = DWGnameCheck{};
  for (const DWGlayerPair* r = DWGgetExportLayers(); r && check->LayerNamesPlain; r = r->next)
    if (DWGhasJapanese(r->FileLayer)) check->LayerNamesPlain = 0;
  const int styles = CLI_CountLStyle();
  for (LONG i = 0; i < styles && check->LineTypeNamesPlain; ++i) {
    CAD_LStyleStruct s{};
    if (CLI_GetLStyle(i, &s) != 0 || s.LineType == 6) continue;
    const char* mapped = DWGfindMappedLineType(&s);
    if (DWGhasJapanese(mapped ? mapped : s.Name)) check->LineTypeNamesPlain = 0;
  }
  const int fonts = CLI_CountFont();
  for (LONG i = 0; i < fonts && check->FontNamesPlain; ++i) {
    CAD_FontStruct f{};
    if (CLI_GetFont(i, &f) == 0 && DWGhasJapanese(MappedFont(f).c_str())) check->FontNamesPlain = 0;
  }
}

std::string DWGnameWarning(const DWGnameCheck& c) {
  std::string text;
  auto add = [&text](const char* line) { text += (text.empty() ? "" : "\n") + std::string(line); };
  if (!c.LayerNamesPlain) add("レイヤ名に日本語が設定されています。");
  if (!c.LineTypeNamesPlain) add("線種名に日本語が設定されています。");
  if (!c.FontNamesPlain) add("フォント名に日本語が設定されています。");
  if (!text.empty()) text += "\n出力を続けますか？";
  return text;
}

void DWGwriteTables(short drawing) {
  g_drawing = drawing;
  g_lineTypeOf.Clear();
  g_textStyleOf.Clear();
  g_layerOf.Clear();
  g_hidden.Clear();
  DWGresetTextCache();
  DWGwriteLineTypes(drawing);
  DWGwriteLayers(drawing);
  DWGwriteTextStyles(drawing);
}

short DWGlineTypeIndex(short lineStyleId) {
  if (const short* known = g_lineTypeOf.Find(lineStyleId)) return *known;
  short index = 0;
  CAD_LStyleStruct s{};
  if (CLI_GetLStyle(lineStyleId, &s) == 0)
    for (const LineTypeEntry& e : g_lineTypes)
      if (e.StyleName == s.Name && (DXF_ConvertState.FlxFlag != 1 || !e.LineTypeName.empty())) {
        index = e.Index;
        break;
      }
  return g_lineTypeOf.Put(lineStyleId, index);
}

short DWGtextStyleIndex(short fontId) {
  if (const short* known = g_textStyleOf.Find(fontId)) return *known;
  short index = 0;
  CAD_FontStruct f{};
  if (CLI_GetFont(fontId, &f) == 0)
    for (const TextStyleEntry& e : g_textStyles)
      if (e.FontName == f.Name) {
        index = e.Index;
        break;
      }
  return g_textStyleOf.Put(fontId, index);
}

short DWGlayerIndex(short layerId) {
  if (const short* known = g_layerOf.Find(layerId)) return *known;
  char file[40] = {};
  std::string name;
  short plan = 0;
  LONG pos = -1;
  if (Locate(layerId, &plan, &pos)) {
    CLI_LayerStruct l{};
    if (plan == CLI_GetCurPlan() && DWGexportLayerIndex(static_cast<short>(pos), file) >= 0)
      name = file;
    else if (CLI_GetLayer(plan, &l, pos) == 0)
      name = l.Name;
  }
  name = Spelled(name.c_str());
  short index = 0;
  if (!name.empty() && name != "0") {
    const short found = CDBLayerTableFind(g_drawing, name.c_str());
    if (found >= 0) {
      index = found;
    } else {
      // A layer outside the export list keeps its own name.
      CDB_LAYER_TBL_type l;
      CDBLayerTableDefault(&l);
      l.name = &name[0];
      index = IndexOf(CDBLayerTableAdd(g_drawing, &l), name, CDBLayerTableFind);
    }
  }
  return g_layerOf.Put(layerId, index);
}

bool DWGlayerHidden(short layerId) {
  if (const unsigned char* known = g_hidden.Find(layerId)) return *known != 0;
  short plan = 0;
  LONG pos = -1;
  // The export writes the current plan, as the dialog names it: a layer of
  // another plan is not shown there and writes nothing (its prims went out
  // over the plan's own), as a hidden layer of the plan writes nothing.
  const bool located = Locate(layerId, &plan, &pos);
  const bool hidden = !located || plan != CLI_GetCurPlan() || CLI_GetLayerMode(plan, pos) == 5;
  return g_hidden.Put(layerId, hidden ? 1 : 0) != 0;
}

void DWGreleaseTables() {
  g_layerNames.clear();
  g_hidden.Clear();
  DWGresetTextCache();
  g_lineTypes.clear();
  g_textStyles.clear();
  g_lineTypeOf.Clear();
  g_textStyleOf.Clear();
  g_layerOf.Clear();
  g_drawing = -1;
}

void DWGwriteDrawing(const char* path) {
  g_lineMap = DWGloadLineTypeNames();
  DWGnameCheck check;
  DWGcheckNames(&check);
  const std::string warning = DWGnameWarning(check);
  auto release = [] {
    DWGreleaseTables();
    DWGreleaseLineTypeNames();
    g_lineMap = nullptr;
    DWGreleaseColorMap();
    DWGreleaseColorIndex();
    DXF_ReleaseFontNames();
  };
  if (!warning.empty() && MessageBoxA(GetFocus(), warning.c_str(), "Warning", MB_OKCANCEL) != IDOK) {
    DWGexportFailed = 1;
    release();
    return;
  }
  // The drawing is made and saved beside the target; only a whole save
  // takes the target's name.
  kernel::SaveBeside beside(path);
  if (beside.TempPath().empty()) {
    SaveFailed(path, errno);
    release();
    return;
  }
  const std::string tpl = std::string(CVX_Folder()) + "\\TEMPLATE.DWG";
  const short h = CDBStartFileReading(tpl.c_str(), nullptr);
  if (h < 0) {
    release();
    ShowError();
    return;
  }
  CDB_VAR_VALUE_type v{};
  // The project's texts are code page 932: number 22 in the file, which
  // other programs read as Japanese.
  std::strcpy(v.text, "dos932");
  CDBSetVariableValue(h, const_cast<char*>("DWGCODEPAGE"), &v);
  // Nothing reads the entities back: they go to the save as records, not
  // as objects (where the template leaves this impossible, as objects).
  CDBStreamEntities(h);
  DWGbuildColorIndex();
  DWGwriteTables(h);
  DWGwritePrims(h);
  // The extents are those of what was written: the template's stood
  // elsewhere, and a reader zooming to them showed an empty place.
  if (DWGwrittenExtent().any) {
    const CVX_Extent& e = DWGwrittenExtent();
    CDB_VAR_VALUE_type lo{}, hi{};
    lo.point3d[0] = e.x1, lo.point3d[1] = e.y1;
    hi.point3d[0] = e.x2, hi.point3d[1] = e.y2;
    CDBSetVariableValue(h, const_cast<char*>("extmin"), &lo);
    CDBSetVariableValue(h, const_cast<char*>("extmax"), &hi);
  }
  errno = 0;
  bool saved = CDBSaveAsDWG(h, beside.TempPath().c_str()) == 0;
  int err = errno;
  if (saved && !beside.Commit()) saved = false, err = errno;
  release();
  CDBEndOperation(h);
  if (!saved) SaveFailed(path, err);
}
