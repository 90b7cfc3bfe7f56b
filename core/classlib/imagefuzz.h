// Fuzz entry points of the picture readers: the bytes as a .bmp file read
// whole, as a JPEG file converted to .bmp, as a Targa file converted to
// JPEG, and as a (placeable) metafile read and played. Whatever is wrong must end as the reader's error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bmp_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace bmp_fuzz

namespace jpeg_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace jpeg_fuzz

namespace targa_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace targa_fuzz

namespace placeable_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace placeable_fuzz
