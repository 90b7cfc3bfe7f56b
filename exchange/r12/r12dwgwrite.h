// DWG R12 entity records as the library writes them: the head (type byte,
// entity flags, length, layer, option word), the extra block, the common
// fields present, the type's body and the CRC.
//
// The writer works on an entity record (CDB_ENTITY) and keeps what a run of
// records needs between them: the address of the last INSERT or POLYLINE
// (for the SEQEND that closes it), the mark of the entities section (where
// ENDBLK writes nothing) and one buffer reused for every record. The entity
// objects' write operations hand their record to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/cdbrecords.h"

class CDrawingFile;

// Adds the type's body size to *size and its bits to the entity flags
// (head[1]) and the option word (head[6], head[7]).
void KDW_R12AddDwgSize(const CDB_ENTITY& e, int16_t* size, unsigned char* head);
// The extrusion differs from (0, 0, 1).
int KDW_R12HasExtrusion(const CDB_ENTITY& e);
// The option bit of the type's extrusion (0 for types that carry none).
uint16_t KDW_R12ExtrusionBit(int type);

// The length of the record's handle text (0 for none): for a handle
// standing in the record's own room (at least eight bytes there) from one
// word when it is under eight characters, else strlen's.
inline size_t KDW_R12HandleLength(const CDB_COMMON_ENTITY_type& c) {
  if (!c.handle) return 0;
  if (c.handle == c.reserved2) {
    uint64_t w;
    std::memcpy(&w, c.reserved2, 8);
    // The lowest zero byte is found exactly (borrows run only above it).
    const uint64_t zero = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
    if (zero) return size_t(__builtin_ctzll(zero)) >> 3;
  }
  return std::strlen(c.handle);
}
// Frees what CR12Entity::SetRecord copied (texts, arrays, handle, extended data).
void KDW_R12FreeRecordCopies(CDB_ENTITY* record);

// The sections of an R11/R12 DWG file in their order, each opened and
// closed by 16 bytes of its own (the closing ones the complement of the
// opening ones): the entities, the ten tables by kind, the blocks, the
// extras, the trailer.
enum : int {
  KDW_R12_SEC_ENTITIES = 0,
  KDW_R12_SEC_TABLES = 1,
  KDW_R12_SEC_BLOCKS = 11,
  KDW_R12_SEC_EXTRAS = 12,
  KDW_R12_SEC_TRAILER = 13
};
const unsigned char* KDW_R12OpeningSentinel(int section);
// The 32 bytes between a section and the next: its closing sentinel, the
// next one's opening sentinel.
void KDW_R12SentinelsAfter(int section, unsigned char* out32);
// The closing sentinel of a section.
void KDW_R12ClosingSentinel(int section, unsigned char* out16);

// The bytes of a record being built: a growing block whose storage stays
// from record to record, appended to without the per-call cost of a
// vector's insert (a record takes a few dozen small appends).
class KDW_ByteRun {
 public:
  void clear() { m_size = 0; }
  bool empty() const { return m_size == 0; }
  size_t size() const { return m_size; }
  unsigned char* data() { return m_bytes.data(); }
  const unsigned char* data() const { return m_bytes.data(); }
  const unsigned char* begin() const { return m_bytes.data(); }
  const unsigned char* end() const { return m_bytes.data() + m_size; }
  unsigned char& operator[](size_t i) { return m_bytes[i]; }
  // Room for n more bytes at the end, counted as appended.
  unsigned char* Grow(size_t n) {
    if (__builtin_expect(m_bytes.size() - m_size < n, 0)) m_bytes.resize(2 * m_bytes.size() + n + 256);
    unsigned char* at = m_bytes.data() + m_size;
    m_size += n;
    return at;
  }
  void push_back(unsigned char b) { *Grow(1) = b; }
  void Append(const void* p, size_t n) {
    if (n) std::memcpy(Grow(n), p, n);
  }
  void assign(const unsigned char* first, const unsigned char* last) {
    clear();
    Append(first, size_t(last - first));
  }
  std::vector<unsigned char> Copy() const { return std::vector<unsigned char>(begin(), end()); }

 private:
  std::vector<unsigned char> m_bytes;
  size_t m_size = 0;
};

class CR12DwgEntityWriter {
 public:
  explicit CR12DwgEntityWriter(CDrawingFile* file);
  // The last record's CRC, if it is still to be filled, goes in first.
  ~CR12DwgEntityWriter();
  CR12DwgEntityWriter(const CR12DwgEntityWriter&) = delete;
  CR12DwgEntityWriter& operator=(const CR12DwgEntityWriter&) = delete;

  // The record written at the file's current output position: 1 with the
  // length added to *position; 0 (position unchanged) when the write fails
  // or the type has no DWG record. An ENDBLK inside the entities section
  // writes nothing and answers 1.
  int WriteDwg(const CDB_ENTITY& e, int32_t* position) {
    if (!position) return 0;
    const int16_t type = e.common.type;
    if (type == CDB_ENDBLK && m_inEntities) return 1;
    if (const int simple = m_file ? WriteSimple(e) : 0) {
      if (simple < 0) return 0;
      if (type == CDB_POLYLINE) m_ownerAddress = *position;
      *position += simple;
      return 1;
    }
    return WriteEncoded(e, position);
  }
  // The record's bytes in the reused buffer; 0 for a type without record.
  int Encode(const CDB_ENTITY& e);
  // The block-start record of a block definition (a BLOCK entity record):
  // the same frame with the base point's x and y, then the external
  // reference path and the name under options 0x02 and 0x04. 1, or 0.
  int WriteBlockStart(const CDB_ENTITY& e, int32_t* position);
  std::vector<unsigned char> Bytes() const { return m_buf.Copy(); }

  // The address of the last INSERT or POLYLINE written, which the SEQEND
  // after it carries.
  int32_t GetDwgAddress() const { return m_ownerAddress; }
  void SetOwnerAddress(int32_t address) { m_ownerAddress = address; }
  void SetInEntities(bool on) { m_inEntities = on; }

 private:
  // Its walk of a whole list builds the plain records inline.
  friend class CR12EntityList;
  int EncodeRecord(const CDB_ENTITY& e);
  // WriteDwg of a record WriteSimple does not take.
  int WriteEncoded(const CDB_ENTITY& e, int32_t* position);
  // The common plain records straight into the file's write buffer: their
  // length, 0 for a record EncodeRecord must make, -1 when the write fails.
  int WriteSimple(const CDB_ENTITY& e);
  // WriteSimple's body, inlined into it and into the list's walk; behind:
  // the file's helper fills the CRCs (m_crcBehind).
  template <bool behind>
  inline int Simple(const CDB_ENTITY& e);
  void Body(const CDB_ENTITY& e, const unsigned char* head, int noZ);
  // The CRC of the record WriteSimple left in the write buffer, filled
  // when the file asks (before its next write or flush): read right after
  // the record's many small stores, its blocks would wait for them.
  static void FillCrc(void* writer);

  CDrawingFile* m_file;
  const bool m_crcBehind;  // the file's helper thread fills WriteSimple's CRCs
  const KDW_DwgCrcFiller m_fillCrc;  // this processor's fill of a record's CRC
  KDW_ByteRun m_buf;
  KDW_ByteRun m_extra;
  KDW_ByteRun m_handle;
  int32_t m_ownerAddress = 0;
  bool m_inEntities = false;
  // The record whose CRC is pending: while it is set (between records) the
  // file's pending fill is this writer's FillCrc.
  unsigned char* m_crcRecord = nullptr;
  uint32_t m_crcLength = 0;               // its bytes before the CRC
};
