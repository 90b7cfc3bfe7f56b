// JPEG files: conversion to and from Windows .bmp files, and the picture
// size of a JPEG file.
#pragma once

#include <cstdio>
#include <memory>

struct jpeg_decompress_struct;
struct jpeg_compress_struct;

class C_JPEGFILE {
 public:
  C_JPEGFILE();
  ~C_JPEGFILE();
  // Each object owns its library objects; a copy would share and free them twice.
  C_JPEGFILE(const C_JPEGFILE&) = delete;
  C_JPEGFILE& operator=(const C_JPEGFILE&) = delete;

  int ClearFile();
  int Width() const { return width; }
  int Height() const { return height; }

  // 1 when the file is a JPEG file that decodes to grayscale or RGB (its
  // size then set); 0 for an empty or unreadable file, a CMYK or YCCK one,
  // or a damaged one (its message shown).
  int ReadHeader(const char* path);
  // 1 done; 0 when a file cannot be opened or the conversion failed. The
  // bitmap is what the drawing shows: a picture of more than 8,192 pixels
  // along a side is written at a half, a quarter or an eighth of its size.
  // A picture larger than its file can hold, or of more than 100 scans, is
  // refused (header reading refuses the first too).
  int Jpeg2Bmp(const char* jpegPath, const char* bmpPath);
  // At quality 95. 1 done; 0 when a file cannot be opened or the conversion failed.
  int Bmp2Jpeg(const char* bmpPath, const char* jpegPath);

 private:
  int width;
  int height;
  FILE* input;  // open only during an operation
  FILE* output;
  std::unique_ptr<jpeg_decompress_struct> dinfo;
  std::unique_ptr<jpeg_compress_struct> cinfo;
};
