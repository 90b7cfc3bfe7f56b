// The DWG R13 bit reader, the DWG CRC and the stack of entity ids of the
// entity walk.
//
// CBitReader never reads outside its data: a bit at or past the end reads
// as 0 and sets the overrun flag, after which bit shorts read 0, raw doubles
// 0.0 and texts empty, so a damaged record yields zeros, not stray values.
// Within a byte the most significant bit comes first; multi-byte raw values
// are lowest byte first.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mfc/afxcoll.h"

struct KDW_HandleRef {
  int16_t code;    // 0 to 15
  uint32_t value;  // the handle
};

// The hot reads are inlined at each call: a call's cost is that of the read.
#define KDW_BIT_INLINE inline __attribute__((always_inline))

class CBitReader : public CObject {
 public:
  CBitReader() = default;
  CBitReader(const unsigned char* buffer, int32_t size) { Init(buffer, size); }
  // An object record as ReadObjectRecord gives it: size word + 4 bytes.
  explicit CBitReader(const unsigned char* record) { Init(record); }
  ~CBitReader() override = default;

  // Inline: a reader is made for every object a file holds.
  void Init(const unsigned char* buffer, int32_t size) {
    m_data = buffer;
    m_size = buffer && size > 0 ? size : 0;
    m_bit = 0;
    m_overrun = 0;
  }
  inline void Init(const unsigned char* record);
  void SetPosition(int32_t byte, int32_t bit);
  void Advance(int32_t bytes, int32_t bits);
  int32_t GetSize() const { return m_size; }
  int32_t GetBytePos() const { return static_cast<int32_t>(m_bit >> 3); }
  int32_t GetBitPos() const { return static_cast<int32_t>(m_bit & 7); }
  bool Overrun() const { return m_overrun != 0; }

  // The hot reads are inline. Each takes its bits from one 64-bit window
  // of the record's bytes with a single bounds check while eight bytes
  // remain; nearer the end the window holds what is left, zeros behind it.
  int ReadBit() {
    const int64_t byte = m_bit >> 3;
    if (byte >= m_size) {
      m_overrun = 1;
      return 0;
    }
    const int b = (m_data[byte] >> (7 - (m_bit & 7))) & 1;
    ++m_bit;
    return b;
  }
  // Up to 32 bits (more are read as 32, none as 0).
  uint32_t ReadBits(int n) {
    if (n > 32) n = 32;
    return n > 0 ? static_cast<uint32_t>(Take(n)) : 0;
  }
  unsigned char ReadByte() { return static_cast<unsigned char>(Take(8)); }
  uint32_t ReadRawLong(uint32_t* destination = nullptr) {
    const uint32_t v = __builtin_bswap32(static_cast<uint32_t>(Take(32)));
    if (destination) *destination = v;
    return v;
  }
  int16_t ReadRawShort() {
    const uint32_t v = static_cast<uint32_t>(Take(16));
    return static_cast<int16_t>((v >> 8) | (v << 8));
  }
  KDW_BIT_INLINE double ReadRawDouble() {
    const uint64_t v = __builtin_bswap64(Take64());
    if (m_overrun) return 0.0;
    double d;
    __builtin_memcpy(&d, &v, sizeof d);
    return d;
  }
  // 00 a raw short, 01 a byte, 10 zero, 11 -1; 0 once the reader overran.
  KDW_BIT_INLINE int32_t ReadBitShort() {
    const int64_t byte = m_bit >> 3;
    if (__builtin_expect(byte + 8 <= m_size, 1)) {
      const uint64_t w = Load(byte) << (m_bit & 7);
      const unsigned code = static_cast<unsigned>(w >> 62);
      const uint32_t raw = static_cast<uint32_t>(w >> 46) & 0xFFFF;
      int32_t v = code == 0 ? int32_t(int16_t((raw >> 8) | (raw << 8))) : int32_t((w >> 54) & 0xFF);
      if (code >= 2) v = -int32_t(code & 1);
      m_bit += (0x02020A12u >> (8 * code)) & 0xFF;  // bits used: 18, 10, 2, 2
      return m_overrun ? 0 : v;
    }
    return ReadBitShortNearEnd();
  }
  // 00 a raw double, 01 1.0, 10 and 11 0.0.
  KDW_BIT_INLINE double ReadBitDouble() {
    if (__builtin_expect((m_bit >> 3) + 10 <= m_size, 1)) return BitDoubleInside();
    return ReadBitDoubleNearEnd();
  }
  // Three bit doubles; one bound for all while the three lie well inside
  // (each takes 66 bits at most).
  KDW_BIT_INLINE double* Read3BitDouble(double* point) {
    if (__builtin_expect((m_bit >> 3) + 27 <= m_size, 1)) {
      point[0] = BitDoubleInside();
      point[1] = BitDoubleInside();
      point[2] = BitDoubleInside();
      return point;
    }
    point[0] = ReadBitDouble();
    point[1] = ReadBitDouble();
    point[2] = ReadBitDouble();
    return point;
  }
  // The bits from the read position in the top of *w, 57 of them at least,
  // while eight bytes remain and the reader has not overrun; false (and
  // nothing read) otherwise. Skip then moves past bits of that window.
  KDW_BIT_INLINE bool Peek(uint64_t* w) const {
    const int64_t byte = m_bit >> 3;
    if (__builtin_expect(byte + 8 > m_size || m_overrun, 0)) return false;
    *w = Load(byte) << (m_bit & 7);
    return true;
  }
  KDW_BIT_INLINE void Skip(int bits) { m_bit += bits; }
  // A word, with a second one when its top bit is set: the number in 15
  // bits a word, the first lowest. Four bytes are read whatever it needs.
  uint32_t ReadModularShort() {
    const uint32_t w = ReadRawLong();
    if (w & 0x8000u) return (w >> 16) * 32768u + (w & 32767u);
    // Only one word belonged to the value.
    if (!m_overrun) m_bit -= 16;
    return w & 32767u;
  }
  uint32_t ReadCodedLong();
  const CString& ReadFixedText(int32_t n);
  const CString& ReadTextString();
  // The counted text into *out as ReadText's copy reads (up to its first
  // zero byte; empty once the reader overran), without the copies.
  void ReadText(std::string* out);
  // New heap copies (delete[]) that belong to the caller.
  char* ReadText();
  char* ReadHandleText();
  // The handle's text into out (17 bytes at least); its length.
  KDW_BIT_INLINE int ReadHandleText(char* out) {
    uint64_t v;
    return ReadHandleText(out, &v);
  }
  // The same, with the number its text spells in *value (0 for none).
  KDW_BIT_INLINE int ReadHandleText(char* out, uint64_t* value) {
    uint32_t n;
    uint64_t v;
    const int64_t byte = m_bit >> 3;
    if (__builtin_expect(byte + 8 <= m_size, 1) &&
        (n = static_cast<uint32_t>((Load(byte) << (m_bit & 7)) >> 60)) - 1 < 4) {
      // The count and up to four bytes in the one window.
      v = ((Load(byte) << (m_bit & 7)) << 4) >> (64 - 8 * n);
      m_bit += 4 + 8 * n;
    } else {
      n = static_cast<uint32_t>(Take(4));
      if (n == 0 || n > 8) {
        *value = 0;
        out[0] = 0;
        return 0;
      }
      v = HandleBytes(n);
    }
    *value = v;
    if (n > 4) return HexDigits(v, int(2 * n) - ((v >> (8 * n - 4)) & 15 ? 0 : 1), out);
    return ShortHandleDigits(v, n, out);
  }
  // The text of a handle of n bytes (1 to 4) of value v into out (9 bytes
  // at least, 8 written at once); its length. Two digits a byte, the first
  // left out when it is 0.
  static KDW_BIT_INLINE int ShortHandleDigits(uint64_t v, uint32_t n, char* out) {
    const int k = int(2 * n) - ((v >> (8 * n - 4)) & 15 ? 0 : 1);
    // The eight digits at once: each of the number's nibbles spread to a
    // byte of its own (the last in the lowest), made a digit, and the
    // eight stored first digit first with the unused ones shifted out.
    uint64_t x = v;
    x = ((x << 16) | x) & 0x0000FFFF0000FFFFu;
    x = ((x << 8) | x) & 0x00FF00FF00FF00FFu;
    x = ((x << 4) | x) & 0x0F0F0F0F0F0F0F0Fu;
    const uint64_t letters = ((x + 0x0606060606060606u) >> 4) & 0x0101010101010101u;
    const uint64_t digits = __builtin_bswap64(x + 0x3030303030303030u + letters * 7);
    const uint64_t kept = digits >> (8 * (8 - k));
    __builtin_memcpy(out, &kept, 8);
    out[k] = 0;
    return k;
  }
  // The handle's number as its text reads (the last four of its bytes; 0
  // for a count of none or more than eight, which read no bytes).
  KDW_BIT_INLINE uint32_t ReadHandleValue() {
    const uint32_t n = static_cast<uint32_t>(Take(4));
    return n == 0 || n > 8 ? 0 : static_cast<uint32_t>(HandleBytes(n));
  }
  void SkipHandle();
  KDW_BIT_INLINE int ReadHandleRef(KDW_HandleRef* destination) {
    const int64_t byte = m_bit >> 3;
    if (__builtin_expect(byte + 8 <= m_size, 1)) {
      // Code, count and up to six bytes in the one window.
      const uint64_t w = Load(byte) << (m_bit & 7);
      const unsigned n = static_cast<unsigned>(w >> 56) & 15;
      if (n <= 6) {
        destination->code = static_cast<int16_t>(w >> 60);
        destination->value = static_cast<uint32_t>(((w << 8) >> 1) >> (63 - 8 * n));
        m_bit += 8 + 8 * n;
        return 1;
      }
    }
    destination->code = static_cast<int16_t>(Take(4));
    destination->value = ReadHandleValue();
    return 1;
  }

  unsigned char m_codedLong[4] = {0, 0, 0, 0};

 private:
  // The eight bytes from the byte, the first the most significant.
  KDW_BIT_INLINE uint64_t Load(int64_t byte) const {
    uint64_t w;
    __builtin_memcpy(&w, m_data + byte, 8);
    return __builtin_bswap64(w);
  }
  // n bits (1 to 57) as the bits one by one read them: past the end zeros,
  // the overrun flag set and the position kept at the end.
  KDW_BIT_INLINE uint64_t Take(int n) {
    const int64_t byte = m_bit >> 3;
    if (__builtin_expect(byte + 8 <= m_size, 1)) {
      const uint64_t v = (Load(byte) << (m_bit & 7)) >> (64 - n);
      m_bit += n;
      return v;
    }
    // A record's last references: the last eight bytes moved up, zeros
    // behind them, while the bits lie inside.
    if (m_size >= 8 && m_bit + n <= int64_t(m_size) * 8) {
      const uint64_t w = Load(m_size - 8) << (8 * (byte - (m_size - 8)));
      const uint64_t v = (w << (m_bit & 7)) >> (64 - n);
      m_bit += n;
      return v;
    }
    return TakeNearEnd(n);
  }
  KDW_BIT_INLINE uint64_t Take64() {
    const int64_t byte = m_bit >> 3;
    if (__builtin_expect(byte + 9 <= m_size, 1)) {
      const int shift = static_cast<int>(m_bit & 7);
      m_bit += 64;
      return (Load(byte) << shift) | (uint64_t(m_data[byte + 8]) >> (8 - shift));
    }
    return Take64NearEnd();
  }
  // A bit double with ten bytes readable from the read position.
  KDW_BIT_INLINE double BitDoubleInside() {
    const int64_t byte = m_bit >> 3;
    const int shift = static_cast<int>(m_bit & 7);
    const uint64_t w = Load(byte) << shift;
    const unsigned code = static_cast<unsigned>(w >> 62);
    // The raw value's bits are read whatever the code and kept for 00:
    // the window's after the code, then the 2 to 9 bits that follow it
    // from the next two bytes.
    uint16_t after;
    __builtin_memcpy(&after, m_data + byte + 8, 2);
    const uint64_t raw = (w << 2) | (uint32_t(__builtin_bswap16(after)) >> (14 - shift));
    const uint64_t one = 0x3FF0000000000000u;
    const uint64_t bits = code == 0 ? __builtin_bswap64(raw) : code == 1 ? one : 0;
    m_bit += code == 0 ? 66 : 2;
    if (code == 0 && m_overrun) return 0.0;
    double d;
    __builtin_memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A handle's n bytes (1 to 8), the first the most significant.
  KDW_BIT_INLINE uint64_t HandleBytes(uint32_t n) { return n < 8 ? Take(int(8 * n)) : Take64(); }
  uint64_t TakeNearEnd(int n);
  uint64_t Take64NearEnd();
  static int HexDigits(uint64_t v, int k, char* out);
  int32_t ReadBitShortNearEnd();
  double ReadBitDoubleNearEnd();
  const unsigned char* m_data = nullptr;
  int32_t m_size = 0;
  int32_t m_overrun = 0;
  int64_t m_bit = 0;  // the read position in bits
  CString m_fixedText;
  CString m_countedText;
};

// The bytes of an object record from its size words to its CRC: one word
// of size, or two for an object of 32 KiB or more (the record then holds at
// least four bytes).
inline int32_t KDW_ObjectRecordLength(const unsigned char* record) {
  const int32_t first = record[0] | record[1] << 8;
  // An object of 32 KiB or more says its size in two words.
  if (first & 0x8000) return ((first & 0x7FFF) | (record[2] | (record[3] & 0x7F) << 8) << 15) + 6;
  return first + 4;
}

inline void CBitReader::Init(const unsigned char* record) { Init(record, record ? KDW_ObjectRecordLength(record) : 0); }

// The text as a hexadecimal unsigned number ("%lx"); the value stays as it
// was when the text holds no hexadecimal digit. The number of values read.
int KDW_ParseHandle(const char* text, uint32_t* value);

// The general CRC-16: fill >= 0 replaces the initial value by that byte in
// both halves; without reflect the data and result go most significant bit
// first.
uint16_t KDW_CrcCompute(uint16_t initial, const unsigned char* data, uint32_t length, int fill, int reflect,
                        uint16_t polynomial);
// The CRC of DWG records: polynomial 0x8005 reflected, register from 0xC0C1.
uint16_t KDW_DwgCrc(const unsigned char* data, uint32_t length);
// The same for a message with 16 bytes readable from its start whatever
// its length (a record in a write buffer with room behind it): a short
// one takes one folded block rather than the tables.
uint16_t KDW_DwgCrcReadable16(const unsigned char* data, uint32_t length);
// The same CRC stored in the two bytes after the data, least significant
// first (a record's CRC filled in its write block).
void KDW_DwgCrcFill(unsigned char* data, uint32_t length);
// KDW_DwgCrcFill for data of 2 to 65535 bytes with 16 bytes readable from
// its start, without its tests: this processor's fill, chosen once, for a
// writer that fills a CRC behind each of many records.
using KDW_DwgCrcFiller = void (*)(unsigned char* data, uint32_t length);
KDW_DwgCrcFiller KDW_DwgRecordCrcFiller();

class CEntityIdNode : public CObject {
 public:
  explicit CEntityIdNode(int32_t id) : m_id(id) {}
  int32_t m_id;
};

// Newest first. Pop answers 0 on an empty stack; IsEmpty tells an empty
// stack from a stacked id 0 (block 0, index 0).
class CEntityIdStack : public CObject {
 public:
  CEntityIdStack() : m_list(10) {}
  ~CEntityIdStack() override { Clear(); }
  void Push(int32_t id);
  int32_t Pop();
  bool IsEmpty() const { return m_list.IsEmpty(); }
  int GetCount() const { return m_list.GetCount(); }
  // Whether a stacked id lies in the block.
  bool HoldsBlock(short block) const;
  void Clear();

 private:
  CObList m_list;
};

// The one stack of the library's entity walk: made on first use, freed when
// the library is unloaded.
CEntityIdStack& KDW_EntityIdStack();

namespace kadwix_fuzz {
// Every read of the bit reader over the bytes, in a fixed mixed order.
int BitReaderOne(const uint8_t* data, size_t size);
// The bytes as a DWG R13 file of object records, each read by a bit reader.
int ObjectRecordsOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
