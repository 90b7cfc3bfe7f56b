// Menus tracked for a person while a presenter is visible: a drop-down menu
// of the menu bar or a shortcut menu is a pop-up window of the menu class
// ("#32768") that takes the mouse capture; moving highlights items, a click
// or Enter chooses one, Escape or a click elsewhere cancels. Submenus open
// beside their item. Without a presenter, scripts answer menus instead.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/internal.h"
#include "platform/user/menu.h"
#include "platform/user/menubar.h"
#include "platform/user/presenter.h"

using namespace userimpl;

namespace {

const int kItemHeight = 20;
const int kSeparatorHeight = 8;

struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  int hot = -1;
  std::vector<RECT> items;  // client coordinates
};

struct Tracker {
  HWND owner = nullptr;
  bool fromBar = false;
  int barItem = -1;
  std::vector<Level> levels;
  bool done = false;
  UINT command = 0;
  int switchTo = -1;  // a bar item whose menu replaces the open one
};

Tracker* g_track = nullptr;

// A pop-up item's state carries its item count in the high byte, where a
// count of 8 to 15 would read as the separator bit.
bool IsSeparator(HMENU m, int i) {
  return !GetSubMenu(m, i) && (GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
}
bool IsGrayed(HMENU m, int i) {
  return (GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) != 0;
}

void Split(const std::string& label, std::string& text, std::string& accel) {
  size_t tab = label.find('\t');
  text = label.substr(0, tab);
  accel = tab == std::string::npos ? std::string() : label.substr(tab + 1);
}

SIZE Layout(HMENU menu, std::vector<RECT>& items) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  int n = GetMenuItemCount(menu), textW = 0, accelW = 0;
  for (int i = 0; i < n; ++i) {
    std::string t, a;
    Split(MenuItemLabel(menu, i), t, a);
    textW = std::max(textW, MenuTextWidth(dc, t));
    accelW = std::max(accelW, MenuTextWidth(dc, a));
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  int width = 24 + textW + (accelW ? 24 + accelW : 0) + 24;
  int y = 2;
  items.clear();
  for (int i = 0; i < n; ++i) {
    int h = IsSeparator(menu, i) ? kSeparatorHeight : kItemHeight;
    items.push_back(RECT{2, y, width - 2, y + h});
    y += h;
  }
  return SIZE{width, y + 2};
}

void PaintLevel(HWND hwnd, HDC dc) {
  if (!g_track) return;
  const Level* lv = nullptr;
  for (const Level& l : g_track->levels)
    if (l.wnd == hwnd) lv = &l;
  if (!lv) return;
  RECT c;
  GetClientRect(hwnd, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_MENU));
  FrameRect(dc, &c, GetSysColorBrush(COLOR_3DSHADOW));
  HGDIOBJ of = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < lv->items.size(); ++i) {
    RECT r = lv->items[i];
    int idx = static_cast<int>(i);
    if (IsSeparator(lv->menu, idx)) {
      RECT line{r.left + 2, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2};
      FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
      OffsetRect(&line, 0, 1);
      FillRect(dc, &line, GetSysColorBrush(COLOR_3DHIGHLIGHT));
      continue;
    }
    bool hot = idx == lv->hot, grayed = IsGrayed(lv->menu, idx);
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    // A greyed item stays grey under the highlight: it is no choice.
    COLORREF ink = GetSysColor(grayed ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    SetTextColor(dc, ink);
    std::string t, a;
    Split(MenuItemLabel(lv->menu, idx), t, a);
    RECT tr{r.left + 22, r.top, r.right - 20, r.bottom};
    DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!a.empty()) DrawTextA(dc, a.c_str(), static_cast<int>(a.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HBRUSH brush = CreateSolidBrush(ink);
    HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, brush);
    int my = (r.top + r.bottom) / 2;
    if (GetMenuState(lv->menu, static_cast<UINT>(idx), MF_BYPOSITION) & MF_CHECKED) {
      // A tick before the text.
      for (int d = 0; d < 2; ++d) {
        MoveToEx(dc, r.left + 6, my - 1 + d, nullptr);
        LineTo(dc, r.left + 9, my + 2 + d);
        LineTo(dc, r.left + 15, my - 4 + d);
      }
    }
    if (GetSubMenu(lv->menu, idx)) {
      POINT tri[3] = {{r.right - 12, my - 4}, {r.right - 12, my + 4}, {r.right - 8, my}};
      Polygon(dc, tri, 3);
    }
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  SelectObject(dc, of);
}

void CloseFrom(size_t level) {
  while (g_track->levels.size() > level) {
    HWND w = g_track->levels.back().wnd;
    g_track->levels.pop_back();
    if (IsWindow(w)) DestroyWindow(w);
  }
}

void Redraw(Level& l) {
  if (IsWindow(l.wnd)) {
    InvalidateRect(l.wnd, nullptr, TRUE);
    UpdateWindow(l.wnd);
  }
}

// Opens a menu as the next level, at a screen point (kept on the screen).
bool Open(HMENU menu, POINT at, UINT flags, int besideLeft) {
  Tracker& t = *g_track;
  if (IsWindow(t.owner)) SendMessageA(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
  if (!g_track || !IsMenu(menu)) return false;
  Level l;
  l.menu = menu;
  SIZE sz = Layout(menu, l.items);
  int x = at.x, y = at.y;
  if (flags & TPM_RIGHTALIGN)
    x -= sz.cx;
  else if (flags & TPM_CENTERALIGN)
    x -= sz.cx / 2;
  if (flags & TPM_BOTTOMALIGN)
    y -= sz.cy;
  else if (flags & TPM_VCENTERALIGN)
    y -= sz.cy / 2;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (x + sz.cx > sw) x = besideLeft >= 0 ? besideLeft - sz.cx : sw - sz.cx;
  if (y + sz.cy > sh) y = sh - sz.cy;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  l.wnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "#32768", "", WS_POPUP, x, y, sz.cx, sz.cy, t.owner,
                          nullptr, nullptr, nullptr);
  if (!l.wnd) return false;
  t.levels.push_back(l);
  ShowWindow(l.wnd, SW_SHOWNOACTIVATE);
  UpdateWindow(l.wnd);
  SetCapture(t.levels.front().wnd);
  return true;
}

void OpenSubmenu(size_t level, int item) {
  Level& l = g_track->levels[level];
  HMENU sub = GetSubMenu(l.menu, item);
  if (!sub || IsGrayed(l.menu, item)) return;
  RECT wr;
  GetWindowRect(l.wnd, &wr);
  RECT r = l.items[item];
  Open(sub, POINT{wr.right - 2, wr.top + r.top - 2}, 0, wr.left);
}

void Choose(size_t level, int item) {
  Tracker& t = *g_track;
  Level& l = t.levels[level];
  if (item < 0 || IsSeparator(l.menu, item) || IsGrayed(l.menu, item)) return;
  if (GetSubMenu(l.menu, item)) {
    if (t.levels.size() == level + 1) OpenSubmenu(level, item);
    return;
  }
  t.command = GetMenuItemID(l.menu, item);
  t.done = true;
}

// Tells the owner which item is highlighted (WM_MENUSELECT): a command by
// its id, a pop-up by its position, nothing highlighted as id 0.
void NoteHot(const Level& l) {
  Tracker& t = *g_track;
  if (!IsWindow(t.owner)) return;
  UINT id = 0, flags = MF_HILITE;
  if (l.hot >= 0) {
    if (GetSubMenu(l.menu, l.hot)) {
      id = static_cast<UINT>(l.hot);
      flags |= MF_POPUP;
    } else {
      id = GetMenuItemID(l.menu, l.hot);
    }
  }
  SendMessageA(t.owner, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(l.menu));
}

void SetHot(size_t level, int item) {
  Tracker& t = *g_track;
  Level& l = t.levels[level];
  if (l.hot == item) return;
  CloseFrom(level + 1);
  Level& again = t.levels[level];
  again.hot = item;
  Redraw(again);
  NoteHot(again);
  if (item >= 0 && GetSubMenu(again.menu, item)) OpenSubmenu(level, item);
}

// A mouse message at a screen point, whichever menu window it came to.
void Mouse(UINT msg, POINT p) {
  Tracker& t = *g_track;
  bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
  bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP;
  for (size_t i = t.levels.size(); i-- > 0;) {
    RECT wr;
    GetWindowRect(t.levels[i].wnd, &wr);
    if (!PtInRect(&wr, p)) continue;
    POINT c{p.x - wr.left, p.y - wr.top};
    int item = -1;
    for (size_t k = 0; k < t.levels[i].items.size(); ++k)
      if (PtInRect(&t.levels[i].items[k], c) && !IsSeparator(t.levels[i].menu, static_cast<int>(k)))
        item = static_cast<int>(k);
    SetHot(i, item);
    // A press only highlights; the release over the item chooses it. Chosen
    // on the press, the menu went before its release came, and the button
    // stayed down for every window after it.
    if (up) Choose(i, item);
    return;
  }
  if (t.fromBar && IsWindow(t.owner)) {
    RECT wr;
    GetWindowRect(t.owner, &wr);
    std::vector<RECT> bar = MenuBarItems(t.owner);
    for (size_t k = 0; k < bar.size(); ++k) {
      RECT r = bar[k];
      OffsetRect(&r, wr.left, wr.top);
      if (!PtInRect(&r, p)) continue;
      if (static_cast<int>(k) != t.barItem) {
        t.switchTo = static_cast<int>(k);
        t.done = true;
      } else if (down) {
        t.done = true;  // a second click on the open item closes it
      }
      return;
    }
  }
  if (down) t.done = true;  // a click elsewhere cancels
}

// A menu opened by a key starts with its first item highlighted.
void HotFirst(Level& l) {
  for (int i = 0; i < static_cast<int>(l.items.size()); ++i)
    if (!IsSeparator(l.menu, i)) {
      l.hot = i;
      Redraw(l);
      NoteHot(l);
      return;
    }
}

void MenuKey(int vk) {
  Tracker& t = *g_track;
  if (t.levels.empty()) return;
  size_t last = t.levels.size() - 1;
  Level& l = t.levels[last];
  int n = static_cast<int>(l.items.size());
  switch (vk) {
    case VK_ESCAPE:
      if (last == 0)
        t.done = true;
      else
        CloseFrom(last);
      return;
    case VK_UP:
    case VK_DOWN: {
      if (n == 0) return;
      int step = vk == VK_DOWN ? 1 : -1, i = l.hot;
      for (int k = 0; k < n; ++k) {
        i = (i + step + n) % n;
        if (i < 0) i = n - 1;
        if (!IsSeparator(l.menu, i)) break;
      }
      l.hot = i;
      Redraw(l);
      NoteHot(l);
      return;
    }
    case VK_RIGHT:
      if (l.hot >= 0 && GetSubMenu(l.menu, l.hot)) {
        OpenSubmenu(last, l.hot);
      } else if (t.fromBar) {
        t.switchTo = t.barItem + 1;
        t.done = true;
      }
      return;
    case VK_LEFT:
      if (last > 0) {
        CloseFrom(last);
      } else if (t.fromBar) {
        int bar = std::max(1, GetMenuItemCount(GetMenu(t.owner)));
        t.switchTo = (t.barItem - 1 + bar) % bar;
        t.done = true;
      }
      return;
    case VK_RETURN: Choose(last, l.hot); return;
  }
  // A mnemonic: the item whose '&' letter it is. When several items share
  // the letter, it only moves the highlight to the next of them, so that
  // each can be reached and none is chosen by surprise.
  if (!((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) return;
  std::vector<int> with;
  for (int i = 0; i < n; ++i)
    if (!IsSeparator(l.menu, i) && userimpl::AccessKey(MenuItemLabel(l.menu, i)) == vk) with.push_back(i);
  if (with.empty()) return;
  int to = with.front();
  for (int i : with)
    if (i > l.hot) {
      to = i;
      break;
    }
  if (to != l.hot) {
    l.hot = to;
    Redraw(l);
    NoteHot(l);
  }
  if (with.size() == 1) Choose(last, to);
}

void Key(int vk) {
  const size_t open = g_track->levels.size();
  MenuKey(vk);
  // A submenu opened by the key (Right, Enter, its access key).
  if (g_track->levels.size() > open) HotFirst(g_track->levels.back());
}

LRESULT MenuProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintLevel(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return 3;  // MA_NOACTIVATE
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (g_track) {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd, &p);
        Mouse(msg, p);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // The capture taken away ends the menu (unless it moved to another of its windows).
      if (g_track && !g_track->levels.empty() && reinterpret_cast<HWND>(lp) != g_track->levels.front().wnd &&
          hwnd == g_track->levels.front().wnd)
        g_track->done = true;
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void EnsureMenuClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterSystemClass("#32768", MenuProc, 0, CS_SAVEBITS | CS_DBLCLKS);
}

// Runs the loop until the menu is done; keys go to the menu, mouse messages
// to its windows (they hold the capture).
void Loop() {
  Tracker& t = *g_track;
  while (!t.done) {
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));
        t.done = true;
        break;
      }
      if (CallMsgFilterA(&m, MSGF_MENU)) continue;
      if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        Key(static_cast<int>(m.wParam));
        continue;
      }
      if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR || m.message == WM_SYSCHAR)
        continue;
      DispatchMessageA(&m);
      continue;
    }
    if (!present::WaitForInput()) t.done = true;
  }
}

// With `firstHot` (a menu dropped by a key) its first item starts highlighted,
// so that Enter chooses it.
UINT Track(HWND owner, HMENU menu, POINT at, UINT flags, bool fromBar, int barItem, bool firstHot = false) {
  EnsureMenuClass();
  Tracker t;
  t.owner = owner;
  t.fromBar = fromBar;
  t.barItem = barItem;
  Tracker* outer = g_track;
  g_track = &t;
  if (Open(menu, at, flags, -1)) {
    if (firstHot) HotFirst(t.levels.front());
    Loop();
  }
  CloseFrom(0);
  // The menu closed (flags 0xFFFF, no menu).
  if (IsWindow(owner)) SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  if (GetCapture() && !IsWindow(GetCapture())) ReleaseCapture();
  ReleaseCapture();
  g_track = outer;
  if (t.switchTo >= 0) return 0xFFFF0000u | static_cast<UINT>(t.switchTo);
  return t.command;
}

}  // namespace

namespace userimpl {

void PointerAfterMenu() {
  // As a person sees it: the command just chosen (a preset, a mode) shows in
  // the view and its boxes at once, not at the next move of the mouse.
  POINT at{0, 0};
  if (present::Visible() && GetCursorPos(&at)) PostMouse(WM_MOUSEMOVE, at, 0, true);
}

UINT TrackMenuOnScreen(HMENU menu, UINT flags, int x, int y, HWND owner) {
  if (!present::Visible() || g_track) return 0;
  UINT cmd = Track(owner, menu, POINT{x, y}, flags, false, -1);
  return (cmd & 0xFFFF0000u) == 0xFFFF0000u ? 0 : cmd;
}

}  // namespace userimpl

namespace {

// The drop-down menus of a window's menu bar from bar item `item`, the
// next one replacing the open one as the pointer or the arrow keys move
// along the bar; the command chosen, or 0.
UINT DropDowns(HWND hwnd, int item, bool byKey) {
  UINT cmd = 0;
  HMENU bar = GetMenu(hwnd);
  int n = bar ? GetMenuItemCount(bar) : 0;
  for (int guard = 0; guard < 64 && item >= 0 && item < n && IsWindow(hwnd); ++guard) {
    MenuBarHot(hwnd) = item;
    PaintFrame(hwnd);
    bar = GetMenu(hwnd);
    HMENU sub = bar ? GetSubMenu(bar, item) : nullptr;
    UINT state = bar ? GetMenuState(bar, static_cast<UINT>(item), MF_BYPOSITION) : MF_GRAYED;
    if (!sub) {
      // An item of the bar itself is a command.
      if (!(state & (MF_GRAYED | MF_DISABLED))) cmd = GetMenuItemID(bar, item);
      break;
    }
    RECT wr;
    GetWindowRect(hwnd, &wr);
    std::vector<RECT> items = MenuBarItems(hwnd);
    if (item >= static_cast<int>(items.size())) break;
    RECT r = items[item];
    OffsetRect(&r, wr.left, wr.top);
    UINT got = Track(hwnd, sub, POINT{r.left, r.bottom}, 0, true, item, byKey);
    if ((got & 0xFFFF0000u) == 0xFFFF0000u) {
      item = static_cast<int>(got & 0xFFFF);
      if (item >= n) item = 0;
      continue;
    }
    cmd = got;
    break;
  }
  return cmd;
}

void EnterBar(HWND hwnd) {
  SendMessageA(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(hwnd)), 0);
}

void LeaveBar(HWND hwnd, UINT cmd) {
  if (IsWindow(hwnd)) {
    MenuBarHot(hwnd) = -1;
    PaintFrame(hwnd);
    SendMessageA(hwnd, WM_EXITMENULOOP, FALSE, 0);
    if (cmd && IsWindow(hwnd)) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
  }
  PointerAfterMenu();
}

// The bar item whose access key a character is, or -1.
int BarItemOfKey(HWND hwnd, int ch) {
  HMENU bar = GetMenu(hwnd);
  if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  for (int i = 0, n = bar ? GetMenuItemCount(bar) : 0; i < n; ++i)
    if (AccessKey(MenuItemLabel(bar, i)) == ch) return i;
  return -1;
}

// The bar in keyboard mode (after F10 or Alt alone): an item highlighted,
// the arrow keys move along the bar, Enter, Down or an access key drops the
// item's menu, Escape, Alt or a click leaves.
UINT KeyboardBar(HWND hwnd) {
  HMENU bar = GetMenu(hwnd);
  const int n = bar ? GetMenuItemCount(bar) : 0;
  if (n <= 0) return 0;
  int hot = 0;
  for (;;) {
    MenuBarHot(hwnd) = hot;
    PaintFrame(hwnd);
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (!present::WaitForInput()) return 0;
      continue;
    }
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return 0;
    }
    if (CallMsgFilterA(&m, MSGF_MENU)) continue;
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      const int vk = static_cast<int>(m.wParam);
      if (vk == VK_LEFT || vk == VK_RIGHT) {
        hot = (hot + (vk == VK_RIGHT ? 1 : n - 1)) % n;
      } else if (vk == VK_RETURN || vk == VK_DOWN || vk == VK_UP) {
        return DropDowns(hwnd, hot, true);
      } else if (vk == VK_ESCAPE || vk == VK_MENU || vk == VK_F10) {
        return 0;
      } else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        const int item = BarItemOfKey(hwnd, vk);
        if (item >= 0) return DropDowns(hwnd, item, true);
        MessageBeep(0);
      }
      continue;
    }
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR || m.message == WM_SYSCHAR) continue;
    const bool press = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN ||
                       m.message == WM_NCLBUTTONDOWN || m.message == WM_NCRBUTTONDOWN;
    if (press) {
      // The click leaves the mode and does what it does (on the bar, drops that menu).
      MenuBarHot(hwnd) = -1;
      PaintFrame(hwnd);
      PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
      return 0;
    }
    DispatchMessageA(&m);
  }
}

}  // namespace

namespace userimpl {

void TrackMenuBar(HWND hwnd, POINT screen) {
  if (!present::Visible() || g_track) return;
  if (!GetMenu(hwnd)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  std::vector<RECT> items = MenuBarItems(hwnd);
  int item = -1;
  for (size_t k = 0; k < items.size(); ++k) {
    RECT r = items[k];
    OffsetRect(&r, wr.left, wr.top);
    if (PtInRect(&r, screen)) item = static_cast<int>(k);
  }
  if (item < 0) return;
  EnterBar(hwnd);
  LeaveBar(hwnd, DropDowns(hwnd, item, false));
}

void KeyMenu(HWND hwnd, int ch) {
  if (!present::Visible() || g_track) return;
  // The menu bar is the top-level window's, whichever of its children has the focus.
  HWND top = hwnd;
  while (top && (GetWindowLongA(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
  if (!top || !GetMenu(top)) {
    if (ch) MessageBeep(0);
    return;
  }
  int item = -1;
  if (ch) {
    item = BarItemOfKey(top, ch);
    if (item < 0) {
      MessageBeep(0);
      return;
    }
  }
  EnterBar(top);
  LeaveBar(top, ch ? DropDowns(top, item, true) : KeyboardBar(top));
}

}  // namespace userimpl
