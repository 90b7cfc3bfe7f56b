// The application as a person meets it on a virtual X display, once with a
// plain window manager (openbox) and once without: one main window titled
// after the project with the menu bar, the bars and the drawing view; the
// menus worked by clicks where their items are drawn; the view zoomed by
// the wheel about the pointer and panned by the middle button; the window
// enlarged and painted whole; the screen showing what a headless paint of
// the same project gives.
//
// Each step is one function: xdotool does what a person does while the
// application's own message loop runs, until what the step should bring
// about has happened (or the time is up).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/viewctl.h"
#include "host/tests/x11/session.h"
#include "platform/base/encoding.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// ---- The steps ----------------------------------------------------------

// The main window is on the screen, titled after its project: one window, not two.
void Shown(Session& s) {
  const std::string list = "xdotool search --onlyvisible --name 'Tekuma' | wc -l > '" + s.Dir() + "/count'";
  ASSERT_TRUE(s.Do("count the windows", list, [] { return true; }));
  char title[256] = "";
  GetWindowTextA(s.Main(), title, sizeof title);
  EXPECT_EQ(std::string(title), "noname - Tekuma");
  std::ifstream count(s.Dir() + "/count");
  int windows = 0;
  count >> windows;
  EXPECT_EQ(windows, 1) << "one window of the application on the screen";
  // The bars are docked inside it and the prompt line spans a good part of it.
  CMainFrame* f = APP_GetMainFrame();
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(CMainFrame::BarName(i));
    EXPECT_FALSE(f->Bars(i)->IsFloating());
    EXPECT_TRUE(IsWindowVisible(f->Bars(i)->m_hWnd));
  }
  RECT prompt{}, main{};
  f->m_statusBar.GetItemRect(0, &prompt);
  GetClientRect(s.Main(), &main);
  EXPECT_GT(prompt.right - prompt.left, (main.right - main.left) / 4);
  // The view fills the place of the frame's client area under the bars.
  RECT view, client;
  GetWindowRect(s.View()->m_hWnd, &view);
  GetWindowRect(f->m_hWndMDIClient, &client);
  EXPECT_TRUE(EqualRect(&view, &client));
  EXPECT_FALSE(IsWindowVisible(f->m_hWndMDIClient));
}

// The title marks unsaved changes of the drawing view's project, on the screen.
void TitleMarksChanges(Session& s) {
  CTkmdDoc* doc = APP_GetViewDocument();
  ASSERT_NE(doc, nullptr);
  CAD_FileData* f = FileWindowList.FindFile(doc->m_fileId);
  ASSERT_NE(f, nullptr);
  const int kept = f->GetEditFlag();
  f->SetEditFlag(1);  // as any change of the drawing marks it
  const std::string wait = "for i in $(seq 100); do [ \"$(xdotool getwindowname \"$W\")\" = '" +
                           enc::Cp932ToUtf8("*noname - Tekuma") + "' ] && exit 0; sleep 0.05; done; exit 1";
  EXPECT_TRUE(s.Do("the title marks the change", wait, [] { return true; }));
  f->SetEditFlag(kept);
}

struct ViewState {
  double x = 0, y = 0, zoom = 0;
};
ViewState Now(Session& s) {
  ViewState v;
  if (CAD_WindowData* w = s.ViewWindow()) w->GetStatus(&v.x, &v.y, &v.zoom);
  return v;
}

// Ctrl with the wheel zooms in about the pointer: the drawing point under it stays.
void WheelZoom(Session& s) {
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  const POINT p{c.right / 3, c.bottom / 3};
  const POINT at = s.InView(p.x, p.y);
  CAD_WindowData* w = s.ViewWindow();
  ASSERT_NE(w, nullptr);
  w->SetDrawSize(c.right, c.bottom);
  double x0 = 0, y0 = 0;
  w->ScreenToWorld(p.x, p.y, &x0, &y0);
  const ViewState before = Now(s);
  EXPECT_TRUE(s.Do("Ctrl+wheel",
                   "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) +
                       " sleep 0.2 keydown ctrl sleep 0.2 click 4 sleep 0.2 keyup ctrl",
                   [&] { return Now(s).zoom > before.zoom * 1.2; }));
  EXPECT_NEAR(Now(s).zoom, before.zoom * 1.25, 1e-9);
  double x1 = 0, y1 = 0;
  w->SetDrawSize(c.right, c.bottom);
  w->ScreenToWorld(p.x, p.y, &x1, &y1);
  EXPECT_NEAR(x1, x0, 1e-6 * (1 + std::fabs(x0)));
  EXPECT_NEAR(y1, y0, 1e-6 * (1 + std::fabs(y0)));
  // The wheel alone keeps its setting's action: it scrolls up and down.
  const ViewState zoomed = Now(s);
  EXPECT_TRUE(s.Do("wheel", "xdotool click 5", [&] { return Now(s).y != zoomed.y; }));
  EXPECT_EQ(Now(s).zoom, zoomed.zoom);
}

// A middle-button drag moves the view the way of the drag; the zoom stays.
void MiddlePan(Session& s) {
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  const POINT from = s.InView(c.right / 2, c.bottom / 2);
  const ViewState before = Now(s);
  std::string drag = "xdotool mousemove --window $W " + N(from.x) + " " + N(from.y) + " sleep 0.2 mousedown 2; ";
  for (int dx = 40; dx <= 200; dx += 40) drag += "xdotool mousemove --window $W " + N(from.x + dx) + " " + N(from.y) + "; sleep 0.1; ";
  drag += "xdotool mouseup 2";
  // The drag scrolls while the button is held; the step ends with the scroll.
  EXPECT_TRUE(s.Do("middle-button drag", drag, [&] { return Now(s).x != before.x && !ViewControl.m_autoScrollOn; }));
  EXPECT_EQ(Now(s).zoom, before.zoom);
  EXPECT_EQ(Now(s).y, before.y);
}

// The window made larger: the view follows, and the new area (drawing,
// bars and menu bar) is painted on the screen as the surface holds it.
void Enlarge(Session& s) {
  RECT before;
  GetClientRect(s.View()->m_hWnd, &before);
  RECT a = present::ShownArea(s.Main());
  const int w = a.right - a.left + 160, h = a.bottom - a.top + 120;
  EXPECT_TRUE(s.Do("enlarge", "xdotool windowsize \"$W\" " + N(w) + " " + N(h), [&] {
    RECT now;
    GetClientRect(s.View()->m_hWnd, &now);
    return now.right >= before.right + 150 && now.bottom >= before.bottom + 110;
  }));
  Picture shot;
  ASSERT_TRUE(s.Screenshot("enlarged", &shot));
  Picture surface = s.Surface();
  ASSERT_EQ(shot.w, surface.w);
  ASSERT_EQ(shot.h, surface.h);
  long differ = 0;
  for (size_t i = 0; i < shot.px.size(); ++i) differ += shot.px[i] != surface.px[i];
  EXPECT_EQ(differ, 0) << "the screen differs from the window's surface";
  // The grown corner of the view and the grown end of the menu bar are not black.
  POINT corner = s.InView(before.right + 100, before.bottom + 80);
  EXPECT_NE(shot.At(corner.x, corner.y), 0u);
  EXPECT_NE(shot.At(shot.w - 5, GetSystemMetrics(SM_CYMENU) / 2), 0u);
}

// The view on the screen is what the view's own paint gives headless.
void ScreenEqualsHeadlessPaint(Session& s) {
  Picture shot;
  ASSERT_TRUE(s.Screenshot("view", &shot));
  CTkmdView* v = s.View();
  RECT c;
  GetClientRect(v->m_hWnd, &c);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, c.right, c.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bm);
  CDC dc(mem);
  v->OnDraw(&dc);
  const POINT origin = s.InView(0, 0);
  long differ = 0;
  for (int y = 0; y < c.bottom; ++y)
    for (int x = 0; x < c.right; ++x) {
      const COLORREF p = GetPixel(mem, x, y);
      const uint32_t want = (uint32_t(GetRValue(p)) << 16) | (uint32_t(GetGValue(p)) << 8) | GetBValue(p);
      differ += shot.At(origin.x + x, origin.y + y) != want;
    }
  if (differ) {
    TekumaSavePng(mem, (s.Dir() + "/headless-view.png").c_str());
    std::ofstream ppm(s.Dir() + "/screen-view.ppm", std::ios::binary);
    ppm << "P6\n" << c.right << " " << c.bottom << "\n255\n";
    for (int y = 0; y < c.bottom; ++y)
      for (int x = 0; x < c.right; ++x) {
        const uint32_t p = shot.At(origin.x + x, origin.y + y);
        ppm.put(char(p >> 16)).put(char(p >> 8)).put(char(p));
      }
  }
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  EXPECT_EQ(differ, 0) << "pixels of the view on the screen that differ from a headless paint (headless-view.png)";
}

void APersonWorks(Session& s) {
  Shown(s);
  TitleMarksChanges(s);
  EXPECT_TRUE(MenuCommand(s, "ｳｲﾝﾄﾞｳ", "ﾚｲﾔBOX", 903));
  // Closed again by its own button: nothing covers the main window.
  EXPECT_TRUE(ClickButtonOf(s, "レイヤＢＯＸ", "ｸﾛｰｽﾞ", [] { return !FindWindowA(nullptr, "レイヤＢＯＸ") ||
                                                              !IsWindowVisible(FindWindowA(nullptr, "レイヤＢＯＸ")); }));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"多角形", "長方形・対角"}, {{150, 150}, {300, 260}}));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"円・円弧", "円半径"}, {{400, 250}, {450, 250}}));
  WheelZoom(s);
  MiddlePan(s);
  ScreenEqualsHeadlessPaint(s);
  Enlarge(s);
  ScreenEqualsHeadlessPaint(s);
}

TEST(X11Application, APersonWorksInTheMainWindowWithAWindowManager) { InChild("app-wm", true, APersonWorks); }
TEST(X11Application, APersonWorksInTheMainWindowWithoutAWindowManager) { InChild("app", false, APersonWorks); }

}  // namespace
