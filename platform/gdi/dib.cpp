// Bitmaps: device-dependent bitmaps, DIB sections, and the conversion of
// device-independent pixels (1, 4, 8, 16, 24, 32 bits; info and core
// headers; run-length coded 4 and 8 bits) to and from them.
#include "platform/gdi/dib.h"

#include <algorithm>
#include <cstring>

#include "platform/base/bmpheader.h"
#include "platform/base/bytes.h"

namespace gdi_impl {

namespace {

// RGBQUAD stores blue first, so entry 1, {0, 0, 128, 0}, is dark red and entry 9 is full red. The
// order of the entries matters: a pixel value in a 4-bit DIB is a position in this table.
const RGBQUAD kVga16[16] = {{0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
                            {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
                            {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
                            {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0}};

}  // namespace

// Gives the table for an indexed depth that brings none of its own. Depths other than 1, 4 and 8
// get an empty vector, because their pixels hold colours and not indices.
std::vector<RGBQUAD> DefaultColors(int bpp) {
  std::vector<RGBQUAD> c;
  if (bpp == 1) {
    c = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  } else if (bpp == 4) {
    c.assign(kVga16, kVga16 + 16);
  } else if (bpp == 8) {
    // The 16 VGA colours, then a 6 x 6 x 6 cube, then greys.
    c.assign(kVga16, kVga16 + 16);
    // Blue varies fastest, in steps of 51 from 0 to 255, so the cube colour (r, g, b) sits at 16 +
    // 36r + 6g + b.
    for (int r = 0; r < 6; r++)
      for (int g = 0; g < 6; g++)
        for (int b = 0; b < 6; b++) c.push_back(RGBQUAD{(BYTE)(b * 51), (BYTE)(g * 51), (BYTE)(r * 51), 0});
    // The 16 fixed colours and the 216 of the cube make 232 entries, so the first grey is 8 and
    // the last, at index 255, is 8 + 23 * 10 = 238.
    while (c.size() < 256) {
      BYTE v = (BYTE)(8 + (c.size() - 232) * 10);
      c.push_back(RGBQUAD{v, v, v, 0});
    }
  }
  return c;
}

// Reads the header, checks it, and collects size, depth, masks and colours in out. The reader must
// be at the right offset at each step: header, then masks, then colour table. out is reset first
// and may be partly filled when the result is false, so callers use it only after true.
bool ParseDib(const void* packed, size_t size, UINT usage, DCObj* dc, DibInfo& out) {
  out = DibInfo();
  if (!packed) return false;
  bytes::Reader r(packed, size);
  bmp::InfoHeader h;
  if (!bmp::ReadInfoHeader(r, h, 1024)) return false;
  out.core = h.core;
  out.bpp = h.bitCount;
  out.compression = h.compression;
  uint64_t nColors;
  if (h.core) {
    out.w = int(h.width);
    out.h = int(h.height);
    out.bottomUp = true;
    nColors = bmp::DepthEntries(h.bitCount);
  } else {
    // A negative height means top-down rows, so the sign is split off into bottomUp and h keeps
    // the row count. INT32_MIN is refused because its positive counterpart does not fit in 32
    // bits.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return false;
    out.w = int(h.width);
    out.bottomUp = !h.TopDown();
    out.h = int(h.Rows());
    if (out.compression == BI_BITFIELDS) {
      if (out.bpp != 16 && out.bpp != 32) return false;
      // A 40-byte header is followed by its masks; later versions hold them
      // at the same place inside the header.
      if (h.size != bmp::kInfoHeaderBytes) r.Seek(bmp::kInfoHeaderBytes);
      for (uint32_t& m : out.masks) m = r.U32();
      // Puts the reader at the end of a longer header, where the colour table starts. After a
      // 40-byte header the reader already stands behind the three masks, at offset 52.
      if (h.size != bmp::kInfoHeaderBytes) r.Seek(h.size);
      if (!r.Ok()) return false;
    } else if (out.compression == BI_RLE8) {
      // Run-length codes are only accepted bottom-up, since DecodeRle counts its rows from the
      // bottom.
      if (out.bpp != 8 || !out.bottomUp) return false;
    } else if (out.compression == BI_RLE4) {
      if (out.bpp != 4 || !out.bottomUp) return false;
    } else if (out.compression != BI_RGB) {
      return false;
    }
    nColors = bmp::DepthEntries(h.bitCount);
    // A stated colour count can shorten the table but never lengthen it: for 8 bits, 20 reads 20
    // entries and 300 still reads 256. Zero means the full table for the depth.
    if (h.clrUsed && out.bpp <= 8) nColors = std::min<uint64_t>(h.clrUsed, nColors);
  }
  if (out.bpp != 1 && out.bpp != 4 && out.bpp != 8 && out.bpp != 16 && out.bpp != 24 && out.bpp != 32) return false;
  // With sides of at most 65536, stride times height stays near 16 GiB at 32 bits, which a 64-bit
  // size_t holds. NewDibSection sets a lower limit for what it allocates.
  if (out.w <= 0 || out.h <= 0 || out.w > 1 << 16 || out.h > 1 << 16) return false;
  // Plain 16-bit pixels carry no masks in the header; they are five bits each of red, green and
  // blue with the top bit unused.
  if (out.bpp == 16 && out.compression == BI_RGB) {
    out.masks[0] = 0x7C00;
    out.masks[1] = 0x03E0;
    out.masks[2] = 0x001F;
  }
  out.stride = (size_t)h.Stride();
  size_t colorStart = r.Pos();
  if (usage == DIB_PAL_COLORS) {
    // Indices into the context's palette.
    if (bmp::TableBytes(nColors, 2) > r.Remaining()) return false;
    for (uint64_t i = 0; i < nColors; i++) {
      WORD idx = r.U16();
      RGBQUAD q{0, 0, 0, 0};
      // A missing palette or an index past its end gives black rather than an error, and the entry
      // is still added so that later colours keep their positions.
      if (dc && dc->st.palette && idx < dc->st.palette->entries.size()) {
        const PALETTEENTRY& e = dc->st.palette->entries[idx];
        q = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      }
      out.colors.push_back(q);
    }
  } else {
    std::vector<bmp::Rgb> table;
    if (!bmp::ReadColors(r, nColors, h.EntryBytes(), table)) return false;
    // The fourth byte is set to zero for every entry. CopyPixels compares tables byte by byte, so
    // a stray value there would make equal tables look different.
    for (const bmp::Rgb& e : table) out.colors.push_back(RGBQUAD{e.blue, e.green, e.red, 0});
  }
  // Offset from the start of the header to the pixels of a packed DIB. A 40-byte header with 256
  // four-byte entries gives 40 + 1024 = 1064; palette indices take two bytes each instead.
  // CreateDIBPatternBrushPt finds its pixels this way.
  out.headerBytes = colorStart + (size_t)bmp::TableBytes(nColors, h.EntryBytes(usage == DIB_PAL_COLORS));
  return true;
}

bool ParseDib(const BITMAPINFO* bi, UINT usage, DCObj* dc, DibInfo& out) {
  // A caller's header carries no length: it is read as far as its own
  // fields say, as every caller of these calls expects.
  return ParseDib(bi, SIZE_MAX, usage, dc, out);
}

namespace {

// Expands run-length coded rows into plain rows (bottom-up, as the codes run).
bool DecodeRle(const DibInfo& d, const uint8_t* src, size_t srcSize, std::vector<uint8_t>& out) {
  // Starting from zero matters because the codes may skip pixels or end early; whatever they leave
  // out keeps index 0.
  out.assign(d.stride * d.h, 0);
  int x = 0, y = 0;  // y counts from the bottom row
  size_t i = 0;
  // Writes one pixel at the current row and drops it when it lies outside the picture. The callers
  // still advance x, so a run that is too long is cut at the right edge and does not wrap into the
  // next row. With 4 bits, even pixels take the high half of a byte and odd ones the low half, and
  // the other half is preserved.
  auto put = [&](int px, uint32_t v) {
    if (px < 0 || px >= d.w || y < 0 || y >= d.h) return;
    uint8_t* row = out.data() + (size_t)y * d.stride;
    if (d.bpp == 8)
      row[px] = (uint8_t)v;
    else if (px & 1)
      row[px >> 1] = (uint8_t)((row[px >> 1] & 0xF0) | (v & 0xF));
    else
      row[px >> 1] = (uint8_t)((row[px >> 1] & 0x0F) | ((v & 0xF) << 4));
  };
  // SIZE_MAX stands for a source of unknown length. The length checks are then skipped, and
  // decoding stops only at the end code or once y has passed the top row.
  while (i + 1 < srcSize || (srcSize == SIZE_MAX)) {
    if (srcSize != SIZE_MAX && i + 1 >= srcSize) break;
    uint8_t n = src[i], c = src[i + 1];
    i += 2;
    if (n > 0) {
      // In a 4-bit run the two halves of the code byte alternate: count 3 with 0x5A writes 5, A,
      // 5.
      for (int k = 0; k < n; k++) put(x++, d.bpp == 8 ? c : (k & 1) ? (c & 0xF) : (c >> 4));
    } else if (c == 0) {
      x = 0;
      y++;
    } else if (c == 1) {
      return true;
    } else if (c == 2) {
      // A position change: the next two bytes move right and up from the current point, and the
      // pixels passed over stay 0.
      if (srcSize != SIZE_MAX && i + 1 >= srcSize) return false;
      x += src[i];
      y += src[i + 1];
      i += 2;
    } else {
      // Here c is a count of literal pixels, not of bytes. Five 4-bit pixels fill 3 bytes, and the
      // step below then advances i by 4 to the next word boundary.
      size_t bytes = d.bpp == 8 ? c : (c + 1u) / 2u;
      if (srcSize != SIZE_MAX && i + bytes > srcSize) return false;
      for (int k = 0; k < c; k++) {
        uint32_t v = d.bpp == 8 ? src[i + k] : (k & 1) ? (src[i + k / 2] & 0xF) : (src[i + k / 2] >> 4);
        put(x++, v);
      }
      i += (bytes + 1) & ~(size_t)1;  // runs are padded to a word
    }
    if (y >= d.h) return true;
  }
  // Running out of input between two codes counts as a finished picture, while input that ends
  // inside a literal run or a position change returns false.
  return true;
}

}  // namespace

// Makes a Surface over the caller's pixels without copying them, or over scratch when the rows are
// run-length coded. The view owns nothing, so bits and scratch must both outlive it, and since the
// const is cast away it must only be read from.
bool DibView(const DibInfo& d, const void* bits, size_t bitsSize, Surface& view, std::vector<uint8_t>& scratch) {
  if (!bits) return false;
  const uint8_t* p = (const uint8_t*)bits;
  if (d.compression == BI_RLE8 || d.compression == BI_RLE4) {
    if (!DecodeRle(d, p, bitsSize, scratch)) return false;
    p = scratch.data();
  }
  view = Surface();
  view.w = d.w;
  view.h = d.h;
  view.bpp = d.bpp;
  view.colors = d.colors;
  if (d.bpp == 16) {
    view.rmask = d.masks[0];
    view.gmask = d.masks[1];
    view.bmask = d.masks[2];
  }
  // Row 0 of a Surface is the top of the picture, which a bottom-up DIB stores last. With 3 rows
  // of 8 bytes the base is at offset 16 and the stride is -8, so row 2 lands at offset 0.
  if (d.bottomUp) {
    view.base = const_cast<uint8_t*>(p) + (ptrdiff_t)(d.h - 1) * (ptrdiff_t)d.stride;
    view.stride = -(ptrdiff_t)d.stride;
  } else {
    view.base = const_cast<uint8_t*>(p);
    view.stride = (ptrdiff_t)d.stride;
  }
  return true;
}

// Builds a bitmap with its own zeroed pixel memory in the layout d describes. Run-length formats
// are refused because their rows have no fixed place in memory. The result has no handle yet; the
// callers pass it to Register.
std::shared_ptr<BitmapObj> NewDibSection(const DibInfo& d, const BITMAPINFOHEADER& header) {
  if (d.compression != BI_RGB && d.compression != BI_BITFIELDS) return nullptr;
  auto bm = std::make_shared<BitmapObj>();
  size_t bytes = d.stride * (size_t)d.h;
  // The limit is 2 GiB: a 65536 x 65536 picture passes ParseDib but is refused here at any depth
  // from 8 bits up. It also keeps the byte count within the DWORD of biSizeImage.
  if (bytes > ((size_t)1 << 31)) return nullptr;
  bm->s.dibMemory.reset(new (std::nothrow) uint8_t[bytes]());
  if (!bm->s.dibMemory) return nullptr;
  bm->s.w = d.w;
  bm->s.h = d.h;
  bm->s.bpp = d.bpp;
  bm->s.colors = d.colors;
  // A short table is filled up with black so that every possible pixel value has an entry: an
  // 8-bit DIB with 20 colours ends up with 256.
  if (d.bpp <= 8 && bm->s.colors.size() < ((size_t)1 << d.bpp))
    bm->s.colors.resize((size_t)1 << d.bpp, RGBQUAD{0, 0, 0, 0});
  if (d.bpp == 16) {
    bm->s.rmask = d.masks[0];
    bm->s.gmask = d.masks[1];
    bm->s.bmask = d.masks[2];
  }
  uint8_t* mem = bm->s.dibMemory.get();
  if (d.bottomUp) {
    bm->s.base = mem + (ptrdiff_t)(d.h - 1) * (ptrdiff_t)d.stride;
    bm->s.stride = -(ptrdiff_t)d.stride;
  } else {
    bm->s.base = mem;
    bm->s.stride = (ptrdiff_t)d.stride;
  }
  bm->dib = true;
  // The caller's header is kept for the fields not set below, and the ones that describe the
  // layout are then rewritten to match the memory. It may be all zero, as it is for a core header.
  bm->dibHeader = header;
  bm->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
  bm->dibHeader.biWidth = d.w;
  // The sign records the row order. CreateCompatibleBitmap and GetDIBits read it back, so it must
  // agree with the stride chosen above.
  bm->dibHeader.biHeight = d.bottomUp ? d.h : -d.h;
  bm->dibHeader.biPlanes = 1;
  bm->dibHeader.biBitCount = (WORD)d.bpp;
  bm->dibHeader.biCompression = d.compression;
  bm->dibHeader.biSizeImage = (DWORD)bytes;
  bm->dibHeader.biClrUsed = d.bpp <= 8 ? (DWORD)bm->s.colors.size() : 0;
  return bm;
}

// Copies a w by h block between surfaces of any depths, converting by colour where the formats
// differ. It does no clipping itself: callers pass a block that lies inside both surfaces.
void CopyPixels(const Surface& src, int sx, int sy, Surface& dst, int dx, int dy, int w, int h) {
  // Indices can be copied as they are only if they mean the same colours on both sides, so depths
  // up to 8 need tables equal in length and content.
  bool sameFormat = src.bpp == dst.bpp &&
                    (src.bpp > 8 ? (src.bpp != 16 || (src.rmask == dst.rmask && src.gmask == dst.gmask))
                                 : src.colors.size() == dst.colors.size() &&
                                       std::memcmp(src.colors.data(), dst.colors.data(), src.colors.size() * 4) == 0);
  for (int y = 0; y < h; y++) {
    // Whole rows can be moved only when each pixel starts on a byte boundary. Pixels of 1 and 4
    // bits go one by one through Get and Put, even when the formats match.
    if (sameFormat && src.bpp >= 8) {
      std::memmove(dst.Row(dy + y) + (size_t)(dx * dst.bpp / 8), src.Row(sy + y) + (size_t)(sx * src.bpp / 8),
                   (size_t)w * src.bpp / 8);
      continue;
    }
    for (int x = 0; x < w; x++) {
      uint32_t v = src.Get(sx + x, sy + y);
      dst.Put(dx + x, dy + y, sameFormat ? v : dst.FromColor(src.ToColor(v)));
    }
  }
}

}  // namespace gdi_impl

using namespace gdi_impl;

// Everything but a one-bit bitmap is stored with 32 bits per pixel, whatever depth was asked for.
// Several planes are accepted only with one bit each; 4 planes of 1 bit count as depth 4. Zero
// planes count as one.
HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  if (w < 0 || h < 0 || (planes > 1 && bpp > 1)) return nullptr;
  // An empty size is not an error: the caller gets the shared default bitmap and no new object.
  if (w == 0 || h == 0) return (HBITMAP)DefaultBitmap()->handle;
  UINT depth = bpp * (planes ? planes : 1);
  auto bm = std::make_shared<BitmapObj>();
  bool mono = depth == 1;
  if (!bm->s.Allocate(w, h, mono ? 1 : 32)) return nullptr;
  // Initial bits are used for depths 1, 16, 24 and 32 and ignored for others. As an example of the
  // row size, 3 pixels at 24 bits need 9 bytes and take 10.
  if (bits && (mono || depth == 32 || depth == 24 || depth == 16)) {
    // Device-dependent rows are padded to a word.
    size_t srcStride = (((size_t)w * depth + 15) / 16) * 2;
    const uint8_t* p = (const uint8_t*)bits;
    for (int y = 0; y < h; y++) {
      const uint8_t* row = p + (size_t)y * srcStride;
      if (mono) {
        // Only the bytes that hold pixels are copied, because the padding of the source rows need
        // not match that of the surface.
        std::memcpy(bm->s.Row(y), row, ((size_t)w + 7) / 8);
        continue;
      }
      for (int x = 0; x < w; x++) {
        uint32_t v;
        if (depth == 32)
          v = (uint32_t)row[4 * x] | ((uint32_t)row[4 * x + 1] << 8) | ((uint32_t)row[4 * x + 2] << 16);
        else if (depth == 24)
          v = (uint32_t)row[3 * x] | ((uint32_t)row[3 * x + 1] << 8) | ((uint32_t)row[3 * x + 2] << 16);
        else {
          uint16_t q = (uint16_t)(row[2 * x] | (row[2 * x + 1] << 8));
          uint32_t r = (q >> 10) & 31, g = (q >> 5) & 31, b = q & 31;
          // Five bits are widened to eight by repeating the top bits below, so that 31 becomes 255
          // and not 248; 16 becomes 128 + 4 = 132.
          v = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
        }
        bm->s.Put(x, y, v);
      }
    }
  }
  return (HBITMAP)Register(bm);
}

HBITMAP CreateBitmapIndirect(const BITMAP* b) {
  if (!b) return nullptr;
  return CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits);
}

// The format follows the bitmap selected into a memory context: a DIB section gives another DIB
// section, a one-bit bitmap gives one bit. Any other context gives 32 bits.
HBITMAP CreateCompatibleBitmap(HDC h, int w, int hgt) {
  auto dc = DCOf(h);
  if (!dc || w < 0 || hgt < 0) return nullptr;
  if (w == 0 || hgt == 0) return (HBITMAP)DefaultBitmap()->handle;
  // For a context that is not a memory context cur stays null, which leads to the 32-bit case at
  // the end.
  auto cur = dc->isMemory() ? dc->st.bitmap : nullptr;
  if (cur && cur->dib) {
    // A context holding a DIB section makes DIB sections of the same format.
    DibInfo d;
    d.w = w;
    d.h = hgt;
    d.bpp = cur->s.bpp;
    d.bottomUp = cur->dibHeader.biHeight > 0;
    d.compression = cur->dibHeader.biCompression;
    d.colors = cur->s.colors;
    d.masks[0] = cur->s.rmask;
    d.masks[1] = cur->s.gmask;
    d.masks[2] = cur->s.bmask;
    // DIB rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, so 8 units of 32 bits,
    // or 32 bytes. NewDibSection relies on this value for its allocation.
    d.stride = (((size_t)w * d.bpp + 31) / 32) * 4;
    auto bm = NewDibSection(d, cur->dibHeader);
    return bm ? (HBITMAP)Register(bm) : nullptr;
  }
  bool mono = cur && cur->s.bpp == 1;  // a memory context with its first bitmap is monochrome
  auto bm = std::make_shared<BitmapObj>();
  if (!bm->s.Allocate(w, hgt, mono ? 1 : 32)) return nullptr;
  return (HBITMAP)Register(bm);
}

HBITMAP CreateDIBSection(HDC h, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  // Cleared before anything can fail, so the caller never finds an old pointer beside a null
  // handle.
  if (bits) *bits = nullptr;
  auto dc = DCOf(h);
  DibInfo d;
  if (!ParseDib(info, usage, dc.get(), d)) return nullptr;
  BITMAPINFOHEADER hdr{};
  // A core header is shorter and laid out differently, so it cannot be copied as a
  // BITMAPINFOHEADER; NewDibSection fills in the layout from d.
  if (!d.core) hdr = info->bmiHeader;
  auto bm = NewDibSection(d, hdr);
  if (!bm) return nullptr;
  // This is the lowest address of the pixels, not row 0 of the surface: for a bottom-up DIB it is
  // the bottom row. The memory belongs to the bitmap and goes when the bitmap does.
  if (bits) *bits = bm->s.dibMemory.get();
  return (HBITMAP)Register(bm);
}

// Copies scan lines from the caller's DIB into a bitmap, one row at a time through CopyPixels.
// Stock bitmaps are refused. The result is the number of lines taken from the DIB, including any
// that fall outside the bitmap.
int SetDIBits(HDC h, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto bm = As<BitmapObj>(hbm, Kind::Bitmap);
  auto dc = DCOf(h);
  DibInfo d;
  if (!bm || bm->stock || !bits || !ParseDib(info, usage, dc.get(), d)) return 0;
  bool rle = d.compression == BI_RLE4 || d.compression == BI_RLE8;
  // Coded rows have no fixed length, so a single line cannot be found without decoding from the
  // start. The whole picture is decoded and the requested range is replaced by all lines.
  if (rle) {
    start = 0;
    lines = (UINT)d.h;
  }
  if (start >= (UINT)d.h) return 0;
  // Clamping against what is left after start avoids adding start and lines, which could overflow.
  lines = std::min<UINT>(lines, (UINT)d.h - start);
  // The caller's bits hold scan lines start .. start + lines - 1 (counted from the bottom when bottom-up).
  DibInfo part = d;
  // The buffer holds only the requested lines, so the view must be that high; with the full height
  // a bottom-up base would point past the buffer.
  part.h = (int)lines;
  Surface view;
  std::vector<uint8_t> scratch;
  if (!DibView(rle ? d : part, bits, SIZE_MAX, view, scratch)) return 0;
  int w = std::min(d.w, bm->s.w);
  for (UINT i = 0; i < lines; i++) {
    int dibLine = (int)(start + i);                       // from the DIB's first line
    int dstY = d.bottomUp ? d.h - 1 - dibLine : dibLine;  // row in the picture
    int srcRow = rle ? dstY : (d.bottomUp ? (int)lines - 1 - (int)i : (int)i);
    if (dstY < 0 || dstY >= bm->s.h) continue;
    CopyPixels(view, 0, srcRow, bm->s, 0, dstY, w, 1);
  }
  return (int)lines;
}

// Works in three ways: a bit count of 0 asks for the bitmap's layout, null bits asks for header
// and colour table, and otherwise the pixels are converted to the format named in the header as
// well.
int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  auto bm = As<BitmapObj>(hbm, Kind::Bitmap);
  if (!bm || !info) return 0;
  bool core = info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER);
  if (!core && info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPCOREHEADER* ch = (BITMAPCOREHEADER*)info;
  BITMAPINFOHEADER* ih = &info->bmiHeader;
  int bpp = core ? ch->bcBitCount : ih->biBitCount;
  if (bpp == 0) {
    // Asked for the layout only: the bitmap's own.
    if (core) {
      ch->bcWidth = (WORD)bm->s.w;
      ch->bcHeight = (WORD)bm->s.h;
      ch->bcPlanes = 1;
      ch->bcBitCount = (WORD)bm->s.bpp;
    } else {
      ih->biWidth = bm->s.w;
      ih->biHeight = bm->dib && bm->dibHeader.biHeight < 0 ? -bm->s.h : bm->s.h;
      ih->biPlanes = 1;
      ih->biBitCount = (WORD)bm->s.bpp;
      // A 16-bit bitmap whose green mask is not the five-bit one cannot be described as plain
      // BI_RGB, so it is reported as having masks.
      ih->biCompression = bm->s.bpp == 16 && bm->s.gmask != 0x03E0 ? BI_BITFIELDS : BI_RGB;
      ih->biSizeImage = (DWORD)((((size_t)bm->s.w * bm->s.bpp + 31) / 32) * 4 * bm->s.h);
      ih->biClrUsed = 0;
      ih->biClrImportant = 0;
    }
    return bm->s.h;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  DWORD compression = core ? BI_RGB : ih->biCompression;
  if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return 0;
  bool topDown = !core && ih->biHeight < 0;
  // Fill the header's sizes and the colour table.
  std::vector<RGBQUAD> colors;
  // The bitmap's own colours are used when the depth matches, which lets CopyPixels keep the
  // indices; otherwise the default table is the target of the colour conversion.
  if (bpp <= 8) colors = bm->s.bpp == bpp && !bm->s.colors.empty() ? bm->s.colors : DefaultColors(bpp);
  // The table always has its full length, so the caller needs room for it behind the header: 1024
  // bytes for 8 bits with four-byte entries. Above 8 bits it becomes empty.
  colors.resize(bpp <= 8 ? (size_t)1 << bpp : 0, RGBQUAD{0, 0, 0, 0});
  size_t stride = (((size_t)bm->s.w * bpp + 31) / 32) * 4;
  uint8_t* table;
  if (core) {
    ch->bcWidth = (WORD)bm->s.w;
    ch->bcHeight = (WORD)bm->s.h;
    ch->bcPlanes = 1;
    table = (uint8_t*)info + sizeof(BITMAPCOREHEADER);
    for (size_t i = 0; i < colors.size(); i++) {
      table[3 * i] = colors[i].rgbBlue;
      table[3 * i + 1] = colors[i].rgbGreen;
      table[3 * i + 2] = colors[i].rgbRed;
    }
  } else {
    ih->biWidth = bm->s.w;
    ih->biHeight = topDown ? -bm->s.h : bm->s.h;
    ih->biPlanes = 1;
    ih->biSizeImage = (DWORD)(stride * bm->s.h);
    ih->biClrUsed = 0;
    table = (uint8_t*)info + ih->biSize;
    if (compression == BI_BITFIELDS) {
      // At 16 bits the output is always 5-6-5 here. These masks must stay equal to those set on
      // the output surface below, or the caller would read wrong colours.
      DWORD m[3] = {bpp == 16 ? 0xF800u : 0xFF0000u, bpp == 16 ? 0x07E0u : 0x00FF00u, bpp == 16 ? 0x001Fu : 0x0000FFu};
      std::memcpy(table, m, sizeof m);
    } else if (usage == DIB_RGB_COLORS) {
      if (!colors.empty()) std::memcpy(table, colors.data(), colors.size() * 4);
    } else {
      // For palette use the table is a plain run of 16-bit indices 0, 1, 2 and so on, not colours.
      for (size_t i = 0; i < colors.size(); i++) {
        WORD v = (WORD)i;
        std::memcpy(table + 2 * i, &v, 2);
      }
    }
  }
  // The header and table are already written at this point, so a call without a buffer can be used
  // to learn the sizes first.
  if (!bits) return bm->s.h;
  if (start >= (UINT)bm->s.h) return 0;
  lines = std::min<UINT>(lines, (UINT)bm->s.h - start);
  Surface out;
  out.w = bm->s.w;
  out.h = (int)lines;
  out.bpp = bpp;
  out.colors = colors;
  if (bpp == 16) {
    if (compression == BI_BITFIELDS) {
      out.rmask = 0xF800;
      out.gmask = 0x07E0;
      out.bmask = 0x001F;
    }
  }
  if (topDown) {
    out.base = (uint8_t*)bits;
    out.stride = (ptrdiff_t)stride;
  } else {
    out.base = (uint8_t*)bits + (ptrdiff_t)(lines - 1) * (ptrdiff_t)stride;
    out.stride = -(ptrdiff_t)stride;
  }
  for (UINT i = 0; i < lines; i++) {
    int dibLine = (int)(start + i);
    int srcY = topDown ? dibLine : bm->s.h - 1 - dibLine;
    int outRow = topDown ? (int)i : (int)lines - 1 - (int)i;
    // Clears the padding at the end of the row too, which CopyPixels does not write.
    std::memset(out.Row(outRow), 0, stride);
    CopyPixels(bm->s, 0, srcY, out, 0, outRow, bm->s.w, 1);
  }
  return (int)lines;
}

// The size comes from header, while the format of the initial pixels comes from info, so the two
// may differ. Without a context the bitmap gets 32 bits.
HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  auto dc = DCOf(h);
  if (!header) return nullptr;
  int w, ht, bpp;
  if (header->biSize == sizeof(BITMAPCOREHEADER)) {
    const BITMAPCOREHEADER* ch = (const BITMAPCOREHEADER*)header;
    w = ch->bcWidth;
    ht = ch->bcHeight;
    bpp = ch->bcBitCount;
  } else {
    w = header->biWidth;
    ht = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    bpp = header->biBitCount;
  }
  // The bitmap takes the context's format; a monochrome DIB stays monochrome.
  HBITMAP hbm = bpp == 1 ? CreateBitmap(w, ht, 1, 1, nullptr)
                : dc     ? CreateCompatibleBitmap(h, w, ht)
                         : CreateBitmap(w, ht, 1, 32, nullptr);
  if (!hbm) return nullptr;
  // Pixels are copied only with CBM_INIT and both pointers given. The result of SetDIBits is not
  // checked, so the bitmap is returned even if no line was copied.
  if ((init & CBM_INIT) && bits && info) SetDIBits(h, hbm, 0, (UINT)ht, bits, info, usage);
  return hbm;
}

// Gives direct read access to a 32-bit bitmap, starting at its top row. The stride is in bytes and
// negative for a bottom-up DIB section, so rows must be stepped through a byte pointer. On null
// the output values are left untouched.
const uint32_t* TekumaBitmapPixels(HBITMAP hbm, int* width, int* height, ptrdiff_t* stride) {
  auto bm = As<BitmapObj>(hbm, Kind::Bitmap);
  if (!bm || bm->s.bpp != 32 || !bm->s.base) return nullptr;
  if (width) *width = bm->s.w;
  if (height) *height = bm->s.h;
  if (stride) *stride = bm->s.stride;
  return reinterpret_cast<const uint32_t*>(bm->s.Row(0));
}

BOOL TekumaClearBitmap(HBITMAP hbm) {
  auto bm = As<BitmapObj>(hbm, Kind::Bitmap);
  if (!bm || !bm->s.base || bm->s.h <= 0) return FALSE;
  std::memset(bm->s.Row(0), 0, (size_t)bm->s.stride * (size_t)bm->s.h);
  return TRUE;
}

// Copies rows from the top, padded to a word. Null bits asks for the total size. The buffer may
// end inside a row: 20 one-bit pixels take 3 bytes in a 4-byte row, so a size of 6 gives one full
// row and 2 bytes of the next.
LONG GetBitmapBits(HBITMAP hbm, LONG size, LPVOID bits) {
  auto bm = As<BitmapObj>(hbm, Kind::Bitmap);
  if (!bm || size < 0) return 0;
  int bpp = bm->s.bpp;
  size_t stride = (((size_t)bm->s.w * bpp + 15) / 16) * 2;
  size_t total = stride * bm->s.h;
  if (!bits) return (LONG)total;
  size_t n = std::min(total, (size_t)size);
  uint8_t* out = (uint8_t*)bits;
  size_t rowBytes = ((size_t)bm->s.w * bpp + 7) / 8;
  for (size_t off = 0, y = 0; y < (size_t)bm->s.h && off < n; y++, off += stride) {
    size_t k = std::min(stride, n - off);
    std::memset(out + off, 0, k);
    std::memcpy(out + off, bm->s.Row((int)y), std::min(k, rowBytes));
  }
  return (LONG)n;
}

// Unlike GetBitmapBits it takes whole rows only: with 4-byte rows and a size of 10, two rows are
// stored and 8 is returned.
LONG SetBitmapBits(HBITMAP hbm, DWORD size, const void* bits) {
  auto bm = As<BitmapObj>(hbm, Kind::Bitmap);
  if (!bm || bm->stock || !bits) return 0;
  int bpp = bm->s.bpp;
  size_t stride = (((size_t)bm->s.w * bpp + 15) / 16) * 2;
  size_t rowBytes = ((size_t)bm->s.w * bpp + 7) / 8;
  const uint8_t* in = (const uint8_t*)bits;
  size_t done = 0;
  for (int y = 0; y < bm->s.h && done + stride <= size; y++, done += stride)
    std::memcpy(bm->s.Row(y), in + done, rowBytes);
  return (LONG)done;
}

BOOL GetBitmapDimensionEx(HBITMAP hbm, LPSIZE size) {
  auto bm = As<BitmapObj>(hbm, Kind::Bitmap);
  if (!bm || !size) return FALSE;
  *size = bm->dimension;
  return TRUE;
}

// Works only while a DIB section is selected into the context. The range is cut to the table:
// start 250 and count 20 on 256 entries give 6, and a start past the end gives 0.
UINT GetDIBColorTable(HDC h, UINT start, UINT count, RGBQUAD* colors) {
  auto dc = DCOf(h);
  if (!dc || !dc->st.bitmap || !dc->st.bitmap->dib || !colors) return 0;
  const auto& c = dc->st.bitmap->s.colors;
  if (start >= c.size()) return 0;
  count = std::min<UINT>(count, (UINT)c.size() - start);
  std::copy(c.begin() + start, c.begin() + start + count, colors);
  return count;
}

UINT SetDIBColorTable(HDC h, UINT start, UINT count, const RGBQUAD* colors) {
  auto dc = DCOf(h);
  if (!dc || !dc->st.bitmap || !dc->st.bitmap->dib || !colors) return 0;
  SettleBitmap(*dc->st.bitmap);  // a deferred paint's worker reads the table
  auto& c = dc->st.bitmap->s.colors;
  if (start >= c.size()) return 0;
  count = std::min<UINT>(count, (UINT)c.size() - start);
  std::copy(colors, colors + count, c.begin() + start);
  // Both go together with the new entries, so that anything remembered from the old table can be
  // told from a current value.
  dc->st.bitmap->s.lastColor = CLR_INVALID;
  dc->st.bitmap->s.tableVersion++;
  return count;
}

// The brush keeps its own 32-bit copy of the pattern. The view only borrows the packed DIB and the
// local scratch, so the copy is what lets the brush outlast them.
HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT usage) {
  DibInfo d;
  const BITMAPINFO* bi = (const BITMAPINFO*)packed;
  if (!ParseDib(bi, usage, nullptr, d)) return nullptr;
  Surface view;
  std::vector<uint8_t> scratch;
  if (!DibView(d, (const uint8_t*)packed + d.headerBytes, SIZE_MAX, view, scratch)) return nullptr;
  auto b = std::make_shared<BrushObj>();
  b->style = BS_DIBPATTERN;
  auto pat = std::make_shared<Surface>();
  if (!pat->Allocate(d.w, d.h, 32)) return nullptr;
  CopyPixels(view, 0, 0, *pat, 0, 0, d.w, d.h);
  b->pattern = pat;
  return (HBRUSH)Register(b);
}
