// A person picks a wall preset from the right-button menu of the wall
// command: the parameter box shows the preset's thickness as soon as the
// menu is gone, before the mouse moves again.
#include <gtest/gtest.h>

#include <string>

#include "core/shell/globals.h"
#include "core/shell/inputbox.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"

namespace {

using namespace x11app;

std::string FirstParameter() {
  char text[32] = "";
  if (APP_ShellBars.paramBox) GetDlgItemTextA(APP_ShellBars.paramBox, IDC_PARAM_1, text, sizeof text);
  return text;
}

void PresetFromTheMenu(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "建築作図", {"壁"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return x11test::MenuWindows().empty() && FirstParameter() == "100"; };
  const POINT at = s.InView(300, 200);
  steps.push_back({"the right button in the view",
                   [at] { return "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.2 click 3"; },
                   [] { return x11test::MenuWindows().size() == 1; }});
  // 取り消し, a separator, then 壁1 to 壁4: the third preset's item, and no
  // move of the mouse after its click.
  steps.push_back({"choose 壁3",
                   [&s] {
                     const std::vector<HWND> open = x11test::MenuWindows();
                     if (open.size() != 1) return std::string();
                     RECT r;
                     GetWindowRect(open[0], &r);
                     const POINT p = s.OnScreen(POINT{r.left + 30, r.top + 2 + 20 + 8 + 2 * 20 + 10});
                     return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
                   },
                   [] { return x11test::MenuWindows().empty() && FirstParameter() == "150"; }, 10});
  EXPECT_TRUE(s.Run(steps)) << "the thickness shown: " << FirstParameter();
}

TEST(X11ShortcutMenu, APresetChosenFromTheMenuShowsAtOnce) { InChild("shortcut", false, PresetFromTheMenu); }

}  // namespace
