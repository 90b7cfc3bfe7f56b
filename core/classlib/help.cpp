/*
 * Builds the path of a help file from a stored folder and name, and asks the Windows help viewer
 * to show it or to quit. Directory and File just store text, so both must come before Create.
 * Create remembers the window it was given, because Close has to name the same one.
 */
#include "core/classlib/help.h"

#include <cstring>

#include "core/classlib/window.h"
#include "core/classlib/app.h"
#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/user/clipboard.h"

namespace {

// Help is kept for the caller's window.
HWND OwnerHwnd(C_WINDOW* window) { return window ? window->Hwnd() : nullptr; }

}  // namespace

C_HELP::C_HELP() : m_hwnd(nullptr) { m_folder[0] = m_file[0] = '\0'; }

void C_HELP::Directory(char* folder) { sjis::CopyBounded(m_folder, sizeof m_folder, folder ? folder : ""); }

void C_HELP::File(char* name) { sjis::CopyBounded(m_file, sizeof m_file, name ? name : ""); }

int C_HELP::Create(C_WINDOW* window, unsigned long context) {
  char path[1024];
  size_t n = sjis::CopyBounded(path, sizeof path, m_folder);
  if (n > 0 && n + 1 < sizeof path) {
    path[n++] = '\\';
    path[n] = '\0';
  }
  // An empty folder adds no separator, so the name then stands alone as the path.
  if (n + 1 < sizeof path) sjis::CopyBounded(path + n, sizeof path - n, m_file);
  m_hwnd = OwnerHwnd(window);
  if (context) return WinHelpA(m_hwnd, path, HELP_CONTEXT, context);

  // The contents file: the extension of the file name replaced by ".cnt".
  char contents[1024 + 4];
  std::memcpy(contents, path, std::strlen(path) + 1);
  // The dot is looked for from the last backslash on, so one in a folder name is not taken for an
  // extension: C:\A.B\HELP gives C:\A.B\HELP.cnt.
  const char* slash = sjis::FindLastChar(contents, '\\');
  char* dot = sjis::FindLastChar(const_cast<char*>(slash ? slash : contents), '.');
  size_t stem = dot ? size_t(dot - contents) : std::strlen(contents);
  std::memcpy(contents + stem, ".cnt", 5);
  if (GetFileAttributesA(contents) == INVALID_FILE_ATTRIBUTES) return WinHelpA(m_hwnd, path, HELP_CONTENTS, 0);
  return WinHelpA(m_hwnd, path, HELP_FINDER, 0);
}

void C_HELP::Close() {
  WinHelpA(m_hwnd, nullptr, HELP_QUIT, 0);
  m_hwnd = nullptr;
}
