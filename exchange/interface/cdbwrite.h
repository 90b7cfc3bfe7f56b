// The C interface's editing and saving side: table records added, changed
// and marked deleted, block definitions and entities added, header
// variables set, and drawings saved or made new from a template. Every
// function with a handle answers -123 for an unknown handle (the library's
// error -422); other failures leave their reason as the handle's error.
#pragma once

#include <cstdint>

#include "exchange/interface/cdbrecords.h"

extern "C" {

#define KDW_TABLE_EDIT_DECL(Name, Rec)                          \
  int32_t CDB##Name##TableAdd(short handle, Rec* record);       \
  int32_t CDB##Name##TableModify(short handle, short index, Rec* record); \
  int32_t CDB##Name##TableDelete(short handle, short index);
KDW_TABLE_EDIT_DECL(Layer, CDB_LAYER_TBL_type)
KDW_TABLE_EDIT_DECL(LineType, CDB_LTYPE_TBL_type)
KDW_TABLE_EDIT_DECL(Style, CDB_STYLE_TBL_type)
KDW_TABLE_EDIT_DECL(Vport, CDB_VPORT_TBL_type)
KDW_TABLE_EDIT_DECL(View, CDB_VIEW_TBL_type)
KDW_TABLE_EDIT_DECL(UCS, CDB_UCS_TBL_type)
KDW_TABLE_EDIT_DECL(Appid, CDB_APPID_TBL_type)
KDW_TABLE_EDIT_DECL(DimStyle, CDB_DIMSTYLE_TBL_type)
#undef KDW_TABLE_EDIT_DECL

short CDBBlockDefault(short handle, CDB_STARTBLOCK_ENTITY_type* block);
// The new block's number, -5 for a name the drawing holds or an anonymous
// one, -123.
short CDBBlockAdd(short handle, CDB_STARTBLOCK_ENTITY_type* block);
short CDBEntityDefault(short handle, CDB_ENTITY* record, short type);
// The entity's index in its block (-1: the entities section), -123 (an
// entity out of order leaves -425).
int32_t CDBEntityAdd(short handle, short block, CDB_ENTITY* record);
// For a caller that only adds entities and saves the drawing as DWG (an
// export of a large drawing): the entities added to the entities section
// from now on are encoded at once, not kept as objects. They are not
// handed out again (the section's navigation sees only those before),
// cannot be modified or deleted, and a DXF save is refused; the DWG saved
// holds the same bytes. 0; -123 (error -421) for a drawing that is not
// R12 or whose entities section holds anything a save would write.
short CDBStreamEntities(short handle);
short CDBEntityModify(short handle, int32_t id, CDB_ENTITY* record);
short CDBEntityDelete(short handle, int32_t id);
short CDBEntityDeleteCurrent(short handle);
// 0; -123 (error -410) for a name that is no variable.
short CDBSetVariableValue(short handle, char* name, CDB_VAR_VALUE_type* value);
short CDBSetAllVariables(short handle, CDB_HEADER_type* header);
short CDBSave(short handle);
short CDBSaveAsDWG(short handle, const char* path);
short CDBSaveAsDXF(short handle, const char* path, int binary);
// The template opened and saved at once under the new name (".dwg" in any
// case: DWG; else text DXF): the new drawing's handle, or -123 with the
// reason as the library's error.
short CDBNew(const char* templatePath, const char* newPath);
}

// These three keep C++ names (short arguments, short result).
short CDBBlockModify(short handle, short block, CDB_STARTBLOCK_ENTITY_type* record);
// Block definition `block` (below 1: the first) into the record; -123 when
// the number is not below the BLOCK table count.
short CDBBlockGet(short handle, short block, CDB_STARTBLOCK_ENTITY_type* record);
// Marks the BLOCK table record deleted (flag 128): 0, or -123.
short CDBBlockDelete(short handle, short index);
