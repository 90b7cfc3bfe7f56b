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

#include "platform/mfc/afxcoll.h"

struct KDW_HandleRef {
  int16_t code;    // 0 to 15
  uint32_t value;  // the handle
};

class CBitReader : public CObject {
 public:
  CBitReader() = default;
  CBitReader(const unsigned char* buffer, int32_t size) { Init(buffer, size); }
  // An object record as ReadObjectRecord gives it: size word + 4 bytes.
  explicit CBitReader(const unsigned char* record) { Init(record); }
  ~CBitReader() override = default;

  void Init(const unsigned char* buffer, int32_t size);
  void Init(const unsigned char* record);
  void SetPosition(int32_t byte, int32_t bit);
  void Advance(int32_t bytes, int32_t bits);
  int32_t GetSize() const { return m_size; }
  int32_t GetBytePos() const { return m_bytePos; }
  int32_t GetBitPos() const { return m_bitPos; }
  bool Overrun() const { return m_overrun != 0; }

  // Inline: the single bits are most of what an entity record holds.
  int ReadBit() {
    if (m_bytePos >= m_size) {
      m_overrun = 1;
      return 0;
    }
    const int b = (m_data[m_bytePos] >> (7 - m_bitPos)) & 1;
    if (++m_bitPos == 8) {
      m_bitPos = 0;
      ++m_bytePos;
    }
    return b;
  }
  // Up to 32 bits. Inside the record they come from one 64-bit load of the
  // bytes that hold them; only near the end bit by bit.
  uint32_t ReadBits(int n) {
    if (n > 0 && n <= 32 && int64_t(m_bytePos) + 8 <= m_size) {
      const uint64_t w = Window();
      const int span = m_bitPos + n;
      m_bytePos += span >> 3;
      m_bitPos = span & 7;
      return static_cast<uint32_t>((w << (span - n)) >> (64 - n));
    }
    return ReadBitsSlow(n);
  }
  unsigned char ReadByte() {
    if (m_bitPos == 0 && m_bytePos < m_size) return m_data[m_bytePos++];
    return static_cast<unsigned char>(ReadBits(8));
  }
  uint32_t ReadRawLong(uint32_t* destination = nullptr) {
    const uint32_t v = __builtin_bswap32(ReadBits(32));
    if (destination) *destination = v;
    return v;
  }
  int16_t ReadRawShort() {
    const uint32_t v = ReadBits(16);
    return static_cast<int16_t>((v >> 8) | (v << 8));
  }
  double ReadRawDouble();
  int32_t ReadBitShort() {
    int32_t v = 0;
    switch (ReadBits(2)) {
      case 0: v = ReadRawShort(); break;
      case 1: v = ReadByte(); break;
      case 2: v = 0; break;
      default: v = -1; break;
    }
    return m_overrun ? 0 : v;
  }
  double ReadBitDouble() {
    switch (ReadBits(2)) {
      case 0: return ReadRawDouble();
      case 1: return 1.0;
      default: return 0.0;
    }
  }
  double* Read3BitDouble(double* point);
  uint32_t ReadModularShort();
  uint32_t ReadCodedLong();
  const CString& ReadFixedText(int32_t n);
  const CString& ReadTextString();
  // New heap copies (delete[]) that belong to the caller.
  char* ReadText();
  char* ReadHandleText();
  // The handle's text into out (17 bytes at least); its length.
  int ReadHandleText(char* out);
  // The handle's number as its text reads (the last four of its bytes; 0
  // for a count of none or more than eight, which read no bytes).
  uint32_t ReadHandleValue() {
    const uint32_t n = ReadBits(4);
    uint32_t v = 0;
    if (n == 0 || n > 8) return 0;
    for (uint32_t i = 0; i < n; ++i) v = (v << 8) | ReadByte();
    return v;
  }
  void SkipHandle();
  int ReadHandleRef(KDW_HandleRef* destination) {
    destination->code = static_cast<int16_t>(ReadBits(4));
    destination->value = ReadHandleValue();
    return 1;
  }

  unsigned char m_codedLong[4] = {0, 0, 0, 0};

 private:
  // The eight bytes from the read position, the first the most significant.
  uint64_t Window() const {
    uint64_t w;
    __builtin_memcpy(&w, m_data + m_bytePos, 8);
    return __builtin_bswap64(w);
  }
  uint32_t ReadBitsSlow(int n);
  const unsigned char* m_data = nullptr;
  int32_t m_size = 0;
  int32_t m_bytePos = 0;
  int32_t m_bitPos = 0;
  int32_t m_overrun = 0;
  CString m_fixedText;
  CString m_countedText;
};

// The bytes of an object record from its size words to its CRC: one word
// of size, or two for an object of 32 KiB or more (the record then holds at
// least four bytes).
int32_t KDW_ObjectRecordLength(const unsigned char* record);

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
