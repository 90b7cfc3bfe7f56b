// Focus, activation, mouse capture, cursors, icons, the key state and the
// system metrics of the headless screen.
#include <map>

#include "platform/gdi/gdifuncs.h"
#include "platform/user/icons.h"
#include "platform/user/remote.h"
#include "platform/user/internal.h"
#include "platform/user/presenter.h"
#include "platform/user/beeps.h"

using namespace userimpl;

namespace {

// One state for the whole process. The functions below hold references to it across SendMessageA,
// so a field may have changed when the call returns.
struct InputState {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HCURSOR cursor = nullptr;
  int cursorShow = 0;
  // The middle of a 1920 x 1080 screen.
  POINT cursorPos{960, 540};
  RECT clip{0, 0, 0, 0};
  bool clipped = false;
  std::map<uintptr_t, HCURSOR> systemCursors;  // by resource id
  std::map<uintptr_t, HICON> systemIcons;
  BYTE keys[256] = {};
  int keyChars[256];  // by scan code: what the screen's keyboard made (-2 untold)
  InputState() {
    for (int& c : keyChars) c = -2;
  }
};

InputState& I() {
  static InputState* s = new InputState;
  return *s;
}

// LoadCursorA refuses the numbers between these ranges.
bool IsSystemCursorId(uintptr_t id) {
  return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32646) || id == 32648 || id == 32650 || id == 32651;
}

}  // namespace

namespace userimpl {

// A reference, so callers can also write the state. The mask keeps the index in the table: 0x141
// reaches the entry 0x41.
BYTE& KeyState(int vk) { return I().keys[vk & 0xFF]; }

// Values under -1 become -1, so a stored character can never be mistaken for -2, which means that
// nothing was told. Scan codes outside 1 to 255 are ignored.
void SetKeyChar(int scan, int ch) {
  if (scan > 0 && scan < 256) I().keyChars[scan] = ch < -1 ? -1 : ch;
}

int KeyCharOf(int scan) { return scan > 0 && scan < 256 ? I().keyChars[scan] : -2; }

// Takes capture, focus and activation, in this order, away from a window and, for the first two,
// from its descendants. The window should still be findable, since its parent and owner decide who
// comes next: a child passes the focus to its parent, a top-level window to nobody.
void ForgetFocus(HWND hwnd) {
  InputState& s = I();
  if (s.capture == hwnd || IsChild(hwnd, s.capture)) ReleaseCapture();
  if (s.focus == hwnd || IsChild(hwnd, s.focus)) {
    Window* w = Find(hwnd);
    HWND parent = (w && (w->style & WS_CHILD)) ? w->parent : nullptr;
    SetFocus(parent);
    // SetFocus can refuse the parent, for instance a disabled one, and a message handler can bring
    // the focus back. The field is then cleared without further messages.
    if (I().focus == hwnd || IsChild(hwnd, I().focus)) I().focus = nullptr;
  }
  if (s.active == hwnd) {
    Window* w = Find(hwnd);
    HWND next = nullptr;
    // The owner comes first if it is visible and enabled.
    if (w)
      if (Window* o = Find(w->owner))
        if ((o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) next = o->handle;
    // Otherwise the first visible and enabled window in TopLevel's order takes over, passing by
    // any that is being destroyed. When there is none, null is activated, which also clears the
    // focus.
    if (!next)
      for (HWND t : TopLevel()) {
        Window* tw = Find(t);
        if (t != hwnd && tw && !tw->destroying && (tw->style & WS_VISIBLE) && !(tw->style & WS_DISABLED)) {
          next = t;
          break;
        }
      }
    SetActiveWindow(next);
    // A handler may have activated the window again; it must not stay active.
    if (I().active == hwnd) I().active = nullptr;
  }
}

}  // namespace userimpl

// Searches the handles LoadCursorA has given out so far; a null cursor is 0.
int present::SystemCursorId(HCURSOR cursor) {
  if (!cursor) return 0;
  for (auto& c : I().systemCursors)
    if (c.second == cursor) return static_cast<int>(c.first);
  return 32512;  // a cursor of a module's resources shows as the arrow
}

// ---- Focus and activation ------------------------------------------------

HWND GetFocus() { return I().focus; }
HWND GetActiveWindow() { return I().active; }
// The foreground window is the active window here; no separate one is kept.
HWND GetForegroundWindow() { return I().active; }
BOOL SetForegroundWindow(HWND hwnd) {
  if (remote::IsRemote(hwnd)) return TRUE;  // another process's window comes forward on its own screen
  return Find(hwnd) ? (SetActiveWindow(GetAncestor(hwnd, GA_ROOT)), TRUE) : FALSE;
}

// Deactivates the old window, then activates the root of the new one. Every message may run code
// that destroys either window, so both are looked up again after sending.
HWND SetActiveWindow(HWND hwnd) {
  InputState& s = I();
  HWND old = s.active;
  if (hwnd && !Find(hwnd)) return nullptr;
  // A child cannot be active itself; its top-level window is activated for it.
  if (hwnd) hwnd = GetAncestor(hwnd, GA_ROOT);
  if (hwnd == old) return old;
  if (Window* ow = Find(old)) {
    (void)ow;
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(hwnd));
  }
  // The old window's handlers may have destroyed the new one. Then no window is active.
  if (hwnd && !Find(hwnd)) hwnd = nullptr;
  // Set before the activation messages, so that a SetFocus from their handlers finds its root
  // already active and does not come back here.
  s.active = hwnd;
  if (!hwnd) {
    // Without an active window there is no focus either.
    if (s.focus) SetFocus(nullptr);
    return old;
  }
  // The activated window comes to the top of the Z order.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd)),
               reinterpret_cast<LPARAM>(Find(old) ? old : nullptr));
  // Whatever the window did with WM_ACTIVATE, the focus may not stay in another window.
  if (s.focus && s.active == hwnd && s.focus != hwnd && !IsChild(hwnd, s.focus)) SetFocus(nullptr);
  // The old handle is returned only if its window survived the messages.
  return Find(old) ? old : nullptr;
}

// Activates the window's root if needed, then moves the focus with WM_KILLFOCUS before
// WM_SETFOCUS. Null takes the focus away from every window. A null result can mean a refusal or
// that no window had the focus before.
HWND SetFocus(HWND hwnd) {
  InputState& s = I();
  HWND old = s.focus;
  if (hwnd) {
    // The walk up the parents refuses a disabled window at any level, but a minimised one only
    // above the window itself: a minimised window may hold the focus, its children may not.
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    // A window inside a minimised or disabled ancestor cannot take the focus.
    for (Window* a = w; a; a = (a->style & WS_CHILD) ? Find(a->parent) : nullptr)
      if ((a != w && (a->style & WS_MINIMIZE)) || (a->style & WS_DISABLED)) return nullptr;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (root != s.active) {
      SetActiveWindow(root);
      if (!Find(hwnd)) return nullptr;
      // The activation messages may have moved the focus, so the window losing it is read afresh.
      old = s.focus;
    }
  }
  // Also reached when a handler has already focused this window during activation; no second pair
  // of messages is sent.
  if (old == hwnd) return old;
  // Sent while the focus field still names the old window, so GetFocus in its handler returns that
  // window.
  if (old && Find(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && !Find(hwnd)) return nullptr;
  s.focus = hwnd;
  if (hwnd) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Find(old) ? old : nullptr), 0);
  return Find(old) ? old : nullptr;
}

// ---- Capture -------------------------------------------------------------

HWND GetCapture() { return I().capture; }

// The presenter learns the top-level window, not the child that asked. The window losing the
// capture is told who got it; capturing again with the same window sends nothing.
HWND SetCapture(HWND hwnd) {
  InputState& s = I();
  HWND old = s.capture;
  if (hwnd && !Find(hwnd)) return nullptr;
  s.capture = hwnd;
  if (hwnd != old) present::Current().Capture(hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr);
  if (old && old != hwnd && Find(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  InputState& s = I();
  HWND old = s.capture;
  // Cleared before the message, so GetCapture in the handler already returns null.
  s.capture = nullptr;
  if (old) present::Current().Capture(nullptr);
  if (old && Find(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

// ---- Cursors and icons ---------------------------------------------------

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  // A number without a module names a system cursor. Its handle is made at the first request and
  // kept, so the same number always gives the same handle, which SystemCursorId needs to find the
  // number again.
  if (!instance && IS_INTRESOURCE(name)) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (!IsSystemCursorId(id)) return nullptr;
    auto& m = I().systemCursors;
    auto it = m.find(id);
    if (it != m.end()) return it->second;
    HCURSOR c = reinterpret_cast<HCURSOR>(NewHandleValue());
    m.emplace(id, c);
    return c;
  }
  return userimpl::LoadResourceCursor(instance, name, false);
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (!instance && IS_INTRESOURCE(name)) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // Only these six numbers are system icons.
    if (id < 32512 || id > 32517) return nullptr;
    auto& m = I().systemIcons;
    auto it = m.find(id);
    if (it != m.end()) return it->second;
    HICON c = reinterpret_cast<HICON>(NewHandleValue());
    m.emplace(id, c);
    return c;
  }
  return userimpl::LoadResourceCursor(instance, name, true);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = I().cursor;
  I().cursor = cursor;
  return old;
}

HCURSOR GetCursor() { return I().cursor; }

// A running count without limits: hiding twice from 0 gives -2, and it takes two calls to get
// back.
int ShowCursor(BOOL show) { return show ? ++I().cursorShow : --I().cursorShow; }

// The position is held inside the screen or the clip rectangle, whose right and bottom edges lie
// outside: on a screen 1920 wide, x = 5000 becomes 1919, and with a clip from 100 to 200 it
// becomes 199.
BOOL SetCursorPos(int x, int y) {
  InputState& s = I();
  LONG maxX = GetSystemMetrics(SM_CXSCREEN) - 1, maxY = GetSystemMetrics(SM_CYSCREEN) - 1;
  LONG minX = 0, minY = 0;
  if (s.clipped) {
    minX = s.clip.left;
    minY = s.clip.top;
    maxX = s.clip.right - 1;
    maxY = s.clip.bottom - 1;
  }
  s.cursorPos = POINT{x < minX ? minX : (x > maxX ? maxX : x), y < minY ? minY : (y > maxY ? maxY : y)};
  return TRUE;
}

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  *pt = I().cursorPos;
  return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
  InputState& s = I();
  if (!rect) {
    s.clipped = false;
    return TRUE;
  }
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT r;
  // A rectangle wholly off the screen is refused and the earlier clip stays in force. Otherwise
  // only the part on the screen is kept, so it is never empty.
  if (!IntersectRect(&r, rect, &screen)) return FALSE;
  s.clip = r;
  s.clipped = true;
  // Setting the pointer to its own position pulls it into the new clip.
  SetCursorPos(s.cursorPos.x, s.cursorPos.y);
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return userimpl::DestroyResourceCursor(cursor); }
// Icons from files are tried first; a handle that is not among them goes on to the resource icons.
BOOL DestroyIcon(HICON icon) { return userimpl::DestroyFileIcon(icon) ? TRUE : userimpl::DestroyResourceCursor(icon); }

// ---- Keyboard state ------------------------------------------------------

SHORT GetKeyState(int vk) {
  BYTE b = KeyState(vk);
  // A pressed key sets the top bits, which makes the result negative; the lowest bit carries the
  // toggle. A state of 0x81 gives 0xFF81.
  SHORT r = static_cast<SHORT>((b & 0x80) ? 0xFF80 : 0);
  if (b & 0x01) r |= 1;
  return r;
}

// Reads the same table as GetKeyState and reports only whether the key is down, without the
// toggle.
SHORT GetAsyncKeyState(int vk) { return (KeyState(vk) & 0x80) ? static_cast<SHORT>(0x8000) : 0; }

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  for (int i = 0; i < 256; ++i) state[i] = I().keys[i];
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* state) {
  if (!state) return FALSE;
  for (int i = 0; i < 256; ++i) I().keys[i] = state[i];
  return TRUE;
}

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  // Only the character mapping (type 2) has a meaning without a keyboard.
  if (mapType == 2) {
    // The key codes of digits and capital letters equal their characters, so they pass through;
    // other keys except the space bar give 0.
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return code;
    if (code == VK_SPACE) return ' ';
  }
  return 0;
}

namespace {
int g_beeps = 0;
}  // namespace
// Makes no sound and only counts, for script::Beeps to report.
void MessageBeep(UINT) { ++g_beeps; }
int script::Beeps() { return g_beeps; }

// ---- Metrics -------------------------------------------------------------

// The screen of the drawing layer (1920 x 1080 headless, the X screen's when
// presented) at 96 dpi with the classic window metrics.
int GetSystemMetrics(int index) {
  // Asked on every call, so the answers follow the drawing layer's current size.
  SIZE screen = TekumaGetScreenSize();
  const int W = screen.cx, H = screen.cy;
  switch (index) {
    case SM_CXSCREEN: return W;
    case SM_CYSCREEN: return H;
    case SM_CXVSCROLL: return 16;
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 3;
    case SM_CYDLGFRAME: return 3;
    case SM_CYVTHUMB: return 16;
    case SM_CXHTHUMB: return 16;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return W;
    // The screen less one caption of 19: 1061 of 1080.
    case SM_CYFULLSCREEN: return H - 19;
    case SM_CYKANJIWINDOW: return 0;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL: return 16;
    case SM_CXHSCROLL: return 16;
    case SM_DEBUG: return 0;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 75;
    case SM_CYICONSPACING: return 75;
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_DBCSENABLED: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXEDGE: return 2;
    case SM_CYEDGE: return 2;
    case SM_CXSMICON: return 16;
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    case SM_CXMENUSIZE: return 18;
    case SM_CYMENUSIZE: return 18;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMAXTRACK: return W + 12;
    case SM_CYMAXTRACK: return H + 12;
    // The screen and a sizing frame of 4 on both sides: 1928 for 1920.
    case SM_CXMAXIMIZED: return W + 8;
    case SM_CYMAXIMIZED: return H + 8;
    case SM_CXDRAG: return 4;
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK: return 13;
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CXVIRTUALSCREEN: return W;
    case SM_CYVIRTUALSCREEN: return H;
    case SM_CMONITORS: return 1;
  }
  // An index not listed above answers 0.
  return 0;
}

UINT GetDoubleClickTime() { return 500; }
