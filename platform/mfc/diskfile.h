// A file on disk in the class library's form: CDiskFile opens a Windows
// path with the class library's flag words and raises CFileException from
// Seek, GetLength and Close when the system fails, as those members do. (The
// CFile of archive.h is the byte-stream interface of documents and streams;
// a disk file is not one of those.)
//
// Share modes are accepted and have no effect (Linux has no mandatory
// sharing); text mode reads and writes bytes unchanged, so a reader sees
// the carriage returns of a Windows text file and drops them itself.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/kernel/files.h"
#include "platform/mfc/afxcoll.h"

class CFileException {
 public:
  enum Cause {
    none = 0,
    generic = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14
  };
  explicit CFileException(int cause = none, LONG osError = -1) : m_cause(cause), m_lOsError(osError) {}
  int m_cause;
  LONG m_lOsError;
};

class CDiskFile : public CObject {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

  CDiskFile() = default;
  ~CDiskFile() override;
  CDiskFile(const CDiskFile&) = delete;
  CDiskFile& operator=(const CDiskFile&) = delete;

  // TRUE when the file is open; FALSE with the cause in *error (when given).
  // modeCreate makes the file or cuts it to length 0 unless modeNoTruncate.
  virtual BOOL Open(const char* name, UINT flags, CFileException* error = nullptr);
  // The new position; CFileException(badSeek) for a position below 0.
  virtual LONG Seek(LONG offset, UINT from);
  virtual uint64_t GetLength() const;
  // Closes the handle; CFileException when the system reports a failure.
  virtual void Close();
  // Straight to the system: the bytes read (0 at the end or on failure).
  UINT Read(void* out, UINT n);
  virtual bool Write(const void* data, UINT n);
  bool IsOpen() const { return m_hFile != nullptr; }
  const char* GetFilePath() const { return m_strFileName; }

  HANDLE m_hFile = nullptr;  // null while closed
  BOOL m_bCloseOnDelete = FALSE;
  CString m_strFileName;
};
