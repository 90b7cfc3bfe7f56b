/*
 * Reads POLYLINE, VERTEX and SEQEND entities from DXF groups or DWG bits, takes in records a
 * caller supplies, and adds the SEQEND an open run lacks. A polyline leaves its elevation on the
 * drawing (from DWG also its extrusion) and the vertices read after it pick these up, so entities
 * must be read in file order. For a caller's records the link is a shared handle text instead: the
 * polyline's SetRecord stores it, and its vertices and SEQEND make their owner reference from it.
 * CloseOpenRuns borrows that text and puts it back.
 */
#include "exchange/r13/r13polyline.h"

#include "exchange/r13/r13entitydwg.h"
#include "exchange/r13/r13entityhelp.h"

#include <cstring>
#include <memory>
#include <string>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r13/r13handles.h"
#include "platform/base/sjis.h"

using namespace kdw13;

// One text for the whole process, not one per drawing: the owner taken in last is the one the next
// vertex or SEQEND gets. Code that sets it for its own ends has to restore it, as
// CR13EntityList::CloseOpenRuns does.
std::string& KDW_LastOwnerHandle() {
  static std::string handle;
  return handle;
}

void KDW_OwnByLastOwner(CR13Entity::DwgLinks* links, const char* handle) {
  links->hasOwner = 1;
  links->modelSpaceBit = links->paperSpaceBit = 0;
  KDW_HandleOffset(handle, KDW_LastOwnerHandle().c_str(), &links->owner);
}

// ---- POLYLINE -----------------------------------------------------------------------

int CR13EntPolyline::ReadDxf(char* name) {
  if (!Is(name, "POLYLINE")) return 0;
  DxfDefaults(CDB_POLYLINE);
  if (!ReadDxfGroups(name, true, true)) return 0;
  // CR13EntVertex::ReadDxf gives this z to the 2D vertices that follow. It is taken after the
  // groups, when point[2] has the value of group 30.
  m_drawing->m_polylineElevation = m_record.polyline.point[2];
  return 1;
}

void CR13EntPolyline::TakeGroup(short code, const char* v) {
  CDB_POLYLINE_ENTITY_type& p = m_record.polyline;
  switch (code) {
    case 10:
    case 20:
    case 30: p.point[code / 10 - 1] = Real(v); break;
    case 40: p.start_width = Real(v); break;
    case 41: p.end_width = Real(v); break;
    case 66: p.vertices_follow = Int(v); break;
    case 70: p.flags = Int(v); break;
    case 71: p.mcount = Int(v); break;
    case 72: p.ncount = Int(v); break;
    case 73: p.mdensity = Int(v); break;
    case 74: p.ndensity = Int(v); break;
    case 75: p.curve_type = Int(v); break;
    default: break;
  }
}

void CR13EntPolyline::ReadDwgBody(CBitReader& r) {
  CDB_POLYLINE_ENTITY_type& p = m_record.polyline;
  p.vertices_follow = 1;
  switch (m_dwgType) {
    case 15:
      p.flags = int16_t(r.ReadBitShort());
      p.curve_type = int16_t(r.ReadBitShort());
      p.start_width = r.ReadBitDouble();
      p.end_width = r.ReadBitDouble();
      p.thickness = r.ReadBitDouble();
      p.point[0] = p.point[1] = 0;
      p.point[2] = r.ReadBitDouble();
      for (double& x : p.extrusion) x = r.ReadBitDouble();
      break;
    case 16: {
      // The spline-fit byte, then the closed byte.
      const unsigned spline = r.ReadByte();
      const unsigned closed = r.ReadByte();
      // Bit 8 marks a 3D polyline, so SetRecord would pick kind 16 again from these flags. A
      // closed curve with spline 1 gives 8 | 1 | 4 = 13.
      p.flags = int16_t(8 | ((closed & 1) ? 1 : 0) | ((spline & 3) ? 4 : 0));
      break;
    }
    case 29:
      p.flags = 64;
      p.mcount = int16_t(r.ReadBitShort());
      p.ncount = int16_t(r.ReadBitShort());
      break;
    case 30:
      p.flags = int16_t(r.ReadBitShort() | 16);
      p.curve_type = int16_t(r.ReadBitShort());
      p.mcount = int16_t(r.ReadBitShort());
      p.ncount = int16_t(r.ReadBitShort());
      p.mdensity = int16_t(r.ReadBitShort());
      p.ndensity = int16_t(r.ReadBitShort());
      break;
    default: break;
  }
  // Both values wait on the drawing for CR13EntVertex::ReadDwgBody. Only kind 15 reads them from
  // the stream; the other kinds pass on what the record already holds.
  m_drawing->m_polylineElevation = p.point[2];
  std::memcpy(m_drawing->m_polylineExtrusion, p.extrusion, sizeof p.extrusion);
}

void CR13EntPolyline::ReadDwgHandles(CBitReader& r) {
  r.ReadHandleRef(&m_firstVertex);
  r.ReadHandleRef(&m_lastVertex);
  r.ReadHandleRef(&m_seqend);
}

int CR13EntPolyline::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!CR13Entity::SetRecord(in, owner, previous)) return 0;
  // The vertices and SEQEND taken in next name this handle as their owner. Without a handle the
  // text is emptied, so that they are not tied to an earlier polyline.
  KDW_LastOwnerHandle() = GetHandle() ? GetHandle() : "";
  const int f = m_record.polyline.flags;
  // The order of the tests matters when several bits are set: flags 80 (64 + 16) give 29, not 30.
  // With none of the three bits the polyline is 2D, kind 15.
  m_dwgType = short((f & 64) ? 29 : (f & 16) ? 30 : (f & 8) ? 16 : 15);
  return 1;
}

// ---- VERTEX -------------------------------------------------------------------------

int CR13EntVertex::ReadDxf(char* name) {
  if (!Is(name, "VERTEX")) return 0;
  DxfDefaults(CDB_VERTEX);
  CDB_VERTEX_ENTITY_type& v = m_record.vertex;
  // A value of -1 left after reading shows that the file gave none: groups 40 and 41 overwrite the
  // widths, 71 to 74 the faces.
  v.start_width = v.end_width = -1.0;
  v.face1 = v.face2 = v.face3 = v.face4 = -1;
  m_meshMarker = false;
  if (!ReadDxfGroups(name, true, true)) return 0;
  // A mesh, polyface or 3D polyline vertex keeps its own z; a 2D one is at
  // its polyline's elevation.
  if (m_meshMarker || (v.flags & (32 | 64 | 128))) {
    v.elevation = v.point[2];
  } else {
    v.elevation = v.point[2] = m_drawing->m_polylineElevation;
  }
  return 1;
}

void CR13EntVertex::TakeGroup(short code, const char* value) {
  CDB_VERTEX_ENTITY_type& v = m_record.vertex;
  switch (code) {
    case 10:
    case 20:
    case 30: v.point[code / 10 - 1] = Real(value); break;
    case 40: v.start_width = Real(value); break;
    case 41: v.end_width = Real(value); break;
    case 42: v.bulge = Real(value); break;
    case 50: v.tangent = Real(value); break;
    case 70: v.flags = Int(value); break;
    case 71: v.face1 = Int(value); break;
    case 72: v.face2 = Int(value); break;
    case 73: v.face3 = Int(value); break;
    case 74: v.face4 = Int(value); break;
    case 100:
      if (Is(value, "AcDbPolygonMeshVertex") || Is(value, "AcDbPolyFaceMeshVertex")) m_meshMarker = true;
      break;
    default: break;
  }
}

void CR13EntVertex::ReadDwgBody(CBitReader& r) {
  CDB_VERTEX_ENTITY_type& v = m_record.vertex;
  m_vertexKind = m_dwgType;
  v.face1 = v.face2 = v.face3 = v.face4 = -1;
  switch (m_dwgType) {
    case 10:
      v.flags = r.ReadByte();
      r.Read3BitDouble(v.point);
      v.start_width = r.ReadBitDouble();
      // A negative start width is the short form for two equal widths, and no end width follows
      // it. A stored -0.5 makes both 0.5 and the next double is the bulge; reading an end width
      // here would shift everything behind it.
      if (v.start_width < 0) {
        v.start_width = v.end_width = -v.start_width;
      } else {
        v.end_width = r.ReadBitDouble();
      }
      v.bulge = r.ReadBitDouble();
      v.tangent = r.ReadBitDouble();
      KDW_RadToDeg(&v.tangent);
      break;
    case 11: v.flags = int16_t(r.ReadByte() | 32), r.Read3BitDouble(v.point); break;
    case 12: v.flags = int16_t(r.ReadByte() | 64), r.Read3BitDouble(v.point); break;
    case 13: v.flags = int16_t(r.ReadByte() & 192), r.Read3BitDouble(v.point); break;
    case 14:
      v.face1 = int16_t(r.ReadBitShort());
      v.face2 = int16_t(r.ReadBitShort());
      v.face3 = int16_t(r.ReadBitShort());
      v.face4 = int16_t(r.ReadBitShort());
      v.flags = 128;
      break;
    default: break;
  }
  v.elevation = v.point[2];
  std::memcpy(v.extrusion, m_drawing->m_polylineExtrusion, sizeof v.extrusion);
  // Kinds 10 and 14 lie at the elevation of the polyline read last, whatever z they have so far;
  // kinds 11 to 13 keep their own.
  if (m_dwgType == 10 || m_dwgType == 14) v.elevation = v.point[2] = m_drawing->m_polylineElevation;
}

// Decides by m_vertexKind, which ReadDwgBody and SetRecord set. A vertex read from DXF still has
// kind 0 and takes only the extrusion, keeping its z.
void CR13EntVertex::TakeOwnerValues(const double* extrusion, double elevation) {
  CDB_VERTEX_ENTITY_type& v = m_record.vertex;
  std::memcpy(v.extrusion, extrusion, sizeof v.extrusion);
  if (m_vertexKind == 10 || m_vertexKind == 14) v.elevation = v.point[2] = elevation;
}

int CR13EntVertex::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!CR13Entity::SetRecord(in, owner, previous)) return 0;
  KDW_OwnByLastOwner(&m_dwg, GetHandle());
  const int f = m_record.vertex.flags;
  // Bits 64 and 128 together are tested first, since either test alone would match them too: 192
  // gives 13, 128 gives 14, 64 gives 12, 32 gives 11, none gives 10.
  m_vertexKind = short((f & 192) == 192 ? 13 : (f & 128) ? 14 : (f & 64) ? 12 : (f & 32) ? 11 : 10);
  m_dwgType = m_vertexKind;
  return 1;
}

// ---- SEQEND -------------------------------------------------------------------------

int CR13EntSeqend::ReadDxf(char* name) {
  if (!Is(name, "SEQEND")) return 0;
  DxfDefaults(CDB_SEQEND);
  return ReadDxfGroups(name, true, true);
}

// Measures the run behind each POLYLINE or INSERT and makes a SEQEND where the run ends without
// one. The list itself is not changed during the walk, so the indices stay valid. The caller
// passes one seedRaised for all its lists, so the seed is raised at most once.
void CR13EntityList::CloseOpenRuns(bool* seedRaised) {
  CR13Drawing* d = m_drawing;
  // A packed entity is told by its kind, not decoded for this: an owner
  // (POLYLINE, INSERT), one of a run (VERTEX, ATTRIB, SEQEND), or a kind
  // that neither owns nor is owned.
  const auto typeAt = [this](size_t k) -> short {
    const CR13Entity* slot = m_list[k];
    if (IsUndecoded(slot)) return KDW_DwgRunKind(UndecodedOf(slot)->dwgType);
    return Held(k)->Record().common.type;
  };
  // The SEQENDs made, each with the place it goes before; put in at the
  // end in one pass, so that a drawing of many open runs costs no more than
  // its length.
  std::vector<std::pair<size_t, CR13Entity*>> added;
  for (size_t i = m_head; i < m_list.size(); ++i) {
    const short type = typeAt(i);
    const short kind = type == CDB_POLYLINE ? CDB_VERTEX : type == CDB_INSERT ? CDB_ATTRIB : 0;
    if (!kind) continue;
    // j ends on the first entity outside the run. A POLYLINE without vertices gets a SEQEND too: j
    // stays i + 1 and the run's last entity is then the polyline itself.
    size_t j = i + 1;
    while (j < m_list.size() && typeAt(j) == kind) ++j;
    // An INSERT without attributes owns no run.
    if (type == CDB_INSERT && j == i + 1) continue;
    if (j < m_list.size() && typeAt(j) == CDB_SEQEND) {
      i = j;
      continue;
    }
    if (!*seedRaised) {
      d->RaiseSeedAboveHandles();
      *seedRaised = true;
    }
    CR13Entity* owner = Held(i);
    CDB_ENTITY record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.common = owner->Record().common;
    record.common.type = CDB_SEQEND;
    record.common.handle = nullptr;
    record.common.eed = nullptr;
    record.common.eed_size = 0;
    auto seqend = std::make_unique<CR13EntSeqend>(d);
    CR13Entity* last = Held(j - 1);
    // Owned by the run's owner, linked as an added SEQEND is: after the
    // run's last entity, its own links cleared.
    std::string& lastOwner = KDW_LastOwnerHandle();
    // SetRecord takes the owner from the shared text, so it names this run's owner for one call
    // and is restored even when that call fails.
    const std::string kept = lastOwner;
    lastOwner = owner->GetHandle() ? owner->GetHandle() : "";
    const int made = seqend->SetRecord(&record, nullptr, last);
    lastOwner = kept;
    if (!made) continue;
    seqend->m_dwg.noLinks = 0;
    seqend->m_dwg.next = {4, 0};
    seqend->m_dwg.previous = {4, 0};
    // The next link of the last entity is about to be written, so it can no longer go without
    // links, and its previous link has to be filled as well.
    if (last->m_dwg.noLinks) {
      last->m_dwg.noLinks = 0;
      last->m_dwg.previous = {8, 0};
    }
    last->m_dwg.next = {4, 0};
    if (CR13Header* h = d->GetHeader()) h->NextHandle();
    added.emplace_back(j, seqend.release());
    // The loop's ++i then goes on at j, the first entity behind the run.
    i = j - 1;
  }
  if (added.empty()) return;
  // The places in added rise with the walk, so each slice is copied once. With a POLYLINE at 0,
  // vertices at 1 and 2 and another entity at 3, the SEQEND lands between 2 and 3. Slots before
  // m_head are copied too, so m_head stays right.
  KDW_BigVector<CR13Entity*> merged;
  merged.reserve(m_list.size() + added.size());
  size_t from = 0;
  for (const auto& [at, seqend] : added) {
    merged.insert(merged.end(), m_list.begin() + std::ptrdiff_t(from), m_list.begin() + std::ptrdiff_t(at));
    merged.push_back(seqend);
    from = at;
  }
  merged.insert(merged.end(), m_list.begin() + std::ptrdiff_t(from), m_list.end());
  m_list.swap(merged);
}

void CR13Drawing::CloseOpenRuns() {
  bool seedRaised = false;
  if (m_entities) m_entities->CloseOpenRuns(&seedRaised);
  for (const CR13Block* space : {m_modelSpace.get(), m_paperSpace.get()})
    if (space && space->GetEntityList()) space->GetEntityList()->CloseOpenRuns(&seedRaised);
  for (int i = 0; m_blocks && i < m_blocks->GetCount(); ++i)
    if (CR13Block* b = m_blocks->GetAt(short(i)); b && b->GetEntityList())
      b->GetEntityList()->CloseOpenRuns(&seedRaised);
}

int CR13EntSeqend::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!CR13Entity::SetRecord(in, owner, previous)) return 0;
  KDW_OwnByLastOwner(&m_dwg, GetHandle());
  m_dwgType = 6;
  return 1;
}
