/* The exports only the older build of the engine has (libkadrix40r14.so).
 *
 * The older build reads DWG R12 to R14 and DXF and writes DWG R13, R14 and
 * DXF; it has no R2000 and no layouts. Beside the functions of kadrix40.h
 * that both builds share, it gives the table searches by name, its own
 * version query and the entity-id packing, and names two exports otherwise:
 * CDBSaveAsDWG is CDBSaveAs, CDBBlockAdd is CDBAddBlock. It lacks the
 * record-by-handle calls, the layout table, the R2000 saves, the version
 * text and table-index queries, and the vertex and attribute changes. */
#ifndef ENGINE_API_KADRIX40R14_H
#define ENGINE_API_KADRIX40R14_H

#include <stdint.h>

#include "engine/api/kadrix40.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The drawing's version code: 1 ASCII DXF, 2 binary DXF, 12, 13, 14 the DWG
 * releases, -1 unknown. */
RWE_EXPORT int32_t CDBGetAutoCADVersion(int32_t drawing);

/* The index of the first record of the name (case ignored), -1 with the
 * last error -414 when none has it. */
RWE_EXPORT int32_t CDBLayerTableFind(int32_t drawing, const char* name);
RWE_EXPORT int32_t CDBLtypeTableFind(int32_t drawing, const char* name);
RWE_EXPORT int32_t CDBStyleTableFind(int32_t drawing, const char* name);
RWE_EXPORT int32_t CDBUcsTableFind(int32_t drawing, const char* name);
RWE_EXPORT int32_t CDBAppidTableFind(int32_t drawing, const char* name);
RWE_EXPORT int32_t CDBDimStyleTableFind(int32_t drawing, const char* name);
RWE_EXPORT int32_t CDBVportTableFind(int32_t drawing, const char* name);
RWE_EXPORT int32_t CDBViewTableFind(int32_t drawing, const char* name);
RWE_EXPORT int32_t CDBMlineTableFind(int32_t drawing, const char* name);

/* An entity id: the index in bits 63-48, the handle in bits 47-0; a
 * negative index (or no handle) gives -1. */
RWE_EXPORT int64_t PackEntityId(int32_t index, const RWE_HANDLE* handle);
RWE_EXPORT int32_t UnpackEntityId(int64_t id, RWE_HANDLE* handle, int32_t* index);

RWE_EXPORT int32_t CDBSaveAsDWG(int32_t drawing, const char* path);
RWE_EXPORT int32_t CDBBlockAdd(int32_t drawing, RWE_BLOCK_TBL* rec);

#ifdef __cplusplus
}
#endif

#endif /* ENGINE_API_KADRIX40R14_H */
