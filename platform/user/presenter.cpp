// The presenter in use, the headless one, the start of the X11 one (a library
// of its own, loaded when asked for so that nothing else links a display
// library), and the window layer's half of presenting: keeping screen windows
// in step with the top-level windows, and taking a person's input.
#include "platform/user/presenter.h"

#include <dlfcn.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/user/clock.h"
#include "platform/user/internal.h"
#include "platform/user/script.h"

using namespace userimpl;

namespace present {

void QuietPresenter::Commit(const std::string& utf8) { TextInput(enc::Utf8ToCp932(utf8)); }

namespace {

class Headless : public QuietPresenter {};

// What the screen was last told about a top-level window.
struct Known {
  bool open = false;
  bool shown = false;
  bool topmost = false;
  RECT screen{};  // shown area, screen coordinates
  std::string title;
  bool frameDirty = true;
  bool active = false;
  bool hasChanged = false;
  RECT changed{};  // window coordinates
};

struct PresentState {
  Headless headless;
  Presenter* current = &headless;
  Presenter* loaded = nullptr;
  std::map<HWND, Known> known;
  bool syncing = false;
  HWND active = nullptr;
  int cursor = -1;
  // Double clicks, measured on the real clock: a virtual one may stand still.
  HWND lastDownWnd = nullptr;
  UINT lastDownMsg = 0;
  POINT lastDownPt{};
  std::chrono::steady_clock::time_point lastDownAt{};
};

PresentState& P() {
  static auto* s = new PresentState;  // never destroyed: windows may go during exit
  return *s;
}

RECT Screen(HWND hwnd) {
  RECT wr{}, a = ShownArea(hwnd);
  GetWindowRect(hwnd, &wr);
  return RECT{wr.left + a.left, wr.top + a.top, wr.left + a.right, wr.top + a.bottom};
}

void AddChanged(Known& k, const RECT& r) {
  if (IsRectEmpty(&r)) return;
  if (k.hasChanged)
    UnionRect(&k.changed, &k.changed, &r);
  else
    k.changed = r;
  k.hasChanged = true;
}

RECT Whole(HWND hwnd) {
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  return RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top};
}

// The presenter library lies beside the platform library.
std::string LibraryBeside(const char* file) {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LibraryBeside), &info) || !info.dli_fname) return file;
  std::string self = info.dli_fname;
  size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string(file) : self.substr(0, slash + 1) + file;
}

}  // namespace

Presenter& Current() { return *P().current; }
bool Visible() { return P().current->Visible(); }

bool Start(const char* name, std::string* why) {
  std::string want = name ? name : "";
  const char* display = std::getenv("DISPLAY");
  const bool haveDisplay = display && *display;
  if (want.empty()) {
    // Unasked, a person at a display sees the windows.
    const char* env = std::getenv("TEKUMA_PRESENTER");
    want = env && *env ? env : haveDisplay ? "x11" : "headless";
  }
  PresentState& s = P();
  if (want == "headless" || want == "none") {
    Stop();
    if (why)
      *why = haveDisplay || (name && *name) || std::getenv("TEKUMA_PRESENTER") ? "headless, as asked"
                                                                                : "headless: no display (DISPLAY is not set)";
    return true;
  }
  if (want != "x11") {
    if (why) *why = "headless: no presenter named " + want;
    return false;
  }
  if (!haveDisplay) {
    if (why) *why = "headless: no display (DISPLAY is not set)";
    return false;
  }
  if (!s.loaded) {
    std::string lib = LibraryBeside("libtekpresent_x11.so");
    void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      if (why) *why = std::string("headless: the X11 presenter could not be loaded: ") + dlerror();
      return false;
    }
    using Make = Presenter* (*)(std::string*);
    auto make = reinterpret_cast<Make>(dlsym(h, "TekumaMakeX11Presenter"));
    std::string reason;
    Presenter* p = make ? make(&reason) : nullptr;
    if (!p) {
      if (why) *why = "headless: " + (make ? reason : std::string("the X11 presenter library has no entry"));
      return false;  // the library stays loaded: it may have registered handlers with Xlib
    }
    s.loaded = p;
  }
  s.current = s.loaded;
  s.known.clear();
  s.active = nullptr;
  s.cursor = -1;
  if (why) *why = std::string("x11 on display ") + display;
  Sync();
  return true;
}

void Stop() {
  PresentState& s = P();
  if (s.current == &s.headless) return;
  for (auto& k : s.known)
    if (k.second.open) s.current->Close(k.first);
  s.current->Flush();
  s.known.clear();
  s.current = &s.headless;
}

void Install(Presenter* presenter) {
  Stop();
  PresentState& s = P();
  if (!presenter) return;
  s.current = presenter;
  s.active = nullptr;
  s.cursor = -1;
  Sync();
}

Look LookOf(HWND hwnd) {
  Look l;
  Window* w = Find(hwnd);
  if (!w) return l;
  bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
  l.managed = !(w->style & WS_POPUP) || caption || (w->style & WS_THICKFRAME);
  l.topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
  l.dialog = w->isDialog;
  l.sizable = (w->style & WS_THICKFRAME) != 0;
  l.owner = w->owner;
  return l;
}

RECT ShownArea(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return RECT{};
  LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  RECT a{0, 0, width, height};
  if (LookOf(hwnd).managed) {
    // The window manager draws the frame and caption; the menu bar is ours.
    RECT in = NonClientInsets(w->style & ~WS_VSCROLL & ~WS_HSCROLL, w->exStyle, false);
    a = RECT{in.left, in.top, width - in.right, height - in.bottom};
    if (a.right <= a.left) a.right = a.left + 1;
    if (a.bottom <= a.top) a.bottom = a.top + 1;
  }
  return a;
}

void Changed(HWND root, const RECT& rect) {
  if (!Visible()) return;
  AddChanged(P().known[root], rect);
}

void Sync() {
  PresentState& s = P();
  if (!s.current->Visible() || s.syncing) return;
  s.syncing = true;
  Presenter& p = *s.current;
  std::vector<HWND> top = TopLevel();
  // The bottom of the Z order first, so that the screen stacks them alike.
  for (auto it = top.rbegin(); it != top.rend(); ++it) {
    HWND h = *it;
    Window* w = Find(h);
    if (!w) continue;
    Known& k = s.known[h];
    bool shown = (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE);
    if (shown && !k.shown) {
      // What the window has still to paint is painted before it goes on the
      // screen: its first frame is its picture, not an unpainted surface
      // (the splash showed white until the loop came to its WM_PAINT).
      UpdateWindow(h);
      if ((w = Find(h)) == nullptr) continue;
      shown = (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE);
    }
    RECT screen = Screen(h);
    Look look = LookOf(h);
    if (k.open && k.topmost != look.topmost) {
      // Placed over everything or not: the screen window is made anew.
      p.Close(h);
      k = Known{};
    }
    if (!k.open) {
      if (!shown) continue;
      p.Open(h, look, screen);
      p.Title(h, w->text);
      k.open = true;
      k.topmost = look.topmost;
      k.screen = screen;
      k.title = w->text;
      k.frameDirty = true;
      AddChanged(k, Whole(h));
    }
    if (!EqualRect(&screen, &k.screen)) {
      bool resized = (screen.right - screen.left) != (k.screen.right - k.screen.left) ||
                     (screen.bottom - screen.top) != (k.screen.bottom - k.screen.top);
      p.Move(h, screen);
      k.screen = screen;
      if (resized) {
        k.frameDirty = true;
        AddChanged(k, Whole(h));
      }
    }
    if (w->text != k.title) {
      p.Title(h, w->text);
      k.title = w->text;
      k.frameDirty = true;
    }
    bool active = GetActiveWindow() == h;
    if (active != k.active) {
      k.active = active;
      k.frameDirty = true;
    }
    if (shown != k.shown) {
      k.shown = shown;
      p.Show(h, shown, active);
      if (shown) {
        k.frameDirty = true;
        AddChanged(k, Whole(h));
      }
    }
    if (k.shown && k.frameDirty) {
      k.frameDirty = false;
      SendMessageA(h, WM_NCPAINT, 1, 0);
      if (!Find(h)) continue;
    }
  }
  // Copies after every frame is painted; windows gone since are closed.
  for (auto it = s.known.begin(); it != s.known.end();) {
    Known& k = it->second;
    if (!Find(it->first)) {
      if (k.open) p.Close(it->first);
      it = s.known.erase(it);
      continue;
    }
    if (k.open && k.shown && k.hasChanged) {
      RECT a = ShownArea(it->first), r;
      if (IntersectRect(&r, &k.changed, &a)) p.Copy(it->first, r);
    }
    k.hasChanged = false;
    ++it;
  }
  HWND active = GetActiveWindow();
  if (active != s.active) {
    s.active = active;
    auto k = s.known.find(active);
    if (k != s.known.end() && k->second.open && k->second.shown) p.Activate(active);
  }
  int cursor = SystemCursorId(GetCursor());
  if (cursor != s.cursor) {
    s.cursor = cursor;
    p.Cursor(cursor);
  }
  p.Flush();
  s.syncing = false;
}

int WakeFd() {
  static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return fd;
}

void Wake() {
  const uint64_t one = 1;
  if (WakeFd() >= 0 && write(WakeFd(), &one, sizeof one) < 0) {
    // Full (a wake is pending anyway) or gone: nothing more to do.
  }
}

void Woken() {
  uint64_t n = 0;
  if (WakeFd() >= 0 && read(WakeFd(), &n, sizeof n) < 0) {
    // Nothing pending.
  }
}

bool TakeInput() {
  PresentState& s = P();
  if (!s.current->Visible()) return false;
  Sync();
  return s.current->Wait(0);
}

bool WaitForInput() {
  PresentState& s = P();
  if (!s.current->Visible()) return false;
  Sync();
  // With no window on the screen and no timer, nothing can ever come.
  bool anyShown = false;
  for (auto& k : s.known) anyShown = anyShown || (k.second.open && k.second.shown);
  long long next = vclock::NextTimerIn();
  if (!anyShown && (next < 0 || vclock::IsVirtual())) return false;
  int timeout = -1;
  if (next >= 0 && !vclock::IsVirtual()) timeout = static_cast<int>(std::min<long long>(next, 0x7FFFFFFF));
  if (timeout != 0) s.current->Wait(timeout);
  return true;
}

// ---- Input ---------------------------------------------------------------

void MouseInput(HWND shownWnd, UINT msg, int x, int y, int wheel) {
  if (!Find(shownWnd)) return;
  RECT a = ShownArea(shownWnd);
  POINT screen{x + a.left, y + a.top};
  RECT wr{};
  GetWindowRect(shownWnd, &wr);
  screen.x += wr.left;
  screen.y += wr.top;
  PresentState& s = P();
  if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) {
    auto now = std::chrono::steady_clock::now();
    HWND under = GetCapture() ? GetCapture() : WindowFromPointIn(shownWnd, screen);
    bool dbl = under && under == s.lastDownWnd && msg == s.lastDownMsg &&
               now - s.lastDownAt < std::chrono::milliseconds(GetDoubleClickTime()) &&
               std::abs(screen.x - s.lastDownPt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
               std::abs(screen.y - s.lastDownPt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) &&
               (GetClassLongA(under, GCL_STYLE) & CS_DBLCLKS);
    s.lastDownWnd = dbl ? nullptr : under;
    s.lastDownMsg = msg;
    s.lastDownPt = screen;
    s.lastDownAt = now;
    if (dbl) msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
  }
  PostMouse(msg, screen, wheel, true, shownWnd);
}

void MouseLeft(HWND shownWnd) {
  if (Find(shownWnd)) PointerOver(nullptr, shownWnd);
}

void KeyInput(bool down, int vk, int scan, int ch) {
  HWND to = GetFocus();
  if (!to) to = GetActiveWindow();
  if (!to) return;
  // The character goes with the key's down message (its up message changes nothing).
  if (down) SetKeyChar(scan, ch);
  bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  bool sys = (alt && vk != VK_MENU && !(GetKeyState(VK_CONTROL) & 0x8000)) || vk == VK_F10 || (vk == VK_MENU && !down);
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
  if (alt) lp |= 1 << 29;
  if (!down) lp |= static_cast<LPARAM>(0xC0000000u);
  PostMessageA(to, msg, static_cast<WPARAM>(vk), lp);
}

void TextInput(const std::string& text) {
  HWND to = GetFocus();
  if (!to || text.empty()) return;
  // One WM_IME_CHAR for each character; the default window procedure makes
  // the lead and trail byte of a double-byte character two WM_CHARs.
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    WPARAM code = c;
    size_t n = 1;
    if (sjis::IsLead(c) && i + 1 < text.size()) {
      code = (static_cast<WPARAM>(c) << 8) | static_cast<unsigned char>(text[i + 1]);
      n = 2;
    }
    PostMessageA(to, WM_IME_CHAR, code, 1);
    i += n;
  }
}

void Activated(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  if (w->style & WS_DISABLED) {
    // The window waits for a modal window it owns: that one takes the focus.
    for (HWND t : TopLevel())
      if (Window* tw = Find(t))
        if (tw->owner == hwnd && (tw->style & WS_VISIBLE) && !(tw->style & WS_DISABLED)) {
          hwnd = t;
          break;
        }
    if (Find(hwnd)->style & WS_DISABLED) return;
  }
  if (GetActiveWindow() != hwnd) SetActiveWindow(hwnd);
  P().active = GetActiveWindow();
}

void Deactivated() {
  if (!GetActiveWindow()) return;
  SetActiveWindow(nullptr);
  P().active = nullptr;
}

void Moved(HWND hwnd, const RECT& screen) {
  Window* w = Find(hwnd);
  if (!w) return;
  PresentState& s = P();
  RECT a = ShownArea(hwnd);
  LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  int nx = screen.left - a.left, ny = screen.top - a.top;
  int ncx = (screen.right - screen.left) + (width - (a.right - a.left));
  int ncy = (screen.bottom - screen.top) + (height - (a.bottom - a.top));
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  Known& k = s.known[hwnd];
  // What the screen already shows is not told to it again.
  k.screen = screen;
  if (wr.left == nx && wr.top == ny && width == ncx && height == ncy) return;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (width == ncx && height == ncy) flags |= SWP_NOSIZE;
  if (wr.left == nx && wr.top == ny) flags |= SWP_NOMOVE;
  SetWindowPos(hwnd, nullptr, nx, ny, ncx, ncy, flags);
  if (!(flags & SWP_NOSIZE) && Find(hwnd)) {
    // A new size is a new surface: the frame with its menu bar and every
    // window inside are painted again, and all of it goes to the screen.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    k.frameDirty = true;
    AddChanged(k, Whole(hwnd));
  }
}

void Exposed(HWND hwnd, const RECT& rect) {
  if (!Find(hwnd)) return;
  RECT a = ShownArea(hwnd), r = rect;
  OffsetRect(&r, a.left, a.top);
  Changed(hwnd, r);
}

void CloseAsked(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || (w->style & WS_DISABLED)) return;
  PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

const uint32_t* SurfacePixels(HWND hwnd, int* width, int* height, ptrdiff_t* stride) {
  if (!Find(hwnd)) return nullptr;
  return TekumaBitmapPixels(WindowSurface(hwnd), width, height, stride);
}

}  // namespace present
