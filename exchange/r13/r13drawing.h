// The R13 drawing ("AC1012") and its per-block objects.
//
// Until the R13 reader and writer arrive, the drawing refuses every file:
// OpenDWG answers -404 (a release the library does not read) and OpenDXF
// -405, so that CLibDrawing goes on to the R12 reader; every operation of a
// drawing that never opened fails with -405. The block objects (block list,
// block, entity list, BLOCK and ENDBLK entity objects), their DXF output,
// the viewport chain and what extended data asks of the drawing (its input
// kind and group reader, APPID and LAYER lookups) are the ones the R13
// engine builds on.
#pragma once

#include <cstdint>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/cdbrecords.h"
#include "exchange/interface/dxfgroup.h"
#include "platform/mfc/afxcoll.h"

class CLibDrawing;
class CR13Drawing;
class CR13DrawingFile;
class CDrawingFile;

// An entity object of an R13 drawing: the record it keeps and its drawing.
class CR13Entity : public CObject {
 public:
  explicit CR13Entity(CR13Drawing* drawing);
  ~CR13Entity() override = default;
  CR13Drawing* GetDrawing() const { return m_drawing; }
  CDB_ENTITY& Record() { return m_record; }
  // The entity as DXF R13 groups through the drawing's group writer: 1, or
  // 0 when a group fails. Types whose writer the library does not have yet
  // write nothing and answer 0, so a save stops at them instead of leaving
  // them out unnoticed.
  virtual int WriteDxf();
  // The links of a chain the entity is in (CR13EntityChain).
  CR13Entity* m_chainNext = nullptr;
  CR13Entity* m_chainPrev = nullptr;

 protected:
  // The name of the entity's layer (empty when the drawing has none there).
  const char* LayerName() const;
  // Table indexes of the common header against the drawing's tables: 0, or
  // -123 with -427 (LAYER) or -428 (LTYPE).
  short ResolveLayerAndLtype();
  CR13Drawing* m_drawing;
  CDB_ENTITY m_record;
};

class CR13EntEndblk;

class CR13EntBlock : public CR13Entity {
 public:
  explicit CR13EntBlock(CR13Drawing* drawing);
  CR13EntBlock(const CR13EntBlock& other);
  ~CR13EntBlock() override;
  CR13EntBlock& operator=(const CR13EntBlock&) = delete;
  const char* GetName() const;
  int WriteDxf() override;
  // A block read from DWG keeps its ENDBLK here (owned); one read from DXF
  // has it as the last entity of its list.
  CR13EntEndblk* GetEndblk() const { return m_endblk; }
  void SetEndblk(CR13EntEndblk* endblk);
  // Copies the caller's block record with copies of its texts; 0, or -123
  // with -427 for a LAYER index the drawing has not.
  short CopyIn(const CDB_STARTBLOCK_ENTITY_type* block, const CDB_BLOCK_TBL* table);

 private:
  void TakeTexts(const CDB_STARTBLOCK_ENTITY_type& from);
  void FreeTexts();
  CR13EntEndblk* m_endblk = nullptr;
};

class CR13EntEndblk : public CR13Entity {
 public:
  explicit CR13EntEndblk(CR13Drawing* drawing);
  CR13EntEndblk(const CR13EntEndblk& other);
  CR13EntEndblk& operator=(const CR13EntEndblk&) = delete;
  int WriteDxf() override;
  // Takes the common header of the caller's record; 0, or -123 with -427 or -428.
  short CopyIn(const CDB_STARTBLOCK_ENTITY_type* block, const CDB_BLOCK_TBL* table);
};

class CR13EntityList : public CObject {
 public:
  explicit CR13EntityList(CR13Drawing* drawing) : m_drawing(drawing), m_list(10) {}
  ~CR13EntityList() override;
  CR13EntityList(const CR13EntityList&) = delete;
  CR13EntityList& operator=(const CR13EntityList&) = delete;
  void Add(CR13Entity* entity) { m_list.AddTail(entity); }
  int GetCount() const { return m_list.GetCount(); }
  CR13Entity* GetAt(int index) const;
  // Each entity in order; with inBlock 0 the walk ends, with 1, at the
  // first ENDBLK (the entities section's own, which is not written). 0 when
  // an entity fails.
  int WriteDxf(int inBlock);
  short m_current = 0;

 private:
  CR13Drawing* m_drawing;
  CObList m_list;
};

class CR13Block : public CObject {
 public:
  // A new block of the drawing: a new BLOCK entity and an empty entity list.
  explicit CR13Block(CR13Drawing* drawing);
  // A block read from the file: a copy of its BLOCK entity, copies of the
  // two handle texts, no entity list yet.
  CR13Block(CR13Drawing* drawing, const CR13EntBlock& block, const char* handle1, const char* handle2);
  ~CR13Block() override;
  CR13Block(const CR13Block&) = delete;
  CR13Block& operator=(const CR13Block&) = delete;
  CR13EntBlock* GetBlockEntity() const { return m_block; }
  CR13EntityList* GetEntityList() const { return m_entities; }
  const char* GetHandle1() const { return m_handle1; }
  const char* GetHandle2() const { return m_handle2; }
  // The block definition as DXF: its BLOCK, then its entities and ENDBLK;
  // *MODEL_SPACE and *PAPER_SPACE (whose entities the ENTITIES section
  // holds) their BLOCK and ENDBLK only. 1, or 0 at the first failure.
  int WriteDxf();

 private:
  CR13Drawing* m_drawing;
  CR13EntBlock* m_block;
  CR13EntityList* m_entities;
  char* m_handle1;
  char* m_handle2;
};

class CR13BlockList : public CObject {
 public:
  explicit CR13BlockList(CR13Drawing* drawing) : m_drawing(drawing), m_list(10) {}
  ~CR13BlockList() override;
  CR13BlockList(const CR13BlockList&) = delete;
  CR13BlockList& operator=(const CR13BlockList&) = delete;
  // Null for a negative or too large index or an empty list.
  CR13Block* GetAt(short index) const;
  // The first block whose name matches without regard to case; -2 for none.
  short Find(const char* name) const;
  void Add(CR13Block* block) { m_list.AddTail(block); }
  int GetCount() const { return m_list.GetCount(); }
  // Every block's definition in order, then the group 0 ENDSEC that closes
  // the BLOCKS section; 1, or 0 at the first failure.
  int WriteDxf();
  // Positions the drawing's input file at its object data, as the file's
  // first 256 bytes say; 1, or 0 without an input file or when a read or a
  // position fails.
  int FindObjectData();
  int32_t m_fileNumber = 0;  // the 32-bit number at byte 44

 private:
  CR13Drawing* m_drawing;
  CObList m_list;
};

// A chain of entity objects linked through their own links, not owned:
// the drawing's VIEWPORT entities in the order the reader appends them.
class CR13EntityChain {
 public:
  CR13EntityChain() = default;
  // At the tail. A walk under way keeps its place and reaches the object;
  // the first object of an empty chain becomes the current one.
  void Append(CR13Entity* entity);
  // The head, made current; null for an empty chain.
  CR13Entity* First();
  // The current object's successor, made current; null past the end or
  // without a current object.
  CR13Entity* Next();

 private:
  CR13Entity* m_head = nullptr;
  CR13Entity* m_tail = nullptr;
  CR13Entity* m_current = nullptr;
};

class CR13Drawing : public CBaseDrawing {
 public:
  CR13Drawing(CLibDrawing* owner, int viewFlag);
  // The drawing of an external reference.
  CR13Drawing(CLibDrawing* owner, int viewFlag, int xref);
  ~CR13Drawing() override;

  // -400 with a file already open, else -404: no DWG R13 file is read yet.
  int OpenDWG(const char* path, CDB_OPEN_MODE mode);
  // -400 with a file already open, else -405: the R12 reader is tried next.
  int OpenDXF(const char* path, CDB_OPEN_MODE mode);
  CR13DrawingFile* GetInFile() const { return m_inFile; }
  // Gives the drawing an input file (it owns it from then on).
  void SetInFile(CR13DrawingFile* file);
  CR13BlockList* GetBlockList() const { return m_blocks; }
  // The file the writers write to, which the DWG writer sets.
  CDrawingFile* GetOutFile() const { return m_outFile; }
  void SetOutFile(CDrawingFile* file) { m_outFile = file; }
  CR13EntityChain& GetViewports() { return m_viewports; }

  // What the R13 reader gives extended data and the block writers: the
  // kind of the input (KDW_FileKind), its DXF group reader, and lookups in
  // the APPID and LAYER tables. Until the reader fills the tables the
  // lookups find nothing; tests give them tables by overriding them.
  int GetFileKind() const { return m_fileKind; }
  void SetFileKind(int kind) { m_fileKind = kind; }
  bool IsAsciiDxf() const { return m_fileKind == KDW_FILE_ASCII_DXF; }
  bool IsBinaryDxf() const { return m_fileKind == KDW_FILE_BINARY_DXF; }
  // One group of the input file in its kind (value: 512 bytes); 1, or 0 at
  // its end, without an input file, or for a kind that is not DXF.
  int ReadDxfGroup(short* code, char* value);
  // The handle text of the APPID record of that name; null when none.
  virtual const char* FindAppidHandle(const char* name);
  virtual int GetAppidRecordCount();
  virtual const char* GetAppidHandleAt(int index);
  virtual const char* GetAppidNameAt(int index);
  // The APPID record whose handle text equals the given one, leading zeros
  // and case aside; -1 when none.
  int FindAppidByHandle(const char* handle);
  // LAYER indexes by name and by handle text (-1 when none) and names by
  // index (null when none).
  virtual short FindLayerIndex(const char* name);
  virtual short FindLayerIndexByHandle(const char* handle);
  virtual const char* GetLayerNameAt(int index);
  // Added to an index found by handle (the layers of merged drawings).
  short GetLayerIndexBase() const { return m_layerIndexBase; }
  void SetLayerIndexBase(short base) { m_layerIndexBase = base; }
  void SetCurBlock(short block) { m_curBlock = block; }
  short GetCurBlock() const { return m_curBlock; }
  // Object-data position already known from the file's section data (-1: none).
  int32_t m_knownObjectData = -1;
  int32_t m_objectData = 0;

  int CloseDWGFile() override;
  int LoadDWG() override;
  int LoadDXF() override;
  int PrepareForView() override;
  CDB_HEADER_type*GetAllVars() override;
  void LoadEntities() override;
  CDB_STARTBLOCK_ENTITY_type*LoadBlock(int block) override;
  int GetLayerTableCount() override;
  CDB_LAYER_TBL_type*GetLayerTable(int i) override;
  int GetLtypeTableCount() override;
  CDB_LTYPE_TBL_type*GetLtypeTable(int i) override;
  int GetVportTableCount() override;
  CDB_VPORT_TBL_type*GetVportTable(int i) override;
  int GetStyleTableCount() override;
  CDB_STYLE_TBL_type*GetStyleTable(int i) override;
  int GetBlockTableCount() override;
  CDB_BLOCK_TBL*GetBlockTable(int i) override;
  int GetUcsTableCount() override;
  CDB_UCS_TBL_type*GetUcsTable(int i) override;
  int GetAppidTableCount() override;
  CDB_APPID_TBL_type*GetAppidTable(int i) override;
  int GetDimstyleTableCount() override;
  CDB_DIMSTYLE_TBL_type*GetDimstyleTable(int i) override;
  int GetMLineStyleTableCount() override;
  CDB_MLINESTYLE_TBL_type*GetMLineStyleTable(int i) override;
  int GetViewTableCount() override;
  CDB_VIEW_TBL_type*GetViewTable(int i) override;
  short GetFirstBlock(CDB_STARTBLOCK_ENTITY_type* block) override;
  short GetNextBlock(CDB_STARTBLOCK_ENTITY_type* block) override;
  int32_t FirstEntity(short block) override;
  int32_t NextEntity() override;
  int32_t GetCurrentEntity(CDB_ENTITY* record) override;
  short EntityCount(short block) override;
  short GotoEntity(int32_t id) override;
  short GetEntity(int32_t id, CDB_ENTITY* record) override;
  short GetCurrentBlock(CDB_STARTBLOCK_ENTITY_type* block) override;
  int TriggerLoading() override;
  int GetFirstViewport(CDB_ENTITY* record) override;
  int GetNextViewport(CDB_ENTITY* record) override;
  char*GetFileName() override;
  short GetEED(CDB_ENTITY* record, CDB_EED_type* eed) override;
  short GetFirstAppid(CDB_EED_type* eed) override;
  short GetNextAppid(CDB_EED_type* eed) override;
  short GetFirstValue(CDB_EED_type* eed, CDB_EED_VALUES* value) override;
  short GetNextValue(CDB_EED_type* eed, CDB_EED_VALUES* value) override;
  CString&GetAcadVersion() override;
  short GetVariableValue(char* name, CDB_VAR_VALUE_type* value) override;
  int IsAnyPaperSpace() override;
  int ResolveXREF(int block) override;
  int GetXrefPath(short block, char* path) override;
  int LayerTableDelete(short i) override;
  int LineTypeTableDelete(short i) override;
  int StyleTableDelete(short i) override;
  int VportTableDelete(short i) override;
  int ViewTableDelete(short i) override;
  int UCSTableDelete(short i) override;
  int AppidTableDelete(short i) override;
  int DimStyleTableDelete(short i) override;
  short LayerTableAdd(CDB_LAYER_TBL_type* r) override;
  short LineTypeTableAdd(CDB_LTYPE_TBL_type* r) override;
  short StyleTableAdd(CDB_STYLE_TBL_type* r) override;
  short VportTableAdd(CDB_VPORT_TBL_type* r) override;
  short ViewTableAdd(CDB_VIEW_TBL_type* r) override;
  short UCSTableAdd(CDB_UCS_TBL_type* r) override;
  short AppidTableAdd(CDB_APPID_TBL_type* r) override;
  short DimStyleTableAdd(CDB_DIMSTYLE_TBL_type* r) override;
  short LayerTableModify(short i, CDB_LAYER_TBL_type* r) override;
  short LineTypeTableModify(short i, CDB_LTYPE_TBL_type* r) override;
  short StyleTableModify(short i, CDB_STYLE_TBL_type* r) override;
  short VportTableModify(short i, CDB_VPORT_TBL_type* r) override;
  short ViewTableModify(short i, CDB_VIEW_TBL_type* r) override;
  short UCSTableModify(short i, CDB_UCS_TBL_type* r) override;
  short AppidTableModify(short i, CDB_APPID_TBL_type* r) override;
  short DimStyleTableModify(short i, CDB_DIMSTYLE_TBL_type* r) override;
  short SetAllVariables(CDB_HEADER_type* header) override;
  short SaveAsDWG(const char* path) override;
  short SaveAsDXF(const char* path, int binary) override;
  short Save() override;
  short BlockAdd(CDB_STARTBLOCK_ENTITY_type* block) override;
  short BlockTableAdd(CDB_BLOCK_TBL* r) override;
  short BlockModify(short block, CDB_STARTBLOCK_ENTITY_type* r) override;
  int BlockTableModify(short i, CDB_BLOCK_TBL* r) override;
  short BlockDefault(CDB_STARTBLOCK_ENTITY_type* r) override;
  int32_t EntityAdd(short block, CDB_ENTITY* record) override;
  short EntityModify(int32_t id, CDB_ENTITY* record) override;
  short EntityDelete(int32_t id) override;
  short EntityDeleteCurrent() override;
  int SetVariableValue(char* name, CDB_VAR_VALUE_type* value) override;

 protected:
  template <class T>
  T Refuse(T result) {
    SetError(KDW_ERR_NOT_DRAWING);
    return result;
  }
  int CloseInput();

  CR13BlockList* m_blocks;
  CR13EntityChain m_viewports;
  CDrawingFile* m_outFile = nullptr;
  int32_t m_fileKind = KDW_FILE_NONE;
  short m_layerIndexBase = 0;
  CR13DrawingFile* m_inFile = nullptr;
  char* m_fileName = nullptr;
  CString m_version;
  short m_curBlock = -1;
};
