// The DXF groups of a run of many small ones (a drawing's entities) put
// straight into the write buffer: the same bytes as CBaseDrawing's group
// writers (WriteDxfText, WriteDxfShortGroup, WriteDxfRealGroup, ...), without
// asking the file for room, formatting into a buffer and copying again
// group by group. The writer holds all the room left in the write buffer
// while it runs: nothing else may write to the file until Release (which
// Ok and the destructor do) has given back what it did not fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/interface/shortcopy.h"
#include "platform/base/bytes.h"
#include "platform/base/crtfmt.h"

// The ASCII code lines (with CR LF) of the codes 0 to 1071: 8 bytes each,
// copied whole, and their lengths.
struct KDW_DxfCodeLineTable {
  enum { kCount = 1072 };
  char text[kCount][8];
  uint8_t length[kCount];
  KDW_DxfCodeLineTable();
};
extern const KDW_DxfCodeLineTable KDW_DxfCodeLines;

// The text of Real8 for a whole number below 10^8 in magnitude: its digits,
// and ".0" below 10^7 (an eighth digit leaves no decimal); the length, or
// -1 for any other value (zero included: "0.0" is the formatter's own).
inline __attribute__((always_inline)) int KDW_WholeReal8(double value, char* out) {
  const double a = value < 0 ? -value : value;
  if (!(a >= 1.0 && a < 1e8)) return -1;
  const uint32_t u = uint32_t(a);
  if (double(u) != a) return -1;
  char* at = out;
  if (value < 0) *at++ = '-';
  // The digits from the highest bit's place (log10 2 as 1233 / 4096), one
  // less where u stands below that power of ten.
  static constexpr uint32_t kPowers[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  const int t = (32 - __builtin_clz(u)) * 1233 >> 12;
  const int n = t + 1 - (u < kPowers[t]);
  crt_digits_backward(u, n, at + n);
  at += n;
  if (n < 8) {
    at[0] = '.';
    at[1] = '0';
    at += 2;
  }
  return int(at - out);
}

// kBinary: the form, fixed for the whole run so that each group is a few
// stores (both forms are made from the one source). Every operation is
// inlined into its caller; the room is asked for only when the block is
// full, and after a failure every later group is dropped there (the run
// then holds no room, so each asks again and is refused at once).
#define KDW_DXF_INLINE inline __attribute__((always_inline))
template <bool kBinary>
class CDxfGroupWriter {
 public:
  explicit CDxfGroupWriter(CBaseDrawing* d)
      : m_drawing(d), m_file(d->GetDrawingFile()), m_wide(d->GetWideDxfCodes() != 0) {
    m_ok = m_file != nullptr;
  }
  ~CDxfGroupWriter() { Release(); }
  CDxfGroupWriter(const CDxfGroupWriter&) = delete;
  CDxfGroupWriter& operator=(const CDxfGroupWriter&) = delete;

  bool Ok() {
    Release();
    return m_ok;
  }
  bool Good() const { return m_ok; }
  // The room not filled goes back to the file; later groups take it again.
  KDW_DXF_INLINE void Release() {
    if (m_at) {
      m_file->GiveBackRoom(uint32_t(m_end - m_at));
      m_at = m_end = nullptr;
    }
  }

  // A text of n bytes (binary: and a zero).
  KDW_DXF_INLINE void Text(short code, const char* t, size_t n) {
    if (__builtin_expect(n > kLongest, 0)) return LongText(code, t, n);
    // A line end or a caret in ASCII goes the group writer's way, which
    // writes them as caret escapes.
    if (!kBinary && __builtin_expect(MayNeedCarets(t, n), 0)) return LongText(code, t, n);
    char* at = Room(kCodeRoom + kLongest + 2);
    if (!at) return;
    at = Code(at, code);
    Copy(at, t, n);
    at += n;
    if (kBinary) {
      *at++ = 0;
    } else {
      at[0] = '\r';
      at[1] = '\n';
      at += 2;
    }
    m_at = at;
  }
  KDW_DXF_INLINE void Text(short code, const char* t) {
    const char* v = t ? t : "";
    Text(code, v, std::strlen(v));
  }
  // Shorts right-aligned as KDW_FormatShortText aligns them, longs as "%d".
  KDW_DXF_INLINE void Short(short code, short v) { Integer<2>(code, v, v >= 10 ? 4 : 5); }
  KDW_DXF_INLINE void Long(short code, int32_t v) { Integer<4>(code, v, 0); }
  KDW_DXF_INLINE void Real(short code, double v) {
    char* at = Room(kRealRoom);
    if (at) m_at = PutReal(at, code, v);
  }
  KDW_DXF_INLINE void Point(short code, double x, double y, double z) {
    char* at = Room(3 * kRealRoom);
    if (!at) return;
    at = PutReal(at, code, x);
    at = PutReal(at, short(code + 10), y);
    m_at = PutReal(at, short(code + 20), z);
  }
  // A value's bytes as they stand (binary), or its text up to its zero
  // (ASCII): what WriteDxfGroup writes.
  void Raw(short code, const char* value, short length) {
    if (!m_ok) return;
    Release();
    m_ok = m_drawing->WriteDxfGroup(code, value, length) != 0;
  }

 private:
  // The longest text taken in the room; a longer one goes the group
  // writer's way. The code takes at most 8 bytes (an ASCII code line
  // copied whole), a real's text at most 48.
  enum { kLongest = 256, kCodeRoom = 8, kRealRoom = kCodeRoom + 48 + 2 };

  // A 16- or 32-bit value: its kBytes bytes, or its digits after pad spaces.
  template <int kBytes>
  KDW_DXF_INLINE void Integer(short code, int32_t v, int pad) {
    char* at = Room(kCodeRoom + 16);
    if (!at) return;
    at = Code(at, code);
    if (kBinary) {
      bytes::StoreLE<kBytes>(reinterpret_cast<uint8_t*>(at), uint32_t(v));
      at += kBytes;
    } else {
      std::memcpy(at, "        ", 8);
      at = Digits(at + pad, v);
      at[0] = '\r';
      at[1] = '\n';
      at += 2;
    }
    m_at = at;
  }
  static KDW_DXF_INLINE bool MayNeedCarets(const char* t, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const unsigned char b = static_cast<unsigned char>(t[i]);
      if (b == '\n' || b == '\r' || b == '^') return true;
    }
    return false;
  }
  __attribute__((noinline)) void LongText(short code, const char* t, size_t n) {
    if (!m_ok) return;
    Release();
    m_ok = m_drawing->WriteDxfText(code, t, n) != 0;
  }
  // Room for n bytes at m_at (and kSlack behind them).
  KDW_DXF_INLINE char* Room(size_t n) {
    if (__builtin_expect(size_t(m_end - m_at) >= n, 1)) return m_at;
    return MoreRoom(n);
  }
  __attribute__((noinline)) char* MoreRoom(size_t n) {
    if (!m_ok) return nullptr;
    Release();
    uint32_t got = 0;
    char* at = m_file->WriteRoomAll(uint32_t(n), &got);
    if (!at) {
      m_ok = false;
      return nullptr;
    }
    m_at = at;
    m_end = at + got;
    return at;
  }
  // The code's bytes or line; the position behind them.
  KDW_DXF_INLINE char* Code(char* at, short code) {
    if (kBinary) {
      if (__builtin_expect(m_wide, 0)) {
        bytes::StoreLE<2>(reinterpret_cast<uint8_t*>(at), uint16_t(code));
        return at + 2;
      }
      if (code >= 0 && code < 255) {
        *at = char(code);
        return at + 1;
      }
      at[0] = char(0xFF);
      bytes::StoreLE<2>(reinterpret_cast<uint8_t*>(at + 1), uint16_t(code));
      return at + 3;
    }
    if (__builtin_expect(code >= 0 && code < KDW_DxfCodeLineTable::kCount, 1)) {
      std::memcpy(at, KDW_DxfCodeLines.text[code], 8);
      return at + KDW_DxfCodeLines.length[code];
    }
    return OtherCodeLine(at, code);
  }
  static __attribute__((noinline)) char* OtherCodeLine(char* at, short code) {
    char line[24];
    KDW_FormatCodeLine(code, line);
    const size_t c = std::strlen(line);
    std::memcpy(at, line, c);
    at[c] = '\r';
    at[c + 1] = '\n';
    return at + c + 2;
  }
  // The decimal text of v ("%d").
  static KDW_DXF_INLINE char* Digits(char* at, int32_t v) {
    if (v < 0) *at++ = '-';
    const uint32_t u = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
    int n = 1;
    for (uint32_t p = 10; n < 10 && u >= p; p *= 10) ++n;
    crt_digits_backward(u, n, at + n);
    return at + n;
  }
  static KDW_DXF_INLINE void Copy(char* at, const char* t, size_t n) { KDW_CopyShort(at, t, n); }
  KDW_DXF_INLINE char* PutReal(char* at, short code, double v) {
    at = Code(at, code);
    if (kBinary) {
      uint64_t u;
      std::memcpy(&u, &v, 8);
      bytes::StoreLE<8>(reinterpret_cast<uint8_t*>(at), u);
      return at + 8;
    }
    int n = KDW_WholeReal8(v, at);
    if (n < 0) n = KDW_FormatReal8Length(v, at);
    at[n] = '\r';
    at[n + 1] = '\n';
    return at + n + 2;
  }

  CBaseDrawing* m_drawing;
  CDrawingFile* m_file;
  bool m_wide;
  bool m_ok;
  char* m_at = nullptr;
  char* m_end = nullptr;
};
