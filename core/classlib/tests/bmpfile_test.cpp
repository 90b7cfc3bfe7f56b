// .bmp pictures: reading (and refusing damaged files), writing, painting,
// and capturing drawing through the drawing context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/classlib/bmpfile.h"
#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "platform/base/bytes.h"
#include "platform/gdi/tests/canvas.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A scratch folder of this test program, and its Windows form for C_FILE.
struct Scratch {
  std::string dir;
  Scratch() {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a literal.
    char tmpl[] = "/tmp/tekuma_bmp_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Scratch() {
    std::string cmd = "rm -rf '" + dir + "'";
    // The result is looked at but not acted on: a folder that cannot be removed does not fail a
    // test.
    if (std::system(cmd.c_str()) != 0) {
    }
  }
  std::string Linux(const char* name) const { return dir + "/" + name; }
  std::string Windows(const char* name) const {
    // For example, a file a.bmp in /tmp/x becomes C:\tmp\x\a.bmp.
    std::string p = "C:" + Linux(name);
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }
  void Put(const char* name, const Bytes& data) const {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the reader opens it.
    std::ofstream(Linux(name), std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  }
  Bytes Get(const char* name) const {
    std::ifstream in(Linux(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const char* name) const { return access(Linux(name).c_str(), F_OK) == 0; }
};

// What a hand-made picture file is made of; each field can be set wrong.
struct Spec {
  // The defaults make a sound picture: rows of 4 x 3 = 12 bytes, 36 bytes of pixels, 90 bytes in
  // the file.
  int width = 4, height = 3, bits = 24;
  uint32_t headerSize = 40;
  uint16_t type = 0x4D42;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  uint32_t sizeImage = 0;
  int64_t offBits = -1;     // -1: right after the table
  int64_t fileSize = -1;    // bfSize; -1: the real size
  int tableEntries = -1;    // -1: by depth or clrUsed
  int64_t cutAt = -1;       // truncate the file to this many bytes
  bool padToOffset = true;  // the pixels really start at offBits
};

// The number of colours a depth can index; depths without a table, and invalid ones, give 0.
int DepthEntries(int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0; }

// Builds the file from the spec. The headers state what the spec claims, even where the bytes that
// follow do not match; that mismatch is what the damaged cases test.
Bytes Make(const Spec& s) {
  // The 12-byte header has 16-bit sizes and three-byte table entries; the longer ones have 32-bit
  // sizes and four-byte entries.
  bool core = s.headerSize == 12;
  // An explicit entry count wins, then the header's colours-used field, then the depth. A count of
  // 0 lets a header claim colours that the file does not hold.
  int entries = s.tableEntries >= 0 ? s.tableEntries : s.clrUsed ? int(s.clrUsed) : DepthEntries(s.bits);
  size_t entry = core ? 3 : 4;
  // Rows are padded to four bytes: 33 pixels of one bit give (33 + 31) / 32 = 2 words, 8 bytes. A
  // depth of 0 is counted as 1 to get some row length.
  size_t row = ((size_t(s.width) * size_t(s.bits > 0 ? s.bits : 1) + 31) / 32) * 4;
  // Widened to 64 bits first, because the lowest 32-bit height has no positive counterpart in 32
  // bits.
  size_t rows = size_t(std::llabs(int64_t(s.height)));
  size_t table = entry * size_t(entries);
  size_t off = 14 + s.headerSize + table;
  Bytes out;
  bytes::Writer w(out);
  w.U16(s.type);
  w.U32(uint32_t(s.fileSize >= 0 ? s.fileSize : int64_t(off + row * rows)));
  w.U32(0);
  w.U32(uint32_t(s.offBits >= 0 ? s.offBits : int64_t(off)));
  w.U32(s.headerSize);
  if (core) {
    w.U16(uint16_t(s.width));
    w.U16(uint16_t(s.height));
    w.U16(1);
    w.U16(uint16_t(s.bits));
  } else {
    w.I32(s.width);
    w.I32(s.height);
    w.U16(1);
    w.U16(uint16_t(s.bits));
    w.U32(s.compression);
    w.U32(s.sizeImage);
    w.I32(2835);
    w.I32(2835);
    w.U32(s.clrUsed);
    w.U32(0);
    // The fields past the first 40 bytes are zero. The limit keeps a header size such as
    // 0xFFFFFFF0 from writing gigabytes.
    if (s.headerSize > 40 && s.headerSize <= 4096) w.Zeros(s.headerSize - 40);
  }
  for (int i = 0; i < entries; i++) {
    // Entry i: blue i, green 255 - i, red 7.
    w.U8(uint8_t(i));
    w.U8(uint8_t(255 - i));
    w.U8(7);
    if (!core) w.U8(0);
  }
  // Fills the gap up to the stated pixel offset. An offset that lies before this point adds
  // nothing.
  if (s.padToOffset && s.offBits > int64_t(out.size())) w.Zeros(size_t(s.offBits) - out.size());
  // A picture claiming more than a megabyte gets a few rows only: the
  // reader must notice they are missing.
  if (row * rows > (1u << 20)) rows = 0, row = 64;
  // At least one row is written, even for a height of 0. A picture cut down above gets a single
  // row of 64 bytes.
  for (size_t y = 0; y < (rows ? rows : 1); y++)
    for (size_t x = 0; x < row; x++) w.U8(uint8_t((y * 31 + x * 7) & 0xFF));
  // Done last, so the size fields still describe the whole file while bytes are missing from its
  // end.
  if (s.cutAt >= 0 && size_t(s.cutAt) < out.size()) out.resize(size_t(s.cutAt));
  return out;
}

size_t BlockSize(HGLOBAL h) { return h ? GlobalSize(h) : 0; }

// A refused picture must leave the object empty: no header, pixels or size, and painting from it
// reports failure.
void ExpectEmpty(C_BMPFILE& b) {
  EXPECT_EQ(b.m_header, nullptr);
  EXPECT_EQ(b.m_pixels, nullptr);
  EXPECT_EQ(b.BitmapWidth(), 0);
  EXPECT_EQ(b.BitmapHeight(), 0);
  Canvas c(8, 8);
  EXPECT_EQ(b.StretchDIBits(c.dc, 0, 0, 8, 8), 0);
  EXPECT_EQ(b.MakeBitmap(c.dc, 8, 8), nullptr);
}

TEST(BitmapFiles, SoundPicturesAreRead) {
  Scratch dir;
  struct Case {
    const char* name;
    Spec spec;
    int width, height;
    size_t headerBytes;  // at least
    size_t pixelBytes;
    int paletteEntries;
  };
  Spec plain24;
  Spec clr16;
  clr16.bits = 8;
  // The file holds 16 entries, but the pixels made by Make go beyond them: row 1 starts at 31. The
  // header block is therefore expected to have room for 256, while the palette has just 16.
  clr16.clrUsed = 16;
  Spec core8;
  core8.headerSize = 12;
  core8.bits = 8;
  Spec topDown;
  // A negative height marks rows stored from the top down; the sign must survive reading.
  topDown.height = -3;
  Spec v5;
  v5.headerSize = 124;
  v5.bits = 8;
  v5.offBits = 14 + 124 + 1024 + 20;  // a gap before the pixels
  Spec mono;
  mono.bits = 1;
  // 33 pixels need one bit more than a four-byte word, so each row takes 8 bytes and three rows
  // take 24.
  mono.width = 33;
  Spec sixteen;
  sixteen.bits = 16;
  Spec liar;  // a file size field far from the truth
  liar.fileSize = 0x7FFFFFF0;
  Spec small;  // an image size field smaller than the rows
  small.sizeImage = 5;
  const Case cases[] = {
      {"24_bits_size_from_file_size", plain24, 4, 3, 40, 36, 0},
      {"8_bits_16_colours_used", clr16, 4, 3, 40 + 4 * 256, 12, 16},
      {"core_header_8_bits", core8, 4, 3, 12 + 768, 12, 256},
      {"top_down_rows", topDown, 4, -3, 40, 36, 0},
      {"later_header_version", v5, 4, 3, 40 + 1024, 12, 256},
      {"one_bit", mono, 33, 3, 40 + 8, 24, 2},
      {"sixteen_bits", sixteen, 4, 3, 40, 24, 0},
      {"file_size_field_too_big", liar, 4, 3, 40, 36, 0},
      {"image_size_field_too_small", small, 4, 3, 40, 36, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Put("a.bmp", Make(c.spec));
    C_BMPFILE b;
    ASSERT_EQ(b.ReadBmpFile(dir.Windows("a.bmp").c_str()), 1);
    EXPECT_EQ(b.BitmapWidth(), c.width);
    EXPECT_EQ(b.BitmapHeight(), c.height);
    EXPECT_GE(BlockSize(b.m_header), c.headerBytes);
    // Must be the exact size of the rows, whatever the file size and image size fields claim.
    EXPECT_EQ(BlockSize(b.m_pixels), c.pixelBytes);
    if (c.paletteEntries) {
      ASSERT_NE(b.m_palette, nullptr);
      std::vector<PALETTEENTRY> pe(300);
      // Asking for 300 returns the number the palette really has, so a table that is too long
      // would show too.
      EXPECT_EQ(GetPaletteEntries(b.m_palette, 0, 300, pe.data()), UINT(c.paletteEntries));
      // The file stores blue, green, red; entry 1 is 1, 254, 7 there and must come out in the
      // other order.
      EXPECT_EQ(pe[1].peRed, 7);
      EXPECT_EQ(pe[1].peGreen, 254);
      EXPECT_EQ(pe[1].peBlue, 1);
    } else {
      EXPECT_EQ(b.m_palette, nullptr);
    }
    Canvas canvas(8, 8);
    EXPECT_EQ(b.StretchDIBits(canvas.dc, 0, 0, 8, 8), 1);
  }
}

TEST(BitmapFiles, DamagedOrHostilePicturesFailCleanly) {
  Scratch dir;
  struct Case {
    const char* name;
    Spec spec;
  };
  std::vector<Case> cases;
  // Each case starts from the sound default and changes only the named fields, so a refusal can be
  // traced to them.
  auto add = [&](const char* name, auto change) {
    Spec s;
    change(s);
    cases.push_back({name, s});
  };
  add("not_bm", [](Spec& s) { s.type = 0x4142; });
  add("bit_count_0", [](Spec& s) { s.bits = 0; });
  add("bit_count_7", [](Spec& s) { s.bits = 7; });
  add("bit_count_32", [](Spec& s) { s.bits = 32; });
  add("core_bit_count_16", [](Spec& s) { s.headerSize = 12, s.bits = 16; });
  // Leaves 30 of the 36 pixel bytes.
  add("truncated_rows", [](Spec& s) { s.cutAt = 14 + 40 + 30; });
  add("truncated_header", [](Spec& s) { s.cutAt = 30; });
  // Leaves 500 of the 1024 table bytes and no pixels.
  add("truncated_table", [](Spec& s) { s.bits = 8, s.cutAt = 14 + 40 + 500; });
  add("only_the_file_header", [](Spec& s) { s.cutAt = 14; });
  add("empty_file", [](Spec& s) { s.cutAt = 0; });
  add("huge_width", [](Spec& s) { s.width = 0x7FFFFFFF; });
  // Rows of 12 bytes times 0x40000000 make 0x300000000, whose low 32 bits are 0: a size worked out
  // in 32 bits would look like an empty picture.
  add("huge_height", [](Spec& s) { s.height = 0x40000000; });
  add("negative_width", [](Spec& s) { s.width = -4; });
  // This height cannot be negated in 32 bits, so a reader that takes the absolute value must widen
  // or refuse it first.
  add("lowest_height", [](Spec& s) { s.height = INT32_MIN; });
  add("zero_height", [](Spec& s) { s.height = 0; });
  // Rows of 180000 bytes times 60000 are 10.8 thousand million bytes, of which the file holds 64.
  add("size_beyond_the_rows_it_holds", [](Spec& s) { s.width = 60000, s.height = 60000; });
  add("offset_into_the_header", [](Spec& s) { s.offBits = 20; });
  add("offset_past_the_end", [](Spec& s) { s.offBits = 1 << 20, s.padToOffset = false; });
  // The offset is 74 in a 90-byte file: 16 bytes remain where 36 are needed.
  add("offset_leaving_too_few_rows", [](Spec& s) { s.offBits = 14 + 40 + 20, s.padToOffset = false; });
  add("header_size_0", [](Spec& s) { s.headerSize = 0; });
  // Longer than the 12-byte header but too short for the 40-byte one.
  add("header_size_20", [](Spec& s) { s.headerSize = 20; });
  add("header_size_huge", [](Spec& s) { s.headerSize = 0xFFFFFFF0u; });
  add("colours_used_beyond_depth", [](Spec& s) { s.bits = 8, s.clrUsed = 1000, s.tableEntries = 0; });
  // Four bytes for each of 0x40000000 entries is exactly 2 to the 32nd, which wraps to 0 in 32
  // bits.
  add("colours_used_huge_24_bits", [](Spec& s) { s.clrUsed = 0x40000000, s.tableEntries = 0; });
  add("run_length_coded", [](Spec& s) { s.bits = 8, s.compression = 1, s.height = -3; });
  add("bit_fields", [](Spec& s) { s.bits = 16, s.compression = 3; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Put("bad.bmp", Make(c.spec));
    C_BMPFILE b;
    // The object had a picture: it goes, as for a refused bit count.
    dir.Put("good.bmp", Make(Spec{}));
    // The sound picture must load first; otherwise an object that was empty all along would pass
    // the check below.
    ASSERT_EQ(b.ReadBmpFile(dir.Windows("good.bmp").c_str()), 1);
    EXPECT_EQ(b.ReadBmpFile(dir.Windows("bad.bmp").c_str()), 0);
    ExpectEmpty(b);
  }
  C_BMPFILE b;
  EXPECT_EQ(b.ReadBmpFile(dir.Windows("missing.bmp").c_str()), 0);
  ExpectEmpty(b);
}

TEST(BitmapFiles, RandomDamageNeverReadsOutOfBounds) {
  Scratch dir;
  Spec s;
  s.bits = 8;
  s.width = 13;
  s.height = 7;
  const Bytes good = Make(s);
  // A fixed seed, so a round that fails can be repeated.
  std::mt19937 rng(20261216);
  Canvas canvas(16, 16);
  int read = 0;
  for (int round = 0; round < 400; round++) {
    Bytes f = good;
    int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; e++) {
      // Mostly the headers, where the sizes live.
      size_t at = rng() % 3 ? rng() % 54 : rng() % f.size();
      f[at] = uint8_t(rng());
    }
    // About one file in five is also cut short, possibly to nothing.
    if (rng() % 5 == 0) f.resize(rng() % f.size());
    dir.Put("f.bmp", f);
    C_BMPFILE b;
    // Damage can leave a readable picture. Such a picture goes through painting, bitmap making,
    // copying and writing, where a wrong size accepted by the reader would do its harm.
    if (b.ReadBmpFile(dir.Windows("f.bmp").c_str())) {
      read++;
      b.StretchDIBits(canvas.dc, 0, 0, 16, 16);
      b.MakeBitmap(canvas.dc, 5, 5);
      char rgb[64];
      b.GetRgb(rgb, sizeof rgb);
      b.WriteBmpFile(dir.Windows("out.bmp").c_str());
    } else {
      EXPECT_EQ(b.m_pixels, nullptr);
    }
  }
  // Without a picture that was accepted, the loop would have tested the refusals alone.
  EXPECT_GT(read, 0);
}

TEST(BitmapFiles, StretchPaintsRowsBottomUpWithTheColourTable) {
  Scratch dir;
  // 2 x 2, 24 bits: bottom row blue, red; top row green, white.
  Bytes f;
  bytes::Writer w(f);
  w.U16(0x4D42);
  w.U32(54 + 16);
  w.U32(0);
  w.U32(54);
  w.U32(40);
  w.I32(2);
  w.I32(2);
  w.U16(1);
  w.U16(24);
  // The six remaining header fields, four bytes each, complete the 40 bytes.
  w.Zeros(24);
  // Each row is two pixels of blue, green, red and two padding bytes; the bottom row comes first.
  const uint8_t rows[16] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
  w.Bytes(rows, sizeof rows);
  dir.Put("p.bmp", f);
  C_BMPFILE b;
  ASSERT_EQ(b.ReadBmpFile(dir.Windows("p.bmp").c_str()), 1);
  Canvas c(4, 4);
  ASSERT_EQ(b.StretchDIBits(c.dc, 0, 0, 4, 4), 1);
  // Each source pixel covers 2 x 2 here, so the corners show the four colours: green and white
  // from the second stored row, red and blue from the first.
  EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(c.At(3, 0), RGB(255, 255, 255));
  EXPECT_EQ(c.At(0, 3), RGB(0, 0, 255));
  EXPECT_EQ(c.At(3, 3), RGB(255, 0, 0));
  HBITMAP bm = b.MakeBitmap(c.dc, 2, 2);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(b.m_bitmap, bm);
  // The upper left, upper right and lower left corners of the target; the fourth follows from
  // them, here giving an upright 4 x 4 square.
  POINT para[3] = {{0, 0}, {4, 0}, {0, 4}};
  // Clears what StretchDIBits painted, so the red below can only come from PlgBlt.
  c.Fill(RGB(0, 0, 0));
  EXPECT_NE(b.PlgBlt(c.dc, 0, 0, 2, 2, para), 0);
  EXPECT_EQ(c.At(3, 3), RGB(255, 0, 0));
  char out[100];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(b.GetRgb(out, 100), 1);  // copies the 16 bytes it has, no more
  // Byte 15 is row padding: its 0 in place of the x shows that the copy reached the last byte.
  EXPECT_EQ(uint8_t(out[15]), 0);
  EXPECT_EQ(out[16], 'x');
}

// Draws a red frame, a blue disc and a text into a capture of 100 x 50.
void Capture(C_BMPFILE& b, C_GDI& gdi, int bits) {
  b.BitmapBeginPaint(&gdi, 100, 50);
  gdi.Brush(Brush.White());
  gdi.RectFill(0, 0, 100, 50);
  gdi.Pen(Pen.Create(1, 1, RGB(255, 0, 0)));
  gdi.Rect(0, 0, 99, 49);
  gdi.Pen(Pen.Null());
  gdi.Brush(Brush.Create(RGB(0, 0, 255)));
  gdi.CircleFill(70, 25, 12);
  // Must run before BitmapEndPaint, while the memory bitmap still exists. A failed ASSERT returns
  // from this helper alone, and the calling test goes on.
  ASSERT_EQ(b.CreateDIBits(bits), 1);
  b.BitmapEndPaint(&gdi, 0, 0, 0);
}

TEST(BitmapFiles, CaptureWrittenAndReadBackAndByAnOutsideReader) {
  Scratch dir;
  Canvas screen(120, 80);
  Color.GetColor();
  C_GDI gdi;
  gdi.DC(screen.dc);
  gdi.Init();
  C_BMPFILE b;
  Capture(b, gdi, 24);
  EXPECT_EQ(gdi.DC(), screen.dc);              // the context came back
  EXPECT_EQ(screen.Count(RGB(0, 0, 255)), 0);  // not copied
  const std::string path = dir.Windows("capture.bmp");
  ASSERT_EQ(b.WriteBmpFile(path.c_str()), 1);
  Bytes file = dir.Get("capture.bmp");
  const size_t row = 300;  // 100 x 3 bytes, a multiple of 4
  // 54 bytes of headers and 50 rows of 300 make 15054.
  EXPECT_EQ(file.size(), 54 + row * 50);
  C_BMPFILE back;
  ASSERT_EQ(back.ReadBmpFile(path.c_str()), 1);
  EXPECT_EQ(back.BitmapWidth(), 100);
  EXPECT_EQ(back.BitmapHeight(), 50);

  const std::string linux = dir.Linux("capture.bmp");
  // The system's Python carries Pillow as a Debian package; another python3
  // first on the path may not.
  const std::string script = dir.Linux("open.py");
  std::ofstream(script) << "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                           "rgb = im.convert('RGB')\n"
                           "print(im.size[0], im.size[1], *rgb.getpixel((70, 25)), *rgb.getpixel((0, 10)))\n";
  // The second python3 is tried only if the first command fails. Error output is dropped, so just
  // the numbers are read.
  std::string cmd =
      "{ /usr/bin/python3 '" + script + "' '" + linux + "' || python3 '" + script + "' '" + linux + "'; } 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  int w = 0, h = 0, r1 = -1, g1 = -1, b1 = -1, r2 = -1, g2 = -1, b2 = -1;
  int got = std::fscanf(p, "%d %d %d %d %d %d %d %d", &w, &h, &r1, &g1, &b1, &r2, &g2, &b2);
  int status = pclose(p);
  // No numbers and a failed exit skip the rest of the test. No numbers after a successful exit
  // fail at the next check.
  if (got != 8 && status != 0) GTEST_SKIP() << "python3 with Pillow is not available";
  ASSERT_EQ(got, 8);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  // Pixel (70, 25) is the centre of the blue disc; (0, 10) lies on the red frame at the left edge.
  EXPECT_EQ(r1, 0);
  EXPECT_EQ(g1, 0);
  EXPECT_EQ(b1, 255);
  EXPECT_EQ(r2, 255);
  EXPECT_EQ(g2, 0);
  EXPECT_EQ(b2, 0);
}

TEST(BitmapFiles, CaptureDepths) {
  Scratch dir;
  Canvas screen(120, 80);
  C_GDI gdi;
  gdi.DC(screen.dc);
  gdi.Init();
  // The depth asked for is not always the one made: 16 becomes 24, while 2 and 32 become 4. Depths
  // 1 and 8 are kept.
  struct Case {
    int asked, bits, entries;
  } const cases[] = {{16, 24, 0}, {2, 4, 16}, {8, 8, 256}, {1, 1, 2}, {32, 4, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    C_BMPFILE b;
    Capture(b, gdi, c.asked);
    BITMAPINFOHEADER ih;
    // The header lives in a global memory block, so it is locked to get a pointer and copied out
    // before the unlock.
    std::memcpy(&ih, GlobalLock(b.m_header), sizeof ih);
    GlobalUnlock(b.m_header);
    EXPECT_EQ(ih.biBitCount, c.bits);
    // At 4 bits, (400 + 31) / 32 = 13 words make rows of 52 bytes. With 16 table entries the
    // offset is 54 + 64 = 118 and the file size 118 + 2600 = 2718.
    size_t row = ((100 * size_t(c.bits) + 31) / 32) * 4;
    const uint32_t offset = b.m_fileHeader.bfOffBits, size = b.m_fileHeader.bfSize;
    EXPECT_EQ(offset, 54u + 4 * c.entries);
    EXPECT_EQ(size, 54u + 4 * c.entries + row * 50);
    ASSERT_EQ(b.WriteBmpFile(dir.Windows("d.bmp").c_str()), 1);
    EXPECT_EQ(dir.Get("d.bmp").size(), size);
    C_BMPFILE back;
    ASSERT_EQ(back.ReadBmpFile(dir.Windows("d.bmp").c_str()), 1);
    Canvas shown(100, 50);
    back.StretchDIBits(shown.dc, 0, 0, 100, 50);
    // The disc spans columns 58 to 82, so column 50 is plain background.
    EXPECT_EQ(shown.At(50, 25), RGB(255, 255, 255));
    // The one-bit capture has just two colours, so blue is not expected there.
    if (c.bits >= 4) {
      EXPECT_EQ(shown.At(70, 25), RGB(0, 0, 255));
    }
  }
}

TEST(BitmapFiles, EmptyObjectsWriteNothing) {
  Scratch dir;
  C_BMPFILE b;
  EXPECT_EQ(b.WriteBmpFile(dir.Windows("none.bmp").c_str()), 0);
  EXPECT_FALSE(dir.Exists("none.bmp"));
  EXPECT_EQ(b.CreateDIBits(24), 0);  // no memory bitmap to take
  char out[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(b.GetRgb(out, 4), 0);
  // A refused copy must leave the caller's buffer untouched.
  EXPECT_EQ(out[0], 'a');
}

TEST(BitmapFiles, CoreHeaderPicturesAreWrittenWithAFullHeader) {
  Scratch dir;
  Spec core;
  core.headerSize = 12;
  core.bits = 4;
  dir.Put("core.bmp", Make(core));
  C_BMPFILE b;
  ASSERT_EQ(b.ReadBmpFile(dir.Windows("core.bmp").c_str()), 1);
  ASSERT_EQ(b.WriteBmpFile(dir.Windows("full.bmp").c_str()), 1);
  Bytes f = dir.Get("full.bmp");
  ASSERT_GE(f.size(), 54u);
  bytes::Reader r(f.data(), f.size());
  // Skips the type, file size and reserved fields (2 + 4 + 4 bytes). The next two values are the
  // pixel offset and the header size.
  r.Skip(10);
  EXPECT_EQ(r.U32(), 54u + 64);  // pixel offset after 16 four-byte entries
  EXPECT_EQ(r.U32(), 40u);
  C_BMPFILE back;
  ASSERT_EQ(back.ReadBmpFile(dir.Windows("full.bmp").c_str()), 1);
  Canvas x(4, 3), y(4, 3);
  b.StretchDIBits(x.dc, 0, 0, 4, 3);
  back.StretchDIBits(y.dc, 0, 0, 4, 3);
  // The headers differ, so the painted pixels are compared and not the files.
  EXPECT_EQ(x.Snapshot(), y.Snapshot());
}

TEST(BitmapFiles, AnUndersizedImageSizeIsWrittenWhole) {
  // The header claims fewer pixel bytes than its rows take: the picture
  // reads whole, and is written with every row and its true size, so that
  // it reads back.
  Scratch dir;
  Spec s;
  s.width = 5;
  s.height = 4;
  // The rows really take 64 bytes.
  s.sizeImage = 6;
  dir.Put("small.bmp", Make(s));
  C_BMPFILE b;
  ASSERT_EQ(b.ReadBmpFile(dir.Windows("small.bmp").c_str()), 1);
  ASSERT_EQ(b.WriteBmpFile(dir.Windows("out.bmp").c_str()), 1);
  Bytes f = dir.Get("out.bmp");
  const uint32_t rows = 16 * 4;  // 5 pixels of 3 bytes, padded to 16
  ASSERT_EQ(f.size(), 54u + rows);
  bytes::Reader r(f.data(), f.size());
  // The comma skips first and then reads: the file size at offset 2. That leaves the reader at 6,
  // so skipping 28 more reaches the image size at 34.
  EXPECT_EQ((r.Skip(2), r.U32()), 54u + rows);
  EXPECT_EQ((r.Skip(28), r.U32()), rows);  // the image size
  C_BMPFILE back;
  ASSERT_EQ(back.ReadBmpFile(dir.Windows("out.bmp").c_str()), 1);
  Canvas x(5, 4), y(5, 4);
  b.StretchDIBits(x.dc, 0, 0, 5, 4);
  back.StretchDIBits(y.dc, 0, 0, 5, 4);
  EXPECT_EQ(x.Snapshot(), y.Snapshot());
  // Nothing is left beside the picture.
  EXPECT_FALSE(dir.Exists(".out.bmp"));
}

TEST(BitmapFiles, CopiesOwnTheirMemory) {
  Scratch dir;
  Spec s;
  s.bits = 8;
  dir.Put("c.bmp", Make(s));
  C_BMPFILE a;
  ASSERT_EQ(a.ReadBmpFile(dir.Windows("c.bmp").c_str()), 1);
  Canvas before(4, 3);
  a.StretchDIBits(before.dc, 0, 0, 4, 3);
  C_BMPFILE copy(a);
  // Assignment is tested apart from copy construction, as each must make its own blocks.
  C_BMPFILE assigned;
  assigned = a;
  EXPECT_NE(copy.m_pixels, a.m_pixels);
  EXPECT_NE(copy.m_palette, nullptr);
  // The original is emptied before the copies are used; a copy that shared its memory would now
  // have nothing to paint.
  a.ClearBmpFile();
  for (C_BMPFILE* b : {&copy, &assigned}) {
    Canvas after(4, 3);
    ASSERT_EQ(b->StretchDIBits(after.dc, 0, 0, 4, 3), 1);
    EXPECT_EQ(after.Snapshot(), before.Snapshot());
    EXPECT_EQ(b->BitmapWidth(), 4);
  }
}

}  // namespace
