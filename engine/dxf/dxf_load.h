// Reading a drawing from bytes in memory, and the fuzz entry point of the
// DXF reader.
#pragma once

#include <cstddef>
#include <cstdint>

class CRweDrawing;

// Reads a DXF drawing (ASCII when the drawing's path ends in "dxf", binary
// when the bytes carry the sentinel) from a block of memory; 0 or -408.
int32_t RWE_DxfLoadMemory(CRweDrawing* d, const uint8_t* data, size_t size);

namespace rwe_dxf_fuzz {
// Feeds the bytes to the DXF reader; whatever is wrong comes back as the
// reader's error, never as a crash or a hang.
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace rwe_dxf_fuzz
