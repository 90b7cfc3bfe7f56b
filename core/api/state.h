// The state the façade, the commands and the shell share: the command state
// (its pick flags and cursor modes in core/api/pickflags.h), the single words, the
// fixed point, and the main frame and drawing view as the shell sets them
// (their classes belong to the shell; here they are only pointers).
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

class CFrameWnd;
class CMainFrame;
class CTkmdView;
class CAD_DrawComClass;
class C_WINDOW;

struct APP_CommandState {
  int32_t CursorMode;
  uint32_t PickFlags;
  int32_t DivideCount;
  double OffsetDistance;
  int32_t WindowMenu;  // the window shortcut menu by gesture
  CAD_DrawComClass* Command;
};
extern APP_CommandState CommandState;
// The values of phase one of the start-up: mode 0, no pick, 10 divisions,
// offset 100, no gesture menu, no command.
void APP_ResetCommandState();

// Single words of the shell.
extern int32_t APP_CursorConstraint;  // 0, 1341 or 1342
extern int32_t APP_SelectMode;        // 1309, 1311 or 1314
// The drawing view, set only by the main frame when the host asks for it.
extern CTkmdView* APP_DrawingView;

CMainFrame* APP_GetMainFrame();
void APP_SetMainFrame(CMainFrame* frame);
// The same frame as the platform's frame window, for the folders that do
// not know the shell's class; set beside it.
CFrameWnd* APP_GetMainFrameWindow();
void APP_SetMainFrameWindow(CFrameWnd* frame);
// The drawing view, null before the host asked for it.
CTkmdView* APP_GetView();

// Previous command id and menu number of the central execution.
extern int32_t APP_PrevCommand;
extern int32_t APP_MenuNo;
// The id tables of the running command (emptied when a command starts).
extern int32_t APP_ShortcutItems[100];
extern int32_t APP_CommandAccels[20];

// The class library's main-window object (message boxes over the main
// frame), bound to the main frame's window.
C_WINDOW* APP_LibMainWindow();

// 0 without a command, 1 while a drawing command runs, 4 while an editing
// command runs, 2, 3 or 5 while a rectangle, point or polygon selection
// cursor is set: the cursor mode of the command state.
extern int32_t& CAD_CommandState;

// The input state beside the command state (pick flags, cursor mode,
// current command, fixed point and constraint live above).
struct CAD_InputState {
  int32_t cursorZone = 1;  // 1 point input in the drawing area
  int32_t zoneActive = 0;
  int32_t rightReleased = 0;
  double constraintAngle = 0.0;
  int32_t zoomRectOn = 0, angleInputOn = 0, crossPickOn = 0, midPickOn = 0;
  int32_t gestureMode = 0, gestureHeld = 0, gestureUsed = 0, gestureX = 0, gestureY = 0;
  double pickX = 0.0, pickY = 0.0;  // the stored pick point
  int32_t numericPending = 0;
  CAD_DrawComClass* interrupt = nullptr;
  double params[10] = {};
  int32_t lastX = -1, lastY = -1;
};
extern CAD_InputState ViewInput;

// The building drawing mode: 0 before either building drawing command ran,
// 1 plan drawing, 2 section drawing (core/shell/buildmode.h).
extern int APP_BuildingDrawMode;

// The fixed point: the base of relative coordinates and of the positioning
// box's distances, and its saved copy.
struct APP_FixPoint {
  double X, Y;
};
extern APP_FixPoint FixPoint;
extern APP_FixPoint SavedFixPoint;

// Shared words of the dialogs, the commands and the shell (0 at load): the
// answer of the last value dialog (1 after OK, 0 after Cancel), the shell
// type, the tool tips switches (1 at start; the tool-bar settings dialog
// sets them), and a drop being taken in.
extern int32_t APP_DialogResult;
extern int32_t APP_ShellType;
extern int32_t APP_ShowAccelInTips;
extern int32_t APP_ShowToolTips;
extern bool APP_DropInProgress;
// 1 when the command that ran the text entry dialog is to place what the
// dialog gave it, 0 after Cancel or when the dialog did the work itself.
extern int32_t EDT_PlaceFlag;
// Set by the dialogs for the shell: the project dialog the new-project
// routine shows for the new window (1 keeps the project, 0 drops it), and
// the layer box's handler of its mail.
extern int (*APP_ProjectDialog)(LONG windowId);
extern void (*APP_LayerBoxMail)(int mail);
// Removes leading blanks (a text of at most 63 characters). 1.
int APP_TrimLeftBlanks(char* text);
