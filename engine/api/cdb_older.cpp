// The exports of the older build alone (api/kadrix40r14.h). They are in the
// objects of both builds; only the older library's export list names them.
#include "engine/api/kadrix40r14.h"
#include "engine/api/registry.h"
#include "engine/model/drawing.h"

namespace {

// The index of the first record of the name, case ignored; -1 with -414
// when none has it. The index is whole at any size of table.
template <class Table>
int32_t FindInTable(int32_t drawing, const char* name, Table CRweDrawing::*table) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  CRweSymbolTable& t = d->*table;
  CRweObject* r = name ? t.FindByName(name) : nullptr;
  for (int32_t i = 0; r && i < t.Count(); ++i)
    if (t.GetRecord(i) == r) {
      RWE_SetLastError(RWE_OK);
      return i;
    }
  RWE_SetLastError(RWE_TABLE_NOT_FOUND);
  return -1;
}

constexpr uint64_t kHandleBits = (uint64_t{1} << 48) - 1;

}  // namespace

extern "C" {

int32_t CDBGetAutoCADVersion(int32_t drawing) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  RWE_SetLastError(RWE_OK);
  switch (d->version) {
    case RWE_VERSION_DXF:
    case RWE_VERSION_DXF_BINARY:
    case RWE_VERSION_R12:
    case RWE_VERSION_R13:
    case RWE_VERSION_R14: return d->version;
    default: return RWE_VERSION_UNKNOWN;
  }
}

#define RWE_FIND(Name, member) \
  int32_t Name(int32_t drawing, const char* name) { return FindInTable(drawing, name, &CRweDrawing::member); }
RWE_FIND(CDBLayerTableFind, layers)
RWE_FIND(CDBLtypeTableFind, ltypes)
RWE_FIND(CDBStyleTableFind, styles)
RWE_FIND(CDBUcsTableFind, ucss)
RWE_FIND(CDBAppidTableFind, appids)
RWE_FIND(CDBDimStyleTableFind, dimStyles)
RWE_FIND(CDBVportTableFind, vports)
RWE_FIND(CDBViewTableFind, views)
RWE_FIND(CDBMlineTableFind, mlineStyles)
#undef RWE_FIND

int64_t PackEntityId(int32_t index, const RWE_HANDLE* handle) {
  if (index < 0 || !handle) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(index & 0xFFFF) << 48) | (*handle & kHandleBits));
}

int32_t UnpackEntityId(int64_t id, RWE_HANDLE* handle, int32_t* index) {
  const uint64_t bits = static_cast<uint64_t>(id);
  if (handle) *handle = bits & kHandleBits;
  if (index) *index = static_cast<int32_t>(bits >> 48);
  return 0;
}

int32_t CDBSaveAsDWG(int32_t drawing, const char* path) { return CDBSaveAs(drawing, path); }
int32_t CDBBlockAdd(int32_t drawing, RWE_BLOCK_TBL* rec) { return CDBAddBlock(drawing, rec); }

}  // extern "C"
