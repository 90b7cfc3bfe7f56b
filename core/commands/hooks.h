// Calls the commands make into the folders above them. The parts placement
// chooses its parts file on the parts library's sheet and shows that file in
// the drawing view, both kept with the parts library in core/io/parts; the
// loading of another project asks for its file and layers in io's dialogs;
// the slab-plane settings are an element dialog; the dialogs of the text,
// measuring, fill and angle commands, and of the partial region (an
// element), are in core/dialogs. Those folders set these hooks when the
// core library is loaded. A hook that is not set does nothing and answers
// 0.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

class CAD_DrawComClass;
class CAD_PartsPlaceComClass;
struct EDT_AreaSetting;
struct CAD_ProjectChoice;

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
  // Command 391: the placement started (PARTS_StartPlacement).
  int (*startPartsPlacement)(int id) = nullptr;
  // Command 161: the group-part registration started (PARTS_StartGroupParts).
  int (*startGroupParts)(int id) = nullptr;
  // Command 392: the parts explorer started (PARTS_StartPartsExplorer).
  int (*startPartsExplorer)(int id) = nullptr;
  // Command 430: the dropped file waiting in DRW_DropTexts placed (PARTS_StartDropPlace).
  int (*startDropPlace)(int id) = nullptr;
  // The other project's file, and the layers to refer to or to take in
  // (io/projectchoice.h); false when cancelled.
  bool (*chooseOtherProject)(unsigned command, std::string& path) = nullptr;
  bool (*chooseReferLayers)(CAD_ProjectChoice& choice) = nullptr;
  bool (*chooseIncludeLayers)(CAD_ProjectChoice& choice) = nullptr;
  // The slab-plane settings dialog of the elements.
  void (*runSlabPlaneDialog)() = nullptr;

  // ----- set by the dialogs -----
  // The text entry dialog of the current command (EDT_TextEditDialog).
  int (*textEditDialog)() = nullptr;
  // The measurements' dialogs: the partial-area sum (609), the one prim's
  // information, the element count (610), the count's options and result.
  int (*showAreaSum)() = nullptr;
  int (*showPrimInfo)() = nullptr;
  int (*showElementCount)() = nullptr;
  int (*askCountOptions)() = nullptr;
  void (*showCountResult)() = nullptr;
  // The gradation window's values as a fill command stores them
  // (CLI_GetGradationInfo).
  void (*gradationInfo)(char* type, char* direction, char* outline, short* colour1, short* colour2,
                        short* outlineColour, double* angle) = nullptr;
  // The angle command, which an angle input on the view interrupts with.
  CAD_DrawComClass* (*angleCommand)() = nullptr;
  // The partial region's settings (EDT_AreaSettingDialog).
  int (*areaSettingDialog)(EDT_AreaSetting* io) = nullptr;
  // The wall services of the elements (core/elements/wallscan.h), for the
  // parts that fit into walls.
  int (*scanWallOutline)(int current, int previous, double x, double y, double* thickness, double* angle, double* a,
                         double* b, double* centreStart, double* centreEnd, double* c1, double* c2, double* c3,
                         double* c4, int* arcFlag) = nullptr;
  int (*scanArcWallAt)(int current, int previous, double x, double y, double* thickness, double* centre, double* radius,
                       double* start, double* end, double* sweep) = nullptr;
  int (*wallInsertPoint)(int mode, double* p, double* a, double* b, double* c, double* d, double* q, double dist,
                         double* out) = nullptr;
  int (*drawArcWallFrame)(short colour, short lstyle, short font, short pattern, double* a, double* b, double* c,
                          double* d, double* centre, double r1, double r2, int hideMyself, int hidePartner) = nullptr;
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
inline int CMD_StartPartsPlacement(int id) {
  return CMD_Hooks().startPartsPlacement ? CMD_Hooks().startPartsPlacement(id) : 0;
}
inline bool CMD_ChooseOtherProject(unsigned command, std::string& path) {
  return CMD_Hooks().chooseOtherProject && CMD_Hooks().chooseOtherProject(command, path);
}
inline bool CMD_ChooseReferLayers(CAD_ProjectChoice& choice) {
  return CMD_Hooks().chooseReferLayers && CMD_Hooks().chooseReferLayers(choice);
}
inline bool CMD_ChooseIncludeLayers(CAD_ProjectChoice& choice) {
  return CMD_Hooks().chooseIncludeLayers && CMD_Hooks().chooseIncludeLayers(choice);
}
inline void CMD_RunSlabPlaneDialog() {
  if (CMD_Hooks().runSlabPlaneDialog) CMD_Hooks().runSlabPlaneDialog();
}
inline int CMD_TextEditDialog() { return CMD_Hooks().textEditDialog ? CMD_Hooks().textEditDialog() : 0; }
inline int CMD_ShowAreaSum() { return CMD_Hooks().showAreaSum ? CMD_Hooks().showAreaSum() : 0; }
inline int CMD_ShowPrimInfo() { return CMD_Hooks().showPrimInfo ? CMD_Hooks().showPrimInfo() : 0; }
inline int CMD_ShowElementCount() { return CMD_Hooks().showElementCount ? CMD_Hooks().showElementCount() : 0; }
inline int CMD_AskCountOptions() { return CMD_Hooks().askCountOptions ? CMD_Hooks().askCountOptions() : 0; }
inline void CMD_ShowCountResult() {
  if (CMD_Hooks().showCountResult) CMD_Hooks().showCountResult();
}
inline void CMD_GradationInfo(char* type, char* direction, char* outline, short* colour1, short* colour2,
                              short* outlineColour, double* angle) {
  if (CMD_Hooks().gradationInfo)
    CMD_Hooks().gradationInfo(type, direction, outline, colour1, colour2, outlineColour, angle);
}
inline CAD_DrawComClass* CMD_AngleCommand() { return CMD_Hooks().angleCommand ? CMD_Hooks().angleCommand() : nullptr; }
inline int CMD_AreaSettingDialog(EDT_AreaSetting* io) {
  return CMD_Hooks().areaSettingDialog ? CMD_Hooks().areaSettingDialog(io) : 0;
}
