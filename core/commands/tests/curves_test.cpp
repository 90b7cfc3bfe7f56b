// The circle, arc and ellipse commands driven through the view: menu ids,
// clicks, moves, keys and typed values; the stored prims and undo.
#include <cmath>
#include <initializer_list>
#include <utility>

#include "core/api/command.h"
#include "core/commands/arcs.h"
#include "core/commands/circles.h"
#include "core/commands/ellipses.h"
#include "core/commands/framework.h"
#include "core/commands/tests/shapefixture.h"

namespace {

using cmdtest::ShapeTest;

constexpr double kTol = 1e-6;
constexpr double kPi = 3.14159265358979;
const double kR = std::sqrt(5000.0);  // 100 at 45 degrees

// Two angles the same direction.
::testing::AssertionResult SameAngle(double a, double b, double tol) {
  const double d = std::remainder(a - b, 2 * kPi);
  if (std::fabs(d) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " is not " << b;
}

// The element's values at the given places ({place, value}), each within
// the tolerance.
template <class Element>
void ExpectAt(const Element& e, std::initializer_list<std::pair<int, double>> want, double tol = kTol) {
  for (const auto& w : want) EXPECT_NEAR(e.v[w.first], w.second, tol) << "value " << w.first;
}

// The command objects keep their values from one figure (and test) to the
// next; each test starts them as the program does.
class Circles : public ShapeTest {
  void SetUp() override {
    ShapeTest::SetUp();
    CircleRadiusCom.m_radius = CircleDiameterCom.m_radius = Circle3PntCom.m_radius = 0;
  }
};
class Arcs : public ShapeTest {
  void SetUp() override {
    ShapeTest::SetUp();
    ArcAngleCom.m_sweep = 90;
    Arc2PntCom.m_direction = 0;
    ChordArc2PntCom.m_direction = 1;
  }
};
class Ellipses : public ShapeTest {
  void SetUp() override {
    ShapeTest::SetUp();
    Ellipse2PntCom.m_angle = EllipseArc2PntCom.m_angle = 0;
  }
};

TEST_F(Circles, ARadiusPointMakesACircleAndItsRadiusCarriesOver) {
  ASSERT_TRUE(Starts(341, &CircleRadiusCom));
  EXPECT_TRUE(Shown(1560));
  Click(0, 0);
  Step(250, 0);
  EXPECT_DOUBLE_EQ(CAD_ParamBox.Values[0], 250.0);  // the box follows the pointer
  Click(250, 0);
  auto els = Only();
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].kind, 4);
  ExpectAt(els[0], {{0, 0}, {1, 0}, {2, 250}});
  ExpectStyles(LastPrim(), true);

  // A new centre and Return before any move: the same radius.
  Click(1000, 1000);
  Type(1000, 1000, {});
  ASSERT_EQ(LivePrims().size(), 2u);
  auto second = Last();
  ExpectAt(second[0], {{0, 1000}, {2, 250}});
  // A typed radius of 1.0 is ignored; one above 1.0 is taken.
  Type(-500, 0, {{0, 1.0}});
  EXPECT_NEAR(Last()[0].v[2], 250, kTol);
  EXPECT_NEAR(Last()[0].v[0], -500, kTol);
  Type(-900, 0, {{0, 1.0001}});
  EXPECT_NEAR(Last()[0].v[2], 1.0001, kTol);
  ASSERT_EQ(LivePrims().size(), 4u);
  // Each circle is one undo step.
  Undo();
  EXPECT_EQ(LivePrims().size(), 3u);
}

TEST_F(Circles, RefusalsKeepTheStep) {
  Menu(341);
  Click(10, 10);
  Click(10, 10);
  EXPECT_TRUE(Shown(1562));
  EXPECT_EQ(CircleRadiusCom.m_step, 1);
  Key(2003);  // BackSpace starts over
  EXPECT_EQ(CircleRadiusCom.m_step, 0);

  Menu(342);
  Click(0, 0);
  Click(0, 0);
  EXPECT_TRUE(Shown(1572));
  EXPECT_EQ(CircleDiameterCom.m_step, 1);
  EXPECT_TRUE(LivePrims().empty());
}

TEST_F(Circles, TwoPointsOnADiameterAndThreePointsOnTheCircle) {
  Menu(342);
  Click(0, 0);
  Step(100, 0);
  EXPECT_DOUBLE_EQ(CAD_ParamBox.Values[0], 100.0);  // the diameter, shown only
  EXPECT_FALSE(CAD_ParamBox.Editable(0));
  Click(100, 0);
  auto els = Only();
  ASSERT_EQ(els.size(), 1u);
  ExpectAt(els[0], {{0, 50}, {2, 50}});

  Menu(343);
  Click(0, 0);
  Click(0, 0);  // a repeated second point shows only at the third
  Click(50, 50);
  EXPECT_TRUE(Shown(1583));
  EXPECT_EQ(Circle3PntCom.m_step, 2);
  Key(2003);
  Key(2003);
  Click(0, 0);
  Click(100, 0);
  Click(50, 50);
  ASSERT_EQ(LivePrims().size(), 2u);
  auto c = Last();
  ExpectAt(c[0], {{0, 50}, {1, 0}, {2, 50}});
  ExpectStyles(LastPrim(), true);
}

TEST_F(Arcs, ByAngleTakesThePresetAndTypedSweeps) {
  ASSERT_TRUE(Starts(344, &ArcAngleCom));
  ASSERT_EQ(DRW_AngleButton(1353), 1);  // 180 degrees
  Click(0, 0);
  MoveClick(100, 0);
  auto els = Only();
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].kind, 5);
  ExpectAt(els[0], {{2, 100}, {3, 0}});
  EXPECT_NEAR(els[0].v[5], 3.141592654, 1e-8);  // a half circle
  ExpectStyles(LastPrim(), false);

  struct Case {
    const char* name;
    double sweep, wantStart, wantSweep;
  } cases[] = {
      {"450 is a quarter", 450, 0, 90},
      {"360 is a full turn", 360, 0, 360},
      {"a negative sweep is stored counter-clockwise", -90, 270, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type(500, 500, {{1, c.sweep}, {2, 0}});
    auto a = Last();
    ASSERT_EQ(a.size(), 1u);
    ExpectAt(a[0], {{0, 500}, {2, 100}});  // 100: the radius of the last arc
    EXPECT_NEAR(a[0].v[3], c.wantStart * 6.283185307 / 360, 1e-8);
    EXPECT_NEAR(a[0].v[5], c.wantSweep * 6.283185307 / 360, 1e-8);
    EXPECT_GT(a[0].v[5], 0);
  }
  // A sweep of none is refused.
  size_t before = LivePrims().size();
  Type(500, 500, {{1, 0}});
  EXPECT_EQ(LivePrims().size(), before);
  EXPECT_STREQ(ShellControl.GetErrorText(), "［円弧角度］角度が正しくありません。");
}

TEST_F(Arcs, ByTwoPointsFollowsTheDirection) {
  Menu(345);
  Click(0, 0);
  MoveClick(100, 0);
  MoveClick(0, 100);
  auto a = Only();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_NEAR(a[0].v[3], 0, 1e-8);
  EXPECT_NEAR(a[0].v[5], kPi / 2, 1e-6);

  // Clockwise: the same clicks give the other three quarters, stored
  // counter-clockwise from the end.
  Key(1365);
  EXPECT_EQ(Arc2PntCom.m_direction, 1);
  Click(0, 0);
  MoveClick(100, 0);
  MoveClick(0, 100);
  a = Last();
  EXPECT_NEAR(a[0].v[3], kPi / 2, 1e-6);
  EXPECT_NEAR(a[0].v[5], 3 * kPi / 2, 1e-6);
  // Clockwise, an end on the start direction has no sweep.
  size_t before = LivePrims().size();
  Click(0, 0);
  MoveClick(100, 0);
  MoveClick(200, 0);
  EXPECT_EQ(LivePrims().size(), before);
  EXPECT_STREQ(ShellControl.GetErrorText(), "［円弧２点］角度が正しくありません。");
  // Counter-clockwise it is a whole turn.
  Key(1365);
  MoveClick(200, 0);
  ASSERT_EQ(LivePrims().size(), before + 1);
  EXPECT_NEAR(Last()[0].v[5], 6.283185307, 1e-8);
}

TEST_F(Arcs, ThroughThreePointsRunsFromTheFirstToTheSecond) {
  Menu(346);
  struct Case {
    const char* name;
    double tx, ty, start, sweep;
  } cases[] = {
      {"third on the right: counter-clockwise", kR, kR, 0, kPi / 2},
      {"third on the left: clockwise, stored from the second", -kR, -kR, kPi / 2, 3 * kPi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Click(100, 0);
    Click(0, 100);
    MoveClick(c.tx, c.ty);
    auto a = Last();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(a[0].v[0], 0, 1e-3);
    EXPECT_NEAR(a[0].v[2], 100, 1e-3);
    EXPECT_TRUE(SameAngle(a[0].v[3], c.start, 1e-4));
    EXPECT_NEAR(a[0].v[5], c.sweep, 1e-4);
  }
  size_t before = LivePrims().size();
  Click(0, 0);
  Click(0, 0);
  EXPECT_TRUE(Shown(1612));
  Click(100, 0);
  MoveClick(50, 0);  // on the line of the two
  EXPECT_TRUE(Shown(1614));
  EXPECT_EQ(LivePrims().size(), before);
}

TEST_F(Arcs, ArcsWithChordAreOnePrimAndRefuseAWholeTurn) {
  Menu(423);
  Click(0, 0);
  MoveClick(100, 0);
  MoveClick(0, 100);
  auto a = Only();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].kind, 5);
  EXPECT_NEAR(a[0].v[5], kPi / 2, 1e-6);
  EXPECT_EQ(a[1].kind, 2);  // the chord from the end back to the start
  EXPECT_NEAR(a[1].v[0], 0, 1e-6);
  EXPECT_NEAR(a[1].v[1], 100, 1e-6);
  EXPECT_NEAR(a[1].v[2], 100, 1e-6);
  EXPECT_NEAR(a[1].v[3], 0, 1e-6);
  ExpectStyles(LastPrim(), true);

  // Clockwise keeps its negative sweep.
  Key(1365);
  Click(0, 0);
  MoveClick(100, 0);
  MoveClick(0, 100);
  EXPECT_NEAR(Last()[0].v[5], -3 * kPi / 2, 1e-6);
  // A typed whole turn is refused.
  size_t before = LivePrims().size();
  cmdtest::Messages().clear();
  Type(0, 0, {{1, 360}});
  EXPECT_TRUE(Shown(1980));
  EXPECT_EQ(LivePrims().size(), before);
  Undo();
  EXPECT_EQ(LivePrims().size(), before - 1);

  Menu(424);
  Click(100, 0);
  MoveClick(0, 100);
  MoveClick(kR, kR);
  auto c = Last();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].kind, 5);
  EXPECT_NEAR(c[0].v[5], kPi / 2, 1e-4);
  EXPECT_EQ(c[1].kind, 2);
  before = LivePrims().size();
  Click(0, 0);
  MoveClick(100, 0);
  MoveClick(50, 0);
  EXPECT_TRUE(Shown(1986));
  EXPECT_EQ(LivePrims().size(), before);
}

TEST_F(Ellipses, TwoCornersGiveTheInscribedEllipse) {
  ASSERT_TRUE(Starts(351, &Ellipse2PntCom));
  struct Case {
    const char* name;
    double x, y, cx, cy, ax, ay;
  } cases[] = {
      {"wide", 200, 100, 100, 50, 100, 0},
      {"tall", 100, 200, 50, 100, 0, 100},
      {"below", 200, -100, 100, -50, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Click(0, 0);
    MoveClick(c.x, c.y);
    auto e = Last();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, 10);
    ExpectAt(e[0], {{0, c.cx}, {1, c.cy}, {2, c.ax}, {3, c.ay}, {4, std::sqrt(0.75)}});
  }
  ExpectStyles(LastPrim(), true);
  // A second corner on the first's vertical is refused unturned, taken at 30.
  size_t before = LivePrims().size();
  Click(0, 0);
  MoveClick(0, 100);
  EXPECT_TRUE(Shown(1642));
  EXPECT_EQ(LivePrims().size(), before);
  Type(0, 100, {{2, 30}}, false);
  MoveClick(0, 100);
  EXPECT_EQ(LivePrims().size(), before + 1);
  Undo();
  EXPECT_EQ(LivePrims().size(), before);
}

TEST_F(Ellipses, ATurnedWindowStoresTheAxisTurnedBack) {
  ASSERT_EQ(CLI_SetDrawAngle(0.3), 0);
  Menu(351);
  Click(0, 0);
  MoveClick(200, 100);
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 1u);
  auto e = Stored(prims[0]);
  ASSERT_EQ(e.size(), 1u);
  // (100, 0) turned by -0.3 points down, so it is reversed.
  EXPECT_NEAR(e[0].v[2], -100 * std::cos(0.3), 1e-6);
  EXPECT_NEAR(e[0].v[3], 100 * std::sin(0.3), 1e-6);
  EXPECT_NEAR(Ellipse2PntCom.m_ax, 100, kTol);  // the command keeps its own
  EXPECT_NEAR(Ellipse2PntCom.m_ay, 0, kTol);
}

// The preset angle turns the ellipses by two corners; the three-point ones
// find their axis themselves and take none.
TEST_F(Ellipses, OnlyTheTwoCornerEllipsesTakeThePresetAngle) {
  const struct {
    int id;
    CAD_EllipseComClass* command;
    double angle;
  } cases[] = {{351, &Ellipse2PntCom, 180}, {353, &EllipseArc2PntCom, 180}, {352, &Ellipse3PntCom, 0},
               {354, &EllipseArc3PntCom, 0}};
  for (const auto& c : cases) {
    Menu(c.id);
    ASSERT_EQ(CommandState.Command, c.command) << c.id;
    c.command->m_angle = 0;
    EXPECT_EQ(DRW_AngleButton(1353), c.angle != 0 ? 1 : 0) << c.id;
    c.command->InputAngle(3.141592654);
    EXPECT_NEAR(c.command->m_angle, c.angle, 1e-6) << c.id;
    c.command->m_angle = 0;
  }
}

TEST_F(Ellipses, ThreePointsGiveTheAxesAndALineGivesNone) {
  Menu(352);
  struct Case {
    const char* name;
    double x2, y2, tx, ty, major, minor, angle;
  } cases[] = {
      {"along the first axis", 200, 0, 50, 30, 200, 60, 0},
      {"the other axis longer", 200, 0, 50, 150, 300, 200, 90},
      {"a turn past 360", 100, -1, 50, -300.5, 0, 0, 89.43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Click(0, 0);
    MoveClick(c.x2, c.y2);
    MoveClick(c.tx, c.ty);
    auto e = Last();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, 10);
    if (c.major > 0) {
      EXPECT_NEAR(Ellipse3PntCom.m_major, c.major, 1e-6);
      EXPECT_NEAR(Ellipse3PntCom.m_minor, c.minor, 1e-6);
      const double q = c.minor / c.major;
      EXPECT_NEAR(e[0].v[4], std::sqrt(1 - q * q), 1e-9);
    }
    EXPECT_NEAR(Ellipse3PntCom.m_angle, c.angle, 0.01);
  }
  // A third point on the line of the first two would be a flat ellipse.
  size_t before = LivePrims().size();
  Click(0, 0);
  MoveClick(200, 0);
  MoveClick(300, 0);
  EXPECT_TRUE(Shown(1653));
  EXPECT_EQ(Ellipse3PntCom.m_step, 2);
  EXPECT_EQ(LivePrims().size(), before);
}

TEST_F(Ellipses, EllipticArcsTakeAStartAndAnEndDirection) {
  Menu(353);
  Click(0, 0);
  MoveClick(200, 100);
  MoveClick(300, 50);   // start direction 0 from the centre (100, 50)
  MoveClick(100, 300);  // end direction 90
  auto e = Only();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, 11);
  EXPECT_NEAR(e[0].v[4], 0, 1e-6);
  EXPECT_NEAR(e[0].v[5], kPi / 2, 1e-6);
  // The end on the start direction makes the whole ellipse.
  Click(0, 0);
  MoveClick(200, 100);
  MoveClick(300, 50);
  MoveClick(400, 50);
  EXPECT_EQ(Last()[0].kind, 10);

  Menu(354);
  Click(0, 0);
  MoveClick(200, 0);
  MoveClick(300, 0);  // on the axis line: refused
  EXPECT_TRUE(Shown(1675));
  EXPECT_EQ(EllipseArc3PntCom.m_step, 2);
  MoveClick(100, 50);
  MoveClick(100, 100);  // start direction 90 from the centre (100, 0)
  MoveClick(0, 0);      // end direction 180
  auto a = Last();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].kind, 11);
  EXPECT_NEAR(a[0].v[4], kPi / 2, 1e-6);
  EXPECT_NEAR(a[0].v[5], kPi / 2, 1e-6);
  EXPECT_EQ(LivePrims().size(), 3u);
}

}  // namespace
