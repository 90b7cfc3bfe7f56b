// The headers of Windows bitmaps, read and written field by field: the
// 14-byte file header of a .bmp file, and the header of a device-independent
// bitmap in either of its forms (the 12-byte core header, or the 40-byte info
// header and its later, longer versions, of which the first 40 bytes are
// read), with the colour entries that follow it.
//
// This is the one decoder of those bytes. It knows the layouts and checks
// only what any reader must: that the bytes are there, and that sizes and
// products (row stride, image size, colour table) are computed in unsigned
// 64-bit arithmetic so that a hostile header cannot wrap them. Which depths,
// compressions, orientations and sizes a reader takes is that reader's own
// rule, applied on top.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/bytes.h"

namespace bmp {

constexpr uint16_t kFileType = 0x4D42;  // "BM"
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;

// Compressions of the info header.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

struct FileHeader {
  uint16_t type = 0;
  uint32_t size = 0;
  uint16_t reserved1 = 0, reserved2 = 0;
  uint32_t offBits = 0;
};

struct InfoHeader {
  uint32_t size = 0;  // bytes of the header as stored: 12 for the core form
  bool core = false;
  int64_t width = 0, height = 0;  // as stored; the core form's are unsigned 16 bits
  uint16_t planes = 0, bitCount = 0;
  // The rest is the info form's alone (zero for the core form).
  uint32_t compression = kRgb, sizeImage = 0;
  int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
  uint32_t clrUsed = 0, clrImportant = 0;

  bool TopDown() const { return height < 0; }
  uint64_t Rows() const { return height < 0 ? uint64_t(-height) : uint64_t(height); }
  // Bytes of one stored row, padded to four bytes (0 for a width below 1).
  uint64_t Stride() const;
  // Stride times rows; UINT64_MAX where the product does not fit, so that it
  // never fits in the bytes that remain.
  uint64_t ImageBytes() const;
  // Bytes of one colour entry as stored: 3 in the core form, 4 in the info
  // form; 2 for palette indices.
  uint32_t EntryBytes(bool paletteIndices = false) const { return paletteIndices ? 2 : core ? 3 : 4; }
};

// A colour entry: blue, green, red, as stored.
struct Rgb {
  uint8_t blue = 0, green = 0, red = 0;
};

// Bytes of a row of `width` pixels of `bits` bits, padded to four bytes.
uint64_t RowBytes(uint64_t width, uint64_t bits);

// The entries a table holds by depth when no count is given: 2, 16, 256 (two
// to the depth, up to 8 bits); none above 8 bits.
uint32_t DepthEntries(uint32_t bits);

// `count` entries of `entryBytes` each, in 64 bits.
inline uint64_t TableBytes(uint64_t count, uint32_t entryBytes) { return count * entryBytes; }

// The 14-byte file header. Its type is not checked here.
bool ReadFileHeader(bytes::Reader& r, FileHeader& out);

// A bitmap header in either form, from its size field on. Refused: a size
// that is neither 12 nor 40 to `largest`, and a header whose bytes are not
// all there. The reader then stands just after the whole header.
bool ReadInfoHeader(bytes::Reader& r, InfoHeader& out, uint32_t largest);

// `count` colour entries of `entryBytes` (3 or 4) bytes each, checked
// against the bytes that remain before anything is allocated.
bool ReadColors(bytes::Reader& r, uint64_t count, uint32_t entryBytes, std::vector<Rgb>& out);

// The same layouts written: the file header, and the header in the form its
// `core` says (an info header of 40 bytes, whatever its size field).
void WriteFileHeader(bytes::Writer& w, const FileHeader& f);
void WriteInfoHeader(bytes::Writer& w, const InfoHeader& h);

}  // namespace bmp
