/*
 * Drives the shared Mouse and Ime objects against a real window and checks what reaches the
 * system: cursor, capture and input-method context. The window class is registered once, while
 * every test gets its own popup window, which is destroyed afterwards. Mouse and Ime outlive those
 * windows and keep their state between tests, so a test first puts in the state it goes on to
 * check. Messages are handed straight to Mouse.DefSystemProc, without a message loop.
 */
#include <gtest/gtest.h>

#include "core/classlib/app.h"
#include "platform/user/imm.h"
#include "platform/user/window.h"

namespace {

LRESULT PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, msg, wp, lp); }

class Input : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Done once for the suite, because registering the same class name a second time fails.
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "ClassLibInputTest";
    RegisterClassA(&wc);
  }
  void SetUp() override {
    // Placed away from the screen's corner so that client and screen coordinates differ; at 0,0 a
    // mix-up of the two would go unnoticed.
    window_ = CreateWindowExA(0, "ClassLibInputTest", "", WS_POPUP | WS_VISIBLE, 200, 100, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // Comes before the window goes, so that Mouse does not carry a destroyed window's handle in
    // m_capture into the next test.
    Mouse.ReleaseCapture();
    DestroyWindow(window_);
  }
  HWND window_ = nullptr;
};

}  // namespace

TEST_F(Input, MouseRecordsMouseMessagesOnlyWithSignedPositions) {
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  struct Case {
    const char* name;
    unsigned short msg;
    unsigned short state;
    int x, y;
    bool recorded;
  } cases[] = {
      {"move", WM_MOUSEMOVE, 0x00, 10, 20, true},
      {"left_down_shift", WM_MOUSEMOVE + 1, 0x05, 3, 4, true},
      {"left_of_and_above", WM_MOUSEMOVE, 0x01, -7, -30, true},  // while captured
      {"middle_dblclk", WM_MBUTTONDBLCLK, 0x10, 300, 1, true},
      {"past_the_range", WM_MBUTTONDBLCLK + 1, 0x02, 55, 66, false},
      {"key", 0x0100, 0x02, 77, 88, false},
  };
  // Hold the last position that should have been recorded. After the double click at 300,1 the two
  // ignored rows must still answer 300,1, not 55,66 or 77,88.
  int lastX = 0, lastY = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // WORD cuts a negative coordinate to 16 bits: -7 is packed as 0xFFF9. Mouse has to sign-extend
    // it again, or X() would give 65529.
    LONG lp = MAKELONG(WORD(c.x), WORD(c.y));
    Mouse.DefSystemProc(window_, c.msg, c.state, lp);
    if (c.recorded) {
      lastX = c.x;
      lastY = c.y;
      EXPECT_EQ(Mouse.Left(), (c.state & 0x01) ? 1 : 0);
      EXPECT_EQ(Mouse.Shift(), (c.state & 0x04) ? 1 : 0);
      EXPECT_EQ(Mouse.Middle(), (c.state & 0x10) ? 1 : 0);
    }
    EXPECT_EQ(Mouse.X(), lastX);
    EXPECT_EQ(Mouse.Y(), lastY);
    EXPECT_EQ(Mouse.ScreenX(), origin.x + lastX);
    EXPECT_EQ(Mouse.ScreenY(), origin.y + lastY);
  }
  EXPECT_EQ(Mouse.m_hwnd, window_);
  // 0x0A is the right button (0x02) plus Control (0x08), so the left button reads as up.
  Mouse.SetStatus(0x0A, 0, 0);
  EXPECT_EQ(Mouse.Right(), 1);
  EXPECT_EQ(Mouse.Control(), 1);
  EXPECT_EQ(Mouse.Left(), 0);
  Mouse.Delta(-120);
  EXPECT_EQ(Mouse.Delta(), -120);
}

TEST_F(Input, PushAndPopTheCursorPosition) {
  Mouse.DefSystemProc(window_, WM_MOUSEMOVE, 0, MAKELONG(5, 6));
  Mouse.Push();
  Mouse.DefSystemProc(window_, WM_MOUSEMOVE, 0, MAKELONG(50, 60));
  // Moves the real cursor away first, so that only Pop can bring it to the place pushed at 5,6 and
  // not to the later 50,60.
  SetCursorPos(0, 0);
  Mouse.Pop();
  POINT p;
  GetCursorPos(&p);
  POINT want{5, 6};
  ClientToScreen(window_, &want);
  EXPECT_EQ(p.x, want.x);
  EXPECT_EQ(p.y, want.y);
}

TEST_F(Input, BackCursorReturnsToWhatTheSecondChangeReplaced) {
  HCURSOR start = LoadCursorA(nullptr, IDC_UPARROW);
  SetCursor(start);
  Mouse.Arrow();
  // Loading a predefined system cursor gives the same shared handle each time, which is why
  // handles can be compared here.
  EXPECT_EQ(Mouse.Cursor(), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(Mouse.m_prevCursor, start);
  Mouse.Wait();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  // Only one earlier cursor is remembered: Arrow stored the up arrow, then Wait overwrote it with
  // the arrow, so going back ends at the arrow.
  Mouse.BackCursor();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));  // not the first one
  EXPECT_EQ(Mouse.m_prevCursor, LoadCursorA(nullptr, IDC_ARROW));
  Mouse.Cursor(nullptr);  // changes nothing
  EXPECT_EQ(Mouse.m_prevCursor, LoadCursorA(nullptr, IDC_ARROW));
  // The ids are the numeric values of the predefined cursors, from IDC_IBEAM (32513) to IDC_SIZENS
  // (32645).
  struct Case {
    void (C_MOUSE::*set)();
    int id;
  } cases[] = {
      {&C_MOUSE::Ibeam, 32513},    {&C_MOUSE::Cross, 32515},  {&C_MOUSE::Size, 32640},   {&C_MOUSE::Sizenwse, 32642},
      {&C_MOUSE::Sizenesw, 32643}, {&C_MOUSE::Sizewe, 32644}, {&C_MOUSE::Sizens, 32645},
  };
  for (const auto& c : cases) {
    (Mouse.*c.set)();
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, MAKEINTRESOURCEA(c.id))) << c.id;
  }
}

TEST_F(Input, CaptureThroughTheWindowObject) {
  // The hooks are global, so they are put back at the end. The checks in between are EXPECTs,
  // which do not leave the test early and skip that.
  CLIB_WindowHooks saved = CLIB_Window;
  // Static, so that the hook below can use it without a capture.
  static HWND target;
  target = window_;
  CLIB_Window.handle = [](C_WINDOW*) { return target; };
  // Serves only as a non-null pointer: there is no C_WINDOW behind it, and the hook ignores its
  // argument and answers with target.
  C_WINDOW* w = reinterpret_cast<C_WINDOW*>(&target);
  Mouse.SetCapture(w);
  EXPECT_EQ(GetCapture(), window_);
  EXPECT_EQ(Mouse.m_capture, window_);
  Mouse.ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Mouse.m_capture, nullptr);
  CLIB_Window = saved;
}

TEST_F(Input, ImeModesKeepTheRightBits) {
  // Ime acts on the focused window's context, so the focus has to be here before any mode is
  // changed.
  SetFocus(window_);
  HIMC c = ImmGetContext(window_);
  ASSERT_NE(c, nullptr);
  // Written with each starting mode and expected back unchanged: switching the conversion mode
  // must not disturb the sentence mode.
  const DWORD sentence = 0x08;
  struct Case {
    const char* name;
    void (C_IME::*op)();
    DWORD before, after;
  } cases[] = {
      {"alphanumeric", &C_IME::AlphaNumeric, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN, IME_CMODE_ROMAN},
      {"hiragana", &C_IME::Hiragana, IME_CMODE_KATAKANA | IME_CMODE_CHARCODE, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE},
      {"hiragana_roman", &C_IME::Hiragana, IME_CMODE_ROMAN, IME_CMODE_ROMAN | IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE},
      {"katakana", &C_IME::Katakana, IME_CMODE_FULLSHAPE | IME_CMODE_CHARCODE,
       IME_CMODE_FULLSHAPE | IME_CMODE_NATIVE | IME_CMODE_KATAKANA},
      {"single", &C_IME::SingleByteChar, IME_CMODE_FULLSHAPE | IME_CMODE_NATIVE, IME_CMODE_NATIVE},
      {"double", &C_IME::DoubleByteChar, IME_CMODE_NATIVE, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE},
      {"roman", &C_IME::Roman, 0, IME_CMODE_ROMAN},
      {"noroman", &C_IME::NoRoman, IME_CMODE_ROMAN | IME_CMODE_NATIVE, IME_CMODE_NATIVE},
      {"code", &C_IME::Code, IME_CMODE_NATIVE, IME_CMODE_NATIVE | IME_CMODE_CHARCODE},
      {"nocode", &C_IME::NoCode, IME_CMODE_CHARCODE, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Each row sets its own starting bits, so rows do not depend on one another. Hiragana, for
    // example, drops KATAKANA and CHARCODE, adds NATIVE and FULLSHAPE, and keeps ROMAN if it was
    // set.
    ImmSetConversionStatus(c, k.before, sentence);
    (Ime.*k.op)();
    DWORD conv = 0, sent = 0;
    ImmGetConversionStatus(c, &conv, &sent);
    EXPECT_EQ(conv, k.after);
    EXPECT_EQ(sent, sentence);
  }
  Ime.Open();
  EXPECT_TRUE(ImmGetOpenStatus(c));
  Ime.Close();
  EXPECT_FALSE(ImmGetOpenStatus(c));
  ImmReleaseContext(window_, c);
  EXPECT_EQ(Ime.SendIMEMessage(), 0);
}

TEST_F(Input, ImeWithoutAFocusChangesNoContext) {
  HIMC c = ImmGetContext(window_);
  ASSERT_NE(c, nullptr);
  // Roman mode and a closed input method are the opposite of what Hiragana and Open would leave,
  // so a call that still reached this context would show.
  ImmSetConversionStatus(c, IME_CMODE_ROMAN, 0);
  ImmSetOpenStatus(c, FALSE);
  SetFocus(nullptr);
  ASSERT_EQ(GetFocus(), nullptr);
  Ime.Hiragana();
  Ime.Open();
  DWORD conv = 0, sent = 0;
  ImmGetConversionStatus(c, &conv, &sent);
  EXPECT_EQ(conv, DWORD(IME_CMODE_ROMAN));
  EXPECT_FALSE(ImmGetOpenStatus(c));
  ImmReleaseContext(window_, c);
}
