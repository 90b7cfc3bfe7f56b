// Little-endian fields written into the fixed-size images of DWG R12
// records and the header.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/base/bytes.h"

inline void Put16(unsigned char* p, int16_t v) { bytes::StoreLE<2>(p, uint16_t(v)); }
inline void Put32(unsigned char* p, int32_t v) { bytes::StoreLE<4>(p, uint32_t(v)); }
inline void PutF64(unsigned char* p, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  bytes::StoreLE<8>(p, u);
}
