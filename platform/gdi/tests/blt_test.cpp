/*
 * Draws through the GDI calls onto in-memory canvases and compares the pixels with values the
 * tests work out for themselves. The copy tests set brushes, colours and clips on the destination
 * context, copy, and then read the canvas memory, where a pixel is 0xRRGGBB and the top row comes
 * first. The bitmap tests build a header and colour table in a vector and send the same bits
 * through several calls, whose results must agree. Objects selected into a context are swapped out
 * again before they are deleted, an order that GDI requires.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/gdi/tests/canvas.h"

namespace {

// Pixel value 0xRRGGBB of a canvas as a colour.
COLORREF Col(uint32_t v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

}  // namespace

TEST(Blt, EveryTernaryOperationFollowsItsTruthTable) {
  // With pattern bits 11110000, source 11001100 and destination 10101010 in
  // every byte, each byte of the result spells the operation's code.
  Canvas dst(1, 1), src(1, 1);
  src.px[0] = 0xCCCCCC;
  HBRUSH pat = CreateSolidBrush(Col(0xF0F0F0));
  SelectObject(dst.dc, pat);
  // The operation's index sits in bits 16 to 23 of the code, hence the shift. The destination is
  // an operand too, so it is reset before each round.
  for (uint32_t code = 0; code < 256; code++) {
    dst.px[0] = 0xAAAAAA;
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, code << 16)) << code;
    // The multiplication repeats the index in all three colour bytes: 0xCC, a plain source copy,
    // must give 0xCCCCCC.
    ASSERT_EQ(dst.px[0], code * 0x010101u) << "operation " << code;
  }
  // Operations that use no source need none.
  EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 1, 1, PATINVERT));
  // SRCCOPY depends on a source, so it must be refused both by PatBlt and with a null source
  // context.
  EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 1, 1, SRCCOPY));
  EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pat);
}

TEST(Blt, SourceWhereThePatternIsSetThroughAPatternBrush) {
  // 0x00CA0746: the source where the pattern bit is 1, the destination elsewhere.
  Canvas dst(8, 8, RGB(0, 0, 255)), src(8, 8, RGB(255, 0, 0));
  // CreateBitmap takes rows padded to 16 bits, so each row of eight pixels fills one WORD, with
  // its pixels in the low byte.
  WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH br = CreatePatternBrush(bm);
  SelectObject(dst.dc, br);
  SetTextColor(dst.dc, RGB(0, 0, 0));      // pattern 0 bits: all zeros
  SetBkColor(dst.dc, RGB(255, 255, 255));  // pattern 1 bits: all ones
  BitBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 0x00CA0746);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      // Bit 7 is the leftmost pixel, so 0xAA sets the even columns and 0x55 the odd ones, forming
      // a checkerboard.
      bool set = (rows[y] >> (7 - x)) & 1;
      EXPECT_EQ(dst.At(x, y), set ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x << "," << y;
    }
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(br);
  DeleteObject(bm);
}

TEST(Blt, StretchMirrorMonochromeAndOverlap) {
  Canvas src(2, 2), dst(8, 4);
  src.px[0] = 0xFF0000;
  src.px[1] = 0x00FF00;
  src.px[2] = 0x0000FF;
  src.px[3] = 0x000000;
  // This mode does not blend pixels, so each source pixel must come out as a 2 x 2 block of its
  // exact colour.
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  EXPECT_EQ(GetStretchBltMode(dst.dc), COLORONCOLOR);
  StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.px[0], 0xFF0000u);
  EXPECT_EQ(dst.px[1], 0xFF0000u);
  EXPECT_EQ(dst.px[2], 0x00FF00u);
  EXPECT_EQ(dst.px[3 * 8 + 3], 0x000000u);
  EXPECT_EQ(dst.px[3 * 8 + 0], 0x0000FFu);
  // A negative width mirrors: the box runs from 7 back to 3, right edge out.
  StretchBlt(dst.dc, 7, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  // The source's left column lands on columns 6 and 5 and its right column on 4 and 3. Column 7 is
  // the excluded edge and keeps its white.
  EXPECT_EQ(dst.px[6], 0xFF0000u);
  EXPECT_EQ(dst.px[3], 0x00FF00u);
  EXPECT_EQ(dst.px[7], 0xFFFFFFu);

  // Monochrome to colour: 0 bits take the text colour, 1 bits the background.
  HDC mono = CreateCompatibleDC(nullptr);
  // A fresh memory context holds a monochrome bitmap, so a bitmap compatible with it has one bit
  // per pixel.
  HBITMAP mb = CreateCompatibleBitmap(mono, 2, 1);
  HGDIOBJ old = SelectObject(mono, mb);
  SetPixel(mono, 0, 0, RGB(255, 255, 255));
  SetPixel(mono, 1, 0, RGB(0, 0, 0));
  SetTextColor(dst.dc, RGB(255, 0, 0));
  SetBkColor(dst.dc, RGB(0, 0, 255));
  BitBlt(dst.dc, 0, 0, 2, 1, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(1, 0), RGB(255, 0, 0));
  // Colour to monochrome: the source's background colour becomes 1, the rest 0.
  dst.px[0] = 0x123456;
  dst.px[1] = 0x00FF00;
  SetBkColor(dst.dc, RGB(0x12, 0x34, 0x56));
  BitBlt(mono, 0, 0, 2, 1, dst.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mono, 1, 0), RGB(0, 0, 0));
  SelectObject(mono, old);
  DeleteObject(mb);
  DeleteDC(mono);

  // Scrolling within one bitmap reads every source pixel before it is
  // written, whichever way the picture moves (in place, or through a copy
  // under a clip of two pieces).
  const int moves[][2] = {{1, 0}, {-2, 0}, {0, 2}, {0, -1}, {2, 1}, {-1, -2}, {1, -1}};
  for (bool pieces : {false, true})
    for (const auto& m : moves) {
      const int w = 7, h = 5;
      Canvas s(w, h);
      // Each pixel holds its own index, so a wrong result shows which source pixel it was taken
      // from.
      for (int i = 0; i < w * h; i++) s.px[i] = (uint32_t)i;
      if (pieces) {
        HRGN two = CreateRectRgn(0, 0, w, 2);
        HRGN lower = CreateRectRgn(0, 2, w, h);
        CombineRgn(two, two, lower, RGN_OR);
        ExtSelectClipRgn(s.dc, two, RGN_COPY);
        DeleteObject(two);
        DeleteObject(lower);
      }
      BitBlt(s.dc, m[0], m[1], w, h, s.dc, 0, 0, SRCCOPY);
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          // Pixels whose source would lie outside the canvas must keep their value. For the move
          // (1, 0), column 0 looks for column -1 and stays as it was, while column 1 takes the old
          // column 0.
          const int fx = x - m[0], fy = y - m[1];
          const uint32_t want =
              fx >= 0 && fx < w && fy >= 0 && fy < h ? (uint32_t)(fy * w + fx) : (uint32_t)(y * w + x);
          EXPECT_EQ(s.px[y * w + x], want) << "move " << m[0] << "," << m[1] << " at " << x << "," << y;
        }
    }
}

// A plain copy of megabytes between two pictures goes by its own way:
// rows starting at every alignment, a clip with a hole, a rectangle
// reaching past the source and a copy within one picture (a scroll) copy
// each pixel where a small copy would, and nothing else.
TEST(Blt, LargePlainCopiesCopyEachPixelOnce) {
  constexpr int kW = 700, kH = 520;
  Canvas src(kW, kH), dst(kW, kH);
  // Multiplying by an odd number permutes the values modulo 2 to the 24th, so all 364000 pixels
  // differ and a copy that is off by even one pixel cannot pass.
  for (int i = 0; i < kW * kH; i++) src.px[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  const struct {
    int x, y, w, h, xs, ys;
    bool hole;
  } cases[] = {{0, 0, kW, kH, 0, 0, false},
               {1, 2, kW - 3, kH - 5, 2, 1, false},
               {3, 0, kW, kH, 0, 7, true},
               {5, 9, kW - 9, kH - 9, 0, 0, true},
               {-4, -3, kW, kH, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.hole ? " with a hole" : ""));
    dst.Fill(RGB(1, 2, 3));
    const int saved = SaveDC(dst.dc);
    // The hole lies between SaveDC and RestoreDC, so it does not carry over into the next case.
    if (c.hole) ExcludeClipRect(dst.dc, 100, 50, 333, 401);
    ASSERT_TRUE(BitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.xs, c.ys, SRCCOPY));
    RestoreDC(dst.dc, saved);
    // Mismatches are counted and checked once, as a failure message for each of the 364000 pixels
    // would swamp the report.
    size_t wrong = 0;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) {
        // Inverts the copy. In the last case the box starts at (-4, -3), so canvas pixel (0, 0)
        // must hold source pixel (4, 3).
        const int sx = x - c.x + c.xs, sy = y - c.y + c.ys;
        const bool in = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h && sx >= 0 && sx < kW && sy >= 0 &&
                        sy < kH && !(c.hole && x >= 100 && x < 333 && y >= 50 && y < 401);
        // 0x010203 is the fill colour; it must survive outside the box, inside the hole and
        // wherever the source has no pixel.
        wrong += dst.px[y * kW + x] != (in ? src.px[sy * kW + sx] : 0x010203u);
      }
    EXPECT_EQ(wrong, 0u);
  }
  // Within one picture, rows moving down: read before overwritten.
  std::vector<uint32_t> before(src.px, src.px + kW * kH);
  ASSERT_TRUE(BitBlt(src.dc, 0, 10, kW, kH - 10, src.dc, 0, 0, SRCCOPY));
  size_t wrong = 0;
  for (int y = 10; y < kH; y++)
    for (int x = 0; x < kW; x++) wrong += src.px[y * kW + x] != before[(y - 10) * kW + x];
  EXPECT_EQ(wrong, 0u);
}

TEST(Blt, PlgBltMapsTheSourceOntoAParallelogram) {
  Canvas src(4, 2), dst(10, 10);
  // The top row holds 1 to 4 and the bottom row 5 to 8, so each value names its source pixel.
  for (int i = 0; i < 8; i++) src.px[i] = 0x000001u * (uint32_t)(i + 1);
  // Turned a quarter: the source's top edge runs down the destination's left side.
  POINT pts[3] = {{2, 1}, {2, 5}, {0, 1}};
  ASSERT_TRUE(PlgBlt(dst.dc, pts, src.dc, 0, 0, 4, 2, nullptr, 0, 0));
  // The points are edges, not pixels: the source's top row lies between x = 1 and x = 2 and fills
  // column 1, and its second row fills column 0. Column 2 is outside and stays white.
  EXPECT_EQ(dst.px[1 * 10 + 1], 1u);  // source (0, 0)
  EXPECT_EQ(dst.px[4 * 10 + 1], 4u);  // source (3, 0)
  EXPECT_EQ(dst.px[1 * 10 + 0], 5u);  // source (0, 1)
  EXPECT_EQ(dst.px[1 * 10 + 2], 0xFFFFFFu);
}

namespace {

// Builds a header and its colour table inside the caller's vector and returns a pointer into it,
// so the vector must outlive the result and not be resized. A core header has 16-bit sizes and
// 3-byte colours, an info header 4-byte colours. The height is positive, so the bottom row is
// stored first.
BITMAPINFO* MakeInfo(std::vector<uint8_t>& store, int w, int h, int bpp, bool core) {
  // Only depths up to 8 bits carry a table, with one entry for each possible pixel value: 2, 16 or
  // 256.
  int colors = bpp <= 8 ? 1 << bpp : 0;
  size_t hdr = core ? sizeof(BITMAPCOREHEADER) : sizeof(BITMAPINFOHEADER);
  // Zero filling also leaves the compression field at BI_RGB and the fourth byte of each colour at
  // 0.
  store.assign(hdr + (size_t)colors * (core ? 3 : 4), 0);
  if (core) {
    BITMAPCOREHEADER* c = (BITMAPCOREHEADER*)store.data();
    c->bcSize = sizeof *c;
    c->bcWidth = (WORD)w;
    c->bcHeight = (WORD)h;
    c->bcPlanes = 1;
    c->bcBitCount = (WORD)bpp;
  } else {
    BITMAPINFOHEADER* i = (BITMAPINFOHEADER*)store.data();
    i->biSize = sizeof *i;
    i->biWidth = w;
    i->biHeight = h;
    i->biPlanes = 1;
    i->biBitCount = (WORD)bpp;
  }
  for (int k = 0; k < colors; k++) {
    uint8_t* p = store.data() + hdr + (size_t)k * (core ? 3 : 4);
    p[0] = (uint8_t)(k * 37);   // blue
    p[1] = (uint8_t)(k * 91);   // green
    // Red differs for every index, so no two entries are equal even where blue and green wrap
    // round in their bytes.
    p[2] = (uint8_t)(255 - k);  // red
  }
  return (BITMAPINFO*)store.data();
}

}  // namespace

TEST(Dib, RoundTripsAtEveryDepthAndHeader) {
  const int w = 7, h = 3;
  for (bool core : {false, true})
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
      SCOPED_TRACE(testing::Message() << bpp << " bits, " << (core ? "core" : "info") << " header");
      std::vector<uint8_t> store;
      BITMAPINFO* bi = MakeInfo(store, w, h, bpp, core);
      // Rows are rounded up to four bytes: 7 pixels take 4 bytes at 1 bit, and at 24 bits 168 bits
      // fill 6 words, or 24 bytes.
      size_t stride = ((size_t)w * bpp + 31) / 32 * 4;
      std::vector<uint8_t> bits(stride * h);
      // Pixel values within the depth; padding bytes stay zero.
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          uint8_t* row = bits.data() + y * stride;
          uint32_t v = (uint32_t)(x * 5 + y * 3 + 1);
          switch (bpp) {
            case 1:
              if (v & 1) row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
              break;
            case 4: row[x / 2] |= (uint8_t)((v & 15) << ((x & 1) ? 0 : 4)); break;
            case 8: row[x] = (uint8_t)(v * 7); break;
            case 16: {
              // A 16-bit picture without masks uses five bits per colour, so the top bit is left
              // clear.
              uint16_t q = (uint16_t)((v * 1234) & 0x7FFF);
              row[2 * x] = (uint8_t)q;
              row[2 * x + 1] = (uint8_t)(q >> 8);
              break;
            }
            case 24:
              row[3 * x] = (uint8_t)v;
              row[3 * x + 1] = (uint8_t)(v * 9);
              row[3 * x + 2] = (uint8_t)(v * 17);
              break;
            case 32:
              row[4 * x] = (uint8_t)v;
              row[4 * x + 1] = (uint8_t)(v * 9);
              row[4 * x + 2] = (uint8_t)(v * 17);
              break;
          }
        }
      HDC dc = CreateCompatibleDC(nullptr);
      void* secBits = nullptr;
      HBITMAP sec = CreateDIBSection(dc, bi, DIB_RGB_COLORS, &secBits, nullptr, 0);
      ASSERT_NE(sec, nullptr);
      ASSERT_EQ(SetDIBits(dc, sec, 0, h, bits.data(), bi, DIB_RGB_COLORS), h);
      // The comparison covers the padding too, which is zero on both sides.
      EXPECT_EQ(std::memcmp(secBits, bits.data(), bits.size()), 0);  // same layout as the caller's
      // The filler shows up any pixel byte that GetDIBits fails to write.
      std::vector<uint8_t> back(bits.size(), 0xEE);
      std::vector<uint8_t> store2;
      BITMAPINFO* bi2 = MakeInfo(store2, w, h, bpp, core);
      ASSERT_EQ(GetDIBits(dc, sec, 0, h, back.data(), bi2, DIB_RGB_COLORS), h);
      // Compares just the bytes that hold pixels, 1 of 4 at 1 bit, so the content of the padding
      // does not matter here.
      for (int y = 0; y < h; y++)
        EXPECT_EQ(std::memcmp(back.data() + y * stride, bits.data() + y * stride, ((size_t)w * bpp + 7) / 8), 0) << y;
      // Through a 32-bit device bitmap and back keeps every colour.
      Canvas cv(w, h);
      ASSERT_EQ(StretchDIBits(cv.dc, 0, 0, w, h, 0, 0, w, h, bits.data(), bi, DIB_RGB_COLORS, SRCCOPY), h);
      HGDIOBJ old = SelectObject(dc, sec);
      // Both sides take the same stored bits along different routes: the canvas through
      // StretchDIBits, the section through GetPixel. A slip in row order, colour table or bit
      // order on one route makes them differ.
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) ASSERT_EQ(cv.At(x, y), GetPixel(dc, x, y)) << x << "," << y;
      SelectObject(dc, old);
      // SetDIBitsToDevice puts the same rows at the same places.
      Canvas cv2(w, h);
      EXPECT_EQ(SetDIBitsToDevice(cv2.dc, 0, 0, w, h, 0, 0, 0, h, bits.data(), bi, DIB_RGB_COLORS), h);
      EXPECT_TRUE(cv2.Snapshot() == cv.Snapshot());
      DeleteObject(sec);
      DeleteDC(dc);
    }
}

TEST(Dib, LayoutQueryAndBadHeaders) {
  Canvas cv(5, 4);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  // With no buffer and a bit count of 0 this is a query: it fills in the header and copies no
  // pixels.
  EXPECT_EQ(GetDIBits(cv.dc, cv.bm, 0, 4, nullptr, &bi, DIB_RGB_COLORS), 4);
  EXPECT_EQ(bi.bmiHeader.biWidth, 5);
  EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
  // A 24-bit copy of a bitmap: rows padded to four bytes, bottom row first.
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biHeight = 4;
  cv.px[0] = 0x112233;
  // Five 24-bit pixels take 15 bytes, padded to 16, for each of 4 rows.
  std::vector<uint8_t> rows(16 * 4);
  ASSERT_EQ(GetDIBits(cv.dc, cv.bm, 0, 4, rows.data(), &bi, DIB_RGB_COLORS), 4);
  EXPECT_EQ(bi.bmiHeader.biSizeImage, 64u);
  // The canvas's top row is stored last, at 3 * 16 = 48, and its bytes run blue, green, red.
  EXPECT_EQ(rows[48], 0x33);
  EXPECT_EQ(rows[49], 0x22);
  EXPECT_EQ(rows[50], 0x11);
  struct Bad {
    const char* name;
    LONG w, h;
    WORD bpp;
    DWORD comp;
  } bad[] = {
      {"zero width", 0, 4, 8, BI_RGB},        {"odd depth", 4, 4, 7, BI_RGB},
      {"huge", 1 << 20, 1 << 20, 32, BI_RGB}, {"fields on 8 bits", 4, 4, 8, BI_BITFIELDS},
      {"unknown coding", 4, 4, 8, 9},
  };
  for (const auto& b : bad) {
    BITMAPINFO x{};
    x.bmiHeader.biSize = sizeof x.bmiHeader;
    x.bmiHeader.biWidth = b.w;
    x.bmiHeader.biHeight = b.h;
    x.bmiHeader.biPlanes = 1;
    x.bmiHeader.biBitCount = b.bpp;
    x.bmiHeader.biCompression = b.comp;
    void* p = nullptr;
    // A refused header must yield neither a bitmap nor a pointer to memory.
    EXPECT_EQ(CreateDIBSection(cv.dc, &x, DIB_RGB_COLORS, &p, nullptr, 0), nullptr) << b.name;
    EXPECT_EQ(p, nullptr) << b.name;
    // 64 bytes are enough for 4 x 4 pixels even at 32 bits.
    uint8_t any[64] = {};
    EXPECT_EQ(StretchDIBits(cv.dc, 0, 0, 4, 4, 0, 0, 4, 4, any, &x, DIB_RGB_COLORS, SRCCOPY), 0) << b.name;
  }
}

TEST(Dib, RunLengthCodedPictures) {
  // 4 x 2, 8 bits: bottom row "run of 4 of index 1", top row "absolute 2,3,2,3".
  std::vector<uint8_t> store;
  BITMAPINFO* bi = MakeInfo(store, 4, 2, 8, false);
  bi->bmiHeader.biCompression = BI_RLE8;
  // The codes come in pairs: 4, 1 is a run; 0, 0 ends the row; 0, 4 announces four literal pixels;
  // 0, 1 ends the picture. The literal count is even, so no padding byte follows it.
  const uint8_t rle[] = {4, 1, 0, 0, 0, 4, 2, 3, 2, 3, 0, 1};
  Canvas cv(4, 2);
  ASSERT_EQ(StretchDIBits(cv.dc, 0, 0, 4, 2, 0, 0, 4, 2, rle, bi, DIB_RGB_COLORS, SRCCOPY), 2);
  const uint8_t* c = store.data() + sizeof(BITMAPINFOHEADER);
  // Table entries are stored blue, green, red, so the indexes run backwards.
  auto colour = [&](int k) { return RGB(c[4 * k + 2], c[4 * k + 1], c[4 * k]); };
  // The first coded row is the bottom one, so the run appears at y = 1 and the literals at y = 0.
  EXPECT_EQ(cv.At(0, 1), colour(1));
  EXPECT_EQ(cv.At(3, 1), colour(1));
  EXPECT_EQ(cv.At(0, 0), colour(2));
  EXPECT_EQ(cv.At(1, 0), colour(3));
}

TEST(Png, WrittenAndReadBack) {
  Canvas cv(6, 3, RGB(10, 20, 30));
  SetPixel(cv.dc, 5, 2, RGB(200, 100, 50));
  char tmpl[] = "/tmp/tekuma-png-XXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  // Only the unique name is needed, because TekumaSavePng is given a path and not a descriptor.
  close(fd);
  ASSERT_TRUE(TekumaSavePng(cv.dc, tmpl));
  FILE* f = std::fopen(tmpl, "rb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::vector<png_byte>> rows;
  // libpng reports errors by jumping back to this point with a nonzero value. The reading is then
  // skipped and the cleanup below still runs.
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_read_info(png, info);
    ASSERT_EQ(png_get_image_width(png, info), 6u);
    ASSERT_EQ(png_get_image_height(png, info), 3u);
    ASSERT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
    rows.assign(3, std::vector<png_byte>(png_get_rowbytes(png, info)));
    for (auto& r : rows) png_read_row(png, r.data(), nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  std::remove(tmpl);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], 10);
  EXPECT_EQ(rows[0][1], 20);
  EXPECT_EQ(rows[0][2], 30);
  // With three bytes per pixel, column 5 starts at byte 15, which is where the single differing
  // pixel was set.
  EXPECT_EQ(rows[2][15], 200);
  EXPECT_EQ(rows[2][16], 100);
  EXPECT_EQ(rows[2][17], 50);
  // A bitmap handle writes as well; an information context has nothing to write.
  EXPECT_TRUE(TekumaSavePng(cv.bm, tmpl));
  std::remove(tmpl);
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_FALSE(TekumaSavePng(ic, tmpl));
  // A path whose folder does not exist must be reported as a failure.
  EXPECT_FALSE(TekumaSavePng(cv.dc, "/nonexistent-folder/x.png"));
  DeleteDC(ic);
}
