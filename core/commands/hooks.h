// Calls the commands make into the folders above them. The parts placement
// chooses its parts file on the parts library's sheet and shows that file in
// the drawing view, both kept with the parts library in core/io/parts; the
// library sets these hooks when the core library is loaded. A hook that is
// not set does nothing.
#pragma once

#include "platform/base/wintypes.h"

class CAD_PartsPlaceComClass;

struct CMD_CommandHooks {
  // Shows the parts library's sheet over the owner; the chosen parts file,
  // or null when the sheet was cancelled.
  const char* (*choosePartsFile)(HWND owner) = nullptr;
  // Opens a parts file in the drawing view for the placement command
  // (PARTS_OpenPartsFileForCommand).
  int (*openPartsFile)(const char* path, CAD_PartsPlaceComClass* command) = nullptr;
  // Brings the document back into the view with the command current again
  // (PARTS_ReturnToDocument); 1 when it came back.
  int (*returnToDocument)(void* document, CAD_PartsPlaceComClass* command) = nullptr;
  // The path of the parts file last loaded for placing.
  const char* (*loadedPartsFile)() = nullptr;
};

// The one set of hooks.
CMD_CommandHooks& CMD_Hooks();

inline const char* CMD_ChoosePartsFile(HWND owner) {
  return CMD_Hooks().choosePartsFile ? CMD_Hooks().choosePartsFile(owner) : nullptr;
}
inline int CMD_OpenPartsFile(const char* path, CAD_PartsPlaceComClass* command) {
  return CMD_Hooks().openPartsFile ? CMD_Hooks().openPartsFile(path, command) : -1;
}
inline int CMD_ReturnToDocument(void* document, CAD_PartsPlaceComClass* command) {
  return CMD_Hooks().returnToDocument ? CMD_Hooks().returnToDocument(document, command) : 0;
}
inline const char* CMD_LoadedPartsFile() { return CMD_Hooks().loadedPartsFile ? CMD_Hooks().loadedPartsFile() : ""; }
