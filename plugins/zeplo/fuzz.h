// Fuzz entry points of Zeplo's readers of outside bytes: a ZEPLO drawing
// read into the current plan as a placement reads it, and the settings and
// layer-table files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeplofuzz {
int FuzzZeplo(const uint8_t* data, size_t size);
int FuzzSettings(const uint8_t* data, size_t size);
}  // namespace zeplofuzz
