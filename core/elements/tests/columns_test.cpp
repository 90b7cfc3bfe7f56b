// Square, round and section columns placed by a press, a drag and a
// release, and square columns at every crossing of the grid axes.
#include <gtest/gtest.h>

#include "core/elements/columns.h"
#include "core/elements/tests/elementfixture.h"

namespace elmtest {
namespace {

class Columns : public ElementTest {};

TEST_F(Columns, ASquareColumnIsPushedToTheSideOfTheDrag) {
  Menu(501);
  EXPECT_EQ(SColPlaneCom.PresetLabel(1), "角柱１(X:500 Y:500 X寄:60 Y寄:60)");
  struct Case {
    double mx, my, x1, x2, y1, y2;
  } cases[] = {
      {0, 0, -250, 250, -250, 250},        // press and release at one point: centred
      {800, 0, -60, 440, -250, 250},       // pushed right past one size
      {-800, 800, -440, 60, -60, 440},     // up and to the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mx);
    const size_t before = OfType("TKMD:角柱（平面）").size();
    Step(0, 0);
    Drag(0, 0, c.mx, c.my);
    std::vector<ElementObject> cols = OfType("TKMD:角柱（平面）");
    ASSERT_EQ(cols.size(), before + 1);
    Box b = Extent(cols.back().prims[0]);
    EXPECT_NEAR(b.x1, c.x1, 1e-6);
    EXPECT_NEAR(b.x2, c.x2, 1e-6);
    EXPECT_NEAR(b.y1, c.y1, 1e-6);
    EXPECT_NEAR(b.y2, c.y2, 1e-6);
  }
  ElementObject c = OfType("TKMD:角柱（平面）").back();
  EXPECT_EQ(c.Attr("オブジェクト名").substr(0, 5), "SCOL:");
  EXPECT_EQ(c.Attr("Ｘ方向寸法"), "500");
  EXPECT_EQ(c.Attr("Ｙ方向寸法"), "500");
  EXPECT_EQ(c.Attr("Ｘ方向寄寸"), "60");
  EXPECT_EQ(c.Attr("Ｙ方向寄寸"), "60");
  // Turned by 90 degrees the drag is judged in the column's own axes.
  Type(0, 0, {{4, 90}}, false);
  Step(0, 0);
  Drag(0, 0, 0, 800);
  Box b = Extent(OfType("TKMD:角柱（平面）").back().prims[0]);
  EXPECT_NEAR(b.y1, -60, 1e-6);
  EXPECT_NEAR(b.y2, 440, 1e-6);
  // A size of 0 is not typed in; the preset item keeps the angle.
  Type(0, 0, {{0, 0}}, false);
  EXPECT_EQ(ELM_Setting("角柱個別(平面)", "param", 0), 500);
  EXPECT_EQ(SColPlaneCom.ShortCut(5003), 1);
  EXPECT_EQ(ELM_Setting("角柱個別(平面)", "param", 0), 700);
  EXPECT_EQ(ELM_Setting("角柱個別(平面)", "param", 4), 90);
}

TEST_F(Columns, RoundAndSectionColumns) {
  Menu(503);
  EXPECT_EQ(CColPlaneCom.PresetLabel(1), "丸柱１(直径:500 X寄:60 Y寄:60)");
  EXPECT_EQ(CAD_ParamBox.Shown(1), false);  // the second field carries nothing
  Step(0, 0);
  Drag(0, 0, 800, 0);
  Step(5000, 0);
  Drag(5000, 0, 4000, -1000);
  std::vector<ElementObject> round = OfType("TKMD:丸柱（平面）");
  ASSERT_EQ(round.size(), 2u);
  std::vector<Element> e = Elements(round[0].prims[0]);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, 4);
  EXPECT_NEAR(e[0].v[0], 190, 1e-6);
  EXPECT_NEAR(e[0].v[1], 0, 1e-6);
  EXPECT_NEAR(e[0].v[2], 250, 1e-6);
  e = Elements(round[1].prims[0]);
  EXPECT_NEAR(e[0].v[0], 5000 - 190, 1e-6);
  EXPECT_NEAR(e[0].v[1], -190, 1e-6);
  EXPECT_EQ(round[0].Attr("直径"), "500");

  SetMode(0);
  Menu(501);
  Type(0, 0, {{0, 500}, {1, 60}, {2, 100}, {3, -200}}, false);
  TwoPoints(0, 0, 0, 3000, 0, 3000);
  ElementObject s = OfType("TKMD:角柱（断面）").back();
  Box b = Extent(s.prims[0]);
  EXPECT_NEAR(b.x1, -250, 1e-6);
  EXPECT_NEAR(b.x2, 250, 1e-6);
  EXPECT_NEAR(b.y1, -100, 1e-6);
  EXPECT_NEAR(b.y2, 2800, 1e-6);
  EXPECT_EQ(s.Attr("オブジェクト名").substr(0, 4), "COL:");
  EXPECT_EQ(s.Attr("寸法"), "500");
  Type(0, 0, {{2, 0}, {3, 0}}, false);
  TwoPoints(1000, 0, 1000, 3000, 2000, 1500);  // pushed right of the line going up
  b = Extent(OfType("TKMD:角柱（断面）").back().prims[0]);
  EXPECT_NEAR(b.x1, 1000 - 60, 1e-6);
  EXPECT_NEAR(b.x2, 1000 + 440, 1e-6);
  Menu(503);  // the same command writes the round column's section type
  TwoPoints(3000, 0, 3000, 3000, 3000, 3000);
  EXPECT_EQ(OfType("TKMD:丸柱（断面）").size(), 1u);
}

TEST_F(Columns, BulkColumnsStandAtEveryCrossingInAxisOrder) {
  AnswerGrid("6000", "4000");
  Menu(525);
  MoveClick(0, 0);
  Menu(502);
  MoveClick(7000, 5000);
  Messages().clear();
  MoveClick(6500, 4500);  // a rectangle without a crossing
  EXPECT_TRUE(Shown(2024));
  EXPECT_EQ(SColBulkCom.m_step, 1);
  MoveClick(-1000, -1000);
  ASSERT_EQ(SColBulkCom.m_step, 2);
  const std::vector<std::pair<double, double>> expected = {{0, 0}, {0, 4000}, {6000, 0}, {6000, 4000}};
  EXPECT_EQ(SColBulkCom.m_points, expected);
  Step(0, 0);
  Drag(0, 0, 0, 0);
  std::vector<ElementObject> cols = OfType("TKMD:角柱（平面）");
  ASSERT_EQ(cols.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    Box b = Extent(cols[i].prims[0]);
    EXPECT_NEAR((b.x1 + b.x2) / 2, expected[i].first, 1e-6);
    EXPECT_NEAR((b.y1 + b.y2) / 2, expected[i].second, 1e-6);
    EXPECT_EQ(cols[i].Attr("Ｘ方向寸法"), "500");
  }
}

}  // namespace
}  // namespace elmtest
