// The grid placed from its spans, single axes with their marks, the
// grid-axis store and the auxiliary line.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>

#include "core/elements/auxline.h"
#include "core/elements/axes.h"
#include "core/elements/axisdata.h"
#include "core/elements/tests/elementfixture.h"

namespace elmtest {
namespace {

class Axes : public ElementTest {
 protected:
  // The prims of no object (the dimension chains and their lines).
  std::vector<LONG> LoosePrims() {
    std::vector<LONG> out;
    for (LONG p : LivePrims())
      if (Current().PrimAt(p)->Owner <= 0) out.push_back(p);
    return out;
  }
};

TEST_F(Axes, TheGridPlacesItsAxesMarksAndDimensions) {
  AnswerGrid("6000,6000", "4000", 1, 1);
  Menu(525);
  EXPECT_EQ(AxisData.CountX(), 2);
  EXPECT_EQ(AxisData.CountXMark(), 3);
  EXPECT_EQ(CommandState.Command, &AxisBundleCom);
  MoveClick(0, 0);
  std::vector<ElementObject> axes = OfType("TKMD:通り芯");
  ASSERT_EQ(axes.size(), 5u);
  // Horizontal axes first, from x -500 to 12500; then the vertical ones
  // from y -500 to 4500.
  const double ys[2] = {0, 4000}, xs[3] = {0, 6000, 12000};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    std::vector<Segment> line = Lines(axes[i].prims[0]);
    ASSERT_EQ(line.size(), 1u);
    if (i < 2) {
      EXPECT_NEAR(line[0].y1, ys[i], 1e-6);
      EXPECT_NEAR(line[0].x1, -500, 1e-6);
      EXPECT_NEAR(line[0].x2, 12500, 1e-6);
      EXPECT_EQ(axes[i].Attr("通り芯方向"), "Ｙ方向");
      EXPECT_EQ(axes[i].Attr("通り符号"), i == 0 ? "Y1" : "Y2");
    } else {
      EXPECT_NEAR(line[0].x1, xs[i - 2], 1e-6);
      EXPECT_NEAR(line[0].y1, -500, 1e-6);
      EXPECT_NEAR(line[0].y2, 4500, 1e-6);
      EXPECT_EQ(axes[i].Attr("通り芯方向"), "Ｘ方向");
    }
    EXPECT_EQ(axes[i].Attr("オブジェクト名").substr(0, 5), "AXIS:");
  }
  // The left side of the horizontal axes: the leader from -532.5 to
  // -542.5 and the mark at -546.5.
  std::vector<Segment> leader = Lines(axes[0].prims[1]);
  ASSERT_EQ(leader.size(), 1u);
  EXPECT_NEAR(leader[0].x1, -532.5, 1e-9);
  EXPECT_NEAR(leader[0].x2, -542.5, 1e-9);
  std::vector<Element> mark = Elements(axes[0].prims[2]);
  ASSERT_FALSE(mark.empty());
  EXPECT_EQ(mark[0].kind, 7);
  EXPECT_NEAR(mark[0].v[0], -546.5, 1e-9);
  // The overall dimension at x -522.5 with extension lines to -525; one Y
  // span draws no span chain.
  int dimensions = 0, extensions = 0;
  for (LONG p : LoosePrims())
    for (const Element& e : Elements(p)) {
      if (e.kind == 8 && std::fabs(e.v[0] + 522.5) < 1e-9) ++dimensions;
      if (e.kind == 2 && std::fabs(e.v[0] + 502.5) < 1e-9 && std::fabs(e.v[2] + 525) < 1e-9) ++extensions;
    }
  EXPECT_EQ(dimensions, 1);
  EXPECT_EQ(extensions, 2);
  // Placed once: further clicks do nothing until it starts again.
  MoveClick(50000, 0);
  EXPECT_EQ(OfType("TKMD:通り芯").size(), 5u);
}

// Axes the store has no mark for get an empty text; the store's lists are
// never read past their end.
TEST_F(Axes, AxesWithoutAMarkGetAnEmptyText) {
  AxisData.AddX(6000);
  AxisData.AddY(4000);
  AxisData.AddYMark("Y1");
  ASSERT_EQ(DRW_StartCommand(&AxisBundleCom, 525), 1);
  MoveClick(0, 0);
  std::vector<ElementObject> axes = OfType("TKMD:通り芯");
  ASSERT_EQ(axes.size(), 4u);
  EXPECT_EQ(axes[0].Attr("通り符号"), "Y1");
  for (int i = 1; i < 4; ++i) EXPECT_EQ(axes[i].Attr("通り符号"), "") << i;
}

TEST_F(Axes, ASingleAxisWithItsMarksAtBothEnds) {
  auto answer = [](const char* mark, const char* side) {
    std::string m = mark;
    const int s = std::atoi(side);
    script::OnDialog("AXIS_INDV_MARK_EDIT", [=](HWND d) {
      SetDlgItemTextA(d, 1123, m.c_str());
      script::PressButton(d, 1124 + s);
      script::PressButton(d, 1);
    });
  };
  ELM_Setting("通り芯(個別)", "param", 0) = 0;
  Menu(524);
  answer("X1", "3");
  MoveClick(0, 0);
  MoveClick(0, 8000);
  std::vector<ElementObject> axes = OfType("TKMD:通り芯");
  ASSERT_EQ(axes.size(), 1u);
  ASSERT_EQ(axes[0].prims.size(), 3u);
  EXPECT_EQ(axes[0].Attr("通り芯方向"), "Ｘ方向");
  EXPECT_EQ(axes[0].Attr("通り符号"), "X1");
  const double ys[2] = {-4, 8004};
  for (int end = 0; end < 2; ++end) {
    std::vector<Element> e = Elements(axes[0].prims[1 + end]);
    bool circle = false;
    for (const Element& el : e)
      if (el.kind == 4) {
        circle = true;
        EXPECT_NEAR(el.v[0], 0, 1e-9);
        EXPECT_NEAR(el.v[1], ys[end], 1e-9);
        EXPECT_NEAR(el.v[2], 4, 1e-9);
      }
    EXPECT_TRUE(circle);
  }
  // Right to left with the mark on the left: it sits at (-4, 0).
  answer("Y1", "1");
  MoveClick(6000, 0);
  MoveClick(0, 0);
  axes = OfType("TKMD:通り芯");
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(axes[1].Attr("通り芯方向"), "Ｙ方向");
  std::vector<Element> e = Elements(axes[1].prims[1]);
  ASSERT_EQ(e.back().kind, 4);
  EXPECT_NEAR(e.back().v[0], -4, 1e-9);
  // An empty mark draws the line alone.
  answer("", "3");
  MoveClick(0, 9000);
  MoveClick(1000, 9000);
  axes = OfType("TKMD:通り芯");
  ASSERT_EQ(axes.size(), 3u);
  EXPECT_EQ(axes[2].prims.size(), 1u);
  EXPECT_EQ(axes[2].Attr("通り符号"), "");
  // A cancelled mark dialog waits for the second point again.
  script::OnDialog("AXIS_INDV_MARK_EDIT", [](HWND d) { script::PressButton(d, 2); });
  MoveClick(0, 10000);
  MoveClick(1000, 10000);
  EXPECT_EQ(AxisIndvCom.m_step, 1);
  EXPECT_EQ(OfType("TKMD:通り芯").size(), 3u);
}

TEST_F(Axes, TheStoreKeepsMarksWholeOnCharacterBoundaries) {
  CAD_AxisData store;
  EXPECT_EQ(store.CountX() + store.CountXMark() + store.GetXMarkPos(), 0);
  EXPECT_STREQ(store.GetLastMark(), "");
  EXPECT_STREQ(store.AddXMark("ABCDEFGHI"), "ABCDEFGHI");  // nine bytes: whole
  EXPECT_STREQ(store.AddXMark("ABCDEFGHIJK"), "ABCDEFGHI");
  EXPECT_STREQ(store.AddXMark("ABCD通り芯"), "ABCD通り");  // never half a character
  for (int i = 0; i < 250; ++i) store.AddY(i);
  std::vector<double> ys(250);
  store.GetY(ys.data());
  EXPECT_EQ(ys[249], 249);
  store.ClearX();
  EXPECT_EQ(store.CountXMark(), 3);
}

TEST_F(Axes, TheAuxiliaryLineBetweenPointsOrAtTheOffset) {
  ELM_Setting("補助線", "param", 0) = 0;
  Menu(523);
  MoveClick(0, 0);
  Messages().clear();
  MoveClick(0, 0);
  EXPECT_TRUE(Shown(2233));
  MoveClick(1000, 0);
  std::vector<ElementObject> lines = OfType("TKMD:補助線");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Attr("オブジェクト名").substr(0, 5), "HOJO:");

  ELM_Setting("補助線", "param", 0) = 500;
  Menu(523);
  MoveClick(500, 0);  // picks the line just drawn
  EXPECT_EQ(AuxLineCom.m_step, 1);
  MoveClick(300, 800);
  MoveClick(900, 900);
  lines = OfType("TKMD:補助線");
  ASSERT_EQ(lines.size(), 2u);
  std::vector<Segment> s = Lines(lines[1].prims[0]);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_NEAR(s[0].x1, 300, 1e-6);
  EXPECT_NEAR(s[0].y1, 500, 1e-6);
  EXPECT_NEAR(s[0].x2, 900, 1e-6);
  EXPECT_NEAR(s[0].y2, 500, 1e-6);
  // Below the picked line it lies at y -500; typing 0 with Tab changes mode.
  MoveClick(500, 0);
  MoveClick(300, -800);
  MoveClick(900, -900);
  s = Lines(OfType("TKMD:補助線").back().prims[0]);
  EXPECT_NEAR(s[0].y1, -500, 1e-6);
  Messages().clear();
  Type(0, 0, {{0, 0}}, false);
  EXPECT_TRUE(Shown(2230));  // the free mode's first prompt
  EXPECT_EQ(AuxLineCom.m_step, 0);
}

}  // namespace
}  // namespace elmtest
