// The DXF and link-file writer: what a project's prims, styles and layers
// become in the file, R12 and R14, the faults it keeps out, the export
// dialog as a script answers it, and the files judged by ezdxf, ogrinfo and
// our own reader.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/api/drawing.h"
#include "core/api/info.h"
#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/api/windows.h"
#include "core/geometry/sge_spline.h"
#include "platform/base/encoding.h"
#include "platform/user/script.h"
#include "platform/windows.h"
#include "plugins/convix/dxfout/out.h"
#include "plugins/convix/dxfout/writer.h"
#include "plugins/convix/exportdlg.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/progress.h"
#include "plugins/convix/tests/convixfixture.h"

namespace convixtest {
namespace {

const std::string kChecker = std::string(TEKUMA_TEST_DATA) + "/dxfoutcheck.py";

struct Group {
  std::string code, value;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<Group> Groups(const std::string& text) {
  std::vector<Group> g;
  size_t at = 0;
  std::vector<std::string> lines;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    std::string c = lines[i];
    c.erase(0, c.find_first_not_of(' '));
    g.push_back({c, lines[i + 1]});
  }
  return g;
}

// One entity of the file: its name, the section and block it stands in,
// and its groups.
struct Entity {
  std::string name, block;
  std::vector<Group> groups;
  std::string Get(const std::string& code, int nth = 0) const {
    for (const Group& g : groups)
      if (g.code == code && nth-- == 0) return g.value;
    return "";
  }
  double Num(const std::string& code, int nth = 0) const { return std::atof(Get(code, nth).c_str()); }
};

// The entities of BLOCKS (with their block's name) and ENTITIES, in order.
std::vector<Entity> Entities(const std::vector<Group>& g) {
  std::vector<Entity> out;
  std::string section, block;
  for (size_t i = 0; i < g.size(); ++i) {
    if (g[i].code != "0") continue;
    if (g[i].value == "SECTION") {
      section = i + 1 < g.size() ? g[i + 1].value : "";
      continue;
    }
    if (section != "BLOCKS" && section != "ENTITIES") continue;
    if (g[i].value == "ENDSEC") continue;
    Entity e{g[i].value, section == "ENTITIES" ? "" : block, {}};
    for (size_t k = i + 1; k < g.size() && g[k].code != "0"; ++k) e.groups.push_back(g[k]);
    if (e.name == "BLOCK") block = e.Get("2");
    if (e.name == "ENDBLK") block.clear(), e.block.clear();
    out.push_back(e);
  }
  return out;
}

class DxfOut : public ConvixTest {
 protected:
  void SetUp() override {
    ConvixTest::SetUp();
    if (HasFatalFailure()) return;
    script::Reset();
    wall_ = AddLayer("WALL", 100);
    door_ = AddLayer("DOOR", 100);
    UseLayer(wall_);
    Current().m_lstyles.GetAt(&solid_, 0);
    CAD_FontStruct f{};
    Current().m_fonts.GetAt(&f, 0);
    font_ = f.Id;
  }
  void TearDown() override {
    DXF_ClearExportLayers();
    DXF_ReleaseFontNames();
    ConvixTest::TearDown();
  }
  // A layer of the plan (its index) and making it the input layer.
  short AddLayer(const char* name, double scale) {
    CLI_LayerStruct l{};
    std::strcpy(l.Name, name);
    l.Mode = 2;
    l.Scale = scale;
    const LONG id = CLI_InsertLayer(plan_, &l);
    EXPECT_GE(id, 0);
    // The window shows the plan's layers as the plan has them now.
    CLI_SetCurPlan(plan_);
    return static_cast<short>(CLI_GetLayerIdx(id));
  }
  void UseLayer(short index) { ASSERT_EQ(CLI_SetCurLayer(index), 0); }
  LONG Prim() {
    const LONG p = CLI_InsertPrim();
    EXPECT_GE(p, 0);
    EXPECT_EQ(CLI_SetCurPrim(p), 0);
    CLI_SetLStyle(solid_.Id);
    CLI_SetFont(font_);
    return p;
  }
  void Poly(std::initializer_list<double> xy) {
    Prim();
    const std::vector<double> v(xy);
    CLI_DrawMove(v[0], v[1]);
    for (size_t i = 2; i + 1 < v.size(); i += 2) CLI_DrawLine(v[i], v[i + 1]);
  }
  short Style(const char* name, char kind, std::initializer_list<double> pitch, char sizeType = 0) {
    CAD_LStyleStruct s{};
    std::strcpy(s.Name, name);
    s.Id = static_cast<int16_t>(Current().m_lstyles.GetMaxId() + 1);
    s.LineType = kind;
    s.SizeType = sizeType;
    int i = 0;
    for (double p : pitch) s.Pitch[i++] = p;
    Current().m_lstyles.Set(&s, -1);
    return s.Id;
  }
  // Only these styles in the project's table.
  void OnlyStyles() {
    CAD_LStyleTable& t = Current().m_lstyles;
    for (LONG n = t.Count(); n > 0; --n) {
      CAD_LStyleStruct s{};
      t.GetAt(&s, 0);
      t.Delete(s.Id);
    }
  }
  short Font(const char* name, double height, double width, char sizeType) {
    CAD_FontStruct f{};
    Current().m_fonts.GetAt(&f, 0);
    std::strcpy(f.Name, name);
    f.Id = static_cast<int16_t>(Current().m_fonts.GetMaxId() + 1);
    f.Size = height;
    f.Width = width;
    f.SizeType = sizeType;
    f.Color = 0;
    Current().m_fonts.Set(&f, -1);
    return f.Id;
  }
  void Text(double x, double y, double angle, const char* text, unsigned short align, short font) {
    Prim();
    CLI_SetFont(font);
    std::string t = text;
    CLI_DrawText(x, y, angle, &t[0], align);
  }
  // Writes the project: version 12 or 14 (through "DXFCONV.INI"), kind 2
  // DXF or 1 link file. The file's text.
  std::string Write(int version = 12, int kind = 2, const std::string& name = "out.dxf") {
    Map("DXFCONV.INI", "DXFOUTPUTSTYLE " + std::to_string(version) + "\n");
    DXF_SetLinkKind(kind);
    DXF_SetExportLayers(kind == 2 ? DXF_BuildExportLayers() : DXF_BuildClassList());
    path_ = dir_ + "/" + name;
    std::string win = Win(path_);
    DXFexportFailed = 0;
    result_ = DXF_WriteDrawing(&win[0]);
    CLI_SetCurProject(window_);
    return ReadAll(path_);
  }
  std::vector<Entity> Written(int version = 12, int kind = 2) { return Entities(Groups(Write(version, kind))); }
  short PartType() {
    char name[] = "TKMD:部品";
    const short id = CLI_GetObjectTypeId(name);
    return id > 0 ? id : CLI_SetObjectType(name, const_cast<char*>(""));
  }
  static std::vector<Entity> Named(const std::vector<Entity>& es, const std::string& name,
                                   const std::string& block = "") {
    std::vector<Entity> out;
    for (const Entity& e : es)
      if (e.name == name && e.block == block) out.push_back(e);
    return out;
  }

  short wall_ = 0, door_ = 0, font_ = 0;
  CAD_LStyleStruct solid_{};
  std::string path_;
};

TEST_F(DxfOut, TheVersionComesFromTheOptionFileAndOnlyTheR13FormHasMarkersAndHandles) {
  for (int i = 0; i < 20; ++i) Poly({double(i), 0, double(i), 10});
  struct Case {
    int style;
    const char* version;
  } const cases[] = {{14, "AC1014"}, {13, "AC1012"}, {12, "AC1009"}, {15, "AC1009"}};
  for (const Case& c : cases) {
    const std::string text = Write(c.style);
    ASSERT_EQ(result_, 0);
    const std::vector<Group> g = Groups(text);
    ASSERT_GE(g.size(), 4u);
    EXPECT_EQ(g[0].value, "SECTION");
    EXPECT_EQ(g[1].code + g[1].value + g[2].code + g[2].value + g[3].code + g[3].value,
              std::string("2HEADER9$ACADVER1") + c.version);
    EXPECT_EQ(text.substr(0, 10), "  0\r\nSECTI");
    // Every line ends in CR LF.
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') {
        ASSERT_EQ(text[i - 1], '\r') << c.style << " at " << i;
      }
    bool markers = false, blocks = false;
    std::vector<std::string> handles, tables;
    for (const Group& x : g) {
      if (x.code == "100") markers = true;
      if (x.code == "2" && (x.value == "BLOCKS" || x.value == "OBJECTS")) blocks = x.value == "BLOCKS";
      if (x.code == "5" || x.code == "105") (blocks ? handles : tables).push_back(x.value);
    }
    const bool r13 = c.style == 13 || c.style == 14;
    EXPECT_EQ(markers, r13) << c.style;
    if (!r13) {
      EXPECT_TRUE(handles.empty());
      EXPECT_TRUE(tables.empty());
      continue;
    }
    // Blocks and entities from 1 in writing order (the two spaces' blocks
    // first), the tables' and objects' handles after theirs, the header's
    // seed after all: no two alike, though the 20 lines' handles pass 9 and
    // 10 (hexadecimal 10 is the sixteenth).
    ASSERT_GE(tables.size(), 10u);
    ASSERT_GE(handles.size(), 24u);
    EXPECT_EQ(handles[0], "1");
    EXPECT_EQ(handles[9], "A");
    const std::string seed = tables[0];  // $HANDSEED stands in the header
    tables.erase(tables.begin());
    long last = 0;
    for (const std::string& h : handles) EXPECT_EQ(std::strtol(h.c_str(), nullptr, 16), ++last) << h;
    for (const std::string& h : tables) EXPECT_GT(std::strtol(h.c_str(), nullptr, 16), last) << h;
    std::set<std::string> all(handles.begin(), handles.end());
    all.insert(tables.begin(), tables.end());
    EXPECT_EQ(all.size(), handles.size() + tables.size());
    EXPECT_EQ(std::strtol(seed.c_str(), nullptr, 16), static_cast<long>(all.size()) + 1);
  }
  // Without an option file the last version read stays.
  std::remove((folder_ + "/DXFCONV.INI").c_str());
  DXF_SetExportLayers(DXF_BuildExportLayers());
  std::string win = Win(path_);
  ASSERT_EQ(DXF_WriteDrawing(&win[0]), 0);
  EXPECT_NE(ReadAll(path_).find("AC1009"), std::string::npos);
}

TEST_F(DxfOut, LineTypesCarryTheirPatternScaledByTheBaseLayer) {
  OnlyStyles();
  Style("CONT", 1, {});
  Style("DASH2", 2, {2.0, 2.0}, 2);
  Style("ZERO", 2, {0.0, 3.0});
  Style("HIDE", 6, {1, 1});
  const std::vector<Group> g = Groups(Write(12));
  std::vector<std::vector<Group>> records;
  bool inLtype = false;
  int count = -1;
  for (size_t i = 0; i < g.size(); ++i) {
    if (g[i].code == "2" && g[i].value == "LTYPE" && g[i - 1].value == "TABLE") inLtype = true, count = -2;
    if (!inLtype) continue;
    if (count == -2 && g[i].code == "70") count = std::atoi(g[i].value.c_str());
    if (g[i].code == "0" && g[i].value == "ENDTAB") break;
    if (g[i].code == "0" && g[i].value == "LTYPE") records.emplace_back();
    if (!records.empty()) records.back().push_back(g[i]);
  }
  EXPECT_EQ(count, 4);  // the invisible style counted, not written
  ASSERT_EQ(records.size(), 3u);
  auto text = [](const std::vector<Group>& r) {
    std::string s;
    for (const Group& x : r) s += x.code + "=" + x.value + ";";
    return s;
  };
  EXPECT_EQ(text(records[0]), "0=LTYPE;2=CONT;70=0;72=65;3=実線;73=0;40=0;");
  EXPECT_EQ(text(records[1]),
            "0=LTYPE;2=DASH2;70=0;72=65;3=--  --  --  --  --  --  --  --;73=2;"
            "40=400.000000;49=200.000000;49=-200.000000;");
  // A length of 0 becomes 0.1 (not scaled: the style's lengths are drawing units).
  EXPECT_EQ(text(records[2]),
            "0=LTYPE;2=ZERO;70=0;72=65;3=-   -   -   -   -   -   -   - ;73=2;"
            "40=3.100000;49=0.100000;49=-3.000000;");
}

TEST_F(DxfOut, TheLinkFileWritesOneLineTypeOfEachKindAndClassesAsLayers) {
  OnlyStyles();
  Style("A", 1, {});
  Style("B", 2, {1, 1});
  Style("C", 3, {1, 2});
  Style("D", 2, {3, 1});
  Style("E", 4, {1, 1, 1, 1});
  Poly({0, 0, 10, 0});
  const std::vector<Group> g = Groups(Write(12, 1));
  std::string names, layers, lineType;
  for (size_t i = 1; i < g.size(); ++i) {
    if (g[i - 1].code == "0" && g[i - 1].value == "LTYPE" && g[i].code == "2") names += g[i].value + " ";
    if (g[i - 1].code == "0" && g[i - 1].value == "LAYER" && g[i].code == "2") layers += g[i].value + " ";
  }
  for (const Entity& e : Entities(g))
    if (e.name == "LINE") lineType = e.Get("6");
  EXPECT_EQ(names, "CONTINUOUS DASHED CENTER ");
  // Classes by plan position (the fixture's plan has no layer before these).
  EXPECT_EQ(layers, "1 2 ");
  // Entities name the map's spelling of the continuous line.
  EXPECT_EQ(lineType, "CONTINOUS");
}

// The project's coordinates as they stand: the import takes them so.
TEST_F(DxfOut, PrimsBecomeLinesPolylinesAndArcsInProjectCoordinates) {
  Poly({0, 0, 100, 0});
  Poly({0, 0, 100, 0, 100, 50, 0, 50, 0, 0});
  Prim();
  CLI_DrawArc(500, 500, 100, 0.0, 1.5708, -1.5708);
  const std::vector<Entity> es = Written(12);
  ASSERT_EQ(result_, 0);
  const std::vector<Entity> lines = Named(es, "LINE"), polys = Named(es, "POLYLINE"), arcs = Named(es, "ARC");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].Num("10"), 0, 1e-6);
  EXPECT_NEAR(lines[0].Num("11"), 100, 1e-6);
  EXPECT_EQ(lines[0].Get("8"), "WALL");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].Get("70"), "0");
  // The closed rectangle: five vertices, the last on the first.
  EXPECT_EQ(Named(es, "VERTEX").size(), 5u);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0].Num("50"), 90.0, 1e-3);
  EXPECT_NEAR(arcs[0].Num("51"), 0.0, 1e-3);
  EXPECT_NEAR(arcs[0].Num("40"), 100.0, 1e-6);
}

TEST_F(DxfOut, HiddenLayersAndInvisibleStylesWriteNothingYetPartsKeepTheirBlocks) {
  const short hidden = AddLayer("HIDDEN", 100);
  const short invisible = Style("INVIS", 6, {1, 1});
  // A part whose first and last prims are not written.
  ASSERT_GE(CLI_InsertObject(PartType()), 0);
  UseLayer(hidden);
  Poly({0, 0, 10, 0});
  UseLayer(wall_);
  Poly({0, 10, 10, 10});
  Prim();
  CLI_SetLStyle(invisible);
  CLI_DrawLine(0, 20, 10, 20);
  CLI_SetCurObject(0);
  // A loose prim after the part.
  Poly({0, 30, 10, 30});
  const std::vector<std::string> names = Layers();
  const LONG pos = std::find(names.begin(), names.end(), "HIDDEN") - names.begin();
  ASSERT_EQ(CLI_SetLayerMode(plan_, pos, 5), 0);
  CLI_SetCurPlan(plan_);
  ASSERT_EQ(CLI_GetLayerMode(LONG(hidden)), 5);
  const std::vector<Entity> es = Written(14);
  ASSERT_EQ(result_, 0);
  const std::vector<Entity> inBlock = Named(es, "LINE", "BLOCK1"), loose = Named(es, "LINE");
  ASSERT_EQ(inBlock.size(), 1u);
  EXPECT_NEAR(inBlock[0].Num("20"), 10, 1e-6);
  ASSERT_EQ(loose.size(), 1u);  // the prim after the part is not swallowed
  EXPECT_NEAR(loose[0].Num("20"), 30, 1e-6);
  // Every block ends.
  EXPECT_EQ(Named(es, "BLOCK").size(), Named(es, "ENDBLK").size());
  const std::vector<Entity> inserts = Named(es, "INSERT");
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_EQ(inserts[0].Get("2"), "BLOCK1");
  EXPECT_EQ(inserts[0].Get("8"), "WALL");
}

TEST_F(DxfOut, HatchingsDimensionsAndPartsBecomeBlocksReferencedBeforeTheEntities) {
  CAD_PatternStruct pattern{};
  for (LONG i = 0; i < Current().m_patterns.Count() && pattern.Id == 0; ++i) Current().m_patterns.GetAt(&pattern, i);
  ASSERT_NE(pattern.Id, 0);
  Poly({1000, 1000, 3000, 1000, 3000, 2000, 1000, 2000, 1000, 1000});
  CLI_SetPattern(pattern.Id);
  UseLayer(door_);
  Prim();
  CLI_DrawSunpo(0, 0, 1000, 0);
  Prim();
  CLI_DrawSunpo(0, 500, 0, 1500);
  ASSERT_GE(CLI_InsertObject(PartType()), 0);
  UseLayer(wall_);
  Poly({0, 3000, 100, 3000});
  Poly({0, 3100, 100, 3100});
  UseLayer(door_);
  Poly({0, 3200, 100, 3200});
  CLI_SetCurObject(0);
  const std::vector<Entity> es = Written(12);
  ASSERT_EQ(result_, 0);
  std::vector<std::string> blocks, refs;
  for (const Entity& e : Named(es, "BLOCK")) blocks.push_back(e.Get("2") + "/" + e.Get("70"));
  EXPECT_EQ(blocks, (std::vector<std::string>{"*X0/65", "*D0/65", "*D1/65", "BLOCK1/64"}));
  EXPECT_FALSE(Named(es, "LINE", "*X0").empty());
  EXPECT_EQ(Named(es, "LINE", "BLOCK1").size(), 3u);
  // References first: the dimensions, the hatching, the part; then the outline.
  std::vector<std::string> order;
  for (const Entity& e : es)
    if (e.block.empty() && e.name != "BLOCK" && e.name != "ENDBLK" && e.name != "VERTEX" && e.name != "SEQEND")
      order.push_back(e.name + ":" + e.Get("2") + ":" + e.Get("8"));
  ASSERT_GE(order.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 5),
            (std::vector<std::string>{"DIMENSION:*D0:DOOR", "DIMENSION:*D1:DOOR", "INSERT:*X0:WALL",
                                      "INSERT:BLOCK1:DOOR", "POLYLINE::WALL"}));
}

// Every dimension kind the commands draw as a dimension line, as readers
// of each version take it: its type and points, the drawing's own
// (dimension lines only: the angle and radius commands draw arcs, lines
// and texts, which stay those entities). Each DIMENSION had only its block
// and ten zeros, without type, style or the measured points.
struct DimCase {
  const char* name;
  struct Line {
    double x1, y1, x2, y2, tx, ty;
  };
  std::vector<Line> lines;
  int type;  // 0 rotated (with the angle below), 1 aligned
  double angle;
};

class DxfOutDimension : public DxfOut, public testing::WithParamInterface<DimCase> {};

TEST_P(DxfOutDimension, EachKindGoesOutWithItsTypePointsStyleAndBlock) {
  const DimCase& c = GetParam();
  UseLayer(door_);
  for (const DimCase::Line& l : c.lines) {
    Prim();
    CLI_DrawSunpo(l.x1, l.y1, l.x2, l.y2, l.tx, l.ty, 0.0, nullptr, 0x41);
  }
  Poly({-100, -100, 100, 100});  // an ordinary entity after the references
  const std::string eval = dir_ + "/dims.py";
  std::ofstream(eval)
      << "import sys, ezdxf\npath = sys.argv[1]\n"
         "r12 = b'AC1009' in open(path, 'rb').read(300)\n"
         "doc = ezdxf.readfile(path, encoding='cp932') if r12 else ezdxf.readfile(path)\n"
         "a = doc.audit()\nfor e in a.errors + a.fixes: print('audit', e.code, e.message)\n"
         "p = lambda v: '%.1f %.1f' % (v[0], v[1])\n"
         "for d in doc.modelspace():\n"
         "    if d.dxftype() != 'DIMENSION': print(d.dxftype()); continue\n"
         "    n = len(list(d.virtual_entities()))\n"
         // This ezdxf measures an aligned dimension along x; it measures the
         // distance of its two points.
         "    m = d.get_measurement() if d.dimtype == 0 else (d.dxf.defpoint3 - d.dxf.defpoint2).magnitude\n"
         "    print(d.dxf.geometry, d.dxf.layer, d.dimtype, p(d.dxf.defpoint2), p(d.dxf.defpoint3), "
         "p(d.dxf.defpoint),\n"
         "          p(d.dxf.text_midpoint), '%.1f' % d.dxf.get('angle', 0.0), d.dxf.dimstyle, "
         "doc.dimstyles.has_entry(d.dxf.dimstyle), n > 0,\n"
         "          '%.1f' % m)\n";
  const auto pt = [](double x, double y) {
    char t[64];
    std::snprintf(t, sizeof t, "%.1f %.1f", x, y);
    return std::string(t);
  };
  // Each DIMENSION: block, layer, type, the two measured points, the
  // definition point on the line, the text's point, the angle, the style
  // (in the table), a picture from its block and the value it measures.
  std::string want;
  for (size_t i = 0; i < c.lines.size(); ++i) {
    const DimCase::Line& l = c.lines[i];
    char rest[96];
    std::snprintf(rest, sizeof rest, " %.1f STANDARD True True %.1f\n", c.angle, std::hypot(l.x2 - l.x1, l.y2 - l.y1));
    want += "*D" + std::to_string(i) + " DOOR " + std::to_string(c.type) + " " + pt(l.x1, l.y1) + " " + pt(l.x2, l.y2) +
            " " + pt(l.x2, l.y2) + " " + pt(l.tx, l.ty) + rest;
  }
  want += "LINE\n";
  for (int version : {12, 13, 14}) {
    SCOPED_TRACE(version);
    const std::vector<Entity> es = Written(version);
    ASSERT_EQ(result_, 0);
    std::string said;
    for (const std::string& l : Lines("/usr/bin/python3 '" + eval + "' '" + path_ + "' 2>&1")) said += l + "\n";
    EXPECT_EQ(said, want);
    // Type 70 with the block bit from R13 on; the subclasses in AutoCAD's order.
    const std::vector<Entity> dims = Named(es, "DIMENSION");
    ASSERT_EQ(dims.size(), c.lines.size());
    std::string codes;
    for (const Group& g : dims[0].groups)
      if (g.code == "100" || g.code == "70" || g.code == "3" || g.code == "50") codes += g.code + ":" + g.value + " ";
    const bool r13 = version > 12;
    const std::string type = std::to_string(c.type + (r13 ? 32 : 0));
    const std::string tail = c.type == 0 ? "50:" + std::string(c.angle == 90 ? "90.0" : "0.0") + " " : "";
    EXPECT_EQ(codes, r13 ? "100:AcDbEntity 100:AcDbDimension 70:" + type + " 3:STANDARD 100:AcDbAlignedDimension " +
                               tail + (c.type == 0 ? "100:AcDbRotatedDimension " : "")
                         : "70:" + type + " 3:STANDARD " + tail);
    if (r13) {
      const std::vector<std::string> got = Lines("/usr/bin/python3 '" + kChecker + "' structure '" + path_ + "' 2>&1");
      ASSERT_FALSE(got.empty());
      for (const std::string& l : got)
        if (l.rfind("entities ", 0) != 0) ADD_FAILURE() << l;
    }
    std::string ogr;
    for (const std::string& l : Lines("ogrinfo -ro -al -q '" + path_ + "' 2>&1")) ogr += l + "\n";
    EXPECT_EQ(ogr.find("ERROR"), std::string::npos) << ogr.substr(0, 3000);
    EXPECT_NE(ogr.find("Layer (String) = DOOR"), std::string::npos) << ogr.substr(0, 3000);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DxfOutDimension,
    testing::Values(DimCase{"horizontal", {{0, 0, 1000, 0, 500, 100}}, 0, 0.0},
                    DimCase{"leftward", {{1000, 0, 0, 0, 500, 100}}, 0, 0.0},
                    DimCase{"vertical", {{0, 500, 0, 1500, -100, 1000}}, 0, 90.0},
                    DimCase{"aligned", {{0, 0, 600, 800, 250, 450}}, 1, 0.0},
                    DimCase{"continued", {{0, 0, 1000, 0, 500, 100}, {1000, 0, 2500, 0, 1750, 100}}, 0, 0.0},
                    DimCase{"stepped",
                            {{0, 0, 1000, 0, 500, 100}, {0, 300, 2000, 300, 1000, 400}, {0, 600, 3500, 600, 1750, 700}},
                            0,
                            0.0}),
    [](const testing::TestParamInfo<DimCase>& i) { return std::string(i.param.name); });

TEST_F(DxfOut, TextsBecomeOneEntityALineWithTheirHeightWidthAndPlace) {
  const short paperFont = Font("PAPER", 5.0, 2.5, 2), drawingFont = Font("DRAW", 5.0, 2.5, 1);
  Text(0, 0, 0, "AB", 0x41, paperFont);
  Text(0, 100, 0, "壁", 0x41, drawingFont);
  Text(10, 20, 1.5707963267948966, "L1\r\nL2", 0x41, drawingFont);
  // A bare line feed splits too; no control byte reaches the file.
  Text(0, 200, 0, "P\nQ\x01R\tS", 0x41, drawingFont);
  const std::vector<Entity> texts = Named(Written(12), "TEXT");
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0].Get("40"), "500.000000");  // paper millimetres at 1/100
  EXPECT_EQ(texts[0].Get("41"), "0.500000");
  EXPECT_EQ(texts[0].Get("7"), "PAPER");
  EXPECT_EQ(texts[0].Get("50"), "");  // no angle
  EXPECT_EQ(texts[1].Get("40"), "5.000000");
  EXPECT_EQ(texts[1].Get("41"), "1.000000");  // a kanji line is twice as wide
  EXPECT_EQ(texts[1].Get("1"), "壁");
  // The second line of the turned text: one height to the right of the first.
  EXPECT_EQ(texts[2].Get("1"), "L1");
  EXPECT_EQ(texts[3].Get("1"), "L2");
  EXPECT_NEAR(texts[3].Num("10"), 15, 1e-6);
  EXPECT_NEAR(texts[3].Num("20"), 20, 1e-6);
  EXPECT_NEAR(texts[3].Num("11"), 15, 1e-6);
  EXPECT_NEAR(texts[3].Num("21"), 20, 1e-6);
  EXPECT_NEAR(texts[3].Num("50"), 90.0, 1e-4);
  EXPECT_EQ(texts[4].Get("1"), "P");
  EXPECT_EQ(texts[5].Get("1"), "Q R S");
  EXPECT_NEAR(texts[5].Num("20"), texts[4].Num("20") - 5.0, 1e-6);
}

TEST_F(DxfOut, ZeroHeightsAndAxesWriteNoInfinity) {
  const short flat = Font("FLAT", 0.0, 2.5, 1);
  Text(0, 0, 0, "A", 0x41, flat);
  Prim();
  CLI_DrawEllipse(100, 100, 0, 0, 0.5);
  Prim();
  CLI_DrawEllipse(300, 100, 50, 0, 0.8);
  for (int version : {12, 14}) {
    const std::string text = Write(version);
    ASSERT_EQ(result_, 0);
    EXPECT_EQ(text.find("nan"), std::string::npos) << version;
    EXPECT_EQ(text.find("inf"), std::string::npos) << version;
    const std::vector<Entity> es = Entities(Groups(text));
    EXPECT_EQ(Named(es, "TEXT")[0].Get("41"), "1.000000");
    if (version == 14) {
      ASSERT_EQ(Named(es, "ELLIPSE").size(), 1u);  // the one with an axis
      EXPECT_EQ(Named(es, "ELLIPSE")[0].Get("40"), "0.600000");
    } else {
      // A closed polyline of 21 vertices, the last on the first.
      EXPECT_EQ(Named(es, "VERTEX").size(), 21u);
    }
  }
}

TEST_F(DxfOut, EachLayerNamesTheLineTypeOfItsPrimsThatTheTableHolds) {
  // The map's first record names a line type that no style takes.
  Map("DXFCONV.LIN", "HIDDEN UNUSED\r\n");
  OnlyStyles();
  const short dash = Style("DASH2", 2, {2.0, 2.0});
  Style("CONT", 1, {});
  UseLayer(door_);
  Poly({0, 0, 100, 0});
  CLI_SetLStyle(dash);
  for (int version : {12, 14}) {
    const std::vector<Group> g = Groups(Write(version));
    ASSERT_EQ(result_, 0);
    std::map<std::string, std::string> layerType;
    std::set<std::string> ltypes;
    for (size_t i = 0; i < g.size(); ++i) {
      if (g[i].code != "0" || (g[i].value != "LAYER" && g[i].value != "LTYPE")) continue;
      std::string name, type;
      for (size_t k = i + 1; k < g.size() && g[k].code != "0"; ++k) {
        if (g[k].code == "2") name = g[k].value;
        if (g[k].code == "6") type = g[k].value;
      }
      if (g[i].value == "LTYPE") ltypes.insert(name);
      if (g[i].value == "LAYER") layerType[name] = type;
    }
    EXPECT_EQ(layerType["DOOR"], "DASH2") << version;  // its line's
    EXPECT_EQ(layerType["WALL"], "CONT") << version;   // no prim: the continuous one
    for (const auto& l : layerType) EXPECT_EQ(ltypes.count(l.second), 1u) << version << " " << l.first;
    // ezdxf finds every layer's line type in the table.
    const std::vector<std::string> got =
        Lines("PYTHONIOENCODING=cp932 /usr/bin/python3 '" + kChecker + "' check '" + path_ + "' 2>&1");
    ASSERT_FALSE(got.empty()) << "python3-ezdxf is needed";
    bool door = false;
    for (const std::string& l : got) {
      EXPECT_NE(l.rfind("layer-linetype-undefined", 0), 0u) << version << ": " << l;
      if (l == "layer DOOR DASH2") door = true;
    }
    EXPECT_TRUE(door) << version;
  }
}

TEST_F(DxfOut, ASplineOfMoreControlPointsThanACurveTakesLeavesAsItsPolygonInR12) {
  std::vector<double> x, y;
  for (int i = 0; i < 120; ++i) x.push_back(i * 10.0), y.push_back(i % 7 * 10.0);
  Prim();
  CLI_DrawSpline(120, x.data(), y.data());
  const std::vector<Entity> r12 = Written(12);
  ASSERT_EQ(result_, 0);
  ASSERT_EQ(Named(r12, "POLYLINE").size(), 1u);
  const std::vector<Entity> vertices = Named(r12, "VERTEX");
  ASSERT_EQ(vertices.size(), 120u);
  EXPECT_NEAR(vertices[119].Num("10"), 1190, 1e-6);
  EXPECT_NEAR(vertices[119].Num("20"), 0, 1e-6);
  // ezdxf reads the polyline with every point.
  const std::vector<std::string> got =
      Lines("PYTHONIOENCODING=cp932 /usr/bin/python3 '" + kChecker + "' check '" + path_ + "' 2>&1");
  ASSERT_FALSE(got.empty()) << "python3-ezdxf is needed";
  int points = 0;
  for (const std::string& l : got) points += l.rfind("geometry ", 0) == 0;
  EXPECT_EQ(points, 120);
  // So does the R13 form: the drawing shows no curve of so many points.
  const std::vector<Entity> r14 = Written(14);
  EXPECT_TRUE(Named(r14, "SPLINE").empty());
  EXPECT_EQ(Named(r14, "VERTEX").size(), 120u);
}

// The header's extents are the box round what the file holds, as ezdxf
// measures it (they were the core's data area without the paper's offset,
// or 0, 0 when no window was current).
TEST_F(DxfOut, TheHeaderExtentsHoldTheEntities) {
  Poly({0, 0, 100, 50});
  Prim();
  CLI_DrawCircle(200, 200, 10);
  const std::string eval = dir_ + "/extents.py";
  std::ofstream(eval) << "import sys\nimport ezdxf\nfrom ezdxf import bbox, recover\n"
                         "doc, auditor = recover.readfile(sys.argv[1])\nbox = bbox.extents(doc.modelspace())\n"
                         "h = doc.header\nprint('%.1f %.1f %.1f %.1f' % (h['$EXTMIN'][0], h['$EXTMIN'][1], "
                         "h['$EXTMAX'][0], h['$EXTMAX'][1]))\n"
                         "print('%.1f %.1f %.1f %.1f' % (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))\n";
  for (int version : {12, 14}) {
    Written(version);
    ASSERT_EQ(result_, 0);
    const std::vector<std::string> got = Lines("/usr/bin/python3 '" + eval + "' '" + path_ + "' 2>&1");
    ASSERT_EQ(got.size(), 2u) << (got.empty() ? "" : got[0]);
    EXPECT_EQ(got[0], got[1]) << version;
    char want[100];
    std::snprintf(want, sizeof want, "%.1f %.1f %.1f %.1f", 0.0, 0.0, 210.0, 210.0);
    EXPECT_EQ(got[0], want) << version;
  }
}

// A plan with nothing drawn gives a file that ezdxf and ogr read without
// a word, in both forms.
TEST_F(DxfOut, AnEmptyPlanIsAFileOtherProgramsReadClean) {
  for (int version : {12, 14}) {
    Written(version);
    ASSERT_EQ(result_, 0) << version;
    const std::vector<std::string> got =
        Lines("PYTHONIOENCODING=cp932 /usr/bin/python3 '" + kChecker + "' check '" + path_ + "' 2>&1");
    ASSERT_FALSE(got.empty());
    for (const std::string& l : got) {
      EXPECT_NE(l.rfind("audit ", 0), 0u) << version << ": " << l;
      EXPECT_NE(l.rfind("entity ", 0), 0u) << version << ": " << l;
      EXPECT_EQ(l.find("Error"), std::string::npos) << version << ": " << l;
    }
    for (const std::string& l : Lines("ogrinfo -ro -al -q '" + path_ + "' 2>&1"))
      EXPECT_EQ(l.find("ERROR"), std::string::npos) << version << ": " << l;
  }
}

// In the R13 form an elliptic arc ends where the drawing's does: on the
// rays from the centre at its start and at start plus sweep, either way
// round (the directions went out as the ellipse's parameters); a whole
// ellipse runs a whole turn (0 to 0 was one point to ogr).
TEST_F(DxfOut, EllipsesInTheR13FormEndWhereTheDrawingsDo) {
  const double deg = 3.14159265358979323846 / 180;
  const struct {
    double ax, ay, start, sweep;  // degrees; sweep 0: the whole ellipse
  } cases[] = {{400, 0, 30, 120}, {300, 400, 10, 200}, {300, 400, 100, -70}, {400, 300, 0, 0}};
  const double cx = 1000, cy = 1000, e = 0.8;
  for (const auto& c : cases) {
    Prim();
    if (c.sweep == 0)
      CLI_DrawEllipse(cx, cy, c.ax, c.ay, e);
    else
      CLI_DrawEllipseArc(cx, cy, c.ax, c.ay, c.start * deg, c.sweep * deg, e);
  }
  Written(14);
  ASSERT_EQ(result_, 0);
  const std::string eval = dir_ + "/ends.py";
  std::ofstream(eval) << "import math, sys\nfrom ezdxf import recover\ndoc, auditor = recover.readfile(sys.argv[1])\n"
                         "for e in auditor.errors + doc.audit().errors: print('audit', e.message)\n"
                         "c = (float(sys.argv[2]), float(sys.argv[3]))\n"
                         "d = lambda p: round(math.degrees(math.atan2(p[1] - c[1], p[0] - c[0])) % 360, 2)\n"
                         "for s in doc.modelspace().query('ELLIPSE'):\n"
                         "    span = (s.dxf.end_param - s.dxf.start_param) % math.tau or math.tau\n"
                         "    print(d(s.start_point), d(s.end_point), round(span, 4) if span > 6.28 else 'arc')\n";
  std::string said;
  for (const std::string& l : Lines("/usr/bin/python3 '" + eval + "' '" + path_ + "' " + std::to_string(cx) + " " +
                                    std::to_string(cy) + " 2>&1"))
    said += l + "\n";
  // Counter-clockwise from the first end: the third arc from 30 to 100.
  EXPECT_EQ(said, "30.0 150.0 arc\n10.0 210.0 arc\n30.0 100.0 arc\n36.87 36.87 6.2832\n");
  // ogr draws each as a curve of many points (the whole ellipse was two
  // equal points).
  std::vector<size_t> commas;
  for (const std::string& l : Lines("ogrinfo -ro -al -q '" + path_ + "' 2>&1"))
    if (l.find("LINESTRING") != std::string::npos) commas.push_back(std::count(l.begin(), l.end(), ','));
  ASSERT_EQ(commas.size(), 4u);
  for (size_t n : commas) EXPECT_GE(n, 8u);
}

// In the R13 form a spline is the curve the drawing shows, through its
// points, as ezdxf evaluates it (its points were written as the control
// points of a curve of degree 2, which passes through none but the ends).
TEST_F(DxfOut, ASplineInTheR13FormIsTheCurveThroughItsPoints) {
  const struct {
    const char* what;
    std::vector<double> x, y;
  } cases[] = {{"open", {0, 500, 1000, 1500, 2000}, {0, 500, 0, 500, 0}},
               {"closed", {0, 1000, 1000, 0, 0}, {0, 0, 800, 800, 0}}};
  const std::string eval = dir_ + "/eval.py";
  std::ofstream(eval) << "import sys\nfrom ezdxf import recover\ndoc, auditor = recover.readfile(sys.argv[1])\n"
                         "for e in auditor.errors + doc.audit().errors: print('audit', e.message)\n"
                         "for s in doc.modelspace().query('SPLINE'):\n"
                         "    print('fit', len(s.fit_points))\n"
                         "    t = s.construction_tool()\n"
                         "    for u in sys.argv[2:]:\n"
                         "        p = t.point(float(u))\n"
                         "        print('%.3f %.3f' % (p[0], p[1]))\n";
  LONG last = -1;
  for (const auto& c : cases) {
    if (last >= 0) CLI_DeletePrim(last);
    const int n = static_cast<int>(c.x.size());
    std::vector<double> x = c.x, y = c.y;
    last = Prim();
    CLI_DrawSpline(n, x.data(), y.data());
    const std::vector<Entity> splines = Named(Written(14), "SPLINE");
    ASSERT_EQ(splines.size(), 1u) << c.what;
    EXPECT_EQ(splines[0].Get("71"), "3");
    // Piece i spans the knots i to i + 1: at i the curve is at point i, at
    // i + 0.5 where the drawing's curve is halfway through that span.
    std::vector<double> t{0};
    for (int i = 1; i < n; ++i) t.push_back(t.back() + std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]));
    double px = 0, py = 0;
    const bool closed = c.x.front() == c.x.back() && c.y.front() == c.y.back();
    auto at = [&](double T) {
      closed ? SGE_CloseSplin_02(T, n, x.data(), y.data(), &px, &py)
             : SGE_OpenSplin_02(T, n, x.data(), y.data(), &px, &py);
    };
    at(0.0);
    std::string params, want;
    char line[80];
    for (int i = 0; i < n; ++i) {
      params += " " + std::to_string(i);
      std::snprintf(line, sizeof line, "%.3f %.3f\n", x[i], y[i]);
      want += line;
    }
    for (int i = 0; i + 1 < n; ++i) {
      params += " " + std::to_string(i) + ".5";
      at((t[i] + t[i + 1]) / 2 / t.back());
      std::snprintf(line, sizeof line, "%.3f %.3f\n", px, py);
      want += line;
    }
    std::string said;
    for (const std::string& l : Lines("/usr/bin/python3 '" + eval + "' '" + path_ + "'" + params + " 2>&1"))
      said += l + "\n";
    EXPECT_EQ(said, "fit " + std::to_string(n) + "\n" + want) << c.what;
  }
}

TEST_F(DxfOut, ManyRunsOfOnePrimStaySeparateInTheEntitiesAndInABlock) {
  Prim();
  for (int i = 0; i < 1100; ++i) CLI_DrawLine(i * 10.0, 0, i * 10.0, 100);
  ASSERT_GE(CLI_InsertObject(PartType()), 0);
  Prim();
  for (int i = 0; i < 300; ++i) CLI_DrawLine(i * 10.0, 1000, i * 10.0, 1100);
  CLI_SetCurObject(0);
  const std::vector<Entity> es = Written(12);
  EXPECT_EQ(Named(es, "LINE").size(), 1100u);
  EXPECT_EQ(Named(es, "LINE", "BLOCK1").size(), 300u);
  EXPECT_TRUE(Named(es, "POLYLINE").empty());
}

// A file's buffer is kept for the next run: the run that takes it starts
// empty, two buffers alive at once never share it, and the sanitizers see
// no freed space used or freed twice.
TEST(DxfOutBuffer, AKeptBufferServesTheNextRunEmptyAndOneBufferAtATime) {
  const size_t big = size_t{20} << 20;
  const char* before = nullptr;
  {
    dxfout::Out a;
    a.Reserve(big);
    const std::string filler(big - 16, 'x');
    a.Raw(filler.data(), filler.size());
    before = a.Data();
  }
  dxfout::Out b, c;
  b.Reserve(big);
  c.Reserve(big);
  EXPECT_NE(b.Data(), c.Data());
  EXPECT_TRUE(b.Data() == before || c.Data() == before);  // the kept one serves again
  b.Line("  0");
  c.Line("EOF");
  EXPECT_EQ(std::string(b.Data(), b.Size()), "  0\r\n");
  EXPECT_EQ(std::string(c.Data(), c.Size()), "EOF\r\n");
  dxfout::Out d;
  d = std::move(b);  // the buffer d had (none) goes, b's moves in
  EXPECT_EQ(std::string(d.Data(), d.Size()), "  0\r\n");
}

TEST_F(DxfOut, TwoRunsAndAnArcInARingAreOnePolylineWritingEachPieceOnce) {
  Prim();
  CLI_DrawMove(0, 0);
  CLI_DrawLine(100, 0);
  CLI_DrawArc(100, 50, 50, 4.71238898038469, 1.5707963267948966, 3.141592653589793);
  CLI_DrawMove(100, 100);
  CLI_DrawLine(0, 100);
  CLI_DrawLine(0, 0);
  const std::vector<Entity> es = Written(12);
  EXPECT_TRUE(Named(es, "LINE").empty());
  EXPECT_TRUE(Named(es, "ARC").empty());
  ASSERT_EQ(Named(es, "POLYLINE").size(), 1u);
  std::vector<std::string> vertices;
  for (const Entity& v : Named(es, "VERTEX")) {
    char t[80];
    std::snprintf(t, sizeof t, "%.0f,%.0f,%s", v.Num("10"), v.Num("20"), v.Get("42").c_str());
    vertices.push_back(t);
  }
  EXPECT_EQ(vertices, (std::vector<std::string>{"0,0,0.0", "100,0,1.000000", "100,100,0.0", "0,100,0.0", "0,0,0.0"}));
}

TEST_F(DxfOut, ALayerOutsideTheExportListWritesItsOwnName) {
  Poly({0, 0, 10, 0});
  UseLayer(door_);
  Poly({0, 10, 10, 10});
  Map("DXFCONV.INI", "DXFOUTPUTSTYLE 12\n");
  DXF_LayerDef only{};
  std::strcpy(only.Name, "W1");
  std::strcpy(only.NewName, "WALL");
  DXF_SetExportLayers(&only);
  std::string win = Win(dir_ + "/own.dxf");
  ASSERT_EQ(DXF_WriteDrawing(&win[0]), 0);
  const std::vector<Entity> lines = Named(Entities(Groups(ReadAll(dir_ + "/own.dxf"))), "LINE");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Get("8"), "W1");
  EXPECT_EQ(lines[1].Get("8"), "DOOR");
  DXF_ClearExportLayers();
}

// Layer names longer than the 39 bytes an export record keeps: each prim
// goes to the name the record gives its layer, a name the LAYER table holds
// once (prims went to the whole Tekuma name, a layer the table lacked, and
// two layers cut to one name made two records of it).
TEST_F(DxfOut, LongLayerNamesKeepTheirPrimsOnTheLayersTheTableHolds) {
  const std::string stem = "一階平面図の外壁と内壁と建具と家具と設備";  // 40 bytes
  const short a = AddLayer((stem + " A").c_str(), 100), b = AddLayer((stem + " B").c_str(), 100);
  UseLayer(a);
  Poly({0, 0, 10, 0});
  UseLayer(b);
  Poly({0, 10, 10, 10});
  script::OnMessageBox("", IDOK, false);
  const auto g = Groups(Write(12));
  ASSERT_EQ(result_, 0);
  const std::vector<Entity> es = Entities(g);
  std::vector<std::string> table;
  for (size_t i = 1; i < g.size(); ++i)
    if (g[i - 1].code == "0" && g[i - 1].value == "LAYER" && g[i].code == "2") table.push_back(g[i].value);
  const std::vector<Entity> lines = Named(es, "LINE");
  ASSERT_EQ(lines.size(), 2u);
  // Cut on a character boundary to 39 bytes: the stem less its last kanji.
  const std::string cut = stem.substr(0, 38);
  EXPECT_EQ(lines[0].Get("8"), cut);
  EXPECT_EQ(lines[1].Get("8"), cut);
  EXPECT_EQ(std::count(table.begin(), table.end(), cut), 1) << table.size();
  const std::vector<std::string> got =
      Lines("PYTHONIOENCODING=cp932 /usr/bin/python3 '" + kChecker + "' check '" + path_ + "' 2>&1");
  ASSERT_FALSE(got.empty());
  for (const std::string& l : got) EXPECT_NE(l.rfind("audit ", 0), 0u) << l;
}

TEST_F(DxfOut, CancelAtTheJapaneseNameWarningOrAFailedWriteLeavesTheOldFileWhole) {
  const short kanji = AddLayer("壁", 100);
  UseLayer(kanji);
  Poly({0, 0, 10, 0});
  const std::string old = "old drawing\r\n";
  shelltest::WriteText(dir_ + "/keep.dxf", old);
  std::string shown;
  script::OnMessageBox("", [&](const std::string& text, const std::string& caption, UINT) {
    shown = caption + "|" + text;
    return IDCANCEL;
  });
  Write(12, 2, "keep.dxf");
  EXPECT_EQ(result_, -1);
  EXPECT_EQ(DXFexportFailed, 1);
  // The project's own line styles and fonts have Japanese names too.
  EXPECT_EQ(shown,
            "Warning|レイヤ名に日本語が設定されています。\n線種名に日本語が設定されています。\n"
            "フォント名に日本語が設定されています。\n出力を続けますか？");
  EXPECT_EQ(ReadAll(dir_ + "/keep.dxf"), old);
  // OK goes on and replaces it.
  script::OnMessageBox("", IDOK);
  Write(12, 2, "keep.dxf");
  EXPECT_EQ(result_, 0);
  EXPECT_NE(ReadAll(dir_ + "/keep.dxf").find("ENTITIES"), std::string::npos);
  // A target that cannot be replaced (a folder) and one in a folder that
  // does not exist: a failure, nothing left behind, and a box that names
  // the file and why (the failure was silent).
  script::OnMessageBox("Warning", IDOK, false);
  std::vector<std::string> errors;
  script::OnMessageBox(
      "Error",
      [&](const std::string& text, const std::string&, UINT) {
        errors.push_back(text);
        return IDOK;
      },
      false);
  std::system(("mkdir -p '" + dir_ + "/sub/taken.dxf'").c_str());
  const struct {
    std::string target;
    const char* why;
  } failing[] = {{dir_ + "/sub/taken.dxf", "同じ名前のフォルダがあります。"},
                 {dir_ + "/none/x.dxf", "保存先のフォルダがありません。"}};
  for (const auto& f : failing) {
    std::string win = Win(f.target);
    DXFexportFailed = 0;
    errors.clear();
    EXPECT_EQ(DXF_WriteDrawing(&win[0]), -1) << f.target;
    EXPECT_EQ(DXFexportFailed, 1);
    ASSERT_EQ(errors.size(), 1u) << f.target;
    EXPECT_EQ(errors[0], "ファイルを保存できませんでした。\n" + f.target + "\n" + f.why);
  }
  struct stat st;
  EXPECT_TRUE(stat((dir_ + "/sub/taken.dxf").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  EXPECT_EQ(Lines("ls -A '" + dir_ + "/sub'"), (std::vector<std::string>{"taken.dxf"}));
}

TEST_F(DxfOut, TheFontListIsWrittenOncePerFontEndingAsOneWriteATextWould) {
  const short a = Font("FA", 3.0, 1.5, 1), b = Font("FB", 4.0, 1.0, 1);
  // An older entry of FA keeps its height for the first text only.
  Map("DXF.FNT", "[Font-List]\nFA=9.000000 1.000000 7.000000 1.000000 0 0 \"x\"\n");
  Text(0, 0, 0, "1", 0x41, a);
  Text(0, 10, 0, "2", 0x41, a);
  Text(0, 20, 0, "3", 0x41, b);
  Write(12);
  ASSERT_EQ(result_, 0);
  char fa[256] = {}, fb[256] = {};
  GetPrivateProfileStringA("Font-List", "FA", "", fa, sizeof fa, CVX_FontListPath().c_str());
  GetPrivateProfileStringA("Font-List", "FB", "", fb, sizeof fb, CVX_FontListPath().c_str());
  float v[4];
  ASSERT_EQ(std::sscanf(fa, "%f%f%f%f", &v[0], &v[1], &v[2], &v[3]), 4) << fa;
  // Two texts: the second write found the first's entry, height 3.
  EXPECT_FLOAT_EQ(v[0], 3.0f);
  EXPECT_FLOAT_EQ(v[2], 3.0f);
  EXPECT_FLOAT_EQ(v[3], 0.5f);
  ASSERT_EQ(std::sscanf(fb, "%f%f%f%f", &v[0], &v[1], &v[2], &v[3]), 4) << fb;
  EXPECT_FLOAT_EQ(v[2], 4.0f);
  EXPECT_FLOAT_EQ(v[3], 0.25f);
  // Exports again replace the entries and leave the file as it was.
  const std::string once = ReadAll(folder_ + "/DXF.FNT");
  Write(12);
  Write(12);
  EXPECT_EQ(ReadAll(folder_ + "/DXF.FNT"), once);
}

// Walls, a door (a part), a hatched floor, a dimension, Japanese texts,
// an ellipse and a spline.
class DxfOutPlan : public DxfOut {
 protected:
  void Draw() {
    script::OnMessageBox("", IDOK, false);  // the Japanese names go out
    const short kanji = AddLayer("建具", 100);
    Poly({0, 0, 6000, 0, 6000, 4000, 0, 4000, 0, 0});
    Poly({3000, 0, 3000, 4000});
    CAD_PatternStruct pattern{};
    for (LONG i = 0; i < Current().m_patterns.Count() && pattern.Id == 0; ++i) Current().m_patterns.GetAt(&pattern, i);
    Poly({100, 100, 2900, 100, 2900, 3900, 100, 3900, 100, 100});
    CLI_SetPattern(pattern.Id);
    Prim();
    CLI_DrawSunpo(0, -500, 6000, -500);
    UseLayer(kanji);
    ASSERT_GE(CLI_InsertObject(PartType()), 0);
    Poly({4000, 0, 4800, 0});
    Prim();
    CLI_DrawArc(4000, 0, 800, 0.0, 1.5707963267948966, 1.5707963267948966);
    Poly({4000, 0, 4000, 800});
    CLI_SetCurObject(0);
    Text(500, 4500, 0, "一階平面図\r\nPLAN", 0x41, font_);
    Prim();
    CLI_DrawEllipse(1500, 2000, 400, 0, 0.6);
    double xs[] = {3500, 4000, 4500, 5000, 5500}, ys[] = {3000, 3500, 3000, 3500, 3000};
    Prim();
    CLI_DrawSpline(5, xs, ys);
  }
};

TEST_F(DxfOutPlan, EzdxfAndOgrReadEveryVersionWithTheSameEntitiesAndAuditsOnlyWhatIsAllowed) {
  Draw();
  // DXF R12 and R14, and a link file (R12).
  for (int version : {12, 14, 1}) {
    const bool okmd = version == 1;
    const std::vector<Entity> es = okmd ? Written(12, 1) : Written(version);
    if (okmd) version = 12;
    ASSERT_EQ(result_, 0);
    std::system(("cp '" + path_ + "' /tmp/dxfout_" + std::to_string(version) + ".dxf").c_str());
    std::vector<std::string> got =
        Lines("PYTHONIOENCODING=cp932 /usr/bin/python3 '" + kChecker + "' check '" + path_ + "' 2>&1");
    std::string all;
    std::map<std::string, int> kinds;
    for (const std::string& l : got) {
      all += l + "\n";
      if (l.rfind("entity ", 0) == 0) ++kinds[l.substr(7, l.find(' ', 7) - 7)];
    }
    ASSERT_FALSE(got.empty()) << "python3-ezdxf is needed";
    EXPECT_EQ(got[0], version == 12 ? "version AC1009" : "version AC1014") << all;
    for (const std::string& l : got) {
      EXPECT_NE(l.rfind("expand-error", 0), 0u) << l;
      EXPECT_NE(l.rfind("handle-clash", 0), 0u) << version << ": " << l;
      // A layer's line type is one the table holds (the link file's
      // continuous line aside, spelt as its partner reads it).
      if (l.rfind("layer-linetype-undefined", 0) == 0 && !(okmd && l.find("CONTINOUS") != std::string::npos))
        ADD_FAILURE() << version << ": " << l;
      // The link file names its continuous line as the partner spells it.
      if (l.rfind("audit ", 0) == 0 && !(okmd && l.find("undefined linetype continous") != std::string::npos))
        ADD_FAILURE() << version << ": " << l;
    }
    // What ezdxf lists in model space is what we wrote there.
    std::map<std::string, int> ours;
    for (const Entity& e : es)
      if (e.block.empty() && e.name != "BLOCK" && e.name != "ENDBLK" && e.name != "VERTEX" && e.name != "SEQEND" &&
          e.name != "EOF")
        ++ours[e.name];
    EXPECT_EQ(kinds, ours) << all;
    EXPECT_NE(all.find(okmd ? "layer 3" : "layer 建具"), std::string::npos) << all;
    EXPECT_NE(all.find("block BLOCK1 3"), std::string::npos) << all;
    // ogrinfo, told the code page, lists the same Japanese text and every entity.
    const std::vector<std::string> ogr = Lines("ogrinfo --config DXF_ENCODING CP932 -ro -al -q '" + path_ + "' 2>&1");
    std::string ogrAll;
    int features = 0;
    for (const std::string& l : ogr) {
      ogrAll += l + "\n";
      if (l.find("OGRFeature(") != std::string::npos) ++features;
    }
    EXPECT_NE(ogrAll.find(enc::Cp932ToUtf8("Text (String) = 一階平面図")), std::string::npos) << ogrAll.substr(0, 3000);
    EXPECT_EQ(ogrAll.find("ERROR"), std::string::npos) << ogrAll.substr(0, 3000);
    EXPECT_GE(features, static_cast<int>(es.size() / 10)) << ogrAll.substr(0, 3000);
  }
}

// The R13 and R14 forms hold what AutoCAD needs of such a file: every
// table with the records readers look for, a record for each block, owners
// and markers on every record and entity, the objects' root and group
// dictionaries. ezdxf reads them without a fix or a made object, and ogr
// without an error; the entities stay as the R12 form writes them.
TEST_F(DxfOutPlan, TheR13FormsHoldEveryTableBlockRecordAndObjectReadersNeed) {
  Draw();
  // Each record of BLOCKS and ENTITIES but vertices and the two spaces'
  // blocks: its type (an ellipse's and a spline's as R12 writes them), block
  // and layer (a block's own aside).
  const auto kinds = [](const std::vector<Entity>& es) {
    std::vector<std::string> out;
    bool space = false;
    for (const Entity& e : es) {
      if (e.name == "BLOCK") space = e.Get("2") == "*Model_Space" || e.Get("2") == "*Paper_Space";
      const bool skip = space || e.name == "VERTEX" || e.name == "SEQEND" || e.name == "EOF";
      if (e.name == "ENDBLK") space = false;
      const std::string name = e.name == "ELLIPSE" || e.name == "SPLINE" ? "POLYLINE" : e.name;
      const bool block = e.name == "BLOCK" || e.name == "ENDBLK";
      if (!skip) out.push_back(name + " " + e.block + " " + (block ? e.Get("2") : e.Get("8")));
    }
    return out;
  };
  const std::vector<std::string> r12 = kinds(Written(12));
  for (int version : {13, 14}) {
    SCOPED_TRACE(version);
    const std::vector<Entity> es = Written(version);
    ASSERT_EQ(result_, 0);
    EXPECT_EQ(kinds(es), r12);
    std::vector<std::string> got = Lines("/usr/bin/python3 '" + kChecker + "' structure '" + path_ + "' 2>&1");
    ASSERT_FALSE(got.empty()) << "python3-ezdxf is needed";
    std::string all;
    for (const std::string& l : got) all += l + "\n";
    for (const std::string& l : got)
      if (l.rfind("structure ", 0) == 0 || l.rfind("audit ", 0) == 0 || l.rfind("log ", 0) == 0 ||
          l.rfind("Traceback", 0) == 0)
        ADD_FAILURE() << l;
    size_t top = 0;
    for (const Entity& e : es)
      top += e.block.empty() && e.name != "BLOCK" && e.name != "ENDBLK" && e.name != "VERTEX" && e.name != "SEQEND" &&
             e.name != "EOF";
    EXPECT_EQ(got.back(), "entities " + std::to_string(top)) << all;
    const std::vector<std::string> ogr = Lines("ogrinfo --config DXF_ENCODING CP932 -ro -al -q '" + path_ + "' 2>&1");
    std::string ogrAll;
    for (const std::string& l : ogr) ogrAll += l + "\n";
    EXPECT_EQ(ogrAll.find("ERROR"), std::string::npos) << ogrAll.substr(0, 3000);
    EXPECT_NE(ogrAll.find(enc::Cp932ToUtf8("Text (String) = 一階平面図")), std::string::npos) << ogrAll.substr(0, 3000);
  }
}

// What a prim holds, moved by (dx, dy): its line segments, arc and
// circle centres with radii, and texts, each as a rounded text.
std::multiset<std::string> Shapes(const std::vector<LONG>& prims, double dx, double dy) {
  std::multiset<std::string> out;
  char t[200];
  for (LONG p : prims) {
    CLI_StartPrimData(p);
    double v[16];
    for (char k; (k = CLI_GetPrimData(v)) > 0;) {
      if (k == 2)
        std::snprintf(t, sizeof t, "line %.1f %.1f %.1f %.1f", v[0] + dx, v[1] + dy, v[2] + dx, v[3] + dy);
      else if (k == 4 || k == 5)
        std::snprintf(t, sizeof t, "round %.1f %.1f %.1f", v[0] + dx, v[1] + dy, v[2]);
      else if (k != 7)
        continue;
      if (k != 7) {
        out.insert(t);
        continue;
      }
      // A text comes back one line a text.
      std::stringstream lines(CLI_GetPrimText());
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.insert("text " + line);
      }
    }
  }
  return out;
}

TEST_F(DxfOutPlan, OurReaderTakesBothVersionsBackWithTheSameGeometry) {
  Draw();
  const std::vector<LONG> drawn = LivePrims();
  const std::multiset<std::string> before = Shapes(drawn, 0, 0);
  for (int version : {12, 14}) {
    Write(version, 2, "back" + std::to_string(version) + ".dxf");
    ASSERT_EQ(result_, 0);
    CLI_PlanStruct plan{};
    std::snprintf(plan.Name, sizeof plan.Name, "BACK%d", version);
    const short back = CLI_InsertPlan(&plan, -1);
    ASSERT_GT(back, 0);
    DXF_ConvertState.TargetPlan = back;
    ASSERT_EQ(CLI_SetCurPlan(back), 0);
    const std::vector<LONG> made = ImportFile(Win(path_));
    ASSERT_EQ(result_, 0) << version;
    const std::multiset<std::string> after = Shapes(made, 0, 0);
    // Every line, arc and text drawn comes back where it was (the hatch
    // lines and the dimension's graphics come back besides).
    for (const std::string& shape : before)
      EXPECT_GE(after.count(shape), before.count(shape)) << version << ": " << shape;
    ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
  }
}

std::string DlgText(HWND d, int id) {
  char text[300] = {};
  GetDlgItemTextA(d, id, text, sizeof text);
  return text;
}
std::string Row(HWND d, int i) {
  char text[300] = {};
  SendDlgItemMessageA(d, 1001, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  return text;
}
void Select(HWND d, int row) {
  SendDlgItemMessageA(d, 1001, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(1001, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1001)));
}
// Types a new name for a row and presses 変更; the message it gave, if any.
std::string Rename(HWND d, int row, const char* name) {
  const size_t shown = script::History().size();
  Select(d, row);
  SetDlgItemTextA(d, 1002, name);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, 1003)));
  const auto& h = script::History();
  for (size_t i = shown; i < h.size(); ++i)
    if (h[i].kind == "messagebox") return h[i].text;
  return "";
}

class DxfSave : public DxfOut {
 protected:
  void SetUp() override {
    DxfOut::SetUp();
    if (HasFatalFailure()) return;
    script::OnMessageBox("", IDOK, false);
    Map("DXFCONV.INI", "DXFOUTPUTSTYLE 12\n");
    Poly({0, 0, 100, 0});
    UseLayer(door_);
    Poly({0, 50, 100, 50});
  }
  int Save(bool okmd, const std::string& name) {
    path_ = dir_ + "/" + name;
    std::string win = Win(path_);
    return okmd ? OKMD_save(&win[0]) : DXF_save(&win[0]);
  }
};

TEST_F(DxfSave, TheDxfDialogShowsThePlanAndItsLayersAndWritesTheNamesChosen) {
  // The names of an earlier export are proposed again.
  shelltest::WriteText(dir_ + "/plan.kml", "#\n# x\n#\n\nDOOR\t\t\t\tD-OLD\n");
  std::string plan, heading, title, first, second, edited, again;
  BOOL fieldOn = TRUE, changeOn = TRUE;
  script::OnDialog("DXFSAVEPROJ", [&](HWND d) {
    title = [&] {
      char t[100] = {};
      GetWindowTextA(d, t, sizeof t);
      return std::string(t);
    }();
    plan = DlgText(d, 1000), heading = DlgText(d, 1004);
    first = Row(d, 0), second = Row(d, 1);
    fieldOn = IsWindowEnabled(GetDlgItem(d, 1002));
    changeOn = IsWindowEnabled(GetDlgItem(d, 1003));
    Select(d, 1);
    edited = DlgText(d, 1002);
    // The DXF dialog takes a name another layer has.
    again = Rename(d, 1, "WALL");
    script::PressButton(d, 11);
  });
  EXPECT_EQ(Save(false, "plan.dxf"), 0);
  // The saving window counted three steps a prim and showed the last prim.
  const CVX_ProgressView progress = CVX_GetProgress(CVX_DXF_SAVE);
  EXPECT_EQ(progress.Done, 3 * progress.Total);
  EXPECT_EQ(std::string(progress.DoneText), std::to_string(progress.Total));
  EXPECT_EQ(title, "ＤＸＦファイル保存");
  EXPECT_EQ(plan, "DXF");
  EXPECT_EQ(heading, "DXFレイヤ名");
  EXPECT_EQ(first, "WALL" + std::string(26, ' ') + "WALL");
  EXPECT_EQ(second, "DOOR" + std::string(26, ' ') + "D-OLD");
  EXPECT_FALSE(fieldOn);
  EXPECT_FALSE(changeOn);
  EXPECT_EQ(edited, "D-OLD");
  EXPECT_EQ(again, "");
  const std::vector<Entity> lines = Named(Entities(Groups(ReadAll(path_))), "LINE");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].Get("8"), "WALL");
  // The layer table beside it holds the pairs.
  EXPECT_NE(ReadAll(dir_ + "/plan.kml").find("DOOR\t\t\t\tWALL"), std::string::npos) << ReadAll(dir_ + "/plan.kml");
}

TEST_F(DxfSave, TheLinkFileDialogTakesClassNumbersFrom1To255) {
  std::vector<std::string> refused;
  std::string title, heading, label, row;
  script::OnDialog("DXFSAVEPROJ", [&](HWND d) {
    char t[100] = {};
    GetWindowTextA(d, t, sizeof t);
    title = t, heading = DlgText(d, 1004), label = DlgText(d, 1005);
    for (const char* bad : {"0", "256", "abc", ""}) refused.push_back(Rename(d, 0, bad));
    EXPECT_EQ(Rename(d, 0, "255"), "");
    EXPECT_EQ(Rename(d, 1, "12abc"), "");
    row = Row(d, 1);
    script::PressButton(d, 11);
  });
  EXPECT_EQ(Save(true, "plan.opd"), 0);
  EXPECT_EQ(title, "OmniKMD出力");
  EXPECT_EQ(heading, "OmniKMDｸﾗｽ");
  EXPECT_EQ(label, "変更するOmniKMDｸﾗｽ:");
  EXPECT_EQ(refused, (std::vector<std::string>{
                         "クラス番号は1から255の間を指定してください", "クラス番号は1から255の間を指定してください",
                         "クラス番号は1から255の間を指定してください", "クラス番号が入力されていません"}));
  EXPECT_EQ(row, "DOOR" + std::string(26, ' ') + "12");
  std::vector<std::string> layers;
  for (const Entity& e : Named(Entities(Groups(ReadAll(path_))), "LINE")) layers.push_back(e.Get("8"));
  EXPECT_EQ(layers, (std::vector<std::string>{"255", "12"}));
  struct stat st;
  EXPECT_NE(stat((dir_ + "/plan.opl").c_str(), &st), 0);  // no layer table for link files
}

TEST_F(DxfSave, CancelAndTheCloseBoxWriteNothingAndSaySo) {
  script::OnDialog("DXFSAVEPROJ", 12);
  EXPECT_EQ(Save(false, "cancel.dxf"), 1);
  script::OnDialog("DXFSAVEPROJ", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); });
  EXPECT_EQ(Save(true, "closed.opd"), 1);
  struct stat st;
  EXPECT_NE(stat((dir_ + "/cancel.dxf").c_str(), &st), 0);
  EXPECT_NE(stat((dir_ + "/closed.opd").c_str(), &st), 0);
  // Cancel at the question about Japanese names writes neither the file
  // nor the names chosen: the layer table beside it stays as it was.
  const std::string kept = "#\nDOOR\t\t\t\tD-OLD\n";
  shelltest::WriteText(dir_ + "/kept.kml", kept);
  AddLayer("建具", 100);
  script::Reset();
  script::OnMessageBox("出力を続けますか", IDCANCEL);
  std::string renamed = "?";
  script::OnDialog("DXFSAVEPROJ", [&](HWND d) {
    renamed = Rename(d, 1, "D-NEW");
    script::PressButton(d, 11);
  });
  EXPECT_EQ(Save(false, "kept.dxf"), 1);
  EXPECT_EQ(renamed, "");
  EXPECT_NE(stat((dir_ + "/kept.dxf").c_str(), &st), 0);
  EXPECT_EQ(ReadAll(dir_ + "/kept.kml"), kept);
  // While a conversion runs, no second one starts.
  CVX_RunGuard running;
  EXPECT_EQ(Save(false, "busy.dxf"), 1);
}

}  // namespace
}  // namespace convixtest
