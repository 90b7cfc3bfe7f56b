// The drawing's read window and the DXF token reader over it.
//
// A file is read through a window of 64 KiB; a large DXF file read from a
// file is read ahead by a helper thread into a second buffer of that size
// while the first is parsed (StartReadAhead), so that the copy of the next
// bytes out of the system's cache overlaps the parsing of these (the two
// buffers take what one of 128 KiB took: more would push a read's peak
// memory past twice a binary file's size). Every value is returned in place (a pointer into the
// window, valid until the next read) unless the caller asks for a pooled
// copy. A token with its terminator may take at most 20,480 bytes, whatever
// the window holds, so that which files read does not depend on its size.
// Text tokens start with at least 512 bytes of window before them, numbers
// and chunks reload the window at their own start when they would cross its
// end, so no token is ever split.
//
// ASCII DXF: a code line and a value line, each ended by LF; a CR ends a
// line's text. Binary DXF (after the 22-byte sentinel): a 2-byte code (1 byte
// for the R12 layout, where 255 brings a 2-byte code), then the value in the
// width its code's kind gives (dxf_codes.h). Values are always read by that
// one table, whatever type the caller converts them to, so a caller that
// expects another type can never lose step with the file.
//
// The end of data is no error here: codes read -1, texts null, numbers -1.
// A line that does not fit the window, or a code line that is no number,
// throws CRweFailure with "Invalid dxf file"; the load catches it.
#pragma once

#include <emmintrin.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/dxf/dxf_codes.h"
#include "engine/model/rwe_types.h"

class CRwePool;
class CRweDrawing;

// The first two places of a three-place ASCII code line, by their two bytes
// (the first in the low byte): ten times their number ("  " 0, " 5" 50,
// "12" 120), or -1000 for any other pair.
struct CRweDxfCodePrefix {
  int16_t value[65536];
  constexpr CRweDxfCodePrefix() : value() {
    for (int i = 0; i < 65536; ++i) {
      int c0 = i & 0xFF, c1 = i >> 8;
      bool d0 = c0 >= '0' && c0 <= '9', d1 = c1 >= '0' && c1 <= '9';
      if (d0 && d1)
        value[i] = int16_t(((c0 - '0') * 10 + (c1 - '0')) * 10);
      else if (c0 == ' ' && d1)
        value[i] = int16_t((c1 - '0') * 10);
      else if (c0 == ' ' && c1 == ' ')
        value[i] = 0;
      else
        value[i] = -1000;
    }
  }
};
extern const CRweDxfCodePrefix kRweDxfCodePrefix;

// Reads count bytes at the position of the file into the buffer, going on
// after a short read; the number of bytes read (fewer at the end of the
// file or when the system refused). A read names its position, so that the
// helper that reads ahead and the parser never share a file pointer.
uint32_t RWE_ReadFile(int fd, void* buffer, uint32_t count, uint64_t position);
// Moves the file pointer to offset from the start of the file, or from its
// end when fromEnd is non-zero; the new position, or -1.
int64_t RWE_SetFilePointer(int fd, int64_t offset, int fromEnd);

class CRweBitReader {
 public:
  // The longest token and its terminator.
  static constexpr uint32_t kWindowSize = 20480;
  // The bytes the window holds (a part reader's holds kPartBufferSize:
  // several are made at once, and each reload costs little).
  static constexpr uint32_t kBufferSize = 1u << 16;
  static constexpr uint32_t kPartBufferSize = 24u << 10;
  // Bytes before the end of the window that a read ahead reads again, so
  // that a reload at a token that starts that near the end takes the read
  // ahead bytes (a longer one is read again at once).
  static constexpr uint32_t kAheadOverlap = 4096;
  static constexpr uint32_t kTextGuard = 512;
  // Bytes after the window's data that a vector scan may read.
  static constexpr uint32_t kScanPad = 16;
  static_assert(kPartBufferSize > kWindowSize + kTextGuard, "every token fits a part reader's window");
  // Back references the drawing sets: its pool receives text copies.
  CRwePool* pool = nullptr;
  CRweDrawing* drawing = nullptr;

  CRweBitReader();
  ~CRweBitReader();
  CRweBitReader(const CRweBitReader&) = delete;
  CRweBitReader& operator=(const CRweBitReader&) = delete;

  // The bytes to read: an open file (not closed here) or a block of memory
  // that outlives the read. Attaching clears the window state.
  void AttachFile(int fd);
  void AttachMemory(const uint8_t* data, size_t size);
  // Releases the window and forgets the source.
  void Detach();
  // With a file attached that is large enough to gain by it, and more than
  // one thread for reading (RWE_DxfReadThreads):
  // a helper thread reads the bytes after the window while it is parsed.
  // The window's bytes are the file's either way. Detach stops it.
  void StartReadAhead();
  bool ReadingAhead() const { return ahead_ != nullptr; }
  // Ends the read ahead (waiting for a read under way); the window keeps
  // its bytes, and the reader reads every later window itself.
  void StopReadAhead();
  // Tests read ahead whatever the file's size, and count the windows the
  // helper's bytes served.
  static bool readAheadAnySize;
  static int windowsReadAhead;
  // Tests: while set, a helper takes no request (as one the system does not
  // run), so the reader reads every window itself.
  static std::atomic<bool> helperHeld;
  // Tests: while set, the reader waits for a request the helper has not
  // begun instead of taking it back, so the helper's bytes serve whatever
  // the machine's load.
  static bool awaitHelper;

  // Reads the same bytes as another reader (its file or memory, its size
  // and form, its text allocator), with a window of its own of
  // kPartBufferSize bytes (made here; std::bad_alloc when refused): a
  // thread that reads a part of the file beside it, never reading ahead.
  // The window state is cleared.
  void AttachSame(const CRweBitReader& other);
  // Gives the window's memory back (and stops a read ahead); the next
  // Seek makes a new one.
  void ReleaseWindow();
  // Starts reading at a file position as if the code just read were code
  // (its value comes next).
  void SeekValue(uint64_t pos, int code) {
    Seek(pos);
    code_ = code;
    kind_ = RWE_DxfKindOf(code);
    pushed_ = nullptr;
  }
  // A value handed back is waiting (the position is past it).
  bool HasPushedValue() const { return pushed_ != nullptr; }

  // Fills the window from that file position; true when a byte was read.
  bool FillReadBuffer(uint64_t pos);
  // Fills the window at the position and starts reading there.
  void Seek(uint64_t pos);

  // ASCII (false) or binary (true) tokens; the width of binary codes.
  void SetBinary(bool binary) {
    binary_ = binary;
    kind_ = RWE_DxfKindOf(code_);
  }
  bool IsBinary() const { return binary_; }
  void SetCodeWidth(int16_t width) { codeWidth_ = width; }
  int16_t CodeWidth() const { return codeWidth_; }
  // With the window at the start of a binary file: the text at byte 50 is
  // "AC1009" (any case); sets the one-byte code width then.
  bool IsR12BinaryDxf();

  // Pooled texts come from this allocator (the drawing's pool); a copy
  // writes every byte it asks for, so the memory need not be cleared.
  using TextAlloc = char* (*)(void* ctx, size_t bytes);
  void SetTextAllocator(TextAlloc alloc, void* ctx) {
    alloc_ = alloc;
    allocCtx_ = ctx;
  }

  // --- tokens ---
  // The next group code; -1 at the end of data.
  __attribute__((always_inline)) int ReadGroupCode() {
    // Binary codes and reals in the window need no call.
    if (binary_ && codeWidth_ == 2 && cursor_ + 2 <= filled_) {
      int16_t c16;
      std::memcpy(&c16, window_ + cursor_, 2);  // little-endian on this platform
      int c = c16;
      if (c >= 0) {
        cursor_ += 2;
        pushed_ = nullptr;
        kind_ = RWE_DxfKindOf(c);
        return code_ = c;
      }
    }
    if (binary_ && codeWidth_ == 1 && cursor_ < filled_ && window_[cursor_] != 255) {
      // A one-byte code of an R12 binary file (255 escapes a wider one).
      const int c = window_[cursor_++];
      pushed_ = nullptr;
      kind_ = RWE_DxfKindOf(c);
      return code_ = c;
    }
    if (!binary_ && cursor_ + 64 <= filled_) {
      // An ASCII code line of digits in the window; first the common form,
      // three places right-aligned ("  0", " 10", "100") and the line end:
      // the first two places by a table, the third and the line end here.
      const uint8_t* p = window_ + cursor_;
      uint32_t w;
      std::memcpy(&w, p, 4);
      int v = kRweDxfCodePrefix.value[w & 0xFFFF] + int((w >> 16) & 0xFF) - '0';
      if (unsigned(((w >> 16) & 0xFF) - '0') < 10 && v >= 0) {
        unsigned c3 = w >> 24;
        if (c3 == '\n' || (c3 == '\r' && p[4] == '\n')) {
          cursor_ += c3 == '\n' ? 4 : 5;
          pushed_ = nullptr;
          return code_ = v;
        }
      }
      while (*p == ' ') ++p;
      v = 0;
      int n = 0;
      while (unsigned(*p - '0') < 10 && n < 6) {
        v = v * 10 + (*p++ - '0');
        ++n;
      }
      if (n > 0 && n < 6 && v <= 32767 && (*p == '\n' || (*p == '\r' && p[1] == '\n'))) {
        p += *p == '\n' ? 1 : 2;
        cursor_ = uint32_t(p - window_);
        pushed_ = nullptr;
        return code_ = v;
      }
    }
    return ReadGroupCodeSlow();
  }
  // The code most recently read.
  int CurrentCode() const { return code_; }
  // Goes back to the group code read last, which began at pos (Position()
  // before it was read), so that the next ReadGroupCode gives it again: a
  // reader of a bracket of groups that met a group past its end. The window
  // is read again only when the code lay in the one before.
  void UnreadCode(uint64_t pos) {
    if (pos >= winStart_ && pos <= winStart_ + cursor_) {
      const uint32_t at = uint32_t(pos - winStart_);
      // An ASCII code line that the line scan read ends in terminators put
      // over its line feed and a carriage return before it: they go back.
      if (!binary_)
        for (uint32_t i = at; i < cursor_; ++i)
          if (!window_[i]) window_[i] = i + 1 == cursor_ ? '\n' : '\r';
      cursor_ = at;
    } else {
      Seek(pos);
    }
    pushed_ = nullptr;
  }
  // The current group's value as text in the window (a numeric binary value
  // formatted into a scratch buffer); null at the end of data.
  __attribute__((always_inline)) const char* ReadValueText() {
    if (!pushed_ && (!binary_ || kind_ == RWE_DXF_TEXT)) {
      const char* t = ShortText();
      if (t) return t;
    }
    return ReadValueTextSlow();
  }
  // The window's next 16 bytes at the cursor, where ReadValueText would
  // take a short text value from them, only looked at; null (nothing looked
  // at) for any other value. PassText(at), with the place of the form's
  // terminator (LF, or the zero in binary) the caller found there, then
  // passes over the text, leaving the window's bytes as they are, for a
  // caller that needs no text of it (an entity's kind known by its bytes).
  __attribute__((always_inline)) const uint8_t* PeekWindow() const {
    if (pushed_ || (binary_ && kind_ != RWE_DXF_TEXT)) return nullptr;
    if (cursor_ + kTextGuard >= bufferSize_ || cursor_ + 16 > filled_) return nullptr;
    return window_ + cursor_;
  }
  void PassText(unsigned at) { cursor_ += at + 1; }
  // Hands a text value just read back, so that the next value read gives it
  // again (a reader that looked one entity ahead).
  void PushBackValue(const char* v) { pushed_ = v; }
  // Passes over the current group's value.
  __attribute__((always_inline)) void SkipGroupValue() {
    if (!pushed_ && (!binary_ || kind_ == RWE_DXF_TEXT) && ShortText()) return;
    SkipGroupValueSlow();
  }
  // Typed values of the current group.
  int16_t ReadShort();
  int32_t ReadLong();
  double ReadReal() {
    if (binary_ && kind_ == RWE_DXF_REAL && !pushed_ && cursor_ + 8 <= filled_) {
      double d;
      std::memcpy(&d, window_ + cursor_, 8);  // little-endian on this platform
      cursor_ += 8;
      return d - d == 0.0 ? d : 0.0;  // not finite: 0
    }
    return ReadRealSlow();
  }
  uint64_t ReadHandle();
  // A pooled copy of the value (an empty copy at the end of data).
  char* ReadString();
  // A binary chunk in place (ASCII: hex pairs decoded in place); count out.
  const uint8_t* ReadChunk(int* count);
  // Binary: a numeric value is read and dropped (0); text values answer 1.
  int SkipBinaryValue(int code);
  // The current value is text in this form (always in ASCII).
  bool IsGroupText(int code) const { return !binary_ || !RWE_DxfIsNumeric(code); }

  // Group readers: the next code, then its value.
  char* ReadNextString();
  int16_t ReadNextShort();
  int32_t ReadNextLong();
  double ReadNextReal();
  uint64_t ReadNextHandle();
  // Points: clears the point, reads x (10-18), y (20-28), z (30-38) while
  // the codes follow; returns the code after the point.
  int ReadPoint3(double* xyz);
  int ReadPoint2(double* xy);
  // Date: the next code, then day number and second part.
  void ReadJulianDate(int32_t* day, int32_t* part);

  // The entity readers' own loop (fastgroups.h): takes the groups at the
  // cursor straight from the window while the sink wants them and each lies
  // whole in the window in its plain form; true when it ended on a group 0,
  // read as ReadGroupCode reads it; false before the first group it leaves
  // to the general reader, nothing of that group read.
  template <class Sink>
  bool FastGroups(Sink& sink);
  template <int kForm, class Sink>
  bool FastGroupsOf(Sink& sink);
  template <int kForm, int kWant, class Sink>
  uint8_t* FastValue(uint8_t* base, uint8_t* q, int code, Sink& sink);
  template <int kForm, int kCode, size_t kLeft, class Sink>
  bool FastRunStep(uint8_t* base, uint8_t*& p, uint32_t& at, const uint8_t* lim, Sink& sink);
  template <int kForm, class Run, class Sink, size_t... K>
  bool FastRun(uint8_t* base, uint8_t*& p, const uint8_t* lim, Sink& sink, std::index_sequence<K...>);
  static constexpr uint32_t kGroupRoom = 128;  // FastGroups' room before the filled end
  // Tests turn that loop off, to compare its reading with the general one.
  static bool generalOnly;
  // A copy of n bytes and a zero in the text allocator's memory.
  char* PoolCopy(const char* t, size_t n);

  // --- lower operations ---
  char* ReadLine();
  const char* ReadBinaryString();
  const uint8_t* ReadBinaryChunk(int* count);
  const uint8_t* ReadAsciiChunk(int* count);

  // Bytes of the file after the cursor: the bound for counts a file gives.
  uint64_t Remaining() const {
    const uint64_t pos = winStart_ + cursor_;
    return pos < fileSize_ ? fileSize_ - pos : 0;
  }
  uint64_t FileSize() const { return fileSize_; }
  uint64_t Position() const { return winStart_ + cursor_; }

  // --- bit stream of the DWG readers over the same window ---
  int ReadNibble();
  void AdvanceBits(int n);
  void SkipHandleValue();
  uint8_t* BitBytePointer() const { return bitPtr_; }
  int BitOffset() const { return bitOffset_; }

  uint8_t* GetBuffer() const { return window_; }
  uint32_t FilledLength() const { return filled_; }

 private:
  const uint8_t* Take(uint32_t n);
  // A short text at the cursor (a layer name, a subclass marker) whose
  // terminator lies in the window's next 16 bytes, with no CR before a line
  // feed, taken as ScanTerminated takes it (under its condition of room)
  // without its call; null for any other, which ScanTerminated then takes.
  __attribute__((always_inline)) const char* ShortText() {
    if (cursor_ + kTextGuard >= bufferSize_ || cursor_ + 16 > filled_) return nullptr;
    uint8_t* p = window_ + cursor_;
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(binary_ ? 0 : '\n'))));
    if (!m) return nullptr;
    unsigned at = unsigned(__builtin_ctz(m));
    if (!binary_) {
      unsigned cr = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
      if (cr & ((1u << at) - 1)) return nullptr;
      p[at] = 0;
    }
    tokenEnd_ = reinterpret_cast<const char*>(p + at);
    cursor_ += at + 1;
    return reinterpret_cast<const char*>(p);
  }
  const char* ReadValueTextSlow();
  void SkipGroupValueSlow();
  int ReadGroupCodeSlow();
  int ReadGroupCodeBody();
  double ReadRealSlow();
  double ReadRealGeneral();
  bool FastAsciiInt(int64_t* v);
  const char* ScanTerminated(uint8_t terminator);
  const char* ScanTerminatedSlow(uint8_t terminator);
  const char* FormatNumeric();

  struct ReadAhead;
  // The read ahead asked of the helper: the bytes from winStart_ + filled_ -
  // kAheadOverlap on (or from 0), into the spare buffer.
  void AskAhead();

  uint8_t* buffer_ = nullptr;          // the window's allocation
  uint32_t bufferSize_ = kBufferSize;  // the bytes it holds
  uint8_t* window_ = nullptr;          // in buffer_ (after a read ahead, within it)
  ReadAhead* ahead_ = nullptr;
  uint64_t winStart_ = 0;
  uint32_t filled_ = 0;  // valid bytes of the window
  uint32_t cursor_ = 0;
  uint64_t fileSize_ = 0;
  int fd_ = -1;
  const uint8_t* mem_ = nullptr;
  int16_t codeWidth_ = 2;
  bool binary_ = false;
  int code_ = -1;
  RWE_DXF_VALUE kind_ = RWE_DXF_TEXT;  // of code_ (binary only: ASCII values are all text lines)
  const char* pushed_ = nullptr;
  const char* tokenEnd_ = nullptr;  // the zero that ends the last text token
  uint8_t* bitPtr_ = nullptr;
  int bitOffset_ = 0;
  TextAlloc alloc_ = nullptr;
  void* allocCtx_ = nullptr;
  char scratch_[400];
};
