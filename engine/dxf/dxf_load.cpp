// A DXF read from bytes in memory (the fuzz entry point and the tests use
// it); a failure inside the read is kept as the last error text, -408.
#include "engine/api/registry.h"
#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/dxf_load.h"

int32_t RWE_DxfLoadMemory(CRweDrawing* d, const uint8_t* data, size_t size) {
  CRweDrawing* was = RWE_CurrentDrawing();
  RWE_SetCurrentDrawing(d);
  int32_t result = RWE_OK;
  try {
    if (!d->MakeHandleMap()) throw CRweFailure(kRweOutOfMemory);
    if (size == 0) throw CRweFailure("Invalid file format!");
    d->DetectVersion(data, size);
    if (d->version != RWE_VERSION_DXF && d->version != RWE_VERSION_DXF_BINARY)
      throw CRweFailure("Invalid file format!");
    d->stream.AttachMemory(data, size);
    if (!d->ReadDxf()) throw CRweFailure("Invalid Dxf File");
  } catch (const CRweFailure& f) {
    RWE_Registry().SetMessage(f.Text());
    result = RWE_DRAWING_CORRUPTED;
  }
  d->stream.Detach();
  RWE_SetCurrentDrawing(was);
  return result;
}

namespace rwe_dxf_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  // Both forms: the bytes as they are (binary when they carry the sentinel)
  // and through a path that names an ASCII DXF file.
  CRweDrawing* d = new CRweDrawing("fuzz.dxf");
  if (!d || !d->Valid()) {
    delete d;
    return 0;
  }
  RWE_DxfLoadMemory(d, data, size);
  delete d;
  return 0;
}

}  // namespace rwe_dxf_fuzz
