// Fallbacks of the DXF operations until the DXF reader and writer define
// them: weak definitions, which the DXF sources' own definitions replace
// when they are linked into the library.
#include "engine/model/drawing.h"

#define RWE_WEAK __attribute__((weak))

RWE_WEAK int32_t CRweDrawing::ReadDxf() { return 0; }
RWE_WEAK int32_t CRweDrawing::WriteDxf(const char*, int32_t, int32_t) { return RWE_API_CALL_ERROR; }

RWE_WEAK int32_t CRweEntity::ReadDxf() { return -1; }
#define RWE_DXF_FALLBACK(C)                        \
  RWE_WEAK int32_t C::WriteDxf() { return 0; }     \
  RWE_WEAK int32_t C::ReadDxf() { return -1; }
RWE_DXF_FALLBACK(CRweLine)
RWE_DXF_FALLBACK(CRwePoint)
RWE_DXF_FALLBACK(CRweCircle)
RWE_DXF_FALLBACK(CRweArc)
RWE_DXF_FALLBACK(CRweTrace)
RWE_DXF_FALLBACK(CRweSolid)
RWE_DXF_FALLBACK(CRwe3dFace)
RWE_DXF_FALLBACK(CRweAttdef)
RWE_DXF_FALLBACK(CRweAttrib)
RWE_DXF_FALLBACK(CRweText)
RWE_DXF_FALLBACK(CRweShape)
RWE_DXF_FALLBACK(CRweMtext)
RWE_DXF_FALLBACK(CRweInsert)
RWE_DXF_FALLBACK(CRweDimension)
RWE_DXF_FALLBACK(CRwePolyline)
RWE_DXF_FALLBACK(CRweViewport)
RWE_DXF_FALLBACK(CRweEllipse)
RWE_DXF_FALLBACK(CRweSpline)
RWE_DXF_FALLBACK(CRweXline)
RWE_DXF_FALLBACK(CRweLeader)
RWE_DXF_FALLBACK(CRweTolerance)
RWE_DXF_FALLBACK(CRweMline)
RWE_DXF_FALLBACK(CRweLwpolyline)
RWE_DXF_FALLBACK(CRweHatch)
RWE_DXF_FALLBACK(CRwe3dSolid)
RWE_DXF_FALLBACK(CRweSeqend)
RWE_DXF_FALLBACK(CRweBlock)
RWE_DXF_FALLBACK(CRweEndblk)
RWE_DXF_FALLBACK(CRweOle2Frame)
RWE_DXF_FALLBACK(CRweImage)
RWE_WEAK int32_t CRweBlock::ReadDxfHead() { return -1; }

#define RWE_DXF_RECORD_FALLBACK(C) \
  RWE_WEAK int32_t C::WriteDxf() { return 0; }
RWE_DXF_RECORD_FALLBACK(CRweLayerRecord)
RWE_DXF_RECORD_FALLBACK(CRweLtypeRecord)
RWE_DXF_RECORD_FALLBACK(CRweStyleRecord)
RWE_DXF_RECORD_FALLBACK(CRweUcsRecord)
RWE_DXF_RECORD_FALLBACK(CRweViewRecord)
RWE_DXF_RECORD_FALLBACK(CRweVportRecord)
RWE_DXF_RECORD_FALLBACK(CRweAppidRecord)
RWE_DXF_RECORD_FALLBACK(CRweDimStyleRecord)
RWE_DXF_RECORD_FALLBACK(CRweVxRecord)
RWE_DXF_RECORD_FALLBACK(CRweMlineStyle)
RWE_DXF_RECORD_FALLBACK(CRweLayout)
RWE_DXF_RECORD_FALLBACK(CRweBlockRecord)

RWE_WEAK int32_t CRweSymbolTable::ReadDxfHead() { return -1; }
RWE_WEAK int32_t CRweSymbolTable::ReadRecordDxf() { return -1; }
RWE_WEAK int32_t CRweDimStyleTable::ReadDxfExtra() { return -1; }
RWE_WEAK int32_t CRweDictionary::ReadDxfHead() { return -1; }
