// The project settings dialog "SET_PROJECT" (caption "プロジェクト変更設定"):
// the name, creation date and comment of a project and its basic drawing
// settings (paper size and orientation for plans without a paper of their
// own, scale for layers without a scale of their own).
#pragma once

#include "platform/base/wintypes.h"

class C_DIALOGBOX;

// What the caller hands the dialog and what it leaves: the window whose
// project is edited, and 0 after OK or a plain close, -1 after Cancel.
struct ProjectDialogRequest {
  LONG WindowId = 0;
  int Result = 0;
};
extern ProjectDialogRequest ProjectRequest;

// Runs the dialog modally for the project of the window and returns the
// result word. A window that no project stands behind opens nothing and
// answers -1, as a cancel does.
int DLG_EditProject(LONG windowId);

C_DIALOGBOX& ProjectDialog();
