/*
 * Moves bytes between a caller and one CFile through a single buffer, used in one direction per
 * archive. When loading, m_begin to m_end spans bytes read ahead but not yet handed out; when
 * storing, m_end counts bytes waiting for Flush. COleStreamFile lets the archive work on a
 * compound-file stream, and without a stream it reads nothing and refuses writes.
 */
#include "platform/mfc/archive.h"

#include <algorithm>
#include <cstring>

#include "platform/ole/storage.h"

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_mode(mode), m_buffer(static_cast<size_t>(bufferSize > 0 ? bufferSize : 4096)) {}

CArchive::~CArchive() {
  if (!m_closed && IsStoring()) {
    try {
      Flush();
    } catch (const CArchiveException&) {
    }
  }
}

UINT CArchive::Read(void* out, UINT n) {
  if (!IsLoading() || !m_file) return 0;
  uint8_t* dst = static_cast<uint8_t*>(out);
  UINT got = 0;
  while (got < n) {
    // With a 4096-byte buffer holding 100 unread bytes, a request for 5000 copies those 100, then
    // reads 4900 directly.
    if (m_begin == m_end) {
      // Large reads go straight to the file, past the buffer.
      if (n - got >= m_buffer.size()) {
        UINT r = m_file->Read(dst + got, n - got);
        if (r == 0) break;
        got += r;
        continue;
      }
      m_begin = 0;
      m_end = m_file->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
      if (m_end == 0) break;
    }
    size_t take = std::min<size_t>(n - got, m_end - m_begin);
    std::memcpy(dst + got, m_buffer.data() + m_begin, take);
    m_begin += take;
    got += static_cast<UINT>(take);
  }
  return got;
}

void CArchive::Write(const void* data, UINT n) {
  if (!IsStoring() || !m_file) throw CArchiveException(CArchiveException::writeFailed);
  const uint8_t* src = static_cast<const uint8_t*>(data);
  if (m_end + n > m_buffer.size()) {
    // Held bytes must reach the file before a large block bypasses the buffer, or their order
    // would change.
    Flush();
    if (n >= m_buffer.size()) {
      if (!m_file->Write(src, n)) throw CArchiveException(CArchiveException::writeFailed);
      return;
    }
  }
  std::memcpy(m_buffer.data() + m_end, src, n);
  m_end += n;
}

void CArchive::Flush() {
  if (!IsStoring() || m_end == 0) return;
  size_t n = m_end;
  // Emptied before writing, so bytes from a failed write are not sent again.
  m_end = 0;
  if (!m_file || !m_file->Write(m_buffer.data(), static_cast<UINT>(n)))
    throw CArchiveException(CArchiveException::writeFailed);
}

void CArchive::Close() {
  if (m_closed) return;
  // Set before Flush, so the destructor does not flush again after a failure.
  m_closed = true;
  Flush();
}

UINT COleStreamFile::Read(void* out, UINT n) { return m_stream ? static_cast<UINT>(m_stream->Read(out, n)) : 0; }
bool COleStreamFile::Write(const void* data, UINT n) { return m_stream && m_stream->Write(data, n); }
uint64_t COleStreamFile::GetLength() const { return m_stream ? m_stream->Size() : 0; }
