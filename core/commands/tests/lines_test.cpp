#include <string>

#include "core/api/command.h"
#include "core/commands/lines.h"
#include "core/commands/tests/viewfixture.h"

namespace {

using cmdtest::ViewTest;

class Lines : public ViewTest {};

TEST_F(Lines, TwoClicksMakeOneLinePrimAsOneUndoStep) {
  // The current colour and line style are the project's last ones.
  CAD_FileData& f = Current();
  CAD_ColorStruct c{};
  c.Id = 7;
  f.m_colors.Set(&c, f.m_colors.Count());
  ASSERT_GE(f.m_colors.SetCur(7), 0);
  CAD_LStyleStruct ls{};
  ls.Id = 9;
  f.m_lstyles.Set(&ls, f.m_lstyles.Count());
  ASSERT_GE(f.m_lstyles.SetCur(9), 0);
  ASSERT_TRUE(Starts(311, &TwoPointLineCom));
  EXPECT_TRUE(Shown(1420));
  Click(0, 0);
  EXPECT_TRUE(Shown(1421));
  Move(50, 20);
  EXPECT_GT(Current().CountRubber(), 0);  // the rubber band follows the pointer
  Click(100, 0);
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 1u);
  const CAD_PrimRec* p = Current().PrimAt(prims[0]);
  EXPECT_EQ(p->Layer, CurWindow->FindDrawLayer());
  EXPECT_EQ(p->Color, Current().m_colors.GetCur());
  EXPECT_EQ(p->Color, 7);
  EXPECT_EQ(p->LStyle, Current().m_lstyles.GetCur());
  EXPECT_EQ(p->LStyle, 9);
  auto els = Elements(prims[0]);
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].kind, 2);
  EXPECT_DOUBLE_EQ(els[0].v[0], 0);
  EXPECT_DOUBLE_EQ(els[0].v[1], 0);
  EXPECT_DOUBLE_EQ(els[0].v[2], 100);
  EXPECT_DOUBLE_EQ(els[0].v[3], 0);
  // The command stays for the next figure.
  EXPECT_EQ(CommandState.Command, &TwoPointLineCom);
  EXPECT_EQ(TwoPointLineCom.m_count, 0);
  // One undo takes the whole figure away.
  Menu(211);
  EXPECT_TRUE(LivePrims().empty());

  // Saved and loaded, the project holds the same line.
  Click(0, 0);
  Click(100, 0);
  std::string path = Win(dir_ + "/line.kmd");
  ASSERT_EQ(Current().SaveProjectFile(path.c_str()), 0);
  ASSERT_EQ(Current().LoadProjectFile(path.c_str(), 0), 0);
  prims = LivePrims();
  ASSERT_EQ(prims.size(), 1u);
  els = Elements(prims[0]);
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].kind, 2);
  EXPECT_DOUBLE_EQ(els[0].v[2], 100);
  EXPECT_DOUBLE_EQ(els[0].v[3], 0);
}

TEST_F(Lines, ASecondClickOnTheFirstPointIsRefused) {
  Menu(311);
  struct Case {
    const char* name;
    double x, y;
    bool inserted;
  } cases[] = {
      {"both within 1e-10", 0.5e-10, 0.5e-10, false},
      {"x exactly 1e-10 away", 1e-10 + 1e-12, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = LivePrims().size();
    cmdtest::Messages().clear();
    Click(0, 0);
    Click(c.x, c.y);
    EXPECT_EQ(LivePrims().size(), before + (c.inserted ? 1 : 0));
    EXPECT_EQ(Shown(1422), !c.inserted);
    if (!c.inserted) {
      EXPECT_EQ(TwoPointLineCom.m_count, 1);  // the first point stays
    }
    Key(2003);  // BackSpace starts over
  }
}

TEST_F(Lines, EscapeLeavesNoCommand) {
  Menu(311);
  Click(0, 0);
  Key(2002);
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_EQ(CAD_CommandState, 0);
  EXPECT_TRUE(Shown(1000));
  EXPECT_TRUE(LivePrims().empty());
}

TEST_F(Lines, AContinuousLineTakes999PointsInOnePrim) {
  ASSERT_TRUE(Starts(312, &PolyLineCom));
  for (int i = 0; i < 999; ++i) Click(i, (i % 2) * 10.0);
  EXPECT_EQ(PolyLineCom.m_count, 999);
  EXPECT_TRUE(CLI_IsTerminateButtonOpen());
  cmdtest::Messages().clear();
  Click(2000, 5);
  EXPECT_TRUE(Shown(1431));
  EXPECT_EQ(PolyLineCom.m_count, 999);
  Key(2012);  // End
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 1u);
  // The stored prim: one pen move and 998 lines.
  const CAD_PrimRec* p = Current().PrimAt(prims[0]);
  int moves = 0, lines = 0;
  for (LONG i = 0; i < p->PointCount; ++i) {
    CAD_PointRec r;
    ASSERT_EQ(Current().GetPointAt(0, p->PointStart + i, &r), 0);
    if (r.Code & POINT_MOVE) ++moves;
    if (r.Code & POINT_LINE) ++lines;
  }
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(lines, 998);
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  EXPECT_EQ(PolyLineCom.m_count, 0);
}

TEST_F(Lines, AContinuousLineOfOnePointInsertsNothing) {
  Menu(312);
  Click(10, 10);
  Key(2012);
  EXPECT_TRUE(LivePrims().empty());
  EXPECT_TRUE(Shown(1433));
  EXPECT_EQ(PolyLineCom.m_count, 1);  // the point stays
  // A click on the last point finishes; with one point it is refused too.
  Click(10, 10);
  EXPECT_TRUE(LivePrims().empty());
  Click(20, 10);
  Click(20, 10);
  EXPECT_EQ(LivePrims().size(), 1u);
  // BackSpace from two points to one closes the finish button; from one it starts over.
  Click(0, 0);
  Click(5, 0);
  ASSERT_TRUE(CLI_IsTerminateButtonOpen());
  Key(2003);
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  EXPECT_EQ(PolyLineCom.m_count, 1);
  Key(2003);
  EXPECT_EQ(PolyLineCom.m_count, 0);
}

TEST_F(Lines, AnInfiniteLineIsOneRay) {
  ASSERT_TRUE(Starts(323, &InfiniteLineCom));
  Click(0, 0);
  Click(0, 0);  // the same point is refused
  EXPECT_TRUE(LivePrims().empty());
  EXPECT_STREQ(ShellControl.GetErrorText(), "［無限線］無限線の終点が正しくありません。");
  Click(10, 10);
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 1u);
  auto els = Elements(prims[0]);
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].kind, 15);
}

TEST_F(Lines, ReturnTakesTheTypedPointAsAClick) {
  Menu(311);
  TwoPointLineCom.Return(0, 0);
  TwoPointLineCom.Tab(3, 3);  // Tab only moves the rubber band
  EXPECT_EQ(TwoPointLineCom.m_count, 1);
  EXPECT_EQ(TwoPointLineCom.Return(30, 40), 1);
  EXPECT_EQ(LivePrims().size(), 1u);
}

}  // namespace
