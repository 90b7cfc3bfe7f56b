// Object types, attribute types and attribute values of a project.
//
// An attribute value is stored in pieces of 14 bytes, one record per piece,
// appended to the value block of its object (100 objects per block). Setting
// a value deletes the object's live pieces of that attribute and appends the
// new ones, so undo sees the change.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/hooks.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"

namespace {

constexpr size_t kNameLen = 28;
constexpr size_t kDefLen = 12;
constexpr size_t kPieceLen = 14;

bool SameName(const char* field, const char* name) { return std::strncmp(field, name ? name : "", kNameLen) == 0; }

// A fixed-width name field as a terminated text (at most width bytes).
void CopyField(char* out, const char* field, size_t width) {
  if (!out) return;
  size_t n = 0;
  while (n < width && field[n]) ++n;
  std::memcpy(out, field, n);
  out[n] = '\0';
}

// A text into a fixed-width field, padded with NULs; a text as long as the
// field fills it without a NUL.
void CopyPadded(char* field, size_t width, const char* text) {
  size_t n = 0;
  while (n < width && text[n]) ++n;
  std::memcpy(field, text, n);
  std::memset(field + n, 0, width - n);
}

}  // namespace

// ---------------------------------------------------------------------------
// Object types

CAD_ObjectTypeRec* CAD_FileData::ObjectTypeAt(LONG index) {
  if (index < 0 || index >= m_objectTypes.Count()) return nullptr;
  return reinterpret_cast<CAD_ObjectTypeRec*>(m_objectTypes.Ptr(index));
}

CAD_ObjectTypeRec* CAD_FileData::FindObjectType(int16_t id) {
  LONG n = m_objectTypes.Count();
  if (id >= n / 2) {
    for (LONG i = n - 1; i >= 0; --i) {
      CAD_ObjectTypeRec* t = ObjectTypeAt(i);
      if (t->Id == id) return t;
    }
  } else {
    for (LONG i = 0; i < n; ++i) {
      CAD_ObjectTypeRec* t = ObjectTypeAt(i);
      if (t->Id == id) return t;
    }
  }
  return nullptr;
}

int16_t CAD_FileData::SetObjectType(const char* name, const char* definition) {
  if (!name) name = "";
  if (!definition) definition = "";
  APP_WriteLog(0, "Set Object Type:PRJID=%ld, TypeName=%s, TypeDef=%s", m_fileId, name, definition);
  for (LONG i = 0; i < m_objectTypes.Count(); ++i) {
    CAD_ObjectTypeRec* t = ObjectTypeAt(i);
    if (SameName(t->Name, name)) {
      APP_WriteLog(0, "\tExist Object Type return:TypeId=%hd", t->Id);
      return t->Id;
    }
  }
  char def[kDefLen + 1];
  std::strncpy(def, definition, kDefLen);
  def[kDefLen] = '\0';
  char* colon = sjis::FindChar(def, ':');
  if (!colon) {
    APP_WriteLog(0, "\tError!! Object is need \":\"");
    APP_FlushCommandLog();
    return 0;
  }
  colon[1] = '\0';
  LONG index = m_objectTypes.Count();
  char* p = m_objectTypes.Ptr(index);
  if (!p) return 0;
  CAD_ObjectTypeRec* t = reinterpret_cast<CAD_ObjectTypeRec*>(p);
  std::memset(t, 0, sizeof *t);
  t->Id = static_cast<int16_t>(index + 1);
  t->MaxSerial = 0;
  CopyPadded(t->Name, kNameLen, name);
  CopyPadded(t->DefaultName, kDefLen, def);
  APP_WriteLog(0, "\tNew Object Type return:TypeId=%hd", t->Id);
  return t->Id;
}

int16_t CAD_FileData::GetObjectType(LONG index, int16_t* id, char* name) {
  CAD_ObjectTypeRec* t = ObjectTypeAt(index);
  if (!t) return -1;
  if (id) *id = t->Id;
  CopyField(name, t->Name, kNameLen);
  return 0;
}

LONG CAD_FileData::CountObjectType() { return m_objectTypes.Count(); }

int16_t CAD_FileData::GetObjectTypeId(const char* name) {
  for (LONG i = 0; i < m_objectTypes.Count(); ++i) {
    CAD_ObjectTypeRec* t = ObjectTypeAt(i);
    if (SameName(t->Name, name)) return t->Id;
  }
  return 0;
}

LONG CAD_FileData::GetObjectTypeName(int16_t id, char* out) {
  CAD_ObjectTypeRec* t = FindObjectType(id);
  if (!t) return -1;
  if (out) {
    std::memcpy(out, t->Name, kNameLen);
    out[kNameLen] = '\0';
  }
  return 0;
}

LONG CAD_FileData::GetObjectTypeDefault(int16_t id, char* out) {
  CAD_ObjectTypeRec* t = FindObjectType(id);
  if (!t) return -1;
  CopyField(out, t->DefaultName, kDefLen);
  return 0;
}

LONG CAD_FileData::GetObjectTypeCount(int16_t id) {
  CAD_ObjectTypeRec* t = FindObjectType(id);
  return t ? t->MaxSerial : 0;
}

// ---------------------------------------------------------------------------
// Attribute types

C_DIM& CAD_FileData::AttTypes(int kind) { return kind == 1 ? m_sysAttTypes : m_userAttTypes; }

CAD_AttTypeRec* CAD_FileData::AttTypeAt(int kind, LONG index) {
  C_DIM& table = AttTypes(kind);
  if (index < 0 || index >= table.Count()) return nullptr;
  return reinterpret_cast<CAD_AttTypeRec*>(table.Ptr(index));
}

LONG CAD_FileData::AttTypeStart(int kind, int16_t typeId) {
  const std::vector<LONG>& start = m_attTypeStart[kind == 1 ? 0 : 1];
  for (LONG t = typeId; t >= 0; --t) {
    if (static_cast<size_t>(t) < start.size() && start[static_cast<size_t>(t)] >= 0) {
      return start[static_cast<size_t>(t)];
    }
  }
  return 0;
}

// Walks the records of one object type from the start position to the end,
// then, when nothing answered, the whole table; the first record for which
// match answers true is the result (-1 none).
template <class Match>
LONG CAD_FileData::WalkAttTypes(int kind, int16_t typeId, Match match) {
  LONG n = AttTypes(kind).Count();
  LONG start = AttTypeStart(kind, typeId);
  if (start > n) start = n;
  for (int pass = 0; pass < 2; ++pass) {
    for (LONG i = pass == 0 ? start : 0; i < n; ++i) {
      CAD_AttTypeRec* r = AttTypeAt(kind, i);
      if (r->TypeId == typeId && match(*r)) return i;
    }
  }
  return -1;
}

int16_t CAD_FileData::SetAttType(int kind, int16_t typeId, const char* name) {
  if (!name) name = "";
  APP_WriteLog(0,
               kind == 1 ? "Set System Attribute Type:PRJID=%ld, TypeId=%hd, AttType=%s"
                         : "Set User Attribute Type:PRJID=%ld, TypeId=%hd, AttType=%s",
               m_fileId, typeId, name);
  int16_t largest = 0;
  LONG found = WalkAttTypes(kind, typeId, [&](const CAD_AttTypeRec& r) {
    if (r.No > largest) largest = r.No;
    return SameName(r.Name, name);
  });
  if (found >= 0) {
    int16_t no = AttTypeAt(kind, found)->No;
    APP_WriteLog(0, "\tExist Attribute Type return:Type=%hd", no);
    return no;
  }
  C_DIM& table = AttTypes(kind);
  char* p = table.Ptr(table.Count());
  int16_t no = 0;
  if (p) {
    CAD_AttTypeRec* r = reinterpret_cast<CAD_AttTypeRec*>(p);
    std::memset(r, 0, sizeof *r);
    r->TypeId = typeId;
    r->No = static_cast<int16_t>(largest + 1);
    CopyPadded(r->Name, kNameLen, name);
    no = r->No;
  }
  APP_WriteLog(0, "\tNew Attribute Type return:Type=%hd", no);
  return no;
}

int16_t CAD_FileData::GetAttTypeId(int kind, int16_t typeId, const char* name) {
  LONG found = WalkAttTypes(kind, typeId, [&](const CAD_AttTypeRec& r) { return SameName(r.Name, name); });
  return found >= 0 ? AttTypeAt(kind, found)->No : 0;
}

LONG CAD_FileData::GetAttTypeName(int kind, int16_t typeId, int16_t number, char* out) {
  LONG found = WalkAttTypes(kind, typeId, [&](const CAD_AttTypeRec& r) { return r.No == number; });
  if (found < 0) return -1;
  if (out) {
    std::memcpy(out, AttTypeAt(kind, found)->Name, kNameLen);
    out[kNameLen] = '\0';
  }
  std::vector<LONG>& start = m_attTypeStart[kind == 1 ? 0 : 1];
  if (number == 1 && typeId >= 0) {
    size_t t = static_cast<size_t>(typeId);
    if (t >= start.size()) start.resize(t + 1, -1);
    if (start[t] < 0) start[t] = found;
  }
  return 0;
}

LONG CAD_FileData::UpdateAttType(int kind, int16_t typeId) {
  LONG changed = 0;
  // Every record of the type is detached, so the two passes of a search
  // come to one pass over the whole table.
  C_DIM& table = AttTypes(kind);
  for (LONG i = 0; i < table.Count(); ++i) {
    CAD_AttTypeRec* r = AttTypeAt(kind, i);
    if (r->TypeId == typeId) {
      r->TypeId = 0;
      changed = 1;
    }
  }
  std::vector<LONG>& start = m_attTypeStart[kind == 1 ? 0 : 1];
  if (changed && typeId >= 0 && static_cast<size_t>(typeId) < start.size()) start[static_cast<size_t>(typeId)] = -1;
  return changed;
}

LONG CAD_FileData::CountAttType(int kind) { return AttTypes(kind).Count(); }

LONG CAD_FileData::GetAttTypeAt(int kind, LONG index, int16_t* typeId, int16_t* number, char* name) {
  CAD_AttTypeRec* r = AttTypeAt(kind, index);
  if (!r) return -1;
  if (typeId) *typeId = r->TypeId;
  if (number) *number = r->No;
  if (name) {
    std::memcpy(name, r->Name, kNameLen);
    name[kNameLen] = '\0';
  }
  return 0;
}

void CAD_FileData::ResetAttTypeIndex() {
  m_attTypeStart[0].clear();
  m_attTypeStart[1].clear();
}

// ---------------------------------------------------------------------------
// Attribute values

namespace {
// Positions gathered by the last FindAttributeFast.
std::vector<LONG> g_findList;

// Inline: the value scans (a write replaces every live piece of the old
// value wherever it lies among a hundred objects' values) come through here.
[[gnu::always_inline]] inline CAD_AttrRec* ValueAt(C_DIMEXT* block, LONG i) {
  if (!block || i < 0 || i >= block->Count()) return nullptr;
  return reinterpret_cast<CAD_AttrRec*>(block->Ptr(i));
}

size_t PieceLength(const CAD_AttrRec& r) {
  size_t n = 0;
  while (n < kPieceLen && r.Text[n]) ++n;
  return n;
}
void AddPiece(std::string& s, const CAD_AttrRec& r) { s.append(r.Text, PieceLength(r)); }
}  // namespace

const CAD_ObjectRec* CAD_FileData::CurObjectRec() {
  if (m_curObject < 1 || m_curObject >= m_objects.Count()) return nullptr;
  return reinterpret_cast<const CAD_ObjectRec*>(m_objects.Ptr(m_curObject));
}

void CAD_FileData::LogAttributeWrite(int kind, int16_t number, const char* value, int copy, int mask, int seq,
                                     bool replace) {
  const char* fmt;
  if (replace) {
    fmt = kind == 1 ? "Set System Attribute:PRJID=%ld, CurObj=%ld, No=%hd, Att=%s, Copy=%d, Mask=%d, Seq=%d"
                    : "Set User Attribute:PRJID=%ld, CurObj=%ld, No=%hd, Att=%s, Copy=%d, Mask=%d, Seq=%d";
  } else {
    fmt = kind == 1 ? "Add System Attribute:PRJID=%ld, CurObj=%ld, No=%hd, Att=%s, Copy=%d, Mask=%d, Seq=%d"
                    : "Add User Attribute:PRJID=%ld, CurObj=%ld, No=%hd, Att=%s, Copy=%d, Mask=%d, Seq=%d";
  }
  APP_WriteLog(0, fmt, m_fileId, m_curObject, number, value, copy, mask, seq);
}

bool CAD_FileData::AppendValuePieces(int kind, C_DIMEXT* block, LONG objIndex, LONG objectId, int16_t number,
                                     const char* value, int copy, int mask, int seq) {
  uint8_t flags =
      static_cast<uint8_t>((copy ? ATTRIBUTE_COPY : 0) | (mask ? ATTRIBUTE_MASK : 0) | (seq ? ATTRIBUTE_SEQNO : 0));
  size_t left = std::strlen(value);
  const char* p = value;
  do {
    size_t n = left < kPieceLen ? left : kPieceLen;
    LONG at = block->Count();
    char* slot = block->Ptr(at);
    if (!slot) return false;
    if (kind == 1)
      StampInsertSysAttr(objIndex, at);
    else
      StampInsertUserAttr(objIndex, at);
    CAD_AttrRec* r = reinterpret_cast<CAD_AttrRec*>(block->Ptr(at));
    r->ObjectId = objectId;
    r->No = number;
    r->Flags = flags;
    std::memcpy(r->Text, p, n);
    if (n < kPieceLen) r->Text[n] = '\0';
    p += n;
    left -= n;
  } while (left > 0);
  return true;
}

LONG CAD_FileData::PutAttribute(int kind, int16_t number, const char* value, int copy, int mask, int seq,
                                bool replace) {
  if (!value) value = "";
  LogAttributeWrite(kind, number, value, copy, mask, seq, replace);
  const CAD_ObjectRec* object = CurObjectRec();
  if (!object) return -1;
  LONG objIndex = m_curObject;
  LONG objectId = object->Id;
  if (!EnsureAttrBlocks(objIndex)) return -1;
  C_DIMEXT* block = AttrBlock(kind, objIndex);
  if (!block) return -1;
  if (replace) {
    // Every live piece of the old value goes, wherever it lies in the block:
    // the values of a hundred objects are mixed there, and an old value
    // left live would read back in place of the new one.
    for (LONG i = 0; i < block->Count(); ++i) {
      CAD_AttrRec* r = ValueAt(block, i);
      if (r->ObjectId == objectId && r->No == number && !(r->Flags & ATTRIBUTE_DELETE)) {
        r->Flags |= ATTRIBUTE_DELETE;
        if (kind == 1)
          StampDeleteSysAttr(objIndex, i);
        else
          StampDeleteUserAttr(objIndex, i);
      }
    }
  }
  return AppendValuePieces(kind, block, objIndex, objectId, number, value, copy, mask, seq) ? 0 : -1;
}

size_t CAD_FileData::SetAttributeValues(int kind, const std::vector<AttributeWrite>& writes, int copy, int mask,
                                        int seq) {
  // A run: writes into one block of values, no object and number twice (a
  // second write of one must find the first's pieces live).
  struct Pending {
    const AttributeWrite* write;
    LONG objIndex, objectId;
  };
  std::vector<Pending> run;
  std::vector<std::pair<LONG, int16_t>> keys;
  std::vector<int16_t> numbers;
  // The (object id, number) pairs of the run, packed (never 0: numbers
  // start at 1), in an open-addressed table of a power of two kept at
  // least twice the run.
  auto pack = [](const std::pair<LONG, int16_t>& k) { return uint64_t(uint32_t(k.first)) << 16 | uint16_t(k.second); };
  std::vector<uint64_t> inRun(256, 0);
  auto slot = [&](uint64_t packed) {
    const size_t slots = inRun.size() - 1;
    size_t i = size_t((packed * 0x9E3779B97F4A7C15ull) >> 20) & slots;
    while (inRun[i] != 0 && inRun[i] != packed) i = (i + 1) & slots;
    return i;
  };
  std::vector<size_t> used;  // the slots taken
  auto grow = [&] {
    inRun.assign(inRun.size() * 2, 0);
    used.clear();
    for (const auto& k : keys) {
      const size_t at = slot(pack(k));
      inRun[at] = pack(k);
      used.push_back(at);
    }
  };
  size_t done = 0;
  // Each write notes at least the stamp of its old value and of its new one.
  ReserveUndoTouches(2 * writes.size());
  auto flush = [&] {
    if (run.empty()) return;
    // Blocks are looked up afresh: adding one may move the others.
    const LONG first = run.front().objIndex;
    C_DIMEXT* block = AttrBlock(kind, first);
    if (block) {
      // Every live piece of the old values goes, wherever it lies in the block.
      // The few numbers written are asked first: most values of a block are
      // of other numbers.
      std::sort(keys.begin(), keys.end());
      numbers.clear();
      for (const auto& k : keys)
        if (std::find(numbers.begin(), numbers.end(), k.second) == numbers.end()) numbers.push_back(k.second);
      for (LONG i = 0; i < block->Count(); ++i) {
        CAD_AttrRec* r = ValueAt(block, i);
        if (!r || (r->Flags & ATTRIBUTE_DELETE) ||
            (numbers.size() <= 4 && std::find(numbers.begin(), numbers.end(), int16_t(r->No)) == numbers.end()) ||
            !std::binary_search(keys.begin(), keys.end(), std::make_pair(LONG(r->ObjectId), int16_t(r->No))))
          continue;
        r->Flags |= ATTRIBUTE_DELETE;
        // The stamps of a block are found by any of its objects.
        if (kind == 1)
          StampDeleteSysAttr(first, i);
        else
          StampDeleteUserAttr(first, i);
      }
    }
    for (const Pending& p : run) {
      m_curObject = p.objIndex;
      const char* value = p.write->value ? p.write->value : "";
      LogAttributeWrite(kind, p.write->number, value, copy, mask, seq, true);
      if (block && AppendValuePieces(kind, block, p.objIndex, p.objectId, p.write->number, value, copy, mask, seq))
        ++done;
    }
    for (size_t i : used) inRun[i] = 0;
    used.clear();
    run.clear();
    keys.clear();
  };
  // The run before the current object written out, that object staying current.
  auto flushBefore = [&] {
    const LONG now = m_curObject;
    flush();
    m_curObject = now;
  };
  for (const AttributeWrite& w : writes) {
    if (SetCurObject(w.object) != 0) continue;
    const CAD_ObjectRec* object = CurObjectRec();
    C_DIMEXT* block = object && EnsureAttrBlocks(m_curObject) ? AttrBlock(kind, m_curObject) : nullptr;
    if (!block) {
      flushBefore();
      LogAttributeWrite(kind, w.number, w.value ? w.value : "", copy, mask, seq, true);
      continue;
    }
    object = CurObjectRec();
    const std::pair<LONG, int16_t> key(object->Id, w.number);
    const uint64_t packed = pack(key);
    if (!run.empty() && (AttrBlock(kind, run.front().objIndex) != block || inRun[slot(packed)] == packed))
      flushBefore();
    if ((keys.size() + 1) * 2 > inRun.size()) grow();
    run.push_back({&w, m_curObject, object->Id});
    keys.push_back(key);
    const size_t at = slot(packed);
    inRun[at] = packed;
    used.push_back(at);
  }
  const LONG last = m_curObject;
  flush();
  m_curObject = last;
  return done;
}

LONG CAD_FileData::SetAttribute(int kind, int16_t number, const char* value, int copy, int mask, int seq) {
  return PutAttribute(kind, number, value, copy, mask, seq, true);
}

LONG CAD_FileData::AddAttribute(int kind, int16_t number, const char* value, int copy, int mask, int seq) {
  return PutAttribute(kind, number, value, copy, mask, seq, false);
}

void CAD_FileData::FinishValue(std::string& text, int seq, char* out, size_t outSize, bool appendSerial) {
  if (seq) {
    const CAD_ObjectRec* object = CurObjectRec();
    std::string serial = crt_format("%ld", object ? object->Serial : 0);
    text = appendSerial ? text + serial : serial;
  }
  if (out && outSize > 0) sjis::CopyBounded(out, outSize, text.c_str());
}

LONG CAD_FileData::GetAttribute(int kind, int16_t number, char* out, int* copy, int* mask, int* seq, size_t outSize,
                                bool appendSerial) {
  const CAD_ObjectRec* object = CurObjectRec();
  if (!object) return -1;
  if (out && outSize > 0) out[0] = '\0';
  int c = 0, m = 0, s = 0;
  char typeName[kNameLen + 1] = "";
  char attName[kNameLen + 1] = "";
  int16_t type = object->Type;
  LONG objectId = object->Id;
  GetObjectTypeName(type, typeName);
  GetAttTypeName(kind, type, number, attName);
  CAD_GetAttributeTypeDefault(kind, typeName, attName, &c, &m, &s);
  std::string text;
  bool found = false;
  C_DIMEXT* block = AttrBlock(kind, m_curObject);
  LONG n = block ? block->Count() : 0;
  for (LONG i = 0; i < n; ++i) {
    const CAD_AttrRec* r = ValueAt(block, i);
    bool same = r->ObjectId == objectId && r->No == number;
    if (!same) {
      if (found) break;
      continue;
    }
    if (r->Flags & ATTRIBUTE_DELETE) continue;
    AddPiece(text, *r);
    c = (r->Flags & ATTRIBUTE_COPY) ? 1 : 0;
    m = (r->Flags & ATTRIBUTE_MASK) ? 1 : 0;
    s = (r->Flags & ATTRIBUTE_SEQNO) ? 1 : 0;
    found = true;
  }
  FinishValue(text, s, out, outSize, appendSerial);
  if (copy) *copy = c;
  if (mask) *mask = m;
  if (seq) *seq = s;
  return found ? 0 : -1;
}

LONG CAD_FileData::FindAttributeFast(int kind) {
  const CAD_ObjectRec* object = CurObjectRec();
  if (!object) return -1;
  LONG objectId = object->Id;
  g_findList.clear();
  C_DIMEXT* block = AttrBlock(kind, m_curObject);
  LONG n = block ? block->Count() : 0;
  for (LONG i = 0; i < n; ++i) {
    const CAD_AttrRec* r = ValueAt(block, i);
    if (r->ObjectId == objectId && !(r->Flags & ATTRIBUTE_DELETE)) g_findList.push_back(i);
  }
  return g_findList.empty() ? -1 : static_cast<LONG>(g_findList.size());
}

size_t CAD_FileData::ReadAttributeValues(int kind, const std::vector<LONG>& objects,
                                         const std::vector<int16_t>& numbers, size_t outSize,
                                         std::vector<std::string>* values) {
  values->clear();
  values->reserve(objects.size() * numbers.size());
  return ReadAttributeValues(kind, objects, numbers, outSize, [values, &numbers](size_t, const std::string_view* read) {
    for (size_t k = 0; k < numbers.size(); ++k) values->emplace_back(read[k]);
  });
}

size_t CAD_FileData::ReadAttributeValues(int kind, const std::vector<LONG>& objects,
                                         const std::vector<int16_t>& numbers, size_t outSize,
                                         const std::function<void(size_t, const std::string_view*)>& each) {
  const size_t count = numbers.size();
  // Each text as the reader is given it: in its record when it is one
  // piece, else joined in `read`.
  std::vector<std::string> read(count);
  std::vector<std::string_view> view(count);
  std::vector<uint32_t> pieces(count);
  // Each asked number's first place in `numbers` (slot[number]), so that one
  // walk over an object's values fills every text; a number asked twice is
  // copied from its first place. Numbers below 1 (which no value carries)
  // are looked for one by one, as before.
  int16_t top = 0;
  for (int16_t number : numbers) top = std::max(top, number);
  std::vector<int> slot(static_cast<size_t>(top) + 1, -1);
  std::vector<int> firstOf(count);
  std::vector<size_t> oneByOne;
  for (size_t k = 0; k < count; ++k) {
    const int16_t number = numbers[k];
    if (number < 1) {
      oneByOne.push_back(k);
      firstOf[k] = static_cast<int>(k);
      continue;
    }
    if (slot[number] < 0) slot[number] = static_cast<int>(k);
    firstOf[k] = slot[number];
  }
  // 0: no piece yet, 1: within the value's pieces, 2: value ended (a value is
  // its first run of pieces, as FindAttributeNext reads it).
  std::vector<uint8_t> state(count);
  std::vector<uint8_t> seq(count);
  // The live values of the block last scanned as (object id, position),
  // by object and then in the block's order, as FindAttributeFast lists
  // them for each object.
  C_DIMEXT* scanned = nullptr;
  std::vector<std::pair<LONG, LONG>> live;
  size_t cursor = 0;  // where the next object's values start when objects come in block order
  std::vector<char> out(outSize > 0 ? outSize : 1);
  size_t done = 0;
  const LONG objectCount = m_objects.Count();
  for (LONG o : objects) {
    // The object is made current once (the reader of `each` may look at it).
    if (o < 0 || o >= objectCount) {
      m_curObject = -1;
      break;
    }
    m_curObject = o;
    const CAD_ObjectRec* object = CurObjectRec();
    if (!object) break;
    C_DIMEXT* block = AttrBlock(kind, o);
    if (block != scanned) {
      scanned = block;
      live.clear();
      cursor = 0;
      const LONG n = block ? block->Count() : 0;
      for (LONG i = 0; i < n; ++i) {
        const CAD_AttrRec* r = ValueAt(block, i);
        if (r && !(r->Flags & ATTRIBUTE_DELETE)) live.emplace_back(r->ObjectId, i);
      }
      // By object, then by position (each position is there once). A block
      // written object by object is in that order already, and one whose
      // values were then rewritten (appended at its end) is two runs in it.
      const auto run = std::is_sorted_until(live.begin(), live.end());
      if (run != live.end()) {
        if (std::is_sorted(run, live.end()))
          std::inplace_merge(live.begin(), run, live.end());
        else
          std::sort(live.begin(), live.end());
      }
    }
    const LONG id = object->Id;
    size_t first = cursor;
    if (first >= live.size() || live[first].first != id)
      first = static_cast<size_t>(
          std::lower_bound(live.begin(), live.end(), id,
                           [](const std::pair<LONG, LONG>& a, LONG b) { return a.first < b; }) -
          live.begin());
    size_t last = first;
    while (last < live.size() && live[last].first == id) ++last;
    cursor = last;
    std::fill(state.begin(), state.end(), 0);
    std::fill(seq.begin(), seq.end(), 0);
    std::fill(pieces.begin(), pieces.end(), 0);
    // A value of one piece is seen in its record; one of more is joined.
    auto add = [&](size_t k, const CAD_AttrRec& r) {
      if (pieces[k] == 0) {
        view[k] = std::string_view(r.Text, PieceLength(r));
      } else {
        if (pieces[k] == 1) read[k].assign(view[k]);
        AddPiece(read[k], r);
      }
      ++pieces[k];
    };
    // One walk over the object's values: each piece goes to its number's text.
    int previous = INT_MIN;
    int into = -1;
    for (size_t at = first; at < last; ++at) {
      const CAD_AttrRec* r = ValueAt(block, live[at].second);
      if (!r) continue;
      if (r->No != previous) {
        if (into >= 0 && state[into] == 1) state[into] = 2;
        previous = r->No;
        into = r->No >= 1 && r->No <= top ? slot[r->No] : -1;
      }
      if (into < 0 || state[into] == 2) continue;
      add(size_t(into), *r);
      if (r->Flags & ATTRIBUTE_SEQNO) seq[into] = 1;
      state[into] = 1;
    }
    for (size_t k : oneByOne) {
      bool any = false;
      for (size_t at = first; at < last; ++at) {
        const CAD_AttrRec* r = ValueAt(block, live[at].second);
        if (!r) continue;
        if (r->No != numbers[k]) {
          if (any) break;
          continue;
        }
        add(k, *r);
        if (r->Flags & ATTRIBUTE_SEQNO) seq[k] = 1;
        any = true;
      }
    }
    for (size_t k = 0; k < count; ++k) {
      if (firstOf[k] != static_cast<int>(k)) {
        view[k] = view[firstOf[k]];  // already finished
        continue;
      }
      if (pieces[k] == 0) view[k] = std::string_view();
      if (pieces[k] > 1 || seq[k]) {
        std::string& text = read[k];
        if (pieces[k] <= 1) text.assign(view[k]);
        if (seq[k]) text += crt_format("%ld", object->Serial);
        view[k] = text;
      }
      if (view[k].size() >= outSize) {
        out[0] = '\0';
        if (outSize > 0) sjis::CopyBounded(out.data(), outSize, std::string(view[k]).c_str());
        read[k] = out.data();
        view[k] = read[k];
      }
    }
    each(done, view.data());
    ++done;
  }
  return done;
}

LONG CAD_FileData::FindAttributeNext(int kind, int16_t number, char* out, int* copy, int* mask, int* seq,
                                     size_t outSize, bool appendSerial) {
  if (!CurObjectRec()) return -1;
  if (out && outSize > 0) out[0] = '\0';
  int c = 0, m = 0, s = 0;
  std::string text;
  bool found = false;
  C_DIMEXT* block = AttrBlock(kind, m_curObject);
  for (LONG pos : g_findList) {
    const CAD_AttrRec* r = ValueAt(block, pos);
    if (!r) continue;
    if (r->No != number) {
      if (found) break;
      continue;
    }
    if (r->Flags & ATTRIBUTE_DELETE) continue;
    AddPiece(text, *r);
    if (r->Flags & ATTRIBUTE_COPY) c = 1;
    if (r->Flags & ATTRIBUTE_MASK) m = 1;
    if (r->Flags & ATTRIBUTE_SEQNO) s = 1;
    found = true;
  }
  FinishValue(text, s, out, outSize, appendSerial);
  if (copy) *copy = c;
  if (mask) *mask = m;
  if (seq) *seq = s;
  return found ? 0 : -1;
}

LONG CAD_FileData::DeleteAttribute(int kind, int16_t number) {
  APP_WriteLog(1,
               kind == 1 ? "Delete System Attribute:PRJID=%ld, CurObj=%ld, No=%hd"
                         : "Delete User Attribute:PRJID=%ld, CurObj=%ld, No=%hd",
               m_fileId, m_curObject, number);
  if (!CurObjectRec()) return -1;
  C_DIMEXT* block = AttrBlock(kind, m_curObject);
  bool found = false;
  for (LONG pos : g_findList) {
    CAD_AttrRec* r = ValueAt(block, pos);
    if (!r) continue;
    if (r->No != number) {
      if (found) break;
      continue;
    }
    if (r->Flags & ATTRIBUTE_DELETE) continue;
    r->Flags |= ATTRIBUTE_DELETE;
    if (kind == 1)
      StampDeleteSysAttr(m_curObject, pos);
    else
      StampDeleteUserAttr(m_curObject, pos);
    found = true;
  }
  return found ? 0 : -1;
}

LONG CAD_FileData::CountCurObjectAttribute(int kind) {
  if (!CurObjectRec()) return 0;
  C_DIMEXT* block = AttrBlock(kind, m_curObject);
  return block ? block->Count() : 0;
}

LONG CAD_FileData::GetCurObjectAttributeAt(int kind, CAD_AttrRec* out, LONG index) {
  if (!CurObjectRec()) return -1;
  const CAD_AttrRec* r = ValueAt(AttrBlock(kind, m_curObject), index);
  if (!r) return -1;
  if (out) *out = *r;
  return 0;
}

LONG CAD_FileData::CountAttrBlock(int kind) { return kind == 1 ? m_sysValueBlocks.Count() : m_userValueBlocks.Count(); }

LONG CAD_FileData::CountAttrInBlock(LONG block, int kind) {
  C_DIMEXT& blocks = kind == 1 ? m_sysValueBlocks : m_userValueBlocks;
  if (block < 0 || block >= blocks.Count()) return -1;
  return reinterpret_cast<C_DIMEXT*>(blocks.Ptr(block))->Count();
}
