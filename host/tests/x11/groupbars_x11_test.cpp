// The group bars as a person meets them: a click on a group button of the
// main bar opens that group's bar with its top left corner at the button's
// left edge, one pixel below the button, and the screen shows the bar there,
// over whatever lies below the main bar.
#include <gtest/gtest.h>

#include <fstream>

#include "core/shell/bitmapbar.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/toolbars.h"
#include "host/tests/x11/session.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

HWND FloatFrameOf(CGroupToolBar& g) { return g.m_pFloatFrame ? g.m_pFloatFrame->m_hWnd : nullptr; }

// Pixels of the bar's floating frame unlike the screenshot at (x0, y0).
int Unlike(const Picture& screen, HWND frame, int x0, int y0, int* w, int* h) {
  present::Sync();
  ptrdiff_t stride = 0;
  const uint32_t* px = present::SurfacePixels(frame, w, h, &stride);
  if (!px) return -1;
  int bad = 0;
  for (int y = 0; y < *h; ++y)
    for (int x = 0; x < *w; ++x) {
      const uint32_t want = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(px) + y * stride)[x];
      const int sx = x0 + x, sy = y0 + y;
      if (sx < 0 || sy < 0 || sx >= screen.w || sy >= screen.h || screen.At(sx, sy) != (want & 0xFFFFFF)) ++bad;
    }
  return bad;
}

// Where the main window's X window lies on the root window.
bool MainOnRoot(Session& s, int* x, int* y) {
  const std::string geometry = s.Dir() + "/main.geo";
  if (!s.Do("where the main window shows",
            "xwininfo -id $W | sed -n 's/^ *Absolute upper-left [XY]: *//p' > '" + geometry + "'", [] { return true; }))
    return false;
  std::ifstream in(geometry);
  return static_cast<bool>(in >> *x >> *y);
}

// Clicks the bar's button on the main bar; the bar opens with its top left
// corner at the button's point and the screen shows all of it there.
void OpensUnderItsButton(Session& s, CGroupToolBar& g, int mainX, int mainY) {
  CMainFrame* f = APP_GetMainFrame();
  SCOPED_TRACE("group bar of " + N(static_cast<long>(g.m_openedBy)));
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &f->m_mainBar, g.m_openedBy, [&g] { return g.IsBarVisible(); })}));
  int x = 0, y = 0;
  ASSERT_EQ(f->m_mainBar.GetButtonScreenPoint(g.m_openedBy, &x, &y), 1);
  HWND frame = FloatFrameOf(g);
  ASSERT_NE(frame, nullptr);
  RECT r;
  GetWindowRect(frame, &r);
  EXPECT_EQ(r.left, x);
  EXPECT_EQ(r.top, y);
  const std::string png = s.Dir() + "/bar" + N(static_cast<long>(g.m_openedBy)) + ".png";
  Picture screen;
  ASSERT_TRUE(s.Do("screenshot", "sleep 0.3; import -window root '" + png + "'", [] { return true; }));
  ASSERT_TRUE(ReadPng(png, &screen));
  const POINT at = s.OnScreen(POINT{r.left, r.top});
  int w = 0, h = 0;
  EXPECT_EQ(Unlike(screen, frame, mainX + at.x, mainY + at.y, &w, &h), 0)
      << "of the bar's " << w * h << " pixels at " << mainX + at.x << "," << mainY + at.y << " (" << png << ")";
}

void EachBarOpensUnderItsButton(Session& s) {
  CMainFrame* f = APP_GetMainFrame();
  ASSERT_NE(f, nullptr);
  int mainX = 0, mainY = 0;
  ASSERT_TRUE(MainOnRoot(s, &mainX, &mainY));
  CGroupToolBar* before = nullptr;
  for (CGroupToolBar& g : f->m_groupBars) {
    OpensUnderItsButton(s, g, mainX, mainY);
    // Opening one closes the one open before.
    if (before) {
      EXPECT_FALSE(IsWindowVisible(FloatFrameOf(*before))) << before->m_openedBy << " stays open";
    }
    before = &g;
  }
  // The last bar's button again closes it: the screen shows the main
  // window (the system menu bar) where the bar was.
  CGroupToolBar& last = f->m_groupBars[7];
  RECT was;
  GetWindowRect(FloatFrameOf(last), &was);
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &f->m_mainBar, last.m_openedBy, [&last] { return !last.IsBarVisible(); })}));
  EXPECT_FALSE(IsWindowVisible(FloatFrameOf(last)));
  Picture screen;
  const std::string png = s.Dir() + "/closed.png";
  ASSERT_TRUE(s.Do("screenshot", "sleep 0.3; import -window root '" + png + "'", [] { return true; }));
  ASSERT_TRUE(ReadPng(png, &screen));
  const Picture main = s.Surface();
  const POINT a = s.OnScreen(POINT{was.left, was.top}), b = s.OnScreen(POINT{was.right, was.bottom});
  int bad = 0;
  for (int y = a.y; y < b.y; ++y)
    for (int x = a.x; x < b.x; ++x) bad += screen.At(mainX + x, mainY + y) != main.At(x, y);
  EXPECT_EQ(bad, 0) << "pixels of the closed bar still on the screen (" << png << ")";
}

// The main window moved by the window manager: the bars follow its button.
void FollowsTheMovedWindow(Session& s) {
  CMainFrame* f = APP_GetMainFrame();
  ASSERT_NE(f, nullptr);
  RECT before;
  GetWindowRect(s.Main(), &before);
  ASSERT_TRUE(s.Do("the window manager moves the main window", "xdotool windowmove $W 120 90", [&s, before] {
    RECT now;
    GetWindowRect(s.Main(), &now);
    return now.left != before.left && now.top != before.top;
  }));
  int mainX = 0, mainY = 0;
  ASSERT_TRUE(MainOnRoot(s, &mainX, &mainY));
  OpensUnderItsButton(s, f->m_groupBars[6], mainX, mainY);  // 520: the one-row bar
  OpensUnderItsButton(s, f->m_groupBars[0], mainX, mainY);
}

}  // namespace

TEST(X11GroupBars, EachBarOpensUnderItsMainBarButton) { InChild("groupbars", false, EachBarOpensUnderItsButton); }

TEST(X11GroupBars, UnderAWindowManagerTheBarsFollowTheMovedMainWindow) {
  InChild("groupbars-wm", true, [](Session& s) {
    EachBarOpensUnderItsButton(s);
    FollowsTheMovedWindow(s);
  });
}
