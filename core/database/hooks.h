// Calls the model makes into the layers above it. The model does not paint,
// yet a few of its changes are shown as soon as they are made: loading a
// reference drawing and transferring layers repaint the external object
// that changed. Painting sets these hooks when the library is loaded; a hook
// that is not set does nothing.
#pragma once

#include "platform/base/wintypes.h"

class CAD_FileData;

struct CAD_ModelHooks {
  // Repaints the project's changed external object in the current window
  // (CAD_FileData::PaintChangedExternal).
  LONG (*paintChangedExternal)(CAD_FileData& file) = nullptr;
};

// The one set of hooks.
CAD_ModelHooks& CAD_Hooks();

// The hooks' calls, doing nothing (and answering -1) where none is set.
inline LONG CAD_PaintChangedExternal(CAD_FileData& file) {
  return CAD_Hooks().paintChangedExternal ? CAD_Hooks().paintChangedExternal(file) : -1;
}
