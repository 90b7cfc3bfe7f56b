// The page "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ" of the customisation sheet (template
// CUST_PERSONALBOX): the forty slots of the personal box as a grid of image
// buttons, the commands of ten command groups, a command put into a slot
// (overwriting or inserting), a slot emptied (closing the gap or not), the
// prompt, balloon and parameter texts of a slot and its own icon. Nothing
// leaves the page before the sheet's OK: then the slots replace the shell's
// forty records, the box's buttons are set and the section "Personal" of
// the settings file is rewritten.
//
// The page is a class-library dialog on its template, a page of the sheet:
// made the first time its tab is chosen during a showing and destroyed
// when the sheet closes. Commands 721 to 760 sent to it select slot 1 to 40.
#pragma once

#include "platform/base/wintypes.h"

class C_DIALOGBOX;
struct CAD_UserCommandStruct;

// The page's dialog object (template CUST_PERSONALBOX) and its procedure,
// which the sheet gives the page.
C_DIALOGBOX& DLG_PersonalPageDialog();
INT_PTR CALLBACK DLG_PersonalPageProc(HWND h, UINT m, WPARAM w, LPARAM l);

// The sheet's close: no page made any more (its buttons and their images go).
void DLG_PersonalPageReset();
// The page's window while the sheet shows it, else null.
HWND DLG_PersonalPage();
// The sheet's OK: when the page was made, its slots go to the shell, the
// box and the settings file. 1 when it acted, 0 when no page was made.
int DLG_PersonalPageOk();

// Writes slots 1 to 40 into the section "Personal" of the settings file:
// the command id (below 6000) or the name (from 6000 up), the type, the
// icon file, and the three texts of a slot whose type is not 0. Keys that
// no longer apply to a slot are deleted, so that a later start reads the
// slot as it was written; user%d_bmp of an empty slot is left as it is.
void DLG_WritePersonalSection(const CAD_UserCommandStruct* slots);
