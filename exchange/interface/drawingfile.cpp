#include "exchange/interface/drawingfile.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "exchange/interface/bitreader.h"
#include "platform/base/bytes.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/lfile.h"
#include "platform/kernel/memory.h"

// The helper thread of the files that write behind, started at the first
// one and kept for the process (a save does not pay for a thread, nor for
// the faults of new blocks: the spare blocks of a file go back to it when
// the file ends and serve the next). It writes the blocks handed over by
// Start in order and sleeps while there are none. Start does not wait:
// WaitRoom waits until fewer than n of a file's blocks are left to write.
class CDrawingFile::CBlockWriter {
 public:
  // Null when no thread can be had.
  static CBlockWriter* Get() {
    // Never destroyed: a file that ends during the process's exit still
    // finds it.
    static CBlockWriter* const writer = Make();
    // A child forked from this process has no such thread: its files write
    // in place (their blocks would wait for a helper that is not there).
    return writer && writer->m_process == getpid() ? writer : nullptr;
  }
  void Start(CDrawingFile* file, CWriteBuffer* block) {
    bool wake;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      wake = m_queue.empty();
      m_queue.push_back({file, block});
      ++file->m_queued;
    }
    // A helper with blocks still to write looks at the queue again itself.
    if (wake) m_changed.notify_all();
  }
  // Whether every block of the file so far was written whole.
  bool WaitRoom(CDrawingFile* file, size_t n) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [file, n] { return file->m_queued < n; });
    return file->m_behindOk;
  }
  // A free block of the size, or a new one (which may throw).
  CWriteBuffer* TakeBlock(uint32_t size) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (size_t i = 0; i < m_free.size(); ++i) {
        if (m_free[i]->Size() == size) {
          CWriteBuffer* block = m_free[i];
          m_free.erase(m_free.begin() + long(i));
          return block;
        }
      }
    }
    return new CWriteBuffer(size);
  }
  // Blocks no file writes any more, kept for the next (a file's spares).
  void GiveBack(CWriteBuffer* block) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_free.size() < kBlocksInFlight) {
        block->Reset();
        m_free.push_back(block);
        return;
      }
    }
    delete block;
  }

 private:
  struct Job {
    CDrawingFile* file;
    CWriteBuffer* block;
  };
  CBlockWriter() : m_process(getpid()) {
    std::thread([this] { Run(); }).detach();
  }
  static CBlockWriter* Make() {
    try {
      return new CBlockWriter;
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  void Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return !m_queue.empty(); });
      // It stays in the queue, its file's count not yet lowered, until it is written.
      const Job job = m_queue.front();
      const HFILE handle = job.file->GetHandle();
      lock.unlock();
      job.block->FillCrcs();
      const uint32_t n = uint32_t(job.block->GetCount());
      const bool ok = _lwrite(handle, job.block->GetData(), n) == n;
      // The disk takes it while the next block fills (a hint: the flush
      // at the end reports what failed).
      if (ok) kernel::StartWriteOut(handle);
      lock.lock();
      job.file->m_behindOk = job.file->m_behindOk && ok;
      --job.file->m_queued;
      m_queue.pop_front();
      m_changed.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  const pid_t m_process;              // the process the thread runs in
  std::deque<Job> m_queue;            // the first is being written
  std::vector<CWriteBuffer*> m_free;  // spare blocks of files that ended
};

CWriteBuffer::CWriteBuffer(uint32_t size) : m_size(size), m_data(new char[size + kSlack]) {}

CWriteBuffer::~CWriteBuffer() {
  delete[] m_data;
  delete[] m_crcs;
}

bool CWriteBuffer::GrowCrcs() {
  const uint32_t room = m_crcRoom ? m_crcRoom * 2 : 4096;
  CrcMark* grown = new (std::nothrow) CrcMark[room];
  if (!grown) return false;
  if (m_crcCount) std::memcpy(grown, m_crcs, m_crcCount * sizeof(CrcMark));
  delete[] m_crcs;
  m_crcs = grown;
  m_crcRoom = room;
  return true;
}

void CWriteBuffer::FillCrcs() {
  unsigned char* const data = reinterpret_cast<unsigned char*>(m_data);
  // The block has slack behind its bytes: 16 are readable from each record.
  const KDW_DwgCrcFiller fill = KDW_DwgRecordCrcFiller();
  for (uint32_t i = 0; i < m_crcCount; ++i) {
    const CrcMark& m = m_crcs[i];
    if (m.length - 2 <= 65535 - 2)
      fill(data + m.offset, m.length);
    else
      KDW_DwgCrcFill(data + m.offset, m.length);
  }
  m_crcCount = 0;
}

int CWriteBuffer::Append(const void* bytes, uint32_t n) {
  if (n > m_size - uint32_t(m_count)) return 0;
  std::memcpy(m_data + m_count, bytes, n);
  m_count += static_cast<int32_t>(n);
  return 1;
}

CDrawingFile::CDrawingFile(uint32_t writeBlock) : m_writeBuffer(new CWriteBuffer(writeBlock)) {
  std::memset(m_version, 0, sizeof m_version);
  m_inEntities = 0;
  std::memset(m_trailer, 0, sizeof m_trailer);
}

CDrawingFile::~CDrawingFile() {
  WaitBehind();
  FreeBuffer();
  // The first of the ring is the file's own block; the others go back.
  delete (m_blocks.empty() ? m_writeBuffer : m_blocks[0]);
  for (size_t i = 1; i < m_blocks.size(); ++i) m_behind->GiveBack(m_blocks[i]);
}

void CDrawingFile::WriteBehind() {
  m_writeBehind = kernel::ProcessorCount() >= 2;
  m_writeOut = true;
}

int CDrawingFile::WaitBehind() { return m_behind ? (m_behind->WaitRoom(this, 1) ? 1 : 0) : 1; }

int CDrawingFile::FlushFull() {
  if (m_memory) return FlushWrite();  // bytes kept in memory go there in order
  if (!m_writeBehind) {
    if (!FlushWrite()) return 0;
    StartOut();
    return 1;
  }
  FillPending();
  const int32_t n = m_writeBuffer->GetCount();
  if (n == 0) return 1;
  if (!m_behind) {
    CBlockWriter* const writer = CBlockWriter::Get();
    try {
      if (!writer) throw std::bad_alloc();
      m_blocks.reserve(kBlocksInFlight);
      m_blocks.push_back(m_writeBuffer);
      while (m_blocks.size() < kBlocksInFlight) m_blocks.push_back(writer->TakeBlock(m_writeBuffer->Size()));
    } catch (const std::exception&) {
      // No memory or no thread: the blocks are written in place.
      for (size_t i = 1; i < m_blocks.size(); ++i) writer->GiveBack(m_blocks[i]);
      m_blocks.clear();
      m_writeBehind = false;
      return FlushWrite();
    }
    m_behind = writer;
  }
  m_behind->Start(this, m_writeBuffer);
  // The ring's next block is free once fewer than all of them wait.
  m_blockAt = (m_blockAt + 1) % m_blocks.size();
  const bool ok = m_behind->WaitRoom(this, m_blocks.size());
  m_writeBuffer = m_blocks[m_blockAt];
  m_writeBuffer->Reset();
  return ok ? 1 : 0;
}

void CDrawingFile::FreeBuffer() {
  if (m_bufHandle) {
    GlobalUnlock(m_bufHandle);
    GlobalFree(m_bufHandle);
  }
  m_bufHandle = nullptr;
  m_buffer = nullptr;
}

int CDrawingFile::GrowBuffer(int32_t size) {
  FreeBuffer();
  m_bufSize = size;
  m_bufHandle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<size_t>(size));
  if (!m_bufHandle) return 0;
  m_buffer = static_cast<unsigned char*>(GlobalLock(m_bufHandle));
  if (!m_buffer) {
    GlobalFree(m_bufHandle);
    m_bufHandle = nullptr;
    return 0;
  }
  // The old contents are gone: nothing stands buffered now.
  m_bufEnd = m_bufStart;
  return 1;
}

int CDrawingFile::ReserveReadBuffer(int32_t size) {
  const int64_t want = std::min<int64_t>(size, int64_t(m_fileLength) + 1);
  if (!m_buffer || want <= m_bufSize) return 1;
  return GrowBuffer(int32_t(want));
}

LONG CDrawingFile::Seek(LONG offset, UINT from) {
  // A failed write behind fails the next flush.
  WaitBehind();
  return kadwix::CFile::Seek(offset, from);
}

int CDrawingFile::Open(const char* name, UINT flags) {
  if (!kadwix::CFile::Open(name, flags)) return 0;
  m_bufStart = m_bufEnd = m_readPos = 0;
  // Positions are 32-bit signed: larger files are not drawings we read.
  int32_t len = GetFileLength();
  if (len < 0) {
    CloseFile();
    return 0;
  }
  m_fileLength = len;
  return GrowBuffer(m_bufSize);
}

int CDrawingFile::Create(const char* name) { return kadwix::CFile::Open(name, modeCreate | modeWrite) ? 1 : 0; }

int CDrawingFile::CloseFile() {
  FillPending();
  WaitBehind();
  try {
    Close();
  } catch (const CFileException&) {
  }
  return 1;
}

HFILE CDrawingFile::GetHandle() const { return m_hFile ? HandleToHfile(m_hFile) : HFILE_ERROR; }

int32_t CDrawingFile::GetFileLength() {
  WaitBehind();
  try {
    uint64_t len = kadwix::CFile::GetLength();
    return len > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(len);
  } catch (const CFileException&) {
    return -1;
  }
}

int CDrawingFile::FillBuffer() {
  if (!m_buffer || m_bufStart < 0) return 0;
  try {
    Seek(m_bufStart, begin);
  } catch (const CFileException&) {
    return 0;
  }
  UINT got = _lread(GetHandle(), m_buffer, static_cast<UINT>(m_bufSize - 1));
  if (got == static_cast<UINT>(HFILE_ERROR)) return 0;
  m_bufEnd = m_bufStart + static_cast<int32_t>(got);
  return 1;
}

int CDrawingFile::EnsureBuffered(uint32_t n) {
  if (m_bufStart <= m_readPos && int64_t(m_readPos) + n < int64_t(m_bufEnd)) return 1;
  m_bufStart = m_readPos;
  return FillBuffer();
}

int CDrawingFile::Read(void* out, uint32_t n) {
  const int32_t from = m_readPos;
  if (const unsigned char* in = ReadInPlace(n)) {
    std::memcpy(out, in, n);
    return 1;
  }
  // Fewer bytes than asked for, where the read ended: they stand buffered.
  const int32_t took = m_readPos - from;
  if (took <= 0) return 0;
  std::memcpy(out, m_buffer + (from - m_bufStart), static_cast<size_t>(took));
  return 1;
}

const unsigned char* CDrawingFile::ReadInPlace(uint32_t n) {
  m_lastRequest = n;
  if (m_readPos < 0 || m_readPos >= m_fileLength) return nullptr;
  if (n >= uint32_t(m_bufSize)) {
    // Grown for the request, but never beyond what the file still holds.
    const int64_t want = std::min<int64_t>(n, int64_t(m_fileLength) - m_readPos) + 1;
    if (want > m_bufSize && !GrowBuffer(static_cast<int32_t>(want))) return nullptr;
  }
  if (!m_buffer || !EnsureBuffered(n)) return nullptr;
  const int64_t avail = int64_t(m_bufEnd) - m_readPos;
  if (avail <= 0) return nullptr;  // the file is shorter than when it was opened
  const unsigned char* at = m_buffer + (m_readPos - m_bufStart);
  const uint32_t take = static_cast<uint32_t>(std::min<int64_t>(n, avail));
  m_readPos += static_cast<int32_t>(take);
  return take == n ? at : nullptr;
}

int32_t CDrawingFile::Tell() {
  try {
    return Seek(0, current);
  } catch (const CFileException&) {
    return -1;
  }
}

int CDrawingFile::Rewind() {
  try {
    if (Seek(0, begin) < 0) return 0;
  } catch (const CFileException&) {
    return 0;
  }
  m_readPos = 0;
  return 1;
}

int CDrawingFile::SeekEnd() {
  try {
    return Seek(0, end) >= 0 ? 1 : 0;
  } catch (const CFileException&) {
    return 0;
  }
}

char* CDrawingFile::ReadLine(char* buffer, short max) {
  int length;
  return ReadLine(buffer, max, &length);
}

char* CDrawingFile::ReadLine(char* buffer, short max, int* length) {
  int stored = 0;
  *length = 0;
  int taken = 0;
  const int limit = max - 1;
  m_lastRequest = 1;
  // Runs of bytes come straight from the read buffer; the result is that of
  // taking them one at a time with Read.
  while (taken < limit) {
    if (m_readPos < 0 || m_readPos >= m_fileLength) {
      buffer[stored] = 0;
      *length = stored;
      return nullptr;
    }
    if (!(m_bufStart <= m_readPos && m_readPos < m_bufEnd)) {
      m_bufStart = m_readPos;
      if (!m_buffer || !FillBuffer() || m_bufEnd <= m_readPos) {
        buffer[stored] = 0;
        *length = stored;
        return nullptr;
      }
    }
    const unsigned char* p = m_buffer + (m_readPos - m_bufStart);
    const int run = static_cast<int>(std::min<int64_t>(int64_t(m_bufEnd) - m_readPos, limit - taken));
    // Up to the LF (or the whole run) in one copy; the CRs in it then go.
    const void* lf = std::memchr(p, 10, static_cast<size_t>(run));
    const int seg = lf ? static_cast<int>(static_cast<const unsigned char*>(lf) - p) + 1 : run;
    std::memcpy(buffer + stored, p, static_cast<size_t>(seg));
    if (std::memchr(p, 13, static_cast<size_t>(seg))) {
      int kept = stored;
      for (int i = 0; i < seg; ++i)
        if (p[i] != 13) buffer[kept++] = static_cast<char>(p[i]);
      stored = kept;
    } else {
      stored += seg;
    }
    taken += seg;
    m_readPos += seg;
    if (lf) {
      buffer[stored] = 0;
      *length = stored;
      return buffer;
    }
  }
  if (max >= 1) buffer[stored] = 0;
  *length = stored;
  return stored > 0 ? buffer : nullptr;
}

int CDrawingFile::ReadZeroText(char* out, uint32_t max) {
  uint32_t kept = 0;
  m_lastRequest = 1;
  for (;;) {
    if (m_readPos < 0 || m_readPos >= m_fileLength) break;
    if (!(m_bufStart <= m_readPos && m_readPos < m_bufEnd)) {
      m_bufStart = m_readPos;
      if (!m_buffer || !FillBuffer() || m_bufEnd <= m_readPos) break;
    }
    const unsigned char* p = m_buffer + (m_readPos - m_bufStart);
    int32_t run = m_bufEnd - m_readPos;
    const void* zero = std::memchr(p, 0, static_cast<size_t>(run));
    int32_t take = zero ? static_cast<int32_t>(static_cast<const unsigned char*>(zero) - p) : run;
    uint32_t copy = std::min<uint32_t>(static_cast<uint32_t>(take), max > kept + 1 ? max - 1 - kept : 0);
    std::memcpy(out + kept, p, copy);
    kept += copy;
    m_readPos += take;
    if (zero) {
      ++m_readPos;
      out[kept] = 0;
      return 1;
    }
  }
  if (max > 0) out[kept] = 0;
  return 0;
}

int CDrawingFile::FlushWrite() {
  FillPending();
  if (!WaitBehind()) return 0;
  int32_t n = m_writeBuffer->GetCount();
  if (n == 0) return 1;
  m_writeBuffer->FillCrcs();
  if (!Put(m_writeBuffer->GetData(), uint32_t(n))) return 0;
  m_writeBuffer->Reset();
  return 1;
}

int CDrawingFile::Put(const void* data, uint32_t n) {
  if (m_memory) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    m_memory->emplace_back(p, p + n);
    return 1;
  }
  return _lwrite(GetHandle(), static_cast<const char*>(data), n) == n ? 1 : 0;
}

void CDrawingFile::StartOut() {
  // On its way to the disk while the next block fills (a hint: the flush
  // at the end reports what failed).
  if (m_writeOut) kernel::StartWriteOut(GetHandle());
}

int CDrawingFile::WriteBlock(const void* data, uint32_t n) {
  FillPending();
  if (n > m_writeBuffer->Size()) {
    if (!FlushWrite() || !Put(data, n)) return 0;
    if (!m_memory) StartOut();
    return 1;
  }
  if (m_writeBuffer->Append(data, n)) return 1;
  if (!FlushFull()) return 0;
  return m_writeBuffer->Append(data, n);
}

char* CDrawingFile::WriteRoomAfterFlush(uint32_t n) {
  if (n > m_writeBuffer->Size()) return nullptr;
  if (!FlushFull()) return nullptr;
  return m_writeBuffer->Extend(n);
}

bool CDrawingFile::Write(const void* data, UINT n) { return WriteBlock(data, n) == 1; }

void CDrawingFile::WriteString(const char* text) {
  if (text) Write(text, static_cast<UINT>(std::strlen(text)));
}

unsigned char* CR13DrawingFile::ReadObjectRecord() {
  m_recordError = 0;
  for (;;) {
    unsigned char w4[4];
    int32_t at = m_readPos;
    // A record is at least its size word and CRC: fewer bytes hold none.
    if (at < 0 || int64_t(at) + 4 > m_fileLength) return nullptr;
    if (!Read(w4, 4)) return nullptr;
    m_readPos = at;
    uint32_t w = bytes::Reader(w4, 4).U32();
    if (w & 0x8000u) {
      int64_t size = int64_t(w >> 16) * 32768 + (w & 32767u);
      int64_t next = int64_t(at) + size + 6;
      if (next > m_fileLength) return nullptr;
      m_readPos = static_cast<int32_t>(next);
      continue;
    }
    uint32_t len = (w & 32767u) + 4;
    if (int64_t(at) + len > m_fileLength) {
      m_recordError = 1;
      return nullptr;
    }
    unsigned char* block = new (std::nothrow) unsigned char[len];
    if (!block) return nullptr;
    if (!Read(block, len)) {
      delete[] block;
      m_recordError = 1;
      return nullptr;
    }
    return block;
  }
}
