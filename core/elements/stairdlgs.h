// The size dialogs of the stairs (turning 541, turning with a rounded
// landing 542, straight 543), each with a schematic of its kind, and the
// size dialog of the arc elements ("ATTR_RWALL_PLANE"), whose title, labels
// and factory values follow the kind of the running arc command.
#pragma once

#include <functional>

#include "core/elements/sizedlgs.h"
#include "platform/base/wintypes.h"

class C_DIALOGBOX;

// A stair command's presets by index 0 to 3: its counts (4 for the turning
// kinds, 2 for the straight one) and lengths (9, or 4).
struct ELM_StairAccess {
  std::function<void(int, short*, double*)> get;
  std::function<void(int, const short*, const double*)> set;
};

// The dialog of the stair command id on its presets; false for another id.
bool ELM_RunStairDialog(int commandId, const ELM_StairAccess& presets);
// The schematic of the kind painted into a picture of the given size.
bool ELM_PaintStairSchematic(int commandId, HDC dc, int width, int height);
// The number of its line segments, -1 for an unknown kind.
int ELM_StairSchematicSegments(int commandId);

// The arc dialog on the arc store's presets of the running command's kind.
bool ELM_RunArcSizeDialog(const ELM_PresetAccess& presets);

C_DIALOGBOX* ELM_StairDialog(int commandId);
C_DIALOGBOX& ELM_ArcSizeDialog();
