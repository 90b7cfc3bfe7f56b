// The common tool bar ("ToolbarWindow32"), the tool-tip window
// ("tooltips_class32") it shows over its buttons, and the status bar
// ("msctls_statusbar32").
//
// Tool bar: buttons of one size in rows, each with an image from the bar's
// image list, a command id, a state and a style; separators between them
// (as wide as their image number when it is above 0, else 8 pixels; one
// that carries a command id other than 0 answers to it like a button).
// A click on an enabled button sends WM_COMMAND with its id to the bar's
// notification window (TB_SETPARENT; the parent until set). With
// TBSTYLE_TOOLTIPS, the mouse resting on a button asks that window for the
// tip (WM_NOTIFY, TTN_NEEDTEXTA, idFrom the command id) and shows it in the
// bar's tool-tip window; leaving the button sends TTN_POP. Images added with
// TB_ADDBITMAP are copied, so the caller may delete its bitmap.
//
// Layout: with one row the buttons run across (down with CCS_VERT); with
// more rows (TB_SETROWS) they wrap after ceil(count / rows) items.
//
// Status bar: parts ending at the right edges SB_SETPARTS gave (-1: the
// bar's end), each with a text, sunken unless SBT_NOBORDERS; an
// SBT_OWNERDRAW part is drawn by the parent through WM_DRAWITEM (itemID the
// part, itemData the SB_SETTEXTA lParam). SB_GETTEXTA copies the whole text,
// as the system's does: its buffer needs SB_GETTEXTLENGTHA's low word + 1
// bytes (the framework's status bar keeps its own copies and never asks).
#pragma once

#include "platform/base/wintypes.h"
#include "platform/user/window.h"

#define TOOLBARCLASSNAMEA "ToolbarWindow32"
#define TOOLTIPS_CLASSA "tooltips_class32"
#define STATUSCLASSNAMEA "msctls_statusbar32"

// ---- Tool bar ----
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTATE_WRAP 0x20

#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_SEP 0x0001
#define TBSTYLE_CHECK 0x0002
#define TBSTYLE_GROUP 0x0004
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_FLAT 0x0800

#define CCS_TOP 0x0001u
#define CCS_NORESIZE 0x0004u
#define CCS_NOPARENTALIGN 0x0008u
#define CCS_NODIVIDER 0x0040u
#define CCS_VERT 0x0080u

struct TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[6];
  DWORD_PTR dwData;
  INT_PTR iString;
};
typedef TBBUTTON* LPTBBUTTON;

// hInst null: nID is a bitmap handle.
struct TBADDBITMAP {
  HINSTANCE hInst;
  UINT_PTR nID;
};

#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_INDETERMINATE (WM_USER + 5)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONPRESSED (WM_USER + 11)
#define TB_ISBUTTONHIDDEN (WM_USER + 12)
#define TB_ISBUTTONINDETERMINATE (WM_USER + 13)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_ADDBUTTONSA (WM_USER + 20)
#define TB_INSERTBUTTONA (WM_USER + 21)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_GETTOOLTIPS (WM_USER + 35)
#define TB_SETTOOLTIPS (WM_USER + 36)
#define TB_SETPARENT (WM_USER + 37)
#define TB_SETROWS (WM_USER + 39)
#define TB_GETROWS (WM_USER + 40)
#define TB_SETCMDID (WM_USER + 42)
#define TB_CHANGEBITMAP (WM_USER + 43)
#define TB_GETBITMAP (WM_USER + 44)
#define TB_GETBUTTONSIZE (WM_USER + 58)
#define TB_HITTEST (WM_USER + 69)
#define TB_INSERTBUTTON TB_INSERTBUTTONA
#define TB_ADDBUTTONS TB_ADDBUTTONSA

// ---- Tool tips ----
#define TTN_FIRST (0U - 520U)
#define TTN_NEEDTEXTA (TTN_FIRST - 0)
#define TTN_NEEDTEXTW (TTN_FIRST - 10)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_GETDISPINFOA TTN_NEEDTEXTA
#define TTN_GETDISPINFOW TTN_NEEDTEXTW
#define TTF_IDISHWND 0x0001

struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
struct NMTTDISPINFOW {
  NMHDR hdr;
  wchar_t* lpszText;
  wchar_t szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
typedef NMTTDISPINFOA TOOLTIPTEXTA;
typedef NMTTDISPINFOW TOOLTIPTEXTW;

// ---- Status bar ----
#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_SIMPLE (WM_USER + 9)
#define SB_GETRECT (WM_USER + 10)
#define SB_SETTEXT SB_SETTEXTA
#define SB_GETTEXT SB_GETTEXTA
#define SBT_OWNERDRAW 0x1000
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBARS_SIZEGRIP 0x0100u

// The most parts a status bar takes.
constexpr int kStatusMaxParts = 256;

namespace userimpl {
LRESULT CALLBACK ToolbarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ToolTipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK StatusBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
}  // namespace userimpl
