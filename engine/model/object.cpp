#include "engine/model/object.h"

#include "engine/model/drawing.h"
#include "engine/model/entity.h"

int32_t CRweObject::WriteDwg13() { return 0; }
int32_t CRweObject::WriteDwg2000() { return 0; }
int32_t CRweObject::WriteDxf() { return 0; }
int32_t CRweObject::ReadDwg13() { return 0; }

bool CRweObject::SetName(const char* text) {
  CRweDrawing* d = RWE_CurrentDrawing();
  name = d && text ? d->CopyText(text) : nullptr;
  return name != nullptr;
}

void* CRweTableRecord::operator new(size_t size) noexcept { return RWE_CurrentPoolAlloc(size); }
int32_t CRweTableRecord::ReadDwg2000() { return 0; }
