// The C interface's editing and saving functions over the drawing objects.
#include "exchange/interface/cdbwrite.h"

#include <cstring>
#include <string>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/libdrawing.h"
#include "platform/base/sjis.h"

namespace {

// The result passes through a short, so the caller's 32-bit value is the sign-extended low 16
// bits: -123 stays -123.
short Widen16(short v) { return v; }

// The extension of a file name (from its last dot, the dot included).
std::string Extension(const char* path) {
  // A null path gives an empty extension, the same answer as a name with no dot.
  if (!path) return std::string();
  const char* name = path;
  // The walk goes character by character, not byte by byte: the second byte of a Shift-JIS
  // character can have the value of a backslash and would otherwise pass for a separator.
  for (const char* p = path; *p; p = sjis::Next(p))
    if (*p == '\\' || *p == '/') name = p + 1;
  // The search for the dot starts behind the last separator, so a dot in a directory name does not
  // count: "v1.2/plan" has no extension, "v1.2/plan.a.dwg" has ".dwg".
  const char* dot = nullptr;
  for (const char* p = name; *p; p = sjis::Next(p))
    if (*p == '.') dot = p;
  return dot ? std::string(dot) : std::string();
}

}  // namespace

extern "C" {

// Defines the three editing functions of one table; Name is pasted into both the exported name and
// the CLibDrawing method called. The results differ: Add hands on the method's value as it is,
// Modify narrows it to 16 bits, and Delete turns a true result into 0 and a false one into
// KDW_FAIL.
#define KDW_TABLE_EDIT(Name, Rec)                                               \
  int32_t CDB##Name##TableAdd(short handle, Rec* record) {                     \
    CLibDrawing* lib = KDW_DrawingOfHandle(handle);                             \
    if (!lib) return KDW_FAIL;                                                  \
    return lib->Name##TableAdd(record);                                         \
  }                                                                             \
  int32_t CDB##Name##TableModify(short handle, short index, Rec* record) {     \
    CLibDrawing* lib = KDW_DrawingOfHandle(handle);                             \
    if (!lib) return KDW_FAIL;                                                  \
    return Widen16(lib->Name##TableModify(index, record));                      \
  }                                                                             \
  int32_t CDB##Name##TableDelete(short handle, short index) {                  \
    CLibDrawing* lib = KDW_DrawingOfHandle(handle);                             \
    if (!lib) return KDW_FAIL;                                                  \
    return lib->Name##TableDelete(index) ? 0 : KDW_FAIL;                        \
  }
// The BLOCK table is not in this list; its functions are written out one by one below.
KDW_TABLE_EDIT(Layer, CDB_LAYER_TBL_type)
KDW_TABLE_EDIT(LineType, CDB_LTYPE_TBL_type)
KDW_TABLE_EDIT(Style, CDB_STYLE_TBL_type)
KDW_TABLE_EDIT(Vport, CDB_VPORT_TBL_type)
KDW_TABLE_EDIT(View, CDB_VIEW_TBL_type)
KDW_TABLE_EDIT(UCS, CDB_UCS_TBL_type)
KDW_TABLE_EDIT(Appid, CDB_APPID_TBL_type)
KDW_TABLE_EDIT(DimStyle, CDB_DIMSTYLE_TBL_type)
#undef KDW_TABLE_EDIT

short CDBBlockDefault(short handle, CDB_STARTBLOCK_ENTITY_type* block) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  return lib->BlockDefault(block) == 0 ? 0 : KDW_FAIL;
}

short CDBBlockAdd(short handle, CDB_STARTBLOCK_ENTITY_type* block) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  // The result goes out unchanged, so a caller can tell -5 from -123, which CDBBlockModify folds
  // together.
  return lib->BlockAdd(block);
}

short CDBEntityDefault(short handle, CDB_ENTITY* record, short type) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  return lib->EntityDefault(record, type) == 0 ? 0 : KDW_FAIL;
}

int32_t CDBEntityAdd(short handle, short block, CDB_ENTITY* record) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  const int32_t r = lib->EntityAdd(block, record);
  // Every negative result becomes KDW_FAIL, while 0 and above go out in full 32 bits: -1 turns
  // into -123, 40000 stays 40000.
  return r < 0 ? KDW_FAIL : r;
}

short CDBStreamEntities(short handle) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  return lib->StreamEntities() == 0 ? 0 : KDW_FAIL;
}

short CDBEntityModify(short handle, int32_t id, CDB_ENTITY* record) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  return lib->EntityModify(id, record);
}

short CDBEntityDelete(short handle, int32_t id) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  return lib->EntityDelete(id);
}

short CDBEntityDeleteCurrent(short handle) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  // No id is passed: which entity goes depends on state the drawing object holds.
  return lib->EntityDeleteCurrent();
}

short CDBSetVariableValue(short handle, char* name, CDB_VAR_VALUE_type* value) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  // A name that is no variable is a failure the caller hears of.
  return lib->SetVariableValue(name, value) ? 0 : KDW_FAIL;
}

short CDBSetAllVariables(short handle, CDB_HEADER_type* header) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  return lib->SetAllVariables(header);
}

short CDBSave(short handle) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  return lib->Save() == 0 ? 0 : KDW_FAIL;
}

short CDBSaveAsDWG(short handle, const char* path) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  return lib->SaveAsDWG(path) == 0 ? 0 : KDW_FAIL;
}

short CDBSaveAsDXF(short handle, const char* path, int binary) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  return lib->SaveAsDXF(path, binary) == 0 ? 0 : KDW_FAIL;
}

short CDBNew(const char* templatePath, const char* newPath) {
  // Cleared first, so an error left by an earlier call is not taken for this one's.
  KDW_SetLastError(0);
  if (!templatePath || !newPath) {
    KDW_SetLastError(KDW_ERR_BAD_ARGUMENT);
    return KDW_FAIL;
  }
  const short h = CDBStartFileReading(templatePath, nullptr);
  if (h < 0) return KDW_FAIL;
  // Only the last extension decides: "plan.Dwg" is saved as DWG, while "plan.dwg.bak" and a bare
  // "plan" become text DXF.
  const short saved = sjis::CompareNoCase(Extension(newPath).c_str(), ".DWG") == 0 ? CDBSaveAsDWG(h, newPath)
                                                                                     : CDBSaveAsDXF(h, newPath, 0);
  if (saved != 0) {
    // The handle goes, its reason stays as the library's.
    const short reason = CDBGetReadErrorNumber(h);
    // The reason is read before this call because it is asked for by handle, and set after it so
    // that nothing done while ending the operation replaces it.
    CDBEndOperation(h);
    KDW_SetLastError(reason);
    return KDW_FAIL;
  }
  // On success the handle stays open and belongs to the caller, who ends it with CDBEndOperation.
  return h;
}

}  // extern "C"

short CDBBlockModify(short handle, short block, CDB_STARTBLOCK_ENTITY_type* record) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  const short r = lib->BlockModify(block, record);
  // Just these two values count as failure; any other result is reported as 0, so the value
  // BlockModify gave is not passed on.
  return r == KDW_FAIL || r == -5 ? KDW_FAIL : 0;
}

short CDBBlockGet(short handle, short block, CDB_STARTBLOCK_ENTITY_type* record) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  const short count = CDBBlockTableCount(handle);
  // Only the upper bound is checked here: with a count of 3, block 2 passes and 3 fails, while
  // numbers below 1 go on to GetBlockAt.
  if (count < 0 || block >= count) return KDW_FAIL;
  return lib->GetBlockAt(block, record) == KDW_FAIL ? KDW_FAIL : 0;
}

short CDBBlockDelete(short handle, short index) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return KDW_FAIL;
  CDB_BLOCK_TBL r;
  // The whole record is read first because BlockTableModify takes a whole record; a failed read
  // returns before anything is changed.
  if (CDBBlockTableGet(handle, index, &r) == KDW_FAIL) return KDW_FAIL;
  // The bit is added to those already set: flags of 2 become 130.
  r.flags |= CDB_FLAG_DELETED;
  // Success is exactly 1 here, not 0 as with the saving methods.
  return lib->BlockTableModify(index, &r) == 1 ? 0 : KDW_FAIL;
}
