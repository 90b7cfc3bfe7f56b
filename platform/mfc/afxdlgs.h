// The framework's common file dialog over GetOpenFileNameA and
// GetSaveFileNameA: a filter given as "label|pattern|...||" (split at '|'
// between characters, never at a trail byte), a name buffer large enough for
// any path the system can name, and the chosen path and its parts after OK.
// Each dialog object is shown once or more; nothing outlives it.
#pragma once

#include <string>
#include <vector>

#include "platform/user/commdlg.h"

class CWnd;

class CFileDialog {
 public:
  CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;
  virtual ~CFileDialog() = default;

  // IDOK when a file was chosen, else IDCANCEL (a cancel, or a failure of
  // the common dialog, which CommDlgExtendedError then names).
  virtual INT_PTR DoModal();

  // The full path chosen; its file name; the text after the name's last
  // '.' (empty without one); the name without that extension.
  std::string GetPathName() const;
  std::string GetFileName() const;
  std::string GetFileExt() const;
  std::string GetFileTitle() const;

  // The record passed to the common dialog; callers may adjust it before
  // DoModal (its file buffer and filter belong to the object).
  OPENFILENAMEA m_ofn;

 private:
  BOOL m_open;
  std::string m_defExt;
  std::string m_filter;  // NUL-separated pairs, as the common dialog reads them
  std::vector<char> m_file;
};
