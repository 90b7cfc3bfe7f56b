// Property sheets: a modal frame with a tab per page above the pages and
// OK, Cancel (and Apply unless PSH_NOAPPLYNOW) below them. A page is a child
// dialog made from its template the first time it is shown; it hears the
// sheet through WM_NOTIFY (PSN_SETACTIVE, PSN_KILLACTIVE, PSN_APPLY,
// PSN_QUERYCANCEL, PSN_RESET) and answers through DWLP_MSGRESULT. OK asks
// the shown page to let go, then every made page to apply; a page answering
// PSNRET_INVALID keeps the sheet open. Cancel asks the shown page, then
// resets every made page.
//
// The sheet's modal loop is the dialogs' loop: a script registered for its
// caption gets the sheet's window and reaches the pages through
// PSM_GETCURRENTPAGEHWND / PSM_INDEXTOHWND and the tabs through
// PSM_SETCURSEL.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/user/window.h"

#define PSP_DEFAULT 0x0000u
#define PSP_DLGINDIRECT 0x0001u
#define PSP_USEHICON 0x0002u
#define PSP_USEICONID 0x0004u
#define PSP_USETITLE 0x0008u

#define PSH_DEFAULT 0x0000u
#define PSH_PROPTITLE 0x0001u
#define PSH_USEHICON 0x0002u
#define PSH_USEICONID 0x0004u
#define PSH_PROPSHEETPAGE 0x0008u
#define PSH_NOAPPLYNOW 0x0080u

struct PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCSTR pszTemplate;
  LPCSTR pszIcon;
  LPCSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
};
typedef PROPSHEETPAGEA* LPPROPSHEETPAGEA;
typedef const PROPSHEETPAGEA* LPCPROPSHEETPAGEA;
typedef PROPSHEETPAGEA PROPSHEETPAGE;

struct PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  LPCSTR pszIcon;
  LPCSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
  LPCPROPSHEETPAGEA ppsp;
};
typedef PROPSHEETHEADERA PROPSHEETHEADER;

// 1 when the sheet ended by OK, 0 by Cancel, -1 when it could not be made.
INT_PTR PropertySheetA(const PROPSHEETHEADERA* header);
#define PropertySheet PropertySheetA

// Notifications (NMHDR::code), compared as int.
#define PSN_FIRST (-200)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};

#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_PRESSBUTTON (WM_USER + 112)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_INDEXTOHWND (WM_USER + 130)

#define PSBTN_APPLYNOW 4
#define PSBTN_OK 1
#define PSBTN_CANCEL 5

// The tab control's id in the sheet.
#define PSH_TABCONTROL_ID 0x3020

#define PropSheet_SetCurSel(s, page, index) SendMessageA((s), PSM_SETCURSEL, (WPARAM)(index), (LPARAM)(page))
#define PropSheet_PressButton(s, button) PostMessageA((s), PSM_PRESSBUTTON, (WPARAM)(button), 0)
#define PropSheet_GetCurrentPageHwnd(s) ((HWND)SendMessageA((s), PSM_GETCURRENTPAGEHWND, 0, 0))
#define PropSheet_IndexToHwnd(s, i) ((HWND)SendMessageA((s), PSM_INDEXTOHWND, (WPARAM)(i), 0))
#define PropSheet_GetTabControl(s) ((HWND)SendMessageA((s), PSM_GETTABCONTROL, 0, 0))
