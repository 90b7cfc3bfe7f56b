// Highlighting and hiding prims, objects and groups through the programming
// interface, the hidden-line run of the current window, and the walk of the
// visible or hidden prims. A mark set or cleared queues its prims for the
// next repaint; without a current project the calls answer -1 or do nothing.
#pragma once

#include "platform/base/wintypes.h"

// 0 when a prim's mark changed, -1 when none did (already so, deleted,
// missing).
int CLI_HighlightPrim(LONG prim, int on);
int CLI_HighlightObject(LONG object, int on);
int CLI_HighlightGroup(LONG group, int on);
void CLI_CancelHighlight();
// The switches the window painting reads: selected prims shown highlighted,
// and filled prims highlighted solid.
void CLI_HighlightSelect(int on);
void CLI_HighlightSolid(int on);

int CLI_HidePrim(LONG prim, int on);
int CLI_HideObject(LONG object, int on);
int CLI_HideGroup(LONG group, int on);
void CLI_CancelHide();
// Switches the current window to hidden-line display, runs the hidden-line
// processing of the project and repaints it; the processing's result (0
// without a window).
int CLI_HidePrim();

// 1 live and shown, 0 hidden, -1 missing or deleted.
int CLI_IsPrimVisible(LONG prim);
// Fills the scan list with the live prims that are shown (visible non-zero)
// or hidden; their number, 0 without a window. Get: 0 and the next, -1 at
// the end.
LONG CLI_StartPrimVisible(int visible);
int CLI_GetPrimVisible(LONG* prim);
