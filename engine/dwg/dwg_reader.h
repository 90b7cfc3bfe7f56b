// Reading a DWG R13, R14 or R2000 file into the current drawing: file
// header and section locators, header variables, classes, object map,
// tables, block records and the entity chains of the blocks.
#pragma once

#include <cstddef>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/dwg/dwg_bits.h"
#include "engine/model/entity.h"
#include "engine/model/heap.h"

class CRweDrawing;
class CRweEntity;

// An entity's extrusion read as three bit doubles (kept in its side record
// only when it is not the default).
template <class Bits>
inline void RWE_DwgReadExtrusion(Bits& b, CRweEntity& e) {
  CRweVector3 x = e.Extrusion();
  b.Read3BitDouble(&x);
  e.SetExtrusion(x);
}
class CRweBlockRecord;
class CRweSymbolTable;

struct CRweDwgMapEntry {
  RWE_HANDLE handle;
  uint32_t offset;
  // Set when a chain has read the entry's entity (in the bytes the
  // alignment leaves free, beside the entry a chain looks at anyway).
  uint32_t visited;
};

// An entity object decoded ahead of its chain: state 0 not decoded (the
// chain reads it itself), 1 built, 2 read past its end (left out).
struct CRweDwgDecoded {
  CRweEntity* entity;
  RWE_HANDLE next;
  int16_t type;
  uint8_t state;
};

// A file's bytes brought into its buffer as the reader comes to them, so
// that the system reads the rest of a cold file while the first objects
// are decoded: a run from the start, grown in steps, and a run at the end
// (the object map and what follows it), read whole when first asked for.
// With a second processor a helper thread grows the run from the start
// while the reader decodes (the reader waits for it only where it is
// ahead). Bytes the system does not give (a file cut short meanwhile)
// read as 0.
//
// On one processor the file comes in through a window of its own instead
// (384 KB, or what an object needs), which every step reuses: no memory of
// the file's size is taken fresh (the system clears each new page), and
// the bytes copied lie in the processor's cache when they are decoded.
// The window lies at the start of one huge page whose rest it lends the
// reader's object map (Room()): a new huge page costs about as much as a
// tenth of the file's decoding, and the map would otherwise take one of
// its own. A window that must grow while its room is not taken grows into
// it.
// The window moves where the reader asks; the reader then takes its new
// base (Need answers true). Many reads far from the window (objects out of
// the file's order) bring the whole file in at once.
class CRweDwgSource {
 public:
  // The first `head` bytes are there already; `helped`: a helper may read.
  CRweDwgSource(int fd, uint8_t* data, size_t size, size_t head, bool helped = false)
      : fd_(fd),
        data_(data),
        base_(data),
        size_(size),
        head_(head >= size ? size : head),
        tail_(size),
        helped_(helped) {}
  // Through a window, its first `head` bytes read here; Base() null when
  // memory was refused, Size() less than `size` for a file cut short.
  CRweDwgSource(int fd, size_t size, size_t head);
  ~CRweDwgSource();
  CRweDwgSource(const CRweDwgSource&) = delete;
  CRweDwgSource& operator=(const CRweDwgSource&) = delete;
  // Bytes [from, to) are there once this returns (clamped to the file);
  // true when they lie at a new base.
  bool Need(size_t from, size_t to) {
    if (windowed_) return (from < winStart_ || to > winEnd_) && Slide(from, to);
    if (to <= head_.load(std::memory_order_acquire) || from >= tail_) return false;
    Fill(from, to);
    return false;
  }
  bool NeedAll() { return Need(0, size_); }
  // Where file offset 0 would lie (the window's bytes at their offsets).
  const uint8_t* Base() const { return base_; }
  size_t Size() const { return size_; }
  bool Windowed() const { return windowed_; }
  // The room lent beside the window, null when there is none.
  CRweLentRoom* Room() { return lent_.at ? &lent_ : nullptr; }
  // The window's room (tests: less, so that a small file moves it, and
  // objects and the map outgrow it).
  static size_t windowRoom;

 private:
  void Fill(size_t from, size_t to);
  void ReadRun(size_t from, size_t to) { ReadInto(data_ + from, from, to); }
  void ReadInto(uint8_t* out, size_t from, size_t to);
  bool Slide(size_t from, size_t to);
  // The window moved to a new buffer (null when refused); the one holding
  // a taken room is kept while the room may be in use.
  void Replace(CRweFileBuffer* next);
  // The helper's read of [from, to), and the wait for the run to reach `to`.
  void Help(size_t from, size_t to);
  void Await(size_t to);

  int fd_;
  uint8_t* data_;
  const uint8_t* base_;
  size_t size_;
  std::atomic<size_t> head_;  // bytes [0, head_) are there
  size_t tail_;               // and bytes [tail_, size_)
  bool helped_;
  std::thread helper_;
  std::mutex lock_;
  std::condition_variable grown_;
  std::atomic<bool> stop_{false};
  bool done_ = false;  // the helper has ended (under lock_)
  // The window: file bytes [winStart_, winEnd_) at window_, room for cap_.
  bool windowed_ = false;
  std::unique_ptr<CRweFileBuffer> window_, lender_;
  CRweLentRoom lent_;
  size_t cap_ = 0, winStart_ = 0, winEnd_ = 0;
  uint32_t jumps_ = 0;  // reads far from the window so far
};

class CRweDwgReader {
 public:
  CRweDwgReader(CRweDrawing* d, const uint8_t* data, size_t size);
  // The file read as the reader goes (none: the whole file is in memory).
  // The object map takes the room the source lends, if any.
  void SetSource(CRweDwgSource* source) {
    source_ = source;
    if (source && source->Room()) map_ = MapList(MapList::allocator_type(source->Room()));
  }

  // The whole read; failures are thrown as CRweFailure texts.
  void Read();

  // The parts, in their order (public for the tests).
  void ReadHeader();     // header section of the file's release
  bool ReadObjectMap();  // false: the map starts beyond the file
  void ReadClasses();
  // The file offset of a handle's object; false when the map lacks it.
  bool Find(RWE_HANDLE h, size_t* offset, size_t* index = nullptr) const;
  // The object at a file offset started: the bit cursor on its type, reads
  // bounded by its end; false when it does not lie inside the file.
  bool BeginObject(size_t offset);
  // A control object's entries (handles), and its type; -438 when the
  // object cannot be started, 0 entries when its handle is not in the map.
  int32_t ReadControl(RWE_HANDLE h, std::vector<RWE_HANDLE>* entries);

  // The map's pairs as read (handle ascending after the read).
  using MapEntry = CRweDwgMapEntry;
  // On huge pages when large: its pages are touched once each, in order.
  using MapList = std::vector<MapEntry, CRweLargeListAllocator<MapEntry>>;
  const MapList& Map() const { return map_; }
  CRweDwgBits& Bits() { return bits_; }
  bool R2000() const { return r2000_; }

  // State of the object being read.
  size_t objectData = 0;  // first byte after its size field
  size_t objectEnd = 0;   // one past its last data byte
  int16_t objectType = 0;

 private:
  void ReadHeader13();
  void ReadHeader2000();
  void ReadTables();
  template <class Table, class Fill>
  void ReadTable(Table& table, RWE_HANDLE control, Fill fill);
  // Common head of a table record: handle, extended data, reactors, name.
  void RecordHead(class CRweObject* r, bool dimstyle = false);
  // A table record's 64-flag, reference index and dependent bit (16).
  void ReadRecordFlags(class CRweObject* r);
  void RecordTail(class CRweObject* r);
  void ReadBlocks();
  // The entities of the kinds built here decoded ahead of the chains, in
  // the order they lie in the file, by three threads or more (the
  // processors the read may use); the chains then only link them.
  void DecodeAhead();

 public:
  // The objects a map must hold for DecodeAhead to run (below it the
  // chains' own walk costs next to nothing); tests lower it.
  static size_t decodeAheadMin;
  // The map entries each thread takes at a time (tests: fewer, so that
  // every thread takes some of a small drawing).
  static size_t decodeAheadRun;

 private:
  // Decodes the objects of map entries from..to (in that order, or those
  // order lists there), on the calling thread, into out (by map entry);
  // false when memory ran out.
  bool DecodeEntries(const CRweDwgMapEntry* map, const uint32_t* order, size_t from, size_t to, CRweDwgDecoded* out);
  bool ReadBlockRecord(CRweBlockRecord* r);
  // A block's entities; those of model or paper space get its mode.
  void ReadChain(CRweBlockRecord* r, int16_t spaceMode = -1);
  void ReadBlockEnds(CRweBlockRecord* r);
  void AddDimName(const char* name);
  // One entity object at the cursor (started): built, or null for a kind
  // passed by its size. *next gets the handle its links name (0: none).
  CRweEntity* ReadEntity(RWE_HANDLE current, RWE_HANDLE* next, bool* built);
  // The same through a cursor of either kind (CRweDwgBits, CRweDwgFastBits).
  template <class Bits>
  CRweEntity* ReadEntityWith(RWE_HANDLE current, RWE_HANDLE* next, bool* built);
  void ReadEed(struct CRweEedBlock** head);
  // The entities that hold arrays or own further objects (dwg_complex.cpp):
  // whether the kind is one of them, its entity, its fields and handles
  // (the bit cursor in bits_), and the walk of the objects it owns.
  bool IsFurtherKind(int16_t type) const;
  bool IsLwpolylineType(int16_t type) const;
  bool IsHatchType(int16_t type) const;
  bool ReadHatchFields(class CRweHatch* t);
  bool OwnsFollowers(int16_t type) const;
  CRweEntity* NewFurtherEntity(int16_t type);
  void ReadFurtherFields(CRweEntity* e, int16_t type);
  // REGION, 3DSOLID and BODY: their own data kept as the bits from the
  // cursor to the handle data (which start at bit `handles`).
  void KeepModellerBits(CRweEntity* e, int16_t type, size_t handles);
  void ReadFurtherHandles(CRweEntity* e, int16_t type);
  void ReadFollowers(CRweEntity* owner, int16_t type);

 public:
  // The named-object dictionary and what it names (dwg_objects.cpp); false
  // when the file has no readable one (the drawing then gets a new one's).
  bool ReadObjects();

 private:
  // A non-entity object started past its common head; *handles the bit
  // where its handle data start.
  bool BeginPlainObject(RWE_HANDLE h, size_t* handles);
  bool ReadDictionary(RWE_HANDLE h, std::vector<const char*>* names, std::vector<RWE_HANDLE>* items,
                      RWE_HANDLE* defaultEntry);
  bool ReadMlineStyle(RWE_HANDLE h, class CRweMlineStyle* s);
  bool ReadLayout(RWE_HANDLE h, class CRweLayout* l);
  int32_t objectReactors_ = 0;
  void ReadReactors(int32_t count, int32_t* outCount, RWE_HANDLE** out);
  void Tick();
  void TickSlow();

  // The bytes [from, to) of the file there to be read; a bit read near a
  // bound may load this many bytes past it.
  static constexpr size_t kLoadSlack = 32;
  void Need(size_t from, size_t to) {
    if (source_ && source_->Need(from, to)) bits_.SetData(source_->Base());
  }

  CRweDrawing* d_;
  CRweDwgBits bits_;
  CRweDwgSource* source_ = nullptr;
  bool r2000_ = false;
  MapList map_;
  // By map entry: what DecodeAhead made of the object (empty when it did
  // not run).
  std::vector<CRweDwgDecoded, CRweLargeListAllocator<CRweDwgDecoded>> decoded_;
  // The common data of entities read lately, from the mode to the
  // lineweight: its bits (len of them, 0 for none) and what they gave.
  struct CommonRun {
    uint64_t bits;
    unsigned len;
    int32_t reactors;
    double ltscale;
    int16_t mode, color, invisible, dwgFlags, lineweightIndex, lineweight;
    uint8_t ltFlags, psFlags;
    bool noLinks, byLayer;
  };
  CommonRun commonRuns_[2]{};
  unsigned commonVictim_ = 0;
  uint32_t objectsRead_ = 0;
  uint32_t nextTick_ = 0;  // objects read at the next look at abort and progress
  // The vertex just read, and the vertex range of the polyline just read.
  CRweVertex vertex_;
  RWE_HANDLE firstVertex_ = 0, lastVertex_ = 0;
};

// Inline: every object of a chain is begun so.
RWE_DWG_INLINE inline bool CRweDwgReader::BeginObject(size_t offset) {
  const size_t fileSize = bits_.FileSize();
  if (offset >= fileSize) return false;
  // The size (MS) starts on a byte: read from the bytes themselves, as
  // the shorts of at most two bytes each the bit code makes of it.
  if (fileSize - offset < 2) return false;
  Need(offset, offset + 4);
  const uint8_t* p = bits_.Data() + offset;
  uint32_t size = uint32_t(p[0]) | uint32_t(p[1]) << 8;
  size_t data = offset + 2;
  if (size & 0x8000) {
    if (fileSize - offset < 4) return false;
    size = (size & 0x7FFF) | (uint32_t(p[2]) | uint32_t(p[3]) << 8) << 15;
    data = offset + 4;
  }
  // The object and its CRC lie inside the file (one that ends exactly at
  // the file's end has no room for the CRC).
  if (uint64_t(data) + size + 2 >= fileSize) return false;
  // The object, its CRC and what the cursors' loads may look at past it.
  Need(offset, data + size + kLoadSlack);
  objectData = data;
  objectEnd = data + size;
  bits_.BeginBits(data, objectEnd);
  objectType = bits_.ReadBitShort();
  return true;
}

// The data flags of the later releases' texts from a text's values (a bit
// clear for each field not at its default), for the readers of releases
// that carry none, so that a save as R2000 writes every such field.
inline uint8_t RWE_TextDataFlags(const CRweAttdef& t, double elevation) {
  uint8_t f = 0xFD;
  if (elevation != 0.0) f &= uint8_t(~0x01);
  if (t.oblique != 0.0) f &= uint8_t(~0x04);
  if (t.rotation != 0.0) f &= uint8_t(~0x08);
  if (t.widthFactor != 0.0) f &= uint8_t(~0x10);
  if (t.generation) f &= uint8_t(~0x20);
  if (t.hJustify) f &= uint8_t(~0x40);
  if (t.vJustify) f &= uint8_t(~0x80);
  return f;
}

// Reads a release-12 DWG file held in memory into the drawing (the current
// one) whole: header, tables, block definitions, entities and the objects a
// later release has; failures are thrown as CRweFailure texts.
// The bytes still being read come in through `file` when it is given.
void RWE_ReadDwg12(CRweDrawing* d, const uint8_t* data, size_t size, CRweDwgSource* file = nullptr);

// Reads a DWG R12 to R2000 drawing from a block of memory into the drawing
// (made current while it reads); 0, or -408 with the failure text kept.
int32_t RWE_DwgLoadMemory(CRweDrawing* d, const uint8_t* data, size_t size);

namespace rwe_dwg_fuzz {
// Feeds the bytes to the DWG reader; whatever is wrong comes back as the
// reader's error, never as a crash, a hang or memory beyond the file's.
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace rwe_dwg_fuzz
