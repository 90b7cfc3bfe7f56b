// The built-in window classes that dialogs are made of and their
// registration, and the input helpers that stand for a
// person's mouse and keys.
#include <cstring>

#include "platform/user/dialog.h"
#include "platform/user/progress.h"
#include "platform/user/updown.h"
#include "platform/user/toolbar.h"
#include "platform/user/listview.h"
#include "platform/user/treeview.h"
#include "platform/user/internal.h"
#include "platform/user/ctlcommon.h"

using namespace userimpl;

namespace userimpl {

void RegisterControlClasses() {
  RegisterSystemClass("#32770", DefDlgProcA, DLGWINDOWEXTRA, CS_DBLCLKS | CS_SAVEBITS);
  // Dialogs are erased in the face colour (a system colour's index + 1).
  if (WndClass* dlg = FindClass("#32770", nullptr))
    if (!dlg->background) dlg->background = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  RegisterSystemClass("button", ButtonProc, 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  RegisterSystemClass("static", StaticProc, 0, CS_DBLCLKS);
  RegisterSystemClass("edit", EditProc, 0, CS_DBLCLKS);
  RegisterSystemClass("msctls_progress32", ProgressProc, 0, CS_DBLCLKS);
  RegisterSystemClass(UPDOWN_CLASSA, UpDownProc, 0, CS_DBLCLKS);
  RegisterSystemClass("listbox", ListBoxProc, 0, CS_DBLCLKS);
  RegisterSystemClass("combobox", ComboBoxProc, 0, CS_DBLCLKS);
  RegisterSystemClass("ComboLBox", ComboListProc, 0, CS_DBLCLKS | CS_SAVEBITS);
  RegisterSystemClass("scrollbar", ScrollBarProc, 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  RegisterSystemClass(WC_TABCONTROLA, TabControlProc, 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  RegisterSystemClass(WC_TREEVIEWA, TreeViewProc, 0, CS_DBLCLKS);
  RegisterSystemClass(WC_LISTVIEWA, ListViewProc, 0, CS_DBLCLKS);
  RegisterSystemClass(TOOLBARCLASSNAMEA, ToolbarProc, 0, CS_DBLCLKS);
  RegisterSystemClass(TOOLTIPS_CLASSA, ToolTipProc, 0, CS_SAVEBITS);
  RegisterSystemClass(STATUSCLASSNAMEA, StatusBarProc, 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace userimpl

// ---- Input as a person gives it -------------------------------------------------

namespace {

// Runs what the input queued, through the dialog manager of a dialog, as a
// message loop would.
void Pump() {
  MSG m;
  for (int guard = 0; guard < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    HWND root = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
    Window* rw = Find(root);
    if (rw && rw->isDialog) {
      if (CallMsgFilterA(&m, MSGF_DIALOGBOX)) continue;
      if (IsDialogMessageA(root, &m)) continue;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

WPARAM MouseKeys(bool left) {
  WPARAM k = left ? MK_LBUTTON : 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) k |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) & 0x8000) k |= MK_CONTROL;
  return k;
}

BOOL Mouse(UINT msg, POINT screen) {
  if (!userimpl::PostMouse(msg, screen, 0, false)) return FALSE;
  Pump();
  return TRUE;
}

BOOL MouseAt(HWND hwnd, UINT msg, int x, int y) {
  if (!IsWindow(hwnd)) return FALSE;
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return Mouse(msg, p);
}

void PostKey(UINT msg, int vk) {
  HWND to = GetFocus();
  if (!to) to = GetActiveWindow();
  if (to) PostMessageA(to, msg, static_cast<WPARAM>(vk), msg == WM_KEYUP ? static_cast<LPARAM>(0xC0000001u) : 1);
  Pump();
}

}  // namespace

namespace userimpl {

namespace {
// The window whose client area took the last move the screen reported.
HWND g_pointerOver = nullptr;
}  // namespace

void PointerOver(HWND now, HWND leftRoot) {
  HWND was = g_pointerOver;
  if (was == now) return;
  if (leftRoot && was && GetAncestor(was, GA_ROOT) != leftRoot) return;
  g_pointerOver = now;
  if (was && IsWindow(was)) PostMessageA(was, WM_MOUSELEAVE, 0, 0);
}

BOOL PostMouse(UINT msg, POINT screen, int wheel, bool fromScreen, HWND root) {
  SetCursorPos(screen.x, screen.y);
  HWND target = GetCapture();
  if (msg == WM_MOUSEWHEEL && fromScreen && !target) {
    // The wheel turns what lies under the pointer, whatever has the focus.
    HWND under = root ? WindowFromPointIn(root, screen) : WindowFromPoint(screen);
    if (!under || !IsWindowEnabled(GetAncestor(under, GA_ROOT))) return FALSE;
    WPARAM k = MouseKeys(false) | (static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(wheel))) << 16);
    PostMessageA(under, WM_MOUSEWHEEL, k, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    return TRUE;
  }
  bool down = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK ||
              msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK;
  if (!target) {
    target = root ? WindowFromPointIn(root, screen) : WindowFromPoint(screen);
    if (!target) return FALSE;
    LRESULT hit = HTCLIENT;
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || fromScreen)
      hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    // A window that lets the mouse through (a plain static, such as the
    // grey frame drawn round a field) leaves it to what lies under it: a
    // sibling stacked below it there, else its parent.
    while (fromScreen && hit == HTTRANSPARENT && (GetWindowLongA(target, GWL_STYLE) & WS_CHILD)) {
      target = WindowBeneath(target, screen);
      hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }
    if (!IsWindow(target)) return FALSE;
    if (fromScreen && down) {
      HWND root = GetAncestor(target, GA_ROOT);
      if (!IsWindowEnabled(root)) return FALSE;
      char cls[16] = "";
      GetClassNameA(root, cls, sizeof cls);
      // Menus and drop-down lists take the mouse without taking the activation.
      if (GetActiveWindow() != root && std::strcmp(cls, "#32768") != 0 && std::strcmp(cls, "ComboLBox") != 0)
        SetActiveWindow(root);
      if (!IsWindow(target)) return FALSE;
    }
    if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && (hit == HTVSCROLL || hit == HTHSCROLL)) {
      RECT wr;
      GetWindowRect(target, &wr);
      OwnBarMouseDown(target, hit == HTVSCROLL ? SB_VERT : SB_HORZ, POINT{screen.x - wr.left, screen.y - wr.top});
      return TRUE;
    }
    if (fromScreen && hit != HTCLIENT && hit != HTVSCROLL && hit != HTHSCROLL && msg != WM_MOUSEWHEEL) {
      // Outside the client area: the non-client message of the same button.
      if (msg == WM_MOUSEMOVE) PointerOver(nullptr);
      if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) {
        if (!IsWindowEnabled(target)) return FALSE;
        PostMessageA(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
                     MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
      }
      return TRUE;
    }
  }
  if (!IsWindowEnabled(target)) return FALSE;
  if (msg == WM_MOUSEWHEEL) {
    // The wheel goes to the focus, with the point in screen coordinates.
    HWND to = GetFocus() ? GetFocus() : target;
    WPARAM k = MouseKeys(false) | (static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(wheel))) << 16);
    PostMessageA(to, WM_MOUSEWHEEL, k, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    return TRUE;
  }
  // Moves while a window holds the capture leave nothing: the pointer is
  // the capture's until it lets go.
  if (fromScreen && msg == WM_MOUSEMOVE && !GetCapture()) PointerOver(target);
  POINT c = screen;
  ScreenToClient(target, &c);
  bool left = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
              ((fromScreen ? msg != WM_LBUTTONUP : msg == WM_MOUSEMOVE) && (GetKeyState(VK_LBUTTON) & 0x8000));
  WPARAM keys = MouseKeys(left);
  if (fromScreen) {
    if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK || (msg != WM_RBUTTONUP && (GetKeyState(VK_RBUTTON) & 0x8000)))
      keys |= MK_RBUTTON;
    if (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK || (msg != WM_MBUTTONUP && (GetKeyState(VK_MBUTTON) & 0x8000)))
      keys |= MK_MBUTTON;
  }
  PostMessageA(target, msg, keys, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
  return TRUE;
}

}  // namespace userimpl

namespace script {

BOOL MouseDown(HWND hwnd, int x, int y) { return MouseAt(hwnd, WM_LBUTTONDOWN, x, y); }
BOOL MouseMove(HWND hwnd, int x, int y) { return MouseAt(hwnd, WM_MOUSEMOVE, x, y); }
BOOL MouseUp(HWND hwnd, int x, int y) { return MouseAt(hwnd, WM_LBUTTONUP, x, y); }

BOOL Click(HWND hwnd, int x, int y) {
  if (!IsWindow(hwnd)) return FALSE;
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  if (!Mouse(WM_LBUTTONDOWN, p)) return FALSE;
  Mouse(WM_LBUTTONUP, p);
  return TRUE;
}

BOOL DoubleClick(HWND hwnd, int x, int y) {
  if (!IsWindow(hwnd)) return FALSE;
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  if (!Click(hwnd, x, y)) return FALSE;
  HWND target = GetCapture() ? GetCapture() : WindowFromPoint(p);
  bool dbl = target && (GetClassLongA(target, GCL_STYLE) & CS_DBLCLKS);
  Mouse(dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, p);
  Mouse(WM_LBUTTONUP, p);
  return TRUE;
}

BOOL Key(int vk, bool shift, bool control) {
  if (!GetFocus() && !GetActiveWindow()) return FALSE;
  if (shift) PostKey(WM_KEYDOWN, VK_SHIFT);
  if (control) PostKey(WM_KEYDOWN, VK_CONTROL);
  PostKey(WM_KEYDOWN, vk);
  PostKey(WM_KEYUP, vk);
  if (control) PostKey(WM_KEYUP, VK_CONTROL);
  if (shift) PostKey(WM_KEYUP, VK_SHIFT);
  return TRUE;
}

BOOL Type(const char* text) {
  HWND to = GetFocus();
  if (!to || !text) return FALSE;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    HWND now = GetFocus();
    if (!now) break;
    PostMessageA(now, WM_CHAR, *p, 1);
    Pump();
  }
  return TRUE;
}

}  // namespace script
