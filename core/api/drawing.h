// The drawing protocol of the programming interface: creating a prim and
// giving it attributes and geometry. A caller makes the layer and object
// current, inserts a prim, makes it current, sets its attributes and appends
// its geometry with the Draw calls, in drawing coordinates of the current
// window. Every call acts on the current project's current prim and answers
// -1, doing nothing, without one.
#pragma once

#include "core/database/filedata.h"
#include "platform/base/wintypes.h"

// ----- Prims -----
LONG CLI_InsertPrim();
int CLI_SetCurPrim(LONG index);
int CLI_DeletePrim(LONG index);
LONG CLI_ChangePrimObject(LONG index);
LONG CLI_MovePrim(LONG index);
LONG CLI_CopyPrim(LONG index);
LONG CLI_PastePrim(LONG bufferIndex);
LONG CLI_GetPrimObject();
LONG CLI_GetPrimGroup();
LONG CLI_CountPrim();

// ----- Attributes of the current prim -----
int CLI_SetColor(short id);
int CLI_SetLStyle(short id);
int CLI_SetFont(short id);
int CLI_SetPattern(short id);
int CLI_SetBack(short id);
// The gradation fill of the current prim (its back colour cleared); all
// zero removes it.
int CLI_SetGradation(char kind, char pattern, char outline, short colour1, short colour2, double angle);
int CLI_SetHideMyself(int on);
int CLI_SetHidePartner(int on);
int CLI_SetHideLow(int on);
int CLI_SetAttr(CLI_PrimAttrTag* attr);

// ----- Geometry: each answers the index of the last record appended -----
LONG CLI_DrawPoint(double x, double y);
LONG CLI_DrawMove(double x, double y);
LONG CLI_DrawLine(double x, double y);
LONG CLI_DrawLine(double x1, double y1, double x2, double y2);
LONG CLI_DrawWLine(double x1, double y1, double x2, double y2);
LONG CLI_DrawCircle(double x, double y, double r);
LONG CLI_DrawArc(double x, double y, double r, double start, double end, double sweep);
LONG CLI_DrawFan(double x, double y, double r, double start, double end, double sweep);
LONG CLI_DrawText(double x, double y, double rotation, char* text, unsigned short align);
LONG CLI_DrawSunpo(double x1, double y1, double x2, double y2);
LONG CLI_DrawSunpo(double x1, double y1, double x2, double y2, double tx, double ty, double rotation, char* text,
                   unsigned short align);
LONG CLI_DrawRay(double x1, double y1, double x2, double y2);
LONG CLI_DrawEllipse(double x, double y, double vx, double vy, double eccentricity);
LONG CLI_DrawEllipseArc(double x, double y, double vx, double vy, double start, double sweep, double eccentricity);
LONG CLI_DrawSplineStart(double x, double y);
LONG CLI_DrawSplinePoint(double x, double y);
LONG CLI_DrawSplineEnd(double x, double y);
LONG CLI_DrawSpline(LONG n, double* xs, double* ys);

// ----- The fixed point: the base of relative coordinates -----
void CLI_SetFixPoint(double x, double y);
void CLI_StoreFixPoint();
void CLI_RestoreFixPoint();

// ----- Changes of the selected prims, applied when the selection is reset -----
int CLI_ChangeLStyle(short id);
int CLI_ChangeColor(short id);
int CLI_ChangeFont(short id);
int CLI_ChangePattern(short id);
int CLI_ChangeHideMyself(int value);
int CLI_ChangeHidePartner(int value);
int CLI_ChangeHideLow(int value);
