// The line-style registration dialog "REGISTER_LINE": adds, changes and
// deletes the entries of the line-style table in use (the current
// project's while a project is open, else the system's) with their dash
// intervals, width, start, middle and end symbols or texts, font and colour,
// and paints a sample of the dash pattern as the fields change.
#pragma once

class C_DIALOGBOX;

// Runs the dialog modally; 1 when it ran.
int DLG_LineStyleRegistration();

// The dialog's paint handler, also run after every change of the line type
// or an interval: the sample of the dialog's current line type and
// intervals. 1.
int DLG_DrawLineSample();

// The checks of "新規登録" and "更新" on the dialog's values: 1 after a
// message with the focus moved to the refused field, 0 when all pass.
int DLG_CheckLStyleValues();

// For tests: the dialog object.
C_DIALOGBOX& LineStyleDialog();
