// Where the window layer meets the drawing layer: every top-level window has
// a bitmap of its size that stands for its pixels on the screen; device
// contexts of the window and its children draw into it at their origins.
#include <map>
#include <set>

#include "platform/gdi/gdi.h"
#include "platform/kernel/pages.h"
#include "platform/kernel/resource.h"
#include "platform/user/internal.h"
#include "platform/user/presenter.h"

using namespace userimpl;

// Filling comes with the drawing half of the drawing layer; until it is
// there, erasing keeps its messages and results but paints nothing.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) __attribute__((weak));

namespace {

struct Surface {
  HBITMAP bitmap = nullptr;
  int width = 0, height = 0;
};

struct PaintState {
  std::map<uintptr_t, Surface> surfaces;  // by top-level window
  // The pixels of the last top-level window destroyed, for the next one of
  // its size (a dialog opened again): taken from the system anew, a large
  // surface costs a page fault for every 4 KiB.
  Surface spare;
  // Device contexts made by GetDC, with the top-level window and the part of
  // its surface they draw on: what they drew reaches the screen when released.
  struct Made {
    HWND root;
    RECT area;
  };
  std::map<uintptr_t, Made> ours;
  std::map<std::pair<std::string, int>, HFONT> fonts;
  HDC screen = nullptr;
};

PaintState& P() {
  static auto* s = new PaintState;
  return *s;
}

HDC Screen() {
  PaintState& p = P();
  if (!p.screen) p.screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  return p.screen;
}

// A window's pixels are all written at its first paint: their pages are
// taken at once.
void TakePages(HBITMAP bitmap) {
  int width = 0, height = 0;
  ptrdiff_t stride = 0;
  const uint32_t* pixels = bitmap ? TekumaBitmapPixels(bitmap, &width, &height, &stride) : nullptr;
  if (pixels && stride > 0 && height > 0)
    kernel::TakePages(const_cast<uint32_t*>(pixels), static_cast<size_t>(stride) * static_cast<size_t>(height));
}

HBITMAP SurfaceOf(HWND root) {
  Window* w = Find(root);
  if (!w) return nullptr;
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  Surface& s = P().surfaces[reinterpret_cast<uintptr_t>(root)];
  if (s.bitmap && s.width == width && s.height == height) return s.bitmap;
  // A window that changed size gets new pixels, as a screen repaints it.
  if (s.bitmap) DeleteObject(s.bitmap);
  Surface& spare = P().spare;
  if (spare.bitmap && spare.width == width && spare.height == height && TekumaClearBitmap(spare.bitmap)) {
    s.bitmap = spare.bitmap;
    spare = Surface{};
  } else {
    s.bitmap = CreateCompatibleBitmap(Screen(), width, height);
    TakePages(s.bitmap);
  }
  s.width = width;
  s.height = height;
  return s.bitmap;
}

HDC Make(HWND hwnd, bool client) {
  if (!hwnd) {
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (dc) P().ours[reinterpret_cast<uintptr_t>(dc)] = PaintState::Made{nullptr, RECT{}};
    return dc;
  }
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  Window* r = Find(root);
  HBITMAP bm = SurfaceOf(root);
  if (!r || !bm) return nullptr;
  POINT ro = WindowOrigin(*r);
  POINT o = client ? ClientOrigin(*w) : WindowOrigin(*w);
  RECT area;
  if (client) {
    RECT c = ClientInWindow(*w);
    area = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  } else {
    area = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  }
  OffsetRect(&area, o.x - ro.x, o.y - ro.y);
  // A hidden child window, or one inside a hidden child, shows nothing: its
  // drawing must not land on what the screen shows in its place.
  for (Window* a = w; a && (a->style & WS_CHILD); a = Find(a->parent))
    if (!(a->style & WS_VISIBLE)) area = RECT{0, 0, 0, 0};
  // Drawing stays inside every ancestor's client area.
  for (Window* a = (w->style & WS_CHILD) ? Find(w->parent) : nullptr; a;
       a = (a->style & WS_CHILD) ? Find(a->parent) : nullptr) {
    POINT ao = ClientOrigin(*a);
    RECT c = ClientInWindow(*a);
    RECT ar{ao.x - ro.x, ao.y - ro.y, ao.x - ro.x + (c.right - c.left), ao.y - ro.y + (c.bottom - c.top)};
    if (!IntersectRect(&area, &area, &ar)) area = RECT{0, 0, 0, 0};
  }
  HDC dc = TekumaCreateBitmapDC(bm, o.x - ro.x, o.y - ro.y, &area);
  if (dc) P().ours[reinterpret_cast<uintptr_t>(dc)] = PaintState::Made{root, area};
  // A child with WS_CLIPSIBLINGS draws nowhere a visible sibling above it
  // lies (a sheet's tab control painted over the page laid on it).
  if (dc && (w->style & (WS_CHILD | WS_CLIPSIBLINGS)) == (WS_CHILD | WS_CLIPSIBLINGS))
    if (Window* parent = Find(w->parent))
      for (HWND k : parent->children) {
        if (k == hwnd) break;  // the children are kept from the top of the Z order down
        Window* kw = Find(k);
        if (!kw || !(kw->style & WS_VISIBLE)) continue;
        RECT kr;
        GetWindowRect(k, &kr);
        ExcludeClipRect(dc, kr.left - o.x, kr.top - o.y, kr.right - o.x, kr.bottom - o.y);
      }
  return dc;
}

HBRUSH BrushOf(HBRUSH b) {
  // A class background may name a system colour as its index + 1.
  uintptr_t v = reinterpret_cast<uintptr_t>(b);
  if (v > 0 && v <= 31) return GetSysColorBrush(static_cast<int>(v - 1));
  return b;
}

}  // namespace

HDC GetDC(HWND hwnd) { return Make(hwnd, true); }
HDC GetWindowDC(HWND hwnd) { return Make(hwnd, false); }

int ReleaseDC(HWND, HDC dc) {
  auto& ours = P().ours;
  auto it = ours.find(reinterpret_cast<uintptr_t>(dc));
  if (it == ours.end()) return 0;
  if (it->second.root) present::Changed(it->second.root, it->second.area);
  ours.erase(it);
  DeleteDC(dc);
  return 1;
}

namespace userimpl {

HBITMAP WindowSurface(HWND hwnd) { return SurfaceOf(GetAncestor(hwnd, GA_ROOT)); }

void ForgetSurface(HWND hwnd) {
  auto& s = P().surfaces;
  auto it = s.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == s.end()) return;
  Surface& spare = P().spare;
  if (it->second.bitmap) {
    if (spare.bitmap) DeleteObject(spare.bitmap);
    spare = it->second;
  }
  s.erase(it);
}

LRESULT EraseBackground(HWND hwnd, HDC dc) {
  Window* w = Find(hwnd);
  if (!w || !w->cls->background) return 0;
  if (dc) {
    RECT c;
    GetClientRect(hwnd, &c);
    if (&FillRect != nullptr) FillRect(dc, &c, BrushOf(w->cls->background));
  }
  return 1;
}

LRESULT ControlColor(HDC dc, UINT msg) {
  int back = (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) ? COLOR_WINDOW : COLOR_BTNFACE;
  if (dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(back));
  }
  return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
}

HFONT DialogFont(const std::string& face, WORD pointSize, bool given) {
  std::string f = given && !face.empty() ? face : std::string("ＭＳ ゴシック");
  int pt = given && pointSize ? pointSize : 9;
  auto key = std::make_pair(f, pt);
  auto& fonts = P().fonts;
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  int height = (pt * 96 + 36) / 72;
  HFONT h = CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, f.c_str());
  fonts.emplace(key, h);  // kept for the life of the process, shared by every dialog
  return h;
}

// Cursors and icons of a module's resources: one handle per resource, kept
// until destroyed.
static std::map<std::string, HCURSOR>& Loaded() {
  static auto* m = new std::map<std::string, HCURSOR>;
  return *m;
}

HCURSOR LoadResourceCursor(HINSTANCE instance, LPCSTR name, bool icon) {
  std::vector<res::IconImage> images;
  if (!res::FindIconImages(instance, name, !icon, images) || images.empty()) return nullptr;
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(instance)) + (icon ? "/i/" : "/c/");
  if (IS_INTRESOURCE(name)) {
    key += "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  } else {
    for (const char* p = name; *p; ++p) key += (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 32) : *p;
  }
  auto& m = Loaded();
  auto it = m.find(key);
  if (it != m.end()) return it->second;
  HCURSOR h = reinterpret_cast<HCURSOR>(NewHandleValue());
  m.emplace(key, h);
  return h;
}

BOOL DestroyResourceCursor(HCURSOR cursor) {
  auto& m = Loaded();
  for (auto it = m.begin(); it != m.end(); ++it)
    if (it->second == cursor) {
      m.erase(it);
      return TRUE;
    }
  // System cursors and icons are shared and never destroyed.
  return cursor ? TRUE : FALSE;
}

}  // namespace userimpl
