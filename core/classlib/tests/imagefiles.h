// Helpers of the JPEG and Targa tests: pictures, a scratch folder, .bmp and
// Targa files written by hand, JPEG files made and read with libjpeg, and
// the outside decoder (djpeg) that checks what the conversions write.
#pragma once

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/classlib/jpegmodules.h"
#include "platform/base/bytes.h"
#include "platform/user/script.h"

namespace imgtest {

using Bytes = std::vector<uint8_t>;

// A picture top row first: 1 (grey) or 3 (red, green, blue) samples a pixel.
struct Picture {
  int width = 0;
  int height = 0;
  int components = 3;
  Bytes pixels;
  const uint8_t* At(int x, int y) const { return &pixels[(size_t(y) * width + x) * components]; }
};

// Smooth colours with some detail, as a photograph or a scan would be.
inline Picture Gradient(int w, int h, int components = 3) {
  Picture p;
  p.width = w;
  p.height = h;
  p.components = components;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Brightness changes across the picture, tint only slowly, as in a
      // photograph or a scan (JPEG keeps colour at half resolution).
      int l = (w > 1 ? x * 255 / (w - 1) : 128) * 3 / 4 + (h > 1 ? y * 255 / (h - 1) : 128) / 4;
      if (components == 1) {
        p.pixels.push_back(static_cast<uint8_t>(l));
      } else {
        p.pixels.push_back(static_cast<uint8_t>(l));
        p.pixels.push_back(static_cast<uint8_t>(l * 9 / 10 + 12));
        p.pixels.push_back(static_cast<uint8_t>(l * 8 / 10 + 25));
      }
    }
  return p;
}

// Largest difference of any sample, and the mean difference.
struct Difference {
  int max = 0;
  double mean = 0;
};
inline Difference Compare(const Picture& a, const Picture& b) {
  Difference d;
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.components, b.components);
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) {
    d.max = 256;
    return d;
  }
  long total = 0;
  for (size_t i = 0; i < a.pixels.size(); i++) {
    int diff = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    total += diff;
    if (diff > d.max) d.max = diff;
  }
  d.mean = double(total) / a.pixels.size();
  return d;
}

// A scratch folder of the test in the per-user temporary folder.
class Scratch {
 public:
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp/tekuma-" + std::to_string(getuid());
    mkdir(base.c_str(), 0700);
    std::string templ = base + "/imagetest.XXXXXX";
    if (mkdtemp(&templ[0])) dir_ = templ;
  }
  ~Scratch() {
    if (dir_.empty()) return;
    for (const std::string& name : List()) unlink(Path(name).c_str());
    rmdir(dir_.c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Names in the folder, to check that nothing was left behind.
  std::vector<std::string> List() const {
    std::vector<std::string> out;
    DIR* d = opendir(dir_.c_str());
    while (d) {
      dirent* e = readdir(d);
      if (!e) break;
      std::string name = e->d_name;
      if (name != "." && name != "..") out.push_back(name);
    }
    if (d) closedir(d);
    return out;
  }

 private:
  std::string dir_;
};

inline void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}
inline Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
// Offset of a marker's first byte (0xFF) in a JPEG file; npos when none.
inline size_t FindMarker(const Bytes& f, uint8_t code) {
  for (size_t i = 0; i + 1 < f.size(); i++)
    if (f[i] == 0xFF && f[i + 1] == code) return i;
  return std::string::npos;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// ---- .bmp files ----

struct BmpOptions {
  int bits = 24;         // 8: the picture's grey or palette indices through `map`
  uint32_t header = 40;  // 12 (OS/2), 40 or 64
  int32_t xppm = 0, yppm = 0;
  std::vector<uint32_t> map;  // 0x00RRGGBB entries for 8 bits
  uint32_t gap = 0;           // bytes between the colour map and the pixels
};

// A bottom-up .bmp of the picture. With 8 bits, each pixel's first sample is
// its colour index.
inline Bytes MakeBmp(const Picture& p, const BmpOptions& o = {}) {
  Bytes out;
  bytes::Writer w(out);
  bool os2 = o.header == 12;
  uint32_t entry = os2 ? 3 : 4;
  uint32_t entries = o.bits == 8 ? static_cast<uint32_t>(o.map.size()) : 0;
  if (os2 && o.bits == 8) entries = 256;
  uint32_t row = (uint32_t(p.width) * (o.bits / 8) + 3) & ~3u;
  uint32_t offset = 14 + o.header + entries * entry + o.gap;
  w.U8('B');
  w.U8('M');
  w.U32(offset + row * p.height);
  w.U32(0);
  w.U32(offset);
  w.U32(o.header);
  if (os2) {
    w.U16(static_cast<uint16_t>(p.width));
    w.U16(static_cast<uint16_t>(p.height));
    w.U16(1);
    w.U16(static_cast<uint16_t>(o.bits));
  } else {
    w.I32(p.width);
    w.I32(p.height);
    w.U16(1);
    w.U16(static_cast<uint16_t>(o.bits));
    w.U32(0);
    w.U32(row * p.height);
    w.I32(o.xppm);
    w.I32(o.yppm);
    w.U32(o.bits == 8 && !os2 ? entries : 0);
    w.U32(0);
    w.Zeros(o.header - 40);
  }
  for (uint32_t i = 0; i < entries; i++) {
    uint32_t c = i < o.map.size() ? o.map[i] : 0;
    w.U8(c & 0xFF);
    w.U8((c >> 8) & 0xFF);
    w.U8((c >> 16) & 0xFF);
    if (!os2) w.U8(0);
  }
  w.Zeros(o.gap);
  for (int y = p.height - 1; y >= 0; y--) {
    for (int x = 0; x < p.width; x++) {
      const uint8_t* px = p.At(x, y);
      if (o.bits == 8) {
        w.U8(px[0]);
      } else {
        w.U8(px[2]);
        w.U8(px[1]);
        w.U8(px[0]);
      }
    }
    w.Zeros(row - uint32_t(p.width) * (o.bits / 8));
  }
  return out;
}

// What a .bmp writer produced: its headers and its picture (grey for an
// 8-bit file with a grey map, otherwise colour).
struct BmpFile {
  uint32_t file_size = 0, offset = 0, info = 0, compression = 0, image_size = 0, clr_used = 0, clr_important = 0;
  int32_t width = 0, height = 0, xppm = 0, yppm = 0;
  int planes = 0, bits = 0;
  bool gray_map = false;
  Picture picture;
  bool ok = false;
};
inline BmpFile ParseBmp(const Bytes& data) {
  BmpFile b;
  bytes::Reader r(data.data(), data.size());
  if (r.U8() != 'B' || r.U8() != 'M') return b;
  b.file_size = r.U32();
  r.U32();
  b.offset = r.U32();
  b.info = r.U32();
  b.width = r.I32();
  b.height = r.I32();
  b.planes = r.U16();
  b.bits = r.U16();
  b.compression = r.U32();
  b.image_size = r.U32();
  b.xppm = r.I32();
  b.yppm = r.I32();
  b.clr_used = r.U32();
  b.clr_important = r.U32();
  if (!r.Ok() || b.width <= 0 || b.height <= 0 || (b.bits != 8 && b.bits != 24)) return b;
  if (b.bits == 8) {
    b.gray_map = b.clr_used == 256;
    for (uint32_t i = 0; i < 256 && b.gray_map; i++) {
      uint8_t e[4];
      r.Bytes(e, 4);
      b.gray_map = e[0] == i && e[1] == i && e[2] == i && e[3] == 0;
    }
  }
  Picture& p = b.picture;
  p.width = b.width;
  p.height = b.height;
  p.components = b.bits / 8;
  p.pixels.resize(size_t(p.width) * p.height * p.components);
  uint32_t row = (uint32_t(p.width) * p.components + 3) & ~3u;
  for (int y = p.height - 1; y >= 0; y--) {
    Bytes raw(row);
    r.Bytes(raw.data(), row);
    for (int x = 0; x < p.width; x++) {
      uint8_t* px = &p.pixels[(size_t(y) * p.width + x) * p.components];
      if (p.components == 1) {
        px[0] = raw[x];
      } else {
        px[0] = raw[3 * x + 2];
        px[1] = raw[3 * x + 1];
        px[2] = raw[3 * x];
      }
    }
    for (uint32_t i = uint32_t(p.width) * p.components; i < row; i++) EXPECT_EQ(raw[i], 0) << "row padding";
  }
  b.ok = r.Ok() && r.Remaining() == 0;
  return b;
}

// ---- JPEG files made and inspected with libjpeg ----

struct TestJpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
inline void TestErrorExit(j_common_ptr c) { longjmp(reinterpret_cast<TestJpegError*>(c->err)->jump, 1); }

struct JpegMake {
  J_COLOR_SPACE in = JCS_RGB;  // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK samples
  int quality = 90;
  bool progressive = false;
  int density_unit = 0, xdensity = 1, ydensity = 1;
};
// The picture (CMYK: four samples a pixel) as a JPEG file.
inline Bytes MakeJpeg(const Picture& p, const JpegMake& m = {}) {
  jpeg_compress_struct c;
  TestJpegError err;
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = TestErrorExit;
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  Bytes out;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    ADD_FAILURE() << "test JPEG not made";
    return out;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = p.width;
  c.image_height = p.height;
  c.input_components = p.components;
  c.in_color_space = m.in;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, m.quality, TRUE);
  if (m.progressive) jpeg_simple_progression(&c);
  c.density_unit = static_cast<UINT8>(m.density_unit);
  c.X_density = static_cast<UINT16>(m.xdensity);
  c.Y_density = static_cast<UINT16>(m.ydensity);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(p.At(0, c.next_scanline));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  out.assign(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

// What a JPEG file's header says.
struct JpegInfo {
  bool ok = false;
  int width = 0, height = 0, components = 0;
  J_COLOR_SPACE space = JCS_UNKNOWN;
  int density_unit = 0, xdensity = 0, ydensity = 0;
  bool progressive = false;
  UINT16 luma[64] = {};  // luminance quantisation table, natural order
};
inline JpegInfo InspectJpeg(const Bytes& data) {
  JpegInfo info;
  jpeg_decompress_struct d;
  TestJpegError err;
  d.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = TestErrorExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    return info;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data.data(), data.size());
  jpeg_read_header(&d, TRUE);
  info.width = d.image_width;
  info.height = d.image_height;
  info.components = d.num_components;
  info.space = d.jpeg_color_space;
  info.density_unit = d.density_unit;
  info.xdensity = d.X_density;
  info.ydensity = d.Y_density;
  info.progressive = d.progressive_mode;
  if (d.quant_tbl_ptrs[0]) std::memcpy(info.luma, d.quant_tbl_ptrs[0]->quantval, sizeof info.luma);
  info.ok = true;
  jpeg_destroy_decompress(&d);
  return info;
}

// The standard luminance table scaled to a quality, as every libjpeg does.
inline void LumaAtQuality(int quality, UINT16 out[64]) {
  static const unsigned kStd[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
  int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  for (int i = 0; i < 64; i++) {
    long v = (long(kStd[i]) * scale + 50) / 100;
    out[i] = static_cast<UINT16>(v < 1 ? 1 : v > 255 ? 255 : v);
  }
}

// ---- the outside decoder ----

// The file decoded by djpeg (libjpeg-turbo's own program), or an empty
// picture when it refuses it.
inline Picture Djpeg(const std::string& path) {
  Picture p;
  std::string cmd = "djpeg -pnm '" + path + "' 2>/dev/null";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return p;
  Bytes data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  pclose(f);
  // "P5" or "P6", width, height, maximum, one white-space byte, samples.
  if (data.size() < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '6')) return p;
  size_t pos = 2;
  int fields[3] = {};
  for (int& field : fields) {
    while (pos < data.size() && std::isspace(data[pos])) pos++;
    while (pos < data.size() && std::isdigit(data[pos])) field = field * 10 + (data[pos++] - '0');
  }
  pos++;
  p.components = data[1] == '5' ? 1 : 3;
  size_t need = size_t(fields[0]) * fields[1] * p.components;
  if (fields[2] != 255 || data.size() - pos != need) return p;
  p.width = fields[0];
  p.height = fields[1];
  p.pixels.assign(data.begin() + pos, data.end());
  return p;
}

// ---- message boxes ----

inline std::vector<std::string> Messages() {
  std::vector<std::string> out;
  for (const auto& s : script::History()) out.push_back(s.text);
  return out;
}

// A refused conversion: one message box naming the fault, the earlier output
// file as it was, and no temporary file beside the input and the output.
inline void ExpectRefused(const char* message, const std::string& out, const Bytes& earlier, const Scratch& dir) {
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find(message), std::string::npos) << Messages()[0];
  EXPECT_EQ(ReadFile(out), earlier) << "a failed conversion leaves the old file";
  EXPECT_EQ(dir.List().size(), 2u) << "no temporary file is left";
}

// ---- the image modules, driven directly ----

// Everything a compression source hands to the library, top row first,
// or an empty picture (with the message box it showed) when it fails.
inline Picture ReadThroughSource(const std::string& path, jpegio::SourceMaker make) {
  Picture p;
  jpeg_compress_struct c;
  std::memset(&c, 0, sizeof c);
  jpegio::JpegError err;
  c.err = jpegio::InitJpegError(&err);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return p;
  Picture* out = &p;
  auto body = [&] {
    jpeg_create_compress(&c);
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpegio::ImageSource* src = make(&c);
    src->input_file = f;
    src->start_input(&c, src);
    out->width = c.image_width;
    out->height = c.image_height;
    out->components = c.input_components;
    size_t row = size_t(c.image_width) * c.input_components;
    for (JDIMENSION y = 0; y < c.image_height;) {
      JDIMENSION n = src->get_pixel_rows(&c, src);
      for (JDIMENSION i = 0; i < n; i++) out->pixels.insert(out->pixels.end(), src->buffer[i], src->buffer[i] + row);
      y += n;
    }
    src->finish_input(&c, src);
  };
  bool ok = jpegio::Guard(&err, body);
  jpeg_destroy_compress(&c);
  std::fclose(f);
  if (!ok) p = Picture();
  return p;
}

}  // namespace imgtest
