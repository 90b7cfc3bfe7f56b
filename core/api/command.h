// The command side of the programming interface: what an interactive
// command calls to open its undo step, take the drawing layer, show rubber
// bands and markers, open the finish button, set its selection cursor and
// stop itself. Without a current project the calls do nothing and answer -1
// (0 for a count).
#pragma once

#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "platform/base/wintypes.h"

class CAD_DrawComClass;

// Opens the next figure: frees the command memory, forgets the shortcut and
// accelerator ids, clears the error line, gives back the cursor a selection
// cursor replaced, opens a new undo step,
// clears the markers, closes the finish button, cancels the element scan.
int CLI_CommandInit();
// The selection, the drawing layer, the current object and style, rubber
// bands and markers, and the window's repaint are the calls of the headers
// included above.
int CLI_SetCurLayer(LONG layer);

// ----- The finish button of commands with an open number of points -----
// Asks for the finish button (shown by the next event of the view).
void CLI_OpenTerminateButton(const char* caption, const char* label);
// While its window exists: withdraws the request and closes it; a request
// whose window has not opened yet stays.
void CLI_CloseTerminateButton();
// 1 while the finish button is open; its caption.
int CLI_IsTerminateButtonOpen();
const char* CLI_GetTerminateCaption();
const char* CLI_GetTerminateLabel();

// ----- Selection cursors: cursor mode and shape 2/2, 3/3 and 5/29 -----
// The first of them saves the mode and shape they replace (switching between
// them keeps that pair); the reset gives the pair back once and forgets it,
// and does nothing while none is saved.
void CLI_SetSelRectCursor();
void CLI_SetSelPointCursor();
void CLI_SetSelPolyCursor();
int CLI_ResetSelPointCursor();
// The cursor shape number the selection calls set (0 before any).
int API_GetCursorShape();
// Forgets the saved pair and the shape, as before any selection cursor: the
// start-up's reset of the command state, so that a start after a shut-down
// in the same process gives no command the cursor mode of the session before.
void API_ResetCursorState();

// ----- The running command -----
// Stops the current command as Escape does (through the view control while
// the drawing view exists); quiet: without Init and EndCommand.
int CLI_CancelCommand(int quiet);
// Fills the parameter box from the current command again and masks the
// menus anew.
void CLI_IndicateDrawParamItem();
// The current command's id, else the menu number (the last command id run).
int CLI_GetCurCommandId();
// Routes the key or item id to the current command's ShortCut until the
// next CLI_CommandInit; nothing when the 20 places are taken.
void CLI_SetAccelerator(int id);  // with the shortcut menus (shell/shortcutmenu.cpp)
