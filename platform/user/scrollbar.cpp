// The scroll-bar control: a range, a page, a position and the arrows'
// enabling, driven by SBM_ messages and by the mouse and keys, which become
// WM_HSCROLL / WM_VSCROLL requests to the parent. The bar does not move
// itself: the parent answers a request by setting the position.
#include <algorithm>

#include "platform/user/ctlcommon.h"

namespace userimpl {

namespace {

// pressed is the part the button went down on, kNowhere between presses. A thumb drag also keeps
// tracking, trackPos and grab in s.
struct ScrollBar : ControlState {
  ScrollData s;
  int pressed = kNowhere;
  bool focused = false;
  ScrollBar() { s.max = 0; }  // a control starts with an empty range
};

ScrollBar* SB(HWND h) { return StateOf<ScrollBar>(h); }
bool Vertical(HWND h) { return (StyleOf(h) & SBS_VERT) != 0; }
bool SizeBox(HWND h) { return (StyleOf(h) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }

// The parent handles the request before this returns and may destroy the bar meanwhile, so callers
// test IsWindow(h) before using the window again.
void Request(HWND h, int code, int pos = 0) {
  HWND parent = NotifyTarget(h);
  if (!parent) return;
  SendMessageA(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(h));
}

RECT Bar(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return r;
}

void Changed(HWND h, BOOL redraw) {
  if (redraw) InvalidateRect(h, nullptr, FALSE);
}

}  // namespace

LRESULT CALLBACK ScrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ScrollBar* sb = SB(h);
  if (!sb) return 0;
  ScrollData& s = sb->s;
  switch (msg) {
    case SBM_SETPOS: {
      // Read before the new value is applied, because the answer is the previous position.
      int old = s.pos;
      SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(wp), 0};
      ApplyScrollInfo(s, si);
      Changed(h, static_cast<BOOL>(lp));
      return old;
    }
    case SBM_GETPOS: return s.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = s.pos;
      SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wp), static_cast<int>(lp), 0, 0, 0};
      ApplyScrollInfo(s, si);
      Changed(h, msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      // Either pointer may be null, and that bound is then skipped.
      if (auto* lo = reinterpret_cast<LPINT>(wp)) *lo = s.min;
      if (auto* hi = reinterpret_cast<LPINT>(lp)) *hi = s.max;
      return 0;
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
      if (!si) return s.pos;
      int pos = ApplyScrollInfo(s, *si);
      Changed(h, static_cast<BOOL>(wp));
      return pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lp);
      if (!si) return FALSE;
      ReadScrollInfo(s, *si);
      return TRUE;
    }
    case SBM_ENABLE_ARROWS: {
      // Bits other than the two arrow flags are dropped. An unchanged state answers FALSE and
      // causes no repaint.
      UINT arrows = static_cast<UINT>(wp) & ESB_DISABLE_BOTH;
      if (arrows == s.arrows) return FALSE;
      s.arrows = arrows;
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Claims the erase as done, since WM_PAINT draws the bar itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(h);
      if (!p.dc) return 0;
      if (SizeBox(h))
        FillSolid(p.dc, p.client, GetSysColor(COLOR_BTNFACE));
      else
        PaintScrollBar(p.dc, p.client, Vertical(h), s, IsWindowEnabled(h) != FALSE);
      if (sb->focused && !SizeBox(h)) {
        RECT t = ScrollThumbRect(p.client, Vertical(h), s);
        InflateRect(&t, -2, -2);
        FocusRect(p.dc, t);
      }
      return 0;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, FALSE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      sb->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    // The second press of a double-click arrives as its own message; treating it as a press lets
    // quick clicks on an arrow each scroll.
    case WM_LBUTTONDBLCLK: {
      if (SizeBox(h)) return 0;
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT r = Bar(h);
      int part = ScrollHit(r, Vertical(h), s, p);
      if (part == kNowhere || s.max <= s.min) return 0;
      // SetFocus runs other windows' handlers, which may destroy this bar. Hence the IsWindow test
      // and the fresh sb; from here on the state is reached through sb, not through the reference
      // s taken earlier.
      if ((StyleOf(h) & WS_TABSTOP) && GetFocus() != h) {
        SetFocus(h);
        if (!IsWindow(h)) return 0;
        sb = SB(h);
      }
      // Recorded even for a disabled arrow, so its release still sends SB_ENDSCROLL. Both this and
      // the capture are in place before a request lets the parent run.
      sb->pressed = part;
      SetCapture(h);
      switch (part) {
        case kArrowUp:
          if (!(sb->s.arrows & ESB_DISABLE_LTUP)) Request(h, SB_LINEUP);
          break;
        case kArrowDown:
          if (!(sb->s.arrows & ESB_DISABLE_RTDN)) Request(h, SB_LINEDOWN);
          break;
        case kPageUp: Request(h, SB_PAGEUP); break;
        case kPageDown: Request(h, SB_PAGEDOWN); break;
        case kThumb: {
          RECT t = ScrollThumbRect(r, Vertical(h), sb->s);
          sb->s.tracking = true;
          sb->s.trackPos = sb->s.pos;
          // The pointer's distance from the thumb's leading edge, which keeps the thumb from
          // jumping to the pointer: a thumb at 40 pressed at 46 gives 6.
          sb->s.grab = Vertical(h) ? p.y - t.top : p.x - t.left;
          break;
        }
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!s.tracking) return 0;
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT r = Bar(h);
      // An arrow is as long as the bar is thick, but at most half the bar's length. In a vertical
      // bar 16 wide and 200 high it is 16, so with a grab of 6 a pointer at y 66 gives offset 66 -
      // 6 - 16 = 44 along the track.
      int arrow = std::min(Vertical(h) ? r.right - r.left : r.bottom - r.top, (Vertical(h) ? r.bottom : r.right) / 2);
      int offset = (Vertical(h) ? p.y : p.x) - s.grab - arrow;
      int pos = ScrollPosFromThumb(r, Vertical(h), s, offset);
      // Movement that stays within the same position sends no request.
      if (pos == s.trackPos) return 0;
      // Only trackPos follows the drag; s.pos waits for the parent to set it.
      s.trackPos = pos;
      InvalidateRect(h, nullptr, FALSE);
      Request(h, SB_THUMBTRACK, pos);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (sb->pressed == kNowhere) return 0;
      bool thumb = s.tracking;
      int pos = s.trackPos;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once: that case would
      // otherwise take this normal release for a lost drag. The values needed afterwards were
      // saved above.
      sb->pressed = kNowhere;
      s.tracking = false;
      if (GetCapture() == h) ReleaseCapture();
      if (thumb) Request(h, SB_THUMBPOSITION, pos);
      if (IsWindow(h)) Request(h, SB_ENDSCROLL);
      if (IsWindow(h)) InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (sb->pressed != kNowhere && s.tracking) {
        // The drag was taken away: the thumb goes back.
        s.tracking = false;
        InvalidateRect(h, nullptr, FALSE);
      }
      // With pressed cleared, a later button-up returns early, so a drag that lost its capture
      // sends neither SB_THUMBPOSITION nor SB_ENDSCROLL.
      sb->pressed = kNowhere;
      return 0;
    case WM_KEYDOWN: {
      // Starts at -1 because SB_LINEUP is 0 and must count as a real code.
      int code = -1;
      switch (wp) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
      }
      // Other keys end here with 0 and do not reach DefWindowProcA.
      if (code < 0) return 0;
      Request(h, code);
      // Each key press is a complete scroll, closed at once without waiting for the key to come
      // up.
      if (IsWindow(h)) Request(h, SB_ENDSCROLL);
      return 0;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace userimpl
