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
    len_ = 0;
    bit_ = 0;
    if (buf_.size() < 4096) buf_.resize(4096);
  }
  // The bytes written (a copy), and where they lie while the object lasts.
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(buf_.begin(), buf_.begin() + long(len_)); }
  const uint8_t* Data() const { return buf_.data(); }
  size_t Size() const { return len_; }
  size_t BitCount() const { return bit_; }
  size_t ByteCount() const { return (bit_ + 7) / 8; }

  void WriteBit(uint32_t b) {
    if ((bit_ & 7) == 0) Push(0);
    if (b) buf_[len_ - 1] |= uint8_t(0x80u >> (bit_ & 7));
    ++bit_;
  }
  // The low n bits of v, the most significant first: as many at a time as
  // the current byte takes.
  void WriteBits(uint64_t v, int n) {
    while (n > 0) {
      const int used = int(bit_ & 7);
      if (used == 0) Push(0);
      const int room = 8 - used, take = n < room ? n : room;
      const uint32_t chunk = uint32_t(v >> (n - take)) & ((1u << take) - 1);
      buf_[len_ - 1] = uint8_t(buf_[len_ - 1] | (chunk << (room - take)));
      bit_ += size_t(take);
      n -= take;
    }
  }
  void WriteChar(uint8_t v) {  // RC
    const int used = int(bit_ & 7);
    if (used == 0) {
      Push(v);
    } else {
      buf_[len_ - 1] = uint8_t(buf_[len_ - 1] | (v >> used));
      Push(uint8_t(v << (8 - used)));
    }
    bit_ += 8;
  }
  // n raw bytes, each an RC.
  void WriteRawBytes(const uint8_t* p, size_t n) {
    if (n == 0) return;
    const int used = int(bit_ & 7);
    Room(n + 1);
    uint8_t* out = buf_.data() + len_;
    if (used == 0) {
      std::memcpy(out, p, n);
    } else {
      for (size_t i = 0; i < n; ++i) {
        out[-1] = uint8_t(out[-1] | (p[i] >> used));
        *out++ = uint8_t(p[i] << (8 - used));
      }
    }
    len_ += n;
    bit_ += 8 * n;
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
    WriteRawBytes(b, 8);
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
  // One byte more, and room for n more.
  void Push(uint8_t b) {
    if (len_ == buf_.size()) buf_.resize(buf_.size() * 2 + 64);
    buf_[len_++] = b;
  }
  void Room(size_t n) {
    if (len_ + n > buf_.size()) buf_.resize((len_ + n) * 2);
  }

  std::vector<uint8_t> buf_;
  size_t len_ = 0;
  size_t bit_ = 0;
  size_t mark_ = 0;
};
