// Opening and reading a DWG R13 ("AC1012") file: its header variables, the
// object map, and one pass over the objects in the order of their offsets,
// each object where the map says the file holds it now. A copy an earlier
// save left behind is therefore never read: the entity read again by a later
// save takes its handle's place, whatever its position in the file. Every
// object is placed by what it says of itself: table control objects and
// records into their tables, block headers and their BLOCK ... ENDBLK into
// the block list, entities by their owner or space, the entities an
// INSERT or POLYLINE owns behind it. Lists are ordered by handle, the order
// entities were made in.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/shortcopy.h"
#include "platform/base/bytes.h"
#include "platform/base/sjis.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13entities.h"
#include "exchange/r13/r13curves.h"
#include "exchange/r13/r13entitydwg.h"
#include "exchange/r13/r13entityhelp.h"
#include "exchange/r13/r13dimension.h"
#include "exchange/r13/r13polyline.h"
#include "exchange/r13/r13tables.h"
#include "exchange/r13/r13textinsert.h"

namespace {

uint32_t HandleValue(const char* text) {
  uint32_t v = 0;
  if (text) KDW_ParseHandle(text, &v);
  return v;
}

bool IsSpaceName(const char* name, bool paper) {
  return sjis::CompareNoCase(name ? name : "", paper ? "*PAPER_SPACE" : "*MODEL_SPACE") == 0;
}

// The entity types of the DWG R13 object types (BLOCK and ENDBLK aside).
bool IsEntityType(int t) { return (t >= 1 && t <= 41 && t != 4 && t != 5) || (t >= 44 && t <= 47); }
bool IsControlType(int t) { return t >= 48 && t <= 70 && t % 2 == 0; }
bool IsRecordType(int t) { return t >= 49 && t <= 73 && t % 2 == 1 && t != 55 && t != 59; }

// One object record of the file at an offset, in the form the file reader
// hands out (its size words first, two for 32 KiB or more; its CRC after);
// null when it does not lie inside the file. The record stands in the
// file's read buffer when it lies whole there, else in buffer; the next
// read of the file (the next record) may take either. *readable: the bytes
// that may be read from its start (buffer's own room past a record is
// `slack` bytes of zeros or of records before).
const unsigned char* ReadRecordAt(CR13DrawingFile* f, int32_t at, std::vector<unsigned char>* buffer, size_t slack,
                                  int64_t* readable) {
  unsigned char w[4];
  const int64_t length = f->ReadLength();
  if (at < 0 || int64_t(at) + 4 > length || !f->SetPos(at, 0)) return nullptr;
  int32_t held = 0;
  if (const unsigned char* in = f->Buffered(&held); in && held >= 4) {
    const int64_t total = KDW_ObjectRecordLength(in);
    if (int64_t(at) + total > length) return nullptr;
    if (total <= held) {
      f->Skip(int32_t(total), uint32_t(total));
      *readable = held;
      return in;
    }
  }
  if (!f->Read(w, 4) || f->GetPos() != at + 4) return nullptr;
  const int64_t total = KDW_ObjectRecordLength(w);
  if (int64_t(at) + total > length) return nullptr;
  if (buffer->size() < size_t(total) + slack) buffer->resize(size_t(total) + slack);
  if (!f->SetPos(at, 0) || !f->Read(buffer->data(), uint32_t(total)) || f->GetPos() != at + total) return nullptr;
  *readable = int64_t(buffer->size());
  return buffer->data();
}

// A class of the classes section: the object type numbers from 500 on that
// the file itself defines.
struct DwgClass {
  std::string dxfName;
  bool entity = false;
};

// The classes section the file header's second locator points at (start
// sentinel, the data's byte size, the classes, CRC, end sentinel); empty
// when there is none or it does not lie inside the file.
std::unordered_map<int, DwgClass> ReadDwgClasses(CR13DrawingFile* f, const unsigned char* head) {
  std::unordered_map<int, DwgClass> classes;
  auto le32 = [](const unsigned char* p) { return bytes::Reader(p, 4).U32(); };
  const int64_t at = le32(head + 35), size = le32(head + 39);
  if (le32(head + 21) < 2 || at <= 0 || size < 38 || at + size > f->ReadLength()) return classes;
  std::vector<unsigned char> section(static_cast<size_t>(size));
  if (!f->SetPos(int32_t(at), 0) || !f->Read(section.data(), uint32_t(size)) || f->GetPos() != at + size)
    return classes;
  const int64_t length = std::min<int64_t>(le32(section.data() + 16), size - 38);
  CBitReader r(section.data() + 20, int32_t(length));
  // Each class takes at least 8 bits and 3 empty texts: a bound on the
  // count that no damaged size can pass.
  for (int n = 0; n < 32767 && int64_t(r.GetBytePos()) * 8 + r.GetBitPos() + 40 <= length * 8; ++n) {
    const int number = r.ReadBitShort();
    r.ReadBitShort();
    std::unique_ptr<char[]> app(r.ReadText()), cpp(r.ReadText()), dxf(r.ReadText());
    r.ReadBit();
    const int item = r.ReadBitShort();
    if (r.Overrun()) break;
    if (number >= 500) classes[number] = {dxf ? dxf.get() : "", item == 0x1F2};
  }
  return classes;
}

bool IsClassEntity(const std::unordered_map<int, DwgClass>& classes, int type) {
  auto c = classes.find(type);
  return c != classes.end() && c->second.entity;
}

// The reader's kind of a class's objects: 500 for the OLE frame, 0 (no
// class of the library) for the others.
int ClassKind(const std::unordered_map<int, DwgClass>& classes, int type) {
  const std::string& name = classes.at(type).dxfName;
  return name == "OLE2FRAME" || name == "OLEFRAME" ? 500 : 0;
}

// A place of the pass's lists: an entity or the place of an undecoded one
// (CR13EntityList::IsUndecoded), with its handle's number beside, so that
// ordering, trimming and finding owners never reach into the entities.
struct Slot {
  uint32_t handle;
  CR13Entity* entity;
};

// A block as the pass meets it: its header's record and block, and the
// entities that name it as their owner.
struct PendingBlock {
  CR13Block* block = nullptr;
  CR13TableRecord* record = nullptr;
  KDW_BigVector<Slot> entities;
  CR13EntEndblk* endblk = nullptr;
  bool hasBlockEntity = false;
};

struct Placed {
  uint32_t handle;
  size_t order;
  CR13Entity* entity;
};

void DropPlace(CR13Entity* e) { CR13EntityList::Destroy(e); }

// Handle order; among equal handles (a file that gives one twice) the
// later read stays and the earlier goes.
void OrderByHandle(KDW_BigVector<Slot>* list) {
  // Read in the order of their handles already (a file saved once): as
  // they stand.
  bool ordered = true;
  for (size_t i = 1; i < list->size() && ordered; ++i) ordered = (*list)[i - 1].handle < (*list)[i].handle;
  if (ordered) return;
  std::vector<Placed> v;
  v.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) v.push_back({(*list)[i].handle, i, (*list)[i].entity});
  std::sort(v.begin(), v.end(), [](const Placed& a, const Placed& b) {
    return a.handle != b.handle ? a.handle < b.handle : a.order < b.order;
  });
  list->clear();
  for (size_t i = 0; i < v.size(); ++i) {
    if (i + 1 < v.size() && v[i + 1].handle == v[i].handle) {
      DropPlace(v[i].entity);
      continue;
    }
    list->push_back({v[i].handle, v[i].entity});
  }
}

// Block headers by handle number, looked up for every entity with an
// owner: a table indexed by the number up to a bound the file's own
// handles set (they are dense), a map for any number beyond.
class BlockIndex {
 public:
  static constexpr size_t kNone = ~size_t(0);
  explicit BlockIndex(size_t bound) : m_bound(bound) {}
  size_t Find(uint32_t h) const {
    if (h < m_table.size()) return m_table[h] ? size_t(m_table[h] - 1) : kNone;
    if (h < m_bound) return kNone;
    auto it = m_beyond.find(h);
    return it == m_beyond.end() ? kNone : it->second;
  }
  void Set(uint32_t h, size_t block) {
    if (h >= m_bound) {
      m_beyond[h] = block;
      return;
    }
    if (h >= m_table.size()) m_table.resize(size_t(h) + 1, 0);
    m_table[h] = uint32_t(block + 1);
  }

 private:
  const size_t m_bound;
  std::vector<uint32_t> m_table;  // the block's place plus one, 0 for none
  std::unordered_map<uint32_t, size_t> m_beyond;
};

// An entity an INSERT or POLYLINE owns, and the run of one owner's among
// them once grouped.
struct OwnedEntity {
  uint32_t owner;
  Slot slot;
};
struct OwnedRun {
  uint32_t owner;
  size_t begin, end;
};

// The list grouped by owner in handle order, each owner's in the order
// read (children mostly follow their owner, so the list is often so
// already), and its runs.
std::vector<OwnedRun> GroupByOwner(KDW_BigVector<OwnedEntity>* list) {
  const auto byOwner = [](const OwnedEntity& a, const OwnedEntity& b) { return a.owner < b.owner; };
  if (!std::is_sorted(list->begin(), list->end(), byOwner)) std::stable_sort(list->begin(), list->end(), byOwner);
  // Counted first: a list grown by doubling is copied into fresh pages.
  size_t count = 0;
  for (size_t i = 0; i < list->size(); ++i) count += i == 0 || (*list)[i - 1].owner != (*list)[i].owner;
  std::vector<OwnedRun> runs;
  runs.reserve(count);
  for (size_t i = 0; i < list->size(); ++i)
    if (runs.empty() || runs.back().owner != (*list)[i].owner)
      runs.push_back({(*list)[i].owner, i, i + 1});
    else
      runs.back().end = i + 1;
  return runs;
}

// The first run whose owner is h or above.
size_t FirstRunFrom(const std::vector<OwnedRun>& runs, uint32_t h) {
  return size_t(
      std::lower_bound(runs.begin(), runs.end(), h, [](const OwnedRun& r, uint32_t v) { return r.owner < v; }) -
      runs.begin());
}

// The kinds a read may leave undecoded (records of values alone, no
// arrays; of references only an INSERT's block or a text's style; of
// texts only a TEXT's or an ATTRIB's), as the index of their passing
// object; -1 for the others. The vertex kinds share one: their records
// as made are alike.
int PassingKind(int type) {
  switch (type) {
    case 17: return 0;  // ARC
    case 18: return 1;  // CIRCLE
    case 19: return 2;  // LINE
    case 27: return 3;  // POINT
    case 28: return 4;  // 3DFACE
    case 31: return 5;  // SOLID
    case 32: return 6;  // TRACE
    case 35: return 7;  // ELLIPSE
    case 40: return 8;  // RAY
    case 41: return 9;  // XLINE
    case 7: return 10;  // INSERT
    case 8: return 11;  // MINSERT
    case 1: return 12;  // TEXT
    case 6: return 13;  // SEQEND
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: return 14;  // VERTEX
    case 2: return 15;   // ATTRIB
    case 15:
    case 16:
    case 29:
    case 30: return 16;  // POLYLINE
    default: return -1;
  }
}

// The POLYLINE kinds.
bool IsPolylineType(int type) { return KDW_DwgRunKind(type) == CDB_POLYLINE; }

// The kinds that stand in their owner's run (VERTEX, ATTRIB, SEQEND).
bool IsOwnedKind(int type) {
  const short kind = KDW_DwgRunKind(type);
  return kind == CDB_VERTEX || kind == CDB_ATTRIB || kind == CDB_SEQEND;
}

// A place's DWG object type, packed or not.
int16_t DwgTypeOf(const CR13Entity* slot) {
  return CR13EntityList::IsUndecoded(slot) ? CR13EntityList::UndecodedOf(slot)->dwgType : slot->m_dwgType;
}

}  // namespace

// An entity object of a DWG R13 object type, or null for a type the
// library has no reader for yet.
CR13Entity* KDW_MakeDwgEntity(int type, CR13Drawing* d) {
  switch (type) {
    case 17: return new (d) CR13EntArc(d);
    case 18: return new (d) CR13EntCircle(d);
    case 19: return new (d) CR13EntLine(d);
    case 35: return new (d) CR13EntEllipse(d);
    case 1: return new (d) CR13EntText(d);
    case 2: return new (d) CR13EntAttrib(d);
    case 3: return new (d) CR13EntAttdef(d);
    case 6: return new (d) CR13EntSeqend(d);
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26: return new (d) CR13EntDimension(d);
    case 45: return new (d) CR13EntLeader(d);
    // Filled areas, free curves, frames and viewports.
    case 31: return new (d) CR13EntSolid(d);
    case 32: return new (d) CR13EntTrace(d);
    case 36: return new (d) CR13EntSpline(d);
    case 41: return new (d) CR13EntXline(d);
    case 46: return new (d) CR13EntTolerance(d);
    case 34: return new (d) CR13EntViewport(d);
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: return new (d) CR13EntVertex(d);
    case 15:
    case 16:
    case 29:
    case 30: return new (d) CR13EntPolyline(d);
    case 33: return new (d) CR13EntShape(d);
    case 7:
    case 8: return new (d) CR13EntInsert(d);
    // Faces, solids, points, rays, multilines, multiline texts, OLE frames.
    case 27: return new (d) CR13EntPoint(d);
    case 28: return new (d) CR13Ent3dFace(d);
    case 37: return new (d) CR13EntRegion(d);
    case 38: return new (d) CR13Ent3dSolid(d);
    case 39: return new (d) CR13EntBody(d);
    case 40: return new (d) CR13EntRay(d);
    case 44: return new (d) CR13EntMtext(d);
    case 47: return new (d) CR13EntMline(d);
    case 500: return new (d) CR13EntOleFrame(d);
    // (end of faces, solids, points ...)
    default: return nullptr;
  }
}

const char* KDW_DwgTypeName(int type) {
  static const char* const kNames[48] = {
      "",          "TEXT",      "ATTRIB",    "ATTDEF",  "BLOCK",     "ENDBLK",    "SEQEND",    "INSERT",
      "MINSERT",   "",          "VERTEX",    "VERTEX",  "VERTEX",    "VERTEX",    "VERTEX",    "POLYLINE",
      "POLYLINE",  "ARC",       "CIRCLE",    "LINE",    "DIMENSION", "DIMENSION", "DIMENSION", "DIMENSION",
      "DIMENSION", "DIMENSION", "DIMENSION", "POINT",   "3DFACE",    "POLYLINE",  "POLYLINE",  "SOLID",
      "TRACE",     "SHAPE",     "VIEWPORT",  "ELLIPSE", "SPLINE",    "REGION",    "3DSOLID",   "BODY",
      "RAY",       "XLINE",     "",          "",        "MTEXT",     "LEADER",    "TOLERANCE", "MLINE"};
  return type >= 0 && type < 48 ? kNames[type] : "";
}

std::string CR13Drawing::DescribeDwgSkips() const {
  std::string out;
  char line[96];
  if (m_dwgSkips.failed) {
    std::snprintf(line, sizeof line, "%d entities failed to read", int(m_dwgSkips.failed));
    out += line;
  }
  // By entity name: the kinds of one name (DIMENSION, VERTEX) counted together.
  std::vector<std::pair<std::string, int32_t>> names;
  for (const auto& t : m_dwgSkips.unread) {
    auto cls = m_dwgSkips.classNames.find(t.first);
    const std::string name = cls != m_dwgSkips.classNames.end() ? cls->second
                             : *KDW_DwgTypeName(t.first)        ? KDW_DwgTypeName(t.first)
                                                                : std::to_string(t.first);
    auto at = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == name; });
    if (at == names.end()) {
      names.emplace_back(name, t.second);
    } else {
      at->second += t.second;
    }
  }
  for (size_t i = 0; i < names.size(); ++i) {
    std::snprintf(line, sizeof line, "%s%s %d",
                  i             ? ", "
                  : out.empty() ? "not brought in: "
                                : "; not brought in: ",
                  names[i].first.c_str(), int(names[i].second));
    out += line;
  }
  return out;
}

namespace {
int16_t UndecodedOwnIndex(const CR13UndecodedEntity& u);
}  // namespace

int CR13Drawing::DecodeInto(const CR13UndecodedEntity& u, CR13Entity* e) {
  const unsigned char* before = m_objectRecord;
  const int viewFlag = m_viewFlag;
  // The record's own copy of the bytes the open read: a file changed or
  // gone since then changes nothing.
  m_objectRecord = u.ObjectRecord();
  // Read in full whatever the viewing mode, as the open read it.
  m_viewFlag = 0;
  const int ok = e->ReadDwgAgain();
  m_viewFlag = viewFlag;
  m_objectRecord = before;
  e->m_dwgType = u.dwgType;
  return ok;
}

namespace {
static_assert(sizeof(CR13UndecodedEntity) == 32, "a packed entity's head stays four words");
// The words of an entity's record an undecoded entity keeps: all but the
// two pointers (its handle text, its extended data, which it has not).
constexpr size_t kHandleWord = offsetof(CDB_COMMON_ENTITY_type, handle) / 8;
constexpr size_t kEedWord = offsetof(CDB_COMMON_ENTITY_type, eed) / 8;
static_assert(offsetof(CDB_COMMON_ENTITY_type, handle) % 8 == 0 && offsetof(CDB_COMMON_ENTITY_type, eed) % 8 == 0,
              "the record's pointers are words of their own");

// The place in a record of a kind's own table index (an INSERT's block, a
// TEXT's style), which a packed entity always keeps and its first copy
// resolves in place; 0 for a kind without one. The records derive from
// the common part, so offsetof does not serve.
size_t OwnIndexOffset(int type) {
  static const CDB_INSERT_ENTITY_type insert{};
  static const CDB_TEXT_ENTITY_type text{};
  static const CDB_ATTRIB_ENTITY_type attrib{};
  const char* const i = reinterpret_cast<const char*>(&insert);
  const char* const t = reinterpret_cast<const char*>(&text);
  const char* const a = reinterpret_cast<const char*>(&attrib);
  return type == 7 || type == 8 ? size_t(reinterpret_cast<const char*>(&insert.block) - i)
         : type == 1            ? size_t(reinterpret_cast<const char*>(&text.style) - t)
         : type == 2            ? size_t(reinterpret_cast<const char*>(&attrib.style) - a)
                                : 0;
}
// A TEXT's value pointer, which a copy sets to a copy of the kept value.
size_t ValueWord() {
  static const CDB_TEXT_ENTITY_type text{};
  return size_t(reinterpret_cast<const char*>(&text.value) - reinterpret_cast<const char*>(&text)) / 8;
}
// An ATTRIB's value and tag pointers, likewise.
size_t AttribValueWord() {
  static const CDB_ATTRIB_ENTITY_type attrib{};
  return size_t(reinterpret_cast<const char*>(&attrib.value) - reinterpret_cast<const char*>(&attrib)) / 8;
}
size_t AttribTagWord() {
  static const CDB_ATTRIB_ENTITY_type attrib{};
  return size_t(reinterpret_cast<const char*>(&attrib.tag) - reinterpret_cast<const char*>(&attrib)) / 8;
}

// The bits set in a mask, inline (the build targets no processor with an
// instruction for it, and the library call costs more than this).
inline size_t BitCount(uint64_t m) {
  m -= (m >> 1) & 0x5555555555555555ull;
  m = (m & 0x3333333333333333ull) + ((m >> 2) & 0x3333333333333333ull);
  m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return size_t((m * 0x0101010101010101ull) >> 56);
}

// Where in a packed entity's kept words its own index stands.
char* OwnIndexAt(const CR13UndecodedEntity& u) {
  const size_t at = OwnIndexOffset(u.dwgType);
  const size_t k = BitCount(u.mask & ((uint64_t(1) << (at / 8)) - 1));
  return const_cast<char*>(reinterpret_cast<const char*>(u.Words() + k)) + at % 8;
}

int16_t UndecodedOwnIndex(const CR13UndecodedEntity& u) {
  int16_t index;
  std::memcpy(&index, OwnIndexAt(u), sizeof index);
  return index;
}

// A word of a packed entity's record: its kept one, or its kind's base's.
uint64_t PackedWord(const CR13UndecodedEntity& u, const unsigned char* base, size_t word) {
  uint64_t w;
  if (u.mask >> word & 1) return u.Words()[BitCount(u.mask & ((uint64_t(1) << word) - 1))];
  std::memcpy(&w, base + 8 * word, 8);
  return w;
}

// A packed vertex's extrusion and elevation, its owner's at the open.
constexpr size_t kExtrusionWord = offsetof(CDB_COMMON_ENTITY_type, extrusion) / 8;
constexpr size_t kElevationWord = offsetof(CDB_COMMON_ENTITY_type, elevation) / 8;
static_assert(offsetof(CDB_COMMON_ENTITY_type, extrusion) % 8 == 0 &&
                  offsetof(CDB_COMMON_ENTITY_type, elevation) % 8 == 0,
              "the owner's values words of their own");
// Where a POLYLINE's elevation (its point's z) stands in its record (the
// records derive from the common part; g++ places their fields as plain
// structures).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t kPolylineElevationWord = offsetof(CDB_POLYLINE_ENTITY_type, point[2]) / 8;
static_assert(offsetof(CDB_POLYLINE_ENTITY_type, point[2]) % 8 == 0, "a polyline's elevation a word of its own");
#pragma GCC diagnostic pop
// The extrusion and elevation of a packed vertex, or those a packed
// POLYLINE gives its vertices (its elevation its point's z).
void OwnerValuesOf(const CR13UndecodedEntity& u, const unsigned char* base, uint64_t* values) {
  for (size_t k = 0; k < 3; ++k) values[k] = PackedWord(u, base, kExtrusionWord + k);
  values[3] = PackedWord(u, base, IsPolylineType(u.dwgType) ? kPolylineElevationWord : kElevationWord);
}
}  // namespace

CR13Entity* CR13Drawing::DecodeToHold(CR13UndecodedEntity* u) {
  CR13Entity* e = KDW_MakeDwgEntity(u->dwgType, this);
  // The open read these bytes whole; should they read otherwise now, the
  // entity keeps the handle the open read.
  if (!DecodeInto(*u, e)) e->TakeHandleText(UndecodedHandleText(*u));
  // A vertex takes what its owner gave it at the open, not the values of
  // the polyline the drawing read last.
  if (u->dwgType >= 10 && u->dwgType <= 14) {
    uint64_t values[4];
    OwnerValuesOf(*u, m_passingBase[PassingKind(u->dwgType)].data(), values);
    double d[4];
    std::memcpy(d, values, sizeof d);
    static_cast<CR13EntVertex*>(e)->TakeOwnerValues(d, d[3]);
  }
  if (u->resolved) {
    e->TakeResolved(u->layer, u->ltype);
    // An INSERT's block or a TEXT's or ATTRIB's style was resolved with
    // them.
    if (u->dwgType == 1) e->Record().text.style = UndecodedOwnIndex(*u);
    if (u->dwgType == 2) e->Record().attrib.style = UndecodedOwnIndex(*u);
    if (u->dwgType == 7 || u->dwgType == 8) e->Record().insert.block = UndecodedOwnIndex(*u);
  }
  CR12EntityPool::Free(u);
  return e;
}

// A packed entity of the kept words the mask names, the texts' and the
// record's bytes after them, its fixed part filled; its handle's text is
// the next in the drawing's list of them.
inline CR13UndecodedEntity* CR13Drawing::NewUndecoded(uint32_t handle, int16_t dwgType, size_t bytes,
                                                      size_t recordBytes, uint64_t mask, size_t layerBytes,
                                                      size_t ltypeBytes, size_t ownBytes, size_t valueBytes) {
  const size_t kept = BitCount(mask);
  const size_t texts = layerBytes + ltypeBytes + ownBytes + valueBytes;
  auto* u = static_cast<CR13UndecodedEntity*>(
      CR12EntityPool::Allocate(m_entityPool, sizeof(CR13UndecodedEntity) + kept * 8 + texts + recordBytes));
  u->recordBytes = uint16_t(recordBytes);
  u->keptWords = uint8_t(kept);
  u->valueTextBytes = uint8_t(valueBytes);
  u->handle = handle;
  u->handleText = uint32_t(m_undecodedTexts.Size());
  u->dwgType = dwgType;
  u->bytes = uint16_t(bytes);
  u->layer = u->ltype = 0;
  u->resolved = 0;
  u->layerTextBytes = uint8_t(layerBytes);
  u->ltypeTextBytes = uint8_t(ltypeBytes);
  u->ownTextBytes = uint8_t(ownBytes);
  u->mask = mask;
  return u;
}

CR13Entity* CR13Drawing::KeepUndecoded(const CR13Entity& e, const std::vector<unsigned char>& made,
                                       const unsigned char* objectRecord) {
  // made: the kind's base (m_passingBase).
  const CDB_ENTITY& record = const_cast<CR13Entity&>(e).Record();
  const size_t bytes = KDW_EntityRecordSize(record.common.type);
  if (record.common.eed_size != 0 || bytes % 8 != 0 || bytes > 64 * 8 || made.size() != bytes) return nullptr;
  const char* layer = e.GetLayerHandle() ? e.GetLayerHandle() : "";
  const char* ltype = e.GetLtypeHandle() ? e.GetLtypeHandle() : "";
  const size_t layerBytes = std::strlen(layer) + 1, ltypeBytes = std::strlen(ltype) + 1;
  const size_t recordBytes = size_t(KDW_ObjectRecordLength(objectRecord));
  if (layerBytes > 255 || ltypeBytes > 255 || recordBytes > 4096) return nullptr;
  // An INSERT with its block's handle, a TEXT with its style's handle and
  // its value, an ATTRIB with its style's handle, its value and its tag.
  const bool insert = record.common.type == CDB_INSERT, text = record.common.type == CDB_TEXT;
  const bool attrib = record.common.type == CDB_ATTRIB;
  const char* own = insert   ? static_cast<const CR13EntInsert&>(e).GetBlockHandle().c_str()
                    : text   ? static_cast<const CR13EntText&>(e).GetStyleHandle().c_str()
                    : attrib ? static_cast<const CR13EntAttrib&>(e).GetStyleHandle().c_str()
                             : "";
  const char* value = text && record.text.value       ? record.text.value
                      : attrib && record.attrib.value ? record.attrib.value
                                                      : "";
  const char* tag = attrib && record.attrib.tag ? record.attrib.tag : "";
  const size_t ownBytes = insert || text || attrib ? std::strlen(own) + 1 : 0;
  const size_t valueBytes = text || attrib ? std::strlen(value) + 1 : 0;
  const size_t tagBytes = attrib ? std::strlen(tag) + 1 : 0;
  // An ATTRIB's value and tag together as the packed value.
  if (ownBytes > 255 || valueBytes + tagBytes > 255) return nullptr;
  // The words that differ from the kind's base (most scales, extrusions
  // and colours do not), the mask first, without a branch on
  // each word (they fall in no order a processor would guess), then the
  // kept words copied straight to their place.
  const char* from = reinterpret_cast<const char*>(&record);
  const unsigned char* base = made.data();
  const size_t words = bytes / 8;
  uint64_t mask = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // Eight words at a time: a bit for each byte that matches, so a byte of
  // those bits for each word, which differs where its byte is not all
  // ones; those eight gathered into their bits by one multiply.
  for (; i + 8 <= words; i += 8) {
    const auto piece = [from, base, i](size_t k) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8 * i + 16 * k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 8 * i + 16 * k));
      return uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))) << (16 * k);
    };
    const uint64_t x = ~(piece(0) | piece(1) | piece(2) | piece(3));
    const uint64_t high = (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
    mask |= ((high >> 7) * 0x0102040810204080ull) >> 56 << i;
  }
  // The rest two at a time: equal when both of a word's halves are.
  for (; i + 2 <= words; i += 2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 8 * i));
    __m128i same = _mm_cmpeq_epi32(a, b);
    same = _mm_and_si128(same, _mm_shuffle_epi32(same, _MM_SHUFFLE(2, 3, 0, 1)));
    mask |= uint64_t(~_mm_movemask_pd(_mm_castsi128_pd(same)) & 3) << i;
  }
#endif
  for (; i < words; ++i) {
    uint64_t w, m;
    std::memcpy(&w, from + 8 * i, 8);
    std::memcpy(&m, base + 8 * i, 8);
    mask |= uint64_t(w != m) << i;
  }
  mask &= ~(uint64_t(1) << kHandleWord | uint64_t(1) << kEedWord);
  if (text) mask &= ~(uint64_t(1) << ValueWord());
  if (attrib) mask &= ~(uint64_t(1) << AttribValueWord() | uint64_t(1) << AttribTagWord());
  if (const size_t at = OwnIndexOffset(e.m_dwgType)) mask |= uint64_t(1) << (at / 8);
  const size_t kept = BitCount(mask);
  CR13UndecodedEntity* u = NewUndecoded(e.HandleNumber(), e.m_dwgType, bytes, recordBytes, mask, layerBytes, ltypeBytes,
                                        ownBytes, valueBytes + tagBytes);
  char* at = reinterpret_cast<char*>(u + 1);
  for (uint64_t m = mask, k = 0; m; m &= m - 1, ++k) std::memcpy(at + 8 * k, from + 8 * __builtin_ctzll(m), 8);
  at += kept * 8;
  for (const auto& [t, n] : {std::pair<const char*, size_t>{layer, layerBytes},
                             {ltype, ltypeBytes},
                             {own, ownBytes},
                             {value, valueBytes},
                             {tag, tagBytes}}) {
    KDW_CopyShort(at, t, n);  // a few characters, most often
    at += n;
  }
  std::memcpy(at, objectRecord, recordBytes);
  const char* handle = e.GetHandle();
  m_undecodedTexts.Append(handle, std::strlen(handle) + 1);
  m_anyUndecoded = true;
  return CR13EntityList::UndecodedSlot(u);
}

// ---- The usual plain entities decoded straight into their packed form ----------------

// An entity of a plain kind as its bits decode, its record's words that
// are not zero (the kind's record as made is zero but for its type) named
// by the mask; what a list needs to place it.
struct KDW_PlainEntity {
  uint64_t words[64];  // only those the mask names are set
  uint64_t mask;
  uint32_t handle;
  int16_t dwgType;
  uint16_t bytes;
  uint16_t recordBytes;
  uint8_t handleBytes, layerBytes, ltypeBytes, ownBytes, valueBytes;
  bool hasOwner, paper;
  KDW_HandleRef owner;
  char handleText[24];
  // The layer's, the line type's and the kind's own handle texts one after
  // another, as the packed form keeps them (each up to 17 bytes; the
  // reader may write 8 bytes at a time).
  char texts[80];
  // A TEXT's value, up to its first zero byte (the reader writes 8 bytes
  // at a time).
  char value[264];
};

namespace {
#pragma GCC diagnostic push
// The records derive from the common part; g++ places their fields as
// plain structures, which is all the word numbers below rely on.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
template <size_t kOffset>
struct FieldAt {
  static constexpr size_t kWord = kOffset / 8, kByte = kOffset % 8;
};
#define KDW_FIELD(R, f) FieldAt<offsetof(R, f)>
using Elevation = KDW_FIELD(CDB_COMMON_ENTITY_type, elevation);
using Thickness = KDW_FIELD(CDB_COMMON_ENTITY_type, thickness);
using Color = KDW_FIELD(CDB_COMMON_ENTITY_type, color);
using Ltscale = KDW_FIELD(CDB_COMMON_ENTITY_type, ltscale);
using Paper = KDW_FIELD(CDB_COMMON_ENTITY_type, paperspace);
using Extrusion = KDW_FIELD(CDB_COMMON_ENTITY_type, extrusion);
using Invisible = KDW_FIELD(CDB_COMMON_ENTITY_type, invisible);
using LineStart = KDW_FIELD(CDB_LINE_ENTITY_type, start);
using LineEnd = KDW_FIELD(CDB_LINE_ENTITY_type, end);
using CircleCenter = KDW_FIELD(CDB_CIRCLE_ENTITY_type, center);
using CircleRadius = KDW_FIELD(CDB_CIRCLE_ENTITY_type, radius);
using ArcCenter = KDW_FIELD(CDB_ARC_ENTITY_type, center);
using ArcRadius = KDW_FIELD(CDB_ARC_ENTITY_type, radius);
using ArcStart = KDW_FIELD(CDB_ARC_ENTITY_type, start_angle);
using ArcEnd = KDW_FIELD(CDB_ARC_ENTITY_type, end_angle);
using InsertAttribs = KDW_FIELD(CDB_INSERT_ENTITY_type, attribs_follow);
using InsertBlock = KDW_FIELD(CDB_INSERT_ENTITY_type, block);
using InsertPoint = KDW_FIELD(CDB_INSERT_ENTITY_type, point);
using InsertXscale = KDW_FIELD(CDB_INSERT_ENTITY_type, xscale);
using InsertRotation = KDW_FIELD(CDB_INSERT_ENTITY_type, rotation);
using InsertColumns = KDW_FIELD(CDB_INSERT_ENTITY_type, columns);
using InsertRows = KDW_FIELD(CDB_INSERT_ENTITY_type, rows);
using InsertColumnSpacing = KDW_FIELD(CDB_INSERT_ENTITY_type, column_spacing);
using InsertRowSpacing = KDW_FIELD(CDB_INSERT_ENTITY_type, row_spacing);
using TextPoint = KDW_FIELD(CDB_TEXT_ENTITY_type, point);
using TextHeight = KDW_FIELD(CDB_TEXT_ENTITY_type, height);
using TextRotation = KDW_FIELD(CDB_TEXT_ENTITY_type, rotation);
using TextWidth = KDW_FIELD(CDB_TEXT_ENTITY_type, width_factor);
using TextOblique = KDW_FIELD(CDB_TEXT_ENTITY_type, oblique);
using TextStyle = KDW_FIELD(CDB_TEXT_ENTITY_type, style);
using TextGeneration = KDW_FIELD(CDB_TEXT_ENTITY_type, generation);
using TextHalign = KDW_FIELD(CDB_TEXT_ENTITY_type, halign);
using TextValign = KDW_FIELD(CDB_TEXT_ENTITY_type, valign);
using TextAlign = KDW_FIELD(CDB_TEXT_ENTITY_type, align_point);
using VertexPoint = KDW_FIELD(CDB_VERTEX_ENTITY_type, point);
using VertexStartWidth = KDW_FIELD(CDB_VERTEX_ENTITY_type, start_width);
using VertexEndWidth = KDW_FIELD(CDB_VERTEX_ENTITY_type, end_width);
using VertexBulge = KDW_FIELD(CDB_VERTEX_ENTITY_type, bulge);
using VertexFlags = KDW_FIELD(CDB_VERTEX_ENTITY_type, flags);
using VertexTangent = KDW_FIELD(CDB_VERTEX_ENTITY_type, tangent);
using PolylineFollows = KDW_FIELD(CDB_POLYLINE_ENTITY_type, vertices_follow);
using PolylinePoint = KDW_FIELD(CDB_POLYLINE_ENTITY_type, point);
using PolylineFlags = KDW_FIELD(CDB_POLYLINE_ENTITY_type, flags);
using PolylineStartWidth = KDW_FIELD(CDB_POLYLINE_ENTITY_type, start_width);
using PolylineEndWidth = KDW_FIELD(CDB_POLYLINE_ENTITY_type, end_width);
using PolylineCurve = KDW_FIELD(CDB_POLYLINE_ENTITY_type, curve_type);
using PolylineCounts = KDW_FIELD(CDB_POLYLINE_ENTITY_type, mcount);
using PolylineNcount = KDW_FIELD(CDB_POLYLINE_ENTITY_type, ncount);
using PolylineMdensity = KDW_FIELD(CDB_POLYLINE_ENTITY_type, mdensity);
using PolylineNdensity = KDW_FIELD(CDB_POLYLINE_ENTITY_type, ndensity);
using VertexFace1 = KDW_FIELD(CDB_VERTEX_ENTITY_type, face1);
using VertexFace2 = KDW_FIELD(CDB_VERTEX_ENTITY_type, face2);
using VertexFace3 = KDW_FIELD(CDB_VERTEX_ENTITY_type, face3);
using VertexFace4 = KDW_FIELD(CDB_VERTEX_ENTITY_type, face4);
using SolidCorners = KDW_FIELD(CDB_TRACE_ENTITY_type, corner1);
using SolidLastCorner = KDW_FIELD(CDB_TRACE_ENTITY_type, corner4);
#undef KDW_FIELD
#pragma GCC diagnostic pop
// The small fields each hold a word with nothing else the read sets, but
// for the groups composed together below.
static_assert(Color::kByte == 0 && Ltscale::kWord == Color::kWord + 1, "colour alone in its word");
static_assert(Paper::kByte == 0 && Extrusion::kWord == Paper::kWord + 1, "space alone in its word");
static_assert(Invisible::kByte == 0, "visibility first in its word");
static_assert((Elevation::kByte | Thickness::kByte | Ltscale::kByte | Extrusion::kByte | LineStart::kByte |
               LineEnd::kByte | CircleCenter::kByte | CircleRadius::kByte | ArcStart::kByte | ArcEnd::kByte |
               InsertPoint::kByte | InsertXscale::kByte | InsertRotation::kByte | InsertColumnSpacing::kByte |
               InsertRowSpacing::kByte | TextPoint::kByte | TextHeight::kByte | TextRotation::kByte | TextWidth::kByte |
               TextOblique::kByte | TextAlign::kByte | SolidCorners::kByte) == 0,
              "each real a word of its own");
static_assert(SolidLastCorner::kWord == SolidCorners::kWord + 9, "a solid's corners one after another");
static_assert(InsertAttribs::kWord == InsertBlock::kWord && InsertColumns::kWord == InsertRows::kWord &&
                  InsertColumnSpacing::kWord == InsertColumns::kWord + 1,
              "an insert's small fields in two words");
static_assert((VertexPoint::kByte | VertexStartWidth::kByte | VertexEndWidth::kByte | VertexBulge::kByte |
               VertexFlags::kByte | VertexTangent::kByte) == 0 &&
                  VertexTangent::kWord == VertexFlags::kWord + 1,
              "a vertex's reals a word each, its flags alone in theirs");
static_assert((PolylinePoint::kByte | PolylineFlags::kByte | PolylineStartWidth::kByte | PolylineEndWidth::kByte) ==
                      0 &&
                  PolylineFollows::kWord + 1 == PolylinePoint::kWord &&
                  PolylineStartWidth::kWord == PolylineFlags::kWord + 1 &&
                  PolylineCurve::kWord == PolylineCounts::kWord + 1,
              "a polyline's small fields each in a word of its own, its reals a word each");
static_assert(PolylineNcount::kWord == PolylineCounts::kWord && PolylineMdensity::kWord == PolylineCounts::kWord &&
                  PolylineNdensity::kWord == PolylineCounts::kWord && VertexFace1::kWord == VertexFace4::kWord &&
                  VertexFace2::kWord == VertexFace1::kWord && VertexFace3::kWord == VertexFace1::kWord &&
                  VertexFace1::kWord == VertexTangent::kWord + 1,
              "a mesh's counts in one word, a face's vertices in the word after the tangent");
static_assert(TextStyle::kWord == TextGeneration::kWord && TextStyle::kWord == TextHalign::kWord &&
                  TextStyle::kWord == TextValign::kWord && TextAlign::kWord == TextStyle::kWord + 1,
              "a text's small fields in one word");

// A field's bytes at its place in a word.
template <class F, class T>
uint64_t Placed(T v) {
  uint64_t w = 0;
  std::memcpy(reinterpret_cast<char*>(&w) + F::kByte, &v, sizeof v);
  return w;
}

// The words of a plain kind's record, as made zero, that most of its
// entities hold otherwise: a colour by layer, a line type scale of 1, an
// extrusion along z; a TEXT's width factor of 1; an INSERT's scales of 1
// and its one column and row. Each is a word the straight decoding sets
// for every entity of the kind.
void PutUsualWords(int type, char* record) {
  const auto put = [record](size_t word, uint64_t v) { std::memcpy(record + 8 * word, &v, 8); };
  const uint64_t one = 0x3FF0000000000000ull;  // 1.0
  put(Color::kWord, Placed<Color>(int16_t(256)));
  put(Ltscale::kWord, one);
  put(Extrusion::kWord + 2, one);
  if (type == 1) put(TextWidth::kWord, one);
  if (type == 7 || type == 8) {
    for (size_t k = 0; k < 3; ++k) put(InsertXscale::kWord + k, one);
    put(InsertColumns::kWord, Placed<InsertColumns>(int16_t(1)) | Placed<InsertRows>(int16_t(1)));
  }
}

// The kinds of runs likewise (POLYLINE and what it or an INSERT owns): a
// colour by layer, a line type scale of 1, an extrusion along z; a vertex's
// faces of -1 (all but a face's), an ATTRIB's width factor of 1.
void PutOwnedUsualWords(int type, std::vector<unsigned char>* base) {
  const bool vertex = type >= 10 && type <= 14;
  if (base->size() % 8 || base->size() < (vertex      ? sizeof(CDB_VERTEX_ENTITY_type)
                                          : type == 2 ? sizeof(CDB_ATTRIB_ENTITY_type)
                                                      : sizeof(CDB_COMMON_ENTITY_type)))
    return;
  char* record = reinterpret_cast<char*>(base->data());
  PutUsualWords(type, record);
  if (vertex) {
    auto& v = reinterpret_cast<CDB_VERTEX_ENTITY_type&>(*record);
    v.face1 = v.face2 = v.face3 = v.face4 = -1;
  }
  if (type == 2) reinterpret_cast<CDB_ATTRIB_ENTITY_type&>(*record).width_factor = 1.0;
}

// The words of a plain entity as they decode: each set once, named by the
// mask when it differs from the kind's base (m_passingBase).
class PlainWords {
 public:
  PlainWords(uint64_t* words, const uint64_t* base) : m_words(words), m_base(base) {}
  void Put(size_t word, uint64_t v) {
    m_words[word] = v;
    m_mask |= uint64_t(v != m_base[word]) << word;
  }
  void Put(size_t word, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    Put(word, v);
  }
  void Put3(size_t word, const double* d) {
    for (int k = 0; k < 3; ++k) Put(word + size_t(k), d[k]);
  }
  // An angle the file gives in radians, kept in degrees.
  void PutAngle(size_t word, double radians) {
    KDW_RadToDeg(&radians);
    Put(word, radians);
  }
  // A word of small fields, kept whether or not it is zero.
  void Keep(size_t word, uint64_t v) {
    m_words[word] = v;
    m_mask |= uint64_t(1) << word;
  }
  // Kept apart from the words while they are written, so that it stays
  // in a register.
  uint64_t Mask() const { return m_mask; }

 private:
  uint64_t* m_words;
  const uint64_t* m_base;
  uint64_t m_mask = 0;
};

// The reads of the straight decoding, as CBitReader reads the bits of a
// record that lie inside it, over the record with bytes readable behind it:
// each read takes its bits from one window without a bound to check, and
// the reader, the decoding's own, stays in registers (no word written
// through the entity can be it). A read past the record's end reads what
// stands behind it and shows in Past(), which the decoding asks before a
// read could leave those bytes (each part reads fewer than kSlack).
class PlainBits {
 public:
  static constexpr int32_t kMost = 4096;  // records beyond are not the usual
  static constexpr int32_t kSlack = 192;  // readable past a record's end
  // The record read where it stands when kSlack bytes behind it may be
  // read, else from its copy in scratch (kMost + kSlack bytes, whose bytes
  // past the copy are zeros or an earlier record's); false for a record
  // longer than kMost.
  bool Start(const unsigned char* record, int32_t size, int64_t readable, int64_t bit, unsigned char* scratch) {
    if (size > kMost) return false;
    if (readable < int64_t(size) + kSlack) {
      std::memcpy(scratch, record, size_t(size));
      record = scratch;
    }
    m_data = record;
    m_size = size;
    m_bit = bit;
    return true;
  }
  int32_t Size() const { return m_size; }
  bool Past() const { return m_bit > int64_t(m_size) * 8; }
  // The window at the read place, 57 bits at least.
  uint64_t Peek() const { return Load(m_bit >> 3) << (m_bit & 7); }
  void Skip(int bits) { m_bit += bits; }
  void SetBit(int64_t bit) { m_bit = bit; }
  uint64_t Bits(int n) {  // 1 to 57
    const uint64_t v = Peek() >> (64 - n);
    m_bit += n;
    return v;
  }
  // Whether the next n bits are the pattern, taken only then: several
  // fields of their usual values known at one look.
  bool TakeIf(uint32_t pattern, int n) {
    if ((Peek() >> (64 - n)) != pattern) return false;
    m_bit += n;
    return true;
  }
  // The two reads most fields take, inline in the decoding however long it
  // grows.
  inline __attribute__((always_inline)) int32_t BitShort() {
    const uint64_t w = Peek();
    const unsigned code = unsigned(w >> 62);
    const uint32_t raw = uint32_t(w >> 46) & 0xFFFF;
    int32_t v = code == 0 ? int32_t(int16_t((raw >> 8) | (raw << 8))) : int32_t((w >> 54) & 0xFF);
    if (code >= 2) v = -int32_t(code & 1);
    m_bit += (0x02020A12u >> (8 * code)) & 0xFF;
    return v;
  }
  inline __attribute__((always_inline)) double BitDouble() {
    const int64_t byte = m_bit >> 3;
    const int shift = int(m_bit & 7);
    const uint64_t w = Load(byte) << shift;
    const unsigned code = unsigned(w >> 62);
    uint16_t after;
    std::memcpy(&after, m_data + byte + 8, 2);
    const uint64_t raw = (w << 2) | (uint32_t(__builtin_bswap16(after)) >> (14 - shift));
    const uint64_t bits = code == 0 ? __builtin_bswap64(raw) : code == 1 ? 0x3FF0000000000000u : 0;
    m_bit += code == 0 ? 66 : 2;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  double* Point(double* p) {
    for (int k = 0; k < 3; ++k) p[k] = BitDouble();
    return p;
  }
  double RawDouble() {
    const int64_t byte = m_bit >> 3;
    const int shift = int(m_bit & 7);
    const uint64_t v = __builtin_bswap64((Load(byte) << shift) | (uint64_t(m_data[byte + 8]) >> (8 - shift)));
    m_bit += 64;
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  // A handle's text of one to four bytes into out (9 bytes at least) and
  // the number it spells, as CBitReader::ReadHandleText gives them; its
  // length with its end, 0 (nothing read) for another count.
  int HandleText(char* out, uint64_t* value) {
    const uint64_t w = Peek();
    const uint32_t n = uint32_t(w >> 60);
    if (n - 1 >= 4) return 0;
    const uint64_t v = (w << 4) >> (64 - 8 * n);
    m_bit += 4 + 8 * n;
    *value = v;
    return CBitReader::ShortHandleDigits(v, n, out) + 1;
  }
  // A reference of up to six bytes, as CBitReader::ReadHandleRef; false
  // (nothing read) for a longer one.
  bool HandleRef(KDW_HandleRef* to) {
    const uint64_t w = Peek();
    const unsigned n = unsigned(w >> 56) & 15;
    if (n > 6) return false;
    to->code = int16_t(w >> 60);
    to->value = uint32_t(((w << 8) >> 1) >> (63 - 8 * n));
    m_bit += 8 + 8 * n;
    return true;
  }
  // A counted text as CBitReader::ReadText keeps it (up to its first zero
  // byte) into out (264 bytes): its length with its end, 0 where it runs
  // past the record or keeps 255 bytes or more.
  size_t Text(char* out) {
    int32_t n = BitShort();
    if (n == -1) n = 256;
    if (n <= 0) {
      out[0] = 0;
      return 1;
    }
    if (m_bit + int64_t(n) * 8 > int64_t(m_size) * 8) return 0;
    // Seven bytes a window; the 255 that can be kept at most.
    const int32_t take = n < 255 ? n : 255;
    const int shift = int(m_bit & 7);
    for (int32_t i = 0; i < take; i += 7) {
      const uint64_t w = __builtin_bswap64(Load((m_bit >> 3) + i) << shift);
      std::memcpy(out + i, &w, 8);
    }
    m_bit += int64_t(n) * 8;
    const size_t length = strnlen(out, size_t(take));
    if (length >= 255) return 0;
    out[length] = 0;
    return length + 1;
  }

 private:
  uint64_t Load(int64_t byte) const {
    uint64_t w;
    std::memcpy(&w, m_data + byte, 8);
    return __builtin_bswap64(w);
  }
  const unsigned char* m_data = nullptr;
  int32_t m_size = 0;
  int64_t m_bit = 0;
};

// Whether the kind is one the straight decoding takes (an ATTRIB, with its
// value and tag, is left to the general path whole).
bool IsPlainType(int type) {
  const short run = KDW_DwgRunKind(type);
  return type == 17 || type == 18 || type == 19 || type == 1 || type == 31 || type == 32 ||
         (run != 0 && run != CDB_ATTRIB);
}

// The record's bits decoded as CR13Entity::ReadDwg would for the passing
// object, and KeepUndecoded would keep of it: false where the record is
// not the usual one (extended data, a preview, reactors, a read past its
// end, a text too long to keep, a handle of more bytes than the usual),
// for the general path to read it
// again in full. The bits are read on from bit `at` of the record of
// `size` bytes (past its type; its data starting at dataStart), the handle
// first, as the pass's own read of it would take it; `readable` bytes may
// be read from the record's start, scratch is PlainBits::Start's.
bool DecodePlain(CR13Drawing* d, int type, int32_t dataStart, const unsigned char* record, int32_t size,
                 int64_t readable, int64_t at, unsigned char* scratch, const uint64_t* base, KDW_PlainEntity* p) {
  // No handle taken until it is read: the pass reads it itself otherwise.
  p->handleBytes = 0;
  PlainBits r;
  if (!r.Start(record, size, readable, at, scratch)) return false;
  p->valueBytes = 0;
  r.Skip(4);
  uint64_t v = 0;
  const int handleBytes = r.HandleText(p->handleText, &v);
  if (!handleBytes) return false;
  p->handleBytes = uint8_t(handleBytes);
  p->handle = uint32_t(v);
  // No extended data, no preview, no reactors: the fields up to the link
  // bits in one window, as the common reader takes them.
  uint64_t w = r.Peek();
  if ((w >> 62) < 2 || (w >> 61 & 1) || !(w >> 26 & 1)) return false;
  const uint32_t dataBits = __builtin_bswap32(uint32_t(w >> 29));
  const uint32_t spaces = uint32_t(w >> 25) & 15, links = uint32_t(w >> 23) & 3;
  r.Skip(41);
  const int16_t paper = int16_t(spaces >> 2 & 1);
  p->paper = paper != 0;
  p->hasOwner = !(spaces >> 3 & 1) && !paper;
  const bool ltypeByLayer = links >> 1, noLinks = links & 1;
  PlainWords out(p->words, base);
  out.Put(Paper::kWord, Placed<Paper>(paper));
  int16_t color;
  w = r.Peek();
  const unsigned code = unsigned(w >> 62);
  const int used = int(0x02020A12u >> (8 * code) & 0xFF);
  if ((w << used) >> 60 == 6) {
    const uint32_t raw = uint32_t(w >> 46) & 0xFFFF;
    color = code == 0   ? int16_t((raw >> 8) | (raw << 8))
            : code == 1 ? int16_t(w >> 54 & 0xFF)
                        : int16_t(-int(code & 1));
    // A scale of 1 and visible: the base's words.
    r.Skip(used + 4);
  } else {
    color = int16_t(r.BitShort());
    out.Put(Ltscale::kWord, r.BitDouble());
    out.Put(Invisible::kWord, Placed<Invisible>(int16_t(r.BitShort())));
  }
  out.Put(Color::kWord, Placed<Color>(color));
  double pt[3], ex[3];
  // Outside a LINE an extrusion's values are bit doubles of their own.
  const auto bitExtrusion = [&] { out.Put3(Extrusion::kWord, r.Point(ex)); };
  // Most entities' thickness, extrusion and scales are the kind's base
  // words (0; 0, 0, 1; 1, 1, 1): the bit doubles' codes of those values
  // (10 for 0.0, 01 for 1.0) seen at one look and stepped over, as
  // writing the same words again would leave the mask as it is.
  constexpr uint32_t kZero = 2, kOne = 1;
  constexpr uint32_t kUsualExtrusion = kZero << 4 | kZero << 2 | kOne;
  constexpr uint32_t kUsualThicknessExtrusion = kZero << 6 | kUsualExtrusion;
  constexpr uint32_t kUnitScales = kOne << 4 | kOne << 2 | kOne;
  switch (type) {
    case 19: {  // LINE
      out.Put3(LineStart::kWord, r.Point(pt));
      out.Put3(LineEnd::kWord, r.Point(pt));
      if (r.TakeIf(kUsualThicknessExtrusion, 8)) break;
      out.Put(Thickness::kWord, r.BitDouble());
      out.Put3(Extrusion::kWord, r.Point(ex));
      break;
    }
    case 18:    // CIRCLE
    case 17: {  // ARC
      static_assert(CircleCenter::kWord == ArcCenter::kWord && CircleRadius::kWord == ArcRadius::kWord,
                    "a circle's and an arc's first fields alike");
      out.Put3(CircleCenter::kWord, r.Point(pt));
      out.Put(Elevation::kWord, pt[2]);
      out.Put(CircleRadius::kWord, r.BitDouble());
      if (!r.TakeIf(kUsualThicknessExtrusion, 8)) {
        out.Put(Thickness::kWord, r.BitDouble());
        bitExtrusion();
      }
      if (type == 17) {
        out.PutAngle(ArcStart::kWord, r.BitDouble());
        out.PutAngle(ArcEnd::kWord, r.BitDouble());
      }
      break;
    }
    case 7:
    case 8: {  // INSERT, MINSERT
      r.Point(pt);
      out.Put3(InsertPoint::kWord, pt);
      out.Put(Elevation::kWord, pt[2]);
      if (!r.TakeIf(kUnitScales, 6))
        for (size_t k = 0; k < 3; ++k) out.Put(InsertXscale::kWord + k, r.BitDouble());
      out.Put(InsertRotation::kWord, KDW_RadToDegExact(r.BitDouble()));
      if (!r.TakeIf(kUsualExtrusion, 6)) bitExtrusion();
      // Whether what it owns follows it (its references to that run, after
      // the block's, are read again when it is held); the block's index,
      // resolved at the first copy, shares the word, which is kept.
      out.Keep(InsertBlock::kWord, Placed<InsertAttribs>(int16_t(r.Bits(1))));
      int16_t columns = 1, rows = 1;
      double columnSpacing = 0, rowSpacing = 0;
      if (type == 8) {
        columns = int16_t(r.BitShort());
        rows = int16_t(r.BitShort());
        columnSpacing = r.BitDouble();
        rowSpacing = r.BitDouble();
      }
      out.Put(InsertColumns::kWord, Placed<InsertColumns>(columns) | Placed<InsertRows>(rows));
      out.Put(InsertColumnSpacing::kWord, columnSpacing);
      out.Put(InsertRowSpacing::kWord, rowSpacing);
      break;
    }
    case 1: {  // TEXT
      const double elevation = r.BitDouble();
      out.Put(Elevation::kWord, elevation);
      out.Put(TextPoint::kWord, r.RawDouble());
      out.Put(TextPoint::kWord + 1, r.RawDouble());
      out.Put(TextPoint::kWord + 2, elevation);
      out.Put(TextAlign::kWord, r.RawDouble());
      out.Put(TextAlign::kWord + 1, r.RawDouble());
      out.Put(TextAlign::kWord + 2, 0.0);
      // Extrusion, thickness, then an oblique angle of 0 (its degrees 0 too).
      if (!r.TakeIf(kUsualExtrusion << 4 | kZero << 2 | kZero, 10)) {
        bitExtrusion();
        out.Put(Thickness::kWord, r.BitDouble());
        out.PutAngle(TextOblique::kWord, r.BitDouble());
      }
      out.PutAngle(TextRotation::kWord, r.BitDouble());
      out.Put(TextHeight::kWord, r.BitDouble());
      out.Put(TextWidth::kWord, r.BitDouble());
      if (r.Past()) return false;
      const size_t valueBytes = r.Text(p->value);
      if (!valueBytes) return false;
      p->valueBytes = uint8_t(valueBytes);
      const int16_t generation = int16_t(r.BitShort());
      const int8_t halign = int8_t(r.BitShort() & 0xFF);
      const int8_t valign = int8_t(r.BitShort() & 0xFF);
      // The style's index, resolved at the first copy, stands in this word.
      out.Keep(TextStyle::kWord,
               Placed<TextGeneration>(generation) | Placed<TextHalign>(halign) | Placed<TextValign>(valign));
      break;
    }
    case 31:    // SOLID
    case 32: {  // TRACE: the corners at the elevation
      out.Put(Thickness::kWord, r.BitDouble());
      const double elevation = r.BitDouble();
      out.Put(Elevation::kWord, elevation);
      for (size_t k = 0; k < 4; ++k) {
        out.Put(SolidCorners::kWord + 3 * k, r.RawDouble());
        out.Put(SolidCorners::kWord + 3 * k + 1, r.RawDouble());
        out.Put(SolidCorners::kWord + 3 * k + 2, elevation);
      }
      if (!r.TakeIf(kUsualExtrusion, 6)) bitExtrusion();
      break;
    }
    case 6: break;  // SEQEND: no data of its own
    case 15: {      // a 2D POLYLINE, whose elevation and extrusion the vertices after it take
      out.Put(PolylineFollows::kWord, Placed<PolylineFollows>(int16_t(1)));
      out.Put(PolylineFlags::kWord, Placed<PolylineFlags>(int16_t(r.BitShort())));
      out.Put(PolylineCurve::kWord, Placed<PolylineCurve>(int16_t(r.BitShort())));
      out.Put(PolylineStartWidth::kWord, r.BitDouble());
      out.Put(PolylineEndWidth::kWord, r.BitDouble());
      out.Put(Thickness::kWord, r.BitDouble());
      const double elevation = r.BitDouble();
      out.Put(PolylinePoint::kWord + 2, elevation);
      bitExtrusion();
      d->m_polylineElevation = elevation;
      std::memcpy(d->m_polylineExtrusion, ex, sizeof ex);
      break;
    }
    case 10: {  // a 2D VERTEX, at its polyline's elevation and extrusion
      const int16_t flags = int16_t(r.Bits(8));
      out.Put(VertexFlags::kWord, Placed<VertexFlags>(flags));
      r.Point(pt);
      out.Put(VertexPoint::kWord, pt[0]);
      out.Put(VertexPoint::kWord + 1, pt[1]);
      const double elevation = d->m_polylineElevation;
      out.Put(VertexPoint::kWord + 2, elevation);
      out.Put(Elevation::kWord, elevation);
      double start = r.BitDouble(), end;
      if (start < 0) {
        start = end = -start;
      } else {
        end = r.BitDouble();
      }
      out.Put(VertexStartWidth::kWord, start);
      out.Put(VertexEndWidth::kWord, end);
      out.Put(VertexBulge::kWord, r.BitDouble());
      out.PutAngle(VertexTangent::kWord, r.BitDouble());
      out.Put3(Extrusion::kWord, d->m_polylineExtrusion);
      break;
    }
    case 16:    // a 3D POLYLINE: its spline-fit byte, then its closed byte
    case 29:    // a polyface mesh: its counts of vertices and faces
    case 30: {  // a polygon mesh: its flags, curve and counts
      // At no elevation and along z for the vertices after it.
      static constexpr double kUp[3] = {0, 0, 1};
      out.Put(PolylineFollows::kWord, Placed<PolylineFollows>(int16_t(1)));
      int16_t flags = 64, counts[4] = {0, 0, 0, 0};
      if (type == 16) {
        const unsigned spline = unsigned(r.Bits(8)), closed = unsigned(r.Bits(8));
        flags = int16_t(8 | (closed & 1) | ((spline & 3) ? 4 : 0));
      } else if (type == 30) {
        flags = int16_t(r.BitShort() | 16);
        out.Put(PolylineCurve::kWord, Placed<PolylineCurve>(int16_t(r.BitShort())));
      }
      for (int k = 0, n = type == 16 ? 0 : type == 29 ? 2 : 4; k < n; ++k) counts[k] = int16_t(r.BitShort());
      out.Put(PolylineFlags::kWord, Placed<PolylineFlags>(flags));
      out.Put(PolylineCounts::kWord, Placed<PolylineCounts>(counts[0]) | Placed<PolylineNcount>(counts[1]) |
                                         Placed<PolylineMdensity>(counts[2]) | Placed<PolylineNdensity>(counts[3]));
      d->m_polylineElevation = 0;
      std::memcpy(d->m_polylineExtrusion, kUp, sizeof kUp);
      break;
    }
    case 11:
    case 12:
    case 13: {  // a 3D polyline's or a mesh's VERTEX at its own z
      const unsigned flags = unsigned(r.Bits(8));
      out.Put(VertexFlags::kWord, Placed<VertexFlags>(int16_t(type == 11   ? flags | 32
                                                              : type == 12 ? flags | 64
                                                                           : flags & 192)));
      out.Put3(VertexPoint::kWord, r.Point(pt));
      out.Put(Elevation::kWord, pt[2]);
      out.Put3(Extrusion::kWord, d->m_polylineExtrusion);
      break;
    }
    case 14: {  // a polyface's face, at its polyline's elevation
      int16_t faces[4];
      for (int16_t& f : faces) f = int16_t(r.BitShort());
      out.Put(VertexFace1::kWord, Placed<VertexFace1>(faces[0]) | Placed<VertexFace2>(faces[1]) |
                                      Placed<VertexFace3>(faces[2]) | Placed<VertexFace4>(faces[3]));
      out.Put(VertexFlags::kWord, Placed<VertexFlags>(int16_t(128)));
      const double elevation = d->m_polylineElevation;
      out.Put(VertexPoint::kWord + 2, elevation);
      out.Put(Elevation::kWord, elevation);
      out.Put3(Extrusion::kWord, d->m_polylineExtrusion);
      break;
    }
    default: return false;
  }
  if (r.Past()) return false;
  // The references start where the data size says.
  const int64_t handles = int64_t(dataStart) * 8 + dataBits;
  if (dataBits && handles <= int64_t(r.Size()) * 8) r.SetBit(handles);
  if (!p->hasOwner) {
    p->owner.value = 0;
  } else if (!r.HandleRef(&p->owner)) {
    return false;
  }
  KDW_HandleRef ref;
  if ((r.Peek() >> 56 & 15) == 0) {
    r.Skip(12);
  } else {
    if (!r.HandleRef(&ref)) return false;
    r.Skip(4);
  }
  const int layerBytes = r.HandleText(p->texts, &v);
  if (!layerBytes) return false;
  p->layerBytes = uint8_t(layerBytes);
  char* const ltype = p->texts + p->layerBytes;
  if (ltypeByLayer) {
    std::memcpy(ltype, "-1", 3);
    p->ltypeBytes = 3;
  } else {
    r.Skip(4);
    const int ltypeBytes = r.HandleText(ltype, &v);
    if (!ltypeBytes) return false;
    p->ltypeBytes = uint8_t(ltypeBytes);
  }
  if (!noLinks && !(r.HandleRef(&ref) && r.HandleRef(&ref))) return false;
  p->ownBytes = 0;
  if (type == 1 || type == 7 || type == 8) {
    r.Skip(4);
    const int ownBytes = r.HandleText(ltype + p->ltypeBytes, &v);
    if (!ownBytes) return false;
    p->ownBytes = uint8_t(ownBytes);
  }
  if (r.Past()) return false;
  if (paper) d->SetAnyPaperSpace();
  p->recordBytes = uint16_t(r.Size());
  p->dwgType = int16_t(type);
  p->mask = out.Mask();
  return true;
}
}  // namespace

CR13Entity* CR13Drawing::KeepPlain(const KDW_PlainEntity& p, const unsigned char* objectRecord) {
  CR13UndecodedEntity* u = NewUndecoded(p.handle, p.dwgType, p.bytes, p.recordBytes, p.mask, p.layerBytes, p.ltypeBytes,
                                        p.ownBytes, p.valueBytes);
  char* at = reinterpret_cast<char*>(u + 1);
  for (uint64_t m = p.mask; m; m &= m - 1, at += 8) std::memcpy(at, &p.words[__builtin_ctzll(m)], 8);
  const size_t refTexts = size_t(p.layerBytes) + p.ltypeBytes + p.ownBytes;
  KDW_CopyShort(at, p.texts, refTexts);
  at += refTexts;
  // A TEXT's value alone (no call for the other kinds' none).
  if (p.valueBytes) std::memcpy(at, p.value, p.valueBytes);
  at += p.valueBytes;
  std::memcpy(at, objectRecord, p.recordBytes);
  m_undecodedTexts.Append(p.handleText, p.handleBytes);
  m_anyUndecoded = true;
  return CR13EntityList::UndecodedSlot(u);
}

void KDW_TextRun::Grow(size_t n) {
  const size_t capacity = std::max({2 * m_capacity, m_size + n, size_t(64)});
  char* data = static_cast<char*>(KDW_BigArrayAllocate(capacity));
  if (m_size) std::memcpy(data, m_data, m_size);
  KDW_BigArrayFree(m_data, m_capacity);
  m_data = data;
  m_capacity = capacity;
}

void CR13Drawing::ResolveUndecoded(CR13UndecodedEntity* u) {
  // The usual: a line type by layer or by block and a layer whose answer
  // an earlier lookup left, as CR13Entity::ResolveIndexes gives them. The
  // texts' lengths are known: their bytes with their ends.
  const char* ltype = u->LtypeText();
  const bool byBlock = ltype[0] == '0' && !ltype[1], byLayer = ltype[0] == '-' && ltype[1] == '1' && !ltype[2];
  CR13SymbolTable* layers = byBlock || byLayer ? GetTable(51) : nullptr;
  int16_t layer;
  if (layers && KnownLayerIndex(layers, u->LayerText(), size_t(u->layerTextBytes) - 1, &layer)) {
    u->layer = int16_t(layer + kdw13::XrefBase(this, KDW_XT_LAYER));
    u->ltype = byBlock ? 0 : -1;
  } else {
    CR13Entity::ResolveIndexes(this, u->LayerText(), ltype, &u->layer, &u->ltype, size_t(u->layerTextBytes) - 1,
                               size_t(u->ltypeTextBytes) - 1);
  }
  if (OwnIndexOffset(u->dwgType)) {
    // As the object's record resolves its block or style.
    const char* own = u->OwnText();
    const auto indexOf = [this, own, u](int table) {
      CR13SymbolTable* t = GetTable(table);
      return t && *own ? TableIndexByHandle(t, own, size_t(u->ownTextBytes) - 1) : short(-1);
    };
    const bool zero = own[0] == '0' && !own[1], none = own[0] == '-' && own[1] == '1' && !own[2];
    const short index = u->dwgType == 7 || u->dwgType == 8 ? short(indexOf(49) + kdw13::XrefBase(this, KDW_XT_BLOCK))
                        : zero                             ? kdw13::XrefBase(this, KDW_XT_STYLE)
                        : none                             ? short(-1 + kdw13::XrefBase(this, KDW_XT_STYLE))
                                                           : short(indexOf(53) + kdw13::XrefBase(this, KDW_XT_STYLE));
    const int16_t resolved = int16_t(index);
    std::memcpy(OwnIndexAt(*u), &resolved, sizeof resolved);
  }
  u->resolved = 1;
}

namespace {
// A record cleared by whole stores of a size the compiler knows (no call,
// no string instruction's start-up for a few hundred bytes).
#if defined(__SSE2__)
template <size_t... I>
inline void ClearPieces(char* to, std::index_sequence<I...>) {
  const __m128i zero = _mm_setzero_si128();
  (_mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * I), zero), ...);
}
#endif
template <class R>
inline bool ClearRecord(char* to, size_t bytes) {
  static_assert(sizeof(R) % 8 == 0, "a record of whole words");
  if (bytes != sizeof(R)) return false;
#if defined(__SSE2__)
  ClearPieces(to, std::make_index_sequence<sizeof(R) / 16>());
  if (sizeof(R) % 16) std::memset(to + sizeof(R) - 8, 0, 8);
#else
  std::memset(to, 0, sizeof(R));
#endif
  return true;
}
// The straight kinds' records, whose record as made is zero but for its
// type, cleared; false for another kind or size.
bool ClearPlainRecord(int type, size_t bytes, char* to) {
  switch (type) {
    case 19: return ClearRecord<CDB_LINE_ENTITY_type>(to, bytes);
    case 18: return ClearRecord<CDB_CIRCLE_ENTITY_type>(to, bytes);
    case 17: return ClearRecord<CDB_ARC_ENTITY_type>(to, bytes);
    case 7:
    case 8: return ClearRecord<CDB_INSERT_ENTITY_type>(to, bytes);
    case 1: return ClearRecord<CDB_TEXT_ENTITY_type>(to, bytes);
    case 31:
    case 32: return ClearRecord<CDB_TRACE_ENTITY_type>(to, bytes);
    default: return false;
  }
}
}  // namespace

void CR13Drawing::CopyUndecoded(CR13UndecodedEntity* u, CDB_ENTITY* out, bool texts) {
  if (!u->resolved) ResolveUndecoded(u);
  char* to = reinterpret_cast<char*>(out);
  const int kind = PassingKind(u->dwgType);
  const unsigned char* made = m_passingBase[kind].data();
  // The kind's base, then the kept words in their places.
  if ((m_plainKinds >> kind & 1) && ClearPlainRecord(u->dwgType, u->bytes, to)) {
    std::memcpy(to, made, 2);
    PutUsualWords(u->dwgType, to);
  } else {
    std::memcpy(to, made, u->bytes);
  }
  const uint64_t* kept = u->Words();
  for (uint64_t mask = u->mask; mask; mask &= mask - 1) std::memcpy(to + 8 * __builtin_ctzll(mask), kept++, 8);
  out->common.handle = const_cast<char*>(UndecodedHandleText(*u));
  out->common.layer = u->layer;
  out->common.ltype = u->ltype;
  // The value a copy owns, as a held TEXT's copy does (KDW_FreeEntityCopy),
  // an ATTRIB's tag too.
  if (u->dwgType == 2) {
    const char* value = u->ValueText();
    out->attrib.value = texts ? KDW_StrDup(value) : nullptr;
    out->attrib.tag = texts ? KDW_StrDup(value + std::strlen(value) + 1) : nullptr;
  } else if (u->valueTextBytes) {
    out->text.value = texts ? KDW_StrDup(u->ValueText()) : nullptr;
  }
}

void CR13Drawing::HoldAllEntities() {
  if (!m_anyUndecoded || m_allHeld) return;
  if (m_entities) m_entities->HoldAll();
  for (const CR13Block* space : {m_modelSpace.get(), m_paperSpace.get()})
    if (space && space->GetEntityList()) space->GetEntityList()->HoldAll();
  for (int i = 0; m_blocks && i < m_blocks->GetCount(); ++i)
    if (CR13Block* b = m_blocks->GetAt(short(i)); b && b->GetEntityList()) b->GetEntityList()->HoldAll();
  m_allHeld = true;
}

int CR13Drawing::OpenDWG(const char* path, CDB_OPEN_MODE) {
  CR13DrawingFile* f = OpenInput(path);
  if (!f) return 0;
  char word[7] = {};
  if (!f->Read(word, 6) || f->GetPos() != 6 || std::memcmp(word, "AC1012", 6) != 0) {
    // Another release (R14 "AC1014", R2000 "AC1015") is not this reader's.
    f->CloseFile();
    delete f;
    SetError(std::memcmp(word, "AC10", 4) == 0 ? KDW_ERR_RELEASE : KDW_ERR_NOT_DRAWING);
    return 0;
  }
  // The section locators must be there, the object map's inside the file.
  unsigned char head[57];
  const int64_t length = f->GetFileLength();
  const bool whole = f->SetPos(0, 0) && f->Read(head, sizeof head) && f->GetPos() == int32_t(sizeof head);
  const int64_t mapAt = whole ? int64_t(head[44] | head[45] << 8 | head[46] << 16) | int64_t(head[47]) << 24 : -1;
  if (!whole || mapAt <= 0 || mapAt >= length) {
    f->CloseFile();
    delete f;
    SetError(KDW_ERR_READ);
    return 0;
  }
  SetInFile(f);
  delete[] m_fileName;
  m_fileName = KDW_StrDup(path);
  SetDwg(1);
  SetFileVersion(word);
  m_version = m_fileVersion;
  return 1;
}

int CR13Drawing::ReadDwg() {
  CR13DrawingFile* f = m_inFile;
  if (!f || !IsDwg()) return 0;
  if (m_headerLoaded) return 1;
  if (m_header && !GetXrefFlag() && !m_header->ReadDwg()) {
    SetError(KDW_ERR_READ);
    return 0;
  }
  if (m_objectMap->ReadObjectMap(f) != 1 || m_objectMap->GetCount() == 0) {
    SetError(KDW_ERR_READ);
    return 0;
  }
  // The next handle follows the map's last.
  int32_t lastKey = 0;
  for (int i = 0; i < m_objectMap->GetCount(); ++i) lastKey = std::max(lastKey, m_objectMap->GetAt(i).key);
  if (m_header) {
    char seed[16];
    std::snprintf(seed, sizeof seed, "%X", unsigned(lastKey) + 1);
    m_header->SetHandSeed(seed);
    m_header->m_fileSeeds[1] = seed;
  }
  // The objects in file order, up to the map, which closes them.
  unsigned char head[52] = {};
  if (!f->SetPos(0, 0) || !f->Read(head, sizeof head) || f->GetPos() != int32_t(sizeof head)) {
    SetError(KDW_ERR_READ);
    return 0;
  }
  const int64_t mapAt = int64_t(head[44] | head[45] << 8 | head[46] << 16) | int64_t(head[47]) << 24;
  // Object types from 500 on are the file's classes: an OLE frame is read
  // as one, other entities of classes are counted by their DXF name.
  const std::unordered_map<int, DwgClass> classes = ReadDwgClasses(f, head);
  // A file saved once holds its objects in the map's order already: the
  // pass then takes them from the map itself, else from a copy in offset
  // order (the map's order among equal offsets).
  const auto inFile = [mapAt](const KDW_HandlePair& p) { return p.value > 0 && p.value < mapAt; };
  const int mapCount = m_objectMap->GetCount();
  size_t objectCount = 0;
  bool inOrder = true;
  for (int i = 0, last = 0; i < mapCount; ++i) {
    const KDW_HandlePair& p = m_objectMap->GetAt(i);
    if (!inFile(p)) continue;
    if (objectCount++ && p.value < last) inOrder = false;
    last = p.value;
  }
  std::vector<KDW_HandlePair> objects;
  if (!inOrder) {
    objects.reserve(objectCount);
    for (int i = 0; i < mapCount; ++i)
      if (inFile(m_objectMap->GetAt(i))) objects.push_back(m_objectMap->GetAt(i));
    const auto byOffset = [](const KDW_HandlePair& a, const KDW_HandlePair& b) { return a.value < b.value; };
    std::stable_sort(objects.begin(), objects.end(), byOffset);
  }

  std::vector<PendingBlock> blocks;
  // Up to the map's last key (and no further than a few times the objects,
  // whatever a damaged map says).
  BlockIndex blockByHeader(std::min<size_t>(size_t(uint32_t(lastKey)) + 1, objectCount * 4 + 65536));
  // Blocks by their BLOCK entity's handle (the last header to name one
  // wins): an index of the table code, no node for each block.
  KDW_KeyIndex blockByEntity;
  KDW_BigVector<Slot> model, paper;
  model.reserve(objectCount);
  // The entities an INSERT or POLYLINE owns, in the order read: one list,
  // grouped by owner after the pass (no list of its own for each owner).
  // Room for every object, so that it never moves as it grows: only the
  // pages it fills are touched.
  KDW_BigVector<OwnedEntity> ownedList;
  ownedList.reserve(objectCount);
  PendingBlock* bracket = nullptr;
  // Everything is read in full, whatever the viewing mode.
  const int viewFlag = m_viewFlag;
  m_viewFlag = 0;
  std::vector<unsigned char> recordBuffer;
  KDW_PlainEntity plain;
  std::vector<unsigned char> plainScratch(PlainBits::kMost + PlainBits::kSlack);
  // The list a packed entity goes into: its space's, or its block's when the
  // block is known by now; null when another entity owns it.
  const auto listOf = [&](bool hasOwner, bool inPaper, const KDW_HandleRef& owner,
                          uint32_t self) -> KDW_BigVector<Slot>* {
    if (!hasOwner) return inPaper ? &paper : &model;
    const size_t known = blockByHeader.Find(KDW_RefTarget(owner, self));
    return known != BlockIndex::kNone ? &blocks[known].entities : nullptr;
  };
  // A referenced drawing hands its lists to its host and closes its input:
  // it decodes everything now.
  const bool undecoded = !GetXrefFlag();
  if (undecoded) m_undecodedTexts.Reserve(objectCount * 8);
  // A packed entity takes a hundred bytes or more.
  if (m_entityPool) m_entityPool->ExpectBytes(objectCount * 64);
  for (size_t at = 0, passCount = inOrder ? size_t(mapCount) : objects.size(); at < passCount; ++at) {
    const KDW_HandlePair object = inOrder ? m_objectMap->GetAt(int(at)) : objects[at];
    if (inOrder && !inFile(object)) continue;
    int64_t readable = 0;
    const unsigned char* record = ReadRecordAt(f, object.value, &recordBuffer, PlainBits::kSlack, &readable);
    if (!record) continue;
    CBitReader r(record);
    r.ReadModularShort();
    const int32_t dataStart = r.GetBytePos();
    const int type = r.ReadBitShort();
    // The handle's number, as its text would read, where the pass needs it
    // (an entity reads the text itself): read on from the type when asked.
    bool handleRead = false;
    uint32_t handleValue = 0;
    const auto handle = [&] {
      if (!handleRead) {
        r.ReadBits(4);
        handleValue = r.ReadHandleValue();
        handleRead = true;
      }
      return handleValue;
    };
    SetObjectRecord(record);
    if (IsControlType(type)) {
      CR13SymbolTable* table = GetTable(type + 1);
      if (table) table->ReadDwgControl(record);
      // The viewports of a drawing saved again: the new control object's
      // records follow it.
      if (type == 64 && table->GetCount()) table->DropActiveViewports();
    } else if (type == 49) {
      auto* block = new (this) CR13Block(this);
      CR13TableRecord* header = KDW_NewR13Record(this, 49);
      header->ReadBlockHeader(block);
      const uint32_t h = HandleValue(header->GetHandle());
      if (const size_t known = blockByHeader.Find(h); known != BlockIndex::kNone) {
        // Read again by a later save: its references are the new ones.
        PendingBlock& pb = blocks[known];
        delete pb.record;
        pb.record = header;
        pb.block->SetHandles(block->GetHandle1(), block->GetHandle2());
        delete block;
      } else {
        blockByHeader.Set(h, blocks.size());
        const uint32_t entity = header->m_blockEntityRef.value;
        if (const int was = blockByEntity.First(entity); was >= 0) blockByEntity.Remove(entity, was);
        blockByEntity.Insert(entity, int(blocks.size()));
        PendingBlock pb;
        pb.block = block;
        pb.record = header;
        // Room for the entities its first and last handles span (handles
        // are dense), so that a small block's list is made once.
        const uint32_t first = header->m_firstEntity.value, last = header->m_lastEntity.value;
        if (first && last >= first) pb.entities.reserve(std::min<size_t>(size_t(last - first) + 1, 256));
        blocks.push_back(std::move(pb));
      }
    } else if (IsRecordType(type)) {
      CR13SymbolTable* table = GetTable(type);
      if (CR13TableRecord* rec = table ? table->ReadRecordDwg() : nullptr) {
        if (type == 65)
          table->AddTail(rec);
        else
          table->ReplaceOrAppend(rec);
      }
    } else if (type == 4) {
      const int known = blockByEntity.First(handle());
      bracket = known >= 0 ? &blocks[size_t(known)] : nullptr;
      if (bracket) {
        bracket->block->GetBlockEntity()->ReadDwg();
        bracket->hasBlockEntity = true;
      }
    } else if (type == 5) {
      auto* endblk = new (this) CR13EntEndblk(this);
      if (!endblk->ReadDwg()) {
        ++m_dwgSkips.failed;
        delete endblk;
        continue;
      }
      PendingBlock* owner = bracket;
      if (endblk->m_dwg.hasOwner) {
        const size_t known = blockByHeader.Find(KDW_RefTarget(endblk->m_dwg.owner, HandleValue(endblk->GetHandle())));
        if (known != BlockIndex::kNone) owner = &blocks[known];
      }
      if (owner) {
        delete owner->endblk;
        owner->endblk = endblk;
      } else {
        delete endblk;
      }
      bracket = nullptr;
    } else if (type >= 500 ? IsClassEntity(classes, type) : IsEntityType(type)) {
      // The plain kinds are read whole into their passing object, which
      // finds what the open must know (and whether the record reads); one
      // that goes straight into a space or a block without extended data
      // is left undecoded, its place in the file kept; any other is held
      // as the passing object read it, and the kind's next one is made new.
      CR13Entity* e = nullptr;
      bool read = false;
      if (const int kind = undecoded ? PassingKind(type) : -1; kind >= 0) {
        std::unique_ptr<CR13Entity>& p = m_passing[kind];
        std::vector<unsigned char>& fresh = m_passingFresh[kind];
        if (!p) {
          p.reset(KDW_MakeDwgEntity(type, this));
          // A kind's record as made is the same each time: taken from its
          // first object only (another follows each one held, such as an
          // INSERT with attributes).
          if (fresh.empty()) {
            const auto* made = reinterpret_cast<const unsigned char*>(&p->Record());
            fresh.assign(made, made + KDW_EntityRecordSize(p->Record().common.type));
            // The straight decoding writes the words that are not zero.
            if (IsPlainType(type) && fresh.size() % 8 == 0 && fresh.size() <= sizeof plain.words &&
                std::all_of(fresh.begin() + 2, fresh.end(), [](unsigned char b) { return b == 0; }))
              m_plainKinds |= 1u << kind;
            m_passingBase[kind] = fresh;
            if (m_plainKinds >> kind & 1) PutUsualWords(type, reinterpret_cast<char*>(m_passingBase[kind].data()));
            if (IsOwnedKind(type) || IsPolylineType(type)) PutOwnedUsualWords(type, &m_passingBase[kind]);
          }
        }
        const bool direct = m_directDecode && (m_plainKinds >> kind & 1);
        const std::vector<unsigned char>& base = m_passingBase[kind];
        const bool decoded = direct && DecodePlain(this, type, dataStart, record, r.GetSize(), readable,
                                                   int64_t(r.GetBytePos()) * 8 + r.GetBitPos(), plainScratch.data(),
                                                   reinterpret_cast<const uint64_t*>(base.data()), &plain);
        // The straight read took the handle where the pass would have (a
        // record it refused before the handle leaves the pass to read it).
        if (direct && plain.handleBytes) {
          handleValue = plain.handle;
          handleRead = true;
        }
        if (decoded) {
          plain.bytes = uint16_t(fresh.size());
          if (KDW_BigVector<Slot>* into = listOf(plain.hasOwner, plain.paper, plain.owner, plain.handle)) {
            into->push_back({plain.handle, KeepPlain(plain, record)});
            continue;
          }
          // In an owner's run as well.
          if (plain.hasOwner && IsOwnedKind(type)) {
            ownedList.push_back({KDW_RefTarget(plain.owner, plain.handle), {plain.handle, KeepPlain(plain, record)}});
            continue;
          }
          // Owned by another entity: held as an object, read by the general path.
        }
        // Each read starts from the record of a new object of the kind, so
        // that nothing of the one before stays in it.
        std::memcpy(static_cast<void*>(&p->Record()), fresh.data(), fresh.size());
        if (!p->ReadDwgAgain()) {
          ++m_dwgSkips.failed;
          m_carriedObjects.push_back(handle());
          continue;
        }
        p->m_dwgType = short(type);
        KDW_BigVector<Slot>* into = listOf(p->m_dwg.hasOwner, p->IsPaperSpace(), p->m_dwg.owner, p->HandleNumber());
        // What stands in an INSERT's or a POLYLINE's run is kept packed in
        // the run as well.
        const bool inRun = !into && p->m_dwg.hasOwner && IsOwnedKind(type);
        if (CR13Entity* kept = into || inRun ? KeepUndecoded(*p, base, record) : nullptr) {
          if (into)
            into->push_back({p->HandleNumber(), kept});
          else
            ownedList.push_back({KDW_RefTarget(p->m_dwg.owner, p->HandleNumber()), {p->HandleNumber(), kept}});
          continue;
        }
        e = p.release();
        read = true;
      } else {
        e = KDW_MakeDwgEntity(type >= 500 ? ClassKind(classes, type) : type, this);
      }
      if (!e) {
        if (type >= 500) m_dwgSkips.classNames[type] = classes.at(type).dxfName;
        ++m_dwgSkips.unread[type];
        m_carriedObjects.push_back(handle());
        continue;
      }
      if (!read && !e->ReadDwg()) {
        // One entity the file gives wrongly: the others still come in, and
        // a DWG save carries it over as it stands.
        ++m_dwgSkips.failed;
        m_carriedObjects.push_back(handle());
        delete e;
        continue;
      }
      e->m_dwgType = short(type);
      if (!e->m_dwg.hasOwner) {
        (e->IsPaperSpace() ? paper : model).push_back({e->HandleNumber(), e});
        continue;
      }
      // An owner may be named relative to the entity's own handle.
      const uint32_t owner = KDW_RefTarget(e->m_dwg.owner, e->HandleNumber());
      if (const size_t known = blockByHeader.Find(owner); known != BlockIndex::kNone)
        blocks[known].entities.push_back({e->HandleNumber(), e});
      else
        ownedList.push_back({owner, {e->HandleNumber(), e}});
    } else if (type != 73) {
      // Objects the library does not model (dictionaries, groups, classes'
      // objects), which a DWG save copies as they stand.
      m_carriedObjects.push_back(handle());
    }
  }
  SetObjectRecord(nullptr);
  m_viewFlag = viewFlag;

  // Each owner's run of what it owns, ordered by owner; a run taken into a
  // list (or dropped with its owner) is marked so.
  const std::vector<OwnedRun> runs = GroupByOwner(&ownedList);
  std::vector<bool> taken(runs.size());
  const auto runAt = [&](size_t at, uint32_t h) {
    return at < runs.size() && runs[at].owner == h && !taken[at] ? at : runs.size();
  };
  KDW_BigVector<Slot> children;
  // A POLYLINE's extrusion and elevation, packed or held.
  const auto polylineValuesOf = [this](CR13Entity* owner, uint64_t* values) {
    if (CR13EntityList::IsUndecoded(owner)) {
      const CR13UndecodedEntity& u = *CR13EntityList::UndecodedOf(owner);
      OwnerValuesOf(u, m_passingBase[PassingKind(u.dwgType)].data(), values);
      return;
    }
    const CDB_POLYLINE_ENTITY_type& polyline = owner->Record().polyline;
    std::memcpy(values, polyline.extrusion, 24);
    std::memcpy(values + 3, &polyline.point[2], 8);
  };
  // A list into the drawing's, the entities an INSERT or POLYLINE owns
  // following it, SEQEND last.
  auto withOwned = [&](KDW_BigVector<Slot>* list, CR13EntityList* out) {
    OrderByHandle(list);
    if (list->empty()) return;
    // The list and the runs are both in handle order: one cursor.
    size_t at = FirstRunFrom(runs, list->front().handle);
    for (Slot slot : *list) {
      const uint32_t h = slot.handle;
      while (at < runs.size() && runs[at].owner < h) ++at;
      const size_t run = runAt(at, h);
      if (run == runs.size()) {
        out->Add(slot.entity);
        continue;
      }
      children.clear();
      for (size_t i = runs[run].begin; i < runs[run].end; ++i) children.push_back(ownedList[i].slot);
      OrderByHandle(&children);
      const auto notSeqend = [](const Slot& c) { return DwgTypeOf(c.entity) != 6; };
      if (!std::is_partitioned(children.begin(), children.end(), notSeqend))
        std::stable_partition(children.begin(), children.end(), notSeqend);
      // The vertex kinds are the objects KDW_MakeDwgEntity makes them: no
      // run-time type look-up for each. A packed vertex read its values
      // from the polyline read before it, mostly its owner: held only when
      // its owner's differ, and then given those. The owner stays packed
      // when it is a POLYLINE, whose values its kept words give; another
      // kind that owns a vertex is held.
      uint64_t owners[4];
      bool ownersTaken = false;
      for (Slot& c : children) {
        const int16_t t = DwgTypeOf(c.entity);
        if (t < 10 || t > 14) continue;
        if (CR13EntityList::IsUndecoded(slot.entity) && !IsPolylineType(DwgTypeOf(slot.entity)))
          slot.entity = DecodeToHold(CR13EntityList::UndecodedOf(slot.entity));
        if (!ownersTaken) {
          polylineValuesOf(slot.entity, owners);
          ownersTaken = true;
        }
        if (CR13EntityList::IsUndecoded(c.entity)) {
          CR13UndecodedEntity* u = CR13EntityList::UndecodedOf(c.entity);
          uint64_t values[4];
          OwnerValuesOf(*u, m_passingBase[PassingKind(t)].data(), values);
          const bool elevation = t == 10 || t == 14;
          if (std::memcmp(values, owners, elevation ? 32 : 24) == 0) continue;
          c.entity = DecodeToHold(u);
        }
        // The owner's values as taken above: a packed owner stays packed.
        double given[4];
        std::memcpy(given, owners, sizeof given);
        static_cast<CR13EntVertex*>(c.entity)->TakeOwnerValues(given, given[3]);
      }
      out->Add(slot.entity);
      for (const Slot& c : children) out->Add(c.entity);
      taken[run] = true;
    }
  };
  // Entities past a space's last (or before its first) are ones its chain
  // no longer holds, with what they own.
  auto trim = [&](KDW_BigVector<Slot>* list, const CR13Block* space) {
    const uint32_t first = space ? HandleValue(space->GetHandle1()) : 0;
    const uint32_t last = space ? HandleValue(space->GetHandle2()) : 0;
    if (!last) return;
    size_t kept = 0;
    for (const Slot& slot : *list) {
      const uint32_t h = slot.handle;
      if (h > last || h < first) {
        // With the run it owns.
        if (const size_t run = runAt(FirstRunFrom(runs, h), h); run < runs.size()) {
          for (size_t i = runs[run].begin; i < runs[run].end; ++i) DropPlace(ownedList[i].slot.entity);
          taken[run] = true;
        }
        DropPlace(slot.entity);
      } else {
        (*list)[kept++] = slot;
      }
    }
    list->resize(kept);
  };
  CR13Block* spaces[2] = {nullptr, nullptr};
  CR13EntEndblk* modelEndblk = nullptr;
  if (!blocks.empty()) GetTable(49)->Reserve(blocks.size());
  for (PendingBlock& pb : blocks) {
    CR13EntBlock* be = pb.block->GetBlockEntity();
    if (!pb.hasBlockEntity || !be->Record().block.name) {
      be->SetText(&CDB_STARTBLOCK_ENTITY_type::name, pb.record->GetName());
    }
    const char* name = be->GetName();
    const int space = IsSpaceName(name, false) ? 0 : IsSpaceName(name, true) ? 1 : -1;
    if (space >= 0) {
      KDW_BigVector<Slot>& list = space ? paper : model;
      list.insert(list.end(), pb.entities.begin(), pb.entities.end());
      spaces[space] = pb.block;
      SetSpaceRecord(space, pb.record);
      // The space's BLOCK keeps its ENDBLK for a DWG save; model space's
      // also closes the entities' list.
      if (pb.endblk) be->SetEndblk(space == 0 ? new (this) CR13EntEndblk(*pb.endblk) : pb.endblk);
      if (space == 0) modelEndblk = pb.endblk;
      continue;
    }
    CR13EntityList* list = pb.block->GetEntityList();
    list->Reserve(pb.entities.size() + 1);
    withOwned(&pb.entities, list);
    if (!pb.endblk) pb.endblk = new (this) CR13EntEndblk(this);
    be->SetEndblk(new (this) CR13EntEndblk(*pb.endblk));
    list->Add(pb.endblk);
    pb.record->SetName(name);
    GetTable(49)->AddTail(pb.record);
    m_blocks->Add(pb.block);
  }
  trim(&model, spaces[0]);
  trim(&paper, spaces[1]);
  // The paper space's own BLOCK and ENDBLK do not count.
  m_anyPaperSpace = paper.empty() ? 0 : 1;
  m_entities->Reserve(model.size() + paper.size() + ownedList.size() + 1);
  withOwned(&model, m_entities.get());
  withOwned(&paper, m_entities.get());
  // What nobody owns (its owner is not in the file) is not brought in.
  for (size_t run = 0; run < runs.size(); ++run)
    for (size_t i = runs[run].begin; i < runs[run].end && !taken[run]; ++i) {
      ++m_dwgSkips.unread[DwgTypeOf(ownedList[i].slot.entity)];
      DropPlace(ownedList[i].slot.entity);
    }
  m_entities->Add(modelEndblk ? modelEndblk : new (this) CR13EntEndblk(this));
  m_modelSpace.reset(spaces[0]);
  m_paperSpace.reset(spaces[1]);
  if (!spaces[0]) SetSpaceRecord(0, nullptr);

  // Layers' line types by handle, then layer "0" first.
  CR13SymbolTable* layers = GetTable(51);
  CR13SymbolTable* ltypes = GetTable(57);
  for (short i = 0; i < layers->GetCount(); ++i) {
    CR13TableRecord* rec = layers->GetRecordAt(i);
    if (!rec->m_ltypeHandle.empty() && rec->m_ltypeHandle != "0" && rec->m_ltypeHandle != "-1")
      rec->Layer().ltype = ltypes->FindIndexByHandle(rec->m_ltypeHandle.c_str());
  }
  if (const char* zero = layers->GetHandleByName("0")) {
    m_layer0Handle = zero;
    ++m_layer0Settings;
    layers->MoveToHead(m_layer0Handle.c_str());
  }
  if (m_header && !GetXrefFlag()) {
    m_header->ResolveNames();
    m_header->ResolveIndices();
  }
  m_headerLoaded = true;
  m_restLoaded = true;
  return 1;
}
