// CLI_CloseProject: a window's project closed through the close command.
#include "core/api/frame.h"
#include "core/api/windows.h"
#include "core/api/hooks.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"

void CLI_CloseProject(int mode, LONG windowId) {
  // 1, 2.
  if (windowId == 0) windowId = API_ViewWindowId();
  if (windowId <= 0 || !CLI_GetWindow(windowId)) return;
  // 3.
  CLI_ActiveWindow(windowId);
  if (CLI_SetCurProject(windowId) != 0 || !CurFile) return;
  // 4, 5.
  if (CurFile->GetEditFlag()) {
    switch (mode) {
      case 0: CurFile->SetEditFlag(0); break;
      case 1: break;
      case 2:
        if (API_SaveProject(0) != 0) return;  // a project that could not be saved stays open
        break;
      default: return;
    }
  }
  // 6.
  API_ExecCommand(105);
}
