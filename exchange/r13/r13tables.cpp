/*
 * Holds the records of the R13 symbol tables, reads them from DXF groups or DWG objects, and finds
 * them by name or handle. A table owns its records in a list; two hash indexes lead from folded
 * names and handles to list positions, so code that moves records must update both. For DXF a
 * record takes its groups in TakeDxfGroup; for DWG the table sets the drawing's object record,
 * which the record then decodes. Records from callers pass through SetFromInterface, which copies
 * the texts they point to. Line types are addressed by a number of their own, not by position.
 */
#include "exchange/r13/r13tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/interface/shapetable.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13handles.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

// Only ASCII small letters change. The second byte of a Shift-JIS character can have the value of
// a small letter, so a pair is stepped over whole; folding its second byte would make it another
// character. A null name gives an empty text.
std::string KDW_FoldName(const char* name) {
  std::string k(name ? name : "");
  for (size_t i = 0; i < k.size(); ++i) {
    if (sjis::IsLead(k[i]) && i + 1 < k.size()) {
      ++i;
    } else if (k[i] >= 'a' && k[i] <= 'z') {
      k[i] = char(k[i] - 'a' + 'A');
    }
  }
  return k;
}

// Handles that differ only in leading zeros or letter case give one key: "00a1f" and "A1F" both
// give "A1F", and "0" gives an empty text. At most 16 digits are used.
std::string KDW_HandleKey(const char* handle) {
  std::string k;
  if (!handle) return k;
  while (*handle == '0') ++handle;
  for (int i = 0; i < 16 && handle[i]; ++i) {
    const char c = handle[i];
    k += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  return k;
}

namespace {
// FNV-1a over the bytes, with a final mix so that the low bits a slot
// takes depend on every byte.
constexpr uint64_t kHashStart = 14695981039346656037ull;
inline uint64_t HashByte(uint64_t h, unsigned char c) { return (h ^ c) * 1099511628211ull; }
inline uint64_t HashEnd(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  return h ^ (h >> 33);
}
inline unsigned char FoldLetter(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
}  // namespace

// Must fold just as KDW_FoldedNameEqual does: names that compare equal but hash apart would not be
// found. A lead byte at the end of the text has no partner and is hashed alone, so the loop does
// not step over the terminator.
uint64_t KDW_FoldedNameHash(const char* name) {
  uint64_t h = kHashStart;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name ? name : ""); *p; ++p) {
    if (sjis::IsLead(char(*p)) && p[1]) {
      h = HashByte(HashByte(h, *p), p[1]);
      ++p;
    } else {
      h = HashByte(h, FoldLetter(*p));
    }
  }
  return HashEnd(h);
}

// Follows the rules of KDW_HandleKey without building the text. Null, an empty handle and "0" all
// give the same hash; FirstHandlePosition turns null away before it gets here.
uint64_t KDW_HandleKeyHash(const char* handle) {
  uint64_t h = kHashStart;
  if (handle) {
    while (*handle == '0') ++handle;
    for (int i = 0; i < 16 && handle[i]; ++i) h = HashByte(h, FoldLetter(static_cast<unsigned char>(handle[i])));
  }
  return HashEnd(h);
}

// Returns 1 for equal names and 0 otherwise, the reverse of strcmp. y[1] is read only after y[0]
// matched a lead byte, so neither text is read past its end.
int KDW_FoldedNameEqual(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (;;) {
    if (sjis::IsLead(char(*x)) && x[1]) {
      // A double-byte character is compared as it stands, in both bytes.
      if (x[0] != y[0] || x[1] != y[1]) return 0;
      x += 2;
      y += 2;
      continue;
    }
    if (FoldLetter(*x) != FoldLetter(*y)) return 0;
    if (!*x) return 1;
    ++x;
    ++y;
  }
}

// ---- The key index ------------------------------------------------------------

void KDW_KeyIndex::Clear() {
  m_slots.clear();
  m_next.clear();
  m_used = 0;
}

// Keeps at least two slots for each position, in a power of two, so that SlotOf can use a mask and
// a probe soon meets a free slot. For 20 positions want goes 16, 32, 64. The table only grows; a
// smaller request leaves the slots as they are.
void KDW_KeyIndex::Reserve(size_t positions) {
  m_next.reserve(positions);
  size_t want = 16;
  while (want < positions * 2) want *= 2;
  if (want <= m_slots.size()) return;
  std::vector<Slot> old;
  old.swap(m_slots);
  m_slots.assign(want, Slot{0, -1, -1});
  // Entries are placed anew because their slot depends on the mask. The chains in m_next go by
  // list position and need no change.
  for (const Slot& s : old)
    if (s.head >= 0) m_slots[SlotOf(s.key)] = s;
}

// Gives the slot that holds the key, or the free slot where it would go. The probe ends because
// Insert keeps at least half of the slots free. There must be slots at all: First and Remove test
// for that, and Insert grows the table first.
size_t KDW_KeyIndex::SlotOf(uint64_t key) const {
  const size_t mask = m_slots.size() - 1;
  size_t i = size_t(key) & mask;
  while (m_slots[i].head >= 0 && m_slots[i].key != key) i = (i + 1) & mask;
  return i;
}

// Reserve doubles what it is given, so passing the present slot count doubles the table: 16 slots
// become 32. An empty table starts with 16.
void KDW_KeyIndex::Grow() { Reserve(m_slots.empty() ? 8 : m_slots.size()); }

// Positions with one key form a chain in m_next in rising order, so a lookup meets the first
// record of the list first. The key is a hash, so different names can share a chain and callers
// must compare the record itself. The position must not be in a chain yet.
void KDW_KeyIndex::Insert(uint64_t key, int at) {
  if (size_t(at) >= m_next.size()) m_next.resize(size_t(at) + 1, -1);
  m_next[size_t(at)] = -1;
  // Growing moves the slots, so this comes before the reference s is taken. With 16 slots the
  // ninth key makes the table grow, since 9 * 2 is above 16.
  if ((m_used + 1) * 2 > m_slots.size()) Grow();
  Slot& s = m_slots[SlotOf(key)];
  if (s.head < 0) {
    s = Slot{key, at, at};
    ++m_used;
  } else if (at > s.tail) {
    // Records are mostly appended: the new position ends its chain.
    m_next[size_t(s.tail)] = at;
    s.tail = at;
  } else if (at < s.head) {
    m_next[size_t(at)] = s.head;
    s.head = at;
  } else {
    // The position belongs inside the chain: walk to the last one below it and link behind that.
    // In a chain of 2 and 7, position 5 goes behind 2.
    int p = s.head;
    while (m_next[size_t(p)] >= 0 && m_next[size_t(p)] < at) p = m_next[size_t(p)];
    m_next[size_t(at)] = m_next[size_t(p)];
    m_next[size_t(p)] = at;
  }
}

// Expects the position to stand in the chain of this key, so the hash must be the one it was
// inserted with. A caller that renames a record has to take the hash of the old name first.
void KDW_KeyIndex::Remove(uint64_t key, int at) {
  if (m_slots.empty()) return;
  Slot& s = m_slots[SlotOf(key)];
  if (s.head < 0) return;
  int before = -1;
  for (int p = s.head; p >= 0 && p != at; p = m_next[size_t(p)]) before = p;
  if (before < 0 && s.head != at) return;
  const int after = m_next[size_t(at)];
  m_next[size_t(at)] = -1;
  if (before >= 0) {
    m_next[size_t(before)] = after;
  } else {
    s.head = after;
  }
  // When the last position goes, its predecessor becomes the tail, or -1 if the chain is now
  // empty.
  if (s.tail == at) s.tail = before;
  if (s.head >= 0) return;
  // The slot is free again: the keys probed past it move back so that
  // every lookup still meets them before a free slot.
  --m_used;
  const size_t mask = m_slots.size() - 1;
  size_t hole = size_t(&s - m_slots.data());
  for (size_t i = (hole + 1) & mask; m_slots[i].head >= 0; i = (i + 1) & mask) {
    // With the hole at 3, an entry at 5 whose home is 3 has a probe distance of 2, not less than
    // the distance of 2 from the hole, so it moves to 3. With home 4 the distance is 1 and it
    // stays: a lookup that starts at 4 does not pass slot 3.
    const size_t home = size_t(m_slots[i].key) & mask;
    // The entry may move to the hole when its home is not between the hole
    // and its place (cyclically).
    if (((i - home) & mask) >= ((i - hole) & mask)) {
      m_slots[hole] = m_slots[i];
      m_slots[i].head = -1;
      hole = i;
    }
  }
}

// Positions at or above from rise by one in the chains, heads and tails; the chain end -1 lies
// below from and stays. With from 1, a chain 0, 1, 3 becomes 0, 2, 4. Then m_next gets a place at
// from, as it is indexed by position. The new position is in no chain until IndexRecord adds it.
void KDW_KeyIndex::OpenPosition(int from) {
  auto up = [from](int& p) {
    if (p >= from) ++p;
  };
  for (int& p : m_next) up(p);
  for (Slot& s : m_slots)
    if (s.head >= 0) {
      up(s.head);
      up(s.tail);
    }
  if (size_t(from) <= m_next.size()) m_next.insert(m_next.begin() + from, -1);
}

// A free slot has head -1, so an unknown key gives -1 as an empty table does.
int KDW_KeyIndex::First(uint64_t key) const {
  if (m_slots.empty()) return -1;
  return m_slots[SlotOf(key)].head;
}

namespace {
double Real(const char* v) { return KDW_DxfReal(v); }
int16_t Short(const char* v) { return int16_t(KDW_DxfInteger(v)); }
// The cast keeps the low eight bits, so 300 becomes 44.
unsigned char Byte(const char* v) { return static_cast<unsigned char>(KDW_DxfInteger(v)); }
bool Is(const char* a, const char* b) { return sjis::CompareNoCase(a, b) == 0; }
}  // namespace

// ---- Records ---------------------------------------------------------------------

void* KDW_DrawingPooled::operator new(size_t n, CR13Drawing* drawing) {
#ifdef KDW_R13_EXACT_RECORDS
  (void)drawing;
  return CR12EntityPool::Allocate(nullptr, n);
#else
  return CR12EntityPool::Allocate(drawing ? drawing->m_entityPool : nullptr, n);
#endif
}

void* KDW_DrawingPooled::operator new(size_t n) { return CR12EntityPool::Allocate(nullptr, n); }
void KDW_DrawingPooled::operator delete(void* p) { CR12EntityPool::Free(p); }
// The language calls this form when a constructor throws after the new with a drawing. It has to
// match that new, or the memory would not be given back.
void KDW_DrawingPooled::operator delete(void* p, CR13Drawing*) { CR12EntityPool::Free(p); }

CR13TableRecord::KindPart::KindPart() { std::memset(static_cast<void*>(&rec), 0, sizeof rec); }

// A block record lives in m_block, so only the other kinds make their kind part at once. A line
// type starts with the number -123, which fits no index, until a table numbers it.
CR13TableRecord::CR13TableRecord(CR13Drawing* drawing, short type) : m_drawing(drawing), m_type(type) {
  std::memset(static_cast<void*>(&m_block), 0, sizeof m_block);
  if (type != 49) Kind();
  if (type == 57) m_number = -123;
}

CR13TableRecord::~CR13TableRecord() {
  // A text is on the heap only when it did not fit its room inside the record, so the pointer is
  // compared with the room before it is freed.
  if (m_name != m_nameRoom) delete[] m_name;
  if (m_handle != m_handleRoom) delete[] m_handle;
  for (char* t : m_texts) delete[] t;
  if (!m_kind) return;
  // The interface records of the kinds share one memory area, so dashes may be looked at only in a
  // line type; in another kind these bytes hold other fields.
  if (m_type == 57) delete[] m_kind->rec.ltype.dashes;
  for (KDW_MlineElement& e : m_kind->m_mline.elements) delete[] e.ltypeHandle;
}

// Tells where a kind keeps its name pointer and its flag byte. SetName uses the first, IsDeleted
// and MarkDeleted the second. Null stands for a part the kind does not have here: the flags of a
// multiline style, for one, are 16 bits wide and sit in m_mline.
std::pair<char**, unsigned char*> CR13TableRecord::Slots() {
  switch (m_type) {
    case 49: return {&m_block.name, &m_block.flags};
    case 51: return {&Kind().rec.layer.name, &Kind().rec.layer.flags};
    case 53: return {&Kind().rec.style.name, &Kind().rec.style.flags};
    case 57: return {&Kind().rec.ltype.name, &Kind().rec.ltype.flags};
    case 61: return {&Kind().rec.view.name, &Kind().rec.view.flags};
    case 63: return {&Kind().rec.ucs.name, &Kind().rec.ucs.flags};
    case 65: return {&Kind().rec.vport.name, &Kind().rec.vport.flags};
    case 67: return {&Kind().rec.appid.name, &Kind().rec.appid.flags};
    case 69: return {&Kind().rec.dimstyle.name, &Kind().rec.dimstyle.flags};
    case 71: return {nullptr, &Kind().m_vpEntHdr.flags};
    // The multiline style's interface record begins with its name.
    case 73: return {reinterpret_cast<char**>(Kind().rec.mlinestyle.bytes), nullptr};
    default: return {nullptr, nullptr};
  }
}

// Returns the pointer to keep: room for a text that fits, a heap copy for a longer one, null for
// null. The new text is copied before the old one is freed, and with memmove, because text may
// point into old or room. In a room of 8 bytes, 7 characters fit beside the terminator.
char* kdw13::KeepText(char* old, char* room, size_t size, const char* text) {
  char* kept = nullptr;
  if (text) {
    const size_t n = std::strlen(text);
    if (n < size) {
      std::memmove(room, text, n + 1);
      kept = room;
    } else {
      kept = KDW_StrDup(text);
    }
  }
  if (old != room) delete[] old;
  return kept;
}

void CR13TableRecord::SetName(const char* name) {
  m_name = kdw13::KeepText(m_name, m_nameRoom, sizeof m_nameRoom, name ? name : "");
  // The interface record carries the same pointer, so it has to be renewed whenever m_name moves,
  // or it would point to a freed text.
  if (char** slot = Slots().first) std::memcpy(static_cast<void*>(slot), &m_name, sizeof m_name);
}

void CR13TableRecord::SetHandle(const char* handle) {
  m_handle = kdw13::KeepText(m_handle, m_handleRoom, sizeof m_handleRoom, handle);
}

// The text stays in m_texts until the record is destroyed or SetFromInterface clears the list. A
// field can therefore be given a new text without freeing its old one.
char* CR13TableRecord::OwnText(const char* text) {
  char* t = KDW_StrDup(text ? text : "");
  m_texts.push_back(t);
  return t;
}

// Kinds 49 and 71 never count as deleted. A multiline style has its mark in bit 128 of its own
// flags, the other kinds in the flag byte of their interface record.
bool CR13TableRecord::IsDeleted() const {
  if (m_type == 73) return (Kind().m_mline.flags & 128) != 0;
  if (m_type == 49 || m_type == 71) return false;
  return (const_cast<CR13TableRecord*>(this)->Slots().second[0] & CDB_FLAG_DELETED) != 0;
}

void CR13TableRecord::MarkDeleted() {
  if (m_type == 73) {
    Kind().m_mline.flags = int16_t(Kind().m_mline.flags | 128);
  } else if (unsigned char* f = Slots().second) {
    *f = static_cast<unsigned char>(*f | CDB_FLAG_DELETED);
  }
}

// A deleted record does not match, so its name can be given to a new one. MatchHandle has no such
// test, so a deleted record is still found by its handle.
int CR13TableRecord::MatchName(const char* name) const {
  if (m_type == 71 || !name || IsDeleted()) return 0;
  return KDW_FoldedNameEqual(GetName(), name);
}

int CR13TableRecord::MatchHandle(const char* handle) const {
  if (m_type == 71) return 0;
  // KDW_HandleTextEqual answers 0 for equal handles, hence the compare with 0.
  return m_handle && handle && KDW_HandleTextEqual(m_handle, handle) == 0 ? 1 : 0;
}

// Tells whether a double has to be written in full. DWG bit doubles have short codes for 0.0 and
// 1.0, and for these the answer is 0. The test for 1.0 is on the bytes, so 1.0000001 gives 1.
int CR13TableRecord::IsFullDouble(double v) {
  // A value that is no number counts as 0, as the original's compare took it.
  if (v == 0.0 || std::isnan(v)) return 0;
  const double one = 1.0;
  return std::memcmp(&v, &one, sizeof v) == 0 ? 0 : 1;
}

// The copy is shallow: its name still points to this record's text. The line type index is worked
// out afresh from the handle, so it is right even after the line types have moved. Handle "0"
// gives 0, "-1" gives -1, and a handle the table does not hold gives -1 as well.
void CR13TableRecord::CopyOut(CDB_LAYER_TBL_type* out) {
  if (!out) return;
  *out = Kind().rec.layer;
  if (Is(m_ltypeHandle.c_str(), "0")) {
    out->ltype = 0;
  } else if (Is(m_ltypeHandle.c_str(), "-1")) {
    out->ltype = -1;
  } else {
    CR13SymbolTable* ltypes = m_drawing ? m_drawing->GetTable(57) : nullptr;
    out->ltype = ltypes ? ltypes->FindIndexByHandle(m_ltypeHandle.c_str()) : short(-1);
  }
}

void CR13TableRecord::CopyOut(CDB_BLOCK_TBL* out) {
  if (out) *out = m_block;
}

// x is the first coordinate, which the caller has read; n more groups are taken for the others.
// Their codes are not compared except with 0, which ends the point early and leaves the remaining
// coordinates as they were.
int CR13TableRecord::ReadDxfPoint(double* p, const char* x, int n) {
  p[0] = Real(x);
  for (int i = 1; i <= n; ++i) {
    short code = 0;
    char v[kDxfValueSize];
    if (!m_drawing->ReadDxfGroup(&code, v)) return 0;
    // The record's end is not a coordinate: it is given back.
    if (code == 0) {
      m_drawing->UnreadDxfGroup(code, v);
      return 1;
    }
    p[i] = Real(v);
  }
  return 1;
}

// Takes groups up to the next 0 group and copies that group's value to next, which tells the
// table's loop what comes then. At the end of the input next is empty and the answer is 0.
int CR13TableRecord::ReadDxf(char* next) {
  if (m_type == 71 || !m_drawing) return 0;
  // Clears what an earlier reading gathered, since TakeDxfGroup only adds to these lists.
  Kind().m_readDashes.clear();
  Kind().m_readShapes.clear();
  Kind().m_readDashCount = 0;
  Kind().m_mlineAt = -1;
  short code = 0;
  char value[kDxfValueSize];
  int ok = 1;
  for (;;) {
    if (!m_drawing->ReadDxfGroup(&code, value)) {
      next[0] = 0;
      ok = 0;
      break;
    }
    if (code == 0) {
      sjis::CopyBounded(next, kDxfValueSize, value);
      break;
    }
    if (!TakeDxfGroup(code, value)) {
      ok = 0;
      break;
    }
  }
  // A record without group 2 gets an empty name instead of null, because PrefixNames, for one,
  // appends the name to a string.
  if (!m_name) SetName("");
  if (m_type == 57) {
    // As many dashes as group 73 says, those not given 0.
    SetDashes(Kind().m_readDashes, Kind().m_readDashCount);
    Kind().m_shapeCodes.assign(size_t(Kind().m_readDashCount), 0);
    for (size_t i = 0; i < Kind().m_shapeCodes.size() && i < Kind().m_readShapes.size(); ++i)
      Kind().m_shapeCodes[i] = Kind().m_readShapes[i];
  }
  if (m_type == 73)
    for (KDW_MlineElement& e : Kind().m_mline.elements) {
      // Both become the BYLAYER values used here, 256 for a colour and -1 for a line type index.
      // ReadDwg does the same.
      if (e.color == -1) e.color = 256;
      if (e.ltypeIndex == 32767) e.ltypeIndex = -1;
    }
  if (m_type == 53 && ok) ok = LoadStyleFont(false);
  return ok;
}

// The array gets exactly count entries: with count 4 and two values the last two are 0, and values
// beyond count are dropped. A count of 0 or less leaves no array. The old array is deleted, so
// l.dashes must be null or belong to this record on entry.
void CR13TableRecord::SetDashes(const std::vector<double>& dashes, int count) {
  CDB_LTYPE_TBL_type& l = Kind().rec.ltype;
  delete[] l.dashes;
  l.dashes = nullptr;
  l.dash_count = int16_t(count);
  if (count <= 0) return;
  l.dashes = new double[size_t(count)]();
  for (int i = 0; i < count && size_t(i) < dashes.size(); ++i) l.dashes[i] = dashes[size_t(i)];
}

// Stores one group in the field its code stands for in this kind; codes it does not know are
// passed over with 1. The answer 0 stops ReadDxf. A point group also consumes the groups of its
// further coordinates.
int CR13TableRecord::TakeDxfGroup(short code, const char* v) {
  if (code == 2) {
    SetName(v);
    return 1;
  }
  // DIMSTYLE records carry their handle in 105.
  if ((code == 5 && m_type != 69) || (code == 105 && m_type == 69)) {
    SetHandle(v);
    return 1;
  }
  switch (m_type) {
    case 51:
      if (code == 70) Kind().rec.layer.flags = Byte(v);
      if (code == 62) Kind().rec.layer.color = Short(v);
      if (code == 6) {
        // The line type is looked up by name but kept by handle, which stays right when positions
        // change. If the table does not hold the name, the handle is left empty and the name is
        // kept in m_ltypeName. "0" and "-1" take the place of a handle for BYBLOCK and BYLAYER.
        CR13SymbolTable* ltypes = m_drawing->GetTable(57);
        if (!ltypes) return 0;
        const char* h = Is(v, "BYBLOCK") ? "0" : Is(v, "BYLAYER") ? "-1" : ltypes->GetHandleByName(v);
        m_ltypeHandle = h ? h : "";
        m_ltypeName = h ? "" : v;
        // BYBLOCK keeps its index 0, as the copy out gives it: -1 would read
        // as BYLAYER.
        Kind().rec.layer.ltype = !h ? short(-1) : h[0] == '0' && !h[1] ? short(0) : ltypes->FindIndexByHandle(h);
      }
      break;
    case 57: {
      CDB_LTYPE_TBL_type& l = Kind().rec.ltype;
      if (code == 70) l.flags = Byte(v);
      if (code == 3) l.description = OwnText(v);
      if (code == 72) l.alignment = Byte(v);
      // A count is a byte; the dashes are kept however many there are.
      if (code == 73) Kind().m_readDashCount = Byte(v);
      if (code == 40) l.pattern_length = Real(v);
      if (code == 49) {
        // Both lists grow together, so the shape code of a later group 74 lands on the dash read
        // last.
        Kind().m_readDashes.push_back(Real(v));
        Kind().m_readShapes.push_back(0);
      }
      // A shape code before any dash has no dash to go with.
      if (code == 74 && !Kind().m_readShapes.empty()) Kind().m_readShapes.back() = Short(v);
      break;
    }
    case 53: {
      CDB_STYLE_TBL_type& s = Kind().rec.style;
      if (code == 70) s.flags = Byte(v);
      if (code == 40) s.height = Real(v);
      if (code == 41) s.width_factor = Real(v);
      if (code == 50) s.oblique = Real(v);
      if (code == 71) s.generation = Byte(v);
      if (code == 42) s.last_height = Real(v);
      if (code == 3) s.font_file = OwnText(v);
      if (code == 4) s.bigfont_file = OwnText(v);
      break;
    }
    case 65: {
      CDB_VPORT_TBL_type& p = Kind().rec.vport;
      switch (code) {
        case 70: p.flags = Byte(v); break;
        case 10: return ReadDxfPoint(p.lower_left, v, 1);
        case 11: return ReadDxfPoint(p.upper_right, v, 1);
        case 12: return ReadDxfPoint(p.view_center, v, 1);
        case 13: return ReadDxfPoint(p.snap_base, v, 1);
        case 14: return ReadDxfPoint(p.snap_spacing, v, 1);
        case 15: return ReadDxfPoint(p.grid_spacing, v, 1);
        case 16: return ReadDxfPoint(p.view_dir, v, 2);
        case 17: return ReadDxfPoint(p.target, v, 2);
        case 40: p.view_height = Real(v); break;
        case 41: p.aspect = Real(v); break;
        case 42: p.lens_length = Real(v); break;
        case 43: p.front_clip = Real(v); break;
        case 44: p.back_clip = Real(v); break;
        case 50: p.snap_angle = Real(v); break;
        case 51: p.twist = Real(v); break;
        case 71: p.view_mode = Short(v); break;
        case 72: p.circle_zoom = Short(v); break;
        case 73: p.fast_zoom = Short(v); break;
        case 74: p.ucs_icon = Short(v); break;
        case 75: p.snap_on = Short(v); break;
        case 76: p.grid_on = Short(v); break;
        case 77: p.snap_style = Short(v); break;
        case 78: p.snap_isopair = Short(v); break;
        default: break;
      }
      break;
    }
    case 61: {
      CDB_VIEW_TBL_type& w = Kind().rec.view;
      switch (code) {
        case 70: w.flags = Byte(v); break;
        case 40: w.view_height = Real(v); break;
        case 41: w.view_width = Real(v); break;
        case 10: return ReadDxfPoint(w.view_center, v, 1);
        case 11: return ReadDxfPoint(w.view_dir, v, 2);
        case 12: return ReadDxfPoint(w.target, v, 2);
        case 42: w.lens_length = Real(v); break;
        case 43: w.front_clip = Real(v); break;
        case 44: w.back_clip = Real(v); break;
        case 50: w.twist = Real(v); break;
        case 71: w.view_mode = Short(v); break;
        default: break;
      }
      break;
    }
    case 63: {
      CDB_UCS_TBL_type& u = Kind().rec.ucs;
      if (code == 70) u.flags = Byte(v);
      // The last digit picks the vector and the tens digit the coordinate: 21 is x_axis[1] and 32
      // is y_axis[2]. A code such as 13 is passed over.
      if (code >= 10 && code <= 32 && code % 10 <= 2) {
        double* axis = code % 10 == 0 ? u.origin : code % 10 == 1 ? u.x_axis : u.y_axis;
        axis[code / 10 - 1] = Real(v);
      }
      break;
    }
    case 67:
      if (code == 70) Kind().rec.appid.flags = Byte(v);
      break;
    case 69: {
      CDB_DIMSTYLE_TBL_type& d = Kind().rec.dimstyle;
      // The group codes index these two lists, so the order of the entries must not change. In
      // reals, 40 to 48 are places 0 to 8 and 140 to 147 are 9 to 16, so 141 is reals[10], dimcen.
      // In shorts, 71 to 78 are 0 to 7, 170 to 175 are 8 to 13 and 176 to 178 are 14 to 16.
      double* reals[] = {&d.dimscale, &d.dimasz,  &d.dimexo, &d.dimdli,  &d.dimexe, &d.dimrnd,
                         &d.dimdle,   &d.dimtp,   &d.dimtm,  &d.dimtxt,  &d.dimcen, &d.dimtsz,
                         &d.dimaltf,  &d.dimlfac, &d.dimtvp, &d.dimtfac, &d.dimgap};
      int16_t* shorts[] = {&d.dimtol, &d.dimlim,  &d.dimtih,  &d.dimtoh,  &d.dimse1,  &d.dimse2,
                           &d.dimtad, &d.dimzin,  &d.dimalt,  &d.dimaltd, &d.dimtofl, &d.dimsah,
                           &d.dimtix, &d.dimsoxd, &d.dimclrd, &d.dimclre, &d.dimclrt};
      if (code == 70) d.flags = Byte(v);
      if (code == 3) d.dimpost = OwnText(v);
      if (code == 4) d.dimapost = OwnText(v);
      if (code == 5) d.dimblk = OwnText(v);
      if (code == 6) d.dimblk1 = OwnText(v);
      if (code == 7) d.dimblk2 = OwnText(v);
      if (code >= 40 && code <= 48) *reals[code - 40] = Real(v);
      if (code >= 140 && code <= 147) *reals[code - 140 + 9] = Real(v);
      // 71 to 78 and 170 to 175 are bytes in the file.
      if (code >= 71 && code <= 78) *shorts[code - 71] = int16_t(Byte(v));
      if (code >= 170 && code <= 175) *shorts[code - 170 + 8] = int16_t(Byte(v));
      if (code >= 176 && code <= 178) *shorts[code - 176 + 14] = Short(v);
      // Groups 270 to 275 take places 0 to 5, and 280 to 288 take places 6 to 14. ReadDwg fills
      // the same places.
      if (code >= 270 && code <= 275) Kind().m_dimExtra[code - 270] = Short(v);
      if (code >= 280 && code <= 288) Kind().m_dimExtra[code - 280 + 6] = Short(v);
      if (code == 340) {
        uint32_t h = 0;
        KDW_ParseHandle(v, &h);
        Kind().m_dimtxstyRef.value = h;
      }
      break;
    }
    case 49:
      if (code == 70) m_block.flags = Byte(v);
      break;
    case 73: {
      auto& m = Kind().m_mline;
      // m_mlineAt is the element being filled, or -1 while no list is open. Behind the last
      // element it equals the size and inList is false again, so further element groups cannot
      // write past the list.
      const bool inList = Kind().m_mlineAt >= 0 && size_t(Kind().m_mlineAt) < m.elements.size();
      switch (code) {
        case 51: m.startAngle = Real(v); break;
        case 52: m.endAngle = Real(v); break;
        case 70: m.flags = Short(v); break;
        case 3:
          m.description = v;
          m.hasDescription = true;
          break;
        case 71: {
          // A count below 0 opens no list.
          const int n = KDW_DxfInteger(v);
          m.elements.assign(size_t(n > 0 && n <= 32767 ? n : 0), KDW_MlineElement{});
          Kind().m_mlineAt = m.elements.empty() ? -1 : 0;
          break;
        }
        case 49:
          if (inList) m.elements[size_t(Kind().m_mlineAt)].offset = Real(v);
          break;
        case 62:
          // Group 62 has two meanings: an element's colour while the list is being filled, the
          // fill colour before and after it.
          if (inList) {
            m.elements[size_t(Kind().m_mlineAt)].color = Short(v);
          } else {
            m.fillColor = Short(v);
          }
          break;
        case 6:
          if (inList) {
            CR13SymbolTable* ltypes = m_drawing->GetTable(57);
            if (!ltypes) return 0;
            m.elements[size_t(Kind().m_mlineAt)].ltypeIndex = Is(v, "BYBLOCK")   ? int16_t(0)
                                                              : Is(v, "BYLAYER") ? int16_t(-1)
                                                                                 : ltypes->FindIndexByName(v);
            // The line type closes an element, so the groups after it go to the next one.
            ++Kind().m_mlineAt;
          }
          break;
        // Once place 0 has a text, later ones go to place 1 and overwrite what is there.
        case 102: m.reactorTexts[m.reactorTexts[0].empty() ? 0 : 1] = v; break;
        case 330: m.ownerHandle = v; break;
        default: break;
      }
      break;
    }
    default: break;
  }
  return 1;
}

namespace {
// A style's font file as the shape table looks it up: drive and folders
// dropped, ".shx" when it has no extension, in capitals (a double-byte
// character's trail byte is no separator).
std::string StyleFontFile(const char* font) {
  // C:\FONTS\romans leaves base at romans and gives ROMANS.SHX; a name that has an extension keeps
  // it.
  if (!font) font = "";
  const char* base = font;
  for (const char* p = font; *p; p = sjis::Next(p))
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  std::string file(base);
  if (!sjis::FindChar(base, '.')) file += ".shx";
  std::vector<char> upper(file.begin(), file.end());
  upper.push_back(0);
  sjis::ToUpper(upper.data());
  return upper.data();
}
}  // namespace

// Returns 1 when the style's font or the fallback TXT.SHX was loaded, and 0 when neither was or
// there is no shape table. ReadDxf passes this answer on, ReadDwg does not use it.
int CR13TableRecord::LoadStyleFont(bool fromDwg) {
  if (!m_drawing || !m_drawing->GetShapeTable()) return 0;
  const CDB_STYLE_TBL_type& st = Kind().rec.style;
  const std::string file = StyleFontFile(st.font_file);
  // DXF styles load their font alone; DWG ones with their big font.
  std::string big;
  if (fromDwg && st.bigfont_file && *st.bigfont_file) big = StyleFontFile(st.bigfont_file);
  const char* bigFont = big.empty() ? nullptr : big.c_str();
  // A DWG style of a handle the table holds already gives that style its
  // font when the two differ.
  CR13SymbolTable* styles = fromDwg ? m_drawing->GetTable(53) : nullptr;
  // ReadDwg gets here before the record is added to the table, so a match is a record read earlier
  // with the same handle.
  const short at = styles && m_handle ? styles->FindIndexByHandle(m_handle) : short(-1);
  CR13TableRecord* earlier = at >= 0 ? styles->GetRecordAt(at) : nullptr;
  if (earlier && earlier != this &&
      sjis::CompareNoCase(earlier->Style().font_file ? earlier->Style().font_file : "",
                          st.font_file ? st.font_file : "") != 0) {
    if (!m_drawing->ReloadShapeFile(file.c_str(), at, bigFont)) m_drawing->ReloadShapeFile("TXT.SHX", at, bigFont);
  }
  // Every style has a font at its own index, so the styles after it keep
  // theirs: a stand-in when neither file is found.
  if (m_drawing->LoadShapeFile(file.c_str(), bigFont) || m_drawing->LoadShapeFile("TXT.SHX", bigFont)) return 1;
  m_drawing->GetShapeTable()->AddEmptyFont();
  return 0;
}

// The answer 0 marks the kinds that SetFromInterface leaves alone: block records (49), kind 71 and
// multiline styles (73).
size_t CR13TableRecord::InterfaceSize() const {
  switch (m_type) {
    case 51: return sizeof(CDB_LAYER_TBL_type);
    case 53: return sizeof(CDB_STYLE_TBL_type);
    case 57: return sizeof(CDB_LTYPE_TBL_type);
    case 61: return sizeof(CDB_VIEW_TBL_type);
    case 63: return sizeof(CDB_UCS_TBL_type);
    case 65: return sizeof(CDB_VPORT_TBL_type);
    case 67: return sizeof(CDB_APPID_TBL_type);
    case 69: return sizeof(CDB_DIMSTYLE_TBL_type);
    default: return 0;
  }
}

// The text pointers, besides the name, that this record must not share with a caller. A kind that
// gains a text field has to list it here, or SetFromInterface would keep the caller's pointer.
std::vector<char**> CR13TableRecord::TextSlots() {
  switch (m_type) {
    case 53: return {&Kind().rec.style.font_file, &Kind().rec.style.bigfont_file};
    case 57: return {&Kind().rec.ltype.description};
    case 69: {
      CDB_DIMSTYLE_TBL_type& d = Kind().rec.dimstyle;
      return {&d.dimpost, &d.dimapost, &d.dimblk, &d.dimblk1, &d.dimblk2};
    }
    default: return {};
  }
}

// First copies everything the caller's record points to, then frees this record's own texts and
// dashes and builds them again. The other way round, the source would be gone when a caller passes
// this record's own interface data back in.
void CR13TableRecord::SetFromInterface(const void* in) {
  const size_t size = InterfaceSize();
  if (!in || !size) return;
  // What the caller's record points to, copied first: it may be this very
  // record's interface record.
  decltype(Kind().rec) taken;
  std::memcpy(static_cast<void*>(&taken), in, size);
  // For a moment the caller's data stands in the place of this record's, so that Slots and
  // TextSlots find the caller's pointers. The second swap puts the record's own data back, to be
  // freed below.
  std::swap(taken, Kind().rec);
  char* nameIn = *Slots().first;
  std::vector<std::pair<bool, std::string>> texts;
  for (char** slot : TextSlots()) texts.emplace_back(*slot != nullptr, *slot ? *slot : "");
  std::vector<double> dashes;
  if (m_type == 57 && Kind().rec.ltype.dashes && Kind().rec.ltype.dash_count > 0)
    dashes.assign(Kind().rec.ltype.dashes, Kind().rec.ltype.dashes + Kind().rec.ltype.dash_count);
  const std::string name = nameIn ? nameIn : "";
  std::swap(taken, Kind().rec);
  // The record's own texts go; the caller's values take their place.
  for (char* t : m_texts) delete[] t;
  m_texts.clear();
  if (m_type == 57) delete[] Kind().rec.ltype.dashes;
  std::memcpy(static_cast<void*>(&Kind().rec), in, size);
  std::vector<char**> slots = TextSlots();
  for (size_t i = 0; i < slots.size(); ++i) *slots[i] = texts[i].first ? OwnText(texts[i].second.c_str()) : nullptr;
  if (m_type == 57) {
    // The pointer just copied in is the caller's array, or one deleted above. SetDashes deletes
    // what it finds there, so it has to be null.
    Kind().rec.ltype.dashes = nullptr;
    SetDashes(dashes, Kind().rec.ltype.dash_count > 0 ? Kind().rec.ltype.dash_count : 0);
    // Shape codes already there are kept, and dashes that are new get 0.
    Kind().m_shapeCodes.resize(size_t(Kind().rec.ltype.dash_count > 0 ? Kind().rec.ltype.dash_count : 0), 0);
  }
  SetName(name.c_str());
}

// Fills a new record from a caller's data and gives it the handle AddRecord took from the seed. A
// layer's line type number becomes a handle text: -1 gives "-1", -2 gives "0", and another number
// gives that line type's handle, or an empty text if there is none.
void CR13TableRecord::MakeFromInterface(const void* in, const char* handle, const CR13TableControl& control) {
  SetFromInterface(in);
  SetHandle(handle);
  if (m_type == 51) {
    // BYLAYER and BYBLOCK by their codes, other line types by their number.
    const short lt = Kind().rec.layer.ltype;
    CR13SymbolTable* ltypes = m_drawing ? m_drawing->GetTable(57) : nullptr;
    const char* h = lt == -1 ? "-1" : lt == -2 ? "0" : ltypes ? ltypes->GetHandleByIndex(lt) : nullptr;
    m_ltypeHandle = h ? h : "";
    m_dwg.dwgFlags = 0x40;
    m_dwg.sizeWord = 0x809A;
    m_dwg.ltypeRefCode = 5;
  }
  m_dwg.sizeTail = 2;
  // The raw DWG flag bits of a new record beside the caller's flags, which
  // the record keeps as the caller gave them.
  if (m_type == 57 || m_type == 67 || m_type == 63 || m_type == 69) m_dwg.dwgFlags = 4;
  if (m_type == 61 || m_type == 65) m_dwg.dwgFlags = 0x10;
  m_dwg.ownerRef = {4, 0};
  const bool fromDxf = m_drawing && (m_drawing->IsAsciiDxf() || m_drawing->IsBinaryDxf());
  // Only in a DWG drawing whose table has a handle is the owner reference worked out; otherwise
  // the empty one set above stays.
  if (!fromDxf && !control.handle.empty()) KDW_HandleOffset(handle, control.handle.c_str(), &m_dwg.ownerRef);
  m_dwg.xdicRef = {3, 0};
  m_dwg.xrefRef = {5, 0};
}

// ---- DWG decoding ----------------------------------------------------------------

namespace {
// What a VIEW and a VPORT store alike: centre, target, direction, twist (to
// degrees), lens, clips and mode.
template <class T>
void ReadViewPart(CBitReader& r, T& w) {
  // The reads follow the order of the stream. One moved or left out would shift all that come
  // after it.
  w.view_center[0] = r.ReadRawDouble();
  w.view_center[1] = r.ReadRawDouble();
  r.Read3BitDouble(w.target);
  r.Read3BitDouble(w.view_dir);
  w.twist = r.ReadBitDouble();
  KDW_RadToDeg(&w.twist);
  w.lens_length = r.ReadBitDouble();
  w.front_clip = r.ReadBitDouble();
  w.back_clip = r.ReadBitDouble();
  w.view_mode = int16_t(r.ReadBit());
}
}  // namespace

// Decodes only when the drawing's binary mode is 1; otherwise nothing is read and the record
// fails.
short CR13TableRecord::ReadDwgIfAllowed() {
  return m_drawing && m_drawing->m_binaryMode == 1 ? ReadDwg() : short(KDW_FAIL);
}

short CR13TableRecord::ReadDwg() {
  // The object's bytes are only borrowed: the caller sets them on the drawing before the call and
  // clears them after it. Block records have a reader of their own, ReadBlockHeader.
  const unsigned char* object = m_drawing ? m_drawing->GetObjectRecord() : nullptr;
  if (!object || m_type == 49) return KDW_FAIL;
  CBitReader r(object);
  r.Advance(2, 0);
  auto Text = [&]() {
    std::unique_ptr<char[]> t(r.ReadText());
    return std::string(t ? t.get() : "");
  };
  // The references stand behind the body: the owner, sizeTail references to pass over, two more
  // common ones, then the n of the kind. So the body must have been read to its end, and
  // ReadDwgStart must have set sizeTail.
  auto Refs = [&](KDW_HandleRef* more, int n) {
    r.ReadHandleRef(&m_dwg.ownerRef);
    KDW_SkipHandles(r, m_dwg.sizeTail);
    r.ReadHandleRef(&m_dwg.xdicRef);
    r.ReadHandleRef(&m_dwg.xrefRef);
    for (int i = 0; i < n; ++i) r.ReadHandleRef(&more[i]);
  };
  auto Deg = [](double v) {
    KDW_RadToDeg(&v);
    return v;
  };
  if (m_type == 73) {
    r.ReadBitShort();
    r.ReadBits(4);
    std::unique_ptr<char[]> h(r.ReadHandleText());
    SetHandle(h.get());
    r.Advance(0, 44);
    SetName(Text().c_str());
    Kind().m_mline.description = Text();
    Kind().m_mline.hasDescription = true;
    // The DWG flag bits into their DXF places: the bits of 0x4440 and of
    // 0x2220 trade places, the two lowest swap.
    int f = r.ReadBitShort() & 0xFFFF;
    const int low = f & 3;
    f &= ~3;
    // The word shifts by one place only when bits of just one of the two groups are set. From 0x41
    // the low 1 is put aside, 0x40 becomes 0x20 and the 1 becomes 2, which gives 0x22; from 0x21
    // comes 0x42.
    if ((f & 0x4440) && !(f & 0x2220)) {
      f >>= 1;
    } else if ((f & 0x2220) && !(f & 0x4440)) {
      f <<= 1;
    }
    f = (f & ~3) | ((low & 1) << 1) | ((low & 2) >> 1);
    Kind().m_mline.flags = int16_t(f);
    Kind().m_mline.fillColor = int16_t(r.ReadBitShort());
    Kind().m_mline.startAngle = Deg(r.ReadBitDouble());
    Kind().m_mline.endAngle = Deg(r.ReadBitDouble());
    const int n = int(r.ReadBits(8));
    Kind().m_mline.elements.assign(size_t(n), KDW_MlineElement{});
    for (KDW_MlineElement& e : Kind().m_mline.elements) {
      e.offset = r.ReadBitDouble();
      e.color = int16_t(r.ReadBitShort());
      if (e.color == -1) e.color = 256;
      e.ltypeIndex = int16_t(r.ReadBitShort());
      if (e.ltypeIndex == 32767) e.ltypeIndex = -1;
    }
    return 0;
  }
  // The common start: type, handle, the size bits, the name.
  if (m_type == 53) {
    r.ReadBits(2);
    r.ReadByte();
  } else {
    r.ReadBitShort();
  }
  ReadDwgStart(r);
  switch (m_type) {
    case 51: {
      CDB_LAYER_TBL_type& l = Kind().rec.layer;
      const unsigned bits = r.ReadBits(8);
      m_dwg.dwgFlags = uint16_t(bits);
      l.color = int16_t(r.ReadBitShort());
      // b7 the 64-flag, b3 frozen, b2 off (a negative colour), b0 locked.
      l.flags =
          static_cast<unsigned char>(((bits & 0x80) ? 64 : 0) | ((bits & 0x08) ? 1 : 0) | ((bits & 0x01) ? 4 : 0));
      // Bits 0x89 give the flags 64 + 1 + 4 = 69. With bit 0x04 set, colour 7 becomes -7.
      if (bits & 0x04) l.color = int16_t(-l.color);
      Refs(nullptr, 0);
      KDW_HandleRef lt{0, 0};
      r.ReadHandleRef(&lt);
      m_dwg.ltypeRefCode = static_cast<unsigned char>(lt.code);
      char text[16];
      // The handle is kept as hexadecimal text without leading zeros. A reference with value 0
      // gives "0", which CopyOut turns into index 0.
      std::snprintf(text, sizeof text, "%X", unsigned(lt.value));
      m_ltypeHandle = text;
      break;
    }
    case 57: {
      CDB_LTYPE_TBL_type& l = Kind().rec.ltype;
      l.flags = static_cast<unsigned char>(r.ReadBits(4));
      l.description = OwnText(Text().c_str());
      l.pattern_length = r.ReadBitDouble();
      l.alignment = r.ReadByte();
      const int n = r.ReadByte();
      // n comes from one byte, so it is at most 255. Each list gets n entries before the loop so
      // that index i means the same dash in all of them; the shape file references are filled
      // later, behind the 256 bytes passed over.
      std::vector<double> dashes(static_cast<size_t>(n));
      Kind().m_shapeCodes.assign(size_t(n), 0);
      Kind().m_xOffsets.assign(size_t(n), 0);
      Kind().m_yOffsets.assign(size_t(n), 0);
      Kind().m_scales.assign(size_t(n), 0);
      Kind().m_rotations.assign(size_t(n), 0);
      Kind().m_shapeFlags.assign(size_t(n), 0);
      Kind().m_shapeFileRefs.assign(size_t(n), KDW_HandleRef{0, 0});
      for (size_t i = 0; i < size_t(n); ++i) {
        dashes[i] = r.ReadBitDouble();
        Kind().m_shapeCodes[i] = int16_t(r.ReadBitShort());
        Kind().m_xOffsets[i] = r.ReadRawDouble();
        Kind().m_yOffsets[i] = r.ReadRawDouble();
        Kind().m_scales[i] = r.ReadBitDouble();
        Kind().m_rotations[i] = r.ReadBitDouble();
        Kind().m_shapeFlags[i] = r.ReadBitDouble();
      }
      SetDashes(dashes, n);
      r.Advance(256, 0);
      Refs(Kind().m_shapeFileRefs.data(), n);
      break;
    }
    case 67:
      Kind().rec.appid.flags = static_cast<unsigned char>(r.ReadBits(4));
      m_dwg.extraByte = r.ReadByte();
      Refs(nullptr, 0);
      break;
    case 63: {
      CDB_UCS_TBL_type& u = Kind().rec.ucs;
      u.flags = static_cast<unsigned char>(r.ReadBits(4));
      r.Read3BitDouble(u.origin);
      r.Read3BitDouble(u.x_axis);
      r.Read3BitDouble(u.y_axis);
      Refs(nullptr, 0);
      break;
    }
    case 61: {
      CDB_VIEW_TBL_type& w = Kind().rec.view;
      w.flags = static_cast<unsigned char>(r.ReadBits(6));
      w.view_height = r.ReadRawDouble();
      w.view_width = r.ReadBitDouble();
      ReadViewPart(r, w);
      r.ReadBits(4);
      Refs(nullptr, 0);
      break;
    }
    case 65: {
      CDB_VPORT_TBL_type& p = Kind().rec.vport;
      p.flags = static_cast<unsigned char>(r.ReadBits(6));
      // The file stores a width, the record a ratio: width 20 and height 10 give aspect 2.
      p.view_height = r.ReadRawDouble();
      // No width is stored with a height of 0.
      if (p.view_height != 0) p.aspect = r.ReadBitDouble() / p.view_height;
      ReadViewPart(r, p);
      r.ReadBits(3);
      for (double* v : {&p.lower_left[0], &p.lower_left[1], &p.upper_right[0], &p.upper_right[1]})
        *v = r.ReadRawDouble();
      r.ReadBit();
      p.circle_zoom = int16_t(r.ReadBitShort());
      p.fast_zoom = int16_t(r.ReadBit());
      p.ucs_icon = int16_t(r.ReadBit());
      p.snap_on = int16_t(r.ReadBit());
      p.grid_on = int16_t(r.ReadBit());
      p.grid_spacing[0] = r.ReadRawDouble();
      p.grid_spacing[1] = r.ReadRawDouble();
      p.snap_style = int16_t(r.ReadBit());
      p.snap_isopair = int16_t(r.ReadBit());
      r.ReadBitShort();
      p.snap_angle = Deg(r.ReadBitDouble());
      for (double* v : {&p.snap_base[0], &p.snap_base[1], &p.snap_spacing[0], &p.snap_spacing[1]})
        *v = r.ReadRawDouble();
      Refs(nullptr, 0);
      break;
    }
    case 71: {
      Kind().m_vpEntHdr.flags = static_cast<unsigned char>(r.ReadBits(5));
      KDW_HandleRef more[2] = {{0, 0}, {0, 0}};
      Refs(more, 2);
      Kind().m_vpEntHdr.viewportRef = more[0];
      Kind().m_vpEntHdr.nextRef = more[1];
      break;
    }
    case 53: {
      CDB_STYLE_TBL_type& st = Kind().rec.style;
      st.flags = static_cast<unsigned char>(r.ReadBits(6));
      st.height = r.ReadBitDouble();
      st.width_factor = r.ReadBitDouble();
      st.oblique = Deg(r.ReadBitDouble());
      st.generation = r.ReadByte();
      st.last_height = r.ReadBitDouble();
      st.font_file = OwnText(Text().c_str());
      st.bigfont_file = OwnText(Text().c_str());
      Refs(nullptr, 0);
      // The font's loading answers nothing here: a style keeps its record.
      LoadStyleFont(true);
      break;
    }
    case 69: {
      CDB_DIMSTYLE_TBL_type& d = Kind().rec.dimstyle;
      m_dwg.dwgFlags = uint16_t(r.ReadBits(4));
      for (int16_t* b : {&d.dimtol, &d.dimlim, &d.dimtih, &d.dimtoh, &d.dimse1, &d.dimse2, &d.dimalt, &d.dimtofl,
                         &d.dimsah, &d.dimtix, &d.dimsoxd})
        *b = int16_t(r.ReadBit());
      d.dimaltd = r.ReadByte();
      d.dimzin = r.ReadByte();
      int16_t* x = Kind().m_dimExtra;  // 270-274, 275, 280-288
      // x[7] is group 281, as in TakeDxfGroup. The places are filled in the order of the stream,
      // not of the group codes.
      x[7] = int16_t(r.ReadBit());
      x[8] = int16_t(r.ReadBit());
      x[9] = r.ReadByte();
      r.ReadBits(8);
      x[6] = int16_t(r.ReadBits(3));
      r.ReadBits(2);
      x[13] = int16_t(r.ReadBits(3));
      x[14] = int16_t(r.ReadBit());
      x[10] = r.ReadByte();
      x[11] = r.ReadByte();
      x[12] = r.ReadByte();
      d.dimtad = r.ReadByte();
      for (int i : {0, 5, 1, 2, 3, 4}) x[i] = int16_t(r.ReadBitShort());
      for (double* v :
           {&d.dimscale, &d.dimasz, &d.dimexo, &d.dimdli, &d.dimexe, &d.dimrnd, &d.dimdle, &d.dimtp, &d.dimtm,
            &d.dimtxt, &d.dimcen, &d.dimtsz, &d.dimaltf, &d.dimlfac, &d.dimtvp, &d.dimtfac, &d.dimgap})
        *v = r.ReadBitDouble();
      for (char** t : {&d.dimpost, &d.dimapost, &d.dimblk, &d.dimblk1, &d.dimblk2}) *t = OwnText(Text().c_str());
      d.dimclrd = int16_t(r.ReadBitShort());
      d.dimclre = int16_t(r.ReadBitShort());
      d.dimclrt = int16_t(r.ReadBitShort());
      r.ReadBit();
      Refs(&Kind().m_dimtxstyRef, 1);
      break;
    }
    default: return KDW_FAIL;
  }
  return 0;
}

void KDW_SkipObjectEed(CBitReader& r) {
  // Blocks of a size, the application's handle and the data; the size
  // comes from the file, so a block never reaches past the object.
  for (int n = 0; n < 4096 && !r.Overrun(); ++n) {
    const int32_t size = r.ReadBitShort();
    // A size of 0 ends the list. A negative one ends it too, so Advance only gets sizes above 0.
    if (size <= 0) break;
    r.ReadBits(4);
    r.SkipHandle();
    r.Advance(size, 0);
  }
}

int32_t KDW_ReadReactorCount(CBitReader& r) {
  // A bit long: 00 a raw long, 01 a byte, 10 none.
  switch (r.ReadBits(2)) {
    // Only the low 15 bits are used, so a damaged count asks KDW_SkipHandles for no more than
    // 32767 references.
    case 0: return int32_t(r.ReadRawLong() & 0x7FFF);
    case 1: return r.ReadByte();
    default: return 0;
  }
}

void KDW_SkipHandles(CBitReader& r, int32_t n) {
  for (int32_t i = 0; i < n && !r.Overrun(); ++i) {
    r.ReadBits(4);
    r.SkipHandle();
  }
}

// Reads what the table records have in common behind their type: handle, extended data, size word,
// reference count and name, in stream order. The count goes to sizeTail, which is needed again
// when the references at the end of the object are read.
void CR13TableRecord::ReadDwgStart(CBitReader& r) {
  r.ReadBits(4);
  // Read into texts of the call's own, which the record copies.
  char h[17];
  r.ReadHandleText(h);
  SetHandle(h);
  KDW_SkipObjectEed(r);
  m_dwg.sizeWord = r.ReadRawLong();
  m_dwg.sizeTail = int16_t(KDW_ReadReactorCount(r));
  std::string name;
  r.ReadText(&name);
  SetName(name.c_str());
}

// Decodes a block record and passes part of it to the block: base point and path go to the block's
// entity, the handles of the first and last entity to the block itself. Fails unless the record
// has type 49, a block is given and the drawing has an object record set.
short CR13TableRecord::ReadBlockHeader(CR13Block* block) {
  const unsigned char* object = m_drawing ? m_drawing->GetObjectRecord() : nullptr;
  if (!object || !block || m_type != 49) return KDW_FAIL;
  CBitReader r(object);
  r.Advance(2, 0);
  r.ReadBitShort();
  ReadDwgStart(r);
  CR13EntBlock* entity = block->GetBlockEntity();
  // The 64-flag, the reference index, then the dependent, anonymous,
  // attributes, external reference and overlay bits.
  const unsigned flag64 = unsigned(r.ReadBit());
  r.ReadBitShort();
  unsigned bits = flag64 << 5;
  // The bits come in from the highest place down, under the 64-flag at bit 5: dependent 16,
  // anonymous 8, attributes 4, external reference 2, overlay 1.
  for (int i = 4; i >= 0; --i) bits |= unsigned(r.ReadBit()) << i;
  m_dwg.dwgFlags = uint16_t(bits);
  const bool xref = (bits & 2) != 0, overlay = (bits & 1) != 0;
  entity->m_xrefResolved = xref ? 0 : 1;
  entity->m_xrefOverlay = xref && overlay ? 1 : 0;
  CDB_STARTBLOCK_ENTITY_type& b = entity->Record().block;
  r.Read3BitDouble(b.base_point);
  std::string path;
  r.ReadText(&path);
  entity->SetText(&CDB_STARTBLOCK_ENTITY_type::xref_path, path.c_str());
  r.ReadHandleRef(&m_dwg.ownerRef);
  KDW_SkipHandles(r, m_dwg.sizeTail);
  r.ReadHandleRef(&m_dwg.xdicRef);
  r.ReadHandleRef(&m_nullRef);
  KDW_HandleRef first{0, 0}, last{0, 0};
  r.ReadHandleRef(&m_blockEntityRef);
  r.ReadHandleRef(&first);
  r.ReadHandleRef(&last);
  r.ReadHandleRef(&m_endblkRef);
  m_firstEntity = first;
  m_lastEntity = last;
  // As "%x" writes it (lower case, no leading zeros, "0" for none), without
  // the formatter's cost for each of a drawing's many blocks.
  // Each into a room of the call's own.
  auto Lower = [](uint32_t v, char(&t)[9]) {
    // Digits are written from the end of the room towards its front, so 0x1F fills the last two
    // places with "1f". The do loop runs once even for 0, which gives "0".
    int n = 0;
    t[8] = 0;
    do {
      t[7 - n++] = "0123456789abcdef"[v & 15];
      v >>= 4;
    } while (v);
    return static_cast<const char*>(t + 8 - n);
  };
  char texts[4][9];
  m_blockEntityHandle = Lower(m_blockEntityRef.value, texts[0]);
  m_endblkHandle = Lower(m_endblkRef.value, texts[1]);
  block->SetHandles(Lower(first.value, texts[2]), Lower(last.value, texts[3]));
  return 0;
}

// The caller gets the record and has to add or delete it. A line type takes the present record
// count as its number, so the first one read into an empty table is 0.
CR13TableRecord* CR13SymbolTable::ReadRecordDwg() {
  CR13TableRecord* r = KDW_NewR13Record(m_drawing, m_type);
  if (!r) return nullptr;
  if (m_type == 57) r->m_number = GetCount();
  if (r->ReadDwgIfAllowed() != 0) {
    delete r;
    return nullptr;
  }
  return r;
}

namespace {
// The object type of a record (after its size word), or -1 for none.
int ObjectType(const unsigned char* object) {
  if (!object) return -1;
  CBitReader r(object);
  r.Advance(2, 0);
  return r.ReadBitShort();
}
}  // namespace

// Fills m_control from the table's control object. carriedBits keeps only the low byte of the
// reference count, while the full count decides how many references are passed over.
void CR13SymbolTable::ReadDwgControl(const unsigned char* object) {
  CBitReader r(object);
  r.Advance(2, 0);
  CR13TableControl& c = m_control;
  c.objectType = int16_t(r.ReadBitShort());
  r.ReadBits(4);
  std::unique_ptr<char[]> h(r.ReadHandleText());
  c.handle = h ? h.get() : "";
  KDW_SkipObjectEed(r);
  c.carriedLong = r.ReadRawLong();
  const int32_t reactors = KDW_ReadReactorCount(r);
  c.carriedBits = static_cast<unsigned char>(reactors);
  c.entryCount = int16_t(r.ReadBitShort());
  r.ReadHandleRef(&c.ownerRef);
  KDW_SkipHandles(r, reactors);
  r.ReadHandleRef(&c.xdicRef);
  // The count comes from the file: no more entries than the object's bits hold.
  const int n = c.entryCount > 0 ? c.entryCount + (m_type == 57 ? 2 : 0) : (m_type == 57 ? 2 : 0);
  c.entries.clear();
  for (int i = 0; i < n && !r.Overrun(); ++i) {
    KDW_HandleRef ref{0, 0};
    r.ReadHandleRef(&ref);
    // Tested again after the read, so that a reference cut off by the object's end is not kept.
    if (r.Overrun()) break;
    c.entries.push_back(ref);
  }
}

// The table takes over the record. Returns 1 when it took the place of one with the same handle
// and 0 when it was appended. A replaced line type passes its number on, so indexes that name it
// stay valid. The new record may have another name, so the lookups are rebuilt.
int CR13SymbolTable::ReplaceOrAppend(CR13TableRecord* record) {
  const char* handle = record->GetHandle();
  for (int i = FirstHandlePosition(handle); i >= 0 && size_t(i) < m_records.size(); i = NextHandlePosition(i))
    if (m_records[size_t(i)]->MatchHandle(handle)) {
      if (m_type == 57) record->m_number = m_records[size_t(i)]->m_number;
      delete m_records[size_t(i)];
      m_records[size_t(i)] = record;
      Reindex();
      return 1;
    }
  if (m_type == 57) record->m_number = GetCount();
  AddTail(record);
  return 0;
}

// Reads the control object, then records for as long as objects of this table's type follow. The
// first object of another type is not used up: the file goes back to its start, where the next
// table begins. A reading that stops after at least one record is a failure only if the file
// reports a record error.
short CR13SymbolTable::ReadDwg() {
  CR13DrawingFile* f = m_drawing ? m_drawing->GetInFile() : nullptr;
  if (!f) return KDW_FAIL;
  std::unique_ptr<unsigned char[]> object(f->ReadObjectRecord());
  if (!object) return KDW_FAIL;
  ReadDwgControl(object.get());
  int32_t at = f->GetPos();
  object.reset(f->ReadObjectRecord());
  if (!object) {
    f->SetPos(at, 0);
    return KDW_FAIL;
  }
  while (ObjectType(object.get()) == m_type) {
    // The drawing borrows the bytes for the decoding only; its pointer is cleared before object is
    // replaced and the bytes are freed.
    m_drawing->SetObjectRecord(object.get());
    CR13TableRecord* r = ReadRecordDwg();
    m_drawing->SetObjectRecord(nullptr);
    if (!r) return KDW_FAIL;
    AddTail(r);
    at = f->GetPos();
    object.reset(f->ReadObjectRecord());
    if (!object) {
      if (f->m_recordError) return KDW_FAIL;
      break;
    }
  }
  return f->SetPos(at, 0) ? 0 : KDW_FAIL;
}

// Multiline styles are read without a control object. Objects in front of the first style are
// entered in the kept objects with their handle and file position. Then styles are read until
// another kind, an object that starts with four zero bytes, or the end comes, and the file is set
// back to the first object not taken.
short CR13SymbolTable::ReadDwgMlineStyles() {
  CR13DrawingFile* f = m_drawing ? m_drawing->GetInFile() : nullptr;
  if (!f) return KDW_FAIL;
  int32_t at = 0;
  for (bool first = true;; first = false) {
    at = f->GetPos();
    std::unique_ptr<unsigned char[]> object(f->ReadObjectRecord());
    // With no object at all this is a failure; after others it only means that no style came.
    if (!object) return first ? KDW_FAIL : 0;
    CBitReader r(object.get());
    r.Advance(2, 0);
    const int type = r.ReadBitShort();
    r.ReadBits(4);
    std::unique_ptr<char[]> h(r.ReadHandleText());
    uint32_t value = 0;
    if (!h || !KDW_ParseHandle(h.get(), &value)) return 0;
    if (type == 73) break;
    m_drawing->GetKeptObjects()->Add({int32_t(value), at});
  }
  f->SetPos(at, 0);
  for (;;) {
    at = f->GetPos();
    std::unique_ptr<unsigned char[]> object(f->ReadObjectRecord());
    if (!object) {
      if (f->m_recordError) return KDW_FAIL;
      break;
    }
    if (object[0] == 0 && object[1] == 0 && object[2] == 0 && object[3] == 0) break;
    if (ObjectType(object.get()) != 73) break;
    m_drawing->SetObjectRecord(object.get());
    CR13TableRecord* r = ReadRecordDwg();
    m_drawing->SetObjectRecord(nullptr);
    if (!r) return KDW_FAIL;
    AddTail(r);
  }
  f->SetPos(at, 0);
  return 0;
}

// The record comes from the drawing's pool and belongs to the caller until a table takes it. An
// unknown type gives null.
CR13TableRecord* KDW_NewR13Record(CR13Drawing* d, short type) {
  switch (type) {
    case 49: return new (d) CR13BlockRecord(d);
    case 51: return new (d) CR13LayerRecord(d);
    case 53: return new (d) CR13StyleRecord(d);
    case 57: return new (d) CR13LtypeRecord(d);
    case 61: return new (d) CR13ViewRecord(d);
    case 63: return new (d) CR13UcsRecord(d);
    case 65: return new (d) CR13VportRecord(d);
    case 67: return new (d) CR13AppidRecord(d);
    case 69: return new (d) CR13DimstyleRecord(d);
    case 71: return new (d) CR13VpEntHdrRecord(d);
    case 73: return new (d) CR13MlineStyleRecord(d);
    default: return nullptr;
  }
}

// ---- Tables ----------------------------------------------------------------------

CR13SymbolTable::~CR13SymbolTable() {
  // An external reference's records have been handed over to the host's
  // tables by now; any still here are nobody else's.
  for (CR13TableRecord* r : m_records) delete r;
}

// The walk index is shared with FindIndexByName and FindIndexByHandle, which set it to the record
// they find. A lookup between First and Next therefore moves the walk.
CR13TableRecord* CR13SymbolTable::First() {
  if (m_records.empty()) return nullptr;
  m_walkIndex = 0;
  return m_records[0];
}

CR13TableRecord* CR13SymbolTable::Next() {
  if (m_walkIndex < 0 || m_walkIndex + 1 >= GetCount()) return nullptr;
  return m_records[size_t(++m_walkIndex)];
}

CR13TableRecord* CR13SymbolTable::GetAt(int index) const { return index < GetCount() ? GetRecordAt(index) : nullptr; }

const char* CR13SymbolTable::GetRecordName(int index) const {
  const CR13TableRecord* r = GetAt(index);
  return r ? r->GetName() : nullptr;
}

// A record without a handle is entered by name only. Name and handle should be set before this,
// since the entry goes by their hashes at this moment.
void CR13SymbolTable::IndexRecord(int at) {
  const CR13TableRecord* r = m_records[size_t(at)];
  m_byName.Insert(KDW_FoldedNameHash(r->GetName()), at);
  if (r->GetHandle()) m_byHandle.Insert(KDW_HandleKeyHash(r->GetHandle()), at);
}

// Rebuilds both lookups after records have moved or several names have changed. This is a pass
// over all records, so a single record added at the end goes through IndexRecord alone.
void CR13SymbolTable::Reindex() {
  m_byName.Clear();
  m_byHandle.Clear();
  m_byName.Reserve(m_records.size());
  m_byHandle.Reserve(m_records.size());
  for (size_t i = 0; i < m_records.size(); ++i) IndexRecord(int(i));
}

// Gives a candidate, not an answer: the index knows only hashes, so callers test the record with
// MatchName and go on with NextNamePosition.
int CR13SymbolTable::FirstNamePosition(const char* name) const {
  return name ? m_byName.First(KDW_FoldedNameHash(name)) : -1;
}

int CR13SymbolTable::FirstHandlePosition(const char* handle) const {
  return handle ? m_byHandle.First(KDW_HandleKeyHash(handle)) : -1;
}

// Finds the first record of that name in list order that is not deleted. The bound of 32768 keeps
// the position within the short that FindIndexByName returns.
int CR13SymbolTable::FirstByName(const char* name) const {
  for (int i = FirstNamePosition(name); i >= 0 && i < 32768; i = NextNamePosition(i))
    if (m_records[size_t(i)]->MatchName(name)) return i;
  return -1;
}

short CR13SymbolTable::FindIndexByName(const char* name) {
  const int i = FirstByName(name);
  if (i >= 0) m_walkIndex = short(i);
  return short(i);
}

short CR13SymbolTable::FindIndexByHandle(const char* handle) {
  for (int i = FirstHandlePosition(handle); i >= 0 && i < 32768; i = NextHandlePosition(i))
    if (m_records[size_t(i)]->MatchHandle(handle)) return m_walkIndex = short(i);
  return -1;
}

// Unlike FindIndexByHandle this leaves the walk index alone and has no bound at 32768.
CR13TableRecord* CR13SymbolTable::FindRecordByHandle(const char* handle) const {
  if (!handle || !*handle) return nullptr;
  for (int i = FirstHandlePosition(handle); i >= 0; i = NextHandlePosition(i))
    if (m_records[size_t(i)]->MatchHandle(handle)) return m_records[size_t(i)];
  return nullptr;
}

const char* CR13SymbolTable::GetHandleByName(const char* name) const {
  const int i = FirstByName(name);
  return i < 0 ? nullptr : m_records[size_t(i)]->GetHandle();
}

const char* CR13SymbolTable::GetHandleByIndex(int index) const {
  // A negative index names no record (an entity's bad index is no first record).
  const CR13TableRecord* r = index >= 0 ? GetRecordAt(index) : nullptr;
  return r ? r->GetHandle() : nullptr;
}

// Moves the record in the list only; a line type keeps its number. In an empty table nothing is
// found, so front() is not called there.
void CR13SymbolTable::MoveToHead(const char* handle) {
  CR13TableRecord* r = FindRecordByHandle(handle);
  if (!r || r == m_records.front()) return;
  for (size_t i = 0; i < m_records.size(); ++i)
    if (m_records[i] == r) {
      m_records.erase(m_records.begin() + std::ptrdiff_t(i));
      break;
    }
  m_records.insert(m_records.begin(), r);
  Reindex();
}

void CR13SymbolTable::DeleteFirst() {
  if (m_records.empty()) return;
  delete m_records.front();
  m_records.erase(m_records.begin());
  Reindex();
}

namespace {
// A reference's symbol: "|" after the first character (a trail byte is none).
bool IsXrefName(const char* name) {
  // REF|WALL is such a name; |WALL is not, as the search starts at the second character.
  const char* bar = name && *name ? sjis::FindChar(sjis::Next(name), '|') : nullptr;
  return bar != nullptr;
}
}  // namespace

// Closes the gaps in place and keeps the order of the rest. Records dropped are deleted, and the
// lookups are rebuilt only when something went, as positions are unchanged otherwise.
void CR13SymbolTable::DropRecords(bool (*drop)(const CR13TableRecord*)) {
  size_t kept = 0;
  for (CR13TableRecord* r : m_records) {
    if (drop(r)) {
      delete r;
    } else {
      m_records[kept++] = r;
    }
  }
  if (kept == m_records.size()) return;
  m_records.resize(kept);
  Reindex();
}

void CR13SymbolTable::DropXrefRecords() {
  DropRecords([](const CR13TableRecord* r) { return IsXrefName(r->GetName()); });
}

// Gives the names the form that IsXrefName looks for: WALL with the prefix REF becomes REF|WALL.
void CR13SymbolTable::PrefixNames(const char* prefix) {
  for (CR13TableRecord* r : m_records) r->SetName((std::string(prefix ? prefix : "") + "|" + r->GetName()).c_str());
  Reindex();
}

void CR13SymbolTable::DropActiveViewports() {
  DropRecords([](const CR13TableRecord* r) { return Is(r->GetName(), "*ACTIVE"); });
}

// The host takes over the records, so the list is cleared here; otherwise the destructor would
// delete what the host still holds. Names are not compared with those of the host. A host of
// another type, or the table itself, changes nothing.
void CR13SymbolTable::HandOverRecords(CR13SymbolTable* host) {
  if (!host || host == this || host->m_type != m_type) return;
  for (CR13TableRecord* r : m_records) {
    r->SetDrawing(host->m_drawing);
    host->AddTail(r);
  }
  m_records.clear();
  Reindex();
}

// Makes room in the list and both lookups at once, so that adding many records does not place the
// slots anew time after time.
void CR13SymbolTable::Reserve(size_t more) {
  m_records.reserve(m_records.size() + more);
  m_byName.Reserve(m_records.size() + more);
  m_byHandle.Reserve(m_records.size() + more);
}

// Appending moves no other record, so only the new position is indexed. The table owns the record
// from here on.
void CR13SymbolTable::AddTail(CR13TableRecord* record) {
  m_records.push_back(record);
  IndexRecord(int(m_records.size() - 1));
}

void CR13SymbolTable::InsertAt(int index, CR13TableRecord* record) {
  if (index < 0 || size_t(index) >= m_records.size()) return AddTail(record);
  m_records.insert(m_records.begin() + index, record);
  // The records behind it move up one place in the lookups too (a rebuild
  // of the lookups would make n inserts take n * n).
  m_byName.OpenPosition(index);
  m_byHandle.OpenPosition(index);
  // Comes after OpenPosition: until the old positions have moved up, this one still belongs to the
  // record that stood here.
  IndexRecord(index);
}

namespace {
// ASCII small letters made capitals where they stand, trail bytes kept; a
// name without small letters is not written to.
void UpperCaseInPlace(char* name) {
  for (char* p = name; p && *p; p += sjis::CharLen(p))
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
}
// The interface records begin with their name pointer, so it can be read without knowing the kind.
char* NameOf(void* in) {
  char* name;
  std::memcpy(&name, in, sizeof name);
  return name;
}
}  // namespace

// Names that begin with * do not count as taken, so several viewports can be called *ACTIVE.
int CR13SymbolTable::NameExists(const char* name) const {
  if (!name || name[0] == '*') return 0;
  return FirstByName(name) >= 0 ? 1 : 0;
}

short CR13SymbolTable::AppendRecord(CR13TableRecord* record) {
  AddTail(record);
  return short(GetCount() - 1);
}

// The number is the count before the insert, while the place in the list is the second. In a table
// of three records the new one gets number 3, stands at position 1, and 3 is returned.
short CR13LtypeTable::InsertSecond(CR13TableRecord* record) {
  record->m_number = GetCount();
  InsertAt(m_records.empty() ? 0 : 1, record);
  return short(GetCount() - 1);
}

// Makes a record from a caller's data and returns its index, -5 if the name is taken, or KDW_FAIL
// without a name or a handle seed. The caller's own name text is put in capitals on the way.
short CR13SymbolTable::AddRecord(void* in) {
  char* name = in ? NameOf(in) : nullptr;
  // New handles lie above those the file holds.
  if (m_drawing) m_drawing->RaiseSeedAboveHandles();
  CR13Header* header = m_drawing ? m_drawing->GetHeader() : nullptr;
  if (!name || !header || !header->GetHandSeed()[0]) return KDW_FAIL;
  UpperCaseInPlace(name);
  if (m_type == 65 && !m_drawing->m_vportsReplaced) {
    // The first viewport a caller adds replaces those of the file.
    for (CR13TableRecord* r : m_records) delete r;
    m_records.clear();
    Reindex();
    m_control.entries.clear();
    m_control.entryCount = 0;
    m_drawing->m_vportsReplaced = 1;
  }
  if (NameExists(name)) return -5;
  const std::string handle = header->GetHandSeed();
  header->NextHandle();
  if (!m_drawing->IsAsciiDxf() && !m_drawing->IsBinaryDxf()) {
    uint32_t value = 0;
    KDW_ParseHandle(handle.c_str(), &value);
    // A DWG drawing also needs the new handle in its object map, here with position 0, and in the
    // table's control entries. A line type goes second among the entries, just as InsertSecond
    // places the record.
    if (CHandleMap* map = m_drawing->GetObjectMap()) map->Add({int32_t(value), 0});
    const KDW_HandleRef ref{2, value};
    const bool second = m_type == 57 && !m_control.entries.empty();
    m_control.entries.insert(second ? m_control.entries.begin() + 1 : m_control.entries.end(), ref);
    ++m_control.entryCount;
  }
  CR13TableRecord* r = KDW_NewR13Record(m_drawing, m_type);
  r->MakeFromInterface(in, handle.c_str(), m_control);
  ++m_dxfCount;
  if (m_type == 57) return static_cast<CR13LtypeTable*>(this)->InsertSecond(r);
  return AppendRecord(r);
}

// Returns 0 when done, -5 when another record that is not deleted has the name, and KDW_FAIL
// without a name or a record. As in AddRecord, the caller's name text is put in capitals.
short CR13SymbolTable::ModifyRecord(short index, void* in) {
  char* name = in ? NameOf(in) : nullptr;
  if (!name) return KDW_FAIL;
  UpperCaseInPlace(name);
  CR13TableRecord* r = GetAt(index);
  if (!r) return KDW_FAIL;
  // Taken by another live record: a record keeps its own name, however its
  // letters were written in the file.
  if (std::strcmp(r->GetName(), name) != 0 && name[0] != '*')
    for (int i = FirstNamePosition(name); i >= 0; i = NextNamePosition(i))
      if (m_records[size_t(i)] != r && m_records[size_t(i)]->MatchName(name)) return -5;
  const uint64_t before = KDW_FoldedNameHash(r->GetName());
  r->SetFromInterface(in);
  const uint64_t after = KDW_FoldedNameHash(r->GetName());
  if (after == before) return 0;
  // The record's position moves from its old name's chain to its new
  // one's, in list order (the handle stays).
  m_byName.Remove(before, index);
  m_byName.Insert(after, index);
  return 0;
}

// Only marks the record. It stays in the list, so the indexes of the other records do not change.
int CR13SymbolTable::DeleteRecord(short index) {
  CR13TableRecord* r = GetAt(index);
  if (!r) return 0;
  r->MarkDeleted();
  return 1;
}

// Works only on an empty table. value drives the loop: it holds the name of the next record, which
// the ReadDxf of a record leaves there, until it is ENDTAB. Input that ends too early sets error
// -402 and gives 0.
int CR13SymbolTable::ReadDxf(const char*) {
  if (!m_drawing || !m_records.empty()) return 0;
  short code = 0;
  char value[kDxfValueSize];
  // The table's header: its groups up to the first record or ENDTAB.
  for (;;) {
    if (!m_drawing->ReadDxfGroup(&code, value)) return m_drawing->SetError(-402), 0;
    if (code == 0) break;
    if (code == 5) {
      m_dxfHandle = value;
      m_hasDxfHandle = true;
    }
    if (code == 70) m_dxfCount = Short(value);
  }
  static const struct {
    const char* name;
    short type;
  } kKinds[] = {{"LAYER", 51}, {"STYLE", 53}, {"LTYPE", 57},    {"VIEW", 61},        {"UCS", 63},
                {"VPORT", 65}, {"APPID", 67}, {"DIMSTYLE", 69}, {"BLOCK_RECORD", 49}};
  while (!Is(value, "ENDTAB")) {
    short type = -1;
    for (const auto& k : kKinds)
      if (Is(value, k.name)) type = k.type;
    // The kind comes from the record's own name in the file, not from the type of this table.
    CR13TableRecord* r = type >= 0 ? KDW_NewR13Record(m_drawing, type) : nullptr;
    if (!r) {
      // A record of a kind no table has: its groups are passed over.
      do {
        if (!m_drawing->ReadDxfGroup(&code, value)) return m_drawing->SetError(-402), 0;
      } while (code != 0);
      continue;
    }
    if (type == 57) r->m_number = GetCount();
    r->ReadDxf(value);
    // An empty value at the end of the input means that the record was cut off. No table holds it
    // yet, so it is deleted here.
    if (m_drawing->DxfInputEnded() && !value[0]) {
      delete r;
      return m_drawing->SetError(-402), 0;
    }
    // The first record of each space whatever the case of its name (ezdxf
    // writes "*Model_Space"), as the block list takes the first such block
    // out: the table's records and the blocks keep one numbering.
    if (type == 49 && sjis::CompareNoCase(r->GetName(), "*MODEL_SPACE") == 0 && !m_drawing->GetSpaceRecord(0)) {
      // The space's record goes to the drawing and not into this table; a second one of that name
      // is added like any other.
      m_drawing->SetSpaceRecord(0, r);
    } else if (type == 49 && sjis::CompareNoCase(r->GetName(), "*PAPER_SPACE") == 0 && !m_drawing->GetSpaceRecord(1)) {
      m_drawing->SetSpaceRecord(1, r);
    } else {
      AddTail(r);
    }
  }
  return 1;
}

// ---- LAYER and LTYPE lookups -------------------------------------------------------

short CR13LayerTable::FindIndexByHandle(const char* handle) {
  // Layer 0 is answered without a search, as minus the index base, so that adding the base gives
  // 0. Other handles go to the common lookup.
  const char* zero = m_drawing ? m_drawing->GetLayer0Handle() : nullptr;
  if (zero && handle && KDW_CompareHandleText(handle, zero) == 0) return short(-m_drawing->GetLayerIndexBase());
  return CR13SymbolTable::FindIndexByHandle(handle);
}

// index is a record's m_number here, not its position. m_numberAt leads from one to the other:
// records numbered 0, 3, 1, 2 in list order give 0, 2, 3, 1. Numbers outside 0 to count - 1, such
// as the initial -123, get no entry.
CR13TableRecord* CR13LtypeTable::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  // 1 with the record, 0 for a number no record has, -1 when the table
  // has changed since the numbers were learnt.
  CR13TableRecord* r = nullptr;
  auto cached = [&]() {
    if (m_numberedCount != m_records.size() || size_t(index) >= m_numberAt.size()) return -1;
    const int at = m_numberAt[size_t(index)];
    if (at < 0) return 0;
    r = size_t(at) < m_records.size() ? m_records[size_t(at)] : nullptr;
    // A number that does not fit shows that records moved or were renumbered while their count
    // stayed the same.
    return r && r->m_number == index ? 1 : -1;
  };
  if (cached() >= 0) return r;
  // Records added, moved or renumbered since: the numbers learnt again
  // (the first record of a number keeps it).
  m_numberAt.assign(m_records.size(), -1);
  for (size_t i = 0; i < m_records.size(); ++i) {
    const int n = m_records[i]->m_number;
    if (n >= 0 && size_t(n) < m_numberAt.size() && m_numberAt[size_t(n)] < 0) m_numberAt[size_t(n)] = int(i);
  }
  m_numberedCount = m_records.size();
  r = nullptr;
  return cached() > 0 ? r : nullptr;
}

const char* CR13LtypeTable::GetRecordName(int index) const {
  const CR13TableRecord* r = GetAt(index);
  return r ? r->GetName() : nullptr;
}

// Returns the record's number, while the walk index gets its position. The first record of the
// list gives 0 whatever its number is.
short CR13LtypeTable::FindIndexByName(const char* name) {
  const int i = FirstByName(name);
  if (i < 0) return -1;
  m_walkIndex = short(i);
  return i == 0 ? short(0) : m_records[size_t(i)]->m_number;
}

// The common lookup gives a position, which is turned here into the number that GetAt expects.
short CR13LtypeTable::FindIndexByHandle(const char* handle) {
  const short i = CR13SymbolTable::FindIndexByHandle(handle);
  return i < 0 ? short(-1) : m_records[size_t(i)]->m_number;
}

const char* CR13LtypeTable::GetHandleByIndex(int index) const {
  const CR13TableRecord* r = GetAt(index);
  return r ? r->GetHandle() : nullptr;
}

CR13SymbolTable* KDW_NewR13Table(CR13Drawing* d, short type) {
  switch (type) {
    case 49: return new CR13BlockRecordTable(d);
    case 51: return new CR13LayerTable(d);
    case 53: return new CR13StyleTable(d);
    case 57: return new CR13LtypeTable(d);
    case 61: return new CR13ViewTable(d);
    case 63: return new CR13UcsTable(d);
    case 65: return new CR13VportTable(d);
    case 67: return new CR13AppidTable(d);
    case 69: return new CR13DimstyleTable(d);
    case 71: return new CR13VpEntHdrTable(d);
    case 73: return new CR13MlineStyleTable(d);
    default: return nullptr;
  }
}

namespace kadwix_fuzz {
// Puts the bytes into a temporary file and reads the tables from it as from a drawing. A table
// that fails ends the first loop, as each table starts where the one before it stopped. The
// multiline styles and the name lookups still run on whatever was read.
int R13TableObjectsOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& linuxPath) {
    CR13Drawing d(nullptr, 0);
    auto* f = new CR13DrawingFile;
    // The drawing does not have the file yet, so it is deleted here when it cannot be opened.
    if (f->Open(winpath::ToWindows(linuxPath).c_str(), kadwix::CFile::modeRead) != 1) {
      delete f;
      return;
    }
    d.SetInFile(f);
    d.SetDwg(1);
    // The tables in the order the DWG loading reads them, then the styles.
    for (short type : {51, 53, 57, 61, 63, 65, 67, 69, 71})
      if (d.GetTable(type)->ReadDwg() != 0) break;
    d.GetTable(73)->ReadDwgMlineStyles();
    for (short type : {51, 57})
      for (int i = 0; i < d.GetTable(type)->GetCount(); ++i)
        d.GetTable(type)->FindIndexByName(d.GetTable(type)->GetRecordAt(i)->GetName());
  });
  return 0;
}
}  // namespace kadwix_fuzz
