// Creating one whole prim of a shape in one call. The short form takes two
// hide flags and uses the window's drawing layer and the current styles;
// the long form takes a layer index and the attributes. Both run the
// drawing protocol: the layer made current, the last selected object made
// current (so the prim joins it), the prim inserted with its attributes,
// its geometry recorded. Angles are in degrees.
//
// A failed check gives -1 before anything is made. A prim whose geometry
// could not be recorded (a circle of radius 0.001 records nothing) is taken
// away again and answers -1: an empty prim is never handed out as made.
#pragma once

#include "core/database/filedata.h"
#include "platform/base/wintypes.h"

// The corners, centre and sides of the rectangle with opposite corners p1
// and p2 whose sides run at the angle (degrees): corners P1 = p1, P2, P3 = p2,
// P4; width the longer side, height the shorter, direction (degrees) along
// the longer one. -1 when the rectangle is degenerate.
int API_CalcRotatedRect(double x1, double y1, double x2, double y2, double angle, double* cornersX, double* cornersY,
                        double* cx, double* cy, double* width, double* height, double* direction);

#define CLI_CREATE_FORMS(name, ...)                      \
  LONG name(__VA_ARGS__, int hideMine, int hidePartner); \
  LONG name(__VA_ARGS__, short layer, CLI_PrimAttrTag attr);

CLI_CREATE_FORMS(CLI_CreatePrimPoint, double x, double y)
CLI_CREATE_FORMS(CLI_CreatePrimLine, double x1, double y1, double x2, double y2)
CLI_CREATE_FORMS(CLI_CreatePrimPolyLine, int n, double* x, double* y)
CLI_CREATE_FORMS(CLI_CreatePrimWLine, double x1, double y1, double x2, double y2, double width)
CLI_CREATE_FORMS(CLI_CreatePrimPolyWLine, int n, double* x, double* y, double width)
CLI_CREATE_FORMS(CLI_CreatePrimRect, double x1, double y1, double x2, double y2, double angle)
CLI_CREATE_FORMS(CLI_CreatePrimRectCenter, double cx, double cy, double width, double height, double angle)
CLI_CREATE_FORMS(CLI_CreatePrimPolygon, int n, double* x, double* y)
CLI_CREATE_FORMS(CLI_CreatePrimCircle, double x, double y, double r)
CLI_CREATE_FORMS(CLI_CreatePrimArc, double x, double y, double r, double start, double sweep)
CLI_CREATE_FORMS(CLI_CreatePrimFan, double x, double y, double r, double start, double sweep)
CLI_CREATE_FORMS(CLI_CreatePrimEllipse, double x, double y, double width, double height, double angle)
CLI_CREATE_FORMS(CLI_CreatePrimEllipseArc, double x, double y, double width, double height, double angle, double start,
                 double sweep)
CLI_CREATE_FORMS(CLI_CreatePrimSpline, int n, double* x, double* y)
CLI_CREATE_FORMS(CLI_CreatePrimText, double x, double y, double angle, char* text, char halign, char valign)
CLI_CREATE_FORMS(CLI_CreatePrimArcMaterial, double x, double y, double r1, double r2, double start, double sweep)
CLI_CREATE_FORMS(CLI_CreatePrimInfinityLine, double x1, double y1, double x2, double y2)
#undef CLI_CREATE_FORMS
LONG CLI_CreatePrimEllipseRect(double x1, double y1, double x2, double y2, double angle, int hideMine, int hidePartner);

// ----- Objects made from a series of such prims -----
struct CLI_ObjectTypeAttrTag;
// Makes a typed object current on the layer, with the attribute values of
// the records (names without a ':' get the prefix "TKMD:"), after resetting
// the selection: the prims created next join it. A type name without ':'
// is "TKMD:" and the name; a type not yet known is registered with typeDef
// ("%s:" when it lacks the ':', "NONAME:" when null). The object index, or
// -1: the layer could not be made current, the type could not be had, or a
// creation is still open. Every start that got past the layer must be ended.
LONG CLI_CreateObjectStart(short layer, char* type, int nSys, int nUser, CLI_ObjectTypeAttrTag* sys,
                           CLI_ObjectTypeAttrTag* user, char* typeDef);
LONG CLI_CreateObjectStart(short layer, char* type, int nSys, int nUser, CLI_ObjectTypeAttrTag* sys,
                           CLI_ObjectTypeAttrTag* user);
// On the window's drawing layer (-1 when it has none).
LONG CLI_CreateObjectStart(char* type, int nSys, int nUser, CLI_ObjectTypeAttrTag* sys, CLI_ObjectTypeAttrTag* user,
                           char* typeDef);
LONG CLI_CreateObjectStart(char* type, int nSys, int nUser, CLI_ObjectTypeAttrTag* sys, CLI_ObjectTypeAttrTag* user);
void CLI_CreateObjectEnd();
