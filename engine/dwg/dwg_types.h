// The DWG object type numbers of the kinds that own objects or hold arrays,
// shared by their reader (dwg_complex.cpp) and writer (dwg_write_complex.cpp).
#pragma once

#include <cstdint>

namespace rwe_dwg_types {

enum : int16_t {
  kAttrib = 2,
  kAttdef = 3,
  kSeqend = 6,
  kInsert = 7,
  kMinsert = 8,
  kVertex2d = 10,
  kVertex3d = 11,
  kVertexMesh = 12,
  kVertexFace = 13,
  kFace = 14,
  kPolyline2d = 15,
  kPolyline3d = 16,
  kPolyface = 29,
  kMesh = 30,
  kRegion = 37,
  k3dSolid = 38,
  kBody = 39,
  kSpline = 36,
  kMline = 47,
  kLwpolyline = 77,
  kHatch = 78,
  // IMAGE has no type of its own: its class's number, taken per drawing.
  kImageMark = -2,
};

}  // namespace rwe_dwg_types
