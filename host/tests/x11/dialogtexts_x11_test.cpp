// The dialogs of the settings, window and help menus as a person opens
// them on a virtual X display: no label, button or box title is cut short
// by its control (its text, in the control's font, fits the room the
// control leaves it). The plan and layer editing dialog's sub-dialogs are
// opened through its buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// The visible top-level window of that title, or null.
HWND Shown(const std::string& title) {
  HWND h = FindWindowA(nullptr, title.c_str());
  return h && IsWindowVisible(h) ? h : nullptr;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// The step that ends once the dialog of that title shows, noting what of it
// is cut.
std::function<bool()> ShowsWhole(const std::string& title, std::vector<std::string>* cut) {
  return [title, cut] {
    HWND h = Shown(title);
    if (!h) return false;
    for (const std::string& c : CutTexts(h)) cut->push_back(title + ": " + c);
    return true;
  };
}

Step Escape(const std::string& title) {
  return Step{"Escape on " + title, [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Escape"; },
              [title] { return Shown(title) == nullptr; }};
}

struct Opened {
  const char* bar;
  std::vector<const char*> path;
  const char* title;
};

void NoTextIsCut(Session& s) {
  const std::vector<Opened> dialogs = {
      {"設定", {"ﾌﾟﾛｼﾞｪｸﾄ変更"}, "プロジェクト変更設定"},
      {"設定", {"隠線ﾓｰﾄﾞ", "一括変更"}, "隠線ﾓｰﾄﾞ一括変更"},
      {"設定", {"要素別選択"}, "特定要素の選択"},
      {"設定", {"図形属性別選択"}, "ﾀｲﾌﾟ別ﾌﾟﾘﾐﾃｨﾌﾞ選択"},
      {"ﾌｧｲﾙ", {"ｱｰｶｲﾌﾞﾌｧｲﾙ入出力設定"}, "ｱｰｶｲﾌﾞﾌｧｲﾙ入出力設定"},
      {"ｳｲﾝﾄﾞｳ", {"ﾚｲﾔ一覧"}, "レイヤ一覧"},
      {"ｳｲﾝﾄﾞｳ", {"ﾂｰﾙﾊﾞｰ"}, "ﾂｰﾙﾊﾞｰの設定"},
      {"ﾍﾙﾌﾟ", {"ﾊﾞｰｼﾞｮﾝ情報"}, "Tekumaについて"},
  };
  std::vector<std::string> cut;
  for (const Opened& d : dialogs) {
    std::vector<Step> steps = MenuPathSteps(s, d.bar, d.path);
    ASSERT_FALSE(steps.empty()) << d.title;
    steps.back().done = ShowsWhole(d.title, &cut);
    steps.push_back(Escape(d.title));
    ASSERT_TRUE(s.Run(steps)) << d.title;
  }
  // The plan and layer editing dialog and what its buttons open (the copy
  // between layers wants two layers).
  ASSERT_GE(AddViewLayer("L1"), 0);
  const std::string edit = "図面・レイヤ編集設定";
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"図面・ﾚｲﾔ編集"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = ShowsWhole(edit, &cut);
  for (const auto& [id, title] : std::vector<std::pair<int, const char*>>{
           {121, "図面作成"}, {131, "レイヤ作成"}, {135, "レイヤ間コピー"}}) {
    steps.push_back(ClickControlStep(edit.c_str(), id, ShowsWhole(title, &cut)));
    steps.push_back(Escape(title));
  }
  steps.push_back(ClickControlStep(edit.c_str(), IDOK, [edit] { return Shown(edit) == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_TRUE(cut.empty()) << "cut short: " << Joined(cut);
}

TEST(X11DialogTexts, NoLabelOfTheMenusDialogsIsCutShort) { InChild("dlgtexts", false, NoTextIsCut); }

}  // namespace
