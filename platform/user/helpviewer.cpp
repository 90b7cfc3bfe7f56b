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

// The first page of a help file's pages (a Linux path), "" when there is none:
// "C:\x\tkmd.hlp" has them in the folder "/x/tkmd".
std::string FirstPage(const char* helpFile) {
  if (!helpFile || !*helpFile) return "";
  std::string path = winpath::LinuxOf(helpFile);
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  path += "/index.html";
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : "";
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
  const std::string page = FirstPage(helpFile);
  if (page.empty()) {
    MessageBoxA(hwnd, (std::string("ヘルプのページがありません: ") + (helpFile ? helpFile : "")).c_str(), "ヘルプ",
                MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  std::string url = FileUrl(page);
  if (command == HELP_CONTEXT && data) url += "#c" + std::to_string(static_cast<unsigned long>(data));
  HINSTANCE r = ShellExecuteA(hwnd, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  if (reinterpret_cast<intptr_t>(r) <= 32) {
    MessageBoxA(hwnd,
                "ヘルプを表示するブラウザを起動できません (xdg-open が見つかりません)。\r\n"
                "xdg-utils とブラウザを入れてください。",
                "ヘルプ", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}
