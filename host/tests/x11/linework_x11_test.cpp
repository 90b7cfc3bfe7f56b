// Line extension, partial delete, array copy and find with a Japanese text
// as a person meets them on a virtual X display, each chosen from the edit
// menu: a line's end dragged outward, the middle of a line and a quarter of
// a circle cut away, a line copied three times on a grid (each taken back by
// the undo key while its command is current, the only time the edit menu
// offers undo), and a Japanese word typed and replaced inside a text (the
// dialog's buttons waiting for both texts).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/arraycopy.h"
#include "core/commands/extend.h"
#include "core/commands/partdelete.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/toolbars.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

using Line = ViewLine;
using Values = PrimValues;

// The line from (120,300) to (420,300) of the view, drawn from the menu;
// scale is the drawing's length of one pixel.
void DrawLine(Session& s, Line* line, double* scale) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 300}}));
  *line = ViewLines().back();
  *scale = (*line)[2] - (*line)[0];
  ASSERT_GT(*scale, 0);
  *scale /= 300.0;
}

void Extend(Session& s) {
  Line line;
  double scale;
  DrawLine(s, &line, &scale);
  const std::vector<Line> drawn = ViewLines();
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"線延長"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  // Picked near its right end; the end follows the pointer along the line.
  steps.push_back(ClicksInView(s, "pick near the end, then the new end", {{400, 300}, {500, 300}},
                               [drawn] { return !SameLines(ViewLines(), drawn); }));
  ASSERT_TRUE(s.Run(steps));
  const std::vector<Line> now = ViewLines();
  ASSERT_EQ(now.size(), 1u);
  const Line l = now[0];
  const double left = std::min(l[0], l[2]), right = std::max(l[0], l[2]);
  EXPECT_NEAR(left, line[0], 1e-9);
  EXPECT_NEAR(right, line[0] + 380 * scale, 1.5 * scale);
  EXPECT_NEAR(l[1], line[1], 1e-9);
  EXPECT_NEAR(l[3], line[1], 1e-9);
  // Undo while the command is current (the edit menu offers it only then).
  const std::string undo = MenuKeyOf(s, 211);
  ASSERT_FALSE(undo.empty());
  EXPECT_TRUE(s.Do("undo", "xdotool key " + undo, [drawn] { return SameLines(ViewLines(), drawn); }));
  EscapeCommand(s);
}

void PartDelete(Session& s) {
  ClearDrawing(s);
  Line line;
  double scale;
  DrawLine(s, &line, &scale);
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"部分削除"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "from, to and confirm", {{200, 300}, {300, 300}, {300, 300}},
                               [] { return ViewLines().size() == 2; }));
  ASSERT_TRUE(s.Run(steps));
  // Two pieces in one prim: the ends stay, the middle is gone.
  EXPECT_EQ(LivePrims(), 1u);
  std::vector<Line> pieces = ViewLines();
  for (Line& p : pieces)
    if (p[0] > p[2]) std::swap(p[0], p[2]);
  std::sort(pieces.begin(), pieces.end());
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(pieces[0][0], line[0], 1e-9);
  EXPECT_NEAR(pieces[0][2], line[0] + 80 * scale, 1.5 * scale);
  EXPECT_NEAR(pieces[1][0], line[0] + 180 * scale, 1.5 * scale);
  EXPECT_NEAR(pieces[1][2], line[2], 1e-9);
  EscapeCommand(s);

  // A circle about (600,300) of radius 80: cut from its top to its left,
  // counter-clockwise, it becomes the arc of the other three quarters.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"円・円弧", "円半径"}, {{600, 300}, {600, 220}}));
  ASSERT_EQ(PrimElements(4).size(), 1u);
  const Values circle = PrimElements(4)[0];
  steps = MenuPathSteps(s, "編集", {"部分削除"});
  steps.push_back(ClicksInView(s, "top, left and confirm", {{600, 220}, {520, 300}, {520, 300}},
                               [] { return PrimElements(4).empty() && PrimElements(5).size() == 1; }));
  ASSERT_TRUE(s.Run(steps));
  const Values arc = PrimElements(5)[0];
  EXPECT_NEAR(arc[0], circle[0], 1e-9);
  EXPECT_NEAR(arc[1], circle[1], 1e-9);
  EXPECT_NEAR(arc[2], circle[2], 1e-9);
  EXPECT_NEAR(std::fabs(arc[5]), 1.5 * M_PI, 0.03);
  // It starts at the left, where the removal ended.
  EXPECT_NEAR(std::cos(arc[3]), -1, 1e-3);
  const std::string undo = MenuKeyOf(s, 211);
  EXPECT_TRUE(s.Do("undo", "xdotool key " + undo, [] { return PrimElements(4).size() == 1 && PrimElements(5).empty(); }));
  EscapeCommand(s);
}

void ArrayCopy(Session& s) {
  ClearDrawing(s);
  Line line;
  double scale;
  DrawLine(s, &line, &scale);
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &frame->m_coordinateBox, 1302, [] { return ShellControl.m_lastCommand == 1302; }),
                     ClicksInView(s, "pick the line", {{270, 300}}, [] { return EDT_CountSelection() == 1; })}));
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"配列複写（複写）"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &ArrayCopyCom; };
  ASSERT_TRUE(s.Run(steps));
  ArrayCopyCom.m_nx = 3, ArrayCopyCom.m_ny = 1;
  ASSERT_TRUE(s.Run({ClicksInView(s, "base and second point", {{120, 300}, {170, 330}},
                                  [] { return ViewLines().size() == 4; })}));
  // Copy i lies i pitches to the right and one pitch down.
  const std::vector<Line> now = ViewLines();
  std::vector<double> starts;
  for (const Line& l : now) {
    EXPECT_NEAR(l[2] - l[0], line[2] - line[0], 1e-6);
    if (std::fabs(l[0] - line[0]) > 1e-9) {
      EXPECT_NEAR(l[1], line[1] - 30 * scale, 1.5 * scale);
      starts.push_back(l[0] - line[0]);
    }
  }
  std::sort(starts.begin(), starts.end());
  ASSERT_EQ(starts.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(starts[i], double(i + 1) * 50 * scale, 1.5 * scale * double(i + 1));
  const std::string undo = MenuKeyOf(s, 211);
  EXPECT_TRUE(s.Do("undo", "xdotool key " + undo, [] { return ViewLines().size() == 1; }));
  EscapeCommand(s);
  ArrayCopyCom.m_nx = 1;
}

void FindJapanese(Session& s) {
  ClearDrawing(s);
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  f->SetCurLayerIdx(s.ViewWindow()->FindDrawLayer());
  f->SetCurObject(0);
  f->SetCurPrim(f->InsertPrim());
  f->DrawText(0, 0, 0, "壁芯ソ表", 0);
  f->SetUndo();
  const char* title = "文字列の置換";
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"文字列検索/置換"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [title] { return FindWindowA(nullptr, title) != nullptr; };
  // A double-byte word typed through the keyboard, replaced in the middle
  // of a text whose other characters stay.
  // Nothing selected: the find text starts empty and neither find nor
  // replace-all can be pressed; a find text alone allows finding only.
  // The dialog's own loop runs through the steps: the states are checked
  // as steps of the same run.
  auto enabled = [title](int id) {
    HWND dlg = FindWindowA(nullptr, title);
    HWND b = dlg ? GetDlgItem(dlg, id) : nullptr;
    return b && IsWindowEnabled(b);
  };
  auto check = [](const char* what, std::function<bool()> holds) {
    return Step{what, [] { return std::string("true"); }, holds, 5};
  };
  steps.push_back(check("nothing to find yet", [enabled, title] {
    return FindWindowA(nullptr, title) && !enabled(104) && !enabled(106);
  }));
  steps.push_back(TypeIntoDialogField(title, 102, "芯"));
  steps.push_back(check("a find text alone", [enabled] { return enabled(104) && !enabled(106); }));
  steps.push_back(TypeIntoDialogField(title, 103, "心"));
  steps.push_back(ButtonStep(s, title, "すべて置換", [] { return PrimTexts() == std::vector<std::string>{"壁心ソ表"}; }));
  steps.push_back(ButtonStep(s, title, "閉じる(&C)", [title] { return !FindWindowA(nullptr, title); }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(PrimTexts(), std::vector<std::string>{"壁心ソ表"});
}

void LineWork(Session& s) {
  Extend(s);
  PartDelete(s);
  ArrayCopy(s);
  FindJapanese(s);
}

TEST(X11LineWork, APersonExtendsCutsCopiesAndReplacesJapaneseFromTheEditMenu) { InChild("linework", false, LineWork); }

}  // namespace
