// Opening a drawing's file and dispatching to the reader of its format, and
// saving through the writer of a format.
#include <cstring>

#include "engine/api/registry.h"
#include "engine/model/drawing.h"
#include "engine/model/heap.h"
#include "engine/model/strings.h"

namespace {
const char kBinaryDxfSentinel[] = "AutoCAD Binary DXF";
}

int32_t CRweDrawing::DetectVersion(const unsigned char* head, size_t size) {
  static const struct {
    const char* text;
    int32_t code;
  } kDwg[] = {{"AC1012", 13}, {"AC1009", 12}, {"AC1013", 14}, {"AC1014", 14}, {"AC1500", 15}, {"AC1015", 15}};
  char first[7] = {};
  std::memcpy(first, head, size < 6 ? size : 6);
  std::memcpy(header.ACADVER, first, 7);
  version = RWE_VERSION_UNKNOWN;
  if (size >= 6)
    for (const auto& k : kDwg)
      if (RWE_StrNCmpNoCase(first, k.text, 6) == 0) return version = k.code;
  if (size >= 18 && std::memcmp(head, kBinaryDxfSentinel, 18) == 0) return version = RWE_VERSION_DXF_BINARY;
  size_t n = path ? std::strlen(path) : 0;
  if (n >= 3 && RWE_StrCmpNoCase(path + n - 3, "dxf") == 0) return version = RWE_VERSION_DXF;
  return version;
}

int32_t CRweDrawing::Load() {
  if (!Valid()) return RWE_DRAWING_CORRUPTED;
  // Paths are the caller's own (the engine links no path translation).
  source = std::fopen(path, "rb");
  if (!source) return RWE_UNABLE_TO_OPEN;
  int32_t result = RWE_OK;
  RWE_ClearAbort();
  try {
    if (!RWE_CreateWorkHeap() || !MakeHandleMap()) throw CRweFailure(kRweOutOfMemory);
    unsigned char head[32] = {};
    size_t got = std::fread(head, 1, sizeof head, source);
    if (got == 0) throw CRweFailure("Invalid file format!");
    std::rewind(source);
    DetectVersion(head, got);
    if (version == RWE_VERSION_DXF || version == RWE_VERSION_DXF_BINARY) {
      stream.AttachFile(fileno(source));
      stream.StartReadAhead();
      if (!ReadDxf()) throw CRweFailure("Invalid Dxf File");
    } else if (version == RWE_VERSION_UNKNOWN) {
      throw CRweFailure("Unsupported version (unknown)");
    } else {
      ReadDwg();
      StampDwgFile(fileno(source), false);
    }
  } catch (const CRweFailure& f) {
    RWE_Registry().SetMessage(f.Text());
    result = RWE_DRAWING_CORRUPTED;
  }
  stream.Detach();
  std::fclose(source);
  source = nullptr;
  fileBuffer = nullptr;
  RWE_DestroyWorkHeap();
  return result;
}

int32_t CRweDrawing::Save() {
  if (version == RWE_VERSION_DXF || version == RWE_VERSION_DXF_BINARY) return WriteDxf(path, 0, 0);
  // A DWG R13 to R2000 drawing keeps its release, saved in place where it
  // can be; other releases become R13.
  if (version == RWE_VERSION_R13 || version == RWE_VERSION_R14 || version == RWE_VERSION_R2000) return SaveDwgOwnFile();
  return SaveAs13(path);
}
