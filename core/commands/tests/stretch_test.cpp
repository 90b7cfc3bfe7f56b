// Stretch and scale-and-rotate through the drawing view: what is collected
// or selected, the finish, and the offset or the confirming click that
// writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/api/command.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/commands/move.h"
#include "core/commands/stretch.h"
#include "core/commands/tests/elementfixture.h"

namespace {

class Stretch : public cmdtest::ElementTest {
 protected:
  // A four-line rectangle 1000 x 500, one prim a side: bottom, right, top, left.
  void Rectangle() {
    sides_ = {AddLine(0, 0, 1000, 0), AddLine(1000, 0, 1000, 500), AddLine(1000, 500, 0, 500),
              AddLine(0, 500, 0, 0)};
  }
  void Start(double dx, double dy) {
    ASSERT_TRUE(Starts(233, &StretchCom));
    Type(0, 0, {{0, dx}, {1, dy}}, false);
  }
  void Box(double x1, double y1, double x2, double y2) {
    Click(x1, y1);
    Click(x2, y2);
  }
  // The lines of the live prims, in prim order.
  std::vector<Element> Lines() {
    std::vector<Element> out;
    for (LONG p : LivePrims())
      for (const Element& e : Elements(p))
        if (e.kind == 2) out.push_back(e);
    return out;
  }
  // The lines, rounded and sorted, whatever order the copies took.
  std::vector<std::vector<double>> Segments() {
    std::vector<std::vector<double>> out;
    for (const Element& e : Lines()) {
      std::vector<double> s;
      for (int i = 0; i < 4; ++i) s.push_back(std::round(e.v[i] * 1e6) / 1e6 + 0.0);
      out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<LONG> sides_;
};

TEST_F(Stretch, ARectangleOverTheRightHalfMovesTheRightEdgeAndStretchesTopAndBottomInOneUndoStep) {
  Rectangle();
  Start(100, 0);
  EXPECT_EQ(StretchCom.m_offsetMode, 0);
  EXPECT_TRUE(Shown(1401));
  Box(800, -100, 1200, 600);
  EXPECT_TRUE(CLI_IsTerminateButtonOpen());
  Key(2012);  // the finish button
  EXPECT_EQ(StretchCom.m_phase, 1);
  EXPECT_TRUE(Shown(1408));
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  ASSERT_EQ(Lines().size(), 4u);
  ExpectLine(Lines()[1], 1000, 0, 1000, 500);  // nothing moves before the click
  Click(-3000, -3000);                         // anywhere: the typed offset
  EXPECT_EQ(Segments(), (std::vector<std::vector<double>>{
                            {0, 0, 1100, 0}, {0, 500, 0, 0}, {1100, 0, 1100, 500}, {1100, 500, 0, 500}}));
  EXPECT_EQ(StretchCom.m_phase, 0);
  Undo();
  EXPECT_EQ(Segments(), (std::vector<std::vector<double>>{
                            {0, 0, 1000, 0}, {0, 500, 0, 0}, {1000, 0, 1000, 500}, {1000, 500, 0, 500}}));
}

TEST_F(Stretch, WithoutAnOffsetTheMoveTakesABaseAndATargetClick) {
  Rectangle();
  Start(0, 0);
  EXPECT_EQ(StretchCom.m_offsetMode, 1);
  Box(800, -100, 1200, 600);
  Key(2012);
  EXPECT_TRUE(Shown(1406));
  Click(0, 0);
  EXPECT_TRUE(Shown(1407));
  ExpectLine(Lines()[1], 1000, 0, 1000, 500);
  Move(50, 20);
  EXPECT_DOUBLE_EQ(StretchCom.m_dx, 50);
  EXPECT_GT(Current().CountRubber(), 0);  // the stretched preview
  Click(50, 20);
  EXPECT_EQ(Segments(), (std::vector<std::vector<double>>{
                            {0, 0, 1050, 20}, {0, 500, 0, 0}, {1050, 20, 1050, 520}, {1050, 520, 0, 500}}));
  // The offsets of a two-click move go back to 0.
  EXPECT_EQ(StretchCom.m_offsetMode, 1);
  EXPECT_DOUBLE_EQ(StretchCom.m_dx, 0);
}

TEST_F(Stretch, APointOfAnotherPrimBesideAStretchedEndStays) {
  AddLine(0, 0, 1000, 0);
  AddLine(996, 3, 500, 300);  // its end lies 5 units from the bottom's right end, outside the box
  Start(0, 200);
  Box(998, -100, 1200, 100);
  Key(2012);
  ASSERT_EQ(CLI_CountSelectPoint(), 1);
  Click(0, 0);
  EXPECT_EQ(Segments(), (std::vector<std::vector<double>>{{0, 0, 1000, 200}, {996, 3, 500, 300}}));
}

TEST_F(Stretch, ElementPicksStepBackOneAtATimeAndAModeToggleDropsAHalfRectangle) {
  Rectangle();
  Start(100, 0);
  Click(-10, -10);  // one corner of a rectangle
  EXPECT_EQ(StretchCom.m_corners, 1);
  StretchCom.ShortCut(1365);  // to element picks
  EXPECT_EQ(StretchCom.m_mode, 1);
  EXPECT_EQ(StretchCom.m_corners, 0);
  EXPECT_TRUE(Shown(1400));
  Click(1000, 250);
  Click(500, 500);
  EXPECT_EQ(StretchCom.m_pick, 2);
  Click(5000, 5000);  // nothing there
  EXPECT_TRUE(Shown(1404));
  Key(2003);  // BackSpace: the second pick stops moving
  EXPECT_EQ(StretchCom.m_pick, 1);
  int moving = 0;
  for (int i = 0; i < StretchCom.m_count; ++i) moving += StretchCom.m_entries[i].Moves;
  EXPECT_EQ(moving, 1);
  Key(2012);
  Click(0, 0);
  // The right side alone moved.
  EXPECT_EQ(Segments(), (std::vector<std::vector<double>>{
                            {0, 0, 1000, 0}, {0, 500, 0, 0}, {1000, 500, 0, 500}, {1100, 0, 1100, 500}}));
  // After the last pick BackSpace starts over.
  Click(1000, 250);
  Key(2003);
  EXPECT_EQ(StretchCom.m_count, 0);
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  StretchCom.ShortCut(5002);
}

class ScaleRotate : public cmdtest::ElementTest {
 protected:
  void Start(double sx, double sy, double angle) {
    ASSERT_TRUE(Starts(221, &ScaleRotateCom));
    EXPECT_TRUE(Shown(1280));
    Type(0, 0, {{0, sx}, {1, sy}, {2, angle}}, false);
  }
  std::vector<std::pair<double, double>> Corners(LONG prim) {
    std::vector<std::pair<double, double>> out;
    for (const Element& e : Elements(prim))
      if (e.kind == 2) out.push_back({std::round(e.v[0] * 1e6) / 1e6 + 0.0, std::round(e.v[1] * 1e6) / 1e6 + 0.0});
    return out;
  }
};

TEST_F(ScaleRotate, FactorsTwoAndOneAtNinetyDegreesTurnAUnitSquareAtTheSecondClick) {
  const LONG square = AddPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  Current().AddSelectPrim(square);
  Start(2, 1, 90);
  Click(0, 0);
  EXPECT_EQ(ScaleRotateCom.m_state, 1);
  EXPECT_TRUE(Shown(1281));
  EXPECT_EQ(LivePrims(), std::vector<LONG>{square});  // nothing written yet
  Click(7, 7);
  ASSERT_EQ(LivePrims().size(), 1u);
  const LONG moved = LivePrims()[0];
  EXPECT_NE(moved, square);
  EXPECT_EQ(Corners(moved), (std::vector<std::pair<double, double>>{{0, 0}, {0, 2}, {-1, 2}, {-1, 0}}));
  EXPECT_EQ(ScaleRotateCom.m_state, 0);
  Undo();
  EXPECT_EQ(Corners(LivePrims()[0]), (std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
}

TEST_F(ScaleRotate, AShrinkThatLeavesAnElementWithoutSizeIsRefusedAtEitherClick) {
  const LONG circle = AddCircle(0, 0, 0.0015);
  Current().AddSelectPrim(circle);
  struct Case {
    double sx, sy;
  };
  for (Case c : {Case{0.5, 0.5}, Case{0.5, 0.0001}}) {
    Start(c.sx, c.sy, 0);
    cmdtest::Messages().clear();
    Click(0, 0);
    EXPECT_TRUE(Shown(1282)) << c.sx << " " << c.sy;
    EXPECT_EQ(ScaleRotateCom.m_state, 0);
  }
  // A factor typed between the clicks is checked at the write too.
  Start(1, 1, 0);
  Click(0, 0);
  ASSERT_EQ(ScaleRotateCom.m_state, 1);
  Type(0, 0, {{0, 0.5}, {1, 0.5}}, false);
  cmdtest::Messages().clear();
  Click(0, 0);
  EXPECT_TRUE(Shown(1282));
  EXPECT_EQ(LivePrims(), std::vector<LONG>{circle});
}

TEST_F(ScaleRotate, TypedValuesAnAngleInRadiansAndRefusedFactors) {
  Start(1, 1, 0);
  ScaleRotateCom.InputAngle(3.141592654);
  double v[3];
  EXPECT_EQ(ScaleRotateCom.GetParam(v), 3);
  EXPECT_NEAR(v[2], 180.0, 1e-7);
  double typed[3] = {0, -2, 45};
  ScaleRotateCom.SetParam(typed);
  ScaleRotateCom.GetParam(v);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[1], 1.0);
  EXPECT_EQ(v[2], 45.0);
}

TEST_F(ScaleRotate, ADimensionIsMarkedAtItsTextElement) {
  CLI_InitMarker();
  const LONG before = Current().CountMarker();
  double geometry[7] = {0, 0, 100, 0, 0, 0, 0};
  EXPECT_EQ(EDT_MarkElement(8, geometry, nullptr), -1);
  EXPECT_EQ(Current().CountMarker(), before);
  double text[7] = {50, 10, 0, 30, 10, 0x42, 0};
  char label[] = "100";
  EXPECT_EQ(EDT_MarkElement(7, text, label), -1);
  const LONG dimension = Current().CountMarker();
  EXPECT_GT(dimension, before);
  double line[7] = {0, 0, 10, 10, 0, 0, 0};
  EXPECT_EQ(EDT_MarkElement(2, line, nullptr), 0);
  EXPECT_GT(Current().CountMarker(), dimension);
}

}  // namespace
