// Opening a drawing file: version detection and the read of a DXF file.
// DWG files are recognised by their signature and refused with a clear
// message until the engine reads DWG.
//
// Every failure inside a read is thrown as a text, caught here, kept as the
// drawing's failure text and reported as -408.
#include <cstdio>
#include <cstring>

#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/dxf_load.h"
#include "engine/model/strings.h"

namespace {

char g_failure[512];

// The first n characters equal without regard to case, and the character
// after them too: "AC1015" matches only a file whose seventh byte ends it.
bool SameWord(const char* a, const char* b, size_t n) {
  if (RWE_StrNCmpNoCase(a, b, n) != 0) return false;
  auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  return up(static_cast<unsigned char>(a[n])) == up(static_cast<unsigned char>(b[n]));
}

}  // namespace

const char* RWE_DxfFailureText() { return g_failure; }

int32_t CRweDrawing::DetectVersion() {
  CRweBitReader& in = stream;
  const uint8_t* w = in.GetBuffer();
  uint32_t n = in.FilledLength();
  char first[24] = {0};
  std::memcpy(first, w, n < 23 ? n : 23);
  RWE_CopyTextToBuffer(header.ACADVER, 7, first);
  static const struct {
    const char* sig;
    int32_t version;
  } kDwg[] = {{"AC1012", 13}, {"AC1009", 12}, {"AC1013", 14}, {"AC1014", 14}, {"AC1500", 15}, {"AC1015", 15}};
  for (const auto& k : kDwg)
    if (SameWord(first, k.sig, 6)) return version = k.version;
  if (n >= 18 && SameWord(first, "AutoCAD Binary DXF\r", 18)) {
    in.SetBinary(true);
    if (in.IsR12BinaryDxf()) header.DXFVERSION = 12;
    return version = RWE_VERSION_DXF_BINARY;
  }
  size_t len = path ? std::strlen(path) : 0;
  if (len >= 3 && RWE_StrCmpNoCase(path + len - 3, "dxf") == 0) {
    in.SetBinary(false);
    return version = RWE_VERSION_DXF;
  }
  return version = RWE_VERSION_UNKNOWN;
}

// Reads the drawing from bytes already attached to its stream.
static int32_t ReadAttached(CRweDrawing* d) {
  g_failure[0] = 0;
  CRweBitReader& in = d->stream;
  in.SetTextAllocator([](void*, size_t n) { return static_cast<char*>(RWE_CurrentPoolAlloc(n)); }, nullptr);
  int32_t result = RWE_OK;
  try {
    if (!d->MakeHandleMap()) throw CRweFailure(kRweOutOfMemory);
    in.Seek(0);
    if (in.FilledLength() == 0) throw CRweFailure("Invalid file format!");
    int32_t v = d->DetectVersion();
    if (v == RWE_VERSION_DXF || v == RWE_VERSION_DXF_BINARY) {
      if (v == RWE_VERSION_DXF_BINARY) in.Seek(22);
      else in.Seek(0);
      if (d->ReadDxf() == 0) throw CRweFailure("Invalid Dxf File");
    } else if (v >= 12) {
      throw CRweFailure("DWG files cannot be read yet");
    } else {
      throw CRweFailure("Invalid file format!");
    }
  } catch (const CRweFailure& f) {
    RWE_CopyTextToBuffer(g_failure, sizeof g_failure, f.Text());
    result = RWE_DRAWING_CORRUPTED;
  }
  in.Detach();
  d->fileBuffer = nullptr;
  return result;
}

int32_t CRweDrawing::Load() {
  CRweDrawing* was = RWE_CurrentDrawing();
  RWE_SetCurrentDrawing(this);
  source = path ? std::fopen(path, "rb") : nullptr;
  if (!source) {
    RWE_SetCurrentDrawing(was);
    return RWE_UNABLE_TO_OPEN;
  }
  stream.AttachFile(fileno(source));
  int32_t r = ReadAttached(this);
  std::fclose(source);
  source = nullptr;
  RWE_SetCurrentDrawing(was);
  return r;
}

int32_t RWE_DxfLoadMemory(CRweDrawing* d, const uint8_t* data, size_t size) {
  CRweDrawing* was = RWE_CurrentDrawing();
  RWE_SetCurrentDrawing(d);
  d->stream.AttachMemory(data, size);
  int32_t r = ReadAttached(d);
  RWE_SetCurrentDrawing(was);
  return r;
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
