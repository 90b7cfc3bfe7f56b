#include "plugins/convix/convix.h"

#include <cstring>

#include "core/api/shellsvc.h"
#include "platform/base/sjis.h"
#include "platform/kernel/config.h"
#include "plugins/convix/exportdlg.h"
#include "plugins/convix/importdlg.h"

DXF_ConvertStateType DXF_ConvertState;

namespace {
int g_running = 0;
std::string g_folder;

int RunImport(CVX_Format format) {
  DXF_ConvertState.Result = 0;
  if (CVX_ImportDialog(format) < 0) DXF_ConvertState.Result = -1;
  return DXF_ConvertState.Result;
}

void Target(char* path, LONG project, LONG window) {
  DXF_ConvertState.TargetProject = static_cast<int32_t>(project);
  DXF_ConvertState.TargetWindow = static_cast<int32_t>(window);
  DXF_ConvertState.SourcePath = path ? path : "";
  DXF_ConvertState.PlacementObject = -1;
}
}  // namespace

void DXF_SetLinkKind(int kind) {
  if (kind == 1 || kind == 2) DXF_ConvertState.LinkKind = kind;
}

void TKMD_FileTypeDef() {
  CLI_RegisterFileType(const_cast<char*>("Flexa Plus/Modanoﾌｧｲﾙ"), const_cast<char*>("*.fxd"), FLX_main, FLX_save, 1);
}

// The file keeps its name: the DWG reader opens an FLX file by its content,
// so nothing is renamed (a rename could not be undone after a crash, and
// would fail or read another file beside it of the DWG name).
int FLX_main(char* path, LONG project, LONG window, int) {
  if (g_running) return -1;
  Target(path, project, window);
  DXF_ConvertState.EntryMode = 0;
  DXF_ConvertState.FlxFlag = 1;
  return RunImport(CVX_FLX);
}

int DWG_main(char* path, LONG project, LONG window, int mode) {
  if (g_running) return -1;
  Target(path, project, window);
  DXF_ConvertState.FlxFlag = 0;
  DXF_ConvertState.EntryMode = mode;
  return RunImport(CVX_DWG);
}

int DXF_main(char* path, LONG project, LONG window, int mode) {
  if (g_running) return -1;
  Target(path, project, window);
  DXF_ConvertState.EntryMode = mode;
  if (mode != 2) return RunImport(CVX_DXF);
  DXF_ImportNoDialog();
  return DXF_ConvertState.Result;
}

int OKMD_main(char* path, LONG project, LONG window, int) {
  if (g_running) return -1;
  Target(path, project, window);
  DXF_ConvertState.EntryMode = 0;
  return RunImport(CVX_OKMD);
}

// A save that did not happen is said: the core keeps the project unsaved.
// The FLX file is written under its own name, beside it until it is whole:
// no DWG of the same name is made or touched.
int FLX_save(char* path, int) {
  if (g_running) return 1;
  return CVX_ExportDialog(CVX_FLX, path);
}

int DWG_saveR12(char* path, int) {
  if (g_running) return 1;
  return CVX_ExportDialog(CVX_DWG, path);
}

int DXF_save(char* path) {
  if (g_running) return 1;
  return CVX_ExportDialog(CVX_DXF, path);
}

int OKMD_save(char* path) {
  if (g_running) return 1;
  return CVX_ExportDialog(CVX_OKMD, path);
}

char* DXFgetDefaultName(char* path) {
  static std::string buffer;
  if (!path || !*path) return nullptr;
  buffer = path;
  // The name ends at the first dot after the last backslash, unless that
  // dot is the path's last character; both are found stepping over
  // double-byte characters.
  const char* s = buffer.c_str();
  const char* slash = nullptr;
  for (const char* p = s; *p; p = sjis::Next(p))
    if (*p == '\\') slash = p;
  if (!slash || slash == s) return nullptr;
  char* name = &buffer[static_cast<size_t>(slash - s) + 1];
  for (char* p = name; *p; p = const_cast<char*>(sjis::Next(p)))
    if (*p == '.' && p[1] != '\0') {
      *p = '\0';
      break;
    }
  return name;
}


CVX_RunGuard::CVX_RunGuard() { ++g_running; }
CVX_RunGuard::~CVX_RunGuard() { --g_running; }
bool CVX_Running() { return g_running != 0; }

const char* CVX_Folder() { return g_folder.empty() ? CLI_GetTkmdDirectory() : g_folder.c_str(); }
void CVX_SetFolder(const char* windowsFolder) { g_folder = windowsFolder ? windowsFolder : ""; }

std::string CVX_FontListPath(bool forWriting) {
  const std::string inFolder = std::string(CVX_Folder()) + "\\DXF.FNT";
  if (!g_folder.empty()) return inFolder;
  return forWriting ? kernel::UserCopyToWrite(inFolder) : kernel::UserCopyToRead(inFolder);
}
