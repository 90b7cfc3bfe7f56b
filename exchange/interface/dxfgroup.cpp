#include "exchange/interface/dxfgroup.h"

#include <emmintrin.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroupfast.h"
#include "exchange/interface/dxfout.h"
#include "platform/base/bytes.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

const char KDW_BinaryDxfSentinel[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ',  'B',  'i',  'n',
                                        'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1A, 0};

using namespace kdw_dxfgroup;

namespace {

// Trailing zeros of the fraction go (before the exponent when there is one);
// the point stays.
void StripFractionZeros(char* s) {
  char* point = std::strchr(s, '.');
  if (!point) return;
  char* e = std::strchr(point, 'e');
  char* end = e ? e : s + std::strlen(s);
  char* cut = end;
  while (cut > point + 1 && cut[-1] == '0') --cut;
  if (cut != end) std::memmove(cut, end, std::strlen(end) + 1);
}

// Where the rounded value has a decimal exponent e from -1 to digits - 1,
// it is the fixed text with digits - 1 - e decimals, which the formatter's
// fixed-point shortcut writes, its fraction's trailing zeros cut; the
// length, or -1 for every other value. The exponent comes from comparisons
// with exact powers of ten (0.1 has none, but no double lies between one
// tenth and the double nearest it, which is above it); a rounding that
// carries into the next power takes one decimal less.
int FixedSignificant(double value, int digits, char* out) {
  static const double kTen[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  const double a = std::fabs(value);
  if (digits < 1 || digits > 17 || !(a >= 0.1) || !(a < kTen[digits])) return -1;
  int e = -1;
  while (e + 1 <= digits - 1 && a >= kTen[e + 1]) ++e;
  int decimals = digits - 1 - e;
  int length = crt_fixed(out, 48, value, decimals);
  const int sign = out[0] == '-';
  // The whole part's digits: all but the point and the decimals.
  const int whole = length - sign - (decimals > 0 ? decimals + 1 : 0);
  const bool carried = e >= 0 ? whole > e + 1 : out[sign] != '0';
  if (carried) {
    if (++e > digits - 1) return -1;
    length = crt_fixed(out, 48, value, --decimals);
  }
  if (decimals > 0) {
    const int point = length - decimals - 1;
    while (length > point + 1 && out[length - 1] == '0') --length;
    out[length] = 0;
  }
  return length;
}

// The real in `digits` significant digits: fixed notation for decimal
// exponents from -1 to digits - 1, else one digit, the fraction and a
// three-digit exponent.
void FormatSignificant(double value, int digits, char* out) {
  if (FixedSignificant(value, digits, out) >= 0) return;
  if (value == 0.0 || !std::isfinite(value)) {
    if (value == 0.0) {
      std::strcpy(out, "0.");
      return;
    }
    crt_snprintf(out, 32, "%.*e", digits - 1, value);
    return;
  }
  char probe[48];
  // The exponent after rounding to the digits kept (9.99999999 is 10.0).
  crt_snprintf(probe, sizeof probe, "%.*e", digits - 1, value);
  const char* ep = std::strchr(probe, 'e');
  int e = ep ? std::atoi(ep + 1) : 0;
  if (e >= -1 && e <= digits - 1)
    crt_snprintf(out, 48, "%.*f", digits - 1 - e, value);
  else
    std::memcpy(out, probe, std::strlen(probe) + 1);
  StripFractionZeros(out);
}

// The shortest text that converts back to exactly this double (a whole
// number keeps its point): what a reader of a binary group's real needs,
// far cheaper than a formatted 17 digits.
void RoundTripText(double value, char* out) {
  if (!std::isfinite(value)) {
    FormatSignificant(value, 17, out);
    return;
  }
  // A whole number below 10^5 (not -0): its digits are the shortest text
  // (an exponent form takes at least five characters, and a tie goes to
  // the plain digits).
  if (std::fabs(value) < 1e5 && value == double(int32_t(value)) && !(value == 0.0 && std::signbit(value))) {
    char* end = std::to_chars(out, out + 16, int32_t(value)).ptr;
    end[0] = '.';
    end[1] = 0;
    return;
  }
  char* end = std::to_chars(out, out + 40, value).ptr;
  *end = 0;
  const size_t n = size_t(end - out);
  if (!std::memchr(out, '.', n) && !std::memchr(out, 'e', n)) std::strcpy(end, ".");
}

}  // namespace

void KDW_FormatRealDigits(double value, int digits, char* out) { FormatSignificant(value, digits, out); }

namespace {
// The text of Real8 for the values that stand in fixed notation (a decimal
// exponent from -1 to 7 after rounding to 8 digits), or -1 for the others:
// the value is m x 2^-k exactly, so m x 10^decimals / 2^k rounded to the
// nearest whole number, a tie away from zero, gives the formatter's
// digits. A rounding that carries to 10^8 stands one decimal shorter.
int FixedReal8(double value, char* out) {
  static const double kTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  static const uint32_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  const double a = std::fabs(value);
  if (!(a >= 0.1) || !(a < 1e8)) return -1;
  int e = -1;
  while (e < 7 && a >= kTen[e + 1]) ++e;
  int decimals = 7 - e;
  uint64_t bits;
  std::memcpy(&bits, &a, 8);
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
  const int k = 1075 - int(bits >> 52);  // a is m x 2^-k; 0.1 <= a < 2^27 gives 26 <= k <= 56
  const unsigned __int128 p = static_cast<unsigned __int128>(m) * kScale[decimals];
  uint64_t q = uint64_t(p >> k);
  if ((p >> (k - 1)) & 1) ++q;  // the rest is half a unit or more
  if (q >= 100000000) {
    // 10^8 exactly; one decimal less (none left: exponent notation).
    if (decimals == 0) return -1;
    q /= 10;
    --decimals;
    ++e;
  }
  char* at = out;
  if (std::signbit(value)) *at++ = '-';
  const uint32_t whole = uint32_t(q / kScale[decimals]);
  uint32_t fraction = uint32_t(q % kScale[decimals]);
  const int w = e < 0 ? 1 : e + 1;  // the whole part's digits
  crt_digits_backward(whole, w, at + w);
  at += w;
  if (decimals > 0) {
    *at++ = '.';
    if (fraction == 0) {
      *at++ = '0';
    } else {
      int f = decimals;
      while (fraction % 10 == 0) fraction /= 10, --f;
      crt_digits_backward(fraction, f, at + f);
      at += f;
    }
  }
  *at = 0;
  return int(at - out);
}
}  // namespace

int KDW_FormatReal8Length(double value, char* out) {
  const int fixed = FixedReal8(value, out);
  if (fixed >= 0) return fixed;
  if (value == 0.0) {
    std::memcpy(out, "0.0", 4);
    return 3;
  }
  FormatSignificant(value, 8, out);
  size_t n = std::strlen(out);
  if (n > 0 && out[n - 1] == '.') {
    std::strcpy(out + n, "0");
    ++n;
  }
  return int(n);
}

void KDW_FormatReal8(double value, char* out) { KDW_FormatReal8Length(value, out); }

namespace {
// `pad` spaces and the decimal text of v, as "%d" writes it.
void PaddedInt(int pad, int32_t v, char* out) {
  std::memset(out, ' ', size_t(pad));
  *std::to_chars(out + pad, out + pad + 12, v).ptr = 0;
}
}  // namespace

void KDW_FormatCodeLine(short code, char* out) { PaddedInt(code == 100 ? 0 : code >= 10 ? 1 : 2, code, out); }

void KDW_FormatShortText(short value, char* out) { PaddedInt(value >= 10 ? 4 : 5, value, out); }

namespace {
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

double KDW_DxfReal(const char* text) {
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Hexadecimal, infinities, NaNs and texts without a number are strtod's.
  if (!(IsDigit(*p) || (*p == '.' && IsDigit(p[1]))) || (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))
    return std::strtod(text, nullptr);
  static const double kPow[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // The usual text: digits with a point among them and no exponent, taken
  // in one pass. At most 19 digits fit the whole number; up to 2^53 it is
  // an exact double, as is the power of ten, so the one division rounds
  // once, to the double strtod gives (angles in degrees have 16 digits).
  {
    const char* q = p;
    uint64_t m = 0;
    while (IsDigit(*q)) m = m * 10 + uint64_t(*q++ - '0');
    const char* point = q;
    if (*q == '.')
      for (++q; IsDigit(*q); ++q) m = m * 10 + uint64_t(*q - '0');
    const int64_t digits = (q - p) - (*point == '.' ? 1 : 0);
    if ((digits <= 15 || (digits <= 19 && m <= (uint64_t(1) << 53))) && *q != 'e' && *q != 'E') {
      const int64_t decimals = *point == '.' ? q - point - 1 : 0;
      const double v = double(m) / kPow[decimals];
      return negative ? -v : v;
    }
  }
  // At most 15 significant digits and a power of ten up to 22 away: the
  // whole number and the power are exact doubles, so one multiplication or
  // division rounds once, to the double strtod gives.
  {
    const char* q = p;
    uint64_t m = 0;
    int significant = 0, scale = 0;
    for (; IsDigit(*q); ++q) {
      if (m || *q != '0') ++significant;
      m = m * 10 + uint64_t(*q - '0');
      if (significant > 15) break;
    }
    if (*q == '.' && significant <= 15)
      for (++q; IsDigit(*q); ++q) {
        if (m || *q != '0') ++significant;
        m = m * 10 + uint64_t(*q - '0');
        --scale;
        if (significant > 15) break;
      }
    if (significant <= 15 && !IsDigit(*q)) {
      if ((*q == 'e' || *q == 'E') && (IsDigit(q[1]) || ((q[1] == '+' || q[1] == '-') && IsDigit(q[2])))) {
        const char* x = q + 1;
        const bool down = *x == '-';
        if (*x == '+' || *x == '-') ++x;
        int e = 0;
        for (; IsDigit(*x) && e < 1000; ++x) e = e * 10 + (*x - '0');
        scale = IsDigit(*x) ? 1000 : scale + (down ? -e : e);
      }
      if (scale >= -22 && scale <= 22) {
        const double v = scale < 0 ? double(m) / kPow[-scale] : double(m) * kPow[scale];
        return negative ? -v : v;
      }
    }
  }
  double v;
  const std::from_chars_result r = std::from_chars(p, p + std::strlen(p), v);
  // Out of range: strtod's huge value or its underflow.
  if (r.ec != std::errc()) return std::strtod(text, nullptr);
  return negative ? -v : v;
}

int32_t KDW_DxfInteger(const char* text) {
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t v = 0;
  int n = 0;
  for (; IsDigit(p[n]); ++n) {
    // Past 18 digits strtol saturates: its own answer.
    if (n == 18) return int32_t(std::strtol(text, nullptr, 10));
    v = v * 10 + (p[n] - '0');
  }
  return int32_t(negative ? -v : v);
}

namespace kdw_dxfgroup {

LineNumber OtherNumberLine(const unsigned char* v, int32_t end) {
  // Spaces, a sign, digits with a point among them or after them, and an
  // exponent of a sign and digits: the text of a number, which the text
  // readers convert as KDW_DxfReal and KDW_DxfInteger do.
  int32_t i = 0, places = 0;
  while (i < end && (v[i] == ' ' || v[i] == '\t')) ++i;
  if (i < end && (v[i] == '-' || v[i] == '+')) ++i;
  for (; i < end && IsDigitByte(v[i]); ++i) ++places;
  if (i < end && v[i] == '.')
    for (++i; i < end && IsDigitByte(v[i]); ++i) ++places;
  if (places == 0) return {0, 0, 0};
  if (i < end && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < end && (v[i] == '-' || v[i] == '+')) ++i;
    int32_t exponent = 0;
    for (; i < end && IsDigitByte(v[i]); ++i) ++exponent;
    if (exponent == 0) return {0, 0, 0};
  }
  if (i != end || end > 31) return {0, 0, 0};
  char text[32];
  std::memcpy(text, v, size_t(end));
  text[end] = 0;
  return {KDW_DxfReal(text), KDW_DxfInteger(text), 1};
}

LineNumber LongNumberLine(const unsigned char* v) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 16));
  auto marks = [&](char c) {
    const __m128i w = _mm_set1_epi8(c);
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, w))) | uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, w))) << 16;
  };
  const uint32_t lfs = marks('\n');
  if (lfs == 0) return {0, 0, 0};
  const uint32_t below = (lfs & (0u - lfs)) - 1;
  const uint32_t crs = marks('\r') & below;
  int32_t end = __builtin_ctz(lfs);
  const int32_t taken = end + 1;
  if (crs) {
    if (crs != (below ^ (below >> 1))) return {0, 0, 0};
    --end;
  }
  auto digitMarks = [](__m128i w) {
    const __m128i t = _mm_sub_epi8(w, _mm_set1_epi8('0'));
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(9)), t)));
  };
  const uint32_t digits = digitMarks(a) | digitMarks(b) << 16;
  const int32_t sign = v[0] == '-';
  const uint32_t range = ((uint32_t(1) << end) - 1) & ~uint32_t(sign);
  const uint32_t points = marks('.') & range;
  const int32_t places = end - sign - (points ? 1 : 0);
  if (((digits | points) & range) == range && (points & (points - 1)) == 0 && (digits & range) && places <= 19) {
    // Up to 19 places hold the whole number; up to 2^53 it is an exact
    // double, as is the power of ten, so the one division rounds once, to
    // the double strtod gives (angles in degrees have 16 places).
    static const double kPow[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    auto places19 = [](const unsigned char* q, int32_t n) {
      if (n <= 16) return DecimalDigits(q, n);
      return (EightDigits(q, n - 16) * 100000000 + EightDigits(q + n - 16, 8)) * 100000000 + EightDigits(q + n - 8, 8);
    };
    const int32_t point = points ? __builtin_ctz(points) : end;
    const int32_t decimals = points ? end - point - 1 : 0;
    const uint64_t whole = places19(v + sign, point - sign);
    const uint64_t m = whole * kTenPowers.v[decimals] + places19(v + point + 1, decimals);
    if (m <= uint64_t(1) << 53) {
      const double q = double(m) / kPow[decimals];
      return {sign ? -q : q, int32_t(sign ? -int64_t(whole) : int64_t(whole)), taken};
    }
  }
  const LineNumber r = OtherNumberLine(v, end);
  return {r.value, r.integer, r.taken ? taken : 0};
}

}  // namespace kdw_dxfgroup

// ---- Writing ----------------------------------------------------------------

int CBaseDrawing::FormatDxfReal(double value, char* out) {
  if (m_binaryDxf) {
    uint64_t u;
    std::memcpy(&u, &value, 8);
    bytes::StoreLE<8>(reinterpret_cast<uint8_t*>(out), u);
  } else {
    KDW_FormatReal8(value, out);
  }
  return 1;
}

int CBaseDrawing::FormatDxfShort(short value, char* out) {
  if (m_binaryDxf) {
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>((value >> 8) & 0xFF);
  } else {
    KDW_FormatShortText(value, out);
  }
  return 1;
}

KDW_DxfCodeLineTable::KDW_DxfCodeLineTable() {
  for (int c = 0; c < kCount; ++c) {
    KDW_FormatCodeLine(short(c), text[c]);
    size_t n = std::strlen(text[c]);
    text[c][n] = '\r';
    text[c][n + 1] = '\n';
    length[c] = uint8_t(n + 2);
  }
}
const KDW_DxfCodeLineTable KDW_DxfCodeLines;

int CBaseDrawing::FormatDxfLong(int32_t value, char* out) {
  if (m_binaryDxf) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((uint32_t(value) >> (8 * i)) & 0xFF);
  } else {
    PaddedInt(0, value, out);
  }
  return 1;
}

namespace {
using CodeLines = KDW_DxfCodeLineTable;
const KDW_DxfCodeLineTable& kCodeLines = KDW_DxfCodeLines;

enum { kGroupBlock = 520 };  // the largest group that goes out as one block

// The code line of a group: in the table, or made in `own` (24 bytes).
const char* CodeLine(short code, char* own, size_t* length) {
  if (code >= 0 && code < CodeLines::kCount) {
    *length = kCodeLines.length[code];
    return kCodeLines.text[code];
  }
  KDW_FormatCodeLine(code, own);
  size_t c = std::strlen(own);
  own[c++] = '\r';
  own[c++] = '\n';
  *length = c;
  return own;
}

// Whether a value needs caret escapes in ASCII DXF: a CR or LF would end
// its line (and let what follows be read as groups of its own); a caret
// before J, M or a space would be read back as one of those escapes.
bool NeedsCarets(const char* value, size_t v) {
  for (size_t i = 0; i < v; ++i) {
    const unsigned char b = static_cast<unsigned char>(value[i]);
    if (b == '\r' || b == '\n') return true;
    if (b == '^' && i + 1 < v && (value[i + 1] == 'J' || value[i + 1] == 'M' || value[i + 1] == ' ')) return true;
    if (sjis::IsLead(b) && i + 1 < v) ++i;
  }
  return false;
}

// The value with LF written as ^J, CR as ^M and a caret that would be read
// as an escape as "^ " (AutoCAD's literal caret).
std::string CaretEscaped(const char* value, size_t v) {
  std::string out;
  out.reserve(v + 8);
  for (size_t i = 0; i < v; ++i) {
    const unsigned char b = static_cast<unsigned char>(value[i]);
    if (sjis::IsLead(b) && i + 1 < v) {
      out += value[i];
      out += value[++i];
    } else if (b == '\n') {
      out += "^J";
    } else if (b == '\r') {
      out += "^M";
    } else if (b == '^' && i + 1 < v && (value[i + 1] == 'J' || value[i + 1] == 'M' || value[i + 1] == ' ')) {
      out += "^ ";
    } else {
      out += value[i];
    }
  }
  return out;
}

// An ASCII group: the code line and the value line (v bytes and CR LF),
// the value as it stands.
int WriteAsciiLines(CDrawingFile* file, short code, const char* value, size_t v) {
  char own[24];
  size_t c;
  const char* codeLine = CodeLine(code, own, &c);
  // The two lines go out as one buffered block when they fit, put straight
  // into the write buffer.
  if (c + v + 2 <= kGroupBlock) {
    char* at = file->WriteRoom(static_cast<uint32_t>(c + v + 2));
    if (!at) return 0;
    // Code lines take at most 8 bytes: copied whole (the room's slack
    // takes what passes its end; the value overwrites the rest).
    static_assert(CWriteBuffer::kSlack >= 8, "a code line copied whole");
    if (codeLine == own)
      std::memcpy(at, codeLine, c);
    else
      std::memcpy(at, codeLine, 8);
    std::memcpy(at + c, value, v);
    at[c + v] = '\r';
    at[c + v + 1] = '\n';
    return 1;
  }
  return file->WriteBlock(codeLine, static_cast<uint32_t>(c)) && file->WriteBlock(value, v) &&
         file->WriteBlock("\r\n", 2);
}

// An ASCII group, its value with caret escapes where it needs them.
int WriteAsciiGroup(CDrawingFile* file, short code, const char* value, size_t v) {
  if (NeedsCarets(value, v)) {
    const std::string escaped = CaretEscaped(value, v);
    return WriteAsciiLines(file, code, escaped.data(), escaped.size());
  }
  return WriteAsciiLines(file, code, value, v);
}

// The code bytes of a binary group in `head` (3 bytes); their count.
size_t BinaryCode(short code, bool wide, char* head) {
  // R13 and later: two bytes for every code. R12: one byte holds codes 0
  // to 254; 255 announces a 16-bit code, which every other code takes (the
  // readers know that form for all of them).
  if (wide) {
    head[0] = static_cast<char>(code & 0xFF);
    head[1] = static_cast<char>((code >> 8) & 0xFF);
    return 2;
  }
  if (code >= 0 && code < 255) {
    head[0] = static_cast<char>(code);
    return 1;
  }
  head[0] = static_cast<char>(0xFF);
  head[1] = static_cast<char>(code & 0xFF);
  head[2] = static_cast<char>((code >> 8) & 0xFF);
  return 3;
}

// A binary group: the code and v bytes of the value.
int WriteBinaryGroup(CDrawingFile* file, short code, bool wide, const char* value, size_t v) {
  char head[3];
  const size_t c = BinaryCode(code, wide, head);
  if (c + v > kGroupBlock)
    return file->WriteBlock(head, static_cast<uint32_t>(c)) && file->WriteBlock(value, static_cast<uint32_t>(v));
  char* at = file->WriteRoom(static_cast<uint32_t>(c + v));
  if (!at) return 0;
  at[0] = head[0];
  if (c > 1) std::memcpy(at + 1, head + 1, c - 1);
  std::memcpy(at + c, value, v);
  return 1;
}
}  // namespace

int CBaseDrawing::WriteDxfGroup(short code, const char* value, short length) {
  if (!m_drawingFile || !value) return 0;
  if (!m_binaryDxf) return WriteAsciiGroup(m_drawingFile, code, value, std::strlen(value));
  return WriteBinaryGroup(m_drawingFile, code, m_wideDxfCodes != 0, value, length > 0 ? size_t(length) : 0);
}

int CBaseDrawing::WriteDxfText(short code, const char* text, size_t length) {
  if (!m_drawingFile || !text) return 0;
  if (m_binaryDxf) {
    // Binary: the text's bytes and a zero (which need not follow them in
    // the caller's text: a name may be cut short of its end).
    if (text[length] == 0) return WriteBinaryGroup(m_drawingFile, code, m_wideDxfCodes != 0, text, length + 1);
    return WriteBinaryGroup(m_drawingFile, code, m_wideDxfCodes != 0, text, length) && m_drawingFile->WriteBlock("", 1);
  }
  return WriteAsciiGroup(m_drawingFile, code, text, length);
}

int CBaseDrawing::WriteDxfShortGroup(short code, short value) {
  if (!m_drawingFile) return 0;
  char b[16];
  if (m_binaryDxf) {
    b[0] = static_cast<char>(value & 0xFF);
    b[1] = static_cast<char>((value >> 8) & 0xFF);
    return WriteBinaryGroup(m_drawingFile, code, m_wideDxfCodes != 0, b, 2);
  }
  KDW_FormatShortText(value, b);
  return WriteAsciiGroup(m_drawingFile, code, b, std::strlen(b));
}

int CBaseDrawing::WriteDxfRealGroup(short code, double value) {
  if (!m_drawingFile) return 0;
  char b[64];
  uint64_t u;
  std::memcpy(&u, &value, 8);
  if (m_binaryDxf) {
    if (!m_wideDxfCodes && code >= 0 && code < 255) {
      // The one-byte code and the double, the most common binary group.
      char* at = m_drawingFile->WriteRoom(9);
      if (!at) return 0;
      at[0] = static_cast<char>(code);
      bytes::StoreLE<8>(reinterpret_cast<uint8_t*>(at + 1), u);
      return 1;
    }
    bytes::StoreLE<8>(reinterpret_cast<uint8_t*>(b), u);
    return WriteBinaryGroup(m_drawingFile, code, m_wideDxfCodes != 0, b, 8);
  }
  if (code < 0 || code >= CodeLines::kCount)
    return WriteAsciiGroup(m_drawingFile, code, b, size_t(KDW_FormatReal8Length(value, b)));
  // The code line and the value's text straight into the write buffer, in
  // room for the longest text (48 bytes with its zero); what it leaves
  // over goes back.
  enum { kRoom = 8 + 48 + 2 };
  char* at = m_drawingFile->WriteRoom(kRoom);
  if (!at) return 0;
  const size_t c = kCodeLines.length[code];
  std::memcpy(at, kCodeLines.text[code], 8);
  const size_t n = size_t(KDW_FormatReal8Length(value, at + c));
  at[c + n] = '\r';
  at[c + n + 1] = '\n';
  m_drawingFile->GiveBackRoom(uint32_t(kRoom - (c + n + 2)));
  return 1;
}

int CBaseDrawing::WriteDxfPoint3(double x, double y, double z, short code) {
  return WriteDxfRealGroup(code, x) && WriteDxfRealGroup(static_cast<short>(code + 10), y) &&
         WriteDxfRealGroup(static_cast<short>(code + 20), z);
}

int CBaseDrawing::WriteDxfPoint2(double x, double y, short code) {
  return WriteDxfRealGroup(code, x) && WriteDxfRealGroup(static_cast<short>(code + 10), y);
}

// ---- Reading ----------------------------------------------------------------

namespace {

// A line of at most limit - 1 bytes; the rest of an overlong line is read
// and dropped. Null at the end of the file. A zero byte inside the line
// ends its text there (*length is the text's), but the line is still taken
// to its LF: whether the LF came is told by the stored bytes, not by the
// text, so the groups behind stay in step.
char* ReadWholeLine(CDrawingFile* file, char* buf, short limit, int* length) {
  int stored;
  if (!file->ReadLine(buf, limit, &stored)) return nullptr;
  *length = static_cast<int>(std::strlen(buf));
  if (stored > 0 && buf[stored - 1] == '\n') return buf;
  char rest[256];
  for (;;) {
    int k;
    if (!file->ReadLine(rest, sizeof rest, &k)) return buf;  // the file ended inside the line: what came is the line
    if (k > 0 && rest[k - 1] == '\n') return buf;
  }
}

short ParseCode(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  bool neg = false;
  if (*s == '-' || *s == '+') neg = *s++ == '-';
  int64_t v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) v = (v * 10 + (*s - '0')) & 0xFFFFFFFF;
  if (neg) v = -v;
  return static_cast<short>(static_cast<uint16_t>(v & 0xFFFF));
}

bool ReadBytes(CDrawingFile* f, void* out, uint32_t n) {
  // Bytes that stand in the read buffer are copied from there.
  int32_t buffered;
  if (const unsigned char* p = f->Buffered(&buffered); p && uint32_t(buffered) >= n) {
    std::memcpy(out, p, n);
    f->Skip(int32_t(n), n);
    return true;
  }
  // Read copies fewer bytes only at the end: a short value is the end.
  int32_t before = f->GetPos();
  return f->Read(out, n) && f->GetPos() - before == static_cast<int32_t>(n);
}

}  // namespace

namespace {
// The end of a line that starts at `from`: the index of its LF when the
// line stands whole in the n bytes, has no zero byte and no CR but one
// right before the LF, and takes at most `limit` bytes with its CR and LF;
// else -1 (the line reader then takes it).
int32_t PlainLineEnd(const unsigned char* p, int32_t from, int32_t n, int32_t limit) {
  const int32_t end = n < from + limit ? n : from + limit;
  for (int32_t i = from;; ++i) {
    // Bytes above CR are plain; among the others only LF, CR and zero tell.
    while (i < end && p[i] > '\r') ++i;
    if (i >= end) return -1;
    if (p[i] == '\n') return i;
    if (p[i] == '\r') return i + 1 < end && p[i + 1] == '\n' ? i + 1 : -1;
    if (p[i] == 0) return -1;
  }
}
}  // namespace

namespace {
// The caret escapes of ASCII DXF undone in place: ^J is LF, ^M is CR and
// "^ " a caret; any other caret stays as it stands. Double-byte characters
// are stepped over (a trail byte may be a caret).
void UndoCarets(char* value) {
  char* out = value;
  for (const char* p = value; *p;) {
    if (sjis::IsLead(*p) && p[1]) {
      *out++ = *p++;
      *out++ = *p++;
    } else if (*p == '^' && (p[1] == 'J' || p[1] == 'M' || p[1] == ' ')) {
      *out++ = p[1] == 'J' ? '\n' : p[1] == 'M' ? '\r' : '^';
      p += 2;
    } else {
      *out++ = *p++;
    }
  }
  *out = 0;
}
// With `number`, a value of a code that holds numbers comes as a number
// where it is plain decimal digits (number->real and whole set, no text).
int ReadAsciiGroupRaw(CDrawingFile* file, short* code, char* value, bool* caret, KDW_DxfNumber* number = nullptr);
}  // namespace

void KDW_DxfUndoCarets(char* value) { UndoCarets(value); }

int KDW_ReadDxfGroupAscii(CDrawingFile* file, short* code, char* value) {
  bool caret = true;
  if (!ReadAsciiGroupRaw(file, code, value, &caret)) return 0;
  if (caret && std::strchr(value, '^')) UndoCarets(value);
  return 1;
}

namespace {
// *caret is left true unless the value is known to hold no caret (the
// usual group, whose bytes the copy looked at). Inlined into both group
// readers: a call less for every group.
inline __attribute__((always_inline)) int ReadAsciiGroupRaw(CDrawingFile* file, short* code, char* value, bool* caret,
                                                            KDW_DxfNumber* number) {
  // Most groups stand whole in the read buffer: parsed there, giving what
  // the line reader gives.
  int n;
  if (const unsigned char* p = file->Buffered(&n)) {
    // The usual group first (AsciiGroupAt), as the run reader takes it.
    if (const int32_t taken = AsciiGroupAt(p, n, code, value, caret, number)) {
      file->Skip(taken);
      return 1;
    }
    const int32_t codeEnd = PlainLineEnd(p, 0, n, 255);
    const int32_t valueEnd = codeEnd < 0 ? -1 : PlainLineEnd(p, codeEnd + 1, n, kDxfValueSize - 1);
    if (valueEnd >= 0) {
      // Most code lines are up to four digits after spaces.
      int32_t k = 0, c = 0, digits = 0;
      while (p[k] == ' ') ++k;
      for (; digits < 5 && IsDigit(char(p[k])); ++k, ++digits) c = c * 10 + (p[k] - '0');
      *code = digits > 0 && digits <= 4 && (p[k] == '\n' || p[k] == '\r') ? short(c)
                                                                          : ParseCode(reinterpret_cast<const char*>(p));
      const int32_t from = codeEnd + 1;
      const int32_t length = valueEnd - from - (p[valueEnd - 1] == '\r' && valueEnd - 1 >= from ? 1 : 0);
      std::memcpy(value, p + from, size_t(length));
      value[length] = 0;
      file->Skip(valueEnd + 1);
      return 1;
    }
  }
  char line[256];
  if (!ReadWholeLine(file, line, sizeof line, &n)) return 0;
  *code = ParseCode(line);
  if (!ReadWholeLine(file, value, kDxfValueSize, &n)) return 0;
  if (n > 0 && value[n - 1] == '\n') value[n - 1] = 0;
  return 1;
}
}  // namespace

namespace {

// The value text of a fixed-size value's bytes.
void BinaryValueText(BinaryValue v, const unsigned char* b, char* value) {
  switch (v) {
    case kLongValue: PaddedInt(0, bytes::Reader(b, 4).I32(), value); break;
    case kShortValue: PaddedInt(0, bytes::Reader(b, 2).I16(), value); break;
    case kByteValue: PaddedInt(0, b[0], value); break;
    case kRealValue: RoundTripText(bytes::Reader(b, 8).F64(), value); break;
    default: value[0] = 0; break;
  }
}
}  // namespace

int KDW_ReadDxfGroupBinary(CDrawingFile* file, int kind, short* code, char* value) {
  if (kind != KDW_FILE_BINARY_DXF) return 0;
  // A group that stands whole in the read buffer is taken from there, as
  // the reads below would take it (the last request included).
  int32_t n;
  if (const unsigned char* p = file->Buffered(&n); p && n >= 11) {
    int c = p[0];
    int32_t at = 1;
    if (c == 255) {
      c = static_cast<int16_t>(p[1] | p[2] << 8);
      at = 3;
    }
    if (c != 1004) {
      const BinaryValue v = BinaryValueOf(c);
      if (v == kTextValue) {
        const int32_t room = n - at < kDxfValueSize ? n - at : kDxfValueSize;
        // A short text (a name, a handle) with its zero among the next
        // sixteen bytes: found and copied, zero and all, in one step.
        if (room >= 16) {
          const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
          if (const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_setzero_si128())))) {
            const int32_t length = __builtin_ctz(zeros);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(value), w);
            *code = static_cast<short>(c);
            file->Skip(at + length + 1, 1);
            return 1;
          }
        }
        if (const void* zero = std::memchr(p + at, 0, size_t(room))) {
          const int32_t length = int32_t(static_cast<const unsigned char*>(zero) - (p + at));
          std::memcpy(value, p + at, size_t(length));
          value[length] = 0;
          *code = static_cast<short>(c);
          file->Skip(at + length + 1, 1);
          return 1;
        }
      } else {
        const int32_t size = BinaryValueSize(v);
        BinaryValueText(v, p + at, value);
        *code = static_cast<short>(c);
        file->Skip(at + size, size ? uint32_t(size) : uint32_t(at == 1 ? 1 : 2));
        return 1;
      }
    }
  }
  unsigned char b[8];
  if (!ReadBytes(file, b, 1)) return 0;
  int c = b[0];
  if (c == 255) {
    if (!ReadBytes(file, b, 2)) return 0;
    c = static_cast<int16_t>(b[0] | b[1] << 8);
  }
  *code = static_cast<short>(c);
  value[0] = 0;
  if (c == 1004) {
    unsigned char n;
    if (!ReadBytes(file, &n, 1)) return 0;
    char chunk[256];
    if (n && !ReadBytes(file, chunk, n)) return 0;
    if (n == 0) return 1;
    value[0] = static_cast<char>(n);
    std::memcpy(value + 1, chunk, n);
    value[1 + n] = 0;
    return 1;
  }
  const BinaryValue v = BinaryValueOf(c);
  if (v == kTextValue) return file->ReadZeroText(value, kDxfValueSize);
  const int32_t size = BinaryValueSize(v);
  if (size == 0) return 1;
  if (!ReadBytes(file, b, uint32_t(size))) return 0;
  BinaryValueText(v, b, value);
  return 1;
}

int KDW_ReadDxfGroup(CDrawingFile* file, int kind, short* code, char* value) {
  return kind == KDW_FILE_ASCII_DXF ? KDW_ReadDxfGroupAscii(file, code, value)
                                    : KDW_ReadDxfGroupBinary(file, kind, code, value);
}

namespace {}  // namespace

namespace {}  // namespace

int KDW_ReadDxfGroupNumber(CDrawingFile* file, int kind, short* code, char* value, KDW_DxfNumber* number) {
  number->real = number->whole = false;
  number->bytes = nullptr;
  if (kind == KDW_FILE_ASCII_DXF) {
    // As KDW_ReadDxfGroupAscii, the numbers found on the way.
    bool caret = true;
    if (!ReadAsciiGroupRaw(file, code, value, &caret, number)) return 0;
    if (!number->real && caret && std::strchr(value, '^')) UndoCarets(value);
    return 1;
  }
  int32_t n;
  if (const unsigned char* p = file->Buffered(&n); p && kind == KDW_FILE_BINARY_DXF && n >= 11) {
    uint32_t request;
    if (const int32_t taken = UsualBinaryGroup(p, n, code, value, number, &request)) {
      file->Skip(taken, request);
      return 1;
    }
  }
  return KDW_ReadDxfGroup(file, kind, code, value);
}

void KDW_DxfNumberText(const KDW_DxfNumber& number, char* value) {
  if (number.bytes) {
    std::memcpy(value, number.bytes, size_t(number.length));
    value[number.length] = 0;
  } else if (number.binaryReal) {
    RoundTripText(number.value, value);
  } else {
    PaddedInt(0, number.integer, value);
  }
}

namespace {
// The binary header groups: `count` times a code byte and a double; the code
// ranges 10-18, 20-28, 30-38 decide which coordinate each one is.
int ReadBinaryCoordinates(CDrawingFile* file, int count, double* out) {
  unsigned char b[27];
  if (!ReadBytes(file, b, uint32_t(9 * count))) return 0;
  for (int i = 0; i < count; ++i) out[i] = 0.0;
  for (int i = 0; i < count; ++i) {
    int code = b[9 * i];
    int axis = InRange(code, 10, 18) ? 0 : InRange(code, 20, 28) ? 1 : InRange(code, 30, 38) ? 2 : -1;
    if (axis >= 0 && axis < count) out[axis] = bytes::Reader(b + 9 * i + 1, 8).F64();
  }
  return 1;
}

int ReadAsciiCoordinates(CDrawingFile* file, int count, double* out) {
  char value[kDxfValueSize];
  for (int i = 0; i < count; ++i) out[i] = 0.0;
  for (int i = 0; i < count; ++i) {
    short code;
    if (!KDW_ReadDxfGroupAscii(file, &code, value)) return 0;
    int axis = InRange(code, 10, 18) ? 0 : InRange(code, 20, 28) ? 1 : InRange(code, 30, 38) ? 2 : -1;
    if (axis >= 0 && axis < count) out[axis] = std::strtod(value, nullptr);
  }
  return 1;
}
}  // namespace

int KDW_ReadDxfPoint3(CDrawingFile* file, int kind, double* xyz) {
  return kind == KDW_FILE_ASCII_DXF ? ReadAsciiCoordinates(file, 3, xyz) : ReadBinaryCoordinates(file, 3, xyz);
}

int KDW_ReadDxfPoint2(CDrawingFile* file, int kind, double* xy) {
  return kind == KDW_FILE_ASCII_DXF ? ReadAsciiCoordinates(file, 2, xy) : ReadBinaryCoordinates(file, 2, xy);
}

namespace {
// The value text of one ASCII group.
bool ReadAsciiValue(CDrawingFile* file, char* text) {
  short code;
  return KDW_ReadDxfGroupAscii(file, &code, text) == 1;
}
}  // namespace

int KDW_ReadDxfShort(CDrawingFile* file, int kind, short* value) {
  char text[kDxfValueSize];
  unsigned char b[3];
  if (kind == KDW_FILE_ASCII_DXF) {
    if (!ReadAsciiValue(file, text)) return 0;
    *value = static_cast<short>(std::strtol(text, nullptr, 10));
  } else {
    if (!ReadBytes(file, b, 3)) return 0;
    *value = bytes::Reader(b + 1, 2).I16();
  }
  return 1;
}

int KDW_ReadDxfReal(CDrawingFile* file, int kind, double* value) {
  char text[kDxfValueSize];
  unsigned char b[9];
  if (kind == KDW_FILE_ASCII_DXF) {
    if (!ReadAsciiValue(file, text)) return 0;
    *value = std::strtod(text, nullptr);
  } else {
    if (!ReadBytes(file, b, 9)) return 0;
    *value = bytes::Reader(b + 1, 8).F64();
  }
  return 1;
}

char* KDW_ReadDxfText(CDrawingFile* file, int kind) {
  std::unique_ptr<char[]> text(new char[kDxfValueSize]);
  short code;
  if (!KDW_ReadDxfGroup(file, kind, &code, text.get())) return nullptr;
  return text.release();
}

namespace kadwix_fuzz {
namespace {
void ReadAll(const uint8_t* data, size_t size, int kind) {
  fuzz::WithTempFile(data, size, [&](const std::string& path) {
    std::string win = winpath::ToWindows(path);
    CDrawingFile f;
    if (!f.Open(win.c_str(), kadwix::CFile::modeRead | kadwix::CFile::typeBinary)) return;
    if (kind == KDW_FILE_BINARY_DXF) f.SetPos(sizeof KDW_BinaryDxfSentinel, 0);
    short code;
    char value[kDxfValueSize];
    double p[3];
    short s;
    int round = 0;
    while (KDW_ReadDxfGroup(&f, kind, &code, value)) {
      // The typed readers take their turn now and then.
      switch (++round % 7) {
        case 3: KDW_ReadDxfPoint3(&f, kind, p); break;
        case 4: KDW_ReadDxfShort(&f, kind, &s); break;
        case 5: KDW_ReadDxfReal(&f, kind, p); break;
        case 6: delete[] KDW_ReadDxfText(&f, kind); break;
        default: break;
      }
    }
  });
}
}  // namespace

int DxfAsciiOne(const uint8_t* data, size_t size) {
  ReadAll(data, size, KDW_FILE_ASCII_DXF);
  return 0;
}

int DxfBinaryOne(const uint8_t* data, size_t size) {
  ReadAll(data, size, KDW_FILE_BINARY_DXF);
  return 0;
}
}  // namespace kadwix_fuzz
