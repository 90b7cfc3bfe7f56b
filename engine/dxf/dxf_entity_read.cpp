// Every entity class reads its own DXF groups up to the next group 0; a
// shared reader takes the groups all entities have. Names of layers,
// linetypes, text styles, dimension styles and blocks become handles of
// records, made on the spot when missing. Counts that size arrays are checked
// against the rest of the file first, and values beyond a count are dropped.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/dxf/dxf_entity_fields.h"
#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/fastgroups.h"
#include "engine/model/strings.h"

// A zero-ended text equal to a name, its end included, byte by byte (it
// stops at the first that differs, so it reads no further than the text).
template <size_t N, size_t... I>
inline bool SameName(const char* t, const char (&name)[N], std::index_sequence<I...>) {
  return ((t[I] == name[I]) && ...);
}

namespace {

CRweBitReader& In() { return RWE_DxfIn(); }
CRweDrawing* D() { return RWE_CurrentDrawing(); }
bool NeedsNewHandle() {
  CRweDrawing* d = D();
  return d->header.DXFVERSION == 12 || d->noHeader;
}
// The new handle of a polyline's SEQEND; a part reader's stands in (any
// but 0, as the read takes) for the one the merge gives it.
RWE_HANDLE NewSeqendHandle() {
  if (RWE_DxfPartReader* p = g_rweDxfPart) {
    if (!p->handleLog) throw CRweDxfPartRefused();
    p->LogNew(RWE_DxfPartReader::kLogNew);
    ++p->news;
    return 1;
  }
  return RWE_DxfNewHandle();
}
// An entity's handle from the file: entered, unless the read gives the
// entity a new one anyway (then the seed only moves past it, and the map
// holds the new handle alone).
// The common case (the reading thread's own read, the map made) inline,
// with the drawing and the part asked once: the seed moves past the handle
// either way, and the map enters it when it counts.
__attribute__((always_inline)) inline void EnterEntityHandle(RWE_HANDLE h) {
  CRweDrawing* d = D();
  if (g_rweDxfPart || !d->handleMap) {
    if (NeedsNewHandle())
      RWE_DxfPassHandle(h);
    else
      RWE_DxfEnterHandle(h);
    return;
  }
  d->PassHandle(h);
  if (d->header.DXFVERSION != 12 && !d->noHeader && d->handleMap->Append(h, kRweNoObject) != RWE_OK)
    throw CRweFailure(kRweOutOfMemory);
}

// Zero-filled pool arrays for counts already checked.
template <class T>
T* Array(int32_t count) {
  return static_cast<T*>(RWE_DxfAlloc(count, sizeof(T)));
}

// Sets one coordinate of a point whose groups are base, base+10, base+20.
__attribute__((always_inline)) inline bool Pt(CRweVector3& p, int code, int base) {
  if (code == base)
    p.x = In().ReadReal();
  else if (code == base + 10)
    p.y = In().ReadReal();
  else if (code == base + 20)
    p.z = In().ReadReal();
  else
    return false;
  return true;
}
// Sets one coordinate of the next point of a point array whose groups are
// base, base+10, base+20: the last one moves on to the following point.
// Values past the array's count are read and dropped.
template <class Index, class Count>
void NextPt(CRweVector3* points, Count count, Index& next, int code, int base, double v) {
  if (next >= count) return;
  if (code == base)
    points[next].x = v;
  else if (code == base + 10)
    points[next].y = v;
  else
    points[next++].z = v;
}

// Record handles by name, for the names every entity gives (layer,
// linetype, text style, dimension style): a hash of the names looked up in
// this read, upper-cased as the table's own comparison sees them, in front
// of the table's search. Tables only grow during a read, so a handle once
// found stays the answer.
struct NameCache {
  struct Slot {
    uint64_t hash;
    const char* name;  // the record's own name
    RWE_HANDLE handle;
    size_t length;  // of the name
  };
  const CRweDrawing* drawing = nullptr;
  uint64_t serial = 0;
  std::vector<Slot> slots;  // open addressing, a power of two, at most half full
  size_t used = 0;
};
uint64_t g_readSerial = 0;

// FNV-1a over the name with the letters a to z upper-cased, keyed and mixed
// as the tables' name indexes are (a crafted file cannot make its names
// share a slot); the name's length out.
inline uint64_t NameHash(const char* name, size_t* length) {
  uint64_t h = 1469598103934665603ULL ^ CRweNameIndex::Key();
  const char* s = name;
  for (; *s; ++s) {
    unsigned char c = static_cast<unsigned char>(*s);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    h = (h ^ c) * 1099511628211ULL;
  }
  *length = size_t(s - name);
  return CRweNameIndex::Mix(h);
}

// A part reader's lookup: the record the table has now (tables do not
// change while parts are read), its last answer first; a name without a
// record with a handle would make one, which the general path does.
template <class Table>
RWE_HANDLE PartLookup(const CRweObject*& last, Table& t, const char* name) {
  if (last && RWE_StrCmpNoCase(last->name, name) == 0) return last->handle;
  CRweObject* r = t.FindByName(name);
  if (!r || !r->handle || !r->name) throw CRweDxfPartRefused();
  last = r;
  return r->handle;
}

template <class Table>
RWE_HANDLE Lookup(NameCache& c, Table& t, const char* name) {
  CRweDrawing* d = D();
  if (c.drawing != d || c.serial != g_readSerial || c.slots.empty()) {
    c.slots.assign(64, NameCache::Slot{0, nullptr, 0, 0});
    c.used = 0;
    c.drawing = d;
    c.serial = g_readSerial;
  }
  size_t length;
  uint64_t h = NameHash(name, &length);
  size_t mask = c.slots.size() - 1;
  size_t i = size_t(h) & mask;
  // Names equal but for the case of their letters have one length.
  for (; c.slots[i].name; i = (i + 1) & mask)
    if (c.slots[i].hash == h && c.slots[i].length == length &&
        (std::memcmp(c.slots[i].name, name, length) == 0 || RWE_StrCmpNoCase(c.slots[i].name, name) == 0))
      return c.slots[i].handle;
  CRweObject* r = t.FindByName(name);
  if (!r) {
    r = t.MakeRecord(name);
    if (!r) throw CRweFailure(kRweOutOfMemory);
    // The handle of the file's record of the name, when its tables come
    // later: that record fills this one and keeps it.
    if (RWE_HANDLE late = RWE_DxfLateRecordHandle(&t, name)) {
      RWE_DxfEnterHandle(late);
      r->handle = late;
    }
  } else if (!r->handle) {
    r->handle = RWE_DxfNewHandle();  // the file's record, without a handle
  }
  if (!r->name) return r->handle;
  c.slots[i] = NameCache::Slot{h, r->name, r->handle, std::strlen(r->name)};
  if (++c.used * 2 > c.slots.size()) {
    // Grow: the names go into a table twice the size.
    std::vector<NameCache::Slot> old;
    old.swap(c.slots);
    c.slots.assign(old.size() * 2, NameCache::Slot{0, nullptr, 0, 0});
    mask = c.slots.size() - 1;
    for (const NameCache::Slot& sl : old) {
      if (!sl.name) continue;
      size_t j = size_t(sl.hash) & mask;
      while (c.slots[j].name) j = (j + 1) & mask;
      c.slots[j] = sl;
    }
  }
  return r->handle;
}

RWE_HANDLE LayerOf(const char* name) {
  static NameCache c;
  if (!name) return 0;
  if (RWE_DxfPartReader* p = g_rweDxfPart) return PartLookup(p->lastLayer, D()->layers, name);
  return Lookup(c, D()->layers, name);
}
// The layer of a name of up to 16 bytes lying in the read window, by the
// name's bytes (head: the 16 bytes from its start as the window held them
// before the name was ended, so that they are not loaded again over the
// terminator just stored): one layer name recurs in nearly every entity,
// and names of equal bytes are one record, whose handle stays the answer
// for the whole read.
using LayerSlot = RWE_DxfPartReader::LayerSlot;

// The bytes of a name of n bytes kept in each word (the rest cleared).
struct NameWordMasks {
  uint64_t word[17][2];
  constexpr NameWordMasks() : word() {
    for (int n = 0; n <= 16; ++n) {
      word[n][0] = n >= 8 ? ~0ULL : ~(~0ULL << (8 * n));
      word[n][1] = n >= 16 ? ~0ULL : n <= 8 ? 0 : ~(~0ULL << (8 * (n - 8)));
    }
  }
};
constexpr NameWordMasks kNameWordMasks;

// Open addressing over four slots from home; a name that finds none free
// takes its first.
__attribute__((noinline)) RWE_HANDLE LayerOfNewWindowText(LayerSlot* slots, size_t mask, size_t home, uint64_t w0,
                                                          uint64_t w1, const char* name, size_t n) {
  LayerSlot* free = nullptr;
  for (size_t k = 0; k < 4; ++k) {
    LayerSlot& s = slots[(home + k) & mask];
    if (!s.handle) {
      free = &s;
      break;
    }
    if (s.n == n && s.w0 == w0 && s.w1 == w1) return s.handle;
  }
  RWE_HANDLE h = LayerOf(name);
  *(free ? free : &slots[home]) = LayerSlot{w0, w1, n, h};
  return h;
}

// The reading thread's slots, emptied as each read begins
// (RWE_DxfEntityReadReset), so that no entity asks which read it is in.
LayerSlot g_ownLayerSlots[512];

inline RWE_HANDLE LayerOfWindowText(const char* name, size_t n, __m128i head) {
  if (n - 1 >= 16) return LayerOf(name);  // empty or longer than 16 bytes
  LayerSlot* slots = g_ownLayerSlots;
  size_t mask = 511;
  if (RWE_DxfPartReader* p = g_rweDxfPart) {
    // A part reader keeps its own.
    slots = p->layers;
    mask = RWE_DxfPartReader::kLayerSlots - 1;
  }
  const uint64_t w0 = uint64_t(_mm_cvtsi128_si64(head)) & kNameWordMasks.word[n][0];
  const uint64_t w1 = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(head, head))) & kNameWordMasks.word[n][1];
  const size_t home = size_t(((w0 ^ (w1 * 31) ^ n) * 0x9E3779B97F4A7C15ULL) >> 55) & mask;
  // The name found at home, as nearly every time; else the other slots.
  const LayerSlot& s = slots[home];
  if (s.handle && s.n == n && s.w0 == w0 && s.w1 == w1) return s.handle;
  return LayerOfNewWindowText(slots, mask, home, w0, w1, name, n);
}
RWE_HANDLE LtypeOf(const char* name) {
  static NameCache c;
  if (!name) return 0;
  if (RWE_DxfPartReader* p = g_rweDxfPart) return PartLookup(p->lastLtype, D()->ltypes, name);
  return Lookup(c, D()->ltypes, name);
}
RWE_HANDLE StyleOf(const char* name) {
  static NameCache c;
  if (!name) return 0;
  if (RWE_DxfPartReader* p = g_rweDxfPart) return PartLookup(p->lastStyle, D()->styles, name);
  return Lookup(c, D()->styles, name);
}
RWE_HANDLE DimStyleOf(const char* name) {
  static NameCache c;
  if (!name) return 0;
  if (RWE_DxfPartReader* p = g_rweDxfPart) return PartLookup(p->lastDimStyle, D()->dimStyles, name);
  return Lookup(c, D()->dimStyles, name);
}
RWE_HANDLE BlockOf(const char* name, bool r12Branch) {
  CRweDrawing* d = D();
  if (!name) return 0;
  if (CRweBlockRecord* b = d->blocks.FindByName(name)) return b->handle;
  if (r12Branch && d->header.DXFVERSION == 12) {
    CRweBlockRecord* b = d->blocks.NewRecord();
    if (!b) throw CRweFailure(kRweOutOfMemory);
    d->blocks.SetRecordName(b, d->CopyText(name));
    b->handle = RWE_DxfNewHandle();
    b->state = 2;
    return b->handle;
  }
  CRweBlockRecord* b = d->blocks.MakeRecord(name);
  if (!b) throw CRweFailure(kRweOutOfMemory);
  if (RWE_HANDLE late = RWE_DxfLateRecordHandle(&d->blocks, name)) {
    RWE_DxfEnterHandle(late);
    b->handle = late;
  }
  b->state = 2;
  if (b->name && std::strcmp(b->name, "*Paper_Space0") == 0) d->blocks.SetRecordName(b, "*Paper_Space");
  return b->handle;
}

// Blocks of extended data whose application had no record when they were
// read, in the order met. They are bound once the whole file is read: the
// application may still come in the APPID table (table records come before
// it), and one that never comes is registered only then, when its new handle
// lies above every handle of the file.
struct PendingApp {
  CRweEedBlock* block;
  const char* name;
  PendingApp* next;
};
PendingApp* g_pendingFirst = nullptr;
PendingApp** g_pendingEnd = &g_pendingFirst;

void OpenPendingApp(const char* name) {
  CRweDrawing* d = D();
  auto* p = static_cast<PendingApp*>(RWE_DxfAlloc(1, sizeof(PendingApp)));
  p->name = d->CopyText(name);
  p->block = d->eedCursor.OpenPendingBlock();
  if (!p->name || !p->block) throw CRweFailure(kRweOutOfMemory);
  *g_pendingEnd = p;
  g_pendingEnd = &p->next;
}

// Layer items of extended data whose layer had no record when they were
// read, in the order met: the layer may come later in the file (a table
// record's data naming a later layer, or TABLES after ENTITIES), or never.
// Each is bound once the whole file is read, to the layer of its name or,
// when the file has none, to one made for it as for an entity's layer name,
// so that the file's reference is kept.
struct PendingLayer {
  CRweEedBlock* block;  // null when the item could not be coded
  uint32_t offset;      // of the item in the block
  const char* name;
  PendingLayer* next;
};
PendingLayer* g_pendingLayerFirst = nullptr;
PendingLayer** g_pendingLayerEnd = &g_pendingLayerFirst;

void AppendPendingLayer(const char* name) {
  CRweDrawing* d = D();
  if (!d->eedCursor.Block()) return;  // data before any application
  auto* p = static_cast<PendingLayer*>(RWE_DxfAlloc(1, sizeof(PendingLayer)));
  p->name = d->CopyText(name);
  if (!p->name) throw CRweFailure(kRweOutOfMemory);
  // A full block drops the item, as it drops any other.
  p->block = d->eedCursor.AppendPendingLayer(&p->offset);
  *g_pendingLayerEnd = p;
  g_pendingLayerEnd = &p->next;
}

}  // namespace

// Extended data: each group becomes one item that the drawing's cursor
// (pointed at the entity being read) codes into the entity's blocks; 1001
// opens a block of its own. Items the cursor refuses (data before any
// application) are dropped, as are unknown codes; a layer not in the table
// yet waits for the end of the read (PendingLayer).
// A text longer than an item holds is cut to its 255 characters; a binary
// chunk longer than an item holds is dropped whole rather than cut.
void CRweEntity::ReadDxfEed(int code) {
  // The drawing's cursor is the reading thread's.
  if (g_rweDxfPart) throw CRweDxfPartRefused();
  CRweBitReader& in = In();
  RWE_EED rec;
  std::memset(&rec, 0, sizeof rec);
  rec.code = static_cast<int16_t>(code);
  auto text = [&](const char* t) {
    if (t) std::memcpy(rec.value.text, t, strnlen(t, RWE_EED_TEXT_MAX));
  };
  switch (code) {
    case 1001:
      text(in.ReadValueText());
      if (rec.value.text[0] && !D()->appids.FindByName(rec.value.text)) {
        OpenPendingApp(rec.value.text);
        return;
      }
      break;
    case 1000: text(in.ReadValueText()); break;
    case 1003:
      text(in.ReadValueText());
      // An empty name names no layer, and no layer is made for it.
      if (rec.value.text[0] && !D()->layers.FindByName(rec.value.text)) {
        AppendPendingLayer(rec.value.text);
        return;
      }
      break;
    case 1002: {
      const char* t = in.ReadValueText();
      rec.value.text[0] = t ? t[0] : 0;
      break;
    }
    case 1004: {
      int n = 0;
      const uint8_t* b = in.ReadChunk(&n);
      if (!b || n < 0 || n > RWE_EED_BINARY_MAX) return;
      rec.value.binary.count = static_cast<int16_t>(n);
      std::memcpy(rec.value.binary.bytes, b, static_cast<size_t>(n));
      break;
    }
    case 1005: rec.value.handle = in.ReadHandle(); break;
    case 1010:
    case 1011:
    case 1012:
    case 1013: {
      // x, then y and z under the next two codes, whatever they are.
      double* xyz = &rec.value.point.x;
      xyz[0] = in.ReadReal();
      for (int i = 1; i < 3; ++i) {
        if (in.ReadGroupCode() < 0) return;
        xyz[i] = in.ReadReal();
      }
      break;
    }
    case 1040:
    case 1041:
    case 1042: rec.value.real = in.ReadReal(); break;
    case 1070: rec.value.i16 = in.ReadShort(); break;
    case 1071: rec.value.i32 = in.ReadLong(); break;
    default: in.SkipGroupValue(); return;
  }
  D()->eedCursor.AppendItem(&rec, code == 1001);
}

void RWE_DxfEntityReadReset() {
  ++g_readSerial;
  std::memset(g_ownLayerSlots, 0, sizeof g_ownLayerSlots);
  g_pendingFirst = nullptr;
  g_pendingEnd = &g_pendingFirst;
  g_pendingLayerFirst = nullptr;
  g_pendingLayerEnd = &g_pendingLayerFirst;
}


void RWE_DxfBindPendingEed() {
  // Layers first: binding an application shortens its block's reference,
  // which moves the items behind it.
  for (PendingLayer* p = g_pendingLayerFirst; p; p = p->next)
    if (p->block) CRweEedCursor::BindLayer(p->block, p->offset, LayerOf(p->name));
  g_pendingLayerFirst = nullptr;
  g_pendingLayerEnd = &g_pendingLayerFirst;
  for (PendingApp* p = g_pendingFirst; p; p = p->next)
    if (!CRweEedCursor::BindApp(p->block, p->name)) throw CRweFailure(kRweOutOfMemory);
  g_pendingFirst = nullptr;
  g_pendingEnd = &g_pendingFirst;
}

// The common groups' own readers (their rows are kEntityCommon).
void rwe_dxf_entities::TakeEntityHandle(CRweEntity& e) { EnterEntityHandle(e.handle); }
void rwe_dxf_entities::KeepLineweightIndex(CRweEntity& e) {
  int16_t copy = e.lineweight;
  e.lineweightIndex = RWE_LineWeightToIndex(&copy);
}
bool rwe_dxf_entities::ReadEntityLayer(CRweEntity& e, int) {
  e.layer = LayerOf(In().ReadValueText());
  return true;
}
bool rwe_dxf_entities::ReadEntityLtype(CRweEntity& e, int) {
  e.ltype = LtypeOf(In().ReadValueText());
  return true;
}
// A bracket of groups (102): the reactors' handle, or an owner in any other
// bracket.
bool rwe_dxf_entities::ReadEntityBrackets(CRweEntity& e, int) {
  RWE_HANDLE reactor = e.Reactor();
  const int next = RWE_DxfReadBracket(&reactor, &e.owner);
  e.SetReactor(reactor);
  if (next != 330 && next >= 0) In().SkipGroupValue();
  return true;
}

// The groups common to every entity; false (nothing read) for other codes.
bool CRweEntity::ReadDxfCommon(int code) {
  if (code >= 1000) {
    ReadDxfEed(code);
    return true;
  }
  return RWE_DxfReadIndexed(rwe_dxf_entities::kEntityCommon, rwe_dxf_entities::kEntityCommonIndex, *this, code);
}

// The codes ReadDxfCommon takes, as a bit set for the codes below 128, so that
// the coordinates and other own groups pass by without its call.
constexpr uint64_t kCommonLow = rwe_dxf_entities::kEntityCommonIndex.Mask(0);
constexpr uint64_t kCommonHigh = rwe_dxf_entities::kEntityCommonIndex.Mask(64);
inline bool MaybeCommon(int code) {
  if (code < 64) return (kCommonLow >> code) & 1;
  if (code < 128) return (kCommonHigh >> (code - 64)) & 1;
  return true;
}

// The loop every reader runs: common groups, then the class's own, the rest
// passed over; the code that ended it (0, or -1 at the end of data).
template <class Own>
static int ReadGroups(CRweEntity* e, Own own) {
  CRweBitReader& in = In();
  int code;
  while ((code = in.ReadGroupCode()) > 0) {
    if (MaybeCommon(code) && e->ReadDxfCommon(code)) continue;
    if (!own(code)) in.SkipGroupValue();
  }
  return code;
}

static bool NoOwn(int) { return false; }

// The same loop with the entity reader's own loop in front: the sink takes
// the plain groups straight from the window, the general loop above each
// group the sink leaves, then the sink again. Sink and own read the same
// groups into the same fields.
template <class Sink, class Own>
static int ReadGroupsFast(CRweEntity* e, Sink& sink, Own own) {
  CRweBitReader& in = In();
  for (;;) {
    if (in.FastGroups(sink)) return 0;
    int code = in.ReadGroupCode();
    if (code <= 0) return code;
    if (MaybeCommon(code) && e->ReadDxfCommon(code)) continue;
    if (!own(code)) in.SkipGroupValue();
  }
}

namespace {

// The common groups the sinks take, as ReadDxfCommon reads them; subclass
// markers are passed over (no class of a sink reads group 100).
struct CommonSink {
  static constexpr bool kTakesVertices = false;  // see VertexSink
  CRweEntity* e;
  // The owner (330) of an entity that its block record links is set there
  // (CRweBlockRecord::Append), so the file's is passed over; ownerKept for
  // the entities no block record links (a SEQEND, an ENDBLK).
  static constexpr RWE_DXF_FAST WantCommon(int code, bool ownerKept = false) {
    if (code == 100) return RWE_FAST_SKIP;
    if (code == 330 && !ownerKept) return RWE_FAST_SKIP;
    return RWE_DxfFastWant(rwe_dxf_entities::kEntityCommon, code);
  }
  // Inline: every entity's handle comes here.
  __attribute__((always_inline)) void Handle(int code, uint64_t v) {
    if (code == 5) {
      e->handle = v;
      EnterEntityHandle(v);
    } else {
      e->owner = v;
    }
  }
  void CommonText(int code, const char* t, size_t n, __m128i head) {
    if (code == 8)
      e->layer = LayerOfWindowText(t, n, head);
    else if (code == 6)
      e->ltype = LtypeOf(t);
  }
  // False for codes that are not common ones.
  bool CommonReal(int code, double v) { return RWE_DxfStoreReal<rwe_dxf_entities::kEntityCommon>(*e, code, v); }
  bool CommonInt(int code, int32_t v) { return RWE_DxfStoreInt<rwe_dxf_entities::kEntityCommon>(*e, code, v); }
};

// A pooled copy of a text the loop took from the window, as ReadString
// copies it: one of up to 15 bytes, as nearly every one is, from the 16
// bytes the loop holds already, stored whole into 16 bytes of pool with the
// terminator after it (no length to find, no copy call; a zero the line
// holds ends the copy there as it ends ReadString's); a longer one by the
// reader.
inline char* CopyWindowText(const char* s, size_t n, __m128i head) {
  if (n >= 16) return In().PoolCopy(s, strnlen(s, n));
  auto* copy = static_cast<char*>(RWE_CurrentPoolAllocFilled(16));
  if (!copy) throw CRweFailure(kRweOutOfMemory);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(copy), head);
  copy[n] = 0;
  return copy;
}

inline bool SetPt(CRweVector3& p, int code, int base, double v) {
  if (code == base)
    p.x = v;
  else if (code == base + 10)
    p.y = v;
  else if (code == base + 20)
    p.z = v;
  else
    return false;
  return true;
}

// Byte places in an entity of the reals its sink takes (its own and the
// common ones), found once from an entity of the kind: a real is one store
// through the table where a switch of its codes was. Every real code the
// sink wants has its place (checked as the table is made).
struct EntityRealPlaces {
  uint16_t at[231] = {};
  template <class Sink, class E, class Own>
  static EntityRealPlaces Of(Own own) {
    E probe;
    EntityRealPlaces t;
    const char* base = reinterpret_cast<const char*>(&probe);
    struct Put {
      EntityRealPlaces& t;
      const char* base;
      void operator()(int code, const double& p) const {
        t.at[code] = uint16_t(reinterpret_cast<const char*>(&p) - base);
      }
      void More(int code, size_t at) const { t.at[code] = uint16_t(kInMore | at); }
    } put{t, base};
    PutRows(rwe_dxf_entities::kEntityCommon, probe, put);
    own(probe, put);
    for (int c = 0; c < 231; ++c)
      if (Sink::Want(c) == RWE_FAST_REAL && t.at[c] == 0) std::abort();
    for (int c = 231; c < 1100; ++c)
      if (Sink::Want(c) == RWE_FAST_REAL) std::abort();
    return t;
  }
  // The places of the rows' reals in the entity e.
  template <class R, size_t N, class E, class Put>
  static void PutRows(const RWE_DxfField<R> (&rows)[N], E& e, Put put) {
    for (const RWE_DxfField<R>& f : rows) {
      if (f.InMore()) {
        // In the side record: its byte place there, marked by the top bit.
        const int last = f.type == RWE_FIELD_P3 ? f.code + 20 : f.code;
        for (int c = f.code; c <= last; c += 10) put.More(c, f.MorePlace(c));
      } else if (f.type == RWE_FIELD_REAL || f.type == RWE_FIELD_ANGLE) {
        put(f.code, f.RealOf(e));
      } else if (f.type == RWE_FIELD_P2 || f.type == RWE_FIELD_P3) {
        double* p = f.type == RWE_FIELD_P2 ? &(e.*f.p2).x : &f.Point3(e).x;
        put(f.code, p[0]), put(f.code + 10, p[1]);
        if (f.type == RWE_FIELD_P3) put(f.code + 20, p[2]);
      }
    }
  }
  // The places of a kind's rows and of the common reals.
  template <class Sink, class E, class R, size_t N>
  static EntityRealPlaces OfRows(const RWE_DxfField<R> (&rows)[N]) {
    return Of<Sink, E>([&rows](E& e, auto put) { PutRows(rows, e, put); });
  }
  static constexpr uint16_t kInMore = 0x8000;
  void Store(CRweEntity* entity, int code, double v) const {
    const uint16_t place = at[code];
    if (__builtin_expect(place & kInMore, 0))
      entity->SetMoreReal(place & ~kInMore, v);
    else
      std::memcpy(reinterpret_cast<char*>(entity) + place, &v, sizeof v);
  }
};

// The wants of a kind's rows, then the common groups'.
template <const auto& rows>
constexpr RWE_DXF_FAST WantOfRows(int code) {
  RWE_DXF_FAST w = RWE_DxfFastWant(rows, code);
  return w != RWE_FAST_NONE ? w : CommonSink::WantCommon(code);
}

struct LineSink : CommonSink {
  CRweLine* l;
  using Run = RWE_DxfRun<5, 330, 100, 8, 6, 62, 100, 10, 20, 30, 11, 21, 31>;
  static constexpr RWE_DXF_FAST Want(int code) { return WantOfRows<rwe_dxf_entities::kLine>(code); }
  static const EntityRealPlaces kReals;
  void Real(int code, double v) { kReals.Store(l, code, v); }
  void Int(int code, int32_t v) { CommonInt(code, v); }
  void Text(int code, const char* t, size_t n, __m128i head) { CommonText(code, t, n, head); }
};

struct CircleSink : CommonSink {
  CRweCircle* c;
  using Run = RWE_DxfRun<5, 330, 100, 8, 6, 62, 100, 10, 20, 30, 40>;
  static constexpr RWE_DXF_FAST Want(int code) { return WantOfRows<rwe_dxf_entities::kCircle>(code); }
  static const EntityRealPlaces kReals;
  void Real(int code, double v) { kReals.Store(c, code, v); }
  void Int(int code, int32_t v) { CommonInt(code, v); }
  void Text(int code, const char* t, size_t n, __m128i head) { CommonText(code, t, n, head); }
};

struct ArcSink : CommonSink {
  CRweArc* a;
  using Run = RWE_DxfRun<5, 330, 100, 8, 6, 62, 100, 10, 20, 30, 40, 100, 50, 51>;
  static constexpr RWE_DXF_FAST Want(int code) { return WantOfRows<rwe_dxf_entities::kArc>(code); }
  static const EntityRealPlaces kReals;
  static constexpr uint64_t kAngles = RWE_DxfAngleMask(rwe_dxf_entities::kArc);
  void Real(int code, double v) {
    if (code < 64 && (kAngles >> code & 1)) v = RWE_DegToRad(v);
    kReals.Store(a, code, v);
  }
  void Int(int code, int32_t v) { CommonInt(code, v); }
  void Text(int code, const char* t, size_t n, __m128i head) { CommonText(code, t, n, head); }
};

// TEXT alone (ATTDEF and ATTRIB read 73 and 74 otherwise).
struct TextSink : CommonSink {
  CRweText* t;
  using Run = RWE_DxfRun<5, 330, 100, 8, 6, 62, 100, 10, 20, 30, 40, 1, 50, 41, 51, 7, 71, 72, 11, 21, 31, 100, 73>;
  static constexpr RWE_DXF_FAST Want(int code) { return WantOfRows<rwe_dxf_entities::kText>(code); }
  static const EntityRealPlaces kReals;
  static constexpr uint64_t kAngles = RWE_DxfAngleMask(rwe_dxf_entities::kText);
  void Real(int code, double v) {
    if (code < 64 && (kAngles >> code & 1)) v = RWE_DegToRad(v);
    kReals.Store(t, code, v);
  }
  void Int(int code, int32_t v) {
    if (!RWE_DxfStoreInt<rwe_dxf_entities::kText>(*t, code, v)) CommonInt(code, v);
  }
  void Text(int code, const char* s, size_t n, __m128i head) {
    if (code == 1)
      t->text = CopyWindowText(s, n, head);
    else if (code == 7)
      t->style = StyleOf(s);
    else
      CommonText(code, s, n, head);
  }
};

const EntityRealPlaces LineSink::kReals = EntityRealPlaces::OfRows<LineSink, CRweLine>(rwe_dxf_entities::kLine);
const EntityRealPlaces CircleSink::kReals = EntityRealPlaces::OfRows<CircleSink, CRweCircle>(rwe_dxf_entities::kCircle);
const EntityRealPlaces ArcSink::kReals = EntityRealPlaces::OfRows<ArcSink, CRweArc>(rwe_dxf_entities::kArc);
const EntityRealPlaces TextSink::kReals = EntityRealPlaces::OfRows<TextSink, CRweText>(rwe_dxf_entities::kText);

// An entity of the common groups alone (a SEQEND, an ENDBLK).
struct CommonOnlySink : CommonSink {
  using Run = RWE_DxfRun<5, 330, 100, 8>;
  static constexpr RWE_DXF_FAST Want(int code) { return WantCommon(code, true); }
  void Real(int code, double v) { CommonReal(code, v); }
  void Int(int code, int32_t v) { CommonInt(code, v); }
  void Text(int code, const char* t, size_t n, __m128i head) { CommonText(code, t, n, head); }
};

}  // namespace

int32_t CRweEntity::ReadDxf() { return ReadGroups(this, NoOwn); }
int32_t CRweSeqend::ReadDxf() {
  CommonOnlySink sink{{this}};
  return ReadGroupsFast(this, sink, NoOwn);
}
int32_t CRweBlock::ReadDxf() { return ReadGroups(this, NoOwn); }
int32_t CRweEndblk::ReadDxf() {
  CommonOnlySink sink{{this}};
  return ReadGroupsFast(this, sink, NoOwn);
}
// The value of the group just read as text in the pool, as a group kept
// raw holds it (binary values formatted, chunks in hex).
static const char* RawValue(int code) {
  CRweBitReader& in = In();
  std::string text;
  RWE_DXF_VALUE k = RWE_DxfValueKind(code);
  if (in.IsBinary() && k == RWE_DXF_CHUNK) {
    int n = 0;
    const uint8_t* b = in.ReadChunk(&n);
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; b && i < n; ++i) text += kHex[b[i] >> 4], text += kHex[b[i] & 15];
  } else if (in.IsBinary() && k == RWE_DXF_REAL) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", in.ReadReal());
    text = buf;
  } else {
    const char* t = in.ReadValueText();
    text = t ? t : "";
  }
  const char* v = D()->CopyText(text.c_str());
  if (!v) throw CRweFailure(kRweOutOfMemory);
  return v;
}

// The groups of an entity kept as its file gave them. The entity's common
// groups (before its first subclass beyond AcDbEntity) fill its fields and
// are written by the common writer; extended data goes to its blocks; the
// reactor and extension-dictionary groups are dropped, since the objects
// they name are not kept.
static int ReadRawGroups(CRweEntity* e, CRweRawGroups& raw) {
  CRweBitReader& in = In();
  CRweDrawing* d = D();
  raw.version = int16_t(d->header.DXFVERSION);
  std::vector<int16_t> codes;
  std::vector<const char*> values;
  bool common = true;
  int code;
  while ((code = in.ReadGroupCode()) > 0) {
    if (code >= 1000) {
      CRweEntity::ReadDxfEed(code);
      continue;
    }
    if (code == 102) {
      // {NAME ... } with the group 102 "}" closing it.
      const char* t = in.ReadValueText();
      if (t && t[0] == '{') {
        while ((code = in.ReadGroupCode()) > 0) {
          const char* v = in.ReadValueText();
          if (code == 102 && v && v[0] == '}') break;
        }
        if (code <= 0) return code;
      }
      continue;
    }
    if (common) {
      if (code == 100) {
        const char* t = in.ReadValueText();
        if (t && std::strcmp(t, "AcDbEntity") == 0) continue;
        common = false;
        codes.push_back(int16_t(code));
        values.push_back(d->CopyText(t ? t : ""));
        if (!values.back()) throw CRweFailure(kRweOutOfMemory);
        continue;
      }
      if (code == 5 || code == 6 || code == 8 || code == 48 || code == 60 || code == 62 || code == 67 ||
          code == 330 || code == 370) {
        e->ReadDxfCommon(code);
        continue;
      }
    }
    codes.push_back(int16_t(code));
    values.push_back(RawValue(code));
  }
  raw.count = int32_t(codes.size());
  raw.codes = static_cast<int16_t*>(RWE_DxfAlloc(raw.count, sizeof(int16_t)));
  raw.values = static_cast<const char**>(RWE_DxfAlloc(raw.count, sizeof(const char*)));
  for (int32_t i = 0; i < raw.count; ++i) raw.codes[i] = codes[size_t(i)], raw.values[i] = values[size_t(i)];
  return code;
}

int RWE_DxfReadRawObject(CRweDrawing* d, const char* kind) {
  auto* o = static_cast<CRweRawObject*>(RWE_DxfAlloc(1, sizeof(CRweRawObject)));
  new (o) CRweRawObject;
  o->kind = d->CopyText(kind);
  if (!o->kind) throw CRweFailure(kRweOutOfMemory);
  // The handle and owner come as an entity's would; extended data of such
  // an object is not kept.
  CRweRawEntity scratch;
  CRweEedCursor& c = d->eedCursor;
  c.Reset(&scratch);
  int code = ReadRawGroups(&scratch, o->raw);
  c.Reset(nullptr);
  o->handle = scratch.handle;
  o->owner = scratch.owner;
  if (d->rawObjectsLast)
    d->rawObjectsLast->next = o;
  else
    d->rawObjects = o;
  d->rawObjectsLast = o;
  return code;
}

int32_t CRwe3dSolid::ReadDxf() { return ReadRawGroups(this, raw); }
int32_t CRweOle2Frame::ReadDxf() { return ReadRawGroups(this, raw); }

// The general loop's own groups: those the kind's rows take.
template <const auto& rows, class E>
auto OwnRows(E* e) {
  return [e](int c) { return RWE_DxfReadField(rows, *e, c); };
}

int32_t CRweLine::ReadDxf() {
  LineSink sink{{this}, this};
  return ReadGroupsFast(this, sink, OwnRows<rwe_dxf_entities::kLine>(this));
}

int32_t CRweCircle::ReadDxf() {
  CircleSink sink{{this}, this};
  return ReadGroupsFast(this, sink, OwnRows<rwe_dxf_entities::kCircle>(this));
}

int32_t CRweArc::ReadDxf() {
  ArcSink sink{{this}, this};
  return ReadGroupsFast(this, sink, OwnRows<rwe_dxf_entities::kArc>(this));
}

int32_t CRwePoint::ReadDxf() { return ReadGroups(this, OwnRows<rwe_dxf_entities::kPoint>(this)); }

int32_t CRweXline::ReadDxf() { return ReadGroups(this, OwnRows<rwe_dxf_entities::kXline>(this)); }

int32_t CRweEllipse::ReadDxf() { return ReadGroups(this, OwnRows<rwe_dxf_entities::kEllipse>(this)); }

int32_t CRweTrace::ReadDxf() { return ReadGroups(this, OwnRows<rwe_dxf_entities::kTrace>(this)); }
int32_t CRweSolid::ReadDxf() { return ReadGroups(this, OwnRows<rwe_dxf_entities::kTrace>(this)); }
int32_t CRwe3dFace::ReadDxf() {
  invisibleEdges = 0;
  return ReadGroups(this, OwnRows<rwe_dxf_entities::kFace>(this));
}

namespace {

// The handle of the first style record, as GetRecordHandle(0) answers it,
// without its call: every text asks it.
RWE_HANDLE FirstStyle() {
  const CRweSymbolTable& s = D()->styles;
  const CRweObject* r = s.count > 0 && s.records ? s.records[0] : nullptr;
  return r ? r->handle : 0;
}

}  // namespace

bool rwe_dxf_entities::ReadStyleName(CRweAttdef& t, int) {
  t.style = StyleOf(In().ReadValueText());
  return true;
}
bool rwe_dxf_entities::ReadStyleName(CRweMtext& t, int) {
  t.style = StyleOf(In().ReadValueText());
  return true;
}
bool rwe_dxf_entities::ReadBlockName(CRweInsert& t, int) {
  t.block = BlockOf(In().ReadValueText(), true);
  return true;
}

int32_t CRweText::ReadDxf() {
  CRweDrawing* d = D();
  if (d->styles.count == 0) {
    d->styles.handle = RWE_DxfNewHandle();
    d->header.STYLECTRL = d->styles.handle;
    StyleOf("STANDARD");
  }
  style = FirstStyle();
  TextSink sink{{this}, this};
  return ReadGroupsFast(this, sink, OwnRows<rwe_dxf_entities::kText>(this));
}
int32_t CRweAttdef::ReadDxf() {
  style = FirstStyle();
  return ReadGroups(this, OwnRows<rwe_dxf_entities::kAttdef>(this));
}
int32_t CRweAttrib::ReadDxf() {
  style = FirstStyle();
  return ReadGroups(this, OwnRows<rwe_dxf_entities::kAttrib>(this));
}

int32_t CRweShape::ReadDxf() {
  style = FirstStyle();
  return ReadGroups(this, OwnRows<rwe_dxf_entities::kShape>(this));
}

int32_t CRweMtext::ReadDxf() {
  style = FirstStyle();
  // The text is every group 3 in order and then the group 1.
  std::string chunks, last;
  bool any = false;
  int32_t code = ReadGroups(this, [&](int c) {
    if (c == 1 || c == 3) {
      const char* t = In().ReadValueText();
      (c == 1 ? last : chunks) += t ? t : "";
      if (c == 1) any = true;
      return true;
    }
    return RWE_DxfReadField(rwe_dxf_entities::kMtext, *this, c);
  });
  moreText = nullptr;
  if (any || !chunks.empty()) {
    text = D()->CopyText((chunks + last).c_str());
    if (!text) throw CRweFailure(kRweOutOfMemory);
  }
  return code;
}

// Links an entity read inside an INSERT or POLYLINE: new handle when the
// file's handles do not count, "ByLayer" linetype when none was given.
static void FixUp(CRweEntity* e) {
  if (NeedsNewHandle()) e->handle = RWE_DxfNewHandle();
  if (e->ltype == 0) e->ltype = RWE_DxfByLayerHandle();
}

int32_t CRweInsert::ReadDxf() {
  int code = ReadGroups(this, OwnRows<rwe_dxf_entities::kInsert>(this));
  if (code != 0 || !attribsFollow) return code;
  // The attributes follow; the value of each group 0 says whether one does.
  const char* v = In().ReadValueText();
  CRweAttrib* prev = nullptr;
  while (v && RWE_StrCmpNoCase(v, "ATTRIB") == 0) {
    CRweAttrib* a = new CRweAttrib;
    if (!a) throw CRweFailure(kRweOutOfMemory);
    D()->eedCursor.Reset(a);
    code = a->ReadDxf();
    FixUp(a);
    a->linked = 1;
    if (prev)
      prev->next = a;
    else {
      attribs = a;
      firstAttrib = a->handle;
    }
    lastAttrib = a->handle;
    prev = a;
    if (code != 0) return code;
    v = In().ReadValueText();
  }
  if (v && RWE_StrCmpNoCase(v, "SEQEND") == 0) {
    CRweSeqend* s = new CRweSeqend;
    if (!s) throw CRweFailure(kRweOutOfMemory);
    D()->eedCursor.Reset(s);
    code = s->ReadDxf();
    FixUp(s);
    seqend = s;
    seqendHandle = s->handle;
    return code;
  }
  // The value names the next entity: the caller reads it again.
  if (!v) return -1;
  In().PushBackValue(v);
  return 0;
}

bool rwe_dxf_entities::ReadDimBlock(CRweDimension& t, int) {
  t.block = BlockOf(In().ReadValueText(), false);
  return true;
}
bool rwe_dxf_entities::ReadDimStyleName(CRweDimension& t, int) {
  t.dimStyle = DimStyleOf(In().ReadValueText());
  return true;
}
// The kind is in the low bits; 32 (a block of its own), 64 (an ordinate's X
// type) and 128 (a moved text) are flags. The subclass markers say nothing
// of the kind: a rotated dimension has both AcDbAlignedDimension and
// AcDbRotatedDimension.
bool rwe_dxf_entities::ReadDimKind(CRweDimension& t, int) {
  int v = In().ReadShort();
  switch (v & 15) {
    case 1: t.kind = RWE_DIM_ALIGNED; break;
    case 2: t.kind = RWE_DIM_ANGULAR2L; break;
    case 3: t.kind = RWE_DIM_DIAMETER; break;
    case 4: t.kind = RWE_DIM_RADIUS; break;
    case 5: t.kind = RWE_DIM_ANGULAR3P; break;
    case 6:
      t.kind = RWE_DIM_ORDINATE;
      t.ordinateFlags[1] = (v & 64) ? 1 : 0;
      break;
    default: t.kind = RWE_DIM_LINEAR; break;
  }
  return true;
}

int32_t CRweDimension::ReadDxf() {
  // Without a group 70 a dimension is of kind 0, a rotated one.
  kind = RWE_DIM_LINEAR;
  xScale = yScale = zScale = 1.0;
  rotation = 0.0;
  textOverride = nullptr;
  return ReadGroups(this, OwnRows<rwe_dxf_entities::kDimension>(this));
}

bool rwe_dxf_entities::ReadDimStyleName(CRweTolerance& t, int) {
  t.dimStyle = DimStyleOf(In().ReadValueText());
  return true;
}

int32_t CRweTolerance::ReadDxf() { return ReadGroups(this, OwnRows<rwe_dxf_entities::kTolerance>(this)); }

bool rwe_dxf_entities::ReadDimStyleName(CRweLeader& t, int) {
  t.dimStyle = DimStyleOf(In().ReadValueText());
  return true;
}

int32_t CRweLeader::ReadDxf() {
  int index = 0;
  return ReadGroups(this, [this, &index](int c) {
    CRweBitReader& in = In();
    switch (c) {
      case 76:
        vertexCount = RWE_DxfCheckCount(in.ReadShort(), 12);
        vertices = static_cast<CRweVector3*>(RWE_DxfAlloc(vertexCount, sizeof(CRweVector3)));
        index = 0;
        return true;
      case 10:
      case 20:
      case 30: NextPt(vertices, vertexCount, index, c, 10, in.ReadReal()); return true;
      default: return RWE_DxfReadField(rwe_dxf_entities::kLeader, *this, c);
    }
  });
}

int32_t CRweViewport::ReadDxf() { return ReadGroups(this, OwnRows<rwe_dxf_entities::kViewport>(this)); }

namespace {
// A vertex begun as a new one of its polyline's kind of vertex: every field
// stored as a constant, not copied from a vertex made before (whose fields
// the compiler stores anew and then loads whole, stalling each copy).
inline void BeginVertex(CRweVertex* x, int16_t kind) {
  *x = CRweVertex();
  x->kind = kind;
}

// Where each real the vertex sink wants goes in the vertex: one store through
// a table, not a branch for each code (a real of 50 is turned first).
struct RealPlaces {
  uint8_t at[51] = {};
  constexpr RealPlaces() {
    at[10] = offsetof(CRweVertex, location.x);
    at[20] = offsetof(CRweVertex, location.y);
    at[30] = offsetof(CRweVertex, location.z);
    at[40] = offsetof(CRweVertex, startWidth);
    at[41] = offsetof(CRweVertex, endWidth);
    at[42] = offsetof(CRweVertex, bulge);
    at[50] = offsetof(CRweVertex, tangent);
  }
};
constexpr RealPlaces kRealPlaces{};

// A vertex's plain groups straight from the window, read into the same
// fields as the general loop below reads them; its common groups (which
// the polyline's stand for) passed over.
struct VertexSink {
  CRweVertex* x;  // the vertex being read
  bool face;      // of a polyface mesh
  // The polyline's vertex loop, which the entity loop goes on with at the
  // next VERTEX (NextVertex) when nothing of the vertex read is left to it;
  // the polyline's loop keeps its count and room here, so that the entity
  // loop reaches them without a pointer each.
  std::vector<CRweVertex>* vertices;  // the scratch and its room
  CRweVertex* room;
  size_t roomSize;
  size_t gathered;
  int16_t kind;  // of each vertex (BeginVertex)
  bool newHandles;
  // Set by the polyline's loop before each entity loop: no extended data
  // and no kept group wait for the vertex being read.
  bool plain;
  // While every vertex read has nothing but its location and handle (as
  // most have), each is begun with those two alone and the rest of its
  // fields are left unwritten: packing then reads the locations and handles
  // alone. Widen gives every vertex read its usual fields once some vertex
  // needs another (a group other than those two, or a value other than the
  // usual one), before that vertex's field is stored.
  bool bare = true;
  static constexpr bool kTakesVertices = true;
  // The drawing whose seed gives and passes the vertices' handles, outside
  // a part reader (which refuses new handles): both without the reader's
  // look-ups for each vertex.
  CRweDrawing* drawing = nullptr;
  RWE_HANDLE NewVertexHandle() {
    if (!drawing) return RWE_DxfNewVertexHandle();
    const RWE_HANDLE h = drawing->TakeHandle();
    if (!h) throw CRweFailure(kRweOutOfMemory);
    return h;
  }
  void PassHandle(RWE_HANDLE h) {
    if (drawing)
      drawing->PassHandle(h);
    else
      RWE_DxfPassHandle(h);
  }
  void Begin(CRweVertex* v) {
    if (bare) {
      v->handle = 0;
      v->location = CRweVector3();
    } else {
      BeginVertex(v, kind);
    }
  }
  __attribute__((noinline)) void Widen() {
    for (size_t i = 0; i < gathered; ++i) {
      CRweVertex& v = room[i];
      const RWE_HANDLE h = v.handle;
      const CRweVector3 at = v.location;
      BeginVertex(&v, kind);
      v.handle = h;
      v.location = at;
    }
    bare = false;
  }
  // Ends the vertex read as the vertex loop ends it and begins the next;
  // false (nothing done) while extended data or kept groups wait for it.
  __attribute__((always_inline)) bool NextVertex() {
    if (!plain) return false;
    if (newHandles) x->handle = NewVertexHandle();
    if (gathered == roomSize) {
      vertices->resize(2 * roomSize);
      room = vertices->data();
      roomSize = vertices->size();
    }
    x = &room[gathered++];
    Begin(x);
    return true;
  }
  static constexpr RWE_DXF_FAST Want(int code) {
    switch (code) {
      case 5: return RWE_FAST_HANDLE;
      case 8: case 100: case 330: return RWE_FAST_SKIP;  // the polyline's stand for them
      case 10: case 20: case 30: case 40: case 41: case 42: case 50: return RWE_FAST_REAL;
      case 70: case 71: case 72: case 73: case 74: return RWE_FAST_SHORT;
      default: return RWE_FAST_NONE;
    }
  }
  void Handle(int code, uint64_t v) {
    if (code != 5) return;
    x->handle = v;
    PassHandle(v);
  }
  void Text(int, const char*, size_t, __m128i) {}
  void Real(int code, double v) {
    if (code == 50) v = RWE_DegToRad(v);
    if (code >= 40 && bare) {
      // A width, bulge or tangent of 0.0 is the usual one (-0.0 is kept
      // where some vertex makes the column).
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof v);
      if (!bits) return;
      Widen();
    }
    std::memcpy(reinterpret_cast<char*>(x) + kRealPlaces.at[code], &v, sizeof v);
  }
  void Int(int code, int32_t v) {
    if (code != 70) {
      if (bare) Widen();
      x->faceIndex[code - 71] = int16_t(v);
    } else if (face && v == 128) {
      if (bare) Widen();
      x->kind = 4;
    } else {
      const int16_t f = face ? int16_t(v) : int16_t(int8_t(v & 0xFF));
      if (bare) {
        if (!f) return;
        Widen();
      }
      x->flags = f;
    }
  }
};

// The usual runs of a vertex's groups: an R12 file's have no owner or
// subclass markers and seldom widths or a tangent (which the loop then
// takes), so that its run compares none of those codes.
using VertexRunR12 = RWE_DxfRun<5, 8, 10, 20, 30, 42, 70>;
using VertexRun = RWE_DxfRun<5, 330, 100, 8, 100, 100, 10, 20, 30, 40, 41, 42, 50, 70>;
template <class VertexRunOf>
struct VertexSinkOf : VertexSink {
  using Run = VertexRunOf;
};

// The groups of a SEQEND as writers give them (its handle, owner, layer and
// subclass markers), taken with no entity: ended when they were all it had.
struct SeqendSink {
  static constexpr bool kTakesVertices = false;
  using Run = RWE_DxfRun<5, 330, 100, 8>;
  RWE_HANDLE handle = 0, owner = 0, layer = 0;
  // As CommonOnlySink takes them.
  static constexpr RWE_DXF_FAST Want(int code) {
    switch (code) {
      case 5: case 330: return RWE_FAST_HANDLE;
      case 8: return RWE_FAST_TEXT;
      case 100: return RWE_FAST_SKIP;
      default: return RWE_FAST_NONE;
    }
  }
  void Handle(int code, uint64_t v) {
    if (code == 5) {
      handle = v;
      EnterEntityHandle(v);
    } else {
      owner = v;
    }
  }
  void Text(int, const char* t, size_t n, __m128i head) { layer = LayerOfWindowText(t, n, head); }
  void Real(int, double) {}
  void Int(int, int32_t) {}
};

// The groups of a vertex that its polyline's stand for: the common groups
// of an entity (a vertex is written with its polyline's, but for its colour
// and linetype, which the vertex loop keeps) and the subclass markers and group brackets
// every writer gives anew.
bool IsVertexCommonGroup(int code) {
  switch (code) {
    case 8: case 38: case 39: case 48: case 60: case 67:
    case 100: case 102: case 210: case 220: case 230: case 284: case 330:
    case 347: case 360: case 370: case 390: case 420: case 430: case 440:
      return true;
    default:
      return false;
  }
}
}  // namespace

namespace {
// R12 vertices of the shape writers give them: "5 (unless the file has no
// handles), 8, 10, 20, then 30 and 70 or not", ending at the group 0 of
// the next entity. Each is read by
// one straight path, whole or not at all: its values into locals, stored
// (as the vertex sink stores them) only once the group 0 after it is seen;
// the next VERTEX goes on here as in the entity loop (NextVertex). A
// vertex of any other shape or form (a CR LF line, a flag, a value in
// another form, a group near the window's end) is left where it starts
// to the entity loop.
struct PlainR12Vertices {
  VertexSink& sink;
  // The polyline's layer name as read (its first 16 bytes and its length;
  // 0 when its layer comes from no name of at most 15 bytes): a plain
  // SEQEND of that name after the last vertex is read here too (its
  // handle out), the group 0 after it ending the path.
  __m128i layerName;
  size_t layerLength;
  bool seqendRead = false;
  bool seqendHandled = false;  // it had a handle
  uint64_t seqendHandle = 0;
};

// The vertices from base + cursor on (kForm 0 ASCII, 2 binary of one-byte
// codes): true when a vertex ended on a group 0 that no VERTEX follows
// (cursor after its code), false when the vertex at the cursor is left.
// kHandled: the vertices have handles (as the first one shows); one of
// the other kind is left to the entity loop.
template <int kForm, bool kHandled>
bool ReadPlainR12Vertices(uint8_t* base, uint32_t& cursor, uint32_t filled, PlainR12Vertices& plain) {
  using namespace rwe_dxf_fast;
  constexpr bool binary = kForm != 0;
  // Every group starts at least the entity loop's room before the filled
  // end (no parse below reads further from its start), and an ASCII real
  // has its 16 bytes before it (FastRealBack).
  const uint8_t* const lim = base + (filled - CRweBitReader::kGroupRoom);
  uint8_t* p = base + cursor;
  VertexSink& sink = plain.sink;
  if (!binary && cursor < 16) return false;
  // The code at q, moved past when it is c; codeIn for a group that lies
  // before lim (see the vertex's room below).
  auto codeIn = [](uint8_t*& q, int c) __attribute__((always_inline)) {
    if constexpr (binary) {
      if (*q != c) return false;
      q += 1;
    } else {
      uint32_t w;
      std::memcpy(&w, q, 4);
      if (w != RWE_DxfCodeLineSlots::Line(c)) return false;
      q += 4;
    }
    return true;
  };
  auto code = [lim, codeIn](uint8_t*& q, int c) __attribute__((always_inline)) { return q <= lim && codeIn(q, c); };
  // The groups of a vertex up to its flags (a handle, a layer, three reals
  // and the flags' code), each of at most kRweDxfRunGroupBytes, lie before
  // lim when the first does that far before it: their codes are not
  // tested one by one. The flags' value (any count of blanks) is, and
  // what follows it.
  constexpr uint32_t kVertexRoom = 5 * kRweDxfRunGroupBytes;
  // A real as the entity loop reads it.
  auto real = [](uint8_t*& q, double* v) __attribute__((always_inline)) {
    if constexpr (binary) {
      uint64_t bits;
      std::memcpy(&bits, q, 8);
      q += 8;
      if (__builtin_expect(bits << 1 >= 0xFFE0000000000000ULL, 0)) bits = 0;  // not finite: 0
      std::memcpy(v, &bits, 8);
    } else {
      uint32_t w;
      std::memcpy(&w, q, 4);
      if (w == ('0' | '.' << 8 | '0' << 16 | '\n' << 24)) {
        *v = 0.0;
        q += 4;
        return true;
      }
      const uint8_t* r = q;
      if (!FastRealBack(r, v)) return false;
      q = const_cast<uint8_t*>(r);
    }
    return true;
  };
  for (;;) {
    if (!sink.bare || !sink.plain || p + kVertexRoom > lim) break;
    uint8_t* q = p;
    // No handle in a file written without them.
    uint64_t handle = 0;
    const uint8_t* r = q;
    if (kHandled) {
      if (!codeIn(q, 5)) break;
      r = q;
      if (!FastHex(r, &handle, binary)) break;
      q = const_cast<uint8_t*>(r);
    }
    // The layer: the polyline's stands for it (passed over as the sink
    // passes it, its line end within 32 bytes).
    if (!codeIn(q, 8)) break;
    {
      const __m128i t = _mm_set1_epi8(binary ? 0 : '\n');
      unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), t)));
      // Nearly always the polyline's own layer: read on after a name of its
      // length at once (the line end found there only confirms it), so
      // that the next group need not wait for the search.
      const size_t n = plain.layerLength;
      if (__builtin_expect(n < 16 && (m & ((2u << n) - 1)) == (1u << n), 1)) {
        q += n + 1;
      } else {
        if (!m) {
          m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16)), t)))
              << 16;
          if (!m) break;
        }
        q += __builtin_ctz(m) + 1;
      }
    }
    CRweVector3 at;
    if (!codeIn(q, 10) || !real(q, &at.x) || !codeIn(q, 20) || !real(q, &at.y)) break;
    at.z = 0.0;
    if (codeIn(q, 30) && !real(q, &at.z)) break;
    if (codeIn(q, 70)) {
      // Only the usual flags (none): any other widens the vertices.
      int16_t f;
      if constexpr (binary) {
        std::memcpy(&f, q, 2);
        q += 2;
      } else {
        const uint8_t* s = q;
        int64_t i;
        if (!FastInt(s, &i)) break;
        q = const_cast<uint8_t*>(s);
        f = int16_t(i);
      }
      if (!sink.face) f = int16_t(int8_t(f & 0xFF));
      if (f) break;
    }
    if (!code(q, 0)) break;
    // The vertex whole: stored as the sink stores its groups.
    CRweVertex* x = sink.x;
    if (kHandled) {
      x->handle = handle;
      sink.PassHandle(handle);
    }
    x->location = at;
    if (std::memcmp(q, binary ? "VERTEX\0" : "VERTEX\n", 7) == 0 && sink.NextVertex()) {
      p = q + 7;
      continue;
    }
    cursor = uint32_t(q - base);
    // A SEQEND of a handle and the polyline's layer name alone.
    uint8_t* e = q + 7;
    uint64_t seqendHandle = 0;
    if (plain.layerLength - 1 < 15 && std::memcmp(q, binary ? "SEQEND\0" : "SEQEND\n", 7) == 0) {
      const bool seqendHandled = code(e, 5);
      r = e;
      if ((!seqendHandled || FastHex(r, &seqendHandle, binary)) && code(e = const_cast<uint8_t*>(r), 8)) {
        const __m128i name = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e));
        const unsigned end = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(name, _mm_set1_epi8(binary ? 0 : '\n'))));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(name, plain.layerName)));
        const unsigned n = unsigned(plain.layerLength);
        if (end && unsigned(__builtin_ctz(end)) == n && (~same & ((1u << n) - 1)) == 0) {
          e += n + 1;
          if (code(e, 0)) {
            plain.seqendRead = true;
            plain.seqendHandled = seqendHandled;
            plain.seqendHandle = seqendHandle;
            cursor = uint32_t(e - base);
          }
        }
      }
    }
    return true;
  }
  cursor = uint32_t(p - base);
  return false;
}
}  // namespace

// The straight path of R12 vertices: the entity readers' loop of their
// sink (with the same conditions on the window), which takes no group of
// its own but a vertex whole.
template <>
bool CRweBitReader::FastGroups<PlainR12Vertices>(PlainR12Vertices& v) {
  if (generalOnly || pushed_ || !window_ || filled_ < kGroupRoom) return false;
  // (A vertex's first group starts where the path may read it.)
  if (cursor_ + kGroupRoom > filled_) return false;
  bool ended;
  const uint8_t* p = window_ + cursor_;
  if (!binary_)
    ended = std::memcmp(p, "  5\n", 4) == 0 ? ReadPlainR12Vertices<0, true>(window_, cursor_, filled_, v)
                                             : ReadPlainR12Vertices<0, false>(window_, cursor_, filled_, v);
  else if (codeWidth_ == 1)
    ended = *p == 5 ? ReadPlainR12Vertices<2, true>(window_, cursor_, filled_, v)
                    : ReadPlainR12Vertices<2, false>(window_, cursor_, filled_, v);
  else
    return false;
  if (ended) {
    code_ = 0;
    kind_ = RWE_DxfKindOf(0);
  }
  return ended;
}

int32_t CRwePolyline::ReadDxf() {
  flags = curveType = mCount = nCount = mDensity = nDensity = 0;
  startWidth = endWidth = 0.0;
  // The head's plain groups straight from the window, into the fields the
  // general loop below reads them into.
  struct HeadSink : CommonSink {
    CRwePolyline* pl;
    using Run [[maybe_unused]] = RWE_DxfRun<5, 330, 100, 8, 6, 62, 100, 66, 10, 20, 30, 70, 40, 41>;
    static constexpr RWE_DXF_FAST Want(int code) { return WantOfRows<rwe_dxf_entities::kPolyline>(code); }
    void Real(int code, double v) {
      if (!RWE_DxfStoreReal<rwe_dxf_entities::kPolyline>(*pl, code, v)) CommonReal(code, v);
    }
    void Int(int code, int32_t v) {
      if (!RWE_DxfStoreInt<rwe_dxf_entities::kPolyline>(*pl, code, v)) CommonInt(code, v);
    }
    // The layer's name as read and the layer it gave (see PlainR12Vertices).
    __m128i layerName = _mm_setzero_si128();
    size_t layerLength = 0;
    RWE_HANDLE layerOfName = 0;
    void Text(int code, const char* t, size_t n, __m128i head) {
      CommonText(code, t, n, head);
      if (code == 8) layerName = head, layerLength = n, layerOfName = pl->layer;
    }
  };
  HeadSink head{{this}, this};
  int code = ReadGroupsFast(this, head, OwnRows<rwe_dxf_entities::kPolyline>(this));
  // A 3-D polyline keeps its own kind; only a polygon mesh is a mesh.
  if (flags & 8)
    kind = RWE_PLINE_3D;
  else if (flags & 16)
    kind = RWE_PLINE_MESH;
  else if (flags & 64)
    kind = RWE_PLINE_FACE;
  else
    kind = RWE_PLINE_2D;
  if (code != 0) return code;
  // The vertices are gathered unpacked and packed into the polyline's store
  // at the end, in arrays of their number. The scratch also holds what few
  // vertices carry: extended data (through the drawing's cursor, into a
  // holder entity) and groups the engine does not decode; kept for the
  // next polyline, so that none is made (or cleared) for one without them.
  // All in one thread-local of the library's static block (as the pool
  // cursor), found without a call of the dynamic look-up.
  struct Scratch {
    std::vector<CRweVertex> vertices;
    std::vector<CRweVertexExtra> extras;
    CRweEntity holder;
    std::vector<int16_t> rawCodes;
    std::vector<const char*> rawValues;
  };
  static thread_local Scratch scratch __attribute__((tls_model("initial-exec")));
  Scratch& own = scratch;
  std::vector<CRweVertex>& vertices = own.vertices;
  std::vector<CRweVertexExtra>& extras = own.extras;
  extras.clear();
  // The vertices go into the scratch's room, grown by doubling: each is
  // begun in place (BeginVertex), with no look-up of the scratch.
  if (vertices.size() < 16) vertices.resize(16);
  const bool newHandles = NeedsNewHandle();
  const int16_t vertexKind = kind == RWE_PLINE_2D ? 1 : kind == RWE_PLINE_FACE ? 3 : 2;
  const char* v = In().ReadValueText();
  // The name as writers give it first (byte by byte up to its end, no
  // call); other cases by the slower compare.
  auto exactly = [](const char* t, const auto& name) {
    return t && SameName(t, name, std::make_index_sequence<sizeof name>());
  };
  auto named = [exactly](const char* t, const auto& name) {
    return exactly(t, name) || (t && RWE_StrCmpNoCase(t, name) == 0);
  };
  // A plain SEQEND read with the vertices (see PlainR12Vertices).
  bool seqendRead = false, seqendHandled = false;
  uint64_t seqendHandle = 0;
  // The vertices, by the sink of the file's release; the packing's bare
  // case out (see VertexSink).
  auto gather = [&](auto& sink, bool straight) {
    if (!g_rweDxfPart) sink.drawing = D();
    CRweVertex*& vertexRoom = sink.room;
    size_t &vertexRoomSize = sink.roomSize, &gathered = sink.gathered;
    CRweEntity& holder = own.holder;
    std::vector<int16_t>& rawCodes = own.rawCodes;
    std::vector<const char*>& rawValues = own.rawValues;
    // (The SEQEND that ends the run, as writers give it, is no vertex in
    // any case.)
    while (!exactly(v, "SEQEND") && named(v, "VERTEX")) {
      if (gathered == vertexRoomSize) {
        vertices.resize(2 * vertexRoomSize);
        vertexRoom = vertices.data();
        vertexRoomSize = vertices.size();
      }
      CRweVertex* x = &vertexRoom[gathered++];
      sink.Begin(x);
      holder.eed = nullptr;
      bool eedSeen = false;
      bool rawSeen = false;
      CRweBitReader& in = In();
      sink.x = x;
      for (;;) {
        sink.plain = !eedSeen && !holder.eed && !rawSeen;
        // The straight path first (at a vertex's start), until the first
        // vertex it leaves: the entity loop takes the rest of the polyline.
        PlainR12Vertices plainVertices{sink, head.layerName, layer == head.layerOfName ? head.layerLength : 0};
        bool ended = straight && in.FastGroups(plainVertices);
        straight = false;
        if (plainVertices.seqendRead)
          seqendRead = true, seqendHandled = plainVertices.seqendHandled, seqendHandle = plainVertices.seqendHandle;
        if (!ended) ended = in.FastGroups(sink);
        x = sink.x;  // either loop may have gone on to later vertices
        if (ended) {
          code = 0;
          break;
        }
        if ((code = in.ReadGroupCode()) <= 0) break;
        if (sink.bare) sink.Widen();  // every group here is stored as before
        switch (code) {
          case 5:
            x->handle = in.ReadHandle();
            RWE_DxfPassHandle(x->handle);
            break;
          case 70: {
            int16_t f = in.ReadShort();
            if (kind == RWE_PLINE_FACE && f == 128)
              x->kind = 4;
            else
              x->flags = kind == RWE_PLINE_FACE ? f : int16_t(int8_t(f & 0xFF));
            break;
          }
          case 71:
          case 72:
          case 73:
          case 74: x->faceIndex[code - 71] = in.ReadShort(); break;
          case 62: {
            // A colour or linetype of the vertex's own; the polyline's is
            // kept once.
            const int16_t c = in.ReadShort();
            if (c != color) x->color = c;
            break;
          }
          case 6: {
            const RWE_HANDLE h = LtypeOf(in.ReadValueText());
            if (h != ltype) x->ltype = h;
            break;
          }
          default:
            if (RWE_DxfReadField(rwe_dxf_entities::kVertex2d, *x, code)) break;
            if (code >= 1000) {
              if (g_rweDxfPart) throw CRweDxfPartRefused();  // the drawing's cursor
              if (!eedSeen) D()->eedCursor.Reset(&holder);
              eedSeen = true;
              CRweEntity::ReadDxfEed(code);
            } else if (IsVertexCommonGroup(code)) {
              // A vertex is written with its polyline's common groups.
              in.SkipGroupValue();
            } else {
              if (!rawSeen) rawCodes.clear(), rawValues.clear();
              rawSeen = true;
              rawCodes.push_back(int16_t(code));
              rawValues.push_back(RawValue(code));
            }
            break;
        }
      }
      if (newHandles) x->handle = sink.NewVertexHandle();
      if (holder.eed || rawSeen) {
        if (g_rweDxfPart) throw CRweDxfPartRefused();
        CRweVertexExtra e;
        e.index = int32_t(gathered - 1);
        e.eed = holder.eed;
        e.raw.version = int16_t(D()->header.DXFVERSION);
        e.raw.count = rawSeen ? int32_t(rawCodes.size()) : 0;
        e.raw.codes = Array<int16_t>(e.raw.count);
        e.raw.values = Array<const char*>(e.raw.count);
        for (int32_t i = 0; i < e.raw.count; ++i) e.raw.codes[i] = rawCodes[size_t(i)], e.raw.values[i] = rawValues[size_t(i)];
        extras.push_back(e);
      }
      if (eedSeen) D()->eedCursor.Reset(nullptr);
      if (code != 0 || seqendRead) break;
      v = In().ReadValueText();
    }
    if (!SetVertices(vertexRoom, int32_t(gathered), sink.bare)) throw CRweFailure(kRweOutOfMemory);
  };
  if (D()->header.DXFVERSION == 12) {
    VertexSinkOf<VertexRunR12> sink{{nullptr, kind == RWE_PLINE_FACE, &vertices, vertices.data(), vertices.size(), 0,
                                     vertexKind, newHandles, true}};
    gather(sink, true);
  } else {
    VertexSinkOf<VertexRun> sink{{nullptr, kind == RWE_PLINE_FACE, &vertices, vertices.data(), vertices.size(), 0,
                                  vertexKind, newHandles, true}};
    gather(sink, false);
  }
  for (const CRweVertexExtra& e : extras)
    if (!AddExtra(e)) throw CRweFailure(kRweOutOfMemory);
  if (code != 0) return code;
  if (seqendRead) {
    // As its groups are read below: its handle entered, a new one taken.
    if (seqendHandled) EnterEntityHandle(seqendHandle);
    if (NeedsNewHandle()) seqendHandle = NewSeqendHandle();
    if (!g_rweDxfPart) D()->eedCursor.Reset(nullptr);
    plainSeqend = seqendHandle;
    return 0;
  }
  if (named(v, "SEQEND")) {
    // Its plain groups first, with no entity made: a plain one is kept as
    // its handle alone. Any other is read into an entity on the stack, on
    // from the first group the sink left.
    SeqendSink plain;
    const bool ended = In().FastGroups(plain);
    if (ended && NeedsNewHandle()) plain.handle = NewSeqendHandle();
    if (ended && IsPlainSeqendOf(plain.layer, plain.owner)) {
      if (!g_rweDxfPart) D()->eedCursor.Reset(nullptr);
      plainSeqend = plain.handle;
      return 0;
    }
    CRweSeqend s;
    // (A part reader refuses extended data, which alone uses the drawing's
    // cursor.)
    if (!g_rweDxfPart) D()->eedCursor.Reset(&s);  // as for an entity of no handle yet
    s.handle = plain.handle;
    s.owner = plain.owner;
    s.layer = plain.layer;
    code = 0;
    if (!ended) {
      code = s.ReadDxf();
      if (NeedsNewHandle()) s.handle = NewSeqendHandle();
    }
    if (!g_rweDxfPart) D()->eedCursor.Reset(nullptr);
    if (IsPlainSeqend(s)) {
      plainSeqend = s.handle;
      return code;
    }
    if (g_rweDxfPart) throw CRweDxfPartRefused();  // kept as an entity of its own
    auto* kept = new CRweSeqend(s);
    if (!kept) throw CRweFailure(kRweOutOfMemory);
    seqend = kept;
    return code;
  }
  if (!v) return -1;
  In().PushBackValue(v);
  return 0;
}

int32_t CRweLwpolyline::ReadDxf() {
  flags = 0;
  constWidth = 0.0;
  int index = -1;
  // The bulge and width arrays are made at their first group: most
  // polylines have neither, and a missing array reads as zeros.
  bool widthsAllowed = false;
  auto count = [this, &index, &widthsAllowed](int32_t v) {
    int n = RWE_DxfCheckCount(v, 8);
    vertexCount = n;
    vertices = static_cast<CRweVector2*>(RWE_DxfAlloc(n, sizeof(CRweVector2)));
    bulges = startWidths = endWidths = nullptr;
    bulgeCount = widthCount = 0;
    widthsAllowed = constWidth == 0.0;
    index = -1;
  };
  auto x = [this, &index](double v) {
    ++index;
    if (index < vertexCount) vertices[index].x = v;
  };
  auto y = [this, &index](double v) {
    if (index >= 0 && index < vertexCount) vertices[index].y = v;
  };
  // Counts, flags, vertices and the constant width straight from the
  // window; widths and bulges by the general loop.
  struct Sink : CommonSink {
    CRweLwpolyline* pl;
    using Run [[maybe_unused]] = RWE_DxfRun<5, 330, 100, 8, 6, 62, 100, 90, 70, 43, 38, 39>;
    using Repeat [[maybe_unused]] = RWE_DxfRun<10, 20>;
    decltype(count)& onCount;
    decltype(x)& onX;
    decltype(y)& onY;
    static constexpr RWE_DXF_FAST Want(int code) {
      switch (code) {
        case 10: case 20: case 43: return RWE_FAST_REAL;
        case 70: return RWE_FAST_SHORT;
        case 90: return RWE_FAST_LONG;
        default: return WantCommon(code);
      }
    }
    void Real(int code, double v) {
      switch (code) {
        case 10: onX(v); break;
        case 20: onY(v); break;
        case 43: pl->constWidth = v; break;
        default: CommonReal(code, v);
      }
    }
    void Int(int code, int32_t v) {
      switch (code) {
        case 90: onCount(v); break;
        case 70: pl->flags = int16_t(v) & 0xFF; break;
        default: CommonInt(code, v);
      }
    }
    void Text(int code, const char* t, size_t n, __m128i head) { CommonText(code, t, n, head); }
  } sink{{this}, this, count, x, y};
  return ReadGroupsFast(this, sink, [&](int c) {
    CRweBitReader& in = In();
    switch (c) {
      case 90: count(in.ReadLong()); return true;
      case 10: x(in.ReadReal()); return true;
      case 20: y(in.ReadReal()); return true;
      case 40:
      case 41: {
        double v = in.ReadReal();
        if (index >= 0 && index < vertexCount && widthsAllowed) {
          if (!startWidths) {
            startWidths = static_cast<double*>(RWE_DxfAlloc(vertexCount, sizeof(double)));
            endWidths = static_cast<double*>(RWE_DxfAlloc(vertexCount, sizeof(double)));
          }
          (c == 40 ? startWidths : endWidths)[index] = v;
          widthCount = vertexCount;
        }
        return true;
      }
      case 42: {
        double v = in.ReadReal();
        if (index >= 0 && index < vertexCount) {
          if (!bulges) bulges = static_cast<double*>(RWE_DxfAlloc(vertexCount, sizeof(double)));
          bulges[index] = v;
          bulgeCount = vertexCount;
        }
        return true;
      }
      default: return RWE_DxfReadField(rwe_dxf_entities::kLwpolyline, *this, c);
    }
  });
}

int32_t CRweSpline::ReadDxf() {
  ctrlTolerance = 1e-7;
  fitTolerance = 1e-10;
  splineFlags = 0;
  int ki = 0, wi = 0, ci = 0, fi = 0;
  int code = ReadGroups(this, [&](int c) {
    CRweBitReader& in = In();
    switch (c) {
      case 72:
        knotCount = RWE_DxfCheckCount(in.ReadShort(), 4);
        knots = static_cast<double*>(RWE_DxfAlloc(knotCount, sizeof(double)));
        return true;
      case 73:
        ctrlCount = RWE_DxfCheckCount(in.ReadShort(), 12);
        ctrlPoints = static_cast<CRweVector3*>(RWE_DxfAlloc(ctrlCount, sizeof(CRweVector3)));
        weights = static_cast<double*>(RWE_DxfAlloc(ctrlCount, sizeof(double)));
        for (int i = 0; i < ctrlCount; ++i) weights[i] = 1.0;
        return true;
      case 74:
        fitCount = RWE_DxfCheckCount(in.ReadShort(), 12);
        fitPoints = static_cast<CRweVector3*>(RWE_DxfAlloc(fitCount, sizeof(CRweVector3)));
        return true;
      case 40: {
        double v = in.ReadReal();
        if (ki < knotCount) knots[ki++] = v;
        return true;
      }
      case 41: {
        double v = in.ReadReal();
        if (wi < ctrlCount) weights[wi++] = v;
        return true;
      }
      case 10:
      case 20:
      case 30: NextPt(ctrlPoints, ctrlCount, ci, c, 10, in.ReadReal()); return true;
      case 11:
      case 21:
      case 31: NextPt(fitPoints, fitCount, fi, c, 11, in.ReadReal()); return true;
      default: return RWE_DxfReadField(rwe_dxf_entities::kSpline, *this, c);
    }
  });
  dwgValue1 = fitCount > 0 ? 2 : 1;  // the form mark
  return code;
}

int32_t CRweMline::ReadDxf() {
  int vi = -1;
  int li = -1, pi = -1, fi = -1;  // the style line of the vertex, its parameter and fill
  auto line = [&]() -> CRweMlineLineParams* {
    if (vi < 0 || vi >= vertexCount || !vertices[vi].lines || li < 0 || li >= lineCount) return nullptr;
    return &vertices[vi].lines[li];
  };
  return ReadGroups(this, [&](int c) {
    CRweBitReader& in = In();
    switch (c) {
      case 74:
      case 75: {
        int16_t n = in.ReadShort();
        if (c == 74) ++li;
        if (CRweMlineLineParams* l = line()) {
          int32_t count = RWE_DxfCheckCount(n, 4);
          double* values = Array<double>(count);
          if (c == 74) {
            l->paramCount = count;
            l->params = values;
            pi = -1;
          } else {
            l->fillCount = count;
            l->fills = values;
            fi = -1;
          }
        }
        return true;
      }
      case 41:
      case 42: {
        double v = in.ReadReal();
        if (CRweMlineLineParams* l = line()) {
          if (c == 41 && ++pi < l->paramCount) l->params[pi] = v;
          if (c == 42 && ++fi < l->fillCount) l->fills[fi] = v;
        }
        return true;
      }
      case 72:
        vertexCount = RWE_DxfCheckCount(in.ReadShort(), 24);
        vertices = static_cast<CRweMlineVertex*>(RWE_DxfAlloc(vertexCount, sizeof(CRweMlineVertex)));
        return true;
      case 73: lineCount = RWE_DxfCheckCount(in.ReadShort(), 4); return true;
      case 11:
        ++vi;
        li = -1;
        if (vi < vertexCount) {
          vertices[vi].point.x = in.ReadReal();
          if (lineCount)
            vertices[vi].lines =
                static_cast<CRweMlineLineParams*>(RWE_DxfAlloc(lineCount, sizeof(CRweMlineLineParams)));
        } else {
          in.SkipGroupValue();
        }
        return true;
      default:
        if (vi >= 0 && vi < vertexCount)
          if (Pt(vertices[vi].point, c, 11) || Pt(vertices[vi].direction, c, 12) || Pt(vertices[vi].miter, c, 13))
            return true;
        return RWE_DxfReadField(rwe_dxf_entities::kMline, *this, c);
    }
  });
}

int32_t CRweImage::ReadDxf() {
  brightness = 50;
  contrast = 50;
  fade = 0;
  int ci = 0;
  return ReadGroups(this, [&](int c) {
    CRweBitReader& in = In();
    switch (c) {
      case 91:
        clipCount = RWE_DxfCheckCount(in.ReadLong(), 8);
        clipVertices = static_cast<CRweVector2*>(RWE_DxfAlloc(clipCount, sizeof(CRweVector2)));
        return true;
      case 14:
      case 24: {
        double v = in.ReadReal();
        if (ci < clipCount) {
          if (c == 14)
            clipVertices[ci].x = v;
          else
            clipVertices[ci++].y = v;
        }
        return true;
      }
      default: return RWE_DxfReadField(rwe_dxf_entities::kImage, *this, c);
    }
  });
}

namespace {

// The reading state of a HATCH: the boundary path, edge, pattern line and
// seed point being filled; values before their count or beyond it dropped.
struct HatchState {
  CRweHatch* h;
  int path = -1, edge = -1, vertex = -1, bulge = -1, source = -1;
  int ctrl = -1, knot = -1, weight = -1;
  int line = -1, dash = -1, seed = -1;
  bool seeds = false;

  CRweHatchPath* Path() const { return path >= 0 && path < h->pathCount ? &h->paths[path] : nullptr; }
  CRweHatchPolyline* Poly() const {
    CRweHatchPath* p = Path();
    return p ? p->polyline : nullptr;
  }
  CRweHatchEdge* Edge() const {
    CRweHatchPath* p = Path();
    return p && !p->polyline && p->edges && edge >= 0 && edge < p->edgeCount ? &p->edges[edge] : nullptr;
  }
  int EdgeType() const {
    CRweHatchEdge* e = Edge();
    return e && e->data ? e->type : 0;
  }
  CRweHatchDefLine* Line() const { return line >= 0 && line < h->defLineCount ? &h->defLines[line] : nullptr; }
  template <class T>
  T* EdgeData() const {
    return static_cast<T*>(Edge()->data);
  }

  bool Take(int c);
};

bool HatchState::Take(int c) {
  CRweBitReader& in = In();
  CRweHatchPath* p = Path();
  CRweHatchPolyline* poly = Poly();
  int type = EdgeType();
  // A line, arc or ellipse edge's own groups (seed points take 10 and 20
  // first; a polyline path has no edges).
  if (!poly && !(seeds && (c == 10 || c == 20))) {
    using namespace rwe_dxf_entities;
    if (type == 1 && RWE_DxfReadField(kLineEdge, *EdgeData<CRweHatchLineEdge>(), c)) return true;
    if (type == 2 && RWE_DxfReadField(kArcEdge, *EdgeData<CRweHatchArcEdge>(), c)) return true;
    if (type == 3 && RWE_DxfReadField(kEllipseEdge, *EdgeData<CRweHatchEllipseEdge>(), c)) return true;
  }
  switch (c) {
    case 91:
      h->pathCount = RWE_DxfCheckCount(in.ReadLong(), 8);
      h->paths = static_cast<CRweHatchPath*>(RWE_DxfAlloc(h->pathCount, sizeof(CRweHatchPath)));
      path = -1;
      return true;
    case 92: {
      int32_t flags = in.ReadLong();
      ++path;
      edge = vertex = bulge = source = -1;
      if ((p = Path()) != nullptr) {
        p->typeFlags = flags;
        if (flags & 2) p->polyline = Array<CRweHatchPolyline>(1);
      }
      return true;
    }
    case 93: {
      int32_t n = in.ReadLong();
      if (poly) {
        poly->vertexCount = RWE_DxfCheckCount(n, 16);
        poly->vertices = Array<CRweVector2>(poly->vertexCount);
        poly->bulges = Array<double>(poly->vertexCount);
        vertex = bulge = -1;
      } else if (p) {
        p->edgeCount = RWE_DxfCheckCount(n, 8);
        p->edges = Array<CRweHatchEdge>(p->edgeCount);
        edge = -1;
      }
      return true;
    }
    case 72: {
      int16_t v = in.ReadShort();
      if (poly) {
        poly->hasBulge = v;
      } else if (p && p->edges) {
        ++edge;
        ctrl = knot = weight = -1;
        if (CRweHatchEdge* e = Edge()) {
          e->type = uint8_t(v);
          switch (v) {
            case 1: e->data = Array<CRweHatchLineEdge>(1); break;
            case 2: e->data = Array<CRweHatchArcEdge>(1); break;
            case 3: e->data = Array<CRweHatchEllipseEdge>(1); break;
            case 4: e->data = Array<CRweHatchSplineEdge>(1); break;
            default: e->data = nullptr; break;
          }
        }
      }
      return true;
    }
    case 73: {
      int16_t v = in.ReadShort();
      if (poly)
        poly->closed = v;
      else if (type == 4)
        EdgeData<CRweHatchSplineEdge>()->rational = v;
      return true;
    }
    case 74: {
      int16_t v = in.ReadShort();
      if (type == 4) EdgeData<CRweHatchSplineEdge>()->periodic = v;
      return true;
    }
    case 10:
    case 20: {
      double v = in.ReadReal();
      CRweVector2* pt = nullptr;
      if (seeds) {
        if (c == 10) ++seed;
        if (seed >= 0 && seed < h->seedCount) pt = &h->seeds[seed];
      } else if (poly) {
        if (c == 10) ++vertex;
        if (vertex >= 0 && vertex < poly->vertexCount) pt = &poly->vertices[vertex];
      } else if (type == 4) {
        auto* s = EdgeData<CRweHatchSplineEdge>();
        if (c == 10) ++ctrl;
        if (ctrl >= 0 && ctrl < s->ctrlCount) pt = &s->ctrlPoints[ctrl];
      }
      if (pt) (c == 10 ? pt->x : pt->y) = v;
      return true;
    }
    case 11:
    case 21: in.SkipGroupValue(); return true;  // an edge's, taken above
    case 40: {
      double v = in.ReadReal();
      if (type == 4) {
        auto* s = EdgeData<CRweHatchSplineEdge>();
        if (++knot < s->knotCount) s->knots[knot] = v;
      }
      return true;
    }
    case 42: {
      double v = in.ReadReal();
      if (poly) {
        if (++bulge < poly->vertexCount) poly->bulges[bulge] = v;
      } else if (type == 4) {
        auto* s = EdgeData<CRweHatchSplineEdge>();
        if (++weight < s->ctrlCount) s->weights[weight] = v;
      }
      return true;
    }
    case 50:
    case 51: in.SkipGroupValue(); return true;  // an arc's or ellipse's, taken above
    case 94: {
      int32_t v = in.ReadLong();
      if (type == 4) EdgeData<CRweHatchSplineEdge>()->degree = v;
      return true;
    }
    case 95: {
      int32_t v = in.ReadLong();
      if (type == 4) {
        auto* s = EdgeData<CRweHatchSplineEdge>();
        s->knotCount = RWE_DxfCheckCount(v, 8);
        s->knots = Array<double>(s->knotCount);
        knot = -1;
      }
      return true;
    }
    case 96: {
      int32_t v = in.ReadLong();
      if (type == 4) {
        auto* s = EdgeData<CRweHatchSplineEdge>();
        s->ctrlCount = RWE_DxfCheckCount(v, 16);
        s->ctrlPoints = Array<CRweVector2>(s->ctrlCount);
        s->weights = Array<double>(s->ctrlCount);
        for (int i = 0; i < s->ctrlCount; ++i) s->weights[i] = 1.0;
        ctrl = weight = -1;
      }
      return true;
    }
    case 97: {
      int32_t v = in.ReadLong();
      if (p) {
        p->sourceCount = RWE_DxfCheckCount(v, 4);
        p->sources = Array<CRweHatchSource>(p->sourceCount);
        source = -1;
      }
      return true;
    }
    case 330: {
      RWE_HANDLE v = in.ReadHandle();
      if (p && p->sources && ++source < p->sourceCount) {
        p->sources[source].kept = 4;
        p->sources[source].handle = v;
      }
      return true;
    }
    case 78:
      h->defLineCount = int16_t(RWE_DxfCheckCount(in.ReadShort(), 8));
      h->defLines = Array<CRweHatchDefLine>(h->defLineCount);
      line = -1;
      return true;
    case 53: {
      double v = RWE_DegToRad(in.ReadReal());
      ++line;
      dash = -1;
      if (CRweHatchDefLine* l = Line()) l->angle = v;
      return true;
    }
    case 43:
    case 44:
    case 45:
    case 46: {
      double v = in.ReadReal();
      if (CRweHatchDefLine* l = Line()) {
        if (c == 43)
          l->base.x = v;
        else if (c == 44)
          l->base.y = v;
        else if (c == 45)
          l->offset.x = v;
        else
          l->offset.y = v;
      }
      return true;
    }
    case 79: {
      int16_t v = in.ReadShort();
      if (CRweHatchDefLine* l = Line()) {
        l->dashCount = RWE_DxfCheckCount(v, 4);
        l->dashes = Array<double>(l->dashCount);
        dash = -1;
      }
      return true;
    }
    case 49: {
      double v = in.ReadReal();
      CRweHatchDefLine* l = Line();
      if (l && ++dash < l->dashCount) l->dashes[dash] = v;
      return true;
    }
    case 98:
      h->seedCount = RWE_DxfCheckCount(in.ReadLong(), 16);
      h->seeds = Array<CRweVector2>(h->seedCount);
      seeds = true;
      seed = -1;
      return true;
    default: return false;
  }
}

}  // namespace

int32_t CRweHatch::ReadDxf() {
  HatchState st{this};
  return ReadGroups(this,
                    [this, &st](int c) { return RWE_DxfReadField(rwe_dxf_entities::kHatch, *this, c) || st.Take(c); });
}

// --- entity lists ---

namespace {

// An entity made in pool memory taken as its operator new takes it, inline:
// its size is known here, so the call and the size's checks go. Null when
// refused. Every field of these kinds has its initialiser, so the
// constructor writes the whole entity: its memory is not cleared first.
// The entity loop passes the pool it asked once (null: asked here).
template <class E, class... Arg>
__attribute__((always_inline)) inline E* NewEntityIn(CRwePool* pool, Arg... arg) {
  void* m = pool ? pool->AllocFilled(sizeof(E)) : RWE_CurrentPoolAllocFilled(sizeof(E));
  if (!m) return nullptr;
  if constexpr (sizeof...(arg) == 0)
    return new (m) E;  // as new E: default-initialised
  else
    return new (m) E(arg...);
}
template <class E, class... Arg>
__attribute__((always_inline)) inline E* NewEntity(Arg... arg) {
  return NewEntityIn<E>(nullptr, arg...);
}

CRweEntity* MakeEntity(const char* v) {
  struct Kind {
    const char* name;
    CRweEntity* (*make)();
  };
  // The commonest kinds first (the names are all different, so the order
  // changes only how soon a name is found).
  static const Kind kKinds[] = {
      {"LINE", [] { return static_cast<CRweEntity*>(new CRweLine); }},
      {"LWPOLYLINE", [] { return static_cast<CRweEntity*>(new CRweLwpolyline); }},
      {"TEXT", [] { return static_cast<CRweEntity*>(new CRweText); }},
      {"3DLINE", [] { return static_cast<CRweEntity*>(new CRweLine); }},
      {"CIRCLE", [] { return static_cast<CRweEntity*>(new CRweCircle); }},
      {"ARC", [] { return static_cast<CRweEntity*>(new CRweArc); }},
      {"POINT", [] { return static_cast<CRweEntity*>(new CRwePoint); }},
      {"RAY", [] { return static_cast<CRweEntity*>(new CRweXline(1)); }},
      {"XLINE", [] { return static_cast<CRweEntity*>(new CRweXline(0)); }},
      {"ELLIPSE", [] { return static_cast<CRweEntity*>(new CRweEllipse); }},
      {"SHAPE", [] { return static_cast<CRweEntity*>(new CRweShape); }},
      {"TRACE", [] { return static_cast<CRweEntity*>(new CRweTrace); }},
      {"SOLID", [] { return static_cast<CRweEntity*>(new CRweSolid); }},
      {"ATTRIB", [] { return static_cast<CRweEntity*>(new CRweAttrib); }},
      {"ATTDEF", [] { return static_cast<CRweEntity*>(new CRweAttdef); }},
      {"TOLERANCE", [] { return static_cast<CRweEntity*>(new CRweTolerance); }},
      {"3DSOLID", [] { return static_cast<CRweEntity*>(new CRwe3dSolid); }},
      {"REGION", [] { return static_cast<CRweEntity*>(new CRweRegion); }},
      {"BODY", [] { return static_cast<CRweEntity*>(new CRweBody); }},
      {"LEADER", [] { return static_cast<CRweEntity*>(new CRweLeader); }},
      {"3DFACE", [] { return static_cast<CRweEntity*>(new CRwe3dFace); }},
      {"MTEXT", [] { return static_cast<CRweEntity*>(new CRweMtext); }},
      {"VIEWPORT", [] { return static_cast<CRweEntity*>(new CRweViewport); }},
      {"POLYLINE", [] { return static_cast<CRweEntity*>(new CRwePolyline(RWE_PLINE_2D)); }},
      {"INSERT", [] { return static_cast<CRweEntity*>(new CRweInsert(0)); }},
      {"DIMENSION", [] { return static_cast<CRweEntity*>(new CRweDimension(RWE_DIM_ORDINATE)); }},
      {"MLINE", [] { return static_cast<CRweEntity*>(new CRweMline); }},
      {"OLEFRAME", [] { return static_cast<CRweEntity*>(new CRweOle2Frame); }},
      {"OLE2FRAME", [] { return static_cast<CRweEntity*>(new CRweOle2Frame); }},
      {"SPLINE", [] { return static_cast<CRweEntity*>(new CRweSpline); }},
      {"HATCH", [] { return static_cast<CRweEntity*>(new CRweHatch); }},
      {"IMAGE", [] { return static_cast<CRweEntity*>(new CRweImage); }},
  };
  // The commonest kinds by their names as writers give them, each compared
  // once without a walk of the table; every other name (other cases too)
  // by the table.
  auto is = [v](const auto& name) { return SameName(v, name, std::make_index_sequence<sizeof name>()); };
  auto made = [](CRweEntity* e) {
    if (!e) throw CRweFailure(kRweOutOfMemory);
    return e;
  };
  switch (v[0]) {
    case 'L':
      if (is("LINE")) return made(NewEntity<CRweLine>());
      if (is("LWPOLYLINE")) return made(NewEntity<CRweLwpolyline>());
      break;
    case 'T':
      if (is("TEXT")) return made(NewEntity<CRweText>());
      break;
    case 'C':
      if (is("CIRCLE")) return made(NewEntity<CRweCircle>());
      break;
    case 'A':
      if (is("ARC")) return made(NewEntity<CRweArc>());
      break;
    case 'P':
      if (is("POLYLINE")) return made(NewEntity<CRwePolyline>(RWE_PLINE_2D));
      break;
    case 'I':
      if (is("INSERT")) return made(NewEntity<CRweInsert>(0));
      break;
    default: break;
  }
  // Only the names of the same first letter are compared.
  char first = v[0] >= 'a' && v[0] <= 'z' ? char(v[0] - 'a' + 'A') : v[0];
  for (const Kind& k : kKinds)
    if (k.name[0] == first && RWE_DxfIsKeyword(v, k.name)) {
      CRweEntity* e = k.make();
      if (!e) throw CRweFailure(kRweOutOfMemory);
      return e;
    }
  return nullptr;
}

// The name lines of the commonest kinds as the window holds them: the name
// and its line's end (LF in ASCII, the zero in binary) as little-endian
// words of up to 8 bytes, the rest of LWPOLYLINE's after its first 8.
struct KindWords {
  uint64_t line, text, circle, arc, polyline, lwpolyline;
  uint32_t lwpolylineRest;
  uint8_t end;
};
template <size_t N>
constexpr uint64_t NameWord(const char (&name)[N], size_t from, char end) {
  uint64_t w = 0;
  size_t i = 0;
  for (; i < 8 && from + i < N - 1; ++i) w |= uint64_t(uint8_t(name[from + i])) << (8 * i);
  if (i < 8) w |= uint64_t(uint8_t(end)) << (8 * i);
  return w;
}
constexpr KindWords KindWordsOf(char end) {
  return KindWords{NameWord("LINE", 0, end),       NameWord("TEXT", 0, end),
                   NameWord("CIRCLE", 0, end),     NameWord("ARC", 0, end),
                   NameWord("POLYLINE", 0, end),   NameWord("LWPOLYLINE", 0, end),
                   uint32_t(NameWord("LWPOLYLINE", 8, end)), uint8_t(end)};
}
constexpr KindWords kKindWords[2] = {KindWordsOf('\n'), KindWordsOf('\0')};

// The commonest kinds by their name lines as writers give them (upper
// case, the line's end right after the name), known from the bytes at the
// reader's cursor by their first byte and one compare of a word (two for
// LWPOLYLINE), and made at once: no text is made of the name, no table is
// searched and no line's end looked for. The reader is moved past the
// name; null (nothing read) for any other value, which ReadValueText and
// MakeEntity then take. pool: the current pool, as the loop asked it once.
CRweEntity* MakeCommonEntity(CRweBitReader& in, CRwePool* pool) {
  const uint8_t* p = in.PeekWindow();
  if (!p) return nullptr;
  const KindWords& k = kKindWords[in.IsBinary()];
  uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr uint64_t k4 = 0xFFFFFFFFULL, k5 = 0xFFFFFFFFFFULL, k7 = 0xFFFFFFFFFFFFFFULL;
  CRweEntity* e;
  unsigned at;  // the name's length: the place of its line's end
  switch (uint8_t(w)) {
    case 'L':
      if ((w & k5) == k.line) {
        e = NewEntityIn<CRweLine>(pool), at = 4;
      } else {
        uint32_t rest;
        std::memcpy(&rest, p + 8, 4);
        if (w != k.lwpolyline || (rest & 0xFFFFFF) != k.lwpolylineRest) return nullptr;
        e = NewEntityIn<CRweLwpolyline>(pool), at = 10;
      }
      break;
    case 'T':
      if ((w & k5) != k.text) return nullptr;
      e = NewEntityIn<CRweText>(pool), at = 4;
      break;
    case 'C':
      if ((w & k7) != k.circle) return nullptr;
      e = NewEntityIn<CRweCircle>(pool), at = 6;
      break;
    case 'A':
      if ((w & k4) != k.arc) return nullptr;
      e = NewEntityIn<CRweArc>(pool), at = 3;
      break;
    case 'P':
      if (w != k.polyline || p[8] != k.end) return nullptr;
      e = NewEntityIn<CRwePolyline>(pool, RWE_PLINE_2D), at = 8;
      break;
    default: return nullptr;
  }
  if (!e) throw CRweFailure(kRweOutOfMemory);
  in.PassText(at);
  return e;
}

}  // namespace

int CRweDrawing::ReadDxfEntities(CRweBlockRecord* target, CRweBlockRecord* paper) {
  CRweDrawing* d = this;
  target->state = 2;
  if (paper) paper->state = 2;
  int code = 0;
  // The reader of an R12 file's entities reads every window itself: the
  // helper could only copy each window from the system's cache, where the
  // hand-off and the bytes landing in another processor's cache cost more
  // than the copy (a split read's parts have readers of their own).
  if (d->header.DXFVERSION == 12 || d->noHeader) d->stream.StopReadAhead();
  // The section itself (a block record of the BLOCKS section has no paper
  // space beside it).
  if (paper && target == &d->blocks.model && RWE_DxfReadEntitiesSplit(d, target, paper, &code)) return code;
  RWE_DxfReadEntitiesUpTo(d, target, paper, UINT64_MAX, &code);
  return code;
}

namespace {
// RWE_DxfLinkEntity, inline in the entity loop. byLayer: the "ByLayer"
// handle once found (0 before), kept by the loop: it stays the answer for
// the whole read.
__attribute__((always_inline)) inline void LinkEntity(CRweEntity* e, CRweBlockRecord* target,
                                                      CRweBlockRecord* paper, RWE_HANDLE& byLayer) {
  if (e->ltype == 0) e->ltype = byLayer ? byLayer : (byLayer = RWE_DxfByLayerHandle());
  // An entity without a layer lies on layer "0", as in every DXF reader.
  if (e->layer == 0) e->layer = LayerOf("0");
  CRweBlockRecord* to = target;
  if (e->paperSpace && paper) {
    to = paper;
    e->paperSpace = 0;
  }
  to->Append(e);
}
}  // namespace

bool RWE_DxfReadEntitiesUpTo(CRweDrawing* d, CRweBlockRecord* target, CRweBlockRecord* paper, uint64_t stopAt,
                             int* result) {
  CRweBitReader& in = In();
  RWE_HANDLE byLayer = 0;
  // Asked once, not for every entity: the header is read before the
  // entities, and most reads run to the section's end.
  const bool newHandles = d->header.DXFVERSION == 12 || d->noHeader;
  const bool bounded = stopAt != UINT64_MAX;
  // The pool every entity of the loop is made in (a drawing's pool stays
  // while it is read), as RWE_CurrentPoolAlloc would find it.
  CRwePool* const pool = g_rwePoolCursor || !RWE_CurrentDrawing() ? nullptr : RWE_CurrentDrawing()->pool;
  // Positioned at the value of a group 0.
  int code = 0;
  for (;;) {
    if (code != 0) {
      if (code == -1) return *result = -1, false;
      in.SkipGroupValue();
      code = in.ReadGroupCode();
      continue;
    }
    if (bounded && in.Position() >= stopAt && !in.HasPushedValue()) return *result = 0, true;
    CRweEntity* e = MakeCommonEntity(in, pool);
    if (!e) {
      const char* v = in.ReadValueText();
      if (!v) return *result = -1, false;
      if ((v[0] | 0x20) == 'e' && RWE_DxfIsKeyword(v, "ENDSEC")) return *result = in.ReadGroupCode(), false;
      if ((v[0] | 0x20) == 'e' && RWE_DxfIsKeyword(v, "ENDBLK")) {
        CRweEndblk* end = new CRweEndblk;
        if (!end) throw CRweFailure(kRweOutOfMemory);
        d->eedCursor.Reset(end);
        code = end->ReadDxf();
        if (d->header.DXFVERSION == 12) end->handle = RWE_DxfNewHandle();
        end->linked = 1;
        target->endblkEntity = end;
        target->endblkHandle = end->handle;
        return *result = code, false;
      }
      e = MakeEntity(v);
      if (!e && !RWE_DxfIsKeyword(v, "SEQEND") && !RWE_DxfIsKeyword(v, "VERTEX")) {
        // A kind the engine does not model is kept as its groups.
        auto* r = new CRweRawEntity;
        if (!r || !(r->kind = d->CopyText(v))) throw CRweFailure(kRweOutOfMemory);
        e = r;
      }
      if (!e) {
        code = in.ReadGroupCode();
        continue;
      }
    }
    d->eedCursor.Reset(e);
    code = e->ReadDxf();
    if (newHandles) e->handle = RWE_DxfNewHandle();
    LinkEntity(e, target, paper, byLayer);
    if (code == -1) return *result = -1, false;
  }
}

void RWE_DxfLinkEntity(CRweEntity* e, CRweBlockRecord* target, CRweBlockRecord* paper) {
  RWE_HANDLE byLayer = 0;
  LinkEntity(e, target, paper, byLayer);
}

CRweEntity* RWE_DxfMakePartEntity(const char* v) {
  // The kinds whose reading touches nothing shared but through the part
  // reader's hooks (names of existing records, the entity's handle, pool
  // memory), by their names as files write them; every other kind is read
  // by the general path.
  auto is = [v](const char* name) { return std::strcmp(v, name) == 0; };
  CRweEntity* e = nullptr;
  switch (v[0]) {
    case 'L':
      if (v[1] == 'I' ? is("LINE") : is("LWPOLYLINE"))
        e = v[1] == 'I' ? static_cast<CRweEntity*>(new CRweLine) : new CRweLwpolyline;
      else
        return nullptr;
      break;
    case 'T':
      if (is("TEXT"))
        e = new CRweText;
      else if (is("TRACE"))
        e = new CRweTrace;
      else
        return nullptr;
      break;
    case 'C':
      if (!is("CIRCLE")) return nullptr;
      e = new CRweCircle;
      break;
    case 'A':
      if (!is("ARC")) return nullptr;
      e = new CRweArc;
      break;
    case 'P':
      if (is("POINT"))
        e = new CRwePoint;
      else if (is("POLYLINE") && g_rweDxfPart && g_rweDxfPart->handleLog)
        e = new CRwePolyline(RWE_PLINE_2D);  // its vertices' new handles logged
      else
        return nullptr;
      break;
    case 'E':
      if (!is("ELLIPSE")) return nullptr;
      e = new CRweEllipse;
      break;
    case 'S':
      if (!is("SOLID")) return nullptr;
      e = new CRweSolid;
      break;
    case '3':
      if (is("3DFACE"))
        e = new CRwe3dFace;
      else if (is("3DLINE"))
        e = new CRweLine;
      else
        return nullptr;
      break;
    default: return nullptr;
  }
  if (!e) throw CRweFailure(kRweOutOfMemory);
  return e;
}
