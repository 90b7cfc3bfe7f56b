// printf as the original C run-time wrote numbers: exponents of at least
// three digits ("1.234568e+008") and a value exactly halfway between two
// outputs rounded away from zero. The 'l' length means 32 bits, as long was
// there, so "%ld" takes a LONG; "ll" and "I64" take 64 bits, 'z' a size_t.
// Every number the system writes to a file or shows goes through here.
#pragma once

#include <cstdarg>
#include <cstddef>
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
