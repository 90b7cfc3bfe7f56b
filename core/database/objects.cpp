// Objects of a project: insertion, replacement by a copy, copy, deletion,
// the current object, and the attribute-value blocks of 100 objects.
#include <cstring>
#include <new>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/tables.h"

namespace {

// Attribute values sit in two-level tables: an outer table of blocks, with each block shared by
// 100 consecutive objects. Object 250 uses block 250 / 100 = 2, together with objects 200 to 299,
// so code that walks a block must compare each value's ObjectId.
constexpr LONG kObjectsPerBlock = 100;

// Asking for the slot at the current count makes the outer table grow by one slot of raw bytes, so
// the inner table is constructed there before Init is called on it.
bool AddNested(C_DIMEXT& outer, unsigned size, LONG perBlock) {
  LONG n = outer.Count();
  char* p = outer.Ptr(n);
  if (!p) {
    // Sets the count back, so that a failed growth leaves no slot without a constructed table.
    outer.Count(n);
    return false;
  }
  C_DIMEXT* inner = new (p) C_DIMEXT();
  inner->Init(size, static_cast<unsigned>(perBlock * size), 1);
  return true;
}

C_DIMEXT* Nested(C_DIMEXT& outer, LONG objectIndex) {
  // The sign test is needed because integer division rounds toward zero: -5 / 100 is 0 and would
  // reach the first block.
  if (objectIndex < 0) return nullptr;
  return cad::At<C_DIMEXT>(outer, objectIndex / kObjectsPerBlock);
}

}  // namespace

// Each of the four tables grows on its own until it holds block b: index 250 needs three blocks.
// When one growth fails, the blocks already added stay, and a later call goes on from each table's
// own count.
bool CAD_FileData::EnsureAttrBlocks(LONG objectIndex) {
  if (objectIndex < 0) return false;
  LONG b = objectIndex / kObjectsPerBlock;
  const CAD_InitDataStruct& c = CAD_InitData();
  while (m_sysValueBlocks.Count() <= b)
    if (!AddNested(m_sysValueBlocks, sizeof(CAD_AttrRec), c.AttrValues)) return false;
  while (m_userValueBlocks.Count() <= b)
    if (!AddNested(m_userValueBlocks, sizeof(CAD_AttrRec), c.AttrValues)) return false;
  while (m_sysValueStamps.Count() <= b)
    if (!AddNested(m_sysValueStamps, sizeof(CAD_UndoStamp), c.AttrValues)) return false;
  while (m_userValueStamps.Count() <= b)
    if (!AddNested(m_userValueStamps, sizeof(CAD_UndoStamp), c.AttrValues)) return false;
  return true;
}

// Kind 1 selects the system values; any other number selects the user values.
C_DIMEXT* CAD_FileData::AttrBlock(int kind, LONG objectIndex) {
  return Nested(kind == 1 ? m_sysValueBlocks : m_userValueBlocks, objectIndex);
}

C_DIMEXT* CAD_FileData::AttrStampBlock(int kind, LONG objectIndex) {
  return Nested(kind == 1 ? m_sysValueStamps : m_userValueStamps, objectIndex);
}

LONG CAD_FileData::GetPrimCount(LONG objectIndex) {
  CAD_PrimCount c;
  return cad::Get(m_primCounts, objectIndex, c) ? c.Count : 0;
}

namespace {

void SetPrimCount(C_DIMEXT& counts, LONG objectIndex, int16_t n) {
  if (objectIndex < 0) return;
  // Entries up to the object exist (zero-filled) once reached.
  for (LONG i = counts.Count(); i <= objectIndex; ++i) {
    char* p = counts.Ptr(i);
    if (!p) return;
    std::memset(p, 0, sizeof(CAD_PrimCount));
  }
  CAD_PrimCount* c = cad::At<CAD_PrimCount>(counts, objectIndex);
  if (c) c->Count = n;
}

}  // namespace

// Marks every live value of an object (both kinds) deleted, with a stamp.
static void DeleteObjectValues(CAD_FileData& f, LONG index, LONG id) {
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT* block = f.AttrBlock(kind, index);
    for (LONG v = 0; block && v < block->Count(); ++v) {
      CAD_AttrRec* a = cad::At<CAD_AttrRec>(*block, v);
      if (!a || a->ObjectId != id || (a->Flags & ATTRIBUTE_DELETE)) continue;
      // The flag goes in before the stamp call, because the record may have moved afterwards.
      a->Flags |= ATTRIBUTE_DELETE;
      if (kind == 1)
        f.StampDeleteSysAttr(index, v);
      else
        f.StampDeleteUserAttr(index, v);
      block = f.AttrBlock(kind, index);  // the stamp may have grown a table
    }
  }
}

LONG CAD_FileData::NextSerial(int16_t type) {
  for (LONG i = 0; i < m_objectTypes.Count(); ++i) {
    CAD_ObjectTypeRec* t = cad::At<CAD_ObjectTypeRec>(m_objectTypes, i);
    // A MaxSerial of 4 becomes 5 and 5 is returned, so each call that finds the type uses up a
    // number.
    if (t && t->Id == type) return ++t->MaxSerial;
  }
  return 0;
}

// Appends an object record, stamped, with a zero prim count and its blocks.
static LONG AppendObject(CAD_FileData& f, const CAD_ObjectRec& rec) {
  LONG n = f.m_objects.Count();
  // Blocks come first: if they cannot be made, no object record has been added that lacks them.
  if (!f.EnsureAttrBlocks(n)) return -1;
  LONG idx = cad::Append(f.m_objects, rec);
  if (idx < 0) return -1;
  f.StampInsertObject(idx);
  SetPrimCount(f.m_primCounts, idx, 0);
  return idx;
}

LONG CAD_FileData::InsertObject(int16_t type) {
  APP_WriteLog(1, "Insert Object:PRJID=%ld, ﾀｲﾌﾟ=%d", m_fileId, static_cast<int>(type));
  CAD_ObjectRec o;
  std::memset(&o, 0, sizeof o);
  o.Id = m_objectIdCounter + 1;
  o.Type = type;
  // The zeroed record would name prim 0 as its first; -1 marks an empty chain.
  o.FirstPrim = -1;
  LONG idx = AppendObject(*this, o);
  if (idx < 0) return -1;
  // The counter and the serial advance only once the record is in, so a failed insertion uses up
  // neither.
  ++m_objectIdCounter;
  cad::At<CAD_ObjectRec>(m_objects, idx)->Serial = NextSerial(type);
  SetEdited();
  return idx;
}

// Replaces by appending: the new record keeps the old Id, serial and selection but starts without
// prims, and the old one stays in its place marked deleted. Returns the new index. A type of 0
// keeps the old type and leaves the values alone.
LONG CAD_FileData::ModifyObject(LONG index, int16_t type) {
  APP_WriteLog(1, "Modify Object:PRJID=%ld, Idx=%ld, ﾀｲﾌﾟ=%d", m_fileId, index, static_cast<int>(type));
  CAD_ObjectRec old;
  if (index < 1 || !cad::Get(m_objects, index, old)) return -1;
  bool selected = (old.Flags & OBJECT_SELECT) != 0;
  CAD_ObjectRec copy = old;
  copy.Flags &= static_cast<uint16_t>(~OBJECT_DELETE);
  if (type != 0) copy.Type = type;
  copy.FirstPrim = -1;
  LONG idx = AppendObject(*this, copy);
  if (idx < 0) return -1;
  StampDeleteObject(index);
  CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, index);
  o->Flags = static_cast<uint16_t>((o->Flags | OBJECT_DELETE) & ~OBJECT_SELECT);
  if (type != 0) DeleteObjectValues(*this, index, old.Id);
  if (selected) {
    // The selection entry moves to the replacement, which took over the select flag with the
    // copied record.
    for (LONG s = 0; s < m_selObjects.Count(); ++s) {
      LONG* e = cad::At<LONG>(m_selObjects, s);
      if (e && *e == index) *e = idx;
    }
    cad::Append(m_objectRepaint, index);
  }
  SetEdited();
  return idx;
}

LONG CAD_FileData::CopyObject(LONG index) {
  APP_WriteLog(1, "Copy Object:PRJID=%ld, Idx=%ld", m_fileId, index);
  CAD_ObjectRec src;
  if (index < 1 || !cad::Get(m_objects, index, src)) return -1;
  CAD_ObjectRec copy = src;
  copy.Id = m_objectIdCounter + 1;
  // A copy is neither placed as a link nor an origin: its link field is 0.
  copy.Flags &= static_cast<uint16_t>(~(OBJECT_DELETE | OBJECT_SELECT | OBJECT_ORIGIN | OBJECT_LINK));
  copy.GroupId = 0;
  copy.Link = 0;
  copy.FirstPrim = -1;
  LONG idx = AppendObject(*this, copy);
  if (idx < 0) return -1;
  ++m_objectIdCounter;
  cad::At<CAD_ObjectRec>(m_objects, idx)->Serial = NextSerial(src.Type);
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT* from = AttrBlock(kind, index);
    for (LONG v = 0; from && v < from->Count(); ++v) {
      CAD_AttrRec a;
      // The copy may share this block with its source; its new values carry the new Id, so the
      // loop skips them and ends.
      if (!cad::Get(*from, v, a) || a.ObjectId != src.Id || !(a.Flags & ATTRIBUTE_COPY)) continue;
      a.ObjectId = copy.Id;
      C_DIMEXT* to = AttrBlock(kind, idx);
      LONG at = to ? cad::Append(*to, a) : -1;
      if (at >= 0) {
        if (kind == 1)
          StampInsertSysAttr(idx, at);
        else
          StampInsertUserAttr(idx, at);
      }
      from = AttrBlock(kind, index);
    }
  }
  SetEdited();
  return idx;
}

LONG CAD_FileData::DeleteObject(LONG index) {
  APP_WriteLog(1, "Delete Object:PRJID=%ld, Idx=%ld", m_fileId, index);
  CAD_ObjectRec o;
  if (index < 1 || !cad::Get(m_objects, index, o)) return -1;
  StampDeleteObject(index);
  o.Flags |= OBJECT_DELETE;
  LONG limit = m_prims.Count();
  // The step limit bounds the walk by the number of prims, so a chain that loops back on itself
  // still ends.
  for (LONG k = o.FirstPrim, steps = 0; k >= 0 && k < limit && steps < limit; ++steps) {
    CAD_PrimRec p;
    if (!cad::Get(m_prims, k, p)) break;
    if (!(p.Flags & PRIM_DELETE)) {
      p.Flags |= PRIM_DELETE;
      DeselectPrim(&p, k);
      // p is a local copy, so it is stored only after the flag is set and DeselectPrim has run on
      // it.
      cad::Put(m_prims, k, p);
      StampDeletePrim(k);
      if (k == m_curPrim) m_curPrim = -1;
    }
    k = p.Next;
  }
  DeleteObjectValues(*this, index, o.Id);
  if (o.Flags & OBJECT_SELECT) {
    o.Flags &= static_cast<uint16_t>(~OBJECT_SELECT);
    for (LONG s = 0; s < m_selObjects.Count(); ++s) {
      LONG* e = cad::At<LONG>(m_selObjects, s);
      // Entries are blanked with -1 rather than removed, so the other entries keep their
      // positions.
      if (e && *e == index) *e = -1;
    }
  }
  cad::Put(m_objects, index, o);
  cad::Append(m_objectRepaint, index);
  if (index == m_curObject) m_curObject = -1;
  SetEdited();
  return 0;
}

// Changes the prims in place and writes no stamps, unlike DeleteObject. The object's own delete
// flag is left to the caller.
void CAD_FileData::MarkObjectPrimsDeleted(CAD_ObjectRec* object, LONG index) {
  if (!object) return;
  LONG limit = m_prims.Count();
  for (LONG k = object->FirstPrim, steps = 0; k >= 0 && k < limit && steps < limit; ++steps) {
    CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, k);
    if (!p) break;
    p->Flags = static_cast<uint16_t>((p->Flags | PRIM_DELETE) & ~PRIM_SELECT);
    k = p->Next;
  }
  if (object->Flags & OBJECT_SELECT) {
    object->Flags &= static_cast<uint16_t>(~OBJECT_SELECT);
    for (LONG s = 0; s < m_selObjects.Count(); ++s) {
      LONG* e = cad::At<LONG>(m_selObjects, s);
      if (e && *e == index) *e = -1;
    }
  }
}

void CAD_FileData::OnObjectDeleted(CAD_ObjectRec* object, LONG index) { MarkObjectPrimsDeleted(object, index); }

// An index outside the table clears the current object rather than keeping the old one.
LONG CAD_FileData::SetCurObject(LONG index) {
  if (index >= 0 && index < m_objects.Count()) {
    m_curObject = index;
    return 0;
  }
  m_curObject = -1;
  return -1;
}

LONG CAD_FileData::GetObject(LONG index, CAD_ObjectRec* out) {
  CAD_ObjectRec o;
  if (!out || !cad::Get(m_objects, index, o)) return -1;
  *out = o;
  return 0;
}

// Overwrites the whole record, flags and prim chain start included, so a caller changing one field
// starts from what GetObject gave.
LONG CAD_FileData::PutObject(LONG index, const CAD_ObjectRec* object) {
  return object && cad::Put(m_objects, index, *object) ? 0 : -1;
}

LONG CAD_FileData::GetCurObjectType() {
  // Read in place: a copy of the whole record costs more than the look-up.
  const CAD_ObjectRec* o = CurObjectRec();
  return o ? o->Type : 0;
}

LONG CAD_FileData::GetObjectGroup() {
  CAD_ObjectRec o;
  if (m_curObject < 0 || !cad::Get(m_objects, m_curObject, o)) return -1;
  return o.GroupId;
}

LONG CAD_FileData::SetGroupObject(LONG group) {
  CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, m_curObject);
  if (m_curObject < 0 || !o) return -1;
  o->GroupId = group;
  return 0;
}
