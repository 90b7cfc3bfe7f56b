// Drawing elements of prims: the mapping of a prim's point records from its
// own layer (and its link placement) into the drawing layer of the current
// window, assembled into segments, circles, arcs, texts, dimensions, points,
// ellipses, splines and rays.
#pragma once

#include <cstdint>
#include <cstring>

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

// A text record's piece appended to the prim's text (up to its room), and
// the dimension's text pointed at it unless the piece ends a dimension's
// empty figure.
inline void CAD_AppendPrimText(CAD_DecoderState& state, const CAD_PointRec& rec, char* text, char** sunpoText) {
  if (text && rec.Text[0] != '\0') {
    const int room = CAD_PRIM_TEXT_SIZE - 1 - state.TextLength;
    const int n = room < 16 ? room : 16;
    if (n > 0) {
      std::memcpy(text + state.TextLength, rec.Text, size_t(n));
      state.TextLength += n;
    }
    text[state.TextLength] = '\0';
  }
  if (sunpoText) *sunpoText = (state.Dimension && rec.Text[0] == '\0') ? nullptr : text;
}

// The roles of a circle's and an arc's records (centre, radius, radius and
// sweep, angles), their mapped values stored in the element: the kind the
// record completes (0 none), or -1 for another role, nothing stored.
inline int CAD_StoreCurveRole(uint32_t code, double x, double y, CAD_DrawElement& el) {
  double* e = el.E;
  if (code & CENTER_POINT) {
    e[0] = x, e[1] = y;
    return 0;
  }
  if (code & CIRCLE_RADIUS) {
    e[2] = x;
    return 4;
  }
  if (code & RADIUS_DATA) {
    e[2] = x, e[5] = y;
    return 0;
  }
  if (code & ARC_ANGLE) {
    e[3] = x, e[4] = y;
    return 5;
  }
  return -1;
}

// The paint decoder's own step for the records of circles, arcs and texts
// (centre, radius, angles, text origin, turn, box and text) of a prim that
// is neither linked nor turned, inline for the paint's loop: the kind of
// the element the record completes (0 when it completes none) with the
// decoder's state, the element and text moved on exactly as
// CAD_DecodePointRec moves them, else -1 with nothing changed. Unlinked and
// unturned, lengths only scale and angles stay as they are.
inline int CAD_DecodePaintCurvePoint(CAD_DecoderState& state, CAD_PrimTransform& t, const CAD_PointRec& rec,
                                     CAD_DrawElement& el, char* text, char** sunpoText) {
  const uint32_t code = rec.Code;
  constexpr uint32_t kOther = POINT_MOVE | POINT_LINE | RAY_START | RAY_END | POINT_POINT | POINT_WLINE;
  if ((code & kOther) || t.Linked || t.Rotation) return -1;
  char kind = 0;
  if (code & STRING_DATA) {
    // The text records: anything else among them takes the general decoder.
    if ((code & (CENTER_POINT | CIRCLE_RADIUS | RADIUS_DATA | ARC_ANGLE | SUNPO_START | SUNPO_END | TEXT_ORIGIN |
                 TEXT_ROTATION | TEXT_RECT_SIZE)) ||
        !(code & (TEXT_DATA | TEXT_END)))
      return -1;
    CAD_AppendPrimText(state, rec, text, sunpoText);
    if (code & TEXT_END) kind = 7;
  } else {
    double x = rec.X, y = rec.Y;
    if (code & POINT_DATA) x = x * t.Ratio + t.OffsetX, y = y * t.Ratio + t.OffsetY;
    if (code & LENGTH1_DATA) x *= t.Ratio;
    if (code & LENGTH2_DATA) y *= t.Ratio;
    if (const int role = CAD_StoreCurveRole(code, x, y, el); role >= 0) {
      kind = char(role);
    } else if (code & (SUNPO_START | SUNPO_END)) {
      return -1;
    } else if (code & TEXT_ORIGIN) {
      el.E[0] = x, el.E[1] = y;
      state.TextLength = 0;
    } else if (code & TEXT_ROTATION) {
      el.E[2] = x, el.E[5] = y;
    } else if (code & TEXT_RECT_SIZE) {
      el.E[3] = x, el.E[4] = y;
    } else {
      return -1;
    }
  }
  if (kind != 0) {
    state.Dimension = 0;
    el.Kind = kind;
  }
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
