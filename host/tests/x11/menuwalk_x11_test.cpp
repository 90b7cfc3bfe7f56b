// Every item of the desktop application's menu bar, as drawn on a virtual
// X display and chosen with real X input: the driver clicks the bar item,
// moves over each cascade where it is drawn and clicks the item. An enabled
// item must run its command (the central execution takes it); a greyed item
// must do nothing. Dialogs a command opens, and commands that wait for
// points, are cancelled with Escape so that the walk goes on: each must end
// by it, and the drawing view must outlive the walk. A question without
// Cancel is left alone by Escape, as on Windows, and answered with its No
// button's access key.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/menus.h"
#include "core/shell/shell.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/internal.h"
#include "platform/user/menubar.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"
#include "platform/windows.h"
#include "host/tests/x11common.h"
#include "tools/testing/scratchdir.h"

namespace {

using x11test::MenuWindows;

// Where the core's menu bar is drawn: the window that carries the main menu
// (the core's main frame, wherever a host docks it), and its bar items in
// screen coordinates.
struct MenuBarOnScreen {
  HWND frame = nullptr;
  HMENU bar = nullptr;
  std::vector<RECT> items;
};

MenuBarOnScreen FindMenuBar() {
  MenuBarOnScreen m;
  CWnd* main = AfxGetMainWnd();
  m.frame = main ? main->m_hWnd : nullptr;
  m.bar = m.frame ? GetMenu(m.frame) : nullptr;
  RECT wr{};
  if (m.frame) GetWindowRect(m.frame, &wr);
  for (RECT r : userimpl::MenuBarItems(m.frame)) {
    OffsetRect(&r, wr.left, wr.top);
    m.items.push_back(r);
  }
  return m;
}

bool IsPopupSeparator(HMENU m, int i) {
  return !GetSubMenu(m, i) && (GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR);
}
bool IsGreyed(HMENU m, int i) {
  return (GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) != 0;
}

// Where an item of an open drop-down menu is drawn: items 20 pixels high,
// separators 8, after a 2-pixel edge; the text starts 24 pixels in.
POINT ItemPoint(HWND menuWindow, HMENU menu, int pos) {
  RECT wr;
  GetWindowRect(menuWindow, &wr);
  int y = 2;
  for (int i = 0; i < pos; ++i) y += IsPopupSeparator(menu, i) ? 8 : 20;
  return POINT{wr.left + std::min<LONG>(48, (wr.right - wr.left) / 2), wr.top + y + 10};
}

struct Item {
  std::vector<int> path;  // bar position, then the position in each drop-down
  UINT id;
};

void Collect(HMENU m, std::vector<int> path, std::vector<Item>* out) {
  for (int i = 0; i < GetMenuItemCount(m); ++i) {
    std::vector<int> p = path;
    p.push_back(i);
    if (HMENU sub = GetSubMenu(m, i)) {
      Collect(sub, p, out);
    } else if (!IsPopupSeparator(m, i)) {
      UINT id = GetMenuItemID(m, i);
      // The host's own items and the list of project windows: not commands
      // of the central execution.
      if (id >= 0xFF00) continue;
      out->push_back({p, id});
    }
  }
}

struct Outcome {
  UINT id;
  bool greyed;        // as drawn when it was to be clicked (or its cascade greyed)
  int reachedId = 0;  // the id the central execution saw
  int taken = 0;
};

// The driver: a shell running the script given, and its exit status.
pid_t RunShell(const std::string& script) {
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}
int ExitStatus(pid_t pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The walk: a state machine stepped from the message loop's idle time and,
// while a menu or a dialog runs its own loop, from the message filter.
class Walk {
 public:
  Walk(std::string dir, std::vector<Item> items, HWND wake)
      : dir_(std::move(dir)), items_(std::move(items)), wake_(wake), view_(ViewWindow()) {}

  void Step(bool inModalLoop) {
    if (finished_) return;
    // A timer of its own wakes whatever loop runs (the menu's, a dialog's)
    // to look again: set anew each time, as a command may end the timers.
    if (wake_) SetTimer(wake_, kWakeTimer, 40, nullptr);
    // A modal dialog or message box disables the main window while it runs.
    CWnd* main = AfxGetMainWnd();
    inModalLoop = inModalLoop || (main && !IsWindowEnabled(main->m_hWnd));
    if (issued_ >= 0 && access(File("done", issued_).c_str(), F_OK) != 0) return;  // the driver is at it
    if (++waits_ > 400) {  // a step that never comes: note it and go on
      std::fprintf(stderr, "walk: item %u stuck in phase %d\n", Current().id, phase_);
      waits_ = 0;
      phase_ = kClose;
    }
    switch (phase_) {
      case kOpen: {
        // The drawing view is there for every item until the project closes.
        if (!viewLostAt_ && index_ > 0 && items_[index_ - 1].id != 105 && !IsWindow(view_))
          viewLostAt_ = items_[index_ - 1].id;
        if (index_ >= items_.size()) {
          Issue("quit");
          finished_ = true;
          PostQuitMessage(0);
          return;
        }
        if (!MenuWindows().empty()) return Issue("key Escape");
        if (inModalLoop) return EscapeAt(ModalWindow());
        MenuBarOnScreen bar = FindMenuBar();
        int b = Current().path[0];
        if (b >= static_cast<int>(bar.items.size()) || IsRectEmpty(&bar.items[b])) {
          Record(true);  // a bar item that is not drawn: noted below as missing
          missing_.push_back(Current().id);
          return Next();
        }
        APP_LastCommand = {0, 0};
        level_ = 0;
        menu_ = GetSubMenu(bar.bar, b);
        const RECT& r = bar.items[b];
        Issue("click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2));
        phase_ = kDown;
        return;
      }
      case kDown: {
        std::vector<HWND> open = MenuWindows();
        if (open.size() < static_cast<size_t>(level_ + 1)) return;  // not drawn yet
        int pos = Current().path[level_ + 1];
        POINT p = ItemPoint(open[level_], menu_, pos);
        if (IsGreyed(menu_, pos)) {
          // A greyed item, or a greyed cascade that does not open: clicked,
          // it must do nothing.
          Record(true);
          Issue("click " + std::to_string(p.x) + " " + std::to_string(p.y));
          phase_ = kClose;
          return;
        }
        if (HMENU sub = GetSubMenu(menu_, pos)) {
          Issue("move " + std::to_string(p.x) + " " + std::to_string(p.y));  // the cascade opens beside it
          menu_ = sub;
          ++level_;
          return;
        }
        Record(false);
        Issue("click " + std::to_string(p.x) + " " + std::to_string(p.y));
        phase_ = kRan;
        return;
      }
      case kRan:
        if (!MenuWindows().empty()) return Issue("key Escape");
        // A dialog of the command runs its own loop: cancelled.
        if (inModalLoop) {
          if (outcomes_.back().reachedId == 0) outcomes_.back().reachedId = APP_LastCommand.id;
          return EscapeAt(ModalWindow());
        }
        if (outcomes_.back().reachedId == 0) outcomes_.back().reachedId = APP_LastCommand.id;
        outcomes_.back().taken = APP_LastCommand.id == outcomes_.back().reachedId ? APP_LastCommand.taken : 1;
        // A command that waits for points is cancelled too.
        EscapeAt(ViewWindow());
        phase_ = kSettle;
        return;
      case kClose:
        if (!outcomes_.empty() && outcomes_.back().greyed && outcomes_.back().reachedId == 0)
          outcomes_.back().reachedId = APP_LastCommand.id;
        if (!MenuWindows().empty()) return Issue("key Escape");
        if (inModalLoop) return EscapeAt(ModalWindow());
        if (!outcomes_.empty() && outcomes_.back().greyed && outcomes_.back().reachedId == 0)
          outcomes_.back().reachedId = APP_LastCommand.id;
        return Next();
      case kSettle:
        if (!MenuWindows().empty()) return Issue("key Escape");
        if (inModalLoop) return EscapeAt(ModalWindow());
        // Escape typed into the view ends the command (the key may take a
        // moment to arrive after the driver typed it).
        if (CommandState.Command && IsWindow(view_) && ++settleWaits_ < 50) return;
        if (CommandState.Command && IsWindow(view_)) {
          std::fprintf(stderr, "walk: item %u: command not ended by Escape\n", Current().id);
          notEnded_.push_back(Current().id);
        }
        CLI_CancelCommand(0);
        return Next();
    }
  }

  // Escape typed with the pointer over the window that is to get it (the
  // dialog of a modal loop, else the drawing view). The tries are counted
  // for one window within one item: the view takes one Escape for each
  // command that waits for points, and counted across items they once had
  // the walk close the view itself.
  void EscapeAt(HWND target) {
    RECT r{};
    if (target) GetWindowRect(target, &r);
    // A question without Cancel ("はい(&Y)", "いいえ(&N)"): Escape does
    // nothing there, as on Windows; the No button's access key answers it.
    std::string key = "Escape";
    if (HWND no = target && !GetDlgItem(target, IDCANCEL) ? GetDlgItem(target, IDNO) : nullptr) {
      char label[64] = "";
      GetWindowTextA(no, label, sizeof label);
      const int k = userimpl::AccessKey(label);
      if (k >= 'A' && k <= 'Z') key = std::string(1, char(k - 'A' + 'a'));
    }
    // A window that Escape does not close (one that never takes the focus,
    // say) is noted and answered as its Cancel button would; the drawing
    // view is never closed.
    if (target && target == escaped_ && ++escapes_ > 4) {
      std::fprintf(stderr, "walk: item %u: window not closed by Escape, cancelled\n", Current().id);
      notClosed_.push_back(Current().id);
      if (target != view_) {
        PostMessageA(target, WM_COMMAND, IDCANCEL, 0);
        PostMessageA(target, WM_CLOSE, 0, 0);
      }
      escapes_ = 0;
    }
    if (target != escaped_) escapes_ = 0;
    escaped_ = target;
    const LONG x = std::clamp<LONG>((r.left + r.right) / 2, 1, 1278), y = std::clamp<LONG>(r.top + 12, 1, 1022);
    Issue("keyat " + std::to_string(x) + " " + std::to_string(y) + " " + key);
  }
  static HWND ModalWindow() {
    HWND active = GetActiveWindow();
    return active ? active : (APP_GetView() ? APP_GetView()->m_hWnd : nullptr);
  }
  static HWND ViewWindow() { return APP_GetView() ? APP_GetView()->m_hWnd : nullptr; }

  // The exit, the last item, ends the message loop with the frame: noted as
  // run when the central execution took it.
  void LoopEnded() {
    if (finished_ || outcomes_.empty() || index_ + 1 != items_.size() || Current().id != 141) return;
    if (outcomes_.back().id != 141 || outcomes_.back().greyed) return;
    outcomes_.back().reachedId = APP_LastCommand.id;
    outcomes_.back().taken = APP_LastCommand.taken;
    ++index_;
    Issue("quit");
    finished_ = true;
  }
  bool Finished() const { return finished_; }
  const std::vector<Outcome>& Outcomes() const { return outcomes_; }
  const std::vector<UINT>& Missing() const { return missing_; }
  const std::vector<UINT>& NotClosed() const { return notClosed_; }
  const std::vector<UINT>& NotEnded() const { return notEnded_; }
  UINT ViewLostAt() const { return viewLostAt_; }

 private:
  enum Phase { kOpen, kDown, kRan, kClose, kSettle };
  static constexpr UINT_PTR kWakeTimer = 0x7757;

  const Item& Current() const { return items_[index_]; }
  std::string File(const char* kind, int n) const { return dir_ + "/" + kind + "-" + std::to_string(n); }
  void Issue(const std::string& command) {
    ++issued_;
    waits_ = 0;
    std::ofstream(File("cmd", issued_) + ".tmp") << command << "\n";
    rename((File("cmd", issued_) + ".tmp").c_str(), File("cmd", issued_).c_str());
  }
  void Record(bool greyed) { outcomes_.push_back({Current().id, greyed}); }
  void Next() {
    ++index_;
    phase_ = kOpen;
    escaped_ = nullptr;
    escapes_ = 0;
    settleWaits_ = 0;
    Step(false);
  }

  std::string dir_;
  std::vector<Item> items_;
  HWND wake_;
  HWND escaped_ = nullptr;
  int escapes_ = 0;
  std::vector<Outcome> outcomes_;
  std::vector<UINT> missing_;
  std::vector<UINT> notClosed_;  // items whose window Escape did not close
  std::vector<UINT> notEnded_;   // items whose command Escape did not end
  HWND view_;                    // the drawing view the walk began with
  UINT viewLostAt_ = 0;          // the item after which it was gone
  int settleWaits_ = 0;
  size_t index_ = 0;
  int level_ = 0;
  HMENU menu_ = nullptr;
  Phase phase_ = kOpen;
  int issued_ = -1;
  int waits_ = 0;
  bool finished_ = false;
};

Walk* g_walk = nullptr;
HHOOK g_filter = nullptr;

LRESULT CALLBACK Filter(int code, WPARAM wp, LPARAM lp) {
  if (g_walk && code >= 0) g_walk->Step(true);
  return CallNextHookEx(g_filter, code, wp, lp);
}

void WalkEveryItem() {
  std::string why;
  ASSERT_TRUE(present::Start("x11", &why)) << why;
  // Settings of its own, without the error trap and the opening picture.
  testing_support::ScratchDir scratch("/tmp/tekuma-x11walk");
  ASSERT_TRUE(scratch.ok());
  const std::string dir = scratch.path(), settings = dir + "/tekuma/qzPlugins";
  ASSERT_EQ(std::system(("mkdir -p '" + settings + "'").c_str()), 0);
  std::ofstream(settings + "/Tkmd.ini", std::ios::binary) << "[その他]\r\nErrorTrap=0\r\nInitialBitmap=0\r\n";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  script::Reset();
  script::SetEcho(false);

  // The start-up as the desktop application runs it, with a drawing view.
  ASSERT_EQ(Vantic_DllMain(nullptr, 0, nullptr), 1);
  AfxSetArguments({});
  APP_SetDesktopApplication(1);
  HWND main = GetDllMainWnd();
  ASSERT_NE(main, nullptr) << "the start-up did not complete";
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "TekumaX11WalkHost";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  RegisterClassA(&wc);
  HWND host = CreateWindowExA(0, "TekumaX11WalkHost", "Tekuma", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 400, 1280, 624,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  SendMessageA(main, kHostCreateView, 0, reinterpret_cast<LPARAM>(host));
  SendMessageA(main, kHostPlaceView, 0, reinterpret_cast<LPARAM>(host));
  ASSERT_NE(APP_GetView(), nullptr);
  // Room for the whole bar; the frame and the host cover the screen, so that
  // the pointer, wherever an item left it, stirs a window of the program.
  MoveWindow(main, 0, 0, 1280, 400, TRUE);

  MenuBarOnScreen bar = FindMenuBar();
  ASSERT_NE(bar.bar, nullptr);
  ASSERT_EQ(bar.items.size(), 10u);
  std::vector<Item> items;
  Collect(bar.bar, {}, &items);
  ASSERT_GT(items.size(), 200u);
  // Closing the project and the exit come last.
  std::stable_partition(items.begin(), items.end(), [](const Item& i) { return i.id != 105 && i.id != 141; });

  // The driver: one command file at a time (a click, a move or a key),
  // answered by a done file; between commands it stirs the pointer by a
  // pixel, so that a loop waiting for input looks again.
  std::string driverScript =
      "x=1; y=1; stir() { xdotool mousemove $((x+1)) $y mousemove $x $y key Shift_L; }; "
      "i=0; while :; do f=\"$D/cmd-$i\"; n=0; "
      "while [ ! -e \"$f\" ]; do sleep 0.01; n=$((n+1)); "
      "if [ $((n % 20)) -eq 0 ]; then stir; fi; "
      "[ $n -gt 6000 ] && exit 3; done; "
      "read -r op a b c < \"$f\"; "
      "case \"$op\" in quit) exit 0;; click) x=$a; y=$b; xdotool mousemove $a $b sleep 0.05 click 1 || exit 4;; "
      "move) x=$a; y=$b; xdotool mousemove $a $b || exit 4;; key) xdotool key $a || exit 4;; "
      "keyat) x=$a; y=$b; xdotool mousemove $a $b sleep 0.05 key $c || exit 4;; esac; "
      "touch \"$D/done-$i\"; i=$((i+1)); stir; done";
  setenv("D", dir.c_str(), 1);
  pid_t driver = RunShell(driverScript);
  ASSERT_GT(driver, 0);

  Walk walk(dir, items, host);
  g_walk = &walk;
  g_filter = SetWindowsHookExA(WH_MSGFILTER, Filter, nullptr, 0);
  ASSERT_NE(g_filter, nullptr);
  CWinApp* app = GetDllApp();
  const auto start = std::chrono::steady_clock::now();
  script::OnIdle([&] {
    walk.Step(false);
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(200)) {
      std::fprintf(stderr, "walk: out of time\n");
      PostQuitMessage(0);
      return true;
    }
    return false;
  });
  MSG m;
  // A quit left by a test before this one does not end this loop.
  while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    if (app && app->PreTranslateMessage(&m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  walk.LoopEnded();
  if (IsWindow(host)) KillTimer(host, 0x7757);
  UnhookWindowsHookEx(g_filter);
  g_walk = nullptr;
  EXPECT_TRUE(walk.Finished());
  if (!walk.Finished()) kill(driver, SIGTERM);
  EXPECT_EQ(ExitStatus(driver), 0) << "the xdotool driver failed (3: no next step, 4: input)";

  // Each item: enabled and run through the central execution, or greyed and
  // doing nothing when clicked.
  EXPECT_TRUE(walk.Missing().empty()) << walk.Missing().size() << " items not drawn on the bar";
  auto ids = [](const std::vector<UINT>& v) {
    std::string s;
    for (UINT id : v) s += " " + std::to_string(id);
    return s;
  };
  EXPECT_TRUE(walk.NotClosed().empty()) << "windows not closed by Escape, items" << ids(walk.NotClosed());
  EXPECT_TRUE(walk.NotEnded().empty()) << "commands not ended by Escape, items" << ids(walk.NotEnded());
  EXPECT_EQ(walk.ViewLostAt(), 0u) << "the drawing view was gone after an item";
  int enabled = 0, greyed = 0;
  for (const Outcome& o : walk.Outcomes()) {
    SCOPED_TRACE("command " + std::to_string(o.id));
    if (o.greyed) {
      ++greyed;
      EXPECT_EQ(o.reachedId, 0) << "a greyed item ran";
    } else {
      ++enabled;
      // A plug-in's operation may end in a built-in command of the core (the
      // element plug-in shows the site, then runs Save As): the dialog the
      // walk cancels is that command's, and the last id the one it ran.
      const bool ranBuiltIn = o.id >= kFirstPluginCommand && o.reachedId > 0 &&
                              o.reachedId < static_cast<int>(kFirstPluginCommand) && APP_IsCommandBuilt(o.reachedId);
      if (!ranBuiltIn) {
        EXPECT_EQ(o.reachedId, static_cast<int>(o.id));
      }
      EXPECT_EQ(o.taken, 1);
      EXPECT_TRUE(APP_IsCommandBuilt(static_cast<int>(o.id)));
    }
  }
  EXPECT_EQ(walk.Outcomes().size(), items.size());
  EXPECT_GT(enabled, 60);
  EXPECT_GT(greyed, 40);
  std::printf("menu walk: %d items enabled and run, %d greyed\n", enabled, greyed);

  script::OnMessageBox("", IDNO, false);
  if (IsWindow(main)) SendMessageA(main, WM_CLOSE, 0, 0);
  if (IsWindow(main)) DestroyWindow(main);
  if (IsWindow(host)) DestroyWindow(host);
  APP_SetDesktopApplication(0);
  present::Stop();
}

// In a child process of its own, as every session of the application: the
// core starts once per process, and a session forked after this one must
// not share its display connection.
TEST(X11MenuWalk, EveryItemAsDrawnIsEnabledAndRunsOrIsGreyed) {
  std::fflush(stdout);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    WalkEveryItem();
    std::fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the menu walk failed (see above)";
}

}  // namespace
