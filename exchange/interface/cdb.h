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
}
