#include "platform/user/updown.h"

#include <cstdio>

#include "platform/user/ctlcommon.h"

namespace userimpl {
namespace {

struct UpDown : ControlState {
  // As the control starts: upper 0, lower 100 (the up arrow steps down).
  int lower = 100;
  int upper = 0;
  int pos = 0;
  HWND buddy = nullptr;
  int pressed = 0;  // 1 the up (or right) arrow held, -1 the down (or left) one
};

UpDown* UD(HWND h) { return StateOf<UpDown>(h); }

bool Horizontal(HWND h) { return (StyleOf(h) & UDS_HORZ) != 0; }

int Clamp(const UpDown& u, int v) {
  const int lo = u.lower < u.upper ? u.lower : u.upper, hi = u.lower < u.upper ? u.upper : u.lower;
  return v < lo ? lo : v > hi ? hi : v;
}

void WriteBuddy(HWND h, const UpDown& u) {
  if (!(StyleOf(h) & UDS_SETBUDDYINT) || !u.buddy || !IsWindow(u.buddy)) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", u.pos);
  SetWindowTextA(u.buddy, text);
}

LRESULT SetPos(HWND h, UpDown& u, int v) {
  const int old = u.pos;
  u.pos = Clamp(u, v);
  WriteBuddy(h, u);
  return old;
}

// Which arrow lies under a client point: 1 the up (right) one, -1 the
// down (left) one.
int ArrowAt(HWND h, int x, int y) {
  RECT r{};
  GetClientRect(h, &r);
  if (Horizontal(h)) return x >= (r.right - r.left) / 2 ? 1 : -1;
  return y < (r.bottom - r.top) / 2 ? 1 : -1;
}

// One step of the arrow: the parent may refuse it; the position then moves
// towards the upper end for the up arrow.
void Step(HWND h, UpDown& u, int arrow) {
  const int delta = (u.upper >= u.lower ? 1 : -1) * arrow;
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = h;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(h));
  nm.hdr.code = static_cast<UINT>(UDN_DELTAPOS);
  nm.iPos = u.pos;
  nm.iDelta = delta;
  HWND parent = NotifyTarget(h);
  if (parent && SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0) return;
  if (!IsWindow(h)) return;
  long long next = static_cast<long long>(u.pos) + nm.iDelta;
  const int lo = u.lower < u.upper ? u.lower : u.upper, hi = u.lower < u.upper ? u.upper : u.lower;
  if (StyleOf(h) & UDS_WRAP) {
    if (next > hi) next = lo;
    if (next < lo) next = hi;
  }
  SetPos(h, u, static_cast<int>(next < lo ? lo : next > hi ? hi : next));
  if (parent) {
    const UINT msg = Horizontal(h) ? WM_HSCROLL : WM_VSCROLL;
    SendMessageA(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(u.pos)), reinterpret_cast<LPARAM>(h));
    SendMessageA(parent, msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(u.pos)), reinterpret_cast<LPARAM>(h));
  }
}

void Triangle(HDC dc, const RECT& r, bool horizontal, int arrow, COLORREF c) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int half = ((horizontal ? r.bottom - r.top : r.right - r.left) - 4) / 3;
  if (half < 1) half = 1;
  POINT p[3];
  if (!horizontal) {
    const int tip = arrow > 0 ? cy - half / 2 - 1 : cy + half / 2 + 1, base = arrow > 0 ? tip + half : tip - half;
    p[0] = POINT{cx, tip};
    p[1] = POINT{cx - half, base};
    p[2] = POINT{cx + half, base};
  } else {
    const int tip = arrow > 0 ? cx + half / 2 + 1 : cx - half / 2 - 1, base = arrow > 0 ? tip - half : tip + half;
    p[0] = POINT{tip, cy};
    p[1] = POINT{base, cy - half};
    p[2] = POINT{base, cy + half};
  }
  HBRUSH b = CreateSolidBrush(c);
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, pen);
  Polygon(dc, p, 3);
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(b);
  DeleteObject(pen);
}

void PaintUpDown(HWND h, const UpDown& u) {
  Paint p(h);
  if (!p.dc) return;
  const RECT& c = p.client;
  const bool horizontal = Horizontal(h), enabled = IsWindowEnabled(h);
  FillSolid(p.dc, c, GetSysColor(COLOR_BTNFACE));
  RECT halves[2] = {c, c};  // [0] the up (right) arrow, [1] the down (left) one
  if (horizontal) {
    halves[0].left = halves[1].right = (c.left + c.right) / 2;
  } else {
    halves[0].bottom = halves[1].top = (c.top + c.bottom) / 2;
  }
  for (int i = 0; i < 2; ++i) {
    const int arrow = i == 0 ? 1 : -1;
    Edge(p.dc, halves[i], u.pressed != arrow, false);
    Triangle(p.dc, halves[i], horizontal, arrow, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  }
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  UpDown* u = UD(h);
  if (!u) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      // The window made just before it is its buddy.
      if (StyleOf(h) & UDS_AUTOBUDDY) u->buddy = GetWindow(h, GW_HWNDPREV);
      return 0;
    case UDM_SETRANGE:
      u->upper = static_cast<short>(LOWORD(lp));
      u->lower = static_cast<short>(HIWORD(lp));
      return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(u->upper), static_cast<WORD>(u->lower));
    case UDM_SETRANGE32:
      u->lower = static_cast<int>(wp);
      u->upper = static_cast<int>(lp);
      return 0;
    case UDM_GETRANGE32:
      if (wp) *reinterpret_cast<int*>(wp) = u->lower;
      if (lp) *reinterpret_cast<int*>(lp) = u->upper;
      return 0;
    case UDM_SETPOS: return SetPos(h, *u, static_cast<short>(LOWORD(lp)));
    case UDM_SETPOS32: return SetPos(h, *u, static_cast<int>(lp));
    case UDM_GETPOS: return MAKELONG(static_cast<WORD>(u->pos), 0);
    case UDM_GETPOS32:
      if (lp) *reinterpret_cast<BOOL*>(lp) = FALSE;
      return u->pos;
    case UDM_SETBUDDY: {
      HWND old = u->buddy;
      u->buddy = reinterpret_cast<HWND>(wp);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(u->buddy);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(h)) return 0;
      u->pressed = ArrowAt(h, static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
      SetCapture(h);
      InvalidateRect(h, nullptr, FALSE);
      Step(h, *u, u->pressed);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (u->pressed) {
        u->pressed = 0;
        if (msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, FALSE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintUpDown(h, *u); return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace userimpl
