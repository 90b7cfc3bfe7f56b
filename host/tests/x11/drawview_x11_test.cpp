// The drawing view on the screen after a person's edits and scrolls, each
// repainting only what it changed, equals what it shows after a full
// repaint of the same view: a rectangle and a line across it drawn through the menus,
// the line undone and redone by the keys the menu shows, the view scrolled
// down and up again by the wheel, and zoomed in and out by Ctrl and the
// wheel (the scaled picture a zoom shows at once, then the view painted
// whole). (The file is named to run before the menu
// walk: a session started on the same display after the walk hangs at its
// first step.)
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "core/database/filedata.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/viewctl.h"
#include "host/tests/x11/session.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// The key after the tab of a menu item, as xdotool names it.
std::string MenuKey(Session& s, UINT command) {
  char text[128] = "";
  GetMenuStringA(GetMenu(s.Main()), command, text, sizeof text, MF_BYCOMMAND);
  const char* tab = std::strchr(text, '\t');
  std::string key;
  for (const char* c = tab ? tab + 1 : ""; *c; ++c) key += char(std::tolower(static_cast<unsigned char>(*c)));
  return key;
}

double ViewY(Session& s) {
  double x = 0, y = 0, zoom = 0;
  if (CAD_WindowData* w = s.ViewWindow()) w->GetStatus(&x, &y, &zoom);
  return y;
}

double ViewZoom(Session& s) {
  double x = 0, y = 0, zoom = 0;
  if (CAD_WindowData* w = s.ViewWindow()) w->GetStatus(&x, &y, &zoom);
  return zoom;
}

void EditsAndScrolls(Session& s) {
  // Nothing held from an earlier session on the same display.
  ASSERT_TRUE(s.Do("release keys and buttons", "xdotool keyup ctrl shift alt mouseup 1 mouseup 2 mouseup 3",
                   [] { return true; }));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"多角形", "長方形・対角"}, {{150, 150}, {300, 260}}));
  EXPECT_EQ(DifferFromFullPaint(s, "rectangle"), 0);
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  EXPECT_EQ(DifferFromFullPaint(s, "line"), 0) << "the line drawn over the rectangle";
  const size_t drawn = LivePrims();
  const std::string undo = MenuKey(s, 211), redo = MenuKey(s, 212);
  ASSERT_FALSE(undo.empty());
  ASSERT_FALSE(redo.empty());
  EXPECT_TRUE(s.Do("undo key " + undo, "xdotool key " + undo, [drawn] { return LivePrims() == drawn - 1; }));
  EXPECT_EQ(DifferFromFullPaint(s, "undone"), 0) << "the line taken off the rectangle";
  EXPECT_TRUE(s.Do("redo key " + redo, "xdotool key " + redo, [drawn] { return LivePrims() == drawn; }));
  EXPECT_EQ(DifferFromFullPaint(s, "redone"), 0);
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  const POINT middle = s.InView(c.right / 2, c.bottom / 2);
  const double y0 = ViewY(s);
  EXPECT_TRUE(s.Do("wheel down",
                   "xdotool mousemove --window $W " + N(middle.x) + " " + N(middle.y) + " sleep 0.2 click 5",
                   [&] { return ViewY(s) != y0; }));
  EXPECT_EQ(DifferFromFullPaint(s, "scrolled"), 0) << "the view scrolled by the wheel";
  const double y1 = ViewY(s);
  EXPECT_TRUE(s.Do("wheel up", "xdotool click 4", [&] { return ViewY(s) != y1; }));
  EXPECT_EQ(DifferFromFullPaint(s, "scrolled back"), 0);
  for (const char* button : {"4", "5"}) {
    const double z = ViewZoom(s);
    EXPECT_TRUE(s.Do(std::string("ctrl and wheel ") + button,
                     std::string("xdotool keydown ctrl click ") + button + " keyup ctrl",
                     [&] { return ViewZoom(s) != z && !ViewControl.ShowsScaled(s.View()); }));
    EXPECT_EQ(DifferFromFullPaint(s, "zoomed"), 0) << "the view zoomed by the wheel, settled";
  }
}

TEST(X11View, EditsAndScrollsRepaintAsAFullPaintWould) { InChild("view", false, EditsAndScrolls); }

}  // namespace
