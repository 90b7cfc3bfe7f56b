#include "core/api/drawing.h"

#include "core/database/filelist.h"
#include "core/api/state.h"

// The call on the current project; -1 without one.
#define ON_FILE(expr) (CurFile ? static_cast<LONG>(CurFile->expr) : LONG(-1))

LONG CLI_InsertPrim() { return ON_FILE(InsertPrim()); }
int CLI_SetCurPrim(LONG index) { return int(ON_FILE(SetCurPrim(index))); }
int CLI_DeletePrim(LONG index) { return int(ON_FILE(DeletePrim(index))); }
LONG CLI_ChangePrimObject(LONG index) { return ON_FILE(ModifyPrim(index, 1)); }
LONG CLI_MovePrim(LONG index) { return ON_FILE(ModifyPrim(index, 4)); }
LONG CLI_CopyPrim(LONG index) { return ON_FILE(CopyPrim(index, 5)); }
LONG CLI_PastePrim(LONG bufferIndex) { return ON_FILE(PastePrim(bufferIndex, 7)); }
LONG CLI_GetPrimObject() { return ON_FILE(GetCurPrimObject()); }
LONG CLI_GetPrimGroup() { return ON_FILE(GetCurPrimGroup()); }
LONG CLI_CountPrim() { return CurFile ? CurFile->CountPrim() : 0; }

int CLI_SetColor(short id) { return int(ON_FILE(SetCurPrimColor(id))); }
int CLI_SetLStyle(short id) { return int(ON_FILE(SetCurPrimLStyle(id))); }
int CLI_SetFont(short id) { return int(ON_FILE(SetCurPrimFont(id))); }
int CLI_SetPattern(short id) { return int(ON_FILE(SetCurPrimPattern(id, 0))); }
int CLI_SetBack(short id) { return int(ON_FILE(SetCurPrimBack(id))); }
int CLI_SetGradation(char kind, char pattern, char outline, short colour1, short colour2, double angle) {
  return int(ON_FILE(SetCurPrimGradation(uint8_t(kind), uint8_t(pattern), uint8_t(outline), colour1, colour2, angle)));
}
int CLI_SetHideMyself(int on) { return int(ON_FILE(SetCurPrimHideMine(on))); }
int CLI_SetHidePartner(int on) { return int(ON_FILE(SetCurPrimHidePartner(on))); }
int CLI_SetHideLow(int on) { return int(ON_FILE(SetCurPrimHideLow(on))); }
int CLI_SetAttr(CLI_PrimAttrTag* attr) { return int(ON_FILE(SetCurPrimAttr(attr))); }

LONG CLI_DrawPoint(double x, double y) { return ON_FILE(DrawPoint(x, y)); }
LONG CLI_DrawMove(double x, double y) { return ON_FILE(DrawMove(x, y)); }
LONG CLI_DrawLine(double x, double y) { return ON_FILE(DrawLineTo(x, y)); }
LONG CLI_DrawLine(double x1, double y1, double x2, double y2) { return ON_FILE(DrawLine(x1, y1, x2, y2)); }
LONG CLI_DrawWLine(double x1, double y1, double x2, double y2) { return ON_FILE(DrawWLine(x1, y1, x2, y2)); }
LONG CLI_DrawCircle(double x, double y, double r) { return ON_FILE(DrawCircle(x, y, r)); }
LONG CLI_DrawArc(double x, double y, double r, double start, double end, double sweep) {
  return ON_FILE(DrawArc(x, y, r, start, end, sweep));
}
LONG CLI_DrawFan(double x, double y, double r, double start, double end, double sweep) {
  return ON_FILE(DrawFan(x, y, r, start, end, sweep));
}
LONG CLI_DrawText(double x, double y, double rotation, char* text, unsigned short align) {
  return ON_FILE(DrawText(x, y, rotation, text, align));
}
LONG CLI_DrawSunpo(double x1, double y1, double x2, double y2) { return ON_FILE(DrawSunpo(x1, y1, x2, y2)); }
LONG CLI_DrawSunpo(double x1, double y1, double x2, double y2, double tx, double ty, double rotation, char* text,
                   unsigned short align) {
  return ON_FILE(DrawSunpoText(x1, y1, x2, y2, tx, ty, text, rotation, align));
}
LONG CLI_DrawRay(double x1, double y1, double x2, double y2) { return ON_FILE(DrawRay(x1, y1, x2, y2)); }
LONG CLI_DrawEllipse(double x, double y, double vx, double vy, double eccentricity) {
  return ON_FILE(DrawEllipse(x, y, vx, vy, eccentricity));
}
LONG CLI_DrawEllipseArc(double x, double y, double vx, double vy, double start, double sweep, double eccentricity) {
  return ON_FILE(DrawEllipseArc(x, y, vx, vy, start, sweep, eccentricity));
}
LONG CLI_DrawSplineStart(double x, double y) { return ON_FILE(DrawSplineStart(x, y)); }
LONG CLI_DrawSplinePoint(double x, double y) { return ON_FILE(DrawSplinePoint(x, y)); }
LONG CLI_DrawSplineEnd(double x, double y) { return ON_FILE(DrawSplineEnd(x, y)); }
LONG CLI_DrawSpline(LONG n, double* xs, double* ys) { return ON_FILE(DrawSpline(static_cast<int>(n), xs, ys)); }

void CLI_SetFixPoint(double x, double y) { FixPoint = {x, y}; }
void CLI_StoreFixPoint() { SavedFixPoint = FixPoint; }
void CLI_RestoreFixPoint() { FixPoint = SavedFixPoint; }

int CLI_ChangeLStyle(short id) { return int(ON_FILE(ChangeLStyle(static_cast<uint16_t>(id)))); }
int CLI_ChangeColor(short id) { return int(ON_FILE(ChangeColor(static_cast<uint16_t>(id)))); }
int CLI_ChangeFont(short id) { return int(ON_FILE(ChangeFont(static_cast<uint16_t>(id)))); }
int CLI_ChangePattern(short id) { return int(ON_FILE(ChangePattern(static_cast<uint16_t>(id)))); }
int CLI_ChangeHideMyself(int value) { return int(ON_FILE(ChangeHideMyself(value))); }
int CLI_ChangeHidePartner(int value) { return int(ON_FILE(ChangeHidePartner(value))); }
int CLI_ChangeHideLow(int value) { return int(ON_FILE(ChangeHideLow(value))); }
