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
#include "core/shell/globals.h"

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
  p.V[0] = 175;
  EXPECT_EQ(TraceCom.SetPreset(2, p), 1);
  EXPECT_EQ(TraceCom.SetPreset(5, p), 0);
  CAD_ElemPresetRec out;
  EXPECT_EQ(TraceCom.GetPreset(2, &out), 1);
  EXPECT_EQ(out.V[0], 175);
  EXPECT_EQ(TraceCom.GetPreset(0, &out), 0);
  TraceCom.ShortCut(5002);
  double v[2];
  TraceCom.GetParam(v);
  EXPECT_EQ(v[1], 175);
}

}  // namespace
