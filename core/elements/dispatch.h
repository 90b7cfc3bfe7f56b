// The building-element group dispatcher: non-zero when the id started a
// command (ids 501 to 564, in the plan or section drawing mode).
#pragma once

int ELM_DispatchElementCommand(int id);
// Whether the dispatcher has a built command for the id in the present
// building drawing mode.
int ELM_IsElementCommandBuilt(int id);
