/*
 * Runs the client window that holds document windows, with the default procedures of the frame
 * around it and of the documents in it. Each client has one record in a map, made in WM_CREATE and
 * erased in WM_NCDESTROY, and the functions here find it by window handle. Requests reach
 * ClientProc as WM_MDI messages; the frame and document procedures turn commands, clicks and title
 * changes into such messages or into direct calls of Activate, Forget and List. Sending messages
 * or showing windows can run application code that destroys windows, which is why records are
 * looked up again and handles tested with IsWindow.
 */
#include "platform/user/mdi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/user/internal.h"
#include "platform/user/menu.h"

using namespace userimpl;

namespace {

// What a client window knows of its children.
struct Client {
  HMENU windowMenu = nullptr;
  UINT firstId = 0;
  std::vector<HWND> children;  // creation order; child i has id firstId + i
  HWND active = nullptr;
  int cascade = 0;      // next default position step
  bool listed = false;  // the window menu holds our separator and items
  // How many items List really appended, at most kMaxListed. Unlist goes by this count because the
  // children may have changed since.
  UINT listedCount = 0;
};

// Allocated once and never freed, so the map outlives static destruction at exit.
std::map<uintptr_t, Client>& Clients() {
  static auto* m = new std::map<uintptr_t, Client>;
  return *m;
}

// The result dangles once the client gets WM_NCDESTROY, so a caller that sends messages or shows
// windows in between has to ask again.
Client* Of(HWND client) {
  auto& m = Clients();
  auto it = m.find(reinterpret_cast<uintptr_t>(client));
  return it == m.end() ? nullptr : &it->second;
}

// The client that holds child as one of its documents.
HWND ClientOf(HWND child) {
  HWND p = GetParent(child);
  return p && Of(p) ? p : nullptr;
}

// Gives -1 for null and for a window that is not a document of this client; callers use that as
// their membership test.
int IndexOf(const Client& c, HWND child) {
  auto it = std::find(c.children.begin(), c.children.end(), child);
  return it == c.children.end() ? -1 : int(it - c.children.begin());
}

// Shown by its own style; the frame itself may still be hidden.
bool Shown(HWND h) { return (DWORD(GetWindowLongA(h, GWL_STYLE)) & WS_VISIBLE) != 0; }

int Step() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }

SIZE ClientSize(HWND client) {
  RECT r{0, 0, 0, 0};
  GetClientRect(client, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// ---- The window menu ---------------------------------------------------------

void Unlist(Client& c) {
  if (!c.listed || !c.windowMenu || !IsMenu(c.windowMenu)) {
    c.listed = false;
    return;
  }
  // The separator sits just in front of the first listed item.
  int sep = -1;
  int n = GetMenuItemCount(c.windowMenu);
  // With two commands, a separator and then our items, the first listed item is at position 3 and
  // sep becomes 2. A first item at position 0, or none at all, leaves sep at -1.
  for (int i = 0; i < n; ++i)
    if (GetMenuItemID(c.windowMenu, i) == c.firstId) {
      sep = i - 1;
      break;
    }
  // The items lie behind the separator, so deleting them first leaves its position valid. An
  // ordinary command found at that position is left alone.
  for (UINT k = 0; k < c.listedCount; ++k) DeleteMenu(c.windowMenu, c.firstId + k, MF_BYCOMMAND);
  if (sep >= 0 && (GetMenuState(c.windowMenu, UINT(sep), MF_BYPOSITION) & MF_SEPARATOR))
    DeleteMenu(c.windowMenu, UINT(sep), MF_BYPOSITION);
  c.listed = false;
  c.listedCount = 0;
}

// Nine keeps the number in front of a title, which is also its access key, to one digit. Later
// children are missing from the menu but still have their ids.
const UINT kMaxListed = 9;

void List(HWND client) {
  Client* c = Of(client);
  if (!c) return;
  Unlist(*c);
  if (!c->windowMenu || !IsMenu(c->windowMenu) || c->children.empty()) return;
  AppendMenuA(c->windowMenu, MF_SEPARATOR, 0, nullptr);
  UINT n = std::min<UINT>(UINT(c->children.size()), kMaxListed);
  for (UINT i = 0; i < n; ++i) {
    char title[128];
    GetWindowTextA(c->children[i], title, sizeof title);
    char item[160];
    std::snprintf(item, sizeof item, "&%u ", i + 1);
    size_t used = std::strlen(item);
    sjis::CopyBounded(item + used, sizeof item - used, title);
    UINT flags = MF_STRING | (c->children[i] == c->active ? MF_CHECKED : MF_UNCHECKED);
    AppendMenuA(c->windowMenu, flags, c->firstId + i, item);
  }
  c->listed = true;
  c->listedCount = n;
}

void MarkActive(Client& c) {
  if (!c.listed || !c.windowMenu) return;
  for (UINT i = 0; i < c.listedCount && i < c.children.size(); ++i)
    CheckMenuItem(c.windowMenu, c.firstId + i, MF_BYCOMMAND | (c.children[i] == c.active ? MF_CHECKED : MF_UNCHECKED));
}

// ---- Activation ------------------------------------------------------------------

// Fits a maximised child to the client area again.
void FitMaximized(HWND client, HWND child) {
  RECT r{0, 0, 0, 0};
  GetClientRect(client, &r);
  DWORD style = DWORD(GetWindowLongA(child, GWL_STYLE));
  DWORD ex = DWORD(GetWindowLongA(child, GWL_EXSTYLE));
  // Grows the area outwards by the child's frame, so that the child's own client area fills the
  // space and its borders lie outside. With an 800 by 600 area, borders of 4 and a caption of 20,
  // the window goes to (-4, -24) with size 808 by 628.
  AdjustWindowRectEx(&r, style, FALSE, ex);
  SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Moves activation to child, or to none when child is null. A window that is not in the list, or
// is already active, changes nothing.
void Activate(HWND client, HWND child) {
  Client* c = Of(client);
  if (!c) return;
  if (child && IndexOf(*c, child) < 0) return;
  if (child == c->active) return;
  HWND old = c->active;
  bool carryMax = old && IsWindow(old) && IsZoomed(old);
  // Set before the messages below: showing or focusing child can come back here through
  // DefMDIChildProcA, and the test above then ends the recursion. c is not used after MarkActive,
  // since those messages may destroy the client.
  c->active = child;
  MarkActive(*c);
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  if (!child || !IsWindow(child)) return;
  // A maximised document hands its maximised state on to the next active one.
  if (carryMax) {
    if (!IsZoomed(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
    if (IsWindow(old) && IsZoomed(old)) ShowWindow(old, SW_SHOWNOACTIVATE);
  }
  if (!IsWindow(child)) return;
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageA(child, WM_NCACTIVATE, TRUE, 0);
  SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  // The keyboard follows only while the frame is the active window.
  if (IsWindow(child) && GetActiveWindow() && GetActiveWindow() == GetAncestor(client, GA_ROOT)) {
    HWND f = GetFocus();
    if (f != child && !IsChild(child, f)) SetFocus(child);
  }
}

// The child after (or before) from among those that can be activated.
HWND Neighbour(const Client& c, HWND from, bool previous) {
  int n = int(c.children.size());
  if (n == 0) return nullptr;
  int i = IndexOf(c, from);
  // An unknown or null starting point is placed so that the first step lands on index 0 going
  // forward and on the last child going back.
  if (i < 0) i = previous ? 0 : n - 1;
  for (int k = 1; k <= n; ++k) {
    // Adding n * 2 keeps the dividend positive: with n = 3, i = 0 and k = 2 going back, (0 - 2 +
    // 6) % 3 gives 1.
    int j = previous ? (i - k + n * 2) % n : (i + k) % n;
    HWND h = c.children[j];
    if (h != from && Shown(h) && IsWindowEnabled(h)) return h;
  }
  return nullptr;
}

// The child leaves the client's list; the next one becomes active.
void Forget(HWND client, HWND child) {
  Client* c = Of(client);
  if (!c) return;
  int i = IndexOf(*c, child);
  if (i < 0) return;
  if (c->active == child) {
    // The successor is found while child still has its place in the list, and Activate can still
    // tell child that it loses activation. Those messages may run Forget for the same child again,
    // hence the second lookup of client and index.
    HWND next = Neighbour(*c, child, false);
    if (next)
      Activate(client, next);
    else
      Activate(client, nullptr);
    if ((c = Of(client)) == nullptr) return;
    i = IndexOf(*c, child);
    if (i < 0) return;
  }
  Unlist(*c);
  c->children.erase(c->children.begin() + i);
  // Closes the gap so that child i keeps the id firstId + i, on which the frame's command handling
  // relies. With firstId 100 and three children, removing the second turns id 102 into 101.
  for (size_t k = size_t(i); k < c->children.size(); ++k)
    SetWindowLongA(c->children[k], GWL_ID, LONG_PTR(c->firstId + k));
  List(client);
}

// ---- Requests of the client ---------------------------------------------------

HWND CreateChild(HWND client, const MDICREATESTRUCTA* cs) {
  Client* c = Of(client);
  if (!c || !cs || !cs->szClass) return nullptr;
  DWORD want = cs->style;
  // The child is created hidden and in its normal state; the requested state is applied with
  // ShowWindow once the child is in the list.
  DWORD style = (want & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_POPUP)) | WS_CHILD | WS_CLIPSIBLINGS;
  if (!(DWORD(GetWindowLongA(client, GWL_STYLE)) & MDIS_ALLCHILDSTYLES))
    style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  SIZE area = ClientSize(client);
  int x = cs->x, y = cs->y, w = cs->cx, h = cs->cy;
  // One default coordinate replaces both. With a step of 24 the third child starts at (48, 48),
  // and the ninth is back at (0, 0).
  if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
    int k = c->cascade++ % 8;
    x = y = k * Step();
  }
  if (w == CW_USEDEFAULT || h == CW_USEDEFAULT) {
    w = std::max(area.cx * 3 / 4, 1);
    h = std::max(area.cy * 3 / 4, 1);
  }
  // A new document also opens maximised when the active one is. This is read before creation,
  // which can already change the active child.
  bool maximize = (want & WS_MAXIMIZE) || (c->active && IsWindow(c->active) && IsZoomed(c->active));
  UINT id = c->firstId + UINT(c->children.size());
  HWND child = CreateWindowExA(WS_EX_MDICHILD, cs->szClass, cs->szTitle, style, x, y, w, h, client,
                               reinterpret_cast<HMENU>(uintptr_t(id)), static_cast<HINSTANCE>(cs->hOwner),
                               const_cast<MDICREATESTRUCTA*>(cs));
  if (!child) return nullptr;
  if ((c = Of(client)) == nullptr) return child;
  c->children.push_back(child);
  // The id is set again because the child's own creation handlers may have added or removed
  // documents since id was computed.
  SetWindowLongA(child, GWL_ID, LONG_PTR(c->firstId + c->children.size() - 1));
  List(client);
  if (want & WS_MINIMIZE)
    ShowWindow(child, SW_SHOWMINNOACTIVE);
  else if (maximize)
    ShowWindow(child, SW_SHOWMAXIMIZED);
  else
    ShowWindow(child, SW_SHOW);
  if (IsWindow(child)) Activate(client, child);
  return IsWindow(child) ? child : nullptr;
}

// Visible children that arrangement may move, in creation order with the
// active one last, so that it ends on top.
std::vector<HWND> Arrangeable(const Client& c, bool iconic, bool skipDisabled) {
  std::vector<HWND> out;
  for (HWND h : c.children) {
    if (!Shown(h)) continue;
    if ((IsIconic(h) != FALSE) != iconic) continue;
    if (skipDisabled && !IsWindowEnabled(h)) continue;
    if (h != c.active) out.push_back(h);
  }
  if (c.active && std::find(c.children.begin(), c.children.end(), c.active) != c.children.end() && Shown(c.active) &&
      (IsIconic(c.active) != FALSE) == iconic && !(skipDisabled && !IsWindowEnabled(c.active)))
    out.push_back(c.active);
  return out;
}

// Run before tiling and cascading, which assign sizes of their own: a child left maximised would
// be fitted to the whole client area again at the next WM_SIZE.
void RestoreMaximized(Client& c) {
  for (HWND h : c.children)
    if (IsZoomed(h)) ShowWindow(h, SW_SHOWNOACTIVATE);
}

WORD Tile(HWND client, UINT how, const RECT* rect, const std::vector<HWND>& kids) {
  int n = int(kids.size());
  if (n == 0) return 0;
  RECT area{0, 0, 0, 0};
  if (rect)
    area = *rect;
  else
    GetClientRect(client, &area);
  int aw = area.right - area.left, ah = area.bottom - area.top;
  // Up to three windows share one line; more make a grid that is as square
  // as the count allows, the last line taking up the rest.
  int lines = n <= 3 ? 1 : int(std::ceil(std::sqrt(double(n))));
  int perLine = (n + lines - 1) / lines;
  bool rows = (how & MDITILE_HORIZONTAL) != 0;  // stacked rows, else side-by-side columns
  int k = 0;
  for (int line = 0; line < lines && k < n; ++line) {
    int inLine = std::min(perLine, n - k);
    if (line == lines - 1) inLine = n - k;
    for (int j = 0; j < inLine; ++j, ++k) {
      int x, y, w, h;
      if (rows) {
        // Here a line is a column of stacked windows; in the other branch it is a row of windows
        // side by side. The last column and the last cell take what integer division leaves over:
        // a width of 100 in three columns gives 33, 33 and 34.
        int lw = aw / lines;
        int cell = ah / inLine;
        x = area.left + line * lw;
        w = line == lines - 1 ? aw - line * lw : lw;
        y = area.top + j * cell;
        h = j == inLine - 1 ? ah - j * cell : cell;
        if (lines == 1) {
          x = area.left;
          w = aw;
        }
      } else {
        int lh = ah / lines;
        int cell = aw / inLine;
        y = area.top + line * lh;
        h = line == lines - 1 ? ah - line * lh : lh;
        x = area.left + j * cell;
        w = j == inLine - 1 ? aw - j * cell : cell;
      }
      SetWindowPos(kids[size_t(k)], HWND_TOP, x, y, w, h, SWP_NOACTIVATE);
    }
  }
  return WORD(n);
}

WORD Cascade(HWND client, const RECT* rect, const std::vector<HWND>& kids) {
  int n = int(kids.size());
  if (n == 0) return 0;
  RECT area{0, 0, 0, 0};
  if (rect)
    area = *rect;
  else
    GetClientRect(client, &area);
  int aw = area.right - area.left, ah = area.bottom - area.top;
  int step = Step();
  // Each window starts one step further in, so the last one just reaches the far edge: width 800,
  // step 24 and four windows give 800 - 72 = 728. With many windows the size stops at half the
  // area, and the last ones extend past the edge.
  int w = std::max(aw - step * (n - 1), std::max(aw / 2, 1));
  int h = std::max(ah - step * (n - 1), std::max(ah / 2, 1));
  for (int k = 0; k < n; ++k)
    SetWindowPos(kids[size_t(k)], HWND_TOP, area.left + k * step, area.top + k * step, w, h, SWP_NOACTIVATE);
  return WORD(n);
}

UINT IconArrange(HWND client, Client& c) {
  std::vector<HWND> icons = Arrangeable(c, true, false);
  SIZE area = ClientSize(client);
  int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
  int perRow = std::max(1, int(area.cx / std::max(cx, 1)));
  for (size_t k = 0; k < icons.size(); ++k) {
    // Rows fill from left to right and stack upwards from the bottom edge. With three icons per
    // row, a height of 300 and cy of 24, the fourth icon gets column 0, row 1 and y = 252.
    int col = int(k) % perRow, row = int(k) / perRow;
    SetWindowPos(icons[k], nullptr, col * cx, area.cy - (row + 1) * cy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return UINT(icons.size());
}

// Null for either menu leaves that one as it is. The frame's previous menu is returned and not
// destroyed here.
HMENU SetMenus(HWND client, HMENU frameMenu, HMENU windowMenu) {
  HWND frame = GetParent(client);
  HMENU old = frame ? GetMenu(frame) : nullptr;
  Client* c = Of(client);
  if (!c) return old;
  if (windowMenu && windowMenu != c->windowMenu) {
    // Our items have to leave the old menu while c still points to it; afterwards nothing would
    // find them there.
    Unlist(*c);
    c->windowMenu = windowMenu;
  }
  if (frameMenu && frame) {
    SetMenu(frame, frameMenu);
    DrawMenuBar(frame);
  }
  List(client);
  return old;
}

LRESULT CALLBACK ClientProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      Client& c = Clients()[reinterpret_cast<uintptr_t>(h)];
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      if (cs && cs->lpCreateParams) {
        auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        c.windowMenu = static_cast<HMENU>(ccs->hWindowMenu);
        c.firstId = ccs->idFirstChild;
      }
      return 0;
    }
    // The record is kept to the last message, because children destroyed along with the client
    // still look it up from their own WM_DESTROY.
    case WM_NCDESTROY: Clients().erase(reinterpret_cast<uintptr_t>(h)); return DefWindowProcA(h, msg, wp, lp);
    case WM_MDICREATE: return reinterpret_cast<LRESULT>(CreateChild(h, reinterpret_cast<MDICREATESTRUCTA*>(lp)));
    case WM_MDIDESTROY: {
      HWND child = reinterpret_cast<HWND>(wp);
      Client* c = Of(h);
      if (!c || IndexOf(*c, child) < 0) return 0;
      // Taken off the list first, so that the next child is activated while this one still exists;
      // the notifications from DestroyWindow then find it unlisted and change nothing.
      Forget(h, child);
      if (IsWindow(child)) DestroyWindow(child);
      return 0;
    }
    case WM_MDIACTIVATE: {
      HWND child = reinterpret_cast<HWND>(wp);
      Client* c = Of(h);
      if (c && IndexOf(*c, child) >= 0) Activate(h, child);
      return 0;
    }
    case WM_MDIGETACTIVE: {
      Client* c = Of(h);
      HWND a = c ? c->active : nullptr;
      if (lp) *reinterpret_cast<BOOL*>(lp) = a && IsZoomed(a) ? TRUE : FALSE;
      return reinterpret_cast<LRESULT>(a);
    }
    case WM_MDINEXT: {
      Client* c = Of(h);
      if (!c) return 0;
      HWND from = wp ? reinterpret_cast<HWND>(wp) : c->active;
      if (HWND next = Neighbour(*c, from, lp != 0)) Activate(h, next);
      return 0;
    }
    case WM_MDIMAXIMIZE: {
      HWND child = reinterpret_cast<HWND>(wp);
      Client* c = Of(h);
      if (!c || IndexOf(*c, child) < 0) return 0;
      ShowWindow(child, SW_SHOWMAXIMIZED);
      Activate(h, child);
      return 0;
    }
    case WM_MDIRESTORE: {
      HWND child = reinterpret_cast<HWND>(wp);
      Client* c = Of(h);
      if (c && IndexOf(*c, child) >= 0 && (IsZoomed(child) || IsIconic(child))) ShowWindow(child, SW_RESTORE);
      return 0;
    }
    case WM_MDITILE: {
      Client* c = Of(h);
      if (!c) return FALSE;
      RestoreMaximized(*c);
      if ((c = Of(h)) == nullptr) return FALSE;
      return Tile(h, UINT(wp), nullptr, Arrangeable(*c, false, (wp & MDITILE_SKIPDISABLED) != 0)) ? TRUE : FALSE;
    }
    case WM_MDICASCADE: {
      Client* c = Of(h);
      if (!c) return FALSE;
      RestoreMaximized(*c);
      if ((c = Of(h)) == nullptr) return FALSE;
      return Cascade(h, nullptr, Arrangeable(*c, false, (wp & MDITILE_SKIPDISABLED) != 0)) ? TRUE : FALSE;
    }
    case WM_MDIICONARRANGE: {
      Client* c = Of(h);
      if (c) IconArrange(h, *c);
      return 0;
    }
    case WM_MDISETMENU:
      return reinterpret_cast<LRESULT>(SetMenus(h, reinterpret_cast<HMENU>(wp), reinterpret_cast<HMENU>(lp)));
    case WM_MDIREFRESHMENU: {
      List(h);
      HWND frame = GetParent(h);
      return reinterpret_cast<LRESULT>(frame ? GetMenu(frame) : nullptr);
    }
    case WM_SIZE: {
      Client* c = Of(h);
      // Fitting a child sends it messages that may alter the list, so the loop runs over a copy.
      if (c)
        for (HWND k : std::vector<HWND>(c->children))
          if (IsWindow(k) && IsZoomed(k)) FitMaximized(h, k);
      return DefWindowProcA(h, msg, wp, lp);
    }
    case WM_SETFOCUS: {
      Client* c = Of(h);
      if (c && c->active && IsWindow(c->active) && !IsIconic(c->active)) SetFocus(c->active);
      return 0;
    }
    case WM_PARENTNOTIFY:
      // A document destroyed without the client's knowledge leaves the list too.
      if (LOWORD(wp) == WM_DESTROY) {
        HWND child = reinterpret_cast<HWND>(lp);
        if (GetParent(child) == h) Forget(h, child);
      }
      return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

namespace userimpl {
void RegisterMdiClientClass() {
  if (RegisterSystemClass("MDICLIENT", ClientProc, 0, 0)) {
    if (WndClass* c = FindClass("MDICLIENT", nullptr))
      c->background = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_APPWORKSPACE + 1));
  }
}
}  // namespace userimpl

LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wp, LPARAM lp) {
  Client* c = client ? Of(client) : nullptr;
  if (c) {
    switch (msg) {
      case WM_COMMAND: {
        UINT id = LOWORD(wp);
        // lParam is null for menu and accelerator commands, while a control passes its handle. The
        // range covers every child, including those beyond the nine listed; with firstId 100, id
        // 101 is children[1].
        if (lp == 0 && id >= c->firstId && id < c->firstId + c->children.size()) {
          HWND child = c->children[id - c->firstId];
          if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
          Activate(client, child);
          return 0;
        }
        // Commands of a maximised document's system menu, shown in the frame.
        if (lp == 0 && id >= 0xF000 && c->active && IsWindow(c->active)) {
          SendMessageA(c->active, WM_SYSCOMMAND, id, 0);
          return 0;
        }
        break;
      }
      case WM_SIZE:
        if (wp != SIZE_MINIMIZED) MoveWindow(client, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
      case WM_SETFOCUS: SetFocus(client); return 0;
    }
  }
  return DefWindowProcA(frame, msg, wp, lp);
}

LRESULT DefMDIChildProcA(HWND child, UINT msg, WPARAM wp, LPARAM lp) {
  HWND client = ClientOf(child);
  if (!client) return DefWindowProcA(child, msg, wp, lp);
  switch (msg) {
    // The default handling would destroy the window directly; going through the client lets it
    // choose a successor first.
    case WM_CLOSE: SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0); return 0;
    case WM_SYSCOMMAND:
      switch (wp & 0xFFF0) {
        case SC_NEXTWINDOW: SendMessageA(client, WM_MDINEXT, reinterpret_cast<WPARAM>(child), 0); return 0;
        case SC_PREVWINDOW: SendMessageA(client, WM_MDINEXT, reinterpret_cast<WPARAM>(child), 1); return 0;
        case SC_MAXIMIZE: SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0); return 0;
        case SC_RESTORE:
          if (IsZoomed(child) || IsIconic(child)) ShowWindow(child, SW_RESTORE);
          SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
          return 0;
      }
      return DefWindowProcA(child, msg, wp, lp);
    case WM_SETFOCUS:
    case WM_CHILDACTIVATE: {
      Client* c = Of(client);
      // Activate can set the focus itself, which brings WM_SETFOCUS back here; the comparison ends
      // that round.
      if (c && c->active != child) Activate(client, child);
      return 0;
    }
    case WM_MOUSEACTIVATE: {
      Client* c = Of(client);
      if (c && c->active != child) Activate(client, child);
      return DefWindowProcA(child, msg, wp, lp);
    }
    case WM_SETTEXT: {
      // The new title has to be stored first, as List reads it back with GetWindowTextA.
      LRESULT r = DefWindowProcA(child, msg, wp, lp);
      Client* c = Of(client);
      if (c && c->listed) List(client);
      return r;
    }
    // Covers a document destroyed without WM_MDIDESTROY; if the client has already dropped it,
    // Forget finds nothing to do.
    case WM_DESTROY: Forget(client, child); return 0;
  }
  return DefWindowProcA(child, msg, wp, lp);
}

HWND CreateMDIWindowA(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND client,
                      HINSTANCE instance, LPARAM lParam) {
  // The structure can live on the stack because SendMessageA returns only after the request has
  // been handled.
  MDICREATESTRUCTA cs{className, title, instance, x, y, width, height, style, lParam};
  return reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
}

WORD TileWindows(HWND client, UINT how, const RECT* rect, UINT count, const HWND* kids) {
  Client* c = Of(client);
  if (!c) return 0;
  RestoreMaximized(*c);
  if ((c = Of(client)) == nullptr) return 0;
  // A list from the caller is used as it stands, without the tests for hidden, minimised or
  // disabled windows. Without one, the client's own children are chosen.
  std::vector<HWND> list =
      kids && count ? std::vector<HWND>(kids, kids + count) : Arrangeable(*c, false, (how & MDITILE_SKIPDISABLED) != 0);
  return Tile(client, how, rect, list);
}

WORD CascadeWindows(HWND client, UINT how, const RECT* rect, UINT count, const HWND* kids) {
  Client* c = Of(client);
  if (!c) return 0;
  RestoreMaximized(*c);
  if ((c = Of(client)) == nullptr) return 0;
  std::vector<HWND> list =
      kids && count ? std::vector<HWND>(kids, kids + count) : Arrangeable(*c, false, (how & MDITILE_SKIPDISABLED) != 0);
  return Cascade(client, rect, list);
}

UINT ArrangeIconicWindows(HWND client) {
  Client* c = Of(client);
  return c ? IconArrange(client, *c) : 0;
}

BOOL TranslateMDISysAccel(HWND client, LPMSG msg) {
  if (!client || !msg || !IsWindow(client)) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  if (!(GetKeyState(VK_CONTROL) & 0x8000)) return FALSE;
  UINT command = 0;
  if (msg->wParam == VK_F4)
    command = SC_CLOSE;
  else if (msg->wParam == VK_F6 || msg->wParam == VK_TAB)
    command = SC_NEXTWINDOW;
  else
    return FALSE;
  HWND child = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
  if (!child || !IsWindow(child)) return FALSE;
  // SC_NEXTWINDOW returns to the client as WM_MDINEXT through DefMDIChildProcA. TRUE tells the
  // message loop that the key is used up.
  SendMessageA(child, WM_SYSCOMMAND, command, 0);
  return TRUE;
}
