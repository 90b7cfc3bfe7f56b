// The command texts as a person meets them: the pointer resting on a menu
// item puts its description on the status line; the status line's panes
// hold their texts whole in the fonts the screen uses (a long prompt of a
// running command among them).
#include <gtest/gtest.h>

#include <string>

#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/statusbar.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

std::string Pane0() {
  CPromptStatusBar* bar = APP_GetStatusBar();
  return bar ? bar->GetPaneText(0) : std::string();
}

void MenuItemHelp(Session& s) {
  POINT bar{}, item{};
  bool enabled = false;
  ASSERT_TRUE(MenuItemPoints(s, "ﾌｧｲﾙ", "新規作成", &bar, &item, &enabled)) << BarTexts(s);
  const std::string help = "ﾌﾟﾛｼﾞｪｸﾄを新規に作成します。";
  const std::string before = Pane0();
  EXPECT_TRUE(s.Run({
      {"open ﾌｧｲﾙ", [bar] { return "xdotool mousemove --window $W " + N(bar.x) + " " + N(bar.y) + " click 1"; },
       [] { return x11test::MenuWindows().size() == 1; }},
      {"rest on 新規作成", [item] { return "xdotool mousemove --window $W " + N(item.x) + " " + N(item.y); },
       [help] { return Pane0() == help; }},
  })) << "the status line shows "
      << enc::Cp932ToUtf8(Pane0());
  std::string why;
  EXPECT_TRUE(StatusPaneFits(0, &why)) << why;
  // Closed, and the pointer gone on into the view: the prompt is back.
  const POINT view = s.InView(300, 300);
  EXPECT_TRUE(s.Do("the menu closed",
                   "xdotool key Escape; sleep 0.1; xdotool key Escape; sleep 0.1; xdotool mousemove --window $W " +
                       N(view.x) + " " + N(view.y),
                   [before] { return x11test::MenuWindows().empty() && Pane0() == before; }))
      << "the prompt is back: \"" << enc::Cp932ToUtf8(Pane0()) << "\", before \"" << enc::Cp932ToUtf8(before)
      << "\", the shown prompt \"" << enc::Cp932ToUtf8(ShellControl.GetShownPrompt()) << "\"";
}

void LongPromptFits(Session& s) {
  // The horizontal dimension after its first point asks for the next one
  // with one of the longest prompts of the drawing commands.
  const std::string next = "次の計測点を指示してください。同じ点をもう一度指示するか終了で確定します。";
  auto asks = [next] { return std::string(ShellControl.GetShownPrompt()).find(next) != std::string::npos; };
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"寸法線", "水平・垂直"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "the first point", {POINT{150, 300}}, asks));
  ASSERT_TRUE(s.Run(steps)) << enc::Cp932ToUtf8(ShellControl.GetShownPrompt());
  EXPECT_EQ(Pane0(), std::string(ShellControl.GetShownPrompt()));
  EXPECT_NE(Pane0().find("寸法線/水平垂直］次の計測点を"), std::string::npos) << enc::Cp932ToUtf8(Pane0());
  std::string why;
  EXPECT_TRUE(StatusPaneFits(0, &why)) << why;
  EscapeCommand(s);
}

void CommandTexts(Session& s) {
  MenuItemHelp(s);
  LongPromptFits(s);
}

TEST(X11CommandTexts, TheStatusLineShowsAMenuItemsHelpAndLongPromptsWhole) { InChild("cmdtext", false, CommandTexts); }

}  // namespace
