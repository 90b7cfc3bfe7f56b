// The list box: strings with item data, sorted or in the caller's order,
// single, multiple and extended selection, owner-drawn items of fixed or
// variable height, tab stops, horizontal extent and the top index. The same
// procedure serves the list of a combo box, whose records and notifications
// then go to the combo box's parent in the combo box's name.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/base/sjis.h"
#include "platform/user/ctlcommon.h"
#include "platform/user/itemseq.h"
#include "platform/user/listfill.h"

namespace userimpl {

namespace {

struct Item {
  std::string text;
  ULONG_PTR data = 0;
  bool sel = false;
  int height = 0;  // variable owner-draw only
};

struct ListBox : ControlState {
  ItemSeq<Item> items;
  int cur = -1;    // single selection
  int caret = 0;   // the item with the focus rectangle
  int anchor = 0;  // start of an extended selection
  int top = 0;
  int sortedHint = 0;  // after the last sorted insert: where the next in order goes
  int itemHeight = 0;
  int hExtent = 0, hPos = 0;
  std::vector<int> tabs;  // pixels; one value is an interval
  bool tabsSet = false;
  HWND combo = nullptr;
  bool focused = false;
  bool tracking = false;
  bool wantV = false, wantH = false;
  bool extendedToggle = false;  // a Ctrl-click of an extended list toggles
};

bool OwnerDraw(DWORD s) { return (s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool HasStrings(DWORD s) { return !OwnerDraw(s) || (s & LBS_HASSTRINGS); }
bool Multi(DWORD s) { return (s & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool NoSel(DWORD s) { return (s & LBS_NOSEL) != 0; }

ListBox* LB(HWND h) { return StateOf<ListBox>(h); }

// The order of a sorted list: sjis::CompareNoCase(a, b) < 0. The bytes both
// texts begin with that are plain ASCII (no NUL, no lead byte) compare equal
// whatever follows, so they are stepped over eight at a time; the names of
// a server's folder share long heads.
bool TextLess(const std::string& a, const std::string& b) {
  constexpr uint64_t kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const size_t n = std::min(a.size(), b.size());
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + k, 8);
    std::memcpy(&y, b.data() + k, 8);
    if (x != y || (x & kHigh) != 0 || ((x - kLow) & ~x & kHigh) != 0) break;
  }
  return sjis::CompareNoCase(a.c_str() + k, b.c_str() + k) < 0;
}

int Count(const ListBox* lb) { return static_cast<int>(lb->items.size()); }
bool Valid(const ListBox* lb, long long i) { return i >= 0 && i < Count(lb); }

// Where records and colours go: the parent, or the combo box's parent.
HWND RecordTarget(HWND h, const ListBox* lb) { return NotifyTarget(lb->combo ? lb->combo : h); }
UINT CtlType(const ListBox* lb) { return lb->combo ? ODT_COMBOBOX : ODT_LISTBOX; }
UINT CtlId(HWND h, const ListBox* lb) { return static_cast<UINT>(GetDlgCtrlID(lb->combo ? lb->combo : h)); }
HWND ItemWindow(HWND h, const ListBox* lb) { return lb->combo ? lb->combo : h; }

void Notify(HWND h, ListBox* lb, int code) {
  if (lb->combo) {
    if (code == LBN_SELCHANGE) ComboListSelChange(lb->combo, lb->tracking);
    if (code == LBN_DBLCLK) NotifyParent(lb->combo, CBN_DBLCLK);
    return;
  }
  bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS || code == LBN_ERRSPACE;
  if (always || (StyleOf(h) & LBS_NOTIFY)) NotifyParent(h, code);
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

int MeasureOne(HWND h, ListBox* lb, int index, ULONG_PTR data, int deflt) {
  MEASUREITEMSTRUCT mi{CtlType(lb), CtlId(h, lb), static_cast<UINT>(index), 0, static_cast<UINT>(deflt), data};
  if (HWND t = RecordTarget(h, lb)) SendMessageA(t, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
  int ih = static_cast<int>(mi.itemHeight);
  if (ih <= 0) ih = deflt;
  if (ih > 255) ih = 255;  // item heights are a byte
  return ih;
}

void EnsureHeight(HWND h, ListBox* lb) {
  if (lb->itemHeight > 0) return;
  int line = LineHeight(h);
  lb->itemHeight = (StyleOf(h) & LBS_OWNERDRAWFIXED) ? MeasureOne(h, lb, 0, 0, line) : line;
}

int HeightOf(HWND h, const ListBox* lb, int i) {
  if ((StyleOf(h) & LBS_OWNERDRAWVARIABLE) && Valid(lb, i) && lb->items[i].height > 0) return lb->items[i].height;
  return lb->itemHeight > 0 ? lb->itemHeight : 12;
}

int ClientHeight(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  return c.bottom - c.top;
}

// Items wholly visible from the top index (at least one).
int PageItems(HWND h, const ListBox* lb, int from) {
  const int ch = ClientHeight(h), fixed = lb->itemHeight > 0 ? lb->itemHeight : 12;
  int n = 0;
  if (StyleOf(h) & LBS_OWNERDRAWVARIABLE) {
    int y = 0;
    for (int i = from; i < Count(lb); ++i) {
      y += HeightOf(h, lb, i);
      if (y > ch) break;
      ++n;
    }
  } else {
    // Rows of one height: counted, not walked (this runs at every insert).
    n = std::max(0, std::min(Count(lb) - from, ch / fixed));
  }
  if (n == 0) n = std::max(1, ch / fixed);
  return n;
}

int MaxTop(HWND h, const ListBox* lb) {
  int n = Count(lb);
  if (n == 0) return 0;
  // The last top index at which the end of the list is in view.
  int y = 0, ch = ClientHeight(h), t = n;
  while (t > 0 && y + HeightOf(h, lb, t - 1) <= ch) {
    y += HeightOf(h, lb, t - 1);
    --t;
  }
  return std::min(t, n - 1);
}

// The vertical bar waits while the list does not redraw (a caller filling
// thousands of items); turning redraw back on sets it once.
bool Redrawing(HWND h) {
  const Window* w = Find(h);
  return !w || w->redraw;
}

void UpdateScroll(HWND h, ListBox* lb) {
  if (lb->wantV && Redrawing(h)) {
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  Count(lb) > 0 ? Count(lb) - 1 : 0,
                  static_cast<UINT>(PageItems(h, lb, lb->top)),
                  lb->top,
                  0};
    if (StyleOf(h) & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(h, SB_VERT, &si, FALSE);
  }
  if (lb->wantH) {
    RECT c;
    GetClientRect(h, &c);
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  lb->hExtent > 0 ? lb->hExtent - 1 : 0,
                  static_cast<UINT>(c.right - c.left),
                  lb->hPos,
                  0};
    if (StyleOf(h) & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    lb->hPos = SetScrollInfo(h, SB_HORZ, &si, FALSE);
  }
}

void SetTop(HWND h, ListBox* lb, int top) {
  top = std::max(0, std::min(top, MaxTop(h, lb)));
  if (top == lb->top) return;
  lb->top = top;
  UpdateScroll(h, lb);
  Redraw(h);
}

void ShowItem(HWND h, ListBox* lb, int i) {
  if (!Valid(lb, i)) return;
  if (i < lb->top) {
    SetTop(h, lb, i);
    return;
  }
  if (!(StyleOf(h) & LBS_OWNERDRAWVARIABLE)) {
    // Rows of one height: the top that shows the item on the last row, in
    // one step; a row at a time, the end of a long list took one scroll
    // and one repaint per item.
    const int page = PageItems(h, lb, lb->top);
    if (i >= lb->top + page) SetTop(h, lb, i - page + 1);
    return;
  }
  while (lb->top < i && i >= lb->top + PageItems(h, lb, lb->top)) {
    int before = lb->top;
    SetTop(h, lb, lb->top + 1);
    if (lb->top == before) break;
  }
}

bool Selected(HWND h, const ListBox* lb, int i) {
  if (!Valid(lb, i)) return false;
  return Multi(StyleOf(h)) ? lb->items[i].sel : lb->cur == i;
}

// Single selection; answers whether it changed.
bool SetCur(HWND h, ListBox* lb, int i) {
  if (!Valid(lb, i)) i = -1;
  if (lb->cur == i) return false;
  lb->cur = i;
  if (i >= 0) lb->caret = i;
  Redraw(h);
  return true;
}

bool SetSel(HWND h, ListBox* lb, int i, bool on) {
  if (!Valid(lb, i) || lb->items[i].sel == on) return false;
  lb->items[i].sel = on;
  Redraw(h);
  return true;
}

bool SelectRange(HWND h, ListBox* lb, int a, int b, bool only) {
  if (a > b) std::swap(a, b);
  bool changed = false;
  for (int i = 0; i < Count(lb); ++i) {
    bool in = i >= a && i <= b;
    if (in)
      changed |= SetSel(h, lb, i, true);
    else if (only)
      changed |= SetSel(h, lb, i, false);
  }
  return changed;
}

// Prefix (or whole text) search from after `start`, wrapping around.
int FindText(HWND h, const ListBox* lb, long long start, const char* text, bool exact) {
  int n = Count(lb);
  if (n == 0) return LB_ERR;
  if (!HasStrings(StyleOf(h))) {
    // Without strings the text argument is item data.
    ULONG_PTR data = reinterpret_cast<ULONG_PTR>(text);
    int from = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
    for (int k = 0; k < n; ++k) {
      int i = (from + k) % n;
      if (lb->items[i].data == data) return i;
    }
    return LB_ERR;
  }
  if (!text) text = "";
  std::string want = text;
  int from = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    const std::string& t = lb->items[i].text;
    if (exact) {
      if (sjis::CompareNoCase(t.c_str(), want.c_str()) == 0) return i;
    } else if (t.size() >= want.size() &&
               sjis::CompareNoCase(t.substr(0, sjis::CutLength(t.c_str(), want.size())).c_str(), want.c_str()) == 0) {
      return i;
    }
  }
  return LB_ERR;
}

int SortedPlace(HWND h, ListBox* lb, const Item& item) {
  DWORD s = StyleOf(h);
  int n = Count(lb);
  if (HasStrings(s)) {
    // After every item that sorts equal, so equal texts keep their order of
    // addition. Items mostly come in order (a sorted listing, perhaps
    // before an entry that sorts last): the place after the last insert is
    // tried first, two comparisons in place of a search.
    const auto less = [](const Item& a, const Item& b) { return TextLess(a.text, b.text); };
    const int hint = lb->sortedHint;
    if (hint > 0 && hint <= n && !less(item, lb->items[static_cast<size_t>(hint - 1)]) &&
        (hint == n || less(item, lb->items[static_cast<size_t>(hint)])))
      return hint;
    return static_cast<int>(lb->items.UpperBound(item, less));
  }
  HWND target = RecordTarget(h, lb);
  int lo = 0, hi = n;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    COMPAREITEMSTRUCT ci{CtlType(lb), CtlId(h, lb),           ItemWindow(h, lb),   static_cast<UINT>(-1),
                         item.data,   static_cast<UINT>(mid), lb->items[mid].data, 0};
    LRESULT r = target ? SendMessageA(target, WM_COMPAREITEM, ci.CtlID, reinterpret_cast<LPARAM>(&ci)) : 0;
    if (static_cast<int>(r) < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

LRESULT Insert(HWND h, ListBox* lb, long long at, LPARAM lp, bool sorted) {
  DWORD s = StyleOf(h);
  if (Count(lb) >= TEKUMA_LIST_MAX_ITEMS) {
    Notify(h, lb, LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  Item item;
  try {
    if (HasStrings(s))
      item.text = lp ? reinterpret_cast<const char*>(lp) : "";
    else
      item.data = static_cast<ULONG_PTR>(lp);
  } catch (const std::bad_alloc&) {
    Notify(h, lb, LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  int n = Count(lb);
  int i;
  if (sorted)
    i = SortedPlace(h, lb, item);
  else if (at < 0)
    i = n;
  else if (at > n)
    return LB_ERR;
  else
    i = static_cast<int>(at);
  EnsureHeight(h, lb);
  if (s & LBS_OWNERDRAWVARIABLE) item.height = MeasureOne(h, lb, i, item.data, lb->itemHeight);
  lb->items.insert(static_cast<size_t>(i), std::move(item));
  if (sorted) lb->sortedHint = i + 1;
  if (lb->cur >= i) ++lb->cur;
  if (lb->caret >= i && Count(lb) > 1) ++lb->caret;
  if (lb->anchor >= i && Count(lb) > 1) ++lb->anchor;
  UpdateScroll(h, lb);
  Redraw(h);
  return i;
}

void DeleteRecord(HWND h, ListBox* lb, int i) {
  if (!OwnerDraw(StyleOf(h))) return;
  DELETEITEMSTRUCT di{CtlType(lb), CtlId(h, lb), static_cast<UINT>(i), ItemWindow(h, lb), lb->items[i].data};
  if (HWND t = RecordTarget(h, lb)) SendMessageA(t, WM_DELETEITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
}

void Reset(HWND h, ListBox* lb) {
  // Only owner-drawn items are given back one by one (the owner may end the
  // list meanwhile); a list of texts just lets them go.
  for (int i = OwnerDraw(StyleOf(h)) ? Count(lb) - 1 : -1; i >= 0; --i) {
    if (!IsWindow(h)) return;
    DeleteRecord(h, lb, i);
  }
  lb->items.clear();
  lb->cur = -1;
  lb->caret = lb->anchor = lb->top = 0;
  lb->hPos = 0;
  UpdateScroll(h, lb);
  Redraw(h);
}

int ItemAt(HWND h, const ListBox* lb, POINT p, bool& outside) {
  RECT c;
  GetClientRect(h, &c);
  outside = !PtInRect(&c, p);
  if (p.y < 0) return lb->top > 0 ? lb->top - 1 : (Count(lb) ? 0 : -1);
  int y = 0;
  for (int i = lb->top; i < Count(lb); ++i) {
    int ih = HeightOf(h, lb, i);
    if (p.y < y + ih) return i;
    y += ih;
  }
  return Count(lb) ? Count(lb) - 1 : -1;
}

RECT ItemRect(HWND h, const ListBox* lb, int i) {
  RECT c;
  GetClientRect(h, &c);
  int y = 0;
  if (i >= lb->top) {
    for (int k = lb->top; k < i; ++k) y += HeightOf(h, lb, k);
  } else {
    for (int k = i; k < lb->top; ++k) y -= HeightOf(h, lb, k);
  }
  int right = std::max(c.right, lb->hExtent);
  return RECT{-lb->hPos, y, right - lb->hPos, y + HeightOf(h, lb, i)};
}

// The user picks item i (mouse or keys); mods: shift / control as held.
void Pick(HWND h, ListBox* lb, int i, bool shift, bool control, bool fromMouseDown) {
  DWORD s = StyleOf(h);
  if (!Valid(lb, i) || NoSel(s)) return;
  bool changed = false;
  if (s & LBS_MULTIPLESEL) {
    if (fromMouseDown) changed = SetSel(h, lb, i, !lb->items[i].sel);
    lb->caret = i;
  } else if (s & LBS_EXTENDEDSEL) {
    if (shift) {
      changed = SelectRange(h, lb, lb->anchor, i, !control);
    } else if (control && fromMouseDown) {
      changed = SetSel(h, lb, i, !lb->items[i].sel);
      lb->anchor = i;
    } else {
      changed = SelectRange(h, lb, i, i, true);
      lb->anchor = i;
    }
    lb->caret = i;
  } else {
    changed = SetCur(h, lb, i);
  }
  ShowItem(h, lb, i);
  Redraw(h);
  if (changed) Notify(h, lb, LBN_SELCHANGE);
}

void PaintList(HWND h, ListBox* lb) {
  Paint p(h);
  if (!p.dc) return;
  DWORD s = StyleOf(h);
  HWND target = RecordTarget(h, lb);
  LRESULT br =
      target ? SendMessageA(target, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(p.dc), reinterpret_cast<LPARAM>(h))
             : 0;
  HBRUSH bg = br ? reinterpret_cast<HBRUSH>(br) : reinterpret_cast<HBRUSH>(ControlColor(p.dc, WM_CTLCOLORLISTBOX));
  FillRect(p.dc, &p.client, bg);
  COLORREF fg = GetTextColor(p.dc);
  bool enabled = IsWindowEnabled(lb->combo ? lb->combo : h) != FALSE;
  EnsureHeight(h, lb);
  for (int i = lb->top; i < Count(lb); ++i) {
    RECT r = ItemRect(h, lb, i);
    if (r.top >= p.client.bottom) break;
    bool sel = Selected(h, lb, i);
    bool focus = lb->focused && i == lb->caret;
    if (OwnerDraw(s)) {
      DRAWITEMSTRUCT di{CtlType(lb), CtlId(h, lb),     static_cast<UINT>(i), ODA_DRAWENTIRE, 0, ItemWindow(h, lb), p.dc,
                        r,           lb->items[i].data};
      if (sel) di.itemState |= ODS_SELECTED;
      if (focus) di.itemState |= ODS_FOCUS;
      if (!enabled) di.itemState |= ODS_DISABLED;
      if (target) SendMessageA(target, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
      continue;
    }
    COLORREF tc = enabled ? fg : GetSysColor(COLOR_GRAYTEXT);
    if (sel) {
      FillSolid(p.dc, r, GetSysColor(COLOR_HIGHLIGHT));
      tc = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    const std::string& t = lb->items[i].text;
    SetTextColor(p.dc, tc);
    if (s & LBS_USETABSTOPS) {
      std::vector<int> tabs = lb->tabs;
      if (!lb->tabsSet) tabs = {32 * LOWORD(GetDialogBaseUnits()) / 4};
      TabbedTextOutA(p.dc, r.left + 1, r.top, t.c_str(), static_cast<int>(t.size()), static_cast<int>(tabs.size()),
                     tabs.data(), r.left + 1);
    } else {
      TextOutA(p.dc, r.left + 1, r.top, t.c_str(), static_cast<int>(t.size()));
    }
    if (focus) FocusRect(p.dc, r);
  }
  SetTextColor(p.dc, fg);
}

void Scroll(HWND h, ListBox* lb, int code, int thumb) {
  int page = PageItems(h, lb, lb->top);
  switch (code) {
    case SB_LINEUP: SetTop(h, lb, lb->top - 1); break;
    case SB_LINEDOWN: SetTop(h, lb, lb->top + 1); break;
    case SB_PAGEUP: SetTop(h, lb, lb->top - std::max(1, page - 1)); break;
    case SB_PAGEDOWN: SetTop(h, lb, lb->top + std::max(1, page - 1)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTop(h, lb, thumb); break;
    case SB_TOP: SetTop(h, lb, 0); break;
    case SB_BOTTOM: SetTop(h, lb, Count(lb)); break;
  }
}

void HScroll(HWND h, ListBox* lb, int code, int thumb) {
  RECT c;
  GetClientRect(h, &c);
  int page = c.right - c.left, maxPos = std::max(0, lb->hExtent - page);
  int pos = lb->hPos;
  switch (code) {
    case SB_LINELEFT: pos -= 8; break;
    case SB_LINERIGHT: pos += 8; break;
    case SB_PAGELEFT: pos -= page; break;
    case SB_PAGERIGHT: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_LEFT: pos = 0; break;
    case SB_RIGHT: pos = maxPos; break;
  }
  pos = std::max(0, std::min(pos, maxPos));
  if (pos == lb->hPos) return;
  lb->hPos = pos;
  UpdateScroll(h, lb);
  Redraw(h);
}

void KeyDown(HWND h, ListBox* lb, WPARAM vk) {
  DWORD s = StyleOf(h);
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0, control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  int n = Count(lb);
  if (n == 0) return;
  int at = Multi(s) ? lb->caret : (lb->cur >= 0 ? lb->cur : lb->caret);
  int page = std::max(1, PageItems(h, lb, lb->top) - 1);
  int to = at;
  switch (vk) {
    case VK_UP:
    case VK_LEFT: to = at - 1; break;
    case VK_DOWN:
    case VK_RIGHT: to = (Multi(s) || lb->cur >= 0) ? at + 1 : 0; break;
    case VK_PRIOR: to = at - page; break;
    case VK_NEXT: to = at + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_SPACE:
      if (s & LBS_MULTIPLESEL) {
        if (SetSel(h, lb, lb->caret, !lb->items[lb->caret].sel)) Notify(h, lb, LBN_SELCHANGE);
      } else if (s & LBS_EXTENDEDSEL) {
        Pick(h, lb, lb->caret, shift, control, true);
      }
      return;
    default: return;
  }
  to = std::max(0, std::min(to, n - 1));
  if (s & LBS_MULTIPLESEL) {
    lb->caret = to;
    ShowItem(h, lb, to);
    Redraw(h);
    return;
  }
  if ((s & LBS_EXTENDEDSEL) && control && !shift) {
    lb->caret = to;
    ShowItem(h, lb, to);
    Redraw(h);
    return;
  }
  Pick(h, lb, to, shift, false, false);
}

void CharTyped(HWND h, ListBox* lb, WPARAM ch) {
  if (!HasStrings(StyleOf(h)) || ch < 0x20) return;
  char prefix[2] = {static_cast<char>(ch), 0};
  int from = Multi(StyleOf(h)) ? lb->caret : lb->cur;
  int i = FindText(h, lb, from, prefix, false);
  if (i >= 0) Pick(h, lb, i, false, false, false);
}

}  // namespace

void ListStartTracking(HWND list) {
  if (ListBox* lb = LB(list)) {
    lb->tracking = true;
    SetCapture(list);
  }
}

// The list of a combo box: made by the combo box, which it names in its
// creation parameter, and from then on a list box in the combo box's name.
LRESULT CALLBACK ComboListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    if (ListBox* lb = LB(h)) lb->combo = cs ? reinterpret_cast<HWND>(cs->lpCreateParams) : nullptr;
  }
  if (msg == WM_MOUSEACTIVATE) return 3;  // MA_NOACTIVATE: the dropped list never takes the activation
  return ListBoxProc(h, msg, wp, lp);
}

LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ListBox* lb = LB(h);
  if (!lb) return 0;
  DWORD s = StyleOf(h);
  switch (msg) {
    case WM_CREATE: {
      lb->wantV = (s & WS_VSCROLL) != 0;
      lb->wantH = (s & WS_HSCROLL) != 0;
      if (s & LBS_OWNERDRAWFIXED) EnsureHeight(h, lb);
      UpdateScroll(h, lb);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE: UpdateScroll(h, lb); return 0;
    case WM_SETFONT: {
      DefWindowProcA(h, msg, wp, lp);
      if (!OwnerDraw(s)) {
        lb->itemHeight = 0;
        EnsureHeight(h, lb);
      }
      UpdateScroll(h, lb);
      if (LOWORD(lp)) Redraw(h);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintList(h, lb); return 0;
    case WM_ENABLE: Redraw(h); return 0;
    case WM_SETREDRAW:
      // While the flag is off the changes paint nothing and drop what was
      // pending; turned back on, the list paints all of itself, as a list
      // box does: callers fill it between the two and invalidate nothing.
      DefWindowProcA(h, msg, wp, lp);
      if (wp) {
        UpdateScroll(h, lb);
        Redraw(h);
      }
      return 0;
    case WM_SETFOCUS:
      lb->focused = true;
      Redraw(h);
      Notify(h, lb, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      lb->focused = false;
      Redraw(h);
      Notify(h, lb, LBN_KILLFOCUS);
      return 0;

    case LB_ADDSTRING: return Insert(h, lb, -1, lp, (s & LBS_SORT) != 0);
    case LB_INSERTSTRING: return Insert(h, lb, static_cast<int>(wp), lp, false);
    case LB_DELETESTRING: {
      long long i = static_cast<int>(wp);
      if (!Valid(lb, i)) return LB_ERR;
      int k = static_cast<int>(i);
      DeleteRecord(h, lb, k);
      if (!IsWindow(h)) return LB_ERR;
      lb = LB(h);
      if (!Valid(lb, k)) return LB_ERR;
      lb->items.erase(static_cast<size_t>(k));
      if (lb->cur == k)
        lb->cur = -1;
      else if (lb->cur > k)
        --lb->cur;
      if (lb->caret > k || lb->caret >= Count(lb)) lb->caret = std::max(0, lb->caret - 1);
      if (lb->anchor > k || lb->anchor >= Count(lb)) lb->anchor = std::max(0, lb->anchor - 1);
      lb->top = std::max(0, std::min(lb->top, MaxTop(h, lb)));
      UpdateScroll(h, lb);
      Redraw(h);
      return Count(lb);
    }
    case LB_RESETCONTENT: Reset(h, lb); return LB_OKAY;
    case LB_INITSTORAGE: return Count(lb) + static_cast<int>(wp);
    case LB_GETCOUNT: return Count(lb);
    case LB_GETTEXT: {
      long long i = static_cast<int>(wp);
      if (!Valid(lb, i)) return LB_ERR;
      char* out = reinterpret_cast<char*>(lp);
      if (!HasStrings(s)) {
        // Without strings the item data is the text.
        if (out) {
          DWORD d = static_cast<DWORD>(lb->items[i].data);
          std::memcpy(out, &d, sizeof d);
        }
        return sizeof(DWORD);
      }
      const std::string& t = lb->items[i].text;
      if (out) {
        std::memcpy(out, t.c_str(), t.size() + 1);
      }
      return static_cast<LRESULT>(t.size());
    }
    case LB_GETTEXTLEN: {
      long long i = static_cast<int>(wp);
      if (!Valid(lb, i)) return LB_ERR;
      return HasStrings(s) ? static_cast<LRESULT>(lb->items[i].text.size()) : static_cast<LRESULT>(sizeof(DWORD));
    }
    case LB_GETITEMDATA: {
      long long i = static_cast<int>(wp);
      if (!Valid(lb, i)) return LB_ERR;
      return static_cast<LRESULT>(lb->items[i].data);
    }
    case LB_SETITEMDATA: {
      long long i = static_cast<int>(wp);
      if (i == -1) {
        lb->items.ForEach([lp](Item& it) { it.data = static_cast<ULONG_PTR>(lp); });
        return Count(lb) ? LB_OKAY : LB_ERR;
      }
      if (!Valid(lb, i)) return LB_ERR;
      lb->items[i].data = static_cast<ULONG_PTR>(lp);
      return LB_OKAY;
    }
    case LB_SETCURSEL: {
      if (Multi(s)) return LB_ERR;
      long long i = static_cast<int>(wp);
      SetCur(h, lb, Valid(lb, i) ? static_cast<int>(i) : -1);
      if (!Valid(lb, i)) return LB_ERR;
      ShowItem(h, lb, static_cast<int>(i));
      return static_cast<LRESULT>(i);
    }
    case LB_GETCURSEL:
      if (Multi(s)) return Count(lb) ? lb->caret : LB_ERR;
      return lb->cur >= 0 ? lb->cur : LB_ERR;
    case LB_SETSEL: {
      if (!Multi(s)) return LB_ERR;
      long long i = static_cast<int>(lp);
      if (i == -1) {
        for (int k = 0; k < Count(lb); ++k) SetSel(h, lb, k, wp != 0);
        return LB_OKAY;
      }
      if (!Valid(lb, i)) return LB_ERR;
      SetSel(h, lb, static_cast<int>(i), wp != 0);
      return LB_OKAY;
    }
    case LB_GETSEL: {
      long long i = static_cast<int>(wp);
      if (!Valid(lb, i)) return LB_ERR;
      return Selected(h, lb, static_cast<int>(i)) ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
      if (!Multi(s)) return LB_ERR;
      LRESULT n = 0;
      lb->items.ForEach([&n](const Item& it) { n += it.sel; });
      return n;
    }
    case LB_GETSELITEMS: {
      if (!Multi(s)) return LB_ERR;
      int* out = reinterpret_cast<int*>(lp);
      int max = static_cast<int>(wp), n = 0;
      for (int k = 0; k < Count(lb) && n < max; ++k)
        if (lb->items[k].sel) {
          if (out) out[n] = k;
          ++n;
        }
      return n;
    }
    case LB_SELITEMRANGE: {
      if (!Multi(s)) return LB_ERR;
      int a = LOWORD(lp), b = HIWORD(lp);
      if (a > b) std::swap(a, b);
      for (int k = a; k <= b && k < Count(lb); ++k) SetSel(h, lb, k, wp != 0);
      return LB_OKAY;
    }
    case LB_SELITEMRANGEEX: {
      if (!Multi(s)) return LB_ERR;
      int a = static_cast<int>(wp), b = static_cast<int>(lp);
      bool on = a <= b;
      if (!on) std::swap(a, b);
      for (int k = std::max(a, 0); k <= b && k < Count(lb); ++k) SetSel(h, lb, k, on);
      return LB_OKAY;
    }
    case LB_SETCARETINDEX: {
      long long i = static_cast<int>(wp);
      if (!Valid(lb, i)) return LB_ERR;
      lb->caret = static_cast<int>(i);
      ShowItem(h, lb, lb->caret);
      Redraw(h);
      return LB_OKAY;
    }
    case LB_GETCARETINDEX: return Count(lb) ? (Multi(s) ? lb->caret : (lb->cur >= 0 ? lb->cur : lb->caret)) : 0;
    case LB_SETANCHORINDEX: {
      long long i = static_cast<int>(wp);
      if (!Valid(lb, i)) return LB_ERR;
      lb->anchor = static_cast<int>(i);
      return LB_OKAY;
    }
    case LB_GETANCHORINDEX: return lb->anchor;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return FindText(h, lb, static_cast<int>(wp), reinterpret_cast<const char*>(lp), msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      int i = FindText(h, lb, static_cast<int>(wp), reinterpret_cast<const char*>(lp), false);
      if (i < 0) return LB_ERR;
      if (Multi(s)) {
        SetSel(h, lb, i, true);
        lb->caret = i;
      } else {
        SetCur(h, lb, i);
      }
      ShowItem(h, lb, i);
      return i;
    }
    case LB_GETTOPINDEX: return lb->top;
    case LB_SETTOPINDEX: {
      long long i = static_cast<int>(wp);
      if (!Valid(lb, i) && !(i == 0 && Count(lb) == 0)) return LB_ERR;
      SetTop(h, lb, static_cast<int>(i));
      return LB_OKAY;
    }
    case LB_SETTABSTOPS: {
      int n = static_cast<int>(wp);
      const int* stops = reinterpret_cast<const int*>(lp);
      int bx = LOWORD(GetDialogBaseUnits());
      lb->tabs.clear();
      lb->tabsSet = true;
      if (n <= 0 || !stops) {
        lb->tabs.push_back(32 * bx / 4);
      } else {
        for (int k = 0; k < n; ++k) lb->tabs.push_back(stops[k] * bx / 4);
      }
      Redraw(h);
      return TRUE;
    }
    case LB_GETHORIZONTALEXTENT: return lb->hExtent;
    case LB_SETHORIZONTALEXTENT:
      lb->hExtent = std::max(0, static_cast<int>(wp));
      UpdateScroll(h, lb);
      Redraw(h);
      return 0;
    case LB_SETCOLUMNWIDTH: return 0;
    case LB_GETITEMRECT: {
      long long i = static_cast<int>(wp);
      if (!Valid(lb, i) && !(i == 0 && Count(lb) == 0)) return LB_ERR;
      EnsureHeight(h, lb);
      if (auto* r = reinterpret_cast<RECT*>(lp)) *r = ItemRect(h, lb, static_cast<int>(i));
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      bool outside;
      EnsureHeight(h, lb);
      int i = ItemAt(h, lb, p, outside);
      if (i < 0) return MAKELONG(0, 1);
      return MAKELONG(i, outside ? 1 : 0);
    }
    case LB_SETITEMHEIGHT: {
      int ih = LOWORD(lp);
      if (ih <= 0 || ih > 255) return LB_ERR;
      if (s & LBS_OWNERDRAWVARIABLE) {
        long long i = static_cast<int>(wp);
        if (!Valid(lb, i)) return LB_ERR;
        lb->items[i].height = ih;
      } else {
        lb->itemHeight = ih;
      }
      UpdateScroll(h, lb);
      Redraw(h);
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT: {
      EnsureHeight(h, lb);
      if (s & LBS_OWNERDRAWVARIABLE) {
        long long i = static_cast<int>(wp);
        if (Valid(lb, i)) return HeightOf(h, lb, static_cast<int>(i));
        if (Count(lb)) return LB_ERR;
      }
      return lb->itemHeight;
    }
    case LB_SETCOUNT:
    case LB_DIR:
    case LB_ADDFILE: return LB_ERR;
    case LB_SETLOCALE:
    case LB_GETLOCALE: return 0x0411;  // Japanese

    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      bool outside;
      EnsureHeight(h, lb);
      int i = ItemAt(h, lb, p, outside);
      if (lb->combo && outside) {
        // A press outside the dropped list closes it without a choice.
        ComboListDone(lb->combo, false);
        return 0;
      }
      if (!lb->combo && GetFocus() != h) {
        SetFocus(h);
        if (!IsWindow(h)) return 0;
        lb = LB(h);
      }
      lb->tracking = true;
      SetCapture(h);
      if (i >= 0 && !outside) Pick(h, lb, i, (wp & MK_SHIFT) != 0, (wp & MK_CONTROL) != 0, true);
      if (msg == WM_LBUTTONDBLCLK && i >= 0 && !outside && IsWindow(h)) Notify(h, LB(h), LBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!lb->tracking) return 0;
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      bool outside;
      int i = ItemAt(h, lb, p, outside);
      if (i < 0) return 0;
      if (s & LBS_MULTIPLESEL) return 0;
      if (s & LBS_EXTENDEDSEL) {
        lb->caret = i;
        if (SelectRange(h, lb, lb->anchor, i, true)) Notify(h, lb, LBN_SELCHANGE);
        ShowItem(h, lb, i);
        return 0;
      }
      Pick(h, lb, i, false, false, false);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!lb->tracking) return 0;
      lb->tracking = false;
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      bool outside;
      int i = ItemAt(h, lb, p, outside);
      if (lb->combo) {
        if (!ComboDropped(lb->combo)) {
          if (GetCapture() == h) ReleaseCapture();
          return 0;
        }
        if (!outside && i >= 0)
          ComboListDone(lb->combo, true);
        else
          lb->tracking = true;  // the release of the press that dropped the list: it stays open
        return 0;
      }
      if (GetCapture() == h) ReleaseCapture();
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (!lb->combo) lb->tracking = false;
      return 0;
    case WM_KEYDOWN:
      if (lb->combo && (wp == VK_RETURN || wp == VK_ESCAPE)) {
        ComboListDone(lb->combo, wp == VK_RETURN);
        return 0;
      }
      // A list that wants the keys asks its owner first: -2 the owner took
      // the key, -1 the list's own action, another number the item to move
      // to before it.
      if (!lb->combo && (StyleOf(h) & LBS_WANTKEYBOARDINPUT) && GetParent(h)) {
        const LRESULT r =
            SendMessageA(GetParent(h), WM_VKEYTOITEM, MAKEWPARAM(LOWORD(wp), lb->caret), reinterpret_cast<LPARAM>(h));
        if (r == -2) return 0;
        if (r >= 0 && r < Count(lb)) lb->caret = static_cast<int>(r);
      }
      KeyDown(h, lb, wp);
      return 0;
    case WM_CHAR: CharTyped(h, lb, wp); return 0;
    case WM_VSCROLL: Scroll(h, lb, LOWORD(wp), HIWORD(wp)); return 0;
    case WM_HSCROLL: HScroll(h, lb, LOWORD(wp), HIWORD(wp)); return 0;
    case WM_MOUSEWHEEL: {
      int delta = GET_WHEEL_DELTA_WPARAM(wp);
      SetTop(h, lb, lb->top - 3 * delta / WHEEL_DELTA);
      return 0;
    }
    case WM_DESTROY:
      // Owner-drawn items are given back to the owner one by one.
      for (int i = Count(lb) - 1; i >= 0; --i) {
        if (!IsWindow(h)) return 0;
        DeleteRecord(h, lb, i);
        lb = LB(h);
        if (!lb) return 0;
      }
      return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace userimpl

namespace listbox {

using userimpl::Count;
using userimpl::HasStrings;
using userimpl::Item;
using userimpl::ListBox;
using userimpl::StyleOf;

LRESULT AddMany(HWND h, std::vector<Entry>&& entries) {
  userimpl::Window* w = userimpl::Find(h);
  if (!w) return LB_ERR;
  ListBox* lb = w->proc == userimpl::ListBoxProc ? dynamic_cast<ListBox*>(w->control.get()) : nullptr;
  const DWORD s = lb ? StyleOf(h) : 0;
  // Anything but a plain list box of texts and fixed rows, or more than it
  // holds: each item as its two messages, with their answers.
  if (!lb || !HasStrings(s) || (s & LBS_OWNERDRAWVARIABLE) ||
      entries.size() > size_t(TEKUMA_LIST_MAX_ITEMS - Count(lb))) {
    for (Entry& e : entries) {
      const LRESULT at = SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
      if (at < 0) return at;
      SendMessageA(h, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(e.data));
    }
    return SendMessageA(h, LB_GETCOUNT, 0, 0);
  }
  const int before = Count(lb), added = static_cast<int>(entries.size());
  if (added == 0) return before;
  const auto item = [&entries](int i) {
    Item it;
    it.text = std::move(entries[static_cast<size_t>(i)].text);
    it.data = entries[static_cast<size_t>(i)].data;
    return it;
  };
  const bool sorted = (s & LBS_SORT) != 0;
  const auto less = userimpl::TextLess;
  // A server's listing mostly comes sorted: one pass tells, and spares
  // the sort's many more comparisons.
  bool inOrder = true;
  for (int i = 1; sorted && i < added && inOrder; ++i) inOrder = !less(entries[i].text, entries[i - 1].text);
  // The place of each old item and of the first and last new ones, as
  // one insert after another would leave them: equal texts after those
  // already there and in the order given, an unsorted list's at its end.
  std::vector<Item> old = lb->items.TakeAll();
  std::vector<int> oldAt(old.size() + 1);
  int firstAt = before, lastAt = before + added - 1;
  if (old.empty() && inOrder) {
    // Into an empty list in their order: no merge, nothing in between.
    lb->items.AssignFrom(entries.size(), [&item](size_t k) { return item(static_cast<int>(k)); });
  } else {
    std::vector<Item> all;
    all.reserve(old.size() + entries.size());
    if (sorted) {
      std::vector<int> order;
      if (!inOrder) {
        order.resize(entries.size());
        for (int i = 0; i < added; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](int x, int y) { return less(entries[x].text, entries[y].text); });
      }
      const auto at = [&](size_t f) { return inOrder ? static_cast<int>(f) : order[f]; };
      size_t o = 0, f = 0;
      while (o < old.size() || f < entries.size()) {
        if (o < old.size() && (f == entries.size() || !less(entries[at(f)].text, old[o].text))) {
          oldAt[o] = static_cast<int>(all.size());
          all.push_back(std::move(old[o++]));
        } else {
          const int k = at(f++);
          if (k == 0) firstAt = static_cast<int>(all.size());
          if (k == added - 1) lastAt = static_cast<int>(all.size());
          all.push_back(item(k));
        }
      }
    } else {
      for (size_t o = 0; o < old.size(); ++o) {
        oldAt[o] = static_cast<int>(o);
        all.push_back(std::move(old[o]));
      }
      for (int k = 0; k < added; ++k) all.push_back(item(k));
    }
    lb->items.Assign(std::move(all));
  }
  oldAt[old.size()] = before + added;  // a position past the old end stays past it
  if (sorted) lb->sortedHint = lastAt + 1;
  // The selection, caret and anchor follow their item; in a list that was
  // empty the caret and anchor follow the first item added, as the first
  // insert leaves them on it.
  const auto follow = [&](int i) {
    if (i < 0) return i;
    if (before == 0) return firstAt;
    return i < before ? oldAt[static_cast<size_t>(i)] : i + added;
  };
  if (lb->cur >= 0) lb->cur = follow(lb->cur);
  lb->caret = follow(lb->caret);
  lb->anchor = follow(lb->anchor);
  userimpl::EnsureHeight(h, lb);
  userimpl::UpdateScroll(h, lb);
  userimpl::Redraw(h);
  return Count(lb);
}

}  // namespace listbox
