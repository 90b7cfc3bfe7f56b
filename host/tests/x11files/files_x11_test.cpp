// The File commands as a person works them on a virtual X display with a
// plain window manager: New from the menu, a line drawn with two clicks,
// Ctrl+S with a name typed into the save dialog, Close, File → Open of that
// file typed into the open dialog, printing to a PDF whose page pdftoppm
// shows the line, and, after another change, the window closed through the
// window manager, which brings the save question naming the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/commands/lines.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/statusbar.h"
#include "platform/base/encoding.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/menubar.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"
#include "platform/windows.h"
#include "host/tests/x11common.h"
#include "tools/testing/scratchdir.h"

namespace {

using namespace x11test;

// The host's window with the drawing view: its menus hand the File and
// line commands to the core's central execution, and closing it closes
// the application through the main window's close.
const UINT kItems[] = {101, 102, 105, 131};  // ﾌｧｲﾙ: new, open, close, print
const UINT kLine = 311;
LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && HIWORD(w) == 0 && LOWORD(w) >= 101 && LOWORD(w) <= 311) {
    CLI_ExecTkmdCommand(LOWORD(w));
    return 0;
  }
  if (m == WM_CLOSE)
    if (CWnd* main = AfxGetMainWnd()) {
      main->SendMessage(WM_CLOSE, 0, 0);
      return 0;
    }
  return DefWindowProcA(h, m, w, l);
}

// The point for xdotool, relative to the host's X window, of the n-th item
// of the menu a bar item drops (items 20 pixels high after a 2-pixel edge).
POINT MenuItemAt(HWND top, const RECT& item, int n) {
  RECT wr;
  GetWindowRect(top, &wr);
  return InShown(top, POINT{wr.left + item.left + 30, wr.top + item.bottom + 2 + 10 + 20 * n});
}

long LivePrims(CAD_FileData* f) {
  long n = 0;
  for (LONG i = 0; f && i < f->CountPrim(); ++i) n += (f->PrimAt(i)->Flags & PRIM_DELETE) ? 0 : 1;
  return n;
}

CAD_FileData* Shown() {
  CTkmdView* v = APP_GetView();
  CAD_WindowData* w = v ? FileWindowList.FindWindow(v->m_windowId) : nullptr;
  return w ? FileWindowList.FindFile(w->GetFileId()) : nullptr;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(X11Files, NewLineSaveCloseOpenPrintAndTheQuestionOnClose) {
  Watchdog dog(200);
  std::string why;
  ASSERT_TRUE(present::Start("x11", &why)) << why;
  testing_support::ScratchDir scratch("/tmp/tekuma-x11files");
  ASSERT_TRUE(scratch.ok());
  const std::string dir = scratch.path();
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  std::system(("mkdir -p '" + dir + "/tekuma/qzPlugins' '" + dir + "/print'").c_str());
  std::ofstream(dir + "/tekuma/qzPlugins/Tkmd.ini", std::ios::binary)
      << "[その他]\r\nErrorTrap=0\r\nInitialBitmap=0\r\n";
  TekumaSetPrintFolder((dir + "/print").c_str());
  script::Reset();
  script::SetEcho(false);
  // A plain window manager, as a desktop has one, up before the first window.
  pid_t wm = x11test::StartWindowManager();
  ASSERT_GT(wm, 0) << "openbox did not come up";

  ASSERT_EQ(Vantic_DllMain(nullptr, 0, nullptr), 1);
  AfxSetArguments({});
  HWND main = GetDllMainWnd();
  ASSERT_NE(main, nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = "TekumaX11FilesHost";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  RegisterClassA(&wc);
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), drawing = CreatePopupMenu();
  const char* texts[] = {"新規作成(&N)", "開く(&O)...", "閉じる(&C)", "印刷(&P)..."};
  for (int i = 0; i < 4; ++i) AppendMenuA(file, MF_STRING, kItems[i], texts[i]);
  AppendMenuA(drawing, MF_STRING, kLine, "線");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "ﾌｧｲﾙ(&F)");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(drawing), "汎用作図(&D)");
  HWND host = CreateWindowExA(0, "TekumaX11FilesHost", "TekumaFiles", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 180, 700,
                              500, nullptr, bar, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  SendMessageA(main, kHostCreateView, 0, reinterpret_cast<LPARAM>(host));
  SendMessageA(main, kHostPlaceView, 0, reinterpret_cast<LPARAM>(host));
  CTkmdView* view = APP_GetView();
  ASSERT_NE(view, nullptr);
  const LONG first = Shown() ? Shown()->GetFileId() : 0;

  std::vector<RECT> items = userimpl::MenuBarItems(host);
  ASSERT_EQ(items.size(), 2u);
  auto n = [](LONG v) { return std::to_string(v); };
  auto pt = [&](POINT p) { return n(p.x) + " " + n(p.y); };
  const POINT fileBar = BarItemCentre(host, items[0]), drawBar = BarItemCentre(host, items[1]);
  const POINT newItem = MenuItemAt(host, items[0], 0), openItem = MenuItemAt(host, items[0], 1),
              closeItem = MenuItemAt(host, items[0], 2), printItem = MenuItemAt(host, items[0], 3),
              lineItem = MenuItemAt(host, items[1], 0);
  const POINT clicks[4] = {{120, 300}, {420, 140}, {150, 120}, {400, 320}};  // in the view's client area
  std::string inView[4];
  for (int i = 0; i < 4; ++i) {
    POINT s = clicks[i];
    ClientToScreen(view->m_hWnd, &s);
    inView[i] = pt(InShown(host, s));
  }
  const std::string kmd = dir + "/line.kmd", winKmd = winpath::ToWindows(kmd), pdf = dir + "/print/line.pdf";

  // Each step waits for the application to reach the one before. A menu
  // item: the bar item clicked, then the item. Dialogs and boxes take keys.
  auto menu = [&](POINT barAt, POINT itemAt) {
    return "xdotool mousemove --window $host " + pt(barAt) + " click 1 || exit 4; sleep 0.3; " +
           "xdotool mousemove --window $host " + pt(itemAt) + " sleep 0.2 click 1 || exit 4; ";
  };
  auto clickView = [&](int i) {
    return "xdotool mousemove --window $host " + inView[i] + " sleep 0.2 click 1 || exit 4; sleep 0.3; ";
  };
  // Keys typed into a modal window once they reach the program.
  const std::string keys = x11test::UntilKeysReachTheProgram();
  const std::string script =
      "trap 'echo $? > \"$D/driver-end\"; [ -n \"$host\" ] && xdotool mousemove --window $host 3 3' EXIT; "
      "ready() { for i in $(seq 300); do [ -e \"$D/$1\" ] && return 0; sleep 0.1; done; echo \"never: $1\" >&2; "
      "exit 3; }; "
      "host=$(" + x11test::XWindow("--name '^TekumaFiles$'") + "); [ -n \"$host\" ] || exit 2; ready shown; " +
      menu(fileBar, newItem) + "ready modal-1; " + keys + "xdotool key Return; ready new; " + menu(drawBar, lineItem) +
      "ready line; " + clickView(0) + clickView(1) +
      "ready drawn; xdotool key Escape; sleep 0.3; xdotool key ctrl+s; ready modal-2; " + keys +
      "xdotool type --delay 30 \"$1\"; sleep 0.3; xdotool key Return; ready modal-3; " + keys + "xdotool key Return; " +
      "ready saved; " + menu(fileBar, closeItem) + "ready closed; " + menu(fileBar, openItem) +
      "ready modal-4; " + keys + "xdotool type --delay 30 \"$1\"; sleep 0.3; xdotool key Return; ready opened; " +
      menu(fileBar, printItem) + "ready modal-5; " + keys + "xdotool key Return; ready printed; " +
      menu(drawBar, lineItem) + "ready line2; " + clickView(2) + clickView(3) +
      "ready drawn2; xdotool key Escape; sleep 0.3; " +
      "xdotool windowactivate --sync $host; sleep 0.3; xdotool key alt+F4; ready modal-6; "
      "{ read x y; read title; } < \"$D/modal-6\"; box=$(\"$TEKUMA_XWINDOW\" -f tekuma --name \"^$title\\$\"); "
      "import -window root \"$D/question.png\"; xdotool mousemove --window $box $x $y sleep 0.2 click 1 || exit 4; "
      "ready asked";
  setenv("D", dir.c_str(), 1);
  pid_t driver = Spawn({"/bin/bash", "-c", script, "driver", winKmd});
  ASSERT_GT(driver, 0);

  auto note = [&](const std::string& name) { std::ofstream(dir + "/" + name) << name << "\n"; };
  std::string step = "start";
  int modals = 0;
  HWND lastModal = nullptr;
  size_t historyAtModal = 0;
  int driverExit = -100;
  std::string printedLine;
  CWinApp* app = GetDllApp();
  script::OnIdle([&] {
    if (driverExit == -100 && access((dir + "/driver-end").c_str(), F_OK) == 0) {
      driverExit = WaitExit(driver);
      PostQuitMessage(0);
      return true;
    }
    // A dialog or box of the application in front: the next modal step.
    HWND active = GetActiveWindow();
    if (active && active != host && active != main && IsWindowVisible(active)) {
      if (active != lastModal || script::History().size() != historyAtModal) {
        lastModal = active;
        historyAtModal = script::History().size();
        ++modals;
        // Where its Cancel button is, for a click on it.
        std::string at = "modal";
        RECT r;
        if (HWND cancel = GetDlgItem(active, IDCANCEL); cancel && GetWindowRect(cancel, &r))
          at = pt(InShown(active, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
        // And its title, by which the driver finds it on the screen.
        char title[128] = "";
        GetWindowTextA(active, title, sizeof title);
        std::ofstream(dir + "/modal-" + std::to_string(modals)) << at << "\n" << enc::Cp932ToUtf8(title) << "\n";
      }
      return false;
    }
    lastModal = nullptr;
    CAD_FileData* f = Shown();
    if (step == "start") {
      note("shown");
      step = "shown";
    } else if (step == "shown" && f && f->GetFileId() != first) {
      note("new");
      step = "new";
    } else if ((step == "new" || step == "printed") && CommandState.Command == &TwoPointLineCom) {
      CommandState.PickFlags = PICK_NONE;  // each click is the drawing point of its pixel
      step = step == "new" ? "line" : "line2";
      note(step);
    } else if (step == "line" && LivePrims(f) == 1) {
      note("drawn");
      step = "drawn";
    } else if (step == "drawn" && f && Exists(kmd) && f->GetEditFlag() == 0 && modals >= 3) {
      note("saved");
      step = "saved";
    } else if (step == "saved" && !f) {
      note("closed");
      step = "closed";
    } else if (step == "closed" && f && winpath::EqualNoCase(f->FileName(), winKmd.c_str()) && LivePrims(f) == 1) {
      note("opened");
      step = "opened";
    } else if (step == "opened" && Exists(pdf) && modals >= 5) {
      if (CPromptStatusBar* sb = APP_GetStatusBar()) printedLine = sb->GetPaneText(0);
      note("printed");
      step = "printed";
    } else if (step == "line2" && LivePrims(f) == 2) {
      note("drawn2");
      step = "drawn2";
    } else if (step == "drawn2" && modals >= 6) {
      note("asked");
      step = "asked";
      return false;
    }
    return false;
  });
  RunMessageLoop(app);
  if (driverExit == -100) driverExit = WaitExit(driver);
  EXPECT_EQ(driverExit, 0) << "the xdotool driver failed (2: no window, 3: a step never reached, 4: input); "
                              "the last step reached: "
                           << step << ", dialogs and boxes seen: " << modals;
  ASSERT_EQ(step, "asked");

  // The file saved under the typed name holds the line; the PDF is named
  // after it, its path was on the status line, and its page shows the line.
  EXPECT_TRUE(Exists(kmd));
  EXPECT_EQ(printedLine, "PDFに印刷しました: " + enc::Utf8ToCp932(pdf));
  ASSERT_EQ(std::system(("pdftoppm -r 30 -png -singlefile '" + pdf + "' '" + dir + "/page'").c_str()), 0);
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPng(dir + "/page.png", w, h, rgb));
  // Ink of any colour: the line prints in its own colour, which need not be dark.
  long ink = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) ink += std::min({rgb[i], rgb[i + 1], rgb[i + 2]}) < 128;
  EXPECT_GT(ink, 10) << "the printed page is blank";
  // Closing the window with the second line unsaved asked, naming the
  // project; the cancel kept the application and the change.
  bool asked = false;
  for (const script::Shown& s : script::History())
    if (s.text.find("が変更されています。\n 保存しますか？") != std::string::npos) {
      asked = true;
      EXPECT_EQ(s.answer, IDCANCEL) << enc::Cp932ToUtf8(s.text);
      EXPECT_NE(s.text.find("noname"), std::string::npos) << s.text;
    }
  std::string seen;
  for (const script::Shown& s : script::History())
    seen += s.kind + " [" + enc::Cp932ToUtf8(s.caption) + "] " + enc::Cp932ToUtf8(s.text) + " -> " +
            std::to_string(s.answer) + "\n";
  EXPECT_TRUE(asked) << "no save question when the window was closed; shown:\n" << seen;
  EXPECT_NE(AfxGetMainWnd(), nullptr);
  EXPECT_EQ(LivePrims(Shown()), 2);

  // Ended without saving.
  if (CAD_FileData* f = Shown()) f->SetEditFlag(0);
  script::OnMessageBox("", IDNO, false);
  if (IsWindow(main)) SendMessageA(main, WM_CLOSE, 0, 0);
  if (IsWindow(main)) DestroyWindow(main);
  if (IsWindow(host)) DestroyWindow(host);
  present::Stop();
  kill(wm, SIGTERM);
  WaitExit(wm);
  TekumaSetPrintFolder(nullptr);
  std::printf("kept in %s\n", dir.c_str());
}

}  // namespace
