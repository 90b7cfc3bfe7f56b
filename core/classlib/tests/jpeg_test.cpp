/*
 * Converts small generated pictures between BMP and JPEG with C_JPEGFILE and checks the results
 * with readers outside that class: ParseBmp, InspectJpeg and the outside decoder behind Djpeg.
 * Good input must give the right pixels, header fields and density. Refused input must give 0, put
 * its reason in the script history and leave an earlier output file as it was. The fixture empties
 * that history around every test, and loops that count messages empty it again for each case. All
 * files are written to a scratch folder, whose listing shows anything left over.
 */
#include "core/classlib/jpegfile.h"

#include <type_traits>

#include "core/classlib/tests/imagefiles.h"
#include "platform/kernel/paths.h"

using namespace imgtest;

static_assert(!std::is_copy_constructible<C_JPEGFILE>::value && !std::is_copy_assignable<C_JPEGFILE>::value,
              "a copy would share the library objects");

namespace {

// GoogleTest builds a new fixture object for each test, so the folder and the converter start
// fresh. The message history is global and has to be emptied by hand, on both sides, so that no
// test counts another's messages.
class JpegFileTest : public ::testing::Test {
 protected:
  void SetUp() override { script::Reset(); }
  void TearDown() override { script::Reset(); }
  Scratch dir;
  C_JPEGFILE jpeg;
};

// A bmp.bits of 8 makes the row a palette case: its pixels are then indices and bmp.map supplies
// the colours.
struct RoundTrip {
  const char* name;
  int width, height;
  BmpOptions bmp;
};

// A palette picture: each pixel's index chooses one of a few colours.
Picture Indexed(int w, int h, const std::vector<uint32_t>& map, Picture* colours) {
  // Two pictures come out: the returned one holds the indices to store in the file, and colours
  // holds what a reader should see after looking them up in the map.
  Picture idx;
  idx.width = w;
  idx.height = h;
  colours->width = w;
  colours->height = h;
  colours->components = 3;
  colours->pixels.clear();
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Blocks of 4 x 4 pixels share an index, and the index moves on by one per block. With four
      // colours, pixel 9,5 gives (2 + 1) % 4 = 3.
      uint8_t i = static_cast<uint8_t>((x / 4 + y / 4) % map.size());
      // The index is repeated in all three components because a Picture carries colour pixels by
      // default here.
      idx.pixels.insert(idx.pixels.end(), {i, i, i});
      uint32_t c = map[i];
      // Map entries are 0xRRGGBB: 0x8A7F78 becomes red 138, green 127, blue 120.
      colours->pixels.insert(colours->pixels.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
  return idx;
}

}  // namespace

TEST_F(JpegFileTest, BmpToJpegAtQuality95AndBack) {
  // Near-grey colours whose components all lie between 0x78 and 0x8C. Sharper steps between the
  // blocks would lose more in compression and could break the limits on the difference below.
  std::vector<uint32_t> soft = {0x808080, 0x8A7F78, 0x79868C, 0x828A80};
  BmpOptions pal8;
  pal8.bits = 8;
  pal8.map = soft;
  BmpOptions os2pal = pal8;
  // The 12-byte header comes with colour map entries of three bytes instead of four, so the
  // palette needs a case of its own with it.
  os2pal.header = 12;
  BmpOptions os2;
  os2.header = 12;
  BmpOptions v64;
  v64.header = 64;
  v64.gap = 6;
  // The sizes aim at row and block edges. A width of 3 takes 9 bytes and is padded to 12, one
  // pixel takes 3 and is padded to 4, 37 x 23 ends inside a JPEG block, and 32 x 16 fills its
  // blocks exactly.
  const RoundTrip cases[] = {
      {"width3_rows_padded", 3, 5, {}}, {"odd_size", 37, 23, {}},       {"mcu_multiple", 32, 16, {}},
      {"one_pixel", 1, 1, {}},          {"os2_header", 20, 11, os2},    {"header64_with_gap", 19, 13, v64},
      {"palette_8bit", 24, 16, pal8},   {"os2_palette", 16, 8, os2pal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture want = Gradient(c.width, c.height);
    Picture stored = want;
    // For a palette case the gradient in want is replaced by the looked-up colours, while stored
    // keeps the indices that go into the file.
    if (c.bmp.bits == 8) stored = Indexed(c.width, c.height, c.bmp.map, &want);
    std::string bmp = dir.Path(std::string(c.name) + ".bmp");
    std::string jpg = dir.Path(std::string(c.name) + ".jpg");
    std::string back = dir.Path(std::string(c.name) + "_back.bmp");
    WriteFile(bmp, MakeBmp(stored, c.bmp));

    // The source module hands the library exactly the stored picture.
    Picture read = ReadThroughSource(bmp, jpegio::InitReadBmp);
    // Nothing has been compressed at this point, so the match must be exact. A difference here
    // lies in reading the BMP, not in the JPEG loss allowed further down.
    EXPECT_EQ(Compare(read, want).max, 0);

    ASSERT_EQ(jpeg.Bmp2Jpeg(bmp.c_str(), jpg.c_str()), 1);
    JpegInfo info = InspectJpeg(ReadFile(jpg));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.space, JCS_YCbCr);
    EXPECT_FALSE(info.progressive);
    // A JPEG file does not record its quality setting, so the quality is recognised by its
    // quantisation table. At 95 the library scales the standard table to 10 percent: its first
    // entry, 16, becomes (16 * 10 + 50) / 100 = 2.
    UINT16 q95[64];
    LumaAtQuality(95, q95);
    EXPECT_EQ(std::vector<UINT16>(info.luma, info.luma + 64), std::vector<UINT16>(q95, q95 + 64));

    Picture outside = Djpeg(jpg);
    // JPEG loses detail, so the pixels only have to be close: no component more than 16 off, and
    // less than 3 on average.
    Difference d = Compare(outside, want);
    EXPECT_LE(d.max, 16);
    EXPECT_LT(d.mean, 3.0);

    ASSERT_EQ(jpeg.ReadHeader(jpg.c_str()), 1);
    EXPECT_EQ(jpeg.Width(), c.width);
    EXPECT_EQ(jpeg.Height(), c.height);

    ASSERT_EQ(jpeg.Jpeg2Bmp(jpg.c_str(), back.c_str()), 1);
    BmpFile b = ParseBmp(ReadFile(back));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.bits, 24);
    // The 14-byte file header plus the 40-byte info header, with no colour map between them and
    // the pixels.
    EXPECT_EQ(b.offset, 54u);
    EXPECT_EQ(b.file_size, ReadFile(back).size());
    EXPECT_EQ(b.info, 40u);
    EXPECT_EQ(b.planes, 1);
    EXPECT_EQ(b.compression, 0u);
    // Zero is a valid image size for an uncompressed BMP.
    EXPECT_EQ(b.image_size, 0u);
    EXPECT_EQ(b.clr_used, 0u);
    // Same decoder as the outside program: the same pixels.
    EXPECT_EQ(Compare(b.picture, outside).max, 0);
  }
  // Checked once after the loop: no case may have raised a message, not even a warning.
  EXPECT_TRUE(script::History().empty());
}

TEST_F(JpegFileTest, GrayJpegBecomes8BitBmpWithGrayMap) {
  Picture gray = Gradient(21, 10, 1);
  std::string jpg = dir.Path("gray.jpg"), bmp = dir.Path("gray.bmp");
  WriteFile(jpg, MakeJpeg(gray, {JCS_GRAYSCALE}));
  ASSERT_EQ(jpeg.ReadHeader(jpg.c_str()), 1);
  ASSERT_EQ(jpeg.Jpeg2Bmp(jpg.c_str(), bmp.c_str()), 1);
  Bytes file = ReadFile(bmp);
  BmpFile b = ParseBmp(file);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.bits, 8);
  EXPECT_TRUE(b.gray_map);
  EXPECT_EQ(b.clr_used, 256u);
  // The gray map has 256 entries of four bytes, 1024 bytes in all, between the headers and the
  // pixels.
  EXPECT_EQ(b.offset, 54u + 1024u);
  // 21 one-byte pixels are padded to rows of 24 bytes; ten rows make 240, and the whole file 1318
  // bytes.
  EXPECT_EQ(b.file_size, 54u + 1024u + 24u * 10u);
  EXPECT_EQ(file.size(), b.file_size);
  EXPECT_EQ(Compare(b.picture, Djpeg(jpg)).max, 0);
}

TEST_F(JpegFileTest, DensityPerMetreBecomesDotsPerCentimetreAndBack) {
  Picture p = Gradient(8, 8);
  // BMP counts pixels per metre; JPEG unit 2 is dots per centimetre. The division drops the
  // fraction: 2953 / 100 gives 29, which comes back as 2900. If either direction is missing, the
  // JPEG gets unit 0 with 1 by 1, and both BMP fields return as 0.
  struct Case {
    const char* name;
    int32_t xppm, yppm;
    int unit, xd, yd;
    int32_t back_x, back_y;
  } cases[] = {
      {"dpi100_by_75", 3937, 2953, 2, 39, 29, 3900, 2900},
      {"none", 0, 0, 0, 1, 1, 0, 0},
      {"one_missing", 3937, 0, 0, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BmpOptions o;
    o.xppm = c.xppm;
    o.yppm = c.yppm;
    std::string bmp = dir.Path("d.bmp"), jpg = dir.Path("d.jpg"), back = dir.Path("d2.bmp");
    WriteFile(bmp, MakeBmp(p, o));
    ASSERT_EQ(jpeg.Bmp2Jpeg(bmp.c_str(), jpg.c_str()), 1);
    JpegInfo info = InspectJpeg(ReadFile(jpg));
    EXPECT_EQ(info.density_unit, c.unit);
    EXPECT_EQ(info.xdensity, c.xd);
    EXPECT_EQ(info.ydensity, c.yd);
    ASSERT_EQ(jpeg.Jpeg2Bmp(jpg.c_str(), back.c_str()), 1);
    BmpFile b = ParseBmp(ReadFile(back));
    EXPECT_EQ(b.xppm, c.back_x);
    EXPECT_EQ(b.yppm, c.back_y);
  }
  // Dots per inch in the JPEG are not carried over.
  std::string jpg = dir.Path("inch.jpg"), bmp = dir.Path("inch.bmp");
  JpegMake inch;
  // Unit 1 is dots per inch. The BMP's density stays 0 although the JPEG states 300.
  inch.density_unit = 1;
  inch.xdensity = inch.ydensity = 300;
  WriteFile(jpg, MakeJpeg(p, inch));
  ASSERT_EQ(jpeg.Jpeg2Bmp(jpg.c_str(), bmp.c_str()), 1);
  EXPECT_EQ(ParseBmp(ReadFile(bmp)).xppm, 0);
}

TEST_F(JpegFileTest, ReadHeaderAnswersOnlyForGrayOrRgbJpegs) {
  std::string empty = dir.Path("empty.jpg"), cmyk = dir.Path("cmyk.jpg"), gray = dir.Path("g.jpg");
  WriteFile(empty, {});
  Picture four = Gradient(10, 6);
  four.components = 4;
  // The gradient holds three bytes per pixel, 180 in all; the resize adds 60 bytes of 0x40 to
  // reach the 240 that four components need.
  four.pixels.resize(10 * 6 * 4, 0x40);
  JpegMake m;
  m.in = JCS_CMYK;
  WriteFile(cmyk, MakeJpeg(four, m));
  WriteFile(gray, MakeJpeg(Gradient(7, 9, 1), {JCS_GRAYSCALE}));

  EXPECT_EQ(jpeg.ReadHeader(empty.c_str()), 0);
  EXPECT_EQ(jpeg.ReadHeader(dir.Path("missing.jpg").c_str()), 0);
  EXPECT_TRUE(script::History().empty()) << "neither reaches the library";

  EXPECT_EQ(jpeg.ReadHeader(gray.c_str()), 1);
  EXPECT_EQ(jpeg.Width(), 7);
  EXPECT_EQ(jpeg.Height(), 9);
  // The answer 0 is about the colour space only, so Width and Height are filled in even so. A
  // caller must go by the return value, not by a non-zero size.
  EXPECT_EQ(jpeg.ReadHeader(cmyk.c_str()), 0);
  EXPECT_EQ(jpeg.Width(), 10) << "the size is read all the same";
  EXPECT_EQ(jpeg.Height(), 6);
  EXPECT_EQ(jpeg.ClearFile(), 1);
  EXPECT_EQ(jpeg.Width(), 0);
  EXPECT_EQ(jpeg.Height(), 0);
  EXPECT_TRUE(script::History().empty());

  // Jpeg2Bmp does not check, and the .bmp writer refuses the colour space.
  std::string out = dir.Path("cmyk.bmp");
  // ReadHeader refuses this file silently, while the conversion gets as far as the writer and
  // raises a message.
  EXPECT_EQ(jpeg.Jpeg2Bmp(cmyk.c_str(), out.c_str()), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Only grayscale or RGB pictures can be written as BMP");
  EXPECT_EQ(script::History()[0].caption, "");
  EXPECT_FALSE(Exists(out));
}

TEST_F(JpegFileTest, FilesThatCannotBeOpenedGiveZeroWithoutMessage) {
  std::string bmp = dir.Path("p.bmp"), jpg = dir.Path("p.jpg");
  WriteFile(bmp, MakeBmp(Gradient(4, 4)));
  // Makes a JPEG that is known to be good, so that in the calls below the path alone can be the
  // reason for failing.
  ASSERT_EQ(jpeg.Bmp2Jpeg(bmp.c_str(), jpg.c_str()), 1);
  // The folders in between do not exist, so the output file cannot be created.
  std::string nowhere = dir.Path("no/such/folder/x");
  EXPECT_EQ(jpeg.Bmp2Jpeg(dir.Path("missing.bmp").c_str(), dir.Path("x.jpg").c_str()), 0);
  EXPECT_EQ(jpeg.Bmp2Jpeg(bmp.c_str(), nowhere.c_str()), 0);
  EXPECT_EQ(jpeg.Jpeg2Bmp(dir.Path("missing.jpg").c_str(), dir.Path("x.bmp").c_str()), 0);
  EXPECT_EQ(jpeg.Jpeg2Bmp(jpg.c_str(), nowhere.c_str()), 0);
  EXPECT_TRUE(script::History().empty());
  EXPECT_FALSE(Exists(dir.Path("x.jpg")));
  EXPECT_FALSE(Exists(dir.Path("x.bmp")));
}

TEST_F(JpegFileTest, RefusedBmpsFailThroughTheErrorManager) {
  Picture p = Gradient(6, 4);
  // Each case starts from a good BMP and changes only what it is about, so the message can be tied
  // to that one change.
  auto with = [&](auto edit) {
    Bytes b = MakeBmp(p);
    edit(b);
    return b;
  };
  // BMP fields are little-endian. The offsets used below are 10 for the pixel data, 14 header
  // size, 18 width, 22 height, 26 planes, 28 bits per pixel, 30 compression and 46 colours used.
  auto put32 = [](Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
  };
  BmpOptions big;
  big.bits = 8;
  big.map.assign(4, 0);
  Bytes map300 = MakeBmp(p, big);
  put32(map300, 46, 300);
  Bytes badIndex = MakeBmp(p, big);
  badIndex.back() = 0;
  // Rows are stored bottom up and 6 indices are padded to 8 bytes, so the last 8 bytes of the file
  // are the top row.
  badIndex[badIndex.size() - 8] = 9;  // top row, first pixel: index 9 of 4
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  } cases[] = {
      {"4_bit", with([&](Bytes& b) { b[28] = 4; }), "Unsupported BMP depth of 4 bits (8 and 24 are read)"},
      {"32_bit", with([&](Bytes& b) { b[28] = 32; }), "Unsupported BMP depth of 32 bits (8 and 24 are read)"},
      {"16_bit", with([&](Bytes& b) { b[28] = 16; }), "Unsupported BMP depth of 16 bits"},
      {"rle8", with([&](Bytes& b) {
         b[28] = 8;
         b[30] = 1;
       }),
       "Compressed BMP files are not supported"},
      {"not_bm", with([&](Bytes& b) { b[0] = 'X'; }), "Not a BMP file - does not start with BM"},
      {"planes_2", with([&](Bytes& b) { b[26] = 2; }), "biPlanes not equal to 1"},
      {"v5_header", with([&](Bytes& b) { b[14] = 124; }), "Unsupported BMP header size 124"},
      {"map_300", map300, "BMP colour map has 300 entries (at most 256)"},
      {"offset_in_headers", with([&](Bytes& b) { put32(b, 10, 20); }), "pixel data offset 20 lies inside the headers"},
      {"rows_truncated", with([&](Bytes& b) { b.resize(b.size() - 5); }), "Premature end of input file"},
      {"header_truncated", with([&](Bytes& b) { b.resize(30); }), "Premature end of input file"},
      {"hostile_size", with([&](Bytes& b) {
         // The largest signed 32-bit value for both sides: multiplying these in 32 bits would
         // overflow, so the size has to be refused before any buffer is worked out from it.
         put32(b, 18, 0x7FFFFFFF);
         put32(b, 22, 0x7FFFFFFF);
       }),
       "Invalid BMP picture size 2147483647 x 2147483647"},
      {"negative_height", with([&](Bytes& b) { put32(b, 22, uint32_t(-4)); }), "Invalid BMP picture size 6 x -4"},
      {"zero_width", with([&](Bytes& b) { put32(b, 18, 0); }), "Invalid BMP picture size 0 x 4"},
      {"too_big_for_memory", with([&](Bytes& b) {
         // Each side is plausible alone, but 60000 x 60000 pixels of three bytes come to 10.8 GB.
         put32(b, 18, 60000);
         put32(b, 22, 60000);
       }),
       "Picture of 60000 x 60000 pixels is too large"},
      {"bigger_than_file", with([&](Bytes& b) {
         // 27 MB of pixels would be an acceptable size, so this one is not refused for its
         // dimensions but when the short file runs out.
         put32(b, 18, 3000);
         put32(b, 22, 3000);
       }),
       "Premature end of input file"},
      {"index_outside_map", badIndex, "BMP colour index 9 lies outside the colour map"},
  };
  std::string jpg = dir.Path("out.jpg");
  // Stands for a file the user already has at the output path; a refused conversion must leave
  // these four bytes in place.
  Bytes earlier = {'k', 'e', 'e', 'p'};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    script::Reset();
    std::string bmp = dir.Path("bad.bmp");
    WriteFile(bmp, c.file);
    WriteFile(jpg, earlier);
    EXPECT_EQ(jpeg.Bmp2Jpeg(bmp.c_str(), jpg.c_str()), 0);
    // A fatal failure inside a helper returns only from the helper. The wrapper ends this test
    // too, instead of going on with the next case.
    ASSERT_NO_FATAL_FAILURE(ExpectRefused(c.message, jpg, earlier, dir));
  }
}

TEST_F(JpegFileTest, DamagedJpegsFailCleanly) {
  Picture p = Gradient(64, 48);
  Bytes good = MakeJpeg(p);
  JpegMake prog;
  prog.progressive = true;
  Bytes progressive = MakeJpeg(p, prog);
  auto cut = [](Bytes b, size_t n) {
    b.resize(n);
    return b;
  };
  // Writes a new size into the frame header. From the marker's 0xFF come two marker bytes, two of
  // length and one of precision, then height at 5 and width at 7, high byte first: 60000 is 0xEA,
  // 0x60.
  auto sized = [](Bytes b, uint8_t sof, int w, int h) {
    size_t at = FindMarker(b, sof);
    EXPECT_NE(at, std::string::npos);
    b[at + 5] = uint8_t(h >> 8);
    b[at + 6] = uint8_t(h);
    b[at + 7] = uint8_t(w >> 8);
    b[at + 8] = uint8_t(w);
    return b;
  };
  // Start of the scan data. Cutting after it leaves a readable header, cutting before it does not,
  // and the expected ReadHeader results differ accordingly.
  size_t sos = FindMarker(good, 0xDA);
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
    int header;  // what ReadHeader gives
  } cases[] = {
      {"truncated_in_data", cut(good, sos + (good.size() - sos) / 2), "Premature end of JPEG file", 1},
      {"truncated_progressive", cut(progressive, FindMarker(progressive, 0xDA) + 200), "Premature end of JPEG file", 1},
      {"truncated_in_header", cut(good, sos - 10), "Premature end of JPEG file", 0},
      {"two_bytes", cut(good, 2), "Premature end of JPEG file", 0},
      {"not_jpeg", Bytes(100, 0x42), "Not a JPEG file: starts with 0x42 0x42", 0},
      {"beyond_library_limit", sized(good, 0xC0, 65535, 65535), "Maximum supported image dimension is 65500 pixels", 0},
      {"hostile_baseline", sized(good, 0xC0, 60000, 60000),
       "Picture of 60000 x 60000 pixels is more than its file can hold", 0},
      {"hostile_progressive", sized(progressive, 0xC2, 60000, 60000),
       "Picture of 60000 x 60000 pixels is more than its file can hold", 0},
      {"zero_height", sized(good, 0xC0, 64, 0), "Empty JPEG image", 0},
  };
  std::string bmp = dir.Path("out.bmp");
  Bytes earlier = {'k', 'e', 'e', 'p'};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string jpg = dir.Path("bad.jpg");
    WriteFile(jpg, c.file);
    WriteFile(bmp, earlier);
    script::Reset();
    EXPECT_EQ(jpeg.Jpeg2Bmp(jpg.c_str(), bmp.c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectRefused(c.message, bmp, earlier, dir));

    // Emptied again so that the message of the failed conversion is not counted as one from
    // ReadHeader.
    script::Reset();
    EXPECT_EQ(jpeg.ReadHeader(jpg.c_str()), c.header);
    // A refused header raises exactly one message. A header that reads well raises none, even when
    // the data behind it is cut off.
    EXPECT_EQ(Messages().size(), c.header ? 0u : 1u);
  }
}

TEST_F(JpegFileTest, APictureIsBoundByItsFileItsScansAndTheSizeItIsShownAt) {
  const std::string corpus = std::string(TEKUMA_SOURCE_DIR) + "/core/classlib/tests/corpus/jpeg/";
  std::string bmp = dir.Path("out.bmp");
  Bytes earlier = {'k', 'e', 'e', 'p'};
  // 706 bytes of empty progressive scans declaring 55,308 x 7,423 pixels
  // (410 million, 1.2 GB as a bitmap): refused at its header.
  std::string huge = dir.Path("huge.jpg");
  WriteFile(huge, ReadFile(corpus + "huge-empty-scans.jpg"));
  WriteFile(bmp, earlier);
  EXPECT_EQ(jpeg.Jpeg2Bmp(huge.c_str(), bmp.c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(ExpectRefused("Picture of 55308 x 7423 pixels is more than its file can hold", bmp, earlier, dir));
  script::Reset();
  EXPECT_EQ(jpeg.ReadHeader(huge.c_str()), 0);
  std::remove(huge.c_str());

  // 150 scans of an 8 x 8 picture: the decoder stops at the hundredth.
  std::string many = dir.Path("many.jpg");
  WriteFile(many, ReadFile(corpus + "many-scans.jpg"));
  script::Reset();
  EXPECT_EQ(jpeg.Jpeg2Bmp(many.c_str(), bmp.c_str()), 0);
  ASSERT_FALSE(Messages().empty());
  // Only the last message is compared, since others may come before the one that ends the
  // decoding.
  EXPECT_EQ(Messages().back(), "More than 100 scans in the file");
  EXPECT_EQ(ReadFile(bmp), earlier);
  std::remove(many.c_str());

  // A real picture longer than a drawing shows is written at the library's
  // reduced sizes, its density following so that it covers the same paper.
  struct Case {
    int width, height, shownWidth, shownHeight;
  } cases[] = {{8192, 16, 8192, 16}, {9000, 16, 4500, 8}, {40, 20000, 10, 5000}, {65000, 16, 8125, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    JpegMake m;
    m.in = JCS_GRAYSCALE;
    m.density_unit = 2;
    m.xdensity = m.ydensity = 80;
    std::string jpg = dir.Path("long.jpg");
    WriteFile(jpg, MakeJpeg(Gradient(c.width, c.height, 1), m));
    script::Reset();
    ASSERT_EQ(jpeg.Jpeg2Bmp(jpg.c_str(), bmp.c_str()), 1);
    BmpFile b = ParseBmp(ReadFile(bmp));
    EXPECT_EQ(b.width, c.shownWidth);
    EXPECT_EQ(b.height, c.shownHeight);
    // 80 dots per centimetre are 8000 per metre, and they shrink with the picture: at half size
    // 8000 * 4500 / 9000 = 4000, so the printed width stays the same.
    EXPECT_EQ(b.xppm, 8000 * c.shownWidth / c.width);
    EXPECT_EQ(jpeg.ReadHeader(jpg.c_str()), 1);
    EXPECT_EQ(jpeg.Width(), c.width);  // the picture's own size
    std::remove(jpg.c_str());
  }
}

TEST_F(JpegFileTest, MissingEndMarkerOnlyWarns) {
  Picture p = Gradient(40, 24);
  Bytes whole = MakeJpeg(p);
  std::string full = dir.Path("full.jpg"), noend = dir.Path("noend.jpg"), bmp = dir.Path("noend.bmp");
  WriteFile(full, whole);
  whole.resize(whole.size() - 2);  // drop EOI
  WriteFile(noend, whole);
  ASSERT_EQ(jpeg.Jpeg2Bmp(noend.c_str(), bmp.c_str()), 1);
  ASSERT_EQ(Messages().size(), 1u) << "the first warning is shown";
  EXPECT_EQ(Messages()[0], "Premature end of JPEG file");
  // Only the end marker is gone and the picture data is complete, so the pixels must equal those
  // of the undamaged file.
  EXPECT_EQ(Compare(ParseBmp(ReadFile(bmp)).picture, Djpeg(full)).max, 0);
}

TEST_F(JpegFileTest, OutputKeepsModeAndReplacesEarlierFile) {
  std::string bmp = dir.Path("m.bmp"), jpg = dir.Path("m.jpg");
  WriteFile(bmp, MakeBmp(Gradient(5, 5)));
  WriteFile(jpg, {'o', 'l', 'd'});
  // A mode that differs from the usual default, so that an output file created afresh without
  // taking over the old permissions would show.
  chmod(jpg.c_str(), 0640);
  ASSERT_EQ(jpeg.Bmp2Jpeg(bmp.c_str(), jpg.c_str()), 1);
  struct stat st;
  ASSERT_EQ(stat(jpg.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(InspectJpeg(ReadFile(jpg)).ok);
  // Just the BMP and the JPEG: no temporary file may stay behind in the folder.
  EXPECT_EQ(dir.List().size(), 2u);
}

TEST_F(JpegFileTest, WindowsPathsOpenFilesWithoutRegardToCase) {
  std::string bmp = dir.Path("shot.bmp"), jpg = dir.Path("shot.jpg");
  WriteFile(bmp, MakeBmp(Gradient(6, 6)));
  // The output must already exist in lower case. The upper-case path has to find this file;
  // creating SHOT.JPG beside it would make three files and fail the count at the end.
  WriteFile(jpg, {'o', 'l', 'd'});
  // Recorded paths are upper-cased Windows texts.
  std::string winBmp = winpath::ToWindows(dir.Path("SHOT.BMP"));
  std::string winJpg = winpath::ToWindows(dir.Path("SHOT.JPG"));
  // A search from the end that may start only at position 0, in other words a test that the text
  // begins with the drive.
  ASSERT_EQ(winBmp.rfind("C:\\", 0), 0u) << winBmp;
  ASSERT_EQ(jpeg.Bmp2Jpeg(winBmp.c_str(), winJpg.c_str()), 1);
  EXPECT_TRUE(InspectJpeg(ReadFile(jpg)).ok) << "the existing file was replaced";
  EXPECT_EQ(jpeg.ReadHeader(winJpg.c_str()), 1);
  EXPECT_EQ(dir.List().size(), 2u);
}

TEST_F(JpegFileTest, OutputThroughALinkWritesTheLinkedFile) {
  std::string bmp = dir.Path("l.bmp"), real = dir.Path("real.jpg"), link = dir.Path("link.jpg");
  WriteFile(bmp, MakeBmp(Gradient(5, 3)));
  WriteFile(real, {'o', 'l', 'd'});
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_EQ(jpeg.Bmp2Jpeg(bmp.c_str(), link.c_str()), 1);
  struct stat st;
  // lstat looks at the link itself where stat would follow it. Putting a new file in the link's
  // place would leave an ordinary file here and the old bytes in real.jpg.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(InspectJpeg(ReadFile(real)).ok);
}
