// The DWG bit stream in its writing direction: one object (or section) is
// coded at a time into a growing buffer, bit by bit, and framed by the file
// writer (size field, CRC) once its length is known. The codes are the
// reader's (dwg_bits.h) in reverse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/model/rwe_types.h"

// The published 16-bit CRC of DWG files (reflected polynomial 0xA001): seed
// 0xC0C1 for objects and sections, 0 for the file header.
uint16_t RWE_DwgCrc(const uint8_t* data, size_t n, uint16_t seed);

// The writers of one code each are small: inlined into their callers, the
// bits stay in registers between them.
#define RWE_DWG_INLINE __attribute__((always_inline))

class CRweDwgBitWriter {
 public:
  // Starts an object: nothing written, the bit cursor at 0.
  void BeginObject() {
    pos_ = 0;
    acc_ = 0;
    fill_ = 0;
    if (buf_.size() < 4096) buf_.resize(4096);
  }
  // The bytes written (a copy), and where they lie while the object lasts.
  std::vector<uint8_t> Bytes() const {
    Store();
    return std::vector<uint8_t>(buf_.begin(), buf_.begin() + long(Size()));
  }
  const uint8_t* Data() const {
    Store();
    return buf_.data();
  }
  size_t Size() const { return pos_ + (fill_ + 7) / 8; }
  size_t BitCount() const { return pos_ * 8 + size_t(fill_); }
  size_t ByteCount() const { return Size(); }

  RWE_DWG_INLINE void WriteBit(uint32_t b) { Put(b ? 1 : 0, 1); }
  // The low n bits of v, the most significant first.
  void WriteBits(uint64_t v, int n) {
    if (n <= 32) {
      if (n > 0) Put(v, n);
      return;
    }
    while (n > 32) {
      n -= 32;
      Put(v >> n, 32);
    }
    if (n > 0) Put(v, n);
  }
  RWE_DWG_INLINE void WriteChar(uint8_t v) { Put(v, 8); }  // RC
  // n raw bytes, each an RC.
  void WriteRawBytes(const uint8_t* p, size_t n) {
    if (n == 0) return;
    if ((fill_ & 7) == 0) {
      // On a byte boundary: the whole bytes held go to the buffer, then the
      // bytes are copied after them.
      Store();
      pos_ += size_t(fill_ >> 3);
      acc_ = 0;
      fill_ = 0;
      Room(n);
      std::memcpy(buf_.data() + pos_, p, n);
      pos_ += n;
      return;
    }
    for (; n >= 4; p += 4, n -= 4) Put(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3], 32);
    for (; n; ++p, --n) Put(*p, 8);
  }
  RWE_DWG_INLINE void WriteRawShort(uint16_t v) { Put(uint32_t(v & 0xFF) << 8 | v >> 8, 16); }
  RWE_DWG_INLINE void WriteRawLong(uint32_t v) { Put(__builtin_bswap32(v), 32); }
  RWE_DWG_INLINE void WriteDouble(double v) {  // RD
    uint64_t b;
    std::memcpy(&b, &v, 8);
    b = __builtin_bswap64(b);
    Put(b >> 32, 32);
    Put(b, 32);
  }
  // BS: 10 for 0, 11 for -1 (this engine's reading), 01 and a byte for 1
  // to 255, else 00 and the short.
  RWE_DWG_INLINE void WriteBitShort(int16_t v) {
    if (v == 0) return Put(2, 2);
    if (v == -1) return Put(3, 2);
    if (v > 0 && v < 256) return Put(0x100u | uint32_t(v), 10);
    const uint16_t u = uint16_t(v);
    Put(uint32_t(u & 0xFF) << 8 | u >> 8, 18);
  }
  void WriteBitLong(int32_t v);
  // BD: 10 for 0.0 (not -0.0), 01 for 1.0, else 00 and the eight bytes.
  void WriteBitDouble(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    if (b == 0) return Put(2, 2);
    if (b == 0x3FF0000000000000ULL) return Put(1, 2);
    // 00 and the eight bytes: 34 bits, then 32.
    b = __builtin_bswap64(b);
    Put(b >> 32, 34);
    Put(b, 32);
  }
  void Write3BitDouble(const CRweVector3& p) {
    WriteBitDouble(p.x);
    WriteBitDouble(p.y);
    WriteBitDouble(p.z);
  }
  void Write2RawDouble(double x, double y) {
    WriteDouble(x);
    WriteDouble(y);
  }
  void WriteDoubleWithDefault(double v, double def);  // DD
  // T: BS length and the bytes (the drawing's code page), a null text as "".
  void WriteText(const char* t);
  // H: code, then the count of significant bytes and the bytes, the most
  // significant first.
  void WriteHandle(int code, RWE_HANDLE value) {
    const int n = value ? (71 - __builtin_clzll(value)) / 8 : 0;
    // The code and count byte, then the bytes, the most significant first:
    // one run of bits for the usual handles of up to three bytes.
    const uint64_t head = uint64_t(code << 4 | n);
    if (n <= 3) return Put(head << (8 * n) | value, 8 + 8 * n);
    Put(head, 8);
    if (n > 4) Put(value >> 32, 8 * (n - 4));
    Put(value, 32);
  }
  void WriteSoftPointer(RWE_HANDLE value) { WriteHandle(4, value); }
  void WriteMlineStyleFlags(int16_t v);
  // To the next byte: the bits passed over are zero already.
  void AlignByte() {
    fill_ = (fill_ + 7) & ~7;
    if (fill_ == 64) Spill();
  }
  // The bits of another writer from bit `from` on, appended (a run that
  // many objects repeat, coded once).
  void AppendBits(const CRweDwgBitWriter& src, size_t from) {
    const uint8_t* bytes = src.Data();
    const size_t end = src.BitCount();
    for (size_t at = from; at < end;) {
      const int n = end - at < 32 ? int(end - at) : 32;
      uint64_t w;
      std::memcpy(&w, bytes + at / 8, 8);
      Put((__builtin_bswap64(w) << (at & 7)) >> (64 - n), n);
      at += size_t(n);
    }
  }
  // The mark: a place for an RL filled in later (the size in bits).
  void SetMark() { mark_ = BitCount(); }
  void SetMarkAt(size_t bit) { mark_ = bit; }
  size_t Mark() const { return mark_; }
  // The RL at the mark set to v: its bytes in stream order as 32 bits,
  // most significant first, into the 64-bit big-endian word of the mark's
  // byte (in the buffer; the bits held are stored first and taken back
  // after, since the mark may lie among them).
  void PatchLongAtMark(uint32_t v) {
    Store();
    const size_t at = mark_ / 8;
    const int used = int(mark_ & 7);
    uint64_t w;
    std::memcpy(&w, buf_.data() + at, 8);
    w = __builtin_bswap64(w);
    const uint64_t mask = uint64_t(0xFFFFFFFFu) << (32 - used);
    w = (w & ~mask) | uint64_t(__builtin_bswap32(v)) << (32 - used);
    w = __builtin_bswap64(w);
    std::memcpy(buf_.data() + at, &w, 8);
    std::memcpy(&w, buf_.data() + pos_, 8);
    acc_ = __builtin_bswap64(w);
  }
  // MC: unsigned (handles of the object map) and signed (their offsets),
  // appended to a byte list; the count of bytes.
  static int WriteModularCharU64(std::vector<uint8_t>& out, uint64_t v);
  static int WriteModularChar(std::vector<uint8_t>& out, int64_t v);
  // The same into room of kModularCharMax bytes at out.
  static constexpr int kModularCharMax = 10;
  static int PutModularCharU64(uint8_t* out, uint64_t v);
  static int PutModularChar(uint8_t* out, int64_t v);

 private:
  // The bits not yet in the buffer are held in acc_, from its top bit down
  // (fill_ of them, 0 to 64, the rest zero); the buffer holds pos_ whole
  // bytes before them. A full word goes to the buffer as eight big-endian
  // bytes.
  //
  // The low n bits of v (n 1 to 63) at the cursor.
  __attribute__((always_inline)) void Put(uint64_t v, int n) {
    v &= (uint64_t(1) << n) - 1;
    if (__builtin_expect(fill_ + n <= 64, 1)) {
      acc_ |= v << (64 - fill_ - n);
      fill_ += n;
      return;
    }
    PutAcross(v, n);
  }
  // The same where the bits cross the word held.
  void PutAcross(uint64_t v, int n) {
    const int rest = fill_ + n - 64;
    acc_ |= v >> rest;
    fill_ = 64;
    Spill();
    acc_ = v << (64 - rest);
    fill_ = rest;
  }
  // The full word held to the buffer.
  void Spill() {
    Store();
    pos_ += 8;
    acc_ = 0;
    fill_ = 0;
    if (pos_ + 16 > buf_.size()) Room(16);
  }
  // The bits held written to the buffer as they stand (the cursor does not
  // move); the bytes after them are stored as zero.
  void Store() const {
    if (pos_ + 16 > buf_.size()) buf_.resize((pos_ + 16) * 2);
    const uint64_t be = __builtin_bswap64(acc_);
    std::memcpy(buf_.data() + pos_, &be, 8);
  }
  // Room for n bytes past the whole ones, and a word more (new room is zero).
  void Room(size_t n) {
    if (pos_ + n + 16 > buf_.size()) buf_.resize((pos_ + n + 16) * 2);
  }

  mutable std::vector<uint8_t> buf_;
  size_t pos_ = 0;
  uint64_t acc_ = 0;
  int fill_ = 0;
  size_t mark_ = 0;
};
