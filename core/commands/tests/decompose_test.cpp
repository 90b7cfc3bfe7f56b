// Prim decomposition through the drawing view: prims picked by click or by
// rectangle, taken back with Back Space, split at End.
#include <gtest/gtest.h>

#include <cstring>

#include "core/api/objects.h"
#include "core/commands/decompose.h"
#include "core/commands/tests/elementfixture.h"
#include "core/shell/shellcontrol.h"

namespace {

class Decompose : public cmdtest::ElementTest {
 protected:
  std::vector<char> KindsOf(LONG p) {
    std::vector<char> k;
    for (const Element& e : Elements(p))
      if (e.kind != 1) k.push_back(e.kind);
    return k;
  }
};

TEST_F(Decompose, EachElementBecomesAPrimOfItsOwnWithTheSourcesStyles) {
  const LONG rect = AddPolyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}});
  CAD_PrimRec* r = Current().PrimAt(rect);
  r->Color = kColor, r->LStyle = kLStyle;
  const LONG wide = AddPrim([](CAD_FileData& f) {
    for (int k = 0; k < 3; ++k) {
      f.DrawWLine(1000 + k * 100, 0, 1100 + k * 100, 0);
      f.DrawWLine(1000 + k * 100, 10, 1100 + k * 100, 10);
    }
  });
  const double sx[4] = {0, 50, 100, 150}, sy[4] = {500, 550, 500, 550};
  const LONG spline = AddPrim([&](CAD_FileData& f) { f.DrawSpline(4, sx, sy); });
  ASSERT_TRUE(Starts(240, &DecomposeCom));
  EXPECT_EQ(std::strcmp(ShellControl.GetShownPrompt(), "プリミティブを分解する要素を指定(複数可)。[F9]でﾓｰﾄﾞ変更。"), 0);
  Click(50, 0);
  Click(1150, 0);
  Click(50, 525);
  Click(50, 0);  // the same prim again is listed once
  EXPECT_EQ(DecomposeCom.m_prims.size(), 3u);
  EXPECT_EQ(DecomposeCom.m_pick, 3);
  Key(2012);
  std::vector<LONG> live = LivePrims();
  for (LONG p : {rect, wide, spline}) EXPECT_TRUE(Current().PrimAt(p)->Flags & PRIM_DELETE);
  // Four lines, three pairs of edges, one spline.
  ASSERT_EQ(live.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(KindsOf(live[i]), std::vector<char>{2});
    ExpectStyles(Current().PrimAt(live[i]), false);
  }
  for (int i = 4; i < 7; ++i) EXPECT_EQ(KindsOf(live[i]), (std::vector<char>{3, 3}));
  EXPECT_EQ(KindsOf(live[7]).front(), 13);
  EXPECT_EQ(KindsOf(live[7]).back(), 12);
  Undo();  // one step
  EXPECT_EQ(LivePrims().size(), 3u);
}

TEST_F(Decompose, OneBackSpaceTakesBackARectanglePickWhole) {
  for (int k = 0; k < 5; ++k) AddLine(0, k * 10.0, 100, k * 10.0);
  const LONG other = AddLine(0, 500, 100, 500);
  Menu(240);
  Click(50, 500);
  Key(1365);  // F9: by rectangle
  EXPECT_EQ(DecomposeCom.m_mode, 1);
  Click(-10, -5);
  Click(110, 45);
  EXPECT_EQ(DecomposeCom.m_prims.size(), 6u);
  Key(2003);
  ASSERT_EQ(DecomposeCom.m_prims.size(), 1u);
  EXPECT_EQ(DecomposeCom.m_prims[0], other);
  Key(1365);
  EXPECT_EQ(DecomposeCom.m_mode, 0);
}

TEST_F(Decompose, GroupMembershipStaysAndADimensionKeepsItsShownValue) {
  CAD_FileData& f = Current();
  const LONG group = CLI_CreateGroup(const_cast<char*>("G1"));
  ASSERT_GT(group, 0);
  const LONG dim = AddPrim([](CAD_FileData& g) {
    g.DrawLine(0, -10, 0, 0);
    g.DrawSunpoText(0, 0, 1000, 0, 500, 10, nullptr, 0, 0x42);  // no text of its own, as the commands make it
  });
  f.SetCurPrim(dim);
  f.SetGroupPrim(group);
  Menu(240);
  Click(500, 0);
  Key(2012);
  std::vector<LONG> live = LivePrims();
  ASSERT_EQ(live.size(), 3u);
  bool valueText = false;
  for (LONG p : live) {
    const CAD_PrimRec* r = f.PrimAt(p);
    EXPECT_TRUE(r->Flags & PRIM_GROUP);
    EXPECT_EQ(r->Owner, group);
    f.StartPrimData(p);
    double v[7];
    if (f.GetPrimData(v) == 7) valueText = std::strlen(f.GetPrimText()) > 0;
  }
  EXPECT_TRUE(valueText);
}

}  // namespace
