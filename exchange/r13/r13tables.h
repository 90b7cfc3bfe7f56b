// The symbol tables of an R13 drawing: one table object per kind, each an
// ordered list of record objects that embed the interface record callers
// see (CDB_LAYER_TBL_type and the like) beside what the kind keeps for
// writing it back (the DWG-only members, the DXF-only texts). Lookups by
// name and handle go through indexes that keep the first match; a record
// marked deleted (bit 128) stays in its table and is found by name no more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/cdbrecords.h"
#include "platform/mfc/afxcoll.h"

class CR13Drawing;
class CR13Block;
class CBitWriter;

// DWG R13 objects in a bit writer: the frame's start (size place, type,
// handle, no extended data, the data size's place, no reactors), which
// answers where the data size goes; the data size filled in from the bits
// written since the type; and the 32-bit size word of a data size as the
// frame's bits read it from the two bits before it on.
int32_t KDW_BeginDwgObject(CBitWriter& w, int type, const char* handle);
void KDW_EndDwgObjectData(CBitWriter& w, int32_t sizeAt);
uint32_t KDW_DwgSizeWord(uint32_t bits);

// One element of a multiline style.
struct KDW_MlineElement {
  double offset = 0;
  int16_t color = 0;
  char* ltypeHandle = nullptr;  // not filled by reading
  int16_t ltypeIndex = 0;
};

// The viewport entity header's record (it has no interface record).
struct KDW_VpEntHdrRecord {
  unsigned char flags = 0;
  KDW_HandleRef viewportRef{0, 0};
  KDW_HandleRef nextRef{0, 0};
};

// What a record read from DWG carries besides its interface record, kept
// so that the DWG output writes it back.
struct KDW_TableDwgPart {
  uint32_t sizeWord = 0;  // the object's data size in bits
  int16_t sizeTail = 0;   // its reactors' count
  KDW_HandleRef ownerRef{0, 0};
  KDW_HandleRef xdicRef{0, 0};
  KDW_HandleRef xrefRef{0, 0};
  uint16_t dwgFlags = 0;           // LAYER's 8 flag bits, DIMSTYLE's 4
  unsigned char ltypeRefCode = 0;  // LAYER: the code of its line-type reference
  int16_t extraByte = 0;           // APPID: the byte after its flags
};

// A table's control object as read from DWG (empty otherwise).
struct CR13TableControl {
  int16_t objectType = 0;
  std::string handle;  // empty: none
  uint32_t carriedLong = 0;
  unsigned char carriedBits = 0;
  int16_t entryCount = 0;
  KDW_HandleRef ownerRef{0, 0};
  KDW_HandleRef xdicRef{0, 0};
  // In file order; for LTYPE the entries and then BYLAYER and BYBLOCK.
  std::vector<KDW_HandleRef> entries;
};

namespace kdw13 {
// A copy of the text (null for null) in the room of size bytes when it
// fits, else on the heap; old (the slot's text before) freed when it is a
// heap copy. The text may be old itself.
char* KeepText(char* old, char* room, size_t size, const char* text);
}  // namespace kdw13

// Objects made with `new (drawing)` come out of the drawing's entity pool
// (a drawing of thousands of blocks has as many block records, blocks and
// lists); without a drawing, and under the address checker, from the heap.
// Either way the space knows where it lives, so an object handed to
// another drawing is freed right.
struct KDW_DrawingPooled {
  static void* operator new(size_t n, CR13Drawing* drawing);
  static void* operator new(size_t n);
  static void operator delete(void* p);
  static void operator delete(void* p, CR13Drawing*);
};

// One table record. The kind is the DWG object type of its records
// (BLOCK_RECORD 49, LAYER 51, STYLE 53, LTYPE 57, VIEW 61, UCS 63, VPORT 65,
// APPID 67, DIMSTYLE 69, viewport entity headers 71, MLINESTYLE 73).
class CR13TableRecord : public CObject, public KDW_DrawingPooled {
 public:
  // An empty record: everything zero, an LTYPE's number -123.
  CR13TableRecord(CR13Drawing* drawing, short type);
  ~CR13TableRecord() override;
  CR13TableRecord(const CR13TableRecord&) = delete;
  CR13TableRecord& operator=(const CR13TableRecord&) = delete;

  short GetType() const { return m_type; }
  CR13Drawing* GetDrawing() const { return m_drawing; }
  // The drawing whose tables hold the record now (a host drawing's, for a
  // record an external reference handed over).
  void SetDrawing(CR13Drawing* drawing) { m_drawing = drawing; }
  const char* GetName() const { return m_name ? m_name : ""; }
  const char* GetHandle() const { return m_type == 71 ? nullptr : m_handle; }
  void SetName(const char* name);
  void SetHandle(const char* handle);
  // 1 when the record is found by the name: ASCII letters folded, a double-
  // byte character's trail byte kept; a record marked deleted never is
  // (BLOCK_RECORD knows no mark). A viewport entity header never matches.
  virtual int MatchName(const char* name) const;
  // 1 when the record has the handle (KDW_HandleTextEqual).
  virtual int MatchHandle(const char* handle) const;
  // The deleted mark of the kind's flags.
  bool IsDeleted() const;
  void MarkDeleted();
  // The record's DXF groups up to the next group 0, whose value goes to
  // next (512 bytes): 1, or 0 when the input ends first (the groups read
  // stay), for a viewport entity header, or for a STYLE whose shape file
  // and TXT.SHX both fail to load.
  virtual int ReadDxf(char* next);
  // The record decoded from the drawing's current DWG object record: 0, or
  // -123 for a kind that has no such decoding (BLOCK_RECORD). Only with the
  // input opened in binary mode (ReadDwgIfAllowed: -123 otherwise).
  virtual short ReadDwg();
  // The record as one DXF record of its table (MLINESTYLE: its dictionary
  // entry and object); a deleted record writes nothing. 1, or 0 when a
  // group fails.
  int WriteDxf();
  short ReadDwgIfAllowed();
  // A BLOCK_RECORD record read from the current object record as a block
  // header, which also gives the block being loaded its BLOCK entity's base
  // point, reference path and flags and its first and last entity's
  // handles. 0, or -123 without an object record or a block.
  short ReadBlockHeader(CR13Block* block);
  // The record as a DWG R13 object, up to its last handle reference and
  // aligned (a block header with its block, BLOCK_RECORD needs one): 1,
  // or 0 for a kind without an object or a block header without a block.
  // The data size counts the bits written; sizeWord keeps it.
  int EncodeDwg(CBitWriter& w, CR13Block* block);
  // The size word of the object (0 for BLOCK_RECORD and MLINESTYLE).
  uint32_t GetSizeWord();
  // The object into the drawing's DWG output (MLINESTYLE copied from the
  // input); BLOCK_RECORD writes nothing and answers 0. 1, or 0.
  int WriteDwg();
  int WriteBlockHeader(CR13Block* block);
  // The size tests of the DWG output: 0 for the values a bit double or a
  // bit long stores in two bits.
  static int IsFullDouble(double v);
  static int IsFullLong(int32_t v) { return v == 0 || v == -1 ? 0 : 1; }

  // The LTYPE record's number (the index entities give it).
  short m_number = -1;
  // A LAYER's line type as a handle text ("0" BYBLOCK, "-1" BYLAYER).
  std::string m_ltypeHandle;
  // Its line type's name while no LTYPE record of the name is known.
  std::string m_ltypeName;
  // A BLOCK_RECORD record's references to its block's first and last
  // entity, and to its BLOCK and ENDBLK, with their handle texts.
  KDW_HandleRef m_firstEntity{4, 0};
  KDW_HandleRef m_lastEntity{4, 0};
  KDW_HandleRef m_nullRef{0, 0};
  KDW_HandleRef m_blockEntityRef{0, 0};
  KDW_HandleRef m_endblkRef{0, 0};
  std::string m_blockEntityHandle;
  std::string m_endblkHandle;
  KDW_TableDwgPart m_dwg;
  // MLINESTYLE.
  struct MlineStyleData {
    double startAngle = 0, endAngle = 0;
    int16_t flags = 0, fillColor = 0;
    std::string description;
    bool hasDescription = false;
    std::string reactorTexts[2];
    std::string ownerHandle;
    std::vector<KDW_MlineElement> elements;
  };
  // What the kinds other than BLOCK_RECORD keep: apart, made with the
  // record of such a kind (or at a first use), so that the thousands of
  // block records a drawing may hold carry none of it.
  struct KindPart {
    KindPart();
    // LTYPE: a shape code per dash (74), and the DWG-only dash arrays.
    std::vector<int16_t> m_shapeCodes;
    std::vector<double> m_xOffsets, m_yOffsets, m_scales, m_rotations, m_shapeFlags;
    std::vector<KDW_HandleRef> m_shapeFileRefs;
    // DIMSTYLE members the interface record has no room for: 270 to 274,
    // 275 and 280 to 288 in that order, and the text style (340).
    int16_t m_dimExtra[15] = {};
    KDW_HandleRef m_dimtxstyRef{0, 0};
    MlineStyleData m_mline;
    KDW_VpEntHdrRecord m_vpEntHdr;
    // Dashes and shape codes as the DXF groups give them.
    std::vector<double> m_readDashes;
    std::vector<int16_t> m_readShapes;
    int m_readDashCount = 0;
    int m_mlineAt = -1;  // the element an open MLINESTYLE list fills
    union Interface {
      CDB_LAYER_TBL_type layer;
      CDB_LTYPE_TBL_type ltype;
      CDB_STYLE_TBL_type style;
      CDB_APPID_TBL_type appid;
      CDB_VPORT_TBL_type vport;
      CDB_DIMSTYLE_TBL_type dimstyle;
      CDB_VIEW_TBL_type view;
      CDB_UCS_TBL_type ucs;
      CDB_MLINESTYLE_TBL_type mlinestyle;
    } rec;
  };
  KindPart& Kind() const {
    if (!m_kind) m_kind.reset(new KindPart);
    return *m_kind;
  }

  CDB_LAYER_TBL_type& Layer() { return Kind().rec.layer; }
  CDB_LTYPE_TBL_type& Ltype() { return Kind().rec.ltype; }
  CDB_STYLE_TBL_type& Style() { return Kind().rec.style; }
  CDB_APPID_TBL_type& Appid() { return Kind().rec.appid; }
  CDB_VPORT_TBL_type& Vport() { return Kind().rec.vport; }
  CDB_DIMSTYLE_TBL_type& Dimstyle() { return Kind().rec.dimstyle; }
  CDB_VIEW_TBL_type& View() { return Kind().rec.view; }
  CDB_UCS_TBL_type& Ucs() { return Kind().rec.ucs; }
  CDB_BLOCK_TBL& Block() { return m_block; }
  CDB_MLINESTYLE_TBL_type& MlineStyle() { return Kind().rec.mlinestyle; }

  // The LAYER or BLOCK_RECORD record copied out (texts shared); a LAYER's
  // line-type index from its handle.
  void CopyOut(CDB_LAYER_TBL_type* out);
  void CopyOut(CDB_BLOCK_TBL* out);
  // The caller's interface record of the kind taken whole, with copies of
  // its texts and dashes (taken before the record's own are released, so
  // the record a table getter handed out may come back changed).
  void SetFromInterface(const void* in);
  // A new record made from the caller's interface record with the handle:
  // its texts copied, a LAYER's line type by its index, the kind's DWG
  // defaults, the owner reference to the table's control object.
  void MakeFromInterface(const void* in, const char* handle, const CR13TableControl& control);
  // The size of the kind's interface record (0 for kinds callers do not edit).
  size_t InterfaceSize() const;
  // A text of the record's own (freed with it).
  char* OwnText(const char* text);

 protected:
  // One group of the record's DXF part (a group that needs the next ones
  // reads them).
  virtual int TakeDxfGroup(short code, const char* value);
  // After an object's type: its handle, size bits and name.
  void ReadDwgStart(CBitReader& r);
  // The STYLE's shape file (from DWG with its big font) into the drawing's
  // shape table, TXT.SHX when it is found nowhere: 1, or 0 when neither is.
  int LoadStyleFont(bool fromDwg);

 private:
  // Where the kind's interface record keeps its name and its flags.
  std::pair<char**, unsigned char*> Slots();
  // The kind's texts besides the name in its interface record.
  std::vector<char**> TextSlots();
  // The x (given) and the next n groups' values of a point.
  int ReadDxfPoint(double* p, const char* x, int n);
  void SetDashes(const std::vector<double>& dashes, int count);
  CR13Drawing* m_drawing;
  short m_type;
  // The name and handle texts, in the record's own room when they are
  // short (most are): no copies on the heap for each of many records.
  char* m_name = nullptr;
  char* m_handle = nullptr;
  char m_nameRoom[24];
  char m_handleRoom[17];
  // Texts the embedded record points to besides the name (owned).
  std::vector<char*> m_texts;
  // The kind's part; the block record's interface record is its own.
  mutable std::unique_ptr<KindPart> m_kind;
  CDB_BLOCK_TBL m_block;
};

// The record classes of the kinds, each an empty record of its kind, and
// (for the eight kinds callers add to) one made from the caller's record.
#define KDW_R13_RECORD_CLASS(Name, type)                                    \
  class Name : public CR13TableRecord {                                     \
   public:                                                                  \
    explicit Name(CR13Drawing* drawing) : CR13TableRecord(drawing, type) {} \
  };
KDW_R13_RECORD_CLASS(CR13BlockRecord, 49)
KDW_R13_RECORD_CLASS(CR13LayerRecord, 51)
KDW_R13_RECORD_CLASS(CR13StyleRecord, 53)
KDW_R13_RECORD_CLASS(CR13LtypeRecord, 57)
KDW_R13_RECORD_CLASS(CR13ViewRecord, 61)
KDW_R13_RECORD_CLASS(CR13UcsRecord, 63)
KDW_R13_RECORD_CLASS(CR13VportRecord, 65)
KDW_R13_RECORD_CLASS(CR13AppidRecord, 67)
KDW_R13_RECORD_CLASS(CR13DimstyleRecord, 69)
KDW_R13_RECORD_CLASS(CR13VpEntHdrRecord, 71)
KDW_R13_RECORD_CLASS(CR13MlineStyleRecord, 73)
#undef KDW_R13_RECORD_CLASS

// A new record of the kind (null for another number).
CR13TableRecord* KDW_NewR13Record(CR13Drawing* drawing, short type);

// The records of one table.
// The positions of a table's records under a key (a folded name, a handle
// text), each key's positions chained in list order. Keys are kept as their
// hashes only: records whose keys share a hash share a chain, and callers
// confirm each position with the record's own compare.
class KDW_KeyIndex {
 public:
  void Clear();
  // Room for that many positions without growing.
  void Reserve(size_t positions);
  // Position `at` (not yet indexed) put into its key's chain in order.
  void Insert(uint64_t key, int at);
  // Position `at` taken out of its key's chain.
  void Remove(uint64_t key, int at);
  // Every indexed position at or above `from` moved up by one, a new
  // unindexed position opened at `from`.
  void OpenPosition(int from);
  // The first position of the key's chain, then the next; -1 at the end.
  int First(uint64_t key) const;
  int Next(int at) const { return m_next[size_t(at)]; }

 private:
  struct Slot {
    uint64_t key;
    int head;  // -1: the slot is free
    int tail;
  };
  size_t SlotOf(uint64_t key) const;
  void Grow();
  std::vector<Slot> m_slots;
  std::vector<int> m_next;  // by position
  size_t m_used = 0;
};

class CR13SymbolTable {
 public:
  CR13SymbolTable(CR13Drawing* drawing, short type) : m_drawing(drawing), m_type(type) {}
  virtual ~CR13SymbolTable();
  CR13SymbolTable(const CR13SymbolTable&) = delete;
  CR13SymbolTable& operator=(const CR13SymbolTable&) = delete;

  short GetType() const { return m_type; }
  CR13Drawing* GetDrawing() const { return m_drawing; }
  short GetCount() const { return short(m_records.size() > 32767 ? 32767 : m_records.size()); }
  // Room for that many more records (and their lookups) without growing.
  void Reserve(size_t more);
  // The walk: the first record (position 0), the one after the walk's
  // position; null for an empty table or past the last (position kept).
  CR13TableRecord* First();
  CR13TableRecord* Next();
  short m_walkIndex = 0;
  // The record at the list position (null outside the list).
  CR13TableRecord* GetRecordAt(int index) const {
    return index >= 0 && size_t(index) < m_records.size() ? m_records[size_t(index)] : nullptr;
  }
  // The record an index names: the position, an LTYPE record's number.
  virtual CR13TableRecord* GetAt(int index) const;
  // The name of the record an index names; null when it names none.
  virtual const char* GetRecordName(int index) const;
  // The index of the first record the name finds (the walk moves there);
  // -1 when none.
  virtual short FindIndexByName(const char* name);
  // The index of the first record with the handle (the walk moves there);
  // -1 when none.
  virtual short FindIndexByHandle(const char* handle);
  // The first record with the handle; null for an empty text or none.
  CR13TableRecord* FindRecordByHandle(const char* handle) const;
  // The handle of the first record the name finds, or null.
  const char* GetHandleByName(const char* name) const;
  // The handle of the record an index names: 0 the first; null for a
  // negative index or past the end.
  virtual const char* GetHandleByIndex(int index) const;
  // The record of that handle moved to the front.
  void MoveToHead(const char* handle);
  // The first record destroyed (nothing for an empty table).
  void DeleteFirst();
  // Every record whose name holds "|" after its first character destroyed.
  void DropXrefRecords();
  // Every record renamed prefix + "|" + name.
  void PrefixNames(const char* prefix);
  // Every "*ACTIVE" record destroyed.
  void DropActiveViewports();
  // Every record moved, in order, to the end of the host's table of the
  // kind and given the host's drawing: an external reference's records live
  // on in the drawing that refers to it once its own drawing is gone. A
  // table destroys only the records it still holds.
  void HandOverRecords(CR13SymbolTable* host);
  // Appends (owned); an LTYPE record keeps its number.
  void AddTail(CR13TableRecord* record);
  // Inserts (owned) at the position.
  void InsertAt(int index, CR13TableRecord* record);
  // Editing through the kind's interface record (LAYER, LTYPE, STYLE,
  // VPORT, VIEW, UCS, APPID, DIMSTYLE). The caller's name is upper-cased in
  // place (ASCII letters; a double-byte character's trail byte kept).
  // AddRecord: the new record with the seed's handle, registered with the
  // control object and the object map unless the drawing was read from DXF;
  // its index (LTYPE: its number), -5 when a live record has the name, -123
  // without a name or a handle seed. ModifyRecord: 0, -123 for no record at
  // the index, -5 when another live record has the new name. DeleteRecord:
  // marks the record deleted; 1, or 0 for no record at the index.
  short AddRecord(void* in);
  short ModifyRecord(short index, void* in);
  int DeleteRecord(short index);
  // 1 when a live record has the name; a name beginning with "*" never counts.
  int NameExists(const char* name) const;
  // Appends; the record's index.
  short AppendRecord(CR13TableRecord* record);
  // One DXF TABLE after its name: its header groups up to the first group
  // 0, then its records up to ENDTAB. 1; 0 for a table that holds records
  // already, or with -402 when the input ends inside the table.
  int ReadDxf(const char* name);
  // TABLE header, records and ENDTAB (MLINESTYLE: the records only); 1, or
  // 0 when a group or a record fails.
  int WriteDxf();
  // The control object (a block control with the spaces' references) and
  // the records as DWG R13 objects; BLOCK_RECORD and MLINESTYLE only their
  // records. A table without a control object writes none. 1, or 0.
  int WriteDwgControl(const KDW_HandleRef* spaces);
  int WriteDwg();
  // The table's control object and the run of its records from the
  // drawing's DWG input, which is left at the first object of another kind:
  // 0, or -123 when the control object or a record of the run cannot be
  // read or the input cannot be put back.
  short ReadDwg();
  // The table's control object from an object record as the file reader
  // gives it (its entries bounded by its bits).
  void ReadDwgControl(const unsigned char* object);
  // A record read again by a later save: it takes the place of the record
  // of its handle (destroyed), or is appended when none has it. 1 replaced.
  int ReplaceOrAppend(CR13TableRecord* record);
  // A new record of the table's kind read from the current object record.
  CR13TableRecord* ReadRecordDwg();
  // MLINESTYLE: the objects before the first MLINESTYLE object kept in the
  // drawing's kept-objects map (handle, position), then the run of
  // MLINESTYLE objects; 0, or -123 when the first object cannot be read.
  short ReadDwgMlineStyles();
  // The records' names or handles changed: the lookups learn them again.
  void Reindex();
  // Group 70 and group 5 of the DXF TABLE header.
  short m_dxfCount = 0;
  std::string m_dxfHandle;
  bool m_hasDxfHandle = false;
  CR13TableControl m_control;

 protected:
  // The first position of a name's and a handle's records (-1 for none),
  // then the next in list order (which may be another key's that shares
  // its hash: callers match each record).
  int FirstNamePosition(const char* name) const;
  int FirstHandlePosition(const char* handle) const;
  int NextNamePosition(int at) const { return m_byName.Next(at); }
  int NextHandlePosition(int at) const { return m_byHandle.Next(at); }
  // The first position the name finds, or -1.
  int FirstByName(const char* name) const;
  CR13Drawing* m_drawing;
  short m_type;
  std::vector<CR13TableRecord*> m_records;

 private:
  void IndexRecord(int at);
  // The records the test picks destroyed, the others kept in their order.
  void DropRecords(bool (*drop)(const CR13TableRecord*));
  KDW_KeyIndex m_byName;
  KDW_KeyIndex m_byHandle;
};

// LAYER: the handle of layer "0" finds index minus the host's layer base.
class CR13LayerTable : public CR13SymbolTable {
 public:
  explicit CR13LayerTable(CR13Drawing* drawing) : CR13SymbolTable(drawing, 51) {}
  short FindIndexByHandle(const char* handle) override;
};

// LTYPE: records are looked up by their number, not their position.
class CR13LtypeTable : public CR13SymbolTable {
 public:
  explicit CR13LtypeTable(CR13Drawing* drawing) : CR13SymbolTable(drawing, 57) {}
  // The first record in list order with the number (through a table of
  // numbers, learnt again when a record's number no longer answers).
  CR13TableRecord* GetAt(int index) const override;
  const char* GetRecordName(int index) const override;
  short FindIndexByName(const char* name) override;
  short FindIndexByHandle(const char* handle) override;
  const char* GetHandleByIndex(int index) const override;
  // Inserts after the first record, numbered by the count before; its number.
  short InsertSecond(CR13TableRecord* record);

 private:
  // By number, the record's position; -1 none. Empty: not learnt yet.
  mutable std::vector<int> m_numberAt;
  mutable size_t m_numberedCount = 0;
};

#define KDW_R13_TABLE_CLASS(Name, type)                                     \
  class Name : public CR13SymbolTable {                                     \
   public:                                                                  \
    explicit Name(CR13Drawing* drawing) : CR13SymbolTable(drawing, type) {} \
  };
KDW_R13_TABLE_CLASS(CR13BlockRecordTable, 49)
KDW_R13_TABLE_CLASS(CR13StyleTable, 53)
KDW_R13_TABLE_CLASS(CR13ViewTable, 61)
KDW_R13_TABLE_CLASS(CR13UcsTable, 63)
KDW_R13_TABLE_CLASS(CR13VportTable, 65)
KDW_R13_TABLE_CLASS(CR13AppidTable, 67)
KDW_R13_TABLE_CLASS(CR13DimstyleTable, 69)
KDW_R13_TABLE_CLASS(CR13VpEntHdrTable, 71)
KDW_R13_TABLE_CLASS(CR13MlineStyleTable, 73)
#undef KDW_R13_TABLE_CLASS

// The common object data of a DWG R13 object after its handle: its
// extended data passed over, the count of reactors (bit long), and that
// many handle references passed over in the handle part.
void KDW_SkipObjectEed(CBitReader& r);
int32_t KDW_ReadReactorCount(CBitReader& r);
void KDW_SkipHandles(CBitReader& r, int32_t n);

// A new table of the kind (null for another number).
CR13SymbolTable* KDW_NewR13Table(CR13Drawing* drawing, short type);

// Names compared as the tables compare them: ASCII letters folded, the
// trail byte of a double-byte character kept.
std::string KDW_FoldName(const char* name);
// A handle text as the handle lookups compare it: leading zeros skipped,
// at most 16 characters, ASCII letters folded.
std::string KDW_HandleKey(const char* handle);
// The hashes of those two forms, made without building them.
uint64_t KDW_FoldedNameHash(const char* name);
uint64_t KDW_HandleKeyHash(const char* handle);
// 1 when the two names are equal as the tables compare them.
int KDW_FoldedNameEqual(const char* a, const char* b);

namespace kadwix_fuzz {
// The bytes as a DWG object stream of symbol tables, every table read.
int R13TableObjectsOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
