// The main frame as the start-up leaves it: its layout under the bars, the
// help texts of the prompt line, the context help, the application message
// and the refresh of external files when it gets the focus.
#include <string>

#include "core/shell/tests/shellfixture.h"

namespace {

using shelltest::ShellTest;

class MainFrame : public ShellTest {};

int Height(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r.bottom - r.top;
}

// The active project window keeps a client one pixel high: the frame shrinks
// to its caption, menu and docked bars, in place, and takes no activation
// from the window the user works in.
TEST_F(MainFrame, LayoutShrinksTheFrameToItsBarsWithoutTakingTheActivation) {
  HWND main = Start();
  ASSERT_NE(main, nullptr);
  BOOL maximised = FALSE;
  CMDIChildWnd* child = Frame()->MDIGetActive(&maximised);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(maximised);
  RECT client;
  ::GetClientRect(child->m_hWnd, &client);
  EXPECT_EQ(client.bottom - client.top, 1);
  RECT before;
  GetWindowRect(main, &before);
  EXPECT_EQ(before.right - before.left, 220);
  EXPECT_LT(before.bottom - before.top, 100);

  // A bar docked at the top makes the frame taller by the bar, no more; the
  // frame stays where it was and the host's window stays active.
  HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  SetActiveWindow(host);
  ASSERT_EQ(GetActiveWindow(), host);
  Frame()->ShowControlBar(&Frame()->m_mainBar, TRUE, FALSE);
  Frame()->DockControlBar(&Frame()->m_mainBar, AFX_IDW_DOCKBAR_TOP);
  RECT bar;
  GetWindowRect(Frame()->m_mainBar.m_hWnd, &bar);
  RECT after;
  GetWindowRect(main, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right - after.left, 220);
  EXPECT_EQ(Height(main), (before.bottom - before.top) + (bar.bottom - bar.top));
  ::GetClientRect(child->m_hWnd, &client);
  EXPECT_EQ(client.bottom - client.top, 1);
  EXPECT_EQ(GetActiveWindow(), host);
  DestroyWindow(host);
}

}  // namespace
