// The command side of the programming interface, over the current project
// and window, the shell's command state and the view controller.
#include "core/api/command.h"

#include <string>

#include "core/api/frame.h"
#include "core/commands/drawcom.h"
#include "core/commands/framework.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/viewctl.h"

extern int32_t APP_ShortcutItems[100];
extern int32_t APP_CommandAccels[20];

namespace {

struct TerminateButton {
  int Open = 0;
  std::string Caption, Label;
};
TerminateButton& Finish() {
  static TerminateButton b;
  return b;
}

// The command state a selection cursor replaced, given back by the reset.
int32_t g_stateBeforeCursor = 1;

}  // namespace

int CLI_CommandInit() {
  CLI_FreeMemory();
  for (int32_t& id : APP_ShortcutItems) id = 0;
  for (int32_t& id : APP_CommandAccels) id = 0;
  CLI_ResetSelPointCursor();
  CLI_CloseTerminateButton();
  int result = -1;
  if (CurFile) {
    CurFile->SetUndo();
    CurFile->ClearMarkers();
    CurFile->CancelScanElement();
    result = 0;
  }
  // A finish button of the command before goes (one this command asks for comes with its next event).
  ViewControl.UpdateTerminateButton();
  return result;
}

int CLI_SetCurLayer(LONG layer) { return CurFile ? static_cast<int>(CurFile->SetCurLayerIdx(layer)) : -1; }

void CLI_OpenTerminateButton(const char* caption, const char* label) {
  Finish().Open = 1;
  Finish().Caption = caption ? caption : "";
  Finish().Label = label ? label : "";
}
void CLI_CloseTerminateButton() { Finish() = TerminateButton{}; }
int CLI_IsTerminateButtonOpen() { return Finish().Open; }
const char* CLI_GetTerminateCaption() { return Finish().Caption.c_str(); }
const char* CLI_GetTerminateLabel() { return Finish().Label.c_str(); }

namespace {
void SetCursorState(int32_t state) {
  if (CAD_CommandState < 2 || CAD_CommandState == 4 || CAD_CommandState > 5) g_stateBeforeCursor = CAD_CommandState;
  CAD_CommandState = state;
}
}  // namespace

void CLI_SetSelRectCursor() { SetCursorState(2); }
void CLI_SetSelPointCursor() { SetCursorState(3); }
void CLI_SetSelPolyCursor() { SetCursorState(5); }
int CLI_ResetSelPointCursor() {
  if (CAD_CommandState == 2 || CAD_CommandState == 3 || CAD_CommandState == 5) CAD_CommandState = g_stateBeforeCursor;
  return 0;
}

int CLI_CancelCommand(int quiet) {
  CAD_DrawComClass* c = CommandState.Command;
  if (c && !quiet) {
    c->Init();
    c->EndCommand();
  }
  CommandState.Command = nullptr;
  CAD_CommandState = 0;
  DRW_ClearParamBox();
  return 0;
}

void CLI_IndicateDrawParamItem() {
  if (CommandState.Command) DRW_FillParamBox(CommandState.Command);
}

int CLI_GetCurCommandId() { return CommandState.Command ? static_cast<int>(CommandState.Command->Id()) : 0; }

