// The dimension type of the interface record (the vertex operations of
// polylines are members of CRwePolyline).
#pragma once

#include <cstdint>

#include "engine/api/rwe_records.h"

// The DWG dimension kind of a record's dimension type (its low 7 bits);
// *xType becomes 1 for an ordinate of X type.
int32_t RWE_DimKindOfType(int16_t type, uint8_t* xType);
