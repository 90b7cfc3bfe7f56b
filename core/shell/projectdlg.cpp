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
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/window.h"
#include "core/database/packed.h"
#include "core/io/filedialog.h"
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

// ----- "PROJECT_NAME" -----

INT_PTR NameProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_name(28, NameProc, "PROJECT_NAME");
INT_PTR NameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_name.DefWndProc(h, m, unsigned(w), long(l)); }
C_PUSHBUTTON g_nameOk(&g_name, 11), g_nameCancel(&g_name, 12);

std::string g_nameIn, g_commentIn;  // what the dialog starts from
std::string g_nameOut, g_commentOut;
bool g_nameTaken = false;

int NameOpen(unsigned, unsigned, long) {
  HWND h = g_name.Hwnd();
  SetDlgItemTextA(h, 101, g_nameIn.c_str());
  SetDlgItemTextA(h, 102, g_commentIn.c_str());
  SetFocus(GetDlgItem(h, 101));
  return 1;
}
int NameOk(unsigned, unsigned, long) {
  HWND h = g_name.Hwnd();
  // The fields hold at most 60 and 100 characters (the buffers' 61 and 101 bytes).
  char name[64] = {};
  sjis::CopyBounded(name, 61, ItemText(h, 101, 60).c_str());
  APP_TrimLeftBlanks(name);
  if (!*name) {
    g_name.ExclamationO("プロジェクト名が入力されていません。", nullptr);
    SetDlgItemTextA(h, 101, "");
    SetFocus(GetDlgItem(h, 101));
    return 1;
  }
  char comment[104] = {};
  sjis::CopyBounded(comment, 101, ItemText(h, 102, 100).c_str());
  g_nameOut = name;
  g_commentOut = comment;
  g_nameTaken = true;
  g_name.Close();
  return 1;
}
int NameCancel(unsigned, unsigned, long) {
  g_name.Close();
  return 1;
}
C_EVENT g_onNameOpen(&g_name, NameOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onNameOk(&g_nameOk, NameOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onNameCancel(&g_nameCancel, NameCancel, unsigned(CLIB_EV_CLICKED));

// ----- deleting project files -----

// The companions that go with a deleted file: same folder, same name.
std::vector<const char*> CompanionsOf(const std::string& ext) {
  if (ext == ".KMD" || ext == ".KMD2" || ext == ".KMT" || ext == ".KMP" || ext == ".KMC") return {".SET", ".PTH", ".BMP"};
  if (ext == ".DXF" || ext == ".OPD") return {".KML"};
  return {};
}

bool ExistsWin(const std::string& path) {
  std::string lf = winpath::LinuxOf(path.c_str());
  struct stat st;
  return !lf.empty() && lstat(lf.c_str(), &st) == 0;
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
C_DIALOGBOX g_delete(46, DeleteProc, "FILEDELETE_LIST");
INT_PTR DeleteProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_delete.DefWndProc(h, m, unsigned(w), long(l)); }
C_PUSHBUTTON g_deleteClose(&g_delete, 11), g_deleteRun(&g_delete, 41);
std::vector<std::string> g_deleteListed;

void FillDeleteList() {
  HWND h = g_delete.Hwnd();
  SendDlgItemMessageA(h, 101, LB_RESETCONTENT, 0, 0);
  for (const std::string& f : g_deleteListed)
    SendDlgItemMessageA(h, 101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
}
int DeleteOpen(unsigned, unsigned, long) {
  FillDeleteList();
  return 1;
}
int DeleteClose(unsigned, unsigned, long) {
  g_delete.Close();
  return 1;
}
int DeleteRun(unsigned, unsigned, long) {
  HWND h = g_delete.Hwnd();
  if (g_delete.QuestionYN("選択されたプロジェクトを削除してよいですか？", 1, nullptr) != IDYES) return 1;
  CLI_CommandInit();
  std::vector<size_t> chosen;
  for (size_t i = 0; i < g_deleteListed.size(); ++i)
    if (SendDlgItemMessageA(h, 101, LB_GETSEL, i, 0) > 0) chosen.push_back(i);
  // From the last chosen line to the first; a file that stays ends the walk.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
    if (!DeleteWithCompanions(&g_delete, g_deleteListed[*it])) break;
  // The list shows what the folder still holds.
  g_deleteListed.erase(std::remove_if(g_deleteListed.begin(), g_deleteListed.end(),
                                      [](const std::string& f) { return !ExistsWin(f); }),
                       g_deleteListed.end());
  FillDeleteList();
  return 1;
}
C_EVENT g_onDeleteOpen(&g_delete, DeleteOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onDeleteClose(&g_deleteClose, DeleteClose, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onDeleteRun(&g_deleteRun, DeleteRun, unsigned(CLIB_EV_CLICKED));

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
C_DIALOGBOX g_openList(45, OpenListProc, "FILEOPEN_LIST");
INT_PTR OpenListProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_openList.DefWndProc(h, m, unsigned(w), long(l)); }
C_PUSHBUTTON g_openListOk(&g_openList, 11), g_openListCancel(&g_openList, 21);
std::vector<std::string> g_openListed;
std::string g_openChosen;

int OpenListOpen(unsigned, unsigned, long) {
  HWND h = g_openList.Hwnd();
  for (const std::string& f : g_openListed)
    SendDlgItemMessageA(h, 101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
  return 1;
}
int OpenListOk(unsigned, unsigned, long) {
  const LRESULT at = SendDlgItemMessageA(g_openList.Hwnd(), 101, LB_GETCURSEL, 0, 0);
  if (at < 0 || static_cast<size_t>(at) >= g_openListed.size()) return 1;  // nothing chosen yet
  g_openChosen = g_openListed[static_cast<size_t>(at)];
  g_openList.Close();
  return 1;
}
int OpenListCancel(unsigned, unsigned, long) {
  g_openList.Close();
  return 1;
}
C_EVENT g_onOpenListOpen(&g_openList, OpenListOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onOpenListOk(&g_openListOk, OpenListOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onOpenListCancel(&g_openListCancel, OpenListCancel, unsigned(CLIB_EV_CLICKED));

}  // namespace

int APP_AskProjectName(const char* name, const char* comment, std::string* outName, std::string* outComment) {
  g_nameIn = name ? name : "";
  g_commentIn = comment ? comment : "";
  g_nameTaken = false;
  C_WINDOW* main = APP_LibMainWindow();
  g_name.Create(main);
  if (!g_nameTaken) return 0;
  if (outName) *outName = g_nameOut;
  if (outComment) *outComment = g_commentOut;
  return 1;
}

std::string APP_OpenProjectList() {
  g_openListed = APP_GatherFiles("プロジェクトを開く");
  g_openChosen.clear();
  if (g_openListed.empty()) return std::string();
  RunModal(g_openList);
  return g_openChosen;
}

int APP_DeleteProjects(int) {
  FileDialogs.SetFilter(DeleteFilter().c_str(), 1);
  if (APP_ShellType == 0) {
    g_deleteListed = APP_GatherFiles("プロジェクトを削除");
    if (!g_deleteListed.empty()) RunModal(g_delete);
    return 1;
  }
  // The newer shell: one file chosen in the file dialog, asked, deleted.
  char path[MAX_PATH] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  C_WINDOW* main = APP_LibMainWindow();
  ofn.hwndOwner = main ? main->Hwnd() : nullptr;
  ofn.lpstrFilter = FileDialogs.GetFilter();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrTitle = "プロジェクトを削除";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&ofn) || !*path) return 1;
  if (!main || main->QuestionYN("選択されたプロジェクトを削除してよいですか？", 1, nullptr) != IDYES) return 1;
  CLI_CommandInit();
  DeleteWithCompanions(main, path);
  return 1;
}
