// Fallbacks of the interface conversions until the interface sources define
// them: weak definitions, which the interface's own definitions replace when
// they are linked into the library.
#include "engine/model/drawing.h"

#define RWE_WEAK __attribute__((weak))

#define RWE_API_FALLBACK(C)                                                          \
  RWE_WEAK int32_t C::ToApi(RWE_ENTITY* rec) { return CRweEntity::ToApi(rec); }      \
  RWE_WEAK int32_t C::FromApi(const RWE_ENTITY* rec) { return CRweEntity::FromApi(rec); }
RWE_API_FALLBACK(CRweLine)
RWE_API_FALLBACK(CRwePoint)
RWE_API_FALLBACK(CRweCircle)
RWE_API_FALLBACK(CRweArc)
RWE_API_FALLBACK(CRweTrace)
RWE_API_FALLBACK(CRweSolid)
RWE_API_FALLBACK(CRwe3dFace)
RWE_API_FALLBACK(CRweAttdef)
RWE_API_FALLBACK(CRweAttrib)
RWE_API_FALLBACK(CRweText)
RWE_API_FALLBACK(CRweShape)
RWE_API_FALLBACK(CRweMtext)
RWE_API_FALLBACK(CRweInsert)
RWE_API_FALLBACK(CRweDimension)
RWE_API_FALLBACK(CRwePolyline)
RWE_API_FALLBACK(CRweViewport)
RWE_API_FALLBACK(CRweEllipse)
RWE_API_FALLBACK(CRweSpline)
RWE_API_FALLBACK(CRweXline)
RWE_API_FALLBACK(CRweLeader)
RWE_API_FALLBACK(CRweTolerance)
RWE_API_FALLBACK(CRweMline)
RWE_API_FALLBACK(CRweLwpolyline)
RWE_API_FALLBACK(CRweHatch)
