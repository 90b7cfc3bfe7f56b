// The ten symbol tables of an R12 drawing. A table owns an ordered array of
// record objects of one kind; a record object keeps its exported table
// record and owns that record's texts and arrays. Records are read from a
// DWG file (fixed-size records at the table's address) or from a DXF TABLE
// part (groups turned into the same DWG form first, so one conversion fills
// the exported record from either).
//
// Find and HasName answer through a name index: exact bytes, the first
// record of a name, deleted records never. Every operation that adds,
// replaces or removes a record keeps it current; Find checks each hit
// against the record itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/interface/cdbrecords.h"
#include "platform/mfc/afxcoll.h"

class CR12Drawing;
class CR12Table;

enum KDW_R12TableKind : int16_t {
  KDW_R12_BLOCK = 0,
  KDW_R12_LAYER = 1,
  KDW_R12_STYLE = 2,
  KDW_R12_LTYPE = 3,
  KDW_R12_VIEW = 4,
  KDW_R12_UCS = 5,
  KDW_R12_VPORT = 6,
  KDW_R12_APPID = 7,
  KDW_R12_DIMSTYLE = 8,
  KDW_R12_VX = 9,
  KDW_R12_TABLES = 10
};

// Where the sections of a DWG file being written lie, and one descriptor
// per table kind (kind, record size, record count, first record's offset).
struct KDW_R12TableDescriptor {
  int16_t kind = 0;
  int16_t size = 0;
  int16_t count = 0;
  int32_t offset = 0;
};
struct KDW_R12SectionInfo {
  int32_t entitiesStart = 0;
  int32_t entitiesEnd = 0;
  int32_t blocksStart = 0;
  int32_t closingOffset = 0;  // where the 32 zero bytes before the closing record begin
  KDW_R12TableDescriptor tables[10];
};

// The value with its most significant byte replaced by b.
inline int32_t KDW_SetTopByte(int32_t value, uint8_t b) {
  return int32_t((uint32_t(value) & 0x00FFFFFFu) | uint32_t(b) << 24);
}

// The DWG record size of a kind (45, 41, 198, 191, 153, 109, 253, 37, 324, 43).
int16_t KDW_R12RecordSize(int kind);

class CR12TableRecord : public CObject {
 public:
  explicit CR12TableRecord(CR12Drawing* drawing, int16_t kind) : m_drawing(drawing), m_kind(kind) {}
  ~CR12TableRecord() override = default;
  CR12TableRecord(const CR12TableRecord&) = delete;
  CR12TableRecord& operator=(const CR12TableRecord&) = delete;

  // DWG: the record at the file's position; DXF: the groups of one record,
  // the value that ends it left in groupBuffer. 1, or 0.
  virtual int Read(char* groupBuffer);
  // 1 when not deleted and the name is exactly `name`.
  virtual int16_t NameIs(const char* name);
  virtual void GetName(char* out);
  virtual int16_t DwgRecordSize() { return KDW_R12RecordSize(m_kind); }
  // The record's DXF groups through the drawing's group writer (nothing for
  // a deleted record, BLOCK and VX): 1, or 0 at the first failed group.
  virtual int WriteDxf();
  // The fixed-size DWG form at the drawing file's position: 1 with *position
  // advanced by its size, or 0.
  virtual int WriteDwg(int32_t* position);
  // That form into out (DwgRecordSize() bytes, CRC included).
  void BuildDwgRecord(unsigned char* out);
  virtual void* Data() = 0;

  int16_t Kind() const { return m_kind; }
  // The name (null when none) and whether the record is deleted.
  virtual const char* NameText() const = 0;
  virtual bool IsDeleted() const = 0;

  int ReadDwgRecord(unsigned char* out);
  // The DXF groups of one record into its DWG form.
  virtual int ParseDxf(unsigned char* dwg, char* groupBuffer);
  virtual int FromDwgRecord(const unsigned char* dwg) = 0;
  // Exported record in (copies of texts and arrays) and out (new copies the
  // caller owns).
  virtual void CopyIn(const void* record) = 0;
  virtual void CopyOut(void* record) = 0;

 protected:
  CR12Drawing* m_drawing;
  int16_t m_kind;
};

// Makes the record object of a kind.
// The bytes of a name a record of `limit` bytes keeps: cut on a character
// boundary and never inside a \U+ or \M+ escape.
size_t KDW_R12NameCut(const char* text, size_t limit);
CR12TableRecord* KDW_NewR12Record(CR12Drawing* drawing, int kind);

// The BLOCK record keeps its whole DWG record beside its exported one (the
// block loader takes the block offset from it).
class CR12BlockRecord : public CR12TableRecord {
 public:
  explicit CR12BlockRecord(CR12Drawing* drawing);
  // The external-reference merge's copy: the exported record with a new
  // copy of its name; the DWG record starts cleared.
  CR12BlockRecord(const CR12BlockRecord& other);
  ~CR12BlockRecord() override;
  int Read(char* groupBuffer) override;
  void* Data() override { return &m_rec; }
  const char* NameText() const override { return m_rec.name; }
  bool IsDeleted() const override { return (m_rec.flags & CDB_FLAG_DELETED) != 0; }
  int ParseDxf(unsigned char*, char*) override { return 0; }
  int FromDwgRecord(const unsigned char*) override { return 0; }
  void CopyIn(const void* record) override;
  void CopyOut(void* record) override;
  unsigned char* DwgRecord() { return m_dwg; }

 private:
  CDB_BLOCK_TBL m_rec;
  unsigned char m_dwg[45];
};
// The LAYER record remembers the line-type name of a DXF file, for a line
// type that the file defines after its layers.
const char* KDW_R12LayerLtypeName(CR12TableRecord* layer);
void KDW_R12SetLayerLtype(CR12TableRecord* layer, int16_t ltype);
// The BLOCK record's DWG bytes (45), the VX record's (43).
unsigned char* KDW_R12DwgBytes(CR12TableRecord* record);
// The file offset of a BLOCK record's entities, as written at 35-38.
int32_t KDW_R12BlockAddress(CR12TableRecord* block);
void KDW_R12SetBlockAddress(CR12TableRecord* block, int32_t address);
// The viewport header of one VIEWPORT entity of the entities section into
// the save's table of kind 9 (its id in decimal as the name, its record's
// address, its status number), behind the leading record that the first one
// brings.
void KDW_R12AddViewportHeader(CR12Table* vx, int32_t address, int16_t status, int16_t id);
// A kind's fields from its exported record into a cleared DWG record.
void KDW_R12FieldsToDwg(const void* record, int kind, unsigned char* dwg);

class CR12Table : public CObject {
 public:
  CR12Table(CR12Drawing* drawing, int16_t kind);
  ~CR12Table() override;
  CR12Table(const CR12Table&) = delete;
  CR12Table& operator=(const CR12Table&) = delete;

  int LoadDwg();
  int LoadDxf(char* groupBuffer);
  int Count() const { return m_records.GetSize(); }
  CR12TableRecord* GetAt(int16_t index) const;
  int16_t Add(CR12TableRecord* record);
  // Moves every record, in order, to the end of `to` (this table ends empty).
  void MoveAllTo(CR12Table& to);
  // Takes the record out (not destroyed); those behind move up.
  int RemoveAt(int16_t index);
  // Replaces (and destroys) the record at the index; 0 outside the table.
  int ReplaceAt(int16_t index, CR12TableRecord* record);
  CR12TableRecord* First();
  CR12TableRecord* Next();
  // The memo's answer inline (an entity's every layer comes here), the
  // index's otherwise.
  __attribute__((always_inline)) int16_t Find(const char* name) {
    int16_t found;
    return name && Remembered(name, &found) ? found : FindIndexed(name);
  }
  // Find of a name standing in a buffer with at least 8 bytes from its
  // start (a group's value): a name shorter than 8 bytes is taken and
  // compared with the memo as one word.
  __attribute__((always_inline)) int16_t FindInRoom(const char* name) { return FindInRoom(name, name, 8); }
  // The same with the name's bytes read from `raw` (at least 8 readable),
  // where they also stand, cut at `length` (the first zero ends them
  // before it): a group's value in the read buffer, which the value buffer
  // holds just copied (a word read back from there waits for the copy).
  __attribute__((always_inline)) int16_t FindInRoom(const char* name, const char* raw, int32_t length) {
    uint64_t w;
    std::memcpy(&w, raw, 8);
    // The lowest marked byte is the first zero (a borrow marks only bytes
    // above one).
    uint64_t zeros = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
    if (length < 8) zeros |= uint64_t(0x80) << (8 * length);
    if (__builtin_expect(zeros == 0, 0)) return Find(name);
    const size_t n = size_t(__builtin_ctzll(zeros)) >> 3;  // the first zero's place
    w &= (uint64_t(1) << (8 * n)) - 1;
    const size_t at = ShortSlot(w, n);
    const Memo* m = &m_memo[at];
    if (m->word != w || m->length != n) {
      m = &m_memo[at ^ 1];
      if (m->word != w || m->length != n) return FindIndexed(name);
    }
    if (m->found < 0 || m->changes != m_changes) return FindIndexed(name);
    return m_cursor = m->found;
  }
  int GetNameAt(int16_t index, char* out);
  // 1 when a record other than `record` that is not deleted has its name.
  int HasName(CR12TableRecord* record);
  int16_t Kind() const { return m_kind; }
  CR12Drawing* Drawing() const { return m_drawing; }

  // ---- writing
  // The section of the table's records at the drawing file's position; the
  // kind's descriptor gets its offset, count and record size. 1, or 0 at
  // the first record that fails.
  int WriteDwgSection(KDW_R12SectionInfo* info, int32_t* position);
  // The BLOCK records once more over the section, each address with its
  // top byte 0x40. 1, or 0.
  int RewriteDwgBlocks(const KDW_R12SectionInfo& info);
  int16_t DwgRecordSize() const { return KDW_R12RecordSize(m_kind); }
  // One DXF TABLE: head, the records, ENDTAB. 1, or 0 at the first failure.
  int WriteDxf(const char* name);
  int WriteDxfTableHead(const char* name, int16_t count, int isTable);
  int WriteDxfEndTab();
  // Puts the record at the index (the old one destroyed); 0 outside.
  int ReplaceRecord(int16_t index, CR12TableRecord* record) { return ReplaceAt(index, record); }
  // 1 when a record of the record's name exists, never for "*" names.
  int IsDuplicateName(CR12TableRecord* record);

  // The linear search the index stands in for (for checking it).
  int16_t FindByScan(const char* name);
  // Find without moving the table's cursor.
  int16_t Lookup(const char* name);

 private:
  void IndexAdd(int16_t index);
  void IndexRemove(int16_t index);
  void Reindex();
  void FillActiveViewport(CR12TableRecord* record);

  CR12Drawing* m_drawing;
  int16_t m_kind;
  int16_t m_cursor = 0;
  CObArray m_records;

  // Name → indexes of the records (not deleted) of that name.
  std::map<std::string, std::set<int16_t>, std::less<>> m_index;  // found without a copy of the name
  // The same entries hashed by a view of the map's own key: a look-up
  // without walking the map's tree of names (every entry added to or
  // taken from the map is added to or taken from this too).
  std::unordered_map<std::string_view, std::set<int16_t>*> m_hashed;
  // The entries found last, by a small hash of the name: entities name the
  // same few layers over and over. A name stands in the slot it hashes to
  // or in that slot's neighbour (two names of one hash, as a drawing's
  // "L1" and "L19" are, both stay: the one found later takes the slot and
  // the other moves beside it). Only found entries stand here; the memo
  // is emptied whenever an entry leaves the index. Find keeps the record it
  // found beside the entry, trusted while the index has not changed since
  // (`m_changes`; every change to the records changes the index too: an
  // add, a replacement, a removal, a move): an entity's layer then costs
  // one pass over its name and one over the memo's.
  struct Memo {
    std::string_view key;  // the map's own key: it lives as long as the entry
    const std::set<int16_t>* entry = nullptr;
    const CR12TableRecord* record = nullptr;
    uint32_t changes = 0;
    int16_t found = -1;
    // A key of at most 8 bytes as one word (zeros after its bytes) and its
    // length; a longer key has a length no name of 8 bytes or fewer has.
    uint64_t word = 0;
    uint8_t length = 0xFF;
  };
  enum { kMemoSize = 256 };
  mutable Memo m_memo[kMemoSize];
  // Counts the index's changes (every add, removal and rebuild).
  uint32_t m_changes = 0;
  void ForgetMemo() {
    ++m_changes;
    for (Memo& m : m_memo) m = Memo();
  }
  // The index entry of a name; null when there is none. With `slot`, the
  // memo slot holding the entry answered (when any).
  const std::set<int16_t>* IndexEntry(const char* name, Memo** slot = nullptr) const;
  // The memo slot a name hashes to, and the name's length; the slot's
  // neighbour is the one of the index with the lowest bit flipped.
  // A name of at most 8 bytes hashes by its word alone, so that the word
  // read of FindInRoom finds the slot every other look-up does.
  size_t MemoSlot(const char* name, size_t* length) const {
    size_t n = 0;
    uint32_t h = 0;
    for (unsigned char c; (c = static_cast<unsigned char>(name[n])) != 0; ++n) h = h * 31 + c;
    *length = n;
    if (n <= 8) return ShortSlot(ShortWord(name, n), n);
    h += uint32_t(n);
    return (h * 2654435769u) >> 24;  // the top 8 bits of a Fibonacci hash
  }
  static uint64_t ShortWord(const char* name, size_t n) {
    uint64_t w = 0;
    std::memcpy(&w, name, n);
    return w;
  }
  static size_t ShortSlot(uint64_t word, size_t n) {
    return size_t(((word ^ uint64_t(n) << 59) * 0x9E3779B97F4A7C15ull) >> 56);
  }
  // The memo slot's key, also as a word when it is short.
  static Memo MemoOf(std::string_view key, const std::set<int16_t>* entry) {
    Memo m{key, entry};
    if (key.size() <= 8) m.word = ShortWord(key.data(), key.size()), m.length = uint8_t(key.size());
    return m;
  }
  // Whether the slot stands for the name of n bytes. Compared inline:
  // names are short, and memcmp's call costs more.
  static bool Holds(const Memo& m, const char* name, size_t n) {
    if (m.key.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
      if (m.key[i] != name[i]) return false;
    return true;
  }
  // The record index the memo keeps for the name, when it is current.
  __attribute__((always_inline)) bool Remembered(const char* name, int16_t* found) {
    size_t n;
    const size_t at = MemoSlot(name, &n);
    const Memo* m = &m_memo[at];
    if (!Holds(*m, name, n)) {
      m = &m_memo[at ^ 1];
      if (!Holds(*m, name, n)) return false;
    }
    if (m->found < 0 || m->changes != m_changes) return false;
    m_cursor = *found = m->found;
    return true;
  }
  int16_t FindIndexed(const char* name);
};
