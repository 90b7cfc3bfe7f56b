// The interface's grid calls, over the current window's grid.
#include "core/api/grid.h"

#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/windowdata.h"

int CLI_GetGrid(char* mode, double* px, double* py, double* ox, double* oy) {
  if (!CurWindow) return -1;
  if (mode) *mode = CurWindow->GetGrid();
  double x = 0, y = 0;
  CurWindow->GetGridPitch(&x, &y);
  if (px) *px = x;
  if (py) *py = y;
  CurWindow->GetGridOrigin(&x, &y);
  if (ox) *ox = x;
  if (oy) *oy = y;
  return 0;
}

int CLI_SetGrid(char mode, double px, double py, double ox, double oy) {
  if (!CurWindow) return -1;
  CurWindow->SetGrid(mode);
  CurWindow->SetGridPitch(px, py);
  CurWindow->SetGridOrigin(ox, oy);
  CAD_RedrawProject();
  return 0;
}
