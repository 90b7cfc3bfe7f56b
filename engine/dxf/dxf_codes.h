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

// The two decimal digits of 0 to 99, the first in the lower byte.
struct RWE_DecimalPairs {
  uint16_t pair[100];
  constexpr RWE_DecimalPairs() : pair() {
    for (int i = 0; i < 100; ++i) pair[i] = uint16_t(('0' + i / 10) | (('0' + i % 10) << 8));
  }
};
inline constexpr RWE_DecimalPairs kRweDecimalPairs{};

// The eight decimal digits of v < 10^8 as characters, the first in the
// lowest byte, the quotients by 10^6, 10^4 and 100 made side by side
// (multipliers exact for every v below 10^8) rather than one after another.
inline uint64_t RWE_EightDigits(uint32_t v) {
  const uint32_t q6 = uint32_t((uint64_t(v) * 1125899907ULL) >> 50);
  const uint32_t q4 = uint32_t((uint64_t(v) * 3518437209ULL) >> 45);
  const uint32_t q2 = uint32_t((uint64_t(v) * 1374389535ULL) >> 37);
  const uint16_t* p = kRweDecimalPairs.pair;
  return uint64_t(p[q6]) | (uint64_t(p[q4 - q6 * 100]) << 16) | (uint64_t(p[q2 - q4 * 100]) << 32) |
         (uint64_t(p[v - q2 * 100]) << 48);
}

// RWE_FormatDxfReal's fixed form for 0.1 <= |v| < 10^8, where nearly every
// coordinate, height and radius of a drawing lies, without a loop or a
// branch on the digits: the range and the decimals (7 below 1, else 6)
// told by the bits, |v| times 10^decimals rounded exactly from the
// double's own bits (an exact half away from zero), the whole part and the
// fraction as words of eight digits (a whole part below 10^4 as one of
// four), the whole part's leading zeros shifted out and the fraction's
// trailing zeros cut ("0" kept after a lone point). 0 outside the range
// (and for a whole part rounded up to 10^8). Writes up to 18 bytes. Inline
// for the writer's lines of reals not yet made.
__attribute__((always_inline)) inline int RWE_FormatDxfRealShort(double v, char* out) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  constexpr uint64_t kLow = 0x3FB999999999999AULL;   // 0.1
  constexpr uint64_t kHigh = 0x4197D78400000000ULL;  // 10^8
  const uint64_t mag = bits & ~(uint64_t(1) << 63);
  if (mag - kLow >= kHigh - kLow) return 0;
  const bool small = mag < 0x3FF0000000000000ULL;  // below 1
  const uint64_t mant = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
  const int shift = 1075 - int(mag >> 52);  // 26 to 56 here
  const unsigned __int128 n = static_cast<unsigned __int128>(mant) * (small ? 10000000u : 1000000u);
  // The rest after the shift is at least a half exactly when the bit below
  // the shift is set: that bit is added, then shifted out.
  const uint64_t q = uint64_t(((n >> (shift - 1)) + 1) >> 1);
  // The fraction as eight places (the last one or two zeros).
  uint64_t whole, frac;
  if (small) {
    whole = q >= 10000000;
    frac = (q - whole * 10000000) * 10;
  } else {
    whole = q / 1000000;
    frac = (q - whole * 1000000) * 100;
    if (whole >= 100000000) return 0;
  }
  char* o = out;
  *o = '-';
  o += bits >> 63;
  // The whole part's digits in the low `wide` bytes of w; a bit of the
  // last of them stops the count of leading zeros there ("0" kept).
  uint64_t w, last;
  int wide;
  if (whole < 10000) {
    const uint32_t h = uint32_t((whole * 5243) >> 19);  // whole / 100
    const uint16_t* p = kRweDecimalPairs.pair;
    w = uint64_t(p[h]) | (uint64_t(p[whole - h * 100]) << 16);
    wide = 4;
    last = uint64_t(1) << 24;
  } else {
    w = RWE_EightDigits(uint32_t(whole));
    wide = 8;
    last = uint64_t(1) << 56;
  }
  const int lead = __builtin_ctzll((w - 0x3030303030303030ULL) | last) >> 3;
  const uint64_t digits = w >> (8 * lead);
  std::memcpy(o, &digits, 8);  // the buffer has room; only the whole digits count
  o += wide - lead;
  const uint64_t f = RWE_EightDigits(uint32_t(frac));
  const int keep = ((63 - __builtin_clzll((f - 0x3030303030303030ULL) | 1)) >> 3) + 1;
  *o = '.';
  std::memcpy(o + 1, &f, 8);  // only keep bytes count
  return int(o + 1 + keep - out);
}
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
