// The dialogs of the project commands: the project name and comment asked
// by a save under a new name ("PROJECT_NAME"), the delete of project files
// with their companions (command 108: the list "FILEDELETE_LIST" of the
// older shell, the file dialog of the newer one) and the open list
// "FILEOPEN_LIST" of the older shell.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/database/filedata.h"
#include "core/api/shellsvc.h"
#include "core/api/info.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/window.h"
#include "core/database/packed.h"
#include "core/io/filedialog.h"
#include "core/io/lists/filehelpers.h"
#include "core/io/thumblist.h"
#include "core/shell/filemenu.h"
#include "core/shell/globals.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/user/commdlg.h"

namespace {

// The main window disabled while a list dialog runs.
void RunModal(C_DIALOGBOX& box) {
  C_WINDOW* main = APP_LibMainWindow();
  HWND h = main ? main->Hwnd() : nullptr;
  if (h) EnableWindow(h, FALSE);
  box.Create();
  if (h) EnableWindow(h, TRUE);
}

std::string ItemText(HWND dialog, int id, size_t limit) {
  std::vector<char> buf(limit + 1, '\0');
  GetDlgItemTextA(dialog, id, buf.data(), static_cast<int>(buf.size()));
  return std::string(buf.data(), strnlen(buf.data(), buf.size()));
}

// ----- The older shell's project lists -----
//
// A folder's files of one type of the filter. Project kinds are listed as
// a line of name and comment (sorted by it; a file whose information
// cannot be read is left out), other types by their bare names; each line
// keeps its file's place as item data. The selected line's name, comment,
// date and file name show below; the type list (140) lists another type,
// "ﾃﾞｨﾚｸﾄﾘ変更" (31) another folder, and the folder label (131) names it.
enum {
  kList = 101,
  kDetailName = 111,
  kDetailComment = 112,
  kDetailDate = 113,
  kDetailFile = 114,
  kFolderLabel = 131,
  kTypeList = 140,
  kFolderButton = 31,
  kThumbButton = 41,
};

bool IsProjectKind(const std::string& ext) {
  return ext == ".KMD" || ext == ".KMD2" || ext == ".KMT" || ext == ".KMP" || ext == ".KMC";
}

// The labels and patterns of a "|"-ended filter text (the last character is
// the separator).
std::vector<std::pair<std::string, std::string>> FilterTypes(const std::string& filter) {
  std::vector<std::pair<std::string, std::string>> out;
  if (filter.empty()) return out;
  const char sep = filter.back();
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = filter.c_str(); *p;) {
    const size_t n = std::max<size_t>(1, sjis::CharLen(p));
    if (n == 1 && *p == sep) {
      parts.push_back(part);
      part.clear();
    } else {
      part.append(p, n);
    }
    p += n;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
  return out;
}

struct ProjectList {
  C_DIALOGBOX* box;
  bool several;  // extended selection (the delete list)
  std::vector<std::pair<std::string, std::string>> types;
  int shownType = 1;   // 1-based
  LONG selected = -1;  // the selected line's entry of ProjectNameList, -1 none
};

// The whole path of an entry of ProjectNameList (a name in the folder field).
std::string FileAt(size_t i) {
  std::string folder = FileDialogs.GetFolder();
  const char* last = sjis::FindLastChar(folder.c_str(), '\\');
  if (!last || last[1]) folder += '\\';
  return folder + ProjectNameList[i];
}

HWND ListingOwner() {
  C_WINDOW* main = APP_LibMainWindow();
  return main ? main->Hwnd() : nullptr;
}

// The folder listed again for a type: the filter's entry, the listing.
void Relist(ProjectList& l, int type) {
  l.shownType = type;
  const std::string filter = FileDialogs.GetFilterText();
  FileDialogs.SetFilter(filter.c_str(), type);
  FDLG_ListFilterIndex = type;
  FileDialogs.OpenFileDialog(ListingOwner());
}

void ShowFolderLabel(ProjectList& l) {
  std::vector<char> label(std::strlen(FileDialogs.GetFolder()) + 8, '\0');
  FILE_GetShortFolderLabel(FileDialogs.GetFolder(), label.data(), label.size());
  SetDlgItemTextA(l.box->Hwnd(), kFolderLabel, label.data());
}

void ShowDetails(ProjectList& l) {
  HWND h = l.box->Hwnd();
  const LRESULT at = SendDlgItemMessageA(h, kList, l.several ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
  const LRESULT count = SendDlgItemMessageA(h, kList, LB_GETCOUNT, 0, 0);
  l.selected = at >= 0 && at < count ? static_cast<LONG>(SendDlgItemMessageA(h, kList, LB_GETITEMDATA, at, 0)) : -1;
  if (l.several && SendDlgItemMessageA(h, kList, LB_GETSELCOUNT, 0, 0) <= 0 && at < 0) l.selected = -1;
  for (int id : {kDetailName, kDetailComment, kDetailDate, kDetailFile}) SetDlgItemTextA(h, id, "");
  if (l.selected < 0 || static_cast<size_t>(l.selected) >= ProjectNameList.size()) return;
  const std::string file = FileAt(static_cast<size_t>(l.selected));
  std::string arg = file;
  if (IsProjectKind(PKD_Extension(file.c_str())) && CLI_InfoLoad(&arg[0]) == 0) {
    char name[64] = {}, comment[104] = {}, date[16] = {};
    CLI_InfoGetProjectName(name);
    CLI_InfoGetProjectComment(comment);
    CLI_InfoGetProjectDate(date);
    SetDlgItemTextA(h, kDetailName, name);
    SetDlgItemTextA(h, kDetailComment, comment);
    SetDlgItemTextA(h, kDetailDate, date);
  }
  SetDlgItemTextA(h, kDetailFile, ProjectNameList[static_cast<size_t>(l.selected)].c_str());
}

// The list's lines: projects by name and comment (those whose information
// cannot be read left out), other files by their names.
void Refill(ProjectList& l) {
  HWND h = l.box->Hwnd();
  SendDlgItemMessageA(h, kList, LB_RESETCONTENT, 0, 0);
  ShowFolderLabel(l);
  for (size_t i = 0; i < ProjectNameList.size(); ++i) {
    const std::string file = FileAt(i);
    std::string line;
    if (IsProjectKind(PKD_Extension(file.c_str()))) {
      std::string arg = file;
      if (CLI_InfoLoad(&arg[0]) != 0) continue;
      CAD_ProjectInfo info{};
      CLI_InfoGetProjectName(info.Name);
      CLI_InfoGetProjectComment(info.Comment);
      char formatted[96];
      FILE_FormatProjectLine(info, formatted);
      line = formatted;
    } else {
      line = ProjectNameList[i];
    }
    const LRESULT at = SendDlgItemMessageA(h, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (at >= 0) SendDlgItemMessageA(h, kList, LB_SETITEMDATA, at, static_cast<LPARAM>(i));
  }
  if (SendDlgItemMessageA(h, kList, LB_GETCOUNT, 0, 0) > 0) {
    if (l.several)
      SendDlgItemMessageA(h, kList, LB_SETCARETINDEX, 0, 0);
    else
      SendDlgItemMessageA(h, kList, LB_SETCURSEL, 0, 0);
  }
  ShowDetails(l);
}

// The type list: every label of the filter, the shown type chosen.
void FillTypeList(ProjectList& l) {
  HWND h = l.box->Hwnd();
  SendDlgItemMessageA(h, kTypeList, CB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < l.types.size(); ++i) {
    const LRESULT at =
        SendDlgItemMessageA(h, kTypeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.types[i].first.c_str()));
    SendDlgItemMessageA(h, kTypeList, CB_SETITEMDATA, at, static_cast<LPARAM>(i + 1));
  }
  SendDlgItemMessageA(h, kTypeList, CB_SETCURSEL, static_cast<WPARAM>(l.shownType - 1), 0);
}

void OpenList(ProjectList& l) {
  FillTypeList(l);
  Refill(l);
}

// The close button of a list.
template <auto& box>
int CloseList(unsigned, unsigned, long) {
  box().dialog.Close();
  return 1;
}

// The type list's choice; true when it lists another type now.
bool TypeChanged(ProjectList& l) {
  HWND h = l.box->Hwnd();
  const LRESULT at = SendDlgItemMessageA(h, kTypeList, CB_GETCURSEL, 0, 0);
  if (at < 0) return false;
  const int type = static_cast<int>(SendDlgItemMessageA(h, kTypeList, CB_GETITEMDATA, at, 0));
  if (type == l.shownType) return false;
  FileDialogs.LoadFilterIndex = type;
  Relist(l, type);
  Refill(l);
  return true;
}

// "ﾃﾞｨﾚｸﾄﾘ変更": the folder-change dialog; the type shown is the one it
// ended on. true when another folder's files are listed now.
enum class FolderChange { kOpen, kDelete };
bool FolderChanged(ProjectList& l, FolderChange kind) {
  HWND h = l.box->Hwnd();
  const int chosen =
      kind == FolderChange::kDelete ? FileDialogs.ChangeDeleteFolderDialog(h) : FileDialogs.ChangeFolderDialog(h, 1);
  l.shownType = FDLG_ListFilterIndex;
  if (GetDlgItem(h, kTypeList))
    SendDlgItemMessageA(h, kTypeList, CB_SETCURSEL, static_cast<WPARAM>(l.shownType - 1), 0);
  if (chosen) Refill(l);
  ShowFolderLabel(l);
  return chosen != 0;
}

// Runs a list over the folder field's files of the filter's first type.
void RunList(ProjectList& l, const std::string& filter) {
  FileDialogs.SetFilter(filter.c_str(), 1);
  l.types = FilterTypes(filter);
  l.shownType = 1;
  l.selected = -1;
  FileDialogs.OpenFileDialog(ListingOwner());
  RunModal(*l.box);
  ProjectNameList.clear();
}

// ----- "PROJECT_NAME" -----

INT_PTR NameProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct NameForm {
  C_DIALOGBOX dialog{28, NameProc, "PROJECT_NAME"};
  C_PUSHBUTTON nameOk{&dialog, 11};
  C_PUSHBUTTON nameCancel{&dialog, 12};
};
void BindNameForm(NameForm& c);
CLIB_FirstUse<NameForm, BindNameForm> NameBox;
INT_PTR NameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return NameBox().dialog.DefWndProc(h, m, unsigned(w), long(l)); }

std::string g_nameIn, g_commentIn;  // what the dialog starts from
std::string g_nameOut, g_commentOut;
bool g_nameTaken = false;

int NameOpen(unsigned, unsigned, long) {
  HWND h = NameBox().dialog.Hwnd();
  SetDlgItemTextA(h, 101, g_nameIn.c_str());
  SetDlgItemTextA(h, 102, g_commentIn.c_str());
  SetFocus(GetDlgItem(h, 101));
  return 1;
}
int NameOk(unsigned, unsigned, long) {
  HWND h = NameBox().dialog.Hwnd();
  // The fields hold at most 60 and 100 characters (the buffers' 61 and 101 bytes).
  char name[64] = {};
  sjis::CopyBounded(name, 61, ItemText(h, 101, 60).c_str());
  APP_TrimLeftBlanks(name);
  if (!*name) {
    NameBox().dialog.ExclamationO("プロジェクト名が入力されていません。", nullptr);
    SetDlgItemTextA(h, 101, "");
    SetFocus(GetDlgItem(h, 101));
    return 1;
  }
  char comment[104] = {};
  sjis::CopyBounded(comment, 101, ItemText(h, 102, 100).c_str());
  g_nameOut = name;
  g_commentOut = comment;
  g_nameTaken = true;
  NameBox().dialog.Close();
  return 1;
}
int NameCancel(unsigned, unsigned, long) {
  NameBox().dialog.Close();
  return 1;
}
void BindNameForm(NameForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, NameOpen, unsigned(CLIB_EV_CREATE)},
      {&c.nameOk, NameOk, unsigned(CLIB_EV_CLICKED)},
      {&c.nameCancel, NameCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ----- deleting project files -----

// The companions that go with a deleted file: same folder, same name.
std::vector<const char*> CompanionsOf(const std::string& ext) {
  if (ext == ".KMD" || ext == ".KMD2" || ext == ".KMT" || ext == ".KMP" || ext == ".KMC")
    return {".SET", ".PTH", ".BMP"};
  if (ext == ".DXF" || ext == ".OPD") return {".KML"};
  return {};
}

// Deletes the file, then its companions (a companion that is missing or
// cannot go is passed over). false, after the message, when the file stays.
bool DeleteWithCompanions(C_WINDOW* over, const std::string& path) {
  if (!DeleteFileA(path.c_str())) {
    std::string text = path + " の削除に失敗しました。";
    if (over) over->ExclamationO(text.c_str(), nullptr);
    return false;
  }
  for (const char* e : CompanionsOf(PKD_Extension(path.c_str())))
    DeleteFileA(PKD_WithExtension(path.c_str(), e).c_str());
  return true;
}

INT_PTR DeleteProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct DeleteForm {
  C_DIALOGBOX dialog{46, DeleteProc, "FILEDELETE_LIST"};
  C_PUSHBUTTON deleteClose{&dialog, 11};
  C_PUSHBUTTON deleteRun{&dialog, 41};
  ProjectList deleteList{&dialog, true, {}, 1, -1};
};
void BindDeleteForm(DeleteForm& c);
CLIB_FirstUse<DeleteForm, BindDeleteForm> DeleteBox;

void DeleteRefilled() {
  HWND h = DeleteBox().dialog.Hwnd();
  // A delete needs a selection by the user.
  EnableWindow(GetDlgItem(h, 41), FALSE);
  SetFocus(GetDlgItem(h, 11));
}

INT_PTR DeleteProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == DeleteBox().dialog.Hwnd()) {
    const int id = LOWORD(w), code = HIWORD(w);
    if (id == kList && code == LBN_SELCHANGE) {
      ShowDetails(DeleteBox().deleteList);
      EnableWindow(GetDlgItem(h, 41), SendDlgItemMessageA(h, kList, LB_GETSELCOUNT, 0, 0) > 0);
      return TRUE;
    }
    if (id == kTypeList && code == CBN_SELCHANGE) {
      if (TypeChanged(DeleteBox().deleteList)) DeleteRefilled();
      return TRUE;
    }
    if (id == kFolderButton && code == BN_CLICKED) {
      if (FolderChanged(DeleteBox().deleteList, FolderChange::kDelete)) DeleteRefilled();
      return TRUE;
    }
  }
  return DeleteBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

int DeleteOpen(unsigned, unsigned, long) {
  OpenList(DeleteBox().deleteList);
  DeleteRefilled();
  return 1;
}
int DeleteClose(unsigned, unsigned, long) {
  DeleteBox().dialog.Close();
  return 1;
}
int DeleteRun(unsigned, unsigned, long) {
  HWND h = DeleteBox().dialog.Hwnd();
  if (DeleteBox().dialog.QuestionYN("選択されたプロジェクトを削除してよいですか？", 1, nullptr) != IDYES) return 1;
  CLI_CommandInit();
  // The selected lines in the list's order; their files from the last to
  // the first; a file that stays ends the walk.
  std::vector<size_t> chosen;
  const LRESULT lines = SendDlgItemMessageA(h, kList, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < lines; ++i)
    if (SendDlgItemMessageA(h, kList, LB_GETSEL, i, 0) > 0) {
      const LRESULT file = SendDlgItemMessageA(h, kList, LB_GETITEMDATA, i, 0);
      if (file >= 0 && static_cast<size_t>(file) < ProjectNameList.size()) chosen.push_back(static_cast<size_t>(file));
    }
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
    if (!DeleteWithCompanions(&DeleteBox().dialog, FileAt(*it))) break;
  // The list shows what the folder holds now.
  Relist(DeleteBox().deleteList, DeleteBox().deleteList.shownType);
  Refill(DeleteBox().deleteList);
  DeleteRefilled();
  return 1;
}
void BindDeleteForm(DeleteForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, DeleteOpen, unsigned(CLIB_EV_CREATE)},
      {&c.deleteClose, DeleteClose, unsigned(CLIB_EV_CLICKED)},
      {&c.deleteRun, DeleteRun, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// The filter of the delete: projects and parts, then the plug-in types
// registered with a non-zero flag.
std::string DeleteFilter() {
  std::string f = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmd2;*.kmc|部品ﾌｧｲﾙ(*.kmp)|*.kmp|";
  for (int i = 0; i < FileDialogs.CountFileTypes(); ++i)
    if (const CAD_FileTypeStruct* t = FileDialogs.GetFileType(i))
      if (t->Flag) f += std::string(t->Name) + "(" + t->Pattern + ")|" + t->Pattern + "|";
  return f;
}

// ----- "FILEOPEN_LIST" -----

INT_PTR OpenListProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct OpenListForm {
  C_DIALOGBOX dialog{45, OpenListProc, "FILEOPEN_LIST"};
  C_PUSHBUTTON openListOk{&dialog, 11};
  C_PUSHBUTTON openListCancel{&dialog, 21};
  ProjectList openListed{&dialog, false, {}, 1, -1};
};
void BindOpenListForm(OpenListForm& c);
CLIB_FirstUse<OpenListForm, BindOpenListForm> OpenListBox;
std::string g_openChosen;

// "一覧表" shows the thumbnails of projects, not of bare names.
bool ListsProjects(const ProjectList& l) {
  (void)l;
  return !ProjectNameList.empty() && IsProjectKind(PKD_Extension(ProjectNameList.front().c_str()));
}

void OpenListRefilled() {
  HWND h = OpenListBox().dialog.Hwnd();
  EnableWindow(GetDlgItem(h, 11), OpenListBox().openListed.selected >= 0);
  EnableWindow(GetDlgItem(h, kThumbButton), ListsProjects(OpenListBox().openListed));
}

void OpenListChoose() {
  ShowDetails(OpenListBox().openListed);
  if (OpenListBox().openListed.selected < 0 ||
      static_cast<size_t>(OpenListBox().openListed.selected) >= ProjectNameList.size())
    return;
  g_openChosen = FileAt(static_cast<size_t>(OpenListBox().openListed.selected));
  OpenListBox().dialog.Close();
}

INT_PTR OpenListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == OpenListBox().dialog.Hwnd()) {
    const int id = LOWORD(w), code = HIWORD(w);
    if (id == kList && code == LBN_SELCHANGE) {
      ShowDetails(OpenListBox().openListed);
      OpenListRefilled();
      return TRUE;
    }
    if (id == kList && code == LBN_DBLCLK) {
      OpenListChoose();
      return TRUE;
    }
    if (id == kTypeList && code == CBN_SELCHANGE) {
      if (TypeChanged(OpenListBox().openListed)) OpenListRefilled();
      return TRUE;
    }
    if (id == kFolderButton && code == BN_CLICKED) {
      if (FolderChanged(OpenListBox().openListed, FolderChange::kOpen)) OpenListRefilled();
      return TRUE;
    }
    if (id == kThumbButton && code == BN_CLICKED) {
      // A choice there is a choice here; closed without one, this list stays.
      std::vector<std::string> files;
      for (size_t i = 0; i < ProjectNameList.size(); ++i) files.push_back(FileAt(i));
      const int chosen = FILE_RunThumbList(h, files);
      if (chosen >= 0 && static_cast<size_t>(chosen) < files.size()) {
        g_openChosen = files[static_cast<size_t>(chosen)];
        OpenListBox().dialog.Close();
      }
      return TRUE;
    }
  }
  return OpenListBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

int OpenListOpen(unsigned, unsigned, long) {
  const int command = CLI_GetMenuNo();
  SetWindowTextA(OpenListBox().dialog.Hwnd(), command == 151   ? "参照するプロジェクトの指定"
                                              : command == 152 ? "取り込むプロジェクトの指定"
                                                               : "プロジェクトを開く");
  OpenList(OpenListBox().openListed);
  OpenListRefilled();
  return 1;
}
int OpenListOk(unsigned, unsigned, long) {
  OpenListChoose();
  return 1;
}
int OpenListCancel(unsigned, unsigned, long) {
  OpenListBox().dialog.Close();
  return 1;
}
void BindOpenListForm(OpenListForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, OpenListOpen, unsigned(CLIB_EV_CREATE)},
      {&c.openListOk, OpenListOk, unsigned(CLIB_EV_CLICKED)},
      {&c.openListCancel, OpenListCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ----- "FILEMOVE_LIST" -----
//
// The file input and output of the older shell: the list as above, where a
// project with a volume file beside it is listed by that file's lines (the
// first disk of a split set) and the later disks of a set are not listed
// ("フロッピーが違います。"); OK asks for the output folder and runs the output.

INT_PTR MoveListProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct MoveListForm {
  C_DIALOGBOX dialog{50, MoveListProc, "FILEMOVE_LIST"};
  C_PUSHBUTTON moveListOk{&dialog, 11};
  C_PUSHBUTTON moveListClose{&dialog, 21};
  ProjectList moveListed{&dialog, false, {}, 1, -1};
};
void BindMoveListForm(MoveListForm& c);
CLIB_FirstUse<MoveListForm, BindMoveListForm> MoveListBox;
int g_moveWarn = 1;  // 0 right after an output: its refill stays silent once

void MoveListButtons() {
  HWND h = MoveListBox().dialog.Hwnd();
  EnableWindow(GetDlgItem(h, 11), MoveListBox().moveListed.selected >= 0);
}

// Lists the folder's files; opening says so for every later disk met, a
// refill ends at the first and lists nothing.
void MoveRefill(bool opening) {
  ProjectList& l = MoveListBox().moveListed;
  HWND h = l.box->Hwnd();
  SendDlgItemMessageA(h, kList, LB_RESETCONTENT, 0, 0);
  ShowFolderLabel(l);
  FILE_VolumeNumber = -1;
  for (size_t i = 0; i < ProjectNameList.size(); ++i) {
    const std::string file = FileAt(i);
    std::string line;
    if (IsProjectKind(PKD_Extension(file.c_str()))) {
      CAD_ProjectInfo info{};
      FILE_VolumeFilePath = PKD_WithExtension(file.c_str(), ".KMV");
      FILE_VolumeNumber = -1;
      if (FILE_ReadVolumeProjectInfo()) {
        if (FILE_VolumeNumber != 1) {
          if (opening) {
            MoveListBox().dialog.ExclamationO("フロッピーが違います。", nullptr);
            continue;
          }
          if (g_moveWarn) MoveListBox().dialog.ExclamationO("フロッピーが違います。", nullptr);
          g_moveWarn = 1;
          SendDlgItemMessageA(h, kList, LB_RESETCONTENT, 0, 0);
          l.selected = -1;
          for (int id : {kDetailName, kDetailComment, kDetailDate, kDetailFile}) SetDlgItemTextA(h, id, "");
          MoveListButtons();
          return;
        }
        info = FILE_VolumeProjectInfo;
      } else {
        std::string arg = file;
        if (CLI_InfoLoad(&arg[0]) != 0) continue;
        CLI_InfoGetProjectName(info.Name);
        CLI_InfoGetProjectComment(info.Comment);
      }
      char formatted[96];
      FILE_FormatProjectLine(info, formatted);
      line = formatted;
    } else {
      line = ProjectNameList[i];
    }
    const LRESULT at = SendDlgItemMessageA(h, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (at >= 0) SendDlgItemMessageA(h, kList, LB_SETITEMDATA, at, static_cast<LPARAM>(i));
  }
  g_moveWarn = 1;
  if (!opening && SendDlgItemMessageA(h, kList, LB_GETCOUNT, 0, 0) > 0)
    SendDlgItemMessageA(h, kList, LB_SETCURSEL, 0, 0);
  ShowDetails(l);
  MoveListButtons();
}

void MoveListOutput() {
  ProjectList& l = MoveListBox().moveListed;
  ShowDetails(l);
  if (l.selected < 0 || static_cast<size_t>(l.selected) >= ProjectNameList.size()) return;
  FileDialogs.SetFileName(FileAt(static_cast<size_t>(l.selected)).c_str());
  FileDialogs.SetListChoice(l.selected);
  FileDialogs.OutputFolderDialog(MoveListBox().dialog.Hwnd());
  // The folder is listed again: the output may have written into it.
  g_moveWarn = 0;
  Relist(l, l.shownType);
  MoveRefill(false);
}

INT_PTR MoveListProc(HWND h, UINT m, WPARAM w, LPARAM lp) {
  if (m == WM_COMMAND && h == MoveListBox().dialog.Hwnd()) {
    const int id = LOWORD(w), code = HIWORD(w);
    ProjectList& l = MoveListBox().moveListed;
    if (id == kList && code == LBN_SELCHANGE) {
      ShowDetails(l);
      MoveListButtons();
      return TRUE;
    }
    if (id == kList && code == LBN_DBLCLK) {
      MoveListOutput();
      return TRUE;
    }
    if (id == kTypeList && code == CBN_SELCHANGE) {
      const LRESULT at = SendDlgItemMessageA(h, kTypeList, CB_GETCURSEL, 0, 0);
      const int type =
          at < 0 ? l.shownType : static_cast<int>(SendDlgItemMessageA(h, kTypeList, CB_GETITEMDATA, at, 0));
      if (type != l.shownType) {
        Relist(l, type);
        MoveRefill(false);
      }
      return TRUE;
    }
    if (id == kFolderButton && code == BN_CLICKED) {
      const int chosen = FileDialogs.ChangeFolderDialog(h, FILE_VolumeNumber <= -1 ? 1 : 0);
      l.shownType = FDLG_ListFilterIndex;
      SendDlgItemMessageA(h, kTypeList, CB_SETCURSEL, static_cast<WPARAM>(l.shownType - 1), 0);
      if (chosen) MoveRefill(false);
      ShowFolderLabel(l);
      return TRUE;
    }
    if (id == IDCANCEL) {
      MoveListBox().dialog.Close();
      return TRUE;
    }
  }
  return MoveListBox().dialog.DefWndProc(h, m, unsigned(w), long(lp));
}

int MoveListOpen(unsigned, unsigned, long) {
  ProjectList& l = MoveListBox().moveListed;
  FillTypeList(l);
  l.selected = -1;
  MoveRefill(true);
  return 1;
}
int MoveListOk(unsigned, unsigned, long) {
  MoveListOutput();
  return 1;
}
void BindMoveListForm(MoveListForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, MoveListOpen, unsigned(CLIB_EV_CREATE)},
      {&c.moveListOk, MoveListOk, unsigned(CLIB_EV_CLICKED)},
      {&c.moveListClose, CloseList<MoveListBox>, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ----- "SAVEPRINT_LIST" -----
//
// The saved-drawing print of the older shell: the list as above with the
// two kinds as radio buttons; OK or a double click prints the chosen
// drawing, and the list stays for the next.

const char kPrintListFilter[] = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmc;*.kmd;*.kmd2)|*.kmc;*.kmd;*.kmd2|部品ﾌｧｲﾙ(*.kmp)|*.kmp|";
INT_PTR PrintListProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct PrintListForm {
  C_DIALOGBOX dialog{47, PrintListProc, "SAVEPRINT_LIST"};
  C_PUSHBUTTON printListOk{&dialog, 11};
  C_PUSHBUTTON printListClose{&dialog, 21};
  ProjectList printListed{&dialog, false, {}, 1, -1};
};
void BindPrintListForm(PrintListForm& c);
CLIB_FirstUse<PrintListForm, BindPrintListForm> PrintListBox;

void PrintListButtons() {
  HWND h = PrintListBox().dialog.Hwnd();
  EnableWindow(GetDlgItem(h, 11), PrintListBox().printListed.selected >= 0);
  CheckRadioButton(h, 121, 122, PrintListBox().printListed.shownType == 2 ? 122 : 121);
}

void PrintChosen() {
  ProjectList& l = PrintListBox().printListed;
  ShowDetails(l);
  if (l.selected < 0 || static_cast<size_t>(l.selected) >= ProjectNameList.size()) return;
  std::string path = FileAt(static_cast<size_t>(l.selected));
  APP_PrintSavedProject(PrintListBox().dialog.Hwnd(), &path[0]);
}

INT_PTR PrintListProc(HWND h, UINT m, WPARAM w, LPARAM lp) {
  if (m == WM_COMMAND && h == PrintListBox().dialog.Hwnd()) {
    const int id = LOWORD(w), code = HIWORD(w);
    ProjectList& l = PrintListBox().printListed;
    if (id == kList && code == LBN_SELCHANGE) {
      ShowDetails(l);
      PrintListButtons();
      return TRUE;
    }
    if (id == kList && code == LBN_DBLCLK) {
      PrintChosen();
      return TRUE;
    }
    if ((id == 121 || id == 122) && code == BN_CLICKED) {
      const int kind = id == 122 ? 2 : 1;
      if (kind != l.shownType) {
        Relist(l, kind);
        Refill(l);
      }
      PrintListButtons();
      return TRUE;
    }
    if (id == kFolderButton && code == BN_CLICKED) {
      FolderChanged(l, FolderChange::kOpen);
      PrintListButtons();
      return TRUE;
    }
    if (id == IDCANCEL) {
      PrintListBox().dialog.Close();
      return TRUE;
    }
  }
  return PrintListBox().dialog.DefWndProc(h, m, unsigned(w), long(lp));
}

int PrintListOpen(unsigned, unsigned, long) {
  PrintListBox().printListed.selected = -1;
  Refill(PrintListBox().printListed);
  PrintListButtons();
  return 1;
}
int PrintListOk(unsigned, unsigned, long) {
  PrintChosen();
  return 1;
}
void BindPrintListForm(PrintListForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, PrintListOpen, unsigned(CLIB_EV_CREATE)},
      {&c.printListOk, PrintListOk, unsigned(CLIB_EV_CLICKED)},
      {&c.printListClose, CloseList<PrintListBox>, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

int APP_AskProjectName(const char* name, const char* comment, std::string* outName, std::string* outComment) {
  g_nameIn = name ? name : "";
  g_commentIn = comment ? comment : "";
  g_nameTaken = false;
  C_WINDOW* main = APP_LibMainWindow();
  NameBox().dialog.Create(main);
  if (!g_nameTaken) return 0;
  if (outName) *outName = g_nameOut;
  if (outComment) *outComment = g_commentOut;
  return 1;
}

int APP_RunMoveList(const std::string& filter) {
  RunList(MoveListBox().moveListed, filter);
  return 1;
}

int APP_RunSavedPrintList() {
  RunList(PrintListBox().printListed, kPrintListFilter);
  return 1;
}

std::string APP_OpenProjectList() {
  g_openChosen.clear();
  std::string filter = APP_ProjectFilter(false);
  RunList(OpenListBox().openListed, filter);
  return g_openChosen;
}

int APP_DeleteProjects(int) {
  FileDialogs.SetFilter(DeleteFilter().c_str(), 1);
  if (APP_ShellType == 0) {
    RunList(DeleteBox().deleteList, DeleteFilter());
    return 1;
  }
  // The newer shell: the files chosen in the file dialog, asked, deleted
  // there with their companions.
  C_WINDOW* main = APP_LibMainWindow();
  FileDialogs.DeleteProjectDialog(main ? main->Hwnd() : nullptr);
  return 1;
}
