#include "platform/user/shellexec.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/kernel/paths.h"

extern char** environ;

namespace {

script::OpenerAnswer& Script() {
  static script::OpenerAnswer answer;
  return answer;
}

HINSTANCE Answer(intptr_t v) { return reinterpret_cast<HINSTANCE>(v); }

// A Windows path ("C:\..." or "\\...") goes to the opener as the Linux path
// it names; anything else (an address) as it stands.
std::string TargetOf(const char* file) {
  bool drive = ((file[0] >= 'A' && file[0] <= 'Z') || (file[0] >= 'a' && file[0] <= 'z')) && file[1] == ':' &&
               (file[2] == '\\' || file[2] == '/');
  return drive ? winpath::LinuxOf(file) : std::string(file);
}

// Reaps the opener when it ends soon (xdg-open hands over and returns); one
// that keeps running is left to end on its own rather than holding the
// caller.
void Reap(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != 0) return;
    struct timespec t = {0, 10 * 1000 * 1000};
    nanosleep(&t, nullptr);
  }
}

}  // namespace

namespace script {
void OnShellExecute(OpenerAnswer answer) { Script() = std::move(answer); }
void ClearShellExecute() { Script() = nullptr; }
}  // namespace script

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, int) {
  if (!file || !file[0]) return Answer(SE_ERR_FNF);
  if (verb && std::strcmp(verb, "open") != 0) return Answer(SE_ERR_NOASSOC);
  if (parameters && parameters[0]) return Answer(SE_ERR_NOASSOC);
  if (Script()) return Answer(Script()(file, folder ? folder : ""));
  std::string target = TargetOf(file);
  const char* opener = std::getenv("TEKUMA_OPENER");
  if (!opener || !opener[0]) opener = "xdg-open";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string dir = folder && folder[0] ? winpath::LinuxOf(folder) : std::string();
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  char* argv[] = {const_cast<char*>(opener), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, opener, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return Answer(SE_ERR_NOASSOC);
  Reap(pid);
  return Answer(42);
}
