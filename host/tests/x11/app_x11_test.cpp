// The application as a person meets it on a virtual X display, once with a
// plain window manager (openbox) and once without: one main window titled
// after the project with the menu bar, the bars and the drawing view; the
// menus worked by clicks where their items are drawn (a line, a rectangle,
// a circle, a continuous line ended by its finish button, a Japanese text
// typed into the text dialog; a line picked, moved, the move undone and
// redone by the keys the menu shows); the view zoomed by
// the wheel about the pointer and panned by the middle button; the window
// enlarged and painted whole; the screen showing what a headless paint of
// the same project gives.
//
// Each step is one function: xdotool does what a person does while the
// application's own message loop runs, until what the step should bring
// about has happened (or the time is up).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/dialogbars.h"
#include "core/shell/globals.h"
#include "core/api/styles.h"
#include "core/commands/transform.h"
#include "core/database/records.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/toolbars.h"
#include "core/shell/viewctl.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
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
  const std::string list = CountShown("Tekuma", s.Dir() + "/count");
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

// The live prims' extents, in the drawing's order: what a move, its undo
// and its redo change.
std::vector<std::array<LONG, 4>> Extents() {
  std::vector<std::array<LONG, 4>> out;
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* f = doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    const CAD_PrimRec* p = f->PrimAt(i);
    if (!(p->Flags & PRIM_DELETE)) out.push_back({p->MinX, p->MinY, p->MaxX, p->MaxY});
  }
  return out;
}

bool Shows(const char* title) {
  HWND w = FindWindowA(nullptr, title);
  return w && IsWindowVisible(w);
}

// A continuous line through the menu: three clicks in the view and the
// finish button's 終了 make one prim of three points; a second one is
// ended by the End key.
void PolylineByMenu(Session& s) {
  const size_t before = LivePrims();
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"線", "連続"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "the polyline's points", {{520, 100}, {620, 100}, {620, 200}},
                               [] { return Shows("連続線"); }));
  steps.push_back(ButtonStep(s, "連続線", "終了", [before] { return LivePrims() == before + 1; }));
  ASSERT_TRUE(s.Run(steps));
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* f = FileWindowList.FindFile(doc->m_fileId);
  EXPECT_EQ(f->PrimAt(f->CountPrim() - 1)->PointCount, 3);

  // The End key does what 終了 does, though the finish button's window is
  // open beside the drawing: it must not have taken the keyboard.
  steps = MenuPathSteps(s, "汎用作図", {"線", "連続"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "the second polyline's points", {{520, 300}, {620, 300}},
                               [] { return Shows("連続線"); }));
  steps.push_back(Step{"End key", [] { return std::string("xdotool key End"); },
                       [before] { return LivePrims() == before + 2; }});
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(f->PrimAt(f->CountPrim() - 1)->PointCount, 2);

  // Escape ends the command and leaves no prim behind.
  steps = MenuPathSteps(s, "汎用作図", {"線", "連続"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "one point", {{520, 350}}, [] { return CommandState.Command != nullptr; }));
  steps.push_back(Step{"Escape key", [] { return std::string("xdotool key Escape"); },
                       [] { return CommandState.Command == nullptr; }});
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(LivePrims(), before + 2);
}

// A Japanese text typed into the text dialog and placed by a click.
void TextByMenu(Session& s) {
  const size_t before = LivePrims();
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"ﾃｷｽﾄ"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return Shows("テキスト"); };
  const std::string typed = "壁芯";
  steps.push_back(Step{"type into the text dialog",
                       [&s] {
                         HWND dlg = FindWindowA(nullptr, "テキスト");
                         HWND edit = dlg ? GetDlgItem(dlg, 101) : nullptr;
                         if (!edit) return std::string();
                         RECT r, wr;
                         GetWindowRect(edit, &r);
                         GetWindowRect(dlg, &wr);
                         RECT a = present::ShownArea(dlg);
                         return x11test::KeysFor(enc::Cp932ToUtf8("壁芯")) + ShownWindow("テキスト") +
                                "xdotool mousemove --window $D " +
                                N(r.left + 20 - wr.left - a.left) + " " + N(r.top + 10 - wr.top - a.top) +
                                " sleep 0.2 click 1 sleep 0.2 type --delay 80 '" + enc::Cp932ToUtf8("壁芯") + "'";
                       },
                       [typed] {
                         HWND dlg = FindWindowA(nullptr, "テキスト");
                         char text[64] = "";
                         if (dlg) GetDlgItemTextA(dlg, 101, text, sizeof text);
                         return typed == text;
                       }});
  steps.push_back(ButtonStep(s, "テキスト", "OK", [] { return !Shows("テキスト"); }));
  steps.push_back(ClicksInView(s, "place the text", {{150, 400}}, [before] { return LivePrims() == before + 1; }));
  EXPECT_TRUE(s.Run(steps));
}

// The first line selected by a click with the prim selection of the
// coordinate box, moved through 編集 → 移動／回転 by two clicks; the undo
// key puts it back and the redo key moves it again.
void SelectMoveUndoRedo(Session& s) {
  CMainFrame* f = APP_GetMainFrame();
  ASSERT_NE(f, nullptr);
  const auto drawn = Extents();
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &f->m_coordinateBox, 1302, [] { return ShellControl.m_lastCommand == 1302; }),
                     ClicksInView(s, "pick the line", {{270, 220}}, [] { return EDT_CountSelection() == 1; })}));
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"移動／回転"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "base and target", {{270, 220}, {330, 260}}, [drawn] {
    const auto now = Extents();
    return now.size() == drawn.size() && now != drawn;
  }));
  ASSERT_TRUE(s.Run(steps));
  const auto moved = Extents();
  // A moved prim may be written anew at the end: compared as sets.
  auto sorted = [](std::vector<std::array<LONG, 4>> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  std::vector<std::array<LONG, 4>> gone;
  const auto a = sorted(drawn), b = sorted(moved);
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(gone));
  EXPECT_EQ(gone.size(), 1u) << "only the selected line moves";
  const std::string undo = MenuKeyOf(s, 211), redo = MenuKeyOf(s, 212);
  ASSERT_FALSE(undo.empty()) << "the undo item shows no key";
  ASSERT_FALSE(redo.empty()) << "the redo item shows no key";
  EXPECT_TRUE(s.Do("undo key " + undo, "xdotool key " + undo, [a, sorted] { return sorted(Extents()) == a; }));
  EXPECT_TRUE(s.Do("redo key " + redo, "xdotool key " + redo, [b, sorted] { return sorted(Extents()) == b; }));
}

// Another line style chosen in the system menu bar's box, by a click on the
// box and one on the entry in its list: it becomes the current one, and the
// selected line takes it.
void LineStyleFromTheBar(Session& s) {
  // The moved line picked again where it now lies.
  CMainFrame* f = APP_GetMainFrame();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &f->m_coordinateBox, 1302, [] { return ShellControl.m_lastCommand == 1302; }),
                     ClicksInView(s, "pick the moved line", {{330, 260}}, [] { return EDT_CountSelection() == 1; })}));
  CSystemMenuBar* bar = APP_GetSystemMenuBar();
  ASSERT_NE(bar, nullptr);
  CDataComboBox& box = bar->m_lstyle;
  ASSERT_GE(box.GetCount(), 3);
  const int pick = box.GetCurSel() == 1 ? 2 : 1;
  const short want = static_cast<short>(box.GetItemData(pick));
  ASSERT_NE(CLI_GetCurLStyle(), want);
  RECT r;
  GetWindowRect(box.m_hWnd, &r);
  const POINT at = s.OnScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  const Step open{"open the line-style box",
                  [at] { return "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.2 click 1"; },
                  [] { return DroppedList() != nullptr; }};
  const Step choose{"choose a line style",
                    [&s, pick]() -> std::string {
                      HWND list = DroppedList();
                      RECT item{};
                      if (!list || SendMessageA(list, LB_GETITEMRECT, pick, reinterpret_cast<LPARAM>(&item)) == LB_ERR)
                        return "";
                      POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
                      ClientToScreen(list, &p);
                      p = s.OnScreen(p);
                      return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
                    },
                    [want] { return !DroppedList() && CLI_GetCurLStyle() == want; }};
  ASSERT_TRUE(s.Run({open, choose}));
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* file = FileWindowList.FindFile(doc->m_fileId);
  int selected = 0;
  for (LONG i = 0; i < file->CountPrim(); ++i) {
    const CAD_PrimRec* p = file->PrimAt(i);
    if (!(p->Flags & PRIM_DELETE) && (p->Flags & PRIM_SELECT)) {
      ++selected;
      EXPECT_EQ(p->LStyle, want) << "selected prim " << i;
    }
  }
  EXPECT_EQ(selected, 1);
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
  PolylineByMenu(s);
  TextByMenu(s);
  SelectMoveUndoRedo(s);
  LineStyleFromTheBar(s);
  WheelZoom(s);
  MiddlePan(s);
  ScreenEqualsHeadlessPaint(s);
  Enlarge(s);
  ScreenEqualsHeadlessPaint(s);
}

TEST(X11Application, APersonWorksInTheMainWindowWithAWindowManager) { InChild("app-wm", true, APersonWorks); }
TEST(X11Application, APersonWorksInTheMainWindowWithoutAWindowManager) { InChild("app", false, APersonWorks); }

}  // namespace
