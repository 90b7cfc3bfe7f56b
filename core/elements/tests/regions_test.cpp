// Partial regions: closed outlines picked and made one region with its area,
// classification and label through the region dialog; dissolved again.
#include <gtest/gtest.h>

#include "core/api/drawing.h"
#include "core/elements/regions.h"
#include "core/elements/tests/elementfixture.h"

namespace elmtest {
namespace {

class Regions : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    script::Reset();
  }
  void Answer(const char* division, const char* floor, const char* room, bool subtract = false) {
    std::string d = division, f = floor, r = room;
    script::OnDialog("SET_AREAR3", [=](HWND h) {
      SetDlgItemTextA(h, 101, d.c_str());
      SetDlgItemTextA(h, 102, f.c_str());
      SetDlgItemTextA(h, 103, r.c_str());
      if (subtract) SendMessageA(GetDlgItem(h, 202), BM_CLICK, 0, 0);
      script::PressButton(h, 1);
    });
  }
  LONG Rect(double x1, double y1, double x2, double y2) {
    return AddPolyline({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
  }
};

TEST_F(Regions, TwoRoomsMakeOneRegionWithItsAreaAndLabel) {
  Rect(0, 0, 1000, 2000);
  Rect(2000, 0, 5000, 1000);
  Menu(563);
  EXPECT_EQ(CommandState.Command, &AreaCom);
  MoveClick(0, 1000);
  MoveClick(0, 1000);  // the same outline again
  EXPECT_TRUE(Shown(2332));
  MoveClick(3500, 1000);
  EXPECT_EQ(AreaCom.Chosen().size(), 2u);
  Answer("A", "", "B");
  EXPECT_EQ(AreaCom.Term(), 1);
  std::vector<ElementObject> r = OfType("TKMD:部分領域");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Attr("オブジェクト名").substr(0, 5), "AREA:");
  EXPECT_EQ(r[0].Attr("面積"), "5");
  EXPECT_EQ(r[0].Attr("区分"), "A");
  EXPECT_EQ(r[0].Attr("部屋"), "B");
  EXPECT_EQ(r[0].Attr("面積計算方法"), "加算");
  ASSERT_EQ(r[0].prims.size(), 3u);
  const std::vector<Element> label = Elements(r[0].prims[2]);
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0].kind, 7);
  Current().StartPrimData(r[0].prims[2]);
  double v[10];
  Current().GetPrimData(v);
  EXPECT_STREQ(Current().GetPrimText(), "A\r\nB");
  EXPECT_NEAR(v[0], 2500, 1e-6);  // the centre of the two outlines' extent
  EXPECT_NEAR(v[1], 1000, 1e-6);

  // Dissolved: the label goes, the outlines are free prims again.
  Menu(564);
  MoveClick(0, 1000);
  EXPECT_TRUE(OfType("TKMD:部分領域").empty());
  EXPECT_EQ(LivePrims().size(), 2u);
  for (LONG p : LivePrims()) EXPECT_LT(Current().PrimAt(p)->Owner, 1);
}

TEST_F(Regions, OutlinesThatCannotBeARegion) {
  // An outline of a wall, an open line.
  ELM_Setting("壁", "param", 0) = 150;
  Menu(505);
  TwoPoints(0, 0, 3000, 0, 3000, 0);
  AddLine(0, 3000, 2000, 3000);
  Menu(563);
  MoveClick(1500, 75);
  EXPECT_TRUE(Shown(2331));
  Messages().clear();
  MoveClick(1000, 3000);
  EXPECT_TRUE(Shown(2331));
  EXPECT_TRUE(AreaCom.Chosen().empty());
  EXPECT_EQ(AreaCom.Term(), 0) << "nothing chosen, nothing made";
  // A cancelled dialog leaves the outlines free; no label without texts;
  // the method "減算" when chosen.
  Rect(0, 5000, 1000, 6000);
  MoveClick(0, 5500);
  script::OnDialog("SET_AREAR3", [](HWND h) { script::PressButton(h, 2); });
  AreaCom.Term();
  EXPECT_TRUE(OfType("TKMD:部分領域").empty());
  MoveClick(0, 5500);
  Answer("", "", "", true);
  AreaCom.Term();
  std::vector<ElementObject> r = OfType("TKMD:部分領域");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].prims.size(), 1u);
  EXPECT_EQ(r[0].Attr("面積計算方法"), "減算");
  EXPECT_EQ(r[0].Attr("面積"), "1");
  // Clicking what is no region's.
  Menu(564);
  MoveClick(1000, 3000);
  EXPECT_TRUE(Shown(2336));
  EXPECT_EQ(ELM_RegionLabel("A", "1F", ""), "A\r\n1F");
}

}  // namespace
}  // namespace elmtest
