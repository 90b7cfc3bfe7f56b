// Texts of other code pages and "\U+XXXX" escapes made Shift-JIS: a DXF
// file's bytes are recoded once, as read, by the code page its header
// names ($DWGCODEPAGE; UTF-8 from R2007 on). Characters Shift-JIS lacks
// become '?', and are counted.
#pragma once

#include <cstddef>
#include <string>

// The iconv name of a DXF code page ("ANSI_1251" is "CP1251"); null for
// Shift-JIS (ANSI_932, DOS932) and for names not known, read as they stand.
const char* DXF_IconvNameOf(const char* dwgCodePage);
// The code page a file's header names, as its iconv name (null for
// Shift-JIS): from the first bytes, where the header stands.
const char* DXF_CodePageOfHeader(const char* data, size_t size);
// Whether the bytes need recoding: another code page, or an escape. When
// they need none and firstCr is given, it is set to where the first CR
// stands (size when none does): the same pass looks for it.
bool DXF_NeedsRecoding(const char* data, size_t size, const char* iconvName, size_t* firstCr = nullptr);
// The bytes in Shift-JIS, escapes decoded; *unmapped counts the '?'.
std::string DXF_Recode(const char* data, size_t size, const char* iconvName, long* unmapped);
// One text of the code page in Shift-JIS (null: already Shift-JIS, only
// its escapes decoded).
std::string DXF_RecodeText(const std::string& text, const char* iconvName, long* unmapped);
