// The element commands: the geometry each computes (tables of cases), and
// the commands started through the plug-in command table and fed clicks,
// drags and keys by the view, with the objects they make read back and
// the IFC export seeing them as their kinds.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "core/api/command.h"
#include "core/api/hooks.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "bench/viewpixels.h"
#include "core/shell/menus.h"
#include "plugins/elemkit/commands.h"
#include "plugins/elemkit/ifc/export.h"
#include "plugins/elemkit/tests/elemkitfixture.h"

namespace elktest {
namespace {

using elk::P2;

::testing::AssertionResult Near(P2 got, P2 want, double tol = 1e-6) {
  if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y
                                       << ")";
}

TEST(CommandGeometry, GirderShiftAndOutline) {
  // Reference line along +x: its right side is -y.
  const P2 s{0, 0}, e{3000, 0};
  struct Case {
    P2 cursor;
    double shift;
  } cases[] = {{{1000, -200}, 0}, {{1000, -300}, 0}, {{1000, -301}, 50}, {{1000, 400}, -50}, {{-5000, 900}, -50}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(elk::GirderShift(s, e, c.cursor, 300, 100), c.shift) << c.cursor.x << "," << c.cursor.y;
  P2 out[5];
  ASSERT_TRUE(elk::GirderOutline(s, e, 50, 300, out));
  // Centre line at y = -50; A and D to the right, B and C to the left.
  EXPECT_TRUE(Near(out[0], {0, -200}));
  EXPECT_TRUE(Near(out[1], {0, 100}));
  EXPECT_TRUE(Near(out[2], {3000, 100}));
  EXPECT_TRUE(Near(out[3], {3000, -200}));
  EXPECT_TRUE(Near(out[4], out[0]));
  ASSERT_TRUE(elk::GirderOutline(s, e, -0.0005, 300, out));  // too small to move the line
  EXPECT_TRUE(Near(out[0], {0, -150}));
  EXPECT_FALSE(elk::GirderOutline(s, P2{0, 5e-11}, 0, 300, out));
}

TEST(CommandGeometry, ColumnShiftAndOutline) {
  struct Case {
    P2 cursor;
    double angle, sx, sy;
  } cases[] = {
      {{700, 0}, 0, 200, 0},
      {{600, 0}, 0, 0, 0},  // strict: one size away is not beyond
      {{-700, -700}, 0, -200, -200},
      {{0, 700}, 90, 200, 0},  // turned: the cursor in the column's own axes
  };
  for (const Case& c : cases) {
    double sx = 1, sy = 1;
    elk::ColumnShift(P2{0, 0}, c.cursor, c.angle, 600, 600, 100, 100, &sx, &sy);
    EXPECT_NEAR(sx, c.sx, 1e-9) << c.cursor.x << "," << c.cursor.y << " at " << c.angle;
    EXPECT_NEAR(sy, c.sy, 1e-9) << c.cursor.x << "," << c.cursor.y << " at " << c.angle;
  }
  P2 out[5];
  ASSERT_TRUE(elk::ColumnOutline(P2{1000, 0}, 200, 0, 0, 600, 400, out));
  EXPECT_TRUE(Near(out[0], {900, -200}));
  EXPECT_TRUE(Near(out[2], {1500, 200}));
  ASSERT_TRUE(elk::ColumnOutline(P2{0, 0}, 0, 0, 90, 600, 400, out));
  EXPECT_TRUE(Near(out[0], {200, -300}));
  ASSERT_TRUE(elk::ColumnOutline(P2{0, 0}, 0, 0, 0.00001, 600, 400, out));
  EXPECT_EQ(out[0].x, -300);  // not turned at all
  EXPECT_FALSE(elk::ColumnOutline(P2{0, 0}, 0, 0, 0, 0, 400, out));
}

TEST(CommandGeometry, PresetItemsLineUpTheirFields) {
  const char* const labels[4] = {"梁１", "梁２", "梁３", "梁４"};
  const std::vector<elk::MenuField> fields = {{"巾:%.0f "}, {"寄:%.0f "}, {"成:%.0f "}, {"下端:%.0f)"}};
  std::vector<std::string> items = elk::PresetMenuTexts(
      labels, fields, {{300, 100, 600, 3900}, {400, 100, 800, 3700}, {350, 100, 600, 3900}, {350, 100, 800, 3700}}, {},
      80);
  EXPECT_EQ(items[0], "梁１(巾:300 寄:100 成:600 下端:3900)");
  EXPECT_EQ(items[1], "梁２(巾:400 寄:100 成:800 下端:3700)");
  // A wider value pushes the later fields of every item to one column.
  items = elk::PresetMenuTexts(labels, fields, {{1200, 100, 600, 900}, {400, 5, 800, 3700}, {}, {}}, {}, 80);
  EXPECT_EQ(items[0], "梁１(巾:1200 寄:100 成:600 下端:900) ");
  EXPECT_EQ(items[1], "梁２(巾:400  寄:5   成:800 下端:3700)");
  for (const std::string& item : items) EXPECT_EQ(item.find("寄:"), items[0].find("寄:")) << item;
  // The column's bottom height is widest by magnitude, its sign kept; an
  // item past the buffer is cut.
  const char* const columns[4] = {"角柱１", "角柱２", "角柱３", "角柱４"};
  items = elk::PresetMenuTexts(columns, {{"X:%.0f "}, {"下端:%.0f)", true}}, {{500, -300}, {600, 20}, {}, {}}, {}, 80);
  EXPECT_EQ(items[1], "角柱２(X:600 下端:20)  ");
  items = elk::PresetMenuTexts(columns, {{"X:%.0f "}, {"下端:%.0f)", true}}, {{500, -300}, {}, {}, {}}, {}, 12);
  EXPECT_EQ(items[0].size(), 11u);
}

TEST(CommandGeometry, OpeningSegmentsQuadrantsAndSymbol) {
  elk::WallFrame w;
  w.c1 = {0, 0};
  w.thickness = 150;
  P2 a, b;
  // 900 wide with frames of 30 needs 960 of centre line.
  w.c2 = {959, 0};
  EXPECT_FALSE(elk::OpeningSegment(w, 1, 900, 30, &a, &b));
  w.c2 = {960, 0};
  ASSERT_TRUE(elk::OpeningSegment(w, 1, 900, 30, &a, &b));
  EXPECT_TRUE(Near(a, {480, 0}));
  EXPECT_TRUE(Near(b, {480, 0}));
  w.c2 = {3000, 0};
  struct Seg {
    int mode;
    double frame, ax, bx;
  } segs[] = {{1, 30, 480, 2520}, {2, 30, 30, 2070}, {2, 0, 0, 2100}, {3, 30, 930, 2970}, {3, 0, 900, 3000}};
  for (const Seg& s : segs) {
    ASSERT_TRUE(elk::OpeningSegment(w, s.mode, 900, s.frame, &a, &b));
    EXPECT_NEAR(a.x, s.ax, 1e-9) << s.mode << "/" << s.frame;
    EXPECT_NEAR(b.x, s.bx, 1e-9) << s.mode << "/" << s.frame;
  }
  EXPECT_TRUE(Near(elk::NearestOnSegment({480, 0}, {2520, 0}, {3000, 80}), {2520, 0}));

  struct Drag {
    P2 to;
    double wallAngle;
    int quadrant;
  } drags[] = {{{100, 100}, 0, 0}, {{-100, 100}, 0, 1}, {{-100, -100}, 0, 2},        {{100, -100}, 0, 3},
               {{0, 100}, 0, 0},   {{-100, 0}, 0, 1},   {{100, 100}, 1.570796327, 3}};
  for (const Drag& d : drags)
    EXPECT_EQ(elk::DragQuadrant({0, 0}, d.to, d.wallAngle), d.quadrant) << d.to.x << "," << d.to.y;

  // Preset 1 of the single swing centred at 1500 on a wall along +x.
  const elk::OpeningRecord door{900, 0, 30, 10, 2100, 0, 0, 0, 1};
  auto find = [](const std::vector<elk::SymbolPart>& parts, elk::SymbolPart::Role role) {
    for (const elk::SymbolPart& p : parts)
      if (p.role == role) return p;
    return elk::SymbolPart{};
  };
  std::vector<elk::SymbolPart> left = elk::OpeningSymbol(false, door, true, w, 1, 0, {1500, 0});
  const elk::SymbolPart arc = find(left, elk::SymbolPart::kLeafArc);
  EXPECT_TRUE(Near({arc.cx, arc.cy}, {1050, 75}));  // on the left face
  EXPECT_DOUBLE_EQ(arc.r, 900);
  EXPECT_NEAR(arc.start, 0, 1e-12);
  EXPECT_TRUE(Near(find(left, elk::SymbolPart::kLeafLine).p[1], {1050, 975}));
  const elk::SymbolPart cut = find(left, elk::SymbolPart::kCut);
  EXPECT_TRUE(Near(cut.p[0], {1020, 75}));
  EXPECT_TRUE(Near(cut.p[2], {1980, -75}));
  const elk::SymbolPart frame = find(left, elk::SymbolPart::kFrame);
  EXPECT_EQ(frame.kind, elk::SymbolPart::kRect);
  EXPECT_TRUE(Near(frame.p[0], {1020, -85}));
  EXPECT_TRUE(Near(frame.p[2], {1050, 85}));
  // Quadrant 3: the right face, the leaf opening downwards.
  std::vector<elk::SymbolPart> right = elk::OpeningSymbol(false, door, true, w, 1, 3, {1500, 0});
  EXPECT_TRUE(Near(find(right, elk::SymbolPart::kLeafLine).p[1], {1050, -975}));
  EXPECT_NEAR(find(right, elk::SymbolPart::kLeafArc).start, 4.712388981, 1e-9);
  // A wall turned a quarter: every point turned with it.
  elk::WallFrame up = w;
  up.c2 = {0, 3000}, up.angle = 1.570796327;
  EXPECT_TRUE(Near(find(elk::OpeningSymbol(false, door, true, up, 2, 0, {0, 1000}), elk::SymbolPart::kLeafLine).p[1],
                   {-975, 1000}, 1e-5));
  // The fixed window: one pane on the centre line, alike in quadrants 0 and 1.
  const elk::OpeningRecord window{800, 0, 30, 10, 2640, 300, 0, 0, 0};
  const auto q0 = elk::OpeningSymbol(true, window, true, w, 1, 0, {1500, 0});
  const auto q1 = elk::OpeningSymbol(true, window, true, w, 1, 1, {1500, 0});
  EXPECT_TRUE(Near(find(q0, elk::SymbolPart::kPane).p[0], {1100, 0}));
  EXPECT_TRUE(Near(find(q1, elk::SymbolPart::kPane).p[1], find(q0, elk::SymbolPart::kPane).p[1]));
  // Thin frames are single lines; an undrawable shutter draws nothing.
  elk::OpeningRecord thin = door;
  thin.frame = 0;
  EXPECT_EQ(find(elk::OpeningSymbol(false, thin, true, w, 1, 0, {1500, 0}), elk::SymbolPart::kFrame).kind,
            elk::SymbolPart::kLine);
  thin.shutter = 2;
  EXPECT_TRUE(elk::OpeningSymbol(false, thin, true, w, 1, 0, {1500, 0}).empty());
  elk::OpeningRecord shutter = door;
  shutter.shutter = 1;
  EXPECT_NEAR(find(elk::OpeningSymbol(false, shutter, true, w, 1, 0, {1500, 0}), elk::SymbolPart::kShutterLine).p[0].y,
              75 - 150 - 10 - 40, 1e-9);
}

TEST(CommandGeometry, AxisPositionsStopWhereTheSpansEnd) {
  struct Case {
    int count;
    std::vector<double> spans, want;
  } cases[] = {{3, {6000, 4000}, {0, 6000, 10000}},
               {3, {6000, 4000, 9999}, {0, 6000, 10000}},
               {5, {6000}, {0, 6000}},
               {0, {6000}, {}},
               {2, {}, {0}}};
  for (const Case& c : cases) EXPECT_EQ(elk::AxisPositions(0, c.count, c.spans), c.want) << c.count;
  EXPECT_EQ(elk::AxisPositions(0, 80, std::vector<double>(80, 1000)).size(), 50u);
}

// ---- The commands in the view ------------------------------------------------

std::string Sys(LONG object, const char* name) {
  int n = 0;
  CLI_ObjectTypeAttrTag* a = nullptr;
  if (CLI_GetObjectSystemAttr(object, &n, &a) == 0)
    for (int k = 0; k < n; ++k)
      if (std::string(a[k].Name) == name) return a[k].Value;
  return "<none>";
}

std::string VrmlOf(LONG object) {
  int n = 0;
  CLI_ObjectTypeAttrTag* a = nullptr;
  if (CLI_GetObjectUserAttr(object, &n, &a) == 0)
    for (int k = 0; k < n; ++k)
      if (std::string(a[k].Name) == elk::kVrmlAttr) return a[k].Value;
  return "<none>";
}

std::vector<LONG> ObjectsOf(elk::TypeEntry type) {
  std::vector<LONG> out;
  if (CLI_ScanObjectType(1, const_cast<char*>(elk::TypeName(type))) > 0)
    for (LONG o = CLI_GetObjectNext(); o > 0; o = CLI_GetObjectNext()) out.push_back(o);
  return out;
}

// The points of the object's first prim (its start, then every line end).
std::vector<P2> Points(LONG object) {
  std::vector<P2> out;
  for (const elk::Pt& p : elk::ReadOutlinePoints(object)) out.push_back(P2{p.x, p.y});
  return out;
}

std::string& ErrorLine() {
  static std::string text;
  return text;
}

class Commands : public ElemkitTest {
 protected:
  void SetUp() override {
    ElemkitTest::SetUp();
    if (HasFatalFailure()) return;
    // The plug-in's commands in the command table as its pop-up puts them.
    CAD_DrawComClass* objects[6] = {&ELK_Girder, &ELK_Column,      &ELK_Ceiling,
                                    &ELK_Site,   &ELK_SingleSwing, &ELK_FixWindow};
    for (int k = 0; k < 6; ++k)
      ASSERT_EQ(CLI_AddCommand(kId + static_cast<unsigned>(k), 1, static_cast<void*>(objects[k]), nullptr, nullptr,
                               const_cast<char*>("")),
                1);
    saved_ = API_Hooks().setErrorText;
    API_Hooks().setErrorText = [](const char* t) { ErrorLine() = t ? t : ""; };
    ErrorLine().clear();
  }
  void TearDown() override {
    API_Hooks().setErrorText = saved_;
    for (unsigned k = 0; k < 6; ++k) CLI_DelCommand(kId + k);
    ElemkitTest::TearDown();
  }
  void Ini(const std::string& text) { std::ofstream(folder_ + "/Elemkit.ini") << text; }
  // Moves to a new screen point each time, so that the view passes every one.
  void MoveTo(double x, double y) {
    step_ = (step_ + 7) % 200;
    Move(x, y, 20 + step_, 30 + step_);
  }
  int step_ = 0;
  // A press at one drawing point, a drag to another and the release there.
  void Drag(P2 from, P2 to) {
    cmdtest::TargetX() = from.x, cmdtest::TargetY() = from.y;
    step_ = (step_ + 7) % 200;
    At(20 + step_, 30 + step_, WM_LBUTTONDOWN, MK_LBUTTON);
    cmdtest::TargetX() = to.x, cmdtest::TargetY() = to.y;
    At(25 + step_, 35 + step_, WM_MOUSEMOVE, MK_LBUTTON);
    At(25 + step_, 35 + step_, WM_LBUTTONUP);
    Current();
  }
  static constexpr unsigned kId = kFirstPluginCommand + 900;
  void (*saved_)(const char*) = nullptr;
};

TEST_F(Commands, AGirderFromTwoPointsAndADragAndOneOfAnotherPreset) {
  ASSERT_TRUE(Starts(kId, &ELK_Girder));
  EXPECT_TRUE(Shown(2040));
  Click(0, 0);
  EXPECT_TRUE(Shown(2041));
  MoveTo(3000, 0);
  Drag({3000, 0}, {1500, -1000});  // well to the right of the line along +x
  EXPECT_TRUE(Shown(2042));
  std::vector<LONG> girders = ObjectsOf(elk::kGirder);
  ASSERT_EQ(girders.size(), 1u);
  const LONG g = girders[0];
  EXPECT_EQ(Sys(g, elk::kObjectNameAttr).rfind("GIR:", 0), 0u);
  EXPECT_EQ(Sys(g, "梁巾"), "300");
  EXPECT_EQ(Sys(g, "寄寸"), "100");
  EXPECT_EQ(VrmlOf(g), "600.00 3900.00 0.00 0 0 165 105 25 0.75");
  std::vector<P2> pts = Points(g);
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_TRUE(Near(pts[0], {0, -200}));  // shifted 50 to the right
  EXPECT_TRUE(Near(pts[2], {3000, 100}));
  EXPECT_TRUE(Near(pts[4], pts[0]));
  CLI_StartObjectPrim(g);
  CLI_PrimAttrInfoTag attr{};
  ASSERT_EQ(CLI_GetPrimAttr(CLI_GetObjectPrim(), &attr), 0);
  EXPECT_EQ(attr.Color, 5);
  EXPECT_EQ(attr.LStyle, 3);

  // Preset 2 chosen from the menu; a girder drawn and stepped back.
  ASSERT_EQ(ELK_Girder.ShortCut(5002), 1);
  Click(0, 5000);
  MoveTo(3000, 5000);
  EXPECT_EQ(ELK_Girder.BackSpace(3000, 5000), 0);
  EXPECT_EQ(ELK_Girder.State(), 0);
  Click(0, 5000);
  Drag({3000, 5000}, {3000, 5000});
  girders = ObjectsOf(elk::kGirder);
  ASSERT_EQ(girders.size(), 2u);
  EXPECT_EQ(Sys(girders[1], "梁巾"), "400");
  EXPECT_EQ(VrmlOf(girders[1]).substr(0, 15), "800.00 3700.00 ");
  // A girder whose end is its start makes nothing.
  Click(0, 9000);
  Drag({0, 9000}, {0, 9000});
  EXPECT_EQ(ObjectsOf(elk::kGirder).size(), 2u);

  // The export sees both as beams.
  const std::string path = dir_ + "/girders.ifc";
  ASSERT_EQ(ELK_ExportIfc(Win(path).c_str(), ELK_IfcOptions()), 0);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t beams = 0;
  for (size_t p = text.find("=IFCBEAM("); p != std::string::npos; p = text.find("=IFCBEAM(", p + 1)) ++beams;
  EXPECT_EQ(beams, 2u);
}

TEST_F(Commands, TypedValuesAreTakenOnlyWhereTheyMakeSense) {
  struct Case {
    CAD_DrawComClass* command;
    std::vector<double> typed, shown;
  } cases[] = {
      // Girder: no width or depth of 0 or less; offset and bottom always.
      {&ELK_Girder, {0, 0, -5, -100}, {300, 0, 600, -100}},
      // Column: sizes and height only above 0.
      {&ELK_Column, {-1, 700, 0, -20, 0, 50}, {600, 700, 0, -20, 4800, 50}},
      // Single swing: widths of 0 or more, any offset, the sixth only above 0.
      {&ELK_SingleSwing, {-900, 0, 0, 5, 500, -3}, {900, 0, 0, 5, 500, 1}},
      {&ELK_Ceiling, {0, 2400}, {100, 2400}},
  };
  for (const Case& c : cases) {
    c.command->StartCommand(nullptr);
    c.command->Init();
    std::vector<double> v = c.typed;
    v.resize(6, 0.0);
    c.command->SetParam(v.data());
    double got[6] = {};
    const int n = c.command->GetParam(got);
    ASSERT_EQ(n, static_cast<int>(c.shown.size()));
    for (int k = 0; k < n; ++k) EXPECT_DOUBLE_EQ(got[k], c.shown[static_cast<size_t>(k)]) << n << " values, #" << k;
  }
  // Typed values survive the single swing's restart; a preset choice
  // replaces them.
  ELK_SingleSwing.Init();
  double got[6] = {};
  ELK_SingleSwing.GetParam(got);
  EXPECT_DOUBLE_EQ(got[4], 500);
  ELK_SingleSwing.ShortCut(5003);
  ELK_SingleSwing.GetParam(got);
  EXPECT_DOUBLE_EQ(got[1], 900);
  EXPECT_DOUBLE_EQ(got[4], 500);  // the offset is the person's, not the preset's
  // The command objects live on: the next test starts without an offset.
  double none[6] = {900, 0, 30, 10, 0, 0};
  ELK_SingleSwing.SetParam(none);
  ELK_SingleSwing.ShortCut(5001);
}

TEST_F(Commands, ColumnsStartWithTheSecondPresetAndRefuseASizeOfZero) {
  Ini("[角柱]\ntype_3=0,600,100,100,4800,-300\n");
  for (const char* name : {"ﾃﾞﾌｫﾙﾄﾚｲﾔ", "柱", "壁", "通り芯"}) {
    CLI_LayerStruct layer{};
    std::strcpy(layer.Name, name);
    ASSERT_GE(CLI_InsertLayer(plan_, &layer), 0);
  }
  ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
  ASSERT_TRUE(Starts(kId + 1, &ELK_Column));
  // The start draws on "柱", hides the walls, keeps the axes shown.
  EXPECT_EQ(CLI_GetDrawLayer(), CLI_GetLayerIdx(nullptr, const_cast<char*>("柱")));
  EXPECT_EQ(CLI_GetLayerMode(const_cast<char*>("1F"), const_cast<char*>("壁")), 5);
  EXPECT_EQ(CLI_GetLayerMode(const_cast<char*>("1F"), const_cast<char*>("通り芯")), 2);
  EXPECT_TRUE(Shown(2000));
  Drag({1000, 1000}, {1000 + 700, 1000});  // beyond one size: shifted to +x
  std::vector<LONG> columns = ObjectsOf(elk::kSquareColumn);
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(Sys(columns[0], "Ｘ方向寸法"), "600");
  EXPECT_EQ(Sys(columns[0], "Ｙ方向寄寸"), "100");
  EXPECT_EQ(VrmlOf(columns[0]), "4800.00 -300.00 0.00 0 0 252 168 27 0.75");
  std::vector<P2> pts = Points(columns[0]);
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_TRUE(Near(pts[0], {1000 + 200 - 300, 1000 - 300}));
  // The settings file's preset 3 has no width: refused with 2002.
  ELK_Column.ShortCut(5003);
  cmdtest::Messages().clear();
  Drag({5000, 5000}, {5000, 5000});
  EXPECT_TRUE(Shown(2002));
  EXPECT_EQ(ObjectsOf(elk::kSquareColumn).size(), 1u);
}

// A start that hides a layer takes its prims off the view as a full repaint
// would; a start that finds the layers as it leaves them paints nothing.
TEST_F(Commands, AStartShowsTheLayersItHidesAndAStartAfterItPaintsNothing) {
  for (const char* name : {"ﾃﾞﾌｫﾙﾄﾚｲﾔ", "柱", "壁"}) {
    CLI_LayerStruct layer{};
    std::strcpy(layer.Name, name);
    layer.Mode = 2;
    layer.Scale = 1;
    layer.PaperNo = 6;
    layer.Orientation = 2;
    layer.Width = 420, layer.Length = 297;
    ASSERT_GE(CLI_InsertLayer(plan_, &layer), 0);
  }
  ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
  ELK_SelectInputLayer("壁");
  Wall(0, 0, 6000, 400);
  Wall(0, 3000, 6000, 3400);
  const auto repaint = [&] {
    InvalidateRect(view_->m_hWnd, nullptr, TRUE);
    UpdateWindow(view_->m_hWnd);
  };
  repaint();  // the first paint measures the prims
  CLI_FitWindow();
  Current();
  const auto differ = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  };
  repaint();
  const std::vector<uint32_t> walls = viewpixels::Of(host_);
  ASSERT_TRUE(Starts(kId + 1, &ELK_Column));
  UpdateWindow(view_->m_hWnd);
  const std::vector<uint32_t> started = viewpixels::Of(host_);
  EXPECT_GT(differ(walls, started), 0u) << "the hidden walls stayed on the view";
  repaint();
  EXPECT_EQ(differ(started, viewpixels::Of(host_)), 0u);

  // Again, with a mark on the screen that any paint of the view takes off.
  CLI_ExecTkmdCommand(1);
  Current();
  UpdateWindow(view_->m_hWnd);
  viewpixels::Mark(view_->m_hWnd, RECT{5, 5, 40, 40});
  const std::vector<uint32_t> marked = viewpixels::Of(host_);
  ASSERT_TRUE(Starts(kId + 1, &ELK_Column));
  UpdateWindow(view_->m_hWnd);
  EXPECT_EQ(differ(marked, viewpixels::Of(host_)), 0u) << "a start that changes no layer painted";
  repaint();
  EXPECT_GT(differ(marked, viewpixels::Of(host_)), 0u) << "the mark was not on the screen";
  EXPECT_EQ(CLI_GetLayerMode(const_cast<char*>("1F"), const_cast<char*>("壁")), 5);
  EXPECT_EQ(CLI_GetDrawLayer(), CLI_GetLayerIdx(nullptr, const_cast<char*>("柱")));
}

TEST_F(Commands, ASiteClosesItsPointsAndStopsAtTheLimit) {
  ASSERT_TRUE(Starts(kId + 3, &ELK_Site));
  for (P2 p : {P2{0, 0}, P2{10000, 0}, P2{10000, 8000}}) Click(p.x, p.y);
  EXPECT_EQ(ELK_Site.Count(), 3);
  EXPECT_TRUE(CLI_IsTerminateButtonOpen());
  Click(10000, 8000);  // the double click's second release
  std::vector<LONG> sites = ObjectsOf(elk::kSite);
  ASSERT_EQ(sites.size(), 1u);
  std::vector<P2> pts = Points(sites[0]);
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_TRUE(Near(pts[3], {0, 0}));
  EXPECT_EQ(Sys(sites[0], elk::kObjectNameAttr).rfind("SITE:", 0), 0u);
  EXPECT_EQ(VrmlOf(sites[0]).substr(0, 17), "100.00 0.00 0.00 ");
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  // Back from three points to two closes the finish button.
  for (P2 p : {P2{0, 0}, P2{100, 0}, P2{100, 100}}) Click(p.x, p.y);
  ELK_Site.BackSpace(100, 100);
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  ELK_Site.ShortCut(5000);
  // 499 points are held; the 500th is refused; the site closes on 500.
  for (int k = 0; k < 499; ++k) ELK_Site.LButtonUp(k * 10.0, (k % 2) * 10.0);
  EXPECT_TRUE(ErrorLine().empty());
  ELK_Site.LButtonUp(9999, 9999);
  EXPECT_EQ(ErrorLine(), "［敷地］指定座標数の制限を越えました。");
  EXPECT_EQ(ELK_Site.Count(), 499);
  EXPECT_EQ(ELK_Site.Term(), 1);
  sites = ObjectsOf(elk::kSite);
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(Points(sites[1]).size(), 500u);
}

TEST_F(Commands, ACeilingTakesTheClosedAreaRoundAPickedEdge) {
  ASSERT_TRUE(Starts(kId + 2, &ELK_Ceiling));
  Click(50000, 50000);
  EXPECT_EQ(ErrorLine(), "［天井］選択できませんでした。");
  AddLine(0, 0, 4000, 0);
  AddLine(4000, 0, 4000, 3000);
  AddLine(4000, 3000, 0, 3000);
  AddLine(0, 3000, 0, 0);
  Click(2000, 0);
  std::vector<LONG> ceilings = ObjectsOf(elk::kCeilingLine);
  ASSERT_EQ(ceilings.size(), 1u) << ErrorLine();
  EXPECT_EQ(Sys(ceilings[0], elk::kObjectNameAttr).rfind("CEL:", 0), 0u);
  EXPECT_EQ(VrmlOf(ceilings[0]).substr(0, 22), "0.00 2700.00 100.00 0 ");
  const std::vector<P2> pts = Points(ceilings[0]);
  ASSERT_EQ(pts.size(), 5u);
  double minX = 1e9, maxX = -1e9;
  for (P2 p : pts) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
  EXPECT_DOUBLE_EQ(minX, 0);
  EXPECT_DOUBLE_EQ(maxX, 4000);
}

TEST_F(Commands, AnOpeningFitsOnlyAWallLongEnoughAndSnapsOntoIt) {
  const LONG shortWall = Wall(0, -75, 959, 75);
  const LONG longWall = Wall(0, 925, 960, 1075);
  const LONG house = Wall(0, 4925, 6000, 5075);
  (void)shortWall, (void)longWall;
  ASSERT_TRUE(Starts(kId + 4, &ELK_SingleSwing));
  EXPECT_TRUE(Shown(2130));
  MoveTo(400, 75);
  EXPECT_TRUE(Shown(2133));
  EXPECT_GE(ELK_SingleSwing.WallPrim(), 0);
  cmdtest::Messages().clear();
  MoveTo(400, 1075);
  EXPECT_TRUE(Shown(1002));
  EXPECT_FALSE(Shown(2133));
  EXPECT_TRUE(Near(ELK_SingleSwing.Insertion(), {480, 1000}));  // the one place it fits
  // The placement mode goes round in three presses of its key.
  for (int k = 0; k < 3; ++k) ELK_SingleSwing.ShortCut(1365);
  EXPECT_EQ(ELK_SingleSwing.Mode(), 1);
  // With the shift key held the wall stays while the cursor leaves it.
  MoveTo(3000, 5075);
  const LONG found = ELK_SingleSwing.WallPrim();
  HoldKeys(false, true);
  MoveTo(3000, 20000);
  EXPECT_EQ(ELK_SingleSwing.WallPrim(), found);
  ReleaseKeys();
  MoveTo(3000, 5075);
  Drag({3000, 5075}, {3000 + 300, 5075 + 300});
  std::vector<LONG> doors = ObjectsOf(elk::kSingleSwing);
  ASSERT_EQ(doors.size(), 1u);
  EXPECT_EQ(Sys(doors[0], elk::kObjectNameAttr).rfind("PKATA:", 0), 0u);
  EXPECT_EQ(Sys(doors[0], "開口巾１"), "900");
  EXPECT_EQ(Sys(doors[0], "開口部表示タイプ"), "単線表示");
  EXPECT_EQ(Sys(doors[0], "シャッター"), "無し");
  EXPECT_EQ(VrmlOf(doors[0]).substr(0, 23), "0.00 0.00 2100.00 10 1 ");
  // The cut-out is the first prim: across the wall from 2520 to 3480.
  const std::vector<P2> cut = Points(doors[0]);
  ASSERT_EQ(cut.size(), 5u);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (P2 p : cut)
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  EXPECT_NEAR(minX, 2520, 1e-6);
  EXPECT_NEAR(maxX, 3480, 1e-6);
  EXPECT_NEAR(minY, 4925, 1e-6);
  EXPECT_NEAR(maxY, 5075, 1e-6);

  // A fixed window in the same wall; the export finds both in their host.
  ASSERT_TRUE(Starts(kId + 5, &ELK_FixWindow));
  MoveTo(1000, 5075);
  Drag({1000, 5075}, {1000, 5075 + 300});
  ASSERT_EQ(ObjectsOf(elk::kFixedWindow).size(), 1u);
  EXPECT_EQ(Sys(ObjectsOf(elk::kFixedWindow)[0], "タイプ"), "ＦＩＸ");
  (void)house;
  const std::string path = dir_ + "/openings.ifc";
  ASSERT_EQ(ELK_ExportIfc(Win(path).c_str(), ELK_IfcOptions()), 0);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("=IFCDOOR("), std::string::npos);
  EXPECT_NE(text.find("=IFCWINDOW("), std::string::npos);
}

TEST_F(Commands, AnOffsetPlacementMeasuresFromTheReferenceFootTowardsTheCursor) {
  Wall(0, 4925, 6000, 5075);
  ASSERT_TRUE(Starts(kId + 4, &ELK_SingleSwing));
  double typed[6] = {900, 0, 30, 10, 500, 0};
  ELK_SingleSwing.SetParam(typed);
  ELK_SingleSwing.Init();
  EXPECT_TRUE(Shown(2131));
  MoveTo(2000, 5075);
  Click(2000, 5075);  // only the reference point
  EXPECT_TRUE(Shown(2132));
  EXPECT_TRUE(ObjectsOf(elk::kSingleSwing).empty());
  struct Case {
    double cursorX, insertionX;
  } cases[] = {{3000, 2500}, {1000, 1500}};
  for (const Case& c : cases) {
    MoveTo(c.cursorX, 5075);
    EXPECT_TRUE(Near(ELK_SingleSwing.Insertion(), {c.insertionX, 5000})) << c.cursorX;
  }
  MoveTo(3000, 5075);
  Click(3000, 5075);
  const std::vector<LONG> doors = ObjectsOf(elk::kSingleSwing);
  ASSERT_EQ(doors.size(), 1u);
  double minX = 1e9, maxX = -1e9;
  for (P2 p : Points(doors[0])) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
  EXPECT_NEAR(minX, 2500 - 450 - 30, 1e-6);
  EXPECT_NEAR(maxX, 2500 + 450 + 30, 1e-6);
  double none[6] = {900, 0, 30, 10, 0, 0};
  ELK_SingleSwing.SetParam(none);
}

TEST_F(Commands, GridAxesStandRoundTheWallsAtTheSpansOfTheSettings) {
  // Without the settings file only the axis layer is chosen.
  EXPECT_EQ(ELK_CreateGridAxes(), 1);
  EXPECT_TRUE(ObjectsOf(elk::kGridAxis).empty());
  Ini("[通り芯]\nXNUM=3\nXSpan=6000,4000\nYNUM=9\nYSpan=8000\n");
  Wall(0, -75, 10000, 75);
  Wall(0, 7925, 10000, 8075);
  Wall(-75, 0, 75, 8000);
  Wall(9925, 0, 10075, 8000);
  EXPECT_EQ(ELK_CreateGridAxes(), 1);
  std::vector<LONG> axes = ObjectsOf(elk::kGridAxis);
  ASSERT_EQ(axes.size(), 5u);  // three X axes, and Y axes no further than the spans
  const double xs[3] = {0, 6000, 10000};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Sys(axes[k], "通り符号"), "X" + std::to_string(k + 1));
    EXPECT_EQ(Sys(axes[k], "通り芯方向"), "Ｘ方向");
    elk::Seg line;
    std::string label;
    ASSERT_TRUE(elk::ReadAxisLine(axes[k], &line, &label));
    EXPECT_DOUBLE_EQ(line.a.x, xs[k]);
    EXPECT_DOUBLE_EQ(std::min(line.a.y, line.b.y), -500);
    EXPECT_DOUBLE_EQ(std::max(line.a.y, line.b.y), 8500);
    EXPECT_EQ(label, "X" + std::to_string(k + 1));
  }
  // The circle of X1 at 9650.
  CLI_StartObjectPrim(axes[0]);
  bool circle = false;
  for (LONG p = CLI_GetObjectPrim(); p >= 0; p = CLI_GetObjectPrim()) {
    double d[16];
    if (CLI_StartPrimData(p) == 0 && CLI_GetPrimData(d) == 4) circle = std::fabs(d[1] - 9650) < 1e-9 && d[2] == 400;
    if (circle) break;
  }
  EXPECT_TRUE(circle);
  EXPECT_EQ(Sys(axes[4], "通り符号"), "Y2");
}

TEST_F(Commands, ThePresentationRunsThroughWithoutPausesAndHidesTheSite) {
  for (const char* name : {"ﾃﾞﾌｫﾙﾄﾚｲﾔ", "柱", "敷地"}) {
    CLI_LayerStruct layer{};
    std::strcpy(layer.Name, name);
    ASSERT_GE(CLI_InsertLayer(plan_, &layer), 0);
  }
  Ini("[図面]\nPlanName=1F\nWAIT1=0\nWAIT2=0\n");
  EXPECT_EQ(ELK_PresentLayers(), 1);
  EXPECT_EQ(CLI_GetLayerMode(const_cast<char*>("1F"), const_cast<char*>("敷地")), 5);
  EXPECT_EQ(CLI_GetLayerMode(const_cast<char*>("1F"), const_cast<char*>("柱")), 2);
}

}  // namespace
}  // namespace elktest
