// The tree-view control "SysTreeView32": items with a text, two image
// indices, a parameter and a state, each under a parent (the root for the
// top level), kept in the order they were inserted (or sorted by text).
// One item is the caret (the selection). A change of the caret asks the
// parent first (TVN_SELCHANGINGA, which may refuse it) and reports it
// after (TVN_SELCHANGEDA), through WM_NOTIFY, whether it came from the
// mouse, the keys or TVM_SELECTITEM; a user's expand or collapse is asked
// and reported the same way (TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA);
// every deleted item is reported (TVN_DELETEITEMA) so that an owner can
// free what its parameter points to. Pressing the left button on an item
// and moving the mouse a few pixels reports the start of a drag
// (TVN_BEGINDRAGA, unless TVS_DISABLEDRAGDROP); the owner follows it.
//
// Item handles stay valid until their item is deleted and are never
// reused. Rows are one text line high; children are indented under
// expanded parents, with a box that shows whether they are open
// (TVS_HASBUTTONS) and dotted lines (TVS_HASLINES).
#pragma once

#include "platform/gdi/gdidefs.h"
#include "platform/user/controls.h"
#include "platform/user/window.h"

#define WC_TREEVIEWA "SysTreeView32"

struct _TREEITEM;
typedef struct _TREEITEM* HTREEITEM;

#define TVS_HASBUTTONS 0x0001u
#define TVS_HASLINES 0x0002u
#define TVS_LINESATROOT 0x0004u
#define TVS_EDITLABELS 0x0008u
#define TVS_DISABLEDRAGDROP 0x0010u
#define TVS_SHOWSELALWAYS 0x0020u
#define TVS_NOHSCROLL 0x8000u

#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u

#define TVIS_SELECTED 0x0002u
#define TVIS_CUT 0x0004u
#define TVIS_DROPHILITED 0x0008u
#define TVIS_BOLD 0x0010u
#define TVIS_EXPANDED 0x0020u
#define TVIS_EXPANDEDONCE 0x0040u

#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
#define TVE_TOGGLE 0x0003u

#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_FIRSTVISIBLE 0x0005u
#define TVGN_NEXTVISIBLE 0x0006u
#define TVGN_PREVIOUSVISIBLE 0x0007u
#define TVGN_DROPHILITE 0x0008u
#define TVGN_CARET 0x0009u

// How a caret change came (NMTREEVIEWA::action).
#define TVC_UNKNOWN 0x0000u
#define TVC_BYMOUSE 0x0001u
#define TVC_BYKEYBOARD 0x0002u

#define TVHT_NOWHERE 0x0001u
#define TVHT_ONITEMICON 0x0002u
#define TVHT_ONITEMLABEL 0x0004u
#define TVHT_ONITEMINDENT 0x0008u
#define TVHT_ONITEMBUTTON 0x0010u
#define TVHT_ONITEMRIGHT 0x0020u
#define TVHT_ONITEMSTATEICON 0x0040u
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)

#define TV_FIRST 0x1100u
#define TVM_INSERTITEMA (TV_FIRST + 0)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMA (TV_FIRST + 12)
#define TVM_SETITEMA (TV_FIRST + 13)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_EDITLABELA (TV_FIRST + 14)
#define TVM_GETEDITCONTROL (TV_FIRST + 15)
#define TVM_ENDEDITLABELNOW (TV_FIRST + 22)
#define TVM_GETITEMSTATE (TV_FIRST + 39)

#define TVN_FIRST (-400)
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_BEGINDRAGA (TVN_FIRST - 7)
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_BEGINLABELEDITA (TVN_FIRST - 10)
#define TVN_ENDLABELEDITA (TVN_FIRST - 11)
#define TVN_KEYDOWN (TVN_FIRST - 12)

struct TVITEMA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
typedef TVITEMA* LPTVITEMA;
typedef TVITEMA TV_ITEMA;

struct TVINSERTSTRUCTA {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMA item;
};
typedef TVINSERTSTRUCTA* LPTVINSERTSTRUCTA;

struct NMTREEVIEWA {
  NMHDR hdr;
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
};
typedef NMTREEVIEWA* LPNMTREEVIEWA;

// Label editing: TVN_BEGINLABELEDITA carries the item (a non-zero answer
// refuses the edit); TVN_ENDLABELEDITA carries the typed text in
// item.pszText, or a null pszText when the edit was cancelled, and a
// non-zero answer makes the text the item's label.
struct NMTVDISPINFOA {
  NMHDR hdr;
  TVITEMA item;
};
typedef NMTVDISPINFOA* LPNMTVDISPINFOA;
typedef NMTVDISPINFOA TV_DISPINFOA;

struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};

struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};
typedef TVHITTESTINFO* LPTVHITTESTINFO;

inline HTREEITEM TreeView_InsertItem(HWND h, const TVINSERTSTRUCTA* is) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(h, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(is)));
}
inline BOOL TreeView_DeleteItem(HWND h, HTREEITEM item) {
  return static_cast<BOOL>(SendMessageA(h, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_DeleteAllItems(HWND h) { return TreeView_DeleteItem(h, TVI_ROOT); }
inline BOOL TreeView_Expand(HWND h, HTREEITEM item, UINT code) {
  return static_cast<BOOL>(SendMessageA(h, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}
inline HTREEITEM TreeView_GetNextItem(HWND h, HTREEITEM item, UINT code) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(h, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
inline HTREEITEM TreeView_GetRoot(HWND h) { return TreeView_GetNextItem(h, nullptr, TVGN_ROOT); }
inline HTREEITEM TreeView_GetChild(HWND h, HTREEITEM item) { return TreeView_GetNextItem(h, item, TVGN_CHILD); }
inline HTREEITEM TreeView_GetNextSibling(HWND h, HTREEITEM item) { return TreeView_GetNextItem(h, item, TVGN_NEXT); }
inline HTREEITEM TreeView_GetParent(HWND h, HTREEITEM item) { return TreeView_GetNextItem(h, item, TVGN_PARENT); }
inline HTREEITEM TreeView_GetSelection(HWND h) { return TreeView_GetNextItem(h, nullptr, TVGN_CARET); }
inline BOOL TreeView_SelectItem(HWND h, HTREEITEM item) {
  return static_cast<BOOL>(SendMessageA(h, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_GetItem(HWND h, TVITEMA* item) {
  return static_cast<BOOL>(SendMessageA(h, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_SetItem(HWND h, const TVITEMA* item) {
  return static_cast<BOOL>(SendMessageA(h, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline UINT TreeView_GetCount(HWND h) { return static_cast<UINT>(SendMessageA(h, TVM_GETCOUNT, 0, 0)); }
// With textOnly, the rectangle of the item's text; else its whole row.
inline BOOL TreeView_GetItemRect(HWND h, HTREEITEM item, RECT* r, BOOL textOnly) {
  if (!r) return FALSE;
  *reinterpret_cast<HTREEITEM*>(r) = item;
  return static_cast<BOOL>(SendMessageA(h, TVM_GETITEMRECT, static_cast<WPARAM>(textOnly), reinterpret_cast<LPARAM>(r)));
}
inline HTREEITEM TreeView_HitTest(HWND h, TVHITTESTINFO* hi) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(h, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(hi)));
}
// Highlights the item as a drop target (null: none).
inline BOOL TreeView_SelectDropTarget(HWND h, HTREEITEM item) {
  return static_cast<BOOL>(SendMessageA(h, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_EnsureVisible(HWND h, HTREEITEM item) {
  return static_cast<BOOL>(SendMessageA(h, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}

// Opens an edit control over the item's label (the item becomes the caret);
// Enter or a loss of focus ends it with the typed text, Escape cancels it.
// Null when the parent refused or the item is unknown.
inline HWND TreeView_EditLabel(HWND h, HTREEITEM item) {
  return reinterpret_cast<HWND>(SendMessageA(h, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)));
}
// The edit control of the label edit under way, or null.
inline HWND TreeView_GetEditControl(HWND h) { return reinterpret_cast<HWND>(SendMessageA(h, TVM_GETEDITCONTROL, 0, 0)); }
// Ends the label edit under way, keeping the text or cancelling it.
inline BOOL TreeView_EndEditLabelNow(HWND h, BOOL cancel) {
  return static_cast<BOOL>(SendMessageA(h, TVM_ENDEDITLABELNOW, static_cast<WPARAM>(cancel), 0));
}

namespace userimpl {
LRESULT CALLBACK TreeViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
}  // namespace userimpl
