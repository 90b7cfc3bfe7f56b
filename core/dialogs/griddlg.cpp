#include "core/api/shellsvc.h"
#include "core/dialogs/griddlg.h"

#include <string>

#include "core/api/cmdinput.h"
#include "core/api/grid.h"
#include "core/api/messages.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/text.h"
#include "core/database/custmdata.h"
#include "platform/base/crtfmt.h"
#include "platform/kernel/profile.h"
#include "platform/user/msgbox.h"

// The shell's side of an interrupting command: its input cursor mode, its
// prompt and its end. Until the shell is linked in they keep the mode here
// and do nothing else.
namespace {
int g_inputCursorMode = 0;
}
__attribute__((weak)) int APP_GetInputCursorMode() { return g_inputCursorMode; }
__attribute__((weak)) void APP_SetInputCursorMode(int mode) { g_inputCursorMode = mode; }
int CLI_ResetSelPointCursor();  // the command interface's

CAD_GridOriginComClass GridOriginCommand;

namespace {

// Command 1328, "丸め込み(&R)" of the grid submenu: the grid-snap switch.
constexpr unsigned kGridSnapCommand = 1328;
constexpr long kNumberCheck = 0x800;

INT_PTR GridProc(HWND h, UINT m, WPARAM w, LPARAM l);
int g_shape = 0;
double g_pitchX = 10, g_pitchY = 10, g_originX = 0, g_originY = 0;
// The grid as it was when the dialog opened, for Cancel.
char g_savedMode = 0;
double g_saved[4] = {0, 0, 0, 0};
int g_savedCursorMode = 0;
// The dialog's controls, made at its first use.
struct DialogForm {
  C_DIALOG dialog{705, GridProc, "GRIDEDIT"};
  C_PUSHBUTTON ok{&dialog, 1};
  C_PUSHBUTTON cancel{&dialog, 2};
  C_GROUP shapeGroup{&dialog, 200, &g_shape, nullptr};
  C_RADIOBUTTON lines{&dialog, &shapeGroup, 1000, 0};
  C_RADIOBUTTON dots{&dialog, &shapeGroup, 1001, 1};
  C_TEXT fieldPitchX{&dialog, 1002, &g_pitchX, 10, kNumberCheck};
  C_TEXT fieldPitchY{&dialog, 1003, &g_pitchY, 10, kNumberCheck};
  C_TEXT fieldOriginX{&dialog, 1004, &g_originX, 10, kNumberCheck};
  C_TEXT fieldOriginY{&dialog, 1005, &g_originY, 10, kNumberCheck};
};
void BindDialogForm(DialogForm& c);
CLIB_FirstUse<DialogForm, BindDialogForm> DialogBox;
INT_PTR GridProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DialogBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

char ModeOf(int shape) { return shape == 0 ? 1 : 2; }

int OnOpen(unsigned int, unsigned int, long) {
  char mode = 0;
  double v[4] = {0, 0, 0, 0};
  CLI_GetGrid(&mode, &v[0], &v[1], &v[2], &v[3]);
  g_savedMode = mode;
  for (int i = 0; i < 4; ++i) g_saved[i] = v[i];
  if (mode == 0) {
    int16_t shape = 0;
    CustmData.GetGrid(&shape, v);
    g_shape = shape == 1 ? 1 : 0;
  } else {
    g_shape = mode == 1 ? 0 : 1;  // the cross modes show dots
  }
  g_pitchX = v[0];
  g_pitchY = v[1];
  g_originX = v[2];
  g_originY = v[3];
  DialogBox().dialog.Update();
  return 1;
}

int OnClose(unsigned int, unsigned int, long) {
  APP_SetInputCursorMode(g_savedCursorMode);
  CLI_ResetSelPointCursor();
  return 1;
}

int OnOk(unsigned int, unsigned int, long) {
  DialogBox().dialog.Input();
  if (g_pitchX < 1.0 || g_pitchY < 1.0) {
    MessageBoxA(DialogBox().dialog.Hwnd(), "グリッド間隔は１㎜以上を指定して下さい", "グリッド設定",
                MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  DialogBox().dialog.Close();
  const double kept[4] = {g_pitchX, g_pitchY, g_originX, g_originY};
  CustmData.SetGrid(static_cast<int16_t>(g_shape), kept);
  std::string text = crt_format("%d,%f,%f,%f,%f", g_shape, g_pitchX, g_pitchY, g_originX, g_originY);
  // Into the settings file the settings object reads at the next start
  // (a bare "Tkmd.ini" named a file of its own, which nothing read again).
  CustmData.WriteProfileString(kGridSection, kGridKey, text.c_str());
  CLI_SetGrid(ModeOf(g_shape), g_pitchX, g_pitchY, g_originX, g_originY);
  CLI_UnsetInterruptCommand();
  CLI_UpdateSystemMenu();
  CLIB_MenuCommand(kGridSnapCommand);
  return 1;
}

int OnCancel(unsigned int, unsigned int, long) {
  DialogBox().dialog.Close();
  CLI_UnsetInterruptCommand();
  CLI_SetGrid(g_savedMode, g_saved[0], g_saved[1], g_saved[2], g_saved[3]);
  return 1;
}

void BindDialogForm(DialogForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, OnOpen, unsigned(CLIB_EV_CREATE)},
      {&c.dialog, OnClose, unsigned(CLIB_EV_CLOSE)},
      {&c.ok, OnOk, unsigned(CLIB_EV_CLICKED)},
      {&c.cancel, OnCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

C_DIALOG& GridEditDialog() { return DialogBox().dialog; }

int CAD_GridOriginComClass::Init() {
  CLI_ResetSelPointCursor();
  char prompt[] = "ｸﾞﾘｯﾄﾞの原点を指定して下さい";
  CLI_OutputPrompt(prompt, 0);
  return 0;
}

int CAD_GridOriginComClass::Cancel() {
  APP_SetInputCursorMode(g_savedCursorMode);
  CLI_ResetSelPointCursor();
  return 0;
}

int CAD_GridOriginComClass::LButtonUp(double x, double y) {
  g_originX = x;
  g_originY = y;
  DialogBox().fieldOriginX.Update();
  DialogBox().fieldOriginY.Update();
  DialogBox().dialog.Input();  // a field without a number stops the reading there
  g_originX = x;
  g_originY = y;
  if (g_pitchX < 1.0 || g_pitchY < 1.0) return 1;
  CLI_SetGrid(ModeOf(g_shape), g_pitchX, g_pitchY, x, y);
  return 0;
}

int CAD_GridOriginComClass::StartCommand(char*) {
  g_savedCursorMode = APP_GetInputCursorMode();
  APP_SetInputCursorMode(1);
  DialogBox().dialog.Create();
  return 1;
}

int CAD_GridOriginComClass::EndCommand() {
  DialogBox().dialog.Close();
  Cancel();
  return 1;
}
