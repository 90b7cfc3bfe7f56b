// The converter's boundary towards the core and the parts placement: the
// file-type entry, the four import and the four save entries, the default
// name of a path, and the one conversion state through which every import
// and export is parameterised.
//
// The import entries run their format's import dialog (importdlg.h); the
// saves their export dialog (exportdlg.h), answering 0 when the file was
// written and 1 otherwise. While a conversion runs (CVX_RunGuard)
// the entries refuse at once with the same answers: the progress window lets
// the queue run, and nothing may start a second conversion meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"

struct DXF_LayerDef;

// The largest line-style or font id a primitive holds (a byte each): an
// import makes none past it.
constexpr short CVX_MaxPrimStyleId = 255;

struct DXF_ConvertStateType {
  std::string SourcePath;       // the file being converted (any length)
  int32_t FlxFlag = 0;          // 1 while an FLX file is converted
  int32_t LinkKind = 0;         // 2 DXF, 1 link file, 0 until set
  int32_t TargetProject = 0;    // file id of the project written into
  int32_t TargetWindow = 0;     // its window
  int16_t TargetPlan = 0;       // the plan made for the import
  int32_t EntryMode = 0;        // 0 open, 2 import without dialog, 3 placement
  int32_t PlacementObject = 0;  // -1 none; the one "TKMD:部品" of a placement
  double Scale = 0.0;           // denominator N of the scale 1/N
  double PaperWidth = 0.0;      // paper width times Scale
  double PaperLength = 0.0;
  double DrawingOffsetX = 0.0;  // subtracted from DXF coordinates
  double DrawingOffsetY = 0.0;
  DXF_LayerDef* ImportLayers = nullptr;  // source layers of the last import
  int32_t Result = 0;                    // what the entry returns
};
extern DXF_ConvertStateType DXF_ConvertState;

// Stores a link kind: only 1 and 2 are taken.
void DXF_SetLinkKind(int kind);

// The entries, as the core and the parts placement bind them.
void TKMD_FileTypeDef();
int FLX_main(char* path, LONG project, LONG window, int mode);
int DWG_main(char* path, LONG project, LONG window, int mode);
int DXF_main(char* path, LONG project, LONG window, int mode);
int OKMD_main(char* path, LONG project, LONG window, int mode);
int FLX_save(char* path, int flag);
int DWG_saveR12(char* path, int flag);
// The DXF and link-file writers (the host program registers DXF_save as the
// writer of its DXF type).
int DXF_save(char* path);
int OKMD_save(char* path);
// The default project and drawing name of a path: the last name up to its
// first dot (a dot at the very end stays); null without a backslash, for a
// null or empty path. The text lives until the next call.
char* DXFgetDefaultName(char* path);

enum CVX_Format { CVX_FLX, CVX_DWG, CVX_DXF, CVX_OKMD };

// Marks a conversion as running for as long as the object lives.
class CVX_RunGuard {
 public:
  CVX_RunGuard();
  ~CVX_RunGuard();
  CVX_RunGuard(const CVX_RunGuard&) = delete;
  CVX_RunGuard& operator=(const CVX_RunGuard&) = delete;
};
bool CVX_Running();

// The folder of the map and option files: the core's plug-in folder unless
// a folder was set (null or "" goes back to the core's).
const char* CVX_Folder();
void CVX_SetFolder(const char* windowsFolder);
// The font list, the one map file the converter writes: the user's own copy
// of the plug-in folder's (see kernel::UserCopyToRead and UserCopyToWrite:
// the copy is made for a write), or the set folder's file as it is.
std::string CVX_FontListPath(bool forWriting = false);
