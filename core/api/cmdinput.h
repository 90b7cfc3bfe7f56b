// A running command's own input beside the view's: the shortcut menu it
// builds on the right button, the keys it registers, and the interrupting
// command that takes the pointer for a while.
//
// The ids of the items (up to 100) and of the registered keys (up to 20)
// come back through the router to the running command's ShortCut instead of
// the central execution; CLI_CommandInit forgets both lists.
#pragma once

#include "platform/base/wintypes.h"

class CAD_DrawComClass;

// ----- Shortcut menu -----
// A new empty menu (the previous one and its sub-menus destroyed, the item
// list emptied); items go to the top level until a sub-menu is opened.
void CLI_CreateShortCutMenu();
// A sub-menu with the text at the top level, current until ...PopupEnd; at
// most 20 (further ones add nothing: their items go to the 20th).
void CLI_CreateShortCutMenuPopup(char* text);
void CLI_CreateShortCutMenuPopupEnd();
// An item of the current sub-menu or the top level; its id is kept for the
// routing while fewer than 100 are kept.
void CLI_SetShortCutMenuItem(int id, char* text);
void CLI_SetShortCutMenuSeparator();
// 1 checks, 2 unchecks, 3 enables, 4 greys the item of the id.
void CLI_SetShortCutMenuStatus(int id, int status);
// Shows the menu at the cursor (a sub-menu without an enabled item is shown
// greyed); the chosen item's id goes to the main window as a command.
void CLI_PopupShortCutMenu();
void CLI_DestroyShortCutMenu();
// The menu (0) or its sub-menu n (1 to 20); null otherwise.
HMENU API_GetShortCutSubMenu(int n);
// 1 between CLI_CreateShortCutMenu and CLI_DestroyShortCutMenu.
int API_IsShortCutMenuOpen();

// ----- Keys -----
// Keeps a command id that an accelerator sends for the running command.
void CLI_SetAccelerator(int id);

// ----- Interruption -----
// Installs a command that takes the pointer events before the running one:
// an installed one is ended first; the running command's id and prompt are
// remembered; then StartCommand (0 ends the new one at once) and Init.
void CLI_SetInterruptCommand(CAD_DrawComClass* command);
// Its EndCommand; the remembered prompt shown again and the remembered id
// made the command to repeat. Nothing when none is installed. 0.
int CLI_UnsetInterruptCommand();
