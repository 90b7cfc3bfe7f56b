// The exported drawing object: what a caller opens a DWG or DXF file
// through. It picks the drawing kind by the file's version word ("AC1009"
// the R12 engine, "AC1012" the R13 engine), owns that drawing, the drawings
// of external references and the open TrueType fonts, and forwards every
// request to the drawing. Navigate walks the visible entities, descending
// into the blocks of INSERT entities.
#pragma once

#include <cstdint>
#include <vector>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/cdbrecords.h"
#include "platform/mfc/afxcoll.h"

class CShapeTable;

// How "AC1009" drawings are built and opened: the library's R12 drawing,
// unless a test stands in for it (null restores the library's own).
struct KDW_DrawingEngine {
  CBaseDrawing* (*make)(CLibDrawing* owner, int viewFlag);
  int (*openDwg)(CBaseDrawing* drawing, const char* path, CDB_OPEN_MODE mode);
  int (*openDxf)(CBaseDrawing* drawing, const char* path, CDB_OPEN_MODE mode);
};
void KDW_SetR12Engine(const KDW_DrawingEngine* engine);

class CLibDrawing {
 public:
  explicit CLibDrawing(int viewFlag = 1);
  virtual ~CLibDrawing();
  CLibDrawing(const CLibDrawing&) = delete;
  CLibDrawing& operator=(const CLibDrawing&) = delete;

  // Hooks for a caller's derived class; the library's do nothing.
  virtual void EntityCall(void* entityRecord);
  virtual void BlockCall(void* entityRecord);
  virtual void UpdateAllTables();

  int ViewFlag() const { return m_viewFlag; }
  // Kept until the object is deleted; the list grows as needed.
  void AddToDeleteList(CBaseDrawing* drawing);
  void SetError(short code) { m_error = code; }
  short GetError();
  CShapeTable* GetShapeTablePtr();
  CBaseDrawing* GetDrawing() const { return m_drawing; }

  int OpenDWGFile(const char* path, CDB_OPEN_MODE mode, const char* supportPath);
  int OpenDXFFile(const char* path, CDB_OPEN_MODE mode, const char* supportPath);
  int OpenDrawing(const char* path, const char* supportPath);

  int SetLayerFlag(short mask);
  int SetSpaceFlag(short mask);
  int ResetFlags();
  int CheckLayerFiltering(CDB_ENTITY* entity);
  int CheckSpaceFiltering(CDB_ENTITY* entity);
  int CheckFiltering(CDB_ENTITY* entity);
  // The next visible entity into record, its index as a 16-bit number; a
  // negative number at the end; -133 at an ENDBLK not entered by an INSERT.
  short Navigate(CDB_ENTITY* record);

  short GetShapeName(CDB_SHAPE_ENTITY_type* shape, char* name);
  short GetShapeName(short style, short shape, char* name);
  short GetShapeData(CDB_SHAPE_ENTITY_type* shape, char* data);
  short GetShapeData(short style, short shape, char* data);
  short GetShapeId(CDB_SHAPE_ENTITY_type* shape, char* name);
  short GetShapeId(short& style, short& shape, char* name);

  // Forwarded to the open drawing; without one they fail (0, -123 or null)
  // with the own error -405.
  int CloseDWGFile();
  int LoadDWG();
  int LoadDXF();
  int PrepareForView();
  CDB_HEADER_type*GetAllVars();
  void LoadEntities();
  CDB_STARTBLOCK_ENTITY_type*LoadBlock(int block);
  int GetLayerTableCount();
  CDB_LAYER_TBL_type*GetLayerTable(int i);
  int GetLtypeTableCount();
  CDB_LTYPE_TBL_type*GetLtypeTable(int i);
  int GetVportTableCount();
  CDB_VPORT_TBL_type*GetVportTable(int i);
  int GetStyleTableCount();
  CDB_STYLE_TBL_type*GetStyleTable(int i);
  int GetBlockTableCount();
  CDB_BLOCK_TBL*GetBlockTable(int i);
  int GetUcsTableCount();
  CDB_UCS_TBL_type*GetUcsTable(int i);
  int GetAppidTableCount();
  CDB_APPID_TBL_type*GetAppidTable(int i);
  int GetDimstyleTableCount();
  CDB_DIMSTYLE_TBL_type*GetDimstyleTable(int i);
  int GetMLineStyleTableCount();
  CDB_MLINESTYLE_TBL_type*GetMLineStyleTable(int i);
  int GetViewTableCount();
  CDB_VIEW_TBL_type*GetViewTable(int i);
  short GetFirstBlock(CDB_STARTBLOCK_ENTITY_type* block);
  short GetNextBlock(CDB_STARTBLOCK_ENTITY_type* block);
  short GetBlockAt(short number, CDB_STARTBLOCK_ENTITY_type* block);
  int32_t FirstEntity(short block);
  int32_t NextEntity();
  int32_t GetCurrentEntity(CDB_ENTITY* record);
  short EntityCount(short block);
  short GotoEntity(int32_t id);
  short GetEntity(int32_t id, CDB_ENTITY* record);
  short GetCurrentBlock(CDB_STARTBLOCK_ENTITY_type* block);
  int TriggerLoading();
  int GetFirstViewport(CDB_ENTITY* record);
  int GetNextViewport(CDB_ENTITY* record);
  char*GetFileName();
  short GetEED(CDB_ENTITY* record, CDB_EED_type* eed);
  short GetFirstAppid(CDB_EED_type* eed);
  short GetNextAppid(CDB_EED_type* eed);
  short GetFirstValue(CDB_EED_type* eed, CDB_EED_VALUES* value);
  short GetNextValue(CDB_EED_type* eed, CDB_EED_VALUES* value);
  CString&GetAcadVersion();
  short GetVariableValue(char* name, CDB_VAR_VALUE_type* value);
  int IsAnyPaperSpace();
  int ResolveXREF(int block);
  int GetXrefPath(short block, char* path);
  int LayerTableDelete(short i);
  int LineTypeTableDelete(short i);
  int StyleTableDelete(short i);
  int VportTableDelete(short i);
  int ViewTableDelete(short i);
  int UCSTableDelete(short i);
  int AppidTableDelete(short i);
  int DimStyleTableDelete(short i);
  short LayerTableAdd(CDB_LAYER_TBL_type* r);
  short LineTypeTableAdd(CDB_LTYPE_TBL_type* r);
  short StyleTableAdd(CDB_STYLE_TBL_type* r);
  short VportTableAdd(CDB_VPORT_TBL_type* r);
  short ViewTableAdd(CDB_VIEW_TBL_type* r);
  short UCSTableAdd(CDB_UCS_TBL_type* r);
  short AppidTableAdd(CDB_APPID_TBL_type* r);
  short DimStyleTableAdd(CDB_DIMSTYLE_TBL_type* r);
  short LayerTableModify(short i, CDB_LAYER_TBL_type* r);
  short LineTypeTableModify(short i, CDB_LTYPE_TBL_type* r);
  short StyleTableModify(short i, CDB_STYLE_TBL_type* r);
  short VportTableModify(short i, CDB_VPORT_TBL_type* r);
  short ViewTableModify(short i, CDB_VIEW_TBL_type* r);
  short UCSTableModify(short i, CDB_UCS_TBL_type* r);
  short AppidTableModify(short i, CDB_APPID_TBL_type* r);
  short DimStyleTableModify(short i, CDB_DIMSTYLE_TBL_type* r);
  short SetAllVariables(CDB_HEADER_type* header);
  short SaveAsDWG(const char* path);
  short SaveAsDXF(const char* path, int binary);
  short Save();
  short BlockAdd(CDB_STARTBLOCK_ENTITY_type* block);
  short BlockTableAdd(CDB_BLOCK_TBL* r);
  short BlockModify(short block, CDB_STARTBLOCK_ENTITY_type* r);
  int BlockTableModify(short i, CDB_BLOCK_TBL* r);
  short BlockDefault(CDB_STARTBLOCK_ENTITY_type* r);
  short EntityDefault(CDB_ENTITY* record, short type);
  int32_t EntityAdd(short block, CDB_ENTITY* record);
  short StreamEntities();
  short EntityModify(int32_t id, CDB_ENTITY* record);
  short EntityDelete(int32_t id);
  short EntityDeleteCurrent();
  int SetVariableValue(char* name, CDB_VAR_VALUE_type* value);

  // The TrueType fonts of the font interface (an index is a font number).
  CObArray& Fonts() { return m_fonts; }
  short m_lastFont = 0;

 private:
  template <class T>
  T NoDrawing(T result) {
    m_error = KDW_ERR_NOT_DRAWING;
    return result;
  }
  static CString& NoVersion();
  // Builds and opens a drawing of the version word; null with the own error.
  CBaseDrawing* OpenByVersion(const char* version, const char* path, CDB_OPEN_MODE mode);
  void Adopt(CBaseDrawing* drawing, const char* supportPath);
  // Whether inserting the block would enter a block the walk is already in.
  bool EntersOpenBlock(short block, int32_t insertId);

  short m_error = 0;
  int32_t m_viewFlag;
  short m_layerFilter = 0;
  short m_spaceFilter = 0;
  std::vector<CBaseDrawing*> m_deleteList;
  CObArray m_fonts;
  CBaseDrawing* m_drawing = nullptr;
};

// The drawing object registered under a handle of the C interface, the
// library's error set to 0; null (error -422) for an unknown handle.
CLibDrawing* KDW_DrawingOfHandle(short handle);
