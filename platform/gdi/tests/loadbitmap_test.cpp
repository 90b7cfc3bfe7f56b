// Bitmap resources: a sound one becomes a bitmap with its pixels; a damaged
// one (short header, colours or rows) is refused without reading past its
// bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A packed DIB of 2 x 2 pixels: bottom row index 1, 2; top row 3, 0 (8 bits),
// or blue, red / green, white (24 bits). `cut` drops bytes from the end.
Bytes Dib(bool core, int bits, uint32_t headerSize = 0, uint32_t compression = 0, size_t cut = 0) {
  Bytes out;
  bytes::Writer w(out);
  if (core) {
    w.U32(12);
    w.U16(2);
    w.U16(2);
    w.U16(1);
    w.U16(uint16_t(bits));
  } else {
    w.U32(headerSize ? headerSize : 40);
    w.I32(2);
    w.I32(2);
    w.U16(1);
    w.U16(uint16_t(bits));
    w.U32(compression);
    w.U32(0);
    w.Zeros(16);
  }
  if (bits == 8)
    for (int i = 0; i < 256; i++) {
      // Entry 1 blue, 2 red, 3 green, others black.
      w.U8(i == 1 ? 255 : 0);
      w.U8(i == 3 ? 255 : 0);
      w.U8(i == 2 ? 255 : 0);
      if (!core) w.U8(0);
    }
  if (bits == 8) {
    const uint8_t rows[] = {1, 2, 0, 0, 3, 0, 0, 0};
    w.Bytes(rows, sizeof rows);
  } else {
    const uint8_t rows[] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
    w.Bytes(rows, sizeof rows);
  }
  out.resize(out.size() - cut);
  return out;
}

const Bytes g_info8 = Dib(false, 8);
const Bytes g_core24 = Dib(true, 24);
const Bytes g_shortTable = Bytes(g_info8.begin(), g_info8.begin() + 40 + 16);  // 4 of 256 colours
const Bytes g_shortRows = Dib(false, 8, 0, 0, 1);
const Bytes g_headerPastEnd = Dib(false, 24, 1000);
const Bytes g_runLength = Dib(false, 8, 0, 1);
const Bytes g_tiny = Bytes(g_info8.begin(), g_info8.begin() + 8);

#define BITMAP_ENTRY(name, bytes) \
  { 2, nullptr, 0, name, bytes.data(), static_cast<DWORD>(bytes.size()) }
const res::Entry g_entries[] = {
    BITMAP_ENTRY("INFO8", g_info8),
    BITMAP_ENTRY("CORE24", g_core24),
    BITMAP_ENTRY("SHORT_TABLE", g_shortTable),
    BITMAP_ENTRY("SHORT_ROWS", g_shortRows),
    BITMAP_ENTRY("HEADER_PAST_END", g_headerPastEnd),
    BITMAP_ENTRY("RUN_LENGTH", g_runLength),
    BITMAP_ENTRY("TINY", g_tiny),
};
#undef BITMAP_ENTRY

class BitmapResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { res::RegisterModule(g_entries, sizeof g_entries / sizeof g_entries[0]); }
  static void TearDownTestSuite() { res::UnregisterModule(g_entries); }
  HINSTANCE Module() const { return kernel::ModuleOfAddress(g_entries); }
};

TEST_F(BitmapResources, SoundResourcesKeepTheirPixels) {
  for (const char* name : {"INFO8", "CORE24"}) {
    SCOPED_TRACE(name);
    HBITMAP bm = LoadBitmapA(Module(), name);
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    // Rows are stored bottom-up.
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
}

TEST_F(BitmapResources, DamagedResourcesAreRefused) {
  for (const char* name : {"SHORT_TABLE", "SHORT_ROWS", "HEADER_PAST_END", "RUN_LENGTH", "TINY", "MISSING"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadBitmapA(Module(), name), nullptr);
  }
}

}  // namespace
