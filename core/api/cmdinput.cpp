/*
 * Keeps the state of the shortcut menu, the accelerator list and the interrupting command. A menu
 * is built in order: create it, open a sub-menu, add items, close the sub-menu, then pop it up;
 * items go to whichever menu is current. An interrupting command is held in ViewInput, while the
 * id and prompt of the command it interrupts wait here until it ends.
 */
#include "core/api/cmdinput.h"

#include <cstring>

#include "core/api/hooks.h"
#include "core/classlib/menu.h"
#include "core/api/drawcom.h"
#include "core/api/state.h"
#include "platform/base/sjis.h"
#include "platform/user/window.h"

extern int32_t APP_ShortcutItems[100];
extern int32_t APP_CommandAccels[20];

namespace {

constexpr int kSubMenus = 20;

struct ShortCutMenu {
  C_MENU menu{nullptr, CLIB_POPUP_LEFT | CLIB_POPUP_RIGHTBUTTON};  // flags 17
  // Used from index 1, because a current of 0 means the top menu.
  HMENU subs[kSubMenus + 1] = {};
  int subCount = 0;
  int current = 0;
  int open = 0;
};
// Never destroyed: the menu must not outlive the window system at exit.
ShortCutMenu& Menu() {
  static ShortCutMenu* m = new ShortCutMenu;
  return *m;
}

HMENU CurrentMenu() {
  ShortCutMenu& m = Menu();
  return m.current > 0 ? m.subs[m.current] : m.menu.m_menu;
}

// The interrupted command's id and prompt.
int32_t g_interruptedId = 0;
char g_interruptedPrompt[101] = "";

// Separators don't count, so a sub-menu that is empty or holds only greyed items gives false.
bool AnyEnabled(HMENU sub) {
  int n = GetMenuItemCount(sub);
  for (int i = 0; i < n; ++i) {
    UINT s = GetMenuState(sub, UINT(i), MF_BYPOSITION);
    if (s != UINT(-1) && !(s & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED))) return true;
  }
  return false;
}

}  // namespace

void CLI_CreateShortCutMenu() {
  ShortCutMenu& m = Menu();
  m.open = 1;
  m.current = 0;
  // The sub-menus go with the menu that holds them.
  for (HMENU& s : m.subs) s = nullptr;
  m.subCount = 0;
  // Destroyed before the new popup is created, which also frees the sub-menus whose handles were
  // just dropped.
  m.menu.Destroy();
  m.menu.CreatePopup();
  for (int32_t& id : APP_ShortcutItems) id = 0;
}

// Sub-menus always hang from the top menu, so they nest one level deep. Beyond twenty the call
// does nothing, and later items go to the menu that was already current.
void CLI_CreateShortCutMenuPopup(char* text) {
  ShortCutMenu& m = Menu();
  if (!m.menu.m_menu || m.subCount >= kSubMenus) return;
  m.menu.AppendPopup(text ? text : "");
  // The new popup is the last entry, so its position is the count less one.
  int n = GetMenuItemCount(m.menu.m_menu);
  m.subs[++m.subCount] = GetSubMenu(m.menu.m_menu, n - 1);
  m.current = m.subCount;
}

void CLI_CreateShortCutMenuPopupEnd() { Menu().current = 0; }

void CLI_SetShortCutMenuItem(int id, char* text) {
  HMENU h = CurrentMenu();
  if (!h) return;
  ::AppendMenuA(h, MF_STRING, UINT_PTR(id), text ? text : "");
  // The id takes the first free slot. Once all 100 are taken, the item still appears in the menu
  // but isn't listed.
  for (int32_t& slot : APP_ShortcutItems)
    if (slot == 0) {
      slot = id;
      break;
    }
}

void CLI_SetShortCutMenuSeparator() {
  if (HMENU h = CurrentMenu()) ::AppendMenuA(h, MF_SEPARATOR, 0, nullptr);
}

void CLI_SetShortCutMenuStatus(int id, int status) {
  C_MENU& menu = Menu().menu;
  if (id == 0 || !menu.m_menu) return;
  // The items of the sub-menus are reached by command as well.
  HMENU top = menu.m_menu;
  switch (status) {
    case 1: CheckMenuItem(top, UINT(id), MF_BYCOMMAND | MF_CHECKED); break;
    case 2: CheckMenuItem(top, UINT(id), MF_BYCOMMAND | MF_UNCHECKED); break;
    case 3: EnableMenuItem(top, UINT(id), MF_BYCOMMAND | MF_ENABLED); break;
    case 4: EnableMenuItem(top, UINT(id), MF_BYCOMMAND | MF_GRAYED); break;
    default: break;
  }
}

// Greys each sub-menu without a usable item just before showing the menu at the cursor, so earlier
// status changes are taken into account.
void CLI_PopupShortCutMenu() {
  ShortCutMenu& m = Menu();
  HMENU top = m.menu.m_menu;
  if (!top) return;
  int n = GetMenuItemCount(top);
  for (int i = 0; i < n; ++i)
    if (HMENU sub = GetSubMenu(top, i))
      EnableMenuItem(top, UINT(i), MF_BYPOSITION | (AnyEnabled(sub) ? MF_ENABLED : MF_GRAYED));
  POINT p{0, 0};
  GetCursorPos(&p);
  m.menu.Popup(unsigned(p.x), unsigned(p.y));
}

void CLI_DestroyShortCutMenu() {
  ShortCutMenu& m = Menu();
  m.menu.Destroy();
  for (HMENU& s : m.subs) s = nullptr;
  m.subCount = 0;
  m.current = 0;
  m.open = 0;
}

HMENU API_GetShortCutSubMenu(int n) {
  ShortCutMenu& m = Menu();
  if (n == 0) return m.menu.m_menu;
  return n >= 1 && n <= kSubMenus ? m.subs[n] : nullptr;
}

int API_IsShortCutMenuOpen() { return Menu().open; }

// Takes the first free slot; when all 20 are in use the id is dropped.
void CLI_SetAccelerator(int id) {
  for (int32_t& slot : APP_CommandAccels)
    if (slot == 0) {
      slot = id;
      return;
    }
}

void CLI_SetInterruptCommand(CAD_DrawComClass* command) {
  // Ending an installed one gives the running command's prompt back first,
  // so what is remembered is always the running command's, however many
  // interruptions follow one another.
  if (ViewInput.interrupt) CLI_UnsetInterruptCommand();
  g_interruptedId = CommandState.Command ? int32_t(CommandState.Command->Id()) : 0;
  sjis::CopyBounded(g_interruptedPrompt, sizeof g_interruptedPrompt, API_RequestedPrompt());
  // With null, the call only ends an installed interruption.
  if (!command) return;
  ViewInput.interrupt = command;
  char text[1] = "";
  // A start that returns 0 is undone at once, which brings the prompt back; otherwise Init
  // follows.
  if (command->StartCommand(text) == 0)
    CLI_UnsetInterruptCommand();
  else
    command->Init();
}

int CLI_UnsetInterruptCommand() {
  CAD_DrawComClass* c = ViewInput.interrupt;
  if (!c) return 0;
  // The command is still installed while it ends; the pointer is cleared only afterwards.
  c->EndCommand();
  ViewInput.interrupt = nullptr;
  API_OutputPrompt(g_interruptedPrompt);
  // Without an interrupted command the id is 0, and APP_MenuNo keeps its value.
  if (g_interruptedId != 0) APP_MenuNo = g_interruptedId;
  g_interruptedId = 0;
  g_interruptedPrompt[0] = '\0';
  return 0;
}
