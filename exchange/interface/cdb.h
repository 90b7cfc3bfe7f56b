// The C interface of the exchange library: plain names, C linkage.
#pragma once

#include "exchange/interface/cdbrecords.h"

extern "C" {

// Each clears the record, names it from its own counter into one 256-byte
// buffer that all eight share (valid until the next Default call), sets the
// library's last error to 0 and fills the defaults of a new entry; 0. The
// texts and arrays a default allocates are the caller's to use; the library
// releases them when it is unloaded.
short CDBLayerTableDefault(CDB_LAYER_TBL_type* record);
short CDBLineTypeTableDefault(CDB_LTYPE_TBL_type* record);
short CDBStyleTableDefault(CDB_STYLE_TBL_type* record);
short CDBAppidTableDefault(CDB_APPID_TBL_type* record);
short CDBVportTableDefault(CDB_VPORT_TBL_type* record);
short CDBDimStyleTableDefault(CDB_DIMSTYLE_TBL_type* record);
short CDBViewTableDefault(CDB_VIEW_TBL_type* record);
short CDBUCSTableDefault(CDB_UCS_TBL_type* record);

// ---- Reading (cdb.cpp). A handle names an open drawing (0 to 255); -123
// is a failure, whose reason CDBGetReadErrorNumber gives: the handle's, or
// for any other number the library's own (-422 when that is 0).
short CDBStartFileReading(const char* path, const char* supportPath);
short CDBEndOperation(short handle);
short CDBGetDrawingFileInfo(const char* path, CDB_FILE_INFO_type* info);
// The buffer holds 100 bytes: the name the drawing keeps and its zero.
short CDBGetDrawingFileName(short handle, char* buffer);
short CDBGetAutoCADVersion(short handle);
short CDBGetReadErrorNumber(short handle);
// A text that does not fit in size bytes is cut and terminated.
short CDBGetReadErrorMessage(short code, char* buffer, short size);
short CDBGetReadError(short handle, char* buffer, short size);
short CDBGetErrorNumber(short handle);
short CDBGetErrorMessage(short code, char* buffer, short size);
short CDBGetError(short handle, char* buffer, short size);

#define KDW_TABLE_DECL(Name, Rec)                        \
  short CDB##Name##TableCount(short handle);             \
  short CDB##Name##TableGet(short handle, short i, Rec* record); \
  short CDB##Name##TableFind(short handle, const char* name);
KDW_TABLE_DECL(Block, CDB_BLOCK_TBL)
KDW_TABLE_DECL(Layer, CDB_LAYER_TBL_type)
KDW_TABLE_DECL(LineType, CDB_LTYPE_TBL_type)
KDW_TABLE_DECL(Style, CDB_STYLE_TBL_type)
KDW_TABLE_DECL(Vport, CDB_VPORT_TBL_type)
KDW_TABLE_DECL(View, CDB_VIEW_TBL_type)
KDW_TABLE_DECL(UCS, CDB_UCS_TBL_type)
KDW_TABLE_DECL(Appid, CDB_APPID_TBL_type)
KDW_TABLE_DECL(DimStyle, CDB_DIMSTYLE_TBL_type)
KDW_TABLE_DECL(MLineStyle, CDB_MLINESTYLE_TBL_type)
#undef KDW_TABLE_DECL

short CDBGetFirstBlock(short handle, CDB_STARTBLOCK_ENTITY_type* block);
short CDBGetNextBlock(short handle, CDB_STARTBLOCK_ENTITY_type* block);
short CDBGetCurrentBlock(short handle, CDB_STARTBLOCK_ENTITY_type* block);
short CDBEntityCount(short handle, short block);
int32_t CDBFirstEntity(short handle, short block);
int32_t CDBGetCurrentEntity(short handle, CDB_ENTITY* record);
int32_t CDBNextEntity(short handle);
int32_t CDBGetNextEntity(short handle, CDB_ENTITY* record);
short CDBGetEntity(short handle, int32_t id, CDB_ENTITY* record);
short CDBGotoEntity(short handle, int32_t id);
int32_t CDBPackEntityId(short block, short index);
short CDBUnpackEntityId(int32_t id, short* index, short* block);
short CDBNavigate(short handle, CDB_ENTITY* record);
short CDBLayerFilter(short handle, short mask);
short CDBSpaceFilter(short handle, short mask);
short CDBResetFilter(short handle);
short CDBCheckEntityFiltering(short handle, CDB_ENTITY* record);
short CDBGetEED(short handle, CDB_ENTITY* record, CDB_EED_type* eed);
short CDBEEDGetFirstAppid(short handle, CDB_EED_type* eed);
short CDBEEDGetNextAppid(short handle, CDB_EED_type* eed);
short CDBEEDGetFirstValue(short handle, CDB_EED_type* eed, CDB_EED_VALUES* value);
short CDBEEDGetNextValue(short handle, CDB_EED_type* eed, CDB_EED_VALUES* value);
short CDBGetFirstViewport(short handle, CDB_ENTITY* record);
short CDBGetNextViewport(short handle, CDB_ENTITY* record);
short CDBGetAllVariables(short handle, CDB_HEADER_type* header);
short CDBGetVariableValue(short handle, char* name, CDB_VAR_VALUE_type* value);
short CDBGetXREFPath(short handle, short block, char* buffer);
short CDBResolveXREF(short handle, short block);
short CDBResolveAllXREF(short handle);
// A shape's name buffer and data buffer hold its whole definition (at most
// 65,536 bytes): the name and its zero; the bytes behind the name, zero
// bytes included, and a zero after them.
short CDBGetShapeNameFromEntity(short handle, CDB_ENTITY* record, char* name);
short CDBGetShapeName(short handle, short style, short shape, char* name);
short CDBGetShapeDataFromEntity(short handle, CDB_ENTITY* record, char* data);
short CDBGetShapeData(short handle, short style, short shape, char* data);
short CDBGetEntityShapeId(short handle, CDB_ENTITY* record, char* name);
short CDBGetShapeId(short handle, short* style, short* shape, char* name);
}
