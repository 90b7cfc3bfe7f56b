// Statics: aligned text in the parent's colours, filled and framed
// rectangles, etched frames, bitmap and icon pictures, owner-drawn statics,
// and clicks reported with SS_NOTIFY.
#include "platform/user/ctlcommon.h"

namespace userimpl {

namespace {

// Per-window state of a static. The picture handle is merely held: nothing here deletes it, and
// replacing it hands the former one back to the sender.
struct Static : ControlState {
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

Static* ST(HWND h) { return StateOf<Static>(h); }
// The type is a number in the low style bits, not a set of flags, so it is compared with == once
// the mask has removed bits such as SS_NOTIFY and SS_CENTERIMAGE.
UINT TypeOf(HWND h) { return StyleOf(h) & SS_TYPEMASK; }

#ifndef SS_ETCHEDHORZ
#define SS_ETCHEDHORZ 0x00000010u
#define SS_ETCHEDVERT 0x00000011u
#endif

// Draws the whole client area according to the type. The sunken edge comes last, because the fills
// before it would cover it.
void PaintStatic(HWND h, Static* st) {
  Paint p(h);
  if (!p.dc) return;
  UINT t = TypeOf(h);
  DWORD s = StyleOf(h);
  bool enabled = IsWindowEnabled(h) != FALSE;
  RECT r = p.client;
  // The brush lives for one call, so repeated painting does not pile up GDI objects.
  auto frame = [&](COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(p.dc, &r, b);
    DeleteObject(b);
  };
  switch (t) {
    case SS_BLACKRECT: FillSolid(p.dc, r, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillSolid(p.dc, r, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillSolid(p.dc, r, GetSysColor(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: frame(GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: frame(GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: frame(GetSysColor(COLOR_WINDOW)); break;
    // The inner rectangle is one pixel short at the right and bottom, so the light copy moved by
    // (1,1) still ends at the client edge. For 100 by 50 the dark frame is (0,0,99,49) and the
    // light one (1,1,100,50). Dark is drawn second and wins where they cross.
    case SS_ETCHEDFRAME: {
      RECT in = r;
      in.right -= 1;
      in.bottom -= 1;
      HBRUSH d = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW)), l = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
      RECT out = in;
      OffsetRect(&out, 1, 1);
      FrameRect(p.dc, &out, l);
      FrameRect(p.dc, &in, d);
      DeleteObject(d);
      DeleteObject(l);
      break;
    }
    case SS_ETCHEDHORZ:
      HLine(p.dc, r.left, r.right, r.top, GetSysColor(COLOR_BTNSHADOW));
      HLine(p.dc, r.left, r.right, r.top + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
      break;
    case SS_ETCHEDVERT:
      VLine(p.dc, r.left, r.top, r.bottom, GetSysColor(COLOR_BTNSHADOW));
      VLine(p.dc, r.left + 1, r.top, r.bottom, GetSysColor(COLOR_BTNHIGHLIGHT));
      break;
    // The message is sent, not posted: di is on the stack and the DC lasts just for this paint.
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT di{ODT_STATIC, static_cast<UINT>(GetDlgCtrlID(h)), 0, ODA_DRAWENTIRE, 0, h, p.dc, r, 0};
      if (!enabled) di.itemState |= ODS_DISABLED;
      if (HWND target = NotifyTarget(h)) SendMessageA(target, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
      break;
    }
    case SS_BITMAP:
    case SS_ICON: {
      HBRUSH bg = ControlBrush(h, p.dc, WM_CTLCOLORSTATIC);
      FillRect(p.dc, &r, bg);
      BITMAP bm{};
      if (st->image && st->imageType == IMAGE_BITMAP && GetObjectA(st->image, sizeof bm, &bm)) {
        HDC mem = CreateCompatibleDC(p.dc);
        if (mem) {
          HGDIOBJ old = SelectObject(mem, st->image);
          // A bitmap larger than the client area gets a negative offset and loses the same amount
          // on both sides: 120 wide in 100 starts at -10.
          int x = (s & SS_CENTERIMAGE) ? (r.right - bm.bmWidth) / 2 : 0;
          int y = (s & SS_CENTERIMAGE) ? (r.bottom - bm.bmHeight) / 2 : 0;
          BitBlt(p.dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
          // The bitmap has to leave the memory DC before that is deleted, since a bitmap can be
          // selected into one DC at a time.
          SelectObject(mem, old);
          DeleteDC(mem);
        }
      }
      break;
    }
    default: {
      HBRUSH bg = ControlBrush(h, p.dc, WM_CTLCOLORSTATIC);
      // Read after ControlBrush, so that a text colour set on the DC during WM_CTLCOLORSTATIC is
      // the one used.
      COLORREF fg = GetTextColor(p.dc);
      FillRect(p.dc, &r, bg);
      UINT f = DT_EXPANDTABS;
      if (t == SS_CENTER)
        f |= DT_CENTER | DT_WORDBREAK;
      else if (t == SS_RIGHT)
        f |= DT_RIGHT | DT_WORDBREAK;
      else if (t == SS_LEFT)
        f |= DT_LEFT | DT_WORDBREAK;
      if (s & SS_NOPREFIX) f |= DT_NOPREFIX;
      // DrawText centres vertically for single lines alone, so wrapping is given up here.
      if (s & SS_CENTERIMAGE) f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
      std::string text = RawText(h);
      Text(p.dc, text.c_str(), r, f, enabled ? fg : GetSysColor(COLOR_GRAYTEXT));
      break;
    }
  }
  if (s & SS_SUNKEN) Edge(p.dc, p.client, false, false);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Static* st = ST(h);
  if (!st) return 0;
  switch (msg) {
    case WM_CREATE: {
      // An icon static names its icon in its text.
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      if (TypeOf(h) == SS_ICON && cs && cs->lpszName && *cs->lpszName) {
        st->image = LoadIconA(cs->hInstance, cs->lpszName);
        st->imageType = IMAGE_ICON;
      }
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    // HTTRANSPARENT passes the mouse to the window beneath, so the click cases below depend on
    // SS_NOTIFY.
    case WM_NCHITTEST: return (StyleOf(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case STM_SETICON:
    // STM_SETICON carries the handle in wParam; STM_SETIMAGE carries the type there and the handle
    // in lParam.
    case STM_SETIMAGE: {
      HANDLE old = st->image;
      st->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? static_cast<LPARAM>(wp) : lp);
      st->imageType = msg == STM_SETICON ? IMAGE_ICON : static_cast<UINT>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(st->image);
    case STM_GETIMAGE: return static_cast<UINT>(wp) == st->imageType ? reinterpret_cast<LRESULT>(st->image) : 0;
    case WM_SETTEXT: {
      // The new text must be stored before the repaint, which reads it back from the window.
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintStatic(h, st); return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      if (StyleOf(h) & SS_NOTIFY) NotifyParent(h, wp ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_LBUTTONUP:
      if (StyleOf(h) & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (StyleOf(h) & SS_NOTIFY) NotifyParent(h, STN_DBLCLK);
      return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace userimpl
