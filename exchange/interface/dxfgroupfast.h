// The group readers' usual groups, parsed where they stand in the read
// buffer: shared by the readers of one group (dxfgroup.cpp) and the loop
// that takes a run of them (KDW_ReadDxfGroupsWhile), so that both give
// every group alike.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"

namespace kdw_dxfgroup {

constexpr bool InRange(int code, int lo, int hi) { return code >= lo && code <= hi; }
inline bool IsDigitByte(unsigned char c) { return c >= '0' && c <= '9'; }

enum BinaryValue { kNoValue, kTextValue, kLongValue, kShortValue, kByteValue, kRealValue };

// Besides the R12 codes, those that later writers put into R12 files too
// (handles 105, names 100-104, 300-369 texts, 90-99 longs, 270-289 and
// 370-409 shorts): read by their kinds so the groups behind stay in step.
constexpr BinaryValue BinaryValueByRanges(int c) {
  if (InRange(c, 0, 9) || c == 999 || InRange(c, 1000, 1003) || InRange(c, 1005, 1009) || InRange(c, 100, 105) ||
      InRange(c, 300, 309) || InRange(c, 320, 369) || InRange(c, 390, 399) || InRange(c, 410, 419) ||
      InRange(c, 430, 439) || InRange(c, 470, 479))
    return kTextValue;
  if (InRange(c, 90, 99) || InRange(c, 420, 429) || InRange(c, 440, 449)) return kLongValue;
  if (InRange(c, 270, 289) || InRange(c, 370, 389) || InRange(c, 400, 409)) return kShortValue;
  if (InRange(c, 290, 299)) return kByteValue;
  if (InRange(c, 10, 58) || InRange(c, 140, 147) || InRange(c, 210, 230) || InRange(c, 1010, 1042)) return kRealValue;
  if (InRange(c, 62, 78) || InRange(c, 170, 178) || c == 1070) return kShortValue;
  if (c == 1071) return kLongValue;
  return kNoValue;
}

// The kinds of the codes below 1072 (every code a file of either release
// names) looked up, not tested range by range.
struct BinaryKinds {
  uint8_t kind[1072];
};
constexpr BinaryKinds MakeBinaryKinds() {
  BinaryKinds t{};
  for (int c = 0; c < 1072; ++c) t.kind[c] = uint8_t(BinaryValueByRanges(c));
  return t;
}
inline constexpr BinaryKinds kBinaryKinds = MakeBinaryKinds();
inline BinaryValue BinaryValueOf(int c) {
  return c >= 0 && c < 1072 ? BinaryValue(kBinaryKinds.kind[c]) : BinaryValueByRanges(c);
}
// The codes whose values are numbers, looked up for those below 1072.
struct NumberCodes {
  bool number[1072];
};
constexpr NumberCodes MakeNumberCodes() {
  NumberCodes t{};
  for (int c = 0; c < 1072; ++c) {
    const BinaryValue v = BinaryValue(kBinaryKinds.kind[c]);
    t.number[c] = v == kRealValue || v == kShortValue || v == kLongValue || v == kByteValue;
  }
  return t;
}
inline constexpr NumberCodes kNumberCodes = MakeNumberCodes();
inline bool HoldsNumber(int code) {
  if (code >= 0 && code < 1072) return kNumberCodes.number[code];
  const BinaryValue v = BinaryValueByRanges(code);
  return v == kRealValue || v == kShortValue || v == kLongValue || v == kByteValue;
}

// The code lines of the codes 0 to 999 as writers give them (three places
// right-aligned and an LF), by their four bytes: one multiplication finds
// a line's slot, whose one word holds the line (its low half), its code
// and whether the code holds numbers (and reals), so that a lookup is one
// load; a line
// whose slot holds another (or none) is parsed place by place. The
// commonest codes take their slots first.
struct CodeLineSlots {
  static constexpr int kSlots = 2048;
  static constexpr uint64_t kNumber = uint64_t(1) << 48;
  static constexpr uint64_t kReal = uint64_t(1) << 49;
  uint64_t entry[kSlots];
  static constexpr uint32_t Slot(uint32_t w) { return (w * 0x9E3779B1u) >> 21; }
  static constexpr uint32_t Line(int c) {
    const uint32_t b0 = c >= 100 ? '0' + c / 100 : ' ';
    const uint32_t b1 = c >= 10 ? '0' + c / 10 % 10 : ' ';
    const uint32_t b2 = '0' + c % 10;
    return b0 | b1 << 8 | b2 << 16 | uint32_t('\n') << 24;
  }
  static constexpr int16_t Code(uint64_t e) { return int16_t(uint16_t(e >> 32)); }
  constexpr void Put(int c) {
    const uint32_t w = Line(c), s = Slot(w);
    if (!entry[s])
      entry[s] = w | uint64_t(uint16_t(c)) << 32 | (kNumberCodes.number[c] ? kNumber : 0) |
                 (kBinaryKinds.kind[c] == kRealValue ? kReal : 0);
  }
  constexpr CodeLineSlots() : entry() {
    constexpr int kFirst[] = {0,  1,  2,  3,  5,  6,  7,  8,  10, 11, 20, 21, 30,  31,  38,  39,  40,  41,
                              42, 43, 50, 51, 62, 66, 70, 71, 72, 73, 74, 90, 100, 102, 210, 220, 230, 330};
    for (int c : kFirst) Put(c);
    for (int c = 0; c < 1000; ++c) Put(c);
  }
};
inline constexpr CodeLineSlots kCodeLineSlots{};

inline int32_t BinaryValueSize(BinaryValue v) {
  switch (v) {
    case kLongValue: return 4;
    case kShortValue: return 2;
    case kByteValue: return 1;
    case kRealValue: return 8;
    default: return 0;
  }
}

// 10^0 to 10^19, each exact in 64 bits: a number's places put together.
struct TenPowers {
  uint64_t v[20];
  constexpr TenPowers() : v() {
    uint64_t p = 1;
    for (int i = 0; i < 20; ++i, p *= 10) v[i] = p;
  }
};
inline constexpr TenPowers kTenPowers{};

// The number of the k digits (0 to 15) at p; the bytes up to p + 16 may be
// read. Eight digits at a time: their bytes, the first the highest place,
// moved up so that the places they leave are zeros, then paired, and the
// pairs paired, by multiplications.
inline __attribute__((always_inline)) uint64_t EightDigitsOfWord(uint64_t w, int32_t k) {
  if (k == 0) return 0;
  // A digit byte never borrows; the bytes above the digits are moved out.
  w = (w - 0x3030303030303030ull) << (8 * (8 - k));
  w = w * 10 + (w >> 8);
  w = (((w & 0x000000FF000000FFull) * 0x000F424000000064ull) +
       (((w >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
      32;
  return uint32_t(w);
}
inline __attribute__((always_inline)) uint64_t EightDigits(const unsigned char* p, int32_t k) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return EightDigitsOfWord(w, k);
}
inline __attribute__((always_inline)) uint64_t DecimalDigits(const unsigned char* p, int32_t k) {
  if (k <= 8) return EightDigits(p, k);
  return EightDigits(p, k - 8) * 100000000 + EightDigits(p + k - 8, 8);
}

// A value line of spaces, a sign, at most 15 digits with a point among
// them and its LF (or CR LF) at p: its bytes with the LF, or 0 for any
// other line. The numbers are KDW_DxfReal's and KDW_DxfInteger's of the
// text (their plain path).
// The number of a plain line of `end` bytes at p: m / 10^decimals (m of at
// most 15 digits), its sign put in by its bit, `whole` the integer.
// Always divided, by 1 for a whole number (exact, as is 0 over any power):
// a test for zeros and whole numbers costs more in mispredicted branches
// than the division.
inline __attribute__((always_inline)) void PutPlainNumber(KDW_DxfNumber* number, uint64_t m, int32_t decimals,
                                                          bool negative, int64_t whole, const unsigned char* p,
                                                          int32_t end) {
  static const double kPow[16] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  uint64_t bits;
  // m < 2^63: converted as a signed number, without the unsigned one's test.
  const double v = double(int64_t(m)) / kPow[decimals];
  std::memcpy(&bits, &v, 8);
  bits |= uint64_t(negative) << 63;
  number->real = number->whole = true;
  std::memcpy(&number->value, &bits, 8);
  number->integer = int32_t(negative ? -whole : whole);
  number->bytes = reinterpret_cast<const char*>(p);
  number->length = end;
}

inline __attribute__((always_inline)) int32_t AsciiNumberValue(const unsigned char* p, KDW_DxfNumber* number) {
  // The usual line first, its sixteen bytes classified at once: a minus or
  // not, then digits and at most one point up to the (CR) LF, which stands
  // among them. The digits are converted eight at a time; every other line
  // (spaces, a plus, an exponent, a longer one) takes the loop below,
  // which gives the same for these.
  {
    // "0.0", a third of the numbers of a flat drawing (every z), by its four
    // bytes.
    uint32_t first;
    std::memcpy(&first, p, 4);
    if (first == ('0' | '.' << 8 | '0' << 16 | uint32_t('\n') << 24)) {
      number->real = number->whole = true;
      number->value = 0.0;
      number->integer = 0;
      number->bytes = reinterpret_cast<const char*>(p);
      number->length = 3;
      return 4;
    }
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned lfs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8('\n'))));
    if (__builtin_expect(lfs != 0, 1)) {
      const int32_t lf = __builtin_ctz(lfs);
      const int32_t end = lf > 0 && p[lf - 1] == '\r' ? lf - 1 : lf;
      const int32_t sign = p[0] == '-';
      const __m128i t = _mm_sub_epi8(b, _mm_set1_epi8('0'));
      const unsigned digits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(9)), t)));
      const unsigned range = ((1u << end) - 1) & ~((1u << sign) - 1);
      const unsigned points = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8('.')))) & range;
      if (((digits | points) & range) == range && (points & (points - 1)) == 0 && (digits & range) != 0) {
        const int32_t point = points ? __builtin_ctz(points) : end;
        const int32_t decimals = points ? end - point - 1 : 0;
        const uint64_t whole = DecimalDigits(p + sign, point - sign);
        const uint64_t m = whole * kTenPowers.v[decimals] + DecimalDigits(p + point + 1, decimals);
        PutPlainNumber(number, m, decimals, sign != 0, int64_t(whole), p, end);
        return lf + 1;
      }
    }
  }
  int32_t k = 0;
  while (k < 8 && (p[k] == ' ' || p[k] == '\t')) ++k;
  const bool negative = p[k] == '-';
  if (p[k] == '-' || p[k] == '+') ++k;
  const int32_t start = k;
  uint64_t m = 0;
  while (k - start < 16 && IsDigitByte(p[k])) m = m * 10 + uint64_t(p[k++] - '0');
  const int64_t whole = int64_t(m);
  const int32_t point = k;
  int32_t decimals = 0;
  if (p[k] == '.') {
    ++k;
    while (k - start < 17 && IsDigitByte(p[k])) m = m * 10 + uint64_t(p[k++] - '0'), ++decimals;
  }
  const int32_t count = (point - start) + decimals;
  // A digit first, or a point and a digit: else not the plain path.
  if (count < 1 || count > 15) return 0;
  const int32_t end = k;
  if (p[k] == '\r') ++k;
  if (p[k] != '\n') return 0;
  PutPlainNumber(number, m, decimals, negative, whole, p, end);
  return k + 1;
}

// A number line's value as the text readers' numbers give it
// (KDW_DxfReal and KDW_DxfInteger of its text) and the line's bytes with
// its LF, or taken 0 when it is not a number's line. Returned in registers.
struct LineNumber {
  double value;
  int32_t integer;
  int32_t taken;
};
// A number's line whose LF stands past its first sixteen bytes (up to 31
// bytes and the LF; at least 48 bytes buffered at v): the plain digits of
// up to 19 places, exact in one division, else as OtherNumberLine.
LineNumber LongNumberLine(const unsigned char* v);
// The `end` bytes at v (at most 31) when they are a number of another
// form (spaces before it, a plus, an exponent, more places than one
// division takes exactly): converted from their text. taken 1, or 0 for
// any other text.
LineNumber OtherNumberLine(const unsigned char* v, int32_t end);

// The usual ASCII group at p (n bytes of it buffered, at least 16): a code
// of one to four digits after spaces, its LF (or CR LF), and a value line
// whose LF stands in the buffer within the value limit. The value's bytes
// are copied as they stand (a zero byte ends the text there, as the line
// reader's); a CR before the LF goes, any other CR sends the group the
// longer way. With `number`, a value of a code that holds numbers comes as
// a number where it is plain decimal digits (number->real and whole set,
// no text). The bytes the group takes, or 0 for any other group (the line
// reader's). *caret is set false when the copied value holds no caret.
inline __attribute__((always_inline)) int32_t UsualAsciiGroup(const unsigned char* p, int32_t n, short* code,
                                                              char* value, bool* caret, KDW_DxfNumber* number) {
  int32_t k = 0, c = 0, digits = 0;
  bool holds;
  // Nearly every code line is three bytes right-aligned and its LF
  // ("  0", " 10", "100"): found by its slot, or else taken without a
  // loop, one branch for all.
  uint32_t line;
  std::memcpy(&line, p, 4);
  const uint64_t entry = kCodeLineSlots.entry[CodeLineSlots::Slot(line)];
  if (uint32_t(entry) == line) {
    c = CodeLineSlots::Code(entry);
    holds = (entry & CodeLineSlots::kNumber) != 0;
    digits = 1;
    k = 3;
  } else {
    const unsigned b0 = p[0], b1 = p[1], b2 = p[2];
    const unsigned d0 = b0 - '0', d1 = b1 - '0', d2 = b2 - '0';
    const bool aligned =
        (p[3] == '\n') & (d2 < 10) & ((d1 < 10) | ((b1 == ' ') & (b0 == ' '))) & ((d0 < 10) | (b0 == ' '));
    if (aligned) {
      c = int32_t((d0 < 10 ? d0 * 100 : 0) + (d1 < 10 ? d1 * 10 : 0) + d2);
      digits = 1;
      k = 3;
    } else {
      while (k < 3 && p[k] == ' ') ++k;
      const int32_t first = k;
      while (k - first < 5 && IsDigitByte(p[k])) c = c * 10 + (p[k++] - '0');
      digits = k - first;
      if (p[k] == '\r') ++k;
    }
    holds = HoldsNumber(c);
  }
  if (digits >= 1 && digits <= 4 && p[k] == '\n') {
    ++k;
    // 48 bytes are enough for a plain number's line: read without
    // bounds checks.
    if (number && n - k >= 48 && holds) {
      if (const int32_t taken = AsciiNumberValue(p + k, number)) {
        *code = short(c);
        return k + taken;
      }
      // Longer numbers and those of other forms, as FastAsciiGroup takes
      // them.
      const LineNumber r = LongNumberLine(p + k);
      if (r.taken) {
        number->real = number->whole = true;
        number->value = r.value;
        number->integer = r.integer;
        number->bytes = reinterpret_cast<const char*>(p + k);
        number->length = r.taken - 1 - (r.taken >= 2 && p[k + r.taken - 2] == '\r');
        *code = short(c);
        return k + r.taken;
      }
    }
    const int32_t limit = n - k < kDxfValueSize - 1 ? n - k : kDxfValueSize - 1;
    int32_t i = 0;
    bool cr = false, hat = false;
    // Sixteen bytes a step while they stand within the limit: copied
    // whole (the value buffer holds them), the LF, CRs and carets
    // found by their marks; the last few bytes one by one.
    const unsigned char* v = p + k;
    for (; i + 16 <= limit; i += 16) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(value + i), w);
      const unsigned lf = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8('\n'))));
      const unsigned below = lf ? (lf & (0 - lf)) - 1 : 0xFFFFu;
      cr |= (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8('\r')))) & below) != 0;
      hat |= (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8('^')))) & below) != 0;
      if (lf) {
        i += __builtin_ctz(lf);
        break;
      }
    }
    if (i + 16 > limit)
      for (unsigned char b; i < limit && (b = v[i]) != '\n'; ++i) {
        cr |= b == '\r';
        hat |= b == '^';
        value[i] = char(b);
      }
    if (i < limit) {
      int32_t length = i;
      if (length > 0 && p[k + length - 1] == '\r') --length;
      value[length] = 0;
      // Only a CR right before the LF: any other goes the longer way.
      if (!cr || !std::memchr(value, '\r', size_t(length))) {
        *caret = hat;
        *code = short(c);
        return k + i + 1;
      }
    }
  }
  return 0;
}

// A number code's value line of `end` bytes at v whose LF stands among
// its first sixteen: whether it is a number, then in *number. `lead` is
// the count of its leading spaces, digits and points the marks of its
// bytes (bit i for v[i]). Spaces (as this library writes shorts), a minus
// or not, then digits and at most one point (at most 15 places: exact in
// one division); any other form goes to OtherNumberLine, and what is no
// number stays text.
inline __attribute__((always_inline)) bool ShortNumberLine(const unsigned char* v, int32_t end, int32_t lead,
                                                           unsigned digits, unsigned points, bool real,
                                                           KDW_DxfNumber* number) {
  const int32_t sign = lead + (v[lead] == '-');
  const unsigned range = ((1u << end) - 1) & ~((1u << sign) - 1);
  points &= range;
  if (__builtin_expect(((digits | points) & range) == range && (points & (points - 1)) == 0 && (digits & range), 1)) {
    const int32_t point = points ? __builtin_ctz(points) : end;
    const int32_t decimals = points ? end - point - 1 : 0;
    if (real && end - sign <= 8) {
      // A real's number whose places and point stand in eight bytes: those
      // bytes with the point taken out, converted at once; its whole part
      // (which no reader of a real asks for) is not made.
      static const double kPow[9] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
      uint64_t w;
      std::memcpy(&w, v + sign, 8);
      const int32_t at = point - sign;
      const uint64_t low = at < 8 ? (uint64_t(1) << (8 * at)) - 1 : ~uint64_t(0);
      w = (w & low) | ((w >> 8) & ~low);
      const double q = double(int64_t(EightDigitsOfWord(w, end - sign - (points != 0)))) / kPow[decimals];
      uint64_t bits;
      std::memcpy(&bits, &q, 8);
      bits |= uint64_t(sign != lead) << 63;
      number->real = true;
      number->whole = false;
      std::memcpy(&number->value, &bits, 8);
      number->integer = 0;
      number->bytes = reinterpret_cast<const char*>(v);
      number->length = end;
      return true;
    }
    const uint64_t whole = DecimalDigits(v + sign, point - sign);
    const uint64_t m = whole * kTenPowers.v[decimals] + DecimalDigits(v + point + 1, decimals);
    PutPlainNumber(number, m, decimals, sign != lead, int64_t(whole), v, end);
    return true;
  }
  const LineNumber r = OtherNumberLine(v, end);
  if (!r.taken) return false;
  number->real = number->whole = true;
  number->value = r.value;
  number->integer = r.integer;
  number->bytes = reinterpret_cast<const char*>(v);
  number->length = end;
  return true;
}

// The room the group parser below needs behind a group's first byte.
enum { kFastRoom = 64 };

// The commonest ASCII group at p, with at least kFastRoom bytes buffered:
// a code line of the code line table (LF or CR LF) and a value line whose
// LF stands among its first sixteen bytes (or, for a number, its first
// 32), with no CR but one right before the LF. The bytes the group takes,
// or 0 for any other group (UsualAsciiGroup's). Values as UsualAsciiGroup
// gives them; with `number`, a number code's value that is a number (in
// any of the forms KDW_DxfReal reads alike) comes as one.
inline __attribute__((always_inline)) int32_t FastAsciiGroup(const unsigned char* p, short* code, char* value,
                                                             bool* caret, KDW_DxfNumber* number) {
  // The code line by its four bytes; a CR LF one (whose fourth byte is a
  // CR, in no slot) looked up again as its LF form.
  uint32_t line;
  std::memcpy(&line, p, 4);
  uint64_t entry = kCodeLineSlots.entry[CodeLineSlots::Slot(line)];
  int32_t k = 4;
  if (__builtin_expect(uint32_t(entry) != line, 0)) {
    if ((line >> 24) != '\r' || p[4] != '\n') return 0;
    line = (line & 0x00FFFFFFu) | uint32_t('\n') << 24;
    entry = kCodeLineSlots.entry[CodeLineSlots::Slot(line)];
    if (uint32_t(entry) != line) return 0;
    k = 5;
  }
  const unsigned char* v = p + k;
  *code = CodeLineSlots::Code(entry);
  // The value line's LF among its first sixteen bytes, of which only the
  // last before it may be a CR (which goes): its end in *end and the marks
  // of the bytes before the LF in *below, or false.
  auto lineEnd = [v](__m128i a, unsigned lfs, int32_t* end, unsigned* below) {
    *below = (lfs & (0u - lfs)) - 1;
    const unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8('\r')))) & *below;
    *end = __builtin_ctz(lfs);
    if (__builtin_expect(crs != 0, 0)) {
      if (crs != (*below ^ (*below >> 1))) return false;
      --*end;
    }
    return true;
  };
  // A text: its sixteen bytes copied whole (the value buffer holds them),
  // cut at the line's end. With `number`, a text without a caret also
  // comes as its bytes where they stand (16 of them readable) and its
  // length, for a taker that reads them from there.
  auto text = [value, caret, number, v](__m128i a, int32_t end, unsigned below) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(value), a);
    value[end] = 0;
    *caret = (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8('^')))) & below) != 0;
    if (number) {
      number->bytes = *caret ? nullptr : reinterpret_cast<const char*>(v);
      number->length = end;
    }
  };
  if (number && (entry & CodeLineSlots::kNumber)) {
    // "0.0", a third of the numbers of a flat drawing (every z), by its
    // four bytes.
    uint32_t first;
    std::memcpy(&first, v, 4);
    if (first == ('0' | '.' << 8 | '0' << 16 | uint32_t('\n') << 24)) {
      number->real = number->whole = true;
      number->value = 0.0;
      number->integer = 0;
      number->bytes = reinterpret_cast<const char*>(v);
      number->length = 3;
      return k + 4;
    }
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
    const unsigned lfs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8('\n'))));
    if (__builtin_expect(lfs == 0, 0)) {
      const LineNumber r = LongNumberLine(v);
      if (!r.taken) return 0;
      number->real = number->whole = true;
      number->value = r.value;
      number->integer = r.integer;
      number->bytes = reinterpret_cast<const char*>(v);
      number->length = r.taken - 1 - (v[r.taken - 2] == '\r');
      return k + r.taken;
    }
    int32_t end;
    unsigned below;
    if (!lineEnd(a, lfs, &end, &below)) return 0;
    const __m128i t = _mm_sub_epi8(a, _mm_set1_epi8('0'));
    const unsigned digits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(9)), t)));
    const unsigned points = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8('.'))));
    int32_t lead = 0;
    if (__builtin_expect(v[0] == ' ', 0))
      lead = __builtin_ctz(~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(' ')))));
    if (!ShortNumberLine(v, end, lead, digits, points, (entry & CodeLineSlots::kReal) != 0, number))
      text(a, end, below);
    return k + __builtin_ctz(lfs) + 1;
  }
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
  const unsigned lfs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8('\n'))));
  int32_t end;
  unsigned below;
  if (__builtin_expect(lfs == 0, 0) || !lineEnd(a, lfs, &end, &below)) return 0;
  text(a, end, below);
  return k + __builtin_ctz(lfs) + 1;
}

// An ASCII group at p (n bytes buffered) by the parsers above, the
// commonest way first: the bytes taken, or 0 for a group the line reader
// takes. Both group readers parse so, and so give every group alike.
inline __attribute__((always_inline)) int32_t AsciiGroupAt(const unsigned char* p, int32_t n, short* code, char* value,
                                                           bool* caret, KDW_DxfNumber* number) {
  if (__builtin_expect(n >= kFastRoom, 1))
    if (const int32_t taken = FastAsciiGroup(p, code, value, caret, number)) return taken;
  return n >= 16 ? UsualAsciiGroup(p, n, code, value, caret, number) : 0;
}

// The usual binary group at p (n bytes buffered, at least 11) as
// KDW_ReadDxfGroupNumber takes it: a finite real, a short, long or byte as
// a number, a text whose zero stands within the buffer and the value limit
// as text (number->real and whole false). The bytes taken, the request a
// read of it leaves in *request, or 0 for any other group.
inline __attribute__((always_inline)) int32_t UsualBinaryGroup(const unsigned char* p, int32_t n, short* code,
                                                               char* value, KDW_DxfNumber* number, uint32_t* request) {
  int c = p[0];
  int32_t at = 1;
  if (c == 255) {
    c = static_cast<int16_t>(p[1] | p[2] << 8);
    at = 3;
  }
  if (c == 1004) return 0;
  const BinaryValue v = BinaryValueOf(c);
  const unsigned char* b = p + at;
  number->real = number->whole = false;
  switch (v) {
    case kRealValue: {
      double d;
      std::memcpy(&d, b, 8);
      // Infinities and NaNs keep their text's way.
      if (!__builtin_isfinite(d)) return 0;
      number->value = d;
      number->real = true;
      number->binaryReal = true;
      number->bytes = nullptr;
      *code = static_cast<short>(c);
      *request = 8;
      return at + 8;
    }
    case kLongValue:
    case kShortValue:
    case kByteValue: {
      int32_t i;
      if (v == kLongValue) {
        std::memcpy(&i, b, 4);
      } else if (v == kShortValue) {
        int16_t s;
        std::memcpy(&s, b, 2);
        i = s;
      } else {
        i = b[0];
      }
      const int32_t size = BinaryValueSize(v);
      number->integer = i;
      number->real = number->whole = true;
      number->value = double(i);
      number->binaryReal = false;
      number->bytes = nullptr;
      *code = static_cast<short>(c);
      *request = uint32_t(size);
      return at + size;
    }
    case kTextValue: {
      const int32_t room = n - at < kDxfValueSize ? n - at : kDxfValueSize;
      // A short text (a name, a handle) with its zero among the next
      // sixteen bytes: found and copied, zero and all, in one step.
      if (room >= 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        if (const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_setzero_si128())))) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(value), w);
          *code = static_cast<short>(c);
          *request = 1;
          return at + __builtin_ctz(zeros) + 1;
        }
      }
      if (const void* zero = std::memchr(b, 0, size_t(room))) {
        const int32_t length = int32_t(static_cast<const unsigned char*>(zero) - b);
        std::memcpy(value, b, size_t(length));
        value[length] = 0;
        *code = static_cast<short>(c);
        *request = 1;
        return at + length + 1;
      }
      return 0;
    }
    default: return 0;
  }
}

}  // namespace kdw_dxfgroup

// The caret escapes of ASCII DXF undone in place (^J, ^M, "^ ").
void KDW_DxfUndoCarets(char* value);

// Groups read in turn as KDW_ReadDxfGroupNumber reads them, each handed to
// take(code, value, number), until one of code 0 or one that take refuses:
// that group then stands in *code, value and *number as the group reader
// leaves it. The usual groups are parsed where they stand in the read
// buffer and the read position moves once for a run of them, so take must
// not read the file. 1, or 0 when the file ends or fails first.
template <class Take>
int KDW_ReadDxfGroupsWhile(CDrawingFile* file, int kind, short* code, char* value, KDW_DxfNumber* number, Take&& take) {
  using namespace kdw_dxfgroup;
  for (;;) {
    int32_t n;
    if (const unsigned char* p = file->Buffered(&n)) {
      int32_t at = 0;
      uint32_t request = 1;
      bool stop = false;
      if (kind == KDW_FILE_ASCII_DXF) {
        // The group in hand in locals, which the value's bytes cannot
        // alias: the caller's get it when take refuses it, field by field
        // (a copy of the whole would read back the fields' fresh stores at
        // another width, which stalls).
        short c = 0;
        KDW_DxfNumber g;
        auto refused = [&] {
          *code = c;
          number->real = g.real;
          number->whole = g.whole;
          number->value = g.value;
          number->integer = g.integer;
          number->bytes = g.bytes;
          number->length = g.length;
          number->binaryReal = g.binaryReal;
          stop = true;
        };
        // The last places where the commonest parser has its room and
        // where the other one has its 16 bytes.
        const int32_t roomy = n - kFastRoom, last = n - 16;
        for (;;) {
          g.real = g.whole = false;
          bool caret = true;
          int32_t taken = 0;
          if (__builtin_expect(at <= roomy, 1)) taken = FastAsciiGroup(p + at, &c, value, &caret, &g);
          if (__builtin_expect(!taken, 0)) {
            if (at > last) break;
            g.bytes = nullptr;  // a text of this parser comes only in the value buffer
            taken = UsualAsciiGroup(p + at, n - at, &c, value, &caret, &g);
            if (!taken) break;
          }
          at += taken;
          if (!g.real && caret && std::strchr(value, '^')) KDW_DxfUndoCarets(value);
          if (c == 0 || !take(c, const_cast<const char*>(value), const_cast<const KDW_DxfNumber&>(g))) {
            refused();
            break;
          }
        }
      } else if (kind == KDW_FILE_BINARY_DXF) {
        while (n - at >= 11) {
          const int32_t taken = UsualBinaryGroup(p + at, n - at, code, value, number, &request);
          if (!taken) break;
          at += taken;
          if (*code == 0 || !take(*code, const_cast<const char*>(value), *const_cast<const KDW_DxfNumber*>(number))) {
            stop = true;
            break;
          }
        }
      }
      if (at > 0) file->Skip(at, request);
      if (stop) return 1;
    }
    // Any other group: the group reader's.
    if (!KDW_ReadDxfGroupNumber(file, kind, code, value, number)) return 0;
    if (*code == 0 || !take(*code, const_cast<const char*>(value), *const_cast<const KDW_DxfNumber*>(number))) return 1;
  }
}
