// Fuzz entry point of the metafile player: the bytes taken as a metafile's
// bits and played onto a small bitmap. Whatever is wrong must end as the
// player's refusal or as records that draw nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wmf_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace wmf_fuzz
