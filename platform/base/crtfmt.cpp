#include "platform/base/crtfmt.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Position of the last non-zero decimal digit of |x| (as a power of ten) and
// that digit. The decimal expansion of a double is finite: x = m * 2^e with
// m odd has exactly -e fractional digits when e < 0, the last one a 5.
bool LastDigit(double x, int& place, int& digit) {
  x = std::fabs(x);
  if (x == 0 || !std::isfinite(x)) return false;
  int e2;
  double frac = std::frexp(x, &e2);  // x = frac * 2^e2, frac in [0.5, 1)
  uint64_t m = static_cast<uint64_t>(std::ldexp(frac, 53));
  int e = e2 - 53;
  while ((m & 1) == 0) {
    m >>= 1;
    ++e;
  }
  if (e < 0) {
    place = e;  // -k fractional digits, the last is always 5
    digit = 5;
    return true;
  }
  // An integer: read its exact digits.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", x);
  int len = static_cast<int>(std::strlen(buf));
  int z = 0;
  while (z < len - 1 && buf[len - 1 - z] == '0') ++z;
  place = z;
  digit = buf[len - 1 - z] - '0';
  return true;
}

int DecimalExponent(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.20e", std::fabs(x));
  const char* e = std::strchr(buf, 'e');
  return e ? std::atoi(e + 1) : 0;
}

// Whether x lies exactly halfway between two outputs of the conversion.
bool IsTie(double x, char conv, int prec) {
  // A whole number has no fractional digits to tie on (and reading its
  // digits is the costly part).
  if ((conv == 'f' || conv == 'F') && std::isfinite(x) && std::floor(x) == x) return false;
  int place, digit;
  if (!LastDigit(x, place, digit) || digit != 5) return false;
  switch (conv) {
    case 'f':
    case 'F': return place == -(prec + 1);
    case 'e':
    case 'E': return place == DecimalExponent(x) - prec - 1;
    case 'g':
    case 'G': {
      int p = prec == 0 ? 1 : prec;
      return place == DecimalExponent(x) - (p - 1) - 1;
    }
  }
  return false;
}

// "e+08" becomes "e+008".
void WidenExponent(std::string& s) {
  size_t e = s.find_first_of("eE");
  if (e == std::string::npos || e + 1 >= s.size()) return;
  size_t d = e + 1;
  if (s[d] == '+' || s[d] == '-') ++d;
  size_t digits = 0;
  while (d + digits < s.size() && s[d + digits] >= '0' && s[d + digits] <= '9') ++digits;
  if (digits > 0 && digits < 3) s.insert(d, 3 - digits, '0');
}

void Pad(std::string& s, int width, bool left, bool zero) {
  if (width <= 0 || static_cast<int>(s.size()) >= width) return;
  size_t fill = width - s.size();
  if (left) {
    s.append(fill, ' ');
  } else if (zero && s.find_first_of("0123456789") != std::string::npos && s.find_first_of("ni") == std::string::npos) {
    size_t at = (!s.empty() && (s[0] == '-' || s[0] == '+' || s[0] == ' ')) ? 1 : 0;
    s.insert(at, fill, '0');
  } else {
    s.insert(0, fill, ' ');
  }
}

std::string Format(const char* spec, ...) {
  va_list ap;
  va_start(ap, spec);
  char small[512];
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(small, sizeof small, spec, ap);
  va_end(ap);
  std::string out;
  if (n < 0) {
    va_end(ap2);
    return out;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    out.assign(small, n);
  } else {
    out.resize(n + 1);
    std::vsnprintf(&out[0], n + 1, spec, ap2);
    out.resize(n);
  }
  va_end(ap2);
  return out;
}

// A fixed-point tie rounded away from zero: the digits one place further
// are exact and end in the 5, which is dropped and carried into the rest.
// (Moving the value one step of the double instead is wrong where that
// step is as large as the last decimal.)
std::string TieAwayFixed(const std::string& bare, double v, int prec, bool keepPoint) {
  std::string s = Format((bare + "." + std::to_string(prec + 1) + "f").c_str(), v);
  if (s.empty() || s.back() != '5') return Format((bare + "." + std::to_string(prec) + "f").c_str(), v);
  s.pop_back();
  if (prec == 0 && !keepPoint && !s.empty() && s.back() == '.') s.pop_back();
  size_t i = s.size();
  bool carry = true;
  while (carry && i > 0) {
    char& c = s[--i];
    if (c == '.') continue;
    if (c < '0' || c > '9') {
      ++i;
      break;
    }
    if (c == '9') {
      c = '0';
    } else {
      ++c;
      carry = false;
    }
  }
  if (carry) s.insert(i, 1, '1');
  return s;
}

}  // namespace

std::string crt_vformat(const char* fmt, va_list ap) {
  std::string out;
  if (!fmt) return out;
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      const char* q = std::strchr(p, '%');
      size_t len = q ? static_cast<size_t>(q - p) : std::strlen(p);
      out.append(p, len);
      p += len;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out.push_back('%');
      ++p;
      continue;
    }
    std::string flags;
    while (*p && std::strchr("-+ #0'", *p)) flags.push_back(*p++);
    int width = -1;
    if (*p == '*') {
      width = va_arg(ap, int);
      if (width < 0) {
        flags.push_back('-');
        width = -width;
      }
      ++p;
    } else if (*p >= '0' && *p <= '9') {
      width = 0;
      while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    }
    int prec = -1;
    if (*p == '.') {
      ++p;
      prec = 0;
      if (*p == '*') {
        prec = va_arg(ap, int);
        if (prec < 0) prec = -1;
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') prec = prec * 10 + (*p++ - '0');
      }
    }
    enum { kInt, kShort, kChar, kLong32, kLong64, kSize, kLongDouble } len = kInt;
    if (p[0] == 'h' && p[1] == 'h') {
      len = kChar;
      p += 2;
    } else if (*p == 'h') {
      len = kShort;
      ++p;
    } else if (p[0] == 'l' && p[1] == 'l') {
      len = kLong64;
      p += 2;
    } else if (*p == 'l') {
      len = kLong32;
      ++p;
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      len = kLong64;
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      len = kLong32;
      p += 3;
    } else if (*p == 'I' || *p == 'z' || *p == 't' || *p == 'j') {
      len = kSize;
      ++p;
    } else if (*p == 'L') {
      len = kLongDouble;
      ++p;
    }
    char conv = *p;
    if (!conv) {
      out.append(start);
      break;
    }
    ++p;

    std::string spec = "%" + flags;
    if (width >= 0) spec += std::to_string(width);
    if (prec >= 0) spec += "." + std::to_string(prec);

    switch (conv) {
      case 'd':
      case 'i': {
        long long v;
        switch (len) {
          case kChar: v = static_cast<signed char>(va_arg(ap, int)); break;
          case kShort: v = static_cast<short>(va_arg(ap, int)); break;
          case kLong64: v = va_arg(ap, long long); break;
          case kSize: v = va_arg(ap, intptr_t); break;
          default: v = va_arg(ap, int); break;
        }
        out += Format((spec + "lld").c_str(), v);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        unsigned long long v;
        switch (len) {
          case kChar: v = static_cast<unsigned char>(va_arg(ap, unsigned)); break;
          case kShort: v = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
          case kLong64: v = va_arg(ap, unsigned long long); break;
          case kSize: v = va_arg(ap, size_t); break;
          default: v = va_arg(ap, unsigned); break;
        }
        out += Format((spec + "ll" + conv).c_str(), v);
        break;
      }
      case 'c': out += Format((spec + "c").c_str(), va_arg(ap, int)); break;
      case 's': {
        const char* s = va_arg(ap, const char*);
        out += Format((spec + "s").c_str(), s ? s : "(null)");
        break;
      }
      case 'p': out += Format((spec + "p").c_str(), va_arg(ap, void*)); break;
      case 'n':
        // Writing through an argument is never wanted from a format.
        (void)va_arg(ap, void*);
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G': {
        if (len == kLongDouble) {
          out += Format((spec + "L" + conv).c_str(), va_arg(ap, long double));
          break;
        }
        double v = va_arg(ap, double);
        int pr = prec < 0 ? 6 : prec;
        std::string bare = "%";
        for (char f : flags)
          if (f != '-' && f != '0') bare.push_back(f);
        std::string s;
        const bool tie = IsTie(v, conv, pr);
        if (tie && (conv == 'f' || conv == 'F')) {
          s = TieAwayFixed(bare, v, pr, flags.find('#') != std::string::npos);
        } else {
          // A tie of the other forms is moved one step of the double away
          // from zero and rounded by the library.
          if (tie) v = std::nextafter(v, v > 0 ? INFINITY : -INFINITY);
          s = Format((bare + "." + std::to_string(pr) + conv).c_str(), v);
        }
        if (conv != 'f' && conv != 'F') WidenExponent(s);
        Pad(s, width, flags.find('-') != std::string::npos, flags.find('0') != std::string::npos);
        out += s;
        break;
      }
      case 'a':
      case 'A': out += Format((spec + conv).c_str(), va_arg(ap, double)); break;
      default: out.append(start, p - start); break;
    }
  }
  return out;
}

std::string crt_format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = crt_vformat(fmt, ap);
  va_end(ap);
  return s;
}

int crt_vsnprintf(char* buf, size_t n, const char* fmt, va_list ap) {
  std::string s = crt_vformat(fmt, ap);
  if (buf && n > 0) {
    size_t c = s.size() < n - 1 ? s.size() : n - 1;
    std::memcpy(buf, s.data(), c);
    buf[c] = '\0';
  }
  return static_cast<int>(s.size());
}

int crt_snprintf(char* buf, size_t n, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = crt_vsnprintf(buf, n, fmt, ap);
  va_end(ap);
  return r;
}

int crt_fixed(char* buf, size_t n, double value, int decimals) {
  if (!std::isfinite(value) || decimals < 0 || decimals > 9 || !(std::fabs(value) < 1e15))
    return crt_snprintf(buf, n, "%.*f", decimals, value);
  // The value is m x 2^e exactly; m x 10^decimals / 2^-e rounded to the
  // nearest whole number, a tie away from zero, gives the digits.
  static const uint64_t kTen[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  const uint64_t scale = kTen[decimals];
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int stored = static_cast<int>(bits >> 52 & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  // A subnormal has no hidden bit and the smallest exponent.
  const uint64_t m = stored ? fraction | uint64_t{1} << 52 : fraction;
  const int e = (stored ? stored : 1) - 1075;
  // A tie goes away from zero, as the formatter takes it. Where a step of
  // the double is half a unit of the last decimal or more, the formatter
  // does the work.
  const int k = -e;
  if (k <= 0 || (k - 1 < 127 && (static_cast<unsigned __int128>(1) << (k - 1)) <= scale))
    return crt_snprintf(buf, n, "%.*f", decimals, value);
  unsigned __int128 q;
  if (k >= 127) {
    q = 0;  // far below half a unit of the last decimal
  } else {
    const unsigned __int128 p = static_cast<unsigned __int128>(m) * scale;
    q = p >> k;
    const unsigned __int128 rest = p - (q << k), half = static_cast<unsigned __int128>(1) << (k - 1);
    if (rest >= half) ++q;
  }
  // The digits of the rounded whole number, the last `decimals` of them
  // after the point; one beyond 64 bits goes to the formatter. Written from
  // the end, two digits a step: a drawing's file holds millions of them.
  if (q >> 64) return crt_snprintf(buf, n, "%.*f", decimals, value);
  // Six decimals (what files take) divide by constants.
  const uint64_t whole = decimals == 6 ? static_cast<uint64_t>(q) / 1000000 : static_cast<uint64_t>(q) / scale;
  const uint64_t frac = static_cast<uint64_t>(q) - whole * scale;
  char text[48];
  char* p = crt_digits_backward(frac, decimals, text + sizeof text);
  if (decimals > 0) *--p = '.';
  p = crt_digits_backward(whole, p);
  if (std::signbit(value)) *--p = '-';
  const int len = static_cast<int>(text + sizeof text - p);
  if (n > 0) {
    const size_t copy = static_cast<size_t>(len) < n ? static_cast<size_t>(len) : n - 1;
    std::memcpy(buf, p, copy);
    buf[copy] = '\0';
  }
  return len;
}
