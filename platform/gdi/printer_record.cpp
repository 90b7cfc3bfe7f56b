// The page recorder of printer contexts: every drawing call becomes items of
// the current page in device units, taken with the pen, brush, font, colours
// and clipping in force at the call, so that the page can be drawn later in
// vectors at any resolution.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/dib.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/printer_page.h"

namespace gdi_impl {
namespace page {

namespace {

// Pictures larger than this are not copied into a page.
const int64_t kMaxPicturePixels = (int64_t)1 << 26;

// Lines joined into one outline at most (segments).
constexpr size_t kJoinedSegs = 100000;

// Outlines reaching beyond this (device units) are cut (see below).
constexpr double kFarUnits = 1 << 20;
bool Far(const std::vector<Seg>& path);
std::vector<Seg> CutStrokes(const std::vector<Seg>& path);
std::vector<Seg> CutFills(const std::vector<Seg>& path);

struct PageRecorder : Recorder {
  Page page;
  std::unique_ptr<JobBase> job;
  void* abortProc = nullptr;
  // The clip of the last item, shared by the items that follow while it stays.
  std::shared_ptr<const std::vector<RECT>> clip;

  BOOL Record(DCObj& dc, const Call& c) override;
  // The lines of a paint come without a call made for each.
  BOOL RecordPoint(DCObj& dc, Op op, int x, int y) override {
    if (op == Op::MoveTo) {
      dc.st.pos = POINT{x, y};
      dc.st.penStylePos = 0;
      return TRUE;
    }
    if (op != Op::LineTo) return Recorder::RecordPoint(dc, op, x, y);
    POINT p[2] = {dc.st.pos, POINT{x, y}};
    StrokePoints(dc, p, 2);
    dc.st.pos = p[1];
    return TRUE;
  }
  BOOL RecordPoly(DCObj& dc, Op op, const POINT* pts, int n) override {
    if (op != Op::Polyline) return Recorder::RecordPoly(dc, op, pts, n);
    StrokePoints(dc, pts, n);
    return TRUE;
  }

  double X(const DCObj& dc, double x) const { return LtoDXf(dc.st, x) + dc.origin.x; }
  double Y(const DCObj& dc, double y) const { return LtoDYf(dc.st, y) + dc.origin.y; }
  int64_t IX(const DCObj& dc, int64_t x) const { return LtoDX(dc.st, x) + dc.origin.x; }
  int64_t IY(const DCObj& dc, int64_t y) const { return LtoDY(dc.st, y) + dc.origin.y; }

  // The clip of the context as items share it (null: none).
  const std::shared_ptr<const std::vector<RECT>>& ClipOf(const DCObj& dc) {
    static const std::shared_ptr<const std::vector<RECT>> kNone;
    if (!dc.st.hasClip) return kNone;
    auto same = [](const std::vector<RECT>& a, const std::vector<RECT>& b) {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); i++)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
          return false;
      return true;
    };
    if (!clip || !same(*clip, dc.st.clip)) clip = std::make_shared<std::vector<RECT>>(dc.st.clip);
    return clip;
  }

  static Blend BlendOf(const DCObj& dc) {
    switch (dc.st.rop2) {
      case R2_NOP: return Blend::Skip;
      case R2_NOT: return Blend::Invert;
      case R2_XORPEN:
      case R2_NOTXORPEN: return Blend::Xor;
      case R2_MASKPEN: return Blend::Multiply;
      case R2_MERGEPEN: return Blend::Lighten;
      default: return Blend::Copy;
    }
  }

  Item NewItem(const DCObj& dc, Item::Kind kind) {
    Item it;
    it.kind = kind;
    it.clip = ClipOf(dc);
    it.blend = BlendOf(dc);
    return it;
  }

  // The colour a pen or brush of colour c leaves under the raster operation.
  static COLORREF Ink(const DCObj& dc, COLORREF c) {
    switch (dc.st.rop2) {
      case R2_BLACK: return 0;
      case R2_WHITE: return 0xFFFFFF;
      case R2_NOT: return 0xFFFFFF;
      case R2_NOTCOPYPEN: return ~c & 0xFFFFFF;
      default: return c;
    }
  }

  Pen PenOf(const DCObj& dc) const {
    Pen p;
    const PenObj* o = dc.st.pen.get();
    if (!o || o->Style() == PS_NULL) return p;
    p.none = false;
    p.color = Ink(dc, ResolveColor(dc, o->dcPen ? dc.st.dcPenColor : o->color));
    double w = o->width * ScaleX(dc.st);
    if (o->extended && (o->style & PS_TYPE_MASK) == PS_COSMETIC) w = 1;
    p.width = w < 1.5 ? 1 : w;
    if (o->extended) {
      p.cap = (int)(o->style & PS_ENDCAP_MASK);
      p.join = (int)(o->style & PS_JOIN_MASK);
    }
    if (w < 1.5) {
      // The styles of one-unit pens, as the raster draws them.
      static const double kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                          kDashDotDot[] = {9, 3, 3, 3, 3, 3}, kAlt[] = {1, 1};
      auto set = [&](const double* d, int n) { p.dashes.assign(d, d + n); };
      switch (o->Style()) {
        case PS_DASH: set(kDash, 2); break;
        case PS_DOT: set(kDot, 2); break;
        case PS_DASHDOT: set(kDashDot, 4); break;
        case PS_DASHDOTDOT: set(kDashDotDot, 6); break;
        case PS_ALTERNATE: set(kAlt, 2); break;
        case PS_USERSTYLE:
          for (DWORD v : o->user) p.dashes.push_back((double)std::max<DWORD>(1, std::min<DWORD>(v, 1 << 16)));
          if (p.dashes.size() % 2) p.dashes.push_back(p.dashes.back());
          break;
        default: break;
      }
      if (!p.dashes.empty() && dc.st.bkMode == OPAQUE) {
        p.gaps = true;
        p.gapColor = Ink(dc, ResolveColor(dc, dc.st.bkColor));
      }
    }
    return p;
  }

  static std::shared_ptr<Picture> Capture(const Surface& s, int x0, int y0, int w, int h, bool mono, COLORREF zero,
                                          COLORREF one) {
    auto pic = std::make_shared<Picture>();
    pic->w = w;
    pic->h = h;
    pic->px.resize((size_t)w * h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        int sx = x0 + x, sy = y0 + y;
        uint32_t v = 0xFFFFFF;
        if (sx >= 0 && sy >= 0 && sx < s.w && sy < s.h) {
          uint32_t raw = s.Get(sx, sy);
          COLORREF c = mono ? (raw ? one : zero) : s.ToColor(raw);
          v = (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
        }
        pic->px[(size_t)y * w + x] = v;
      }
    return pic;
  }

  Fill FillOf(const DCObj& dc, const BrushObj* b) const {
    Fill f;
    if (!b || b->style == BS_NULL) return f;
    f.orgX = dc.origin.x + dc.st.brushOrg.x;
    f.orgY = dc.origin.y + dc.st.brushOrg.y;
    if (b->style == BS_HATCHED) {
      f.kind = Fill::Hatch;
      f.hatch = b->hatch;
      f.color = Ink(dc, ResolveColor(dc, b->color));
      f.opaqueBack = dc.st.bkMode == OPAQUE;
      f.backColor = Ink(dc, ResolveColor(dc, dc.st.bkColor));
      return f;
    }
    if ((b->style == BS_PATTERN || b->style == BS_DIBPATTERN) && b->pattern) {
      const Surface& p = *b->pattern;
      if ((int64_t)p.w * p.h > 0 && (int64_t)p.w * p.h <= kMaxPicturePixels) {
        f.kind = Fill::Pattern;
        f.pattern =
            Capture(p, 0, 0, p.w, p.h, b->monoPattern, ResolveColor(dc, dc.st.textColor), ResolveColor(dc, dc.st.bkColor));
        return f;
      }
    }
    f.kind = Fill::Solid;
    f.color = Ink(dc, ResolveColor(dc, b->dcBrush ? dc.st.dcBrushColor : b->color));
    return f;
  }

  // Logical points to a device path on pixel centres.
  void AddPoly(const DCObj& dc, std::vector<Seg>& path, const POINT* p, int n, bool close) {
    for (int i = 0; i < n; i++) {
      Seg s{i == 0 ? Seg::Move : Seg::Line};
      s.x = (double)IX(dc, p[i].x) + 0.5;
      s.y = (double)IY(dc, p[i].y) + 0.5;
      path.push_back(s);
    }
    if (close && n > 0) path.push_back(Seg{Seg::Close});
  }

  static bool SamePen(const Pen& a, const Pen& b) {
    return a.none == b.none && a.width == b.width && a.color == b.color && a.dashes == b.dashes && a.gaps == b.gaps &&
           a.gapColor == b.gapColor && a.cap == b.cap && a.join == b.join;
  }

  // Lines drawn one after another with the same pen and clipping join the
  // last outline, so that a drawing of many lines stays small: a line that
  // starts where the last one ended continues it. The last outline, or null
  // when the next stroke with this pen cannot join it.
  Item* JoinableStroke(const DCObj& dc, const Pen& pen) {
    if (page.items.empty()) return nullptr;
    Item& last = page.items.back();
    if (last.kind != Item::Shape || last.fill.kind != Fill::None || last.blend != BlendOf(dc) ||
        last.clip != ClipOf(dc) || !SamePen(last.pen, pen) || last.path.empty() || last.path.back().kind != Seg::Line ||
        last.path.size() >= kJoinedSegs)
      return nullptr;
    return &last;
  }
  // An outline that many lines join grows to its full size at once once it
  // is long, instead of being copied to a new place at every doubling (a
  // drawing's outlines hold tens of megabytes).
  static void Room(std::vector<Seg>& path, size_t more) {
    if (path.size() + more > path.capacity() && path.size() >= kJoinedSegs / 64)
      path.reserve(std::max(kJoinedSegs, path.size()) + more);
  }

  void Stroke(const DCObj& dc, std::vector<Seg> path) {
    Pen pen = PenOf(dc);
    if (pen.none || path.empty()) return;
    if (Far(path)) {
      path = CutStrokes(path);
      if (path.empty()) return;
    }
    if (Item* last = JoinableStroke(dc, pen)) {
      const Seg& end = last->path.back();
      size_t from = 0;
      if (path[0].kind == Seg::Move && path[0].x == end.x && path[0].y == end.y) from = 1;
      Room(last->path, path.size());
      last->path.insert(last->path.end(), path.begin() + (long)from, path.end());
      return;
    }
    Item it = NewItem(dc, Item::Shape);
    it.pen = std::move(pen);
    it.path = std::move(path);
    page.items.push_back(std::move(it));
  }

  // A polyline of logical points: the same as Stroke of its path, without
  // a path of its own when it joins the last outline (most lines of a drawing).
  void StrokePoints(const DCObj& dc, const POINT* p, int n) {
    if (n <= 0) return;
    Pen pen = PenOf(dc);
    if (pen.none) return;
    Item* last = JoinableStroke(dc, pen);
    const size_t start = last ? last->path.size() : 0;
    if (last) {
      std::vector<Seg>& path = last->path;
      Room(path, (size_t)n);
      for (int i = 0; i < n; i++) {
        const double x = (double)IX(dc, p[i].x) + 0.5, y = (double)IY(dc, p[i].y) + 0.5;
        if (std::fabs(x) > kFarUnits || std::fabs(y) > kFarUnits) {
          // Far points are cut as Stroke cuts them.
          path.resize(start);
          last = nullptr;
          break;
        }
        if (i == 0 && path.back().x == x && path.back().y == y) continue;
        path.push_back(Seg{i == 0 ? Seg::Move : Seg::Line, x, y});
      }
      if (last) return;
    }
    std::vector<Seg> path;
    AddPoly(dc, path, p, n, false);
    Stroke(dc, std::move(path));
  }

  // A device rectangle filled with a brush (right and bottom edges out).
  void FillBox(const DCObj& dc, double x0, double y0, double x1, double y1, const Fill& f, Blend blend) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x0 == x1 || y0 == y1 || f.kind == Fill::None) return;
    Item it = NewItem(dc, Item::Shape);
    it.blend = blend;
    it.fill = f;
    it.path = {Seg{Seg::Move, x0, y0}, Seg{Seg::Line, x1, y0}, Seg{Seg::Line, x1, y1}, Seg{Seg::Line, x0, y1},
               Seg{Seg::Close}};
    page.items.push_back(std::move(it));
  }

  void Shape(const DCObj& dc, const Call& c);
  void Blit(DCObj& dc, const Call& c);
  void Text(DCObj& dc, const Call& c);
};

// ---- far coordinates ----
// Drawing code does not clip before printing, and the back ends keep paths
// in fixed point: outlines reaching far beyond the paper are cut to a box
// that still holds the paper with a wide margin.
const double kFar = kFarUnits;

bool Far(const std::vector<Seg>& path) {
  for (const Seg& s : path)
    if ((s.kind == Seg::Move || s.kind == Seg::Line) && (std::fabs(s.x) > kFar || std::fabs(s.y) > kFar)) return true;
  return false;
}

// Liang-Barsky: the part of a segment inside the box; false when none is.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1) {
  double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0 + kFar, kFar - x0, y0 + kFar, kFar - y0};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  double ax = x0 + dx * t0, ay = y0 + dy * t0, bx = x0 + dx * t1, by = y0 + dy * t1;
  x0 = ax;
  y0 = ay;
  x1 = bx;
  y1 = by;
  return true;
}

// The subpaths of a path of moves, lines and closes, as point lists.
std::vector<std::pair<std::vector<std::pair<double, double>>, bool>> Subpaths(const std::vector<Seg>& path) {
  std::vector<std::pair<std::vector<std::pair<double, double>>, bool>> out;
  for (const Seg& s : path) {
    if (s.kind == Seg::Move || out.empty()) out.push_back({{}, false});
    if (s.kind == Seg::Move || s.kind == Seg::Line) out.back().first.emplace_back(s.x, s.y);
    if (s.kind == Seg::Close) out.back().second = true;
  }
  return out;
}

std::vector<Seg> CutStrokes(const std::vector<Seg>& path) {
  std::vector<Seg> out;
  for (auto& sub : Subpaths(path)) {
    auto& pts = sub.first;
    if (sub.second && pts.size() > 1) pts.push_back(pts.front());
    bool open = false;
    for (size_t i = 0; i + 1 < pts.size(); i++) {
      double x0 = pts[i].first, y0 = pts[i].second, x1 = pts[i + 1].first, y1 = pts[i + 1].second;
      bool whole = std::fabs(x1) <= kFar && std::fabs(y1) <= kFar;
      bool startIn = std::fabs(x0) <= kFar && std::fabs(y0) <= kFar;
      if (!ClipSegment(x0, y0, x1, y1)) {
        open = false;
        continue;
      }
      if (!open || !startIn) out.push_back(Seg{Seg::Move, x0, y0});
      out.push_back(Seg{Seg::Line, x1, y1});
      open = whole;
    }
  }
  return out;
}

// Sutherland-Hodgman against the box: the filled area inside it stays the same.
std::vector<Seg> CutFills(const std::vector<Seg>& path) {
  std::vector<Seg> out;
  for (auto& sub : Subpaths(path)) {
    std::vector<std::pair<double, double>> pts = sub.first;
    for (int edge = 0; edge < 4 && !pts.empty(); edge++) {
      auto inside = [&](const std::pair<double, double>& p) {
        switch (edge) {
          case 0: return p.first >= -kFar;
          case 1: return p.first <= kFar;
          case 2: return p.second >= -kFar;
          default: return p.second <= kFar;
        }
      };
      auto cross = [&](const std::pair<double, double>& a, const std::pair<double, double>& b) {
        double t;
        switch (edge) {
          case 0: t = (-kFar - a.first) / (b.first - a.first); break;
          case 1: t = (kFar - a.first) / (b.first - a.first); break;
          case 2: t = (-kFar - a.second) / (b.second - a.second); break;
          default: t = (kFar - a.second) / (b.second - a.second); break;
        }
        return std::make_pair(a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t);
      };
      std::vector<std::pair<double, double>> next;
      for (size_t i = 0; i < pts.size(); i++) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        bool ia = inside(a), ib = inside(b);
        if (ia) next.push_back(a);
        if (ia != ib) next.push_back(cross(a, b));
      }
      pts.swap(next);
    }
    if (pts.size() < 3) continue;
    for (size_t i = 0; i < pts.size(); i++) out.push_back(Seg{i ? Seg::Line : Seg::Move, pts[i].first, pts[i].second});
    out.push_back(Seg{Seg::Close});
  }
  return out;
}

// Parameter angle of the point where the ray at angle a (counter-clockwise,
// y up) meets an ellipse of radii rx, ry.
double ParamOf(double a, double rx, double ry) { return std::atan2(std::sin(a) / ry, std::cos(a) / rx); }

void PageRecorder::Shape(const DCObj& dc, const Call& c) {
  double l = (double)IX(dc, c.a[0]), t = (double)IY(dc, c.a[1]), r = (double)IX(dc, c.a[2]), b = (double)IY(dc, c.a[3]);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  Pen pen = PenOf(dc);
  double cx = (l + r) / 2, cy = (t + b) / 2;
  // The outline runs through the centres of the box's edge pixels; an
  // inside-frame pen keeps its whole width inside the box; without a pen the
  // fill leaves out the last column and row.
  double inset = 0.5;
  const PenObj* po = dc.st.pen.get();
  if (!pen.none && po && po->Style() == PS_INSIDEFRAME) inset = pen.width / 2;
  double L = l + inset, T = t + inset, R = r - inset, B = b - inset;
  if (pen.none) {
    L = l;
    T = t;
    R = r - 1;
    B = b - 1;
  }
  if (R < L) R = L = (l + r) / 2;
  if (B < T) B = T = (t + b) / 2;
  double rx = (R - L) / 2, ry = (B - T) / 2;
  std::vector<Seg> path;
  bool fill = c.op != Op::Arc;
  switch (c.op) {
    case Op::Rectangle:
      path = {Seg{Seg::Move, L, T}, Seg{Seg::Line, R, T}, Seg{Seg::Line, R, B}, Seg{Seg::Line, L, B}, Seg{Seg::Close}};
      break;
    case Op::RoundRect: {
      double ex = std::min(std::fabs(c.a[4] * ScaleX(dc.st)) / 2, rx),
             ey = std::min(std::fabs(c.a[5] * ScaleY(dc.st)) / 2, ry);
      if (ex <= 0 || ey <= 0) {
        path = {Seg{Seg::Move, L, T}, Seg{Seg::Line, R, T}, Seg{Seg::Line, R, B}, Seg{Seg::Line, L, B},
                Seg{Seg::Close}};
        break;
      }
      auto arc = [&](double ax, double ay, double a0, double a1) { PushArc(path, ArcSeg{ax, ay, ex, ey, a0, a1}); };
      // Counter-clockwise on the page from the top edge's right end.
      path.push_back(Seg{Seg::Move, R - ex, T});
      path.push_back(Seg{Seg::Line, L + ex, T});
      arc(L + ex, T + ey, M_PI / 2, M_PI);
      path.push_back(Seg{Seg::Line, L, B - ey});
      arc(L + ex, B - ey, M_PI, 1.5 * M_PI);
      path.push_back(Seg{Seg::Line, R - ex, B});
      arc(R - ex, B - ey, 1.5 * M_PI, 2 * M_PI);
      path.push_back(Seg{Seg::Line, R, T + ey});
      arc(R - ex, T + ey, 0, M_PI / 2);
      path.push_back(Seg{Seg::Close});
      break;
    }
    case Op::Ellipse: {
      path.clear();
      PushArc(path, ArcSeg{cx, cy, std::max(rx, 0.0), std::max(ry, 0.0), 0, 2 * M_PI});
      path.push_back(Seg{Seg::Close});
      break;
    }
    default: {  // Arc, Pie, Chord
      double xs = (double)IX(dc, c.a[4]) + 0.5, ys = (double)IY(dc, c.a[5]) + 0.5;
      double xe = (double)IX(dc, c.a[6]) + 0.5, ye = (double)IY(dc, c.a[7]) + 0.5;
      double a0 = std::atan2(-(ys - cy), xs - cx), a1 = std::atan2(-(ye - cy), xe - cx);
      if (dc.st.arcDir == AD_CLOCKWISE) std::swap(a0, a1);
      double span = std::fmod(a1 - a0, 2 * M_PI);
      if (span <= 0) span += 2 * M_PI;
      double erx = std::max(rx, 0.01), ery = std::max(ry, 0.01);
      double t0 = ParamOf(a0, erx, ery), t1 = ParamOf(a0 + span, erx, ery);
      while (t1 <= t0) t1 += 2 * M_PI;
      if (span >= 2 * M_PI - 1e-12) t1 = t0 + 2 * M_PI;
      if (c.op == Op::Pie) {
        path.push_back(Seg{Seg::Move, cx, cy});
        path.push_back(Seg{Seg::Line, cx + erx * std::cos(t0), cy - ery * std::sin(t0)});
      }
      PushArc(path, ArcSeg{cx, cy, erx, ery, t0, t1});
      if (c.op != Op::Arc) path.push_back(Seg{Seg::Close});
      break;
    }
  }
  Item it = NewItem(dc, Item::Shape);
  it.path = std::move(path);
  it.pen = pen;
  if (fill) it.fill = FillOf(dc, dc.st.brush.get());
  if (it.pen.none && it.fill.kind == Fill::None) return;
  page.items.push_back(std::move(it));
}

void PageRecorder::Blit(DCObj& dc, const Call& c) {
  // A DIB set to the device has no operation of its own: it is a copy.
  DWORD rop = c.op == Op::SetDIBitsToDevice ? SRCCOPY : c.flags;
  uint32_t code = (rop >> 16) & 0xFF;
  bool usesS = (((code >> 2) ^ code) & 0x33) != 0;
  double x0 = X(dc, c.a[0]), y0 = Y(dc, c.a[1]);
  double x1 = X(dc, (double)c.a[0] + c.a[2]), y1 = Y(dc, (double)c.a[1] + c.a[3]);
  if (!usesS) {
    // Pattern and destination only.
    Fill f;
    Blend blend = Blend::Copy;
    switch (code) {
      case 0x00:
        f.kind = Fill::Solid;
        f.color = 0;
        break;  // BLACKNESS
      case 0xFF:
        f.kind = Fill::Solid;
        f.color = 0xFFFFFF;
        break;  // WHITENESS
      case 0x55:
        f.kind = Fill::Solid;
        f.color = 0xFFFFFF;
        blend = Blend::Invert;
        break;            // DSTINVERT
      case 0xAA: return;  // destination kept
      case 0x5A:
        f = FillOf(dc, dc.st.brush.get());
        blend = Blend::Xor;
        break;                                            // PATINVERT
      default: f = FillOf(dc, dc.st.brush.get()); break;  // PATCOPY and the rest
    }
    FillBox(dc, x0, y0, x1, y1, f, blend);
    return;
  }
  // The source's pixels, copied now: the source may change before the page is drawn.
  std::shared_ptr<Picture> pic;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  if (c.op == Op::BitBlt || c.op == Op::StretchBlt) {
    auto src = DCOf(c.src);
    if (!src || src.get() == &dc) return;
    Surface* s = Target(*src);
    if (!s) return;
    int64_t a = LtoDX(src->st, c.a[4]) + src->origin.x, b = LtoDY(src->st, c.a[5]) + src->origin.y;
    int64_t e = LtoDX(src->st, (int64_t)c.a[4] + c.a[6]) + src->origin.x;
    int64_t f = LtoDY(src->st, (int64_t)c.a[5] + c.a[7]) + src->origin.y;
    bool flipX = e < a, flipY = f < b;
    if (flipX) std::swap(a, e);
    if (flipY) std::swap(b, f);
    if (e - a <= 0 || f - b <= 0 || (e - a) * (f - b) > kMaxPicturePixels) return;
    bool mono = s->bpp == 1 && src->st.bitmap && !src->st.bitmap->dib;
    pic = Capture(*s, (int)a, (int)b, (int)(e - a), (int)(f - b), mono, ResolveColor(dc, dc.st.textColor),
                  ResolveColor(dc, dc.st.bkColor));
    if (flipX) std::swap(x0, x1);
    if (flipY) std::swap(y0, y1);
    sw = pic->w;
    sh = pic->h;
  } else {
    // DIB transfers: decoded through a picture of the source's part.
    DibInfo d;
    if (!c.info || !c.bits || !ParseDib(c.info, c.op == Op::StretchDIBits ? (UINT)c.n : (UINT)c.a[8], &dc, d)) return;
    Surface view;
    std::vector<uint8_t> scratch;
    int rows = d.h;
    int firstLine = 0;
    if (c.op == Op::SetDIBitsToDevice) {
      bool rle = d.compression == BI_RLE4 || d.compression == BI_RLE8;
      int start = rle ? 0 : c.a[6];
      int lines = rle ? d.h : std::min(c.a[7], d.h - start);
      if (start < 0 || lines <= 0) return;
      if (!rle) {
        DibInfo part = d;
        part.h = lines;
        d = part;
      }
      rows = d.h;
      firstLine = start;
    }
    if ((int64_t)d.w * rows > kMaxPicturePixels) return;
    if (!DibView(d, c.bits, SIZE_MAX, view, scratch)) return;
    // The whole decoded picture, top row first.
    auto all = Capture(view, 0, 0, view.w, view.h, false, 0, 0xFFFFFF);
    pic = all;
    if (c.op == Op::StretchDIBits) {
      int xs = c.a[4], ys = c.a[5], ws = c.a[6], hs = c.a[7];
      // The source's y counts from the bottom row of a bottom-up picture.
      sy = d.bottomUp ? d.h - ys - hs : ys;
      sx = xs;
      sw = ws;
      sh = hs;
      if (sw < 0) {
        sx += sw;
        sw = -sw;
        std::swap(x0, x1);
      }
      if (sh < 0) {
        sy += sh;
        sh = -sh;
        std::swap(y0, y1);
      }
    } else {
      // Lines start .. start + lines of the picture, placed from (x, y) with ys the first line shown.
      int w = c.a[2], hh = c.a[3], xs = c.a[4], ys = c.a[5];
      // Rows of the view in picture line order k = firstLine + row (bottom-up views list the last line first).
      int kTop = ys + hh - 1;  // the picture line drawn at the top for bottom-up pictures
      int topRow = d.bottomUp ? (firstLine + rows - 1) - kTop : ys - firstLine;
      sx = xs;
      sy = topRow;
      sw = w;
      sh = hh;
      x0 = (double)IX(dc, c.a[0]);
      y0 = (double)IY(dc, c.a[1]);
      x1 = x0 + w;
      y1 = y0 + hh;
    }
  }
  if (sw <= 0 || sh <= 0) return;
  Item it = NewItem(dc, Item::Image);
  switch (rop) {
    case SRCAND: it.blend = Blend::Multiply; break;
    case SRCPAINT: it.blend = Blend::Lighten; break;
    case SRCINVERT: it.blend = Blend::Xor; break;
    case NOTSRCCOPY: {
      auto inv = std::make_shared<Picture>(*pic);
      for (auto& v : inv->px) v = ~v & 0xFFFFFFu;
      pic = inv;
      it.blend = Blend::Copy;
      break;
    }
    default: it.blend = Blend::Copy; break;
  }
  it.picture = pic;
  it.x = std::min(x0, x1);
  it.y = std::min(y0, y1);
  it.w = x1 - x0;  // negative: mirrored
  it.h = y1 - y0;
  it.sx = sx;
  it.sy = sy;
  it.sw = sw;
  it.sh = sh;
  page.items.push_back(std::move(it));
}

void PageRecorder::Text(DCObj& dc, const Call& c) {
  RealFont* rf = Realize(dc);
  if (!rf) return;
  const char* text = c.text ? c.text : "";
  int count = c.len;
  struct Ch {
    int offset, bytes;
    uint32_t cp;
  };
  std::vector<Ch> cs;
  for (int i = 0; i < count;) {
    int n;
    uint32_t cp = DecodeSjis((const unsigned char*)text + i, count - i, &n);
    cs.push_back(Ch{i, n, cp});
    i += n;
  }
  double sx = ScaleX(dc.st);
  std::vector<double> adv;
  double total = 0;
  for (const Ch& ch : cs) {
    double a;
    if (c.dx) {
      int64_t sum = 0;
      for (int k = 0; k < ch.bytes; k++) sum += c.dx[ch.offset + k];
      a = (double)sum * sx;
    } else {
      a = rf->Advance(ch.cp) + dc.st.charExtra * sx;
    }
    adv.push_back(a);
    total += a;
  }
  bool updateCp = dc.st.textAlign & TA_UPDATECP;
  POINT ref = updateCp ? dc.st.pos : POINT{c.a[0], c.a[1]};
  double px = std::round(X(dc, ref.x)), py = std::round(Y(dc, ref.y));
  double ux = std::cos(rf->angle), uy = -std::sin(rf->angle);
  double vx = -uy, vy = ux;
  UINT ha = dc.st.textAlign & TA_CENTER, va = dc.st.textAlign & TA_BASELINE;
  double shift = ha == TA_CENTER ? -total / 2 : ha == TA_RIGHT ? -total : 0;
  double down = va == TA_BASELINE ? 0 : va == TA_BOTTOM ? -rf->descent : rf->ascent;
  double ox = px + ux * shift + vx * down, oy = py + uy * shift + vy * down;
  if (updateCp && ha != TA_CENTER) {
    double move = ha == TA_RIGHT ? -total : total;
    dc.st.pos.x += (LONG)std::lround(move * ux / sx);
  }
  auto box = [&](double along0, double len, double up, double dn, COLORREF color) {
    Item it = NewItem(dc, Item::Shape);
    it.blend = Blend::Copy;
    it.fill.kind = Fill::Solid;
    it.fill.color = color;
    auto pt = [&](double a, double b) { return std::make_pair(ox + ux * a + vx * b, oy + uy * a + vy * b); };
    std::pair<double, double> q[4] = {pt(along0, -up), pt(along0 + len, -up), pt(along0 + len, dn), pt(along0, dn)};
    for (int i = 0; i < 4; i++) it.path.push_back(Seg{i ? Seg::Line : Seg::Move, q[i].first, q[i].second});
    it.path.push_back(Seg{Seg::Close});
    page.items.push_back(std::move(it));
  };
  // Clipping to the rectangle applies to this call only.
  auto saved = clip;
  std::shared_ptr<const std::vector<RECT>> callClip = ClipOf(dc);
  if (c.rect) {
    double rx0 = (double)IX(dc, c.rect->left), ry0 = (double)IY(dc, c.rect->top);
    double rx1 = (double)IX(dc, c.rect->right), ry1 = (double)IY(dc, c.rect->bottom);
    if (c.flags & ETO_OPAQUE) {
      Fill f;
      f.kind = Fill::Solid;
      f.color = ResolveColor(dc, dc.st.bkColor);
      FillBox(dc, rx0, ry0, rx1, ry1, f, Blend::Copy);
    }
    if (c.flags & ETO_CLIPPED) {
      RECT k{(LONG)std::min(rx0, rx1), (LONG)std::min(ry0, ry1), (LONG)std::max(rx0, rx1), (LONG)std::max(ry0, ry1)};
      auto v = std::make_shared<std::vector<RECT>>();
      if (!callClip) {
        v->push_back(k);
      } else {
        for (const RECT& r : *callClip) {
          RECT m{std::max(r.left, k.left), std::max(r.top, k.top), std::min(r.right, k.right),
                 std::min(r.bottom, k.bottom)};
          if (m.left < m.right && m.top < m.bottom) v->push_back(m);
        }
        if (v->empty()) return;
      }
      callClip = v;
    }
  }
  size_t first = page.items.size();
  if (dc.st.bkMode == OPAQUE && !(c.rect && (c.flags & ETO_OPAQUE)) && total > 0)
    box(0, total, rf->ascent, rf->descent, ResolveColor(dc, dc.st.bkColor));
  Item it = NewItem(dc, Item::Text);
  it.blend = Blend::Copy;
  it.fontFile = rf->path;
  it.fontIndex = rf->faceIndex;
  it.ppemX = rf->ppemX;
  it.ppemY = rf->ppemY;
  it.angle = rf->angle;
  it.bold = rf->boldSynth;
  it.italic = rf->italicSynth;
  it.color = ResolveColor(dc, dc.st.textColor);
  it.ascent = rf->ascent;
  it.descent = rf->descent;
  double pos = 0;
  for (size_t i = 0; i < cs.size(); i++) {
    // The glyph the raster draws for the character: vertical faces choose their own forms.
    const gdi_impl::Glyph& g = rf->GlyphFor(cs[i].cp);
    if (cs[i].cp > 0x20 && g.index) it.glyphs.push_back(Glyph{g.index, ox + ux * pos, oy + uy * pos, g.turned});
    pos += adv[i];
  }
  if (!it.glyphs.empty() && !it.fontFile.empty()) page.items.push_back(std::move(it));
  const LOGFONTA& lf = dc.st.font ? dc.st.font->lf : LOGFONTA{};
  COLORREF tc = ResolveColor(dc, dc.st.textColor);
  if (lf.lfUnderline) box(0, total, -(rf->underlinePos - 1.0), rf->underlinePos - 1.0 + rf->underlineThick, tc);
  if (lf.lfStrikeOut) box(0, total, rf->strikePos, -(rf->strikePos - (double)rf->underlineThick), tc);
  for (size_t i = first; i < page.items.size(); i++) page.items[i].clip = callClip;
  clip = saved;
}

BOOL PageRecorder::Record(DCObj& dc, const Call& c) {
  switch (c.op) {
    case Op::MoveTo:
      dc.st.pos = POINT{c.a[0], c.a[1]};
      dc.st.penStylePos = 0;
      return TRUE;
    case Op::LineTo: {
      POINT p[2] = {dc.st.pos, POINT{c.a[0], c.a[1]}};
      StrokePoints(dc, p, 2);
      dc.st.pos = p[1];
      return TRUE;
    }
    case Op::Polyline: StrokePoints(dc, c.pts, c.n); return TRUE;
    case Op::PolylineTo: {
      std::vector<POINT> p;
      p.push_back(dc.st.pos);
      p.insert(p.end(), c.pts, c.pts + c.n);
      std::vector<Seg> path;
      AddPoly(dc, path, p.data(), (int)p.size(), false);
      Stroke(dc, std::move(path));
      if (c.n > 0) dc.st.pos = c.pts[c.n - 1];
      return TRUE;
    }
    case Op::PolyPolyline: {
      std::vector<Seg> path;
      const POINT* p = c.pts;
      for (int i = 0; i < c.nc; i++) {
        AddPoly(dc, path, p, c.counts[i], false);
        p += c.counts[i];
      }
      Stroke(dc, std::move(path));
      return TRUE;
    }
    case Op::Polygon:
    case Op::PolyPolygon: {
      Item it = NewItem(dc, Item::Shape);
      const POINT* p = c.pts;
      int polys = c.op == Op::Polygon ? 1 : c.nc;
      for (int i = 0; i < polys; i++) {
        int n = c.op == Op::Polygon ? c.n : c.counts[i];
        AddPoly(dc, it.path, p, n, true);
        p += n;
      }
      it.winding = dc.st.fillMode == WINDING;
      it.fill = FillOf(dc, dc.st.brush.get());
      it.pen = PenOf(dc);
      if (it.fill.kind == Fill::None && it.pen.none) return TRUE;
      if (Far(it.path)) {
        // The fill and the outline are cut apart: an outline is no area.
        Item outline = it;
        outline.fill = Fill{};
        outline.path = CutStrokes(it.path);
        it.pen = Pen{};
        it.path = CutFills(it.path);
        if (it.fill.kind != Fill::None && !it.path.empty()) page.items.push_back(std::move(it));
        if (!outline.pen.none && !outline.path.empty()) page.items.push_back(std::move(outline));
        return TRUE;
      }
      page.items.push_back(std::move(it));
      return TRUE;
    }
    case Op::Rectangle:
    case Op::RoundRect:
    case Op::Ellipse:
    case Op::Arc:
    case Op::Pie:
    case Op::Chord: Shape(dc, c); return TRUE;
    case Op::FillRect:
    case Op::FrameRect:
    case Op::InvertRect: {
      auto brush = c.op == Op::InvertRect ? nullptr : As<BrushObj>(c.obj, Kind::Brush);
      if (c.op != Op::InvertRect && !brush) return FALSE;
      double x0 = (double)IX(dc, c.rect->left), y0 = (double)IY(dc, c.rect->top);
      double x1 = (double)IX(dc, c.rect->right), y1 = (double)IY(dc, c.rect->bottom);
      if (c.op == Op::InvertRect) {
        Fill f;
        f.kind = Fill::Solid;
        f.color = 0xFFFFFF;
        FillBox(dc, x0, y0, x1, y1, f, Blend::Invert);
        return TRUE;
      }
      // Brushes of these calls draw with the copy operation whatever the mode.
      int rop = dc.st.rop2;
      dc.st.rop2 = R2_COPYPEN;
      Fill f = FillOf(dc, brush.get());
      dc.st.rop2 = rop;
      if (c.op == Op::FillRect) {
        FillBox(dc, x0, y0, x1, y1, f, Blend::Copy);
      } else {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        if (x0 == x1 || y0 == y1) return TRUE;
        FillBox(dc, x0, y0, x1, y0 + 1, f, Blend::Copy);
        if (y1 - 1 > y0) FillBox(dc, x0, y1 - 1, x1, y1, f, Blend::Copy);
        FillBox(dc, x0, y0 + 1, x0 + 1, y1 - 1, f, Blend::Copy);
        if (x1 - 1 > x0) FillBox(dc, x1 - 1, y0 + 1, x1, y1 - 1, f, Blend::Copy);
      }
      return TRUE;
    }
    case Op::SetPixel: {
      double x = (double)IX(dc, c.a[0]), y = (double)IY(dc, c.a[1]);
      Fill f;
      f.kind = Fill::Solid;
      f.color = ResolveColor(dc, (COLORREF)c.a[2]);
      FillBox(dc, x, y, x + 1, y + 1, f, Blend::Copy);
      return TRUE;
    }
    case Op::BitBlt:
    case Op::StretchBlt:
    case Op::PatBlt:
    case Op::StretchDIBits:
    case Op::SetDIBitsToDevice: Blit(dc, c); return TRUE;
    case Op::ExtTextOut: Text(dc, c); return TRUE;
    default:
      // State changes are the context's own; the items take the state as it stands at each call.
      return TRUE;
  }
}

}  // namespace

std::unique_ptr<Recorder> NewPageRecorder() { return std::make_unique<PageRecorder>(); }

Page TakePage(DCObj& dc) {
  auto* r = dynamic_cast<PageRecorder*>(dc.recorder.get());
  if (!r) return Page{};
  Page out = std::move(r->page);
  r->page = Page{};
  r->clip.reset();
  return out;
}

void ClearPage(DCObj& dc) { TakePage(dc); }

JobBase* JobOf(DCObj& dc) {
  auto* r = dynamic_cast<PageRecorder*>(dc.recorder.get());
  return r ? r->job.get() : nullptr;
}

void** AbortSlot(DCObj& dc) {
  auto* r = dynamic_cast<PageRecorder*>(dc.recorder.get());
  return r ? &r->abortProc : nullptr;
}

void AttachPageRecorder(DCObj& dc) { dc.recorder = NewPageRecorder(); }

bool SetJob(DCObj& dc, std::unique_ptr<JobBase> job) {
  auto* r = dynamic_cast<PageRecorder*>(dc.recorder.get());
  if (!r) return false;
  r->job = std::move(job);
  return true;
}

}  // namespace page
}  // namespace gdi_impl
