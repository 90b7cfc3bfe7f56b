// The context help of F1 and the help command: which help context the
// moment asks for, and the main help file opened at it.
#pragma once

#include <cstdint>

// The context a customisation dialog keeps while it is open (0: none); it
// comes before the command's own when set.
extern int32_t APP_CustmHelpId;

// The help context for now: the layer box, the colour palette, a kept
// customisation context or the menu number while another window is active
// or no project is current; otherwise the running command (or the menu
// number), replaced by a bar's own context when the pointer is over it.
unsigned long APP_ContextHelpId();
// Opens the main help file at that context.
void APP_ShowContextHelp();
