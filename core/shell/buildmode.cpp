/*
 * Switches between plan and section drawing. Both menu checks and the stored mode change together,
 * so they agree.
 */
#include "core/shell/buildmode.h"

#include "core/shell/shellcontrol.h"

void APP_SetBuildingDrawMode(int id) {
  if (id != APP_PLAN_DRAWING_COMMAND && id != APP_SECTION_DRAWING_COMMAND) return;
  const bool plan = id == APP_PLAN_DRAWING_COMMAND;
  ShellControl.CheckCommand(APP_PLAN_DRAWING_COMMAND, plan ? 1 : 0);
  ShellControl.CheckCommand(APP_SECTION_DRAWING_COMMAND, plan ? 0 : 1);
  APP_BuildingDrawMode = plan ? 1 : 2;
}
