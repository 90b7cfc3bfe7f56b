// Multiple-document interface of the window layer: the client window class
// "MDICLIENT" that holds the document windows of a frame, the default
// procedures of frame and document windows, the client's requests
// (WM_MDICREATE ... WM_MDIREFRESHMENU) and the window menu that lists the
// documents.
//
// The client keeps its children in creation order; child i has the control
// id first child id + i, which is also its command in the window menu. The
// active child gets WM_MDIACTIVATE with wParam = the child losing activation
// and lParam = the child gaining it (both sides receive the same pair).
#pragma once

#include "platform/base/wintypes.h"
#include "platform/user/window.h"

// Creation data of a client window (CREATESTRUCTA::lpCreateParams).
struct CLIENTCREATESTRUCT {
  HANDLE hWindowMenu;  // pop-up that lists the children; null for none
  UINT idFirstChild;
};
typedef CLIENTCREATESTRUCT* LPCLIENTCREATESTRUCT;

// WM_MDICREATE's lParam; the child's CREATESTRUCTA::lpCreateParams points to
// it during creation.
struct MDICREATESTRUCTA {
  LPCSTR szClass;
  LPCSTR szTitle;
  HANDLE hOwner;  // instance
  int x;
  int y;
  int cx;
  int cy;
  DWORD style;
  LPARAM lParam;
};
typedef MDICREATESTRUCTA* LPMDICREATESTRUCTA;

// Client window style: children keep exactly the style they are given.
#define MDIS_ALLCHILDSTYLES 0x0001u

// WM_MDITILE
#define MDITILE_VERTICAL 0x0000u
#define MDITILE_HORIZONTAL 0x0001u
#define MDITILE_SKIPDISABLED 0x0002u

// The default processing of a frame window whose client is client (may be
// null): window-menu commands activate their child, the client fills the
// frame's client area, the focus goes on to the active child.
LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
// The default processing of an MDI child window: the close, next-window,
// maximise and restore commands of its system menu go through its client;
// activation by mouse or focus makes it the active child.
LRESULT DefMDIChildProcA(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
// WM_MDICREATE in one call.
HWND CreateMDIWindowA(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND client,
                      HINSTANCE instance, LPARAM lParam);
// Tiling and cascading of the children of client (null rect: its whole
// client area); the number of windows arranged.
WORD TileWindows(HWND client, UINT how, const RECT* rect, UINT count, const HWND* kids);
WORD CascadeWindows(HWND client, UINT how, const RECT* rect, UINT count, const HWND* kids);
UINT ArrangeIconicWindows(HWND client);

// TRUE when msg was such a key for an MDI child of client: the child then
// gets its WM_SYSCOMMAND. FALSE for anything else, or without a client.
BOOL TranslateMDISysAccel(HWND client, LPMSG msg);

namespace userimpl {
// Registers "MDICLIENT" with the other built-in classes.
void RegisterMdiClientClass();
}  // namespace userimpl
