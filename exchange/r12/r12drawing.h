// The R12 drawing ("AC1009"): opens DWG R12 files and DXF R12 files in their
// ASCII and binary forms, reads their header variables and ten symbol
// tables, and has the text styles load their shape fonts.
//
// DWG R12 layout as read here: a 1727-byte header block (version word at 0,
// header variables), the sections, and a 154-byte trailer whose 128-byte
// locator block starts 150 bytes before the end of the file: entities
// start/end (0, 4), blocks start (8), extras start (12), and at 28 + 10 * k
// the entry of table kind k (kind, record size, record count, address).
//
// Every scan of a DXF section ends at the end of the file with the error
// -419, so a truncated file never keeps a reader waiting for its word.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>
#include <string>
#include <unordered_map>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/interface/libdrawing.h"
#include "exchange/r12/r12blocks.h"
#include "exchange/r12/r12entities.h"
#include "exchange/r12/r12entitylist.h"
#include "exchange/r12/r12header.h"
#include "exchange/r12/r12tables.h"

class CR12Drawing : public CBaseDrawing {
 public:
  CR12Drawing(CLibDrawing* owner, int viewFlag);
  ~CR12Drawing() override;

  int OpenDWG(const char* name, CDB_OPEN_MODE mode);
  int OpenDXF(const char* name, CDB_OPEN_MODE mode);

  int IsDwg() const { return m_fileKind == KDW_FILE_DWG; }
  int IsAsciiDxf() const { return m_fileKind == KDW_FILE_ASCII_DXF; }
  int IsBinaryDxf() const { return m_fileKind == KDW_FILE_BINARY_DXF; }
  void SetDwgKind(int on) { m_fileKind = on ? KDW_FILE_DWG : KDW_FILE_NONE; }
  void SetAsciiDxfKind(int on) { m_fileKind = on ? KDW_FILE_ASCII_DXF : KDW_FILE_NONE; }
  void SetBinaryDxfKind(int on) { m_fileKind = on ? KDW_FILE_BINARY_DXF : KDW_FILE_NONE; }
  int FileKind() const { return m_fileKind; }
  CDrawingFile* GetInputFile() const { return m_input; }
  int SetVersionWord(const char* text);
  void SetAnyPaperSpace(short flag) {
    if (flag) m_paperSpace = 1;
  }
  int IsBinaryOutput() const { return GetBinaryDxf(); }
  CR12Header* GetHeader() const { return m_header; }
  CR12EntityList* GetEntityList() const { return m_entities; }
  // The ENTITIES list handed over (the drawing keeps none afterwards).
  CR12EntityList* ReleaseEntities() {
    CR12EntityList* l = m_entities;
    m_entities = new CR12EntityList(this);
    return l;
  }
  CBaseDrawing* GetReferenced() const { return m_referenced; }
  CR12BlockList* GetBlockList() const { return m_blocks; }
  CR12ViewportChain& Viewports() { return m_viewports; }
  // Where the drawing's entity objects stand.
  CR12EntityPool* EntityPool() { return m_entityPool; }
  // Passes over the groups of an entity of no known type; the next group-0
  // value in `name`. 0 at the end of the input.
  int SkipEntity(char* name);
  // Navigation state: the current block (-1 the ENTITIES section).
  void SetCurrentBlock(int16_t block);
  int16_t GetCurrentBlockNumber() const { return m_currentBlockNumber; }
  CR12EntityList* GetCurrentEntityList() const;
  // DWG jumps: a jump record met twice in one walk is a loop (0).
  void ResetJumps() { m_jumps.clear(); }
  bool NoteJump(int32_t position) { return m_jumps.insert(position).second; }
  // DWG blocks: each record of the blocks area belongs to one block. A
  // record that another block's walk already met is damage (0): block
  // records that all point into one long run would read it once per block.
  bool NoteBlockRecord(int32_t position) {
    if (m_blockReading < 0) return true;
    auto seen = m_blockRecords.emplace(position, m_blockReading);
    return seen.second || seen.first->second == m_blockReading;
  }
  // Locator words of a DWG file (0 without a file): 0 entities start,
  // 1 entities end, 2 blocks start, 3 extras start.
  int32_t Locator(int word) const;
  // Block n read from the file into a new block object (view mode: its
  // records handed to the owner as read); null on a failure.
  CR12Block* ReadDwgBlock(int n);
  void HandOverReference(int block);
  // After DWG loading: the VIEWPORT entities get their numbers.
  void NumberViewports();
  // The table of a kind (0 BLOCK ... 9 VX); null for another number.
  CR12Table* GetTable(int kind) const { return kind >= 0 && kind < KDW_R12_TABLES ? m_tables[kind] : nullptr; }

  // An entity record to the owner's hooks (nothing without an owner).
  void PassToEntityCall(void* record) {
    if (m_owner) m_owner->EntityCall(record);
  }
  void PassToBlockCall(void* record) {
    if (m_owner) m_owner->BlockCall(record);
  }

  // Load steps: 1, or 0 with the drawing's error.
  int LoadDwgTables();
  int LoadHeader();
  int ReadDxfTables();
  int LoadDxfBody();
  int LoadDwgBody();
  int ReadEntitiesSection();
  int ReadBlocksSection();
  // The DXF binary sentinel within the first 255 bytes, before any zero byte.
  int DetectBinaryDxf();
  int CheckDxfVersion();
  int CheckBinaryDxfVersion();

  // The drawing's DXF group readers: every group of the input file, in the
  // form of its kind, with the value as text (value buffers hold at least
  // kDxfValueSize bytes). Header, table, entity and extended-data readers
  // all take their groups here. 1, or 0 at the end of the file, where
  // ReadDxfGroup records the error -419.
  int ReadDxfGroup(short* code, char* value);
  // The same, a number's value handed in *number without its text (the
  // entity readers; KDW_ReadDxfGroupNumber).
  // Inline: every group of an entity comes through here.
  int ReadDxfGroupNumber(short* code, char* value, KDW_DxfNumber* number) {
    if (m_input && KDW_ReadDxfGroupNumber(m_input, m_fileKind, code, value, number)) return 1;
    number->real = number->whole = false;
    m_lastError = KDW_ERR_DXF_READ;
    return 0;
  }
  // Groups read on while take(code, value, number) takes them (not code
  // 0), as ReadDxfGroupNumber reads them one by one
  // (KDW_ReadDxfGroupsWhile): the group refused stands in code, value and
  // number. take reads nothing of the file.
  // Defined beside the entity reader, its one user.
  template <class Take>
  int ReadDxfGroupsWhile(short* code, char* value, KDW_DxfNumber* number, Take&& take);
  int ReadDxfGroupAscii(short* code, char* value);
  // 0 unless the input is binary DXF.
  int ReadDxfGroupBinary(short* code, char* value);
  // The typed readers of the header variables.
  int ReadDxfPoint3(double* xyz);
  int ReadDxfPoint2(double* xy);
  int ReadDxfShort(short* value);
  int ReadDxfReal(double* value);
  // A new 512-byte buffer (delete[]) holding the value, or null at the end.
  char* ReadDxfText();

  // ---- the drawing's operations
  int CloseDWGFile() override;
  int LoadDWG() override;
  int LoadDXF() override;
  int PrepareForView() override { return 1; }
  CDB_HEADER_type* GetAllVars() override;
  void LoadEntities() override;
  CDB_STARTBLOCK_ENTITY_type* LoadBlock(int block) override;
  int GetLayerTableCount() override;
  int FindTableRecord(int kind, const char* name) override;
  CDB_LAYER_TBL_type* GetLayerTable(int i) override;
  int GetLtypeTableCount() override;
  CDB_LTYPE_TBL_type* GetLtypeTable(int i) override;
  int GetVportTableCount() override;
  CDB_VPORT_TBL_type* GetVportTable(int i) override;
  int GetStyleTableCount() override;
  CDB_STYLE_TBL_type* GetStyleTable(int i) override;
  int GetBlockTableCount() override;
  CDB_BLOCK_TBL* GetBlockTable(int i) override;
  int GetUcsTableCount() override;
  CDB_UCS_TBL_type* GetUcsTable(int i) override;
  int GetAppidTableCount() override;
  CDB_APPID_TBL_type* GetAppidTable(int i) override;
  int GetDimstyleTableCount() override;
  CDB_DIMSTYLE_TBL_type* GetDimstyleTable(int i) override;
  int GetMLineStyleTableCount() override { return 0; }
  CDB_MLINESTYLE_TBL_type* GetMLineStyleTable(int) override { return nullptr; }
  int GetViewTableCount() override;
  CDB_VIEW_TBL_type* GetViewTable(int i) override;
  int TriggerLoading() override;
  // TriggerLoading's answer once the body is read, inline: the walk asks
  // at every call.
  bool BodyLoaded() const {
    return m_entitiesLoaded && m_blocksLoaded &&
           (m_fileKind == KDW_FILE_DWG || m_fileKind == KDW_FILE_ASCII_DXF || m_fileKind == KDW_FILE_BINARY_DXF);
  }
  char* GetFileName() override { return &m_fileName[0]; }
  CString& GetAcadVersion() override;
  short GetVariableValue(char* name, CDB_VAR_VALUE_type* value) override;
  int IsAnyPaperSpace() override { return m_paperSpace; }

  short GetFirstBlock(CDB_STARTBLOCK_ENTITY_type* block) override;
  short GetNextBlock(CDB_STARTBLOCK_ENTITY_type* block) override;
  short GetBlockAt(short number, CDB_STARTBLOCK_ENTITY_type* block) override;
  int32_t FirstEntity(short block) override;
  int32_t NextEntity() override;
  int32_t GetCurrentEntity(CDB_ENTITY* record) override;
  short EntityCount(short block) override;
  short GotoEntity(int32_t id) override;
  short GetEntity(int32_t id, CDB_ENTITY* record) override;
  short GetCurrentBlock(CDB_STARTBLOCK_ENTITY_type* block) override;
  int GetFirstViewport(CDB_ENTITY* record) override;
  int GetNextViewport(CDB_ENTITY* record) override;
  short GetEED(CDB_ENTITY* record, CDB_EED_type* eed) override;
  short GetFirstAppid(CDB_EED_type* eed) override;
  short GetNextAppid(CDB_EED_type* eed) override;
  short GetFirstValue(CDB_EED_type* eed, CDB_EED_VALUES* value) override;
  short GetNextValue(CDB_EED_type* eed, CDB_EED_VALUES* value) override;
  int ResolveXREF(int block) override;
  int GetXrefPath(short block, char* path) override;
  // Editing (r12edit.cpp). Table delete marks the record (flag 128): 1 when
  // it was marked; add upper-cases the caller's name and answers the index or
  // -5 for a name the table holds; modify answers 1, 0 (index outside) or -5
  // (the name is another record's).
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
  // Every header variable from the record (texts into the header's buffers): 0.
  short SetAllVariables(CDB_HEADER_type* header) override;
  // Saves (r12save.cpp): written beside the target and renamed over it only
  // when every step succeeded; else -123 and the old file whole.
  short SaveAsDWG(const char* name) override;
  short SaveAsDXF(const char* name, int binary) override;
  short Save() override;
  // The whole DWG file through the drawing file (the loaded drawing): 1, or
  // 0 at the first step that fails. The 128-byte locator block written
  // goes to *locator when given.
  int WriteDwg(unsigned char* locator = nullptr);
  // The whole DXF file through the drawing file in the drawing's binary
  // form (r12dxfwrite.cpp): 1, or 0 at the first failed group.
  int WriteDxf();
  // The DXF file's start (the sentinel in binary, then HEADER's SECTION)
  // and a section break (ENDSEC, then the next SECTION and its name, or
  // for the last the name alone, "EOF"): 1, or 0 when a group fails.
  int WriteDxfStart();
  // The output file of a save (a DWG's or a DXF's) created at name and
  // made the drawing file that the writers write to: 1; 0 with the error
  // -400 while a drawing file is open already, -401 when the file cannot
  // be created. CloseOutput closes and deletes it.
  int CreateOutput(const char* name);
  void CloseOutput();
  // The form of DXF output (binary or ASCII), which the drawing is from
  // then on: 1, or 0 (nothing set) when the drawing cannot be loaded.
  int SetDxfOutputMode(int binary);
  // The DXF output file created at name (mode 1 write, 3 read and write;
  // files have no text mode here, so binary changes nothing): 1; 0 with
  // the error -400 when an output file is open, -401 when it cannot be
  // created.
  int OpenDxfOutput(const char* name, int mode, int binary);
  int WriteSectionBreak(const char* name, int last);
  // The DWG entity writer of the records being written (null otherwise):
  // the entity objects' WriteDwg writes through it.
  CR12DwgEntityWriter* DwgEntityWriter() const { return m_dwgWriter; }
  void SetDwgEntityWriter(CR12DwgEntityWriter* writer) { m_dwgWriter = writer; }
  // While WriteDxf runs: the names its entities write, found once (the
  // writer's own memo; null otherwise).
  void* DxfWriteNames() const { return m_dxfWriteNames; }
  void SetDxfWriteNames(void* names) { m_dxfWriteNames = names; }
  // The blocks section: each block whose BLOCK record is not deleted, its
  // record's block offset set first. 1, or 0.
  short BlockAdd(CDB_STARTBLOCK_ENTITY_type* b) override;
  short BlockTableAdd(CDB_BLOCK_TBL* r) override;
  short BlockModify(short n, CDB_STARTBLOCK_ENTITY_type* b) override;
  int BlockTableModify(short i, CDB_BLOCK_TBL* r) override;
  short BlockDefault(CDB_STARTBLOCK_ENTITY_type* b) override;
  int32_t EntityAdd(short block, CDB_ENTITY* e) override;
  // From now on the entities added to the entities section are encoded at
  // once and kept only as the DWG save's bytes (r12stream.h): they are not
  // handed out again, modified or deleted, and a DXF save is refused. 0;
  // -123 (error -421) while the section holds anything a save would write.
  short StreamEntities() override;
  short EntityModify(int32_t id, CDB_ENTITY* e) override;
  short EntityDelete(int32_t id) override;
  short EntityDeleteCurrent() override;
  // The entity object of a record's type with the record copied in; null
  // for a type without a class.
  CR12Entity* CreateEntityObject(const CDB_ENTITY* e);
  // The data block of the DWG entity record being decoded, kept from record
  // to record (one allocation for the section, not one a record).
  std::vector<unsigned char>& DwgRecordData() { return m_dwgRecordData; }
  // One header variable by name; 1, or 0 (error -410, nothing changed) for
  // a name that is no variable.
  int SetVariableValue(char* name, CDB_VAR_VALUE_type* value) override;

 private:
  std::vector<unsigned char> m_dwgRecordData;
  // Passes over a section's groups up to its ENDSEC.
  int SkipSection();
  int OpenFile(const char* name, UINT flags);
  // After a save: the written file, opened again, is the drawing's input
  // from now on, of the given kind (blocks are read from it on request);
  // the trailer's locator block for DWG. False, with the error set, when it
  // cannot be opened.
  bool TakeSavedFile(const char* name, int32_t kind, const unsigned char* locator);
  // The line types that LAYER records named before the LTYPE table came.
  void ResolveLayerLtypes();

  std::string m_fileName;
  char m_sectionKeyword[256] = {};
  CDrawingFile* m_input = nullptr;
  int32_t m_paperSpace = 0;
  int16_t m_currentBlockNumber = 0;
  int32_t m_headerLoaded = 0;
  int32_t m_tablesLoaded = 0;
  int32_t m_entitiesLoaded = 0;
  int32_t m_blocksLoaded = 0;
  CR12Header* m_header = nullptr;
  CR12EntityList* m_entities = nullptr;
  CR12BlockList* m_blocks = nullptr;
  CR12Block* m_currentBlock = nullptr;
  CR12ViewportChain m_viewports;
  // Let go first when the drawing ends: the objects freed after that only
  // count down to the pool's end.
  CR12EntityPool* m_entityPool = new CR12EntityPool(this);
  std::set<int32_t> m_jumps;
  // The block ReadDwgBlock walks (-1 none) and the block each record
  // position met by such a walk belongs to.
  int m_blockReading = -1;
  std::unordered_map<int32_t, int> m_blockRecords;
  std::set<int> m_numberedAnonymous;
  // The files this drawing's references reached (upper-cased Windows
  // paths, its own included): a file met again is a cycle.
  std::set<std::string> m_xrefFiles;
  // The referenced drawing is the owner's (delete list) once merged.
  bool m_referencedOwned = false;
  CR12Table* m_tables[KDW_R12_TABLES] = {};
  // The entities section's records of StreamEntities, once asked for.
  std::unique_ptr<class CR12EntityStream> m_stream;
  // Entities taken out of their lists, freed with the drawing.
  std::vector<std::unique_ptr<CR12Entity>> m_removed;
  void EndEntitiesAtOnce();
  int TableDelete(int kind, short i);
  short TableAdd(int kind, const void* record, char* name);
  short TableModify(int kind, short i, const void* record, const char* name);
  CR12EntityList* ListOfBlock(short block);
  int32_t m_fileKind = KDW_FILE_NONE;
  void* m_dxfWriteNames = nullptr;
  CR12DwgEntityWriter* m_dwgWriter = nullptr;
  CBaseDrawing* m_referenced = nullptr;
  CString m_version;
};

// How CLibDrawing builds the drawings of "AC1009" files.
const KDW_DrawingEngine* KDW_R12Engine();

// Walks every entity, block and viewport of a loaded drawing, copying each
// out and releasing the copy (the fuzz entries and the tests use it).
void KDW_R12WalkAll(CR12Drawing& d);
// Releases the texts and arrays of a copied-out entity record.
void KDW_FreeEntityCopy(CDB_ENTITY* e);

// What an open drawing (a handle of the C interface) means, as a text that
// two readings of one drawing give alike: header names, table records,
// entities and blocks with their geometry, texts and extended data; names
// cut to nameLimit bytes when it is not 0.
std::string KDW_R12Describe(short handle, size_t nameLimit = 0);
// The extended data of an entity of that handle, value by value.
std::string KDW_R12DescribeEed(short handle, const CDB_ENTITY& e);
// The R12 drawing of the file written as ASCII DXF, binary DXF and DWG
// beside it and each read back: an empty text when every form reads as the
// drawing read (or the file is refused), else what differs.
std::string KDW_R12RoundTrip(const std::string& linuxPath);

namespace kadwix_fuzz {
// The oracle of meaning: the bytes read, written in each form, read back;
// *why gets what KDW_R12RoundTrip found.
int R12RoundTripOne(const uint8_t* data, size_t size, std::string* why);
// A DWG R12 file opened, its tables and header read, its entities and
// blocks walked.
int R12DwgOne(const uint8_t* data, size_t size);
// A DXF R12 file (either form) opened and read whole, its blocks and
// entities walked and copied out.
int R12DxfOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
