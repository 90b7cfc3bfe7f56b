// The R13 drawing ("AC1012") and its per-block objects.
//
// The drawing reads DXF R13 files, text and binary, and DWG R13 files:
// header variables, the tables its entities refer to, blocks and entities
// (LINE, CIRCLE, ARC and ELLIPSE with their extended data; the types whose
// readers come later are stepped over, and a DWG load counts them), and
// answers the walk over blocks and entities. A DXF file of another release
// gets -405, so that CLibDrawing goes on to the R12 reader; a DWG file of
// another release -404.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/cdbrecords.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/interface/dxfout.h"
#include "exchange/interface/shortcopy.h"
#include "exchange/r12/r12pool.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13header.h"
#include "exchange/r13/r13tables.h"
#include "platform/mfc/afxcoll.h"

// Under the address checker every record and pooled object is a heap block
// of its own at its exact size, so that a read or write past its bytes or
// a wrong free is caught at the object; otherwise they stand in the
// drawing's pool, next to their objects.
#if defined(__SANITIZE_ADDRESS__)
#define KDW_R13_EXACT_RECORDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KDW_R13_EXACT_RECORDS 1
#endif
#endif

class CLibDrawing;
class CR13Drawing;
class CR13Block;
class CR13Header;
class CR13SymbolTable;
class CHandleMap;
class CR13DrawingFile;
class CBitWriter;
class CDrawingFile;
class CR13EntityChain;
struct KDW_PlainEntity;

// A reference text of an entity: short ones (every handle) stand inside
// it, longer ones on the heap; null while unset.
class KDW_RefText {
 public:
  KDW_RefText() = default;
  ~KDW_RefText() { Clear(); }
  KDW_RefText(const KDW_RefText&) = delete;
  KDW_RefText& operator=(const KDW_RefText&) = delete;
  // A copy of the text (null clears); of its first n characters.
  void Set(const char* text);
  void Set(const char* text, size_t n);
  void Clear() {
    if (m_kind == kHeap) delete[] Heap();
    m_kind = kNone;
  }
  // Room for a text of up to 22 characters, written in place: the reader's
  // handle texts go straight in.
  char* Inline() {
    Clear();
    m_kind = kInline;
    return m_inline;
  }
  operator const char*() const { return m_kind == kInline ? m_inline : m_kind == kHeap ? Heap() : nullptr; }

 private:
  // A text of up to 22 characters (every handle's) stands inside; a longer
  // one on the heap, its address in the first bytes.
  enum : uint8_t { kNone, kInline, kHeap };
  char* Heap() const {
    char* p;
    __builtin_memcpy(&p, m_inline, sizeof p);
    return p;
  }
  char m_inline[23];
  uint8_t m_kind = kNone;
};

// An entity object of an R13 drawing: the record it keeps and its drawing,
// and the texts the record's references are read as (layer and linetype
// handles), which the first GetRecord turns into table indexes.
class CR13Entity : public CObject {
 public:
  // An entity whose record holds any kind (the whole union).
  explicit CR13Entity(CR13Drawing* drawing);
  // An entity of one kind: its record holds that kind's bytes only
  // (KDW_EntityRecordSize), so that a large drawing's entities take what
  // they need. Whatever reads or writes the whole union goes through a
  // caller's buffer (CopyRecord).
  CR13Entity(CR13Drawing* drawing, short type);
  ~CR13Entity() override;
  CR13Entity(const CR13Entity&) = delete;
  CR13Entity& operator=(const CR13Entity&) = delete;
  // The objects a reader makes stand in their drawing's pool
  // (`new (drawing) CR13EntLine(drawing)`): a large drawing's entities then
  // cost no heap call each; others come from the heap.
  static void* operator new(size_t n, CR13Drawing* drawing);
  static void* operator new(size_t n) { return CR12EntityPool::Allocate(nullptr, n); }
  static void operator delete(void* p) { CR12EntityPool::Free(p); }
  static void operator delete(void* p, CR13Drawing*) { CR12EntityPool::Free(p); }
  CR13Drawing* GetDrawing() const { return m_drawing; }
  CDB_ENTITY& Record() { return m_record; }
  // The entity as DXF R13 groups through the drawing's group writer: 1, or
  // 0 when a group fails. Types whose writer the library does not have
  // write nothing and are counted as left out (CR13Drawing::GetDxfLeftOut).
  virtual int WriteDxf();
  // The groups of subclass AcDbEntity from a record (the entity's own or
  // its writer's copy of it): 1, or 0 when a group fails.
  template <bool kBinary>
  int WriteDxfCommon(CDxfGroupWriter<kBinary>& g, const CDB_ENTITY& record);
  // The entity's extended data, last of its groups (its result does not
  // change the entity's).
  void WriteDxfEed();
  // A caller's record copied over the entity's (EntityModify): its type,
  // handle, links and own data stay; extended data is copied, layer and
  // line type resolved again. 1, or 0 with the error set and the entity as
  // it was.
  virtual int CopyFromRecord(const CDB_ENTITY* in);
  // A copy of the text as the entity's handle.
  void TakeHandleText(const char* text) { SetHandleText(text); }
  // Reads the entity's DXF groups after the group 0 that named it (name);
  // 1 with the next group 0's value in name, 0 when the name is not the
  // type's or the input ends first.
  virtual int ReadDxf(char* name);
  // Reads the entity from the drawing's current DWG R13 object record: the
  // common data, the type's body and the common references; 1, or 0 when
  // the common data cannot be read (extended data that leaves the record).
  int ReadDwg();
  // ReadDwg again (an entity the drawing left undecoded), its indexes
  // resolved anew on the next GetRecord.
  int ReadDwgAgain() {
    m_resolved = false;
    return ReadDwg();
  }
  // The record with its layer and linetype indexes (resolved once).
  CDB_ENTITY* GetRecord();
  // The indexes of a layer and a line type handle text ("0" by block, "-1"
  // by layer) against the drawing's tables, a referenced drawing's offsets
  // added. The texts' lengths when the caller knows them (kUnknownLength
  // otherwise) spare the lookups reading them.
  static constexpr size_t kUnknownLength = ~size_t(0);
  static void ResolveIndexes(CR13Drawing* drawing, const char* layer, const char* ltype, int16_t* layerIndex,
                             int16_t* ltypeIndex, size_t layerLength = kUnknownLength,
                             size_t ltypeLength = kUnknownLength);
  // The indexes as an earlier resolution gave them, taken as resolved.
  void TakeResolved(int16_t layer, int16_t ltype) {
    m_record.common.layer = layer;
    m_record.common.ltype = ltype;
    m_resolved = true;
  }
  // A caller's record taken in for writing (its bytes of the type; its
  // texts and extended data copied), then linked: 1, or 0 with -427 or -428.
  virtual int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous);
  // The record prepared for writing into the owner block (its BLOCK_RECORD
  // record) after previous (null for the block's first entity): layer and
  // linetype handles from the indexes, a new handle from the seed, the
  // links and the owner's first and last references. 0, or -123 with -427
  // (layer index) or -428 (linetype index).
  short LinkRecord(CR13TableRecord* owner, CR13Entity* previous);
  // The layer and linetype handles from the record's indexes (linetype -1:
  // by layer): 0, or -123 with -427 or -428.
  short LinkLayerAndLtype();
  // 0 for the values the bit codes store in two bits (0.0, 1.0; 0 and -1).
  // A value that is not a number counts as 0, as the unordered compare of
  // the bit double's writer takes it.
  static int IsFullDouble(double v) { return !(v < 0.0 || v > 0.0) || v == 1.0 ? 0 : 1; }
  static int IsFullLong(int32_t v) { return v == 0 || v == -1 ? 0 : 1; }
  static int CountFullDoubles(const double* v) { return IsFullDouble(v[0]) + IsFullDouble(v[1]) + IsFullDouble(v[2]); }
  // The resolved record's bytes of the type into out (texts shared).
  void CopyRecord(CDB_ENTITY* out);
  const char* GetHandle() const { return m_record.common.handle; }
  // The number of the handle text the entity last took (SetHandleText).
  uint32_t HandleNumber() const { return m_handleNumber; }
  const char* GetLayerHandle() const { return m_layerHandle; }
  const char* GetLtypeHandle() const { return m_ltypeHandle; }
  short IsPaperSpace() const { return m_record.common.paperspace; }
  // The DWG R13 object type the readers store after reading.
  short m_dwgType = 0;

  // DWG R13 output (r13entitydwg.cpp). The entity's object record built
  // whole and appended to the drawing's output through its running state:
  // 1, or 0 (no output, a handle that is no number, a kind whose record
  // cannot be made). Kinds without an encoder are copied from the input.
  virtual int WriteDwg();
  // The first 32 of the 33 bits of the record's data size (its graphic
  // bit, then the size in bits): the record encoded to count them.
  virtual int32_t GetDwgSize();
  // The record from its size word (left 0) to its last handle in w: 1, 0
  // when the kind fails, -1 for a kind without an encoding.
  int EncodeDwg(CBitWriter* w);
  // The DWG object type the record is written with.
  virtual short DwgObjectType();
  // Handle and extended data to invisibility (the data size left as zero
  // bits at GetSizeFieldBit); extended data; the common references. 1.
  int WriteCommonDwg(CBitWriter* w);
  int WriteEedDwg(CBitWriter* w);
  int WriteCommonHandles(CBitWriter* w);
  // The size field of an estimate E of the data bits beyond the 73 (72
  // with the flag) of an empty record: the 32 bits that, with a 0 bit
  // after them, read as a graphic bit 0 and the size E + 73 - flag.
  static int32_t SizeFieldValue(int32_t estimate, int16_t flag);
  // What a DWG object record gives besides the exported record, kept for
  // writing: its references and bits.
  struct DwgLinks {
    KDW_HandleRef owner{0, 0}, xdictionary{0, 0}, previous{0, 0}, next{0, 0};
    uint32_t dataBits = 0;
    // Single bits, a byte each.
    int8_t spareBit = 0, modelSpaceBit = 0, paperSpaceBit = 0, reactorBits[2] = {0, 0};
    int8_t ltypeByLayer = 0, noLinks = 0, hasOwner = 0;
    // The reactors' count, and the byte after the object's size, from which
    // dataBits count to its handles.
    int32_t reactorCount = 0, dataStart = 2;
  } m_dwg;
  // The distances to the previous and next entity of a DWG entity's links,
  // as hexadecimal texts (empty: none), which the reconciler reads. Most
  // entities have none: the two texts stand apart when set.
  const char* PrevLinkText() const { return m_linkTexts ? m_linkTexts[0].c_str() : ""; }
  const char* NextLinkText() const { return m_linkTexts ? m_linkTexts[1].c_str() : ""; }
  void SetLinkTexts(const char* previous, const char* next);
  // The links of a chain the entity is in (CR13EntityChain), and the chain.
  CR13Entity* m_chainNext = nullptr;
  CR13Entity* m_chainPrev = nullptr;
  CR13EntityChain* m_chain = nullptr;

 protected:
  // The name of the entity's layer (empty when the drawing has none there).
  const char* LayerName() const;
  // Table indexes of the common header against the drawing's tables: 0, or
  // -123 with -427 (LAYER) or -428 (LTYPE).
  short ResolveLayerAndLtype();
  // The DXF groups of one entity: the common ones here, the type's own
  // through TakeGroup, extended data from 1000 on, up to the next group 0.
  // withExtrusion 0 leaves 210-230 alone, withScale 0 groups 48 and 60.
  int ReadDxfGroups(char* name, bool withExtrusion, bool withScale);
  virtual void TakeGroup(short code, const char* value);
  // The type's part of a DWG object record (none for ENDBLK), and its
  // references after the common ones.
  virtual void ReadDwgBody(CBitReader& r);
  virtual void ReadDwgHandles(CBitReader&) {}
  // The type data of the record and its own references after the common
  // ones. The base writes the kinds whose record members say everything
  // (POINT, 3DFACE, SOLID, TRACE, RAY, XLINE); 1, 0 on failure, -1 for a
  // kind without an encoding.
  virtual int WriteDwgBody(CBitWriter& w);
  virtual void WriteDwgHandles(CBitWriter&) {}
  // The type's own references resolved, once, after the common ones.
  virtual void ResolveOwn() {}
  // The texts of a record handed out made the caller's copies (which
  // KDW_FreeEntityCopy frees), for the types whose records hold texts.
  virtual void CopyTexts(CDB_ENTITY*) {}
  // The common entity data of a DWG object record and its extended data:
  // 0, or -123 when the extended data does not fit the record.
  short ReadCommonDwg(CBitReader& r);
  short ReadEedDwg(CBitReader& r);
  void ReadCommonHandles(CBitReader& r);
  // The defaults of a DXF entity before its groups.
  void DxfDefaults(short type);
  // Copies of another entity's texts and extended data for a copy.
  void CopyOwned(const CR13Entity& other);
  CR13Entity(CR13Drawing* drawing, short type, size_t bytes);
  static CDB_ENTITY* NewRecord(CR13Drawing* drawing, size_t n);
  static void FreeRecord(CDB_ENTITY* record);
  void SetHandleText(const char* text);
  CR13Drawing* m_drawing;
  // The record's bytes (m_recordBytes of them) stand apart, in the
  // drawing's pool beside the object.
  CDB_ENTITY& m_record;
  uint16_t m_recordBytes;
  // Set by a body that refuses its record (ReadDwg then answers 0).
  bool m_bodyRefused = false;
  bool m_resolved = false;
  int32_t m_sizeFieldBit = 0;
  // Owned texts and data: the handle text and extended data the record
  // points to (when the entity read them) and the two reference texts.
  char* m_ownHandle = nullptr;
  unsigned char* m_ownEed = nullptr;
  KDW_RefText m_layerHandle;
  KDW_RefText m_ltypeHandle;
  // The handle text, when it is short, stands here (m_ownHandle points in).
  char m_handleInline[18];
  uint32_t m_handleNumber = 0;
  std::unique_ptr<std::string[]> m_linkTexts;
  void FreeHandleText() {
    if (m_ownHandle != m_handleInline) delete[] m_ownHandle;
    m_ownHandle = nullptr;
  }
  // The handle text handed over as a heap copy the taker frees.
  char* ReleaseHandleText();
};

class CR13EntEndblk;
class CBitReader;
class CBitWriter;

class CR13EntBlock : public CR13Entity {
 public:
  explicit CR13EntBlock(CR13Drawing* drawing);
  CR13EntBlock(const CR13EntBlock& other);
  ~CR13EntBlock() override;
  CR13EntBlock& operator=(const CR13EntBlock&) = delete;
  const char* GetName() const;
  int WriteDxf() override;
  // A BLOCK of the BLOCKS section (its name already read).
  int ReadDxf(char* name) override;
  // The caller's block record with copies of its texts, then linked.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  void ReadDwgBody(CBitReader& r) override;
  // Its record, then its ENDBLK's (when it holds one): the ENDBLK's result.
  int WriteDwg() override;
  int WriteDwgBody(CBitWriter& w) override;
  // 1 when the block needs no external-reference resolution.
  int m_xrefResolved = 1;
  int m_xrefOverlay = 0;
  // A block read from DWG keeps its ENDBLK here (owned); one read from DXF
  // has it as the last entity of its list.
  CR13EntEndblk* GetEndblk() const { return m_endblk; }
  void SetEndblk(CR13EntEndblk* endblk);
  // Copies the caller's block record with copies of its texts; 0, or -123
  // with -427 for a LAYER index the drawing has not.
  short CopyIn(const CDB_STARTBLOCK_ENTITY_type* block, const CDB_BLOCK_TBL* table);
  // A new block's BLOCK prepared for writing from the caller's record: its
  // texts copied, layer and linetype handles, a handle from the seed owned
  // by the block's BLOCK_RECORD record, the space bits of its name, and the
  // handle entered in the object map. 0, or -123 with -427 or -428.
  short LinkBlockRecord(const CDB_STARTBLOCK_ENTITY_type* block, CR13TableRecord* blockRecord);
  // The record's name, second name or reference path (the field) made a
  // copy of the text (null for null), the old one freed.
  void SetText(char* CDB_STARTBLOCK_ENTITY_type::*field, const char* text);

 private:
  void TakeTexts(const CDB_STARTBLOCK_ENTITY_type& from);
  void FreeTexts();
  void TakeGroup(short code, const char* value) override;
  CR13EntEndblk* m_endblk = nullptr;
  // The name, second name and reference path, in the entity's own room
  // when they are short (most are), else on the heap.
  char m_textRoom[3][24];
};

class CR13EntEndblk : public CR13Entity {
 public:
  explicit CR13EntEndblk(CR13Drawing* drawing);
  CR13EntEndblk(const CR13EntEndblk& other);
  CR13EntEndblk& operator=(const CR13EntEndblk&) = delete;
  int WriteDxf() override;
  int ReadDxf(char* name) override;
  // Takes the common header of the caller's record; 0, or -123 with -427 or -428.
  short CopyIn(const CDB_STARTBLOCK_ENTITY_type* block, const CDB_BLOCK_TBL* table);
  // A new block's ENDBLK from the caller's block record, as LinkBlockRecord;
  // its handle enters the object map once however many ENDBLKs share it.
  short LinkEndblkRecord(const CDB_STARTBLOCK_ENTITY_type* block, CR13TableRecord* blockRecord);

 protected:
  int WriteDwgBody(CBitWriter&) override { return 1; }
};

// An entity a DWG read leaves undecoded: a kind whose record holds no
// texts but a TEXT's or an ATTRIB's, without extended data, placed
// straight into a space or a block (a POLYLINE and an INSERT with what
// they own following them), or a VERTEX, ATTRIB or SEQEND in its owner's
// run. What a walk copies out stays packed in the drawing's
// pool: the record's words that differ from its kind's record as made (a
// mask, then those words, then the layer and line type handle texts, an
// INSERT's block or a TEXT's or ATTRIB's style handle text, a TEXT's
// value, an ATTRIB's value and tag one after the other), then a
// copy of its object record as the open read it, from which an object is
// decoded when one is needed (never from the input again, which may have
// changed since). Lists hold its address with the low bit set
// (CR13EntityList::IsUndecoded). Made by CR13Drawing::ReadDwg.
struct CR13UndecodedEntity {
  uint16_t recordBytes;    // the object record's, its size words and CRC with it (at most 4 KiB)
  uint8_t keptWords;       // the words the mask names
  uint8_t valueTextBytes;  // a TEXT's value, 0 for another kind
  uint32_t handle;
  // Where its handle's text stands among its drawing's handle texts, which
  // stay, so that records handed out may keep pointing at it.
  uint32_t handleText;
  int16_t dwgType;
  uint16_t bytes;  // its record's (KDW_EntityRecordSize)
  // The table indexes once resolved (a first copy or GetRecord).
  int16_t layer, ltype;
  uint8_t resolved;
  uint8_t layerTextBytes, ltypeTextBytes;
  // The kind's own reference (an INSERT's block, a TEXT's style), 0 for
  // none.
  uint8_t ownTextBytes;
  uint64_t mask;
  const uint64_t* Words() const { return reinterpret_cast<const uint64_t*>(this + 1); }
  const char* LayerText() const { return reinterpret_cast<const char*>(Words() + keptWords); }
  const char* LtypeText() const { return LayerText() + layerTextBytes; }
  const char* OwnText() const { return LtypeText() + ltypeTextBytes; }
  const char* ValueText() const { return OwnText() + ownTextBytes; }
  const unsigned char* ObjectRecord() const {
    return reinterpret_cast<const unsigned char*>(ValueText() + valueTextBytes);
  }
};

class CR13EntityList : public CObject, public KDW_DrawingPooled {
 public:
  explicit CR13EntityList(CR13Drawing* drawing) : m_drawing(drawing) {}
  ~CR13EntityList() override;
  CR13EntityList(const CR13EntityList&) = delete;
  CR13EntityList& operator=(const CR13EntityList&) = delete;
  // Appends (owned); the new entity becomes the current one. Its index.
  int Add(CR13Entity* entity) {
    m_list.push_back(entity);
    return m_current = GetCount() - 1;
  }
  int GetCount() const { return int(m_list.size() - m_head); }
  // Room for n more entities.
  void Reserve(size_t n) { m_list.reserve(m_list.size() + n); }
  // The entity at the index (one the list held undecoded is decoded and
  // held from now on), or null outside the list.
  CR13Entity* GetAt(int index) const {
    return index >= 0 && index < GetCount() ? Held(m_head + size_t(index)) : nullptr;
  }
  // The record at the index copied out (CR13Entity::CopyRecord) without
  // decoding an undecoded entity: its handle text is the drawing's, which
  // stays. 0 outside the list.
  int CopyAt(int index, CDB_ENTITY* out) const;
  // Whether the drawing's filter rejects the entity at the index.
  bool IsFilteredAt(int index) const;
  // A place that holds an undecoded entity of the drawing (the address of
  // its CR13UndecodedEntity, marked) rather than an object.
  static bool IsUndecoded(const CR13Entity* slot) { return (reinterpret_cast<uintptr_t>(slot) & 1) != 0; }
  static CR13UndecodedEntity* UndecodedOf(const CR13Entity* slot) {
    return reinterpret_cast<CR13UndecodedEntity*>(reinterpret_cast<uintptr_t>(slot) & ~uintptr_t(1));
  }
  static CR13Entity* UndecodedSlot(CR13UndecodedEntity* u) {
    return reinterpret_cast<CR13Entity*>(reinterpret_cast<uintptr_t>(u) | 1);
  }
  // The handle number of a place, decoded or not.
  static uint32_t HandleNumberOf(const CR13Entity* slot) {
    return IsUndecoded(slot) ? UndecodedOf(slot)->handle : slot->HandleNumber();
  }
  // A place's entity or packed form destroyed.
  static void Destroy(CR13Entity* slot) {
    if (IsUndecoded(slot)) {
      CR12EntityPool::Free(UndecodedOf(slot));
    } else {
      delete slot;
    }
  }
  // Every undecoded entity decoded and held.
  void HoldAll();
  // A SEQEND put behind each POLYLINE's vertices and each INSERT's
  // attributes that no SEQEND closes (a reader expects one there), on the
  // owner's layer and space, with a handle of the seed, which moves on
  // (raised above every handle once, before the first: *seedRaised).
  // Other entities are left as they are.
  void CloseOpenRuns(bool* seedRaised);
  // The entity at the current index, or null outside the list.
  CR13Entity* GetCurrent() const { return GetAt(m_current); }
  // Positions on the index, then on past entities the drawing's filter
  // rejects: 1 on an accepted entity, 0 outside the list (position
  // untouched) or when it ran off the end (position the count).
  int GoTo(int index);
  // One on, filtered entities stepped over the same way: 1 on an entity,
  // 0 past the end (the position is then the count).
  int GoNext();
  // The first entity made current, and the one after the current one;
  // null for an empty list or past the end (position untouched).
  CR13Entity* GetFirst();
  CR13Entity* GetNext();
  // Takes the entity at index out of the list (not destroyed; the caller
  // owns it); the last one, its ENDBLK, stays. For a drawing read from DWG
  // the neighbours' links and the owner's (the block's BLOCK_RECORD record;
  // null: the space's) first and last references close over the gap and the
  // handle leaves the object map. 1, or 0.
  int RemoveEntity(int index, CR13TableRecord* owner = nullptr);
  // The entity whose handle text is the same handle, or null.
  CR13Entity* FindByHandle(const char* handle) const;
  // Takes the entity of that handle out of the list (not destroyed); 1, or 0.
  int RemoveByHandle(uint32_t handle);
  // The list's paper-space entities taken out and put in front of the
  // target block's entities, in a new list the target is given.
  void MovePaperSpaceEntities(CR13Block* target);
  // Takes the first entity out; null for an empty list.
  CR13Entity* RemoveHead();
  // The other list's entities appended; the other list is left empty.
  void AppendList(CR13EntityList* other);
  // The DXF ENTITIES section into the list, behind which its one entity
  // (the block's ENDBLK) is kept last. 1 at ENDSEC, 0 for an empty list or
  // when the input ends first.
  int ReadDxfEntities();
  // Each entity in order; with inBlock 0 the walk ends, with 1, at the
  // first ENDBLK (the entities section's own, which is not written). 0 when
  // an entity fails.
  int WriteDxf(int inBlock);
  // The entities as DWG R13 objects for the block whose BLOCK entity is
  // given: *MODEL_SPACE and *PAPER_SPACE take the list's entities of their
  // space, other blocks all; the list's closing ENDBLK stands for the
  // block's BLOCK and ENDBLK (for paper space they come last whatever
  // ends the list). A POLYLINE's and an INSERT's references to their run
  // are filled first. 1, or 0 when an entity fails or a POLYLINE is
  // followed by another kind than VERTEX or SEQEND.
  int WriteDwg(CR13EntBlock* blockEntity);
  // A new entity of the caller's record put in front of the list's closing
  // ENDBLK, owned by the block record (null: the space's of the record),
  // linked after the entity before it (after the run's owner, once a SEQEND
  // closed the run); it takes the handle seed, which then moves on. 0, or
  // -123 with -425 (order, or a run another list opened), -426 (type),
  // -427 or -428; a refused add changes neither list nor seed.
  short AddFromRecord(const CDB_ENTITY* record, CR13TableRecord* blockRecord);
  int32_t m_current = 0;
  // The POLYLINE or INSERT whose run is open, the one whose run a SEQEND
  // closed last, and whether the last add was that SEQEND.
  CR13Entity* m_openOwner = nullptr;
  CR13Entity* m_closedOwner = nullptr;
  int32_t m_sequenceClosed = 0;

 private:
  friend class CR13EntityReconciler;
  CR13Entity* Held(size_t at) const;
  CR13Drawing* m_drawing;
  // Entities, or the odd indexes of undecoded ones (IsUndecoded), which a
  // read of the place decodes: held through const reads as well.
  mutable KDW_BigVector<CR13Entity*> m_list;
  size_t m_head = 0;  // RemoveHead's position
};

// The kind of a DXF group's value by its code, as binary DXF stores it.
enum KDW_DxfValueKind {
  KDW_DXF_TEXT,
  KDW_DXF_REAL,
  KDW_DXF_INT16,
  KDW_DXF_INT32,
  KDW_DXF_INT64,
  KDW_DXF_BOOL,
  KDW_DXF_BYTES
};
KDW_DxfValueKind KDW_DxfValueKindOf(short code);

// The entity object of a DXF entity name, made for the drawing, with its
// DWG R13 object type in *dwgType; null for a name the reader steps over
// (*known 1 for a name whose type is read later, 0 for a name it does not know).
CR13Entity* KDW_MakeR13Entity(const char* name, CR13Drawing* drawing, short* dwgType, int* known);

class CR13Block : public CObject, public KDW_DrawingPooled {
 public:
  // A new block of the drawing: a new BLOCK entity and an empty entity list.
  explicit CR13Block(CR13Drawing* drawing);
  // A block read from the file: a copy of its BLOCK entity, copies of the
  // two handle texts, no entity list yet.
  CR13Block(CR13Drawing* drawing, const CR13EntBlock& block, const char* handle1, const char* handle2);
  ~CR13Block() override;
  CR13Block(const CR13Block&) = delete;
  CR13Block& operator=(const CR13Block&) = delete;
  CR13EntBlock* GetBlockEntity() const { return m_block; }
  CR13EntityList* GetEntityList() const { return m_entities; }
  // Gives the block a list (owned) in place of its own.
  void SetEntityList(CR13EntityList* list);
  const char* GetHandle1() const { return m_handle1; }
  // The handles of the block's first and last entity (copies kept).
  void SetHandles(const char* first, const char* last);
  const char* GetHandle2() const { return m_handle2; }
  // The block definition as DXF: its BLOCK, then its entities and ENDBLK;
  // *MODEL_SPACE and *PAPER_SPACE (whose entities the ENTITIES section
  // holds) their BLOCK and ENDBLK only. 1, or 0 at the first failure.
  int WriteDxf();
  // The block's entities, BLOCK and ENDBLK as DWG R13 objects; 1, or 0.
  int WriteDwg();

 private:
  CR13Drawing* m_drawing;
  CR13EntBlock* m_block;
  CR13EntityList* m_entities;
  // The two handle texts, in the block's own room when they fit (a DWG
  // handle's always does).
  char* m_handle1;
  char* m_handle2;
  char m_handleRoom[2][17];
};

class CR13BlockList : public CObject {
 public:
  explicit CR13BlockList(CR13Drawing* drawing) : m_drawing(drawing) {}
  ~CR13BlockList() override;
  CR13BlockList(const CR13BlockList&) = delete;
  CR13BlockList& operator=(const CR13BlockList&) = delete;
  // Null for a negative or too large index or an empty list.
  CR13Block* GetAt(short index) const;
  // The first block whose name matches without regard to case; -2 for none.
  short Find(const char* name) const;
  short FindByName(const char* name) const { return Find(name); }
  // Appends (owned); the new block becomes the current one. Its index.
  short Add(CR13Block* block) {
    m_list.push_back(block);
    m_namesBuilt = false;
    return m_current = short(GetCount() - 1);
  }
  int GetCount() const { return int(m_list.size()); }
  // 1 when both "*MODEL_SPACE" and "*PAPER_SPACE" are in the list.
  int HasModelAndPaperSpace() const { return Find("*MODEL_SPACE") >= 0 && Find("*PAPER_SPACE") >= 0 ? 1 : 0; }
  // Takes the block out of the list without destroying it; 1, or 0.
  int RemoveAt(short index);
  // The block walk: the block made current in the list and the drawing;
  // null at the end (GetNext leaves the position), for an empty list, or
  // (GetCurrent) outside the list.
  CR13Block* GetFirst();
  CR13Block* GetLast();
  CR13Block* GetNext();
  CR13Block* GetCurrent();
  short m_current = -1;
  // The DXF BLOCKS section (after its name): 1 at ENDSEC, 0 for a list
  // that holds blocks already, a group 0 that is neither BLOCK nor ENDSEC,
  // or input that ends first.
  int ReadDxf();
  // Every block's definition in order, then the group 0 ENDSEC that closes
  // the BLOCKS section; 1, or 0 at the first failure.
  int WriteDxf();
  // The block control object, then each block's header and its objects
  // (CR13Block::WriteDwg); 1, or 0 at the first failure.
  int WriteDwg();
  // Positions the drawing's input file at its object data, as the file's
  // first 256 bytes say; 1, or 0 without an input file or when a read or a
  // position fails.
  int FindObjectData();
  int32_t m_fileNumber = 0;  // the 32-bit number at byte 44
  // A new block of the caller's record with its BLOCK_RECORD record, BLOCK
  // and ENDBLK, each taking the next handle (a DWG drawing's entered in its
  // object map): the record's index in the BLOCK_RECORD table, -5 for a
  // name a block has (DXF: or one beginning with "*"), -123 with -427 or
  // -428 for a layer or line type the tables do not have.
  short AddBlockDxf(const CDB_STARTBLOCK_ENTITY_type* record);
  short AddBlockDwg(const CDB_STARTBLOCK_ENTITY_type* record);

 private:
  // One block from its BLOCK group to the group after its ENDBLK's, whose
  // value goes to value; 1, or 0 when the input ends first.
  int ReadDxfBlock(CR13Block* block, char* value);
  // Whether a block of the name (without regard to case) is in the list,
  // through an index of the folded names built on first need, so that adds
  // of many blocks stay linear. Add and RemoveAt drop it: the readers name
  // a block after adding it, and a merged drawing's blocks come renamed.
  bool HasName(const char* name);
  CR13Drawing* m_drawing;
  std::vector<CR13Block*> m_list;
  std::unordered_multimap<uint64_t, CR13Block*> m_names;
  bool m_namesBuilt = false;
};

// A chain of entity objects linked through their own links, not owned:
// the drawing's VIEWPORT entities in the order the reader appends them.
class CR13EntityChain {
 public:
  CR13EntityChain() = default;
  // The objects still in it are let go (it owns none).
  ~CR13EntityChain();
  CR13EntityChain(const CR13EntityChain&) = delete;
  CR13EntityChain& operator=(const CR13EntityChain&) = delete;
  // At the tail. A walk under way keeps its place and reaches the object;
  // the first object of an empty chain becomes the current one.
  void Append(CR13Entity* entity);
  // The head, made current; null for an empty chain.
  CR13Entity* First();
  // The current object's successor, made current; null past the end or
  // without a current object.
  CR13Entity* Next();
  // Takes the object out (a walk on it goes on at its successor); nothing
  // for one not in the chain.
  void Remove(CR13Entity* entity);
  // The number the next VIEWPORT made for the drawing gets: 1, 2, 3 ...
  short NextNumber() { return ++m_numbers; }

 private:
  short m_numbers = 0;
  // The current object, the head, was removed: Next gives the new head.
  bool m_beforeHead = false;
  CR13Entity* m_head = nullptr;
  CR13Entity* m_tail = nullptr;
  CR13Entity* m_current = nullptr;
};

namespace kdw13 {
// A handle's text of n characters (1 to 8) as one word, its first
// character in the lowest byte, zeros after its last: no call, and no
// character read past the text.
inline uint64_t HandleWord(const char* t, size_t n) {
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, t, 4);
    std::memcpy(&b, t + n - 4, 4);
    return a | uint64_t(b) << (8 * (n - 4));
  }
  const auto c = [t](size_t i) { return uint64_t(static_cast<unsigned char>(t[i])) << (8 * i); };
  return c(0) | c(n / 2) | c(n - 1);
}
// The number the last four of the word's n characters read as in
// hexadecimal (each character's digit at once, whatever the others).
inline uint32_t HandleLowDigits(uint64_t text, size_t n) {
  const uint32_t x = uint32_t(n >= 4 ? text >> (8 * (n - 4)) : text << (8 * (4 - n)));
  const uint32_t d = (x & 0x0F0F0F0Fu) + ((x >> 6) & 0x01010101u) * 9u;
  return (d >> 24 & 15u) | (d >> 16 & 15u) << 4 | (d >> 8 & 15u) << 8 | (d & 15u) << 12;
}
// Whether the text is the word's n characters (read no further than its
// first difference).
inline bool IsHandleWord(const char* t, uint64_t text, size_t n) {
  for (size_t i = 0; i < n; ++i, text >>= 8)
    if (static_cast<unsigned char>(t[i]) != (text & 0xFF)) return false;
  return t[n] == 0;
}
}  // namespace kdw13

// Texts one after another in one block, which grows (moving them) as
// they come: a text is known by where it starts.
class KDW_TextRun {
 public:
  KDW_TextRun() = default;
  KDW_TextRun(const KDW_TextRun&) = delete;
  KDW_TextRun& operator=(const KDW_TextRun&) = delete;
  ~KDW_TextRun() { KDW_BigArrayFree(m_data, m_capacity); }
  // Room for n bytes in all.
  void Reserve(size_t n) {
    if (n > m_capacity) Grow(n - m_size);
  }
  size_t Size() const { return m_size; }
  const char* At(size_t at) const { return m_data + at; }
  // The n bytes appended (a text with its end); where they start.
  size_t Append(const char* text, size_t n) {
    if (m_capacity - m_size < n) Grow(n);
    KDW_CopyShort(m_data + m_size, text, n);
    const size_t at = m_size;
    m_size += n;
    return at;
  }

 private:
  // Room for n more bytes.
  void Grow(size_t n);
  char* m_data = nullptr;  // m_capacity bytes from KDW_BigArrayAllocate
  size_t m_size = 0;
  size_t m_capacity = 0;
};

class CR13Drawing : public CBaseDrawing {
 public:
  CR13Drawing(CLibDrawing* owner, int viewFlag);
  // The drawing of an external reference.
  CR13Drawing(CLibDrawing* owner, int viewFlag, int xref);
  ~CR13Drawing() override;

  // Opens a DWG R13 file for reading whatever the mode: 1, or 0 with -400
  // (a file open already), -401, -404 (another release's word) or -405.
  int OpenDWG(const char* path, CDB_OPEN_MODE mode);
  // The objects of the open DWG file read (LoadDWG): 1, or 0 with -402.
  int ReadDwg();
  // What a DWG load could not bring in: entities whose record failed to
  // read, and by DWG object type the entities without a reader (or whose
  // owner the file lacks). DescribeDwgSkips names them ("" for none).
  struct DwgSkips {
    int32_t failed = 0;
    std::map<int, int32_t> unread;
    std::map<int, std::string> classNames;  // of the class types counted
  };
  const DwgSkips& GetDwgSkips() const { return m_dwgSkips; }
  std::string DescribeDwgSkips() const;
  // Opens a DXF R13 file, text (kind 1) or binary (kind 2), for reading
  // whatever the mode: 1, or 0 with -400, -401 or -405 (a file of another
  // release, so that the R12 reader is tried next).
  int OpenDXF(const char* path, CDB_OPEN_MODE mode);
  // The DXF checks over the open input (they rewind it): 1 and the kind, or
  // 0 (CheckDxfVersion with -419 or -408).
  int CheckBinaryDxf();
  int CheckBinaryDxfVersion();
  int CheckDxfVersion();
  CR13Header* GetHeader() const { return m_header.get(); }
  // A table by the DWG object type of its records; null for another number.
  CR13SymbolTable* GetTable(int type) const;
  CR13EntityList* GetEntitiesList() const { return m_entities.get(); }
  // The version word as the file gives it (at most 6 characters).
  void SetFileVersion(const char* word);
  // One group given back: the next ReadDxfGroup returns it again.
  void UnreadDxfGroup(short code, const char* value);
  // The HEADER section's typed values: each reads its groups; a group that
  // does not fit (another code) is given back and its value left 0.
  int ReadDxfPoint3(double* xyz);
  int ReadDxfPoint2(double* xy);
  int ReadDxfInt(int16_t* value);
  int ReadDxfReal(double* value);
  // The next group's value (the drawing's buffer), or null at the end.
  const char* ReadDxfText();
  // Set by the entity readers for an entity in paper space.
  void SetAnyPaperSpace() { m_anyPaperSpace = 1; }
  // Whether a DWG read decodes the usual plain entities straight into
  // their packed form (on by default); off, every one goes through its
  // kind's object, the path the straight one must match.
  void SetDirectDecode(bool on) { m_directDecode = on; }
  // The undecoded entity decoded into an object of its own, which the
  // caller holds from then on (its list's place); the packed form goes.
  CR13Entity* DecodeToHold(CR13UndecodedEntity* u);
  // Its record copied out as CR13Entity::CopyRecord gives it.
  // Without texts (a TEXT's value null) for a look that frees nothing.
  void CopyUndecoded(CR13UndecodedEntity* u, CDB_ENTITY* out, bool texts = true);
  // Every list's undecoded entities decoded and held: before the input
  // goes or a save rewrites it.
  void HoldAllEntities();
  // Every list's runs closed (CR13EntityList::CloseOpenRuns) before a save.
  void CloseOpenRuns();
  // The DWG R13 object record being decoded (not owned).
  const unsigned char* GetObjectRecord() const { return m_objectRecord; }
  void SetObjectRecord(const unsigned char* record) { m_objectRecord = record; }
  // The drawing's object map (DWG).
  CHandleMap* GetObjectMap() const { return m_objectMap.get(); }
  CR13DrawingFile* GetInFile() const { return m_inFile; }
  // Gives the drawing an input file (it owns it from then on).
  void SetInFile(CR13DrawingFile* file);
  CR13BlockList* GetBlockList() const { return m_blocks; }
  // The file the writers write to, which the DWG writer sets.
  CDrawingFile* GetOutFile() const { return m_outFile; }
  // A new output (or none) starts a new save's memory of input offsets.
  void SetOutFile(CDrawingFile* file) {
    m_outFile = file;
    m_inputOffsets.clear();
  }
  // The object map's offsets as they were before the save that is running
  // moved them (a failed save puts them back; objects the input lacked go
  // back to 0, absent).
  void RestoreInputOffsets();
  // The DWG save's running state (r13writestate.h): the bytes written so
  // far, which an object writer takes as its record's offset, and where the
  // object data began.
  int32_t GetDwgOffset() const { return m_dwgOffset; }
  void SetDwgOffset(int32_t offset) { m_dwgOffset = offset; }
  void AddDwgOffset(int32_t bytes) { m_dwgOffset += bytes; }
  int32_t GetObjectDataStart() const { return m_objectDataStart; }
  void SetObjectDataStart(int32_t offset) { m_objectDataStart = offset; }
  // A whole record appended to the output: the object map's entry of the
  // handle set to dwgOffset (entered when the input had none), dwgOffset
  // moved past it. 1, or 0 without an output or when the write fails (the
  // map and offset then still move, as the output's length is unknown).
  int AppendObjectRecord(int32_t handle, const unsigned char* record, int32_t length);
  // A record built in the writer from two zero bytes on, finished (aligned,
  // size word, CRC; KDW_FinishObjectRecord) and appended. The text form
  // answers 0 for a text that is no handle, writing nothing.
  int WriteObjectRecord(int32_t handle, CBitWriter* w);
  int WriteObjectRecord(const char* handleText, CBitWriter* w);
  // The input's record of the handle copied to the output unchanged (its
  // CRC too) and its offset entered: 1, or 0 with nothing written when the
  // text is no handle, the handle has no input offset, or the record
  // cannot be read whole.
  int CopyObjectByHandle(int32_t handle);
  int CopyObjectByHandleText(const char* hexHandle);
  CR13EntityChain& GetViewports() { return m_viewports; }

  // What the R13 reader gives extended data and the block writers: the
  // kind of the input (KDW_FileKind), its DXF group reader, and lookups in
  // the APPID and LAYER tables. Until the reader fills the tables the
  // lookups find nothing; tests give them tables by overriding them.
  int GetFileKind() const { return m_fileKind; }
  void SetFileKind(int kind) { m_fileKind = kind; }
  bool IsAsciiDxf() const { return m_fileKind == KDW_FILE_ASCII_DXF; }
  bool IsBinaryDxf() const { return m_fileKind == KDW_FILE_BINARY_DXF; }
  bool IsDwg() const { return m_fileKind == KDW_FILE_DWG; }
  // The input's kind: on sets it, off makes it unknown. (The base drawing's
  // SetBinaryDxf, which these hide, chooses the output's form.)
  void SetAsciiDxf(int on) { m_fileKind = on ? KDW_FILE_ASCII_DXF : KDW_FILE_NONE; }
  void SetBinaryDxf(int on) { m_fileKind = on ? KDW_FILE_BINARY_DXF : KDW_FILE_NONE; }
  void SetDwg(int on) { m_fileKind = on ? KDW_FILE_DWG : KDW_FILE_NONE; }
  // The entity filter of the walk. Layer mask bits 1, 2, 4, 8 skip entities
  // on layers that are off, on, frozen, locked; space mask bits 1 and 2
  // those in paper and in model space. Both 0 unless a caller sets them.
  void SetEntityFilter(short layerMask, short spaceMask) {
    m_layerFilter = layerMask;
    m_spaceFilter = spaceMask;
  }
  // 1 when the filter skips the entity (a null one is not skipped).
  int IsEntityFiltered(CR13Entity* entity);
  bool HasEntityFilter() const { return m_layerFilter != 0 || m_spaceFilter != 0; }
  // The same for an entity's resolved record.
  int IsRecordFiltered(const CDB_COMMON_ENTITY_type& c);
  // The records of external-reference symbols (names with "|") taken out of
  // the tables that hold them, and every name of those tables given the
  // prefix (prefix + "|" + name).
  void RemoveXrefSymbols();
  void PrefixSymbolNames(const char* prefix);
  // The input file to its start or its end: 0, -406 without a file, -403
  // when the move fails.
  int RewindFile();
  int SeekFileEnd();
  // One group of the input file in its kind (value: 512 bytes); 1, or 0 at
  // its end, without an input file, or for a kind that is not DXF.
  int ReadDxfGroup(short* code, char* value);
  // 1 once ReadDxfGroup has reached the end of the input.
  bool DxfInputEnded() const { return m_inputEnded; }
  // The handle text of the APPID record of that name; null when none.
  virtual const char* FindAppidHandle(const char* name);
  virtual int GetAppidRecordCount();
  virtual const char* GetAppidHandleAt(int index);
  virtual const char* GetAppidNameAt(int index);
  // The APPID record whose handle text equals the given one, leading zeros
  // and case aside; -1 when none.
  int FindAppidByHandle(const char* handle);
  // LAYER indexes by name and by handle text (-1 when none) and names by
  // index (null when none).
  virtual short FindLayerIndex(const char* name);
  virtual short FindLayerIndexByHandle(const char* handle);
  virtual const char* GetLayerNameAt(int index);
  // Added to an index found by handle (the layers of merged drawings).
  short GetLayerIndexBase() const { return m_layerIndexBase; }
  void SetLayerIndexBase(short base) { m_layerIndexBase = base; }
  void SetCurBlock(short block) { m_curBlock = block; }
  // The BLOCK_RECORD records of *MODEL_SPACE (0) and *PAPER_SPACE (1),
  // which the BLOCK_RECORD table does not list (owned).
  CR13TableRecord* GetSpaceRecord(int paper) const { return m_spaceRecords[paper ? 1 : 0].get(); }
  void SetSpaceRecord(int paper, CR13TableRecord* record) { m_spaceRecords[paper ? 1 : 0].reset(record); }
  // The handle of layer "0", kept once the tables are read (null before).
  const char* GetLayer0Handle() const { return m_layer0Handle.empty() ? nullptr : m_layer0Handle.c_str(); }
  void SetLayer0Handle(const char* handle) {
    m_layer0Handle = handle ? handle : "";
    ++m_layer0Settings;
  }
  // The layer table's FindIndexByHandle of an entity's layer handle text,
  // the walk's copies and the resolutions of held entities asking it again
  // for texts seen before: a text seen is answered from what it found, as
  // long as that record still stands at that place with that text and
  // layer "0" has the same handle (layer handles are unique, so no record
  // before it can have come to match).
  // The text's length, when known, spares reading it.
  short LayerIndexByHandle(CR13SymbolTable* layers, const char* handle, size_t length = CR13Entity::kUnknownLength);
  // A layer handle text of n characters answered as LayerIndexByHandle
  // would from what it found for the text before, while that holds; false
  // where the lookup itself must answer.
  bool KnownLayerIndex(CR13SymbolTable* layers, const char* handle, size_t n, int16_t* index);
  // The same for the line type (57), text style (53) and block record (49)
  // tables: the table's FindIndexByHandle, a text seen before answered from
  // the record it found while that record still stands at that place with
  // that text (handles are unique, so no record before it can have come to
  // match).
  short TableIndexByHandle(CR13SymbolTable* table, const char* handle, size_t length = CR13Entity::kUnknownLength);
  // The objects before the first MLINESTYLE object of a DWG (handle to
  // file position), which a DWG save copies unchanged.
  CHandleMap* GetKeptObjects() { return &m_keptObjects; }
  // 1: the input is read as bytes (always, for an R13 drawing).
  int32_t m_binaryMode = 1;
  // 1 once a caller's first VPORT add has replaced the file's viewports.
  int32_t m_vportsReplaced = 0;
  short GetCurBlock() const { return m_curBlock; }
  // The elevation and extrusion of the last POLYLINE read, which the
  // VERTEX entities of a DXF run take.
  double m_polylineElevation = 0;
  double m_polylineExtrusion[3] = {0, 0, 1};
  // Object-data position already known from the file's section data (-1: none).
  int32_t m_knownObjectData = -1;
  int32_t m_objectData = 0;

  int CloseDWGFile() override;
  int LoadDWG() override;
  int LoadDXF() override;
  int PrepareForView() override;
  CDB_HEADER_type* GetAllVars() override;
  void LoadEntities() override;
  CDB_STARTBLOCK_ENTITY_type* LoadBlock(int block) override;
  int GetLayerTableCount() override;
  CDB_LAYER_TBL_type* GetLayerTable(int i) override;
  int GetLtypeTableCount() override;
  CDB_LTYPE_TBL_type* GetLtypeTable(int i) override;
  int GetVportTableCount() override;
  CDB_VPORT_TBL_type* GetVportTable(int i) override;
  int GetStyleTableCount() override;
  CDB_STYLE_TBL_type* GetStyleTable(int i) override;
  int GetBlockTableCount() override;
  CDB_BLOCK_TBL* GetBlockTable(int i) override;
  int GetUcsTableCount() override;
  CDB_UCS_TBL_type* GetUcsTable(int i) override;
  int GetAppidTableCount() override;
  CDB_APPID_TBL_type* GetAppidTable(int i) override;
  int GetDimstyleTableCount() override;
  CDB_DIMSTYLE_TBL_type* GetDimstyleTable(int i) override;
  int GetMLineStyleTableCount() override;
  CDB_MLINESTYLE_TBL_type* GetMLineStyleTable(int i) override;
  int GetViewTableCount() override;
  CDB_VIEW_TBL_type* GetViewTable(int i) override;
  short GetFirstBlock(CDB_STARTBLOCK_ENTITY_type* block) override;
  short GetNextBlock(CDB_STARTBLOCK_ENTITY_type* block) override;
  int32_t FirstEntity(short block) override;
  int32_t NextEntity() override;
  int32_t GetCurrentEntity(CDB_ENTITY* record) override;
  short EntityCount(short block) override;
  short GotoEntity(int32_t id) override;
  short GetEntity(int32_t id, CDB_ENTITY* record) override;
  short GetCurrentBlock(CDB_STARTBLOCK_ENTITY_type* block) override;
  int TriggerLoading() override;
  int GetFirstViewport(CDB_ENTITY* record) override;
  int GetNextViewport(CDB_ENTITY* record) override;
  char* GetFileName() override;
  short GetEED(CDB_ENTITY* record, CDB_EED_type* eed) override;
  short GetFirstAppid(CDB_EED_type* eed) override;
  short GetNextAppid(CDB_EED_type* eed) override;
  short GetFirstValue(CDB_EED_type* eed, CDB_EED_VALUES* value) override;
  short GetNextValue(CDB_EED_type* eed, CDB_EED_VALUES* value) override;
  CString& GetAcadVersion() override;
  short GetVariableValue(char* name, CDB_VAR_VALUE_type* value) override;
  int IsAnyPaperSpace() override;
  int ResolveXREF(int block) override;
  int GetXrefPath(short block, char* path) override;
  int LayerTableDelete(short i) override;
  int LineTypeTableDelete(short i) override;
  int StyleTableDelete(short i) override;
  int VportTableDelete(short i) override;
  int ViewTableDelete(short i) override;
  int UCSTableDelete(short i) override;
  int AppidTableDelete(short i) override;
  int DimStyleTableDelete(short i) override;
  short LayerTableAdd(CDB_LAYER_TBL_type* r) override;
  short LineTypeTableAdd(CDB_LTYPE_TBL_type* r) override;
  short StyleTableAdd(CDB_STYLE_TBL_type* r) override;
  short VportTableAdd(CDB_VPORT_TBL_type* r) override;
  short ViewTableAdd(CDB_VIEW_TBL_type* r) override;
  short UCSTableAdd(CDB_UCS_TBL_type* r) override;
  short AppidTableAdd(CDB_APPID_TBL_type* r) override;
  short DimStyleTableAdd(CDB_DIMSTYLE_TBL_type* r) override;
  short LayerTableModify(short i, CDB_LAYER_TBL_type* r) override;
  short LineTypeTableModify(short i, CDB_LTYPE_TBL_type* r) override;
  short StyleTableModify(short i, CDB_STYLE_TBL_type* r) override;
  short VportTableModify(short i, CDB_VPORT_TBL_type* r) override;
  short ViewTableModify(short i, CDB_VIEW_TBL_type* r) override;
  short UCSTableModify(short i, CDB_UCS_TBL_type* r) override;
  short AppidTableModify(short i, CDB_APPID_TBL_type* r) override;
  short DimStyleTableModify(short i, CDB_DIMSTYLE_TBL_type* r) override;
  short SetAllVariables(CDB_HEADER_type* header) override;
  // The whole drawing as DXF R13 at path in the output form (binaryDxf)
  // set before: HEADER, CLASSES, TABLES, BLOCKS, ENTITIES, then the input's
  // part after its ENTITIES section (DXF input) or OBJECTS (DWG input). 1,
  // or 0 at the first failure.
  int WriteDxfFile(const char* path);
  // The OBJECTS section's dictionaries of a drawing read from DWG.
  int WriteDxfObjects();
  // The input's part after its ENTITIES section: copied as it stands in the
  // same form, group by group in the other.
  int WriteDxfTail();
  // *MODEL_SPACE or *PAPER_SPACE in BLOCKS (an empty one when missing).
  int WriteDxfSpaceBlock(CR13Block* space, const char* name);
  // One group whose value is the text ReadDxfGroup gives, in the output's
  // form (its code's value kind).
  int WriteDxfValue(short code, const char* value);
  void SetDxfFile(CDrawingFile* file) { SetDrawingFile(file); }
  // Where the input DXF's part after its ENTITIES section begins (-1: not
  // known), which a DXF save copies.
  int32_t m_dxfTailOffset = -1;
  // Raises the handle seed above every handle the drawing holds (a file's
  // seed may lie below them, or be missing), once; adds call it first.
  void RaiseSeedAboveHandles();
  // Handles for what a DXF output needs and the input did not give: the
  // tables' headers, the space blocks' records.
  void GiveDxfOutputHandles();
  // The entities the last DXF save left out, by type code.
  const std::map<short, int>& GetDxfLeftOut() const { return m_dxfLeftOut; }
  void CountDxfLeftOut(short type) { ++m_dxfLeftOut[type]; }
  std::map<short, int> m_dxfLeftOut;
  bool m_seedChecked = false;
  // The drawing as DWG R13 at path, rewriting its DWG R13 input (see
  // r13dwgwrite.cpp): 1, or 0 with -405 for a drawing read from DXF, -402
  // for an input whose layout does not fit its length, -401 when no file
  // can be made beside the target, -425 when a block, space or table
  // cannot be written. Nothing is left at path but a whole file; after a
  // success the drawing reads from it.
  int WriteDwgFile(const char* path);
  // The blocks, spaces and tables as objects; 1, or 0.
  int WriteDwgObjects();
  bool HasPaperSpaceBlock() const { return m_paperSpace && GetSpaceRecord(1); }
  // DWG output (while WriteDwgFile runs) besides the object records:
  // raw bytes; n bytes of the input at an offset appended (keep: only
  // read into it). 1, or 0 when a read or a write fails.
  int WriteDwgBytes(const void* data, uint32_t n);
  int CopyDwgInput(uint32_t at, uint32_t n, std::vector<unsigned char>* keep);
  // One entity as its DWG object (a BLOCK with its ENDBLK); 1, or 0.
  int WriteDwgEntity(CR13Entity* entity);
  // The handles of the input's objects the library reads nothing from
  // (entities without a reader or that failed to read, dictionaries and
  // other objects), in file order: a DWG save copies them as they stand.
  std::vector<uint32_t> m_carriedObjects;
  // The storage of the entities its readers make; let go with the drawing
  // (it goes with the last of them).
  CR12EntityPool* m_entityPool = new CR12EntityPool;
  // Whether a DWG read left entities undecoded (CR13UndecodedEntity),
  // their handle texts (only the read adds them, so they stay where they
  // are once it is done), and the objects the read decodes the plain kinds
  // into with each one's record as made.
  bool m_anyUndecoded = false;
  KDW_TextRun m_undecodedTexts;
  std::unique_ptr<CR13Entity> m_passing[17];
  std::vector<unsigned char> m_passingFresh[17];
  // What a kind's packed words differ from: its record as made, for the
  // plain kinds with the words most of their entities hold in it (a
  // colour by layer, scales of 1, an extrusion along z), so that those
  // take no room (the owned kinds' colour, scale and extrusion as well, a
  // vertex's faces of -1). It stays for the drawing's life.
  std::vector<unsigned char> m_passingBase[17];
  // An entity of a plain kind the open read (its record not yet resolved)
  // from its object record kept packed, its words those that differ from
  // its kind's base (m_passingBase): the place a list holds for it, null
  // when it cannot be.
  CR13Entity* KeepUndecoded(const CR13Entity& e, const std::vector<unsigned char>& base,
                            const unsigned char* objectRecord);
  // The usual LINE, CIRCLE, ARC, INSERT and TEXT are decoded from their
  // bits straight into that packed form (KDW_PlainEntity), without the
  // passing object; the kinds whose record as made is zero but for its
  // type, a bit each by their passing index (m_plainKinds).
  CR13Entity* KeepPlain(const KDW_PlainEntity& p, const unsigned char* objectRecord);
  CR13UndecodedEntity* NewUndecoded(uint32_t handle, int16_t dwgType, size_t bytes, size_t recordBytes, uint64_t mask,
                                    size_t layerBytes, size_t ltypeBytes, size_t ownBytes, size_t valueBytes);
  uint32_t m_plainKinds = 0;
  bool m_directDecode = true;
  // Whether HoldAllEntities held them all.
  bool m_allHeld = false;
  int DecodeInto(const CR13UndecodedEntity& u, CR13Entity* e);
  const char* UndecodedHandleText(const CR13UndecodedEntity& u) const { return m_undecodedTexts.At(u.handleText); }
  // A packed entity's table indexes resolved, at its first copy.
  void ResolveUndecoded(CR13UndecodedEntity* u);
  friend class CR13Entity;
  std::vector<unsigned char> m_copyBuffer;
  short SaveAsDWG(const char* path) override;
  short SaveAsDXF(const char* path, int binary) override;
  short Save() override;
  short BlockAdd(CDB_STARTBLOCK_ENTITY_type* block) override;
  short BlockTableAdd(CDB_BLOCK_TBL* r) override;
  short BlockModify(short block, CDB_STARTBLOCK_ENTITY_type* r) override;
  int BlockTableModify(short i, CDB_BLOCK_TBL* r) override;
  short BlockDefault(CDB_STARTBLOCK_ENTITY_type* r) override;
  int32_t EntityAdd(short block, CDB_ENTITY* record) override;
  short EntityModify(int32_t id, CDB_ENTITY* record) override;
  short EntityDelete(int32_t id) override;
  short EntityDeleteCurrent() override;
  // The entity at the index of the block's list (-1 the entities section)
  // deleted with its run: 0, or -123 with -411 (no such block) or -415
  // (no entity there, or the list's ENDBLK).
  short DeleteEntityAt(short block, int index);
  int SetVariableValue(char* name, CDB_VAR_VALUE_type* value) override;

 protected:
  template <class T>
  T Refuse(T result) {
    SetError(KDW_ERR_NOT_DRAWING);
    return result;
  }
  int CloseInput();
  // The file opened for reading as bytes; null with -400 or -401.
  CR13DrawingFile* OpenInput(const char* path);
  int ReadDxfTablesSection();
  // n coordinates of codes 10, 20, 30 (+ 0 to 8); a group of another code
  // is given back. 1, or 0 at the end of the input.
  int ReadDxfCoordinates(double* p, int n);
  int ReadDxfRemainder();
  // The block and entity operations' first step: 1, or 0 with -405.
  int Ready();
  // The list of a block number (-1 the entities section); null with -411.
  CR13EntityList* ListOf(short block);
  void Deliver(CR13EntityList* list, bool block);
  // The APPID index of the cursor's first or next application; -6 none.
  short AppidOf(CDB_EED_type* eed, bool first);
  std::unique_ptr<CR13Header> m_header;
  std::unique_ptr<CR13EntityList> m_entities;
  std::unique_ptr<CHandleMap> m_objectMap;
  std::unique_ptr<CR13SymbolTable> m_tables[11];
  std::unique_ptr<CR13TableRecord> m_spaceRecords[2];
  std::string m_layer0Handle;
  uint32_t m_layer0Settings = 1;
  // LayerIndexByHandle's answers by text (a text of up to eight
  // characters as one word, its first character in the lowest byte; 0 for
  // none), placed by the number the text reads as, for the table and layer
  // "0" handle they were had with.
  struct LayerAnswer {
    uint64_t text;
    bool zero;  // layer "0", found by its handle, no record's place
    int16_t index;
    const CR13TableRecord* record;
  };
  LayerAnswer m_layerAnswers[256] = {};
  const CR13SymbolTable* m_layerAnswersTable = nullptr;
  // The layer "0" handle's setting the answers were had with (each
  // setting counts one, so that no text is compared on each lookup).
  uint32_t m_layerAnswersZero = 0;
  // TableIndexByHandle's answers: line types, styles, block records, by
  // the low bits of the handle's number (a power of two places, at least
  // four for each record, so that a drawing's thousands of blocks, whose
  // handles come a few apart, take places of their own). The places grow
  // with the answers written (four places each), so that a table whose
  // records few entities name is never given the room of all of them.
  struct TableAnswers {
    const CR13SymbolTable* table = nullptr;
    std::vector<LayerAnswer> answers;
    size_t written = 0;  // since the places were last cleared
  };
  std::unique_ptr<TableAnswers> m_tableAnswers[3];
  CHandleMap m_keptObjects;
  // The space blocks taken out of the list after the ENTITIES section.
  std::unique_ptr<CR13Block> m_modelSpace;
  std::unique_ptr<CR13Block> m_paperSpace;
  char m_fileVersion[8] = {};
  char m_pendingSection[256] = {};
  char m_textValue[512] = {};
  bool m_headerLoaded = false;
  bool m_restLoaded = false;
  bool m_indicesResolved = false;
  bool m_mlineStyleResolved = false;
  int32_t m_anyPaperSpace = 0;
  const unsigned char* m_objectRecord = nullptr;
  bool m_inputEnded = false;
  bool m_unread = false;
  short m_unreadCode = 0;
  char m_unreadValue[512] = {};

  CR13BlockList* m_blocks;
  CR13EntityChain m_viewports;
  CDrawingFile* m_outFile = nullptr;
  int32_t m_dwgOffset = 0;
  // Per handle moved by the running save, its input offset: copies read
  // there, whatever the map says by then.
  std::unordered_map<int32_t, int32_t> m_inputOffsets;
  int32_t m_objectDataStart = 0;
  int32_t m_fileKind = KDW_FILE_NONE;
  short m_layerIndexBase = 0;
  CR13DrawingFile* m_inFile = nullptr;
  char* m_fileName = nullptr;
  CString m_version;
  short m_curBlock = -1;
  short m_layerFilter = 0;
  short m_spaceFilter = 0;
  DwgSkips m_dwgSkips;
  // External references: the drawings resolved for a host without an
  // interface object (which otherwise keeps them), and the files opened so
  // far (folded), which a reference met again does not open twice.
  std::vector<std::unique_ptr<CR13Drawing>> m_xrefDrawings;
  std::vector<std::string> m_xrefFiles;
};

// The DXF R13 file at path (a Linux path) read, saved as ASCII and as
// binary DXF R13 and read again: "" when every reading means the same
// drawing, else the first difference.
std::string KDW_R13RoundTrip(const std::string& path);
// The same for a DWG R13 file saved as DWG R13 ("" too when the writer
// refuses the input).
std::string KDW_R13DwgRoundTrip(const std::string& path);
// The candidates of an external reference's path for a host file (Windows
// paths): the path with ".dwg" when it lacks it; a relative one in the
// host's folder first, then the drive of the host with the path from its
// first backslash; and the prefix of the referenced drawing's symbols.
struct KDW_XrefPaths {
  std::vector<std::string> tries;
  std::string prefix;
};
KDW_XrefPaths KDW_XrefPathsOf(const char* path, const char* hostFile);

// The entity name of a DWG R13 object type ("" for none).
const char* KDW_DwgTypeName(int type);

namespace kadwix_fuzz {
// The bytes as a DXF R13 file, text or binary, opened, loaded and walked.
int R13DxfOne(const uint8_t* data, size_t size);
// The bytes round-tripped as KDW_R13RoundTrip does; the first difference
// any of them showed stays in R13RoundTripFailure.
int R13RoundTripOne(const uint8_t* data, size_t size);
const std::string& R13RoundTripFailure();
int R13DwgRoundTripOne(const uint8_t* data, size_t size);
// The same for DWG R13 files.
int R13DwgOne(const uint8_t* data, size_t size);
// Every entity and block of a loaded drawing taken out, as a caller walks.
void WalkR13(CR13Drawing& d);
}  // namespace kadwix_fuzz

inline bool CR13Drawing::KnownLayerIndex(CR13SymbolTable* layers, const char* handle, size_t n, int16_t* index) {
  if (n == 0 || n > 8 || m_layerAnswersTable != layers || m_layerAnswersZero != m_layer0Settings) return false;
  const uint64_t text = kdw13::HandleWord(handle, n);
  const LayerAnswer& a = m_layerAnswers[kdw13::HandleLowDigits(text, n) & 255];
  if (a.text != text) return false;
  if (a.zero) {
    *index = int16_t(-m_layerIndexBase);
    return true;
  }
  if (layers->GetRecordAt(a.index) != a.record) return false;
  const char* now = a.record->GetHandle();
  if (!now || !kdw13::IsHandleWord(now, text, n)) return false;
  layers->m_walkIndex = a.index;
  *index = a.index;
  return true;
}
