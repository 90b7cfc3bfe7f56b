// The value dialogs of two pick modes, asked before the mode is switched on:
// "SET_DIVIDE" for the number of equal parts of the division-point pick and
// "SET_OFFSET" for the distance of the offset pick. The values live in the
// shell's command state (`CommandState.DivideCount`, `.OffsetDistance`).
#pragma once

#include <cstdint>

class C_DIALOGBOX;

// 1 after OK, 0 after Cancel; the shell switches the pick mode on by it.
extern int32_t APP_DialogResult;

// Runs the dialog modally over the main window and returns
// `APP_DialogResult`. A close by the title bar counts as Cancel.
int DLG_AskDivideCount();
int DLG_AskOffsetDistance();

// For tests: the dialog objects.
C_DIALOGBOX& DivideDialog();
C_DIALOGBOX& OffsetDialog();
