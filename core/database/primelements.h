// Drawing elements of prims: the mapping of a prim's point records from its
// own layer (and its link placement) into the drawing layer of the current
// window, assembled into segments, circles, arcs, texts, dimensions, points,
// ellipses, splines and rays.
#pragma once

#include <cstdint>

#include "core/database/records.h"

// One drawing element: its kind and up to seven values.
//  1 move (paint decoder), 2 segment, 3 wide-line segment, 4 circle, 5 arc,
//  7 text, 8 dimension line, 9 point, 10 ellipse, 11 elliptic arc,
//  12 spline end, 13 spline start, 14 spline point, 15 ray.
struct CAD_DrawElement {
  char Kind = 0;
  double E[7] = {0, 0, 0, 0, 0, 0, 0};
};

// The walk of one prim: its link placement, the layer factors and the pen.
struct CAD_PrimTransform {
  int32_t Linked = 0;
  int32_t Cursor = 0;
  int32_t Count = 0;
  double BaseX = 0.0, BaseY = 0.0;
  double LinkAngle = 0.0;
  double OffsetX = 0.0, OffsetY = 0.0, Ratio = 1.0;
  double LastX = 0.0, LastY = 0.0;
  double PlaceX = 0.0, PlaceY = 0.0;
  double DrawAngle = 0.0;
  int32_t Rotation = 0;
};

// Text buffer of a decoded prim: 31,999 characters and the terminating zero.
constexpr int CAD_PRIM_TEXT_SIZE = 32000;
// Spline points a decoder stores when its caller names no capacity.
constexpr int CAD_SPLINE_POINTS = 101;

// The layer transform of the project: the drawing layer against the layer of
// the prims being walked.
struct CAD_LayerTransform {
  double DrawScale = 1.0;
  double OriginX = 0.0, OriginY = 0.0;
  double Scale = 1.0;
  double Ratio = 1.0;
  double OffsetX = 0.0, OffsetY = 0.0;
  int32_t Identity = 1;
  double DrawAngle = 0.0;
  int32_t Rotation = 0;
};

// What a decoder keeps between the records of one prim.
struct CAD_DecoderState {
  int32_t TextLength = 0;
  int32_t Dimension = 0;
  double SunpoX = 0.0, SunpoY = 0.0;
};

struct CAD_PointRec;

// Decodes one point record with the given decoder state (paint: the form
// that reports moves and trims dimension zeros). The kind of the element the
// record completes, else 0. Spline points past splineCap are not stored;
// sunpoText, when given, is pointed at the text of the last dimension.
char CAD_DecodePointRec(CAD_DecoderState& state, bool paint, CAD_PrimTransform* t, const CAD_PointRec* rec,
                        int32_t* cursor, CAD_DrawElement* el, char* text, int* splineCount, double* splineX,
                        double* splineY, int splineCap, char** sunpoText);

// The paint decoder's own step for a plain move or line point (a point of
// a prim that is neither linked nor turned), inline for the paint's loop:
// kind 1 or 2 with the decoder's state moved on exactly as
// CAD_DecodePointRec moves it (which takes this step itself), else 0 with
// nothing changed.
inline char CAD_DecodePlainPaintPoint(CAD_DecoderState& state, CAD_PrimTransform& t, const CAD_PointRec& rec,
                                      CAD_DrawElement& el) {
  const uint32_t code = rec.Code;
  if ((code & (STRING_DATA | POINT_DATA)) != POINT_DATA || !(code & (POINT_MOVE | POINT_LINE)) || t.Linked ||
      t.Rotation)
    return 0;
  const double x = rec.X * t.Ratio + t.OffsetX, y = rec.Y * t.Ratio + t.OffsetY;
  double* e = el.E;
  char kind;
  if (code & POINT_MOVE) {
    e[0] = x, e[1] = y;
    kind = 1;
  } else {
    e[0] = t.LastX, e[1] = t.LastY, e[2] = x, e[3] = y;
    kind = 2;
  }
  t.LastX = x, t.LastY = y;
  state.Dimension = 0;
  el.Kind = kind;
  t.Cursor += 1;
  return kind;
}

// The trailing "0" characters of a number text removed (never its first
// character), then a trailing "." ("SetSunpoRound": 1,200.50 -> 1,200.5).
void CAD_TrimDecimalZeros(char* text);
// A dimension's figure: the length rounded to the decimals with thousands
// separators, its trailing zeros dropped with trim; into text (room for
// CAD_PRIM_TEXT_SIZE bytes).
void CAD_DimensionFigure(double length, int decimals, bool trim, char* text);
