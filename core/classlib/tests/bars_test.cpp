/*
 * Drives scroll bars, tool buttons and tabs through messages sent to one host window, whose window
 * procedure passes them to the library. The controls are static objects tied to Host, while each
 * test creates and destroys the real windows around them. The controls therefore carry their state
 * from test to test, and the fixtures reset what a test relies on. Recording logs each event a
 * control raises, so a test can compare both the events and their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/event.h"
#include "core/classlib/listbox.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/scroll.h"
#include "core/classlib/tab.h"
#include "core/classlib/toolbutton.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/user.h"

namespace {

// Declared ahead because Host needs the procedure's address and the procedure's body needs Host.
LRESULT HostProc(HWND, UINT, WPARAM, LPARAM);
// Must stay above the controls: statics of one file are built from top to bottom, and the controls
// are given &Host.
C_MAINWINDOW Host(1201, HostProc, "TEST_BARHOST");
LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return Host.DefWndProc(h, m, unsigned(w), long(l)); }

std::vector<std::pair<int, unsigned int>> raised;

// Wraps a control class so that its events are noted as (id, code) before the base handles them.
// The base call must stay, since the library's own handling, such as a bound handler, still has to
// run.
template <class Base>
class Recording : public Base {
 public:
  using Base::Base;
  int EventProc(long control, unsigned int code) override {
    raised.push_back({this->Id(), code});
    return Base::EventProc(control, code);
  }
};

// -1 lies outside the bar's range 0 ... 100, so it cannot be mistaken for a position.
int level = -1;
Recording<C_VSCROLL> bar(&Host, 401, 0, 100, 1, 10, &level);
int ownLevel = -1;
// Id 0 stands for the host's own vertical bar; the range is 0 ... 50 with line step 5 and page
// step 10.
Recording<C_VSCROLL> own(&Host, 0, 0, 50, 5, 10, &ownLevel);
int sideways = -1;
Recording<C_HSCROLL> other(&Host, 402, 0, 100, 1, 10, &sideways);

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host.Left(0);
    Host.Top(0);
    Host.Width(400);
    Host.Height(300);
    // The host needs both bars of its own: the id-0 control drives the vertical one, and a test
    // sends it a message of the horizontal one.
    Host.WindowStyle(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL);
    ASSERT_EQ(Host.Create(), 1);
    raised.clear();
  }
  void TearDown() override {
    if (Host.Hwnd()) DestroyWindow(Host.Hwnd());
    MSG m;
    // Empties the queue, so that messages left by this window do not reach the next test.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
};

// ---- Scroll bars -------------------------------------------------------------------

class ScrollTest : public HostTest {
 protected:
  // The two control bars get their windows before Init. The id-0 bar has none to create and is
  // only given the host.
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_NE(bar.Create(0, 0, 16, 100), nullptr);
    ASSERT_NE(other.Create(20, 0, 100, 16), nullptr);
    bar.Init(Host.Hwnd());
    other.Init(Host.Hwnd());
    own.Init(Host.Hwnd());
    // Position 50, in the middle of 0 ... 100, leaves room for a step in both directions; the
    // tests count from it.
    bar.Set(50, 0, 100, 1, 10);
    bar.Track(0);
  }
  void Scroll(C_SCROLL& s, unsigned int msg, int request, int thumb = 0) {
    // A scroll-bar control is named by its handle in lParam; a window's own bar sends null there.
    SendMessageA(Host.Hwnd(), msg, MAKEWPARAM(request, thumb), reinterpret_cast<LPARAM>(s.Id() ? s.Hwnd() : nullptr));
  }
};

TEST_F(ScrollTest, PositionAndStepsAreClamped) {
  bar.Pos(200);
  EXPECT_EQ(level, 100);
  EXPECT_EQ(GetScrollPos(bar.Hwnd(), SB_CTL), 100);
  bar.Pos(-5);
  EXPECT_EQ(level, 0);
  // Set takes the position as given, so 200 stays although the maximum is 100.
  bar.Set(200, 0, 100, 1, 10);
  EXPECT_EQ(bar.Pos(), 200);
  bar.Page(150);
  // The limit is maximum - minimum + 1, here 100 - 0 + 1 = 101.
  EXPECT_EQ(bar.Page(), 101);
  int lo = -1, hi = -1;
  // A page step that covers the whole range leaves the control the range 0 ... 0. With the step
  // back at 0 it has 0 ... 100 again.
  GetScrollRange(bar.Hwnd(), SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  bar.Page(-3);
  EXPECT_EQ(bar.Page(), 0);
  GetScrollRange(bar.Hwnd(), SB_CTL, &lo, &hi);
  EXPECT_EQ(hi, 100);
  bar.Line(500);
  // The line step has the same upper limit as the page step.
  EXPECT_EQ(bar.Line(), 101);
  bar.Init();
  EXPECT_EQ(level, 0);
  level = 70;
  // Update works in the other direction: the bar takes its position from the variable.
  bar.Update();
  EXPECT_EQ(bar.Pos(), 70);
}

TEST_F(ScrollTest, RequestsMoveThePosition) {
  struct Case {
    const char* name;
    int request;
    int thumb;
    int track;
    int pos;  // after, from 50
    bool event;
  };
  // Line requests move by 1 and page requests by 10, so page up gives 50 - 10 = 40. A thumb
  // position outside the range is dropped and not clamped as in Pos: 200 leaves 50, yet the event
  // is raised. Tracking counts only with the Track flag on.
  const Case cases[] = {
      {"line up", SB_LINEUP, 0, 0, 49, true},
      {"line down", SB_LINEDOWN, 0, 0, 51, true},
      {"page up", SB_PAGEUP, 0, 0, 40, true},
      {"page down", SB_PAGEDOWN, 0, 0, 60, true},
      {"thumb", SB_THUMBPOSITION, 70, 0, 70, true},
      {"thumb past the range", SB_THUMBPOSITION, 200, 0, 50, true},
      {"tracking without the flag", SB_THUMBTRACK, 70, 0, 50, false},
      {"tracking with the flag", SB_THUMBTRACK, 70, 1, 70, true},
      {"top", SB_TOP, 0, 0, 0, true},
      {"bottom", SB_BOTTOM, 0, 0, 100, true},
      {"end", SB_ENDSCROLL, 0, 0, 50, false},
  };
  for (const Case& c : cases) {
    bar.Set(50, 0, 100, 1, 10);
    bar.Track(c.track);
    // Reset for each case, so a matching value proves that this request wrote the variable, even
    // where the position stays at 50.
    level = -1;
    raised.clear();
    Scroll(bar, WM_VSCROLL, c.request, c.thumb);
    EXPECT_EQ(bar.Pos(), c.pos) << c.name;
    EXPECT_EQ(raised.size(), c.event ? 1u : 0u) << c.name;
    if (c.event) {
      EXPECT_EQ(level, c.pos) << c.name;
      EXPECT_EQ(GetScrollPos(bar.Hwnd(), SB_CTL), c.pos) << c.name;
    }
  }
  // At the end of the range a step stays there but is still reported.
  bar.Set(100, 0, 100, 1, 10);
  raised.clear();
  Scroll(bar, WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(bar.Pos(), 100);
  EXPECT_EQ(raised, (std::vector<std::pair<int, unsigned int>>{{401, CLIB_EV_CHANGED}}));
}

TEST_F(ScrollTest, EachBarAnswersItsOwnMessages) {
  raised.clear();
  // Another bar's message leaves this one alone.
  Scroll(other, WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(raised, (std::vector<std::pair<int, unsigned int>>{{402, CLIB_EV_CHANGED}}));
  EXPECT_EQ(bar.Pos(), 50);
  // The window's own vertical bar: taken by the id-0 control only, which
  // ignores the horizontal bar.
  own.Set(10, 0, 50, 5, 10);
  raised.clear();
  Scroll(own, WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(own.Pos(), 15);
  EXPECT_EQ(ownLevel, 15);
  EXPECT_EQ(GetScrollPos(Host.Hwnd(), SB_VERT), 15);
  Scroll(own, WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(own.Pos(), 15);
  EXPECT_EQ(bar.Pos(), 50);
  EXPECT_EQ(raised, (std::vector<std::pair<int, unsigned int>>{{0, CLIB_EV_CHANGED}}));
}

TEST_F(ScrollTest, DisabledBarKeepsItsRangeToItself) {
  EnableWindow(bar.Hwnd(), FALSE);
  // While the control is disabled the object takes the new values, but the control still shows the
  // 50 from SetUp.
  bar.Set(30, 0, 60, 1, 5);
  EXPECT_EQ(bar.Pos(), 30);
  EXPECT_EQ(GetScrollPos(bar.Hwnd(), SB_CTL), 50);
  EnableWindow(bar.Hwnd(), TRUE);
  // These two calls hand the stored range and position to the control now that it is enabled.
  bar.SetRange();
  bar.SetPos();
  int lo, hi;
  GetScrollRange(bar.Hwnd(), SB_CTL, &lo, &hi);
  EXPECT_EQ(hi, 60);
  EXPECT_EQ(GetScrollPos(bar.Hwnd(), SB_CTL), 30);
}

// ---- Tool buttons ------------------------------------------------------------------

Recording<C_TOOLBUTTON> wide(&Host, 501, 0u);
Recording<C_TOOLBUTTON> narrow(&Host, 502, 0u);
Recording<C_TOOLBUTTON> fixed(&Host, 503, 0u);

std::vector<std::pair<unsigned int, unsigned int>> toolCalls;
// Notes the calls that arrive through the binding, apart from the events seen by Recording.
int OnTool(unsigned int id, unsigned int event, long) {
  toolCalls.push_back({id, event});
  return 1;
}
// Bound to the click of button 501 alone, so its focus events appear in raised but not in
// toolCalls.
C_EVENT toolBinding(501u, OnTool, unsigned(CLIB_EV_CLICKED));

// A 16 x 16 red bitmap.
HBITMAP RedSquare() {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context: a fresh memory context holds a monochrome bitmap, and one
  // compatible with that would lose the red.
  HBITMAP b = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, b);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 16, 16};
  FillRect(dc, &r, red);
  // The bitmap must leave the context before the context is deleted and before a caller selects it
  // into another one.
  SelectObject(dc, old);
  DeleteObject(red);
  DeleteDC(dc);
  return b;
}

class ToolTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    toolCalls.clear();
    image = RedSquare();
    for (C_TOOLBUTTON* t : std::initializer_list<C_TOOLBUTTON*>{&wide, &narrow, &fixed}) {
      t->Init(Host.Hwnd());
      t->Bitmap(image);
      // Pushed says whether the button can be pressed at all. Whether it is down at the moment is
      // the CLIB_TB_PRESSED bit of State.
      t->Pushed(1);
      t->Enabled(1);
      t->Visible(1);
    }
    wide.Create(10, 10, 40, 40);
    narrow.Create(60, 10, 12, 12);
    fixed.Create(100, 10, 30, 30);
    // The button at 100, 10 is the one that cannot be pressed.
    fixed.Pushed(0);
    raised.clear();
  }
  void TearDown() override {
    // The buttons outlive the test, so they must give up the bitmap before it is deleted.
    for (C_TOOLBUTTON* t : std::initializer_list<C_TOOLBUTTON*>{&wide, &narrow, &fixed})
      t->Bitmap(static_cast<HBITMAP>(nullptr));
    DeleteObject(image);
    HostTest::TearDown();
  }
  void Mouse(unsigned int msg, int x, int y, unsigned int keys = 0) {
    // The buttons are reached through the host, so x and y are positions in the host's client
    // area.
    SendMessageA(Host.Hwnd(), msg, keys, MAKELPARAM(x, y));
  }
  // The columns and rows of the parent where the red image shows.
  RECT RedExtent(int l, int t, int r, int b) {
    HDC dc = GetDC(Host.Hwnd());
    // Starts inside out, so the first red pixel sets every side. Right and bottom are one past the
    // last red pixel. Without red the result stays inside out: for (10, 10, 50, 50) its right is
    // 10.
    RECT e{r, b, l, t};
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        if (GetPixel(dc, x, y) == RGB(255, 0, 0)) {
          e.left = std::min<LONG>(e.left, x);
          e.top = std::min<LONG>(e.top, y);
          e.right = std::max<LONG>(e.right, x + 1);
          e.bottom = std::max<LONG>(e.bottom, y + 1);
        }
    ReleaseDC(Host.Hwnd(), dc);
    return e;
  }
  HBITMAP image = nullptr;
};

TEST_F(ToolTest, ImageIsCentredOrShrunk) {
  RECT w = RedExtent(10, 10, 50, 50);
  EXPECT_EQ(w.right - w.left, 16);
  EXPECT_EQ(w.bottom - w.top, 16);
  // 10 + 12 = 22: the 16-pixel image has 12 pixels free on each side of a 40-pixel button.
  EXPECT_EQ(w.left, 10 + (40 - 16) / 2);
  EXPECT_EQ(w.top, 10 + (40 - 16) / 2);
  // 12 pixels wide: 9/10 of the button, rounded down, is 10.
  RECT n = RedExtent(60, 10, 72, 22);
  // Drawn at 61 ... 70; the shadow edge one pixel inside the right covers 70.
  EXPECT_EQ(n.left, 61);
  // The right side is exclusive, so the last red column is 69.
  EXPECT_EQ(n.right, 70);
  // Raised edge: white top-left, black bottom-right.
  HDC dc = GetDC(Host.Hwnd());
  // The button covers columns 10 to 49, so these pixels are its outermost edges.
  EXPECT_EQ(GetPixel(dc, 10, 20), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 49, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 20, 49), RGB(0, 0, 0));
  ReleaseDC(Host.Hwnd(), dc);
  // Pressed, the image moves one pixel down and right.
  wide.Checked(1);
  w = RedExtent(10, 10, 50, 50);
  // One more than the 22 of the raised button.
  EXPECT_EQ(w.left, 23);
  EXPECT_EQ(w.top, 23);
}

TEST_F(ToolTest, ClickRaisesSixteenAndTheBinding) {
  Mouse(WM_MOUSEMOVE, 20, 20);
  Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
  EXPECT_TRUE(wide.State() & CLIB_TB_PRESSED);
  Mouse(WM_LBUTTONUP, 21, 21);
  EXPECT_FALSE(wide.State() & CLIB_TB_PRESSED);
  // SETFOCUS comes when the mouse enters the button and CLICKED with the release. No KILLFOCUS
  // follows, as the mouse is still over it.
  EXPECT_EQ(raised, (std::vector<std::pair<int, unsigned int>>{{501, CLIB_EV_SETFOCUS}, {501, CLIB_EV_CLICKED}}));
  EXPECT_EQ(toolCalls, (std::vector<std::pair<unsigned int, unsigned int>>{{501, CLIB_EV_CLICKED}}));
}

TEST_F(ToolTest, DraggedOutAndReleasedOutsideIsNoClick) {
  Mouse(WM_MOUSEMOVE, 20, 20);
  Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
  // Leaving with the button held clears the pressed look but keeps the button armed.
  Mouse(WM_MOUSEMOVE, 200, 200, MK_LBUTTON);
  EXPECT_FALSE(wide.State() & CLIB_TB_PRESSED);
  // Still armed, the parent keeps the mouse, so the release is seen too.
  EXPECT_EQ(GetCapture(), Host.Hwnd());
  Mouse(WM_LBUTTONUP, 200, 200);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(wide.State() & (CLIB_TB_ARMED | CLIB_TB_PRESSED), 0);
  EXPECT_EQ(raised, (std::vector<std::pair<int, unsigned int>>{{501, CLIB_EV_SETFOCUS}, {501, CLIB_EV_KILLFOCUS}}));
  // A later release over the button without a press on it is no click either.
  Mouse(WM_MOUSEMOVE, 20, 20);
  // Being over the button is not enough: the press must have begun on it, and the earlier one
  // ended outside.
  Mouse(WM_LBUTTONUP, 20, 20);
  EXPECT_TRUE(toolCalls.empty());
}

TEST_F(ToolTest, NotPushableCrossesButNeverClicks) {
  Mouse(WM_MOUSEMOVE, 110, 20);
  Mouse(WM_LBUTTONDOWN, 110, 20, MK_LBUTTON);
  EXPECT_FALSE(fixed.State() & CLIB_TB_PRESSED);
  Mouse(WM_LBUTTONUP, 110, 20);
  Mouse(WM_MOUSEMOVE, 300, 200);
  // Entering and leaving are still reported for a button that cannot be pressed; the press and
  // release between them leave no event.
  EXPECT_EQ(raised, (std::vector<std::pair<int, unsigned int>>{{503, CLIB_EV_SETFOCUS}, {503, CLIB_EV_KILLFOCUS}}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ToolTest, DisabledAndHiddenIgnoreTheMouse) {
  wide.Enabled(0);
  Mouse(WM_MOUSEMOVE, 20, 20);
  Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 20, 20);
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(wide.Enabled(), 0);
  wide.Enabled(1);
  wide.Visible(0);
  Mouse(WM_MOUSEMOVE, 20, 20);
  Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 20, 20);
  EXPECT_TRUE(raised.empty());
  // A hidden button is not drawn.
  HDC dc = GetDC(Host.Hwnd());
  RECT r{10, 10, 50, 50};
  // Blackens the area first, so any red found afterwards could only come from the Paint call.
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(Host.Hwnd(), dc);
  wide.Paint(1);
  // The right side equals the left limit passed in, which means no red pixel was found.
  EXPECT_EQ(RedExtent(10, 10, 50, 50).right, 10);
  // Without a parent, Move (x, y, w, h) changes nothing.
  C_TOOLBUTTON loose(nullptr, 9, 0u);
  loose.Move(1, 2, 3, 4);
  EXPECT_EQ(loose.Width(), 0);
}

TEST_F(ToolTest, SystemCommandDropsTheHover) {
  Mouse(WM_MOUSEMOVE, 20, 20);
  EXPECT_EQ(GetCapture(), Host.Hwnd());
  // Opening the menu by key must end the hover and release the mouse, though the mouse itself
  // never left the button.
  SendMessageA(Host.Hwnd(), WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_EQ(wide.State() & (CLIB_TB_OVER | CLIB_TB_PRESSED | CLIB_TB_ARMED), 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

// ---- Tabs ------------------------------------------------------------------------------

const char* const pageTitles[] = {"一般", "線種", "文字"};
// This tab has no variable, so it opens on page 0; the bound one opens on the page its variable
// holds.
Recording<C_TAB> plainTab(&Host, 601, pageTitles, 3);
int pageVar = 2;
Recording<C_TAB> boundTab(&Host, 602, pageTitles, 3, &pageVar);
int onPage1 = -1;
C_LISTBOX pageList(&Host, &plainTab, 1, 603, &onPage1, 0);
// The first 2 is the tab page, the later one the page step. The shared variable is only there for
// the constructors; no test reads it.
C_VSCROLL pageBar(&Host, &plainTab, 2, 604, 0, 10, 1, 2, &onPage1);

class TabTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    pageVar = 2;  // as the program starts with it: the tab opens on it
    // The tab windows must exist before Init, which looks them up by id and inserts the pages.
    for (C_TAB* t : std::initializer_list<C_TAB*>{&plainTab, &boundTab}) ASSERT_NE(t->Create(0, 0, 200, 100), nullptr);
    plainTab.Init(Host.Hwnd());
    boundTab.Init(Host.Hwnd());
    raised.clear();
  }
};

TEST_F(TabTest, PagesAndTheirSelection) {
  EXPECT_EQ(SendMessageA(plainTab.Hwnd(), TCM_GETITEMCOUNT, 0, 0), 3);
  char title[16] = "";
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = title;
  // The control copies the title into this buffer, so the size bounds what it may write.
  item.cchTextMax = sizeof title;
  SendMessageA(plainTab.Hwnd(), TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(title, "線種");
  // Without a variable the tab starts on the page the dialog shows first.
  EXPECT_EQ(plainTab.Select(), 0);
  EXPECT_EQ(boundTab.Select(), 2);
  // A page change reported as the dialog does: the variable follows.
  SendMessageA(boundTab.Hwnd(), TCM_SETCURSEL, 1, 0);
  SendMessageA(Host.Hwnd(), WM_COMMAND, MAKEWPARAM(602, 1), 0);
  EXPECT_EQ(pageVar, 1);
  EXPECT_EQ(raised, (std::vector<std::pair<int, unsigned int>>{{602, CLIB_EV_CHANGED}}));
  // Opened again, the page records are made again and the pages not doubled.
  boundTab.Init(Host.Hwnd());
  EXPECT_EQ(SendMessageA(boundTab.Hwnd(), TCM_GETITEMCOUNT, 0, 0), 3);
  // The page comes from the variable, which the change above set to 1, and not from the starting
  // value 2.
  EXPECT_EQ(boundTab.Select(), 1);
}

TEST_F(TabTest, ControlsOnPagesShowWithTheirPage) {
  EXPECT_EQ(pageList.TabId(), 601);
  EXPECT_EQ(pageList.TabItem(), 1);
  EXPECT_EQ(pageBar.TabId(), 601);
  EXPECT_EQ(pageBar.TabItem(), 2);
  ASSERT_NE(pageList.Create(0, 30, 100, 50), nullptr);
  ASSERT_NE(pageBar.Create(110, 30, 16, 50), nullptr);
  // IsWindowVisible also asks whether the parents are visible, so the host must be shown before
  // the checks mean anything.
  ShowWindow(Host.Hwnd(), SW_SHOW);
  // Shows the tab's controls on page 1 and hides those on its other pages; the next call turns
  // this round.
  Host.ControlVisible(601, 1);
  EXPECT_TRUE(IsWindowVisible(pageList.Hwnd()));
  EXPECT_FALSE(IsWindowVisible(pageBar.Hwnd()));
  Host.ControlVisible(601, 2);
  EXPECT_FALSE(IsWindowVisible(pageList.Hwnd()));
  EXPECT_TRUE(IsWindowVisible(pageBar.Hwnd()));
}

}  // namespace
