/*
 * Turns the bytes of an icon file into one decoded image, keeps it under a new handle and paints
 * it in two raster passes. ExtractIconA loads the file, ReadIconFile walks the directory and lets
 * DecodeImage test each entry, and the best image moves into the map behind Icons(). DrawIconEx
 * looks the handle up there and hands the image to Draw, which trusts the sizes DecodeImage has
 * checked. An entry lives until DestroyFileIcon erases it; from then on drawing with the handle
 * fails.
 */
#include "platform/user/icons.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/base/bmpheader.h"
#include "platform/base/bytes.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/user/internal.h"

namespace {

// 16 MiB, compared with the file's size before anything is read.
constexpr uint64_t kLargestFile = 16u << 20;  // no icon file comes near this
constexpr int kLargestSide = 256;

// One image of an icon: the colour table and rows as the file stores them,
// and the AND mask.
struct IconImageData {
  // The height counts the visible rows only, half of what the file's bitmap header says.
  int width = 0, height = 0, bits = 0;
  // Stays empty for 24 and 32 bit images, whose pixels hold their colours themselves.
  std::vector<RGBQUAD> colours;
  std::vector<uint8_t> xorRows, andRows;
};

// The map is never destroyed, so it can still be used while the program exits.
std::map<HICON, IconImageData>& Icons() {
  static auto* m = new std::map<HICON, IconImageData>;
  return *m;
}

// One image of the file at the directory entry's offset and size.
bool DecodeImage(const uint8_t* file, size_t size, uint64_t offset, uint64_t bytes, IconImageData& out) {
  // The offset is tested first, so size - offset cannot wrap. With a size of 100 and an offset of
  // 90, an entry of 20 bytes is refused because only 10 are left. The minimum of 8 covers the
  // signature bytes read below.
  if (offset > size || bytes > size - offset || bytes < 8) return false;
  const uint8_t* p = file + offset;
  if (p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G') return false;  // PNG images are not drawn here
  bytes::Reader r(p, static_cast<size_t>(bytes));
  bmp::InfoHeader h;
  if (!bmp::ReadInfoHeader(r, h, 124) || h.core || h.compression != bmp::kRgb) return false;
  if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24 && h.bitCount != 32) return false;
  // The stored height covers the colour rows and the mask.
  if (h.width < 1 || h.width > kLargestSide || h.height < 2 || h.height > 2 * kLargestSide || h.height % 2)
    return false;
  // Odd and negative (top-down) heights were refused above, so the halving is exact: a stored 64
  // means 32 rows.
  uint64_t rows = static_cast<uint64_t>(h.height) / 2;
  // Up to 8 bits, a count of 0 stands for the full table, 16 colours at 4 bits. A deeper image may
  // carry a table too, which is read only to get past it.
  uint64_t count = h.bitCount <= 8 ? (h.clrUsed ? h.clrUsed : bmp::DepthEntries(h.bitCount)) : h.clrUsed;
  if (h.bitCount <= 8 && count > bmp::DepthEntries(h.bitCount)) return false;
  std::vector<bmp::Rgb> colours;
  if (!bmp::ReadColors(r, count, 4, colours)) return false;
  // Bitmap rows are padded to 4 bytes: 32 x 32 at 4 bits needs 16 * 32 = 512 colour bytes and 4 *
  // 32 = 128 mask bytes.
  uint64_t xorBytes = bmp::RowBytes(static_cast<uint64_t>(h.width), h.bitCount) * rows;
  uint64_t andBytes = bmp::RowBytes(static_cast<uint64_t>(h.width), 1) * rows;
  // Tested before the buffers are sized, so a header cannot ask for more memory than the file has
  // bytes. The first test keeps the subtraction in the second from wrapping.
  if (xorBytes > r.Remaining() || andBytes > r.Remaining() - xorBytes) return false;
  out.width = static_cast<int>(h.width);
  out.height = static_cast<int>(rows);
  out.bits = h.bitCount;
  out.colours.clear();
  if (h.bitCount <= 8)
    for (const bmp::Rgb& c : colours) out.colours.push_back(RGBQUAD{c.blue, c.green, c.red, 0});
  out.xorRows.resize(static_cast<size_t>(xorBytes));
  out.andRows.resize(static_cast<size_t>(andBytes));
  r.Bytes(out.xorRows.data(), out.xorRows.size());
  r.Bytes(out.andRows.data(), out.andRows.size());
  return r.Ok();
}

// The file's image nearest 32 x 32 (the deeper one of two as near); -1 when
// the bytes are no icon file, 0 when they hold no usable image, 1 with one.
int ReadIconFile(const uint8_t* data, size_t size, IconImageData& best) {
  bytes::Reader r(data, size);
  uint16_t reserved = r.U16(), type = r.U16(), count = r.U16();
  if (!r.Ok() || reserved != 0 || type != 1) return -1;
  // Each directory entry takes 16 bytes, so 3 images need 48 after the header.
  if (uint64_t(count) * 16 > r.Remaining()) return -1;
  int found = 0, bestDistance = 0;
  for (uint16_t i = 0; i < count; ++i) {
    r.Skip(8);  // sizes, colour count, planes, depth: the bitmap header says them
    // Both fields are read before any test, so a refused image still leaves the reader at the next
    // entry.
    uint32_t bytes = r.U32(), offset = r.U32();
    IconImageData image;
    if (!r.Ok() || !DecodeImage(data, size, offset, bytes, image)) continue;
    // 16 x 16 and 48 x 48 both come to a distance of 32, and then the deeper one wins. At equal
    // depth the earlier one stays.
    int distance = std::abs(image.width - 32) + std::abs(image.height - 32);
    if (!found || distance < bestDistance || (distance == bestDistance && image.bits > best.bits)) {
      best = std::move(image);
      bestDistance = distance;
      found = 1;
    }
  }
  return found;
}

// A packed DIB header with its colours for StretchDIBits.
std::vector<uint8_t> Header(int w, int h, int bits, const std::vector<RGBQUAD>& colours) {
  // The spare colour keeps the buffer at least as large as a BITMAPINFO, which has room for one
  // colour, even when there are none.
  std::vector<uint8_t> b(sizeof(BITMAPINFOHEADER) + (colours.size() + 1) * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(b.data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = w;
  info->bmiHeader.biHeight = h;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = static_cast<WORD>(bits);
  info->bmiHeader.biCompression = 0;
  info->bmiHeader.biClrUsed = static_cast<DWORD>(colours.size());
  if (!colours.empty()) std::memcpy(b.data() + sizeof(BITMAPINFOHEADER), colours.data(), colours.size() * sizeof(RGBQUAD));
  return b;
}

// The order matters. The mask pass blackens the pixels whose mask bit is 0 and keeps the
// background where it is 1; the XOR pass then lays the colours onto the black. The other way
// round, the mask would wipe out the picture just drawn.
void Draw(HDC dc, int x, int y, const IconImageData& image, int cx, int cy, UINT flags) {
  if (cx <= 0) cx = image.width;
  if (cy <= 0) cy = image.height;
  if (flags & DI_MASK) {
    std::vector<uint8_t> mask = Header(image.width, image.height, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
    StretchDIBits(dc, x, y, cx, cy, 0, 0, image.width, image.height, image.andRows.data(),
                  reinterpret_cast<BITMAPINFO*>(mask.data()), DIB_RGB_COLORS, SRCAND);
  }
  if (flags & DI_IMAGE) {
    std::vector<uint8_t> colour = Header(image.width, image.height, image.bits, image.colours);
    // Without the mask pass nothing was blackened, so the colours are copied instead of combined.
    StretchDIBits(dc, x, y, cx, cy, 0, 0, image.width, image.height, image.xorRows.data(),
                  reinterpret_cast<BITMAPINFO*>(colour.data()), DIB_RGB_COLORS,
                  (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  }
}

}  // namespace

HICON ExtractIconA(HINSTANCE, LPCSTR file, UINT index) {
  if (!file || !*file) return nullptr;
  std::string linux = winpath::LinuxOf(file);
  struct stat st;
  if (linux.empty() || stat(linux.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  std::string bytes;
  // A file too large or unreadable is answered like one that is no icon file: 1 for an icon, 0 for
  // the count.
  if (uint64_t(st.st_size) > kLargestFile || !kernel::ReadWholeFile(linux, bytes))
    return index == static_cast<UINT>(-1) ? nullptr : reinterpret_cast<HICON>(1);
  IconImageData image;
  int r = ReadIconFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image);
  // All images of the file count as one icon, so the number is 0 or 1.
  if (index == static_cast<UINT>(-1)) return reinterpret_cast<HICON>(static_cast<uintptr_t>(r > 0 ? 1 : 0));
  if (r < 0) return reinterpret_cast<HICON>(1);
  if (r == 0 || index != 0) return nullptr;
  HICON h = reinterpret_cast<HICON>(userimpl::NewHandleValue());
  Icons()[h] = std::move(image);
  return h;
}

// The step and the brush are ignored, and flags of 0 draw mask and colours. A handle that is not
// in the map gives FALSE.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
  auto it = Icons().find(icon);
  if (!dc || it == Icons().end()) return FALSE;
  Draw(dc, x, y, it->second, cx, cy, flags ? flags : DI_NORMAL);
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

bool userimpl::DestroyFileIcon(HICON icon) { return Icons().erase(icon) > 0; }

// Traps when a decoded buffer is smaller than its rows require, the rule that Draw depends on, and
// then draws the image for real.
int icon_fuzz::FuzzOne(const uint8_t* data, size_t size) {
  IconImageData image;
  int r = ReadIconFile(data, size, image);
  if (r > 0) {
    // Everything the drawing reads lies in what was decoded.
    if (image.xorRows.size() < bmp::RowBytes(image.width, image.bits) * image.height ||
        image.andRows.size() < bmp::RowBytes(image.width, 1) * image.height)
      __builtin_trap();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(dc, 32, 32);
    HGDIOBJ old = SelectObject(dc, b);
    Draw(dc, 0, 0, image, 32, 32, DI_NORMAL);
    SelectObject(dc, old);
    DeleteObject(b);
    DeleteDC(dc);
  }
  return 0;
}
