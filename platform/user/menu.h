// Menus (bars and pop-ups, from resources or built at run time) and
// accelerator tables. Shortcut menus are answered by the script driver.
#pragma once

#include <functional>
#include <string>

#include "platform/base/wintypes.h"
#include "platform/kernel/resource.h"
#include "platform/user/window.h"

// Flags beyond those the menu resource keeps.
#define MF_INSERT 0x00000000u
#define MF_CHANGE 0x00000080u
#define MF_APPEND 0x00000100u
#define MF_DELETE 0x00000200u
#define MF_REMOVE 0x00001000u
#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_ENABLED 0x00000000u
#define MF_UNCHECKED 0x00000000u
#define MF_STRING 0x00000000u
#define MF_USECHECKBITMAPS 0x00000200u
#define MF_UNHILITE 0x00000000u
#define MF_HILITE 0x00000080u
#define MF_DEFAULT 0x00001000u
#define MF_SYSMENU 0x00002000u
#define MF_RIGHTJUSTIFY 0x00004000u
#define MF_MOUSESELECT 0x00008000u
#define MF_END 0x00000080u

#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
typedef ACCEL* LPACCEL;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR item);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR item);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR item);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
int GetMenuStringA(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags);
DWORD EnableMenuItem(HMENU menu, UINT id, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT id, UINT hilite);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Shows a shortcut menu: the script driver chooses the item (nothing chosen
// without a script). The choice is posted to the owner as WM_COMMAND, or with
// TPM_RETURNCMD returned.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

HACCEL CreateAcceleratorTableA(LPACCEL entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
int CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count);
// A key message that matches an entry sends WM_COMMAND (HIWORD 1) to the
// window, unless the command is a disabled item of its menu; TRUE when the
// message was an accelerator.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg);
#define TranslateAccelerator TranslateAcceleratorA

namespace script {

// A shortcut-menu script gets the menu and returns the command id to choose
// (0: the menu is dismissed). match is found in the text of any of its items
// ("" matches any).
using MenuAnswer = std::function<UINT(HMENU menu)>;
void OnPopupMenu(const std::string& match, MenuAnswer answer, bool once = true);
void OnPopupMenu(const std::string& match, UINT command, bool once = true);

// Chooses a command from a window's menu bar as a person would: WM_INITMENU
// and WM_INITMENUPOPUP of the pop-up that holds it, then, when the item is
// enabled, WM_COMMAND posted to the window. FALSE when the item is missing
// or disabled.
BOOL PickMenuItem(HWND hwnd, UINT command);

}  // namespace script
