/*
 * Wraps the jpegio conversions in an object that owns one libjpeg struct for each direction. For
 * decoding, the methods open and close the input themselves, while CompressFile does both for
 * Bmp2Jpeg. The jpegio results 1, 0 and -1 are narrowed here to 1 or 0.
 */
#include "core/classlib/jpegfile.h"

#include "core/classlib/jpegmodules.h"

C_JPEGFILE::C_JPEGFILE()
    : width(0),
      height(0),
      input(nullptr),
      output(nullptr),
      dinfo(new (std::nothrow) jpeg_decompress_struct()),
      cinfo(new (std::nothrow) jpeg_compress_struct()) {}

// Defined here because unique_ptr needs the complete libjpeg structs to delete them, and the
// header only declares them.
C_JPEGFILE::~C_JPEGFILE() = default;

int C_JPEGFILE::ClearFile() {
  width = 0;
  height = 0;
  return 1;
}

int C_JPEGFILE::ReadHeader(const char* path) {
  if (!dinfo) return 0;
  input = jpegio::OpenInput(path);
  if (!input) return 0;
  int result = 0;
  // An empty file returns 0 without a message and leaves the earlier width and height.
  if (jpegio::FileLength(input) != 0) {
    int w = 0, h = 0;
    bool plain = false;
    if (jpegio::ReadJpegHeader(dinfo.get(), input, &w, &h, &plain) == 1) {
      width = w;
      height = h;
      result = plain ? 1 : 0;
    } else {
      ClearFile();
    }
  }
  std::fclose(input);
  input = nullptr;
  return result;
}

int C_JPEGFILE::Jpeg2Bmp(const char* jpegPath, const char* bmpPath) {
  if (!dinfo) return 0;
  input = jpegio::OpenInput(jpegPath);
  if (!input) return 0;
  int r = jpegio::DecompressFile(dinfo.get(), input, bmpPath, jpegio::InitWriteBmp, &output, nullptr, nullptr, true);
  std::fclose(input);
  input = nullptr;
  return r == 1 ? 1 : 0;
}

int C_JPEGFILE::Bmp2Jpeg(const char* bmpPath, const char* jpegPath) {
  if (!cinfo) return 0;
  int r = jpegio::CompressFile(cinfo.get(), bmpPath, jpegPath, jpegio::InitReadBmp, &input, &output);
  return r == 1 ? 1 : 0;
}
