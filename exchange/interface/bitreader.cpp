#include "exchange/interface/bitreader.h"

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/drawingfile.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

#include <cstdio>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstdlib>
#include <cstring>
#include <memory>

void CBitReader::SetPosition(int32_t byte, int32_t bit) {
  m_bit = int64_t(byte < 0 ? 0 : byte) * 8 + (bit & 7);
  if (byte > m_size) m_overrun = 1;
}

void CBitReader::Advance(int32_t bytes, int32_t bits) {
  const int64_t bit = m_bit + int64_t(bytes) * 8 + bits;
  const int64_t byte = bit >> 3;
  if (byte > m_size || byte < 0) {
    m_overrun = 1;
    return;
  }
  m_bit = bit;
}

uint64_t CBitReader::TakeNearEnd(int n) {
  const int64_t byte = m_bit >> 3, end = int64_t(m_size) * 8;
  uint64_t w = 0;
  if (byte + 8 <= m_size) {
    w = Load(byte);
  } else if (byte < m_size) {
    // What is left, zeros behind it: the record's last eight bytes moved
    // up, or for a shorter record its bytes one by one.
    if (m_size >= 8) {
      w = Load(m_size - 8) << (8 * (byte - (m_size - 8)));
    } else {
      for (int64_t i = byte; i < m_size; ++i) w |= uint64_t(m_data[i]) << (8 * (7 - (i - byte)));
    }
  }
  const uint64_t v = (w << (m_bit & 7)) >> (64 - n);
  if (m_bit + n <= end) {
    m_bit += n;
  } else {
    m_overrun = 1;
    if (m_bit < end) m_bit = end;
  }
  return v;
}

uint64_t CBitReader::Take64NearEnd() {
  const uint64_t high = Take(32);
  return high << 32 | Take(32);
}

int32_t CBitReader::ReadBitShortNearEnd() {
  int32_t v = 0;
  switch (Take(2)) {
    case 0: v = ReadRawShort(); break;
    case 1: v = ReadByte(); break;
    case 2: v = 0; break;
    default: v = -1; break;
  }
  return m_overrun ? 0 : v;
}

double CBitReader::ReadBitDoubleNearEnd() {
  const unsigned code = static_cast<unsigned>(Take(2));
  return code == 0 ? ReadRawDouble() : code == 1 ? 1.0 : 0.0;
}

int CBitReader::HexDigits(uint64_t v, int k, char* out) {
  static const char kHex[] = "0123456789ABCDEF";
  out[k] = 0;
  for (int i = k - 1; i >= 0; --i, v >>= 4) out[i] = kHex[v & 15];
  return k;
}

uint32_t CBitReader::ReadCodedLong() {
  static const int kBytes[4] = {4, 1, 2, 3};
  int n = kBytes[ReadBits(2)];
  uint32_t v = 0;
  std::memset(m_codedLong, 0, sizeof m_codedLong);
  for (int i = 0; i < n; ++i) {
    m_codedLong[i] = ReadByte();
    v |= uint32_t(m_codedLong[i]) << (8 * i);
  }
  return v;
}

const CString& CBitReader::ReadFixedText(int32_t n) {
  m_fixedText.Empty();
  if (n > 0) {
    // Never more than the bytes that remain, whatever the count says.
    int32_t room = m_size - GetBytePos();
    int32_t take = n < room ? n : (room > 0 ? room : 0);
    std::unique_ptr<char[]> buf(new char[size_t(take) + 1]);
    for (int32_t i = 0; i < take; ++i) buf[i] = static_cast<char>(ReadByte());
    buf[take] = 0;
    if (take < n) m_overrun = 1;
    if (!m_overrun) m_fixedText = CString(buf.get(), take);
  }
  if (m_overrun) m_fixedText.Empty();
  return m_fixedText;
}

const CString& CBitReader::ReadTextString() {
  int32_t c = ReadBitShort();
  if (c == -1) c = 256;
  m_countedText = ReadFixedText(c);
  if (m_overrun) m_countedText.Empty();
  return m_countedText;
}

char* CBitReader::ReadText() {
  const CString& s = ReadTextString();
  char* out = new char[size_t(s.GetLength()) + 1];
  std::memcpy(out, static_cast<const char*>(s), size_t(s.GetLength()) + 1);
  return out;
}

void CBitReader::ReadText(std::string* out) {
  out->clear();
  int32_t n = ReadBitShort();
  if (n == -1) n = 256;
  if (n > 0) {
    // As ReadFixedText: never more than the bytes that remain.
    const int32_t room = m_size - GetBytePos();
    const int32_t take = n < room ? n : (room > 0 ? room : 0);
    out->resize(size_t(take));
    char* to = &(*out)[0];
    if ((m_bit & 7) == 0) {
      std::memcpy(to, m_data + (m_bit >> 3), size_t(take));
      m_bit += int64_t(take) * 8;
    } else {
      // Up to seven bytes from each window while eight bytes remain, the
      // rest one by one.
      const int shift = static_cast<int>(m_bit & 7);
      int32_t i = 0;
      while (i < take && (m_bit >> 3) + 8 <= m_size) {
        uint64_t w = Load(m_bit >> 3) << shift;
        const int32_t end = take - i < 7 ? take : i + 7;
        m_bit += int64_t(end - i) * 8;
        for (; i < end; ++i, w <<= 8) to[i] = static_cast<char>(w >> 56);
      }
      for (; i < take; ++i) to[i] = static_cast<char>(ReadByte());
    }
    if (take < n) m_overrun = 1;
  }
  if (m_overrun) {
    out->clear();
  } else {
    out->resize(std::strlen(out->c_str()));
  }
}

char* CBitReader::ReadHandleText() {
  char* out = new char[17];
  ReadHandleText(out);
  return out;
}

void CBitReader::SkipHandle() {
  uint32_t n = ReadBits(4);
  if (n <= 8) Advance(static_cast<int32_t>(n), 0);
}

int KDW_ParseHandle(const char* text, uint32_t* value) {
  // strtoul reads what sscanf's "%lx" reads without first measuring the
  // text, which made handle lookups the bulk of a table's adds.
  if (!text) return 0;
  // Hexadecimal digits alone (every handle text the readers make): read
  // here; signs, blanks, a 0x and longer texts as strtoul reads them.
  auto digit = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
  };
  if (digit(text[0]) >= 0 && !(text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))) {
    uint64_t v = 0;
    int n = 0;
    for (int d; n < 17 && (d = digit(text[n])) >= 0; ++n) v = v << 4 | uint64_t(d);
    if (n <= 16) {
      *value = static_cast<uint32_t>(v);
      return 1;
    }
  }
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (end == text) return 0;
  *value = static_cast<uint32_t>(v);
  return 1;
}

namespace {
uint16_t Reflect(uint32_t v, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i)
    if (v & (1u << i)) r |= 1u << (bits - 1 - i);
  return static_cast<uint16_t>(r);
}

// One table per polynomial and direction, built the first time it is used.
struct CrcTable {
  uint16_t entries[256];
  CrcTable(uint16_t polynomial, bool reflect) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r;
      if (reflect) {
        uint16_t rp = Reflect(polynomial, 16);
        r = i;
        for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ rp : r >> 1;
      } else {
        r = i << 8;
        for (int k = 0; k < 8; ++k) r = (r & 0x8000u) ? (r << 1) ^ polynomial : r << 1;
      }
      entries[i] = static_cast<uint16_t>(r);
    }
  }
};
// For a reflected CRC sixteen bytes at a time: table k (0 to 15) gives the
// register after a byte followed by k zero bytes.
struct CrcSliceTables {
  uint16_t t[16][256];
  explicit CrcSliceTables(const CrcTable& one) {
    for (int i = 0; i < 256; ++i) {
      t[0][i] = one.entries[i];
      for (int k = 1; k < 16; ++k)
        t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ one.entries[t[k - 1][i] & 0xFF]);
    }
  }
};
const CrcSliceTables& DwgCrcTables() {
  static const CrcSliceTables tables(CrcTable(0x8005, true));
  return tables;
}
}  // namespace

namespace {
// The DWG register over n bytes through the slicing tables: sixteen bytes
// a step, then eight, two and one.
uint32_t DwgCrcTable(uint32_t r, const unsigned char* data, uint32_t count) {
  const auto& t = DwgCrcTables().t;
  uint32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const unsigned char* p = data + i;
    const uint32_t x = r ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8);
    r = (uint32_t(t[15][x & 0xFF]) ^ t[14][x >> 8] ^ t[13][p[2]] ^ t[12][p[3]] ^ t[11][p[4]] ^ t[10][p[5]] ^
         t[9][p[6]] ^ t[8][p[7]]) ^
        (uint32_t(t[7][p[8]]) ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^
         t[0][p[15]]);
  }
  for (; i + 8 <= count; i += 8) {
    const unsigned char* p = data + i;
    const uint32_t x = r ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8);
    r = uint32_t(t[7][x & 0xFF]) ^ t[6][x >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^
        t[0][p[7]];
  }
  for (; i + 1 < count; i += 2) {
    r ^= uint32_t(data[i]) | uint32_t(data[i + 1]) << 8;
    r = uint32_t(t[1][r & 0xFF]) ^ t[0][r >> 8];
  }
  if (i < count) r = (r >> 8) ^ t[0][(r ^ data[i]) & 0xFF];
  return r;
}

#if defined(__x86_64__)
// Sixteen-byte blocks folded by carry-less multiplication. The register is
// that of the 32-bit polynomial x^16 P (P the DWG polynomial), whose value
// is the DWG register in its low half. A block X followed by a block B
// stands for X x^128 + B; with X = H x^64 + L (H the block's first eight
// bytes, bits in reflected order), X x^128 is congruent to
// H (x^191 mod x^16 P) x + L (x^127 mod x^16 P) x, the factor x being the
// one place that reflected products move by. The bytes before the whole
// blocks stand at the end of a first block after zeros (zeros in front of a
// message leave a register of zero as it is), the starting register over
// the message's first two bytes; the 16 bytes left over hold the whole
// message's register, which the tables then take.
const bool kHasClmul = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}();

// Shuffles that move a block's first h bytes to its end behind 16 - h zeros.
struct HeadShuffles {
  alignas(16) unsigned char m[16][16];
  HeadShuffles() {
    for (int h = 0; h < 16; ++h)
      for (int i = 0; i < 16; ++i) m[h][i] = i < 16 - h ? 0x80 : static_cast<unsigned char>(i - (16 - h));
  }
};
const HeadShuffles kHeadShuffles;

// The register of the message whose remainder the block x holds.
__attribute__((target("pclmul,ssse3"))) uint32_t DwgCrcOfBlock(__m128i x) {
  // The block's first eight bytes H stand for H x^64, congruent to
  // H (x^63 mod x^16 P) x: twice that brings the block down to its last
  // eight bytes V. Their register, V x^16 mod P, by Barrett reduction in
  // two more products: the quotient's low sixteen terms are V's plus those
  // of V (floor(x^80 / P) - x^64) / x^64, and the register is the low
  // sixteen terms of that quotient times P (bits reflected throughout: the
  // constant is floor(x^80 / P) - x^64 reflected in 64 bits, 0xA001 is P's
  // low terms reflected).
  const __m128i k63 = _mm_set_epi64x(0, int64_t(0x0000FC0100000000ull));
  const __m128i zero = _mm_setzero_si128();
  x = _mm_xor_si128(_mm_unpackhi_epi64(zero, x), _mm_clmulepi64_si128(x, k63, 0x00));
  x = _mm_xor_si128(x, _mm_clmulepi64_si128(x, k63, 0x00));
  // The quotient is made in the vector register (its low half), not moved
  // out and back: two moves fewer between the register files a record.
  const __m128i high = _mm_unpackhi_epi64(x, x);
  const __m128i mu = _mm_set_epi64x(0, int64_t(0xF87FF5FFE7FFDFFFull));
  const __m128i q = _mm_srli_epi64(_mm_xor_si128(high, _mm_slli_epi64(_mm_clmulepi64_si128(high, mu, 0x00), 1)), 48);
  const __m128i r = _mm_clmulepi64_si128(q, _mm_cvtsi32_si128(0xA001), 0x00);
  return (uint32_t(_mm_cvtsi128_si32(r)) >> 15) & 0xFFFF;
}

// count >= 16. Inlined into DwgCrcFolded and into the fill of a record's CRC.
__attribute__((target("pclmul,ssse3"), always_inline)) inline uint32_t DwgCrcFoldedInline(uint32_t r,
                                                                                          const unsigned char* data,
                                                                                          uint32_t count) {
  const __m128i k = _mm_set_epi64x(int64_t(0x0000C3FD00000000ull), int64_t(0x0000D13D00000000ull));
  const uint32_t h = count % 16;
  const __m128i reg = _mm_cvtsi32_si128(int(r));
  const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kHeadShuffles.m[h]));
  __m128i x = _mm_shuffle_epi8(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), reg), shuffle);
  // The register's bytes that the first block did not take (all of them
  // without a head, the second with a head of one byte).
  const __m128i rest = h == 0 ? reg : h == 1 ? _mm_cvtsi32_si128(int(r >> 8)) : _mm_setzero_si128();
  const unsigned char* p = data + h;
  const unsigned char* const end = data + count;
  x = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
                    _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), rest));
  for (p += 16; p < end; p += 16) {
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    x = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
  }
  return DwgCrcOfBlock(x);
}
__attribute__((target("pclmul,ssse3"))) uint32_t DwgCrcFolded(uint32_t r, const unsigned char* data, uint32_t count) {
  return DwgCrcFoldedInline(r, data, count);
}

// The register of a message of 2 to 15 bytes with 16 bytes readable from
// its start: its bytes at the end of one block behind zeros, the starting
// register over its first two.
__attribute__((target("pclmul,ssse3"))) uint32_t DwgCrcShort(uint32_t r, const unsigned char* data, uint32_t count) {
  const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kHeadShuffles.m[count]));
  return DwgCrcOfBlock(_mm_shuffle_epi8(
      _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), _mm_cvtsi32_si128(int(r))), shuffle));
}
#endif
}  // namespace

uint16_t KDW_CrcCompute(uint16_t initial, const unsigned char* data, uint32_t length, int fill, int reflect,
                        uint16_t polynomial) {
  uint16_t reg = fill >= 0 ? static_cast<uint16_t>((fill & 0xFF) * 0x0101) : initial;
  uint16_t count = static_cast<uint16_t>(length > 65535 ? 65535 : length);
  if (reflect && polynomial == 0x8005) {
    // Every DWG record written or read takes its CRC here: the bytes before
    // the last whole blocks through the tables, the blocks folded where the
    // processor multiplies without carries.
#if defined(__x86_64__)
    if (count >= 16 && kHasClmul) return uint16_t(DwgCrcFolded(reg, data, count));
#endif
    reg = static_cast<uint16_t>(DwgCrcTable(reg, data, count));
  } else if (reflect) {
    const CrcTable t(polynomial, true);
    for (uint16_t i = 0; i < count; ++i) reg = static_cast<uint16_t>((reg >> 8) ^ t.entries[(reg ^ data[i]) & 0xFF]);
  } else {
    CrcTable t(polynomial, false);
    for (uint16_t i = 0; i < count; ++i)
      reg = static_cast<uint16_t>((reg << 8) ^ t.entries[((reg >> 8) ^ data[i]) & 0xFF]);
  }
  return reg;
}

uint16_t KDW_DwgCrc(const unsigned char* data, uint32_t length) {
#if defined(__x86_64__)
  if (length >= 16 && kHasClmul) return uint16_t(DwgCrcFolded(0xC0C1, data, length > 65535 ? 65535 : length));
#endif
  return KDW_CrcCompute(0xC0C1, data, length, -1, 1, 0x8005);
}

uint16_t KDW_DwgCrcReadable16(const unsigned char* data, uint32_t length) {
#if defined(__x86_64__)
  if (length >= 2 && length <= 65535 && kHasClmul)
    return uint16_t(length < 16 ? DwgCrcShort(0xC0C1, data, length) : DwgCrcFolded(0xC0C1, data, length));
#endif
  return KDW_DwgCrc(data, length);
}

#if defined(__x86_64__)
namespace {
// KDW_DwgCrcFill where the processor multiplies without carries: one call
// a record with the folding inlined (every plain record of a DWG save).
__attribute__((target("pclmul,ssse3"))) void DwgCrcFillFolded(unsigned char* data, uint32_t length) {
  const uint32_t crc = length < 16 ? DwgCrcShort(0xC0C1, data, length) : DwgCrcFoldedInline(0xC0C1, data, length);
  data[length] = uint8_t(crc);
  data[length + 1] = uint8_t(crc >> 8);
}
}  // namespace
#endif

namespace {
__attribute__((noinline)) void DwgCrcFillTables(unsigned char* data, uint32_t length) {
  const uint16_t crc = KDW_DwgCrc(data, length);
  data[length] = uint8_t(crc);
  data[length + 1] = uint8_t(crc >> 8);
}
}  // namespace

void KDW_DwgCrcFill(unsigned char* data, uint32_t length) {
#if defined(__x86_64__)
  if (length >= 2 && length <= 65535 && kHasClmul) return DwgCrcFillFolded(data, length);
#endif
  DwgCrcFillTables(data, length);
}

KDW_DwgCrcFiller KDW_DwgRecordCrcFiller() {
#if defined(__x86_64__)
  if (kHasClmul) return &DwgCrcFillFolded;
#endif
  return &DwgCrcFillTables;
}

void CEntityIdStack::Push(int32_t id) { m_list.AddHead(new CEntityIdNode(id)); }

int32_t CEntityIdStack::Pop() {
  if (m_list.IsEmpty()) return 0;
  CEntityIdNode* n = static_cast<CEntityIdNode*>(m_list.RemoveHead());
  int32_t id = n->m_id;
  delete n;
  return id;
}

bool CEntityIdStack::HoldsBlock(short block) const {
  CObList& list = const_cast<CObList&>(m_list);
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    short index, in;
    KDW_UnpackEntityId(static_cast<CEntityIdNode*>(list.GetNext(pos))->m_id, &index, &in);
    if (in == block) return true;
  }
  return false;
}

void CEntityIdStack::Clear() {
  while (!m_list.IsEmpty()) delete m_list.RemoveHead();
}

CEntityIdStack& KDW_EntityIdStack() {
  // A static object: released when the library is unloaded.
  static CEntityIdStack stack;
  return stack;
}

namespace kadwix_fuzz {
int BitReaderOne(const uint8_t* data, size_t size) {
  CBitReader r(data, static_cast<int32_t>(size > 0x7FFFFFF ? 0x7FFFFFF : size));
  double p[3];
  KDW_HandleRef ref;
  for (int round = 0; round < 64 && !r.Overrun(); ++round) {
    r.ReadBitShort();
    r.ReadBitDouble();
    r.Read3BitDouble(p);
    r.ReadCodedLong();
    delete[] r.ReadText();
    delete[] r.ReadHandleText();
    r.ReadHandleRef(&ref);
    r.SkipHandle();
    r.ReadModularShort();
    r.ReadFixedText(r.ReadByte());
    r.ReadRawDouble();
    r.Advance(int32_t(r.ReadBits(3)) - 2, int32_t(r.ReadBits(3)));
  }
  if (size >= 2) {
    // Read as a record: the size word must not take the reader past the data.
    uint32_t declared = uint32_t(data[0] | data[1] << 8) + 4;
    if (declared <= size) {
      CBitReader rec(data);
      while (!rec.Overrun()) rec.ReadBitShort();
    }
  }
  KDW_DwgCrc(data, static_cast<uint32_t>(size));
  return 0;
}
int ObjectRecordsOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [&](const std::string& path) {
    CR13DrawingFile f;
    if (!f.Open(winpath::ToWindows(path).c_str(), kadwix::CFile::modeRead)) return;
    f.SetPos(data && size > 0 ? data[0] % 8 : 0, 0);
    while (unsigned char* rec = f.ReadObjectRecord()) {
      CBitReader r(rec);
      while (!r.Overrun()) {
        r.ReadBitShort();
        delete[] r.ReadHandleText();
      }
      KDW_DwgCrc(rec, static_cast<uint32_t>(r.GetSize()));
      delete[] rec;
    }
  });
  return 0;
}
}  // namespace kadwix_fuzz
