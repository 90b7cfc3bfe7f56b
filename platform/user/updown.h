// The common up-down control ("msctls_updown32"): two arrow buttons that
// step a position within a range. Each press asks the parent first through
// WM_NOTIFY with UDN_DELTAPOS (a non-zero answer refuses the step), then
// moves the position (held at the range's ends unless UDS_WRAP), writes it
// into the buddy window when UDS_SETBUDDYINT asks, and reports it with
// WM_VSCROLL (WM_HSCROLL for UDS_HORZ), SB_THUMBPOSITION.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/user/window.h"

#define UPDOWN_CLASSA "msctls_updown32"

#define UDS_WRAP 0x0001u
#define UDS_SETBUDDYINT 0x0002u
#define UDS_ALIGNRIGHT 0x0004u
#define UDS_ALIGNLEFT 0x0008u
#define UDS_AUTOBUDDY 0x0010u
#define UDS_ARROWKEYS 0x0020u
#define UDS_HORZ 0x0040u
#define UDS_NOTHOUSANDS 0x0080u

#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

#define UDN_FIRST (-721)
#define UDN_DELTAPOS (UDN_FIRST - 1)

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
typedef NMUPDOWN* LPNMUPDOWN;

namespace userimpl {
LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
}  // namespace userimpl
