// The list-view control in its report form (see listview.h). Items are kept
// by position; the header row stands above the first row shown and scrolls
// sideways with the columns, not down with the rows.
#include "platform/user/listview.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/user/ctlcommon.h"

namespace userimpl {

namespace {

// A column inserted without LVCF_WIDTH or LVCF_FMT keeps these defaults. The column messages clamp
// widths to 0 or more, so edges summed from left to right never run backwards.
struct Column {
  std::string text;
  int width = 50;
  // Only the two alignment bits are kept here: insert and set both mask the caller's value with 3,
  // so PaintList can compare it directly with the LVCFMT_ values.
  int fmt = LVCFMT_LEFT;
};

// The texts may be fewer than the columns, because Store grows the vector only up to the sub-item
// being written. Readers go through Text, which answers an empty string for the rest: with one
// text held, Text(3) is empty.
struct Item {
  std::vector<std::string> texts;  // [0] the item's label, then its sub-items
  // LVIS_ bits. SetState is the way to change them with a repaint and a report to the parent;
  // Store writes them silently.
  UINT state = 0;
  LPARAM param = 0;
  const std::string& Text(size_t sub) const {
    static const std::string none;
    return sub < texts.size() ? texts[sub] : none;
  }
};

// The state of one control, reached from its window through LV. Any call that sends a message can
// let the parent change the items or destroy the window, so after such a call the code checks
// IsWindow and fetches this pointer again before using it.
struct List : ControlState {
  std::vector<Column> columns;
  std::vector<Item> items;
  DWORD exStyle = 0;
  // Scroll handlers may set this out of range; UpdateScroll brings it back to between 0 and the
  // item count less one page.
  int top = 0;   // the first row shown
  int xPos = 0;  // pixels scrolled sideways
  // Set while UpdateScroll runs, so that the WM_SIZE caused by a bar appearing or going does not
  // start a second pass inside the first.
  bool scrolling = false;
  bool focused = false;
  // The label edit: one edit control, made on first use and hidden between
  // edits, so that an edit ended from its own focus loss never destroys the
  // window whose message is being handled.
  HWND edit = nullptr;
  // The edit's own procedure, saved when LabelEditProc took its place. LabelEditProc passes on to
  // it whatever it does not handle itself.
  WNDPROC editProc = nullptr;
  // -1 when no edit is running. Inserting or deleting an item before it shifts this index, so that
  // it keeps naming the same item.
  int editing = -1;     // the item whose label is being edited
  bool ending = false;  // while the parent hears of the end: the edit still answers
};

List* LV(HWND h) { return StateOf<List>(h); }

// Never below 12, which also keeps the divisions in PageRows and HitTest away from zero.
int RowHeight(HWND h) { return std::max(LineHeight(h) + 2, 12); }
int HeaderHeight(HWND h) { return (StyleOf(h) & LVS_NOCOLUMNHEADER) ? 0 : RowHeight(h) + 4; }

// Counts whole rows only, and at least one even when the header fills the client. With rows of 18
// and a header of 22, a client 200 high gives 178 / 18 = 9; the part of a tenth row that shows is
// not counted.
int PageRows(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  return std::max(1, static_cast<int>((c.bottom - c.top - HeaderHeight(h)) / RowHeight(h)));
}

int TotalWidth(const List* l) {
  int w = 0;
  for (const Column& c : l->columns) w += c.width;
  return w;
}

bool Valid(const List* l, int i) { return i >= 0 && i < static_cast<int>(l->items.size()); }

// Clamps both scroll positions to the present contents and then brings the bars in line with them.
// Callers may therefore store a raw position first and leave the limits to this function.
void UpdateScroll(HWND h, List* l) {
  // Showing or hiding a bar resizes the client, which comes back here.
  if (l->scrolling) return;
  l->scrolling = true;
  RECT c;
  GetClientRect(h, &c);
  const int client = std::max(1, static_cast<int>(c.right - c.left)), width = TotalWidth(l);
  // With columns 500 wide in a client of 250, an xPos of 300 becomes 250. When the columns fit,
  // the difference is negative and the outer max gives 0.
  l->xPos = std::max(0, std::min(l->xPos, width - client));
  const int n = static_cast<int>(l->items.size()), page = PageRows(h);
  // 30 items on a page of 9 allow a top of at most 21, so deleting items near the end pulls the
  // view back up.
  l->top = std::max(0, std::min(l->top, n - page));
  if (!(StyleOf(h) & LVS_NOSCROLL)) {
    const bool wide = width > client;
    // A bar that is showing is updated even when no longer needed: the range of 0 to 0 it then
    // gets is what makes it go away.
    if (wide || (StyleOf(h) & WS_HSCROLL)) {
      // The maximum is inclusive and the page is taken off it by the scroll bar: width 500 and
      // page 250 give a last position of 499 - 250 + 1 = 250, the same limit as the clamp above.
      SCROLLINFO si{
          sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, wide ? width - 1 : 0, static_cast<UINT>(client), l->xPos, 0};
      SetScrollInfo(h, SB_HORZ, &si, TRUE);
      // The list state may have gone with the window, so not even the scrolling flag is cleared on
      // this path.
      if (!IsWindow(h)) return;
    }
    const bool tall = n > page;
    if (tall || (StyleOf(h) & WS_VSCROLL)) {
      SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, tall ? n - 1 : 0, static_cast<UINT>(page), l->top, 0};
      SetScrollInfo(h, SB_VERT, &si, TRUE);
      if (!IsWindow(h)) return;
    }
  }
  l->scrolling = false;
}

// For any change of contents, columns or position. The window can be gone on return, so a caller
// that goes on must check it first.
void Changed(HWND h, List* l) {
  UpdateScroll(h, l);
  if (IsWindow(h)) InvalidateRect(h, nullptr, TRUE);
}

// The left edge of a column, in client coordinates.
int ColumnLeft(const List* l, int col) {
  // Starting at minus the scroll offset puts columns scrolled out at negative positions: with xPos
  // 30 and a first column of 50, column 1 begins at 20. A col equal to the column count gives the
  // right edge of the last column, which PaintList uses to finish the header.
  int x = -l->xPos;
  for (int i = 0; i < col && i < static_cast<int>(l->columns.size()); ++i) x += l->columns[size_t(i)].width;
  return x;
}

// Works for rows outside the view too; those above the top come out over or above the header. With
// a header of 22, rows of 18 and top 5, row 7 spans 58 to 76.
RECT RowRect(HWND h, const List* l, int i) {
  const int y = HeaderHeight(h) + (i - l->top) * RowHeight(h);
  const int left = -l->xPos;
  // At least one pixel wide, so that a list without columns still has a rectangle that is not
  // empty.
  return RECT{left, y, left + std::max(TotalWidth(l), 1), y + RowHeight(h)};
}

RECT CellRect(HWND h, const List* l, int i, int col) {
  RECT r = RowRect(h, l, i);
  r.left = ColumnLeft(l, col);
  r.right = r.left + (col < static_cast<int>(l->columns.size()) ? l->columns[size_t(col)].width : 0);
  return r;
}

// The rectangle the highlight of a selected item covers.
RECT SelectRect(HWND h, const List* l, int i) {
  return (l->exStyle & LVS_EX_FULLROWSELECT) ? RowRect(h, l, i) : CellRect(h, l, i, 0);
}

// Both outputs are set before any return, so callers can read them on a miss. A hit on column 0 is
// the item's label; a hit on another column counts as the item only with full-row select.
int HitTest(HWND h, const List* l, POINT p, UINT* flags, int* sub) {
  *flags = LVHT_NOWHERE;
  *sub = -1;
  // Without this the division below would round a point just above the first row towards zero and
  // take it for a hit on that row.
  if (p.y < HeaderHeight(h)) return -1;
  const int i = l->top + (p.y - HeaderHeight(h)) / RowHeight(h);
  if (!Valid(l, i)) return -1;
  int x = -l->xPos;
  for (size_t c = 0; c < l->columns.size(); ++c) {
    // The right edge belongs to the next column, so neighbouring columns never both match and a
    // column of width 0 cannot be hit.
    if (p.x >= x && p.x < x + l->columns[c].width) {
      *sub = static_cast<int>(c);
      break;
    }
    x += l->columns[c].width;
  }
  // Right of the last column there is no item, even at the height of a filled row.
  if (*sub < 0) return -1;
  if (*sub == 0) {
    *flags = LVHT_ONITEMLABEL;
    return i;
  }
  if (!(l->exStyle & LVS_EX_FULLROWSELECT)) return -1;
  *flags = LVHT_ONITEM;
  return i;
}

// The header must be the first member of the caller's notification structure, since the parent
// receives only its address and reads the larger structure from there. The call waits for the
// parent, which may do anything meanwhile, destroying the list included. With no parent the answer
// is 0, which BeginEdit takes as leave to edit and EndEdit as a refusal of the text.
LRESULT Send(HWND h, NMHDR& hdr, int code) {
  HWND parent = NotifyTarget(h);
  if (!parent) return 0;
  hdr = NMHDR{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), static_cast<UINT>(code)};
  return SendMessageA(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// An item's state changed in the bits of mask: set, then reported.
void SetState(HWND h, int i, UINT state, UINT mask) {
  List* l = LV(h);
  if (!l || !Valid(l, i)) return;
  Item& it = l->items[size_t(i)];
  // Bits outside the mask stay as they were. From selected and focused (3), state 0 with mask
  // LVIS_SELECTED (2) leaves 1, focused alone.
  const UINT old = it.state, now = (old & ~mask) | (state & mask);
  // A state that stays the same is neither repainted nor reported, so setting it again from a
  // notification handler does not loop.
  if (old == now) return;
  it.state = now;
  InvalidateRect(h, nullptr, TRUE);
  // Everything the parent needs is copied before the send, as the reference to the item may no
  // longer hold afterwards.
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = it.param;
  Send(h, nm.hdr, LVN_ITEMCHANGED);
}

// The states of every item but one cleared (all with -1), each change reported.
void ClearOthers(HWND h, int keep, UINT mask) {
  for (int i = 0;; ++i) {
    // Fetched anew and measured against the current count on each turn, because SetState tells the
    // parent, which may delete items or destroy the list between two steps.
    List* l = LV(h);
    if (!l || i >= static_cast<int>(l->items.size())) return;
    if (i != keep && (l->items[size_t(i)].state & mask)) SetState(h, i, 0, mask);
  }
}

// One item selected and focused alone, as a click or the keys leave it.
void SelectOnly(HWND h, int i) {
  // The others lose their bits first, so the parent hears of the old selection ending before the
  // new one begins.
  ClearOthers(h, i, LVIS_SELECTED | LVIS_FOCUSED);
  if (IsWindow(h)) SetState(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Scrolls by the least that shows the whole row. On a page of 9 with top 0, item 12 moves top to
// 4, so rows 4 to 12 show.
void EnsureVisible(HWND h, List* l, int i) {
  if (!Valid(l, i)) return;
  const int page = PageRows(h);
  if (i < l->top) l->top = i;
  if (i >= l->top + page) l->top = i - page + 1;
  Changed(h, l);
}

// The search begins after start, so -1 covers the whole list, and it does not wrap round. When
// both flags are given an item must have both bits; with neither, the next index is the answer.
int NextItem(const List* l, int start, UINT flags) {
  for (int i = start + 1; i < static_cast<int>(l->items.size()); ++i) {
    const UINT s = l->items[size_t(i)].state;
    if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
    if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
    return i;
  }
  return -1;
}

// Copies the fields named by the mask without any repaint or notification; that is left to the
// caller. A null text leaves the old one alone.
void Store(List* l, Item& it, const LVITEMA& src) {
  if ((src.mask & LVIF_TEXT) && src.pszText) {
    const size_t sub = static_cast<size_t>(std::max(0, src.iSubItem));
    if (it.texts.size() <= sub) it.texts.resize(sub + 1);
    it.texts[sub] = src.pszText;
  }
  // The parameter and state belong to the whole item, so a sub-item's structure cannot alter them.
  if (src.iSubItem == 0) {
    if (src.mask & LVIF_PARAM) it.param = src.lParam;
    if (src.mask & LVIF_STATE) it.state = (it.state & ~src.stateMask) | (src.state & src.stateMask);
  }
  (void)l;
}

void PaintList(HWND h, List* l) {
  Paint p(h);
  if (!p.dc) return;
  const bool enabled = IsWindowEnabled(h) != FALSE;
  // WM_ERASEBKGND does nothing but answer 1, so this fill is what clears the old picture. Rows are
  // drawn next and the header last, over anything lying at its height.
  FillSolid(p.dc, p.client, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  const int rh = RowHeight(h), hh = HeaderHeight(h);
  const UINT cellFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  auto Align = [](int fmt) -> UINT {
    return fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
  };
  const COLORREF text = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  // Without the focus a selection is hidden unless the style keeps it; it is then drawn in the
  // button colour instead of the highlight.
  const bool showSel = l->focused || (StyleOf(h) & LVS_SHOWSELALWAYS);
  for (int i = l->top; i < static_cast<int>(l->items.size()); ++i) {
    const RECT row = RowRect(h, l, i);
    // Tests the row's top, not its bottom, so a row only partly in view is still drawn.
    if (row.top >= p.client.bottom) break;
    const Item& it = l->items[size_t(i)];
    const bool sel = (it.state & LVIS_SELECTED) && showSel;
    const RECT band = SelectRect(h, l, i);
    if (sel) FillSolid(p.dc, band, GetSysColor(l->focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    for (size_t c = 0; c < l->columns.size(); ++c) {
      RECT cell = CellRect(h, l, i, int(c));
      if (cell.right <= p.client.left || cell.left >= p.client.right) continue;
      // The highlight's text colour goes only to cells that lie on the highlighted band; otherwise
      // light text could land on the plain background.
      const bool lit = sel && l->focused && (c == 0 || (l->exStyle & LVS_EX_FULLROWSELECT));
      cell.left += 4, cell.right -= 2;
      Text(p.dc, it.Text(c).c_str(), cell, cellFormat | Align(l->columns[c].fmt),
           lit ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    }
    if (l->exStyle & LVS_EX_GRIDLINES) HLine(p.dc, row.left, row.right, row.bottom - 1, GetSysColor(COLOR_BTNFACE));
    if ((it.state & LVIS_FOCUSED) && l->focused) FocusRect(p.dc, band);
  }
  (void)rh;
  if (hh > 0) {
    RECT bar{p.client.left, 0, p.client.right, hh};
    FillSolid(p.dc, bar, GetSysColor(COLOR_BTNFACE));
    for (size_t c = 0; c < l->columns.size(); ++c) {
      RECT cell{ColumnLeft(l, int(c)), 0, ColumnLeft(l, int(c)) + l->columns[c].width, hh};
      if (cell.right <= p.client.left || cell.left >= p.client.right) continue;
      Edge(p.dc, cell, true, false);
      cell.left += 4, cell.right -= 2;
      Text(p.dc, l->columns[c].text.c_str(), cell, cellFormat | Align(l->columns[c].fmt),
           enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
    }
    const int end = ColumnLeft(l, static_cast<int>(l->columns.size()));
    // The space right of the last column gets a blank header piece, so the bar reaches across the
    // whole client.
    if (end < p.client.right)
      Edge(p.dc, RECT{end, 0, std::max(static_cast<int>(p.client.right), end + 2), hh}, true, false);
  }
}

// Ends the label edit: the parent hears the typed text (none when
// cancelled), the edit still answering, and decides whether the item takes
// it; it may open the edit again meanwhile.
void EndEdit(HWND h, bool cancel) {
  List* l = LV(h);
  if (!l || l->editing < 0 || !l->edit) return;
  const int i = l->editing;
  l->editing = -1;  // first, so that a focus loss while the parent answers ends nothing
  HWND edit = l->edit;
  // Taken before the parent is told, since the parent can reach the edit during the notification
  // and change it.
  std::string typed = RawText(edit);
  // With no item to take the text there is nothing to ask the parent, so the edit is just hidden.
  if (!Valid(l, i)) {
    ShowWindow(edit, SW_HIDE);
    return;
  }
  NMLVDISPINFOA di{};
  di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  di.item.iItem = i;
  di.item.state = l->items[size_t(i)].state;
  di.item.lParam = l->items[size_t(i)].param;
  // A writable copy with its terminator, so "abc" gives a size of 4. The item is filled from this
  // buffer afterwards, so a change the parent makes in place is what gets stored.
  std::vector<char> buf(typed.begin(), typed.end());
  buf.push_back('\0');
  // The null text is how the parent tells a cancelled edit from one that ended with an empty
  // label.
  di.item.pszText = cancel ? nullptr : buf.data();
  di.item.cchTextMax = cancel ? 0 : static_cast<int>(buf.size());
  l->ending = true;
  const LRESULT take = Send(h, di.hdr, LVN_ENDLABELEDITA);
  if (!IsWindow(h)) return;
  l = LV(h);
  l->ending = false;
  // The parent may have deleted items while it answered, so the index is checked again before the
  // text is written.
  if (!cancel && take && Valid(l, i)) {
    Item& it = l->items[size_t(i)];
    if (it.texts.empty()) it.texts.resize(1);
    it.texts[0] = buf.data();
  }
  // An index of 0 or more here means that the parent began a new edit from its handler; hiding the
  // shared edit window would then close that one.
  if (l->editing < 0) {
    // Not opened again by the parent: the edit goes away.
    if (GetFocus() == edit) SetFocus(h);
    // Moving the focus sends WM_KILLFOCUS to the edit. As the index is already -1, LabelEditProc
    // does not end the edit a second time, but the messages may still have destroyed the list.
    if (!IsWindow(h)) return;
    ShowWindow(edit, SW_HIDE);
  }
  Changed(h, LV(h));
}

// The procedure put in front of the edit's own. It turns Enter, Escape and loss of focus into
// EndEdit, and passes the rest on.
LRESULT CALLBACK LabelEditProc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = GetParent(e);
  List* l = h ? LV(h) : nullptr;
  WNDPROC base = l ? l->editProc : nullptr;
  if (!base) return DefWindowProcA(e, msg, wp, lp);
  // Read once before anything is forwarded. A hidden edit still gets messages, and then it must
  // behave as a plain edit and end nothing.
  const bool active = l->editing >= 0;
  switch (msg) {
    case WM_GETDLGCODE:
      // Enter and Escape are the edit's while it runs, not the dialog's buttons.
      if (active) return CallWindowProcA(base, e, msg, wp, lp) | DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
      if (active && (wp == VK_RETURN || wp == VK_ESCAPE)) {
        EndEdit(h, wp == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      // The key press has already done its work in WM_KEYDOWN; the character that follows from it
      // must not reach the edit as well.
      if (wp == '\r' || wp == '\n' || wp == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      // The edit finishes its own handling of the focus loss first, as EndEdit may let the parent
      // destroy the windows.
      const LRESULT r = CallWindowProcA(base, e, msg, wp, lp);
      if (active) EndEdit(h, false);
      return r;
    }
    default: break;
  }
  return CallWindowProcA(base, e, msg, wp, lp);
}

// Answers the edit window, or null when the item does not exist, the parent refuses, or the edit
// has ended before this returns.
HWND BeginEdit(HWND h, int i) {
  List* l = LV(h);
  if (!l || !Valid(l, i)) return nullptr;
  // A running edit is ended as if accepted. The parent hears of it and may delete items or the
  // list, hence the repeated checks of window and index.
  if (l->editing >= 0) EndEdit(h, false);
  if (!IsWindow(h)) return nullptr;
  l = LV(h);
  if (!Valid(l, i)) return nullptr;
  if (!l->edit) {
    HWND e = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10, 10, h, nullptr, nullptr,
                             nullptr);
    if (!e) return nullptr;
    l = LV(h);
    l->edit = e;
    // The old procedure must be saved before the replacement is installed, since LabelEditProc
    // looks it up for each message.
    l->editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(e, GWLP_WNDPROC));
    SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LabelEditProc));
  }
  HWND e = l->edit;
  // Sent for each edit, not just on creation, because the list's font may have changed since the
  // last one.
  SendMessageA(e, WM_SETFONT, static_cast<WPARAM>(SendMessageA(h, WM_GETFONT, 0, 0)), FALSE);
  SendMessageA(e, EM_LIMITTEXT, 0, 0);  // the parent limits it when the edit begins
  SetWindowTextA(e, l->items[size_t(i)].Text(0).c_str());
  // The edit answers LVM_GETEDITCONTROL while the parent is asked.
  l->editing = i;
  NMLVDISPINFOA di{};
  di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  di.item.iItem = i;
  di.item.state = l->items[size_t(i)].state;
  di.item.lParam = l->items[size_t(i)].param;
  // The parent gets a copy, so writing to the text it is shown does not touch the item.
  std::vector<char> buf(l->items[size_t(i)].Text(0).begin(), l->items[size_t(i)].Text(0).end());
  buf.push_back('\0');
  di.item.pszText = buf.data();
  di.item.cchTextMax = static_cast<int>(buf.size());
  const LRESULT refused = Send(h, di.hdr, LVN_BEGINLABELEDITA);
  if (!IsWindow(h)) return nullptr;
  l = LV(h);
  // The handler may have ended this edit or begun another. The index is reset only if it still
  // names this item, so a newer edit is left running.
  if (refused || l->editing != i || !Valid(l, i)) {
    if (l->editing == i) l->editing = -1;
    return nullptr;
  }
  // Scrolling comes before measuring, as it moves the cell that the edit is to cover.
  EnsureVisible(h, l, i);
  RECT r = CellRect(h, l, i, 0);
  RECT c;
  GetClientRect(h, &c);
  r.right = std::min(r.right, c.right);
  // A cell from 10 to 300 in a client 250 wide gives an edit 240 wide. The minimum of 16 keeps it
  // usable on a very narrow column.
  MoveWindow(e, r.left, r.top, std::max(static_cast<int>(r.right - r.left), 16), r.bottom - r.top, FALSE);
  ShowWindow(e, SW_SHOW);
  SendMessageA(e, EM_SETSEL, 0, -1);
  SetFocus(e);
  l = LV(h);
  if (!l || l->editing != i) return nullptr;  // the focus change ended it at once
  return e;
}

void Click(HWND h, UINT msg, LPARAM lp) {
  List* l = LV(h);
  // Noted before the lines below move the focus. A click that takes the focus from a label edit or
  // another window therefore only selects, and does not open an edit.
  const bool wasFocused = GetFocus() == h;
  if (l->editing >= 0) EndEdit(h, false);
  if (!IsWindow(h)) return;
  if (GetFocus() != h) {
    SetFocus(h);
    if (!IsWindow(h)) return;
  }
  l = LV(h);
  const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  UINT flags = 0;
  int sub = -1;
  const int i = HitTest(h, l, p, &flags, &sub);
  // A label opens for editing on a single press only when its item was already the one selected
  // item and the list had the focus. The second press of a double click arrives as another message
  // and never gets in here.
  if (msg == WM_LBUTTONDOWN && i >= 0 && (StyleOf(h) & LVS_EDITLABELS) && (flags & LVHT_ONITEMLABEL) && sub == 0 &&
      wasFocused && (l->items[size_t(i)].state & LVIS_SELECTED) && ListView_GetSelectedCount(h) == 1) {
    BeginEdit(h, i);
    return;
  }
  if (i >= 0)
    SelectOnly(h, i);
  else
    ClearOthers(h, -1, LVIS_SELECTED);
  if (!IsWindow(h)) return;
  NMITEMACTIVATE nm{};
  nm.iItem = i;
  nm.iSubItem = sub;
  nm.ptAction = p;
  l = LV(h);
  // A click on no item has index -1, which Valid refuses, so the parameter stays 0. The check also
  // covers items deleted while the selection was being reported.
  if (Valid(l, i)) nm.lParam = l->items[size_t(i)].param;
  Send(h, nm.hdr, msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_CLICK);
}

// The parent hears of the key before the list acts on it, even when the list is empty or has no
// use for the key. The count and current item are read only afterwards, so changes made by the
// handler are respected.
void KeyDown(HWND h, WPARAM vk) {
  NMLVKEYDOWN kd{};
  kd.wVKey = static_cast<WORD>(vk);
  Send(h, kd.hdr, LVN_KEYDOWN);
  if (!IsWindow(h)) return;
  List* l = LV(h);
  const int n = static_cast<int>(l->items.size());
  if (n == 0) return;
  // Movement starts from the focused item, else from the first selected one, else from -1, in
  // which case the up and down arrows both go to the first item.
  int cur = NextItem(l, -1, LVNI_FOCUSED);
  if (cur < 0) cur = NextItem(l, -1, LVNI_SELECTED);
  // One row less than a page, so that a row of the old view stays in sight: a page of 9 moves by
  // 8.
  const int page = std::max(1, PageRows(h) - 1);
  int to = cur;
  switch (vk) {
    case VK_UP: to = cur < 0 ? 0 : cur - 1; break;
    case VK_DOWN: to = cur < 0 ? 0 : cur + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = cur - page; break;
    case VK_NEXT: to = cur + page; break;
    case VK_F2:
      if ((StyleOf(h) & LVS_EDITLABELS) && cur >= 0) BeginEdit(h, cur);
      return;
    default: return;
  }
  // Steps past either end stop at the first or last item instead of wrapping round.
  to = std::max(0, std::min(to, n - 1));
  SelectOnly(h, to);
  if (IsWindow(h)) EnsureVisible(h, LV(h), to);
}

}  // namespace

LRESULT CALLBACK ListViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  List* l = LV(h);
  if (!l) return 0;
  switch (msg) {
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(l->items.size());
    case LVM_INSERTITEMA: {
      auto* src = reinterpret_cast<const LVITEMA*>(lp);
      if (!src || src->iSubItem != 0) return -1;
      Item it;
      it.texts.resize(1);
      Store(l, it, *src);
      // An index past the end appends and a negative one inserts at the front; the answer is the
      // place really used.
      const int at = std::max(0, std::min(src->iItem, static_cast<int>(l->items.size())));
      l->items.insert(l->items.begin() + at, std::move(it));
      // The edited item moves down with the others: an edit on item 3 goes to 4 when something is
      // inserted at 1. An index of -1 is below any place, so it is left alone.
      if (l->editing >= at) ++l->editing;
      // A new item that arrives selected takes the selection from the rest. These bits are cleared
      // directly, so no LVN_ITEMCHANGED is sent for them.
      if ((StyleOf(h) & LVS_SINGLESEL) && (l->items[size_t(at)].state & LVIS_SELECTED))
        for (size_t k = 0; k < l->items.size(); ++k)
          if (int(k) != at) l->items[k].state &= ~static_cast<UINT>(LVIS_SELECTED);
      Changed(h, l);
      return at;
    }
    case LVM_DELETEITEM: {
      const int i = static_cast<int>(wp);
      if (!Valid(l, i)) return FALSE;
      if (l->editing == i) {
        // Its label edit goes with it, without asking the parent about a label
        // that no longer has an item.
        l->editing = -1;
        if (GetFocus() == l->edit) SetFocus(h);
        ShowWindow(l->edit, SW_HIDE);
      } else if (l->editing > i) {
        --l->editing;
      }
      // Sent while the item is still in the list, so the parent can read it once more and release
      // what its parameter refers to.
      NMLISTVIEW nm{};
      nm.iItem = i;
      nm.lParam = l->items[size_t(i)].param;
      Send(h, nm.hdr, LVN_DELETEITEM);
      if (!IsWindow(h)) return TRUE;
      l = LV(h);
      // Checked again because the parent may have removed items itself during the notification.
      if (Valid(l, i)) l->items.erase(l->items.begin() + i);
      Changed(h, l);
      return TRUE;
    }
    case LVM_DELETEALLITEMS: {
      if (l->editing >= 0) {
        l->editing = -1;
        if (GetFocus() == l->edit) SetFocus(h);
        ShowWindow(l->edit, SW_HIDE);
      }
      // One notification with index -1 stands for all the items; no LVN_DELETEITEM is sent for
      // each.
      NMLISTVIEW nm{};
      nm.iItem = -1;
      Send(h, nm.hdr, LVN_DELETEALLITEMS);
      if (!IsWindow(h)) return TRUE;
      l = LV(h);
      l->items.clear();
      l->top = 0;
      Changed(h, l);
      return TRUE;
    }
    case LVM_GETITEMA: {
      auto* out = reinterpret_cast<LVITEMA*>(lp);
      if (!out || !Valid(l, out->iItem)) return FALSE;
      const Item& it = l->items[size_t(out->iItem)];
      if ((out->mask & LVIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        const std::string& s = it.Text(size_t(std::max(0, out->iSubItem)));
        sjis::CopyBounded(out->pszText, static_cast<size_t>(out->cchTextMax), s.c_str(), s.size());
      }
      if (out->mask & LVIF_PARAM) out->lParam = it.param;
      if (out->mask & LVIF_STATE) out->state = it.state & out->stateMask;
      return TRUE;
    }
    case LVM_SETITEMA: {
      auto* src = reinterpret_cast<const LVITEMA*>(lp);
      if (!src || !Valid(l, src->iItem)) return FALSE;
      LVITEMA copy = *src;
      const UINT stateMask = (copy.mask & LVIF_STATE) ? copy.stateMask : 0;
      // The state is held back from Store, which would write it silently, and goes through
      // SetState below so that the parent hears of the change.
      copy.mask &= ~static_cast<UINT>(LVIF_STATE);
      Store(l, l->items[size_t(src->iItem)], copy);
      Changed(h, l);
      if (stateMask && src->iSubItem == 0) SetState(h, src->iItem, src->state, stateMask);
      return TRUE;
    }
    case LVM_SETITEMSTATE: {
      auto* src = reinterpret_cast<const LVITEMA*>(lp);
      if (!src) return FALSE;
      const int i = static_cast<int>(static_cast<intptr_t>(wp));
      if (i == -1) {
        // The window and the count are tested before each step, since each SetState can run the
        // parent's handler.
        for (int k = 0; IsWindow(h) && k < static_cast<int>(LV(h)->items.size()); ++k)
          SetState(h, k, src->state, src->stateMask);
        return TRUE;
      }
      if (!Valid(l, i)) return FALSE;
      // Others are cleared only when the bit is being turned on, that is, set in both mask and
      // state. Taking the selection from one item leaves the others as they are.
      if ((src->stateMask & src->state & LVIS_SELECTED) && (StyleOf(h) & LVS_SINGLESEL))
        ClearOthers(h, i, LVIS_SELECTED);
      // Only one item may have the focus, whatever the list's style, so this does not depend on
      // LVS_SINGLESEL.
      if ((src->stateMask & src->state & LVIS_FOCUSED) && IsWindow(h)) ClearOthers(h, i, LVIS_FOCUSED);
      if (IsWindow(h)) SetState(h, i, src->state, src->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE: {
      const int i = static_cast<int>(wp);
      return Valid(l, i) ? static_cast<LRESULT>(l->items[size_t(i)].state & static_cast<UINT>(lp)) : 0;
    }
    case LVM_GETITEMTEXTA: {
      auto* out = reinterpret_cast<LVITEMA*>(lp);
      const int i = static_cast<int>(wp);
      if (!out || !out->pszText || out->cchTextMax <= 0) return 0;
      // Emptied before the index is checked, so a caller asking for an item that does not exist
      // reads an empty string and not old contents.
      out->pszText[0] = 0;
      if (!Valid(l, i)) return 0;
      const std::string& s = l->items[size_t(i)].Text(size_t(std::max(0, out->iSubItem)));
      sjis::CopyBounded(out->pszText, static_cast<size_t>(out->cchTextMax), s.c_str(), s.size());
      return static_cast<LRESULT>(std::strlen(out->pszText));
    }
    case LVM_SETITEMTEXTA: {
      auto* src = reinterpret_cast<const LVITEMA*>(lp);
      const int i = static_cast<int>(wp);
      if (!src || !Valid(l, i)) return FALSE;
      LVITEMA copy = *src;
      // This message gives only a text and a sub-item; the caller need not fill in the mask, so it
      // is set here.
      copy.mask = LVIF_TEXT;
      Store(l, l->items[size_t(i)], copy);
      Changed(h, l);
      return TRUE;
    }
    case LVM_GETNEXTITEM: return NextItem(l, static_cast<int>(static_cast<intptr_t>(wp)), LOWORD(lp));
    case LVM_GETSELECTEDCOUNT: {
      LRESULT n = 0;
      for (const Item& it : l->items) n += (it.state & LVIS_SELECTED) ? 1 : 0;
      return n;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      const int i = static_cast<int>(wp);
      if (!r || !Valid(l, i)) return FALSE;
      // The rectangle also carries input: the sub-item in top for one message, the wanted part in
      // left for the other. Both must be read before the result overwrites them.
      const int sub = msg == LVM_GETSUBITEMRECT ? r->top : 0;
      // Column 0 is accepted even when the list has no columns; its rectangle then has no width.
      if (sub < 0 || sub >= std::max(1, static_cast<int>(l->columns.size()))) return FALSE;
      *r = (msg == LVM_GETITEMRECT && r->left == LVIR_BOUNDS) ? RowRect(h, l, i) : CellRect(h, l, i, sub);
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* hi = reinterpret_cast<LVHITTESTINFO*>(lp);
      if (!hi) return -1;
      hi->iItem = HitTest(h, l, hi->pt, &hi->flags, &hi->iSubItem);
      return hi->iItem;
    }
    case LVM_ENSUREVISIBLE:
      if (!Valid(l, static_cast<int>(wp))) return FALSE;
      EnsureVisible(h, l, static_cast<int>(wp));
      return TRUE;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTOPINDEX: return l->top;
    case LVM_GETCOUNTPERPAGE: return PageRows(h);
    case LVM_EDITLABELA: return reinterpret_cast<LRESULT>(BeginEdit(h, static_cast<int>(static_cast<intptr_t>(wp))));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(l->editing >= 0 || l->ending ? l->edit : nullptr);
    case LVM_INSERTCOLUMNA: {
      auto* c = reinterpret_cast<const LVCOLUMNA*>(lp);
      if (!c) return -1;
      Column col;
      if ((c->mask & LVCF_TEXT) && c->pszText) col.text = c->pszText;
      if (c->mask & LVCF_WIDTH) col.width = std::max(0, c->cx);
      if (c->mask & LVCF_FMT) col.fmt = c->fmt & 3;
      const int at = std::max(0, std::min(static_cast<int>(wp), static_cast<int>(l->columns.size())));
      l->columns.insert(l->columns.begin() + at, std::move(col));
      // The texts move with their columns; column 0 stays the item's label.
      if (at > 0)
        for (Item& it : l->items)
          if (static_cast<int>(it.texts.size()) > at) it.texts.insert(it.texts.begin() + at, std::string());
      Changed(h, l);
      return at;
    }
    case LVM_GETCOLUMNA: {
      auto* c = reinterpret_cast<LVCOLUMNA*>(lp);
      const int i = static_cast<int>(wp);
      if (!c || i < 0 || i >= static_cast<int>(l->columns.size())) return FALSE;
      const Column& col = l->columns[size_t(i)];
      if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0)
        sjis::CopyBounded(c->pszText, static_cast<size_t>(c->cchTextMax), col.text.c_str(), col.text.size());
      if (c->mask & LVCF_WIDTH) c->cx = col.width;
      if (c->mask & LVCF_FMT) c->fmt = col.fmt;
      if (c->mask & LVCF_SUBITEM) c->iSubItem = i;
      return TRUE;
    }
    case LVM_SETCOLUMNA: {
      auto* c = reinterpret_cast<const LVCOLUMNA*>(lp);
      const int i = static_cast<int>(wp);
      if (!c || i < 0 || i >= static_cast<int>(l->columns.size())) return FALSE;
      Column& col = l->columns[size_t(i)];
      if ((c->mask & LVCF_TEXT) && c->pszText) col.text = c->pszText;
      if (c->mask & LVCF_WIDTH) col.width = std::max(0, c->cx);
      if (c->mask & LVCF_FMT) col.fmt = c->fmt & 3;
      Changed(h, l);
      return TRUE;
    }
    case LVM_DELETECOLUMN: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(l->columns.size())) return FALSE;
      l->columns.erase(l->columns.begin() + i);
      if (i > 0)
        for (Item& it : l->items)
          if (static_cast<int>(it.texts.size()) > i) it.texts.erase(it.texts.begin() + i);
      Changed(h, l);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      const int i = static_cast<int>(wp);
      return i >= 0 && i < static_cast<int>(l->columns.size()) ? l->columns[size_t(i)].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= static_cast<int>(l->columns.size())) return FALSE;
      // The width is the low word read as signed, so a negative value becomes 0 and not a column
      // of some 65,000 pixels.
      l->columns[size_t(i)].width = std::max(0, static_cast<int>(static_cast<short>(LOWORD(lp))));
      Changed(h, l);
      return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = l->exStyle;
      // A mask of 0 means all bits. With old style 0x20 and new value 1, mask 1 gives 0x21, while
      // mask 0 gives 1.
      const DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
      l->exStyle = (old & ~mask) | (static_cast<DWORD>(lp) & mask);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(l->exStyle);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintList(h, l); return 0;
    case WM_SIZE: UpdateScroll(h, l); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      l->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Click(h, msg, lp); return 0;
    case WM_KEYDOWN: KeyDown(h, wp); return 0;
    case WM_VSCROLL:
      // The result need not be in range, as Changed clamps it. The horizontal bar and the wheel
      // rely on the same step.
      l->top = ScrolledRow(l->top, wp, PageRows(h), static_cast<int>(l->items.size()));
      Changed(h, l);
      return 0;
    case WM_HSCROLL: {
      RECT c;
      GetClientRect(h, &c);
      l->xPos = ScrolledOffset(l->xPos, wp, static_cast<int>(c.right - c.left));
      Changed(h, l);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // A full notch of 120 moves three rows, upwards when positive. Multiplying first lets a
      // finer wheel count too: 40 gives one row, though anything smaller rounds to none.
      l->top -= 3 * GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
      Changed(h, l);
      return 0;
    case WM_DESTROY:
      l->editing = -1;  // the edit goes with its parent; its text is not asked for
      return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace userimpl

namespace script {

// Clicks the middle of an item's label. The item is scrolled into view first, because its
// rectangle depends on the scroll position; a label spanning 0 to 120 and 58 to 76 is clicked at
// 60, 67. Answers FALSE, without clicking, for a dead window or an index out of range.
BOOL ClickListViewItem(HWND list, int item, bool twice) {
  if (!IsWindow(list) || item < 0 || item >= ListView_GetItemCount(list)) return FALSE;
  ListView_EnsureVisible(list, item, FALSE);
  RECT r{};
  if (!ListView_GetItemRect(list, item, &r, LVIR_LABEL)) return FALSE;
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  return twice ? DoubleClick(list, x, y) : Click(list, x, y);
}

}  // namespace script
