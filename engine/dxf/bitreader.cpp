#include "engine/dxf/bitreader.h"

#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/fastparse.h"

#include <emmintrin.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <thread>

namespace {

const char kInvalid[] = "Invalid dxf file";

// A decimal integer after optional blanks and sign, as the C run-time's atoi
// reads it, held in 64 bits without overflow.
int64_t ParseInt(const char* s, bool* any = nullptr) {
  while (*s == ' ' || *s == '\t') ++s;
  bool neg = false;
  if (*s == '-' || *s == '+') neg = (*s++ == '-');
  int64_t v = 0;
  bool digits = false;
  while (*s >= '0' && *s <= '9') {
    if (v < (int64_t(1) << 40)) v = v * 10 + (*s - '0');
    ++s;
    digits = true;
  }
  if (any) *any = digits;
  return neg ? -v : v;
}

// end: the text's terminating zero when the caller knows it, else null.
double ParseReal(const char* s, const char* end = nullptr) {
  while (*s == ' ' || *s == '\t') ++s;
  if (*s == '+') ++s;
  double v = 0.0;
  if (!end || end < s) end = s + std::strlen(s);
  auto r = std::from_chars(s, end, v, std::chars_format::general);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
  return v;
}

// A double kept within the range of an integer type before converting.
int64_t RealToInt(double d) {
  if (!(d > -9.0e18)) return d != d ? 0 : INT64_MIN;
  if (d >= 9.0e18) return INT64_MAX;
  return int64_t(d);
}

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t Le64(const uint8_t* p) { return uint64_t(Le32(p)) | (uint64_t(Le32(p + 4)) << 32); }

using namespace rwe_dxf_fast;

}  // namespace

constexpr CRweDxfCodePrefix kRweDxfCodePrefix;

bool CRweBitReader::generalOnly = false;
bool CRweBitReader::readAheadAnySize = false;
int CRweBitReader::windowsReadAhead = 0;
std::atomic<bool> CRweBitReader::helperHeld{false};
bool CRweBitReader::awaitHelper = false;

uint32_t RWE_ReadFile(int fd, void* buffer, uint32_t count, uint64_t position) {
  uint8_t* dest = static_cast<uint8_t*>(buffer);
  uint32_t got = 0;
  while (got < count) {
    ssize_t r = ::pread(fd, dest + got, size_t(count - got), off_t(position + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += uint32_t(r);
  }
  return got;
}

int64_t RWE_SetFilePointer(int fd, int64_t offset, int fromEnd) {
  return int64_t(::lseek(fd, off_t(offset), fromEnd ? SEEK_END : SEEK_SET));
}

// The helper that reads ahead: one request at a time. It sleeps on a
// condition until asked and never polls. The reader never waits for a
// request the helper has not begun: it takes such a request back and reads
// the bytes itself, so a helper that the system does not run soon (its
// processor busy with other work) costs the reader nothing; it waits only
// for a read already under way.
struct CRweBitReader::ReadAhead {
  enum : int { kIdle, kAsked, kReading, kDone, kQuit };
  std::thread thread;
  std::atomic<int> state{kIdle};
  std::mutex lock;
  std::condition_variable wake, doneWake;
  uint8_t* spare = nullptr;  // the buffer the helper fills
  int fd = -1;
  // Set by the reader before it asks, read by the helper once it has taken
  // the request.
  uint64_t from = 0;
  uint32_t want = 0, got = 0;

  void Run() {
    for (;;) {
      int s;
      {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [this, &s] {
          s = state.load(std::memory_order_acquire);
          return (s == kAsked && !helperHeld.load(std::memory_order_relaxed)) || s == kQuit;
        });
      }
      if (s == kQuit) return;
      // The reader may have taken the request back meanwhile.
      int asked = kAsked;
      if (!state.compare_exchange_strong(asked, kReading, std::memory_order_acq_rel)) continue;
      got = RWE_ReadFile(fd, spare, want, from);
      {
        std::lock_guard<std::mutex> hold(lock);
        state.store(kDone, std::memory_order_release);
      }
      doneWake.notify_one();
    }
  }
  // The reader's side: a new state, the helper woken.
  void Tell(int s) {
    {
      std::lock_guard<std::mutex> hold(lock);
      state.store(s, std::memory_order_release);
    }
    wake.notify_one();
  }
  // The reader takes back a request the helper has not begun; false when
  // it has (the read is under way or done).
  bool TakeBack() {
    int asked = kAsked;
    return state.compare_exchange_strong(asked, kIdle, std::memory_order_acq_rel);
  }
  // The reader waits for the read under way.
  void AwaitDone() {
    std::unique_lock<std::mutex> hold(lock);
    doneWake.wait(hold, [this] { return state.load(std::memory_order_acquire) == kDone; });
  }
};

CRweBitReader::CRweBitReader() = default;

CRweBitReader::~CRweBitReader() {
  StopReadAhead();
  delete[] buffer_;
}

void CRweBitReader::AttachFile(int fd) {
  StopReadAhead();
  fd_ = fd;
  mem_ = nullptr;
  int64_t end = RWE_SetFilePointer(fd, 0, 1);
  fileSize_ = end > 0 ? uint64_t(end) : 0;
  winStart_ = 0;
  filled_ = 0;
  cursor_ = 0;
  code_ = -1;
}

void CRweBitReader::AttachMemory(const uint8_t* data, size_t size) {
  StopReadAhead();
  fd_ = -1;
  mem_ = data;
  fileSize_ = size;
  winStart_ = 0;
  filled_ = 0;
  cursor_ = 0;
  code_ = -1;
}

void CRweBitReader::Detach() {
  StopReadAhead();
  delete[] buffer_;
  buffer_ = nullptr;
  window_ = nullptr;
  fd_ = -1;
  mem_ = nullptr;
  fileSize_ = 0;
  winStart_ = 0;
  filled_ = 0;
  cursor_ = 0;
  bitPtr_ = nullptr;
}

void CRweBitReader::AttachSame(const CRweBitReader& other) {
  StopReadAhead();
  fd_ = other.fd_;
  mem_ = other.mem_;
  fileSize_ = other.fileSize_;
  binary_ = other.binary_;
  codeWidth_ = other.codeWidth_;
  alloc_ = other.alloc_;
  allocCtx_ = other.allocCtx_;
  pool = other.pool;
  drawing = other.drawing;
  winStart_ = 0;
  filled_ = 0;
  cursor_ = 0;
  code_ = -1;
  kind_ = RWE_DxfKindOf(code_);
  pushed_ = nullptr;
  // The window is made here, on the thread that attaches, so that its
  // memory comes from what that thread's allocator has free.
  if (buffer_ && bufferSize_ != kPartBufferSize) {
    delete[] buffer_;
    buffer_ = nullptr;
  }
  bufferSize_ = kPartBufferSize;
  if (!buffer_) buffer_ = new uint8_t[bufferSize_ + 1 + kScanPad]();
  window_ = buffer_;
}

void CRweBitReader::ReleaseWindow() {
  StopReadAhead();
  delete[] buffer_;
  buffer_ = nullptr;
  window_ = nullptr;
  filled_ = 0;
  cursor_ = 0;
}

void CRweBitReader::StartReadAhead() {
  if (ahead_ || fd_ < 0 || mem_) return;
  // A small file takes few reloads: a thread would cost more than it saves.
  if (!readAheadAnySize && fileSize_ < 16 * uint64_t(kBufferSize)) return;
  if (RWE_DxfReadThreads() < 2) return;
  // Without memory or a thread the reader reads as before, by itself.
  ReadAhead* a = new (std::nothrow) ReadAhead;
  if (!a) return;
  a->spare = new (std::nothrow) uint8_t[kBufferSize + 1 + kScanPad]();
  a->fd = fd_;
  if (a->spare) {
    try {
      a->thread = std::thread([a] { a->Run(); });
    } catch (...) {
    }
  }
  if (!a->thread.joinable()) {
    delete[] a->spare;
    delete a;
    return;
  }
  ahead_ = a;
  if (window_) AskAhead();
}

void CRweBitReader::StopReadAhead() {
  if (!ahead_) return;
  if (ahead_->state.load() != ReadAhead::kIdle && !ahead_->TakeBack()) ahead_->AwaitDone();
  ahead_->Tell(ReadAhead::kQuit);
  ahead_->thread.join();
  delete[] ahead_->spare;
  delete ahead_;
  ahead_ = nullptr;
}

void CRweBitReader::AskAhead() {
  uint64_t end = winStart_ + filled_;
  if (end >= fileSize_) return;
  uint64_t from = end > kAheadOverlap ? end - kAheadOverlap : 0;
  uint64_t want = fileSize_ - from;
  if (want > bufferSize_) want = bufferSize_;
  ahead_->from = from;
  ahead_->want = uint32_t(want);
  ahead_->Tell(ReadAhead::kAsked);
}

bool CRweBitReader::FillReadBuffer(uint64_t pos) {
  if (!buffer_) {
    buffer_ = new uint8_t[bufferSize_ + 1 + kScanPad]();
    window_ = buffer_;
  }
  uint64_t want = pos < fileSize_ ? fileSize_ - pos : 0;
  if (want > bufferSize_) want = bufferSize_;
  if (ahead_ && ahead_->state.load(std::memory_order_relaxed) != ReadAhead::kIdle &&
      (awaitHelper || !ahead_->TakeBack())) {
    ReadAhead& a = *ahead_;
    a.AwaitDone();
    a.state.store(ReadAhead::kIdle, std::memory_order_relaxed);
    // The read ahead bytes serve when they were all there and the new
    // window starts in them: it holds what they have from there on, at
    // least the window less the overlap, or the rest of the file.
    const uint64_t end = a.from + a.got;
    if (want > 0 && a.got == a.want && pos >= a.from && pos < end &&
        (end - pos >= kBufferSize - kAheadOverlap || end == fileSize_)) {
      if (want > end - pos) want = end - pos;
      ++windowsReadAhead;
      std::swap(buffer_, a.spare);
      window_ = buffer_ + (pos - a.from);
      winStart_ = pos;
      filled_ = uint32_t(want);
      window_[filled_] = 0;
      AskAhead();
      return true;
    }
  }
  window_ = buffer_;
  uint32_t got = 0;
  if (mem_) {
    std::memcpy(window_, mem_ + pos, size_t(want));
    got = uint32_t(want);
  } else if (fd_ >= 0) {
    got = RWE_ReadFile(fd_, window_, uint32_t(want), pos);
  }
  winStart_ = pos;
  // A short read makes the file end here for the reader, so nothing past it
  // is taken as data.
  if (got < want) fileSize_ = pos + got;
  filled_ = got;
  window_[got] = 0;
  if (ahead_) AskAhead();
  return got > 0;
}

void CRweBitReader::Seek(uint64_t pos) {
  FillReadBuffer(pos);
  cursor_ = 0;
  bitPtr_ = window_;
  bitOffset_ = 0;
}

bool CRweBitReader::IsR12BinaryDxf() {
  if (!window_ || filled_ <= 50) return false;
  char text[8] = {0};
  uint32_t n = 0;
  while (n < 7 && 50 + n < filled_ && window_[50 + n]) {
    text[n] = char(window_[50 + n]);
    ++n;
  }
  if (RWE_StrCmpNoCase(text, "AC1009") != 0) return false;
  codeWidth_ = 1;
  return true;
}

// n bytes at the cursor, the window reloaded at them when they would cross
// its end; null (nothing consumed) when the file has fewer.
const uint8_t* CRweBitReader::Take(uint32_t n) {
  uint64_t pos = winStart_ + cursor_;
  if (pos + n > fileSize_) return nullptr;
  if (cursor_ + n > filled_) {
    FillReadBuffer(pos);
    cursor_ = 0;
    if (n > filled_) return nullptr;
  }
  const uint8_t* p = window_ + cursor_;
  cursor_ += n;
  return p;
}

// One token ended by the terminator (LF for lines, 0 for binary texts), made
// a zero-terminated text in place; a CR ends a line's text.
const char* CRweBitReader::ScanTerminated(uint8_t terminator) {
  // (Room in the filled part means the window exists.)
  if (cursor_ + kTextGuard < bufferSize_ && cursor_ + 32 <= filled_) {
    // The common short token: its terminator within 32 bytes of window,
    // most often within the first 16.
    uint8_t* base = window_ + cursor_;
    const __m128i t = _mm_set1_epi8(char(terminator)), crs = _mm_set1_epi8('\r');
    const bool line = terminator == '\n';
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base));
    unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, t)));
    unsigned c = line ? unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs))) : 0;
    if (!m) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 16));
      m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, t))) << 16;
      if (line) c |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs))) << 16;
    }
    if (m) {
      unsigned at = unsigned(__builtin_ctz(m));
      uint8_t* end = base + at;
      uint8_t* text = end;
      c &= (1u << at) - 1;  // a CR before the line end ends the text
      if (c) text = base + __builtin_ctz(c);
      *text = 0;
      *end = 0;
      tokenEnd_ = reinterpret_cast<const char*>(text);
      cursor_ += at + 1;
      return reinterpret_cast<const char*>(base);
    }
  }
  return ScanTerminatedSlow(terminator);
}

// The general case: window reloads, long tokens and the end of the data.
const char* CRweBitReader::ScanTerminatedSlow(uint8_t terminator) {
  if (!window_) return nullptr;
  if (cursor_ + kTextGuard >= bufferSize_ && winStart_ + cursor_ < fileSize_) {
    FillReadBuffer(winStart_ + cursor_);
    cursor_ = 0;
  }
  for (;;) {
    uint32_t start = cursor_;
    if (start >= filled_ && winStart_ + start >= fileSize_) return nullptr;
    uint8_t* base = window_ + start;
    uint8_t* lim = window_ + filled_;
    uint8_t* end = lim;
    if (terminator == '\n') {
      // Sixteen bytes at a time (the window is padded for the last ones):
      // the line feed, and a carriage return before it, which ends the text.
      const __m128i lf = _mm_set1_epi8('\n'), crs = _mm_set1_epi8('\r');
      uint8_t* cr = nullptr;
      for (uint8_t* p = base; p < lim; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        unsigned c = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)));
        if (m) {
          unsigned at = unsigned(__builtin_ctz(m));
          c &= (1u << at) - 1;
          if (c && !cr) cr = p + __builtin_ctz(c);
          end = p + at;
          break;
        }
        if (c && !cr) cr = p + __builtin_ctz(c);
      }
      if (end < lim) {
        if (cr && cr < end) {
          *cr = 0;
          tokenEnd_ = reinterpret_cast<const char*>(cr);
        } else {
          tokenEnd_ = reinterpret_cast<const char*>(end);
        }
      }
    } else {
      end = base + std::strlen(reinterpret_cast<const char*>(base));
      tokenEnd_ = reinterpret_cast<const char*>(end);
    }
    // A token and its terminator must fit kWindowSize bytes, however much
    // the window holds.
    if (end - base >= ptrdiff_t(kWindowSize)) throw CRweFailure(kInvalid);
    if (end < lim) {
      *end = 0;
      cursor_ = uint32_t(end - window_) + 1;
      return reinterpret_cast<const char*>(base);
    }
    if (winStart_ + filled_ >= fileSize_ && filled_ < bufferSize_) {
      // The data ends inside this token. A last ASCII line without its line
      // feed still counts ("EOF" at the very end); a binary text must have
      // its zero byte.
      if (terminator != '\n') {
        cursor_ = filled_;
        return nullptr;
      }
      window_[filled_] = 0;
      cursor_ = filled_;
      uint8_t* cr = static_cast<uint8_t*>(std::memchr(base, '\r', size_t(filled_ - start)));
      if (cr) *cr = 0;
      tokenEnd_ = reinterpret_cast<const char*>(cr ? cr : window_ + filled_);
      return reinterpret_cast<const char*>(base);
    }
    if (start == 0) throw CRweFailure(kInvalid);  // the token does not fit the window
    FillReadBuffer(winStart_ + start);
    cursor_ = 0;
  }
}

char* CRweBitReader::ReadLine() { return const_cast<char*>(ScanTerminated('\n')); }

const char* CRweBitReader::ReadBinaryString() { return ScanTerminated(0); }

int CRweBitReader::ReadGroupCodeSlow() {
  int c = ReadGroupCodeBody();
  kind_ = RWE_DxfKindOf(c);
  return c;
}

int CRweBitReader::ReadGroupCodeBody() {
  pushed_ = nullptr;
  if (!binary_) {
    if (cursor_ + kFastRoom <= filled_) {
      const uint8_t* p = window_ + cursor_;
      int64_t v;
      if (FastInt(p, &v) && v >= 0 && v <= 32767) {
        cursor_ = uint32_t(p - window_);
        return code_ = int(v);
      }
    }
    const char* line = ReadLine();
    if (!line) return code_ = -1;
    bool any = false;
    int64_t v = ParseInt(line, &any);
    if (!any || v < -1 || v > 32767) throw CRweFailure(kInvalid);
    return code_ = int(v);
  }
  if (codeWidth_ == 1) {
    const uint8_t* p = Take(1);
    if (!p) return code_ = -1;
    if (*p != 255) return code_ = *p;
    p = Take(2);  // an extended code of the R12 layout
    if (!p) return code_ = -1;
    code_ = int16_t(Le16(p));
    if (code_ < -1) throw CRweFailure(kInvalid);
    return code_;
  }
  const uint8_t* p = Take(2);
  if (!p) return code_ = -1;
  code_ = int16_t(Le16(p));
  if (code_ < -1) throw CRweFailure(kInvalid);
  return code_;
}

const char* CRweBitReader::FormatNumeric() {
  RWE_DXF_VALUE kind = RWE_DxfValueKind(code_);
  const uint8_t* p = Take(uint32_t(RWE_DxfValueBytes(kind)));
  if (!p) return nullptr;
  char* o = scratch_;
  switch (kind) {
    case RWE_DXF_INT8: o += RWE_FormatInt(int8_t(p[0]), o); break;
    case RWE_DXF_INT16: o += RWE_FormatInt(int16_t(Le16(p)), o); break;
    case RWE_DXF_INT32: o += RWE_FormatInt(int32_t(Le32(p)), o); break;
    case RWE_DXF_INT64: o += RWE_FormatInt(int64_t(Le64(p)), o); break;
    default: {
      double d;
      uint64_t bits = Le64(p);
      std::memcpy(&d, &bits, 8);
      if (!std::isfinite(d)) d = 0.0;
      auto r = std::to_chars(o, scratch_ + sizeof scratch_ - 1, d);
      o = r.ptr;
      break;
    }
  }
  *o = 0;
  return scratch_;
}

const char* CRweBitReader::ReadValueTextSlow() {
  if (pushed_) {
    const char* v = pushed_;
    pushed_ = nullptr;
    return v;
  }
  if (!binary_) return ReadLine();
  RWE_DXF_VALUE kind = RWE_DxfValueKind(code_);
  if (kind == RWE_DXF_TEXT) return ReadBinaryString();
  if (kind == RWE_DXF_CHUNK) {
    int n = 0;
    const uint8_t* p = ReadBinaryChunk(&n);
    if (!p) return nullptr;
    // As hexadecimal text, like the ASCII form of the chunk.
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < n; ++i) {
      scratch_[2 * i] = kHex[p[i] >> 4];
      scratch_[2 * i + 1] = kHex[p[i] & 15];
    }
    scratch_[2 * n < int(sizeof scratch_) ? 2 * n : 0] = 0;
    return scratch_;
  }
  return FormatNumeric();
}

void CRweBitReader::SkipGroupValueSlow() {
  if (pushed_) {
    pushed_ = nullptr;
    return;
  }
  if (!binary_) {
    ReadLine();
    return;
  }
  RWE_DXF_VALUE kind = RWE_DxfValueKind(code_);
  if (kind == RWE_DXF_TEXT) {
    ReadBinaryString();
  } else if (kind == RWE_DXF_CHUNK) {
    int n;
    ReadBinaryChunk(&n);
  } else {
    Take(uint32_t(RWE_DxfValueBytes(kind)));
  }
}

int CRweBitReader::SkipBinaryValue(int code) {
  if (!binary_) return 1;
  RWE_DXF_VALUE kind = RWE_DxfValueKind(code);
  if (kind == RWE_DXF_TEXT) return 1;
  if (kind == RWE_DXF_CHUNK) {
    int n;
    ReadBinaryChunk(&n);
    return 0;
  }
  Take(uint32_t(RWE_DxfValueBytes(kind)));
  return 0;
}

namespace {
// A binary value of any kind as an integer or a real.
struct Number {
  bool ok = false;
  bool real = false;
  int64_t i = 0;
  double d = 0.0;
};
}  // namespace

#define RWE_READ_NUMBER(n)                                        \
  Number n;                                                       \
  do {                                                            \
    RWE_DXF_VALUE kind_ = RWE_DxfValueKind(code_);                \
    if (kind_ == RWE_DXF_TEXT || kind_ == RWE_DXF_CHUNK) {        \
      const char* t_ = ReadValueText();                           \
      if (t_) {                                                   \
        n.ok = true;                                              \
        n.real = true;                                            \
        n.d = ParseReal(t_);                                      \
        n.i = ParseInt(t_);                                       \
      }                                                           \
      break;                                                      \
    }                                                             \
    const uint8_t* p_ = Take(uint32_t(RWE_DxfValueBytes(kind_))); \
    if (!p_) break;                                               \
    n.ok = true;                                                  \
    switch (kind_) {                                              \
      case RWE_DXF_INT8: n.i = int8_t(p_[0]); break;              \
      case RWE_DXF_INT16: n.i = int16_t(Le16(p_)); break;         \
      case RWE_DXF_INT32: n.i = int32_t(Le32(p_)); break;         \
      case RWE_DXF_INT64: n.i = int64_t(Le64(p_)); break;         \
      default: {                                                  \
        uint64_t b_ = Le64(p_);                                   \
        std::memcpy(&n.d, &b_, 8);                                \
        if (!std::isfinite(n.d)) n.d = 0.0;                       \
        n.real = true;                                            \
        n.i = RealToInt(n.d);                                     \
      }                                                           \
    }                                                             \
    if (!n.real) n.d = double(n.i);                               \
  } while (0)

bool CRweBitReader::FastAsciiInt(int64_t* v) {
  if (pushed_ || cursor_ + kFastRoom > filled_) return false;
  const uint8_t* p = window_ + cursor_;
  if (!FastInt(p, v)) return false;
  cursor_ = uint32_t(p - window_);
  return true;
}

int16_t CRweBitReader::ReadShort() {
  if (!binary_) {
    int64_t v;
    if (FastAsciiInt(&v)) return int16_t(v);
    const char* line = ReadLine();
    return line ? int16_t(ParseInt(line)) : int16_t(-1);
  }
  RWE_READ_NUMBER(n);
  return n.ok ? int16_t(n.i) : int16_t(-1);
}

int32_t CRweBitReader::ReadLong() {
  if (!binary_) {
    int64_t v;
    if (FastAsciiInt(&v)) return int32_t(v);
    const char* line = ReadLine();
    return line ? int32_t(ParseInt(line)) : -1;
  }
  RWE_READ_NUMBER(n);
  return n.ok ? int32_t(n.i) : -1;
}

double CRweBitReader::ReadRealSlow() {
  if (!binary_ && !pushed_ && cursor_ + kFastRoom <= filled_) {
    const uint8_t* p = window_ + cursor_;
    double v;
    if (FastReal(p, &v)) {
      cursor_ = uint32_t(p - window_);
      return v;
    }
  }
  return ReadRealGeneral();
}

// Every other real: a line read whole, or a binary value of any kind.
double CRweBitReader::ReadRealGeneral() {
  if (!binary_) {
    const char* line = ReadLine();
    return line ? ParseReal(line, tokenEnd_) : -1.0;
  }
  RWE_READ_NUMBER(n);
  return n.ok ? n.d : -1.0;
}

uint64_t CRweBitReader::ReadHandle() {
  if (!pushed_ && cursor_ + kFastRoom <= filled_ && (!binary_ || kind_ == RWE_DXF_TEXT)) {
    const uint8_t* p = window_ + cursor_;
    uint64_t v;
    if (FastHex(p, &v, binary_)) {
      cursor_ = uint32_t(p - window_);
      return v;
    }
  }
  const char* t = ReadValueText();
  if (!t) return 0;
  while (*t == ' ' || *t == '\t') ++t;
  return RWE_HexToHandle(t);
}

char* CRweBitReader::ReadString() {
  const char* t = ReadValueText();
  if (!t) t = "";
  return PoolCopy(t, std::strlen(t));
}

char* CRweBitReader::PoolCopy(const char* t, size_t n) {
  char* copy = alloc_ ? alloc_(allocCtx_, n + 1) : nullptr;
  if (!copy) throw CRweFailure(kRweOutOfMemory);
  std::memcpy(copy, t, n);
  copy[n] = 0;
  return copy;
}

const uint8_t* CRweBitReader::ReadBinaryChunk(int* count) {
  *count = 0;
  const uint8_t* len = Take(1);
  if (!len) return nullptr;
  uint32_t n = *len;
  const uint8_t* p = Take(n);
  if (!p) return nullptr;
  *count = int(n);
  return p;
}

const uint8_t* CRweBitReader::ReadAsciiChunk(int* count) {
  *count = 0;
  char* line = ReadLine();
  if (!line) return nullptr;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  uint8_t* out = reinterpret_cast<uint8_t*>(line);
  int n = 0;
  for (const char* s = line; s[0] && s[1]; s += 2) {
    int hi = hex(s[0]), lo = hex(s[1]);
    if (hi < 0 || lo < 0) break;
    out[n++] = uint8_t(hi * 16 + lo);
  }
  *count = n;
  return out;
}

const uint8_t* CRweBitReader::ReadChunk(int* count) { return binary_ ? ReadBinaryChunk(count) : ReadAsciiChunk(count); }

char* CRweBitReader::ReadNextString() {
  ReadGroupCode();
  return ReadString();
}
int16_t CRweBitReader::ReadNextShort() {
  if (ReadGroupCode() < 0) return -1;
  return ReadShort();
}
int32_t CRweBitReader::ReadNextLong() {
  if (ReadGroupCode() < 0) return -1;
  return ReadLong();
}
double CRweBitReader::ReadNextReal() {
  if (ReadGroupCode() < 0) return -1.0;
  return ReadReal();
}
uint64_t CRweBitReader::ReadNextHandle() {
  int code = ReadGroupCode();
  if (code < 0) return 0;
  if (code == 5) return ReadHandle();
  SkipGroupValue();
  return 0;
}

int CRweBitReader::ReadPoint3(double* xyz) {
  xyz[0] = xyz[1] = xyz[2] = 0.0;
  int code = ReadGroupCode();
  if (code >= 10 && code <= 18) {
    xyz[0] = ReadReal();
    code = ReadGroupCode();
    if (code >= 20 && code <= 28) {
      xyz[1] = ReadReal();
      code = ReadGroupCode();
      if (code >= 30 && code <= 38) {
        xyz[2] = ReadReal();
        code = ReadGroupCode();
      }
    }
  }
  return code;
}

int CRweBitReader::ReadPoint2(double* xy) {
  xy[0] = xy[1] = 0.0;
  int code = ReadGroupCode();
  if (code >= 10 && code <= 18) {
    xy[0] = ReadReal();
    code = ReadGroupCode();
    if (code >= 20 && code <= 28) {
      xy[1] = ReadReal();
      code = ReadGroupCode();
    }
  }
  return code;
}

void CRweBitReader::ReadJulianDate(int32_t* day, int32_t* part) {
  *day = 0;
  *part = 0;
  if (ReadGroupCode() < 0) return;
  if (binary_ && RWE_DxfIsNumeric(code_)) {
    double v = ReadReal();
    double whole = std::trunc(v);
    *day = int32_t(RealToInt(std::fmax(std::fmin(whole, 2147483647.0), -2147483648.0)));
    *part = int32_t(RealToInt((v - whole) * 10000000.0));
    return;
  }
  const char* t = ReadValueText();
  if (!t) return;
  *day = int32_t(std::fmax(std::fmin(std::trunc(ParseReal(t)), 2147483647.0), -2147483648.0));
  const char* dot = std::strchr(t, '.');
  if (!dot) return;
  // The digits after the point as a whole number; nine of them fit.
  int32_t v = 0;
  int digits = 0;
  for (const char* s = dot + 1; *s >= '0' && *s <= '9' && digits < 9; ++s, ++digits) v = v * 10 + (*s - '0');
  *part = v;
}

int CRweBitReader::ReadNibble() {
  if (!bitPtr_) return 0;
  int v;
  if (bitOffset_ <= 4) {
    v = (bitPtr_[0] >> (4 - bitOffset_)) & 15;
  } else {
    v = ((bitPtr_[0] << (bitOffset_ - 4)) | (bitPtr_[1] >> (12 - bitOffset_))) & 15;
  }
  AdvanceBits(4);
  return v;
}

void CRweBitReader::AdvanceBits(int n) {
  bitOffset_ += n;
  if (bitOffset_ > 7) {
    ++bitPtr_;
    bitOffset_ &= 7;
  }
}

void CRweBitReader::SkipHandleValue() {
  int n = ReadNibble();
  bitPtr_ += n;
}
