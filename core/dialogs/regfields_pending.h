// The current line style or pattern made the fixed first one again, with
// the system menu bar's list refilled: what the registration dialogs do
// when they close after a change, since the entry that was current may
// have been changed or deleted.
#pragma once

// Line style 1 current; the bar's line-style list refilled.
void DLG_ResetCurLStyle();
// Pattern 0 (no hatching) current; the bar's pattern list refilled.
void DLG_ResetCurPattern();
