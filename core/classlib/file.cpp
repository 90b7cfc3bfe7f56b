/*
 * Writes and reads a file of records, each a header with kind, id, size and count followed by a
 * body, and answers questions about files by name. Saving writes a header, then the elements, and
 * goes back to correct the count when some were left out. Loading finds and checks a header with
 * TakeHeader, then fills the caller's buffer or container. The transfers share the file position
 * and m_ok, which a failed write or a damaged record clears; after that, reading and writing do
 * nothing until a file is opened again.
 */
#include "core/classlib/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/classlib/containers.h"
#include "core/classlib/error.h"
#include "platform/base/bytes.h"
#include "platform/kernel/paths.h"

namespace clib_record {

void Encode(const Header& h, const uint32_t* para, std::vector<uint8_t>& out) {
  bytes::Writer w(out);
  Fields(w, h);
  if (para) w.U32(*para);
}

Header Decode(bytes::Reader& r) {
  Header h;
  bytes::FieldReader io(r);
  Fields(io, h);
  return h;
}

// Runs the field list against a counter at build time. A field added to Fields fails to compile
// here until kHeaderBytes agrees, which matters because ReadHeader and the walk in Seek step by
// that fixed size.
static_assert([] {
  bytes::FieldSize n;
  const Header h{};
  Fields(n, h);
  return n.Size();
}() == kHeaderBytes, "the header's field list and its stored size differ");

// Works out the body length from the header alone and checks it against the bytes that remain. A
// block's body is its size; an array or list of size 8 and count 10 takes kParaBytes + 80.
// Sections are refused, along with unknown kinds, as a section's size spans other records.
bool BodyBytes(const Header& h, uint64_t remaining, uint64_t& body) {
  switch (h.kind) {
    case kBlock:
      if (h.count != 1) return false;
      body = h.size;
      break;
    case kArray:
    case kList: {
      if (h.size == 0) return false;
      uint64_t elements = uint64_t(h.size) * uint64_t(h.count);  // two 32-bit factors: no overflow in 64 bits
      if (elements > UINT64_MAX - kParaBytes) return false;
      body = kParaBytes + elements;
      break;
    }
    default: return false;
  }
  return body <= remaining;
}

}  // namespace clib_record

namespace {

constexpr int16_t kSection = clib_record::kSection;
constexpr int16_t kBlock = clib_record::kBlock;
constexpr int16_t kArray = clib_record::kArray;
constexpr int16_t kList = clib_record::kList;
constexpr int64_t kHeaderSize = clib_record::kHeaderBytes;
constexpr int64_t kParaSize = clib_record::kParaBytes;
// Elements move through a staging buffer of about this size, one system
// call per buffer-full.
constexpr size_t kStageBytes = size_t(1) << 18;
// The most that one call to the system moves.
constexpr int64_t kChunk = int64_t(1) << 24;

void Encode(const CLIB_RecordHeader& h, const uint32_t* para, std::vector<uint8_t>& out) {
  clib_record::Header stored;
  stored.kind = static_cast<uint16_t>(h.kind);
  stored.id = static_cast<uint16_t>(h.id);
  stored.size = static_cast<uint32_t>(h.size);
  stored.count = static_cast<uint32_t>(h.count);
  clib_record::Encode(stored, para, out);
}

CLIB_RecordHeader Decode(const uint8_t* b) {
  bytes::Reader r(b, kHeaderSize);
  clib_record::Header stored = clib_record::Decode(r);
  CLIB_RecordHeader h;
  h.kind = static_cast<int16_t>(stored.kind);
  h.id = static_cast<int16_t>(stored.id);
  h.size = static_cast<int32_t>(stored.size);
  h.count = static_cast<int32_t>(stored.count);
  return h;
}

// Bytes of a record's body that a walk steps over. A walk steps into a
// section (its size counts its own header), so records inside one are found.
int64_t BodyLength(const CLIB_RecordHeader& h) {
  if (h.size < 0 || h.count < 0) return 0;
  clib_record::Header stored{static_cast<uint16_t>(h.kind), 0, static_cast<uint32_t>(h.size),
                             static_cast<uint32_t>(h.count)};
  uint64_t body = 0;
  // BodyBytes refuses a section, which gives 0 here: the walk then moves on by the header alone
  // and lands on the section's first inner record.
  return clib_record::BodyBytes(stored, uint64_t(INT64_MAX), body) ? int64_t(body) : 0;
}

// Whether a header read just before position `after` can be a record of a
// file of `fileSize` bytes.
bool Sound(const CLIB_RecordHeader& h, int64_t after, int64_t fileSize) {
  if (h.size < 0 || h.count < 0) return false;
  int64_t end;
  switch (h.kind) {
    case kSection:
      if (h.count != 1 || h.size < kHeaderSize) return false;
      // A section's size includes its header, so its end is counted from where the header began:
      // header at 100, size 400, end 500.
      end = after - kHeaderSize + h.size;
      break;
    case kBlock:
      if (h.count != 1) return false;
      end = after + h.size;
      break;
    case kArray:
    case kList:
      if (h.size == 0) return false;
      end = after + BodyLength(h);
      break;
    default: return false;
  }
  // A record may end exactly at the end of the file. The second limit keeps later positions within
  // the 32-bit LONG that the seeking methods take and return.
  return end <= fileSize && end <= INT32_MAX;
}

// A staging buffer of whole elements. The common size is kept for the
// thread between operations (fresh memory costs a page fault per page);
// larger elements get a buffer of their own, released on every way out.
class Stage {
 public:
  // Fits as many whole elements as kStageBytes (262144) holds: length 100 gives 2621 slots, while
  // length 300000 gives 0, raised to 1, and that one element gets its own buffer. The length is a
  // divisor and must not be 0; SaveElements and Sound refuse that beforehand.
  explicit Stage(size_t length) : length_(length) {
    per_ = kStageBytes / length;
    if (per_ == 0) per_ = 1;
    if (per_ * length <= kStageBytes) {
      // Small-element stages on one thread share these bytes, so the use of one must be over
      // before another begins.
      thread_local std::vector<char> kept;
      if (kept.size() < kStageBytes) kept.resize(kStageBytes);
      p_ = kept.data();
    } else {
      own_ = static_cast<char*>(std::malloc(per_ * length));
      p_ = own_;
      if (!p_) Error.MemoryFull();
    }
  }
  ~Stage() { std::free(own_); }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;
  char* Slot(size_t i) const { return p_ + i * length_; }
  char* Data() const { return p_; }
  size_t Per() const { return per_; }
  bool Ok() const { return p_ != nullptr; }

 private:
  size_t length_;
  size_t per_;
  char* p_ = nullptr;
  char* own_ = nullptr;
};

// Where loaded elements go, one policy per container.
struct DimSink {
  C_DIM* c;
  LONG n;
  // n moves on only in Kept, so an element the filter drops is overwritten by the next one, and
  // Finish sets the count to the kept ones.
  char* Slot() { return c->Ptr(n); }
  void Kept() { ++n; }
  void Finish() { c->Count(n); }
};
struct DimExtSink {
  C_DIMEXT* c;
  LONG n;
  char* Slot() { return c->Ptr(n); }
  void Kept() { ++n; }
  void Finish() { c->Count(n); }
};
// The list reads into a spare record that a dropped element leaves for the next.
struct ListSink {
  C_LIST* c;
  char* spare;
  char* Slot() {
    // Add is called only when no spare is left over, so a run of dropped elements uses up one
    // record; Finish deletes that spare from the end of the list.
    if (!spare) spare = c->Add();
    return spare;
  }
  void Kept() { spare = nullptr; }
  void Finish() {
    if (spare) c->Del(c->Count() - 1);
    spare = nullptr;
  }
};

}  // namespace

C_FILE::C_FILE() : m_hFile(nullptr), m_ok(0), m_saveFlags(4), m_openFlags(4), m_sectionStart(0), m_sectionId(0) {
  std::memset(&m_parse, 0, sizeof m_parse);
  m_path[0] = m_folder[0] = m_file[0] = m_fileTitle[0] = m_filter[0] = '\0';
  m_saveTitle[0] = m_openTitle[0] = '\0';
  std::memset(&m_last, 0, sizeof m_last);
  InitDialogs();
}

// ---------------------------------------------------------------- open and close

HANDLE C_FILE::OpenFile(char const* path, unsigned int mode) {
  // Modes 1 and 4096 empty an existing file, 2 keeps its content and makes the file when it is
  // missing, and 0 needs it to exist. Any other mode leaves disposition at 0, and no file is
  // opened. The share mode of 0 keeps the file from being opened a second time until Close.
  DWORD access = 0, disposition = 0;
  switch (mode) {
    case 0:
      access = GENERIC_READ;
      disposition = OPEN_EXISTING;
      break;
    case 1:
    case 4096:
      access = GENERIC_WRITE;
      disposition = CREATE_ALWAYS;
      break;
    case 2:
      access = GENERIC_READ | GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      break;
    default: break;
  }
  HANDLE h = INVALID_HANDLE_VALUE;
  if (disposition)
    h = CreateFileA(path, access, 0, nullptr, disposition, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  else
    SetLastError(ERROR_INVALID_PARAMETER);
  m_hFile = h;
  m_ok = 1;
  return h;
}

HANDLE C_FILE::Create(char const* path) { return OpenFile(path, 4096); }
HANDLE C_FILE::OpenWrite(char const* path) { return OpenFile(path, 1); }
HANDLE C_FILE::OpenReadWrite(char const* path) { return OpenFile(path, 2); }
HANDLE C_FILE::OpenRead(char const* path) { return OpenFile(path, 0); }

// Returns m_ok, not just the outcome of closing: 0 can also mean that a write or a move failed, or
// a record was found damaged, at some time since opening.
int C_FILE::Close() {
  if (!m_hFile) return 0;
  if (!CloseHandle(m_hFile)) return 0;
  m_hFile = nullptr;
  return m_ok;
}

bool C_FILE::Ready() const { return m_hFile != nullptr && m_ok; }

// Marks the file bad and returns 0, so that callers can return its result as int, LONG or bool.
// Ready is false from then on, and Read and Write do nothing.
int C_FILE::Damaged() {
  m_ok = 0;
  return 0;
}

// ---------------------------------------------------------------- positioning

LONG C_FILE::Move(int64_t distance, DWORD method, bool clearOnFailure) {
  if (!Ready()) {
    if (clearOnFailure) m_ok = 0;
    return -1;
  }
  LONG high = static_cast<LONG>(distance >> 32);
  DWORD low = SetFilePointer(m_hFile, static_cast<LONG>(static_cast<uint32_t>(distance)), &high, method);
  int64_t pos = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low);
  // A low half of 0xFFFFFFFF can belong to a real position, so only the last error tells it from a
  // failure. Positions above INT32_MAX count as failures, since the result is a 32-bit LONG.
  if ((low == INVALID_SET_FILE_POINTER && GetLastError() != 0) || pos < 0 || pos > INT32_MAX) {
    if (clearOnFailure) m_ok = 0;
    return -1;
  }
  return static_cast<LONG>(pos);
}

LONG C_FILE::Pointer() { return Move(0, FILE_CURRENT, true); }
LONG C_FILE::Head() { return Move(0, FILE_BEGIN, true); }
LONG C_FILE::Last() { return Move(0, FILE_END, true); }
LONG C_FILE::HSeek(LONG position) { return Move(position, FILE_BEGIN, true); }
LONG C_FILE::LSeek(LONG offset) { return Move(offset, FILE_END, true); }
// A long argument picks this relative move, while an int picks the search by id, so the argument's
// type matters at each call. Unlike the other moves, a failure here leaves m_ok alone.
LONG C_FILE::Seek(long offset) {
  if (offset < INT32_MIN || offset > INT32_MAX) return -1;
  return Move(offset, FILE_CURRENT, false);
}

int64_t C_FILE::FileSize() {
  DWORD high = 0;
  DWORD low = GetFileSize(m_hFile, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != 0) return -1;
  return static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
}

// ---------------------------------------------------------------- transfer

LONG C_FILE::Read(char* buffer, LONG n) {
  if (!Ready() || n <= 0 || !buffer) return 0;
  DWORD got = 0;
  if (!ReadFile(m_hFile, buffer, static_cast<DWORD>(n), &got, nullptr)) return 0;
  return static_cast<LONG>(got);
}

LONG C_FILE::Write(const char* data, LONG n) {
  if (!Ready() || n <= 0 || !data) return 0;
  DWORD put = 0;
  BOOL done = WriteFile(m_hFile, data, static_cast<DWORD>(n), &put, nullptr);
  // Whatever did not go out leaves the file incomplete: Close reports it.
  if (!done || put < static_cast<DWORD>(n)) m_ok = 0;
  return static_cast<LONG>(put);
}

bool C_FILE::ReadAll(char* p, int64_t n) {
  while (n > 0) {
    LONG want = static_cast<LONG>(n < kChunk ? n : kChunk);
    LONG got = Read(p, want);
    if (got != want) return false;
    p += got;
    n -= got;
  }
  return true;
}

bool C_FILE::WriteAll(const char* p, int64_t n) {
  while (n > 0) {
    LONG want = static_cast<LONG>(n < kChunk ? n : kChunk);
    if (Write(p, want) != want) return false;
    p += want;
    n -= want;
  }
  return true;
}

// ---------------------------------------------------------------- files by name

int C_FILE::GetTime(char const* path, unsigned int* year, unsigned int* month, unsigned int* day, unsigned int* hour,
                    unsigned int* minute, unsigned int* second) {
  unsigned int* outs[] = {year, month, day, hour, minute, second};
  for (unsigned int* o : outs)
    if (o) *o = 0;
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FILETIME written;
  BOOL got = GetFileTime(h, nullptr, nullptr, &written);
  CloseHandle(h);
  WORD date, time;
  // The time as stored (UTC), not converted to local time.
  if (!got || !FileTimeToDosDateTime(&written, &date, &time)) return 0;
  // Unpacks the DOS words: 7 bits of years since 1980, 4 of month and 5 of day; then 5 bits of
  // hour, 6 of minutes and 5 of halved seconds. A seconds field of 29 gives 58, so odd seconds
  // never come out.
  unsigned int values[] = {1980u + (date >> 9),  (date >> 5) & 15u, date & 31u,
                           unsigned(time >> 11), (time >> 5) & 63u, 2u * (time & 31u)};
  for (int i = 0; i < 6; ++i)
    if (outs[i]) *outs[i] = values[i];
  return 1;
}

int C_FILE::Delete(char const* path) { return DeleteFileA(path) ? 1 : 0; }

int C_FILE::Exist(char const* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0; }

int C_FILE::Parse(char const* path) { return ::OpenFile(path, &m_parse, OF_PARSE) != HFILE_ERROR ? 1 : 0; }

// ---------------------------------------------------------------- headers and sections

bool C_FILE::WriteHeader(const CLIB_RecordHeader& h, const uint32_t* para) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + kParaSize);
  Encode(h, para, out);
  return WriteAll(reinterpret_cast<const char*>(out.data()), static_cast<int64_t>(out.size()));
}

LONG C_FILE::HeaderWrite(int id) {
  LONG start = Pointer();
  // Remembers where the section starts and holds its place with zeros until FooterWrite knows the
  // size. One start and one id are kept, so a section must be finished before the next begins.
  m_sectionStart = start;
  m_sectionId = id;
  static const char zeros[kHeaderSize] = {};
  if (Write(zeros, kHeaderSize) != kHeaderSize) return 0;
  return start + static_cast<LONG>(kHeaderSize);
}

LONG C_FILE::FooterWrite() {
  LONG end = Pointer();
  if (end < 0) return 0;
  if (HSeek(m_sectionStart) >= 0) {
    // The size runs from the section's header to the present end: start 100 and end 500 give 400,
    // header included, as Sound expects.
    CLIB_RecordHeader h = {kSection, static_cast<int16_t>(m_sectionId), end - m_sectionStart, 1};
    if (!WriteHeader(h, nullptr)) return 0;
  }
  HSeek(end);
  return end;
}

int C_FILE::ReadHeader(CLIB_RecordHeader& h) {
  uint8_t b[kHeaderSize];
  LONG got = Read(reinterpret_cast<char*>(b), kHeaderSize);
  if (got != kHeaderSize) return got == 0 ? 0 : -1;
  h = Decode(b);
  return 1;
}

// Returns the position of the record's body and leaves the file there, with the header in m_last;
// 0 means not found. Ids must fit in a signed 16-bit field, and 0 cannot be searched for, since
// TakeHeader uses it for the next record in the file.
LONG C_FILE::Seek(int id) {
  m_last.id = 0;
  if (!Ready()) return 0;
  int64_t size = FileSize();
  LONG here = Pointer();
  if (size < 0 || here < 0) return 0;

  // The record at the current position first: reading in file order needs no walk.
  CLIB_RecordHeader h;
  if (ReadHeader(h) == 1) {
    m_last = h;
    // With duplicate ids the record at the current position wins; otherwise the walk finds the
    // first one from the start of the file. A mismatch or an unsound header here is no damage yet,
    // as the position need not be at a record.
    if (h.id == id && Sound(h, here + kHeaderSize, size)) return here + static_cast<LONG>(kHeaderSize);
  }
  m_last.id = 0;
  if (Head() < 0) return 0;
  if (id == 0) return 0;  // the cleared id already "matches": the start of the file

  int64_t pos = 0;
  for (;;) {
    if (pos == size) return 0;  // the end: no such record
    int r = ReadHeader(h);
    if (r != 1) return Damaged();  // a header cut off by the end of the file
    m_last = h;
    if (!Sound(h, pos + kHeaderSize, size)) return Damaged();
    if (h.id == id) return static_cast<LONG>(pos + kHeaderSize);
    pos += kHeaderSize + BodyLength(h);
    if (HSeek(static_cast<LONG>(pos)) < 0) return 0;
  }
}

bool C_FILE::TakeHeader(int id, int layout, CLIB_RecordHeader& h) {
  if (!Ready()) return false;
  // Id 0 takes whatever record comes next, without stepping into sections; any other id searches.
  // A missing record or the end of the file gives false with m_ok kept, while a bad header or the
  // wrong kind is damage.
  if (id != 0) {
    if (Seek(id) == 0) return false;
    h = m_last;
  } else {
    int64_t size = FileSize();
    LONG here = Pointer();
    if (size < 0 || here < 0) return false;
    if (here == size) return false;  // nothing more in the file
    if (ReadHeader(h) != 1 || !Sound(h, here + kHeaderSize, size)) return Damaged();
  }
  // Arrays and lists share one body layout; a block or a section is no array.
  bool fits = layout == kBlock ? h.kind == kBlock : (h.kind == kArray || h.kind == kList);
  if (!fits) return Damaged();
  return true;
}

bool C_FILE::ReadPara() {
  char para[kParaSize];
  return ReadAll(para, kParaSize);
}

void C_FILE::FixCount(LONG start, const CLIB_RecordHeader& h, uint32_t para, LONG written, bool& ok) {
  // Rewrites the header and para in place, which works because their size is fixed, then returns
  // to the end so that the next record follows. ok is only ever cleared here, so an earlier
  // failure stays.
  LONG end = Pointer();
  if (end < 0 || HSeek(start) < 0) {
    ok = false;
    return;
  }
  CLIB_RecordHeader fixed = h;
  fixed.count = written;
  if (!WriteHeader(fixed, &para)) ok = false;
  if (HSeek(end) < 0) ok = false;
}

// ---------------------------------------------------------------- blocks

int C_FILE::Save(const char* data, LONG size, int id) {
  if (size < 0 || (size > 0 && !data)) return 0;
  CLIB_RecordHeader h = {kBlock, static_cast<int16_t>(id), size, 1};
  if (!WriteHeader(h, nullptr)) return 0;
  return WriteAll(data, size) ? 1 : 0;
}

int C_FILE::Load(char* buffer, LONG bufferSize, int id) {
  CLIB_RecordHeader h;
  if (!TakeHeader(id, kBlock, h)) return 0;
  // A block too large for the buffer is refused before any of its body is read, and m_ok stays
  // set, as the record itself is in order.
  if (bufferSize < h.size || (h.size > 0 && !buffer)) return 0;
  if (!ReadAll(buffer, h.size)) return Damaged();
  return 1;
}

int C_FILE::Save(C_BUFFER* buffer, int id) {
  if (!buffer || buffer->Size() > static_cast<unsigned int>(INT32_MAX)) return 0;
  return Save(buffer->Ptr(), static_cast<LONG>(buffer->Size()), id);
}

int C_FILE::Load(C_BUFFER* buffer, int id) {
  if (!buffer) return 0;
  LONG size = buffer->Size() > static_cast<unsigned int>(INT32_MAX) ? INT32_MAX : static_cast<LONG>(buffer->Size());
  return Load(buffer->Ptr(), size, id);
}

// ---------------------------------------------------------------- arrays and lists

template <class At>
int C_FILE::SaveElements(int16_t kind, int id, unsigned int length, LONG count, uint32_t para, Filter filter, At at,
                         const char* run) {
  // The header first carries the full count. If the filter drops elements, or at gives no storage
  // for some, FixCount replaces it: 5 elements with 2 dropped end with a count of 3. Length 0 is
  // refused, as Sound would reject such a record on loading.
  if (length == 0 || length > static_cast<unsigned int>(INT32_MAX) || count < 0) return 0;
  CLIB_RecordHeader h = {kind, static_cast<int16_t>(id), static_cast<int32_t>(length), count};
  LONG start = Pointer();
  if (start < 0 || !WriteHeader(h, &para)) return 0;
  bool ok = true;
  LONG written = 0;
  if (run && !filter) {
    // One contiguous run of elements goes out as it stands.
    ok = WriteAll(run, int64_t(count) * length);
    written = count;
  } else if (run) {
    // A contiguous run is staged a buffer-full at a time; the filter sees
    // each copy, and the kept ones close up before they go out.
    Stage stage(length);
    if (!stage.Ok()) return 0;
    for (LONG base = 0; base < count && m_ok; base += static_cast<LONG>(stage.Per())) {
      LONG k = count - base < static_cast<LONG>(stage.Per()) ? count - base : static_cast<LONG>(stage.Per());
      std::memcpy(stage.Data(), run + size_t(base) * length, size_t(k) * length);
      size_t used = 0;
      for (LONG j = 0; j < k; ++j) {
        char* slot = stage.Slot(static_cast<size_t>(j));
        // The filter gets the staged copy, so what it changes goes to the file and not to the
        // container.
        if (!filter(slot)) continue;
        if (used != static_cast<size_t>(j)) std::memmove(stage.Slot(used), slot, length);
        ++used;
      }
      if (used && !WriteAll(stage.Data(), int64_t(used) * length)) break;
      written += static_cast<LONG>(used);
    }
    if (!m_ok) ok = false;
  } else {
    Stage stage(length);
    if (!stage.Ok()) return 0;
    size_t used = 0;
    for (LONG i = 0; i < count && m_ok; ++i) {
      const char* e = at(i);
      if (!e) continue;  // no storage for it: left out
      char* slot = stage.Slot(used);
      std::memcpy(slot, e, length);
      if (filter && !filter(slot)) continue;
      if (++used == stage.Per()) {
        if (!WriteAll(stage.Data(), int64_t(used) * length)) break;
        written += static_cast<LONG>(used);
        used = 0;
      }
    }
    if (used && m_ok && WriteAll(stage.Data(), int64_t(used) * length)) written += static_cast<LONG>(used);
    if (!m_ok) ok = false;
  }
  // Elements left out: the header gets the count that was written.
  if (written != count) FixCount(start, h, para, written, ok);
  return ok && m_ok ? 1 : 0;
}

bool C_FILE::BeginLoad(int id, unsigned int length, CLIB_RecordHeader& h) {
  if (!TakeHeader(id, kArray, h)) return false;
  if (!ReadPara()) return Damaged();
  // Larger elements than the container's do not fit; the container stays as it was.
  if (static_cast<uint32_t>(h.size) > length) return false;
  return true;
}

template <class Sink>
int C_FILE::LoadElements(const CLIB_RecordHeader& h, Filter filter, Sink& sink) {
  size_t size = static_cast<size_t>(h.size);
  Stage stage(size);
  if (!stage.Ok()) return 0;
  LONG remaining = h.count;
  while (remaining > 0) {
    LONG k = remaining < static_cast<LONG>(stage.Per()) ? remaining : static_cast<LONG>(stage.Per());
    int64_t want = int64_t(k) * h.size;
    int64_t got = ReadUpTo(stage.Data(), want);
    // A short read still yields its whole elements: size 8 with 20 of 32 bytes read gives 2, which
    // go to the sink before the record is reported damaged.
    LONG whole = static_cast<LONG>(got / h.size);
    for (LONG j = 0; j < whole; ++j) {
      char* p = sink.Slot();
      if (!p) continue;  // no storage: the element is left out
      std::memcpy(p, stage.Slot(j), size);
      if (!filter || filter(p)) sink.Kept();
    }
    if (got != want) {
      sink.Finish();
      return Damaged();
    }
    remaining -= k;
  }
  sink.Finish();
  return 1;
}

int64_t C_FILE::ReadUpTo(char* p, int64_t n) {
  int64_t done = 0;
  while (done < n) {
    LONG want = static_cast<LONG>(n - done < kChunk ? n - done : kChunk);
    LONG got = Read(p + done, want);
    if (got <= 0) break;
    done += got;
    if (got != want) break;
  }
  return done;
}

int C_FILE::Save(C_DIM* dim, int id, Filter filter) {
  if (!dim) return 0;
  int32_t para = 0;
  dim->LoadPara(&para);
  return SaveElements(
      kArray, id, dim->Length(), dim->Count(), static_cast<uint32_t>(para), filter,
      [dim](LONG i) { return dim->Ptr(i); }, nullptr);
}

int C_FILE::Save(C_DIMEXT* dim, int id, Filter filter) {
  if (!dim) return 0;
  int32_t para = 0;
  dim->LoadPara(&para);
  LONG count = dim->Count();
  const char* run = count > 0 ? dim->Ptr(0) : nullptr;
  return SaveElements(
      kArray, id, dim->Length(), count, static_cast<uint32_t>(para), filter, [dim](LONG i) { return dim->Ptr(i); },
      run);
}

int C_FILE::Save(C_LIST* list, int id, Filter filter) {
  if (!list) return 0;
  LONG count = list->Count();
  int32_t para = 0;
  list->LoadPara(&para);
  return SaveElements(
      kList, id, list->Length(), count, static_cast<uint32_t>(para), filter, [list](LONG i) { return list->Ptr(i); },
      nullptr);
}

int C_FILE::Load(C_DIM* dim, int id, Filter filter) {
  CLIB_RecordHeader h;
  if (!dim || !BeginLoad(id, dim->Length(), h)) return 0;
  // Cleared only after BeginLoad has accepted the header, so a missing or unfit record leaves the
  // old elements in place.
  dim->Clear();
  DimSink sink{dim, 0};
  return LoadElements(h, filter, sink);
}

int C_FILE::Load(C_DIMEXT* dim, int id, Filter filter) {
  CLIB_RecordHeader h;
  if (!dim || !BeginLoad(id, dim->Length(), h)) return 0;
  dim->Clear();
  // The direct way needs equal sizes, or the file's elements would not line up with the
  // container's.
  if (h.count > 0 && static_cast<uint32_t>(h.size) == dim->Length()) {
    // Whole elements go straight into the contiguous region, had once at its
    // full size; the filter sees each in its place, and the kept ones close up.
    char* base = dim->Ptr(h.count - 1) ? dim->Ptr(0) : nullptr;
    if (base) {
      size_t size = static_cast<size_t>(h.size);
      if (!filter) {
        int64_t want = int64_t(h.count) * h.size;
        int64_t got = ReadUpTo(base, want);
        dim->Count(static_cast<LONG>(got / h.size));
        return got == want ? 1 : Damaged();
      }
      LONG per = static_cast<LONG>(kStageBytes / size) ? static_cast<LONG>(kStageBytes / size) : 1;
      LONG n = 0;
      for (LONG first = 0; first < h.count; first += per) {
        LONG k = h.count - first < per ? h.count - first : per;
        char* chunk = base + size_t(first) * size;
        int64_t want = int64_t(k) * h.size;
        int64_t got = ReadUpTo(chunk, want);
        LONG whole = static_cast<LONG>(got / h.size);
        for (LONG j = 0; j < whole; ++j) {
          // n never passes first + j, so moving down cannot overwrite an element not yet looked
          // at. With 4 elements and the second dropped, the third moves to place 1 and the fourth
          // to place 2, leaving n at 3.
          char* dst = base + size_t(n) * size;
          char* src = chunk + size_t(j) * size;
          if (dst != src) std::memmove(dst, src, size);
          if (filter(dst)) ++n;
        }
        if (got != want) {
          dim->Count(n);
          return Damaged();
        }
      }
      dim->Count(n);
      return 1;
    }
    // No storage for the whole run: start again empty and take the elements one at a time, leaving
    // out those that get none.
    dim->Clear();
  }
  DimExtSink sink{dim, 0};
  return LoadElements(h, filter, sink);
}

int C_FILE::Load(C_LIST* list, int id, Filter filter) {
  CLIB_RecordHeader h;
  if (!list || !BeginLoad(id, list->Length(), h)) return 0;
  list->Clear();
  ListSink sink{list, nullptr};
  return LoadElements(h, filter, sink);
}

std::string C_FileSystemProblem(const char* path) {
  const std::string lf = winpath::LinuxOf(path ? path : "");
  if (lf.empty()) return "ファイル名が正しくありません。";
  struct stat st;
  if (stat(lf.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "ファイルがありません。";
    if (errno == EACCES) return "ファイルを開く権限がありません。";
    return std::string("ファイルを開けません (") + std::strerror(errno) + ")。";
  }
  // Folders are sorted out before the access check, since a readable folder would pass it and be
  // taken for a file.
  if (S_ISDIR(st.st_mode)) return "フォルダです。ファイルではありません。";
  if (access(lf.c_str(), R_OK) != 0) return "ファイルを開く権限がありません。";
  if (st.st_size == 0) return "ファイルが空です。";
  return "";
}
