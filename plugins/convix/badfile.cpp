#include "plugins/convix/badfile.h"

#include "core/classlib/file.h"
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

std::string CVX_FileProblem(const char* windowsPath) { return C_FileSystemProblem(windowsPath); }

std::string CVX_BadFileText(const char* message, const char* windowsPath, const std::string& why) {
  return std::string(message) + "\n" + Shown(windowsPath) + "\n" + why;
}

std::string CVX_CutDxfText(const char* windowsPath) {
  return "ＤＸＦファイルが途中で終わっています。\n" + Shown(windowsPath) + "\n読み込めたところまでを取り込みました。";
}
