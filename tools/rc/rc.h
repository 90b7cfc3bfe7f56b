// The resource compiler as a library, for its tests and its fuzz entry point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rc_tool {
// Compiles a resource text; files it names are taken from `folder` (ending
// in '/'). False with the message in `error` when the text is refused.
bool Compile(const std::string& text, const std::string& folder, std::string& error, size_t* resources);
}  // namespace rc_tool

// Fuzz entry point: the bytes as a resource text.
namespace rc_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace rc_fuzz
