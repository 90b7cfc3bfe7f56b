// The area a change leaves to paint, and the limit a paint of part of the
// window sets for the prim paint.
#include "core/display/damage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace paintarea {

namespace {

// How far a prim's pixels may reach beyond its stored box: half the widest
// pen, line-end marks, the point marks of a selection, rounding.
constexpr int kReach = 12;

// What a window's last paint showed of the selection and the highlights.
struct Shown {
  LONG file = 0;
  std::vector<LONG> prims, objects, groups, highlights;
  std::vector<CAD_SelPoint> points;
  LONG external = -1;
};

std::map<LONG, Shown>& ShownByWindow() {
  static auto* m = new std::map<LONG, Shown>;
  return *m;
}

std::vector<LONG> Longs(C_DIM& list) {
  std::vector<LONG> v;
  v.reserve(size_t(list.Count()));
  for (LONG i = 0; i < list.Count(); ++i) {
    LONG e;
    std::memcpy(&e, list.Ptr(i), sizeof e);
    if (e >= 0) v.push_back(e);
  }
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

std::vector<CAD_SelPoint> Points(C_DIM& list) {
  std::vector<CAD_SelPoint> v;
  for (LONG i = 0; i < list.Count(); ++i) {
    CAD_SelPoint p;
    if (cad::Get(list, i, p) && p.Prim >= 0 && p.Point >= 0) v.push_back(p);
  }
  std::sort(v.begin(), v.end(), [](const CAD_SelPoint& a, const CAD_SelPoint& b) {
    return a.Prim != b.Prim ? a.Prim < b.Prim : a.Point < b.Point;
  });
  return v;
}

// Entries of one sorted list and not of the other, both ways.
template <class T, class Less>
std::vector<T> Differ(const std::vector<T>& a, const std::vector<T>& b, Less less) {
  std::vector<T> out;
  std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), less);
  return out;
}

// The union of client rectangles, grown prim by prim.
class Area {
 public:
  Area(CAD_WindowData& w, CAD_FileData& f) : w_(w), f_(f) {}

  // The prim's box as stored and, for a prim not measured since it
  // changed, as measured now: the first is where it was drawn.
  void Prim(LONG i) {
    const CAD_PrimRec* p = f_.PrimAt(i);
    if (!p) return;
    Box(*p);
    if (p->Flags & PRIM_SET_SIZE) {
      f_.RefreshPrimExtent(i);
      if ((p = f_.PrimAt(i)) != nullptr) Box(*p);
    }
  }
  void Object(LONG o) {
    const CAD_ObjectRec* obj = o >= 1 ? f_.ObjectAt(o) : nullptr;
    if (!obj) return;
    const LONG limit = f_.CountPrim();
    LONG steps = 0;
    for (LONG k = obj->FirstPrim; k >= 0 && k < limit && steps++ < limit; k = f_.PrimAt(k)->Next) Prim(k);
  }
  bool Empty() const { return r_.left >= r_.right || r_.top >= r_.bottom; }
  const RECT& Rect() const { return r_; }

 private:
  void Box(const CAD_PrimRec& p) {
    if (p.MinX > p.MaxX || p.MinY > p.MaxY) return;
    int x1, y1, x2, y2;
    w_.WorldToScreen(p.MinX, p.MinY, &x1, &y1, 0);
    w_.WorldToScreen(p.MaxX, p.MaxY, &x2, &y2, 0);
    RECT b{std::min(x1, x2) - kReach, std::min(y1, y2) - kReach, std::max(x1, x2) + kReach + 1,
           std::max(y1, y2) + kReach + 1};
    const RECT client{0, 0, LONG(w_.m_clientWidth), LONG(w_.m_clientHeight)};
    b.left = std::max(b.left, client.left);
    b.top = std::max(b.top, client.top);
    b.right = std::min(b.right, client.right);
    b.bottom = std::min(b.bottom, client.bottom);
    if (b.left >= b.right || b.top >= b.bottom) return;
    if (Empty()) {
      r_ = b;
      return;
    }
    r_.left = std::min(r_.left, b.left);
    r_.top = std::min(r_.top, b.top);
    r_.right = std::max(r_.right, b.right);
    r_.bottom = std::max(r_.bottom, b.bottom);
  }
  CAD_WindowData& w_;
  CAD_FileData& f_;
  RECT r_{0, 0, 0, 0};
};

struct Limited {
  const CAD_WindowData* w = nullptr;
  LONG l = 0, b = 0, r = 0, t = 0;
  LONG state = 0;
};
Limited& TheLimit() {
  static Limited l;
  return l;
}

}  // namespace

Damage Changed(CAD_WindowData& w, CAD_FileData& f, RECT* area) {
  if (area) *area = RECT{0, 0, 0, 0};
  auto it = ShownByWindow().find(w.GetWindowId());
  const Shown none;
  const Shown& shown = it != ShownByWindow().end() && it->second.file == f.GetFileId() ? it->second : none;
  const std::vector<LONG> groups = Longs(f.m_selGroups);
  // External objects and groups are not bounded here.
  if (f.m_prevSelExternal >= 0 || f.m_changedExternal || f.CountExternal() != w.m_paintedExternals ||
      f.m_selExternal != shown.external || f.m_groupRepaint.Count() || groups != shown.groups) {
    if (area) *area = RECT{0, 0, LONG(w.m_clientWidth), LONG(w.m_clientHeight)};
    return Damage::kWhole;
  }
  Area a(w, f);
  const auto byIndex = [](LONG x, LONG y) { return x < y; };
  for (LONG i : Longs(f.m_primRepaint)) a.Prim(i);
  for (LONG i : Longs(f.m_highlightRepaint)) a.Prim(i);
  for (LONG o : Longs(f.m_objectRepaint)) a.Object(o);
  for (const CAD_SelPoint& p : Points(f.m_pointRepaint)) a.Prim(p.Prim);
  for (LONG i = std::max<LONG>(0, w.m_paintedPrims); i < f.CountPrim(); ++i) a.Prim(i);
  for (LONG i : Differ(Longs(f.m_selPrims), shown.prims, byIndex)) a.Prim(i);
  for (LONG i : Differ(Longs(f.m_highlights), shown.highlights, byIndex)) a.Prim(i);
  for (LONG o : Differ(Longs(f.m_selObjects), shown.objects, byIndex)) a.Object(o);
  const auto pointLess = [](const CAD_SelPoint& x, const CAD_SelPoint& y) {
    return x.Prim != y.Prim ? x.Prim < y.Prim : x.Point < y.Point;
  };
  for (const CAD_SelPoint& p : Differ(Points(f.m_selPoints), shown.points, pointLess)) a.Prim(p.Prim);
  if (a.Empty()) return Damage::kNone;
  // A turned view's boxes are not the client's: all of it is painted.
  if (w.m_drawAngleOn && w.GetDrawAngle() != 0.0) {
    if (area) *area = RECT{0, 0, LONG(w.m_clientWidth), LONG(w.m_clientHeight)};
    return Damage::kWhole;
  }
  if (area) *area = a.Rect();
  return Damage::kArea;
}

void NotePainted(CAD_WindowData& w, CAD_FileData& f) {
  Shown& s = ShownByWindow()[w.GetWindowId()];
  s.file = f.GetFileId();
  s.prims = Longs(f.m_selPrims);
  s.objects = Longs(f.m_selObjects);
  s.groups = Longs(f.m_selGroups);
  s.highlights = Longs(f.m_highlights);
  s.points = Points(f.m_selPoints);
  s.external = f.m_selExternal;
}

Limit::Limit(CAD_WindowData& w, const RECT& area) {
  Limited& l = TheLimit();
  l.w = &w;
  l.state = w.GetViewState();
  double x1, y1, x2, y2;
  w.ScreenToWorld(area.left - kReach, area.bottom + kReach, &x1, &y1);
  w.ScreenToWorld(area.right + kReach, area.top - kReach, &x2, &y2);
  l.l = LONG(std::floor(std::min(x1, x2))) - 1;
  l.b = LONG(std::floor(std::min(y1, y2))) - 1;
  l.r = LONG(std::ceil(std::max(x1, x2))) + 1;
  l.t = LONG(std::ceil(std::max(y1, y2))) + 1;
}

Limit::~Limit() {
  Limited& l = TheLimit();
  // A paint of part of the window saw only some prims: the visibility
  // record is as valid as it was before.
  if (l.w) const_cast<CAD_WindowData*>(l.w)->SetViewState(l.state);
  l.w = nullptr;
}

namespace {
const CAD_WindowData*& ClientWindow() {
  static const CAD_WindowData* w = nullptr;
  return w;
}
}  // namespace

ClientDevice::ClientDevice(const CAD_WindowData& w) { ClientWindow() = &w; }
ClientDevice::~ClientDevice() { ClientWindow() = nullptr; }
bool DeviceIsClient(const CAD_WindowData* w) { return w && ClientWindow() == w; }

void CullRect(const CAD_WindowData& w, double* rect) {
  for (int i = 0; i < 4; ++i) rect[i] = w.m_viewRect[i];
  const double u = w.GetDisplayRatio();
  if (!DeviceIsClient(&w) || !(u > 0)) return;
  const double reach = (kReach + 1) * std::fabs(w.DrawLayer().Scale) / u;
  rect[0] -= reach;
  rect[1] -= reach;
  rect[2] += reach;
  rect[3] += reach;
}

void WidenView(const CAD_WindowData& w, int* view) {
  const double u = w.GetDisplayRatio();
  if (!DeviceIsClient(&w) || !(u > 0)) return;
  const double reach = std::ceil((kReach + 1) * std::fabs(w.DrawLayer().Scale) / u) + 1;
  const double limit = 2e9;
  view[0] = int(std::max(-limit, view[0] - reach));
  view[1] = int(std::max(-limit, view[1] - reach));
  view[2] = int(std::min(limit, view[2] + reach));
  view[3] = int(std::min(limit, view[3] + reach));
}

bool Current(const CAD_WindowData* w, LONG* l, LONG* b, LONG* r, LONG* t) {
  const Limited& x = TheLimit();
  if (!x.w || x.w != w) return false;
  *l = x.l;
  *b = x.b;
  *r = x.r;
  *t = x.t;
  return true;
}

}  // namespace paintarea
