// One drawing open in the engine: its header variables, symbol tables,
// block table with the entity chains, dictionaries, class list and handle
// map. The drawing that a call works on is the current drawing; the
// constructors, allocators and handle operations reach it through
// RWE_CurrentDrawing().
#pragma once

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "engine/api/eed.h"
#include "engine/dxf/bitreader.h"
#include "engine/model/entity.h"
#include "engine/model/handlemap.h"
#include "engine/model/header.h"
#include "engine/model/object.h"
#include "engine/model/pool.h"
#include "engine/model/table.h"

class CRweDwgSource;

class CRweDrawing {
 public:
  // A drawing for the path with a pool of its own, or sharing the pool of
  // another drawing. Valid() is false when memory was refused.
  explicit CRweDrawing(const char* path, CRweDrawing* sharePool = nullptr);
  ~CRweDrawing();
  CRweDrawing(const CRweDrawing&) = delete;
  CRweDrawing& operator=(const CRweDrawing&) = delete;
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  bool Valid() const { return pool != nullptr && path != nullptr; }

  // The next handle: entered into the handle map with no object, or with
  // the object that will own it; 0 when the map has no room (the caller
  // answers -408). (Inline: every entity of an R12 read takes one.)
  RWE_HANDLE NewHandle(RWE_MAPVALUE value = kRweNoObject) {
    if ((!handleMap && !MakeHandleMap()) || seed == 0 || seed == UINT64_MAX) return 0;
    if (handleMap->Append(seed, value) != RWE_OK) return 0;
    return seed++;
  }
  // The same for a handle that no lookup by handle ever asks for (a
  // polyline's vertices, which live in their polyline's store, not in a
  // chain): only the seed moves, the map takes no entry. 0 when the seed
  // is spent.
  RWE_HANDLE TakeHandle() {
    if (seed == 0 || seed == UINT64_MAX) return 0;
    return seed++;
  }
  // The seed moved past a handle a reader met but does not enter (a
  // vertex's, or one that an R12 read replaces by a new one), so that no
  // handle of the file is given out again.
  void PassHandle(RWE_HANDLE h) {
    if (seed <= h && h != UINT64_MAX) seed = h + 1;
  }
  // Makes the handle map when there is none; false when refused.
  bool MakeHandleMap();
  // A pool copy of a text; null for null or when refused.
  char* CopyText(const char* text);

  // Progress of a read (after each object counted) and skippable read
  // errors; both may throw CRweFailure.
  void ProgressTick();
  void ReadError(int32_t code, const char* text);

  // Reading and saving (the file formats dispatch from here).
  int32_t Load();
  // The version code from the first bytes of the file (and the path).
  int32_t DetectVersion(const unsigned char* head, size_t size);
  int32_t Save();
  int32_t SaveAs13(const char* path);
  int32_t SaveAs14(const char* path);
  int32_t SaveAs2000(const char* path);
  // A DWG R13 to R2000 drawing onto its own file: in place where the file
  // is still the one read or last saved (what changed appended), else whole.
  int32_t SaveDwgOwnFile();
  // Remembers the file (open as fd) as the drawing's own DWG file of its
  // release; after a save of it whole or in place, the entities' change
  // marks are cleared too.
  void StampDwgFile(int fd, bool saved);
  // DXF side: read the sections of the open file (non-zero on success) and
  // write the drawing as DXF (0 or an error code).
  int32_t ReadDxf();
  // DWG R13 to R2000 side (engine/dwg): the open file read whole into the
  // drawing; failures are thrown.
  void ReadDwg();
  // From a block of memory; a later release's reader asks `file` for the
  // bytes it comes to when given (the rest is still being read).
  void ReadDwgMemory(const uint8_t* data, size_t size, CRweDwgSource* file = nullptr);
  // The header variables of a release-12 DWG file from its first bytes; 1.
  int32_t ReadHeaderDwg12(const uint8_t* data, size_t size);
  int32_t WriteDxf(const char* path, int32_t version, int32_t binary);
  // The DXF reader's sections (engine/dxf), each entered after its section
  // name and answering the next group code (-1 at the end of data), and the
  // fix-ups of header names after the tables.
  int ReadDxfHeader();
  int ReadDxfHeaderDim(const char* name);
  int ReadDxfHeader2000(const char* name);
  int ReadDxfClasses();
  int ReadDxfTables();
  int ReadDxfBlockRecordTable();
  int ReadDxfBlocks();
  int ReadDxfEntities(CRweBlockRecord* target, CRweBlockRecord* paper);
  int ReadDxfObjects();
  void ResolveHeaderUcsNames();
  void ResolveHeaderTableNames();
  // The DXF writer's sections, in the order WriteDxfSections writes them
  // (through the write under way, RWE_DxfOut).
  void WriteDxfSections();
  void WriteDxfHeaderSection();
  void WriteDxfClassesSection();
  void WriteDxfTablesSection();
  void WriteDxfBlocksSection();
  void WriteDxfEntitiesSection();
  void WriteDxfObjectsSection();
  // The group writers of every DXF writer, on the write under way: a group
  // is one code writer call followed by one value writer call, each in the
  // form of the output (a point writes its codes base, base + 10 and
  // base + 20 itself). A value goes out in the width of its code's kind.
  void WriteDxfCode(int code);
  void WriteDxfString(const char* text);
  void WriteDxfChunk(const uint8_t* bytes, int count);
  void WriteDxfHandle(RWE_HANDLE handle);
  void WriteDxfInt8(int value);
  void WriteDxfInt16(int value);
  void WriteDxfInt32(int32_t value);
  void WriteDxfReal(double value);
  void WriteDxfPoint3(int base, double x, double y, double z);
  void WriteDxfPoint2(int base, double x, double y);

  // New drawing and DXF completion.
  int32_t MakeDefaults(int32_t version);
  void MakeDefaultTableRecords();
  // The records a new drawing's tables hold (the active viewport, the
  // linetypes BYBLOCK, BYLAYER and CONTINUOUS, layer "0", text and
  // dimension style STANDARD, application ACAD), made where missing, and
  // the header's current records pointed at them where it names none that
  // exists; false when memory was refused.
  bool MakeMissingStandardRecords();
  void SetHeaderReferences();
  void MakeSpaceBlockRecords();
  void MakeDefaultObjects();
  void MakeR2000Objects();
  void MakeMissingDefaults(int32_t level);
  // The header's current-record names of records that exist, into their handles.
  void ResolveHeaderNamesFound();
  int32_t FinishDxfRead();
  // BLOCK and ENDBLK entities of a block record; 1, or 0 when refused.
  int32_t MakeBlockEntities(CRweBlockRecord* record);

  // Index of the block or table record that holds the handle, or -416.
  int32_t TableIndexOfHandle(RWE_HANDLE h) const;

  // Marks of the sections a DXF reader has read.
  enum : int16_t { kMarkHeader = 1, kMarkTables = 4, kMarkBlocks = 8, kMarkEntities = 16, kMarkObjects = 32 };

  int32_t r2000Word = 0;
  int32_t hatchAdded = 0;
  int32_t sharesPool = 0;
  char* path = nullptr;
  FILE* source = nullptr;
  unsigned char* fileBuffer = nullptr;
  uint8_t noHeader = 0;
  int32_t version = RWE_VERSION_UNKNOWN;
  CRweBlockTable blocks;
  CRweHandleMap* handleMap = nullptr;
  CRwePool* pool = nullptr;
  CRweBitReader stream;
  CRweHeader header;  // its ACADVER holds the version string
  CRweLayerTable layers;
  CRweLtypeTable ltypes;
  CRweUcsTable ucss;
  CRweViewTable views;
  CRweVportTable vports;
  CRweDimStyleTable dimStyles;
  CRweAppidTable appids;
  CRweStyleTable styles;
  CRweVxTable vxs;
  CRweMlineStyleTable mlineStyles;
  CRweNamedObjectDictionary namedObjects;
  CRweGroupDictionary groups;
  CRweLayoutTable layouts;
  CRweDictionary plotSettings;
  CRweDictionaryWithDefault plotStyles;
  CRweClassList classes;
  int16_t sectionMarks = 0;
  CRweEntity scratch;
  int32_t saveFlags = 0;
  // The DWG file the drawing was read from or saved as its own, as it was
  // then: what an in-place save finds again before it adds to the file.
  struct {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0;  // nanoseconds
    int32_t version = 0;
  } dwgFile;
  // What changed since that file was read or saved, so that an in-place
  // save finds the entities to write without walking the chains: each
  // entity marked changed (its handle, once per mark), and the handles
  // whose objects went. `lost` when an entry could not be kept (the save
  // then walks).
  struct {
    std::vector<RWE_HANDLE> entities, gone;
    bool lost = false;
  } changes;
  // The entity marked changed, its handle logged when the mark is new.
  void MarkChanged(CRweEntity* e) {
    if (e->changed) return;
    e->changed = 1;
    Log(changes.entities, e->handle);
  }
  void NoteGone(RWE_HANDLE h) { Log(changes.gone, h); }
  void ClearChanges() {
    changes.entities.clear();
    changes.gone.clear();
    changes.lost = false;
  }
  uint32_t progressTotal = 0, progressRead = 0, progressStep = 0;
  CRweEntity* current = nullptr;
  CRweEntity* currentSub = nullptr;
  int32_t error = 0;
  CRweEedCursor eedCursor;
  FILE* output = nullptr;
  RWE_HANDLE seed = 1;
  RWE_HANDLE defaultLayer = 0;
  RWE_HANDLE defaultLtype = 0;
  RWE_HANDLE defaultStyle = 0;
  // Reserved handles of the R2000 objects.
  RWE_HANDLE modelLayout = 0, firstPaperLayout = 0, placeholder = 0;
  // Names of the anonymous dimension blocks ("*D...") met while reading,
  // kept per drawing for the writers; the cursor is rewound per write.
  const char** dimNames = nullptr;
  int32_t dimNameCount = 0;
  int32_t dimNameCapacity = 0;
  int32_t dimNameCursor = 0;
  // The number a write tries first for a new "*Dn" name once the read's
  // names run out: names only get taken during a write, so each search
  // goes on from the last name given.
  int32_t dimNameNumber = 1;
  // Objects kept as their groups, in file order (pool memory).
  CRweRawObject* rawObjects = nullptr;
  CRweRawObject* rawObjectsLast = nullptr;
  // Set by the default makers when memory was refused.
  int32_t memoryFailed = 0;

 private:
  void Log(std::vector<RWE_HANDLE>& to, RWE_HANDLE h) {
    try {
      to.push_back(h);
    } catch (const std::bad_alloc&) {
      changes.lost = true;
    }
  }
};

// The drawing being read or written; every group of a read asks for it, so
// the answer is inline.
extern CRweDrawing* g_rweCurrentDrawing;
inline CRweDrawing* RWE_CurrentDrawing() { return g_rweCurrentDrawing; }
void RWE_SetCurrentDrawing(CRweDrawing* d);

// Memory from the current drawing's pool; null without a current drawing or
// when refused. Always inline: an entity's size is known where it is made,
// so that the size's checks fold away.
template <bool kFilled = false>
__attribute__((always_inline)) inline void* RWE_CurrentPoolAlloc(size_t size) noexcept {
  if (size > static_cast<size_t>(INT32_MAX)) return nullptr;
  const int32_t n = static_cast<int32_t>(size);
  if (CRwePoolCursor* c = g_rwePoolCursor) return kFilled ? c->AllocFilled(n) : c->Alloc(n);
  if (!g_rweCurrentDrawing || !g_rweCurrentDrawing->pool) return nullptr;
  return kFilled ? g_rweCurrentDrawing->pool->AllocFilled(n) : g_rweCurrentDrawing->pool->Alloc(n);
}
// The same for memory its caller fills whole at once (CRwePool::AllocFilled).
__attribute__((always_inline)) inline void* RWE_CurrentPoolAllocFilled(size_t size) noexcept {
  return RWE_CurrentPoolAlloc<true>(size);
}
