// Corner chamfer through the drawing view: the distance typed in the box,
// two lines picked on the parts that stay, a third click writes.
#include <gtest/gtest.h>

#include <vector>

#include "core/commands/chamfer.h"
#include "core/commands/tests/elementfixture.h"

namespace {

class Chamfer : public cmdtest::ElementTest {
 protected:
  void Start(double distance) {
    ASSERT_TRUE(Starts(226, &ChamferCom));
    Type(0, 0, {{0, distance}}, false);
    ASSERT_DOUBLE_EQ(ChamferCom.Distance(), distance);
  }
  LONG RubberLines() {
    LONG n = 0;
    for (LONG i = 0; i < Current().CountRubber(); ++i) {
      CAD_RubberRec r;
      if (Current().GetRubberRecord(0, i, &r) && r.Kind == 2) ++n;
    }
    return n;
  }
};

TEST_F(Chamfer, LinesThatDoNotMeetAreExtendedShortenedAndJoinedInOneUndoStep) {
  AddLine(0, 0, 950, 0);
  AddLine(1000, 50, 1000, 1000);
  Start(100);
  Click(500, 0);
  EXPECT_TRUE(Shown(1361));
  Current().ClearRubber();
  Click(1000, 500);
  EXPECT_TRUE(Shown(1365));
  EXPECT_EQ(ChamferCom.m_step, 2);
  // Neither line is extended past the corner once shortened by 100: no
  // extension rubber, only the segment.
  EXPECT_EQ(RubberLines(), 1);
  Click(0, 2000);
  std::vector<std::vector<Element>> d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  ASSERT_EQ(d[0].size(), 1u);
  ExpectLine(d[0][0], 0, 0, 900, 0);
  ASSERT_EQ(d[1].size(), 2u);  // the segment joins the second line's prim
  ExpectLine(d[1][0], 1000, 100, 1000, 1000);
  ExpectLine(d[1][1], 900, 0, 1000, 100);
  Undo();
  d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  ExpectLine(d[0][0], 0, 0, 950, 0);
  ExpectLine(d[1][0], 1000, 50, 1000, 1000);
}

TEST_F(Chamfer, TheClickOnACrossingLineKeepsThatPartAndAnExtensionShows) {
  AddLine(0, 0, 1000, 0);
  AddLine(500, -500, 500, 200);  // crosses the first at (500, 0), short of nothing
  AddLine(2000, 10, 2000, 1000);  // a far line: the first must reach it
  Start(10);
  Click(800, 0);  // the right part of the first stays
  Click(500, 100);  // the upper part of the second stays
  Click(0, 5000);
  std::vector<std::vector<Element>> d = Drawn();
  ASSERT_EQ(d.size(), 3u);
  ExpectLine(d[1][0], 510, 0, 1000, 0);
  ExpectLine(d[2][0], 500, 10, 500, 200);
  ExpectLine(d[2][1], 510, 0, 500, 10);
  // Reaching the far line: the first is extended, and the extension shows.
  Click(800, 0);
  Current().ClearRubber();
  Click(2000, 500);
  EXPECT_EQ(RubberLines(), 2);  // the extension and the segment
}

TEST_F(Chamfer, DistanceZeroBetweenTwoPrimsAddsNoSegmentAndTooLargeIsRefused) {
  AddCorner();
  Start(0);
  PickCorner();
  Click(0, 2000);
  std::vector<std::vector<Element>> d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].size(), 1u);
  Start(1200);
  PickCorner();
  EXPECT_TRUE(Shown(1364));
  EXPECT_EQ(ChamferCom.m_step, 1);
  Type(0, 0, {{0, -0.001}}, false);  // ignored
  EXPECT_DOUBLE_EQ(ChamferCom.Distance(), 1200);
}

TEST_F(Chamfer, WithinOnePrimTheSegmentGoesBetweenNeighboursOrAfterTheLastOfAClosedOutline) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> outline;
    double pick1[2], pick2[2];
    size_t at;  // where the segment lands among the drawn elements
    double seg[4];
  } cases[] = {
      {"neighbours", {{0, 0}, {1000, 0}, {1000, 1000}}, {500, 0}, {1000, 500}, 1, {900, 0, 1000, 100}},
      {"neighbours picked backwards", {{0, 0}, {1000, 0}, {1000, 1000}}, {1000, 500}, {500, 0}, 1, {900, 0, 1000, 100}},
      {"first and last of a closed outline",
       {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}},
       {500, 0},
       {0, 500},
       4,
       {0, 100, 100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (LONG p : LivePrims()) Current().DeletePrim(p);
    AddPolyline(c.outline);
    Start(100);
    Click(c.pick1[0], c.pick1[1]);
    Click(c.pick2[0], c.pick2[1]);
    Click(0, 5000);
    std::vector<std::vector<Element>> d = Drawn();
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0].size(), c.outline.size());  // one element more than the sides
    ExpectLine(d[0][c.at], c.seg[0], c.seg[1], c.seg[2], c.seg[3]);
  }
}

}  // namespace
