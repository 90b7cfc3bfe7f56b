// The page "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ" of the customisation sheet (template
// CUST_PERSONALBOX): the forty slots of the personal box as a grid of image
// buttons, the commands of ten command groups, a command put into a slot
// (overwriting or inserting), a slot emptied (closing the gap or not), the
// prompt, balloon and parameter texts of a slot and its own icon. Nothing
// leaves the page before the sheet's OK: then the slots replace the shell's
// forty records, the box's buttons are set and the section "Personal" of
// the settings file is rewritten.
//
// The page is a child dialog of the sheet, made the first time its tab is
// chosen during a showing and destroyed when the sheet closes.
#pragma once

#include "platform/base/wintypes.h"

struct CAD_UserCommandStruct;

// A new showing of the sheet, or its close: no page made yet (the page, its
// buttons and their images go).
void DLG_PersonalPageReset();
// The page shown over `area` (client coordinates of the sheet) or hidden;
// the first showing makes it. The page's window, null when it could not be
// made or is not made.
HWND DLG_PersonalPageShow(HWND sheet, const RECT& area, bool shown);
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
