// Shift-JIS (code page 932) text helpers. Every byte-wise scan of a text
// steps over double-byte characters through these, so that a trail byte such
// as 0x5C in "ソ" or "表" is never taken for '\\' or '|'.
#pragma once

#include <cstddef>

namespace sjis {

inline bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsLead(char c) { return IsLead(static_cast<unsigned char>(c)); }

// Length in bytes of the character at p: 2 for a lead byte followed by a
// trail byte, else 1 (0 at the terminating NUL).
size_t CharLen(const char* p);
inline const char* Next(const char* p) { return p + CharLen(p); }

// First / last occurrence of the single-byte character c that is not a trail byte.
const char* FindChar(const char* s, char c);
const char* FindLastChar(const char* s, char c);
inline char* FindChar(char* s, char c) { return const_cast<char*>(FindChar(static_cast<const char*>(s), c)); }
inline char* FindLastChar(char* s, char c) { return const_cast<char*>(FindLastChar(static_cast<const char*>(s), c)); }

// Upper-cases the single-byte letters a-z in place; double-byte characters stay as they are.
void ToUpper(char* s);
void ToLower(char* s);

// Largest length not above max that ends on a character boundary of s.
size_t CutLength(const char* s, size_t max);

// Copies src into dst of dstSize bytes, cut on a character boundary and
// always NUL-terminated (when dstSize > 0). Returns the bytes copied.
size_t CopyBounded(char* dst, size_t dstSize, const char* src);
// The same for a source of known length (not necessarily NUL-terminated).
size_t CopyBounded(char* dst, size_t dstSize, const char* src, size_t srcLen);

// Case-insensitive comparison of single-byte letters, as lstrcmpiA does for ASCII.
int CompareNoCase(const char* a, const char* b);

}  // namespace sjis

// Win32 names of the same rules.
inline int IsDBCSLeadByte(unsigned char c) { return sjis::IsLead(c) ? 1 : 0; }
char* CharNextA(const char* p);
char* CharPrevA(const char* start, const char* p);
char* CharUpperA(char* s);
