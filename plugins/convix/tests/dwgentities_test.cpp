// A DWG drawing's entity records, filled as the exchange library fills
// them, turned into primitives of the import's plan.
#include <cmath>
#include <cstring>
#include <functional>

#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/dwg/entities.h"
#include "plugins/convix/dwg/objecttypes.h"
#include "plugins/convix/dwg/texts.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/maps.h"
#include "core/api/objects.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/tests/convixfixture.h"

namespace convixtest {
namespace {

class DwgEntity : public ConvixTest {
 protected:
  void SetUp() override {
    ConvixTest::SetUp();
    if (HasFatalFailure()) return;
    DwgState(1000, 800);
    DWGfreeLayers();
    DWGappendLayer(0, "A", 1, 0);  // red
    DWGappendLayer(1, "B", 5, 0);  // blue
    DWGmakeLayers();
    DWGloadColorMap();
    CLI_SetCurPlan(plan_);
  }
  void TearDown() override {
    DWGreleaseColorMap();
    DWGfreeLayers();
    ConvixTest::TearDown();
  }
  // A record of the type on layer B, its colour and line type given.
  CDB_ENTITY Record(int type, short colour = 256, short lineType = -1) {
    CDB_ENTITY e;
    std::memset(&e, 0, sizeof e);
    e.common.type = static_cast<int16_t>(type);
    e.common.layer = 1;
    e.common.color = colour;
    e.common.ltype = lineType;
    return e;
  }
  // The one prim a conversion made, and its elements.
  std::vector<Element> Made(const std::function<void()>& convert, LONG* prim = nullptr) {
    std::vector<LONG> before = LivePrims();
    convert();
    Current();
    std::vector<LONG> made;
    for (LONG p : LivePrims())
      if (std::find(before.begin(), before.end(), p) == before.end()) made.push_back(p);
    if (made.size() != 1) return {};
    if (prim) *prim = made[0];
    return Elements(made[0]);
  }
};

TEST_F(DwgEntity, ColourAndLayerComeFromTheLayerTheBlockOrTheEntity) {
  const Rgb blue{0, 0, 255}, green{0, 255, 0}, yellow{255, 255, 0};
  struct Case {
    int type;
    short colour;
    long object;  // the block definition's object, 0 none
    Rgb expected;
  } cases[] = {
      {1, 256, 0, blue},  // by layer
      {1, -1, 7, blue},   // a line without colour: the layer's, in a block too
      {3, -1, 7, green},  // a circle without colour in a block: the block's
      {3, -1, 0, blue},   // ... and outside one the layer's
      {3, 2, 0, yellow},  // its own colour through the map
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.colour << " " << c.object);
    CDB_ENTITY e = Record(c.type, c.colour);
    e.line.end[0] = 10;
    e.circle.radius = 5;
    DWGentityOwner owner;
    owner.BlockColor = DWGcolorFromNumber(3);  // green
    LONG prim = -1;
    if (c.object) {
      // A part of the project stands for the block definition's object.
      owner.Object = static_cast<long>(CLI_InsertObject(CVX_PartType()));
      ASSERT_GE(owner.Object, 0);
    }
    std::vector<Element> el =
        Made([&] { c.type == 1 ? DWGconvertLine(&e, owner) : DWGconvertCircle(&e, owner); }, &prim);
    ASSERT_EQ(el.size(), 1u);
    EXPECT_TRUE(Same(ColourOf(prim), c.expected));
    EXPECT_EQ(LayerOf(prim), "B");
    EXPECT_EQ(Owner(prim), c.object ? owner.Object : 0);
  }
}

TEST_F(DwgEntity, GeometryOfArcsSolidsEllipsesSplinesAndUnboundedLines) {
  DWGentityOwner none;
  CDB_ENTITY arc = Record(8);
  arc.arc.radius = 2, arc.arc.start_angle = 350, arc.arc.end_angle = 10;
  std::vector<Element> e = Made([&] { DWGconvertArc(&arc, none); });
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(e[0].kind, PRIMDATA_ARC);
  EXPECT_NEAR(e[0].v[5], 0.349066, 1e-5);

  // A solid whose third corner is its first: three lines.
  CDB_ENTITY solid = Record(11);
  double corners[4][2] = {{0, 0}, {10, 0}, {0, 0}, {10, 10}};
  std::memcpy(solid.solid.corner1, corners[0], 16), std::memcpy(solid.solid.corner2, corners[1], 16);
  std::memcpy(solid.solid.corner3, corners[2], 16), std::memcpy(solid.solid.corner4, corners[3], 16);
  EXPECT_EQ(Made([&] { DWGconvertSolid(&solid, none); }).size(), 3u);

  // A trace 40 wide: a width style made as SOLID1, then found within 0.1.
  DXF_ResetStyleIndex();
  CDB_ENTITY trace = Record(9);
  double t[4][2] = {{0, -20}, {0, 20}, {100, -20}, {100, 20}};
  std::memcpy(trace.trace.corner1, t[0], 16), std::memcpy(trace.trace.corner2, t[1], 16);
  std::memcpy(trace.trace.corner3, t[2], 16), std::memcpy(trace.trace.corner4, t[3], 16);
  LONG first = -1, second = -1;
  e = Made([&] { DWGconvertTrace(&trace, none); }, &first);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].v[1], 0);
  EXPECT_EQ(e[0].v[2], 100);
  trace.trace.corner2[1] = 20.05;
  Made([&] { DWGconvertTrace(&trace, none); }, &second);
  CAD_LStyleStruct style{};
  CLI_GetLStyle(Style(first), &style);
  EXPECT_STREQ(style.Name, "SOLID1");
  EXPECT_NEAR(style.Thickness, 40, 1e-9);
  EXPECT_EQ(Style(second), Style(first));

  // Equal parameters: a whole ellipse; a full turn: an arc of it.
  CDB_ENTITY ellipse = Record(35);
  ellipse.ellipse.major_axis[0] = 10, ellipse.ellipse.ratio = 0.5;
  e = Made([&] { DWGconvertEllipse(&ellipse, none); });
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, PRIMDATA_ELLIPSE);
  ellipse.ellipse.end_param = 6.283185307;
  e = Made([&] { DWGconvertEllipse(&ellipse, none); });
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, PRIMDATA_ELLARC);

  // 100 fit points: a spline; 101: a stroke of 100 lines; 2: nothing.
  std::vector<double> fit(3 * 101);
  for (int i = 0; i < 101; ++i) fit[3 * i] = i, fit[3 * i + 1] = (i % 2) * 5.0;
  CDB_ENTITY spline = Record(36);
  spline.spline.fit_points = fit.data();
  for (int n : {100, 101, 2}) {
    SCOPED_TRACE(n);
    spline.spline.fit_count = static_cast<int16_t>(n);
    e = Made([&] { DWGconvertSpline(&spline, none); });
    if (n == 2) {
      EXPECT_TRUE(e.empty());
      continue;
    }
    ASSERT_FALSE(e.empty());
    if (n == 100) {
      EXPECT_EQ(e[0].kind, PRIMDATA_SPLINE_START);
    }
    if (n == 101) {
      EXPECT_EQ(e.size(), 100u);
      EXPECT_EQ(e[0].kind, PRIMDATA_LINE);
    }
  }

  // Unbounded lines on a paper of 1000 by 800 centred on the origin; a
  // ray keeps the end its direction points to.
  struct Line {
    int type;
    double x0, y0, dx, dy;
    double ends[4];
  } lines[] = {
      {41, 100, 50, 1, 0, {-500, 50, 500, 50}},
      {41, 100, 50, 1, 0.00005, {-500, 50, 500, 50}},  // nearly horizontal keeps its y
      {40, 100, 50, 1, 0, {100, 50, 500, 50}},
      {40, 100, 50, -1, 0, {-500, 50, 100, 50}},
      {41, 0, 0, 1, 1, {-400, -400, 400, 400}},
      {40, 0, 0, -1, -1, {-400, -400, 0, 0}},
      {41, 0, -150, 2, 1, {-500, -400, 500, 100}},  // through a corner: it leaves by the right edge
      {41, 0, -150, 0.8944271909999159, 0.4472135954999579, {-500, -400, 500, 100}},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(testing::Message() << l.type << " " << l.dx << " " << l.dy);
    CDB_ENTITY r = Record(l.type);
    r.ray.point[0] = l.x0, r.ray.point[1] = l.y0, r.ray.direction[0] = l.dx, r.ray.direction[1] = l.dy;
    e = Made([&] { l.type == 40 ? DWGconvertRay(&r, none) : DWGconvertXline(&r, none); });
    ASSERT_EQ(e.size(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(e[0].v[i], l.ends[i], 1e-9) << i;
  }
  CDB_ENTITY still = Record(41);
  EXPECT_TRUE(Made([&] { DWGconvertXline(&still, none); }).empty());
}

// An MLINE of three vertices: four wide lines, 50 to each side, mitred at
// the middle vertex; fewer than two vertices or none given, nothing.
TEST_F(DwgEntity, MultilinesDrawTwoMitredParallelsASegment) {
  DWGentityOwner none;
  CDB_MLINE_VERTEX_type v[3] = {};
  v[1].vertex[0] = 100;
  v[2].vertex[0] = 100, v[2].vertex[1] = 100;
  CDB_ENTITY m = Record(47);
  m.mline.vertex_count = 3;
  m.mline.vertex_data = v;
  std::vector<Element> e = Made([&] { DWGconvertMline(&m, none); });
  ASSERT_EQ(e.size(), 4u);
  for (const Element& w : e) EXPECT_EQ(w.kind, PRIMDATA_WLINE);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const Element& first = e[static_cast<size_t>(side)];
    const Element& second = e[static_cast<size_t>(side + 2)];
    // The first segment's parallel starts 50 off the first vertex, square to it.
    EXPECT_NEAR(first.v[0], 0, 1e-9);
    EXPECT_NEAR(std::fabs(first.v[1]), 50, 1e-9);
    // It ends where the second segment's parallel on its side starts: the
    // mitre, 50·√2 from the middle vertex.
    EXPECT_NEAR(first.v[2], second.v[0], 1e-9);
    EXPECT_NEAR(first.v[3], second.v[1], 1e-9);
    EXPECT_NEAR(std::hypot(first.v[2] - 100, first.v[3]), 50 * std::sqrt(2.0), 1e-9);
    // The last ends 50 off the last vertex.
    EXPECT_NEAR(second.v[3], 100, 1e-9);
    EXPECT_NEAR(std::fabs(second.v[2] - 100), 50, 1e-9);
  }
  // The two sides lie apart.
  EXPECT_NEAR(std::fabs(e[0].v[1] - e[1].v[1]), 100, 1e-9);
  m.mline.vertex_count = 1;
  EXPECT_TRUE(Made([&] { DWGconvertMline(&m, none); }).empty());
  m.mline.vertex_count = 3;
  m.mline.vertex_data = nullptr;
  EXPECT_TRUE(Made([&] { DWGconvertMline(&m, none); }).empty());
}

TEST_F(DwgEntity, PolylineRunsCloseAndBulgeAndKeepOnlyTheirFittedVertices) {
  DWGentityOwner none;
  DWGpolylineRun run{256, -1, 1, 1};
  const DWGvertex triangle[] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  std::vector<Element> e = Made([&] { DWGdrawPolyline(run, triangle, 3, none); });
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[2].v[2], 0);  // back at the first vertex
  EXPECT_EQ(e[2].v[3], 0);
  // Bulge -0.5: a clockwise arc; 0.00005: straight.
  run.Flags = 0;
  const DWGvertex bent[] = {{0, 0, -0.5}, {10, 0, 0.00005}, {20, 0, 0}};
  e = Made([&] { DWGdrawPolyline(run, bent, 3, none); });
  ASSERT_EQ(e.size(), 2u);
  ASSERT_EQ(e[0].kind, PRIMDATA_ARC);
  // Clockwise from (0, 0) to (10, 0) passes above the chord: the centre lies below.
  EXPECT_LT(e[0].v[1], 0);
  EXPECT_NEAR(e[0].v[5], 4 * std::atan(0.5), 1e-9);
  EXPECT_EQ(e[1].kind, PRIMDATA_LINE);
  EXPECT_TRUE(DWGtakesVertex(2, 1) && !DWGtakesVertex(2, 0) && DWGtakesVertex(4, 8) && !DWGtakesVertex(4, 1));
  EXPECT_TRUE(DWGtakesVertex(0, 0) && DWGtakesVertex(1, 32));
}

TEST(DwgBlock, NamesGiveTheirObjectTypesByTheirBeginnings) {
  struct Case {
    const char *name, *type;
  } cases[] = {
      {"CKABE12", "TKMD:壁（平面）"},
      {"CKAB", "TKMD:壁（平面）"},
      {"CKA", "TKMD:部品"},
      {"OBJ_TYPE_WALL_SECT3", "TKMD:壁（断面）"},
      {"MYBLOCK", "TKMD:部品"},
      {"D1", "TKMD:部品"},
      {"CHASHIR", "TKMD:角柱（平面）"},
      {"CHARI2", "TKMD:梁（平面）"},
      {"OBJ_TYPE_RWALL_SECT", "TKMD:円弧壁（断面）"},
      {"", "TKMD:部品"},
  };
  for (const Case& c : cases) EXPECT_STREQ(DWGobjectTypeOf(c.name), c.type) << c.name;
  EXPECT_STREQ(DWGobjectTypeOf(nullptr), "TKMD:部品");
}

TEST(DwgText, MtextCodesGiveThePlainText) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"{\\fArial;ABC}\\PDEF", "ABC\r\nDEF"},
      {"\\U+30A2X", "X"},
      {"A\\U+30", "A"},  // a cut code takes only what is there
      {"\\{x\\}\\Oy\\L", "{x}y"},
      {"表\\P", "表\r\n"},  // a trail byte 0x5C is no backslash
      {"\\H2.5x;big", "big"},
      {"\\Qno end", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DWGmtextPlain(c.in), c.out) << c.in;
  EXPECT_EQ(DWGtextCodes("a^ b"), "a^b");
  EXPECT_EQ(DWGtextCodes(std::string(300, 'x')).size(), 255u);
}

TEST_F(DwgEntity, TextsFindTheirFontsByStyleOrSizeAndMakeThemWhenNoneFits) {
  DWGentityOwner none;
  DWGappendTextStyle("STANDARD");
  std::vector<char> value(64);
  auto text = [&](const char* s, short style, double height, int halign = 0) {
    CDB_ENTITY r = Record(7);
    std::strcpy(value.data(), s);
    r.text.value = value.data();
    r.text.style = style;
    r.text.height = height;
    r.text.width_factor = 1;
    r.text.point[0] = 1, r.text.point[1] = 2;
    r.text.align_point[0] = 30, r.text.align_point[1] = 40;
    r.text.halign = static_cast<int8_t>(halign);
    LONG prim = -1;
    std::vector<Element> e = Made([&] { DWGreadText(&r, none); }, &prim);
    CAD_FontStruct f{};
    if (prim >= 0) CLI_GetFont(Attr(prim).Font, &f);
    return std::make_pair(e, std::string(f.Name));
  };
  EXPECT_TRUE(text("   ", 0, 250).first.empty());
  auto a = text("A", 0, 250);
  ASSERT_EQ(a.first.size(), 1u);
  EXPECT_EQ(a.second, "STANDARD1");
  EXPECT_EQ(text("B", 0, 250.05).second, "STANDARD1");  // within 0.1: found by size
  EXPECT_EQ(text("C", 0, 400).second, "STANDARD2");
  EXPECT_EQ(text("D", 5, 700).second, "DwgFont1");
  // Middle alignment: centred in both directions at the alignment point.
  auto m = text("E", 0, 250, 4);
  ASSERT_EQ(m.first.size(), 1u);
  EXPECT_EQ(m.first[0].kind, PRIMDATA_TEXT);
  EXPECT_EQ(m.first[0].v[0], 30);
  EXPECT_EQ(static_cast<int>(m.first[0].v[5]), 0x22);
  // An MTEXT of an escaped character and a letter gives both, in Shift-JIS.
  CDB_ENTITY mt = Record(44);
  std::strcpy(value.data(), "\\U+30A2X");
  mt.mtext.text = value.data();
  mt.mtext.height = 250;
  mt.mtext.attachment = 1;
  LONG prim = -1;
  ASSERT_EQ(Made([&] { DWGreadMText(&mt, none); }, &prim).size(), 1u);
  Elements(prim);
  EXPECT_STREQ(Current().GetPrimText(), "アX");
  DWGreleaseTextStyles();

  // A block's text through an insert scaled 2 in y: a font of twice the
  // height and line spacing, made once and found after.
  CAD_FontStruct base{};
  std::strcpy(base.Name, "BASE");
  base.Id = static_cast<int16_t>(CLI_GetFontMaxId() + 1);
  base.SizeType = 1;
  base.Size = 300, base.Width = 150, base.LineSpace = 300;
  ASSERT_EQ(CLI_SetFont(&base, 0L), 0);
  CDB_ENTITY insert = Record(14);
  insert.insert.point[0] = 1000, insert.insert.point[1] = 2000;
  insert.insert.xscale = 1, insert.insert.yscale = 2;
  for (int round = 0; round < 2; ++round) {
    double data[7] = {10, 20, 0, 0, 0, 0x41, 0};
    double blockBase[2] = {0, 0};
    char letters[] = "AB";
    LONG made = -1;
    std::vector<Element> el = Made(
        [&] {
          CLI_SetCurPrim(CLI_InsertPrim());
          DWGreadBlockText(data, blockBase, &insert, letters, base.Id);
        },
        &made);
    ASSERT_EQ(el.size(), 1u) << round;
    CAD_FontStruct f{};
    CLI_GetFont(Attr(made).Font, &f);
    EXPECT_STREQ(f.Name, "BlockFont1") << round;
    EXPECT_NEAR(f.Size, 600, 1e-9);
    EXPECT_NEAR(f.LineSpace, 600, 1e-9);
    EXPECT_NEAR(el[0].v[0], 1010, 1e-9);
    EXPECT_NEAR(el[0].v[1], 2040, 1e-9);
  }
}

}  // namespace
}  // namespace convixtest
