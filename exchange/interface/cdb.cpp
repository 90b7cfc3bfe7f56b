// The C interface's reading side: drawing handles, the error texts, the
// table, block, entity, extended-data, viewport, header and shape functions.
// Each function with a handle finds the handle's drawing object first; an
// unknown handle records -422 as the library's error and answers -123.
#include <cstdio>
#include <cstring>
#include <string>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/libdrawing.h"
#include "platform/base/sjis.h"

namespace {

// A handle is an index into this one table shared by the whole library, so valid handles run from
// 0 to 255 and a null slot is free. Open fills the lowest free slot and CDBEndOperation empties
// it, so a handle number that was closed can later name a different drawing.
enum { kHandles = 256 };
CLibDrawing* g_handles[kHandles] = {};

// Codes recorded by the table functions below; their texts stand in kErrorTexts under the same
// numbers.
enum : short {
  KDW_ERR_NO_RECORD = -410,
  KDW_ERR_NO_BLOCK_ = -411,
  KDW_ERR_NO_TABLE = -414,
  KDW_ERR_BAD_INDEX = -415,
};

// Codes are looked up by value, so the order is free and gaps are allowed: -413, -423 and -424
// have no entry and get the fallback text of ErrorText.
const struct {
  short code;
  const char* text;
} kErrorTexts[] = {
    {0, "No Error."},
    {-400, "File Already Open."},
    {-401, "Error Opening File."},
    {-402, "File Read Error."},
    {-403, "File Seek Error."},
    {-404, "Version Mismatch."},
    {-405, "Invalid File."},
    {-406, "File Not Open."},
    {-407, "File Close Error."},
    {-408, "Drawing File Corrupted."},
    {-409, "Unnamed Block."},
    {-410, "Record Not Found."},
    {-411, "Block Not Found."},
    {-412, "Entity Not Found."},
    {-414, "Table Not Found."},
    {-415, "Invalid Index."},
    {-416, "Invalid Table Handle."},
    {-417, "Bad Entity Extended Data."},
    {-418, "Error Closing."},
    {-419, "Error Seeking."},
    {-420, "Bad Handle."},
    {-421, "Invalid Prameter(s)."},
    {-422, "Invalid Drawing Handle."},
    {-425, "The entity is added in wrong sequence."},
    {-426, "Invalid entity code."},
    {-427, "The entity's layer index is invalid."},
    {-428, "The entity's ltype index is invalid."},
    {-429, "The entity's text style index is invalid."},
    {-430, "The entity's block index is invalid."},
    {-431, "The entity's dimension style index is invalid."},
    {-432, "The entity's mline style index is invalid."},
};

// Never returns null, so callers can build a string from the result without a test. The texts are
// literals and must not be freed.
const char* ErrorText(short code) {
  for (const auto& e : kErrorTexts)
    if (e.code == code) return e.text;
  return "Invalid Error Code";
}

// The handle's object with the library's error set to 0, or null with -422.
CLibDrawing* Find(short handle) {
  // The range is tested before the slot is read, so a failed open's negative result can be passed
  // in as a handle and is simply refused.
  if (handle < 0 || handle >= kHandles || !g_handles[handle]) {
    KDW_SetLastError(KDW_ERR_BAD_HANDLE);
    return nullptr;
  }
  // Every successful lookup wipes the library's last error. Code that wants to report an earlier
  // error must read it before calling Find, which is why CDBGetReadErrorNumber looks in g_handles
  // itself.
  KDW_SetLastError(0);
  return g_handles[handle];
}

}  // namespace

// Gives code outside this file the lookup of the unnamed namespace, with the same effect on the
// last error.
CLibDrawing* KDW_DrawingOfHandle(short handle) { return Find(handle); }

namespace {

// Stores the code on the library object and, where there is one, on its drawing, then returns
// KDW_FAIL so that a caller can write "return Fail(...)". It does not set the library-wide error;
// CDBGetReadErrorNumber reads the code back from the object through its handle.
short Fail(CLibDrawing* lib, short code) {
  if (lib) lib->SetError(code);
  if (lib && lib->GetDrawing()) lib->GetDrawing()->SetError(code);
  return KDW_FAIL;
}

// A drawing object opened and loaded by one of the two roads, registered.
short Open(const char* path, const char* support, bool dwg) {
  auto* lib = new CLibDrawing(0);
  // The && makes loading run only after a successful open, and either failure leaves its reason in
  // the object for the branch below.
  int ok = dwg ? lib->OpenDWGFile(path, CDB_OPEN_READ, support) && lib->LoadDWG()
               : lib->OpenDXFFile(path, CDB_OPEN_READ, support) && lib->LoadDXF();
  if (!ok) {
    // The error must be copied out before the object is deleted, since without a handle the
    // library-wide error is the only place the caller can still read it.
    KDW_SetLastError(lib->GetError());
    lib->CloseDWGFile();
    delete lib;
    return KDW_FAIL;
  }
  // A slot is sought only after the file has loaded. With handles 0 and 2 in use the new drawing
  // gets 1; with all 256 in use the loop ends and the loaded drawing is closed and deleted again.
  for (short h = 0; h < kHandles; ++h)
    if (!g_handles[h]) {
      g_handles[h] = lib;
      KDW_SetLastError(0);
      if (lib->GetDrawing()) lib->GetDrawing()->SetHandle(h);
      return h;
    }
  lib->CloseDWGFile();
  delete lib;
  KDW_SetLastError(KDW_ERR_NOT_DRAWING);
  return KDW_FAIL;
}

// Deleted records are reported and skipped only for this version, so both TableGet and TableFind
// ask here.
bool IsR12(CLibDrawing* lib) { return sjis::CompareNoCase(lib->GetAcadVersion(), "AC1009") == 0; }

// The three functions of a table.
template <class R>
short TableGet(short handle, short index, R* out, int (CLibDrawing::*count)(), R* (CLibDrawing::*get)(int),
               short nullError, bool deletable) {
  // The checks run in a fixed order: handle, output pointer, index, record. The first that fails
  // decides the recorded code, and nothing is written to the output until all have passed.
  CLibDrawing* lib = Find(handle);
  if (!lib) return KDW_FAIL;
  if (!out) return Fail(lib, nullError);
  int n = (lib->*count)();
  if (index < 0 || index >= n) return Fail(lib, KDW_ERR_BAD_INDEX);
  R* r = (lib->*get)(index);
  if (!r) return Fail(lib, KDW_ERR_BAD_INDEX);
  // A byte copy of the whole record: a pointer member is copied as a pointer, so the caller's copy
  // refers to the same data as the drawing's record.
  std::memcpy(static_cast<void*>(out), r, sizeof *out);
  // Answers 2 for a deleted record of an R12 drawing and 0 for any other. The record is filled in
  // both cases, so 2 is not a failure.
  return deletable && IsR12(lib) && (out->flags & CDB_FLAG_DELETED) ? short(2) : short(0);
}

// The count is clamped to what a short can hold: 40000 records are reported as 32767, where a
// plain conversion would give a negative number. A negative count becomes KDW_FAIL.
template <class R>
short TableCount(short handle, int (CLibDrawing::*count)()) {
  CLibDrawing* lib = Find(handle);
  if (!lib) return KDW_FAIL;
  int n = (lib->*count)();
  return n < 0 ? short(KDW_FAIL) : short(n > 32767 ? 32767 : n);
}

// Through Count and Get; deleted records are passed over. The names are
// looked up in the records in place (one pass, no copies).
template <class R>
short TableFind(short handle, const char* name, int (CLibDrawing::*count)(), R* (CLibDrawing::*get)(int),
                bool deletable, int kind) {
  CLibDrawing* lib = Find(handle);
  if (!lib) return KDW_FAIL;
  if (!name) return Fail(lib, KDW_ERR_BAD_ARGUMENT);
  int n = (lib->*count)();
  // A drawing with a name index answers at once (the same first match).
  if (CBaseDrawing* d = lib->GetDrawing()) {
    // The index is asked only where deleted records matter, with -2 standing for no answer. A
    // result of 5 is returned if the table has more than 5 records, and -1 ends the search as not
    // found. Other values, including an index too large for a short, fall through to the scan
    // below.
    const int found = IsR12(lib) && deletable ? d->FindTableRecord(kind, name) : -2;
    if (found >= 0 && found < n && found <= 32767) return short(found);
    if (found == -1) return Fail(lib, KDW_ERR_NO_TABLE);
  }
  const bool r12 = IsR12(lib);
  // The scan stops at 32767, the largest index the short result can carry.
  for (int i = 0; i < n && i <= 32767; ++i) {
    R* r = (lib->*get)(i);
    if (!r) break;
    // A deleted record may share its name with a live one further on, so it must not end the
    // search.
    if (deletable && r12 && (r->flags & CDB_FLAG_DELETED)) continue;
    // The comparison is exact, case included, and the first match wins. Records without a name are
    // passed over.
    if (r->name && std::strcmp(r->name, name) == 0) return short(i);
  }
  return Fail(lib, KDW_ERR_NO_TABLE);
}

}  // namespace

extern "C" {

// Tries the path as a DWG file and then as DXF. The old error detail is cleared first so that it
// cannot be attached to an error of this call. The result is the new handle, 0 or more, or
// KDW_FAIL.
short CDBStartFileReading(const char* path, const char* supportPath) {
  KDW_SetErrorDetail(0, nullptr);
  short h = Open(path, supportPath, true);
  if (h >= 0) return h;
  // KDW_FAIL is no valid handle, so this reads the library-wide error that Open has just left. It
  // has to be read before the second Open, which replaces it.
  short reason = CDBGetReadErrorNumber(KDW_FAIL);
  // A DWG file that cannot be read is not tried as DXF.
  if (reason == KDW_ERR_ALREADY_OPEN || reason == KDW_ERR_RELEASE || reason == KDW_ERR_DXF_VERSION) return KDW_FAIL;
  return Open(path, supportPath, false);
}

short CDBEndOperation(short handle) {
  CLibDrawing* lib = Find(handle);
  if (!lib) return KDW_FAIL;
  lib->CloseDWGFile();
  // The slot is emptied before the object is deleted, so the table does not keep a pointer to a
  // freed drawing, and the handle is free for the next Open.
  g_handles[handle] = nullptr;
  delete lib;
  KDW_SetLastError(0);
  return 0;
}

// Works on a path alone, without a handle or a loaded drawing: it reads the first bytes of the
// file and looks for the version mark. On success the library's last error is left as it was, so
// only the return value tells the outcome.
short CDBGetDrawingFileInfo(const char* path, CDB_FILE_INFO_type* info) {
  CDrawingFile f;
  if (!path || !info || !f.Open(path, kadwix::CFile::modeRead | kadwix::CFile::typeBinary)) {
    KDW_SetLastError(KDW_ERR_NOT_DRAWING);
    return KDW_FAIL;
  }
  unsigned char b[256];
  int32_t at = f.GetPos();
  // The number of bytes comes from how far the file position moved, because the result of Read is
  // used only as yes or no. A file shorter than the buffer thus gives its true length.
  int n = f.Read(b, sizeof b) ? int(f.GetPos() - at) : 0;
  f.CloseFile();
  int found = -1;
  // Finds the first mark that lies wholly within the bytes read. With n = 3 the loop never runs
  // and the file is reported as invalid.
  for (int i = 0; i + 4 <= n; ++i)
    if (std::memcmp(b + i, "AC10", 4) == 0) {
      found = i;
      break;
    }
  if (found < 0) {
    // This text takes 21 bytes with its zero, far more than the seven a version needs, so the
    // version member must keep that room. The form and release members stay untouched on this
    // path.
    std::strcpy(info->version, "Invalid DrawingFile.");
    KDW_SetLastError(KDW_ERR_NOT_DRAWING);
    return KDW_FAIL;
  }
  auto contains = [&](const char* text) {
    size_t m = std::strlen(text);
    // The length is cast to int to keep the comparison signed. A text longer than the data gives
    // no pass through the loop and so false.
    for (int i = 0; i + int(m) <= n; ++i)
      if (std::memcmp(b + i, text, m) == 0) return true;
    return false;
  };
  // A DWG file begins with its version, so a mark at offset 0 gives 6. Further in, it belongs to a
  // DXF file: 5 if the binary DXF signature is among the bytes, otherwise 4.
  info->form = found == 0 ? 6 : contains("AutoCAD Binary DXF") ? 5 : 4;
  // Seven zeroed bytes keep the version terminated even when it is cut. A mark at offset 252 of
  // 256 bytes leaves only four characters to copy, and v is then "AC10".
  char v[7] = {};
  std::memcpy(v, b + found, size_t(std::min(6, n - found)));
  // AC1009 gives 1 and AC1012 gives 2; any other version, older or newer, gives 3.
  info->release = std::strcmp(v, "AC1009") == 0 ? 1 : std::strcmp(v, "AC1012") == 0 ? 2 : 3;
  std::memcpy(info->version, v, 7);
  return 0;
}

// The caller's buffer must hold 100 bytes, as no size is passed in. A drawing without a name gives
// an empty text.
short CDBGetDrawingFileName(short handle, char* buffer) {
  CLibDrawing* lib = Find(handle);
  if (!lib) return KDW_FAIL;
  if (!buffer) return Fail(lib, KDW_ERR_BAD_ARGUMENT);
  // The name the drawing keeps: at most 99 characters and the zero.
  const char* name = lib->GetFileName();
  sjis::CopyBounded(buffer, 100, name ? name : "");
  return 0;
}

// The result is the release number, 12 or 13, rather than 0 for success; any other version is
// recorded as an error.
short CDBGetAutoCADVersion(short handle) {
  CLibDrawing* lib = Find(handle);
  if (!lib) return KDW_FAIL;
  const char* v = lib->GetAcadVersion();
  if (sjis::CompareNoCase(v, "AC1009") == 0) return 12;
  if (sjis::CompareNoCase(v, "AC1012") == 0) return 13;
  return Fail(lib, KDW_ERR_DXF_VERSION);
}

// Deliberately does without Find, which would reset the very error asked for. An open handle
// answers with its own object's error. Otherwise the library-wide error is given, and if that is 0
// the bad handle code, so a handle that is not open never reads as "no error".
short CDBGetReadErrorNumber(short handle) {
  if (handle >= 0 && handle < kHandles && g_handles[handle]) return g_handles[handle]->GetError();
  short e = KDW_GetLastError();
  return e ? e : short(KDW_ERR_BAD_HANDLE);
}

// Returns 0 even when the buffer is null or the size is not positive; nothing is written then.
short CDBGetReadErrorMessage(short code, char* buffer, short size) {
  if (!buffer || size <= 0) return 0;
  // A text that does not fit is cut and still terminated.
  sjis::CopyBounded(buffer, size_t(size), ErrorText(code));
  return 0;
}

// The code is fetched first and returned whether or not a buffer is given, so a caller can pass
// null to get the number alone.
short CDBGetReadError(short handle, char* buffer, short size) {
  short code = CDBGetReadErrorNumber(handle);
  if (!buffer || size <= 0) return code;
  // The reader's detail, where it has one, follows the code's text.
  std::string text = ErrorText(code);
  // The detail is kept per code and goes in brackets behind the text, as in "File Read Error.
  // (detail)". The joined text is built in full first, so only the copy into the buffer can cut
  // it.
  if (const char* detail = KDW_GetErrorDetail(code)) text += std::string(" (") + detail + ")";
  sjis::CopyBounded(buffer, size_t(size), text.c_str());
  return code;
}

// The three general names give the same results as the read versions they call.
short CDBGetErrorNumber(short handle) { return CDBGetReadErrorNumber(handle); }
short CDBGetErrorMessage(short code, char* buffer, short size) { return CDBGetReadErrorMessage(code, buffer, size); }
short CDBGetError(short handle, char* buffer, short size) { return CDBGetReadError(handle, buffer, size); }

// Makes the Count, Get and Find functions of one table: Block gives CDBBlockTableCount,
// CDBBlockTableGet and CDBBlockTableFind. Kind is pasted onto KDW_TK_ to name the table for the
// name index, and nullErr is the code recorded when Get receives a null record. The record type
// needs flags and name members, as the templates use both.
#define KDW_TABLE(Name, Kind, Rec, CountM, GetM, nullErr, deletable)                                            \
  short CDB##Name##TableCount(short h) { return TableCount<Rec>(h, &CLibDrawing::CountM); }                 \
  short CDB##Name##TableGet(short h, short i, Rec* r) {                                                     \
    return TableGet<Rec>(h, i, r, &CLibDrawing::CountM, &CLibDrawing::GetM, nullErr, deletable);            \
  }                                                                                                         \
  short CDB##Name##TableFind(short h, const char* name) {                                                   \
    return TableFind<Rec>(h, name, &CLibDrawing::CountM, &CLibDrawing::GetM, deletable, KDW_TK_##Kind);   \
  }

// Blocks alone record -411 for a null record pointer; the other tables record -410.
KDW_TABLE(Block, BLOCK, CDB_BLOCK_TBL, GetBlockTableCount, GetBlockTable, KDW_ERR_NO_BLOCK_, true)
KDW_TABLE(Layer, LAYER, CDB_LAYER_TBL_type, GetLayerTableCount, GetLayerTable, KDW_ERR_NO_RECORD, true)
KDW_TABLE(LineType, LTYPE, CDB_LTYPE_TBL_type, GetLtypeTableCount, GetLtypeTable, KDW_ERR_NO_RECORD, true)
KDW_TABLE(Style, STYLE, CDB_STYLE_TBL_type, GetStyleTableCount, GetStyleTable, KDW_ERR_NO_RECORD, true)
KDW_TABLE(Vport, VPORT, CDB_VPORT_TBL_type, GetVportTableCount, GetVportTable, KDW_ERR_NO_RECORD, true)
KDW_TABLE(View, VIEW, CDB_VIEW_TBL_type, GetViewTableCount, GetViewTable, KDW_ERR_NO_RECORD, true)
KDW_TABLE(UCS, UCS, CDB_UCS_TBL_type, GetUcsTableCount, GetUcsTable, KDW_ERR_NO_RECORD, true)
KDW_TABLE(Appid, APPID, CDB_APPID_TBL_type, GetAppidTableCount, GetAppidTable, KDW_ERR_NO_RECORD, true)
KDW_TABLE(DimStyle, DIMSTYLE, CDB_DIMSTYLE_TBL_type, GetDimstyleTableCount, GetDimstyleTable, KDW_ERR_NO_RECORD, true)
#undef KDW_TABLE

// The multiline style has no name or flags the library knows.
short CDBMLineStyleTableCount(short h) { return TableCount<CDB_MLINESTYLE_TBL_type>(h, &CLibDrawing::GetMLineStyleTableCount); }
// Written out because TableGet reads a flags member this record lacks. The order of the checks and
// the codes are the same, and the result is never 2.
short CDBMLineStyleTableGet(short h, short i, CDB_MLINESTYLE_TBL_type* r) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  if (!r) return Fail(lib, KDW_ERR_NO_RECORD);
  if (i < 0 || i >= lib->GetMLineStyleTableCount()) return Fail(lib, KDW_ERR_BAD_INDEX);
  CDB_MLINESTYLE_TBL_type* s = lib->GetMLineStyleTable(i);
  if (!s) return Fail(lib, KDW_ERR_BAD_INDEX);
  *r = *s;
  return 0;
}
// No name can ever match, so a valid handle always ends in an error: -414 for a name, the bad
// argument code for a null one.
short CDBMLineStyleTableFind(short h, const char* name) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  return Fail(lib, name ? short(KDW_ERR_NO_TABLE) : short(KDW_ERR_BAD_ARGUMENT));
}

// Makes a function that finds the drawing and hands the remaining arguments to one member,
// returning its result unchanged. The handle parameter must be called h, because the body uses
// that name. The other arguments are not tested here, so null pointers reach the member.
#define KDW_FORWARD(ret, Name, Member, params, args) \
  ret Name params {                                  \
    CLibDrawing* lib = Find(h);                      \
    if (!lib) return KDW_FAIL;                       \
    return lib->Member args;                         \
  }

KDW_FORWARD(short, CDBGetFirstBlock, GetFirstBlock, (short h, CDB_STARTBLOCK_ENTITY_type* b), (b))
KDW_FORWARD(short, CDBGetNextBlock, GetNextBlock, (short h, CDB_STARTBLOCK_ENTITY_type* b), (b))
KDW_FORWARD(short, CDBGetCurrentBlock, GetCurrentBlock, (short h, CDB_STARTBLOCK_ENTITY_type* b), (b))
KDW_FORWARD(short, CDBEntityCount, EntityCount, (short h, short block), (block))
KDW_FORWARD(int32_t, CDBFirstEntity, FirstEntity, (short h, short block), (block))
KDW_FORWARD(int32_t, CDBGetCurrentEntity, GetCurrentEntity, (short h, CDB_ENTITY* e), (e))
KDW_FORWARD(int32_t, CDBNextEntity, NextEntity, (short h), ())
KDW_FORWARD(short, CDBGetEntity, GetEntity, (short h, int32_t id, CDB_ENTITY* e), (id, e))
KDW_FORWARD(short, CDBGotoEntity, GotoEntity, (short h, int32_t id), (id))
KDW_FORWARD(short, CDBNavigate, Navigate, (short h, CDB_ENTITY* e), (e))
KDW_FORWARD(short, CDBLayerFilter, SetLayerFlag, (short h, short mask), (mask))
KDW_FORWARD(short, CDBSpaceFilter, SetSpaceFlag, (short h, short mask), (mask))
KDW_FORWARD(short, CDBResetFilter, ResetFlags, (short h), ())
KDW_FORWARD(short, CDBGetEED, GetEED, (short h, CDB_ENTITY* e, CDB_EED_type* c), (e, c))
KDW_FORWARD(short, CDBEEDGetFirstAppid, GetFirstAppid, (short h, CDB_EED_type* c), (c))
KDW_FORWARD(short, CDBEEDGetNextAppid, GetNextAppid, (short h, CDB_EED_type* c), (c))
KDW_FORWARD(short, CDBEEDGetFirstValue, GetFirstValue, (short h, CDB_EED_type* c, CDB_EED_VALUES* v), (c, v))
KDW_FORWARD(short, CDBEEDGetNextValue, GetNextValue, (short h, CDB_EED_type* c, CDB_EED_VALUES* v), (c, v))
KDW_FORWARD(short, CDBGetVariableValue, GetVariableValue, (short h, char* name, CDB_VAR_VALUE_type* v), (name, v))
#undef KDW_FORWARD

int32_t CDBGetNextEntity(short h, CDB_ENTITY* e) {
  // Moves the walk on one entity and then reads the entity it stands on. A negative id is returned
  // as it is and e is not touched.
  int32_t id = CDBNextEntity(h);
  return id < 0 ? id : CDBGetCurrentEntity(h, e);
}

int32_t CDBPackEntityId(short block, short index) { return KDW_PackEntityId(block, index); }

// The outputs come as index, then block, the reverse of the order CDBPackEntityId takes them in.
// Either pointer may be null if that half is not wanted.
short CDBUnpackEntityId(int32_t id, short* index, short* block) {
  short i, b;
  KDW_UnpackEntityId(id, &i, &b);
  if (index) *index = i;
  if (block) *block = b;
  return 0;
}

short CDBCheckEntityFiltering(short h, CDB_ENTITY* e) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  // Both answers are nonzero, as is KDW_FAIL, so the result must be compared with 15 or 240 and
  // not used as a truth value.
  return lib->CheckFiltering(e) ? 15 : 240;
}

short CDBGetFirstViewport(short h, CDB_ENTITY* e) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  // Loading must succeed before viewports are looked for. A failed load answers KDW_FAIL, while a
  // loaded drawing with no viewport to give answers KDW_NO_ENTITY, so the caller can tell them
  // apart.
  if (!lib->TriggerLoading()) return KDW_FAIL;
  return lib->GetFirstViewport(e) ? short(0) : short(KDW_NO_ENTITY);
}

short CDBGetNextViewport(short h, CDB_ENTITY* e) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  if (!lib->TriggerLoading()) return KDW_FAIL;
  return lib->GetNextViewport(e) ? short(0) : short(KDW_NO_ENTITY);
}

short CDBGetAllVariables(short h, CDB_HEADER_type* header) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  if (!lib->TriggerLoading()) return KDW_FAIL;
  if (!header) return Fail(lib, KDW_ERR_BAD_ARGUMENT);
  CDB_HEADER_type* vars = lib->GetAllVars();
  if (!vars) return KDW_FAIL;
  // The caller receives its own copy of the whole header structure; changing it does not change
  // the drawing's variables, except through pointers it may contain.
  std::memcpy(static_cast<void*>(header), vars, sizeof *header);
  return 0;
}

namespace {
// Shared tests of the two functions that take a block index. The drawing is loaded before its
// blocks are counted, and a negative count is told apart from an index out of range. The reason is
// already recorded on failure, so callers only return KDW_FAIL.
short XrefChecks(CLibDrawing* lib, short block) {
  if (!lib->TriggerLoading()) return Fail(lib, KDW_ERR_NOT_DRAWING);
  int n = lib->GetBlockTableCount();
  if (n < 0) return Fail(lib, KDW_ERR_DXF_VERSION);
  if (block < 0 || block >= n) return Fail(lib, KDW_ERR_BAD_INDEX);
  return 0;
}
}  // namespace

short CDBGetXREFPath(short h, short block, char* buffer) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  if (XrefChecks(lib, block) != 0) return KDW_FAIL;
  if (!buffer) return Fail(lib, KDW_ERR_BAD_ARGUMENT);
  // No length goes with the buffer, so the caller must provide room for the longest path the
  // drawing can give.
  lib->GetXrefPath(block, buffer);
  return 0;
}

short CDBResolveXREF(short h, short block) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  if (XrefChecks(lib, block) != 0) return KDW_FAIL;
  return lib->ResolveXREF(block) ? short(0) : Fail(lib, KDW_ERR_OPEN);
}

short CDBResolveAllXREF(short h) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  if (!lib->TriggerLoading()) return Fail(lib, KDW_ERR_NOT_DRAWING);
  if (lib->GetBlockTableCount() < 0) return Fail(lib, KDW_ERR_DXF_VERSION);
  // The count is asked anew on each pass, so blocks that resolving appends to the table are
  // visited too. A reference that cannot be resolved does not stop the loop, and the function
  // still answers 0.
  for (int b = 0; b < lib->GetBlockTableCount() && b <= 32767; ++b) lib->ResolveXREF(b);
  return 0;
}

short CDBGetShapeName(short h, short style, short shape, char* name) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  if (!name) return Fail(lib, KDW_ERR_BAD_ARGUMENT);
  // Both numbers negative means no shape at all, which is a success with an empty name. If only
  // one is negative, the drawing decides.
  if (style < 0 && shape < 0) {
    name[0] = 0;
    return 0;
  }
  return lib->GetShapeName(style, shape, name) == 0 ? short(0) : short(KDW_FAIL);
}

short CDBGetShapeNameFromEntity(short h, CDB_ENTITY* e, char* name) {
  // The handle is looked up even for a null entity, so that a bad handle is reported as such and
  // the argument error is stored on the right drawing.
  if (!e) {
    CLibDrawing* lib = Find(h);
    return lib ? Fail(lib, KDW_ERR_BAD_ARGUMENT) : short(KDW_FAIL);
  }
  // The entity must be a shape: its shape members are read without a test of its type.
  return CDBGetShapeName(h, e->shape.style, e->shape.shape_number, name);
}

short CDBGetShapeData(short h, short style, short shape, char* data) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  if (!data) return Fail(lib, KDW_ERR_BAD_ARGUMENT);
  // As in CDBGetShapeName, two negative numbers succeed with a single zero byte as the data.
  if (style < 0 && shape < 0) {
    data[0] = 0;
    return 0;
  }
  return lib->GetShapeData(style, shape, data) == 0 ? short(0) : short(KDW_FAIL);
}

short CDBGetShapeDataFromEntity(short h, CDB_ENTITY* e, char* data) {
  if (!e) {
    CLibDrawing* lib = Find(h);
    return lib ? Fail(lib, KDW_ERR_BAD_ARGUMENT) : short(KDW_FAIL);
  }
  return CDBGetShapeData(h, e->shape.style, e->shape.shape_number, data);
}

short CDBGetShapeId(short h, short* style, short* shape, char* name) {
  CLibDrawing* lib = Find(h);
  if (!lib) return KDW_FAIL;
  // All three pointers are tested together because style and shape are dereferenced in the call
  // below.
  if (!name || !style || !shape) return Fail(lib, KDW_ERR_BAD_ARGUMENT);
  return lib->GetShapeId(*style, *shape, name) == 0 ? short(0) : short(KDW_FAIL);
}

short CDBGetEntityShapeId(short h, CDB_ENTITY* e, char* name) {
  if (!e) {
    CLibDrawing* lib = Find(h);
    return lib ? Fail(lib, KDW_ERR_BAD_ARGUMENT) : short(KDW_FAIL);
  }
  // Passes the addresses of the entity's own members, so anything stored through them changes the
  // caller's entity.
  return CDBGetShapeId(h, &e->shape.style, &e->shape.shape_number, name);
}

}  // extern "C"
