// What an import could not bring in, counted by kind, so that the run can
// say so when it ends instead of dropping it in silence.
#pragma once

#include <string>

// Forgets what the last import counted.
void CVX_ClearLosses();
// One more (or n more) records of a kind that were not imported.
void CVX_NoteLoss(const char* kind, long n = 1);
// Characters of a text that Shift-JIS cannot hold, each written as '?'.
void CVX_NoteUnmappedCharacters(long n);
// The count of one kind (the characters as "?"), 0 when none was noted.
long CVX_LossCount(const char* kind);
// The message naming the kinds and counts, "" when nothing was lost.
std::string CVX_LossText();
// Shows the message over the drawing when there is one (a box the person
// answers; recorded where nobody is there).
void CVX_ReportLosses();
