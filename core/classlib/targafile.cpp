/*
 * Converts between Targa and JPEG files through the jpegio helpers, using library structures
 * allocated once per object. Success is 1 for ReadHeader and Jpeg2Targa but 0 for Targa2Jpeg.
 */
#include "core/classlib/targafile.h"

#include "core/classlib/jpegmodules.h"

C_TARGAFILE::C_TARGAFILE()
    : width(0),
      height(0),
      input(nullptr),
      output(nullptr),
      dinfo(new (std::nothrow) jpeg_decompress_struct()),
      cinfo(new (std::nothrow) jpeg_compress_struct()) {}

// Defined here because the header only declares the jpeg structures, and unique_ptr needs the
// complete types to delete them.
C_TARGAFILE::~C_TARGAFILE() = default;

int C_TARGAFILE::ClearFile() {
  width = 0;
  height = 0;
  return 1;
}

int C_TARGAFILE::ReadHeader(const char* path) {
  // The allocation does not throw, so a failed one shows up as null here.
  if (!cinfo) return 0;
  input = jpegio::OpenInput(path);
  if (!input) return 0;
  int result = 0;
  if (jpegio::FileLength(input) != 0) {
    int w = 0, h = 0;
    // Read into locals, so the members take a size only from a header that was accepted.
    if (jpegio::ReadSourceHeader(cinfo.get(), input, jpegio::InitReadTarga, &w, &h) == 1) {
      width = w;
      height = h;
      result = 1;
    } else {
      ClearFile();
    }
  }
  std::fclose(input);
  input = nullptr;
  return result;
}

int C_TARGAFILE::Jpeg2Targa(const char* jpegPath, const char* tgaPath) {
  if (!dinfo) return 0;
  input = jpegio::OpenInput(jpegPath);
  if (!input) return 0;
  int r = jpegio::DecompressFile(dinfo.get(), input, tgaPath, jpegio::InitWriteTarga, &output, &width, &height);
  std::fclose(input);
  input = nullptr;
  return r == 1 ? 1 : 0;
}

int C_TARGAFILE::Targa2Jpeg(const char* tgaPath, const char* jpegPath) {
  if (!cinfo) return -1;
  int r = jpegio::CompressFile(cinfo.get(), tgaPath, jpegPath, jpegio::InitReadTarga, &input, &output);
  return r == 1 ? 0 : -1;
}
