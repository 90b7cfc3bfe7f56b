// The ｳｲﾝﾄﾞｳ menu of the desktop application, chosen with real X input: the
// desktop shows one drawing view, so what its items offer must be seen
// there, or the item is greyed.
#include <gtest/gtest.h>

#include <string>

#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"

namespace {

using namespace x11app;

// The drop-down of the bar opened by a click on its bar item.
bool OpenMenu(Session& s, const char* barText) {
  POINT bar{}, item{};
  bool enabled = false;
  if (!MenuItemPoints(s, barText, "ﾚｲﾔBOX", &bar, &item, &enabled)) return s.Fail(std::string("no ") + barText);
  return s.Do(std::string("open ") + barText,
              "xdotool mousemove --window $W " + N(bar.x) + " " + N(bar.y) + " click 1",
              [] { return x11test::MenuWindows().size() == 1; });
}

// Tile and cascade arrange the windows of the client window the desktop
// hides: greyed, and a click on them runs nothing.
void TileAndCascadeAreGreyed(Session& s) {
  ASSERT_TRUE(OpenMenu(s, "ｳｲﾝﾄﾞｳ"));
  for (const char* text : {"並べて表示", "重ねて表示"}) {
    POINT bar{}, item{};
    bool enabled = true;
    ASSERT_TRUE(MenuItemPoints(s, "ｳｲﾝﾄﾞｳ", text, &bar, &item, &enabled)) << text;
    EXPECT_FALSE(enabled) << text << " is offered, yet moves nothing a person sees";
  }
  POINT bar{}, tile{};
  bool enabled = true;
  ASSERT_TRUE(MenuItemPoints(s, "ｳｲﾝﾄﾞｳ", "並べて表示", &bar, &tile, &enabled));
  ShellControl.m_lastCommand = 0;
  // A greyed item keeps its menu open: Escape closes it.
  ASSERT_TRUE(s.Do("click 並べて表示",
                   "xdotool mousemove --window $W " + N(tile.x) + " " + N(tile.y) +
                       "; sleep 0.2; xdotool click 1; sleep 0.4; xdotool key Escape",
                   [] { return x11test::MenuWindows().empty(); }));
  EXPECT_NE(ShellControl.m_lastCommand, 901);
  EXPECT_NE(s.View(), nullptr);
}

TEST(X11Windows, TileAndCascadeAreGreyed) { InChild("wtile", false, TileAndCascadeAreGreyed); }

}  // namespace
