// The command framework: the command-state word, the parameter box that a
// running command fills, and the start of a command object as every group
// dispatcher runs it.
//
// The start, in order: the running command (if any) gets Init and
// EndCommand; the new one becomes current with the group's command state,
// gets Id and StartCommand (0 refuses: nothing is current and the box is
// empty), Init (a command that ended itself there is not started), then
// ParamList, ParamMask and GetParam fill the box, and the defaults
// registered for the id become current.
#pragma once

#include <cstdint>

#include "core/api/state.h"

class CAD_DrawComClass;

// CAD_CommandState, the cursor mode of the command state, is declared there.

// The parameter exchange area: six labels, ten lock flags (the first six
// belong to the fields), the label count, six values.
struct CAD_ParamBoxStruct {
  char* Labels[6];
  int32_t Flags[10];
  int32_t Count;
  double Values[6];
  // Field i is shown when below the count with a label; editable when its
  // flag is 0.
  bool Shown(int i) const { return i >= 0 && i < 6 && i < Count && Labels[i] != nullptr; }
  bool Editable(int i) const { return Shown(i) && Flags[i] == 0; }
};
extern CAD_ParamBoxStruct CAD_ParamBox;

// Starts the object under the id with the command state; 1 when it became
// and stayed current.
int DRW_StartCommand(CAD_DrawComClass* command, int id, int32_t state = 1);
// Runs a command's Init where no event of the view follows (a start from
// the menu, a command given back): what it let go of, the selection, is
// painted let go.
void DRW_InitShown(CAD_DrawComClass* command);
// Runs a one-step command's Exec (through the drawing view when one is
// there); its answer.
int DRW_ExecCommand(CAD_DrawComClass* command);
// Fills the box from the command (labels, cleared flags, mask, values).
void DRW_FillParamBox(CAD_DrawComClass* command);
// No labels, no values, every field hidden.
void DRW_ClearParamBox();
// The values the command answers now (GetParam) shown in the box.
void DRW_ShowParams(CAD_DrawComClass* command);
// The box read back before Tab and Return: the typed text of every enabled
// field, the value last shown for the others.
void DRW_ReadParamBox(double* values);
// The angle buttons 1351 to 1354: 0, 90, 180, 270 degrees to the current
// command when its UseAngle answers non-zero; 1 when given.
int DRW_AngleButton(int id);
