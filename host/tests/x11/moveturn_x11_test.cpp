// Move and rotate and the mirror with curves, as a person meets them on a
// virtual X display: a line turned by 90 degrees typed into the parameter
// box as it is moved (it turns about the target point), a circle moved with
// X scale 2 (it becomes an ellipse twice as long as wide), and an arc mirrored about a vertical
// line (the copy runs counter-clockwise with its ends exchanged).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/mirror.h"
#include "core/commands/move.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/records.h"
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
using Values = PrimValues;

void Pick(Session& s, POINT at) {
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &frame->m_coordinateBox, 1302, [] { return ShellControl.m_lastCommand == 1302; }),
                     ClicksInView(s, "pick", {at}, [] { return EDT_CountSelection() == 1; })}));
}

void MoveTurned(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {220, 300}}));
  const Line before = ViewLines().at(0);
  const double scale = (before[2] - before[0]) / 100.0;
  Pick(s, {170, 300});
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"移動／回転"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return CommandState.Command == &MoveRotateCom && ParamBoxField(2) && IsWindowVisible(ParamBoxField(2)); };
  steps.push_back(TypeIntoParamBox(s, 2, "90", [] { return MoveRotateCom.m_angle == 90; }));
  steps.push_back(ClicksInView(s, "base and target", {{120, 300}, {420, 300}}, [before] {
    const std::vector<Line> now = ViewLines();
    return now.size() == 1 && std::fabs(now[0][0] - before[0]) > 1e-6;
  }));
  ASSERT_TRUE(s.Run(steps));
  // From the target point (as the grid takes the click), upright, as long
  // as before.
  const Line l = ViewLines().at(0);
  const double tx = before[0] + 300 * scale;
  EXPECT_NEAR(l[0], tx, 12 * scale);
  EXPECT_NEAR(l[1], before[1], 12 * scale);
  EXPECT_NEAR(l[2], l[0], 1e-6);
  EXPECT_NEAR(l[3] - l[1], before[2] - before[0], 1e-6);
  EscapeCommand(s);
  MoveRotateCom.m_angle = 0;
}

void CircleToEllipse(Session& s) {
  ClearDrawing(s);
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"円・円弧", "円半径"}, {{270, 300}, {270, 240}}));
  const Values circle = PrimElements(4).at(0);
  Pick(s, {270, 240});
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"移動／回転"});
  steps.back().done = [] { return CommandState.Command == &MoveRotateCom && ParamBoxField(0) && IsWindowVisible(ParamBoxField(0)); };
  steps.push_back(TypeIntoParamBox(s, 0, "2", [] { return MoveRotateCom.m_sx == 2; }));
  steps.push_back(ClicksInView(s, "base and target", {{270, 300}, {270, 300}}, [] { return PrimElements(10).size() == 1; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_TRUE(PrimElements(4).empty());
  // Centre kept; the long axis along X, twice the radius; half as wide across.
  const Values e = PrimElements(10).at(0);
  EXPECT_NEAR(e[0], circle[0], 1e-6);
  EXPECT_NEAR(e[1], circle[1], 1e-6);
  EXPECT_NEAR(std::hypot(e[2], e[3]), 2 * circle[2], 1e-6);
  EXPECT_NEAR(std::fabs(e[3]), 0, 1e-6);
  // The fifth value is the eccentricity: minor = major * sqrt(1 - e * e).
  EXPECT_NEAR(e[4], std::sqrt(1 - 0.25), 1e-6);
  EscapeCommand(s);
  MoveRotateCom.m_sx = 1;
}

void MirrorArc(Session& s) {
  ClearDrawing(s);
  // An arc over (500,300)-(620,300) through (560,240), and a vertical axis right of it.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"円・円弧", "円弧３点"}, {{500, 300}, {560, 240}, {620, 300}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{660, 150}, {660, 400}}));
  const Values arc = PrimElements(5).at(0);
  const Line axis = ViewLines().at(0);
  Pick(s, {560, 240});
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"鏡映反転"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "axis and confirm", {{660, 200}, {660, 200}}, [] { return PrimElements(5).size() == 2; }));
  ASSERT_TRUE(s.Run(steps));
  const std::vector<Values> arcs = PrimElements(5);
  const Values& copy = std::fabs(arcs[0][0] - arc[0]) > 1e-6 ? arcs[0] : arcs[1];
  EXPECT_NEAR(copy[0], 2 * axis[0] - arc[0], 1e-6);
  EXPECT_NEAR(copy[1], arc[1], 1e-6);
  EXPECT_NEAR(copy[2], arc[2], 1e-6);
  EXPECT_GT(copy[5], 0);
  EXPECT_NEAR(copy[5], arc[5], 1e-6);
  // The mirror image of the original's end is where the copy starts.
  const double endX = arc[0] + arc[2] * std::cos(arc[3] + arc[5]), endY = arc[1] + arc[2] * std::sin(arc[3] + arc[5]);
  EXPECT_NEAR(copy[0] + copy[2] * std::cos(copy[3]), 2 * axis[0] - endX, 1e-6);
  EXPECT_NEAR(copy[1] + copy[2] * std::sin(copy[3]), endY, 1e-6);
  EscapeCommand(s);
}

void MoveTurn(Session& s) {
  MoveTurned(s);
  CircleToEllipse(s);
  MirrorArc(s);
}

TEST(X11MoveTurn, APersonTurnsAMovedLineStretchesACircleAndMirrorsAnArc) { InChild("moveturn", false, MoveTurn); }

}  // namespace
