// The tab control: items with a text, an image index and a parameter, one
// selected; a change by the user asks the parent first (TCN_SELCHANGING,
// which may refuse it) and reports it after (TCN_SELCHANGE), both through
// WM_NOTIFY. Tabs sit in rows along the top above the display area.
#include <algorithm>
#include <cstring>

#include "platform/base/sjis.h"
#include "platform/user/ctlcommon.h"

namespace userimpl {

namespace {

struct TabItem {
  std::string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

// State of one tab control. cur is -1 or a valid index. focusItem stays 0 when there are no tabs,
// and TCM_GETCURFOCUS turns that case into -1.
struct Tab : ControlState {
  std::vector<TabItem> items;
  int cur = -1;
  int focusItem = 0;
  bool focused = false;
  // Zero means not set; sizes are then measured from the font and the padding.
  int fixedW = 0, fixedH = 0;  // TCM_SETITEMSIZE
  int padX = 6, padY = 3;
  HANDLE images = nullptr;
  int first = 0;  // the first tab shown on a single row too short for all
};

Tab* TB(HWND h) { return StateOf<Tab>(h); }
int Count(const Tab* t) { return static_cast<int>(t->items.size()); }

int TabHeight(HWND h, const Tab* t) { return t->fixedH > 0 ? t->fixedH : LineHeight(h) + 2 * t->padY; }

// Measures with the window's own font. Without a DC it estimates six pixels a byte, so layout
// still gets a usable width. The former font goes back before the DC is released.
int TextWidth(HWND h, const std::string& s) {
  HDC dc = GetDC(h);
  if (!dc) return static_cast<int>(s.size()) * 6;
  HGDIOBJ old = SelectWindowFont(h, dc);
  SIZE sz{0, 0};
  GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &sz);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  return sz.cx;
}

// A fixed width needs both the style and a size. Otherwise, with padding 6, a text of 30 pixels
// gives 42, and an empty one gives the minimum of 20.
int WidthOf(HWND h, const Tab* t, const TabItem& it) {
  bool fixed = (StyleOf(h) & TCS_FIXEDWIDTH) && t->fixedW > 0;
  return fixed ? t->fixedW : std::max(TextWidth(h, it.text) + 2 * t->padX, 2 * t->padX + 8);
}

// A single row of tabs wider than the control gets a pair of arrow buttons
// at its right end that scroll the row a tab at a time; without them the
// tabs past the edge could not be reached with the mouse.
constexpr int kArrowW = 16;
// Adds up the widths from the same start as Layout but ignores the scroll position, so scrolling
// cannot change the answer. In a client 100 wide, three tabs of 40 reach 122, past 98, and scroll;
// two reach 82 and do not. Layout calls this function, so it must not call Layout.
bool Scrolls(HWND h, const Tab* t) {
  if (StyleOf(h) & (TCS_MULTILINE | TCS_BUTTONS)) return false;
  RECT c;
  GetClientRect(h, &c);
  int x = 2;
  for (const TabItem& it : t->items) x += WidthOf(h, t, it);
  return x > c.right - 2;
}
// The arrows' place (left arrow, right arrow), on the row of the tabs.
RECT ArrowsRect(HWND h, const Tab* t) {
  // Computed whether or not the row scrolls, so callers check Scrolls before using it. With a
  // width of 100 and a tab height of 18 it is (68,2,100,18).
  RECT c;
  GetClientRect(h, &c);
  return RECT{c.right - 2 * kArrowW, 2, c.right, 2 + TabHeight(h, t) - 2};
}

// The rectangles of the tabs, in rows from the top (multi-line wraps); a
// scrolled row begins with the first tab shown, those before it lie left of
// the control.
std::vector<RECT> Layout(HWND h, const Tab* t, int* rows = nullptr) {
  RECT c;
  GetClientRect(h, &c);
  int th = TabHeight(h, t);
  bool multi = (StyleOf(h) & TCS_MULTILINE) != 0;
  std::vector<RECT> out;
  int x = 2, row = 0;
  // Moves the start left by the widths of the hidden tabs. With tabs of 40 and first at 1, x
  // begins at -38, which puts tab 1 at 2.
  if (Scrolls(h, t))
    for (int i = 0; i < t->first && i < Count(t); ++i) x -= WidthOf(h, t, t->items[static_cast<size_t>(i)]);
  for (const TabItem& it : t->items) {
    int w = WidthOf(h, t, it);
    // The test x > 2 keeps a tab wider than the control on its row instead of leaving an empty row
    // before it. In a client 100 wide with tabs of 40, the third would end at 122, so it starts
    // row 1 at x = 2.
    if (multi && x > 2 && x + w > c.right - 2) {
      x = 2;
      ++row;
    }
    out.push_back(RECT{x, 2 + row * th, x + w, 2 + (row + 1) * th});
    x += w;
  }
  // No tabs still count as one row, so the display area keeps its place below the strip.
  if (rows) *rows = t->items.empty() ? 1 : row + 1;
  return out;
}

// Scrolls the row so that tab i shows whole left of the arrows (or first).
void ShowTab(HWND h, Tab* t, int i) {
  // When the row fits or the index is invalid, the scroll position goes back to the start.
  if (!Scrolls(h, t) || i < 0 || i >= Count(t)) {
    t->first = 0;
    return;
  }
  if (i < t->first) t->first = i;
  // Each step of the loop lays the row out again, since the positions depend on first. With a
  // limit of 68, tabs of 40 and i = 2, the right edge goes 122, 82, 42 and the loop stops. It also
  // ends at first == i, so a tab wider than the room cannot make it run on.
  const LONG limit = ArrowsRect(h, t).left;
  while (t->first < i && Layout(h, t)[static_cast<size_t>(i)].right > limit) ++t->first;
}

int RowsOf(HWND h, const Tab* t) {
  int rows = 1;
  Layout(h, t, &rows);
  return rows;
}

// The display area below the tabs, in client coordinates.
RECT DisplayArea(HWND h, const Tab* t, RECT r) {
  // The row count comes from the control's real client width, not from r. With one row 18 high,
  // (0,0,1000,1000) becomes (4,22,996,996) for tabs; in the button style just the top moves, also
  // to 22.
  if (StyleOf(h) & TCS_BUTTONS) {
    r.top += RowsOf(h, t) * TabHeight(h, t) + 4;
    return r;
  }
  r.top += RowsOf(h, t) * TabHeight(h, t) + 2;
  InflateRect(&r, -4, 0);
  r.top += 2;
  r.bottom -= 4;
  return r;
}

// Sends the notification and returns the parent's answer. Without a parent the answer is 0, which
// UserSelect takes as consent. The header is on the stack and valid only during the call.
LRESULT NotifyParentTab(HWND h, int code) {
  HWND parent = NotifyTarget(h);
  if (!parent) return 0;
  NMHDR nm{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), static_cast<UINT>(code)};
  return SendMessageA(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// A change the user asks for: the parent may refuse it.
void UserSelect(HWND h, int i) {
  Tab* t = TB(h);
  if (!t || i < 0 || i >= Count(t) || i == t->cur) return;
  if (NotifyParentTab(h, TCN_SELCHANGING)) return;
  // The parent's handler may have destroyed the control or removed tabs, so the window, the state
  // pointer and the index are checked anew before anything is changed.
  if (!IsWindow(h)) return;
  t = TB(h);
  if (i >= Count(t)) return;
  // The selection is stored before TCN_SELCHANGE goes out, so a parent that asks for TCM_GETCURSEL
  // in its handler gets the new tab. Nothing touches the state after that notification, because
  // its handler may destroy the window.
  t->cur = i;
  t->focusItem = i;
  ShowTab(h, t, i);
  InvalidateRect(h, nullptr, TRUE);
  NotifyParentTab(h, TCN_SELCHANGE);
}

// Copies just the fields named in the mask; insert and set share it. A null text leaves the old
// one.
void Store(TabItem& it, const TCITEMA& src) {
  if ((src.mask & TCIF_TEXT) && src.pszText) it.text = src.pszText;
  if (src.mask & TCIF_IMAGE) it.image = src.iImage;
  if (src.mask & TCIF_PARAM) it.param = src.lParam;
  // Bits outside the state mask keep their value: state 3 with mask 2 and new value 0 becomes 1.
  if (src.mask & TCIF_STATE) it.state = (it.state & ~src.dwStateMask) | (src.dwState & src.dwStateMask);
}

void PaintTabs(HWND h, Tab* t) {
  Paint p(h);
  if (!p.dc) return;
  FillSolid(p.dc, p.client, GetSysColor(COLOR_BTNFACE));
  std::vector<RECT> rects = Layout(h, t);
  bool buttons = (StyleOf(h) & TCS_BUTTONS) != 0;
  bool enabled = IsWindowEnabled(h) != FALSE;
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  COLORREF darker = GetSysColor(COLOR_3DDKSHADOW);
  if (!buttons) {
    // The display area's raised frame.
    RECT body = p.client;
    // The same height DisplayArea starts from, so the frame and the reported area stay together.
    // Change both or neither.
    body.top = RowsOf(h, t) * TabHeight(h, t) + 2;
    HLine(p.dc, body.left, body.right - 1, body.top, light);
    VLine(p.dc, body.left, body.top, body.bottom - 1, light);
    VLine(p.dc, body.right - 1, body.top, body.bottom, darker);
    VLine(p.dc, body.right - 2, body.top + 1, body.bottom - 1, dark);
    HLine(p.dc, body.left, body.right, body.bottom - 1, darker);
    HLine(p.dc, body.left + 1, body.right - 1, body.bottom - 2, dark);
  }
  const bool scrolls = Scrolls(h, t);
  const RECT arrows = ArrowsRect(h, t);
  // The clip that keeps tabs from painting over the arrows has to be undone before the arrows
  // themselves are drawn, hence the saved DC.
  const int saved = scrolls ? SaveDC(p.dc) : 0;
  if (scrolls) ExcludeClipRect(p.dc, arrows.left, 0, arrows.right, arrows.bottom + 2);
  for (int i = 0; i < Count(t); ++i) {
    RECT r = rects[i];
    if (r.right <= 0) continue;  // scrolled out on the left
    bool sel = i == t->cur;
    if (buttons) {
      Edge(p.dc, r, !sel, true);
    } else {
      // The selected tab grows two pixels sideways and upward and one down. That extra pixel
      // covers the frame's light top line, so on the row next to the display area the tab appears
      // joined to it.
      if (sel) {
        InflateRect(&r, 2, 0);
        r.top -= 2;
        r.bottom += 1;
        FillSolid(p.dc, r, GetSysColor(COLOR_BTNFACE));
      }
      // The lines stop short of the top corners and a single pixel at (1,1) fills the left gap,
      // which rounds the tab.
      HLine(p.dc, r.left + 2, r.right - 2, r.top, light);
      VLine(p.dc, r.left, r.top + 2, r.bottom, light);
      SetPixelV(p.dc, r.left + 1, r.top + 1, light);
      VLine(p.dc, r.right - 1, r.top + 2, r.bottom, darker);
      VLine(p.dc, r.right - 2, r.top + 1, r.bottom, dark);
    }
    COLORREF tc = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    Text(p.dc, t->items[i].text.c_str(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX, tc);
    if (sel && t->focused) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      FocusRect(p.dc, f);
    }
  }
  if (!scrolls) return;
  RestoreDC(p.dc, saved);
  // Two raised buttons, each with a small triangle pointing its way; an
  // arrow that cannot scroll further is drawn grey.
  const bool more = rects.back().right > arrows.left;
  for (int k = 0; k < 2; ++k) {
    RECT b{arrows.left + k * kArrowW, arrows.top, arrows.left + (k + 1) * kArrowW, arrows.bottom};
    FillSolid(p.dc, b, GetSysColor(COLOR_BTNFACE));
    Edge(p.dc, b, true, true);
    const bool can = k == 0 ? t->first > 0 : more;
    const COLORREF mark = can && enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // Four columns make the triangle, each reaching one pixel further up and down than the last.
    // The left arrow's tip is at cx - 2 and it widens rightwards; the right arrow's tip is at cx +
    // 1 and it widens leftwards.
    for (int d = 0; d < 4; ++d) {
      const int x = k == 0 ? cx - 2 + d : cx + 1 - d;
      VLine(p.dc, x, cy - d, cy + d + 1, mark);
    }
  }
}

}  // namespace

LRESULT CALLBACK TabControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Tab* t = TB(h);
  if (!t) return 0;
  switch (msg) {
    case TCM_GETITEMCOUNT: return Count(t);
    case TCM_INSERTITEMA: {
      auto* src = reinterpret_cast<const TCITEMA*>(lp);
      // The cast to int turns an index passed as -1 back into a negative number, so the range
      // check can refuse it. The other item messages do the same.
      long long at = static_cast<int>(wp);
      if (!src || at < 0) return -1;
      if (at > Count(t)) at = Count(t);  // past the end appends
      TabItem it;
      Store(it, *src);
      int i = static_cast<int>(at);
      t->items.insert(t->items.begin() + i, std::move(it));
      // Keeps the same tab selected when one is inserted at or before it: with cur 1, inserting at
      // 0 makes cur 2.
      if (t->cur >= i) ++t->cur;
      if (t->cur < 0) t->cur = 0;  // the first tab is selected
      InvalidateRect(h, nullptr, TRUE);
      return i;
    }
    case TCM_DELETEITEM: {
      long long i = static_cast<int>(wp);
      if (i < 0 || i >= Count(t)) return FALSE;
      t->items.erase(t->items.begin() + i);
      // Deleting the selected tab leaves none selected and tells the parent nothing. Deleting an
      // earlier one shifts the index, so cur 2 becomes 1 when tab 0 goes.
      if (t->cur == i)
        t->cur = -1;
      else if (t->cur > i)
        --t->cur;
      // With no tabs left the inner minimum is -1 and the outer maximum brings it back to 0.
      t->focusItem = std::max(0, std::min(t->focusItem, Count(t) - 1));
      t->first = std::max(0, std::min(t->first, Count(t) - 1));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      t->items.clear();
      t->cur = -1;
      t->focusItem = 0;
      t->first = 0;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMA: {
      long long i = static_cast<int>(wp);
      auto* out = reinterpret_cast<TCITEMA*>(lp);
      if (!out || i < 0 || i >= Count(t)) return FALSE;
      const TabItem& it = t->items[i];
      // The caller sets the mask, the buffer and its size beforehand; a missing buffer or a size
      // of zero skips the text without failing the call.
      if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0)
        sjis::CopyBounded(out->pszText, static_cast<size_t>(out->cchTextMax), it.text.c_str(), it.text.size());
      if (out->mask & TCIF_IMAGE) out->iImage = it.image;
      if (out->mask & TCIF_PARAM) out->lParam = it.param;
      if (out->mask & TCIF_STATE) out->dwState = it.state & out->dwStateMask;
      return TRUE;
    }
    case TCM_SETITEMA: {
      long long i = static_cast<int>(wp);
      auto* src = reinterpret_cast<const TCITEMA*>(lp);
      if (!src || i < 0 || i >= Count(t)) return FALSE;
      Store(t->items[i], *src);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_GETCURSEL: return t->cur;
    // Selection by the program: unlike UserSelect it neither asks nor informs the parent. An
    // invalid index returns -1 and leaves the selection alone.
    case TCM_SETCURSEL: {
      long long i = static_cast<int>(wp);
      if (i < 0 || i >= Count(t)) return -1;
      int old = t->cur;
      t->cur = static_cast<int>(i);
      t->focusItem = t->cur;
      ShowTab(h, t, t->cur);
      if (old != t->cur) InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS: return Count(t) ? t->focusItem : -1;
    // Goes through UserSelect, so here the parent is asked and may refuse.
    case TCM_SETCURFOCUS: {
      long long i = static_cast<int>(wp);
      if (i >= 0 && i < Count(t)) UserSelect(h, static_cast<int>(i));
      return 0;
    }
    case TCM_GETITEMRECT: {
      long long i = static_cast<int>(wp);
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || i < 0 || i >= Count(t)) return FALSE;
      *r = Layout(h, t)[static_cast<size_t>(i)];
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* hi = reinterpret_cast<TCHITTESTINFO*>(lp);
      if (!hi) return -1;
      std::vector<RECT> rects = Layout(h, t);
      // The layout runs on beneath the arrows, so points from their left edge on are ruled out
      // before the tabs are tried.
      if (Scrolls(h, t)) {
        const RECT arrows = ArrowsRect(h, t);
        if (hi->pt.x >= arrows.left) {
          hi->flags = TCHT_NOWHERE;
          return -1;
        }
      }
      for (int i = 0; i < Count(t); ++i)
        if (PtInRect(&rects[i], hi->pt)) {
          hi->flags = TCHT_ONITEMLABEL;
          return i;
        }
      hi->flags = TCHT_NOWHERE;
      return -1;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      // The display area of a control of this window rectangle, or the window for a display area.
      RECT probe{0, 0, 1000, 1000};
      // The four margins are read off a probe rectangle and applied to the caller's. With one row
      // 18 high they are 4, 22, 4 and 4, so (0,0,100,100) shrinks to (4,22,96,96), and a nonzero
      // wParam takes it back.
      RECT inner = DisplayArea(h, t, probe);
      if (wp) {
        r->left -= inner.left;
        r->top -= inner.top;
        r->right += probe.right - inner.right;
        r->bottom += probe.bottom - inner.bottom;
      } else {
        r->left += inner.left;
        r->top += inner.top;
        r->right -= probe.right - inner.right;
        r->bottom -= probe.bottom - inner.bottom;
      }
      return 0;
    }
    case TCM_SETITEMSIZE: {
      // The old height is the one in effect, measured if none was set. A zero in either half of
      // lParam returns that dimension to measuring.
      LRESULT old = MAKELONG(t->fixedW, TabHeight(h, t));
      t->fixedW = LOWORD(lp);
      t->fixedH = HIWORD(lp);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETROWCOUNT: return RowsOf(h, t);
    case TCM_SETITEMEXTRA: return TRUE;
    case TCM_DESELECTALL: return 0;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(t->images);
    case TCM_SETIMAGELIST: {
      HANDLE old = t->images;
      t->images = reinterpret_cast<HANDLE>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    // Without this a dialog would use the arrow keys to move between controls, and WM_KEYDOWN
    // would not see them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintTabs(h, t); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (Scrolls(h, t)) {
        const RECT arrows = ArrowsRect(h, t);
        if (PtInRect(&arrows, p)) {
          // The left half scrolls back, the right half forward until the last tab ends left of the
          // arrows. Either way the click stops here, without a change of focus or selection.
          if (p.x < arrows.left + kArrowW) {
            if (t->first > 0) --t->first;
          } else if (Layout(h, t).back().right > arrows.left) {
            ++t->first;
          }
          InvalidateRect(h, nullptr, TRUE);
          return 0;
        }
      }
      TCHITTESTINFO hi{p, 0};
      int i = static_cast<int>(TabControlProc(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
      if (i < 0) return 0;
      if (!(StyleOf(h) & TCS_FOCUSNEVER) && GetFocus() != h) {
        // SetFocus sends messages whose handlers may destroy the control, so the window is checked
        // before going on.
        SetFocus(h);
        if (!IsWindow(h)) return 0;
      }
      UserSelect(h, i);
      return 0;
    }
    case WM_KEYDOWN: {
      HWND parent = NotifyTarget(h);
      if (parent) {
        NMTCKEYDOWN kd{{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), static_cast<UINT>(TCN_KEYDOWN)},
                       static_cast<WORD>(wp),
                       static_cast<UINT>(lp)};
        SendMessageA(parent, WM_NOTIFY, kd.hdr.idFrom, reinterpret_cast<LPARAM>(&kd));
        // The parent's key handler may have destroyed the control or changed its tabs, so the
        // state is fetched again before the count is taken.
        if (!IsWindow(h)) return 0;
        t = TB(h);
      }
      int n = Count(t);
      if (n == 0) return 0;
      // With no selection the keys count from tab 0: Left selects 0 and Right selects 1. At either
      // end the target equals cur, and UserSelect then sends no notification.
      int at = t->cur < 0 ? 0 : t->cur;
      if (wp == VK_LEFT) UserSelect(h, std::max(0, at - 1));
      if (wp == VK_RIGHT) UserSelect(h, std::min(n - 1, at + 1));
      if (wp == VK_HOME) UserSelect(h, 0);
      if (wp == VK_END) UserSelect(h, n - 1);
      return 0;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace userimpl
