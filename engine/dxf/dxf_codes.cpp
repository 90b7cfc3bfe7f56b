#include "engine/dxf/dxf_codes.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

int RWE_DxfValueBytes(RWE_DXF_VALUE kind) {
  switch (kind) {
    case RWE_DXF_INT8: return 1;
    case RWE_DXF_INT16: return 2;
    case RWE_DXF_INT32: return 4;
    case RWE_DXF_INT64:
    case RWE_DXF_REAL: return 8;
    default: return 0;
  }
}

static inline int UpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
// Lead byte of a Shift-JIS double-byte character.
static inline bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Compares up to n bytes letter-blind; a double-byte character compares as
// it stands, its trail byte never upper-cased (so that, for instance, the
// katakana whose trail bytes are letters stay apart). *decided tells
// whether the texts ended or differed inside the n bytes.
static int CompareNoCase(const unsigned char*& a, const unsigned char*& b, long n, bool* decided) {
  *decided = true;
  for (long i = 0; i < n;) {
    unsigned char xa = *a, xb = *b;
    if (IsLead(xa) || IsLead(xb)) {
      if (xa != xb) return 1;
      if (i + 1 >= n) {  // a lead byte at the last place: the pair still counts
        ++a, ++b;
        if (*a != *b) return *a == 0 || *b == 0 ? int(*a) - int(*b) : 1;
        ++a, ++b;
        break;
      }
      ++a, ++b, ++i;
      if (*a != *b) return *a == 0 || *b == 0 ? int(*a) - int(*b) : 1;
      if (*a == 0) return 0;
      ++a, ++b, ++i;
      continue;
    }
    int ca = UpperAscii(xa), cb = UpperAscii(xb);
    if (ca == 0 || cb == 0) return ca - cb;
    if (ca != cb) return 1;
    ++a, ++b, ++i;
  }
  *decided = false;
  return 0;
}

int RWE_StrCmpNoCase(const char* a, const char* b) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b ? b : "");
  bool decided;
  return CompareNoCase(pa, pb, LONG_MAX, &decided);
}

int RWE_StrNCmpNoCase(const char* a, const char* b, int n) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b ? b : "");
  bool decided;
  int r = CompareNoCase(pa, pb, n, &decided);
  if (decided) return r;
  return UpperAscii(*pa) - UpperAscii(*pb);
}

static inline int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

uint64_t RWE_HexToHandle(const char* text) {
  if (!text) return 0;
  size_t len = std::strlen(text);
  // Trailing blanks and line-end remains carry no digit.
  while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '\t')) --len;
  uint64_t result = 0;
  int shift = 0;
  size_t end = len;
  while (end > 0 && shift < 64) {
    size_t start = end >= 4 ? end - 4 : 0;
    uint64_t group = 0;
    for (size_t i = start; i < end; ++i) {
      int d = HexDigit(static_cast<unsigned char>(text[i]));
      if (d < 0) break;
      group = group * 16 + uint64_t(d);
    }
    result |= group << shift;
    shift += 16;
    end = start;
  }
  return result;
}

static int FormatUnsigned(uint64_t v, char* out) {
  char tmp[20];
  int n = 0;
  do {
    tmp[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return n;
}

int RWE_FormatInt(int64_t v, char* out) {
  if (v < 0) {
    out[0] = '-';
    return 1 + FormatUnsigned(uint64_t(0) - uint64_t(v), out + 1);
  }
  return FormatUnsigned(uint64_t(v), out);
}

namespace {

// Cuts trailing zeros of the fraction in [begin, end) and gives the new end.
int CutZeros(char* s, int len) {
  const char* dot = static_cast<const char*>(std::memchr(s, '.', size_t(len)));
  if (!dot) return len;
  while (len > 0 && s[len - 1] == '0') --len;
  return len;
}

// Adds one unit of the last digit to a digit text (point allowed); gives the
// new length (one more when a carry ran past the first digit).
int IncrementDigits(char* s, int len) {
  int i = len - 1;
  for (; i >= 0; --i) {
    if (s[i] == '.' || s[i] == '-') continue;
    if (s[i] == '9') {
      s[i] = '0';
      continue;
    }
    ++s[i];
    return len;
  }
  int first = (s[0] == '-') ? 1 : 0;
  std::memmove(s + first + 1, s + first, size_t(len - first));
  s[first] = '1';
  return len + 1;
}

// An exact half at the given precision rounds away from zero, as the C
// run-time of the original did; std::to_chars rounds it to even.
bool IsExactHalf(double v, std::chars_format fmt, int precision) {
  char buf[1200];
  auto r = std::to_chars(buf, buf + sizeof buf, v, fmt, precision + 31);
  if (r.ec != std::errc()) return false;
  char* end = r.ptr;
  if (fmt == std::chars_format::scientific) end = static_cast<char*>(std::memchr(buf, 'e', size_t(r.ptr - buf)));
  if (!end) return false;
  const char* dot = static_cast<const char*>(std::memchr(buf, '.', size_t(end - buf)));
  if (!dot) return false;
  const char* digit = dot + 1 + precision;  // the first dropped digit
  if (digit >= end || *digit != '5') return false;
  for (const char* p = digit + 1; p < end; ++p)
    if (*p != '0') return false;
  return true;
}

// Rounds an exact half that to_chars rounded to even the other way.
int RoundHalfAway(double v, std::chars_format fmt, int precision, char* s, int len) {
  if (!IsExactHalf(v, fmt, precision)) return len;
  // Even rounding went down when the text is the truncated value: the
  // last kept digit is even and equal to the truncation.
  char trunc[1200];
  auto r = std::to_chars(trunc, trunc + sizeof trunc, v, fmt, precision + 31);
  (void)r;
  int mant = len;
  if (fmt == std::chars_format::scientific) mant = int(static_cast<char*>(std::memchr(s, 'e', size_t(len))) - s);
  if (std::memcmp(trunc, s, size_t(mant)) != 0) return len;  // already rounded up
  if (fmt == std::chars_format::fixed) return IncrementDigits(s, len);
  char tail[16] = {};
  int tl = len - mant;
  if (tl > 15) return len;
  std::memcpy(tail, s + mant, size_t(tl));
  int nm = IncrementDigits(s, mant);
  if (nm != mant) {
    // 9.99..e-3 became 10.00..e-3: the mantissa is 1.00.. of the next power.
    int first = (s[0] == '-') ? 1 : 0;
    char* o = s + first;
    *o++ = '1';
    *o++ = '.';
    for (int i = 0; i < precision; ++i) *o++ = '0';
    int e = std::atoi(tail + 1) + 1;
    *o++ = 'e';
    *o++ = e < 0 ? '-' : '+';
    o += FormatUnsigned(uint64_t(e < 0 ? -e : e), o);
    return int(o - s);
  }
  std::memcpy(s + nm, tail, size_t(tl));
  return nm + tl;
}

// Writes the decimal digits of v backwards, two at a time, ending at end;
// the first digit's position.
inline char* DigitsBackward(uint64_t v, char* end) {
  static const char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (v >= 100) {
    unsigned r = unsigned(v % 100);
    v /= 100;
    end -= 2;
    std::memcpy(end, kPairs + 2 * r, 2);
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * v, 2);
  } else {
    *--end = char('0' + v);
  }
  return end;
}

// The eight decimal digits of v < 10^8 as characters, the first in the
// lowest byte. v / 10^6 is taken as a fixed-point number with 57 bits of
// fraction (the multiplier rounded up, so it is never too small and too
// little too large to reach the next integer for any v below 10^8), and
// each pair of digits is the whole part of the fraction times 100: one
// multiply after another, with the table lookups beside them rather than
// in the chain.
inline uint64_t EightDigits(uint32_t v) {
  constexpr uint64_t kScale = ((uint64_t(1) << 57) + 999999) / 1000000;
  constexpr uint64_t kFraction = (uint64_t(1) << 57) - 1;
  uint64_t t = uint64_t(v) * kScale;
  const uint64_t d0 = t >> 57;
  t = (t & kFraction) * 100;
  const uint64_t d1 = t >> 57;
  t = (t & kFraction) * 100;
  const uint64_t d2 = t >> 57;
  t = (t & kFraction) * 100;
  const uint64_t d3 = t >> 57;
  const uint16_t* p = kRweDecimalPairs.pair;
  return uint64_t(p[d0]) | (uint64_t(p[d1]) << 16) | (uint64_t(p[d2]) << 32) | (uint64_t(p[d3]) << 48);
}

// Fixed form with p decimals (6 or 7) for 0.1 <= |v| < 2^40, exactly rounded
// (an exact half away from zero) by integer arithmetic on the double's own
// bits, with the trailing zeros of the fraction cut ("0" kept after a lone
// point).
int FastFixed(double v, int p, char* out) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  uint64_t mant = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
  int shift = 1075 - int((bits >> 52) & 0x7FF);  // |v| = mant / 2^shift, 13 <= shift <= 56 here
  uint64_t scale = p == 6 ? 1000000 : 10000000;
  unsigned __int128 n = static_cast<unsigned __int128>(mant) * scale;
  // The rest after the shift is at least a half exactly when the bit below
  // the shift is set: that bit is added, then shifted out.
  unsigned __int128 half = n >> (shift - 1);
  // |v| < 2^40 and p <= 7 keep the quotient below 2^64.
  uint64_t q64 = uint64_t((half + 1) >> 1);
  // The whole part and the fraction apart (constant divisors), the
  // fraction's trailing zeros dropped before any digit is made.
  uint64_t whole, frac;
  if (p == 6) {
    whole = q64 / 1000000;
    frac = q64 % 1000000;
  } else {
    whole = q64 / 10000000;
    frac = q64 % 10000000;
  }
  char* o = out;
  if (v < 0) *o++ = '-';
  // The whole part's digits counted first, then made in place.
  static const uint64_t kTens[] = {10ULL,           100ULL,           1000ULL,          10000ULL,      100000ULL,
                                   1000000ULL,      10000000ULL,      100000000ULL,     1000000000ULL, 10000000000ULL,
                                   100000000000ULL, 1000000000000ULL, 10000000000000ULL};
  int wl = 1;
  while (wl < 14 && whole >= kTens[wl - 1]) ++wl;
  o += wl;
  DigitsBackward(whole, o);
  *o++ = '.';
  if (frac == 0) {
    *o++ = '0';
    return int(o - out);
  }
  // All eight digits of the fraction at once (leading zeros included), the
  // first in the lowest byte; the last p are the fraction's, and its last
  // digit that is not 0 ends it.
  uint64_t w = EightDigits(uint32_t(frac)) >> (8 * (8 - p));
  uint64_t t = w - (0x3030303030303030ULL >> (8 * (8 - p)));
  int keep = ((63 - __builtin_clzll(t)) >> 3) + 1;
  std::memcpy(o, &w, 8);  // the buffer has room; only keep bytes count
  return int(o + keep - out);
}

}  // namespace

int RWE_FormatDxfReal(double v, char* out) {
  if (const int n = RWE_FormatDxfRealShort(v, out)) return n;
  if (!std::isfinite(v) || v == 0.0) {
    std::memcpy(out, "0.0", 3);
    return 3;
  }
  double a = std::fabs(v);
  int len;
  if (a >= 0.1 && a < 1099511627776.0) {
    // Seven significant digits: with n divisions by ten to reach one digit
    // before the point, d = n + 7 digits and the exponent e is n for
    // |v| >= 1, so d - 1 - e = 6 decimals whatever n is; below one n is 0
    // and e is -1, so 7 decimals. A rounding up to the next power of ten
    // changes only zeros that are cut.
    return FastFixed(v, a >= 1.0 ? 6 : 7, out);
  } else {
    int n = 0;
    for (double q = a; q / 10.0 >= 1.0; q /= 10.0) ++n;
    int d = n + 7;
    char sci[400];
    auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, d - 1);
    int sl = int(r.ptr - sci);
    sci[sl] = 0;
    const char* epos = static_cast<const char*>(std::memchr(sci, 'e', size_t(sl)));
    int e = epos ? std::atoi(epos + 1) : 0;
    if (e < -1 || e > d - 1) {
      sl = RoundHalfAway(v, std::chars_format::scientific, d - 1, sci, sl);
      sci[sl] = 0;
      epos = static_cast<const char*>(std::memchr(sci, 'e', size_t(sl)));
      int ml = int(epos - sci);
      int ex = std::atoi(epos + 1);
      ml = CutZeros(sci, ml);
      std::memcpy(out, sci, size_t(ml));
      char* o = out + ml;
      *o++ = 'e';
      *o++ = ex < 0 ? '-' : '+';
      int ae = ex < 0 ? -ex : ex;
      o[0] = char('0' + (ae / 100) % 10);
      o[1] = char('0' + (ae / 10) % 10);
      o[2] = char('0' + ae % 10);
      o += 3;
      return int(o - out);
    }
    int p = d - 1 - e;
    auto rf = std::to_chars(out, out + 400, v, std::chars_format::fixed, p);
    len = int(rf.ptr - out);
    len = RoundHalfAway(v, std::chars_format::fixed, p, out, len);
  }
  len = CutZeros(out, len);
  if (out[len - 1] == '.') out[len++] = '0';
  return len;
}
