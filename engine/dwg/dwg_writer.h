// Writing the current drawing as a DWG R13, R14 or R2000 file: file header
// and section locators, header variables, classes, control objects, table
// records, dictionaries, block records with their entities, the object map
// and the small closing sections. The file goes out as it is made, every
// CRC computed, a megabyte at a time (its head, which locates the sections,
// last) into a temporary file renamed over the target, so a failed save
// leaves the old file as it was.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/dwg/dwg_bitwriter.h"

class CRweDrawing;
class CRweEntity;
class CRweBlockRecord;
class CRweObject;
class CRwePolyline;

// The bytes of the file being assembled: appended to, never cleared before
// they are written (a vector's resize would clear them first).
class CRweDwgFileBytes {
 public:
  size_t size() const { return n_; }
  uint8_t* data() { return p_.get(); }
  const uint8_t* data() const { return p_.get(); }
  uint8_t& operator[](size_t i) { return p_[i]; }
  void clear() { n_ = 0; }
  void reserve(size_t c) {
    if (c > cap_) Regrow(c);
  }
  // Room for k more bytes, for the caller to fill; where it starts.
  uint8_t* Extend(size_t k) {
    if (n_ + k > cap_) Regrow(n_ + k > 2 * cap_ ? n_ + k : 2 * cap_);
    uint8_t* at = p_.get() + n_;
    n_ += k;
    return at;
  }
  // The length cut back to n (bytes of an Extend left unused).
  void Truncate(size_t n) { n_ = n; }
  void push_back(uint8_t b) { *Extend(1) = b; }
  // k bytes of v; n bytes from elsewhere.
  void Fill(size_t k, uint8_t v) { std::memset(Extend(k), v, k); }
  void Append(const void* p, size_t n) {
    if (n) std::memcpy(Extend(n), p, n);
  }

 private:
  void Regrow(size_t c) {
    std::unique_ptr<uint8_t[]> q(new uint8_t[c]);
    if (n_) std::memcpy(q.get(), p_.get(), n_);
    p_ = std::move(q);
    cap_ = c;
  }
  std::unique_ptr<uint8_t[]> p_;
  size_t n_ = 0, cap_ = 0;
};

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
  // WriteErrno(). Checked: the caller has just named every kind without a
  // writer and every count beyond its field, as the save does before it
  // touches the drawing, and the walk is not made again.
  int32_t Build(int fd = -1, bool checked = false);
  // What a checked build takes of the save's walk: the entities of no type
  // of their own it met (the images among them).
  void NoteOthers(std::vector<const CRweEntity*> others) { noted_ = std::move(others); }
  // In place (dwg_inplace.cpp): onto the old file's end, from the current
  // position of fd, the header and classes sections where they differ from
  // the old ones, 512 zero bytes, the objects that differ, a new object map
  // and the closing sections; Head() is then the file header to put at the
  // start once all of it is on the disk. The same results as Build.
  int32_t BuildInPlace(int fd, const CRweDwgOldFile& old);
  const std::vector<uint8_t>& Head() const { return head_; }
  // The entities an in-place build wrote (their change marks go once the
  // file holds them).
  const std::vector<CRweEntity*>& Written() const { return writtenEntities_; }
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(file_.data(), file_.data() + file_.size()); }
  int WriteErrno() const { return writeErrno_; }
  const std::string& Failure() const { return failure_; }

  // The DXF name of an entity kind the writer has no layout for, or null
  // when it writes the entity.
  static const char* UnwrittenKind(const CRweEntity* e);
  // Why an entity cannot be written without cutting a count to its field
  // (a run of more than 32,767 pattern lines, dashes, multiline vertices
  // ...), naming it by kind and handle; "" when it fits.
  // (The kinds with counts are few; the check of every other entity of a
  // save stays a type test.)
  static std::string Overflow(const CRweEntity* e) { return HasCounts(e) ? CountOverflow(e) : std::string(); }
  // The DWG type of an entity (R2000's for LWPOLYLINE and HATCH), 0 for a
  // kind without a layout; its DXF name.
  static int16_t DwgTypeOf(const CRweEntity* e);
  static const char* KindNameOf(const CRweEntity* e);
  // One object's data framed onto the file: its size field (two bytes, or
  // four past 32,767 bytes), the data and the CRC; where it starts.
  static size_t FrameObject(std::vector<uint8_t>& file, const uint8_t* data, size_t n);
  // The same into room of at least n + 8 bytes: the count of bytes, and in
  // *start where the object starts in them.
  static size_t FrameObjectAt(uint8_t* out, const uint8_t* data, size_t n, size_t* start);
  // A reference from the object of handle own to target, as short as the
  // relative codes allow.
  static void RelativeRef(CRweDwgBitWriter& w, RWE_HANDLE own, RWE_HANDLE target);

 private:
  static bool HasCounts(const CRweEntity* e);
  static std::string CountOverflow(const CRweEntity* e);
  bool R2000() const { return version_ == 15; }
  // What every build does first: the refusal of what cannot be written,
  // the standard linetypes' handles, the R2000 class numbers.
  int32_t Prepare(bool checked);
  // The start of a build onto fd (-1: into Bytes()) from the file offset
  // base; the helper that writes behind ends with the object it gives back,
  // however the build ends.
  struct BehindEnds {
    CRweDwgWriter* w;
    ~BehindEnds() { w->EndBehind(); }
  };
  BehindEnds Begin(int fd, size_t base);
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
  // The bytes so far out to the file: handed to the helper that writes
  // behind while the next are made, or, the last, written here once the
  // helper is done.
  void Flush(bool last = false);
  // Writes n bytes at the file's end and starts the disk on them every few
  // megabytes; 0 or the system's reason. Only the holder of the bytes in
  // flight calls it (the save, or the helper while it writes).
  int WriteOut(const uint8_t* p, size_t n);
  struct Behind;
  void EndBehind();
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
  // Images: the classes of the entity and of its definition objects, the
  // image dictionary's handle (made when the drawing names none), before
  // the header is written; then the dictionary, each definition and each
  // image's reactor object.
  bool PrepareImages();
  void WriteImageObjects();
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
  CRweDwgFileBytes file_;
  int fd_ = -1;
  size_t base_ = 0;     // bytes already out to fd_ (or handed to the helper)
  size_t written_ = 0;  // bytes written to fd_
  size_t kicked_ = 0;   // bytes of those the disk was started on
  static constexpr size_t kFlushBytes = size_t(1) << 20, kKickBytes = size_t(2) << 20;
  std::vector<uint8_t> head_;  // the file header, kept to be completed last
  size_t headSize_ = 0;
  int writeErrno_ = 0;
  std::vector<std::pair<RWE_HANDLE, uint32_t>> map_, mapSpare_;
  std::string failure_;
  const CRweDwgOldFile* old_ = nullptr;
  size_t marked_ = 0;  // the next of old_->marked
  std::vector<CRweEntity*> writtenEntities_;
  std::vector<const CRweEntity*> noted_;
  uint32_t locators_[6][2] = {};
  size_t imageAddress_ = 0;
  int16_t classLayout_ = 0, classDictionaryWithDefault_ = 0, classPlaceholder_ = 0;
  int16_t classImage_ = 0, classImageDef_ = 0, classImageReactor_ = 0;
  RWE_HANDLE imageDict_ = 0;
  // Each image with its definition and its reactor object.
  struct ImageLink {
    RWE_HANDLE image, definition, reactor;
  };
  std::vector<ImageLink> images_;
  // Last, so that it ends (its thread joined) before the rest goes.
  std::unique_ptr<Behind, void (*)(Behind*)> behind_{nullptr, nullptr};
  bool behindTried_ = false;
};
