#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <cstring>

#include "platform/user/remote.h"
#include "platform/user/tests/remote_peer.h"
#include "platform/user/window.h"

// Another process's published window: found by its class, sent the
// messages it declared, refused the others; gone when its process is.
namespace {

constexpr UINT kDeclared = WM_USER + 4;
constexpr UINT kUndeclared = WM_USER + 5;

LRESULT ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kDeclared || m == kUndeclared) return static_cast<LRESULT>(w * 10 + l);
  // Destroyed, it posts no quit: a quit left in the queue of the process
  // that made it would end the next GetMessageA there before it served.
  if (m == WM_CLOSE) {
    DestroyWindow(h);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// A top-level window of the class, published, that takes kDeclared from
// other processes; null when it cannot be made.
HWND PublishedFrame(const char* className) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ChildProc;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  AllowRemoteMessage(kDeclared);
  return w && remote::Publish(w) ? w : nullptr;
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
    HWND w = PublishedFrame("RemoteTestFrame");
    if (!w) _exit(2);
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

// A request waiting on a published window: a look at the queue right after
// another leaves it (a busy loop costs no system call each time), the next
// look after a few milliseconds serves it, and GetMessageA serves it before
// it would wait.
TEST(RemoteWindows, BusyQueueLooksServeWaitingRequestsEveryFewMilliseconds) {
  char tmpl[] = "/tmp/tekuma-remote-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  HWND w = PublishedFrame("RemoteBusyFrame");
  ASSERT_NE(w, nullptr);
  std::string socketPath;
  if (DIR* d = opendir((dir + "/tekuma/windows").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".cls") == 0)
        socketPath = dir + "/tekuma/windows/" + n.substr(0, n.size() - 4);
    }
    closedir(d);
  }
  ASSERT_FALSE(socketPath.empty());
  // A client of another program: the request's layout is the message, a
  // pad and the two 64-bit parameters; the answer one 64-bit result.
  auto ask = [&](uint32_t msg, int64_t wp, int64_t lp) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, socketPath.c_str(), socketPath.size());
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    struct {
      uint32_t msg, pad;
      int64_t w, l;
    } r{msg, 0, wp, lp};
    if (write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) return -1;
    return fd;
  };
  auto answer = [](int fd) {
    int64_t result = -1;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) == 1 && read(fd, &result, sizeof result) != static_cast<ssize_t>(sizeof result)) result = -1;
    close(fd);
    return result;
  };
  MSG m;
  const auto before = std::chrono::steady_clock::now();
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // a look that serves (nothing waits yet)
  int fd = ask(kDeclared, 4, 2);
  ASSERT_GE(fd, 0);
  const bool servedAtOnce = remote::Serve();
  pollfd p{fd, POLLIN, 0};
  const bool answeredAtOnce = poll(&p, 1, 0) == 1;
  // (A machine that stalled this thread for the whole interval served it.)
  if (std::chrono::steady_clock::now() - before < std::chrono::milliseconds(15)) {
    EXPECT_FALSE(servedAtOnce);
    EXPECT_FALSE(answeredAtOnce);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(answer(fd), 42);
  // GetMessageA looks before it waits: with nothing else to come, it serves
  // the request and then ends its loop as a quit.
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  fd = ask(kDeclared, 1, 3);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(answer(fd), 13);
  // A client gone before its answer (one that gave up waiting) leaves the
  // publisher serving: the answer written to nobody is no signal.
  fd = ask(kDeclared, 2, 2);
  ASSERT_GE(fd, 0);
  close(fd);
  remote::ServeNow();
  fd = ask(kDeclared, 3, 1);
  ASSERT_GE(fd, 0);
  remote::ServeNow();
  EXPECT_EQ(answer(fd), 31);
  DestroyWindow(w);
  std::system(("rm -rf " + dir).c_str());
  unsetenv("XDG_CONFIG_HOME");
}

// ---- Waiting for another process's window ---------------------------------

int64_t MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);  // one clock for both processes
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class RemoteWait : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-remote-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::system(("rm -rf " + dir_).c_str());
    unsetenv("XDG_CONFIG_HOME");
  }
  std::string dir_;
};

// The wait wakes when the window is published and again when its title
// changes, not a polling period later; a title that differs is no match;
// placing and showing the handle places and shows the window there.
TEST_F(RemoteWait, FindsByTitleAsSoonAsShownAndPlacesItThere) {
  int times[2];
  ASSERT_EQ(pipe(times), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(times[0]);
    Sleep(150);
    HWND w = remote_peer::Publish("RemoteTitled", "first");
    if (!w) _exit(2);
    int64_t t = MonotonicMs();
    if (write(times[1], &t, sizeof t) != sizeof t) _exit(3);
    Sleep(150);
    SetWindowTextA(w, "second");
    t = MonotonicMs();
    if (write(times[1], &t, sizeof t) != sizeof t) _exit(3);
    remote_peer::ServeUntilClosed(w);
    _exit(IsWindow(w) ? 4 : 0);
  }
  close(times[1]);
  auto publishedAt = [&] {
    int64_t t = 0;
    pollfd p{times[0], POLLIN, 0};
    return poll(&p, 1, 5000) == 1 && read(times[0], &t, sizeof t) == sizeof t ? t : -1;
  };
  remote::Awaited first = remote::WaitForWindow("RemoteTitled", "first", child, 5000);
  const int64_t firstFound = MonotonicMs();
  ASSERT_EQ(first.outcome, remote::Awaited::kShown);
  const int64_t firstShown = publishedAt();
  ASSERT_GT(firstShown, 0);
  EXPECT_LT(firstFound - firstShown, 200);
  EXPECT_EQ(FindWindowA("RemoteTitled", "other"), nullptr);

  remote::Awaited second = remote::WaitForWindow("RemoteTitled", "second", child, 5000);
  const int64_t secondFound = MonotonicMs();
  ASSERT_EQ(second.outcome, remote::Awaited::kShown);
  const int64_t secondShown = publishedAt();
  ASSERT_GT(secondShown, 0);
  EXPECT_LT(secondFound - secondShown, 200);
  EXPECT_EQ(second.window, first.window);  // one handle for one window
  EXPECT_EQ(FindWindowA("RemoteTitled", "first"), nullptr);
  EXPECT_EQ(FindWindowA("RemoteTitled", nullptr), second.window);

  HWND other = second.window;
  EXPECT_TRUE(SetWindowPos(other, HWND_TOPMOST, 30, 40, 200, 100, SWP_NOACTIVATE));
  ShowWindow(other, SW_SHOWNORMAL);
  EXPECT_EQ(remote_peer::Ask(other), (remote_peer::Place{30, 40, 200, 100, 1, 1}));
  ShowWindow(other, SW_HIDE);
  EXPECT_EQ(remote_peer::Ask(other)[remote_peer::kVisible], 0);

  SendMessageA(other, WM_CLOSE, 0, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(times[0]);
}

// Whether another process's window is shown and where are that process's
// answers at the time of asking, after it moved or hid the window itself;
// once the process is gone there is no answer and the rectangle is left.
TEST_F(RemoteWait, VisibilityAndRectangleAreAskedOfTheOwningProcess) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HWND w = remote_peer::Publish("RemoteAsked", "asked");  // hidden, at 0,0 and 50 by 50
    if (!w) _exit(2);
    remote_peer::ServeUntilClosed(w);
    _exit(IsWindow(w) ? 4 : 0);
  }
  const remote::Awaited found = remote::WaitForWindow("RemoteAsked", "asked", child, 5000);
  ASSERT_EQ(found.outcome, remote::Awaited::kShown);
  HWND other = found.window;
  struct Case {
    const char* name;
    UINT done;  // what the window does itself first (0: nothing)
    WPARAM w;
    LPARAM l;
    BOOL visible;
    RECT rect;
  } cases[] = {
      {"as made", 0, 0, 0, FALSE, {0, 0, 50, 50}},
      {"shown", remote_peer::kShowItself, SW_SHOWNA, 0, TRUE, {0, 0, 50, 50}},
      {"moved", remote_peer::kMoveItself, 120, 80, TRUE, {120, 80, 170, 130}},
      {"moved off the screen's corner",
       remote_peer::kMoveItself,
       static_cast<WPARAM>(-40),
       -15,
       TRUE,
       {-40, -15, 10, 35}},
      {"hidden where it is", remote_peer::kShowItself, SW_HIDE, 0, FALSE, {-40, -15, 10, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.done) {
      ASSERT_NE(SendMessageA(other, c.done, c.w, c.l), 0);
    }
    EXPECT_EQ(IsWindowVisible(other), c.visible);
    RECT r{1, 2, 3, 4};
    ASSERT_TRUE(GetWindowRect(other, &r));
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
  }
  // Shown when it goes: a hidden answer afterwards is not the last one kept.
  ASSERT_NE(SendMessageA(other, remote_peer::kShowItself, SW_SHOWNA, 0), 0);
  SendMessageA(other, WM_CLOSE, 0, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(IsWindowVisible(other));
  RECT r{1, 2, 3, 4};
  EXPECT_FALSE(GetWindowRect(other, &r));
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.bottom, 4);
}

// A child that ends without the window ends the wait with its status at
// once; one that never shows it (or shows another title) lasts the wait.
TEST_F(RemoteWait, EndsWithTheChildOrAtTheTimeout) {
  enum Child { kExits, kSleeps, kOtherTitle };
  struct Case {
    const char* name;
    Child child;
    int timeoutMs;
    remote::Awaited::Outcome outcome;
    int minMs, maxMs;
  } cases[] = {
      {"ends without a window", kExits, 5000, remote::Awaited::kExited, 100, 1500},
      {"never shows one", kSleeps, 300, remote::Awaited::kTimedOut, 300, 1500},
      {"shows another title", kOtherTitle, 300, remote::Awaited::kTimedOut, 300, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.child == kExits) {
        Sleep(100);
        _exit(7);
      }
      if (c.child == kOtherTitle) {
        HWND w = remote_peer::Publish("RemoteWaited", "B");
        if (!w) _exit(2);
        remote_peer::ServeUntilClosed(w);
        _exit(0);
      }
      Sleep(10000);
      _exit(0);
    }
    remote::Awaited a = remote::WaitForWindow("RemoteWaited", "A", child, c.timeoutMs);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(a.outcome, c.outcome);
    EXPECT_EQ(a.window, nullptr);
    EXPECT_GE(ms.count(), c.minMs);
    EXPECT_LT(ms.count(), c.maxMs);
    if (c.outcome == remote::Awaited::kExited) {
      EXPECT_TRUE(WIFEXITED(a.status));
      EXPECT_EQ(WEXITSTATUS(a.status), 7);
      EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1);  // reaped
    } else {
      kill(child, SIGKILL);
      EXPECT_EQ(waitpid(child, nullptr, 0), child);
    }
  }
}

}  // namespace
