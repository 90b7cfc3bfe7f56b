// A small 32-bit top-down DIB section in a memory context, for tests that
// look at pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"

// A top-down 32-bit picture of w x h for the context, its pixels in *bits.
inline HBITMAP MakeDib(HDC dc, int w, int h, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  *bits = nullptr;
  return CreateDIBSection(dc, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

struct Canvas {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* px = nullptr;
  int w, h;
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    void* bits;
    bm = MakeDib(dc, w, h, &bits);
    px = static_cast<uint32_t*>(bits);
    old = SelectObject(dc, bm);
    Fill(fill);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  void Fill(COLORREF c) {
    const uint32_t v = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    std::fill(px, px + size_t(w) * h, v);
  }
  COLORREF At(int x, int y) const {
    uint32_t v = px[y * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) n += At(x, y) == c;
    return n;
  }
  // Bounding box of the pixels of colour c: left, top, right, bottom inclusive.
  RECT Box(COLORREF c) const {
    RECT r{w, h, -1, -1};
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (At(x, y) == c) {
          if (x < r.left) r.left = x;
          if (y < r.top) r.top = y;
          if (x > r.right) r.right = x;
          if (y > r.bottom) r.bottom = y;
        }
    return r;
  }
  std::vector<uint32_t> Snapshot() const { return std::vector<uint32_t>(px, px + w * h); }
};
