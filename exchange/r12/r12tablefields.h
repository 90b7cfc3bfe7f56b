// The fields of the R12 table records, each described once: where it sits
// in the DWG record and how, the DXF group that carries it, and where it
// lands in the exported record. A kind's fields stand in the order its DXF
// records write them; the DWG and DXF readers and writers all go through
// these lists.
#pragma once

#include <cstddef>
#include <cstdint>

enum KDW_R12FieldType : char {
  F_DOUBLE,
  F_ANGLE,  // radians in DWG, degrees exported and in DXF
  F_SHORT,
  F_BYTE,   // one byte, exported widened to 16 bits without sign
  F_UBYTE,  // one byte, exported as a byte
  F_TEXT,   // `width` bytes, exported as a text of that capacity
  F_POINT,  // `width` doubles; DXF: x by its code, the rest from the groups after it
  F_LTYPE,  // a line-type index (16 bits); DXF: the LTYPE record's name
  F_COUNT,  // a byte count of the lengths that follow; DXF writes the lengths held
};

struct KDW_R12Field {
  int16_t dwg;
  KDW_R12FieldType type;
  int16_t code;
  size_t exported;
  int16_t width;
};

// What a table kind's records are: the DXF TABLE's name (null for BLOCK
// and VX, which DXF files do not carry as tables), the DWG record's size,
// where the exported record keeps its flags, and its fields.
struct KDW_R12RecordKind {
  const char* dxfName;
  int16_t dwgSize;
  size_t flagsOffset;
  const KDW_R12Field* fields;
  size_t count;
};

// The kind of that number (0 BLOCK ... 9 VX); another number gets a kind
// with no fields, no name and no size.
const KDW_R12RecordKind& KDW_R12Kind(int kind);
