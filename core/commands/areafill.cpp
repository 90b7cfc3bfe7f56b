#include "core/commands/areafill.h"

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/classlib/input.h"
#include "core/commands/hooks.h"
#include "core/commands/lines.h"
#include "core/geometry/sge_positions.h"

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

namespace {

// The point of the picked element nearest the click: the foot on a line,
// the point of a circle or arc towards the click. False for other kinds or
// when there is none (a click on a circle's centre).
bool OnElement(char kind, const double* v, double x, double y, double* ox, double* oy) {
  if (kind == 2 || kind == 3) {
    double d = 0;
    return SGE_LengthLinPnt_02(v[0], v[1], v[2], v[3], x, y, &d, ox, oy) >= 0;
  }
  if (kind == 4 || kind == 5) return SGE_PosPntPnt_02(v[0], v[1], x, y, v[2], ox, oy) >= 0;
  return false;
}

}  // namespace

int CAD_OnePointFillComClass::LButtonUp(double x, double y) {
  LONG prim = -1, element = -1;
  char kind = 0;
  double v[7] = {};
  const LONG found = CLI_ScanElementPoint(x, y, &prim, &element, &kind, v, 0);
  if (found == 0) {
    CLI_OutputMessage(2353);
    return 1;
  }
  if (found < 0) return 1;  // several candidates: the first is marked
  CLI_OutputMessage(2350);
  Mouse.Wait();
  int r = CLI_CreateArea(element, prim, x, y, nullptr, 0);  // element first, as a scan gives them
  // A click on an edge lands a little to one side of it, often outside the
  // area it bounds: then the area beside the picked element is taken.
  double ex, ey;
  if (r == -1 && OnElement(kind, v, x, y, &ex, &ey)) r = CLI_CreateArea(element, prim, ex, ey, nullptr, 0);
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
    if (API_ColorBoxSelection() == -2) {
      char kind = 0, direction = 0, outline = 0;
      short c1 = 0, c2 = 0, oc = 0;
      double angle = 0;
      CMD_GradationInfo(&kind, &direction, &outline, &c1, &c2, &oc, &angle);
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
