// Damaged variants of good .bmp, Targa and JPEG files (bytes changed, header
// fields set to extremes, files cut short), a fixed set from a fixed seed:
// every conversion either succeeds with a well-formed file or fails with a
// message and leaves nothing behind. Run under the sanitizers, this is where
// reads past a buffer or oversized allocations would show.
#include <random>

#include "core/classlib/jpegfile.h"
#include "core/classlib/targafile.h"
#include "core/classlib/tests/imagefiles.h"

using namespace imgtest;

namespace {

enum class Kind { kBmp, kTga, kJpeg };

struct Seed {
  const char* name;
  Kind kind;
  Bytes file;
  size_t header;  // bytes of header worth aiming at
};

Bytes TgaFile(const Picture& p, uint8_t type, uint8_t bits, bool top) {
  // Uncompressed or run-length (runs of two) true colour, grey or mapped.
  int kind = type > 8 ? type - 8 : type;
  Bytes out = {0,
               uint8_t(kind == 1),
               type,
               0,
               0,
               uint8_t(kind == 1 ? 4 : 0),
               0,
               uint8_t(kind == 1 ? 24 : 0),
               0,
               0,
               0,
               0,
               uint8_t(p.width),
               0,
               uint8_t(p.height),
               0,
               bits,
               uint8_t(top ? 0x20 : 0)};
  if (kind == 1)
    for (int i = 0; i < 12; i++) out.push_back(uint8_t(i * 20));
  int ps = bits == 15 ? 2 : bits / 8;
  for (int i = 0; i < p.width * p.height; i += (type > 8 ? 2 : 1)) {
    if (type > 8) out.push_back(0x81);
    for (int b = 0; b < ps; b++) out.push_back(kind == 1 ? uint8_t(i % 4) : uint8_t(i * 13 + b * 7));
  }
  return out;
}

std::vector<Seed> Seeds() {
  Picture colour = Gradient(20, 12);
  Picture gray = Gradient(20, 12, 1);
  BmpOptions pal;
  pal.bits = 8;
  pal.map = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  Picture idx = colour;
  for (size_t i = 0; i < idx.pixels.size(); i++) idx.pixels[i] %= 4;
  JpegMake prog;
  prog.progressive = true;
  return {
      {"bmp24", Kind::kBmp, MakeBmp(colour), 54},
      {"bmp8", Kind::kBmp, MakeBmp(idx, pal), 70},
      {"tga_mapped", Kind::kTga, TgaFile(colour, 1, 8, false), 30},
      {"tga16", Kind::kTga, TgaFile(colour, 2, 16, true), 18},
      {"tga24", Kind::kTga, TgaFile(colour, 2, 24, false), 18},
      {"tga32", Kind::kTga, TgaFile(colour, 2, 32, true), 18},
      {"tga_gray", Kind::kTga, TgaFile(gray, 3, 8, false), 18},
      {"tga_rle_mapped", Kind::kTga, TgaFile(colour, 9, 8, true), 30},
      {"tga_rle24", Kind::kTga, TgaFile(colour, 10, 24, false), 18},
      {"tga_rle_gray", Kind::kTga, TgaFile(gray, 11, 8, true), 18},
      {"jpeg", Kind::kJpeg, MakeJpeg(colour), 400},
      {"jpeg_gray", Kind::kJpeg, MakeJpeg(gray, {JCS_GRAYSCALE}), 300},
      {"jpeg_progressive", Kind::kJpeg, MakeJpeg(colour, prog), 400},
  };
}

Bytes Damage(const Bytes& good, size_t header, std::mt19937& rng) {
  Bytes b = good;
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  switch (pick(4)) {
    case 0:  // a few bytes anywhere
      for (size_t n = 1 + pick(4); n-- > 0;) b[pick(b.size())] = uint8_t(pick(256));
      break;
    case 1:  // header bytes set to extremes
      for (size_t n = 1 + pick(3); n-- > 0;) b[pick(std::min(header, b.size()))] = pick(2) ? 0xFF : 0x00;
      break;
    case 2:  // cut short
      b.resize(pick(b.size()));
      break;
    default:  // a header byte changed and the file cut
      b[pick(std::min(header, b.size()))] ^= uint8_t(1 + pick(255));
      b.resize(b.size() - pick(b.size() / 2 + 1));
      break;
  }
  return b;
}

}  // namespace

TEST(ImageFuzzTest, DamagedFilesConvertOrFailCleanly) {
  Scratch dir;
  C_JPEGFILE jpeg;
  C_TARGAFILE tga;
  std::mt19937 rng(20261216);
  std::string in = dir.Path("in"), out = dir.Path("out");
  int failures = 0, successes = 0;
  for (const Seed& seed : Seeds()) {
    for (int round = 0; round < 25; round++) {
      SCOPED_TRACE(std::string(seed.name) + " round " + std::to_string(round));
      WriteFile(in, Damage(seed.file, seed.header, rng));
      script::Reset();
      bool ok;
      switch (seed.kind) {
        case Kind::kBmp:
          ok = jpeg.Bmp2Jpeg(in.c_str(), out.c_str()) == 1;
          if (ok) {
            EXPECT_TRUE(InspectJpeg(ReadFile(out)).ok);
          }
          break;
        case Kind::kTga:
          tga.ReadHeader(in.c_str());
          ok = tga.Targa2Jpeg(in.c_str(), out.c_str()) == 0;
          if (ok) {
            EXPECT_TRUE(InspectJpeg(ReadFile(out)).ok);
          }
          break;
        default:
          jpeg.ReadHeader(in.c_str());
          ok = jpeg.Jpeg2Bmp(in.c_str(), out.c_str()) == 1;
          if (ok) {
            EXPECT_TRUE(ParseBmp(ReadFile(out)).ok);
          }
          if (ok) {
            ASSERT_EQ(tga.Jpeg2Targa(in.c_str(), out.c_str()), 1);
            Bytes t = ReadFile(out);
            ASSERT_GE(t.size(), 18u);
            EXPECT_EQ(t.size(), 18u + size_t(t[12] | t[13] << 8) * (t[14] | t[15] << 8) * (t[16] / 8));
          }
          break;
      }
      if (!ok) {
        EXPECT_FALSE(Exists(out)) << "a failed conversion leaves no file";
        EXPECT_GE(script::History().size(), 1u) << "and says why";
        failures++;
      } else {
        successes++;
      }
      std::remove(out.c_str());
      EXPECT_EQ(dir.List().size(), 1u);
    }
  }
  // The damage is varied enough to exercise both outcomes.
  EXPECT_GT(failures, 60);
  EXPECT_GT(successes, 15);
}
