/*
 * Writes and reads files built of consecutive tagged blocks, and puts a finished file in place of
 * an old one. On the way out, bytes gather in one buffer and m_ok holds on to the first failure,
 * so a caller can go on writing unchecked and learn the outcome from Close. On the way in, Open
 * walks the headers into an index, and later lookups by tag seek straight to a body. Open returns
 * true even for a damaged file, so Whole has to be asked as well. SafeReplace hands out a
 * temporary path, whose file must be complete before Commit.
 */
#include "core/database/recordstream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <system_error>
#include <thread>

#include "core/database/projectfile.h"
#include "platform/base/sjis.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/paths.h"

namespace {

constexpr int64_t kHeaderBytes = clib_record::kHeaderBytes;
constexpr int64_t kParaBytes = clib_record::kParaBytes;

// One text per thread: CAD_FileProblem returns the calling thread's own, and a later
// SetFileProblem on that thread overwrites it.
thread_local std::string g_problem;

void EncodeHeader(std::vector<uint8_t>& out, uint16_t kind, uint16_t tag, uint32_t size, uint32_t count, bool withPara,
                  uint32_t para) {
  clib_record::Header h{kind, tag, size, count};
  clib_record::Encode(h, withPara ? &para : nullptr, out);
}

std::string TagText(uint16_t tag) { return "block " + std::to_string(tag); }

}  // namespace

const std::string& CAD_FileProblem() { return g_problem; }

namespace cad {

void SetFileProblem(const std::string& text) { g_problem = text; }

// ---------------------------------------------------------------------------
// Writer

BlockWriter::BlockWriter() : m_buf(kBufSize) {}

// Closes without flushing: bytes still in the buffer are dropped, so a file is complete only after
// Close.
BlockWriter::~BlockWriter() {
  if (m_open) m_file.Close();
}

bool BlockWriter::Create(const char* path) {
  HANDLE h = m_file.Create(path);
  m_open = h != INVALID_HANDLE_VALUE;
  if (!m_open) m_file.m_hFile = nullptr;
  m_ok = m_open;
  m_pos = 0;
  m_used = 0;
  return m_ok;
}

void BlockWriter::Flush() {
  if (m_used == 0) return;
  if (m_ok) {
    LONG n = static_cast<LONG>(m_used);
    if (m_file.Write(reinterpret_cast<const char*>(m_buf.data()), n) != n) m_ok = false;
  }
  // Advances after a failed write too, so Position keeps matching the bytes handed in; m_ok alone
  // tells that they are not in the file.
  m_pos += static_cast<int64_t>(m_used);
  m_used = 0;
}

bool BlockWriter::Close() {
  if (!m_open) return false;
  Flush();
  int closed = m_file.Close();
  m_open = false;
  return m_ok && closed != 0;
}

void BlockWriter::Raw(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  // Runs of 128 KiB or more skip the buffer. What is buffered goes out first, or the run would
  // land ahead of bytes written before it.
  if (n >= kBufSize / 2) {
    Flush();
    // In pieces that a LONG counts.
    constexpr size_t kPiece = size_t(1) << 30;
    for (size_t done = 0; done < n && m_ok;) {
      LONG k = static_cast<LONG>(n - done < kPiece ? n - done : kPiece);
      if (m_file.Write(p + done, k) != k) m_ok = false;
      done += static_cast<size_t>(k);
    }
    m_pos += static_cast<int64_t>(n);
    return;
  }
  while (n > 0) {
    // A full buffer is flushed when the next byte arrives, so it may be left full on return.
    if (m_used == kBufSize) Flush();
    size_t k = std::min(n, kBufSize - m_used);
    std::memcpy(m_buf.data() + m_used, p, k);
    m_used += k;
    p += k;
    n -= k;
  }
}

void BlockWriter::Header(uint16_t kind, uint16_t tag, uint32_t size, uint32_t count, bool withPara, uint32_t para) {
  std::vector<uint8_t> h;
  EncodeHeader(h, kind, tag, size, count, withPara, para);
  Raw(h.data(), h.size());
}

void BlockWriter::Block(uint16_t tag, const void* data, size_t size) {
  Header(kRecordBlock, tag, static_cast<uint32_t>(size), 1, false, 0);
  Raw(data, size);
}

void BlockWriter::StoredArray(uint16_t tag, size_t recSize, const std::vector<uint8_t>& stored) {
  // A partial record at the end is left out: 100 stored bytes with a recSize of 40 give n = 2, and
  // 80 bytes are written. The test keeps a recSize of 0 from dividing.
  uint32_t n = recSize ? static_cast<uint32_t>(stored.size() / recSize) : 0;
  Header(kRecordArray, tag, static_cast<uint32_t>(recSize), n, true, n);
  Raw(stored.data(), size_t(n) * recSize);
}

void BlockWriter::FixCount(int64_t headerAt, uint16_t kind, uint16_t tag, uint32_t size, uint32_t count,
                           uint32_t para) {
  std::vector<uint8_t> h;
  EncodeHeader(h, kind, tag, size, count, true, para);
  // m_pos is the file position of the buffer's first byte. With m_pos 262144 and headerAt 262244,
  // the header is overwritten at buffer offset 100. A header split between two buffers has m_pos
  // past headerAt and takes the path through the file.
  if (headerAt >= m_pos) {
    // Still in the buffer.
    std::memcpy(m_buf.data() + (headerAt - m_pos), h.data(), h.size());
    return;
  }
  // The buffered bytes belong at the current file position, so they go out before the seek back.
  // The last seek returns to m_pos, where the next write has to continue.
  Flush();
  if (!m_ok) return;
  if (m_file.HSeek(static_cast<LONG>(headerAt)) < 0 ||
      m_file.Write(reinterpret_cast<const char*>(h.data()), static_cast<LONG>(h.size())) !=
          static_cast<LONG>(h.size()) ||
      m_file.HSeek(static_cast<LONG>(m_pos)) < 0)
    m_ok = false;
}

// ---------------------------------------------------------------------------
// Reader

BlockReader::BlockReader() {}

BlockReader::~BlockReader() {
  if (m_open) m_file.Close();
}

bool BlockReader::Open(const char* path) {
  HANDLE h = m_file.OpenRead(path);
  if (h == INVALID_HANDLE_VALUE) {
    m_file.m_hFile = nullptr;
    return false;
  }
  m_open = true;
  LONG end = m_file.Last();
  if (end < 0) {
    m_whole = false;
    SetProblem("the file's size cannot be had");
    return true;
  }
  m_size = end;
  Index();
  uint64_t largest = 0;
  for (const Entry& e : m_entries)
    if (e.kind != kRecordBlock) largest = std::max<uint64_t>(largest, uint64_t(e.size) * e.count);
  // Big enough for the largest single read of ReadStoredRecords: arrays totalling at most 120
  // bytes each ask for 121, those above kChunk for kChunk + 1. The extra byte keeps the request
  // above zero when the file has no arrays, since a null chunk counts as lack of memory.
  if (!m_chunk.Make(size_t(std::min<uint64_t>(largest, kChunk)) + 1)) {
    m_whole = false;
    SetProblem("no memory to read the file");
  }
  return true;
}

BlockReader::Chunk::~Chunk() {
  if (p) GlobalFree(reinterpret_cast<HGLOBAL>(p));
}

bool BlockReader::Chunk::Make(size_t bytes) {
  if (p) GlobalFree(reinterpret_cast<HGLOBAL>(p));
  p = static_cast<uint8_t*>(reinterpret_cast<void*>(GlobalAlloc(GMEM_FIXED, bytes)));
  return p != nullptr;
}

bool BlockReader::Close() {
  if (!m_open) return false;
  m_open = false;
  return m_file.Close() != 0;
}

bool BlockReader::ReadAt(int64_t position, void* out, size_t n) {
  if (position < 0 || position + static_cast<int64_t>(n) > m_size) return false;
  if (m_file.HSeek(static_cast<LONG>(position)) < 0) return false;
  char* p = static_cast<char*>(out);
  while (n > 0) {
    // Reads in pieces of at most 16 MiB: 40 MiB are read as 16, 16 and 8. A short read fails the
    // whole call, with part of the output already filled.
    LONG want = n > (size_t(1) << 24) ? LONG(1) << 24 : static_cast<LONG>(n);
    if (m_file.Read(p, want) != want) return false;
    p += want;
    n -= static_cast<size_t>(want);
  }
  return true;
}

void BlockReader::Index() {
  int64_t pos = 0;
  while (pos < m_size) {
    uint8_t b[kHeaderBytes];
    if (m_size - pos < kHeaderBytes || !ReadAt(pos, b, sizeof b)) {
      m_whole = false;
      SetProblem("a block header is cut short by the end of the file");
      return;
    }
    bytes::Reader rd(b, sizeof b);
    clib_record::Header h = clib_record::Decode(rd);
    Entry e;
    e.kind = h.kind;
    e.tag = h.id;
    e.size = h.size;
    e.count = h.count;
    // Leaving the loop here keeps pos below m_size, which the check after the loop reports. Blocks
    // indexed so far stay findable.
    if (e.kind != kRecordBlock && e.kind != kRecordArray && e.kind != kRecordList) break;
    // The body is sized in unsigned 64-bit arithmetic and must lie within
    // the bytes that remain after the header.
    uint64_t body = 0;
    uint64_t remaining = static_cast<uint64_t>(m_size - pos - kHeaderBytes);
    if (!clib_record::BodyBytes(h, UINT64_MAX, body)) break;  // a block of count other than 1, an element size of 0
    if (body > remaining) {
      m_whole = false;
      SetProblem(TagText(e.tag) + " is cut short by the end of the file");
      return;
    }
    // For arrays and lists, body counts the parameter too: records start after it, while the step
    // to the next header adds just header and body.
    e.body = pos + kHeaderBytes + (e.kind == kRecordBlock ? 0 : kParaBytes);
    m_entries.push_back(e);
    pos += kHeaderBytes + static_cast<int64_t>(body);
  }
  if (pos < m_size) {
    m_whole = false;
    SetProblem("the bytes at position " + std::to_string(pos) + " are no block header");
  }
}

const BlockReader::Entry* BlockReader::Find(uint16_t tag) {
  // Lets repeated tags be read in turn. With tags 5, 7, 7, the first Find(7) gives the second
  // entry, the next one the third, and another starts over at the second.
  if (m_next < m_entries.size() && m_entries[m_next].tag == tag) return &m_entries[m_next++];
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].tag == tag) {
      m_next = i + 1;
      return &m_entries[i];
    }
  m_next = m_entries.size();
  return nullptr;
}

int BlockReader::ReadRaw(uint16_t tag, void* out, size_t size, bool required) {
  const Entry* e = Find(tag);
  if (!e) {
    if (!required) return 1;
    Missing(tag);
    return -1;
  }
  // Checked before reading, so a block of another size leaves the caller's memory untouched.
  if (e->kind != kRecordBlock || e->size != size) {
    WrongShape(tag);
    return -1;
  }
  if (!ReadAt(e->body, out, size)) {
    ReadFailed(tag);
    return -1;
  }
  return 0;
}

int BlockReader::ReadStoredArray(uint16_t tag, size_t recSize, bool required, std::vector<uint8_t>& out) {
  out.clear();
  const Entry* e = Find(tag);
  if (!e) {
    if (!required) return 1;
    Missing(tag);
    return -1;
  }
  if ((e->kind != kRecordArray && e->kind != kRecordList) || e->size != recSize) {
    WrongShape(tag);
    return -1;
  }
  // Index has already checked that the body fits in the file, so a damaged count cannot ask for
  // more memory than the file has bytes.
  size_t n = static_cast<size_t>(e->count) * recSize;
  try {
    out.resize(n);
  } catch (const std::bad_alloc&) {
    NoMemory(tag);
    return -1;
  }
  if (n && !ReadAt(e->body, out.data(), n)) {
    ReadFailed(tag);
    return -1;
  }
  return 0;
}

void BlockReader::Missing(uint16_t tag) { SetProblem(TagText(tag) + " is missing"); }
void BlockReader::WrongShape(uint16_t tag) {
  SetProblem(TagText(tag) + " is not of the kind or record size of its records");
}
void BlockReader::ReadFailed(uint16_t tag) { SetProblem(TagText(tag) + " cannot be read"); }
void BlockReader::NoMemory(uint16_t tag) { SetProblem(TagText(tag) + " does not fit in memory"); }

// ---------------------------------------------------------------------------

void EndText(char* t, size_t n) {
  // One byte is kept for the NUL. In a field of 5 holding "ABC" and a two-byte character, keep
  // reaches 3; the character would end at 5, beyond 4, so both its bytes are zeroed.
  if (n == 0 || std::memchr(t, 0, n)) return;
  size_t keep = 0;
  while (keep < n - 1) {
    size_t len = sjis::IsLead(t[keep]) ? 2 : 1;
    if (keep + len > n - 1) break;
    keep += len;
  }
  std::memset(t + keep, 0, n - keep);
}

std::string FolderOf(const char* path) {
  if (!path) return ".";
  // The search goes by characters because the second byte of a Shift-JIS character can equal a
  // backslash. The later separator wins: "a\b/c" gives "a\b".
  const char* back = sjis::FindLastChar(path, '\\');
  const char* slash = sjis::FindLastChar(path, '/');
  const char* cut = back > slash ? back : slash;
  if (!cut) {
    // "D:name" lives in the current folder of D:.
    if (path[0] && path[1] == ':') return std::string(path, 2);
    return ".";
  }
  if (cut == path) return std::string(path, 1);  // "\name": the root
  return std::string(path, static_cast<size_t>(cut - path));
}

namespace {

// Smaller files are given back faster than a thread starts.
constexpr off_t kReleaseAsideFrom = off_t(16) << 20;

// A descriptor of the file at `path` when it is a big regular file with
// one name; -1 otherwise. Never waits (a FIFO) and never follows a link
// (the rename replaces the link itself).
int HoldOld(const std::string& path) {
  if (path.empty()) return -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  // A file with a second name keeps its storage after the rename, so holding it would gain
  // nothing.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size < kReleaseAsideFrom) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Takes over fd and closes it once on every path, here when no thread can be started. The thread
// holds just a copy of the number, so it may outlive the SafeReplace.
void ReleaseAside(int fd) {
  // On one processor a second thread would only take turns with the save.
  if (kernel::ProcessorCount() < 2) {
    ::close(fd);
    return;
  }
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
  }
}

}  // namespace

SafeReplace::SafeReplace(const char* path) : m_save(path) {
  // Stays empty when there is no path or no temporary name, and HoldOld then answers -1.
  if (path && *path && !m_save.TempPath().empty()) m_target = winpath::LinuxOf(path);
}

SafeReplace::~SafeReplace() { Abandon(); }

bool SafeReplace::Commit() {
  // Opened before the rename, since afterwards the path names the new file. The descriptor is
  // released whether or not the commit succeeded.
  int old = HoldOld(m_target);
  bool ok = m_save.Commit();
  if (old >= 0) ReleaseAside(old);
  return ok;
}

void SafeReplace::Abandon() { m_save.Abandon(); }

}  // namespace cad
