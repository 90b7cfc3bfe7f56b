// Window classes and windows: creation and destruction, styles, parents and
// owners, placement and geometry, visibility, enabling, long values.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <deque>
#include <unordered_map>

#include "platform/base/sjis.h"
#include "platform/user/internal.h"
#include "platform/user/menu.h"
#include "platform/user/remote.h"

namespace userimpl {
namespace {

// One process-wide record of the window system. A call turns an HWND into a Window through Find,
// works on it, and looks it up again after sending a message, because a handler may destroy the
// window. Creation enters the window in the map and in its parent's child list or topLevel before
// the first message, and FreeWindow takes it out of both last. Window rectangles are relative to
// the parent's client area, so screen positions are computed by climbing the parents. Classes stay
// in their slots because each Window points at its class.
struct State {
  std::deque<WndClass> classes;  // stable addresses
  // By handle, hashed: every message and most calls look their window up.
  std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
  std::vector<HWND> topLevel;  // top of the Z order first
  ATOM nextAtom = 0xC000;
  // Counts default-placed overlapped windows; its remainder by 10 picks the next diagonal
  // position.
  int cascade = 0;
  uintptr_t nextHandle = 0x10000;
  // The window found last: a list filled with thousands of messages asks
  // for the same one at each.
  uintptr_t lastKey = 0;
  // Meaningful only while lastKey is not 0. FreeWindow clears the key alone, and Find tests the
  // key before it touches this pointer.
  Window* lastWindow = nullptr;
};

// The record is built on first use and never deleted, so code that runs in static destructors at
// exit can still reach it.
State& S() {
  static State* s = new State;
  return *s;
}

const uintptr_t kDesktop = 0x10010;

bool SameName(const std::string& a, const char* b) { return sjis::CompareNoCase(a.c_str(), b) == 0; }

}  // namespace

// Hands a dialog procedure from CreateDialogWindow to the CreateWindowExA call it makes. Any value
// other than null makes the next window created a dialog.
DLGPROC& PendingDialogProc() {
  static DLGPROC p = nullptr;
  return p;
}

HWND CreateDialogWindow(DWORD exStyle, const char* cls, const char* caption, DWORD style, int x, int y, int w, int h,
                        HWND owner, HMENU menu, HINSTANCE instance, DLGPROC proc) {
  // A dialog procedure that is null still marks the window as a dialog.
  static const DLGPROC kNone = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; };
  PendingDialogProc() = proc ? proc : kNone;
  HWND dlg = CreateWindowExA(exStyle, cls, caption, style, x, y, w, h, owner, menu, instance, nullptr);
  // CreateWindowExA clears the slot once it has built the window, but it can return earlier, for
  // example on an unknown class. Without this reset the next ordinary window would become a
  // dialog.
  PendingDialogProc() = nullptr;
  return dlg;
}

// Handles go up in steps of 4 and are not reused here. The first call jumps from 0x10000 to
// 0x10014, past the desktop's 0x10010, so the values run 0x10014, 0x10018 and so on.
uintptr_t NewHandleValue() {
  State& s = S();
  if (s.nextHandle == 0x10000) s.nextHandle = kDesktop + 4;  // the desktop keeps its own value
  uintptr_t v = s.nextHandle;
  s.nextHandle += 4;
  return v;
}

// Gives null for a null or unknown handle, so callers may pass one unchecked. The pointer stays
// good while other windows come and go, since the map owns each Window through a unique_ptr, but
// not past the freeing of this window. Misses are not cached.
Window* Find(HWND hwnd) {
  State& s = S();
  const uintptr_t key = reinterpret_cast<uintptr_t>(hwnd);
  if (key != 0 && key == s.lastKey) return s.lastWindow;
  auto it = s.windows.find(key);
  if (it == s.windows.end()) return nullptr;
  s.lastKey = key;
  s.lastWindow = it->second.get();
  return s.lastWindow;
}

const std::vector<HWND>& TopLevel() { return S().topLevel; }

// Accepts a name, compared without regard to case, or an atom passed as an integer resource. An
// empty stored name marks an unregistered slot, which both searches must pass over because its
// atom is still there.
WndClass* FindClass(const char* name, HINSTANCE) {
  if (!name) return nullptr;
  EnsureSystemClasses();
  State& s = S();
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& c : s.classes)
      if (c.atom == atom && !c.name.empty()) return &c;
    return nullptr;
  }
  // Classes of every module are visible to every module: the process has one
  // window system and plug-ins create windows of the core's classes.
  for (auto& c : s.classes)
    if (!c.name.empty() && SameName(c.name, name)) return &c;
  return nullptr;
}

// Returns the thickness of the frame on each side. The border kinds exclude each other, the
// thickest tested first, while the edge styles add to it. With a frame of 4, a caption of 19 and a
// menu of 19, the result is 4 on three sides and 42 on top.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu) {
  RECT r{0, 0, 0, 0};
  int b = 0;
  if (style & WS_THICKFRAME)
    b = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    b = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) b += GetSystemMetrics(SM_CXBORDER);
  r.left = r.top = r.right = r.bottom = b;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain AND
  // would give a caption to a window that only has a border.
  if ((style & WS_CAPTION) == WS_CAPTION)
    r.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  if (hasMenu && !(style & WS_CHILD)) r.top += GetSystemMetrics(SM_CYMENU);
  return r;
}

// The client area relative to the window's own top left corner. CreateWindowExA, GetClientRect and
// ClientOrigin all rely on it, so sizes and coordinate conversions agree.
RECT ClientInWindow(const Window& w) {
  LONG width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  RECT in = NonClientInsets(w.style, w.exStyle, w.menu != nullptr);
  if (w.style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
  if (w.style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
  RECT c{in.left, in.top, width - in.right, height - in.bottom};
  if (w.style & WS_MINIMIZE) c = RECT{0, 0, 0, 0};
  // A window smaller than its frame gets an empty client area instead of a negative one: at width
  // 10 with insets of 8, left is 8 and right would be 2, so right becomes 8.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

// Screen position of the window, found by recursion with ClientOrigin up the parents until a
// window has none. If a parent's client area starts at (104, 123) and the child's rect at (10,
// 10), the child lies at (114, 133). A cycle among parents would never end, which is why SetParent
// refuses one.
POINT WindowOrigin(const Window& w) {
  POINT p{w.rect.left, w.rect.top};
  if (Window* parent = Find(w.parent)) {
    POINT o = ClientOrigin(*parent);
    p.x += o.x;
    p.y += o.y;
  }
  return p;
}

POINT ClientOrigin(const Window& w) {
  POINT p = WindowOrigin(w);
  RECT c = ClientInWindow(w);
  p.x += c.left;
  p.y += c.top;
  return p;
}

}  // namespace userimpl

using namespace userimpl;

// ---- Classes -------------------------------------------------------------

static ATOM Register(const WNDCLASSEXA& wc, bool system) {
  // A class needs a name and a procedure. A name given as an integer is refused further down, as
  // is one already held by a live class, whatever its case.
  if (!wc.lpszClassName || !wc.lpfnWndProc) return 0;
  State& s = S();
  if (!IS_INTRESOURCE(wc.lpszClassName)) {
    for (auto& c : s.classes)
      if (!c.name.empty() && SameName(c.name, wc.lpszClassName)) return 0;  // already registered
  } else {
    return 0;
  }
  WndClass c;
  c.name = wc.lpszClassName;
  // An empty name would look like an unregistered slot to FindClass.
  if (c.name.empty()) return 0;
  c.atom = s.nextAtom++;
  c.style = wc.style;
  c.proc = wc.lpfnWndProc;
  // Negative sizes count as 0, since both numbers later size byte arrays.
  c.clsExtra = std::max(0, wc.cbClsExtra);
  c.wndExtra = std::max(0, wc.cbWndExtra);
  c.instance = wc.hInstance;
  c.icon = wc.hIcon;
  c.iconSm = wc.hIconSm;
  c.cursor = wc.hCursor;
  c.background = wc.hbrBackground;
  if (wc.lpszMenuName) {
    if (IS_INTRESOURCE(wc.lpszMenuName))
      c.menuId = reinterpret_cast<ULONG_PTR>(wc.lpszMenuName);
    else
      c.menuName = wc.lpszMenuName;
  }
  // Class extra bytes start at zero, and all windows of the class share them.
  c.extra.assign(c.clsExtra, 0);
  c.system = system;
  s.classes.push_back(std::move(c));
  return s.classes.back().atom;
}

namespace userimpl {
// Calls Register directly and marks the class as a system one, which UnregisterClassA then refuses
// to remove.
ATOM RegisterSystemClass(const char* name, WNDPROC proc, int wndExtra, UINT style) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = wndExtra;
  wc.lpszClassName = name;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  return Register(wc, true);
}
}  // namespace userimpl

// Widens the older structure, leaving the small icon null, and registers it like the extended one.
// The system classes are ensured first, so their names are taken before the caller's is checked.
ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return 0;
  EnsureSystemClasses();
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return Register(ex, false);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) return 0;
  EnsureSystemClasses();
  return Register(*wc, false);
}

// Fails for a system class and while any window of the class exists. The name may be registered
// again afterwards and then gets a new slot and a new atom.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  WndClass* c = FindClass(className, instance);
  if (!c || c->system || c->windows > 0) return FALSE;
  c->name.clear();  // the slot stays, so live pointers never dangle
  return TRUE;
}

// The menu name and class name handed out point into the class record and are not copies, so the
// caller must neither free nor change them. cbSize is written, not checked.
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* out) {
  WndClass* c = FindClass(className, instance);
  if (!c || !out) return FALSE;
  out->cbSize = sizeof *out;
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->clsExtra;
  out->cbWndExtra = c->wndExtra;
  out->hInstance = c->instance;
  out->hIcon = c->icon;
  out->hIconSm = c->iconSm;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  out->lpszMenuName = c->menuId ? MAKEINTRESOURCEA(c->menuId) : (c->menuName.empty() ? nullptr : c->menuName.c_str());
  out->lpszClassName = c->name.c_str();
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out) {
  WNDCLASSEXA ex;
  if (!out || !GetClassInfoExA(instance, className, &ex)) return FALSE;
  out->style = ex.style;
  out->lpfnWndProc = ex.lpfnWndProc;
  out->cbClsExtra = ex.cbClsExtra;
  out->cbWndExtra = ex.cbWndExtra;
  out->hInstance = ex.hInstance;
  out->hIcon = ex.hIcon;
  out->hCursor = ex.hCursor;
  out->hbrBackground = ex.hbrBackground;
  out->lpszMenuName = ex.lpszMenuName;
  out->lpszClassName = ex.lpszClassName;
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  Window* w = Find(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  return static_cast<int>(sjis::CopyBounded(buffer, size, w->cls->name.c_str()));
}

ULONG_PTR GetClassLongA(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  WndClass* c = w->cls;
  switch (index) {
    case GCL_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
    case GCL_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCL_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCL_HICONSM: return reinterpret_cast<ULONG_PTR>(c->iconSm);
    case GCL_HMODULE: return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA: return c->wndExtra;
    case GCL_CBCLSEXTRA: return c->clsExtra;
    case GCL_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE: return c->style;
    case GCW_ATOM: return c->atom;
    default:
      // A zero or positive index is a byte offset into the class extra bytes, and all four bytes
      // must fit: with 8 extra bytes, index 4 is the last one accepted. The copy through memcpy
      // allows unaligned offsets.
      if (index >= 0 && static_cast<size_t>(index) + 4 <= c->extra.size()) {
        uint32_t v;
        std::memcpy(&v, &c->extra[index], 4);
        return v;
      }
      return 0;
  }
}

// Changes the class shared by all its windows and returns the former value. A new GCL_WNDPROC
// reaches only windows created later, because CreateWindowExA copies the procedure into each
// window. The sizes, the module and the atom cannot be set and give 0.
ULONG_PTR SetClassLongA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  ULONG_PTR old = GetClassLongA(hwnd, index);
  WndClass* c = w->cls;
  switch (index) {
    case GCL_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); break;
    case GCL_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCL_HICON: c->icon = reinterpret_cast<HICON>(value); break;
    case GCL_HICONSM: c->iconSm = reinterpret_cast<HICON>(value); break;
    case GCL_WNDPROC: c->proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c->style = static_cast<UINT>(value); break;
    default:
      if (index >= 0 && static_cast<size_t>(index) + 4 <= c->extra.size()) {
        uint32_t v = static_cast<uint32_t>(value);
        std::memcpy(&c->extra[index], &v, 4);
      } else {
        return 0;
      }
  }
  return old;
}

// ---- Creation ------------------------------------------------------------

static void SendParentNotify(Window* child, UINT event) {
  // Climbs from the child and tells each parent in turn, stopping after the first one that is not
  // itself a child or that has WS_EX_NOPARENTNOTIFY. A button inside a child panel is thus
  // reported to the panel and then to the panel's top-level window.
  if (!child || !(child->style & WS_CHILD) || (child->exStyle & WS_EX_NOPARENTNOTIFY)) return;
  HWND self = child->handle;
  // The event goes in the low word and the control id in the high word, so only the low 16 bits of
  // the id travel.
  WPARAM wp = MAKEWPARAM(event, child->id);
  HWND p = child->parent;
  while (Window* pw = Find(p)) {
    SendMessageA(p, WM_PARENTNOTIFY, wp, reinterpret_cast<LPARAM>(self));
    if (!(pw->style & WS_CHILD) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
    p = pw->parent;
  }
}

// Builds the window, enters it in the tables, then runs the creation messages in order:
// WM_GETMINMAXINFO for an overlapped window, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, the
// parent's WM_PARENTNOTIFY, and showing last. Returns null when the class or parent is unknown,
// when a handler refuses, or when the window is gone by the end.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  WndClass* cls = FindClass(className, instance);
  if (!cls) return nullptr;
  State& s = S();
  // The desktop has no Window record, so it counts as no parent. A WS_CHILD window given the
  // desktop is therefore refused just below.
  if (parent == GetDesktopWindow()) parent = nullptr;
  Window* pw = Find(parent);
  if ((style & WS_CHILD) && !pw) return nullptr;
  if (parent && !pw) return nullptr;

  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->handle = reinterpret_cast<HWND>(NewHandleValue());
  w->cls = cls;
  w->proc = cls->proc;
  w->instance = instance;
  w->extra.assign(cls->wndExtra, 0);
  // The pending procedure is taken and cleared before any message goes out, so the controls that a
  // dialog creates while handling WM_CREATE do not become dialogs themselves.
  if (DLGPROC& pending = PendingDialogProc()) {
    w->isDialog = true;
    w->dlgProc = pending;
    pending = nullptr;
  }
  if (cls->name == "#32770") w->isDialog = true;
  // An overlapped window always has a caption and clips its siblings.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  // The raised edge is added only to captioned windows that are neither children nor tool windows;
  // it shows in the extended style but adds nothing in NonClientInsets.
  if (!(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION && !(exStyle & WS_EX_TOOLWINDOW))
    exStyle |= WS_EX_WINDOWEDGE;
  if (exStyle & WS_EX_ACCEPTFILES) w->acceptFiles = true;
  // The visible, minimized and maximized bits are held back so that the window stays hidden and
  // normal during WM_CREATE. ShowWindow applies them at the end, while the CREATESTRUCT still
  // carries them.
  DWORD showState = style & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->exStyle = exStyle;
  if (style & WS_CHILD) {
    w->parent = parent;
    // For a child window the menu argument carries the control id.
    w->id = reinterpret_cast<UINT_PTR>(menu);
  } else {
    // The owner of a top-level window is the top-level window above the given parent.
    HWND o = parent;
    // Given a button as parent, this climbs to the dialog that holds it, so DestroyWindow finds
    // the new window among those owned by the dialog.
    while (Window* ow = Find(o)) {
      if (!(ow->style & WS_CHILD)) break;
      o = ow->parent;
    }
    w->owner = o;
    w->menu = menu;
    // Without a menu of its own, a top-level window takes its class's menu.
    if (!menu && (cls->menuId || !cls->menuName.empty()))
      w->menu = LoadMenuA(cls->instance, cls->menuId ? MAKEINTRESOURCEA(cls->menuId) : cls->menuName.c_str());
  }

  // Default placement.
  bool overlapped = !(style & (WS_CHILD | WS_POPUP));
  // CW_USEDEFAULT in x decides for both coordinates and the given y is ignored. The same holds for
  // width and height below.
  if (x == CW_USEDEFAULT) {
    if (overlapped) {
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      // With a caption of 19 and a frame of 4 the step is 23: windows open at 0, 23, 46 and on to
      // 207, and the eleventh is back at 0.
      x = y = step * (s.cascade++ % 10);
    } else {
      x = y = 0;
    }
  }
  if (width == CW_USEDEFAULT) {
    if (overlapped) {
      width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
      height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    } else {
      width = height = 0;
    }
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  w->rect = RECT{x, y, x + width, y + height};
  // The rectangle of the normal state starts out the same as the current one.
  w->normal = w->rect;

  HWND hwnd = w->handle;
  // The window must be in the map before the first message, because handlers and the calls they
  // make find it by handle. The raw pointer w stays valid, as the move changes only the owner.
  s.windows.emplace(reinterpret_cast<uintptr_t>(hwnd), std::move(owned));
  cls->windows++;
  if (style & WS_CHILD)
    pw->children.push_back(hwnd);  // controls keep their creation order for tabbing
  else
    s.topLevel.insert(s.topLevel.begin(), hwnd);

  // This message comes ahead of WM_NCCREATE, so a window procedure must cope with it before it has
  // set up data of its own.
  if (!(style & WS_CHILD) && !(style & WS_POPUP)) {
    MINMAXINFO mm{};
    mm.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    mm.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    mm.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  }

  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  w->created = true;
  // Zero from WM_NCCREATE or -1 from WM_CREATE refuses the window. It is then taken down through
  // DestroyWindow, so its procedure still receives WM_DESTROY and WM_NCDESTROY.
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // A handler may destroy its own window and still return success, hence the fresh lookup after
  // each message from here on.
  if (!Find(hwnd)) return nullptr;
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  w = Find(hwnd);
  if (!w) return nullptr;
  {
    // The client size is taken again after WM_CREATE, since a handler may have changed the styles
    // or the size by then.
    RECT c = ClientInWindow(*w);
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  }
  w = Find(hwnd);
  if (!w) return nullptr;
  {
    RECT c = ClientInWindow(*w);
    // WM_MOVE carries the client area's corner in the parent's coordinates, or in screen
    // coordinates for a top-level window.
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + c.left, w->rect.top + c.top));
  }
  w = Find(hwnd);
  if (!w) return nullptr;
  SendParentNotify(w, WM_CREATE);
  if (!Find(hwnd)) return nullptr;
  // Minimized wins when both state bits are given. A window created in such a state without
  // WS_VISIBLE is put into it first and then hidden.
  if (showState & (WS_MINIMIZE | WS_MAXIMIZE)) {
    ShowWindow(hwnd, (showState & WS_MINIMIZE) ? SW_SHOWMINNOACTIVE : SW_SHOWMAXIMIZED);
    if (!(showState & WS_VISIBLE)) ShowWindow(hwnd, SW_HIDE);
  } else if (showState & WS_VISIBLE) {
    ShowWindow(hwnd, SW_SHOW);
  }
  return Find(hwnd) ? hwnd : nullptr;
}

HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                   HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

// ---- Destruction ---------------------------------------------------------

static void SendDestroy(HWND hwnd) {
  // WM_DESTROY goes to the window first, then to its children.
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  Window* w = Find(hwnd);
  if (!w) return;
  // A copy, because handlers may create or destroy siblings while the loop runs; children that are
  // gone by their turn are skipped.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids)
    if (Find(k)) SendDestroy(k);
}

static void FreeWindow(HWND hwnd) {
  // WM_NCDESTROY goes to the children first, then to the window, which is freed last.
  Window* w = Find(hwnd);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  // Each child removes itself from this window's list as it is freed, so the loop must run over
  // the copy.
  for (HWND k : kids) FreeWindow(k);
  remote::Unpublish(hwnd);
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  w = Find(hwnd);
  if (!w) return;
  // Messages, timers, menus and the drawing surface are dropped after WM_NCDESTROY, so whatever
  // that last handler still queued or started goes too.
  ForgetQueued(hwnd);
  ForgetTimers(hwnd);
  ForgetWindowMenus(hwnd, (w->style & WS_CHILD) ? nullptr : w->menu);
  ForgetSurface(hwnd);
  w->menu = nullptr;
  State& s = S();
  if (Window* p = Find(w->parent)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
  } else {
    auto& t = s.topLevel;
    t.erase(std::remove(t.begin(), t.end(), hwnd), t.end());
  }
  w->cls->windows--;
  // Without this, Find would keep handing out the freed Window for this handle.
  if (s.lastKey == reinterpret_cast<uintptr_t>(hwnd)) s.lastKey = 0;
  s.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
}

// Takes down owned windows, hides the window, tells the parent, gives up the focus, then sends the
// two destroy messages and frees the memory. The result is TRUE also when a handler has already
// finished the job on the way.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  // Set before any message goes out, so a handler that calls DestroyWindow on the same window gets
  // FALSE instead of starting over.
  w->destroying = true;
  // Owned windows go before their owner.
  std::vector<HWND> owned;
  for (HWND t : S().topLevel)
    if (Window* tw = Find(t))
      if (tw->owner == hwnd) owned.push_back(t);
  // The owned windows were gathered first because each destruction shortens topLevel. One that has
  // vanished meanwhile only yields FALSE.
  for (HWND o : owned) DestroyWindow(o);
  w = Find(hwnd);
  if (!w) return TRUE;
  if (w->style & WS_VISIBLE)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  if (!Find(hwnd)) return TRUE;
  SendParentNotify(Find(hwnd), WM_DESTROY);
  ForgetFocus(hwnd);
  if (!Find(hwnd)) return TRUE;
  // The whole tree gets WM_DESTROY before any window in it is freed, so a parent can still read
  // its controls in its WM_DESTROY handler.
  SendDestroy(hwnd);
  FreeWindow(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr || hwnd == GetDesktopWindow() || remote::IsRemote(hwnd); }

// True for a descendant at any depth, but not for the window itself. The climb ends at the first
// window without WS_CHILD, so an owned popup is not a child of its owner.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

// The window and all its parents up to the top-level one need WS_VISIBLE: a visible button in a
// hidden dialog gives FALSE. Being covered by other windows plays no part.
BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return remote::IsRemote(hwnd) ? remote::IsVisible(hwnd) : FALSE;
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!(w->style & WS_CHILD)) return TRUE;
    w = Find(w->parent);
  }
  return TRUE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  // Only the window's own bit counts; a control in a disabled dialog still reports enabled.
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, not whether the call worked. No message is sent
// when the state does not change.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMessageA(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Win32 order: WM_CANCELMODE, the style bit, then focus leaves, then WM_ENABLE.
    SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
    if ((w = Find(hwnd)) == nullptr) return wasDisabled;
    w->style |= WS_DISABLED;
    HWND f = GetFocus();
    // Focus also leaves when it sits in a descendant, so a disabled dialog does not go on
    // receiving keys through one of its controls.
    if (f == hwnd || IsChild(hwnd, f)) SetFocus(nullptr);
    SendMessageA(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// ---- Geometry ------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == GetDesktopWindow()) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  Window* w = Find(hwnd);
  if (!w) return remote::IsRemote(hwnd) ? remote::WindowRect(hwnd, rect) : FALSE;
  // The size comes from the stored rectangle, but the position must be computed, since a child's
  // rectangle is relative to its parent.
  POINT o = WindowOrigin(*w);
  *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == GetDesktopWindow()) return GetWindowRect(hwnd, rect);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  RECT c = ClientInWindow(*w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

// The reverse of ClientInWindow: it grows a wanted client rectangle to the window around it. With
// a frame of 4 and a caption of 19, (0, 0, 200, 100) becomes (-4, -23, 204, 104). Scroll bars are
// not counted, so a caller using them adds their size.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // Matches CreateWindowExA, which gives an overlapped window a caption even when the style lacks
  // one.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION;
  RECT in = NonClientInsets(style, exStyle, menu && !(style & WS_CHILD));
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  if (!pt) return FALSE;
  // On the desktop, client and screen coordinates are the same, so the point stays as it is.
  if (hwnd == GetDesktopWindow()) return TRUE;
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  POINT o = ClientOrigin(*w);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  if (!pt) return FALSE;
  if (hwnd == GetDesktopWindow()) return TRUE;
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  POINT o = ClientOrigin(*w);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// Shifts points from one client area to another, a null window meaning the screen. From an origin
// of (100, 50) to one of (30, 20) the shift is (70, 30), so (5, 5) becomes (75, 35). The result
// packs the low 16 bits of each shift, and 0 can mean either failure or equal origins.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from && !ClientToScreen(from, &a)) return 0;
  if (to && !ClientToScreen(to, &b)) return 0;
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; pts && i < count; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

// The right and bottom edges are outside, so two windows that touch never both claim a point and
// an empty rectangle contains none.
static bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The first of the children from `from` on (in stacking order, the top one
// first) that can take the mouse at the point, searched down to its deepest
// child; null when none lies there.
static HWND ChildAt(Window* w, std::vector<HWND>::const_iterator from, POINT screen);

// The caller has already checked that the point lies in this window, which is the answer when no
// child takes it.
static HWND DeepestAt(HWND hwnd, POINT screen) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  HWND k = ChildAt(w, w->children.begin(), screen);
  return k ? k : hwnd;
}

static HWND ChildAt(Window* w, std::vector<HWND>::const_iterator from, POINT screen) {
  for (auto i = from; i != w->children.end(); ++i) {
    HWND k = *i;
    Window* kw = Find(k);
    // Hidden and disabled children are passed over, so a click on a disabled button goes to a
    // sibling below it or to the parent.
    if (!kw || !(kw->style & WS_VISIBLE) || (kw->style & WS_DISABLED)) continue;
    // A group box lets the mouse through to what lies under it (its radio
    // buttons, else its parent), as its hit test says.
    if (kw->cls && strcasecmp(kw->cls->name.c_str(), "Button") == 0 && (kw->style & 0xFu) == 0x7u) continue;
    RECT r;
    GetWindowRect(k, &r);
    // The first match settles it: the search goes down into this child and does not come back to
    // the siblings beneath.
    if (Contains(r, screen)) return DeepestAt(k, screen);
  }
  return nullptr;
}

// Walks the top-level windows from the top of the Z order. Unlike a disabled child, a disabled
// top-level window is still found here.
HWND WindowFromPoint(POINT pt) {
  for (HWND t : S().topLevel) {
    Window* w = Find(t);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    RECT r;
    GetWindowRect(t, &r);
    if (Contains(r, pt)) return DeepestAt(t, pt);
  }
  return nullptr;
}

namespace userimpl {
// Finds what would take the mouse if the covered child let it through: a sibling lower in the
// stacking order, searched to its deepest child, else the parent. Null for a window that is not a
// child.
HWND WindowBeneath(HWND covered, POINT screen) {
  Window* w = Find(covered);
  Window* p = w ? Find(w->parent) : nullptr;
  if (!p || !(w->style & WS_CHILD)) return nullptr;
  auto at = std::find(p->children.begin(), p->children.end(), covered);
  HWND k = at == p->children.end() ? nullptr : ChildAt(p, at + 1, screen);
  return k ? k : w->parent;
}

// Confines the search to one tree. A point outside the root gives the root itself, so the answer
// is null only when the root does not exist.
HWND WindowFromPointIn(HWND root, POINT screen) {
  if (!Find(root)) return nullptr;
  RECT r;
  GetWindowRect(root, &r);
  return Contains(r, screen) ? DeepestAt(root, screen) : root;
}
}  // namespace userimpl

// Takes a point in the parent's client coordinates and looks at direct children only, hidden and
// disabled ones included. Outside the client area the answer is null; inside it, but on no child,
// it is the parent.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* w = Find(parent);
  if (!w) return nullptr;
  RECT c;
  GetClientRect(parent, &c);
  if (!Contains(c, pt)) return nullptr;
  POINT s = pt;
  ClientToScreen(parent, &s);
  for (HWND k : w->children) {
    RECT r;
    GetWindowRect(k, &r);
    if (Contains(r, s)) return k;
  }
  return parent;
}

// ---- Relations -----------------------------------------------------------

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(kDesktop); }

// A child gives its parent and a popup its owner. An overlapped window gives null even when it has
// an owner; GetWindow with GW_OWNER reports that one.
HWND GetParent(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND SetParent(HWND hwnd, HWND parent) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (parent == GetDesktopWindow()) parent = nullptr;
  Window* np = Find(parent);
  if (parent && !np) return nullptr;
  // A window placed under itself or under one of its descendants would close a loop, and the
  // climbs through the parents would never end.
  if (parent == hwnd || IsChild(hwnd, parent)) return nullptr;
  State& s = S();
  HWND old = (w->style & WS_CHILD) ? w->parent : nullptr;
  // The screen position must be read before the parent changes, as it depends on the old one.
  POINT org = WindowOrigin(*w);
  LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  if (Window* op = Find(w->parent)) {
    op->children.erase(std::remove(op->children.begin(), op->children.end(), hwnd), op->children.end());
  } else {
    s.topLevel.erase(std::remove(s.topLevel.begin(), s.topLevel.end(), hwnd), s.topLevel.end());
  }
  // The window keeps its place on the screen.
  POINT o{0, 0};
  if (np) {
    o = ClientOrigin(*np);
    np->children.insert(np->children.begin(), hwnd);
    w->parent = parent;
  } else {
    s.topLevel.insert(s.topLevel.begin(), hwnd);
    w->parent = nullptr;
  }
  // A window at (120, 90) on the screen, moved under a parent whose client area starts at (100,
  // 50), is stored at (20, 40). The style is left alone, so WS_CHILD is for the caller to set or
  // clear.
  w->rect = RECT{org.x - o.x, org.y - o.y, org.x - o.x + width, org.y - o.y + height};
  return old ? old : GetDesktopWindow();
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : GetDesktopWindow();
    case GA_ROOT:
      while (w->style & WS_CHILD) {
        Window* p = Find(w->parent);
        if (!p) break;
        w = p;
      }
      return w->handle;
    // Alternates between root and owner: from a button to its dialog, then to the window that owns
    // the dialog, and on until one has no owner.
    case GA_ROOTOWNER: {
      HWND h = GetAncestor(hwnd, GA_ROOT);
      while (Window* r = Find(h)) {
        if (!r->owner) break;
        h = r->owner;
      }
      return h;
    }
  }
  return nullptr;
}

// Points at the live list, so it must not be held across anything that creates, destroys or
// reorders windows.
static const std::vector<HWND>* Siblings(Window* w) {
  if (Window* p = Find(w->parent)) return &p->children;
  return &S().topLevel;
}

// The front of a list is the top of the stacking order, so GW_HWNDNEXT goes down and GW_HWNDPREV
// up. Among controls the one created first is in front.
HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = Find(hwnd);
  if (!w) {
    if (hwnd == GetDesktopWindow() && cmd == GW_CHILD) return S().topLevel.empty() ? nullptr : S().topLevel.front();
    return nullptr;
  }
  switch (cmd) {
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front();
    case GW_OWNER: return (w->style & WS_CHILD) ? nullptr : w->owner;
    default: break;
  }
  const auto& sib = *Siblings(w);
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  if (it == sib.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT: return (it + 1 == sib.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == sib.begin()) ? nullptr : *(it - 1);
  }
  return nullptr;
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd || hwnd == GetDesktopWindow()) return S().topLevel.empty() ? nullptr : S().topLevel.front();
  return GetWindow(hwnd, GW_CHILD);
}

// Searches top-level windows from the top. A null argument matches anything; class names ignore
// case, while titles must match exactly. The stored text is compared directly, without sending
// WM_GETTEXT.
HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  for (HWND t : S().topLevel) {
    Window* w = Find(t);
    if (!w) continue;
    if (className && !IS_INTRESOURCE(className) && !SameName(w->cls->name, className)) continue;
    if (className && IS_INTRESOURCE(className) && w->cls->atom != reinterpret_cast<uintptr_t>(className)) continue;
    if (windowName && w->text != windowName) continue;
    return t;
  }
  // Another process's published window of the class (and title).
  if (className && !IS_INTRESOURCE(className)) return remote::Find(className, windowName);
  return nullptr;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM param) {
  if (!fn) return FALSE;
  // The callback may create or destroy windows, so a copy is walked: vanished windows are skipped
  // and new ones are not visited.
  std::vector<HWND> list = S().topLevel;
  for (HWND h : list)
    if (Find(h) && !fn(h, param)) return FALSE;
  return TRUE;
}

// Visits each child before that child's own children. False means the callback asked to stop and
// is passed up through all levels; a parent that has vanished counts as finished, so the rest goes
// on.
static bool EnumChildren(HWND parent, WNDENUMPROC fn, LPARAM param) {
  Window* w = Find(parent);
  if (!w) return true;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) {
    if (!Find(k)) continue;
    if (!fn(k, param)) return false;
    if (!EnumChildren(k, fn, param)) return false;
  }
  return true;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM param) {
  if (!fn) return FALSE;
  if (!parent || parent == GetDesktopWindow()) return EnumWindows(fn, param);
  return EnumChildren(parent, fn, param) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* w = Find(dialog);
  if (!w) return nullptr;
  for (HWND k : w->children) {
    Window* kw = Find(k);
    // Only the low 16 bits count, so -1 finds a control with id 0xFFFF. With duplicate ids the
    // first in the child list wins, and grandchildren are not searched.
    if (kw && static_cast<int>(static_cast<WORD>(kw->id)) == static_cast<int>(static_cast<WORD>(id))) return k;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Find(hwnd);
  return (w && (w->style & WS_CHILD)) ? static_cast<int>(w->id) : 0;
}

// ---- Long values ---------------------------------------------------------

LONG_PTR GetWindowLongA(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  // In a dialog the DWL_ indexes name fields of the Window and hide the extra bytes at the same
  // offsets. Other indexes fall through to the common cases.
  if (w->isDialog && index >= 0) {
    switch (index) {
      case DWL_MSGRESULT: return w->msgResult;
      case DWL_DLGPROC: return reinterpret_cast<LONG_PTR>(w->dlgProc);
      case DWL_USER: return w->dlgUser;
    }
  }
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWL_ID: return static_cast<LONG_PTR>(w->id);
    // The cast to LONG makes the value signed: a style with WS_POPUP, the top bit, comes back
    // negative where LONG_PTR is 64 bits wide.
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_USERDATA: return w->userdata;
    default: break;
  }
  // The widest value that fits is read. With 12 extra bytes and an 8-byte LONG_PTR, index 4 reads
  // eight bytes and index 8 only the last four; SetWindowLongA chooses the width by the same test.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    std::memcpy(&v, &w->extra[index], sizeof v);
    return v;
  }
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
    LONG v;
    std::memcpy(&v, &w->extra[index], 4);
    return v;
  }
  return 0;
}

LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongA(hwnd, index);
  if (w->isDialog && index >= 0) {
    switch (index) {
      case DWL_MSGRESULT: w->msgResult = value; return old;
      case DWL_DLGPROC: w->dlgProc = reinterpret_cast<DLGPROC>(value); return old;
      case DWL_USER: w->dlgUser = value; return old;
    }
  }
  switch (index) {
    case GWL_WNDPROC:
      // A window must keep a procedure to receive its messages, so null is refused and the old one
      // stays.
      if (!value) return 0;
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWL_HWNDPARENT:
      // A child's parent is changed through SetParent, which also moves the window between the
      // child lists.
      if (w->style & WS_CHILD) return 0;
      w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWL_ID: w->id = static_cast<UINT_PTR>(value); return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      STYLESTRUCT ss{index == GWL_STYLE ? w->style : w->exStyle, static_cast<DWORD>(value)};
      // The handler may edit styleNew, so what is stored below is read back from the structure and
      // not from the argument.
      SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      if ((w = Find(hwnd)) == nullptr) return old;
      if (index == GWL_STYLE)
        w->style = ss.styleNew;
      else
        w->exStyle = ss.styleNew;
      // Keeps the separate flag in step with WS_EX_ACCEPTFILES, as CreateWindowExA does at the
      // start.
      if (index == GWL_EXSTYLE) w->acceptFiles = (ss.styleNew & WS_EX_ACCEPTFILES) != 0;
      SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      return old;
    }
    case GWL_USERDATA: w->userdata = value; return old;
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    std::memcpy(&w->extra[index], &value, sizeof value);
    return old;
  }
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
    LONG v = static_cast<LONG>(value);
    std::memcpy(&w->extra[index], &v, 4);
    return old;
  }
  return 0;
}

WORD GetWindowWord(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  // Reaches the extra bytes only, with no dialog fields and no negative indexes. Both bytes must
  // lie inside: with 4 extra bytes, 2 is the last index accepted.
  if (!w || index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) return 0;
  WORD v;
  std::memcpy(&v, &w->extra[index], 2);
  return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Window* w = Find(hwnd);
  if (!w || index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) return 0;
  WORD old;
  std::memcpy(&old, &w->extra[index], 2);
  std::memcpy(&w->extra[index], &value, 2);
  return old;
}

// Makes one map key for both kinds of name. Integer 42 becomes "#42", the same entry as the string
// "#42", and "Icon" and "ICON" share one as well.
static std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string k = name;
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = Find(hwnd);
  if (!w || !name) return FALSE;
  // An existing entry is replaced and its former handle is not returned.
  w->props[PropKey(name)] = data;
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  Window* w = Find(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(PropKey(name));
  return it == w->props.end() ? nullptr : it->second;
}

// The handle goes back to the caller, and nothing is freed here but the entry.
HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  Window* w = Find(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(PropKey(name));
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

// ---- Texts ---------------------------------------------------------------

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied before the lookup, so the caller reads an empty string if the window does not exist or
  // its handler writes nothing.
  buffer[0] = 0;
  if (!Find(hwnd)) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
  if (!Find(hwnd)) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!Find(hwnd)) return FALSE;
  // The text goes through the window procedure, which decides how it is kept and whether the call
  // reports success.
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

namespace userimpl {
// Names the window and string of the TekumaSwapWindowText call now running on this thread; other
// threads do not see it.
thread_local TextSwap g_textSwap;
}

// Sends WM_SETTEXT while offering the caller's own string through g_textSwap. The message also
// carries the text pointer as usual, so a handler that ignores the offer can still copy it.
BOOL TekumaSwapWindowText(HWND hwnd, std::string* text) {
  if (!text || !Find(hwnd)) return FALSE;
  // A NUL inside would end the copied text there: such a text is copied.
  if (std::memchr(text->data(), '\0', text->size())) return SetWindowTextA(hwnd, text->c_str());
  // A handler may set another window's text in the same way, so the outer offer is saved and put
  // back once the inner message returns.
  const TextSwap outer = g_textSwap;
  g_textSwap = TextSwap{hwnd, text};
  const BOOL done = SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text->c_str())) ? TRUE : FALSE;
  g_textSwap = outer;
  return done;
}
