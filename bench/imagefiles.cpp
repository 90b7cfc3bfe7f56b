// Conversions of a 3000 x 2000 photograph-like picture between .bmp, Targa
// and JPEG (quality 95), and reading a Targa header.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/classlib/jpegfile.h"
#include "core/classlib/targafile.h"
#include "platform/base/bytes.h"

namespace {

// Input pictures are synthesised on first use and kept as files in a temporary folder, each path
// cached in a function-local static so that later calls only return it. The JPEG input is
// converted from the bitmap, so asking for it first creates the bitmap and the folder. Each
// benchmark therefore requests its input once before its loop; otherwise the first iteration would
// include generating it. The conversions report pixels per second and overwrite one output file on
// every iteration.
constexpr int kWidth = 3000, kHeight = 2000;

std::string Folder() {
  static std::string dir = [] {
    // mkdtemp replaces the X's in place, so it needs a writable string, and the folder name is
    // unique to the run.
    std::string t = "/tmp/tekuma-bench-" + std::to_string(getuid()) + ".XXXXXX";
    return std::string(mkdtemp(&t[0]));
  }();
  return dir;
}

uint8_t Sample(int x, int y, int c) {
  // Three gradients of different slope, one per channel, plus a ripple of 0 to 15, wrapped to a
  // byte. For x = 5, y = 3 the ripple is 6, so channel 0 gives 5 + 9 + 6 = 20 and channel 2 gives
  // 15 + 3 + 6 = 24.
  return static_cast<uint8_t>((x * (c + 1) + y * (3 - c) + ((x ^ y) & 15)) & 0xFF);
}

void Write(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

const std::string& Bmp() {
  static std::string path = [] {
    std::vector<uint8_t> out;
    bytes::Writer w(out);
    // Bitmap rows are padded to a multiple of 4 bytes. At this width 9000 already is one, so the
    // padding is empty, but another width may need it.
    uint32_t row = (kWidth * 3 + 3) & ~3u;
    w.U8('B');
    w.U8('M');
    w.U32(54 + row * kHeight);
    w.U32(0);
    // The pixels start after a 14-byte file header and a 40-byte info header.
    w.U32(54);
    w.U32(40);
    w.I32(kWidth);
    w.I32(kHeight);
    w.U16(1);
    w.U16(24);
    // The rest of the info header; a zero compression field means plain RGB.
    w.Zeros(24);
    // A positive height means the bottom row is stored first, and each pixel is stored blue,
    // green, red.
    for (int y = kHeight - 1; y >= 0; y--) {
      for (int x = 0; x < kWidth; x++)
        for (int c = 2; c >= 0; c--) w.U8(Sample(x, y, c));
      w.Zeros(row - kWidth * 3);
    }
    std::string p = Folder() + "/in.bmp";
    Write(p, out);
    return p;
  }();
  return path;
}

const std::string& RleTga() {
  static std::string path = [] {
    // The 18-byte Targa header: type 10 is run-length encoded true colour, and width and height
    // are little-endian, so 3000 becomes 0xB8, 0x0B.
    std::vector<uint8_t> out = {0,
                                0,
                                10,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                uint8_t(kWidth),
                                uint8_t(kWidth >> 8),
                                uint8_t(kHeight),
                                uint8_t(kHeight >> 8),
                                24,
                                0};
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x += 4) {  // runs of 4
        // The high bit marks a run and the low seven bits hold its length less one, so 0x83
        // repeats the next pixel 4 times. The width must be a multiple of 4, or the last run would
        // spill past the row.
        out.push_back(0x83);
        for (int c = 2; c >= 0; c--) out.push_back(Sample(x, y, c));
      }
    std::string p = Folder() + "/in.tga";
    Write(p, out);
    return p;
  }();
  return path;
}

const std::string& Jpeg() {
  static std::string path = [] {
    std::string p = Folder() + "/in.jpg";
    C_JPEGFILE j;
    j.Bmp2Jpeg(Bmp().c_str(), p.c_str());
    return p;
  }();
  return path;
}

void BM_Bmp2Jpeg(benchmark::State& state) {
  Bmp();  // the input is made before timing
  C_JPEGFILE j;
  std::string out = Folder() + "/out.jpg";
  for (auto _ : state) benchmark::DoNotOptimize(j.Bmp2Jpeg(Bmp().c_str(), out.c_str()));
  // The 64-bit iteration count comes first so that the whole product is 64-bit; at 6,000,000
  // pixels a pass, an int would overflow after 357 iterations.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Bmp2Jpeg)->Unit(benchmark::kMillisecond);

void BM_Jpeg2Bmp(benchmark::State& state) {
  Jpeg();  // the input is made before timing
  C_JPEGFILE j;
  std::string out = Folder() + "/out.bmp";
  for (auto _ : state) benchmark::DoNotOptimize(j.Jpeg2Bmp(Jpeg().c_str(), out.c_str()));
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Jpeg2Bmp)->Unit(benchmark::kMillisecond);

void BM_Jpeg2Targa(benchmark::State& state) {
  Jpeg();  // the input is made before timing
  C_TARGAFILE t;
  std::string out = Folder() + "/out.tga";
  for (auto _ : state) benchmark::DoNotOptimize(t.Jpeg2Targa(Jpeg().c_str(), out.c_str()));
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Jpeg2Targa)->Unit(benchmark::kMillisecond);

void BM_RleTarga2Jpeg(benchmark::State& state) {
  RleTga();  // the input is made before timing
  C_TARGAFILE t;
  std::string out = Folder() + "/out2.jpg";
  for (auto _ : state) benchmark::DoNotOptimize(t.Targa2Jpeg(RleTga().c_str(), out.c_str()));
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_RleTarga2Jpeg)->Unit(benchmark::kMillisecond);

void BM_TargaReadHeader(benchmark::State& state) {
  RleTga();  // the input is made before timing
  C_TARGAFILE t;
  for (auto _ : state) benchmark::DoNotOptimize(t.ReadHeader(RleTga().c_str()));
}
BENCHMARK(BM_TargaReadHeader);

}  // namespace

BENCHMARK_MAIN();
