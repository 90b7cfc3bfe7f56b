/*
 * Wraps a system list box and ties its selection to an application variable, and holds the text
 * and drawing helpers shared by the list controls. Selecting through the class or by the user ends
 * in Input, which copies the selection to the bound variable; Update goes the other way. Whether a
 * bound int or short means an index or an item's datum depends on m_itemData, which is set as soon
 * as a datum is stored. Owner-drawn lists pass from MeasureItem to DrawItem, which packs the
 * settings and callbacks into a CLIB_ListLook for CLIB_DrawListItem.
 */
#include "core/classlib/listbox.h"

#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/tab.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"

#include "core/classlib/dispatch.h"

namespace {
// The constant exists for its initializer: the class is registered for routing during static
// initialization.
const bool routed = CLIB_RouteClass(typeid(C_LISTBOX), CLIB_ROUTE_OWNID);
}  // namespace

// ---- Shared by the list controls ---------------------------------------------

void CLIB_OnTabPage(C_CONTROL* control, C_TAB* tab, int page) {
  if (!control || !tab) return;
  control->TabId(tab->Id());
  control->TabItem(page);
}

// Fetches an item's text by the messages of the calling control's kind. Size 0 means no limit, and
// then the buffer must hold the longest item. On a missing window or a failed length query the
// buffer is left empty.
void CLIB_ItemText(HWND list, unsigned int lenMsg, unsigned int textMsg, int index, char* buffer, size_t size) {
  if (!buffer) return;
  buffer[0] = '\0';
  if (!list) return;
  if (size == 0) {
    SendMessageA(list, textMsg, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
    return;
  }
  LRESULT len = SendMessageA(list, lenMsg, WPARAM(index), 0);
  if (len < 0) return;
  // Strictly less, to leave room for the terminator: 9 characters fit a buffer of 10, while 10
  // take the path below.
  if (size_t(len) < size) {
    SendMessageA(list, textMsg, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
    buffer[size - 1] = '\0';
    return;
  }
  // The text message has no size argument and would overrun the buffer, so the whole item goes to
  // a temporary first and is cut from there.
  std::string whole(size_t(len) + 1, '\0');
  SendMessageA(list, textMsg, WPARAM(index), reinterpret_cast<LPARAM>(&whole[0]));
  sjis::CopyBounded(buffer, size, whole.c_str());
}

// Draws one item from the look's settings: background, text lines, the draw callback's part and
// the separator. The context's state is saved on entry and restored at the end, so callbacks may
// change it.
void CLIB_DrawListItem(DRAWITEMSTRUCT* r, const CLIB_ListLook& look) {
  HDC dc = r->hDC;
  int saved = SaveDC(dc);
  // The dotted separator: every other pixel of every other row.
  static const WORD rows[8] = {0xAA, 0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00};
  HBITMAP dots = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH dotted = CreatePatternBrush(dots);

  int back = COLOR_WINDOW, fore = COLOR_WINDOWTEXT, selected = 0;
  // Grey is tested first, so an item both grey and selected gets grey text, and the callback is
  // told it is not selected.
  if (r->itemState & ODS_GRAYED) {
    fore = COLOR_GRAYTEXT;
  } else if (r->itemState & ODS_SELECTED) {
    back = COLOR_HIGHLIGHT;
    fore = COLOR_HIGHLIGHTTEXT;
    selected = 1;
  }
  HBRUSH background = CreateSolidBrush(GetSysColor(back));
  RECT& rc = r->rcItem;
  // An empty list asks only for its focus rectangle (item -1): callbacks
  // are given real items only.
  int index = int(r->itemID);
  if (!(r->itemState & ODS_DISABLED)) {
    // An unselected item in a plain redraw is not filled; its background is left as it is.
    if ((r->itemAction & (ODA_SELECT | ODA_FOCUS)) || (r->itemState & ODS_SELECTED)) FillRect(dc, &rc, background);
    if ((look.text || look.lineText) && index >= 0) {
      SetTextColor(dc, GetSysColor(fore));
      SetBkColor(dc, GetSysColor(back));
      int lines = look.lines > 0 ? look.lines : 1;
      for (int i = 0; i < lines; ++i) {
        char* text = look.lineText ? look.lineText(index, i) : look.text(index);
        if (!text) continue;
        // Shares the height less the margin among the lines: with top 0, bottom 40, margin 4 and
        // two lines, the text starts at 2 and 20.
        int y = rc.top + look.margin / 2 + ((rc.bottom - rc.top - look.margin) * i) / lines;
        TabbedTextOutA(dc, rc.left, y, text, int(std::strlen(text)), look.tabs ? look.tabCount : 0, look.tabs, rc.left);
      }
    }
    if (look.draw && index >= 0) look.draw(dc, index, rc.left, rc.top, rc.right, rc.bottom, selected);
    // A separator is drawn from a given bottom edge on; a list box passes the item's own bottom,
    // so the test holds there.
    if (!(look.flags & CLIB_LF_NOSEPARATOR) && rc.bottom >= look.separatorFrom) {
      RECT line{rc.left, rc.bottom - 1, rc.right, rc.bottom};
      FrameRect(dc, &line, dotted);
    }
  }
  // rc refers to r->rcItem, so the caller sees this change: a focused item's rectangle without the
  // separator row, or an empty one when there is no focus.
  if (r->itemState & ODS_FOCUS)
    rc.bottom -= 1;
  else
    rc = RECT{0, 0, 0, 0};
  // The context goes back to its old state before the brushes and the bitmap are deleted.
  RestoreDC(dc, saved);
  DeleteObject(background);
  DeleteObject(dotted);
  DeleteObject(dots);
}

// ---- C_LISTBOX ----------------------------------------------------------------------

C_LISTBOX::C_LISTBOX(void* owner, int id, unsigned int flags) { Const(owner, id, flags); }
// The variable is stored after Const, which clears the bound pointers. It must outlive the
// control, because Input writes through it.
C_LISTBOX::C_LISTBOX(void* owner, int id, int* variable, unsigned int flags) {
  Const(owner, id, flags);
  m_int = variable;
}
C_LISTBOX::C_LISTBOX(void* owner, int id, short* variable, unsigned int flags) {
  Const(owner, id, flags);
  m_short = variable;
}
C_LISTBOX::C_LISTBOX(void* owner, int id, long* variable, unsigned int flags) {
  Const(owner, id, flags);
  m_long = variable;
}
C_LISTBOX::C_LISTBOX(void* owner, C_TAB* tab, int page, int id, unsigned int flags) : C_LISTBOX(owner, id, flags) {
  CLIB_OnTabPage(this, tab, page);
}
C_LISTBOX::C_LISTBOX(void* owner, C_TAB* tab, int page, int id, int* variable, unsigned int flags)
    : C_LISTBOX(owner, id, variable, flags) {
  CLIB_OnTabPage(this, tab, page);
}
C_LISTBOX::C_LISTBOX(void* owner, C_TAB* tab, int page, int id, short* variable, unsigned int flags)
    : C_LISTBOX(owner, id, variable, flags) {
  CLIB_OnTabPage(this, tab, page);
}
C_LISTBOX::C_LISTBOX(void* owner, C_TAB* tab, int page, int id, long* variable, unsigned int flags)
    : C_LISTBOX(owner, id, variable, flags) {
  CLIB_OnTabPage(this, tab, page);
}
// Const leaves m_textSize at 0, which CLIB_ItemText takes as no limit, so the buffer must have
// room for the longest item.
C_LISTBOX::C_LISTBOX(void* owner, C_TAB* tab, int page, int id, char* buffer, unsigned int flags) {
  Const(owner, id, flags);
  m_text = buffer;
  CLIB_OnTabPage(this, tab, page);
}

C_LISTBOX::~C_LISTBOX() { FreeTabs(); }

void C_LISTBOX::Const(void* owner, int id, unsigned int flags) {
  Regist(owner, id, CLIB_CK_LISTBOX);
  InitInstances(0);
  m_flags = flags;
  m_int = nullptr;
  m_short = nullptr;
  m_long = nullptr;
  m_text = nullptr;
  m_itemData = 0;
  m_full = 0;
  m_tabMemory = nullptr;
  m_tabs = nullptr;
  m_tabCount = 0;
  m_lines = 1;
  m_margin = 0;
  m_itemHeight = 0;
  m_textCallback = nullptr;
  m_lineCallback = nullptr;
  m_drawCallback = nullptr;
  m_textSize = 0;
}

// The block stays locked while m_tabs points into it, so it is unlocked before it is freed. The
// cleared fields make a repeated call harmless.
void C_LISTBOX::FreeTabs() {
  if (m_tabMemory) {
    LocalUnlock(m_tabMemory);
    LocalFree(m_tabMemory);
  }
  m_tabMemory = nullptr;
  m_tabs = nullptr;
  m_tabCount = 0;
}

void C_LISTBOX::Init(HWND dialog) {
  m_hwnd = GetDlgItem(dialog, Id());
  DWORD style = m_hwnd ? DWORD(GetWindowLongA(m_hwnd, GWL_STYLE)) : 0;
  // Takes the owner-draw kind from the dialog item's style, since TabStops chooses its method by
  // these flags.
  if (style & LBS_OWNERDRAWFIXED) m_flags |= CLIB_LF_OWNERFIXED;
  if (style & LBS_OWNERDRAWVARIABLE) m_flags |= CLIB_LF_OWNERVARIABLE;
  m_itemData = 0;
  // A newly bound window starts without stored data and may be filled again.
  m_full = 0;
}

HWND C_LISTBOX::Create(int x, int y, int w, int h) {
  if (!Id()) return nullptr;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  // Both flags give the variable style, so the height can be asked for per item.
  if (m_flags & (CLIB_LF_OWNERFIXED | CLIB_LF_OWNERVARIABLE)) style |= LBS_OWNERDRAWVARIABLE;
  m_hwnd = CreateWindowExA(0, "listbox", "", style, x, y, w, h, m_window ? m_window->Hwnd() : nullptr,
                           reinterpret_cast<HMENU>(uintptr_t(Id())), App.Instance(), nullptr);
  return m_hwnd;
}

HWND C_LISTBOX::CreateMCI(HWND child) {
  HWND h = Create(0, 0, 0, 0);
  AddInstance(child, h);
  return h;
}

// After an out-of-space result the window is told once; m_full then makes Add and Ins return 0
// without sending anything, until Clear or Init with a dialog resets it.
int C_LISTBOX::Added(int result) {
  if (result == LB_ERRSPACE) {
    if (m_window) m_window->MemoryFull();
    m_full = 1;
  }
  return result;
}

int C_LISTBOX::Add(const char* text) {
  if (m_full) return 0;
  return Added(int(Message(LB_ADDSTRING, 0, reinterpret_cast<long>(text))));
}

int C_LISTBOX::Add(const char* text, long datum) {
  if (m_full) return 0;
  int i = Add(text);
  // Uses the index the list returned, since a sorted list may place the item anywhere. A negative
  // result means there is no item to attach the datum to.
  if (i >= 0) Item(i, datum);
  return i;
}

int C_LISTBOX::Ins(int index, const char* text) {
  if (m_full) return 0;
  return Added(int(Message(LB_INSERTSTRING, unsigned(index), reinterpret_cast<long>(text))));
}

int C_LISTBOX::Ins(int index, const char* text, long datum) {
  if (m_full) return 0;
  int i = Ins(index, text);
  if (i >= 0) Item(i, datum);
  return i;
}

void C_LISTBOX::Clear() {
  Message(LB_RESETCONTENT, 0, 0);
  // With no items left, bound variables hold indexes again until a datum is stored.
  m_itemData = 0;
  m_full = 0;
}

void C_LISTBOX::Redraw(int on) { Message(WM_SETREDRAW, unsigned(on), 0); }

int C_LISTBOX::Count() { return int(LOWORD(Message(LB_GETCOUNT, 0, 0))); }

void C_LISTBOX::Text(int index, char* buffer) { CLIB_ItemText(m_hwnd, LB_GETTEXTLEN, LB_GETTEXT, index, buffer, 0); }

void C_LISTBOX::Text(int index, char* buffer, int size) {
  if (size <= 0) return;
  CLIB_ItemText(m_hwnd, LB_GETTEXTLEN, LB_GETTEXT, index, buffer, size_t(size));
}

int C_LISTBOX::TextLen(int index) { return int(Message(LB_GETTEXTLEN, unsigned(index), 0)); }

int C_LISTBOX::Item(int index, long datum) {
  // From here on Input and Update treat a bound int or short as item data rather than an index,
  // for the whole list.
  m_itemData = 1;
  return int(Message(LB_SETITEMDATA, unsigned(index), datum));
}

long C_LISTBOX::Item(int index) {
  if (!m_hwnd) return LB_ERR;
  return long(SendMessageA(m_hwnd, LB_GETITEMDATA, WPARAM(index), 0));
}

int C_LISTBOX::Index() {
  if (!m_hwnd) return -1;
  return int(SendMessageA(m_hwnd, LB_GETCURSEL, 0, 0));
}

void C_LISTBOX::Select(int index) {
  if (index == Index()) return;
  // Clears the old selection before setting the new one. The list sends no notification for a
  // selection made by message, so Input is called directly.
  Message(LB_SETCURSEL, unsigned(-1), 0);
  Message(LB_SETCURSEL, unsigned(index), 0);
  Input();
}

// Finds the first item with this datum by asking for each in turn; the selection stays unchanged
// if none matches. The argument's type picks the overload: long searches data, int is an index.
void C_LISTBOX::Select(long datum) {
  int n = Count();
  for (int i = 0; i < n; ++i)
    if (Item(i) == datum) {
      Select(i);
      return;
    }
}

// The list matches the start of an item's text, ignoring case, so "Ab" can select "Abc". The
// selection is cleared first, so nothing is selected when no item matches.
void C_LISTBOX::Select(const char* text) {
  Message(LB_SETCURSEL, unsigned(-1), 0);
  Message(LB_SELECTSTRING, unsigned(-1), reinterpret_cast<long>(text ? text : ""));
  Input();
}

// Copies the current selection to whatever is bound. With nothing selected the index is -1, and
// that is what a bound int receives while no data are stored. A bound long receives the item's
// datum in either mode.
int C_LISTBOX::Input() {
  int index = Index();
  if (m_int || m_short) {
    long v = m_itemData ? Item(index) : long(index);
    if (m_int) *m_int = int(v);
    if (m_short) *m_short = short(v);
  }
  if (m_long) *m_long = Item(index);
  if (m_text) CLIB_ItemText(m_hwnd, LB_GETTEXTLEN, LB_GETTEXT, index, m_text, m_textSize);
  return 1;
}

void C_LISTBOX::Update() {
  if (m_text) {
    // Select ends in Input, which writes the found item's full text back into m_text.
    Select(static_cast<const char*>(m_text));
    return;
  }
  if (!m_int && !m_short) {
    if (m_long) Select(*m_long);
    return;
  }
  if (m_itemData) {
    // The casts decide the meaning: long looks for a datum, while int in the other branch selects
    // by position.
    if (m_int) Select(long(*m_int));
    if (m_short) Select(long(*m_short));
  } else {
    if (m_int) Select(int(*m_int));
    if (m_short) Select(int(*m_short));
  }
  if (m_long) Select(*m_long);
}

// Clears a single selection and then each mark of a multiple-selection list. Redrawing is off
// meanwhile, so the list repaints after the loop and not per item.
void C_LISTBOX::Init() {
  Select(-1);
  Redraw(0);
  int n = Count();
  for (int i = 0; i < n; ++i) Message(LB_SETSEL, 0, i);
  Redraw(1);
}

void C_LISTBOX::Del(int index) { Message(LB_DELETESTRING, unsigned(index), 0); }

void C_LISTBOX::TextCallBack(CLIB_ListText callback) {
  m_textCallback = callback;
  // Setting one kind of callback drops the other, as CLIB_DrawListItem would prefer the per-line
  // one.
  m_lineCallback = nullptr;
}

void C_LISTBOX::TextCallBack(CLIB_ListLineText callback) {
  m_lineCallback = callback;
  m_textCallback = nullptr;
}

void C_LISTBOX::DrawCallBack(CLIB_ListDraw callback, int height) {
  m_drawCallback = callback;
  // A height of 0 leaves the calculation to MeasureItem.
  m_itemHeight = height;
}

// An error result is negative and counts as not checked.
int C_LISTBOX::Checked(int index) { return Message(LB_GETSEL, unsigned(index), 0) > 0 ? 1 : 0; }
void C_LISTBOX::Checked(int index, int on) { Message(LB_SETSEL, unsigned(on), index); }
int C_LISTBOX::TopIndex() { return int(Message(LB_GETTOPINDEX, 0, 0)); }
void C_LISTBOX::TopIndex(int index) { Message(LB_SETTOPINDEX, unsigned(index), 0); }
void C_LISTBOX::HExtent(int width) { Message(LB_SETHORIZONTALEXTENT, unsigned(width), 0); }

// A list that draws its own text takes the stops as given. For owner-drawn lists they are
// converted to pixels and kept for CLIB_DrawListItem; a null pointer or a count of 0 removes them.
void C_LISTBOX::TabStops(int* stops, int count) {
  if (!(m_flags & (CLIB_LF_OWNERFIXED | CLIB_LF_OWNERVARIABLE))) {
    Message(LB_SETTABSTOPS, unsigned(count), reinterpret_cast<long>(stops));
    return;
  }
  FreeTabs();
  if (!stops || count <= 0) return;
  HLOCAL memory = LocalAlloc(LHND, sizeof(int) * size_t(count));
  int* pixels = memory ? static_cast<int*>(LocalLock(memory)) : nullptr;
  if (!pixels) {
    if (memory) LocalFree(memory);
    return;
  }
  int unit = LOWORD(GetDialogBaseUnits());
  // Stops are in quarters of the base character width: with a width of 8, stop 40 becomes 80
  // pixels.
  for (int i = 0; i < count; ++i) pixels[i] = stops[i] * unit / 4;
  m_tabMemory = memory;
  m_tabs = pixels;
  m_tabCount = count;
}

void C_LISTBOX::MeasureItem(MEASUREITEMSTRUCT* r) {
  if (!r || r->CtlID != m_id) return;
  r->itemWidth = 100;
  // A fixed height from DrawCallBack wins. Otherwise a base height of 16 with two lines and margin
  // 4 gives 36.
  r->itemHeight = m_itemHeight ? UINT(m_itemHeight) : UINT(HIWORD(GetDialogBaseUnits()) * m_lines + m_margin);
}

void C_LISTBOX::DrawItem(DRAWITEMSTRUCT* r) {
  // Skips items of other controls and those that lie wholly above the visible area.
  if (!r || r->CtlID != m_id || r->rcItem.bottom < 0) return;
  CLIB_ListLook look{m_flags, m_lines, m_margin, m_tabs, m_tabCount, m_textCallback, m_lineCallback, m_drawCallback, 0};
  look.separatorFrom = r->rcItem.bottom;  // every item of a list box
  CLIB_DrawListItem(r, look);
}

// Turns the list's notifications into library events, after LoadMCI has been called for the
// sending window.
void C_LISTBOX::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) {
  if (msg != WM_COMMAND || LOWORD(wParam) != m_id) return;
  LoadMCI(window);
  unsigned int code = 0;
  switch (HIWORD(wParam)) {
    case LBN_SELCHANGE:
      // Runs before the event, so the handler already finds the new selection in the bound
      // variable.
      Input();
      code = CLIB_EV_CHANGED;
      break;
    case LBN_DBLCLK: code = CLIB_EV_DBLCLK; break;
    case LBN_SELCANCEL: code = CLIB_EV_CHANGED; break;
    case LBN_SETFOCUS: code = CLIB_EV_SETFOCUS; break;
    case LBN_KILLFOCUS: code = CLIB_EV_KILLFOCUS; break;
  }
  // Notifications not listed above leave code at 0 and raise no event.
  if (code) EventProc(reinterpret_cast<long>(this), code);
}
