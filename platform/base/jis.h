// JIS X 0208 and code page 932 conversions of the C run-time's names.
#pragma once

// A JIS X 0208 code (row byte high, cell byte low) as its Shift-JIS code;
// 0 when it is no code of the set.
unsigned int _mbcjistojms(unsigned int c);
// A Shift-JIS double-byte code as its JIS X 0208 code; 0 when it has none.
unsigned int _mbcjmstojis(unsigned int c);
// The full-width Shift-JIS form of a single-byte character of code page 932
// (blank, the printable ASCII range and half-width katakana); other values
// come back unchanged.
unsigned int _mbbtombc(unsigned int c);
