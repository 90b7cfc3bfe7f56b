#include "platform/user/shellexec.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/kernel/paths.h"
#include "platform/user/internal.h"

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

// Reaps the opener whenever it ends (xdg-open hands over and returns at
// once; another opener may run as long as its window is open): a thread of
// its own waits for it, so the caller never does, and the status goes to
// ended on the user-interface thread.
void Reap(pid_t pid, std::function<void(int)> ended) {
  std::thread([pid, ended = std::move(ended)]() mutable {
    int status = 0;
    pid_t r;
    do r = waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (!ended) return;
    const int code = r < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    userimpl::PostUiTask([code, ended = std::move(ended)] { ended(code); });
  }).detach();
}

HINSTANCE Open(LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, std::function<void(int)> ended) {
  if (!file || !file[0]) return Answer(SE_ERR_FNF);
  if (verb && std::strcmp(verb, "open") != 0) return Answer(SE_ERR_NOASSOC);
  if (parameters && parameters[0]) return Answer(SE_ERR_NOASSOC);
  if (Script()) {
    const int answer = Script()(file, folder ? folder : "");
    if (answer > 32 && ended) userimpl::PostUiTask([ended] { ended(0); });
    return Answer(answer);
  }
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
  Reap(pid, std::move(ended));
  return Answer(42);
}

}  // namespace

namespace script {
void OnShellExecute(OpenerAnswer answer) { Script() = std::move(answer); }
void ClearShellExecute() { Script() = nullptr; }
}  // namespace script

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, int) {
  return Open(verb, file, parameters, folder, nullptr);
}

HINSTANCE ShellOpenWatched(HWND, LPCSTR file, LPCSTR folder, std::function<void(int)> ended) {
  return Open("open", file, nullptr, folder, std::move(ended));
}
