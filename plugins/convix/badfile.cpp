#include "plugins/convix/badfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"

namespace {

// The name in the box's own Shift-JIS: a Japanese name kept in UTF-8 bytes
// showed as other characters.
std::string Shown(const char* windowsPath) {
  const std::string shown = enc::Utf8ToCp932(winpath::LinuxOf(windowsPath ? windowsPath : ""));
  return shown.empty() ? std::string(windowsPath ? windowsPath : "") : shown;
}

}  // namespace

std::string CVX_FileProblem(const char* windowsPath) {
  const std::string lf = winpath::LinuxOf(windowsPath ? windowsPath : "");
  if (lf.empty()) return "ファイル名が正しくありません。";
  struct stat st;
  if (stat(lf.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "ファイルがありません。";
    if (errno == EACCES) return "ファイルを開く権限がありません。";
    return std::string("ファイルを開けません (") + std::strerror(errno) + ")。";
  }
  if (S_ISDIR(st.st_mode)) return "フォルダです。ファイルではありません。";
  if (access(lf.c_str(), R_OK) != 0) return "ファイルを開く権限がありません。";
  if (st.st_size == 0) return "ファイルが空です。";
  return "";
}

std::string CVX_BadFileText(const char* message, const char* windowsPath, const std::string& why) {
  return std::string(message) + "\n" + Shown(windowsPath) + "\n" + why;
}

std::string CVX_CutDxfText(const char* windowsPath) {
  return "ＤＸＦファイルが途中で終わっています。\n" + Shown(windowsPath) + "\n読み込めたところまでを取り込みました。";
}
