// The window and view calls that the plan and layer calls rely on: the paint
// mask and the title of a drawing window.
#pragma once

#include "platform/base/wintypes.h"

// While the mask is non-zero the drawing view paints nothing and the plan
// calls refresh no bar, box, title or hook.
void CLI_MaskPaint(int mask);
int CLI_MaskPaint();
// Kept for plug-ins: it does nothing, the title of a drawing window being
// its project's.
void CLI_SetDrawWindowTitle(LONG windowId, char* title);
