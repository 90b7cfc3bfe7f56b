/*
 * Passes marks, hiding and visibility queries on to the current project, while the two highlight
 * switches are plain globals that can be set without one.
 */
#include "core/api/highlight.h"

#include "core/api/windows.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"

int CLI_HighlightPrim(LONG prim, int on) { return CurFile ? int(CurFile->HighlightPrim(prim, on)) : -1; }
int CLI_HighlightObject(LONG object, int on) { return CurFile ? int(CurFile->HighlightObject(object, on)) : -1; }
int CLI_HighlightGroup(LONG group, int on) { return CurFile ? int(CurFile->HighlightGroup(group, on)) : -1; }
void CLI_CancelHighlight() {
  if (CurFile) CurFile->CancelHighlight();
}
// Only stores the flag and repaints nothing, so the change shows at the next painting.
void CLI_HighlightSelect(int on) { CAD_HighlightSelect = on; }
void CLI_HighlightSolid(int on) { CAD_HighlightSolid = on; }

int CLI_HidePrim(LONG prim, int on) { return CurFile ? int(CurFile->HidePrim(prim, on)) : -1; }
int CLI_HideObject(LONG object, int on) { return CurFile ? int(CurFile->HideObject(object, on)) : -1; }
int CLI_HideGroup(LONG group, int on) { return CurFile ? int(CurFile->HideGroup(group, on)) : -1; }
void CLI_CancelHide() {
  if (CurFile) CurFile->CancelHide();
}

int CLI_HidePrim() {
  if (!CurFile) return -1;
  // A project without a window answers 0 with nothing processed, unlike the -1 for no project.
  if (!CurWindow) return 0;
  CurWindow->SetHiddenMode(1);
  // The result is kept across the repaint, which comes last so that it follows the finished
  // processing.
  const int result = int(CurFile->HideProcess());
  CLI_RedrawProject();
  return result;
}

int CLI_IsPrimVisible(LONG prim) { return CurFile ? int(CurFile->IsPrimVisible(prim)) : -1; }
// Without a project this is a count of 0, not -1.
LONG CLI_StartPrimVisible(int visible) { return CurFile ? CurFile->StartPrimVisible(visible) : 0; }
int CLI_GetPrimVisible(LONG* prim) { return CurFile ? int(CurFile->GetPrimVisible(prim)) : -1; }
