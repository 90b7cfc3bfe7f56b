// Rectangles and polygons through the headless view: one closed stroke
// per figure, the corners of turned rectangles, the regular polygon that
// follows the pointer, and the refusals.
#include <cmath>

#include "core/api/command.h"
#include "core/api/styles.h"
#include "core/commands/polygons.h"
#include "core/commands/tests/figurefixture.h"

namespace {

using cmdtest::FigureTest;
using P = std::pair<double, double>;

class Polygons : public FigureTest {};

TEST_F(Polygons, RectanglesAreOneClosedStrokeWithTheCurrentPattern) {
  struct Case {
    const char* name;
    int id;
    double angle;
    P a, b;
    std::vector<P> corners;
  } cases[] = {
      {"diagonal", 331, 0, {0, 0}, {200, 100}, {{0, 0}, {0, 100}, {200, 100}, {200, 0}}},
      {"centre", 332, 0, {0, 0}, {200, 100}, {{200, 100}, {-200, 100}, {-200, -100}, {200, -100}}},
      // Turned by 90: the sides run along y and across it.
      {"diagonal turned", 331, 90, {0, 0}, {100, 200}, {{0, 0}, {0, 200}, {100, 200}, {100, 0}}},
      // A corner straight above the centre, turned by 45: a square about it.
      {"centre turned", 332, 45, {0, 0}, {0, 100}, {{0, 100}, {-100, 0}, {0, -100}, {100, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Menu(c.id);
    Typed(c.a.first, c.a.second, {{0, c.angle}});  // the angle, and the first point
    Click(c.b.first, c.b.second);
    LONG prim = OnlyPrim();
    ASSERT_GE(prim, 0);
    EXPECT_EQ(Current().PrimAt(prim)->Pattern, CLI_GetCurPattern() < 0 ? 0 : CLI_GetCurPattern());
    ExpectClosedStroke(Lines(prim), c.corners);
    Menu(211);  // one undo takes the figure away
    EXPECT_TRUE(LivePrims().empty());
  }
}

TEST_F(Polygons, AnUnturnedRectangleWithoutAreaIsRefused) {
  Menu(332);
  Click(0, 0);
  Click(0, 100);  // straight above the centre
  EXPECT_TRUE(Shown(1522));
  EXPECT_TRUE(LivePrims().empty());
  EXPECT_EQ(RectCentreCom.m_step, 1);
  Menu(331);
  Click(0, 0);
  Click(0, 50);
  EXPECT_TRUE(Shown(1512));
  EXPECT_TRUE(LivePrims().empty());
  // Turned, the same corner spans a rectangle.
  RectDiagonalCom.SetAngle(30);
  Click(0, 50);
  EXPECT_EQ(LivePrims().size(), 1u);
}

TEST_F(Polygons, ThePolygonClosesOnItsLastPointOrOnEnd) {
  Menu(333);
  Click(0, 0);
  Click(100, 0);
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  Click(100, 0);  // two points: a click on the last does nothing
  EXPECT_TRUE(LivePrims().empty());
  Click(100, 100);
  EXPECT_TRUE(CLI_IsTerminateButtonOpen());
  Click(100, 100);  // finishes
  LONG prim = OnlyPrim();
  ExpectClosedStroke(Lines(prim), {{0, 0}, {100, 0}, {100, 100}});
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  // A last point on the first gets no second closing point.
  Menu(211);
  Click(0, 0);
  Click(100, 0);
  Click(100, 100);
  Click(0.0005, 0);
  Key(2012);
  auto lines = Lines(OnlyPrim());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].x2, 0.0005);
  EXPECT_EQ(lines[2].y2, 0);
}

TEST_F(Polygons, EndWithFewerThanThreePointsInsertsNothing) {
  Menu(333);
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    cmdtest::Messages().clear();
    Click(n * 10.0, 0);
    Key(2012);
    EXPECT_TRUE(LivePrims().empty());
    EXPECT_TRUE(Shown(1533));
    EXPECT_EQ(PolygonCom.m_count, n);  // the points stay
  }
  Key(2003);
  EXPECT_EQ(PolygonCom.m_count, 1);
}

TEST_F(Polygons, ThePolygonKeeps999Points) {
  Menu(333);
  for (int i = 0; i < 999; ++i) Click(i, (i % 2) * 10.0);
  cmdtest::Messages().clear();
  Click(5000, 5000);
  EXPECT_TRUE(Shown(1531));
  EXPECT_EQ(PolygonCom.m_count, 999);
  Key(2012);
  EXPECT_EQ(Count(OnlyPrim(), PRIMDATA_LINE), 999);  // 998 edges and the closing one
}

TEST_F(Polygons, ARegularPolygonFollowsThePointer) {
  Menu(334);
  Typed(0, 0, {{1, 4}});  // four vertices; no radius yet: refused
  EXPECT_TRUE(Shown(1542));
  Click(0, 0);
  Move(100, 0);  // straight to the right
  EXPECT_NEAR(RegularPolygonCom.m_angle, 270.0, 1e-9);
  EXPECT_NEAR(RegularPolygonCom.m_radius, 100.0, 1e-9);
  Click(50, 50);  // the figure of the last move, not of the click
  ExpectClosedStroke(Lines(OnlyPrim()), {{100, 0}, {0, 100}, {-100, 0}, {0, -100}}, 1e-5);
}

TEST_F(Polygons, TypedRegularPolygonValues) {
  Menu(334);
  struct Case {
    const char* name;
    double radius, vertices;
    double wantRadius;
    int wantVertices;
  } cases[] = {
      {"radius 1.0 and 1001 vertices ignored", 1.0, 1001, 0, 3},
      {"taken", 50, 6.9, 50, 6},
      {"1000 vertices taken", 50, 1000, 50, 1000},
      {"an infinity leaves all as it was", 70, INFINITY, 50, 1000},
      {"two vertices taken but refused", 50, 2, 50, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double v[10] = {c.radius, c.vertices, 0};
    RegularPolygonCom.SetParam(v);
    EXPECT_EQ(RegularPolygonCom.m_radius, c.wantRadius);
    EXPECT_EQ(RegularPolygonCom.m_vertices, c.wantVertices);
  }
  cmdtest::Messages().clear();
  Typed(0, 0, {});
  EXPECT_TRUE(Shown(1543));
  EXPECT_TRUE(LivePrims().empty());
  Typed(10, 20, {{1, 1000}});  // one Return places it about the typed point
  LONG prim = OnlyPrim();
  auto lines = Lines(prim);
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_NEAR(lines[0].x1, 10, 1e-9);  // the first vertex straight above the centre
  EXPECT_NEAR(lines[0].y1, 70, 1e-9);
  EXPECT_NEAR(lines.back().x2, 10, 1e-9);
  EXPECT_NEAR(lines.back().y2, 70, 1e-9);
}

}  // namespace
