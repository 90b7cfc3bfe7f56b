// Factors typed into the parameter box of the scale and rotate command, as a
// person types them on a virtual X display: 0 and a negative factor are
// refused (the box shows the factor that stays), 2 is taken, and the line
// picked beforehand is written twice as long about the base point; a
// factor that would shrink the line to nothing is refused at the base point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/api/messages.h"
#include "core/commands/move.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/shell/dialogbars.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/toolbars.h"
#include "host/tests/x11/session.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

using Line = ViewLine;

std::vector<DWORD> g_messages;
void Record(DWORD number) { g_messages.push_back(number); }

std::string TextOf(HWND h) {
  char t[101] = "";
  GetWindowTextA(h, t, sizeof t);
  return t;
}

double Value(HWND h) { return std::atof(TextOf(h).c_str()); }

void ScaleTyped(Session& s) {
  CLI_MessageHook = Record;
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 300}}));
  const Line before = ViewLines().at(0);
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &frame->m_coordinateBox, 1302, [] { return ShellControl.m_lastCommand == 1302; }),
                     ClicksInView(s, "pick the line", {{270, 300}}, [] { return EDT_CountSelection() == 1; })}));
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"縮小／拡大／回転"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return CommandState.Command == &ScaleRotateCom && ParamBoxField(0) && IsWindowVisible(ParamBoxField(0)); };
  // Refused: the factor stays 1 and the box shows it again.
  steps.push_back(TypeIntoParamBox(s, 0, "0", [] { return TextOf(ParamBoxField(0)) != "" && Value(ParamBoxField(0)) == 1.0; }));
  steps.push_back(TypeIntoParamBox(s, 0, "-2", [] { return TextOf(ParamBoxField(0)) != "-2" && Value(ParamBoxField(0)) == 1.0; }));
  steps.push_back(TypeIntoParamBox(s, 0, "2", [] { return ScaleRotateCom.m_sx == 2.0; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(ScaleRotateCom.m_sy, 1.0);
  ASSERT_TRUE(s.Run({ClicksInView(s, "base point and confirmation", {{120, 300}, {120, 300}}, [before] {
    const std::vector<Line> now = ViewLines();
    return now.size() == 1 && std::fabs(now[0][2] - before[2]) > 1e-6;
  })}));
  const Line after = ViewLines().at(0);
  EXPECT_NEAR(after[0], before[0], 1e-6);
  EXPECT_NEAR(after[2] - after[0], 2 * (before[2] - before[0]), 1e-6);
  EXPECT_NEAR(after[3], before[3], 1e-6);

  // Shrunk to less than a thousandth along its length, the line would have
  // no length left: the base point is refused with the reason shown.
  char typed[32];
  std::snprintf(typed, sizeof typed, "%.3g", 0.0001 / (after[2] - after[0]));
  const double tiny = std::atof(typed);
  g_messages.clear();
  steps = {TypeIntoParamBox(s, 0, typed, [tiny] { return std::fabs(ScaleRotateCom.m_sx - tiny) < 1e-12; }),
           TypeIntoParamBox(s, 1, "0.5", [] { return ScaleRotateCom.m_sy == 0.5; }),
           ClicksInView(s, "base point", {{120, 300}}, [] {
             return std::find(g_messages.begin(), g_messages.end(), DWORD(1282)) != g_messages.end();
           })};
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(ScaleRotateCom.m_state, 0);
  const Line kept = ViewLines().at(0);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(kept[k], after[k], 1e-9);
  double reset[3] = {1, 1, 0};
  ScaleRotateCom.SetParam(reset);
}

TEST(X11ScaleBox, TypedFactorsOfZeroOrBelowAreRefusedAndTwoDoublesTheLine) { InChild("scalebox", false, ScaleTyped); }

}  // namespace
