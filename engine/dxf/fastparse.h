// Fast forms of the commonest DXF values, parsed straight from the bytes of
// the read window; shared by the token reader and the entity readers' own
// loops, so that both read every value alike.
#pragma once

#include <emmintrin.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rwe_dxf_fast {

// Fast forms of the commonest ASCII lines, taken straight from the window
// when the whole line lies in it: a line of an optional sign and digits (or
// hexadecimal digits), or a plain decimal real, ended by CR LF or LF. p is
// moved past the line feed; anything else is left to the general reader.
constexpr uint32_t kFastRoom = 64;

__attribute__((always_inline)) inline bool LineEnd(const uint8_t*& p) {
  if (__builtin_expect(p[0] == '\n', 1)) {
    p += 1;
    return true;
  }
  if (p[0] == '\r' && p[1] == '\n') {
    p += 2;
    return true;
  }
  return false;
}

inline bool FastIntLong(const uint8_t*& line, int64_t* out);

// One digit and LF, the commonest line of all (flags, counts of 0 to 9),
// taken inline: the same value as the loop of FastIntLong gives it.
__attribute__((always_inline)) inline bool FastInt(const uint8_t*& line, int64_t* out) {
  const unsigned first = unsigned(line[0] - '0');
  if (first < 10 && line[1] == '\n') {
    *out = int64_t(first);
    line += 2;
    return true;
  }
  return FastIntLong(line, out);
}

inline bool FastIntLong(const uint8_t*& line, int64_t* out) {
  const uint8_t* p = line;
  while (*p == ' ') ++p;
  bool neg = *p == '-';
  if (neg) ++p;
  int64_t v = 0;
  int n = 0;
  while (unsigned(*p - '0') < 10 && n < 10) {
    v = v * 10 + (*p++ - '0');
    ++n;
  }
  if (n == 0 || n == 10 || !LineEnd(p)) return false;
  *out = neg ? -v : v;
  line = p;
  return true;
}

// The value of each hexadecimal digit (either case), 255 for other bytes.
struct HexValues {
  uint8_t value[256];
  constexpr HexValues() : value() {
    for (int c = 0; c < 256; ++c)
      value[c] = c >= '0' && c <= '9'   ? uint8_t(c - '0')
                 : c >= 'a' && c <= 'f' ? uint8_t(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? uint8_t(c - 'A' + 10)
                                        : uint8_t(255);
  }
};
constexpr HexValues kHexValue;

// Vector lane masks: below[k] has lanes 0 to k - 1 set (k from 0 to 16), so
// that a mask by a count is one load; last[k] has the last k lanes set,
// below[16 - k] the others, so that a count needs no subtraction.
struct LaneMasks {
  alignas(16) uint8_t below[17][16];
  alignas(16) uint8_t last[17][16];
  constexpr LaneMasks() : below(), last() {
    for (int k = 0; k <= 16; ++k)
      for (int i = 0; i < 16; ++i) {
        below[k][i] = i < k ? 0xFF : 0;
        last[k][i] = i >= 16 - k ? 0xFF : 0;
      }
  }
};
inline constexpr LaneMasks kLaneMasks;
inline __m128i LanesBelow(unsigned k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneMasks.below[k])); }
inline __m128i LastLanes(unsigned k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneMasks.last[k])); }

// Whether the processor has SSSE3's byte shuffle and byte multiply-add,
// asked once: with them an ASCII real's digits are gathered over the point
// and paired in one step each (FastRealBack), a handle's put in order and
// joined (FastHex); without them by SSE2 alone.
// The two give every value alike (tests set it either way).
inline bool HasSsse3() {
  __builtin_cpu_init();  // (asked while the library's own objects are made)
  return __builtin_cpu_supports("ssse3");
}
inline bool useSsse3 = HasSsse3();
// The two SSSE3 instructions, written out so that the code around them
// needs no other target (the SSE2 form of the same step stays beside them).
inline __m128i ShuffleBytes(__m128i v, __m128i lanes) {
  asm("pshufb %1, %0" : "+x"(v) : "xm"(lanes));
  return v;
}
inline __m128i MultiplyAddBytes(__m128i bytes, __m128i weights) {
  asm("pmaddubsw %1, %0" : "+x"(bytes) : "xm"(weights));
  return bytes;
}
// For n hexadecimal digits in lanes 0 to n - 1: the lanes that put them
// last digit first, so that each pair of lanes makes one byte of the value
// (the earlier digit its high half), the lanes past the first digit zero.
struct HexOrders {
  alignas(16) uint8_t lanes[16][16];
  constexpr HexOrders() : lanes() {
    for (int n = 0; n < 16; ++n)
      for (int j = 0; j < 16; ++j) {
        const int k = n - 1 - j;  // lane 2i the lower digit of byte i, 2i + 1 the higher
        lanes[n][j] = k < 0 ? uint8_t(0x80) : uint8_t(k);
      }
  }
};
inline constexpr HexOrders kHexOrders;

// binary: the digits end at a zero byte instead of a line end. Up to 15
// digits are found and joined in one vector step (FastHex); sixteen go byte
// by byte (FastHexLong), and the two read every line alike.
inline bool FastHexLong(const uint8_t*& line, uint64_t* out, bool binary) {
  const uint8_t* p = line;
  uint64_t v = 0;
  int n = 0;
  for (;; ++p, ++n) {
    unsigned d = kHexValue.value[*p];
    if (d > 15) break;
    if (n == 16) return false;
    v = (v << 4) | d;
  }
  if (n == 0) return false;
  if (binary) {
    if (*p++ != 0) return false;
  } else if (!LineEnd(p)) {
    return false;
  }
  *out = v;
  line = p;
  return true;
}

__attribute__((always_inline)) inline bool FastHex(const uint8_t*& line, uint64_t* out, bool binary) {
  const uint8_t* p = line;
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i l = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
  const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(l, _mm_set1_epi8(5)), l);
  unsigned other = ~unsigned(_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter))) & 0xFFFF;
  if (other == 0) return FastHexLong(line, out, binary);
  int n = __builtin_ctz(other);
  if (n == 0) return false;
  // The next line (or value) from the terminator alone when the digits end
  // right at it, so that the loop does not wait for the digits' check to
  // know where to read on (as FastRealBack); other ends as before.
  const unsigned ends = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(binary ? 0 : '\n'))));
  const uint8_t* q;
  if (__builtin_expect((ends >> n) & 1, 1)) {
    q = p + __builtin_ctz(ends | 0x10000) + 1;
  } else {
    q = p + n;
    if (binary) {
      if (*q++ != 0) return false;
    } else if (!LineEnd(q)) {
      return false;
    }
  }
  // Each byte's digit value (its low four bits, and 9 more for a letter of
  // either case).
  __m128i nib = _mm_add_epi8(_mm_and_si128(v, _mm_set1_epi8(0x0F)), _mm_and_si128(isLetter, _mm_set1_epi8(9)));
  if (__builtin_expect(useSsse3, 1)) {
    // The digits from the last, each pair joined to a byte of the value,
    // the places past the first digit zero: the value's own bytes.
    const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(kHexOrders.lanes[n]));
    const __m128i pairs = MultiplyAddBytes(ShuffleBytes(nib, order), _mm_set1_epi16(0x1001));
    *out = uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(pairs, pairs)));
    line = q;
    return true;
  }
  // Those after the digits cleared; pairs of them joined to bytes, the
  // eight read from the most significant as sixteen digits, and the
  // cleared places shifted out.
  nib = _mm_and_si128(nib, LanesBelow(unsigned(n)));
  __m128i pairs = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nib, _mm_set1_epi16(0xFF)), 4), _mm_srli_epi16(nib, 8));
  __m128i bytes = _mm_packus_epi16(pairs, pairs);
  *out = __builtin_bswap64(uint64_t(_mm_cvtsi128_si64(bytes))) >> (4 * (16 - n));
  line = q;
  return true;
}

// Up to eight decimal digits (values 0 to 9, the first in the lowest byte)
// as one number, without a loop.
inline uint32_t Digits8(uint64_t w) {
  w = (w * 10) + (w >> 8);
  return uint32_t((((w & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
                   (((w >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
                  32);
}
inline uint64_t Load8(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

inline bool FastRealGeneral(const uint8_t*& line, double* out);

// The most bytes of a value line (its line end included) that FastRealBack
// takes, so that the entity loop knows how far one group may take it.
constexpr uint32_t kFastLineBytes = 32;
// FastRealGeneral for a line of at most kFastLineBytes; a longer one (many
// blanks or digits) is left to the general reader, which gives it the same
// value.
__attribute__((noinline)) inline bool FastRealGeneralShort(const uint8_t*& line, double* out) {
  const uint8_t* r = line;
  if (!FastRealGeneral(r, out) || r - line > ptrdiff_t(kFastLineBytes)) return false;
  line = r;
  return true;
}

// The shape of the commonest real line: an optional minus, digits, a point
// and digits (at most 15 digits), ended by LF or CR LF within 16 bytes,
// found in one vector step. false for every other line.
struct RealShape {
  const uint8_t* digits;  // after the minus
  bool neg;
  int intDigits, fracDigits, end;  // end: the byte after the number, from digits
  const uint8_t* next;             // the next line
};
__attribute__((always_inline)) inline bool FindRealShape(const uint8_t* line, RealShape& s) {
  const uint8_t* p = line;
  s.neg = *p == '-';
  p += s.neg;
  s.digits = p;
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  unsigned nondigit = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d))) & 0xFFFF;
  if (nondigit == 0) return false;
  s.intDigits = __builtin_ctz(nondigit);
  s.fracDigits = 0;
  s.end = s.intDigits;
  if (p[s.intDigits] == '.') {
    unsigned rest = nondigit & ~((2u << s.intDigits) - 1);
    if (rest == 0) return false;
    s.end = __builtin_ctz(rest);
    s.fracDigits = s.end - s.intDigits - 1;
  }
  const int n = s.intDigits + s.fracDigits;
  if (n == 0 || n > 15) return false;
  s.next = p + s.end;
  return LineEnd(s.next);
}

// The commonest real line (FindRealShape) with at most eight integer
// digits. Its value is computed as the general reader below computes it;
// every other line goes to that reader.
__attribute__((always_inline)) inline bool FastReal(const uint8_t*& line, double* out) {
  static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  RealShape shape;
  if (!FindRealShape(line, shape) || shape.intDigits > 8) return FastRealGeneral(line, out);
  const uint8_t* p = shape.digits;
  const bool neg = shape.neg;
  const int a = shape.intDigits, f = shape.fracDigits, n = a + f;
  const uint8_t* q = shape.next;
  // The digits without the point: the integer digits, then the bytes one
  // further on; the ninth digit on lies at p + 9. Both words are always
  // made (no branch on the length): the second of k2 digits, none when k2 is
  // 0 (shifted out whole in two steps).
  uint64_t low = ~((~0ULL << (4 * a)) << (4 * a));
  uint64_t first = (Load8(p) & low) | (Load8(p + 1) & ~low);
  static const uint64_t kPow10s[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  int k1 = n < 8 ? n : 8, k2 = n - k1;
  uint64_t hi = Digits8((first - 0x3030303030303030ULL) << (8 * (8 - k1)));
  uint64_t lo = Digits8(((Load8(p + 9) - 0x3030303030303030ULL) << (8 * (8 - k2) - 1)) << 1);
  uint64_t m = hi * kPow10s[k2] + lo;
  double r = double(m) / kPow10[f];
  *out = neg ? -r : r;
  line = q;
  return true;
}

// For a real of a integer digits, a point and f fraction digits in lanes
// 0 to a + f: the lanes that put its a + f digits in the last lanes without
// the point, the lanes before them zero (0x80).
struct PointDrops {
  alignas(16) uint8_t lanes[16][16][16];
  constexpr PointDrops() : lanes() {
    for (int a = 0; a < 16; ++a)
      for (int f = 0; f < 16; ++f)
        for (int j = 0; j < 16; ++j) {
          const int k = j - (16 - (a + f));  // the digit's place in the number
          lanes[a][f][j] = k < 0 ? uint8_t(0x80) : uint8_t(k < a ? k : k + 1);
        }
  }
};
inline constexpr PointDrops kPointDrops;

// FastReal for a line with at least 16 readable bytes before it (the entity
// loop's, inside the window): the shape found from one mask of the bytes
// that are no digits (the point is its lowest bit when it follows the
// integer digits), the digits gathered without the point into the last
// lanes (by one shuffle, or by SSE2 from the 16 bytes ending at the last
// digit, the integer digits moved one place on over the point), and joined
// in three vector steps; the value is computed as FastReal computes it,
// every other line of at most kFastLineBytes goes the same way as there.
//
// Where the next line starts is found from the line feed alone, in the 16
// bytes at the line's start, and the shape only checks it: the entity loop
// waits for the place of each line before it can read the next, while the
// digits are checked and joined beside it.
__attribute__((always_inline)) inline bool FastRealBack(const uint8_t*& line, double* out) {
  static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
  const unsigned lf = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
  const bool neg = *line == '-';
  const uint8_t* p = line + neg;
  const __m128i zeroChar = _mm_set1_epi8('0');
  const __m128i d = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zeroChar);
  // The lanes that hold no digit, and every place from 16 on (the mask's
  // high bits), so that both places below are found without a test: the
  // point's (a, at most 16) and the end's after it (e, at most 17).
  const unsigned nondigit = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)));
  const size_t a = size_t(__builtin_ctz(nondigit));
  const size_t e = size_t(__builtin_ctz(nondigit & (nondigit - 1)));
  // The digits number n = e - 1 (the point's place excepted), 1 to 15 here:
  // none, sixteen or more, and a line of digits alone (no point) are the
  // general reader's, which gives the last the same value (the usual line
  // then asks for its point once).
  const size_t n = e - 1, f = n - a;
  if (__builtin_expect(p[a] != '.' || n - 1 >= 15, 0)) return FastRealGeneralShort(line, out);
  // The digits end at the line feed, or at a CR before it, within the 16
  // bytes looked at; no line feed comes before them, so that is the first.
  const size_t at = e + neg;  // from the line's start
  // (The line feed right there is one test; a CR before it, as a CR LF
  // file has it, is asked only when it is not.)
  if (__builtin_expect(!((lf >> at) & 1), 0) && !((line[at] == '\r') & ((lf >> (at + 1)) & 1)))
    return FastRealGeneralShort(line, out);
  const uint8_t* q = line + __builtin_ctz(lf | 0x10000) + 1;
  // The n digits alone in the last n lanes (the last in lane 15), the
  // lanes before them zero; then pairs of them.
  __m128i pairs;
  if (__builtin_expect(useSsse3, 1)) {
    const __m128i c = ShuffleBytes(d, _mm_load_si128(reinterpret_cast<const __m128i*>(kPointDrops.lanes[a][f])));
    pairs = MultiplyAddBytes(c, _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1));
  } else {
    // The 16 bytes ending at the last digit: the last f lanes (the
    // fraction) keep their digits, the lanes before them move one on over
    // the point (in lane 15 - f).
    const __m128i r = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + e - 16)), zeroChar);
    const __m128i stay = LastLanes(f);
    __m128i c = _mm_or_si128(_mm_andnot_si128(stay, _mm_slli_si128(r, 1)), _mm_and_si128(stay, r));
    c = _mm_and_si128(LastLanes(n), c);
    const __m128i zero = _mm_setzero_si128();
    const __m128i w10 = _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1);
    pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(c, zero), w10),
                            _mm_madd_epi16(_mm_unpackhi_epi8(c, zero), w10));
  }
  // Fours and eights of digits.
  __m128i fours = _mm_madd_epi16(pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
  __m128i eights =
      _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
  uint64_t both = uint64_t(_mm_cvtsi128_si64(eights));
  uint64_t m = uint64_t(uint32_t(both)) * 100000000ULL + (both >> 32);
  double x = double(m) / kPow10[f];
  *out = neg ? -x : x;
  line = q;
  return true;
}

// A decimal of at most 15 digits without an exponent converts exactly as
// the digits over a power of ten (both exact doubles, one rounding); longer
// ones and exponents go to the library, on the line's own bytes.
inline bool FastRealGeneral(const uint8_t*& line, double* out) {
  static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const uint8_t* p = line;
  while (*p == ' ') ++p;
  const uint8_t* start = p;
  bool neg = *p == '-';
  if (neg || *p == '+') ++p;
  uint64_t m = 0;
  int digits = 0, frac = 0;
  while (unsigned(*p - '0') < 10) {
    m = m * 10 + (*p++ - '0');
    ++digits;
  }
  if (*p == '.') {
    ++p;
    // Eight fraction digits at a time while they last.
    for (;;) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      if (digits > 11 || ((w & 0xF0F0F0F0F0F0F0F0ULL) | (((w + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) !=
                             0x3333333333333333ULL)
        break;
      w -= 0x3030303030303030ULL;
      w = (w * 10) + (w >> 8);
      w = (((w & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
           (((w >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
          32;
      m = m * 100000000ULL + uint32_t(w);
      digits += 8;
      frac += 8;
      p += 8;
    }
    while (unsigned(*p - '0') < 10) {
      m = m * 10 + (*p++ - '0');
      ++digits;
      ++frac;
    }
  }
  if (digits == 0 || digits > 19) return false;
  const uint8_t* end = p;
  if (digits <= 15 && LineEnd(p)) {
    double v = double(m) / kPow10[frac];
    *out = neg ? -v : v;
    line = p;
    return true;
  }
  // Exponents and long mantissas: the library, on the line's bytes.
  while (*end != '\r' && *end != '\n' && *end != 0 && end - start < 60) ++end;
  const uint8_t* q = end;
  if (!LineEnd(q)) return false;
  const char* s = reinterpret_cast<const char*>(start + (*start == '+'));
  double v = 0.0;
  auto r = std::from_chars(s, reinterpret_cast<const char*>(end), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != reinterpret_cast<const char*>(end)) return false;
  *out = std::isfinite(v) ? v : 0.0;
  line = q;
  return true;
}

}  // namespace rwe_dxf_fast
