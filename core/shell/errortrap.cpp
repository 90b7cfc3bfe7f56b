// The error trap: a fault signal (floating-point error, illegal
// instruction, access violation, abort) saves every project in emergency
// mode and ends the program.
//
// Saving from inside a signal handler is not safe (it allocates, writes
// files and may meet a heap the fault left half changed), so the handler
// does only what a handler may: it notes the signal, writes a fixed line
// with write(2) to a notice file opened when the trap was installed, and
// jumps back to the recovery point of the application's message loop. The
// save then runs there, in ordinary code, and the process ends with an exit
// code that says it failed (128 + the signal). A fault outside the message
// loop, or a second fault during the save, ends the process at once from the
// handler, after the notice.
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/api/messages.h"
#include "core/database/cmdlog.h"
#include "core/shell/folders.h"
#include "core/shell/autosave.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"

namespace {

HWND g_trapWindow = nullptr;
int g_noticeFd = -1;
volatile sig_atomic_t g_signal = 0;
volatile sig_atomic_t g_saving = 0;
sigjmp_buf* g_recovery = nullptr;
const int kSignals[] = {SIGFPE, SIGILL, SIGSEGV, SIGABRT};
// The handling before the trap, given back when it goes.
struct sigaction g_before[4];
bool g_installed = false;

void Notice(const char* text) {
  if (g_noticeFd >= 0) {
    ssize_t n = write(g_noticeFd, text, std::strlen(text));
    (void)n;
  }
}

void TrapHandler(int sig) {
  // Async-signal-safe only: no allocation, no stdio, no locks.
  for (int s : kSignals) signal(s, TrapHandler);
  if (g_saving || !g_recovery) {
    Notice(g_saving ? "Tekuma: fault during the emergency save\n" : "Tekuma: fault outside the message loop\n");
    _exit(128 + sig);
  }
  g_signal = sig;
  Notice("Tekuma: fault signal, emergency save follows\n");
  siglongjmp(*g_recovery, 1);
}

}  // namespace

void APP_SetErrorTrap(HWND window) {
  g_trapWindow = window;
  if (g_noticeFd < 0) {
    std::string folder = winpath::LinuxOf(APP_UserPluginFolder().c_str());
    kernel::MakeFolders(folder);
    g_noticeFd = open((folder + "/emergency.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  for (int i = 0; i < 4; ++i) {
    struct sigaction sa {};
    sa.sa_handler = TrapHandler;
    sigemptyset(&sa.sa_mask);
    sigaction(kSignals[i], &sa, g_installed ? nullptr : &g_before[i]);
  }
  g_installed = true;
}

void APP_ResetErrorTrap() {
  g_trapWindow = nullptr;
  // The handling the process had before the trap (the run-time's default,
  // or whatever the sanitizers put there).
  if (g_installed)
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &g_before[i], nullptr);
  g_installed = false;
  if (g_noticeFd >= 0) close(g_noticeFd);
  g_noticeFd = -1;
}

HWND APP_ErrorTrapWindow() { return g_trapWindow; }

// Every changed project is written as its auto-save copy with the recovery
// list, which the next start offers (the emergency message says so).
int APP_EmergencySaveAll() { return APP_SaveAll(2); }

int CTkmdApp::Run() {
  sigjmp_buf recovery;
  if (sigsetjmp(recovery, 1) != 0) {
    // Back from a fault: save outside the handler, then end as failed.
    g_recovery = nullptr;
    g_saving = 1;
    int sig = g_signal;
    APP_EmergencySaveAll();
    Notice("Tekuma: emergency save done\n");
    _exit(128 + sig);
  }
  g_recovery = &recovery;
  int rc = CWinApp::Run();
  g_recovery = nullptr;
  return rc;
}
