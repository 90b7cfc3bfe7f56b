/*
 * Drives a drawing view through window messages, numbered shell commands and direct ViewControl
 * calls, and checks the window's centre, zoom and display modes afterwards. The fixture writes the
 * wheel settings, starts the shell, makes one host with a view and hooks two add-on callbacks. A
 * test typically places the real cursor with Put, triggers an action, and compares Now() with the
 * earlier status or with the same move done by the window's own methods. ViewControl, ViewInput
 * and g_hooks outlive a test, so the fixture resets them and tests clear the hook record before a
 * new check.
 */
#include <cmath>
#include <string>
#include <vector>

#include "core/api/windows.h"
#include "core/classlib/gdiobj.h"
#include "core/classlib/input.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/shell/addons.h"
#include "core/shell/cursors.h"
#include "core/shell/inputbox.h"
#include "core/shell/tests/shellfixture.h"

namespace {

using shelltest::ShellTest;

// The hooks in the order they were called. The order counts: an action that changes the view is
// expected to give 1 then 2, and one that changes nothing leaves 1 alone or an empty list.
std::vector<std::string> g_hooks;
// A hook gets no argument that tells its name, so each name needs a function of its own.
int Cntl1() {
  g_hooks.push_back("1");
  return 0;
}
int Cntl2() {
  g_hooks.push_back("2");
  return 0;
}

// A snapshot that can be handed back to SetStatus, which is how tests undo a move before the next
// check.
struct Status {
  double x, y, zoom;
};

class Navigation : public ShellTest {
 protected:
  // The settings must be written before Start. ZMZoom=20 is the 20 percent behind the factor 1.2
  // in the wheel tests. The hooks go in after Drain and the record is cleared last, so messages
  // from the start-up do not count as calls of a test.
  void SetUp() override {
    ShellTest::SetUp();
    Settings("ZMAction1=2\r\nZMAction2=3\r\nZMAction3=7\r\nZMZoom=20\r\nZMScroll=10\r\n");
    ASSERT_NE(Start(), nullptr);
    host_ = MakeHostWithView("NavigationHost");
    ASSERT_NE(host_, nullptr);
    view_ = APP_GetView();
    ASSERT_NE(view_, nullptr);
    Drain();
    APP_SetAddOnHook("TKMD_CustmWindowCntl1", Cntl1);
    APP_SetAddOnHook("TKMD_CustmWindowCntl2", Cntl2);
    g_hooks.clear();
    ViewInput = CAD_InputState();
    ViewInput.cursorZone = 0;
    CLI_CommandArea(10.0);
  }
  // The hooks and the two control objects are global, so they are put back here or the next test
  // would begin with auto-scroll on or with hooks set. The host may already be gone after the base
  // TearDown, hence the IsWindow check.
  void TearDown() override {
    APP_SetAddOnHook("TKMD_CustmWindowCntl1", nullptr);
    APP_SetAddOnHook("TKMD_CustmWindowCntl2", nullptr);
    ViewControl.m_autoScrollOn = 0;
    ViewInput = CAD_InputState();
    ShellTest::TearDown();
    if (IsWindow(host_)) DestroyWindow(host_);
  }
  // Looked up by id at each call instead of being kept. The result is not checked, so the view
  // must still have its window.
  CAD_WindowData* Window() { return FileWindowList.FindWindow(view_->m_windowId); }
  Status Now() {
    Status s{};
    Window()->GetStatus(&s.x, &s.y, &s.zoom);
    return s;
  }
  // Takes client coordinates of the view, while SetCursorPos wants screen ones. A test that also
  // needs the view to notice the move sends WM_MOUSEMOVE itself.
  void Put(int x, int y) {
    POINT p{x, y};
    ClientToScreen(view_->m_hWnd, &p);
    SetCursorPos(p.x, p.y);
  }
  // The delta sits in the high word. The key flags and the position are left 0, so Ctrl has to
  // come from the keyboard state and the pointer from an earlier Put.
  void Wheel(short delta) { SendMessageA(view_->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0); }
  HWND host_ = nullptr;
  CTkmdView* view_ = nullptr;
};

// 120 is one notch. With a zoom rate of 1.0 the steps are 1.0, 1.2 and back to 1.0. The hooks are
// compared before the second notch, which would add two more entries.
TEST_F(Navigation, OneWheelNotchZoomsByTheZoomRate) {
  Put(100, 100);
  double z0 = Window()->GetZoomRate();
  Wheel(120);
  EXPECT_NEAR(Window()->GetZoomRate(), z0 * 1.2, 1e-9);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"1", "2"}));
  Wheel(-120);
  EXPECT_NEAR(Window()->GetZoomRate(), z0, 1e-9);
}

// Ctrl with the wheel zooms as drawing programs do: the drawing point under
// the pointer stays under it, in and out, wherever the pointer is.
TEST_F(Navigation, CtrlWheelZoomsAboutThePointUnderThePointer) {
  struct Case {
    const char* name;
    double fx, fy;  // the pointer, as parts of the view's width and height
    short delta;
  } cases[] = {{"in at the upper left", 0.1, 0.1, 120},
               {"out at the lower right", 0.8, 0.9, -120},
               {"in at the centre", 0.5, 0.5, 120}};
  RECT c;
  GetClientRect(view_->m_hWnd, &c);
  // The cases are fractions of the view, so a view of hardly any width would put the three
  // pointers on almost the same pixel.
  ASSERT_GT(c.right, 20);
  // The high bit marks a key as down. It is set just around the wheel message and cleared straight
  // after, so Ctrl does not stay down for later cases.
  BYTE keys[256] = {};
  keys[VK_CONTROL] = 0x80;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const int x = static_cast<int>(k.fx * c.right), y = static_cast<int>(k.fy * c.bottom);
    Put(x, y);
    ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
    double x0, y0, x1, y1;
    Window()->SetDrawSize(c.right, c.bottom);  // the conversion at the present zoom
    Window()->ScreenToWorld(x, y, &x0, &y0);
    const double z0 = Window()->GetZoomRate();
    SetKeyboardState(keys);
    Wheel(k.delta);
    BYTE none[256] = {};
    SetKeyboardState(none);
    ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
    // Zooming out divides by 1.2 and does not multiply by 0.8, so one notch in and one out cancel.
    EXPECT_NEAR(Window()->GetZoomRate(), k.delta > 0 ? z0 * 1.2 : z0 / 1.2, 1e-9);
    Window()->SetDrawSize(c.right, c.bottom);
    Window()->ScreenToWorld(x, y, &x1, &y1);
    // The tolerance grows with the coordinates: at the point (1000, -500) it is about 0.0015, near
    // the origin about 0.000001.
    const double near = 1e-6 * (1.0 + std::fabs(x0) + std::fabs(y0));
    EXPECT_NEAR(x1, x0, near);
    EXPECT_NEAR(y1, y0, near);
  }
}

TEST_F(Navigation, WheelActionsByModifierAndTheUnknownAction) {
  Put(100, 100);
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  ViewControl.m_windowUnderMouse = view_->m_windowId;  // as the wheel message sets it
  // Action 3 is the view command 1218: a zoom in at the cursor either way.
  double z0 = Window()->GetZoomRate();
  EXPECT_EQ(ViewControl.WheelAction(3, -120), 0);
  double z1 = Window()->GetZoomRate();
  EXPECT_GT(z1, z0);
  EXPECT_EQ(ViewControl.WheelAction(3, 120), 0);
  EXPECT_GT(Window()->GetZoomRate(), z1);
  // An unknown action only announces.
  g_hooks.clear();
  // The first hook runs before the action is known to exist. The second follows a change of the
  // view, so it must be missing here.
  Status before = Now();
  EXPECT_EQ(ViewControl.WheelAction(7, 120), 0);
  EXPECT_EQ(g_hooks, std::vector<std::string>{"1"});
  EXPECT_EQ(Now().zoom, before.zoom);
  // Scroll actions move the centre, not the zoom.
  EXPECT_EQ(ViewControl.WheelAction(0, 120), 1);
  EXPECT_EQ(Now().zoom, before.zoom);
  // Action 0 answers 1, while the zoom action and the unknown one answered 0.
  EXPECT_NE(Now().y, before.y);
}

TEST_F(Navigation, AutoScrollRatesAndDirections) {
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  // The state a middle press would leave is set by hand, so AutoScrollStep can be run one step at
  // a time from a fixed origin of (150, 150).
  ViewControl.m_autoScrollOn = 1;
  ViewControl.m_autoScrollWindow = view_->m_windowId;
  ViewControl.m_originX = 150;
  ViewControl.m_originY = 150;
  // What a scroll by a rate does to the window, from the same status.
  auto reference = [this](Status from, int kind, double rate) {
    CAD_WindowData* w = Window();
    // The status is set before and after the scroll, so asking for the reference leaves the window
    // where it was.
    w->SetStatus(from.x, from.y, from.zoom);
    // The signs run against the pointer: a pointer to the right scrolls X by minus, one to the
    // left by plus.
    if (kind == 0) w->ScrollXMinusBy(rate);
    if (kind == 1) w->ScrollYMinusBy(rate);
    if (kind == 2) w->ScrollXPlusBy(rate);
    Status s = Now();
    w->SetStatus(from.x, from.y, from.zoom);
    return s;
  };
  // Distance and angle are measured from the origin. The point (190, 110) is 40 right and 40 up,
  // 56.6 pixels away, and still has the lowest rate. Exactly 45 degrees already counts as up and
  // exactly 225 as left.
  struct Case {
    const char* name;
    int x, y;
    int kind;  // -1 none, 0 right, 1 up, 2 left
    double rate;
    int cursor;
  } cases[] = {
      {"29 pixels right", 179, 150, -1, 0.0, CR_RIGHT_ARROW},  {"30 pixels right", 180, 150, 0, 0.01, CR_RIGHT_ARROW},
      {"100 pixels right", 250, 150, 0, 0.15, CR_RIGHT_ARROW}, {"45 degrees up", 190, 110, 1, 0.01, CR_UP_ARROW},
      {"135 degrees up", 110, 110, 1, 0.01, CR_UP_ARROW},      {"225 degrees left", 110, 190, 2, 0.01, CR_LEFT_ARROW}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Status from = Now();
    Put(c.x, c.y);
    g_hooks.clear();
    ViewControl.AutoScrollStep(view_);
    Status after = Now();
    // The arrow is expected at 29 pixels as well: the cursor shows the direction even where
    // nothing scrolls yet.
    EXPECT_EQ(GetCursor(), APP_Cursor(c.cursor).Cursor());
    if (c.kind < 0) {
      EXPECT_EQ(after.x, from.x);
      EXPECT_EQ(after.y, from.y);
      EXPECT_EQ(g_hooks, std::vector<std::string>{"1"});
    } else {
      Status want = reference(from, c.kind, c.rate);
      EXPECT_DOUBLE_EQ(after.x, want.x);
      EXPECT_DOUBLE_EQ(after.y, want.y);
      // Without this the case would also pass if both the step and the reference left the window
      // alone.
      EXPECT_TRUE(after.x != from.x || after.y != from.y);
      EXPECT_EQ(g_hooks, (std::vector<std::string>{"1", "2"}));
    }
    Window()->SetStatus(from.x, from.y, from.zoom);
  }
}

// The messages carry the position (0, 0), so the origin of 120 can only come from the cursor. The
// second press at 200 leaves that origin alone, and its release, 80 pixels away from it, ends the
// scrolling.
TEST_F(Navigation, MiddleClickKeepsAutoScrollAndAMovedReleaseEndsIt) {
  Put(120, 80);
  SendMessageA(view_->m_hWnd, WM_MBUTTONDOWN, 0, 0);
  EXPECT_EQ(ViewControl.m_autoScrollOn, 1);
  EXPECT_EQ(ViewControl.m_originX, 120);
  SendMessageA(view_->m_hWnd, WM_MBUTTONUP, 0, 0);
  EXPECT_EQ(ViewControl.m_autoScrollOn, 1);  // hands-free
  Put(200, 80);
  SendMessageA(view_->m_hWnd, WM_MBUTTONDOWN, 0, 0);  // ignored while on
  EXPECT_EQ(ViewControl.m_originX, 120);
  SendMessageA(view_->m_hWnd, WM_MBUTTONUP, 0, 0);
  EXPECT_EQ(ViewControl.m_autoScrollOn, 0);
}

TEST_F(Navigation, StoredViewsStoreWithoutRepaintAndRestore) {
  Status s0 = Now();
  EXPECT_EQ(ShellControl.ExecCommand(1364), 1);
  EXPECT_EQ(ViewControl.m_storeMode, 1);
  // Clears what is still waiting to be painted, so an update region found after the store could
  // only come from the store.
  ValidateRect(view_->m_hWnd, nullptr);
  ShellControl.ExecCommand(1362);
  EXPECT_EQ(ViewControl.m_storeMode, 0);
  RECT dirty;
  EXPECT_FALSE(GetUpdateRect(view_->m_hWnd, &dirty, FALSE));
  // Moves the zoom away from the stored one. Otherwise the restore would have nothing to show.
  Window()->ZoomInBy(1.0);
  ASSERT_NE(Now().zoom, s0.zoom);
  ShellControl.ExecCommand(1362);
  EXPECT_NEAR(Now().zoom, s0.zoom, 1e-9);
  EXPECT_NEAR(Now().x, s0.x, 1e-9);
  EXPECT_TRUE(GetUpdateRect(view_->m_hWnd, &dirty, FALSE));
}

TEST_F(Navigation, FrameClicksRunTheirZoneWithHooksZone11Nothing) {
  ViewControl.SetFrameUse(1);
  RECT r;
  GetClientRect(view_->m_hWnd, &r);
  Status s0 = Now();
  // Zone 11 has no operation and calls no hook.
  ViewControl.RunZone(view_, 11);
  EXPECT_TRUE(g_hooks.empty());
  EXPECT_EQ(Now().y, s0.y);
  // A click in the top strip's middle scrolls up.
  Put(r.right / 2, 5);
  // The move has to come before the press: it finds the zone under the pointer and makes it
  // active, which the two assertions confirm.
  SendMessageA(view_->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(r.right / 2, 5));
  ASSERT_EQ(ViewInput.cursorZone, 14);
  ASSERT_EQ(ViewInput.zoneActive, 1);
  SendMessageA(view_->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, 5));
  SendMessageA(view_->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, 5));
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"1", "2"}));
  // Both the plain scroll and the zone start from s0, so their results can be compared.
  Window()->SetStatus(s0.x, s0.y, s0.zoom);
  Window()->ScrollYMinus();
  Status want = Now();
  Window()->SetStatus(s0.x, s0.y, s0.zoom);
  ViewControl.RunZone(view_, 14);
  EXPECT_DOUBLE_EQ(Now().y, want.y);
  EXPECT_NE(Now().y, s0.y);
}

TEST_F(Navigation, ViewCommandsNothingWhileTheCaretIsInThePositioningBox) {
  HWND box = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 50, nullptr, nullptr,
                             nullptr, nullptr);
  HWND field = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, box, nullptr, nullptr, nullptr);
  // The box is known to the shell by this handle, and the focus is in a child of it. The same
  // command 1203 is then run with the focus in the view, which shows that the focus alone made the
  // difference.
  APP_ShellBars.positionBox = box;
  SetFocus(field);
  Status s0 = Now();
  ShellControl.ExecCommand(1203);
  EXPECT_EQ(Now().y, s0.y);
  EXPECT_TRUE(g_hooks.empty());
  SetFocus(view_->m_hWnd);
  ShellControl.ExecCommand(1203);
  EXPECT_NE(Now().y, s0.y);
  // Cleared before the window goes, so the global does not keep the handle of a destroyed window.
  APP_ShellBars.positionBox = nullptr;
  DestroyWindow(box);
}

TEST_F(Navigation, CentringOnATurnedWindowTurnsTheCursorPointBack) {
  const double angle = 30.0 * 3.14159265358979 / 180.0;
  Window()->SetDrawAngle(angle);
  Put(60, 70);
  Status s0 = Now();
  ViewControl.m_windowUnderMouse = view_->m_windowId;
  ShellControl.ExecCommand(1217);
  Status got = Now();
  // The same centring by hand: the cursor's drawing point turned by -30 degrees.
  Window()->SetStatus(s0.x, s0.y, s0.zoom);
  double x, y;
  Window()->ScreenToWorld(60, 70, &x, &y);
  double tx = x, ty = y;
  GEO_RotPntInPlace(0.0, 0.0, -angle, &tx, &ty);
  Window()->CenterWindow(tx, ty);
  Status want = Now();
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  Window()->SetStatus(s0.x, s0.y, s0.zoom);
  Window()->CenterWindow(x, y);
  EXPECT_GT(std::hypot(Now().x - want.x, Now().y - want.y), 1e-6);  // not the unturned point
}

// Command 801 comes between 802 and 805, so the mode of 1 after 805 is not left over from 802,
// while the level has to fall from 1 to 0.
TEST_F(Navigation, DisplayModesSetTheWindowAndTheDefaults) {
  ShellControl.ExecCommand(802);
  EXPECT_EQ(Window()->GetWysiwygMode(), 1);
  EXPECT_EQ(Window()->GetWysiwygLevel(), 1);
  EXPECT_EQ(DisplaySwitches.m_wysiwygLevel, 1);
  ShellControl.ExecCommand(801);
  EXPECT_EQ(Window()->GetWysiwygMode(), 0);
  EXPECT_EQ(DisplaySwitches.m_wysiwygMode, 0);
  ShellControl.ExecCommand(804);
  EXPECT_EQ(Window()->GetHiddenMode(), 1);
  ShellControl.ExecCommand(803);
  EXPECT_EQ(Window()->GetHiddenMode(), 0);
  ShellControl.ExecCommand(805);
  EXPECT_EQ(Window()->GetWysiwygMode(), 1);
  EXPECT_EQ(Window()->GetWysiwygLevel(), 0);
}

}  // namespace
