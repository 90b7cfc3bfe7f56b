// Writing the current drawing as a DWG R13, R14 or R2000 file: file header
// and section locators, header variables, classes, control objects, table
// records, dictionaries, block records with their entities, the object map
// and the small closing sections. The file is assembled in memory, every
// CRC computed, and written whole through a temporary file renamed over the
// target, so a failed save leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/dwg/dwg_bitwriter.h"

class CRweDrawing;
class CRweEntity;
class CRweBlockRecord;
class CRweObject;
class CRwePolyline;

// An entity an in-place save writes, with its block and the entity before
// it in the block's chain.
struct CRweDwgMarked {
  CRweBlockRecord* block;
  CRweEntity* prev;
  CRweEntity* entity;
};

// The file an in-place save adds to, as read before anything is written:
// its length, file header, section locators, image address and object map
// (ascending handles, each with its object's offset).
struct CRweDwgOldFile {
  int fd = -1;
  uint64_t size = 0;
  std::vector<uint8_t> head;  // through the header's CRC and end sentinel
  int count = 0;              // locators
  uint32_t locators[6][2] = {};
  uint32_t image = 0;
  std::vector<std::pair<RWE_HANDLE, uint32_t>> map;
  // The entities to be written (marked changed, or not in the old map), in
  // the order the writer goes through the blocks.
  std::vector<CRweDwgMarked> marked;
  // The map's sections as they lie in mapBytes: their entries in map
  // (begin, end) and their bytes (none when the map's handles did not rise
  // throughout, so that its entries were sorted).
  struct Section {
    size_t begin, end;
    size_t at, size;
  };
  std::vector<Section> sections;
  std::vector<uint8_t> mapBytes;
  // The offset of the handle's object, 0 when the map has none (a lookup
  // tries the entries after the last one found first).
  uint32_t Find(RWE_HANDLE h) const;
  // n bytes at the offset, false when they cannot be read whole.
  bool Read(uint64_t at, void* to, size_t n) const;
  mutable size_t cursor = 0;
};

// What every save does before its file is touched (dwg_save.cpp), in place
// for the entities to be written alone: RWE_OK, or the error with its text.
int32_t RWE_DwgPrepareInPlace(CRweDrawing* d, const std::vector<CRweDwgMarked>& written);

// The in-place save of the current drawing onto its own file
// (dwg_inplace.cpp), once the drawing is ready to be written: RWE_OK, or
// -418 with the file as it was; *whole when the file is not the one the
// drawing knows (or not one an in-place save can add to) and nothing was
// written.
int32_t RWE_DwgSaveInPlace(CRweDrawing* d, bool* whole);

class CRweDwgWriter {
 public:
  // version: 13, 14 or 15.
  CRweDwgWriter(CRweDrawing* d, int32_t version);

  // The whole file into Bytes(), or, given a file, into it as it grows
  // (its head written last); RWE_OK, RWE_UNSUPPORTED_ENTITY with Failure()
  // naming the kind that cannot be written, or RWE_FILE_WRITE_ERROR with
  // WriteErrno().
  int32_t Build(int fd = -1);
  // In place (dwg_inplace.cpp): onto the old file's end, from the current
  // position of fd, the header and classes sections where they differ from
  // the old ones, 512 zero bytes, the objects that differ, a new object map
  // and the closing sections; Head() is then the file header to put at the
  // start once all of it is on the disk. The same results as Build.
  int32_t BuildInPlace(int fd, const CRweDwgOldFile& old);
  const std::vector<uint8_t>& Head() const { return head_; }
  // The entities an in-place build wrote (their change marks go once the
  // file holds them).
  const std::vector<CRweEntity*>& Written() const { return written_; }
  const std::vector<uint8_t>& Bytes() const { return file_; }
  int WriteErrno() const { return writeErrno_; }
  const std::string& Failure() const { return failure_; }

  // The DXF name of an entity kind the writer has no layout for, or null
  // when it writes the entity.
  static const char* UnwrittenKind(const CRweEntity* e);
  // Why an entity cannot be written without cutting a count to its field
  // (a run of more than 32,767 pattern lines, dashes, multiline vertices
  // ...), naming it by kind and handle; "" when it fits.
  static std::string Overflow(const CRweEntity* e);
  // The DWG type of an entity (R2000's for LWPOLYLINE and HATCH), 0 for a
  // kind without a layout; its DXF name.
  static int16_t DwgTypeOf(const CRweEntity* e);
  static const char* KindNameOf(const CRweEntity* e);
  // One object's data framed onto the file: its size field (two bytes, or
  // four past 32,767 bytes), the data and the CRC; where it starts.
  static size_t FrameObject(std::vector<uint8_t>& file, const uint8_t* data, size_t n);
  // A reference from the object of handle own to target, as short as the
  // relative codes allow.
  static void RelativeRef(CRweDwgBitWriter& w, RWE_HANDLE own, RWE_HANDLE target);

 private:
  bool R2000() const { return version_ == 15; }
  // What every build does first: the refusal of what cannot be written,
  // the standard linetypes' handles, the R2000 class numbers.
  int32_t Prepare();
  // In place: whether the object just framed (from at, after the bytes
  // before) is the old file's object of its handle byte for byte, and then
  // taken back; a section likewise, its old locator kept.
  bool SameAsOld(RWE_HANDLE handle, size_t before, size_t at);
  void SameSectionAsOld(size_t at, int locator);
  // In place: the map of the objects written merged into the old one, less
  // the handles of deleted entities; the closing sections.
  void WriteObjectMapInPlace();
  void WriteClosingInPlace();
  // Object framing: the bytes of the bit writer become one object of the
  // file (size field, data, CRC), entered into the map under its handle.
  void EndObject(RWE_HANDLE handle);
  // Where the next byte goes in the file, and the bytes so far out to it.
  size_t Pos() const { return base_ + file_.size(); }
  void Flush();
  void PutRaw(const void* p, size_t n);
  void PutLong(uint32_t v) { PutRaw(&v, 4); }
  void PatchLong(size_t at, uint32_t v);

  void WriteFileHeader();
  void WriteHeaderVariables();
  void WriteHeader13();
  void WriteHeader2000();
  void WriteClasses();
  void WriteSection(const uint8_t* startSentinel, const uint8_t* endSentinel, int locator);
  void WriteObjects();
  void WriteObjectMap();
  // Sections of the map's pairs (rising handles), and the closing one of a
  // map that began at start.
  void WriteMapSections(const std::pair<RWE_HANDLE, uint32_t>* map, size_t n);
  void CloseObjectMap(size_t start);
  void WriteSection3();
  void WriteSection5();
  void WriteImageSection();
  void WriteMeasurement(uint32_t value);
  void WriteMinimalImage();

  // Non-entity objects: the common head (type, handle, extended data,
  // reactor count) and the start of the handle data.
  void ObjectHead(int16_t type, RWE_HANDLE handle, const CRweObject* o, int32_t reactors = -1);
  void HandlesStart() { w_.PatchLongAtMark(uint32_t(w_.BitCount())); }
  void WriteEed(const struct CRweEedBlock* eed);
  void Control(int16_t type, RWE_HANDLE handle, const std::vector<RWE_HANDLE>& entries,
               const std::vector<RWE_HANDLE>& extra = {});
  void RecordHead(int16_t type, const CRweObject* r);
  void RecordFlags(const CRweObject* r);
  void RecordTail(const CRweObject* r, RWE_HANDLE control);
  void WriteTables();
  void WriteDictionaries();
  // R2000: the layouts, the plot-settings dictionary and the plot-style
  // names with their placeholder; the class numbers of their objects.
  void WriteR2000Objects();
  int16_t ClassNumber(const char* cls, const char* dxf, bool entity);
  void Dictionary(RWE_HANDLE handle, RWE_HANDLE owner, const std::vector<std::pair<const char*, RWE_HANDLE>>& items);
  void WriteBlocks();
  void WriteBlockRecord(CRweBlockRecord* r);
  void WriteBlockEntities(CRweBlockRecord* r, int16_t mode, RWE_HANDLE owner);
  void WriteEntity(CRweEntity* e, int16_t type, int16_t mode, RWE_HANDLE owner, const CRweEntity* prev,
                   const CRweEntity* next);
  // The DWG type of an entity in the release written (the class number of
  // LWPOLYLINE and HATCH in R13 and R14, taken when first wanted).
  int16_t TypeOf(CRweEntity* e);
  int16_t EntityClass(bool hatch);
  // The common data of an entity's object up to its own fields, and its
  // common handle data. A vertex (of polyline e) passes its own handle,
  // colour, linetype and extended data.
  struct Common {
    RWE_HANDLE own;
    int16_t mode;
    bool links;
    int16_t color;
    RWE_HANDLE ltype;
    const struct CRweEedBlock* eed;
    bool vertex;
  };
  void EntityStart(const CRweEntity* e, int16_t type, const Common& c);
  void EntityHandles(const CRweEntity* e, const Common& c, RWE_HANDLE owner, RWE_HANDLE prev, RWE_HANDLE next);
  // The fields of the kinds with arrays or owned objects (dwg_write_complex.cpp),
  // their handles, and the objects they own written after them.
  void ComplexFields(CRweEntity* e, int16_t type);
  void ComplexHandles(CRweEntity* e, int16_t type);
  void ComplexFollowers(CRweEntity* e, int16_t type);
  void WriteVertices(CRwePolyline* p);
  void WriteSeqend(CRweEntity* seqend, RWE_HANDLE owner);

  CRweDrawing* d_;
  int32_t version_;
  CRweDwgBitWriter w_;
  std::vector<uint8_t> file_;
  int fd_ = -1;
  size_t base_ = 0;            // bytes already out to fd_
  std::vector<uint8_t> head_;  // the file header, kept to be completed last
  size_t headSize_ = 0;
  int writeErrno_ = 0;
  std::vector<std::pair<RWE_HANDLE, uint32_t>> map_;
  std::string failure_;
  const CRweDwgOldFile* old_ = nullptr;
  size_t marked_ = 0;  // the next of old_->marked
  std::vector<CRweEntity*> written_;
  uint32_t locators_[6][2] = {};
  size_t imageAddress_ = 0;
  int16_t classLayout_ = 0, classDictionaryWithDefault_ = 0, classPlaceholder_ = 0;
};
