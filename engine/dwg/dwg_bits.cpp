// The DWG bit codes, as R13 to R2000 files use them.
#include "engine/dwg/dwg_bits.h"

#include <cstring>

uint8_t CRweDwgBits::ReadRawChar() {
  if (byte_ >= size_) return 0;
  return data_[byte_++];
}

uint16_t CRweDwgBits::ReadRawShort() {
  uint16_t lo = ReadRawChar();
  return static_cast<uint16_t>(lo | (ReadRawChar() << 8));
}

uint32_t CRweDwgBits::ReadRawLong() {
  uint32_t lo = ReadRawShort();
  return lo | (uint32_t(ReadRawShort()) << 16);
}

double CRweDwgBits::ReadRawDouble() {
  uint64_t v = ReadRawLong();
  v |= uint64_t(ReadRawLong()) << 32;
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

int32_t CRweDwgBits::ReadModularChar(int32_t* count) {
  uint32_t value = 0;
  int shift = 0;
  // At most five bytes hold a 32-bit value; further continuation bytes are
  // consumed and add nothing (the file's end stops the walk).
  for (;;) {
    if (byte_ >= size_) return 0;
    uint8_t b = data_[byte_++];
    if (count) ++*count;
    if (!(b & 0x80)) {
      if (shift < 32) value |= uint32_t(b & 0x3F) << shift;
      int32_t v = static_cast<int32_t>(value & 0x7FFFFFFF);
      return (b & 0x40) ? -v : v;
    }
    if (shift < 32) value |= uint32_t(b & 0x7F) << shift;
    shift += 7;
  }
}

uint64_t CRweDwgBits::ReadModularCharU64(int32_t* count) {
  uint64_t value = 0;
  int shift = 0;
  for (;;) {
    if (byte_ >= size_) return 0;
    uint8_t b = data_[byte_++];
    if (count) ++*count;
    if (shift < 64) value |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) return value;
    shift += 7;
  }
}

void CRweDwgBits::BeginBits(size_t pos, size_t end) {
  if (end > size_) end = size_;
  if (pos > end) pos = end;
  bit_ = pos * 8;
  endBit_ = end * 8;
  overrun_ = false;
}

uint32_t CRweDwgBits::PastEnd() {
  overrun_ = true;
  bit_ = endBit_;
  return 0;
}

uint32_t CRweDwgBits::ReadBitsSlow(int n) {
  // Near the file's end: byte by byte.
  uint32_t v = 0;
  while (n > 0) {
    const size_t in = bit_ & 7;
    int take = 8 - int(in);
    if (take > n) take = n;
    const uint32_t byte = data_[bit_ >> 3];
    v = (v << take) | ((byte >> (8 - in - size_t(take))) & ((1u << take) - 1));
    bit_ += size_t(take);
    n -= take;
  }
  return v;
}

// Raw values are little-endian: the bytes in stream order, swapped.
int16_t CRweDwgBits::ReadShort() {
  return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(ReadBits(16))));
}

int32_t CRweDwgBits::ReadLong() { return static_cast<int32_t>(__builtin_bswap32(ReadBits(32))); }

double CRweDwgBits::ReadDouble() {
  const size_t byte = bit_ >> 3;
  if (bit_ + 64 <= endBit_ && byte + 16 <= size_) {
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

int32_t CRweDwgBits::ReadBitLong() {
  switch (ReadBits(2)) {
    case 0: return ReadLong();
    case 1: return ReadChar();
    case 2: return 0;
    default: return -1;
  }
}

uint64_t CRweDwgBits::ReadBitLongLong() {
  uint32_t n = ReadBits(3);
  uint64_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v |= uint64_t(ReadChar()) << (8 * i);
  return v;
}

void CRweDwgBits::Read3BitDouble(CRweVector3* p) {
  p->x = ReadBitDouble();
  p->y = ReadBitDouble();
  p->z = ReadBitDouble();
}

double CRweDwgBits::ReadDoubleWithDefault(const double* def) {
  uint8_t b[8];
  std::memcpy(b, def, 8);
  switch (ReadBits(2)) {
    case 0: return *def;
    case 1: {
      // Bytes 0 to 3 in file order: one read of 32 bits.
      const uint32_t low = __builtin_bswap32(ReadBits(32));
      std::memcpy(b, &low, 4);
      break;
    }
    case 2: {
      const uint16_t mid = __builtin_bswap16(static_cast<uint16_t>(ReadBits(16)));
      const uint32_t low = __builtin_bswap32(ReadBits(32));
      std::memcpy(b + 4, &mid, 2);
      std::memcpy(b, &low, 4);
      break;
    }
    default: return ReadDouble();
  }
  double d;
  std::memcpy(&d, b, 8);
  return d;
}

uint32_t CRweDwgBits::ReadObjectSize() {
  // Shorts whose bit 15 says another follows; R13 to R2000 objects take
  // at most two.
  uint32_t s0 = static_cast<uint16_t>(ReadShort());
  if (!(s0 & 0x8000)) return s0;
  uint32_t s1 = static_cast<uint16_t>(ReadShort());
  return (s0 & 0x7FFF) | (s1 << 15);
}

const char* CRweDwgBits::ReadText(void* (*alloc)(size_t), bool* refused) {
  int32_t n = ReadBitShort();
  if (n == -1) n = 256;
  if (n < 0) return nullptr;
  if (size_t(n) * 8 > BitsLeft()) {
    overrun_ = true;
    bit_ = endBit_;
    return nullptr;
  }
  char* t = static_cast<char*>(alloc(size_t(n) + 1));
  if (!t) {
    if (refused) *refused = true;
    SkipBits(size_t(n), 0);
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) t[i] = static_cast<char>(ReadChar());
  t[n] = 0;
  return t;
}

void CRweDwgBits::SkipText() {
  int32_t n = ReadBitShort();
  if (n == -1) n = 256;
  if (n > 0) SkipBits(size_t(n), 0);
}
