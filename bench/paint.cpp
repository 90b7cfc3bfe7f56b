// Painting speed: a floor plan of 200,000 prims (walls, lines, polylines,
// door arcs, circles, texts, a few filled and hatched rooms) seen whole in a
// 1920 x 1080 window, painted by the window's full paint; once on one layer
// and once on four, each kind of prim on its own layer, so that the layers
// change within every room as in a real drawing (its pixels must be the
// one-layer plan's). For each plan, in the same run:
//   - the paint's own device calls, recorded once and replayed alone into
//     the device layer on one thread; the full paint, with the device worker
//     and on one thread, may each take at most 1.3 times as long;
//   - a third plan on four interleaved layers holds the kinds the first two
//     have few of (hatching, dashed and dotted lines, labels in boxes): the
//     paint on one thread against its own calls replayed, at most 1.3;
//   - the line calls of that paint replayed alone, against a plain
//     Bresenham of the same segments into the same pixel memory (at most 2
//     times as long; the sides taking turns, the picture cleared untimed;
//     the pens' widths and styles and the pixels each side drew printed
//     beside it);
//   - each kind of call (lines, circles, arcs, polygons, fills, texts)
//     replayed alone against cairo drawing the same shapes with
//     antialiasing off (at most half its time; the picture cleared before
//     each run, untimed on both sides, the sides taking turns of three
//     runs, more turns for a kind of a few milliseconds); cairo too is
//     given only the calls of that kind, their pens, brushes, fonts,
//     colours and positions taken from the log beforehand (texts in the IPA
//     Gothic face the device gives the drawing's fonts). The device's
//     ellipse calls are the plan's circles (the filled ones count as fills);
//     ellipses of unequal axes are a set of their own (paint_ellipses.cpp).
// The calls are recorded inside the device layer (a recorder on the
// context), so the replay makes exactly the calls the paint made, through
// the same entry points, with no file format in between.
//
// Also the paint with every device call swallowed by the recorder: the
// paint's own work, which alone bounds the first ratio from below once the
// paint's device calls are drawn by the device worker while the paint goes
// on (a deferred paint); and the same paint drawn call by call on one
// thread (TEKUMA_PAINT_THREADS=1).
//
// Timing on a shared machine is noisy: the paints (both ways) and the
// replay take turns, and the best of each is compared.
//
// bench_paint [runs] [--save FILE] [--check FILE] [--png FILE]
//             [--paint-only | --own-only | --lines-only | --replay-only | --kind NAME] [--layers N] [--mixed]
//   --save writes the painted pixels, --check compares the paint with such
//   a file (exit 1 when a pixel differs), --png writes the picture (all of
//   the one-layer plan; --save and --check with --paint-only, of the plan
//   it paints). The profiler's options paint one plan alone (the
//   one-layer plan, or that of --layers): the paints, the paints without
//   the device, the replay of their calls, the lines' replay, or one kind
//   of call (lines, circles, arcs, polygons, fills, texts, ellipses) against
//   cairo; --mixed makes it the mixed plan.
#include <cairo.h>
#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/cairopicture.h"
#include "bench/floorplan.h"
#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/colortable.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/kernel/cpus.h"

namespace {

using benchutil::Now;
using floorplan::Plan;
using gdi_impl::Op;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kPi = floorplan::kPi;

// ---- the window's memory ----

// The test picture of the window's size, white.
struct Window : Canvas {
  Window() : Canvas(kWidth, kHeight) {}
  void Clear() { Fill(RGB(255, 255, 255)); }
  std::vector<uint32_t> Pixels() const { return std::vector<uint32_t>(px, px + size_t(w) * h); }
};

// ---- the device calls of a paint ----

struct Logged {
  Op op;
  int a[12];
  std::vector<POINT> pts;
  std::vector<INT> counts;
  std::string text;
  std::vector<INT> dx;
  bool hasRect = false;
  RECT rect{};
  UINT flags = 0;
  std::shared_ptr<gdi_impl::Object> obj;
};

// Takes every call and draws nothing.
struct Swallower : gdi_impl::Recorder {
  BOOL Record(gdi_impl::DCObj&, const gdi_impl::Call&) override { return TRUE; }
};

struct Tracer : gdi_impl::Recorder {
  std::vector<Logged>* log;
  explicit Tracer(std::vector<Logged>* l) : log(l) {}
  BOOL Record(gdi_impl::DCObj&, const gdi_impl::Call& c) override {
    Logged e;
    e.op = c.op;
    std::memcpy(e.a, c.a, sizeof e.a);
    if (c.pts) e.pts.assign(c.pts, c.pts + c.n);
    if (c.counts) e.counts.assign(c.counts, c.counts + c.nc);
    if (c.text) e.text.assign(c.text, size_t(c.len));
    if (c.dx) e.dx.assign(c.dx, c.dx + ((c.flags & ETO_PDY) ? 2 : 1) * c.len);
    if (c.rect) e.hasRect = true, e.rect = *c.rect;
    e.flags = c.flags;
    if (c.obj) e.obj = gdi_impl::Lookup(c.obj);
    log->push_back(std::move(e));
    return TRUE;
  }
};

// Objects the paint let go of get a handle again, so that the replay can
// select them.
void Revive(std::vector<Logged>& log) {
  for (Logged& e : log)
    if (e.obj && gdi_impl::Lookup(reinterpret_cast<void*>(e.obj->handle)) != e.obj) gdi_impl::Register(e.obj);
}

// A digest of the calls (their arguments, points, texts and what each
// selects: a pen, brush or font by its settings, never by its handle), so
// that two builds of the paint can be seen to make the same calls.
uint64_t Digest(const std::vector<Logged>& log) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
  };
  for (const Logged& e : log) {
    mix(&e.op, sizeof e.op);
    mix(e.a, sizeof e.a);
    mix(e.pts.data(), e.pts.size() * sizeof(POINT));
    mix(e.counts.data(), e.counts.size() * sizeof(INT));
    mix(e.text.data(), e.text.size());
    mix(e.dx.data(), e.dx.size() * sizeof(INT));
    if (e.hasRect) mix(&e.rect, sizeof e.rect);
    mix(&e.flags, sizeof e.flags);
    if (!e.obj) continue;
    mix(&e.obj->kind, sizeof e.obj->kind);
    if (e.obj->kind == gdi_impl::Kind::Pen) {
      const auto& pen = static_cast<const gdi_impl::PenObj&>(*e.obj);
      mix(&pen.style, sizeof pen.style);
      mix(&pen.width, sizeof pen.width);
      mix(&pen.color, sizeof pen.color);
    } else if (e.obj->kind == gdi_impl::Kind::Brush) {
      const auto& brush = static_cast<const gdi_impl::BrushObj&>(*e.obj);
      mix(&brush.style, sizeof brush.style);
      mix(&brush.color, sizeof brush.color);
      mix(&brush.hatch, sizeof brush.hatch);
    }
  }
  return h;
}

// What a call is, for the comparisons by kind.
enum class Kind { Line, Circle, Arc, Polygon, Fill, Text, State, Other };

bool NullPen(const std::shared_ptr<gdi_impl::Object>& pen) {
  return pen && static_cast<gdi_impl::PenObj&>(*pen).Style() == PS_NULL;
}

// Replays one call; the current pen is tracked for the kinds.
void Replay(HDC dc, const Logged& e) {
  using gdi_impl::StateOp;
  switch (e.op) {
    case Op::MoveTo: MoveToEx(dc, e.a[0], e.a[1], nullptr); break;
    case Op::LineTo: LineTo(dc, e.a[0], e.a[1]); break;
    case Op::Polyline: Polyline(dc, e.pts.data(), int(e.pts.size())); break;
    case Op::PolylineTo: PolylineTo(dc, e.pts.data(), DWORD(e.pts.size())); break;
    case Op::PolyPolyline: {
      std::vector<DWORD> c(e.counts.begin(), e.counts.end());
      PolyPolyline(dc, e.pts.data(), c.data(), DWORD(c.size()));
      break;
    }
    case Op::Polygon: Polygon(dc, e.pts.data(), int(e.pts.size())); break;
    case Op::PolyPolygon: PolyPolygon(dc, e.pts.data(), e.counts.data(), int(e.counts.size())); break;
    case Op::Rectangle: Rectangle(dc, e.a[0], e.a[1], e.a[2], e.a[3]); break;
    case Op::Ellipse: Ellipse(dc, e.a[0], e.a[1], e.a[2], e.a[3]); break;
    case Op::Arc: Arc(dc, e.a[0], e.a[1], e.a[2], e.a[3], e.a[4], e.a[5], e.a[6], e.a[7]); break;
    case Op::Pie: Pie(dc, e.a[0], e.a[1], e.a[2], e.a[3], e.a[4], e.a[5], e.a[6], e.a[7]); break;
    case Op::Chord: Chord(dc, e.a[0], e.a[1], e.a[2], e.a[3], e.a[4], e.a[5], e.a[6], e.a[7]); break;
    case Op::FillRect: FillRect(dc, &e.rect, HBRUSH(e.obj ? e.obj->handle : 0)); break;
    case Op::PatBlt: PatBlt(dc, e.a[0], e.a[1], e.a[2], e.a[3], e.flags); break;
    case Op::ExtTextOut:
      ExtTextOutA(dc, e.a[0], e.a[1], e.flags, e.hasRect ? &e.rect : nullptr, e.text.data(), UINT(e.text.size()),
                  e.dx.empty() ? nullptr : e.dx.data());
      break;
    case Op::SelectObject: SelectObject(dc, HGDIOBJ(e.obj->handle)); break;
    case Op::SaveDC: SaveDC(dc); break;
    case Op::RestoreDC: RestoreDC(dc, e.a[0]); break;
    case Op::SelectClip:
      switch (gdi_impl::ClipOp(e.a[0])) {
        case gdi_impl::ClipOp::SelectRegion: SelectClipRgn(dc, HRGN(e.obj ? e.obj->handle : 0)); break;
        case gdi_impl::ClipOp::IntersectRect: IntersectClipRect(dc, e.a[1], e.a[2], e.a[3], e.a[4]); break;
        case gdi_impl::ClipOp::ExcludeRect: ExcludeClipRect(dc, e.a[1], e.a[2], e.a[3], e.a[4]); break;
        case gdi_impl::ClipOp::Offset: OffsetClipRgn(dc, e.a[1], e.a[2]); break;
      }
      break;
    case Op::SetState:
      switch (StateOp(e.a[0])) {
        case StateOp::BkColor: SetBkColor(dc, COLORREF(e.a[1])); break;
        case StateOp::TextColor: SetTextColor(dc, COLORREF(e.a[1])); break;
        case StateOp::BkMode: SetBkMode(dc, e.a[1]); break;
        case StateOp::ROP2: SetROP2(dc, e.a[1]); break;
        case StateOp::StretchBltMode: SetStretchBltMode(dc, e.a[1]); break;
        case StateOp::PolyFillMode: SetPolyFillMode(dc, e.a[1]); break;
        case StateOp::ArcDirection: SetArcDirection(dc, e.a[1]); break;
        case StateOp::TextCharacterExtra: SetTextCharacterExtra(dc, e.a[1]); break;
        case StateOp::TextAlign: SetTextAlign(dc, UINT(e.a[1])); break;
        case StateOp::MapMode: SetMapMode(dc, e.a[1]); break;
        case StateOp::WindowOrg: SetWindowOrgEx(dc, e.a[1], e.a[2], nullptr); break;
        case StateOp::WindowExt: SetWindowExtEx(dc, e.a[1], e.a[2], nullptr); break;
        case StateOp::ViewportOrg: SetViewportOrgEx(dc, e.a[1], e.a[2], nullptr); break;
        case StateOp::ViewportExt: SetViewportExtEx(dc, e.a[1], e.a[2], nullptr); break;
        case StateOp::OffsetWindowOrg: OffsetWindowOrgEx(dc, e.a[1], e.a[2], nullptr); break;
        case StateOp::OffsetViewportOrg: OffsetViewportOrgEx(dc, e.a[1], e.a[2], nullptr); break;
        case StateOp::ScaleWindowExt: ScaleWindowExtEx(dc, e.a[1], e.a[2], e.a[3], e.a[4], nullptr); break;
        case StateOp::ScaleViewportExt: ScaleViewportExtEx(dc, e.a[1], e.a[2], e.a[3], e.a[4], nullptr); break;
      }
      break;
    default: std::fprintf(stderr, "bench_paint: a call of kind %d cannot be replayed\n", int(e.op)); std::exit(2);
  }
}

// The kind of every call, from the brush in force at it.
std::vector<Kind> Kinds(const std::vector<Logged>& log) {
  std::vector<Kind> out;
  std::shared_ptr<gdi_impl::Object> brush;
  for (const Logged& e : log) {
    Kind k = Kind::Other;
    switch (e.op) {
      case Op::MoveTo:
      case Op::LineTo:
      case Op::Polyline:
      case Op::PolylineTo:
      case Op::PolyPolyline: k = Kind::Line; break;
      case Op::Ellipse: {
        const bool hollow = !brush || static_cast<gdi_impl::BrushObj&>(*brush).style == BS_NULL;
        k = hollow ? Kind::Circle : Kind::Fill;
        break;
      }
      case Op::Arc: k = Kind::Arc; break;
      case Op::Polygon:
      case Op::PolyPolygon: k = Kind::Polygon; break;
      case Op::FillRect:
      case Op::PatBlt: k = Kind::Fill; break;
      case Op::ExtTextOut: k = Kind::Text; break;
      case Op::SelectObject:
      case Op::SetState:
      case Op::SaveDC:
      case Op::RestoreDC:
      case Op::SelectClip:
        k = Kind::State;
        if (e.op == Op::SelectObject && e.obj && e.obj->kind == gdi_impl::Kind::Brush) brush = e.obj;
        break;
      default: break;
    }
    out.push_back(k);
  }
  return out;
}

// The calls of one kind with the pen and brush each was drawn with: the
// replay selects them only where they change, as a painter of that kind
// alone would.
// Texts also take the font, text colour, background mode and alignment in
// force.
struct TextState {
  HGDIOBJ font = nullptr;
  COLORREF color = 0;
  int bkMode = OPAQUE;
  UINT align = 0;
  bool operator!=(const TextState& o) const {
    return font != o.font || color != o.color || bkMode != o.bkMode || align != o.align;
  }
};

// The calls are copied out of the log, in order, so that the replay and
// cairo (which draws from the same copies) each read them from memory of
// their own kind alone, as a painter of that kind would have them; the
// log's entries lie among those of every other kind.
struct KindRun {
  std::vector<Logged> copies;
  std::vector<size_t> at;  // each call's place in the log
  std::vector<const Logged*> calls;
  std::vector<HGDIOBJ> pen, brush;
  std::vector<TextState> text;
};

// Follows the state calls of the log that the runs of one kind take along.
struct StateTrack {
  HGDIOBJ pen = GetStockObject(BLACK_PEN), brush = GetStockObject(WHITE_BRUSH);
  TextState text{GetStockObject(SYSTEM_FONT), 0, OPAQUE, 0};
  void See(const Logged& e) {
    if (e.op == Op::SelectObject && e.obj) {
      if (e.obj->kind == gdi_impl::Kind::Pen) pen = HGDIOBJ(e.obj->handle);
      if (e.obj->kind == gdi_impl::Kind::Brush) brush = HGDIOBJ(e.obj->handle);
      if (e.obj->kind == gdi_impl::Kind::Font) text.font = HGDIOBJ(e.obj->handle);
    }
    if (e.op == Op::SetState) switch (gdi_impl::StateOp(e.a[0])) {
        case gdi_impl::StateOp::TextColor: text.color = COLORREF(e.a[1]); break;
        case gdi_impl::StateOp::BkMode: text.bkMode = e.a[1]; break;
        case gdi_impl::StateOp::TextAlign: text.align = UINT(e.a[1]); break;
        default: break;
      }
  }
};

KindRun RunOf(const std::vector<Logged>& log, const std::vector<Kind>& kinds, Kind want) {
  KindRun run;
  StateTrack st;
  for (size_t i = 0; i < log.size(); ++i) {
    const Logged& e = log[i];
    st.See(e);
    if (kinds[i] != want && !(want == Kind::Line && e.op == Op::MoveTo)) continue;
    run.copies.push_back(e);
    run.at.push_back(i);
    run.pen.push_back(st.pen);
    run.brush.push_back(st.brush);
    run.text.push_back(st.text);
  }
  for (const Logged& e : run.copies) run.calls.push_back(&e);
  return run;
}

// The line calls in a compact form (the log's entries are large and the
// replay should not wait for memory): op, pen, two coordinates or a range
// of points.
struct LineStep {
  Op op;
  HGDIOBJ pen;
  int a0, a1;
  uint32_t from, n;
};
struct LineRun {
  std::vector<LineStep> steps;
  std::vector<POINT> pts;
};

LineRun CompactLines(const KindRun& run) {
  LineRun out;
  for (size_t i = 0; i < run.calls.size(); ++i) {
    const Logged& e = *run.calls[i];
    LineStep st{e.op, run.pen[i], e.a[0], e.a[1], uint32_t(out.pts.size()), uint32_t(e.pts.size())};
    out.pts.insert(out.pts.end(), e.pts.begin(), e.pts.end());
    out.steps.push_back(st);
  }
  return out;
}

__attribute__((noinline)) void ReplayLines(HDC dc, const LineRun& run) {
  HGDIOBJ pen = nullptr;
  for (const LineStep& st : run.steps) {
    if (st.pen != pen) SelectObject(dc, pen = st.pen);
    switch (st.op) {
      case Op::MoveTo: MoveToEx(dc, st.a0, st.a1, nullptr); break;
      case Op::LineTo: LineTo(dc, st.a0, st.a1); break;
      case Op::Polyline: Polyline(dc, run.pts.data() + st.from, int(st.n)); break;
      default: break;
    }
  }
}

// Kept apart (never inlined) so that a profiler can name each side.
__attribute__((noinline)) void ReplayRun(HDC dc, const KindRun& run) {
  HGDIOBJ pen = nullptr, brush = nullptr;
  TextState text;
  bool texts = false;
  for (size_t i = 0; i < run.calls.size(); ++i) {
    if (run.pen[i] != pen) SelectObject(dc, pen = run.pen[i]);
    if (run.brush[i] != brush) SelectObject(dc, brush = run.brush[i]);
    if (run.calls[i]->op == Op::ExtTextOut && (!texts || run.text[i] != text)) {
      const TextState& t = run.text[i];
      if (!texts || t.font != text.font) SelectObject(dc, t.font);
      if (!texts || t.color != text.color) SetTextColor(dc, t.color);
      if (!texts || t.bkMode != text.bkMode) SetBkMode(dc, t.bkMode);
      if (!texts || t.align != text.align) SetTextAlign(dc, t.align);
      text = t;
      texts = true;
    }
    Replay(dc, *run.calls[i]);
  }
}

// ---- the comparisons ----

struct Seg {
  int x0, y0, x1, y1;
  uint32_t color;
};

COLORREF PenColor(const std::shared_ptr<gdi_impl::Object>& pen) {
  return pen ? static_cast<gdi_impl::PenObj&>(*pen).color & 0xFFFFFF : 0;
}
uint32_t Raw(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The one-pixel segments of the line calls, in device pixels (the window's
// mapping is one to one).
std::vector<Seg> Segments(const std::vector<Logged>& log) {
  std::vector<Seg> out;
  std::shared_ptr<gdi_impl::Object> pen;
  POINT pos{0, 0};
  for (const Logged& e : log) {
    if (e.op == Op::SelectObject && e.obj && e.obj->kind == gdi_impl::Kind::Pen) pen = e.obj;
    const uint32_t c = Raw(PenColor(pen));
    switch (e.op) {
      case Op::MoveTo: pos = POINT{e.a[0], e.a[1]}; break;
      case Op::LineTo:
        out.push_back(Seg{pos.x, pos.y, e.a[0], e.a[1], c});
        pos = POINT{e.a[0], e.a[1]};
        break;
      case Op::Polyline:
        for (size_t i = 0; i + 1 < e.pts.size(); ++i)
          out.push_back(Seg{e.pts[i].x, e.pts[i].y, e.pts[i + 1].x, e.pts[i + 1].y, c});
        break;
      default: break;
    }
  }
  return out;
}

// A plain Bresenham without the last pixel, each pixel tested against the
// picture's bounds.
void Bresenham(uint32_t* px, const Seg& s) {
  int x0 = s.x0, y0 = s.y0;
  const int dx = std::abs(s.x1 - x0), dy = -std::abs(s.y1 - y0);
  const int sx = x0 < s.x1 ? 1 : -1, sy = y0 < s.y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != s.x1 || y0 != s.y1) {
    if (unsigned(x0) < unsigned(kWidth) && unsigned(y0) < unsigned(kHeight)) px[size_t(y0) * kWidth + x0] = s.color;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

// Kept apart (never inlined) so that a profiler can name it beside the
// device's replay.
__attribute__((noinline)) void PlainLines(uint32_t* px, const std::vector<Seg>& segs) {
  for (const Seg& s : segs) Bresenham(px, s);
}

// A call of one kind for cairo, with the pen and brush colours in force at
// it and the current position a line from the position starts at.
struct CairoStep {
  const Logged* e;
  COLORREF pen, brush;
  bool nullPen;
  POINT from;
  const gdi_impl::FontObj* font;  // texts: the font and colour in force
  COLORREF text;
  std::string utf8;  // and the text, as cairo takes it
};

// A CP932 text as UTF-8, for cairo (taken before the timing).
std::string Utf8Of(const std::string& cp932) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == iconv_t(-1)) return cp932;
  std::string out(cp932.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(cp932.data());
  size_t inLeft = cp932.size(), outLeft = out.size();
  char* o = &out[0];
  while (inLeft > 0 && iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
    ++in, --inLeft;  // a byte that is no character is left out
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// The calls are those of the replay's run of the same kind (its copies).
std::vector<CairoStep> CairoRunOf(const std::vector<Logged>& log, const std::vector<Kind>& kinds, Kind want,
                                  const KindRun& ours) {
  std::vector<CairoStep> run;
  size_t j = 0;
  std::shared_ptr<gdi_impl::Object> pen, brush, font;
  COLORREF textColor = 0;
  POINT pos{0, 0};
  for (size_t i = 0; i < log.size(); ++i) {
    const Logged& e = log[i];
    if (e.op == Op::SelectObject && e.obj) {
      if (e.obj->kind == gdi_impl::Kind::Pen) pen = e.obj;
      if (e.obj->kind == gdi_impl::Kind::Brush) brush = e.obj;
      if (e.obj->kind == gdi_impl::Kind::Font) font = e.obj;
    }
    if (e.op == Op::SetState && gdi_impl::StateOp(e.a[0]) == gdi_impl::StateOp::TextColor) textColor = COLORREF(e.a[1]);
    const POINT from = pos;
    if (e.op == Op::MoveTo || e.op == Op::LineTo) pos = POINT{e.a[0], e.a[1]};
    if (kinds[i] != want) continue;
    while (j < ours.at.size() && ours.at[j] < i) ++j;
    if (j == ours.at.size() || ours.at[j] != i)
      std::fprintf(stderr, "bench_paint: runs of a kind differ\n"), std::exit(2);
    const COLORREF bc = brush ? static_cast<gdi_impl::BrushObj&>(*brush).color & 0xFFFFFF : 0;
    run.push_back(CairoStep{ours.calls[j], PenColor(pen), bc, NullPen(pen), from,
                            static_cast<const gdi_impl::FontObj*>(font.get()), textColor,
                            e.op == Op::ExtTextOut ? Utf8Of(e.text) : std::string()});
  }
  return run;
}

// The same shapes through cairo, antialiasing off, one-pixel strokes at
// pixel centres.
struct Cairo : CairoPicture {
  Cairo() : CairoPicture(kWidth, kHeight) {
    // Texts in the face the device gives the drawing's fonts, without
    // antialiasing, as the device draws them.
    cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
  }
  static void Source(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
  }
  // Draws the calls of one kind, and only those: the pens, brushes and
  // current positions they were drawn with were taken from the log before.
  __attribute__((noinline)) void Draw(const std::vector<CairoStep>& run, Kind want) {
    const gdi_impl::FontObj* font = nullptr;
    for (const CairoStep& st : run) {
      const Logged& e = *st.e;
      const COLORREF pc = st.pen, bc = st.brush;
      switch (e.op) {
        case Op::ExtTextOut: {
          if (st.font != font && (font = st.font) != nullptr) {
            // The font's character height (a positive height is the cell's).
            const LONG h = font->lf.lfHeight;
            cairo_set_font_size(cr, h < 0 ? -h : h > 0 ? h : 12);
          }
          Source(cr, st.text);
          cairo_move_to(cr, e.a[0], e.a[1]);
          cairo_show_text(cr, st.utf8.c_str());
          break;
        }
        case Op::LineTo:
          cairo_move_to(cr, st.from.x + 0.5, st.from.y + 0.5);
          cairo_line_to(cr, e.a[0] + 0.5, e.a[1] + 0.5);
          Source(cr, pc);
          cairo_stroke(cr);
          break;
        case Op::Polyline:
          cairo_move_to(cr, e.pts[0].x + 0.5, e.pts[0].y + 0.5);
          for (size_t k = 1; k < e.pts.size(); ++k) cairo_line_to(cr, e.pts[k].x + 0.5, e.pts[k].y + 0.5);
          Source(cr, pc);
          cairo_stroke(cr);
          break;
        case Op::Ellipse:
        case Op::Arc: {
          const double cx = (e.a[0] + e.a[2]) / 2.0, cy = (e.a[1] + e.a[3]) / 2.0;
          const double r = std::fabs(e.a[2] - e.a[0]) / 2.0;
          if (r <= 0) break;
          if (e.op == Op::Ellipse) {
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
            if (want == Kind::Fill) {
              Source(cr, bc);
              cairo_fill_preserve(cr);
            }
          } else {
            const double a0 = std::atan2(e.a[5] - cy, e.a[4] - cx), a1 = std::atan2(e.a[7] - cy, e.a[6] - cx);
            cairo_new_path(cr);
            cairo_arc_negative(cr, cx, cy, r, a0, a1);  // counter-clockwise on the page
          }
          if (!st.nullPen) {
            Source(cr, pc);
            cairo_stroke(cr);
          }
          cairo_new_path(cr);
          break;
        }
        case Op::Polygon:
          cairo_move_to(cr, e.pts[0].x, e.pts[0].y);
          for (size_t k = 1; k < e.pts.size(); ++k) cairo_line_to(cr, e.pts[k].x, e.pts[k].y);
          cairo_close_path(cr);
          Source(cr, bc);
          cairo_fill_preserve(cr);
          if (!st.nullPen) {
            Source(cr, pc);
            cairo_stroke(cr);
          }
          cairo_new_path(cr);
          break;
        default: break;
      }
    }
  }
};

template <class F>
double Time(F&& f) {
  const double t = Now();
  f();
  return Now() - t;
}

// The paint drawn call by call for the length of one call of f.
template <class F>
void OneThread(F&& f) {
  const char* was = std::getenv("TEKUMA_PAINT_THREADS");
  const std::string keep = was ? was : "";
  setenv("TEKUMA_PAINT_THREADS", "1", 1);
  f();
  if (was)
    setenv("TEKUMA_PAINT_THREADS", keep.c_str(), 1);
  else
    unsetenv("TEKUMA_PAINT_THREADS");
}

// The best time of f over the runs, prep run untimed before each (the
// picture cleared: for a kind of few calls the clear would outweigh them).
template <class P, class F>
double BestAfter(int runs, P&& prep, F&& f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    prep();
    const double t = Now();
    f();
    best = std::min(best, Now() - t);
  }
  return best;
}

template <class F>
double Best(int runs, F&& f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const double t = Now();
    f();
    best = std::min(best, Now() - t);
  }
  return best;
}

bool WriteFile(const std::string& path, const std::vector<uint32_t>& px) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size() * 4));
  return bool(out);
}

bool ReadFile(const std::string& path, std::vector<uint32_t>& px) {
  std::ifstream in(path, std::ios::binary);
  px.assign(size_t(kWidth) * kHeight, 0);
  in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size() * 4));
  return in.gcount() == std::streamsize(px.size() * 4);
}

struct Options {
  std::string save, check, png;
  bool paintOnly = false, ownOnly = false, linesOnly = false, replayOnly = false;
  std::string kindOnly;
  int layers = 1;
  bool mixed = false;
  bool Alone() const { return paintOnly || ownOnly || linesOnly || replayOnly || !kindOnly.empty(); }
};

// The plan of the given layers painted and timed; its pixels into out when
// asked, and compared with reference when given.
int RunPlan(Window& canvas, C_GDI& gdi, int layers, int runs, const Options& o, const std::vector<uint32_t>* reference,
            std::vector<uint32_t>* out, bool mixed = false) {
  const std::string &save = o.save, &check = o.check, &png = o.png;
  const bool paintOnly = o.paintOnly, ownOnly = o.ownOnly, linesOnly = o.linesOnly;
  bool failed = false;
  Plan plan;
  double t0 = Now();
  // 2,000 rooms of 100 prims.
  if (!floorplan::Build(plan, floorplan::Size{kWidth, kHeight, 50, 40, layers, 0, 0, mixed}))
    return std::fprintf(stderr, "bench_paint: the project could not be made\n"), 1;
  const char* title = mixed        ? "mixed plan on four layers, interleaved (hatching, dashed lines, boxed labels)"
                      : layers > 1 ? "plan on four layers, interleaved"
                                   : "plan on one layer";
  std::printf("\n%s: %ld prims, %ld points (built in %.2f s)\n", title, long(plan.f->CountPrim()),
              long(plan.f->CountPrimPoint()), Now() - t0);
  // The plan's layers change this often from prim to prim in drawing order.
  long changes = 0;
  for (LONG i = 1; i < plan.f->CountPrim(); ++i) changes += plan.f->PrimAt(i)->Layer != plan.f->PrimAt(i - 1)->Layer;
  std::printf("layer changes in drawing order: %ld\n", changes);

  auto paint = [&] {
    canvas.Clear();
    plan.w->ResetGdiCache();
    plan.w->Paint();
  };
  // Extents are measured on the first paint, and the hatching cut and kept
  // with its prims: the paints timed below draw it from what was kept.
  const double tFirst = Time(paint);
  paint();
  const std::vector<uint32_t> painted = canvas.Pixels();
  if (reference) {
    size_t differ = 0;
    for (size_t i = 0; i < painted.size(); ++i) differ += (painted[i] & 0xFFFFFF) != ((*reference)[i] & 0xFFFFFF);
    std::printf("pixels differing from the one-layer plan's: %zu\n", differ);
    if (differ) failed = true;
  }
  // --save and --check of the painted pixels: true when they cannot be
  // written or read or differ.
  auto saveAndCheck = [&] {
    if (!save.empty() && !WriteFile(save, painted))
      return std::fprintf(stderr, "cannot write %s\n", save.c_str()), true;
    if (check.empty()) return false;
    std::vector<uint32_t> ref;
    if (!ReadFile(check, ref)) return std::fprintf(stderr, "cannot read %s\n", check.c_str()), true;
    size_t differ = 0;
    for (size_t i = 0; i < ref.size(); ++i) differ += (ref[i] & 0xFFFFFF) != (painted[i] & 0xFFFFFF);
    std::printf("pixels differing from %s: %zu\n", check.c_str(), differ);
    return differ != 0;
  };
  auto dcObj = gdi_impl::DCOf(canvas.dc);
  auto ownWork = [&](int times) {
    dcObj->recorder = std::make_unique<Swallower>();
    const double t = Best(times, paint);
    dcObj->recorder.reset();
    return t;
  };
  if (ownOnly) return std::printf("paint without the device %.2f ms\n", ownWork(runs) * 1e3), 0;
  if (paintOnly) return std::printf("full paint %.2f ms\n", Best(runs, paint) * 1e3), saveAndCheck() ? 1 : 0;
  if (out) *out = painted;

  // The paint's calls.
  std::vector<Logged> log;
  dcObj->recorder = std::make_unique<Tracer>(&log);
  paint();
  dcObj->recorder.reset();
  Revive(log);
  const std::vector<Kind> kinds = Kinds(log);
  size_t counts[8] = {};
  for (Kind k : kinds) counts[int(k)]++;
  // The device state the paint started from, for every replay.
  auto replay = [&] {
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    for (const Logged& e : log) Replay(canvas.dc, e);
  };
  // The replay with every call swallowed: the log's walk and the entry
  // points alone, what the replay costs beyond the device's own drawing.
  auto replaySwallowed = [&](int times) {
    dcObj->recorder = std::make_unique<Swallower>();
    const double t = Best(times, replay);
    dcObj->recorder.reset();
    return t;
  };
  if (o.replayOnly) {
    gdi.Init();
    const double t = BestAfter(
        runs, [&] { canvas.Clear(); }, replay);
    const double tSwallowed = replaySwallowed(runs);
    return std::printf("replay %.2f ms, its calls swallowed %.2f ms: the device's drawing %.2f ms\n", t * 1e3,
                       tSwallowed * 1e3, (t - tSwallowed) * 1e3),
           0;
  }
  // Each kind against cairo, each side given only the calls of that kind.
  auto compareKinds = [&] {
    Cairo cairo;
    const struct {
      Kind kind;
      const char* name;
    } kindsToCompare[] = {{Kind::Line, "lines"},       {Kind::Circle, "circles"}, {Kind::Arc, "arcs"},
                          {Kind::Polygon, "polygons"}, {Kind::Fill, "fills"},     {Kind::Text, "texts"}};
    for (const auto& k : kindsToCompare) {
      if (!counts[int(k.kind)] || (!o.kindOnly.empty() && o.kindOnly != k.name)) continue;
      const KindRun run = RunOf(log, kinds, k.kind);
      const std::vector<CairoStep> cairoRun = CairoRunOf(log, kinds, k.kind, run);
      // The two sides take turns, so that a busy moment of the machine
      // falls on both alike, three runs at a turn: within a turn each run
      // follows its side's own clear alone, as a paint follows the erase of
      // its window (a clear of the other picture between would push more of
      // this one out of the caches than a paint ever finds it). A kind of a
      // few milliseconds takes more turns, up to a third of a second of its
      // own drawing on both sides (at most 200 turns), so that the best of
      // each is one the machine left alone.
      double tOurs = 1e9, tCairo = 1e9;
      constexpr int kTurn = 3, kMostTurns = 200;
      for (int i = 0, turns = (runs + kTurn - 1) / kTurn; i < turns; ++i) {
        for (int j = 0; j < kTurn; ++j) {
          canvas.Clear();
          tOurs = std::min(tOurs, Time([&] { ReplayRun(canvas.dc, run); }));
        }
        for (int j = 0; j < kTurn; ++j) {
          cairo.Clear();
          tCairo = std::min(tCairo, Time([&] {
                              cairo.Draw(cairoRun, k.kind);
                              cairo_surface_flush(cairo.surface);
                            }));
        }
        if (i == 0) turns = std::max(turns, std::min(kMostTurns, int(0.3 / ((tOurs + tCairo) * kTurn))));
      }
      std::printf("%-9s %7zu calls %8.3f ms   cairo %8.3f ms   ratio %.2f (at most 0.5: %s)\n", k.name,
                  counts[int(k.kind)], tOurs * 1e3, tCairo * 1e3, tOurs / tCairo,
                  tOurs / tCairo <= 0.5 ? "met" : "NOT met");
    }
  };
  if (!o.kindOnly.empty()) return gdi.Init(), compareKinds(), 0;
  canvas.Clear();
  gdi.Init();
  replay();
  const bool replayed = canvas.Pixels() == painted;
  OneThread(paint);
  const bool oneThreadSame = canvas.Pixels() == painted;

  // The paint both ways and the replay, in turns.
  const gdi_impl::DeferStats before = gdi_impl::DeferredStats();
  double tPaint = 1e9, tOneThread = 1e9, tReplay = 1e9, tOwn = 1e9;
  for (int i = 0; i < runs; ++i) {
    tPaint = std::min(tPaint, Time(paint));
    tReplay = std::min(tReplay, Time([&] {
                         canvas.Clear();
                         replay();
                       }));
    OneThread([&] { tOneThread = std::min(tOneThread, Time(paint)); });
  }
  const gdi_impl::DeferStats after = gdi_impl::DeferredStats();
  // The paint's own work, in turns with the replay again.
  double tReplayOwn = 1e9, tReplaySwallowed = 1e9;
  for (int i = 0; i < runs; ++i) {
    tOwn = std::min(tOwn, ownWork(1));
    tReplaySwallowed = std::min(tReplaySwallowed, replaySwallowed(1));
    tReplayOwn = std::min(tReplayOwn, Time([&] {
                            canvas.Clear();
                            replay();
                          }));
  }

  std::printf("device calls: %zu (lines %zu, circles %zu, arcs %zu, polygons %zu, fills %zu, texts %zu, state %zu)\n",
              log.size(), counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], counts[6]);
  std::printf("digest of the calls: %016llx\n", static_cast<unsigned long long>(Digest(log)));
  std::printf("replay draws the paint's pixels: %s\n", replayed ? "yes" : "NO");
  std::printf("paint on one thread draws the same pixels: %s\n", oneThreadSame ? "yes" : "NO");
  // Both paints against the replay on one thread (the replay draws call by
  // call: a recording context is never deferred).
  std::printf("its calls replayed on one thread %8.2f ms\n", tReplay * 1e3);
  // With one processor the window's paint starts no device worker.
  const bool worker = after.paints > before.paints;
  std::printf("full paint, %s %8.2f ms   paint / replay %.2f (at most 1.3: %s)\n",
              worker ? "device worker       " : "no worker (1 proc.) ", tPaint * 1e3, tPaint / tReplay,
              tPaint / tReplay <= 1.3 ? "met" : "NOT met");
  std::printf("full paint on one thread         %8.2f ms   one thread / replay %.2f (at most 1.3: %s)\n",
              tOneThread * 1e3, tOneThread / tReplay, tOneThread / tReplay <= 1.3 ? "met" : "NOT met");
  std::printf("paint, calls swallowed           %8.2f ms   own work / replay %.2f\n", tOwn * 1e3, tOwn / tReplayOwn);
  // What of the replay is the log's walk and the calls' entry, not drawing.
  std::printf("replay, calls swallowed          %8.2f ms   the device's drawing alone %.2f ms\n",
              tReplaySwallowed * 1e3, (tReplayOwn - tReplaySwallowed) * 1e3);
  std::printf("first paint after the load       %8.2f ms   first / replay %.2f (extents measured, hatching cut)\n",
              tFirst * 1e3, tFirst / tReplay);
  std::printf(
      "per deferred paint: %.1f flushes (the end's included) waiting %.2f ms in all, %.1f waits for the device "
      "worker, %.1f calls drawn at once\n",
      double(after.flushes - before.flushes) / runs, (after.flushWait - before.flushWait) * 1e3 / runs,
      double(after.waits - before.waits) / runs, double(after.synchronous - before.synchronous) / runs);

  // Lines against a plain Bresenham.
  const std::vector<Seg> segs = Segments(log);
  const LineRun lineRun = CompactLines(RunOf(log, kinds, Kind::Line));
  auto lines = [&] {
    canvas.Clear();
    ReplayLines(canvas.dc, lineRun);
  };
  if (linesOnly) return std::printf("lines %.2f ms\n", Best(runs, lines) * 1e3), 0;
  lines();
  const std::vector<uint32_t> linePixels = canvas.Pixels();
  // The two sides take turns, so that a busy moment of the machine falls
  // on both alike; each draws on a picture cleared untimed, as the kinds
  // are timed (a clear timed on both sides would hide part of the
  // difference).
  double tLines = 1e9, tBres = 1e9, tClear = 1e9;
  for (int i = 0; i < runs; ++i) {
    tClear = std::min(tClear, Time([&] { canvas.Clear(); }));
    tLines = std::min(tLines, Time([&] { ReplayLines(canvas.dc, lineRun); }));
    canvas.Clear();
    tBres = std::min(tBres, Time([&] { PlainLines(canvas.px, segs); }));
  }
  // Like for like: the pens the segments are drawn with (the Bresenham
  // draws every one a pixel wide and solid), and the pixels each side drew.
  size_t otherPens = 0;
  for (const LineStep& st : lineRun.steps) {
    const auto pen = gdi_impl::Lookup(st.pen);
    const auto* p = pen && pen->kind == gdi_impl::Kind::Pen ? static_cast<const gdi_impl::PenObj*>(pen.get()) : nullptr;
    otherPens += st.op != Op::MoveTo && p && (p->width > 1 || p->Style() != PS_SOLID);
  }
  size_t lineDiffer = 0;
  for (size_t i = 0; i < linePixels.size(); ++i) lineDiffer += (linePixels[i] & 0xFFFFFF) != (canvas.px[i] & 0xFFFFFF);
  std::printf("lines (%zu segments)  %8.2f ms   Bresenham %.2f ms   ratio %.2f (at most 2: %s)\n", segs.size(),
              tLines * 1e3, tBres * 1e3, tLines / tBres, tLines / tBres <= 2 ? "met" : "NOT met");
  std::printf(
      "  line calls with a pen wider than a pixel or not solid: %zu; pixels the two sides drew differently: %zu\n",
      otherPens, lineDiffer);
  std::printf("  with a clear of the picture (%.2f ms) timed on both sides: ratio %.2f\n", tClear * 1e3,
              (tLines + tClear) / (tBres + tClear));

  compareKinds();

  if (!replayed || !oneThreadSame) failed = true;
  int status = failed ? 1 : 0;
  if (saveAndCheck()) status = 1;
  if (!png.empty()) {
    std::memcpy(canvas.px, painted.data(), painted.size() * 4);
    TekumaSavePng(canvas.dc, png.c_str());
  }
  std::printf("(best of %d runs each)\n", runs);
  FileWindowList.DeleteWindow(plan.window);
  FileWindowList.DeleteFile(plan.file);
  return status;
}
}  // namespace

int PaintEllipses(HDC dc, uint32_t* px, int runs, const std::string& save, const std::string& check);

int main(int argc, char** argv) {
  int runs = 9;
  Options o;
  // For a profiler: the paints, the paints without the device, or the
  // lines' replay, alone (of the one-layer plan).
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--paint-only")
      o.paintOnly = true;
    else if (a == "--own-only")
      o.ownOnly = true;
    else if (a == "--lines-only")
      o.linesOnly = true;
    else if (a == "--replay-only")
      o.replayOnly = true;
    else if (a == "--kind" && i + 1 < argc)
      o.kindOnly = argv[++i];
    else if (a == "--mixed")
      o.mixed = true, o.layers = 4;
    else if (a == "--layers" && i + 1 < argc)
      o.layers = std::max(1, std::min(4, std::atoi(argv[++i])));
    else if (a == "--save" && i + 1 < argc)
      o.save = argv[++i];
    else if (a == "--check" && i + 1 < argc)
      o.check = argv[++i];
    else if (a == "--png" && i + 1 < argc)
      o.png = argv[++i];
    else
      runs = std::max(1, std::atoi(argv[i]));
  }
  const char* threads = std::getenv("TEKUMA_PAINT_THREADS");
  std::printf("processors (affinity): %d   paint threads: %s\n", kernel::ProcessorCount(),
              threads ? threads : (kernel::ProcessorCount() > 1 ? "2 (the paint and the device worker)" : "1"));
  Color.GetColor();
  Window canvas;
  C_GDI gdi;
  gdi.DC(canvas.dc);
  gdi.Init();
  FileWindowList.SetCurGdi(&gdi);
  std::vector<uint32_t> oneLayer;
  const bool ellipses = o.kindOnly == "ellipses";
  int status =
      ellipses ? 0 : RunPlan(canvas, gdi, o.Alone() ? o.layers : 1, runs, o, nullptr, &oneLayer, o.Alone() && o.mixed);
  if (!o.Alone()) {
    // The other plans write and check no files; the mixed one draws a
    // picture of its own.
    const Options plain;
    status |= RunPlan(canvas, gdi, 4, runs, plain, &oneLayer, nullptr);
    status |= RunPlan(canvas, gdi, 4, runs, plain, nullptr, nullptr, true);
  }
  if (ellipses || !o.Alone())
    status |= PaintEllipses(canvas.dc, canvas.px, runs, ellipses ? o.save : "", ellipses ? o.check : "");
  FileWindowList.SetCurGdi(nullptr);
  return status;
}
