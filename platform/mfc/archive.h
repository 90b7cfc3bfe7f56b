// The framework's file and archive: a CFile is anything bytes are read from
// or written to; a CArchive buffers the reads (loading) or writes (storing)
// of one CFile and raises a CArchiveException when the file fails, as the
// documents' serialisation expects. COleStreamFile is a CFile over a stream
// of a compound file (platform/ole).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/wintypes.h"

namespace ole {
class Stream;
}

class CFile {
 public:
  virtual ~CFile() = default;
  // Up to n bytes; the number read (0 at the end).
  virtual UINT Read(void* out, UINT n) = 0;
  // All n bytes; false when they could not be written.
  virtual bool Write(const void* data, UINT n) = 0;
  virtual uint64_t GetLength() const = 0;
};

// What the archive raises: the file failed (m_cause: 1 a read past what the
// file holds was asked for with ReadExact, 2 a write failed, 3 a stored
// record was damaged).
class CArchiveException {
 public:
  enum Cause { generic = 0, endOfFile = 1, writeFailed = 2, badRecord = 3 };
  explicit CArchiveException(int cause) : m_cause(cause) {}
  int m_cause;
};

class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1 };
  CArchive(CFile* file, UINT mode, int bufferSize = 4096);
  ~CArchive();  // flushes a storing archive; errors are lost then: Close first
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return m_mode == load; }
  bool IsStoring() const { return m_mode == store; }
  CFile* GetFile() const { return m_file; }
  // Loading: up to n bytes, the number read (short only at the end).
  UINT Read(void* out, UINT n);
  // Storing: all n bytes or CArchiveException.
  void Write(const void* data, UINT n);
  // Storing: the buffer to the file, or CArchiveException.
  void Flush();
  void Close();

 private:
  CFile* m_file;
  UINT m_mode;
  std::vector<uint8_t> m_buffer;
  size_t m_begin = 0, m_end = 0;  // loading: unread bytes; storing: m_end held
  bool m_closed = false;
};

class COleStreamFile : public CFile {
 public:
  explicit COleStreamFile(ole::Stream* stream) : m_stream(stream) {}
  UINT Read(void* out, UINT n) override;
  bool Write(const void* data, UINT n) override;
  uint64_t GetLength() const override;

 private:
  ole::Stream* m_stream;  // not owned
};
