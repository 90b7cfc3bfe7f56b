// Extended entity data of R13 entities: one packed block per entity, built
// from the DXF groups 1000 and above, walked application by application and
// value by value, and written back as DXF groups.
//
// A block is a run of groups, each a code byte (the DXF code minus 1000)
// and its bytes, with no terminator. Texts carry their length, a 0 and a 30
// before the characters; an application is its APPID handle, most
// significant byte first, behind the code byte 80 + the byte count; layers
// are LAYER indexes in blocks built from DXF and 8-byte handles in blocks the
// DWG reader stored. Numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/mfc/afxcoll.h"

class CR13Drawing;

// An entity's reference to its block: the block, its length and the offset
// of the next group to decode, which the navigation keeps between calls.
struct KDW_EedRef {
  unsigned char* block = nullptr;
  uint16_t length = 0;
  uint16_t cursor = 0;
};

// One encoded group of a block being built.
class CEedPieceNode : public CObject {
 public:
  CEedPieceNode(const unsigned char* data, uint16_t size);
  ~CEedPieceNode() override;
  CEedPieceNode(const CEedPieceNode&) = delete;
  CEedPieceNode& operator=(const CEedPieceNode&) = delete;
  unsigned char* m_data;
  uint16_t m_size;
};

// Bytes and their hexadecimal text. Every result is new[] (the caller's).
class CHexCodec {
 public:
  // Two upper-case digits a byte, in byte order.
  static char* ToHex(const unsigned char* bytes, int n);
  // The same without leading zeros; "0" when every digit is 0.
  static char* ToHexTrimmed(const unsigned char* bytes, int n);
  static void TrimZeros(char* text);
  // Digit pairs taken from the end of the text, a lone first digit when its
  // length is odd; *count = (length + 1) / 2. Null for an empty text.
  static unsigned char* FromHex(const char* text, int* count);
};

class CEntityEED {
 public:
  // For walking or writing an existing block (not owned).
  CEntityEED(const KDW_EedRef& ref, CR13Drawing* drawing);
  // For building a block from DXF input, seeded with the first extended-data
  // group the entity reader has just read (value as the group reader gives
  // it: a text, or a 1004 chunk's count byte and bytes from binary DXF).
  CEntityEED(const char* value, short code, CR13Drawing* drawing);
  ~CEntityEED();
  CEntityEED(const CEntityEED&) = delete;
  CEntityEED& operator=(const CEntityEED&) = delete;

  // The holder's block, length and cursor into the caller's reference.
  KDW_EedRef& KDW_PairCopy(KDW_EedRef& to) const;

  // Codes the seed and the groups after it from the drawing's DXF group
  // reader up to the first group below 1000, whose code and value (512
  // bytes) go to the caller; the new block (new[], the caller's) into *to.
  // 1, or 0 when the input ends inside the data (*to then stays empty).
  int ReadDxf(KDW_EedRef* to, short* code, char* value);

  // The group at the cursor: its code byte (81 for an application) and its
  // value in the 512-byte buffer (texts NUL-terminated, numbers as stored).
  // 0 at the end, at an unknown code byte and at a group that does not fit
  // the block; the cursor then stays.
  int NextValue(short* code, char* value);
  // The handle text of the first / next application, valid until the
  // holder's next call; null when there is none (the cursor is kept then).
  const char* FirstApp();
  const char* NextApp();

  // The whole block as DXF groups through the drawing's group writer; 1, or
  // 0 without a block or drawing or when a group cannot be written.
  int WriteDxf();

  // Encodes one DXF group as a piece; groups of other codes are dropped.
  int AddGroup(short code, const char* value);
  // The pieces' total size; -1 without a piece list.
  int TotalSize() const;
  // The pieces joined into a new block (new[]) in *to; an empty reference
  // when there are none.
  void BuildBlock(KDW_EedRef* to);

  uint16_t Cursor() const { return m_cursor; }
  void SetCursor(uint16_t cursor) { m_cursor = cursor; }

  // Numbers of a block at *offset, which each advances by the size taken.
  static int16_t TakeShort(const unsigned char* block, uint16_t* offset);
  static int32_t TakeLong(const unsigned char* block, uint16_t* offset);
  static double TakeDouble(const unsigned char* block, uint16_t* offset);
  static unsigned char TakeByte(const unsigned char* block, uint16_t* offset);
  // A new zero-filled block of n bytes holding the n - 1 bytes at *offset.
  static unsigned char* TakeText(const unsigned char* block, uint16_t* offset, int n);

 private:
  void AddPiece(const unsigned char* data, int size);
  const char* SearchApp();
  // The block's bytes left from the cursor.
  int Left() const { return int(m_length) - int(m_cursor); }

  const unsigned char* m_block = nullptr;
  uint16_t m_length = 0;
  uint16_t m_cursor = 0;
  char m_value[512] = {};
  short m_code = 0;
  CR13Drawing* m_drawing;
  CObList* m_pieces = nullptr;
  int m_total = 0;  // the pieces' bytes
  char* m_handleText;
  // While building: the data of an application the APPID table does not
  // know is dropped with it; a point's y and z go into the piece of its x.
  bool m_dropApp = false;
  short m_pointCode = 0;
};

namespace kadwix_fuzz {
// A block walked, its applications searched and written as ASCII DXF.
int R13EedOne(const uint8_t* data, size_t size);
// The bytes as an ASCII DXF group run read into a block.
int R13EedDxfOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
