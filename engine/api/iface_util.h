// Small helpers of the interface conversions: the current drawing, copies
// of what a caller hands in (texts and arrays go into the drawing's pool, so
// the drawing never keeps a caller's pointer), new handles and point
// conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/api/rwe_records.h"
#include "engine/model/rwe_types.h"

class CRweDrawing;
class CRweObject;
class CRweEntity;

CRweDrawing* IfaceDrawing() noexcept;

// A pool copy of a text; null for a null text or when memory is refused.
const char* IfaceCopyText(const char* text) noexcept;
// A pool copy of a text, an empty text for null; null only when refused.
const char* IfaceCopyTextOrEmpty(const char* text) noexcept;

// count bytes from the current drawing's pool; null when refused.
void* IfaceAlloc(size_t size) noexcept;

// A pool copy of count elements; null for none (count 0 or no source).
// *ok turns false when memory was refused.
template <typename T>
T* IfaceCopyArray(const T* src, int64_t count, bool* ok) noexcept {
  if (!src || count <= 0) return nullptr;
  if (static_cast<uint64_t>(count) > SIZE_MAX / sizeof(T)) {
    *ok = false;
    return nullptr;
  }
  T* dst = static_cast<T*>(IfaceAlloc(sizeof(T) * static_cast<size_t>(count)));
  if (!dst) {
    *ok = false;
    return nullptr;
  }
  std::memcpy(static_cast<void*>(dst), src, sizeof(T) * static_cast<size_t>(count));
  return dst;
}

// A new handle of the current drawing, entered in its handle map for the
// object; 0 when the map has no room.
RWE_HANDLE IfaceNewHandle(const void* object) noexcept;

inline RWE_POINT3D IfaceP3(const CRweVector3& v) { return RWE_POINT3D{v.x, v.y, v.z}; }
inline RWE_POINT2D IfaceP2(const CRweVector2& v) { return RWE_POINT2D{v.x, v.y}; }
inline CRweVector3 IfaceV3(const RWE_POINT3D& p) { return CRweVector3(p.x, p.y, p.z); }
inline CRweVector2 IfaceV2(const RWE_POINT2D& p) { return CRweVector2(p.x, p.y); }

// One field of a record in one direction or the other: ToRecord copies the
// model member into the interface field, FromRecord the field back into the
// member (numbers converted as they go, points between the two point
// types). Low keeps only the low byte on the way in. Each record lists its
// plain fields once, in a Fields function that both directions call
// (table_fields.inc, entity_fields.inc).
struct ToRecord {
  template <class M, class R>
  void operator()(const M& m, R& r) const {
    r = static_cast<R>(m);
  }
  void operator()(const CRweVector2& m, RWE_POINT2D& r) const { r = IfaceP2(m); }
  void operator()(const CRweVector3& m, RWE_POINT3D& r) const { r = IfaceP3(m); }
  template <class M, class R>
  void Low(const M& m, R& r) const {
    r = static_cast<R>(m);
  }
};
struct FromRecord {
  template <class M, class R>
  void operator()(M& m, const R& r) const {
    m = static_cast<M>(r);
  }
  void operator()(CRweVector2& m, const RWE_POINT2D& r) const { m = IfaceV2(r); }
  void operator()(CRweVector3& m, const RWE_POINT3D& r) const { m = IfaceV3(r); }
  template <class M, class R>
  void Low(M& m, const R& r) const {
    m = static_cast<M>(r & 0xFF);
  }
};
