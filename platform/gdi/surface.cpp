// Pixel memory of every depth: reading and writing raw values and turning
// colours into the raw values of a surface.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/gdi/internal.h"

namespace gdi_impl {

bool Surface::Allocate(int width, int height, int bits) {
  if (width <= 0 || height <= 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 4 words or
  // 16 bytes. The product is taken in 64 bits, as it can exceed an int.
  int64_t rowBytes = (((int64_t)width * bits + 31) / 32) * 4;
  if (rowBytes * height > (int64_t)1 << 32) return false;  // 4 GiB: refuse rather than fail later
  w = width;
  h = height;
  bpp = bits;
  stride = (ptrdiff_t)rowBytes;
  // The memory comes zeroed, so a new surface holds raw value 0 everywhere.
  own.reset(static_cast<uint8_t*>(std::calloc((size_t)(rowBytes * height), 1)));
  if (!own) {
    w = h = 0;
    return false;
  }
  base = own.get();
  if (bits == 1) colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  return true;
}

// The caller keeps x inside the row, as it is not checked here. At 32 bits the top byte is
// dropped, so values compare as plain 0xRRGGBB.
uint32_t Surface::Get(int x, int y) const {
  const uint8_t* r = Row(y);
  switch (bpp) {
    case 32: return ((const uint32_t*)r)[x] & 0x00FFFFFFu;
    case 24: {
      const uint8_t* p = r + 3 * x;
      return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16);
    }
    case 16: return ((const uint16_t*)r)[x];
    case 8: return r[x];
    // The left pixel sits in the high bits: byte 0xA3 holds 0xA at even x and 3 at odd x.
    case 4: return (r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
  }
  return 0;
}

void Surface::Put(int x, int y, uint32_t v) {
  uint8_t* r = Row(y);
  switch (bpp) {
    case 32: ((uint32_t*)r)[x] = v & 0x00FFFFFFu; break;
    case 24: {
      uint8_t* p = r + 3 * x;
      p[0] = (uint8_t)v;
      p[1] = (uint8_t)(v >> 8);
      p[2] = (uint8_t)(v >> 16);
      break;
    }
    case 16: ((uint16_t*)r)[x] = (uint16_t)v; break;
    case 8: r[x] = (uint8_t)v; break;
    case 4: {
      // Pixels share this byte, so the neighbour's half is kept: writing 5 at even x turns 0xA3
      // into 0x53.
      uint8_t& b = r[x >> 1];
      if (x & 1)
        b = (uint8_t)((b & 0xF0) | (v & 0xF));
      else
        b = (uint8_t)((b & 0x0F) | ((v & 0xF) << 4));
      break;
    }
    case 1: {
      uint8_t& b = r[x >> 3];
      uint8_t bit = (uint8_t)(0x80 >> (x & 7));
      b = (v & 1) ? (uint8_t)(b | bit) : (uint8_t)(b & ~bit);
      break;
    }
  }
}

namespace {

int Shift(uint32_t mask) {
  int s = 0;
  // Without this return the loop below would never meet a set bit.
  if (!mask) return 0;
  while (!(mask & 1)) {
    mask >>= 1;
    s++;
  }
  return s;
}
int Bits(uint32_t mask) {
  int n = 0;
  while (mask) {
    n += mask & 1;
    mask >>= 1;
  }
  return n;
}
// Keeps the top bits of an 8-bit channel and moves them under the mask. With mask 0x07E0, 200
// becomes 200 >> 2 = 50, then 50 << 5 = 0x640.
uint32_t Pack(uint32_t c8, uint32_t mask) {
  int n = Bits(mask);
  if (!n) return 0;
  return ((c8 >> (8 - std::min(n, 8))) << Shift(mask)) & mask;
}
uint32_t Unpack(uint32_t raw, uint32_t mask) {
  int n = Bits(mask);
  if (!n) return 0;
  uint32_t v = (raw & mask) >> Shift(mask);
  if (n >= 8) return v >> (n - 8);
  // Repeat the bits downwards, so full intensity stays 255.
  uint32_t out = 0;
  // The 5-bit value 22 gives 22 << 3 = 176, then 22 >> 2 = 5 fills the low bits, making 181.
  for (int filled = 0; filled < 8; filled += n) {
    int sh = 8 - n - filled;
    out |= sh >= 0 ? v << sh : v >> -sh;
  }
  return out & 0xFF;
}

}  // namespace

uint32_t Surface::FromColor(COLORREF c) const {
  c &= 0x00FFFFFF;
  switch (bpp) {
    case 32:
    case 24: return RawRgb(c);
    case 16: return Pack(GetRValue(c), rmask) | Pack(GetGValue(c), gmask) | Pack(GetBValue(c), bmask);
    default: {
      // The remembered answer depends on colors, so it holds only while that table stays the same.
      if (c == lastColor) return lastRaw;
      uint32_t best = 0;
      long bestD = std::numeric_limits<long>::max();
      size_t n = colors.size();
      size_t limit = (size_t)1 << bpp;
      // Entries past the depth's range could not be stored in a pixel, so they are not considered.
      if (n > limit) n = limit;
      for (size_t i = 0; i < n; i++) {
        long dr = (long)colors[i].rgbRed - GetRValue(c), dg = (long)colors[i].rgbGreen - GetGValue(c),
             db = (long)colors[i].rgbBlue - GetBValue(c);
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison lets the lowest index win a tie; an empty table yields 0.
        if (d < bestD) {
          bestD = d;
          best = (uint32_t)i;
        }
      }
      lastColor = c;
      lastRaw = best;
      return best;
    }
  }
}

COLORREF Surface::ToColor(uint32_t raw) const {
  switch (bpp) {
    case 32:
    case 24: return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
    case 16: return RGB(Unpack(raw, rmask), Unpack(raw, gmask), Unpack(raw, bmask));
    default:
      if (raw < colors.size()) return RGB(colors[raw].rgbRed, colors[raw].rgbGreen, colors[raw].rgbBlue);
      return 0;
  }
}

}  // namespace gdi_impl
