// The file object of every drawing the library opens or writes.
//
// Reading: a stretch of the file stands in one read buffer (20480 bytes at
// first, grown only for a larger single request or a reader's reserve,
// ReserveReadBuffer, and never beyond the file);
// Read, ReadLine and ReadObjectRecord serve from it. Invariant while open:
// buffer start <= buffer end, buffer end - buffer start <= buffer size - 1,
// and the buffer holds exactly the file's bytes between the two. The read
// position may stand anywhere; outside 0..length it reads nothing.
//
// Writing: output gathers in an 8192-byte block and leaves in pieces of up
// to that size, or in one piece for a larger block. A file made for a save
// may ask for a larger block (kSaveBlock): the pieces never show in the
// file, and each write call costs the kernel about as much again as the
// bytes it copies when they are small. Bytes not flushed are lost at
// CloseFile: writers end with FlushWrite. A save's file may also write
// behind (WriteBehind): with two processors or more a full block goes to a
// helper thread, which writes it while the next ones fill (up to four
// blocks in flight; one helper for the process, started at the first such
// file and waiting on a condition in between); everything else
// that reaches the file (FlushWrite, Seek, CloseFile, the length) waits for
// it first, and a failed write fails the next flush; each full block
// written is started toward the disk at once (what a flush writes is not:
// the save's own flush follows it and sends it). The DWG CRCs of records
// marked in a block (CrcBehind) are filled by the helper before it writes
// the block, or by FlushWrite.
//
// Nothing here throws: the class library's file exceptions end as a failed
// result.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/kernel/files.h"
#include "platform/mfc/diskfile.h"

namespace kadwix {
// The class library's disk file under its own name. The platform's global
// CFile (archive.h) is the byte-stream interface of documents, streams and
// internet files, so the library's disk file takes the name in its own
// namespace: what the drawing file and the shape table are built on.
class CFile : public CDiskFile {
 public:
  CFile() = default;
  ~CFile() override = default;
};
}  // namespace kadwix

class CWriteBuffer {
 public:
  // Behind the block's bytes, kSlack bytes that room handed out by Extend
  // may be written past its end (scratch: never counted, never flushed).
  // kSize is the block of every file; saves take kSaveBlock.
  enum { kSize = 8192, kSlack = 16 };
  enum : uint32_t { kSaveBlock = 1u << 20 };
  explicit CWriteBuffer(uint32_t size = kSize);
  ~CWriteBuffer();
  CWriteBuffer(const CWriteBuffer&) = delete;
  CWriteBuffer& operator=(const CWriteBuffer&) = delete;
  // 1 when count + n <= the size (the bytes appended), else 0 and nothing
  // changes.
  int Append(const void* bytes, uint32_t n);
  // Room for n bytes at the end (counted as appended), or null when
  // count + n > the size (nothing changes).
  char* Extend(uint32_t n) {
    if (n > m_size - uint32_t(m_count)) return nullptr;
    char* at = m_data + m_count;
    m_count += static_cast<int32_t>(n);
    return at;
  }
  // The last n bytes of room handed out are not needed after all.
  void GiveBack(uint32_t n) { m_count -= static_cast<int32_t>(n); }
  // The bytes left in the block.
  uint32_t Left() const { return m_size - uint32_t(m_count); }
  void Reset() {
    m_count = 0;
    m_crcCount = 0;
  }
  int32_t GetCount() const { return m_count; }
  char* GetData() { return m_data; }
  uint32_t Size() const { return m_size; }
  // The DWG CRC of the length bytes at offset goes in the two bytes after
  // them when the block leaves (FillCrcs); 0 when no memory is left for the
  // mark (nothing changes: the writer fills that CRC itself).
  bool MarkCrc(uint32_t offset, uint32_t length) {
    if (__builtin_expect(m_crcCount == m_crcRoom, 0) && !GrowCrcs()) return false;
    m_crcs[m_crcCount++] = {offset, length};
    return true;
  }
  // Every marked CRC filled; the marks dropped.
  void FillCrcs();

 private:
  struct CrcMark {
    uint32_t offset, length;
  };
  bool GrowCrcs();

  uint32_t m_size;
  char* m_data;
  int32_t m_count = 0;
  CrcMark* m_crcs = nullptr;
  uint32_t m_crcCount = 0;
  uint32_t m_crcRoom = 0;
};

class CDrawingFile : public kadwix::CFile {
 public:
  enum { kFirstBufferSize = 20480 };
  // writeBlock: the size of the write buffer (8192 unless a save asks for
  // CWriteBuffer::kSaveBlock).
  explicit CDrawingFile(uint32_t writeBlock = CWriteBuffer::kSize);
  ~CDrawingFile() override;

  // Opens with the class library's flag words; allocates the read buffer.
  int Open(const char* name, UINT flags);
  // For writing only: created or cut to length 0.
  int Create(const char* name);
  // Closes without flushing the write buffer; 1.
  int CloseFile();
  HFILE GetHandle() const;
  // The length of the open file; -1 when it cannot be had.
  int32_t GetFileLength();
  // The length the file had when it was opened: what reads are bounded by
  // (no system call, for per-record checks).
  int32_t ReadLength() const { return m_fileLength; }

  // Up to n bytes from the read position (fewer only at the end); 1, or 0
  // at or past the end, before the start, or when the buffer fails.
  int Read(void* out, uint32_t n);
  // from 0: absolute, 1: relative, 2: from the end; other values do nothing.
  // Inline: readers of object records set it for every record.
  int SetPos(int32_t offset, int from) {
    int64_t p;
    switch (from) {
      case 0: p = offset; break;
      case 1: p = int64_t(m_readPos) + offset; break;
      case 2: p = int64_t(m_fileLength) + offset; break;
      default: return 1;
    }
    m_readPos = static_cast<int32_t>(p < INT32_MIN ? INT32_MIN : p > INT32_MAX ? INT32_MAX : p);
    return 1;
  }
  int32_t GetPos() const { return m_readPos; }
  // The underlying file's position (not the read position); -1 on failure.
  int32_t Tell();
  int Rewind();
  int SeekEnd();
  // One line with its LF, without CRs, at most max - 1 bytes taken; null at
  // the end of the file (the stored part then stands terminated in buffer).
  char* ReadLine(char* buffer, short max);
  // The same, with the length of the stored part in *length.
  char* ReadLine(char* buffer, short max, int* length);
  // The file's bytes from the read position that stand in the read buffer
  // (their count in *count; null when there are none), for a reader that
  // parses them in place and then passes over what it took with Skip.
  const unsigned char* Buffered(int32_t* count) const {
    const int32_t end = m_bufEnd < m_fileLength ? m_bufEnd : m_fileLength;
    if (!m_buffer || m_readPos < m_bufStart || m_readPos >= end) {
      *count = 0;
      return nullptr;
    }
    *count = end - m_readPos;
    return m_buffer + (m_readPos - m_bufStart);
  }
  // The n bytes from the read position where they stand in the read
  // buffer (read in first, the buffer grown for them as Read grows it),
  // the position moved past them, as Read of n bytes leaves it; null when
  // the file does not hold them all (the position then where Read would
  // leave it). Valid until the next read.
  const unsigned char* ReadInPlace(uint32_t n);
  // `request` stands as the last request, as a Read or ReadLine of the
  // bytes leaves it.
  void Skip(int32_t n, uint32_t request = 1) {
    m_readPos += n;
    m_lastRequest = request;
  }
  // The bytes up to and including the next zero byte: the text stands in
  // out (at most max - 1 bytes kept, the rest consumed); 1, or 0 when the
  // file ends first.
  int ReadZeroText(char* out, uint32_t max);

  int WriteBlock(const void* data, uint32_t n);
  // Room for n bytes (at most the block size) at the end of the write buffer, to be
  // filled by the caller: what WriteBlock of n bytes would do (the same
  // flush first when they do not fit), without copying them. Null when the
  // flush fails or n is larger than the buffer.
  // The room may be written up to CWriteBuffer::kSlack bytes past its end.
  char* WriteRoom(uint32_t n) {
    FillPending();
    if (char* at = m_writeBuffer->Extend(n)) return at;
    return WriteRoomAfterFlush(n);
  }
  // Room for n bytes when they fit in the block, else null (nothing
  // flushed), leaving a pending fill pending: for its owner, whose earlier
  // bytes it fills (a flush, which WriteRoom may make, runs it first).
  char* RoomInBlock(uint32_t n) { return m_writeBuffer->Extend(n); }
  // The last n bytes of the latest room were not filled: they are not written.
  void GiveBackRoom(uint32_t n) { m_writeBuffer->GiveBack(n); }
  // All the room left in the write buffer, at least n bytes (at most the
  // block size; the same flush first as WriteRoom(n) when they do not fit):
  // *got bytes counted as appended, of which a writer of many small pieces
  // fills what it needs and gives back the rest. The room may be written up
  // to CWriteBuffer::kSlack bytes past its end. Null when the flush fails
  // or n is larger than the buffer.
  char* WriteRoomAll(uint32_t n, uint32_t* got) {
    FillPending();
    if (m_writeBuffer->Left() < n && !WriteRoomAfterFlush(0)) return nullptr;
    if (m_writeBuffer->Left() < n) return nullptr;
    *got = m_writeBuffer->Left();
    return m_writeBuffer->Extend(*got);
  }
  // A writer that leaves the last bytes of what it put into the write
  // buffer to be filled a little later (a record's CRC, read back once the
  // record's stores have reached the cache) names what fills them: it runs
  // before anything else is put into the buffer or the buffer is written,
  // and at the writer's ClearPending. One at a time; a new one runs the old.
  using PendingFill = void (*)(void* owner);
  void SetPending(PendingFill fill, void* owner) {
    FillPending();
    m_pendingFill = fill;
    m_pendingOwner = owner;
  }
  // Whether CrcBehind may be used: the file writes behind, to the file.
  bool CrcsBehind() const { return m_writeBehind && !m_memory; }
  // A record put in the latest room whose last two bytes are the DWG CRC of
  // the length bytes before them: the helper thread that writes its block
  // fills the CRC first (a flush in place fills it on this thread). 0 when
  // the mark cannot be kept: the caller fills the CRC.
  bool CrcBehind(const char* record, uint32_t length) {
    return m_writeBuffer->MarkCrc(uint32_t(record - m_writeBuffer->GetData()), length);
  }
  // The owner of the pending fill has run it itself (it is about to write
  // again): dropped without running.
  void DropPending() { m_pendingFill = nullptr; }
  void FillPending() {
    if (__builtin_expect(m_pendingFill != nullptr, 0)) {
      const PendingFill fill = m_pendingFill;
      m_pendingFill = nullptr;
      fill(m_pendingOwner);
    }
  }
  bool Write(const void* data, UINT n) override;
  void WriteString(const char* text);
  int FlushWrite();
  // Writes go into memory instead of the file: each flush appends the
  // bytes written since the last to *pieces, in order (records encoded
  // before the file they belong in exists). Null writes to the file again.
  void WriteIntoMemory(std::vector<std::vector<unsigned char>>* pieces) { m_memory = pieces; }
  // Full blocks from now on written by a helper thread while the next ones
  // fill, when the process has two processors or more (else as before):
  // for a file that is only written, sequentially apart from Seek. Each
  // full block written is started toward the disk at once, so that the
  // flush of a save waits only for its last ones rather than for the whole
  // file; the bytes of FlushWrite are not (the save's commit flushes them
  // at once: a start there is a call more with nothing left to overlap).
  void WriteBehind();

  LONG Seek(LONG offset, UINT from) override;

  // The drawing's version word and, right behind it, the flag that the R12
  // drawing sets while it is in the entities section.
  char m_version[6];
  unsigned char m_inEntities;
  unsigned char m_trailer[128];  // the DWG R12 opener's trailer block

  int32_t BufferSize() const { return m_bufSize; }
  // A read buffer of `size` bytes (never more than the file holds) for a
  // reader that goes through a large file in order: a read call for every
  // 20 KiB costs the kernel a call and a seek each. What stood buffered is
  // read again. 1, or 0 when the buffer cannot be had.
  int ReserveReadBuffer(int32_t size);
  int32_t BufferStart() const { return m_bufStart; }
  int32_t BufferEnd() const { return m_bufEnd; }
  uint32_t LastRequest() const { return m_lastRequest; }

 protected:
  // The buffer holds the read position (and n more bytes when the file has them).
  int EnsureBuffered(uint32_t n);
  int FillBuffer();
  char* WriteRoomAfterFlush(uint32_t n);
  // The full block out (to the helper when writing behind); 1, or 0.
  int FlushFull();
  // Waits for the block the helper is writing: 0 when a write behind failed.
  int WaitBehind();
  int GrowBuffer(int32_t size);
  void FreeBuffer();

  int32_t m_bufStart = 0;
  int32_t m_bufEnd = 0;
  int32_t m_readPos = 0;
  uint32_t m_lastRequest = 0;
  unsigned char* m_buffer = nullptr;
  HGLOBAL m_bufHandle = nullptr;
  int32_t m_fileLength = 0;
  int32_t m_bufSize = kFirstBufferSize;
  CWriteBuffer* m_writeBuffer;
  class CBlockWriter;
  CBlockWriter* m_behind = nullptr;  // the helper, from the first full block on
  size_t m_queued = 0;               // blocks handed to it, not yet written (its lock)
  bool m_behindOk = true;            // every one of them written whole (its lock)
  // Writing behind: the blocks that take turns, m_writeBuffer the one at
  // m_blockAt, the others filled and waiting for the helper, or free.
  // Four: the helper's slow writes (the disk's queue full) pass while the
  // caller fills the next blocks, instead of stopping it at each one.
  enum : size_t { kBlocksInFlight = 4 };
  std::vector<CWriteBuffer*> m_blocks;
  size_t m_blockAt = 0;
  bool m_writeBehind = false;
  bool m_writeOut = false;  // each full block written started toward the disk (WriteBehind)
  PendingFill m_pendingFill = nullptr;
  void* m_pendingOwner = nullptr;
  std::vector<std::vector<unsigned char>>* m_memory = nullptr;

 private:
  // n bytes to the file, or to memory (WriteIntoMemory): 1, or 0.
  int Put(const void* data, uint32_t n);
  // The bytes written so far started toward the disk, for a file that
  // writes out (WriteBehind).
  void StartOut();
};

// The R13 form: reads DWG R13 object records.
class CR13DrawingFile : public CDrawingFile {
 public:
  CR13DrawingFile() = default;
  ~CR13DrawingFile() override = default;
  // The next object record (size word, data, CRC) in a new block that the
  // caller frees with delete[]; null when there is none. A record cut short
  // by the end of the file is refused with the record-error flag set.
  unsigned char* ReadObjectRecord();
  int32_t m_recordError = 0;
};
