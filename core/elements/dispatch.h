// The building-element group dispatcher: the ids 501 to 564 of the
// "建築作図" menu, each starting the plan or the section command of its
// element by the building drawing mode.
#pragma once

// 1 when the id is one of the element ids (whether or not the mode has a
// command for it), 0 for any other id and for a cancelled grid-axis dialog.
int ELM_ExecElementCommand(int id);
// Whether the dispatcher has a built command for the id in the present
// building drawing mode.
int ELM_IsElementCommandBuilt(int id);
