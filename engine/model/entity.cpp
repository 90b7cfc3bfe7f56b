#include "engine/model/entity.h"

#include <cstring>

#include "engine/model/drawing.h"
#include "engine/model/heap.h"

void* CRweEntity::operator new(size_t size) noexcept { return RWE_CurrentPoolAlloc(size); }
void* CRweEntity::AllocData(size_t size) noexcept { return RWE_CurrentPoolAlloc(size); }

int16_t CRweEntity::GetType() const { return RWE_OTHER; }

int32_t CRweEntity::ToApi(RWE_ENTITY* rec) {
  // The record's first field is its 16-bit type code.
  if (!RWE_CheckPointer(rec, 4, 1)) return RWE_INVALID_PARAMETER;
  std::memset(rec, 0, 4);
  int16_t t = RWE_OTHER;
  std::memcpy(rec, &t, sizeof t);
  return RWE_OK;
}

int32_t CRweEntity::FromApi(const RWE_ENTITY*) { return RWE_UNSUPPORTED_ENTITY; }
int32_t CRweEntity::WriteDwg13() { return 0; }
int32_t CRweEntity::WriteDwg2000() { return 0; }
int32_t CRweEntity::WriteDxf() { return 0; }
int32_t CRweEntity::ReadDwg12() { return 0; }
int32_t CRweEntity::ReadDwg13() { return 0; }
int32_t CRweEntity::ReadDwg2000() { return 0; }

CRweMtext::CRweMtext() {
  // The inherited fields hold the MTEXT values.
}

CRweInsert::CRweInsert(uint8_t multipleFlag) : multiple(multipleFlag) {}

CRweDimension::CRweDimension(int32_t dimKind) : kind(dimKind) {}

CRwePolyline::CRwePolyline(int32_t plineKind) : kind(plineKind) {}

CRweVertex* CRwePolyline::NewVertex() {
  auto* v = new CRweVertex;
  if (!v) return nullptr;
  v->owner = handle;
  v->layer = layer;
  v->mode = mode;
  v->linked = 1;
  if (lastVertex)
    lastVertex->next = v;
  else
    firstVertex = v;
  lastVertex = v;
  ++vertexCount;
  return v;
}

CRweViewport::CRweViewport() = default;

CRweImage::CRweImage() { lineweightIndex = 28; }
