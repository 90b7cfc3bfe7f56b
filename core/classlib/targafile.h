// Targa files: conversion to and from JPEG files, and the picture size of a
// Targa file.
#pragma once

#include <cstdio>
#include <memory>

struct jpeg_decompress_struct;
struct jpeg_compress_struct;

class C_TARGAFILE {
 public:
  C_TARGAFILE();
  ~C_TARGAFILE();
  // Each object owns its library objects; a copy would share and free them twice.
  C_TARGAFILE(const C_TARGAFILE&) = delete;
  C_TARGAFILE& operator=(const C_TARGAFILE&) = delete;

  int ClearFile();
  int Width() const { return width; }
  int Height() const { return height; }

  // 1 when the file is not empty and its Targa header was read (its size
  // then set); 0 otherwise (a damaged header's message shown).
  int ReadHeader(const char* path);
  // 1 done (size set from the JPEG header); 0 when a file cannot be opened
  // or the conversion failed.
  int Jpeg2Targa(const char* jpegPath, const char* tgaPath);
  // At quality 95. 0 done; -1 when a file cannot be opened or the conversion failed.
  int Targa2Jpeg(const char* tgaPath, const char* jpegPath);

 private:
  int width;
  int height;
  FILE* input;  // open only during an operation
  FILE* output;
  std::unique_ptr<jpeg_decompress_struct> dinfo;
  std::unique_ptr<jpeg_compress_struct> cinfo;
};
