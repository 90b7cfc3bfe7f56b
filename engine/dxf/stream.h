// The drawing's stream: the read window of a DWG or DXF file and the output
// window while a file is written. Held in place in the drawing record.
// (Owned by the DXF side, which extends it.)
#pragma once

#include <cstdint>

class CRwePool;
class CRweDrawing;

class CRweBitReader {
 public:
  CRwePool* pool = nullptr;
  CRweDrawing* drawing = nullptr;
  unsigned char* window = nullptr;
  uint32_t windowStart = 0;
  uint32_t fileSize = 0;
  uint32_t byteIndex = 0;
  int16_t groupCodeWidth = 2;  // binary DXF
};
