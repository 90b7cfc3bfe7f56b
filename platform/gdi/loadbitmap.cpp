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
  // The resource bytes may sit anywhere: read the header from an aligned copy
  // that the header, colours and pixels must fit in whole.
  std::vector<uint8_t> copy(data, data + size);
  copy.resize(size + sizeof(BITMAPINFO));  // room for a header read past a short resource
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(copy.data());
  DWORD headerSize = info->bmiHeader.biSize;
  if (headerSize != sizeof(BITMAPCOREHEADER) && (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size))
    return nullptr;
  DibInfo d;
  if (!ParseDib(info, DIB_RGB_COLORS, nullptr, d)) return nullptr;
  if (d.compression != BI_RGB && d.compression != BI_BITFIELDS) return nullptr;
  if (d.headerBytes > size || d.h <= 0 || d.stride == 0 || (size - d.headerBytes) / d.stride < size_t(d.h))
    return nullptr;
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP bm = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, copy.data() + d.headerBytes, info, DIB_RGB_COLORS);
  if (screen) DeleteDC(screen);
  return bm;
}
