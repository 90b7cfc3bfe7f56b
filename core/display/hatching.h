// The hatching call of the interface: the hatching of the current prim
// stored in its own points (the format lines are read through
// core/api/styles.h).
#pragma once

#include "core/database/records.h"
#include "platform/base/wintypes.h"

// Hatches the current prim of the current project into its points: the
// worker's result, -1 when no project is current.
int CLI_DrawHatching(double angle);

// Most cuts one hatching makes (a cut per cell, or per row or column of a
// joined line); a pattern that would need more over its outline is not
// drawn: a tiny repeat would otherwise keep every paint busy.
constexpr double CAD_HATCH_MAX_CUTS = 250000.0;
