/*
 * Builds the texts of the converter's message boxes as lines joined by newlines: what happened,
 * the file, then the reason or outcome. The three text builders pass their path through Shown, so
 * they spell a file alike and accept a null path.
 */
#include "plugins/convix/badfile.h"

#include <cerrno>
#include <cstring>

#include "core/classlib/file.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"

namespace {

// The name in the box's own Shift-JIS: a Japanese name kept in UTF-8 bytes
// showed as other characters.
std::string Shown(const char* windowsPath) {
  const std::string shown = enc::Utf8ToCp932(winpath::LinuxOf(windowsPath ? windowsPath : ""));
  // An empty conversion result falls back to the Windows spelling, so the line still names the
  // file.
  return shown.empty() ? std::string(windowsPath ? windowsPath : "") : shown;
}

}  // namespace

std::string CVX_FileProblem(const char* windowsPath) { return C_FileSystemProblem(windowsPath); }

std::string CVX_BadFileText(const char* message, const char* windowsPath, const std::string& why) {
  // Unlike the path, `message` must not be null: a std::string is built straight from it.
  return std::string(message) + "\n" + Shown(windowsPath) + "\n" + why;
}

std::string CVX_SaveFailedText(const char* windowsPath, int err) {
  std::string why;
  switch (err) {
    case EACCES:
    case EPERM: why = "フォルダに書き込む権限がありません。"; break;
    case EROFS: why = "読み込み専用の場所には書き込めません。"; break;
    case ENOENT:
    case ENOTDIR: why = "保存先のフォルダがありません。"; break;
    case ENOSPC:
    case EDQUOT: why = "ディスクの空きが足りません。"; break;
    case EISDIR: why = "同じ名前のフォルダがあります。"; break;
    case ENAMETOOLONG: why = "ファイル名が長すぎます。"; break;
    // Zero means that no errno was given, so the sentence carries no system text.
    case 0: why = "ファイルに書き込めません。"; break;
    default: why = std::string("ファイルに書き込めません (") + std::strerror(err) + ")。"; break;
  }
  return "ファイルを保存できませんでした。\n" + Shown(windowsPath) + "\n" + why;
}

std::string CVX_CutDxfText(const char* windowsPath) {
  return "ＤＸＦファイルが途中で終わっています。\n" + Shown(windowsPath) + "\n読み込めたところまでを取り込みました。";
}
