// The bit codes written (the inverse of the reader's decoding).
#include "engine/dwg/dwg_bitwriter.h"

namespace {
// The byte table and its seven shifted forms, so that eight bytes are taken
// at a time.
struct CrcTable {
  uint16_t v[8][256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
      v[0][i] = uint16_t(c);
    }
    for (int t = 1; t < 8; ++t)
      for (uint32_t i = 0; i < 256; ++i) v[t][i] = uint16_t((v[t - 1][i] >> 8) ^ v[0][v[t - 1][i] & 0xFF]);
  }
};
const CrcTable kCrc;
}  // namespace

uint16_t RWE_DwgCrc(const uint8_t* p, size_t n, uint16_t seed) {
  uint32_t c = seed;
  const auto& t = kCrc.v;
  for (; n >= 8; p += 8, n -= 8) {
    c ^= uint32_t(p[0]) | uint32_t(p[1]) << 8;
    c = t[7][c & 0xFF] ^ t[6][c >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; n; ++p, --n) c = (c >> 8) ^ t[0][(c ^ *p) & 0xFF];
  return uint16_t(c);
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

void CRweDwgBitWriter::WriteDoubleWithDefault(double v, double def) {
  // The bytes of the value in file order are those of its little-endian
  // word: a run of them goes out as one run of bits.
  uint64_t u, d;
  std::memcpy(&u, &v, 8);
  std::memcpy(&d, &def, 8);
  const uint64_t low = __builtin_bswap32(uint32_t(u));  // bytes 0 to 3
  if (u == d) {
    Put(0, 2);
  } else if (u >> 32 == d >> 32) {
    Put(uint64_t(1) << 32 | low, 34);  // 01, bytes 0 to 3
  } else if (u >> 48 == d >> 48) {
    // 10, bytes 4 and 5, then 0 to 3.
    Put(uint64_t(2) << 48 | ((u >> 32) & 0xFF) << 40 | ((u >> 40) & 0xFF) << 32 | low, 50);
  } else {
    // 11 and the eight bytes: 34 bits, then 32.
    const uint64_t b = __builtin_bswap64(u);
    Put(uint64_t(3) << 32 | b >> 32, 34);
    Put(b, 32);
  }
}

void CRweDwgBitWriter::WriteText(const char* t) {
  size_t n = t ? std::strlen(t) : 0;
  if (n > 32767) n = 32767;
  WriteBitShort(int16_t(n));
  WriteRawBytes(reinterpret_cast<const uint8_t*>(t), n);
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

int CRweDwgBitWriter::PutModularCharU64(uint8_t* out, uint64_t v) {
  int n = 0;
  while (v >= 0x80) {
    out[n++] = uint8_t((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out[n++] = uint8_t(v);
  return n;
}

int CRweDwgBitWriter::PutModularChar(uint8_t* out, int64_t v) {
  const bool negative = v < 0;
  uint64_t m = negative ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
  int n = 0;
  while (m >= 0x40) {
    out[n++] = uint8_t((m & 0x7F) | 0x80);
    m >>= 7;
  }
  out[n++] = uint8_t(m | (negative ? 0x40 : 0));
  return n;
}

int CRweDwgBitWriter::WriteModularCharU64(std::vector<uint8_t>& out, uint64_t v) {
  uint8_t b[kModularCharMax];
  const int n = PutModularCharU64(b, v);
  out.insert(out.end(), b, b + n);
  return n;
}

int CRweDwgBitWriter::WriteModularChar(std::vector<uint8_t>& out, int64_t v) {
  uint8_t b[kModularCharMax];
  const int n = PutModularChar(b, v);
  out.insert(out.end(), b, b + n);
  return n;
}
