// Table records to and from their interface records, and the add and
// modify workers of the tables behind the CDB...TableAdd and
// CDB...TableModify exports.
//
// Add: a record needs a name not yet in the table (case ignored), else
// -434 or -433; it gets a new handle. Modify: the record is found by the
// handle the interface record points to (-421 for none, -414 when absent)
// and keeps that handle; its new name must not belong to another record
// (-433). Both copy every text and array the caller hands in. A refused
// add leaves the table as it was, a refused modify the record.
#pragma once

#include <cstdint>

#include "engine/api/rwe_records.h"

class CRweLayerTable;
class CRweLtypeTable;
class CRweStyleTable;
class CRweUcsTable;
class CRweAppidTable;
class CRweDimStyleTable;
class CRweMlineStyleTable;
class CRweVportTable;
class CRweViewTable;
class CRweLayoutTable;
class CRweLayerRecord;
class CRweLtypeRecord;
class CRweStyleRecord;
class CRweUcsRecord;
class CRweAppidRecord;
class CRweDimStyleRecord;
class CRweMlineStyle;
class CRweVportRecord;
class CRweViewRecord;
class CRweLayout;

// Copy-out: the interface record points into the model record.
int32_t RWE_RecordToApi(CRweLayerRecord& m, RWE_LAYER_TBL* r);
int32_t RWE_RecordToApi(CRweLtypeRecord& m, RWE_LTYPE_TBL* r);
int32_t RWE_RecordToApi(CRweStyleRecord& m, RWE_STYLE_TBL* r);
int32_t RWE_RecordToApi(CRweUcsRecord& m, RWE_UCS_TBL* r);
int32_t RWE_RecordToApi(CRweAppidRecord& m, RWE_APPID_TBL* r);
int32_t RWE_RecordToApi(CRweDimStyleRecord& m, RWE_DIMSTYLE_TBL* r);
int32_t RWE_RecordToApi(CRweMlineStyle& m, RWE_MLINE_TBL* r);
int32_t RWE_RecordToApi(CRweVportRecord& m, RWE_VPORT_TBL* r);
int32_t RWE_RecordToApi(CRweViewRecord& m, RWE_VIEW_TBL* r);
int32_t RWE_RecordToApi(CRweLayout& m, RWE_LAYOUT_TBL* r);

