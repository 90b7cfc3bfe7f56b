// The built-in commands that bring another project in: 151 shows chosen
// layers of it under the current drawing as a reference, 152 copies chosen
// layers into the current project, 153 closes the current reference. The
// file, plan and layer dialogs are the file dialogs' ("SEL_REFER",
// "SEL_INCLUDE"); a hook set here takes the place of one of them.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

struct CAD_ProjectChoice {
  unsigned command = 0;  // 151 or 152
  std::string path;
  int16_t planId = 0;
  std::vector<LONG> sourceLayers;       // layer positions in the other project
  std::vector<LONG> destinationLayers;  // one per source layer, in the current project
};

struct CAD_LoadProjectDialogs {
  // The file; false when the dialog was not confirmed.
  bool (*chooseFile)(std::string& path) = nullptr;
  // The plan and layers, with the information reader holding the file;
  // false when not confirmed.
  bool (*chooseLayers)(CAD_ProjectChoice& choice) = nullptr;
  // The destination layers (command 152); false when not confirmed.
  bool (*mapLayers)(CAD_ProjectChoice& choice) = nullptr;
};
CAD_LoadProjectDialogs& LoadProjectDialogs();

constexpr unsigned kCmdLoadRefer = 151, kCmdLoadIntoDrawing = 152, kCmdCloseRefer = 153;
// Runs one of the three commands; always 1 (handled).
int CMD_LoadProject(unsigned id);
// The three commands by their own names, as the shell's switch calls them.
inline int REF_ReferProjectCommand() { return CMD_LoadProject(kCmdLoadRefer); }
inline int REF_ImportProjectCommand() { return CMD_LoadProject(kCmdLoadIntoDrawing); }
inline int REF_EndReferCommand() { return CMD_LoadProject(kCmdCloseRefer); }
