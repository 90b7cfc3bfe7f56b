// Trimming through the drawing view: the cutting edge and the elements are
// picked with clicks, the finish button's End writes, Undo takes it back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/api/command.h"
#include "core/commands/tests/elementfixture.h"
#include "core/commands/trim.h"

namespace {

class Trim : public cmdtest::ElementTest {
 protected:
  void Start() {
    ASSERT_TRUE(Starts(223, &TrimCom));
  }
  // The prim's only element.
  Element Only(LONG prim) {
    std::vector<Element> e = Elements(prim);
    EXPECT_EQ(e.size(), 1u);
    return e.empty() ? Element{} : e[0];
  }
  // The live prims' first elements, in prim order.
  std::vector<Element> Firsts() {
    std::vector<Element> out;
    for (LONG p : LivePrims()) {
      std::vector<Element> e = Elements(p);
      if (!e.empty()) out.push_back(e[0]);
    }
    return out;
  }
};

TEST_F(Trim, CutsOnThePicksSideAndLengthensToTheEdgeWritingOnceAtEnd) {
  AddLine(500, -100, 500, 100);
  const LONG cut = AddLine(0, 0, 1000, 0);
  const LONG grow = AddLine(700, 20, 1000, 20);
  Start();
  Click(500, -80);  // the cutting edge
  EXPECT_TRUE(Shown(1311));
  Click(800, 0);
  Click(900, 20);
  EXPECT_TRUE(CLI_IsTerminateButtonOpen());
  EXPECT_EQ(TrimCom.m_count, 3);
  // Nothing is written before the finish.
  ExpectLine(Only(cut), 0, 0, 1000, 0);
  ExpectLine(Only(grow), 700, 20, 1000, 20);
  ASSERT_EQ(LivePrims().size(), 3u);

  Key(2012);  // End
  std::vector<Element> now = Firsts();
  ASSERT_EQ(now.size(), 3u);
  ExpectLine(now[0], 500, -100, 500, 100);
  ExpectLine(now[1], 1000, 0, 500, 0);
  ExpectLine(now[2], 500, 20, 1000, 20);
  EXPECT_EQ(TrimCom.m_count, 0);
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());

  // Both trims are one undo step.
  Undo();
  now = Firsts();
  ASSERT_EQ(now.size(), 3u);
  ExpectLine(now[1], 0, 0, 1000, 0);
  ExpectLine(now[2], 700, 20, 1000, 20);
}

TEST_F(Trim, RefusedPicksShowTheirMessageAndLeaveTheListAsItWas) {
  AddLine(500, -100, 500, 100);
  AddLine(600, -50, 600, 50);    // parallel to the edge
  AddLine(500, 150, 500, 400);   // on the edge's line, apart
  AddCircle(2000, 0, 100);       // a circle cannot be trimmed
  AddLine(0, 0, 1000, 0);
  Start();
  Click(500, -80);
  Click(800, 0);
  ASSERT_EQ(TrimCom.m_count, 2);
  struct Case {
    double x, y;
    DWORD message;
  };
  for (const Case& c : std::vector<Case>{{600, 40, 1319}, {500, 300, 1321}, {2100, 0, 1314}, {500, 90, 1313}}) {
    cmdtest::Messages().clear();
    Click(c.x, c.y);
    EXPECT_TRUE(Shown(c.message)) << c.message;
    EXPECT_EQ(TrimCom.m_count, 2) << c.message;
  }
  // A pick at nothing.
  cmdtest::Messages().clear();
  Click(3000, 3000);
  EXPECT_TRUE(Shown(1312));
}

TEST_F(Trim, CollinearOverlapAndConcentricArcAreRefused) {
  AddLine(0, 0, 0, 1000);
  AddLine(0, 500, 0, 1500);  // overlaps the edge's line
  Start();
  Click(0, 100);
  Click(0, 1400);
  EXPECT_TRUE(Shown(1320));
  EXPECT_EQ(TrimCom.m_count, 1);

  Key(2002);  // Escape
  AddCircle(5000, 0, 100);
  AddPrim([](CAD_FileData& f) { f.DrawArc(5000, 0, 200, 0.0, M_PI / 2, M_PI / 2); });
  Start();
  Click(5100, 0);
  cmdtest::Messages().clear();
  Click(5000 + 200 * std::cos(0.7), 200 * std::sin(0.7));
  EXPECT_TRUE(Shown(1322));
  EXPECT_EQ(TrimCom.m_count, 1);
}

TEST_F(Trim, AClosedRectangleIsRefusedAFanOutlineIsTrimmed) {
  AddLine(500, -100, 500, 2000);
  AddPolyline({{0, 0}, {1000, 0}, {1000, 100}, {0, 100}, {0, 0}});
  // A fan outline: centre (0, 1000), radius 1000, from 0 to 90 degrees.
  const LONG fan = AddPrim([](CAD_FileData& f) {
    f.DrawLine(0, 1000, 1000, 1000);
    f.DrawArc(0, 1000, 1000, 0.0, M_PI / 2, M_PI / 2);
    f.DrawLine(0, 2000, 0, 1000);
  });
  Start();
  Click(500, -80);
  Click(800, 0);
  EXPECT_TRUE(Shown(1315));
  EXPECT_EQ(TrimCom.m_count, 1);
  Click(800, 1000);  // the fan's first line
  EXPECT_EQ(TrimCom.m_count, 2);
  Key(2012);
  // The new prim keeps the arc and the last line as they were.
  std::vector<LONG> live = LivePrims();
  std::vector<Element> e = Elements(live.back());
  ASSERT_EQ(e.size(), 3u);
  ExpectLine(e[0], 1000, 1000, 500, 1000);
  EXPECT_EQ(e[1].kind, 5);
  EXPECT_NEAR(e[1].v[2], 1000, kTol);
  ExpectLine(e[2], 0, 2000, 0, 1000);
  EXPECT_NE(live.back(), fan);
}

TEST_F(Trim, ADoubleLineTrimsAndBacksOutBothLines) {
  AddLine(500, -100, 500, 100);
  AddPrim([](CAD_FileData& f) {
    f.DrawWLine(0, -10, 1000, -10);
    f.DrawWLine(0, 10, 1000, 10);
  });
  Start();
  Click(500, -80);
  Click(800, 10);  // the second line of the pair
  ASSERT_EQ(TrimCom.m_count, 3);
  EXPECT_EQ(TrimCom.m_list[1].Element, 0);
  EXPECT_EQ(TrimCom.m_list[2].Element, 0);
  Key(2003);  // BackSpace takes both records back
  EXPECT_EQ(TrimCom.m_count, 1);
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  Key(2003);  // and then the cutting edge
  EXPECT_EQ(TrimCom.m_count, 0);
  EXPECT_TRUE(Shown(1310));

  Click(500, -80);
  Click(200, -10);
  Key(2012);
  std::vector<Element> e = Elements(LivePrims().back());
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].kind, 3);
  EXPECT_NEAR(e[0].v[0], 0, kTol);
  EXPECT_NEAR(e[0].v[2], 500, kTol);
  EXPECT_NEAR(e[1].v[2], 500, kTol);
  EXPECT_NEAR(e[1].v[1], 10, kTol);
}

TEST_F(Trim, ARetrimReplacesTheEarlierResultAndAFailedOneRestoresIt) {
  AddLine(500, -100, 500, 2000);
  // A polyline with one segment crossing the edge and one parallel to it.
  AddPolyline({{0, 0}, {1000, 0}, {1000, 300}, {900, 300}});
  Start();
  Click(500, -80);
  Click(800, 0);
  ASSERT_EQ(TrimCom.m_count, 2);
  Click(200, 0);  // the same segment, the other side
  EXPECT_EQ(TrimCom.m_count, 2);
  EXPECT_NEAR(TrimCom.m_list[1].V[0], 0, kTol);
  EXPECT_NEAR(TrimCom.m_list[1].V[2], 500, kTol);
  cmdtest::Messages().clear();
  Click(1000, 200);  // the parallel segment of the same prim fails
  EXPECT_TRUE(Shown(1319));
  ASSERT_EQ(TrimCom.m_count, 2);
  EXPECT_EQ(TrimCom.m_list[1].Element, 0);
  EXPECT_NEAR(TrimCom.m_list[1].V[2], 500, kTol);
  Click(950, 300);  // the last segment, lengthened to the edge
  EXPECT_EQ(TrimCom.m_count, 2);
  Key(2012);
  std::vector<Element> e = Elements(LivePrims().back());
  ASSERT_EQ(e.size(), 3u);
  ExpectLine(e[0], 0, 0, 1000, 0);  // written unchanged
  ExpectLine(e[1], 1000, 0, 1000, 300);
  ExpectLine(e[2], 1000, 300, 500, 300);
}

TEST_F(Trim, TheHundredthTrimIsTakenTheNextIsRefused) {
  AddLine(500, -100, 500, 101 * 50.0);
  for (int i = 0; i < 101; ++i) AddLine(0, 50.0 * (i + 1), 1000, 50.0 * (i + 1));
  Start();
  Click(500, -80);
  for (int i = 0; i < 100; ++i) Click(800, 50.0 * (i + 1));
  EXPECT_EQ(TrimCom.m_count, 101);
  cmdtest::Messages().clear();
  Click(800, 50.0 * 101);
  EXPECT_TRUE(Shown(1324));
  EXPECT_EQ(TrimCom.m_count, 101);
}

TEST_F(Trim, AnEdgeAloneWritesNothingAndARightClickDropsTheRun) {
  AddLine(500, -100, 500, 100);
  const LONG line = AddLine(0, 0, 1000, 0);
  Start();
  Click(500, -80);
  EXPECT_EQ(TrimCom.Term(), 1);
  EXPECT_EQ(TrimCom.m_count, 0);
  Click(500, -80);
  Click(800, 0);
  cmdtest::TargetX() = 0, cmdtest::TargetY() = 0;
  At(50, 50, WM_RBUTTONDOWN, MK_RBUTTON);
  At(50, 50, WM_RBUTTONUP);
  EXPECT_EQ(TrimCom.m_count, 0);
  ExpectLine(Only(line), 0, 0, 1000, 0);
  EXPECT_EQ(LivePrims().size(), 2u);
}

}  // namespace
