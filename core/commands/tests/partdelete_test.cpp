// Partial delete through the drawing view: the element picked at the first
// point, the pointer moved to the second, clicks to fix and confirm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/commands/partdelete.h"
#include "core/commands/tests/elementfixture.h"

namespace {

class PartDelete : public cmdtest::ElementTest {
 protected:
  // Pick at a, the pointer to b, fix it, confirm.
  void Remove(double ax, double ay, double bx, double by) {
    PickAndDrag(229, PartDeleteCom, ax, ay, bx, by);
    if (HasFatalFailure()) return;
    ASSERT_EQ(PartDeleteCom.m_step, 2);
    Click(bx, by);
  }
};

TEST_F(PartDelete, ALinesMiddleLeavesTwoPiecesAnEndOneAndTheWholeLengthNothing) {
  AddLine(0, 0, 100, 0);
  Remove(30, 5, 60, -5);
  std::vector<Element> d = Shapes(LivePrims().back());
  ASSERT_EQ(d.size(), 2u);
  ExpectLine(d[0], 0, 0, 30, 0);
  ExpectLine(d[1], 60, 0, 100, 0);
  Undo();
  ASSERT_EQ(Shapes(LivePrims().back()).size(), 1u);
  // Beyond the end the second point stays at that end.
  Remove(30, 0, 500, 0);
  d = Shapes(LivePrims().back());
  ASSERT_EQ(d.size(), 1u);
  ExpectLine(d[0], 0, 0, 30, 0);
  Remove(0, 0, 40, 0);
  EXPECT_TRUE(LivePrims().empty());
}

TEST_F(PartDelete, ACircleBecomesTheArcLeftAfterTheCounterClockwiseRun) {
  AddCircle(0, 0, 100);
  Remove(100, 0, 0, 100);  // from 0° to 90°
  std::vector<Element> d = Shapes(LivePrims().back());
  ASSERT_EQ(d.size(), 1u);
  ExpectArc(d[0], 0, 0, 100, 1.570796327, 0);
  EXPECT_NEAR(d[0].v[5], 3 * 1.570796327, 1e-6);
}

TEST_F(PartDelete, OnAnArcAcrossZeroTheClockwiseSecondPointRemovesWhatLiesBetween) {
  // The arc from 300° to 60° round (0, 0).
  const double s = 300 / 360.0 * 6.283185307, e = 60 / 360.0 * 6.283185307;
  AddPrim([&](CAD_FileData& f) { f.DrawArc(0, 0, 100, s, e, 120 / 360.0 * 6.283185307); });
  const double a = 30 / 360.0 * 6.283185307, b = 330 / 360.0 * 6.283185307;
  // First point at 30°, second at 330°: clockwise across 0.
  Remove(100 * std::cos(a), 100 * std::sin(a), 100 * std::cos(b), 100 * std::sin(b));
  std::vector<Element> d = Shapes(LivePrims().back());
  ASSERT_EQ(d.size(), 2u);
  ExpectArc(d[0], 0, 0, 100, s, b);
  ExpectArc(d[1], 0, 0, 100, a, e);
}

TEST_F(PartDelete, AnEllipseBecomesAnEllipticArcStartingWhereTheRemovalEnds) {
  AddPrim([](CAD_FileData& f) { f.DrawEllipse(0, 0, 200, 0, 0.6); });
  Remove(200, 0, 0, 160);
  std::vector<Element> d = Shapes(LivePrims().back());
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].kind, 11);
  EXPECT_NEAR(d[0].v[4], 1.570796327, 1e-6);
  EXPECT_NEAR(d[0].v[5], 3 * 1.570796327, 1e-6);
}

TEST_F(PartDelete, ARemovalWithoutSizeIsRefusedAndTheRestOfThePrimIsKept) {
  const LONG p = AddPrim([](CAD_FileData& f) {
    f.DrawLine(0, 0, 100, 0);
    f.DrawText(0, 50, 0, "ABC", 0x11);
    f.DrawSunpoText(0, 100, 100, 100, 50, 110, nullptr, 0, 0x42);
  });
  Menu(229);
  Click(50, 0);
  Click(50, 0);
  EXPECT_TRUE(Shown(1375));
  EXPECT_EQ(PartDeleteCom.m_step, 1);
  Step(80, 0);
  Click(80, 0);
  Click(80, 0);
  std::vector<Element> d = Shapes(LivePrims().back());
  EXPECT_NE(LivePrims().back(), p);
  // The two pieces, the text with its own text, the dimension with its value.
  ASSERT_EQ(d.size(), 5u);
  ExpectLine(d[0], 0, 0, 50, 0);
  ExpectLine(d[1], 80, 0, 100, 0);
  EXPECT_EQ(d[2].kind, 7);
  EXPECT_EQ(d[3].kind, 8);
  EXPECT_EQ(d[4].kind, 7);
  CAD_FileData& f = Current();
  f.StartPrimData(LivePrims().back());
  double v[7];
  int texts = 0;
  for (char k; (k = f.GetPrimData(v)) != 0;)
    if (k == 7 && texts++ == 0) {
      EXPECT_STREQ(f.GetPrimText(), "ABC");
    }
  Menu(229);
  Click(1000, 1000);  // nothing there
  EXPECT_TRUE(Shown(1372));
}

TEST_F(PartDelete, ADoubleLineKeepsItsMitredCornerBesideTheCut) {
  AddPrim([](CAD_FileData& f) {
    f.DrawWLine(0, 5, 95, 5);
    f.DrawWLine(0, -5, 105, -5);
    f.DrawWLine(95, 5, 95, 100);
    f.DrawWLine(105, -5, 105, 100);
  });
  Remove(95, 40, 95, 60);  // the middle of the upright segment
  std::vector<Element> d = Shapes(LivePrims().back());
  ASSERT_EQ(d.size(), 6u);
  for (const Element& e : d) EXPECT_EQ(e.kind, 3);
  // The flat segment still ends at the mitre; the upright one is in two.
  auto has = [&](double x1, double y1, double x2, double y2) {
    for (const Element& e : d)
      if (std::hypot(e.v[0] - x1, e.v[1] - y1) < 1e-6 && std::hypot(e.v[2] - x2, e.v[3] - y2) < 1e-6) return true;
    return false;
  };
  EXPECT_TRUE(has(0, 5, 95, 5));
  EXPECT_TRUE(has(0, -5, 105, -5));
  EXPECT_TRUE(has(95, 5, 95, 40));
  EXPECT_TRUE(has(105, -5, 105, 40));
  EXPECT_TRUE(has(95, 60, 95, 100));
  EXPECT_TRUE(has(105, 60, 105, 100));
}

}  // namespace
