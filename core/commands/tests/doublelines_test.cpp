// Double lines through the headless view: the side lines of a segment,
// mitred corners, the fold-back refusal, square ends and the width.
#include "core/api/command.h"
#include "core/commands/doublelines.h"
#include "core/commands/params.h"
#include "core/commands/tests/figurefixture.h"

namespace {

using cmdtest::FigureTest;
using cmdtest::Segment;

class DoubleLines : public FigureTest {
 protected:
  void SetUp() override {
    FigureTest::SetUp();
    WLine2PntCom.Width() = 200;
    WLineContCom.Width() = 200;
  }
  void ExpectSegment(const Segment& s, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(s.x1, x1, 1e-9);
    EXPECT_NEAR(s.y1, y1, 1e-9);
    EXPECT_NEAR(s.x2, x2, 1e-9);
    EXPECT_NEAR(s.y2, y2, 1e-9);
  }
};

TEST_F(DoubleLines, ASegmentIsTwoWideLinesHalfTheWidthAside) {
  Menu(321);
  Click(0, 0);
  Click(0.0005, 0.0005);  // the end on the start
  EXPECT_TRUE(Shown(1492));
  EXPECT_TRUE(LivePrims().empty());
  Click(1000, 0);
  auto w = Lines(OnlyPrim(), PRIMDATA_WLINE);
  ASSERT_EQ(w.size(), 2u);
  ExpectSegment(w[0], 0, -100, 1000, -100);  // the right-hand side first
  ExpectSegment(w[1], 0, 100, 1000, 100);
}

TEST_F(DoubleLines, ARightAngleCornerIsMitred) {
  Menu(322);
  Click(0, 0);
  Click(1000, 0);
  EXPECT_TRUE(CLI_IsTerminateButtonOpen());
  Click(1000, 1000);
  Click(1000, 1000);  // the last point again finishes
  auto w = Lines(OnlyPrim(), PRIMDATA_WLINE);
  ASSERT_EQ(w.size(), 4u);
  // Side 1 then side 2 of each segment; both sides meet 100 from both
  // segments, the ends are square.
  ExpectSegment(w[0], 0, -100, 1100, -100);
  ExpectSegment(w[1], 0, 100, 900, 100);
  ExpectSegment(w[2], 1100, -100, 1100, 1000);
  ExpectSegment(w[3], 900, 100, 900, 1000);
}

TEST_F(DoubleLines, CornerCases) {
  struct Case {
    const char* name;
    double x, y;
    bool taken;
  } cases[] = {
      {"straight back onto the segment", 500, 0, false},
      // The band reaches the full width to either side of the segment.
      {"back inside the band", 500, 150, false},
      {"back beyond the band", 500, 250, true},
      {"straight on", 2000, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Menu(322);
    Click(0, 0);
    Click(1000, 0);
    cmdtest::Messages().clear();
    Click(c.x, c.y);
    EXPECT_EQ(WLineContCom.m_count, c.taken ? 3 : 2);
    EXPECT_EQ(Shown(1501), !c.taken);
  }
  // Three points on a line: straight sides, the middle corner where the
  // first segment ended.
  Key(2012);
  auto w = Lines(LivePrims().back(), PRIMDATA_WLINE);
  ASSERT_EQ(w.size(), 4u);
  ExpectSegment(w[0], 0, -100, 1000, -100);
  ExpectSegment(w[2], 1000, -100, 2000, -100);
}

TEST_F(DoubleLines, BackSpaceAfterACornerThenEndGivesSquareEnds) {
  Menu(322);
  Click(0, 0);
  Click(1000, 0);
  Click(1000, 1000);
  Key(2003);
  EXPECT_EQ(WLineContCom.m_count, 2);
  Key(2012);
  auto w = Lines(OnlyPrim(), PRIMDATA_WLINE);
  ASSERT_EQ(w.size(), 2u);
  ExpectSegment(w[0], 0, -100, 1000, -100);
  ExpectSegment(w[1], 0, 100, 1000, 100);
  // With one point End and the finishing click insert nothing.
  Click(0, 0);
  Key(2012);
  Click(0, 0);
  EXPECT_TRUE(Shown(1504));
  EXPECT_EQ(LivePrims().size(), 1u);
}

TEST_F(DoubleLines, TheWidthIsTheSavedSetting) {
  DRW_ResetCommandSettings();
  EXPECT_EQ(WLine2PntCom.Width(), 100);  // without a settings value
  EXPECT_EQ(WLineContCom.Width(), 100);
  double v[6] = {0.05};
  WLine2PntCom.SetParam(v);
  EXPECT_EQ(WLine2PntCom.Width(), 100);
  v[0] = 0.06;
  WLine2PntCom.SetParam(v);
  EXPECT_EQ(WLine2PntCom.Width(), 0.06);
  EXPECT_EQ((*DRW_Param("Ｗ線", "interval"))[0], 0.06);
  EXPECT_EQ(WLineContCom.Width(), 100);  // each command its own
  char block[8];
  EXPECT_EQ(WLine2PntCom.SaveParams(block), 8);
  WLine2PntCom.Width() = 5;
  EXPECT_EQ(WLine2PntCom.LoadParams(block, 8), 8);
  EXPECT_EQ(WLine2PntCom.Width(), 0.06);
}

}  // namespace
