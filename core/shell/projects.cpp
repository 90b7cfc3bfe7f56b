#include "core/shell/projects.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/api/extobj.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/windows.h"
#include "core/dialogs/layerdlgs.h"
#include "core/classlib/app.h"
#include "core/classlib/file.h"
#include "core/classlib/input.h"
#include "core/classlib/printer.h"
#include "core/classlib/registry.h"
#include "core/classlib/window.h"
#include "core/database/cmdlog.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/packed.h"
#include "core/database/projectfile.h"
#include "core/database/quietproject.h"
#include "core/database/windowdata.h"
#include "core/io/archiver.h"
#include "core/io/filedialog.h"
#include "core/shell/autosave.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/menumask.h"
#include "core/shell/oleitems.h"
#include "core/shell/pluginloader.h"
#include "core/shell/recent.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/viewctl.h"
#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/user/commdlg.h"

namespace {

std::string g_autoSaveCopy;      // modes 2 and 8
LONG g_opened = 0;               // the project the last open read, 0 when it read none
std::string g_givenPath;         // the path as APP_OpenFilePath was given it, before upper-casing
std::string g_recoveredProject;  // mode 2: the recorded path of the copy's project

struct WaitCursor {
  WaitCursor() { Mouse.Wait(); }
  ~WaitCursor() { Mouse.Arrow(); }
};

void Exclamation(const std::string& text) {
  if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text.c_str(), nullptr);
}
void Information(const std::string& text) {
  if (C_WINDOW* w = APP_LibMainWindow()) w->InformationO(text.c_str(), nullptr);
}

bool IsProjectKind(const std::string& ext) {
  return ext == ".KMD" || ext == ".KMT" || ext == ".KMP" || ext == ".KMD2" || ext == ".KMC";
}
bool IsPacked(const std::string& ext) { return ext == ".KMD2" || ext == ".KMC"; }

// A setting file beside a project read that is there but cannot be read:
// the project keeps the standard styles, the person is told so (a save
// would write them over the file without a word), and the file is kept
// beside with ".bad" added. No setting file at all is no fault. `shown` is
// the file the person knows: the setting file, or the packed project.
void SettingFileRefused(const std::string& set, const std::string& shown) {
  const std::string lf = winpath::LinuxOf(set.c_str());
  struct stat st;
  if (lf.empty() || stat(lf.c_str(), &st) != 0) return;
  std::string why = APP_FileSystemProblem(set.c_str());
  if (why.empty()) why = "設定ファイルではないか、壊れています。";
  std::string text = "設定ファイルが読み込めません。\n" + APP_ShownPath(shown.c_str()) + "\n" + why +
                     "\n線種・文字・色・ﾊｯﾁﾝｸﾞは標準のもので開きます。";
  // Beside the file as it is spelt (the opened path may be upper-cased).
  if (S_ISREG(st.st_mode) && shown == set && CopyFileA(set.c_str(), winpath::ToWindows(lf + ".bad").c_str(), FALSE))
    text += "元のファイルは名前の後に.badを付けて残しました。";
  Exclamation(text);
}

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::snprintf(date, sizeof date, "%04d/%02d/%02d", (local.tm_year + 1900) % 10000, (local.tm_mon + 1) % 100,
                local.tm_mday % 100);
  return date;
}

bool Exists(const std::string& windowsPath) {
  std::string lf = winpath::LinuxOf(windowsPath.c_str());
  struct stat st;
  return !lf.empty() && stat(lf.c_str(), &st) == 0;
}

void DeleteQuiet(const std::string& windowsPath) {
  std::string lf = winpath::LinuxOf(windowsPath.c_str());
  if (!lf.empty()) std::remove(lf.c_str());
}

struct Kept {
  CAD_ProjectInfo info;
  std::string fileName;
};

Kept Keep(CAD_FileData* f) {
  Kept k;
  f->GetInfo(&k.info);
  k.fileName = f->FileName();
  return k;
}

void Restore(CAD_FileData* f, const Kept& k) {
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  std::memcpy(info.Name, k.info.Name, sizeof info.Name);
  std::memcpy(info.Date, k.info.Date, sizeof info.Date);
  std::memcpy(info.Comment, k.info.Comment, sizeof info.Comment);
  f->SetInfo(&info);
  f->SetFileName(k.fileName.c_str());
}

void SetDate(CAD_FileData* f, const std::string& date) {
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  std::memset(info.Date, 0, sizeof info.Date);
  sjis::CopyBounded(info.Date, sizeof info.Date, date.c_str());
  f->SetInfo(&info);
}

std::string ProjectName(CAD_FileData* f) {
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  return std::string(info.Name, strnlen(info.Name, sizeof info.Name));
}

// The title: the plan's name, "/" and the project name ("/" and the name for plan 0).
void SetTitleFromPlan(CAD_FileData* f, int16_t planId, bool firstPlan) {
  std::string title = "/" + ProjectName(f);
  CAD_PlanRec plan{};
  for (LONG i = 0; i < f->CountPlan(); ++i) {
    if (f->GetPlan(&plan, i) != 0) continue;
    if (firstPlan || plan.Id == planId) {
      title = std::string(plan.Name, strnlen(plan.Name, sizeof plan.Name)) + title;
      break;
    }
  }
  f->SetTitle(title.c_str());
}

// The view's window made current with its project; 0 without a view window.
LONG ViewWindow() {
  CTkmdView* view = APP_GetView();
  if (!view || view->m_windowId <= 0 || !FileWindowList.FindWindow(view->m_windowId)) return 0;
  return CLI_SetCurProject(static_cast<LONG>(view->m_windowId)) == 0 ? static_cast<LONG>(view->m_windowId) : 0;
}

// The project the drawing view shows, 0 when it shows none.
LONG ViewFileId() {
  CTkmdView* view = APP_GetView();
  CAD_WindowData* w = view && view->m_windowId > 0 ? FileWindowList.FindWindow(view->m_windowId) : nullptr;
  return w ? w->GetFileId() : 0;
}

// A window that shows the project: the drawing view's when it shows it,
// else the first of the list; 0 when none.
LONG WindowOfFile(LONG fileId) {
  CTkmdView* view = APP_GetView();
  if (view && ViewFileId() == fileId) return static_cast<LONG>(view->m_windowId);
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i)
    if (FileWindowList.GetWindowFileId(i) == fileId) return FileWindowList.GetWindowId(i);
  return 0;
}

// Makes the project current, with a window of it when it has one.
void MakeCurrent(LONG fileId) {
  if (LONG window = WindowOfFile(fileId)) CLI_SetCurProject(window);
  FileWindowList.SetCurFile(fileId);
}

// Closes every window of a project, from the end of the list, and the
// project with them, without a question. The drawing view stays: it only
// lets go of its window (and shows nothing until another project comes).
void CloseProjectWindows(LONG fileId) {
  CAD_FileData* f = FileWindowList.FindFile(fileId);
  if (!f) return;
  std::string name = f->FileName();
  CTkmdView* view = APP_GetView();
  for (LONG i = FileWindowList.CountWindow() - 1; i >= 0; --i) {
    if (i >= FileWindowList.CountWindow() || FileWindowList.GetWindowFileId(i) != fileId) continue;
    LONG other = FileWindowList.GetWindowId(i);
    if (view && view->m_windowId == other) {
      // The plug-ins hear of the close while the window and its project exist.
      CLI_SetCurProject(other);
      APP_CallCustmHook("TKMD_CustmClose");
      ViewControl.OnDestroy(view);
      if (view->m_hWnd) view->Invalidate(TRUE);
      continue;
    }
    CLI_CloseWindow(other);
    // A window no view shows has no frame to close: its record goes here.
    if (FileWindowList.FindWindow(other) && !APP_FindViewByWindow(other)) FileWindowList.DeleteWindow(other);
  }
  if (FileWindowList.FindFile(fileId) && FileWindowList.CountFileWindow(fileId) == 0) {
    if (CTkmdDoc* d = APP_FindDocByFile(fileId)) {
      // The document stands for no project now: the project's items go too.
      d->m_fileId = 0;
      APP_DropDocumentItems(d);
    }
    APP_DropRecoveryEntry(fileId);
    FileWindowList.DeleteFile(fileId);
  }
  if (!name.empty()) PKD_DeleteTempKMD2(name.c_str());
  FileWindowList.SetCurFile(0);
  FileWindowList.SetCurWindow(0);
}

// Before another project takes the drawing view's place, the one it shows
// is asked about: false when the user cancelled or its save failed.
bool MayReplace(LONG fileId) {
  if (fileId <= 0 || !APP_IsProjectModified(fileId)) return true;
  CTkmdDoc* doc = APP_FindDocByFile(fileId);
  if (doc && doc->IsEmbeddedDoc()) return true;
  const int answer = APP_AskSaveProject(fileId);
  if (answer == IDCANCEL) return false;
  return answer != IDYES || APP_SaveOneProject(fileId) == 0;
}

// The reason a project file cannot be read, as the file system tells it.
std::string ReadProblem(const char* path, const std::string& detail) {
  const std::string system = APP_FileSystemProblem(path);
  if (!system.empty()) return system;
  // The readers note what they found in the developer's words (English, and
  // what their tests check); the person is told its kind in Japanese. A
  // failure that is not the file's fault does not call the file damaged.
  // Only the note's own words: a file or member name it quotes is no verdict.
  const std::string note = detail.substr(0, detail.find_first_of(":\"("));
  auto says = [&note](std::initializer_list<const char*> words) {
    for (const char* w : words)
      if (note.find(w) != std::string::npos) return true;
    return false;
  };
  if (says({"memory"})) return "メモリが足りません。";
  if (says({"temporary", "cannot be written", "cannot be created", "is too long", "no buffer"}))
    return "作業用の一時ファイルを作れません。";
  if (says({"cannot be read", "cannot be opened", "cannot be closed", "cannot be had"}))
    return "ファイルの読み込み中にエラーが起きました。";
  std::string why = "プロジェクトファイルではないか、壊れています。";
  if (says({"cut short", "past the end", "ends early"})) why += "\n(ファイルが途中で切れています)";
  return why;
}

// Writes the companions of a written project file: ".SET", ".PTH" beside
// it (or "Parts.Set" for parts) and the thumbnail beside the real file.
// 0, or -1 after the message of the failure.
int WriteCompanions(CAD_FileData* f, const std::string& written, const std::string& real, int mode) {
  std::string ext = PKD_Extension(written.c_str());
  if (ext == ".KMP") {
    char parts[MAX_PATH];
    QPR_PartsSettingPath(parts, sizeof parts, true);
    f->SaveSetFile(parts);
  } else {
    f->SaveSetFile(PKD_WithExtension(written.c_str(), ".SET").c_str());
    // The path file answers -1 also when it has no line to write: no failure.
    f->SavePathFile(PKD_WithExtension(written.c_str(), ".PTH").c_str());
  }
  if (mode != 2 && mode != 8 && QPR_GetSaveProjectBitmap()) {
    if (CAD_SaveThumbnail(PKD_WithExtension(real.c_str(), ".BMP").c_str()) != 0) {
      Exclamation("プロジェクト(ﾋﾞｯﾄﾏｯﾌﾟ)が保存できません。");
      return -1;
    }
  }
  return 0;
}

void CompoundFailed(const std::string& packed) {
  Exclamation(
      std::string("ﾃﾞｰﾀを保存することができません。ﾃﾞｨｽｸがいっぱいか、または書き込み禁止に設定されています。\n") +
      "継の操作を行ってください：\n" + "* ﾒﾓﾘの空き容量を増やしてください。\n" +
      "* "
      "保存先のﾃﾞｨｽｸに十分な空き容量があること、書き込み禁止に設定されていないこと、またﾃﾞｨｽｸが壊れていないことを確認し"
      "てください。\n" +
      "(" + packed + ")");
}

// The compound file of a ".KMC" written by the view's document from the
// unpacked copy; without a drawing view, by the packer directly.
bool WriteCompound(const std::string& copy, const std::string& target) {
  // The document of the project being saved holds its embedded items.
  CTkmdDoc* doc = APP_GetViewDocument();
  if (CurFile && (!doc || doc->m_fileId != CurFile->GetFileId())) doc = APP_FindDocByFile(CurFile->GetFileId());
  if (!doc || doc->IsEmbeddedDoc()) return PKD_SaveKMC(copy.c_str(), target.c_str()) == 0;
  doc->SetProjectPath(copy.c_str());
  return doc->OnSaveDocument(target.c_str()) == TRUE;
}

// A temporary project file for a packed target: its unpacked copy, else a
// fresh name whose files are deleted after the save (fresh set).
std::string PackedCopy(const std::string& target, bool* fresh) {
  *fresh = false;
  char copy[MAX_PATH] = {};
  if (PKD_GetTempKMD(target.c_str(), copy, sizeof copy) == 0 && *copy) return copy;
  char temp[MAX_PATH] = {};
  if (!CLI_GetTempFileName(temp)) return std::string();
  DeleteQuiet(temp);
  *fresh = true;
  return PKD_WithExtension(temp, ".KMD");
}

void DropFresh(const std::string& copy) {
  for (const char* e : {".KMD", ".SET", ".PTH"}) DeleteQuiet(PKD_WithExtension(copy.c_str(), e));
}

}  // namespace

std::string APP_ProjectFilter(bool save) { return save ? FileDialogs.SaveFilterText() : FileDialogs.OpenFilterText(); }

namespace {

// The newer shell's project dialog with its preview panel, starting in the
// folder given (the dialogs' own folder again when cancelled); the chosen
// path, or "".
std::string RunProjectDialog(bool save, const char* startFolder) {
  if (save)
    FileDialogs.SetSaveFilter();
  else
    FileDialogs.SetOpenFilter();
  const std::string keptFolder = FileDialogs.GetInitialFolder();
  if (startFolder && *startFolder) FileDialogs.SetInitialFolder(startFolder);
  C_WINDOW* main = APP_LibMainWindow();
  HWND owner = main ? main->Hwnd() : nullptr;
  const int ok = save ? FileDialogs.SaveProjectAsDialog(owner) : FileDialogs.OpenProjectDialog(owner);
  if (!ok) {
    FileDialogs.SetInitialFolder(keptFolder.c_str());
    return std::string();
  }
  return FileDialogs.GetFileName();
}

// The plain file dialog over the filter ("|"-separated); the chosen path, or "".
std::string RunFileDialog(bool save, const char* startFolder) {
  if (APP_ShellType == 1) return RunProjectDialog(save, startFolder);
  if (save && APP_ShellType == 0) {
    FileDialogs.SetSaveFilter();
    if (startFolder && *startFolder) FileDialogs.SetInitialFolder(startFolder);
    C_WINDOW* main = APP_LibMainWindow();
    return FileDialogs.SaveAsDialog(main ? main->Hwnd() : nullptr) ? std::string(FileDialogs.GetFileName())
                                                                   : std::string();
  }
  std::string filter = APP_ProjectFilter(save);
  for (char& c : filter)
    if (c == '|') c = '\0';
  char buf[260] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(save ? FileDialogs.SaveFilterIndex : FileDialogs.LoadFilterIndex);
  ofn.lpstrFile = buf;
  ofn.nMaxFile = sizeof buf;
  ofn.lpstrInitialDir = startFolder && *startFolder ? startFolder : nullptr;
  ofn.Flags = save ? OFN_HIDEREADONLY : (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  if (!ok || !*buf) return std::string();
  if (save)
    FileDialogs.SaveFilterIndex = static_cast<LONG>(ofn.nFilterIndex);
  else
    FileDialogs.LoadFilterIndex = static_cast<LONG>(ofn.nFilterIndex);
  return buf;
}

}  // namespace

std::string APP_AskProjectPath() { return RunFileDialog(true, FileDialogs.GetInitialFolder()); }

// ---- Open --------------------------------------------------------------------------

int APP_OpenProject(int mode) {
  g_opened = 0;
  // 1, 2.
  std::string path;
  if (mode == 2 || mode == 5 || mode == 8) {
    path = FileDialogs.GetFileName();
  } else if (APP_ShellType == 0) {
    // The older shell: the plain dialog picks the folder, the list the file.
    FileDialogs.SetOpenFilter();
    path = APP_OpenProjectList();
    if (path.empty()) return 0;
    FileDialogs.SetFileName(path.c_str());
  } else {
    path = RunFileDialog(false, FileDialogs.GetInitialFolder());
    if (path.empty()) return 0;
    // 2. A file of the archive type goes to the extraction program.
    if (FDLG_ArchiveTypeChosen) {
      ARC_RunLoadArchiver(path.c_str());
      return 1;
    }
    FileDialogs.SetFileName(path.c_str());
  }
  if (path.empty()) return 0;
  std::string ext = PKD_Extension(path.c_str());
  if (ext == ".TMP") return 0;
  // 3. The same file open twice would be two projects writing one file.
  if (ext == ".KMD" || ext == ".KMP" || ext == ".KMD2" || ext == ".KMC") {
    for (LONG i = 0; i < FileWindowList.CountWindow(); ++i) {
      CAD_FileData* f = FileWindowList.FindFile(FileWindowList.GetWindowFileId(i));
      if (f && *f->FileName() && winpath::EqualNoCase(f->FileName(), path.c_str())) {
        // The desktop shows a project in its one drawing view, where
        // プラス１ is greyed: the box names the file instead of sending a
        // person to a command that is not there.
        if (APP_DesktopApplication) {
          const bool given = !g_givenPath.empty() && winpath::EqualNoCase(g_givenPath.c_str(), path.c_str());
          Exclamation(std::string("プロジェクトがすでに開かれています。\n") +
                      APP_ShownPath(given ? g_givenPath.c_str() : path.c_str()));
        } else {
          Exclamation(
              "プロジェクトがすでに開かれています。\n 同一プロジェクトを複数画面で操作する場合は、\n "
              "プラス１機能を使用して下さい。");
        }
        return 1;
      }
    }
  }
  // The drawing view shows one project: the one it shows now makes room for
  // the opened one (asked about first when modified). A recovered or
  // auto-saved copy is opened beside the others instead.
  const LONG replaced = mode != 2 && mode != 8 ? ViewFileId() : 0;
  if (!MayReplace(replaced)) return 0;
  // 4.
  LONG fileId = FileWindowList.InsertFile();
  LONG windowId = fileId > 0 ? FileWindowList.InsertWindow(fileId) : 0;
  if (windowId <= 0 || FileWindowList.SetCurFile(fileId) != 0 || !CurFile) {
    if (fileId > 0) FileWindowList.DeleteFile(fileId);
    return 0;
  }
  CAD_FileData* f = CurFile;
  CTkmdView* view = APP_GetView();
  CTkmdDoc* doc = view ? view->GetDocument() : nullptr;
  std::string read = path;
  bool ok = false;
  bool pluginType = !IsProjectKind(ext);
  // A compound file unpacked without a document: its embedded items are
  // taken by the document made for it below.
  bool itemsLeftInFile = false;
  // The view document's items while it reads a compound file.
  std::unique_ptr<APP_DetachedItems> oldItems;
  std::string keptProjectPath;
  {
    WaitCursor wait;
    // 5.
    if (ext == ".KMD" || ext == ".KMT" || ext == ".KMP") {
      ok = f->LoadProjectFile(path.c_str(), 1) == 0;
      if (!ok) Exclamation(APP_CannotReadText(path.c_str(), CAD_FileProblem()));
    } else if (ext == ".KMD2" || ext == ".KMC") {
      char unpacked[MAX_PATH] = {};
      std::string packedWhy;  // why a compound file read apart failed
      bool expanded;
      if (ext == ".KMD2") {
        expanded = PKD_ExpandKMD2(path.c_str(), unpacked, 1, sizeof unpacked) == 0;
      } else if (doc) {
        // The drawing view's document opens the compound file, which unpacks
        // it and reads its items. The items of the project it shows stay out
        // of it meanwhile: a file that fails on the way gets them back, one
        // that reads lets them go.
        oldItems.reset(new APP_DetachedItems(doc));
        keptProjectPath = doc->GetProjectPath();
        LONG keptFile = doc->m_fileId;
        doc->m_fileId = fileId;
        f->SetFileName(path.c_str());
        expanded = doc->OnOpenDocument(path.c_str()) == TRUE;
        if (expanded)
          sjis::CopyBounded(unpacked, sizeof unpacked, doc->GetProjectPath());
        else
          packedWhy = doc->m_archiveFailed ? PKD_Problem() : std::string("not a compound file");
        doc->m_fileId = keptFile;
      } else {
        expanded = PKD_ExpandKMC(path.c_str(), unpacked, 1, sizeof unpacked) == 0;
        itemsLeftInFile = expanded;
      }
      if (expanded) {
        read = unpacked;
        ok = f->LoadProjectFile(unpacked, 1) == 0;
        if (!ok) {
          Exclamation(APP_CannotReadText(path.c_str(), CAD_FileProblem()));
          PKD_DeleteTempKMD2(path.c_str());
        }
      } else {
        // A packed file that cannot be unpacked is said too, not passed over.
        Exclamation(APP_CannotReadText(path.c_str(), ext == ".KMD2" ? PKD_Problem() : packedWhy));
      }
      ext = ".KMD";
    } else if (CAD_FileReader reader = FileDialogs.FindReader(ext.c_str())) {
      CAD_RegisterElementTypes();
      if (FileWindowList.SetCurWindow(windowId) == 0) {
        CurWindow->UpdatePlanLayers(1);
        CurWindow->UpdateLayers(1);
      }
      FileDialogs.SetFileName(path.c_str());
      std::string arg = path;
      ok = reader(&arg[0], fileId, windowId, 0) == 0;
      FileWindowList.SetCurFile(fileId);
    } else if (!FileDialogs.QuietOpen) {
      Exclamation("処理できないﾌｧｲﾙの種類です。");
    }
  }
  // 7. A failed open leaves no empty project behind, and the shown project
  // its items.
  if (!ok) {
    if (oldItems) {
      oldItems->PutBack();
      doc->SetProjectPath(keptProjectPath.c_str());
    }
    FileWindowList.DeleteWindow(windowId);
    FileWindowList.DeleteFile(fileId);
    return 0;
  }
  f = FileWindowList.FindFile(fileId);
  // 6.
  if (mode == 2) {
    f->SetFileName(g_recoveredProject == "0" ? "" : g_recoveredProject.c_str());
    f->SetEditFlag(1);
  }
  // 8.
  if (!view) {
    doc = APP_NewDocumentFor(fileId, windowId);
    if (doc && itemsLeftInFile) APP_LoadItemsOfFile(doc, path.c_str());
    for (CView* v : doc ? doc->Views() : std::vector<CView*>())
      if ((view = dynamic_cast<CTkmdView*>(v))) break;
  }
  if (view && doc) {
    if (replaced > 0 && doc->m_fileId == replaced && !IsPacked(PKD_Extension(path.c_str()))) APP_DropDocumentItems(doc);
    doc->m_fileId = fileId;
    view->m_windowId = windowId;
    doc->SetTitle(ProjectName(f).c_str());
    if (mode == 2) {
      // A recovered copy is saved to its project's own file, not to the copy.
      doc->SetPathName(f->FileName());
      doc->SetModifiedFlag(TRUE);
    } else {
      doc->SetPathName(ext == ".KMD" || ext == ".KMP" ? path.c_str() : "");
    }
  }
  if (FileWindowList.SetCurWindow(windowId) == 0) {
    CurWindow->UpdatePlanLayers(1);
    CurWindow->UpdateLayers(1);
    if (view && view->m_hWnd) {
      RECT r;
      GetClientRect(view->m_hWnd, &r);
      CurWindow->SetDrawSize(r.right - r.left, r.bottom - r.top);
    }
  }
  // The project the view gave up goes now that the new one is shown.
  if (replaced > 0 && replaced != fileId && FileWindowList.FindFile(replaced)) {
    CloseProjectWindows(replaced);
    FileWindowList.SetCurFile(fileId);
    FileWindowList.SetCurWindow(windowId);
  }
  // 9.
  if (ext == ".KMD" || ext == ".KMT") {
    const std::string set = PKD_WithExtension(read.c_str(), ".SET");
    if (f->LoadSetFile(set.c_str()) != 0) SettingFileRefused(set, read == path ? set : path);
    f->LoadPathFile(PKD_WithExtension(read.c_str(), ".PTH").c_str());
  } else if (ext == ".KMP") {
    char parts[MAX_PATH];
    QPR_PartsSettingPath(parts, sizeof parts);
    f->LoadSetFile(parts);
  }
  // 10.
  if (mode != 2) {
    f->SetEditFlag(0);
    if (ext == ".KMD" || ext == ".KMP")
      f->SetFileName(path.c_str());
    else
      f->SetFileName("");
  }
  // 11.
  CAD_RegisterElementTypes();
  SetTitleFromPlan(f, 0, true);
  FileWindowList.SetCurFile(fileId);
  FileWindowList.SetCurWindow(windowId);
  LONG plan = f->GetInfoCurPlan();
  CLI_SetCurPlan(static_cast<short>(plan >= 1 ? plan : 0));
  if (view && view == APP_GetView()) CLI_SetCurProject(0);
  APP_CheckDiskSpace(1);
  CLI_SetCurObject(0);
  if (mode != 2) f->SetEditFlag(0);
  // 12.
  APP_CallCustmHook("TKMD_CustmLoad");
  // 13.
  APP_ReopenLayerBox();
  // 14.
  if (pluginType)
    APP_AddRecentFile(0, path.c_str(), "");
  else
    APP_AddRecentFile(0, *f->FileName() ? f->FileName() : path.c_str(), ProjectName(f).c_str());
  // A foreign drawing shows whole once it is in, as 全体表示 shows it.
  if (pluginType && view && view->m_hWnd && FileWindowList.SetCurWindow(windowId) == 0) {
    RECT r;
    GetClientRect(view->m_hWnd, &r);
    CurWindow->SetDrawSize(r.right - r.left, r.bottom - r.top);
    CurWindow->ZoomData();
  }
  if (view && view->m_hWnd) view->Invalidate(TRUE);
  g_opened = fileId;
  return 1;
}

int APP_OpenFilePath(const char* path) {
  if (!path || !*path) return -1;
  // Messages name the file as it was given, not upper-cased.
  g_givenPath = path;
  struct Forget {
    ~Forget() { g_givenPath.clear(); }
  } forget;
  std::string up = path;
  sjis::ToUpper(&up[0]);
  FileDialogs.SetFileName(up.c_str());
  int r = APP_OpenProject(5);
  // The already-open message ends the open with 1 and opens nothing.
  if (r != 1 || g_opened <= 0 || !FileWindowList.FindFile(g_opened)) return -1;
  APP_UpdateMenuMask(1);
  return 0;
}

int APP_OpenAutoSavedCopy(const char* projectPath, const char* copyPath) {
  g_recoveredProject = projectPath ? projectPath : "0";
  FileDialogs.SetFileName(copyPath ? copyPath : "");
  const int opened = APP_OpenProject(2);
  g_recoveredProject.clear();
  return opened;
}

void APP_SetAutoSaveCopy(const char* copyPath) { g_autoSaveCopy = copyPath ? copyPath : ""; }

// ---- Save --------------------------------------------------------------------------

int APP_SaveProject(int mode) {
  // 1.
  if (mode != 8 && !ViewWindow()) {
    Exclamation("保存できません。");
    return -1;
  }
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  int keptEdit = f->GetEditFlag();
  // 2.
  std::string realName = f->FileName();
  if (mode == 2 || mode == 8) {
    if (g_autoSaveCopy.empty()) return -1;
    f->SetFileName(g_autoSaveCopy.c_str());
  }
  std::string target = f->FileName();
  // 4.
  if (target.empty()) return APP_SaveProjectAs(mode);
  // 5. Objects whose files are missing: the user may stop here.
  if (mode != 2 && mode != 8 && !API_CheckExternalFiles(1)) return -1;
  // 3.
  std::string ext = PKD_Extension(target.c_str());
  std::string write = target;
  bool fresh = false;
  if (IsPacked(ext)) {
    write = PackedCopy(target, &fresh);
    if (write.empty()) {
      f->SetFileName(realName.c_str());
      return -1;
    }
  }
  // 6.
  CAD_ProjectInfo before;
  f->GetInfo(&before);
  std::string keptDate(before.Date, strnlen(before.Date, sizeof before.Date));
  SetDate(f, Today());
  if (mode != 2 && mode != 8) APP_CallCustmHook("TKMD_CustmSave");
  WaitCursor wait;
  // 7.
  f->SetCondense(mode == 2 || mode == 8 ? 0 : 1);
  int result = 0;
  if (f->SaveProjectFile(write.c_str()) != 0) {
    Exclamation("プロジェクト(データ)が保存できません。");
    result = -1;
  } else if (WriteCompanions(f, write, target, mode) != 0) {
    result = -1;
  }
  if (result != 0) {
    SetDate(f, keptDate);
    if (mode == 2 || mode == 8) f->SetFileName(realName.c_str());
    if (fresh) DropFresh(write);
    return result;
  }
  // 9.
  bool packedOk = true;
  if (ext == ".KMD2") packedOk = PKD_CompressKMD2(write.c_str(), target.c_str()) == 0;
  if (ext == ".KMC") packedOk = WriteCompound(write, target);
  if (fresh) DropFresh(write);
  if (mode == 2 || mode == 8) {
    f->SetFileName(realName.c_str());
    f->SetEditFlag(keptEdit);
  } else {
    f->SetEditFlag(0);
    if (CTkmdDoc* doc = APP_FindDocByFile(f->GetFileId())) doc->SetModifiedFlag(FALSE);
  }
  // 10.
  if (!packedOk) {
    CompoundFailed(target);
    f->SetEditFlag(1);
    return -1;
  }
  if (mode == 103) Information("保存が終了しました。");
  return 0;
}

int APP_SaveProjectAs(int mode) {
  // 1.
  if (!ViewWindow()) {
    Exclamation("保存できません。");
    return -1;
  }
  CAD_FileData* f = CurFile;
  std::string folder = f->FileName();
  const char* slash = sjis::FindLastChar(folder.c_str(), '\\');
  folder = slash ? folder.substr(0, static_cast<size_t>(slash - folder.c_str())) : std::string();
  // 2. The save dialog starts from the project's own file name.
  FileDialogs.SetFileName(f->FileName());
  std::string target = RunFileDialog(true, folder.c_str());
  if (target.empty()) return -1;
  FileDialogs.SetFileName(target.c_str());
  // 3.
  bool existed = Exists(target);
  if (existed) {
    C_WINDOW* w = APP_LibMainWindow();
    if (!w || w->QuestionYN("ファイルがすでに存在します。上書きしてよいですか？", 1, nullptr) != IDYES) return -1;
  }
  // 4.
  Kept kept = Keep(f);
  std::string ext = PKD_Extension(target.c_str());
  LONG windowId = CLI_GetCurWindow();
  if (!API_CheckExternalFiles(1)) return -1;
  // 5. A project saved before takes a new name and comment for its new file.
  bool renamed = false;
  if (!kept.fileName.empty() && IsProjectKind(ext)) {
    std::string name, comment;
    std::string oldComment(kept.info.Comment, strnlen(kept.info.Comment, sizeof kept.info.Comment));
    if (APP_AskProjectName(ProjectName(f).c_str(), oldComment.c_str(), &name, &comment)) {
      CLI_SetCurProject(windowId);
      CAD_ProjectInfo info;
      f->GetInfo(&info);
      std::memset(info.Name, 0, sizeof info.Name);
      std::memset(info.Comment, 0, sizeof info.Comment);
      sjis::CopyBounded(info.Name, sizeof info.Name, name.c_str());
      sjis::CopyBounded(info.Comment, sizeof info.Comment, comment.c_str());
      f->SetInfo(&info);
      renamed = true;
    }
  }
  // 6.
  bool fresh = false;
  std::string write = target;
  if (IsPacked(ext)) {
    write = PackedCopy(target, &fresh);
    if (write.empty()) return -1;
  }
  APP_CallCustmHook("TKMD_CustmSave");
  WaitCursor wait;
  // 7.
  int result = 0;
  if (IsProjectKind(ext)) {
    f->SetFileName(target.c_str());
    SetDate(f, Today());
    f->SetCondense(1);
    if (f->SaveProjectFile(write.c_str()) != 0) {
      Exclamation("プロジェクト(データ)が保存できません。");
      result = -1;
    } else if (WriteCompanions(f, write, target, mode) != 0) {
      result = -1;
    }
    // A failed save to a new name leaves none of the files it made.
    if (result != 0 && !existed && !IsPacked(ext)) {
      for (const char* e : {".SET", ".PTH", ".BMP"}) DeleteQuiet(PKD_WithExtension(target.c_str(), e));
      DeleteQuiet(target);
    }
  } else if (CAD_FileWriter writer = FileDialogs.FindWriter(ext.c_str())) {
    std::string arg = target;
    result = writer(&arg[0], 0) == 0 ? 0 : -1;
    FileWindowList.SetCurFile(f->GetFileId());
  } else {
    Exclamation("処理できないファイルの種類です。");
    result = -1;
  }
  // 8.
  if (result == 0 && IsPacked(ext)) {
    bool packedOk =
        ext == ".KMD2" ? PKD_CompressKMD2(write.c_str(), target.c_str()) == 0 : WriteCompound(write, target);
    if (!packedOk) {
      CompoundFailed(target);
      result = -1;
    }
  }
  if (fresh) DropFresh(write);
  if (result != 0) {
    Restore(f, kept);
    return result;
  }
  if (renamed) {
    CAD_WindowData* w = FileWindowList.FindWindow(windowId);
    SetTitleFromPlan(f, w ? w->GetCurPlan() : 0, false);
  }
  if (IsProjectKind(ext)) {
    f->SetEditFlag(0);
    if (CTkmdDoc* doc = APP_FindDocByFile(f->GetFileId())) {
      doc->SetModifiedFlag(FALSE);
      doc->SetPathName(target.c_str());
    }
  }
  if (mode == 103 || mode == 104) Information("保存が終了しました。");
  APP_AddRecentFile(0, target.c_str(), IsProjectKind(ext) ? ProjectName(f).c_str() : "");
  // 9.
  if (FDLG_ArchiveOutput) ARC_RunSaveArchiver(target.c_str());
  return 0;
}

// The layer box comes back with the next project when it was open as the last
// one closed.
void APP_ReopenLayerBox() {
  LONG visible = 0;
  if (Registry.Create(const_cast<char*>("Setting")) == 0) {
    Registry.GetLong("LBoxVisible", &visible);
    Registry.Close();
  }
  if (visible != 0 && !DLG_LayerBoxOpen()) DLG_ToggleLayerBox();
}

// ---- Close ---------------------------------------------------------------------------

int APP_CloseProject(int mode) {
  // 1.
  CTkmdView* view = APP_GetView();
  if (!view || view->m_windowId <= 0 || !FileWindowList.FindWindow(view->m_windowId)) return -1;
  LONG windowId = static_cast<LONG>(view->m_windowId);
  // 2.
  if (Registry.Create(const_cast<char*>("Setting")) == 0) {
    Registry.SetLong("LBoxVisible", ShellControl.IsMenuChecked(903) ? 1 : 0);
    Registry.Close();
  }
  // 3.
  if (CLI_SetCurProject(windowId) != 0 || !CurFile) return -1;
  CAD_FileData* f = CurFile;
  LONG fileId = f->GetFileId();
  CTkmdDoc* doc = view->GetDocument();
  if (APP_IsProjectModified(fileId)) {
    const int answer = APP_AskSaveProject(fileId);
    // 4.
    if (answer == IDCANCEL) return -1;
    if (answer == IDYES && !(doc && doc->IsEmbeddedDoc())) {
      CLI_SetCurProject(windowId);
      int r = APP_SaveProject(mode);
      if (r != 0) return r;
    }
  }
  // 5. The view's window, then the project's other windows from the end of the list.
  CloseProjectWindows(fileId);
  // On the desktop the frames beside the drawing view are hidden: a project
  // waiting in one (recovered after an abnormal end) comes into the view,
  // or a person would meet it only in the exit's question.
  if (APP_DesktopApplication) APP_ShowHiddenProjectInView();
  // 6. A project that was closed is a close done, whether it was saved or not.
  return 0;
}

// ---- New project, questions and the end of the application ------------------------

bool APP_IsProjectModified(LONG fileId) {
  CAD_FileData* f = FileWindowList.FindFile(fileId);
  if (!f) return false;
  CTkmdDoc* doc = APP_FindDocByFile(fileId);
  return f->GetEditFlag() || (doc && doc->IsModified());
}

int APP_AskSaveProject(LONG fileId) {
  if (!APP_IsProjectModified(fileId)) return IDNO;
  CAD_FileData* f = FileWindowList.FindFile(fileId);
  CTkmdDoc* doc = APP_FindDocByFile(fileId);
  MakeCurrent(fileId);
  const int hook = APP_CallCustmHook("TKMD_CustmQueryClose");
  MakeCurrent(fileId);
  if (hook >= 1) return hook;
  // The window title names the project; a project without one goes by its name.
  std::string title = f->GetTitle();
  if (title.empty() || title == "/") title = ProjectName(f);
  if (title.empty()) title = "noname";
  char text[512];
  if (doc && doc->IsEmbeddedDoc())
    std::snprintf(text, sizeof text, "%s が変更されています。\n 更新して %s に戻りますか？", title.c_str(),
                  doc->GetHostName());
  else
    std::snprintf(text, sizeof text, "%s が変更されています。\n 保存しますか？", title.c_str());
  C_WINDOW* w = APP_LibMainWindow();
  return w ? w->QuestionYNC(text, 1, nullptr) : IDCANCEL;
}

int APP_SaveOneProject(LONG fileId) {
  if (fileId > 0 && ViewFileId() == fileId) return APP_SaveProject(0);
  CAD_FileData* f = FileWindowList.FindFile(fileId);
  if (!f) return -1;
  std::string name = f->FileName();
  if (name.empty()) {
    FileDialogs.SetFileName("");
    name = APP_AskProjectPath();
    if (name.empty()) return -1;
  }
  MakeCurrent(fileId);
  if (QPR_SaveProject(name.c_str()) != 0) {
    Exclamation("プロジェクト(データ)が保存できません。");
    return -1;
  }
  f->SetFileName(name.c_str());
  f->SetEditFlag(0);
  if (CTkmdDoc* doc = APP_FindDocByFile(fileId)) {
    doc->SetModifiedFlag(FALSE);
    doc->SetPathName(name.c_str());
    doc->SetTitle(ProjectName(f).c_str());
  }
  APP_AddRecentFile(0, name.c_str(), ProjectName(f).c_str());
  return 0;
}

int APP_QuerySaveAll() {
  // The drawing view's project first, then the others in list order.
  std::vector<LONG> files;
  if (LONG shown = ViewFileId()) files.push_back(shown);
  for (LONG i = 0; i < FileWindowList.CountFile(); ++i)
    if (std::find(files.begin(), files.end(), FileWindowList.GetFileId(i)) == files.end())
      files.push_back(FileWindowList.GetFileId(i));
  for (LONG fileId : files) {
    if (!FileWindowList.FindFile(fileId) || !APP_IsProjectModified(fileId)) continue;
    CTkmdDoc* doc = APP_FindDocByFile(fileId);
    if (doc && doc->IsEmbeddedDoc()) continue;  // its container asks
    const int answer = APP_AskSaveProject(fileId);
    if (answer == IDCANCEL) return -1;
    if (answer == IDYES && APP_SaveOneProject(fileId) != 0) return -1;
  }
  return 0;
}

int APP_NewProject() {
  CTkmdView* view = APP_GetView();
  CTkmdDoc* doc = view ? view->GetDocument() : nullptr;
  if (!view || !doc) {
    // No drawing view: a new document with its project in a window of its own.
    CTkmdApp* app = dynamic_cast<CTkmdApp*>(AfxGetApp());
    if (!app) return -1;
    const LONG before = FileWindowList.CountFile();
    APP_NewDocBuildsProject = 1;
    app->NewDocument();
    APP_NewDocBuildsProject = 0;
    return FileWindowList.CountFile() > before ? 0 : -1;
  }
  const LONG replaced = ViewFileId();
  if (!MayReplace(replaced)) return -1;
  long file = 0, window = 0;
  if (!ShellControl.NewProject(&file, &window, 1)) return -1;
  if (replaced > 0 && doc->m_fileId == replaced) APP_DropDocumentItems(doc);
  doc->m_fileId = file;
  doc->BindView(view, window, true);
  if (replaced > 0 && replaced != file) CloseProjectWindows(replaced);
  CLI_SetCurProject(static_cast<LONG>(window));
  CLI_SetCurPlan(static_cast<short>(0));
  char name[64] = {};
  CLI_GetProjectName(name);
  doc->SetPathName("");
  doc->SetTitle(name);
  doc->SetModifiedFlag(FALSE);
  if (view->m_hWnd) view->Invalidate(TRUE);
  APP_UpdateMenuMask(1);
  return 0;
}

std::string APP_CannotReadText(const char* path, const std::string& detail) {
  return std::string("読み込めません。\n") + APP_FileAndWhy(path, detail);
}

std::string APP_FileAndWhy(const char* path, const std::string& detail) {
  if (path && !g_givenPath.empty() && winpath::EqualNoCase(g_givenPath.c_str(), path)) path = g_givenPath.c_str();
  return APP_ShownPath(path) + "\n" + ReadProblem(path, detail);
}

std::string APP_FileSystemProblem(const char* path) { return C_FileSystemProblem(path); }

std::string APP_ShownPath(const char* path) {
  // The file as Linux names it, in the box's own Shift-JIS (a Japanese name
  // in UTF-8 bytes showed as other characters).
  std::string shown = enc::Utf8ToCp932(winpath::LinuxOf(path ? path : ""));
  return shown.empty() ? std::string(path ? path : "") : shown;
}

// ---- Checks -----------------------------------------------------------------------------

namespace {

// Free bytes of the file system that holds the Linux folder (its nearest
// existing folder), -1 when it cannot be measured.
long long MeasureFree(const char* linuxFolder) {
  std::string lf = linuxFolder ? linuxFolder : "";
  if (lf.empty()) return -1;
  struct statvfs sv;
  while (statvfs(lf.c_str(), &sv) != 0) {
    if (lf == "/") return -1;
    size_t slash = lf.rfind('/');
    lf = slash == std::string::npos || slash == 0 ? std::string("/") : lf.substr(0, slash);
  }
  // Both factors fit 64 bits; their product is capped rather than wrapped.
  unsigned long long blocks = sv.f_bavail, size = sv.f_frsize;
  if (size && blocks > static_cast<unsigned long long>(INT64_MAX) / size) return INT64_MAX;
  return static_cast<long long>(blocks * size);
}

}  // namespace

long long (*APP_MeasureFreeBytes)(const char* linuxFolder) = MeasureFree;

void APP_CheckDiskSpace(int which) {
  // 1.
  std::string path = which == 0 ? CustmData.GetProfileString("ディレクトリ", "Project", "") : FileDialogs.GetFileName();
  if (!path.empty() && path[0] == '\\') return;  // a network path
  if (path.empty() || path[0] == '.') path = App.Directory();
  char drive = path.size() > 1 && path[1] == ':' ? path[0] : 'C';
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 32);
  if (drive < 'A' || drive > 'Z') return;
  // 2. The checked drive: where the path lies (a drive with no folder is unknown).
  if (winpath::DriveFolder(drive).empty()) return;
  std::string lf = winpath::LinuxOf(path.c_str());
  const long long freeBytes = APP_MeasureFreeBytes(lf.empty() ? winpath::DriveFolder(drive).c_str() : lf.c_str());
  const long long kLimit = 10ll * 1024 * 1024;
  if (freeBytes < 0 || freeBytes > kLimit) return;
  // 3. Every drive with a folder is measured for the message.
  std::string lines;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string folder = winpath::DriveFolder(d);
    if (folder.empty()) continue;
    long long f = APP_MeasureFreeBytes(folder.c_str());
    char line[96];
    if (f < 0)
      std::snprintf(line, sizeof line, "      %cﾄﾞﾗｲﾌﾞ  測定不可\n", d);
    else
      std::snprintf(line, sizeof line, "      %cﾄﾞﾗｲﾌﾞ  %ldMbyte\n", d, static_cast<long>(f / (1024 * 1024)));
    lines += line;
  }
  if (freeBytes >= kLimit) return;
  char head[512];
  std::snprintf(head, sizeof head, "%c%s\n%s\n%s\n\n", drive, "ドライブの空き容量が少なくなりました。",
                "正常に保存できなくなる可能性があります。", "大至急ディスクの空き容量を増やして下さい。");
  Exclamation(std::string(head) + "  ドライブの空き容量(参考値)\n" + lines);
}

// ---- Data repair and printer set-up -------------------------------------------------

int APP_CheckProjectData() {
  CAD_FileData* f = CurFile;
  if (!f) return 0;
  C_WINDOW* w = APP_LibMainWindow();
  std::string quoted = "\"" + ProjectName(f) + "\"";
  if (!w || w->QuestionYN((quoted + " のﾁｪｯｸを行いますか？").c_str(), 1, nullptr) != IDYES) return 1;
  if (f->CheckData(0)) {
    std::string ask = "ﾃﾞｰﾀに異常が発見されました。\n" + quoted + " のﾃﾞｰﾀ修復を行いますか？";
    if (w->QuestionYN(ask.c_str(), 1, nullptr) == IDYES) {
      f->CheckData(1);
      w->InformationO((quoted + " の修復が完了しました").c_str(), nullptr);
      CLI_RedrawProject();
    }
  } else {
    w->InformationO((quoted + " に異常は発見されませんでした。").c_str(), nullptr);
  }
  return 1;
}

int APP_PrinterSetup() {
  Printer.PrinterDialog(APP_LibMainWindow());
  return 1;
}

// Without a drawing view the project gets a window of its own: a new
// document of the template, bound to it, in a child frame.
CTkmdDoc* APP_NewDocumentFor(LONG fileId, LONG windowId) {
  CWinApp* app = AfxGetApp();
  if (!app || app->DocTemplates().empty()) return nullptr;
  CDocTemplate* t = app->DocTemplates().front();
  int keptRequest = APP_NewDocBuildsProject;
  APP_NewDocBuildsProject = 0;
  CTkmdDoc* doc = dynamic_cast<CTkmdDoc*>(t->CreateNewDocument());
  CFrameWnd* frame = doc ? t->CreateNewFrame(doc, nullptr) : nullptr;
  APP_NewDocBuildsProject = keptRequest;
  if (!frame) {
    if (doc) doc->OnCloseDocument();
    return nullptr;
  }
  doc->m_fileId = fileId;
  for (CView* v : doc->Views())
    if (CTkmdView* view = dynamic_cast<CTkmdView*>(v)) {
      doc->BindView(view, windowId, true);
      break;
    }
  t->InitialUpdateFrame(frame, doc, TRUE);
  return doc;
}
