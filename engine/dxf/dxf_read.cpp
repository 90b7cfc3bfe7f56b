// Reading a DXF file into an empty drawing: the main loop over the sections,
// the TABLES with their records, the BLOCK_RECORD table, the BLOCKS, the
// entity lists and the OBJECTS.
//
// Keywords (section, table, record, entity and object names) count only as
// the value of a group 0 (section names of a group 2), so a text value such
// as "LINE" or "EOF" inside an unknown object cannot start an entity or end
// the file. Counts from the file are checked against the bytes that remain
// before anything is allocated for them.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "engine/dxf/dxf_entity_fields.h"
#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/dxf_records.h"
#include "engine/model/strings.h"

namespace {
const char kInvalid[] = "Invalid dxf file";
}

__thread RWE_DxfPartReader* g_rweDxfPart = nullptr;

const CRweDrawing* g_rweByLayerOf = nullptr;
RWE_HANDLE g_rweByLayer = 0;

RWE_HANDLE RWE_DxfByLayerLookup() {
  CRweDrawing* d = RWE_CurrentDrawing();
  g_rweByLayer = d->ltypes.HandleByName("ByLayer");
  g_rweByLayerOf = d;
  return g_rweByLayer;
}

void RWE_DxfRefuseCount() { throw CRweFailure(kInvalid); }

// Bytes that counts from the file have taken in this read: together they
// stay within a few times the file's size, however many counts it repeats.
uint64_t g_rweDxfCountedBytes = 0;

uint64_t RWE_DxfCountedBytes() { return g_rweDxfCountedBytes; }
void RWE_DxfAddCountedBytes(uint64_t n) { g_rweDxfCountedBytes += n; }
uint64_t RWE_DxfCountLimit() { return 8 * RWE_DxfIn().FileSize() + 65536; }

namespace {
// Records the read made before the file's first TABLES section: the
// defaults of the sections it lacked so far, and one for each name an
// entity gave when ENTITIES or BLOCKS came first. The file's record of such
// a name fills that record (which the entities already name) instead of
// becoming a second record of the name after it, which every lookup passed
// over and every save wrote as a repeated name. Kept per table (the block
// table among them), sorted by address; each stand-in is filled once, and
// records the file repeats are kept as they come.
struct StandIns {
  const void* table;
  CRweObject** records;
  uint8_t* filled;
  int32_t count;
};
constexpr int kStandInTables = 9;
StandIns g_standIns[kStandInTables];
int g_standInTables = 0;
bool g_tablesSeen = false;
// The handles of the records of late tables by name (SeedPastTheFileHandles).
std::unordered_map<std::string, RWE_HANDLE> g_lateHandles;  // kind letter and upper-cased name
// Layers that name a linetype the LTYPE table has not given (yet): a file
// may give its LTYPE table after its LAYER table, or none, its entities
// naming the linetypes. Resolved once the whole file is read.
struct PendingLayerLtype {
  const char* layer;
  const char* ltype;
  PendingLayerLtype* next;
};
PendingLayerLtype* g_pendingLayerLtypes = nullptr;
// Set once a block without a BLOCK_RECORD has moved the handle counter past
// the file's handles (one scan a read).
bool g_seededForBlocks = false;

template <class Record>
void TakeStandIns(const void* table, int32_t count, Record* (*at)(const void*, int32_t)) {
  if (g_standInTables == kStandInTables || count <= 0) return;
  StandIns& s = g_standIns[g_standInTables++];
  s.table = table;
  s.count = count;
  s.records = static_cast<CRweObject**>(RWE_DxfAlloc(s.count, sizeof(CRweObject*)));
  s.filled = static_cast<uint8_t*>(RWE_DxfAlloc(s.count, 1));
  for (int32_t i = 0; i < s.count; ++i) s.records[i] = at(table, i);
  std::sort(s.records, s.records + s.count);
}

// The record r (the first of its name) when it is a stand-in of the table
// not filled yet; it counts as filled from then on.
CRweObject* TakeStandIn(const void* table, CRweObject* r) {
  for (int k = 0; r && k < g_standInTables; ++k) {
    StandIns& s = g_standIns[k];
    if (s.table != table) continue;
    CRweObject** at = std::lower_bound(s.records, s.records + s.count, r);
    if (at == s.records + s.count || *at != r || s.filled[at - s.records]) return nullptr;
    s.filled[at - s.records] = 1;
    return r;
  }
  return nullptr;
}
}  // namespace

void RWE_DxfAllocReset() {
  g_rweDxfCountedBytes = 0;
  g_rweByLayerOf = nullptr;
  g_standInTables = 0;
  g_tablesSeen = false;
  g_lateHandles.clear();
  g_pendingLayerLtypes = nullptr;
  g_seededForBlocks = false;
  RWE_DxfEntityReadReset();
}

// The record of the name the read made before the file's tables, once.
static CRweObject* StandInOf(CRweSymbolTable* t, const char* name) {
  return name ? TakeStandIn(t, t->FindByName(name)) : nullptr;
}

void* RWE_DxfAllocSlow(int64_t count, size_t size) {
  if (count <= 0) return nullptr;
  if (RWE_DxfPartReader* p = g_rweDxfPart) {
    // Counted at the merge; a part that would pass the bound is read again
    // by the general path, which fails where the bound is passed.
    p->countedBytes += uint64_t(count) * size;
    if (p->countedBefore + p->countedBytes > RWE_DxfCountLimit()) throw CRweDxfPartRefused();
  } else {
    g_rweDxfCountedBytes += uint64_t(count) * size;
    if (g_rweDxfCountedBytes > RWE_DxfCountLimit()) throw CRweFailure(kInvalid);
  }
  void* p = CRweEntity::AllocData(size_t(count) * size);
  if (!p) throw CRweFailure(kRweOutOfMemory);
  return p;
}

char* RWE_DxfString() { return RWE_DxfIn().ReadString(); }

namespace {

CRweBitReader& In() { return RWE_DxfIn(); }
// An object's own handle, read and entered as the file's.
RWE_HANDLE ReadEnteredHandle() {
  const RWE_HANDLE h = In().ReadHandle();
  RWE_DxfEnterHandle(h);
  return h;
}
bool IsR12(const CRweDrawing* d) { return d->header.DXFVERSION == 12; }

// Skips groups up to the next group 0 and gives its code (-1 at the end).
int SkipToZero(int code) {
  while (code > 0 || (code < 0 && code != -1)) {
    In().SkipGroupValue();
    code = In().ReadGroupCode();
  }
  return code;
}

// Reads the next group 0 value of a loop: -1 end, else 0 with *value.
int NextZeroValue(const char** value) {
  int code = In().ReadGroupCode();
  while (code != 0) {
    if (code == -1) return -1;
    In().SkipGroupValue();
    code = In().ReadGroupCode();
  }
  *value = In().ReadValueText();
  return *value ? 0 : -1;
}

// --- table records ---

}  // namespace

// The groups every record takes: 5 handle, 2 name, 70 flags, 330 owner.
int CRweObject::ReadDxfCommonGroup(int code) {
  using namespace rwe_dxf_records;
  return RWE_DxfReadField(kRecordHead, *this, code) || RWE_DxfReadField(kRecordName, *this, code) ||
         RWE_DxfReadField(kRecordFlags, *this, code);
}

void rwe_dxf_records::EnterRecordHandle(CRweObject& r) { RWE_DxfEnterHandle(r.handle); }

// The flags' low byte, with the values of a file's dimension styles that
// the engine keeps as others.
void rwe_dxf_records::KeepDimStyleFlags(CRweObject& r) {
  const int16_t f = int16_t(int8_t(r.flags & 0xFF));
  r.flags = f == 0 ? 4 : f == 64 ? 12 : f == 8 ? 2 : f;
}

// A record of an R12 file, or one its file gave no handle, gets a new one:
// a name looked up later then finds it instead of making another record.
void CRweObject::NewHandleIfR12() {
  if (IsR12(RWE_CurrentDrawing()) || handle == 0) handle = RWE_DxfNewHandle();
}

namespace {

// A table record's groups: the common ones and its extended data (the
// drawing's cursor is set to the record while it is read).
bool RecordGroup(CRweObject* r, int code) {
  if (r->ReadDxfCommonGroup(code)) return true;
  if (code < 1000) return false;
  CRweEntity::ReadDxfEed(code);
  return true;
}

// A record of the common groups and those its rows take.
template <class Own>
int ReadRecordFields(CRweObject* r, Own own) {
  int code;
  while ((code = In().ReadGroupCode()) > 0)
    if (!RecordGroup(r, code) && !own(code)) In().SkipGroupValue();
  return code;
}

// The linetype a layer names that no record had when it was read (kept
// until the layer is read whole, its name then known).
char* g_unknownLayerLtype = nullptr;

}  // namespace

bool rwe_dxf_records::ReadLayerLtype(CRweLayerRecord& r, int) {
  const char* t = In().ReadValueText();
  r.ltype = t ? RWE_CurrentDrawing()->ltypes.HandleByName(t) : 0;
  g_unknownLayerLtype = nullptr;
  if (t && *t && !r.ltype) {
    const size_t n = std::strlen(t) + 1;
    g_unknownLayerLtype = static_cast<char*>(RWE_DxfAlloc(int64_t(n), 1));
    std::memcpy(g_unknownLayerLtype, t, n);
  }
  return true;
}

// The lineweight read with the index it stands for (29 is none a file
// gives: 31's).
void rwe_dxf_records::KeepLayerLineweight(CRweLayerRecord& r) {
  int16_t lw = r.lineweight;
  int16_t index = RWE_LineWeightToIndex(&lw);
  if (index == 29) {
    index = 31;
    lw = RWE_LineWeightFromIndex(31);
  }
  r.lineweight = lw;
  r.lineweightIndex = index;
}

namespace {

int ReadLayer(CRweLayerRecord* r) {
  g_unknownLayerLtype = nullptr;
  const int code = ReadRecordFields(r, [r](int c) {
    return RWE_DxfReadField(rwe_dxf_records::kLayer, *r, c) || RWE_DxfReadField(rwe_dxf_records::kLayer2000, *r, c);
  });
  char* unknownLtype = g_unknownLayerLtype;
  g_unknownLayerLtype = nullptr;
  if (unknownLtype && r->name) {
    auto* p = static_cast<PendingLayerLtype*>(RWE_DxfAlloc(1, sizeof(PendingLayerLtype)));
    *p = {r->name, unknownLtype, g_pendingLayerLtypes};
    g_pendingLayerLtypes = p;
  }
  return code;
}

namespace {
// Each layer that named a linetype unknown when it was read takes the
// record of that name, made when the whole file gave none (as for an
// entity that names one).
void ResolvePendingLayerLtypes(CRweDrawing* d) {
  for (PendingLayerLtype* p = g_pendingLayerLtypes; p; p = p->next) {
    auto* layer = static_cast<CRweLayerRecord*>(d->layers.FindByName(p->layer));
    if (!layer || layer->ltype) continue;
    RWE_HANDLE h = d->ltypes.HandleByName(p->ltype);
    if (!h) {
      CRweLtypeRecord* made = d->ltypes.MakeRecord(p->ltype);
      if (!made) throw CRweFailure(kRweOutOfMemory);
      h = made->handle;
    }
    layer->ltype = h;
  }
  g_pendingLayerLtypes = nullptr;
}
}  // namespace

}  // namespace

// The dash count sizes the dashes and their shapes' styles.
bool rwe_dxf_records::ReadLtypeDashCount(CRweLtypeRecord& r, int) {
  int n = In().ReadShort() & 0xFF;
  r.dashCount = uint8_t(RWE_DxfCheckCount(n, 4));
  if (r.dashCount) {
    r.dashes = static_cast<CRweDash*>(RWE_DxfAlloc(r.dashCount, sizeof(CRweDash)));
    r.dashStyles = static_cast<RWE_HANDLE*>(RWE_DxfAlloc(r.dashCount, sizeof(RWE_HANDLE)));
    for (int i = 0; i < r.dashCount; ++i) r.dashes[i].scale = 1.0;
  }
  return true;
}

namespace {

int ReadLtype(CRweLtypeRecord* r) {
  int code;
  int dash = -1;
  while ((code = In().ReadGroupCode()) > 0) {
    if (RecordGroup(r, code)) continue;
    bool inDash = dash >= 0 && dash < r->dashCount;
    switch (code) {
      case 49:
        ++dash;
        if (dash >= r->dashCount || !RWE_DxfReadField(rwe_dxf_records::kDashLength, r->dashes[dash], code))
          In().SkipGroupValue();
        break;
      default: {
        using namespace rwe_dxf_records;
        if (RWE_DxfReadField(kLtype, *r, code) || RWE_DxfReadField(kLtypeLength, *r, code)) break;
        // A dash's group before the first dash, or beyond the count, is
        // passed over.
        if (inDash &&
            (RWE_DxfReadField(kDash, r->dashes[dash], code) || RWE_DxfReadField(kDashPlace, r->dashes[dash], code)))
          break;
        RWE_DxfDashStyle style;
        if (inDash && RWE_DxfReadField(kDashStyle, style, code)) {
          r->dashStyles[dash] = style.style;
          break;
        }
        In().SkipGroupValue();
        break;
      }
    }
  }
  return code;
}

int ReadStyle(CRweStyleRecord* r) {
  return ReadRecordFields(r, [r](int code) { return RWE_DxfReadField(rwe_dxf_records::kStyle, *r, code); });
}

int ReadVport(CRweVportRecord* r) {
  int code = ReadRecordFields(r, [r](int c) { return RWE_DxfReadField(rwe_dxf_records::kVport, *r, c); });
  if (r->flags == 0) r->flags = 16;
  return code;
}

int ReadUcs(CRweUcsRecord* r) {
  return ReadRecordFields(r, [r](int c) { return RWE_DxfReadField(rwe_dxf_records::kUcs, *r, c); });
}

int ReadView(CRweViewRecord* r) {
  return ReadRecordFields(r, [r](int c) { return RWE_DxfReadField(rwe_dxf_records::kView, *r, c); });
}

int ReadAppid(CRweAppidRecord* r) {
  int code;
  while ((code = In().ReadGroupCode()) > 0)
    if (!RecordGroup(r, code)) In().SkipGroupValue();
  return code;
}

int ReadDimStyle(CRweDimStyleRecord* r) {
  int code;
  CRweBitReader& in = In();
  while ((code = in.ReadGroupCode()) > 0) {
    using namespace rwe_dxf_records;
    if (RWE_DxfReadField(kDimStyleHead, *r, code) || RWE_DxfReadField(kRecordName, *r, code) ||
        RWE_DxfReadField(kDimStyleFlags, *r, code) || RWE_DxfReadField(kDimStyle, *r, code) ||
        RWE_DxfReadField(kDimStyleTail, *r, code))
      continue;
    if (code >= 1000)
      CRweEntity::ReadDxfEed(code);
    else
      in.SkipGroupValue();
  }
  return code;
}

}  // namespace

// Puts a record at a position of the array (appended beyond the count).
void CRweSymbolTable::InsertRecord(CRweObject* r, int32_t pos) {
  if (AddRecordAt(r, pos, 0) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
}

namespace {

// The file's record into the stand-in of its name, which keeps its own
// handle (the entities read before name it); the file's spelling of the
// name is taken. The stand-in, or null when there is none.
template <class Record>
Record* FillStandIn(CRweSymbolTable* table, Record* r) {
  auto* s = static_cast<Record*>(StandInOf(table, r->name));
  if (!s) return nullptr;
  const RWE_HANDLE handle = s->handle;
  const char* old = s->name;
  *s = *r;
  s->handle = handle;
  table->Renamed(s, old);
  return s;
}

template <class Record, class Reader>
int ReadRecordInto(CRweSymbolTable* table, Reader reader) {
  Record* r = new Record;
  if (!r) throw CRweFailure(kRweOutOfMemory);
  RWE_CurrentDrawing()->eedCursor.SetObject(r);
  int code = reader(r);
  r->NewHandleIfR12();
  if (FillStandIn(table, r)) return code;
  if (table->AddRecord(r, 0) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
  return code;
}

int ReadLtypeRecord(CRweDrawing* d) {
  CRweLtypeRecord* r = new CRweLtypeRecord;
  if (!r) throw CRweFailure(kRweOutOfMemory);
  d->eedCursor.SetObject(r);
  int code = ReadLtype(r);
  r->NewHandleIfR12();
  CRweLtypeTable& t = d->ltypes;
  // A stand-in of the name stays where it is.
  CRweLtypeRecord* standIn = FillStandIn(&t, r);
  const RWE_HANDLE h = standIn ? standIn->handle : r->handle;
  if (RWE_StrCmpNoCase(r->name, "ByLayer") == 0) {
    d->header.LTYPEBYLAYER = h;
    if (!standIn) t.InsertRecord(r, INT32_MAX);
  } else if (RWE_StrCmpNoCase(r->name, "ByBlock") == 0) {
    d->header.LTYPEBYBLOCK = h;
    if (!standIn) t.InsertRecord(r, INT32_MAX);
  } else if (RWE_StrCmpNoCase(r->name, "Continuous") == 0) {
    d->header.LTYPECONTINUOUS = h;
    if (!standIn) t.InsertRecord(r, d->header.DXFVERSION == 15 ? 2 : 0);
  } else if (!standIn) {
    t.InsertRecord(r, t.insertPosition++);
  }
  return code;
}

}  // namespace

// One record of a table: the table object decides the record class.
int32_t CRweSymbolTable::ReadRecordDxf() {
  CRweDrawing* d = RWE_CurrentDrawing();
  if (this == &d->layers) return ReadRecordInto<CRweLayerRecord>(this, ReadLayer);
  if (this == &d->ltypes) return ReadLtypeRecord(d);
  if (this == &d->styles) return ReadRecordInto<CRweStyleRecord>(this, ReadStyle);
  if (this == &d->dimStyles) return ReadRecordInto<CRweDimStyleRecord>(this, ReadDimStyle);
  if (this == &d->vports) return ReadRecordInto<CRweVportRecord>(this, ReadVport);
  if (this == &d->ucss) return ReadRecordInto<CRweUcsRecord>(this, ReadUcs);
  if (this == &d->views) return ReadRecordInto<CRweViewRecord>(this, ReadView);
  if (this == &d->appids) return ReadRecordInto<CRweAppidRecord>(this, ReadAppid);
  return SkipToZero(In().ReadGroupCode());
}

// The TABLE head up to its first group 0, then every record up to ENDTAB.
int32_t CRweSymbolTable::ReadDxfTableHead() {
  CRweBitReader& in = In();
  int code;
  while ((code = in.ReadGroupCode()) > 0)
    if (!RWE_DxfReadField(rwe_dxf_records::kTableHead, *this, code)) in.SkipGroupValue();
  return code;
}

void rwe_dxf_records::EnterTableHandle(CRweSymbolTable& t) { RWE_DxfEnterHandle(t.handle); }

int32_t CRweSymbolTable::ReadDxfHead() {
  CRweDrawing* d = RWE_CurrentDrawing();
  CRweBitReader& in = In();
  int code = ReadDxfTableHead();
  if (IsR12(d)) handle = RWE_DxfNewHandle();
  const char* name = code == 0 ? in.ReadValueText() : nullptr;
  while (code != -1 && name && RWE_StrCmpNoCase(name, "ENDTAB") != 0) {
    code = ReadRecordDxf();
    if (code != 0) break;
    name = in.ReadValueText();
  }
  CRweHeader& h = d->header;
  if (this == &d->layers)
    h.LAYERCTRL = handle;
  else if (this == &d->ltypes) {
    h.LTYPECTRL = handle;
    if (IsR12(d)) {
      if (!d->ltypes.FindByName("ByBlock")) {
        CRweLtypeRecord* r = d->ltypes.MakeRecord("ByBlock");
        if (!r) throw CRweFailure(kRweOutOfMemory);
        h.LTYPEBYBLOCK = r->handle;
      }
      if (!d->ltypes.FindByName("ByLayer")) {
        CRweLtypeRecord* r = d->ltypes.MakeRecord("ByLayer");
        if (!r) throw CRweFailure(kRweOutOfMemory);
        h.LTYPEBYLAYER = r->handle;
      }
    }
  } else if (this == &d->styles)
    h.STYLECTRL = handle;
  else if (this == &d->dimStyles) {
    h.DIMSTYLECTRL = handle;
    if (IsR12(d) && !d->dimStyles.FindByName("Standard") && !d->dimStyles.MakeRecord("STANDARD"))
      throw CRweFailure(kRweOutOfMemory);
  } else if (this == &d->vports)
    h.VPORTCTRL = handle;
  else if (this == &d->ucss)
    h.UCSCTRL = handle;
  else if (this == &d->views)
    h.VIEWCTRL = handle;
  else if (this == &d->appids)
    h.APPIDCTRL = handle;
  if (code == -1 || !name) return -1;
  return in.ReadGroupCode();
}

// A preview's chunks, in pool arrays doubled as they fill (from 64), their
// texts' lengths summed.
bool rwe_dxf_entities::ReadBlockPreviewChunk(CRweBlockRecord& r, int) {
  char* t = RWE_DxfString();
  r.previewSize = int16_t(r.previewSize + int16_t(std::strlen(t)));
  const int32_t n = r.previewCount;
  if (n == 0 || (n >= 64 && (n & (n - 1)) == 0)) {
    auto** grown = static_cast<const char**>(RWE_DxfAlloc(n ? n * 2 : 64, sizeof(char*)));
    if (n) std::memcpy(grown, r.preview, sizeof(char*) * size_t(n));
    r.preview = grown;
  }
  r.preview[r.previewCount++] = t;
  return true;
}

// One BLOCK_RECORD, read beside the table and then placed by its name.
int CRweBlockTable::ReadDxfRecord() {
  CRweDrawing* d = RWE_CurrentDrawing();
  CRweBlockRecord read;
  int code;
  while ((code = In().ReadGroupCode()) > 0)
    if (!read.ReadDxfCommonGroup(code) && !RWE_DxfReadField(rwe_dxf_entities::kBlockRecord, read, code))
      In().SkipGroupValue();
  const char* name = read.name;
  RWE_HANDLE handle = read.handle;
  CRweBlockRecord* r;
  int state = 2;
  bool model = false;
  if (RWE_StrCmpNoCase(name, "*MODEL_SPACE") == 0) {
    r = &d->blocks.model;
    d->header.MSPACEBLOCK = handle;
    d->blocks.modelHandle = handle;
    state = 1;
    model = true;
  } else if (RWE_StrCmpNoCase(name, "*PAPER_SPACE") == 0) {
    r = &d->blocks.paper;
    d->header.PSPACEBLOCK = handle;
    d->blocks.paperHandle = handle;
    state = 1;
  } else if (TakeStandIn(&d->blocks, d->blocks.FindByName(name))) {
    // A block an entity named before the file's tables: its record, whose
    // handle the entities hold.
    r = d->blocks.FindByName(name);
    handle = r->handle;
  } else {
    r = d->blocks.NewRecord();
    if (!r) throw CRweFailure(kRweOutOfMemory);
  }
  d->blocks.SetRecordName(r, name);
  r->flags = read.flags;
  r->handle = handle;
  r->owner = read.owner;
  r->layout = read.layout;
  r->state = state;
  if (read.previewCount) r->preview = read.preview;
  r->previewCount = read.previewCount;
  r->previewSize = model ? int16_t(read.previewSize / 2) : read.previewSize;
  return code;
}

int CRweDrawing::ReadDxfBlockRecordTable() {
  CRweDrawing* d = this;
  CRweBitReader& in = In();
  int code;
  while ((code = in.ReadGroupCode()) > 0) {
    if (code == 5) {
      d->header.BLOCKCTRL = ReadEnteredHandle();
    } else if (code == 330) {
      d->blocks.modified = d->blocks.modified;  // the table's owner is the drawing
      in.SkipGroupValue();
    } else {
      in.SkipGroupValue();
    }
  }
  if (code != 0) return -1;
  const char* value = in.ReadValueText();
  while (value && RWE_StrCmpNoCase(value, "ENDTAB") != 0) {
    if (RWE_StrCmpNoCase(value, "BLOCK_RECORD") == 0)
      code = d->blocks.ReadDxfRecord();
    else
      code = SkipToZero(in.ReadGroupCode());
    if (code != 0) return -1;
    value = in.ReadValueText();
  }
  if (!value) return -1;
  return in.ReadGroupCode();
}

namespace {

CRweObject* FindByNameIn(CRweSymbolTable& t, const char* name) { return name && *name ? t.FindByName(name) : nullptr; }

}  // namespace

void CRweDrawing::ResolveHeaderUcsNames() {
  CRweDrawing* d = this;
  CRweHeader& h = d->header;
  int16_t lw = h.CELWEIGHT;
  h.FLAGSCODE = RWE_LineWeightToIndex(&lw);
  auto ucs = [&](const char* name) -> RWE_HANDLE {
    CRweObject* r = FindByNameIn(d->ucss, name);
    return r ? r->handle : 0;
  };
  h.UCSORTHOREF = ucs(h.UCSORTHOREFSTR);
  h.PUCSORTHOREF = ucs(h.PUCSORTHOREFSTR);
  h.UCSBASE = ucs(h.UCSBASESTR);
  h.UCSNAME = ucs(h.UCSNAMESTR);
  h.PUCSBASE = ucs(h.UCSBASESTR);
  h.PUCSNAME = ucs(h.UCSNAMESTR);
  if (!h.DIMLDRBLKSTR || !*h.DIMLDRBLKSTR) {
    h.DIMLDRBLK = 0;
  } else if (CRweBlockRecord* b = d->blocks.FindByNameOrUnderscore(h.DIMLDRBLKSTR)) {
    h.DIMLDRBLK = b->handle;
  }
}

void CRweDrawing::ResolveHeaderTableNames() {
  CRweDrawing* d = this;
  CRweHeader& h = d->header;
  h.CLAYER = d->layers.HandleByName(h.CLAYERSTR);
  d->defaultLayer = h.CLAYER;
  h.TEXTSTYLE = d->styles.HandleByName(h.TEXTSTYLESTR);
  h.CELTYPE = d->ltypes.HandleByName(h.CELTYPESTR);
  d->defaultLtype = h.CELTYPE;
  if (IsR12(d)) {
    if (d->dimStyles.count > 0 && d->dimStyles.GetRecord(0)) h.DIMSTYLESTR = d->dimStyles.GetRecord(0)->name;
    if (d->styles.count > 0 && d->styles.GetRecord(0)) h.DIMTXSTYSTR = d->styles.GetRecord(0)->name;
    h.BLOCKCTRL = RWE_DxfNewHandle();
  }
  h.DIMSTYLE = d->dimStyles.HandleByName(h.DIMSTYLESTR);
  h.DIMTXSTY = d->styles.HandleByName(h.DIMTXSTYSTR);
}

int CRweDrawing::ReadDxfTables() {
  CRweDrawing* d = this;
  CRweBitReader& in = In();
  if (!g_tablesSeen) {
    g_tablesSeen = true;
    for (CRweSymbolTable* t : {static_cast<CRweSymbolTable*>(&d->layers), static_cast<CRweSymbolTable*>(&d->ltypes),
                               static_cast<CRweSymbolTable*>(&d->styles), static_cast<CRweSymbolTable*>(&d->dimStyles),
                               static_cast<CRweSymbolTable*>(&d->vports), static_cast<CRweSymbolTable*>(&d->ucss),
                               static_cast<CRweSymbolTable*>(&d->views), static_cast<CRweSymbolTable*>(&d->appids)})
      TakeStandIns<CRweObject>(t, t->Count(), [](const void* tt, int32_t i) {
        return static_cast<const CRweSymbolTable*>(tt)->GetRecord(i);
      });
    TakeStandIns<CRweBlockRecord>(&d->blocks, d->blocks.count, [](const void* tt, int32_t i) {
      return static_cast<const CRweBlockTable*>(tt)->RecordAt(i);
    });
  }
  int code = in.ReadGroupCode();
  while (code != -1) {
    if (code != 0 && code != 2) {
      in.SkipGroupValue();
      code = in.ReadGroupCode();
      continue;
    }
    const char* v = in.ReadValueText();
    if (!v) return -1;
    if (code == 0 && RWE_StrCmpNoCase(v, "ENDSEC") == 0) break;
    if (code != 2) {
      code = in.ReadGroupCode();
      continue;
    }
    // The symbol tables by their names.
    static const struct {
      const char* name;
      CRweSymbolTable& (*table)(CRweDrawing&);
    } kTables[] = {
        {"LAYER", [](CRweDrawing& dd) -> CRweSymbolTable& { return dd.layers; }},
        {"LTYPE", [](CRweDrawing& dd) -> CRweSymbolTable& { return dd.ltypes; }},
        {"STYLE", [](CRweDrawing& dd) -> CRweSymbolTable& { return dd.styles; }},
        {"DIMSTYLE", [](CRweDrawing& dd) -> CRweSymbolTable& { return dd.dimStyles; }},
        {"VPORT", [](CRweDrawing& dd) -> CRweSymbolTable& { return dd.vports; }},
        {"VIEW", [](CRweDrawing& dd) -> CRweSymbolTable& { return dd.views; }},
        {"UCS", [](CRweDrawing& dd) -> CRweSymbolTable& { return dd.ucss; }},
        {"APPID", [](CRweDrawing& dd) -> CRweSymbolTable& { return dd.appids; }},
    };
    CRweSymbolTable* t = nullptr;
    for (const auto& k : kTables)
      if (RWE_StrCmpNoCase(v, k.name) == 0) {
        t = &k.table(*d);
        break;
      }
    if (t == &d->layers) d->sectionMarks |= CRweDrawing::kMarkTables;
    if (t)
      code = t->ReadDxfHead();
    else if (RWE_StrCmpNoCase(v, "BLOCK_RECORD") == 0)
      code = ReadDxfBlockRecordTable();
    else
      code = in.ReadGroupCode();
  }
  if (code == -1) return -1;
  ResolveHeaderUcsNames();
  return in.ReadGroupCode();
}

// --- BLOCKS ---

namespace {
void SeedPastTheFileHandles(CRweDrawing* d);
}  // namespace

// The BLOCK entity's groups; the record found by its name, or null.
// A BLOCK_RECORD made by the read for a block the file gives none.
static void AddBlockRecord(CRweDrawing* d, const char* name) {
  CRweBlockRecord* nr = d->blocks.NewRecord();
  if (!nr) throw CRweFailure(kRweOutOfMemory);
  d->blocks.SetRecordName(nr, name);
  nr->flags = 0;
  nr->handle = RWE_DxfNewHandle();
  nr->state = 2;
}

void rwe_dxf_entities::EnterBlockHandle(CRweEntity& e) { RWE_DxfEnterHandle(e.handle); }
bool rwe_dxf_entities::ReadBlockLayer(CRweEntity& e, int) {
  const char* t = In().ReadValueText();
  if (t) e.layer = RWE_CurrentDrawing()->layers.HandleByName(t);
  return true;
}
void rwe_dxf_entities::KeepBlockLoaded(CRweBlockRecord& r) {
  if (r.flags & (4 | 8 | 16 | 32)) r.loaded = 1;
}

int32_t CRweBlock::ReadDxfBlock(CRweBlockRecord** out) {
  CRweDrawing* d = RWE_CurrentDrawing();
  CRweBlock* b = this;
  *out = nullptr;
  CRweBitReader& in = In();
  CRweBlockRecord* r = nullptr;
  const char* path = nullptr;  // a path read goes to a record a later name finds
  int code;
  while ((code = in.ReadGroupCode()) > 0) {
    if (code == 2) {
      char* name = RWE_DxfString();
      RWE_StrUpper(name);
      b->name = name;
      if (IsR12(d)) {
        if (!d->blocks.FindByName(name)) {
          AddBlockRecord(d, name);
        }
        b->handle = RWE_DxfNewHandle();
      } else if (!d->blocks.FindByName(name)) {
        // A file of R13 or later whose BLOCK_RECORD table lacks the block
        // (or which has none): its record is made, as other readers do,
        // with a handle past every handle of the file.
        if (!g_seededForBlocks) {
          g_seededForBlocks = true;
          SeedPastTheFileHandles(d);
        }
        AddBlockRecord(d, name);
      }
      r = d->blocks.FindByName(name);
      if (!r) return -1;
      if (path) r->path = path;
    } else if (RWE_DxfReadField(rwe_dxf_entities::kBlockEntityHead, *b, code)) {
    } else if (rwe_dxf_entities::kBlockBeginIndex.Has(code)) {
      // The record's groups come after its name.
      if (!r) return -1;
      RWE_DxfReadIndexed(rwe_dxf_entities::kBlockBegin, rwe_dxf_entities::kBlockBeginIndex, *r, code);
      if (code == 1) path = r->path;
    } else {
      in.SkipGroupValue();
    }
  }
  if (code == 0 && r) {
    r->blockEntity = b;
    r->blockHandle = b->handle;
    b->linked = 1;
    *out = r;
  }
  return code;
}

namespace {
// The model and paper spaces of a file of R13 or later that gave neither a
// BLOCK_RECORD nor a block of them: made as a new drawing has them, with
// handles past every handle of the file, so that the file written names
// both (other programs refuse one without).
void MakeMissingSpaceBlocks(CRweDrawing* d) {
  struct Space {
    CRweBlockRecord* record;
    RWE_HANDLE* headerHandle;
    RWE_HANDLE* tableHandle;
    const char* name;
  } spaces[] = {{&d->blocks.model, &d->header.MSPACEBLOCK, &d->blocks.modelHandle, "*MODEL_SPACE"},
                {&d->blocks.paper, &d->header.PSPACEBLOCK, &d->blocks.paperHandle, "*PAPER_SPACE"}};
  for (Space& s : spaces) {
    CRweBlockRecord* r = s.record;
    if (!r->name) {
      if (!g_seededForBlocks) {
        g_seededForBlocks = true;
        SeedPastTheFileHandles(d);
      }
      *s.headerHandle = *s.tableHandle = r->handle = RWE_DxfNewHandle();
      r->name = d->CopyText(s.name);
      if (!r->name) throw CRweFailure(kRweOutOfMemory);
    }
    if ((!r->blockEntity || !r->endblkEntity) && !d->MakeBlockEntities(r)) throw CRweFailure(kRweOutOfMemory);
  }
}
}  // namespace

int CRweDrawing::ReadDxfBlocks() {
  CRweDrawing* d = this;
  CRweBitReader& in = In();
  if (IsR12(d)) d->MakeSpaceBlockRecords();
  const char* value;
  if (NextZeroValue(&value) < 0) return -1;
  for (;;) {
    if (RWE_StrCmpNoCase(value, "ENDSEC") == 0) {
      if (!IsR12(d)) MakeMissingSpaceBlocks(d);
      return in.ReadGroupCode();
    }
    if (RWE_StrCmpNoCase(value, "BLOCK") != 0) return -1;
    CRweBlock* b = new CRweBlock;
    if (!b) throw CRweFailure(kRweOutOfMemory);
    CRweBlockRecord* r = nullptr;
    int code = b->ReadDxfBlock(&r);
    if (code == -1 || !r) return -1;
    code = ReadDxfEntities(r, nullptr);
    if (code != 0) return -1;
    value = in.ReadValueText();
    if (!value) return -1;
  }
}

// --- OBJECTS ---

int RWE_DxfReadBracket(RWE_HANDLE* reactor, RWE_HANDLE* owner) {
  CRweBitReader& in = In();
  const char* t = in.ReadValueText();
  bool reactors = t && RWE_StrCmpNoCase(t, "{ACAD_REACTORS") == 0;
  int code = in.ReadGroupCode();
  if (code == 330) {
    RWE_HANDLE h = in.ReadHandle();
    if (reactors)
      *reactor = h;
    else
      *owner = h;
  }
  return code;
}

void rwe_dxf_records::EnterObjectHandle(RWE_DxfObjectHead& h) {
  h.handleRead = true;
  RWE_DxfEnterHandle(h.handle);
}

bool rwe_dxf_records::ReadObjectBracket(RWE_DxfObjectHead& h, int) {
  CRweBitReader& in = In();
  ++h.brackets;
  const char* t = in.ReadValueText();
  // A close without its opening ends nothing more.
  if (!t || t[0] != '{') return true;
  bool reactor = RWE_StrCmpNoCase(t, "{ACAD_REACTORS") == 0;
  for (;;) {
    const uint64_t at = in.Position();
    const int code = in.ReadGroupCode();
    if (code <= 0) {
      // A bracket the object's end cuts short: that end is its reader's.
      in.UnreadCode(at);
      return true;
    }
    if (code == 102) {
      ++h.brackets;
      const char* v = in.ReadValueText();
      if (v && v[0] == '}') return true;
    } else if (code == 330 && reactor) {
      h.reactor = in.ReadHandle();
      reactor = false;
    } else {
      in.SkipGroupValue();
    }
  }
}

namespace {
using rwe_dxf_records::RWE_DxfObjectHead;

// The groups every object begins with (its handle, reactor and owner) and a
// dictionary's cloning flag, read into head.
bool ReadObjectHeadGroup(RWE_DxfObjectHead& head, int code) {
  return RWE_DxfReadField(rwe_dxf_records::kObjectHead, head, code) ||
         RWE_DxfReadField(rwe_dxf_records::kDictionary, head, code);
}

}  // namespace

int32_t CRweNamedObjectDictionary::ReadDxf() {
  CRweDrawing* d = RWE_CurrentDrawing();
  CRweBitReader& in = In();
  CRweNamedObjectDictionary& nod = *this;
  CRweHeader& h = d->header;
  char entry[64] = {0};
  RWE_DxfObjectHead head{nod.handle, 0, nod.owner, nod.cloning};
  int code;
  while ((code = in.ReadGroupCode()) > 0) {
    if (ReadObjectHeadGroup(head, code)) {
      nod.handle = head.handle;
      if (head.handleRead) h.DICTNAMEDOBJECTS = nod.handle;
      continue;
    }
    switch (code) {
      case 3: {
        const char* t = in.ReadValueText();
        RWE_CopyTextToBuffer(entry, sizeof entry, t ? t : "");
        break;
      }
      case 350: {
        RWE_HANDLE e = in.ReadHandle();
        // The entries the engine keeps: the dictionary's handle and its
        // header slot.
        static const struct {
          const char* name;
          RWE_HANDLE& (*handle)(CRweDrawing&);
          RWE_HANDLE CRweHeader::*slot;
        } kKept[] = {
            {"ACAD_GROUP", [](CRweDrawing& dd) -> RWE_HANDLE& { return dd.groups.handle; }, &CRweHeader::DICTGROUP},
            {"ACAD_MLINESTYLE", [](CRweDrawing& dd) -> RWE_HANDLE& { return dd.mlineStyles.handle; },
             &CRweHeader::DICTMLINESTYLE},
            {"ACAD_LAYOUT", [](CRweDrawing& dd) -> RWE_HANDLE& { return dd.layouts.handle; }, &CRweHeader::DICTLAYOUTS},
            {"ACAD_PLOTSETTINGS", [](CRweDrawing& dd) -> RWE_HANDLE& { return dd.plotSettings.handle; },
             &CRweHeader::DICTPLOTSETTINGS},
            {"ACAD_PLOTSTYLENAME", [](CRweDrawing& dd) -> RWE_HANDLE& { return dd.plotStyles.handle; },
             &CRweHeader::DICTPLOTSTYLES},
        };
        RWE_HANDLE* slot = nullptr;
        for (const auto& k : kKept)
          if (RWE_StrCmpNoCase(entry, k.name) == 0) {
            k.handle(*d) = e;
            slot = &(h.*k.slot);
            break;
          }
        if (slot) {
          *slot = e;
          if (!nod.AddName(d->CopyText(entry)) || !nod.AddHandle(e)) throw CRweFailure(kRweOutOfMemory);
          RWE_DxfEnterHandle(e);
        }
        break;
      }
      default: in.SkipGroupValue(); break;
    }
  }
  nod.owner = head.owner;
  nod.cloning = head.cloning;
  return code;
}

namespace {

// The groups of a known dictionary after its handle: its reactor and owner,
// the cloning flag, and for the layout dictionary its named entries.
int ReadDictionaryBody(RWE_HANDLE* reactor, RWE_HANDLE* owner, int16_t* cloning, CRweDrawing* d, bool layouts,
                       bool plotStyle) {
  CRweBitReader& in = In();
  RWE_DxfObjectHead head{0, *reactor, *owner, *cloning};
  int code = in.ReadGroupCode();
  while (code > 0) {
    const int32_t brackets = head.brackets;
    if (ReadObjectHeadGroup(head, code)) {
      // The layout dictionary's handle is entered again at each group 102.
      if (layouts)
        for (int32_t i = brackets; i < head.brackets; ++i) RWE_DxfEnterHandle(d->layouts.handle);
      if (plotStyle && head.handleRead) d->plotStyles.handle = head.handle;
    } else if (layouts && code == 3) {
      if (!d->layouts.AddNamed(RWE_DxfString())) throw CRweFailure(kRweOutOfMemory);
    } else if (layouts && code == 350) {
      d->layouts.SetLastHandle(in.ReadHandle());
    } else if (plotStyle && code == 340) {
      d->plotStyles.defaultEntry = in.ReadHandle();
    } else if (plotStyle && code == 350) {
      in.SkipGroupValue();
      ++d->plotStyles.entryCount;
    } else {
      in.SkipGroupValue();
    }
    code = in.ReadGroupCode();
  }
  *reactor = head.reactor;
  *owner = head.owner;
  *cloning = head.cloning;
  return code;
}

}  // namespace

int32_t CRweDictionaryWithDefault::ReadDxf() {
  return ReadDictionaryBody(&reactor, &owner, &cloning, RWE_CurrentDrawing(), false, true);
}

int32_t CRweGroupDictionary::ReadDxf(RWE_HANDLE) {
  return ReadDictionaryBody(&reactor, &owner, &cloning, RWE_CurrentDrawing(), false, false);
}

int32_t CRweMlineStyleTable::ReadDictDxf(RWE_HANDLE) {
  RWE_HANDLE reactor = 0;
  return ReadDictionaryBody(&reactor, &dictOwner, &cloning, RWE_CurrentDrawing(), false, false);
}

int32_t CRweLayoutTable::ReadDictDxf(RWE_HANDLE) {
  RWE_HANDLE reactor = 0;
  return ReadDictionaryBody(&reactor, &owner, &cloning, RWE_CurrentDrawing(), true, false);
}

int32_t CRweDictionary::ReadDxf(RWE_HANDLE) {
  return ReadDictionaryBody(&reactor, &owner, &cloning, RWE_CurrentDrawing(), false, false);
}

// A DICTIONARY after the named-object dictionary: the one whose handle the
// named-object dictionary gave; any other is passed over.
int32_t RWE_ReadDxfDictionary() {
  CRweDrawing* d = RWE_CurrentDrawing();
  CRweBitReader& in = In();
  int code = in.ReadGroupCode();
  while (code > 0 && code != 5) {
    in.SkipGroupValue();
    code = in.ReadGroupCode();
  }
  if (code != 5) return code;
  RWE_HANDLE h = in.ReadHandle();
  CRweHeader& hd = d->header;
  if (h && h == hd.DICTGROUP) return d->groups.ReadDxf(h);
  if (h && h == hd.DICTMLINESTYLE) return d->mlineStyles.ReadDictDxf(h);
  if (h && h == hd.DICTLAYOUTS) return d->layouts.ReadDictDxf(h);
  if (h && h == hd.DICTPLOTSETTINGS) return d->plotSettings.ReadDxf(h);
  if (h && h == hd.DICTPLOTSTYLES) return d->plotStyles.ReadDxf();
  return SkipToZero(in.ReadGroupCode());
}

namespace {
// The element of the MLINESTYLE being read that its next groups describe.
int g_mlineElement = 0;
}  // namespace

bool rwe_dxf_records::ReadMlineColor(CRweMlineStyle& s, int) {
  CRweBitReader& in = In();
  if (s.elementCount == 0)
    s.fillColor = in.ReadShort();
  else if (g_mlineElement < s.elementCount)
    s.elements[g_mlineElement].color = in.ReadShort();
  else
    in.SkipGroupValue();
  return true;
}

bool rwe_dxf_records::ReadMlineElementCount(CRweMlineStyle& s, int) {
  int n = RWE_DxfCheckCount(In().ReadShort(), 12);
  s.elementCount = n;
  s.elements = static_cast<CRweMlineElement*>(RWE_DxfAlloc(n, sizeof(CRweMlineElement)));
  for (int i = 0; i < n; ++i) {
    s.elements[i].color = -1;
    s.elements[i].ltypeIndex = 32767;
  }
  g_mlineElement = 0;
  return true;
}

bool rwe_dxf_records::ReadMlineElementOffset(CRweMlineStyle& s, int) {
  if (g_mlineElement < s.elementCount)
    s.elements[g_mlineElement].offset = In().ReadReal();
  else
    In().SkipGroupValue();
  return true;
}

bool rwe_dxf_records::ReadMlineElementLtype(CRweMlineStyle& s, int) {
  if (g_mlineElement < s.elementCount) {
    s.elements[g_mlineElement].ltypeIndex = RWE_CurrentDrawing()->ltypes.IndexOfName(In().ReadValueText());
    ++g_mlineElement;
  } else {
    In().SkipGroupValue();
  }
  return true;
}

// One MLINESTYLE object.
int32_t CRweMlineStyleTable::ReadRecordDxf() {
  CRweDrawing* d = RWE_CurrentDrawing();
  CRweBitReader& in = In();
  CRweMlineStyle* s = static_cast<CRweMlineStyle*>(d->mlineStyles.NewRecord());
  if (!s) throw CRweFailure(kRweOutOfMemory);
  g_mlineElement = 0;
  int code;
  while ((code = in.ReadGroupCode()) > 0)
    if (!s->ReadDxfCommonGroup(code) && !RWE_DxfReadField(rwe_dxf_records::kMlineStyle, *s, code)) in.SkipGroupValue();
  s->NewHandleIfR12();
  if (d->mlineStyles.AddRecord(s, 0) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
  d->mlineStyles.pair[1] = d->namedObjects.handle;
  return code;
}

bool rwe_dxf_records::ReadLayoutName(CRweLayout& l, int) {
  RWE_CurrentDrawing()->layouts.SetRecordName(&l, RWE_DxfString());
  return true;
}

// One LAYOUT object.
int32_t CRweLayoutTable::ReadRecordDxf() {
  CRweDrawing* d = RWE_CurrentDrawing();
  CRweBitReader& in = In();
  CRweLayoutTable& t = *this;
  CRweLayout* l;
  if (t.readIndex < t.count) {
    l = static_cast<CRweLayout*>(t.records[t.readIndex++]);
  } else {
    l = static_cast<CRweLayout*>(t.NewRecord());
    if (!l || t.AddRecord(l, 0) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
    t.readIndex = t.count;
  }
  bool layoutPart = false;
  // A layout keeps its reactor as its owner, and the owner as the further
  // reactor.
  RWE_DxfObjectHead head{l->handle, l->owner, 0};
  int code = in.ReadGroupCode();
  while (code > 0) {
    if (code == 100) {
      const char* v = in.ReadValueText();
      if (v && RWE_StrCmpNoCase(v, "AcDbLayout") == 0) layoutPart = true;
    } else {
      // A group 1 or 70 is the plot settings' before the layout's marker,
      // and a 330 the owner; after it, a 330 is the block record.
      using namespace rwe_dxf_records;
      const bool taken = layoutPart
                             ? RWE_DxfReadField(kLayoutOwn, *l, code) || RWE_DxfReadField(kPlotSettings, *l, code) ||
                                   RWE_DxfReadField(kObjectHead, head, code)
                             : RWE_DxfReadField(kObjectHead, head, code) || RWE_DxfReadField(kPlotSettings, *l, code) ||
                                   RWE_DxfReadField(kLayoutOwn, *l, code);
      if (!taken) in.SkipGroupValue();
    }
    code = in.ReadGroupCode();
  }
  l->handle = head.handle;
  l->owner = head.reactor;
  if (head.owner) l->further = head.owner;
  t.owner = d->namedObjects.handle;
  return code;
}

namespace {

// The placeholder objects give the plot-style entries their handles in
// file order; the index counts them through one read, and the slots are
// how many entries the arrays hold. A plot-style dictionary read after the
// first placeholder raises the count beyond the arrays, so they grow to the
// count rather than take handles past their end.
int32_t g_placeholderIndex = 0;
int32_t g_placeholderSlots = 0;

// The count is bounded by the file (each entry is a group of its own).
void GrowPlaceholderSlots(CRweDictionaryWithDefault& p) {
  int32_t want = p.entryCount;
  if (want <= g_placeholderSlots) return;
  auto* handles = static_cast<RWE_HANDLE*>(RWE_DxfAlloc(want, sizeof(RWE_HANDLE)));
  auto* names = static_cast<const char**>(RWE_DxfAlloc(want, sizeof(char*)));
  if (g_placeholderSlots > 0) {
    std::memcpy(handles, p.entryHandles, size_t(g_placeholderSlots) * sizeof(RWE_HANDLE));
    std::memcpy(names, p.entryNames, size_t(g_placeholderSlots) * sizeof(char*));
  }
  p.entryHandles = handles;
  p.entryNames = names;
  g_placeholderSlots = want;
}

// After the read the arrays hold every counted entry (those no placeholder
// named keep handle 0), so that whoever walks the count stays inside them.
void FinishPlaceholders(CRweDictionaryWithDefault& p) {
  if (p.entryCount > g_placeholderSlots) GrowPlaceholderSlots(p);
}

}  // namespace

int32_t CRweDictionaryWithDefault::ReadPlaceholderDxf() {
  CRweBitReader& in = In();
  CRweDictionaryWithDefault& p = *this;
  int code;
  while ((code = in.ReadGroupCode()) > 0) {
    if (code == 5) {
      RWE_HANDLE h = ReadEnteredHandle();
      if (g_placeholderIndex < p.entryCount && g_placeholderIndex >= g_placeholderSlots) GrowPlaceholderSlots(p);
      if (g_placeholderIndex < g_placeholderSlots) {
        p.entryHandles[g_placeholderIndex] = h;
        if (g_placeholderIndex == 0) p.normal = h;
      }
      ++g_placeholderIndex;
    } else {
      in.SkipGroupValue();
    }
  }
  return code;
}

int CRweDrawing::ReadDxfObjects() {
  CRweDrawing* d = this;
  CRweBitReader& in = In();
  bool first = true;
  const char* value;
  if (NextZeroValue(&value) < 0) return -1;
  for (;;) {
    if (RWE_StrCmpNoCase(value, "ENDSEC") == 0) return in.ReadGroupCode();
    int code;
    if (RWE_StrCmpNoCase(value, "DICTIONARY") == 0) {
      code = first ? d->namedObjects.ReadDxf() : RWE_ReadDxfDictionary();
      first = false;
    } else if (RWE_StrCmpNoCase(value, "ACDBDICTIONARYWDFLT") == 0) {
      code = d->plotStyles.ReadDxf();
    } else if (RWE_StrCmpNoCase(value, "LAYOUT") == 0) {
      code = d->layouts.ReadRecordDxf();
    } else if (RWE_StrCmpNoCase(value, "MLINESTYLE") == 0) {
      code = d->mlineStyles.ReadRecordDxf();
    } else if (RWE_StrCmpNoCase(value, "ACDBPLACEHOLDER") == 0) {
      code = d->plotStyles.ReadPlaceholderDxf();
    } else if (RWE_StrCmpNoCase(value, "IMAGEDEF") == 0 || RWE_StrCmpNoCase(value, "IMAGEDEF_REACTOR") == 0) {
      // An image's definition, kept so that the image keeps its picture.
      code = RWE_DxfReadRawObject(d, value);
    } else {
      code = SkipToZero(in.ReadGroupCode());
    }
    if (code != 0) return -1;
    value = in.ReadValueText();
    if (!value) return -1;
  }
}

// --- the main loop ---

namespace {
// BLOCKS or ENTITIES before any TABLES: the read is about to make records
// (the defaults, and one for each name an entity gives) whose handles come
// from the counter, which so far is past only the handles read. A handle
// the file gives later (an entity's, a record's) would then be held twice,
// and a save renumbered the file's object. One pass over the rest of the
// file's groups moves the counter past every handle in it first; only such
// files pay for it. An R12 read gives every object a new handle anyway.
//
// The same pass notes the handle of each layer, linetype, text style,
// dimension style and block record of the late TABLES by its name (the
// first record of a name), so that the record the read makes for a name an
// entity gives takes the handle the file's record of that name has: the
// record that fills it later keeps the file's handle.
const char* const kLateKinds[] = {"LAYER", "LTYPE", "STYLE", "DIMSTYLE", "BLOCK_RECORD"};

std::string LateKey(int kind, const char* name) {
  std::string key = char('0' + kind) + std::string(name);
  RWE_StrUpper(&key[1]);
  return key;
}

void SeedPastTheFileHandles(CRweDrawing* d) {
  if (IsR12(d)) return;
  CRweBitReader& in = In();
  const uint64_t at = in.Position();
  RWE_HANDLE most = 0;
  bool sectionName = false, inTables = false;
  int kind = -1;  // of the record being passed, in kLateKinds
  std::string name;
  RWE_HANDLE handle = 0;
  auto note = [&] {
    if (kind < 0 || name.empty() || !handle) return;
    try {
      g_lateHandles.emplace(LateKey(kind, name.c_str()), handle);
    } catch (const std::bad_alloc&) {
      throw CRweFailure(kRweOutOfMemory);
    }
  };
  for (int code = in.ReadGroupCode(); code != -1; code = in.ReadGroupCode()) {
    if ((code == 5 && kind != 3) || (code == 105 && kind == 3)) {
      handle = in.ReadHandle();
      most = std::max(most, handle);
    } else if (code == 5 || code == 105) {
      most = std::max(most, RWE_HANDLE(in.ReadHandle()));
    } else if (code == 0) {
      const char* v = in.ReadValueText();
      if (!v || RWE_StrCmpNoCase(v, "EOF") == 0) break;
      note();
      sectionName = RWE_StrCmpNoCase(v, "SECTION") == 0;
      kind = -1;
      for (int k = 0; inTables && k < 5; ++k)
        if (RWE_StrCmpNoCase(v, kLateKinds[k]) == 0) kind = k;
      name.clear();
      handle = 0;
    } else if (code == 2 && (sectionName || kind >= 0)) {
      const char* v = in.ReadValueText();
      if (!v) break;
      if (sectionName) inTables = RWE_StrCmpNoCase(v, "TABLES") == 0;
      sectionName = false;
      if (kind >= 0) {
        try {
          name = v;
        } catch (const std::bad_alloc&) {
          throw CRweFailure(kRweOutOfMemory);
        }
      }
    } else {
      in.SkipGroupValue();
    }
  }
  note();
  in.Seek(at);
  d->PassHandle(most);
}
}  // namespace

RWE_HANDLE RWE_DxfLateRecordHandle(const void* table, const char* name) {
  if (g_lateHandles.empty() || !name || !*name) return 0;
  CRweDrawing* d = RWE_CurrentDrawing();
  const void* const tables[] = {&d->layers, &d->ltypes, &d->styles, &d->dimStyles, &d->blocks};
  for (int k = 0; k < 5; ++k) {
    if (tables[k] != table) continue;
    std::unordered_map<std::string, RWE_HANDLE>::iterator it;
    try {
      it = g_lateHandles.find(LateKey(k, name));
    } catch (const std::bad_alloc&) {
      throw CRweFailure(kRweOutOfMemory);
    }
    if (it == g_lateHandles.end()) return 0;
    const RWE_HANDLE h = it->second;
    g_lateHandles.erase(it);  // one record takes it
    return h;
  }
  return 0;
}

int32_t CRweDrawing::ReadDxf() {
  CRweBitReader& in = stream;
  // The pool judges from the read's place how much more the drawing needs,
  // so that its last piece is not a huge page mostly unused.
  struct Follow {
    CRwePool* pool;
    ~Follow() {
      if (pool) pool->FollowRead(nullptr, nullptr, 0);
    }
  } follow{pool};
  if (pool)
    pool->FollowRead([](const void* r) { return static_cast<const CRweBitReader*>(r)->Position(); }, &in,
                     in.FileSize());
  // The load has attached the file and detected its form.
  in.SetTextAllocator([](void*, size_t n) { return static_cast<char*>(RWE_CurrentPoolAllocFilled(n)); }, nullptr);
  in.Seek(0);
  RWE_DxfAllocReset();
  if (version == RWE_VERSION_DXF_BINARY) {
    in.SetBinary(true);
    if (in.IsR12BinaryDxf()) header.DXFVERSION = 12;
    in.Seek(22);
  } else {
    in.SetBinary(false);
  }
  sectionMarks = 0;
  // The release is what $ACADVER says; the detection's first bytes are no
  // release of a DXF file.
  header.ACADVER[0] = 0;
  memoryFailed = 0;
  g_placeholderIndex = 0;
  g_placeholderSlots = 0;
  int code = in.ReadGroupCode();
  for (;;) {
    if (code == -1) return 0;
    if (code != 0 && code != 2) {
      in.SkipGroupValue();
      code = in.ReadGroupCode();
      continue;
    }
    const char* v = in.ReadValueText();
    if (!v) return 0;
    if (code == 0 && RWE_StrCmpNoCase(v, "EOF") == 0) break;
    if (code != 2) {
      code = in.ReadGroupCode();
      continue;
    }
    if (RWE_StrCmpNoCase(v, "HEADER") == 0) {
      code = ReadDxfHeader();
      sectionMarks |= kMarkHeader;
    } else if (RWE_StrCmpNoCase(v, "CLASSES") == 0) {
      code = ReadDxfClasses();
      sectionMarks |= 2;
    } else if (RWE_StrCmpNoCase(v, "TABLES") == 0) {
      MakeMissingDefaults(2);
      code = ReadDxfTables();
      ResolveHeaderTableNames();
    } else if (RWE_StrCmpNoCase(v, "BLOCKS") == 0) {
      if (!(sectionMarks & kMarkTables)) SeedPastTheFileHandles(this);
      MakeMissingDefaults(3);
      code = ReadDxfBlocks();
      sectionMarks |= kMarkBlocks;
    } else if (RWE_StrCmpNoCase(v, "ENTITIES") == 0) {
      if (!(sectionMarks & kMarkTables)) SeedPastTheFileHandles(this);
      code = in.ReadGroupCode();  // the 0 before the first entity
      if (code == -1) return 0;
      MakeMissingDefaults(4);
      code = ReadDxfEntities(&blocks.model, &blocks.paper);
      sectionMarks |= kMarkEntities;
    } else if (RWE_StrCmpNoCase(v, "OBJECTS") == 0) {
      code = ReadDxfObjects();
      sectionMarks |= kMarkObjects;
    } else {
      code = in.ReadGroupCode();
    }
  }
  FinishPlaceholders(plotStyles);
  g_lateHandles.clear();
  RWE_DxfBindPendingEed();
  ResolvePendingLayerLtypes(this);
  // Without a TABLES section the header's names find the records the
  // entities made.
  if (!g_tablesSeen) ResolveHeaderNamesFound();
  // A file without $ACADVER (R12 files often have no HEADER) is of R12.
  if (!header.ACADVER[0]) std::strcpy(header.ACADVER, "AC1009");
  header.CMLSTYLE = mlineStyles.HandleByName(header.CMLSTYLESTR);
  defaultStyle = header.CMLSTYLE;
  vxs.handle = RWE_DxfNewHandle();
  header.VXCTRL = vxs.handle;
  if (!FinishDxfRead()) throw CRweFailure(kInvalid);
  // Default records made for missing sections mark a refusal instead of
  // throwing: a drawing without them is not the file's drawing.
  if (memoryFailed) throw CRweFailure(kRweOutOfMemory);
  return 1;
}
