#include "core/io/archiver.h"
#include "core/api/hooks.h"
#include "core/api/state.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/file.h"
#include "core/classlib/window.h"
#include "core/database/packed.h"
#include "core/dialogs/archivedlg.h"
#include "platform/base/encoding.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"

extern char** environ;

int32_t FDLG_ArchiveOutput = 0;
int32_t FDLG_ArchiveTypeChosen = 0;
int32_t FDLG_AttachViewer = 0;

namespace {

enum { kSaveArchiver, kSaveCmd, kSaveCmd2, kLoadArchiver, kLoadCmd, kLoadCmd2, kKeys };
const char* const kKeyNames[kKeys] = {"Save_Archiver", "Save_Cmd", "Save_Cmd2", "Load_Archiver", "Load_Cmd", "Load_Cmd2"};
std::string g_cache[kKeys];

std::string ProgramFolder() { return App.Directory() ? App.Directory() : ""; }

// The program folder's settings, kept where the user's files are written.
std::string SettingsFile() { return winpath::ToWindows(kernel::ConfigFolder() + "/Tkmd.ini"); }

// The cached value, read from the settings while it is empty.
const std::string& Value(int key, bool* wasCached = nullptr) {
  if (wasCached) *wasCached = !g_cache[key].empty();
  if (g_cache[key].empty()) {
    const std::string ini = SettingsFile();
    // Read whole: a path cut short would start another program, or none.
    std::vector<char> buf(256);
    for (;;) {
      DWORD n = GetPrivateProfileStringA("ARCHIVE", kKeyNames[key], "", buf.data(), DWORD(buf.size()), ini.c_str());
      if (n + 1 < buf.size() || buf.size() >= (1u << 20)) break;
      buf.assign(buf.size() * 2, 0);
    }
    g_cache[key] = buf.data();
  }
  return g_cache[key];
}

void Say(const char* text) {
  if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text, nullptr);
}

// Options as arguments: split at blanks.
void AddOptions(std::vector<std::string>* args, const std::string& options) {
  size_t at = 0;
  while (at < options.size()) {
    while (at < options.size() && options[at] == ' ') ++at;
    size_t end = options.find(' ', at);
    if (end == std::string::npos) end = options.size();
    if (end > at) args->push_back(options.substr(at, end - at));
    at = end;
  }
}

// Windows paths among the arguments become Linux paths; the program is
// started directly and waited for. false when it could not be started.
bool RunAndWait(const std::vector<std::string>& args, const std::vector<bool>& isPath) {
  std::vector<std::string> linuxArgs;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = isPath[i] ? winpath::LinuxOf(args[i].c_str()) : enc::Cp932ToUtf8(args[i]);
    if (isPath[i] && a.empty()) return false;
    linuxArgs.push_back(a);
  }
  std::vector<char*> argv;
  for (std::string& a : linuxArgs) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

// The program of key: when not cached yet and empty, "実行ファイル名を指定して下さい。";
// when cached and gone, the missing message. false when refused.
bool Program(int key, const char* missing, std::string* out) {
  bool cached = false;
  *out = Value(key, &cached);
  if (out->empty()) {
    Say("実行ファイル名を指定して下さい。");
    return false;
  }
  if (cached && !File.Exist(out->c_str())) {
    Say(missing);
    return false;
  }
  return true;
}

}  // namespace

int ARC_SettingsDialog() {
  DLG_ArchiveValues values;
  for (int key = 0; key < kKeys; ++key) values.value[key] = Value(key);
  if (DLG_ArchiveSettings(values)) {
    const std::string ini = SettingsFile();
    for (int key = 0; key < kKeys; ++key) {
      g_cache[key] = values.value[key];
      WritePrivateProfileStringA("ARCHIVE", kKeyNames[key], g_cache[key].c_str(), ini.c_str());
    }
  }
  return 1;
}

void ARC_ForgetSettings() {
  for (std::string& s : g_cache) s.clear();
}

int ARC_RunSaveArchiver(const char* file) {
  const std::string viewer = ProgramFolder() + "\\Qzwr.exe";
  if (FDLG_AttachViewer == 1 && !File.Exist(viewer.c_str())) {
    Say("簡易Viewerが見つかりません。");
    return 0;
  }
  std::string program;
  if (!Program(kSaveArchiver, "指定された圧縮用実行ファイルが見つかりません。", &program)) return 0;
  std::vector<std::string> args{program};
  std::vector<bool> isPath{true};
  AddOptions(&args, Value(kSaveCmd));
  args.push_back(file ? file : "");
  isPath.resize(args.size(), false);
  isPath.back() = true;
  if (FDLG_AttachViewer) {
    args.push_back(viewer);
    isPath.push_back(true);
  }
  AddOptions(&args, Value(kSaveCmd2));
  isPath.resize(args.size(), false);
  // The project is saved whatever happens here, but a person who asked for
  // an archive is told that none was made.
  if (!RunAndWait(args, isPath)) Say("アーカイバの起動に失敗しました。");
  return 1;
}

const char* ARC_SaveArchiverName() { return Value(kSaveArchiver).c_str(); }

int ARC_RunLoadArchiver(const char* archive) {
  FDLG_ArchiveTypeChosen = 0;
  Say("アーカイバを起動します。\n解凍後は【ﾌｧｲﾙ/開く】から開いてください。");
  std::string path = archive ? archive : "";
  std::vector<std::string> args;
  std::vector<bool> isPath;
  if (PKD_Extension(path.c_str()) == ".EXE") {
    args.push_back(path);  // a self-extracting archive
    isPath.push_back(true);
  } else {
    std::string program;
    if (!Program(kLoadArchiver, "指定された解凍用実行ファイルが見つかりません。", &program)) return 0;
    args.push_back(program);
    AddOptions(&args, Value(kLoadCmd));
    args.push_back(path);
    isPath.resize(args.size(), false);
    isPath.front() = isPath.back() = true;
    AddOptions(&args, Value(kLoadCmd2));
    isPath.resize(args.size(), false);
  }
  if (!RunAndWait(args, isPath)) {
    Say("アーカイバの起動に失敗しました。");
    return 0;
  }
  return 1;
}
