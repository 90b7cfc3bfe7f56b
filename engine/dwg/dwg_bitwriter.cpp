// The bit codes written (the inverse of the reader's decoding).
#include "engine/dwg/dwg_bitwriter.h"

namespace {
struct CrcTable {
  uint16_t v[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
      v[i] = uint16_t(c);
    }
  }
};
const CrcTable kCrc;
}  // namespace

uint16_t RWE_DwgCrc(const uint8_t* data, size_t n, uint16_t seed) {
  uint32_t c = seed;
  for (size_t i = 0; i < n; ++i) c = (c >> 8) ^ kCrc.v[(c ^ data[i]) & 0xFF];
  return uint16_t(c);
}

void CRweDwgBitWriter::WriteBitShort(int16_t v) {
  if (v == 0) {
    WriteBits(2, 2);
  } else if (v == -1) {
    WriteBits(3, 2);
  } else if (v > 0 && v < 256) {
    WriteBits(1, 2);
    WriteChar(uint8_t(v));
  } else {
    WriteBits(0, 2);
    WriteRawShort(uint16_t(v));
  }
}

void CRweDwgBitWriter::WriteBitLong(int32_t v) {
  // Code 11 is -1 only to this engine's own reader; other readers take it
  // as unused, so -1 goes out in full.
  if (v == 0) {
    WriteBits(2, 2);
  } else if (v > 0 && v < 256) {
    WriteBits(1, 2);
    WriteChar(uint8_t(v));
  } else {
    WriteBits(0, 2);
    WriteRawLong(uint32_t(v));
  }
}

void CRweDwgBitWriter::WriteBitDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  if (v == 0.0 && !(bits >> 63)) {
    WriteBits(2, 2);
  } else if (bits == 0x3FF0000000000000ULL) {
    WriteBits(1, 2);
  } else {
    WriteBits(0, 2);
    WriteDouble(v);
  }
}

void CRweDwgBitWriter::WriteDoubleWithDefault(double v, double def) {
  uint8_t a[8], d[8];
  std::memcpy(a, &v, 8);
  std::memcpy(d, &def, 8);
  if (std::memcmp(a, d, 8) == 0) {
    WriteBits(0, 2);
  } else if (std::memcmp(a + 4, d + 4, 4) == 0) {
    WriteBits(1, 2);
    for (int i = 0; i < 4; ++i) WriteChar(a[i]);
  } else if (a[6] == d[6] && a[7] == d[7]) {
    WriteBits(2, 2);
    for (int i : {4, 5, 0, 1, 2, 3}) WriteChar(a[i]);
  } else {
    WriteBits(3, 2);
    WriteDouble(v);
  }
}

void CRweDwgBitWriter::WriteText(const char* t) {
  size_t n = t ? std::strlen(t) : 0;
  if (n > 32767) n = 32767;
  WriteBitShort(int16_t(n));
  for (size_t i = 0; i < n; ++i) WriteChar(uint8_t(t[i]));
}

void CRweDwgBitWriter::WriteHandle(int code, RWE_HANDLE value) {
  int n = 0;
  while (n < 8 && (value >> (8 * n)) != 0) ++n;
  WriteBits(uint32_t(code), 4);
  WriteBits(uint32_t(n), 4);
  for (int i = n - 1; i >= 0; --i) WriteChar(uint8_t(value >> (8 * i)));
}

void CRweDwgBitWriter::WriteMlineStyleFlags(int16_t v) {
  static const int kLow[] = {7, 5, 6, 4, 3, 2, 0, 1};
  static const int kHigh[] = {15, 14, 13, 12, 11, 9, 10, 8};
  const uint16_t u = uint16_t(v);
  if (u == 0) return WriteBits(2, 2);
  if (u == 256) return WriteBits(3, 2);
  WriteBits(u < 256 ? 1 : 0, 2);
  for (int b : kLow) WriteBit((u >> b) & 1);
  if (u >= 256)
    for (int b : kHigh) WriteBit((u >> b) & 1);
}

void CRweDwgBitWriter::PatchLongAtMark(uint32_t v) {
  for (int k = 0; k < 32; ++k) {
    const size_t p = mark_ + size_t(k);
    const uint32_t byte = (v >> (8 * (k / 8))) & 0xFF;
    const uint8_t mask = uint8_t(0x80u >> (p & 7));
    if ((byte >> (7 - (k & 7))) & 1)
      buf_[p / 8] |= mask;
    else
      buf_[p / 8] &= uint8_t(~mask);
  }
}

int CRweDwgBitWriter::WriteModularCharU64(std::vector<uint8_t>& out, uint64_t v) {
  int n = 1;
  while (v >= 0x80) {
    out.push_back(uint8_t((v & 0x7F) | 0x80));
    v >>= 7;
    ++n;
  }
  out.push_back(uint8_t(v));
  return n;
}

int CRweDwgBitWriter::WriteModularChar(std::vector<uint8_t>& out, int64_t v) {
  const bool negative = v < 0;
  uint64_t m = negative ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
  int n = 1;
  while (m >= 0x40) {
    out.push_back(uint8_t((m & 0x7F) | 0x80));
    m >>= 7;
    ++n;
  }
  out.push_back(uint8_t(m | (negative ? 0x40 : 0)));
  return n;
}
