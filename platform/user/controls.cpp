// The built-in window classes that dialogs are made of and their
// registration, and the input helpers that stand for a
// person's mouse and keys.
#include "platform/user/dialog.h"
#include "platform/user/progress.h"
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
  RegisterSystemClass("listbox", ListBoxProc, 0, CS_DBLCLKS);
  RegisterSystemClass("combobox", ComboBoxProc, 0, CS_DBLCLKS);
  RegisterSystemClass("ComboLBox", ComboListProc, 0, CS_DBLCLKS | CS_SAVEBITS);
  RegisterSystemClass("scrollbar", ScrollBarProc, 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  RegisterSystemClass(WC_TABCONTROLA, TabControlProc, 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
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

// One mouse message at a screen point, to the capture or the window under it.
BOOL Mouse(UINT msg, POINT screen) {
  SetCursorPos(screen.x, screen.y);
  HWND target = GetCapture();
  if (!target) {
    target = WindowFromPoint(screen);
    if (!target) return FALSE;
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
      LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
      if (hit == HTVSCROLL || hit == HTHSCROLL) {
        RECT wr;
        GetWindowRect(target, &wr);
        OwnBarMouseDown(target, hit == HTVSCROLL ? SB_VERT : SB_HORZ, POINT{screen.x - wr.left, screen.y - wr.top});
        Pump();
        return TRUE;
      }
    }
  }
  if (!IsWindowEnabled(target)) return FALSE;
  POINT c = screen;
  ScreenToClient(target, &c);
  bool down = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || (msg == WM_MOUSEMOVE && (GetKeyState(VK_LBUTTON) & 0x8000));
  PostMessageA(target, msg, MouseKeys(down), MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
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
