// The entity objects of an R12 drawing: one class per entity type, each
// owning one CDB_ENTITY record (and its texts, handle and extended data)
// and reading itself from DXF groups. The block frame classes (BLOCK,
// ENDBLK) belong to the same family.
//
// A drawing opened for viewing hands its records to the owner's hooks: its
// objects then free nothing, the records and everything they point at being
// the receiver's.
#pragma once

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exchange/interface/cdbrecords.h"
#include "exchange/r12/r12pool.h"
#include "platform/mfc/afxcoll.h"

class CR12Drawing;
class CR12Table;
class CR12DwgEntityWriter;
class KDW_ByteRun;
struct KDW_DxfNumber;
struct KDW_R12EntityKind;
struct KDW_R12CompactSlots;

// The data block of one DWG record, read field by field; a read past its
// end fails and leaves the field zero.
struct CR12DwgData {
  const unsigned char* p;
  size_t size;
  size_t at = 0;
  bool ok = true;
  const unsigned char* Take(size_t n) {
    if (__builtin_expect(!ok || n > size - at, 0)) {
      ok = false;
      return nullptr;
    }
    at += n;
    return p + at - n;
  }
  // Inline: a record's fields are read in the entity's loop, each a check
  // and a load, not a call.
  uint8_t Byte() {
    const unsigned char* q = Take(1);
    return q ? q[0] : 0;
  }
  int16_t Short() {
    const unsigned char* q = Take(2);
    return q ? int16_t(uint16_t(q[0] | q[1] << 8)) : 0;
  }
  double Double() {
    const unsigned char* q = Take(8);
    double v = 0;
    if (q) std::memcpy(&v, q, 8);
    return v;
  }
  double Angle() { return Double() * (180.0 / M_PI); }  // radians in the file, degrees in the record
  __attribute__((always_inline)) void Point(double* xyz, int withZ) {
    // One check for the two or three numbers.
    const bool wasOk = ok;
    const unsigned char* q = Take(withZ ? 24 : 16);
    if (!q) {
      // As the numbers one by one: those that fit, then zeros.
      ok = wasOk;
      xyz[0] = Double();
      xyz[1] = Double();
      xyz[2] = withZ ? Double() : 0.0;
      return;
    }
    std::memcpy(xyz, q, 16);
    if (withZ)
      std::memcpy(xyz + 2, q + 16, 8);
    else
      xyz[2] = 0.0;
  }
};

// The common base of the R12 engine's objects.
class CR12Object : public CObject {
 public:
  ~CR12Object() override = default;
};

// An object made for a DXF read: its record compact from the start (no
// whole record is made unless a group needs one).
struct KDW_BornCompact {};

class CR12Entity : public CR12Object {
 public:
  ~CR12Entity() override;
  CR12Entity(const CR12Entity&) = delete;
  CR12Entity& operator=(const CR12Entity&) = delete;
  // Objects stand in their drawing's pool (`new (drawing) CR12EntLine(drawing)`).
  static void* operator new(size_t n, CR12Drawing* drawing);
  static void* operator new(size_t n) { return CR12EntityPool::Allocate(nullptr, n); }
  static void operator delete(void* p) { CR12EntityPool::Free(p); }
  static void operator delete(void* p, CR12Drawing*) { CR12EntityPool::Free(p); }

  // Decodes the entity's DWG record at the file position: 1 and the next
  // record's type byte in *nextType; -2 at the end of the section; 0.
  virtual int16_t ReadDwg(char* nextType);
  // The next record's 8-byte header, deleted records and jumps followed.
  // With peek the record stays unread (status 1); otherwise its type must
  // be `expected` (LINE also takes 21) and *data gets its data block; with
  // inPlace, *inPlace points at the block, in the file's read buffer where
  // it stands whole there (valid until the file is read again), else in
  // *data. Status 1, 0 on a failure, -2 at the end of the entities section.
  static int16_t ReadDwgHeader(CR12Drawing* d, unsigned char* header, bool peek, int expected,
                               std::vector<unsigned char>* data, const unsigned char** inPlace = nullptr);
  // Passes over one record of a type that has no class.
  static int SkipDwgRecord(CR12Drawing* d);
  // The data readers of a record's data block, each advancing its
  // position (8, 16, 32 and 64 bits); a read past the block's end fails
  // the block and answers 0.
  static uint8_t ReadByte(CR12DwgData& d);
  static int16_t ReadShort(CR12DwgData& d);
  static int32_t ReadLong(CR12DwgData& d);
  static double ReadDouble(CR12DwgData& d);
  // A 16-bit length and that many characters in a new text; null for
  // length 0.
  static char* ReadText(CR12DwgData& d);
  // Where the object's DWG record starts: in the file read, or for an
  // INSERT or POLYLINE in the last DWG save.
  int32_t m_dwgPosition = 0;
  // The object's place among its pool's noted objects (0: not noted).
  uint32_t m_ownerSlot = 0;
  // Whether ReadDwg decoded the record (its answer may still be 0 when the
  // record after it cannot be read).
  bool Decoded() const { return m_decoded; }
  // On entry `name` holds the entity's group-0 value; reads its groups and
  // leaves the value of the group 0 that ends it in `name` (512 bytes).
  // 1; 0 when the name is not the class's (nothing read); -1 when the
  // input ended inside the entity.
  virtual int ReadDxf(char* name);
  // ReadDxf of an object made by that very name (KDW_NewR12EntityByName):
  // the name is not compared again.
  int ReadDxfOfItsName(char* name) { return Drawing() ? ReadDxfGroups(name) : 0; }
  // The entity's groups to the DXF output of d (the drawing being saved,
  // which a block merged from a reference is not the maker of): 0 and its
  // name, the common groups, the type's groups (defaults mostly left out),
  // its extended data. An ENDBLK inside the entities section writes
  // nothing. An INSERT says that attributes follow only when nextType (the
  // type of the object behind it, 0 for none) is ATTRIB. 1, or 0 at the
  // first failed group.
  int WriteDxf(CR12Drawing* d, bool inEntities, int nextType = 0);
  // The common groups (layer 8, line type 6, colour 62, handle 5 while
  // the drawing's handling is 1, elevation 38 but for the planar types,
  // thickness 39, paper space 67, extrusion 210) of the record given (the
  // object's own or a working copy) to the drawing's DXF output: 1, or 0
  // at the first failed group.
  int WriteDxfCommon(CDB_ENTITY* record);
  // The record (INSERT and DIMENSION first resolve their block by name).
  // A compact object is made whole again for good (Expand).
  virtual CDB_ENTITY* GetRecord() { return Rec(); }
  // GetRecord without the call for the classes that resolve nothing (all
  // but INSERT and DIMENSION): for the walks of a save. A compact object
  // gives a working copy of its record instead (one a thread, valid until
  // the next), so that a save leaves it compact.
  CDB_ENTITY* RecordToWrite() {
    if (!Whole()) return WriteCopy();
    return m_classType == CDB_INSERT || m_classType == CDB_DIMENSION ? GetRecord() : Whole();
  }
  // The type's bytes to the caller, with fresh copies of its texts and
  // arrays (unless viewing); handle and extended data stay the object's.
  virtual void CopyOut(CDB_ENTITY* out);
  CDB_COMMON_ENTITY_type* GetCommon() { return &Rec()->common; }
  // Whether the record is kept compact now (MakeCompact).
  bool IsCompact() const { return !Whole(); }
  // A compact record's type is the object's type code.
  int16_t GetType() const { return Whole() ? Whole()->common.type : m_typeCode; }
  int16_t TypeCode() const { return m_typeCode; }
  void SetTypeCode(int16_t t) {
    m_typeCode = t;
    if (Whole()) Whole()->common.type = t;
  }
  // The record for a receiver that keeps it (a new block holding the
  // record's bytes): the object frees nothing it points at from now on
  // (the owner's hooks of a viewed drawing).
  CDB_ENTITY* Disown();
  // A new record (new) with new[] copies of its texts, arrays, handle and
  // extended data: everything the receiver's.
  CDB_ENTITY* HandOut();
  // Whether destroying the object would free nothing: no texts, arrays,
  // extended data or handle text of its own, no members of its class that
  // hold memory (INSERT and DIMENSION keep a name; VIEWPORT is chained).
  bool OwnsNothing() const {
    switch (m_classType) {
      case CDB_TEXT:
      case CDB_ATTDEF:
      case CDB_ATTRIB:
      case CDB_DIMENSION:
      case CDB_VIEWPORT:
      case CDB_BLOCK:
      case CDB_INSERT: return false;
      default: break;
    }
    if (m_disowned) return true;
    // A compact record has no extended data. A whole one apart is space of
    // the object's own pool (LetGo), unless the object came to another
    // drawing and made it whole there.
    if (!Whole()) return !m_compact.HeapHandle();
    if (CR12EntityPool::PoolOf(Whole()) != CR12EntityPool::PoolOf(this)) return false;
    const CDB_COMMON_ENTITY_type& c = Whole()->common;
    return !c.eed && (!c.handle || c.handle == HandleRoom());
  }
  // Noted with the pool while destroying it would free memory (a drawing's
  // end destroys only the noted objects). A list notes each object it
  // takes (objects are read or copied in before that); a change in place
  // that gives a listed object memory of its own calls it again. A block's
  // start made for one use (KDW_NewR12BlockStart) is not noted.
  void NoteIfOwning() {
    if (!m_ownerSlot && !OwnsNothing()) CR12EntityPool::NoteOwner(this, &m_ownerSlot);
  }
  // The space of an object that owns nothing (OwnsNothing) back to the
  // pool without its destructor: the object and its record apart.
  void LetGo() {
    if (Whole()) CR12EntityPool::FreeApart(Whole());
    CR12EntityPool::Forget(this);
  }
  // Takes the extended data block (owned from now on).
  void AttachEed(unsigned char* block, int16_t size);

  // ---- writing
  // The frame of a DWG record, on a record (the streamed entities have no
  // object): the 8-byte head in its first form (type byte, entity flags
  // 0x40, 0x01, 0x02 and 0x04 as the common part decides, the size estimate
  // at 2-3, the layer at 4-5, option word 0; *size the estimate); whether
  // the record has extended data (1, with its length) and a paper-space
  // flag.
  static void BuildDwgHead(const CDB_ENTITY& e, unsigned char* head, int16_t* size);
  static int GetEed(const CDB_ENTITY& e, int16_t* length);
  static int HasPaperSpace(const CDB_ENTITY& e);
  // The extra block of a record whose head has flag 0x40 (else none):
  // the extra flags (0x02 extended data, 0x04 a paper-space word), then
  // the data's length and bytes.
  static void BuildDwgExtra(const CDB_ENTITY& e, const unsigned char* head, KDW_ByteRun& out);
  // The record's start into out: the head, the extra block, then colour,
  // line type (-2 as 32766), elevation, thickness, handle bytes and the
  // paper-space word, each as the head's flags say; *noZ whether the body
  // carries no z (LINE, POINT, 3DLINE and 3DFACE with flag 0x04).
  static void BuildDwgCommon(const CDB_ENTITY& e, const unsigned char* head, const KDW_ByteRun& extra,
                             const KDW_ByteRun& handle, int* noZ, KDW_ByteRun& out);
  // The extrusion's three doubles appended: 1.
  static int AppendExtrusion(const CDB_ENTITY& e, KDW_ByteRun& out);
  // The record written at the output's position through the drawing's
  // DWG entity writer (CR12Drawing::DwgEntityWriter, or one of its own on
  // the drawing's output file): 1 with the record's length added to
  // *position; 0, *position unchanged, when the write fails, for a BLOCK
  // (the block writer's) and without an output. An INSERT or POLYLINE
  // notes the address (GetDwgAddress); a SEQEND carries the address its
  // SetOwnerAddress gave it.
  virtual int WriteDwg(int32_t* position);
  CR12Drawing* GetDrawing() const { return Drawing(); }
  // The type of the object's class (a LINE's record may say 3DLINE).
  int16_t ClassType() const { return m_classType; }
  // Copies the caller's record over the object's: the bytes of the type's
  // member, then fresh copies of every text, array, handle and extended
  // data that the record points at (the object's own are freed first). A
  // handle that fits in handleRoom (roomSize bytes with its zero) is copied
  // there and the record points at it.
  static void SetRecord(CDB_ENTITY* object, const CDB_ENTITY* caller, char* handleRoom = nullptr, size_t roomSize = 0);
  // The type's share of the DWG record: its body size added to *size, its
  // flag and option bits set in the 8-byte head (ENDBLK adds nothing).
  virtual void AddDwgSize(int16_t* size, unsigned char* head);
  // The caller's record copied in: the type's bytes and fresh copies of its
  // texts, arrays, handle and extended data (the object's own freed first).
  virtual void CopyIn(const CDB_ENTITY* record);

 protected:
  // The class's own entity name(s) (case ignored).
  bool IsOwnName(const char* name) const;
  // ReadDxf past the name's test.
  int ReadDxfGroups(char* name);
  // The type's own fields of a DWG record, as its field list
  // (r12entityfields.h) gives them; false when they do not fit.
  virtual bool DwgFields(CR12DwgData& d, const unsigned char* header, int zPresent);
  bool ReadDwgCommon(int* zPresent, const unsigned char* header, CR12DwgData& d);
  // The type's own groups; false for a code the type does not list.
  virtual bool Group(short code, const char* value) = 0;
  // Group of a type by its field list (r12entityfields.h).
  bool FieldGroup(const struct KDW_R12EntityKind& kind, short code, const char* value);
  // The field list that a group's number goes into straight, without its
  // text (KDW_R12EntityNumber), for the classes whose Group takes every
  // number by that list; null: the text's way for every group.
  virtual const KDW_R12EntityKind* NumberFields() const { return nullptr; }
  // A group's number as Common and then Group would take its text: whether
  // it is taken so.
  bool NumberGroup(const KDW_R12EntityKind* fields, short code, const KDW_DxfNumber& number);
  // After the entity's last group.
  virtual void DxfDone() {}
  // A group of text the class takes itself before its field list (an
  // INSERT's block name): whether it took it.
  virtual bool TakesName(short, const char*) { return false; }
  // A group into the compact record, as Common and Group would put it into
  // the whole one: whether it went in (else the record must be whole).
  // slots: where the kind's numbers go in the compact object (null: found
  // through the kind's fields).
  bool CompactGroup(const KDW_R12EntityKind& kind, const KDW_R12CompactSlots* slots, short code, const char* value,
                    const KDW_DxfNumber& number);
  // The record given out (a copy of the object's) made to own copies of
  // the type's texts and arrays (the object's are freed with it by
  // KDW_FreeEntityTexts).
  virtual void CopyTexts(CDB_ENTITY* out);

  // The whole record (`recordSize` bytes, its type's record, not the whole
  // union) stands apart in the drawing's pool, zeroed; the class's room
  // for the type's bytes after the common part (Tail) holds them while the
  // object is compact (MakeCompact). An object per entity of a drawing is
  // kept, so their size is most of the memory a reading takes.
  CR12Entity(CR12Drawing* drawing, int16_t type, size_t recordSize);
  // Compact from the start as MakeCompact leaves a fresh record: the class
  // zeroes its type's bytes and puts in its defaults (PutTail).
  CR12Entity(CR12Drawing* drawing, int16_t type, size_t recordSize, KDW_BornCompact);
  // A default of the type's bytes at `offset` in the record, while compact.
  template <class T>
  void PutTail(size_t offset, T value) {
    std::memcpy(Tail() + offset - sizeof(CDB_COMMON_ENTITY_type), &value, sizeof value);
  }
  // The handle text (n characters, zero-ended) of an object kept compact,
  // as SetHandle and then MakeCompact leave it: a short one in the room, a
  // longer one a text of its own.
  void PutCompactHandle(const char* text, size_t n) {
    delete[] m_compact.HeapHandle();
    std::memset(m_compact.room, 0, kCompactRoom);
    if (n < kCompactRoom) {
      std::memcpy(m_compact.room, text, n);
      return;
    }
    char* t = NewText(text);
    std::memcpy(m_compact.room, &t, sizeof t);
    m_compact.room[kCompactRoom - 1] = CompactCommon::kHeap;
  }
  // The record zeroed but for its type and the defaults of every entity.
  void InitRecord(int16_t type);
  // After a plain record's bytes were copied in: the type it came as and
  // the object's own copies of the caller's texts, handle and extended
  // data, as CopyIn makes them.
  void TakePlainRecord(const CDB_ENTITY& from);
  // The bytes of the record of `type` that this object's storage holds.
  size_t RecordBytes(int type) const;

  bool Viewing() const;
  // Conversions of a group value.
  static double Real(const char* v);
  static int32_t Integer(const char* v);
  // kInRoom: the name stands in a buffer of at least 8 bytes; its bytes
  // are read from `raw` (cut at `length`) where they also stand there
  // (CR12Table::FindInRoom).
  template <bool kInRoom = false>
  int16_t TableIndex(int kind, int xrefTable, const char* name, const char* raw = nullptr, int32_t length = 8) const;
  // TableIndex of a name the table does not find as it is.
  int16_t NewTableIndex(CR12Table* t, int kind, int xrefTable, const char* name) const;
  static char* NewText(const char* v);
  static char* CopyText(const char* t) { return t ? NewText(t) : nullptr; }
  // `value` is a group's value buffer (kDxfValueSize bytes).
  bool Common(short code, const char* value);

  // The drawing the object was made for: its pool's maker (an object not
  // in a pool, made with no drawing, has none). Every object is made by
  // new, never on the stack, for the pool's header to stand before it.
  CR12Drawing* Drawing() const {
    const CR12EntityPool* pool = CR12EntityPool::PoolOf(this);
    return pool ? static_cast<CR12Drawing*>(pool->Maker()) : nullptr;
  }
  // The whole record, apart in the pool; null while the object is compact.
  // Its address stands in the compact record's elevation, and the layer
  // word's byte 4 (zero in a compact one) is then 1: a whole object keeps
  // nothing else there. The room is left as it was, for the copies handed
  // out before that point at a short handle in it.
  static constexpr int kWholeBit = 32;
  CDB_ENTITY* Whole() const {
    CDB_ENTITY* rec = nullptr;
    if (m_compact.layerWord >> kWholeBit & 0xFF) std::memcpy(&rec, &m_compact.elevation, sizeof rec);
    return rec;
  }
  void SetWhole(CDB_ENTITY* rec) {
    if (!rec) return;  // made compact: MakeCompact fills the words
    std::memcpy(&m_compact.elevation, &rec, sizeof rec);
    m_compact.layerWord = uint64_t(1) << kWholeBit;
  }
  // The class's room for the type's bytes (CR12EntityOf's first member):
  // it follows the base's bytes, so no pointer to it is kept.
  unsigned char* Tail() const {
    return reinterpret_cast<unsigned char*>(const_cast<CR12Entity*>(this)) + sizeof(CR12Entity);
  }
  int16_t m_typeCode;
  int16_t m_classType;
  uint16_t m_recordSize;
  bool m_disowned = false;
  bool m_decoded = false;
  // A copied-in handle of up to 23 characters stands in the record's own
  // reserved bytes (the record points at it) rather than in a text of its
  // own or in the object: an object per entity is kept, so every byte of
  // it counts. Records given out carry those bytes as zeros.
  static constexpr size_t kHandleRoom = 24;
  char* HandleRoom() const { return Whole()->common.reserved2; }
  static void ClearHandleRoom(CDB_ENTITY* out) { std::memset(out->common.reserved2, 0, kHandleRoom); }
  // A read entity's record kept compact: of the common part only the
  // fields a reader fills for most entities (layer and line type, colour,
  // elevation, the handle and its room) and then the type's own bytes
  // (Tail()). A record with any other common field set (thickness, line
  // type scale, paper space, an extrusion other than the default, extended
  // data, invisibility, any reserved byte) stays whole, and so do
  // VIEWPORT, BLOCK and DIMENSION. The common part is 224 bytes of which
  // most entities use a quarter: kept whole, a large drawing's records take
  // twice the fresh memory the kernel must clear.
  // Set by MakeCompact, read only while Whole() is null.
  // The handle takes 16 bytes: a text of up to 15 characters stands in
  // them (its zero, or the last byte zero); else the last byte tells a null
  // handle or, with the first eight holding its address, a text of the
  // object's own (handles are rarely longer than 8 characters).
  static constexpr size_t kCompactRoom = 16;
  // The colour (bytes 96-97) stands in the layer word's reserved bytes: a
  // record whose reserved bytes there or padding after the colour are not
  // zero stays whole.
  struct CompactCommon {
    uint64_t layerWord;  // bytes 16-23: layer, the colour in place of reserved, line type
    double elevation;    // bytes 80-87
    char room[kCompactRoom];
    enum : char { kInRoom = 0, kNone = 1, kHeap = 2 };
    char Kind() const { return room[kCompactRoom - 1]; }
    char* HeapHandle() const {
      char* t = nullptr;
      if (Kind() == kHeap) std::memcpy(&t, room, sizeof t);
      return t;
    }
    // The handle as the record points at it: null, the room, or the text.
    char* Handle() const {
      return Kind() == kInRoom ? const_cast<char*>(room) : Kind() == kNone ? nullptr : HeapHandle();
    }
  } m_compact;
  // Where the colour stands in the layer word.
  static constexpr size_t kColorInLayerWord = 2;
  void PutCompactColor(int16_t color) {
    std::memcpy(reinterpret_cast<char*>(&m_compact.layerWord) + kColorInLayerWord, &color, 2);
  }
  // The record's bytes: the whole record apart again (any change in place
  // goes through it), or a copy for a caller.
  CDB_ENTITY* Rec() {
    if (CDB_ENTITY* rec = Whole()) return rec;
    return Expand();
  }
  CDB_ENTITY* Expand();
  // The compact record into out (its type's bytes): the handle in the
  // object's room, out's own room zero, as a copy handed out has it; with
  // ownRoom the room's bytes copied and the handle pointing in out's room.
  void FillRecord(CDB_ENTITY* out, bool ownRoom) const;
  // The common part of FillRecord's record at o: fresh, the kept words over it.
  void FillCommon(char* o) const;
  CDB_ENTITY* WriteCopy();
  // CopyOut of a compact object whose type is its class's, with the
  // record's size and texts of `Record` fixed at compile time (the walk's
  // usual case): the bytes FillRecord and CopyTexts give. Made for the
  // records that KDW_R12CompactRecord names.
  template <class Record>
  void CopyOutCompact(CDB_ENTITY* out) const;
  // A compact INSERT's block index resolved by its name into the copy
  // given out and the object's bytes, as GetRecord resolves a whole one.
  virtual void ResolveCompact(CDB_ENTITY*) {}
  // After a read: the record made compact when it can be (see above).
  void MakeCompact();
  static CDB_ENTITY* NewRecord(CR12Drawing* drawing, size_t n);
  void FreeHandle();
  // The handle text in place of the one before: a short one in the
  // record's room (no heap text, so the object may own nothing).
  void SetHandle(const char* text, size_t n);
};

// The records whose objects are kept compact after reading (all but
// those of VIEWPORT, DIMENSION and BLOCK).
template <class Record>
struct KDW_R12CompactRecord {
  static constexpr bool value = false;
};
#define KDW_R12_COMPACT_RECORD(Record)  \
  template <>                           \
  struct KDW_R12CompactRecord<Record> { \
    static constexpr bool value = true; \
  };
KDW_R12_COMPACT_RECORD(CDB_COMMON_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_LINE_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_POINT_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_CIRCLE_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_ARC_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_TRACE_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_3DFACE_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_POLYLINE_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_VERTEX_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_TEXT_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_ATTDEF_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_ATTRIB_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_INSERT_ENTITY_type)
KDW_R12_COMPACT_RECORD(CDB_SHAPE_ENTITY_type)
#undef KDW_R12_COMPACT_RECORD

// An entity class whose record is a `Record`: the object holds room for
// the type's bytes after the common part, for when it is compact.
template <class Record>
class CR12EntityOf : public CR12Entity {
 public:
  // A compact object of the class's own type by the copy-out made for its
  // record; any other by the base's.
  void CopyOut(CDB_ENTITY* out) override;

 protected:
  CR12EntityOf(CR12Drawing* d, int16_t type, KDW_BornCompact b) : CR12Entity(d, type, sizeof(Record), b) {
    assert(Tail() == m_tailBytes);
    std::memset(m_tailBytes, 0, sizeof m_tailBytes);
  }
  CR12EntityOf(CR12Drawing* d, int16_t type) : CR12Entity(d, type, sizeof(Record)) {
    assert(Tail() == m_tailBytes);
    InitRecord(type);
  }
  // An object of a caller's plain record (KDW_NewR12EntityOfRecord): the
  // bytes are taken as they are, not zeroed first to be overwritten.
  CR12EntityOf(CR12Drawing* d, int16_t type, const CDB_ENTITY& from) : CR12Entity(d, type, sizeof(Record)) {
    assert(Tail() == m_tailBytes);
    std::memcpy(static_cast<void*>(Whole()), &from, sizeof(Record));
    TakePlainRecord(from);
    MakeCompact();
  }

 private:
  static constexpr size_t kTail = sizeof(Record) - sizeof(CDB_COMMON_ENTITY_type);
  alignas(8) unsigned char m_tailBytes[kTail ? kTail : 1];
};

static_assert(sizeof(CDB_COMMON_ENTITY_type::reserved2) >= 24, "the handle room fits the common part's reserved bytes");

// Frees the texts and arrays that a record of the class's type points at.
void KDW_FreeEntityTexts(CDB_ENTITY* e, int type);

// Makes the object of a DXF entity name (null for a name of no class).
CR12Entity* KDW_NewR12EntityByName(CR12Drawing* drawing, const char* name);
// The same for a name in a group's value buffer (kDxfValueSize bytes, read
// past the name's zero): the reading's lookup at each group 0.
CR12Entity* KDW_NewR12EntityOfValue(CR12Drawing* drawing, const char* value);
// Makes the object of a DWG type byte (null for a byte of no class).
CR12Entity* KDW_NewR12EntityByType(CR12Drawing* drawing, int type);
// The object of a caller's record of a type with no texts or arrays (LINE,
// POINT, CIRCLE, ARC, TRACE, SOLID, 3DFACE, SEQEND, POLYLINE, VERTEX) or
// of a TEXT, the same as the object of its type with the record copied in;
// null for other types. Every entity an export adds comes through here.
CR12Entity* KDW_NewR12EntityOfRecord(CR12Drawing* drawing, const CDB_ENTITY& record);

#define KDW_R12_SIMPLE_ENTITY(Class, Record)                                                             \
  class Class : public CR12EntityOf<Record> {                                                            \
   public:                                                                                               \
    explicit Class(CR12Drawing* d);                                                                      \
    Class(CR12Drawing* d, KDW_BornCompact b);                                                            \
    Class(CR12Drawing* d, int16_t type, const CDB_ENTITY& from) : CR12EntityOf<Record>(d, type, from) {} \
                                                                                                         \
   protected:                                                                                            \
    bool Group(short code, const char* value) override;                                                  \
    const KDW_R12EntityKind* NumberFields() const override;                                              \
  };

KDW_R12_SIMPLE_ENTITY(CR12EntLine, CDB_LINE_ENTITY_type)
KDW_R12_SIMPLE_ENTITY(CR12EntPoint, CDB_POINT_ENTITY_type)
KDW_R12_SIMPLE_ENTITY(CR12EntCircle, CDB_CIRCLE_ENTITY_type)
KDW_R12_SIMPLE_ENTITY(CR12EntArc, CDB_ARC_ENTITY_type)
KDW_R12_SIMPLE_ENTITY(CR12EntTrace, CDB_TRACE_ENTITY_type)
KDW_R12_SIMPLE_ENTITY(CR12EntSolid, CDB_TRACE_ENTITY_type)
KDW_R12_SIMPLE_ENTITY(CR12Ent3dface, CDB_3DFACE_ENTITY_type)
// A SEQEND written to DWG carries the address of the INSERT or POLYLINE
// record that opened its run; the list's writer hands it over.
class CR12EntSeqend : public CR12EntityOf<CDB_COMMON_ENTITY_type> {
 public:
  explicit CR12EntSeqend(CR12Drawing* d);
  CR12EntSeqend(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_SEQEND, b) {}
  CR12EntSeqend(CR12Drawing* d, int16_t type, const CDB_ENTITY& from) : CR12EntityOf(d, type, from) {}
  void SetOwnerAddress(int32_t address) { m_ownerAddress = address; }
  int32_t OwnerAddress() const { return m_ownerAddress; }

 protected:
  bool Group(short code, const char* value) override;
  const KDW_R12EntityKind* NumberFields() const override;

 private:
  int32_t m_ownerAddress = 0;
};
class CR12EntPolyline : public CR12EntityOf<CDB_POLYLINE_ENTITY_type> {
 public:
  explicit CR12EntPolyline(CR12Drawing* d);
  CR12EntPolyline(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_POLYLINE, b) {}
  CR12EntPolyline(CR12Drawing* d, int16_t type, const CDB_ENTITY& from) : CR12EntityOf(d, type, from) {}
  // Where the last DWG save wrote the record.
  int32_t GetDwgAddress() const { return m_dwgPosition; }

 protected:
  bool Group(short code, const char* value) override;
  const KDW_R12EntityKind* NumberFields() const override;
};
KDW_R12_SIMPLE_ENTITY(CR12EntVertex, CDB_VERTEX_ENTITY_type)
// A SHAPE whose shape is not found (its font missing) hands out -1 for
// style and number and keeps its own values.
class CR12EntShape : public CR12EntityOf<CDB_SHAPE_ENTITY_type> {
 public:
  explicit CR12EntShape(CR12Drawing* d);
  void CopyOut(CDB_ENTITY* out) override;

 protected:
  bool Group(short code, const char* value) override;
  const KDW_R12EntityKind* NumberFields() const override;
};
KDW_R12_SIMPLE_ENTITY(CR12EntEndblk, CDB_COMMON_ENTITY_type)
KDW_R12_SIMPLE_ENTITY(CR12EntText, CDB_TEXT_ENTITY_type)
KDW_R12_SIMPLE_ENTITY(CR12EntAttdef, CDB_ATTDEF_ENTITY_type)
KDW_R12_SIMPLE_ENTITY(CR12EntAttrib, CDB_ATTRIB_ENTITY_type)
#undef KDW_R12_SIMPLE_ENTITY

// INSERT and DIMENSION keep the block name of their group 2 (whole); the
// record's block index follows from it each time the record is asked for.
class CR12EntInsert : public CR12EntityOf<CDB_INSERT_ENTITY_type> {
 public:
  explicit CR12EntInsert(CR12Drawing* d);
  CR12EntInsert(CR12Drawing* d, KDW_BornCompact b);
  CDB_ENTITY* GetRecord() override;
  void ResolveCompact(CDB_ENTITY* copy) override;
  // A copied-in record keeps its own block index.
  void CopyIn(const CDB_ENTITY* record) override;
  void CopyOut(CDB_ENTITY* out) override;
  const std::string& BlockName() const { return m_blockName; }
  // Where the last DWG save wrote the record.
  int32_t GetDwgAddress() const { return m_dwgPosition; }

 protected:
  bool Group(short code, const char* value) override;
  const KDW_R12EntityKind* NumberFields() const override;
  void DxfDone() override { m_namePending = 0; }
  bool TakesName(short code, const char* value) override;
  std::string m_blockName;
  int32_t m_namePending = 1;
};

class CR12EntDimension : public CR12EntityOf<CDB_DIMENSION_ENTITY_type> {
 public:
  explicit CR12EntDimension(CR12Drawing* d);
  CDB_ENTITY* GetRecord() override;
  // A copied-in record keeps its own block index.
  void CopyIn(const CDB_ENTITY* record) override;
  void CopyOut(CDB_ENTITY* out) override;
  // The block name the dimension it replaces had from DXF input: the index
  // follows it again (DXF input counts its blocks, so an index a caller
  // brings back may name another one).
  void KeepBlockName(const CR12EntDimension& was);

 protected:
  bool Group(short code, const char* value) override;
  void DxfDone() override { m_namePending = 0; }
  std::string m_blockName;
  int32_t m_namePending = 1;
};

// The bytes of a viewport's extended data that its view settings take
// when they stand whole at its start (the application, its text, the
// version and every setting through the frozen layers' closing braces);
// 0 when they do not, and the data is then another program's own.
int KDW_R12ViewportSettingsEnd(const unsigned char* eed, int size);
// Whether a viewport's settings are written from its fields: its data held
// them whole, or it has no data and its caller named the settings' text
// (a viewport made through the interface).
bool KDW_R12ViewportWritesSettings(const CDB_ENTITY& e);

class CR12EntViewport : public CR12EntityOf<CDB_VIEWPORT_ENTITY_type> {
 public:
  explicit CR12EntViewport(CR12Drawing* d);
  void SetStatus(int16_t status) { Whole()->viewport.vport.status = status; }
  // The extra block of a viewport whose settings are written from its
  // fields: its view settings as extended data, then the data of other
  // applications that followed them.
  static void BuildDwgExtra(const CDB_ENTITY& e, KDW_ByteRun& out);
  // The view settings from the extended data (DWG and DXF alike); nothing
  // without data, and nothing read past its end.
  void UnpackSettings();
  CR12EntViewport* m_next = nullptr;
  CR12EntViewport* m_prev = nullptr;

 protected:
  bool Group(short code, const char* value) override;
  bool DwgFields(CR12DwgData& d, const unsigned char* h, int z) override;
  void DxfDone() override { UnpackSettings(); }
  void CopyTexts(CDB_ENTITY* out) override;
};

// BLOCK keeps a block start record; its texts are the object's.
class CR12EntBlock : public CR12EntityOf<CDB_STARTBLOCK_ENTITY_type> {
 public:
  explicit CR12EntBlock(CR12Drawing* d);
  ~CR12EntBlock() override;
  // The record of a block's start record, to write the block's BLOCK
  // entity: its bytes, new copies of its three texts (the name that of
  // recordName, the BLOCK table record's, when it has none), its handle
  // and extended data shared with the block (never freed here).
  void SetFromBlock(const CDB_STARTBLOCK_ENTITY_type& start, const char* recordName);

 private:
  bool m_sharesBlock = false;

 public:
 protected:
  bool Group(short code, const char* value) override;
  bool DwgFields(CR12DwgData& d, const unsigned char* h, int z) override;
};

// A block start for one use, in d's pool as every object (see Drawing).
inline std::unique_ptr<CR12EntBlock> KDW_NewR12BlockStart(CR12Drawing* d) {
  return std::unique_ptr<CR12EntBlock>(new (d) CR12EntBlock(d));
}

// The VIEWPORT objects in the order read, linked through the objects.
class CR12ViewportChain {
 public:
  void Append(CR12EntViewport* v);
  void Unlink(CR12EntViewport* v);
  CR12EntViewport* First() { return m_cursor = m_first; }
  CR12EntViewport* Next() { return m_cursor = m_cursor ? m_cursor->m_next : nullptr; }
  CR12EntViewport* Head() const { return m_first; }
  int Count() const;

 private:
  CR12EntViewport* m_first = nullptr;
  CR12EntViewport* m_last = nullptr;
  CR12EntViewport* m_cursor = nullptr;
};
