// A dialog with every kind of control, shown on a virtual X display and
// worked by xdotool as a person would: found by its caption, a check box
// clicked, ASCII typed into an edit field and a Japanese text committed
// through the input method's path, OK pressed. The controls read back through
// the ordinary calls, and a screenshot of the window equals its surface.
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/user/presenter.h"
#include "platform/x11/tests/foreign.h"
#include "platform/user/menubar.h"
#include "platform/user/progress.h"
#include "platform/windows.h"

#include "tools/testing/scratchdir.h"

extern char** environ;

namespace {

enum {
  kEdit = 101,
  kCheck = 102,
  kRadioA = 103,
  kRadioB = 104,
  kGroup = 105,
  kList = 106,
  kCombo = 107,
  kScroll = 108,
  kProgress = 109,
  kTabs = 110,
  kLabel = 111
};

const char* kCaption = "Presenter test 全部の部品";

// Ends the program when a test waits too long: a window that never appears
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

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(img), 0);
  w = static_cast<int>(img.width);
  h = static_cast<int>(img.height);
  return png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) != 0;
}

struct DriveState {
  std::string tmp;
  pid_t driver = -1;
  int phase = 0;
  std::vector<uint32_t> snapshot;  // the shown area of the surface when the screenshot was asked for
  int snapW = 0, snapH = 0;
  // Read back when OK is pressed.
  UINT check = 0, radioA = 0, radioB = 0;
  std::string edit;
  LRESULT listSel = -2, comboSel = -2;
};

DriveState* g_run = nullptr;

POINT CentreInShown(HWND dlg, int id) {
  RECT r, wr;
  GetWindowRect(GetDlgItem(dlg, id), &r);
  GetWindowRect(dlg, &wr);
  RECT a = present::ShownArea(dlg);
  return POINT{(r.left + r.right) / 2 - wr.left - a.left, (r.top + r.bottom) / 2 - wr.top - a.top};
}

INT_PTR Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    for (const char* s : {"一", "二", "三"})
      SendDlgItemMessageA(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    for (const char* s : {"赤", "青"}) SendDlgItemMessageA(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessageA(dlg, kList, LB_SETCURSEL, 1, 0);
    SendDlgItemMessageA(dlg, kCombo, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(dlg, kProgress, PBM_SETPOS, 40, 0);
    TCITEMA tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<char*>("表");
    SendDlgItemMessageA(dlg, kTabs, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&tab));
    tab.pszText = const_cast<char*>("図");
    SendDlgItemMessageA(dlg, kTabs, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&tab));
    CheckRadioButton(dlg, kRadioA, kRadioB, kRadioA);
    // The driver: a person's clicks and keys, bounded in every wait.
    POINT c = CentreInShown(dlg, kCheck), e = CentreInShown(dlg, kEdit), ok = CentreInShown(dlg, IDOK);
    std::string script =
        "id=$(\"$TEKUMA_XWINDOW\" --name 'Presenter test'); "
        "[ -n \"$id\" ] || exit 2; "
        "xdotool mousemove --window $id $1 $2 click 1 || exit 4; "
        "xdotool mousemove --window $id $3 $4 click 1 || exit 4; "
        "xdotool type --delay 30 'Hello 42' || exit 4; "
        "for i in $(seq 300); do [ -e \"$7\" ] && break; sleep 0.1; done; [ -e \"$7\" ] || exit 3; "
        "import -window $id \"$8\" || exit 5; "
        "xdotool mousemove --window $id $5 $6 click 1 || exit 4";
    g_run->driver = Spawn({"/bin/bash", "-c", script, "driver", std::to_string(c.x), std::to_string(c.y),
                           std::to_string(e.x), std::to_string(e.y), std::to_string(ok.x), std::to_string(ok.y),
                           g_run->tmp + "/ready", g_run->tmp + "/shot.png"});
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    g_run->check = IsDlgButtonChecked(dlg, kCheck);
    g_run->radioA = IsDlgButtonChecked(dlg, kRadioA);
    g_run->radioB = IsDlgButtonChecked(dlg, kRadioB);
    char buf[256] = "";
    GetDlgItemTextA(dlg, kEdit, buf, sizeof buf);
    g_run->edit = buf;
    g_run->listSel = SendDlgItemMessageA(dlg, kList, LB_GETCURSEL, 0, 0);
    g_run->comboSel = SendDlgItemMessageA(dlg, kCombo, CB_GETCURSEL, 0, 0);
    EndDialog(dlg, IDOK);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

res::DialogControl Ctl(int id, const char* cls, const char* text, DWORD style, short x, short y, short cx, short cy) {
  res::DialogControl c;
  c.id = static_cast<WORD>(id);
  c.className = cls;
  c.text = text;
  c.style = WS_CHILD | WS_VISIBLE | style;
  c.x = x;
  c.y = y;
  c.cx = cx;
  c.cy = cy;
  return c;
}

TEST(X11Presenter, DialogWorkedByAPersonReadsBackAndShowsItsSurface) {
  Watchdog dog(120);
  std::string why;
  ASSERT_TRUE(present::Start("x11", &why)) << why;
  testing_support::ScratchDir scratch("/tmp/tekuma-x11");
  ASSERT_TRUE(scratch.ok());
  const char* dir = scratch.path().c_str();
  DriveState run;
  run.tmp = dir;
  g_run = &run;
  script::Reset();
  script::SetEcho(false);
  HWND editSeen = nullptr;
  script::OnIdle([&] {
    HWND dlg = FindWindowA(nullptr, kCaption);
    if (!dlg) return false;
    char buf[256] = "";
    GetDlgItemTextA(dlg, kEdit, buf, sizeof buf);
    std::string text = buf;
    if (run.phase == 0 && text == "Hello 42") {
      editSeen = GetFocus();
      // What the input method's commit hands over, as UTF-8.
      present::Current().Commit(u8"日本語");
      run.phase = 1;
      return true;
    }
    if (run.phase == 1 && text == std::string("Hello 42") + "日本語") {
      present::Sync();
      int w = 0, h = 0;
      ptrdiff_t stride = 0;
      const uint32_t* px = present::SurfacePixels(dlg, &w, &h, &stride);
      RECT a = present::ShownArea(dlg);
      run.snapW = a.right - a.left;
      run.snapH = a.bottom - a.top;
      for (LONG y = a.top; px && y < a.bottom; ++y)
        for (LONG x = a.left; x < a.right; ++x)
          run.snapshot.push_back(
              reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(px) + y * stride)[x]);
      std::ofstream(run.tmp + "/ready") << "ready\n";
      run.phase = 2;
    }
    return false;
  });

  res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.cx = 260;
  t.cy = 170;
  t.pointSize = 9;
  t.fontName = "ＭＳ ゴシック";
  t.caption = kCaption;
  t.controls = {
      Ctl(kLabel, "static", "名前:", SS_LEFT, 8, 10, 30, 10),
      Ctl(kEdit, "edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 8, 130, 14),
      Ctl(kCheck, "button", "確認", BS_AUTOCHECKBOX | WS_TABSTOP, 8, 28, 60, 12),
      Ctl(kGroup, "button", "種類", BS_GROUPBOX, 80, 26, 90, 40),
      Ctl(kRadioA, "button", "甲", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 88, 38, 40, 10),
      Ctl(kRadioB, "button", "乙", BS_AUTORADIOBUTTON, 88, 50, 40, 10),
      Ctl(kList, "listbox", "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 8, 72, 70, 40),
      Ctl(kCombo, "combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 88, 72, 80, 60),
      Ctl(kScroll, "scrollbar", "", SBS_HORZ, 8, 118, 160, 10),
      Ctl(kProgress, "msctls_progress32", "", WS_BORDER, 8, 132, 160, 10),
      Ctl(kTabs, WC_TABCONTROLA, "", 0, 180, 8, 72, 60),
      Ctl(IDOK, "button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 190, 130, 60, 16),
      Ctl(IDCANCEL, "button", "キャンセル", BS_PUSHBUTTON | WS_TABSTOP, 190, 150, 60, 16),
  };
  INT_PTR r = DialogBoxIndirectParamA(nullptr, &t, nullptr, Proc, 0);
  int driver = WaitExit(run.driver);
  present::Stop();
  g_run = nullptr;

  EXPECT_EQ(driver, 0) << "the xdotool driver failed (2: no window, 3: never ready, 4: input, 5: screenshot)";
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(run.check, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(run.radioA, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(run.radioB, static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(run.edit, std::string("Hello 42") + "日本語");  // Shift-JIS, as the program reads it
  EXPECT_EQ(run.listSel, 1);
  EXPECT_EQ(run.comboSel, 0);
  EXPECT_NE(editSeen, nullptr);

  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPng(run.tmp + "/shot.png", w, h, rgb)) << "no screenshot";
  ASSERT_EQ(w, run.snapW);
  ASSERT_EQ(h, run.snapH);
  ASSERT_EQ(run.snapshot.size(), static_cast<size_t>(w) * h);
  size_t differ = 0, firstAt = 0;
  for (size_t i = 0; i < run.snapshot.size(); ++i) {
    uint32_t s = run.snapshot[i];
    uint32_t p =
        (static_cast<uint32_t>(rgb[i * 3]) << 16) | (static_cast<uint32_t>(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    if ((s & 0xFFFFFF) != p && differ++ == 0) firstAt = i;
  }
  EXPECT_EQ(differ, 0u) << "first at x " << firstAt % w << " y " << firstAt / w;
  std::printf("screenshot kept at %s/shot.png\n", run.tmp.c_str());
}

}  // namespace

namespace {

// Without Xvfb the X tests fail at once instead of waiting for a display.
TEST(X11Presenter, TheRunnerFailsAtOnceWithoutItsTools) {
  auto start = std::chrono::steady_clock::now();
  std::string cmd = std::string("env PATH=/nonexistent /bin/bash ") + TEKUMA_SOURCE_DIR +
                    "/scripts/xvfb-test.sh /bin/true 2>/dev/null";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // And the presenter cannot start where there is no display: the windows stay headless.
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  std::string why;
  EXPECT_FALSE(present::Start("x11", &why));
  EXPECT_NE(why.find("no display"), std::string::npos) << why;
  EXPECT_FALSE(present::Visible());
  setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace

namespace {

std::vector<WPARAM> g_menuCommands;

LRESULT MenuFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) {
    g_menuCommands.push_back(w);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// The menu bar drawn by the platform and its drop-down menu, an
// override-redirect window of its own, clicked by xdotool.
TEST(X11Presenter, AClickOnTheMenuBarAndItsMenuReachesTheCommand) {
  Watchdog dog(60);
  std::string why;
  ASSERT_TRUE(present::Start("x11", &why)) << why;
  script::Reset();
  script::SetEcho(false);
  WNDCLASSA wc{};
  wc.lpfnWndProc = MenuFrameProc;
  wc.lpszClassName = "X11MenuFrame";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  RegisterClassA(&wc);
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "開く(&O)");
  AppendMenuA(file, MF_STRING, 102, "閉じる(&C)");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "ファイル(&F)");
  HWND frame = CreateWindowExA(0, "X11MenuFrame", "Presenter menu test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150,
                               420, 260, nullptr, bar, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  RECT wr, item = userimpl::MenuBarItems(frame).at(0);
  GetWindowRect(frame, &wr);
  RECT a = present::ShownArea(frame);
  int bx = (item.left + item.right) / 2 - a.left, by = (item.top + item.bottom) / 2 - a.top;
  // The menu drops below its item; its first item is the first 20 pixels after a 2-pixel edge.
  int mx = wr.left + item.left + 30, my = wr.top + item.bottom + 2 + 10;
  std::string script =
      "id=$(\"$TEKUMA_XWINDOW\" --name 'Presenter menu test'); "
      "[ -n \"$id\" ] || exit 2; "
      "xdotool mousemove --window $id $1 $2 click 1 || exit 4; sleep 0.3; "
      "xdotool mousemove $3 $4 || exit 4; sleep 0.2; import -window root \"$5\" || exit 5; xdotool click 1 || exit 4";
  testing_support::ScratchDir scratch("/tmp/tekuma-x11menu");
  ASSERT_TRUE(scratch.ok());
  const char* dir = scratch.path().c_str();
  std::string shot = std::string(dir) + "/screen.png";
  pid_t driver = Spawn({"/bin/bash", "-c", script, "driver", std::to_string(bx), std::to_string(by), std::to_string(mx),
                        std::to_string(my), shot});
  g_menuCommands.clear();
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(WaitExit(driver), 0);
  ASSERT_EQ(g_menuCommands.size(), 1u);
  EXPECT_EQ(LOWORD(g_menuCommands[0]), 101);
  // The item is chosen by the release that ends the click, so the button is
  // up for the windows after the menu (a view would take moves as a drag).
  EXPECT_FALSE(GetKeyState(VK_LBUTTON) & 0x8000) << "the left button stays down after the menu's click";
  for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassNameA(t, cls, sizeof cls);
    EXPECT_STRNE(cls, "#32768") << "the menu is gone once chosen";
  }
  DestroyWindow(frame);
  present::Stop();
  std::printf("screen with the menu open kept at %s\n", shot.c_str());
}

}  // namespace

namespace {

struct Seen {
  std::vector<WPARAM> activations;
  std::vector<POINT> moves;  // client coordinates
};
Seen* g_seen = nullptr;

LRESULT FocusFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_seen && m == WM_ACTIVATE) g_seen->activations.push_back(w);
  if (g_seen && m == WM_MOUSEMOVE)
    g_seen->moves.push_back(POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
  return DefWindowProcA(h, m, w, l);
}

// Runs the messages and the screen's events until `done` holds or `ms` pass
// (the tests' clock is virtual, so no timer would wake a waiting loop).
template <class F>
bool PumpUntil(F done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    present::Sync();
    present::Current().Wait(20);
  }
  return done();
}

// Another program on the same display: a window of its own takes the focus,
// and the pointer is moved where no window of ours is.
TEST(X11Presenter, FocusToAnotherProgramDeactivatesAndACaptureHoldsThePointer) {
  Watchdog dog(60);
  std::string why;
  ASSERT_TRUE(present::Start("x11", &why)) << why;
  Seen seen;
  g_seen = &seen;
  WNDCLASSA wc{};
  wc.lpfnWndProc = FocusFrameProc;
  wc.lpszClassName = "X11FocusFrame";
  RegisterClassA(&wc);
  HWND frame = CreateWindowExA(0, "X11FocusFrame", "Presenter focus test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300,
                               200, 320, 240, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  SetActiveWindow(frame);
  // Settled: shown, active, the screen's focus ours.
  PumpUntil([] { return false; }, 500);
  ASSERT_EQ(GetActiveWindow(), frame);

  ASSERT_TRUE(foreign::Open());
  seen.activations.clear();
  foreign::TakeFocus();
  EXPECT_TRUE(PumpUntil([] { return GetActiveWindow() == nullptr; }, 5000));
  ASSERT_FALSE(seen.activations.empty());
  EXPECT_EQ(LOWORD(seen.activations.back()), WA_INACTIVE);

  // A capture without a button held: the pointer far outside still reports to the window.
  SetCapture(frame);
  PumpUntil([] { return false; }, 200);
  seen.moves.clear();
  foreign::WarpPointer(7, 9);
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  EXPECT_TRUE(PumpUntil([&] { return !seen.moves.empty(); }, 5000));
  if (!seen.moves.empty()) {
    EXPECT_EQ(seen.moves.back().x, 7 - origin.x);
    EXPECT_EQ(seen.moves.back().y, 9 - origin.y);
  }
  // Released, the pointer outside belongs to nobody of ours again.
  ReleaseCapture();
  PumpUntil([] { return false; }, 200);
  seen.moves.clear();
  foreign::WarpPointer(20, 15);
  PumpUntil([] { return false; }, 500);
  EXPECT_TRUE(seen.moves.empty());

  foreign::Close();
  g_seen = nullptr;
  DestroyWindow(frame);
  present::Stop();
}

}  // namespace

namespace {

std::vector<HWND> g_clicked;

LRESULT ClickFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN) g_clicked.push_back(h);
  return DefWindowProcA(h, m, w, l);
}

// A screen window can go without the program's say (any client may destroy
// it): what the window layer then asks of it (a title, a move, pixels, a
// hide and show, the focus) fails with BadWindow, and the events of its end
// still come. None of that ends the program or loses a person's input: a
// click on another of its windows arrives.
TEST(X11Presenter, AScreenWindowGoneUnderTheProgramEndsNothingAndLosesNoInput) {
  Watchdog dog(60);
  std::string why;
  ASSERT_TRUE(present::Start("x11", &why)) << why;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ClickFrameProc;
  wc.lpszClassName = "X11ClickFrame";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  RegisterClassA(&wc);
  HWND gone = CreateWindowExA(0, "X11ClickFrame", "Presenter gone test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                              300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND other = CreateWindowExA(0, "X11ClickFrame", "Presenter other test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 300,
                               300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(gone && other);
  PumpUntil([] { return false; }, 500);

  ASSERT_TRUE(foreign::Open());
  ASSERT_TRUE(foreign::DestroyWindowNamed("Presenter gone test"));
  SetWindowTextA(gone, "Presenter gone test, renamed");
  MoveWindow(gone, 120, 110, 320, 220, TRUE);
  ShowWindow(gone, SW_HIDE);
  ShowWindow(gone, SW_SHOW);
  SetActiveWindow(gone);
  PumpUntil([] { return false; }, 300);

  RECT wr;
  GetWindowRect(other, &wr);
  RECT a = present::ShownArea(other);
  POINT mid{150, 100};
  ClientToScreen(other, &mid);
  g_clicked.clear();
  pid_t driver = Spawn({"/bin/bash", "-c",
                        "id=$(\"$TEKUMA_XWINDOW\" --name '^Presenter other test$') || exit 2; "
                        "xdotool mousemove --window $id $1 $2 sleep 0.2 click 1 || exit 4",
                        "driver", std::to_string(mid.x - wr.left - a.left), std::to_string(mid.y - wr.top - a.top)});
  EXPECT_TRUE(PumpUntil([] { return !g_clicked.empty(); }, 20000));
  EXPECT_EQ(WaitExit(driver), 0);
  EXPECT_EQ(g_clicked, std::vector<HWND>{other});

  DestroyWindow(gone);
  DestroyWindow(other);
  PumpUntil([] { return false; }, 200);
  foreign::Close();
  present::Stop();
}

}  // namespace

namespace {

// The drivers' window finder sees a window however many others come and go
// during its walk of the tree (the distribution's xdotool search ends with
// BadWindow then).
TEST(X11Presenter, TheDriversFindAWindowWhileOthersComeAndGo) {
  Watchdog dog(120);
  ASSERT_TRUE(foreign::Open());
  volatile bool stop = false;
  std::thread churn([&stop] { foreign::Churn(&stop); });
  const std::string want = std::to_string(foreign::WindowId()) + "\n";
  for (int i = 0; i < 20; ++i) {
    FILE* p = popen("\"$TEKUMA_XWINDOW\" -t 10 --name '^Another program$'", "r");
    ASSERT_TRUE(p);
    char line[64] = "";
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    EXPECT_EQ(pclose(p), 0) << "search " << i;
    EXPECT_TRUE(read && line == want) << "search " << i << ": " << line;
  }
  stop = true;
  churn.join();
  foreign::Close();
}

}  // namespace

namespace {

// The shared segments this process made that are still attached (a
// segment marked for removal stays listed until both sides let go).
int OwnSegments() {
  std::ifstream in("/proc/sysvipc/shm");
  std::string line;
  std::getline(in, line);  // the header
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    long long key = 0, id = 0, perms = 0, size = 0, cpid = 0;
    if (f >> key >> id >> perms >> size >> cpid && cpid == getpid()) ++n;
  }
  return n;
}

HWND g_failFocusOf = nullptr;

// The frame of a window opening on the screen is painted between its screen
// window's making and its first pixels: the focus given here to a window
// just unmapped fails (BadMatch) after the server last answered.
LRESULT FailingFocusProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCPAINT && g_failFocusOf && h != g_failFocusOf) {
    present::Current().Show(g_failFocusOf, false, false);
    present::Current().Activate(g_failFocusOf);
    g_failFocusOf = nullptr;
  }
  return DefWindowProcA(h, m, w, l);
}

// An error of an earlier request, still unread when a window's pixels are
// given shared memory, is not the attach's: the windows after it still get
// shared segments (shared memory was off for the rest of the session).
TEST(X11Presenter, AnEarlierErrorIsNotTakenForARefusedSharedSegment) {
  Watchdog dog(60);
  std::string why;
  ASSERT_TRUE(present::Start("x11", &why)) << why;
  WNDCLASSA wc{};
  wc.lpfnWndProc = FailingFocusProc;
  wc.lpszClassName = "X11ShmFrame";
  RegisterClassA(&wc);
  const int none = OwnSegments();
  HWND first = CreateWindowExA(0, "X11ShmFrame", "Presenter shm test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                               300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  PumpUntil([] { return false; }, 500);  // mapped, its MapNotify taken
  const int one = OwnSegments();
  ASSERT_GT(one, none) << "the first window's pixels do not go through shared memory";

  g_failFocusOf = first;
  HWND second = CreateWindowExA(0, "X11ShmFrame", "Presenter shm test 2", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500,
                                100, 340, 260, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(second, nullptr);
  present::Sync();
  EXPECT_EQ(g_failFocusOf, nullptr) << "the failing request was not made";
  // The server keeps a segment it attached whatever the client concluded:
  // the window opened next shows whether shared memory is still in use.
  const int two = OwnSegments();
  HWND third = CreateWindowExA(0, "X11ShmFrame", "Presenter shm test 3", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300,
                               400, 280, 180, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(third, nullptr);
  PumpUntil([] { return false; }, 300);
  EXPECT_GT(OwnSegments(), two) << "the earlier error turned shared memory off";

  DestroyWindow(first);
  DestroyWindow(second);
  DestroyWindow(third);
  PumpUntil([] { return false; }, 200);
  present::Stop();
}

}  // namespace
