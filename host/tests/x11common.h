// What the tests of the application on a virtual X display share: a
// watchdog that ends a test which waits too long, the driver's process,
// PNG pictures read back, and the point of a window's shown area that
// xdotool is given for a point of the screen, the message loop.
#pragma once

#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"

extern char** environ;

namespace x11test {

// The drop-down menu windows open now, left to right: each cascade opens
// to the right of the menu it came from.
inline std::vector<HWND> MenuWindows() {
  std::vector<HWND> out;
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        char cls[16] = {};
        GetClassNameA(h, cls, sizeof cls);
        if (std::string(cls) == "#32768" && IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  std::sort(out.begin(), out.end(), [](HWND a, HWND b) {
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.left < rb.left;
  });
  return out;
}


// Ends the program when a wait runs too long: a window that never appears
// or a driver that never finishes fails the test instead of hanging it.
class Watchdog {
 public:
  explicit Watchdog(int seconds)
      : thread_([this, seconds] {
          std::unique_lock<std::mutex> lock(m_);
          if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            std::fprintf(stderr, "watchdog: no end after %d s\n", seconds);
            _exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

inline pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// The driver's words that print the X id of the first visible window a
// search finds (`search`: --name or --class and an extended regular
// expression, as xdotool search takes them), once one shows; with
// `focused`, once keys typed reach the program too (they go to one of its
// windows, and it hands them to its own focus window); with `all`, every
// window found, one a line. The driver fails when none does in `seconds`.
// The tool (tools/testing/xwindow.cpp) walks the window tree untroubled by
// windows that go during the walk; the X test runner names it in
// TEKUMA_XWINDOW.
inline std::string XWindow(const std::string& search, bool focused = false, int seconds = 20, bool all = false) {
  return "\"$TEKUMA_XWINDOW\" -t " + std::to_string(seconds) + (focused ? " -f tekuma" : "") + (all ? " -a " : " ") +
         search;
}

// The driver's words that bind each character of `text` no key gives yet
// to a key of its own, for the display's life, before xdotool types it.
// xdotool binds such a character only while it presses it; a program slow
// to read its keys looks it up in the map already restored and gets
// nothing. Put before every `xdotool type` of text beyond ASCII; `text`
// holds no single quote.
inline std::string KeysFor(const std::string& text) { return "\"$TEKUMA_XWINDOW\" --keys '" + text + "'; "; }

// `driver` with the keys of `text` bound first; nothing while there is no
// driver yet (its window not shown).
inline std::string WithKeysFor(const std::string& text, const std::string& driver) {
  return driver.empty() ? driver : KeysFor(text) + driver;
}

// The driver's words that wait until keys typed reach the program: one of
// its windows holds the keyboard focus, or lies under the pointer while the
// focus follows it (the program hands them to its own focus window).
inline std::string UntilKeysReachTheProgram() { return XWindow("--class tekuma", true) + " >/dev/null; "; }

// openbox, up once it announces itself on the root window; -1 when three
// tries fail. On a loaded machine it can be slow to start, or quit at once
// when its display refuses a connection for a moment: a try that quits or
// is not up in 20 s is stopped and made again.
inline pid_t StartWindowManager() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const pid_t wm = Spawn({"openbox", "--sm-disable"});
    if (wm <= 0) continue;
    bool quit = false;
    for (int i = 0; i < 200 && !quit; ++i) {
      if (std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0) return wm;
      quit = waitpid(wm, nullptr, WNOHANG) == wm;
      if (!quit) usleep(100 * 1000);
    }
    std::fprintf(stderr, "openbox %s; trying again\n", quit ? "quit before it came up" : "not up after 20 s");
    if (!quit) {
      kill(wm, SIGTERM);
      waitpid(wm, nullptr, 0);
    }
    sleep(1);
  }
  return -1;
}

inline int WaitExit(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

inline bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(img), 0);
  w = static_cast<int>(img.width);
  h = static_cast<int>(img.height);
  return png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) != 0;
}

// Where xdotool clicks: a point of a top-level window's shown area, from a
// point in screen coordinates.
inline POINT InShown(HWND top, POINT screen) {
  RECT wr;
  GetWindowRect(top, &wr);
  RECT a = present::ShownArea(top);
  return POINT{screen.x - wr.left - a.left, screen.y - wr.top - a.top};
}

// The centre of a menu bar item (a rectangle of the window's menu bar), as
// InShown gives it.
inline POINT BarItemCentre(HWND top, const RECT& item) {
  RECT wr;
  GetWindowRect(top, &wr);
  return InShown(top, POINT{wr.left + (item.left + item.right) / 2, wr.top + (item.top + item.bottom) / 2});
}

// The application's message loop, as the host runs it, until a quit.
inline void RunMessageLoop(CWinApp* app) {
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    if (app && app->PreTranslateMessage(&m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

}  // namespace x11test
