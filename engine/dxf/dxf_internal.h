// What the DXF reader and writer share inside the engine: the current read
// (the drawing being read, its token reader) and the current write (the
// output buffer, the target version, the space marker), and the section
// readers and writers that the entry points call.
//
// One read or write runs at a time (the engine's calls run on one thread);
// the virtual ReadDxf/WriteDxf operations of entities and records take no
// arguments and reach the read or write through RWE_DxfIn / RWE_DxfOut.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dxf/bitreader.h"
#include "engine/dxf/bitwriter.h"
#include "engine/dxf/dxf_codes.h"
#include "engine/model/drawing.h"

// A thread reading one part of the ENTITIES section (dxf_entity_split.cpp)
// beside others. Whatever such a read would change that is shared (a new
// record, a new handle, extended data, the handle map) it leaves alone: it
// throws CRweDxfPartRefused instead, or keeps it for the merge, which takes
// the parts in file order; a refused part is read again by the general path.
struct RWE_DxfPartReader {
  CRweBitReader* in;  // the thread's own reader of the same bytes
  // Handles the entity being read entered (0 or 1 for an entity the merge
  // takes).
  int entered = 0;
  // Bytes that counts of the file took in this part (RWE_DxfAlloc), and
  // those taken before the parts were read.
  uint64_t countedBytes = 0;
  uint64_t countedBefore = 0;
  // Layer handles by name bytes, as LayerOfWindowText keeps them.
  struct LayerSlot {
    uint64_t w0, w1;
    size_t n;
    RWE_HANDLE handle;
  };
  static constexpr int kLayerSlots = 64;
  LayerSlot layers[kLayerSlots] = {};
  // The record each table's last name lookup found.
  const CRweObject* lastLtype = nullptr;
  const CRweObject* lastStyle = nullptr;
  const CRweObject* lastDimStyle = nullptr;
  const CRweObject* lastLayer = nullptr;
  // A read that gives every entity a new handle (R12, no header) takes
  // them from the drawing's seed, which the handles of the file before move
  // on: the part logs both in order (a handle passed, or kLogNew, kLogTake
  // for a new one entered or not), for the merge to replay on the seed.
  // Null in other reads. The new handles of the entity being read: those
  // it took for vertices (each given its index, a run from 0 for now) and
  // the others. logSeed: the least the seed can be at this point of the
  // log, whatever it was at the part's start; a handle below it moves
  // nothing and is left out (as most are, the seed running ahead).
  static constexpr uint64_t kLogNew = 0, kLogTake = UINT64_MAX;
  std::vector<uint64_t>* handleLog = nullptr;
  uint64_t logSeed = 0;
  int32_t takes = 0, news = 0;
  void LogNew(uint64_t mark) {
    handleLog->push_back(mark);
    ++logSeed;
  }
};
struct CRweDxfPartRefused {};
extern __thread RWE_DxfPartReader* g_rweDxfPart __attribute__((tls_model("initial-exec")));

// The token reader of the drawing being read (the current drawing's
// stream), or a part reader's own.
inline CRweBitReader& RWE_DxfIn() {
  if (RWE_DxfPartReader* p = g_rweDxfPart) return *p->in;
  return RWE_CurrentDrawing()->stream;
}

// The write under way.
class RWE_DxfLateEntities;
struct RWE_DxfWrite {
  CRweDrawing* drawing = nullptr;
  CRweBitWriter out;
  // The spaces' entities still to be checked as they are written, or null.
  RWE_DxfLateEntities* late = nullptr;
  int32_t target = 13;  // 13, 14 or 15; binary output has the same content
  int16_t space = 0;    // 1 model space, 2 paper space, 0 a block
  // The layer and linetype names of record handles, as NameOfHandle gives
  // them (the first record of a handle), made once per write: every entity
  // writes both. A linetype's flag tells that it is "BYLAYER" (case
  // ignored), whose name entities leave out.
  // Each name is looked at once for the whole write: its length, and
  // whether it holds a CR or LF (which the group writer makes a blank).
  struct Name {
    const char* name;
    bool byLayer;
    bool clean = false;
    uint32_t length = 0;
  };
  static Name NameOf(const char* name, bool byLayer) {
    Name n{name, byLayer};
    if (name) {
      const size_t length = std::strlen(name);
      n.length = uint32_t(length);
      n.clean = length == n.length && !RWE_HasLineBreak(reinterpret_cast<const uint8_t*>(name), length);
    }
    return n;
  }
  // A small open-addressed table of handles (a power of two in size, at
  // most half full); the handle 0 is kept apart.
  template <class Value>
  struct HandleIndex {
    struct Slot {
      RWE_HANDLE handle;
      Value value;
      bool used;
    };
    std::vector<Slot> slots;
    Value zero{};
    bool hasZero = false;
    uint32_t mask = 0;
    bool empty() const { return slots.empty() && !hasZero; }
    void Reset(int32_t count) {
      uint32_t n = 16;
      while (n < uint32_t(count) * 2 + 2) n *= 2;
      slots.assign(n, Slot{0, Value{}, false});
      mask = n - 1;
      hasZero = false;
    }
    void Clear() {
      std::vector<Slot>().swap(slots);
      hasZero = false;
    }
    uint32_t At(RWE_HANDLE h) const { return uint32_t((h * 0x9E3779B97F4A7C15ULL) >> 40) & mask; }
    // The first record of a handle wins, as in the table's own search.
    void Add(RWE_HANDLE h, Value v) {
      if (h == 0) {
        if (!hasZero) zero = v, hasZero = true;
        return;
      }
      for (uint32_t i = At(h);; i = (i + 1) & mask) {
        if (!slots[i].used) {
          slots[i] = Slot{h, v, true};
          return;
        }
        if (slots[i].handle == h) return;
      }
    }
    const Value* Find(RWE_HANDLE h) const {
      if (h == 0) return hasZero ? &zero : nullptr;
      if (slots.empty()) return nullptr;
      for (uint32_t i = At(h);; i = (i + 1) & mask) {
        if (!slots[i].used) return nullptr;
        if (slots[i].handle == h) return &slots[i].value;
      }
    }
  };
  using NameIndex = HandleIndex<Name>;
  NameIndex layerNames, ltypeNames;
  // The block records of handles, as the block table's FindByHandle gives
  // them (model space, paper space, then the first array record), made once
  // per write: every INSERT and DIMENSION names its block by handle, and a
  // walk of the table for each made a save quadratic in blocks.
  HandleIndex<CRweBlockRecord*> blockRecords;
  // The application and layer records of handles, made once per write for
  // the extended-data cursor (RWE_EedSetRecordFinder): every block of
  // extended data names its application by handle.
  HandleIndex<CRweObject*> appRecords, layerRecords;
  CRweBlockRecord* BlockRecord(RWE_HANDLE h) const {
    if (blockRecords.empty()) return drawing->blocks.FindByHandle(h);
    CRweBlockRecord* const* r = blockRecords.Find(h);
    return r ? *r : nullptr;
  }
  struct NameMemo {
    RWE_HANDLE handle;
    const Name* name;
    bool valid;
  } lastLtype{0, nullptr, false};
  // The text style an entity names last, with the name it writes (null for
  // none or "STANDARD"): texts mostly name one style after another.
  struct StyleMemo {
    RWE_HANDLE handle;
    const char* name;
    bool valid;
  } lastStyle{0, nullptr, false};
  void IndexNames();
  const char* LayerName(RWE_HANDLE h) const {
    if (layerNames.empty()) return drawing->layers.NameOfHandle(h);
    const Name* n = layerNames.Find(h);
    return n ? n->name : nullptr;
  }
  // The layer group of an entity: its layer's name, or when it has none
  // "0" (zeroForNone) or an empty text.
  __attribute__((always_inline)) void LayerGroup(RWE_HANDLE h, bool zeroForNone) {
    if (!layerNames.empty()) {
      const Name* n = layerNames.Find(h);
      if (n && n->name && n->clean)
        out.Clean(8, n->name, n->length);
      else if (n && n->name)
        out.Text(8, n->name);
      else if (zeroForNone)
        out.Literal(8, "0");
      else
        out.Literal(8, "");
      return;
    }
    const char* name = drawing->layers.NameOfHandle(h);
    out.Text(8, name ? name : zeroForNone ? "0" : "");
  }
  // The linetype group of an entity, none for no linetype or by layer.
  // Entities mostly name one linetype after another (by layer): the last
  // one looked up is kept.
  void LtypeGroup(RWE_HANDLE h) {
    if (!ltypeNames.empty()) {
      if (!lastLtype.valid || lastLtype.handle != h) lastLtype = {h, ltypeNames.Find(h), true};
      const Name* n = lastLtype.name;
      if (!n || n->byLayer || !n->name) return;
      if (n->clean)
        out.Clean(6, n->name, n->length);
      else
        out.Text(6, n->name);
      return;
    }
    if (const char* lt = LtypeName(h)) out.Text(6, lt);
  }
  // The name of the linetype record of a handle, as NameOfHandle gives it
  // (a layer names its linetype, "BYLAYER" too).
  const char* LtypeRecordName(RWE_HANDLE h) const {
    if (ltypeNames.empty()) return drawing->ltypes.NameOfHandle(h);
    const Name* n = ltypeNames.Find(h);
    return n ? n->name : nullptr;
  }
  // The linetype name an entity writes, or null (none, or by layer).
  const char* LtypeName(RWE_HANDLE h) const {
    if (ltypeNames.empty()) {
      const char* n = drawing->ltypes.NameOfHandle(h);
      return n && RWE_StrCmpNoCase(n, "BYLAYER") != 0 ? n : nullptr;
    }
    const Name* n = ltypeNames.Find(h);
    return !n || n->byLayer ? nullptr : n->name;
  }
  bool R2000() const { return target == 15; }
  bool R14Up() const { return target == 14 || target == 15; }
};
extern RWE_DxfWrite g_rweDxfWrite;
inline RWE_DxfWrite& RWE_DxfOut() { return g_rweDxfWrite; }

// --- reading ---
// The entities of the section from the reader's position (at the value of a
// group 0) up to the first group 0 at or after stopAt, by the general path:
// true there (the reader at that group's value), false at the section's end
// with *code the code after it (as CRweDrawing::ReadDxfEntities answers).
bool RWE_DxfReadEntitiesUpTo(CRweDrawing* d, CRweBlockRecord* target, CRweBlockRecord* paper, uint64_t stopAt,
                             int* code);
// An entity just read linked into its block as the section's loop links it:
// the "ByLayer" linetype where it names none, paper space where it says so.
void RWE_DxfLinkEntity(CRweEntity* e, CRweBlockRecord* target, CRweBlockRecord* paper);
// A part reader's read of the entity whose name v was just read; null when
// the name is none of the kinds a part reader takes.
CRweEntity* RWE_DxfMakePartEntity(const char* v);
// The ENTITIES section read in parts by several threads, the result that
// of CRweDrawing::ReadDxfEntities; false (nothing read) where it does not apply: a
// small section, one thread.
bool RWE_DxfReadEntitiesSplit(CRweDrawing* d, CRweBlockRecord* target, CRweBlockRecord* paper, int* code);
// Threads for reading (a split read's parts; a second one reads ahead) and
// writing (a second one writes behind): KADRIX40_THREADS when set, else the
// processors this process may run on, up to 4.
int RWE_DxfReadThreads();
// Part sizes for a split read and the section size from which it applies
// (tests make both small).
extern uint32_t g_rweDxfPartBytes;
extern uint64_t g_rweDxfSplitMinBytes;
// Parts the merges took whole (read by tests).
extern int g_rweDxfPartsTaken;
// The bytes counts took so far and their bound (RWE_DxfAlloc).
uint64_t RWE_DxfCountedBytes();
void RWE_DxfAddCountedBytes(uint64_t n);
uint64_t RWE_DxfCountLimit();
// An object of a kind kept as its groups (its name just read), appended to
// the drawing's kept objects; the code that ended it.
int RWE_DxfReadRawObject(CRweDrawing* d, const char* kind);
// A DICTIONARY of the OBJECTS section after the named-object dictionary,
// read by the dictionary whose handle it has; the code that ended it.
int32_t RWE_ReadDxfDictionary();
// The handle the late TABLES of the file being read give the record of the
// name in the table (a symbol table or the block table), once; 0 when they
// give none.
RWE_HANDLE RWE_DxfLateRecordHandle(const void* table, const char* name);
// A bracket of groups (102) just read: its text, then a 330 into the
// reactor (in an {ACAD_REACTORS bracket) or the owner. The code after the
// text; another than 330 has its value still to read.
int RWE_DxfReadBracket(RWE_HANDLE* reactor, RWE_HANDLE* owner);
// Enters a handle read from the file into the drawing's handle map.
// (Inline: every entity of a read enters one.)
inline void RWE_DxfEnterHandle(RWE_HANDLE h) {
  if (RWE_DxfPartReader* p = g_rweDxfPart) {
    // The merge enters it, for the entity's handle; an entity that enters
    // another, or the handle 0, is read by the general path.
    if (h == 0 || ++p->entered > 1) throw CRweDxfPartRefused();
    return;
  }
  CRweDrawing* d = RWE_CurrentDrawing();
  if (!d->handleMap && !d->MakeHandleMap()) throw CRweFailure(kRweOutOfMemory);
  // As CRweHandleMap::Add enters it: the seed past a handle at or above it.
  if (d->seed <= h && h != UINT64_MAX) d->seed = h + 1;
  if (d->handleMap->Append(h, kRweNoObject) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
}
// A new handle, failing the read when the map has no room; refused in a
// part. (Inline: every entity of an R12 read takes one.)
inline RWE_HANDLE RWE_DxfNewHandle() {
  if (g_rweDxfPart) throw CRweDxfPartRefused();
  RWE_HANDLE h = RWE_CurrentDrawing()->NewHandle();
  if (!h) throw CRweFailure(kRweOutOfMemory);
  return h;
}
// A handle of the file the map need not hold (a vertex's, or one the read
// replaces by a new one): only the seed moves past it. A part reader logs
// it where the merge replays the seed, else takes it as every other handle.
// (Inline: every vertex of an R12 read passes one.)
inline void RWE_DxfPassHandle(RWE_HANDLE h) {
  if (RWE_DxfPartReader* p = g_rweDxfPart) {
    if (!p->handleLog) return RWE_DxfEnterHandle(h);
    // (0 and the last handle are the log's marks.)
    if (h == RWE_DxfPartReader::kLogNew || h == RWE_DxfPartReader::kLogTake) throw CRweDxfPartRefused();
    if (h < p->logSeed) return;
    p->logSeed = h + 1;
    p->handleLog->push_back(h);
    return;
  }
  RWE_CurrentDrawing()->PassHandle(h);
}
// A new handle for a vertex (CRweDrawing::TakeHandle); in a part, logged
// for the merge (see RWE_DxfPartReader::handleLog), else refused.
inline RWE_HANDLE RWE_DxfNewVertexHandle() {
  if (RWE_DxfPartReader* p = g_rweDxfPart) {
    if (!p->handleLog) throw CRweDxfPartRefused();
    p->LogNew(RWE_DxfPartReader::kLogTake);
    return RWE_HANDLE(p->takes++);
  }
  RWE_HANDLE h = RWE_CurrentDrawing()->TakeHandle();
  if (!h) throw CRweFailure(kRweOutOfMemory);
  return h;
}
// The handle of the linetype named "ByLayer" (0 when none), looked up once
// per read (again while it is 0). (Inline: every entity of a read without
// a linetype of its own asks.)
extern const CRweDrawing* g_rweByLayerOf;
extern RWE_HANDLE g_rweByLayer;
RWE_HANDLE RWE_DxfByLayerLookup();
inline RWE_HANDLE RWE_DxfByLayerHandle() {
  if (g_rweByLayerOf == RWE_CurrentDrawing() && g_rweByLayer) return g_rweByLayer;
  return RWE_DxfByLayerLookup();
}
// A count that the file gives, checked against what the rest of the file
// can hold (each item at least minBytes): a hostile count fails the read
// with "Invalid dxf file" instead of taking memory. (Inline: a count that
// holds, as every polyline of a read gives one, asks no call.)
[[noreturn]] void RWE_DxfRefuseCount();
inline int32_t RWE_DxfCheckCount(int64_t count, int minBytes) {
  if (count <= 0) return 0;
  const uint64_t room = RWE_DxfIn().Remaining() / uint64_t(minBytes > 0 ? minBytes : 1);
  if (uint64_t(count) > room || count > INT32_MAX / 64) RWE_DxfRefuseCount();
  return int32_t(count);
}
// Pool memory for count items of size bytes, zero-filled; fails the read
// when refused, or when the counts of the file together would take more
// than a few times the file's size. The reading thread's own request that
// stays within the bound and gets its memory is taken inline; a part
// reader's, or one that fails, by RWE_DxfAllocSlow.
extern uint64_t g_rweDxfCountedBytes;
void* RWE_DxfAllocSlow(int64_t count, size_t size);
inline void* RWE_DxfAlloc(int64_t count, size_t size) {
  if (count <= 0) return nullptr;
  if (!g_rweDxfPart) {
    const uint64_t counted = g_rweDxfCountedBytes + uint64_t(count) * size;
    if (counted <= 8 * RWE_CurrentDrawing()->stream.FileSize() + 65536)
      if (void* p = RWE_CurrentPoolAlloc(size_t(count) * size)) {
        g_rweDxfCountedBytes = counted;
        return p;
      }
  }
  return RWE_DxfAllocSlow(count, size);
}
void RWE_DxfAllocReset();
// Forgets the record names the entity readers looked up (a new read).
void RWE_DxfEntityReadReset();
// Binds the layer items and the blocks of extended data read before their
// layer's or application's record (making the layers and registering the
// applications the file never gave); at the end of a read.
void RWE_DxfBindPendingEed();
// The value of the current group as a pooled text.
char* RWE_DxfString();

// --- writing ---
// The name a block is written with (BLOCK_RECORD, BLOCK, INSERT,
// DIMENSION): the record's own, or its BLOCK entity's where that is another
// name.
const char* RWE_DxfBlockName(const CRweBlockRecord* r);
// Groups kept as their file gave them, each in the form of its code.
void RWE_DxfWriteRawGroups(const CRweRawGroups& raw);
// A group of binary data kept as its hexadecimal text: in binary output a
// length byte and the bytes (groups of at most 255), in ASCII the text.
void RWE_DxfWriteHexChunk(int code, const char* hex);
// Whether a text begins with a prefix of single-byte characters, the
// letters in any case.
bool RWE_DxfStartsNoCase(const char* s, const char* prefix);
// A code page whose texts have double-byte characters (by its name, any
// case, a suffix such as "_M" allowed).
bool RWE_DxfDoubleByteCodePage(const char* page);
// Before a write: every object written gets a handle of its own (new ones
// from the drawing's counter for 0 and for a handle met twice) and its real
// owner (dxf_prepare.cpp); false when a handle could not be stored.
// keptEntities (a DWG save in place): the entities are left as they are,
// those in the file with their handles and those added since with the new
// handles the drawing's counter gave them.
bool RWE_DxfPrepareWrite(CRweDrawing* d, int32_t target, bool keptEntities = false);
// The same for a DXF write, with the entities of model and paper space left
// to be checked as they are written (RWE_DxfLateEntity): a pass over every
// entity before the write costs as much again as the entities' memory, read
// twice. *prepared tells as RWE_DxfPrepareWrite's answer does. Null when
// nothing is left to check (the entities done here, as they are when the
// preparation gave new handles, which the entities' must come before).
// A write whose check failed (an entity that would need a new handle) is
// made again whole after RWE_DxfPrepareWrite.
RWE_DxfLateEntities* RWE_DxfPrepareWriteLate(CRweDrawing* d, int32_t target, bool* prepared);
// Sets the entity's owner (and its attributes', vertices', SEQEND's) and
// takes its handles; false, and the write to be made again, when one of
// them is 0 or met before.
bool RWE_DxfLateEntity(RWE_DxfLateEntities* late, CRweEntity* e, RWE_HANDLE owner);
bool RWE_DxfLateFailed(const RWE_DxfLateEntities* late);
void RWE_DxfEndLate(RWE_DxfLateEntities* late);
// An R2000 write of a drawing without layouts gives it the default layouts
// and the plot-style and plot-settings dictionaries first.
void RWE_DxfPrepareR2000Objects(CRweDrawing* d);
// A multi-line text with its line breaks as the paragraph code "\\P".
std::string RWE_DxfParagraphs(const char* text);
// A block record left out of a write to the target: a further paper space
// that no layout of the written file names.
bool RWE_DxfSkipBlock(const CRweDrawing* d, const CRweBlockRecord& r, int32_t target);
// A layout left out of an R2000 write: its block record is not written.
bool RWE_DxfSkipLayout(const CRweDrawing* d, const CRweObject& layout);
// The extended data of a table record (or another object), application by
// application, after its own groups.
void RWE_DxfWriteEed(CRweObject* o);
