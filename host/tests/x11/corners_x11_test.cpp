// The corner commands and the mirror as a person meets them on a virtual X
// display, with the odd input a new user gives them: a corner chamfered and
// rounded from 編集 → 角処理 (then undone and redone by the keys the edit
// menu shows), parallel lines and a radius too large for the lines (the
// drawing stays as it was and the command waits for another second line),
// and a mirror about a line of no length (refused: nothing is copied).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/messages.h"
#include "core/commands/chamfer.h"
#include "core/commands/framework.h"
#include "core/commands/mirror.h"
#include "core/commands/rounding.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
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

// An arc of the drawing: centre, radius, start angle, end angle, sweep.
using Arc = PrimValues;
std::vector<Arc> Arcs() { return PrimElements(5); }

// The line of the list with an end within 1e-6 of the point, or none.
const Line* EndingAt(const std::vector<Line>& lines, double x, double y) {
  for (const Line& l : lines)
    if ((std::fabs(l[0] - x) < 1e-6 && std::fabs(l[1] - y) < 1e-6) ||
        (std::fabs(l[2] - x) < 1e-6 && std::fabs(l[3] - y) < 1e-6))
      return &l;
  return nullptr;
}

// An L of two lines drawn from the menu: one from (120,300) to (420,300)
// of the view, one from there up to (420,140). Kept as drawn in h and v.
struct Corner {
  Line h{}, v{};
  // The drawing point under a point of the view (the view shows the drawing
  // unturned: read off the two lines).
  double X(int px) const { return h[0] + (px - 120) * (h[2] - h[0]) / 300.0; }
  double Y(int py) const { return v[1] + (py - 300) * (v[3] - v[1]) / -160.0; }
};

void DrawCorner(Session& s, Corner* c) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 300}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{420, 300}, {420, 140}}));
  const std::vector<Line> drawn = ViewLines();
  ASSERT_EQ(drawn.size(), 2u);
  c->h = drawn[0], c->v = drawn[1];
  ASSERT_GT(c->h[2] - c->h[0], 1);
  ASSERT_GT(c->v[3] - c->v[1], 1);
}

void ChamferByMenu(Session& s) {
  Corner c;
  DrawCorner(s, &c);
  const std::vector<Line> drawn = ViewLines();
  const double length = c.h[2] - c.h[0], d = length / 4;
  double distance[1] = {d};
  ChamferCom.SetParam(distance);

  std::vector<Step> steps = MenuPathSteps(s, "編集", {"角処理", "角取り"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.push_back(ClicksInView(s, "both lines", {{270, 300}, {420, 220}}, [] { return ChamferCom.m_step == 2; }));
  steps.push_back(ClicksInView(s, "confirm", {{300, 200}}, [] { return ViewLines().size() == 3; }));
  ASSERT_TRUE(s.Run(steps));
  const std::vector<Line> cut = ViewLines();
  // Each line gives up d at the corner; the chamfer joins the new ends.
  const double px = c.h[2] - d, py = c.h[3], qx = c.v[0], qy = c.v[1] + d * (c.v[3] - c.v[1]) / std::fabs(c.v[3] - c.v[1]);
  const Line* h = EndingAt(cut, c.h[0], c.h[1]);
  const Line* v = EndingAt(cut, c.v[2], c.v[3]);
  ASSERT_TRUE(h && v);
  EXPECT_TRUE(EndingAt({*h}, px, py)) << (*h)[2] << " " << (*h)[3];
  EXPECT_TRUE(EndingAt({*v}, qx, qy)) << (*v)[0] << " " << (*v)[1];
  bool joined = false;
  for (const Line& l : cut)
    joined |= &l != h && &l != v && EndingAt({l}, px, py) && EndingAt({l}, qx, qy);
  EXPECT_TRUE(joined) << "no segment from the cut end of one line to the other's";

  const std::string undo = MenuKeyOf(s, 211), redo = MenuKeyOf(s, 212);
  ASSERT_FALSE(undo.empty());
  ASSERT_FALSE(redo.empty());
  EXPECT_TRUE(s.Do("undo", "xdotool key " + undo, [drawn] { return SameLines(ViewLines(), drawn); }));
  EXPECT_TRUE(s.Do("redo", "xdotool key " + redo, [cut] { return ViewLines().size() == 3; }));

  // A line parallel to the first cannot make a corner with it: the drawing
  // stays and the command waits for another second line.
  ClearDrawing(s);
  DrawCorner(s, &c);
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 400}, {420, 400}}));
  const std::vector<Line> three = ViewLines();
  steps = MenuPathSteps(s, "編集", {"角処理", "角取り"});
  steps.push_back(ClicksInView(s, "first line", {{270, 300}}, [] { return ChamferCom.m_step == 1; }));
  steps.push_back(ClicksInView(s, "the parallel line", {{270, 400}}, [] { return ChamferCom.m_failed == 1; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(ChamferCom.m_step, 1);
  EXPECT_TRUE(SameLines(ViewLines(), three));
  // It still takes a second line that does make a corner.
  ASSERT_TRUE(s.Run({ClicksInView(s, "second line", {{420, 220}}, [] { return ChamferCom.m_step == 2; }),
                     ClicksInView(s, "confirm", {{300, 200}}, [] { return ViewLines().size() == 4; })}));
  EscapeCommand(s);
  double reset[1] = {100};
  ChamferCom.SetParam(reset);
}

void RoundByMenu(Session& s) {
  ClearDrawing(s);
  Corner c;
  DrawCorner(s, &c);
  const std::vector<Line> drawn = ViewLines();
  const double length = c.h[2] - c.h[0];
  // A radius longer than either line: no corner can be rounded.
  double radius[1] = {2 * length};
  RoundCom.SetParam(radius);
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"角処理", "丸め"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "first line", {{270, 300}}, [] { return RoundCom.m_step == 1; }));
  steps.push_back(ClicksInView(s, "second line", {{420, 220}}, [] { return RoundCom.m_failed == 1; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(RoundCom.m_step, 1);
  EXPECT_TRUE(SameLines(ViewLines(), drawn));
  EXPECT_TRUE(Arcs().empty());
  EscapeCommand(s);

  const double r = length / 4;
  radius[0] = r;
  RoundCom.SetParam(radius);
  steps = MenuPathSteps(s, "編集", {"角処理", "丸め"});
  steps.push_back(ClicksInView(s, "both lines", {{270, 300}, {420, 220}}, [] { return RoundCom.m_step == 2; }));
  steps.push_back(ClicksInView(s, "confirm", {{300, 200}}, [] { return Arcs().size() == 1; }));
  ASSERT_TRUE(s.Run(steps));
  // A quarter arc of radius r inside the corner, touching both cut lines.
  const Arc a = Arcs()[0];
  const double up = (c.v[3] - c.v[1]) / std::fabs(c.v[3] - c.v[1]);
  EXPECT_NEAR(a[0], c.h[2] - r, 1e-6);
  EXPECT_NEAR(a[1], c.h[3] + up * r, 1e-6);
  EXPECT_NEAR(a[2], r, 1e-6);
  EXPECT_NEAR(std::fabs(a[5]), M_PI / 2, 1e-6);
  const std::vector<Line> cut = ViewLines();
  EXPECT_TRUE(EndingAt(cut, c.h[2] - r, c.h[3]));
  EXPECT_TRUE(EndingAt(cut, c.v[0], c.v[1] + up * r));

  const std::string undo = MenuKeyOf(s, 211), redo = MenuKeyOf(s, 212);
  EXPECT_TRUE(s.Do("undo", "xdotool key " + undo, [drawn] { return SameLines(ViewLines(), drawn) && Arcs().empty(); }));
  EXPECT_TRUE(s.Do("redo", "xdotool key " + redo, [] { return Arcs().size() == 1; }));
  EscapeCommand(s);
  double reset[1] = {100};
  RoundCom.SetParam(reset);
}

// A line of no length offered as the axis: nothing can be reflected about
// it, so the pick is refused and nothing is copied.
void MirrorAboutAPoint(Session& s) {
  ClearDrawing(s);
  Corner c;
  DrawCorner(s, &c);
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  f->SetCurLayerIdx(s.ViewWindow()->FindDrawLayer());
  f->SetCurObject(0);
  f->SetCurPrim(f->InsertPrim());
  f->DrawLine(c.X(250), c.Y(450), c.X(250), c.Y(450));
  f->SetUndo();
  InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  const size_t before = LivePrims();
  ASSERT_EQ(ViewLines().size(), 3u) << "the dot was not drawn";

  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &frame->m_coordinateBox, 1302, [] { return ShellControl.m_lastCommand == 1302; }),
                     ClicksInView(s, "pick the first line", {{270, 300}}, [] { return EDT_CountSelection() == 1; })}));
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"鏡映反転"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &MirrorCom; };
  ASSERT_TRUE(s.Run(steps));
  // Two clicks on the dot (the axis, then what would confirm), judged once
  // the loop has had time to take both.
  g_messages.clear();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  ASSERT_TRUE(s.Do("pick the point-like axis and click again",
                   "xdotool mousemove --window $W " + N(s.InView(250, 450).x) + " " + N(s.InView(250, 450).y) +
                       " sleep 0.3 click 1 sleep 0.8 click 1",
                   [until] { return std::chrono::steady_clock::now() > until; }, 15));
  // The scan offers no line of no length: the pick is told to be no line.
  EXPECT_NE(std::find(g_messages.begin(), g_messages.end(), DWORD(1305)), g_messages.end());
  EXPECT_EQ(LivePrims(), before) << "a mirror about a point-like axis copied the selection";
  EXPECT_EQ(MirrorCom.m_step, 0);

  // A real axis still mirrors: the vertical line, the first line copied to its right.
  steps = {ClicksInView(s, "the vertical axis", {{420, 220}}, [] { return MirrorCom.m_step == 1; }),
           ClicksInView(s, "confirm", {{300, 200}}, [before] { return LivePrims() == before + 1; })};
  ASSERT_TRUE(s.Run(steps));
  const std::vector<Line> now = ViewLines();
  EXPECT_TRUE(EndingAt(now, c.h[2] + (c.h[2] - c.h[0]), c.h[1]));
  EscapeCommand(s);
}

void Corners(Session& s) {
  CLI_MessageHook = Record;
  ChamferByMenu(s);
  RoundByMenu(s);
  MirrorAboutAPoint(s);
}

TEST(X11Corners, APersonChamfersRoundsAndMirrorsWithOddInput) { InChild("corners", false, Corners); }

}  // namespace
