#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/user/remote.h"
#include "platform/user/window.h"

// Another process's published window: found by its class, sent the
// messages it declared, refused the others; gone when its process is.
namespace {

constexpr UINT kDeclared = WM_USER + 4;
constexpr UINT kUndeclared = WM_USER + 5;

LRESULT ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kDeclared || m == kUndeclared) return static_cast<LRESULT>(w * 10 + l);
  if (m == WM_CLOSE) {
    DestroyWindow(h);
    return 0;
  }
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(h, m, w, l);
}

TEST(RemoteWindows, OnlyDeclaredMessagesCrossToAnotherProcess) {
  char tmpl[] = "/tmp/tekuma-remote-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipefd[0]);
    WNDCLASSA wc{};
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = "RemoteTestFrame";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "RemoteTestFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                             nullptr);
    AllowRemoteMessage(kDeclared);
    if (!w || !remote::Publish(w)) _exit(2);
    char ready = 1;
    if (write(pipefd[1], &ready, 1) != 1) _exit(3);
    // Serve until closed (at most 10 s).
    for (int i = 0; i < 200 && IsWindow(w); ++i) {
      remote::Wait(50);
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
    _exit(IsWindow(w) ? 4 : 0);
  }
  close(pipefd[1]);
  char ready = 0;
  ASSERT_EQ(read(pipefd[0], &ready, 1), 1);
  close(pipefd[0]);

  EXPECT_EQ(FindWindowA("NoSuchClass", nullptr), nullptr);
  HWND other = FindWindowA("remotetestframe", nullptr);  // classes compare without case
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(IsWindow(other));
  EXPECT_TRUE(SetForegroundWindow(other));
  EXPECT_EQ(SendMessageA(other, kDeclared, 4, 2), 42);
  EXPECT_EQ(SendMessageA(other, kUndeclared, 4, 2), 0);  // not dispatched there
  SendMessageA(other, WM_CLOSE, 0, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Its process gone, the window is not found any more.
  EXPECT_EQ(FindWindowA("RemoteTestFrame", nullptr), nullptr);
  std::system(("rm -rf " + dir).c_str());
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
