#include "core/api/shellsvc.h"
#include "core/api/hooks.h"
#include "core/commands/loadproject.h"

#include <memory>
#include <new>

#include "core/api/command.h"
#include "core/classlib/app.h"
#include "core/classlib/input.h"
#include "core/commands/hooks.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/packed.h"
#include "core/database/projectfile.h"
#include "core/database/projectinfo.h"
#include "core/database/quietproject.h"
#include "core/database/windowdata.h"
#include "platform/user/msgbox.h"
#include "platform/windows.h"

CAD_LoadProjectDialogs& LoadProjectDialogs() {
  static CAD_LoadProjectDialogs d;
  return d;
}

namespace {

constexpr int16_t kReferColour = 9;

// The system's text, with the file and why it could not be read.
void CannotRead(const std::string& path, const std::string& detail) {
  MessageBoxA(App.Hwnd(), API_CannotReadText(path.c_str(), detail).c_str(), "", MB_OK | MB_ICONEXCLAMATION);
}

bool Accepted(const std::string& ext) {
  return ext == ".KMD" || ext == ".KMD2" || ext == ".KMC" || ext == ".KMT" || ext == ".KMP";
}

// The project file to read: the unpacked copy of a packed file (which stays
// registered for the clean-up of temporary copies), else the path itself.
bool FileToRead(const std::string& path, std::string& read) {
  std::string ext = PKD_Extension(path.c_str());
  char unpacked[MAX_PATH] = {};
  if (ext == ".KMD2") {
    if (PKD_ExpandKMD2(path.c_str(), unpacked, 1, sizeof unpacked) != 0) return false;
    read = unpacked;
  } else if (ext == ".KMC") {
    if (PKD_ExpandKMC(path.c_str(), unpacked, 1, sizeof unpacked) != 0) return false;
    read = unpacked;
  } else {
    read = path;
  }
  return true;
}

void LoadSettings(CAD_FileData& f, const std::string& path, const std::string& read) {
  if (PKD_Extension(path.c_str()) == ".KMP") {
    char parts[MAX_PATH];
    QPR_PartsSettingPath(parts, sizeof parts);
    f.LoadSetFile(parts);
  } else {
    f.LoadSetFile(PKD_WithExtension(read.c_str(), ".SET").c_str());
    f.LoadPathFile(PKD_WithExtension(read.c_str(), ".PTH").c_str());
  }
}

struct WaitCursor {
  WaitCursor() { Mouse.Wait(); }
  ~WaitCursor() { Mouse.Arrow(); }
};

// Steps 1 to 5 shared by 151 and 152: the file, the current project, the
// plan and the layers.
bool Choose(unsigned id, CAD_ProjectChoice& choice) {
  CAD_LoadProjectDialogs& d = LoadProjectDialogs();
  choice.command = id;
  const bool file = d.chooseFile ? d.chooseFile(choice.path) : CMD_ChooseOtherProject(id, choice.path);
  if (!file) {
    if (id == kCmdLoadRefer) CLI_CancelCommand(0);
    return false;
  }
  if (QPR_SetCurProject(0) != 0) return false;
  // A file chosen and then refused is said, not passed over in silence: the
  // person would otherwise wait for a selection dialog that never comes.
  const std::string ext = PKD_Extension(choice.path.c_str());
  if (!Accepted(ext)) {
    MessageBoxA(App.Hwnd(), "処理できないﾌｧｲﾙの種類です。", "", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (PKD_InfoLoad(choice.path.c_str()) != 0) {
    // A packed file that did not unpack says why; else the project file read.
    const bool packed = ext == ".KMD2" || ext == ".KMC";
    CannotRead(choice.path, packed && !PKD_Problem().empty() ? PKD_Problem() : CAD_FileProblem());
    return false;
  }
  bool (*layers)(CAD_ProjectChoice&) = d.chooseLayers        ? d.chooseLayers
                                       : id == kCmdLoadRefer ? CMD_ChooseReferLayers
                                                             : CMD_ChooseIncludeLayers;
  return layers(choice) && !choice.sourceLayers.empty();
}

void LoadRefer(CAD_ProjectChoice& c) {
  WaitCursor wait;
  CAD_FileData* f = CurFile;
  if (f->GetCurRefer() >= 0) f->DeleteRefer(f->GetCurRefer());
  if (f->AddReferFile(c.planId, 1, c.path.c_str(), static_cast<int16_t>(c.sourceLayers.size()),
                      c.sourceLayers.data(), kReferColour) < 0) {
    CannotRead(c.path, CAD_FileProblem());
    return;
  }
  CAD_RedrawProject();
}

void LoadIntoDrawing(CAD_ProjectChoice& c) {
  CAD_LoadProjectDialogs& d = LoadProjectDialogs();
  // The import dialog maps the layers itself; a hook may do it apart.
  if (d.mapLayers && !d.mapLayers(c)) return;
  if (c.destinationLayers.size() != c.sourceLayers.size()) return;
  WaitCursor wait;
  std::unique_ptr<CAD_FileData> import(new (std::nothrow) CAD_FileData);
  if (!import) return;
  import->Init();
  std::string read;
  if (!FileToRead(c.path, read)) {
    CannotRead(c.path, PKD_Problem());
    return;
  }
  if (import->LoadProjectFile(read.c_str(), 1) != 0) {
    CannotRead(c.path, CAD_FileProblem());
    return;
  }
  LoadSettings(*import, c.path, read);
  CAD_FileData* f = CurFile;
  const int16_t n = static_cast<int16_t>(c.sourceLayers.size());
  import->BeginLayerTransfer();
  f->SetUndo();
  import->GatherLayers(n, c.sourceLayers.data());
  f->InsertGathered(n, c.sourceLayers.data(), c.destinationLayers.data());
  f->SetUndo();
  import->EndLayerTransfer();
  CLI_UpdateSystemMenu();
  CAD_RedrawProject();
  if (CurWindow) CurWindow->SetCurPlan(c.planId);
  f->SetEditFlag(1);
  import->Release();
}

}  // namespace

int CMD_LoadProject(unsigned id) {
  if (id == kCmdCloseRefer) {
    if (QPR_SetCurProject(0) == 0) {
      if (CurFile->GetCurRefer() >= 0) CurFile->DeleteRefer(CurFile->GetCurRefer());
      CAD_RedrawProject();
    }
    return 1;
  }
  CAD_ProjectChoice choice;
  if (!Choose(id, choice)) return 1;
  if (id == kCmdLoadRefer) LoadRefer(choice);
  if (id == kCmdLoadIntoDrawing) LoadIntoDrawing(choice);
  return 1;
}
