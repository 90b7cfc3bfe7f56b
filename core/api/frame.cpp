/*
 * Carries the interface's project calls to state shared by the whole core: CurFile and CurWindow,
 * which FileWindowList sets, and the settings in CustmData. Callers choose a project with
 * CLI_SetCurProject first; calls that work on a project test CurFile before touching it. Project
 * information is never changed in place: the record is read into a copy, altered there and stored
 * again. The memory blocks are the one thing kept here, and they stay until CLI_FreeMemory drops
 * them together.
 */
#include "core/api/frame.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/api/hooks.h"
#include "core/api/viewcalls.h"
#include "core/api/windows.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tempfiles.h"
#include "core/database/windowdata.h"
#include "core/database/cmdlog.h"
#include "core/database/custmdata.h"
#include "core/api/state.h"
#include "platform/base/sjis.h"
#include "platform/kernel/files.h"

namespace {

// Window 0: the drawing view's window, else the first window of the list.
LONG ResolveWindow(LONG windowId) {
  // A non-zero id passes through unchecked, so callers must refuse negative ids themselves; 0
  // comes back when there is neither a view nor a window in the list.
  if (windowId != 0) return windowId;
  if (APP_GetView()) return API_ViewWindowId();
  return FileWindowList.CountWindow() > 0 ? FileWindowList.GetWindowId(0) : 0;
}

// One field of the information record changed through a copy of it.
template <class Change>
int ChangeInfo(Change change) {
  // The whole record goes back, so fields that the change leaves alone keep the values just read.
  if (!CurFile) return -1;
  CAD_ProjectInfo info;
  CurFile->GetInfo(&info);
  change(info);
  CurFile->SetInfo(&info);
  return 0;
}

// N is deduced from the member pointer, so the limit follows the declared size of the field; out
// needs room for N bytes.
template <size_t N>
int ReadInfoText(char* out, char (CAD_ProjectInfo::*field)[N]) {
  if (!CurFile) return -1;
  CAD_ProjectInfo info;
  CurFile->GetInfo(&info);
  if (out) sjis::CopyBounded(out, N, info.*field);
  return 0;
}

// A null text is stored as an empty one, which clears the field.
template <size_t N>
int WriteInfoText(const char* text, char (CAD_ProjectInfo::*field)[N]) {
  return ChangeInfo([&](CAD_ProjectInfo& info) { sjis::CopyBounded(info.*field, N, text ? text : ""); });
}

// Copies a folder, drops one trailing backslash, and stores it only when it
// exists.
template <class Store>
void SetExistingFolder(const char* path, Store store) {
  if (!path) return;
  char folder[256];
  sjis::CopyBounded(folder, sizeof folder, path);
  // The search goes by characters because the second byte of a Shift-JIS character can have the
  // same value as a backslash; a plain byte search could cut such a character in half.
  char* last = sjis::FindLastChar(folder, '\\');
  // Only a backslash at the very end goes: "D:\Parts\" becomes "D:\Parts", while "D:\Parts" stays
  // as it is.
  if (last && last[1] == '\0') *last = '\0';
  if (GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES) return;
  store(folder);
}

// The blocks of CLI_AllocateMemory, released together.
std::vector<std::vector<char>>& Blocks() {
  static std::vector<std::vector<char>> blocks;
  return blocks;
}

}  // namespace

// ----- Current project, window and open projects -----------------------------

int CLI_SetCurProject(LONG windowId) {
  // Both selections are reset before the lookup, so a call that fails does not leave the previous
  // project current.
  FileWindowList.SetCurWindow(0);
  FileWindowList.SetCurFile(0);
  LONG id = ResolveWindow(windowId);
  // The window has to be current before the next line, which reads the project's id through
  // CurWindow.
  if (id < 1 || FileWindowList.SetCurWindow(id) != 0) return -1;
  return FileWindowList.SetCurFile(CurWindow->GetFileId());
}

// Unlike CLI_SetCurProject this resets nothing beforehand: an id below 1 is refused with the
// current window untouched.
int CLI_SetCurWindow(LONG windowId) {
  LONG id = ResolveWindow(windowId);
  if (id < 1) return -1;
  return FileWindowList.SetCurWindow(id);
}

LONG CLI_GetCurFile() { return CurFile ? CurFile->GetFileId() : 0; }
LONG CLI_GetCurWindow() { return FileWindowList.GetCurWindow(); }
// Answers from the window's own record and not from CurFile.
LONG CLI_GetCurWinFile() { return CurWindow ? CurWindow->GetFileId() : 0; }
LONG CLI_GetFileId(LONG index) { return FileWindowList.GetFileId(index); }
LONG CLI_CountFile() { return FileWindowList.CountFile(); }
// Counts windows, so the result need not equal that of CLI_CountFile.
int CLI_CountProject() { return static_cast<int>(FileWindowList.CountWindow()); }
LONG CLI_InsertFile() { return FileWindowList.InsertFile(); }
int CLI_DeleteFile(LONG fileId) { return static_cast<int>(FileWindowList.DeleteFile(fileId)); }

int CLI_GetFileName(char* projectName, char* outPath) {
  return static_cast<int>(FileWindowList.GetFileNameByName(projectName, outPath));
}

// ----- Project life cycle and files --------------------------------------------

// Projects are made and opened through the shell's documents.
int CLI_NewProject() { return -1; }
int CLI_NewProject(int) { return -1; }
int CLI_OpenProject(char*) { return 0; }

// This call and the five after it answer 0 without a project; otherwise they hand on the project's
// own result.
int CLI_Load(char* path) { return CurFile ? static_cast<int>(CurFile->LoadProjectFile(path, 1)) : 0; }
int CLI_Save(char* path) { return CurFile ? static_cast<int>(CurFile->SaveProjectFile(path)) : 0; }
int CLI_LoadSetFile(char* path) { return CurFile ? static_cast<int>(CurFile->LoadSetFile(path)) : 0; }
int CLI_SaveSetFile(char* path) { return CurFile ? static_cast<int>(CurFile->SaveSetFile(path)) : 0; }
int CLI_LoadPathFile(char* path) { return CurFile ? static_cast<int>(CurFile->LoadPathFile(path)) : 0; }
int CLI_SavePathFile(char* path) { return CurFile ? static_cast<int>(CurFile->SavePathFile(path)) : 0; }

int CLI_SetTkmdMode(int mode) {
  // Modes other than 1 and 2 are refused before the project is touched.
  if (!CurFile || (mode != 1 && mode != 2)) return -1;
  CurFile->SetTkmdMode(mode);
  return 0;
}

int CLI_GetTkmdMode() { return CurFile ? static_cast<int>(CurFile->GetTkmdMode()) : -1; }

// ----- Undo ------------------------------------------------------------------------

int CLI_SetUndo() {
  if (!CurFile) return -1;
  CurFile->SetUndo();
  return 0;
}

void CLI_ClearUndo() {
  if (!CurFile) return;
  CurFile->ClearUndo();
  CurFile->SetUndoPending(1);
}

// ----- Project information ----------------------------------------------------------

int CLI_SetProjectName(char* name) {
  if (!CurFile) return -1;
  APP_WriteLog(1, "Set Project Name:PRJID=%ld, Name=%s", CurFile->GetFileId(), name ? name : "");
  WriteInfoText(name, &CAD_ProjectInfo::Name);
  // The title: the current plan's name and the project's name.
  if (CurWindow) {
    CAD_ProjectInfo info;
    // The name is read back instead of taken from the argument, so the title carries it as cut to
    // its field.
    CurFile->GetInfo(&info);
    for (LONG i = 0; i < CurFile->CountPlan(); ++i) {
      CAD_PlanRec plan;
      // Plans that cannot be read are passed over. When none matches the window's current plan,
      // the title is not set and the window is given the one the project already has.
      if (CurFile->GetPlan(&plan, i) != 0 || plan.Id != CurWindow->GetCurPlan()) continue;
      // Room for both fields in full plus the slash; plan "1F" and project "Office" give
      // "1F/Office".
      char title[sizeof plan.Name + 1 + sizeof info.Name];
      std::strcpy(title, plan.Name);
      std::strcat(title, "/");
      std::strcat(title, info.Name);
      CurFile->SetTitle(title);
      break;
    }
  }
  // 4. The window shows the new name.
  if (CurWindow) {
    CLI_RedrawWindow();
    CLI_SetDrawWindowTitle(FileWindowList.GetCurWindow(), const_cast<char*>(CurFile->GetTitle()));
  }
  return 0;
}

int CLI_GetProjectName(char* out) { return ReadInfoText(out, &CAD_ProjectInfo::Name); }
int CLI_SetProjectDate(char* date) { return WriteInfoText(date, &CAD_ProjectInfo::Date); }
int CLI_GetProjectDate(char* out) { return ReadInfoText(out, &CAD_ProjectInfo::Date); }
int CLI_SetProjectComment(char* comment) { return WriteInfoText(comment, &CAD_ProjectInfo::Comment); }
int CLI_GetProjectComment(char* out) { return ReadInfoText(out, &CAD_ProjectInfo::Comment); }

int CLI_SetEditFlag(int flag) {
  return ChangeInfo([flag](CAD_ProjectInfo& info) { info.EditFlag = static_cast<int16_t>(flag); });
}

int CLI_GetEditFlag(int* out) {
  if (!CurFile) return -1;
  CAD_ProjectInfo info;
  CurFile->GetInfo(&info);
  // With a null out the call only tells whether there is a project.
  if (out) *out = info.EditFlag;
  return 0;
}

int CLI_SetFileName(char* path) {
  if (!CurFile) return -1;
  CurFile->SetFileName(path);
  return 0;
}

int CLI_GetFileName(char* out) {
  if (!CurFile) return -1;
  if (out) CurFile->GetFileName(out);
  return 0;
}

// ----- Settings that plug-ins read ----------------------------------------------------

char* CLI_GetProjectPath() { return const_cast<char*>(CustmData.GetProjectDir()); }
// Gives the same folder as CLI_GetProjectPath. The text belongs to CustmData; the cast only fits
// the char* result, so callers must not write through it.
char* CLI_GetCustmPrjPath() { return const_cast<char*>(CustmData.GetProjectDir()); }
// A null path or one that does not exist leaves the old folder in force, and the caller is not
// told.
void CLI_SetProjectPath(char* path) {
  SetExistingFolder(path, [](const char* f) { CustmData.SetProjectDir(f); });
}
char* CLI_GetPartsPath() { return const_cast<char*>(CustmData.GetPartsDir()); }
void CLI_SetPartsPath(char* path) {
  SetExistingFolder(path, [](const char* f) { CustmData.SetPartsDir(f); });
}

void CLI_GetCustmFileNewAttr(CLI_CustmFileNewAttrTag* out) {
  if (!out) return;
  out->Paper = static_cast<char>(CustmData.GetPaperSize());
  out->Orientation = static_cast<char>(CustmData.GetPaperOrient());
  out->ScaleIndex = static_cast<char>(CustmData.GetLayerScale());
  // Looked up from the same index that ScaleIndex reports, so the two fields describe one scale.
  out->Scale = CustmData.GetScale(CustmData.GetLayerScale());
}

char CLI_GetCustmArcDivide(int* second) { return static_cast<char>(CustmData.GetArcDivide(second)); }
char CLI_GetCustmTextAngle() { return static_cast<char>(CustmData.GetTextAngle()); }
short CLI_GetCustmTabStop() { return CustmData.GetTabStop(); }

void CLI_SetPrjFolder(char* folder) {
  if (folder) API_SetInitialFolder(folder);
}

int CLI_GetTempFileName(char* out) { return CAD_MakeTempFile(out, "~KM"); }

// ----- Memory blocks and capacities ------------------------------------------------------

void* CLI_AllocateMemory(unsigned size) {
  try {
    // The block is zero-filled, and a size of 0 still gets one byte so that the caller receives a
    // usable address.
    std::vector<char> block(size ? size : 1);
    // Moving hands over the buffer itself, and growth of the outer list moves blocks the same way;
    // addresses given out earlier therefore stay valid.
    Blocks().push_back(std::move(block));
  } catch (const std::bad_alloc&) {
    // Reached when either the block or the list's growth finds no memory; earlier blocks are kept.
    return nullptr;
  }
  return Blocks().back().data();
}

// Every address handed out by CLI_AllocateMemory becomes invalid here; a single block cannot be
// released.
void CLI_FreeMemory() { Blocks().clear(); }

void CLI_InitCadInitData() { CAD_SetInitData(&CAD_DefaultInitData()); }

void CLI_GetCadInitData(CAD_InitDataStruct* out) {
  if (out) *out = CAD_InitData();
}

int CLI_SetCadInitData(CAD_InitDataStruct* in) { return CAD_SetInitData(in); }
