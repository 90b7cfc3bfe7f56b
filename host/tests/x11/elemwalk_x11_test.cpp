// The building elements' settings dialogs as a person works them with the
// mouse and keys: each dialog's fields, buttons and groups do what they show.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/elements/axisdlgs.h"
#include "core/elements/stairs.h"
#include "core/elements/straight.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/user/menubar.h"
#include "platform/user/presenter.h"

namespace {

using namespace x11app;

HWND Shown(const char* title) {
  HWND h = FindWindowA(nullptr, title);
  return h && IsWindowVisible(h) ? h : nullptr;
}


// The mark dialog's two position groups, X marks (下側 1109 to 表示しない
// 1112) and Y marks (左側 1119 to 表示しない 1122), are groups of their own:
// a click in one leaves the other's choice shown (before, the eight buttons
// were one group, and a click in either cleared the other).
void MarkPositionGroupsAreApart(Session& s) {
  const char* spans = "通り芯（一括）設定";
  const char* marks = "通り符号編集";
  ELM_MarkPos.x = 1;
  ELM_MarkPos.yfl = 1;
  std::vector<int> checked;  // the buttons shown checked after both clicks
  std::vector<Step> steps = MenuPathSteps(s, "建築作図", {"通り芯設定（一括）"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [spans] { return Shown(spans) != nullptr; };
  steps.push_back(ClickControlStep(spans, 1102, [marks] { return Shown(marks) != nullptr; }));
  steps.push_back(ClickControlStep(marks, 1110, [] { return ELM_MarkPos.x == 2; }));  // 上側
  steps.push_back(ClickControlStep(marks, 1121, [marks, &checked] {                   // 左右両方
    if (ELM_MarkPos.yfl != 3) return false;
    HWND dlg = Shown(marks);
    for (int id = 1109; id <= 1122; ++id)
      if ((id <= 1112 || id >= 1119) && IsDlgButtonChecked(dlg, id) == BST_CHECKED) checked.push_back(id);
    return true;
  }));
  steps.push_back(ClickControlStep(marks, 2, [marks] { return !Shown(marks); }));
  steps.push_back(ClickControlStep(spans, 2, [spans] { return !Shown(spans); }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(checked, (std::vector<int>{1110, 1121})) << "one choice shown in each group";
  EXPECT_EQ(ELM_MarkPos.x, 2);
  EXPECT_EQ(ELM_MarkPos.yfl, 3);
}

// The building menu reached from the keyboard as its bar shows it: Alt+B
// drops "建築作図(&B)" and W chooses "壁(&W)"; F10 puts the bar into keyboard
// mode, the arrows walk to the menu, F highlights "階段(&F)" (the menu has a
// second F item, so the letter only moves the highlight), Enter opens it and
// T chooses its "片方向(&T)"; Alt alone highlights the bar and Escape leaves it. (Before,
// the keys did nothing.)
void BuildingMenuByKeys(Session& s) {
  const HWND main = s.Main();
  ASSERT_TRUE(s.Run({
      Step{"Alt+B, W",
           [] { return x11test::UntilKeysReachTheProgram() + "xdotool key alt+b; sleep 0.5; xdotool key w"; },
           [] { return CommandState.Command == &WallCom; }},
      Step{"F10, three to the right, Down, F, Enter, T",
           [] {
             return std::string("xdotool key Escape F10; sleep 0.3; xdotool key Right Right Right Down; sleep 0.3; ") +
                    "xdotool key f; sleep 0.3; xdotool key Return; sleep 0.3; xdotool key t";
           },
           [] { return CommandState.Command == &StairStraightCom; }},
      Step{"Alt alone", [] { return std::string("xdotool key alt"); },
           [main] { return userimpl::MenuBarHot(main) == 0; }},
      Step{"Escape", [] { return std::string("xdotool key Escape"); },
           [main] { return userimpl::MenuBarHot(main) == -1; }},
  }));
  EXPECT_EQ(CommandState.Command, &StairStraightCom) << "leaving the bar starts nothing";
}

}  // namespace

TEST(X11ElementWalk, TheBuildingMenuIsReachedByItsAccessKeysAndF10) {
  InChild("elemwalk-keys", false, BuildingMenuByKeys);
}

TEST(X11ElementWalk, TheGridMarkDialogKeepsOneChoiceInEachPositionGroup) {
  InChild("elemwalk-marks", false, MarkPositionGroupsAreApart);
}
