#include "exchange/r13/r13bitwriter.h"

#include <cstdlib>
#include <cstring>

CByteBuffer::CByteBuffer() : m_data(new unsigned char[kInitialCapacity]()), m_capacity(kInitialCapacity) {}

CByteBuffer::~CByteBuffer() { delete[] m_data; }

void CByteBuffer::Reserve(int32_t bytes) {
  if (bytes <= m_capacity) return;
  // Grow by the step, or by the whole block once records get long, so a
  // long record (a big header, a long polyline's data) is not copied over
  // and over.
  int32_t capacity = m_capacity + (m_capacity > kGrowStep ? m_capacity : kGrowStep);
  if (capacity < bytes) capacity = bytes + kGrowStep;
  auto* grown = new unsigned char[capacity]();
  std::memcpy(grown, m_data, size_t(m_length));
  delete[] m_data;
  m_data = grown;
  m_capacity = capacity;
}

void CByteBuffer::SetAt(int32_t index, unsigned char byte) {
  if (index < 0) return;
  if (index >= m_capacity) Reserve(index + 1);
  m_data[index] = byte;
  if (index >= m_length) m_length = index + 1;
}

CBitWriter::CBitWriter() : m_buffer(new CByteBuffer) {}

CBitWriter::~CBitWriter() { delete m_buffer; }

void CBitWriter::Advance(int32_t bytes, int32_t bits) {
  const int32_t bit = m_bitPos + bits;
  m_bytePos += bytes + bit / 8;
  m_bitPos = bit % 8;
}

void CBitWriter::WriteBit(int bit) {
  if (bit & 1)
    m_buffer->SetAt(m_bytePos, m_buffer->GetAt(m_bytePos) | (0x80 >> m_bitPos));
  else if (m_bytePos >= m_buffer->GetLength())
    m_buffer->SetAt(m_bytePos, 0);
  Advance(0, 1);
}

void CBitWriter::WriteBits(int32_t value, int n) {
  // As many bits at a time as the current byte takes: the same bytes as one
  // bit at a time.
  while (n > 0) {
    const int room = 8 - m_bitPos;
    const int take = n < room ? n : room;
    const uint32_t chunk = (uint32_t(value) >> (n - take)) & ((1u << take) - 1);
    m_buffer->SetAt(m_bytePos, m_buffer->GetAt(m_bytePos) | uint8_t(chunk << (room - take)));
    Advance(0, take);
    n -= take;
  }
}

void CBitWriter::WriteByte(char value) {
  if (m_bitPos == 0) {
    m_buffer->SetAt(m_bytePos, uint8_t(value));
    ++m_bytePos;
  } else {
    WriteBits(uint8_t(value), 8);
  }
}

void CBitWriter::WriteBytes(const char* data, int n) {
  if (!data || n <= 0) return;
  m_buffer->Reserve(m_bytePos + n + 1);
  for (int i = 0; i < n; ++i) WriteByte(data[i]);
}

void CBitWriter::WriteRawShort(int16_t value) {
  WriteByte(char(value & 0xFF));
  WriteByte(char((uint16_t(value) >> 8) & 0xFF));
}

void CBitWriter::WriteRawLong(int32_t value) {
  for (int i = 0; i < 4; ++i) WriteByte(char((uint32_t(value) >> (8 * i)) & 0xFF));
}

void CBitWriter::WriteRawDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) WriteByte(char((bits >> (8 * i)) & 0xFF));
}

void CBitWriter::WriteBitShort(int16_t value) {
  // 1 1 is the format's 256, which this library holds as -1 (a colour by
  // layer): -1 goes out as the 256 of other readers. A field where -1 is
  // meant as -1 (a face's missing index) writes the long form itself.
  if (value == 0) {
    WriteBits(2, 2);
  } else if (value == -1) {
    WriteBits(3, 2);
  } else if (value > 0 && value < 256) {
    WriteBits(1, 2);
    WriteByte(char(value));
  } else {
    WriteBits(0, 2);
    WriteRawShort(value);
  }
}

void CBitWriter::WriteBitDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  // A NaN counts as zero, as the unordered compare of the original did.
  if (!(value < 0.0 || value > 0.0)) {
    WriteBits(2, 2);
  } else if (bits == 0x3FF0000000000000ull) {
    WriteBits(1, 2);
  } else {
    WriteBits(0, 2);
    WriteRawDouble(value);
  }
}

void CBitWriter::Write3BitDouble(double x, double y, double z) {
  WriteBitDouble(x);
  WriteBitDouble(y);
  WriteBitDouble(z);
}

void CBitWriter::WriteText(const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  if (n == 0) {
    WriteBitShort(0);
    return;
  }
  WriteBitShort(int16_t(n));
  WriteBytes(text, int(n));
}

void CBitWriter::WriteHandleText(const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  // Handles are 32-bit: a longer text keeps its count up to eight bytes
  // (its leading digits are zeros in any handle this library made).
  int n = int((length + 1) / 2);
  if (n > 8) n = 8;
  const uint64_t value = length ? std::strtoull(text, nullptr, 16) : 0;
  WriteBits(n, 4);
  for (int i = n - 1; i >= 0; --i) WriteByte(char((value >> (8 * i)) & 0xFF));
}

void CBitWriter::WriteHandleValue(int32_t handle) {
  const uint32_t v = uint32_t(handle);
  const int n = v == 0 ? 0 : v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFF ? 3 : 4;
  WriteBits(n, 4);
  for (int i = n - 1; i >= 0; --i) WriteByte(char((v >> (8 * i)) & 0xFF));
}

void CBitWriter::WriteHandleRef(KDW_HandleRef ref) {
  WriteBits(ref.code & 0xF, 4);
  WriteHandleValue(int32_t(ref.value));
}

void CBitWriter::AlignByte() {
  if (m_bitPos == 0) return;
  m_bitPos = 0;
  ++m_bytePos;
}

void CBitWriter::PutBitsAt(int32_t at, uint32_t value, int n) {
  for (int i = n - 1; i >= 0; --i, ++at) {
    const int32_t byte = at >> 3;
    const uint8_t mask = uint8_t(0x80 >> (at & 7));
    const uint8_t old = m_buffer->GetAt(byte);
    m_buffer->SetAt(byte, (value >> i) & 1 ? old | mask : old & ~mask);
  }
}

void CBitWriter::PutShortAt(int16_t value, int32_t index) {
  m_buffer->SetAt(index, uint8_t(value & 0xFF));
  m_buffer->SetAt(index + 1, uint8_t((uint16_t(value) >> 8) & 0xFF));
}
