/*
 * Answers for entity classes that define no operations of their own, and keeps a polyline's
 * vertices in packed arrays. A vertex passes through as a CRweVertex: SetVertex, AppendVertex and
 * SetVertices split its fields over the location array and the optional columns, and Vertex puts
 * them together again, with a usual value for each missing column. Locations and columns share one
 * capacity, so Grow replaces them together. Memory comes from the current drawing's pool, and a
 * refusal comes back as false or null.
 */
#include "engine/model/entity.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/model/drawing.h"
#include "engine/model/heap.h"

void* CRweEntity::operator new(size_t size) noexcept { return RWE_CurrentPoolAlloc(size); }
void* CRweEntity::AllocData(size_t size) noexcept { return RWE_CurrentPoolAlloc(size); }

// The answer of classes that name no type of their own, such as SEQEND, BLOCK, ENDBLK and IMAGE.
int16_t CRweEntity::GetType() const { return RWE_OTHER; }

int32_t CRweEntity::ToApi(RWE_ENTITY* rec) {
  // The record's first field is its 16-bit type code.
  if (!RWE_CheckPointer(rec, 4, 1)) return RWE_INVALID_PARAMETER;
  // Just these four bytes were checked, so nothing beyond them may be touched here; the type code
  // fills the first two and the other two stay zero.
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

// The kind should be settled before vertices are stored: without a kinds column, Vertex derives
// each vertex's kind from it at every read.
CRwePolyline::CRwePolyline(int32_t plineKind) : kind(plineKind) {}

namespace {

// The kind a vertex of a polyline of this kind has unless it says other.
int16_t UsualVertexKind(int32_t plineKind) {
  // For example 29 (face) gives 3, 16 (3-D) and 30 (mesh) give 2, and 15 (2-D) gives 1.
  return plineKind == RWE_PLINE_FACE ? 3 : (plineKind == RWE_PLINE_3D || plineKind == RWE_PLINE_MESH) ? 2 : 1;
}

// Callers count on this memory being zero: a flags, widths or faces column made late is not filled
// for the earlier vertices, whose value there is zero.
template <class T>
T* PoolArray(int32_t count) {
  return static_cast<T*>(CRweEntity::AllocData(sizeof(T) * size_t(count)));
}

// An array its caller fills whole before anything reads it (the vertices
// of a read, packed at once): the pool need not clear it first.
template <class T>
T* FilledPoolArray(int32_t count) {
  return static_cast<T*>(RWE_CurrentPoolAllocFilled(sizeof(T) * size_t(count)));
}

// A copy of n of old into a new array of capacity cap (none for no old).
template <class T>
bool Regrow(T*& a, int32_t n, int32_t cap) {
  // A column that does not exist stays absent and counts as success, so that growing never creates
  // one.
  if (!a) return true;
  T* b = PoolArray<T>(cap);
  if (!b) return false;
  for (int32_t i = 0; i < n; ++i) b[i] = a[i];
  // Changes the caller's pointer alone, which in Grow is a local copy; the old array stays in the
  // pool.
  a = b;
  return true;
}

bool HasWidths(const CRweVertex& v) {
  return v.startWidth != 0.0 || v.endWidth != 0.0 || v.bulge != 0.0 || v.tangent != 0.0;
}
bool HasFaces(const CRweVertex& v) { return v.faceIndex[0] || v.faceIndex[1] || v.faceIndex[2] || v.faceIndex[3]; }
// Colour 0 counts as a vertex's own colour; only the sentinel means none. That is why a new colour
// column cannot be left at zero.
bool HasColor(const CRweVertex& v) { return v.color != CRweVertex::kColorOfPolyline; }
bool HasLtype(const CRweVertex& v) { return v.ltype != CRweVertex::kLtypeOfPolyline; }
// A column made for a store that had none: every vertex before of the polyline.
template <class T>
T* OwnerColumn(int32_t capacity, int32_t count, T none) {
  // Slots from count up to capacity stay zero and are no valid "none" yet; SetVertex writes each
  // one when its vertex is appended.
  T* a = PoolArray<T>(capacity);
  if (a)
    for (int32_t k = 0; k < count; ++k) a[k] = none;
  return a;
}

}  // namespace

// Once made, the record stays, with every column null until needed, so callers must test each
// column as well as vxMore.
CRweVertexColumns* CRwePolyline::More() {
  if (!vxMore) {
    auto* m = static_cast<CRweVertexColumns*>(AllocData(sizeof(CRweVertexColumns)));
    if (m) vxMore = new (m) CRweVertexColumns;
  }
  return vxMore;
}

// The index is not checked, and extended data and raw groups are not part of the result;
// VertexExtra finds those.
CRweVertex CRwePolyline::Vertex(int32_t i) const {
  CRweVertex v;
  v.handle = VertexHandle(i);
  v.location = vxLocation[i];
  v.kind = UsualVertexKind(kind);
  if (const CRweVertexColumns* m = vxMore) {
    if (m->flags) v.flags = m->flags[i];
    if (m->kinds) v.kind = m->kinds[i];
    // Four doubles per vertex: those of vertex 2 are elements 8 to 11.
    if (const double* w = m->widths ? m->widths + 4 * i : nullptr) {
      v.startWidth = w[0];
      v.endWidth = w[1];
      v.bulge = w[2];
      v.tangent = w[3];
    }
    if (m->faces)
      for (int k = 0; k < 4; ++k) v.faceIndex[k] = m->faces[4 * i + k];
    if (m->colors) v.color = m->colors[i];
    if (m->ltypes) v.ltype = m->ltypes[i];
  }
  return v;
}

RWE_HANDLE CRwePolyline::VertexHandle(int32_t i) const {
  // Once the array exists it alone counts. Before that, a first handle of 0x40 gives vertex 3 the
  // handle 0x43.
  return vxMore && vxMore->handles ? vxMore->handles[i] : vxFirstHandle + RWE_HANDLE(i);
}

bool CRwePolyline::Grow(int32_t capacity) {
  // Every array is copied before any is replaced, so that a refusal leaves
  // the store as it was.
  CRweVector3* loc = vxLocation;
  // A copy of the column pointers, so that a refusal halfway leaves the polyline still pointing at
  // its old arrays.
  CRweVertexColumns m = vxMore ? *vxMore : CRweVertexColumns{};
  if (!Regrow(loc, vertexCount, capacity) || !Regrow(m.flags, vertexCount, capacity) ||
      !Regrow(m.kinds, vertexCount, capacity) || !Regrow(m.widths, 4 * vertexCount, 4 * capacity) ||
      !Regrow(m.faces, 4 * vertexCount, 4 * capacity) || !Regrow(m.handles, vertexCount, capacity) ||
      !Regrow(m.colors, vertexCount, capacity) || !Regrow(m.ltypes, vertexCount, capacity))
    return false;
  // Regrow passes over a null array, so the first growth of an empty store makes the locations
  // here.
  if (!loc && !(loc = PoolArray<CRweVector3>(capacity))) return false;
  vxLocation = loc;
  // Writes the whole record back, including the side list pointers, which were copied unchanged.
  if (vxMore) *vxMore = m;
  vxCapacity = capacity;
  return true;
}

bool CRwePolyline::SetVertexHandle(int32_t i, RWE_HANDLE h) {
  if (vxMore && vxMore->handles) {
    vxMore->handles[i] = h;
    return true;
  }
  // A handle that fits the run costs nothing: with first handle 0x40, giving vertex 2 the handle
  // 0x42 stores nothing.
  if (h == vxFirstHandle + RWE_HANDLE(i)) return true;
  // A lone vertex is the whole run, so any handle can simply become its start.
  if (vertexCount == 1) {
    vxFirstHandle = h;
    return true;
  }
  // The run breaks: every handle gets its place.
  if (!MakeHandleArray()) return false;
  vxMore->handles[i] = h;
  return true;
}

bool CRwePolyline::MakeHandleArray() {
  if (vxMore && vxMore->handles) return true;
  CRweVertexColumns* m = More();
  // Sized by the capacity and not the count, because appending writes into the spare slots without
  // a new allocation.
  RWE_HANDLE* a = m ? PoolArray<RWE_HANDLE>(vxCapacity) : nullptr;
  if (!a) return false;
  for (int32_t k = 0; k < vertexCount; ++k) a[k] = vxFirstHandle + RWE_HANDLE(k);
  // Set only after the run is written out, as VertexHandle trusts the array as soon as it is
  // there.
  m->handles = a;
  return true;
}

// Replaces every packed field of vertex i, which must already lie below vertexCount. Whatever can
// be refused comes before the first field is written, so a refusal leaves all vertices reading as
// before.
bool CRwePolyline::SetVertex(int32_t i, const CRweVertex& v) {
  // The arrays the vertex needs first, then its fields.
  const bool flagsNeeded = v.flags != 0, kindNeeded = v.kind != UsualVertexKind(kind);
  const bool widthsNeeded = HasWidths(v), facesNeeded = HasFaces(v);
  const bool colorNeeded = HasColor(v), ltypeNeeded = HasLtype(v);
  if ((flagsNeeded || kindNeeded || widthsNeeded || facesNeeded || colorNeeded || ltypeNeeded) && !More())
    return false;
  CRweVertexColumns* m = vxMore;
  // Makes a column whose usual value is zero, so the cleared memory already describes the other
  // vertices. Kinds, colours and linetypes need a fill and are handled apart.
  auto need = [this](bool needed, auto*& column, int32_t per) {
    using T = std::remove_reference_t<decltype(*column)>;
    if (!needed || column) return true;
    column = PoolArray<T>(per * vxCapacity);
    return column != nullptr;
  };
  if (m) {
    if (!need(flagsNeeded, m->flags, 1) || !need(widthsNeeded, m->widths, 4) || !need(facesNeeded, m->faces, 4))
      return false;
    if (kindNeeded && !m->kinds) {
      if (!(m->kinds = PoolArray<uint8_t>(vxCapacity))) return false;
      // Zero is no vertex kind, so the vertices already stored get the kind they had without the
      // column.
      for (int32_t k = 0; k < vertexCount; ++k) m->kinds[k] = uint8_t(UsualVertexKind(kind));
    }
    if (colorNeeded && !m->colors &&
        !(m->colors = OwnerColumn<int16_t>(vxCapacity, vertexCount, CRweVertex::kColorOfPolyline)))
      return false;
    if (ltypeNeeded && !m->ltypes &&
        !(m->ltypes = OwnerColumn<RWE_HANDLE>(vxCapacity, vertexCount, CRweVertex::kLtypeOfPolyline)))
      return false;
  }
  // The last step that can be refused; it may build the handle array.
  if (!SetVertexHandle(i, v.handle)) return false;
  vxLocation[i] = v.location;
  // If the handle step has just made the record, m is still null, which is right: the new record
  // holds handles alone.
  if (!m) return true;
  // An existing column is written even for a usual value, or the slot would keep what an earlier
  // vertex left there.
  if (m->flags) m->flags[i] = v.flags;
  if (m->kinds) m->kinds[i] = uint8_t(v.kind);
  if (double* w = m->widths ? m->widths + 4 * i : nullptr) {
    w[0] = v.startWidth;
    w[1] = v.endWidth;
    w[2] = v.bulge;
    w[3] = v.tangent;
  }
  if (m->faces)
    for (int k = 0; k < 4; ++k) m->faces[4 * i + k] = v.faceIndex[k];
  if (m->colors) m->colors[i] = v.color;
  if (m->ltypes) m->ltypes[i] = v.ltype;
  return true;
}

bool CRwePolyline::AppendVertex(const CRweVertex& v) {
  if (!ReserveVertex()) return false;
  // Raised before the store so that fills of new columns cover the new vertex, and so that the
  // first vertex, with a count of 1, can set the start of the handle run.
  ++vertexCount;
  if (SetVertex(vertexCount - 1, v)) return true;
  --vertexCount;
  return false;
}

// Replaces the whole store, side list included, so AddExtra belongs after this call. The old store
// is let go before anything is allocated. The capacity is exactly the count: after a read of 10
// vertices, the next append grows it to 20.
bool CRwePolyline::SetVertices(const CRweVertex* v, int32_t count, bool bare) {
  vxLocation = nullptr;
  vxMore = nullptr;
  vxCapacity = vertexCount = 0;
  vxFirstHandle = 0;
  if (count <= 0) return true;
  CRweVector3* loc = FilledPoolArray<CRweVector3>(count);
  if (!loc) return false;
  // The locations copied, and which columns some vertex needs found as the
  // bits in which a vertex differs from a plain one, gathered without a
  // branch, each field group a word at once: kind and flags side by side,
  // the four widths, the four face indices (a width's bits with its sign
  // shifted out once at the end: -0.0 needs none, as it equals 0.0;
  // HasWidths and the others say the same of one vertex).
  static_assert(offsetof(CRweVertex, flags) == offsetof(CRweVertex, kind) + 2, "kind and flags one word");
  static_assert(sizeof(CRweVertex::faceIndex) == 8, "face indices one word");
  const uint32_t usual = uint16_t(UsualVertexKind(kind));
  uint32_t kindFlagBits = 0;
  uint16_t colorBits = 0;
  uint64_t widthBits = 0, faceBits = 0, handleBits = 0, ltypeBits = 0;
  const RWE_HANDLE firstHandle = v[0].handle;
  if (bare) {
    // The locations, and the handles when they break their run: no other
    // column is needed.
    for (int32_t i = 0; i < count; ++i) {
      loc[i] = v[i].location;
      // Stays zero only while every handle fits the run: 0x20, 0x21, 0x25 leaves 0x25 ^ 0x22 = 7,
      // so an array is needed.
      handleBits |= v[i].handle ^ (firstHandle + RWE_HANDLE(i));
    }
    if (handleBits) {
      RWE_HANDLE* h = FilledPoolArray<RWE_HANDLE>(count);
      if (!h || !More()) return false;
      for (int32_t i = 0; i < count; ++i) h[i] = v[i].handle;
      vxMore->handles = h;
    }
    vxLocation = loc;
    vxCapacity = vertexCount = count;
    vxFirstHandle = firstHandle;
    return true;
  }
  for (int32_t i = 0; i < count; ++i) {
    const CRweVertex& x = v[i];
    loc[i] = x.location;
    uint32_t kf;
    std::memcpy(&kf, &x.kind, 4);
    uint64_t w[4], f;
    std::memcpy(&w[0], &x.startWidth, 8);
    std::memcpy(&w[1], &x.endWidth, 8);
    std::memcpy(&w[2], &x.bulge, 8);
    std::memcpy(&w[3], &x.tangent, 8);
    std::memcpy(&f, x.faceIndex, 8);
    // The kind is the low half of the word, given little-endian order. In a 3-D polyline, kind 2
    // with flags 32 reads as 0x00200002; XOR with the usual 2 leaves 0x00200000, so flags need a
    // column and kinds do not.
    kindFlagBits |= kf ^ usual;
    widthBits |= w[0] | w[1] | w[2] | w[3];
    faceBits |= f;
    handleBits |= x.handle ^ (firstHandle + RWE_HANDLE(i));
    colorBits |= uint16_t(uint16_t(x.color) ^ uint16_t(CRweVertex::kColorOfPolyline));
    ltypeBits |= x.ltype ^ CRweVertex::kLtypeOfPolyline;
  }
  widthBits <<= 1;
  const uint16_t kindBits = uint16_t(kindFlagBits), flagBits = uint16_t(kindFlagBits >> 16);
  const bool flagsNeeded = flagBits, kindsNeeded = kindBits, widthsNeeded = widthBits, facesNeeded = faceBits;
  const bool handlesNeeded = handleBits, colorsNeeded = colorBits, ltypesNeeded = ltypeBits;
  // Collected locally and handed to the polyline only when every array has been granted.
  CRweVertexColumns m;
  if ((flagsNeeded && !(m.flags = FilledPoolArray<int16_t>(count))) ||
      (kindsNeeded && !(m.kinds = FilledPoolArray<uint8_t>(count))) ||
      (widthsNeeded && !(m.widths = FilledPoolArray<double>(4 * count))) ||
      (facesNeeded && !(m.faces = FilledPoolArray<int16_t>(4 * count))) ||
      (handlesNeeded && !(m.handles = FilledPoolArray<RWE_HANDLE>(count))) ||
      (colorsNeeded && !(m.colors = FilledPoolArray<int16_t>(count))) ||
      (ltypesNeeded && !(m.ltypes = FilledPoolArray<RWE_HANDLE>(count))))
    return false;
  if (flagsNeeded || kindsNeeded || widthsNeeded || facesNeeded || handlesNeeded || colorsNeeded || ltypesNeeded) {
    if (!More()) return false;
    *vxMore = m;
  }
  vxLocation = loc;
  vxCapacity = vertexCount = count;
  vxFirstHandle = v[0].handle;
  // Every array is there: each is filled in one pass (the locations were
  // with the look at the vertices).
  if (m.flags)
    for (int32_t i = 0; i < count; ++i) m.flags[i] = v[i].flags;
  if (m.kinds)
    for (int32_t i = 0; i < count; ++i) m.kinds[i] = uint8_t(v[i].kind);
  if (m.handles)
    for (int32_t i = 0; i < count; ++i) m.handles[i] = v[i].handle;
  for (int32_t i = 0; m.widths && i < count; ++i) {
    double* w = m.widths + 4 * i;
    w[0] = v[i].startWidth;
    w[1] = v[i].endWidth;
    w[2] = v[i].bulge;
    w[3] = v[i].tangent;
  }
  for (int32_t i = 0; m.faces && i < count; ++i)
    for (int k = 0; k < 4; ++k) m.faces[4 * i + k] = v[i].faceIndex[k];
  for (int32_t i = 0; m.colors && i < count; ++i) m.colors[i] = v[i].color;
  for (int32_t i = 0; m.ltypes && i < count; ++i) m.ltypes[i] = v[i].ltype;
  return true;
}

// Points into the column itself, so after a Grow it refers to the replaced array and must be
// fetched again.
const RWE_HANDLE* CRwePolyline::VertexLtypeSlot(int32_t i) const {
  const RWE_HANDLE* a = vxMore ? vxMore->ltypes : nullptr;
  return a && a[i] != CRweVertex::kLtypeOfPolyline ? &a[i] : nullptr;
}

// Not const because asking can turn the handle run into an array, even when no handle breaks the
// run.
const RWE_HANDLE* CRwePolyline::VertexHandleSlot(int32_t i) {
  return MakeHandleArray() ? &vxMore->handles[i] : nullptr;
}

// The list is sorted by index, which lets the search stop early: with entries for 2, 5 and 9, a
// search for 4 ends at 5.
const CRweVertexExtra* CRwePolyline::VertexExtra(int32_t i) const {
  for (const CRweVertexExtra* x = vxMore ? vxMore->extra : nullptr; x && x->index <= i; x = x->next)
    if (x->index == i) return x;
  return nullptr;
}

// Appends without sorting, so indices must arrive in ascending order: an entry for 3 added after
// one for 7 would never be found. The copy shares the extended data and raw groups that x points
// to.
bool CRwePolyline::AddExtra(const CRweVertexExtra& x) {
  CRweVertexColumns* m = More();
  auto* e = m ? static_cast<CRweVertexExtra*>(AllocData(sizeof(CRweVertexExtra))) : nullptr;
  if (!e) return false;
  *new (e) CRweVertexExtra = x;
  // The copy brought along x's own link, which does not belong to this list.
  e->next = nullptr;
  if (m->extraLast)
    m->extraLast->next = e;
  else
    m->extra = e;
  m->extraLast = e;
  return true;
}

CRweViewport::CRweViewport() = default;

CRweImage::CRweImage() { lineweightIndex = 28; }

bool CRwePolyline::IsPlainSeqend(const CRweSeqend& s) const {
  const CRweSeqend d;
  return s.eed == nullptr && IsPlainSeqendOf(s.layer, s.owner) && s.ltype == d.ltype && s.ltscale == d.ltscale &&
         s.elevation == d.elevation && s.invisible == d.invisible && s.paperSpace == d.paperSpace && s.mode == d.mode &&
         s.dwgFlags == d.dwgFlags && s.lineweight == d.lineweight && s.lineweightIndex == d.lineweightIndex &&
         s.reactor == d.reactor && s.color == d.color && s.thickness == d.thickness && s.linked == d.linked &&
         s.next == nullptr && s.extrusion.x == d.extrusion.x && s.extrusion.y == d.extrusion.y &&
         s.extrusion.z == d.extrusion.z;
}

void CRwePolyline::SeqendEntity(CRweSeqend* out) const {
  if (seqend) {
    *out = *seqend;
    return;
  }
  *out = CRweSeqend();
  out->handle = plainSeqend;
  // Taken from the polyline at each call, so a plain SEQEND follows a later change of the
  // polyline's layer.
  out->layer = layer;
  out->owner = handle;
}

bool CRwePolyline::StoreSeqend() {
  // Nothing to do when an entity is already stored or there is no SEQEND at all; both count as
  // success.
  if (seqend || !plainSeqend) return true;
  auto* s = new CRweSeqend;
  if (!s) return false;
  // Must run while seqend is still null and plainSeqend still set, since it builds the entity from
  // the bare handle.
  SeqendEntity(s);
  seqend = s;
  // Cleared so that only one of the two forms holds the SEQEND; on a refusal above, the bare
  // handle is still kept.
  plainSeqend = 0;
  return true;
}
