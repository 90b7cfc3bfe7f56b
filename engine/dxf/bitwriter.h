// The DXF output buffer and group writers.
//
// Output goes through one window of 1 MB, flushed when the next line or
// token would not fit, so a line or token is never split between two writes
// (a single text longer than the window is the one exception). The window
// is the writer's own, larger than the reader's 20,480 bytes: each write to
// the file costs the system about as much as formatting a few kilobytes, so
// fewer and larger writes make a save markedly faster (1 MB against 256 KB
// took a tenth off a save of 40 MB); the bytes written are the same. With
// two or more processors a save writes behind: a helper thread writes each
// filled window (and starts it toward the disk) while the next one is
// formatted in a second window; the helper waits on a condition between
// windows and ends with the save. A window the helper has not begun when
// the next is full (its processor busy with other work) is written by the
// save itself, so a busy helper never holds the save up. ASCII
// lines end in CR LF; binary output writes each numeric value in the width that its
// code's kind gives (dxf_codes.h), the same table the reader uses.
//
// Texts are written as they stand except that a CR or LF inside a text
// becomes a blank: a line break would otherwise end the value line and make
// the rest of the text be read as groups.
//
// Every file write is checked; after the first failure nothing more is
// written and Failed() tells. RWE_SafeOutput writes a file under a temporary
// name beside its target, flushes it to disk and renames it over the target
// only when everything was written, so a failed save leaves an old file whole.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "engine/dxf/dxf_codes.h"

// The ASCII code lines of the codes 0 to 1071 with their CR LF: every group
// starts with one. Made at compile time, so that a writer of a code known
// there stores its line and steps its length as constants.
struct RWE_DxfCodeLines {
  char text[1072][8];
  uint8_t length[1072];
  constexpr RWE_DxfCodeLines() : text(), length() {
    for (int c = 0; c < 1072; ++c) {
      int n = c >= 1000 ? 4 : c >= 100 ? 3 : c >= 10 ? 2 : 1;
      for (int i = n - 1, v = c; i >= 0; --i, v /= 10) text[c][i] = char('0' + v % 10);
      text[c][n] = '\r';
      text[c][n + 1] = '\n';
      length[c] = uint8_t(n + 2);
    }
  }
};
inline constexpr RWE_DxfCodeLines kRweDxfCodeLines{};

// True when one of the n bytes at p is a CR or a LF; only those bytes are
// read, a word at a time.
inline bool RWE_HasLineBreak(const uint8_t* p, size_t n) {
  auto any = [](uint64_t w) {
    const uint64_t cr = w ^ 0x0D0D0D0D0D0D0D0DULL, lf = w ^ 0x0A0A0A0A0A0A0A0AULL;
    return ((((cr - 0x0101010101010101ULL) & ~cr) | ((lf - 0x0101010101010101ULL) & ~lf)) & 0x8080808080808080ULL) != 0;
  };
  uint64_t w;
  if (n >= 8) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
      std::memcpy(&w, p + i, 8);
      if (any(w)) return true;
    }
    std::memcpy(&w, p + n - 8, 8);
    return any(w);
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    return any(uint64_t(a) | (uint64_t(b) << 32));
  }
  for (size_t i = 0; i < n; ++i)
    if (p[i] == '\r' || p[i] == '\n') return true;
  return false;
}

// Writes count bytes to the open file, going on after a partial write; the
// number of bytes written, fewer when the system refused (errno tells why).
uint32_t RWE_WriteFile(int fd, const void* buffer, uint32_t count);

class CRweBitWriter {
 public:
  static constexpr uint32_t kWindowSize = 1048576;
  // Written bytes after which their write to disk is started.
  static constexpr uint64_t kKickBytes = 4u << 20;

  CRweBitWriter();
  ~CRweBitWriter();
  CRweBitWriter(const CRweBitWriter&) = delete;
  CRweBitWriter& operator=(const CRweBitWriter&) = delete;

  // Starts a write to the open file: fill position 0, nothing written.
  void Reset(int fd);
  // Writes the filled part of the window; false once a write has failed.
  // Writing behind, the window is handed to the helper and formatting goes
  // on in a second one; a failure shows at a later flush or at Finish.
  bool Flush();
  // Writes each filled window behind, by a helper thread, while the next
  // one is formatted (with two or more processors; with one, or when no
  // thread or second window can be had, every write stays the caller's).
  void WriteBehind();
  // Waits for the helper's last write and ends it; false once a write has
  // failed. Called before the file is flushed to disk, and by Reset.
  bool Finish();
  bool Failed() const { return failed_; }
  int ErrorNumber() const { return errno_; }
  uint64_t BytesWritten() const { return written_; }

  void SetBinary(bool binary) { binary_ = binary; }
  bool IsBinary() const { return binary_; }

  // Buffer operations of the group writers (CRweDrawing::WriteDxfCode and
  // the rest, which choose the form). ASCII: each value a line ending in
  // CR LF; a text's CR and LF become blanks, a chunk is hexadecimal text.
  void PutAsciiInt(int64_t value);
  void PutAsciiReal(double value);
  void PutAsciiLine(const char* text);
  void PutAsciiChunk(const uint8_t* bytes, int count);
  void PutAsciiHandle(uint64_t handle);
  // Binary: the 22-byte sentinel of a binary file; a code as two bytes; a
  // text or handle text and a zero byte; a chunk as a length byte and at
  // most 255 bytes (longer data continues in groups of the same code);
  // numbers little-endian.
  void PutBinarySentinel();
  void PutBinaryCode(int code);
  void PutBinaryString(const char* text);
  void PutBinaryChunk(const uint8_t* bytes, int count);
  void PutBinaryHandle(uint64_t handle);
  void PutBinaryByte(int value);
  void PutBinaryShort(int value);
  void PutBinaryLong(int32_t value);
  void PutBinaryReal(double value);
  // A number in the width that the kind of the code just written gives (a
  // code of text kind takes its decimal text): a value written to a code of
  // another width keeps the file readable.
  void PutBinaryInteger(int64_t value);
  void PutBinaryNumber(double value);

  // Shorthands: code and value together.
  // Kept inline: constant texts then need no length count or copy call.
  __attribute__((always_inline)) void Text(int code, const char* text) {
    // No text is an empty one. In ASCII a line break in a short text
    // becomes a blank; it is looked for in the caller's text, not in the
    // copy just stored (a wide load of bytes just stored in pieces waits
    // for the stores). A longer text is looked at as it is copied.
    const size_t n = text ? std::strlen(text) : 0;
    ShortText(code, text, n, !binary_ && n <= 64 && RWE_HasLineBreak(reinterpret_cast<const uint8_t*>(text), n));
  }
  // A text of the writer's own, a literal without CR or LF: its length is
  // known where it is written, and nothing is looked for in it.
  template <size_t N>
  __attribute__((always_inline)) void Literal(int code, const char (&text)[N]) {
    ShortText(code, text, N - 1, false);
  }
  // A text of n bytes known to hold no CR or LF (a name looked at once for
  // the whole write).
  __attribute__((always_inline)) void Clean(int code, const char* text, size_t n) { ShortText(code, text, n, false); }
  // Kept inline: an entity writes one or two, and a code known where it
  // is written stores its line as constants.
  __attribute__((always_inline)) void Handle(int code, uint64_t h) {
    // The code and the handle's digits formatted in place.
    if (fill_ + 8 + 16 + 2 <= kWindowSize && code >= 0 && code < 1072) {
      code_ = code;
      uint8_t* p = PutCodeAt(window_ + fill_, code);
      p += RWE_FormatHandle(h, reinterpret_cast<char*>(p));
      fill_ = uint32_t(PutEndAt(p) - window_);
      return;
    }
    PutCode(code);
    if (binary_)
      PutBinaryHandle(h);
    else
      PutAsciiHandle(h);
  }
  // The same for a group that mostly repeats the one before it (an
  // entity's owner, its block record): the last group's bytes are kept and
  // copied again while code and handle stay the same.
  void RepeatedHandle(int code, uint64_t h) {
    if (!(memo_.length && memo_.code == code && memo_.handle == h && memo_.binary == binary_)) {
      const uint32_t at = fill_;
      Handle(code, h);
      if (fill_ < at || fill_ - at > sizeof memo_.bytes) {
        memo_.length = 0;  // a flush came between: nothing kept
        return;
      }
      memo_ = {code, h, binary_, uint8_t(fill_ - at), {}};
      std::memcpy(memo_.bytes, window_ + at, memo_.length);
      return;
    }
    if (fill_ + sizeof memo_.bytes > kWindowSize) {
      Handle(code, h);
      return;
    }
    code_ = code;
    std::memcpy(window_ + fill_, memo_.bytes, sizeof memo_.bytes);  // the window has room; only length bytes count
    fill_ += memo_.length;
  }
  void Int16(int code, int v) { Integer(code, int16_t(v)); }
  void Int8(int code, int v) { Integer(code, int8_t(v)); }
  void Int32(int code, int32_t v) { Integer(code, v); }
  // Kept inline: most groups are reals, and their codes are mostly known
  // where they are written.
  __attribute__((always_inline)) void Real(int code, double v) {
    // A binary real group goes straight into the window.
    if (binary_ && fill_ + 10 <= kWindowSize && code >= 0 && code < 1072 && kRweDxfKinds.kind[code] == RWE_DXF_REAL) {
      code_ = code;
      uint8_t* p = window_ + fill_;
      p[0] = uint8_t(code & 0xFF);
      p[1] = uint8_t(code >> 8);
      std::memcpy(p + 2, &v, 8);  // little-endian on this platform
      fill_ += 10;
      return;
    }
    // An ASCII one: the code's line and the value's in place.
    if (!binary_ && fill_ + kRealRoom <= kWindowSize && code >= 0 && code < 1072) {
      code_ = code;
      RealMemo* const memo = reals_;
      fill_ = uint32_t(AsciiRealAt(PutCodeAt(window_ + fill_, code), v, memo) - window_);
      return;
    }
    PutCode(code);
    if (binary_)
      PutBinaryNumber(v);
    else
      PutAsciiReal(v);
  }
  // A point's groups: code, code + 10 and code + 20 (Point2: the first
  // two). In ASCII with room for them all, under one check, the code lines
  // stored as the constants they are, the place kept local from group to
  // group (a byte stored in the window may alias the writer's members).
  template <int code>
  __attribute__((always_inline)) void Point3(double x, double y, double z) {
    static_assert(code >= 0 && code + 20 < 1072, "a point's codes have lines");
    if constexpr (RWE_DxfValueKind(code) == RWE_DXF_REAL && RWE_DxfValueKind(code + 10) == RWE_DXF_REAL &&
                  RWE_DxfValueKind(code + 20) == RWE_DXF_REAL) {
      if (binary_ && fill_ + 30 <= kWindowSize) {
        uint8_t* p = window_ + fill_;
        BinaryRealAt<code>(p, x);
        BinaryRealAt<code + 10>(p + 10, y);
        BinaryRealAt<code + 20>(p + 20, z);
        code_ = code + 20;
        fill_ += 30;
        return;
      }
    }
    if (!binary_ && fill_ + 3 * kRealRoom <= kWindowSize) {
      RealMemo* const memo = reals_;
      uint8_t* p = window_ + fill_;
      p = AsciiRealAt(AsciiCodeAt<code>(p), x, memo);
      p = AsciiRealAt(AsciiCodeAt<code + 10>(p), y, memo);
      p = AsciiRealAt(AsciiCodeAt<code + 20>(p), z, memo);
      code_ = code + 20;
      fill_ = uint32_t(p - window_);
      return;
    }
    Real(code, x);
    Real(code + 10, y);
    Real(code + 20, z);
  }
  template <int code>
  __attribute__((always_inline)) void Point2(double x, double y) {
    static_assert(code >= 0 && code + 10 < 1072, "a point's codes have lines");
    if constexpr (RWE_DxfValueKind(code) == RWE_DXF_REAL && RWE_DxfValueKind(code + 10) == RWE_DXF_REAL) {
      if (binary_ && fill_ + 20 <= kWindowSize) {
        uint8_t* p = window_ + fill_;
        BinaryRealAt<code>(p, x);
        BinaryRealAt<code + 10>(p + 10, y);
        code_ = code + 10;
        fill_ += 20;
        return;
      }
    }
    if (!binary_ && fill_ + 2 * kRealRoom <= kWindowSize) {
      RealMemo* const memo = reals_;
      uint8_t* p = window_ + fill_;
      p = AsciiRealAt(AsciiCodeAt<code>(p), x, memo);
      p = AsciiRealAt(AsciiCodeAt<code + 10>(p), y, memo);
      code_ = code + 10;
      fill_ = uint32_t(p - window_);
      return;
    }
    Real(code, x);
    Real(code + 10, y);
  }

 private:
  // A group of a text of n bytes: the code (its line in ASCII), the text and
  // its end at once for a short one; breaks tells that a CR or LF in it is
  // to become a blank (binary text is its bytes and a zero byte).
  __attribute__((always_inline)) void ShortText(int code, const char* text, size_t n, bool breaks) {
    if (n <= 64 && fill_ + 8 + 64 + 2 <= kWindowSize && code >= 0 && code < 1072) {
      code_ = code;
      uint8_t* o = PutCodeAt(window_ + fill_, code);
      if (__builtin_constant_p(n)) {
        if (n) std::memcpy(o, text, n);
      } else {
        CopyShort(o, text, n);
      }
      if (breaks)
        for (size_t i = 0; i < n; ++i)
          if (o[i] == '\r' || o[i] == '\n') o[i] = ' ';
      fill_ = uint32_t(PutEndAt(o + n) - window_);
      return;
    }
    PutCode(code);
    if (binary_)
      PutBinaryString(text);
    else
      PutAsciiLine(text);
  }
  // The hot writers store through a local pointer and set the fill once:
  // a byte stored through the window may alias the writer's own members,
  // which would otherwise be loaded again after every store.
  // The code at p, as two bytes or as its line; the place after it.
  __attribute__((always_inline)) uint8_t* PutCodeAt(uint8_t* p, int code) const {
    if (binary_) {
      p[0] = uint8_t(code & 0xFF);
      p[1] = uint8_t(code >> 8);
      return p + 2;
    }
    std::memcpy(p, kRweDxfCodeLines.text[code], 8);  // 8 bytes, the line's length counts
    return p + kRweDxfCodeLines.length[code];
  }
  // A value's end at p: a zero byte in binary, CR LF in ASCII.
  __attribute__((always_inline)) uint8_t* PutEndAt(uint8_t* p) const {
    if (binary_) {
      p[0] = 0;
      return p + 1;
    }
    p[0] = '\r';
    p[1] = '\n';
    return p + 2;
  }
  // n <= 64 bytes copied in a few words that may overlap, reading only
  // the n bytes of the text.
  static __attribute__((always_inline)) void CopyShort(uint8_t* o, const char* t, size_t n) {
    if (n >= 16) {
      for (size_t i = 0; i + 16 <= n; i += 16) std::memcpy(o + i, t + i, 16);
      std::memcpy(o + n - 16, t + n - 16, 16);
    } else if (n >= 8) {
      std::memcpy(o, t, 8);
      std::memcpy(o + n - 8, t + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(o, t, 4);
      std::memcpy(o + n - 4, t + n - 4, 4);
    } else if (n > 0) {
      o[0] = uint8_t(t[0]);
      o[n / 2] = uint8_t(t[n / 2]);
      o[n - 1] = uint8_t(t[n - 1]);
    }
  }
  void PutCode(int code) {
    code_ = code;
    if (binary_)
      PutBinaryCode(code);
    else
      PutAsciiInt(code);
  }
  void Integer(int code, int64_t v) {
    PutCode(code);
    if (binary_)
      PutBinaryInteger(v);
    else
      PutAsciiInt(v);
  }
  // Room for a code line, the longest real text and its line end.
  static constexpr uint32_t kRealRoom = 8 + 420 + 2;
  // A binary real group at p (ten bytes), its code known at compile time.
  template <int code>
  static __attribute__((always_inline)) void BinaryRealAt(uint8_t* p, double v) {
    p[0] = uint8_t(code & 0xFF);
    p[1] = uint8_t(code >> 8);
    std::memcpy(p + 2, &v, 8);  // little-endian on this platform
  }
  // An ASCII code line at p, the code known at compile time.
  template <int code>
  static __attribute__((always_inline)) uint8_t* AsciiCodeAt(uint8_t* p) {
    std::memcpy(p, kRweDxfCodeLines.text[code], 8);  // 8 bytes, the line's length counts
    return p + kRweDxfCodeLines.length[code];
  }
  // The lines of reals written lately, by the value's bits (one place for
  // each, the last value there kept): a drawing gives many values again
  // and again (the coordinates its lines share, the rows of a polyline,
  // heights, radii), and copying a kept line costs a fraction of making it.
  // The line is the formatter's own, so the bytes are the same either way.
  struct RealMemo {
    uint64_t bits;  // 0: none (a 0 is never kept)
    char line[23];
    uint8_t length;
  };
  static constexpr int kRealMemoBits = 12;
  // The line of a real (its text and CR LF) at p, which has kRealRoom - 8
  // bytes of room; the place after it. Its commonest answers are taken
  // where the group is written: a zero, and a line the memo (memo: reals_,
  // loaded once by the caller) has; anything else is made out of line.
  static __attribute__((always_inline)) uint8_t* AsciiRealAt(uint8_t* p, double v, RealMemo* memo) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    if ((bits << 1) == 0) {  // 0 and -0
      std::memcpy(p, "0.0\r\n\0\0\0", 8);
      return p + 5;
    }
    if (memo) {
      RealMemo* m = &memo[MemoSlot(bits)];
      if (m->bits == bits) {
        std::memcpy(p, m->line, 24);  // the room is there; only length bytes count
        return p + m->length;
      }
      return MakeRealLine(p, v, m);
    }
    return MakeRealLine(p, v, nullptr);
  }
  static uint64_t MemoSlot(uint64_t bits) { return (bits * 0x9E3779B97F4A7C15ULL) >> (64 - kRealMemoBits); }
  // The line of a real that is no zero and not in the memo, made and kept
  // in the memo's place m (none when null).
  static uint8_t* MakeRealLine(uint8_t* p, double v, RealMemo* m);
  void Room(uint32_t bytes);
  void PutBytes(const void* p, uint32_t n);
  // A line of the n bytes as they are.
  void PutLine(const char* text, uint32_t n);
  void PutText(const char* text, bool binary);
  void PutHandle(uint64_t handle, bool binary);

  // The bytes written to the file (by the helper when writing behind), the
  // start of their write to disk every few megabytes.
  void WriteOut(const uint8_t* bytes, uint32_t count);
  void Helper();
  // With the lock held: the job before is written (by the helper, or here
  // when the helper has not begun it) and none is left.
  void TakeBack(std::unique_lock<std::mutex>& lock);

  uint8_t* window_;
  RealMemo* reals_;  // null when its memory was refused: every line made
  uint32_t fill_ = 0;
  // Writing behind: the second window, the helper and its one job (the
  // window handed over and its bytes), guarded by mutex_.
  uint8_t* spare_ = nullptr;
  std::thread helper_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const uint8_t* job_ = nullptr;
  uint32_t jobBytes_ = 0;
  bool taken_ = false;  // the helper has begun the job
  bool stop_ = false;
  uint64_t written_ = 0;
  uint64_t kicked_ = 0;  // bytes whose write to disk has been started
  int fd_ = -1;
  bool binary_ = false;
  bool failed_ = false;
  int errno_ = 0;
  int code_ = 0;  // the code of the value being written
  struct HandleMemo {
    int code;
    uint64_t handle;
    bool binary;
    uint8_t length;  // 0: none kept
    uint8_t bytes[32];
  } memo_{0, 0, false, 0, {}};
};

// A file written whole or not at all.
class RWE_SafeOutput {
 public:
  RWE_SafeOutput() = default;
  ~RWE_SafeOutput();
  // Creates the temporary file beside the path; false when none can be made.
  bool Create(const char* path);
  int Fd() const { return fd_; }
  // Flushes to disk, closes and renames over the path; false (and the
  // temporary file removed) when any step fails, with its errno kept.
  bool Commit();
  int ErrorNumber() const { return errno_; }
  // Removes the temporary file.
  void Abandon();
  // Waits until the file the last commit replaced is let go (with two
  // processors or more a thread of its own frees it after the rename).
  static void WaitForReleases();

 private:
  int fd_ = -1;
  int errno_ = 0;
  std::string path_, temp_;
};
