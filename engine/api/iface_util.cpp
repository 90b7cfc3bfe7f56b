// Helpers of the interface conversions.
#include "engine/api/iface_util.h"

#include "engine/model/drawing.h"

CRweDrawing* IfaceDrawing() noexcept { return RWE_CurrentDrawing(); }

const char* IfaceCopyText(const char* text) noexcept {
  CRweDrawing* d = RWE_CurrentDrawing();
  return d && text ? d->CopyText(text) : nullptr;
}

const char* IfaceCopyTextOrEmpty(const char* text) noexcept { return IfaceCopyText(text ? text : ""); }

void* IfaceAlloc(size_t size) noexcept { return RWE_CurrentPoolAlloc(size); }

RWE_HANDLE IfaceNewHandle(const void* object) noexcept {
  CRweDrawing* d = RWE_CurrentDrawing();
  if (!d) return 0;
  // The map knows the object that owns the handle from the start.
  return d->NewHandle(object ? reinterpret_cast<RWE_MAPVALUE>(object) : kRweNoObject);
}
