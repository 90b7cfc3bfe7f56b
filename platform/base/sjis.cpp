/*
 * Walks Shift-JIS text one whole character at a time, so searches, case changes, cuts and copies
 * never take a trail byte for a letter or separator. CharLen decides each step, directly or
 * through Next; CopyBounded and CompareNoCase test lead bytes themselves, as one is bound by a
 * length and the other walks two strings.
 */
#include "platform/base/sjis.h"

#include <cstring>

namespace sjis {

size_t CharLen(const char* p) {
  if (!p || !*p) return 0;
  // A lead byte right before the NUL counts as one byte, so that a step never jumps over the
  // terminator.
  if (IsLead(*p) && p[1] != '\0') return 2;
  return 1;
}

const char* FindChar(const char* s, char c) {
  if (!s) return nullptr;
  for (const char* p = s; *p; p = Next(p))
    if (*p == c) return p;
  return c == '\0' ? s + std::strlen(s) : nullptr;
}

const char* FindLastChar(const char* s, char c) {
  if (!s) return nullptr;
  const char* found = nullptr;
  for (const char* p = s; *p; p = Next(p))
    if (*p == c) found = p;
  return found;
}

void ToUpper(char* s) {
  if (!s) return;
  for (char* p = s; *p; p += CharLen(p))
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
}

void ToLower(char* s) {
  if (!s) return;
  for (char* p = s; *p; p += CharLen(p))
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

size_t CutLength(const char* s, size_t max) {
  if (!s) return 0;
  size_t n = 0;
  while (s[n]) {
    size_t len = CharLen(s + n);
    if (n + len > max) break;
    n += len;
  }
  return n;
}

size_t CopyBounded(char* dst, size_t dstSize, const char* src, size_t srcLen) {
  if (!dst || dstSize == 0) return 0;
  size_t n = 0;
  if (src) {
    while (n < srcLen && src[n]) {
      // The length is checked before src[n + 1] is read, since src need not end in a NUL.
      size_t len = (IsLead(src[n]) && n + 1 < srcLen && src[n + 1]) ? 2 : 1;
      if (n + len > dstSize - 1) break;
      n += len;
    }
    std::memmove(dst, src, n);
  }
  dst[n] = '\0';
  return n;
}

size_t CopyBounded(char* dst, size_t dstSize, const char* src) {
  return CopyBounded(dst, dstSize, src, src ? std::strlen(src) : 0);
}

int CompareNoCase(const char* a, const char* b) {
  auto up = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
  while (true) {
    // A double-byte character compares byte for byte: its trail byte is no letter.
    bool dbcs = IsLead(*p) && p[1] && *p == *q;
    int d = dbcs ? 0 : up(*p) - up(*q);
    if (d != 0 || !*p) return d;
    if (dbcs) {
      // If b ends after the lead byte, q[1] is its NUL and differs from p[1], so neither pointer
      // runs past its end.
      if (p[1] != q[1]) return p[1] - q[1];
      p += 2;
      q += 2;
    } else {
      ++p;
      ++q;
    }
  }
}

}  // namespace sjis

char* CharNextA(const char* p) { return const_cast<char*>(p && *p ? sjis::Next(p) : p); }

char* CharPrevA(const char* start, const char* p) {
  if (!start || !p || p <= start) return const_cast<char*>(start);
  const char* prev = start;
  // Trail bytes can look like lead bytes, so the scan runs forward from start.
  for (const char* q = start; q < p && *q; q = sjis::Next(q)) prev = q;
  return const_cast<char*>(prev);
}

char* CharUpperA(char* s) {
  sjis::ToUpper(s);
  return s;
}
