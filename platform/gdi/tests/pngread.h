// Reading a PNG back as 8-bit RGB, for tests that compare a rendering with a
// stored reference picture.
#pragma once

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pngtest {

// Decodes into packed rows of three bytes, top row first, so pixel (x, y) starts at (y * w + x) *
// 3; on false, w, h and rgb may already have changed.
inline bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports an error by jumping back here with a nonzero value, which skips the block and
  // leaves ok false.
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    // Must follow the png_set calls, as it applies them to the row layout that png_read_image then
    // writes.
    png_read_update_info(png, info);
    w = int(png_get_image_width(png, info));
    h = int(png_get_image_height(png, info));
    rgb.assign(size_t(w) * h * 3, 0);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    // The rows point into rgb, so it must not be resized before the read; with w = 5, row 2 starts
    // at byte 30.
    for (int y = 0; y < h; y++) rows[size_t(y)] = &rgb[size_t(y) * w * 3];
    png_read_image(png, rows.data());
    ok = true;
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::fclose(f);
  return ok;
}

}  // namespace pngtest
