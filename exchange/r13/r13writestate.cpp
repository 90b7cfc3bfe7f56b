#include "exchange/r13/r13writestate.h"

#include <cstring>
#include <memory>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/r13/r13bitwriter.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13handles.h"

int32_t KDW_FinishObjectRecord(CBitWriter* w, std::vector<unsigned char>* spill, const unsigned char** out) {
  w->AlignByte();
  const int32_t data = w->GetByteLength() - 2;
  if (data < 0x8000) {
    w->PutShortAt(int16_t(data), 0);
    const uint16_t crc = KDW_DwgCrc(w->GetData(), uint32_t(data + 2));
    w->WriteRawShort(int16_t(crc));
    *out = w->GetData();
    return data + 4;
  }
  // Two size words: the low 15 bits with the high bit set, then the rest.
  spill->assign(size_t(data) + 6, 0);
  unsigned char* p = spill->data();
  const uint32_t low = (uint32_t(data) & 0x7FFF) | 0x8000, high = uint32_t(data) >> 15;
  p[0] = uint8_t(low), p[1] = uint8_t(low >> 8), p[2] = uint8_t(high), p[3] = uint8_t(high >> 8);
  std::memcpy(p + 4, w->GetData() + 2, size_t(data));
  const uint16_t crc = KDW_DwgCrc(p, uint32_t(data + 4));
  p[data + 4] = uint8_t(crc), p[data + 5] = uint8_t(crc >> 8);
  *out = p;
  return data + 6;
}

KDW_SizeField KDW_SizeFieldOf(int32_t dataBits) {
  // A leading 0 bit shifts each of the size's bytes (lowest first) right
  // by a bit, its low bit moving to the top of the next; the top byte's low
  // bit is left over as the last bit.
  const uint32_t s = uint32_t(dataBits);
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t byte = (s >> (8 * i)) & 0xFF, carry = i ? (s >> (8 * (i - 1))) & 1 : 0;
    v |= (carry << 7 | byte >> 1) << (8 * i);
  }
  return {int32_t(v), int32_t((s >> 24) & 1)};
}

int CR13Drawing::AppendObjectRecord(int32_t handle, const unsigned char* record, int32_t length) {
  if (!m_outFile || !record || length <= 0) return 0;
  const int ok = m_outFile->WriteBlock(record, uint32_t(length));
  // The input offset is kept for copies (the same handle copied twice
  // reads its input record twice); an object the input did not have (one
  // added since) enters the map.
  const KDW_HandlePair* old = m_objectMap->Find(handle);
  m_inputOffsets.emplace(handle, old ? old->value : 0);
  if (old)
    m_objectMap->SetValue(handle, m_dwgOffset);
  else
    m_objectMap->Add({handle, m_dwgOffset});
  m_dwgOffset += length;
  return ok ? 1 : 0;
}

int CR13Drawing::WriteObjectRecord(int32_t handle, CBitWriter* w) {
  std::vector<unsigned char> spill;
  const unsigned char* bytes = nullptr;
  const int32_t length = KDW_FinishObjectRecord(w, &spill, &bytes);
  return AppendObjectRecord(handle, bytes, length);
}

int CR13Drawing::WriteObjectRecord(const char* handleText, CBitWriter* w) {
  uint32_t handle = 0;
  if (!handleText || KDW_ParseHandle(handleText, &handle) != 1) return 0;
  return WriteObjectRecord(int32_t(handle), w);
}

void CR13Drawing::RestoreInputOffsets() {
  for (const auto& [handle, offset] : m_inputOffsets) m_objectMap->SetValue(handle, offset);
  m_inputOffsets.clear();
}

int CR13Drawing::CopyObjectByHandle(int32_t handle) {
  const auto moved = m_inputOffsets.find(handle);
  const int32_t at = moved != m_inputOffsets.end() ? moved->second : m_objectMap->GetValue(handle);
  if (at == 0 || !m_inFile || !m_outFile) return 0;
  unsigned char head[4];
  m_inFile->SetPos(at, 0);
  if (!m_inFile->Read(head, 4) || m_inFile->GetPos() != at + 4) return 0;
  const int32_t length = KDW_ObjectRecordLength(head);
  if (length < 4 || int64_t(at) + length > m_inFile->GetFileLength()) return 0;
  std::unique_ptr<unsigned char[]> record(new unsigned char[size_t(length)]);
  m_inFile->SetPos(at, 0);
  if (!m_inFile->Read(record.get(), uint32_t(length)) || m_inFile->GetPos() != at + length) return 0;
  // The record keeps the CRC it had in the input.
  return AppendObjectRecord(handle, record.get(), length);
}

int CR13Drawing::CopyObjectByHandleText(const char* hexHandle) {
  uint32_t handle = 0;
  if (!hexHandle || KDW_ParseHandle(hexHandle, &handle) != 1) return 0;
  return CopyObjectByHandle(int32_t(handle));
}
