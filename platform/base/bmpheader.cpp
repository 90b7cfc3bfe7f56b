/*
 * Decodes and encodes bitmap headers one field at a time through a bytes::Reader or bytes::Writer,
 * so struct padding never reaches the stored form. The readers lean on the reader's sticky failure
 * state: fields are taken in stored order and success is asked for at the end. Size arithmetic
 * saturates at UINT64_MAX instead of wrapping.
 */
#include "platform/base/bmpheader.h"

namespace bmp {

uint64_t RowBytes(uint64_t width, uint64_t bits) {
  if (bits && width > (UINT64_MAX - 31) / bits) return UINT64_MAX;
  // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, 12
  // bytes.
  return (width * bits + 31) / 32 * 4;
}

uint64_t InfoHeader::Stride() const { return width > 0 ? RowBytes(uint64_t(width), bitCount) : 0; }

uint64_t InfoHeader::ImageBytes() const {
  uint64_t stride = Stride(), rows = Rows();
  if (stride && rows > UINT64_MAX / stride) return UINT64_MAX;
  return stride * rows;
}

// The bound also keeps the shift below the type's 32 bits; a depth of 0 gives 1.
uint32_t DepthEntries(uint32_t bits) { return bits <= 8 ? uint32_t(1) << bits : 0; }

bool ReadFileHeader(bytes::Reader& r, FileHeader& out) {
  out.type = r.U16();
  out.size = r.U32();
  out.reserved1 = r.U16();
  out.reserved2 = r.U16();
  out.offBits = r.U32();
  return r.Ok();
}

bool ReadInfoHeader(bytes::Reader& r, InfoHeader& out, uint32_t largest) {
  out = InfoHeader();
  out.size = r.U32();
  if (!r.Ok()) return false;
  if (out.size == kCoreHeaderBytes) {
    out.core = true;
    out.width = r.U16();
    out.height = r.U16();
    out.planes = r.U16();
    out.bitCount = r.U16();
    return r.Ok();
  }
  // The size is checked before anything is skipped: a reader over a caller's
  // header of unknown length must not be sent past what it holds.
  if (out.size < kInfoHeaderBytes || out.size > largest) return false;
  // Signed, unlike the core form; the 64-bit fields let Rows() negate even INT32_MIN.
  out.width = r.I32();
  out.height = r.I32();
  out.planes = r.U16();
  out.bitCount = r.U16();
  out.compression = r.U32();
  out.sizeImage = r.U32();
  out.xPelsPerMeter = r.I32();
  out.yPelsPerMeter = r.I32();
  out.clrUsed = r.U32();
  out.clrImportant = r.U32();
  return r.Skip(out.size - kInfoHeaderBytes);
}

bool ReadColors(bytes::Reader& r, uint64_t count, uint32_t entryBytes, std::vector<Rgb>& out) {
  out.clear();
  // Dividing avoids an overflowing product, and testing entryBytes first rules out a zero divisor.
  if (entryBytes < 3 || !r.Ok() || count > r.Remaining() / entryBytes) return r.Fail(), false;
  out.resize(size_t(count));
  for (Rgb& e : out) {
    e.blue = r.U8();
    e.green = r.U8();
    e.red = r.U8();
    r.Skip(entryBytes - 3);
  }
  return r.Ok();
}

void WriteFileHeader(bytes::Writer& w, const FileHeader& f) {
  w.U16(f.type);
  w.U32(f.size);
  w.U16(f.reserved1);
  w.U16(f.reserved2);
  w.U32(f.offBits);
}

void WriteInfoHeader(bytes::Writer& w, const InfoHeader& h) {
  if (h.core) {
    w.U32(kCoreHeaderBytes);
    w.U16(uint16_t(h.width));
    w.U16(uint16_t(h.height));
    w.U16(h.planes);
    w.U16(h.bitCount);
    return;
  }
  // A longer header read earlier shrinks to 40 bytes, since its extra fields were skipped, not
  // kept.
  w.U32(kInfoHeaderBytes);
  w.I32(int32_t(h.width));
  w.I32(int32_t(h.height));
  w.U16(h.planes);
  w.U16(h.bitCount);
  w.U32(h.compression);
  w.U32(h.sizeImage);
  w.I32(h.xPelsPerMeter);
  w.I32(h.yPelsPerMeter);
  w.U32(h.clrUsed);
  w.U32(h.clrImportant);
}

}  // namespace bmp
