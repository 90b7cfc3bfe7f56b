#include "core/api/state.h"

#include <cstring>

#include "core/api/pickflags.h"

#include "core/classlib/mainwnd.h"
#include "platform/user/window.h"

APP_CommandState CommandState = {0, PICK_NONE, 10, 100.0, 0, nullptr};
int32_t APP_CursorConstraint = 0;
int32_t APP_SelectMode = 0;
CTkmdView* APP_DrawingView = nullptr;
APP_FixPoint FixPoint = {0.0, 0.0};
APP_FixPoint SavedFixPoint = {0.0, 0.0};

int32_t APP_PrevCommand = 0;
int32_t APP_MenuNo = 0;
int32_t APP_ShortcutItems[100] = {};
int32_t APP_CommandAccels[20] = {};
CAD_InputState ViewInput;
int APP_BuildingDrawMode = 0;
int32_t APP_DialogResult = 0;
int32_t APP_ShellType = 0;
int32_t APP_ShowAccelInTips = 1;
int32_t APP_ShowToolTips = 1;
bool APP_DropInProgress = false;
int32_t EDT_PlaceFlag = 0;
int (*APP_ProjectDialog)(LONG windowId) = nullptr;
void (*APP_LayerBoxMail)(int) = nullptr;

int APP_TrimLeftBlanks(char* text) {
  if (!text) return 1;
  size_t n = strnlen(text, 63);
  size_t lead = 0;
  while (lead < n && text[lead] == ' ') ++lead;
  std::memmove(text, text + lead, n - lead);
  text[n - lead] = '\0';
  return 1;
}

namespace {
CMainFrame* g_mainFrame = nullptr;
CFrameWnd* g_mainFrameWindow = nullptr;
}  // namespace

int32_t& CAD_CommandState = CommandState.CursorMode;

void APP_ResetCommandState() { CommandState = {0, PICK_NONE, 10, 100.0, 0, nullptr}; }

CMainFrame* APP_GetMainFrame() { return g_mainFrame; }
void APP_SetMainFrame(CMainFrame* frame) { g_mainFrame = frame; }
CFrameWnd* APP_GetMainFrameWindow() { return g_mainFrameWindow; }
void APP_SetMainFrameWindow(CFrameWnd* frame) { g_mainFrameWindow = frame; }
CTkmdView* APP_GetView() { return APP_DrawingView; }

// The class library's main-window object, bound to the main frame's window.
C_WINDOW* APP_LibMainWindow() {
  static C_MAINWINDOW w(
      1001, [](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, m, wp, lp); }, "TKMD_FRAME");
  return &w;
}
