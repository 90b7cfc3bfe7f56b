// Circles tangent to picked lines through the headless view: the circle
// that follows the pointer along the bisector, a typed radius, parallel
// lines, and the inscribed and escribed circles of a triangle.
#include <cmath>

#include "core/api/command.h"
#include "core/api/messages.h"
#include "core/commands/tangentcircles.h"
#include "core/commands/tests/figurefixture.h"
#include "core/shell/shellcontrol.h"

namespace {

using cmdtest::FigureTest;

class TangentCircles : public FigureTest {
 protected:
  // The circle of the only new prim: centre and radius.
  struct Circle {
    double x, y, r;
  };
  Circle Made() {
    std::vector<LONG> prims = LivePrims();
    Circle c{0, 0, -1};
    if (prims.empty()) return c;
    for (const Element& e : Elements(prims.back()))
      if (e.kind == PRIMDATA_CIRCLE) c = {e.v[0], e.v[1], e.v[2]};
    return c;
  }
  void SetUp() override {
    FigureTest::SetUp();
    CLI_OutputError(const_cast<char*>(""), 0);
  }
  std::string Error() { return ShellControl.GetErrorText() ? ShellControl.GetErrorText() : ""; }
};

TEST_F(TangentCircles, TwoParallelLinesGiveHalfTheirDistance) {
  AddLine(0, 0, 1000, 0);
  AddLine(0, 200, 1000, 200);
  Menu(349);
  EXPECT_EQ(CAD_CommandState, 3);
  Click(500, 0);
  Click(500, 200);
  Move(300, 170);
  EXPECT_NEAR(TangentCircle2Com.m_displayed, 100, 1e-9);
  // A typed radius is refused for parallel lines.
  double v[6] = {0, 50};
  TangentCircle2Com.SetParam(v);
  EXPECT_EQ(Error(), "指定された線分は平行なため、指定半径は無効です");
  EXPECT_EQ(TangentCircle2Com.m_specified, 0);
  Click(300, 170);
  Circle c = Made();
  EXPECT_NEAR(c.x, 300, 1e-9);
  EXPECT_NEAR(c.y, 100, 1e-9);
  EXPECT_NEAR(c.r, 100, 1e-9);
}

TEST_F(TangentCircles, CrossingLinesKeepTheCircleOnTheBisector) {
  AddLine(-1000, 0, 1000, 0);
  AddLine(0, -1000, 0, 1000);
  Menu(349);
  Click(500, 0);    // the right half of the x axis
  Click(0, -500);   // the lower half of the y axis
  Move(300, -100);  // the lower-right quadrant: the centre on its diagonal
  EXPECT_NEAR(TangentCircle2Com.m_cx, 200, 1e-9);
  EXPECT_NEAR(TangentCircle2Com.m_cy, -200, 1e-9);
  EXPECT_NEAR(TangentCircle2Com.m_displayed, 200, 1e-9);
  // A typed radius of 100: the centre 100 / sin 45° from the crossing, on
  // the side nearer the pointer.
  double v[6] = {0, 100};
  TangentCircle2Com.SetParam(v);
  Move(-300, 300);
  EXPECT_NEAR(TangentCircle2Com.m_cx, -100, 1e-6);
  EXPECT_NEAR(TangentCircle2Com.m_cy, 100, 1e-6);
  Click(-300, 300);
  Circle c = Made();
  EXPECT_NEAR(c.r, 100, 1e-9);
  EXPECT_NEAR(std::hypot(c.x, c.y), 100 / std::sin(3.141592654 / 4), 1e-6);
  // A negative radius is refused.
  v[1] = -5;
  TangentCircle2Com.SetParam(v);
  EXPECT_EQ(Error(), "指定半径には正数値を入力してください");
  EXPECT_EQ(TangentCircle2Com.m_specified, 0);  // Init cleared it
}

TEST_F(TangentCircles, PickRefusals) {
  AddLine(0, 0, 1000, 0);
  AddLine(1500, 0, 2500, 0);  // on the same line
  AddPolygon({{0, 500}, {100, 500}, {100, 600}});
  Menu(349);
  Click(500, 0);
  Click(500, 0);  // the same line again: nothing said, still waiting
  EXPECT_EQ(TangentCircle2Com.m_step, 1);
  EXPECT_EQ(Error(), "");
  Click(2000, 0);
  EXPECT_EQ(TangentCircle2Com.m_step, 1);
  EXPECT_EQ(Error(), "指定された直線はすでに選択されています");
}

TEST_F(TangentCircles, AClickBeforeAnyMoveTakesTheCircleAtTheClick) {
  AddLine(0, 0, 1000, 0);
  AddLine(0, 200, 1000, 200);
  Menu(349);
  Click(500, 0);
  Click(500, 200);
  Move(900, 100);
  Click(900, 100);
  ASSERT_EQ(LivePrims().size(), 3u);
  // The next figure: its first circle is not the last figure's.
  Click(500, 0);
  Click(500, 200);
  Click(100, 150);
  Circle c = Made();
  EXPECT_NEAR(c.x, 100, 1e-9);
  EXPECT_NEAR(c.y, 100, 1e-9);
}

// A right triangle with legs of 400 (along x) and 300 (along y).
class Triangle : public TangentCircles {
 protected:
  void SetUp() override {
    TangentCircles::SetUp();
    AddLine(0, 0, 400, 0);
    AddLine(0, 0, 0, 300);
    AddLine(400, 0, 0, 300);
  }
  void PickAll() {
    Menu(350);
    Click(200, 0);
    EXPECT_EQ(TangentCircle3Com.m_step, 1);
    Click(0, 150);
    Click(200, 150);
    EXPECT_EQ(TangentCircle3Com.m_step, 3);
  }
};

TEST_F(Triangle, ThePointerChoosesTheInscribedOrAnEscribedCircle) {
  struct Case {
    const char* name;
    double px, py;
    Circle want;
  } cases[] = {
      {"inside", 100, 80, {100, 100, 100}},
      {"beyond the long side", 300, 300, {600, 600, 600}},
      {"below the bottom side", 200, -50, {300, -300, 300}},
      {"left of the upright side", -50, 100, {-200, 200, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickAll();
    Move(c.px, c.py);
    Click(c.px, c.py);
    Circle got = Made();
    EXPECT_NEAR(got.x, c.want.x, 1e-6);
    EXPECT_NEAR(got.y, c.want.y, 1e-6);
    EXPECT_NEAR(got.r, c.want.r, 1e-6);
    Menu(211);
  }
}

TEST_F(Triangle, AClickBeforeAnyMoveInsertsNoStaleCandidate) {
  PickAll();
  Move(300, 300);
  Click(300, 300);  // the escribed circle beyond the long side
  PickAll();
  Click(100, 80);  // no move yet: the circle where the click is
  Circle got = Made();
  EXPECT_NEAR(got.r, 100, 1e-6);
}

TEST_F(TangentCircles, TwoParallelAndAThirdGiveTwoCandidates) {
  AddLine(0, 0, 1000, 0);
  AddLine(0, 200, 1000, 200);
  AddLine(500, -500, 500, 500);
  Menu(350);
  Click(100, 0);
  Click(100, 200);
  Click(500, 400);
  ASSERT_EQ(TangentCircle3Com.m_step, 3);
  EXPECT_EQ(TangentCircle3Com.m_mode, 1);
  EXPECT_EQ(TangentCircle3Com.m_candidates, 2);
  for (double side : {-1.0, 1.0}) {
    SCOPED_TRACE(side);
    Move(500 + side * 300, 100);
    const int k = TangentCircle3Com.m_selected;
    ASSERT_GE(k, 0);
    EXPECT_NEAR(TangentCircle3Com.m_cx[k], 500 + side * 100, 1e-6);
    EXPECT_NEAR(TangentCircle3Com.m_cy[k], 100, 1e-6);
    EXPECT_NEAR(TangentCircle3Com.m_r[k], 100, 1e-6);
  }
  // Three parallel lines are refused.
  Menu(350);
  AddLine(0, 400, 1000, 400);
  Click(100, 0);
  Click(100, 200);
  Click(100, 400);
  EXPECT_EQ(Error(), "すべての線分が平行です");
  EXPECT_EQ(TangentCircle3Com.m_step, 2);
}

}  // namespace
