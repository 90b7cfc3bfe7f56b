// The vertex operations of polylines behind CDBGetFirstVertex,
// CDBGetNextVertex, CDBAddVertex and CDBVertexModify, and the dimension
// type of the interface record.
#pragma once

#include <cstdint>

#include "engine/api/rwe_records.h"

class CRwePolyline;

// The first vertex into the record: -450 when the polyline has none.
int32_t RWE_PolylineFirstVertex(CRwePolyline* p, RWE_ENTITY* rec);
// The next vertex: -424 outside a walk, -450 after the last (the walk then
// ends, so the call after that gives -424).
int32_t RWE_PolylineNextVertex(CRwePolyline* p, RWE_ENTITY* rec);
// A vertex appended from the record (a new handle; its kind follows the
// polyline's type).
int32_t RWE_PolylineAddVertex(CRwePolyline* p, const RWE_ENTITY* rec);
// The vertex with the record's handle filled again; it keeps its handle.
// -424 without vertices, -421 without a handle, -412 when none has it.
int32_t RWE_PolylineModifyVertex(CRwePolyline* p, const RWE_ENTITY* rec);

// The DWG dimension kind of a record's dimension type (its low 7 bits);
// *xType becomes 1 for an ordinate of X type.
int32_t RWE_DimKindOfType(int16_t type, uint8_t* xType);
