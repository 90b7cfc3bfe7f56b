// The shortcut menu a running command builds for the right button, the ids
// its items and the command's accelerators hand back to the command, the
// gesture switch, and the menu-state calls.
#include <cstring>

#include "core/classlib/menu.h"
#include "core/shell/globals.h"
#include "core/shell/menus.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/viewctl.h"
#include "platform/base/sjis.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"

int (*APP_FindCommandText)(int id, char* prompt, char* tip) = nullptr;

namespace {

// Opens with its top-left corner at the point and tracks the right button.
C_MENU g_shortcut(nullptr, CLIB_POPUP_LEFT | CLIB_POPUP_RIGHTBUTTON);
HMENU g_subs[21] = {};
int g_subCount = 0;
int g_current = 0;  // 0: the top level
int g_open = 0;

HMENU CurrentMenu() { return g_current > 0 ? g_subs[g_current] : g_shortcut.HMenu(); }

void Keep(int32_t* list, int n, int id) {
  for (int i = 0; i < n; ++i)
    if (list[i] == 0) {
      list[i] = id;
      return;
    }
}

}  // namespace

void CLI_CreateShortCutMenu() {
  g_open = 1;
  g_current = 0;
  // The sub-menus go with the menu that holds them.
  std::memset(g_subs, 0, sizeof g_subs);
  g_subCount = 0;
  g_shortcut.Destroy();
  g_shortcut.CreatePopup();
  std::memset(APP_ShortcutItems, 0, sizeof APP_ShortcutItems);
}

void CLI_CreateShortCutMenuPopup(char* text) {
  HMENU top = g_shortcut.HMenu();
  if (!top || g_subCount >= 20) return;
  HMENU sub = CreatePopupMenu();
  if (!sub) return;
  if (!::AppendMenuA(top, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), text ? text : "")) {
    DestroyMenu(sub);
    return;
  }
  g_subs[++g_subCount] = sub;
  g_current = g_subCount;
}

void CLI_CreateShortCutMenuPopupEnd() { g_current = 0; }

void CLI_SetShortCutMenuItem(int id, char* text) {
  if (HMENU m = CurrentMenu()) ::AppendMenuA(m, MF_STRING, static_cast<UINT_PTR>(id), text ? text : "");
  Keep(APP_ShortcutItems, 100, id);
}

void CLI_SetShortCutMenuSeparator() {
  if (HMENU m = CurrentMenu()) ::AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
}

void CLI_SetShortCutMenuStatus(int id, int status) {
  if (id == 0) return;
  HMENU top = g_shortcut.HMenu();
  if (!top) return;
  UINT u = static_cast<UINT>(id);
  switch (status) {
    case 1: CheckMenuItem(top, u, MF_BYCOMMAND | MF_CHECKED); break;
    case 2: CheckMenuItem(top, u, MF_BYCOMMAND | MF_UNCHECKED); break;
    case 3: EnableMenuItem(top, u, MF_BYCOMMAND | MF_ENABLED); break;
    case 4: EnableMenuItem(top, u, MF_BYCOMMAND | MF_GRAYED); break;
    default: break;
  }
}

void CLI_PopupShortCutMenu() {
  HMENU top = g_shortcut.HMenu();
  if (!top) return;
  // A sub-menu with nothing to choose shows greyed itself.
  int n = GetMenuItemCount(top);
  for (int i = 0; i < n; ++i) {
    HMENU sub = GetSubMenu(top, i);
    if (!sub) continue;
    bool any = false;
    int k = GetMenuItemCount(sub);
    for (int j = 0; j < k && !any; ++j) {
      UINT st = GetMenuState(sub, static_cast<UINT>(j), MF_BYPOSITION);
      any = st != UINT(-1) && !(st & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
    }
    EnableMenuItem(top, static_cast<UINT>(i), MF_BYPOSITION | (any ? MF_ENABLED : MF_GRAYED));
  }
  POINT pt{};
  GetCursorPos(&pt);
  g_shortcut.Popup(static_cast<unsigned>(pt.x), static_cast<unsigned>(pt.y));
}

void CLI_DestroyShortCutMenu() {
  g_shortcut.Destroy();
  std::memset(g_subs, 0, sizeof g_subs);
  g_subCount = 0;
  g_current = 0;
  g_open = 0;
}

HMENU API_GetShortCutSubMenu(int n) {
  if (n == 0) return g_shortcut.m_menu;
  return n >= 1 && n <= 20 ? g_subs[n] : nullptr;
}

int API_IsShortCutMenuOpen() { return g_open; }

void CLI_SetAccelerator(int id) { Keep(APP_CommandAccels, 20, id); }

void CLI_SetShortCutWindowMenu(int on) { ViewInput.gestureMode = on; }
int CLI_GetShortCutWindowMenu() { return ViewInput.gestureMode; }

// ---- Menu state -----------------------------------------------------------------------

void CLI_SetMenuStatus(int id, int status) {
  if (id == 0) return;
  switch (status) {
    case 1: ShellControl.CheckCommand(id, 1); break;
    case 2: ShellControl.CheckCommand(id, 0); break;
    case 3: ShellControl.EnableCommand(id, 1); break;
    case 4: ShellControl.EnableCommand(id, 0); break;
    default: break;
  }
}

int CLI_GetMenuChecked(int id) { return ShellControl.IsMenuChecked(id); }
int CLI_GetMenuEnabled(int id) { return ShellControl.IsMenuEnabled(id); }

int CLI_GetCommandMessage(int id, char* prompt, char* tip, char* param) {
  if (prompt) prompt[0] = '\0';
  if (tip) tip[0] = '\0';
  if (param) param[0] = '\0';
  char p[128] = {}, t[128] = {};
  if (APP_FindCommandText && APP_FindCommandText(id, p, t)) {
    if (prompt) sjis::CopyBounded(prompt, 81, p);
    if (tip) sjis::CopyBounded(tip, 31, t);
    return 0;
  }
  return API_GetPluginCommandMessage(static_cast<unsigned>(id), prompt, tip, param) == 0 ? 0 : -1;
}
