// Corner rounding through the drawing view: the radius typed in the box,
// two lines picked on the parts that stay, a third click writes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/commands/rounding.h"
#include "core/commands/tests/elementfixture.h"

namespace {

class Rounding : public cmdtest::ElementTest {
 protected:
  void Start(double radius) {
    ASSERT_TRUE(Starts(227, &RoundCom));
    // The radius goes in through the input box as a user would type it, and the check that follows
    // makes sure the command took it before any line is picked.
    Type(0, 0, {{0, radius}}, false);
    ASSERT_DOUBLE_EQ(RoundCom.Radius(), radius);
  }
};

TEST_F(Rounding, AnLCornerOfRadiusTenIsCutBackAndJoinedByAQuarterArcInOneUndoStep) {
  AddCorner();
  Start(10);
  Click(500, 0);
  EXPECT_TRUE(Shown(1351));
  Click(1000, 500);
  EXPECT_TRUE(Shown(1355));
  EXPECT_EQ(RoundCom.m_step, 2);
  ASSERT_EQ(Drawn().size(), 2u);
  ExpectLine(Drawn()[0][0], 0, 0, 1000, 0);  // nothing written before the third click
  // The third click only confirms, so its place does not matter; it is kept far from both lines.
  Click(0, 2000);
  std::vector<std::vector<Element>> d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  ASSERT_EQ(d[0].size(), 1u);
  ExpectLine(d[0][0], 0, 0, 990, 0);
  ASSERT_EQ(d[1].size(), 2u);
  ExpectLine(d[1][0], 1000, 10, 1000, 1000);
  // The corner is at (1000, 0). Radius 10 cuts both lines back by 10, to (990, 0) and (1000, 10),
  // which puts the centre at (990, 10) and the arc from 270 to 360 degrees. With two separate
  // prims the arc is stored in the second.
  ExpectArc(d[1][1], 990, 10, 10, 4.712388981, 6.283185307);
  EXPECT_EQ(RoundCom.m_step, 0);
  Undo();
  d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  ExpectLine(d[0][0], 0, 0, 1000, 0);
  ASSERT_EQ(d[1].size(), 1u);
  ExpectLine(d[1][0], 1000, 0, 1000, 1000);
}

TEST_F(Rounding, RadiusZeroMakesASharpCornerLengtheningLinesThatDoNotMeet) {
  AddLine(0, 0, 900, 0);
  AddLine(1000, 100, 1000, 1000);
  Start(0);
  Click(400, 0);
  Click(1000, 600);
  Click(0, 2000);
  std::vector<std::vector<Element>> d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  ASSERT_EQ(d[1].size(), 1u);  // no arc
  // The lines would cross at (1000, 0), so the first grows from 900 to 1000 and the second starts
  // at y = 0 instead of 100.
  ExpectLine(d[0][0], 0, 0, 1000, 0);
  ExpectLine(d[1][0], 1000, 0, 1000, 1000);
}

TEST_F(Rounding, NeighbourSegmentsOfAPolylineGetTheArcBetweenThem) {
  AddPolyline({{0, 0}, {1000, 0}, {1000, 1000}});
  Start(10);
  PickCorner();
  Click(0, 2000);
  std::vector<std::vector<Element>> d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].size(), 3u);
  ExpectLine(d[0][0], 0, 0, 990, 0);
  // Within one prim the arc goes between its two segments and not at the end, so the stroke still
  // runs on from element to element.
  ExpectArc(d[0][1], 990, 10, 10, 4.712388981, 6.283185307);
  ExpectLine(d[0][2], 1000, 10, 1000, 1000);
}

TEST_F(Rounding, TheFirstAndLastSidesOfAClosedOutlineGetTheArcAtTheEnd) {
  AddPolyline({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
  Start(10);
  Click(500, 0);   // the first side
  Click(0, 500);   // the last side
  Click(0, 2000);
  std::vector<std::vector<Element>> d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].size(), 5u);
  ExpectLine(d[0][0], 10, 0, 1000, 0);
  ExpectLine(d[0][3], 0, 1000, 0, 10);
  // The shared corner is (0, 0), where the outline closes. The first side now starts at (10, 0)
  // and the last ends at (0, 10), so an arc appended after the last side, from 180 to 270 degrees,
  // closes the stroke.
  ExpectArc(d[0][4], 10, 10, 10, M_PI, 4.712388981);
}

TEST_F(Rounding, RefusalsKeepTheCommandWaiting) {
  AddLine(0, 0, 100, 0);
  AddLine(100, 0, 100, 100);
  AddLine(0, 50, 80, 50);  // parallel to the first
  AddCircle(50000, 50000, 50);  // far off: the scan leaves circles out
  Start(1000);
  Click(50050, 50000);
  EXPECT_TRUE(Shown(1352));
  EXPECT_EQ(RoundCom.m_step, 0);
  Click(50, 0);
  // The line already picked cannot serve as the second one too.
  Click(50, 0);
  EXPECT_TRUE(Shown(1353));
  Click(50050, 50000);
  EXPECT_TRUE(Shown(1356));
  // A right angle needs each line cut back by the radius, and 1000 is more than the 100 these
  // lines have.
  Click(100, 50);  // too short for radius 1000
  EXPECT_TRUE(Shown(1354));
  EXPECT_EQ(RoundCom.m_step, 1);
  // Cleared because parallel lines give the same message as the radius that was too large; the
  // earlier one would satisfy the check.
  cmdtest::Messages().clear();
  Click(40, 50);  // parallel
  EXPECT_TRUE(Shown(1354));
  EXPECT_EQ(RoundCom.m_step, 1);
  EXPECT_EQ(Drawn()[0].size(), 1u);
}

TEST_F(Rounding, ARadiusTypedAfterTheSecondPickRebuildsAndTheClickWritesIt) {
  AddCorner();
  Start(10);
  PickCorner();
  Type(0, 0, {{0, 20}}, false);
  EXPECT_EQ(RoundCom.m_step, 2);
  // The centre moves at once with the new radius, 1000 - 20 = 980, before anything is written.
  EXPECT_NEAR(RoundCom.m_cx, 980, kTol);
  Type(0, 0, {{0, 5000}}, false);  // too large: the click then writes nothing
  EXPECT_TRUE(Shown(1354));
  EXPECT_EQ(RoundCom.m_failed, 1);
  // A fitting radius after the failed one makes the corner writable again, without picking the
  // lines anew.
  Type(0, 0, {{0, 20}}, false);
  Type(0, 0, {{0, -5}}, false);  // a negative radius is not taken
  EXPECT_DOUBLE_EQ(RoundCom.Radius(), 20);
  Click(0, 2000);
  std::vector<std::vector<Element>> d = Drawn();
  ExpectLine(d[0][0], 0, 0, 980, 0);
  ExpectArc(d[1][1], 980, 20, 20, 4.712388981, 6.283185307);
}

TEST_F(Rounding, BackSpaceAfterTheSecondPickTakesAnotherSecondLine) {
  AddCorner();
  AddLine(0, 100, 0, 1000);
  Start(10);
  PickCorner();
  Key(2003);
  EXPECT_EQ(RoundCom.m_step, 1);
  // The first line reaches to 1000 again and not to the 990 where the rounding had cut it.
  EXPECT_NEAR(RoundCom.m_line[0].v[2], 1000, kTol);  // the first line as picked again
  Click(0, 500);
  Click(0, 2000);
  // The rewritten prims follow the untouched one.
  std::vector<std::vector<Element>> d = Drawn();
  ASSERT_EQ(d.size(), 3u);
  ExpectLine(d[0][0], 1000, 0, 1000, 1000);
  ExpectLine(d[1][0], 10, 0, 1000, 0);
  // This line began at y = 100, short of the new corner at (0, 0); it is lengthened to y = 10,
  // where the arc of radius 10 meets it.
  ExpectLine(d[2][0], 0, 10, 0, 1000);
}

}  // namespace
