#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/commands/dimensions.h"
#include "core/commands/tests/shapefixture.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/styles.h"
#include "core/dialogs/textedit.h"
#include "platform/user/script.h"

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
  // A font of the project with its character width and size type.
  void SetFontWidth(short id, double width, char sizeType) {
    CAD_FontStruct f{};
    CAD_FileData& file = Current();
    const bool known = file.m_fonts.Get(&f, id) == 0;
    f.Id = id, f.Width = width, f.SizeType = sizeType;
    if (known)
      file.m_fonts.Modify(&f);
    else
      file.m_fonts.Set(&f, file.m_fonts.Count());
  }
  // The text elements of every live prim: origin, angle, flags and text.
  struct Text {
    double x, y, angle;
    int flags;
    std::string text;
    short lstyle;
  };
  std::vector<Text> Texts() {
    std::vector<Text> out;
    for (LONG i : LivePrims()) {
      CLI_StartPrimData(i);
      double v[10];
      for (char k; (k = CLI_GetPrimData(v)) != 0;)
        if (k == 7) {
          const char* t = CLI_GetPrimText();
          out.push_back({v[0], v[1], v[2], int(v[5]), t ? t : "", Current().PrimAt(i)->LStyle});
        }
    }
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
  ASSERT_TRUE(Starts(371, &SunpoHVCom));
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
  ASSERT_TRUE(Starts(380, &SunpoStepCom));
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
  ASSERT_TRUE(Starts(372, &SunpoParallelCom));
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

TEST_F(Dimensions, PointToPointReadsLeftToRightAndRefusesARepeat) {
  ASSERT_TRUE(Starts(374, &SunpoPointCom));
  EXPECT_TRUE(Shown(1720));
  MoveClick(100, 0);
  EXPECT_TRUE(Shown(1721));
  Step(40, 0);
  EXPECT_GT(Current().CountRubber(), 0);
  Click(100, 0);
  EXPECT_TRUE(Shown(1722));
  EXPECT_TRUE(LivePrims().empty());
  MoveClick(0, 0);
  std::vector<Prim> dims = OfKind(8);
  ASSERT_EQ(dims.size(), 1u);
  ExpectSegment(dims[0], 100, 0, 0, 0);
  EXPECT_EQ(dims[0].text, "100");
  EXPECT_EQ(dims[0].own, "");
  std::vector<Text> texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NEAR(texts[0].angle, 6.283185307, 1e-8);  // π turned a half turn
  EXPECT_NEAR(texts[0].x, 50, 1e-9);
  EXPECT_EQ(texts[0].flags, 0x42);
  EXPECT_EQ(SunpoPointCom.m_step, 0);
  Key(2003);  // nothing to step back from
  EXPECT_EQ(SunpoPointCom.m_step, 0);
}

TEST_F(Dimensions, LeaderTextFromTheDialogStandsOnItsUnderline) {
  SetScale(100.0);
  SetFontWidth(CLI_GetCurFont(), 2.5, 2);  // print size: 250 per character on 1:100
  script::OnDialog("TEXT_EDIT", [](HWND d) {
    SetDlgItemTextA(d, 101, "ab\r\nabcd");
    script::PressButton(d, 11);
  });
  ASSERT_TRUE(Starts(375, &SunpoLeaderCom));
  EXPECT_TRUE(Shown(1760));
  struct Case {
    const char* name;
    double x2, y2;
    int flags;
    double underlineTo;
  } cases[] = {
      {"straight above", 0, 500, 0x41, 1000},
      {"straight below", 0, -500, 0x44, -1000},
      {"to the left", -300, 200, 0x44, -1300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveClick(0, 0);
    EXPECT_TRUE(Shown(1761));
    MoveClick(c.x2, c.y2);
    std::vector<Prim> lines = OfKind(2);
    ASSERT_EQ(lines.size(), 2u);
    ExpectSegment(lines[0], 0, 0, c.x2, c.y2);
    EXPECT_EQ(lines[0].lstyle, kLStyle);
    ExpectSegment(lines[1], c.x2, c.y2, c.underlineTo, c.y2);  // four characters long
    EXPECT_EQ(lines[1].lstyle, kExtensionStyle);
    std::vector<Text> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "ab\r\nabcd");
    EXPECT_EQ(texts[0].flags, c.flags);
    EXPECT_DOUBLE_EQ(texts[0].angle, 0);
    Undo();
  }
  EXPECT_EQ(CAD_SunpoLeaderComClass::LongestLine("ab\r\n漢字"), 4);  // double-byte characters count two
  // A cancelled dialog, at the start or from the right button, ends it.
  script::OnDialog("TEXT_EDIT", 12);
  Click(0, 0);
  CommandState.Command->RButtonDown(0, 0);
  EXPECT_NE(CommandState.Command, &SunpoLeaderCom);
  Menu(375);
  EXPECT_NE(CommandState.Command, &SunpoLeaderCom);
}

TEST_F(Dimensions, AngleArcSpansTheSectorHoldingThePoint) {
  AddLine(-1000, 0, 1000, 0);
  AddLine(0, -1000, 0, 1000);
  ASSERT_TRUE(Starts(376, &SunpoAngleCom));
  struct Case {
    const char* name;
    double qx, qy;
    double start, end;
    const char* text;
  } cases[] = {
      {"inside the right angle", 300, 300, 0, 1.570796327, "90°"},
      {"in the opposite sector", -300, -300, 1.570796327, 6.283185307, "270°"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveClick(500, 0);
    EXPECT_TRUE(Shown(1731));
    MoveClick(0, 500);
    EXPECT_TRUE(Shown(1732));
    MoveClick(c.qx, c.qy);
    std::vector<LONG> prims = LivePrims();
    ASSERT_EQ(prims.size(), 4u) << "the two lines, the arc and its text; no extension line";
    std::vector<Element> arc = Elements(prims[2]);
    ASSERT_EQ(arc.size(), 1u);
    EXPECT_EQ(arc[0].kind, 5);
    EXPECT_NEAR(arc[0].v[2], std::hypot(c.qx, c.qy), 1e-9);
    EXPECT_NEAR(arc[0].v[3], c.start, 1e-8);
    EXPECT_NEAR(arc[0].v[4], c.end, 1e-8);
    std::vector<Text> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.text);
    EXPECT_NEAR(texts[0].x, c.qx, 1e-9);
    Undo();
  }
  // A point on the meeting point is refused; parallel lines too.
  MoveClick(500, 0);
  MoveClick(0, 500);
  MoveClick(0, 0.0005);
  EXPECT_TRUE(Shown(1734));
  EXPECT_EQ(SunpoAngleCom.m_step, 2);
  Key(2003);
  EXPECT_EQ(SunpoAngleCom.m_step, 1);
  MoveClick(0, 300);  // straight above: the text stands level
  MoveClick(-200, 400);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NEAR(Texts()[0].angle, std::atan2(400.0, -200.0) - 1.570796327, 1e-8)
      << "the direction to the point, reduced below π, less a quarter turn";
  Undo();
  AddLine(-1000, 100, 1000, 100);
  MoveClick(500, 0);
  MoveClick(500, 100);
  EXPECT_TRUE(Shown(1733));
  EXPECT_EQ(SunpoAngleCom.m_step, 1);
}

TEST_F(Dimensions, AngleArmsShortOfTheArcGetExtensionLines) {
  AddLine(200, 0, 1000, 0);
  AddLine(0, 200, 0, 1000);
  Menu(376);
  MoveClick(600, 0);
  MoveClick(0, 600);
  MoveClick(1500 / std::sqrt(2.0), 1500 / std::sqrt(2.0));  // radius 1500, beyond both far ends
  std::vector<Prim> lines = OfKind(2);
  ASSERT_EQ(lines.size(), 4u);
  ExpectSegment(lines[2], 1100, 0, 1600, 0);  // 100 beyond the end to 100 beyond the arc
  ExpectSegment(lines[3], 0, 1100, 0, 1600);
  EXPECT_EQ(lines[2].lstyle, kExtensionStyle);
  EXPECT_EQ(Texts()[0].text, "90°");
  Undo();
  // Lines meeting at a common end need none, whatever the radius.
  AddLine(0, 0, -1000, 0);
  AddLine(0, 0, 0, -1000);
  MoveClick(-500, 0);
  MoveClick(0, -500);
  MoveClick(-2000, -2000);
  EXPECT_EQ(OfKind(2).size(), 4u);
  ASSERT_EQ(OfKind(5).size(), 1u);
}

TEST_F(Dimensions, RadiusRunsFromOutsideTheCircleTowardsTheCentre) {
  AddCircle(0, 0, 500);
  ASSERT_TRUE(Starts(377, &SunpoRadiusCom));
  EXPECT_TRUE(Shown(1740));
  MoveClick(500, 0);
  EXPECT_TRUE(Shown(1741));
  MoveClick(700, 0);  // 200 outside
  EXPECT_TRUE(Shown(1742));
  MoveClick(800, 10);  // not nearer the centre: ignored
  EXPECT_EQ(SunpoRadiusCom.m_step, 2);
  MoveClick(100, 50);
  EXPECT_TRUE(Shown(1743));
  MoveClick(900, 100);
  std::vector<Prim> lines = OfKind(2);
  ASSERT_EQ(lines.size(), 2u);
  ExpectSegment(lines[0], 500, 0, 100, 0);
  EXPECT_EQ(lines[0].lstyle, kLStyle);
  ExpectSegment(lines[1], 700, 0, 500, 0);
  EXPECT_EQ(lines[1].lstyle, kExtensionStyle);
  std::vector<Text> texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "R=500");
  EXPECT_NEAR(texts[0].x, 900, 1e-9);
  Undo();
  // From inside: moved onto the circle; an inner click beyond the centre
  // ends the line at the centre.
  MoveClick(0, 500);
  MoveClick(0, 200);
  MoveClick(30, -100);
  MoveClick(50, 50);
  lines = OfKind(2);
  ASSERT_EQ(lines.size(), 1u);
  ExpectSegment(lines[0], 0, 500, 0, 0);
  Undo();
  // On the centre no start point can be found.
  MoveClick(0, 500);
  MoveClick(0, 0);
  EXPECT_TRUE(Shown(1744));
  EXPECT_EQ(SunpoRadiusCom.m_step, 1);
}

TEST_F(Dimensions, SlopeLegsAreTheRunToRiseRatio) {
  // The command keeps the lengths typed last for its next use: the test
  // starts from those it has when the program starts.
  SunpoSlopeCom.m_hypotenuse = 1000;
  SunpoSlopeCom.m_distance = 100;
  struct Case {
    const char* name;
    double x2, y2;
    const char *first, *second;
  } cases[] = {{"flat", 300, 100, "3", "1"}, {"steep", 100, 300, "1", "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddLine(0, 0, c.x2, c.y2);
    ASSERT_TRUE(Starts(378, &SunpoSlopeCom));
    MoveClick(c.x2 / 2, c.y2 / 2);
    EXPECT_TRUE(Shown(1751));
    MoveClick(c.x2, 0);  // right of the line
    std::vector<Text> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, c.first);
    EXPECT_EQ(texts[1].text, c.second);
    // The hypotenuse: 1000 long, parallel to the line, 100 away from it.
    std::vector<LONG> prims = LivePrims();
    ASSERT_GE(prims.size(), 3u);
    const LONG triangle = prims[prims.size() - 3];  // then its two texts
    std::vector<Element> tri = Elements(triangle);
    ASSERT_EQ(tri.size(), 3u);
    EXPECT_EQ(Current().PrimAt(triangle)->LStyle, kExtensionStyle);
    const double* h = tri[0].v;
    EXPECT_NEAR(std::hypot(h[2] - h[0], h[3] - h[1]), 1000, 1e-6);
    EXPECT_NEAR((h[2] - h[0]) * c.y2 - (h[3] - h[1]) * c.x2, 0, 1e-6);
    EXPECT_NEAR(std::fabs(h[0] * c.y2 - h[1] * c.x2) / std::hypot(c.x2, c.y2), 100, 1e-6);
    Undo();
  }
  // A level line has no slope; typed lengths of 1 or less are not taken.
  AddLine(0, 0, 500, 0);
  Menu(378);
  MoveClick(250, 0);
  EXPECT_TRUE(Shown(1752));
  EXPECT_EQ(SunpoSlopeCom.m_step, 0);
  Type(0, 0, {{0, 0.5}}, false);
  EXPECT_DOUBLE_EQ(SunpoSlopeCom.m_hypotenuse, 1000);
  Type(0, 0, {{0, 1.5}, {1, 1.0}}, false);
  EXPECT_DOUBLE_EQ(SunpoSlopeCom.m_hypotenuse, 1.5);
  EXPECT_DOUBLE_EQ(SunpoSlopeCom.m_distance, 100);
}

TEST_F(Dimensions, EditMovesTheTextPastAnEndAndBack) {
  SetScale(100.0);
  SetFontWidth(2, 2.5, 2);  // 250 a character on 1:100, whatever font the dimension has
  CustmData.SetSunpoParam(std::array<double, 7>{2.5, 10, 10, 2.5, 7.5, 10, 2.5}.data());
  // A dimension of 300 carrying a text of four characters of its own, in a
  // group with a line the edit did not make.
  CAD_FileData& f = Current();
  f.SetCurLayerIdx(CurWindow->FindDrawLayer());
  f.SetCurObject(0);
  const LONG dim = f.InsertPrim();
  f.SetCurPrim(dim);
  char own[] = "ABCD";
  CLI_DrawSunpo(0, 0, 300, 0, 150, 0, 0, own, 0x42);
  const LONG group = f.InsertGroup("寸法");
  CLI_SetGroupPrim(group);
  f.RefreshPrimExtent(dim);
  const LONG other = AddLine(0, 100, 300, 100);
  f.SetCurPrim(other);
  CLI_SetGroupPrim(group);
  f.SetUndo();

  ASSERT_TRUE(Starts(379, &SunpoEditCom));
  EXPECT_TRUE(Shown(1765));
  MoveClick(100, 0);
  EXPECT_TRUE(Shown(1766));
  MoveClick(2300, 500);  // foot 2000 beyond P2
  auto Members = [&] {
    std::vector<LONG> m;
    CLI_StartGroupPrim(group);
    for (LONG p; (p = CLI_GetGroupPrim()) >= 0;) m.push_back(p);
    return m;
  };
  auto Check = [&](const char* name, double tx, std::vector<std::array<double, 4>> extra) {
    SCOPED_TRACE(name);
    std::vector<Prim> dims = OfKind(8);
    ASSERT_EQ(dims.size(), 1u);
    ExpectSegment(dims[0], 0, 0, 300, 0);
    EXPECT_EQ(dims[0].own, "ABCD") << "its own text is kept";
    std::vector<Text> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0].x, tx, 1e-9);
    std::vector<Prim> lines = OfKind(2);
    ASSERT_EQ(lines.size(), 1 + extra.size());
    ExpectSegment(lines[0], 0, 100, 300, 100);  // the line of the user's group, untouched
    for (size_t i = 0; i < extra.size(); ++i) {
      ExpectSegment(lines[i + 1], extra[i][0], extra[i][1], extra[i][2], extra[i][3]);
      EXPECT_EQ(lines[i + 1].lstyle, kExtensionStyle);
    }
  };
  Check("beyond P2", 1550, {{300, 0, 2300, 0}, {0, 0, -250, 0}});
  EXPECT_EQ(Members().size(), 4u);
  // Again, past the other end: the same two lines are rewritten.
  MoveClick(150, 0);
  MoveClick(-1000, 300);
  Check("beyond P1", -250, {{0, 0, -1000, 0}, {300, 0, 550, 0}});
  EXPECT_EQ(Members().size(), 4u);
  // Back to the middle: its own lines go and its own group is emptied.
  MoveClick(150, 0);
  MoveClick(100, 400);
  Check("middle", 150, {});
  EXPECT_TRUE(Members().empty());
  // One undo takes one edit.
  Undo();
  Check("undone", -250, {{0, 0, -1000, 0}, {300, 0, 550, 0}});
}

TEST_F(Dimensions, EditOfAnUngroupedDimensionInTheMiddleChangesOnlyIt) {
  Menu(374);
  MoveClick(0, 0);
  MoveClick(1000, 0);
  AddLine(0, 0, -500, 0);  // collinear and at an end, but in no group
  const LONG groups = CLI_CountGroup();
  Menu(379);
  MoveClick(500, 0);
  MoveClick(400, 300);
  std::vector<Prim> dims = OfKind(8);
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(dims[0].text, "1,000");
  EXPECT_EQ(dims[0].own, "");
  EXPECT_EQ(OfKind(2).size(), 1u);
  EXPECT_EQ(CLI_CountGroup(), groups);
  // A text or a line that is no dimension is not taken.
  MoveClick(-250, 0);
  EXPECT_EQ(SunpoEditCom.m_step, 0);
}

}  // namespace
