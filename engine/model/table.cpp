/*
 * Keeps the drawing's symbol tables, named-object dictionary, block table and class list in
 * memory. Symbol and block tables hold growable arrays of record pointers; a name index is built
 * once a table reaches indexFrom records, and without one, names are found by a walk. Handles are
 * looked up through a separate handleIndex, which the symbol tables clear when existing records
 * move or are replaced. A name change has to reach Renamed, directly or through SetRecordName, or
 * the name index goes stale. Class records sit in a linked chain, newest first, beside a fixed
 * array of built-in ones.
 */
#include "engine/model/table.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/model/drawing.h"
#include "engine/model/heap.h"
#include "engine/model/strings.h"

namespace {

// Memory refused to a table's name index: the table is walked until it has
// grown to twice its size, and the index is tried again then.
int32_t RetryIndexFrom(int32_t count) { return count > INT32_MAX / 2 ? INT32_MAX : count * 2; }

}  // namespace

// --- symbol tables -------------------------------------------------------

CRweSymbolTable::~CRweSymbolTable() { RWE_Delete(records); }

CRweObject* CRweSymbolTable::ReadRecordDwg() { return nullptr; }
// The base table makes no record; the tables further down replace this with one that allocates
// their own record type.
CRweObject* CRweSymbolTable::NewRecord() { return nullptr; }
int32_t CRweSymbolTable::ReadRecordR12(int32_t) { return 0; }

CRweObject* CRweSymbolTable::GetRecord(int32_t index) const {
  return index >= 0 && index < count && records ? records[index] : nullptr;
}

// An index out of range or an empty place falls back to the handle of record 0; the result is 0
// when that record is missing too.
RWE_HANDLE CRweSymbolTable::GetRecordHandle(int32_t index) const {
  CRweObject* r = GetRecord(index);
  if (!r) r = GetRecord(0);
  return r ? r->handle : 0;
}

CRweObject* CRweSymbolTable::FindByName(const char* name) const {
  if (!name) return nullptr;
  // An active index gives the final answer, a miss included: there is no walk afterwards to catch
  // a name it does not know.
  if (nameIndex.Active()) return nameIndex.Find(name);
  for (int32_t i = 0; i < count; ++i) {
    CRweObject* r = records[i];
    // Places may be empty and records may be nameless; both are passed over.
    if (r && r->name && RWE_StrCmpNoCase(r->name, name) == 0) return r;
  }
  return nullptr;
}

RWE_HANDLE CRweSymbolTable::HandleByName(const char* name) const {
  CRweObject* r = FindByName(name);
  return r ? r->handle : 0;
}

int16_t CRweSymbolTable::IndexOfName(const char* name) const {
  if (!name) return -1;
  if (nameIndex.Active()) {
    // The record by the index; its place by a walk of pointers only.
    CRweObject* r = nameIndex.Find(name);
    // A null r ends the loop at once, so an unknown name gives -1 without a walk.
    for (int32_t i = 0; r && i < count; ++i)
      if (records[i] == r) return static_cast<int16_t>(i);
    return -1;
  }
  for (int32_t i = 0; i < count; ++i) {
    CRweObject* r = records[i];
    if (r && r->name && RWE_StrCmpNoCase(r->name, name) == 0) return static_cast<int16_t>(i);
  }
  return -1;
}

void CRweSymbolTable::SetLastHandle(RWE_HANDLE h) {
  if (count > 0 && records[count - 1]) records[count - 1]->handle = h;
}

CRweObject* CRweSymbolTable::FindByHandle(RWE_HANDLE h) const {
  // handleIndex yields a place in records, not a record, and a negative place means no match.
  const int32_t i = handleIndex.Find(records, count, h);
  return i >= 0 ? records[i] : nullptr;
}

const char* CRweSymbolTable::NameOfHandle(RWE_HANDLE h) const {
  CRweObject* r = FindByHandle(h);
  return r ? r->name : nullptr;
}

int16_t CRweSymbolTable::IndexOfHandle(RWE_HANDLE h) const {
  const int32_t i = handleIndex.Find(records, count, h);
  return i >= 0 ? static_cast<int16_t>(i) : int16_t(-1);
}

// Starts the table afresh rather than growing it: the old pointers are not copied. count becomes n
// at once, and SetRecord then fills the places. The new array is obtained before the old one is
// released, so refused memory leaves the table as it was.
bool CRweSymbolTable::SetCapacity(int32_t n) {
  if (n < 0) return false;
  // n of 0 still asks for one slot, so records points to an array in that case too.
  auto** a = static_cast<CRweObject**>(RWE_New(sizeof(CRweObject*) * (n ? n : 1)));
  if (!a) return false;
  RWE_Delete(records);
  records = a;
  capacity = n;
  count = n;
  nameIndex.Clear();
  handleIndex.Clear();
  return true;
}

// Rare changes of whole places (the default layouts): the index is made
// again rather than mended.
bool CRweSymbolTable::SetRecord(int32_t index, CRweObject* record) {
  // The bound is capacity, not count, so a place beyond count can be filled first and brought into
  // range by SetCount later.
  if (index < 0 || index >= capacity) return false;
  records[index] = record;
  if (nameIndex.Active()) IndexAll();
  handleIndex.Clear();
  return true;
}

void CRweSymbolTable::SetCount(int32_t n) {
  // Clamped to 0..capacity: with a capacity of 8, 12 gives 8 and -1 gives 0. Both indexes depend
  // on count, so they are renewed after it.
  count = n < 0 ? 0 : (n > capacity ? capacity : n);
  IndexAll();
  handleIndex.Clear();
}

// Drops the old index first, so a table below indexFrom ends without one and is walked. When Build
// is refused at 1000 records, indexFrom becomes 2000 and smaller tables do not try again.
void CRweSymbolTable::IndexAll() {
  nameIndex.Clear();
  if (count < indexFrom) return;
  if (!nameIndex.Build(records, count)) indexFrom = RetryIndexFrom(count);
}

// Expects the record in its place and count already raised, since it hands both to the index.
void CRweSymbolTable::IndexAdded(int32_t position) {
  if (!nameIndex.Active()) {
    if (count >= indexFrom) IndexAll();
  } else if (!nameIndex.Added(records, count, position)) {
    indexFrom = RetryIndexFrom(count);
  }
}

// INT32_MAX lies beyond any smaller count, so AddRecordAt turns it into an append.
int32_t CRweSymbolTable::AddRecord(CRweObject* record, int32_t mark) { return AddRecordAt(record, INT32_MAX, mark); }

// A refusal returns RWE_DRAWING_CORRUPTED with the array and count unchanged, and the record is
// not taken into the table.
int32_t CRweSymbolTable::AddRecordAt(CRweObject* record, int32_t position, int32_t mark) {
  if (!record) return RWE_DRAWING_CORRUPTED;
  if (count == capacity) {
    // Grown by doubling: appending many records stays linear.
    if (capacity > INT32_MAX / 2) return RWE_DRAWING_CORRUPTED;
    // An empty table starts with 4 slots, then goes to 8, 16 and so on; the check above keeps the
    // doubling within int32_t.
    int32_t cap = capacity < 4 ? 4 : capacity * 2;
    auto** a = static_cast<CRweObject**>(RWE_New(sizeof(CRweObject*) * cap));
    if (!a) return RWE_DRAWING_CORRUPTED;
    // An empty table may have no array yet, and memcpy must not be given a null source.
    if (count) std::memcpy(a, records, sizeof(CRweObject*) * count);
    RWE_Delete(records);
    records = a;
    capacity = cap;
  }
  // A position outside 0..count means the end, not an error.
  if (position < 0 || position > count) position = count;
  if (position < count) {
    // Opens a gap: with 5 records and position 2, places 2 to 4 move to 3 to 5. The ranges
    // overlap, so this has to be memmove.
    std::memmove(records + position + 1, records + position, sizeof(CRweObject*) * size_t(count - position));
    handleIndex.Clear();  // the records after it moved
  }
  records[position] = record;
  ++count;
  record->changed = mark;
  // The record takes the mark even when it is 0, but the table's flag is only raised here, so an
  // unmarked add does not wipe out an earlier change.
  if (mark) changed = 1;
  IndexAdded(position);
  return RWE_OK;
}

void CRweSymbolTable::SetRecordName(CRweObject* record, const char* name) {
  if (!record) return;
  // Read before it is overwritten, because Renamed needs the former name.
  const char* old = record->name;
  record->name = name;
  Renamed(record, old);
}

// Call it after record->name has changed, with the former name. Without an active index there is
// nothing to mend, as the walk compares the records' current names.
void CRweSymbolTable::Renamed(CRweObject* record, const char* oldName) {
  if (nameIndex.Active() && !nameIndex.Renamed(records, count, record, oldName))
    indexFrom = RetryIndexFrom(count);
}

// A record made by these methods belongs to no table until AddRecord takes it.
CRweObject* CRweLayerTable::NewRecord() { return new CRweLayerRecord; }
CRweObject* CRweLtypeTable::NewRecord() { return new CRweLtypeRecord; }
CRweObject* CRweUcsTable::NewRecord() { return new CRweUcsRecord; }
CRweObject* CRweViewTable::NewRecord() { return new CRweViewRecord; }
CRweObject* CRweVportTable::NewRecord() { return new CRweVportRecord; }
CRweObject* CRweDimStyleTable::NewRecord() { return new CRweDimStyleRecord; }
CRweObject* CRweAppidTable::NewRecord() { return new CRweAppidRecord; }
CRweObject* CRweStyleTable::NewRecord() { return new CRweStyleRecord; }
CRweObject* CRweVxTable::NewRecord() { return new CRweVxRecord; }
CRweObject* CRweMlineStyleTable::NewRecord() { return new CRweMlineStyle; }
CRweObject* CRweLayoutTable::NewRecord() { return new CRweLayout; }

CRweObject* CRweLayoutTable::AddNamed(const char* name) {
  CRweObject* l = NewRecord();
  if (!l) return nullptr;
  // Named before it is added, since AddRecord may enter it in the name index straight away.
  l->name = name;
  return AddRecord(l, 0) == RWE_OK ? l : nullptr;
}

// Reads no record: for arg 0 it only takes the table's own handle from the current drawing's
// header, if there is a drawing.
int32_t CRweVxTable::ReadRecordR12(int32_t arg) {
  CRweDrawing* d = RWE_CurrentDrawing();
  if (arg == 0 && d) handle = d->header.VXCTRL;
  return 0;
}

// --- dictionaries --------------------------------------------------------

CRweNamedObjectDictionary::~CRweNamedObjectDictionary() {
  RWE_Delete(names);
  RWE_Delete(handles);
}

namespace {
// Makes room for one element after the first n, which are copied bytewise, so T must be trivially
// copyable. The old array is released only after the copy; on failure it stays in use and the
// caller's count must not move.
template <typename T>
bool Grow(T*& array, int32_t n) {
  if (n < 0 || n == INT32_MAX) return false;
  auto* a = static_cast<T*>(RWE_New(sizeof(T) * (static_cast<size_t>(n) + 1)));
  if (!a) return false;
  if (n && array) std::memcpy(a, array, sizeof(T) * n);
  RWE_Delete(array);
  array = a;
  return true;
}
}  // namespace

// Names and handles are parallel arrays with separate counts: name i belongs to handle i, so both
// have to be added in the same order.
bool CRweNamedObjectDictionary::AddName(const char* name) {
  if (!Grow(names, nameCount)) return false;
  names[nameCount++] = name;
  return true;
}

bool CRweNamedObjectDictionary::AddHandle(RWE_HANDLE h) {
  if (!Grow(handles, count)) return false;
  handles[count++] = h;
  return true;
}

RWE_HANDLE CRweNamedObjectDictionary::FindHandle(const char* name) const {
  // Stops at the shorter list, so a name whose handle has not been added yet cannot match.
  for (int32_t i = 0; i < count && i < nameCount; ++i)
    if (names[i] && RWE_StrCmpNoCase(names[i], name) == 0) return handles[i];
  return 0;
}

// --- block table ---------------------------------------------------------

CRweBlockTable::~CRweBlockTable() { RWE_Delete(records); }

namespace {
bool IsModelName(const char* n) {
  return RWE_StrCmpNoCase(n, "MODELSPACE") == 0 || RWE_StrCmpNoCase(n, "*MODELSPACE") == 0 ||
         RWE_StrCmpNoCase(n, "*MODEL_SPACE") == 0;
}
bool IsPaperName(const char* n) {
  return RWE_StrCmpNoCase(n, "PAPERSPACE") == 0 || RWE_StrCmpNoCase(n, "*PAPERSPACE") == 0 ||
         RWE_StrCmpNoCase(n, "*PAPER_SPACE") == 0;
}
}  // namespace

CRweBlockRecord* CRweBlockTable::FindByName(const char* name) const {
  if (!name) return nullptr;
  // The model and paper blocks are members of the table, not entries of records, so their fixed
  // names are settled before the index or the walk.
  if (IsModelName(name)) return const_cast<CRweBlockRecord*>(&model);
  if (IsPaperName(name)) return const_cast<CRweBlockRecord*>(&paper);
  if (nameIndex.Active()) return static_cast<CRweBlockRecord*>(nameIndex.Find(name));
  for (int32_t i = 0; i < count; ++i)
    if (records[i]->name && RWE_StrCmpNoCase(records[i]->name, name) == 0) return records[i];
  return nullptr;
}

// Walks even when the index is active, and the first match in table order wins: for "Dot", a
// "_DOT" at place 3 is returned before a "DOT" at place 7.
CRweBlockRecord* CRweBlockTable::FindByNameOrUnderscore(const char* name) const {
  if (!name) return nullptr;
  if (IsModelName(name)) return const_cast<CRweBlockRecord*>(&model);
  if (IsPaperName(name)) return const_cast<CRweBlockRecord*>(&paper);
  for (int32_t i = 0; i < count; ++i) {
    const char* n = records[i]->name;
    if (!n) continue;
    if (RWE_StrCmpNoCase(n, name) == 0 || (n[0] == '_' && RWE_StrCmpNoCase(n + 1, name) == 0)) return records[i];
  }
  return nullptr;
}

CRweBlockRecord* CRweBlockTable::FindByHandle(RWE_HANDLE h) const {
  if (model.handle == h) return const_cast<CRweBlockRecord*>(&model);
  if (paper.handle == h) return const_cast<CRweBlockRecord*>(&paper);
  const int32_t i = handleIndex.Find(records, count, h);
  return i >= 0 ? records[i] : nullptr;
}

RWE_HANDLE CRweBlockTable::HandleAt(int32_t index) const {
  return index >= 0 && index < count ? records[index]->handle : 0;
}

// Searches records only; model and paper have no place there, so FindByHandle can find a handle
// that gives -1 here.
int16_t CRweBlockTable::IndexOfHandle(RWE_HANDLE h) const {
  const int32_t i = handleIndex.Find(records, count, h);
  return i >= 0 ? static_cast<int16_t>(i) : int16_t(-1);
}

CRweBlockRecord* CRweBlockTable::RecordAt(int32_t index) const {
  return index >= 0 && index < count ? records[index] : nullptr;
}

CRweBlockRecord* CRweBlockTable::NewRecord() {
  if (count == INT32_MAX) return nullptr;
  if (count == capacity) {
    // Grown by doubling: a read that adds a block for each name it meets
    // stays linear.
    int32_t cap = capacity < 4 ? 4 : capacity > INT32_MAX / 2 ? INT32_MAX : capacity * 2;
    // A full table goes from 0 to 4 slots, then doubles, stopping at INT32_MAX instead of
    // overflowing.
    auto** a = static_cast<CRweBlockRecord**>(RWE_New(sizeof(CRweBlockRecord*) * size_t(cap)));
    if (!a) return nullptr;
    if (count) std::memcpy(a, records, sizeof(CRweBlockRecord*) * count);
    RWE_Delete(records);
    records = a;
    capacity = cap;
  }
  auto* r = new CRweBlockRecord;
  if (!r) return nullptr;
  // The block walks read records[i] without a null test, unlike those of the symbol tables, so no
  // null may be stored below count.
  records[count++] = r;
  // Nameless, it enters the index when it is named.
  if (!nameIndex.Active() && count >= indexFrom) IndexAll();
  return r;
}

void CRweBlockTable::IndexAll() {
  nameIndex.Clear();
  if (count < indexFrom) return;
  if (!nameIndex.Build(records, count)) indexFrom = RetryIndexFrom(count);
}

void CRweBlockTable::SetRecordName(CRweBlockRecord* record, const char* name) {
  if (!record) return;
  const char* old = record->name;
  record->name = name;
  Renamed(record, old);
}

void CRweBlockTable::Renamed(CRweBlockRecord* record, const char* oldName) {
  if (record == &model || record == &paper) return;  // found by their fixed names
  if (nameIndex.Active() && !nameIndex.Renamed(records, count, record, oldName))
    indexFrom = RetryIndexFrom(count);
}

// --- classes -------------------------------------------------------------

void CRweClassRecord::Set(const char* cls, int16_t num, const char* app, const char* dxf, int16_t proxy, uint8_t zombie,
                          int16_t itemId) {
  // Leaves proxyCapability, isEntity and next alone; callers fill those in separately.
  className = cls;
  number = num;
  appName = app;
  dxfName = dxf;
  proxyFlags = proxy;
  wasZombie = zombie;
  itemClassId = itemId;
}

void CRweClassRecord::SetDxfFlags(int16_t capability, uint8_t zombie, uint8_t entity) {
  proxyCapability = capability;
  // Set writes this field too, so whichever of the two is called last decides it.
  wasZombie = zombie;
  isEntity = entity;
}

CRweClassList::CRweClassList() {
  // A negative number marks a built-in class that is not declared yet, which DeclareBuiltin tests
  // for. They all differ, so FindByNumber can still tell the slots apart.
  static const int16_t kPlaceholders[5] = {-11, -22, -44, -1, -33};
  for (int i = 0; i < 5; ++i) builtin[i].number = kPlaceholders[i];
}

CRweClassList::~CRweClassList() {
  while (chain) {
    // The link is read before its record is released. The built-in records are members and never
    // enter this chain.
    CRweClassRecord* n = chain->next;
    RWE_Delete(chain);
    chain = n;
  }
}

// The short form: capability and the entity flag are passed as 0, so a class added this way is not
// marked as an entity.
CRweClassRecord* CRweClassList::Add(const char* cls, int16_t num, const char* app, const char* dxf, int16_t proxy,
                                    uint8_t zombie, int16_t itemId) {
  return AddFromDxf(cls, num, app, dxf, proxy, 0, zombie, 0, itemId);
}

CRweClassRecord* CRweClassList::AddFromDxf(const char* cls, int16_t num, const char* app, const char* dxf,
                                           int16_t proxy, int16_t capability, uint8_t zombie, uint8_t entity,
                                           int16_t itemId) {
  void* mem = RWE_New(sizeof(CRweClassRecord));
  if (!mem) return nullptr;
  auto* r = new (mem) CRweClassRecord;
  r->Set(cls, num, app, dxf, proxy, zombie, itemId);
  r->proxyCapability = capability;
  r->isEntity = entity;
  // Pushed at the front, so searches meet a later record before an earlier one with the same name
  // or number.
  r->next = chain;
  chain = r;
  // Keeps nextNumber above the numbers added: at 503, adding 505 moves it to 506, while adding 500
  // leaves it.
  if (num >= nextNumber) nextNumber = static_cast<int16_t>(num + 1);
  return r;
}

// Searches the chain only, so a class declared just as a built-in gives 0, the same as an unknown
// name.
int16_t CRweClassList::FindNumber(const char* cls) const {
  for (const CRweClassRecord* r = chain; r; r = r->next)
    if (r->className && RWE_StrCmpNoCase(r->className, cls) == 0) return r->number;
  return 0;
}

// The chain goes first: an added class hides a built-in with the same number.
CRweClassRecord* CRweClassList::FindByNumber(int16_t num) {
  for (CRweClassRecord* r = chain; r; r = r->next)
    if (r->number == num) return r;
  for (auto& b : builtin)
    if (b.number == num) return &b;
  return nullptr;
}

namespace {
const char kAppAutoCad[] = "\"AutoCAD\"";
const char kAppSedona[] = "\"ACAD_SEDONA\"";
const char kApp2000[] = "AutoCAD 2000";
}  // namespace

void CRweClassList::DeclareR14Classes() {
  builtin[RWE_CLASS_LWPOLYLINE].Set("AcDbPolyline", 500, kAppAutoCad, "LWPOLYLINE", 0, 0, 498);
  builtin[RWE_CLASS_LWPOLYLINE].SetDxfFlags(0, 0, 1);
  builtin[RWE_CLASS_HATCH].Set("AcDbHatch", 501, kAppSedona, "HATCH", 0, 0, 498);
  builtin[RWE_CLASS_HATCH].SetDxfFlags(0, 0, 1);
  // 500 and 501 are now taken, and Set does not touch nextNumber, so it is raised here; a higher
  // value stays.
  if (nextNumber < 502) nextNumber = 502;
}

// Goes through Add, so the records join the chain and nextNumber ends at 503 or higher.
void CRweClassList::DeclareR2000Classes() {
  Add("AcDbDictionaryWithDefault", 500, kApp2000, "ACDBDICTIONARYWDFLT", 0, 0, 499);
  Add("AcDbPlaceHolder", 501, kApp2000, "ACDBPLACEHOLDER", 0, 0, 499);
  Add("AcDbLayout", 502, kApp2000, "LAYOUT", 0, 0, 499);
}

// Gives a built-in class the next number, once: a number above 0 means it is already declared.
// With nextNumber at 503, the hatch class gets 503 and nextNumber becomes 504. Slots other than
// the polyline and hatch ones return early and use up no number.
void CRweClassList::DeclareBuiltin(int index) {
  if (index < 0 || index > 4 || builtin[index].number > 0) return;
  if (index == RWE_CLASS_LWPOLYLINE)
    builtin[index].Set("AcDbPolyline", nextNumber, kAppAutoCad, "LWPOLYLINE", 0, 0, 498);
  else if (index == RWE_CLASS_HATCH)
    builtin[index].Set("AcDbHatch", nextNumber, kAppSedona, "HATCH", 0, 0, 498);
  else
    return;
  builtin[index].SetDxfFlags(0, 0, 1);
  ++nextNumber;
}

int32_t CRweClassList::PrepareForR2000() {
  int16_t num = 500;
  // Runs up from 500 to the first number with no class, so it relies on the numbers being
  // consecutive. A nameless class is left as it is but still counts as taken.
  for (CRweClassRecord* r; (r = FindByNumber(num)) != nullptr; ++num) {
    if (!r->className) continue;
    if (RWE_StrCmpNoCase(r->className, "AcDbHATCH") == 0) {
      r->appName = kApp2000;
      r->dxfName = "HATCH";
    } else if (RWE_StrCmpNoCase(r->className, "AcDbDictionaryVar") == 0) {
      r->appName = kApp2000;
      r->dxfName = "DICTIONARYVAR";
    } else if (RWE_StrCmpNoCase(r->className, "AcDbPolyline") == 0 ||
               RWE_StrCmpNoCase(r->className, "AcDbIdBuffer") == 0) {
      r->appName = kApp2000;
      // The value is -32768, which is the bit pattern 0x8000 in a signed 16-bit field.
      r->proxyFlags = static_cast<int16_t>(32768 - 65536);
    }
  }
  // num is now the first number the walk found unused: with 500 to 503 taken, the three classes
  // get 504, 505 and 506.
  Add("AcDbDictionaryWithDefault", num, kApp2000, "ACDBDICTIONARYWDFLT", 0, 0, 499);
  Add("AcDbPlaceHolder", static_cast<int16_t>(num + 1), kApp2000, "ACDBPLACEHOLDER", 0, 0, 499);
  Add("AcDbLayout", static_cast<int16_t>(num + 2), kApp2000, "LAYOUT", 0, 0, 499);
  return 0;
}

// The R2000 DWG form of the dimension-style table is the DWG side's, which
// this build does not have.
int32_t CRweDimStyleTable::ReadDxfExtra() { return -1; }
