#include "engine/dxf/bitwriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/dxf/dxf_codes.h"
#include "engine/dxf/dxf_internal.h"

// Cleared once, so that every byte of the window is defined when a word
// read covers bytes not yet written.
CRweBitWriter::CRweBitWriter()
    : window_(new uint8_t[kWindowSize]()), reals_(new (std::nothrow) RealMemo[size_t(1) << kRealMemoBits]()) {}

CRweBitWriter::~CRweBitWriter() {
  Finish();
  delete[] window_;
  delete[] spare_;
  delete[] reals_;
}

void CRweBitWriter::Reset(int fd) {
  Finish();
  memo_.length = 0;
  fd_ = fd;
  fill_ = 0;
  written_ = 0;
  kicked_ = 0;
  failed_ = false;
  errno_ = 0;
  std::memset(window_, 0, 8);
}

uint32_t RWE_WriteFile(int fd, const void* buffer, uint32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t r = ::write(fd, p + done, count - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r == 0) errno = ENOSPC;
      break;
    }
    done += uint32_t(r);
  }
  return done;
}

void CRweBitWriter::WriteOut(const uint8_t* bytes, uint32_t count) {
  uint32_t done = 0;
  if (!failed_ && count > 0) {
    done = RWE_WriteFile(fd_, bytes, count);
    if (done < count) {
      failed_ = true;
      errno_ = errno;
    }
  }
  written_ += done;
  // The disk starts on every few megabytes written while the rest is still
  // being formatted, so that the flush of the save finds little left to
  // wait for. Only a start: errors are the final flush's to report.
  if (!failed_ && written_ - kicked_ >= kKickBytes) {
    ::sync_file_range(fd_, off64_t(kicked_), off64_t(written_ - kicked_), SYNC_FILE_RANGE_WRITE);
    kicked_ = written_;
  }
}

bool CRweBitWriter::Flush() {
  if (!helper_.joinable()) {
    WriteOut(window_, fill_);
    fill_ = 0;
    return !failed_;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  TakeBack(lock);
  if (!failed_ && fill_ > 0) {
    job_ = window_;
    jobBytes_ = fill_;
    taken_ = false;
    std::swap(window_, spare_);
    wake_.notify_one();
  }
  fill_ = 0;
  return !failed_;
}

void CRweBitWriter::TakeBack(std::unique_lock<std::mutex>& lock) {
  // A window the helper has not begun to write (its processor busy with
  // other work) is written here, so that the save never waits for the
  // helper to be given a processor; one it is writing is waited for.
  if (job_ && !taken_) {
    const uint8_t* bytes = job_;
    const uint32_t count = jobBytes_;
    job_ = nullptr;
    lock.unlock();
    WriteOut(bytes, count);
    lock.lock();
    return;
  }
  done_.wait(lock, [this] { return job_ == nullptr; });
}

void CRweBitWriter::Helper() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return (job_ != nullptr && !taken_) || stop_; });
    if (!job_) return;  // stopped, nothing left
    taken_ = true;
    const uint8_t* bytes = job_;
    const uint32_t count = jobBytes_;
    lock.unlock();
    WriteOut(bytes, count);
    lock.lock();
    job_ = nullptr;
    done_.notify_one();
  }
}

void CRweBitWriter::WriteBehind() {
  if (helper_.joinable() || RWE_DxfReadThreads() < 2) return;
  if (!spare_) spare_ = new (std::nothrow) uint8_t[kWindowSize]();
  if (!spare_) return;
  stop_ = false;
  job_ = nullptr;
  taken_ = false;
  try {
    helper_ = std::thread(&CRweBitWriter::Helper, this);
  } catch (...) {
    // No thread: every write stays the caller's.
  }
}

bool CRweBitWriter::Finish() {
  if (helper_.joinable()) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      TakeBack(lock);
      stop_ = true;
      wake_.notify_one();
    }
    helper_.join();
  }
  return !failed_;
}

inline void CRweBitWriter::Room(uint32_t bytes) {
  if (fill_ + bytes > kWindowSize) Flush();
}

void CRweBitWriter::PutBytes(const void* p, uint32_t n) {
  Room(n);
  std::memcpy(window_ + fill_, p, n);
  fill_ += n;
}

void CRweBitWriter::PutLine(const char* text, uint32_t n) {
  Room(n + 2);
  std::memcpy(window_ + fill_, text, n);
  fill_ += n;
  window_[fill_++] = '\r';
  window_[fill_++] = '\n';
}

void CRweBitWriter::PutBinarySentinel() {
  static const char kSentinel[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ',  'B',  'i', 'n',
                                     'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 26,  0};
  PutBytes(kSentinel, 22);
}

// --- ASCII: every value is a line of text ending in CR LF ---

void CRweBitWriter::PutAsciiInt(int64_t value) {
  // The codes' lines are made once: every group starts with one.
  if (value >= 0 && value < 1072) {
    if (fill_ + 8 > kWindowSize) Flush();
    std::memcpy(window_ + fill_, kRweDxfCodeLines.text[value], 8);  // 8 bytes, the line's length counts
    fill_ += kRweDxfCodeLines.length[value];
    return;
  }
  char buf[32];
  int n = RWE_FormatInt(value, buf);
  PutLine(buf, uint32_t(n));
}

uint8_t* CRweBitWriter::MakeRealLine(uint8_t* p, double v, RealMemo* m) {
  int n = RWE_FormatDxfRealShort(v, reinterpret_cast<char*>(p));
  if (!n) n = RWE_FormatDxfReal(v, reinterpret_cast<char*>(p));
  n += 2;
  p[n - 2] = '\r';
  p[n - 1] = '\n';
  if (m && n <= int(sizeof m->line)) {
    std::memcpy(&m->bits, &v, 8);
    m->length = uint8_t(n);
    std::memcpy(m->line, p, sizeof m->line);
  }
  return p + n;
}

void CRweBitWriter::PutAsciiReal(double value) {
  char buf[420];
  int n = RWE_FormatDxfReal(value, buf);
  PutLine(buf, uint32_t(n));
}

void CRweBitWriter::PutAsciiLine(const char* text) { PutText(text, false); }

void CRweBitWriter::PutAsciiChunk(const uint8_t* bytes, int count) {
  if (count < 0 || !bytes) count = 0;
  static const char kHex[] = "0123456789ABCDEF";
  if (uint32_t(count) * 2 + 2 > kWindowSize) {
    for (int i = 0; i < count; ++i) {
      Room(2);
      window_[fill_++] = uint8_t(kHex[bytes[i] >> 4]);
      window_[fill_++] = uint8_t(kHex[bytes[i] & 15]);
    }
    Room(2);
  } else {
    Room(uint32_t(count) * 2 + 2);
    for (int i = 0; i < count; ++i) {
      window_[fill_++] = uint8_t(kHex[bytes[i] >> 4]);
      window_[fill_++] = uint8_t(kHex[bytes[i] & 15]);
    }
  }
  window_[fill_++] = '\r';
  window_[fill_++] = '\n';
}

void CRweBitWriter::PutAsciiHandle(uint64_t handle) { PutHandle(handle, false); }

// --- binary: a code is two bytes, a value has the width of its code's kind ---

void CRweBitWriter::PutBinaryCode(int code) {
  code_ = code;
  if (fill_ + 2 > kWindowSize) Flush();
  window_[fill_] = uint8_t(code & 0xFF);
  window_[fill_ + 1] = uint8_t((code >> 8) & 0xFF);
  fill_ += 2;
}

void CRweBitWriter::PutBinaryString(const char* text) { PutText(text, true); }

void CRweBitWriter::PutBinaryChunk(const uint8_t* bytes, int count) {
  if (count < 0 || !bytes) count = 0;
  // The length is one byte: longer data continues in further groups of
  // the same code.
  int code = code_;
  int at = 0;
  do {
    int n = count - at > 255 ? 255 : count - at;
    Room(uint32_t(n + 1));
    window_[fill_++] = uint8_t(n);
    std::memcpy(window_ + fill_, bytes + at, size_t(n));
    fill_ += uint32_t(n);
    at += n;
    if (at < count) PutBinaryCode(code);
  } while (at < count);
}

void CRweBitWriter::PutBinaryHandle(uint64_t handle) { PutHandle(handle, true); }

void CRweBitWriter::PutBinaryByte(int value) {
  uint8_t b = uint8_t(value);
  PutBytes(&b, 1);
}

void CRweBitWriter::PutBinaryShort(int value) {
  uint8_t b[2] = {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)};
  PutBytes(b, 2);
}

void CRweBitWriter::PutBinaryLong(int32_t value) {
  uint32_t u = uint32_t(value);
  uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  PutBytes(b, 4);
}

void CRweBitWriter::PutBinaryReal(double value) {
  if (fill_ + 8 > kWindowSize) Flush();
  std::memcpy(window_ + fill_, &value, 8);  // the host is little-endian, as the format
  fill_ += 8;
}

void CRweBitWriter::PutBinaryInteger(int64_t value) {
  switch (RWE_DxfKindOf(code_)) {
    case RWE_DXF_INT8: PutBinaryByte(int(value)); return;
    case RWE_DXF_INT16: PutBinaryShort(int(value)); return;
    case RWE_DXF_INT32: PutBinaryLong(int32_t(value)); return;
    case RWE_DXF_INT64: {
      uint8_t b[8];
      for (int i = 0; i < 8; ++i) b[i] = uint8_t((uint64_t(value) >> (8 * i)) & 0xFF);
      PutBytes(b, 8);
      return;
    }
    case RWE_DXF_REAL: PutBinaryReal(double(value)); return;
    default: {  // a code of text kind: the decimal text
      char buf[32];
      int n = RWE_FormatInt(value, buf);
      buf[n++] = 0;
      PutBytes(buf, uint32_t(n));
      return;
    }
  }
}

void CRweBitWriter::PutBinaryNumber(double value) {
  RWE_DXF_VALUE kind = RWE_DxfKindOf(code_);
  if (kind == RWE_DXF_REAL) {
    PutBinaryReal(value);
    return;
  }
  if (kind != RWE_DXF_TEXT && kind != RWE_DXF_CHUNK) {
    double v = value != value ? 0.0 : value;
    PutBinaryInteger(v > 9.0e18 ? INT64_MAX : v < -9.0e18 ? INT64_MIN : int64_t(v));
    return;
  }
  char buf[420];
  int n = RWE_FormatDxfReal(value, buf);
  buf[n++] = 0;
  PutBytes(buf, uint32_t(n));
}

// --- what both forms share ---

void CRweBitWriter::PutText(const char* text, bool binary) {
  if (!text) text = "";
  size_t n = std::strlen(text);
  uint32_t extra = binary ? 1 : 2;
  if (n + extra <= kWindowSize) {
    Room(uint32_t(n + extra));
    uint8_t* o = window_ + fill_;
    std::memcpy(o, text, n);
    // Eight bytes at a time, only a byte below 14 is looked at again (CR
    // and LF become blanks).
    // Binary text is its bytes as they are.
    size_t i = binary ? n : 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, o + i, 8);
      if (((w - 0x0E0E0E0E0E0E0E0EULL) & ~w & 0x8080808080808080ULL) == 0) continue;
      for (size_t k = i; k < i + 8; ++k)
        if (o[k] == '\r' || o[k] == '\n') o[k] = ' ';
    }
    if (i < n && fill_ + i + 8 <= kWindowSize) {
      // The last bytes in one word too, the bytes beyond the text left out
      // of the test (the window's own bytes, read only).
      uint64_t w;
      std::memcpy(&w, o + i, 8);
      uint64_t mine = ~uint64_t(0) >> (8 * (8 - (n - i)));
      if ((((w - 0x0E0E0E0E0E0E0E0EULL) & ~w & 0x8080808080808080ULL) & mine) == 0) i = n;
    }
    for (; i < n; ++i)
      if (o[i] == '\r' || o[i] == '\n') o[i] = ' ';
    fill_ += uint32_t(n);
  } else {
    // Longer than the window: written in window-sized pieces.
    for (size_t i = 0; i < n; ++i) {
      if (fill_ == kWindowSize) Flush();
      char c = text[i];
      window_[fill_++] = uint8_t(!binary && (c == '\r' || c == '\n') ? ' ' : c);
    }
    Room(extra);
  }
  if (binary) {
    window_[fill_++] = 0;
  } else {
    window_[fill_++] = '\r';
    window_[fill_++] = '\n';
  }
}

void CRweBitWriter::PutHandle(uint64_t handle, bool binary) {
  // Sixteen digits at most and the line end, formatted in place.
  Room(18);
  fill_ += uint32_t(RWE_FormatHandle(handle, reinterpret_cast<char*>(window_ + fill_)));
  if (binary) {
    window_[fill_++] = 0;
  } else {
    window_[fill_++] = '\r';
    window_[fill_++] = '\n';
  }
}

namespace {
// The file a save replaces is let go by a thread of its own where the
// process may use two processors or more: its pages are freed as its last
// reference goes (some 5 ms a 40 MB file on tmpfs, as long again on a disk
// for its blocks), and the save need not wait for that. One such thread at a
// time; the next save, and the library's end, wait for it.
class RWE_OldFileRelease {
 public:
  ~RWE_OldFileRelease() { Wait(); }
  // Holds the file at path while it is replaced; -1 when it is left to the
  // rename (one processor, or no such file). A path reference only: the
  // file is not opened, so a device or a pipe there is not touched.
  int Hold(const char* path) {
    if (RWE_DxfReadThreads() < 2) return -1;
    return ::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  }
  void Release(int fd) {
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) thread_.join();
    try {
      thread_ = std::thread([fd] { ::close(fd); });
    } catch (...) {
      ::close(fd);
    }
  }
  void Wait() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::thread thread_;
};
RWE_OldFileRelease g_oldFileRelease;
}  // namespace

void RWE_SafeOutput::WaitForReleases() { g_oldFileRelease.Wait(); }

RWE_SafeOutput::~RWE_SafeOutput() { Abandon(); }

bool RWE_SafeOutput::Create(const char* path) {
  Abandon();
  if (!path || !*path) return false;
  path_ = path;
  for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
    std::string tmpl = path_ + ".XXXXXX";
    std::string buf = tmpl;
    fd_ = ::mkstemp(&buf[0]);
    if (fd_ >= 0)
      temp_ = buf;
    else if (errno != EEXIST)
      break;
  }
  if (fd_ < 0) return false;
  // The new file gets the permissions of an ordinary created file.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  return true;
}

bool RWE_SafeOutput::Commit() {
  if (fd_ < 0) return false;
  errno_ = 0;
  bool ok = ::fsync(fd_) == 0;
  if (!ok) errno_ = errno;
  if (::close(fd_) != 0 && ok) {
    ok = false;
    errno_ = errno;
  }
  fd_ = -1;
  const int old = ok ? g_oldFileRelease.Hold(path_.c_str()) : -1;
  if (ok && ::rename(temp_.c_str(), path_.c_str()) != 0) {
    ok = false;
    errno_ = errno;
  }
  g_oldFileRelease.Release(old);
  if (!ok) ::unlink(temp_.c_str());
  temp_.clear();
  return ok;
}

void RWE_SafeOutput::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}
