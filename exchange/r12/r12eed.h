// Extended entity data in the one form the R12 engine keeps it: the DWG R12
// coding, one block per entity, items of a code byte (group code - 1000)
// and their data. CR12Eed codes a DXF entity's 1000+ groups into a block and
// walks a block item by item; every walk stays inside the block.
#pragma once

#include <cstdint>
#include <vector>

#include "exchange/r12/r12entities.h"

class CR12Drawing;
union CDB_EED_VALUES;

class CR12Eed : public CR12Object {
 public:
  // For walking a block (not owned).
  CR12Eed(const unsigned char* block, int16_t size, CR12Drawing* drawing);
  // For coding the DXF groups that start with this one.
  CR12Eed(int16_t code, const char* value, CR12Drawing* drawing);

  void SetCursor(int16_t cursor) { m_cursor = cursor; }
  int16_t Cursor() const { return m_cursor; }
  // 1 and the item's code byte and value; 0 at the end, at an unknown code
  // byte or at an item that does not fit the block (cursor before it).
  int NextItem(int16_t* k, CDB_EED_VALUES* value);
  // The APPID index of the first / next 1001 item; -1 (cursor kept).
  int16_t FirstApp();
  int16_t NextApp();
  // Codes this group and the following 1000+ groups; hands back the first
  // group below 1000. *block is new[] (null when empty). 1, or 0 when the
  // input ended.
  int ReadDxfGroups(unsigned char** block, int16_t* size, short* nextCode, char* nextValue);
  // One group into the items (public for the tests and the fuzz entry).
  void Code(int16_t code, const char* value);
  const std::vector<unsigned char>& Items() const { return m_items; }
  // The block walked and its size.
  void GetBlock(const unsigned char** block, int16_t* size) const;
  // The 1000+ groups of the block, item by item to its end or its first
  // unknown item, to the drawing's DXF output; the items of application
  // skipApp (-1: none) are left out. 0 without a block, else 1.
  int WriteDxf(int16_t skipApp = -1);

 private:
  const unsigned char* m_block = nullptr;
  int16_t m_size = 0;
  int16_t m_cursor = 0;
  char m_value[512] = {};
  int16_t m_code = 0;
  CR12Drawing* m_drawing;
  std::vector<unsigned char> m_items;
};

// Handle bytes and their hexadecimal text.
class CR12HandleText : public CR12Object {
 public:
  // Upper-case hex, two digits a byte; trimmed: leading zeros removed ("0"
  // when nothing remains). new[].
  static char* BytesToText(const unsigned char* bytes, int16_t count);
  static char* BytesToTextTrimmed(const unsigned char* bytes, int16_t count);
  // The trimmed text into out (room for 2 * count + 2 bytes); its length.
  static size_t TrimmedText(const unsigned char* bytes, int16_t count, char* out);
  // The text read from its end two digits at a time; new[] of *count bytes.
  static unsigned char* TextToBytes(const char* text, int16_t* count);
  // The same bytes behind a byte holding their count (its low byte):
  // new[] of 1 + *count bytes.
  static unsigned char* TextToCountedBytes(const char* text, int16_t* count);
};

namespace kadwix_fuzz {
// An extended-data block walked item by item and by application.
int R12EedOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
