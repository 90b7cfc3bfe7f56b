// printf as the original C run-time wrote numbers: exponents of at least
// three digits ("1.234568e+008") and a value exactly halfway between two
// outputs rounded away from zero. The 'l' length means 32 bits, as long was
// there, so "%ld" takes a LONG; "ll" and "I64" take 64 bits, 'z' a size_t.
// Every number the system writes to a file or shows goes through here.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Returns the length of the whole output; writes at most n bytes with the NUL.
int crt_vsnprintf(char* buf, size_t n, const char* fmt, va_list ap);
int crt_snprintf(char* buf, size_t n, const char* fmt, ...);
std::string crt_vformat(const char* fmt, va_list ap);
std::string crt_format(const char* fmt, ...);
// crt_snprintf(buf, n, "%.*f", decimals, value), without a format to read
// and without allocating for the values a drawing shows (up to nine
// decimals, magnitudes below 10^15 whose double steps are finer than the
// last decimal; any other goes to the formatter): the same bytes and result
// for every value.
int crt_fixed(char* buf, size_t n, double value, int decimals);

// Decimal digits written backwards from `end`, two a step, for writers of
// millions of numbers; each returns the first digit's position. The first
// writes v's digits, the second exactly `count` of them, leading zeros kept.
inline constexpr char kCrtDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
inline char* crt_digits_backward(uint64_t v, char* end) {
  while (v >= 100) {
    end -= 2;
    std::memcpy(end, kCrtDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, kCrtDigitPairs + 2 * v, 2);
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}
inline char* crt_digits_backward(uint64_t v, int count, char* end) {
  for (; count >= 2; count -= 2, v /= 100) {
    end -= 2;
    std::memcpy(end, kCrtDigitPairs + 2 * (v % 100), 2);
  }
  if (count) *--end = static_cast<char>('0' + v % 10);
  return end;
}
