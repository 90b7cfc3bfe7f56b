// The trace through the drawing view: lines picked in a chain are offset,
// joined at their corners and inserted by the finish; a closed chain is
// turned counter-clockwise; the floor mode writes its object and attribute
// texts (its types registered as the element catalogue will register them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/objects.h"
#include "core/commands/trace.h"
#include "core/commands/tests/elementfixture.h"
#include "core/shell/buildmode.h"
#include "core/shell/globals.h"
#include "platform/user/menu.h"

namespace {

class Trace : public cmdtest::ElementTest {
 protected:
  void Start(unsigned id, std::vector<std::pair<int, double>> values) {
    if (id == 228) {
      Menu(228);
    } else {
      // The element dispatcher is not there yet: the command is made
      // current with its id as the dispatcher will make it.
      CommandState.Command = &TraceCom;
      TraceCom.Id(id);
      TraceCom.Init();
      DRW_FillParamBox(&TraceCom);
    }
    ASSERT_EQ(CommandState.Command, &TraceCom);
    Type(0, 0, values, false);
  }
  // A rectangle 1000 x 1000 of four line prims drawn clockwise: left up,
  // top right, right down, bottom left.
  void Rectangle() {
    AddLine(0, 0, 0, 1000);
    AddLine(0, 1000, 1000, 1000);
    AddLine(1000, 1000, 1000, 0);
    AddLine(1000, 0, 0, 0);
  }
  // The lines of a prim rounded to 1e-6, in their order.
  std::vector<std::vector<double>> Lines(LONG prim) {
    std::vector<std::vector<double>> out;
    for (const Element& e : Elements(prim))
      if (e.kind == 2) {
        std::vector<double> l;
        for (int i = 0; i < 4; ++i) l.push_back(std::round(e.v[i] * 1e6) / 1e6 + 0.0);
        out.push_back(l);
      }
    return out;
  }
  LONG LastLive() { return LivePrims().back(); }
};

TEST_F(Trace, FourLinesPickedClockwiseCloseIntoOneCounterClockwiseLoop) {
  Rectangle();
  Start(228, {{0, 100}});
  EXPECT_TRUE(Shown(1950));
  for (auto [x, y] : {std::pair{0.0, 500.0}, {500.0, 1000.0}, {1000.0, 500.0}, {500.0, 0.0}}) Click(x, y);
  EXPECT_EQ(TraceCom.m_count, 4);
  EXPECT_TRUE(CLI_IsTerminateButtonOpen());
  const size_t before = LivePrims().size();
  Key(2012);
  ASSERT_EQ(LivePrims().size(), before + 1);
  EXPECT_EQ(Lines(LastLive()), (std::vector<std::vector<double>>{
                                   {100, 100, 900, 100}, {900, 100, 900, 900}, {900, 900, 100, 900}, {100, 900, 100, 100}}));
  EXPECT_EQ(TraceCom.m_count, 0);
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  EXPECT_EQ(Current().PrimAt(LastLive())->Owner, 0);  // a plain prim
}

TEST_F(Trace, AUStaysOpenInTheOrderItWasBuiltAndBackSpaceFreesTheLastEnd) {
  Rectangle();
  Start(228, {{0, 100}});
  Click(0, 500);
  Click(500, 1000);
  Click(1000, 500);
  Click(500, 0);
  Key(2003);  // BackSpace: the bottom goes, the right side's far end is free again
  EXPECT_EQ(TraceCom.m_count, 3);
  Key(2012);
  EXPECT_EQ(Lines(LastLive()),
            (std::vector<std::vector<double>>{{100, 0, 100, 900}, {100, 900, 900, 900}, {900, 900, 900, 0}}));
}

TEST_F(Trace, RefusedPicksLeaveTheChainAndTheHundredthIsOverTheLimit) {
  AddPrim([](CAD_FileData& f) { f.DrawText(5000, 5000, 0, "室", 0); });
  AddLine(0, 0, 1000, 1000);
  AddLine(0, 1000, 1000, 0);  // crossing the first at (500, 500)
  AddLine(3000, 0, 4000, 0);  // meeting neither
  Start(228, {{0, 10}});
  Click(5000, 5000);
  EXPECT_TRUE(Shown(1951));
  Click(100, 100);
  Click(3500, 0);
  EXPECT_TRUE(Shown(1953));
  EXPECT_EQ(TraceCom.m_count, 1);
  for (int i = 1; i < 99; ++i) Click(i % 2 ? 100 : 100, i % 2 ? 900 : 100);
  EXPECT_EQ(TraceCom.m_count, 99);
  cmdtest::Messages().clear();
  Click(100, 900);
  EXPECT_TRUE(Shown(1954));
  EXPECT_EQ(TraceCom.m_count, 99);
}

TEST_F(Trace, TypedValuesBelowTheToleranceAreIgnored) {
  Start(228, {{0, -0.0005}});
  double v[2];
  EXPECT_EQ(TraceCom.GetParam(v), 1);
  EXPECT_DOUBLE_EQ(v[0], -0.0005);
  Type(0, 0, {{0, -0.01}}, false);
  TraceCom.GetParam(v);
  EXPECT_DOUBLE_EQ(v[0], -0.0005);
  Type(0, 0, {{0, 100}}, false);
}

TEST_F(Trace, TwoArcsBendingOutwardGetARoundedCornerOfTheDistanceBeforeTheSecondArc) {
  const double kPi = 3.141592654;
  AddPrim([&](CAD_FileData& f) { f.DrawArc(0, 0, 1000, 0, kPi / 2, kPi / 2); });
  AddPrim([&](CAD_FileData& f) { f.DrawArc(0, 2000, 1000, 1.5 * kPi, 2 * kPi, kPi / 2); });
  Start(228, {{0, 100}});
  Click(707.1068, 707.1068);
  TraceCom.ShortCut(1365);  // to the other side: the offsets lie apart at the bend
  Click(707.1068, 1292.8932);
  ASSERT_EQ(TraceCom.m_count, 2);
  EXPECT_EQ(TraceCom.m_kind[1], 2);
  Key(2012);
  std::vector<Element> arcs;
  for (const Element& e : Elements(LastLive()))
    if (e.kind == 5) arcs.push_back(e);
  ASSERT_EQ(arcs.size(), 3u);
  // The outline runs counter-clockwise over its free ends: the second arc
  // first, then the rounded corner about the arcs' common point, then the first.
  EXPECT_NEAR(arcs[0].v[1], 2000, 1e-6);
  EXPECT_NEAR(arcs[0].v[2], 900, 1e-6);
  EXPECT_NEAR(arcs[1].v[0], 0, 1e-6);
  EXPECT_NEAR(arcs[1].v[1], 1000, 1e-6);
  EXPECT_NEAR(arcs[1].v[2], 100, 1e-6);
  EXPECT_NEAR(std::fabs(arcs[1].v[5]), kPi, 1e-6);
  EXPECT_NEAR(arcs[2].v[1], 0, 1e-6);
  EXPECT_NEAR(arcs[2].v[2], 900, 1e-6);
}

TEST_F(Trace, ALineMeetsAnArcAtItsTouchingPointAndACircleAtTheCrossingOnItsSide) {
  const double kPi = 3.141592654;
  AddLine(0, 0, 1000, 0);
  AddPrim([&](CAD_FileData& f) { f.DrawArc(1000, 500, 500, 1.5 * kPi, 2 * kPi, kPi / 2); });
  Start(228, {{0, 100}});
  Click(500, 0);
  Click(1353.5534, 146.4466);
  Key(2012);
  std::vector<Element> e;
  for (const Element& el : Elements(LastLive()))
    if (el.kind != 1) e.push_back(el);
  ASSERT_EQ(e.size(), 2u);
  ExpectLine(e[0], 0, -100, 1000, -100);
  ExpectArc(e[1], 1000, 500, 600, 1.5 * kPi, 2 * kPi);

  for (LONG p : LivePrims()) Current().DeletePrim(p);
  AddLine(0, 0, 1000, 0);
  AddCircle(1000, 0, 300);
  Start(228, {{0, 100}});
  Click(500, 0);
  Click(1000, 300);
  Key(2012);
  e.clear();
  for (const Element& el : Elements(LastLive()))
    if (el.kind != 1) e.push_back(el);
  ASSERT_EQ(e.size(), 2u);
  ExpectLine(e[0], 0, -100, 1000 - std::sqrt(400.0 * 400 - 100 * 100), -100);
  EXPECT_EQ(e[1].kind, 4);  // the circle keeps its whole round until a second corner
  EXPECT_NEAR(e[1].v[2], 400, 1e-6);
}

TEST_F(Trace, TheFinishLineKeepsAPairForPlanAndOneForSectionAndDrawsBothOutlines) {
  const int mode = APP_BuildingDrawMode;
  APP_BuildingDrawMode = 1;
  Rectangle();
  Start(522, {{0, 100}, {1, 20}});
  APP_BuildingDrawMode = 2;
  TraceCom.Init();
  double v[2];
  TraceCom.GetParam(v);
  EXPECT_EQ(v[0], 25);  // the section pair as it was
  APP_BuildingDrawMode = 1;
  TraceCom.Init();
  TraceCom.GetParam(v);
  EXPECT_EQ(v[0], 100);
  EXPECT_EQ(v[1], 20);
  for (auto [x, y] : {std::pair{0.0, 500.0}, {500.0, 1000.0}, {1000.0, 500.0}, {500.0, 0.0}}) Click(x, y);
  Key(2012);
  const std::vector<std::vector<double>> l = Lines(LastLive());
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[0], (std::vector<double>{100, 100, 900, 100}));
  EXPECT_EQ(l[4], (std::vector<double>{120, 120, 880, 120}));
  double back[2] = {25, 0};
  TraceCom.SetParam(back);
  APP_BuildingDrawMode = mode;
  TraceCom.Id(228);
}

class Floor : public Trace {
 protected:
  void SetUp() override {
    Trace::SetUp();
    if (HasFatalFailure()) return;
    type_ = CLI_SetObjectType(const_cast<char*>("TKMD:床（平面）"), const_cast<char*>("SLA:"));
    ASSERT_GT(type_, 0);
    CLI_SetSystemAttType(type_, const_cast<char*>("TKMD:オブジェクト名"));
    CLI_SetSystemAttType(type_, const_cast<char*>("TKMD:床厚"));
  }
  void TearDown() override {
    double keep[2] = {0, 120};
    TraceCom.SetParam(keep);
    TraceCom.Id(228);
    Trace::TearDown();
  }
  std::string Attribute(LONG object, const char* name) {
    char out[256] = {};
    int copy, mask, seq;
    if (CLI_SetCurObject(object) != 0) return "?";
    CLI_GetSystemAttribute(CLI_GetSystemAttTypeId(type_, const_cast<char*>(name)), out, &copy, &mask, &seq);
    return out;
  }
  short type_ = 0;
};

TEST_F(Floor, TheOutlineBecomesAFloorObjectWithItsThicknessAsText) {
  struct Case {
    double thickness;
    const char* text;
  };
  for (Case c : {Case{150.0, "150"}, Case{150.5, "150.5"}}) {
    SCOPED_TRACE(c.text);
    for (LONG p : LivePrims()) Current().DeletePrim(p);
    Rectangle();
    Start(507, {{0, 0}, {1, c.thickness}});
    for (auto [x, y] : {std::pair{0.0, 500.0}, {500.0, 1000.0}, {1000.0, 500.0}, {500.0, 0.0}}) Click(x, y);
    Key(2012);
    const CAD_PrimRec* r = Current().PrimAt(LastLive());
    ASSERT_GT(r->Owner, 0);
    EXPECT_EQ(Lines(LastLive()).size(), 4u);  // one outline, the thickness is not drawn
    EXPECT_EQ(Attribute(r->Owner, "TKMD:オブジェクト名"), "SLA:");
    EXPECT_EQ(Attribute(r->Owner, "TKMD:床厚"), c.text);
  }
}

TEST_F(Floor, PresetsAreTheFloorThicknessesAndAreCheckedByNumber) {
  Start(507, {});
  CAD_ElemPresetRec p;
  p.Values[0] = 175;
  EXPECT_EQ(TraceCom.SetPreset(2, p), 1);
  EXPECT_EQ(TraceCom.SetPreset(5, p), 0);
  CAD_ElemPresetRec out;
  EXPECT_EQ(TraceCom.GetPreset(2, &out), 1);
  EXPECT_EQ(out.Values[0], 175);
  EXPECT_EQ(TraceCom.GetPreset(0, &out), 0);
  TraceCom.ShortCut(5002);
  double v[2];
  TraceCom.GetParam(v);
  EXPECT_EQ(v[1], 175);
}

// The trace's block of a default-parameter set carries the distance, the
// floor's sizes and presets and the finish and ceiling pairs; a block of
// another length is refused and changes nothing.
TEST_F(Floor, TheParameterBlockCarriesTheDistanceAndTheFloorPresets) {
  Start(507, {});
  CAD_ElemPresetRec p;
  p.Values[0] = 175;
  ASSERT_EQ(TraceCom.SetPreset(3, p), 1);
  CAD_TraceComClass::Distance() = 40;
  std::vector<char> block(4096);
  const int n = TraceCom.SaveParams(block.data());
  ASSERT_GT(n, 8);
  p.Values[0] = 60;
  TraceCom.SetPreset(3, p);
  CAD_TraceComClass::Distance() = 90;
  EXPECT_EQ(TraceCom.LoadParams(block.data(), n - 1), 0);
  EXPECT_EQ(CAD_TraceComClass::Distance(), 90);
  EXPECT_EQ(TraceCom.LoadParams(block.data(), n), n);
  EXPECT_EQ(CAD_TraceComClass::Distance(), 40);
  CAD_ElemPresetRec out;
  ASSERT_EQ(TraceCom.GetPreset(3, &out), 1);
  EXPECT_EQ(out.Values[0], 175);
}

// The floor's shortcut menu is the element commands' preset menu: 取り消し,
// a separator, the four presets, a separator and 設定．．． (the second
// separator was missing).
TEST_F(Floor, TheShortcutMenuSetsTheSettingsItemApart) {
  Start(507, {});
  std::vector<std::string> offered;
  script::OnPopupMenu("", [&offered](HMENU m) {
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      char text[128] = {};
      GetMenuStringA(m, UINT(i), text, sizeof text, MF_BYPOSITION);
      offered.push_back((GetMenuState(m, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) ? "-" : text);
    }
    return UINT(0);
  });
  TraceCom.RButtonDown(0, 0);
  EXPECT_EQ(offered, (std::vector<std::string>{"取り消し", "-", "床１(厚:120)", "床２(厚:150)", "床３(厚:180)",
                                               "床４(厚:200)", "-", "設定．．．"}));
}

}  // namespace
