// The painting order: 425 brings the selected prims to the front, 426 puts
// the prims overlapping a selected one after it; one undo restores the
// order, and with nothing to move the project stays unchanged.
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/selection.h"
#include "core/commands/lines.h"
#include "core/commands/tests/figurefixture.h"

namespace {

using cmdtest::FigureTest;

class FillOrder : public FigureTest {
 protected:
  // The first vertex of each live prim, in painting order: it tells the
  // figures apart after they were re-inserted.
  std::vector<double> OrderByFirstX() {
    std::vector<double> out;
    for (LONG p : LivePrims()) {
      auto e = Elements(p);
      out.push_back(e.empty() ? -1 : e[0].v[0]);
    }
    return out;
  }
  int Edited() {
    int flag = -1;
    CLI_GetEditFlag(&flag);
    return flag;
  }
};

TEST_F(FillOrder, FrontPutsTheSelectedLastAndOneUndoRestores) {
  AddPolygon({{0, 0}, {100, 0}, {100, 100}});
  LONG b = AddPolygon({{10, 0}, {110, 0}, {110, 100}});
  LONG c = AddPolygon({{20, 0}, {120, 0}, {120, 100}});
  AddPolygon({{30, 0}, {130, 0}, {130, 100}});
  Menu(311);  // undo works under a running command
  CLI_SelectPrim(c, SELECT_REPLACE);
  CLI_SelectPrim(b, SELECT_ADD);
  Menu(425);
  EXPECT_EQ(OrderByFirstX(), (std::vector<double>{0, 30, 20, 10}));  // in the order the selection lists them
  EXPECT_EQ(CommandState.Command, &TwoPointLineCom);                 // a one-step command
  Menu(211);
  EXPECT_EQ(OrderByFirstX(), (std::vector<double>{0, 10, 20, 30}));
}

TEST_F(FillOrder, FrontWithNothingSelectedLeavesTheProjectUnchanged) {
  AddPolygon({{0, 0}, {100, 0}, {100, 100}});
  CLI_SetEditFlag(0);
  const LONG count = CLI_CountPrim();
  Menu(425);
  EXPECT_EQ(CLI_CountPrim(), count);
  EXPECT_EQ(Edited(), 0);
}

TEST_F(FillOrder, BackMovesWhatOverlapsTheSelectedAfterIt) {
  LONG line = AddLine(-50, 50, 150, 50);                              // crosses the fill
  AddPolygon({{500, 0}, {600, 0}, {600, 100}});                       // apart
  LONG hatch = AddPolygon({{20, 20}, {80, 20}, {80, 80}, {20, 80}});  // inside it
  LONG fill = AddPolygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  (void)line, (void)hatch;
  Menu(311);
  CLI_SelectPrim(fill, SELECT_REPLACE);
  Menu(426);
  // The fill is painted first of the three, the other two over it.
  EXPECT_EQ(OrderByFirstX(), (std::vector<double>{500, 0, -50, 20}));
  Menu(211);
  EXPECT_EQ(OrderByFirstX(), (std::vector<double>{-50, 500, 20, 0}));
  // A prim that overlaps nothing changes nothing.
  CLI_SetEditFlag(0);
  const LONG count = CLI_CountPrim();
  CLI_SelectPrim(LivePrims()[1], SELECT_REPLACE);  // the one apart
  Menu(426);
  EXPECT_EQ(CLI_CountPrim(), count);
  EXPECT_EQ(Edited(), 0);
}

TEST_F(FillOrder, TheRunningCommandComesBackWaitingForItsFirstPoint) {
  LONG p = AddPolygon({{0, 0}, {100, 0}, {100, 100}});
  Menu(311);
  Click(0, 0);
  CLI_SelectPrim(p, SELECT_REPLACE);
  Menu(425);
  EXPECT_EQ(CommandState.Command, &TwoPointLineCom);
  EXPECT_EQ(TwoPointLineCom.m_count, 0);
}

}  // namespace
