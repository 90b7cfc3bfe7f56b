// A plug-in that redraws stored fittings as other code does: through the
// core's exported entries, resolved by name when the plug-in is loaded.
#include "core/elements/fittings.h"

extern "C" void RedrawPlan(LONG object, char* type, double* values, double* previous, double* base, int mode,
                           int insert, short shutter, short subtype) {
  CLI_DrawFitPlaneObject(object, type, values, previous, base, mode, insert, shutter, subtype);
}
extern "C" void RedrawArc(LONG object, char* type, double* values, double* previous, double* base, int mode,
                          int insert, short shutter) {
  CLI_DrawFitArcObject(object, type, values, previous, base, mode, insert, shutter);
}
extern "C" void RedrawSect(LONG object, char* type, double* values, double* previous, double* base, int mode,
                           int insert, short subtype) {
  CLI_DrawFitSectObject(object, type, values, previous, base, mode, insert, subtype);
}
extern "C" int PlanQuadrant(LONG object, char* type, double* previous, short subtype) {
  return ELM_FitPlaneQuadrant(object, type, previous, subtype);
}
extern "C" int ArcQuadrant(LONG object) { return ELM_ArcFixQuadrant(object); }
extern "C" int SectQuadrant(LONG object) { return ELM_SectFitQuadrant(object); }
