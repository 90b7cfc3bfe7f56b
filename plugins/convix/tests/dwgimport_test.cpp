// R12 drawings that ezdxf wrote, imported through the exchange library both
// as it reads them (the DXF road) and as R12 DWG files it wrote from them:
// entities, blocks as building objects with their attributes, inner and
// forward insertions, dimensions, texts and their fonts, FLX units as groups.
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "core/api/objects.h"
#include "platform/base/encoding.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "plugins/convix/dwg/blocks.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/dwg/texts.h"
#include "plugins/convix/tests/convixfixture.h"

namespace convixtest {
namespace {

const std::string kMaker = std::string(TEKUMA_TEST_DATA) + "/dwgmake.py";

class DwgImport : public ConvixTest {
 protected:
  void SetUp() override {
    ConvixTest::SetUp();
    if (HasFatalFailure()) return;
    DwgState(42000, 29700);
  }
  void TearDown() override {
    DWGfreeLayers();
    DXF_ConvertState.FlxFlag = 0;
    ConvixTest::TearDown();
  }
  // The ezdxf drawing of a kind, and the R12 DWG the library writes from it
  // (a block deleted first when named); false without python3-ezdxf.
  bool Make(const std::string& kind, const std::string& dxf, const std::string& dwg,
            const char* deleteBlock = nullptr) {
    const std::string command = "/usr/bin/python3 '" + kMaker + "' " + kind + " '" + dir_ + "/" + dxf + "'";
    if (std::system(command.c_str()) != 0) return false;
    const short h = CDBStartFileReading(Win(dir_ + "/" + dxf).c_str(), nullptr);
    EXPECT_GE(h, 0);
    if (h < 0) return false;
    if (deleteBlock) {
      EXPECT_EQ(CDBBlockDelete(h, CDBBlockTableFind(h, deleteBlock)), 0);
    }
    EXPECT_EQ(CDBSaveAsDWG(h, Win(dir_ + "/" + dwg).c_str()), 0);
    CDBEndOperation(h);
    return true;
  }
  // A new plan that the drawing is imported into, as the run does it.
  std::vector<LONG> Import(const std::string& name) {
    CLI_PlanStruct plan{};
    std::snprintf(plan.Name, sizeof plan.Name, "%s", name.c_str());
    plan_ = CLI_InsertPlan(&plan, -1);
    DXF_ConvertState.TargetPlan = plan_;
    EXPECT_EQ(CLI_SetCurPlan(plan_), 0);
    const std::string path = Win(dir_ + "/" + name);
    EXPECT_NE(DWGreadLayers(path.c_str()), nullptr);
    std::vector<LONG> before = LivePrims();
    result_ = DWGimport(path.c_str());
    Current();
    std::vector<LONG> made;
    for (LONG p : LivePrims())
      if (std::find(before.begin(), before.end(), p) == before.end()) made.push_back(p);
    return made;
  }
  std::string TypeOfOwner(LONG prim) {
    const LONG o = Owner(prim);
    if (o <= 0) return "";
    CLI_SetCurObject(o);
    char name[64] = {};
    CLI_GetObjectTypeName(CLI_GetCurObjectType(), name);
    return name;
  }
  // Each prim as one text: its owner's type, layer, colour, style and its
  // elements rounded; the set of them says what an import made.
  std::multiset<std::string> Picture(const std::vector<LONG>& prims) {
    std::multiset<std::string> out;
    for (LONG p : prims) {
      std::ostringstream s;
      const Rgb c = ColourOf(p);
      s << TypeOfOwner(p) << " " << LayerOf(p) << " " << c.r << "," << c.g << "," << c.b << " " << Style(p);
      for (const Element& e : Elements(p)) {
        s << " " << int(e.kind);
        for (double v : e.v) s << " " << std::lround(v * 1000);
      }
      out.insert(s.str());
    }
    return out;
  }
  // The prims holding a line from (x1, y1) to (x2, y2).
  std::vector<LONG> WithLine(const std::vector<LONG>& prims, double x1, double y1, double x2, double y2) {
    std::vector<LONG> out;
    for (LONG p : prims)
      for (const Element& e : Elements(p))
        if (e.kind == PRIMDATA_LINE && std::fabs(e.v[0] - x1) < 1e-6 && std::fabs(e.v[1] - y1) < 1e-6 &&
            std::fabs(e.v[2] - x2) < 1e-6 && std::fabs(e.v[3] - y2) < 1e-6)
          out.push_back(p);
    return out;
  }
  bool FontNamed(const char* name, CAD_FontStruct* out) {
    for (LONG i = 0; i < CLI_CountFont(); ++i)
      if (CLI_GetFont(i, out) == 0 && std::strcmp(out->Name, name) == 0) return true;
    return false;
  }
};

// A DWG another program wrote keeps its own coordinates: its lines, circles
// and arcs stand where ezdxf reads them in the DXF twin of the same program.
TEST_F(DwgImport, AnotherProgramsDwgKeepsItsCoordinates) {
  const std::string dwg = SharedSamples("dwg-samples", "TEKUMA_DWG_SAMPLES");
  const std::string dxf = SharedSamples("dxf-samples", "TEKUMA_DXF_SAMPLES");
  CONVIX_NEED_SAMPLES(dwg);
  CONVIX_NEED_SAMPLES(dxf);
  const std::string copy = dir_ + "/entities-2d.dwg";
  ASSERT_EQ(std::system(("cp '" + dwg + "/ldwg_r11_entities-2d.dwg' '" + copy + "'").c_str()), 0);
  std::multiset<std::string> want;
  for (const std::string& l : Lines(
           "/usr/bin/python3 -c \"import sys, ezdxf\nfor e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
           "  t = e.dxftype()\n  if t == 'LINE': print('line %.3f %.3f %.3f %.3f' % (e.dxf.start.x, e.dxf.start.y, "
           "e.dxf.end.x, e.dxf.end.y))\n  elif t in ('CIRCLE', 'ARC'): print('round %.3f %.3f %.3f' % (e.dxf.center.x, "
           "e.dxf.center.y, e.dxf.radius))\" '" +
           dxf + "/ldwg_r11_entities-2d.dxf'"))
    want.insert(l);
  ASSERT_EQ(want.size(), 3u);
  std::multiset<std::string> got;
  char text[200];
  for (LONG p : Import("entities-2d.dwg"))
    for (const Element& e : Elements(p)) {
      if (e.kind == PRIMDATA_LINE)
        std::snprintf(text, sizeof text, "line %.3f %.3f %.3f %.3f", e.v[0], e.v[1], e.v[2], e.v[3]);
      else if (e.kind == PRIMDATA_CIRCLE || e.kind == PRIMDATA_ARC)
        std::snprintf(text, sizeof text, "round %.3f %.3f %.3f", e.v[0], e.v[1], e.v[2]);
      else
        continue;
      got.insert(text);
    }
  // Inserted blocks may hold more of the same.
  for (const std::string& w : want) EXPECT_GE(got.count(w), want.count(w)) << w;
}

TEST_F(DwgImport, EzdxfPlanReadAsDxfAndAsKadwixDwgAlike) {
  ASSERT_TRUE(Make("plan", "plan.dxf", "plan.dwg")) << "python3-ezdxf is needed";
  // The wall type carries the width the attribute sets.
  std::string wall = "TKMD:壁（平面）", width = "TKMD:W";
  const short wallType = CLI_GetObjectTypeId(&wall[0]);
  ASSERT_GT(wallType, 0);
  ASSERT_GT(CLI_SetSystemAttType(wallType, &width[0]), 0);

  const std::vector<LONG> fromDxf = Import("plan.dxf");
  ASSERT_EQ(result_, 0);
  const std::vector<LONG> made = Import("plan.dwg");
  ASSERT_EQ(result_, 0);
  EXPECT_EQ(Picture(fromDxf), Picture(made));

  // Entities: a line in its layer's colour, the arc across 0 degrees.
  std::vector<LONG> line = WithLine(made, 0, 0, 1000, 0);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(LayerOf(line[0]), "WALL");
  EXPECT_TRUE(Same(ColourOf(line[0]), Rgb{255, 0, 0}));
  int arcs = 0, bulges = 0;
  for (LONG p : made)
    for (const Element& e : Elements(p)) {
      if (e.kind == PRIMDATA_ARC && std::fabs(e.v[2] - 100) < 1e-9) {
        ++arcs;
        EXPECT_NEAR(e.v[5], 0.349, 0.001);
        EXPECT_TRUE(Same(ColourOf(p), Rgb{0, 255, 0}));
      }
      if (e.kind == PRIMDATA_ARC && Owner(p) == 0 && std::fabs(e.v[2] - 100) > 1) {
        // Bulge -0.5 from (100, 0) to (100, 100): clockwise about a centre east of it.
        ++bulges;
        EXPECT_NEAR(e.v[0], 137.5, 1e-9);
        EXPECT_NEAR(e.v[1], 50, 1e-9);
        EXPECT_NEAR(e.v[2], 62.5, 1e-9);
      }
    }
  EXPECT_EQ(arcs, 1);
  EXPECT_EQ(bulges, 1);

  // The wall block turned 90 degrees about its insertion point, as a wall
  // whose width the attribute set.
  std::vector<LONG> turned = WithLine(made, 1000, 2000, 1000, 2100);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(TypeOfOwner(turned[0]), wall);
  EXPECT_EQ(WithLine(made, 1000, 2000, 980, 2000).size(), 1u);
  int count = 0;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  ASSERT_EQ(CLI_GetObjectSystemAttr(Owner(turned[0]), &count, &attrs), 0);
  std::map<std::string, std::string> values;
  for (int i = 0; i < count; ++i) values[attrs[i].Name] = attrs[i].Value;
  EXPECT_EQ(values["W"], "3500");
  // One wall of each import: the block definitions' own objects are gone.
  int walls = 0;
  for (LONG o = 1; o <= CLI_CountObject(); ++o)
    if (CLI_IsValidObject(o) == 1 && CLI_SetCurObject(o) == 0 && CLI_GetCurObjectType() == wallType) ++walls;
  EXPECT_EQ(walls, 2);

  // Unequal scales make the part's circle an ellipse; its text takes a
  // font of the scaled sizes.
  std::vector<Element> ellipses;
  std::vector<short> textFonts;
  for (LONG p : made)
    for (const Element& e : Elements(p)) {
      if (e.kind == PRIMDATA_ELLIPSE) ellipses.push_back(e);
      if (e.kind == PRIMDATA_TEXT && TypeOfOwner(p) == "TKMD:部品") textFonts.push_back(Attr(p).Font);
    }
  ASSERT_EQ(ellipses.size(), 2u);
  EXPECT_NEAR(ellipses[0].v[0], 300, 1e-9);
  EXPECT_NEAR(ellipses[0].v[2], 10, 1e-9);  // the major axis along x
  EXPECT_NEAR(ellipses[0].v[3], 0, 1e-9);
  EXPECT_NEAR(ellipses[0].v[4], std::sqrt(0.75), 1e-9);
  EXPECT_NEAR(std::hypot(ellipses[1].v[2], ellipses[1].v[3]), 10, 1e-9);
  EXPECT_NEAR(ellipses[1].v[2], 0, 1e-6);  // ... along y
  ASSERT_EQ(textFonts.size(), 2u);
  CAD_FontStruct tall{};
  ASSERT_EQ(CLI_GetFont(textFonts[1], &tall), 0);
  EXPECT_EQ(std::string(tall.Name).rfind("BlockFont", 0), 0u);
  EXPECT_NEAR(tall.Size, 20, 1e-9);
  EXPECT_NEAR(tall.LineSpace, 20, 1e-9);

  // A block named after the wall section, inserted before its definition.
  std::vector<LONG> section = WithLine(made, 0, 0, 5, 5);
  ASSERT_EQ(section.size(), 1u);
  EXPECT_EQ(TypeOfOwner(section[0]), "TKMD:壁（断面）");

  // Inner insertions keep their own placement inside the outer one; a block
  // read later, and one inserting itself, are copied and the import ends.
  EXPECT_EQ(WithLine(made, 5100, 0, 5100, 10).size(), 1u);
  EXPECT_GE(WithLine(made, 6000, 100, 6020, 100).size(), 1u);

  // The dimension: an object of its own type in the thin line.
  int dimensionPrims = 0;
  for (LONG p : made)
    if (TypeOfOwner(p) == "TKMD:寸法") {
      ++dimensionPrims;
      for (const Element& e : Elements(p))
        if (e.kind == PRIMDATA_LINE) {
          EXPECT_EQ(Style(p), 2);
        }
    }
  EXPECT_GT(dimensionPrims, 0);

  // Texts of new sizes: fonts named after their style, numbered (the
  // block's text and the dimension's came first).
  std::set<std::string> names;
  for (LONG p : made)
    for (const Element& e : Elements(p))
      if (e.kind == PRIMDATA_TEXT && Owner(p) == 0) {
        CAD_FontStruct font{};
        ASSERT_EQ(CLI_GetFont(Attr(p).Font, &font), 0);
        EXPECT_EQ(std::string(font.Name).rfind("STANDARD", 0), 0u) << font.Name;
        EXPECT_NEAR(font.Size, e.v[1] < 50 ? 30 : 45, 1e-9);
        names.insert(font.Name);
      }
  EXPECT_EQ(names.size(), 2u);
  CAD_FontStruct f{};
  EXPECT_TRUE(FontNamed("STANDARD1", &f));
  EXPECT_TRUE(FontNamed("STANDARD2", &f));
  EXPECT_FALSE(FontNamed("DwgFont1", &f));
}

TEST_F(DwgImport, DeletedBlockKeepsTheNumbersOfTheBlocksAfterIt) {
  ASSERT_TRUE(Make("plan", "plan.dxf", "gone.dwg", "MYBLOCK")) << "python3-ezdxf is needed";
  const std::vector<LONG> made = Import("gone.dwg");
  ASSERT_EQ(result_, 0);
  for (LONG p : made)
    for (const Element& e : Elements(p)) EXPECT_NE(e.kind, PRIMDATA_ELLIPSE);
  // The blocks after the deleted one are read and inserted where they belong.
  EXPECT_EQ(WithLine(made, 0, 0, 5, 5).size(), 1u);
  EXPECT_EQ(WithLine(made, 5100, 0, 5100, 10).size(), 1u);
}

TEST_F(DwgImport, FlxUnitBecomesAGroupOfWalls) {
  ASSERT_TRUE(Make("flx", "flx.dxf", "unit.fxd")) << "python3-ezdxf is needed";
  DXF_ConvertState.FlxFlag = 1;
  FLXinitInserts();
  const LONG groups = CLI_CountGroup();
  const std::vector<LONG> made = Import("unit.fxd");
  FLXfreeInserts();
  ASSERT_EQ(result_, 0);
  ASSERT_EQ(CLI_CountGroup(), groups + 1);
  std::string group = "Group";
  const LONG id = CLI_GetGroupId(&group[0]);
  ASSERT_GT(id, 0);
  std::set<LONG> members;
  CLI_StartGroupObject(id);
  for (LONG o = CLI_GetGroupObject(); o > 0; o = CLI_GetGroupObject()) members.insert(o);
  EXPECT_EQ(members.size(), 3u);
  // Three walls placed by the unit's insertion at (1000, 0), each by its own.
  for (double y : {0.0, 50.0, 100.0}) {
    std::vector<LONG> wall = WithLine(made, 1000, y, 1100, y);
    ASSERT_EQ(wall.size(), 1u) << y;
    EXPECT_EQ(TypeOfOwner(wall[0]), "TKMD:壁（平面）");
    EXPECT_EQ(members.count(Owner(wall[0])), 1u);
    EXPECT_EQ(LayerOf(wall[0]), "WALL");
  }
  EXPECT_EQ(WithLine(made, 0, 0, 10, 10).size(), 1u);
}

TEST_F(DwgImport, PlacementPutsTheWholeDrawingIntoOnePart) {
  ASSERT_TRUE(Make("plan", "plan.dxf", "place.dwg")) << "python3-ezdxf is needed";
  std::string path = Win(dir_ + "/place.dwg");
  const std::vector<LONG> before = LivePrims();
  const LONG objects = CLI_CountObject();
  EXPECT_EQ(DWG_main(&path[0], CLI_GetCurFile(), window_, 3), 0);
  Current();
  std::set<LONG> owners;
  size_t made = 0;
  for (LONG p : LivePrims())
    if (std::find(before.begin(), before.end(), p) == before.end()) ++made, owners.insert(Owner(p));
  EXPECT_GT(made, 10u);
  ASSERT_EQ(owners.size(), 1u);
  const LONG part = *owners.begin();
  ASSERT_GT(part, 0);
  CLI_SetCurObject(part);
  char type[64] = {};
  CLI_GetObjectTypeName(CLI_GetCurObjectType(), type);
  EXPECT_STREQ(type, "TKMD:部品");
  // Beside the part only the first layer's object stays (the block objects
  // are deleted): no empty copies or dimension objects.
  int kept = 0;
  for (LONG o = objects; o < CLI_CountObject(); ++o) {
    const CAD_ObjectRec* rec = Current().ObjectAt(o);
    if (rec && !(rec->Flags & OBJECT_DELETE)) ++kept;
  }
  EXPECT_EQ(kept, 2);
}

}  // namespace
}  // namespace convixtest

namespace convixtest {
namespace {

// A DWG of code page 1251: its layer and text names come in as Shift-JIS
// (the Cyrillic of "Лист" is in it).
TEST_F(DwgImport, TextsOfTheDrawingsCodePageBecomeShiftJis) {
  const std::string list = "\xCB\xE8\xF1\xF2";  // "Лист" in code page 1251
  const std::string dxf =
      "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\nAC1009\r\n9\r\n$DWGCODEPAGE\r\n3\r\nANSI_1251\r\n0\r\n"
      "ENDSEC\r\n0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n70\r\n1\r\n0\r\nLAYER\r\n2\r\n" +
      list +
      "\r\n70\r\n0\r\n62\r\n1\r\n6\r\nCONTINUOUS\r\n0\r\nENDTAB\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\n"
      "ENTITIES\r\n0\r\nTEXT\r\n8\r\n" +
      list + "\r\n10\r\n1\r\n20\r\n2\r\n40\r\n3\r\n1\r\n" + list + "\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
  shelltest::WriteText(dir_ + "/list.dxf", dxf);
  const short h = CDBStartFileReading(Win(dir_ + "/list.dxf").c_str(), nullptr);
  ASSERT_GE(h, 0);
  ASSERT_EQ(CDBSaveAsDWG(h, Win(dir_ + "/list.dwg").c_str()), 0);
  CDBEndOperation(h);
  const std::vector<LONG> made = Import("list.dwg");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(LayerOf(made[0]), enc::Utf8ToCp932(u8"Лист"));
  Elements(made[0]);
  EXPECT_EQ(std::string(Current().GetPrimText()), enc::Utf8ToCp932(u8"Лист"));
}

}  // namespace
}  // namespace convixtest

namespace convixtest {
namespace {
// An R13 DWG (make_dwg13.py writes it from the format) of an ellipse, a
// spline by fit points, a solid, a multiline text and a ray: each comes in
// as its element.
TEST_F(DwgImport, R13EllipsesSplinesSolidsTextsAndRaysComeInAsTheirElements) {
  const std::string make = "/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/exchange/r13/tests/make_dwg13.py' dwg '" + dir_ +
                           "/c13.dwg' '" + dir_ + "/c13.dxf' '" + R"({"entities": [
      {"type": "ELLIPSE", "center": [-5000, 5000, 0], "major": [2000, 0, 0], "ratio": 0.5},
      {"type": "SPLINE", "fit": [[2000, -5000, 0], [4000, -3000, 0], [6000, -5000, 0]]},
      {"type": "SOLID", "corners": [[-6000, -6000], [-4000, -6000], [-6000, -4000], [-4000, -4000]]},
      {"type": "RECORD", "fields": {"type": 44, "insert": [2000, 5000, 0], "height": 800, "text": "MTEXT"}},
      {"type": "RECORD", "fields": {"type": 40, "point": [100, 200, 0], "direction": [1, 0, 0]}}]})" +
                           "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << "python3-ezdxf is needed";
  const std::vector<LONG> made = Import("c13.dwg");
  ASSERT_EQ(result_, 0);
  ASSERT_EQ(made.size(), 5u);
  std::vector<std::vector<Element>> prims;
  for (LONG p : made) prims.push_back(Elements(p));
  // The ellipse's full turn of the file (2 pi) within the plan's turn, so
  // that it is drawn.
  const Element& ellipse = prims[0].at(0);
  EXPECT_EQ(ellipse.kind, PRIMDATA_ELLARC);
  EXPECT_EQ(ellipse.v[0], -5000);
  EXPECT_EQ(ellipse.v[2], 2000);
  EXPECT_LE(ellipse.v[5], 6.283185307);
  EXPECT_GT(ellipse.v[5], 6.28318);
  EXPECT_NEAR(ellipse.v[6], std::sqrt(0.75), 1e-12);
  // The spline through its fit points.
  ASSERT_EQ(prims[1].size(), 3u);
  EXPECT_EQ(prims[1][0].kind, PRIMDATA_SPLINE_START);
  EXPECT_EQ(prims[1][1].v[1], -3000);
  EXPECT_EQ(prims[1][2].kind, PRIMDATA_SPLINE_END);
  // The solid's outline.
  ASSERT_EQ(prims[2].size(), 4u);
  EXPECT_EQ(WithLine(made, -6000, -6000, -4000, -6000).size(), 1u);
  // The text; the ray a line from its point to the paper's edge.
  ASSERT_FALSE(prims[3].empty());
  EXPECT_EQ(prims[3][0].kind, PRIMDATA_TEXT);
  ASSERT_EQ(prims[4].size(), 1u);
  const Element& ray = prims[4][0];
  EXPECT_EQ(ray.kind, PRIMDATA_LINE);
  EXPECT_EQ(ray.v[0], 100);
  EXPECT_EQ(ray.v[1], 200);
  EXPECT_GT(ray.v[2], 100);
  EXPECT_EQ(ray.v[3], 200);
}
}  // namespace
}  // namespace convixtest
