/* The C interface of the drawing read/write engine (libkadrix40.so).
 *
 * A caller opens a drawing (CDBStartFileReading or CDBNew), receives its
 * drawing number (0 to 99) and passes it to the later calls. Unless said
 * otherwise a function returns 0 on success and -1 on failure, with the
 * reason in the last error (CDBGetLastError, texts by CDBGetLastErrorMsg).
 * Handles are 64-bit values passed by pointer; records are owned by the
 * caller and are copied by the engine: it keeps no pointer a caller hands it.
 * The engine is single-threaded; only CDBAbortRead may come from another
 * thread.
 *
 * On a 64-bit build the records keep their field order and types; pointers
 * and handles have their native size, so byte offsets differ from a 32-bit
 * build. */
#ifndef ENGINE_API_KADRIX40_H
#define ENGINE_API_KADRIX40_H

#include <stdint.h>

#include "engine/api/rwe_records.h"

#if defined(__GNUC__)
#define RWE_EXPORT __attribute__((visibility("default")))
#else
#define RWE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Progress while reading: called every step with the objects read and the
 * expected total; the answer is not looked at. */
typedef int32_t (*RWE_PROGRESS_CALLBACK)(uint32_t objectsRead, uint32_t expectedTotal);
/* A skippable read problem: non-zero stops the read. */
typedef int32_t (*RWE_ERROR_CALLBACK)(int32_t code);

/* Errors and state. Texts always end with a zero byte within the buffer. */
RWE_EXPORT int32_t CDBGetLastError(void);
RWE_EXPORT int32_t CDBGetLastErrorMsg(char* text, int16_t size);
RWE_EXPORT int32_t CDBGetError(int32_t drawing, char* text, int16_t size);
RWE_EXPORT int32_t CDBGetErrorNumber(int32_t drawing);
RWE_EXPORT int32_t CDBGetErrorMessage(int16_t code, char* text, int16_t size);
RWE_EXPORT int32_t CDBSetProgressCallback(RWE_PROGRESS_CALLBACK callback);
RWE_EXPORT int32_t CDBSetErrorCallback(RWE_ERROR_CALLBACK callback);
RWE_EXPORT int32_t CDBAbortRead(void);

/* Opening, saving and ending a drawing. */
RWE_EXPORT int32_t CDBStartFileReading(const char* path);
RWE_EXPORT int32_t CDBNew(const char* path, int16_t version);
RWE_EXPORT int32_t CDBSave(int32_t drawing);
RWE_EXPORT int32_t CDBSaveAs(int32_t drawing, const char* path);
RWE_EXPORT int32_t CDBSaveAs14(int32_t drawing, const char* path);
RWE_EXPORT int32_t CDBSaveAs15(int32_t drawing, const char* path);
RWE_EXPORT int32_t CDBSaveAsDxf(int32_t drawing, const char* path, int32_t version);
RWE_EXPORT int32_t CDBSaveAsDxf13(int32_t drawing, const char* path, int32_t binary);
RWE_EXPORT int32_t CDBSaveAsDxf14(int32_t drawing, const char* path, int32_t binary);
RWE_EXPORT int32_t CDBSaveAsDxf15(int32_t drawing, const char* path, int32_t binary);
RWE_EXPORT int32_t CDBEndOperation(int32_t drawing);

/* Drawing information. */
RWE_EXPORT int32_t CDBGetDrawingVersion(int32_t drawing, char* text);
RWE_EXPORT int32_t CDBGetAllVariables(int32_t drawing, RWE_HEADER* header);
RWE_EXPORT int32_t CDBSetAllVariables(int32_t drawing, RWE_HEADER* header);
RWE_EXPORT int32_t CDBGetTableIndex(int32_t drawing, RWE_HANDLE* handle);

/* Table counts: the count itself, -1 for an unknown drawing. */
RWE_EXPORT int32_t CDBBlockTableCount(int32_t drawing);
RWE_EXPORT int32_t CDBLayerTableCount(int32_t drawing);
RWE_EXPORT int32_t CDBLineTypeTableCount(int32_t drawing);
RWE_EXPORT int32_t CDBStyleTableCount(int32_t drawing);
RWE_EXPORT int32_t CDBVportTableCount(int32_t drawing);
RWE_EXPORT int32_t CDBViewTableCount(int32_t drawing);
RWE_EXPORT int32_t CDBUCSTableCount(int32_t drawing);
RWE_EXPORT int32_t CDBAppidTableCount(int32_t drawing);
RWE_EXPORT int32_t CDBDimStyleTableCount(int32_t drawing);
RWE_EXPORT int32_t CDBMLineStyleTableCount(int32_t drawing);
RWE_EXPORT int32_t CDBLayOutTableCount(int32_t drawing);

/* Table records by index. */
RWE_EXPORT int32_t CDBBlockTableGet(int32_t drawing, int32_t index, RWE_BLOCK_ENTRY* rec);
RWE_EXPORT int32_t CDBLayerTableGet(int32_t drawing, int32_t index, RWE_LAYER_TBL* rec);
RWE_EXPORT int32_t CDBLtypeTableGet(int32_t drawing, int32_t index, RWE_LTYPE_TBL* rec);
RWE_EXPORT int32_t CDBStyleTableGet(int32_t drawing, int32_t index, RWE_STYLE_TBL* rec);
RWE_EXPORT int32_t CDBUcsTableGet(int32_t drawing, int32_t index, RWE_UCS_TBL* rec);
RWE_EXPORT int32_t CDBAppidTableGet(int32_t drawing, int32_t index, RWE_APPID_TBL* rec);
RWE_EXPORT int32_t CDBDimStyleTableGet(int32_t drawing, int32_t index, RWE_DIMSTYLE_TBL* rec);
RWE_EXPORT int32_t CDBVportTableGet(int32_t drawing, int32_t index, RWE_VPORT_TBL* rec);
RWE_EXPORT int32_t CDBViewTableGet(int32_t drawing, int32_t index, RWE_VIEW_TBL* rec);
RWE_EXPORT int32_t CDBMlineTableGet(int32_t drawing, int32_t index, RWE_MLINE_TBL* rec);
RWE_EXPORT int32_t CDBLayOutTableGet(int32_t drawing, int32_t index, RWE_LAYOUT_TBL* rec);

/* Table records by handle. */
RWE_EXPORT int32_t CDBGetBlockTable(int32_t drawing, RWE_HANDLE* handle, RWE_BLOCK_ENTRY* rec);
RWE_EXPORT int32_t CDBGetLayerTable(int32_t drawing, RWE_HANDLE* handle, RWE_LAYER_TBL* rec);
RWE_EXPORT int32_t CDBGetLtypeTable(int32_t drawing, RWE_HANDLE* handle, RWE_LTYPE_TBL* rec);
RWE_EXPORT int32_t CDBGetStyleTable(int32_t drawing, RWE_HANDLE* handle, RWE_STYLE_TBL* rec);
RWE_EXPORT int32_t CDBGetUcsTable(int32_t drawing, RWE_HANDLE* handle, RWE_UCS_TBL* rec);
RWE_EXPORT int32_t CDBGetAppidTable(int32_t drawing, RWE_HANDLE* handle, RWE_APPID_TBL* rec);
RWE_EXPORT int32_t CDBGetDimStyleTable(int32_t drawing, RWE_HANDLE* handle, RWE_DIMSTYLE_TBL* rec);
RWE_EXPORT int32_t CDBGetMlineTable(int32_t drawing, RWE_HANDLE* handle, RWE_MLINE_TBL* rec);
RWE_EXPORT int32_t CDBGetVportTable(int32_t drawing, RWE_HANDLE* handle, RWE_VPORT_TBL* rec);
RWE_EXPORT int32_t CDBGetViewTable(int32_t drawing, RWE_HANDLE* handle, RWE_VIEW_TBL* rec);

/* Adding table records and blocks. */
RWE_EXPORT int32_t CDBAddBlock(int32_t drawing, RWE_BLOCK_TBL* rec);
RWE_EXPORT int32_t CDBLayerTableAdd(int32_t drawing, RWE_LAYER_TBL* rec);
RWE_EXPORT int32_t CDBLtypeTableAdd(int32_t drawing, RWE_LTYPE_TBL* rec);
RWE_EXPORT int32_t CDBStyleTableAdd(int32_t drawing, RWE_STYLE_TBL* rec);
RWE_EXPORT int32_t CDBUcsTableAdd(int32_t drawing, RWE_UCS_TBL* rec);
RWE_EXPORT int32_t CDBAppidTableAdd(int32_t drawing, RWE_APPID_TBL* rec);
RWE_EXPORT int32_t CDBDimStyleTableAdd(int32_t drawing, RWE_DIMSTYLE_TBL* rec);
RWE_EXPORT int32_t CDBVportTableAdd(int32_t drawing, RWE_VPORT_TBL* rec);
RWE_EXPORT int32_t CDBViewTableAdd(int32_t drawing, RWE_VIEW_TBL* rec);
RWE_EXPORT int32_t CDBMlineTableAdd(int32_t drawing, RWE_MLINE_TBL* rec);

/* Changing table records (found by name). */
RWE_EXPORT int32_t CDBLayerTableModify(int32_t drawing, RWE_LAYER_TBL* rec);
RWE_EXPORT int32_t CDBLtypeTableModify(int32_t drawing, RWE_LTYPE_TBL* rec);
RWE_EXPORT int32_t CDBStyleTableModify(int32_t drawing, RWE_STYLE_TBL* rec);
RWE_EXPORT int32_t CDBUcsTableModify(int32_t drawing, RWE_UCS_TBL* rec);
RWE_EXPORT int32_t CDBAppidTableModify(int32_t drawing, RWE_APPID_TBL* rec);
RWE_EXPORT int32_t CDBDimStyleTableModify(int32_t drawing, RWE_DIMSTYLE_TBL* rec);
RWE_EXPORT int32_t CDBVportTableModify(int32_t drawing, RWE_VPORT_TBL* rec);
RWE_EXPORT int32_t CDBViewTableModify(int32_t drawing, RWE_VIEW_TBL* rec);
RWE_EXPORT int32_t CDBMlineTableModify(int32_t drawing, RWE_MLINE_TBL* rec);

/* Default records (no drawing argument; names of the records are held in
 * one buffer that the next default call overwrites; texts they allocate
 * belong to the caller). */
RWE_EXPORT int32_t CDBBlockTableDefault(RWE_BLOCK_TBL* rec);
RWE_EXPORT int32_t CDBLayerTableDefault(RWE_LAYER_TBL* rec);
RWE_EXPORT int32_t CDBLtypeTableDefault(RWE_LTYPE_TBL* rec);
RWE_EXPORT int32_t CDBStyleTableDefault(RWE_STYLE_TBL* rec);
RWE_EXPORT int32_t CDBAppidTableDefault(RWE_APPID_TBL* rec);
RWE_EXPORT int32_t CDBVportTableDefault(RWE_VPORT_TBL* rec);
RWE_EXPORT int32_t CDBDimStyleTableDefault(RWE_DIMSTYLE_TBL* rec);
RWE_EXPORT int32_t CDBViewTableDefault(RWE_VIEW_TBL* rec);
RWE_EXPORT int32_t CDBUCSTableDefault(RWE_UCS_TBL* rec);
RWE_EXPORT int32_t CDBMlineTableDefault(RWE_MLINE_TBL* rec);

/* Blocks. */
RWE_EXPORT int32_t CDBBlockTableFind(int32_t drawing, const char* name, int32_t* index);
RWE_EXPORT int32_t CDBBlockTableFindHandle(int32_t drawing, const char* name, RWE_HANDLE** handle);
RWE_EXPORT int32_t CDBGetFirstBlock(int32_t drawing, RWE_BLOCK_TBL* rec);
RWE_EXPORT int32_t CDBGetNextBlock(int32_t drawing, RWE_BLOCK_TBL* rec);
RWE_EXPORT int32_t CDBGetCurrentBlock(int32_t drawing, RWE_BLOCK_TBL* rec);

/* Entities. */
RWE_EXPORT int32_t CDBEntityCount(int32_t drawing, RWE_HANDLE* block, int32_t* count);
RWE_EXPORT int32_t CDBFirstEntity(int32_t drawing, RWE_HANDLE* block, RWE_HANDLE** handle);
RWE_EXPORT int32_t CDBNextEntity(int32_t drawing, RWE_HANDLE** handle);
RWE_EXPORT int32_t CDBGetCurrentEntity(int32_t drawing, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBGetNextEntity(int32_t drawing, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBGetEntity(int32_t drawing, RWE_HANDLE* handle, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBGotoEntity(int32_t drawing, RWE_HANDLE* handle);
RWE_EXPORT int32_t CDBGetFirstAttrib(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBGetNextAttrib(int32_t drawing, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBGetFirstVertex(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBGetNextVertex(int32_t drawing, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBEntityDefault(int32_t drawing, RWE_ENTITY* rec, int32_t type);
RWE_EXPORT int32_t CDBEntityAdd(int32_t drawing, RWE_HANDLE* block, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBEntityModify(int32_t drawing, RWE_HANDLE* block, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBAddVertex(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBAddAttrib(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBVertexModify(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBAttribModify(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec);
RWE_EXPORT int32_t CDBEntityDelete(int32_t drawing, RWE_HANDLE* block, RWE_HANDLE* entity);
RWE_EXPORT int32_t CDBAttribDelete(int32_t drawing, RWE_HANDLE* owner, RWE_HANDLE* attrib);

/* Extended data of the current entity. */
RWE_EXPORT int32_t CDBGetFirstEedAppid(int32_t drawing, RWE_EED* item);
RWE_EXPORT int32_t CDBGetNextEedAppid(int32_t drawing, RWE_EED* item);
RWE_EXPORT int32_t CDBSetCurrentEedAppid(int32_t drawing, RWE_EED* item);
RWE_EXPORT int32_t CDBGetFirstEedData(int32_t drawing, RWE_EED* item);
RWE_EXPORT int32_t CDBGetNextEedData(int32_t drawing, RWE_EED* item);
RWE_EXPORT int32_t CDBAddEedAppid(int32_t drawing, RWE_EED* app, RWE_EED* data);
RWE_EXPORT int32_t CDBAddEedData(int32_t drawing, RWE_EED* item);

#ifdef __cplusplus
}
#endif

#endif /* ENGINE_API_KADRIX40_H */
