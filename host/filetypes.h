// The drawing types the host adds to the File dialogs: the converter
// plug-in registers only its own exchange type, so once the plug-ins are
// loaded the host registers DXF and DWG drawings with the converter's
// readers (mode 0: the import dialog runs), and with the converter's DXF
// and DWG exports as their writers, so that Save As offers both and saves
// through their export dialogs.
#pragma once

#include "platform/base/wintypes.h"

namespace host {

// ﾌｧｲﾙ → DXF/DWG変換: a DWG (R12 to R2000) or DXF drawing chosen, read by
// the engine and written as DXF or DWG of the release and form that the
// target's type names (R2000, R14 or R13; ASCII or binary DXF, or DWG;
// only those the loaded engine writes are offered), with a box saying how it went. 1 converted, 0 cancelled, -1 refused
// (the box names the file and the reason).
int ConvertDrawing(HWND owner);

// Save As of a DWG drawing: the release asked in a dialog (0 R12, 1 R13,
// 2 R14, 3 R2000; `chosen` checked first, or the latest release before it
// that the loaded engine writes; those it does not write are greyed); -1
// when cancelled. The engine is the build the setting [Settings] Engine
// names (libkadrix40.so by default; libkadrix40r14.so, the older build,
// writes no R2000).
int AskDwgRelease(HWND owner, int chosen);

// Registers the types of every loaded module that exports the readers;
// the number of types registered.
int RegisterDrawingTypes();

}  // namespace host
