// Fuzz entry points of the converter's readers of outside bytes: a DXF file
// read into the current project's current plan, and the map and option
// files read as the conversions load them, the layer tables beside the
// drawings, a DWG drawing's layers, a DWG or FLX drawing imported whole, and
// the texts of a DWG drawing's TEXT and MTEXT records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace convixfuzz {
int FuzzDxf(const uint8_t* data, size_t size);
int FuzzMaps(const uint8_t* data, size_t size);
int FuzzLayerTables(const uint8_t* data, size_t size);
int FuzzDwgTexts(const uint8_t* data, size_t size);
int FuzzDwg(const uint8_t* data, size_t size);
}  // namespace convixfuzz
