// The bitmap header decoder: both header forms, what it refuses, and sizes
// that a hostile header cannot wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/base/bmpheader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds an info header whose size field may disagree with the bytes that follow. Sizes from 41 to
// 4095 are padded with zeros to their full length; a huge one such as 0xFFFFFFF0 still yields just
// 40 bytes, so the test need not allocate it.
Bytes InfoBytes(uint32_t size, int32_t width, int32_t height, uint16_t bits, uint32_t clrUsed = 0) {
  Bytes out;
  bytes::Writer w(out);
  w.U32(size);
  w.I32(width);
  w.I32(height);
  w.U16(1);
  w.U16(bits);
  w.U32(0);
  w.U32(1234);
  w.I32(2835);
  w.I32(-1);
  w.U32(clrUsed);
  w.U32(7);
  if (size > 40 && size < 4096) w.Zeros(size - 40);
  return out;
}

TEST(BmpHeader, BothFormsAreReadAndWrittenBack) {
  // File header, core header, two colour entries of three bytes.
  const Bytes core = {'B', 'M', 1,  2,  3,    4,    5, 0, 6, 0, 26, 0, 0, 0,  // file header
                      12,  0,   0,  0,  0x34, 0x12, 3, 0, 1, 0, 1,  0,        // 0x1234 x 3, 1 bit
                      10,  20,  30, 40, 50,   60};
  // One reader passes through all three parts in turn: 14 bytes of file header, 12 of core header
  // and 6 of colours.
  bytes::Reader r(core.data(), core.size());
  bmp::FileHeader f;
  ASSERT_TRUE(bmp::ReadFileHeader(r, f));
  EXPECT_EQ(f.type, bmp::kFileType);
  EXPECT_EQ(f.size, 0x04030201u);
  EXPECT_EQ(f.reserved1, 5);
  EXPECT_EQ(f.reserved2, 6);
  EXPECT_EQ(f.offBits, 26u);
  bmp::InfoHeader h;
  ASSERT_TRUE(bmp::ReadInfoHeader(r, h, 1024));
  EXPECT_TRUE(h.core);
  EXPECT_EQ(h.width, 0x1234);
  EXPECT_EQ(h.height, 3);
  EXPECT_EQ(h.Stride(), 584u);  // 4660 bits padded to 32
  EXPECT_EQ(h.ImageBytes(), 3 * 584u);
  EXPECT_EQ(h.EntryBytes(), 3u);
  std::vector<bmp::Rgb> colors;
  ASSERT_TRUE(bmp::ReadColors(r, bmp::DepthEntries(h.bitCount), h.EntryBytes(), colors));
  ASSERT_EQ(colors.size(), 2u);
  // Entries are stored blue, green, red, so the second one is 40, 50, 60.
  EXPECT_EQ(colors[1].blue, 40);
  EXPECT_EQ(colors[1].red, 60);
  Bytes again;
  bytes::Writer w(again);
  bmp::WriteFileHeader(w, f);
  bmp::WriteInfoHeader(w, h);
  // The two header writers leave out the colour table, hence the comparison with the first 14 + 12
  // = 26 bytes.
  EXPECT_EQ(again, Bytes(core.begin(), core.begin() + 26));

  // A later header version: its first 40 bytes, the reader after all 124.
  Bytes v5 = InfoBytes(124, 5, -3, 24, 9);
  // A marker right after the header: reading it back below proves that the reader skipped the 84
  // bytes beyond the first 40.
  v5.push_back(0xAB);
  bytes::Reader r5(v5.data(), v5.size());
  ASSERT_TRUE(bmp::ReadInfoHeader(r5, h, 1024));
  EXPECT_FALSE(h.core);
  // A negative height marks rows stored from the top down; Rows() gives its magnitude.
  EXPECT_TRUE(h.TopDown());
  EXPECT_EQ(h.Rows(), 3u);
  // 5 pixels of 24 bits are 120 bits, padded to 128, which is 16 bytes.
  EXPECT_EQ(h.Stride(), 16u);
  EXPECT_EQ(h.sizeImage, 1234u);
  EXPECT_EQ(h.yPelsPerMeter, -1);
  EXPECT_EQ(h.clrUsed, 9u);
  EXPECT_EQ(h.clrImportant, 7u);
  EXPECT_EQ(r5.U8(), 0xAB);
  Bytes info;
  bytes::Writer wi(info);
  bmp::WriteInfoHeader(wi, h);
  // The header is written back in the 40-byte form, with 40 in its size field, though 124 was
  // read.
  Bytes want = InfoBytes(40, 5, -3, 24, 9);
  EXPECT_EQ(info, want);
}

TEST(BmpHeader, RefusedSizesAndShortBytes) {
  Bytes info40 = InfoBytes(40, 1, 1, 8);
  // The size field still says 40 but 39 bytes remain.
  info40.pop_back();
  struct Case {
    const char* name;
    Bytes bytes;
    uint32_t largest;
  } cases[] = {
      {"no_size_field", {12, 0}, 1024},
      {"size_0", InfoBytes(0, 1, 1, 8), 1024},
      {"size_39", InfoBytes(39, 1, 1, 8), 1024},
      {"size_beyond_the_reader's_rule", InfoBytes(124, 1, 1, 8), 64},
      {"size_beyond_the_bytes", InfoBytes(0xFFFFFFF0u, 1, 1, 8), 0xFFFFFFFFu},
      {"core_cut_short", {12, 0, 0, 0, 1, 0, 1, 0}, 1024},
      {"info_cut_short", info40, 1024},
  };
  // The 124-byte case holds all its bytes, so the limit of 64 alone refuses it; the 0xFFFFFFF0
  // case passes its limit, so the byte count must.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bytes::Reader r(c.bytes.data(), c.bytes.size());
    bmp::InfoHeader h;
    EXPECT_FALSE(bmp::ReadInfoHeader(r, h, c.largest));
  }
  // A table that the bytes do not hold is refused before it is allocated.
  Bytes few(10);
  bytes::Reader r(few.data(), few.size());
  std::vector<bmp::Rgb> colors;
  EXPECT_FALSE(bmp::ReadColors(r, 0xFFFFFFFFu, 4, colors));
  EXPECT_TRUE(colors.empty());
  // Three entries of 3 bytes take 9 of the 10, and the single byte left cannot hold a fourth.
  bytes::Reader r3(few.data(), few.size());
  EXPECT_TRUE(bmp::ReadColors(r3, 3, 3, colors));
  EXPECT_FALSE(bmp::ReadColors(r3, 1, 3, colors));
}

TEST(BmpHeader, SizesOfHostileHeadersNeverWrap) {
  bmp::InfoHeader h;
  h.width = INT32_MAX;
  h.height = INT32_MIN;
  h.bitCount = 0xFFFF;
  // The magnitude of INT32_MIN is 2^31, one more than an int32_t holds.
  EXPECT_EQ(h.Rows(), uint64_t(1) << 31);
  EXPECT_EQ(h.Stride(), (uint64_t(INT32_MAX) * 0xFFFF + 31) / 32 * 4);
  // A stride near 2^44 times 2^31 rows is about 2^75, so the result stays at the maximum.
  EXPECT_EQ(h.ImageBytes(), UINT64_MAX);  // the product does not fit in 64 bits
  h.width = -5;
  EXPECT_EQ(h.Stride(), 0u);
  EXPECT_EQ(h.ImageBytes(), 0u);
  EXPECT_EQ(bmp::RowBytes(UINT64_MAX / 2, 8), UINT64_MAX);
  // 72 bits are padded to 96.
  EXPECT_EQ(bmp::RowBytes(3, 24), 12u);
  EXPECT_EQ(bmp::DepthEntries(1), 2u);
  EXPECT_EQ(bmp::DepthEntries(8), 256u);
  EXPECT_EQ(bmp::DepthEntries(24), 0u);
}

}  // namespace
