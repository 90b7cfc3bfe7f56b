// The combo box: a selection field (an edit of its own, or a drawn field for
// a drop-down list) over a list box that is always shown (simple) or drops
// down below it. The list is an ordinary list box window that works in the
// combo box's name; the combo box passes its CB_ requests on to it.
#include <algorithm>
#include <cstring>

#include "platform/base/sjis.h"
#include "platform/user/ctlcommon.h"

namespace userimpl {

namespace {

// Keeps the state of one combo box window and answers its messages by handing most CB_ requests,
// translated to LB_ ones, to a separate list box window. The selection lives in the list alone:
// the field is redrawn or refilled from it by ShowSelection, and savedSel remembers what to go
// back to when a dropped list is cancelled. Drop opens the list, while ComboListDone, Close and
// CB_SHOWDROPDOWN end that state. Messages sent to the parent can destroy the box, so code that
// goes on afterwards tests IsWindow and fetches the state again before using it.
struct Combo : ControlState {
  HWND edit = nullptr;
  HWND list = nullptr;
  bool dropped = false;
  bool focused = false;
  bool extendedUI = false;
  int fieldHeight = 0;    // height of the selection field's item
  int droppedHeight = 0;  // the window height the combo box was made with
  int droppedWidth = 0;
  int savedSel = -1;  // the selection when the list dropped
};

Combo* CB(HWND h) { return StateOf<Combo>(h); }

// The low two style bits hold one of three values rather than two flags, so they are compared as a
// whole: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3. Testing a single bit would take a
// drop-down list for a simple box.
UINT Kind(HWND h) { return StyleOf(h) & 3u; }
bool HasEdit(HWND h) { return Kind(h) == CBS_SIMPLE || Kind(h) == CBS_DROPDOWN; }
bool OwnerDrawn(HWND h) { return (StyleOf(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

const int kBorder = 2;
int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }
// Height of the closed box: the item, a border of 2 above and below, and 2 more for the one-pixel
// inset that Layout leaves around the edit. A field item of 16 gives 16 + 4 + 2 = 22.
int FieldTotal(const Combo* c) { return c->fieldHeight + 2 * kBorder + 2; }

// Without a list (before it is created, or once WM_DESTROY has let go of it) the answer is CB_ERR,
// so callers see the same negative value as for a refused request.
LRESULT ToList(Combo* c, UINT msg, WPARAM wp, LPARAM lp) {
  return c->list ? SendMessageA(c->list, msg, wp, lp) : CB_ERR;
}

int Cur(Combo* c) { return static_cast<int>(ToList(c, LB_GETCURSEL, 0, 0)); }

// An index the list refuses gives an empty string. The buffer has one byte more than the reported
// length for the terminator that LB_GETTEXT writes, and is then cut at the first zero byte.
std::string ItemText(Combo* c, int i) {
  LRESULT n = ToList(c, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n < 0) return std::string();
  std::string t(static_cast<size_t>(n) + 1, '\0');
  ToList(c, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&t[0]));
  t.resize(std::strlen(t.c_str()));
  return t;
}

// The inner part of the field, without border and button. For a client area 100 wide, a field
// total of 22 and a button 16 wide it is left 2, top 2, right 98 - 16 = 82, bottom 20. A box
// narrower than its button gets an empty width instead of a negative one.
RECT FieldRect(HWND h, const Combo* c) {
  RECT r;
  GetClientRect(h, &r);
  r.bottom = std::min<LONG>(r.bottom, FieldTotal(c));
  InflateRect(&r, -kBorder, -kBorder);
  if (Kind(h) != CBS_SIMPLE) r.right -= ButtonWidth();
  if (r.right < r.left) r.right = r.left;
  return r;
}

// The button begins where the field ends, so both follow from FieldRect and cannot overlap: with
// the field's right edge at 82 and a width of 16 it spans 82 to 98.
RECT ButtonRect(HWND h, const Combo* c) {
  RECT f = FieldRect(h, c);
  return RECT{f.right, f.top, f.right + ButtonWidth(), f.bottom};
}

// Places the parts after any change of size or field height. The edit sits one pixel inside the
// field, which leaves it exactly fieldHeight high (22 - 4 - 2 = 16). A simple box's list takes the
// rest of the client area below the field; a drop-down's list is placed by Drop instead.
void Layout(HWND h, Combo* c) {
  RECT cl;
  GetClientRect(h, &cl);
  RECT f = FieldRect(h, c);
  if (c->edit) MoveWindow(c->edit, f.left + 1, f.top + 1, f.right - f.left - 2, f.bottom - f.top - 2, TRUE);
  if (Kind(h) == CBS_SIMPLE && c->list) {
    int top = FieldTotal(c);
    MoveWindow(c->list, 0, top, cl.right, std::max<LONG>(0, cl.bottom - top), TRUE);
  }
}

int MeasureField(HWND h) {
  int line = LineHeight(h);
  if (!OwnerDrawn(h)) return line;
  // Item number -1 asks the owner for the height of the selection field, not of a list item. The
  // line height is filled in beforehand, so an owner that does not answer leaves a usable value,
  // and answers outside 1 to 255 fall back to it.
  MEASUREITEMSTRUCT mi{
      ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(h)), static_cast<UINT>(-1), 0, static_cast<UINT>(line), 0};
  if (HWND t = NotifyTarget(h)) SendMessageA(t, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
  return mi.itemHeight > 0 && mi.itemHeight < 256 ? static_cast<int>(mi.itemHeight) : line;
}

// The field shows the list's selection.
void ShowSelection(HWND h, Combo* c) {
  if (c->edit) {
    int i = Cur(c);
    std::string t = i >= 0 ? ItemText(c, i) : std::string();
    // The text is stored through DefWindowProcA directly, past the window procedures of the edit
    // and of this box. Sending WM_SETTEXT to the box would land in its own handler, which treats
    // the text as a request from outside.
    DefWindowProcA(c->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
    DefWindowProcA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
    SendMessageA(c->edit, EM_SETSEL, 0, -1);
    InvalidateRect(c->edit, nullptr, TRUE);
  }
  InvalidateRect(h, nullptr, TRUE);
}

// Hides the list without telling the parent; callers send the notifications that suit their case.
// The flag is cleared before the capture is released and the list hidden, so a message arriving
// during those calls finds the box already closed.
void Close(HWND h, Combo* c) {
  if (!c->dropped) return;
  c->dropped = false;
  if (GetCapture() == c->list) ReleaseCapture();
  if (c->list) ShowWindow(c->list, SW_HIDE);
  InvalidateRect(h, nullptr, TRUE);
}

void Drop(HWND h, Combo* c) {
  if (c->dropped || Kind(h) == CBS_SIMPLE || !c->list) return;
  // The parent may fill the list in answer.
  NotifyParent(h, CBN_DROPDOWN);
  // The handler of CBN_DROPDOWN may have destroyed the box, and with it the state c points to. The
  // item count, heights and selection are read after this point so that they describe the list as
  // the parent has just filled it.
  if (!IsWindow(h)) return;
  c = CB(h);
  RECT wr;
  GetWindowRect(h, &wr);
  int itemH = static_cast<int>(ToList(c, LB_GETITEMHEIGHT, 0, 0));
  if (itemH <= 0) itemH = c->fieldHeight;
  int n = static_cast<int>(ToList(c, LB_GETCOUNT, 0, 0));
  // The room is what the full height leaves below the closed box, but at least one row. With a
  // full height of 120, a box of 22 and rows of 16 the room is 98: three items give a list of 3 *
  // 16 + 2 = 50, ten items are held to 98, and an empty list still shows one row (18).
  int room = std::max(c->droppedHeight - (wr.bottom - wr.top), itemH + 2);
  int height = std::min(room, std::max(1, n) * itemH + 2);
  int width = std::max<int>(c->droppedWidth, wr.right - wr.left);
  // Remembered at the moment of dropping, so that cancelling can restore it and accepting can tell
  // whether the choice really changed.
  c->savedSel = Cur(c);
  c->dropped = true;
  SetWindowPos(c->list, HWND_TOPMOST, wr.left, wr.bottom, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  if (c->savedSel >= 0) ToList(c, LB_SETTOPINDEX, static_cast<WPARAM>(c->savedSel), 0);
  ListStartTracking(c->list);
  InvalidateRect(h, nullptr, TRUE);
}

// Draws the field, its edge and the drop-down button. The item itself is drawn just for a
// drop-down list, because the other two kinds have an edit window covering the field. In a simple
// box the painting stops at FieldTotal, above the list.
void PaintCombo(HWND h, Combo* c) {
  userimpl::Paint p(h);
  if (!p.dc) return;
  RECT whole = p.client;
  whole.bottom = std::min<LONG>(whole.bottom, FieldTotal(c));
  UINT colorMsg = HasEdit(h) ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX;
  HBRUSH bg = ControlBrush(h, p.dc, colorMsg);
  COLORREF fg = GetTextColor(p.dc);
  bool enabled = IsWindowEnabled(h) != FALSE;
  if (!enabled) bg = GetSysColorBrush(COLOR_BTNFACE);
  RECT f = FieldRect(h, c);
  FillRect(p.dc, &whole, bg);
  Edge(p.dc, whole, false, true);
  if (Kind(h) != CBS_SIMPLE) {
    RECT b = ButtonRect(h, c);
    FillSolid(p.dc, b, GetSysColor(COLOR_BTNFACE));
    Edge(p.dc, b, !c->dropped, true);
    Arrow(p.dc, b, 1, enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
  }
  if (Kind(h) != CBS_DROPDOWNLIST) return;
  int i = Cur(c);
  // The highlight is shown on the field while the box has the focus and is closed; with the list
  // down, the field is drawn plain.
  bool hot = c->focused && !c->dropped;
  if (OwnerDrawn(h)) {
    // With nothing selected the owner still gets WM_DRAWITEM, with item number -1 and item data 0,
    // so that it can paint an empty field.
    DRAWITEMSTRUCT di{ODT_COMBOBOX,
                      static_cast<UINT>(GetDlgCtrlID(h)),
                      static_cast<UINT>(i),
                      ODA_DRAWENTIRE,
                      ODS_COMBOBOXEDIT,
                      h,
                      p.dc,
                      f,
                      0};
    if (i >= 0) di.itemData = static_cast<ULONG_PTR>(ToList(c, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (hot) di.itemState |= ODS_SELECTED | ODS_FOCUS;
    if (!enabled) di.itemState |= ODS_DISABLED;
    if (HWND t = NotifyTarget(h)) SendMessageA(t, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    return;
  }
  COLORREF tc = enabled ? fg : GetSysColor(COLOR_GRAYTEXT);
  if (hot) {
    FillSolid(p.dc, f, GetSysColor(COLOR_HIGHLIGHT));
    tc = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  if (i >= 0) {
    std::string t = ItemText(c, i);
    RECT tr = f;
    tr.left += 2;
    Text(p.dc, t.c_str(), tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX, tc);
  }
  if (hot) FocusRect(p.dc, f);
}

// A CB_ answer from the list (LB_ errors have the CB_ values).
LRESULT Listed(HWND h, Combo* c, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = ToList(c, msg, wp, lp);
  if (r == LB_ERRSPACE) NotifyParent(h, CBN_ERRSPACE);
  return r;
}

void KeyDown(HWND h, Combo* c, WPARAM vk) {
  bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  // F4 and Alt with an arrow toggle the list, and closing it this way accepts the highlighted
  // item. This test stands before the plain arrows, which would otherwise move the selection.
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (c->dropped)
      ComboListDone(h, true);
    else
      Drop(h, c);
    return;
  }
  if (c->dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    ComboListDone(h, vk == VK_RETURN);
    return;
  }
  // With the extended interface a plain Down opens the closed list instead of stepping to the next
  // item; once the list is open, Down moves the selection as usual.
  if (c->extendedUI && !c->dropped && vk == VK_DOWN) {
    Drop(h, c);
    return;
  }
  switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: SendMessageA(c->list, WM_KEYDOWN, vk, 0); return;
    // Home and End go to the list just for a drop-down list; where there is an edit they are
    // ignored here and do not change the selection.
    case VK_HOME:
    case VK_END:
      if (!HasEdit(h)) SendMessageA(c->list, WM_KEYDOWN, vk, 0);
      return;
  }
}

}  // namespace

// Can be asked about any window handle: one that is unknown, or whose control is not a combo box,
// gives false because the cast yields null.
bool ComboDropped(HWND combo) {
  Window* w = Find(combo);
  auto* c = w ? dynamic_cast<Combo*>(w->control.get()) : nullptr;
  return c && c->dropped;
}

// The id alone is not proof, since a dialog may give the same id to an edit of its own. The parent
// must be a combo box that has recorded this very window as its edit, so the answer is still false
// while the edit is being created.
bool IsComboEdit(HWND h) {
  Window* w = Find(h);
  if (!w || !(w->style & WS_CHILD) || w->id != TEKUMA_COMBO_EDIT_ID) return false;
  Window* p = Find(w->parent);
  auto* c = p ? dynamic_cast<Combo*>(p->control.get()) : nullptr;
  return c && c->edit == h;
}

// Treats the box, its edit and its list as one for the focus, so the parent hears CBN_SETFOCUS and
// CBN_KILLFOCUS once each however the focus moves between them. A gain while already focused and a
// move to another part are both ignored. On a real loss an open list is cancelled first, so its
// closing notifications come before CBN_KILLFOCUS.
void ComboPartFocus(HWND combo, bool gained, HWND other) {
  Combo* c = CB(combo);
  if (!c) return;
  if (gained) {
    if (c->focused) return;
    c->focused = true;
    InvalidateRect(combo, nullptr, TRUE);
    NotifyParent(combo, CBN_SETFOCUS);
    return;
  }
  if (other && (other == combo || other == c->edit || other == c->list)) return;
  if (!c->focused) return;
  if (c->dropped) ComboListDone(combo, false);
  if (!IsWindow(combo)) return;
  c = CB(combo);
  c->focused = false;
  InvalidateRect(combo, nullptr, TRUE);
  NotifyParent(combo, CBN_KILLFOCUS);
}

void ComboListSelChange(HWND combo, bool byMouse) {
  Combo* c = CB(combo);
  if (!c || (byMouse && c->dropped)) return;  // only the highlight follows the mouse
  ShowSelection(combo, c);
  NotifyParent(combo, CBN_SELCHANGE);
}

// Ends a dropped list. Cancelling puts savedSel back into the list (-1 clears the selection);
// accepting keeps the new one. The parent hears CBN_SELENDOK or CBN_SELENDCANCEL, then
// CBN_CLOSEUP, and after an accepted change CBN_SELCHANGE. If item 2 was selected at the drop and
// 4 is accepted, all three are sent; accepting 2 again leaves out the last. A call on a closed box
// does nothing.
void ComboListDone(HWND combo, bool accepted) {
  Combo* c = CB(combo);
  if (!c || !c->dropped) return;
  int before = c->savedSel;
  if (!accepted) ToList(c, LB_SETCURSEL, static_cast<WPARAM>(before), 0);
  // Read before the notifications, because their handlers may change the list's selection and
  // would blur the comparison with the old one.
  int now = Cur(c);
  Close(combo, c);
  NotifyParent(combo, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!IsWindow(combo)) return;
  NotifyParent(combo, CBN_CLOSEUP);
  if (!IsWindow(combo)) return;
  c = CB(combo);
  if (accepted) {
    ShowSelection(combo, c);
    if (now != before) NotifyParent(combo, CBN_SELCHANGE);
  }
}

LRESULT CALLBACK ComboBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Combo* c = CB(h);
  if (!c) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      // The scroll-bar styles are the list's: the box itself has no bars.
      if (Window* w = Find(h)) w->style &= ~(WS_VSCROLL | WS_HSCROLL);
      break;
    }
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      DWORD s = StyleOf(h);
      // The height asked for at creation covers the open list, and must be kept here because the
      // box is shrunk to its field further down.
      c->droppedHeight = cs ? cs->cy : 0;
      c->fieldHeight = MeasureField(h);
      DWORD ls = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                 (s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE));
      if (s & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
      if (s & CBS_SORT) ls |= LBS_SORT;
      if (s & CBS_DISABLENOSCROLL) ls |= LBS_DISABLENOSCROLL;
      HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongA(h, GWL_HINSTANCE));
      // A simple box's list is a visible child. The other kinds get a popup, since a child would
      // be clipped to the box's own small area. In both cases the box is passed as the creation
      // parameter.
      if (Kind(h) == CBS_SIMPLE)
        c->list = CreateWindowExA(0, "ComboLBox", "", ls | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, h,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(TEKUMA_COMBO_LIST_ID)), inst, h);
      else
        c->list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "", ls | WS_POPUP, 0, 0, 0, 0, h,
                                  nullptr, inst, h);
      if (!IsWindow(h)) return -1;
      c = CB(h);
      if (HasEdit(h)) {
        DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT;
        if (s & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
        if (s & CBS_UPPERCASE) es |= ES_UPPERCASE;
        if (s & CBS_LOWERCASE) es |= ES_LOWERCASE;
        c->edit = CreateWindowExA(0, "edit", cs && cs->lpszName ? cs->lpszName : "", es, 0, 0, 0, 0, h,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(TEKUMA_COMBO_EDIT_ID)), inst, nullptr);
        if (!IsWindow(h)) return -1;
        c = CB(h);
      }
      // A box that lacks its list or a needed edit refuses to be created, so the later code can
      // count on the parts its kind requires.
      if (!c->list || (HasEdit(h) && !c->edit)) return -1;
      if (Kind(h) != CBS_SIMPLE) {
        RECT wr;
        GetWindowRect(h, &wr);
        // The shrink skips WM_WINDOWPOSCHANGING, and droppedHeight keeps the value taken from the
        // creation record.
        SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, FieldTotal(c),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
      }
      Layout(h, CB(h));
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      // A drop-down combo box is as high as its field; a height given to it
      // is the height with the list dropped.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      if (pos && Kind(h) != CBS_SIMPLE && !(pos->flags & SWP_NOSIZE) && pos->cy != FieldTotal(c)) {
        // With a field total of 22, a request for a height of 150 stores 150 as the open height
        // and leaves the box 22 high. A smaller request such as 10 is also turned into 22 but
        // leaves the stored height alone.
        if (pos->cy > FieldTotal(c)) c->droppedHeight = pos->cy;
        pos->cy = FieldTotal(c);
      }
      return 0;
    }
    case WM_SIZE: Layout(h, c); return 0;
    case WM_SETFONT:
      // The default handling comes first so that LineHeight below measures with the new font. An
      // owner-drawn box keeps the field height its owner gave.
      DefWindowProcA(h, msg, wp, lp);
      if (c->edit) SendMessageA(c->edit, WM_SETFONT, wp, lp);
      if (c->list) SendMessageA(c->list, WM_SETFONT, wp, lp);
      if (!OwnerDrawn(h)) {
        c = CB(h);
        c->fieldHeight = LineHeight(h);
        if (Kind(h) != CBS_SIMPLE) {
          RECT wr;
          GetWindowRect(h, &wr);
          SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, FieldTotal(c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Layout(h, CB(h));
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      // While the list is down all keys are claimed, so that in a dialog Enter and Escape close
      // the list instead of pressing a default or cancel button.
      if (c->dropped) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintCombo(h, c); return 0;
    case WM_ENABLE:
      if (c->edit) EnableWindow(c->edit, wp != 0);
      if (c->list) EnableWindow(c->list, wp != 0);
      // Disabling closes an open list silently: the selection stays as it is and no CBN_ message
      // is sent.
      if (!wp) Close(h, CB(h));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      if (c->edit) {
        SetFocus(c->edit);
        return 0;
      }
      ComboPartFocus(h, true, reinterpret_cast<HWND>(wp));
      return 0;
    case WM_KILLFOCUS: ComboPartFocus(h, false, reinterpret_cast<HWND>(wp)); return 0;
    case WM_COMMAND:
      if (c->edit && reinterpret_cast<HWND>(lp) == c->edit) {
        switch (HIWORD(wp)) {
          case EN_CHANGE: NotifyParent(h, CBN_EDITCHANGE); break;
          case EN_UPDATE: NotifyParent(h, CBN_EDITUPDATE); break;
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT b = ButtonRect(h, c);
      if (Kind(h) == CBS_SIMPLE) return 0;
      bool onButton = PtInRect(&b, p) != FALSE;
      // A drop-down list opens by a click anywhere on it, a box with an edit just by its button.
      // The focus is taken first, and its handlers may destroy the box. A click on an open box
      // cancels the choice.
      if (Kind(h) == CBS_DROPDOWNLIST || onButton) {
        if (GetFocus() != h && GetFocus() != c->edit) {
          SetFocus(h);
          if (!IsWindow(h)) return 0;
          c = CB(h);
        }
        if (c->dropped)
          ComboListDone(h, false);
        else
          Drop(h, c);
      }
      return 0;
    }
    case WM_KEYDOWN: KeyDown(h, c, wp); return 0;
    case WM_SYSKEYDOWN:
      if (wp == VK_DOWN || wp == VK_UP) {
        if (c->dropped)
          ComboListDone(h, true);
        else
          Drop(h, c);
        return 0;
      }
      break;
    case WM_CHAR:
      if (!HasEdit(h) && c->list) SendMessageA(c->list, WM_CHAR, wp, lp);
      return 0;
    case WM_MOUSEWHEEL:
      // Each wheel message moves the closed box by one item whatever its distance, by way of an
      // arrow key sent to the list. While the list is down the wheel does nothing here.
      if (!c->dropped && c->list)
        SendMessageA(c->list, WM_KEYDOWN, GET_WHEEL_DELTA_WPARAM(wp) > 0 ? VK_UP : VK_DOWN, 0);
      return 0;
    case WM_SETTEXT: {
      if (c->edit) {
        SetWindowTextA(c->edit, reinterpret_cast<const char*>(lp));
        return DefWindowProcA(h, msg, wp, lp);
      }
      // Without an edit there is no free text: setting it selects the item that matches exactly,
      // and a text not in the list is refused with CB_ERR.
      LRESULT i = ToList(c, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp);
      if (i < 0) return CB_ERR;
      ToList(c, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      ShowSelection(h, c);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      std::string t;
      if (c->edit) {
        t = RawText(c->edit);
      } else {
        int i = Cur(c);
        if (i >= 0) t = ItemText(c, i);
      }
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
      char* buf = reinterpret_cast<char*>(lp);
      if (!buf || wp == 0) return 0;
      return static_cast<LRESULT>(sjis::CopyBounded(buf, wp, t.c_str(), t.size()));
    }

    case CB_ADDSTRING: return Listed(h, c, LB_ADDSTRING, wp, lp);
    case CB_INSERTSTRING: return Listed(h, c, LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING: {
      // Compared before the deletion, because afterwards the same index stands for the following
      // item.
      bool wasCur = static_cast<int>(wp) == Cur(c);
      LRESULT r = ToList(c, LB_DELETESTRING, wp, lp);
      if (r >= 0 && wasCur && !c->edit) InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case CB_RESETCONTENT:
      ToList(c, LB_RESETCONTENT, 0, 0);
      if (!IsWindow(h)) return CB_OKAY;
      c = CB(h);
      if (c->edit) {
        DefWindowProcA(c->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        InvalidateRect(c->edit, nullptr, TRUE);
      }
      InvalidateRect(h, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT: return ToList(c, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return Cur(c);
    case CB_GETLBTEXT: return ToList(c, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN: return ToList(c, LB_GETTEXTLEN, wp, lp);
    case CB_FINDSTRING: return ToList(c, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT: return ToList(c, LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING: {
      LRESULT i = ToList(c, LB_FINDSTRING, wp, lp);
      if (i < 0) return CB_ERR;
      ToList(c, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      ShowSelection(h, c);
      return i;
    }
    // A program's own change of the selection refreshes the field but sends no CBN_SELCHANGE. An
    // index of -1 clears the selection and, where there is an edit, empties it.
    case CB_SETCURSEL: {
      LRESULT r = ToList(c, LB_SETCURSEL, wp, 0);
      ShowSelection(h, c);
      return r;
    }
    case CB_GETITEMDATA: return ToList(c, LB_GETITEMDATA, wp, 0);
    case CB_SETITEMDATA: return ToList(c, LB_SETITEMDATA, wp, lp);
    case CB_SETITEMHEIGHT: {
      int ih = static_cast<int>(lp);
      // Index -1 means the selection field; other indices are passed to the list. A field height
      // of 20 makes the closed box 26 high, and heights outside 1 to 255 are refused.
      if (static_cast<int>(wp) != -1) return ToList(c, LB_SETITEMHEIGHT, wp, lp);
      if (ih <= 0 || ih > 255) return CB_ERR;
      c->fieldHeight = ih;
      if (Kind(h) != CBS_SIMPLE) {
        RECT wr;
        GetWindowRect(h, &wr);
        SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, FieldTotal(c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      Layout(h, CB(h));
      InvalidateRect(h, nullptr, TRUE);
      return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wp) == -1) return c->fieldHeight;
      return ToList(c, LB_GETITEMHEIGHT, wp, 0);
    case CB_SHOWDROPDOWN:
      if (wp)
        Drop(h, c);
      else if (c->dropped) {
        // Closing by program restores the earlier selection like a cancel, but sends CBN_CLOSEUP
        // alone.
        ToList(c, LB_SETCURSEL, static_cast<WPARAM>(c->savedSel), 0);
        Close(h, c);
        NotifyParent(h, CBN_CLOSEUP);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE: return c->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return CB_ERR;
      GetWindowRect(h, r);
      r->bottom = r->top + std::max<LONG>(c->droppedHeight, r->bottom - r->top);
      r->right = r->left + std::max<LONG>(c->droppedWidth, r->right - r->left);
      return CB_OKAY;
    }
    case CB_LIMITTEXT:
      if (!c->edit) return CB_ERR;
      SendMessageA(c->edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!c->edit) return CB_ERR;
      return SendMessageA(c->edit, EM_GETSEL, wp, lp);
    case CB_SETEDITSEL:
      if (!c->edit) return CB_ERR;
      // The halves are widened as signed numbers so that 0xFFFF reaches the edit as -1: start 0
      // with end 0xFFFF selects the whole text.
      SendMessageA(c->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lp))),
                   static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lp))));
      return TRUE;
    case CB_SETEXTENDEDUI: c->extendedUI = wp != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return c->extendedUI ? TRUE : FALSE;
    case CB_GETTOPINDEX: return ToList(c, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return ToList(c, LB_SETTOPINDEX, wp, 0);
    case CB_GETHORIZONTALEXTENT: return ToList(c, LB_GETHORIZONTALEXTENT, 0, 0);
    case CB_SETHORIZONTALEXTENT: return ToList(c, LB_SETHORIZONTALEXTENT, wp, 0);
    case CB_GETDROPPEDWIDTH: {
      RECT wr;
      GetWindowRect(h, &wr);
      return std::max<LONG>(c->droppedWidth, wr.right - wr.left);
    }
    // A minimum rather than a fixed width: Drop uses the larger of this and the box's own width.
    // Negative values count as 0.
    case CB_SETDROPPEDWIDTH: c->droppedWidth = std::max(0, static_cast<int>(wp)); return c->droppedWidth;
    case CB_INITSTORAGE: return ToList(c, LB_INITSTORAGE, wp, lp);
    case CB_SETLOCALE:
    case CB_GETLOCALE: return 0x0411;
    case CB_DIR: return CB_ERR;
    case WM_DESTROY:
      // A popup list is not among the box's children and is destroyed here explicitly; a simple
      // box's child list is left alone. The handle is cleared first, so requests arriving while
      // the list goes away get CB_ERR.
      if (c->list && !(GetWindowLongA(c->list, GWL_STYLE) & WS_CHILD)) {
        HWND list = c->list;
        c->list = nullptr;
        DestroyWindow(list);
      }
      return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace userimpl
