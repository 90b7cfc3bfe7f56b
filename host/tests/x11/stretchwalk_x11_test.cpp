// The stretch command walked with the odd input a person gives, on a
// virtual X display, every step chosen from 編集 → ｽﾄﾚｯﾁ and clicked in the
// view: a window that catches nothing, a move of no length, a window over
// the right half of a hatching and over the end of a dimension, a typed
// move of 1e9; each change undone and redone by the keys the menu shows.
// The geometry is read back from the view's elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/api/messages.h"
#include "core/commands/stretch.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

std::vector<DWORD> g_messages;
bool Told(DWORD n) { return std::find(g_messages.begin(), g_messages.end(), n) != g_messages.end(); }

// Every element of the live prims, kind and values, in drawing order.
struct Element {
  char kind;
  std::array<double, 7> v;
};
std::vector<Element> Elements() {
  std::vector<Element> out;
  CAD_FileData* f = ViewFile();
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;) out.push_back(Element{k, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}});
  }
  return out;
}

// The two lists alike as multisets (a stretched prim is written anew at
// the end), values within `eps`.
bool Same(std::vector<Element> a, std::vector<Element> b, double eps = 1e-6) {
  if (a.size() != b.size()) return false;
  auto less = [](const Element& x, const Element& y) {
    if (x.kind != y.kind) return x.kind < y.kind;
    for (size_t i = 0; i < 7; ++i)
      if (std::fabs(x.v[i] - y.v[i]) > 1e-3) return x.v[i] < y.v[i];
    return false;
  };
  std::sort(a.begin(), a.end(), less);
  std::sort(b.begin(), b.end(), less);
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind) return false;
    for (size_t k = 0; k < 7; ++k)
      if (std::fabs(a[i].v[k] - b[i].v[k]) > eps * std::max(1.0, std::fabs(a[i].v[k]))) return false;
  }
  return true;
}

std::string Show(const std::vector<Element>& els) {
  std::string out;
  char line[200];
  for (const Element& e : els) {
    std::snprintf(line, sizeof line, "%d: %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", e.kind, e.v[0], e.v[1], e.v[2], e.v[3],
                  e.v[4], e.v[5], e.v[6]);
    out += line;
  }
  return out;
}

std::vector<Element> OfKind(const std::vector<Element>& els, char kind) {
  std::vector<Element> out;
  for (const Element& e : els)
    if (e.kind == kind) out.push_back(e);
  return out;
}

// How far right a move between two points of the view's row 200 goes in
// the drawing (clicked points round to the point pitch: compare within 100).
double Shift(Session& s, int fromX, int toX) {
  double x0 = 0, x1 = 0, y = 0;
  s.ViewWindow()->ScreenToWorld(fromX, 200, &x0, &y);
  s.ViewWindow()->ScreenToWorld(toX, 200, &x1, &y);
  return x1 - x0;
}

std::vector<Step> StretchMenu(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"ｽﾄﾚｯﾁ"});
  if (!steps.empty()) steps.back().done = [] { return CommandState.Command == &StretchCom && StretchCom.m_phase == 0; };
  return steps;
}

// A window picked, the finish button pressed; the window must catch something.
bool Window(Session& s, POINT a, POINT b) {
  std::vector<Step> steps = StretchMenu(s);
  if (steps.empty()) return false;
  steps.push_back(ClicksInView(s, "the window", {a, b}, [] { return StretchCom.m_count > 0 && StretchCom.m_corners == 0; }));
  return s.Run(steps) && ClickButtonOf(s, "ストレッチ", "終了", [] { return StretchCom.m_phase == 1; });
}

// The undo key gives `before` back and the redo key `after`.
void UndoRedo(Session& s, const std::vector<Element>& before, const std::vector<Element>& after, const char* what) {
  const std::string undo = MenuKeyOf(s, 211), redo = MenuKeyOf(s, 212);
  ASSERT_FALSE(undo.empty() || redo.empty());
  EXPECT_TRUE(s.Do(std::string("undo ") + what, "xdotool key " + undo, [before] { return Same(Elements(), before); }))
      << what << "\n" << Show(Elements());
  EXPECT_TRUE(s.Do(std::string("redo ") + what, "xdotool key " + redo, [after] { return Same(Elements(), after); }))
      << what << "\n" << Show(Elements());
}

void StretchWalk(Session& s) {
  CLI_MessageHook = [](DWORD n) { g_messages.push_back(n); };
  // Two lines meeting at a corner, a hatched rectangle and a dimension.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 300}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{420, 300}, {420, 140}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"ﾊｯﾁﾝｸﾞ", "矩形"}, {{500, 150}, {600, 250}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"寸法線", "点間"}, {{150, 420}, {450, 420}}));
  EscapeCommand(s);
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  const std::vector<Element> drawn = Elements();

  // A window over empty paper: told so, no finish button, nothing changes.
  {
    g_messages.clear();
    std::vector<Step> steps = StretchMenu(s);
    ASSERT_FALSE(steps.empty());
    steps.push_back(ClicksInView(s, "an empty window", {{650, 60}, {720, 110}}, [] { return Told(1404); }));
    EXPECT_TRUE(s.Run(steps));
    EXPECT_EQ(StretchCom.m_count, 0);
    EXPECT_FALSE(TopShows("ストレッチ"));
    EXPECT_TRUE(Same(Elements(), drawn));
    EscapeCommand(s);
  }

  // A move of no length: nothing changes, the project stays unchanged and
  // no undo step is left that would undo nothing.
  {
    f->SetEditFlag(0);
    const LONG step = f->GetUndoStep();
    ASSERT_TRUE(Window(s, {380, 100}, {470, 340}));
    EXPECT_TRUE(s.Run({ClicksInView(s, "base and target on one point", {{420, 300}, {420, 300}},
                                    [] { return StretchCom.m_phase == 0 && StretchCom.m_count == 0; })}));
    EXPECT_TRUE(Same(Elements(), drawn)) << Show(Elements());
    EXPECT_EQ(f->GetEditFlag(), 0);
    EXPECT_EQ(f->GetUndoStep(), step);
    EscapeCommand(s);
  }

  // The right half of the hatching: the right edge of its outline goes
  // right by the move, the left edge stays.
  {
    const std::vector<Element> before = Elements();
    ASSERT_TRUE(Window(s, {560, 120}, {640, 280}));
    EXPECT_TRUE(s.Run({ClicksInView(s, "base and target", {{600, 200}, {640, 200}},
                                    [before] { return StretchCom.m_phase == 0 && !Same(Elements(), before); })}));
    const std::vector<Element> after = Elements();
    const double dx = Shift(s, 600, 640);
    // The outline: the lines of the hatched prim that are vertical.
    auto verticals = [](const std::vector<Element>& els) {
      std::vector<double> xs;
      for (const Element& e : OfKind(els, 2))
        if (std::fabs(e.v[0] - e.v[2]) < 1e-6 && std::fabs(e.v[1] - e.v[3]) > 1) xs.push_back(e.v[0]);
      std::sort(xs.begin(), xs.end());
      return xs;
    };
    const std::vector<double> was = verticals(before), now = verticals(after);
    ASSERT_EQ(was.size(), now.size()) << Show(after);
    // The outline's right edge (the rightmost vertical) moved; the corner
    // line and the outline's left edge stay.
    for (size_t i = 0; i + 1 < now.size(); ++i) EXPECT_NEAR(now[i], was[i], 1e-6) << Show(after);
    EXPECT_NEAR(now.back(), was.back() + dx, 100) << Show(after);
    UndoRedo(s, before, after, "the hatching's stretch");
    EscapeCommand(s);
  }

  // The right end of the dimension goes right by the move; its left end
  // stays.
  {
    const std::vector<Element> before = Elements();
    ASSERT_TRUE(Window(s, {420, 380}, {480, 460}));
    EXPECT_TRUE(s.Run({ClicksInView(s, "base and target", {{450, 420}, {500, 420}},
                                    [before] { return StretchCom.m_phase == 0 && !Same(Elements(), before); })}));
    const std::vector<Element> after = Elements();
    const std::vector<Element> was = OfKind(before, 8), now = OfKind(after, 8);
    ASSERT_EQ(was.size(), 1u);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NEAR(now[0].v[0], was[0].v[0], 1e-6);
    EXPECT_NEAR(now[0].v[2] - was[0].v[2], Shift(s, 450, 500), 100);
    // Its text measures the new length.
    char length[32];
    std::snprintf(length, sizeof length, "%.0f", std::fabs(now[0].v[2] - now[0].v[0]));
    std::string digits;
    for (const std::string& t : PrimTexts())
      for (char c : t)
        if (c >= '0' && c <= '9') digits += c;
    EXPECT_EQ(digits, length);
    UndoRedo(s, before, after, "the dimension's stretch");
    EscapeCommand(s);
  }

  // A typed move of 1e9 to the right: the first click after the finish
  // button moves the caught ends by exactly that.
  {
    const std::vector<Element> before = Elements();
    std::vector<Step> steps = StretchMenu(s);
    ASSERT_FALSE(steps.empty());
    steps.push_back(TypeIntoParamBox(s, 0, "1e9", [] { return StretchCom.m_dx == 1e9; }));
    ASSERT_TRUE(s.Run(steps));
    ASSERT_TRUE(s.Run({ClicksInView(s, "the window", {{380, 100}, {470, 340}}, [] { return StretchCom.m_count > 0; })}));
    ASSERT_TRUE(ClickButtonOf(s, "ストレッチ", "終了", [] { return StretchCom.m_phase == 1; }));
    EXPECT_TRUE(s.Run({ClicksInView(s, "the move", {{300, 200}},
                                    [before] { return StretchCom.m_phase == 0 && !Same(Elements(), before); })}));
    const std::vector<Element> after = Elements();
    // The two corner lines: the corner and the vertical line's far end go
    // 1e9 to the right, the horizontal line's left end stays.
    double cx = 0, cy = 0;
    s.ViewWindow()->ScreenToWorld(120, 300, &cx, &cy);
    auto corner = [cx, cy](const std::vector<Element>& els) {
      std::vector<Element> out;
      for (const Element& e : OfKind(els, 2))
        if ((std::fabs(e.v[1] - cy) < 200 && std::fabs(e.v[3] - cy) < 200 && std::fabs(e.v[0] - cx) < 200) ||
            (std::fabs(e.v[0] - e.v[2]) < 1e-6 && std::fabs(e.v[1] - cy) < 200))
          out.push_back(e);
      return out;
    };
    const std::vector<Element> was = corner(before), now = corner(after);
    ASSERT_EQ(was.size(), 2u) << Show(before);
    ASSERT_EQ(now.size(), 2u) << Show(after);
    EXPECT_NEAR(now[0].v[0], was[0].v[0], 1e-6);
    EXPECT_NEAR(now[0].v[2] - was[0].v[2], 1e9, 1e-3);
    EXPECT_NEAR(now[1].v[0] - was[1].v[0], 1e9, 1e-3);
    EXPECT_NEAR(now[1].v[2] - was[1].v[2], 1e9, 1e-3);
    EXPECT_NEAR(now[1].v[3], was[1].v[3], 1e-6);
    UndoRedo(s, before, after, "the move of 1e9");
    double values[2] = {0, 0};
    StretchCom.SetParam(values);
    EscapeCommand(s);
  }
  CLI_MessageHook = nullptr;
}

TEST(X11StretchWalk, OddInputToTheStretchCommand) { InChild("stretchwalk", false, StretchWalk); }

}  // namespace
