// The DWG bit codes, as R13 to R2000 files use them.
#include "engine/dwg/dwg_bits.h"

#include <cstring>

// Past the end this gives 0 and does not advance, so the wider raw reads built on it yield zero
// bytes for whatever is missing.
uint8_t CRweDwgBits::ReadRawChar() {
  if (byte_ >= size_) return 0;
  return data_[byte_++];
}

uint16_t CRweDwgBits::ReadRawShort() {
  // The low byte is read in a statement of its own because the operands of | have no fixed order
  // of evaluation.
  uint16_t lo = ReadRawChar();
  return static_cast<uint16_t>(lo | (ReadRawChar() << 8));
}

uint32_t CRweDwgBits::ReadRawLong() {
  uint32_t lo = ReadRawShort();
  // Without the cast the 16-bit half would be promoted to int, and a set top bit would overflow it
  // when shifted.
  return lo | (uint32_t(ReadRawShort()) << 16);
}

double CRweDwgBits::ReadRawDouble() {
  uint64_t v = ReadRawLong();
  v |= uint64_t(ReadRawLong()) << 32;
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

// Seven bits a byte, lowest first; the last byte holds six and the sign in 0x40. Bytes 0x82 0x41
// give 2 + 1 * 128, negated: -130. Data ending mid-value gives 0, though count keeps the bytes
// consumed.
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

// Unsigned, so the last byte gives all seven bits: 0x82 0x41 is 2 + 65 * 128 = 8322.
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

// Takes up to eight bits a turn, highest first. Nothing checks the end of data, so the caller must
// ensure that all n bits, at most 32, lie inside it. Four bits from bit 6 of 0x03 0x40 take 11,
// then 01, giving 13.
uint32_t CRweDwgBits::BitsByByte(const uint8_t* data, unsigned long long bit, int n) {
  uint32_t v = 0;
  while (n > 0) {
    const unsigned in = unsigned(bit & 7);
    int take = 8 - int(in);
    if (take > n) take = n;
    const uint32_t byte = data[bit >> 3];
    v = (v << take) | ((byte >> (8 - in - unsigned(take))) & ((1u << take) - 1));
    bit += unsigned(take);
    n -= take;
  }
  return v;
}

uint64_t CRweDwgBits::ReadBitLongLong() { return rwe_dwg_codes::BitLongLong(*this); }

const char* CRweDwgBits::ReadText(void* (*alloc)(size_t), bool* refused) {
  return rwe_dwg_codes::Text(*this, alloc, refused);
}

void CRweDwgBits::SkipText() { rwe_dwg_codes::SkipText(*this); }
