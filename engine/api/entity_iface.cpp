// Entities to and from the interface entity record, and the vertex
// operations of polylines.
//
// The copy to the record clears the whole record first, so nothing of the
// caller's memory or of the engine's survives in fields a type does not
// use. Pointers it hands out point into the entity.
//
// The fill checks every required member before it changes anything, so a
// refused record leaves an existing entity as it was. Texts and arrays are
// copied into the drawing's pool: the entity never keeps a caller's
// pointer. A new entity gets a new handle; an entity that is changed keeps
// its handle, its extended data and its place, so that whatever refers to
// it still finds it, and it is marked for the next save.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/api/entity_iface.h"
#include "engine/api/iface_util.h"
#include "engine/api/rwe_records.h"
#include "engine/model/drawing.h"
#include "engine/model/entity.h"
#include "engine/model/strings.h"

namespace {

int16_t SpaceOfMode(int16_t mode) {
  if (mode == RWE_MODE_MODEL) return RWE_SPACE_MODEL;
  if (mode == RWE_MODE_PAPER) return RWE_SPACE_PAPER;
  return RWE_SPACE_BLOCK;
}

}  // namespace

void CRweEntity::CommonToApi(RWE_ENTITY* r) {
  CRweEntity& e = *this;
  std::memset(static_cast<void*>(r), 0, sizeof *r);
  r->type = e.GetType();
  r->handle = &e.handle;
  r->layer = &e.layer;
  r->ltype = &e.ltype;
  r->elevation = e.Elevation();
  r->thickness = e.Thickness();
  r->color = e.color;
  r->ltscale = e.Ltscale();
  r->extrusion = IfaceP3(e.Extrusion());
  r->owner = &e.owner;
  r->space = SpaceOfMode(e.mode);
  r->hasEed = e.eed ? 1 : 0;
  r->invisibility = e.invisible;
  r->lineweight = e.lineweight;
}

// The common part. A new entity (handle 0) gets a handle; an existing one
// keeps it. RWE_OK, or -408 when no handle can be had.
int32_t CRweEntity::CommonFromApi(const RWE_ENTITY* r) {
  CRweEntity& e = *this;
  CRweDrawing* d = IfaceDrawing();
  if (e.handle == 0) {
    RWE_HANDLE h = IfaceNewHandle(&e);
    if (h == 0) return RWE_DRAWING_CORRUPTED;
    e.handle = h;
  }
  if (r->layer) {
    e.layer = *r->layer;
  } else {
    e.layer = d ? (d->defaultLayer ? d->defaultLayer : d->layers.GetRecordHandle(0)) : 0;
  }
  e.ltype = r->ltype ? *r->ltype : 0;
  // The side record is refused only when the pool is exhausted.
  try {
    e.SetElevation(r->elevation);
    e.SetThickness(r->thickness);
    e.SetLtscale(r->ltscale == 0.0 ? 1.0 : r->ltscale);
    e.SetExtrusion(IfaceV3(r->extrusion));
  } catch (const CRweFailure&) {
    return RWE_DRAWING_CORRUPTED;
  }
  e.color = r->color;
  e.dwgFlags = 0;
  e.invisible = r->invisibility;
  int16_t lw = r->lineweight;
  e.lineweightIndex = RWE_LineWeightToIndex(&lw);
  e.lineweight = lw;
  e.changed = 1;  // logged by the call that links or holds the entity
  return RWE_OK;
}

namespace {

// A pool copy of a text handed in; *ok false when refused.
const char* TakeText(const char* text, bool* ok) {
  if (!text) return nullptr;
  const char* c = IfaceCopyText(text);
  if (!c) *ok = false;
  return c;
}

int32_t NoMemory() { return RWE_DRAWING_CORRUPTED; }

// Counts the record holds in 16 bits are signed; a negative count is
// refused rather than taken as a huge one.
bool BadCount(int64_t n) { return n < 0; }

}  // namespace

// ---- Simple types ------------------------------------------------------------

namespace {

// A field of an entity's side record in the Fields lists: read as the
// entity has it, set through its setter (which may throw CRweFailure when
// the pool refuses the record: FieldsFromRecord answers that).
template <class T>
struct IfaceMoreField {
  CRweEntity& e;
  T CRweEntityMore::*field;
};
template <class T>
IfaceMoreField<T> IfaceMore(CRweEntity& e, T CRweEntityMore::*field) {
  return {e, field};
}
struct ToRecordMore : ToRecord {
  using ToRecord::operator();
  template <class T, class R>
  void operator()(const IfaceMoreField<T>& m, R& r) const {
    ToRecord::operator()(m.e.MoreOrDefaults()->*m.field, r);
  }
};
struct FromRecordMore : FromRecord {
  using FromRecord::operator();
  template <class T, class R>
  void operator()(const IfaceMoreField<T>& m, const R& r) const {
    T v;
    FromRecord::operator()(v, r);
    m.e.SetMore(m.field, v);
  }
};

#include "engine/api/entity_fields.inc"

template <class E>
int32_t FieldsFromRecord(E& e, const RWE_ENTITY& r) {
  try {
    Fields(FromRecordMore{}, e, r);
  } catch (const CRweFailure&) {
    return RWE_DRAWING_CORRUPTED;
  }
  return RWE_OK;
}

// A type whose record part is nothing but its plain fields.
template <class E>
int32_t PlainToApi(E& e, RWE_ENTITY* r) {
  e.CommonToApi(r);
  Fields(ToRecordMore{}, e, *r);
  return RWE_OK;
}
template <class E>
int32_t PlainFromApi(E& e, const RWE_ENTITY* r) {
  int32_t rc = e.CommonFromApi(r);
  if (rc) return rc;
  return FieldsFromRecord(e, *r);
}

// The plain fields taken once every copy of the record's arrays and texts
// was made (ok), and only then the copies adopted (adopt): a refused
// record changes no member.
template <class E, class Adopt>
int32_t AdoptFromApi(E& e, const RWE_ENTITY* r, bool ok, Adopt adopt) {
  const int32_t rc = ok ? PlainFromApi(e, r) : NoMemory();
  if (rc) return rc;
  adopt();
  return RWE_OK;
}

// One array a record hands in, and the member that adopts its pool copy
// (a record's points are the model's, element for element). A negative
// count is refused, and so is a positive one without elements unless the
// array may be left out (kMayBeNone).
template <class M>
struct ArrayIn {
  M*& member;
  const M* from;
  int64_t count;
  bool mayBeNone;
  M* copy;
};
constexpr bool kMayBeNone = true;
template <class M, class R>
ArrayIn<M> ArrayOf(M*& member, const R* from, int64_t count, bool mayBeNone = false) {
  static_assert(sizeof(M) == sizeof(R) && std::is_trivially_copyable<R>::value,
                "the record's elements are the member's");
  return {member, reinterpret_cast<const M*>(from), count, mayBeNone, nullptr};
}
template <class... M>
bool BadArrays(const ArrayIn<M>&... a) {
  return ((a.count < 0 || (a.count > 0 && !a.from && !a.mayBeNone)) || ...);
}

// The arrays copied in their order, then the plain fields taken and the
// copies adopted as AdoptFromApi does.
template <class E, class... M>
int32_t AdoptArrays(E& e, const RWE_ENTITY* r, ArrayIn<M>... a) {
  bool ok = true;
  ((a.copy = IfaceCopyArray(a.from, a.count, &ok)), ...);
  return AdoptFromApi(e, r, ok, [&] { ((a.member = a.copy), ...); });
}
// A type whose record part is its plain fields and arrays.
template <class E, class... M>
int32_t ArraysFromApi(E& e, const RWE_ENTITY* r, ArrayIn<M>... a) {
  if (BadArrays(a...)) return RWE_INVALID_PARAMETER;
  return AdoptArrays(e, r, a...);
}

// A type that cannot do without one handle besides its plain fields (the
// style of a SHAPE, the block of an INSERT): missing when it is none.
template <class E>
int32_t PlainWithHandleFromApi(E& e, const RWE_ENTITY* r, const RWE_HANDLE* h, int32_t missing, RWE_HANDLE* out) {
  if (!h) return missing;
  int32_t rc = PlainFromApi(e, r);
  if (rc) return rc;
  *out = *h;
  return RWE_OK;
}

// A type with a text (copied; an empty one for none) and a style it cannot
// do without: MTEXT, TOLERANCE. The record's text and style fields are
// named by reference.
template <class E>
int32_t StyledTextToApi(E& e, RWE_ENTITY* r, const char*& textField, const RWE_HANDLE*& styleField, RWE_HANDLE& style) {
  PlainToApi(e, r);
  textField = e.text;
  styleField = &style;
  return RWE_OK;
}
template <class E>
int32_t StyledTextFromApi(E& e, const RWE_ENTITY* r, const char* text, const RWE_HANDLE* style, int32_t noStyle,
                          RWE_HANDLE& styleOut) {
  if (!style) return noStyle;
  const char* copy = IfaceCopyTextOrEmpty(text);
  if (!copy) return NoMemory();
  int32_t rc = PlainWithHandleFromApi(e, r, style, noStyle, &styleOut);
  if (rc == RWE_OK) e.text = copy;
  return rc;
}

}  // namespace

int32_t CRweLine::ToApi(RWE_ENTITY* r) { return PlainToApi(*this, r); }
int32_t CRweLine::FromApi(const RWE_ENTITY* r) { return PlainFromApi(*this, r); }
int32_t CRwePoint::ToApi(RWE_ENTITY* r) { return PlainToApi(*this, r); }
int32_t CRwePoint::FromApi(const RWE_ENTITY* r) { return PlainFromApi(*this, r); }
int32_t CRweCircle::ToApi(RWE_ENTITY* r) { return PlainToApi(*this, r); }
int32_t CRweCircle::FromApi(const RWE_ENTITY* r) { return PlainFromApi(*this, r); }
int32_t CRweArc::ToApi(RWE_ENTITY* r) { return PlainToApi(*this, r); }
int32_t CRweArc::FromApi(const RWE_ENTITY* r) { return PlainFromApi(*this, r); }
int32_t CRweTrace::ToApi(RWE_ENTITY* r) { return PlainToApi(*this, r); }
int32_t CRweTrace::FromApi(const RWE_ENTITY* r) { return PlainFromApi(*this, r); }
int32_t CRweSolid::ToApi(RWE_ENTITY* r) { return CRweTrace::ToApi(r); }
int32_t CRweSolid::FromApi(const RWE_ENTITY* r) { return CRweTrace::FromApi(r); }
int32_t CRwe3dFace::ToApi(RWE_ENTITY* r) { return PlainToApi(*this, r); }
int32_t CRwe3dFace::FromApi(const RWE_ENTITY* r) { return PlainFromApi(*this, r); }
int32_t CRweEllipse::ToApi(RWE_ENTITY* r) { return PlainToApi(*this, r); }
int32_t CRweEllipse::FromApi(const RWE_ENTITY* r) { return PlainFromApi(*this, r); }

// ---- Texts and attributes ----------------------------------------------------

namespace {

// TEXT, ATTDEF and ATTRIB by their record part P: a text is required; an
// attribute or its definition has a tag and flags, a definition also a
// prompt, and it cannot do without its style.
template <class P>
constexpr bool kIsText = std::is_same<P, RWE_TEXT_PART>::value;
template <class P>
constexpr bool kIsAttdef = std::is_same<P, RWE_ATTDEF_PART>::value;

template <class P>
int32_t TextToApi(CRweAttdef& e, RWE_ENTITY* r, P& t) {
  e.CommonToApi(r);
  if constexpr (kIsText<P>)
    TextFields(ToRecord{}, e, t);
  else
    AttributeFields(ToRecord{}, e, t);
  t.text = e.text;
  t.style = &e.style;
  if constexpr (kIsAttdef<P>) t.prompt = e.prompt;
  if constexpr (!kIsText<P>) t.tag = e.tag;
  return RWE_OK;
}

template <class P>
int32_t TextFromApi(CRweAttdef& e, const RWE_ENTITY* r, const P& t) {
  if (!t.text) return RWE_INVALID_TEXT;
  if (kIsAttdef<P> && !t.style) return RWE_INVALID_TEXT_STYLE;
  bool ok = true;
  const char* text = TakeText(t.text, &ok);
  const char* prompt = nullptr;
  const char* tag = nullptr;
  if constexpr (kIsAttdef<P>) prompt = TakeText(t.prompt, &ok);
  if constexpr (!kIsText<P>) tag = TakeText(t.tag, &ok);
  if (!ok) return NoMemory();
  int32_t rc = e.CommonFromApi(r);
  if (rc) return rc;
  if constexpr (kIsText<P>)
    TextFields(FromRecord{}, e, t);
  else
    AttributeFields(FromRecord{}, e, t);
  e.text = text;
  if (prompt) e.prompt = prompt;
  if (tag) e.tag = tag;
  e.style = t.style ? *t.style : 0;
  return RWE_OK;
}

}  // namespace

int32_t CRweText::ToApi(RWE_ENTITY* r) { return TextToApi(*this, r, r->text); }
int32_t CRweText::FromApi(const RWE_ENTITY* r) { return TextFromApi(*this, r, r->text); }
int32_t CRweAttdef::ToApi(RWE_ENTITY* r) { return TextToApi(*this, r, r->attdef); }
int32_t CRweAttdef::FromApi(const RWE_ENTITY* r) { return TextFromApi(*this, r, r->attdef); }
int32_t CRweAttrib::ToApi(RWE_ENTITY* r) { return TextToApi(*this, r, r->attrib); }
int32_t CRweAttrib::FromApi(const RWE_ENTITY* r) { return TextFromApi(*this, r, r->attrib); }

int32_t CRweShape::ToApi(RWE_ENTITY* r) {
  PlainToApi(*this, r);
  r->shape.style = &style;
  return RWE_OK;
}
int32_t CRweShape::FromApi(const RWE_ENTITY* r) {
  return PlainWithHandleFromApi(*this, r, r->shape.style, RWE_INVALID_TEXT_STYLE, &style);
}

int32_t CRweMtext::ToApi(RWE_ENTITY* r) { return StyledTextToApi(*this, r, r->mtext.text, r->mtext.style, style); }
int32_t CRweMtext::FromApi(const RWE_ENTITY* r) {
  int32_t rc = StyledTextFromApi(*this, r, r->mtext.text, r->mtext.style, RWE_INVALID_TEXT_STYLE, style);
  if (rc == RWE_OK) moreText = nullptr;
  return rc;
}

// ---- Inserts and dimensions ------------------------------------------------

int32_t CRweInsert::ToApi(RWE_ENTITY* r) {
  PlainToApi(*this, r);
  RWE_INSERT_PART& i = r->insert;
  i.block = &block;
  i.firstAttrib = &firstAttrib;
  i.lastAttrib = &lastAttrib;
  i.seqend = &seqendHandle;
  return RWE_OK;
}
int32_t CRweInsert::FromApi(const RWE_ENTITY* r) {
  return PlainWithHandleFromApi(*this, r, r->insert.block, RWE_NO_BLOCK, &block);
}

namespace {

int16_t DimTypeOfKind(int32_t kind, uint8_t xType) {
  switch (kind) {
    case RWE_DIM_LINEAR: return 32;
    case RWE_DIM_ALIGNED: return 33;
    case RWE_DIM_ANGULAR2L: return 34;
    case RWE_DIM_DIAMETER: return 35;
    case RWE_DIM_RADIUS: return 36;
    case RWE_DIM_ANGULAR3P: return 37;
    case RWE_DIM_ORDINATE: return xType ? 102 : 38;
    default: return 32;
  }
}

}  // namespace

int32_t RWE_DimKindOfType(int16_t type, uint8_t* xType) {
  *xType = 0;
  switch (type & 0x7F) {
    case 33: return RWE_DIM_ALIGNED;
    case 34: return RWE_DIM_ANGULAR2L;
    case 35: return RWE_DIM_DIAMETER;
    case 36: return RWE_DIM_RADIUS;
    case 37: return RWE_DIM_ANGULAR3P;
    case 38: return RWE_DIM_ORDINATE;
    case 102: *xType = 1; return RWE_DIM_ORDINATE;
    default: return RWE_DIM_LINEAR;
  }
}

int32_t CRweDimension::ToApi(RWE_ENTITY* r) {
  PlainToApi(*this, r);
  RWE_DIMENSION_PART& m = r->dimension;
  m.text = textOverride;
  m.obliqueAngle = (kind == RWE_DIM_LINEAR || kind == RWE_DIM_ALIGNED) ? oblique : 0.0;
  m.dimType = DimTypeOfKind(kind, ordinateFlags[1]);
  m.block = &block;
  m.dimStyle = &dimStyle;
  return RWE_OK;
}
int32_t CRweDimension::FromApi(const RWE_ENTITY* r) {
  const RWE_DIMENSION_PART& m = r->dimension;
  if (!m.block) return RWE_NO_BLOCK;
  if (!m.dimStyle) return RWE_NO_DIMSTYLE;
  bool ok = true;
  const char* t = TakeText(m.text, &ok);
  if (!ok) return NoMemory();
  int32_t rc = PlainFromApi(*this, r);
  if (rc) return rc;
  textOverride = t;
  oblique = m.obliqueAngle;
  kind = RWE_DimKindOfType(m.dimType, &ordinateFlags[1]);
  block = *m.block;
  dimStyle = *m.dimStyle;
  return RWE_OK;
}

// ---- Lines of other kinds ----------------------------------------------------

int32_t CRweXline::ToApi(RWE_ENTITY* r) {
  PlainToApi(*this, r);
  r->type = ray ? RWE_RAY : RWE_XLINE;
  return RWE_OK;
}
int32_t CRweXline::FromApi(const RWE_ENTITY* r) {
  int32_t rc = PlainFromApi(*this, r);
  if (rc) return rc;
  ray = r->type == RWE_RAY ? 1 : 0;
  return RWE_OK;
}

int32_t CRweTolerance::ToApi(RWE_ENTITY* r) {
  return StyledTextToApi(*this, r, r->tolerance.text, r->tolerance.dimStyle, dimStyle);
}
int32_t CRweTolerance::FromApi(const RWE_ENTITY* r) {
  const RWE_TOLERANCE_PART& t = r->tolerance;
  return StyledTextFromApi(*this, r, t.text, t.dimStyle, RWE_INVALID_DIMSTYLE, dimStyle);
}

// ---- Polylines and their vertices ------------------------------------------

namespace {

int16_t PlineKindToApi(int32_t kind, int16_t old) {
  switch (kind) {
    case RWE_PLINE_2D: return RWE_PLKIND_2D;
    case RWE_PLINE_3D: return RWE_PLKIND_3D;
    case RWE_PLINE_MESH: return RWE_PLKIND_MESH;
    case RWE_PLINE_FACE: return RWE_PLKIND_PFACE;
    default: return old;
  }
}

int32_t PlineKindFromApi(int16_t k, int32_t old) {
  switch (k) {
    case RWE_PLKIND_2D: return RWE_PLINE_2D;
    case RWE_PLKIND_3D: return RWE_PLINE_3D;
    case RWE_PLKIND_MESH: return RWE_PLINE_MESH;
    case RWE_PLKIND_PFACE: return RWE_PLINE_FACE;
    default: return old;
  }
}

// The groups of a vertex's fields that a polyline's kind carries, each in
// the direction io (ToRecord or FromRecord): its place, the widths and
// bulge of a 2-D vertex, the corners of a face record.
template <class IO, class V, class X>
void PlaceFields(IO io, V& v, X& x) {
  io(v.flags, x.flags);
  io(v.location, x.location);
}
template <class IO, class V, class X>
void WidthFields(IO io, V& v, X& x) {
  io(v.startWidth, x.startWidth);
  io(v.endWidth, x.endWidth);
  io(v.bulge, x.bulge);
}
template <class IO, class V, class X>
void FaceFields(IO io, V& v, X& x) {
  for (int i = 0; i < 4; ++i) io(v.faceIndex[i], x.faceIndex[i]);
}

void VertexToApi(CRwePolyline& p, int32_t i, const RWE_HANDLE* handle, RWE_ENTITY* r) {
  const CRweVertex v = p.Vertex(i);
  p.CommonToApi(r);
  // A colour and linetype of the vertex's own stand in the common part.
  r->color = p.VertexColor(v);
  if (const RWE_HANDLE* lt = p.VertexLtypeSlot(i)) r->ltype = lt;
  r->type = RWE_VERTEX;
  r->handle = handle;
  r->hasEed = 0;
  RWE_VERTEX_PART& x = r->vertex;
  const ToRecord io{};
  PlaceFields(io, v, x);
  switch (p.kind) {
    case RWE_PLINE_2D:
      x.kind = RWE_VXKIND_2D;
      WidthFields(io, v, x);
      x.tangent = v.tangent;
      break;
    case RWE_PLINE_3D:
    case RWE_PLINE_MESH: x.kind = RWE_VXKIND_3D; break;
    case RWE_PLINE_FACE:
      if (v.kind == RWE_VXKIND_FACE) {
        x.kind = RWE_VXKIND_FACE;
        x.flags = 128;
        FaceFields(io, v, x);
      } else {
        x.kind = RWE_VXKIND_PFACE;
      }
      break;
    default:
      x.kind = RWE_VXKIND_2D;
      WidthFields(io, v, x);
      FaceFields(io, v, x);
      break;
  }
}

// The fields of a vertex the polyline's kind takes from a record.
void VertexFromApi(const CRwePolyline& p, CRweVertex& v, const RWE_VERTEX_PART& x, bool keepKind) {
  const FromRecord io{};
  switch (p.kind) {
    case RWE_PLINE_2D:
      v.kind = RWE_VXKIND_2D;
      PlaceFields(io, v, x);
      WidthFields(io, v, x);
      v.tangent = x.tangent;
      break;
    case RWE_PLINE_3D:
    case RWE_PLINE_MESH:
      v.kind = RWE_VXKIND_3D;
      PlaceFields(io, v, x);
      break;
    case RWE_PLINE_FACE:
      if (x.kind == RWE_VXKIND_PFACE) {
        if (!keepKind) v.kind = RWE_VXKIND_PFACE;
        PlaceFields(io, v, x);
      } else {
        if (!keepKind) {
          v.kind = RWE_VXKIND_FACE;
          v.flags = 128;
        }
        FaceFields(io, v, x);
      }
      break;
    default:
      v.kind = RWE_VXKIND_2D;
      PlaceFields(io, v, x);
      WidthFields(io, v, x);
      FaceFields(io, v, x);
      break;
  }
}

}  // namespace

int32_t CRwePolyline::ToApi(RWE_ENTITY* r) {
  CommonToApi(r);
  RWE_POLYLINE_PART& p = r->polyline;
  p.kind = PlineKindToApi(kind, 0);
  p.hasVertices = vertexCount ? 1 : 0;
  Fields(ToRecordMore{}, *this, *r);
  return RWE_OK;
}
int32_t CRwePolyline::FromApi(const RWE_ENTITY* r) {
  const RWE_POLYLINE_PART& p = r->polyline;
  int32_t rc = CommonFromApi(r);
  if (rc) return rc;
  kind = PlineKindFromApi(p.kind, kind);
  if ((rc = FieldsFromRecord(*this, *r)) != RWE_OK) return rc;
  // A polyline ends in a SEQEND of its own layer and linetype; a changed
  // polyline keeps the one it has.
  if (!StoreSeqend()) return NoMemory();
  if (!seqend) {
    auto* s = new CRweSeqend;
    if (!s) return NoMemory();
    s->handle = IfaceNewHandle(s);
    if (s->handle == 0) return NoMemory();
    seqend = s;
  }
  seqend->layer = layer;
  seqend->ltype = ltype;
  seqend->owner = owner;
  return RWE_OK;
}

// The vertex at the walk's index copied out, with the place of its handle.
int32_t CRwePolyline::VertexOut(RWE_ENTITY* rec) {
  const RWE_HANDLE* h = VertexHandleSlot(vertexCursor);
  if (!h) return NoMemory();
  VertexToApi(*this, vertexCursor, h, rec);
  return RWE_OK;
}

int32_t CRwePolyline::GetFirstVertex(RWE_ENTITY* rec) {
  if (!vertexCount) {
    vertexCursorState = 2;
    return RWE_NO_FURTHER_VERTEX;
  }
  vertexCursor = 0;
  vertexCursorState = 1;
  return VertexOut(rec);
}

int32_t CRwePolyline::GetNextVertex(RWE_ENTITY* rec) {
  if (vertexCursorState != 1 || vertexCursor >= vertexCount) return RWE_API_CALL_ERROR;
  if (vertexCursor + 1 == vertexCount) {
    // Past the last: the next call is out of any walk.
    vertexCursorState = 2;
    return RWE_NO_FURTHER_VERTEX;
  }
  ++vertexCursor;
  return VertexOut(rec);
}

namespace {

// A polyline whose vertices changed, marked for the next save.
void MarkPolyline(CRwePolyline* p) {
  if (CRweDrawing* d = IfaceDrawing())
    d->MarkChanged(p);
  else
    p->changed = 1;
}

}  // namespace

int32_t CRwePolyline::AddVertex(const RWE_ENTITY* rec) {
  if (!ReserveVertex()) return RWE_API_CALL_ERROR;
  CRweVertex v;
  v.handle = IfaceNewHandle(this);
  if (v.handle == 0) return NoMemory();
  VertexFromApi(*this, v, rec->vertex, false);
  if (!AppendVertex(v)) return NoMemory();
  MarkPolyline(this);
  return RWE_OK;
}

int32_t CRwePolyline::ModifyVertex(const RWE_ENTITY* rec) {
  if (!vertexCount) return RWE_API_CALL_ERROR;
  if (!rec->handle) return RWE_INVALID_PARAMETER;
  const RWE_HANDLE h = *rec->handle;
  // Vertex handles are mostly a run from the first: the place the run
  // gives is tried first (a pass over every vertex stays linear), and the
  // walk looks when it does not hold. (Of two vertices that share a
  // handle, which only a damaged file gives, the run's place may find the
  // later.)
  const RWE_HANDLE first = VertexHandle(0);
  int32_t guess = h >= first && h - first < RWE_HANDLE(vertexCount) ? int32_t(h - first) : -1;
  if (guess >= 0 && VertexHandle(guess) != h) guess = -1;
  for (int32_t i = guess >= 0 ? guess : 0; i < vertexCount; ++i) {
    if (VertexHandle(i) != h) continue;
    // The vertex keeps its handle; the walk moves onto it.
    CRweVertex v = Vertex(i);
    VertexFromApi(*this, v, rec->vertex, true);
    if (!SetVertex(i, v)) return NoMemory();
    vertexCursor = i;
    vertexCursorState = 1;
    MarkPolyline(this);
    return RWE_OK;
  }
  return RWE_ENTITY_NOT_FOUND;
}

// ---- Lightweight polylines, splines, multilines, leaders -------------------

namespace {

bool FromDxf(const CRweDrawing* d) {
  return d && (d->version == RWE_VERSION_DXF || d->version == RWE_VERSION_DXF_BINARY);
}

}  // namespace

int32_t CRweLwpolyline::ToApi(RWE_ENTITY* r) {
  PlainToApi(*this, r);
  RWE_LWPOLYLINE_PART& l = r->lwpolyline;
  if (FromDxf(IfaceDrawing())) {
    l.flags = static_cast<int16_t>(flags);
  } else {
    l.flags =
        static_cast<int16_t>(((flags & 512) ? RWE_LWPLINE_CLOSED : 0) | ((flags & 256) ? RWE_LWPLINE_PLINEGEN : 0));
  }
  l.bulges = bulges;
  l.startWidths = startWidths;
  l.endWidths = endWidths;
  l.vertices = reinterpret_cast<const RWE_POINT2D*>(vertices);
  return RWE_OK;
}
int32_t CRweLwpolyline::FromApi(const RWE_ENTITY* r) {
  const RWE_LWPOLYLINE_PART& l = r->lwpolyline;
  const auto pts = ArrayOf(vertices, l.vertices, l.vertexCount);
  const auto bs = ArrayOf(bulges, l.bulges, l.bulgeCount);
  const auto sw = ArrayOf(startWidths, l.startWidths, l.widthCount);
  const auto ew = ArrayOf(endWidths, l.endWidths, l.widthCount);
  if (BadArrays(pts, bs, sw, ew)) return RWE_INVALID_PARAMETER;
  CRweDrawing* d = IfaceDrawing();
  if (d) d->classes.DeclareBuiltin(RWE_CLASS_LWPOLYLINE);
  const int32_t rc = AdoptArrays(*this, r, pts, bs, sw, ew);
  if (rc) return rc;
  if (FromDxf(d)) {
    flags = l.flags;
  } else {
    flags = ((l.flags & RWE_LWPLINE_CLOSED) ? 512 : 0) | ((l.flags & RWE_LWPLINE_PLINEGEN) ? 256 : 0);
  }
  return RWE_OK;
}

int32_t CRweSpline::ToApi(RWE_ENTITY* r) {
  PlainToApi(*this, r);
  RWE_SPLINE_PART& s = r->spline;
  s.fitPoints = reinterpret_cast<const RWE_POINT3D*>(fitPoints);
  s.controlPoints = reinterpret_cast<const RWE_POINT3D*>(ctrlPoints);
  s.weights = weights;
  s.knots = knots;
  return RWE_OK;
}
int32_t CRweSpline::FromApi(const RWE_ENTITY* r) {
  const RWE_SPLINE_PART& s = r->spline;
  // The weights go with the control points and may be left out.
  return ArraysFromApi(*this, r, ArrayOf(fitPoints, s.fitPoints, s.fitCount),
                       ArrayOf(ctrlPoints, s.controlPoints, s.controlCount),
                       ArrayOf(weights, s.weights, s.controlCount, kMayBeNone), ArrayOf(knots, s.knots, s.knotCount));
}

int32_t CRweMline::ToApi(RWE_ENTITY* r) {
  PlainToApi(*this, r);
  RWE_MLINE_PART& m = r->mline;
  m.vertices = vertices;
  m.style = &mlineStyle;
  return RWE_OK;
}
int32_t CRweMline::FromApi(const RWE_ENTITY* r) {
  const RWE_MLINE_PART& m = r->mline;
  if (!m.style) return RWE_INVALID_PARAMETER;
  if (BadCount(m.vertexCount) || BadCount(m.lineCount)) return RWE_INVALID_PARAMETER;
  if (m.vertexCount > 0 && !m.vertices) return RWE_INVALID_PARAMETER;
  // A deep copy: per vertex its lines and their parameter lists.
  bool ok = true;
  const auto* src = static_cast<const CRweMlineVertex*>(m.vertices);
  CRweMlineVertex* vs = IfaceCopyArray(src, m.vertexCount, &ok);
  for (int i = 0; ok && vs && i < m.vertexCount; ++i) {
    if (!src[i].lines) continue;
    vs[i].lines = IfaceCopyArray(src[i].lines, m.lineCount, &ok);
    for (int j = 0; ok && vs[i].lines && j < m.lineCount; ++j) {
      CRweMlineLineParams& lp = vs[i].lines[j];
      if (BadCount(lp.paramCount) || BadCount(lp.fillCount)) return RWE_INVALID_PARAMETER;
      lp.params = IfaceCopyArray(src[i].lines[j].params, lp.paramCount, &ok);
      lp.fills = IfaceCopyArray(src[i].lines[j].fills, lp.fillCount, &ok);
      if (!lp.params) lp.paramCount = 0;
      if (!lp.fills) lp.fillCount = 0;
    }
  }
  return AdoptFromApi(*this, r, ok, [&] {
    vertices = vs;
    mlineStyle = *m.style;
  });
}

int32_t CRweLeader::ToApi(RWE_ENTITY* r) {
  PlainToApi(*this, r);
  RWE_LEADER_PART& l = r->leader;
  l.vertices = reinterpret_cast<const RWE_POINT3D*>(vertices);
  l.dimStyle = &dimStyle;
  l.further = static_cast<int16_t>(further);
  return RWE_OK;
}
int32_t CRweLeader::FromApi(const RWE_ENTITY* r) {
  const RWE_LEADER_PART& l = r->leader;
  if (!l.dimStyle) return RWE_INVALID_DIMSTYLE;
  const int32_t rc = ArraysFromApi(*this, r, ArrayOf(vertices, l.vertices, l.vertexCount));
  if (rc == RWE_OK) dimStyle = *l.dimStyle;
  return rc;
}

// ---- Hatches ---------------------------------------------------------------

namespace {

// A deep copy of one boundary path; false when memory is refused or a
// count is negative.
bool CopyHatchPath(const CRweHatchPath& s, CRweHatchPath& d) {
  bool ok = true;
  if (s.edgeCount < 0 || s.sourceCount < 0) return false;
  d.edges = IfaceCopyArray(s.edges, s.edgeCount, &ok);
  if (!d.edges) d.edgeCount = 0;
  for (int i = 0; ok && d.edges && i < d.edgeCount; ++i) {
    CRweHatchEdge& e = d.edges[i];
    if (!e.data) continue;
    switch (e.type) {
      case 1: e.data = IfaceCopyArray(static_cast<const CRweHatchLineEdge*>(e.data), 1, &ok); break;
      case 2: e.data = IfaceCopyArray(static_cast<const CRweHatchArcEdge*>(e.data), 1, &ok); break;
      case 3: e.data = IfaceCopyArray(static_cast<const CRweHatchEllipseEdge*>(e.data), 1, &ok); break;
      case 4: {
        const auto* ss = static_cast<const CRweHatchSplineEdge*>(e.data);
        if (ss->knotCount < 0 || ss->ctrlCount < 0) return false;
        CRweHatchSplineEdge* ds = IfaceCopyArray(ss, 1, &ok);
        if (ds) {
          ds->knots = IfaceCopyArray(ss->knots, ss->knotCount, &ok);
          ds->ctrlPoints = IfaceCopyArray(ss->ctrlPoints, ss->ctrlCount, &ok);
          ds->weights = IfaceCopyArray(ss->weights, ss->ctrlCount, &ok);
        }
        e.data = ds;
        break;
      }
      default: e.data = nullptr; break;
    }
  }
  if (s.polyline) {
    if (s.polyline->vertexCount < 0) return false;
    d.polyline = IfaceCopyArray(s.polyline, 1, &ok);
    if (d.polyline) {
      d.polyline->vertices = IfaceCopyArray(s.polyline->vertices, s.polyline->vertexCount, &ok);
      d.polyline->bulges = IfaceCopyArray(s.polyline->bulges, s.polyline->vertexCount, &ok);
    }
  }
  d.sources = IfaceCopyArray(s.sources, s.sourceCount, &ok);
  if (!d.sources) d.sourceCount = 0;
  return ok;
}

}  // namespace

int32_t CRweHatch::ToApi(RWE_ENTITY* r) {
  PlainToApi(*this, r);
  RWE_HATCH_PART& h = r->hatch;
  h.patternName = pattern;
  h.paths = pathCount > 0 ? paths : nullptr;
  h.defLines = defLineCount != 0 ? defLines : nullptr;
  h.seeds = reinterpret_cast<const RWE_POINT2D*>(seeds);
  return RWE_OK;
}
int32_t CRweHatch::FromApi(const RWE_ENTITY* r) {
  const RWE_HATCH_PART& h = r->hatch;
  if (BadCount(h.pathCount) || BadCount(h.defLineCount) || BadCount(h.seedCount)) return RWE_INVALID_PARAMETER;
  if ((h.pathCount > 0 && !h.paths) || (h.defLineCount > 0 && !h.defLines) || (h.seedCount > 0 && !h.seeds))
    return RWE_INVALID_PARAMETER;
  CRweDrawing* d = IfaceDrawing();
  if (d) {
    d->classes.DeclareBuiltin(RWE_CLASS_HATCH);
    d->hatchAdded = 1;
  }
  bool ok = true;
  const char* name = TakeText(h.patternName, &ok);
  const auto* srcPaths = static_cast<const CRweHatchPath*>(h.paths);
  CRweHatchPath* ps = IfaceCopyArray(srcPaths, h.pathCount, &ok);
  for (int i = 0; ok && ps && i < h.pathCount; ++i)
    if (!CopyHatchPath(srcPaths[i], ps[i])) ok = false;
  const auto* srcLines = static_cast<const CRweHatchDefLine*>(h.defLines);
  CRweHatchDefLine* ls = IfaceCopyArray(srcLines, h.defLineCount, &ok);
  for (int i = 0; ok && ls && i < h.defLineCount; ++i) {
    if (ls[i].dashCount < 0) return RWE_INVALID_PARAMETER;
    ls[i].dashes = IfaceCopyArray(srcLines[i].dashes, ls[i].dashCount, &ok);
    if (!ls[i].dashes) ls[i].dashCount = 0;
  }
  auto* seedCopy = IfaceCopyArray(reinterpret_cast<const CRweVector2*>(h.seeds), h.seedCount, &ok);
  return AdoptFromApi(*this, r, ok, [&] {
    pattern = name;
    paths = ps;
    defLines = ls;
    seeds = seedCopy;
  });
}

// ---- Viewports -------------------------------------------------------------

int32_t CRweViewport::ToApi(RWE_ENTITY* r) {
  PlainToApi(*this, r);
  RWE_VIEWPORT_PART& v = r->viewport;
  v.status = status;
  // The frozen layers as layer indexes, in an array of the drawing that
  // lives as long as the drawing.
  CRweDrawing* d = IfaceDrawing();
  if (frozenCount > 0 && frozen && d) {
    auto* idx = static_cast<int16_t*>(IfaceAlloc(sizeof(int16_t) * static_cast<size_t>(frozenCount)));
    if (idx) {
      for (int i = 0; i < frozenCount; ++i) idx[i] = d->layers.IndexOfHandle(frozen[i]);
      v.frozenLayers = idx;
      v.frozenCount = frozenCount;
    }
  }
  v.vxHandle = &vxHandle;
  v.baseUcs = &baseUcs;
  v.sheetName = sheet;
  return RWE_OK;
}
int32_t CRweViewport::FromApi(const RWE_ENTITY* r) {
  const RWE_VIEWPORT_PART& v = r->viewport;
  if (!v.vxHandle) return RWE_NO_VIEWPORT_HEADER;
  if (BadCount(v.frozenCount) || (v.frozenCount > 0 && !v.frozenLayers)) return RWE_INVALID_PARAMETER;
  CRweDrawing* d = IfaceDrawing();
  bool ok = true;
  RWE_HANDLE* fh = nullptr;
  if (v.frozenCount > 0) {
    fh = static_cast<RWE_HANDLE*>(IfaceAlloc(sizeof(RWE_HANDLE) * static_cast<size_t>(v.frozenCount)));
    if (!fh) return NoMemory();
    for (int i = 0; i < v.frozenCount; ++i) fh[i] = d ? d->layers.GetRecordHandle(v.frozenLayers[i]) : 0;
  }
  const char* sh = TakeText(v.sheetName, &ok);
  return AdoptFromApi(*this, r, ok, [&] {
    frozenCount = v.frozenCount;
    frozen = fh;
    vxHandle = *v.vxHandle;
    if (sh) sheet = sh;
  });
}
