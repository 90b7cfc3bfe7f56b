#include <cmath>
#include <cstring>
#include <string>

#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/commands/dimensions.h"
#include "core/commands/tests/shapefixture.h"

namespace {

using cmdtest::ShapeTest;

constexpr short kExtensionStyle = 2;

class Dimensions : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    SetScale(1.0);
    double p[7] = {2.5, 10, 10, 2.5, 7.5, 10, 2.5};
    CustmData.SetSunpoParam(p);
    CustmData.SetRoundSunpo(0);
    CustmData.SetSetSunpoRound(0);
  }
  void SetScale(double s) {
    CAD_LayerRec l;
    const LONG idx = CurWindow->FindDrawLayer();
    ASSERT_GE(CurWindow->GetLayer(&l, idx), 0);
    l.Scale = s;
    ASSERT_GE(CurWindow->SetLayer(&l, idx), 0);
    ASSERT_DOUBLE_EQ(CLI_GetLayerScale(static_cast<short>(idx)), s);
  }
  void Clicks(std::initializer_list<std::pair<double, double>> pts) {
    for (auto& p : pts) MoveClick(p.first, p.second);
  }
  struct Prim {
    char kind;
    double v[4];
    short lstyle;
    std::string text;  // a dimension's shown text
    std::string own;   // and the text it stores
  };
  // Every live prim's first element, with the dimension's derived text.
  std::vector<Prim> Prims() {
    std::vector<Prim> out;
    for (LONG i : LivePrims()) {
      std::vector<Element> els = Elements(i);
      if (els.empty()) continue;
      Prim p{els[0].kind, {els[0].v[0], els[0].v[1], els[0].v[2], els[0].v[3]}, Current().PrimAt(i)->LStyle, {}, {}};
      if (p.kind == 8) {
        CLI_StartPrimData(i);
        double v[7];
        CLI_GetPrimData(v);
        CLI_GetPrimData(v);  // its text element
        const char* t = CLI_GetPrimText();
        p.text = t ? t : "";
        const char* own = CLI_GetPrimSunpoText();
        p.own = own ? own : "";
      }
      out.push_back(p);
    }
    return out;
  }
  std::vector<Prim> OfKind(char kind) {
    std::vector<Prim> out;
    for (const Prim& p : Prims())
      if (p.kind == kind) out.push_back(p);
    return out;
  }
  static void ExpectSegment(const Prim& p, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(p.v[0], x1, 1e-9);
    EXPECT_NEAR(p.v[1], y1, 1e-9);
    EXPECT_NEAR(p.v[2], x2, 1e-9);
    EXPECT_NEAR(p.v[3], y2, 1e-9);
  }
};

TEST_F(Dimensions, ChainPlacedAboveIsHorizontalAndBesideIsVertical) {
  Menu(371);
  ASSERT_EQ(CommandState.Command, &SunpoHVCom);
  EXPECT_TRUE(Shown(1690));
  Clicks({{0, 0}, {1000, 0}, {1000, 500}});
  EXPECT_TRUE(Shown(1691));
  Key(2012);  // End
  EXPECT_TRUE(Shown(1692));
  Step(300, 800);
  EXPECT_GT(Current().CountRubber(), 0);
  Click(300, 800);
  std::vector<Prim> dims = OfKind(8), lines = OfKind(2);
  ASSERT_EQ(dims.size(), 1u);
  ExpectSegment(dims[0], 0, 800, 1000, 800);
  EXPECT_EQ(dims[0].text, "1,000");
  EXPECT_EQ(dims[0].lstyle, kLStyle);
  ASSERT_EQ(lines.size(), 2u);  // the middle point's pair has no x extent
  ExpectSegment(lines[0], 0, 802.5, 0, 2.5);
  ExpectSegment(lines[1], 1000, 802.5, 1000, 502.5);
  for (const Prim& l : lines) EXPECT_EQ(l.lstyle, kExtensionStyle);
  EXPECT_EQ(dims[0].own, "") << "no dimension stores a text of its own";
  // The command starts over; one undo takes the whole figure.
  EXPECT_EQ(SunpoHVCom.m_points.Count(), 0);
  Undo();
  EXPECT_TRUE(LivePrims().empty());

  Clicks({{0, 0}, {1000, 0}, {1000, 500}});
  Key(2012);
  MoveClick(1400, 200);
  dims = OfKind(8);
  ASSERT_EQ(dims.size(), 1u);
  ExpectSegment(dims[0], 1400, 0, 1400, 500);
  EXPECT_EQ(dims[0].text, "500");
  lines = OfKind(2);
  ASSERT_EQ(lines.size(), 2u);
  ExpectSegment(lines[0], 1402.5, 0, 1002.5, 0);
  ExpectSegment(lines[1], 1402.5, 500, 1002.5, 500);
}

TEST_F(Dimensions, APointerInsideThePointsIsRefusedAndBackSpaceStepsBack) {
  Menu(371);
  Clicks({{0, 0}, {1000, 0}, {1000, 500}});
  Key(2012);
  MoveClick(900, 100);  // nearest corner (1000, 0), pointing into the points
  EXPECT_TRUE(Shown(1693));
  EXPECT_TRUE(LivePrims().empty());
  EXPECT_EQ(SunpoHVCom.m_placing, 1);
  Key(2003);  // back to the points, all kept
  EXPECT_EQ(SunpoHVCom.m_placing, 0);
  EXPECT_EQ(SunpoHVCom.m_points.Count(), 3);
  Key(2003);
  EXPECT_EQ(SunpoHVCom.m_points.Count(), 2);
  Key(2012);
  MoveClick(500, 300);  // the last two points left lie on y = 0: any place is taken
  ASSERT_EQ(OfKind(8).size(), 1u);
  ExpectSegment(OfKind(8)[0], 0, 300, 1000, 300);
}

TEST_F(Dimensions, ExtensionLinesStartAtThePointsWhenTheLineIsClose) {
  struct Case {
    const char* name;
    double y;
    size_t lines;
    double from, to;  // of the first extension line
  } cases[] = {
      {"beyond the gap", 3, 2, 5.5, 2.5},
      {"within the gap", 1.5, 2, 4.0, 0},
      {"below, within the gap", -1.5, 2, -4.0, 0},
      {"on the points", 0.0005, 0, 0, 0},
  };
  Menu(371);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clicks({{0, 0}, {1000, 0}});
    Key(2012);
    MoveClick(500, c.y);
    std::vector<Prim> lines = OfKind(2);
    ASSERT_EQ(lines.size(), c.lines);
    ASSERT_EQ(OfKind(8).size(), 1u);
    if (c.lines) ExpectSegment(lines[0], 0, c.from, 0, c.to);
    Undo();
  }
  // The settings are lengths on paper: a 1:100 layer takes them a hundredfold.
  SetScale(100.0);
  Clicks({{0, 0}, {1000, 0}});
  Key(2012);
  MoveClick(500, 3000);
  ASSERT_EQ(OfKind(2).size(), 2u);
  ExpectSegment(OfKind(2)[0], 0, 3250, 0, 250);
}

TEST_F(Dimensions, ThePointInputStopsAtNinetyNineAndARepeatFinishesFromThree) {
  Menu(371);
  Clicks({{0, 0}, {100, 0}});
  Click(100, 0);  // a repeat with two points does nothing
  EXPECT_EQ(SunpoHVCom.m_placing, 0);
  EXPECT_EQ(SunpoHVCom.m_points.Count(), 2);
  Click(200, 0);
  Click(200, 0);  // with three it finishes
  EXPECT_EQ(SunpoHVCom.m_placing, 1);
  Key(2003);
  for (int i = 3; i < 99; ++i) Click(i * 100.0, 0);
  EXPECT_EQ(SunpoHVCom.m_points.Count(), 99);
  EXPECT_FALSE(Shown(1694));
  Click(99 * 100.0, 0);
  EXPECT_TRUE(Shown(1694));
  EXPECT_EQ(SunpoHVCom.m_points.Count(), 99);
  Key(2012);
  MoveClick(0, 1000);
  EXPECT_EQ(OfKind(8).size(), 98u);
}

TEST_F(Dimensions, SteppedDimensionsStackFromThePointer) {
  Menu(380);
  ASSERT_EQ(CommandState.Command, &SunpoStepCom);
  Type(0, 0, {{0, -5}}, false);  // a negative interval is not taken
  double v[10] = {};
  SunpoStepCom.GetParam(v);
  const double before = v[0];
  EXPECT_GE(before, 0);
  Type(0, 0, {{0, 300}}, false);
  SunpoStepCom.GetParam(v);
  EXPECT_DOUBLE_EQ(v[0], 300);
  Clicks({{0, 0}, {1000, 0}, {2500, 0}});
  Key(2012);
  MoveClick(1200, 2000);
  std::vector<Prim> dims = OfKind(8);
  ASSERT_EQ(dims.size(), 2u);
  ExpectSegment(dims[0], 0, 2000, 2500, 2000);
  EXPECT_EQ(dims[0].text, "2,500");
  ExpectSegment(dims[1], 0, 1700, 1000, 1700);
  std::vector<Prim> lines = OfKind(2);
  ASSERT_EQ(lines.size(), 3u);
  ExpectSegment(lines[0], 2500, 2002.5, 2500, 2.5);
  ExpectSegment(lines[1], 1000, 1702.5, 1000, 2.5);
  ExpectSegment(lines[2], 0, 2002.5, 0, 2.5);
  Undo();

  // A stack that would overlap the points is refused.
  Clicks({{0, 0}, {1000, 200}, {2000, 500}, {3000, 100}});
  Key(2012);
  MoveClick(1500, 1200);
  EXPECT_TRUE(LivePrims().empty());
  EXPECT_EQ(SunpoStepCom.m_placing, 1);
  MoveClick(1500, 1500);
  dims = OfKind(8);
  ASSERT_EQ(dims.size(), 3u);
  ExpectSegment(dims[0], 0, 1500, 3000, 1500);
  ExpectSegment(dims[2], 0, 900, 1000, 900);
}

TEST_F(Dimensions, ParallelChainFollowsAPickedLineAndReadsLeftToRight) {
  AddLine(1000, 0, 0, 0);  // drawn right to left
  Menu(372);
  ASSERT_EQ(CommandState.Command, &SunpoParallelCom);
  EXPECT_TRUE(Shown(1701));
  Click(500, 0);
  ASSERT_EQ(SunpoParallelCom.m_picked, 1);
  EXPECT_TRUE(Shown(1700));
  Clicks({{0, 100}, {600, 100}});
  MoveClick(600, 300);  // projects where the last point does
  EXPECT_TRUE(Shown(1705));
  EXPECT_EQ(SunpoParallelCom.m_points.Count(), 2);
  Key(2012);
  EXPECT_NEAR(SunpoParallelCom.m_angle, 6.283185307, 1e-8);  // a half turn on π
  MoveClick(300, 400);
  std::vector<Prim> dims = OfKind(8);
  ASSERT_EQ(dims.size(), 1u);
  ExpectSegment(dims[0], 0, 400, 600, 400);
  EXPECT_EQ(dims[0].text, "600");
  std::vector<Prim> lines = OfKind(2);
  ASSERT_EQ(lines.size(), 3u);  // the picked line and two extension lines
  ExpectSegment(lines[1], 0, 402.5, 0, 102.5);
  ExpectSegment(lines[2], 600, 402.5, 600, 102.5);
}

TEST_F(Dimensions, FreeChainTakesItsDirectionFromTheFirstTwoPoints) {
  Menu(373);
  EXPECT_TRUE(Shown(1710));
  MoveClick(0, 0);
  Key(2012);  // End with one point does nothing
  EXPECT_EQ(SunpoParallelCom.m_placing, 0);
  Clicks({{300, 300}, {300, 300.0005}});  // stored: the test starts with the fourth point
  EXPECT_EQ(SunpoParallelCom.m_points.Count(), 3);
  MoveClick(300.0002, 300.0002);
  EXPECT_TRUE(Shown(1715));
  MoveClick(600, 600);
  Key(2012);
  EXPECT_EQ(SunpoParallelCom.m_placing, 1);
  MoveClick(0, 1000);
  std::vector<Prim> dims = OfKind(8);
  ASSERT_EQ(dims.size(), 2u);  // the zero-length pair gives none
  EXPECT_EQ(dims[0].text, "424");
  EXPECT_EQ(dims[1].text, "424");
}

}  // namespace
