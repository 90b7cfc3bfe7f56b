// Undo and redo as a person uses them: a line, a wall, a door in the wall
// and a dimension drawn through the menus, each command ended by Escape;
// then Ctrl+Z takes them back newest first and Ctrl+Y (Ctrl+Shift+Z, Ctrl+R)
// brings them back, with no command running, and while a command runs with
// its first point clicked. After each, the view shows what a full repaint
// of the drawing as it then is shows, and 編集's undo item and the main
// bar's Undo button are enabled exactly when there is a step to take back.
// At the start the prompt line says what to do; a door clicked off every
// wall places nothing; a finish button sits inside the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/database/filedata.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/statusbar.h"
#include "core/shell/toolbars.h"
#include "host/tests/x11/session.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// The live prims of the view's drawing, by index.
std::vector<LONG> LiveSet() {
  std::vector<LONG> out;
  CAD_FileData* f = ViewFile();
  for (LONG i = 0; f && i < f->CountPrim(); ++i)
    if (!(f->PrimAt(i)->Flags & PRIM_DELETE)) out.push_back(i);
  return out;
}

bool MenuEnabled(Session& s, UINT command) {
  const UINT state = GetMenuState(GetMenu(s.Main()), command, MF_BYCOMMAND);
  return state != UINT(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

bool BarEnabled(UINT command) { return APP_GetMainFrame()->m_mainBar.IsButtonEnabled(command) != 0; }

POINT ViewPoint(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return POINT{sx, sy};
}

// After an undo or a redo: the drawing as it was at `state`, the view
// painted as a full repaint paints it, the items and buttons following.
void Holds(Session& s, const std::vector<std::vector<LONG>>& states, size_t state, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(LiveSet(), states[state]);
  EXPECT_EQ(DifferFromFullPaint(s, what.c_str()), 0) << "the view shows what it changed";
  const bool undo = state > 0, redo = state + 1 < states.size();
  EXPECT_EQ(MenuEnabled(s, 211), undo);
  EXPECT_EQ(MenuEnabled(s, 212), redo);
  EXPECT_EQ(BarEnabled(211), undo);
  EXPECT_EQ(BarEnabled(212), redo);
}

Step Key(const std::string& key, std::vector<LONG> to) {
  return {"key " + key, [key] { return "xdotool key " + key; }, [to] { return LiveSet() == to; }, 15};
}

void FourCommandsUndoneAndRedone(Session& s) {
  ASSERT_TRUE(s.Do("release keys and buttons", "xdotool keyup ctrl shift alt mouseup 1 mouseup 2 mouseup 3",
                   [] { return true; }));
  ASSERT_NE(APP_GetStatusBar(), nullptr);
  EXPECT_EQ(APP_GetStatusBar()->GetPaneText(0), "コマンドを選択してください。") << "the prompt line at start";
  std::vector<std::vector<LONG>> states{LiveSet()};
  EXPECT_FALSE(MenuEnabled(s, 211)) << "nothing to take back in a new project";
  EXPECT_FALSE(BarEnabled(211));

  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 120}, {400, 120}}));
  EscapeCommand(s);
  states.push_back(LiveSet());
  EXPECT_TRUE(MenuEnabled(s, 211)) << "the line can be taken back once its command has ended";
  EXPECT_TRUE(BarEnabled(211));

  double ax = 0, ay = 0, bx = 0, by = 0;
  s.ViewWindow()->ScreenToWorld(80, 280, &ax, &ay);
  s.ViewWindow()->ScreenToWorld(560, 280, &bx, &by);
  ASSERT_GT(bx - ax, 3000);
  const size_t beforeWall = LivePrims();
  ASSERT_TRUE(
      DrawByMenu(s, "建築作図", {"壁"}, {{80, 280}, {560, 280}}, [beforeWall] { return LivePrims() > beforeWall; }));
  EscapeCommand(s);
  states.push_back(LiveSet());

  std::vector<Step> door = MenuPathSteps(s, "建築作図", {"建具", "片側開き"});
  ASSERT_FALSE(door.empty());
  const std::vector<LONG> withWall = states.back();
  door.push_back(ClicksInView(s, "the door on the wall's face", {ViewPoint(s, (ax + bx) / 2, ay + 50)},
                              [withWall] { return LiveSet() != withWall; }));
  ASSERT_TRUE(s.Run(door));
  EscapeCommand(s);
  states.push_back(LiveSet());

  const size_t beforeDim = LivePrims();
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"寸法線", "点間"}, {{120, 420}, {420, 420}},
                         [beforeDim] { return LivePrims() > beforeDim; }));
  EscapeCommand(s);
  states.push_back(LiveSet());
  for (size_t i = 1; i < states.size(); ++i) ASSERT_NE(states[i], states[i - 1]) << "command " << i;

  // Newest first, with no command running.
  for (size_t k = 4; k > 0; --k) {
    ASSERT_TRUE(s.Run({Key("ctrl+z", states[k - 1])})) << "undo to state " << k - 1;
    Holds(s, states, k - 1, "undone to " + N(long(k - 1)));
  }
  ASSERT_TRUE(s.Do("one more Ctrl+Z changes nothing", "xdotool key ctrl+z sleep 0.5", [] { return true; }));
  EXPECT_EQ(LiveSet(), states[0]);
  const char* redoKeys[] = {"ctrl+y", "ctrl+shift+z", "ctrl+r", "ctrl+y"};
  for (size_t k = 1; k <= 4; ++k) {
    ASSERT_TRUE(s.Run({Key(redoKeys[k - 1], states[k])})) << "redo to state " << k;
    Holds(s, states, k, "redone to " + N(long(k)));
  }

  // While a command runs, its first point clicked: the figure is given up,
  // the dimension goes, the line command stays current.
  std::vector<Step> line = MenuPathSteps(s, "汎用作図", {"線", "２点"});
  ASSERT_FALSE(line.empty());
  const POINT first = s.InView(200, 200), moved = s.InView(320, 240);
  line.push_back({"the line's first point",
                  [first, moved] {
                    return "xdotool mousemove --window $W " + N(first.x) + " " + N(first.y) +
                           " sleep 0.2 click 1 sleep 0.2 mousemove --window $W " + N(moved.x) + " " + N(moved.y) +
                           " sleep 0.3";
                  },
                  [] { return CommandState.Command != nullptr; }});
  line.push_back(Key("ctrl+u", states[3]));
  ASSERT_TRUE(s.Run(line));
  EXPECT_NE(CommandState.Command, nullptr) << "the command stays current after the undo";
  Holds(s, states, 3, "undone while the line command runs");
  // The main bar's Redo button and 編集's undo item, each clicked.
  CMainFrame* f = APP_GetMainFrame();
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &f->m_mainBar, 212, [&] { return LiveSet() == states[4]; })}));
  Holds(s, states, 4, "redone by the main bar");
  EscapeCommand(s);
  const std::string clicks = MenuClicks(s, "編集", "ｕｎｄｏ");
  ASSERT_FALSE(clicks.empty());
  ASSERT_TRUE(s.Do("編集 → ｕｎｄｏ", clicks, [&] { return LiveSet() == states[3]; }));
  Holds(s, states, 3, "undone from the menu");
}

// The view's pixels on the screen.
std::vector<uint32_t> ViewPixels(Session& s, const char* name) {
  Picture p;
  std::vector<uint32_t> out;
  if (!s.Screenshot(name, &p)) return out;
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  const POINT at = s.InView(0, 0);
  for (int y = 0; y < c.bottom; ++y)
    for (int x = 0; x < c.right; ++x) out.push_back(p.At(at.x + x, at.y + y));
  return out;
}

// A door clicked off every wall: nothing placed, the prompt line says why,
// and once the command ends the view is as it was.
void DoorOffTheWalls(Session& s) {
  const std::vector<LONG> before = LiveSet();
  const std::vector<uint32_t> pixels = ViewPixels(s, "before the door");
  ASSERT_FALSE(pixels.empty());
  std::vector<Step> door = MenuPathSteps(s, "建築作図", {"建具", "片側開き"});
  ASSERT_FALSE(door.empty());
  CPromptStatusBar* bar = APP_GetStatusBar();
  ASSERT_NE(bar, nullptr);
  door.push_back(ClicksInView(s, "the door clicked off every wall", {{300, 200}},
                              [bar] { return bar->GetPaneText(1).find("壁がありません") != std::string::npos; }));
  ASSERT_TRUE(s.Run(door)) << "the prompt line: " << bar->GetPaneText(0) << " / " << bar->GetPaneText(1);
  EXPECT_EQ(LiveSet(), before) << "nothing placed";
  EscapeCommand(s);
  ASSERT_TRUE(s.Do("the pointer off the view", "xdotool mousemove --window $W 2 2 sleep 0.3", [] { return true; }));
  EXPECT_EQ(ViewPixels(s, "after the door") == pixels, true) << "the view as it was";
}

// A command's floating finish button sits inside the drawing view.
void FinishButtonInsideTheView(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"線", "連続"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(
      ClicksInView(s, "two points of a polyline", {{150, 330}, {250, 330}}, [] { return TopShows("連続線"); }));
  ASSERT_TRUE(s.Run(steps));
  HWND finish = FindWindowA(nullptr, "連続線");
  ASSERT_NE(finish, nullptr);
  RECT b, v;
  GetWindowRect(finish, &b);
  GetClientRect(s.View()->m_hWnd, &v);
  MapWindowPoints(s.View()->m_hWnd, nullptr, reinterpret_cast<POINT*>(&v), 2);
  EXPECT_TRUE(b.left >= v.left && b.top >= v.top && b.right <= v.right && b.bottom <= v.bottom)
      << "the button at " << b.left << "," << b.top << "-" << b.right << "," << b.bottom << ", the view " << v.left
      << "," << v.top << "-" << v.right << "," << v.bottom;
  EscapeCommand(s);
}

TEST(X11Undo, FourCommandsAreTakenBackNewestFirstAndBroughtBack) {
  InChild("undo", false, [](Session& s) {
    FourCommandsUndoneAndRedone(s);
    DoorOffTheWalls(s);
    FinishButtonInsideTheView(s);
  });
}

}  // namespace
