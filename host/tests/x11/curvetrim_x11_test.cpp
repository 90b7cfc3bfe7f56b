// Trimming with curves as a person meets it on a virtual X display: a line
// cut to the chord of a circle drawn from the menu, a circle offered as the
// element to trim (refused, the list unchanged), an arc cut back to a line,
// the finish button writing both, and the undo and redo keys of the edit
// menu taking the whole run back and bringing it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/messages.h"
#include "core/commands/trim.h"
#include "core/database/filedata.h"
#include "core/database/records.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

using Line = ViewLine;

std::vector<DWORD> g_messages;
void Record(DWORD number) { g_messages.push_back(number); }
bool Told(DWORD number) { return std::find(g_messages.begin(), g_messages.end(), number) != g_messages.end(); }

// The drawing elements of one kind among the live prims, seven values each.
using Values = PrimValues;

void TrimCurves(Session& s) {
  CLI_MessageHook = Record;
  // The line to trim, from (120,300) to (420,300) of the view: it also
  // tells how the view shows the drawing (unturned, equal scales).
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 300}}));
  const Line line = ViewLines().at(0);
  const double scale = (line[2] - line[0]) / 300.0;
  auto X = [&](double px) { return line[0] + (px - 120) * scale; };
  auto Y = [&](double py) { return line[1] - (py - 300) * scale; };
  auto PX = [&](double x) { return int(std::lround(120 + (x - line[0]) / scale)); };
  auto PY = [&](double y) { return int(std::lround(300 - (y - line[1]) / scale)); };

  // A circle about (270,300) through (270,220): the cutting edge.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"円・円弧", "円半径"}, {{270, 300}, {270, 220}}));
  ASSERT_EQ(PrimElements(4).size(), 1u);
  const Values circle = PrimElements(4)[0];
  EXPECT_NEAR(circle[0], X(270), 2 * scale);
  // Another circle apart, and a vertical line with an arc across it.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"円・円弧", "円半径"}, {{600, 420}, {600, 380}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{560, 100}, {560, 330}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"円・円弧", "円弧３点"}, {{500, 300}, {560, 240}, {620, 300}}));
  ASSERT_EQ(PrimElements(5).size(), 1u);
  const Values arc = PrimElements(5)[0];
  const size_t prims = LivePrims();

  // The cutting edge, then the line picked inside the circle: it keeps the chord.
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"ﾄﾘﾐﾝｸﾞ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.push_back(ClicksInView(s, "the circle as cutting edge", {{270, 220}}, [] { return TrimCom.m_count == 1; }));
  steps.push_back(ClicksInView(s, "the line inside it", {{240, 300}}, [] { return TrimCom.m_count == 2; }));
  ASSERT_TRUE(s.Run(steps));
  // The far circle cannot be trimmed: told so, the list as it was.
  g_messages.clear();
  ASSERT_TRUE(s.Run({ClicksInView(s, "the other circle", {{600, 380}}, [] { return Told(1314); })}));
  EXPECT_EQ(TrimCom.m_count, 2);
  ASSERT_TRUE(ClickButtonOf(s, "トリミング", "終了", [] { return TrimCom.m_count == 0; }));
  EXPECT_EQ(LivePrims(), prims);
  const double r = circle[2], cx = circle[0], cy = circle[1];
  const double half = std::sqrt(r * r - (line[1] - cy) * (line[1] - cy));
  std::vector<Line> now = ViewLines();
  const auto chord = std::find_if(now.begin(), now.end(), [&](const Line& l) { return std::fabs(l[1] - line[1]) < 1e-6 && std::fabs(l[3] - line[1]) < 1e-6; });
  ASSERT_NE(chord, now.end());
  EXPECT_NEAR(std::min((*chord)[0], (*chord)[2]), cx - half, 1e-6);
  EXPECT_NEAR(std::max((*chord)[0], (*chord)[2]), cx + half, 1e-6);

  // The arc cut back to the vertical line, picked on its left part.
  const Line vertical = *std::find_if(now.begin(), now.end(), [&](const Line& l) { return std::fabs(l[0] - l[2]) < 1e-9; });
  const double a = arc[3] + arc[5] * 0.8;  // a point of the arc's left part (it runs counter-clockwise)
  const int ax = PX(arc[0] + arc[2] * std::cos(a)), ay = PY(arc[1] + arc[2] * std::sin(a));
  steps = MenuPathSteps(s, "編集", {"ﾄﾘﾐﾝｸﾞ"});
  steps.push_back(ClicksInView(s, "the vertical line as cutting edge", {{560, 130}}, [] { return TrimCom.m_count == 1; }));
  steps.push_back(ClicksInView(s, "the arc's left part", {{ax, ay}}, [] { return TrimCom.m_count == 2; }));
  ASSERT_TRUE(s.Run(steps)) << ax << " " << ay;
  ASSERT_TRUE(ClickButtonOf(s, "トリミング", "終了", [] { return TrimCom.m_count == 0; }));
  ASSERT_EQ(PrimElements(5).size(), 1u);
  const Values cut = PrimElements(5)[0];
  EXPECT_NEAR(cut[0], arc[0], 1e-9);
  EXPECT_NEAR(cut[2], arc[2], 1e-9);
  // It now runs from the crossing with the line to where it ended.
  const double sx = cut[0] + cut[2] * std::cos(cut[3]), ex = cut[0] + cut[2] * std::cos(cut[3] + cut[5]);
  EXPECT_NEAR(sx, vertical[0], 1e-6);
  EXPECT_NEAR(ex, arc[0] + arc[2] * std::cos(arc[3] + arc[5]), 1e-6);
  EXPECT_LT(cut[5], arc[5]);
  (void)X, (void)Y;

  // Undo takes the arc's trim back, then the chord's; redo brings both.
  const std::string undo = MenuKeyOf(s, 211), redo = MenuKeyOf(s, 212);
  ASSERT_FALSE(undo.empty());
  const Values whole = arc;
  EXPECT_TRUE(s.Do("undo the arc", "xdotool key " + undo, [whole] {
    const auto arcs = PrimElements(5);
    return arcs.size() == 1 && std::fabs(arcs[0][5] - whole[5]) < 1e-9;
  }));
  EXPECT_TRUE(s.Do("undo the chord", "xdotool key " + undo, [line] {
    for (const Line& l : ViewLines())
      if (std::fabs(l[0] - line[0]) < 1e-9 && std::fabs(l[2] - line[2]) < 1e-9) return true;
    return false;
  }));
  EXPECT_EQ(LivePrims(), prims);
  EXPECT_TRUE(s.Do("redo the chord", "xdotool key " + redo, [cx, half] {
    for (const Line& l : ViewLines())
      if (std::fabs(std::min(l[0], l[2]) - (cx - half)) < 1e-6) return true;
    return false;
  }));
  EXPECT_TRUE(s.Do("redo the arc", "xdotool key " + redo, [cut] {
    const auto arcs = PrimElements(5);
    return arcs.size() == 1 && std::fabs(arcs[0][5] - cut[5]) < 1e-9;
  }));
  EXPECT_EQ(LivePrims(), prims);
}

TEST(X11CurveTrim, APersonTrimsALineToACircleAndAnArcToALine) { InChild("curvetrim", false, TrimCurves); }

}  // namespace
