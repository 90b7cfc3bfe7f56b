/*
 * Tests C_TARGAFILE in both directions, Targa to JPEG and JPEG to Targa, together with the reader
 * it shares with other code through jpegio::InitReadTarga. Pictures are computed, MakeTga encodes
 * them in a chosen Targa form, and the result is compared with the source picture sample by
 * sample. Damaged inputs are made by editing the bytes of good files, and must give a message and
 * no new output. The two conversions report differently: Targa2Jpeg gives 0 for success and -1 for
 * failure, Jpeg2Targa gives 1 and 0.
 */
#include "core/classlib/targafile.h"

#include <map>
#include <type_traits>

#include "core/classlib/tests/imagefiles.h"

using namespace imgtest;

static_assert(!std::is_copy_constructible<C_TARGAFILE>::value && !std::is_copy_assignable<C_TARGAFILE>::value,
              "a copy would share the library objects");

namespace {

// The script history is cleared on both sides of a test, so messages counted in one cannot come
// from another.
class TargaFileTest : public ::testing::Test {
 protected:
  void SetUp() override { script::Reset(); }
  void TearDown() override { script::Reset(); }
  Scratch dir;
  C_TARGAFILE tga;
};

// 5-bit channel value as the reader expands it.
uint8_t Expand5(int v) { return static_cast<uint8_t>((v * 255 + 15) / 31); }

// A smooth picture whose every sample is an expanded 5-bit value, so that
// 16-bit files hold it exactly and a colour map holds all its colours.
Picture FiveBitPicture(int w, int h, int components) {
  Picture p;
  p.width = w;
  p.height = h;
  p.components = components;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Every channel follows from v, which lies in 0 to 31, so a picture has at most 32 colours
      // and a map index fits in one byte.
      int v = std::min(31, 2 * x + y / 2);
      p.pixels.push_back(Expand5(v));
      if (components == 3) {
        p.pixels.push_back(Expand5(std::min(31, v + 1)));
        p.pixels.push_back(Expand5(std::max(0, v - 2)));
      }
    }
  // A run across a row end, for the run-length forms.
  for (int x = w - 3; x < w; x++)
    for (int c = 0; c < components; c++) p.pixels[(size_t(1) * w + x) * components + c] = p.pixels[c];
  // With w = 16, pixels 29 to 31 and 32 to 34 now equal pixel 0, a run of six across the row end
  // in top-down order. Bottom-up order stores row 2 before row 1, so there the two halves lie
  // apart. The picture must be at least 3 wide and 3 high.
  for (int x = 0; x < 3; x++)
    for (int c = 0; c < components; c++) p.pixels[(size_t(2) * w + x) * components + c] = p.pixels[c];
  return p;
}

// Types 9, 10 and 11 are the run-length forms of 1, 2 and 3. id_length is written as one byte, so
// it must stay within 255.
struct TgaForm {
  const char* name;
  int type;  // 1, 2, 3, 9, 10, 11
  int bits;  // stored bits per pixel (15 written as 15)
  bool top_down;
  int id_length = 0;
  bool unused_map = false;  // a colour map beside true-colour pixels
};

// Undoes the expansion exactly for all 32 levels: level 1 is expanded to 8, and (8 * 31 + 127) /
// 255 = 1. This is what allows the tests to demand a difference of 0.
int Five(uint8_t c) { return (c * 31 + 127) / 255; }

// A Targa file of the picture in the given form, written field by field.
Bytes MakeTga(const Picture& p, const TgaForm& f) {
  // Folds the run-length types onto their plain ones, for example 10 to 2, so pixels are encoded
  // once and only the packing differs.
  int kind = f.type > 8 ? f.type - 8 : f.type;
  bool rle = f.type > 8;
  std::vector<Bytes> colours;  // colour map, by first appearance
  std::map<Bytes, int> index;
  std::vector<Bytes> stored;  // each pixel as stored, in file order
  for (int row = 0; row < p.height; row++) {
    // The picture is held top-down. For a bottom-up file the last row is stored first: with 8
    // rows, file row 0 is picture row 7.
    int y = f.top_down ? row : p.height - 1 - row;
    for (int x = 0; x < p.width; x++) {
      const uint8_t* px = p.At(x, y);
      Bytes s;
      if (kind == 3) {
        s = {px[0]};
      } else if (kind == 1) {
        // The key takes three samples, so a mapped form needs a three-component picture.
        Bytes key(px, px + 3);
        if (!index.count(key)) {
          index[key] = static_cast<int>(colours.size());
          colours.push_back(key);
        }
        // One byte per index, which limits the picture to 256 colours.
        s = {static_cast<uint8_t>(index[key])};
      } else if (f.bits == 24) {
        s = {px[2], px[1], px[0]};
      } else if (f.bits == 32) {
        s = {px[2], px[1], px[0], 0x5A};  // the fourth byte is ignored
      } else {
        // Red goes to bits 10 to 14, green to 5 to 9 and blue to 0 to 4. The word is then stored
        // low byte first.
        unsigned v = 0x8000 | Five(px[0]) << 10 | Five(px[1]) << 5 | Five(px[2]);  // bit 15 ignored
        s = {uint8_t(v), uint8_t(v >> 8)};
      }
      stored.push_back(s);
    }
  }
  Bytes out;
  bytes::Writer w(out);
  bool has_map = kind == 1 || f.unused_map;
  w.U8(static_cast<uint8_t>(f.id_length));
  w.U8(has_map ? 1 : 0);
  w.U8(static_cast<uint8_t>(f.type));
  w.U16(0);
  // Map length in entries. A mapped picture has one entry for each colour found, while the unused
  // map claims 3 entries of 16 bits, matched by the 6 zero bytes written further down.
  w.U16(kind == 1 ? static_cast<uint16_t>(colours.size()) : f.unused_map ? 3 : 0);
  w.U8(has_map ? (kind == 1 ? 24 : 16) : 0);
  w.U16(0);
  w.U16(0);
  w.U16(static_cast<uint16_t>(p.width));
  w.U16(static_cast<uint16_t>(p.height));
  w.U8(static_cast<uint8_t>(f.bits));
  // 0x20 marks a top-down file; without it the first stored row is the bottom one. The 8 announces
  // the extra bits of a 32-bit pixel.
  w.U8(static_cast<uint8_t>((f.top_down ? 0x20 : 0) | (f.bits == 32 ? 8 : 0)));
  // The id text stands between the 18-byte header and the colour map, so a reader that ignores its
  // length takes everything after it from the wrong place.
  for (int i = 0; i < f.id_length; i++) w.U8(static_cast<uint8_t>('a' + i % 26));
  if (kind == 1)
    for (const Bytes& c : colours) {
      w.U8(c[2]);
      w.U8(c[1]);
      w.U8(c[0]);
    }
  if (f.unused_map) w.Zeros(3 * 2);
  if (!rle) {
    for (const Bytes& s : stored) w.Bytes(s.data(), s.size());
    return out;
  }
  // Run packets for repeats, raw packets otherwise; packets run on across rows.
  for (size_t i = 0; i < stored.size();) {
    // Length of the run starting at pixel i, held to the 128 that a packet can count. The header
    // byte stores one less, so 128 becomes 0xFF.
    size_t run = 1;
    while (i + run < stored.size() && run < 128 && stored[i + run] == stored[i]) run++;
    if (run >= 2) {
      w.U8(static_cast<uint8_t>(0x80 | (run - 1)));
      w.Bytes(stored[i].data(), stored[i].size());
      i += run;
      continue;
    }
    // No run starts at i, so pixel i is raw. The packet grows until it has 128 pixels or the next
    // pixel begins a pair. For A B C C it stops at n = 2, giving a raw packet with header 1 and
    // then a run with header 0x81.
    size_t n = 1;
    while (i + n < stored.size() && n < 128 && !(i + n + 1 < stored.size() && stored[i + n + 1] == stored[i + n])) n++;
    w.U8(static_cast<uint8_t>(n - 1));
    for (size_t k = 0; k < n; k++) w.Bytes(stored[i + k].data(), stored[i + k].size());
    i += n;
  }
  return out;
}

}  // namespace

TEST_F(TargaFileTest, EveryFormOfOnePictureReadsAndConvertsAlike) {
  const int w = 16, h = 8;
  Picture colour = FiveBitPicture(w, h, 3);
  Picture gray = FiveBitPicture(w, h, 1);
  // Non-zero id lengths and the unused map are spread over the forms so that the reader has to
  // skip both before it reaches the pixels.
  const TgaForm forms[] = {
      {"mapped_bottom", 1, 8, false},
      {"mapped_top", 1, 8, true, 7},
      {"true24_bottom", 2, 24, false},
      {"true24_top", 2, 24, true},
      {"true32_bottom", 2, 32, false},
      {"true16_top", 2, 16, true},
      {"true15_bottom", 2, 15, false, 0, true},
      {"gray_bottom", 3, 8, false},
      {"gray_top", 3, 8, true, 3},
      {"rle_mapped_bottom", 9, 8, false},
      {"rle_mapped_top", 9, 8, true},
      {"rle24_bottom", 10, 24, false},
      {"rle24_top", 10, 24, true, 255},
      {"rle32_top", 10, 32, true},
      {"rle16_bottom", 10, 16, false},
      {"rle_gray_bottom", 11, 8, false},
      {"rle_gray_top", 11, 8, true},
  };
  Bytes colourJpeg, grayJpeg;
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    bool isGray = f.type == 3 || f.type == 11;
    const Picture& want = isGray ? gray : colour;
    std::string path = dir.Path(std::string(f.name) + ".tga");
    std::string jpg = dir.Path(std::string(f.name) + ".jpg");
    WriteFile(path, MakeTga(want, f));

    // An exact match is possible because the samples survive the 15 and 16-bit forms unchanged.
    EXPECT_EQ(Compare(ReadThroughSource(path, jpegio::InitReadTarga), want).max, 0);
    ASSERT_EQ(tga.ReadHeader(path.c_str()), 1);
    EXPECT_EQ(tga.Width(), w);
    EXPECT_EQ(tga.Height(), h);

    ASSERT_EQ(tga.Targa2Jpeg(path.c_str(), jpg.c_str()), 0);
    Bytes made = ReadFile(jpg);
    JpegInfo info = InspectJpeg(made);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.components, isGray ? 1 : 3);
    // The luminance table in the JPEG has to equal the one for quality 95, which pins the quality
    // used by the conversion.
    UINT16 q95[64];
    LumaAtQuality(95, q95);
    EXPECT_EQ(std::vector<UINT16>(info.luma, info.luma + 64), std::vector<UINT16>(q95, q95 + 64));
    // The same picture makes the same JPEG whatever form it came in.
    Bytes& first = isGray ? grayJpeg : colourJpeg;
    // The first grey and the first colour file set the reference and are compared with the picture
    // under a tolerance, since JPEG is lossy. Later forms must match that reference byte for byte.
    if (first.empty()) {
      first = made;
      Difference d = Compare(Djpeg(jpg), want);
      EXPECT_LE(d.max, 24);
      EXPECT_LT(d.mean, 3.0);
    } else {
      EXPECT_EQ(made, first);
    }
  }
  EXPECT_TRUE(script::History().empty());
}

TEST_F(TargaFileTest, SixteenBitPixelsExpandFiveBitChannels) {
  // White, red, green, blue, and one step of each channel; bit 15 is ignored.
  const uint16_t px[] = {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x8421, 0x0000};
  // 0x8421 is bit 15 plus a 1 in each channel, and a channel value of 1 expands to 8.
  const uint8_t want[] = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 8, 8, 8, 0, 0, 0};
  for (int bits : {15, 16}) {
    SCOPED_TRACE(bits);
    // An 18-byte top-down header for 6 x 1 pixels. Only the bit count changes between the two
    // rounds; the pixel bytes are the same.
    Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 1, 0, static_cast<uint8_t>(bits), 0x20};
    for (uint16_t v : px) file.insert(file.end(), {uint8_t(v), uint8_t(v >> 8)});
    std::string path = dir.Path("p16.tga");
    WriteFile(path, file);
    Picture got = ReadThroughSource(path, jpegio::InitReadTarga);
    EXPECT_EQ(got.pixels, Bytes(want, want + sizeof want));
  }
}

TEST_F(TargaFileTest, LongRunAndRawPacketsOfFullLength) {
  // Row 0 one grey (run packets of 128 and the rest), row 1 all different
  // neighbours (raw packets of 128), both origins.
  Picture p;
  p.width = 300;
  p.height = 2;
  p.components = 1;
  p.pixels.assign(300, 77);
  for (int x = 0; x < 300; x++) p.pixels.push_back(static_cast<uint8_t>(x * 7));
  for (bool top : {true, false}) {
    SCOPED_TRACE(top);
    std::string path = dir.Path("runs.tga");
    Bytes file = MakeTga(p, {"runs", 11, 8, top});
    WriteFile(path, file);
    // The grey row takes packets of 128, 128 and 44, 2 bytes each, so 6 bytes. The other row takes
    // three headers and 300 pixels, 303 bytes. With the 18-byte header that makes 327, just under
    // the limit of 328, so shorter packets would fail here.
    EXPECT_LT(file.size(), 18u + 300u + 10u) << "the fixture uses long packets";
    EXPECT_EQ(Compare(ReadThroughSource(path, jpegio::InitReadTarga), p).max, 0);
  }
}

TEST_F(TargaFileTest, JpegToTargaWritesUncompressedTopDownFile) {
  struct Case {
    const char* name;
    Picture picture;
    J_COLOR_SPACE space;
    uint8_t type, bits;
  } cases[] = {
      {"colour", Gradient(13, 7), JCS_RGB, 2, 24},
      {"gray", Gradient(9, 5, 1), JCS_GRAYSCALE, 3, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string jpg = dir.Path("in.jpg"), out = dir.Path("out.tga");
    WriteFile(jpg, MakeJpeg(c.picture, {c.space}));
    tga.ClearFile();
    ASSERT_EQ(tga.Jpeg2Targa(jpg.c_str(), out.c_str()), 1);
    EXPECT_EQ(tga.Width(), c.picture.width);
    EXPECT_EQ(tga.Height(), c.picture.height);
    Bytes file = ReadFile(out);
    const int comps = c.picture.components;
    // Rows are not padded: 13 x 7 in colour is 18 + 273 = 291 bytes, although a row of 39 bytes is
    // no multiple of four.
    ASSERT_EQ(file.size(), 18u + size_t(c.picture.width) * c.picture.height * comps);
    // Sizes are two bytes, low byte first. The high bytes can be fixed at 0 because the pictures
    // are smaller than 256 on each side.
    const uint8_t head[18] = {
        0, 0,      c.type, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(c.picture.width), 0, uint8_t(c.picture.height),
        0, c.bits, 0x20};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), Bytes(head, head + 18));
    // The expected pixels come from decoding the JPEG again, not from the source picture, so JPEG
    // losses do not enter the comparison. Colour samples are then swapped into file order.
    Picture stored = Djpeg(jpg);
    for (size_t i = 0; i < stored.pixels.size(); i += comps)
      if (comps == 3) std::swap(stored.pixels[i], stored.pixels[i + 2]);
    EXPECT_EQ(Bytes(file.begin() + 18, file.end()), stored.pixels) << "rows top-down, blue green red";
    // And it reads back as the same picture.
    EXPECT_EQ(Compare(ReadThroughSource(out, jpegio::InitReadTarga), Djpeg(jpg)).max, 0);
  }
  EXPECT_TRUE(script::History().empty());
}

TEST_F(TargaFileTest, FilesThatCannotBeOpened) {
  std::string src = dir.Path("s.tga");
  WriteFile(src, MakeTga(FiveBitPicture(4, 4, 3), {"t", 2, 24, true}));
  std::string jpg = dir.Path("s.jpg");
  WriteFile(jpg, MakeJpeg(Gradient(4, 4)));
  std::string nowhere = dir.Path("no/such/folder/x");
  EXPECT_EQ(tga.Targa2Jpeg(dir.Path("missing.tga").c_str(), dir.Path("x.jpg").c_str()), -1);
  EXPECT_EQ(tga.Targa2Jpeg(src.c_str(), nowhere.c_str()), -1);
  EXPECT_EQ(tga.Jpeg2Targa(dir.Path("missing.jpg").c_str(), dir.Path("x.tga").c_str()), 0);
  EXPECT_EQ(tga.Jpeg2Targa(jpg.c_str(), nowhere.c_str()), 0);
  EXPECT_EQ(tga.ReadHeader(dir.Path("missing.tga").c_str()), 0);
  std::string empty = dir.Path("empty.tga");
  WriteFile(empty, {});
  EXPECT_EQ(tga.ReadHeader(empty.c_str()), 0);
  EXPECT_TRUE(script::History().empty());
  // The two sources and empty.tga: the failed calls have added nothing to the folder.
  EXPECT_EQ(dir.List().size(), 3u);
}

TEST_F(TargaFileTest, DamagedTargaFilesFailCleanly) {
  Picture p = FiveBitPicture(8, 4, 3);
  Bytes plain = MakeTga(p, {"p", 2, 24, false});
  Bytes rle = MakeTga(p, {"r", 10, 24, true});
  Bytes mapped = MakeTga(p, {"m", 1, 8, true});
  // Takes the file by value, so an edit never reaches plain, rle or mapped and the cases stay
  // independent.
  auto with = [](Bytes b, auto edit) {
    edit(b);
    return b;
  };
  // Width lies at bytes 12 and 13 and height at 14 and 15, low byte first. The pixel data keeps
  // its length, so the header alone lies.
  auto size = [](Bytes b, unsigned w, unsigned h) {
    b[12] = uint8_t(w);
    b[13] = uint8_t(w >> 8);
    b[14] = uint8_t(h);
    b[15] = uint8_t(h >> 8);
    return b;
  };
  // A raw packet that promises all 32 pixels and holds three.
  Bytes shortRle = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 4, 0, 24, 0x20, 31, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // header is 1 where the fault shows only when pixels are decoded, as with a bad index or a short
  // packet. It is 0 where the header, or the file length set against it, already gives the fault
  // away: plain needs 18 + 96 bytes and truncated_pixels has 113. The 60000 x 60000 sizes lie
  // within libjpeg's limit of 65500 a side, so they fail on length instead. Even as runs of 128
  // pixels they would take 28,125,000 packets.
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
    int header;  // what ReadHeader gives
  } cases[] = {
      {"type_5", with(plain, [](Bytes& b) { b[2] = 5; }), "Unsupported Targa image type 5", 0},
      {"type_32", with(plain, [](Bytes& b) { b[2] = 32; }), "Unsupported Targa image type 32", 0},
      {"bits_7", with(plain, [](Bytes& b) { b[16] = 7; }), "Unsupported Targa pixel size of 7 bits for image type 2",
       0},
      {"bits_40", with(plain, [](Bytes& b) { b[16] = 40; }), "pixel size of 40 bits", 0},
      {"true_colour_8bit", with(plain, [](Bytes& b) { b[16] = 8; }), "pixel size of 8 bits for image type 2", 0},
      {"gray_16bit",
       with(plain,
            [](Bytes& b) {
              b[2] = 3;
              b[16] = 16;
            }),
       "pixel size of 16 bits for image type 3", 0},
      {"interlaced", with(plain, [](Bytes& b) { b[17] = 0x40; }), "Interlaced Targa files are not supported", 0},
      {"map_type_2", with(plain, [](Bytes& b) { b[1] = 2; }), "Invalid or unsupported Targa colour map", 0},
      {"mapped_without_map", with(mapped, [](Bytes& b) { b[1] = 0; }), "Invalid or unsupported Targa colour map", 0},
      {"map_not_at_0", with(mapped, [](Bytes& b) { b[3] = 1; }), "Invalid or unsupported Targa colour map", 0},
      {"map_16bit_entries", with(mapped, [](Bytes& b) { b[7] = 16; }), "Invalid or unsupported Targa colour map", 0},
      {"map_300_entries",
       with(mapped,
            [](Bytes& b) {
              b[5] = 0x2C;
              b[6] = 1;
            }),
       "Invalid or unsupported Targa colour map", 0},
      {"index_outside_map", with(mapped, [](Bytes& b) { b.back() = 200; }),
       "Targa colour index 200 lies outside the colour map", 1},
      {"zero_width", size(plain, 0, 4), "Invalid Targa picture size 0 x 4", 0},
      {"beyond_jpeg_limit", size(plain, 65535, 65535), "Invalid Targa picture size 65535 x 65535", 0},
      {"hostile_size", size(plain, 60000, 60000), "Premature end of input file", 0},
      {"hostile_rle_size", size(rle, 60000, 60000), "Premature end of input file", 0},
      {"truncated_pixels", with(plain, [](Bytes& b) { b.resize(b.size() - 1); }), "Premature end of input file", 0},
      {"truncated_header", with(plain, [](Bytes& b) { b.resize(10); }), "Premature end of input file", 0},
      {"truncated_id",
       with(plain,
            [](Bytes& b) {
              b[0] = 255;
              b.resize(100);
            }),
       "Premature end of input file", 0},
      {"truncated_rle", shortRle, "Premature end of input file", 1},
      {"rle_cut_in_half", with(rle, [](Bytes& b) { b.resize(b.size() / 2); }), "Premature end of input file", 1},
  };
  std::string jpg = dir.Path("out.jpg");
  Bytes earlier = {'k', 'e', 'e', 'p'};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.Path("bad.tga");
    WriteFile(path, c.file);
    // Written anew for each case, so there is an existing output whose bytes can be compared after
    // the refused conversion.
    WriteFile(jpg, earlier);
    script::Reset();
    EXPECT_EQ(tga.Targa2Jpeg(path.c_str(), jpg.c_str()), -1);
    ASSERT_NO_FATAL_FAILURE(ExpectRefused(c.message, jpg, earlier, dir));

    // Clears the message of the conversion, so the count below belongs to ReadHeader alone: one
    // message when it refuses, none when it accepts.
    script::Reset();
    EXPECT_EQ(tga.ReadHeader(path.c_str()), c.header);
    EXPECT_EQ(Messages().size(), c.header ? 0u : 1u);
  }
}

TEST_F(TargaFileTest, TruncatedJpegGivesNoTarga) {
  Bytes good = MakeJpeg(Gradient(48, 32));
  good.resize(good.size() * 2 / 3);
  std::string jpg = dir.Path("cut.jpg"), out = dir.Path("cut.tga");
  WriteFile(jpg, good);
  EXPECT_EQ(tga.Jpeg2Targa(jpg.c_str(), out.c_str()), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Premature end of JPEG file");
  EXPECT_FALSE(Exists(out));
  // Only the JPEG remains, so a conversion that breaks off midway leaves no partial or temporary
  // file.
  EXPECT_EQ(dir.List().size(), 1u);
}

TEST_F(TargaFileTest, AJpegClaimingAHugePictureWritesNothing) {
  // A small file whose frame header claims 31,285 x 26,229 pixels is refused
  // before a row is decoded, as the .bmp conversion refuses it.
  Bytes jpeg = MakeJpeg(Gradient(48, 32));
  // From the marker's 0xFF byte, two bytes of marker, two of length and one of precision come
  // before the height at offset 5 and the width at 7. JPEG stores the high byte first, the reverse
  // of Targa: 26229 is 0x66, 0x75.
  size_t at = FindMarker(jpeg, 0xC0);
  ASSERT_NE(at, std::string::npos);
  const int w = 31285, h = 26229;
  jpeg[at + 5] = uint8_t(h >> 8);
  jpeg[at + 6] = uint8_t(h);
  jpeg[at + 7] = uint8_t(w >> 8);
  jpeg[at + 8] = uint8_t(w);
  std::string jpg = dir.Path("huge.jpg"), out = dir.Path("huge.tga");
  WriteFile(jpg, jpeg);
  EXPECT_EQ(tga.Jpeg2Targa(jpg.c_str(), out.c_str()), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Picture of 31285 x 26229 pixels is more than its file can hold");
  EXPECT_FALSE(Exists(out));
  EXPECT_EQ(dir.List().size(), 1u);
}
