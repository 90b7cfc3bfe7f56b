// The DWG bit stream of an R13 to R2000 file: a byte cursor for the
// byte-aligned parts (file header, locators, object map, object starts) and
// a bit cursor for the bit-coded contents of objects.
//
// The whole file is in memory (read once, so memory is bounded by the file).
// Every read is bounded: the bit cursor by the end of the object being read
// (BeginBits), the byte cursor by the end of the file. A read past its bound
// answers zero and sets Overrun(), so a damaged object shows as wrong values
// and a flag, never as a read outside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/model/rwe_types.h"

// A handle reference: its code and value, unresolved.
struct CRweHandleRef {
  int16_t code = 0;
  RWE_HANDLE value = 0;
};

class CRweDwgBits {
 public:
  CRweDwgBits(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t FileSize() const { return size_; }
  const uint8_t* Data() const { return data_; }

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
  void SetBitEnd(size_t endBit) { endBit_ = endBit > size_ * 8 ? size_ * 8 : endBit; }
  size_t BitPos() const { return bit_; }
  size_t BitEnd() const { return endBit_; }
  // The bit cursor moved to an absolute bit position (within the bound).
  void SetBitPos(size_t bit) {
    if (bit > endBit_) {
      overrun_ = true;
      bit = endBit_;
    }
    bit_ = bit;
  }
  size_t BitsLeft() const { return bit_ < endBit_ ? endBit_ - bit_ : 0; }
  bool Overrun() const { return overrun_; }

  // One bit, and n bits (n <= 32, the first most significant): inline, as
  // every code is made of them; eight bytes at once wherever the file has
  // them after the cursor.
  uint32_t ReadBit() {
    if (bit_ >= endBit_) {
      overrun_ = true;
      return 0;
    }
    const uint32_t v = (data_[bit_ >> 3] >> (7 - (bit_ & 7))) & 1;
    ++bit_;
    return v;
  }
  uint32_t ReadBits(int n) {
    if (n <= 0) return 0;
    if (bit_ + size_t(n) > endBit_) return PastEnd();
    const size_t byte = bit_ >> 3;
    if (byte + 8 > size_) return ReadBitsSlow(n);
    uint64_t w;
    std::memcpy(&w, data_ + byte, 8);
    w = __builtin_bswap64(w) << (bit_ & 7);
    bit_ += size_t(n);
    return uint32_t(w >> (64 - n));
  }
  uint8_t ReadChar() { return static_cast<uint8_t>(ReadBits(8)); }  // RC
  int16_t ReadShort();                                              // RS
  int32_t ReadLong();                                               // RL
  double ReadDouble();                                              // RD
  int16_t ReadBitShort() {                                          // BS
    switch (ReadBits(2)) {
      case 0: return ReadShort();
      case 1: return static_cast<int16_t>(ReadBits(8));
      case 2: return 0;
      default: return -1;
    }
  }
  int32_t ReadBitLong();       // BL
  uint64_t ReadBitLongLong();  // BLL: 3-bit byte count, then the bytes little-endian
  double ReadBitDouble() {     // BD: 00 a raw double, 01 1.0, 10 and 11 0.0
    switch (ReadBits(2)) {
      case 0: return ReadDouble();
      case 1: return 1.0;
      default: return 0.0;
    }
  }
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
  void ReadHandle(CRweHandleRef* ref) {
    // Most handles are a few bytes: the head and value from one load.
    const size_t byte = bit_ >> 3;
    if (byte + 8 <= size_ && bit_ + 8 <= endBit_) {
      uint64_t w;
      std::memcpy(&w, data_ + byte, 8);
      w = __builtin_bswap64(w) << (bit_ & 7);
      const uint32_t n = uint32_t(w >> 56) & 15;
      if (n <= 6 && bit_ + 8 + 8 * n <= endBit_) {
        ref->code = static_cast<int16_t>(w >> 60);
        ref->value = n ? (w << 8) >> (64 - 8 * n) : 0;
        bit_ += 8 + 8 * n;
        return;
      }
    }
    const uint32_t head = ReadBits(8);
    ref->code = static_cast<int16_t>(head >> 4);
    RWE_HANDLE v = 0;
    for (uint32_t left = head & 15; left > 0;) {
      const uint32_t take = left > 4 ? 4 : left;
      v = (take == 4 ? v << 32 : v << (8 * take)) | ReadBits(int(8 * take));
      left -= take;
    }
    ref->value = v;
  }
  RWE_HANDLE ReadHandleValue() {
    CRweHandleRef r;
    ReadHandle(&r);
    return r.value;
  }
  void SkipHandle() { ReadHandleValue(); }
  void SkipBits(size_t bytes, int bits) { SetBitPos(bit_ + bytes * 8 + size_t(bits)); }

 private:
  uint32_t PastEnd();  // a read past the bound: 0, marked
  uint32_t ReadBitsSlow(int n);

  const uint8_t* data_;
  size_t size_;
  size_t byte_ = 0;
  size_t bit_ = 0;
  size_t endBit_ = 0;
  bool overrun_ = false;
};
