// The coordinate box's pick, constraint and selection-kind buttons. The box
// is one of the tool bars, which come with their own work; until it exists
// the state these buttons would show lives in the command state alone.
#include "core/shell/shell.h"

void APP_UpdatePickButtons(int) {}
void APP_ToggleCursorConstraint(int) {}
void APP_UpdateSelectButtons(int) {}
