// The DXF token format shared by the reader and the writer: what type of
// value each group code carries (one table for both directions, so that the
// engine's own binary output reads back and outside binary files are passed
// over in step), the keyword comparisons, handle texts and the writer's real
// number format.
//
// Nothing here allocates; every formatter writes into a caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Kind of the value of a group, as binary DXF stores it.
enum RWE_DXF_VALUE : uint8_t {
  RWE_DXF_TEXT = 0,   // zero-terminated text (names, handles as hex text)
  RWE_DXF_INT8 = 1,   // one byte (the 290-299 booleans)
  RWE_DXF_INT16 = 2,  // two bytes
  RWE_DXF_INT32 = 3,  // four bytes
  RWE_DXF_INT64 = 4,  // eight bytes (160-169)
  RWE_DXF_REAL = 5,   // IEEE double
  RWE_DXF_CHUNK = 6,  // length byte and that many bytes (310-319, 1004)
};

// The value kind of a group code; codes outside every numeric range are text.
constexpr RWE_DXF_VALUE RWE_DxfValueKind(int code) {
  // The ranges of the published group code table; a reader that does not
  // know a group still passes over exactly its bytes.
  if (code < 10) return RWE_DXF_TEXT;
  if (code < 60) return RWE_DXF_REAL;
  if (code < 80) return RWE_DXF_INT16;
  if (code < 90) return RWE_DXF_TEXT;
  if (code < 100) return RWE_DXF_INT32;
  if (code < 110) return RWE_DXF_TEXT;
  if (code < 150) return RWE_DXF_REAL;
  if (code < 160) return RWE_DXF_TEXT;
  if (code < 170) return RWE_DXF_INT64;
  if (code < 180) return RWE_DXF_INT16;
  if (code < 210) return RWE_DXF_TEXT;
  if (code < 240) return RWE_DXF_REAL;
  if (code < 270) return RWE_DXF_TEXT;
  if (code < 290) return RWE_DXF_INT16;
  if (code < 300) return RWE_DXF_INT8;
  if (code < 310) return RWE_DXF_TEXT;
  if (code < 320) return RWE_DXF_CHUNK;
  if (code < 370) return RWE_DXF_TEXT;
  if (code < 390) return RWE_DXF_INT16;
  if (code < 400) return RWE_DXF_TEXT;
  if (code < 410) return RWE_DXF_INT16;
  if (code < 420) return RWE_DXF_TEXT;
  if (code < 430) return RWE_DXF_INT32;
  if (code < 440) return RWE_DXF_TEXT;
  if (code < 460) return RWE_DXF_INT32;
  if (code < 470) return RWE_DXF_REAL;
  if (code < 1004) return RWE_DXF_TEXT;
  if (code == 1004) return RWE_DXF_CHUNK;
  if (code < 1010) return RWE_DXF_TEXT;
  if (code < 1060) return RWE_DXF_REAL;
  if (code < 1071) return RWE_DXF_INT16;
  if (code == 1071) return RWE_DXF_INT32;
  return RWE_DXF_TEXT;
}

// The same as a table for the codes 0 to 1071, for the token reader's
// every group.
struct RWE_DxfKindTable {
  uint8_t kind[1072];
  constexpr RWE_DxfKindTable() : kind() {
    for (int c = 0; c < 1072; ++c) kind[c] = RWE_DxfValueKind(c);
  }
};
inline constexpr RWE_DxfKindTable kRweDxfKinds{};
inline RWE_DXF_VALUE RWE_DxfKindOf(int code) {
  return code >= 0 && code < 1072 ? RWE_DXF_VALUE(kRweDxfKinds.kind[code]) : RWE_DxfValueKind(code);
}
// Bytes of a numeric kind in binary DXF (0 for text and chunks).
int RWE_DxfValueBytes(RWE_DXF_VALUE kind);
inline bool RWE_DxfIsNumeric(int code) {
  RWE_DXF_VALUE k = RWE_DxfValueKind(code);
  return k != RWE_DXF_TEXT && k != RWE_DXF_CHUNK;
}

// Compares after upper-casing the letters A to Z only: 0 when equal. Inside
// both texts a difference gives 1; otherwise the difference of the characters
// where the shorter text ends. Null texts compare as empty texts. Shift-JIS
// double-byte characters compare exactly: their trail bytes are no letters.
int RWE_StrCmpNoCase(const char* a, const char* b);
// RWE_StrCmpNoCase(v, key) == 0 for a key of upper-case ASCII, inline for
// the names every entity of a read is compared with: a double-byte
// character of v never equals an ASCII letter, as in the full compare.
inline bool RWE_DxfIsKeyword(const char* v, const char* key) {
  if (!v) v = "";
  for (; *key; ++v, ++key) {
    unsigned char c = static_cast<unsigned char>(*v);
    if (unsigned(c) - 'a' < 26u) c = static_cast<unsigned char>(c - 32);
    if (c != static_cast<unsigned char>(*key)) return false;
  }
  return *v == 0;
}
// The same over the first n characters, then the difference of the
// upper-cased characters that follow them.
int RWE_StrNCmpNoCase(const char* a, const char* b, int n);

// A hexadecimal handle text, converted from its right end in groups of four
// digits; a group stops at its first character that is not a hex digit; an
// empty or null text gives 0.
uint64_t RWE_HexToHandle(const char* text);

// The two upper-case hexadecimal digits of each byte, the first in the
// lower byte of its pair.
struct RWE_HexPairs {
  uint16_t pair[256];
  constexpr RWE_HexPairs() : pair() {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) pair[b] = uint16_t(uint8_t(kHex[b >> 4]) | (uint8_t(kHex[b & 15]) << 8));
  }
};
inline constexpr RWE_HexPairs kRweHexPairs{};

// The eight hexadecimal digits of v, the first (most significant) in the
// lowest byte of the word.
inline uint64_t RWE_HexDigits(uint32_t v) {
  const uint16_t* t = kRweHexPairs.pair;
  return uint64_t(t[v >> 24]) | (uint64_t(t[(v >> 16) & 0xFF]) << 16) | (uint64_t(t[(v >> 8) & 0xFF]) << 32) |
         (uint64_t(t[v & 0xFF]) << 48);
}

// Upper-case hexadecimal without leading zeros ("0" for 0); returns the
// length (at most 16, no terminating zero). Needs 16 bytes of room: the
// digits are made eight at a time and stored as words, the leading zeros
// shifted out. Inline: every entity writes two or more.
__attribute__((always_inline)) inline int RWE_FormatHandle(uint64_t h, char* out) {
  const int n = (64 - __builtin_clzll(h | 1) + 3) / 4;
  if (n <= 8) {
    const uint64_t w = RWE_HexDigits(uint32_t(h)) >> (8 * (8 - n));
    std::memcpy(out, &w, 8);
    return n;
  }
  const uint64_t high = RWE_HexDigits(uint32_t(h >> 32)) >> (8 * (16 - n)), low = RWE_HexDigits(uint32_t(h));
  std::memcpy(out, &high, 8);
  std::memcpy(out + n - 8, &low, 8);
  return n;
}
// Signed decimal; returns the length (at most 20, no terminating zero).
int RWE_FormatInt(int64_t v, char* out);
// The writer's real format: d = n + 7 significant digits (n the count of
// divisions by 10 that leave 1 or more), exponent form with three exponent
// digits below 0.1 and above the significant digits, trailing zeros cut,
// "0" after a lone point; an exact half rounds away from zero. Needs 400
// bytes of room; returns the length (no terminating zero). Infinite and
// undefined values are written as 0.0.
int RWE_FormatDxfReal(double v, char* out);

// pi as the engine converts angles with it in both directions.
constexpr double RWE_DXF_PI = 3.14159265359;
inline double RWE_DegToRad(double d) { return d * RWE_DXF_PI / 180.0; }
inline double RWE_RadToDeg(double r) { return r * 180.0 / RWE_DXF_PI; }
