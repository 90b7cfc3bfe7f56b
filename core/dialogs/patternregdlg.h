// The hatch-pattern registration dialog "REGISTER_PATTERN": registers new
// patterns (their format lines copied from an existing pattern's format),
// updates and renames the user's patterns and deletes them, in the pattern
// table in use. The built-in patterns at the table's end can be used as
// models but are never changed.
#pragma once

class C_DIALOGBOX;

// Runs the dialog modally; 1 when it ran.
int DLG_PatternRegistration();

// The kind of a format by its name: 2 for the tatami formats (no intervals),
// 1 for the rubble and ground-line formats (no Y interval), else 0.
int DLG_PatternFormatKind(const char* formatName);

// For tests: the dialog object.
C_DIALOGBOX& PatternDialog();
