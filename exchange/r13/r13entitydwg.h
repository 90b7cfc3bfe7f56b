// What the DWG R13 entity encoders share beyond CR13Entity's members: the
// angle conversion and the extended data in its DWG form, for the kinds
// whose classes write their own type data.
#pragma once

#include <cstdint>

#include "exchange/interface/cdbrecords.h"

class CBitWriter;
class CR13Drawing;
class CR13Entity;

// A new entity object of a DWG R13 object type (the reader's classes), or
// null for a type the library has no class for yet.
CR13Entity* KDW_MakeDwgEntity(int type, CR13Drawing* d);

// The record kind of a DWG object type that owns a run or stands in one
// (CDB_INSERT, CDB_POLYLINE, CDB_VERTEX, CDB_ATTRIB, CDB_SEQEND), 0 for
// any other: what a packed entity is in a run, told without decoding it.
inline short KDW_DwgRunKind(int type) {
  switch (type) {
    case 7:
    case 8: return CDB_INSERT;
    case 15:
    case 16:
    case 29:
    case 30: return CDB_POLYLINE;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: return CDB_VERTEX;
    case 2: return CDB_ATTRIB;
    case 6: return CDB_SEQEND;
    default: return 0;
  }
}

// A reference of the code to the object whose handle the text gives (a
// style, dimension style, multiline style: code 5, a soft pointer).
void KDW_WriteDwgReference(CBitWriter& w, int code, const char* handleText);

// Degrees to radians with the twelve-digit pi that the readers turn back
// (KDW_RadToDeg): 90 gives 1.570796326795.
double KDW_DegToRad(double degrees);

// The stored extended data (applications of header byte 0x51 to 0x58, the
// handle bytes, then groups of one code byte and their value bytes) as the
// record's blocks: per application the bit short of its data bytes, then
// its bytes; the bit short 0 after the last.
void KDW_WriteDwgEed(CBitWriter* w, const unsigned char* eed, int size);

// A SPLINE's type data from its values, for the SPLINE class to fill from
// its record: scenario 1 by control points (x, y, z, weight each), 2 by
// fit points (x, y, z); flags as DXF holds them (1 closed, 2 periodic,
// 4 rational).
struct KDW_DwgSpline {
  int scenario = 1, degree = 3, flags = 0, weighted = 0;
  double knotTolerance = 0, ctrlTolerance = 0, fitTolerance = 0;
  const double* startTangent = nullptr;
  const double* endTangent = nullptr;
  int knotCount = 0, ctrlCount = 0, fitCount = 0;
  const double* knots = nullptr;
  const double* ctrlPoints = nullptr;
  const double* fitPoints = nullptr;
};
// 1, or 0 with nothing written for a scenario that is neither.
int KDW_WriteDwgSpline(CBitWriter& w, const KDW_DwgSpline& s);

// The type data of the kinds whose classes keep values the interface
// record lacks, given those values; each class writes its style (code 5
// and the handle text) or, for VIEWPORT, its entity-header reference as
// its own handles.
struct CDB_MTEXT_ENTITY_type;
struct CDB_TOLERANCE_ENTITY_type;
struct CDB_VIEWPORT_ENTITY_type;
void KDW_WriteDwgMtext(CBitWriter& w, const CDB_MTEXT_ENTITY_type& m, double extentsHeight, double extentsWidth);
void KDW_WriteDwgTolerance(CBitWriter& w, const CDB_TOLERANCE_ENTITY_type& t, double height, double gap);
void KDW_WriteDwgViewport(CBitWriter& w, const CDB_VIEWPORT_ENTITY_type& v);

// A multiline's type data: per vertex its position, direction and mitre,
// then per line of its style the parameters and the fill parameters.
struct KDW_MlineLine {
  int16_t paramCount = 0;
  const double* params = nullptr;
  int16_t fillParamCount = 0;
  const double* fillParams = nullptr;
};
struct KDW_MlineVertex {
  double position[3], direction[3], miter[3];
  const KDW_MlineLine* lines;  // lineCount of them
};
struct CDB_MLINE_ENTITY_type;
void KDW_WriteDwgMline(CBitWriter& w, const CDB_MLINE_ENTITY_type& m, const KDW_MlineVertex* vertices, int vertexCount,
                       int lineCount);
