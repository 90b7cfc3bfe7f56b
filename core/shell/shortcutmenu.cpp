// The gesture switch and the menu-state calls.
#include <cstring>

#include "core/classlib/menu.h"
#include "core/dialogs/commandtext.h"
#include "core/shell/globals.h"
#include "core/shell/menus.h"
#include "core/shell/personal.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/viewctl.h"
#include "platform/base/sjis.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"

// The shortcut menu itself and the command's accelerators are the command
// interface's (core/api/cmdinput.cpp).

void CLI_SetShortCutWindowMenu(int on) { ViewInput.gestureMode = on; }
int CLI_GetShortCutWindowMenu() { return ViewInput.gestureMode; }

// ---- Menu state -----------------------------------------------------------------------

void CLI_SetMenuStatus(int id, int status) {
  if (id == 0) return;
  // Check mark and enabling are separate states: a checked but greyed item takes two calls, status
  // 1 and status 4. Any other status changes nothing.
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
  // Cleared first because the built-in branch never writes param; it would otherwise keep the
  // caller's old text.
  if (prompt) prompt[0] = '\0';
  if (tip) tip[0] = '\0';
  if (param) param[0] = '\0';
  char p[128] = {}, t[128] = {};
  if (APP_GetBuiltinCommandText(id, p, t) == 0) {
    // The caller's prompt buffer must hold 81 bytes and its tip buffer 31, terminator included;
    // longer texts are cut.
    if (prompt) sjis::CopyBounded(prompt, 81, p);
    if (tip) sjis::CopyBounded(tip, 31, t);
    return 0;
  }
  // Non-zero means found here, while the built-in and plug-in lookups answer 0 for found. The
  // order decides which text wins when an id is known to several.
  if (APP_FindUserCommand(id, prompt, tip, param)) return 0;
  return API_GetPluginCommandMessage(static_cast<unsigned>(id), prompt, tip, param) == 0 ? 0 : -1;
}
