/*
 * Starts command objects and keeps CAD_ParamBox, the shared copy of the parameter fields, in step
 * with what is shown. DRW_StartCommand ends the running command, starts the new one and fills the
 * box from it; a refused start empties the box. DRW_ShowParams later refreshes the values alone
 * and leaves labels and flags as they are. A hook set during static initialisation lets the API
 * layer fill or empty the box without naming these functions.
 */
#include "core/commands/framework.h"

#include <cstring>

#include "core/api/drawcom.h"
#include "core/api/hooks.h"
#include "core/api/state.h"
#include "core/api/windows.h"

CAD_ParamBoxStruct CAD_ParamBox = {};

void DRW_ClearParamBox() {
  std::memset(&CAD_ParamBox, 0, sizeof CAD_ParamBox);
  char* labels[6] = {};
  int flags[10] = {};
  double values[6] = {};
  API_SetParamLabels(labels, 0, 0);
  API_SetParamMask(labels, flags, 0);
  API_SetParamValues(values, 0);
}

void DRW_FillParamBox(CAD_DrawComClass* c) {
  std::memset(&CAD_ParamBox, 0, sizeof CAD_ParamBox);
  char* labels[6] = {};
  int n = c->ParamList(labels);
  for (int i = 0; i < 6; ++i) CAD_ParamBox.Labels[i] = labels[i];
  CAD_ParamBox.Count = n < 0 ? 0 : n;
  std::memset(CAD_ParamBox.Flags, 0, sizeof CAD_ParamBox.Flags);
  c->ParamMask(CAD_ParamBox.Flags);
  API_SetParamLabels(CAD_ParamBox.Labels, CAD_ParamBox.Count, 1);
  API_SetParamMask(CAD_ParamBox.Labels, CAD_ParamBox.Flags, CAD_ParamBox.Count);
  c->GetParam(CAD_ParamBox.Values);
  // Hidden fields show 0 whatever GetParam wrote: with a count of 2, fields 2 to 5 are zeroed.
  for (int i = 0; i < 6; ++i)
    if (!CAD_ParamBox.Shown(i)) CAD_ParamBox.Values[i] = 0.0;
  API_SetParamValues(CAD_ParamBox.Values, 1);
}

void DRW_ShowParams(CAD_DrawComClass* c) {
  if (!c) return;
  c->GetParam(CAD_ParamBox.Values);
  API_SetParamValues(CAD_ParamBox.Values, 1);
}

void DRW_ReadParamBox(double* values) {
  for (int i = 0; i < 6; ++i) values[i] = CAD_ParamBox.Values[i];
  API_ReadParamValues(values);
}

int DRW_StartCommand(CAD_DrawComClass* command, int id, int32_t state) {
  if (!command) return 0;
  CAD_DrawComClass* previous = CommandState.Command;
  CommandState.Command = command;
  // The new command is already current here, so anything the old one's Init and EndCommand look up
  // in CommandState is the new one.
  if (previous) {
    previous->Init();
    previous->EndCommand();
    API_RepaintWithCommand(previous);
  }
  CAD_CommandState = state;
  // The id goes in before StartCommand and Init because one object may serve several ids and
  // choose its messages by Id.
  command->Id(static_cast<unsigned>(id));
  char scratch[256] = {};
  if (command->StartCommand(scratch) == 0) {
    CommandState.Command = nullptr;
    CAD_CommandState = 0;
    DRW_ClearParamBox();
    return 0;
  }
  DRW_InitShown(command);
  if (CommandState.Command != command) return 0;
  DRW_FillParamBox(command);
  API_ApplyCommandDefaults(static_cast<short>(id));
  return 1;
}

void DRW_InitShown(CAD_DrawComClass* command) {
  command->Init();
  if (APP_GetView()) CLI_PaintNew();
}

int DRW_ExecCommand(CAD_DrawComClass* command) {
  if (!command) return 0;
  if (APP_GetView()) return API_ViewExecCommand();
  return command->Exec();
}

int DRW_AngleButton(int id) {
  static const double kAngles[4] = {0.0, 90.0, 180.0, 270.0};
  CAD_DrawComClass* c = CommandState.Command;
  // The range test also guards the table index: 1353 gives index 2, which is 180 degrees.
  if (id < 1351 || id > 1354 || !c || c->UseAngle() == 0) return 0;
  c->SetAngle(kAngles[id - 1351]);
  DRW_ShowParams(c);
  return 1;
}

namespace {

// The façade's command calls fill and empty the parameter box through this.
[[maybe_unused]] const bool g_apiHooked = (
    API_Hooks().fillParamBox =
        [](CAD_DrawComClass* command) {
          if (command)
            DRW_FillParamBox(command);
          else
            DRW_ClearParamBox();
        },
    true);

}  // namespace
