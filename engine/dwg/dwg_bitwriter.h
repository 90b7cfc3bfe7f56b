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

class CRweDwgBitWriter {
 public:
  // Starts an object: nothing written, the bit cursor at 0.
  void BeginObject() {
    buf_.clear();
    bit_ = 0;
  }
  const std::vector<uint8_t>& Bytes() const { return buf_; }
  size_t BitCount() const { return bit_; }
  size_t ByteCount() const { return (bit_ + 7) / 8; }

  void WriteBit(uint32_t b) {
    if ((bit_ & 7) == 0) buf_.push_back(0);
    if (b) buf_.back() |= uint8_t(0x80u >> (bit_ & 7));
    ++bit_;
  }
  // The low n bits of v, the most significant first.
  void WriteBits(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) WriteBit(uint32_t(v >> i) & 1);
  }
  void WriteChar(uint8_t v) {  // RC
    if ((bit_ & 7) == 0) {
      buf_.push_back(v);
      bit_ += 8;
    } else {
      WriteBits(v, 8);
    }
  }
  void WriteRawShort(uint16_t v) {
    WriteChar(uint8_t(v));
    WriteChar(uint8_t(v >> 8));
  }
  void WriteRawLong(uint32_t v) {
    for (int i = 0; i < 4; ++i) WriteChar(uint8_t(v >> (8 * i)));
  }
  void WriteDouble(double v) {  // RD
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    for (uint8_t c : b) WriteChar(c);
  }
  void WriteBitShort(int16_t v);
  void WriteBitLong(int32_t v);
  void WriteBitDouble(double v);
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
  void WriteHandle(int code, RWE_HANDLE value);
  void WriteSoftPointer(RWE_HANDLE value) { WriteHandle(4, value); }
  void WriteMlineStyleFlags(int16_t v);
  void AlignByte() {
    while (bit_ & 7) WriteBit(0);
  }
  // The mark: a place for an RL filled in later (the size in bits).
  void SetMark() { mark_ = bit_; }
  size_t Mark() const { return mark_; }
  void PatchLongAtMark(uint32_t v);
  // MC: unsigned (handles of the object map) and signed (their offsets),
  // appended to a byte list; the count of bytes.
  static int WriteModularCharU64(std::vector<uint8_t>& out, uint64_t v);
  static int WriteModularChar(std::vector<uint8_t>& out, int64_t v);

 private:
  std::vector<uint8_t> buf_;
  size_t bit_ = 0;
  size_t mark_ = 0;
};
