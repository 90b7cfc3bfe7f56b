// MDI keyboard interface of the window layer: the system keys of the
// active MDI child window (Ctrl+F4 closes it, Ctrl+F6 moves to the next one).
#pragma once

#include "platform/base/wintypes.h"
#include "platform/user/window.h"

// TRUE when msg was such a key for an MDI child of client: the child then
// gets its WM_SYSCOMMAND. FALSE for anything else, or without a client.
BOOL TranslateMDISysAccel(HWND client, LPMSG msg);
