// How the text of a table object divides into cells: fields end at a tab,
// a line feed, a carriage return or the end of the text; a tab that ends a
// line adds no column. The table model and its painter read texts alike.
#pragma once

namespace tabletext {

// A byte that ends a field of a table text.
inline bool IsSeparator(unsigned char b) { return b == 9 || b == 10 || b == 13 || b == 0; }
inline bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

// A tab that starts a new field: one followed by a byte other than zero and
// carriage return (a trailing tab adds no column).
inline bool TabStartsField(const char* p) { return p[1] != '\0' && p[1] != '\r'; }
// A line feed that starts a new row: one followed by any byte.
inline bool FeedStartsRow(const char* p) { return p[1] != '\0'; }

}  // namespace tabletext
