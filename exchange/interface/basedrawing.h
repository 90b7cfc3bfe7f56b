// The abstract drawing: one object per drawing file the library opened, of
// the kind its version word chose. The base keeps what both releases share
// (last error, view flag, C-interface handle, external-reference state, the
// shape table, the support path, the order rule's two run flags, the DXF
// output) and implements the shared operations; every other operation is
// pure here and implemented by each kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exchange/interface/cdbrecords.h"
#include "platform/mfc/afxcoll.h"

class CDrawingFile;
class CLibDrawing;
class CShapeTable;

// Error codes recorded as a drawing's (or the library's) last error.
enum KDW_ErrorCode : short {
  KDW_OK = 0,
  KDW_ERR_ALREADY_OPEN = -400,
  KDW_ERR_OPEN = -401,
  KDW_ERR_READ = -402,
  KDW_ERR_RELEASE = -404,
  KDW_ERR_NOT_DRAWING = -405,
  KDW_ERR_DXF_VERSION = -408,  // "Drawing File Corrupted."
  KDW_ERR_NO_BLOCK = -411,
  KDW_ERR_NO_ENTITY = -412,
  KDW_ERR_DXF_READ = -419,
  KDW_ERR_BAD_ARGUMENT = -421,
  KDW_ERR_BAD_HANDLE = -422,
  KDW_ERR_SEQUENCE = -425,
  KDW_ERR_BAD_LAYER = -427,
  KDW_ERR_BAD_LTYPE = -428
};

// The xref table offsets, one count per table in this order.
enum KDW_XrefTable { KDW_XT_BLOCK, KDW_XT_LAYER, KDW_XT_LTYPE, KDW_XT_DIMSTYLE, KDW_XT_STYLE,
                     KDW_XT_MLINESTYLE, KDW_XT_APPID, KDW_XT_VIEW, KDW_XT_UCS, KDW_XT_VPORT, KDW_XT_COUNT };

// Entity ids: block in the high word (-1 as 0x4000), index in the low word.
int32_t KDW_PackEntityId(short block, short index);
void KDW_UnpackEntityId(int32_t id, short* index, short* block);

// The tables of the C interface, in its order.
enum KDW_TableKind {
  KDW_TK_BLOCK, KDW_TK_LAYER, KDW_TK_LTYPE, KDW_TK_STYLE, KDW_TK_VPORT,
  KDW_TK_VIEW, KDW_TK_UCS, KDW_TK_APPID, KDW_TK_DIMSTYLE, KDW_TK_MLINESTYLE
};

class CBaseDrawing {
 public:
  explicit CBaseDrawing(int viewFlag);
  virtual ~CBaseDrawing();
  CBaseDrawing(const CBaseDrawing&) = delete;
  CBaseDrawing& operator=(const CBaseDrawing&) = delete;

  virtual int CloseDWGFile() = 0;
  virtual int LoadDWG() = 0;
  virtual int LoadDXF() = 0;
  virtual int PrepareForView() = 0;
  virtual CDB_HEADER_type* GetAllVars() = 0;
  virtual void LoadEntities() = 0;
  virtual CDB_STARTBLOCK_ENTITY_type* LoadBlock(int block) = 0;
  // The index of the first record of the table (KDW_TableKind) whose name
  // is exactly `name`, records marked deleted passed over: -1 when there is
  // none, -2 when the drawing keeps no name index (the caller scans).
  virtual int FindTableRecord(int /*kind*/, const char* /*name*/) { return -2; }
  virtual int GetLayerTableCount() = 0;
  virtual CDB_LAYER_TBL_type* GetLayerTable(int i) = 0;
  virtual int GetLtypeTableCount() = 0;
  virtual CDB_LTYPE_TBL_type* GetLtypeTable(int i) = 0;
  virtual int GetVportTableCount() = 0;
  virtual CDB_VPORT_TBL_type* GetVportTable(int i) = 0;
  virtual int GetStyleTableCount() = 0;
  virtual CDB_STYLE_TBL_type* GetStyleTable(int i) = 0;
  virtual int GetBlockTableCount() = 0;
  virtual CDB_BLOCK_TBL* GetBlockTable(int i) = 0;
  virtual int GetUcsTableCount() = 0;
  virtual CDB_UCS_TBL_type* GetUcsTable(int i) = 0;
  virtual int GetAppidTableCount() = 0;
  virtual CDB_APPID_TBL_type* GetAppidTable(int i) = 0;
  virtual int GetDimstyleTableCount() = 0;
  virtual CDB_DIMSTYLE_TBL_type* GetDimstyleTable(int i) = 0;
  virtual int GetMLineStyleTableCount() = 0;
  virtual CDB_MLINESTYLE_TBL_type* GetMLineStyleTable(int i) = 0;
  virtual int GetViewTableCount() = 0;
  virtual CDB_VIEW_TBL_type* GetViewTable(int i) = 0;
  virtual short GetFirstBlock(CDB_STARTBLOCK_ENTITY_type* block) = 0;
  virtual short GetNextBlock(CDB_STARTBLOCK_ENTITY_type* block) = 0;
  // The block definition with the number (below 1: the first), the block
  // cursor left on it as GetFirstBlock and `number` GetNextBlock calls
  // leave it: 0, or -123 when a step answers -123. This walks; a drawing
  // that can reach a block by its number answers at once.
  virtual short GetBlockAt(short number, CDB_STARTBLOCK_ENTITY_type* block);
  virtual int32_t FirstEntity(short block) = 0;
  virtual int32_t NextEntity() = 0;
  virtual int32_t GetCurrentEntity(CDB_ENTITY* record) = 0;
  virtual short EntityCount(short block) = 0;
  virtual short GotoEntity(int32_t id) = 0;
  virtual short GetEntity(int32_t id, CDB_ENTITY* record) = 0;
  virtual short GetCurrentBlock(CDB_STARTBLOCK_ENTITY_type* block) = 0;
  virtual int TriggerLoading() = 0;
  virtual int GetFirstViewport(CDB_ENTITY* record) = 0;
  virtual int GetNextViewport(CDB_ENTITY* record) = 0;
  virtual char* GetFileName() = 0;
  virtual short GetEED(CDB_ENTITY* record, CDB_EED_type* eed) = 0;
  virtual short GetFirstAppid(CDB_EED_type* eed) = 0;
  virtual short GetNextAppid(CDB_EED_type* eed) = 0;
  virtual short GetFirstValue(CDB_EED_type* eed, CDB_EED_VALUES* value) = 0;
  virtual short GetNextValue(CDB_EED_type* eed, CDB_EED_VALUES* value) = 0;
  virtual CString& GetAcadVersion() = 0;
  virtual short GetVariableValue(char* name, CDB_VAR_VALUE_type* value) = 0;
  virtual int IsAnyPaperSpace() = 0;
  virtual int ResolveXREF(int block) = 0;
  virtual int GetXrefPath(short block, char* path) = 0;
  virtual int LayerTableDelete(short i) = 0;
  virtual int LineTypeTableDelete(short i) = 0;
  virtual int StyleTableDelete(short i) = 0;
  virtual int VportTableDelete(short i) = 0;
  virtual int ViewTableDelete(short i) = 0;
  virtual int UCSTableDelete(short i) = 0;
  virtual int AppidTableDelete(short i) = 0;
  virtual int DimStyleTableDelete(short i) = 0;
  virtual short LayerTableAdd(CDB_LAYER_TBL_type* r) = 0;
  virtual short LineTypeTableAdd(CDB_LTYPE_TBL_type* r) = 0;
  virtual short StyleTableAdd(CDB_STYLE_TBL_type* r) = 0;
  virtual short VportTableAdd(CDB_VPORT_TBL_type* r) = 0;
  virtual short ViewTableAdd(CDB_VIEW_TBL_type* r) = 0;
  virtual short UCSTableAdd(CDB_UCS_TBL_type* r) = 0;
  virtual short AppidTableAdd(CDB_APPID_TBL_type* r) = 0;
  virtual short DimStyleTableAdd(CDB_DIMSTYLE_TBL_type* r) = 0;
  virtual short LayerTableModify(short i, CDB_LAYER_TBL_type* r) = 0;
  virtual short LineTypeTableModify(short i, CDB_LTYPE_TBL_type* r) = 0;
  virtual short StyleTableModify(short i, CDB_STYLE_TBL_type* r) = 0;
  virtual short VportTableModify(short i, CDB_VPORT_TBL_type* r) = 0;
  virtual short ViewTableModify(short i, CDB_VIEW_TBL_type* r) = 0;
  virtual short UCSTableModify(short i, CDB_UCS_TBL_type* r) = 0;
  virtual short AppidTableModify(short i, CDB_APPID_TBL_type* r) = 0;
  virtual short DimStyleTableModify(short i, CDB_DIMSTYLE_TBL_type* r) = 0;
  virtual short SetAllVariables(CDB_HEADER_type* header) = 0;
  virtual short SaveAsDWG(const char* path) = 0;
  virtual short SaveAsDXF(const char* path, int binary) = 0;
  virtual short Save() = 0;
  virtual short BlockAdd(CDB_STARTBLOCK_ENTITY_type* block) = 0;
  virtual short BlockTableAdd(CDB_BLOCK_TBL* r) = 0;
  virtual short BlockModify(short block, CDB_STARTBLOCK_ENTITY_type* r) = 0;
  virtual int BlockTableModify(short i, CDB_BLOCK_TBL* r) = 0;
  virtual short BlockDefault(CDB_STARTBLOCK_ENTITY_type* r) = 0;
  // Clears the record and fills the defaults of the type; always 0.
  virtual short EntityDefault(CDB_ENTITY* record, short type);
  virtual int32_t EntityAdd(short block, CDB_ENTITY* record) = 0;
  // Entities added to the entities section from now on only go to a DWG
  // save (the R12 drawing's): 0, or -123 where the drawing cannot.
  virtual short StreamEntities();
  virtual short EntityModify(int32_t id, CDB_ENTITY* record) = 0;
  virtual short EntityDelete(int32_t id) = 0;
  virtual short EntityDeleteCurrent() = 0;
  virtual int SetVariableValue(char* name, CDB_VAR_VALUE_type* value) = 0;

  void SetError(short code) { m_lastError = code; }
  short GetError() const { return m_lastError; }
  int ViewFlag() const { return m_viewFlag; }
  void SetXrefFlag(int flag) { m_xrefFlag = flag; }
  int GetXrefFlag() const { return m_xrefFlag; }
  void SetHandle(short handle) { m_handle = handle; }
  short GetHandle() const { return m_handle; }
  CDrawingFile* GetDrawingFile() const { return m_drawingFile; }
  void SetDrawingFile(CDrawingFile* file) { m_drawingFile = file; }
  CLibDrawing* GetOwner() const { return m_owner; }
  int32_t* GetXrefOffsets() const { return m_xrefOffsets; }
  CShapeTable* GetShapeTable() const { return m_shapeTable; }
  // Closes the control-shape file and deletes the shape table.
  void ReleaseShapeTable();
  // The font file (and its big font, when given) read by the shape table as
  // a new font, or in place of the font at the index: 1, or 0 when it is
  // found nowhere (a failed reload leaves an empty font at the index).
  int LoadShapeFile(const char* file, const char* bigFont);
  int ReloadShapeFile(const char* file, short index, const char* bigFont);
  const char* GetSupportPath() const { return m_supportPath; }
  // A heap copy of the text (null for null) replaces the support path.
  void SetSupportPath(const char* path);
  int GetBinaryDxf() const { return m_binaryDxf; }
  void SetBinaryDxf(int binary) { m_binaryDxf = binary; }
  // Binary DXF of R13 and later gives every group code two bytes; R12's
  // form has one byte, or 255 and two bytes. The R13 drawing sets it.
  int GetWideDxfCodes() const { return m_wideDxfCodes; }
  void SetWideDxfCodes(int wide) { m_wideDxfCodes = wide; }
  int InsertRunOpen() const { return m_insertRun; }
  int PolylineRunOpen() const { return m_polylineRun; }

  // Shape lookups: 0, or -123 when the shape table cannot answer (also
  // while the drawing has no shape table); the last error is left alone.
  short GetShapeName(CDB_SHAPE_ENTITY_type* shape, char* name);
  short GetShapeName(short style, short shape, char* name);
  short GetShapeData(CDB_SHAPE_ENTITY_type* shape, char* data);
  short GetShapeData(short style, short shape, char* data);
  short GetShapeId(CDB_SHAPE_ENTITY_type* shape, char* name);
  short GetShapeId(short& style, short& shape, char* name);

  // The order rule of attribute and vertex runs: 0, or -123.
  short CheckEntitySequence(CDB_ENTITY* record);

  // DXF group output in the drawing's form (the binary-DXF flag).
  int FormatDxfReal(double value, char* out);
  int FormatDxfShort(short value, char* out);
  int FormatDxfLong(int32_t value, char* out);
  int WriteDxfGroup(short code, const char* value, short length);
  // The groups that formatting and WriteDxfGroup give, in one step: a text
  // of `length` bytes (binary: with its zero, whatever its length), a
  // 16-bit value, a real.
  int WriteDxfText(short code, const char* text, size_t length);
  int WriteDxfShortGroup(short code, short value);
  int WriteDxfRealGroup(short code, double value);
  int WriteDxfPoint3(double x, double y, double z, short code);
  int WriteDxfPoint2(double x, double y, short code);

 protected:
  short m_lastError = 0;
  CDrawingFile* m_drawingFile = nullptr;
  int32_t m_binaryDxf = 0;
  int32_t m_wideDxfCodes = 0;
  int32_t m_viewFlag;
  short m_handle = 0;
  int32_t m_xrefFlag = 0;
  int32_t* m_xrefOffsets;
  CLibDrawing* m_owner = nullptr;
  CShapeTable* m_shapeTable = nullptr;
  char* m_supportPath = nullptr;
  int32_t m_insertRun = 0;
  int32_t m_polylineRun = 0;
};

// A new heap copy of the text (delete[]); null for null.
char* KDW_StrDup(const char* text);

// The library's own last error, which calls that reach no drawing record
// (an unknown handle, the Default functions) set.
void KDW_SetLastError(short code);
short KDW_GetLastError();
// What a reader knows beyond its error code (the table a misplaced record
// stood in): kept with the code it explains, cleared by every new open.
void KDW_SetErrorDetail(short code, const char* text);
// The detail of that code, or null when the last one explains another.
const char* KDW_GetErrorDetail(short code);
