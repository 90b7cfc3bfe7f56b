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
  // The default flags of an attribute of an object type (kind 1 system,
  // else user): 0 and the flags, or -1 when it has no default.
  int (*getAttributeTypeDefault)(int kind, char* type, char* attr, int* copy, int* mask, int* seq) = nullptr;
};

// The one set of hooks.
CAD_ModelHooks& CAD_Hooks();

// The hooks' calls, doing nothing (and answering -1) where none is set.
inline LONG CAD_PaintChangedExternal(CAD_FileData& file) {
  return CAD_Hooks().paintChangedExternal ? CAD_Hooks().paintChangedExternal(file) : -1;
}
inline int CAD_GetAttributeTypeDefault(int kind, char* type, char* attr, int* copy, int* mask, int* seq) {
  return CAD_Hooks().getAttributeTypeDefault ? CAD_Hooks().getAttributeTypeDefault(kind, type, attr, copy, mask, seq)
                                             : -1;
}
