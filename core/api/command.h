// The command side of the programming interface: what an interactive
// command calls to open its undo step, take the drawing layer, show rubber
// bands and markers, open the finish button, set its selection cursor and
// stop itself. Without a current project the calls do nothing and answer -1
// (0 for a count).
#pragma once

#include "platform/base/wintypes.h"

class CAD_DrawComClass;

// Opens the next figure: frees the command memory, forgets the shortcut and
// accelerator ids, restores the normal cursor mode, opens a new undo step,
// clears the markers, closes the finish button, cancels the element scan.
int CLI_CommandInit();
// Clears the selection of prims, objects, groups and points; 1 when
// something was selected, 0 when not, -1 without a project.
int CLI_ResetSelectPrim();
int CLI_SelectAll();

// ----- Layers, objects, the current style -----
LONG CLI_GetDrawLayer();
int CLI_SetCurLayer(LONG layer);
int CLI_SetCurObject(LONG object);
// Makes the first selected object current; 0 when one was, -1 when none.
int CLI_SetCurObjectSelected();
short CLI_GetCurColor();
short CLI_GetCurLStyle();

// ----- Rubber bands (list 0) and markers (list 1), scale 1.0 in commands -----
void CLI_MoveRubber(double x, double y, double scale);
void CLI_LineRubber(double x1, double y1, double x2, double y2, double scale);
void CLI_DotLineRubber(double x1, double y1, double x2, double y2, double scale);
void CLI_RectRubber(double x1, double y1, double x2, double y2, double scale);
void CLI_RayRubber(double x1, double y1, double x2, double y2, double scale);
void CLI_DotRubber(double x, double y, double scale);
void CLI_PointRubber(double x, double y, double scale);
void CLI_InitMarker();
void CLI_MoveMarker(double x, double y, double scale);
void CLI_LineMarker(double x1, double y1, double x2, double y2, double scale);

// ----- The finish button of commands with an open number of points -----
void CLI_OpenTerminateButton(const char* caption, const char* label);
void CLI_CloseTerminateButton();
// 1 while the finish button is open; its caption.
int CLI_IsTerminateButtonOpen();
const char* CLI_GetTerminateCaption();

// ----- Selection cursors: the command state 2, 3 and 5, back to the command's own -----
void CLI_SetSelRectCursor();
void CLI_SetSelPointCursor();
void CLI_SetSelPolyCursor();
int CLI_ResetSelPointCursor();

// ----- The running command -----
// Stops the current command as Escape does; quiet: without Init and EndCommand.
int CLI_CancelCommand(int quiet);
// Fills the parameter box from the current command again.
void CLI_IndicateDrawParamItem();
int CLI_GetCurCommandId();
// Repaints the current window whole.
void CLI_RedrawWindow();
