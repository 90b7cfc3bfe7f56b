// The building drawing mode: which of the two building drawing commands ran
// last, plan drawing (531) or section drawing (532). The commands' menu
// items show it by their checks.
#pragma once

// APP_BuildingDrawMode, the mode itself, is kept with the shared state.
#include "core/api/state.h"

constexpr int APP_PLAN_DRAWING_COMMAND = 531;
constexpr int APP_SECTION_DRAWING_COMMAND = 532;

// For 531: checks 531, unchecks 532 and sets mode 1; for 532 the reverse and
// mode 2; other ids do nothing.
void APP_SetBuildingDrawMode(int id);
