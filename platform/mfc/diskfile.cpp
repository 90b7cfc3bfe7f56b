// CDiskFile over the kernel's files (CreateFileA and friends).
#include "platform/mfc/diskfile.h"

#include "platform/kernel/lasterror.h"

CDiskFile::~CDiskFile() {
  if (m_hFile && m_bCloseOnDelete) CloseHandle(m_hFile);
  m_hFile = nullptr;
}

BOOL CDiskFile::Open(const char* name, UINT flags, CFileException* error) {
  if (m_hFile || !name) {
    if (error) *error = CFileException(CFileException::generic);
    return FALSE;
  }
  DWORD access = 0;
  switch (flags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default:
      if (error) *error = CFileException(CFileException::generic);
      return FALSE;
  }
  DWORD disposition = OPEN_EXISTING;
  if (flags & modeCreate) disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  HANDLE h = CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE || !h) {
    DWORD e = GetLastError();
    if (error)
      *error = CFileException(e == ERROR_FILE_NOT_FOUND   ? CFileException::fileNotFound
                              : e == ERROR_PATH_NOT_FOUND ? CFileException::badPath
                              : e == ERROR_ACCESS_DENIED  ? CFileException::accessDenied
                                                          : CFileException::generic,
                              static_cast<LONG>(e));
    return FALSE;
  }
  m_hFile = h;
  m_bCloseOnDelete = TRUE;
  m_strFileName = name;
  return TRUE;
}

LONG CDiskFile::Seek(LONG offset, UINT from) {
  if (!m_hFile) throw CFileException(CFileException::invalidFile);
  LONG high = offset < 0 ? -1 : 0;
  DWORD method = from == current ? FILE_CURRENT : from == end ? FILE_END : FILE_BEGIN;
  SetLastError(ERROR_SUCCESS);
  DWORD low = SetFilePointer(m_hFile, offset, &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
    throw CFileException(CFileException::badSeek, static_cast<LONG>(GetLastError()));
  // Positions past 2 GB do not fit the class library's LONG result.
  if (high != 0 || low > 0x7FFFFFFFu) throw CFileException(CFileException::badSeek);
  return static_cast<LONG>(low);
}

uint64_t CDiskFile::GetLength() const {
  if (!m_hFile) throw CFileException(CFileException::invalidFile);
  DWORD high = 0;
  SetLastError(ERROR_SUCCESS);
  DWORD low = GetFileSize(m_hFile, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
    throw CFileException(CFileException::generic, static_cast<LONG>(GetLastError()));
  return (uint64_t(high) << 32) | low;
}

void CDiskFile::Close() {
  HANDLE h = m_hFile;
  m_hFile = nullptr;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
  if (h && !CloseHandle(h)) throw CFileException(CFileException::generic, static_cast<LONG>(GetLastError()));
}

UINT CDiskFile::Read(void* out, UINT n) {
  DWORD got = 0;
  if (!m_hFile || !ReadFile(m_hFile, out, n, &got, nullptr)) return 0;
  return got;
}

bool CDiskFile::Write(const void* data, UINT n) {
  DWORD put = 0;
  return m_hFile && WriteFile(m_hFile, data, n, &put, nullptr) && put == n;
}
