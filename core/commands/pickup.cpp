#include "core/commands/pickup.h"

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/shellsvc.h"
#include "core/api/state.h"
#include "core/api/styles.h"
#include "core/commands/framework.h"
#include "core/geometry/sge.h"

#include <cstring>

CAD_AttrPickComClass AttrPickCom;
CAD_LayerPickComClass LayerPickCom;
CAD_AnglePickComClass AnglePickCom;

namespace {

constexpr int kAttrPick = 716, kLayerPick = 717, kAnglePick = 718, kAnglePick2 = 719;

// The element under the point: its kind (1 or more), 0 for none, -1 when
// several lie equally near (the scan has said so).
LONG Scan(double x, double y, LONG* prim, double* v) {
  LONG element = -1;
  char kind = 0;
  LONG n = CLI_ScanElementPoint(x, y, prim, &element, &kind, v, 0);
  return n < 0 ? -1 : n == 0 ? 0 : kind;
}

// The prim under the point with its attributes, made the current prim;
// false when the point finds none (or several equally near).
bool PickPrim(double x, double y, CLI_PrimAttrInfoTag& a) {
  LONG prim = -1;
  double v[7] = {};
  if (Scan(x, y, &prim, v) < 1) return false;
  if (CLI_GetPrimAttr(prim, &a) != 0) return false;
  CLI_SetCurPrim(prim);
  return true;
}

// Ends the pick: the point cursor goes and the interruption with it.
int Done(CAD_PickUpComClass& c) {
  CLI_ResetSelPointCursor();
  c.Cancel();
  return 1;
}

}  // namespace

int CAD_PickUpComClass::Init() {
  CLI_SetSelPointCursor();
  const unsigned id = Id();
  CLI_OutputMessage(id == kAttrPick ? 2400 : id == kLayerPick ? 2401 : 2402);
  return 1;
}

int CAD_PickUpComClass::RButtonDown(double, double) {
  CLI_ResetSelPointCursor();
  return Cancel();
}

int CAD_PickUpComClass::Cancel() {
  CLI_UnsetInterruptCommand();
  return 0;
}

int CAD_AttrPickComClass::LButtonUp(double x, double y) {
  CLI_PrimAttrInfoTag a{};
  if (!PickPrim(x, y, a)) return 0;
  // A style the prim has no record of (or none at all) leaves the current
  // one as it is.
  CAD_LStyleStruct ls{};
  if (a.LStyle != 0 && CLI_GetLStyle(static_cast<short>(a.LStyle), &ls) == 0) CLI_SetCurLStyle(ls.Id);
  CAD_ColorStruct col{};
  if (a.Color != 0 && CLI_GetColor(static_cast<short>(a.Color), &col) == 0) CLI_SetCurColor(col.Id);
  CAD_FontStruct font{};
  if (a.Font != 0 && CLI_GetFont(static_cast<short>(a.Font), &font) == 0) CLI_SetCurFont(font.Id);
  // No pattern is pattern 0: the prim's "none" is taken as it is.
  CAD_PatternStruct pat{};
  short pattern = 0;
  if (a.Pattern != 0 && CLI_GetPattern(static_cast<short>(a.Pattern), &pat) == 0) pattern = pat.Id;
  CLI_SetCurPattern(pattern);
  CLI_UpdateSystemMenu();
  return Done(*this);
}

int CAD_LayerPickComClass::LButtonUp(double x, double y) {
  CLI_PrimAttrInfoTag a{};
  if (!PickPrim(x, y, a)) return 0;
  CLI_LayerStruct layer{};
  if (CLI_GetLayer(&layer, a.Layer) != 0) return 0;
  const short plan = CLI_GetCurPlan();
  const LONG n = CLI_CountLayer(plan);
  for (LONG pos = 0; pos < n; ++pos) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(plan, &l, pos) != 0 || std::strcmp(l.Name, layer.Name) != 0) continue;
    if (CLI_SetLayerMode(plan, pos, static_cast<char>(1)) < 0) return 0;
    CLI_SetDrawPLayer(plan, pos);
    CLI_SetCurPlan(plan);
    API_RefreshPlanLayerBar();
    return Done(*this);
  }
  return 0;  // the current plan has no layer of that name: wait for another click
}

int CAD_AnglePickComClass::LButtonUp(double x, double y) {
  LONG prim = -1;
  double v[7] = {};
  const LONG kind = Scan(x, y, &prim, v);
  if (kind < 0) return 0;
  if (kind != PRIMDATA_LINE && kind != PRIMDATA_WLINE && kind != PRIMDATA_SUNPO && kind != PRIMDATA_RAY) {
    CLI_OutputMessage(1142);
    return Done(*this);
  }
  double angle = 0;
  if ((v[0] == v[2] && v[1] == v[3]) || SGE_Angle2Pnt_02(v[0], v[1], v[2], v[3], &angle) != 0) {
    CLI_OutputMessage(1141);
  } else if (CommandState.Command) {
    CommandState.Command->InputAngle(angle);
  }
  return Done(*this);
}

CAD_DrawComClass* EDT_PickUpCommand(int id) {
  CAD_PickUpComClass* c = id == kAttrPick                       ? static_cast<CAD_PickUpComClass*>(&AttrPickCom)
                          : id == kLayerPick                    ? static_cast<CAD_PickUpComClass*>(&LayerPickCom)
                          : id == kAnglePick || id == kAnglePick2 ? static_cast<CAD_PickUpComClass*>(&AnglePickCom)
                                                                  : nullptr;
  if (c) c->Id(static_cast<unsigned>(id));
  return c;
}
