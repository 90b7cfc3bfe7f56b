// Editing an R12 drawing in memory: table records added, changed and marked
// deleted; block definitions and entities added, replaced and removed. The
// caller's records are copied; the drawing owns what it keeps.
#include <cstddef>
#include <cstring>
#include <string>

#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12records.h"
#include "exchange/r12/r12stream.h"
#include "exchange/r12/r12tables.h"
#include "platform/base/sjis.h"

namespace {

// The refusal for a name already in the table. BlockAdd and BlockModify also give it for names
// starting with '*', and BlockModify for a null name.
enum : short { kNameTaken = -5 };

// Finds the flags byte of an untyped record from its kind, so TableDelete can mark any table's
// record the same way. A new table kind needs an entry here, in RecordSize and in AnyRecord; an
// unknown kind gives null.
unsigned char* FlagsOf(void* record, int kind) {
  auto* p = static_cast<unsigned char*>(record);
  switch (kind) {
    case KDW_R12_LAYER: return p + offsetof(CDB_LAYER_TBL_type, flags);
    case KDW_R12_STYLE: return p + offsetof(CDB_STYLE_TBL_type, flags);
    case KDW_R12_LTYPE: return p + offsetof(CDB_LTYPE_TBL_type, flags);
    case KDW_R12_VIEW: return p + offsetof(CDB_VIEW_TBL_type, flags);
    case KDW_R12_UCS: return p + offsetof(CDB_UCS_TBL_type, flags);
    case KDW_R12_VPORT: return p + offsetof(CDB_VPORT_TBL_type, flags);
    case KDW_R12_APPID: return p + offsetof(CDB_APPID_TBL_type, flags);
    case KDW_R12_DIMSTYLE: return p + offsetof(CDB_DIMSTYLE_TBL_type, flags);
    case KDW_R12_BLOCK: return p + offsetof(CDB_BLOCK_TBL, flags);
    default: return nullptr;
  }
}

// The largest exported table record (a shallow copy of one).
union AnyRecord {
  CDB_LAYER_TBL_type layer;
  CDB_LTYPE_TBL_type ltype;
  CDB_STYLE_TBL_type style;
  CDB_VPORT_TBL_type vport;
  CDB_VIEW_TBL_type view;
  CDB_UCS_TBL_type ucs;
  CDB_APPID_TBL_type appid;
  CDB_DIMSTYLE_TBL_type dimstyle;
  CDB_BLOCK_TBL block;
};

size_t RecordSize(int kind) {
  switch (kind) {
    case KDW_R12_LAYER: return sizeof(CDB_LAYER_TBL_type);
    case KDW_R12_STYLE: return sizeof(CDB_STYLE_TBL_type);
    case KDW_R12_LTYPE: return sizeof(CDB_LTYPE_TBL_type);
    case KDW_R12_VIEW: return sizeof(CDB_VIEW_TBL_type);
    case KDW_R12_UCS: return sizeof(CDB_UCS_TBL_type);
    case KDW_R12_VPORT: return sizeof(CDB_VPORT_TBL_type);
    case KDW_R12_APPID: return sizeof(CDB_APPID_TBL_type);
    case KDW_R12_DIMSTYLE: return sizeof(CDB_DIMSTYLE_TBL_type);
    case KDW_R12_BLOCK: return sizeof(CDB_BLOCK_TBL);
    default: return 0;
  }
}

// Names starting with '*' may repeat within a table (several VPORT records can be called *ACTIVE),
// so the table edits skip the duplicate check for them. Null counts as not anonymous.
bool Anonymous(const char* name) { return name && name[0] == '*'; }

// The copy is made with new[] and includes the closing zero, so "1F" takes 3 bytes. The text must
// not be null, and whoever receives the copy owns it.
char* NewText(const char* t) {
  const size_t n = std::strlen(t);
  char* c = new char[n + 1];
  std::memcpy(c, t, n + 1);
  return c;
}

}  // namespace

// ---------------------------------------------------------------- tables

int CR12Drawing::TableDelete(int kind, short i) {
  // Deleting leaves the record in its slot and swaps in a copy with the deleted flag set, so the
  // indexes of the other records stay valid. The answer is 1 when the mark is in place, otherwise
  // 0.
  CR12Table* t = GetTable(kind);
  CR12TableRecord* old = t && i >= 0 ? t->GetAt(i) : nullptr;
  if (!old || i >= t->Count()) return 0;
  AnyRecord copy;
  // The byte copy shares its text pointers with the old record, so CopyIn has to run while that
  // record still stands, before ReplaceAt.
  std::memcpy(static_cast<void*>(&copy), old->Data(), RecordSize(kind));
  *FlagsOf(&copy, kind) |= CDB_FLAG_DELETED;
  CR12TableRecord* marked = KDW_NewR12Record(this, kind);
  if (!marked) return 0;
  marked->CopyIn(&copy);
  // Marking keeps the record's own name, so no name check is needed: the
  // answer says whether the mark is in place.
  if (!t->ReplaceAt(i, marked)) {
    delete marked;
    return 0;
  }
  return 1;
}

short CR12Drawing::TableAdd(int kind, const void* record, char* name) {
  CR12Table* t = GetTable(kind);
  if (!t || !record) return KDW_FAIL;
  // The name is upper-cased in the caller's own buffer. Since the wrappers pass the record's name
  // field, the copy taken below carries the upper-cased form too. Block names are left as given
  // here; BlockAdd has already upper-cased its own.
  if (name && kind != KDW_R12_BLOCK) sjis::ToUpper(name);
  const char* n = name;
  if (n && !Anonymous(n) && t->Lookup(n) >= 0) return kNameTaken;
  CR12TableRecord* r = KDW_NewR12Record(this, kind);
  if (!r) return KDW_FAIL;
  r->CopyIn(record);
  // Indexes are short, so a table stops at 32767 records, the last one at index 32766. The table
  // has not taken the new record yet, which is why it is deleted here.
  if (t->Count() >= 32767) {
    delete r;
    return KDW_FAIL;
  }
  return t->Add(r);
}

short CR12Drawing::TableModify(int kind, short i, const void* record, const char* name) {
  CR12Table* t = GetTable(kind);
  if (!t || !record) return KDW_FAIL;
  // A name may stay with its own record or be new to the table. If "WALL" is found at index 5,
  // modifying record 5 goes on, while modifying record 2 is refused with -5. This is tested before
  // the index, so a taken name is reported even when i is out of range.
  const int16_t found = name ? t->Lookup(name) : -1;
  if (!(found == i || found < 0 || Anonymous(name))) return kNameTaken;
  if (i < 0 || i >= t->Count()) return 0;
  CR12TableRecord* r = KDW_NewR12Record(this, kind);
  if (!r) return KDW_FAIL;
  r->CopyIn(record);
  if (!t->ReplaceAt(i, r)) {
    delete r;
    return 0;
  }
  return 1;
}

// Each use makes the typed delete, add and modify calls of one table. The null test keeps r->name
// from being read through a null record; TableAdd and TableModify then answer KDW_FAIL.
#define KDW_R12_TABLE_EDIT(Name, Rec, Kind)                                                  \
  int CR12Drawing::Name##TableDelete(short i) { return TableDelete(Kind, i); }              \
  short CR12Drawing::Name##TableAdd(Rec* r) { return TableAdd(Kind, r, r ? r->name : nullptr); } \
  short CR12Drawing::Name##TableModify(short i, Rec* r) { return TableModify(Kind, i, r, r ? r->name : nullptr); }
KDW_R12_TABLE_EDIT(Layer, CDB_LAYER_TBL_type, KDW_R12_LAYER)
KDW_R12_TABLE_EDIT(LineType, CDB_LTYPE_TBL_type, KDW_R12_LTYPE)
KDW_R12_TABLE_EDIT(Style, CDB_STYLE_TBL_type, KDW_R12_STYLE)
KDW_R12_TABLE_EDIT(Vport, CDB_VPORT_TBL_type, KDW_R12_VPORT)
KDW_R12_TABLE_EDIT(View, CDB_VIEW_TBL_type, KDW_R12_VIEW)
KDW_R12_TABLE_EDIT(UCS, CDB_UCS_TBL_type, KDW_R12_UCS)
KDW_R12_TABLE_EDIT(Appid, CDB_APPID_TBL_type, KDW_R12_APPID)
KDW_R12_TABLE_EDIT(DimStyle, CDB_DIMSTYLE_TBL_type, KDW_R12_DIMSTYLE)
#undef KDW_R12_TABLE_EDIT

short CR12Drawing::BlockTableAdd(CDB_BLOCK_TBL* r) { return TableAdd(KDW_R12_BLOCK, r, r ? r->name : nullptr); }

int CR12Drawing::BlockTableModify(short i, CDB_BLOCK_TBL* r) {
  return TableModify(KDW_R12_BLOCK, i, r, r ? r->name : nullptr);
}

// ---------------------------------------------------------------- blocks

short CR12Drawing::BlockDefault(CDB_STARTBLOCK_ENTITY_type* b) {
  if (!b) return KDW_FAIL;
  // Zeroing leaves the name null, so BlockAdd refuses the record until the caller sets one. The
  // extrusion becomes (0, 0, 1), the Z axis.
  std::memset(static_cast<void*>(b), 0, sizeof *b);
  b->type = CDB_BLOCK;
  b->ltype = -1;
  b->color = -1;
  b->extrusion[2] = 1.0;
  return 0;
}

short CR12Drawing::BlockAdd(CDB_STARTBLOCK_ENTITY_type* b) {
  // Adds the BLOCK record and the block itself together, so that both lists keep the same
  // numbering. The new block starts with just its ENDBLK, which EntityAdd relies on to find the
  // insertion place.
  if (!b || !b->name || !b->name[0]) {
    SetError(KDW_ERR_BAD_ARGUMENT);
    return KDW_FAIL;
  }
  // Names compare upper-cased, as the BLOCK record keeps them.
  std::string upper(b->name);
  sjis::ToUpper(&upper[0]);
  CR12Table* t = m_tables[KDW_R12_BLOCK];
  if (!t || Anonymous(b->name) || t->Lookup(upper.c_str()) >= 0) return kNameTaken;
  if (!TriggerLoading()) return KDW_FAIL;
  // The block list and the BLOCK table stand side by side: block n is
  // record n.
  if (m_blocks->GetCount() != t->Count() || t->Count() >= 32767) {
    SetError(KDW_ERR_NO_BLOCK);
    return KDW_FAIL;
  }
  const bool handles = m_header && m_header->HandlingEnabled();
  // The block start takes the current seed, and the seed moves on only once the table record is
  // in, so a refused name uses up no handle. The ENDBLK then takes the following one.
  if (handles) b->handle = NewText(m_header->HandleSeed());
  CDB_BLOCK_TBL record;
  std::memset(static_cast<void*>(&record), 0, sizeof record);
  record.flags = uint8_t(b->flags);
  record.name = &upper[0];
  if (TableAdd(KDW_R12_BLOCK, &record, record.name) < 0) return KDW_FAIL;
  if (handles) m_header->NextHandle();
  auto* block = new CR12Block(this);
  block->SetStartRecord(b);
  auto* end = new (this) CR12EntEndblk(this);
  end->SetTypeCode(CDB_ENDBLK);
  if (handles) {
    end->GetCommon()->handle = NewText(m_header->HandleSeed());
    m_header->NextHandle();
  }
  block->Entities()->Add(end);
  return m_blocks->Add(block);
}

short CR12Drawing::BlockModify(short n, CDB_STARTBLOCK_ENTITY_type* b) {
  if (!TriggerLoading()) return 0;
  if (!b || !b->name) return kNameTaken;
  std::string upper(b->name);
  sjis::ToUpper(&upper[0]);
  CR12Table* t = m_tables[KDW_R12_BLOCK];
  CR12Block* block = m_blocks->GetAt(n);
  if (!t || !block) {
    SetError(KDW_ERR_NO_BLOCK);
    return KDW_FAIL;
  }
  if (Anonymous(b->name) || t->Lookup(upper.c_str()) >= 0) return kNameTaken;
  CDB_BLOCK_TBL record;
  std::memset(static_cast<void*>(&record), 0, sizeof record);
  record.flags = uint8_t(b->flags);
  record.name = &upper[0];
  // The table record goes first: if it is refused, the block keeps its old start record and the
  // two still agree. The block's entities are not touched, and success answers with n, not 1.
  if (BlockTableModify(n, &record) != 1) return kNameTaken;
  block->SetStartRecord(b);
  return n;
}

// ---------------------------------------------------------------- entities

CR12Entity* CR12Drawing::CreateEntityObject(const CDB_ENTITY* e) {
  if (!e) return nullptr;
  // A record that this first factory accepts needs no more work. Otherwise an empty object is made
  // by type and filled with CopyIn.
  if (CR12Entity* plain = KDW_NewR12EntityOfRecord(this, *e)) return plain;
  const int16_t type = e->common.type;
  CR12Entity* o = KDW_NewR12EntityByType(this, type);
  if (!o) return nullptr;
  // CopyIn must only see a record of the object's own type. The one exception is a 3DLINE, which a
  // LINE object may hold.
  if (o->GetType() != type && !(type == CDB_3DLINE && o->GetType() == CDB_LINE)) {
    delete o;
    return nullptr;
  }
  o->CopyIn(e);
  return o;
}

CR12EntityList* CR12Drawing::ListOfBlock(short block) {
  // Block -1 stands for the drawing's own entities. A block marked deleted is still in the block
  // list, but its entities can no longer be reached for editing.
  if (block == -1) return m_entities;
  CR12Block* b = m_blocks ? m_blocks->GetAt(block) : nullptr;
  if (!b) {
    SetError(KDW_ERR_NO_BLOCK);
    return nullptr;
  }
  if (!b->Entities() || (b->Record()->flags & CDB_FLAG_DELETED)) {
    SetError(KDW_ERR_NO_ENTITY);
    return nullptr;
  }
  return b->Entities();
}

int32_t CR12Drawing::EntityAdd(short block, CDB_ENTITY* e) {
  if (!e) {
    SetError(KDW_ERR_BAD_ARGUMENT);
    return KDW_FAIL;
  }
  if (!TriggerLoading()) return KDW_FAIL;
  CR12EntityList* list = ListOfBlock(block);
  if (!list) return KDW_FAIL;
  const bool handles = m_header && m_header->HandlingEnabled();
  // The handle is written into the caller's record before the object is made, so that the copy
  // carries it. The seed advances only at the end, after the entity has been placed.
  if (handles) e->common.handle = NewText(m_header->HandleSeed());
  if (CheckEntitySequence(e) == KDW_FAIL) return KDW_FAIL;
  CR12Entity* o = CreateEntityObject(e);
  if (!o) {
    SetError(KDW_ERR_BAD_ARGUMENT);
    return KDW_FAIL;
  }
  int32_t index;
  if (block == -1 && m_stream) {
    // With a stream, the entity is written out and the object dropped at once. Its index continues
    // after the entities in memory: 10 in the list and 4 streamed give 14, counted before the new
    // one is added.
    index = list->Count() + m_stream->Count();
    m_stream->Add(*o);
    delete o;
  } else if (block == -1 || list->Count() == 0) {
    index = list->Add(o);
  } else {
    // A block's entities stand before its ENDBLK.
    index = list->Count() - 1;
    // With two entities and the ENDBLK the count is 3, so the new entity goes in at index 2 and
    // the ENDBLK moves to 3.
    list->InsertAt(index, o);
  }
  if (handles) m_header->NextHandle();
  return index;
}

namespace {
// Splits a packed id. Bit 30 marks the drawing's own entities and leaves 30 bits for the index:
// 0x40010002 gives block -1, index 65538. Without it, the high half is the block and the low half
// the index: 0x00030007 gives block 3, index 7.
void SplitId(int32_t id, int16_t* block, int32_t* index) {
  const uint32_t u = uint32_t(id);
  const uint32_t high = u >> 16;
  if (high & 0x4000u) {
    *block = -1;
    *index = int32_t((high & 0x3FFFu) << 16 | (u & 0xFFFFu));
  } else {
    *block = int16_t(high);
    *index = int32_t(u & 0xFFFFu);
  }
}
}  // namespace

short CR12Drawing::EntityModify(int32_t id, CDB_ENTITY* e) {
  int16_t b;
  int32_t i;
  SplitId(id, &b, &i);
  CR12EntityList* list = ListOfBlock(b);
  if (!list) return KDW_FAIL;
  CR12Entity* o = CreateEntityObject(e);
  if (!o) {
    SetError(KDW_ERR_BAD_ARGUMENT);
    return KDW_FAIL;
  }
  // The old dimension's block name has to be taken over before ReplaceAt, which destroys the old
  // object.
  CR12Entity* was = list->GetAt(i);
  if ((IsAsciiDxf() || IsBinaryDxf()) && was && was->GetType() == CDB_DIMENSION && o->GetType() == CDB_DIMENSION)
    static_cast<CR12EntDimension*>(o)->KeepBlockName(*static_cast<CR12EntDimension*>(was));
  if (!list->ReplaceAt(i, o)) {
    delete o;
    return 0;
  }
  return 1;
}

short CR12Drawing::EntityDelete(int32_t id) {
  int16_t b;
  int32_t i;
  SplitId(id, &b, &i);
  CR12EntityList* list = ListOfBlock(b);
  if (!list) return KDW_FAIL;
  CR12Entity* gone = list->RemoveAt(i);
  if (!gone) return 0;
  // RemoveAt only takes the entity out of the list; the object is handed to m_removed instead of
  // being destroyed here. Entities behind it move down by one, so their ids change.
  m_removed.emplace_back(gone);
  if (m_header && m_header->HandlingEnabled()) m_header->ReleaseHandle();
  return 1;
}

short CR12Drawing::EntityDeleteCurrent() {
  CR12EntityList* list = ListOfBlock(m_currentBlockNumber);
  if (!list) return KDW_FAIL;
  // The list's own cursor picks the entity. If it points outside the list, RemoveAt gives null and
  // the answer is 0.
  CR12Entity* gone = list->RemoveAt(list->GetIndex());
  if (!gone) return 0;
  m_removed.emplace_back(gone);
  return 1;
}

// ---------------------------------------------------------------- lists

int16_t CR12Block::InsertBeforeLast(CR12Entity* entity) {
  // Keeps the block's last entity, normally its ENDBLK, in last place. An empty or absent list
  // gives -2 and the entity stays with the caller.
  if (!m_entities || m_entities->Count() == 0) return -2;
  const int32_t index = m_entities->Count() - 1;
  m_entities->InsertAt(index, entity);
  return int16_t(index);
}

void CR12Block::Append(CR12Entity* entity) {
  if (m_entities) m_entities->Add(entity);
}

// The removed entity passes to the caller, who must keep or delete it.
CR12Entity* CR12Block::RemoveAt(int16_t index) { return m_entities ? m_entities->RemoveAt(index) : nullptr; }

CR12Entity* CR12Block::RemoveCurrent() { return m_entities ? m_entities->RemoveAt(m_entities->GetIndex()) : nullptr; }

int CR12Block::ReplaceAt(int16_t index, CR12Entity* entity) {
  return m_entities ? m_entities->ReplaceAt(index, entity) : 0;
}

void CR12EntityList::InsertAt(int32_t index, CR12Entity* entity) {
  // An index outside the list means the end: with 5 entities, both -1 and 9 become 5. The inserted
  // entity becomes the current one.
  if (index < 0 || index > m_entities.GetSize()) index = m_entities.GetSize();
  Took(entity);
  m_entities.InsertAt(index, entity);
  m_current = index;
}

int CR12EntityList::ReplaceAt(int32_t index, CR12Entity* entity) {
  // The range is tested before anything is deleted, so on 0 the list is unchanged and the new
  // entity still belongs to the caller. On success the old object is gone, so the entity passed in
  // must not be the one already at this index.
  if (index < 0 || index >= m_entities.GetSize()) return 0;
  delete m_entities[index];
  Took(entity);
  m_entities.SetAt(index, entity);
  return 1;
}

// Unlike ReplaceAt, this destroys nothing: ownership goes to the caller, and null means the index
// was out of range.
CR12Entity* CR12EntityList::RemoveAt(int32_t index) {
  if (index < 0 || index >= m_entities.GetSize()) return nullptr;
  auto* e = static_cast<CR12Entity*>(m_entities[index]);
  m_entities.RemoveAt(index);
  return e;
}
