// The element types every project holds, and the dispatcher that starts
// the element commands from their menu ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/quietproject.h"
#include "core/commands/trace.h"
#include "core/elements/catalogue.h"
#include "core/elements/dispatch.h"
#include "core/elements/straight.h"
#include "core/elements/columns.h"
#include "core/elements/tests/elementfixture.h"
#include "platform/user/script.h"

namespace elmtest {
namespace {

// One object type as read back through the CLI calls, with its attribute names kept in index
// order.
struct TypeRow {
  short id;
  std::string name;
  std::vector<std::string> system, user;
};

// Walks the registered types by first asking for their number and then fetching one per pass. A
// failed fetch ends the walk early, so the result can be shorter than that number; callers check
// the size before they index into it.
std::vector<TypeRow> Types() {
  std::vector<TypeRow> out;
  const LONG n = CLI_StartObjectType();
  for (LONG i = 0; i < n; ++i) {
    TypeRow r{};
    char name[256] = {};
    if (CLI_GetObjectType(&r.id, name) != 0) break;
    r.name = name;
    // Attribute numbers start at 1 and no count is asked for: the first nonzero return ends the
    // list. Attribute k therefore lands at index k - 1.
    for (short k = 1;; ++k) {
      char a[256] = {};
      if (CLI_GetSystemAttTypeName(r.id, k, a) != 0) break;
      r.system.push_back(a);
    }
    for (short k = 1;; ++k) {
      char a[256] = {};
      if (CLI_GetUserAttTypeName(r.id, k, a) != 0) break;
      r.user.push_back(a);
    }
    out.push_back(r);
  }
  return out;
}

class Catalogue : public ElementTest {};

TEST_F(Catalogue, ANewProjectHoldsTheFortyTypesInCatalogueOrderOnce) {
  ASSERT_GE(QPR_NewProjectQuiet(), 0);
  std::vector<TypeRow> types = Types();
  // Asserted rather than expected, because the loop and the fixed indices below would read past a
  // shorter list.
  ASSERT_EQ(types.size(), 40u);
  const std::vector<CAD_ElementKind>& kinds = ELM_Catalogue();
  for (size_t i = 0; i < 40; ++i) {
    SCOPED_TRACE(kinds[i].Name);
    // Ids are one-based and the vector is zero-based: types[12] has id 13.
    EXPECT_EQ(types[i].id, static_cast<short>(i + 1));
    EXPECT_EQ(types[i].name, std::string("TKMD:") + kinds[i].Name);
    ASSERT_EQ(types[i].system.size(), kinds[i].Attrs.size());
    EXPECT_EQ(types[i].system[0], "TKMD:オブジェクト名");
    for (size_t k = 0; k < kinds[i].Attrs.size(); ++k)
      EXPECT_EQ(types[i].system[k], std::string("TKMD:") + kinds[i].Attrs[k].Name);
    EXPECT_EQ(types[i].user, std::vector<std::string>{"TKMD:属性"});
  }
  EXPECT_EQ(types[36].name, "TKMD:円弧ＦＩＸ窓（平面）");
  EXPECT_EQ(types[12].name, "TKMD:階段（平面）");
  EXPECT_EQ(types[12].system.size(), 16u);
  // The arc wall in section has the plan arc wall's ten names; the arc
  // beam its own eleven.
  EXPECT_EQ(types[32].system.size(), 10u);
  EXPECT_EQ(types[33].system, types[32].system);
  EXPECT_EQ(types[31].system.size(), 11u);

  // Registering again, as every open does, adds nothing.
  ELM_RegisterElementTypes();
  // A repeated registration would show here as more than 40 types or as longer attribute lists
  // than in the first reading.
  std::vector<TypeRow> again = Types();
  ASSERT_EQ(again.size(), 40u);
  for (size_t i = 0; i < 40; ++i) {
    EXPECT_EQ(again[i].system, types[i].system);
    EXPECT_EQ(again[i].user, types[i].user);
  }
}

TEST_F(Catalogue, CountsAndPrefixLengths) {
  // Pairs of type id and expected count. The count is not always the length of the registered
  // list: id 32 gives 1, while types[31] in the test above holds 11 names. Ids without an entry,
  // zero and negative ones included, give 0.
  const std::pair<int, int> counts[] = {{1, 12}, {13, 16}, {32, 1}, {33, 3}, {40, 6}, {50, 12}, {100, 1},
                                        {22, 0}, {28, 0},  {41, 0}, {0, 0},  {-1, 0}, {99, 0},  {101, 0}};
  for (auto c : counts) EXPECT_EQ(ELM_CountSystemAttr(c.first), c.second) << c.first;
  EXPECT_EQ(ELM_TypePrefixLength(const_cast<char*>("TKMD:壁厚")), 5);
  // Without the prefix the result is 4, not 0, so a zero test cannot tell that the prefix is
  // absent.
  EXPECT_EQ(ELM_TypePrefixLength(const_cast<char*>("壁厚")), 4);
  // The written entries end at the first entry with a default text.
  EXPECT_EQ(ELM_CountWrittenAttr(7), 3);
  EXPECT_EQ(ELM_CountWrittenAttr(32), 1);
}

class Dispatcher : public ElementTest {};

TEST_F(Dispatcher, ChoosesTheCommandOfTheModeAndRestartsTheRunningOne) {
  // The fixture's SetUp has already chosen plan mode, so these first calls run in it.
  EXPECT_EQ(ELM_ExecElementCommand(505), 1);
  EXPECT_EQ(CommandState.Command, &WallCom);
  MoveClick(0, 0);  // the first point
  EXPECT_EQ(WallCom.m_step, 1);
  // Emptied so that the prompt checked below can only come from the restart.
  Messages().clear();
  EXPECT_EQ(ELM_ExecElementCommand(505), 1);  // chosen again: ended and started anew
  EXPECT_EQ(CommandState.Command, &WallCom);
  EXPECT_EQ(WallCom.m_step, 0);
  EXPECT_EQ(WallCom.Id(), 505u);
  EXPECT_TRUE(Shown(2050));
  EXPECT_STREQ(CAD_ParamBox.Labels[0], "壁厚");

  // Section mode. Id 503 now leads to ColSectCom, which 501 shares, while back in plan mode it
  // leads to CColPlaneCom; 505 is WallCom in both.
  SetMode(0);
  EXPECT_EQ(ELM_ExecElementCommand(505), 1);
  EXPECT_EQ(CommandState.Command, &WallCom);
  EXPECT_EQ(ELM_ExecElementCommand(503), 1);
  EXPECT_EQ(CommandState.Command, &ColSectCom);
  EXPECT_EQ(ELM_ExecElementCommand(501), 1);
  EXPECT_EQ(CommandState.Command, &ColSectCom);
  EXPECT_EQ(ELM_ExecElementCommand(544), 1);
  EXPECT_EQ(CommandState.Command, &PartitionCom);
  EXPECT_EQ(ELM_ExecElementCommand(507), 1);
  EXPECT_EQ(CommandState.Command, &SlabSectCom);
  // A plan-only element in section mode: taken, nothing restarted.
  MoveClick(0, 0);
  for (int id : {502, 506, 541, 542, 543}) {
    EXPECT_EQ(ELM_ExecElementCommand(id), 1) << id;
    EXPECT_EQ(ELM_IsElementCommandBuilt(id), 0) << id;
  }
  EXPECT_EQ(CommandState.Command, &SlabSectCom);
  // The click before the loop brought the step to 1; a restart would have set it back to 0.
  EXPECT_EQ(SlabSectCom.m_step, 1);
  SetMode(1);
  EXPECT_EQ(ELM_ExecElementCommand(503), 1);
  EXPECT_EQ(CommandState.Command, &CColPlaneCom);
  // These ids return 0, unlike the plan-only ones above, which return 1 although they start
  // nothing.
  for (int id : {520, 545, 500, 565}) EXPECT_EQ(ELM_ExecElementCommand(id), 0) << id;
  EXPECT_EQ(CommandState.Command, &CColPlaneCom);
  EXPECT_EQ(ELM_IsElementCommandBuilt(505), 1);
  // The plan floor, the ceiling line and the finish line are the trace's
  // modes, told by the id it is started with.
  for (int id : {507, 521, 522}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ELM_IsElementCommandBuilt(id), 1);
    EXPECT_EQ(ELM_ExecElementCommand(id), 1);
    EXPECT_EQ(CommandState.Command, &TraceCom);
    EXPECT_EQ(TraceCom.Id(), static_cast<unsigned>(id));
  }
  // Read after the loop, so the label belongs to 522, the last id started.
  EXPECT_STREQ(CAD_ParamBox.Labels[1], "材料厚");
}

TEST_F(Dispatcher, ACancelledGridDialogLeavesThePreviousCommandRunning) {
  Menu(505);
  MoveClick(0, 0);
  // The answer has to be in place before the command runs, since the dialog opens inside that
  // call. Button 2 is the standard cancel id.
  script::OnDialog("AXIS_BUNDLE", [](HWND d) { script::PressButton(d, 2); });
  EXPECT_EQ(ELM_ExecElementCommand(525), 0);
  EXPECT_EQ(CommandState.Command, &WallCom);
  // Still 1 from the click above: the wall command was neither ended nor started anew.
  EXPECT_EQ(WallCom.m_step, 1);
}

}  // namespace
}  // namespace elmtest
