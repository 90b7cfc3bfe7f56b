// The DWG and FLX export: the dialog answered by scripts, the drawings it
// writes read back through the exchange library and checked by the
// independent struct checker of the exchange tests.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "platform/base/encoding.h"
#include "platform/user/script.h"
#include "platform/windows.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/dwgout/dwgexport.h"
#include "plugins/convix/tests/convixfixture.h"

// The exchange library's release of a copied-out entity record.
void KDW_FreeEntityCopy(CDB_ENTITY* e);

namespace convixtest {
namespace {

bool Exists(const std::string& linuxPath) {
  struct stat st;
  return ::stat(linuxPath.c_str(), &st) == 0;
}

// What the library reads back of one entity.
struct Ent {
  int type = 0;
  short layer = 0, ltype = 0, color = 0, block = -1, flags = 0, style = 0, attribsFollow = 0;
  std::string text, tag;
  double p[3] = {0, 0, 0}, radius = 0, a1 = 0, a2 = 0, height = 0, widthFactor = 0;
};

struct Drawing {
  bool read = false;
  std::vector<std::string> layers, ltypes, styles, blocks;
  std::vector<int> dashes;  // per line type
  std::vector<Ent> entities;
  std::map<std::string, std::vector<Ent>> content;  // by block name

  std::vector<int> Types(const std::vector<Ent>& list) const {
    std::vector<int> t;
    for (const Ent& e : list) t.push_back(e.type);
    return t;
  }
  std::vector<Ent> Of(int type, const std::vector<Ent>& list) const {
    std::vector<Ent> out;
    for (const Ent& e : list)
      if (e.type == type) out.push_back(e);
    return out;
  }
  int LayerIndex(const std::string& name) const {
    for (size_t i = 0; i < layers.size(); ++i)
      if (layers[i] == name) return static_cast<int>(i);
    return -1;
  }
  bool HasBlock(const std::string& name) const { return content.count(name) != 0; }
};

std::vector<Ent> ReadList(short h, short block) {
  std::vector<Ent> out;
  for (int32_t id = CDBFirstEntity(h, block); id >= 0; id = CDBNextEntity(h)) {
    CDB_ENTITY e;
    if (CDBGetCurrentEntity(h, &e) < 0) break;
    Ent x;
    x.type = e.common.type;
    x.layer = e.common.layer;
    x.ltype = e.common.ltype;
    x.color = e.common.color;
    switch (x.type) {
      case CDB_LINE: std::copy(e.line.start, e.line.start + 3, x.p); break;
      case CDB_ARC:
        std::copy(e.arc.center, e.arc.center + 3, x.p);
        x.radius = e.arc.radius, x.a1 = e.arc.start_angle, x.a2 = e.arc.end_angle;
        break;
      case CDB_CIRCLE: std::copy(e.circle.center, e.circle.center + 3, x.p), x.radius = e.circle.radius; break;
      case CDB_POLYLINE: x.flags = e.polyline.flags; break;
      case CDB_VERTEX: std::copy(e.vertex.point, e.vertex.point + 3, x.p); break;
      case CDB_TEXT:
        std::copy(e.text.point, e.text.point + 3, x.p);
        x.text = e.text.value ? e.text.value : "";
        x.height = e.text.height, x.widthFactor = e.text.width_factor, x.style = e.text.style;
        break;
      case CDB_INSERT: x.block = e.insert.block, x.attribsFollow = e.insert.attribs_follow; break;
      case CDB_ATTRIB:
        x.tag = e.attrib.tag ? e.attrib.tag : "", x.text = e.attrib.value ? e.attrib.value : "";
        x.flags = e.attrib.flags;
        break;
      case CDB_ATTDEF: x.tag = e.attdef.tag ? e.attdef.tag : "", x.text = e.attdef.value ? e.attdef.value : ""; break;
      case CDB_DIMENSION: x.block = e.dimension.block, x.text = e.dimension.text ? e.dimension.text : ""; break;
      default: break;
    }
    KDW_FreeEntityCopy(&e);
    if (x.type != CDB_ENDBLK) out.push_back(x);
  }
  return out;
}

Drawing Read(const std::string& windowsPath) {
  Drawing d;
  const short h = CDBStartFileReading(windowsPath.c_str(), nullptr);
  if (h < 0) return d;
  d.read = true;
  auto name = [](const char* n) { return std::string(n ? n : ""); };
  DWGeachTableRecord(h, CDBLayerTableCount, CDBLayerTableGet,
                     [&](short, short, const CDB_LAYER_TBL_type& r) { d.layers.push_back(name(r.name)); });
  DWGeachTableRecord(h, CDBLineTypeTableCount, CDBLineTypeTableGet, [&](short, short, const CDB_LTYPE_TBL_type& r) {
    d.ltypes.push_back(name(r.name));
    d.dashes.push_back(r.dash_count);
  });
  DWGeachTableRecord(h, CDBStyleTableCount, CDBStyleTableGet,
                     [&](short, short, const CDB_STYLE_TBL_type& r) { d.styles.push_back(name(r.name)); });
  DWGeachTableRecord(h, CDBBlockTableCount, CDBBlockTableGet, [&](short i, short, const CDB_BLOCK_TBL& r) {
    d.blocks.push_back(name(r.name));
    d.content[d.blocks.back()] = ReadList(h, i);
  });
  d.entities = ReadList(h, -1);
  CDBEndOperation(h);
  return d;
}

// The struct checker's verdict: "" when the file is sound.
std::string CheckDwg(const std::string& linuxPath) {
  const std::string cmd =
      "/usr/bin/python3 " CONVIX_SOURCE_ROOT "/exchange/r12/tests/check_dwg.py '" + linuxPath + "' 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  while (p && std::fgets(buf, sizeof buf, p)) out += buf;
  const int rc = p ? pclose(p) : -1;
  return rc == 0 ? "" : "check_dwg.py: " + out;
}

std::string RowText(HWND d, int i) {
  char text[300] = {};
  SendDlgItemMessageA(d, 1001, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  return text;
}
std::string Field(HWND d, int id) {
  char text[300] = {};
  GetDlgItemTextA(d, id, text, sizeof text);
  return text;
}
std::string LastBox() {
  const auto& h = script::History();
  for (auto it = h.rbegin(); it != h.rend(); ++it)
    if (it->kind == "messagebox") return it->text;
  return "";
}
char* S(const char* s) { return const_cast<char*>(s); }

class DwgExport : public ConvixTest {
 protected:
  void SetUp() override {
    ConvixTest::SetUp();
    if (HasFatalFailure()) return;
    std::system(("cp '" CONVIX_TEMPLATE_DWG "' '" + folder_ + "/TEMPLATE.DWG'").c_str());
    // The tables hold only what a test gives them: plain names.
    Font(101, "STD", 5.0, 2.5);
    LineStyle(101, "SOLID", 1, 0, 0);
    LineStyle(102, "DASH", 2, 3, 1);
    std::vector<short> fonts, styles;
    for (LONG i = 0; i < CLI_CountFont(); ++i) {
      CAD_FontStruct f{};
      if (CLI_GetFont(i, &f) == 0 && f.Id != 101) fonts.push_back(f.Id);
    }
    for (LONG i = 0; i < CLI_CountLStyle(); ++i) {
      CAD_LStyleStruct l{};
      if (CLI_GetLStyle(i, &l) == 0 && l.Id < 101) styles.push_back(l.Id);
    }
    for (short id : fonts) CLI_DeleteFont(id);
    for (short id : styles) CLI_DeleteLStyle(id);
    ASSERT_EQ(CLI_CountFont(), 1);
    ASSERT_EQ(CLI_CountLStyle(), 2);
  }
  void TearDown() override {
    script::Reset();
    ConvixTest::TearDown();
  }
  void Font(short id, const char* name, double size, double width) {
    CAD_FontStruct f{};
    std::strcpy(f.Name, name);
    f.Id = id;
    f.SizeType = 1;
    f.Size = size;
    f.Width = width;
    f.LineSpace = size * 1.2;
    ASSERT_EQ(CLI_SetFont(&f, LONG(-1)), 0);
  }
  void LineStyle(short id, const char* name, char kind, double dash, double gap) {
    CAD_LStyleStruct s{};
    std::strcpy(s.Name, name);
    s.Id = id;
    s.LineType = kind;
    s.SizeType = 2;
    s.Pitch[0] = dash, s.Pitch[1] = gap;
    ASSERT_EQ(CLI_SetLStyle(&s, LONG(-1)), 0);
  }
  // A plan of the named layers, made current.
  short Plan(const char* name, std::initializer_list<const char*> layers) {
    CLI_PlanStruct plan{};
    std::strcpy(plan.Name, name);
    const short id = CLI_InsertPlan(&plan, -1);
    EXPECT_GT(id, 0);
    for (const char* n : layers) {
      CLI_LayerStruct l{};
      std::strcpy(l.Name, n);
      l.Mode = 2;
      EXPECT_GE(CLI_InsertLayer(id, &l, 1), 0);
    }
    EXPECT_EQ(CLI_SetCurPlan(id), 0);
    return id;
  }
  // A prim on the layer at a position of the current plan, in the current
  // object (none after NoObject).
  LONG Prim(LONG layer, short style = 101) {
    CLI_SetCurLayer(static_cast<short>(CLI_GetLayerIdx(CLI_GetCurPlan(), layer)));
    const LONG p = CLI_InsertPrim();
    CLI_SetCurPrim(p);
    CLI_SetLStyle(style);
    CLI_SetFont(short(101));
    CLI_SetColor(short(200));
    return p;
  }
  short Type(const char* name) {
    short t = CLI_GetObjectTypeId(S(name));
    if (t == 0) t = CLI_SetObjectType(S(name), S("TKMD:"));
    return t;
  }
  // An object of the type with one line on a layer; its index.
  LONG Object(const char* type, LONG layer, double y) {
    const LONG o = CLI_InsertObject(Type(type));
    CLI_SetCurObject(o);
    Prim(layer);
    CLI_DrawLine(0, y, 50, y);
    return o;
  }
  void NoObject() { CLI_SetCurObject(0); }
  void Attribute(LONG object, const char* name, const char* value) {
    CLI_SetCurObject(object);
    const short no = CLI_SetSystemAttType(CLI_GetCurObjectType(), S(name));
    ASSERT_GT(no, 0);
    ASSERT_EQ(CLI_SetSystemAttribute(no, S(value), 1, 0, 0), 0);
  }
  // The drawing read back through the import into a plan of its own; the
  // lines it made, each as its two ends.
  std::vector<std::vector<double>> ImportedLines(const std::string& name, bool flx) {
    DwgState(42000, 29700);
    DXF_ConvertState.FlxFlag = flx ? 1 : 0;
    CLI_PlanStruct plan{};
    std::snprintf(plan.Name, sizeof plan.Name, "%s", name.c_str());
    const short id = CLI_InsertPlan(&plan, -1);
    DXF_ConvertState.TargetPlan = id;
    EXPECT_EQ(CLI_SetCurPlan(id), 0);
    const std::string path = Win(dir_ + "/" + name);
    EXPECT_NE(DWGreadLayers(path.c_str()), nullptr);
    const std::vector<LONG> before = LivePrims();
    DWGimport(path.c_str());
    DXF_ConvertState.FlxFlag = 0;
    std::vector<std::vector<double>> out;
    for (LONG p : LivePrims())
      if (std::find(before.begin(), before.end(), p) == before.end())
        for (const Element& e : Elements(p))
          if (e.kind == PRIMDATA_LINE) out.push_back({e.v[0], e.v[1], e.v[2], e.v[3]});
    return out;
  }
  int SaveDwg(const std::string& name, bool ok = true) {
    std::string path = Win(dir_ + "/" + name);
    script::OnDialog("DXFSAVEPROJ", ok ? 11 : 12);
    return DWG_saveR12(&path[0], 0);
  }
  int SaveFlx(const std::string& name) {
    std::string path = Win(dir_ + "/" + name);
    script::OnDialog("DXFSAVEPROJ", 11);
    return FLX_save(&path[0], 0);
  }
  Drawing Back(const std::string& name) { return Read(Win(dir_ + "/" + name)); }
  std::string Check(const std::string& name) { return CheckDwg(dir_ + "/" + name); }
};

TEST_F(DwgExport, PrimsBecomeLinesPolylinesArcsAndTextsOnTheirLayers) {
  const short other = Plan("OTHER", {"Roof"});
  Prim(0);
  CLI_DrawLine(0, 0, 10, 10);  // on another plan: not written
  Plan("EXPORT", {"Wall", "Door"});
  const LONG line = Prim(0, 102);
  CLI_DrawLine(1, 2, 3, 4);
  Prim(1);
  CLI_DrawMove(0, 0);  // a closed square of five points
  for (auto pt : {std::pair<double, double>{10, 0}, {10, 10}, {0, 10}, {0, 0}}) CLI_DrawLine(pt.first, pt.second);
  CLI_DrawMove(20, 0);  // an open run of three
  CLI_DrawLine(30, 0);
  CLI_DrawLine(30, 5);
  Prim(1);
  CLI_DrawArc(5, 5, 3, 1.0, 0.5, -0.5);  // clockwise
  Prim(0);
  CLI_DrawText(100, 200, 0, S("A\r\n\r\nB"), 0x41);
  CLI_DrawText(100, 300, 0, S("AB"), 0x41);
  CLI_DrawText(100, 400, 0, S("壁A"), 0x41);
  (void)line;
  (void)other;

  ASSERT_EQ(SaveDwg("out.dwg"), 0);
  EXPECT_EQ(Check("out.dwg"), "");
  const Drawing d = Back("out.dwg");
  ASSERT_TRUE(d.read);
  EXPECT_EQ(d.layers, (std::vector<std::string>{"0", "WALL", "DOOR"}));
  EXPECT_EQ(d.styles, (std::vector<std::string>{"STANDARD", "STD"}));
  // CONTINUOUS of the template; SOLID, a kind-1 style of its own name,
  // without elements; DASH.
  EXPECT_EQ(d.ltypes, (std::vector<std::string>{"CONTINUOUS", "SOLID", "DASH"}));
  EXPECT_EQ(d.dashes, (std::vector<int>{0, 0, 2}));
  const std::vector<Ent> lines = d.Of(CDB_LINE, d.entities);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].layer, d.LayerIndex("WALL"));
  EXPECT_EQ(lines[0].ltype, 2);
  EXPECT_NEAR(lines[0].p[0], 1, 1e-9);
  EXPECT_NEAR(lines[0].p[1], 2, 1e-9);

  // The square: flag 1, four VERTEX and a SEQEND; the open run three.
  std::vector<int> runs;
  const std::vector<Ent>& all = d.entities;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].type == CDB_POLYLINE) {
      int n = 0;
      size_t k = i + 1;
      for (; k < all.size() && all[k].type == CDB_VERTEX; ++k) ++n;
      ASSERT_LT(k, all.size());
      EXPECT_EQ(all[k].type, CDB_SEQEND);
      runs.push_back(all[i].flags * 100 + n);
      EXPECT_EQ(all[i].layer, d.LayerIndex("DOOR"));
    }
  EXPECT_EQ(runs, (std::vector<int>{104, 3}));

  const std::vector<Ent> arcs = d.Of(CDB_ARC, d.entities);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0].a1, 0.5 * 360 / 6.283185307, 1e-6);  // exchanged
  EXPECT_NEAR(arcs[0].a2, 1.0 * 360 / 6.283185307, 1e-6);

  const std::vector<Ent> texts = d.Of(CDB_TEXT, d.entities);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].text, "A");
  EXPECT_EQ(texts[1].text, "B");
  EXPECT_DOUBLE_EQ(texts[0].height, 5.0);
  EXPECT_NEAR(texts[0].p[1] - texts[1].p[1], 2 * 5.0, 1e-9);
  EXPECT_NEAR(texts[0].p[0], texts[1].p[0], 1e-9);
  EXPECT_EQ(texts[0].style, 1);
  EXPECT_NEAR(texts[2].widthFactor, 0.5, 1e-9);
  EXPECT_NEAR(texts[3].widthFactor / texts[2].widthFactor, 1.7, 1e-9);
}

// A DWG or FLX round trip leaves the drawing where it was: the export
// writes the project's points as they stand (the import takes a drawing's
// points as they stand), on any paper and scale.
TEST_F(DwgExport, ARoundTripKeepsTheDrawingInPlace) {
  Plan("PLACE", {"Wall"});
  Prim(0);
  CLI_DrawLine(1000, 2000, 4000, 2000);
  ASSERT_EQ(SaveDwg("place.dwg"), 0);
  ASSERT_EQ(SaveFlx("place.fxd"), 0);
  const Drawing d = Back("place.dwg");
  ASSERT_EQ(d.Of(CDB_LINE, d.entities).size(), 1u);
  EXPECT_NEAR(d.Of(CDB_LINE, d.entities)[0].p[0], 1000, 1e-9);
  EXPECT_NEAR(d.Of(CDB_LINE, d.entities)[0].p[1], 2000, 1e-9);
  for (const char* name : {"place.dwg", "place.fxd"}) {
    SCOPED_TRACE(name);
    const auto lines = ImportedLines(name, name[6] == 'f');
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<double>{1000, 2000, 4000, 2000}));
  }
}

// The POLYLINE runs of a list: closed flag times 100 plus the VERTEX count.
std::vector<int> Runs(const std::vector<Ent>& all) {
  std::vector<int> runs;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].type == CDB_POLYLINE) {
      int n = 0;
      for (size_t k = i + 1; k < all.size() && all[k].type == CDB_VERTEX; ++k) ++n;
      runs.push_back(all[i].flags * 100 + n);
    }
  return runs;
}

TEST_F(DwgExport, MappedNamesCurvesAndStylesThatAreNotWritten) {
  Map("DWGCONV.LIN", "CONTINUOUS MAPPED\r\n");
  Map("DWGCONV.FNT", "STANDARD STD\r\n");
  Map("DWGCONV.INI", "DWGELLIPSE 16\r\n");
  CAD_LStyleStruct mapped{};
  std::strcpy(mapped.Name, "MAPPED");
  mapped.Id = 103, mapped.LineType = 2, mapped.Pitch[0] = 3, mapped.Pitch[1] = 1;
  ASSERT_EQ(CLI_SetLStyle(&mapped, LONG(0)), 0);  // before the others
  LineStyle(104, "NOTOUT", 6, 1, 1);
  Font(105, "FLAT", 0.0, 2.0);
  Plan("EXPORT", {"Wall"});
  Prim(0, 103);
  CLI_DrawLine(0, 0, 1, 0);
  Prim(0, 102);
  CLI_DrawLine(0, 1, 1, 1);
  Prim(0);
  CLI_DrawEllipse(100, 100, 50, 0, 0.8);
  std::vector<double> x, y;
  for (int i = 0; i < 120; ++i) x.push_back(i), y.push_back(i % 7);
  Prim(0);
  CLI_DrawSpline(120, x.data(), y.data());  // beyond what a curve may have
  Prim(0);
  CLI_DrawSpline(4, x.data(), y.data());
  const LONG o = CLI_InsertObject(Type("TKMD:補助線"));
  CLI_SetCurObject(o);
  Prim(0, 104);
  CLI_DrawLine(0, 5, 9, 5);
  Prim(0);
  CLI_DrawSpline(4, x.data(), y.data());  // pending when the object ends
  NoObject();
  Prim(0);
  CLI_SetPattern(short(1));  // a hatched square: its hatching in a block
  CLI_DrawMove(0, 0);
  for (auto pt : {std::pair<double, double>{80, 0}, {80, 80}, {0, 80}, {0, 0}}) CLI_DrawLine(pt.first, pt.second);
  Prim(0);
  CLI_SetFont(short(105));
  CLI_DrawText(0, 0, 0, S("Z"), 0x41);

  ASSERT_EQ(SaveDwg("curves.dwg"), 0);
  EXPECT_EQ(Check("curves.dwg"), "");
  const Drawing d = Back("curves.dwg");
  ASSERT_TRUE(d.read);
  // MAPPED is CONTINUOUS (index 0, no record) and does not advance DASH.
  EXPECT_EQ(d.ltypes, (std::vector<std::string>{"CONTINUOUS", "SOLID", "DASH"}));
  const std::vector<Ent> lines = d.Of(CDB_LINE, d.entities);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].ltype, 0);
  EXPECT_EQ(lines[1].ltype, 2);
  // STD is STANDARD: no record of its own.
  EXPECT_EQ(d.styles, (std::vector<std::string>{"STANDARD", "FLAT"}));
  // The ellipse from 17 points, closed; the spline of 120, more than a
  // curve takes, as its 120 control points; the spline of four from 21;
  // the hatched square's outline.
  EXPECT_EQ(Runs(d.entities), (std::vector<int>{116, 120, 21, 104}));
  ASSERT_TRUE(d.HasBlock("X1"));
  EXPECT_FALSE(d.Of(CDB_LINE, d.content.at("X1")).empty());
  std::vector<std::string> inserted;
  for (const Ent& e : d.Of(CDB_INSERT, d.entities)) inserted.push_back(d.blocks[static_cast<size_t>(e.block)]);
  EXPECT_EQ(inserted, (std::vector<std::string>{"OBJ_TYPE_HOJOSEN1", "X1"}));
  // Of the guide line only its spline is written, before its block closes.
  EXPECT_TRUE(d.Of(CDB_LINE, d.content.at("OBJ_TYPE_HOJOSEN1")).empty());
  EXPECT_EQ(Runs(d.content.at("OBJ_TYPE_HOJOSEN1")), (std::vector<int>{21}));
  const std::vector<Ent> texts = d.Of(CDB_TEXT, d.entities);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(std::isfinite(texts[0].widthFactor));
}

TEST_F(DwgExport, FlxLineTypesFollowTheDashes) {
  LineStyle(103, "LONG", 2, 60, 50);
  LineStyle(104, "EVEN", 2, 30, 30);
  LineStyle(105, "THREE", 3, 30, 10);
  Plan("EXPORT", {"Wall"});
  for (short style : {103, 104, 105, 101}) {
    Prim(0, style);
    CLI_DrawLine(0, style, 10, style);
  }
  Prim(0);
  CLI_DrawEllipse(100, 100, 50, 0, 0.8);
  ASSERT_EQ(SaveFlx("kinds.fxd"), 0);
  const Drawing d = Back("kinds.fxd");
  ASSERT_TRUE(d.read);
  std::vector<int> kinds;
  for (const Ent& e : d.Of(CDB_LINE, d.entities)) kinds.push_back(e.ltype);
  EXPECT_EQ(kinds, (std::vector<int>{4, 3, 0, 0}));  // DASHL, DOT, none, CONTINUOUS
  // No option record in an FLX export: ten divisions.
  EXPECT_EQ(Runs(d.entities), (std::vector<int>{110}));
}

TEST_F(DwgExport, ObjectsBecomeAttributedBlocksAndSkippedPrimsStillCloseThem) {
  Plan("EXPORT", {"Wall", "Hidden"});
  ASSERT_EQ(CLI_SetLayerMode(CLI_GetCurPlan(), LONG(1), char(5)), 0);
  const LONG wall = Object("TKMD:壁（平面）", 0, 10);
  Attribute(wall, "TKMD:幅", "PD12");
  Attribute(wall, "TKMD:高さ", "3500");
  Attribute(wall, "TKMD:備考", "");
  Object("TKMD:角柱（断面）", 0, 20);
  // A column whose first prim and a beam whose last prim lie on a hidden
  // layer: their blocks still open and close.
  const LONG column = Object("TKMD:角柱（平面）", 1, 30);
  Prim(0);
  CLI_DrawLine(0, 31, 50, 31);
  const LONG beam = Object("TKMD:梁（平面）", 0, 40);
  CLI_SetCurObject(beam);
  Prim(1);
  CLI_DrawLine(0, 41, 50, 41);
  (void)column;
  const LONG dim = CLI_InsertObject(Type("TKMD:寸法"));
  CLI_SetCurObject(dim);
  Prim(0);
  CLI_DrawSunpo(0, 0, 100, 0);
  NoObject();
  Prim(0);
  CLI_DrawSunpo(0, 50, 100, 50);  // separate segments: a block of their own
  Prim(0);
  CLI_DrawLine(0, 60, 50, 60);  // free: the entities section

  ASSERT_EQ(SaveDwg("objects.dwg"), 0);
  EXPECT_EQ(Check("objects.dwg"), "");
  const Drawing d = Back("objects.dwg");
  ASSERT_TRUE(d.read);
  for (const char* b : {"CKABE1", "OBJ_TYPE_SCOL_SECT2", "CHASHIRA3", "CHARI4", "D1", "D2"})
    EXPECT_TRUE(d.HasBlock(b)) << b;
  EXPECT_EQ(d.Types(d.content.at("CHASHIRA3")).back(), CDB_LINE);
  EXPECT_EQ(d.Of(CDB_LINE, d.content.at("CHASHIRA3")).size(), 1u);
  EXPECT_EQ(d.Of(CDB_LINE, d.content.at("CHARI4")).size(), 1u);
  EXPECT_FALSE(d.Of(CDB_LINE, d.content.at("D2")).empty());

  // The wall's ATTDEFs in its block; its INSERT with the ATTRIBs after it.
  std::vector<std::string> defs;
  for (const Ent& e : d.Of(CDB_ATTDEF, d.content.at("CKABE1"))) defs.push_back(e.tag + "=" + e.text);
  EXPECT_EQ(defs, (std::vector<std::string>{"OBJECT_NAME=CKABE1", "幅=PD12", "高さ=PD3500"}));
  const std::vector<Ent>& all = d.entities;
  size_t at = 0;
  while (at < all.size() && !(all[at].type == CDB_INSERT && d.blocks[static_cast<size_t>(all[at].block)] == "CKABE1"))
    ++at;
  ASSERT_LT(at + 4, all.size());
  EXPECT_EQ(all[at].attribsFollow, 1);
  EXPECT_EQ(all[at + 1].tag + "=" + all[at + 1].text, "OBJECT_NAME=CKABE1");
  EXPECT_EQ(all[at + 1].flags, 1);
  EXPECT_EQ(all[at + 3].text, "PD3500");
  EXPECT_EQ(all[at + 4].type, CDB_SEQEND);

  // Two DIMENSIONs on D1 and D2; the free line alone in the section.
  const std::vector<Ent> dims = d.Of(CDB_DIMENSION, all);
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_EQ(d.blocks[static_cast<size_t>(dims[0].block)], "D1");
  EXPECT_EQ(dims[0].text, "TKMD");
  const std::vector<Ent> free = d.Of(CDB_LINE, all);
  ASSERT_EQ(free.size(), 1u);
}

TEST_F(DwgExport, OnlyAJapaneseNameAsksAndCancelOrFailureKeepsTheOldFile) {
  Plan("EXPORT", {"Wall"});
  Prim(0);
  CLI_DrawLine(0, 0, 10, 0);
  shelltest::WriteText(dir_ + "/keep.dwg", "old");
  const std::string keep = "old";

  // Plain names: no question.
  ASSERT_EQ(SaveDwg("plain.dwg"), 0);
  EXPECT_EQ(LastBox(), "");

  Font(2, "明朝", 5.0, 5.0);
  std::string asked;
  script::OnMessageBox("出力を続けますか", [&](const std::string& text, const std::string&, UINT) {
    asked = text;
    return IDCANCEL;
  });
  EXPECT_EQ(SaveDwg("keep.dwg"), 1);
  EXPECT_EQ(asked, "フォント名に日本語が設定されています。\n出力を続けますか？");
  EXPECT_EQ(shelltest::ReadText(dir_ + "/keep.dwg"), keep);

  // Cancel in the dialog, and its close box, write nothing.
  EXPECT_EQ(SaveDwg("keep.dwg", false), 1);
  script::OnDialog("DXFSAVEPROJ", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); });
  std::string path = Win(dir_ + "/keep.dwg");
  EXPECT_EQ(DWG_saveR12(&path[0], 0), 1);
  EXPECT_EQ(shelltest::ReadText(dir_ + "/keep.dwg"), keep);

  // A missing template is said and fails.
  std::remove((folder_ + "/TEMPLATE.DWG").c_str());
  script::OnMessageBox("出力を続けますか", IDOK);
  EXPECT_EQ(SaveDwg("keep.dwg"), 1);
  EXPECT_EQ(LastBox(), "保存に失敗しました（Template Error)");
  EXPECT_EQ(shelltest::ReadText(dir_ + "/keep.dwg"), keep);
  EXPECT_FALSE(Exists(dir_ + "/keep.dtl"));

  // Answered OK, the save goes on.
  std::system(("cp '" CONVIX_TEMPLATE_DWG "' '" + folder_ + "/TEMPLATE.DWG'").c_str());
  script::OnMessageBox("出力を続けますか", IDOK);
  EXPECT_EQ(SaveDwg("keep.dwg"), 0);
  EXPECT_EQ(shelltest::ReadText(dir_ + "/keep.dwg").substr(0, 6), "AC1009");
  EXPECT_TRUE(Exists(dir_ + "/keep.dtl"));

  // A folder that is not there: the box names the file and why, not the
  // template (which was read whole).
  script::OnMessageBox("出力を続けますか", IDOK);
  EXPECT_EQ(SaveDwg("none/new.dwg"), 1);
  EXPECT_EQ(LastBox(), "ファイルを保存できませんでした。\n" + dir_ + "/none/new.dwg\n保存先のフォルダがありません。");
}

// The drawing's extents are the box round what it holds, as ezdxf measures
// it in the exchange library's DXF of it (they were the template's).
TEST_F(DwgExport, TheExtentsHoldTheEntities) {
  Plan("BOX", {"Wall"});
  Prim(0);
  CLI_DrawLine(0, 0, 100, 50);
  Prim(0);
  CLI_DrawCircle(200, 200, 10);
  ASSERT_EQ(SaveDwg("box.dwg"), 0);
  const short h = CDBStartFileReading(Win(dir_ + "/box.dwg").c_str(), nullptr);
  ASSERT_GE(h, 0);
  EXPECT_EQ(CDBSaveAsDXF(h, Win(dir_ + "/box.dxf").c_str(), 0), 0);
  CDBEndOperation(h);
  const std::string eval = dir_ + "/extents.py";
  std::ofstream(eval) << "import sys\nimport ezdxf\nfrom ezdxf import bbox\ndoc = ezdxf.readfile(sys.argv[1])\n"
                         "box = bbox.extents(doc.modelspace())\nh = doc.header\n"
                         "print('%.1f %.1f %.1f %.1f' % (h['$EXTMIN'][0], h['$EXTMIN'][1], h['$EXTMAX'][0], "
                         "h['$EXTMAX'][1]))\n"
                         "print('%.1f %.1f %.1f %.1f' % (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))\n";
  std::vector<std::string> got;
  FILE* p = popen(("/usr/bin/python3 '" + eval + "' '" + dir_ + "/box.dxf' 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[400];
  while (std::fgets(line, sizeof line, p)) got.push_back(line);
  pclose(p);
  ASSERT_EQ(got.size(), 2u) << (got.empty() ? "" : got[0]);
  EXPECT_EQ(got[0], got[1]);
}

// The export's drawing is code page 932, number 22 in the file (Japanese
// to AutoCAD); the library's DXF of it names a code page by which ezdxf
// reads the Japanese layer and text as the project holds them.
TEST_F(DwgExport, TheCodePageIsJapaneseSoTheTextsReadBackInOtherPrograms) {
  script::OnMessageBox("出力を続けますか", IDOK);
  Plan("JP", {"壁"});
  Prim(0);
  CLI_DrawText(100, 200, 0, S("一階平面図"), 0x41);
  ASSERT_EQ(SaveDwg("jp.dwg"), 0);
  const std::string bytes = shelltest::ReadText(dir_ + "/jp.dwg");
  ASSERT_GT(bytes.size(), 1019u);
  EXPECT_EQ(uint8_t(bytes[1017]) | uint8_t(bytes[1018]) << 8, 22);
  const short h = CDBStartFileReading(Win(dir_ + "/jp.dwg").c_str(), nullptr);
  ASSERT_GE(h, 0);
  EXPECT_EQ(CDBSaveAsDXF(h, Win(dir_ + "/jp.dxf").c_str(), 0), 0);
  CDBEndOperation(h);
  const std::string eval = dir_ + "/texts.py";
  std::ofstream(eval) << "import sys\nimport ezdxf\ndoc = ezdxf.readfile(sys.argv[1])\n"
                         "print(doc.header['$DWGCODEPAGE'])\n"
                         "print(' '.join(sorted(l.dxf.name.encode('utf-8').hex() for l in doc.layers)))\n"
                         "print(' '.join(t.dxf.text.encode('utf-8').hex() for t in doc.modelspace().query('TEXT')))\n";
  std::vector<std::string> got;
  FILE* p = popen(("/usr/bin/python3 '" + eval + "' '" + dir_ + "/jp.dxf' 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[2000];
  while (std::fgets(line, sizeof line, p)) got.push_back(std::string(line, strcspn(line, "\n")));
  pclose(p);
  const auto hex = [](const std::string& text) {
    std::string out;
    char two[3];
    for (unsigned char c : enc::Cp932ToUtf8(text)) std::snprintf(two, sizeof two, "%02x", c), out += two;
    return out;
  };
  ASSERT_EQ(got.size(), 3u) << (got.empty() ? "" : got[0]);
  EXPECT_EQ(got[0], "ANSI_932");
  EXPECT_NE(got[1].find(hex("壁")), std::string::npos) << got[1];
  EXPECT_EQ(got[2], hex("一階平面図"));
}

// Two layers whose names run past the 31 bytes a DWG layer name keeps, and
// share those: one LAYER record of the cut name holds both layers' lines
// (the export told them apart by their whole names, and the save cut each:
// four records of one name, two made for lines whose layers it missed).
TEST_F(DwgExport, LayersCutToOneNameShareOneRecord) {
  const std::string stem = "一階平面図の外壁と内壁と建具と家具と設備";  // 40 bytes
  const std::string a = stem + " A", b = stem + " B";
  Plan("LONG", {a.c_str(), b.c_str()});
  Prim(0);
  CLI_DrawLine(0, 0, 10, 0);
  Prim(1);
  CLI_DrawLine(0, 10, 10, 10);
  script::OnMessageBox("出力を続けますか", IDOK);
  ASSERT_EQ(SaveDwg("long.dwg"), 0);
  const Drawing d = Back("long.dwg");
  // 31 bytes cut on a character: fifteen of them.
  EXPECT_EQ(d.layers, (std::vector<std::string>{"0", stem.substr(0, 30)}));
  const std::vector<Ent> lines = d.Of(CDB_LINE, d.entities);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].layer, 1);
  EXPECT_EQ(lines[1].layer, 1);
}

TEST_F(DwgExport, TheDialogShowsThePairsAndRefusesARepeatedName) {
  Plan("EXPORT", {"Wall", "Door"});
  shelltest::WriteText(dir_ + "/named.dtl", "#\nDoor\t\t\t\tD-01\n");
  std::string title, plan, row0, row1, repeated, caseOnly, changed;
  script::OnDialog("DXFSAVEPROJ", [&](HWND d) {
    char t[100] = {};
    GetWindowTextA(d, t, sizeof t);
    title = t;
    plan = Field(d, 1000);
    row0 = RowText(d, 0), row1 = RowText(d, 1);
    SendDlgItemMessageA(d, 1001, LB_SETCURSEL, 0, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(1001, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1001)));
    SetDlgItemTextA(d, 1002, "D-01");
    script::PressButton(d, 1003);
    repeated = LastBox();
    // DWG tells no case apart.
    const size_t boxes = script::History().size();
    SetDlgItemTextA(d, 1002, "d-01");
    script::PressButton(d, 1003);
    caseOnly = script::History().size() > boxes ? LastBox() : "";
    SetDlgItemTextA(d, 1002, "W-01");
    script::PressButton(d, 1003);
    changed = RowText(d, 0);
    script::PressButton(d, 11);
  });
  std::string path = Win(dir_ + "/named.dwg");
  ASSERT_EQ(DWG_saveR12(&path[0], 0), 0);
  EXPECT_EQ(title, "DWGファイル出力");
  EXPECT_EQ(plan, "EXPORT");
  EXPECT_EQ(row0, "Wall" + std::string(26, ' ') + "Wall");
  EXPECT_EQ(row1, "Door" + std::string(26, ' ') + "D-01");
  EXPECT_EQ(repeated, "同一のレイヤ名が指定されています");
  EXPECT_EQ(caseOnly, "同一のレイヤ名が指定されています");
  EXPECT_EQ(changed, "Wall" + std::string(26, ' ') + "W-01");
  EXPECT_EQ(Back("named.dwg").layers, (std::vector<std::string>{"0", "W-01", "D-01"}));
}

TEST_F(DwgExport, FlxProposesNumberedLayersWritesItsLineTypesAndGroupsWallsIntoAUnit) {
  // Without a layer table: FLXS_001, FLXS_002.
  Plan("EXPORT", {"Wall", "Door"});
  std::vector<std::string> rows;
  script::OnDialog("DXFSAVEPROJ", [&](HWND d) {
    rows = {RowText(d, 0), RowText(d, 1)};
    script::PressButton(d, 12);
  });
  std::string first = Win(dir_ + "/first.fxd");
  EXPECT_EQ(FLX_save(&first[0], 0), 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"Wall" + std::string(26, ' ') + "FLXS_001",
                                            "Door" + std::string(26, ' ') + "FLXS_002"}));

  Plan("PLAN", {"Door", "Wall", "Grid"});
  shelltest::WriteText(dir_ + "/plan.fxl", "#\nWall\t\t\t\tFLXS_003\nRoof\t\t\t\tFLXS_007\n");
  shelltest::WriteText(dir_ + "/plan.dwg", "other");
  LONG walls[3];
  for (int i = 0; i < 3; ++i) {
    walls[i] = Object("TKMD:壁（平面）", 1, 10.0 * i);
    CLI_SetCurObject(walls[i]);
    ASSERT_EQ(CLI_SetGroupObject(7), 0);
  }
  Object("TKMD:梁（平面）", 0, 50);  // not grouped: its own INSERT
  NoObject();
  script::OnDialog("DXFSAVEPROJ", [&](HWND d) {
    rows = {RowText(d, 0), RowText(d, 1), RowText(d, 2)};
    script::PressButton(d, 11);
  });
  std::string path = Win(dir_ + "/plan.fxd");
  ASSERT_EQ(FLX_save(&path[0], 0), 0);
  EXPECT_EQ(rows, (std::vector<std::string>{"Door" + std::string(26, ' ') + "FLXS_008",
                                            "Wall" + std::string(26, ' ') + "FLXS_003",
                                            "Grid" + std::string(26, ' ') + "FLXS_009"}));
  EXPECT_EQ(shelltest::ReadText(dir_ + "/plan.dwg"), "other");
  const std::string fxl = shelltest::ReadText(dir_ + "/plan.fxl");
  EXPECT_NE(fxl.find("Door\t\t\t\tFLXS_008"), std::string::npos) << fxl;
  EXPECT_EQ(Check("plan.fxd"), "");
  const Drawing d = Back("plan.fxd");
  ASSERT_TRUE(d.read);
  EXPECT_EQ(d.ltypes, (std::vector<std::string>{"CONTINUOUS", "CENTER", "DASHS", "DOT", "DASHL", "HIDDEN"}));
  EXPECT_EQ(d.layers, (std::vector<std::string>{"0", "FLXS_008", "FLXS_003", "FLXS_009"}));

  // One unit of the three walls, inserted once; the beam inserted itself.
  ASSERT_TRUE(d.HasBlock("UKABE0"));
  std::vector<std::string> inserted, unitNames;
  for (const Ent& e : d.Of(CDB_INSERT, d.entities)) inserted.push_back(d.blocks[static_cast<size_t>(e.block)]);
  EXPECT_EQ(inserted, (std::vector<std::string>{"CHARI4", "UKABE0"}));
  for (const Ent& e : d.Of(CDB_INSERT, d.content.at("UKABE0")))
    unitNames.push_back(d.blocks[static_cast<size_t>(e.block)]);
  EXPECT_EQ(unitNames, (std::vector<std::string>{"CKABE1", "CKABE2", "CKABE3"}));
  for (const Ent& e : d.Of(CDB_LINE, d.content.at("CKABE2"))) EXPECT_EQ(e.layer, d.LayerIndex("FLXS_003"));
}

// Every DWG of the shared samples: a release the converter reads comes in
// with what LibreDWG reads of it and goes out again as an R12 DWG LibreDWG
// opens with its entities; any other release is refused by name. Each is
// read from a copy: the import writes its layer table beside the drawing.
TEST_F(DwgExport, EverySharedDwgSampleComesInAndGoesOutOrIsRefusedByItsRelease) {
  const std::string folder = SharedSamples("dwg-samples", "TEKUMA_DWG_SAMPLES");
  CONVIX_NEED_SAMPLES(folder);
  const char* home = std::getenv("HOME");
  const std::string judges = std::getenv("TEKUMA_JUDGES") ? std::getenv("TEKUMA_JUDGES")
                                                          : std::string(home ? home : "") + "/.cache/tekuma-judges";
  struct stat st;
  if (stat((judges + "/node_modules/@mlightcad/libredwg-web/dist/libredwg-web.js").c_str(), &st) != 0) {
    if (std::getenv("CI")) FAIL() << "no LibreDWG judge in " << judges;
    GTEST_SKIP() << "no LibreDWG judge in " << judges << " (scripts/setup.sh installs it)";
  }
  // LibreDWG's entity count of a file, or -1 when it cannot read it.
  const auto judged = [&](const std::string& linuxPath) {
    long entities = 0;
    bool critical = true;
    for (const std::string& l :
         Lines("TEKUMA_JUDGES='" + judges + "' node '" CONVIX_SOURCE_ROOT "/tools/testing/dwg_judge.mjs' --lines '" +
               linuxPath + "' 2>/dev/null")) {
      if (l == "critical 0") critical = false;
      if (l.rfind("E ", 0) == 0) entities += std::atol(l.substr(l.rfind(' ') + 1).c_str());
    }
    return critical ? -1 : entities;
  };
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".dwg") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 20u);
  int read = 0, refused = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::filesystem::copy_file(folder + "/" + name, dir_ + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
    char tag[7] = {};
    std::ifstream(dir_ + "/" + name, std::ios::binary).read(tag, 6);
    const std::string path = Win(dir_ + "/" + name);
    if (std::strcmp(tag, "AC1009") != 0 && std::strcmp(tag, "AC1012") != 0) {
      EXPECT_EQ(DWGreadLayers(path.c_str()), nullptr);
      EXPECT_NE(DWGrefusedRelease().find(tag), std::string::npos) << DWGrefusedRelease();
      ++refused;
      continue;
    }
    CLI_PlanStruct plan{};
    std::snprintf(plan.Name, sizeof plan.Name, "S%d", read);
    const short id = CLI_InsertPlan(&plan, -1);
    DXF_ConvertState.TargetPlan = id;
    ASSERT_EQ(CLI_SetCurPlan(id), 0);
    ASSERT_NE(DWGreadLayers(path.c_str()), nullptr);
    const std::vector<LONG> before = LivePrims();
    DWGimport(path.c_str());
    long made = 0, loose = 0;
    for (LONG p : LivePrims())
      if (std::find(before.begin(), before.end(), p) == before.end()) ++made, loose += Owner(p) <= 0;
    const long source = judged(dir_ + "/" + name);
    if (source > 0) {
      EXPECT_GT(made, 0);
    }
    const std::string out = "out_" + name;
    ASSERT_EQ(SaveDwg(out), 0);
    EXPECT_EQ(Check(out), "");
    // Each loose prim is an entity of its own at least.
    const long written = judged(dir_ + "/" + out);
    EXPECT_GE(written, std::max(loose, made > 0 ? 1L : 0L)) << "LibreDWG's entities of the written file";
    ++read;
  }
  EXPECT_GE(read, 4);
  EXPECT_GE(refused, 10);
}

}  // namespace
}  // namespace convixtest
