// The list-view control "SysListView32" in its report form: a header of
// columns with pixel widths over rows of items, each with a text per column
// (the item's own text in column 0, the sub-items after it), a state
// (selected, focused) and a parameter. With LVS_EX_FULLROWSELECT a selected
// item is highlighted over the whole row, else over its first column.
//
// A change of an item's state is reported after it (LVN_ITEMCHANGED) through
// WM_NOTIFY, whether it came from the mouse, the keys or LVM_SETITEMSTATE; a
// click and a double click on the list are reported (NM_CLICK, NM_DBLCLK)
// with the item under the mouse (-1 for none).
//
// Label editing opens an edit control over an item's first column
// (LVM_EDITLABELA, or a click on the label of the selected item with
// LVS_EDITLABELS): the parent is asked first (LVN_BEGINLABELEDITA, where
// LVM_GETEDITCONTROL already gives the edit, so that the parent can limit
// its text); Enter or a loss of focus ends it with the typed text, Escape
// cancels it; either way LVN_ENDLABELEDITA tells the parent, with the typed
// text or a null pszText, while LVM_GETEDITCONTROL still gives the edit and
// its text. A non-zero answer makes the text the item's label. The parent
// may open the edit on an item again while it handles the end (to have a
// refused name typed again).
#pragma once

#include "platform/gdi/gdidefs.h"
#include "platform/user/controls.h"
#include "platform/user/window.h"

#define WC_LISTVIEWA "SysListView32"

#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_SORTASCENDING 0x0010u
#define LVS_SORTDESCENDING 0x0020u
#define LVS_SHAREIMAGELISTS 0x0040u
#define LVS_NOLABELWRAP 0x0080u
#define LVS_AUTOARRANGE 0x0100u
#define LVS_EDITLABELS 0x0200u
#define LVS_NOSCROLL 0x2000u
#define LVS_NOCOLUMNHEADER 0x4000u
#define LVS_NOSORTHEADER 0x8000u

#define LVS_EX_GRIDLINES 0x0001u
#define LVS_EX_FULLROWSELECT 0x0020u

#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u

#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u

#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u

#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEMSTATEICON 0x0008u
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2

#define LVM_FIRST 0x1000u
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_EDITLABELA (LVM_FIRST + 23)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)

// Notifications (NMHDR::code), compared as int.
#define NM_FIRST 0
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define LVN_FIRST (-100)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDITA (LVN_FIRST - 5)
#define LVN_ENDLABELEDITA (LVN_FIRST - 6)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_KEYDOWN (LVN_FIRST - 55)

struct LVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
typedef LVITEMA* LPLVITEMA;
typedef LVITEMA LV_ITEMA;

struct LVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
};
typedef LVCOLUMNA* LPLVCOLUMNA;
typedef LVCOLUMNA LV_COLUMNA;

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;
typedef NMLISTVIEW NM_LISTVIEW;

// NM_CLICK and NM_DBLCLK: the item (-1: none) and column under the mouse.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
typedef NMITEMACTIVATE* LPNMITEMACTIVATE;

struct NMLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
};
typedef NMLVDISPINFOA* LPNMLVDISPINFOA;
typedef NMLVDISPINFOA LV_DISPINFOA;

struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};

struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};
typedef LVHITTESTINFO* LPLVHITTESTINFO;

inline int ListView_GetItemCount(HWND h) { return static_cast<int>(SendMessageA(h, LVM_GETITEMCOUNT, 0, 0)); }
inline BOOL ListView_GetItem(HWND h, LVITEMA* item) {
  return static_cast<BOOL>(SendMessageA(h, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_SetItem(HWND h, const LVITEMA* item) {
  return static_cast<BOOL>(SendMessageA(h, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline int ListView_InsertItem(HWND h, const LVITEMA* item) {
  return static_cast<int>(SendMessageA(h, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_DeleteItem(HWND h, int i) {
  return static_cast<BOOL>(SendMessageA(h, LVM_DELETEITEM, static_cast<WPARAM>(i), 0));
}
inline BOOL ListView_DeleteAllItems(HWND h) { return static_cast<BOOL>(SendMessageA(h, LVM_DELETEALLITEMS, 0, 0)); }
inline int ListView_GetNextItem(HWND h, int start, UINT flags) {
  return static_cast<int>(SendMessageA(h, LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
}
inline BOOL ListView_GetItemRect(HWND h, int i, RECT* r, int code) {
  if (!r) return FALSE;
  r->left = code;
  return static_cast<BOOL>(SendMessageA(h, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r)));
}
// The rectangle of one column of an item (column 0: the whole first column).
inline BOOL ListView_GetSubItemRect(HWND h, int i, int sub, int code, RECT* r) {
  if (!r) return FALSE;
  r->top = sub;
  r->left = code;
  return static_cast<BOOL>(SendMessageA(h, LVM_GETSUBITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r)));
}
inline int ListView_HitTest(HWND h, LVHITTESTINFO* hi) {
  return static_cast<int>(SendMessageA(h, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(hi)));
}
inline BOOL ListView_EnsureVisible(HWND h, int i, BOOL partialOk) {
  return static_cast<BOOL>(SendMessageA(h, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), partialOk));
}
inline BOOL ListView_RedrawItems(HWND h, int first, int last) {
  return static_cast<BOOL>(SendMessageA(h, LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
}
inline HWND ListView_EditLabel(HWND h, int i) {
  return reinterpret_cast<HWND>(SendMessageA(h, LVM_EDITLABELA, static_cast<WPARAM>(i), 0));
}
inline HWND ListView_GetEditControl(HWND h) {
  return reinterpret_cast<HWND>(SendMessageA(h, LVM_GETEDITCONTROL, 0, 0));
}
inline int ListView_InsertColumn(HWND h, int i, const LVCOLUMNA* c) {
  return static_cast<int>(SendMessageA(h, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(c)));
}
inline BOOL ListView_GetColumn(HWND h, int i, LVCOLUMNA* c) {
  return static_cast<BOOL>(SendMessageA(h, LVM_GETCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(c)));
}
inline BOOL ListView_DeleteColumn(HWND h, int i) {
  return static_cast<BOOL>(SendMessageA(h, LVM_DELETECOLUMN, static_cast<WPARAM>(i), 0));
}
inline int ListView_GetColumnWidth(HWND h, int i) {
  return static_cast<int>(SendMessageA(h, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
}
inline BOOL ListView_SetColumnWidth(HWND h, int i, int cx) {
  return static_cast<BOOL>(SendMessageA(h, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), MAKELPARAM(cx, 0)));
}
inline int ListView_GetTopIndex(HWND h) { return static_cast<int>(SendMessageA(h, LVM_GETTOPINDEX, 0, 0)); }
inline int ListView_GetCountPerPage(HWND h) { return static_cast<int>(SendMessageA(h, LVM_GETCOUNTPERPAGE, 0, 0)); }
inline void ListView_SetItemState(HWND h, int i, UINT state, UINT mask) {
  LVITEMA it{};
  it.stateMask = mask;
  it.state = state;
  SendMessageA(h, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
}
inline UINT ListView_GetItemState(HWND h, int i, UINT mask) {
  return static_cast<UINT>(SendMessageA(h, LVM_GETITEMSTATE, static_cast<WPARAM>(i), mask));
}
inline void ListView_GetItemText(HWND h, int i, int sub, LPSTR text, int size) {
  LVITEMA it{};
  it.iSubItem = sub;
  it.pszText = text;
  it.cchTextMax = size;
  SendMessageA(h, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
}
inline void ListView_SetItemText(HWND h, int i, int sub, LPCSTR text) {
  LVITEMA it{};
  it.iSubItem = sub;
  it.pszText = const_cast<LPSTR>(text);
  SendMessageA(h, LVM_SETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
}
inline UINT ListView_GetSelectedCount(HWND h) { return static_cast<UINT>(SendMessageA(h, LVM_GETSELECTEDCOUNT, 0, 0)); }
inline DWORD ListView_SetExtendedListViewStyle(HWND h, DWORD style) {
  return static_cast<DWORD>(SendMessageA(h, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}
inline DWORD ListView_GetExtendedListViewStyle(HWND h) {
  return static_cast<DWORD>(SendMessageA(h, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

namespace userimpl {
LRESULT CALLBACK ListViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
}  // namespace userimpl

namespace script {
// Clicks the middle of an item's first column as a person would (the item
// scrolled into view first); FALSE for an unknown item.
BOOL ClickListViewItem(HWND list, int item, bool twice = false);
}  // namespace script
