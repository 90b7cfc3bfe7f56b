// The symbol tables, the block table, the dictionaries and the class list of
// a drawing. A table keeps an array of record pointers (private heap) and a
// count; the records themselves live in the drawing's pool.
#pragma once

#include <cstdint>

#include "engine/model/handleindex.h"
#include "engine/model/nameindex.h"
#include "engine/model/object.h"
#include "engine/model/rwe_types.h"

class CRweSymbolTable {
 public:
  CRweSymbolTable() = default;
  virtual ~CRweSymbolTable();
  CRweSymbolTable(const CRweSymbolTable&) = delete;
  CRweSymbolTable& operator=(const CRweSymbolTable&) = delete;

  virtual CRweObject* ReadRecordDwg();         // slot 0
  virtual CRweObject* NewRecord();             // slot 1: an empty record
  virtual int32_t ReadRecordR12(int32_t arg);  // slot 2
  virtual int32_t ReadDxfHead();               // slot 3
  virtual int32_t ReadRecordDxf();             // slot 4

  // DXF reading (engine/dxf): the groups of the TABLE head up to its first
  // group 0 (0 there, -1 at the end of data); a record put at a position of
  // the array (appended beyond the count), CRweFailure when refused.
  int32_t ReadDxfTableHead();
  void InsertRecord(CRweObject* record, int32_t position);

  int32_t Count() const { return count; }
  // The record at the index; null out of range.
  CRweObject* GetRecord(int32_t index) const;
  // The record's handle; the handle of record 0 for an index out of range
  // (0 for an empty table).
  RWE_HANDLE GetRecordHandle(int32_t index) const;
  // The first record of the name in table order (case ignored; records
  // without a name passed over), null when none. A table of many records
  // answers from its name index, which every change below keeps current:
  // a record's name changes only through SetRecordName (or, for a name
  // given by SetName, with Renamed after it).
  CRweObject* FindByName(const char* name) const;
  RWE_HANDLE HandleByName(const char* name) const;
  const char* NameOfHandle(RWE_HANDLE h) const;
  CRweObject* FindByHandle(RWE_HANDLE h) const;
  // Index of the first record of the name (case ignored; records without a
  // name passed over), -1 (0xFFFF) when none.
  int16_t IndexOfName(const char* name) const;
  // Sets the handle of the last record (nothing for an empty table).
  void SetLastHandle(RWE_HANDLE h);
  // 16-bit index of the record with the handle, -1 when absent.
  int16_t IndexOfHandle(RWE_HANDLE h) const;
  // n null record pointers (an earlier array is freed); false for a
  // negative n or when refused.
  bool SetCapacity(int32_t n);
  // Stores a record; false out of range.
  bool SetRecord(int32_t index, CRweObject* record);
  // Sets the count, at most the capacity.
  void SetCount(int32_t n);
  // Appends a record; its changed mark takes the mark. RWE_OK, or -408 when
  // no memory is left.
  int32_t AddRecord(CRweObject* record, int32_t mark);
  // The same at a position of the array (the records from there move up
  // one; beyond the count or negative: appended).
  int32_t AddRecordAt(CRweObject* record, int32_t position, int32_t mark);
  // A record of the table gets the name (kept as given: a pool text).
  void SetRecordName(CRweObject* record, const char* name);
  // A record of the table had the old name and now has its own.
  void Renamed(CRweObject* record, const char* oldName);
  // Whether lookups answer from the name index (tests).
  bool NameIndexed() const { return nameIndex.Active(); }
  // The DXF table of the name (engine/dxf): its head, every record and
  // ENDTAB. Each table's WriteDxf calls it with its own name.
  void WriteDxfTable(const char* name);

  RWE_HANDLE handle = 0;
  RWE_HANDLE owner = 0;
  CRweObject** records = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t changed = 0;
  RWE_HANDLE second = 0;   // DXF 340
  int16_t maxEntries = 0;  // DXF 70

 private:
  // The index after a record was put at the position; it is built once
  // the table reaches indexFrom records (again later when refused).
  void IndexAdded(int32_t position);
  void IndexAll();
  CRweNameIndex nameIndex;
  int32_t indexFrom = CRweNameIndex::kFromRecords;
  // FindByHandle, NameOfHandle and IndexOfHandle answer from it.
  CRweHandleIndex handleIndex;
  // The indexes' members grow the table by a whole cache line, so that the
  // drawing's members after its tables (the eed cursor, the handle seed)
  // keep their places on their lines: grown by 32 bytes, the tables and
  // the block table made a binary read 3 to 5% slower.
  char lineFill_[32 - sizeof(CRweHandleIndex)] = {};
};

class CRweLayerTable : public CRweSymbolTable {
 public:
  int32_t WriteDxf();
  // The add and modify workers of the interface (defined with it).
  int32_t AddFromApi(const RWE_LAYER_TBL* rec);
  int32_t ModifyFromApi(const RWE_LAYER_TBL* rec);
  CRweObject* NewRecord() override;
  CRweLayerRecord* MakeRecord(const char* name);
};
class CRweLtypeTable : public CRweSymbolTable {
 public:
  int32_t WriteDxf();
  // The add and modify workers of the interface (defined with it).
  int32_t AddFromApi(const RWE_LTYPE_TBL* rec);
  int32_t ModifyFromApi(const RWE_LTYPE_TBL* rec);
  CRweObject* NewRecord() override;
  CRweLtypeRecord* MakeRecord(const char* name);
  int32_t insertPosition = 0;
};
class CRweUcsTable : public CRweSymbolTable {
 public:
  int32_t WriteDxf();
  // The add and modify workers of the interface (defined with it).
  int32_t AddFromApi(const RWE_UCS_TBL* rec);
  int32_t ModifyFromApi(const RWE_UCS_TBL* rec);
  CRweObject* NewRecord() override;
};
class CRweViewTable : public CRweSymbolTable {
 public:
  int32_t WriteDxf();
  // The add and modify workers of the interface (defined with it).
  int32_t AddFromApi(const RWE_VIEW_TBL* rec);
  int32_t ModifyFromApi(const RWE_VIEW_TBL* rec);
  CRweObject* NewRecord() override;
};
class CRweVportTable : public CRweSymbolTable {
 public:
  int32_t WriteDxf();
  // The add and modify workers of the interface (defined with it).
  int32_t AddFromApi(const RWE_VPORT_TBL* rec);
  int32_t ModifyFromApi(const RWE_VPORT_TBL* rec);
  CRweObject* NewRecord() override;
  CRweVportRecord* MakeRecord(const char* name);
};
class CRweDimStyleTable : public CRweSymbolTable {
 public:
  int32_t WriteDxf();
  // The add and modify workers of the interface (defined with it).
  int32_t AddFromApi(const RWE_DIMSTYLE_TBL* rec);
  int32_t ModifyFromApi(const RWE_DIMSTYLE_TBL* rec);
  CRweObject* NewRecord() override;
  virtual int32_t ReadDxfExtra();  // the sixth slot
  CRweDimStyleRecord* MakeRecord(const char* name);
  uint8_t extra[10] = {};
};
class CRweAppidTable : public CRweSymbolTable {
 public:
  int32_t WriteDxf();
  // The add and modify workers of the interface (defined with it).
  int32_t AddFromApi(const RWE_APPID_TBL* rec);
  int32_t ModifyFromApi(const RWE_APPID_TBL* rec);
  CRweObject* NewRecord() override;
  CRweAppidRecord* MakeRecord(const char* name);
};
class CRweStyleTable : public CRweSymbolTable {
 public:
  int32_t WriteDxf();
  // The add and modify workers of the interface (defined with it).
  int32_t AddFromApi(const RWE_STYLE_TBL* rec);
  int32_t ModifyFromApi(const RWE_STYLE_TBL* rec);
  CRweObject* NewRecord() override;
  CRweStyleRecord* MakeRecord(const char* name);
};
class CRweVxTable : public CRweSymbolTable {
 public:
  CRweObject* NewRecord() override;
  // Argument 0: takes the header's viewport entity header control handle.
  int32_t ReadRecordR12(int32_t arg) override;
};
class CRweMlineStyleTable : public CRweSymbolTable {
 public:
  // The add and modify workers of the interface (defined with it).
  int32_t AddFromApi(const RWE_MLINE_TBL* rec);
  int32_t ModifyFromApi(const RWE_MLINE_TBL* rec);
  CRweObject* NewRecord() override;
  // Argument 0: the default content (one style "STANDARD").
  int32_t ReadRecordR12(int32_t arg) override;
  // DXF (engine/dxf): the multiline-style dictionary after its handle, and
  // one MLINESTYLE object.
  int32_t ReadDictDxf(RWE_HANDLE handle);
  int32_t ReadRecordDxf() override;
  // The DXF dictionary of the styles and the styles' objects.
  void WriteDxfDictionary();
  void WriteDxfStyles();
  RWE_HANDLE pair[2] = {0, 0};  // named-object dictionary, reactor
  RWE_HANDLE dictOwner = 0;
  uint8_t flagByte = 0;
  int16_t flagValue = 0;
  int16_t cloning = 0;
};
class CRweLayoutTable : public CRweSymbolTable {
 public:
  CRweObject* NewRecord() override;
  // The default layouts: Layout1 and Model, and Layout2 for R2000.
  int32_t SetDefault();
  // DXF (engine/dxf): the layout dictionary after its handle (its entries
  // become layouts of their names), and one LAYOUT object, which fills the
  // next layout the dictionary named or a new one.
  int32_t ReadDictDxf(RWE_HANDLE handle);
  int32_t ReadRecordDxf() override;
  // A new layout of the name appended; null when refused.
  CRweObject* AddNamed(const char* name);
  // The DXF dictionary of the layouts and the layouts' objects, those a
  // write leaves out passed over (R2000 output).
  void WriteDxfDictionary();
  void WriteDxfLayouts();
  RWE_HANDLE pair[2] = {0, 0};
  int16_t value64 = 64;
  int16_t value0 = 0;
  uint8_t zeros[16] = {};
  uint8_t flagByte = 0;
  int16_t flagValue = 0;
  int16_t cloning = 0;
  int32_t reactorCount = 0;
  int32_t readIndex = 0;
};

// The named-object dictionary: parallel arrays of entry names and handles.
class CRweNamedObjectDictionary {
 public:
  // The first DICTIONARY of the OBJECTS section: its entries give the
  // handles of the other dictionaries (engine/dxf); and its writer.
  int32_t ReadDxf();
  void WriteDxf();
  ~CRweNamedObjectDictionary();
  // Appends a name (the count is not changed); false when refused.
  bool AddName(const char* name);
  // Appends a handle and raises the count; false when refused.
  bool AddHandle(RWE_HANDLE h);
  // The handle of the entry with the name, 0 when absent.
  RWE_HANDLE FindHandle(const char* name) const;

  RWE_HANDLE handle = 0;
  int32_t count = 0;
  const char** names = nullptr;
  RWE_HANDLE* handles = nullptr;
  RWE_HANDLE owner = 0;
  int16_t cloning = 0;
  void** objects = nullptr;
  int32_t nameCount = 0;
};

class CRweGroupDictionary {
 public:
  // The group dictionary's groups after its handle, and its writer
  // (engine/dxf).
  int32_t ReadDxf(RWE_HANDLE handle);
  void WriteDxf();
  RWE_HANDLE handle = 0;
  RWE_HANDLE reactor = 0;
  RWE_HANDLE owner = 0;
  int16_t cloning = 0;
};

// The plot-settings dictionary of R2000 drawings.
class CRweDictionary : public CRweSymbolTable {
 public:
  // The dictionary's own groups after its handle (read by the caller):
  // reactor, owner and cloning flag, up to the next group 0 (engine/dxf).
  int32_t ReadDxf(RWE_HANDLE handle);
  void WriteDxf();
  RWE_HANDLE reactor = 0;
  int16_t cloning = 0;
};

// The plot-style-name dictionary ("ACDBDICTIONARYWDFLT").
class CRweDictionaryWithDefault : public CRweSymbolTable {
 public:
  // The single entry "Normal".
  int32_t SetDefault();
  // DXF (engine/dxf): the ACDBDICTIONARYWDFLT object, and one
  // ACDBPLACEHOLDER, which gives the next entry its handle.
  int32_t ReadDxf();
  int32_t ReadPlaceholderDxf();
  // Its object and that of its entry "Normal" (R2000 output).
  void WriteDxf();
  int32_t entryCount = 0;
  const char** entryNames = nullptr;
  RWE_HANDLE* entryHandles = nullptr;
  int16_t cloning = 0;
  RWE_HANDLE reactor = 0;
  RWE_HANDLE normal = 0;
  RWE_HANDLE defaultEntry = 0;
  uint8_t flagByte = 64;
  int16_t flagValue = 0;
};

class CRweBlockTable {
 public:
  CRweBlockTable() = default;
  ~CRweBlockTable();
  CRweBlockTable(const CRweBlockTable&) = delete;
  CRweBlockTable& operator=(const CRweBlockTable&) = delete;

  // Model space for its three names, paper space for its three, else the
  // first array record of that name (case ignored); null when absent. A
  // table of many records answers from its name index: an array record's
  // name changes only through SetRecordName (or Renamed after SetName).
  CRweBlockRecord* FindByName(const char* name) const;
  // As FindByName, and an array record named "_" plus the name (a walk:
  // the header's leader block alone is looked up so).
  CRweBlockRecord* FindByNameOrUnderscore(const char* name) const;
  CRweBlockRecord* FindByHandle(RWE_HANDLE h) const;
  RWE_HANDLE HandleAt(int32_t index) const;
  int16_t IndexOfHandle(RWE_HANDLE h) const;
  CRweBlockRecord* RecordAt(int32_t index) const;
  // A new empty record appended to the array (which grows by doubling);
  // null when refused. Its name is given by SetRecordName.
  CRweBlockRecord* NewRecord();
  // An array record gets the name (kept as given: a pool text); and an
  // array record had the old name and now has its own.
  void SetRecordName(CRweBlockRecord* record, const char* name);
  void Renamed(CRweBlockRecord* record, const char* oldName);
  bool NameIndexed() const { return nameIndex.Active(); }
  // A named record with its BLOCK and ENDBLK entities; null when refused.
  CRweBlockRecord* MakeRecord(const char* name);
  // One BLOCK_RECORD of a DXF file, made or placed by its name (engine/dxf);
  // the code of the group 0 that ends it.
  int ReadDxfRecord();
  // DXF (engine/dxf): the BLOCK_RECORD table, and the blocks of the BLOCKS
  // section.
  void WriteDxfTable();
  void WriteDxfBlocks();

  int32_t modified = 0;
  RWE_HANDLE modelHandle = 0;
  RWE_HANDLE paperHandle = 0;
  CRweBlockRecord paper;
  CRweBlockRecord model;
  CRweBlockRecord** records = nullptr;
  int32_t count = 0;
  int32_t iteration = 0;
  int32_t capacity = 0;  // of the array

 private:
  void IndexAll();
  CRweNameIndex nameIndex;
  int32_t indexFrom = CRweNameIndex::kFromRecords;
  // FindByHandle and IndexOfHandle answer from it for the array's records;
  // with the members above a whole cache line (see the symbol table): the
  // drawing's reader follows the block table.
  CRweHandleIndex handleIndex;
  static_assert(sizeof(CRweHandleIndex) == 24, "the block table's line");
};

// A class declaration of the drawing.
class CRweClassRecord {
 public:
  void Set(const char* className, int16_t number, const char* appName, const char* dxfName, int16_t proxyFlags,
           uint8_t wasZombie, int16_t itemClassId);
  void SetDxfFlags(int16_t proxyCapability, uint8_t wasZombie, uint8_t isEntity);
  // The groups of one CLASS of a DXF file into the names (pooled copies)
  // and the DXF-side fields; the code of the group 0 that ends it (-1 at the
  // end of data). engine/dxf.
  int ReadDxf();
  // The CLASS groups of the record (engine/dxf).
  void WriteDxf() const;

  const char* className = nullptr;
  const char* appName = nullptr;
  const char* dxfName = nullptr;
  int16_t number = 0;
  int16_t proxyFlags = 0;
  int16_t itemClassId = 499;
  uint8_t wasZombie = 0;
  CRweClassRecord* next = nullptr;
  int16_t proxyCapability = 0;
  uint8_t isEntity = 0;
};

class CRweClassList {
 public:
  CRweClassList();
  ~CRweClassList();
  CRweClassList(const CRweClassList&) = delete;
  CRweClassList& operator=(const CRweClassList&) = delete;

  void DeclareR14Classes();
  void DeclareR2000Classes();
  int32_t PrepareForR2000();
  // A record at the front of the chain; null when refused. Texts are kept
  // as pointers: callers pass constant texts or pool copies.
  CRweClassRecord* Add(const char* className, int16_t number, const char* appName, const char* dxfName,
                       int16_t proxyFlags, uint8_t wasZombie, int16_t itemClassId);
  CRweClassRecord* AddFromDxf(const char* className, int16_t number, const char* appName, const char* dxfName,
                              int16_t proxyFlags, int16_t proxyCapability, uint8_t wasZombie, uint8_t isEntity,
                              int16_t itemClassId);
  // Number of the first chain record with the class name (case ignored);
  // 0 when absent. The built-in records are not searched.
  int16_t FindNumber(const char* className) const;
  // The chain records first, then the built-in ones; null when absent.
  CRweClassRecord* FindByNumber(int16_t number);
  // Declares LWPOLYLINE or HATCH when first added through the interface.
  void DeclareBuiltin(int index);

  int16_t nextNumber = 500;
  // LWPOLYLINE (-11), OLE2FRAME (-22), IMAGE (-44), LWPOLYLINE (-1), HATCH (-33).
  CRweClassRecord builtin[5];
  CRweClassRecord* chain = nullptr;
};

enum : int {
  RWE_CLASS_LWPOLYLINE = 0,
  RWE_CLASS_OLE2FRAME = 1,
  RWE_CLASS_IMAGE = 2,
  RWE_CLASS_LWPOLYLINE2 = 3,
  RWE_CLASS_HATCH = 4
};
