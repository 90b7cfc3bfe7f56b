// The building elements' settings dialogs as a person works them with the
// mouse and keys: each dialog's fields, buttons and groups do what they show.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/elements/axisdlgs.h"
#include "host/tests/x11/session.h"
#include "platform/user/presenter.h"

namespace {

using namespace x11app;

HWND Shown(const char* title) {
  HWND h = FindWindowA(nullptr, title);
  return h && IsWindowVisible(h) ? h : nullptr;
}

// A click at the middle of a control of a shown dialog.
Step ClickControlStep(const char* title, int id, std::function<bool()> done) {
  const std::string t = title;
  return Step{"click " + std::to_string(id) + " of " + t,
              [t, id] {
                HWND dlg = Shown(t.c_str());
                HWND c = dlg ? GetDlgItem(dlg, id) : nullptr;
                if (!c) return std::string();
                RECT r, wr;
                GetWindowRect(c, &r);
                GetWindowRect(dlg, &wr);
                RECT a = present::ShownArea(dlg);
                return ShownWindow(t.c_str()) + "xdotool mousemove --window $D " +
                       N((r.left + r.right) / 2 - wr.left - a.left) + " " + N((r.top + r.bottom) / 2 - wr.top - a.top) +
                       " sleep 0.2 click 1";
              },
              std::move(done)};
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

}  // namespace

TEST(X11ElementWalk, TheGridMarkDialogKeepsOneChoiceInEachPositionGroup) {
  InChild("elemwalk-marks", false, MarkPositionGroupsAreApart);
}
