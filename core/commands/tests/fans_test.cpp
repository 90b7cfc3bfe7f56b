// Quarter, half and angle fans through the headless view: one closed prim
// of two radii and the arc, the sweep each command gives it, and what the
// preset angle sets.
#include <cmath>

#include "core/api/command.h"
#include "core/commands/fans.h"
#include "core/commands/tests/figurefixture.h"
#include "core/shell/shellcontrol.h"

namespace {

using cmdtest::FigureTest;

constexpr double kHalfPi = 6.283185307 / 4;

class Fans : public FigureTest {
 protected:
  void SetUp() override {
    FigureTest::SetUp();
    QuarterHalfFanCom.m_radius = QuarterHalfFanCom.m_start = 0;
    FanAngleCom.m_radius = FanAngleCom.m_start = 0;
    FanAngleCom.m_sweep = 90;
  }
  struct Fan {
    double radius = -1, start = 0, sweep = 0;
    int radii = 0;
  };
  // The arc of the last prim and the number of its straight edges.
  Fan Last() {
    Fan f;
    std::vector<LONG> prims = LivePrims();
    if (prims.empty()) return f;
    for (const Element& e : Elements(prims.back())) {
      if (e.kind == PRIMDATA_ARC) f.radius = e.v[2], f.start = e.v[3], f.sweep = e.v[5];
      if (e.kind == PRIMDATA_LINE) ++f.radii;
    }
    return f;
  }
};

TEST_F(Fans, QuarterAndHalfFansShareOneObject) {
  Menu(348);
  Click(0, 0);
  Move(0, 100);  // the start straight up
  Click(0, 100);
  Fan f = Last();
  EXPECT_NEAR(f.radius, 100, 1e-9);
  EXPECT_NEAR(f.start, kHalfPi, 1e-9);
  EXPECT_NEAR(f.sweep, 2 * kHalfPi, 1e-9);
  EXPECT_EQ(f.radii, 2);  // a closed figure: both radii
  // 347 again gives quarter fans; the radius of the half fan stays for Return.
  ASSERT_TRUE(Starts(347, &QuarterHalfFanCom));
  Menu(1352);  // the preset angle of 90 is the start direction
  Typed(500, 0, {});
  f = Last();
  EXPECT_EQ(LivePrims().size(), 2u);
  EXPECT_NEAR(f.radius, 100, 1e-9);
  EXPECT_NEAR(f.start, kHalfPi, 1e-9);
  EXPECT_NEAR(f.sweep, kHalfPi, 1e-9);
}

TEST_F(Fans, ARadiusPointOnTheCentreIsRefused) {
  Menu(347);
  Typed(0, 0, {{0, 1.0}});  // 1.0 is no radius
  EXPECT_TRUE(Shown(1623));
  Click(0, 0);
  Click(0, 0);
  EXPECT_TRUE(Shown(1622));
  EXPECT_TRUE(LivePrims().empty());
  double v[6] = {1.0001, 0};
  QuarterHalfFanCom.SetParam(v);
  EXPECT_EQ(QuarterHalfFanCom.m_radius, 1.0001);
}

TEST_F(Fans, TheAngleFanTakesTheTypedSweep) {
  struct Case {
    const char* name;
    double sweep;
    double stored;  // radians
  } cases[] = {
      {"clockwise", -90, -kHalfPi},
      {"full turn", 360, 4 * kHalfPi},
      {"beyond a turn", 450, kHalfPi},
  };
  Menu(420);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Typed(10, 20, {{0, 50}, {1, c.sweep}, {2, 0}});
    Fan f = Last();
    EXPECT_NEAR(f.radius, 50, 1e-9);
    EXPECT_NEAR(f.sweep, c.stored, 1e-9);
  }
  const size_t before = LivePrims().size();
  Typed(10, 20, {{1, 0}});
  EXPECT_STREQ(ShellControl.GetErrorText(), "［扇形角度］角度が正しくありません。");
  EXPECT_EQ(LivePrims().size(), before);
  // The preset angle is the sweep here.
  Menu(1351 + 3);  // 270
  EXPECT_EQ(FanAngleCom.m_sweep, 270);
}

}  // namespace

namespace {

using cmdtest::FigureTest;

class FanPoints : public FigureTest {};

TEST_F(FanPoints, TheTwoPointFanRunsToTheEndDirection) {
  Menu(421);
  Fan2PntCom.m_ccw = 1;
  Click(0, 0);
  Click(100, 0);  // radius 100, start 0
  Move(0, 50);
  Click(0, 50);
  auto els = Elements(LivePrims().back());
  double sweep = 0, radius = 0;
  int lines = 0;
  for (auto& e : els) {
    if (e.kind == PRIMDATA_ARC) radius = e.v[2], sweep = e.v[5];
    lines += e.kind == PRIMDATA_LINE;
  }
  EXPECT_NEAR(radius, 100, 1e-9);
  EXPECT_NEAR(sweep, 6.283185307 / 4, 1e-6);
  EXPECT_EQ(lines, 2);
  // F9 turns it round: clockwise the same end gives -270 degrees.
  Click(0, 0);
  Click(100, 0);
  Key(1365);
  Move(0, 50);
  Click(0, 50);
  for (auto& e : Elements(LivePrims().back()))
    if (e.kind == PRIMDATA_ARC) sweep = e.v[5];
  EXPECT_NEAR(std::fabs(sweep), 3 * 6.283185307 / 4, 1e-6);
  // An end on the start direction is no fan.
  Click(0, 0);
  Click(100, 0);
  Click(200, 0);
  EXPECT_EQ(LivePrims().size(), 2u);
}

TEST_F(FanPoints, TheThreePointFanPassesItsThirdPoint) {
  struct Case {
    const char* name;
    double px, py;
    double sweep;  // degrees
  } cases[] = {
      {"counter-clockwise over the top", 0, 100, 180},
      {"clockwise under the bottom", 0, -100, -180},
  };
  Menu(422);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Click(100, 0);
    Click(-100, 0);
    Click(c.px, c.py);
    double sweep = 0, radius = 0, cx = 1;
    for (auto& e : Elements(LivePrims().back()))
      if (e.kind == PRIMDATA_ARC) cx = e.v[0], radius = e.v[2], sweep = e.v[5];
    EXPECT_NEAR(cx, 0, 1e-9);
    EXPECT_NEAR(radius, 100, 1e-9);
    EXPECT_NEAR(sweep, c.sweep * 6.283185307 / 360, 1e-6);
  }
  const size_t made = LivePrims().size();
  Click(0, 0);
  Click(100, 0);
  Click(200, 0);  // on one line: no arc
  EXPECT_TRUE(Shown(1974));
  EXPECT_EQ(LivePrims().size(), made);
}

}  // namespace

namespace {

// Return with a typed sweep of none or a whole turn makes no fan and no arc
// with chord: each command answers its own message.
TEST_F(Fans, ReturnRefusesASweepOfNoneOrAWholeTurn) {
  struct Case {
    int id;
    double sweep;
    DWORD message;
  } cases[] = {
      {421, 360, 1968}, {422, 360, 1973}, {422, 0, 1973},
      {423, 360, 1980}, {424, 360, 1985}, {424, -0.0, 1985},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " sweep " << c.sweep);
    Menu(c.id);
    const size_t prims = LivePrims().size();
    cmdtest::Messages().clear();
    Typed(0, 0, {{0, 100}, {1, c.sweep}, {2, 30}});
    EXPECT_TRUE(Shown(c.message));
    EXPECT_EQ(LivePrims().size(), prims);
  }
}

}  // namespace
