// Conversion between the system's Shift-JIS texts and UTF-8, used only at
// the edges: file names, the terminal, fontconfig and FreeType.
#pragma once

#include <string>

namespace enc {

// Bytes that do not convert become '?', so a conversion never fails.
std::string Cp932ToUtf8(const std::string& s);
std::string Utf8ToCp932(const std::string& s);
// Whether s converts without loss from UTF-8 to CP932.
bool IsValidUtf8ForCp932(const std::string& s);

}  // namespace enc
