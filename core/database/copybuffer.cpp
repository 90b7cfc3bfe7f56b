// The copy buffer: its fill and read operations, iterators, the decoder of
// its point records into drawing elements, and its extents.
#include "core/database/copybuffer.h"

#include <cstring>

#include "core/database/groupgeom.h"
#include "core/database/initdata.h"
#include "core/database/prjutil.h"
#include "core/database/tables.h"

// Holds copied drawing data between a copy and a paste, in record tables that refer to one another
// by index. A copy begins with Clear, which lays down the blank object 0. Objects, prims and
// points then follow in nesting order, since AddPoint extends the prim added last and AddPrim
// links each prim into its owner's chain. Styles are merged by name, with aliases for the ids that
// lose their own record. Reading goes through getters and Start/Next pairs whose positions live in
// the buffer itself, so two passes of the same kind cannot overlap. One decoder turns point
// records into drawing elements, both for callers and for the extents.
CAD_CopyBuffer CopyBuffer;

namespace {

constexpr LONG kValuesPerBlock = 100;
constexpr unsigned kSourceIndexBlock = 10000;

// The characters of the text prim decoded last.
char g_copyText[CAD_COPY_TEXT_SIZE];

unsigned Block(LONG perBlock, size_t size) {
  // A capacity below 1 counts as one record, so the growth step is never zero: 0 records of 24
  // bytes give 24, and 500 give 12000.
  if (perBlock < 1) perBlock = 1;
  return static_cast<unsigned>(static_cast<size_t>(perBlock) * size);
}

// Kind 1 takes slot 0; any other value takes slot 1, so no kind can index past the two-element
// arrays.
int KindSlot(int kind) { return kind == 1 ? 0 : 1; }

// Index of the first style record whose name (its first field) is the same
// string as the given one; -1 none.
template <class Rec>
LONG FindByName(C_DIM& dim, const Rec& rec) {
  for (LONG i = 0; i < dim.Count(); ++i) {
    // The comparison is bounded by the field size, so a name that fills its field without a NUL
    // still compares correctly.
    const Rec* r = cad::At<Rec>(dim, i);
    if (r && std::strncmp(r->Name, rec.Name, sizeof rec.Name) == 0) return i;
  }
  return -1;
}

// A style kept once by name. A record whose name is already kept under
// another id is remembered as an alias of the kept one, so that the prims
// that name it still find their style.
template <class Rec>
int16_t AddStyle(C_DIM& dim, std::vector<CAD_CopyBuffer::Alias>& aliases, const Rec* rec) {
  // The result is the position in the style table, not the style's id. If "A" is kept at position
  // 0 with id 3, adding "A" with id 7 returns 0 and notes the alias 7 to 0; the attributes of the
  // second record are dropped.
  if (!rec) return -1;
  LONG at = FindByName(dim, *rec);
  if (at < 0) return static_cast<int16_t>(cad::Append(dim, *rec));
  const Rec* kept = cad::At<Rec>(dim, at);
  if (kept && kept->Id != rec->Id) {
    bool known = false;
    // An alias id is noted once; a repeat leaves the first entry in place.
    for (const CAD_CopyBuffer::Alias& a : aliases) known = known || a.id == rec->Id;
    if (!known) aliases.push_back({rec->Id, at});
  }
  return static_cast<int16_t>(at);
}

// Looks for a record with the id itself first, and only then among the aliases. With null out it
// merely tells whether the style exists.
template <class Rec>
LONG GetStyle(C_DIM& dim, const std::vector<CAD_CopyBuffer::Alias>& aliases, int16_t id, Rec* out) {
  for (LONG i = 0; i < dim.Count(); ++i) {
    const Rec* r = cad::At<Rec>(dim, i);
    if (r && r->Id == id) {
      if (out) *out = *r;
      return 0;
    }
  }
  for (const CAD_CopyBuffer::Alias& a : aliases) {
    const Rec* r = a.id == id ? cad::At<Rec>(dim, a.index) : nullptr;
    if (r) {
      // Through an alias the caller receives the kept record, whose Id differs from the id asked
      // for.
      if (out) *out = *r;
      return 0;
    }
  }
  return -1;
}

}  // namespace

CAD_CopyBuffer::CAD_CopyBuffer() {}

CAD_CopyBuffer::~CAD_CopyBuffer() { Term(); }

// Can be called repeatedly, because it releases the old arrays first. It does not add the blank
// object 0, so filling must still begin with Clear.
void CAD_CopyBuffer::Init() {
  Term();
  const CAD_InitDataStruct& c = CAD_InitData();
  m_sourceIndex.Init(sizeof(LONG), kSourceIndexBlock);
  m_objects.Init(sizeof(CAD_ObjectRec), Block(c.Objects, sizeof(CAD_ObjectRec)), 1);
  m_prims.Init(sizeof(CAD_PrimRec), Block(c.Prims, sizeof(CAD_PrimRec)), 1);
  m_primExts.Init(sizeof(CAD_PrimExtRec), Block(c.Prims, sizeof(CAD_PrimExtRec)), 1);
  m_points.Init(sizeof(CAD_PointRec), Block(c.Points, sizeof(CAD_PointRec)), 1);
  m_objectTypes.Init(sizeof(CAD_ObjectTypeRec), Block(c.ObjectTypes, sizeof(CAD_ObjectTypeRec)));
  for (C_DIM& d : m_attTypes) d.Init(sizeof(CAD_AttTypeRec), Block(c.AttTypes, sizeof(CAD_AttTypeRec)));
  m_groups.Init(sizeof(CAD_GroupRec), Block(c.Groups, sizeof(CAD_GroupRec)));
  m_lstyles.Init(sizeof(CAD_LStyleStruct), Block(c.LStyles, sizeof(CAD_LStyleStruct)));
  m_colors.Init(sizeof(CAD_ColorStruct), Block(c.Colors, sizeof(CAD_ColorStruct)));
  m_fonts.Init(sizeof(CAD_FontStruct), Block(c.Fonts, sizeof(CAD_FontStruct)));
  m_patterns.Init(sizeof(CAD_PatternStruct), Block(c.Patterns, sizeof(CAD_PatternStruct)));
  m_curGroup = m_curObject = m_curPrim = m_curPoint = -1;
  m_objectPrims = m_primPoints = 0;
  m_chainTail.clear();
  for (std::vector<Alias>& a : m_aliases) a.clear();
  m_decoder.Reset();
  m_dataPos = m_dataEnd = 0;
  // What the last copy noted goes too: a start after a shut-down in the same
  // process would otherwise turn its first link placement by the drawing
  // angle of a copy from the session before.
  m_fileId = m_planId = 0;
  m_angle = 0.0;
}

// Releases the arrays only. Aliases, chain tails and positions keep their values until Init or
// Clear resets them.
void CAD_CopyBuffer::Term() {
  m_sourceIndex.Term();
  m_objects.Term();
  for (std::vector<C_DIMEXT>& blocks : m_valueBlocks) blocks.clear();
  m_prims.Term();
  m_primExts.Term();
  m_points.Term();
  m_objectTypes.Term();
  for (C_DIM& d : m_attTypes) d.Term();
  m_groups.Term();
  m_lstyles.Term();
  m_colors.Term();
  m_fonts.Term();
  m_patterns.Term();
}

// ---------------------------------------------------------------------------
// Filling

LONG CAD_CopyBuffer::Clear(LONG fileId) {
  // The arrays are made on the first copy, with the capacities then in force.
  if (m_objects.Length() == 0) Init();
  // The drawing angle and the plan id are not reset here, so they outlive a Clear; Init does reset
  // them.
  m_fileId = fileId;
  m_curObject = -1;
  m_curPrim = -1;
  m_curGroup = -1;
  m_curPoint = -1;
  m_objectPrims = m_primPoints = 0;
  m_sourceIndex.Clear();
  m_objects.Count(0);
  for (std::vector<C_DIMEXT>& blocks : m_valueBlocks) blocks.clear();
  m_prims.Count(0);
  m_primExts.Count(0);
  m_points.Count(0);
  m_objectTypes.Clear();
  for (C_DIM& d : m_attTypes) d.Clear();
  m_groups.Clear();
  m_lstyles.Clear();
  m_colors.Clear();
  m_fonts.Clear();
  m_patterns.Clear();
  for (std::vector<Alias>& a : m_aliases) a.clear();
  // One entry of -1 stands for the empty chain of object 0 and must agree with the FirstPrim of
  // the blank object added below.
  m_chainTail.assign(1, -1);
  m_groupPos = m_groupObjectPos = m_groupPrimPos = m_objectPos = m_primPos = 0;
  m_primChain = false;
  m_dataPos = m_dataEnd = 0;
  g_copyText[0] = '\0';
  // The blank object 0: the chain of the prims that belong to no object.
  CAD_ObjectRec blank;
  std::memset(&blank, 0, sizeof blank);
  // Zero is a valid prim index, so the zeroed record needs -1 here to mean an empty chain.
  blank.FirstPrim = -1;
  LONG zero = 0;
  cad::Append(m_objects, blank);
  // The blank object gets a source index entry as well, which keeps both lists in step from the
  // start.
  cad::Append(m_sourceIndex, zero);
  m_curObject = 0;
  return 0;
}

// Groups are appended without a check for duplicates, unlike object types, attribute types and
// styles.
LONG CAD_CopyBuffer::AddGroup(const CAD_GroupRec* group) {
  if (!group) return -1;
  LONG at = cad::Append(m_groups, *group);
  if (at >= 0) m_curGroup = at;
  return at;
}

// Creates every block up to the one asked for: block 2 on an empty list makes blocks 0, 1 and 2.
// Adding blocks can move the existing ones, so callers take a reference to a block only after this
// call.
bool CAD_CopyBuffer::Ensure(int kind, LONG block) {
  if (block < 0) return false;
  std::vector<C_DIMEXT>& blocks = m_valueBlocks[KindSlot(kind)];
  const unsigned step = Block(CAD_InitData().AttrValues, sizeof(CAD_AttrRec));
  while (static_cast<LONG>(blocks.size()) <= block) {
    blocks.emplace_back();
    blocks.back().Init(sizeof(CAD_AttrRec), step, 1);
  }
  return true;
}

// Stores a changed copy of the record: the group comes from the argument, and the source's prim
// chain is cut because its indices mean nothing here. After Clear the first object gets index 1.
// Prims for it are added later with the returned index.
LONG CAD_CopyBuffer::AddObject(LONG groupId, const CAD_ObjectRec* object, LONG sourceIndex) {
  if (!object || m_objects.Length() == 0) return -1;
  CAD_ObjectRec o = *object;
  o.GroupId = groupId;
  o.FirstPrim = -1;
  LONG n = m_objects.Count();
  // The source index list runs beside the objects, one entry each.
  if (m_sourceIndex.Count() > n) m_sourceIndex.Count(n);
  if (cad::Append(m_sourceIndex, sourceIndex) < 0) return -1;
  if (cad::Append(m_objects, o) < 0) {
    // Takes back the source index just added, so that a failed object leaves both lists at equal
    // length.
    m_sourceIndex.Count(n);
    return -1;
  }
  // Object 200, for example, makes block 2 of both kinds. Block 0 is not made here but on demand,
  // by AddAttribute or CopyAttrBlock.
  if (n % kValuesPerBlock == 0) {
    Ensure(1, n / kValuesPerBlock);
    Ensure(2, n / kValuesPerBlock);
  }
  if (static_cast<LONG>(m_chainTail.size()) <= n) m_chainTail.resize(static_cast<size_t>(n) + 1, -1);
  m_chainTail[static_cast<size_t>(n)] = -1;
  m_curObject = n;
  m_objectPrims = 0;
  return n;
}

// Index 250 files its value in block 2. Values of all objects in a block are appended one after
// another in call order, with no division by object. Index 0 is refused because it is the
// placeholder, and success is 0, not a position.
LONG CAD_CopyBuffer::AddAttribute(LONG objectIndex, int kind, const CAD_AttrRec* value) {
  if (!value || objectIndex < 1) return -1;
  LONG b = objectIndex / kValuesPerBlock;
  if (!Ensure(kind, b)) return -1;
  return cad::Append(m_valueBlocks[KindSlot(kind)][static_cast<size_t>(b)], *value) < 0 ? -1 : 0;
}

// Copies a whole block to the same block number, so the values can still be found by source index.
// Unlike the Add functions it answers 1 for success and 0 for failure.
LONG CAD_CopyBuffer::CopyAttrBlock(int kind, LONG block, C_DIMEXT* source) {
  if (!source || !Ensure(kind, block)) return 0;
  C_DIMEXT& to = m_valueBlocks[KindSlot(kind)][static_cast<size_t>(block)];
  to.Init(sizeof(CAD_AttrRec), Block(CAD_InitData().AttrValues, sizeof(CAD_AttrRec)), 1);
  // A source with another record size cannot be copied record by record; it counts as success only
  // when it holds nothing.
  if (source->Length() != sizeof(CAD_AttrRec)) return source->Count() == 0 ? 1 : 0;
  for (LONG i = 0; i < source->Count(); ++i) {
    CAD_AttrRec a;
    if (!cad::Get(*source, i, a) || cad::Append(to, a) < 0) return 0;
  }
  return 1;
}

// Appends to an owner's chain without walking it, thanks to the remembered tail. If object 1
// receives prims 4 and 7, the first call sets its FirstPrim to 4 and the second sets prim 4's Next
// to 7. The new prim must already have Next at -1, which AddPrim sees to.
void CAD_CopyBuffer::Chain(LONG owner, LONG index) {
  if (owner < 0) owner = 0;
  if (static_cast<LONG>(m_chainTail.size()) <= owner) m_chainTail.resize(static_cast<size_t>(owner) + 1, -1);
  LONG& tail = m_chainTail[static_cast<size_t>(owner)];
  if (tail >= 0) {
    CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, tail);
    if (p) p->Next = index;
  } else {
    CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, owner);
    if (o) o->FirstPrim = index;
  }
  tail = index;
}

// Takes the caller's drawing properties but rebuilds everything that ties the prim to its source:
// flags, owner, chain link and point run. A null ext stores a zeroed extension, so the extension
// table always has an entry for the prim.
LONG CAD_CopyBuffer::AddPrim(LONG groupId, LONG objectIndex, const CAD_PrimRec* prim, const CAD_PrimExtRec* ext) {
  if (!prim || m_objects.Length() == 0) return -1;
  CAD_PrimRec p = *prim;
  CAD_PrimExtRec e{};
  if (ext) e = *ext;
  // The copy must not inherit these marks from the source. The complement is computed as int,
  // hence the cast back to 16 bits.
  p.Flags &= static_cast<uint16_t>(~(PRIM_SELECT | PRIM_OBJECT | PRIM_ORIGIN | PRIM_LINK));
  if (groupId != 0) {
    p.Flags |= PRIM_GROUP;
    p.Owner = groupId;
  } else {
    p.Flags &= static_cast<uint16_t>(~PRIM_GROUP);
    p.Owner = 0;
  }
  // An object index replaces the group id as owner. Owner stays 0 only for a prim with neither,
  // which is how NextPrim recognises loose prims.
  if (objectIndex != 0) p.Owner = objectIndex;
  p.Next = -1;
  // -1 marks a prim without points; the first AddPoint puts the real start here.
  p.PointStart = -1;
  p.PointCount = 0;
  LONG n = m_prims.Count();
  // A prim and its extension share one index, so surplus extensions are cut before adding and a
  // failed extension takes its prim back out.
  if (m_primExts.Count() > n) m_primExts.Count(n);
  if (cad::Append(m_prims, p) < 0) return -1;
  if (cad::Append(m_primExts, e) < 0) {
    m_prims.Count(n);
    return -1;
  }
  // A prim of an object follows that object's prims; every other prim the
  // prims that belong to no object.
  Chain(objectIndex > 0 && objectIndex < m_objects.Count() ? objectIndex : 0, n);
  ++m_objectPrims;
  m_curPrim = n;
  // Makes the next AddPoint open a new run for this prim.
  m_primPoints = 0;
  return n;
}

// Points go to the prim added last, and a prim stores only a start and a count. All points of one
// prim must therefore be added before the next AddPrim. With 12 points in the buffer, three calls
// for a new prim give PointStart 12 and PointCount 3.
LONG CAD_CopyBuffer::AddPoint(const CAD_PointRec* point) {
  if (!point) return -1;
  CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, m_curPrim);
  if (!p) return -1;
  LONG at = cad::Append(m_points, *point);
  if (at < 0) return -1;
  p = cad::At<CAD_PrimRec>(m_prims, m_curPrim);
  if (m_primPoints == 0 || p->PointStart < 0) p->PointStart = at;
  ++p->PointCount;
  ++m_primPoints;
  m_curPoint = at;
  return at;
}

// The first record with a given Id stays; a later one with the same Id is not stored, and its
// caller gets the existing index.
LONG CAD_CopyBuffer::AddObjectType(const CAD_ObjectTypeRec* type) {
  if (!type) return -1;
  for (LONG i = 0; i < m_objectTypes.Count(); ++i) {
    const CAD_ObjectTypeRec* t = cad::At<CAD_ObjectTypeRec>(m_objectTypes, i);
    if (t && t->Id == type->Id) return i;
  }
  return cad::Append(m_objectTypes, *type);
}

LONG CAD_CopyBuffer::AddAttType(int kind, const CAD_AttTypeRec* type) {
  if (!type) return -1;
  C_DIM& d = m_attTypes[KindSlot(kind)];
  for (LONG i = 0; i < d.Count(); ++i) {
    const CAD_AttTypeRec* t = cad::At<CAD_AttTypeRec>(d, i);
    // A type number alone is not unique, so TypeId and No must both match for the record to count
    // as present.
    if (t && t->TypeId == type->TypeId && t->No == type->No) return i;
  }
  return cad::Append(d, *type);
}

// The alias list numbers are 0 line styles, 1 fonts, 2 colours and 3 patterns. The matching
// getters must use the same numbers.
int16_t CAD_CopyBuffer::AddLStyle(const CAD_LStyleStruct* style) { return AddStyle(m_lstyles, m_aliases[0], style); }
int16_t CAD_CopyBuffer::AddFont(const CAD_FontStruct* font) { return AddStyle(m_fonts, m_aliases[1], font); }
int16_t CAD_CopyBuffer::AddColor(const CAD_ColorStruct* color) { return AddStyle(m_colors, m_aliases[2], color); }
int16_t CAD_CopyBuffer::AddPattern(const CAD_PatternStruct* pattern) {
  return AddStyle(m_patterns, m_aliases[3], pattern);
}

// ---------------------------------------------------------------------------
// Reading

LONG CAD_CopyBuffer::GetObject(CAD_ObjectRec* out, LONG index) {
  CAD_ObjectRec o;
  // Object 0 is the placeholder, never an object.
  if (!out || index < 1 || !cad::Get(m_objects, index, o)) return -1;
  // The marks are cleared in the copy handed out, not in the stored record; prims lose theirs
  // already in AddPrim.
  o.Flags &= static_cast<uint16_t>(~(OBJECT_SELECT | OBJECT_ORIGIN | OBJECT_LINK));
  *out = o;
  return 0;
}

// Turns a buffer index back into the object's index in the source project, the one the attribute
// getters expect. Index 0 is accepted and gives the placeholder's 0.
LONG CAD_CopyBuffer::GetObjectIndex(LONG index) {
  LONG v;
  if (index < 0 || index >= m_objects.Count() || !cad::Get(m_sourceIndex, index, v)) return -1;
  return v;
}

// The position counts through the whole block, not through one object's values. Source index 250
// reads block 2, so a caller runs from 0 to CountAttribute - 1 and picks out the values of its
// object.
LONG CAD_CopyBuffer::GetAttribute(LONG sourceIndex, int kind, CAD_AttrRec* out, LONG position) {
  if (!out || sourceIndex < 0) return -1;
  const std::vector<C_DIMEXT>& blocks = m_valueBlocks[KindSlot(kind)];
  size_t b = static_cast<size_t>(sourceIndex / kValuesPerBlock);
  if (b >= blocks.size()) return -1;
  return cad::Get(const_cast<C_DIMEXT&>(blocks[b]), position, *out) ? 0 : -1;
}

// Counts the values of the whole block of 100 source objects that holds this index, and gives 0
// when the block does not exist.
LONG CAD_CopyBuffer::CountAttribute(LONG sourceIndex, int kind) {
  if (sourceIndex < 0) return 0;
  const std::vector<C_DIMEXT>& blocks = m_valueBlocks[KindSlot(kind)];
  size_t b = static_cast<size_t>(sourceIndex / kValuesPerBlock);
  return b < blocks.size() ? blocks[b].Count() : 0;
}

// Also returns prims marked PRIM_DELETE, which NextObjectPrim skips.
LONG CAD_CopyBuffer::GetPrim(CAD_PrimRec* out, LONG index) { return out && cad::Get(m_prims, index, *out) ? 0 : -1; }

LONG CAD_CopyBuffer::GetPrimExt(CAD_PrimExtRec* out, LONG index) {
  return out && cad::Get(m_primExts, index, *out) ? 0 : -1;
}

// Takes a position in the group table, not a group id.
LONG CAD_CopyBuffer::GetGroupAt(CAD_GroupRec* out, LONG index) {
  return out && cad::Get(m_groups, index, *out) ? 0 : -1;
}

LONG CAD_CopyBuffer::GetPoint(CAD_PointRec* out, LONG index) { return out && cad::Get(m_points, index, *out) ? 0 : -1; }

LONG CAD_CopyBuffer::GetObjectType(int16_t id, CAD_ObjectTypeRec* out) {
  for (LONG i = 0; i < m_objectTypes.Count(); ++i) {
    const CAD_ObjectTypeRec* t = cad::At<CAD_ObjectTypeRec>(m_objectTypes, i);
    if (t && t->Id == id) {
      if (out) *out = *t;
      return 0;
    }
  }
  return -1;
}

LONG CAD_CopyBuffer::GetAttType(int kind, int16_t typeId, int16_t number, CAD_AttTypeRec* out) {
  C_DIM& d = m_attTypes[KindSlot(kind)];
  for (LONG i = 0; i < d.Count(); ++i) {
    const CAD_AttTypeRec* t = cad::At<CAD_AttTypeRec>(d, i);
    if (t && t->TypeId == typeId && t->No == number) {
      if (out) *out = *t;
      return 0;
    }
  }
  return -1;
}

LONG CAD_CopyBuffer::GetLStyle(int16_t id, CAD_LStyleStruct* out) { return GetStyle(m_lstyles, m_aliases[0], id, out); }
LONG CAD_CopyBuffer::GetFont(int16_t id, CAD_FontStruct* out) { return GetStyle(m_fonts, m_aliases[1], id, out); }
LONG CAD_CopyBuffer::GetColor(int16_t id, CAD_ColorStruct* out) { return GetStyle(m_colors, m_aliases[2], id, out); }
LONG CAD_CopyBuffer::GetPattern(int16_t id, CAD_PatternStruct* out) {
  return GetStyle(m_patterns, m_aliases[3], id, out);
}

LONG CAD_CopyBuffer::CountObject() const {
  // Leaves out the placeholder. With no records at all the difference is -1, which the next line
  // turns into 0.
  LONG n = m_objects.Count() - 1;
  return n > 0 ? n : 0;
}

// Gives a count only when the buffer holds no objects: five loose prims answer 5, but five prims
// beside one object answer 0.
LONG CAD_CopyBuffer::CountPrim() const { return CountObject() == 0 ? m_prims.Count() : 0; }

LONG CAD_CopyBuffer::CountAttType(int kind) const { return m_attTypes[KindSlot(kind)].Count(); }

// ---------------------------------------------------------------------------
// Iterators

LONG CAD_CopyBuffer::StartGroup() {
  // Returns the number of groups, where the other Start functions return just a status.
  m_groupPos = 0;
  return m_groups.Count();
}

// Returns the group's id rather than its index, ready for StartGroupObject and StartGroupPrim.
LONG CAD_CopyBuffer::NextGroup() {
  CAD_GroupRec g;
  if (!cad::Get(m_groups, m_groupPos, g)) return -1;
  ++m_groupPos;
  return g.Id;
}

LONG CAD_CopyBuffer::StartGroupObject(LONG groupId) {
  // Starts behind the placeholder object.
  m_groupObjectPos = 1;
  m_groupObjectId = groupId;
  return 0;
}

LONG CAD_CopyBuffer::NextGroupObject() {
  for (; m_groupObjectPos < m_objects.Count(); ++m_groupObjectPos) {
    const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, m_groupObjectPos);
    // The position is advanced in the return itself, because returning skips the loop's own
    // increment and the same object would come again.
    if (o && o->GroupId == m_groupObjectId) return m_groupObjectPos++;
  }
  return -1;
}

LONG CAD_CopyBuffer::StartGroupPrim(LONG groupId) {
  m_groupPrimPos = 0;
  m_groupPrimId = groupId;
  return 0;
}

LONG CAD_CopyBuffer::NextGroupPrim() {
  for (; m_groupPrimPos < m_prims.Count(); ++m_groupPrimPos) {
    const CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, m_groupPrimPos);
    // Owner can hold a group id or an object index, so the flag is tested along with the number.
    if (p && (p->Flags & PRIM_GROUP) && p->Owner == m_groupPrimId) return m_groupPrimPos++;
  }
  return -1;
}

LONG CAD_CopyBuffer::StartObject() {
  m_objectPos = 1;
  return 0;
}

LONG CAD_CopyBuffer::NextObject() {
  for (; m_objectPos < m_objects.Count(); ++m_objectPos) {
    const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, m_objectPos);
    // Objects inside a group are left to NextGroupObject.
    if (o && o->GroupId == 0) return m_objectPos++;
  }
  return -1;
}

// Index 0 is allowed and walks the prims that belong to no object. An unknown index leaves an
// ended position, so a following NextObjectPrim returns -1 at once.
LONG CAD_CopyBuffer::StartObjectPrim(LONG objectIndex) {
  const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, objectIndex);
  if (!o) {
    m_primPos = -1;
    m_primChain = true;
    return -1;
  }
  m_primPos = o->FirstPrim;
  m_primChain = true;
  return 0;
}

LONG CAD_CopyBuffer::NextObjectPrim() {
  if (!m_primChain) return -1;
  // A chain never visits more records than the table holds.
  for (LONG steps = 0; m_primPos >= 0 && steps <= m_prims.Count(); ++steps) {
    const CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, m_primPos);
    if (!p) break;
    LONG at = m_primPos;
    // Moves on before the delete test, so that a deleted prim is stepped over and not met again.
    m_primPos = p->Next;
    if (!(p->Flags & PRIM_DELETE)) return at;
  }
  m_primPos = -1;
  return -1;
}

LONG CAD_CopyBuffer::StartPrim() {
  // Shares its position with StartObjectPrim, so starting one pass ends the other; the flag makes
  // the wrong Next function return -1.
  m_primPos = 0;
  m_primChain = false;
  return 0;
}

LONG CAD_CopyBuffer::NextPrim() {
  if (m_primChain || m_primPos < 0) return -1;
  for (; m_primPos < m_prims.Count(); ++m_primPos) {
    const CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, m_primPos);
    // Yields loose prims only, as group and object prims have a nonzero owner.
    if (p && p->Owner == 0) return m_primPos++;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Decoding

LONG CAD_CopyDecode(CAD_CopyBuffer::Decoder& s, const CAD_PointRec& rec, double* out, char* text,
                    CAD_CopySpline* spline) {
  const uint32_t role = rec.Code & ~POINT_KIND_MASK;
  const bool isText = (rec.Code & STRING_DATA) != 0 || role == TEXT_DATA || role == TEXT_END;
  // A text piece carries characters instead of coordinates, so X and Y are not used for it.
  const double a = isText ? 0.0 : rec.X;
  const double b = isText ? 0.0 : rec.Y;
  double* e = s.e;
  LONG kind = 0;
  // Draws from the pen to the new point and leaves the pen there. A move to (0,0) with lines to
  // (10,0) and (10,5) gives the segments 0,0,10,0 and 10,0,10,5.
  auto segment = [&](LONG k) {
    e[0] = s.pen[0];
    e[1] = s.pen[1];
    e[2] = a;
    e[3] = b;
    s.pen[0] = a;
    s.pen[1] = b;
    kind = k;
  };
  // Values gather in the state over several records, and only a role that completes an element
  // sets kind. For a circle, CENTER_POINT fills e[0] and e[1] and returns 0, then CIRCLE_RADIUS
  // fills e[2] and returns 4. The same state must therefore be passed for all records of a prim,
  // in order.
  switch (role) {
    case POINT_MOVE:
    case RAY_START:
    case SUNPO_START:
      s.pen[0] = a;
      s.pen[1] = b;
      break;
    case POINT_LINE: segment(2); break;
    case POINT_WLINE: segment(3); break;
    case SUNPO_END: segment(8); break;
    case RAY_END: segment(15); break;
    case POINT_POINT:
      e[0] = a;
      e[1] = b;
      kind = 9;
      break;
    case CENTER_POINT:
      e[0] = a;
      e[1] = b;
      break;
    case CIRCLE_RADIUS:
      e[2] = a;
      kind = 4;
      break;
    case RADIUS_DATA:
      e[2] = a;
      e[5] = b;
      break;
    case ARC_ANGLE:
      e[3] = a;
      e[4] = b;
      kind = 5;
      break;
    case TEXT_ORIGIN:
      e[0] = a;
      e[1] = b;
      // Each text starts over at the front of the buffer, so an earlier text is overwritten.
      s.textLength = 0;
      if (text) text[0] = '\0';
      break;
    case TEXT_ROTATION:
      e[2] = a;
      e[5] = b;
      break;
    case TEXT_RECT_SIZE:
      e[3] = a;
      e[4] = b;
      break;
    case TEXT_DATA:
    case TEXT_END:
      if (text) {
        // The piece's characters; a short last piece ends at its NUL.
        LONG n = 0;
        while (n < 16 && rec.Text[n]) ++n;
        // Keeps one place for the NUL. With 31990 characters stored, a full piece of 16 is cut to
        // 32000 - 1 - 31990 = 9.
        if (n > CAD_COPY_TEXT_SIZE - 1 - s.textLength) n = CAD_COPY_TEXT_SIZE - 1 - s.textLength;
        if (n > 0) std::memcpy(text + s.textLength, rec.Text, static_cast<size_t>(n));
        s.textLength += n;
        text[s.textLength] = '\0';
      }
      if (role == TEXT_END) kind = 7;
      break;
    case ELLIPSE_VECTOR:
      e[2] = a;
      e[3] = b;
      break;
    case ELLARC_ANGLE:
      e[4] = a;
      e[5] = b;
      break;
    case ELLIPSE_ECCENT:
      e[4] = a;
      kind = 10;
      break;
    case ELLARC_ECCENT:
      // The elliptic arc uses e[6] because e[4] and e[5] already hold its angles; the full ellipse
      // has no angles and uses e[4].
      e[6] = a;
      kind = 11;
      break;
    case POINT_SPLINE_S:
    case POINT_SPLINE_C:
    case POINT_SPLINE_E:
      if (spline) {
        // A start point drops the points of any earlier spline, so the lists hold one complete
        // spline when kind 12 is returned.
        if (role == POINT_SPLINE_S) {
          spline->xs.clear();
          spline->ys.clear();
        }
        spline->xs.push_back(a);
        spline->ys.push_back(b);
      }
      e[0] = a;
      e[1] = b;
      kind = role == POINT_SPLINE_S ? 13 : role == POINT_SPLINE_C ? 14 : 12;
      break;
    default: break;
  }
  // The output is written only when an element is complete, and it then receives all seven values,
  // including ones this kind did not set.
  if (kind && out) std::memcpy(out, e, sizeof s.e);
  return kind;
}

LONG CAD_CopyBuffer::StartPrimData(LONG primIndex) {
  m_decoder.Reset();
  CAD_PrimRec p;
  if (!cad::Get(m_prims, primIndex, p)) {
    m_dataPos = m_dataEnd = 0;
    return -1;
  }
  m_dataPos = p.PointStart < 0 ? 0 : p.PointStart;
  m_dataEnd = p.PointStart < 0 ? 0 : p.PointStart + p.PointCount;
  // Keeps the run inside the point table even if the stored count reaches beyond it.
  if (m_dataEnd > m_points.Count()) m_dataEnd = m_points.Count();
  return 0;
}

// Records that complete nothing are consumed silently, so one call may read several. Spline points
// arrive one by one as kinds 13, 14 and 12, since no list is collected here.
LONG CAD_CopyBuffer::NextPrimData(double* out) {
  while (m_dataPos < m_dataEnd) {
    CAD_PointRec rec;
    if (!cad::Get(m_points, m_dataPos++, rec)) break;
    LONG kind = CAD_CopyDecode(m_decoder, rec, out, g_copyText, nullptr);
    if (kind) return kind;
  }
  return 0;
}

// The buffer is shared by all passes, so the text should be taken right after kind 7, before
// another text is decoded.
const char* CAD_CopyBuffer::GetPrimText() const { return g_copyText; }

// ---------------------------------------------------------------------------
// Extents

template <class Fn>
void CAD_CopyBuffer::WalkElements(LONG primIndex, Fn fn) {
  CAD_PrimRec p;
  if (!cad::Get(m_prims, primIndex, p) || p.PointStart < 0) return;
  // A private decoder state lets extents be measured in the middle of a StartPrimData pass; the
  // null text pointer likewise leaves the shared text untouched.
  Decoder state;
  CAD_CopySpline spline;
  double e[CAD_COPY_ELEMENT_VALUES];
  LONG end = p.PointStart + p.PointCount;
  if (end > m_points.Count()) end = m_points.Count();
  for (LONG i = p.PointStart; i < end; ++i) {
    CAD_PointRec rec;
    if (!cad::Get(m_points, i, rec)) break;
    LONG kind = CAD_CopyDecode(state, rec, e, nullptr, &spline);
    if (kind) fn(kind, e, spline);
  }
}

namespace {

// Widens the box by one element of the measured kinds; false for the others.
bool Widen(LONG kind, const double* e, const CAD_CopySpline& spline, double* box, bool all) {
  switch (kind) {
    case 2: PRJ_ExtendRectSegment(e, box, 0); return true;
    case 3:
    case 8:
      // Wide segments, dimension lines and points count for the whole buffer's extents but not for
      // those of a single object.
      if (!all) return false;
      PRJ_ExtendRectSegment(e, box, 0);
      return true;
    case 4: PRJ_ExtendRectCircle(e, box, 0); return true;
    case 5: PRJ_ExtendRectArc(e, box, 0); return true;
    case 7: PRJ_ExtendRectRotated(e, box, 0); return true;
    case 9:
      if (!all) return false;
      PRJ_ExtendRectPoint(e, box, 0);
      return true;
    case 10:
    case 11:
    case 12: {
      GRP_Element g;
      g.kind = static_cast<int>(kind);
      std::memcpy(g.v, e, sizeof g.v);
      // A spline is measured once, at its end point, from all collected points; its kinds 13 and
      // 14 fall through to the default.
      if (kind == 12) {
        g.xs = spline.xs;
        g.ys = spline.ys;
      }
      GRP_Box b;
      GRP_ExtendBox(g, b);
      // A minimum above the maximum means the element gave no extent, so the caller's box stays as
      // it was.
      if (b.xmin > b.xmax) return false;
      double corners[2][2] = {{b.xmin, b.ymin}, {b.xmax, b.ymax}};
      PRJ_ExtendRectPoint(corners[0], box, 0);
      PRJ_ExtendRectPoint(corners[1], box, 0);
      return true;
    }
    default: return false;
  }
}

// Without a measured element it returns -1 and leaves the outputs untouched. Null outputs are
// skipped. A box of 10, 20, 30, 60 has its centre at 20, 40.
LONG WriteBox(const double* box, bool any, double* cx, double* cy, double* x1, double* y1, double* x2, double* y2) {
  if (!any) return -1;
  if (x1) *x1 = box[0];
  if (y1) *y1 = box[1];
  if (x2) *x2 = box[2];
  if (y2) *y2 = box[3];
  if (cx) *cx = (box[0] + box[2]) / 2;
  if (cy) *cy = (box[1] + box[3]) / 2;
  return 0;
}

}  // namespace

LONG CAD_CopyBuffer::GetCenterRect(double* cx, double* cy, double* x1, double* y1, double* x2, double* y2) {
  // The box starts inside out, so the first element measured replaces the starting limits.
  double box[4] = {1e10, 1e10, -1e10, -1e10};
  bool any = false;
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    const CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, i);
    if (!p || (p->Flags & PRIM_DELETE)) continue;
    // Widen stands before the || on purpose: with any first, short-circuiting would skip every
    // element after the first success.
    WalkElements(
        i, [&](LONG kind, const double* e, const CAD_CopySpline& s) { any = Widen(kind, e, s, box, true) || any; });
  }
  return WriteBox(box, any, cx, cy, x1, y1, x2, y2);
}

// Follows the object's chain with a local index, so a running StartObjectPrim pass is not
// disturbed. Index 0 measures the prims without an object.
LONG CAD_CopyBuffer::GetObjectCenterRect(LONG objectIndex, double* cx, double* cy, double* x1, double* y1, double* x2,
                                         double* y2) {
  const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, objectIndex);
  if (!o) return -1;
  double box[4] = {1e10, 1e10, -1e10, -1e10};
  bool any = false;
  LONG k = o->FirstPrim;
  // The step limit ends the walk even if the links formed a loop.
  for (LONG steps = 0; k >= 0 && steps <= m_prims.Count(); ++steps) {
    const CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, k);
    if (!p) break;
    LONG next = p->Next;
    if (!(p->Flags & PRIM_DELETE)) {
      WalkElements(
          k, [&](LONG kind, const double* e, const CAD_CopySpline& s) { any = Widen(kind, e, s, box, false) || any; });
    }
    k = next;
  }
  return WriteBox(box, any, cx, cy, x1, y1, x2, y2);
}
