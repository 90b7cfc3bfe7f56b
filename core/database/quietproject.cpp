// The quiet project functions: open, new, close and save without windows.
// Packed projects are never edited in place: an open unpacks into a
// registered temporary copy, a save writes into that copy (or a fresh one)
// and packs it again, a close removes it.
#include "core/database/quietproject.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/input.h"
#include "core/database/cmdlog.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/packed.h"
#include "core/database/windowdata.h"
#include "platform/base/sjis.h"
#include "platform/kernel/config.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

// Runs projects without windows through the current file and window that FileWindowList selects.
// New and open insert a file, then a window for it, make them current, fill the record and return
// the window id; a failure on the way deletes what was inserted and returns -1. Save writes the
// current file first, its side files next, and packs last, because the packer takes the written
// copy as its source. Close selects the project, saves it if asked, and deletes the window before
// its file.
const char* const CAD_PaperNames[12] = {"Ａ０", "Ｂ０", "Ａ１", "Ｂ１", "Ａ２", "Ｂ２",
                                       "Ａ３", "Ｂ３", "Ａ４", "Ｂ４", "Ａ５", "Ｂ５"};
// Millimetres, short side first, in the order of CAD_PaperNames: index 6 is A3, 297 by 420.
const double CAD_PaperSizes[12][2] = {{841, 1189}, {1030, 1456}, {594, 841}, {728, 1030}, {420, 594}, {515, 728},
                                      {297, 420},  {364, 515},   {210, 297}, {257, 364},  {148, 210}, {182, 257}};

namespace {

int g_saveBitmap = 1;


// The destructor restores the arrow on every way out of the block, including the early returns of
// a save.
struct WaitCursor {
  WaitCursor() { Mouse.Wait(); }
  ~WaitCursor() { Mouse.Arrow(); }
};

bool Known(const std::string& ext) {
  return ext == ".KMD" || ext == ".KMT" || ext == ".KMP" || ext == ".KMD2" || ext == ".KMC";
}

// The result of the removal is ignored, so a side file that was never written is no error.
void DeleteQuiet(const std::string& windowsPath) {
  std::string lf = winpath::LinuxOf(windowsPath.c_str());
  if (!lf.empty()) std::remove(lf.c_str());
}

}  // namespace

void QPR_PartsSettingPath(char* out, size_t size, bool forWriting) {
  if (!out || size == 0) return;
  const char* dir = App.Directory();
  // The user's own copy of the plug-in folder's file: every parts file
  // saved replaces it, and the program's folder may be shared or read-only.
  const std::string program = std::string(dir ? dir : "") + "\\qzPlugins\\Parts.Set";
  const std::string path = forWriting ? kernel::UserCopyToWrite(program) : kernel::UserCopyToRead(program);
  sjis::CopyBounded(out, size, path.c_str());
}

void QPR_SetSaveProjectBitmap(int on) { g_saveBitmap = on ? 1 : 0; }
int QPR_GetSaveProjectBitmap() { return g_saveBitmap; }

// Window 0 stands for the active view window. The owning file is made current before the window.
int QPR_SetCurProject(LONG windowId) {
  if (windowId == 0) windowId = CAD_ActiveViewWindow();
  CAD_WindowData* w = windowId > 0 ? FileWindowList.FindWindow(windowId) : nullptr;
  if (!w || FileWindowList.SetCurFile(w->GetFileId()) != 0 || FileWindowList.SetCurWindow(windowId) != 0) return -1;
  return 0;
}

int QPR_SetDrawing(int16_t paper, double width, double length, int16_t orientation, double scale) {
  if (!CurFile) return -1;
  APP_WriteLog(1, "Set Project Drawing:PRJID=%ld", CurFile->GetFileId());
  APP_WriteLog(1, "\t用紙番号=%hd, 幅=%f, 長さ=%f, 方向=%hd, 縮尺=%f", paper, width, length, orientation, scale);
  // The whole record is read, changed and written back, so the fields not set here keep their
  // values.
  CAD_ProjectInfo info;
  CurFile->GetInfo(&info);
  info.PaperNo = paper;
  info.Width = width;
  info.Length = length;
  info.Orientation = orientation;
  info.Scale = scale;
  CurFile->SetInfo(&info);
  return 0;
}

int QPR_NewProjectQuiet() {
  LONG fileId = FileWindowList.InsertFile();
  if (fileId <= 0) return -1;
  LONG windowId = FileWindowList.InsertWindow(fileId);
  if (windowId <= 0) {
    FileWindowList.DeleteFile(fileId);
    return -1;
  }
  FileWindowList.SetCurFile(fileId);
  CAD_ProjectInfo info;
  CurFile->GetInfo(&info);
  std::memset(info.Name, 0, sizeof info.Name);
  std::memset(info.Date, 0, sizeof info.Date);
  std::memset(info.Comment, 0, sizeof info.Comment);
  std::strcpy(info.Name, "noname");
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  // The remainders bound each number to its printed width, giving ten characters such as
  // 2024/03/07. The copy below leaves out the last byte of Date, which was zeroed above and ends
  // the text.
  std::snprintf(date, sizeof date, "%04d/%02d/%02d", (local.tm_year + 1900) % 10000, (local.tm_mon + 1) % 100,
                local.tm_mday % 100);
  std::memcpy(info.Date, date, sizeof info.Date - 1);
  CurFile->SetInfo(&info);
  int16_t paper = CustmData.GetPaperSize();
  // The number indexes the twelve paper sizes, so one outside 0..11 falls back to 6, which is A3.
  if (paper < 0 || paper > 11) paper = 6;
  // Column 1, the long side, is passed as the width: paper 6 gives width 420 and length 297.
  QPR_SetDrawing(paper, CAD_PaperSizes[paper][1], CAD_PaperSizes[paper][0], CustmData.GetPaperOrient(),
                 CustmData.GetScale(CustmData.GetLayerScale()));
  CurFile->SetEditFlag(0);
  CAD_RegisterElementTypes();
  CurFile->SetFileName("");
  if (FileWindowList.SetCurWindow(windowId) == 0) CurFile->InsertObject(0);
  CurFile->SetEditFlag(0);  // the sentinel is no edit of the user's
  if (CurWindow) CurWindow->SetDrawSize(800, 600);
  CAD_CallPluginHook("TKMD_CustmLoad");
  return static_cast<int>(windowId);
}

int QPR_OpenProjectQuiet(const char* path) {
  if (!path || !*path) return -1;
  std::string ext = PKD_Extension(path);
  if (!Known(ext)) return -1;
  LONG fileId = FileWindowList.InsertFile();
  if (fileId <= 0) return -1;
  LONG windowId = FileWindowList.InsertWindow(fileId);
  if (windowId <= 0) {
    FileWindowList.DeleteFile(fileId);
    return -1;
  }
  FileWindowList.SetCurFile(fileId);
  CAD_FileData* file = CurFile;
  // The path the side files are derived from. For a packed project it becomes the unpacked copy,
  // while path itself stays the project's name.
  std::string read = path;
  bool ok;
  {
    WaitCursor wait;
    char unpacked[MAX_PATH] = {};
    if (ext == ".KMD2" || ext == ".KMC") {
      int r = ext == ".KMD2" ? PKD_ExpandKMD2(path, unpacked, 1, sizeof unpacked)
                             : PKD_ExpandKMC(path, unpacked, 1, sizeof unpacked);
      read = unpacked;
      // The load is tried only when unpacking succeeded. Setting ext to .KMD then sends a packed
      // project through the branch for ordinary side files below.
      ok = r == 0 && file->LoadProjectFile(unpacked, 1) == 0;
      ext = ".KMD";
    } else {
      ok = file->LoadProjectFile(path, 1) == 0;
    }
  }
  if (!ok) {
    FileWindowList.DeleteWindow(windowId);
    FileWindowList.DeleteFile(fileId);
    return -1;
  }
  // CurWindow is used without a null test here because its selection has just succeeded.
  if (FileWindowList.SetCurWindow(windowId) == 0) {
    CurWindow->UpdatePlanLayers(1);
    CurWindow->UpdateLayers(1);
  }
  file->SetEditFlag(0);
  // The name as given (the packed file for a packed project): a later save
  // goes back to the very file that was opened.
  file->SetFileName(path);
  CAD_RegisterElementTypes();
  FileWindowList.SetCurFile(fileId);
  FileWindowList.SetCurWindow(windowId);
  if (CurWindow) CurWindow->SetDrawSize(800, 600);
  // A parts file takes its settings from the one shared parts setting file. Other projects take
  // theirs from files of the same stem: house.KMD looks for house.SET and house.PTH. The results
  // are not tested, so an absent side file does not fail the open.
  if (ext == ".KMP") {
    char parts[MAX_PATH];
    QPR_PartsSettingPath(parts, sizeof parts);
    file->LoadSetFile(parts);
  } else {
    file->LoadSetFile(PKD_WithExtension(read.c_str(), ".SET").c_str());
    file->LoadPathFile(PKD_WithExtension(read.c_str(), ".PTH").c_str());
  }
  LONG plan = file->GetInfoCurPlan();
  // A stored plan number below 1 selects plan 0.
  if (CurWindow) CurWindow->SetCurPlan(static_cast<int16_t>(plan >= 1 ? plan : 0));
  CAD_CallPluginHook("TKMD_CustmLoad");
  return static_cast<int>(windowId);
}

// Only mode 2 saves, and only when the project was edited; any other mode drops the edits. The
// temporary copy is deleted last, since that save may still write into it.
void QPR_CloseProjectQuiet(int mode, LONG windowId) {
  if (QPR_SetCurProject(windowId) != 0) return;
  LONG fileId = CurFile->GetFileId();
  // Copied now because the file record is gone by the time the name is needed.
  std::string name = CurFile->FileName();
  if (CurFile->GetEditFlag() && mode == 2) QPR_SaveProject(nullptr);
  CAD_CallPluginHook("TKMD_CustmClose");
  FileWindowList.DeleteWindow(windowId);
  FileWindowList.DeleteFile(fileId);
  if (!name.empty()) PKD_DeleteTempKMD2(name.c_str());
}

int QPR_SaveProject(const char* path) {
  if (!CurFile) return -1;
  LONG view = CAD_ActiveViewWindow();
  (void)view;  // the document of a view is stood in for by the compound-file writer
  // A null or empty path saves under the project's own name. From here target is the file the user
  // knows and write is the file actually written; they differ only for packed projects.
  std::string target = path && *path ? path : CurFile->FileName();
  if (target.empty()) return -1;
  CAD_CallPluginHook("TKMD_CustmSave");
  std::string packedExt = PKD_Extension(target.c_str());
  std::string write = target;
  std::string freshFolder;
  int result = 0;
  {
    WaitCursor wait;
    if (packedExt == ".KMD2" || packedExt == ".KMC") {
      char copy[MAX_PATH] = {};
      // The copy registered when the project was opened is used again if there is one.
      if (PKD_GetTempKMD(target.c_str(), copy, sizeof copy) == 0) {
        write = copy;
      } else {
        // A fresh copy in a private folder of its own, removed after packing.
        char folder[MAX_PATH] = {};
        if (PKD_MakeTempFolder(folder, sizeof folder) != 0) return -1;
        freshFolder = folder;
        // The folder's last part also names the file: a folder ending in \abc gives \abc\abc.KMD.
        std::string stem = freshFolder.substr(freshFolder.rfind('\\') + 1);
        write = freshFolder + "\\" + stem + ".KMD";
      }
    }
    // Does nothing when a registered copy was used, as that one must last until the close. The
    // files go first because RemoveDirectoryA removes only an empty folder.
    auto dropFresh = [&] {
      if (freshFolder.empty()) return;
      for (const char* e : {".KMD", ".SET", ".PTH"}) DeleteQuiet(PKD_WithExtension(write.c_str(), e));
      RemoveDirectoryA(freshFolder.c_str());
    };
    CurFile->SetCondense(1);
    // Returning here comes before any packing, so a packed target is left as it was.
    if (CurFile->SaveProjectFile(write.c_str()) != 0) {
      dropFresh();
      return -1;
    }
    // Tested on the written file, so a packed project counts as .KMD and gets its side files
    // beside the copy before packing. The thumbnail alone goes beside target.
    std::string writeExt = PKD_Extension(write.c_str());
    if (writeExt == ".KMD" || writeExt == ".KMT") {
      // A failed setting file makes the result -1 but does not stop the remaining steps.
      if (CurFile->SaveSetFile(PKD_WithExtension(write.c_str(), ".SET").c_str()) != 0) result = -1;
      // The path file answers -1 also when it holds no line: not a failure.
      CurFile->SavePathFile(PKD_WithExtension(write.c_str(), ".PTH").c_str());
      // A thumbnail that cannot be drawn (no view) leaves the save a success.
      if (g_saveBitmap && CAD_SaveThumbnail(PKD_WithExtension(target.c_str(), ".BMP").c_str()) != 0)
        APP_WriteLog(1, "Save Project Bitmap Failed:Path=%s", target.c_str());
    } else if (writeExt == ".KMP") {
      char parts[MAX_PATH];
      QPR_PartsSettingPath(parts, sizeof parts, true);
      if (CurFile->SaveSetFile(parts) != 0) result = -1;
    }
    // Only the packer matching the target's extension runs; for an unpacked target both halves are
    // false and nothing is packed.
    bool packFailed = (packedExt == ".KMD2" && PKD_CompressKMD2(write.c_str(), target.c_str()) != 0) ||
                      (packedExt == ".KMC" && PKD_SaveKMC(write.c_str(), target.c_str()) != 0);
    if (packFailed) {
      // The packed file the user knows was not written: still edited.
      CurFile->SetEditFlag(1);
      result = -1;
    }
    dropFresh();
  }
  return result;
}
