// The DWG R13 bit writer: one bit-coded record (an entity or table object, a
// control object, the header variables) built in memory before it goes to
// the output file whole. Its codes are CBitReader's in the other direction.
//
// Bits fill each byte from the most significant down; raw multi-byte values
// go lowest byte first. Nothing is ever taken back except through
// PutShortAt, which patches a record's size word once its length is known.
#pragma once

#include <cstdint>

#include "exchange/interface/bitreader.h"
#include "platform/mfc/afxcoll.h"

// The growable byte block under the writer: zero-filled whenever allocated,
// so the unwritten low bits of a started byte read 0.
class CByteBuffer : public CObject {
 public:
  static constexpr int32_t kInitialCapacity = 1024;
  static constexpr int32_t kGrowStep = 1024;

  CByteBuffer();
  ~CByteBuffer() override;
  CByteBuffer(const CByteBuffer&) = delete;
  CByteBuffer& operator=(const CByteBuffer&) = delete;

  // The writer only ever stores at an index no greater than the length.
  void SetAt(int32_t index, unsigned char byte);
  // 0 at or past the length.
  unsigned char GetAt(int32_t index) const { return index >= 0 && index < m_length ? m_data[index] : 0; }
  unsigned char* GetData() { return m_data; }
  const unsigned char* GetData() const { return m_data; }
  int32_t GetLength() const { return m_length; }
  int32_t GetCapacity() const { return m_capacity; }
  // Makes room for index + n without storing anything.
  void Reserve(int32_t bytes);

 private:
  unsigned char* m_data = nullptr;
  int32_t m_capacity = 0;
  int32_t m_length = 0;
};

class CBitWriter {
 public:
  CBitWriter();
  ~CBitWriter();
  CBitWriter(const CBitWriter&) = delete;
  CBitWriter& operator=(const CBitWriter&) = delete;

  void WriteBit(int bit);
  // The low n bits of value, bit n-1 first; n = 0 writes nothing.
  void WriteBits(int32_t value, int n);
  void WriteByte(char value);
  void WriteBytes(const char* data, int n);
  void WriteRawShort(int16_t value);
  void WriteRawLong(int32_t value);
  void WriteRawDouble(double value);
  // 0: 1 0; -1: 1 1 (the format's code of 256: a colour by layer, which
  // the library holds as -1); 1 to 255: 0 1 and the byte; else 0 0 and the
  // two bytes.
  void WriteBitShort(int16_t value);
  // Equal to 0.0 (-0.0 and NaN too): 1 0; exactly +1.0: 0 1; else 0 0 and
  // the eight raw bytes.
  void WriteBitDouble(double value);
  void Write3BitDouble(double x, double y, double z);
  // Bit short length and the bytes without terminator; null is empty.
  void WriteText(const char* text);
  // 4-bit count (one byte per two digits, leading zeros counted) and the
  // counted bytes of the hexadecimal number, most significant first.
  void WriteHandleText(const char* text);
  // 4-bit count of the value's significant bytes and those bytes.
  void WriteHandleValue(int32_t handle);
  // The 4-bit code, then the value as WriteHandleValue.
  void WriteHandleRef(KDW_HandleRef ref);
  void AlignByte();
  // The byte position, plus one for a started byte.
  int32_t GetByteLength() const { return m_bytePos + (m_bitPos != 0 ? 1 : 0); }
  // The value's low byte at the index and its high byte after it; the write
  // position stays.
  void PutShortAt(int16_t value, int32_t index);
  // Valid until the next write or the writer's end.
  const unsigned char* GetData() const { return m_buffer->GetData(); }
  unsigned char* GetData() { return m_buffer->GetData(); }
  void Advance(int32_t bytes, int32_t bits);
  // The low n bits of value (n up to 32), bit n-1 first, stored over bits
  // already written from bit index `at` on (a size field known only once
  // the data after it is written); the write position stays.
  void PutBitsAt(int32_t at, uint32_t value, int n);

  int32_t GetBytePos() const { return m_bytePos; }
  int32_t GetBitPos() const { return m_bitPos; }
  // Bits written from the start: what a record's size field counts.
  int32_t GetBitLength() const { return m_bytePos * 8 + m_bitPos; }

 private:
  CByteBuffer* m_buffer;
  int32_t m_bytePos = 0;
  int32_t m_bitPos = 0;
};
