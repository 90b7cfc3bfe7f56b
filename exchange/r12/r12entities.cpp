#include "exchange/r12/r12entities.h"

#include "exchange/r12/r12entityfields.h"

#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "exchange/interface/dxfgroup.h"
#include "exchange/interface/dxfgroupfast.h"
#include "exchange/interface/shapetable.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12eed.h"
#include "platform/base/sjis.h"

namespace {
// Files mostly write the names as the words are: those match at once,
// byte by byte inline (the words are constants where it is called: no
// call for the usual name), the rest with case ignored.
__attribute__((always_inline)) inline bool SameText(const char* value, const char* word) {
  size_t i = 0;
  for (; word[i]; ++i)
    if (value[i] != word[i]) return false;
  return value[i] == 0;
}
__attribute__((always_inline)) inline bool Is(const char* value, const char* word) {
  return (value && SameText(value, word)) || sjis::CompareNoCase(value, word) == 0;
}
// The length of a group's value text, byte by byte: the group reader
// stores a value's bytes sixteen at a time and then its zero, and a wider
// load (strlen's, or one of sixteen bytes) that spans both stores waits for
// them to be written; byte loads are served from the stores at once. The
// values measured here (handles, names) are short.
inline size_t ValueLength(const char* v) {
  size_t n = 0;
  while (v[n]) {
    ++n;
    asm("" : "+r"(n));  // kept a loop, not made a call to strlen
  }
  return n;
}
void Free(char*& t) {
  delete[] t;
  t = nullptr;
}
}  // namespace

// ---------------------------------------------------------------- base

CR12Entity::CR12Entity(CR12Drawing* drawing, int16_t type, size_t recordSize)
    : m_typeCode(type), m_classType(type), m_recordSize(uint16_t(recordSize)) {
  SetWhole(NewRecord(drawing, recordSize));
  assert(Drawing() == drawing);
}

namespace {
// A fresh record's words of layer and line type and of colour (InitRecord's:
// the line type and the colour -1, the rest zero), as constants.
// The record types derive from the common part: offsetof is GCC's to give.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t kLtypeInWord = offsetof(CDB_COMMON_ENTITY_type, ltype) - 16;
constexpr size_t kReservedInWord = offsetof(CDB_COMMON_ENTITY_type, reserved1) - 16;
static_assert(offsetof(CDB_COMMON_ENTITY_type, color) == 96 && sizeof(CDB_COMMON_ENTITY_type::reserved1) == 4,
              "the colour's word holds it first, the reserved bytes are four");
#pragma GCC diagnostic pop
static_assert(kLtypeInWord + 2 <= 8 && sizeof(int16_t) == 2, "the line type stands inside its word");
// The reserved bytes of the layer word: the colour's two, then two zero.
constexpr uint64_t kReservedBits = uint64_t(0xFFFFFFFF) << (8 * kReservedInWord);
constexpr uint64_t kColorBits = uint64_t(0xFFFF) << (8 * kReservedInWord);
constexpr uint64_t kFreshLayerWord = uint64_t(0xFFFF) << (8 * kLtypeInWord) | kColorBits;
}  // namespace

CR12Entity::CR12Entity(CR12Drawing* drawing, int16_t type, size_t recordSize, KDW_BornCompact)
    : m_typeCode(type), m_classType(type), m_recordSize(uint16_t(recordSize)) {
  assert(Drawing() == drawing);
  (void)drawing;
  static_assert(kReservedInWord == kColorInLayerWord && kWholeBit == 8 * (kReservedInWord + 2),
                "the colour and the whole record's mark stand in the reserved bytes");
  m_compact.layerWord = kFreshLayerWord;
  m_compact.elevation = 0.0;
  std::memset(m_compact.room, 0, kCompactRoom);
  m_compact.room[kCompactRoom - 1] = CompactCommon::kNone;
}

CDB_ENTITY* CR12Entity::NewRecord(CR12Drawing* drawing, size_t n) {
  // Reading makes and compacts one record an entity: the space freed goes
  // to the pool's list of its size and serves the next entity, still in
  // the caches.
  void* p = CR12EntityPool::AllocateApart(drawing ? drawing->EntityPool() : nullptr, n);
  // Cleared by vector stores, not the string store a memset of the type's
  // constant size compiles to: the compaction reads the words back soon
  // after, and a load cannot take its bytes from a string store under way
  // (it waits for the store to finish).
  typedef uint64_t Words __attribute__((vector_size(32), aligned(8), may_alias));
  char* q = static_cast<char*>(p);
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    *reinterpret_cast<Words*>(q + i) = Words{};
    asm("" : : "r"(q) : "memory");  // the stores kept as they are, not made a memset again
  }
  for (; i < n; ++i) q[i] = 0;
  return static_cast<CDB_ENTITY*>(p);
}

namespace {
constexpr size_t kCommon = sizeof(CDB_COMMON_ENTITY_type);
static_assert(kCommon == 224 && offsetof(CDB_COMMON_ENTITY_type, layer) == 16 &&
                  offsetof(CDB_COMMON_ENTITY_type, reserved2) == 24 &&
                  offsetof(CDB_COMMON_ENTITY_type, elevation) == 80 && offsetof(CDB_COMMON_ENTITY_type, color) == 96 &&
                  offsetof(CDB_COMMON_ENTITY_type, extrusion) == 120,
              "the compact record's words stand where the common part has them");
constexpr uint64_t kOneBits = 0x3FF0000000000000ull;  // 1.0, the extrusion's default z
// A type's bytes after the common part (a few dozen) copied in sixteen-byte
// steps inline: a call to memcpy for each record cost more than the copy.
// `to` and `from` are apart.
inline void CopyTail(char* to, const char* from, size_t n) {
  typedef uint64_t Pair __attribute__((vector_size(16), aligned(1), may_alias));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    *reinterpret_cast<Pair*>(to + i) = *reinterpret_cast<const Pair*>(from + i);
    asm("" : : "r"(to) : "memory");  // kept as steps, not made a memcpy again
  }
  // The last bytes by one step that ends at the end (over bytes already
  // copied, with the same values): the two never overlap.
  if (i < n && n >= 16) {
    *reinterpret_cast<Pair*>(to + n - 16) = *reinterpret_cast<const Pair*>(from + n - 16);
    return;
  }
  for (; i < n; ++i) to[i] = from[i];
}
}  // namespace

void CR12Entity::MakeCompact() {
  if (!Whole() || m_disowned) return;
  switch (m_classType) {
    case CDB_VIEWPORT:
    case CDB_BLOCK:
    case CDB_DIMENSION: return;
    default: break;
  }
  // The elevation holds the record's address while whole: kept here.
  CDB_ENTITY* const rec = Whole();
  const char* r = reinterpret_cast<const char*>(rec);
  auto w = [r](size_t i) {
    uint64_t v;
    std::memcpy(&v, r + 8 * i, 8);
    return v;
  };
  // Word 0 the type (and padding), 1 the handle, 2 layer and line type, 3-5
  // the handle room, 10 elevation, 12 colour: the rest must be as a fresh
  // record has them (the extrusion's z 1.0, word 17).
  uint64_t rest = w(6) | w(7) | w(8) | w(9) | w(11) | w(13) | w(14) | w(15) | w(16);
  for (size_t i = 18; i < kCommon / 8; ++i) rest |= w(i);
  // The layer word's reserved bytes take the colour: they and the colour
  // word's padding must be zero.
  if (rest || w(0) != uint64_t(uint16_t(m_typeCode)) || w(17) != kOneBits || (w(2) & kReservedBits) || w(12) > 0xFFFF)
    return;
  char* h = rec->common.handle;
  const char* own = rec->common.reserved2;
  m_compact.layerWord = w(2) | w(12) << (8 * kReservedInWord);
  std::memcpy(&m_compact.elevation, r + 80, 8);
  // A handle of 16 to 23 characters in the record's room becomes a text of
  // the object's own.
  if (h == own && !own[kCompactRoom - 1]) {
    std::memcpy(m_compact.room, own, kCompactRoom);
  } else {
    if (h == own) h = NewText(own);
    std::memset(m_compact.room, 0, kCompactRoom);
    if (h) std::memcpy(m_compact.room, &h, sizeof h);
    m_compact.room[kCompactRoom - 1] = h ? CompactCommon::kHeap : CompactCommon::kNone;
  }
  CopyTail(reinterpret_cast<char*>(Tail()), r + kCommon, m_recordSize - kCommon);
  CR12EntityPool::FreeApart(rec);
}

__attribute__((always_inline)) inline void CR12Entity::FillCommon(char* o) const {
  // A fresh common part stored from a constant, then the kept words over
  // it (a zeroed array on the stack would be cleared by a string store and
  // read back through a stall).
  static constexpr uint64_t kFresh[kCommon / 8] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kOneBits};
  std::memcpy(o, kFresh, kCommon);
  const uint64_t type = uint16_t(m_typeCode);
  std::memcpy(o, &type, 8);
  const uint64_t layerWord = m_compact.layerWord & ~kReservedBits;
  const uint64_t colorWord = (m_compact.layerWord & kColorBits) >> (8 * kReservedInWord);
  std::memcpy(o + 16, &layerWord, 8);
  std::memcpy(o + 80, &m_compact.elevation, 8);
  std::memcpy(o + 96, &colorWord, 8);
}

void CR12Entity::FillRecord(CDB_ENTITY* out, bool ownRoom) const {
  char* o = reinterpret_cast<char*>(out);
  FillCommon(o);
  if (m_compact.Kind() == CompactCommon::kInRoom) {
    if (ownRoom) std::memcpy(out->common.reserved2, m_compact.room, kCompactRoom);
    out->common.handle = ownRoom ? out->common.reserved2 : const_cast<char*>(m_compact.room);
  } else {
    out->common.handle = m_compact.HeapHandle();
  }
  const size_t n = RecordBytes(m_typeCode);
  if (n > kCommon) CopyTail(o + kCommon, reinterpret_cast<const char*>(Tail()), n - kCommon);
}

namespace {
// The field list of a compact record's type, for its texts (TRACE and
// SOLID share theirs; SEQEND and ENDBLK have none).
template <class Record>
constexpr const KDW_R12EntityKind& CompactKindOf();
template <>
constexpr const KDW_R12EntityKind& CompactKindOf<CDB_COMMON_ENTITY_type>() {
  return kR12Endblk;
}
#define KDW_R12_KIND_OF(Record, kind)                          \
  template <>                                                  \
  constexpr const KDW_R12EntityKind& CompactKindOf<Record>() { \
    return kind;                                               \
  }
KDW_R12_KIND_OF(CDB_LINE_ENTITY_type, kR12Line)
KDW_R12_KIND_OF(CDB_POINT_ENTITY_type, kR12Point)
KDW_R12_KIND_OF(CDB_CIRCLE_ENTITY_type, kR12Circle)
KDW_R12_KIND_OF(CDB_ARC_ENTITY_type, kR12Arc)
KDW_R12_KIND_OF(CDB_TRACE_ENTITY_type, kR12Trace)
KDW_R12_KIND_OF(CDB_3DFACE_ENTITY_type, kR12Face)
KDW_R12_KIND_OF(CDB_POLYLINE_ENTITY_type, kR12Polyline)
KDW_R12_KIND_OF(CDB_VERTEX_ENTITY_type, kR12Vertex)
KDW_R12_KIND_OF(CDB_TEXT_ENTITY_type, kR12Text)
KDW_R12_KIND_OF(CDB_ATTDEF_ENTITY_type, kR12Attdef)
KDW_R12_KIND_OF(CDB_ATTRIB_ENTITY_type, kR12Attrib)
KDW_R12_KIND_OF(CDB_INSERT_ENTITY_type, kR12Insert)
KDW_R12_KIND_OF(CDB_SHAPE_ENTITY_type, kR12Shape)
#undef KDW_R12_KIND_OF
static_assert(kR12Seqend.textCount == 0 && kR12Endblk.textCount == 0, "SEQEND and ENDBLK have no texts");
}  // namespace

template <class Record>
__attribute__((always_inline)) inline void CR12Entity::CopyOutCompact(CDB_ENTITY* out) const {
  static_assert(sizeof(Record) >= kCommon, "a record starts with the common part");
  assert(!Whole() && m_typeCode == m_classType && RecordBytes(m_typeCode) == sizeof(Record));
  // FillRecord's stores with the sizes constant: the fresh common part,
  // the kept words over it, the handle in the object's room, the tail.
  char* o = reinterpret_cast<char*>(out);
  FillCommon(o);
  out->common.handle = m_compact.Handle();
  if constexpr (sizeof(Record) > kCommon)
    CopyTail(o + kCommon, reinterpret_cast<const char*>(Tail()), sizeof(Record) - kCommon);
  // The type's texts, each a copy of its own (CopyTexts), unless viewing.
  constexpr const KDW_R12EntityKind& kind = CompactKindOf<Record>();
  if constexpr (kind.textCount > 0) {
    if (Viewing()) return;
    for (int i = 0; i < kind.textCount; ++i) {
      char*& t = *reinterpret_cast<char**>(o + kind.fields[kind.textFields[i]].member);
      t = CopyText(t);
    }
  }
}

template <class Record>
void CR12EntityOf<Record>::CopyOut(CDB_ENTITY* out) {
  if constexpr (KDW_R12CompactRecord<Record>::value)
    if (out && !Whole() && m_typeCode == m_classType) return CopyOutCompact<Record>(out);
  CR12Entity::CopyOut(out);
}

template void CR12EntityOf<CDB_COMMON_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_LINE_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_POINT_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_CIRCLE_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_ARC_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_TRACE_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_3DFACE_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_POLYLINE_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_VERTEX_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_TEXT_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_ATTDEF_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_ATTRIB_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_INSERT_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_SHAPE_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_DIMENSION_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_VIEWPORT_ENTITY_type>::CopyOut(CDB_ENTITY*);
template void CR12EntityOf<CDB_STARTBLOCK_ENTITY_type>::CopyOut(CDB_ENTITY*);

CDB_ENTITY* CR12Entity::Expand() {
  CDB_ENTITY* rec = NewRecord(Drawing(), m_recordSize);
  // The type's bytes past its record size (a 3DLINE's of a LINE) as well.
  FillRecord(rec, true);
  std::memcpy(reinterpret_cast<char*>(rec) + kCommon, Tail(), m_recordSize - kCommon);
  SetWhole(rec);
  return rec;
}

CDB_ENTITY* CR12Entity::WriteCopy() {
  static thread_local CDB_ENTITY copy;
  FillRecord(&copy, false);
  ResolveCompact(&copy);
  return &copy;
}

void CR12Entity::InitRecord(int16_t type) {
  // The record is zero (NewRecord).
  CDB_COMMON_ENTITY_type& c = Whole()->common;
  c.type = type;
  c.ltype = -1;
  c.color = -1;
  c.extrusion[2] = 1.0;
}

void CR12Entity::TakePlainRecord(const CDB_ENTITY& from) {
  m_typeCode = from.common.type;
  KDW_R12EntityTexts(m_classType, Whole(), [](char*& t) { t = CopyText(t); });
  CDB_COMMON_ENTITY_type& c = Whole()->common;
  // A short handle stands in the record's room (the caller's own bytes of
  // the room were copied with the record and are overwritten here).
  const char* h = from.common.handle;
  const size_t n = h ? std::strlen(h) : 0;
  if (h && n < kHandleRoom) {
    std::memmove(HandleRoom(), h, n + 1);
    c.handle = HandleRoom();
  } else {
    c.handle = CopyText(h);
  }
  c.eed = nullptr;
  if (from.common.eed && from.common.eed_size > 0) {
    c.eed = new unsigned char[size_t(from.common.eed_size)];
    std::memcpy(c.eed, from.common.eed, size_t(from.common.eed_size));
  }
}

size_t CR12Entity::RecordBytes(int type) const {
  const size_t n = KDW_EntityRecordSize(type);
  return n < m_recordSize ? n : m_recordSize;
}

CR12Entity::~CR12Entity() {
  CR12EntityPool::ForgetOwner(this, &m_ownerSlot);
  if (!Whole()) {
    // Compact (never disowned: Disown makes the record whole first): the
    // type's texts in its bytes and a handle of its own.
    if (const KDW_R12EntityKind* kind = KDW_R12EntityFields(m_classType))
      for (int i = 0; i < kind->textCount; ++i) {
        char* t;
        std::memcpy(&t, Tail() + kind->fields[kind->textFields[i]].member - kCommon, sizeof t);
        delete[] t;
      }
    delete[] m_compact.HeapHandle();
    return;
  }
  // A record handed to a receiver is the receiver's.
  if (!m_disowned) {
    KDW_FreeEntityTexts(Whole(), m_classType);
    delete[] Whole()->common.eed;
    FreeHandle();
  }
  CR12EntityPool::FreeApart(Whole());
}

void CR12Entity::FreeHandle() {
  char*& h = Rec()->common.handle;
  if (h != HandleRoom()) delete[] h;
  h = nullptr;
}

void CR12Entity::SetHandle(const char* text, size_t n) {
  FreeHandle();  // the record whole
  if (n < kHandleRoom) {
    std::memcpy(HandleRoom(), text, n);
    HandleRoom()[n] = 0;
    Whole()->common.handle = HandleRoom();
  } else {
    Whole()->common.handle = NewText(text);
  }
}

CDB_ENTITY* CR12Entity::Disown() {
  CDB_ENTITY* rec = GetRecord();
  auto* out = new CDB_ENTITY;
  std::memset(static_cast<void*>(out), 0, sizeof *out);
  std::memcpy(static_cast<void*>(out), rec, m_recordSize);
  ClearHandleRoom(out);
  // The receiver frees the handle as a text of its own.
  if (out->common.handle == HandleRoom()) out->common.handle = NewText(HandleRoom());
  m_disowned = true;
  return out;
}

void* CR12Entity::operator new(size_t n, CR12Drawing* drawing) {
  return CR12EntityPool::Allocate(drawing ? drawing->EntityPool() : nullptr, n);
}

bool CR12Entity::Viewing() const {
  const CR12Drawing* d = Drawing();
  return d && d->ViewFlag();
}

CDB_ENTITY* CR12Entity::HandOut() {
  CDB_ENTITY* rec = GetRecord();
  auto* out = new CDB_ENTITY;
  std::memset(static_cast<void*>(out), 0, sizeof *out);
  std::memcpy(static_cast<void*>(out), rec, RecordBytes(rec->common.type));
  ClearHandleRoom(out);
  CopyTexts(out);
  out->common.handle = CopyText(rec->common.handle);
  out->common.eed = nullptr;
  if (rec->common.eed && rec->common.eed_size > 0) {
    out->common.eed = new unsigned char[size_t(rec->common.eed_size) + 1]();
    std::memcpy(out->common.eed, rec->common.eed, size_t(rec->common.eed_size));
  }
  return out;
}

void KDW_FreeEntityTexts(CDB_ENTITY* e, int type) {
  KDW_R12EntityTexts(type, e, [](char*& t) { Free(t); });
  if (type == CDB_VIEWPORT) {
    delete[] e->viewport.frozen_layers;
    e->viewport.frozen_layers = nullptr;
  }
}

void CR12Entity::CopyTexts(CDB_ENTITY* out) {
  // The copy points at the object's texts until each is a copy of its own.
  KDW_R12EntityTexts(m_classType, out, [](char*& t) { t = CopyText(t); });
}

void CR12Entity::AttachEed(unsigned char* block, int16_t size) {
  if (!block) return;
  Rec();
  delete[] Whole()->common.eed;
  Whole()->common.eed = block;
  Whole()->common.eed_size = size;
}

double CR12Entity::Real(const char* v) { return KDW_DxfReal(v); }
int32_t CR12Entity::Integer(const char* v) { return KDW_DxfInteger(v); }

// Inlined into the group loops (an entity's every layer comes here): a
// name the table has, the rest out of line.
template <bool kInRoom>
__attribute__((always_inline)) inline int16_t CR12Entity::TableIndex(int kind, int xrefTable, const char* name,
                                                                     const char* raw, int32_t length) const {
  CR12Table* t = Drawing() ? Drawing()->GetTable(kind) : nullptr;
  const int32_t i =
      t ? (kInRoom && name ? t->FindInRoom(name, raw ? raw : name, raw ? length : 8) : t->Find(name)) : -1;
  if (i < 0) return NewTableIndex(t, kind, xrefTable, name);
  const int32_t* off = Drawing()->GetXrefOffsets();
  return int16_t(i + (off ? off[xrefTable] : 0));
}

int16_t CR12Entity::NewTableIndex(CR12Table* t, int kind, int xrefTable, const char* name) const {
  int32_t i = -1;
  // A table keeps 31 characters of a longer name: the entity's whole name
  // still finds its record.
  if (i < 0 && t && name && std::strlen(name) > 31) i = t->Find(std::string(name, KDW_R12NameCut(name, 31)).c_str());
  int32_t* off = Drawing() ? Drawing()->GetXrefOffsets() : nullptr;
  // A layer that a DXF entity names without a record in the table is one
  // all the same (as other programs take it): it is added, white and
  // continuous, so that its name is kept and written again.
  if (i < 0 && t && kind == KDW_R12_LAYER && name && name[0] && !Drawing()->GetXrefFlag() && t->Count() < 32767) {
    CR12TableRecord* r = KDW_NewR12Record(Drawing(), KDW_R12_LAYER);
    CDB_LAYER_TBL_type l{};
    l.name = const_cast<char*>(name);
    l.color = 7;
    CR12Table* lt = Drawing()->GetTable(KDW_R12_LTYPE);
    l.ltype = lt ? lt->Find("CONTINUOUS") : int16_t(-1);
    if (l.ltype < 0 && lt) l.ltype = lt->Find("Continuous");
    r->CopyIn(&l);
    i = t->Add(r);
  }
  return int16_t(i + (off ? off[xrefTable] : 0));
}

char* CR12Entity::NewText(const char* v) {
  size_t n = std::strlen(v);
  char* t = new char[n + 1];
  std::memcpy(t, v, n + 1);
  return t;
}

bool CR12Entity::Common(short code, const char* v) {
  CDB_COMMON_ENTITY_type& c = Whole()->common;
  switch (code) {
    case 5: SetHandle(v, ValueLength(v)); return true;
    case 6: c.ltype = Is(v, "BYBLOCK") ? int16_t(-2) : TableIndex(KDW_R12_LTYPE, KDW_XT_LTYPE, v); return true;
    case 8: c.layer = TableIndex(KDW_R12_LAYER, KDW_XT_LAYER, v); return true;
    case 38: c.elevation = Real(v); return true;
    case 39: c.thickness = Real(v); return true;
    case 62: c.color = int16_t(Integer(v)); return true;
    case 67: c.paperspace = int16_t(Integer(v)); return true;
    case 210: c.extrusion[0] = Real(v); return true;
    case 220: c.extrusion[1] = Real(v); return true;
    case 230: c.extrusion[2] = Real(v); return true;
    default: return false;
  }
}

bool CR12Entity::NumberGroup(const KDW_R12EntityKind* fields, short code, const KDW_DxfNumber& n) {
  CDB_COMMON_ENTITY_type& c = Whole()->common;
  switch (code) {
    case 38: return n.real && (c.elevation = n.value, true);
    case 39: return n.real && (c.thickness = n.value, true);
    case 62: return n.whole && (c.color = int16_t(n.integer), true);
    case 67: return n.whole && (c.paperspace = int16_t(n.integer), true);
    case 210: return n.real && (c.extrusion[0] = n.value, true);
    case 220: return n.real && (c.extrusion[1] = n.value, true);
    case 230: return n.real && (c.extrusion[2] = n.value, true);
    default: return fields && KDW_R12EntityNumber(*fields, Whole(), code, n);
  }
}

bool CR12Entity::IsOwnName(const char* name) const {
  // A LINE is also what older files call a 3DLINE.
  return Is(name, KDW_R12EntityNameOf(m_classType).text) || (m_classType == CDB_LINE && Is(name, "3DLINE"));
}

int CR12Entity::ReadDxf(char* name) {
  if (!IsOwnName(name) || !Drawing()) return 0;
  return ReadDxfGroups(name);
}

// Where each number group below 100 goes in a compact object of a kind:
// the byte from the object's start and what is put there, as the kind's
// fields place it (KDW_R12EntityNumberAt) and before them the common
// part's numbers (elevation and colour kept, thickness and paper space
// making the record whole). Made at compile time for the kinds of the
// types read compact.
struct KDW_R12CompactSlots {
  enum Put : uint8_t { kNone, kReal, kShort, kSbyte, kPlanarZ, kElevation, kColor };
  struct Slot {
    uint16_t at;  // kPlanarZ: the point's z that it also sets, or 0
    uint8_t put;
  } slot[100];
};
namespace {
constexpr KDW_R12CompactSlots MakeCompactSlots(const KDW_R12EntityKind& kind) {
  using S = KDW_R12CompactSlots;
  S t{};
  for (int code = 0; code < 100; ++code) {
    S::Slot& s = t.slot[code];
    if (code == 38 || code == 62) {
      s.put = code == 38 ? S::kElevation : S::kColor;
      continue;
    }
    if (code == 39 || code == 67 || !kind.byCode[code]) continue;
    const int place = kind.byCode[code] - 1, c = place % 4;
    const KDW_R12EntityField& f = kind.fields[place / 4];
    if (f.member < kCommon) continue;
    const uint16_t at = uint16_t(sizeof(CR12Entity) + f.member - kCommon);
    switch (f.form) {
      case E_SBYTE: s = {at, S::kSbyte}; break;
      case E_SHORT:
      case E_BYTE:
      case E_HEADFLAG: s = {at, S::kShort}; break;
      case E_XY:
        if (c < 2 || (f.z & Z_OWN))
          s = {uint16_t(at + 8 * c), S::kReal};
        else
          s = {uint16_t(f.z & Z_KEPT ? at + 16 : 0), S::kPlanarZ};
        break;
      case E_XYZ:
      case E_ORIGIN:
      case E_POINT3: s = {uint16_t(at + 8 * c), S::kReal}; break;
      case E_REAL:
      case E_ANGLE: s = {at, S::kReal}; break;
      default: break;
    }
  }
  return t;
}
template <const KDW_R12EntityKind& kKind>
inline constexpr KDW_R12CompactSlots kCompactSlots = MakeCompactSlots(kKind);

// The slots of the kinds of the types read compact (the commonest first);
// null for any other.
const KDW_R12CompactSlots* CompactSlotsOf(const KDW_R12EntityKind* k) {
  if (k == &kR12Line) return &kCompactSlots<kR12Line>;
  if (k == &kR12Vertex) return &kCompactSlots<kR12Vertex>;
  if (k == &kR12Text) return &kCompactSlots<kR12Text>;
  if (k == &kR12Insert) return &kCompactSlots<kR12Insert>;
  if (k == &kR12Attrib) return &kCompactSlots<kR12Attrib>;
  if (k == &kR12Circle) return &kCompactSlots<kR12Circle>;
  if (k == &kR12Arc) return &kCompactSlots<kR12Arc>;
  if (k == &kR12Point) return &kCompactSlots<kR12Point>;
  if (k == &kR12Trace) return &kCompactSlots<kR12Trace>;
  if (k == &kR12Face) return &kCompactSlots<kR12Face>;
  if (k == &kR12Attdef) return &kCompactSlots<kR12Attdef>;
  if (k == &kR12Endblk) return &kCompactSlots<kR12Endblk>;
  return nullptr;
}
}  // namespace

// Inlined into the group loop of ReadDxfGroups, its one caller.
__attribute__((always_inline)) inline bool CR12Entity::CompactGroup(const KDW_R12EntityKind& kind,
                                                                    const KDW_R12CompactSlots* slots, short code,
                                                                    const char* v, const KDW_DxfNumber& n) {
  constexpr size_t kLayer = offsetof(CDB_COMMON_ENTITY_type, layer) - 16;
  constexpr size_t kLtype = offsetof(CDB_COMMON_ENTITY_type, ltype) - 16;
  static_assert(kLtype + 2 <= 8, "the line type stands in the layer's word");
  if ((n.real || n.whole) && slots) {
    // Codes from 100 on (the extrusion among them) are the whole record's.
    if (code < 0 || code >= 100) return false;
    using S = KDW_R12CompactSlots;
    const S::Slot s = slots->slot[code];
    char* const at = reinterpret_cast<char*>(this) + s.at;
    // Most numbers are coordinates: a real's slot tested first, before the
    // switch's table.
    if (__builtin_expect(s.put == S::kReal, 1)) {
      if (!n.real) return false;
      std::memcpy(at, &n.value, 8);
      return true;
    }
    switch (s.put) {
      case S::kReal:
        if (!n.real) return false;
        std::memcpy(at, &n.value, 8);
        return true;
      case S::kShort: {
        if (!n.whole) return false;
        const int16_t i = int16_t(n.integer);
        std::memcpy(at, &i, 2);
        return true;
      }
      case S::kSbyte:
        if (!n.whole) return false;
        *at = char(int8_t(n.integer));
        return true;
      case S::kPlanarZ:
        if (!n.real) return false;
        m_compact.elevation = n.value;
        if (s.at) std::memcpy(at, &n.value, 8);
        return true;
      case S::kElevation: return n.real && (m_compact.elevation = n.value, true);
      case S::kColor: {
        if (!n.whole) return false;
        PutCompactColor(int16_t(n.integer));
        return true;
      }
      default: return false;
    }
  }
  if (n.real || n.whole) {
    // Thickness, paper space and the extrusion: the whole record's (Common's
    // numbers before any field's).
    if (code == 39 || code == 67 || code == 210 || code == 220 || code == 230) return false;
    if (code == 38) return n.real && (m_compact.elevation = n.value, true);
    if (code == 62) {
      if (!n.whole) return false;
      PutCompactColor(int16_t(n.integer));
      return true;
    }
    return KDW_R12EntityNumberAt(
        kind, code, n,
        [this](const KDW_R12EntityField& f) {
          return f.member >= kCommon ? reinterpret_cast<char*>(Tail()) + f.member - kCommon : nullptr;
        },
        &m_compact.elevation);
  }
  switch (code) {
    case 5: {
      // A short handle's room as PutCompactHandle leaves it: the 16 bytes
      // of w, those from the first place marked in `ends` on cleared.
      auto putRoom = [this](__m128i w, unsigned ends) {
        static_assert(kCompactRoom == 16, "the room is one 16-byte word");
        delete[] m_compact.HeapHandle();
        const __m128i lanes = _mm_set_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        const __m128i before = _mm_cmpgt_epi8(_mm_set1_epi8(char(__builtin_ctz(ends))), lanes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m_compact.room), _mm_and_si128(w, before));
      };
      // ASCII: a value the group reader took from one line of the read
      // buffer is loaded from there and cut at the line's end (or a zero
      // in it). Its copy in v was just stored with its zero apart: a wide
      // load from v would wait for both stores.
      if (n.bytes) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n.bytes));
        putRoom(w, unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_setzero_si128()))) | 1u << unsigned(n.length));
        return true;
      }
      // Binary DXF: the reader stored a short value with its zero in one
      // 16-byte store, so its 16 bytes are loaded at once.
      if (Drawing()->IsBinaryDxf()) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
        if (const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_setzero_si128())))) {
          putRoom(w, zeros);
          return true;
        }
      }
      PutCompactHandle(v, ValueLength(v));
      return true;
    }
    case 8: {
      // v is the group reader's value buffer: a word from its start is read.
      const int16_t layer = TableIndex<true>(KDW_R12_LAYER, KDW_XT_LAYER, v, n.bytes, n.length);
      std::memcpy(reinterpret_cast<char*>(&m_compact.layerWord) + kLayer, &layer, 2);
      return true;
    }
    case 6: {
      const int16_t ltype = Is(v, "BYBLOCK") ? int16_t(-2) : TableIndex(KDW_R12_LTYPE, KDW_XT_LTYPE, v);
      std::memcpy(reinterpret_cast<char*>(&m_compact.layerWord) + kLtype, &ltype, 2);
      return true;
    }
    case 38:
    case 39:
    case 62:
    case 67:
    case 210:
    case 220:
    case 230: return false;  // numbers of other spellings: the whole record's way
    default: break;
  }
  if (code >= 1000) return false;
  if (TakesName(code, v)) return true;
  int c;
  const KDW_R12EntityField* f = KDW_R12EntityFieldOfCode(kind, code, &c);
  if (!f || f->member < kCommon) return false;
  unsigned char* at = Tail() + f->member - kCommon;
  switch (f->form) {
    case E_TEXT: {
      // As FieldGroup does with the whole record's text.
      char* t;
      std::memcpy(&t, at, sizeof t);
      if (*v || f->empty == EMPTY_STORED) {
        delete[] t;
        t = NewText(v);
      } else if (f->empty == EMPTY_CLEARS) {
        delete[] t;
        t = nullptr;
      }
      std::memcpy(at, &t, sizeof t);
      return true;
    }
    case E_STYLE: PutTail(f->member, TableIndex(KDW_R12_STYLE, KDW_XT_STYLE, v)); return true;
    default: {
      // A number the group reader left as text (more digits than its plain
      // path takes, an exponent, spaces): converted as the whole record's
      // field reader converts it.
      KDW_DxfNumber t;
      t.real = t.whole = true;
      t.value = KDW_DxfReal(v);
      t.integer = KDW_DxfInteger(v);
      return KDW_R12EntityNumberAt(
          kind, code, t,
          [this](const KDW_R12EntityField& g) { return reinterpret_cast<char*>(Tail()) + g.member - kCommon; },
          &m_compact.elevation);
    }
  }
}

template <class Take>
int CR12Drawing::ReadDxfGroupsWhile(short* code, char* value, KDW_DxfNumber* number, Take&& take) {
  if (m_input && KDW_ReadDxfGroupsWhile(m_input, m_fileKind, code, value, number, take)) return 1;
  number->real = number->whole = false;
  m_lastError = KDW_ERR_DXF_READ;
  return 0;
}

int CR12Entity::ReadDxfGroups(char* name) {
  CR12Drawing* const drawing = Drawing();
  short code;
  // The groups are read into the caller's name buffer (its 512 bytes): the
  // group 0 that ends the entity is then left there as it was read.
  char* const value = name;
  KDW_DxfNumber number;
  const KDW_R12EntityKind* fields = NumberFields();
  // An object made compact for the read takes the usual groups so, from
  // the first on; the first group that needs the whole record makes it
  // whole, and that group and the rest go the whole record's way (made
  // compact again after).
  if (!Whole() && fields) {
    const KDW_R12CompactSlots* slots = CompactSlotsOf(fields);
    if (!drawing->ReadDxfGroupsWhile(
            &code, value, &number, [&](short c, const char* v, const KDW_DxfNumber& n) __attribute__((always_inline)) {
              return CompactGroup(*fields, slots, c, v, n);
            }))
      return -1;
  } else if (!drawing->ReadDxfGroupNumber(&code, value, &number)) {
    return -1;
  }
  if (code != 0 || Whole()) Rec();  // the groups go into the whole record
  // Whether the group in hand was offered as a number and refused.
  bool refused = false;
  while (code != 0) {
    if (number.real || number.whole) {
      if (!refused && NumberGroup(fields, code, number)) {
        // The numbers that follow, in one run.
        if (!drawing->ReadDxfGroupsWhile(
                &code, value,
                &number, [&](short c, const char*, const KDW_DxfNumber& n) __attribute__((always_inline)) {
                  return (n.real || n.whole) && NumberGroup(fields, c, n);
                }))
          return -1;
        refused = true;
        continue;
      }
      KDW_DxfNumberText(number, value);
      number.real = number.whole = false;
    }
    refused = false;
    if (code >= 1000) {
      CR12Eed eed(code, value, drawing);
      unsigned char* block;
      int16_t size;
      if (!eed.ReadDxfGroups(&block, &size, &code, value)) return -1;
      // A later run replaces an earlier one.
      delete[] Whole()->common.eed;
      Whole()->common.eed = block;
      Whole()->common.eed_size = size;
      continue;  // the handed-back group is handled next
    }
    if (!Common(code, value)) Group(code, value);
    if (!drawing->ReadDxfGroupNumber(&code, value, &number)) return -1;
  }
  DxfDone();
  MakeCompact();
  return 1;
}

// Inlined into each class's Group: the kind is then a constant.
__attribute__((always_inline)) inline bool CR12Entity::FieldGroup(const KDW_R12EntityKind& kind, short code,
                                                                  const char* value) {
  const KDW_R12EntityField* named = nullptr;
  if (!KDW_R12EntityGroup(kind, Whole(), code, value, &named)) return false;
  if (__builtin_expect(!named, 1)) return true;
  char* at = reinterpret_cast<char*>(Whole()) + named->member;
  if (named->form == E_BLOCK || named->form == E_SHAPE) return true;  // the class takes the name
  if (named->form == E_STYLE) {
    *reinterpret_cast<int16_t*>(at) = TableIndex(KDW_R12_STYLE, KDW_XT_STYLE, value);
  } else if (named->form == E_DIMSTYLE) {
    *reinterpret_cast<int16_t*>(at) = TableIndex(KDW_R12_DIMSTYLE, KDW_XT_DIMSTYLE, value);
  } else if (*value || named->empty == EMPTY_STORED) {
    char*& t = *reinterpret_cast<char**>(at);
    delete[] t;
    t = NewText(value);
  } else if (named->empty == EMPTY_CLEARS) {
    Free(*reinterpret_cast<char**>(at));
  }  // else an empty group leaves the text as it was
  return true;
}

void CR12Entity::CopyOut(CDB_ENTITY* out) {
  if (!out) return;
  if (!Whole()) {
    FillRecord(out, false);
    if (!Viewing()) CopyTexts(out);
    return;
  }
  std::memcpy(static_cast<void*>(out), Whole(), RecordBytes(Whole()->common.type));
  ClearHandleRoom(out);
  if (!Viewing()) CopyTexts(out);
}

// ---------------------------------------------------------------- simple types

CR12EntLine::CR12EntLine(CR12Drawing* d) : CR12EntityOf(d, CDB_LINE) {}
CR12EntLine::CR12EntLine(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_LINE, b) {}
const KDW_R12EntityKind* CR12EntLine::NumberFields() const { return &kR12Line; }
bool CR12EntLine::Group(short code, const char* v) { return FieldGroup(kR12Line, code, v); }

CR12EntPoint::CR12EntPoint(CR12Drawing* d) : CR12EntityOf(d, CDB_POINT) {}
CR12EntPoint::CR12EntPoint(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_POINT, b) {}
const KDW_R12EntityKind* CR12EntPoint::NumberFields() const { return &kR12Point; }
bool CR12EntPoint::Group(short code, const char* v) { return FieldGroup(kR12Point, code, v); }

CR12EntCircle::CR12EntCircle(CR12Drawing* d) : CR12EntityOf(d, CDB_CIRCLE) {}
CR12EntCircle::CR12EntCircle(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_CIRCLE, b) {}
const KDW_R12EntityKind* CR12EntCircle::NumberFields() const { return &kR12Circle; }
bool CR12EntCircle::Group(short code, const char* v) { return FieldGroup(kR12Circle, code, v); }

CR12EntArc::CR12EntArc(CR12Drawing* d) : CR12EntityOf(d, CDB_ARC) {}
CR12EntArc::CR12EntArc(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_ARC, b) {}
const KDW_R12EntityKind* CR12EntArc::NumberFields() const { return &kR12Arc; }
bool CR12EntArc::Group(short code, const char* v) { return FieldGroup(kR12Arc, code, v); }

CR12EntTrace::CR12EntTrace(CR12Drawing* d) : CR12EntityOf(d, CDB_TRACE) {}
CR12EntTrace::CR12EntTrace(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_TRACE, b) {}
const KDW_R12EntityKind* CR12EntTrace::NumberFields() const { return &kR12Trace; }
bool CR12EntTrace::Group(short code, const char* v) { return FieldGroup(kR12Trace, code, v); }

CR12EntSolid::CR12EntSolid(CR12Drawing* d) : CR12EntityOf(d, CDB_SOLID) {}
CR12EntSolid::CR12EntSolid(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_SOLID, b) {}
const KDW_R12EntityKind* CR12EntSolid::NumberFields() const { return &kR12Trace; }
bool CR12EntSolid::Group(short code, const char* v) { return FieldGroup(kR12Trace, code, v); }

CR12Ent3dface::CR12Ent3dface(CR12Drawing* d) : CR12EntityOf(d, CDB_3DFACE) {}
CR12Ent3dface::CR12Ent3dface(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_3DFACE, b) {}
const KDW_R12EntityKind* CR12Ent3dface::NumberFields() const { return &kR12Face; }
bool CR12Ent3dface::Group(short code, const char* v) { return FieldGroup(kR12Face, code, v); }

CR12EntSeqend::CR12EntSeqend(CR12Drawing* d) : CR12EntityOf(d, CDB_SEQEND) {}
const KDW_R12EntityKind* CR12EntSeqend::NumberFields() const { return &kR12Seqend; }
bool CR12EntSeqend::Group(short code, const char* v) { return FieldGroup(kR12Seqend, code, v); }

CR12EntEndblk::CR12EntEndblk(CR12Drawing* d) : CR12EntityOf(d, CDB_ENDBLK) {}
CR12EntEndblk::CR12EntEndblk(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_ENDBLK, b) {}
const KDW_R12EntityKind* CR12EntEndblk::NumberFields() const { return &kR12Endblk; }
bool CR12EntEndblk::Group(short code, const char* v) { return FieldGroup(kR12Endblk, code, v); }

CR12EntPolyline::CR12EntPolyline(CR12Drawing* d) : CR12EntityOf(d, CDB_POLYLINE) {}
const KDW_R12EntityKind* CR12EntPolyline::NumberFields() const { return &kR12Polyline; }
bool CR12EntPolyline::Group(short code, const char* v) { return FieldGroup(kR12Polyline, code, v); }

CR12EntVertex::CR12EntVertex(CR12Drawing* d) : CR12EntityOf(d, CDB_VERTEX) {
  Whole()->vertex.start_width = -1.0;
  Whole()->vertex.end_width = -1.0;
}
// The record types derive from the common part: offsetof is GCC's to give.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
CR12EntVertex::CR12EntVertex(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_VERTEX, b) {
  PutTail(offsetof(CDB_VERTEX_ENTITY_type, start_width), -1.0);
  PutTail(offsetof(CDB_VERTEX_ENTITY_type, end_width), -1.0);
}
const KDW_R12EntityKind* CR12EntVertex::NumberFields() const { return &kR12Vertex; }
bool CR12EntVertex::Group(short code, const char* v) { return FieldGroup(kR12Vertex, code, v); }

CR12EntShape::CR12EntShape(CR12Drawing* d) : CR12EntityOf(d, CDB_SHAPE) { Whole()->shape.width_factor = 1.0; }
void CR12EntShape::CopyOut(CDB_ENTITY* out) {
  CR12EntityOf::CopyOut(out);
  if (!out) return;
  CShapeTable* shapes = Drawing() ? Drawing()->GetShapeTable() : nullptr;
  if (!shapes || !shapes->HasShape(out->shape.style, out->shape.shape_number))
    out->shape.style = out->shape.shape_number = -1;
}
const KDW_R12EntityKind* CR12EntShape::NumberFields() const { return &kR12Shape; }
bool CR12EntShape::Group(short code, const char* v) {
  if (code != 2) return FieldGroup(kR12Shape, code, v);
  // The shape by name: its font's style and its number.
  auto& e = Whole()->shape;
  short style = -1, shape = -1;
  char name[kDxfValueSize];
  sjis::CopyBounded(name, sizeof name, v);
  if (!Drawing() || Drawing()->GetShapeId(style, shape, name) != 0) style = shape = -1;
  e.style = style;
  e.shape_number = shape;
  return true;
}

// ---------------------------------------------------------------- texts

CR12EntText::CR12EntText(CR12Drawing* d) : CR12EntityOf(d, CDB_TEXT) { Whole()->text.width_factor = 1.0; }
CR12EntText::CR12EntText(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_TEXT, b) {
  PutTail(offsetof(CDB_TEXT_ENTITY_type, width_factor), 1.0);
}
const KDW_R12EntityKind* CR12EntText::NumberFields() const { return &kR12Text; }
bool CR12EntText::Group(short code, const char* v) { return FieldGroup(kR12Text, code, v); }

CR12EntAttdef::CR12EntAttdef(CR12Drawing* d) : CR12EntityOf(d, CDB_ATTDEF) { Whole()->attdef.width_factor = 1.0; }
CR12EntAttdef::CR12EntAttdef(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_ATTDEF, b) {
  PutTail(offsetof(CDB_ATTDEF_ENTITY_type, width_factor), 1.0);
}
const KDW_R12EntityKind* CR12EntAttdef::NumberFields() const { return &kR12Attdef; }
bool CR12EntAttdef::Group(short code, const char* v) { return FieldGroup(kR12Attdef, code, v); }
CR12EntAttrib::CR12EntAttrib(CR12Drawing* d) : CR12EntityOf(d, CDB_ATTRIB) { Whole()->attrib.width_factor = 1.0; }
CR12EntAttrib::CR12EntAttrib(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_ATTRIB, b) {
  PutTail(offsetof(CDB_ATTRIB_ENTITY_type, width_factor), 1.0);
}
const KDW_R12EntityKind* CR12EntAttrib::NumberFields() const { return &kR12Attrib; }
bool CR12EntAttrib::Group(short code, const char* v) { return FieldGroup(kR12Attrib, code, v); }

// ---------------------------------------------------------------- block references

CR12EntInsert::CR12EntInsert(CR12Drawing* d) : CR12EntityOf(d, CDB_INSERT) {
  auto& e = Whole()->insert;
  e.xscale = e.yscale = e.zscale = 1.0;
  e.columns = e.rows = 1;
}
CR12EntInsert::CR12EntInsert(CR12Drawing* d, KDW_BornCompact b) : CR12EntityOf(d, CDB_INSERT, b) {
  for (size_t at : {offsetof(CDB_INSERT_ENTITY_type, xscale), offsetof(CDB_INSERT_ENTITY_type, yscale),
                    offsetof(CDB_INSERT_ENTITY_type, zscale)})
    PutTail(at, 1.0);
  PutTail(offsetof(CDB_INSERT_ENTITY_type, columns), int16_t(1));
  PutTail(offsetof(CDB_INSERT_ENTITY_type, rows), int16_t(1));
}
#pragma GCC diagnostic pop
bool CR12EntInsert::TakesName(short code, const char* v) {
  if (code != 2) return false;
  m_blockName = v;
  return true;
}
const KDW_R12EntityKind* CR12EntInsert::NumberFields() const { return &kR12Insert; }
bool CR12EntInsert::Group(short code, const char* v) {
  // The block by name, whole: the index follows from it when asked for.
  if (code == 2) return m_blockName = v, true;
  return FieldGroup(kR12Insert, code, v);
}
CDB_ENTITY* CR12EntInsert::GetRecord() {
  if (!m_namePending) Rec()->insert.block = TableIndex(KDW_R12_BLOCK, KDW_XT_BLOCK, m_blockName.c_str());
  return Rec();
}
void CR12EntInsert::ResolveCompact(CDB_ENTITY* copy) {
  if (m_namePending) return;
  // A name whose string has room for 8 bytes (a short one stands in the
  // string's own 16) is found by one word when short.
  const int16_t block = m_blockName.capacity() >= 7 ? TableIndex<true>(KDW_R12_BLOCK, KDW_XT_BLOCK, m_blockName.c_str())
                                                    : TableIndex(KDW_R12_BLOCK, KDW_XT_BLOCK, m_blockName.c_str());
  copy->insert.block = block;
  const size_t at = size_t(reinterpret_cast<char*>(&copy->insert.block) - reinterpret_cast<char*>(copy));
  std::memcpy(Tail() + at - kCommon, &block, sizeof block);
}
void CR12EntInsert::CopyOut(CDB_ENTITY* out) {
  if (Whole()) GetRecord();
  CR12EntityOf::CopyOut(out);
  if (out && !Whole()) ResolveCompact(out);
}

CR12EntDimension::CR12EntDimension(CR12Drawing* d) : CR12EntityOf(d, CDB_DIMENSION) {}
bool CR12EntDimension::Group(short code, const char* v) {
  // The block by name, as an INSERT's.
  if (code == 2) {
    m_blockName = v;
    Whole()->dimension.block = 0;
    return true;
  }
  return FieldGroup(kR12Dimension, code, v);
}
CDB_ENTITY* CR12EntDimension::GetRecord() {
  if (!m_namePending) Whole()->dimension.block = TableIndex(KDW_R12_BLOCK, KDW_XT_BLOCK, m_blockName.c_str());
  return Whole();
}
void CR12EntDimension::CopyOut(CDB_ENTITY* out) {
  GetRecord();
  CR12Entity::CopyOut(out);
}

// ---------------------------------------------------------------- viewports

CR12EntViewport::CR12EntViewport(CR12Drawing* d) : CR12EntityOf(d, CDB_VIEWPORT) {}
bool CR12EntViewport::Group(short code, const char* v) { return FieldGroup(kR12Viewport, code, v); }
void CR12EntViewport::CopyTexts(CDB_ENTITY* out) {
  const auto& e = Whole()->viewport;
  out->viewport.frozen_layers = nullptr;
  if (e.frozen_layers && e.frozen_count > 0) {
    out->viewport.frozen_layers = new int16_t[size_t(e.frozen_count)];
    std::memcpy(out->viewport.frozen_layers, e.frozen_layers, sizeof(int16_t) * size_t(e.frozen_count));
  }
}

namespace {
// Steps over an extended-data block; a step past its end fails and leaves
// the rest of the settings as they stand.
struct EedSteps {
  const unsigned char* p;
  int size;
  int at;
  bool ok = true;
  bool Skip(int n) {
    if (!ok || at + n > size) return ok = false;
    at += n;
    return true;
  }
  int16_t Short() {
    if (!Skip(2)) return 0;
    return int16_t(uint16_t(p[at - 2] | p[at - 1] << 8));
  }
  double Real() {
    double d = 0;
    if (Skip(8)) std::memcpy(&d, p + at - 8, 8);
    return d;
  }
  // A value preceded by its group byte.
  double GReal() { return Skip(1) ? Real() : 0; }
  int16_t GShort() { return Skip(1) ? Short() : 0; }
};
const double kDegrees = 180.0 / M_PI;
}  // namespace

bool KDW_R12ViewportWritesSettings(const CDB_ENTITY& e) {
  const auto& v = e.viewport;
  if (e.common.eed && e.common.eed_size > 0) return KDW_R12ViewportSettingsEnd(e.common.eed, e.common.eed_size) > 0;
  return v.app_text[0] != 0;
}

int KDW_R12ViewportSettingsEnd(const unsigned char* eed, int size) {
  if (!eed || size <= 0) return 0;
  int at = 0;
  // One item: its group byte, then n bytes of data.
  auto item = [&](int group, int n) {
    if (at + 1 + n > size || eed[at] != group) return false;
    at += 1 + n;
    return true;
  };
  if (!item(1, 2)) return 0;
  if (at + 2 > size || eed[at] != 0 || !item(0, 1 + eed[at + 1])) return 0;
  if (!item(2, 1) || eed[at - 1] != 0 || !item(70, 2) || !item(10, 24) || !item(10, 24)) return 0;
  for (int i = 0; i < 7; ++i)
    if (!item(40, 8)) return 0;
  for (int i = 0; i < 8; ++i)
    if (!item(70, 2)) return 0;
  for (int i = 0; i < 7; ++i)
    if (!item(40, 8)) return 0;
  if (!item(70, 2) || !item(2, 1) || eed[at - 1] != 0) return 0;
  while (at < size && eed[at] == 3)
    if (!item(3, 2)) return 0;
  if (!item(2, 1) || eed[at - 1] != 1 || !item(2, 1) || eed[at - 1] != 1) return 0;
  return at;
}

void CR12EntViewport::UnpackSettings() {
  auto& e = Whole()->viewport;
  if (!e.eed || e.eed_size <= 1) return;
  EedSteps s{e.eed, e.eed_size, 1};
  e.appid = s.Short();
  s.Skip(1);
  std::memset(e.app_text, 0, sizeof e.app_text);
  if (s.Skip(1)) {
    int n = s.p[s.at - 1];
    if (s.at + n <= s.size) std::memcpy(e.app_text, s.p + s.at, size_t(std::min(n, int(sizeof e.app_text) - 1)));
    s.Skip(n);
  }
  s.Skip(2);
  s.Skip(1);
  e.eed_version = s.Short();
  CDB_VPORT_TBL_type& v = e.vport;
  // The target and the direction are points: one group byte, three doubles.
  s.Skip(1);
  for (double& t : v.target) t = s.Real();
  s.Skip(1);
  for (double& t : v.view_dir) t = s.Real();
  v.twist = s.GReal() * kDegrees;
  v.view_height = s.GReal();
  v.view_center[0] = s.GReal();
  v.view_center[1] = s.GReal();
  v.lens_length = s.GReal();
  v.front_clip = s.GReal();
  v.back_clip = s.GReal();
  int16_t* shorts[8] = {&v.view_mode, &v.circle_zoom, &v.fast_zoom,  &v.ucs_icon,
                        &v.snap_on,   &v.grid_on,     &v.snap_style, &v.snap_isopair};
  for (int16_t* x : shorts) *x = s.GShort();
  v.snap_angle = s.GReal() * kDegrees;
  v.snap_base[0] = s.GReal();
  v.snap_base[1] = s.GReal();
  v.snap_spacing[0] = s.GReal();
  v.snap_spacing[1] = s.GReal();
  v.grid_spacing[0] = s.GReal();
  v.grid_spacing[1] = s.GReal();
  e.hidden_plot = s.GShort();
  if (!s.ok) return;
  std::vector<int16_t> frozen;
  s.Skip(2);
  while (s.ok && s.at < s.size && s.p[s.at] == 3) {
    s.Skip(1);
    int16_t i = s.Short();
    if (s.ok) frozen.push_back(i);
  }
  delete[] e.frozen_layers;
  e.frozen_layers = nullptr;
  e.frozen_count = int16_t(std::min<size_t>(frozen.size(), 32767));
  if (e.frozen_count) {
    e.frozen_layers = new int16_t[size_t(e.frozen_count)];
    std::memcpy(e.frozen_layers, frozen.data(), sizeof(int16_t) * size_t(e.frozen_count));
  }
}

void CR12ViewportChain::Append(CR12EntViewport* v) {
  v->m_next = nullptr;
  v->m_prev = m_last;
  if (m_last)
    m_last->m_next = v;
  else
    m_first = v;
  m_last = v;
}

void CR12ViewportChain::Unlink(CR12EntViewport* v) {
  if (v->m_prev)
    v->m_prev->m_next = v->m_next;
  else if (m_first == v)
    m_first = v->m_next;
  if (v->m_next)
    v->m_next->m_prev = v->m_prev;
  else if (m_last == v)
    m_last = v->m_prev;
  if (m_cursor == v) m_cursor = nullptr;
  v->m_next = v->m_prev = nullptr;
}

int CR12ViewportChain::Count() const {
  int n = 0;
  for (CR12EntViewport* v = m_first; v; v = v->m_next) ++n;
  return n;
}

// ---------------------------------------------------------------- block start

CR12EntBlock::CR12EntBlock(CR12Drawing* d) : CR12EntityOf(d, CDB_BLOCK) {}
CR12EntBlock::~CR12EntBlock() {
  if (!m_sharesBlock) return;
  // The block's own: the base frees the texts alone.
  Whole()->common.handle = nullptr;
  Whole()->common.eed = nullptr;
}
void CR12EntBlock::SetFromBlock(const CDB_STARTBLOCK_ENTITY_type& start, const char* recordName) {
  auto& b = Whole()->block;
  delete[] b.xref_path;
  delete[] b.name;
  delete[] b.name2;
  if (!m_sharesBlock) {
    delete[] Whole()->common.eed;
    FreeHandle();
  }
  std::memcpy(static_cast<void*>(&b), &start, sizeof b);
  b.type = CDB_BLOCK;
  b.xref_path = CopyText(start.xref_path);
  b.name = CopyText(start.name && start.name[0] ? start.name : recordName ? recordName : start.name);
  b.name2 = CopyText(start.name2);
  m_sharesBlock = true;
}
bool CR12EntBlock::Group(short code, const char* v) { return FieldGroup(kR12Block, code, v); }

// ---------------------------------------------------------------- factories

namespace {
// The object of a DWG type byte or of the type a DXF name names.
__attribute__((always_inline)) inline CR12Entity* NewOfType(CR12Drawing* d, int type) {
  switch (type) {
    case 1:
    case 21: return new (d) CR12EntLine(d);
    case 2: return new (d) CR12EntPoint(d);
    case 3: return new (d) CR12EntCircle(d);
    case 4: return new (d) CR12EntShape(d);
    case 7: return new (d) CR12EntText(d);
    case 8: return new (d) CR12EntArc(d);
    case 9: return new (d) CR12EntTrace(d);
    case 11: return new (d) CR12EntSolid(d);
    case 12: return new (d) CR12EntBlock(d);
    case 13: return new (d) CR12EntEndblk(d);
    case 14: return new (d) CR12EntInsert(d);
    case 15: return new (d) CR12EntAttdef(d);
    case 16: return new (d) CR12EntAttrib(d);
    case 17: return new (d) CR12EntSeqend(d);
    case 19: return new (d) CR12EntPolyline(d);
    case 20: return new (d) CR12EntVertex(d);
    case 22: return new (d) CR12Ent3dface(d);
    case 23: return new (d) CR12EntDimension(d);
    case 24: return new (d) CR12EntViewport(d);
    default: return nullptr;
  }
}
// The object of a DXF entity name: compact from the start where its class
// can be.
__attribute__((always_inline)) inline CR12Entity* NewToRead(CR12Drawing* d, int type) {
  const KDW_BornCompact b;
  switch (type) {
    case 1:
    case 21: return new (d) CR12EntLine(d, b);
    case 2: return new (d) CR12EntPoint(d, b);
    case 3: return new (d) CR12EntCircle(d, b);
    case 7: return new (d) CR12EntText(d, b);
    case 8: return new (d) CR12EntArc(d, b);
    case 9: return new (d) CR12EntTrace(d, b);
    case 11: return new (d) CR12EntSolid(d, b);
    case 13: return new (d) CR12EntEndblk(d, b);
    case 14: return new (d) CR12EntInsert(d, b);
    case 15: return new (d) CR12EntAttdef(d, b);
    case 16: return new (d) CR12EntAttrib(d, b);
    case 17: return new (d) CR12EntSeqend(d, b);
    case 19: return new (d) CR12EntPolyline(d, b);
    case 20: return new (d) CR12EntVertex(d, b);
    case 22: return new (d) CR12Ent3dface(d, b);
    default: return NewOfType(d, type);
  }
}
}  // namespace

namespace {
// The bytes at..at+k-1 of a type's name as a little-endian word.
constexpr uint64_t NameWord(const char* text, size_t at, size_t k) {
  uint64_t w = 0;
  for (size_t j = 0; j < k; ++j) w |= uint64_t(uint8_t(text[at + j])) << (8 * j);
  return w;
}
template <size_t k>
__attribute__((always_inline)) inline uint64_t LoadWord(const char* p) {
  if constexpr (k == 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  } else if constexpr (k == 4) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  } else if constexpr (k == 2) {
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
  } else {
    return uint8_t(*p);
  }
}
// Whether a group's value buffer holds the type's name as it is spelled:
// the name's bytes in words of 8, 4, 2 and 1 against constants, then the
// zero after them. The words end before the zero's place, so that none
// spans the reader's store of the bytes and its store of the zero; bytes
// past a shorter value are read, inside the buffer.
template <int type>
__attribute__((always_inline)) inline bool HoldsNameOf(const char* v) {
  constexpr KDW_R12EntityName name = KDW_R12EntityNameOf(type);
  constexpr size_t n = name.length;
  bool same = true;
  constexpr size_t a8 = n / 8 * 8, a4 = a8 + (n - a8) / 4 * 4, a2 = a4 + (n - a4) / 2 * 2;
  if constexpr (a8 >= 8) same &= LoadWord<8>(v) == NameWord(name.text, 0, 8);
  if constexpr (a4 > a8) same &= LoadWord<4>(v + a8) == NameWord(name.text, a8, 4);
  if constexpr (a2 > a4) same &= LoadWord<2>(v + a4) == NameWord(name.text, a4, 2);
  if constexpr (n > a2) same &= LoadWord<1>(v + a2) == NameWord(name.text, a2, 1);
  return same && v[n] == 0;
}
}  // namespace

CR12Entity* KDW_NewR12EntityOfValue(CR12Drawing* d, const char* n) {
  // The names as files spell them, by their first letter; any other
  // spelling by the names in turn, case ignored.
  int type = -1;
  switch (n[0]) {
    case 'L': type = HoldsNameOf<CDB_LINE>(n) ? CDB_LINE : -1; break;
    case 'V': type = HoldsNameOf<CDB_VERTEX>(n) ? CDB_VERTEX : HoldsNameOf<CDB_VIEWPORT>(n) ? CDB_VIEWPORT : -1; break;
    case 'P': type = HoldsNameOf<CDB_POLYLINE>(n) ? CDB_POLYLINE : HoldsNameOf<CDB_POINT>(n) ? CDB_POINT : -1; break;
    case 'S':
      type = HoldsNameOf<CDB_SEQEND>(n)  ? CDB_SEQEND
             : HoldsNameOf<CDB_SOLID>(n) ? CDB_SOLID
             : HoldsNameOf<CDB_SHAPE>(n) ? CDB_SHAPE
                                         : -1;
      break;
    case 'T': type = HoldsNameOf<CDB_TEXT>(n) ? CDB_TEXT : HoldsNameOf<CDB_TRACE>(n) ? CDB_TRACE : -1; break;
    case 'A':
      type = HoldsNameOf<CDB_ARC>(n)      ? CDB_ARC
             : HoldsNameOf<CDB_ATTRIB>(n) ? CDB_ATTRIB
             : HoldsNameOf<CDB_ATTDEF>(n) ? CDB_ATTDEF
                                          : -1;
      break;
    case 'C': type = HoldsNameOf<CDB_CIRCLE>(n) ? CDB_CIRCLE : -1; break;
    case 'I': type = HoldsNameOf<CDB_INSERT>(n) ? CDB_INSERT : -1; break;
    case 'D': type = HoldsNameOf<CDB_DIMENSION>(n) ? CDB_DIMENSION : -1; break;
    case '3': type = HoldsNameOf<CDB_3DFACE>(n) ? CDB_3DFACE : HoldsNameOf<CDB_3DLINE>(n) ? CDB_3DLINE : -1; break;
    default: break;
  }
  if (type >= 0) return NewToRead(d, type);
  return KDW_NewR12EntityByName(d, n);
}

CR12Entity* KDW_NewR12EntityByName(CR12Drawing* d, const char* n) {
  // The types an ENTITIES section or a block holds, the most frequent first;
  // only the names that start with the name's first letter (case ignored)
  // are compared.
  static constexpr int16_t kTypes[] = {CDB_LINE,   CDB_VERTEX, CDB_POLYLINE, CDB_SEQEND,    CDB_TEXT,     CDB_ARC,
                                       CDB_CIRCLE, CDB_INSERT, CDB_ATTRIB,   CDB_POINT,     CDB_SOLID,    CDB_TRACE,
                                       CDB_3DFACE, CDB_ATTDEF, CDB_SHAPE,    CDB_DIMENSION, CDB_VIEWPORT, CDB_3DLINE};
  const char first = char(n[0] | 0x20);
  // Unrolled: each name and first letter is then a constant.
#pragma GCC unroll 18
  for (int16_t type : kTypes) {
    const char* name = KDW_R12EntityNameOf(type).text;
    if (char(name[0] | 0x20) == first && Is(n, name)) return NewToRead(d, type);
  }
  return nullptr;
}

CR12Entity* KDW_NewR12EntityOfRecord(CR12Drawing* d, const CDB_ENTITY& r) {
  switch (r.common.type) {
    case CDB_LINE:
    case CDB_3DLINE: return new (d) CR12EntLine(d, CDB_LINE, r);
    case CDB_POINT: return new (d) CR12EntPoint(d, CDB_POINT, r);
    case CDB_CIRCLE: return new (d) CR12EntCircle(d, CDB_CIRCLE, r);
    case CDB_ARC: return new (d) CR12EntArc(d, CDB_ARC, r);
    case CDB_TRACE: return new (d) CR12EntTrace(d, CDB_TRACE, r);
    case CDB_SOLID: return new (d) CR12EntSolid(d, CDB_SOLID, r);
    case CDB_3DFACE: return new (d) CR12Ent3dface(d, CDB_3DFACE, r);
    case CDB_SEQEND: return new (d) CR12EntSeqend(d, CDB_SEQEND, r);
    case CDB_POLYLINE: return new (d) CR12EntPolyline(d, CDB_POLYLINE, r);
    case CDB_VERTEX: return new (d) CR12EntVertex(d, CDB_VERTEX, r);
    case CDB_TEXT: return new (d) CR12EntText(d, CDB_TEXT, r);
    default: return nullptr;
  }
}

CR12Entity* KDW_NewR12EntityByType(CR12Drawing* d, int type) { return NewOfType(d, type); }
