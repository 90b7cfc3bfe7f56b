// The open and save dialogs of the file object.
#include <cstring>

#include "core/classlib/window.h"
#include "core/classlib/app.h"
#include "core/classlib/display.h"
#include "core/classlib/file.h"
#include "core/classlib/input.h"
#include "platform/base/sjis.h"
#include "platform/user/commdlg.h"
#include "platform/user/window.h"

namespace {

// The dialogs are owned by the caller's window and centred over the main window.
HWND OwnerHwnd(C_WINDOW* owner) { return owner ? owner->Hwnd() : nullptr; }

// The centre of the main window; false when there is none.
bool MainCentre(int& x, int& y) {
  RECT rc;
  if (!App.Window() || !App.Hwnd() || !GetWindowRect(App.Hwnd(), &rc)) return false;
  x = rc.left + (rc.right - rc.left) / 2;
  y = rc.top + (rc.bottom - rc.top) / 2;
  return true;
}

}  // namespace

void C_FILE::InitDialogs() {
  std::memset(&m_ofn, 0, sizeof m_ofn);
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.lpstrFilter = nullptr;
  m_ofn.lpstrFile = m_file;
  m_ofn.nMaxFile = sizeof m_file;
  m_ofn.lpstrFileTitle = m_fileTitle;
  m_ofn.nMaxFileTitle = sizeof m_fileTitle;
  m_ofn.lpstrInitialDir = m_folder;
  m_ofn.lpstrTitle = nullptr;
  m_ofn.lpfnHook = HookProc;
}

int C_FILE::OpenDialog(C_WINDOW* owner, unsigned int custom) { return Dialog(false, owner, custom); }
int C_FILE::SaveDialog(C_WINDOW* owner, unsigned int custom) { return Dialog(true, owner, custom); }

int C_FILE::Dialog(bool save, C_WINDOW* owner, unsigned int custom) {
  // The structure points into this object (a copied object has its own).
  bool filter = m_ofn.lpstrFilter != nullptr;
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.lpstrFilter = filter ? m_filter : nullptr;
  m_ofn.lpstrFile = m_file;
  m_ofn.nMaxFile = sizeof m_file;
  m_ofn.lpstrFileTitle = m_fileTitle;
  m_ofn.nMaxFileTitle = sizeof m_fileTitle;
  m_ofn.lpstrInitialDir = m_folder;
  m_ofn.lpfnHook = HookProc;

  m_ofn.hwndOwner = OwnerHwnd(owner);
  m_ofn.Flags = save ? m_saveFlags : m_openFlags;
  const char* title = save ? m_saveTitle : m_openTitle;
  m_ofn.lpstrTitle = title[0] ? title : nullptr;
  m_ofn.lCustData = custom;
  Ime.Close();

  // A failed dialog may have written into the file buffer (a path too long
  // for it): the proposed name stays as it was.
  char proposed[sizeof m_file];
  std::memcpy(proposed, m_file, sizeof m_file);
  BOOL r = save ? GetSaveFileNameA(&m_ofn) : GetOpenFileNameA(&m_ofn);
  if (!r) {
    std::memcpy(m_file, proposed, sizeof m_file);
    return 0;
  }
  m_file[sizeof m_file - 1] = '\0';
  sjis::CopyBounded(m_path, sizeof m_path, m_file);
  sjis::CopyBounded(m_folder, sizeof m_folder, m_path);
  // The last backslash that is one: the trail byte of "ソ" or "表" is none.
  if (char* slash = sjis::FindLastChar(m_folder, '\\')) *slash = '\0';
  m_fileTitle[sizeof m_fileTitle - 1] = '\0';
  sjis::CopyBounded(m_file, sizeof m_file, m_fileTitle);
  return r;
}

void C_FILE::FileFilter(char const* filter, int index) {
  if (!filter) {
    m_filter[0] = m_filter[1] = '\0';
    m_ofn.lpstrFilter = nullptr;
    m_ofn.nFilterIndex = 0;
    return;
  }
  std::memset(m_filter, 0, sizeof m_filter);
  sjis::CopyBounded(m_filter, sizeof m_filter, filter);
  // The separator is the last character, when it is a single byte; every
  // one of it outside double-byte characters becomes a NUL, the last one
  // with the NUL after it ending the list.
  size_t n = std::strlen(m_filter);
  if (n > 0) {
    size_t last = 0;
    for (size_t i = 0; i < n; i += sjis::CharLen(m_filter + i)) last = i;
    if (sjis::CharLen(m_filter + last) == 1) {
      char sep = m_filter[last];
      for (size_t i = 0; i < n;) {
        size_t len = sjis::CharLen(m_filter + i);
        if (len == 1 && m_filter[i] == sep) m_filter[i] = '\0';
        i += len;
      }
    }
  }
  m_ofn.lpstrFilter = m_filter;
  m_ofn.nFilterIndex = DWORD(index);
}

void C_FILE::File(char const* name) { sjis::CopyBounded(m_file, sizeof m_file, name ? name : ""); }
void C_FILE::Directory(char const* folder) { sjis::CopyBounded(m_folder, sizeof m_folder, folder ? folder : ""); }
char* C_FILE::Directory() { return m_folder; }
void C_FILE::FileName(char const* path) { sjis::CopyBounded(m_path, sizeof m_path, path ? path : ""); }
char* C_FILE::FileName() { return m_path; }
char const* C_FILE::FileTitle() { return m_fileTitle; }
void C_FILE::OpenTitle(char const* title) { sjis::CopyBounded(m_openTitle, sizeof m_openTitle, title ? title : ""); }
void C_FILE::SaveTitle(char const* title) { sjis::CopyBounded(m_saveTitle, sizeof m_saveTitle, title ? title : ""); }
void C_FILE::OpenFlags(DWORD flags) { m_openFlags = flags; }
DWORD C_FILE::OpenFlags() { return m_openFlags; }
void C_FILE::SaveFlags(DWORD flags) { m_saveFlags = flags; }
DWORD C_FILE::SaveFlags() { return m_saveFlags; }
DWORD C_FILE::DialogError() { return CommDlgExtendedError(); }

UINT_PTR C_FILE::HookProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG || !lParam) return 0;
  const OPENFILENAMEA* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
  int cx, cy;
  if (ofn->lCustData & 1) {
    if (!MainCentre(cx, cy)) return 0;
  } else if (ofn->lCustData & 4) {
    cx = Display.Width() / 2;
    cy = Display.Height() / 2;
  } else {
    return 0;
  }
  RECT rc;
  if (!GetWindowRect(hwnd, &rc)) return 0;
  int width = rc.right - rc.left;
  int height = rc.bottom - rc.top;
  int x = cx - width / 2;
  int y = cy - height / 2;
  MoveWindow(hwnd, x < 0 ? 0 : x, y < 0 ? 0 : y, width, height, FALSE);
  return 0;
}
