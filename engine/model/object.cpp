#include "engine/model/object.h"

#include "engine/model/drawing.h"
#include "engine/model/entity.h"

int32_t CRweObject::WriteDwg13() { return 0; }
int32_t CRweObject::WriteDwg2000() { return 0; }
int32_t CRweObject::WriteDxf() { return 0; }
int32_t CRweObject::ReadDwg13() { return 0; }

void* CRweTableRecord::operator new(size_t size) noexcept { return RWE_CurrentPoolAlloc(size); }
int32_t CRweTableRecord::ReadDwg2000() { return 0; }

void CRweBlockRecord::Append(CRweEntity* e) noexcept {
  if (!e) return;
  e->next = nullptr;
  e->linked = 1;
  e->owner = handle;
  if (last)
    last->next = e;
  else {
    first = e;
    firstHandle = e->handle;
  }
  last = e;
  if (count == 0) firstHandle = e->handle;
  if (e->handle > lastHandle) lastHandle = e->handle;
  if (e->handle < firstHandle) firstHandle = e->handle;
  ++count;
}
