// Editing commands as a person uses them on a virtual X display, in one
// session, each chosen from the edit menu after two lines were drawn from
// the drawing menu: stretch (a rectangle round the end of one line and the whole of the
// other by two clicks, the finish button, a base and a target click), the
// trace (both lines picked, the finish button), scale and rotate (the line
// picked with the coordinate box's selection, a base and a confirming
// click) and find and replace (texts typed into the dialog, replace-all).
// Its name sorts before the menu walk's: the walk runs in this process and a
// session forked after it would share its display connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/commands/move.h"
#include "core/commands/stretch.h"
#include "core/commands/trace.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/toolbars.h"
#include "core/shell/viewctl.h"
#include "platform/base/encoding.h"
#include "platform/user/presenter.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/shell/frames.h"
#include "core/commands/transform.h"
#include "core/database/windowdata.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

using Line = ViewLine;

// The line of the list that starts or ends nearest the point.
Line Near(const std::vector<Line>& lines, double x, double y) {
  Line best{};
  double d = 1e300;
  for (const Line& l : lines)
    for (int e = 0; e < 2; ++e) {
      const double h = std::hypot(l[size_t(2 * e)] - x, l[size_t(2 * e + 1)] - y);
      if (h < d) d = h, best = l;
    }
  return best;
}

CAD_FileData* ViewFile() {
  CTkmdDoc* doc = APP_GetViewDocument();
  return doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
}

// Two lines meeting at a corner, drawn from the menu.
void TwoLines(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 300}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{420, 300}, {420, 140}}));
}

void StretchByMenu(Session& s) {
  TwoLines(s);
  const std::vector<Line> drawn = ViewLines();
  ASSERT_EQ(drawn.size(), 2u);
  const Line horizontal = drawn[0], vertical = drawn[1];

  std::vector<Step> steps = MenuPathSteps(s, "編集", {"ｽﾄﾚｯﾁ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  // The rectangle holds the vertical line and the right end of the other.
  steps.push_back(ClicksInView(s, "the rectangle", {{380, 100}, {470, 340}}, [] { return StretchCom.m_count >= 2; }));
  ASSERT_TRUE(s.Run(steps));
  ASSERT_TRUE(ClickButtonOf(s, "ストレッチ", "終了", [] { return StretchCom.m_phase == 1; }));
  ASSERT_TRUE(s.Run({ClicksInView(s, "base and target", {{420, 300}, {480, 300}},
                                  [] { return StretchCom.m_phase == 0 && ViewLines().size() == 2; })}));
  const std::vector<Line> moved = ViewLines();
  ASSERT_EQ(moved.size(), 2u);
  // The left end of the horizontal line stays; its right end and the
  // vertical line go right by the same amount.
  const Line h = Near(moved, horizontal[0], horizontal[1]);
  EXPECT_NEAR(h[0], horizontal[0], 1e-9);
  EXPECT_NEAR(h[1], horizontal[1], 1e-9);
  const double dx = h[2] - horizontal[2];
  EXPECT_GT(dx, 0);
  EXPECT_NEAR(h[3], horizontal[3], 1e-6);
  const Line v = Near(moved, vertical[2], vertical[3]);
  EXPECT_NEAR(v[0] - vertical[0], dx, 1e-6);
  EXPECT_NEAR(v[2] - vertical[2], dx, 1e-6);
  EXPECT_NEAR(v[1], vertical[1], 1e-6);
  EXPECT_NEAR(v[3], vertical[3], 1e-6);
}

void TraceByMenu(Session& s) {
  TwoLines(s);
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"ﾄﾚｰｽ"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "pick both lines", {{270, 300}, {420, 220}}, [] { return TraceCom.m_count == 2; }));
  ASSERT_TRUE(s.Run(steps));
  const size_t before = LivePrims();
  ASSERT_TRUE(ClickButtonOf(s, "トレース", "終了", [before] { return LivePrims() == before + 1; }));
  // The new prim: the two offset lines meeting at their corner.
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  std::vector<Line> traced;
  f->StartPrimData(f->CountPrim() - 1);
  double v[10];
  for (char k; (k = f->GetPrimData(v)) != 0;)
    if (k == 2) traced.push_back({v[0], v[1], v[2], v[3]});
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_NEAR(traced[0][2], traced[1][0], 1e-6);
  EXPECT_NEAR(traced[0][3], traced[1][1], 1e-6);
}

void ScaleRotateByMenu(Session& s) {
  TwoLines(s);
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &frame->m_coordinateBox, 1302, [] { return ShellControl.m_lastCommand == 1302; }),
                     ClicksInView(s, "pick the first line", {{270, 300}}, [] { return EDT_CountSelection() == 1; })}));
  // The factors and the angle as the parameter box would take them.
  double values[3] = {2, 1, 90};
  ScaleRotateCom.SetParam(values);
  const Line before = ViewLines()[0];
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"縮小／拡大／回転"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "base point and confirmation", {{120, 300}, {120, 300}}, [before] {
    const std::vector<Line> now = ViewLines();
    return now.size() == 2 && std::fabs(Near(now, before[0], before[1])[2] - before[2]) > 1;
  }));
  ASSERT_TRUE(s.Run(steps));
  // Twice as long and turned upright about its start.
  const Line after = Near(ViewLines(), before[0], before[1]);
  EXPECT_NEAR(after[0], before[0], 1e-3);
  EXPECT_NEAR(after[1], before[1], 1e-3);
  EXPECT_NEAR(after[2], before[0], 1e-3);
  EXPECT_NEAR(after[3] - before[1], 2 * (before[2] - before[0]), 1e-3);
  double reset[3] = {1, 1, 0};
  ScaleRotateCom.SetParam(reset);
}

void FindReplaceByMenu(Session& s) {
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  f->SetCurLayerIdx(s.ViewWindow()->FindDrawLayer());
  f->SetCurObject(0);
  const LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  f->DrawText(0, 0, 0, "Room A", 0);
  f->SetUndo();
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"文字列検索/置換"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return FindWindowA(nullptr, "文字列の置換") != nullptr; };
  steps.push_back(TypeIntoDialogField("文字列の置換", 102, "Room"));
  steps.push_back(TypeIntoDialogField("文字列の置換", 103, "LDK"));
  steps.push_back(ButtonStep(s, "文字列の置換", "すべて置換", [] { return PrimTexts() == std::vector<std::string>{"LDK A"}; }));
  steps.push_back(ButtonStep(s, "文字列の置換", "閉じる(&C)", [] { return !FindWindowA(nullptr, "文字列の置換"); }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(PrimTexts(), std::vector<std::string>{"LDK A"});
}

// One session for all four: the program that holds these tests starts X
// sessions in forked children, and one child after the other shares what
// the parent holds of the display.
void EditByMenu(Session& s) {
  StretchByMenu(s);
  ClearDrawing(s);
  TraceByMenu(s);
  ClearDrawing(s);
  ScaleRotateByMenu(s);
  ClearDrawing(s);
  FindReplaceByMenu(s);
}

TEST(X11Editing, APersonStretchesTracesScalesAndReplacesFromTheEditMenu) { InChild("editing", false, EditByMenu); }

}  // namespace
