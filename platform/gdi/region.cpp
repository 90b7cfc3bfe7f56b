// Regions as bands of rectangles, their combinations, and clipping.
#include <algorithm>

#include "platform/gdi/internal.h"

namespace gdi_impl {

namespace {

using Rects = std::vector<RECT>;

// The x intervals a rectangle list covers on the band [y0, y1).
void Intervals(const Rects& rs, LONG y0, LONG y1, std::vector<std::pair<LONG, LONG>>& out) {
  out.clear();
  // A rectangle counts only if it spans the whole band. Combine cuts its bands at every top and
  // bottom of both lists, so no rectangle ends partway through one and none is missed here.
  for (const RECT& r : rs)
    if (r.top <= y0 && r.bottom >= y1) out.emplace_back(r.left, r.right);
  std::sort(out.begin(), out.end());
  std::vector<std::pair<LONG, LONG>> merged;
  for (auto& iv : out) {
    // After sorting by left edge, only the last merged interval can meet the next one. The <= also
    // joins intervals that merely touch: [0, 5) and [5, 9) become [0, 9).
    if (!merged.empty() && iv.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, iv.second);
    else
      merged.push_back(iv);
  }
  out.swap(merged);
}

// Intervals hold their left end but not their right. Combine therefore asks only about the left
// end of each span, and the answer holds for the whole span.
bool Inside(const std::vector<std::pair<LONG, LONG>>& ivs, LONG x) {
  for (auto& iv : ivs)
    if (x >= iv.first && x < iv.second) return true;
  return false;
}

// Combines two rectangle sets band by band; the result is in canonical
// form (bands merged when equal), so equal sets compare equal.
Rects Combine(const Rects& a, const Rects& b, int mode) {
  std::vector<LONG> ys;
  for (const RECT& r : a) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  for (const RECT& r : b) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  // Each pair of neighbouring edges now bounds one band in which the covering rectangles do not
  // change. Rows 0 to 10 and 5 to 15 give the bands 0-5, 5-10 and 10-15.
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Rects out;
  std::vector<std::pair<LONG, LONG>> ia, ib;
  std::vector<std::pair<LONG, LONG>> prev;
  size_t prevStart = 0;
  LONG prevBottom = 0;
  for (size_t k = 0; k + 1 < ys.size(); k++) {
    LONG y0 = ys[k], y1 = ys[k + 1];
    Intervals(a, y0, y1, ia);
    Intervals(b, y0, y1, ib);
    std::vector<LONG> xs;
    for (auto& iv : ia) {
      xs.push_back(iv.first);
      xs.push_back(iv.second);
    }
    for (auto& iv : ib) {
      xs.push_back(iv.first);
      xs.push_back(iv.second);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<std::pair<LONG, LONG>> res;
    // The same idea across the band: a covering [0, 10) and b covering [5, 15) give the edges 0,
    // 5, 10, 15. RGN_DIFF then keeps [0, 5), and RGN_XOR keeps [0, 5) and [10, 15).
    for (size_t j = 0; j + 1 < xs.size(); j++) {
      bool inA = Inside(ia, xs[j]), inB = Inside(ib, xs[j]);
      bool in = false;
      switch (mode) {
        case RGN_AND: in = inA && inB; break;
        case RGN_OR: in = inA || inB; break;
        case RGN_XOR: in = inA != inB; break;
        case RGN_DIFF: in = inA && !inB; break;
        // RGN_COPY lands here: b has no say, and a merely comes out in canonical form.
        default: in = inA; break;
      }
      if (!in) continue;
      // Adjoining spans that are both in become one, so RGN_OR of [0, 10) and [5, 15) yields a
      // single [0, 15) and not three pieces.
      if (!res.empty() && res.back().second == xs[j])
        res.back().second = xs[j + 1];
      else
        res.emplace_back(xs[j], xs[j + 1]);
    }
    // A band with the same intervals as the one directly above only lengthens that band's
    // rectangles, which run from prevStart to the end of out. Without this step one tall rectangle
    // would stay cut at every edge of the other list.
    if (!res.empty() && res == prev && prevBottom == y0) {
      for (size_t i = prevStart; i < out.size(); i++) out[i].bottom = y1;
    } else if (!res.empty()) {
      prevStart = out.size();
      for (auto& iv : res) out.push_back(RECT{iv.first, y0, iv.second, y1});
    }
    if (!res.empty()) prevBottom = y1;
    prev = res.empty() ? std::vector<std::pair<LONG, LONG>>() : res;
    // An empty band ends the run. A later band with the same intervals must start new rectangles,
    // or the gap between them would be filled.
    if (res.empty()) prevBottom = INT32_MIN;
  }
  return out;
}

// The answer is a count of rectangles, so a single area stored in two touching pieces would be
// reported as complex.
int Complexity(const Rects& r) { return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }

// Corners may come in any order: (10, 0, 2, 5) becomes (2, 0, 10, 5). Zero width or height gives
// an empty list, so a rectangle made here has left < right and top < bottom.
Rects RectSet(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (l == r || t == b) return {};
  return {RECT{l, t, r, b}};
}

std::shared_ptr<RegionObj> Rgn(HRGN h) { return As<RegionObj>(h, Kind::Region); }

// Clip rectangles of a context in device units (no clip: the whole device).
Rects ClipOf(DCObj& dc) {
  // A clip that is set but holds no rectangles is returned as it is and hides everything, which is
  // not the same as having no clip.
  if (dc.st.hasClip) return dc.st.clip;
  LONG w = dc.caps.horzRes, h = dc.caps.vertRes;
  if (dc.st.bitmap) {
    w = dc.st.bitmap->s.w;
    h = dc.st.bitmap->s.h;
  }
  // The bounds are the bitmap's pixels the context may reach, which need
  // not begin at its origin.
  if (dc.hasBounds)
    return {RECT{dc.bounds.left - dc.origin.x, dc.bounds.top - dc.origin.y, dc.bounds.right - dc.origin.x,
                 dc.bounds.bottom - dc.origin.y}};
  return {RECT{0, 0, w, h}};
}

// Replacing the clip, raising the dirty flag and noting the state belong together. OffsetClipRgn
// edits the list in place and so repeats the last two steps itself.
void SetClip(DCObj& dc, Rects r, bool has) {
  dc.st.clip = std::move(r);
  dc.st.hasClip = has;
  dc.clipDirty = true;
  NoteState(dc);  // not every clip call is recorded (combining modes)
}

}  // namespace

}  // namespace gdi_impl

using namespace gdi_impl;

HRGN CreateRectRgn(int l, int t, int r, int b) {
  auto g = std::make_shared<RegionObj>();
  g->rects = RectSet(l, t, r, b);
  return (HRGN)Register(g);
}

HRGN CreateRectRgnIndirect(const RECT* r) {
  if (!r) return nullptr;
  return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  auto g = Rgn(h);
  if (!g) return FALSE;
  g->rects = RectSet(l, t, r, b);
  return TRUE;
}

// The destination must already be a region and may also be one of the sources, since Combine
// builds a new list before the assignment. RGN_COPY returns before b is looked up, so b may then
// be null.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = Rgn(dest), ra = Rgn(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->rects = ra->rects;
    return Complexity(d->rects);
  }
  auto rb = Rgn(b);
  if (!rb) return ERROR;
  d->rects = Combine(ra->rects, rb->rects, mode);
  return Complexity(d->rects);
}

int OffsetRgn(HRGN h, int dx, int dy) {
  auto g = Rgn(h);
  if (!g) return ERROR;
  for (RECT& r : g->rects) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
  return Complexity(g->rects);
}

// Pieces (0, 0, 2, 2) and (5, 5, 8, 9) give the box (0, 0, 8, 9) and COMPLEXREGION. An empty
// region gives a zero rectangle and NULLREGION.
int GetRgnBox(HRGN h, LPRECT out) {
  auto g = Rgn(h);
  if (!g || !out) return ERROR;
  *out = RECT{0, 0, 0, 0};
  if (g->rects.empty()) return NULLREGION;
  RECT b = g->rects[0];
  for (const RECT& r : g->rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  *out = b;
  return Complexity(g->rects);
}

BOOL PtInRegion(HRGN h, int x, int y) {
  auto g = Rgn(h);
  if (!g) return FALSE;
  for (const RECT& r : g->rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return TRUE;
  return FALSE;
}

// The rectangle has to share area with the region; touching an edge is not enough, and an empty
// rectangle gives FALSE.
BOOL RectInRegion(HRGN h, const RECT* rc) {
  auto g = Rgn(h);
  if (!g || !rc) return FALSE;
  Rects t = RectSet(rc->left, rc->top, rc->right, rc->bottom);
  return Combine(g->rects, t, RGN_AND).empty() ? FALSE : TRUE;
}

// Regions are equal when no point lies in just one of them, however each is cut into rectangles.
// Two empty regions are equal.
BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = Rgn(a), rb = Rgn(b);
  if (!ra || !rb) return FALSE;
  return Combine(ra->rects, rb->rects, RGN_XOR).empty() ? TRUE : FALSE;
}

int SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

// A null region removes the clip, and only RGN_COPY accepts it. The other modes combine the region
// with what ClipOf gives, so without a clip they start from the whole surface.
int ExtSelectClipRgn(HDC h, HRGN rgn, int mode) {
  auto dc = DCOf(h);
  if (!dc) return ERROR;
  if (!rgn) {
    if (mode != RGN_COPY) return ERROR;
    RecordCall(*dc, Op::SelectClip, (int)ClipOp::SelectRegion);
    SetClip(*dc, {}, false);
    return SIMPLEREGION;
  }
  auto g = Rgn(rgn);
  if (!g) return ERROR;
  if (mode == RGN_COPY) RecordCall(*dc, Op::SelectClip, (int)ClipOp::SelectRegion, 0, 0, 0, 0, rgn);
  // The region is in device units and is copied: the caller may delete it.
  Rects r = mode == RGN_COPY ? Combine(g->rects, {}, RGN_COPY) : Combine(ClipOf(*dc), g->rects, mode);
  SetClip(*dc, r, true);
  return Complexity(r);
}

int GetClipBox(HDC h, LPRECT out) {
  auto dc = DCOf(h);
  if (!dc || !out) return ERROR;
  Rects r = ClipOf(*dc);
  *out = RECT{0, 0, 0, 0};
  if (r.empty()) return NULLREGION;
  RECT b = r[0];
  for (const RECT& x : r) {
    b.left = std::min(b.left, x.left);
    b.top = std::min(b.top, x.top);
    b.right = std::max(b.right, x.right);
    b.bottom = std::max(b.bottom, x.bottom);
  }
  // The box is given in logical units.
  POINT p[2] = {{b.left, b.top}, {b.right, b.bottom}};
  // The mapping can turn an axis round, which swaps left and right or top and bottom, so the
  // corners are put in order again below.
  DPtoLP(h, p, 2);
  *out = RECT{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
  return Complexity(r);
}

// Returns -1 on failure, 0 when no clip is set, leaving the region as it was, and 1 when the clip
// has been copied into it, in device units.
int GetClipRgn(HDC h, HRGN rgn) {
  auto dc = DCOf(h);
  auto g = Rgn(rgn);
  if (!dc || !g) return -1;
  if (!dc->st.hasClip) return 0;
  g->rects = dc->st.clip;
  return 1;
}

namespace {

Rects LogicalRect(DCObj& dc, int l, int t, int r, int b) {
  int64_t x0 = LtoDX(dc.st, l), y0 = LtoDY(dc.st, t), x1 = LtoDX(dc.st, r), y1 = LtoDY(dc.st, b);
  return RectSet((int)x0, (int)y0, (int)x1, (int)y1);
}

}  // namespace

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
  auto dc = DCOf(h);
  if (!dc) return ERROR;
  RecordCall(*dc, Op::SelectClip, (int)ClipOp::IntersectRect, l, t, r, b);
  Rects res = Combine(ClipOf(*dc), LogicalRect(*dc, l, t, r, b), RGN_AND);
  SetClip(*dc, res, true);
  return Complexity(res);
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
  auto dc = DCOf(h);
  if (!dc) return ERROR;
  RecordCall(*dc, Op::SelectClip, (int)ClipOp::ExcludeRect, l, t, r, b);
  // The hole can split the clip: taking (3, 3, 6, 6) out of (0, 0, 10, 10) leaves one rectangle
  // above, two beside and one below.
  Rects res = Combine(ClipOf(*dc), LogicalRect(*dc, l, t, r, b), RGN_DIFF);
  SetClip(*dc, res, true);
  return Complexity(res);
}

int OffsetClipRgn(HDC h, int dx, int dy) {
  auto dc = DCOf(h);
  if (!dc) return ERROR;
  RecordCall(*dc, Op::SelectClip, (int)ClipOp::Offset, dx, dy);
  if (!dc->st.hasClip) return SIMPLEREGION;
  // Subtracting the converted zero cancels the origin and leaves a plain distance. With a scale of
  // 2 and an offset of 20, dx = 5 gives 30 - 20 = 10.
  int sx = (int)(LtoDX(dc->st, dx) - LtoDX(dc->st, 0)), sy = (int)(LtoDY(dc->st, dy) - LtoDY(dc->st, 0));
  for (RECT& r : dc->st.clip) {
    r.left += sx;
    r.right += sx;
    r.top += sy;
    r.bottom += sy;
  }
  dc->clipDirty = true;
  NoteState(*dc);
  return Complexity(dc->st.clip);
}

BOOL PtVisible(HDC h, int x, int y) {
  auto dc = DCOf(h);
  if (!dc) return FALSE;
  int dx = (int)LtoDX(dc->st, x), dy = (int)LtoDY(dc->st, y);
  for (const RECT& r : ClipOf(*dc))
    if (dx >= r.left && dx < r.right && dy >= r.top && dy < r.bottom) return TRUE;
  return FALSE;
}

BOOL RectVisible(HDC h, const RECT* rc) {
  auto dc = DCOf(h);
  if (!dc || !rc) return FALSE;
  return Combine(ClipOf(*dc), LogicalRect(*dc, rc->left, rc->top, rc->right, rc->bottom), RGN_AND).empty() ? FALSE
                                                                                                           : TRUE;
}
