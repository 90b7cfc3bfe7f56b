// The application as a person sees it on a virtual X display: the start-up
// run as the host runs it, the main frame found by its caption with its menu
// bar on screen, a click on one of its menu items reaching the command, the
// line command chosen from the host's menu, two clicks in the drawing view
// drawing a line, and the project saved and loaded back holding that line.
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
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
#include "core/database/projectfile.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/menubar.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"
#include "platform/windows.h"
#include "host/tests/x11common.h"

namespace {

using namespace x11test;

// The shown area of a top-level window's surface, as the screen should show it.
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

Shot SurfaceShot(HWND top) {
  present::Sync();
  Shot s;
  int w = 0, h = 0;
  ptrdiff_t stride = 0;
  const uint32_t* px = present::SurfacePixels(top, &w, &h, &stride);
  RECT a = present::ShownArea(top);
  s.w = a.right - a.left;
  s.h = a.bottom - a.top;
  for (LONG y = a.top; px && y < a.bottom; ++y)
    for (LONG x = a.left; x < a.right; ++x)
      s.px.push_back(reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(px) + y * stride)[x] &
                     0xFFFFFF);
  return s;
}

// Pixels of the screenshot that differ from the surface (-1: no screenshot
// of the surface's size).
long Differing(const Shot& s, const std::string& png) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  if (!ReadPng(png, w, h, rgb) || w != s.w || h != s.h || s.px.size() != static_cast<size_t>(w) * h) return -1;
  long differ = 0;
  for (size_t i = 0; i < s.px.size(); ++i) {
    uint32_t p =
        (static_cast<uint32_t>(rgb[i * 3]) << 16) | (static_cast<uint32_t>(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    if (s.px[i] != p) ++differ;
  }
  return differ;
}

// The host's own window, which holds the drawing view; its menu hands the
// drawing commands to the core as a host does.
const UINT kLineItem = 311;
LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && LOWORD(w) == kLineItem) {
    CLI_ExecTkmdCommand(kLineItem);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// Where the first item of the drop-down menu under a menu bar item lies on
// the screen: the menu drops below its item, its first item the first 20
// pixels after a 2-pixel edge.
POINT FirstMenuItem(HWND top, const RECT& item) {
  RECT wr;
  GetWindowRect(top, &wr);
  return POINT{wr.left + item.left + 30, wr.top + item.bottom + 2 + 10};
}

// The index of the menu bar item of a text (up to its parenthesis), -1 if none.
int BarItem(HMENU bar, const char* text) {
  for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
    char buf[64] = "";
    GetMenuStringA(bar, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
    if (APP_CutAtParenthesis(buf) == text) return i;
  }
  return -1;
}

struct LineElement {
  char kind = 0;
  double v[7] = {};
};

// The elements of the project's live prims.
std::vector<std::vector<LineElement>> LivePrims(CAD_FileData* f) {
  std::vector<std::vector<LineElement>> out;
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    std::vector<LineElement> els;
    f->StartPrimData(i);
    LineElement e;
    while ((e.kind = f->GetPrimData(e.v)) != 0) els.push_back(e);
    out.push_back(els);
  }
  return out;
}

TEST(X11Application, TheMainFrameItsMenuAndTwoClicksInTheViewDrawASavedLine) {
  Watchdog dog(150);
  std::string why;
  ASSERT_TRUE(present::Start("x11", &why)) << why;
  char tmpl[] = "/tmp/tekuma-x11app-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl;
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  std::system(("mkdir -p '" + dir + "/tekuma/qzPlugins'").c_str());
  // A quiet start: no error trap, no opening picture.
  std::ofstream(dir + "/tekuma/qzPlugins/Tkmd.ini", std::ios::binary)
      << "[その他]\r\nErrorTrap=0\r\nInitialBitmap=0\r\n";
  script::Reset();
  script::SetEcho(false);

  // The start-up as the host runs it.
  ASSERT_EQ(Vantic_DllMain(nullptr, 0, nullptr), 1);
  AfxSetArguments({});
  HWND main = GetDllMainWnd();
  ASSERT_NE(main, nullptr) << "the start-up did not complete";
  char caption[128] = "";
  GetWindowTextA(main, caption, sizeof caption);
  ASSERT_STREQ(caption, "Tekuma Plugin");

  WNDCLASSA wc{};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = "TekumaX11TestHost";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  RegisterClassA(&wc);
  HMENU hostBar = CreateMenu(), drawing = CreatePopupMenu();
  AppendMenuA(drawing, MF_STRING, kLineItem, "線");
  AppendMenuA(hostBar, MF_POPUP, reinterpret_cast<UINT_PTR>(drawing), "汎用作図(&D)");
  HWND host = CreateWindowExA(0, "TekumaX11TestHost", "Tekuma", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 320, 200, 700, 500,
                              nullptr, hostBar, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  SendMessageA(main, kHostCreateView, 0, reinterpret_cast<LPARAM>(host));
  SendMessageA(main, kHostPlaceView, 0, reinterpret_cast<LPARAM>(host));
  CTkmdView* view = APP_GetView();
  ASSERT_NE(view, nullptr) << "no drawing view in the host window";

  // What the driver clicks: the main frame's "ｳｲﾝﾄﾞｳ" and its first item
  // (the layer box), the host's drawing menu and its line, two view points.
  HMENU bar = GetMenu(main);
  int windowMenu = BarItem(bar, "ｳｲﾝﾄﾞｳ");
  ASSERT_GE(windowMenu, 0) << "the main frame's menu bar has no window menu";
  ASSERT_EQ(GetMenuItemID(GetSubMenu(bar, windowMenu), 0), 903u);
  std::vector<RECT> frameItems = userimpl::MenuBarItems(main), hostItems = userimpl::MenuBarItems(host);
  ASSERT_GT(frameItems.size(), static_cast<size_t>(windowMenu));
  ASSERT_EQ(hostItems.size(), 1u);
  POINT frameBar = BarItemCentre(main, frameItems[windowMenu]),
        frameFirst = FirstMenuItem(main, frameItems[windowMenu]);
  POINT hostBarAt = BarItemCentre(host, hostItems[0]), hostFirst = FirstMenuItem(host, hostItems[0]);
  const POINT clicks[2] = {{120, 300}, {420, 140}};  // in the view's client area
  RECT mainRect;
  GetWindowRect(main, &mainRect);
  POINT inHost[2];
  for (int i = 0; i < 2; ++i) {
    POINT s = clicks[i];
    ClientToScreen(view->m_hWnd, &s);
    ASSERT_FALSE(PtInRect(&mainRect, s)) << "the main frame lies over the view point " << i;
    inHost[i] = InShown(host, s);
  }

  // The driver waits for each step to be reached before the next one.
  // On its way out the driver notes its end and moves the pointer over the
  // host, so that a loop waiting for input wakes and sees it.
  std::string script =
      "trap 'echo $? > \"$D/driver-end\"; [ -n \"$host\" ] && xdotool mousemove --window $host 3 3' EXIT; "
      "ready() { for i in $(seq 200); do [ -e \"$1\" ] && return 0; sleep 0.1; done; exit 3; }; "
      "frame=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tekuma Plugin$' | head -1); "
      "[ -n \"$frame\" ] || exit 2; "
      "host=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tekuma$' | head -1); "
      "[ -n \"$host\" ] || exit 2; "
      "ready \"$D/shown\"; import -window $frame \"$D/frame.png\" || exit 5; "
      "xdotool mousemove --window $frame $1 $2 click 1 || exit 4; sleep 0.3; "
      "xdotool mousemove $3 $4 || exit 4; sleep 0.2; xdotool click 1 || exit 4; "
      "ready \"$D/frame-command\"; "
      "xdotool mousemove --window $host $5 $6 click 1 || exit 4; sleep 0.3; "
      "xdotool mousemove $7 $8 || exit 4; sleep 0.2; xdotool click 1 || exit 4; "
      "ready \"$D/line-command\"; "
      "xdotool mousemove --window $host $9 ${10} sleep 0.2 click 1 || exit 4; sleep 0.3; "
      "xdotool mousemove --window $host ${11} ${12} sleep 0.2 click 1 || exit 4; "
      "ready \"$D/drawn\"; import -window $host \"$D/host.png\" || exit 5";
  setenv("D", dir.c_str(), 1);
  auto n = [](LONG v) { return std::to_string(v); };
  pid_t driver = Spawn({"/bin/bash", "-c", script, "driver", n(frameBar.x), n(frameBar.y), n(frameFirst.x),
                        n(frameFirst.y), n(hostBarAt.x), n(hostBarAt.y), n(hostFirst.x), n(hostFirst.y), n(inHost[0].x),
                        n(inHost[0].y), n(inHost[1].x), n(inHost[1].y)});
  ASSERT_GT(driver, 0);

  // The steps, seen between messages.
  auto note = [&](const char* name) { std::ofstream(dir + "/" + name) << name << "\n"; };
  int step = 0;
  Shot frameShot, hostShot;
  int driverExit = -100;
  CWinApp* app = GetDllApp();
  script::OnIdle([&] {
    if (driverExit == -100 && access((dir + "/driver-end").c_str(), F_OK) == 0) {
      driverExit = WaitExit(driver);  // the driver ended early: the loop ends
      PostQuitMessage(0);
      return true;
    }
    if (step == 0) {
      frameShot = SurfaceShot(main);
      note("shown");
      step = 1;
    } else if (step == 1 && ShellControl.m_lastCommand == 903) {
      note("frame-command");
      step = 2;
    } else if (step == 2 && CommandState.Command == &TwoPointLineCom) {
      // Snapping off: each click is the view's point of the pixel.
      CommandState.PickFlags = PICK_NONE;
      note("line-command");
      step = 3;
    } else if (step == 3 && CurFile && LivePrims(CurFile).size() == 1) {
      hostShot = SurfaceShot(host);
      note("drawn");
      step = 4;
      PostQuitMessage(0);  // the driver takes its screenshot of what stays on screen
      return true;
    }
    return false;
  });
  RunMessageLoop(app);
  if (driverExit == -100) driverExit = WaitExit(driver);
  EXPECT_EQ(driverExit, 0) << "the xdotool driver failed (2: no window, 3: a step never reached, 4: input, "
                              "5: screenshot); steps reached: "
                           << step;
  ASSERT_EQ(step, 4);

  // The main frame with its menu bar, and the host with the view and its line,
  // are on screen as their surfaces hold them.
  EXPECT_EQ(Differing(frameShot, dir + "/frame.png"), 0);
  EXPECT_EQ(Differing(hostShot, dir + "/host.png"), 0);
  EXPECT_GE(frameItems.size(), 3u);
  // The line shows: along it the view's pixels leave its background (a new
  // project takes the system's colours, so the line is not drawn black on black).
  auto pixel = [&](LONG x, LONG y) { return hostShot.px.at(size_t(y) * size_t(hostShot.w) + size_t(x)); };
  const uint32_t background = pixel(inHost[0].x, inHost[1].y);
  for (double t : {0.25, 0.5, 0.75}) {
    const LONG x = std::lround(inHost[0].x + t * (inHost[1].x - inHost[0].x));
    const LONG y = std::lround(inHost[0].y + t * (inHost[1].y - inHost[0].y));
    bool drawn = false;
    for (LONG dy = -1; dy <= 1; ++dy)
      for (LONG dx = -1; dx <= 1; ++dx) drawn = drawn || pixel(x + dx, y + dy) != background;
    EXPECT_TRUE(drawn) << "no line on the screen at " << t << " of its length";
  }

  // The line runs between the view's points of the two clicks.
  FileWindowList.SetCurWindow(view->m_windowId);
  FileWindowList.SetCurFile(CurWindow->GetFileId());
  // With snapping off a click is the drawing point of its pixel, rounded as
  // the view rounds a free point.
  double want[2][2];
  for (int i = 0; i < 2; ++i) {
    CurWindow->ScreenToWorld(clicks[i].x, clicks[i].y, &want[i][0], &want[i][1]);
    CurWindow->RoundPoint(&want[i][0], &want[i][1]);
  }
  const double near = 1e-6;
  // Saved through the project's document and loaded back into a record of its own.
  CTkmdDoc* doc = view->GetDocument();
  ASSERT_NE(doc, nullptr);
  std::string path = winpath::ToWindows(dir + "/line.kmd");
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  long back = FileWindowList.InsertFile();
  CAD_FileData* loaded = FileWindowList.FindFile(back);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->LoadProjectFile(path.c_str(), 0), CAD_FILE_OK);
  auto prims = LivePrims(loaded);
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].size(), 1u);
  const LineElement& e = prims[0][0];
  EXPECT_EQ(e.kind, 2);  // a line
  for (LONG i = 0; i < loaded->CountPrim(); ++i)
    if (!(loaded->PrimAt(i)->Flags & PRIM_DELETE)) {
      EXPECT_EQ(loaded->PrimAt(i)->Color, 1);
    }
  EXPECT_NEAR(e.v[0], want[0][0], near);
  EXPECT_NEAR(e.v[1], want[0][1], near);
  EXPECT_NEAR(e.v[2], want[1][0], near);
  EXPECT_NEAR(e.v[3], want[1][1], near);
  // The second click lies right of and above the first in the drawing.
  EXPECT_GT(e.v[2], e.v[0]);
  EXPECT_GT(e.v[3], e.v[1]);
  FileWindowList.DeleteFile(back);

  // Closed again with nothing to ask.
  if (CAD_FileData* f = FileWindowList.FindFile(doc->m_fileId)) f->SetEditFlag(0);
  doc->SetModifiedFlag(FALSE);
  script::OnMessageBox("", IDNO, false);
  if (IsWindow(main)) SendMessageA(main, WM_CLOSE, 0, 0);
  if (IsWindow(main)) DestroyWindow(main);
  if (IsWindow(host)) DestroyWindow(host);
  present::Stop();
  std::printf("screenshots kept in %s\n", dir.c_str());
}

}  // namespace
