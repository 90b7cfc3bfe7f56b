// Auto-save and recovery: the timer, the copies and the recovery list, the
// emergency save, the exit's drop of every copy, and the recovery at the
// next start.
#include "core/shell/autosave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/api/shellsvc.h"
#include "core/classlib/mainwnd.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/packed.h"
#include "core/database/projectfile.h"
#include "core/database/windowdata.h"
#include "core/io/print.h"
#include "core/shell/addons.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/oleitems.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "platform/base/sjis.h"
#include "platform/kernel/config.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"

namespace {

std::vector<APP_RecoveryEntry> g_entries;
std::string g_listPath;   // Windows text
int g_listLock = -1;      // held for the run's lifetime on the list's ".LCK"
std::string g_listText;   // the list being written by this round
int g_instanceLock = -1;  // shared by every live run of this user
std::vector<std::string> g_exitDeletes;

std::string Linux(const std::string& win) { return winpath::LinuxOf(win.c_str()); }

bool IsDir(const std::string& linux) {
  struct stat st;
  return !linux.empty() && stat(linux.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CopyField(char* field, size_t size, const std::string& text) { sjis::CopyBounded(field, size, text.c_str()); }

std::string Upper(std::string s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (sjis::IsLead(s[i]) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 32);
  }
  return s;
}

// The path without its extension (from the last "." of the last component).
std::string Stem(const std::string& path) {
  const char* dot = sjis::FindLastChar(path.c_str(), '.');
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  if (!dot || (slash && dot < slash)) return path;
  return path.substr(0, static_cast<size_t>(dot - path.c_str()));
}

void DeleteCopy(const std::string& copy) {
  if (copy.empty()) return;
  std::string stem = Stem(copy);
  for (const std::string& p : {copy, stem + ".SET", stem + ".PTH", stem + ".BMP"}) unlink(Linux(p).c_str());
}

std::string LockPathOf(const std::string& list) { return Stem(list) + ".LCK"; }

// Writes the list: its first line and a line per project.
bool WriteList(const std::string& text) {
  if (g_listPath.empty()) return false;
  kernel::SaveBeside save(g_listPath.c_str());
  if (save.TempPath().empty()) return false;
  FILE* f = std::fopen(Linux(save.TempPath()).c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  return ok && save.Commit();
}

void DeleteList() {
  if (!g_listPath.empty()) unlink(Linux(g_listPath).c_str());
}

// The list's name, made once per run: an empty "KIFxxxx.TMP" made
// exclusively, with its lock companion made and locked the same way.
bool MakeListName() {
  if (!g_listPath.empty()) return true;
  std::string folder = APP_AutoSaveFolder();
  kernel::MakeFolders(Linux(folder));
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[MAX_PATH] = {};
    if (GetTempFileNameA(folder.c_str(), "KIF", 0, name) == 0) return false;
    std::string lock = LockPathOf(name);
    int fd = open(Linux(lock).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (fd >= 0) close(fd);
      // Another run holds the name's lock: leave its list alone.
      continue;
    }
    g_listPath = name;
    g_listLock = fd;
    return true;
  }
  return false;
}

void ReleaseList() {
  DeleteList();
  if (g_listLock >= 0) {
    unlink(Linux(LockPathOf(g_listPath)).c_str());
    close(g_listLock);
  }
  g_listLock = -1;
  g_listPath.clear();
}

std::string EntryLine(const APP_RecoveryEntry& e) { return std::string(e.ProjectPath) + "," + e.CopyPath + "\n"; }

void RewriteList() {
  if (g_entries.empty()) {
    DeleteList();
    return;
  }
  std::string text = std::string(kRecoveryHeader) + "\n";
  for (const APP_RecoveryEntry& e : g_entries)
    if (e.CopyPath[0]) text += EntryLine(e);
  WriteList(text);
}

// A fresh copy name: "KDTxxxx.TMP" made, deleted, and given ".KMC".
std::string NewCopyName() {
  std::string folder = APP_AutoSaveFolder();
  kernel::MakeFolders(Linux(folder));
  char name[MAX_PATH] = {};
  if (GetTempFileNameA(folder.c_str(), "KDT", 0, name) == 0) return "";
  unlink(Linux(name).c_str());
  return PKD_WithExtension(name, ".KMC");
}

// The first window of a project in the window list, 0 when none.
long FirstWindowOf(long fileId) {
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i)
    if (FileWindowList.GetWindowFileId(i) == fileId) return FileWindowList.GetWindowId(i);
  return 0;
}

bool MakeCurrent(long windowId) {
  if (windowId <= 0 || FileWindowList.SetCurWindow(windowId) != 0 || !CurWindow) return false;
  return FileWindowList.SetCurFile(CurWindow->GetFileId()) == 0;
}

C_WINDOW* Boxes() { return APP_LibMainWindow(); }

std::string MainTitle() { return "Tekuma Plugin"; }

void EmergencyMessage() {
  std::string t = MainTitle();
  std::string text = std::string("　　　　　　　　修復不可能なエラーが発生しました。\n\n") +
                     "編集中のﾌﾟﾛｼﾞｪｸﾄを下記ﾃﾞｨﾚｸﾄﾘに保存して" + t + "\nを終了します。\n   " + APP_AutoSaveFolder() +
                     "\n保存したﾌﾟﾛｼﾞｪｸﾄは、次回" + t + "起動時に自動で\n" + "読み込まれます。\n\n" +
                     "注意！！　ｼｽﾃﾑﾘｿｰｽが回復されない恐れがあるため\n" + "　　　　　　　 Windowsを再起動後、\n" +
                     "　　　　　　　 " + t + "を引き続きご使用下さい。";
  if (C_WINDOW* w = Boxes()) w->ExclamationO(text.c_str(), nullptr);
}

// Holds the shared lock of the live runs of this user; true when this run
// is the only one.
bool OnlyLiveRun() {
  char temp[MAX_PATH] = {};
  if (GetTempPathA(sizeof temp, temp) == 0) return false;
  std::string path = Linux(std::string(temp) + "tekuma.run");
  static std::string lockPath;
  if (g_instanceLock >= 0 && lockPath != path) {  // the temporary folder moved
    close(g_instanceLock);
    g_instanceLock = -1;
  }
  if (g_instanceLock < 0) {
    g_instanceLock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (g_instanceLock < 0) return false;
    lockPath = path;
    flock(g_instanceLock, LOCK_SH);
  }
  bool alone = flock(g_instanceLock, LOCK_EX | LOCK_NB) == 0;
  flock(g_instanceLock, LOCK_SH);  // back to shared either way
  return alone;
}

// Step 1: "~KM*" entries of this user's temporary folder, only while no
// other run of this user is alive and only those untouched for an hour (a
// program that uses the library without running the application takes no
// lock, and its entries are fresh); links are removed, not followed.
void ClearLeftoverTemp() {
  if (!OnlyLiveRun()) return;
  char temp[MAX_PATH] = {};
  if (GetTempPathA(sizeof temp, temp) == 0) return;
  std::string folder = Linux(temp);
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (std::strncmp(e->d_name, "~KM", 3) == 0) names.push_back(e->d_name);
  closedir(d);
  for (const std::string& n : names) {
    std::string p = folder + "/" + n;
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || st.st_uid != getuid() || st.st_mtime > time(nullptr) - 3600) continue;
    if (S_ISDIR(st.st_mode))
      ShellControl.RemoveFolderTree(winpath::ToWindows(p).c_str());
    else
      unlink(p.c_str());
  }
}

// Step 2: the auto-save folder must take files; otherwise the temporary folder stands in.
void CheckAutoSaveFolder() {
  std::string folder = APP_AutoSaveFolder();
  kernel::MakeFolders(Linux(folder));
  if (!IsDir(Linux(folder)) || access(Linux(folder).c_str(), W_OK) != 0) {
    char temp[MAX_PATH] = {};
    if (GetTempPathA(sizeof temp, temp) != 0) {
      CustmData.SetAutoSaveDir(temp);
      folder = APP_AutoSaveFolder();
    }
  }
  char test[MAX_PATH] = {};
  if (GetTempFileNameA(folder.c_str(), "~KMD", 0, test) == 0 || access(Linux(test).c_str(), W_OK) != 0) {
    std::string text = std::string("設定されている自動保存用のﾃﾞｨﾚｸﾄﾘには書き込み権がありません。\n") +
                       "ﾃﾞｨﾚｸﾄﾘに書き込み権を与えるか、別のﾃﾞｨﾚｸﾄﾘを「設定/ｶｽﾀﾏｲｽﾞ」で指定してください。\n" +
                       "  設定されているﾃﾞｨﾚｸﾄﾘ名 : " + folder;
    if (C_WINDOW* w = Boxes()) w->InformationO(text.c_str(), "ﾃﾞｨﾚｸﾄﾘ書き込みｴﾗｰ");
    ShellControl.ExecCommand(712, 0, 0);
    return;
  }
  unlink(Linux(test).c_str());
}

// A listed copy is taken only when it is a ".KMC" file of the auto-save folder.
bool AcceptableCopy(const std::string& copy) {
  std::string folder = Upper(APP_AutoSaveFolder()) + "\\";
  std::string up = Upper(copy);
  if (up.compare(0, folder.size(), folder) != 0) return false;
  std::string rest = copy.substr(folder.size());
  if (rest.empty() || sjis::FindLastChar(rest.c_str(), '\\') || rest.find("..") != std::string::npos) return false;
  return PKD_Extension(copy.c_str()) == ".KMC";
}

// Whether a live run holds the list (its lock companion is locked).
bool HeldByLiveRun(const std::string& list) {
  int fd = open(Linux(LockPathOf(list)).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

}  // namespace

// ----- The entries ---------------------------------------------------------------------

std::string APP_AutoSaveFolder() {
  std::string f = CustmData.GetAutoSaveDir();
  while (f.size() > 3 && f.back() == '\\') f.pop_back();
  return f;
}

const std::vector<APP_RecoveryEntry>& APP_RecoveryEntries() { return g_entries; }
std::string APP_RecoveryListPath() { return g_listPath; }

int APP_FindRecoveryEntry(long fileId) {
  for (size_t i = 0; i < g_entries.size(); ++i)
    if (g_entries[i].FileId == static_cast<uint32_t>(fileId)) return static_cast<int>(i);
  return -1;
}

void APP_DropRecoveryEntry(long fileId) {
  int i = APP_FindRecoveryEntry(fileId);
  if (i < 0) return;
  DeleteCopy(g_entries[static_cast<size_t>(i)].CopyPath);
  g_entries.erase(g_entries.begin() + i);
  RewriteList();
}

// ----- Saving --------------------------------------------------------------------------

int APP_SaveAutoCopy(int mode) {
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  int i = APP_FindRecoveryEntry(f->GetFileId());
  if (i < 0) return -1;
  APP_RecoveryEntry& e = g_entries[static_cast<size_t>(i)];
  if (!e.CopyPath[0]) {
    std::string name = NewCopyName();
    if (name.empty()) return -1;
    CopyField(e.CopyPath, sizeof e.CopyPath, name);
  }
  std::string own = f->FileName();
  CopyField(e.ProjectPath, sizeof e.ProjectPath, own.empty() ? "0" : own);
  // The project is written whole (deleted records kept) into a private
  // folder with its setting and path files, and packed from there.
  char folder[MAX_PATH] = {};
  if (PKD_MakeTempFolder(folder, sizeof folder) != 0) return -1;
  std::string project = std::string(folder) + "\\AUTOSAVE.KMD";
  int16_t edited = f->GetEditFlag();
  LONG condense = f->GetCondense();
  f->SetCondense(0);
  bool ok = f->SaveProjectFile(project.c_str()) == CAD_FILE_OK;
  f->SetCondense(condense);
  if (ok) {
    f->SaveSetFile(PKD_WithExtension(project.c_str(), ".SET").c_str());
    f->SavePathFile(PKD_WithExtension(project.c_str(), ".PTH").c_str());
    // The project's document writes the copy, so that its embedded items
    // are in it too.
    ok = APP_SaveCompoundWithItems(APP_FindDocByFile(f->GetFileId()), project.c_str(), e.CopyPath) == 0;
  }
  // The project keeps its edited flag and its own file name.
  f->SetEditFlag(edited);
  f->SetFileName(own.c_str());
  ShellControl.RemoveFolderTree(folder);
  (void)mode;
  if (!ok) return -1;
  g_listText += EntryLine(e);
  return 0;
}

int APP_SaveAll(int mode) {
  int result = 0;
  if (mode == 2 || mode == 8) {
    if (!MakeListName()) return mode == 2 ? -1 : 0;
    if (mode == 2) EmergencyMessage();
    g_listText = std::string(kRecoveryHeader) + "\n";
  }
  int saved = 0;
  long keepWindow = FileWindowList.GetCurWindow();
  if (mode == 8 || mode == 2) {
    std::vector<long> files;
    for (LONG i = 0; i < FileWindowList.CountFile(); ++i) files.push_back(FileWindowList.GetFileId(i));
    const bool progress = mode == 8 && FileWindowList.CountWindow() > 0;
    if (progress) {
      CLI_CreateProgressBar(const_cast<char*>("自動保存しています..."));
      CLI_SetProgressBarUnit(const_cast<char*>("ﾌﾟﾛｼﾞｪｸﾄ"));
      CLI_SetProgressBarRange(static_cast<unsigned long>(files.size()));
    }
    unsigned long index = 0;
    for (long fileId : files) {
      if (progress) CLI_SetProgressBarCount(index++);
      long windowId = FirstWindowOf(fileId);
      // A print's work project is the print's own and goes with it.
      if (windowId > 0 && windowId == PRN_GetWorkWindow()) continue;
      if (mode == 8 && (!windowId || !APP_FindViewByWindow(windowId))) continue;
      if (windowId ? !MakeCurrent(windowId) : FileWindowList.SetCurFile(fileId) != 0) continue;
      if (!CurFile || !CurFile->GetEditFlag()) continue;
      if (APP_FindRecoveryEntry(fileId) < 0) {
        APP_RecoveryEntry e{};
        e.FileId = static_cast<uint32_t>(fileId);
        g_entries.push_back(e);
      }
      int r = APP_SaveAutoCopy(mode);
      if (r == 0) {
        ++saved;
        if (mode == 8) APP_CallAddOnHook("TKMD_CustmAutoSave");
      } else if (mode == 2) {
        result = r;
        break;
      }
    }
    if (progress) CLI_DestroyProgressBar();
  }
  if (mode == 0) {
    // A normal exit: every copy of a project still open goes with its entry.
    while (!g_entries.empty()) APP_DropRecoveryEntry(g_entries.back().FileId);
    ReleaseList();
  }
  if (mode == 2 || mode == 8) {
    if (saved > 0)
      WriteList(g_listText);
    else
      DeleteList();
  }
  if (keepWindow > 0) MakeCurrent(keepWindow);
  return result;
}

void APP_AutoSaveNow() {
  CWnd* main = AfxGetMainWnd();
  if (!main || !IsWindowEnabled(main->m_hWnd) || FileWindowList.CountWindow() <= 0) return;
  APP_SaveAll(8);
}

void APP_AutoSaveTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) || (GetAsyncKeyState(VK_RBUTTON) & 0x8000)) return;
  APP_AutoSaveNow();
}

namespace {
struct TimerHook {
  TimerHook() { CAD_AutoSaveTimerProc = APP_AutoSaveTimerProc; }
} g_timerHook;
}  // namespace

// ----- Recovery ------------------------------------------------------------------------

int APP_ParseRecoveryList(const char* data, size_t size, std::vector<APP_RecoveryLine>& out) {
  out.clear();
  if (!data) return -1;
  std::string text(data, size);
  size_t end = text.find('\n');
  std::string first = text.substr(0, end == std::string::npos ? text.size() : end);
  if (first.size() > 256) first.resize(256);
  if (first.compare(0, sizeof kRecoveryHeader - 1, kRecoveryHeader) != 0) return -1;
  size_t pos = end == std::string::npos ? text.size() : end + 1;
  while (pos < text.size()) {
    size_t next = text.find('\n', pos);
    std::string line = text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    pos = next == std::string::npos ? text.size() : next + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t comma = line.rfind(',');
    if (comma == std::string::npos) continue;
    out.push_back({line.substr(0, comma), line.substr(comma + 1)});
  }
  return 0;
}

int APP_OpenRecovered(const char* projectPath, const char* copyPath) {
  // The list is outside input: only a copy inside the auto-save folder is opened.
  if (!projectPath || !copyPath || !AcceptableCopy(copyPath)) return -1;
  return APP_OpenAutoSavedCopy(projectPath, copyPath) == 1 ? 0 : -1;
}

int APP_RecoverAutoSaved() {
  ClearLeftoverTemp();
  CheckAutoSaveFolder();
  std::string folder = APP_AutoSaveFolder();
  std::string linux = Linux(folder);
  DIR* d = opendir(linux.c_str());
  if (!d) return 0;
  std::vector<std::string> lists;
  while (dirent* e = readdir(d)) {
    std::string n = Upper(e->d_name);
    if (n.size() > 7 && n.compare(0, 3, "KIF") == 0 && n.compare(n.size() - 4, 4, ".TMP") == 0)
      lists.push_back(e->d_name);
  }
  closedir(d);
  int opened = 0;
  for (const std::string& name : lists) {
    std::string path = linux + "/" + name;
    std::string win = folder + "\\" + name;
    if (win == g_listPath || HeldByLiveRun(win)) continue;  // a live run's list
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) continue;
    // The list is read within a bound: it names projects, not data.
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() < (1u << 20)) bytes.append(buf, n);
      std::fclose(f);
    }
    std::vector<APP_RecoveryLine> lines;
    if (APP_ParseRecoveryList(bytes.data(), bytes.size(), lines) != 0) continue;  // not ours: left alone
    std::string question = std::string("前回異常終了したため作業中のプロジェクトがあります。\n") +
                           "それらのプロジェクトを読み込みますか？\n\n" + "注意！！" + "\"いいえ\"" +
                           "を選択した場合は、それらのプロジェクト\n" + "　　　　　をテンポラリから削除します。\n";
    C_WINDOW* w = Boxes();
    bool yes = w && w->QuestionYN(question.c_str(), 1, nullptr) == IDYES;
    bool failed = false;
    for (const APP_RecoveryLine& l : lines) {
      if (!AcceptableCopy(l.copy)) {
        failed = failed || yes;
        continue;
      }
      if (yes) {
        if (APP_OpenRecovered(l.project.c_str(), l.copy.c_str()) == 0)
          ++opened;
        else
          failed = true;
      }
      APP_AddExitDelete(l.copy.c_str());
    }
    unlink(path.c_str());
    unlink(Linux(LockPathOf(win)).c_str());
    if (failed && w) w->ExclamationO("プロジェクトの読み込みに失敗しました", nullptr);
  }
  return opened;
}

// ----- Files deleted at exit -------------------------------------------------------------

void APP_AddExitDelete(const char* path) {
  if (path && *path) g_exitDeletes.push_back(path);
}

void APP_DeleteExitFiles() {
  for (const std::string& p : g_exitDeletes) DeleteCopy(p);
  g_exitDeletes.clear();
}

const std::vector<std::string>& APP_ExitDeletes() { return g_exitDeletes; }

int recovery_fuzz::FuzzOne(const uint8_t* data, size_t size) {
  std::vector<APP_RecoveryLine> lines;
  int r = APP_ParseRecoveryList(reinterpret_cast<const char*>(data), size, lines);
  for (const APP_RecoveryLine& l : lines) {
    if (l.copy.find(',') != std::string::npos) __builtin_trap();  // cut at the last comma
    (void)AcceptableCopy(l.copy);
  }
  return r;
}

// ----- The interface's auto-save calls -----

void CLI_SetAutoSaveCond(int on, int minutes, char* folder) {
  // Auto-save and the emergency trap exclude each other.
  if ((on & 0xFF) != CustmData.GetAutoSave()) {
    if (on == 1) {
      APP_ResetErrorTrap();
    } else if (CWnd* main = AfxGetMainWnd()) {
      APP_SetErrorTrap(main->m_hWnd);
    }
  }
  CustmData.SetAutoSave(static_cast<uint8_t>(on));
  CustmData.SetAutoSaveTimer(minutes);
  if (folder) CustmData.SetAutoSaveDir(folder);
  CustmData.WriteProfileLong("その他", "AutoSave", CustmData.GetAutoSave());
  CustmData.WriteProfileLong("その他", "AutoSaveTime", CustmData.GetAutoSaveTime());
  CustmData.WriteProfileString("その他", "AutoSaveDir", CustmData.GetAutoSaveDir());
}

void CLI_GetAutoSaveCond(int* on, int* minutes, char* folder) {
  if (on) *on = CustmData.GetAutoSave();
  if (minutes) *minutes = CustmData.GetAutoSaveTime();
  if (folder) std::strcpy(folder, CustmData.GetAutoSaveDir());
}

void CLI_AutoSaveNow() { APP_AutoSaveNow(); }
