// The commands that build on picked elements: offset, parallel and
// perpendicular lines, tangent lines, the line by angle and length and the
// one-point fill; driven through the view and checked on the stored prims.
#include <cmath>
#include <vector>

#include "core/api/command.h"
#include "core/commands/angleline.h"
#include "core/commands/areafill.h"
#include "core/commands/offsetlines.h"
#include "core/commands/tangentlines.h"
#include "core/commands/tests/shapefixture.h"
#include "core/dialogs/gradation.h"
#include "core/shell/systembar.h"

namespace {

using cmdtest::ShapeTest;

constexpr double kTol = 1e-6;

class OffsetLines : public ShapeTest {
  void SetUp() override {
    ShapeTest::SetUp();
    OffsetLineCom.m_copies = 1;
    CAD_OffsetLineComClass::Offset() = 100;
    CAD_ParallelLineComClass::Distance() = 100;
    ParallelLineCom.m_length = PerpLineCom.m_length = 1000;
  }
};
class TangentLines : public ShapeTest {};
class AngleLine : public ShapeTest {};
class OnePointFill : public ShapeTest {
  void TearDown() override {
    APP_SetColorBoxSelData(1);
    ShapeTest::TearDown();
  }
};

template <class E>
void ExpectLine(const E& e, double x1, double y1, double x2, double y2, double tol = kTol) {
  EXPECT_EQ(e.kind, 2);
  EXPECT_NEAR(e.v[0], x1, tol);
  EXPECT_NEAR(e.v[1], y1, tol);
  EXPECT_NEAR(e.v[2], x2, tol);
  EXPECT_NEAR(e.v[3], y2, tol);
}

TEST_F(OffsetLines, CopiesAtAnOffsetGoToThePointersSide) {
  AddLine(0, 0, 1000, 0);
  ASSERT_TRUE(Starts(313, &OffsetLineCom));
  EXPECT_TRUE(Shown(1450));
  Type(0, 0, {{2, 3}}, false);  // three copies
  Click(500, 0);
  ASSERT_EQ(OffsetLineCom.m_state, 1);
  EXPECT_TRUE(Shown(1451));
  struct Case {
    const char* name;
    double px, py, step;
  } cases[] = {{"above", 500, 30, 100}, {"below", 500, -30, -100}, {"between the two: the left side", 500, 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = LivePrims().size();
    if (OffsetLineCom.m_state == 0) Click(500, 0);
    MoveClick(c.px, c.py);
    std::vector<LONG> prims = LivePrims();
    ASSERT_EQ(prims.size(), before + 3);
    for (int i = 0; i < 3; ++i) {
      auto els = Elements(prims[before + i]);
      ASSERT_EQ(els.size(), 1u);
      ExpectLine(els[0], 0, c.step * (i + 1), 1000, c.step * (i + 1));
    }
    ExpectStyles(Current().PrimAt(prims.back()), false);
  }
  // The three copies are one undo step.
  Undo();
  EXPECT_EQ(LivePrims().size(), 7u);
}

TEST_F(OffsetLines, ThroughPointsStepByThePointersDistance) {
  AddLine(0, 0, 1000, 0);
  Menu(313);
  Type(0, 0, {{0, 0}, {2, 3}}, false);
  Click(500, 0);
  Step(200, 40);
  EXPECT_NEAR(CAD_ParamBox.Values[1], 40, kTol);  // the through distance, shown
  Click(500, 0);                               // on the base line: refused
  EXPECT_TRUE(Shown(1452));
  EXPECT_EQ(OffsetLineCom.m_state, 1);
  MoveClick(200, 40);
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 4u);
  for (int i = 0; i < 3; ++i) ExpectLine(Elements(prims[1 + i])[0], 0, 40.0 * (i + 1), 1000, 40.0 * (i + 1));
}

TEST_F(OffsetLines, TypedValuesAreBounded) {
  Menu(313);
  struct Case {
    const char* name;
    double typed;
    int copies;
  } cases[] = {{"none", 0, 1}, {"too many", 5000, 1000}, {"a fraction", 2.7, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type(0, 0, {{2, c.typed}}, false);
    EXPECT_EQ(OffsetLineCom.m_copies, c.copies);
  }
  // 314 takes a length only above 1.0, and a tiny negative distance.
  Menu(314);
  Type(0, 0, {{0, -0.0005}, {2, 1.0}}, false);
  EXPECT_EQ(CAD_ParallelLineComClass::Distance(), -0.0005);
  EXPECT_EQ(ParallelLineCom.m_length, 1000);
}

TEST_F(OffsetLines, ParallelAndPerpendicularLinesOfAGivenLength) {
  AddLine(0, 0, 1000, 0);
  Menu(314);
  Click(500, 0);
  ASSERT_EQ(ParallelLineCom.m_state, 1);
  Click(200, 50);  // the start, taken onto the parallel 100 above
  EXPECT_TRUE(Shown(1442));
  MoveClick(700, 80);
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 2u);
  ExpectLine(Elements(prims[1])[0], 200, 100, 700, 100);
  // A length of none is refused.
  Click(500, 0);
  Click(300, 50);
  MoveClick(300, 100);
  EXPECT_TRUE(Shown(1443));
  EXPECT_EQ(LivePrims().size(), 2u);

  Menu(317);
  Click(500, 0);
  Click(300, 50);
  MoveClick(310, 400);
  prims = LivePrims();
  ASSERT_EQ(prims.size(), 3u);
  // It starts at the clicked start, not at its foot on the base line.
  ExpectLine(Elements(prims[2])[0], 300, 50, 300, 400);
  // Tab with a typed length keeps the length; the point gives the direction.
  Click(500, 0);
  Click(100, 50);
  Type(100, -20, {{0, 250}}, false);
  Click(100, -20);
  ExpectLine(Last()[0], 100, 50, 100, -200);
}

// The parameter sets keep each command's settings; a block shorter than
// the command's is read not at all (it used to be read past its end).
TEST_F(OffsetLines, SavedSettingsComeBackAndAShortBlockIsNotRead) {
  struct Case {
    const char* name;
    CAD_DrawComClass* command;
    std::vector<double*> settings;
  } cases[] = {
      {"offset", &OffsetLineCom, {&CAD_OffsetLineComClass::Offset()}},
      {"parallel", &ParallelLineCom, {&CAD_ParallelLineComClass::Distance()}},
      {"angle line", &AngleLineCom, {&AngleLineCom.Angle(), &AngleLineCom.Length()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int size = int(8 * c.settings.size());
    std::vector<double> kept;
    for (double* v : c.settings) kept.push_back(*v);
    for (size_t i = 0; i < c.settings.size(); ++i) *c.settings[i] = 10.0 + double(i);
    EXPECT_EQ(c.command->SaveParams(nullptr), size);
    char block[16] = {};
    ASSERT_EQ(c.command->SaveParams(block), size);
    for (double* v : c.settings) *v = 3;
    EXPECT_EQ(c.command->LoadParams(block, size - 1), 0);
    for (double* v : c.settings) EXPECT_EQ(*v, 3);
    EXPECT_EQ(c.command->LoadParams(block, size), size);
    for (size_t i = 0; i < c.settings.size(); ++i) EXPECT_EQ(*c.settings[i], 10.0 + double(i));
    for (size_t i = 0; i < c.settings.size(); ++i) *c.settings[i] = kept[i];
  }
}

TEST_F(TangentLines, FromAPointToACircle) {
  AddCircle(0, 0, 100);
  ASSERT_TRUE(Starts(315, &TangentLineCom));
  EXPECT_EQ(TangentLineCom.Id(), 315u);
  EXPECT_TRUE(Shown(1470));
  Click(100, 0);
  ASSERT_EQ(TangentLineCom.m_state, 1);
  Click(50, 0);  // inside
  EXPECT_TRUE(Shown(1473));
  EXPECT_EQ(TangentLineCom.m_state, 1);
  Click(200, 0);
  ASSERT_EQ(TangentLineCom.m_state, 2);
  MoveClick(100, 100);  // nearer the upper tangent
  auto els = Last();
  ASSERT_EQ(LivePrims().size(), 2u);
  ExpectLine(els[0], 200, 0, 50, 100 * std::sqrt(0.75), 1e-6);
  ExpectStyles(LastPrim(), false);
}

TEST_F(TangentLines, AnArcOffersOnlyTheTangentPointsOnItWhicheverWayItRuns) {
  struct Case {
    const char* name;
    double start, end, sweep;
    double wantY;  // of the tangent point for a pointer below the circle
  } cases[] = {
      {"full circle", -1, 0, 0, -100 * std::sqrt(0.75)},
      {"upper half, counter-clockwise", 0, 3.141592654, 3.141592654, 100 * std::sqrt(0.75)},
      {"upper half, clockwise", 3.141592654, 0, -3.141592654, 100 * std::sqrt(0.75)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAD_FileData& f = Current();
    f.SetCurLayerIdx(CurWindow->FindDrawLayer());
    f.SetCurObject(0);
    LONG prim = f.InsertPrim();
    f.SetCurPrim(prim);
    if (c.start < 0)
      f.DrawCircle(0, 0, 100);
    else
      f.DrawArc(0, 0, 100, c.start, c.end, c.sweep);
    f.RefreshPrimExtent(prim);
    f.SetUndo();
    Menu(315);
    Click(0, 100);
    ASSERT_EQ(TangentLineCom.m_state, 1);
    Click(200, 0);
    ASSERT_EQ(TangentLineCom.m_state, 2);
    MoveClick(100, -100);
    ExpectLine(Last()[0], 200, 0, 50, c.wantY, 1e-6);
    f.DeletePrim(prim);
    f.DeletePrim(LivePrims().back());
  }
}

TEST_F(TangentLines, CommonTangentOfTwoCircles) {
  AddCircle(0, 0, 100);
  AddCircle(500, 0, 100);
  ASSERT_TRUE(Starts(316, &TangentLineCom));
  EXPECT_TRUE(Shown(1480));
  Click(100, 0);
  Click(-100, 0);  // the same circle again
  EXPECT_TRUE(Shown(1482));
  EXPECT_EQ(TangentLineCom.m_state, 1);
  Click(400, 0);
  ASSERT_EQ(TangentLineCom.m_state, 2);
  EXPECT_TRUE(Shown(1484));
  MoveClick(250, -110);
  ASSERT_EQ(LivePrims().size(), 3u);
  ExpectLine(Last()[0], 0, -100, 500, -100, 1e-6);
  // BackSpace goes back to the second circle.
  Click(100, 0);
  Click(400, 0);
  Key(2003);
  EXPECT_EQ(TangentLineCom.m_state, 1);
}

TEST_F(AngleLine, OnTheXAxisWithAFixedLength) {
  ASSERT_TRUE(Starts(324, &AngleLineCom));
  EXPECT_EQ(AngleLineCom.m_state, 0);
  Key(1365);  // F9: the x axis
  EXPECT_EQ(AngleLineCom.m_mode, 1);
  EXPECT_EQ(AngleLineCom.m_state, 1);
  Type(0, 0, {{0, 30}, {1, 500}}, false);
  Click(0, 0);
  MoveClick(1000, 600);
  ASSERT_EQ(LivePrims().size(), 1u);
  ExpectLine(Only()[0], 0, 0, 433.0127, 250.0, 1e-3);
  ExpectStyles(LastPrim(), false);
  // The next line starts on the x axis again.
  EXPECT_EQ(AngleLineCom.m_mode, 1);
  EXPECT_EQ(AngleLineCom.m_state, 1);
  // A free length follows the longer projection: 1166 along 30 degrees.
  Type(0, 0, {{0, 390}, {1, 0}}, false);
  Click(0, 0);
  MoveClick(1000, 600);
  auto e = Last();
  EXPECT_NEAR(std::hypot(e[0].v[2], e[0].v[3]), 1000 * std::cos(0.5236) + 600 * std::sin(0.5236), 0.1);
  EXPECT_NEAR(std::atan2(e[0].v[3], e[0].v[2]), 0.5235987756, 1e-6);
  // The end on the start is refused.
  Click(0, 0);
  Click(0, 0);
  EXPECT_STREQ(ShellControl.GetErrorText(), "［線/角度］線分の終点が正しくありません。");
  EXPECT_EQ(AngleLineCom.m_state, 2);
}

TEST_F(AngleLine, ToAPickedReferenceLine) {
  AddLine(0, 0, 1000, 1000);  // 45 degrees
  Menu(324);
  Type(0, 0, {{0, 45}, {1, 100}}, false);
  Click(500, 500);
  ASSERT_EQ(AngleLineCom.m_state, 1);
  Click(0, 500);
  MoveClick(-50, 600);  // 90 degrees from the x axis
  ExpectLine(Last()[0], 0, 500, 0, 600, 1e-6);
  // A new reference is needed for the next line.
  EXPECT_EQ(AngleLineCom.m_state, 0);
}

TEST_F(OnePointFill, AClickOnAnEdgeFillsTheOutline) {
  AddPolyline({{0, 0}, {400, 0}, {400, 300}, {0, 300}, {0, 0}});
  ASSERT_TRUE(Starts(416, &OnePointFillCom));
  EXPECT_TRUE(Shown(2350));
  Click(200, 0);  // exactly on the bottom edge
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 2u);
  const CAD_PrimRec* p = Current().PrimAt(prims[1]);
  EXPECT_EQ(p->Back, kColor);
  EXPECT_EQ(p->Pattern, 0);
  EXPECT_EQ(p->Color, kColor);
  auto els = Elements(prims[1]);
  ASSERT_EQ(els.size(), 4u);
  for (auto& e : els) EXPECT_EQ(e.kind, 2);
  Undo();
  EXPECT_EQ(LivePrims().size(), 1u);

  // With the gradation entry chosen, the fill is the gradation and the
  // colour the outline colour.
  APP_SetColorBoxSelData(-2);
  DLG_Gradation() = DLG_GradationValues{};  // the window's start values, whatever ran before
  DLG_Gradation().OutlineColour = 9;
  Click(400, 150);
  prims = LivePrims();
  ASSERT_EQ(prims.size(), 2u);
  CAD_PrimExtRec ext{};
  ASSERT_GE(Current().GetPrimExt(prims[1], &ext), 0);
  EXPECT_EQ(ext.GradKind, 1);
  EXPECT_EQ(Current().PrimAt(prims[1])->Color, 9);
  DLG_Gradation() = DLG_GradationValues{};
}

TEST_F(OnePointFill, AnOutlineOfLinesAndArcsIsCopiedElementByElement) {
  CAD_FileData& f = Current();
  f.SetCurLayerIdx(CurWindow->FindDrawLayer());
  f.SetCurObject(0);
  LONG arc = f.InsertPrim();
  f.SetCurPrim(arc);
  f.DrawArc(0, 0, 100, 0, 3.141592654, 3.141592654);
  f.RefreshPrimExtent(arc);
  LONG base = AddPolyline({{-100, 0}, {100, 0}});
  ASSERT_GE(base, 0);
  Menu(416);
  Click(0, 0);
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 3u);
  auto els = Elements(prims[2]);
  ASSERT_EQ(els.size(), 2u);
  int lines = 0, arcs = 0;
  for (auto& e : els) {
    lines += e.kind == 2;
    arcs += e.kind == 5;
    if (e.kind == 5) {
      EXPECT_NEAR(e.v[2], 100, 1e-6);
      EXPECT_NEAR(std::fabs(e.v[5]), 3.141592654, 1e-6);
    }
  }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(arcs, 1);
}

TEST_F(OnePointFill, RefusalsInsertNothing) {
  Menu(416);
  Click(5000, 5000);
  EXPECT_TRUE(Shown(2353));
  // An open outline has no area.
  AddPolyline({{0, 0}, {400, 0}, {400, 300}});
  Click(200, 0);
  EXPECT_TRUE(Shown(2351));
  // An outline of more than 200 elements.
  std::vector<std::pair<double, double>> ring;
  for (int i = 0; i <= 250; ++i)
    ring.push_back({3000 + 1000 * std::cos(i * 6.283185307 / 250), 1000 * std::sin(i * 6.283185307 / 250)});
  ring.back() = ring.front();
  AddPolyline(ring);
  Click(ring[10].first * 0.5 + ring[11].first * 0.5, ring[10].second * 0.5 + ring[11].second * 0.5);
  EXPECT_TRUE(Shown(2352));
  EXPECT_EQ(LivePrims().size(), 2u);
}

}  // namespace
