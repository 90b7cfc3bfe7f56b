// Reading prims back: the walk of a prim's drawing data element by element
// (kinds of CAD_PrimElementKind, values as doubles into a caller's array of
// at least 10), its attributes, the replay of an element into the current
// prim, the conversion of an element, the area and closedness of a prim,
// and the box of an element.
//
// The area is measured in the prim's stored coordinates throughout: arcs
// and segments are compared in the same coordinates, so sectors and
// circular segments are recognised on scaled and moved layers too. Point
// lists grow with the prim; nothing is cut at a fixed count.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

// Element kinds of a data walk.
enum CAD_PrimElementKind : char {
  PRIMDATA_END = 0,
  PRIMDATA_LINE = 2,
  PRIMDATA_WLINE = 3,
  PRIMDATA_CIRCLE = 4,
  PRIMDATA_ARC = 5,
  PRIMDATA_TEXT = 7,
  PRIMDATA_SUNPO = 8,
  PRIMDATA_POINT = 9,
  PRIMDATA_ELLIPSE = 10,
  PRIMDATA_ELLARC = 11,
  PRIMDATA_SPLINE_END = 12,
  PRIMDATA_SPLINE_START = 13,
  PRIMDATA_SPLINE_POINT = 14,
  PRIMDATA_RAY = 15,
};

#pragma pack(push, 2)
struct CLI_PrimAttrInfoTag {
  int16_t LStyle;
  int16_t Font;
  int16_t Color;
  int16_t Back;
  int16_t Pattern;
  int16_t Reserved;  // the prim record's field after its flag word
  int16_t Layer;     // layer index
  int32_t Owner;     // object index, or the group id of a group's prim
  int32_t HideMine;
  int32_t HidePartner;
};
#pragma pack(pop)

int CLI_StartPrimData(LONG prim);
int CLI_StartPrimTrueData(LONG prim);
char CLI_GetPrimData(double* out);
char* CLI_GetPrimText();
char* CLI_GetPrimSunpoText();
int CLI_GetPrimAttr(LONG prim, CLI_PrimAttrInfoTag* out);
int CLI_DrawPrim(char kind, double* values, char* text);
char CLI_ConvertPrim(char kind, double* in, double* offset, double* base, double angle, double* scale, double* out,
                     int mirrorX, int mirrorY, double* unused);
int CLI_CalcPrimArea(LONG prim, double* area);
int CLI_CheckPrimClosed(LONG prim, int* count, int* more);
int CLI_GetPrimDataRect(char kind, double* values, double* minX, double* minY, double* maxX, double* maxY, short font,
                        short layer);

// The closed area round a point bounded by elements of the drawing, found
// from an element and its prim (as a point scan gives them). With a filter,
// only prims of objects of those type ids take part. 0 found, -2 the outline
// would grow too long, -1 otherwise. The outline is then read with the walk:
// kinds 2 (line, 4 doubles), 4 (circle, 3) and 5 (arc, 6), 0 at its end;
// Start gives -1 when there is no outline.
int CLI_CreateArea(LONG element, LONG prim, double x, double y, int* typeFilter, int filterCount);
int CLI_StartAreaData();
char CLI_GetAreaData(double* out);
