// The C interface to the header variables, the tables and the blocks:
// counts, records by index and by handle, adds and changes, block lookup
// and block iteration.
#include <cstring>

#include "engine/api/iface_util.h"
#include "engine/api/kadrix40.h"
#include "engine/api/registry.h"
#include "engine/api/table_iface.h"
#include "engine/model/drawing.h"
#include "engine/model/strings.h"

namespace {

// A table record by index into its interface record.
template <typename Record, typename Api>
int32_t GetByIndex(CRweSymbolTable& t, int32_t index, Api* rec) {
  // A table of three records takes indexes 0, 1 and 2. A null rec gets the same code as an index
  // outside that range, so a caller cannot tell the two apart.
  if (!rec || index < 0 || index >= t.Count()) return RWE_INVALID_PARAMETER;
  CRweObject* m = t.GetRecord(index);
  if (!m) return RWE_INVALID_PARAMETER;
  // The cast is unchecked, so Record must be the type the table really holds. The export macro
  // below keeps them paired by naming the member, the record type and the interface type together.
  return RWE_RecordToApi(*static_cast<Record*>(m), rec);
}

// Turns the handle into an index and leaves the rest to GetByIndex, so a handle whose index falls
// outside the table ends as RWE_INVALID_PARAMETER, not as a "not found" code. Record must be named
// by the caller because no argument carries it; Api is deduced.
template <typename Record, typename Api>
int32_t GetByHandle(CRweSymbolTable& t, const RWE_HANDLE* h, Api* rec) {
  if (!rec || !h) return RWE_INVALID_PARAMETER;
  return GetByIndex<Record>(t, t.IndexOfHandle(*h), rec);
}

// The block flags the interface reports: the record's own, with the
// loaded and reference states.
int16_t BlockFlags(const CRweBlockRecord& b) {
  // Bits are only added to the stored flags, never taken away: a state bit already in b.flags is
  // still reported when loaded or refBits is clear. Code that changes one of these states must
  // keep both places in step.
  int16_t f = b.flags;
  if (b.loaded) f |= RWE_BLOCK_RESOLVED;
  if (b.refBits & 2) f |= RWE_BLOCK_XREF;
  if (b.refBits & 1) f |= RWE_BLOCK_OVERLAY;
  return f;
}

// Hands out pointers into the record, not copies: name and handle hold only as long as the record
// does, and a write through handle would change the block itself.
int32_t FillBlockEntry(CRweBlockRecord& b, RWE_BLOCK_ENTRY* rec) {
  std::memset(static_cast<void*>(rec), 0, sizeof *rec);
  rec->name = b.name;
  rec->handle = &b.handle;
  rec->flags = BlockFlags(b);
  return RWE_OK;
}

// Reads the block at the drawing's shared iteration index without moving it; the first, next and
// current exports differ only in what they do to that index beforehand.
int32_t CurrentBlock(CRweDrawing* d, RWE_BLOCK_TBL* rec) {
  CRweBlockTable& bt = d->blocks;
  // An iteration equal to count is the normal end of a walk, so the end is reported with the same
  // code as a null rec.
  if (!rec || bt.iteration < 0 || bt.iteration >= bt.count) return RWE_INVALID_PARAMETER;
  CRweBlockRecord* b = bt.RecordAt(bt.iteration);
  if (!b) return RWE_INVALID_PARAMETER;
  // The path as an upper-cased copy of the drawing's.
  char* path = d->CopyText(b->path ? b->path : "");
  if (!path) return RWE_DRAWING_CORRUPTED;
  // Upper-casing works in place, which is why it needs the copy: the record's own path keeps its
  // case.
  RWE_StrUpper(path);
  // The clear waits until nothing more can fail, so on an error the caller's rec is left as it
  // was.
  std::memset(static_cast<void*>(rec), 0, sizeof *rec);
  rec->handle = &b->handle;
  rec->path = path;
  rec->name = b->name;
  rec->name2 = b->name;
  rec->flags = BlockFlags(*b);
  rec->basePoint = IfaceP3(b->base);
  return RWE_OK;
}

// The whole name must match: "*d" counts as a template, "*D12" does not, and null gives false.
// AddBlock skips its duplicate check for these names, so they can be added again and again.
bool IsAnonymousTemplate(const char* name) {
  return name && (RWE_StrCmpNoCase(name, "*D") == 0 || RWE_StrCmpNoCase(name, "*X") == 0);
}

int32_t AddBlock(CRweDrawing* d, const RWE_BLOCK_TBL* rec) {
  if (!rec) return RWE_INVALID_PARAMETER;
  if (!IsAnonymousTemplate(rec->name) && d->blocks.FindByName(rec->name)) return RWE_BLOCK_EXISTS;
  if (!rec->name) return RWE_BLOCK_WITHOUT_NAME;
  // Both strings are copied first, so the upper-casing below leaves the caller's text alone and
  // the record does not depend on the caller's buffers.
  char* path = d->CopyText(rec->path ? rec->path : "");
  char* name = d->CopyText(rec->name);
  if (!path || !name) return RWE_DRAWING_CORRUPTED;
  RWE_StrUpper(path);
  RWE_StrUpper(name);
  // Zero means no handle was given. The copies and the handle are obtained before NewRecord, so a
  // refusal up to here adds no record to the table.
  RWE_HANDLE h = IfaceNewHandle(nullptr);
  if (!h) return RWE_DRAWING_CORRUPTED;
  CRweBlockRecord* b = d->blocks.NewRecord();
  if (!b) return RWE_DRAWING_CORRUPTED;
  // The map, where the drawing has one, stores the record's address, so the record must stay at
  // that address while the entry stands.
  if (d->handleMap) d->handleMap->SetValue(h, reinterpret_cast<RWE_MAPVALUE>(b));
  b->handle = h;
  b->owner = d->header.BLOCKCTRL;
  b->base = IfaceV3(rec->basePoint);
  b->path = path;
  d->blocks.SetRecordName(b, name);
  b->state = 2;
  // Only these three bits are taken from the caller; any others are dropped.
  b->flags = rec->flags & (RWE_BLOCK_XREF | RWE_BLOCK_OVERLAY | RWE_BLOCK_RESOLVED);
  b->loaded = (rec->flags & RWE_BLOCK_RESOLVED) ? 1 : 0;
  // The reverse of BlockFlags: xref gives 2, overlay 1, and both together 3. A rec with only the
  // resolved bit leaves refBits 0 and sets loaded to 1.
  b->refBits = ((rec->flags & RWE_BLOCK_XREF) ? 2 : 0) | ((rec->flags & RWE_BLOCK_OVERLAY) ? 1 : 0);
  if (!d->MakeBlockEntities(b)) return RWE_DRAWING_CORRUPTED;
  b->modified = 1;
  b->changed = 1;
  d->blocks.modified = 1;
  return RWE_OK;
}

}  // namespace

extern "C" {

// ---- header variables ------------------------------------------------------

int32_t CDBGetAllVariables(int32_t drawing, RWE_HEADER* header) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  // The code from ToApi is returned directly, not passed through RWE_Result as the table exports
  // do; -1 is kept for a drawing that could not be entered.
  return d->header.ToApi(header);
}

int32_t CDBSetAllVariables(int32_t drawing, RWE_HEADER* header) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  return d->header.FromApi(header);
}

// ---- counts ----------------------------------------------------------------

#define RWE_COUNT(Name, expr)                   \
  int32_t Name(int32_t drawing) {               \
    CRweDrawing* d = RWE_EnterDrawing(drawing); \
    if (!d) return -1;                          \
    return (expr);                              \
  }

// This count is the bound that CDBBlockTableFind and the block iteration use, so model space and
// paper space are not in it. For all these exports -1 means no drawing, while an empty table gives
// 0.
RWE_COUNT(CDBBlockTableCount, d->blocks.count)
RWE_COUNT(CDBLayerTableCount, d->layers.Count())
RWE_COUNT(CDBLineTypeTableCount, d->ltypes.Count())
RWE_COUNT(CDBStyleTableCount, d->styles.Count())
RWE_COUNT(CDBVportTableCount, d->vports.Count())
RWE_COUNT(CDBViewTableCount, d->views.Count())
RWE_COUNT(CDBUCSTableCount, d->ucss.Count())
RWE_COUNT(CDBAppidTableCount, d->appids.Count())
RWE_COUNT(CDBDimStyleTableCount, d->dimStyles.Count())
RWE_COUNT(CDBMLineStyleTableCount, d->mlineStyles.Count())
RWE_COUNT(CDBLayOutTableCount, d->layouts.Count())
#undef RWE_COUNT

// ---- records by index, by handle; adds and changes -------------------------

#define RWE_TABLE_EXPORTS(Get, GetH, Add, Mod, member, Record, Api)                          \
  int32_t Get(int32_t drawing, int32_t index, Api* rec) {                                    \
    CRweDrawing* d = RWE_EnterDrawing(drawing);                                              \
    if (!d) return -1;                                                                       \
    return RWE_Result(GetByIndex<Record>(d->member, index, rec));                            \
  }                                                                                          \
  int32_t GetH(int32_t drawing, RWE_HANDLE* handle, Api* rec) {                              \
    CRweDrawing* d = RWE_EnterDrawing(drawing);                                              \
    if (!d) return -1;                                                                       \
    return RWE_Result(GetByHandle<Record>(d->member, handle, rec));                          \
  }                                                                                          \
  int32_t Add(int32_t drawing, Api* rec) {                                                   \
    CRweDrawing* d = RWE_EnterDrawing(drawing);                                              \
    if (!d) return -1;                                                                       \
    return RWE_Result(rec ? d->member.AddFromApi(rec) : RWE_INVALID_PARAMETER);    \
  }                                                                                          \
  int32_t Mod(int32_t drawing, Api* rec) {                                                   \
    CRweDrawing* d = RWE_EnterDrawing(drawing);                                              \
    if (!d) return -1;                                                                       \
    return RWE_Result(rec ? d->member.ModifyFromApi(rec) : RWE_INVALID_PARAMETER); \
  }

RWE_TABLE_EXPORTS(CDBLayerTableGet, CDBGetLayerTable, CDBLayerTableAdd, CDBLayerTableModify, layers, CRweLayerRecord,
                  RWE_LAYER_TBL)
RWE_TABLE_EXPORTS(CDBLtypeTableGet, CDBGetLtypeTable, CDBLtypeTableAdd, CDBLtypeTableModify, ltypes, CRweLtypeRecord,
                  RWE_LTYPE_TBL)
RWE_TABLE_EXPORTS(CDBStyleTableGet, CDBGetStyleTable, CDBStyleTableAdd, CDBStyleTableModify, styles, CRweStyleRecord,
                  RWE_STYLE_TBL)
RWE_TABLE_EXPORTS(CDBUcsTableGet, CDBGetUcsTable, CDBUcsTableAdd, CDBUcsTableModify, ucss, CRweUcsRecord, RWE_UCS_TBL)
RWE_TABLE_EXPORTS(CDBAppidTableGet, CDBGetAppidTable, CDBAppidTableAdd, CDBAppidTableModify, appids, CRweAppidRecord,
                  RWE_APPID_TBL)
RWE_TABLE_EXPORTS(CDBDimStyleTableGet, CDBGetDimStyleTable, CDBDimStyleTableAdd, CDBDimStyleTableModify, dimStyles,
                  CRweDimStyleRecord, RWE_DIMSTYLE_TBL)
RWE_TABLE_EXPORTS(CDBVportTableGet, CDBGetVportTable, CDBVportTableAdd, CDBVportTableModify, vports, CRweVportRecord,
                  RWE_VPORT_TBL)
RWE_TABLE_EXPORTS(CDBViewTableGet, CDBGetViewTable, CDBViewTableAdd, CDBViewTableModify, views, CRweViewRecord,
                  RWE_VIEW_TBL)
RWE_TABLE_EXPORTS(CDBMlineTableGet, CDBGetMlineTable, CDBMlineTableAdd, CDBMlineTableModify, mlineStyles,
                  CRweMlineStyle, RWE_MLINE_TBL)
#undef RWE_TABLE_EXPORTS

int32_t CDBLayOutTableGet(int32_t drawing, int32_t index, RWE_LAYOUT_TBL* rec) {
  // Layouts are only read by index here, so they stand outside the macro, which would also make
  // by-handle, add and modify exports.
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  return RWE_Result(GetByIndex<CRweLayout>(d->layouts, index, rec));
}

// ---- blocks ----------------------------------------------------------------

int32_t CDBGetBlockTable(int32_t drawing, RWE_HANDLE* handle, RWE_BLOCK_ENTRY* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!handle || !rec) return RWE_Result(RWE_INVALID_PARAMETER);
  CRweBlockRecord* b = d->blocks.FindByHandle(*handle);
  // An unknown block handle has its own code, unlike the macro's by-handle exports, which answer
  // RWE_INVALID_PARAMETER.
  if (!b) return RWE_Result(RWE_BLOCK_NOT_FOUND);
  return RWE_Result(FillBlockEntry(*b, rec));
}

int32_t CDBBlockTableGet(int32_t drawing, int32_t index, RWE_BLOCK_ENTRY* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!rec) return RWE_Result(RWE_INVALID_PARAMETER);
  // No range test is made here; the lookup relies on RecordAt giving null for an index that has no
  // record.
  CRweBlockRecord* b = d->blocks.RecordAt(index);
  if (!b) return RWE_Result(RWE_BLOCK_NOT_FOUND);
  return RWE_Result(FillBlockEntry(*b, rec));
}

int32_t CDBBlockTableFind(int32_t drawing, const char* name, int32_t* index) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!name || !index) return RWE_Result(RWE_INVALID_PARAMETER);
  // The array only: model space and paper space are not in it.
  for (int32_t i = 0; i < d->blocks.count; ++i) {
    CRweBlockRecord* b = d->blocks.RecordAt(i);
    // Records without a name are passed over. Where several blocks share a name, the lowest index
    // wins, and index is not written when none matches.
    if (b && b->name && RWE_StrCmpNoCase(b->name, name) == 0) {
      *index = i;
      return RWE_Result(RWE_OK);
    }
  }
  return RWE_Result(RWE_BLOCK_NOT_FOUND);
}

int32_t CDBBlockTableFindHandle(int32_t drawing, const char* name, RWE_HANDLE** handle) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!name || !handle) return RWE_Result(RWE_INVALID_PARAMETER);
  // Searches with FindByName instead of the array scan in CDBBlockTableFind. The caller receives
  // the address of the record's own handle, valid only while the record lives and not the caller's
  // to free.
  CRweBlockRecord* b = d->blocks.FindByName(name);
  if (!b) return RWE_Result(RWE_BLOCK_NOT_FOUND);
  *handle = &b->handle;
  return RWE_Result(RWE_OK);
}

int32_t CDBGetFirstBlock(int32_t drawing, RWE_BLOCK_TBL* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  // The position belongs to the drawing, not to the caller, so a second walk started inside a
  // first one moves both. It is rewound even when rec is null.
  d->blocks.iteration = 0;
  return RWE_Result(CurrentBlock(d, rec));
}

int32_t CDBGetNextBlock(int32_t drawing, RWE_BLOCK_TBL* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  // The step stops at count. With two blocks, the first call reads 0, the next reads 1, and
  // another rests at 2 and fails, as do further calls while the count stays the same.
  if (d->blocks.iteration < d->blocks.count) ++d->blocks.iteration;
  return RWE_Result(CurrentBlock(d, rec));
}

int32_t CDBGetCurrentBlock(int32_t drawing, RWE_BLOCK_TBL* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  return RWE_Result(CurrentBlock(d, rec));
}

int32_t CDBAddBlock(int32_t drawing, RWE_BLOCK_TBL* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  // AddBlock does the null test on rec. CDBBlockAdd of the older build forwards here, so a change
  // in behaviour reaches both exports.
  return RWE_Result(AddBlock(d, rec));
}

}  // extern "C"
