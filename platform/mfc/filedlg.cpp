#include <cstring>

#include "platform/base/sjis.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows.h"

namespace {

// The longest name a WORD of the dialog's "buffer too small" answer can ask
// for: every path the system can name fits.
constexpr size_t kNameBuffer = 0x10000;

// "a|b|c|d||" as "a\0b\0c\0d\0\0": '|' ends a field only where a character
// starts, so a trail byte 0x7C stays part of its character.
std::string SplitFilter(const char* filter) {
  std::string out;
  for (const char* p = filter; *p;) {
    const size_t n = sjis::CharLen(p);
    if (n == 1 && *p == '|')
      out += '\0';
    else
      out.append(p, n);
    p += n;
  }
  out += '\0';  // the closing empty text, also when "||" was left off
  out += '\0';
  return out;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent)
    : m_ofn{}, m_open(openFileDialog), m_file(kNameBuffer, '\0') {
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_ofn.Flags = flags;
  if (defExt) {
    m_defExt = defExt;
    m_ofn.lpstrDefExt = m_defExt.c_str();
  }
  if (fileName) sjis::CopyBounded(m_file.data(), m_file.size(), fileName);
  m_ofn.lpstrFile = m_file.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
  if (filter && *filter) {
    m_filter = SplitFilter(filter);
    m_ofn.lpstrFilter = m_filter.data();
    m_ofn.nFilterIndex = 1;
  }
}

INT_PTR CFileDialog::DoModal() {
  const BOOL ok = m_open ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
  if (!ok) m_file[0] = '\0';
  return ok ? IDOK : IDCANCEL;
}

std::string CFileDialog::GetPathName() const { return std::string(m_ofn.lpstrFile ? m_ofn.lpstrFile : ""); }

std::string CFileDialog::GetFileName() const {
  const std::string path = GetPathName();
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  return slash ? std::string(slash + 1) : path;
}

std::string CFileDialog::GetFileExt() const {
  const std::string name = GetFileName();
  const char* dot = sjis::FindLastChar(name.c_str(), '.');
  return dot ? std::string(dot + 1) : std::string();
}

std::string CFileDialog::GetFileTitle() const {
  const std::string name = GetFileName();
  const char* dot = sjis::FindLastChar(name.c_str(), '.');
  return dot ? name.substr(0, static_cast<size_t>(dot - name.c_str())) : name;
}
