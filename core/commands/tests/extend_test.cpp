// Line extension through the drawing view: an element picked near the end
// to move, the pointer moved, a click writes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/commands/extend.h"
#include "core/commands/tests/elementfixture.h"

namespace {

constexpr double kTwoPi = 6.283185307;

class Extend : public cmdtest::ElementTest {
 protected:
  void Drag(double px, double py, double x, double y) { PickAndDrag(224, ExtendCom, px, py, x, y); }
  // The last live prim's elements.
  std::vector<Element> Written() { return LivePrims().empty() ? std::vector<Element>{} : Shapes(LivePrims().back()); }
};

TEST_F(Extend, ALineEndFollowsXWhenFlatAndYWhenSteepAndRunsFromTheNewPoint) {
  struct Case {
    const char* name;
    double line[4], pick[2], to[2], want[4];
  } cases[] = {
      {"flat", {0, 0, 100, 20}, {95, 19}, {150, 300}, {150, 30, 0, 0}},
      {"|dx| = |dy| is steep", {0, 0, 100, 100}, {95, 95}, {10, 150}, {150, 150, 0, 0}},
      {"back past the fixed end", {0, 0, 100, 0}, {95, 0}, {-50, 7}, {-50, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (LONG p : LivePrims()) Current().DeletePrim(p);
    AddLine(c.line[0], c.line[1], c.line[2], c.line[3]);
    Drag(c.pick[0], c.pick[1], c.to[0], c.to[1]);
    std::vector<Element> d = Written();
    ASSERT_EQ(d.size(), 1u);
    ExpectLine(d[0], c.want[0], c.want[1], c.want[2], c.want[3]);
  }
  Undo();
  ExpectLine(Written()[0], 0, 0, 100, 0);
}

TEST_F(Extend, ClosedOutlinesAndInnerSegmentsAreRefused) {
  AddPolyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  AddPolyline({{500, 0}, {600, 0}, {600, 100}, {700, 100}});
  Menu(224);
  Click(50, 0);
  EXPECT_TRUE(Shown(1333));
  Click(600, 50);
  EXPECT_TRUE(Shown(1334));
  EXPECT_EQ(ExtendCom.m_step, 0);
  EXPECT_EQ(ExtendCom.ParamList(nullptr), 0);
  // The last segment's end moves; the segment is written from its fixed end.
  Step(650, 100);
  Click(690, 100);
  ASSERT_EQ(ExtendCom.m_step, 1);
  Step(800, 120);
  Click(800, 120);
  std::vector<Element> d = Written();
  ASSERT_EQ(d.size(), 3u);
  ExpectLine(d[2], 600, 100, 800, 100);
}

TEST_F(Extend, AClockwiseArcIsWrittenCounterClockwiseAndAFanTurnedFullIsDeleted) {
  AddPrim([](CAD_FileData& f) { f.DrawArc(0, 0, 100, 1.570796327, 0, -1.570796327); });
  Menu(224);
  Click(100, 1);  // near the end at 0°, which becomes the start
  ASSERT_EQ(ExtendCom.m_step, 1);
  char* labels[6] = {};
  EXPECT_EQ(ExtendCom.ParamList(labels), 4);
  int flags[6] = {};
  ExtendCom.ParamMask(flags);
  EXPECT_EQ(flags[0] && flags[1] && flags[2] && flags[3], true);
  const double a = -30 / 360.0 * kTwoPi;
  Step(200 * std::cos(a), 200 * std::sin(a));
  Click(200 * std::cos(a), 200 * std::sin(a));
  std::vector<Element> d = Written();
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].kind, 5);
  EXPECT_NEAR(std::fmod(d[0].v[3] + kTwoPi, kTwoPi), a + kTwoPi, 1e-6);
  EXPECT_NEAR(d[0].v[5], 120 / 360.0 * kTwoPi, 1e-6);

  for (LONG p : LivePrims()) Current().DeletePrim(p);
  AddPrim([](CAD_FileData& f) {
    f.DrawLine(0, 0, 100, 0);
    f.DrawArc(0, 0, 100, 0, 1.570796327, 1.570796327);
    f.DrawLine(0, 100, 0, 0);
  });
  Menu(224);
  Click(5, 99.8);  // the arc near its end at 90°
  ASSERT_EQ(ExtendCom.m_step, 1);
  EXPECT_EQ(ExtendCom.m_fan, 1);
  Step(100, -0.00001);  // just short of a full turn
  Click(100, -0.00001);
  EXPECT_TRUE(LivePrims().empty());
}

TEST_F(Extend, AFansArcMovedKeepsItClosed) {
  AddPrim([](CAD_FileData& f) {
    f.DrawLine(0, 0, 100, 0);
    f.DrawArc(0, 0, 100, 0, 1.570796327, 1.570796327);
    f.DrawLine(0, 100, 0, 0);
  });
  Drag(5, 99.8, -100, 0);  // to 180°
  std::vector<Element> d = Written();
  ASSERT_EQ(d.size(), 3u);
  ExpectLine(d[0], 0, 0, 100, 0);
  ExpectArc(d[1], 0, 0, 100, 0, 3.141592654);
  ExpectLine(d[2], -100, 0, 0, 0);
}

TEST_F(Extend, ASplineEndDraggedOntoItsNeighbourLeavesOnePointOut) {
  const double xs[4] = {0, 100, 200, 300}, ys[4] = {0, 50, 0, 50};
  AddPrim([&](CAD_FileData& f) { f.DrawSpline(4, xs, ys); });
  std::vector<Element> before = Written();
  Drag(299, 49, 200, 0);
  std::vector<Element> d = Written();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.front().kind, 13);
  EXPECT_EQ(d.back().kind, 12);
  EXPECT_NEAR(d.back().v[0], 200, 1e-6);
  EXPECT_EQ(d.size() + 1, before.size());
}

// A double line is stored as pairs of edges: the even element is a pair's
// first edge, the odd one its second; lines are single; other kinds are no
// pair and leave the answer alone.
TEST(ExtendPairs, EvenAndOddEdgesOfADoubleLine) {
  struct Case {
    char kind;
    LONG element;
    int index, first;
  } cases[] = {{3, 0, 1, 1}, {3, 1, 2, 1}, {3, 6, 1, 1}, {3, 7, 2, 1}, {2, 5, 0, 1}, {5, 0, 0, -1}, {12, 3, 0, -1}};
  for (const Case& c : cases) {
    int first = -1;
    EXPECT_EQ(CAD_ExtendComClass::PairIndex(c.kind, c.element, &first), c.index) << int(c.kind) << " " << c.element;
    EXPECT_EQ(first, c.first) << int(c.kind) << " " << c.element;
  }
}

}  // namespace
