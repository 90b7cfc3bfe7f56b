/*
 * Loads a ZEPLO file into memory and converts its numbers. The file is a header of 256
 * little-endian words of 32 bits, followed by records of 14 bytes that are stored by column, so
 * each 16-bit word of a record lands in an array of its own. The loader takes the drawing's scale
 * from the second header word through the MBF conversion. The layer scan then works on the loaded
 * first words alone.
 */
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/kernel/stdfile.h"
#include "plugins/zeplo/zeplo.h"

// The sign moves from bit 31 to bit 23 and the exponent, raised by 2 and capped at 255, takes the
// top byte. 1.0 is 0x3F800000 in IEEE form; its exponent 127 becomes 129, giving 0x81000000.
uint32_t ZPL_IeeeToMbf(float v) {
  uint32_t ieee;
  std::memcpy(&ieee, &v, 4);
  uint32_t exponent = ((ieee >> 23) & 0xFF) + 2;
  if (exponent > 255) exponent = 255;
  return (ieee & 0x7FFFFF) | ((ieee >> 31) << 23) | exponent << 24;
}

// Undoes the move above: 0x81000000 has 129 on top, so the exponent is 127 and the value 1.0. A
// top byte below 2 has no IEEE exponent and gives 0.
float ZPL_MbfToIeee(uint32_t mbf) {
  const int e = static_cast<int>(mbf >> 24) - 2;
  if (e < 0) return 0.0f;
  const uint32_t ieee = (mbf & 0x7FFFFF) | ((mbf >> 23) & 1) << 31 | static_cast<uint32_t>(e) << 23;
  float v;
  std::memcpy(&v, &ieee, 4);
  return v;
}

bool ZPL_LoadFile(const char* windowsPath, ZPL_File& file, std::string* why) {
  file = ZPL_File();
  FILE* f = windowsPath && *windowsPath ? kernel::OpenStream(windowsPath, "rb") : nullptr;
  if (!f) {
    if (why) *why = "ファイルを開けません。";
    return false;
  }
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  // An incomplete record at the end is dropped by the division: 30 bytes after the header make 2
  // records.
  const long n = size > static_cast<long>(kZplHeadSize) ? (size - static_cast<long>(kZplHeadSize)) / 14 : 0;
  uint8_t head[kZplHeadSize];
  bool ok = n > 0 && std::fread(head, 1, sizeof head, f) == sizeof head;
  if (ok) {
    for (int s = 0; s < 256; ++s)
      file.head[s] = head[4 * s] | head[4 * s + 1] << 8 | head[4 * s + 2] << 16 | uint32_t(head[4 * s + 3]) << 24;
    const float scale = ZPL_MbfToIeee(file.head[1]);
    // A scale that is no finite positive number would make every point
    // infinite or fold the drawing onto itself.
    file.scale = scale > 0 && scale < 1e30f ? scale : 1.0;
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 2);
    // One pass reads one word of all records, so a file that ends early fails here as a whole.
    for (int k = 0; k < kZplWords && ok; ++k) {
      ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
      file.w[k].resize(static_cast<size_t>(n));
      for (long i = 0; i < n && ok; ++i)
        file.w[k][static_cast<size_t>(i)] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
  }
  std::fclose(f);
  if (!ok) {
    if (why) *why = n > 0 ? "ファイルを読めません。" : "レコードがありません（1024バイト以下です）。";
    // A failed load leaves the caller an empty file, not half-filled columns.
    file = ZPL_File();
  }
  return ok;
}

// The low byte of the first word is the layer number. The set removes duplicates and sorts, so the
// result ascends; records after the end mark are not looked at.
std::vector<int> ZPL_ScanLayers(const ZPL_File& file) {
  std::set<int> found;
  for (uint16_t w0 : file.w[0]) {
    if (w0 == kZplEnd) break;
    if (w0 == kZplContinuation) continue;
    found.insert(w0 & 0xFF);
  }
  return std::vector<int>(found.begin(), found.end());
}
