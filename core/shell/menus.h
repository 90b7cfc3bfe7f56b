// The menu bar as plug-ins extend it, and the plug-in commands.
//
// The plug-in menu table numbers pop-ups from 1 (0 is the menu bar itself);
// it is filled from the bar's top-level items on the first call that needs
// it. The plug-in command table holds the commands registered from id 6000
// on (and a few built-in ones the personal box registers); a record with id
// 0 is free and is reused. Both tables are fixed at 1000 records. Every text
// is cut to its field on a character boundary. Menu texts are compared by
// their name: the text cut at its first "(".
#pragma once

#include "core/api/cmdinput.h"
#include "core/api/cmdrecords.h"

#include <cstdint>

#include "platform/base/wintypes.h"

class CAD_DrawComClass;

constexpr int kPluginMenuMax = 1000;
constexpr int kPluginCommandMax = 1000;
constexpr unsigned kFirstPluginCommand = 6000;

struct CAD_PopupMenuStruct {
  HMENU Menu;
  char Name[42];
};

// One registered command (CAD_PluginCommandStruct): core/api/cmdrecords.h.

// ----- The tables (read by tool bars, menu masking and the personal box) -----
int API_CountPluginCommands();
CAD_PluginCommandStruct* API_GetPluginCommand(int index);
// The first record of the id; null when none.
CAD_PluginCommandStruct* API_FindPluginCommand(unsigned id);
int API_CountPluginMenus();
const CAD_PopupMenuStruct* API_GetPluginMenu(int popupNo);
// The running plug-in command's id (the one last run).
unsigned API_GetRunningPluginCommand();
// Cuts a menu text at its first "(" into out (at most size - 1 bytes).
void API_CutMenuMark(const char* text, char* out, size_t size);
// The shut-down: destroys the menus the plug-ins made and forgets the menu
// table (the command table stays).
void API_DestroyPluginMenus();
// Forgets both tables (the unload; tests start afresh).
void API_ResetPluginMenus();

// ----- Menu editing -----
int CLI_CreatePopupMenu();
int CLI_AppendMenu(unsigned menu, unsigned src, const char* text, LONG mask, const char* icon);
unsigned CLI_AppendMenu(unsigned menu, const char* text, LONG mask, const char* icon);
int CLI_AppendSeparetor(unsigned menu);
int CLI_InsertMenu(unsigned oldId, unsigned newId, const char* text);
int CLI_DeleteMenu(char* name);
int CLI_MoveMenu(char* dest, char* src);
int CLI_MoveMenu(unsigned destPos, unsigned srcPos);
int CLI_DetachMenu(char* name, HMENU* out);
int CLI_DetachMenu(unsigned pos, HMENU* out);
int CLI_AttachMenu(char* text, unsigned pos, HMENU menu);
int CLI_GetPopupMenu(char* name, HMENU* out);
int CLI_GetPopupMenu(unsigned pos, HMENU* out);
int CLI_GetPopupMenuId(HMENU menu);
unsigned CLI_GetMenuId(char* path);
char* CLI_GetMenuIcon(unsigned id);
int CLI_SetWindowMenu(HMENU menu);
int CLI_GetWindowMenu(HMENU* out);
int CLI_SetRecentFileMenu(HMENU menu);
int CLI_GetRecentFileMenu(HMENU* out);

// ----- Plug-in commands -----
int CLI_AddCommand(unsigned id, char type, void* object, char* prompt, char* tip, char* param);
int CLI_AddCommand(unsigned id, char type, int (*callback)(), char* prompt, char* tip, char* param);
int CLI_AddCommand(unsigned id, char type, void* object);
int CLI_AddCommand(unsigned id, char type, int (*callback)());
unsigned CLI_AddCommand2(unsigned origId, char* prompt, char* tip, char* param);
int CLI_DelCommand(unsigned id);
// Runs a registered command: a callback's answer; 1 when a command object
// started and stayed current; 0 when the id is not registered or the
// object declined to start.
int API_ExecPluginCommand(unsigned id);
int API_GetPluginCommandMessage(unsigned id, char* prompt, char* tip, char* param);
// The callback of the "表示" check items: hides or shows a pop-up of the bar.
int API_ToggleMenuBarPopup();
// Sets the mask of a plug-in command; 0 for id 0 or an unknown id. (The
// built-in mask table is asked first through APP_BuiltinMenuMask.)
int CLI_SetMenuMask(unsigned id, int mask);
// Set by menu masking: sets the mask of a built-in id, 1 when it has one.
extern int (*APP_BuiltinMenuMask)(unsigned id, int mask);

// ----- Menu state -----
// 1 checks, 2 unchecks (everywhere the command shows), 3 enables, 4 greys
// the main-menu item; other values, and id 0, do nothing.
void CLI_SetMenuStatus(int id, int status);
int CLI_GetMenuChecked(int id);
int CLI_GetMenuEnabled(int id);
// The three texts from the first source that knows the id (the built-in
// command texts, then the plug-in commands): 0, or -1 when none knows it.
int CLI_GetCommandMessage(int id, char* prompt, char* tip, char* param);

// ----- Gesture switch (shortcutmenu.cpp) -----
// The shortcut menu itself and the command's accelerators: core/api/cmdinput.h.
void CLI_SetShortCutWindowMenu(int on);
int CLI_GetShortCutWindowMenu();
