// Messages posted by other threads reach the user-interface thread's queue
// whole and in order; a message to a window gone by then is dropped.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/user/window.h"

namespace {

std::vector<WPARAM> g_seen;

LRESULT CALLBACK Note(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP + 7) g_seen.push_back(wp);
  return DefWindowProcA(h, m, wp, lp);
}

TEST(ThreadPost, OtherThreadsPostThroughTheInbox) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Note;
  wc.lpszClassName = "ThreadPostTest";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "ThreadPostTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND gone = CreateWindowExA(0, "ThreadPostTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w && gone);
  g_seen.clear();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([w, gone, t] {
      for (int i = 0; i < 250; ++i) PostMessageA(w, WM_APP + 7, static_cast<WPARAM>(t * 1000 + i), 0);
      PostMessageA(gone, WM_APP + 7, 99999, 0);
    });
  for (std::thread& t : threads) t.join();
  DestroyWindow(gone);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  ASSERT_EQ(g_seen.size(), 1000u);
  // Each thread's messages keep their order.
  std::vector<int> next(4, 0);
  for (WPARAM v : g_seen) {
    int t = static_cast<int>(v / 1000), i = static_cast<int>(v % 1000);
    ASSERT_LT(t, 4);
    EXPECT_EQ(i, next[t]++);
  }
  DestroyWindow(w);
}

}  // namespace
