// The hatching calls of the interface: the hatching of the current prim
// stored in its own points, and the format lines of hatch patterns.
#pragma once

#include "core/database/records.h"
#include "platform/base/wintypes.h"

// Hatches the current prim of the current project into its points: the
// worker's result, -1 when no project is current.
int CLI_DrawHatching(double angle);
// The format lines of a pattern id, from the current project's patterns or,
// without one, from the system's: 0 while a line is there, -1 when none is.
LONG CLI_StartFormatData(short formatId);
LONG CLI_GetFormatData(CAD_PatFormStruct* out);

// Most cuts one hatching makes (a cut per cell, or per row or column of a
// joined line); a pattern that would need more over its outline is not
// drawn: a tiny repeat would otherwise keep every paint busy.
constexpr double CAD_HATCH_MAX_CUTS = 250000.0;
