/*
 * Reads DIMENSION and LEADER entities from DXF groups or from a DWG bit stream, and takes them in
 * from a caller's record. Styles and blocks are first kept as handle texts; ResolveOwn, called by
 * the first GetRecord, turns them into table indexes, so the tables must be loaded by then.
 * SetRecord goes the other way, from an index to a handle. Text and vertices live in members of
 * the object and the record only points at them, so code that changes m_text or m_vertices has to
 * set the record's pointer again.
 */
#include "exchange/r13/r13dimension.h"

#include "exchange/r13/r13entityhelp.h"

#include <cstring>
#include <memory>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r13/r13eed.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13tables.h"
#include "platform/base/sjis.h"

using namespace kdw13;

namespace {
// The handle of the DIMSTYLE record at an index into *handle: 0 with -431
// when there is none.
int DimstyleOf(CR13Drawing* d, short index, std::string* handle) {
  CR13SymbolTable* styles = d->GetTable(69);
  const char* h = styles && index >= 0 ? styles->GetHandleByIndex(index) : nullptr;
  if (!h) {
    d->SetError(-431);
    return 0;
  }
  *handle = h;
  return 1;
}

void Point3(CBitReader& r, double* p) { r.Read3BitDouble(p); }
}  // namespace

// ---- DIMENSION ----------------------------------------------------------------------

int CR13EntDimension::ReadDxf(char* name) {
  if (!Is(name, "DIMENSION")) return 0;
  DxfDefaults(CDB_DIMENSION);
  m_text.clear();
  // Even an empty m_text gives the address of its terminating zero, so the record's text is not
  // null from here on.
  m_record.dimension.text = &m_text[0];
  m_styleHandle = TableHandle(m_drawing, 69, "STANDARD");
  // The low three bits of 32 are zero, which DwgObjectType turns into type 21: an entity without a
  // group 70 still has a kind that can be written.
  m_record.dimension.dimtype = 32;
  return ReadDxfGroups(name, true, true);
}

void CR13EntDimension::TakeGroup(short code, const char* v) {
  CDB_DIMENSION_ENTITY_type& m = m_record.dimension;
  double* points[7] = {m.def_point,  m.text_point, m.clone_point, m.def_point2,
                       m.def_point3, m.def_point4, m.def_point5};
  // The last digit of the code picks the point and the tens digit the coordinate. Code 23 gives
  // points[3][1], the second coordinate of def_point2. Codes ending in 7, 8 or 9 fall through to
  // the switch.
  if (code >= 10 && code <= 36 && code % 10 <= 6) {
    points[code % 10][code / 10 - 1] = Real(v);
    return;
  }
  switch (code) {
    case 1:
      m_text = v;
      m.text = &m_text[0];
      break;
    case 2:
      // The name is looked up now, so the block records have to be read before the entities that
      // name them.
      m_blockName = v;
      m_blockHandle = TableHandle(m_drawing, 49, v);
      break;
    case 3: m_styleHandle = TableHandle(m_drawing, 69, v); break;
    case 40: m.leader_length = Real(v); break;
    case 50: m.angle = Real(v); break;
    case 51: m.horizontal_dir = Real(v); break;
    case 52: m.oblique = Real(v); break;
    case 53: m.text_rotation = Real(v); break;
    case 70: m.dimtype = Int(v); break;
    default: break;
  }
}

// The reads follow the bit order of the record, and WriteDwgBody writes that same order, so a
// field moved here has to move there as well. Values without a field in the record, such as the
// flags byte and the insertion scale, go to members so that they can be written back.
void CR13EntDimension::ReadDwgBody(CBitReader& r) {
  CDB_DIMENSION_ENTITY_type& m = m_record.dimension;
  for (double& x : m.extrusion) x = r.ReadBitDouble();
  m.text_point[0] = r.ReadRawDouble();
  m.text_point[1] = r.ReadRawDouble();
  m.text_point[2] = r.ReadBitDouble();
  m_dwgFlags = r.ReadByte();
  r.ReadText(&m_text);
  m.text = &m_text[0];
  // The stream has radians and the record degrees; Radians in the writer turns them back. The
  // insertion rotation below stays in radians as read.
  m.text_rotation = KDW_RadToDegExact(r.ReadBitDouble());
  m_dwgHorizontal = KDW_RadToDegExact(r.ReadBitDouble());
  // The block's insertion scale and rotation.
  r.Read3BitDouble(m_insertScale);
  m_insertRotation = r.ReadBitDouble();
  m.clone_point[0] = r.ReadRawDouble();
  m.clone_point[1] = r.ReadRawDouble();
  m.clone_point[2] = 0;
  // Each type stores its points in an order of its own. The dimtype set here carries the kind in
  // its low three bits, from which DwgObjectType finds the same type again: 162 & 7 is 2, which is
  // type 24.
  switch (m_dwgType) {
    case 20:
      Point3(r, m.def_point), Point3(r, m.def_point2), Point3(r, m.def_point3);
      m_ordinateType = r.ReadByte();
      m.dimtype = short(m_ordinateType ? 102 : 38);
      break;
    case 21:
      Point3(r, m.def_point2), Point3(r, m.def_point3), Point3(r, m.def_point);
      m.oblique = KDW_RadToDegExact(r.ReadBitDouble());
      m.angle = KDW_RadToDegExact(r.ReadBitDouble());
      m.dimtype = 32;
      break;
    case 22:
      Point3(r, m.def_point2), Point3(r, m.def_point3), Point3(r, m.def_point);
      // Read only to move past it; WriteDwgBody puts 0.0 in this place.
      r.ReadBitDouble();
      m.dimtype = 33;
      break;
    case 23:
      Point3(r, m.def_point), Point3(r, m.def_point2), Point3(r, m.def_point3), Point3(r, m.def_point4);
      m.dimtype = 37;
      break;
    case 24:
      m.dimtype = 162;
      m.def_point5[0] = r.ReadRawDouble();
      m.def_point5[1] = r.ReadRawDouble();
      m.def_point5[2] = 0;
      Point3(r, m.def_point2), Point3(r, m.def_point3), Point3(r, m.def_point4), Point3(r, m.def_point);
      break;
    case 25:
      Point3(r, m.def_point), Point3(r, m.def_point4);
      m.leader_length = r.ReadBitDouble();
      m.dimtype = 36;
      break;
    case 26:
      Point3(r, m.def_point4), Point3(r, m.def_point);
      m.leader_length = r.ReadBitDouble();
      m.dimtype = 35;
      break;
    default: break;
  }
  // Type 24 alone fills def_point5; for the others it must not keep what the record held before.
  if (m_dwgType != 24) std::memset(m.def_point5, 0, sizeof m.def_point5);
}

void CR13EntDimension::ReadDwgHandles(CBitReader& r) {
  m_styleHandle = HandleText(r);
  m_blockHandle = HandleText(r);
}

void CR13EntDimension::ResolveOwn() {
  CDB_DIMENSION_ENTITY_type& m = m_record.dimension;
  m.block = short(IndexOf(m_drawing, 49, m_blockHandle) + XrefBase(m_drawing, KDW_XT_BLOCK));
  short style = IndexOf(m_drawing, 69, m_styleHandle);
  // A style handle that is not in the table falls back to STANDARD, and the handle is changed too,
  // so that a later write refers to the same style as the index.
  if (style < 0) {
    CR13SymbolTable* styles = m_drawing->GetTable(69);
    style = styles ? styles->FindIndexByName("STANDARD") : short(-1);
    m_styleHandle = TableHandle(m_drawing, 69, "STANDARD");
  }
  m.dimstyle = short(style + XrefBase(m_drawing, KDW_XT_DIMSTYLE));
}

int CR13EntDimension::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  // Style, text and block are taken before the base class copies the record, so a bad style index
  // returns with this entity unchanged.
  std::string style, text = in->dimension.text ? in->dimension.text : "";
  if (!DimstyleOf(m_drawing, in->dimension.dimstyle, &style)) return 0;
  CR13SymbolTable* blocks = m_drawing->GetTable(49);
  const char* block = blocks && in->dimension.block >= 0 ? blocks->GetHandleByIndex(in->dimension.block) : nullptr;
  if (!CR13Entity::SetRecord(in, owner, previous)) {
    // The base class has already copied the caller's text pointer; it is dropped here so that the
    // entity does not keep memory it does not own.
    m_record.dimension.text = nullptr;
    return 0;
  }
  m_styleHandle = style;
  // A block index without a record is no error: the reference is left empty.
  m_blockHandle = block ? block : "";
  m_text = text;
  m_record.dimension.text = &m_text[0];
  return 1;
}

// CopyRecord has copied the pointer into m_text, so the receiver gets a heap copy of its own, to
// be freed with delete[].
void CR13EntDimension::CopyTexts(CDB_ENTITY* out) { out->dimension.text = KDW_StrDup(out->dimension.text); }

// ---- LEADER -------------------------------------------------------------------------

void CR13EntLeader::SetVertexCount(int n) {
  // Vertices no group fills are zero.
  m_vertices.assign(size_t(n > 0 ? n : 0) * 3, 0.0);
  m_record.leader.vertex_count = int16_t(n > 0 ? n : 0);
  // Three doubles for a vertex. The assignment may move the storage, so the pointer is taken
  // again, and it is null when there are no vertices.
  m_record.leader.vertices = m_vertices.empty() ? nullptr : m_vertices.data();
}

int CR13EntLeader::ReadDxf(char* name) {
  if (!Is(name, "LEADER")) return 0;
  DxfDefaults(CDB_LEADER);
  CDB_LEADER_ENTITY_type& l = m_record.leader;
  l.point1[0] = 1;
  l.point2[2] = 1;
  l.arrowhead = 1;
  l.hook_flag = 1;
  m_styleHandle = TableHandle(m_drawing, 69, "STANDARD");
  SetVertexCount(0);
  m_cursor = 0;
  m_storing = false;
  return ReadDxfGroups(name, false, true);
}

// Group 76 gives the room, then groups 10, 20 and 30 fill one vertex, with 30 stepping the cursor.
// After a count of 2 the second group 30 leaves m_cursor at 2; a third group 10 then finds no room
// and switches m_storing off, so its 20 and 30 are passed over.
void CR13EntLeader::TakeGroup(short code, const char* v) {
  CDB_LEADER_ENTITY_type& l = m_record.leader;
  switch (code) {
    case 76:
      // A second count starts the vertices again.
      SetVertexCount(Int(v));
      m_cursor = 0;
      m_storing = l.vertex_count > 0;
      break;
    case 10:
      if (m_storing && m_cursor < l.vertex_count) {
        m_vertices[size_t(m_cursor) * 3] = Real(v);
      } else {
        m_storing = false;
      }
      break;
    case 20:
      if (m_storing) m_vertices[size_t(m_cursor) * 3 + 1] = Real(v);
      break;
    case 30:
      if (m_storing) m_vertices[size_t(m_cursor++) * 3 + 2] = Real(v);
      break;
    case 3: m_styleHandle = TableHandle(m_drawing, 69, v); break;
    case 11:
    case 21:
    case 31: l.point1[code / 10 - 1] = Real(v); break;
    case 12:
    case 22:
    case 32: l.point2[code / 10 - 1] = Real(v); break;
    case 40: l.text_height = Real(v); break;
    case 41: l.text_width = Real(v); break;
    case 71: l.arrowhead = Int(v); break;
    case 72: l.path_type = Int(v); break;
    case 73: l.creation = Int(v); break;
    // The record holds the opposite of the group: 0 gives 1, another value gives 0. The DWG bit is
    // turned round in the same way.
    case 74: l.hook_direction = Int(v) == 0 ? 1 : 0; break;
    case 75: l.hook_flag = Int(v); break;
    case 77: l.color = Int(v); break;
    default: break;
  }
}

void CR13EntLeader::ReadDwgBody(CBitReader& r) {
  CDB_LEADER_ENTITY_type& l = m_record.leader;
  r.ReadBit();
  l.creation = int16_t(r.ReadBitShort());
  l.path_type = int16_t(r.ReadBitShort());
  // The limit below allows four vertices for each byte left: with 10 bytes left a count of 40 is
  // taken and 41 gives none. This keeps a damaged count from asking for a large allocation.
  const int n = r.ReadBitShort();
  // The count comes from the file: no more vertices than its bits can hold.
  SetVertexCount(n > 0 && int64_t(n) <= (int64_t(r.GetSize()) - r.GetBytePos()) * 4 ? n : 0);
  for (int i = 0; i < l.vertex_count; ++i) r.Read3BitDouble(&m_vertices[size_t(i) * 3]);
  r.Read3BitDouble(m_origin);
  r.Read3BitDouble(l.point1);
  r.Read3BitDouble(l.point2);
  r.Read3BitDouble(m_blockOffset);
  m_gap = r.ReadBitDouble();
  l.text_height = r.ReadBitDouble();
  l.text_width = r.ReadBitDouble();
  l.hook_direction = r.ReadBit() ? 0 : 1;
  l.arrowhead = int16_t(r.ReadBit());
  m_arrowType = r.ReadBitShort();
  m_arrowSize = r.ReadBitDouble();
  r.ReadBits(2);
  l.color = int16_t(r.ReadBitShort());
  m_byBlockColor = r.ReadBitShort();
  r.ReadBits(2);
}

void CR13EntLeader::ReadDwgHandles(CBitReader& r) {
  // The associated annotation, then the dimension style.
  r.ReadBits(4);
  // Skipped, but it has to be read past, since the style's handle comes after it.
  r.SkipHandle();
  m_styleHandle = HandleText(r);
}

void CR13EntLeader::ResolveOwn() {
  CDB_LEADER_ENTITY_type& l = m_record.leader;
  l.dimstyle = short(IndexOf(m_drawing, 69, m_styleHandle) + XrefBase(m_drawing, KDW_XT_DIMSTYLE));
  m_override77 = -1;
  const char* acad = m_drawing->FindAppidHandle("ACAD");
  if (!acad || !l.eed || l.eed_size <= 0) return;
  KDW_EedRef ref;
  ref.block = l.eed;
  ref.length = uint16_t(l.eed_size);
  ref.cursor = 0;
  CEntityEED eed(ref, m_drawing);
  // KDW_HandleTextEqual gives 0 for equal texts, so the loop below runs on while the application
  // is another one.
  const char* app = eed.FirstApp();
  while (app && KDW_HandleTextEqual(app, acad) != 0) app = eed.NextApp();
  if (!app) return;
  // Every value of the application, its first one too.
  CDB_EED_VALUES v;
  short code = 0;
  // Looks for the integer 77 followed by another integer: the values 77 and 0, both with code 70,
  // set m_override77 to 0. Code 81 ends the search, and a later pair replaces an earlier one.
  while (eed.NextValue(&code, v.text) && code != 81) {
    if (code != 70 || v.shortval != 77) continue;
    if (!eed.NextValue(&code, v.text) || code == 81) break;
    if (code == 70) m_override77 = v.shortval;
  }
}

int CR13EntLeader::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  std::string style;
  if (!DimstyleOf(m_drawing, in->leader.dimstyle, &style)) return 0;
  // A null vertex pointer counts as no vertices, whatever the count says.
  const int n = in->leader.vertices ? in->leader.vertex_count : 0;
  std::vector<double> vertices(in->leader.vertices, in->leader.vertices + (n > 0 ? n * 3 : 0));
  if (!CR13Entity::SetRecord(in, owner, previous)) {
    m_record.leader.vertices = nullptr;
    return 0;
  }
  m_styleHandle = style;
  m_vertices = vertices;
  m_record.leader.vertex_count = int16_t(n > 0 ? n : 0);
  // LEADER has no CopyTexts of its own, so a record copied out by CopyRecord points at these same
  // vertices and is good only while the entity keeps them.
  m_record.leader.vertices = m_vertices.empty() ? nullptr : m_vertices.data();
  return 1;
}
