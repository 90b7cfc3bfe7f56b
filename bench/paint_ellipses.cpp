// True ellipses (unequal axes) in the device layer against cairo: the plan
// of bench_paint draws its ellipse calls as circles only, so this set is
// made apart, as a drawing gives them: outlines of a one-pixel solid pen
// with a hollow brush, and filled ones of a solid brush with the null pen;
// whole ellipses, and elliptical arcs (outlines) and pies (filled); axis
// ratios from 1:1.2 to 1:8, either axis the long one, sizes from a few
// pixels to a few hundred, some across the picture's edge; the same seed
// every run. Drawn into bench_paint's 1920 x 1080 picture through the
// device's Ellipse, Arc and Pie, against cairo drawing the same shapes with
// antialiasing off (the unit circle scaled to the box, stroked a pixel
// wide or filled) in the same colours; both sides on the calling thread,
// taking turns, each run after its side's own clear (untimed), the best of
// each compared. The pixels each side drew differently are printed for the
// reader: the device's pixels follow its own rules, not cairo's.
//
// bench_paint --kind ellipses [runs] [--save FILE | --check FILE] times
// this set alone; --save writes the device's picture of it, --check
// compares the device's picture with such a file (exit 1 when a pixel
// differs).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/cairopicture.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/cpus.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kCalls = 6000;

enum class Shape { Ellipse, Arc, Pie };

struct Call {
  Shape shape;
  bool filled;  // a solid brush and the null pen; else a one-pixel pen, hollow
  int l, t, r, b;
  int xs, ys, xe, ye;  // an arc's or pie's radial points
  int color;           // into the palette
};

// The colours a plan's layers and kinds of prim are drawn in.
const COLORREF kPalette[] = {RGB(0, 0, 0),     RGB(255, 0, 0),   RGB(0, 128, 0),  RGB(0, 0, 255),   RGB(128, 64, 0),
                             RGB(0, 128, 128), RGB(128, 0, 128), RGB(96, 96, 96), RGB(255, 192, 0), RGB(192, 220, 255)};
constexpr int kColors = int(sizeof kPalette / sizeof kPalette[0]);

// Uniform in [0, 1) from the generator's own words (the standard's
// distributions may differ between libraries; the set must not).
double Unit(std::mt19937& g) { return g() / 4294967296.0; }

std::vector<Call> MakeSet() {
  std::mt19937 g(20261219);
  std::vector<Call> set;
  set.reserve(kCalls);
  for (int i = 0; i < kCalls; ++i) {
    Call c{};
    const double kind = Unit(g);
    c.shape = kind < 0.7 ? Shape::Ellipse : kind < 0.85 ? Shape::Arc : Shape::Pie;
    c.filled = c.shape == Shape::Pie || (c.shape == Shape::Ellipse && Unit(g) < 0.4);
    // The long axis from 6 to 400 pixels, evenly in its logarithm, so that
    // small ones are many and large ones few; the short one 1.2 to 8 times
    // shorter.
    const double major = 6 * std::pow(400.0 / 6, Unit(g));
    const double minor = std::max(2.0, major / (1.2 * std::pow(8 / 1.2, Unit(g))));
    const bool wide = Unit(g) < 0.5;
    const int w = int(std::lround(wide ? major : minor)), h = int(std::lround(wide ? minor : major));
    // One in ten across an edge of the picture; the rest anywhere within.
    int cx, cy;
    if (Unit(g) < 0.1) {
      const int edge = int(Unit(g) * 4);
      cx = edge == 0 ? 0 : edge == 1 ? kWidth : int(Unit(g) * kWidth);
      cy = edge == 2 ? 0 : edge == 3 ? kHeight : int(Unit(g) * kHeight);
    } else {
      cx = w / 2 + int(Unit(g) * std::max(1, kWidth - w));
      cy = h / 2 + int(Unit(g) * std::max(1, kHeight - h));
    }
    c.l = cx - w / 2, c.t = cy - h / 2, c.r = c.l + w, c.b = c.t + h;
    // The arc's ends in two directions from the centre, a span of a tenth
    // of a turn to nearly a whole one.
    const double a0 = Unit(g) * 2 * M_PI, a1 = a0 + (0.1 + 0.85 * Unit(g)) * 2 * M_PI;
    const double reach = major;  // radial points lie outside the ellipse, as a drawing's mostly do
    c.xs = cx + int(std::lround(reach * std::cos(a0))), c.ys = cy - int(std::lround(reach * std::sin(a0)));
    c.xe = cx + int(std::lround(reach * std::cos(a1))), c.ye = cy - int(std::lround(reach * std::sin(a1)));
    c.color = int(Unit(g) * kColors);
    set.push_back(c);
  }
  return set;
}

// The pens and brushes of the set, made once.
struct Objects {
  HPEN pens[kColors];
  HBRUSH brushes[kColors];
  Objects() {
    for (int i = 0; i < kColors; ++i)
      pens[i] = CreatePen(PS_SOLID, 1, kPalette[i]), brushes[i] = CreateSolidBrush(kPalette[i]);
  }
  ~Objects() {
    for (int i = 0; i < kColors; ++i) DeleteObject(pens[i]), DeleteObject(brushes[i]);
  }
};

// The device's side: each pen or brush selected where it changes, as a
// painter selects them. Kept apart (never inlined) so that a profiler can
// name it.
__attribute__((noinline)) void DrawDevice(HDC dc, const std::vector<Call>& set, const Objects& obj) {
  HGDIOBJ pen = nullptr, brush = nullptr;
  const HGDIOBJ nullPen = GetStockObject(NULL_PEN), hollow = GetStockObject(NULL_BRUSH);
  for (const Call& c : set) {
    const HGDIOBJ p = c.filled ? nullPen : obj.pens[c.color], br = c.filled ? obj.brushes[c.color] : hollow;
    if (p != pen) SelectObject(dc, pen = p);
    if (br != brush) SelectObject(dc, brush = br);
    switch (c.shape) {
      case Shape::Ellipse: Ellipse(dc, c.l, c.t, c.r, c.b); break;
      case Shape::Arc: Arc(dc, c.l, c.t, c.r, c.b, c.xs, c.ys, c.xe, c.ye); break;
      case Shape::Pie: Pie(dc, c.l, c.t, c.r, c.b, c.xs, c.ys, c.xe, c.ye); break;
    }
  }
}

// A call for cairo: its ellipse's centre and radii and, for an arc or pie,
// the ellipse's own angles of its ends (cairo's, y down), worked out before
// the timing.
struct CairoCall {
  bool filled, whole, pie;
  double cx, cy, rx, ry, a0, a1;
  double red, green, blue;
};

std::vector<CairoCall> CairoSet(const std::vector<Call>& set) {
  std::vector<CairoCall> out;
  for (const Call& c : set) {
    CairoCall k{};
    k.filled = c.filled;
    k.whole = c.shape == Shape::Ellipse;
    k.pie = c.shape == Shape::Pie;
    // A one-pixel outline runs through the centres of the edge pixels of
    // the box [l, r) x [t, b); a fill without a pen covers [l, r - 1) x
    // [t, b - 1) (the device's rules for its pen's and fill's boxes).
    const double inset = 0.5;
    if (c.filled) {
      k.cx = (c.l + c.r - 1) / 2.0, k.cy = (c.t + c.b - 1) / 2.0;
      k.rx = (c.r - c.l - 1) / 2.0, k.ry = (c.b - c.t - 1) / 2.0;
    } else {
      k.cx = (c.l + c.r) / 2.0, k.cy = (c.t + c.b) / 2.0;
      k.rx = (c.r - c.l) / 2.0 - inset, k.ry = (c.b - c.t) / 2.0 - inset;
    }
    // The device's ends are the directions of the radial points' centres
    // from the box's centre, counter-clockwise on the page: cairo draws the
    // unit circle scaled, so a direction becomes the circle's angle of it.
    const double bx = (c.l + c.r) / 2.0, by = (c.t + c.b) / 2.0;
    k.a0 = std::atan2((c.ys + 0.5 - by) / std::max(k.ry, 0.5), (c.xs + 0.5 - bx) / std::max(k.rx, 0.5));
    k.a1 = std::atan2((c.ye + 0.5 - by) / std::max(k.ry, 0.5), (c.xe + 0.5 - bx) / std::max(k.rx, 0.5));
    const COLORREF col = kPalette[c.color];
    k.red = GetRValue(col) / 255.0, k.green = GetGValue(col) / 255.0, k.blue = GetBValue(col) / 255.0;
    out.push_back(k);
  }
  return out;
}

struct Cairo : CairoPicture {
  Cairo() : CairoPicture(kWidth, kHeight) {}
  // The path is made in the scaled space and stroked or filled in the
  // picture's, so that the stroke stays a pixel wide.
  __attribute__((noinline)) void Draw(const std::vector<CairoCall>& set) {
    for (const CairoCall& k : set) {
      if (k.rx <= 0 || k.ry <= 0) continue;
      cairo_new_path(cr);
      cairo_save(cr);
      cairo_translate(cr, k.cx, k.cy);
      cairo_scale(cr, k.rx, k.ry);
      if (k.whole) {
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      } else {
        if (k.pie) cairo_move_to(cr, 0, 0);
        cairo_arc_negative(cr, 0, 0, 1, k.a0, k.a1);  // counter-clockwise on the page
        if (k.pie) cairo_close_path(cr);
      }
      cairo_restore(cr);
      cairo_set_source_rgb(cr, k.red, k.green, k.blue);
      if (k.filled)
        cairo_fill(cr);
      else
        cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
  }
};

template <class F>
double Time(F&& f) {
  const double t = benchutil::Now();
  f();
  return benchutil::Now() - t;
}

}  // namespace

// Run from bench_paint's main on its window's picture (px, 1920 x 1080);
// the context's state is kept around it.
int PaintEllipses(HDC dc, uint32_t* px, int runs, const std::string& save, const std::string& check) {
  const std::vector<Call> set = MakeSet();
  const std::vector<CairoCall> cairoSet = CairoSet(set);
  size_t outlines = 0, fills = 0, arcs = 0, pies = 0;
  for (const Call& c : set)
    c.shape == Shape::Arc ? ++arcs : c.shape == Shape::Pie ? ++pies : c.filled ? ++fills : ++outlines;
  const Objects obj;
  Cairo cairo;
  const int saved = SaveDC(dc);
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SelectClipRgn(dc, nullptr);
  SetROP2(dc, R2_COPYPEN);
  SetArcDirection(dc, AD_COUNTERCLOCKWISE);
  auto clear = [&] { std::fill(px, px + size_t(kWidth) * kHeight, 0xFFFFFFu); };

  // As the plan's kinds are timed: turns of three runs a side, more turns
  // (up to a third of a second of drawing, at most 200) while a run is a
  // few milliseconds.
  double tOurs = 1e9, tCairo = 1e9;
  constexpr int kTurn = 3, kMostTurns = 200;
  for (int i = 0, turns = (runs + kTurn - 1) / kTurn; i < turns; ++i) {
    for (int j = 0; j < kTurn; ++j) {
      clear();
      tOurs = std::min(tOurs, Time([&] { DrawDevice(dc, set, obj); }));
    }
    for (int j = 0; j < kTurn; ++j) {
      cairo.Clear();
      tCairo = std::min(tCairo, Time([&] { cairo.Draw(cairoSet); }));
    }
    if (i == 0) turns = std::max(turns, std::min(kMostTurns, int(0.3 / ((tOurs + tCairo) * kTurn))));
  }
  clear();
  DrawDevice(dc, set, obj);
  RestoreDC(dc, saved);
  const std::vector<uint32_t> ours(px, px + size_t(kWidth) * kHeight);

  const auto* theirs = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(cairo.surface));
  const int stride = cairo_image_surface_get_stride(cairo.surface) / 4;
  size_t differ = 0, drawn = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t a = ours[size_t(y) * kWidth + x] & 0xFFFFFF, b = theirs[size_t(y) * stride + x] & 0xFFFFFF;
      differ += a != b;
      drawn += a != 0xFFFFFF;
    }

  std::printf("\nellipses of unequal axes (a seeded set; processors (affinity): %d, both sides on one thread)\n",
              kernel::ProcessorCount());
  std::printf("ellipses  %7zu calls %8.3f ms   cairo %8.3f ms   ratio %.2f (at most 0.5: %s)\n", set.size(),
              tOurs * 1e3, tCairo * 1e3, tOurs / tCairo, tOurs / tCairo <= 0.5 ? "met" : "NOT met");
  std::printf("  %zu outlined and %zu filled ellipses, %zu arcs, %zu pies; %.0f ns a call\n", outlines, fills, arcs,
              pies, tOurs * 1e9 / double(set.size()));
  std::printf("  pixels the device drew: %zu; pixels the two sides drew differently: %zu\n", drawn, differ);

  int status = 0;
  if (!save.empty()) {
    std::ofstream out(save, std::ios::binary);
    out.write(reinterpret_cast<const char*>(ours.data()), std::streamsize(ours.size() * 4));
    if (!out) return std::fprintf(stderr, "cannot write %s\n", save.c_str()), 1;
  }
  if (!check.empty()) {
    std::vector<uint32_t> ref(ours.size());
    std::ifstream in(check, std::ios::binary);
    in.read(reinterpret_cast<char*>(ref.data()), std::streamsize(ref.size() * 4));
    if (in.gcount() != std::streamsize(ref.size() * 4))
      return std::fprintf(stderr, "cannot read %s\n", check.c_str()), 1;
    size_t changed = 0;
    for (size_t i = 0; i < ref.size(); ++i) changed += (ref[i] & 0xFFFFFF) != (ours[i] & 0xFFFFFF);
    std::printf("  device pixels differing from %s: %zu\n", check.c_str(), changed);
    if (changed) status = 1;
  }
  return status;
}
