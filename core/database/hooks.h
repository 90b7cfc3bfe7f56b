// Calls the model makes into the layers above it. The model does not paint,
// yet a few of its changes are shown as soon as they are made: loading a
// reference drawing and transferring layers repaint the external object
// that changed. And a new attribute value takes the copy, mask and sequence
// flags of its attribute type's default, which the shell keeps with the
// default-parameter file. The upper layers set these hooks when the library
// is loaded; a hook that is not set does nothing.
#pragma once

#include "platform/base/wintypes.h"

class CAD_FileData;

struct CAD_ModelHooks {
  // Repaints the project's changed external object in the current window
  // (CAD_FileData::PaintChangedExternal).
  LONG (*paintChangedExternal)(CAD_FileData& file) = nullptr;

  // ----- set by the shell and the element commands, for the quiet project
  // functions, which open, save and close projects without any window -----
  // Calls a plug-in hook by name ("TKMD_CustmLoad", "TKMD_CustmSave",
  // "TKMD_CustmClose") through the shell's hook caller.
  void (*callPluginHook)(const char* name) = nullptr;
  // Registers the building elements' object types in the current project.
  void (*registerElementTypes)() = nullptr;
  // The window id of the active view, 0 when there is none.
  LONG (*activeViewWindow)() = nullptr;
  // Writes the thumbnail of the current project's view to a bitmap file;
  // 0, or -1.
  int (*saveThumbnail)(const char* path) = nullptr;
  // Repaints every window of the current project.
  void (*redrawProject)() = nullptr;
  // Deletes the selected embedded items of the active view; 1 when any.
  int (*deleteSelectItem)() = nullptr;
  // The number of selected embedded items of the active view.
  int (*countSelectItem)() = nullptr;
  // The default flags of an attribute of an object type (kind 1 system,
  // else user): 0 and the flags, or -1 when it has no default.
  int (*getAttributeTypeDefault)(int kind, char* type, char* attr, int* copy, int* mask, int* seq) = nullptr;

  // ----- set by the data-check dialog: the prim part of the data check -----
  // Checks the current project's prims and lists the problems (shown or
  // not); 1 when any was found.
  int (*checkPrims)(int show) = nullptr;
  // 1 while the problems of the last check wait for their repair.
  int (*primRepairPending)() = nullptr;
  // Repairs the problems the last check listed.
  void (*repairPrims)() = nullptr;
};

// The one set of hooks.
CAD_ModelHooks& CAD_Hooks();

// The hooks' calls, doing nothing (and answering -1) where none is set.
inline LONG CAD_PaintChangedExternal(CAD_FileData& file) {
  return CAD_Hooks().paintChangedExternal ? CAD_Hooks().paintChangedExternal(file) : -1;
}

inline void CAD_CallPluginHook(const char* name) {
  if (CAD_Hooks().callPluginHook) CAD_Hooks().callPluginHook(name);
}
inline void CAD_RegisterElementTypes() {
  if (CAD_Hooks().registerElementTypes) CAD_Hooks().registerElementTypes();
}
inline LONG CAD_ActiveViewWindow() { return CAD_Hooks().activeViewWindow ? CAD_Hooks().activeViewWindow() : 0; }
// -1 without a view that could draw it.
inline int CAD_SaveThumbnail(const char* path) {
  return CAD_Hooks().saveThumbnail ? CAD_Hooks().saveThumbnail(path) : -1;
}
inline void CAD_RedrawProject() {
  if (CAD_Hooks().redrawProject) CAD_Hooks().redrawProject();
}
inline int CAD_DeleteSelectItem() { return CAD_Hooks().deleteSelectItem ? CAD_Hooks().deleteSelectItem() : 0; }
inline int CAD_CountSelectItem() { return CAD_Hooks().countSelectItem ? CAD_Hooks().countSelectItem() : 0; }
inline int CAD_GetAttributeTypeDefault(int kind, char* type, char* attr, int* copy, int* mask, int* seq) {
  return CAD_Hooks().getAttributeTypeDefault ? CAD_Hooks().getAttributeTypeDefault(kind, type, attr, copy, mask, seq)
                                             : -1;
}
