/*
 * Serves window controls with shared helpers: they report to the parent or owner, paint edges,
 * arrows and text, and run scroll bars. One measuring routine underlies the thumb's place, hit
 * testing and painting, so all three agree on where the parts lie. A window's own two bars keep
 * their state in an object hung on the window and made on first need. Setting a range or page
 * clamps the state, then shows or hides the bar, then repaints the frame. Public scroll calls for
 * SB_CTL go as messages to the control, which holds its own state.
 */
#include "platform/user/ctlcommon.h"

#include <algorithm>

namespace userimpl {

HWND NotifyTarget(HWND ctl) {
  Window* w = Find(ctl);
  if (!w) return nullptr;
  // A window without WS_CHILD, such as a popup list, reports to its owner. The result may be null,
  // so callers test it.
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

// The message is sent, not posted, so the parent's handler has run, and may have destroyed the
// control, by the time this returns. The code is cut to 16 bits: LBN_ERRSPACE (-2) arrives as
// 0xFFFE in the high word.
void NotifyParent(HWND ctl, int code) {
  HWND parent = NotifyTarget(ctl);
  if (parent)
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ctl), static_cast<WORD>(code)),
                 reinterpret_cast<LPARAM>(ctl));
}

// Reads the stored text directly, without sending WM_GETTEXT, so the window's own procedure has no
// say in the result.
std::string RawText(HWND h) {
  Window* w = Find(h);
  return w ? w->text : std::string();
}

HBRUSH ControlBrush(HWND ctl, HDC dc, UINT msg) {
  HWND parent = NotifyTarget(ctl);
  LRESULT r = 0;
  if (parent)
    r = SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
  else
    r = DefWindowProcA(ctl, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
  // A zero answer means that no brush was chosen, so the stock choice for this message fills in.
  if (!r) r = userimpl::ControlColor(dc, msg);
  return reinterpret_cast<HBRUSH>(r);
}

// Returns the font to put back later. Null means there is nothing to restore, either because the
// window has no font set or because the selection failed.
HGDIOBJ SelectWindowFont(HWND h, HDC dc) {
  HFONT f = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
  return f ? SelectObject(dc, f) : nullptr;
}

// Falls back to 12 when there is no DC, the metrics fail or the height is not positive, so callers
// can divide by the result.
int LineHeight(HWND h) {
  HDC dc = GetDC(h);
  if (!dc) return 12;
  HGDIOBJ old = SelectWindowFont(h, dc);
  TEXTMETRICA tm{};
  int height = GetTextMetricsA(dc, &tm) ? tm.tmHeight : 12;
  // The old font goes back while the DC is still held; after ReleaseDC the handle may no longer be
  // used.
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  return height > 0 ? height : 12;
}

// Pairs BeginPaint with the EndPaint in the destructor. The client rectangle is read even when dc
// is null, so users of the object must test dc before drawing.
Paint::Paint(HWND h) : hwnd(h) {
  dc = BeginPaint(h, &ps);
  GetClientRect(h, &client);
  if (dc) {
    oldFont = SelectWindowFont(h, dc);
    SetBkMode(dc, TRANSPARENT);
  }
}

Paint::~Paint() {
  // The font must be restored before EndPaint gives up the DC. The frame comes last, through a
  // window DC of its own, and is skipped if the window has gone meanwhile.
  if (dc && oldFont) SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
  PaintNonClient(hwnd);
}

void FillSolid(HDC dc, const RECT& r, COLORREF c) {
  // Empty or inverted rectangles draw nothing, so callers may pass computed ones, such as the
  // arrow box of a bar with no length, unchecked.
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// The end x1 is excluded: from 0 to 5 paints pixels 0 to 4 of row y. VLine treats y1 the same way.
void HLine(HDC dc, int x0, int x1, int y, COLORREF c) {
  if (x1 <= x0) return;
  RECT r{x0, y, x1, y + 1};
  FillSolid(dc, r, c);
}

void VLine(HDC dc, int x, int y0, int y1, COLORREF c) {
  if (y1 <= y0) return;
  RECT r{x, y0, x + 1, y1};
  FillSolid(dc, r, c);
}

// Takes the rectangle by value because the inner ring is drawn on a shrunken copy.
void Edge(HDC dc, RECT r, bool raised, bool doubled) {
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  COLORREF outerLight = raised ? GetSysColor(COLOR_3DLIGHT) : dark;
  COLORREF outerDark = raised ? GetSysColor(COLOR_3DDKSHADOW) : light;
  // For a sunken edge these are the colours already chosen; only a raised single edge changes, to
  // plain highlight and shadow.
  if (!doubled) {
    outerLight = raised ? light : dark;
    outerDark = raised ? dark : light;
  }
  // The light lines stop one pixel short, leaving the top right and bottom left corners to the
  // dark lines. In a 10 by 10 box the top line covers x 0 to 8 and the right one takes x 9.
  HLine(dc, r.left, r.right - 1, r.top, outerLight);
  VLine(dc, r.left, r.top, r.bottom - 1, outerLight);
  HLine(dc, r.left, r.right, r.bottom - 1, outerDark);
  VLine(dc, r.right - 1, r.top, r.bottom, outerDark);
  if (!doubled) return;
  InflateRect(&r, -1, -1);
  COLORREF innerLight = raised ? light : GetSysColor(COLOR_3DDKSHADOW);
  COLORREF innerDark = raised ? dark : GetSysColor(COLOR_3DLIGHT);
  HLine(dc, r.left, r.right - 1, r.top, innerLight);
  VLine(dc, r.left, r.top, r.bottom - 1, innerLight);
  HLine(dc, r.left, r.right, r.bottom - 1, innerDark);
  VLine(dc, r.right - 1, r.top, r.bottom, innerDark);
}

// Sets every second pixel to black rather than inverting it, so drawing the rectangle twice does
// not remove it; the area under it must be repainted.
void FocusRect(HDC dc, const RECT& r) {
  COLORREF c = RGB(0, 0, 0);
  for (int x = r.left; x < r.right; x += 2) {
    SetPixelV(dc, x, r.top, c);
    SetPixelV(dc, x, r.bottom - 1, c);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    SetPixelV(dc, r.left, y, c);
    SetPixelV(dc, r.right - 1, y, c);
  }
}

// Works on a copy of the rectangle, so a DT_CALCRECT result would not reach the caller. Text
// colour and background mode are put back afterwards.
void Text(HDC dc, const char* text, RECT r, UINT format, COLORREF fg) {
  if (!text || !*text) return;
  COLORREF old = SetTextColor(dc, fg);
  int mode = SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text, -1, &r, format);
  SetBkMode(dc, mode);
  SetTextColor(dc, old);
}

// The direction is 0 up, 1 down, 2 left, anything else right. Each step draws a line two pixels
// longer than the last: a 16 by 16 box gives size 4 and lines of 1, 3, 5 and 7 pixels.
void Arrow(HDC dc, const RECT& r, int dir, COLORREF c) {
  int w = r.right - r.left, h = r.bottom - r.top;
  int size = std::max(2, std::min(w, h) / 4);
  int cx = r.left + w / 2, cy = r.top + h / 2;
  for (int i = 0; i < size; ++i) {
    switch (dir) {
      case 0: HLine(dc, cx - i, cx + i + 1, cy - size / 2 + i, c); break;
      case 1: HLine(dc, cx - i, cx + i + 1, cy + size / 2 - i, c); break;
      case 2: VLine(dc, cx - size / 2 + i, cy - i, cy + i + 1, c); break;
      default: VLine(dc, cx + size / 2 - i, cy - i, cy + i + 1, c); break;
    }
  }
}

// ---- Scroll bars -------------------------------------------------------------

int ScrollMaxPos(const ScrollData& s) {
  // The last position is the one that shows the final page: range 0 to 99 with page 10 gives 90.
  // With no page it is the maximum itself.
  int span = s.page ? static_cast<int>(s.page) - 1 : 0;
  int m = s.max - span;
  return m < s.min ? s.min : m;
}

// Changes only the fields named in the mask, but clamps the whole state each time, so a new range
// or page can move the position too. Returns the position actually kept.
int ApplyScrollInfo(ScrollData& s, const SCROLLINFO& si) {
  if (si.fMask & SIF_RANGE) {
    s.min = si.nMin;
    // An inverted range collapses to its minimum.
    s.max = si.nMax < si.nMin ? si.nMin : si.nMax;
  }
  if (si.fMask & SIF_PAGE) s.page = si.nPage;
  if (si.fMask & SIF_POS) s.pos = si.nPos;
  // The page never exceeds the range, the position stays where a whole page fits.
  long long range = static_cast<long long>(s.max) - s.min + 1;
  // The page is capped before the position, because the highest position depends on it. The range
  // is counted in 64 bits since its length may not fit an int.
  if (static_cast<long long>(s.page) > range) s.page = static_cast<UINT>(range);
  if (s.pos < s.min) s.pos = s.min;
  if (s.pos > ScrollMaxPos(s)) s.pos = ScrollMaxPos(s);
  return s.pos;
}

void ReadScrollInfo(const ScrollData& s, SCROLLINFO& si) {
  if (si.fMask & SIF_RANGE) {
    si.nMin = s.min;
    si.nMax = s.max;
  }
  if (si.fMask & SIF_PAGE) si.nPage = s.page;
  if (si.fMask & SIF_POS) si.nPos = s.pos;
  // Outside a drag the track position is simply the current position.
  if (si.fMask & SIF_TRACKPOS) si.nTrackPos = s.tracking ? s.trackPos : s.pos;
}

namespace {

// Length of the bar between its arrows, the arrow size and the thumb length.
void Measure(const RECT& r, bool vertical, const ScrollData& s, int& arrow, int& shaft, int& thumb) {
  int len = vertical ? r.bottom - r.top : r.right - r.left;
  int thick = vertical ? r.right - r.left : r.bottom - r.top;
  // On a bar too short for two square arrows, they share the length and the shaft shrinks to 0 or
  // 1 pixel. A bar 100 long and 16 thick has arrows of 16 and a shaft of 68.
  arrow = std::min(thick, len / 2);
  shaft = len - 2 * arrow;
  long long range = static_cast<long long>(s.max) - s.min + 1;
  if (s.page && range > 0)
    thumb = static_cast<int>(static_cast<long long>(shaft) * s.page / range);
  else
    thumb = thick;
  // A page of 10 in 0 to 99 on a shaft of 68 gives 6 pixels, raised here to 8. The minimum itself
  // is held to the shaft.
  int minThumb = std::min(8, shaft);
  if (thumb < minThumb) thumb = minThumb;
  if (thumb > shaft) thumb = shaft;
}

}  // namespace

RECT ScrollThumbRect(const RECT& r, bool vertical, const ScrollData& s) {
  int arrow, shaft, thumb;
  Measure(r, vertical, s, arrow, shaft, thumb);
  int span = ScrollMaxPos(s) - s.min;
  int pos = s.tracking ? s.trackPos : s.pos;
  int free = shaft - thumb;
  // With shaft 68, thumb 8, page 10 and range 0 to 99, position 45 gives 60 * 45 / 90 = 30, so the
  // thumb starts at 16 + 30 = 46. The clamps below keep it on the shaft even if a tracked position
  // lies outside the range.
  int off = span > 0 ? static_cast<int>(static_cast<long long>(free) * (pos - s.min) / span) : 0;
  if (off < 0) off = 0;
  if (off > free) off = free;
  RECT t = r;
  if (vertical) {
    t.top = r.top + arrow + off;
    t.bottom = t.top + thumb;
  } else {
    t.left = r.left + arrow + off;
    t.right = t.left + thumb;
  }
  return t;
}

// The inverse of ScrollThumbRect. The offset counts from the start of the shaft, after the arrow,
// not from the edge of the bar: on that same bar offset 30 gives back position 45.
int ScrollPosFromThumb(const RECT& r, bool vertical, const ScrollData& s, int offset) {
  int arrow, shaft, thumb;
  Measure(r, vertical, s, arrow, shaft, thumb);
  int free = shaft - thumb;
  int span = ScrollMaxPos(s) - s.min;
  // A thumb that cannot move has only one position; leaving here also avoids dividing by zero
  // below.
  if (free <= 0 || span <= 0) return s.min;
  offset = std::max(0, std::min(free, offset));
  // Rounded to the nearest position.
  return s.min + static_cast<int>((static_cast<long long>(offset) * span * 2 + free) / (2LL * free));
}

int ScrollHit(const RECT& r, bool vertical, const ScrollData& s, POINT p) {
  if (!PtInRect(&r, p)) return kNowhere;
  int arrow, shaft, thumb;
  Measure(r, vertical, s, arrow, shaft, thumb);
  int at = vertical ? p.y - r.top : p.x - r.left;
  int len = vertical ? r.bottom - r.top : r.right - r.left;
  // Arrows are tested before the thumb. On a vertical bar 100 long with its thumb at 46 to 53, 0
  // to 15 is the upper arrow, 16 to 45 page up, 54 to 83 page down and 84 on the lower arrow.
  if (at < arrow) return kArrowUp;
  if (at >= len - arrow) return kArrowDown;
  RECT t = ScrollThumbRect(r, vertical, s);
  int t0 = vertical ? t.top - r.top : t.left - r.left, t1 = vertical ? t.bottom - r.top : t.right - r.left;
  if (at < t0) return kPageUp;
  if (at >= t1) return kPageDown;
  return kThumb;
}

void PaintScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollData& s, bool enabled) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  int arrow, shaft, thumb;
  Measure(r, vertical, s, arrow, shaft, thumb);
  FillSolid(dc, r, GetSysColor(COLOR_SCROLLBAR));
  RECT a1 = r, a2 = r;
  if (vertical) {
    a1.bottom = r.top + arrow;
    a2.top = r.bottom - arrow;
  } else {
    a1.right = r.left + arrow;
    a2.left = r.right - arrow;
  }
  // An inactive bar has grey arrows and no thumb. Disabling one arrow greys that one alone. A page
  // covering the whole range still counts as active, and its thumb fills the shaft.
  bool active = enabled && s.max > s.min && s.arrows != ESB_DISABLE_BOTH;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  COLORREF on = GetSysColor(COLOR_BTNTEXT), off = GetSysColor(COLOR_GRAYTEXT);
  FillSolid(dc, a1, face);
  Edge(dc, a1, true, true);
  Arrow(dc, a1, vertical ? 0 : 2, active && !(s.arrows & ESB_DISABLE_LTUP) ? on : off);
  FillSolid(dc, a2, face);
  Edge(dc, a2, true, true);
  Arrow(dc, a2, vertical ? 1 : 3, active && !(s.arrows & ESB_DISABLE_RTDN) ? on : off);
  if (active && shaft > 0) {
    RECT t = ScrollThumbRect(r, vertical, s);
    FillSolid(dc, t, face);
    Edge(dc, t, true, true);
  }
}

// ---- Own scroll bars of a window --------------------------------------------

namespace {

struct OwnBars : ControlState {
  // Indexed by SB_HORZ (0) and SB_VERT (1), so other bar values must be turned away before they
  // get here.
  ScrollData bar[2];
  OwnBars() { bar[0].max = bar[1].max = 100; }
};

// With make set, the result is null only for an unknown window, which is why callers that have
// checked the handle use it directly. The window owns the object.
OwnBars* Bars(HWND h, bool make) {
  Window* w = Find(h);
  if (!w) return nullptr;
  if (auto* b = dynamic_cast<OwnBars*>(w->ownScroll.get())) return b;
  if (!make) return nullptr;
  w->ownScroll.reset(new OwnBars);
  return static_cast<OwnBars*>(w->ownScroll.get());
}

DWORD BarStyle(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

void ShowBars(HWND h, int bar, bool show) {
  Window* w = Find(h);
  if (!w) return;
  DWORD mask = bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : BarStyle(bar);
  DWORD style = show ? (w->style | mask) : (w->style & ~mask);
  // Without a style change there is no frame to recompute, which spares repeated range updates a
  // needless layout.
  if (style == w->style) return;
  w->style = style;
  // The bars take their space from the client area, so the frame has to be worked out again when
  // one comes or goes.
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A bar with nothing to scroll goes away, unless it is to stay disabled.
void AfterChange(HWND h, int bar, bool disableNoScroll, BOOL redraw) {
  OwnBars* b = Bars(h, true);
  const ScrollData& s = b->bar[bar];
  // Range 0 to 99 with page 100 fits entirely, as 100 > 99; page 99 still leaves one step to
  // scroll.
  bool nothing = s.max <= s.min || static_cast<long long>(s.page) > static_cast<long long>(s.max) - s.min;
  if (nothing && !disableNoScroll)
    ShowBars(h, bar, false);
  else if (!nothing || disableNoScroll)
    ShowBars(h, bar, true);
  if (redraw) PaintNonClient(h);
}

}  // namespace

// The result is in window coordinates, just outside the client area, and empty when the window
// lacks the bar's style.
RECT OwnBarRect(HWND h, int bar) {
  Window* w = Find(h);
  RECT none{0, 0, 0, 0};
  if (!w || !(w->style & BarStyle(bar))) return none;
  RECT c = ClientInWindow(*w);
  if (bar == SB_VERT) return RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
  return RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

void PaintNonClient(HWND h) {
  Window* w = Find(h);
  if (!w || !(w->style & WS_VISIBLE)) return;
  // WS_CAPTION includes the WS_BORDER bit, so the full mask is compared to keep captioned windows
  // from being taken for bordered ones.
  bool border = (w->style & WS_BORDER) && (w->style & WS_CHILD) && (w->style & WS_CAPTION) != WS_CAPTION;
  bool edge = (w->exStyle & WS_EX_CLIENTEDGE) != 0;
  bool bars = (w->style & (WS_VSCROLL | WS_HSCROLL)) != 0;
  if (!border && !edge && !bars) return;
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  if (border) {
    HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(dc, &r, b);
    DeleteObject(b);
    // The sunken edge goes inside the border line.
    InflateRect(&r, -1, -1);
  }
  if (edge) Edge(dc, r, false, true);
  // A bar that exists only by its style has no state yet, so it is made here with the default
  // range.
  OwnBars* ob = Bars(h, true);
  bool enabled = !(w->style & WS_DISABLED);
  for (int bar : {SB_HORZ, SB_VERT}) {
    RECT br = OwnBarRect(h, bar);
    if (br.right > br.left) PaintScrollBar(dc, br, bar == SB_VERT, ob->bar[bar], enabled);
  }
  // The vertical bar ends at the client's bottom and the horizontal one at its right, which leaves
  // a square that neither paints.
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    RECT v = OwnBarRect(h, SB_VERT), hz = OwnBarRect(h, SB_HORZ);
    RECT corner{v.left, hz.top, v.right, hz.bottom};
    FillSolid(dc, corner, GetSysColor(COLOR_BTNFACE));
  }
  ReleaseDC(h, dc);
}

// The point is relative to the window's top left corner, as OwnBarRect is. The position is not
// changed here; that is left to the window's handler for the scroll message.
void OwnBarMouseDown(HWND h, int bar, POINT p) {
  OwnBars* b = Bars(h, true);
  RECT r = OwnBarRect(h, bar);
  ScrollData& s = b->bar[bar];
  UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  int part = ScrollHit(r, bar == SB_VERT, s, p);
  int code = -1;
  switch (part) {
    case kArrowUp: code = SB_LINEUP; break;
    case kArrowDown: code = SB_LINEDOWN; break;
    case kPageUp: code = SB_PAGEUP; break;
    case kPageDown: code = SB_PAGEDOWN; break;
    default: break;
  }
  if (code < 0) return;
  SendMessageA(h, msg, MAKEWPARAM(code, 0), 0);
  // The handler of the first message may have destroyed the window.
  if (IsWindow(h)) SendMessageA(h, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

}  // namespace userimpl

using namespace userimpl;

// ---- The scroll-bar functions --------------------------------------------------

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info || !IsWindow(hwnd)) return 0;
  if (bar == SB_CTL)
    return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  OwnBars* b = Bars(hwnd, true);
  int pos = ApplyScrollInfo(b->bar[bar], *info);
  // Only a new range or page can decide whether the bar shows, so SIF_DISABLENOSCROLL has no
  // effect without one of them. A new position alone just repaints.
  if (info->fMask & (SIF_RANGE | SIF_PAGE))
    AfterChange(hwnd, bar, (info->fMask & SIF_DISABLENOSCROLL) != 0, redraw);
  else if (redraw)
    PaintNonClient(hwnd);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  // Asking does not create state, so a window without the bar can be told apart and refused.
  OwnBars* b = Bars(hwnd, false);
  Window* w = Find(hwnd);
  // A window that never had the bar has nothing to tell.
  if (!b && !(w->style & BarStyle(bar))) return FALSE;
  if (!b) b = Bars(hwnd, true);
  ReadScrollInfo(b->bar[bar], *info);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL) return static_cast<int>(SendMessageA(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
  if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  OwnBars* b = Bars(hwnd, true);
  // Read before the update, because SetScrollInfo returns the new, clamped position while this
  // function answers with the former one.
  int old = b->bar[bar].pos;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

// Failure also gives 0, which cannot be told from a real position 0.
int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si)) return 0;
  return si.nPos;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) {
    SendMessageA(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
    return TRUE;
  }
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  // Goes the full way through SetScrollInfo, so equal limits hide the bar and the position is
  // clamped to the new range.
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  BOOL ok = GetScrollInfo(hwnd, bar, &si);
  // Either pointer may be null; on failure the ones given are set to 0.
  if (minPos) *minPos = ok ? si.nMin : 0;
  if (maxPos) *maxPos = ok ? si.nMax : 0;
  return ok;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  // The comma drops ShowWindow's result, which tells the earlier visibility, not success.
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  if (bar == SB_BOTH) {
    ShowBars(hwnd, SB_BOTH, show != FALSE);
    return TRUE;
  }
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  ShowBars(hwnd, bar, show != FALSE);
  return TRUE;
}

// The flags name the arrows to disable, so 0 enables both. For a window's own bars TRUE means that
// something changed; repeating the same call gives FALSE.
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  OwnBars* b = Bars(hwnd, true);
  bool changed = false;
  for (int i : {SB_HORZ, SB_VERT}) {
    if (bar != SB_BOTH && static_cast<int>(bar) != i) continue;
    changed |= b->bar[i].arrows != arrows;
    b->bar[i].arrows = arrows;
  }
  if (changed) PaintNonClient(hwnd);
  return changed ? TRUE : FALSE;
}

namespace userimpl {

// The result is not clamped: line up from row 0 gives -1 and SB_BOTTOM gives count, one past the
// last row. The caller must bring it into range.
int ScrolledRow(int row, WPARAM wp, int page, int count) {
  switch (LOWORD(wp)) {
    case SB_LINEUP: return row - 1;
    case SB_LINEDOWN: return row + 1;
    // A page step keeps one row in view, so a page of 10 moves 9 rows, yet a page of 1 still
    // moves.
    case SB_PAGEUP: return row - std::max(1, page - 1);
    case SB_PAGEDOWN: return row + std::max(1, page - 1);
    case SB_THUMBTRACK:
    // The thumb position travels in 16 bits, so dragging reaches row 65535 at most.
    case SB_THUMBPOSITION: return HIWORD(wp);
    case SB_TOP: return 0;
    case SB_BOTTOM: return count;
    default: return row;
  }
}

int ScrolledOffset(int x, WPARAM wp, int width) {
  const int page = std::max(1, width);
  switch (LOWORD(wp)) {
    case SB_LINELEFT: return x - 10;
    case SB_LINERIGHT: return x + 10;
    case SB_PAGELEFT: return x - page;
    case SB_PAGERIGHT: return x + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return HIWORD(wp);
    case SB_LEFT: return 0;
    // A value beyond any real width, for the caller to clamp to its own limit.
    case SB_RIGHT: return 1 << 30;
    default: return x;
  }
}

}  // namespace userimpl
