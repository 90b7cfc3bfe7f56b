/*
 * Runs the application inside the test process and works it from outside: a bash child with
 * xdotool moves the pointer and types on the X display while this process pumps the program's
 * messages. StartChild forks a process for a session, brings it up with Start, has FindMainWindow
 * note the X window's id in the session folder, runs the test body and closes the session. Run is
 * the engine: it starts a step's driver, and Check, called from the idle hook and the message
 * filter, moves on once the driver has ended well and the step's condition holds. The helpers
 * around it build steps and shell text from window positions, or read the drawing and pictures
 * back for comparison.
 */
#include "host/tests/x11/session.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "core/database/filedata.h"
#include "core/api/objects.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/state.h"
#include "core/database/windowdata.h"
#include "core/shell/dialogbars.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/statusbar.h"
#include "host/filetypes.h"
#include "host/mainwindow.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/menubar.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"

namespace x11app {

namespace {

// Check arms the timer under this id and Run kills it under the same one, so both must go on using
// this constant.
constexpr UINT_PTR kWakeTimer = 0x7758;
// A hook procedure gets no pointer of ours, so it finds the session here. Start sets it; Close and
// the destructor clear it, which is what turns the filter off. It holds a single session per
// process.
Session* g_session = nullptr;

// Inside a menu's or a dialog's own loop the idle time is the loop's, not
// ours: the filter hands every message of such a loop to the step's check.
LRESULT CALLBACK Filter(int code, WPARAM wp, LPARAM lp) {
  // The hook contract has negative codes passed on untouched. Check's result is dropped here:
  // inside a nested loop the run is ended by the quit message that Run posts, not by a return
  // value.
  if (g_session && code >= 0) g_session->Check();
  return CallNextHookEx(nullptr, code, wp, lp);
}

// The driver in a process group of its own, so that stopping it stops the
// xdotool and window searches it started as well.
pid_t SpawnDriver(const std::string& script) {
  // posix_spawn wants an array of non-const pointers ending in null but does not change the
  // strings, hence the casts.
  char* argv[] = {const_cast<char*>("/bin/bash"), const_cast<char*>("-c"), const_cast<char*>(script.c_str()), nullptr};
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return -1;
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's own pid its group id. Run's kill(-driver, ...) depends on that.
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, and pid means nothing unless
  // that is 0. Failure becomes -1, which Run catches with driver <= 0.
  const int e = posix_spawn(&pid, argv[0], nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  return e == 0 ? pid : -1;
}

// The dialogs a person could answer now: visible, enabled top-level dialog
// windows (a modal dialog under another one is disabled until that goes).
std::vector<HWND> AnswerableDialogs() {
  std::vector<HWND> out;
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        char cls[16] = "";
        GetClassNameA(h, cls, sizeof cls);
        if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(h) && IsWindowEnabled(h))
          reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

}  // namespace

std::string N(long v) { return std::to_string(v); }

// Lists the straight line elements of the view's document in primitive order, as x1, y1, x2, y2 in
// world units. A primitive with several such elements gives several entries. No document gives an
// empty list.
std::vector<ViewLine> ViewLines() {
  std::vector<ViewLine> out;
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* f = doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    // Deleted primitives keep their slot and are still counted by CountPrim; the flag is what
    // tells them apart.
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    // Sets the read position to this primitive; GetPrimData then hands out its elements one by one
    // until it returns kind 0.
    f->StartPrimData(i);
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;)
      if (k == 2) out.push_back({v[0], v[1], v[2], v[3]});
  }
  return out;
}

// Collects the ids of the valid objects of one type. It leaves the view's file and the last object
// it looked at as the current ones, so a caller that relies on the current object must set it
// again afterwards.
std::vector<LONG> ViewObjectsOf(const char* type) {
  std::vector<LONG> out;
  CTkmdDoc* doc = APP_GetViewDocument();
  if (!doc || !FileWindowList.FindFile(doc->m_fileId)) return out;
  // The CLI calls below take no file argument and work on the current one, so the view's file is
  // made current first.
  FileWindowList.SetCurFile(doc->m_fileId);
  const short id = CLI_GetObjectTypeId(const_cast<char*>(type));
  // A type id of 0 skips the loop and gives an empty list. Counting starts at 1, so object 0 is
  // not reported.
  for (LONG i = 1; id != 0 && i < CLI_CountObject(); ++i)
    if (CLI_IsValidObject(i) == 1 && CLI_SetCurObject(i) == 0 && CLI_GetCurObjectType() == id) out.push_back(i);
  return out;
}

// Goes from the view to its window and from there to the file, and gives null when a link of that
// chain is missing.
CAD_FileData* ViewFile() {
  CTkmdView* v = APP_GetView();
  CAD_WindowData* w = v ? FileWindowList.FindWindow(v->m_windowId) : nullptr;
  return w ? FileWindowList.FindFile(w->GetFileId()) : nullptr;
}

bool TopShows(const char* title) {
  HWND h = FindWindowA(nullptr, title);
  return h && IsWindowVisible(h);
}

// Gives "name|plan", or "name|plan|count" when counted: project A showing plan B of 3 plans reads
// "A|B|3". The view's project becomes the current one as a side effect. An empty string means
// there is no view or its project could not be made current.
std::string ViewProject(bool counted) {
  CTkmdView* v = APP_GetView();
  if (!v || v->m_windowId <= 0 || CLI_SetCurProject(v->m_windowId) != 0) return "";
  char name[300] = {};
  CLI_GetProjectName(name);
  const char* plan = CLI_GetCurPlanName();
  std::string shown = std::string(name) + "|" + (plan ? plan : "");
  return counted ? shown + "|" + N(CLI_CountPlan()) : shown;
}

// Writes a line straight into the file, without the mouse. The points are pixels of the view,
// turned into world coordinates through its window. Nothing is repainted here; PutLineAndAxis does
// that after its two calls.
void PutViewLine(Session& s, POINT a, POINT b) {
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  s.ViewWindow()->ScreenToWorld(a.x, a.y, &x1, &y1);
  s.ViewWindow()->ScreenToWorld(b.x, b.y, &x2, &y2);
  f->SetCurLayerIdx(s.ViewWindow()->FindDrawLayer());
  f->SetCurObject(0);
  const LONG prim = f->InsertPrim();
  // AppendPoint names no primitive and adds to the current one, so the new primitive must be
  // current before the points go in.
  f->SetCurPrim(prim);
  f->AppendPoint(POINT_DATA | POINT_MOVE, x1, y1);
  f->AppendPoint(POINT_DATA | POINT_LINE, x2, y2);
  // The extent is worked out from the points, so this has to come after both of them.
  f->RefreshPrimExtent(prim);
  f->SetUndo();
}

bool PutLineAndAxis(Session& s, LineAndAxis* out) {
  // A key or button still down from an earlier step would change what the next click means.
  if (!s.Do("release keys and buttons", "xdotool keyup ctrl shift alt mouseup 1 mouseup 2 mouseup 3",
            [] { return true; }))
    return false;
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  const int w = c.right, h = c.bottom;
  // The positions are fractions of the view's size. At 1000 x 600 the line runs from (600,180) to
  // (700,300) with its middle at (650,240), and the axis stands at x = 800 from y = 120 to 480
  // with its middle at (800,300). A view of 500 pixels or less is refused.
  if (w <= 500) return s.Fail("the view is " + N(w) + " pixels wide");
  *out = LineAndAxis{{w * 6 / 10, h * 3 / 10}, {w * 7 / 10, h * 5 / 10}, {w * 65 / 100, h * 4 / 10},
                     {w * 8 / 10, h * 2 / 10}, {w * 8 / 10, h * 8 / 10}, {w * 8 / 10, h * 5 / 10}};
  PutViewLine(s, out->lineA, out->lineB);
  PutViewLine(s, out->axisA, out->axisB);
  // The lines went into the file behind the view's back, so the whole view is marked and painted
  // at once.
  InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  UpdateWindow(s.View()->m_hWnd);
  return true;
}

// Adds a layer to the current plan of the view's project and returns what CLI_InsertLayer gives,
// or -1 when there is no view or its project cannot be made current.
LONG AddViewLayer(const char* name) {
  CTkmdView* v = APP_GetView();
  if (!v || CLI_SetCurProject(v->m_windowId) != 0) return -1;
  const short plan = CLI_GetCurPlan();
  CLI_LayerStruct l{};
  // The copy is bounded by the field's own size, so a longer name is cut. Fields not set here keep
  // the zero they were given above.
  sjis::CopyBounded(l.Name, sizeof l.Name, name);
  l.Mode = 2;
  return CLI_InsertLayer(plan, &l, 1);
}

// Reads a PNG with libpng's simplified interface. Use the picture only when this returns true: its
// size is stored before the pixels are known to be readable.
bool ReadPng(const std::string& path, Picture* out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  // Setting the format between the two read calls makes libpng convert whatever the file holds to
  // three bytes per pixel, so the buffer is width * height * 3 bytes. The row stride of 0 passed
  // below means rows without padding.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  out->w = static_cast<int>(img.width);
  out->h = static_cast<int>(img.height);
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return false;
  out->px.resize(static_cast<size_t>(out->w) * out->h);
  // Packs the bytes as 0xRRGGBB: 255, 128, 0 become 0xFF8000. Surface uses the same form, so
  // pictures from both sources can be compared.
  for (size_t i = 0; i < out->px.size(); ++i)
    out->px[i] = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
  return true;
}

// Counts the pixels in r that differ from the face colour. The right and bottom edges are excluded
// and r is clipped to the picture: {-5, 0, 3, 2} looks at x 0 to 2 and y 0 to 1, so at most 6
// pixels. A rectangle wholly outside gives 0.
int InkIn(const Picture& p, RECT r, uint32_t face) {
  int n = 0;
  for (LONG y = std::max<LONG>(0, r.top); y < std::min<LONG>(p.h, r.bottom); ++y)
    for (LONG x = std::max<LONG>(0, r.left); x < std::min<LONG>(p.w, r.right); ++x) n += p.At(int(x), int(y)) != face;
  return n;
}

Session::Session(const std::string& dir) : dir_(dir) {}
// Covers a session that ends without Close, such as one whose start failed. After Close the filter
// is null, so it is not unhooked twice.
Session::~Session() {
  if (g_session == this) g_session = nullptr;
  if (filter_) UnhookWindowsHookEx(filter_);
}

// Brings the program up in a fixed order: the display, the session's folder and settings, the
// core, the main window, then the test's own timer window and filter. A failing stage records its
// reason and returns false, and StartChild reports the last one recorded.
bool Session::Start() {
  std::string why;
  // The server resets once the session before this one has left it and
  // refuses connections for that moment: a few seconds of tries.
  bool shown = present::Start("x11", &why);
  // Up to 50 further tries, 100 ms apart: about five seconds plus the time the tries themselves
  // take.
  for (int i = 0; i < 50 && !shown; ++i) {
    usleep(100 * 1000);
    shown = present::Start("x11", &why);
  }
  if (!shown) return Fail("no X11 presenter: " + why);
  // Must be set before the core loads, so that settings looked up under this variable come from
  // the session's folder and not from the user's own.
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  // An installation's folders: the plug-in folder and the parts folder beside it.
  std::system(("mkdir -p '" + dir_ + "/tekuma/qzPlugins' '" + dir_ + "/tekuma/parts'").c_str());
  // A quiet start: no error trap, no opening picture; the wheel scrolls,
  // as the settings have it unless changed.
  std::ofstream(dir_ + "/tekuma/qzPlugins/Tkmd.ini", std::ios::binary)
      << "[その他]\r\nErrorTrap=0\r\nInitialBitmap=0\r\nZMZoom=25\r\n";
  script::Reset();
  script::SetEcho(false);
  // The ordinary message loop reaches the running step through this idle hook; menu and dialog
  // loops reach it through the filter installed further down.
  script::OnIdle([this] { return Check(); });
  // Runs after the settings file is written and before the core loads, so a test can still replace
  // the settings or add files here.
  if (prepare) prepare(*this);
  if (Vantic_DllMain(nullptr, 0, nullptr) != 1) return Fail("the core did not load");
  AfxSetArguments({});
  APP_SetDesktopApplication(1);  // as the program starts: the whole menu
  main_ = GetDllMainWnd();
  if (!main_) return Fail("the start-up did not complete");
  host::RegisterDrawingTypes();  // as the program does once the plug-ins are loaded
  if (!host::MakeMainWindow(main_)) return Fail("no main window with a drawing view");
  // A window of the test's own carries the wake timer: its messages go to
  // no window procedure of the program.
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "TekumaX11SessionWake";
  RegisterClassA(&wc);
  // Created without WS_VISIBLE, so it does not show and cannot get in the way of the window
  // searches for visible windows.
  wake_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Set before the hook goes in. Calls of Check from here on do nothing until Run has set check_.
  g_session = this;
  filter_ = SetWindowsHookExA(WH_MSGFILTER, Filter, nullptr, 0);
  if (!filter_) return Fail("no message filter");
  return true;
}

// Asks the running step whether the run is over. It also keeps the 40 ms timer going, without
// which an idle program would get no message and a condition that came true silently would not be
// noticed.
bool Session::Check() {
  // A step's callback may itself send messages or open a loop that leads back here; checking_
  // keeps the step from being judged again in the middle of its own check.
  if (!check_ || checking_) return false;
  // Set anew each time: a command may end the timers.
  if (wake_) SetTimer(wake_, kWakeTimer, 40, nullptr);
  checking_ = true;
  const bool ended = check_();
  checking_ = false;
  return ended;
}

// Runs a single step whose shell text is already complete. Where the text depends on a window that
// an earlier step opens, build a Step that works it out when it begins.
bool Session::Do(const std::string& what, const std::string& commands, std::function<bool()> done, int seconds) {
  return Run({Step{what, [commands] { return commands; }, std::move(done), seconds}});
}

// Runs the steps in order inside the program's message loop. begin starts a driver, check_ judges
// it and goes on to the next, finish posts the quit that ends the loop. The result is true when
// the last step's condition has come true; an empty list succeeds at once.
bool Session::Run(const std::vector<Step>& steps) {
  if (steps.empty()) return true;
  using Clock = std::chrono::steady_clock;
  size_t at = 0;
  pid_t driver = -1;
  int status = -1;
  // ended: the driver has been reaped. failing: a step has failed and open dialogs are still being
  // closed. over: the outcome is settled in ok and the quit is posted.
  bool ended = false, ok = false, over = false, failing = false;
  std::string failure;
  Clock::time_point until, endedAt, failedAt;
  // Remembers when a dialog was asked to cancel, so that it is asked once and ended by force if it
  // is still there a second later.
  std::map<HWND, Clock::time_point> cancelled;
  auto stopDriver = [&] {
    // Once the driver is reaped its pid may belong to another process, so it must not be signalled
    // again.
    if (driver <= 0 || ended) return;
    // The negative pid reaches the whole process group, xdotool included. The wait after it is
    // short, because SIGKILL cannot be caught or ignored.
    kill(-driver, SIGKILL);
    kill(driver, SIGKILL);
    waitpid(driver, &status, 0);
    ended = true;
  };
  auto begin = [&]() -> bool {
    // The text is asked for now and not when the list was built, so a step can aim at a window
    // that the step before it opened. An empty text is how a step says its target is not there.
    const std::string commands = steps[at].commands ? steps[at].commands() : "";
    if (std::getenv("TEKUMA_STEP_TRACE")) std::fprintf(stderr, "step: %s\n", steps[at].what.c_str());
    if (commands.empty()) {
      failure = steps[at].what + ": nothing to do (not found where it should be)";
      return false;
    }
    // The screen is told first of what the program did (a window closed, one
    // opened): what the driver finds there is what the step begins from.
    present::Sync();
    // Puts the main window's id into W, or nothing while FindMainWindow has not written the file
    // yet. With set -e the first failing command ends the script with a non-zero status, which
    // fails the step; the "|| true" keeps a missing file from doing that.
    driver = SpawnDriver("set -e; W=$(cat '" + dir_ + "/wid' 2>/dev/null || true); " + commands);
    if (driver <= 0) {
      failure = steps[at].what + ": the driver did not start";
      return false;
    }
    ended = false;
    // The time limit runs from the driver's start, so the sleeps inside its commands count towards
    // it.
    until = Clock::now() + std::chrono::seconds(steps[at].seconds);
    return true;
  };
  // The posted quit makes GetMessageA return 0 below. Setting over first lets a check that still
  // comes in return at once instead of judging a step again.
  auto finish = [&](bool success) {
    ok = success;
    over = true;
    PostQuitMessage(0);
    return true;
  };
  // A failed step ends the run only once no dialog is left open: the quit
  // would have each open dialog answer its default button (a print, a save)
  // behind the person's back. Each is cancelled instead, as Escape does;
  // one that ignores that is ended with Cancel a moment later, and so is
  // every one still open once a command has gone on opening them too long.
  auto windUp = [&]() -> bool {
    const auto now = Clock::now();
    const std::vector<HWND> open = AnswerableDialogs();
    // Ten seconds after the failure, whatever is still open is ended without asking. This bounds
    // the wait when a command opens a new dialog for each one that is closed.
    const bool tooLong = now - failedAt > std::chrono::seconds(10);
    if (open.empty() || tooLong) {
      for (HWND d : open) EndDialog(d, IDCANCEL);
      return finish(false);
    }
    for (HWND d : open) {
      auto asked = cancelled.find(d);
      if (asked == cancelled.end()) {
        cancelled[d] = now;
        // Posted and not sent: this may be running from within that dialog's own loop, and the
        // dialog should handle Cancel from there and not inside this check.
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(d, IDCANCEL)));
      } else if (now - asked->second > std::chrono::seconds(1)) {
        EndDialog(d, IDCANCEL);
      }
    }
    return false;
  };
  // Later checks go to windUp once failing is set. The driver is stopped first, so it cannot click
  // or type into the dialogs being closed. With none open, windUp ends the run in this same check.
  auto fail = [&](const std::string& why) {
    failing = true;
    failure = why;
    failedAt = Clock::now();
    stopDriver();
    std::fprintf(stderr, "step failed: %s\n", why.c_str());
    return windUp();
  };
  // No loop has started yet, so a first step that cannot begin is reported directly and no quit is
  // posted.
  if (!begin()) return Fail(failure);
  check_ = [&] {
    if (over) return true;
    if (failing) return windUp();
    // WNOHANG returns 0 while the driver is still running, so the loop is not held up. The ended
    // test keeps a reaped driver from being waited for twice.
    if (!ended && waitpid(driver, &status, WNOHANG) == driver) {
      ended = true;
      endedAt = Clock::now();
    }
    const bool driverOk = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Two limits apply below: the step's own time and five seconds after the driver ended. With 20
    // seconds allowed and a driver that ends after 3, the condition is given up after about 8
    // seconds, not 20.
    const auto now = Clock::now();
    // The condition is asked after the driver has finished, so something already true beforehand
    // does not cut the clicks short. It may be asked many times over and must put up with that.
    if (driverOk && steps[at].done()) {
      // After the last step, at equals the number of steps and no longer names one. The texts
      // after the loop check for that.
      if (++at == steps.size()) return finish(true);
      if (!begin()) return fail(failure);
      return false;
    }
    if (ended && !driverOk) return fail(steps[at].what + ": the driver failed");
    // What the driver did may take a moment to arrive after it ended.
    if (now > until || (ended && now - endedAt > std::chrono::seconds(5)))
      return fail(steps[at].what + ": it did not happen in time");
    return false;
  };
  CWinApp* app = GetDllApp();
  MSG m;
  // A quit left over from an earlier loop does not end this one.
  while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  // Leaves the loop on a quit (0) and on an error (-1) alike.
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    // As in MFC's own loop, the application sees a message first, so that shortcut keys and dialog
    // keys are handled before the message is dispatched.
    if (app && app->PreTranslateMessage(&m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  // The function refers to this call's local variables and must not outlive it.
  check_ = nullptr;
  // The application's end ends the loop before any idle time could see it.
  if (!over && at + 1 == steps.size() && !AfxGetMainWnd() && steps[at].done()) ok = over = true;
  if (wake_) KillTimer(wake_, kWakeTimer);
  // The loop may have ended while the driver was still at work. A driver already reaped is left
  // alone.
  stopDriver();
  if (!over) failure = (at < steps.size() ? steps[at].what : std::string("steps")) + ": the loop ended early";
  return ok ? true : Fail(failure);
}

CTkmdView* Session::View() const { return APP_GetView(); }
CAD_WindowData* Session::ViewWindow() const {
  CTkmdView* v = View();
  return v ? FileWindowList.FindWindow(v->m_windowId) : nullptr;
}
// Returns false so that a caller can write "return Fail(...)". The reasons pile up, and StartChild
// turns them into test failures.
bool Session::Fail(const std::string& why) {
  faults_.push_back(why);
  return false;
}

// Turns a screen position into one inside the main window's X window, which is what xdotool's
// --window expects. It takes off the window's corner and then the corner of the area shown. With
// the window at (100,50) and that area starting at (4,4), screen (300,200) becomes (196,146).
POINT Session::OnScreen(POINT screen) const {
  RECT wr;
  GetWindowRect(main_, &wr);
  RECT a = present::ShownArea(main_);
  return POINT{screen.x - wr.left - a.left, screen.y - wr.top - a.top};
}
// Goes from a pixel of the view to the screen and then to the X window. It needs an open view.
POINT Session::InView(int x, int y) const {
  POINT p{x, y};
  ClientToScreen(View()->m_hWnd, &p);
  return OnScreen(p);
}

bool Session::Screenshot(const std::string& name, Picture* out) {
  const std::string png = dir_ + "/" + name + ".png";
  // What is still to be painted is painted first: the picture is of a
  // window at rest.
  if (!Do("settle before " + name, "sleep 0.3", [] { return true; })) return false;
  // The condition is simply true: the step waits for import to exit, and by then the file is
  // written. A failing import fails the step through its exit status.
  if (!Do("screenshot " + name, "import -window \"$W\" '" + png + "'", [] { return true; })) return false;
  if (!ReadPng(png, out)) return Fail("screenshot " + name + " unreadable");
  return true;
}

// Takes the picture from the presenter's own pixels without going through the X server, cut to the
// area shown and in the same colour form as ReadPng.
Picture Session::Surface() const {
  present::Sync();
  Picture s;
  int w = 0, h = 0;
  ptrdiff_t stride = 0;
  const uint32_t* px = present::SurfacePixels(main_, &w, &h, &stride);
  RECT a = present::ShownArea(main_);
  s.w = a.right - a.left;
  s.h = a.bottom - a.top;
  // The stride is in bytes, so the row is found through a byte pointer and only then read as
  // 32-bit pixels. The mask drops the top byte, which would upset comparisons.
  for (LONG y = a.top; px && y < a.bottom; ++y)
    for (LONG x = a.left; x < a.right; ++x)
      s.px.push_back(reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(px) + y * stride)[x] &
                     0xFFFFFF);
  return s;
}

// Ends the program without saving. Both the file's edit flag and the document's modified flag are
// cleared first, so that closing has no change to ask about.
void Session::Close() {
  if (CTkmdDoc* doc = APP_GetViewDocument()) {
    if (CAD_FileData* f = FileWindowList.FindFile(doc->m_fileId)) f->SetEditFlag(0);
    doc->SetModifiedFlag(FALSE);
  }
  script::OnMessageBox("", IDNO, false);
  // The filter and g_session go before the windows do, so that messages sent during the shutdown
  // do not reach Check.
  if (filter_) UnhookWindowsHookEx(filter_);
  filter_ = nullptr;
  g_session = nullptr;
  if (IsWindow(wake_)) DestroyWindow(wake_);
  if (IsWindow(main_)) SendMessageA(main_, WM_CLOSE, 0, 0);
  // WM_CLOSE may leave the window standing; it is then destroyed directly. The presenter is
  // stopped last, when the windows are gone.
  if (IsWindow(main_)) DestroyWindow(main_);
  present::Stop();
}

// Builds a shell assignment such as D=$(...); that finds a window by its exact title. The trailing
// separator lets further commands follow directly. The title is converted from CP932 to UTF-8 and
// ends up as a pattern inside single quotes, so it must hold no single quote, and pattern
// characters in it act as such.
std::string ShownWindow(const std::string& title, const char* var, bool focused) {
  return std::string(var) + "=$(" + x11test::XWindow("--name '^" + enc::Cp932ToUtf8(title) + "$'", focused) + "); ";
}

// The text stands inside single quotes in the script and must not contain one. The pause before
// Return gives the last characters time to arrive.
std::string TypeAndReturn(const std::string& title, const std::string& text) {
  return x11test::KeysFor(text) + ShownWindow(title, "D", true) + "xdotool type --delay 30 '" + text +
         "'; sleep 0.3; xdotool key Return";
}

// The number comes back through a file, because Run looks at the driver's exit status and not at
// its output.
std::string CountShown(const std::string& name, const std::string& file) {
  return "shown=$(" + x11test::XWindow("--name '" + name + "'", false, 20, true) + "); echo \"$shown\" | wc -l > '" +
         file + "'";
}

// Has to run before a step that uses $W: it writes the id that Run reads back for later drivers.
// The pattern is tied to the end of the title, so whatever stands before " - Tekuma" matches.
bool FindMainWindow(Session& s, int* windowsShown) {
  const std::string find = "W=$(" + x11test::XWindow("--name ' - Tekuma$'") + "); echo $W > '" + s.Dir() + "/wid'; " +
                           CountShown("Tekuma", s.Dir() + "/count");
  if (!s.Do("the main window shows", find, [] { return true; })) return false;
  if (windowsShown) {
    std::ifstream count(s.Dir() + "/count");
    *windowsShown = 0;
    count >> *windowsShown;
  }
  return true;
}

// ---- Menus --------------------------------------------------------------

namespace {
// A popup's state carries its item count in the high byte: only an item
// without a submenu can be a separator.
bool IsSeparator(HMENU menu, int k) {
  // The submenu test is needed because MF_SEPARATOR is 0x800: a submenu of 8 items carries 8 in
  // the high byte, which is that very bit, and would pass for a separator.
  return !GetSubMenu(menu, k) && (GetMenuState(menu, static_cast<UINT>(k), MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

// Where item `pos` of an open drop-down window is drawn, in the main
// window's X window: a 2-pixel edge, items 20 pixels high, separators 8.
POINT ItemInOpenMenu(Session& s, HWND open, HMENU menu, int pos) {
  RECT r;
  GetWindowRect(open, &r);
  // For position 2 after one item and one separator: 2 + 20 + 8 = 30 pixels down to the item's top
  // edge, and 10 more to its middle, so the pointer goes 40 below the window's top.
  int y = r.top + 2;
  for (int k = 0; k < pos; ++k) y += IsSeparator(menu, k) ? 8 : 20;
  return s.OnScreen(POINT{r.left + 30, y + 10});
}
}  // namespace

// Compares with what APP_CutAtParenthesis leaves of the item's text. Separators are passed over
// but keep their place in the count, so the result can be used with MF_BYPOSITION. The first match
// wins; a null menu or no match gives -1.
int ItemPos(HMENU menu, const char* text) {
  for (int k = 0; menu && k < GetMenuItemCount(menu); ++k) {
    char buf[64] = "";
    GetMenuStringA(menu, static_cast<UINT>(k), buf, sizeof buf, MF_BYPOSITION);
    if (!IsSeparator(menu, k) && APP_CutAtParenthesis(buf) == text) return k;
  }
  return -1;
}

// Text for failure messages: the bar's items with their drop-downs' item counts, as in "File (12)
// ". An item without a drop-down shows -1.
std::string BarTexts(Session& s) {
  std::string out;
  HMENU menu = GetMenu(s.Main());
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
    char buf[64] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
    out += std::string(buf) + " (" + std::to_string(GetSubMenu(menu, i) ? GetMenuItemCount(GetSubMenu(menu, i)) : -1) +
           ") ";
  }
  return out;
}

// Works out where a bar item and an item of its drop-down will be, before the menu is opened. The
// heights of 20 and 8 and the 2-pixel edge must agree with ItemInOpenMenu. When it returns false,
// the bar point may have been set all the same.
bool MenuItemPoints(Session& s, const char* barText, const char* itemText, POINT* bar, POINT* item, bool* enabled) {
  HMENU menu = GetMenu(s.Main());
  std::vector<RECT> items = userimpl::MenuBarItems(s.Main());
  RECT wr;
  GetWindowRect(s.Main(), &wr);
  // Bounded by both the menu and the list of rectangles, so that the index below is valid for
  // either.
  for (int i = 0; menu && i < GetMenuItemCount(menu) && i < static_cast<int>(items.size()); ++i) {
    char buf[64] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
    if (APP_CutAtParenthesis(buf) != barText) continue;
    HMENU sub = GetSubMenu(menu, i);
    const RECT& r = items[static_cast<size_t>(i)];
    *bar = s.OnScreen(POINT{wr.left + (r.left + r.right) / 2, wr.top + (r.top + r.bottom) / 2});
    // The drop-down opens under its bar item.
    int y = wr.top + r.bottom + 2;
    for (int k = 0; sub && k < GetMenuItemCount(sub); ++k) {
      const bool separator = IsSeparator(sub, k);
      GetMenuStringA(sub, static_cast<UINT>(k), buf, sizeof buf, MF_BYPOSITION);
      if (!separator && APP_CutAtParenthesis(buf) == itemText) {
        *item = s.OnScreen(POINT{wr.left + r.left + 30, y + 10});
        *enabled = (GetMenuState(sub, static_cast<UINT>(k), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0;
        return true;
      }
      y += separator ? 8 : 20;
    }
  }
  return false;
}

// Gives an empty string when the item is not in the menu. A greyed item is clicked like another;
// MenuItemPoints tells whether it is enabled.
std::string MenuClicks(Session& s, const char* barText, const char* itemText) {
  POINT bar{}, item{};
  bool enabled = false;
  if (!MenuItemPoints(s, barText, itemText, &bar, &item, &enabled)) return "";
  return "xdotool mousemove --window $W " + N(bar.x) + " " + N(bar.y) + " click 1; sleep 0.3; " +
         "xdotool mousemove --window $W " + N(item.x) + " " + N(item.y) + "; sleep 0.2; xdotool click 1; ";
}

bool MenuCommand(Session& s, const char* barText, const char* itemText, int command) {
  const std::string clicks = MenuClicks(s, barText, itemText);
  if (clicks.empty()) return s.Fail(std::string(barText) + " / " + itemText + " is not in the menu");
  // Cleared first, so that an earlier run of the same command cannot be taken for this one.
  ShellControl.m_lastCommand = 0;
  return s.Do(std::string("menu ") + itemText, clicks, [command] { return ShellControl.m_lastCommand == command; });
}

// Turns a menu path into steps. For a bar menu with the path {"線", "２点"} there are three: open the
// bar's drop-down (1 menu window), open 線 (2 windows), choose ２点 (none left). An empty result
// means the path was not found, and the reason is already recorded. Callers often replace the last
// step's condition with one of their own.
std::vector<Step> MenuPathSteps(Session& s, const char* barText, const std::vector<const char*>& path) {
  std::vector<Step> steps;
  POINT bar{}, first{};
  bool enabled = false;
  if (path.empty() || !MenuItemPoints(s, barText, path[0], &bar, &first, &enabled)) {
    s.Fail(std::string(path.empty() ? "" : path[0]) + " is not in the menu " + barText + "; the bar: " + BarTexts(s));
    return steps;
  }
  steps.push_back({std::string("open ") + barText,
                   [bar] { return "xdotool mousemove --window $W " + N(bar.x) + " " + N(bar.y) + " click 1"; },
                   [] { return x11test::MenuWindows().size() == 1; }});
  // The menu handles are followed now, while the steps are being built; the places on screen are
  // worked out when each step begins.
  HMENU menu = GetSubMenu(GetMenu(s.Main()), ItemPos(GetMenu(s.Main()), barText));
  for (size_t level = 0; level < path.size(); ++level) {
    const int pos = ItemPos(menu, path[level]);
    if (pos < 0) {
      s.Fail(std::string(path[level]) + " is not in the menu");
      return {};
    }
    HMENU sub = GetSubMenu(menu, pos);
    // Where the item is drawn is known once its menu is open.
    auto at = [&s, menu, pos, level] {
      const std::vector<HWND> open = x11test::MenuWindows();
      // With a different number of menus open, the position would be worked out for the wrong
      // window. The empty text makes the step fail instead.
      if (open.size() != level + 1) return std::string();
      const POINT p = ItemInOpenMenu(s, open[level], menu, pos);
      return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y);
    };
    // A submenu opens by resting the pointer on its item, without a click. The step is done when
    // one more menu window is open than before.
    if (sub) {
      steps.push_back(
          {std::string("open ") + path[level], at, [level] { return x11test::MenuWindows().size() == level + 2; }});
      menu = sub;
      continue;
    }
    steps.push_back({std::string("choose ") + path[level],
                     [at] {
                       // The click is added only to a real move. Added to an empty text it would
                       // hide from Run that the item was not found.
                       const std::string move = at();
                       return move.empty() ? move : move + " sleep 0.2 click 1";
                     },
                     [] { return x11test::MenuWindows().empty(); }});
  }
  return steps;
}

// The points are converted here, when the step is built, so the view must already be where it will
// be when the step runs. Each click is preceded by a pause for the pointer's move to arrive.
Step ClicksInView(Session& s, const std::string& what, const std::vector<POINT>& viewPoints,
                  std::function<bool()> done) {
  std::string clicks;
  for (POINT p : viewPoints) {
    POINT at = s.InView(p.x, p.y);
    clicks += "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.2 click 1; sleep 0.2; ";
  }
  return Step{what, [clicks] { return clicks; }, std::move(done)};
}

// Done when the view's input has recorded exactly this pixel as the pointer's last position.
Step PointerTo(Session& s, const char* what, POINT view) {
  const POINT at = s.InView(view.x, view.y);
  return Step{what, [at] { return "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y); },
              [view] { return ViewInput.lastX == view.x && ViewInput.lastY == view.y; }};
}

// Chooses a drawing command and clicks its points. An empty step list means the menu path failed,
// with the reason already recorded.
bool DrawByMenu(Session& s, const char* barText, const std::vector<const char*>& path,
                const std::vector<POINT>& viewPoints, std::function<bool()> done) {
  std::vector<Step> steps = MenuPathSteps(s, barText, path);
  if (steps.empty()) return false;
  if (!done) {
    // Counted before a step runs. Unless told otherwise, success is exactly one live primitive
    // more than at this moment.
    const size_t before = LivePrims();
    done = [before] { return LivePrims() == before + 1; };
  }
  if (!viewPoints.empty())
    steps.push_back(ClicksInView(s, std::string("draw ") + path.back(), viewPoints, done));
  else
    steps.back().done = [done] { return x11test::MenuWindows().empty() && done(); };
  return s.Run(steps);
}

// Clicks the middle of a button found by its caption. Window and button are looked for when the
// step begins, and the position is relative to the button's own top window, found in the script as
// $B.
Step ButtonStep(Session& s, const char* windowTitle, const char* buttonText, std::function<bool()> done) {
  const std::string title = windowTitle, text = buttonText;
  // The window may open with the step before: it is looked for when this
  // step begins.
  auto commands = [&s, title, text]() -> std::string {
    HWND top = FindWindowA(nullptr, title.c_str());
    HWND button = nullptr;
    // Looks through the direct children and takes the first whose caption matches exactly, without
    // stripping mnemonic marks.
    for (HWND c = top ? GetWindow(top, GW_CHILD) : nullptr; c && !button; c = GetWindow(c, GW_HWNDNEXT)) {
      char t[64] = "";
      GetWindowTextA(c, t, sizeof t);
      if (text == t) button = c;
    }
    if (!button) return "";
    RECT r, wr;
    GetWindowRect(button, &r);
    GetWindowRect(top, &wr);
    RECT a = present::ShownArea(top);
    const long x = (r.left + r.right) / 2 - wr.left - a.left, y = (r.top + r.bottom) / 2 - wr.top - a.top;
    return ShownWindow(title, "B") + "xdotool mousemove --window $B " + N(x) + " " + N(y) + " sleep 0.2 click 1";
  };
  return Step{"click " + text + " of " + title, commands, std::move(done)};
}

bool ClickButtonOf(Session& s, const char* windowTitle, const char* buttonText, std::function<bool()> done) {
  return s.Run({ButtonStep(s, windowTitle, buttonText, std::move(done))});
}

// Clicks dx, dy pixels from the control's top left corner, for controls whose middle is not the
// part wanted. The position is fixed at this call, so the dialog must be open. The optional rest
// joins the same xdotool command. A missing dialog or control gives an empty string.
std::string ControlClick(HWND dialog, const char* title, int id, int dx, int dy, const std::string& then) {
  HWND c = dialog ? GetDlgItem(dialog, id) : nullptr;
  if (!c) return std::string();
  RECT r, wr;
  GetWindowRect(c, &r);
  GetWindowRect(dialog, &wr);
  RECT a = present::ShownArea(dialog);
  return ShownWindow(title) + "xdotool mousemove --window $D " + N(r.left + dx - wr.left - a.left) + " " +
         N(r.top + dy - wr.top - a.top) + " sleep 0.2 click 1" + (then.empty() ? "" : " " + then);
}

Step ToolButtonStep(Session& s, CToolBar* bar, UINT command, std::function<bool()> done) {
  auto commands = [&s, bar, command]() -> std::string {
    // A null bar gives -1 too, and the test below then returns before the bar is used.
    const int index = bar ? bar->CommandToIndex(command) : -1;
    if (index < 0 || !IsWindowVisible(bar->m_hWnd)) return "";
    RECT r;
    bar->GetItemRect(index, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(bar->m_hWnd, &p);
    p = s.OnScreen(p);
    return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
  };
  return Step{"tool button " + N(command), commands, std::move(done)};
}

std::vector<std::string> ListBoxLines(const char* windowTitle, int id) {
  std::vector<std::string> out;
  HWND top = FindWindowA(nullptr, windowTitle);
  HWND list = top ? GetDlgItem(top, id) : nullptr;
  // LB_GETTEXT takes no buffer size, so the entries read below must fit in 255 bytes. A missing
  // list counts as 0 entries.
  const LRESULT n = list ? SendMessageA(list, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < n; ++i) {
    char line[256] = "";
    SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
    out.push_back(line);
  }
  return out;
}

// Counts visible top-level windows with exactly this title. The counter travels through the LPARAM
// because a Windows callback cannot be a lambda with captures.
int WindowsTitled(const char* title) {
  struct Count {
    const char* title;
    int n = 0;
  } c{title};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* c = reinterpret_cast<Count*>(p);
        char t[128] = "";
        GetWindowTextA(w, t, sizeof t);
        if (std::string(t) == c->title && IsWindowVisible(w)) ++c->n;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&c));
  return c.n;
}

// Tells windows of the same title apart by a control they contain. Returning FALSE from the
// callback ends the search at the first match.
HWND ShownWithControl(const char* title, int id) {
  struct Find {
    const char* title;
    int id;
    HWND found = nullptr;
  } f{title, id};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        char t[128] = "";
        GetWindowTextA(w, t, sizeof t);
        if (std::string(t) == f->title && IsWindowVisible(w) && GetDlgItem(w, f->id)) {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// ComboLBox is the window class of a combo box's drop-down list. The search runs to the end, so
// with several visible the last one found is returned.
HWND DroppedList() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        char cls[16] = {};
        GetClassNameA(h, cls, sizeof cls);
        if (std::string(cls) == "ComboLBox" && IsWindowVisible(h)) *reinterpret_cast<HWND*>(p) = h;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND ShownTop(const std::string& title) {
  HWND w = FindWindowA(nullptr, title.c_str());
  return w && IsWindowVisible(w) ? w : nullptr;
}

std::string TopItemText(const std::string& title, int id) {
  HWND dlg = ShownTop(title);
  HWND c = dlg ? GetDlgItem(dlg, id) : nullptr;
  if (!c) return "";
  // One character more than the length, for the terminating zero; the text is then cut back to
  // that zero.
  std::string t(size_t(GetWindowTextLengthA(c)) + 1, '\0');
  GetWindowTextA(c, &t[0], int(t.size()));
  t.resize(std::strlen(t.c_str()));
  return t;
}

// Reads the command's output to its end, and the program handles no messages meanwhile. A command
// that waits for an answer from this program would therefore hang.
std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// Gives the shortcut shown behind the tab in a menu text, in lower case as xdotool takes it:
// "Save\tCtrl+S" becomes "ctrl+s". No tab gives an empty string.
std::string MenuKeyOf(Session& s, UINT command) {
  char text[128] = "";
  GetMenuStringA(GetMenu(s.Main()), command, text, sizeof text, MF_BYCOMMAND);
  const char* tab = std::strchr(text, '\t');
  std::string key;
  for (const char* c = tab ? tab + 1 : ""; *c; ++c)
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return key;
}

// Deletes what is still live in the drawing through the file itself and repaints the view. The
// selection is reset after the deletions, so that it names no deleted primitive.
void ClearDrawing(Session& s) {
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  for (LONG i = 0; i < f->CountPrim(); ++i)
    if (!(f->PrimAt(i)->Flags & PRIM_DELETE)) f->DeletePrim(i);
  f->ResetSelectPrim();
  f->SetUndo();
  InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  ASSERT_TRUE(ViewLines().empty());
}

// Sends a single Escape, so the running command must be one that ends at the first.
void EscapeCommand(Session& s) {
  ASSERT_TRUE(s.Do("escape", "xdotool key Escape", [] { return CommandState.Command == nullptr; }));
}

// The same walk as in ViewLines for an element kind of the caller's choice. It keeps the first
// seven of the values read; what they mean depends on the kind.
std::vector<PrimValues> PrimElements(char kind) {
  std::vector<PrimValues> out;
  CAD_FileData* f = ViewFile();
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;)
      if (k == kind) out.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
  }
  return out;
}

std::vector<std::string> PrimTexts() {
  std::vector<std::string> out;
  CAD_FileData* f = ViewFile();
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    // GetPrimText takes no argument and belongs to the element just read, so it is called before
    // GetPrimData moves on.
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;)
      if (k == 7) out.push_back(f->GetPrimText());
  }
  return out;
}

// Compares line by line in order, with 1e-6 allowed per coordinate. The same lines in another
// order, or with their ends swapped, count as different.
bool SameLines(const std::vector<ViewLine>& a, const std::vector<ViewLine>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t k = 0; k < 4; ++k)
      if (std::fabs(a[i][k] - b[i][k]) > 1e-6) return false;
  return true;
}

HWND ParamBoxField(int i) {
  CParameterBox* box = APP_GetParamBox();
  return box ? box->m_fields[i] : nullptr;
}

// Replaces a parameter field's content by typing, then leaves the field with Tab. The text stands
// unquoted in the script, so it must hold no spaces or shell characters.
Step TypeIntoParamBox(Session& s, int field, const std::string& text, std::function<bool()> done) {
  auto commands = [&s, field, text]() -> std::string {
    HWND h = ParamBoxField(field);
    if (!h || !IsWindowVisible(h)) return "";
    // Emptied directly when the step begins, so that what is typed is the whole content.
    SetWindowTextA(h, "");
    RECT r;
    GetWindowRect(h, &r);
    const POINT p = s.OnScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // The "--" ends xdotool's options; without it a text such as "-2" would be read as one.
    return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1 sleep 0.2 type -- " + text +
           "; sleep 0.3; xdotool key Tab";
  };
  return Step{"field " + N(field) + " typed " + text, commands, done};
}

// The title is kept as a pointer and not copied, so it must outlive the step, as a literal does.
// The field is not emptied first: the step is done when the field holds exactly the text, so it
// should start out empty.
Step TypeIntoDialogField(const char* title, int id, const std::string& text) {
  const std::string typed = enc::Cp932ToUtf8(text);
  auto commands = [title, id, typed]() -> std::string {
    HWND dlg = FindWindowA(nullptr, title);
    HWND box = dlg ? GetDlgItem(dlg, id) : nullptr;
    if (!box) return "";
    RECT r, wr;
    GetWindowRect(box, &r);
    GetWindowRect(dlg, &wr);
    RECT a = present::ShownArea(dlg);
    return x11test::KeysFor(typed) + ShownWindow(title) + "xdotool mousemove --window $D " +
           N(r.left + 10 - wr.left - a.left) + " " + N(r.top + 8 - wr.top - a.top) +
           " sleep 0.2 click 1 sleep 0.2 type --delay 80 -- '" + typed + "'";
  };
  // Compares in the program's own encoding, while the driver types the UTF-8 form. The buffer
  // limits the text to 63 bytes.
  auto holds = [title, id, text] {
    HWND dlg = FindWindowA(nullptr, title);
    char now[64] = "";
    if (dlg) GetDlgItemTextA(dlg, id, now, sizeof now);
    return std::string(now) == text;
  };
  return Step{"type into " + N(id), commands, holds};
}

// The room a control gives its text: a push button's face less its edges,
// a check or radio box less its mark, a frame's title less its corners.
bool StatusPaneFits(int pane, std::string* why) {
  CPromptStatusBar* bar = APP_GetStatusBar();
  if (!bar || !bar->m_hWnd || !IsWindowVisible(bar->m_hWnd)) {
    *why = "no status line shows";
    return false;
  }
  const std::string text = bar->GetPaneText(pane);
  RECT r{}, client{};
  bar->GetItemRect(pane, &r);
  GetClientRect(bar->m_hWnd, &client);
  SIZE size{0, 0};
  // Measured with the bar's own font, since another font would give other widths. The previous
  // font goes back before the device context is released.
  if (HDC dc = GetDC(bar->m_hWnd)) {
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(bar->m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(bar->m_hWnd, dc);
  }
  // The pane's border takes a pixel on each side.
  const long room = r.right - r.left - 2;
  // A pane from x = 100 to 180 has room for 78 pixels: a text 78 wide fits and one 79 wide does
  // not. A pane that reaches past the bar's right edge fails however short its text is.
  if (size.cx > room || r.right > client.right) {
    *why = "\"" + enc::Cp932ToUtf8(text) + "\" needs " + N(size.cx) + " pixels; its pane has " + N(room) +
           " (right edge " + N(r.right) + " of " + N(client.right) + ")";
    return false;
  }
  return true;
}

// Lists the captions of visible buttons and labels that are wider than their control, with the
// control's id. An empty list means everything measured fits.
std::vector<std::string> CutTexts(HWND dlg) {
  std::vector<std::string> cut;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = "", raw[256] = "";
    GetClassNameA(c, cls, sizeof cls);
    GetWindowTextA(c, raw, sizeof raw);
    const std::string kind = cls;
    const bool button = kind == "Button" || kind == "button", label = kind == "Static" || kind == "static";
    if (!(button || label) || !IsWindowVisible(c)) continue;
    std::string text;
    // The mark in front of a mnemonic letter is not drawn as a character and must not be measured.
    for (const char* p = raw; *p; ++p)
      if (*p != '&') text += *p;
    const LONG style = GetWindowLongA(c, GWL_STYLE);
    // The low four bits of the style hold the button's type, and for a static control its kind.
    const int type = int(style & 0xF);
    // Multi-line labels wrap; pictures and frames carry no text.
    if (text.empty() || (label && (type != SS_LEFT || (style & SS_CENTER)))) continue;
    HDC dc = GetDC(c);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(c, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(c, dc);
    RECT r{};
    GetClientRect(c, &r);
    // The allowance depends on the kind: a box 80 pixels wide leaves 64 for a check box, radio
    // button or group box title, 76 for a push button and the full 80 for a label.
    int room = r.right - r.left;
    if (button) {
      const bool mark = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                        type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
      room -= type == BS_GROUPBOX ? 16 : mark ? 16 : 4;
    }
    if (size.cx > room) cut.push_back(enc::Cp932ToUtf8(text) + " (" + N(GetDlgCtrlID(c)) + ")");
  }
  return cut;
}

// Counts primitives of whatever kind that are not flagged as deleted. DrawByMenu takes this number
// before and after to see that something was drawn.
size_t LivePrims() {
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* f = doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
  size_t n = 0;
  for (LONG i = 0; f && i < f->CountPrim(); ++i) n += !(f->PrimAt(i)->Flags & PRIM_DELETE);
  return n;
}

// Counts differing pixels within the view alone, so changes in bars or the status line do not
// matter. Both pictures must be of the main window, with the view at its present place and size.
long ViewDiffer(Session& s, const Picture& a, const Picture& b) {
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  const POINT at = s.InView(0, 0);
  long differ = 0;
  for (int y = 0; y < c.bottom; ++y)
    for (int x = 0; x < c.right; ++x) differ += a.At(at.x + x, at.y + y) != b.At(at.x + x, at.y + y);
  return differ;
}

// Takes a picture as the screen stands, forces a full repaint and takes another. A result of 0
// means that what was painted piece by piece equals a complete painting; -1 means a picture could
// not be taken.
long DifferFromFullPaint(Session& s, const char* name, Picture* full) {
  Picture changed, repainted;
  if (!s.Screenshot(name, &changed)) return -1;
  InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  UpdateWindow(s.View()->m_hWnd);
  if (!s.Screenshot((std::string(name) + "-full").c_str(), &repainted)) return -1;
  const long differ = ViewDiffer(s, changed, repainted);
  if (full) *full = std::move(repainted);
  return differ;
}

// Forks a process for the session and returns its pid at once, or a negative number when the fork
// failed. The child does not return from here: it reports its failures and leaves through _exit.
pid_t StartChild(const char* name, bool withWindowManager, std::function<void(Session&)> body,
                 std::function<void(Session&)> prepare) {
  // Text still buffered at the fork would be in both processes and be printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    // The application's own time: its timers run as they do for a person.
    unsetenv("TEKUMA_TESTING");
    char tmpl[96];
    std::snprintf(tmpl, sizeof tmpl, "/tmp/tekuma-x11-%s-XXXXXX", name);
    pid_t wm = -1;
    // mkdtemp writes the folder's real name over the X's in tmpl, which is then the session's
    // folder.
    if (!mkdtemp(tmpl)) {
      ADD_FAILURE() << "no folder for the session";
    } else if (withWindowManager && (wm = x11test::StartWindowManager()) <= 0) {
      ADD_FAILURE() << "openbox did not come up";
    } else {
      Session s(tmpl);
      s.prepare = prepare;
      if (!s.Start()) {
        ADD_FAILURE() << s.Faults().back();
      } else if (!FindMainWindow(s)) {
        ADD_FAILURE() << s.Faults().back();
      } else {
        body(s);
        // Test bodies may go on after a failed step, so the recorded faults are turned into test
        // failures here, before the folder's fate is decided.
        for (const std::string& f : s.Faults()) ADD_FAILURE() << f;
        s.Close();
      }
      // A passing session's folder is of no further use; a failing one's
      // screenshots and settings are what tells why.
      if (::testing::Test::HasFailure()) {
        std::printf("%s: screenshots and settings kept in %s\n", name, tmpl);
      } else {
        std::error_code gone;
        std::filesystem::remove_all(tmpl, gone);
      }
    }
    if (wm > 0) {
      kill(wm, SIGTERM);
      waitpid(wm, nullptr, 0);
    }
    std::fflush(stdout);
    // Skips the exit handlers and the remaining tests inherited from the parent, which is why the
    // output is flushed by hand just before. The exit code is how the parent learns the result.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  return pid;
}

// Runs a session in a process of its own and waits for it, so that the core's global state does
// not carry over to the next test. Details are printed by the child; here its exit adds a single
// failure.
void InChild(const char* name, bool withWindowManager, std::function<void(Session&)> body,
             std::function<void(Session&)> prepare) {
  const pid_t pid = StartChild(name, withWindowManager, std::move(body), std::move(prepare));
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": the session failed (see above)";
}

bool ReferByMenu(Session& s, const std::string& project) {
  std::vector<Step> refer = MenuPathSteps(s, "ﾌｧｲﾙ", {"別ﾌﾟﾛｼﾞｪｸﾄ参照"});
  if (refer.empty()) return s.Fail("no menu path to 別ﾌﾟﾛｼﾞｪｸﾄ参照");
  // The last menu step opens a dialog, so its condition becomes that dialog's appearance in place
  // of the menu's closing.
  refer.back().done = [] { return FindWindowA(nullptr, "参照するプロジェクトの指定") != nullptr; };
  refer.push_back(Step{"the project's name", [project] { return TypeAndReturn("参照するプロジェクトの指定", project); },
                       [] { return FindWindowA(nullptr, "別ﾌﾟﾛｼﾞｪｸﾄ参照") != nullptr; }});
  refer.push_back(
      ButtonStep(s, "別ﾌﾟﾛｼﾞｪｸﾄ参照", "OK", [] { return FindWindowA(nullptr, "別ﾌﾟﾛｼﾞｪｸﾄ参照") == nullptr; }));
  return s.Run(refer);
}

// GetDlgItem sees direct children alone. Controls deeper down, such as those on a page inside the
// dialog, are then searched for, and there the control must be visible, so that a hidden page
// using the same id is passed over.
HWND DialogControl(HWND dlg, int id) {
  if (!dlg) return nullptr;
  if (HWND c = GetDlgItem(dlg, id)) return c;
  struct Find {
    int id;
    HWND found;
  } f{id, nullptr};
  EnumChildWindows(
      dlg,
      [](HWND h, LPARAM p) -> BOOL {
        Find* f = reinterpret_cast<Find*>(p);
        if (GetDlgCtrlID(h) != f->id || !IsWindowVisible(h)) return TRUE;
        f->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// The title found is written out at each check, so after a failure it tells which window was in
// front instead. The string must live until the run is over.
Step SaveAsStep(const std::string& clicks, std::string* title) {
  return Step{"File, Save As", [clicks] { return clicks; },
              [title] {
                HWND h = GetForegroundWindow();
                char text[128] = {};
                if (h) GetWindowTextA(h, text, sizeof text);
                *title = text;
                return h && title->find("保存") != std::string::npos;
              }};
}

// Clicks the middle of a control found by id, nested ones included. Dialog and control are looked
// up when the step begins, and the title is copied, so the caller's string need not last.
Step ClickControlStep(const char* title, int id, std::function<bool()> done) {
  const std::string t = title;
  return Step{"click " + std::to_string(id) + " of " + t,
              [t, id] {
                HWND dlg = FindWindowA(nullptr, t.c_str());
                HWND c = DialogControl(dlg, id);
                if (!c || !IsWindowVisible(dlg)) return std::string();
                RECT r, wr;
                GetWindowRect(c, &r);
                GetWindowRect(dlg, &wr);
                RECT a = present::ShownArea(dlg);
                return ShownWindow(t.c_str()) + "xdotool mousemove --window $D " +
                       N((r.left + r.right) / 2 - wr.left - a.left) + " " + N((r.top + r.bottom) / 2 - wr.top - a.top) +
                       " sleep 0.2 click 1";
              },
              std::move(done)};
}

// Pixels other than the background in a 7 x 7 square round each point of
// the screenshot (python3-pil reading it), against the colour at the
// background point.
int PdfsIn(const std::string& folder) {
  int n = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // The name must be longer than the ending itself, so a file called just ".pdf" does not
      // count. The ending is compared in lower case. A folder that cannot be opened gives 0.
      n += name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0;
    }
    closedir(d);
  }
  return n;
}

// Returns one count per point, in the order given, with at most 49 for a point. Points are pixels
// of the screenshot, as InView gives them.
std::vector<int> InkNear(Session& s, const std::string& name, POINT background, const std::vector<POINT>& points) {
  Picture ignored;
  if (!s.Screenshot(name, &ignored)) return {};
  // The script reads the file's name first, then the background point, then the points as pairs of
  // numbers.
  std::string args = " " + N(background.x) + " " + N(background.y);
  for (POINT p : points) args += " " + N(p.x) + " " + N(p.y);
  const std::string ink =
      "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
      "v=[int(a) for a in sys.argv[4:]]\ng=im.getpixel((int(sys.argv[2]),int(sys.argv[3])))\n"
      "def n(x,y):\n  return sum(1 for i in range(x-3,x+4) for j in range(y-3,y+4) if 0<=i<im.width and "
      "0<=j<im.height and im.getpixel((i,j))!=g)\nprint(' '.join(str(n(v[k],v[k+1])) for k in range(0,len(v),2)))\" '" +
      s.Dir() + "/" + name + ".png'" + args;
  std::vector<int> out;
  if (FILE* p = popen(ink.c_str(), "r")) {
    // Reading stops at the first thing that is not a number. If the script fails, the result is
    // shorter than the list of points, so check its size before using it.
    for (int n; std::fscanf(p, "%d", &n) == 1;) out.push_back(n);
    pclose(p);
  }
  return out;
}

}  // namespace x11app
