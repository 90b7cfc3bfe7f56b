// A plan project the element commands work in (current, the element types
// registered, the commands' settings reset), with the straight walls the
// core's wall command makes, for the benchmarks of fittings, parts and the
// element plug-in.
#pragma once

#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/commands/params.h"
#include "core/elements/catalogue.h"
#include "core/elements/elemcom.h"

namespace benchplan {

constexpr char kWall[] = "TKMD:壁（平面）";

struct ElementPlan : PlanProject {
  ElementPlan() {
    CurFile = file.get();
    DRW_ResetCommandSettings();
    ELM_RegisterElementTypes();
  }
  // A straight wall 120 thick along x, its outline a closed element.
  void Wall(double x1, double x2, double y) {
    if (ELM_BeginElement(kWall, 1, 1) < 0) return;
    CLI_DrawMove(x1, y - 60);
    CLI_DrawLine(x1, y + 60);
    CLI_DrawLine(x2, y + 60);
    CLI_DrawLine(x2, y - 60);
    CLI_DrawLine(x1, y - 60);
    file->RefreshPrimExtent(file->CountPrim() - 1);
    ELM_WriteAttributes(kWall, {"120", "60"});
  }
};

}  // namespace benchplan
