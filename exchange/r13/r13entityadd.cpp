// Entities and blocks that callers add to an R13 drawing, and entities they
// change, through the interface records.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13header.h"
#include "exchange/r13/r13tables.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"

namespace {

// These are reported through SetError; the methods themselves return KDW_FAIL or 0, so a caller
// learns the reason only from the drawing's error.
enum : short { kErrBadIndex = -415, kErrBadType = -426 };

// The DXF names of the interface's type codes, for the entity classes.
const char* TypeName(short type) {
  // A null result also decides what callers may touch: MakeForType refuses to add such a type, and
  // CopyFromRecord refuses to change an entity that has it.
  switch (type) {
    case 1: return "LINE";
    case 2: return "POINT";
    case 3: return "CIRCLE";
    case 4: return "SHAPE";
    case 7: return "TEXT";
    case 8: return "ARC";
    case 9: return "TRACE";
    case 11: return "SOLID";
    case 14: return "INSERT";
    case 15: return "ATTDEF";
    case 16: return "ATTRIB";
    case 17: return "SEQEND";
    case 19: return "POLYLINE";
    case 20: return "VERTEX";
    case 22: return "3DFACE";
    case 23: return "DIMENSION";
    case 35: return "ELLIPSE";
    case 36: return "SPLINE";
    case 37: return "REGION";
    case 38: return "3DSOLID";
    case 39: return "BODY";
    case 40: return "RAY";
    case 41: return "XLINE";
    case 44: return "MTEXT";
    case 45: return "LEADER";
    case 46: return "TOLERANCE";
    case 47: return "MLINE";
    case 500: return "OLE2FRAME";
    // BLOCK and ENDBLK come from the block operations, VIEWPORT only from
    // a read. (Each class's SetRecord copies the texts and arrays the
    // caller's record points at.)
    default: return nullptr;
  }
}

// The entity object of a caller's type code, or null (-426).
CR13Entity* MakeForType(short type, CR13Drawing* d) {
  const char* name = TypeName(type);
  if (!name) return nullptr;
  short dwgType = 0;
  int known = 0;
  CR13Entity* e = KDW_MakeR13Entity(name, d, &dwgType, &known);
  // The factory's type number has to be kept, because DwgObjectType chooses among the INSERT,
  // POLYLINE and VERTEX variants by m_dwgType when the entity is written.
  if (e) e->m_dwgType = dwgType;
  return e;
}

// The copy belongs to the caller, who frees it with delete[]. A null source or a size of 0 or less
// gives null, so the size stored beside it must then be 0.
unsigned char* CopyBytes(const unsigned char* from, int16_t n) {
  if (!from || n <= 0) return nullptr;
  auto* to = new unsigned char[size_t(n)];
  std::memcpy(to, from, size_t(n));
  return to;
}

// Null and empty text give 0, which never raises the maximum that Highest keeps, so objects
// without a handle need no test of their own.
uint32_t HandleOf(const char* text) {
  uint32_t v = 0;
  if (text && text[0]) KDW_ParseHandle(text, &v);
  return v;
}

void Highest(uint32_t* top, const char* text) {
  const uint32_t v = HandleOf(text);
  if (v > *top) *top = v;
}

void HighestInList(uint32_t* top, CR13EntityList* list) {
  for (int i = 0; list && i < list->GetCount(); ++i) Highest(top, list->GetAt(i)->GetHandle());
}

// An ENDBLK is held either by the block entity or at the end of the entity list, depending on the
// kind of drawing, so both places are scanned.
void HighestInBlock(uint32_t* top, CR13Block* b) {
  if (!b) return;
  Highest(top, b->GetBlockEntity()->GetHandle());
  if (b->GetBlockEntity()->GetEndblk()) Highest(top, b->GetBlockEntity()->GetEndblk()->GetHandle());
  HighestInList(top, b->GetEntityList());
}

}  // namespace

// ---- Handles ----------------------------------------------------------------------

void CR13Drawing::RaiseSeedAboveHandles() {
  // The scan runs over the whole drawing, so once it has seen everything the flag makes later
  // calls return at once. Without a header there is no seed to raise.
  if (m_seedChecked || !m_header) return;
  // Until a DXF's blocks and entities are read (a table add may come
  // first) their handles are not known: the check is made again then.
  m_seedChecked = !(IsAsciiDxf() || IsBinaryDxf()) || m_restLoaded;
  uint32_t top = 0;
  for (const auto& t : m_tables) {
    if (!t) continue;
    Highest(&top, t->m_dxfHandle.c_str());
    Highest(&top, t->m_control.handle.c_str());
    for (int i = 0; i < t->GetCount(); ++i) Highest(&top, t->GetRecordAt(i)->GetHandle());
  }
  for (const auto& r : m_spaceRecords)
    if (r) Highest(&top, r->GetHandle());
  for (int i = 0; i < m_keptObjects.GetCount(); ++i) top = std::max(top, uint32_t(m_keptObjects.GetAt(i).key));
  HighestInBlock(&top, m_modelSpace.get());
  HighestInBlock(&top, m_paperSpace.get());
  for (int i = 0; i < m_blocks->GetCount(); ++i) HighestInBlock(&top, m_blocks->GetAt(short(i)));
  HighestInList(&top, m_entities.get());
  // The handles are compared as numbers, not as text. With 1F and 2A in use the top is 2A: a seed
  // of 30 stays, while a seed of 2A or lower becomes 2b.
  if (HandleOf(m_header->GetHandSeed()) > top) return;
  char seed[16];
  crt_snprintf(seed, sizeof seed, "%x", top + 1);
  m_header->SetHandSeed(seed);
}

// Fills in only the handles and space objects that are absent, so a second call gives out nothing
// new. The seed check comes first because each new handle is the seed itself, and a seed too low
// would repeat a handle already in use.
void CR13Drawing::GiveDxfOutputHandles() {
  RaiseSeedAboveHandles();
  auto next = [this]() {
    // The text is copied before NextHandle moves the seed on, so the caller gets the old value and
    // the seed is again unused.
    std::string h = m_header->GetHandSeed();
    m_header->NextHandle();
    return h;
  };
  // A table whose file gave its header no handle (a DWG's has its control
  // object's).
  const bool fromDxf = IsAsciiDxf() || IsBinaryDxf();
  for (short type : {65, 57, 51, 53, 61, 63, 67, 69, 49}) {
    CR13SymbolTable* t = GetTable(type);
    std::string& h = fromDxf ? t->m_dxfHandle : t->m_control.handle;
    if (h.empty()) h = next();
  }
  // The space blocks' records, which a file without BLOCK_RECORD lacks.
  for (int paper = 0; paper < 2; ++paper) {
    if (m_spaceRecords[paper]) continue;
    auto* r = new CR13BlockRecord(this);
    r->SetName(paper ? "*PAPER_SPACE" : "*MODEL_SPACE");
    r->SetHandle(next().c_str());
    m_spaceRecords[paper].reset(r);
  }
  // The space blocks themselves, BLOCK and ENDBLK, when the input had none.
  for (int paper = 0; paper < 2; ++paper) {
    std::unique_ptr<CR13Block>& space = paper ? m_paperSpace : m_modelSpace;
    if (space) continue;
    space = std::make_unique<CR13Block>(this);
    CDB_STARTBLOCK_ENTITY_type& b = space->GetBlockEntity()->Record().block;
    b.name = KDW_StrDup(paper ? "*PAPER_SPACE" : "*MODEL_SPACE");
    // BLOCK and ENDBLK each draw a handle of their own, in that order, after the handles given to
    // the tables and space records above.
    b.handle = KDW_StrDup(next().c_str());
    b.paperspace = short(paper);
    auto* end = new CR13EntEndblk(this);
    end->TakeHandleText(next().c_str());
    end->Record().common.paperspace = short(paper);
    // Where each kind of drawing keeps a space's ENDBLK.
    if (fromDxf)
      space->GetEntityList()->Add(end);
    else
      space->GetBlockEntity()->SetEndblk(end);
  }
  // Entities read without a handle (a DXF may leave group 5 out): a reader
  // of the output needs one on every entity.
  auto give = [&](CR13EntityList* list) {
    // A null handle and an empty one both count as absent; an entity that has a handle keeps it,
    // since other objects may refer to it.
    for (int i = 0; list && i < list->GetCount(); ++i)
      if (CR13Entity* e = list->GetAt(i))
        if (!e->GetHandle() || !e->GetHandle()[0]) e->TakeHandleText(next().c_str());
  };
  give(m_entities.get());
  for (CR13Block* space : {m_modelSpace.get(), m_paperSpace.get()})
    if (space) give(space->GetEntityList());
  for (int i = 0; i < m_blocks->GetCount(); ++i)
    if (CR13Block* b = m_blocks->GetAt(short(i))) give(b->GetEntityList());
}

// ---- Entities ---------------------------------------------------------------------

int CR13Entity::CopyFromRecord(const CDB_ENTITY* in) {
  // Overwrites the entity in place with the caller's record while its type, handle and position in
  // the list stay. Returns 1 when done and 0 when refused.
  if (!in) return 0;
  const short type = m_record.common.type;
  if (!TypeName(type)) {
    // A record with texts of its own is not copied whole here.
    m_drawing->SetError(kErrBadType);
    return 0;
  }
  CDB_ENTITY before;
  std::memcpy(static_cast<void*>(&before), &m_record, m_recordBytes);
  // The handle texts are copied out because linking may replace them. The two flags beside them
  // remember null, which a std::string cannot tell from empty, so that a refusal restores exactly
  // what was there.
  const std::string layer = m_layerHandle ? m_layerHandle : "", ltype = m_ltypeHandle ? m_ltypeHandle : "";
  const bool hadLayer = m_layerHandle != nullptr, hadLtype = m_ltypeHandle != nullptr;
  // The smaller of the two sizes is copied, so neither the type's record nor this entity's storage
  // is overrun.
  std::memcpy(static_cast<void*>(&m_record), in, std::min(KDW_EntityRecordSize(type), size_t(m_recordBytes)));
  // The caller's type code and handle pointer came in with the copy and are put back at once. A
  // record marked as a CIRCLE given for a LINE leaves the entity a LINE, with its fields read as a
  // LINE's.
  m_record.common.type = type;
  m_record.common.handle = before.common.handle;
  if (LinkLayerAndLtype() != 0) {
    // Refused: the entity as it was.
    std::memcpy(static_cast<void*>(&m_record), &before, m_recordBytes);
    m_layerHandle.Set(hadLayer ? layer.c_str() : nullptr);
    m_ltypeHandle.Set(hadLtype ? ltype.c_str() : nullptr);
    return 0;
  }
  delete[] m_ownEed;
  m_ownEed = CopyBytes(in->common.eed, in->common.eed_size);
  m_record.common.eed = m_ownEed;
  m_record.common.eed_size = m_ownEed ? in->common.eed_size : int16_t(0);
  m_resolved = false;
  return 1;
}

// Adds a copy of the record at the end of the list, before a closing ENDBLK, and sets the links
// between neighbours that a run of vertices or attributes needs. Returns 0, or KDW_FAIL with the
// list unchanged.
short CR13EntityList::AddFromRecord(const CDB_ENTITY* record, CR13TableRecord* blockRecord) {
  CR13Drawing* d = m_drawing;
  if (!record || !d) return KDW_FAIL;
  d->SetError(0);
  if (d->CheckEntitySequence(const_cast<CDB_ENTITY*>(record)) != 0) return KDW_FAIL;
  const short type = record->common.type;
  // A run goes on in the list that opened it.
  if ((type == CDB_VERTEX || type == CDB_ATTRIB || type == CDB_SEQEND) && !m_openOwner) {
    d->SetError(KDW_ERR_SEQUENCE);
    return KDW_FAIL;
  }
  std::unique_ptr<CR13Entity> e(MakeForType(type, d));
  if (!e) {
    d->SetError(kErrBadType);
    return KDW_FAIL;
  }
  const bool owner = type == CDB_POLYLINE || type == CDB_INSERT;
  // Without a block record the owner is one of the two spaces, chosen by the record's own
  // paperspace flag.
  if (!blockRecord) blockRecord = d->GetSpaceRecord(record->common.paperspace ? 1 : 0);
  const size_t n = m_list.size();
  // With m_head 0 and a list of LINE, CIRCLE, ENDBLK, n is 3, end is 2 and prev is the CIRCLE. The
  // new entity goes in at 2 and the ENDBLK moves to 3.
  const bool terminated = n > m_head && Held(n - 1)->Record().common.type == CDB_ENDBLK;
  const size_t end = terminated ? n - 1 : n;
  CR13Entity* prev = end > m_head ? Held(end - 1) : nullptr;
  CR13Entity* after = prev;
  // After a finished run the entity to follow is the POLYLINE or INSERT that owns the run, not the
  // SEQEND that stands last in the list.
  if (prev && m_sequenceClosed) after = owner ? m_closedOwner : m_openOwner;
  if (!e->SetRecord(record, blockRecord, after)) return KDW_FAIL;
  CR13Entity* added = e.get();
  if (prev && m_sequenceClosed) {
    // The first entity after a SEQEND ends the run's bookkeeping. Dropping the open owner makes a
    // later stray VERTEX or ATTRIB fail the test above; a new owner replaces it further down.
    m_sequenceClosed = 0;
    if (!owner) m_openOwner = nullptr;
  } else if (prev && type == CDB_SEQEND) {
    // noLinks is cleared wherever links are set by hand, because WriteCommonHandles writes the
    // previous and next references only when it is 0.
    added->m_dwg.noLinks = 0;
    added->m_dwg.next = {4, 0};
    added->m_dwg.previous = {4, 0};
    m_sequenceClosed = 1;
    if (prev->m_dwg.noLinks) {
      prev->m_dwg.noLinks = 0;
      prev->m_dwg.previous = {8, 0};
    }
    prev->m_dwg.next = {4, 0};
    if (m_openOwner) m_openOwner->m_dwg.next = {4, 0};
    // The owner is remembered past the end of its run so that the next POLYLINE or INSERT can be
    // linked after it.
    m_closedOwner = m_openOwner;
  } else if (prev) {
    const short pt = prev->Record().common.type;
    // The first entity after an owner, and each one after an ATTRIB, gets an empty previous link;
    // its next link is set only if it had none written out.
    if (pt == CDB_POLYLINE || pt == CDB_INSERT || pt == CDB_ATTRIB) {
      if (added->m_dwg.noLinks) {
        added->m_dwg.noLinks = 0;
        added->m_dwg.next = {6, 0};
      }
      added->m_dwg.previous = {4, 0};
    }
  }
  if (owner) m_openOwner = added;
  m_list.insert(m_list.begin() + std::ptrdiff_t(end), e.release());
  // The seed moves on only when the entity is kept; every refusal returns before this, so a failed
  // add uses up no handle.
  if (CR13Header* h = d->GetHeader()) h->NextHandle();
  return 0;
}

// Block -1 means the drawing's own entity list; any other value indexes both m_blocks and the
// block record table. The result is a packed id that EntityModify unpacks, or KDW_FAIL.
int32_t CR13Drawing::EntityAdd(short block, CDB_ENTITY* record) {
  SetError(0);
  if (!record || !TriggerLoading()) return KDW_FAIL;
  RaiseSeedAboveHandles();
  CR13EntityList* list = m_entities.get();
  CR13TableRecord* owner = nullptr;
  if (block != -1) {
    CR13Block* b = m_blocks->GetAt(block);
    if (!b || !b->GetEntityList()) {
      SetError(kErrBadIndex);
      return KDW_FAIL;
    }
    list = b->GetEntityList();
    owner = GetTable(49)->GetRecordAt(block);
  }
  // A refused add leaves the run the order rule follows as it was.
  const int32_t insertRun = m_insertRun, polylineRun = m_polylineRun;
  if (list->AddFromRecord(record, owner) != 0) {
    m_insertRun = insertRun;
    m_polylineRun = polylineRun;
    return KDW_FAIL;
  }
  // With the closing ENDBLK last, the new entity is second from the end: a count of 4 after the
  // add gives index 2.
  return KDW_PackEntityId(block, short(list->GetCount() - 2));
}

short CR13Drawing::EntityModify(int32_t id, CDB_ENTITY* record) {
  SetError(0);
  if (!record || !TriggerLoading()) return KDW_FAIL;
  short index = 0, block = 0;
  KDW_UnpackEntityId(id, &index, &block);
  CR13EntityList* list = m_entities.get();
  if (block != -1) {
    CR13Block* b = m_blocks->GetAt(block);
    if (!b) {
      SetError(KDW_ERR_NO_BLOCK);
      return KDW_FAIL;
    }
    list = b->GetEntityList();
  }
  CR13Entity* e = list ? list->GetAt(index) : nullptr;
  // The list's closing ENDBLK is no caller's entity.
  if (!e || (index == list->GetCount() - 1 && e->Record().common.type == CDB_ENDBLK)) {
    SetError(KDW_ERR_NO_ENTITY);
    return KDW_FAIL;
  }
  return e->CopyFromRecord(record) ? short(0) : short(KDW_FAIL);
}

// ---- Blocks -----------------------------------------------------------------------

short CR13Drawing::BlockDefault(CDB_STARTBLOCK_ENTITY_type* r) {
  // The zeroed record has no name, and the add refuses one without a name, so the caller must set
  // it. Line type -1 passes the add's index check, and the extrusion becomes (0, 0, 1) instead of
  // a zero vector.
  if (!r) return 0;
  std::memset(static_cast<void*>(r), 0, sizeof *r);
  r->type = CDB_BLOCK;
  r->layer = 0;
  r->ltype = -1;
  r->color = -1;
  r->extrusion[2] = 1.0;
  return 0;
}

// Returns the new block's index, which EntityAdd takes as its block argument. A name already in
// use gives -5, other refusals mostly KDW_FAIL.
short CR13Drawing::BlockAdd(CDB_STARTBLOCK_ENTITY_type* block) {
  SetError(0);
  if (!block || !TriggerLoading()) return KDW_FAIL;
  RaiseSeedAboveHandles();
  return IsAsciiDxf() || IsBinaryDxf() ? m_blocks->AddBlockDxf(block) : m_blocks->AddBlockDwg(block);
}

// Any name that starts with an asterisk is refused here, not just the two space names; the DWG
// path has no such test.
short CR13BlockList::AddBlockDxf(const CDB_STARTBLOCK_ENTITY_type* record) {
  // The space blocks are the drawing's own.
  if (!record || !record->name || record->name[0] == '*') return -5;
  return AddBlockDwg(record);
}

// The name index is built on the first call and then reused, so adding many blocks does not scan
// the list each time. The hash only narrows the search: names that differ in case share one,
// different names may too, and CompareNoCase decides.
bool CR13BlockList::HasName(const char* name) {
  if (!m_namesBuilt) {
    m_names.clear();
    m_names.reserve(m_list.size());
    for (CR13Block* b : m_list) m_names.emplace(KDW_FoldedNameHash(b->GetBlockEntity()->GetName()), b);
    m_namesBuilt = true;
  }
  const auto found = m_names.equal_range(KDW_FoldedNameHash(name));
  for (auto it = found.first; it != found.second; ++it)
    if (sjis::CompareNoCase(it->second->GetBlockEntity()->GetName(), name) == 0) return true;
  return false;
}

short CR13BlockList::AddBlockDwg(const CDB_STARTBLOCK_ENTITY_type* record) {
  CR13Drawing* d = m_drawing;
  CR13Header* header = d->GetHeader();
  CR13SymbolTable* records = d->GetTable(49);
  if (!record || !record->name || !header || !records) return KDW_FAIL;
  // Both places are asked, since a block record can carry a name that no block in this list has.
  if (HasName(record->name) || records->NameExists(record->name)) return -5;
  // The layer and line type first, so that a refusal leaves nothing made.
  if (record->layer < 0 || !d->GetTable(51)->GetHandleByIndex(record->layer)) {
    d->SetError(KDW_ERR_BAD_LAYER);
    return KDW_FAIL;
  }
  if (record->ltype != -1 && (record->ltype < 0 || !d->GetTable(57)->GetHandleByIndex(record->ltype))) {
    d->SetError(KDW_ERR_BAD_LTYPE);
    return KDW_FAIL;
  }
  const bool dwg = !d->IsAsciiDxf() && !d->IsBinaryDxf();
  auto* r = new CR13BlockRecord(d);
  r->SetName(record->name);
  r->SetHandle(header->GetHandSeed());
  // Only the low byte of the caller's flags is kept.
  r->Block().flags = static_cast<unsigned char>(record->flags);
  if (dwg && d->GetObjectMap()) d->GetObjectMap()->InsertSorted({int32_t(HandleOf(r->GetHandle())), 0});
  // The seed moves on once after each of the record, BLOCK and ENDBLK, so that the three do not
  // share a handle.
  header->NextHandle();
  auto* b = new CR13Block(d);
  // Until AppendRecord and Add take them, the new objects belong to this method, so each failure
  // must delete all that exist so far.
  if (b->GetBlockEntity()->LinkBlockRecord(record, r) != 0) {
    delete b;
    delete r;
    return KDW_FAIL;
  }
  header->NextHandle();
  auto* end = new CR13EntEndblk(d);
  if (end->LinkEndblkRecord(record, r) != 0) {
    delete end;
    delete b;
    delete r;
    return KDW_FAIL;
  }
  header->NextHandle();
  // The caller's common part gave it the BLOCK's type: it closes the list.
  end->Record().common.type = CDB_ENDBLK;
  b->GetEntityList()->Add(end);
  if (!dwg) ++records->m_dxfCount;
  // The record and the block are appended together because callers use one index for both:
  // EntityAdd finds the list in m_blocks and its owner in table 49 by the same number.
  const short index = records->AppendRecord(r);
  Add(b);
  // The index stays whole: the new block is its name's.
  m_names.emplace(KDW_FoldedNameHash(b->GetBlockEntity()->GetName()), b);
  m_namesBuilt = true;
  return index;
}
