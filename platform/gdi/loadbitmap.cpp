// Bitmap resources: LoadBitmapA over the resource store of the modules.
#include <cstring>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/kernel/resource.h"

using namespace gdi_impl;

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  // No predefined system bitmaps are drawn by this stand-in.
  if (!instance || !name) return nullptr;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (!res::FindBitmapBits(instance, name, data, size) || !data || size < sizeof(BITMAPCOREHEADER)) return nullptr;
  // The header and colours are read within the resource's bytes; the rows
  // must all be there too.
  DibInfo d;
  if (!ParseDib(data, size, DIB_RGB_COLORS, nullptr, d)) return nullptr;
  if (d.compression != BI_RGB && d.compression != BI_BITFIELDS) return nullptr;
  if (d.headerBytes > size || d.h <= 0 || d.stride == 0 || (size - d.headerBytes) / d.stride < size_t(d.h))
    return nullptr;
  // The resource bytes may sit anywhere: the drawing calls take the header
  // from an aligned copy.
  std::vector<uint8_t> copy(data, data + size);
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(copy.data());
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP bm = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, copy.data() + d.headerBytes, info, DIB_RGB_COLORS);
  if (screen) DeleteDC(screen);
  return bm;
}
