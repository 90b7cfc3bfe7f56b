#include "core/shell/projects.h"

#include <cstring>
#include <string>

#include "core/classlib/window.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/projectfile.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/api/messages.h"
#include "core/database/cmdlog.h"
#include "core/shell/folders.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "platform/user/commdlg.h"

namespace {

// The document that holds the current project.
CTkmdDoc* CurrentDoc() {
  long fileId = FileWindowList.GetCurFile();
  CWinApp* app = AfxGetApp();
  if (!app || fileId <= 0) return nullptr;
  for (CDocTemplate* t : app->DocTemplates())
    for (CDocument* d : t->Documents())
      if (CTkmdDoc* doc = dynamic_cast<CTkmdDoc*>(d))
        if (doc->m_fileId == fileId) return doc;
  return nullptr;
}

void Exclamation(const std::string& text) {
  if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text.c_str(), nullptr);
}

}  // namespace

int APP_OpenFilePath(const char* path) {
  if (!path || !*path) return -1;
  if (CTkmdView* view = APP_GetView()) {
    // Into the drawing view's project: a fresh record is filled and taken
    // only when the file read whole.
    CAD_WindowData* w = FileWindowList.FindWindow(view->m_windowId);
    CAD_FileData* f = w ? FileWindowList.FindFile(w->GetFileId()) : nullptr;
    if (f && f->LoadProjectFile(path, 0) == CAD_FILE_OK) {
      f->SetFileName(path);
      if (CTkmdDoc* doc = view->GetDocument()) {
        doc->SetPathName(path);
        doc->BindView(view);
      }
      view->Invalidate(TRUE);
      return 0;
    }
  } else if (CWinApp* app = AfxGetApp()) {
    if (app->OpenDocumentFile(path)) return 0;
  }
  Exclamation(std::string("ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙを開けませんでした。\n") + path + "\n" + CAD_FileProblem());
  return -1;
}

int APP_OpenProject(int) {
  char buf[260] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd)\0*.kmd\0";
  ofn.lpstrFile = buf;
  ofn.nMaxFile = sizeof buf;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&ofn)) return -1;
  return APP_OpenFilePath(buf);
}

int APP_SaveProjectAs(int) {
  if (!CurFile) return -1;
  char buf[260] = {};
  CurFile->GetFileName(buf);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd)\0*.kmd\0";
  ofn.lpstrFile = buf;
  ofn.nMaxFile = sizeof buf;
  ofn.lpstrDefExt = "kmd";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  if (!GetSaveFileNameA(&ofn) || !*buf) return -1;
  if (CurFile->SaveProjectFile(buf) != CAD_FILE_OK) {
    Exclamation(std::string("ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙを保存できませんでした。\n") + buf + "\n" + CAD_FileProblem());
    return -1;
  }
  CurFile->SetFileName(buf);
  CurFile->SetEditFlag(0);
  if (CTkmdDoc* doc = CurrentDoc()) {
    doc->SetPathName(buf);
    doc->SetModifiedFlag(FALSE);
  }
  return 0;
}

int APP_SaveProject(int mode) {
  if (!CurFile) return -1;
  char path[260] = {};
  CurFile->GetFileName(path);
  if (!*path) return APP_SaveProjectAs(mode);
  if (CurFile->SaveProjectFile(path) != CAD_FILE_OK) {
    Exclamation(std::string("ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙを保存できませんでした。\n") + path + "\n" + CAD_FileProblem());
    return -1;
  }
  CurFile->SetEditFlag(0);
  if (CTkmdDoc* doc = CurrentDoc()) doc->SetModifiedFlag(FALSE);
  return 0;
}

int APP_CloseProject(int mode) {
  CTkmdDoc* doc = CurrentDoc();
  if (!doc) return -1;
  if (doc->IsProjectModified()) {
    char name[260] = {};
    CurFile->GetFileName(name);
    std::string text = std::string(*name ? name : "無題") + " は変更されています。保存しますか?";
    C_WINDOW* w = APP_LibMainWindow();
    int answer = w ? w->QuestionYNC(text.c_str(), 1, nullptr) : IDNO;
    if (answer == IDCANCEL) return -1;
    if (answer == IDYES && APP_SaveProject(mode) != 0) return -1;
  }
  doc->SetModifiedFlag(FALSE);
  doc->OnCloseDocument();
  return 0;
}
