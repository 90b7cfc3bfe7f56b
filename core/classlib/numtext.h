// Number texts: a double as text with a minimum number of decimals, and
// thousands separators put in and taken out. Each returns its own static
// buffer, overwritten by its next call; every text is cut to fit it.
#pragma once

// The value with six decimals, trailing zeros (and a bare point) removed,
// then padded to at least `decimals` decimals. A value whose text would not
// fit the 56-byte buffer is written in exponent form.
char* strd(double value, unsigned int decimals);
// The text with "," after every integer digit followed by a multiple of
// three integer digits; a leading sign is kept in front. At most 63 bytes.
char* scnvcf(const char* text);
// The text without any ",". At most 63 bytes.
char* sdiscnvcf(const char* text);
// 1 when the text is any run of blanks, "+" and "-" followed by digits only
// up to its end (the empty text and a text of signs alone pass), else 0.
int sisint(const char* text);
// As sisint, with "." allowed among the leading characters and the digits;
// the number of points is not limited.
int sisnum(const char* text);
