// The fields of the R12 entity records, each described once: its form in
// the DWG record, the DWG option bit that says it is there, the DXF group
// that carries it and where it stands in the entity record. A kind's
// fields stand in the order of its DWG record's body, which is the order
// its DXF groups are written in too. The DWG reader and writer and the
// DXF reader and writer of the kinds listed go through these lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exchange/interface/cdbrecords.h"

struct CR12DwgData;
class KDW_ByteRun;

enum KDW_R12EntityForm : char {
  E_XY,   // DWG x, y; DXF x, y by their codes, z (code + 20) as the elevation
  E_XYZ,  // DWG x, y and z unless the record says it has no z (flag 0x04)
  E_REAL,
  E_ANGLE,  // radians in DWG, degrees in the record and in DXF
  E_SHORT,
  E_EXTRUSION,  // DWG: the extrusion's place in the body, when the type's bit is set; DXF: group 210 (common)
};

// What a planar point's z does besides naming the elevation.
enum : uint8_t {
  Z_NONE = 0,
  Z_FROM_ELEVATION = 1,  // a DWG record's point gets the elevation as its z
  Z_KEPT = 2,            // a DXF z group is the point's z as well
};

struct KDW_R12EntityField {
  KDW_R12EntityForm form;
  int16_t code;     // DXF group (of a point's x; y and z 10 and 20 above)
  size_t member;    // in the entity record
  uint16_t option;  // DWG option bit; 0: always there
  double dflt;      // an optional field is there (DWG) and written (DXF) when its value differs
  uint8_t z;        // E_XY
};

struct KDW_R12EntityKind {
  const KDW_R12EntityField* fields;
  size_t count;
  // DXF group code (below 100) to 1 + 4 * field + coordinate; 0: none.
  uint8_t byCode[100];
};

// The field list of an entity type; null for a type described otherwise.
const KDW_R12EntityKind* KDW_R12EntityFields(int type);
// A DXF group of the type's fields into the record: whether it is one.
bool KDW_R12EntityGroup(const KDW_R12EntityKind& kind, CDB_ENTITY* record, short code, const char* value);
// The body of a DWG record (head: its 8 bytes) into the record; z: whether
// its points carry z.
void KDW_R12EntityFromDwg(const KDW_R12EntityKind& kind, CDB_ENTITY* record, CR12DwgData& data,
                          const unsigned char* head, int z);
// The body's size added to *size, its option bits and the no-z flag set in
// the head.
void KDW_R12EntityDwgSize(const KDW_R12EntityKind& kind, const CDB_ENTITY& e, int16_t* size, unsigned char* head);
// The body appended as the head's flags and options say.
void KDW_R12EntityToDwg(const KDW_R12EntityKind& kind, const CDB_ENTITY& e, const unsigned char* head, int noZ,
                        KDW_ByteRun& out);
// Whether a field is written: always, or for an optional one when its
// value differs from the default.
bool KDW_R12EntityFieldWritten(const KDW_R12EntityField& f, const CDB_ENTITY& e);
