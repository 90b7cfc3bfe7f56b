// Exports that open, save, end and describe a whole drawing.
#include <cstdio>
#include <cstring>

#include "engine/api/kadrix40.h"
#include "engine/api/registry.h"
#include "engine/model/drawing.h"
#include "engine/model/heap.h"
#include "engine/model/strings.h"

namespace {

// The extension of a path with its point ("" when none); the last point
// after the last separator, stepping over double-byte characters.
const char* Extension(const char* path) {
  const char* dot = nullptr;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
    if ((*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC)) {
      if (!p[1]) break;
      ++p;
    } else if (*p == '\\' || *p == '/') {
      dot = nullptr;
    } else if (*p == '.') {
      dot = reinterpret_cast<const char*>(p);
    }
  }
  return dot ? dot : "";
}

// The first four characters of an extension equal a pattern, case ignored.
bool ExtensionIs(const char* ext, const char* pattern) {
  for (int i = 0; i < 4; ++i) {
    char a = ext[i], b = pattern[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
    if (!a) break;
  }
  return true;
}

const char* VersionText(int32_t v) {
  switch (v) {
    case 14: return "AC1014";
    case 15: return "AC1015";
    default: return "AC1012";
  }
}

// A drawing for the path, made current; null (the last error set) for no
// path or when memory is refused.
CRweDrawing* MakeCurrentDrawing(const char* path) {
  if (!path) {
    RWE_SetLastError(RWE_INVALID_PARAMETER);
    return nullptr;
  }
  auto* d = new CRweDrawing(path);
  if (!d || !d->Valid()) {
    delete d;
    RWE_SetLastError(RWE_DRAWING_CORRUPTED);
    return nullptr;
  }
  RWE_SetCurrentDrawing(d);
  return d;
}

// The older build reads no R2000 DWG: such a file is refused before it is
// read, with the text the newer build gives a release it does not know.
bool OlderBuildRefuses(const char* path) {
  if (!RWE_OlderBuild() || !path) return false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char head[7] = {};
  const size_t got = std::fread(head, 1, 6, f);
  std::fclose(f);
  if (got != 6) return false;
  if (RWE_StrNCmpNoCase(head, "AC1015", 6) != 0 && RWE_StrNCmpNoCase(head, "AC1500", 6) != 0) return false;
  RWE_Registry().SetMessage("Unsupported version (unknown)");
  RWE_SetLastError(RWE_DRAWING_CORRUPTED);
  return true;
}

// The DXF release a write gives: the one asked (13 to 15), else the
// drawing's own; the older build writes R14 in place of R2000.
int32_t DxfRelease(const CRweDrawing* d, int32_t asked) {
  if (asked < 13 || asked > 15) asked = 0;  // the drawing's own
  if (!RWE_OlderBuild()) return asked;
  return (asked ? asked : d->header.DXFVERSION) == 15 ? 14 : asked;
}

}  // namespace

extern "C" {

int32_t CDBStartFileReading(const char* path) {
  if (OlderBuildRefuses(path)) return -1;
  CRweDrawing* d = MakeCurrentDrawing(path);
  if (!d) return -1;
  int32_t r = d->Load();
  RWE_SetLastError(r);
  if (r != RWE_OK) {
    delete d;
    return -1;
  }
  int32_t n = RWE_Registry().Add(d);
  if (n < 0) {
    // A full registry: the drawing read is released at once and the caller
    // is told why.
    delete d;
    RWE_SetLastError(RWE_INVALID_DRAWING);
    return -1;
  }
  return n;
}

int32_t CDBNew(const char* path, int16_t version) {
  if (version == RWE_VERSION_R2000 && RWE_OlderBuild()) {
    RWE_SetLastError(RWE_UNKNOWN_VERSION);
    return -1;
  }
  CRweDrawing* d = MakeCurrentDrawing(path);
  if (!d) return -1;
  RWE_SetLastError(RWE_OK);
  d->version = version;
  std::memcpy(d->header.ACADVER, VersionText(version), 7);
  if (!RWE_CreateWorkHeap()) {
    delete d;
    return RWE_Result(RWE_DRAWING_CORRUPTED);
  }
  int32_t made = d->MakeDefaults(version);
  if (made != RWE_OK) {
    // Memory was refused: no half-made drawing is handed out.
    delete d;
    RWE_DestroyWorkHeap();
    return RWE_Result(made);
  }
  int32_t n = RWE_Registry().Add(d);
  if (n < 0 || RWE_Registry().Get(n) != d) {
    delete d;
    RWE_DestroyWorkHeap();
    return RWE_Result(RWE_INVALID_DRAWING);
  }
  d->handleMap->Sort();
  const char* ext = Extension(path);
  int32_t written = RWE_OK;
  if (ExtensionIs(ext, ".dwg")) {
    written = version == 15 ? d->SaveAs2000(path) : version == 14 ? d->SaveAs14(path) : d->SaveAs13(path);
  } else if (ExtensionIs(ext, ".dxf")) {
    written = d->WriteDxf(path, version == 15 ? 15 : version == 14 ? 14 : 13, 0);
  }
  RWE_DestroyWorkHeap();
  // The number is the result also when the write failed; the last error
  // tells.
  RWE_SetLastError(written);
  return n;
}

int32_t CDBSave(int32_t drawing) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (RWE_OlderBuild() && (d->version == RWE_VERSION_DXF || d->version == RWE_VERSION_DXF_BINARY))
    return RWE_Result(d->WriteDxf(d->path, DxfRelease(d, 0), 0));
  return RWE_Result(d->Save());
}

int32_t CDBSaveAs(int32_t drawing, const char* path) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  return RWE_Result(d->SaveAs13(path));
}

int32_t CDBSaveAs14(int32_t drawing, const char* path) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  return RWE_Result(d->SaveAs14(path));
}

int32_t CDBSaveAs15(int32_t drawing, const char* path) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  return RWE_Result(d->SaveAs2000(path));
}

int32_t CDBSaveAsDxf(int32_t drawing, const char* path, int32_t version) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!path) return RWE_Result(RWE_INVALID_PARAMETER);
  return RWE_Result(d->WriteDxf(path, DxfRelease(d, version), 0));
}

static int32_t SaveDxf(int32_t drawing, const char* path, int32_t version, int32_t binary) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!path) return RWE_Result(RWE_INVALID_PARAMETER);
  return RWE_Result(d->WriteDxf(path, version, binary));
}

int32_t CDBSaveAsDxf13(int32_t drawing, const char* path, int32_t binary) { return SaveDxf(drawing, path, 13, binary); }
int32_t CDBSaveAsDxf14(int32_t drawing, const char* path, int32_t binary) { return SaveDxf(drawing, path, 14, binary); }
int32_t CDBSaveAsDxf15(int32_t drawing, const char* path, int32_t binary) { return SaveDxf(drawing, path, 15, binary); }

int32_t CDBEndOperation(int32_t drawing) {
  CRweDrawingRegistry& reg = RWE_Registry();
  delete reg.Get(drawing);
  reg.Remove(drawing);
  return 0;
}

int32_t CDBGetDrawingVersion(int32_t drawing, char* text) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!text) return RWE_Result(RWE_INVALID_PARAMETER);
  std::memcpy(text, d->header.ACADVER, 6);
  text[6] = '\0';
  return RWE_Result(RWE_OK);
}

int32_t CDBGetTableIndex(int32_t drawing, RWE_HANDLE* handle) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  // The index found is delivered as the last error.
  return RWE_Result(handle ? d->TableIndexOfHandle(*handle) : RWE_INVALID_PARAMETER);
}

}  // extern "C"
