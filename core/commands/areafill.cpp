#include "core/commands/areafill.h"

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/classlib/input.h"
#include "core/commands/lines.h"
#include "core/dialogs/gradation.h"
#include "core/shell/systembar.h"

CAD_OnePointFillComClass OnePointFillCom;

int DRW_PrimPickInput::Init() {
  CLI_CommandInit();
  int answer = CLI_ResetSelectPrim();
  CLI_SetSelPointCursor();
  CLI_OutputMessage(StartPrompt());
  return answer;
}

LONG DRW_PrimPickInput::Scan(double x, double y, LONG* prim, LONG* element) {
  char kind = 0;
  double v[7] = {};
  return CLI_ScanElementPoint(x, y, prim, element, &kind, v, 0);
}

int CAD_OnePointFillComClass::LButtonUp(double x, double y) {
  LONG prim = -1, element = -1;
  const LONG found = Scan(x, y, &prim, &element);
  if (found == 0) {
    CLI_OutputMessage(2353);
    return 1;
  }
  if (found < 0) return 1;  // several candidates: the first is marked
  CLI_OutputMessage(2350);
  Mouse.Wait();
  const int r = CLI_CreateArea(element, prim, x, y, nullptr, 0);  // element first, as a scan gives them
  Mouse.BackCursor();
  if (r == -2) {
    CLI_OutputMessage(2352);
    return 1;
  }
  if (r != 0 || CLI_StartAreaData() != 0) {
    CLI_OutputMessage(2351);
    return 1;
  }
  if (DRW_BeginFigure()) {
    CLI_SetPattern(0);
    if (APP_GetColorBoxSelData() == -2) {
      char kind = 0, direction = 0, outline = 0;
      short c1 = 0, c2 = 0, oc = 0;
      double angle = 0;
      CLI_GetGradationInfo(&kind, &direction, &outline, &c1, &c2, &oc, &angle);
      CLI_SetGradation(kind, direction, outline, c1, c2, 0.0);
      CLI_SetColor(oc);
    } else {
      CLI_SetBack(CLI_GetCurColor());
    }
    // The outline element by element: lines and arcs; other kinds are not
    // copied.
    double e[7];
    for (char k; (k = CLI_GetAreaData(e)) > 0;) {
      if (k == 2) CLI_DrawLine(e[0], e[1], e[2], e[3]);
      if (k == 5) CLI_DrawArc(e[0], e[1], e[2], e[3], e[4], e[5]);
    }
  }
  Init();
  return 1;
}
