// The help call: the pages of a help file shown in the desktop's browser.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/user/clipboard.h"
#include "platform/user/msgbox.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"
#include "platform/user/shellexec.h"
#include "platform/user/user.h"

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder of a help file's pages (a Linux path): "C:\x\tkmd.hlp" has
// them in "/x/tkmd".
std::string PagesOf(const char* helpFile) {
  std::string path = winpath::LinuxOf(helpFile);
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path;
}

// The page to open, "" when the help has no pages: a command's own page
// "c<id>.html" for its context when there is one, else the first page.
std::string PageOf(const char* helpFile, UINT command, ULONG_PTR data) {
  if (!helpFile || !*helpFile) return "";
  const std::string dir = PagesOf(helpFile);
  if (command == HELP_CONTEXT && data) {
    const std::string own = dir + "/c" + std::to_string(static_cast<unsigned long>(data)) + ".html";
    if (IsFile(own)) return own;
  }
  const std::string first = dir + "/index.html";
  return IsFile(first) ? first : "";
}

void NoBrowser(HWND hwnd, const std::string& why) {
  MessageBoxA(IsWindow(hwnd) ? hwnd : nullptr,
              ("ヘルプを表示するブラウザを起動できません (" + why +
               ")。\r\nxdg-utils とブラウザを入れ、既定のブラウザを設定してください。")
                  .c_str(),
              "ヘルプ", MB_OK | MB_ICONEXCLAMATION);
}

// A file address of a path: every byte but the unreserved ones and "/" escaped.
std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      url += hex;
    }
  }
  return url;
}

}  // namespace

BOOL WinHelpA(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data) {
  script::Shown s;
  s.kind = "winhelp";
  s.caption = helpFile ? helpFile : "";
  s.type = command;
  s.answer = static_cast<int>(data);
  s.scripted = false;
  if (command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND)
    if (data) s.text = reinterpret_cast<const char*>(data);
  script::Record(s);
  // Nothing to close (the browser is the person's), and nobody to read the
  // pages without a screen.
  if (command == HELP_QUIT || !present::Visible()) return TRUE;
  const std::string page = PageOf(helpFile, command, data);
  if (page.empty()) {
    MessageBoxA(hwnd, (std::string("ヘルプのページがありません: ") + (helpFile ? helpFile : "")).c_str(), "ヘルプ",
                MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // The opener's end is told later: a browser missing behind xdg-open shows
  // only in its exit status, and the window does not wait for it.
  HINSTANCE r = ShellOpenWatched(hwnd, FileUrl(page).c_str(), nullptr, [hwnd](int status) {
    if (status != 0) NoBrowser(hwnd, "xdg-open の終了コード " + std::to_string(status));
  });
  if (reinterpret_cast<intptr_t>(r) <= 32) {
    NoBrowser(hwnd, "xdg-open が見つかりません");
    return FALSE;
  }
  return TRUE;
}
