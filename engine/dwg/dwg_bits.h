// The DWG bit stream of an R13 to R2000 file: a byte cursor for the
// byte-aligned parts (file header, locators, object map, object starts) and
// a bit cursor for the bit-coded contents of objects.
//
// The file's bytes are in memory (the whole file, or a window of it whose
// bytes lie at their offsets from Data(): memory is bounded by the file).
// Every read is bounded: the bit cursor by the end of the object being read
// (BeginBits), the byte cursor by the end of the file. A read past its bound
// answers zero and sets Overrun(), so a damaged object shows as wrong values
// and a flag, never as a read outside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/model/rwe_types.h"

// The readers every object is made of are inlined where they are read.
#define RWE_DWG_INLINE __attribute__((always_inline))

// A handle reference: its code and value, unresolved.
struct CRweHandleRef {
  int16_t code = 0;
  RWE_HANDLE value = 0;
};

// The codes made of other codes, for either cursor (CRweDwgBits,
// CRweDwgFastBits).
namespace rwe_dwg_codes {

template <class Bits>
RWE_DWG_INLINE inline int16_t BitShort(Bits& b) {  // BS
  switch (b.ReadBits(2)) {
    case 0: return b.ReadShort();
    case 1: return static_cast<int16_t>(b.ReadBits(8));
    case 2: return 0;
    default: return -1;
  }
}

template <class Bits>
RWE_DWG_INLINE inline int32_t BitLong(Bits& b) {  // BL
  switch (b.ReadBits(2)) {
    case 0: return b.ReadLong();
    case 1: return b.ReadChar();
    case 2: return 0;
    default: return -1;
  }
}

template <class Bits>
RWE_DWG_INLINE inline double BitDouble(Bits& b) {  // BD: 00 a raw double, 01 1.0, 10 and 11 0.0
  switch (b.ReadBits(2)) {
    case 0: return b.ReadDouble();
    case 1: return 1.0;
    default: return 0.0;
  }
}

template <class Bits>
RWE_DWG_INLINE inline double DoubleWithDefault(Bits& b, const double* def) {  // DD
  uint8_t bytes[8];
  std::memcpy(bytes, def, 8);
  switch (b.ReadBits(2)) {
    case 0: return *def;
    case 1: {
      // Bytes 0 to 3 in file order: one read of 32 bits.
      const uint32_t low = __builtin_bswap32(b.ReadBits(32));
      std::memcpy(bytes, &low, 4);
      break;
    }
    case 2: {
      const uint16_t mid = __builtin_bswap16(static_cast<uint16_t>(b.ReadBits(16)));
      const uint32_t low = __builtin_bswap32(b.ReadBits(32));
      std::memcpy(bytes + 4, &mid, 2);
      std::memcpy(bytes, &low, 4);
      break;
    }
    default: return b.ReadDouble();
  }
  double d;
  std::memcpy(&d, bytes, 8);
  return d;
}

// A handle's value bytes after its head, most significant first (four at
// a time).
template <class Bits>
RWE_DWG_INLINE inline RWE_HANDLE HandleBytes(Bits& b, unsigned count) {
  RWE_HANDLE v = 0;
  for (unsigned left = count; left > 0;) {
    const unsigned take = left > 4 ? 4 : left;
    v = (take == 4 ? v << 32 : v << (8 * take)) | b.ReadBits(int(8 * take));
    left -= take;
  }
  return v;
}

template <class Bits>
inline uint64_t BitLongLong(Bits& b) {  // BLL: 3-bit byte count, then the bytes little-endian
  const uint32_t n = b.ReadBits(3);
  uint64_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v |= uint64_t(b.ReadChar()) << (8 * i);
  return v;
}

// T: null for a negative length other than -1 (256), a length longer than
// the object holds (an overrun) or memory refused (then *refused is set).
template <class Bits>
inline const char* Text(Bits& b, void* (*alloc)(size_t), bool* refused) {
  int32_t n = b.ReadBitShort();
  if (n == -1) n = 256;
  if (n < 0) return nullptr;
  if (size_t(n) * 8 > b.BitsLeft()) {
    b.SetBitPos(b.BitEnd() + 1);
    return nullptr;
  }
  char* t = static_cast<char*>(alloc(size_t(n) + 1));
  if (!t) {
    if (refused) *refused = true;
    b.SkipBits(size_t(n), 0);
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) t[i] = static_cast<char>(b.ReadChar());
  t[n] = 0;
  return t;
}

template <class Bits>
inline void SkipText(Bits& b) {
  int32_t n = b.ReadBitShort();
  if (n == -1) n = 256;
  if (n > 0) b.SkipBits(size_t(n), 0);
}

}  // namespace rwe_dwg_codes

class CRweDwgFastBits;

class CRweDwgBits {
 public:
  CRweDwgBits(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The position (and overrun) a fast cursor reached, taken over.
  CRweDwgBits& operator=(const CRweDwgFastBits& fast);

  size_t FileSize() const { return size_; }
  const uint8_t* Data() const { return data_; }
  // The bytes at a new base (a window moved: offsets stay the file's).
  void SetData(const uint8_t* data) { data_ = data; }

  // --- byte cursor ---------------------------------------------------------
  // False (and the cursor unmoved) for a position beyond the file.
  bool SeekFilePos(size_t pos) {
    if (pos > size_) return false;
    byte_ = pos;
    return true;
  }
  size_t BytePos() const { return byte_; }
  // The next byte at the byte cursor, and the cursor moved on (the caller
  // knows it lies inside the file).
  const uint8_t* BytesAt() const { return data_ + byte_; }
  void SkipBytes(size_t n) { byte_ += n; }
  uint8_t ReadRawChar();
  uint16_t ReadRawShort();
  uint32_t ReadRawLong();
  double ReadRawDouble();
  // MC, signed (sign and magnitude); *count grows by the bytes read.
  int32_t ReadModularChar(int32_t* count);
  // MC, unsigned 64-bit (handles of the object map).
  uint64_t ReadModularCharU64(int32_t* count);

  // --- bit cursor ----------------------------------------------------------
  // The bit cursor at byte `pos`, reads bounded by byte `end` (both clamped
  // to the file); the overrun flag is cleared.
  void BeginBits(size_t pos, size_t end);
  // The bound of bit reads moved (within the file), in bits from the file's
  // start.
  void SetBitEnd(size_t endBit) {
    endBit_ = endBit > size_ * 8 ? size_ * 8 : endBit;
    SetFastEnd();
  }
  size_t BitPos() const { return bit_; }
  RWE_DWG_INLINE size_t BitEnd() const { return endBit_; }
  // The bit cursor moved to an absolute bit position (within the bound).
  RWE_DWG_INLINE void SetBitPos(size_t bit) {
    if (bit > endBit_) {
      overrun_ = true;
      bit = endBit_;
    }
    bit_ = bit;
  }
  RWE_DWG_INLINE size_t BitsLeft() const { return bit_ < endBit_ ? endBit_ - bit_ : 0; }
  RWE_DWG_INLINE bool Overrun() const { return overrun_; }

  // One bit, and n bits (n <= 32, the first most significant): inline, as
  // every code is made of them; eight bytes at once wherever the file has
  // them after the cursor.
  RWE_DWG_INLINE uint32_t ReadBit() {
    if (bit_ >= endBit_) {
      overrun_ = true;
      return 0;
    }
    const uint32_t v = (data_[bit_ >> 3] >> (7 - (bit_ & 7))) & 1;
    ++bit_;
    return v;
  }
  RWE_DWG_INLINE uint32_t ReadBits(int n) {
    if (n <= 0) return 0;
    if (__builtin_expect(bit_ + unsigned(n) > fastEnd_, 0)) {
      // Past the bound, or byte by byte near the file's end: the state is
      // changed here, so that a cursor copied to a local never has its
      // address taken.
      if (bit_ + unsigned(n) > endBit_) {
        overrun_ = true;
        bit_ = endBit_;
        return 0;
      }
      const uint32_t v = BitsByByte(data_, bit_, n);
      bit_ += unsigned(n);
      return v;
    }
    uint64_t w;
    std::memcpy(&w, data_ + (bit_ >> 3), 8);
    w = __builtin_bswap64(w) << (bit_ & 7);
    bit_ += unsigned(n);
    return uint32_t(w >> (64 - n));
  }
  // The next n bits (n <= 32) passed over when they are `value`; false
  // (and the cursor unmoved) when they are not or lie near the bound.
  RWE_DWG_INLINE bool SkipIfNext(int n, uint32_t value) {
    if (__builtin_expect(bit_ + unsigned(n) > fastEnd_, 0)) return false;
    uint64_t w;
    std::memcpy(&w, data_ + (bit_ >> 3), 8);
    w = __builtin_bswap64(w) << (bit_ & 7);
    if (uint32_t(w >> (64 - n)) != value) return false;
    bit_ += unsigned(n);
    return true;
  }
  RWE_DWG_INLINE uint8_t ReadChar() { return static_cast<uint8_t>(ReadBits(8)); }   // RC
  int16_t ReadShort();                                                              // RS
  int32_t ReadLong();                                                               // RL
  double ReadDouble();                                                              // RD
  RWE_DWG_INLINE int16_t ReadBitShort() { return rwe_dwg_codes::BitShort(*this); }  // BS
  int32_t ReadBitLong();                                                            // BL
  uint64_t ReadBitLongLong();  // BLL: 3-bit byte count, then the bytes little-endian
  RWE_DWG_INLINE double ReadBitDouble() { return rwe_dwg_codes::BitDouble(*this); }  // BD
  void Read3BitDouble(CRweVector3* p);
  double ReadDoubleWithDefault(const double* def);  // DD
  uint32_t ReadObjectSize();                        // MS, at the bit cursor
  // T: the length's bytes (NUL-terminated) through `alloc` (pool memory);
  // null for a negative length other than -1 (256), a length longer than the
  // object holds, or memory refused (then *refused is set).
  const char* ReadText(void* (*alloc)(size_t), bool* refused = nullptr);
  // T passed over.
  void SkipText();
  // H: the code, the count of value bytes, the value's bytes most
  // significant first (four at a time).
  RWE_DWG_INLINE void ReadHandle(CRweHandleRef* ref) {
    // Most handles are a few bytes: the head and value from one load.
    if (__builtin_expect(bit_ + 8 <= fastEnd_, 1)) {
      uint64_t w;
      std::memcpy(&w, data_ + (bit_ >> 3), 8);
      w = __builtin_bswap64(w) << (bit_ & 7);
      const uint32_t n = uint32_t(w >> 56) & 15;
      if (__builtin_expect(n <= 6 && bit_ + 8 + 8 * n <= endBit_, 1)) {
        ref->code = static_cast<int16_t>(w >> 60);
        ref->value = n ? (w << 8) >> (64 - 8 * n) : 0;
        bit_ += 8 + 8 * n;
        return;
      }
    }
    ReadHandleSlow(ref);
  }
  // A handle of more than six bytes, or one near the end.
  RWE_DWG_INLINE void ReadHandleSlow(CRweHandleRef* ref) {
    const uint32_t head = ReadBits(8);
    ref->code = static_cast<int16_t>(head >> 4);
    ref->value = rwe_dwg_codes::HandleBytes(*this, head & 15);
  }
  RWE_DWG_INLINE RWE_HANDLE ReadHandleValue() {
    CRweHandleRef r;
    ReadHandle(&r);
    return r.value;
  }
  RWE_DWG_INLINE void SkipHandle() { ReadHandleValue(); }
  RWE_DWG_INLINE void SkipBits(size_t bytes, int bits) { SetBitPos(bit_ + bytes * 8 + size_t(bits)); }

 private:
  // n bits from bit `bit` on, byte by byte (near the file's end).
  static uint32_t BitsByByte(const uint8_t* data, unsigned long long bit, int n);
  // Reads that end at or before fastEnd_ may load 16 bytes at their byte:
  // the bound, or 16 bytes before the file's end when that comes first.
  void SetFastEnd() {
    const unsigned long long room = size_ >= 16 ? (size_ - 16) * 8ull : 0;
    fastEnd_ = endBit_ < room ? endBit_ : room;
  }

  const uint8_t* data_;
  size_t size_;
  size_t byte_ = 0;
  // Bit positions are of a type no field of the model has (RWE_HANDLE is
  // unsigned long), so that the compiler may keep them in registers while
  // an entity's fields are stored.
  unsigned long long bit_ = 0;
  unsigned long long endBit_ = 0;
  unsigned long long fastEnd_ = 0;
  bool overrun_ = false;
};

// The bit codes read in every object: inline, as the reader of each
// entity is made of them.
inline void CRweDwgBits::BeginBits(size_t pos, size_t end) {
  if (end > size_) end = size_;
  if (pos > end) pos = end;
  bit_ = pos * 8;
  endBit_ = end * 8;
  SetFastEnd();
  overrun_ = false;
}

// Raw values are little-endian: the bytes in stream order, swapped.
RWE_DWG_INLINE inline int16_t CRweDwgBits::ReadShort() {
  return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(ReadBits(16))));
}

RWE_DWG_INLINE inline int32_t CRweDwgBits::ReadLong() { return static_cast<int32_t>(__builtin_bswap32(ReadBits(32))); }

RWE_DWG_INLINE inline double CRweDwgBits::ReadDouble() {
  const size_t byte = bit_ >> 3;
  if (__builtin_expect(bit_ + 64 <= fastEnd_, 1)) {
    // The eight bytes from two loads: the bits in file order, then the
    // value's bytes little-endian.
    uint64_t hi, lo;
    std::memcpy(&hi, data_ + byte, 8);
    std::memcpy(&lo, data_ + byte + 8, 8);
    hi = __builtin_bswap64(hi);
    lo = __builtin_bswap64(lo);
    const unsigned shift = unsigned(bit_ & 7);
    const uint64_t inOrder = shift ? (hi << shift) | (lo >> (64 - shift)) : hi;
    const uint64_t v = __builtin_bswap64(inOrder);
    bit_ += 64;
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  uint64_t v = __builtin_bswap32(ReadBits(32));
  v |= uint64_t(__builtin_bswap32(ReadBits(32))) << 32;
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

RWE_DWG_INLINE inline int32_t CRweDwgBits::ReadBitLong() { return rwe_dwg_codes::BitLong(*this); }

RWE_DWG_INLINE inline void CRweDwgBits::Read3BitDouble(CRweVector3* p) {
  p->x = ReadBitDouble();
  p->y = ReadBitDouble();
  p->z = ReadBitDouble();
}

RWE_DWG_INLINE inline double CRweDwgBits::ReadDoubleWithDefault(const double* def) {
  return rwe_dwg_codes::DoubleWithDefault(*this, def);
}

RWE_DWG_INLINE inline uint32_t CRweDwgBits::ReadObjectSize() {
  // Shorts whose bit 15 says another follows; R13 to R2000 objects take
  // at most two.
  uint32_t s0 = static_cast<uint16_t>(ReadShort());
  if (!(s0 & 0x8000)) return s0;
  uint32_t s1 = static_cast<uint16_t>(ReadShort());
  return (s0 & 0x7FFF) | (s1 << 15);
}

// The bit cursor of one object read at speed: a window of up to 64 bits,
// refilled eight bytes at a time, so that a read is a shift and no bound
// is looked at per read. Its loads are bounded once, at its start (at most
// eight bytes past the object's end, never past the file's), and at each
// refill; a read past the object's end is seen afterwards, by Overrun().
// A caller then reads the object again through CRweDwgBits, whose values a
// damaged object keeps; for a sound object both give the same values.
class CRweDwgFastBits {
 public:
  // At the bounded cursor's position, with its bound and overrun flag.
  // Usable() is false when the file is too short around it for the loads.
  RWE_DWG_INLINE explicit CRweDwgFastBits(const CRweDwgBits& from)
      : base_(from.Data()), endBit_(from.BitEnd()), over_(from.Overrun()) {
    lim_ = base_ + LoadLimit(from);
    usable_ = Fits(from);
    if (usable_) Start(from.BitPos());
  }
  // Started again at the bounded cursor's position (after it has read
  // for this one).
  RWE_DWG_INLINE CRweDwgFastBits& operator=(const CRweDwgBits& from) { return *this = CRweDwgFastBits(from); }
  RWE_DWG_INLINE bool Usable() const { return usable_; }
  // Whether the file has room for the loads at the cursor's position.
  RWE_DWG_INLINE static bool Fits(const CRweDwgBits& at) {
    return at.FileSize() >= 16 && (at.BitPos() >> 3) <= LoadLimit(at);
  }

  // The position in bits from the file's start, and what is left before
  // the object's end.
  RWE_DWG_INLINE unsigned long long BitPos() const { return (unsigned long long)(cur_ - base_) * 8 - k_; }
  RWE_DWG_INLINE unsigned long long BitEnd() const { return endBit_; }
  RWE_DWG_INLINE size_t BitsLeft() const {
    const unsigned long long p = BitPos();
    return p < endBit_ ? size_t(endBit_ - p) : 0;
  }
  // A read so far went past the object's end (or a seek beyond it).
  RWE_DWG_INLINE bool Overrun() const { return over_ || BitPos() > endBit_; }
  // The cursor moved to a bit (beyond the end: the end, and overrun).
  RWE_DWG_INLINE void SetBitPos(unsigned long long bit) {
    if (BitPos() > endBit_) over_ = true;
    if (bit > endBit_) {
      over_ = true;
      bit = endBit_;
    }
    if ((bit >> 3) > size_t(lim_ - base_)) {
      over_ = true;
      bit = (unsigned long long)(lim_ - base_) * 8;
    }
    Start(bit);
  }
  RWE_DWG_INLINE void SkipBits(size_t bytes, int bits) { SetBitPos(BitPos() + bytes * 8 + size_t(bits)); }
  // The position handed to the bounded cursor (its overrun flag set when
  // this one overran).
  RWE_DWG_INLINE void StoreTo(CRweDwgBits* to) const { to->SetBitPos(Overrun() ? to->BitEnd() + 1 : BitPos()); }

  RWE_DWG_INLINE uint32_t ReadBit() { return ReadBits(1); }
  // n bits (1 to 32), the first most significant.
  RWE_DWG_INLINE uint32_t ReadBits(int n) {
    if (n <= 0) return 0;
    if (k_ < unsigned(n)) Refill();
    const uint32_t v = uint32_t(w_ >> (64 - n));
    Drop(unsigned(n));
    return v;
  }
  RWE_DWG_INLINE bool SkipIfNext(int n, uint32_t value) {
    if (k_ < unsigned(n)) Refill();
    if (uint32_t(w_ >> (64 - n)) != value) return false;
    Drop(unsigned(n));
    return true;
  }
  RWE_DWG_INLINE uint8_t ReadChar() { return static_cast<uint8_t>(ReadBits(8)); }
  RWE_DWG_INLINE int16_t ReadShort() {
    return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(ReadBits(16))));
  }
  RWE_DWG_INLINE int32_t ReadLong() { return static_cast<int32_t>(__builtin_bswap32(ReadBits(32))); }
  RWE_DWG_INLINE double ReadDouble() {
    // The window's bits, then the first of the eight bytes after it: 64
    // bits in file order; the rest of those bytes is the new window (as
    // many bits as it held). The load is at or before the bound, as a
    // refill's is.
    uint64_t next;
    std::memcpy(&next, cur_, 8);
    next = __builtin_bswap64(next);
    const uint64_t v = __builtin_bswap64(w_ | (next >> k_));
    // Shifted in two steps, so that an empty window gives none of them.
    w_ = (next << 1) << (63 - k_);
    cur_ += 8;
    if (__builtin_expect(cur_ > lim_, 0)) {
      over_ = true;
      cur_ = lim_;
    }
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  // The next 56 bits at least, the first most significant (past the
  // object's end the file's or zeros), for a run of codes compared whole;
  // and n of them (at most 56) passed over.
  RWE_DWG_INLINE uint64_t Peek() {
    if (k_ < 56) Refill();
    return w_;
  }
  RWE_DWG_INLINE void SkipPeeked(unsigned n) { Drop(n); }
  // BS and BL with their code and value from one window (a refill leaves
  // 56 bits at least): the values of the codes made of reads.
  RWE_DWG_INLINE int16_t ReadBitShort() {
    if (k_ < 18) Refill();
    const uint32_t code = uint32_t(w_ >> 62);
    if (code == 1) {
      const int16_t v = int16_t(uint8_t(w_ >> 54));
      Drop(10);
      return v;
    }
    if (code == 0) {
      const uint16_t v = __builtin_bswap16(uint16_t(w_ >> 46));
      Drop(18);
      return int16_t(v);
    }
    Drop(2);
    return code == 2 ? 0 : -1;
  }
  RWE_DWG_INLINE int32_t ReadBitLong() {
    if (k_ < 34) Refill();
    const uint32_t code = uint32_t(w_ >> 62);
    if (code == 1) {
      const int32_t v = uint8_t(w_ >> 54);
      Drop(10);
      return v;
    }
    if (code == 0) {
      const uint32_t v = __builtin_bswap32(uint32_t(w_ >> 30));
      Drop(34);
      return int32_t(v);
    }
    Drop(2);
    return code == 2 ? 0 : -1;
  }
  RWE_DWG_INLINE double ReadBitDouble() { return rwe_dwg_codes::BitDouble(*this); }
  RWE_DWG_INLINE void Read3BitDouble(CRweVector3* p) {
    p->x = ReadBitDouble();
    p->y = ReadBitDouble();
    p->z = ReadBitDouble();
  }
  RWE_DWG_INLINE double ReadDoubleWithDefault(const double* def) {
    return rwe_dwg_codes::DoubleWithDefault(*this, def);
  }
  // BLL, T and T passed over, as CRweDwgBits reads them (a text longer
  // than the object holds is null and an overrun).
  RWE_DWG_INLINE uint64_t ReadBitLongLong() { return rwe_dwg_codes::BitLongLong(*this); }
  const char* ReadText(void* (*alloc)(size_t), bool* refused = nullptr) {
    return rwe_dwg_codes::Text(*this, alloc, refused);
  }
  void SkipText() { rwe_dwg_codes::SkipText(*this); }
  // H: a head and up to six value bytes from one window.
  RWE_DWG_INLINE void ReadHandle(CRweHandleRef* ref) {
    if (k_ < 8) Refill();
    const uint32_t head = uint32_t(w_ >> 56);
    const unsigned n = head & 15;
    ref->code = static_cast<int16_t>(head >> 4);
    if (__builtin_expect(n <= 6, 1)) {
      // The window refilled only when the value's bytes are not all in it.
      if (k_ < 8 + 8 * n) Refill();
      // Shifted in two steps, so that no value bytes gives 0.
      ref->value = ((w_ << 8) >> 1) >> (63 - 8 * n);
      Drop(8 + 8 * n);
      return;
    }
    Drop(8);
    ref->value = rwe_dwg_codes::HandleBytes(*this, n);
  }
  RWE_DWG_INLINE RWE_HANDLE ReadHandleValue() {
    CRweHandleRef r;
    ReadHandle(&r);
    return r.value;
  }
  RWE_DWG_INLINE void SkipHandle() { ReadHandleValue(); }

 private:
  // The last byte a load may start at: eight past the object's end, and
  // eight before the file's.
  RWE_DWG_INLINE static size_t LoadLimit(const CRweDwgBits& at) {
    const size_t size = at.FileSize();
    const size_t endByte = (at.BitEnd() + 7) >> 3;
    const size_t room = size >= 8 ? size - 8 : 0;
    return endByte + 8 < room ? endByte + 8 : room;
  }
  // The window at a bit (whose byte lies at or before the load bound).
  RWE_DWG_INLINE void Start(unsigned long long bit) {
    cur_ = base_ + (bit >> 3);
    w_ = 0;
    k_ = 0;
    Refill();
    Drop(unsigned(bit & 7));
  }
  // The window's bits beyond its count are zero or the file's own, so the
  // next eight bytes are laid over them; 56 to 63 bits are then held.
  RWE_DWG_INLINE void Refill() {
    uint64_t v;
    std::memcpy(&v, cur_, 8);
    w_ |= __builtin_bswap64(v) >> k_;
    cur_ += (63 - k_) >> 3;
    k_ |= 56;
    if (__builtin_expect(cur_ > lim_, 0)) {
      // Far past the object's end: the loads stay where they may, the
      // values are wrong and the object is seen to have overrun.
      over_ = true;
      cur_ = lim_;
    }
  }
  RWE_DWG_INLINE void Drop(unsigned n) {
    w_ <<= n;
    k_ -= n;
  }

  const uint8_t* base_;
  const uint8_t* cur_ = nullptr;  // the next byte after the window's
  const uint8_t* lim_ = nullptr;  // the last byte a load may start at
  uint64_t w_ = 0;                // the next bits, the first most significant
  unsigned k_ = 0;                // how many of w_'s bits are the cursor's
  unsigned long long endBit_;
  bool over_;
  bool usable_ = false;
};

RWE_DWG_INLINE inline CRweDwgBits& CRweDwgBits::operator=(const CRweDwgFastBits& fast) {
  fast.StoreTo(this);
  return *this;
}
