// Device contexts: making them, their capabilities, their state, saving and
// restoring it, the selection of objects and the mapping of coordinates.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/gdi/internal.h"
#include "platform/gdi/printer_page.h"

namespace gdi_impl {

namespace {

std::atomic<int> gScreenW{1920}, gScreenH{1080};

struct ScreenHolder {
  std::mutex mu;
  std::shared_ptr<BitmapObj> bm;
};
ScreenHolder& Screen() {
  static ScreenHolder* s = new ScreenHolder;
  return *s;
}

bool SameNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; a++, b++)
    if (std::toupper((unsigned char)*a) != std::toupper((unsigned char)*b)) return false;
  return *a == *b;
}

int RoundDiv(int64_t num, int64_t den) {
  if (den == 0) return 0;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  int64_t q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
  if (q > INT32_MAX) q = INT32_MAX;
  if (q < INT32_MIN) q = INT32_MIN;
  return (int)q;
}

DeviceCaps DisplayCaps() {
  DeviceCaps c;
  c.technology = DT_RASDISPLAY;
  c.horzRes = c.physW = gScreenW.load();
  c.vertRes = c.physH = gScreenH.load();
  c.dpiX = c.dpiY = 96;
  c.bitsPixel = 32;
  return c;
}

// The virtual printer (printer.cpp) under the device mode.
DeviceCaps PrinterCaps(const DEVMODEA* dm) { return VirtualPrinterCaps(dm); }

void Hold(DCObj& dc, const std::shared_ptr<BitmapObj>& bm) {
  if (dc.st.bitmap == bm) return;
  if (dc.st.bitmap) dc.st.bitmap->selected--;
  if (bm) bm->selected++;
  dc.st.bitmap = bm;
  dc.clipDirty = true;
}

void InitState(DCObj& dc) {
  dc.st.pen = std::static_pointer_cast<PenObj>(Stock(BLACK_PEN));
  dc.st.brush = std::static_pointer_cast<BrushObj>(Stock(WHITE_BRUSH));
  dc.st.font = std::static_pointer_cast<FontObj>(Stock(SYSTEM_FONT));
  dc.st.palette = std::static_pointer_cast<PaletteObj>(Stock(DEFAULT_PALETTE));
}

HDC NewDC(DCType type, const DeviceCaps& caps) {
  auto dc = std::make_shared<DCObj>();
  dc->type = type;
  dc->caps = caps;
  InitState(*dc);
  if (type == DCType::Memory) Hold(*dc, DefaultBitmap());
  return (HDC)Register(dc);
}

}  // namespace

std::shared_ptr<BitmapObj> ScreenBitmap() {
  ScreenHolder& s = Screen();
  std::lock_guard<std::mutex> g(s.mu);
  int w = gScreenW.load(), h = gScreenH.load();
  if (!s.bm || s.bm->s.w != w || s.bm->s.h != h) {
    auto bm = std::make_shared<BitmapObj>();
    if (!bm->s.Allocate(w, h, 32)) return nullptr;
    // The desktop shows its background colour.
    COLORREF c = GetSysColor(COLOR_BACKGROUND);
    uint32_t raw = bm->s.FromColor(c);
    for (int y = 0; y < h; y++) std::fill_n((uint32_t*)bm->s.Row(y), w, raw);
    s.bm = bm;
  }
  return s.bm;
}

Surface* Target(DCObj& dc) {
  switch (dc.type) {
    case DCType::Info: return nullptr;
    case DCType::Display:
      if (!dc.st.bitmap) Hold(dc, ScreenBitmap());
      break;
    case DCType::Printer:
      // A printer that records its pages draws nothing here.
      if (dc.recorder) return nullptr;
      if (!dc.st.bitmap) {
        // Pages are drawn into memory of the printable area, made at the first drawing.
        auto bm = std::make_shared<BitmapObj>();
        if (!bm->s.Allocate(dc.caps.horzRes, dc.caps.vertRes, 32)) return nullptr;
        for (int y = 0; y < bm->s.h; y++) std::fill_n((uint32_t*)bm->s.Row(y), bm->s.w, 0xFFFFFFu);
        Hold(dc, bm);
      }
      break;
    default: break;
  }
  if (!dc.st.bitmap || !dc.st.bitmap->s.base) return nullptr;
  // Every way to a context's pixels passes here: while a deferred paint's
  // worker draws into the bitmap, any other context (the paint's own too)
  // waits for it first.
  SettleBitmap(*dc.st.bitmap);
  if (dc.clipDirty) UpdateClip(dc);
  return &dc.st.bitmap->s;
}

void UpdateClip(DCObj& dc) {
  dc.clipDirty = false;
  dc.clipVersion++;
  dc.eff.clear();
  dc.effBox = RECT{0, 0, 0, 0};
  if (!dc.st.bitmap) return;
  RECT lim{0, 0, dc.st.bitmap->s.w, dc.st.bitmap->s.h};
  if (dc.hasBounds) {
    lim.left = std::max(lim.left, dc.bounds.left);
    lim.top = std::max(lim.top, dc.bounds.top);
    lim.right = std::min(lim.right, dc.bounds.right);
    lim.bottom = std::min(lim.bottom, dc.bounds.bottom);
  }
  if (lim.left >= lim.right || lim.top >= lim.bottom) return;
  if (!dc.st.hasClip) {
    dc.eff.push_back(lim);
  } else {
    for (const RECT& r0 : dc.st.clip) {
      RECT r{std::max<LONG>(r0.left + dc.origin.x, lim.left), std::max<LONG>(r0.top + dc.origin.y, lim.top),
             std::min<LONG>(r0.right + dc.origin.x, lim.right), std::min<LONG>(r0.bottom + dc.origin.y, lim.bottom)};
      if (r.left < r.right && r.top < r.bottom) dc.eff.push_back(r);
    }
  }
  if (dc.eff.empty()) return;
  RECT b = dc.eff[0];
  for (const RECT& r : dc.eff) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  dc.effBox = b;
}

bool Visible(DCObj& dc, int x, int y) {
  if (dc.clipDirty) UpdateClip(dc);
  for (const RECT& r : dc.eff)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

int64_t LtoDX(const DCState& s, int64_t x) {
  if (s.wExt.cx == s.vExt.cx) return x - s.wOrg.x + s.vOrg.x;
  return int64_t(s.vOrg.x) + RoundDiv((x - s.wOrg.x) * s.vExt.cx, s.wExt.cx);
}
int64_t LtoDY(const DCState& s, int64_t y) {
  if (s.wExt.cy == s.vExt.cy) return y - s.wOrg.y + s.vOrg.y;
  return int64_t(s.vOrg.y) + RoundDiv((y - s.wOrg.y) * s.vExt.cy, s.wExt.cy);
}
double LtoDXf(const DCState& s, double x) { return s.vOrg.x + (x - s.wOrg.x) * s.vExt.cx / s.wExt.cx; }
double LtoDYf(const DCState& s, double y) { return s.vOrg.y + (y - s.wOrg.y) * s.vExt.cy / s.wExt.cy; }
int64_t DtoLX(const DCState& s, int64_t x) {
  if (s.wExt.cx == s.vExt.cx) return x - s.vOrg.x + s.wOrg.x;
  return int64_t(s.wOrg.x) + RoundDiv((x - s.vOrg.x) * s.wExt.cx, s.vExt.cx);
}
int64_t DtoLY(const DCState& s, int64_t y) {
  if (s.wExt.cy == s.vExt.cy) return y - s.vOrg.y + s.wOrg.y;
  return int64_t(s.wOrg.y) + RoundDiv((y - s.vOrg.y) * s.wExt.cy, s.vExt.cy);
}
double ScaleX(const DCState& s) { return std::fabs((double)s.vExt.cx / s.wExt.cx); }
double ScaleY(const DCState& s) { return std::fabs((double)s.vExt.cy / s.wExt.cy); }

void ResetMapping(DCObj& dc, int mode) {
  DCState& s = dc.st;
  int per = 0;  // logical units per inch
  switch (mode) {
    case MM_TEXT:
      s.wExt = SIZE{1, 1};
      s.vExt = SIZE{1, 1};
      return;
    case MM_LOMETRIC: per = 254; break;
    case MM_HIMETRIC: per = 2540; break;
    case MM_LOENGLISH: per = 100; break;
    case MM_HIENGLISH: per = 1000; break;
    case MM_TWIPS: per = 1440; break;
    case MM_ISOTROPIC: per = 254; break;  // starts as the metric mode, then the caller sets extents
    default: return;                      // anisotropic keeps what it had
  }
  s.wExt = SIZE{per, per};
  s.vExt = SIZE{dc.caps.dpiX, -dc.caps.dpiY};
}

namespace {

// Isotropic mapping: one logical unit is as long across as down; the
// viewport extent that would stretch more is shortened, keeping its sign.
void FixIsotropic(DCObj& dc) {
  DCState& s = dc.st;
  if (s.mapMode != MM_ISOTROPIC || s.wExt.cx == 0 || s.wExt.cy == 0) return;
  int64_t wx = std::llabs(s.wExt.cx), wy = std::llabs(s.wExt.cy);
  int64_t vx = std::llabs(s.vExt.cx), vy = std::llabs(s.vExt.cy);
  int64_t dx = dc.caps.dpiX, dy = dc.caps.dpiY;
  // compare vx/(wx*dx) with vy/(wy*dy)
  int64_t lhs = vx * wy * dy, rhs = vy * wx * dx;
  if (lhs > rhs) {
    int64_t nx = std::max<int64_t>(1, RoundDiv(vy * wx * dx, wy * dy));
    s.vExt.cx = (LONG)(s.vExt.cx < 0 ? -nx : nx);
  } else if (rhs > lhs) {
    int64_t ny = std::max<int64_t>(1, RoundDiv(vx * wy * dy, wx * dx));
    s.vExt.cy = (LONG)(s.vExt.cy < 0 ? -ny : ny);
  }
}

}  // namespace

}  // namespace gdi_impl

using namespace gdi_impl;

void TekumaSetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return;
  gScreenW = width;
  gScreenH = height;
}

SIZE TekumaGetScreenSize() { return SIZE{gScreenW.load(), gScreenH.load()}; }

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODEA* mode) {
  if ((!driver && !device) || SameNoCase(driver, "DISPLAY") || SameNoCase(device, "DISPLAY") ||
      SameNoCase(device, "\\\\.\\DISPLAY1"))
    return NewDC(DCType::Display, DisplayCaps());
  HDC h = NewDC(DCType::Printer, PrinterCaps(mode));
  if (auto dc = DCOf(h)) page::AttachPageRecorder(*dc);
  return h;
}

HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODEA* mode) {
  bool display = (!driver && !device) || SameNoCase(driver, "DISPLAY") || SameNoCase(device, "DISPLAY");
  return NewDC(DCType::Info, display ? DisplayCaps() : PrinterCaps(mode));
}

HDC CreateCompatibleDC(HDC ref) {
  DeviceCaps caps = DisplayCaps();
  if (ref) {
    auto r = DCOf(ref);
    if (!r) return nullptr;
    caps = r->caps;
  }
  return NewDC(DCType::Memory, caps);
}

HDC TekumaCreateBitmapDC(HBITMAP target, int originX, int originY, const RECT* clip) {
  auto bm = As<BitmapObj>(target, Kind::Bitmap);
  if (!bm) return nullptr;
  auto dc = std::make_shared<DCObj>();
  dc->type = DCType::Bitmap;
  dc->caps = DisplayCaps();
  InitState(*dc);
  Hold(*dc, bm);
  dc->origin = POINT{originX, originY};
  if (clip) {
    dc->hasBounds = true;
    dc->bounds = *clip;
  }
  return (HDC)Register(dc);
}

HBITMAP TekumaGetDCBitmap(HDC h) {
  auto dc = DCOf(h);
  if (!dc || !Target(*dc)) return nullptr;
  return (HBITMAP)dc->st.bitmap->handle;
}

BOOL DeleteDC(HDC h) {
  auto dc = DCOf(h);
  if (!dc) return FALSE;
  EndDeferral(*dc, &dc);
  Hold(*dc, nullptr);
  for (auto& s : dc->saved) s.bitmap.reset();
  Unregister(h);
  return TRUE;
}

int GetDeviceCaps(HDC h, int index) {
  auto dc = DCOf(h);
  if (!dc) return 0;
  const DeviceCaps& c = dc->caps;
  bool printer = c.technology == DT_RASPRINTER;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return c.technology;
    case HORZSIZE: return RoundDiv((int64_t)c.horzRes * 254, (int64_t)c.dpiX * 10);
    case VERTSIZE: return RoundDiv((int64_t)c.vertRes * 254, (int64_t)c.dpiY * 10);
    case HORZRES: return c.horzRes;
    case VERTRES: return c.vertRes;
    case BITSPIXEL: return c.bitsPixel;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS: return -1;
    case PDEVICESIZE: return 0;
    case CURVECAPS:
      return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED | CC_INTERIORS |
             CC_ROUNDRECT;
    case LINECAPS: return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS | 0x4E;
    case POLYGONALCAPS:
      return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED | PC_INTERIORS | 0x40;
    case TEXTCAPS:
      return TC_OP_CHARACTER | TC_CR_ANY | TC_SA_DOUBLE | TC_SA_INTEGER | TC_SA_CONTIN | TC_EA_DOUBLE | TC_IA_ABLE |
             TC_UA_ABLE | TC_SO_ABLE | TC_RA_ABLE;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS:
      return RC_BITBLT | (printer ? RC_BANDING : 0) | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
             RC_BIGFONT | RC_STRETCHBLT | (printer ? 0 : RC_FLOODFILL) | RC_STRETCHDIB;
    case ASPECTX: return 36;
    case ASPECTY: return RoundDiv(36LL * c.dpiX, c.dpiY);
    case ASPECTXY:
      return RoundDiv((int64_t)(std::sqrt(36.0 * 36.0 + std::pow(36.0 * c.dpiX / c.dpiY, 2)) * 1000), 1000);
    case LOGPIXELSX: return c.dpiX;
    case LOGPIXELSY: return c.dpiY;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return printer ? c.physW : 0;
    case PHYSICALHEIGHT: return printer ? c.physH : 0;
    case PHYSICALOFFSETX: return printer ? c.offX : 0;
    case PHYSICALOFFSETY: return printer ? c.offY : 0;
    case SCALINGFACTORX: return 0;
    case SCALINGFACTORY: return 0;
    case VREFRESH: return printer ? 0 : 60;
    case DESKTOPVERTRES: return printer ? 0 : c.vertRes;
    case DESKTOPHORZRES: return printer ? 0 : c.horzRes;
    case BLTALIGNMENT: return 0;
    default: return 0;
  }
}

int Escape(HDC h, int escape, int inSize, LPCSTR in, LPVOID out) {
  auto dc = DCOf(h);
  if (!dc) return -1;
  if (dc->recorder) dc->recorder->Settle();
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (!in || inSize < (int)sizeof(int)) return 0;
      int what;
      std::memcpy(&what, in, sizeof what);
      return what == QUERYESCSUPPORT || what == GETPRINTINGOFFSET || what == GETPHYSPAGESIZE;
    }
    case GETPRINTINGOFFSET:
    case GETPHYSPAGESIZE: {
      if (dc->caps.technology != DT_RASPRINTER || !out) return 0;
      POINT p =
          escape == GETPRINTINGOFFSET ? POINT{dc->caps.offX, dc->caps.offY} : POINT{dc->caps.physW, dc->caps.physH};
      std::memcpy(out, &p, sizeof p);
      return 1;
    }
    default: return 0;
  }
}

int SaveDC(HDC h) {
  auto dc = DCOf(h);
  if (!dc) return 0;
  MaterializeState(*dc);
  dc->saved.push_back(dc->st);
  RecordCall(*dc, Op::SaveDC);
  return (int)dc->saved.size();
}

BOOL RestoreDC(HDC h, int level) {
  auto dc = DCOf(h);
  if (!dc) return FALSE;
  int n = (int)dc->saved.size();
  int target = level < 0 ? n + 1 + level : level;
  if (target < 1 || target > n) return FALSE;
  DCState s = dc->saved[(size_t)target - 1];
  dc->saved.resize((size_t)target - 1);
  auto bm = s.bitmap;
  s.bitmap = dc->st.bitmap;
  dc->st = s;
  if (bm || dc->isMemory()) Hold(*dc, bm);
  dc->clipDirty = true;
  RecordCall(*dc, Op::RestoreDC, level);
  return TRUE;
}

namespace {

// Whether the context's state, or one it saved, points at p.
bool InUse(const DCObj& dc, const Object* p) {
  auto uses = [&](const DCState& s) { return s.pen.get() == p || s.brush.get() == p; };
  if (uses(dc.st)) return true;
  for (const DCState& s : dc.saved)
    if (uses(s)) return true;
  return false;
}

// The pen or brush o for the context's state. A paint selects them by the
// hundred thousand, and a count taken and let go at every selection costs
// more than the drawing of a short line: the context holds each object it
// selects in a pin (by serial), and its state points at it without a count
// of its own. A pin is given to another object only when no state of the
// context points at its own; else, and for a recording context, whose
// recorder may keep what it is given, the state holds o itself.
template <class T>
std::shared_ptr<T> Pinned(DCObj& dc, const std::shared_ptr<Object>& o) {
  if (dc.recorder) return std::static_pointer_cast<T>(o);
  std::shared_ptr<Object>& pin = dc.pins[o->serial % DCObj::kPins];
  if (pin != o) {
    if (pin && InUse(dc, pin.get())) return std::static_pointer_cast<T>(o);
    pin = o;
  }
  return std::shared_ptr<T>(std::shared_ptr<T>(), static_cast<T*>(o.get()));
}

}  // namespace

namespace {

__attribute__((noinline)) HGDIOBJ SelectAny(HDC h, DCObj* dc, HGDIOBJ obj, const std::shared_ptr<Object>& o) {
  DCState& s = dc->st;
  // A deferred paint keeps the pens and brushes it selects itself, with no
  // count taken per selection.
  if ((o->kind == Kind::Pen || o->kind == Kind::Brush) && dc->recorder && dc->recorder->keepsSelection)
    return dc->recorder->KeepSelected(*dc, o);
  switch (o->kind) {
    // A paint selects pens and brushes by the hundred thousand: the old
    // one's handle is all the answer needs (the object may end with the
    // selection when the context held it last, its handle let go before).
    case Kind::Pen: {
      if (s.pen == o && (!dc->recorder || !dc->recorder->everySelect)) return obj;  // selected already
      const HGDIOBJ old = s.pen ? (HGDIOBJ)s.pen->handle : nullptr;
      s.pen.reset();
      s.pen = Pinned<PenObj>(*dc, o);
      RecordCall(*dc, Op::SelectObject, 0, 0, 0, 0, 0, obj);
      return old;
    }
    case Kind::Brush: {
      if (s.brush == o && (!dc->recorder || !dc->recorder->everySelect)) return obj;
      const HGDIOBJ old = s.brush ? (HGDIOBJ)s.brush->handle : nullptr;
      s.brush.reset();
      s.brush = Pinned<BrushObj>(*dc, o);
      RecordCall(*dc, Op::SelectObject, 0, 0, 0, 0, 0, obj);
      return old;
    }
    case Kind::Font: {
      auto old = s.font;
      s.font = std::static_pointer_cast<FontObj>(o);
      RecordCall(*dc, Op::SelectObject, 0, 0, 0, 0, 0, obj);
      return old ? (HGDIOBJ)old->handle : nullptr;
    }
    case Kind::Bitmap: {
      auto bm = std::static_pointer_cast<BitmapObj>(o);
      if (!dc->isMemory()) return nullptr;
      // A bitmap draws for one context at a time.
      if (bm->selected > 0 && s.bitmap != bm && !bm->stock) return nullptr;
      // A deferred paint ends before its context draws elsewhere.
      EndDeferral(*dc);
      auto old = s.bitmap;
      Hold(*dc, bm);
      return old ? (HGDIOBJ)old->handle : nullptr;
    }
    case Kind::Region: return (HGDIOBJ)(intptr_t)SelectClipRgn(h, (HRGN)obj);
    default: return nullptr;
  }
}

}  // namespace

namespace {

// SelectObject of a pen or brush o into the state's field without a call
// of the general way: selected already, or held in its pin while the
// field points without a count. False where the general way is needed.
template <class T>
inline bool QuickSelect(DCObj& dc, std::shared_ptr<T>& field, HGDIOBJ obj, const std::shared_ptr<Object>& o,
                        HGDIOBJ* old) {
  const T* was = field.get();
  if (was == o.get()) {
    *old = obj;
    return true;
  }
  if (dc.pins[o->serial % DCObj::kPins] != o || field.use_count() != 0) return false;
  *old = was ? (HGDIOBJ)was->handle : nullptr;
  field = std::shared_ptr<T>(std::shared_ptr<T>(), static_cast<T*>(o.get()));
  return true;
}
// QuickSelect into the pen's or the brush's field, as o is; false for
// any other object.
inline bool QuickSelectPenOrBrush(DCObj& dc, HGDIOBJ obj, const std::shared_ptr<Object>& o, HGDIOBJ* old) {
  return o->kind == Kind::Pen ? QuickSelect(dc, dc.st.pen, obj, o, old)
                              : o->kind == Kind::Brush && QuickSelect(dc, dc.st.brush, obj, o, old);
}

}  // namespace

namespace {

// A deferred paint's selection of a pen or brush it kept before, answered
// from what the paint keeps in its recorder: selected already, or a pen
// written as one entry into the open room (while the room is open, what
// the worker has is what the paint selected). False where the paint's
// own way is needed (a brush changed, no room, a handle let go since).
__attribute__((always_inline)) inline bool KeptSelect(Recorder& r, HGDIOBJ obj, HGDIOBJ* old) {
  const Recorder::Sel* kept = r.KeptOf((uintptr_t)obj);
  if (!kept) return false;
  const Recorder::Sel& e = *kept;
  const Object* was = r.cur[e.slot];
  if (was == e.o) {
    *old = obj;
    return true;
  }
  if (e.slot != 0 || r.QuickRoom() < 16) return false;
  r.cur[0] = e.o;
  r.curCopy[0] = e.copy;
  r.stale = true;
  r.sent[0] = e.o;
  r.sentSerial[0] = e.o->serial;
  std::memcpy(r.quickAt, &r.quickPenHead, 8);
  std::memcpy(r.quickAt + 8, &e.copy, sizeof e.copy);
  r.quickAt += 16;
  *old = was ? (HGDIOBJ)was->handle : nullptr;
  return true;
}

// SelectObject's every way, in a frame of its own.
__attribute__((noinline)) HGDIOBJ SelectObjectOf(HDC h, HGDIOBJ obj) {
  HGDIOBJ old;
  if (h == t_paintDC && h && SelectKept(obj, &old)) return old;
  DCObj* dc = DCAt(h);
  if (!dc) return nullptr;
  const std::shared_ptr<Object>* held = Cached(obj);
  if (!held) return nullptr;
  const std::shared_ptr<Object>& o = *held;
  // The most of a paint's selections: a pen or brush the context holds in
  // its pin already, in place of one its state points at without a count
  // (what Pinned gives it), with nothing recorded (a circle's outline
  // selects the hollow brush and back).
  if (!dc->recorder) {
    HGDIOBJ old = nullptr;
    if (QuickSelectPenOrBrush(*dc, obj, o, &old)) return old;
  }
  // A deferred paint's pens and brushes go straight to the paint, which
  // keeps them (nearly every prim selects one).
  if ((o->kind == Kind::Pen || o->kind == Kind::Brush) && dc->recorder && dc->recorder->keepsSelection)
    return dc->recorder->KeepSelected(*dc, o);
  return SelectAny(h, dc, obj, o);
}

}  // namespace

// A paint on its own thread selects a pen with nearly every prim: a context
// that records nothing and a pen or brush in its pin, both found in the
// handle cache at once, are answered in a frame that keeps nothing; every
// other way is a jump to the whole call's.
HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
  if (h == t_paintDC && h) {
    if (Recorder* r = t_paintDCObj->recorder.get()) {
      HGDIOBJ old;
      if (KeptSelect(*r, obj, &old)) return old;
    }
  } else {
    const std::shared_ptr<Object>* d = CachedHit(h);
    const std::shared_ptr<Object>* o = CachedHit(obj);
    if (d && o && (*d)->kind == Kind::DC && !static_cast<DCObj&>(**d).recorder) {
      HGDIOBJ old;
      if (QuickSelectPenOrBrush(static_cast<DCObj&>(**d), obj, *o, &old)) return old;
    }
  }
  return SelectObjectOf(h, obj);
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
  auto dc = DCOf(h);
  if (!dc) return nullptr;
  MaterializeState(*dc);
  std::shared_ptr<Object> o;
  switch (type) {
    case OBJ_PEN: o = dc->st.pen; break;
    case OBJ_BRUSH: o = dc->st.brush; break;
    case OBJ_FONT: o = dc->st.font; break;
    case OBJ_PAL: o = dc->st.palette; break;
    case OBJ_BITMAP:
      if (dc->type == DCType::Display) Target(*dc);
      o = dc->st.bitmap;
      break;
    default: return nullptr;
  }
  return o ? (HGDIOBJ)o->handle : nullptr;
}

// ---- simple state ----
#define TEKUMA_DC_SETTER(Type, Name, field, bad, check) \
  Type Set##Name(HDC h, Type v) {                       \
    DCObj* dc = DCAt(h);                                \
    if (!dc || !(check)) return bad;                    \
    RecordState(*dc, StateOp::Name, (int)v);            \
    Type old = (Type)dc->st.field;                      \
    dc->st.field = v;                                   \
    return old;                                         \
  }                                                     \
  Type Get##Name(HDC h) {                               \
    auto dc = DCOf(h);                                  \
    return dc ? (Type)dc->st.field : bad;               \
  }

TEKUMA_DC_SETTER(COLORREF, BkColor, bkColor, CLR_INVALID, true)
TEKUMA_DC_SETTER(COLORREF, TextColor, textColor, CLR_INVALID, true)
TEKUMA_DC_SETTER(int, BkMode, bkMode, 0, v == TRANSPARENT || v == OPAQUE)
TEKUMA_DC_SETTER(int, ROP2, rop2, 0, v >= R2_BLACK && v <= R2_WHITE)
TEKUMA_DC_SETTER(int, StretchBltMode, stretchMode, 0, v >= BLACKONWHITE && v <= HALFTONE)
TEKUMA_DC_SETTER(int, PolyFillMode, fillMode, 0, v == ALTERNATE || v == WINDING)
TEKUMA_DC_SETTER(int, ArcDirection, arcDir, 0, v == AD_COUNTERCLOCKWISE || v == AD_CLOCKWISE)
TEKUMA_DC_SETTER(int, TextCharacterExtra, charExtra, (int)0x80000000, true)

UINT SetTextAlign(HDC h, UINT align) {
  auto dc = DCOf(h);
  if (!dc) return GDI_ERROR;
  UINT old = dc->st.textAlign;
  dc->st.textAlign = align & TA_MASK;
  RecordState(*dc, StateOp::TextAlign, (int)align);
  return old;
}
UINT GetTextAlign(HDC h) {
  auto dc = DCOf(h);
  return dc ? dc->st.textAlign : GDI_ERROR;
}

BOOL SetBrushOrgEx(HDC h, int x, int y, LPPOINT old) {
  auto dc = DCOf(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.brushOrg;
  dc->st.brushOrg = POINT{x, y};
  NoteState(*dc);
  return TRUE;
}
BOOL GetBrushOrgEx(HDC h, LPPOINT org) {
  auto dc = DCOf(h);
  if (!dc || !org) return FALSE;
  *org = dc->st.brushOrg;
  return TRUE;
}

COLORREF GetNearestColor(HDC h, COLORREF c) {
  auto dc = DCOf(h);
  if (!dc) return CLR_INVALID;
  Surface* s = Target(*dc);
  if (!s) return c & 0xFFFFFF;
  return s->ToColor(s->FromColor(c));
}

// ---- mapping ----
int SetMapMode(HDC h, int mode) {
  auto dc = DCOf(h);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->st.mapMode;
  dc->st.mapMode = mode;
  RecordState(*dc, StateOp::MapMode, mode);
  ResetMapping(*dc, mode);
  return old;
}
int GetMapMode(HDC h) {
  auto dc = DCOf(h);
  return dc ? dc->st.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT old) {
  auto dc = DCOf(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.wOrg;
  dc->st.wOrg = POINT{x, y};
  RecordState(*dc, StateOp::WindowOrg, x, y);
  return TRUE;
}
BOOL GetWindowOrgEx(HDC h, LPPOINT p) {
  auto dc = DCOf(h);
  if (!dc || !p) return FALSE;
  *p = dc->st.wOrg;
  return TRUE;
}
BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
  auto dc = DCOf(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.vOrg;
  dc->st.vOrg = POINT{x, y};
  RecordState(*dc, StateOp::ViewportOrg, x, y);
  return TRUE;
}
BOOL GetViewportOrgEx(HDC h, LPPOINT p) {
  auto dc = DCOf(h);
  if (!dc || !p) return FALSE;
  *p = dc->st.vOrg;
  return TRUE;
}
BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, LPPOINT old) {
  auto dc = DCOf(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.wOrg;
  dc->st.wOrg.x += dx;
  dc->st.wOrg.y += dy;
  RecordState(*dc, StateOp::OffsetWindowOrg, dx, dy);
  return TRUE;
}
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, LPPOINT old) {
  auto dc = DCOf(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.vOrg;
  dc->st.vOrg.x += dx;
  dc->st.vOrg.y += dy;
  RecordState(*dc, StateOp::OffsetViewportOrg, dx, dy);
  return TRUE;
}

BOOL SetWindowExtEx(HDC h, int x, int y, LPSIZE old) {
  auto dc = DCOf(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.wExt;
  RecordState(*dc, StateOp::WindowExt, x, y);
  int m = dc->st.mapMode;
  if (m != MM_ISOTROPIC && m != MM_ANISOTROPIC) return TRUE;  // fixed by the mode
  if (x == 0 || y == 0) return FALSE;
  dc->st.wExt = SIZE{x, y};
  FixIsotropic(*dc);
  return TRUE;
}
BOOL GetWindowExtEx(HDC h, LPSIZE p) {
  auto dc = DCOf(h);
  if (!dc || !p) return FALSE;
  *p = dc->st.wExt;
  return TRUE;
}
BOOL SetViewportExtEx(HDC h, int x, int y, LPSIZE old) {
  auto dc = DCOf(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.vExt;
  RecordState(*dc, StateOp::ViewportExt, x, y);
  int m = dc->st.mapMode;
  if (m != MM_ISOTROPIC && m != MM_ANISOTROPIC) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc->st.vExt = SIZE{x, y};
  FixIsotropic(*dc);
  return TRUE;
}
BOOL GetViewportExtEx(HDC h, LPSIZE p) {
  auto dc = DCOf(h);
  if (!dc || !p) return FALSE;
  *p = dc->st.vExt;
  return TRUE;
}
BOOL ScaleWindowExtEx(HDC h, int xn, int xd, int yn, int yd, LPSIZE old) {
  auto dc = DCOf(h);
  if (!dc || xd == 0 || yd == 0) return FALSE;
  SIZE e = dc->st.wExt;
  if (dc->recorder) {
    // Recorded as the scaling itself, applied here without a second record.
    RecordState(*dc, StateOp::ScaleWindowExt, xn, xd, yn, yd);
    auto keep = std::move(dc->recorder);
    BOOL ok = SetWindowExtEx(h, (int)((int64_t)e.cx * xn / xd), (int)((int64_t)e.cy * yn / yd), old);
    dc->recorder = std::move(keep);
    return ok;
  }
  return SetWindowExtEx(h, (int)((int64_t)e.cx * xn / xd), (int)((int64_t)e.cy * yn / yd), old);
}
BOOL ScaleViewportExtEx(HDC h, int xn, int xd, int yn, int yd, LPSIZE old) {
  auto dc = DCOf(h);
  if (!dc || xd == 0 || yd == 0) return FALSE;
  SIZE e = dc->st.vExt;
  if (dc->recorder) {
    // Recorded as the scaling itself, applied here without a second record.
    RecordState(*dc, StateOp::ScaleViewportExt, xn, xd, yn, yd);
    auto keep = std::move(dc->recorder);
    BOOL ok = SetViewportExtEx(h, (int)((int64_t)e.cx * xn / xd), (int)((int64_t)e.cy * yn / yd), old);
    dc->recorder = std::move(keep);
    return ok;
  }
  return SetViewportExtEx(h, (int)((int64_t)e.cx * xn / xd), (int)((int64_t)e.cy * yn / yd), old);
}

BOOL LPtoDP(HDC h, LPPOINT pts, int n) {
  auto dc = DCOf(h);
  if (!dc || (n > 0 && !pts) || n < 0) return FALSE;
  for (int i = 0; i < n; i++) {
    pts[i].x = (LONG)LtoDX(dc->st, pts[i].x);
    pts[i].y = (LONG)LtoDY(dc->st, pts[i].y);
  }
  return TRUE;
}

BOOL DPtoLP(HDC h, LPPOINT pts, int n) {
  auto dc = DCOf(h);
  if (!dc || (n > 0 && !pts) || n < 0) return FALSE;
  for (int i = 0; i < n; i++) {
    pts[i].x = (LONG)DtoLX(dc->st, pts[i].x);
    pts[i].y = (LONG)DtoLY(dc->st, pts[i].y);
  }
  return TRUE;
}
