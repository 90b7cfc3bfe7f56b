// Streams of tagged blocks for the project and setting files (internal to
// the database): a buffered writer that encodes records straight into its
// buffer, and a reader that indexes the blocks of a file once, checks every
// header against the file's size and hands out whole records in chunks.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/classlib/file.h"
#include "core/database/records.h"
#include "platform/base/bytes.h"
#include "platform/base/wintypes.h"
#include "platform/kernel/save.h"

namespace cad {

// Sets the text of CAD_FileProblem.
void SetFileProblem(const std::string& text);

class BlockWriter {
 public:
  BlockWriter();
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Creates (or truncates) the file.
  bool Create(const char* path);
  // Flushes and closes; true only when every byte went out.
  bool Close();
  bool Ok() const { return m_ok; }

  // A raw block (kind 2) of the given bytes.
  void Block(uint16_t tag, const void* data, size_t size);

  // An array or list of `count` records: get(i, rec) fills a copy of
  // record i, may change it and says whether it is written. A block with
  // records left out gets the count written in its header; its parameter
  // keeps `count`.
  template <class Rec, class Get>
  void Records(uint16_t kind, uint16_t tag, LONG count, Get get) {
    constexpr size_t size = CAD_StoredSize<Rec>();
    static_assert(size > 0 && size <= kBufSize, "a record fits the buffer");
    int64_t headerAt = Position();
    Header(kind, tag, static_cast<uint32_t>(size), static_cast<uint32_t>(count), true, static_cast<uint32_t>(count));
    LONG written = 0;
    Rec r;
    // The records are encoded straight into the buffer (their stored size
    // is fixed) and go out to the file a buffer at a time.
    for (LONG i = 0; i < count && m_ok;) {
      bytes::Writer w(Room(size), m_buf.data() + kBufSize);
      for (; i < count && w.Room() >= size; ++i) {
        if (!get(i, r)) continue;
        Write(w, r);
        ++written;
      }
      m_used += w.Size();
    }
    if (written != count)
      FixCount(headerAt, kind, tag, static_cast<uint32_t>(size), static_cast<uint32_t>(written),
               static_cast<uint32_t>(count));
  }
  // The header and parameter of an array whose records the caller then
  // emits with Emit or Raw; the count must be right.
  void ArrayHeader(uint16_t kind, uint16_t tag, size_t size, uint32_t count, uint32_t para) {
    Header(kind, tag, static_cast<uint32_t>(size), count, true, para);
  }
  // An array of records already in their stored layout, back to back.
  void StoredArray(uint16_t tag, size_t recSize, const std::vector<uint8_t>& stored);
  template <class Rec>
  void Emit(const Rec& r) {
    constexpr size_t size = CAD_StoredSize<Rec>();
    static_assert(size > 0 && size <= kBufSize, "a record fits the buffer");
    bytes::Writer w(Room(size), m_buf.data() + kBufSize);
    Write(w, r);
    m_used += w.Size();
  }
  // Bytes already in their stored form. A long run goes to the file from
  // where it lies, without passing through the buffer.
  void Raw(const void* data, size_t n);
  // Room for up to `n` bytes at the buffer's end, filled by the caller and
  // then taken with Took; n at most BufferSize().
  uint8_t* Room(size_t n) {
    if (kBufSize - m_used < n) Flush();
    return m_buf.data() + m_used;
  }
  void Took(size_t n) { m_used += n; }
  static constexpr size_t BufferSize() { return kBufSize; }
  // Where the next byte goes in the file.
  int64_t Position() const { return m_pos + static_cast<int64_t>(m_used); }
  // Rewrites the header (and parameter) of an array written at headerAt,
  // once its count is known.
  void FixCount(int64_t headerAt, uint16_t kind, uint16_t tag, uint32_t size, uint32_t count, uint32_t para);

 private:
  // Small enough to stay in the processor's cache between the encoding and
  // the copy into the file.
  static constexpr size_t kBufSize = size_t(256) << 10;
  void Header(uint16_t kind, uint16_t tag, uint32_t size, uint32_t count, bool withPara, uint32_t para);
  void Flush();

  C_FILE m_file;
  bool m_open = false;
  bool m_ok = false;
  std::vector<uint8_t> m_buf;  // kBufSize bytes, of which m_used are written
  size_t m_used = 0;
  int64_t m_pos = 0;  // bytes already handed to the file
};

// The fields of stored records read from a pointer, least significant byte
// first, with no bounds check: the caller has the whole record's bytes (a
// block reader's chunk holds whole records only). The position is the
// caller's local, so that a record's fields become loads at fixed offsets,
// where the checked reader tests the room before every field.
class RecordCursor {
 public:
  explicit RecordCursor(const uint8_t* p) : p_(p) {}
  RecordCursor(const RecordCursor&) = delete;
  RecordCursor& operator=(const RecordCursor&) = delete;
  void Bytes(void* out, size_t n) {
    std::memcpy(out, p_, n);
    p_ += n;
  }
  template <class T>
  void U8(T& v) {
    v = Get<1, T>();
  }
  template <class T>
  void I8(T& v) {
    v = Get<1, T>();
  }
  template <class T>
  void U16(T& v) {
    v = Get<2, T>();
  }
  template <class T>
  void I16(T& v) {
    v = Get<2, T>();
  }
  template <class T>
  void U32(T& v) {
    v = Get<4, T>();
  }
  template <class T>
  void I32(T& v) {
    v = Get<4, T>();
  }
  void F64(double& v) { v = Get<8, double>(); }

 private:
  template <size_t n, class T>
  __attribute__((always_inline)) T Get() {
    static_assert(sizeof(T) == n, "the field's width differs from the stored width");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    T v;
    std::memcpy(&v, p_, n);
#else
    uint64_t u = 0;
    for (size_t k = 0; k < n; ++k) u |= uint64_t(p_[k]) << (8 * k);
    T v;
    if constexpr (n == 8) {
      std::memcpy(&v, &u, 8);
    } else {
      v = static_cast<T>(u);
    }
#endif
    p_ += n;
    return v;
  }
  const uint8_t* p_;
};

// A double of a packed record through the cursor (see CAD_PackedF64).
template <class R>
inline void CAD_PackedF64(RecordCursor& io, R& r, size_t at) {
  double d;
  io.F64(d);
  std::memcpy(reinterpret_cast<char*>(&r) + at, &d, sizeof d);
}

// One whole stored record at p into r, zeroed first (its padding too).
// n bytes zeroed by 16-byte stores: the compiler makes a memset or a copy
// of a record's size (4-byte aligned) a string instruction, whose start
// costs more than decoding the record.
template <size_t N>
__attribute__((always_inline)) inline void ZeroRecordBytes(void* to) {
#if defined(__SSE2__)
  if constexpr (N >= 16) {
    char* c = static_cast<char*>(to);
    const __m128i z = _mm_setzero_si128();
    for (size_t i = 0; i + 16 <= N; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(c + i), z);
    if (N % 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(c + N - 16), z);
    return;
  }
#endif
  std::memset(to, 0, N);
}

template <class Rec>
__attribute__((always_inline)) inline void DecodeStored(const uint8_t* p, Rec& r) {
  ZeroRecordBytes<sizeof(Rec)>(&r);
  RecordCursor io(p);
  Fields(io, r);
}

class BlockReader {
 public:
  struct Entry {
    uint16_t kind;
    uint16_t tag;
    uint32_t size;   // bytes of a raw block; bytes of one record of an array
    uint32_t count;  // records of an array
    int64_t body;    // position of the raw bytes or of the first record
  };

  BlockReader();
  ~BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // Opens the file and indexes its blocks. False when it cannot be opened.
  bool Open(const char* path);
  // True when the file closed without error.
  bool Close();
  // Whether every block header was sound and every body lay within the
  // file; Problem() says what was wrong otherwise.
  bool Whole() const { return m_whole; }
  const std::string& Problem() const { return m_problem; }
  void SetProblem(const std::string& text) {
    if (m_problem.empty()) m_problem = text;
  }

  // The block with this tag: the one after the block last found when it has
  // the tag, else the first in the file; null when there is none.
  const Entry* Find(uint16_t tag);

  // Reads a raw block of exactly `size` bytes: 0 read, 1 missing and not
  // required, -1 damaged: missing and required, another kind or another
  // size (problem noted).
  int ReadRaw(uint16_t tag, void* out, size_t size, bool required);

  // The records of an array or list as stored, back to back: 0 read, 1
  // missing and not required, -1 damaged (problem noted).
  int ReadStoredArray(uint16_t tag, size_t recSize, bool required, std::vector<uint8_t>& out);

  // An array or list of records of type Rec looked at without reading its
  // records: 0 there and of their shape (`count` set to its records), 1
  // missing and not required, -1 damaged (problem noted), as ReadRecords
  // would answer.
  template <class Rec>
  int Expect(uint16_t tag, bool required, uint32_t* count) {
    const Entry* e = Find(tag);
    if (!e) {
      if (required) Missing(tag);
      return required ? -1 : 1;
    }
    if ((e->kind != 3 && e->kind != 4) || e->size != CAD_StoredSize<Rec>()) return WrongShape(tag), -1;
    if (count) *count = e->count;
    return 0;
  }

  // Reads an array or list of records of type Rec: `begin(count)` once, then
  // put(rec) for every record in order. 0 when read, 1 when the block is
  // missing and not required, -1 when damaged (problem noted).
  template <class Rec, class Begin, class Put>
  int ReadRecords(uint16_t tag, bool required, Begin begin, Put put) {
    return ReadStoredRecords<Rec>(tag, required, begin, [&](const uint8_t* stored) {
      Rec r;
      DecodeStored(stored, r);
      return put(r);
    });
  }

  // As ReadRecords, with each(stored) given every record's stored bytes
  // (which it may decode where the record is to stay) and false from it when
  // memory ran out.
  template <class Rec, class Begin, class Each>
  int ReadStoredRecords(uint16_t tag, bool required, Begin begin, Each each) {
    const Entry* e = Find(tag);
    if (!e) {
      if (required) Missing(tag);
      return required ? -1 : 1;
    }
    const size_t rs = CAD_StoredSize<Rec>();
    if ((e->kind != 3 && e->kind != 4) || e->size != rs) return WrongShape(tag), -1;
    if (!m_chunk.p || !begin(static_cast<LONG>(e->count))) return NoMemory(tag), -1;
    const size_t per = kChunk / rs;
    int64_t at = e->body;
    for (uint32_t done = 0; done < e->count;) {
      uint32_t k = e->count - done < per ? e->count - done : static_cast<uint32_t>(per);
      size_t n = static_cast<size_t>(k) * rs;
      if (!ReadAt(at, m_chunk.p, n)) return ReadFailed(tag), -1;
      // The chunk holds k whole records: each is decoded without a check.
      const uint8_t* at8 = m_chunk.p;
      for (uint32_t j = 0; j < k; ++j, at8 += rs)
        if (!each(at8)) return NoMemory(tag), -1;
      done += k;
      at += static_cast<int64_t>(n);
    }
    return 0;
  }

 private:
  // Small enough to stay in a core's own cache between the read that fills
  // it and the decoding that empties it.
  static constexpr size_t kChunk = size_t(256) << 10;
  void Index();
  bool ReadAt(int64_t position, void* out, size_t n);
  void Missing(uint16_t tag);
  void WrongShape(uint16_t tag);
  void ReadFailed(uint16_t tag);
  void NoMemory(uint16_t tag);

  C_FILE m_file;
  bool m_open = false;
  int64_t m_size = 0;
  bool m_whole = true;
  std::string m_problem;
  std::vector<Entry> m_entries;
  size_t m_next = 0;  // the entry after the one last found
  // Sized to the largest array of the file (at most kChunk), never zeroed:
  // each read fills what is decoded. Taken from the global heap, whose
  // mid-sized blocks lie in large pages that the tables of the load share,
  // rather than fresh small pages of its own at every load.
  struct Chunk {
    Chunk() = default;
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    ~Chunk();
    bool Make(size_t bytes);
    uint8_t* p = nullptr;
  } m_chunk;
};

// A text field that fills its width without a NUL is cut on a character
// boundary so that it ends within it; one that ends within it stays byte for
// byte.
void EndText(char* t, size_t n);
template <size_t N>
void EndText(char (&t)[N]) {
  EndText(t, N);
}

// The folder part of a Windows path (up to its last separator, which is not
// included); "." when there is none.
std::string FolderOf(const char* path);

// A file written under a temporary name beside `path` and put in its place
// at the end by the platform's safe save (flushed, renamed, folder flushed).
// TempPath gives the temporary name ("" when none could be made); Commit
// puts it over the target (taking over the target's permissions); Abandon
// removes it.
//
// The old file's storage is given back when the rename takes its last name:
// for a big file that costs as much as a good part of writing it, so Commit
// holds the old file open over the rename and lets it go on a thread of its
// own, and the save need not wait for it.
class SafeReplace {
 public:
  explicit SafeReplace(const char* path);
  ~SafeReplace();
  const std::string& TempPath() const { return m_save.TempPath(); }
  bool Commit();
  void Abandon();

 private:
  kernel::SaveBeside m_save;
  std::string m_target;  // Linux path
};

}  // namespace cad
