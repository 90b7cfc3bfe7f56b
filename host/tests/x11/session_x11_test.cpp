// The session itself: a step that fails while a dialog is open ends the
// run within seconds, and the dialog is cancelled rather than answered by
// its default button, so nothing it would do happens behind the person's
// back. The failing session runs in a child whose failure is the expected
// outcome; this process checks how and how soon it ended.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/tests/x11/session.h"
#include "platform/kernel/resource.h"
#include "platform/user/dialog.h"

namespace {

using namespace x11app;
namespace fs = std::filesystem;

constexpr const char* kCaption = "Harness save";
std::string g_written;  // the file the dialog's default button writes
INT_PTR g_answer = -1;
UINT_PTR g_timer = 0;

INT_PTR CALLBACK SaveProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  if (LOWORD(wp) == IDOK) {
    std::ofstream(g_written) << "saved\n";
    EndDialog(dlg, IDOK);
    return TRUE;
  }
  if (LOWORD(wp) == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// A modal dialog whose default button, Save, writes a file; opened from
// the message loop, as a command would open it.
void OpenSaveDialog(HWND, UINT, UINT_PTR, DWORD) {
  KillTimer(nullptr, g_timer);
  res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 160;
  t.cy = 60;
  t.caption = kCaption;
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  t.controls.push_back({IDOK, "button", "Save", 20, 36, 50, 14, button | BS_DEFPUSHBUTTON, 0});
  t.controls.push_back({IDCANCEL, "button", "Cancel", 90, 36, 50, 14, button | BS_PUSHBUTTON, 0});
  g_answer = DialogBoxIndirectParamA(nullptr, &t, GetActiveWindow(), SaveProc, 0);
}

bool DialogShows() {
  HWND h = FindWindowA(nullptr, kCaption);
  return h && IsWindowVisible(h);
}

// Waits (without polling) up to `seconds` for the child; -1 when it is
// still running then (it is killed) or was lost.
int WaitChild(pid_t pid, int seconds) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, seconds * 1000);
    close(fd);
    if (ready <= 0) kill(pid, SIGKILL);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(X11Session, FailedStepCancelsOpenDialogAndEndsPromptly) {
  char tmpl[] = "/tmp/tekuma-x11-harness-out-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string out = tmpl;
  g_written = out + "/written";
  const std::string report = out + "/report";
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = StartChild("harness", false, [report](Session& s) {
    std::vector<Step> steps;
    steps.push_back(Step{"open the save dialog",
                         [] {
                           g_timer = SetTimer(nullptr, 0, 10, OpenSaveDialog);
                           return std::string("true");
                         },
                         DialogShows});
    steps.push_back(Step{"a step that never comes", [] { return std::string("sleep 60"); }, [] { return false; }, 2});
    const auto t0 = std::chrono::steady_clock::now();
    const bool ran = s.Run(steps);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    std::ofstream(report) << ran << "\n"
                          << ms << "\n"
                          << g_answer << "\n"
                          << (s.Faults().empty() ? std::string() : s.Faults().back()) << "\n"
                          << s.Dir() << "\n";
  });
  ASSERT_GT(child, 0);
  const int exit = WaitChild(child, 90);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  // The child fails (the failing step is its failure) and ends by itself.
  EXPECT_EQ(exit, 1) << "the child did not end with its failure within 90 s";
  std::ifstream in(report);
  int ran = -1;
  long ms = -1, answer = -1;
  std::string fault;
  in >> ran >> ms >> answer;
  std::string sessionDir;
  std::getline(in >> std::ws, fault);
  std::getline(in, sessionDir);
  EXPECT_EQ(ran, 0);
  // Two seconds for the step, a moment for cancelling the dialog.
  EXPECT_GE(ms, 2000);
  EXPECT_LT(ms, 6000);
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_FALSE(fs::exists(g_written)) << "the dialog's default button was pressed";
  EXPECT_EQ(fault, "a step that never comes: it did not happen in time");
  EXPECT_LT(seconds, 60) << "the failing child took " << seconds << " s to end";
  // The session's folder, kept as a failing session's is, tells nothing here.
  std::error_code gone;
  if (sessionDir.rfind("/tmp/tekuma-x11-harness-", 0) == 0) fs::remove_all(sessionDir, gone);
  fs::remove_all(out, gone);
}

}  // namespace
