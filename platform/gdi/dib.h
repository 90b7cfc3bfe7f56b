// Inside the GDI stand-in: reading device-independent bitmap descriptions.
#pragma once

#include <vector>

#include "platform/gdi/internal.h"

namespace gdi_impl {

struct DibInfo {
  int w = 0, h = 0, bpp = 0;
  bool bottomUp = true;
  bool core = false;
  DWORD compression = BI_RGB;
  std::vector<RGBQUAD> colors;
  uint32_t masks[3] = {0, 0, 0};
  size_t stride = 0;       // bytes per row
  size_t headerBytes = 0;  // header plus colour table (packed DIBs)
};

// Checks a header and reads its colour table; false for what cannot be a DIB.
// The first form reads only within the `size` bytes at `packed` (a header
// from outside bytes); the second trusts a caller's header to hold what its
// fields announce.
bool ParseDib(const void* packed, size_t size, UINT usage, DCObj* dc, DibInfo& out);
bool ParseDib(const BITMAPINFO* info, UINT usage, DCObj* dc, DibInfo& out);
// A surface over the caller's bits (decoded into scratch when run-length coded).
bool DibView(const DibInfo& d, const void* bits, size_t bitsSize, Surface& view, std::vector<uint8_t>& scratch);
std::shared_ptr<BitmapObj> NewDibSection(const DibInfo& d, const BITMAPINFOHEADER& header);
void CopyPixels(const Surface& src, int sx, int sy, Surface& dst, int dx, int dy, int w, int h);
std::vector<RGBQUAD> DefaultColors(int bpp);

}  // namespace gdi_impl
