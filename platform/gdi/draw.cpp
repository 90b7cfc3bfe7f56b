// Lines and shapes with Win32's pixel rules: a line leaves off its last
// pixel; rectangles, ellipses, arcs, pies and chords fill their bounding box
// with the right and bottom edges outside. Every drawing call passes one
// dispatch point, where a recording context takes it instead.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/gdi/internal.h"

namespace gdi_impl {

namespace {

// ---- one-pixel lines ----
struct Dashes {
  const int* seg = nullptr;
  int n = 0;
  int total = 0;
};

const int kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6}, kDashDotDot[] = {9, 3, 3, 3, 3, 3},
          kAlternate[] = {1, 1};

Dashes DashesOf(const PenObj* p, std::vector<int>& store) {
  Dashes d;
  switch (p ? p->Style() : PS_SOLID) {
    case PS_DASH:
      d.seg = kDash;
      d.n = 2;
      break;
    case PS_DOT:
      d.seg = kDot;
      d.n = 2;
      break;
    case PS_DASHDOT:
      d.seg = kDashDot;
      d.n = 4;
      break;
    case PS_DASHDOTDOT:
      d.seg = kDashDotDot;
      d.n = 6;
      break;
    case PS_ALTERNATE:
      d.seg = kAlternate;
      d.n = 2;
      break;
    case PS_USERSTYLE:
      for (DWORD v : p->user) store.push_back((int)std::max<DWORD>(1, std::min<DWORD>(v, 1 << 16)));
      d.seg = store.data();
      d.n = (int)store.size();
      break;
    default: return d;
  }
  for (int i = 0; i < d.n; i++) d.total += d.seg[i];
  return d;
}

// Whether position k of the dash pattern is drawn.
inline bool DashOn(const Dashes& d, int k) {
  int m = k % d.total;
  for (int i = 0; i < d.n; i++) {
    if (m < d.seg[i]) return (i & 1) == 0;
    m -= d.seg[i];
  }
  return true;
}

inline int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

// Whether a one-pixel line may take the quick walk: solid ink copied onto
// 32-bit pixels with one rectangle of clip, no dashes.
inline bool QuickInk(const Raster& r, const Ink& ink, const Dashes* dash) {
  return !dash && ink.rop2 == R2_COPYPEN && !ink.pat && !ink.none && r.s->bpp == 32 && r.clip->size() == 1;
}

#if defined(__x86_64__)
// A short walk of n pixels (1 to 8) from px, each pixel after the first
// step(the one before), set to raw by eight stores whatever its length,
// those past its end on its last pixel again: no loop whose end a
// predictor misses at every walk of another length. Each step is a
// conditional move.
template <class Step>
__attribute__((always_inline)) inline void ShortWalk(uint32_t* px, int64_t n, uint32_t raw, Step&& step) {
  uint32_t* q = px;
  *q = raw;
#pragma GCC unroll 7
  for (int64_t k = 1; k < 8; k++) {
    uint32_t* const to = step(q);
    asm("cmp %[k], %[n]\n\t"
        "cmovg %[to], %[q]"
        : [q] "+r"(q)
        : [k] "ri"(k), [n] "r"(n), [to] "r"(to)
        : "cc");
    *q = raw;
  }
}
#endif

// The pixels of a short slanted walk, n of 1 to 8 along the major axis and
// a (1 to n) along the minor one, its remainder counted towards the side
// the minor coordinate moves to (one less where it moves back): for each of
// eight stores, the steps along the major axis and the minor one from the
// first pixel, the stores past the end on its last pixel again, as the
// walk's own stepping puts them. Eight stores at once, none waiting for the
// one before.
struct ShortSlant {
  uint8_t major[8], minor[8];
};
struct ShortSlants {
  ShortSlant by[8][8][2];  // [n - 1][a - 1][back]
};
constexpr ShortSlants MakeShortSlants() {
  ShortSlants t{};
  for (int n = 1; n <= 8; n++)
    for (int a = 1; a <= n; a++)
      for (int back = 0; back < 2; back++) {
        ShortSlant& s = t.by[n - 1][a - 1][back];
        int rem = n - back, major = 0, minor = 0;
        for (int k = 0; k < 8; k++) {
          if (k > 0 && k < n) {
            rem += 2 * a;
            major = k;
            if (rem >= 2 * n) rem -= 2 * n, minor++;
          }
          s.major[k] = uint8_t(major);
          s.minor[k] = uint8_t(minor);
        }
      }
  return t;
}
constexpr ShortSlants kShortSlants = MakeShortSlants();

// The walk of a quick line from the pixel at px by (dx, dy) pixels, the last
// left off, stride pixels from a row to the next; how many it drew. Every
// pixel lies between the ends, so none needs a test. The same pixels as
// ThinLine's walk, stepped the same way. Xor: the pixels are turned by the
// ink (a band's exclusive-or drawing) rather than set to it; each pixel of
// the walk is met once, so the result is ThinLine's.
template <bool Xor = false>
__attribute__((always_inline)) inline int64_t QuickWalk(uint32_t* px, ptrdiff_t stride, int64_t dx, int64_t dy,
                                                        uint32_t raw) {
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  auto put = [raw](uint32_t * q) __attribute__((always_inline)) {
    if (Xor)
      *q ^= raw;
    else
      *q = raw;
  };
  // Most lines of a plan run along a row or a column: the pixels from the
  // first towards the end, with no remainder kept.
  // The choices by the line's direction are made by masks, not branches: a
  // plan's lines run every way, which a predictor cannot guess from line to
  // line.
  if (ady == 0) {
    uint32_t* first = px - ((adx - 1) & -int64_t(dx <= 0));
    if (Xor)
      for (int64_t t = 0; t < adx; t++) first[t] ^= raw;
    else
      Fill32(first, adx, raw);
    return adx;
  }
  if (adx == 0) {
    const ptrdiff_t step = dy > 0 ? stride : -stride;
#if defined(__x86_64__)
    if (!Xor && ady <= 8) {
      ShortWalk(
          px, ady, raw, [step](uint32_t * q) __attribute__((always_inline)) { return q + step; });
      return ady;
    }
#endif
    for (int64_t t = ady; t > 0; t--, px += step) put(px);
    return ady;
  }
  // All ones where x is the major axis.
  const int64_t xMajor = -int64_t(adx >= ady);
  const int64_t n = (adx & xMajor) | (ady & ~xMajor);
  const int64_t dMinor = (dy & xMajor) | (dx & ~xMajor);
  // 1 or -1 by the sign of a step (none is 0 here).
  auto sign = [](int64_t d) __attribute__((always_inline)) { return (int64_t(d > 0) << 1) - 1; };
  const ptrdiff_t majorPtr = (sign(dx) & xMajor) | ((sign(dy) * stride) & ~xMajor);
  const ptrdiff_t minorPtr = sign(dMinor) * ((stride & xMajor) | (1 & ~xMajor));
  if (!Xor && n <= 8) {
    const ShortSlant& s = kShortSlants.by[n - 1][std::llabs(dMinor) - 1][dMinor < 0];
#pragma GCC unroll 8
    for (int k = 0; k < 8; k++) px[ptrdiff_t(s.major[k]) * majorPtr + ptrdiff_t(s.minor[k]) * minorPtr] = raw;
    return n;
  }
  const int64_t den = 2 * n, astep = 2 * std::llabs(dMinor);
  // The remainder counted towards the side the minor coordinate moves
  // to: a line going the other way rounds its halves the same way.
  int64_t rem = n - int64_t(dMinor < 0);
  // The minor step taken by conditional moves, not a branch: a slanted
  // line's steps follow its slope, which a predictor cannot guess from line
  // to line (the compiler, left to itself, branches). Both steps are worked
  // out before the loop.
  const ptrdiff_t bothPtr = majorPtr + minorPtr;
  // The step from a pixel to the next, the remainder carried on.
  auto next = [&](uint32_t * q) __attribute__((always_inline)) {
    rem += astep;
    int64_t less = rem - den;
    ptrdiff_t step = majorPtr;
#if defined(__x86_64__)
    asm("cmp %[den], %[rem]\n\t"
        "cmovge %[less], %[rem]\n\t"
        "cmovge %[both], %[step]"
        : [rem] "+r"(rem), [step] "+r"(step)
        : [den] "r"(den), [less] "r"(less), [both] "r"(bothPtr)
        : "cc");
#else
    const int64_t over = -int64_t(rem >= den);
    rem -= den & over;
    step += minorPtr & over;
    (void)less;
#endif
    return q + step;
  };
  for (int64_t t = n; t > 0; t--) {
    put(px);
    px = next(px);
  }
  return n;
}

// A line of a quick ink from (x0, y0) towards (x1, y1), drawn when both ends
// lie inside the clip rectangle (false, drawing nothing, when not).
// The usual line of a paint: the walk starts at the first pixel without
// clipping.
inline bool QuickLine(const Raster& r, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t raw, int* stylePos) {
  const RECT& box = r.box;
  // Inside [left, right) as one unsigned comparison each.
  const uint64_t w = uint64_t(int64_t(box.right) - box.left), h = uint64_t(int64_t(box.bottom) - box.top);
  if (!(uint64_t(x0 - box.left) < w && uint64_t(x1 - box.left) < w && uint64_t(y0 - box.top) < h &&
        uint64_t(y1 - box.top) < h))
    return false;
  const ptrdiff_t stride = r.s->stride / 4;
  uint32_t* px = reinterpret_cast<uint32_t*>(r.s->base) + (ptrdiff_t)y0 * stride + (ptrdiff_t)x0;
  const int64_t n = QuickWalk(px, stride, x1 - x0, y1 - y0, raw);
  if (stylePos) *stylePos += (int)n;  // n is below the picture's size
  return true;
}

// Draws from (x0, y0) towards (x1, y1) without the last pixel. The minor
// coordinate of step t is the nearest to the exact line, halves rounding up.
// gap: ink for the pattern's gaps (null: gaps stay untouched).
void ThinLine(const Raster& r, int64_t x0, int64_t y0, int64_t x1, int64_t y1, const Ink& ink, const Dashes* dash,
              const Ink* gap, int* stylePos) {
  if (QuickInk(r, ink, dash) && QuickLine(r, x0, y0, x1, y1, ink.raw, stylePos)) return;
  const int64_t kFar = (int64_t)1 << 24;
  if (std::llabs(x0) > kFar || std::llabs(y0) > kFar || std::llabs(x1) > kFar || std::llabs(y1) > kFar) {
    // Far coordinates (printing does not clip first): cut the line to a little
    // more than the box in floating point, so the stepping below cannot overflow.
    double ax = (double)x0, ay = (double)y0, bx = (double)x1, by = (double)y1;
    double t0 = 0, t1 = 1, ddx = bx - ax, ddy = by - ay;
    double lim[4][2] = {{-ddx, ax - (r.box.left - 4.0)},
                        {ddx, (r.box.right + 4.0) - ax},
                        {-ddy, ay - (r.box.top - 4.0)},
                        {ddy, (r.box.bottom + 4.0) - ay}};
    for (auto& l : lim) {
      if (l[0] == 0) {
        if (l[1] < 0) return;
        continue;
      }
      double t = l[1] / l[0];
      if (l[0] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
    if (t0 > t1) return;
    x1 = std::llround(ax + ddx * t1);
    y1 = std::llround(ay + ddy * t1);
    x0 = std::llround(ax + ddx * t0);
    y0 = std::llround(ay + ddy * t0);
  }
  int64_t dx = x1 - x0, dy = y1 - y0;
  int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  if (adx == 0 && ady == 0) return;
  bool xMajor = adx >= ady;
  int64_t n = xMajor ? adx : ady;  // pixels to draw
  int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  int64_t dMinor = xMajor ? dy : dx;
  int sMajor = (xMajor ? dx : dy) > 0 ? 1 : -1;
  // Clip the run to the major extent of the box.
  int64_t lo = xMajor ? r.box.left : r.box.top, hi = (xMajor ? r.box.right : r.box.bottom) - 1;
  int64_t minorLo = xMajor ? r.box.top : r.box.left, minorHi = (xMajor ? r.box.bottom : r.box.right) - 1;
  int64_t t0 = 0, t1 = n - 1;
  if (sMajor > 0) {
    t0 = std::max<int64_t>(t0, lo - major0);
    t1 = std::min<int64_t>(t1, hi - major0);
  } else {
    t0 = std::max<int64_t>(t0, major0 - hi);
    t1 = std::min<int64_t>(t1, major0 - lo);
  }
  int basePos = stylePos ? *stylePos : 0;
  if (stylePos) *stylePos += (int)(n % 1000000007);
  if (t0 > t1) return;
  // minor(t) = minor0 + floor((2 t dMinor + n) / (2 n))
  int64_t den = 2 * n;
  int64_t num = 2 * t0 * dMinor + n;
  // Most lines start inside the box: no division then.
  int64_t q = t0 == 0 ? 0 : FloorDiv(num, den);
  int64_t rem = num - q * den;
  int64_t step = 2 * dMinor;
  if (!dash && !ink.pat && r.s->bpp == 32 && r.clip->size() == 1 && !ink.none) {
    // One rectangle of clip and a solid ink on 32-bit pixels: the pixels are
    // walked in memory, the minor coordinate stepped with the same remainder.
    int64_t mn = minor0 + q;
    const ptrdiff_t stride = r.s->stride / 4;
    const ptrdiff_t majorPtr = xMajor ? sMajor : sMajor * stride;
    const ptrdiff_t minorUnit = xMajor ? stride : 1;
    const int64_t mj0 = major0 + sMajor * t0;
    // Where the first pixel would lie, in memory of the rows (it may lie
    // outside the picture in the minor direction; only pixels inside are
    // touched).
    uint32_t* base = reinterpret_cast<uint32_t*>(r.s->base);
    const int64_t x = xMajor ? mj0 : mn, y = xMajor ? mn : mj0;
    ptrdiff_t at = (ptrdiff_t)y * stride + (ptrdiff_t)x;
    const uint32_t raw = ink.raw;
    if (step == 0) {
      // Straight along the major axis: a span, or a column.
      if (mn < minorLo || mn > minorHi) return;
      if (xMajor && sMajor > 0 && ink.rop2 == R2_COPYPEN) {
        Fill32(base + at, t1 - t0 + 1, raw);
        return;
      }
    }
    if (ink.rop2 == R2_COPYPEN) {
      // The usual ink, in a loop of its own. The minor coordinate moves
      // from one end's to the other's and no further: with both ends inside
      // the picture no pixel needs a test.
      const int64_t mnEnd = minor0 + dMinor;
      if (minor0 >= minorLo && minor0 <= minorHi && mnEnd >= minorLo && mnEnd <= minorHi) {
        const ptrdiff_t unit = step > 0 ? minorUnit : -minorUnit;
        const int64_t astep = step > 0 ? step : -step;
        // rem counted from the side the minor coordinate moves to.
        int64_t r2 = step > 0 ? rem : den - 1 - rem;
        for (int64_t t = t0; t <= t1; t++) {
          base[at] = raw;
          at += majorPtr;
          r2 += astep;
          if (r2 >= den) {
            r2 -= den;
            at += unit;
          }
        }
        return;
      }
      for (int64_t t = t0; t <= t1; t++) {
        if (mn >= minorLo && mn <= minorHi) base[at] = raw;
        at += majorPtr;
        rem += step;
        if (rem >= den) {
          rem -= den;
          mn += 1;
          at += minorUnit;
        } else if (rem < 0) {
          rem += den;
          mn -= 1;
          at -= minorUnit;
        }
      }
      return;
    }
    for (int64_t t = t0; t <= t1; t++) {
      if (mn >= minorLo && mn <= minorHi) {
        uint32_t* p = base + at;
        if (ink.rop2 == R2_COPYPEN)
          *p = raw;
        else if (ink.rop2 == R2_XORPEN)
          *p ^= raw;
        else
          *p = Rop2(ink.rop2, raw, *p) & 0x00FFFFFFu;
      }
      at += majorPtr;
      rem += step;
      if (rem >= den) {
        rem -= den;
        mn += 1;
        at += minorUnit;
      } else if (rem < 0) {
        rem += den;
        mn -= 1;
        at -= minorUnit;
      }
    }
    return;
  }
  for (int64_t t = t0; t <= t1; t++) {
    int64_t mj = major0 + sMajor * t, mn = minor0 + q;
    if (mn >= minorLo && mn <= minorHi) {
      int x = (int)(xMajor ? mj : mn), y = (int)(xMajor ? mn : mj);
      if (!dash || DashOn(*dash, basePos + (int)(t % 1000000007))) {
        r.Plot(x, y, ink);
      } else if (gap) {
        r.Plot(x, y, *gap);
      }
    }
    rem += step;
    if (rem >= den) {
      rem -= den;
      q++;
    } else if (rem < 0) {
      rem += den;
      q--;
    }
  }
}

// ---- pens ----
struct PenDraw {
  Raster r;
  Ink ink, gap;
  bool hasGap = false;
  Dashes dash;
  std::vector<int> dashStore;
  bool wide = false;
  double width = 1;  // device pixels
  bool ok = false;
};

void SetupPen(DCObj& dc, PenDraw& pd) {
  if (!MakeRaster(dc, pd.r)) return;
  pd.ink = PenInk(dc, *pd.r.s);
  if (pd.ink.none) return;
  const PenObj* p = dc.st.pen.get();
  double w = p ? p->width * ScaleX(dc.st) : 0;
  if (p && p->extended && (p->style & PS_TYPE_MASK) == PS_COSMETIC) w = 1;
  pd.width = w;
  pd.wide = w >= 1.5;
  // Styles apply to one-pixel pens; wider pens draw solid.
  if (!pd.wide) {
    pd.dash = DashesOf(p, pd.dashStore);
    if (pd.dash.n && dc.st.bkMode == OPAQUE) {
      pd.gap = SolidInk(*pd.r.s, dc.st.bkColor, dc.st.rop2);
      pd.hasGap = true;
    }
  }
  pd.ok = true;
}

// What the pen's set-up was made from: the context's state that goes into
// it, with the objects named by serial (an address may be given again to an
// object made after the first is let go).
struct PenKey {
  uint64_t pen = 0, bitmap = 0, clip = 0;
  uint32_t table = 0;
  COLORREF dcPenColor = 0, bkColor = 0;
  int rop2 = 0, bkMode = 0;
  LONG wExtX = 0, vExtX = 0;  // the pen's width in pixels
  bool operator==(const PenKey& o) const {
    return pen == o.pen && bitmap == o.bitmap && clip == o.clip && table == o.table && dcPenColor == o.dcPenColor &&
           bkColor == o.bkColor && rop2 == o.rop2 && bkMode == o.bkMode && wExtX == o.wExtX && vExtX == o.vExtX;
  }
};

PenKey KeyOf(const DCObj& dc) {
  const DCState& st = dc.st;
  PenKey k;
  k.pen = st.pen ? st.pen->serial : 0;
  k.bitmap = st.bitmap ? st.bitmap->serial : 0;
  k.clip = dc.clipVersion;
  k.table = st.bitmap ? st.bitmap->s.tableVersion : 0;
  k.dcPenColor = st.dcPenColor;
  k.bkColor = st.bkColor;
  k.rop2 = st.rop2;
  k.bkMode = st.bkMode;
  k.wExtX = st.wExt.cx;
  k.vExtX = st.vExt.cx;
  return k;
}

}  // namespace

// A context's pen set-ups, kept from one stroke to the next: a paint draws
// hundreds of thousands of lines, going back and forth between a handful of
// pens. A set-up is used again only while every state it was made from is
// the same (pen, raster operation, background colour and mode, pen colour of
// the context, mapping, clipping, bitmap and the bitmap's colour table); a
// pen coloured by palette index is set up every time, as a palette's entries
// change under every context that holds it. The set-ups live in their
// context: a context is drawn on by one thread at a time (the user-interface
// thread's own, a download worker's own, or the device worker's context of
// a deferred paint), so they need no lock.
struct PenSetup {
  static constexpr int kSlots = 8;
  struct Slot {
    PenDraw pd;
    PenKey key;
    bool valid = false;
  } slot[kSlots];
  int next = 0;  // the slot made again on a miss, in turn
  int last = 0;  // the slot used last, tried first
};

void FreePenSetup(PenSetup* p) { delete p; }

namespace {

const PenDraw& PenFor(DCObj& dc) {
  if (!dc.penSetup) dc.penSetup.reset(new PenSetup);
  PenSetup& ps = *dc.penSetup;
  const bool reusable = !dc.clipDirty && !dc.recorder;
  if (reusable) {
    // A kept set-up draws without passing Target: it waits here, as every
    // way to the pixels does, for a deferred paint drawing into the bitmap.
    if (dc.st.bitmap) SettleBitmap(*dc.st.bitmap);
    const PenKey key = KeyOf(dc);
    if (ps.slot[ps.last].valid && ps.slot[ps.last].key == key) return ps.slot[ps.last].pd;
    for (int i = 0; i < PenSetup::kSlots; i++)
      if (ps.slot[i].valid && ps.slot[i].key == key) return ps.slot[ps.last = i].pd;
  }
  ps.last = ps.next;
  PenSetup::Slot& s = ps.slot[ps.next];
  ps.next = (ps.next + 1) % PenSetup::kSlots;
  s.pd = PenDraw();
  SetupPen(dc, s.pd);
  const PenObj* p = dc.st.pen.get();
  const COLORREF c = p ? (p->dcPen ? dc.st.dcPenColor : p->color) : 0;
  // A set-up that failed for want of a surface or clipping is tried again.
  s.valid = !dc.recorder && !dc.clipDirty && (c >> 24) != 1 && (s.pd.ok || s.pd.ink.none);
  if (s.valid) s.key = KeyOf(dc);
  return s.pd;
}

using Ring = std::vector<std::pair<double, double>>;

void AddCircle(std::vector<Ring>& rings, double cx, double cy, double rad) {
  int n = std::max(8, std::min(256, (int)(rad * 4)));
  Ring ring;
  for (int i = 0; i < n; i++) {
    double a = 2 * M_PI * i / n;
    ring.emplace_back(cx + rad * std::cos(a), cy + rad * std::sin(a));
  }
  rings.push_back(std::move(ring));
}

// A wide polyline as the union of its segments' bodies and round joints,
// filled once, so that no pixel is drawn twice (which matters for XOR).
void WidePolyline(DCObj& dc, const PenDraw& pd, const std::vector<std::pair<double, double>>& pts, bool closed) {
  const PenObj* p = dc.st.pen.get();
  UINT cap = p ? (p->style & PS_ENDCAP_MASK) : PS_ENDCAP_ROUND;
  if (!p || !p->extended) cap = PS_ENDCAP_ROUND;
  double h = pd.width / 2;
  std::vector<Ring> rings;
  size_t n = pts.size();
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; i++) {
    auto a = pts[i], b = pts[(i + 1) % n];
    double dx = b.first - a.first, dy = b.second - a.second, len = std::hypot(dx, dy);
    if (len == 0) continue;
    double ux = dx / len * h, uy = dy / len * h;
    double ex0 = 0, ex1 = 0;  // square caps extend the ends
    if (!closed && cap == PS_ENDCAP_SQUARE) {
      if (i == 0) ex0 = 1;
      if (i + 1 == segs) ex1 = 1;
    }
    double ax = a.first - ux * ex0, ay = a.second - uy * ex0, bx = b.first + ux * ex1, by = b.second + uy * ex1;
    Ring q = {{ax - uy, ay + ux}, {bx - uy, by + ux}, {bx + uy, by - ux}, {ax + uy, ay - ux}};
    // Same orientation for every ring, so the winding rule gives their union.
    double area = 0;
    for (size_t k = 0; k < 4; k++) area += q[k].first * q[(k + 1) % 4].second - q[(k + 1) % 4].first * q[k].second;
    if (area < 0) std::reverse(q.begin(), q.end());
    rings.push_back(std::move(q));
  }
  for (size_t i = 0; i < n; i++) {
    bool end = !closed && (i == 0 || i + 1 == n);
    if (end && cap != PS_ENDCAP_ROUND) continue;
    AddCircle(rings, pts[i].first, pts[i].second, h);
  }
  if (rings.empty()) AddCircle(rings, pts[0].first, pts[0].second, h);
  std::vector<Span> spans;
  RECT lim = pd.r.box;
  PolygonSpans(rings, true, lim, spans);
  pd.r.FillSpans(spans, pd.ink);
}

// Whether a ring is an upright rectangle, four corners joined by
// alternately horizontal and vertical sides (a corner given again at once,
// or the first again at the end, adds only a side of no length, which the
// scan conversion passes over), and its pixels then: [box[0], box[2]) x
// [box[1], box[3]), the pixels whose centres the scan conversion finds
// inside it (left and top edges in, right and bottom out) under either
// fill mode.
// The corners are count points at(i), pairs of doubles (device points) or
// of whole numbers (the caller's points shifted to the device, where the
// mapping is one to one: the same answer as their doubles give).
template <class At>
bool UprightBoxOf(size_t count, At at, int64_t box[4]) {
  using P = decltype(at(0));
  P q[4];
  size_t n = 0;
  bool closed = false;  // back at the first corner: nothing else may come
  for (size_t i = 0; i < count; i++) {
    const P p = at(i);
    if (closed) {
      if (p != q[0]) return false;
    } else if (n > 0 && p == q[n - 1]) {
      continue;
    } else if (n == 4) {
      if (p != q[0]) return false;
      closed = true;
    } else {
      q[n++] = p;
    }
  }
  if (n != 4 || q[3] == q[0]) return false;
  // Sides across, up, across, up (or up first).
  const bool acrossFirst = q[0].second == q[1].second;
  if (acrossFirst ? !(q[1].first == q[2].first && q[2].second == q[3].second && q[3].first == q[0].first)
                  : !(q[0].first == q[1].first && q[1].second == q[2].second && q[2].first == q[3].first &&
                      q[3].second == q[0].second))
    return false;
  if constexpr (std::is_integral_v<decltype(q[0].first)>) {
    // Whole pixels of a one-to-one mapping (never far: 32-bit points shifted by 32-bit origins).
    box[0] = std::min(q[0].first, q[2].first);
    box[1] = std::min(q[0].second, q[2].second);
    box[2] = std::max(q[0].first, q[2].first);
    box[3] = std::max(q[0].second, q[2].second);
    return true;
  }
  const double x0 = std::min(q[0].first, q[2].first), x1 = std::max(q[0].first, q[2].first);
  const double y0 = std::min(q[0].second, q[2].second), y1 = std::max(q[0].second, q[2].second);
  // Far or odd corners take the scan.
  const double kFar = double(int64_t(1) << 40);
  if (!(std::fabs(x0) < kFar && std::fabs(x1) < kFar && std::fabs(y0) < kFar && std::fabs(y1) < kFar)) return false;
  box[0] = (int64_t)std::ceil(x0);
  box[1] = (int64_t)std::ceil(y0);
  box[2] = (int64_t)std::ceil(x1);
  box[3] = (int64_t)std::ceil(y1);
  return true;
}

bool UprightBox(const Ring& ring, int64_t box[4]) {
  return UprightBoxOf(
      ring.size(), [&](size_t i) { return ring[i]; }, box);
}

// UprightBoxOf of the caller's own points, unshifted: the usual four
// corners, each apart from the one before, tested at once (the first given
// twice, as the paint gives a closed outline, or again at the end), anything
// else the long way.
bool UprightPointsBox(const POINT* q, int n, int64_t box[4]) {
  auto same = [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; };
  const POINT* p = q;
  int m = n;
  if ((m == 5 || m == 6) && same(p[0], p[1])) ++p, --m;
  if (m == 5 && same(p[4], p[0])) --m;
  if (m == 4) {
    const POINT a = p[0], b = p[1], c = p[2], d = p[3];
    const bool acrossFirst =
        a.y == b.y && a.x != b.x && b.x == c.x && b.y != c.y && c.y == d.y && c.x != d.x && d.x == a.x && d.y != a.y;
    const bool upFirst =
        a.x == b.x && a.y != b.y && b.y == c.y && b.x != c.x && c.x == d.x && c.y != d.y && d.y == a.y && d.x != a.x;
    if (acrossFirst || upFirst) {
      box[0] = std::min(a.x, c.x);
      box[1] = std::min(a.y, c.y);
      box[2] = std::max(a.x, c.x);
      box[3] = std::max(a.y, c.y);
      return true;
    }
  }
  return UprightBoxOf(
      size_t(n), [&](size_t i) { return std::pair<int64_t, int64_t>(q[i].x, q[i].y); }, box);
}

std::pair<double, double> Dev(DCObj& dc, int x, int y) {
  // One logical unit to one pixel (most contexts): LtoDX's own shift, here.
  const DCState& s = dc.st;
  const int64_t dx = s.wExt.cx == s.vExt.cx ? int64_t(x) - s.wOrg.x + s.vOrg.x : LtoDX(s, x);
  const int64_t dy = s.wExt.cy == s.vExt.cy ? int64_t(y) - s.wOrg.y + s.vOrg.y : LtoDY(s, y);
  return {(double)(dx + dc.origin.x), (double)(dy + dc.origin.y)};
}

// A wide pen's stroke, apart from the one-pixel strokes, which need no
// memory of their own.
__attribute__((noinline)) void StrokeWide(DCObj& dc, const PenDraw& pd, const POINT* p, int n, bool closed) {
  std::vector<std::pair<double, double>> pts;
  pts.reserve((size_t)n);
  for (int i = 0; i < n; i++) pts.push_back(Dev(dc, p[i].x, p[i].y));
  WidePolyline(dc, pd, pts, closed);
}

// The context's pixels for the walk of a thin solid line, made for its
// clip as it is now: quick when they are 32 bits and the clip one rectangle.
__attribute__((noinline)) const DCObj::LinePixels& MakeLinePixels(DCObj& dc) {
  DCObj::LinePixels& lp = dc.linePixels;
  lp = DCObj::LinePixels();
  const Surface* s = Target(dc);  // brings the clip up to date
  if (!s || dc.clipDirty) return lp;
  lp.clipVersion = dc.clipVersion;
  if (s->bpp != 32 || dc.eff.size() != 1) return lp;
  lp.quick = true;
  lp.base = reinterpret_cast<uint32_t*>(s->base);
  lp.stride = s->stride / 4;
  lp.left = dc.effBox.left;
  lp.top = dc.effBox.top;
  lp.w = uint64_t(int64_t(dc.effBox.right) - dc.effBox.left);
  lp.h = uint64_t(int64_t(dc.effBox.bottom) - dc.effBox.top);
  return lp;
}

// From a logical point to the bitmap's pixel at one logical unit to a
// pixel: the viewport's origin less the window's, plus the context's own
// place in the bitmap.
struct PixelShift {
  int64_t x, y;
};
inline PixelShift PixelShiftOf(const DCObj& dc) {
  const DCState& st = dc.st;
  return PixelShift{int64_t(st.vOrg.x) - st.wOrg.x + dc.origin.x, int64_t(st.vOrg.y) - st.wOrg.y + dc.origin.y};
}

// Most of a paint's lines: a thin solid pen copied onto 32-bit pixels
// clipped to one rectangle, at one logical unit to a pixel. They go straight
// into the walk, with no set-up of the pen looked up: what they take from
// the pen was settled when it was made, and from the context the pixels
// made for its clip, the raster operation and the mapping read here. The
// same pixels as the set-up's quick walk. A rubber band's lines, drawn by
// exclusive-or with such a pen, take the walk too.
struct ThinPen {
  const DCObj::LinePixels* lp;  // null: the stroke takes the pen's set-up
  uint32_t raw;
  int64_t shiftX, shiftY;  // from logical points to the bitmap's pixels
  bool xorPen;             // R2_XORPEN: the walk turns the pixels by the ink
};

__attribute__((always_inline)) inline ThinPen ThinSolid(DCObj& dc) {
  const DCState& st = dc.st;
  const PenObj* pen = st.pen.get();
  if (!pen || pen->thinRaw < 0 || (st.rop2 != R2_COPYPEN && st.rop2 != R2_XORPEN) || st.wExt.cx != st.vExt.cx ||
      st.wExt.cy != st.vExt.cy)
    return ThinPen{nullptr, 0, 0, 0, false};
  const DCObj::LinePixels& lp =
      !dc.clipDirty && dc.linePixels.clipVersion == dc.clipVersion ? dc.linePixels : MakeLinePixels(dc);
  if (!lp.quick) return ThinPen{nullptr, 0, 0, 0, false};
  // Target's wait for a deferred paint drawing into the bitmap.
  SettleBitmap(*st.bitmap);
  const PixelShift shift = PixelShiftOf(dc);
  return ThinPen{&lp, uint32_t(pen->thinRaw), shift.x, shift.y, st.rop2 == R2_XORPEN};
}

// A line with an end outside the clip: the set-up's clipped walk.
__attribute__((noinline)) void ThinClipped(DCObj& dc, int64_t ax, int64_t ay, int64_t bx, int64_t by, int* stylePos) {
  const PenDraw& pd = PenFor(dc);
  ThinLine(pd.r, ax, ay, bx, by, pd.ink, nullptr, nullptr, stylePos);
}

// One line of a thin solid pen, in the bitmap's pixels.
__attribute__((always_inline)) inline void ThinSolidLine(DCObj& dc, const DCObj::LinePixels& lp, int64_t ax, int64_t ay,
                                                         int64_t bx, int64_t by, uint32_t raw, bool xorPen,
                                                         int* stylePos) {
  if (uint64_t(ax - lp.left) < lp.w && uint64_t(bx - lp.left) < lp.w && uint64_t(ay - lp.top) < lp.h &&
      uint64_t(by - lp.top) < lp.h) {
    uint32_t* px = lp.base + ay * lp.stride + ax;
    const int64_t drawn = xorPen ? QuickWalk<true>(px, lp.stride, bx - ax, by - ay, raw)
                                 : QuickWalk(px, lp.stride, bx - ax, by - ay, raw);
    if (stylePos) *stylePos += (int)drawn;
  } else {
    ThinClipped(dc, ax, ay, bx, by, stylePos);
  }
}

// A polyline of a thin solid pen (closed: back to its first point).
template <bool Xor>
__attribute__((noinline)) void ThinSolidPoly(DCObj& dc, const ThinPen& tp, const POINT* p, int n, bool closed,
                                             int* stylePos) {
  const DCObj::LinePixels& lp = *tp.lp;
  const int64_t sx = tp.shiftX, sy = tp.shiftY;
  // Each point is tested against the clip once, for both lines it ends.
  auto inside = [&](int64_t x, int64_t y) { return uint64_t(x - lp.left) < lp.w && uint64_t(y - lp.top) < lp.h; };
  const int64_t x0 = p[0].x + sx, y0 = p[0].y + sy;
  int64_t ax = x0, ay = y0;
  bool aIn = inside(ax, ay);
  auto line = [&](int64_t bx, int64_t by) __attribute__((always_inline)) {
    const bool bIn = inside(bx, by);
    if (aIn && bIn) {
      const int64_t drawn = QuickWalk<Xor>(lp.base + ay * lp.stride + ax, lp.stride, bx - ax, by - ay, tp.raw);
      if (stylePos) *stylePos += (int)drawn;
    } else {
      ThinClipped(dc, ax, ay, bx, by, stylePos);
    }
    ax = bx, ay = by, aIn = bIn;
  };
  for (int i = 1; i < n; i++) line(p[i].x + sx, p[i].y + sy);
  if (closed) line(x0, y0);
}

// The pixels of an upright box of a thin solid pen copied onto them, its
// corners a and c (bitmap pixels, either way round, of some width and
// height), seen whole: false, with nothing drawn, where a corner is not.
__attribute__((always_inline)) inline bool ThinSolidBoxPixels(const DCObj::LinePixels& lp, uint32_t raw, int64_t ax,
                                                              int64_t ay, int64_t cx, int64_t cy) {
  const int64_t x0 = std::min(ax, cx), x1 = std::max(ax, cx);
  const int64_t y0 = std::min(ay, cy), y1 = std::max(ay, cy);
  if (!(uint64_t(x0 - lp.left) < lp.w && uint64_t(x1 - lp.left) < lp.w && uint64_t(y0 - lp.top) < lp.h &&
        uint64_t(y1 - lp.top) < lp.h))
    return false;
  const ptrdiff_t stride = lp.stride;
  const int64_t across = x1 - x0;
  uint32_t* row = lp.base + y0 * stride + x0;
  Fill32(row, across + 1, raw);
  Fill32(row + (y1 - y0) * stride, across + 1, raw);
  for (int64_t y = y0 + 1; y < y1; y++) {
    row += stride;
    row[0] = raw;
    row[across] = raw;
  }
  return true;
}

// An upright box of a thin solid pen copied onto the pixels, seen whole:
// the four corners, each apart from the one before and back to the first
// (five points, or four closed). Its rows and columns at once, in place of
// four walks: a paint's rooms and its texts too small to draw come as such
// boxes. The sides of a closed walk around a box of some width and height
// meet no pixel twice and leave none of its border out, so a copied ink
// gives the walk's pixels. False, with nothing drawn, for any other outline.
inline bool ThinSolidBox(const ThinPen& tp, const POINT* p, int n, bool closed) {
  if (closed ? n != 4 : n != 5 || p[4].x != p[0].x || p[4].y != p[0].y) return false;
  const POINT a = p[0], b = p[1], c = p[2], d = p[3];
  if (a.x == c.x || a.y == c.y) return false;
  const bool acrossFirst = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
  const bool upFirst = a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y;
  if (!acrossFirst && !upFirst) return false;
  return ThinSolidBoxPixels(*tp.lp, tp.raw, int64_t(a.x) + tp.shiftX, int64_t(a.y) + tp.shiftY,
                            int64_t(c.x) + tp.shiftX, int64_t(c.y) + tp.shiftY);
}

// Strokes a polyline of logical points with the current pen, by the pen's
// set-up.
__attribute__((noinline)) void StrokeSetUp(DCObj& dc, const POINT* p, int n, bool closed, bool continueStyle) {
  // A null pen draws nothing (its set-up would say so): a filled outline's
  // usual pen.
  if (!dc.st.pen || dc.st.pen->Style() == PS_NULL) return;
  const PenDraw& pd = PenFor(dc);
  if (!pd.ok) return;
  if (pd.wide) {
    StrokeWide(dc, pd, p, n, closed);
    return;
  }
  int localPos = 0;
  int* pos = continueStyle ? &dc.st.penStylePos : &localPos;
  const int segs = closed ? n : n - 1;
  // Most contexts map one logical unit to one pixel: the shift is taken
  // once, as LtoDX and LtoDY take it then.
  const DCState& st = dc.st;
  const bool oneX = st.wExt.cx == st.vExt.cx, oneY = st.wExt.cy == st.vExt.cy;
  const auto [shiftX, shiftY] = PixelShiftOf(dc);
  const bool quick = QuickInk(pd.r, pd.ink, pd.dash.n ? &pd.dash : nullptr);
  if (quick && oneX && oneY) {
    // The usual stroke of a paint, in a loop of its own.
    int64_t ax = p[0].x + shiftX, ay = p[0].y + shiftY;
    for (int i = 0; i < segs; i++) {
      const int k = i + 1 < n ? i + 1 : 0;
      const int64_t bx = p[k].x + shiftX, by = p[k].y + shiftY;
      if (!QuickLine(pd.r, ax, ay, bx, by, pd.ink.raw, pos))
        ThinLine(pd.r, ax, ay, bx, by, pd.ink, nullptr, nullptr, pos);
      ax = bx, ay = by;
    }
    return;
  }
  auto devX = [&](int i) { return oneX ? p[i].x + shiftX : LtoDX(st, p[i].x) + dc.origin.x; };
  auto devY = [&](int i) { return oneY ? p[i].y + shiftY : LtoDY(st, p[i].y) + dc.origin.y; };
  int64_t ax = devX(0), ay = devY(0);
  for (int i = 0; i < segs; i++) {
    const int k = i + 1 < n ? i + 1 : 0;
    const int64_t bx = devX(k), by = devY(k);
    if (!quick || !QuickLine(pd.r, ax, ay, bx, by, pd.ink.raw, pos))
      ThinLine(pd.r, ax, ay, bx, by, pd.ink, pd.dash.n ? &pd.dash : nullptr, pd.hasGap ? &pd.gap : nullptr, pos);
    ax = bx, ay = by;
  }
}

// A line's stroke by the pen's set-up, its dash pattern going on.
__attribute__((noinline)) void StrokeLineSetUp(DCObj& dc, int x0, int y0, int x, int y) {
  const POINT p[2] = {POINT{x0, y0}, POINT{x, y}};
  StrokeSetUp(dc, p, 2, false, true);
}

// Strokes a polyline of logical points with the current pen (continueStyle:
// the dash pattern goes on from the context's current position's).
inline void Stroke(DCObj& dc, const POINT* p, int n, bool closed, bool continueStyle) {
  if (n < 2) return;
  const ThinPen tp = ThinSolid(dc);
  int* stylePos = continueStyle ? &dc.st.penStylePos : nullptr;
  if (tp.lp && tp.xorPen)
    ThinSolidPoly<true>(dc, tp, p, n, closed, stylePos);
  else if (tp.lp) {
    if (!stylePos && ThinSolidBox(tp, p, n, closed)) return;
    ThinSolidPoly<false>(dc, tp, p, n, closed, stylePos);
  } else
    StrokeSetUp(dc, p, n, closed, continueStyle);
}

// A line from (x0, y0), the current position left at its end (LineTo's
// drawing). The start is given apart from the position:
// read back as one word right after MoveToEx's two stores, the position
// would wait for them (a store cannot be forwarded to a wider load).
// The position is left first (no drawing reads it): the drawing is then the
// last the call does, and a clipped line's way is taken as a jump, with no
// frame kept for it around the walk.
__attribute__((always_inline)) inline void LineFrom(DCObj& dc, int x0, int y0, int x, int y) {
  dc.st.pos.x = x;
  dc.st.pos.y = y;
  // The usual line, straight into the walk.
  const ThinPen tp = ThinSolid(dc);
  if (tp.lp) {
    ThinSolidLine(dc, *tp.lp, x0 + tp.shiftX, y0 + tp.shiftY, x + tp.shiftX, y + tp.shiftY, tp.raw, tp.xorPen,
                  &dc.st.penStylePos);
  } else {
    StrokeLineSetUp(dc, x0, y0, x, y);
  }
}

// ---- shapes in a bounding box ----
// Per row, the pixels whose centres lie inside a rounded rectangle of the
// box [l, r) x [t, b) with corner ellipses of rx, ry (an ellipse when they
// are half the box).
struct RowShape {
  double l, t, r, b, rx, ry;
  bool Row(int y, int& x0, int& x1) const {
    double py = y + 0.5;
    if (py < t || py > b || r <= l) return false;
    double inset = 0;
    if (ry > 0 && rx > 0) {
      double d = 0;
      if (py < t + ry)
        d = (t + ry - py) / ry;
      else if (py > b - ry)
        d = (py - (b - ry)) / ry;
      if (d > 1) return false;
      inset = rx * (1 - std::sqrt(std::max(0.0, 1 - d * d)));
    }
    // The box's sides are whole pixels: the inset is rounded apart from
    // them, so that a shape's rows are the same wherever its box lies (the
    // kept rows of small circles rely on it).
    x0 = int(int64_t(l) + CeilInt(inset - 0.5));
    x1 = int(int64_t(r) + FloorInt(-inset - 0.5) + 1);
    return x0 < x1;
  }
  // (int)std::ceil(v) and (int)std::floor(v) for the edges of a shape (any
  // |v| < 2^63, and the same conversion beyond an int), in a few
  // instructions where the processor has no rounding of its own.
  static int CeilInt(double v) {
    const double f = double(int64_t(v));
    return int(f < v ? f + 1 : f);
  }
  static int FloorInt(double v) {
    const double f = double(int64_t(v));
    return int(f > v ? f - 1 : f);
  }
};

RowShape BoxShape(double l, double t, double r, double b, double cw, double ch) {
  RowShape s{l, t, r, b, std::min(cw, r - l) / 2, std::min(ch, b - t) / 2};
  return s;
}

enum class Cut { None, Arc, Pie, Chord };

struct Angles {
  double cx = 0, cy = 0;
  // The start and the span, the exact answer's: for an arc made from the
  // directions of its ends (Ends), worked out the first time it is asked.
  mutable double a0 = 0, span = 2 * M_PI;
  mutable bool angled = true;
  // The directions of the start and the end as given (page y up).
  double vsx = 1, vsy = 0, vex = 1, vey = 0;
  // Chord: points on the arc side of the line from e0 to e1
  double e0x = 0, e0y = 0, e1x = 0, e1y = 0;
  // Directions of the two ends, for the quick answer.
  double sx = 1, sy = 0, ex = 1, ey = 0;
  bool quick = false;
  bool less = false;  // span < M_PI
  // The start and the span from the directions of the ends.
  void Angle() const {
    a0 = std::atan2(vsy, vsx);
    const double a1 = std::atan2(vey, vex);
    span = std::fmod(a1 - a0, 2 * M_PI);
    if (span <= 0) span += 2 * M_PI;
    angled = true;
  }
  // The ends given by their directions (vsx, vsy) and (vex, vey), the span
  // running from the start counter-clockwise.
  void Ends(double sxIn, double syIn, double exIn, double eyIn) {
    vsx = sxIn, vsy = syIn, vex = exIn, vey = eyIn;
    angled = false;
  }
  // The quick answer's directions from those of the ends, without their
  // angles, where the span lies clearly away from no turn, a half turn and
  // a whole one: the unit directions lie within a few units in the last
  // place of the cosines and sines of the angles, far inside the
  // tolerance within which In asks the exact answer, so every answer is
  // the same. False, with nothing set, for any other span.
  bool PrepareFromEnds() {
    const double ns = std::sqrt(vsx * vsx + vsy * vsy), ne = std::sqrt(vex * vex + vey * vey);
    const double cross = vsx * vey - vsy * vex;  // ns * ne * sin(span)
    if (!(std::fabs(cross) > 1e-4 * ns * ne)) return false;
    sx = vsx / ns, sy = vsy / ns;
    ex = vex / ne, ey = vey / ne;
    less = cross > 0;
    quick = true;
    return true;
  }
  void Prepare() {
    if (!angled) Angle();
    sx = std::cos(a0), sy = std::sin(a0);
    ex = std::cos(a0 + span), ey = std::sin(a0 + span);
    less = span < M_PI;
    // A span of (nearly) a half turn too: a pixel whose cross products lie
    // beyond the tolerance lies more than a billionth of a turn off both
    // ends' lines, so its sides of them say what its angle says, whichever
    // side of a half turn the span's rounding fell; the pixels along the
    // ends' line take the exact answer as for any span.
    quick = true;
  }
  // The exact answer: the angle of the point from the start, within the span.
  bool InExact(double px, double py) const { return WithinSpan(std::atan2(-(py - cy), px - cx)); }
  // Whether the angle a (an atan2's) lies within the span.
  bool WithinSpan(double a) const {
    if (!angled) Angle();
    double d = std::fmod(a - a0, 2 * M_PI);
    if (d < 0) d += 2 * M_PI;
    return d <= span;
  }
  // The tolerance within which In asks the exact answer, for the point's
  // vector from the centre.
  static double Tolerance(double vx, double vy) { return 1e-9 * (std::fabs(vx) + std::fabs(vy)); }
  // The same answer from the sides the point lies on of the two end
  // directions; a point (nearly) on either direction takes the exact one,
  // so that the answer never differs from it.
  bool In(double px, double py) const {
    if (!quick) return InExact(px, py);
    const double vx = px - cx, vy = -(py - cy);
    return QuickIn(vx, vy, Tolerance(vx, vy), [&] { return std::atan2(vy, vx); });
  }
  // In's quick answer for the point whose vector from the centre is
  // (vx, vy) (page y up), tol its tolerance, angle() its atan2.
  template <class AngleOf>
  __attribute__((always_inline)) bool QuickIn(double vx, double vy, double tol, AngleOf&& angle) const {
    const double cs = sx * vy - sy * vx;  // > 0: counter-clockwise of the start
    const double ce = ex * vy - ey * vx;  // > 0: counter-clockwise of the end
    if (std::fabs(cs) <= tol || std::fabs(ce) <= tol) {
      // The pixel of an end's own point (mostly the one near an end that
      // the outline meets): its angle is that end's, within the span as
      // the exact answer has it, and no angle is worked out.
      if ((vx == vsx && vy == vsy) || (vx == vex && vy == vey)) return true;
      return WithinSpan(angle());
    }
    return less ? (cs > 0 && ce < 0) : (cs > 0 || ce < 0);
  }
  // Whether the direction whose cross products with the start and the end
  // are cs and ce lies within the span (one along an end counts as within:
  // the bounds below only grow by it).
  bool Holds(double cs, double ce) const { return less ? (cs >= 0 && ce <= 0) : (cs >= 0 || ce <= 0); }
  // The pixels [x0, x1] x [y0, y1] that hold every pixel centre at a
  // distance from rIn to rOut of the centre in a direction within the span
  // (a pixel to spare on each side): an arc or pie keeps no pixel outside.
  __attribute__((always_inline)) void Bounds(double rIn, double rOut, int64_t& x0, int64_t& y0, int64_t& x1,
                                             int64_t& y1) const {
    const double c0 = sx, c1 = ex, s0 = sy, s1 = ey;
    // The cross products of the four axis directions with the ends (a zero
    // of either sign counts as both sides).
    const double cMax = Holds(-sy, -ey) ? 1 : std::max(c0, c1), cMin = Holds(sy, ey) ? -1 : std::min(c0, c1);
    const double sMax = Holds(sx, ex) ? 1 : std::max(s0, s1), sMin = Holds(-sx, -ex) ? -1 : std::min(s0, s1);
    auto most = [&](double v) { return v >= 0 ? rOut * v : rIn * v; };
    auto least = [&](double v) { return v <= 0 ? rOut * v : rIn * v; };
    // Page y runs down: a direction's sine lifts the point.
    // (A shape's fitted box keeps these within an int.)
    x0 = int64_t(RowShape::FloorInt(cx + least(cMin) - 0.5)) - 1;
    x1 = int64_t(RowShape::CeilInt(cx + most(cMax) - 0.5)) + 1;
    y0 = int64_t(RowShape::FloorInt(cy - most(sMax) - 0.5)) - 1;
    y1 = int64_t(RowShape::CeilInt(cy - least(sMin) - 0.5)) + 1;
  }
  // The pixels of row y within [a, b) that In keeps, as runs [x0, x1) to
  // fn, left to right: the answer of In at every pixel, from the few
  // pixels where it can change. Along a row each end's cross product is
  // monotonic in x (each of its roundings is), so it stays beyond the
  // widest tolerance of the row (T) on either side of one zone; between the
  // zones' ends the signs, and so the answer, hold, and only the zones'
  // pixels are asked one by one.
  template <class F>
  void Runs(int y, int a, int b, F&& fn) const {
    if (!quick) {
      RunsOf(a, b, y, fn);
      return;
    }
    const double vy = -((y + 0.5) - cy);
    auto vxAt = [&](int x) { return (x + 0.5) - cx; };
    const double T = 1e-9 * (std::max(std::fabs(vxAt(a)), std::fabs(vxAt(b - 1))) + std::fabs(vy));
    // For each end: pixels before lo have the sign `before`, those from hi
    // the other one, those in [lo, hi) lie in the zone.
    struct Zone {
      int lo, hi;
      int before;
    };
    auto zoneOf = [&](double ux, double uy) {
      auto cross = [&](int x) { return ux * vy - uy * vxAt(x); };
      if (uy == 0) {
        const double c = cross(a);
        return std::fabs(c) <= T ? Zone{a, b, 0} : Zone{b, b, c > 0 ? 1 : -1};
      }
      // Mostly the end's line misses the span: beyond T on one side at both
      // of its ends, so throughout.
      const double ca = cross(a), cb = cross(b - 1);
      if ((ca > T && cb > T) || (ca < -T && cb < -T)) return Zone{b, b, ca > 0 ? 1 : -1};
      // The first pixel from which pred holds (b if none); pred is monotonic
      // along the row, the guess where the real line says it turns.
      auto first = [&](auto pred, double guess) {
        int g = a;
        if (guess > a) g = guess < b - 1 ? int(guess) : b - 1;
        int lo, hi;  // the answer lies in (lo, hi]
        int step = 1;
        if (pred(g)) {
          hi = g;
          for (;;) {
            const int t = hi - step;
            if (t < a) {
              lo = a - 1;
              break;
            }
            if (!pred(t)) {
              lo = t;
              break;
            }
            hi = t, step *= 2;
          }
        } else {
          lo = g;
          for (;;) {
            const int t = step < b - lo ? lo + step : b;
            if (t == b || pred(t)) {
              hi = t;
              break;
            }
            lo = t, step *= 2;
          }
        }
        while (hi - lo > 1) {
          const int mid = lo + (hi - lo) / 2;
          (pred(mid) ? hi : lo) = mid;
        }
        return hi;
      };
      // Where the real cross product is t.
      auto at = [&](double t) { return (ux * vy - t) / uy + cx - 0.5; };
      if (uy < 0)  // rising along the row: negative, zone, positive
        return Zone{first([&](int x) { return cross(x) >= -T; }, at(-T)),
                    first([&](int x) { return cross(x) > T; }, at(T)), -1};
      return Zone{first([&](int x) { return cross(x) <= T; }, at(T)),
                  first([&](int x) { return cross(x) < -T; }, at(-T)), 1};
    };
    const Zone zs = zoneOf(sx, sy), ze = zoneOf(ex, ey);
    auto inside = [&](int ss, int se) { return less ? (ss > 0 && se < 0) : (ss > 0 || se < 0); };
    if (zs.lo == b && ze.lo == b) {  // mostly: neither end's direction crosses the row here
      if (inside(zs.before, ze.before)) fn(a, b);
      return;
    }
    // The zones' ends in order (a few values: sorted by insertion).
    int cuts[6] = {a, zs.lo, zs.hi, ze.lo, ze.hi, b};
    for (int i = 2; i < 5; ++i)
      for (int j = i; j > 1 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    int start = -1;
    auto put = [&](int x, bool k) {  // the pixels from x on are kept or not
      if (k && start < 0) start = x;
      if (!k && start >= 0) fn(start, x), start = -1;
    };
    for (int i = 0; i + 1 < 6; ++i) {
      const int p = std::max(cuts[i], a), q = std::min(cuts[i + 1], b);
      if (p >= q) continue;
      auto sign = [&](const Zone& z) { return p < z.lo ? z.before : p >= z.hi ? -z.before : 0; };
      const int ss = sign(zs), se = sign(ze);
      if (ss == 0 || se == 0) {
        for (int x = p; x < q; ++x) put(x, In(x + 0.5, y + 0.5));
      } else {
        put(p, inside(ss, se));
      }
    }
    if (start >= 0) fn(start, b);
  }
  // Runs's answer for a short span: the span whole where neither end's
  // direction comes within T at its two ends (on one side at both, so
  // throughout, as Runs finds it), else In pixel by pixel. T is at least the
  // widest tolerance of In at any of the span's pixels (a shape's widest
  // serves all its spans: a span clear of it is clear of its own, and one
  // that is not is asked pixel by pixel, which In answers alike). A small
  // arc's rows mostly lie clear of both ends. quickEnds: quick, and neither
  // end's direction along a row.
  template <class F>
  __attribute__((always_inline)) void ShortRuns(bool quickEnds, double T, int y, int a, int b, F&& fn) const {
    if (quickEnds) {
      const double vy = -((y + 0.5) - cy);
      const double va = (a + 0.5) - cx, vb = ((b - 1) + 0.5) - cx;
      const double sv = sx * vy, ev = ex * vy;
      const double sa = sv - sy * va, sb = sv - sy * vb;
      const double ea = ev - ey * va, eb = ev - ey * vb;
      // Clear: both beyond T on one side (min above T or max below -T), as
      // one test of all four.
      const bool startClear = std::min(sa, sb) > T || std::max(sa, sb) < -T;
      const bool endClear = std::min(ea, eb) > T || std::max(ea, eb) < -T;
      if (startClear & endClear) {
        if (less ? (sa > 0 && ea < 0) : (sa > 0 || ea < 0)) fn(a, b);
        return;
      }
    }
    RunsOf(a, b, y, fn);
  }
  // Runs of In pixel by pixel.
  template <class F>
  void RunsOf(int a, int b, int y, F&& fn) const {
    int start = -1;
    for (int x = a; x < b; x++) {
      const bool k = In(x + 0.5, y + 0.5);
      if (k && start < 0) start = x;
      if (!k && start >= 0) fn(start, x), start = -1;
    }
    if (start >= 0) fn(start, b);
  }
  bool ChordSide(double px, double py) const {
    double cr = (e1x - e0x) * (py - e0y) - (e1y - e0y) * (px - e0x);
    return cr >= 0;  // the arc runs counter-clockwise from e0 to e1 on the page (y down)
  }
};

// Point where the ray from the centre at angle a meets the ellipse.
std::pair<double, double> OnEllipse(double cx, double cy, double rx, double ry, double a) {
  double c = std::cos(a), s = std::sin(a);
  double k = 1 / std::sqrt((c / rx) * (c / rx) + (s / ry) * (s / ry));
  return {cx + k * c, cy - k * s};
}

struct ShapeCall {
  int l, t, r, b;         // device, normalised
  double cw = 0, ch = 0;  // corner ellipse (round rectangles); <0 means ellipse
  bool ellipse = false;
  Cut cut = Cut::None;
  int xs = 0, ys = 0, xe = 0, ye = 0;  // radial points, device
  bool fill = true;
};

// The spans of a shape's rows y0 to y1 (exclusive), row by row: to
// emit(y, a, b, outline) the pen's (outline) and then the fill's.
template <class Emit>
__attribute__((always_inline)) inline void ShapeRows(const RowShape& outer, const RowShape& inner, bool hasInner,
                                                     bool nullPen, bool drawFill, int y0, int y1, Emit&& emit) {
  // The outer rows y - 1, y and y + 1 of the step, each worked out once: a
  // one-pixel outline looks at the rows beside its own.
  struct OuterRow {
    bool in = false;
    int x0 = 0, x1 = 0;
  };
  auto outerRow = [&](int y) {
    OuterRow o;
    o.in = outer.Row(y, o.x0, o.x1);
    return o;
  };
  OuterRow above = outerRow(y0 - 1), here = outerRow(y0), below;
  for (int y = y0; y < y1; y++, above = here, here = below) {
    below = outerRow(y + 1);
    if (!here.in) continue;
    const int ox0 = here.x0, ox1 = here.x1;
    int ix0 = 0, ix1 = 0;
    bool innerRow;
    if (nullPen) {
      innerRow = true;
      ix0 = ox0;
      ix1 = ox1;
    } else if (hasInner) {
      innerRow = inner.Row(y, ix0, ix1);
    } else {
      // Interior of a one-pixel outline: covered by the rows above and below, one in from the sides.
      const int ax0 = above.x0, ax1 = above.x1, bx0 = below.x0, bx1 = below.x1;
      innerRow = above.in && below.in;
      if (innerRow) {
        ix0 = std::max({ox0 + 1, ax0, bx0});
        ix1 = std::min({ox1 - 1, ax1, bx1});
        innerRow = ix0 < ix1;
      }
    }
    if (!nullPen) {
      if (innerRow) {
        emit(y, ox0, ix0, true);
        emit(y, ix1, ox1, true);
      } else {
        emit(y, ox0, ox1, true);
      }
    }
    if (drawFill && innerRow) emit(y, ix0, ix1, false);
  }
}

// The spans of the ellipses of a one-pixel pen in boxes up to a size, by
// size and whether the fill is drawn, relative to the box's top left: a
// paint draws thousands of small circles of a few sizes, and a shape's rows
// depend on its size alone. Kept by thread (the device worker draws too).
struct KeptEllipse {
  struct Span {
    int16_t y, a, n;
    bool fill;
  };
  static constexpr int kSize = 24;  // boxes of a width and height below this
  static constexpr int kRows = kSize + 3;
  uint16_t count = 0;
  int16_t xLo = 0, xHi = 0;     // the columns of all spans: [xLo, xHi)
  Span spans[3 * (kSize + 1)];  // at most three a row, rows in order
  // The first span of each row y from -1 on (at y + 1; count past the
  // last), so that an arc looks only at the rows its directions hold.
  uint16_t rowStart[kRows];
  // A hollow one's pixels as offsets from the box's corner in rows
  // dotsStride pixels apart, their count a multiple of four (the last
  // again): a circle of a few pixels is set by stores with no span's
  // length to branch on. Made for the stride of the picture drawn on last
  // (dotsStride 0 while none is; dotless where they cannot be).
  static constexpr int kDots = 4 * (kSize + 1) + 8;
  mutable bool dotless = false;
  mutable ptrdiff_t dotsStride = 0;
  mutable uint16_t dots = 0;
  mutable int32_t dot[kDots];
  // A hollow one's pixels in the order of their directions from the centre
  // (the angles In's exact answer gives them, from a half turn back on), for
  // arcs: an arc keeps a run of them, from its start round to its end, and
  // only the pixels about the run's two ends are asked. Made the first time
  // an arc of its size is drawn (sizes drawn as circles alone make none),
  // placed for the stride of the picture drawn on last as dots are;
  // turnless where there are too many.
  struct Turns {
    struct Turn {
      double vx, vy, tol, angle;  // In's vector, tolerance and exact angle
    };
    static constexpr int kBins = 64;
    ptrdiff_t stride;
    uint16_t n;
    Turn turn[kDots];
    float key[kDots];  // each one's TurnKey
    int32_t dot[kDots];
    // The first pixel of each bin of TurnKey's from -2 to 2 or past it
    // (TurnBin).
    uint8_t bin[kBins + 1];
  };
  mutable bool turnless = false;
  mutable std::unique_ptr<Turns> turns;
  // The spans of the rows from y0 to before y1 (relative to the box; any
  // ints): [*from, *to).
  void RowsOf(int y0, int y1, int* from, int* to) const {
    auto at = [this](int y) { return rowStart[std::min(std::max(y + 1, 0), kRows - 1)]; };
    *from = at(y0);
    *to = std::max(*from, int(at(y1)));
  }
};

// The kept spans of the calling thread (MakeThreadOwned).
struct EllipseTable {
  std::unique_ptr<KeptEllipse> by[2 * KeptEllipse::kSize * KeptEllipse::kSize];
};
__thread EllipseTable* t_ellipses __attribute__((tls_model("initial-exec"))) = nullptr;
__thread bool t_ellipsesGone __attribute__((tls_model("initial-exec"))) = false;

inline size_t EllipseAt(int w, int h, bool fill) {
  return (size_t(fill) * KeptEllipse::kSize + size_t(h)) * KeptEllipse::kSize + size_t(w);
}

// Each size made the first time it is drawn: a paint draws a few of them.
__attribute__((noinline)) const KeptEllipse* MakeKeptEllipse(int w, int h, bool fill) {
  if (!t_ellipses) MakeThreadOwned(&t_ellipses, &t_ellipsesGone);
  std::unique_ptr<KeptEllipse>& k = t_ellipses->by[EllipseAt(w, h, fill)];
  if (!k) {
    auto made = std::make_unique<KeptEllipse>();
    const RowShape outer = BoxShape(0, 0, w, h, 1e9, 1e9);
    ShapeRows(outer, outer, false, false, fill, -1, h + 1, [&](int y, int a, int b, bool outline) {
      if (a >= b) return;
      made->spans[made->count++] = KeptEllipse::Span{int16_t(y), int16_t(a), int16_t(b - a), !outline};
    });
    if (made->count) {
      made->xLo = made->spans[0].a, made->xHi = made->spans[0].a + made->spans[0].n;
      for (int i = 1; i < made->count; ++i) {
        const KeptEllipse::Span& sp = made->spans[i];
        made->xLo = std::min(made->xLo, sp.a), made->xHi = std::max<int16_t>(made->xHi, sp.a + sp.n);
      }
    }
    for (int k = 0, i = 0; k < KeptEllipse::kRows; ++k) {
      while (i < made->count && made->spans[i].y + 1 < k) ++i;
      made->rowStart[k] = uint16_t(i);
    }
    k = std::move(made);
  }
  return k.get();
}

// The dots of a hollow kept ellipse for rows stride pixels apart: false
// where there are too many or the stride is too wide for them.
__attribute__((noinline)) bool MakeKeptDots(const KeptEllipse& k, ptrdiff_t stride) {
  if (stride <= 0 || stride > (ptrdiff_t(1) << 24)) return false;
  int n = 0;
  for (uint16_t i = 0; i < k.count; ++i) {
    const KeptEllipse::Span& sp = k.spans[i];
    if (sp.fill || n + sp.n > KeptEllipse::kDots - 3) {
      k.dotless = true;
      return false;
    }
    for (int x = 0; x < sp.n; ++x) k.dot[n++] = int32_t(sp.y * stride + sp.a + x);
  }
  while (n > 0 && n % 4) k.dot[n] = k.dot[n - 1], ++n;
  k.dots = uint16_t(n);
  k.dotsStride = stride;
  return true;
}

// A number that grows with the direction of (x, y) (page y up) as its
// angle does from a half turn back, cheaper than the angle: where a
// direction lies among a kept ellipse's pixels, near enough to start from.
inline float TurnKey(double x, double y) {
  const double d = std::fabs(x) + std::fabs(y);
  if (!(d > 0)) return 0;
  const double t = y / d;
  return float(x >= 0 ? t : std::signbit(y) ? -2 - t : 2 - t);
}

// The bin of a TurnKey: it grows with the key.
inline int TurnBin(float key) {
  constexpr int kBins = KeptEllipse::Turns::kBins;
  const int b = int((key + 2.0f) * (kBins / 4.0f));
  return b < 0 ? 0 : b > kBins ? kBins : b;
}

// The pixels of a hollow kept ellipse in the order of their directions, for
// rows stride pixels apart: false where there are too many or the stride is
// too wide for them.
__attribute__((noinline)) bool MakeKeptTurn(const KeptEllipse& k, int w, int h, ptrdiff_t stride) {
  if (stride <= 0 || stride > (ptrdiff_t(1) << 24)) return false;
  struct Pixel {
    double angle;
    int x, y;
  };
  Pixel px[KeptEllipse::kDots];
  int n = 0;
  for (uint16_t i = 0; i < k.count; ++i) {
    const KeptEllipse::Span& sp = k.spans[i];
    if (sp.fill || n + sp.n > KeptEllipse::kDots) {
      k.turnless = true;
      return false;
    }
    // The vector In's exact answer takes at the pixel's centre: the same
    // halves whatever the box's place.
    for (int x = sp.a; x < sp.a + sp.n; ++x)
      px[n++] = Pixel{std::atan2(-((sp.y + 0.5) - h / 2.0), (x + 0.5) - w / 2.0), x, sp.y};
  }
  std::stable_sort(px, px + n, [](const Pixel& a, const Pixel& b) { return a.angle < b.angle; });
  if (!k.turns) k.turns.reset(new KeptEllipse::Turns);
  KeptEllipse::Turns& t = *k.turns;
  for (int i = 0, b = 0; i < n; ++i) {
    const double vx = (px[i].x + 0.5) - w / 2.0, vy = -((px[i].y + 0.5) - h / 2.0);
    t.turn[i] = KeptEllipse::Turns::Turn{vx, vy, Angles::Tolerance(vx, vy), px[i].angle};
    t.key[i] = TurnKey(vx, vy);
    t.dot[i] = int32_t(px[i].y * stride + px[i].x);
    for (const int to = TurnBin(t.key[i]); b <= to; ++b) t.bin[b] = uint8_t(i);
    if (i == n - 1)
      while (b <= KeptEllipse::Turns::kBins) t.bin[b++] = uint8_t(n);
  }
  t.n = uint16_t(n);
  t.stride = stride;
  return true;
}

inline const KeptEllipse* KeptEllipseOf(int w, int h, bool fill) {
  if (uint32_t(w) >= uint32_t(KeptEllipse::kSize) || uint32_t(h) >= uint32_t(KeptEllipse::kSize)) return nullptr;
  if (const EllipseTable* table = t_ellipses)
    if (const KeptEllipse* k = table->by[EllipseAt(w, h, fill)].get()) return k;
  return MakeKeptEllipse(w, h, fill);
}

// An ellipse of a thin solid pen copied onto the picture, hollow or of a
// plain brush, small and wholly inside the one rectangle of clip: the spans
// kept for its size stored at once (false, drawing nothing, for any other).
// DrawShape's pixels for it, without its inks and shapes made first, which
// cost a paint's many small circles more than their pixels.
// hollow: drawn as with the null brush selected, whatever brush is.
bool QuickEllipse(DCObj& dc, int l, int t, int r, int b, bool hollow = false) {
  const DCState& st = dc.st;
  if (st.rop2 != R2_COPYPEN) return false;
  const ThinPen tp = ThinSolid(dc);
  if (!tp.lp) return false;
  const DCObj::LinePixels& lp = *tp.lp;
  int64_t x0 = l + tp.shiftX, x1 = r + tp.shiftX, y0 = t + tp.shiftY, y1 = b + tp.shiftY;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (x0 < lp.left || y0 < lp.top || uint64_t(x1 - lp.left) > lp.w || uint64_t(y1 - lp.top) > lp.h) return false;
  const BrushObj* brush = st.brush.get();
  const bool fill = !hollow && brush && brush->style != BS_NULL;
  uint32_t fillRaw = 0;
  if (fill && !PlainBrushRaw(dc, st.bitmap->s, brush, fillRaw)) return false;
  const KeptEllipse* kept = KeptEllipseOf(int(x1 - x0), int(y1 - y0), fill);
  if (!kept) return false;
  uint32_t* const corner = lp.base + y0 * lp.stride + x0;
  if (!fill && !kept->dotless && (kept->dotsStride == lp.stride || MakeKeptDots(*kept, lp.stride))) {
    const uint32_t raw = tp.raw;
    const int32_t* const d = kept->dot;
    for (int i = 0; i < kept->dots; i += 4) {
      corner[d[i]] = raw;
      corner[d[i + 1]] = raw;
      corner[d[i + 2]] = raw;
      corner[d[i + 3]] = raw;
    }
    return true;
  }
  for (uint16_t i = 0; i < kept->count; ++i) {
    const KeptEllipse::Span& sp = kept->spans[i];
    Fill32(corner + sp.y * lp.stride + sp.a, sp.n, sp.fill ? fillRaw : tp.raw);
  }
  return true;
}

void DrawShape(DCObj& dc, const ShapeCall& sc) {
  Raster r;
  if (!MakeRaster(dc, r)) return;
  const PenObj* pen = dc.st.pen.get();
  bool nullPen = !pen || pen->Style() == PS_NULL;
  bool insideFrame = pen && pen->Style() == PS_INSIDEFRAME;
  double w = pen ? std::max(1.0, std::round(pen->width * ScaleX(dc.st))) : 1;
  int wi = (int)std::min(w, 1e6);
  double l = sc.l, t = sc.t, rr = sc.r, b = sc.b;
  if (nullPen) {
    // Without a pen, the fill is one pixel smaller to the right and bottom.
    rr -= 1;
    b -= 1;
  }
  double ow = sc.ellipse ? 1e9 : sc.cw, oh = sc.ellipse ? 1e9 : sc.ch;
  RowShape outer, inner;
  bool hasInner = true;
  if (nullPen) {
    outer = BoxShape(l, t, rr, b, ow, oh);
    inner = outer;
  } else if (wi <= 1) {
    outer = BoxShape(l, t, rr, b, ow, oh);
    hasInner = false;  // the outline is the shape's boundary pixels
  } else {
    int a = insideFrame ? 0 : wi / 2;
    double ol = l - a, ot = t - a, orr = rr + (insideFrame ? 0 : wi - 1 - a), ob = b + (insideFrame ? 0 : wi - 1 - a);
    outer = BoxShape(ol, ot, orr, ob, sc.ellipse ? 1e9 : sc.cw + 2 * a, sc.ellipse ? 1e9 : sc.ch + 2 * a);
    inner = BoxShape(ol + wi, ot + wi, orr - wi, ob - wi, sc.ellipse ? 1e9 : std::max(0.0, sc.cw - 2.0 * (wi - a)),
                     sc.ellipse ? 1e9 : std::max(0.0, sc.ch - 2.0 * (wi - a)));
  }
  Angles ang;
  ang.cx = (sc.l + sc.r) / 2.0;
  ang.cy = (sc.t + sc.b) / 2.0;
  if (sc.cut != Cut::None) {
    double v0[2] = {sc.xs + 0.5 - ang.cx, -(sc.ys + 0.5 - ang.cy)};
    double v1[2] = {sc.xe + 0.5 - ang.cx, -(sc.ye + 0.5 - ang.cy)};
    if (dc.st.arcDir == AD_CLOCKWISE) std::swap(v0, v1);
    ang.Ends(v0[0], v0[1], v1[0], v1[1]);
    // An arc needs the angles of its ends only for the few pixels that lie
    // (nearly) in their directions: mostly none.
    if (sc.cut != Cut::Arc || !ang.PrepareFromEnds()) {
      ang.Angle();
      if (sc.cut != Cut::Arc) {
        // The ends on the ellipse: a pie's sides and a chord's line.
        double rx = std::max(0.5, (sc.r - sc.l) / 2.0), ry = std::max(0.5, (sc.b - sc.t) / 2.0);
        auto p0 = OnEllipse(ang.cx, ang.cy, rx, ry, ang.a0), p1 = OnEllipse(ang.cx, ang.cy, rx, ry, ang.a0 + ang.span);
        ang.e0x = p0.first;
        ang.e0y = p0.second;
        ang.e1x = p1.first;
        ang.e1y = p1.second;
      }
      ang.Prepare();
    }
  }
  auto keep = [&](int x, int y, bool outline) {
    double px = x + 0.5, py = y + 0.5;
    switch (sc.cut) {
      case Cut::None: return true;
      case Cut::Arc: return ang.In(px, py);
      case Cut::Pie: return ang.In(px, py);
      case Cut::Chord: return outline ? ang.In(px, py) : ang.ChordSide(px, py);
    }
    return true;
  };
  // Spans go straight to the pixels: rows come in order, and within a row
  // the outline's spans and the fill's never meet, so no pixel is touched
  // twice (which matters for XOR) and the order of the inks does not show.
  const bool drawFill = sc.fill && sc.cut != Cut::Arc;
  // Made in place: an ink holds vectors, and moving one into another costs
  // a small circle's drawing more than its pixels.
  const Ink fillInk = drawFill ? BrushInk(dc, *r.s, dc.st.brush.get()) : Ink();
  const Ink penInk = nullPen ? Ink() : PenInk(dc, *r.s);
  int y0 = std::max<int>((int)std::floor(outer.t) - 1, r.box.top),
      y1 = std::min<int>((int)std::ceil(outer.b) + 1, r.box.bottom);
  // An arc or pie keeps only the pixels in directions within its span: the
  // rows and columns of the rest are not looked at. Every pixel drawn lies
  // inside the outer shape, within its largest half-width of its centre;
  // a one-pixel outline's pixels have a neighbour outside the shape, so lie
  // within a pixel of its edge.
  int sx0 = r.box.left, sx1 = r.box.right;
  if (sc.cut == Cut::Arc || sc.cut == Cut::Pie) {
    const double orx = (outer.r - outer.l) / 2, ory = (outer.b - outer.t) / 2;
    // (A pen of one pixel leaves the centre where it is: no call.)
    const double offX = (outer.l + outer.r) / 2 - ang.cx, offY = (outer.t + outer.b) / 2 - ang.cy;
    const double off = offX == 0 && offY == 0 ? 0.0 : std::hypot(offX, offY);
    const double rOut = std::max(orx, ory) + off + 1;
    const double rIn = sc.cut == Cut::Arc && !nullPen && !hasInner ? std::max(0.0, std::min(orx, ory) - off - 1.5) : 0;
    int64_t bx0, by0, bx1, by1;
    ang.Bounds(rIn, rOut, bx0, by0, bx1, by1);
    auto within = [](int64_t v, int lo, int hi) { return (int)std::min<int64_t>(std::max<int64_t>(v, lo), hi); };
    y0 = within(by0, y0, std::max(y0, y1));
    y1 = within(by1 + 1, y0, std::max(y0, y1));
    sx0 = within(bx0, sx0, sx1);
    sx1 = within(bx1 + 1, sx0, sx1);
  }
  // A plain ink copied onto a 32-bit picture whose clip is one piece (the
  // box itself, as a paint mostly has it) is stored into the row at once:
  // the rows and columns looked at lie within the box, so these are the
  // pixels FillSpan gives, without its way through the clip for each of an
  // outline's short spans.
  const bool oneBox = r.clip->size() == 1 && r.s->bpp == 32;
  auto plain = [&](const Ink& ink) { return oneBox && !ink.none && !ink.pat && ink.rop2 == R2_COPYPEN; };
  const bool penPlain = !nullPen && plain(penInk), fillPlain = drawFill && plain(fillInk);
  auto put = [&](int y, int a, int bb, const Ink& ink, bool direct) {
    if (!direct) return r.FillSpan(y, a, bb, ink);
    uint32_t* row = reinterpret_cast<uint32_t*>(r.s->Row(y)) + a;
    if (bb - a >= 16)
      FillRows32(row, 0, 1, bb - a, ink.raw);
    else
      Fill32(row, bb - a, ink.raw);
  };
  auto addFiltered = [&](const Ink& ink, int y, int a, int bb, bool outline) __attribute__((always_inline)) {
    if (ink.none) return;
    a = std::max<int>(a, sx0);
    bb = std::min<int>(bb, sx1);
    if (a >= bb) return;
    const bool direct = &ink == &penInk ? penPlain : fillPlain;
    if (sc.cut == Cut::None) {
      put(y, a, bb, ink, direct);
      return;
    }
    if (sc.cut != Cut::Chord || outline) {
      // A few pixels (an outline's sides) are asked one by one, as the
      // runs would cost more.
      auto fn = [&](int x0, int x1) { put(y, x0, x1, ink, direct); };
      if (bb - a <= 8)
        ang.RunsOf(a, bb, y, fn);
      else
        ang.Runs(y, a, bb, fn);
      return;
    }
    int start = -1;
    for (int x = a; x < bb; x++) {
      bool k = keep(x, y, outline);
      if (k && start < 0) start = x;
      if (!k && start >= 0) {
        r.FillSpan(y, start, x, ink);
        start = -1;
      }
    }
    if (start >= 0) r.FillSpan(y, start, bb, ink);
  };
  // A small circle of a one-pixel pen lying wholly in the box: the spans
  // kept for its size, moved to its place.
  if (sc.cut == Cut::None && sc.ellipse && !nullPen && !hasInner && penPlain &&
      (!drawFill || fillInk.none || fillPlain) && sc.l >= r.box.left && sc.r <= r.box.right && sc.t >= r.box.top &&
      sc.b <= r.box.bottom) {
    const KeptEllipse* kept = KeptEllipseOf(sc.r - sc.l, sc.b - sc.t, drawFill && !fillInk.none);
    if (kept) {
      for (uint16_t i = 0; i < kept->count; ++i) {
        const KeptEllipse::Span& sp = kept->spans[i];
        Fill32(reinterpret_cast<uint32_t*>(r.s->Row(sc.t + sp.y)) + sc.l + sp.a, sp.n,
               sp.fill ? fillInk.raw : penInk.raw);
      }
      return;
    }
  }
  // A small arc of a one-pixel pen: its circle's kept spans, within the rows
  // and columns its directions hold, cut by them.
  if (sc.cut == Cut::Arc && !nullPen && !hasInner && oneBox) {
    if (const KeptEllipse* kept = KeptEllipseOf(sc.r - sc.l, sc.b - sc.t, false)) {
      int from, to;
      kept->RowsOf(y0 - sc.t, y1 - sc.t, &from, &to);
      for (int i = from; i < to; ++i) {
        const KeptEllipse::Span& sp = kept->spans[i];
        addFiltered(penInk, sc.t + sp.y, sc.l + sp.a, sc.l + sp.a + sp.n, true);
      }
      return;
    }
  }
  ShapeRows(
      outer, inner, hasInner, nullPen, drawFill, y0,
      y1, [&](int y, int a, int bb, bool outline) __attribute__((always_inline)) {
        if (outline)
          addFiltered(penInk, y, a, bb, true);
        else
          addFiltered(fillInk, y, a, bb, false);
      });
  if (!nullPen) {
    if (sc.cut == Cut::Pie || sc.cut == Cut::Chord) {
      // The straight sides: to the centre for a pie, across for a chord.
      PenDraw pd;
      SetupPen(dc, pd);
      if (pd.ok) {
        std::vector<std::pair<double, double>> pts;
        auto px = [](double v) { return std::floor(v); };
        std::pair<double, double> e0{px(ang.e0x), px(ang.e0y)}, e1{px(ang.e1x), px(ang.e1y)};
        if (sc.cut == Cut::Pie)
          pts = {e1, {px(ang.cx), px(ang.cy)}, e0};
        else
          pts = {e1, e0};
        if (pd.wide) {
          WidePolyline(dc, pd, pts, false);
        } else {
          for (size_t i = 0; i + 1 < pts.size(); i++)
            ThinLine(pd.r, (int64_t)pts[i].first, (int64_t)pts[i].second, (int64_t)pts[i + 1].first,
                     (int64_t)pts[i + 1].second, pd.ink, nullptr, nullptr, nullptr);
        }
      }
    }
  }
}

// A shape's device box, as ints whose sums and differences stay ints. A
// mapping that scales a metafile's few units onto a small viewport can put
// a box far past 32 bits: such a box keeps its centre (within 29 bits) and
// is cut to a half-size of 2^29 pixels, which on any bitmap draws as the
// whole shape would.
constexpr int64_t kShapeLimit = (int64_t(1) << 30) - 1;
constexpr int64_t kShapeHalf = int64_t(1) << 29;

void FitSpan(int64_t a, int64_t b, int& lo, int& hi) {
  if (a < -kShapeLimit || b > kShapeLimit) {
    const int64_t c = std::min(std::max(a / 2 + b / 2, -kShapeHalf), kShapeHalf);
    const int64_t h = std::min(b / 2 - a / 2, kShapeHalf);
    a = c - h;
    b = c + h;
  }
  lo = (int)a;
  hi = (int)b;
}

void NormBox(DCObj& dc, int l, int t, int r, int b, ShapeCall& sc) {
  int64_t x0 = LtoDX(dc.st, l) + dc.origin.x, y0 = LtoDY(dc.st, t) + dc.origin.y;
  int64_t x1 = LtoDX(dc.st, r) + dc.origin.x, y1 = LtoDY(dc.st, b) + dc.origin.y;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  FitSpan(x0, x1, sc.l, sc.r);
  FitSpan(y0, y1, sc.t, sc.b);
}

// A radial point of an arc, pie or chord: only its direction from the centre
// counts, so a far one is brought nearer along that direction.
void FitRay(const ShapeCall& sc, int64_t x, int64_t y, int& ox, int& oy) {
  if (std::llabs(x) > kShapeLimit || std::llabs(y) > kShapeLimit) {
    const double cx = (double(sc.l) + sc.r) / 2, cy = (double(sc.t) + sc.b) / 2;
    const double dx = double(x) - cx, dy = double(y) - cy;
    const double k = double(kShapeHalf) / std::max(std::fabs(dx), std::fabs(dy));
    x = std::llround(cx + dx * k);
    y = std::llround(cy + dy * k);
  }
  ox = (int)x;
  oy = (int)y;
}

// The pixels of an arc of a hollow kept ellipse, its box's corner pixel at
// corner, in the order of their directions: the run of those In
// keeps, from the start round to the end (In's exact answer keeps such a
// run, and In gives that answer). Where the ends' directions lie among the
// pixels is a guess by TurnKey; the pixels about each guess are asked until
// the run's two ends are found.
// ang: prepared for the quick answer.
void TurnRun(const KeptEllipse::Turns& k, const Angles& ang, uint32_t* corner, uint32_t raw) {
  const int n = k.n;
  if (!n) return;
  auto wrap = [n](int i) { return i < 0 ? i + n : i >= n ? i - n : i; };
  auto in = [&](int i) __attribute__((always_inline)) {
    const KeptEllipse::Turns::Turn& p = k.turn[i];
    return ang.QuickIn(p.vx, p.vy, p.tol, [&p] { return p.angle; });
  };
  // The first pixel of a key at least (or past) the given one's.
  const float* const key = k.key;
  auto from = [&](float of, bool past) __attribute__((always_inline)) {
    int i = k.bin[TurnBin(of)];
    while (i < n && (past ? key[i] <= of : key[i] < of)) ++i;
    return wrap(i);
  };
  int s = from(TurnKey(ang.vsx, ang.vsy), false);
  int e = from(TurnKey(ang.vex, ang.vey), true);
  // The run's first pixel: kept, the one before not.
  if (in(s)) {
    int steps = 0;
    for (int before = wrap(s - 1); steps < n && in(before); before = wrap(before - 1)) s = before, ++steps;
    if (steps == n) {  // every pixel
      for (int i = 0; i < n; ++i) corner[k.dot[i]] = raw;
      return;
    }
  } else {
    int steps = 0;
    while (steps < n && !in(s)) s = wrap(s + 1), ++steps;
    if (steps == n) return;  // none
  }
  // Its end, the first pixel after it not kept: there is one, and only the
  // run's last pixel is kept with the next one not.
  if (in(e)) {
    do e = wrap(e + 1);
    while (in(e));
  } else {
    while (!in(wrap(e - 1))) e = wrap(e - 1);
  }
  const int32_t* const dot = k.dot;
  if (e > s) {
    for (int i = s; i < e; ++i) corner[dot[i]] = raw;
  } else {
    for (int i = s; i < n; ++i) corner[dot[i]] = raw;
    for (int i = 0; i < e; ++i) corner[dot[i]] = raw;
  }
}

// A small arc of a thin solid pen copied onto the picture whose clip is one
// rectangle: where its circle lies wholly inside, the run of its circle's
// pixels in the order of their directions (TurnRun); else its circle's kept
// spans, within the rows and columns its directions hold, cut by them;
// stored at once (false, drawing nothing, for any other). DrawShape's pixels for it, without the inks and shapes it
// makes first.
bool QuickArc(DCObj& dc, const int* a) {
  const DCState& st = dc.st;
  if (st.rop2 != R2_COPYPEN) return false;
  const ThinPen tp = ThinSolid(dc);
  if (!tp.lp) return false;
  const DCObj::LinePixels& lp = *tp.lp;
  int64_t v[8];
  // Where the box would be fitted or a ray brought nearer: DrawShape's way
  // (the eight tested at once, unrolled).
  bool beyond = false;
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    v[k] = a[k] + (k % 2 ? tp.shiftY : tp.shiftX);
    beyond |= std::llabs(v[k]) > kShapeLimit;
  }
  if (beyond) return false;
  const int l = int(std::min(v[0], v[2])), r = int(std::max(v[0], v[2]));
  const int t = int(std::min(v[1], v[3])), b = int(std::max(v[1], v[3]));
  const KeptEllipse* kept = KeptEllipseOf(r - l, b - t, false);
  if (!kept) return false;
  Angles ang;
  ang.cx = (l + r) / 2.0;
  ang.cy = (t + b) / 2.0;
  double v0[2] = {int(v[4]) + 0.5 - ang.cx, -(int(v[5]) + 0.5 - ang.cy)};
  double v1[2] = {int(v[6]) + 0.5 - ang.cx, -(int(v[7]) + 0.5 - ang.cy)};
  if (st.arcDir == AD_CLOCKWISE) std::swap(v0, v1);
  ang.Ends(v0[0], v0[1], v1[0], v1[1]);
  if (!ang.PrepareFromEnds()) {
    ang.Angle();
    ang.Prepare();
  }
  if (!kept->turnless &&
      ((kept->turns && kept->turns->stride == lp.stride) || MakeKeptTurn(*kept, r - l, b - t, lp.stride)) &&
      l + kept->xLo >= lp.left && t - 1 >= lp.top && l + kept->xHi <= lp.left + int64_t(lp.w) &&
      b + 1 <= lp.top + int64_t(lp.h)) {
    TurnRun(*kept->turns, ang, lp.base + ptrdiff_t(t) * lp.stride + l, tp.raw);
    return true;
  }
  // The rows and columns its directions hold, within the clip.
  const int boxL = int(lp.left), boxT = int(lp.top), boxR = int(lp.left + int64_t(lp.w)),
            boxB = int(lp.top + int64_t(lp.h));
  int y0 = std::max(t - 1, boxT), y1 = std::min(b + 1, boxB);
  const double orx = (r - l) / 2.0, ory = (b - t) / 2.0;
  const double rOut = std::max(orx, ory) + 1, rIn = std::max(0.0, std::min(orx, ory) - 1.5);
  int64_t bx0, by0, bx1, by1;
  ang.Bounds(rIn, rOut, bx0, by0, bx1, by1);
  auto within = [](int64_t x, int lo, int hi) { return (int)std::min<int64_t>(std::max<int64_t>(x, lo), hi); };
  y0 = within(by0, y0, std::max(y0, y1));
  y1 = within(by1 + 1, y0, std::max(y0, y1));
  const int sx0 = within(bx0, boxL, boxR), sx1 = within(bx1 + 1, sx0, boxR);
  const uint32_t raw = tp.raw;
  int first, last;
  kept->RowsOf(y0 - t, y1 - t, &first, &last);
  // In's widest tolerance at any pixel of the circle's spans (rows -1 to its
  // height, columns within its spans').
  const bool quickEnds = ang.quick && ang.sy != 0 && ang.ey != 0;
  auto far = [](double u, double v) { return std::max(std::fabs(u), std::fabs(v)); };
  const double T = 1e-9 * (far((l + kept->xLo + 0.5) - ang.cx, (l + kept->xHi - 1 + 0.5) - ang.cx) +
                           far(-((t - 1 + 0.5) - ang.cy), -((b + 0.5) - ang.cy)));
  for (int i = first; i < last; ++i) {
    const KeptEllipse::Span& sp = kept->spans[i];
    const int y = t + sp.y;
    const int from = std::max(l + sp.a, sx0), to = std::min(l + sp.a + sp.n, sx1);
    if (from >= to) continue;
    uint32_t* const row = lp.base + ptrdiff_t(y) * lp.stride;
    auto put = [&](int x0, int x1) {
      if (x1 - x0 >= 16)
        FillRows32(row + x0, 0, 1, x1 - x0, raw);
      else
        Fill32(row + x0, x1 - x0, raw);
    };
    if (to - from <= 8)
      ang.ShortRuns(quickEnds, T, y, from, to, put);
    else
      ang.Runs(y, from, to, put);
  }
  return true;
}

// Fills a device rectangle (bitmap coordinates) with a brush, raster operation copy.
void FillDeviceRect(DCObj& dc, const Raster& r, int64_t x0, int64_t y0, int64_t x1, int64_t y1, const BrushObj* brush) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  Ink ink = BrushInk(dc, *r.s, brush);
  ink.rop2 = R2_COPYPEN;
  r.FillRect(x0, y0, x1, y1, ink);
}

// An upright rectangle of whole points where one logical unit is one pixel
// (a wall, a room, a filled frame): its corners are whole device pixels, so
// it is filled at once, with no ring of doubles made for it. False for any
// other polygon.
bool FillUpright(DCObj& dc, const Raster& r, const POINT* q, int n) {
  const DCState& st = dc.st;
  if (st.wExt.cx != st.vExt.cx || st.wExt.cy != st.vExt.cy) return false;
  int64_t box[4];
  if (!UprightPointsBox(q, n, box)) return false;
  const auto [dx, dy] = PixelShiftOf(dc);
  uint32_t raw;
  if (PlainBrushRaw(dc, *r.s, st.brush.get(), raw))
    r.FillRectRaw(box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy, raw);
  else
    r.FillRect(box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy, BrushInk(dc, *r.s, st.brush.get()));
  // A filled outline's pen is mostly the null pen, which draws nothing.
  if (st.pen && st.pen->Style() != PS_NULL) Stroke(dc, q, n, true, false);
  return true;
}

// Polygon and PolyPolygon otherwise: the scan conversion of their rings.
BOOL FillPolygons(DCObj& dc, const Raster& r, const Call& c) {
  // The rings and spans of the last polygon this thread filled keep their
  // memory for the next (the thread's own: any thread may fill).
  thread_local std::vector<Ring> keptRings;
  thread_local std::vector<Span> keptSpans;
  std::vector<Ring>& rings = keptRings;  // each reached once (see PolygonSpans)
  std::vector<Span>& spans = keptSpans;
  const POINT* p = c.pts;
  int polys = c.op == Op::Polygon ? 1 : c.nc;
  rings.resize((size_t)polys);
  for (int i = 0; i < polys; i++) {
    int n = c.op == Op::Polygon ? c.n : c.counts[i];
    Ring& ring = rings[(size_t)i];
    ring.clear();
    for (int k = 0; k < n; k++) ring.push_back(Dev(dc, p[k].x, p[k].y));
    p += n;
  }
  Ink bi = BrushInk(dc, *r.s, dc.st.brush.get());
  int64_t box[4];
  if (!bi.none && c.op == Op::Polygon && UprightBox(rings[0], box)) {
    // An upright rectangle (a wall, a room, a filled frame): the rows
    // and columns the scan below would give, without its edge lists.
    r.FillRect(box[0], box[1], box[2], box[3], bi);
  } else if (!bi.none) {
    spans.clear();
    PolygonSpans(rings, dc.st.fillMode == WINDING, r.box, spans);
    // The scan conversion gives each row's spans in order and apart
    // (at most touching), rows top down: they go to the pixels as they
    // are, with no sorting or merging, which would change no pixel.
    for (const Span& sp : spans) r.FillSpan(sp.y, sp.x0, sp.x1, bi);
  }
  p = c.pts;
  for (int i = 0; i < polys; i++) {
    int n = c.op == Op::Polygon ? c.n : c.counts[i];
    if (n >= 2) Stroke(dc, p, n, true, false);
    p += n;
  }
  return TRUE;
}

BOOL Execute(DCObj& dc, const Call& c) {
  switch (c.op) {
    case Op::MoveTo:
      dc.st.pos = POINT{c.a[0], c.a[1]};
      dc.st.penStylePos = 0;
      return TRUE;
    case Op::LineTo: LineFrom(dc, dc.st.pos.x, dc.st.pos.y, c.a[0], c.a[1]); return TRUE;
    case Op::Polyline: Stroke(dc, c.pts, c.n, false, false); return TRUE;
    case Op::PolylineTo: {
      std::vector<POINT> p;
      p.push_back(dc.st.pos);
      p.insert(p.end(), c.pts, c.pts + c.n);
      Stroke(dc, p.data(), (int)p.size(), false, true);
      if (c.n > 0) dc.st.pos = c.pts[c.n - 1];
      return TRUE;
    }
    case Op::PolyPolyline: {
      const POINT* p = c.pts;
      for (int i = 0; i < c.nc; i++) {
        Stroke(dc, p, c.counts[i], false, false);
        p += c.counts[i];
      }
      return TRUE;
    }
    case Op::Polygon:
    case Op::PolyPolygon: {
      Raster r;
      if (!MakeRaster(dc, r)) return TRUE;
      if (c.op == Op::Polygon && FillUpright(dc, r, c.pts, c.n)) return TRUE;
      return FillPolygons(dc, r, c);
    }
    case Op::Rectangle: {
      ShapeCall sc;
      NormBox(dc, c.a[0], c.a[1], c.a[2], c.a[3], sc);
      sc.cw = sc.ch = 0;
      DrawShape(dc, sc);
      return TRUE;
    }
    case Op::RoundRect: {
      ShapeCall sc;
      NormBox(dc, c.a[0], c.a[1], c.a[2], c.a[3], sc);
      sc.cw = std::fabs(c.a[4] * ScaleX(dc.st));
      sc.ch = std::fabs(c.a[5] * ScaleY(dc.st));
      DrawShape(dc, sc);
      return TRUE;
    }
    case Op::Ellipse:
    case Op::Arc:
    case Op::Pie:
    case Op::Chord: {
      if (c.op == Op::Ellipse ? QuickEllipse(dc, c.a[0], c.a[1], c.a[2], c.a[3]) : c.op == Op::Arc && QuickArc(dc, c.a))
        return TRUE;
      ShapeCall sc;
      NormBox(dc, c.a[0], c.a[1], c.a[2], c.a[3], sc);
      sc.ellipse = true;
      if (c.op != Op::Ellipse) {
        sc.cut = c.op == Op::Arc ? Cut::Arc : c.op == Op::Pie ? Cut::Pie : Cut::Chord;
        FitRay(sc, LtoDX(dc.st, c.a[4]) + dc.origin.x, LtoDY(dc.st, c.a[5]) + dc.origin.y, sc.xs, sc.ys);
        FitRay(sc, LtoDX(dc.st, c.a[6]) + dc.origin.x, LtoDY(dc.st, c.a[7]) + dc.origin.y, sc.xe, sc.ye);
        sc.fill = c.op != Op::Arc;
      }
      DrawShape(dc, sc);
      return TRUE;
    }
    case Op::FillRect:
    case Op::FrameRect:
    case Op::InvertRect: {
      Raster r;
      if (!MakeRaster(dc, r)) return TRUE;
      // A deferred paint's worker gets the brush itself: it looks no handle up.
      std::shared_ptr<BrushObj> looked;
      const BrushObj* brush = nullptr;
      if (c.op != Op::InvertRect) {
        if (c.held && c.held->kind == Kind::Brush)
          brush = static_cast<const BrushObj*>(c.held);
        else
          brush = (looked = As<BrushObj>(c.obj, Kind::Brush)).get();
        if (!brush) return FALSE;
      }
      int64_t x0 = LtoDX(dc.st, c.rect->left) + dc.origin.x, y0 = LtoDY(dc.st, c.rect->top) + dc.origin.y;
      int64_t x1 = LtoDX(dc.st, c.rect->right) + dc.origin.x, y1 = LtoDY(dc.st, c.rect->bottom) + dc.origin.y;
      if (c.op == Op::FillRect) {
        FillDeviceRect(dc, r, x0, y0, x1, y1, brush);
      } else if (c.op == Op::FrameRect) {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        if (x0 == x1 || y0 == y1) return TRUE;
        FillDeviceRect(dc, r, x0, y0, x1, y0 + 1, brush);
        if (y1 - 1 > y0) FillDeviceRect(dc, r, x0, y1 - 1, x1, y1, brush);
        FillDeviceRect(dc, r, x0, y0 + 1, x0 + 1, y1 - 1, brush);
        if (x1 - 1 > x0) FillDeviceRect(dc, r, x1 - 1, y0 + 1, x1, y1 - 1, brush);
      } else {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        Ink ink;
        ink.rop2 = R2_NOT;
        for (int64_t y = std::max<int64_t>(y0, r.box.top); y < std::min<int64_t>(y1, r.box.bottom); y++)
          r.FillSpan((int)y, (int)std::max<int64_t>(x0, r.box.left), (int)std::min<int64_t>(x1, r.box.right), ink);
      }
      return TRUE;
    }
    case Op::SetPixel: {
      Surface* s = Target(dc);
      int64_t x = LtoDX(dc.st, c.a[0]) + dc.origin.x, y = LtoDY(dc.st, c.a[1]) + dc.origin.y;
      if (!s || x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX || !Visible(dc, (int)x, (int)y))
        return FALSE;
      uint32_t raw = s->FromColor((COLORREF)c.a[2]);
      s->Put((int)x, (int)y, raw);
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace

// The one way into drawing: a recording context takes the call, any other draws it.
BOOL Dispatch(HDC h, const Call& c) {
  DCObj* dc = DCAt(h);
  if (!dc) return FALSE;
  if (dc->recorder) return dc->recorder->Record(*dc, c);
  return Execute(*dc, c);
}

BOOL ExecuteCall(DCObj& dc, const Call& c) {
  switch (c.op) {
    case Op::PatBlt: return ExecuteBlt(dc, c);
    case Op::ExtTextOut: return ExecuteText(dc, c);
    default: return Execute(dc, c);
  }
}

void ExecuteLine(DCObj& dc, int x0, int y0, int x1, int y1) {
  // MoveTo's, then LineTo's.
  dc.st.pos = POINT{x0, y0};
  dc.st.penStylePos = 0;
  LineFrom(dc, x0, y0, x1, y1);
}
void ExecutePoint(DCObj& dc, Op op, int x, int y) {
  if (op == Op::LineTo) return LineFrom(dc, dc.st.pos.x, dc.st.pos.y, x, y);
  dc.st.pos = POINT{x, y};
  dc.st.penStylePos = 0;
}
void ExecutePolyline(DCObj& dc, const POINT* pts, int n) { Stroke(dc, pts, n, false, false); }
void ExecuteHollowEllipse(DCObj& dc, int l, int t, int r, int b, BrushObj* hollow) {
  if (dc.st.brush && QuickEllipse(dc, l, t, r, b, true)) return;
  std::shared_ptr<BrushObj> was = std::move(dc.st.brush);
  dc.st.brush = std::shared_ptr<BrushObj>(std::shared_ptr<BrushObj>(), hollow);
  Call c{Op::Ellipse};
  c.a[0] = l, c.a[1] = t, c.a[2] = r, c.a[3] = b;
  Execute(dc, c);
  dc.st.brush = std::move(was);
}

}  // namespace gdi_impl

using namespace gdi_impl;

namespace {

// A recorder's commonest calls written straight into the room it keeps
// (see Recorder::quickAt): false when there is none for it.
inline bool QuickPoint(DCObj& dc, int kind, int x, int y) {
  Recorder& r = *dc.recorder;
  if (__builtin_expect(r.QuickRoom() < 16, 0)) return false;
  const int32_t at[2] = {x, y};
  std::memcpy(r.quickAt, &r.quickHead[kind], 8);
  std::memcpy(r.quickAt + 8, at, sizeof at);
  r.quickAt += 16;
  dc.st.pos = POINT{x, y};
  return true;
}
inline bool QuickPoly(DCObj& dc, int kind, const POINT* pts, int n) {
  Recorder& r = *dc.recorder;
  const size_t bytes = 16 + sizeof(POINT) * (size_t)n;
  if (__builtin_expect(r.QuickRoom() < bytes, 0)) return false;
  const uint64_t head = r.quickHead[kind] | bytes;
  const int64_t count = n;
  std::memcpy(r.quickAt, &head, 8);
  std::memcpy(r.quickAt + 8, &count, 8);
  std::memcpy(r.quickAt + 16, pts, sizeof(POINT) * (size_t)n);
  r.quickAt += bytes;
  return true;
}

}  // namespace

BOOL MoveToEx(HDC h, int x, int y, LPPOINT old) {
  DCObj* dc = DCAt(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.pos;
  if (!dc->recorder) {
    dc->st.pos = POINT{x, y};
    dc->st.penStylePos = 0;
    return TRUE;
  }
  if (QuickPoint(*dc, Recorder::kQuickMove, x, y)) return TRUE;
  return dc->recorder->RecordPoint(*dc, Op::MoveTo, x, y);
}

BOOL GetCurrentPositionEx(HDC h, LPPOINT pos) {
  auto dc = DCOf(h);
  if (!dc || !pos) return FALSE;
  *pos = dc->st.pos;
  return TRUE;
}

// Lines and polylines are most of what a paint draws: a context that
// records nothing draws them at once.
// The recorders' ways of the commonest calls, each in a frame of its own:
// the drawing ways then keep no state for them (a paint's every line goes
// through one of these entries).
namespace {

__attribute__((noinline)) BOOL RecordLineTo(DCObj& dc, int x, int y) {
  if (QuickPoint(dc, Recorder::kQuickLineTo, x, y)) return TRUE;
  return dc.recorder->RecordPoint(dc, Op::LineTo, x, y);
}

__attribute__((noinline)) BOOL RecordMoveLine(DCObj& dc, int x0, int y0, int x1, int y1) {
  Recorder& r = *dc.recorder;
  if (__builtin_expect(r.QuickFour(Recorder::kQuickLine, x0, y0, x1, y1), 1)) {
    dc.st.pos = POINT{x1, y1};
    return TRUE;
  }
  return r.RecordLine(dc, x0, y0, x1, y1);
}

__attribute__((noinline)) BOOL RecordPolyline(DCObj& dc, const POINT* pts, int n) {
  if (QuickPoly(dc, Recorder::kQuickPolyline, pts, n)) return TRUE;
  return dc.recorder->RecordPoly(dc, Op::Polyline, pts, n);
}

}  // namespace

BOOL LineTo(HDC h, int x, int y) {
  DCObj* dc = DCAt(h);
  if (!dc) return FALSE;
  if (dc->recorder) return RecordLineTo(*dc, x, y);
  LineFrom(*dc, dc->st.pos.x, dc->st.pos.y, x, y);
  return TRUE;
}

namespace {

// TekumaMoveLine's every way.
__attribute__((noinline)) BOOL MoveLineOf(HDC h, int x0, int y0, int x1, int y1) {
  DCObj* dc = DCAt(h);
  if (!dc) return FALSE;
  if (dc->recorder) return RecordMoveLine(*dc, x0, y0, x1, y1);
  // MoveToEx's, then LineTo's.
  dc->st.penStylePos = 0;
  LineFrom(*dc, x0, y0, x1, y1);
  return TRUE;
}

// The context of a handle found in the cache at once, recording nothing,
// whose pen is thin, solid and copied onto pixels clipped to one rectangle
// at one logical unit to a pixel, and ready: the quick calls' context, or
// null.
__attribute__((always_inline)) inline DCObj* QuickThinSolidDC(HDC h) {
  const std::shared_ptr<Object>* hit = CachedHit(h);
  if (!hit || (*hit)->kind != Kind::DC) return nullptr;
  DCObj& dc = *static_cast<DCObj*>(hit->get());
  const DCState& st = dc.st;
  const PenObj* pen = st.pen.get();
  if (dc.recorder || !pen || pen->thinRaw < 0 || st.rop2 != R2_COPYPEN || st.wExt.cx != st.vExt.cx ||
      st.wExt.cy != st.vExt.cy || dc.clipDirty || dc.linePixels.clipVersion != dc.clipVersion || !dc.linePixels.quick ||
      (st.bitmap->pending && !t_deviceWorker))
    return nullptr;
  return &dc;
}

__attribute__((noinline)) BOOL UprightBoxPolyline(HDC h, int x0, int y0, int x1, int y1) {
  const POINT p[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  return Polyline(h, p, 5);
}

}  // namespace

// The commonest line of a paint, of a thin solid pen copied onto the
// pixels, seen whole, on a context that records nothing and whose pixels are
// ready, drawn in a frame that keeps nothing: every other way (a lookup of
// the handle not answered at once, a pen's set-up, a wait for the device
// worker, a clipped line) is a jump to the whole call's, whose frame would
// otherwise be set up for every line. The same pixels, position and
// pattern count as it.
BOOL TekumaMoveLine(HDC h, int x0, int y0, int x1, int y1) {
  // A deferred paint's own context, known without a lookup: its line goes
  // straight to the recorder's room (every line of a paint on two
  // processors).
  if (h == t_paintDC && h) {
    if (Recorder* r = t_paintDCObj->recorder.get()) {
      // RecordMoveLine's entry, written here while there is room.
      if (__builtin_expect(r->QuickFour(Recorder::kQuickLine, x0, y0, x1, y1), 1)) {
        t_paintDCObj->st.pos = POINT{x1, y1};
        return TRUE;
      }
      return RecordMoveLine(*t_paintDCObj, x0, y0, x1, y1);
    }
  }
  DCObj* const quick = QuickThinSolidDC(h);
  if (!quick) return MoveLineOf(h, x0, y0, x1, y1);
  DCObj& dc = *quick;
  const DCState& st = dc.st;
  const PenObj* pen = st.pen.get();
  const DCObj::LinePixels& lp = dc.linePixels;
  const auto [shiftX, shiftY] = PixelShiftOf(dc);
  const int64_t ax = x0 + shiftX, ay = y0 + shiftY, bx = x1 + shiftX, by = y1 + shiftY;
  const int64_t dx = bx - ax, dy = by - ay;
  if (!(uint64_t(ax - lp.left) < lp.w && uint64_t(bx - lp.left) < lp.w && uint64_t(ay - lp.top) < lp.h &&
        uint64_t(by - lp.top) < lp.h))
    return MoveLineOf(h, x0, y0, x1, y1);
  dc.st.pos = POINT{x1, y1};
  dc.st.penStylePos = int(QuickWalk(lp.base + ay * lp.stride + ax, lp.stride, dx, dy, uint32_t(pen->thinRaw)));
  return TRUE;
}

// A text's box too small to draw: the upright box's closed polyline of
// five points, of a thin solid pen copied onto the pixels, seen whole, on a
// context that records nothing and whose pixels are ready, drawn in a frame
// that keeps nothing. Every other box is the whole Polyline's, with the same
// points.
BOOL TekumaUprightBox(HDC h, int x0, int y0, int x1, int y1) {
  DCObj* const quick = x0 != x1 && y0 != y1 ? QuickThinSolidDC(h) : nullptr;
  if (!quick) return UprightBoxPolyline(h, x0, y0, x1, y1);
  const auto [shiftX, shiftY] = PixelShiftOf(*quick);
  if (!ThinSolidBoxPixels(quick->linePixels, uint32_t(quick->st.pen->thinRaw), x0 + shiftX, y0 + shiftY, x1 + shiftX,
                          y1 + shiftY))
    return UprightBoxPolyline(h, x0, y0, x1, y1);
  return TRUE;
}

BOOL Polyline(HDC h, const POINT* pts, int n) {
  if (!pts || n < 2) return FALSE;
  DCObj* dc = DCAt(h);
  if (!dc) return FALSE;
  if (dc->recorder) return RecordPolyline(*dc, pts, n);
  Stroke(*dc, pts, n, false, false);
  return TRUE;
}

BOOL PolylineTo(HDC h, const POINT* pts, DWORD n) {
  if (!pts || n > (1u << 26)) return FALSE;
  Call c{Op::PolylineTo};
  c.pts = pts;
  c.n = (int)n;
  return Dispatch(h, c);
}

BOOL PolyPolyline(HDC h, const POINT* pts, const DWORD* counts, DWORD lines) {
  if (!pts || !counts || lines == 0 || lines > (1u << 24)) return FALSE;
  std::vector<INT> cs;
  for (DWORD i = 0; i < lines; i++) {
    if (counts[i] < 2 || counts[i] > (1u << 26)) return FALSE;
    cs.push_back((INT)counts[i]);
  }
  Call c{Op::PolyPolyline};
  c.pts = pts;
  c.counts = cs.data();
  c.nc = (int)lines;
  return Dispatch(h, c);
}

BOOL Polygon(HDC h, const POINT* pts, int n) {
  if (!pts || n < 2) return FALSE;
  DCObj* dc = DCAt(h);
  if (!dc) return FALSE;
  if (dc->recorder) {
    if (QuickPoly(*dc, Recorder::kQuickPolygon, pts, n)) return TRUE;
    return dc->recorder->RecordPoly(*dc, Op::Polygon, pts, n);
  }
  // Execute's way, with no Call made for an upright rectangle.
  Raster r;
  if (!MakeRaster(*dc, r)) return TRUE;
  if (FillUpright(*dc, r, pts, n)) return TRUE;
  Call c{Op::Polygon};
  c.pts = pts;
  c.n = n;
  return FillPolygons(*dc, r, c);
}

BOOL PolyPolygon(HDC h, const POINT* pts, const INT* counts, int polys) {
  if (!pts || !counts || polys <= 0) return FALSE;
  int total = 0;
  for (int i = 0; i < polys; i++) {
    if (counts[i] < 2 || counts[i] > (1 << 26)) return FALSE;
    total += counts[i];
  }
  Call c{Op::PolyPolygon};
  c.pts = pts;
  c.n = total;
  c.counts = counts;
  c.nc = polys;
  return Dispatch(h, c);
}

namespace {

BOOL Box(HDC h, Op op, int l, int t, int r, int b, int a4 = 0, int a5 = 0, int a6 = 0, int a7 = 0) {
  Call c{op};
  int v[8] = {l, t, r, b, a4, a5, a6, a7};
  std::copy(v, v + 8, c.a);
  return Dispatch(h, c);
}

}  // namespace

BOOL Rectangle(HDC h, int l, int t, int r, int b) { return Box(h, Op::Rectangle, l, t, r, b); }
BOOL RoundRect(HDC h, int l, int t, int r, int b, int w, int hh) { return Box(h, Op::RoundRect, l, t, r, b, w, hh); }
BOOL Ellipse(HDC h, int l, int t, int r, int b) {
  // A paint's small circles drawn at once, without a call made for them.
  DCObj* dc = DCAt(h);
  if (dc && !dc->recorder && QuickEllipse(*dc, l, t, r, b)) return TRUE;
  return Box(h, Op::Ellipse, l, t, r, b);
}
BOOL TekumaHollowEllipse(HDC h, int l, int t, int r, int b) {
  DCObj* dc = DCAt(h);
  if (!dc) return FALSE;
  // Drawn at once where the selections would leave no trace: no recorder
  // to take them, and a brush to select back.
  if (!dc->recorder && dc->st.brush && QuickEllipse(*dc, l, t, r, b, true)) return TRUE;
  // A deferred paint's: one entry in the room it gives, for the two
  // selections and the ellipse.
  if (Recorder* rec = dc->recorder.get();
      rec && rec->quickHead[Recorder::kQuickHollow] && rec->QuickFour(Recorder::kQuickHollow, l, t, r, b))
    return TRUE;
  const HGDIOBJ old = SelectObject(h, GetStockObject(NULL_BRUSH));
  const BOOL drawn = Ellipse(h, l, t, r, b);
  if (old) SelectObject(h, old);
  return drawn;
}
BOOL Arc(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  // A paint's small arcs drawn at once, as its circles are.
  DCObj* dc = DCAt(h);
  const int a[8] = {l, t, r, b, xs, ys, xe, ye};
  if (dc && !dc->recorder && QuickArc(*dc, a)) return TRUE;
  return Box(h, Op::Arc, l, t, r, b, xs, ys, xe, ye);
}
BOOL Pie(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return Box(h, Op::Pie, l, t, r, b, xs, ys, xe, ye);
}
BOOL Chord(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return Box(h, Op::Chord, l, t, r, b, xs, ys, xe, ye);
}

int FillRect(HDC h, const RECT* rc, HBRUSH brush) {
  if (!rc) return 0;
  // A system colour index plus one stands for that colour's brush.
  if ((uintptr_t)brush > 0 && (uintptr_t)brush <= 31) brush = GetSysColorBrush((int)(uintptr_t)brush - 1);
  Call c{Op::FillRect};
  c.rect = rc;
  c.obj = brush;
  return Dispatch(h, c);
}

int FrameRect(HDC h, const RECT* rc, HBRUSH brush) {
  if (!rc) return 0;
  Call c{Op::FrameRect};
  c.rect = rc;
  c.obj = brush;
  return Dispatch(h, c);
}

BOOL InvertRect(HDC h, const RECT* rc) {
  if (!rc) return FALSE;
  Call c{Op::InvertRect};
  c.rect = rc;
  return Dispatch(h, c);
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
  auto dc = DCOf(h);
  if (!dc) return (COLORREF)-1;
  Call c{Op::SetPixel};
  c.a[0] = x;
  c.a[1] = y;
  c.a[2] = (int)(color & 0x00FFFFFF);
  if (!Dispatch(h, c)) return (COLORREF)-1;
  Surface* s = Target(*dc);
  return s ? s->ToColor(s->FromColor(color)) : color;
}

BOOL SetPixelV(HDC h, int x, int y, COLORREF color) { return SetPixel(h, x, y, color) != (COLORREF)-1; }

COLORREF GetPixel(HDC h, int x, int y) {
  auto dc = DCOf(h);
  if (!dc) return CLR_INVALID;
  Surface* s = Target(*dc);
  int64_t dx = LtoDX(dc->st, x) + dc->origin.x, dy = LtoDY(dc->st, y) + dc->origin.y;
  if (!s || dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX || !Visible(*dc, (int)dx, (int)dy))
    return CLR_INVALID;
  return s->ToColor(s->Get((int)dx, (int)dy));
}

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush) {
  auto g = As<RegionObj>(rgn, Kind::Region);
  auto dc = DCOf(h);
  if (!g || !dc || !As<BrushObj>(brush, Kind::Brush)) return FALSE;
  for (const RECT& r : g->rects) {
    // Region coordinates are device units: fill through a logical rectangle of the same pixels.
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    DPtoLP(h, p, 2);
    RECT lr{p[0].x, p[0].y, p[1].x, p[1].y};
    FillRect(h, &lr, brush);
  }
  return TRUE;
}

BOOL PaintRgn(HDC h, HRGN rgn) {
  auto dc = DCOf(h);
  if (!dc || !dc->st.brush) return FALSE;
  return FillRgn(h, rgn, (HBRUSH)dc->st.brush->handle);
}

BOOL InvertRgn(HDC h, HRGN rgn) {
  auto g = As<RegionObj>(rgn, Kind::Region);
  if (!g || !DCOf(h)) return FALSE;
  for (const RECT& r : g->rects) {
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    DPtoLP(h, p, 2);
    RECT lr{p[0].x, p[0].y, p[1].x, p[1].y};
    InvertRect(h, &lr);
  }
  return TRUE;
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int w, int hh) {
  auto g = As<RegionObj>(rgn, Kind::Region);
  if (!g || !DCOf(h) || w <= 0 || hh <= 0) return FALSE;
  // The frame is the region less the region shrunk by w and h.
  HRGN inner = CreateRectRgn(0, 0, 0, 0);
  HRGN frame = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(inner, rgn, nullptr, RGN_COPY);
  HRGN tmp = CreateRectRgn(0, 0, 0, 0);
  for (int dx : {-w, w}) {
    CombineRgn(tmp, rgn, nullptr, RGN_COPY);
    OffsetRgn(tmp, dx, 0);
    CombineRgn(inner, inner, tmp, RGN_AND);
  }
  for (int dy : {-hh, hh}) {
    CombineRgn(tmp, rgn, nullptr, RGN_COPY);
    OffsetRgn(tmp, 0, dy);
    CombineRgn(inner, inner, tmp, RGN_AND);
  }
  CombineRgn(frame, rgn, inner, RGN_DIFF);
  BOOL ok = FillRgn(h, frame, brush);
  DeleteObject(inner);
  DeleteObject(frame);
  DeleteObject(tmp);
  return ok;
}
