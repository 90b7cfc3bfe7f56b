// The window helpers of the shell's globals: a window's client width and
// the mouse position in its client coordinates.
#include <gtest/gtest.h>

#include "core/shell/globals.h"
#include "platform/mfc/afxwin.h"

namespace {

TEST(ShellAccessors, ClientWidthAndCursorInClientCoordinates) {
  CWnd window;
  window.m_hWnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 30, 40, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window.m_hWnd, nullptr);
  EXPECT_EQ(APP_GetClientWidth(&window), 300);
  POINT saved{};
  GetCursorPos(&saved);
  SetCursorPos(100, 90);
  int x = -1, y = -1;
  APP_GetCursorClientPos(&window, &x, &y);
  EXPECT_EQ(x, 70);
  EXPECT_EQ(y, 50);
  SetCursorPos(10, 20);  // left of and above the window
  APP_GetCursorClientPos(&window, &x, &y);
  EXPECT_EQ(x, -20);
  EXPECT_EQ(y, -20);
  SetCursorPos(saved.x, saved.y);
  DestroyWindow(window.m_hWnd);
  window.m_hWnd = nullptr;

  // Without a window: width 0, the position left as it was.
  EXPECT_EQ(APP_GetClientWidth(nullptr), 0);
  EXPECT_EQ(APP_GetClientWidth(&window), 0);
  x = y = 7;
  APP_GetCursorClientPos(nullptr, &x, &y);
  APP_GetCursorClientPos(&window, &x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 7);
}

}  // namespace
