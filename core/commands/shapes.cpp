#include "core/commands/shapes.h"

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/commands/lines.h"

bool DRW_BeginPatternFigure() {
  if (!DRW_BeginFigure()) return false;
  if (CLI_GetCurPattern() >= 0) CLI_SetPattern(CLI_GetCurPattern());
  return true;
}
