// Windows .bmp pictures: one device-independent bitmap held in global
// memory, read from and written to .bmp files, painted stretched into a
// device context, and captured from drawing through a C_GDI switched to a
// memory bitmap for a while.
//
// Reading checks the whole header against the file before any pixel is
// read: the "BM" mark, the header size, the dimensions, the bit count and
// compression, the colour table and the pixel offset, and that the file
// holds every row the picture needs. A damaged picture fails (0) and leaves
// the object empty, so that painting never reads past the pixel block.
#pragma once

#include <cstdint>

#include "platform/windows.h"

class C_GDI;

class C_BMPFILE {
 public:
  C_BMPFILE();
  ~C_BMPFILE();
  // A copy holds its own blocks and palette (the memory bitmap and contexts
  // stay with the source), so either object may be cleared or destroyed.
  C_BMPFILE(const C_BMPFILE& other);
  C_BMPFILE& operator=(const C_BMPFILE& other);

  int ClearBmpFile();
  int ReadBmpFile(char const* path);
  int WriteBmpFile(char const* path);
  // 1 when at least one row was drawn.
  int StretchDIBits(HDC dc, int x, int y, int w, int h);
  int BmpPaletteSet(HDC dc);
  int BitmapWidth() const { return m_width; }
  int BitmapHeight() const { return m_height; }

  // Drawing through gdi goes into a memory bitmap of w x h until
  // BitmapEndPaint; returns the context gdi had.
  HDC BitmapBeginPaint(C_GDI* gdi, int w, int h);
  // The same with a given bitmap, which the object then owns.
  HDC BitmapBeginPaint(C_GDI* gdi, HBITMAP bitmap, int w, int h);
  // Gives gdi its context back; with copy non-zero the memory bitmap is
  // copied there at (x, y).
  int BitmapEndPaint(C_GDI* gdi, int x, int y, int copy);
  HDC BaseDC() const { return m_baseDC; }
  // Turns the memory bitmap into the held picture at 1, 4, 8 or 24 bits
  // (16 becomes 24, anything else 4). 0 without a memory bitmap.
  int CreateDIBits(int bits);
  // A bitmap compatible with dc holding the picture stretched to w x h
  // (held by the object); null without a picture.
  HBITMAP MakeBitmap(HDC dc, int w, int h);
  // Copies at most n bytes of the pixel memory (never more than it holds).
  int GetRgb(char* out, LONG n);
  int PlgBlt(HDC dc, int unused1, int unused2, int w, int h, POINT* points);

  // Fields, in their order.
  BITMAPFILEHEADER m_fileHeader{};
  HGLOBAL m_header = nullptr;  // the info header (12 or 40 bytes) and colour table
  HGLOBAL m_pixels = nullptr;  // the rows as in the file
  HPALETTE m_palette = nullptr;
  HBITMAP m_bitmap = nullptr;
  HDC m_baseDC = nullptr;
  HDC m_memDC = nullptr;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_paintWidth = 0;
  int32_t m_paintHeight = 0;

 private:
  void Release();
  void CopyFrom(const C_BMPFILE& other);
  void MakePalette();
};

// The library's shared picture for the bitmap output of the editing commands.
extern C_BMPFILE CLIB_BmpFile;
