// The pixels a top-level window's surface holds, as the view benchmark and
// the view's tests compare them with a full repaint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/user/presenter.h"
#include "platform/windows.h"

namespace viewpixels {

// 0x00RRGGBB, rows top first; empty without a surface.
inline std::vector<uint32_t> Of(HWND topLevel) {
  int w = 0, h = 0;
  ptrdiff_t stride = 0;
  const uint32_t* px = present::SurfacePixels(topLevel, &w, &h, &stride);
  std::vector<uint32_t> out;
  if (!px) return out;
  out.reserve(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(px) + y * stride);
    for (int x = 0; x < w; ++x) out.push_back(row[x] & 0xFFFFFF);
  }
  return out;
}

// A red square drawn straight on a window's screen, past its painting:
// any paint of the window that reaches it takes it off.
inline void Mark(HWND window, const RECT& square) {
  HDC dc = GetDC(window);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &square, red);
  DeleteObject(red);
  ReleaseDC(window, dc);
}

}  // namespace viewpixels
