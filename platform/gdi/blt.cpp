// Bit blocks: BitBlt, StretchBlt, PatBlt, MaskBlt, PlgBlt and the DIB
// transfers, with the ternary raster operations evaluated on pattern,
// source and destination bits.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/dib.h"

namespace gdi_impl {

namespace {

// n bytes copied with stores that bypass the caches (the rows' ends by a
// plain copy); the stores are ordered by a fence at the end of the blit.
void StreamRow(uint8_t* to, const uint8_t* from, size_t n) {
  const size_t head = std::min(n, size_t((16 - (uintptr_t(to) & 15)) & 15));
  std::memcpy(to, from, head);
  size_t i = head;
  for (; i + 64 <= n; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
    const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), e);
  }
  for (; i + 16 <= n; i += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  std::memcpy(to + i, from + i, n - i);
}

bool UsesSource(DWORD rop) {
  uint32_t c = (rop >> 16) & 0xFF;
  return ((c >> 2) ^ c) & 0x33;
}
bool UsesPattern(DWORD rop) {
  uint32_t c = (rop >> 16) & 0xFF;
  return ((c >> 4) ^ c) & 0x0F;
}

struct Source {
  const Surface* s = nullptr;
  bool monoDDB = false;           // 0 takes the destination's text colour, 1 its background
  COLORREF bk = 0;                // source background: the colour that becomes 1 in a monochrome destination
  const Surface* mask = nullptr;  // MaskBlt/PlgBlt mask, 1 bit, aligned with the source
  int maskDX = 0, maskDY = 0;
};

// Raw destination value for each source raw value, where it can be tabled.
struct Converter {
  const Surface* src;
  const Surface* dst;
  bool same = false, toMono = false, fromMono = false;
  uint32_t fromMonoRaw[2] = {0, 0};
  uint32_t monoBkRaw = 0;
  uint32_t Convert(uint32_t v) const {
    if (same) return v;
    if (fromMono) return fromMonoRaw[v & 1];
    if (toMono) return v == monoBkRaw ? 1u : 0u;
    return dst->FromColor(src->ToColor(v));
  }
};

Converter MakeConverter(const Source& src, const Surface& dst, DCObj& dc, bool dstMonoDDB) {
  Converter cv;
  cv.src = src.s;
  cv.dst = &dst;
  const Surface& s = *src.s;
  if (src.monoDDB && !dstMonoDDB) {
    cv.fromMono = true;
    cv.fromMonoRaw[0] = dst.FromColor(dc.st.textColor);
    cv.fromMonoRaw[1] = dst.FromColor(dc.st.bkColor);
  } else if (dstMonoDDB && !src.monoDDB) {
    cv.toMono = true;
    cv.monoBkRaw = s.FromColor(src.bk);
  } else if (s.bpp == dst.bpp &&
             (s.bpp > 8 ? (s.bpp != 16 || (s.rmask == dst.rmask && s.gmask == dst.gmask && s.bmask == dst.bmask))
                        : s.colors.size() == dst.colors.size() &&
                              std::memcmp(s.colors.data(), dst.colors.data(), s.colors.size() * 4) == 0)) {
    cv.same = true;
  }
  return cv;
}

// Draws the source rectangle (sx, sy, sw, sh: signed, mirrored when negative)
// into the destination rectangle (bitmap coordinates, signed likewise).
BOOL StretchCore(DCObj& dc, int64_t dx, int64_t dy, int64_t dw, int64_t dh, const Source* src, double sx, double sy,
                 double sw, double sh, DWORD rop) {
  Raster r;
  if (!MakeRaster(dc, r)) return TRUE;
  if (dw == 0 || dh == 0) return TRUE;
  Surface& d = *r.s;
  bool useS = UsesSource(rop) && src && src->s;
  if (UsesSource(rop) && !useS) return FALSE;
  bool useP = UsesPattern(rop);
  Ink pat;
  if (useP) {
    pat = BrushInk(dc, d, dc.st.brush.get());
    if (pat.none) pat.raw = 0;  // a hollow brush patterns with zeros
  }
  bool dstMonoDDB = dc.st.bitmap && d.bpp == 1 && !dc.st.bitmap->dib;
  Converter cv;
  if (useS) cv = MakeConverter(*src, d, dc, dstMonoDDB);
  const Surface* ss = useS ? src->s : nullptr;
  int64_t x0 = std::min(dx, dx + dw), x1 = std::max(dx, dx + dw);
  int64_t y0 = std::min(dy, dy + dh), y1 = std::max(dy, dy + dh);
  x0 = std::max<int64_t>(x0, r.box.left);
  x1 = std::min<int64_t>(x1, r.box.right);
  y0 = std::max<int64_t>(y0, r.box.top);
  y1 = std::min<int64_t>(y1, r.box.bottom);
  if (x0 >= x1 || y0 >= y1) return TRUE;
  uint32_t code = (rop >> 16) & 0xFF;
  uint32_t mask = d.Mask();
  // Source column and row of every destination column and row (nearest pixel).
  std::vector<int> colSrc, rowSrc;
  if (useS) {
    colSrc.resize((size_t)(x1 - x0));
    for (int64_t X = x0; X < x1; X++) {
      double f = (X + 0.5 - dx) / (double)dw;
      colSrc[(size_t)(X - x0)] = (int)std::floor(sx + f * sw);
    }
    rowSrc.resize((size_t)(y1 - y0));
    for (int64_t Y = y0; Y < y1; Y++) {
      double f = (Y + 0.5 - dy) / (double)dh;
      rowSrc[(size_t)(Y - y0)] = (int)std::floor(sy + f * sh);
    }
  }
  // The source column of destination column a, when the source columns of
  // [a, b) run straight along the destination's within the source; else -1.
  auto straight = [&](int64_t a, int64_t b) {
    const int first = colSrc[(size_t)(a - x0)];
    if (first < 0 || first + (b - a) > ss->w) return -1;
    for (int64_t X = a; X < b; X++)
      if (colSrc[(size_t)(X - x0)] != first + (X - a)) return -1;
    return first;
  };
  const bool plainCopy = code == 0xCC && useS && cv.same && d.bpp >= 8 && !src->mask;
  // A source that overlaps the destination is read from a copy, unless it
  // is a plain copy of whole rows into one clip rectangle (a scroll), which
  // moves the rows in place in an order that reads each before it is
  // overwritten.
  Surface copy;
  int rowStep = 1;
  if (useS && ss->base == d.base) {
    bool inPlace = plainCopy && r.clip->size() == 1 && straight(x0, x1) >= 0;
    for (int64_t Y = y0 + 1; Y < y1 && inPlace; Y++)
      inPlace = rowSrc[(size_t)(Y - y0)] == rowSrc[(size_t)(Y - y0 - 1)] + 1;
    if (inPlace) {
      // Rows moving down are moved from the bottom up.
      if (rowSrc[0] < y0) rowStep = -1;
    } else {
      copy.Allocate(ss->w, ss->h, ss->bpp);
      copy.colors = ss->colors;
      copy.rmask = ss->rmask;
      copy.gmask = ss->gmask;
      copy.bmask = ss->bmask;
      for (int y = 0; y < ss->h; y++) std::memcpy(copy.Row(y), ss->Row(y), (size_t)std::llabs(copy.stride));
      ss = &copy;
    }
  }
  // A plain copy of megabytes between two pictures (a view's kept picture
  // to its screen) goes past the caches: its rows are written whole and not
  // read back by the copy, and taken into the cache they would first be read.
  const bool streamed = useS && plainCopy && ss->base != d.base && (x1 - x0) * (y1 - y0) * (d.bpp / 8) >= (1 << 20);
  for (const RECT& cr : *r.clip) {
    int cx0 = (int)std::max<int64_t>(x0, cr.left), cx1 = (int)std::min<int64_t>(x1, cr.right);
    int cy0 = (int)std::max<int64_t>(y0, cr.top), cy1 = (int)std::min<int64_t>(y1, cr.bottom);
    if (cx0 >= cx1 || cy0 >= cy1) continue;
    // Whether the source columns run straight along the destination's, the
    // same for every row: plain copies of like pixels then go row by row,
    // and so do exclusive-ors of them.
    const int firstColumn = useS && (plainCopy || code == 0x66) ? straight(cx0, cx1) : -1;
    const bool rowCopy = plainCopy && firstColumn >= 0;
    const bool straightColumns = code == 0x66 && firstColumn >= 0;
    for (int n = 0; n < cy1 - cy0; n++) {
      const int Y = rowStep > 0 ? cy0 + n : cy1 - 1 - n;
      int syy = useS ? rowSrc[(size_t)(Y - y0)] : 0;
      if (useS && (syy < 0 || syy >= ss->h)) continue;
      if (rowCopy) {
        const size_t bytes = (size_t)d.bpp / 8;
        uint8_t* to = d.Row(Y) + (size_t)cx0 * bytes;
        const uint8_t* from = ss->Row(syy) + (size_t)firstColumn * bytes;
        if (streamed)
          StreamRow(to, from, (size_t)(cx1 - cx0) * bytes);
        else
          std::memmove(to, from, (size_t)(cx1 - cx0) * bytes);
        continue;
      }
      // So do an exclusive-or of like 32-bit pixels (a band laid over a
      // window and taken off again) and fills with black or white.
      if (straightColumns && cv.same && d.bpp == 32 && !src->mask) {
        uint32_t* to = reinterpret_cast<uint32_t*>(d.Row(Y)) + cx0;
        const uint32_t* from = reinterpret_cast<const uint32_t*>(ss->Row(syy)) + firstColumn;
        for (int i = 0, n = cx1 - cx0; i < n; i++) to[i] = (to[i] ^ from[i]) & 0x00FFFFFFu;
        continue;
      }
      // A stretched plain copy of like 32-bit pixels (a view's picture
      // scaled for a zoom step) takes each column's pixel from the table.
      if (plainCopy && d.bpp == 32 && ss->bpp == 32) {
        uint32_t* to = reinterpret_cast<uint32_t*>(d.Row(Y));
        const uint32_t* from = reinterpret_cast<const uint32_t*>(ss->Row(syy));
        const int* column = colSrc.data() + (cx0 - x0);
        for (int X = cx0; X < cx1; ++X, ++column)
          if (unsigned(*column) < unsigned(ss->w)) to[X] = from[*column] & mask & 0x00FFFFFFu;
        continue;
      }
      if (!useS && !useP && (code == 0x00 || code == 0xFF) && d.bpp == 32) {
        uint32_t* to = reinterpret_cast<uint32_t*>(d.Row(Y));
        std::fill(to + cx0, to + cx1, code == 0xFF ? 0x00FFFFFFu : 0u);
        continue;
      }
      for (int X = cx0; X < cx1; X++) {
        uint32_t S = 0, P = 0;
        if (useS) {
          int sxx = colSrc[(size_t)(X - x0)];
          if (sxx < 0 || sxx >= ss->w) continue;
          if (src->mask) {
            int mx = sxx + src->maskDX, my = syy + src->maskDY;
            if (mx < 0 || my < 0 || mx >= src->mask->w || my >= src->mask->h || !src->mask->Get(mx, my)) continue;
          }
          S = cv.Convert(ss->Get(sxx, syy));
        }
        if (useP) {
          P = pat.raw;
          if (pat.pat) {
            int px = (X - pat.orgX) % pat.patW, py = (Y - pat.orgY) % pat.patH;
            if (px < 0) px += pat.patW;
            if (py < 0) py += pat.patH;
            P = pat.pat[(size_t)py * pat.patW + px];
          }
        }
        uint32_t D = (code == 0xCC || code == 0xF0 || code == 0x00 || code == 0xFF) ? 0 : d.Get(X, Y);
        d.Put(X, Y, Rop3(rop, P, S, D) & mask);
      }
    }
  }
  if (streamed) _mm_sfence();
  return TRUE;
}

struct DevRect {
  int64_t x, y, w, h;
};

DevRect ToDevice(DCObj& dc, int x, int y, int w, int h) {
  int64_t x0 = LtoDX(dc.st, x), y0 = LtoDY(dc.st, y);
  int64_t x1 = LtoDX(dc.st, (int64_t)x + w), y1 = LtoDY(dc.st, (int64_t)y + h);
  return DevRect{x0 + dc.origin.x, y0 + dc.origin.y, x1 - x0, y1 - y0};
}

bool SourceOf(HDC h, Source& out, DCObj*& sdc, std::shared_ptr<DCObj>& hold) {
  hold = DCOf(h);
  if (!hold) return false;
  sdc = hold.get();
  out.s = Target(*sdc);
  if (!out.s) return false;
  out.monoDDB = out.s->bpp == 1 && sdc->st.bitmap && !sdc->st.bitmap->dib;
  out.bk = sdc->st.bkColor;
  return true;
}

BOOL Blt(HDC hd, int x, int y, int w, int h, HDC hs, int xs, int ys, int ws, int hs_, DWORD rop, HBITMAP hmask, int xm,
         int ym) {
  auto dc = DCOf(hd);
  if (!dc) return FALSE;
  Source src;
  DCObj* sdc = nullptr;
  std::shared_ptr<DCObj> hold;
  bool needS = UsesSource(rop);
  if (needS && !SourceOf(hs, src, sdc, hold)) return FALSE;
  std::shared_ptr<BitmapObj> mb;
  if (hmask) {
    mb = As<BitmapObj>(hmask, Kind::Bitmap);
    if (!mb || mb->s.bpp != 1) return FALSE;
  }
  DevRect dr = ToDevice(*dc, x, y, w, h);
  double sx = 0, sy = 0, sw = 0, sh = 0;
  if (needS) {
    DevRect sr = ToDevice(*sdc, xs, ys, ws, hs_);
    sx = (double)sr.x;
    sy = (double)sr.y;
    sw = (double)sr.w;
    sh = (double)sr.h;
    if (mb) {
      src.mask = &mb->s;
      src.maskDX = xm - (int)sr.x;
      src.maskDY = ym - (int)sr.y;
    }
  }
  return StretchCore(*dc, dr.x, dr.y, dr.w, dr.h, needS ? &src : nullptr, sx, sy, sw, sh, rop);
}

}  // namespace

// A pattern blit on a context that records nothing (a deferred paint's worker).
BOOL ExecuteBlt(DCObj& dc, const Call& c) {
  if (c.op != Op::PatBlt || UsesSource(c.flags)) return FALSE;
  DevRect dr = ToDevice(dc, c.a[0], c.a[1], c.a[2], c.a[3]);
  return StretchCore(dc, dr.x, dr.y, dr.w, dr.h, nullptr, 0, 0, 0, 0, c.flags);
}

}  // namespace gdi_impl

using namespace gdi_impl;

BOOL TekumaStartCopyBeside(HDC hd, int x, int y, int w, int h, HBITMAP from, int xs, int ys) {
  auto dc = DCOf(hd);
  // The bitmap found without waiting for a deferred paint drawing into it.
  BitmapObj* bm = Find<BitmapObj>(from, Kind::Bitmap);
  if (!dc || !bm || !bm->s.base || dc->recorder || w <= 0 || h <= 0) return FALSE;
  if (dc->st.bitmap && dc->st.bitmap.get() == bm) return FALSE;
  const DevRect dr = ToDevice(*dc, x, y, w, h);
  if (dr.w != w || dr.h != h) return FALSE;  // a mapping that scales: the plain way
  Raster r;
  if (!MakeRaster(*dc, r)) return TRUE;  // nothing of it is shown
  const Surface& d = *r.s;
  const Surface& s = bm->s;
  if (d.bpp != 32 || s.bpp != 32) return FALSE;
  // The rows of each clip rectangle, within the source's pixels (those
  // beyond it leave the destination as it is, as a blit does).
  std::vector<RowCopy> rows;
  for (const RECT& cr : *r.clip) {
    int64_t x0 = std::max<int64_t>(dr.x, cr.left), x1 = std::min<int64_t>(dr.x + dr.w, cr.right);
    int64_t y0 = std::max<int64_t>(dr.y, cr.top), y1 = std::min<int64_t>(dr.y + dr.h, cr.bottom);
    const int64_t sx = xs - dr.x, sy = ys - dr.y;  // source = destination + (sx, sy)
    x0 = std::max<int64_t>(x0, -sx);
    x1 = std::min<int64_t>(x1, s.w - sx);
    y0 = std::max<int64_t>(y0, -sy);
    y1 = std::min<int64_t>(y1, s.h - sy);
    if (x0 >= x1 || y0 >= y1) continue;
    for (int64_t Y = y0; Y < y1; ++Y)
      rows.push_back(RowCopy{d.Row(int(Y)) + x0 * 4, s.Row(int(Y + sy)) + (x0 + sx) * 4, size_t(x1 - x0) * 4});
  }
  CopyRowsBeside(rows);
  return TRUE;
}

void TekumaFinishCopyBeside() { FinishRowsBeside(); }

BOOL BitBlt(HDC hd, int x, int y, int w, int h, HDC hs, int xs, int ys, DWORD rop) {
  Call c{Op::BitBlt};
  int v[8] = {x, y, w, h, xs, ys, w, h};
  std::copy(v, v + 8, c.a);
  c.src = hs;
  c.flags = rop;
  auto dc = DCOf(hd);
  if (dc && dc->recorder) return dc->recorder->Record(*dc, c);
  return Blt(hd, x, y, w, h, hs, xs, ys, w, h, rop, nullptr, 0, 0);
}

BOOL StretchBlt(HDC hd, int x, int y, int w, int h, HDC hs, int xs, int ys, int ws, int hs_, DWORD rop) {
  auto dc = DCOf(hd);
  if (dc && dc->recorder) {
    Call c{Op::StretchBlt};
    int v[8] = {x, y, w, h, xs, ys, ws, hs_};
    std::copy(v, v + 8, c.a);
    c.src = hs;
    c.flags = rop;
    return dc->recorder->Record(*dc, c);
  }
  return Blt(hd, x, y, w, h, hs, xs, ys, ws, hs_, rop, nullptr, 0, 0);
}

BOOL PatBlt(HDC hd, int x, int y, int w, int h, DWORD rop) {
  if (UsesSource(rop)) return FALSE;
  auto dc = DCOf(hd);
  if (dc && dc->recorder) {
    Call c{Op::PatBlt};
    int v[4] = {x, y, w, h};
    std::copy(v, v + 4, c.a);
    c.flags = rop;
    return dc->recorder->Record(*dc, c);
  }
  return Blt(hd, x, y, w, h, nullptr, 0, 0, 0, 0, rop, nullptr, 0, 0);
}

BOOL MaskBlt(HDC hd, int x, int y, int w, int h, HDC hs, int xs, int ys, HBITMAP mask, int xm, int ym, DWORD rop) {
  // The high byte of the operation applies where the mask is 0, the low one where it is 1.
  DWORD fore = rop & 0x00FFFFFFu;
  DWORD back = (rop >> 8) & 0x00FF0000u;
  if (!mask) return BitBlt(hd, x, y, w, h, hs, xs, ys, fore);
  auto mb = As<BitmapObj>(mask, Kind::Bitmap);
  if (!mb || mb->s.bpp != 1) return FALSE;
  // Where the mask is 0: the background operation through an inverted mask.
  Surface inv;
  if (!inv.Allocate(mb->s.w, mb->s.h, 1)) return FALSE;
  for (int yy = 0; yy < mb->s.h; yy++)
    for (int xx = 0; xx < mb->s.w; xx++) inv.Put(xx, yy, mb->s.Get(xx, yy) ^ 1u);
  auto invBm = std::make_shared<BitmapObj>();
  invBm->s = std::move(inv);
  invBm->s.base = invBm->s.own.get();
  HBITMAP hinv = (HBITMAP)Register(invBm);
  BOOL a = Blt(hd, x, y, w, h, hs, xs, ys, w, h, back, hinv, xm, ym);
  BOOL b = Blt(hd, x, y, w, h, hs, xs, ys, w, h, fore, mask, xm, ym);
  DeleteObject(hinv);
  return a && b;
}

BOOL PlgBlt(HDC hd, const POINT* pts, HDC hs, int xs, int ys, int w, int h, HBITMAP hmask, int xm, int ym) {
  auto dc = DCOf(hd);
  if (!dc || !pts || w == 0 || h == 0) return FALSE;
  Source src;
  DCObj* sdc = nullptr;
  std::shared_ptr<DCObj> hold;
  if (!SourceOf(hs, src, sdc, hold)) return FALSE;
  std::shared_ptr<BitmapObj> mb;
  if (hmask) {
    mb = As<BitmapObj>(hmask, Kind::Bitmap);
    if (!mb || mb->s.bpp != 1) return FALSE;
  }
  Raster r;
  if (!MakeRaster(*dc, r)) return TRUE;
  // Corners of the source's top-left, top-right and bottom-left in the destination.
  double px[3], py[3];
  for (int i = 0; i < 3; i++) {
    px[i] = LtoDXf(dc->st, pts[i].x) + dc->origin.x;
    py[i] = LtoDYf(dc->st, pts[i].y) + dc->origin.y;
  }
  DevRect sr = ToDevice(*sdc, xs, ys, w, h);
  double ax = px[1] - px[0], ay = py[1] - py[0], bx = px[2] - px[0], by = py[2] - py[0];
  double det = ax * by - ay * bx;
  if (det == 0) return FALSE;
  double minx = std::min({px[0], px[1], px[2], px[1] + bx}), maxx = std::max({px[0], px[1], px[2], px[1] + bx});
  double miny = std::min({py[0], py[1], py[2], py[1] + by}), maxy = std::max({py[0], py[1], py[2], py[1] + by});
  int X0 = (int)std::max<double>(std::floor(minx), r.box.left),
      X1 = (int)std::min<double>(std::ceil(maxx), r.box.right);
  int Y0 = (int)std::max<double>(std::floor(miny), r.box.top),
      Y1 = (int)std::min<double>(std::ceil(maxy), r.box.bottom);
  Surface& d = *r.s;
  bool dstMonoDDB = dc->st.bitmap && d.bpp == 1 && !dc->st.bitmap->dib;
  Converter cv = MakeConverter(src, d, *dc, dstMonoDDB);
  for (int Y = Y0; Y < Y1; Y++)
    for (int X = X0; X < X1; X++) {
      if (!Visible(*dc, X, Y)) continue;
      double qx = X + 0.5 - px[0], qy = Y + 0.5 - py[0];
      double u = (qx * by - qy * bx) / det, v = (ax * qy - ay * qx) / det;
      if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
      int sxx = (int)std::floor(sr.x + u * sr.w), syy = (int)std::floor(sr.y + v * sr.h);
      if (sxx < 0 || syy < 0 || sxx >= src.s->w || syy >= src.s->h) continue;
      if (mb) {
        int mx = xm + (sxx - (int)sr.x), my = ym + (syy - (int)sr.y);
        if (mx < 0 || my < 0 || mx >= mb->s.w || my >= mb->s.h || !mb->s.Get(mx, my)) continue;
      }
      d.Put(X, Y, cv.Convert(src.s->Get(sxx, syy)));
    }
  return TRUE;
}

int StretchDIBits(HDC h, int x, int y, int w, int hh, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto dc = DCOf(h);
  if (!dc) return 0;
  DibInfo d;
  if (!ParseDib(info, usage, dc.get(), d)) return 0;
  if (dc->recorder) {
    Call c{Op::StretchDIBits};
    int v[8] = {x, y, w, hh, xs, ys, ws, hs};
    std::copy(v, v + 8, c.a);
    c.bits = bits;
    c.info = info;
    c.flags = rop;
    c.n = (int)usage;
    return dc->recorder->Record(*dc, c) ? hs : 0;
  }
  Source src;
  Surface view;
  std::vector<uint8_t> scratch;
  if (UsesSource(rop)) {
    if (!DibView(d, bits, SIZE_MAX, view, scratch)) return 0;
    src.s = &view;
  }
  DevRect dr = ToDevice(*dc, x, y, w, hh);
  // The source's y counts from the bottom row of a bottom-up picture.
  double sy = d.bottomUp ? (double)d.h - ys - hs : ys;
  if (!StretchCore(*dc, dr.x, dr.y, dr.w, dr.h, UsesSource(rop) ? &src : nullptr, xs, sy, ws, hs, rop)) return 0;
  return hs < 0 ? -hs : hs;
}

int SetDIBitsToDevice(HDC h, int x, int y, DWORD w, DWORD hh, int xs, int ys, UINT start, UINT lines, const void* bits,
                      const BITMAPINFO* info, UINT usage) {
  auto dc = DCOf(h);
  if (!dc || !bits) return 0;
  DibInfo d;
  if (!ParseDib(info, usage, dc.get(), d)) return 0;
  if (w > (1u << 16) || hh > (1u << 16)) return 0;
  if (dc->recorder) {
    Call c{Op::SetDIBitsToDevice};
    int v[9] = {x, y, (int)w, (int)hh, xs, ys, (int)start, (int)lines, (int)usage};
    std::copy(v, v + 9, c.a);
    c.bits = bits;
    c.info = info;
    return dc->recorder->Record(*dc, c) ? (int)lines : 0;
  }
  bool rle = d.compression == BI_RLE4 || d.compression == BI_RLE8;
  if (rle) {
    start = 0;
    lines = (UINT)d.h;
  }
  if (start >= (UINT)d.h) return 0;
  lines = std::min<UINT>(lines, (UINT)d.h - start);
  DibInfo part = d;
  part.h = (int)lines;
  Surface view;
  std::vector<uint8_t> scratch;
  if (!DibView(rle ? d : part, bits, SIZE_MAX, view, scratch)) return 0;
  Raster r;
  if (!MakeRaster(*dc, r)) return (int)lines;
  bool dstMonoDDB = dc->st.bitmap && r.s->bpp == 1 && !dc->st.bitmap->dib;
  Source src;
  src.s = &view;
  Converter cv = MakeConverter(src, *r.s, *dc, dstMonoDDB);
  int64_t dx0 = LtoDX(dc->st, x) + dc->origin.x, dy0 = LtoDY(dc->st, y) + dc->origin.y;
  int done = 0;
  for (UINT i = 0; i < lines; i++) {
    int k = (int)(start + i);  // line number in the picture's own order
    if (k < ys || k >= ys + (int)hh) continue;
    int64_t Y = d.bottomUp ? dy0 + (ys + (int64_t)hh - 1 - k) : dy0 + (k - ys);
    int row = rle ? (d.bottomUp ? d.h - 1 - k : k) : (d.bottomUp ? (int)lines - 1 - (int)i : (int)i);
    done++;
    if (Y < r.box.top || Y >= r.box.bottom) continue;
    for (DWORD c = 0; c < w; c++) {
      int sx = xs + (int)c;
      if (sx < 0 || sx >= d.w) continue;
      int64_t X = dx0 + c;
      if (X < r.box.left || X >= r.box.right || !Visible(*dc, (int)X, (int)Y)) continue;
      r.s->Put((int)X, (int)Y, cv.Convert(view.Get(sx, row)));
    }
  }
  return done;
}
