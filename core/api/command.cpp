// The command side of the programming interface, over the current project
// and window, the shell's command state and the view controller.
#include "core/api/command.h"

#include <string>

#include "core/api/hooks.h"
#include "core/api/frame.h"
#include "core/api/drawcom.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/api/state.h"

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

// The cursor mode and shape a selection cursor replaced, given back by the
// reset; shape 0: nothing saved.
int32_t g_savedMode = 0, g_savedShape = 0;
// The cursor shape the selection calls set (the figure of the cursor list).
int32_t g_cursorShape = 0;

}  // namespace

int CLI_CommandInit() {
  CLI_FreeMemory();
  for (int32_t& id : APP_ShortcutItems) id = 0;
  for (int32_t& id : APP_CommandAccels) id = 0;
  // The error of the figure before goes with it.
  API_ClearErrorText();
  CLI_ResetSelPointCursor();
  CLI_CloseTerminateButton();
  int result = -1;
  if (CurFile) {
    CurFile->SetUndo();
    API_FiguresOff();
    CurFile->ClearMarkers();
    CurFile->CancelScanElement();
    result = 0;
  }
  // A finish button of the command before goes (one this command asks for comes with its next event).
  API_UpdateFinishButton();
  return result;
}

int CLI_SetCurLayer(LONG layer) { return CurFile ? static_cast<int>(CurFile->SetCurLayerIdx(layer)) : -1; }

void CLI_OpenTerminateButton(const char* caption, const char* label) {
  Finish().Open = 1;
  Finish().Caption = caption ? caption : "";
  Finish().Label = label ? label : "";
}
void CLI_CloseTerminateButton() {
  // A request made before its window opened stays: the window comes with
  // the next event.
  if (!API_FinishButtonWindow()) return;
  Finish() = TerminateButton{};
  API_UpdateFinishButton();
}
int CLI_IsTerminateButtonOpen() { return Finish().Open; }
const char* CLI_GetTerminateCaption() { return Finish().Caption.c_str(); }
const char* CLI_GetTerminateLabel() { return Finish().Label.c_str(); }

namespace {
// Switching between selection cursors keeps the pair saved by the first.
void SetCursorState(int32_t mode, int32_t shape) {
  if (CAD_CommandState != 2 && CAD_CommandState != 3 && CAD_CommandState != 5) {
    g_savedMode = CAD_CommandState;
    // A shape of 0 would read as nothing saved: the normal cursor's shape is 1.
    g_savedShape = g_cursorShape > 0 ? g_cursorShape : 1;
  }
  CAD_CommandState = mode;
  g_cursorShape = shape;
}
}  // namespace

void CLI_SetSelRectCursor() { SetCursorState(2, 2); }
void CLI_SetSelPointCursor() { SetCursorState(3, 3); }
void CLI_SetSelPolyCursor() { SetCursorState(5, 29); }
int CLI_ResetSelPointCursor() {
  if (g_savedShape == 0) return 0;
  CAD_CommandState = g_savedMode;
  g_cursorShape = g_savedShape;
  g_savedMode = g_savedShape = 0;
  return 0;
}
int API_GetCursorShape() { return g_cursorShape; }
void API_ResetCursorState() { g_savedMode = g_savedShape = g_cursorShape = 0; }

int CLI_CancelCommand(int quiet) {
  // With the drawing view the view control ends it, as Escape does.
  if (APP_GetView()) return API_EndCommand(quiet), 0;
  CAD_DrawComClass* c = CommandState.Command;
  if (c && !quiet) {
    c->Init();
    c->EndCommand();
  }
  CommandState.Command = nullptr;
  CAD_CommandState = 0;
  API_FillParamBox(nullptr);
  return 0;
}

void CLI_IndicateDrawParamItem() {
  if (!CommandState.Command) return;
  API_FillParamBox(CommandState.Command);
  // The menus follow the command's state; the window stays the current one.
  const LONG window = CLI_GetCurWindow();
  API_UpdateMenuMask(1);
  if (window > 0) CLI_SetCurProject(window);
}

int CLI_GetCurCommandId() { return CommandState.Command ? static_cast<int>(CommandState.Command->Id()) : APP_MenuNo; }
