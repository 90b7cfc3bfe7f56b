// A window in another process for tests that find, place and show it: made
// with a class and title and published, it answers where it is and whether
// it is shown and topmost, and its process ends when it is closed.
#pragma once

#include <array>

#include "platform/user/remote.h"
#include "platform/user/window.h"

namespace remote_peer {

constexpr UINT kAskPlace = WM_USER + 6;  // wParam: the field answered
// The window moves (wParam, lParam: its new left and top) or shows itself
// (wParam: the command), as its own program would, not asked to by a handle.
constexpr UINT kMoveItself = WM_USER + 7;
constexpr UINT kShowItself = WM_USER + 8;
enum Field : WPARAM { kLeft, kTop, kWidth, kHeight, kVisible, kTopmost, kFields };
using Place = std::array<LRESULT, kFields>;

inline LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kAskPlace) {
    RECT r{};
    GetWindowRect(h, &r);
    const Place v{r.left,
                  r.top,
                  r.right - r.left,
                  r.bottom - r.top,
                  IsWindowVisible(h) ? 1 : 0,
                  (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0};
    return w < kFields ? v[w] : -1;
  }
  if (m == kMoveItself)
    return SetWindowPos(h, nullptr, static_cast<int>(w), static_cast<int>(l), 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m == kShowItself) {
    ShowWindow(h, static_cast<int>(w));
    return 1;
  }
  if (m == WM_CLOSE) {
    DestroyWindow(h);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// A hidden top-level window of the class, published; null when it could not be made.
inline HWND Publish(const char* className, const char* title) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, className, title, WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  for (UINT m : {kAskPlace, kMoveItself, kShowItself}) AllowRemoteMessage(m);
  return w && remote::Publish(w) ? w : nullptr;
}

// Serves the window until it is closed (at most 10 s).
inline void ServeUntilClosed(HWND w) {
  for (int i = 0; i < 200 && IsWindow(w); ++i) {
    remote::Wait(50);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
}

// Where the other process's window is, asked there.
inline Place Ask(HWND other) {
  Place p{};
  for (WPARAM i = 0; i < kFields; ++i) p[i] = SendMessageA(other, kAskPlace, i, 0);
  return p;
}

}  // namespace remote_peer
