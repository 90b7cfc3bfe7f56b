// What a converter makes before it reads a drawing into the project of the
// window it is given, for the tests' own readers: a plan "図面" with one
// drawing layer, current.
#pragma once

#include <cstdio>

#include "core/api/frame.h"
#include "core/api/planlayer.h"

namespace cmdtest {

// The plan's id, or -1 when it or its layer could not be made.
inline short NewReaderPlan(LONG windowId, const char* layerName) {
  if (CLI_SetCurProject(windowId) != 0) return -1;
  CLI_PlanStruct plan{};
  std::snprintf(plan.Name, sizeof plan.Name, "%s", "図面");
  const short planId = CLI_InsertPlan(&plan, -1);
  CLI_LayerStruct layer{};
  std::snprintf(layer.Name, sizeof layer.Name, "%s", layerName);
  layer.Mode = 1;
  if (planId < 0 || CLI_InsertLayer(planId, &layer, 0) < 0) return -1;
  CLI_SetCurProject(windowId);
  CLI_CopyPLayer(1);
  CLI_CopyLayer(1);
  CLI_SetCurPlan(planId);
  return planId;
}

}  // namespace cmdtest
