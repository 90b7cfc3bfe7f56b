// The header variables to and from the interface header record.
//
// Values pass as they are; flags widen to the record's shorts and take the
// low byte back. Table references travel as pointers to the header's own
// handles; texts the caller hands in are copied into the drawing's pool, so
// the drawing never keeps a caller's pointer. The fields the record marks
// "not read back" are filled for the caller and ignored on the way in.
#include <cstddef>
#include <cstring>

#include "engine/api/iface_util.h"
#include "engine/api/rwe_records.h"
#include "engine/model/drawing.h"
#include "engine/model/header.h"
#include "engine/model/strings.h"

namespace {

RWE_POINT3D P3(const CRweVector3& v) { return RWE_POINT3D{v.x, v.y, v.z}; }
RWE_POINT2D P2(const CRweVector2& v) { return RWE_POINT2D{v.x, v.y}; }
CRweVector3 V3(const RWE_POINT3D& p) { return CRweVector3(p.x, p.y, p.z); }
CRweVector2 V2(const RWE_POINT2D& p) { return CRweVector2(p.x, p.y); }

// A handle field taken back through the record's pointer; none keeps it.
void TakeHandle(RWE_HANDLE* field, const RWE_HANDLE* p) {
  if (p) *field = *p;
}

// A text the caller hands in: a pool copy, or the old text when refused.
const char* TakeText(const char* old, const char* text) {
  if (!text) return nullptr;
  const char* copy = IfaceCopyText(text);
  return copy ? copy : old;
}

// Copies text into a fixed buffer of the header, cut to fit and terminated.
void CopyBuffer(char* buf, size_t size, const char* text) {
  size_t n = strnlen(text, size - 1);
  std::memcpy(buf, text, n);
  std::memset(buf + n, 0, size - n);
}

// How a variable and its record field are alike: the kind of each side.
enum Kind : uint8_t {
  kFlagByte,   // flag, a byte in the record
  kFlagShort,  // flag, widened to a short in the record; its low byte back
  kShortByte,  // short, its low byte in the record
  kShort,
  kLong,
  kReal,
  kPoint2,
  kPoint3,
  kAxis,      // 3-D point of which the record carries x and y (z 0)
  kHandle,    // the record points at the header's handle
  kText,      // the header's text; a pool copy of the caller's back
  kDate,      // day, time part
  kElapsed,   // days, time part
};
constexpr bool kOut = false;  // filled for the caller, not read back

struct HeaderField {
  const char* name;
  Kind kind;
  size_t rec;  // offset in RWE_HEADER
  size_t var;  // offset in CRweHeader
  bool readBack = true;
};

// Every variable that passes the record as it is (by its kind), in the
// record's order; the fields with rules of their own are the functions'.
const HeaderField kFields[] = {
#include "engine/api/header_fields.inc"
};

template <class T>
T& At(void* base, size_t offset) {
  return *reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}
template <class T>
const T& At(const void* base, size_t offset) {
  return *reinterpret_cast<const T*>(static_cast<const char*>(base) + offset);
}

void FieldToApi(const HeaderField& f, CRweHeader* h, RWE_HEADER* r) {
  switch (f.kind) {
    case kFlagByte: At<int8_t>(r, f.rec) = static_cast<int8_t>(At<uint8_t>(h, f.var)); break;
    case kFlagShort: At<int16_t>(r, f.rec) = At<uint8_t>(h, f.var); break;
    case kShortByte: At<int8_t>(r, f.rec) = static_cast<int8_t>(At<int16_t>(h, f.var)); break;
    case kShort: At<int16_t>(r, f.rec) = At<int16_t>(h, f.var); break;
    case kLong: At<int32_t>(r, f.rec) = At<int32_t>(h, f.var); break;
    case kReal: At<double>(r, f.rec) = At<double>(h, f.var); break;
    case kPoint2: At<RWE_POINT2D>(r, f.rec) = P2(At<CRweVector2>(h, f.var)); break;
    case kPoint3: At<RWE_POINT3D>(r, f.rec) = P3(At<CRweVector3>(h, f.var)); break;
    case kAxis: {
      const CRweVector3& v = At<CRweVector3>(h, f.var);
      At<RWE_POINT3D>(r, f.rec) = RWE_POINT3D{v.x, v.y, 0.0};
      break;
    }
    case kHandle: At<const RWE_HANDLE*>(r, f.rec) = &At<RWE_HANDLE>(h, f.var); break;
    case kText: At<const char*>(r, f.rec) = At<const char*>(h, f.var); break;
    case kDate: {
      const CRweDate& t = At<CRweDate>(h, f.var);
      int32_t* out = &At<int32_t>(r, f.rec);
      out[0] = t.day;
      out[1] = t.time;
      break;
    }
    case kElapsed: {
      const CRweElapsed& t = At<CRweElapsed>(h, f.var);
      int32_t* out = &At<int32_t>(r, f.rec);
      out[0] = t.days;
      out[1] = t.time;
      break;
    }
  }
}

void FieldFromApi(const HeaderField& f, CRweHeader* h, const RWE_HEADER* r) {
  if (!f.readBack) return;
  switch (f.kind) {
    case kFlagByte: At<uint8_t>(h, f.var) = static_cast<uint8_t>(At<int8_t>(r, f.rec)); break;
    case kFlagShort: At<uint8_t>(h, f.var) = static_cast<uint8_t>(At<int16_t>(r, f.rec) & 0xFF); break;
    case kShortByte: At<int16_t>(h, f.var) = At<int8_t>(r, f.rec); break;
    case kShort: At<int16_t>(h, f.var) = At<int16_t>(r, f.rec); break;
    case kLong: At<int32_t>(h, f.var) = At<int32_t>(r, f.rec); break;
    case kReal: At<double>(h, f.var) = At<double>(r, f.rec); break;
    case kPoint2: At<CRweVector2>(h, f.var) = V2(At<RWE_POINT2D>(r, f.rec)); break;
    case kPoint3: At<CRweVector3>(h, f.var) = V3(At<RWE_POINT3D>(r, f.rec)); break;
    case kAxis: {
      CRweVector3& v = At<CRweVector3>(h, f.var);
      v.x = At<RWE_POINT3D>(r, f.rec).x;
      v.y = At<RWE_POINT3D>(r, f.rec).y;
      break;
    }
    case kHandle: TakeHandle(&At<RWE_HANDLE>(h, f.var), At<const RWE_HANDLE*>(r, f.rec)); break;
    case kText: {
      const char*& t = At<const char*>(h, f.var);
      t = TakeText(t, At<const char*>(r, f.rec));
      break;
    }
    case kDate: {
      CRweDate& t = At<CRweDate>(h, f.var);
      t.day = (&At<int32_t>(r, f.rec))[0];
      t.time = (&At<int32_t>(r, f.rec))[1];
      break;
    }
    case kElapsed: {
      CRweElapsed& t = At<CRweElapsed>(h, f.var);
      t.days = (&At<int32_t>(r, f.rec))[0];
      t.time = (&At<int32_t>(r, f.rec))[1];
      break;
    }
  }
}

// An R2000 drawing: made or read as one.
bool IsR2000(const CRweDrawing* d) {
  return d && (d->version == RWE_VERSION_R2000 || d->header.DXFVERSION == RWE_VERSION_R2000);
}

}  // namespace

int32_t CRweHeader::ToApi(RWE_HEADER* r) {
  if (!r) return RWE_INVALID_PARAMETER;
  CRweDrawing* d = IfaceDrawing();
  // Nothing of the caller's record survives: bytes the header does not
  // fill are zero, never stale memory.
  std::memset(static_cast<void*>(r), 0, sizeof *r);

  // The maintenance release of the file the drawing came from; the model
  // keeps none, so a new or read drawing reports 0.
  r->ACADMAINTVER = 0;
  std::memcpy(r->ACADVER, ACADVER, 6);
  r->ACADVER[6] = 0;
  for (const HeaderField& f : kFields) FieldToApi(f, this, r);
  r->CONSTANT1 = 1;
  r->CONSTANT5 = 5;
  r->MEASUREMENT = 0;
  r->USRTIMER = 1;
  // An R2000 drawing names its arrow blocks by handle: their names follow
  // the blocks.
  if (IsR2000(d)) {
    const RWE_HANDLE hs[3] = {DIMBLK, DIMBLK1, DIMBLK2};
    const char** names[3] = {&DIMBLKSTR, &DIMBLK1STR, &DIMBLK2STR};
    for (int i = 0; i < 3; ++i) {
      CRweBlockRecord* b = hs[i] ? d->blocks.FindByHandle(hs[i]) : nullptr;
      if (b && b->name) *names[i] = b->name;
    }
  }
  r->DIMBLK = DIMBLKSTR;
  r->DIMBLK1 = DIMBLK1STR;
  r->DIMBLK2 = DIMBLK2STR;
  r->DWGCODEPAGE = DWGCODEPAGE;
  r->FINGERPRINTGUID = FINGERPRINTGUID;
  r->VERSIONGUID = VERSIONGUID;
  return RWE_OK;
}

int32_t CRweHeader::FromApi(const RWE_HEADER* r) {
  if (!r) return RWE_INVALID_PARAMETER;
  CRweDrawing* d = IfaceDrawing();
  std::memcpy(ACADVER, r->ACADVER, 6);
  ACADVER[6] = 0;
  // The byte of PROXYGRAPHICS comes before its short, so the short wins.
  for (const HeaderField& f : kFields) FieldFromApi(f, this, r);
  if (IsR2000(d)) {
    // Arrow blocks by name: a block of that name gives its handle.
    const char* names[3] = {r->DIMBLK, r->DIMBLK1, r->DIMBLK2};
    RWE_HANDLE* hs[3] = {&DIMBLK, &DIMBLK1, &DIMBLK2};
    for (int i = 0; i < 3; ++i) {
      CRweBlockRecord* b = d->blocks.FindByName(names[i]);
      if (b) *hs[i] = b->handle;
    }
  } else {
    DIMBLKSTR = TakeText(DIMBLKSTR, r->DIMBLK);
    DIMBLK1STR = TakeText(DIMBLK1STR, r->DIMBLK1);
    DIMBLK2STR = TakeText(DIMBLK2STR, r->DIMBLK2);
  }
  if (r->DWGCODEPAGE) {
    CopyBuffer(DWGCODEPAGE, sizeof DWGCODEPAGE, r->DWGCODEPAGE);
    CODEPAGE = CRweHeader::CodePageIndex(DWGCODEPAGE);
  } else {
    CODEPAGE = 0;
  }
  if (r->FINGERPRINTGUID) CopyBuffer(FINGERPRINTGUID, sizeof FINGERPRINTGUID, r->FINGERPRINTGUID);
  if (r->VERSIONGUID) CopyBuffer(VERSIONGUID, sizeof VERSIONGUID, r->VERSIONGUID);
  // The lineweight index follows the current lineweight, snapping it.
  FLAGSBYTE0 = RWE_LineWeightToIndex(&CELWEIGHT);
  return RWE_OK;
}
