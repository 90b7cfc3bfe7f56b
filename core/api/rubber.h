// Rubber bands and markers: temporary shapes recorded in the current
// project's rubber-band list (shown after the command's mouse move, taken
// away before the next) or its marker list (kept until cleared). Every call
// takes drawing coordinates and a scale (1.0 for shapes in drawing units);
// the shapes are turned by minus the window's drawing angle and multiplied
// by the scale. Without a current project the shape calls do nothing.
#pragma once

#include "platform/base/wintypes.h"

#define CLI_RUBBER_PAIR(rubber, marker, ...) \
  void rubber(__VA_ARGS__);                  \
  void marker(__VA_ARGS__);

CLI_RUBBER_PAIR(CLI_MoveRubber, CLI_MoveMarker, double x, double y, double scale)
CLI_RUBBER_PAIR(CLI_LineRubber, CLI_LineMarker, double x, double y, double scale)
// A move to p1 unless the last shape is a line ending there, then a line.
CLI_RUBBER_PAIR(CLI_LineRubber, CLI_LineMarker, double x1, double y1, double x2, double y2, double scale)
CLI_RUBBER_PAIR(CLI_RectRubber, CLI_RectMarker, double x1, double y1, double x2, double y2, double scale)
CLI_RUBBER_PAIR(CLI_DotRubber, CLI_DotMarker, double x, double y, double scale)
CLI_RUBBER_PAIR(CLI_PointRubber, CLI_PointMarker, double x, double y, double scale)
CLI_RUBBER_PAIR(CLI_CircleRubber, CLI_CircleMarker, double x, double y, double r, double scale)
// Counter-clockwise from start to end; from end to start for a negative
// sweep.
CLI_RUBBER_PAIR(CLI_ArcRubber, CLI_ArcMarker, double x, double y, double r, double start, double end, double sweep,
                double scale)
CLI_RUBBER_PAIR(CLI_FanRubber, CLI_FanMarker, double x, double y, double r, double start, double end, double sweep,
                double scale)
// The frame of a text.
CLI_RUBBER_PAIR(CLI_TextRubber, CLI_TextMarker, double x, double y, double rotation, double width, double height,
                double align, double scale)
// A text: its frame while the project's text rubber mode is 0.
CLI_RUBBER_PAIR(CLI_TextRubber, CLI_TextMarker, double x, double y, double rotation, char* text, unsigned short align,
                short font, double scale)
CLI_RUBBER_PAIR(CLI_SunpoRubber, CLI_SunpoMarker, double x1, double y1, double x2, double y2, double tx, double ty,
                double rotation, char* text, unsigned short align, short font, double scale)
CLI_RUBBER_PAIR(CLI_RayRubber, CLI_RayMarker, double x1, double y1, double x2, double y2, double scale)
CLI_RUBBER_PAIR(CLI_EllipseRubber, CLI_EllipseMarker, double x, double y, double vx, double vy, double eccentricity,
                double scale)
CLI_RUBBER_PAIR(CLI_EllipseArcRubber, CLI_EllipseArcMarker, double x, double y, double vx, double vy, double start,
                double sweep, double eccentricity, double scale)
CLI_RUBBER_PAIR(CLI_SplineStartRubber, CLI_SplineStartMarker, double x, double y, double scale)
CLI_RUBBER_PAIR(CLI_SplinePointRubber, CLI_SplinePointMarker, double x, double y, double scale)
CLI_RUBBER_PAIR(CLI_SplineEndRubber, CLI_SplineEndMarker, double x, double y, double scale)
CLI_RUBBER_PAIR(CLI_SplineRubber, CLI_SplineMarker, LONG n, double* x, double* y, double scale)
#undef CLI_RUBBER_PAIR
void CLI_DotLineRubber(double x1, double y1, double x2, double y2, double scale);

// One walked element (kinds of the data walk) as rubber bands or markers:
// -1 for the end kind, else 0.
int CLI_PrimRubber(char kind, double* values);
int CLI_PrimMarker(char kind, double* values);
// A whole prim, object or group as markers, or as rubber bands shifted by
// (dx, dy) (ellipse axis vectors are not shifted): 0 when something was
// recorded, -1 when it cannot be made current or holds nothing.
int CLI_MarkerPrim(LONG prim);
int CLI_MarkerObject(LONG object);
int CLI_MarkerGroup(LONG group);
int CLI_RubberPrim(LONG prim, double dx, double dy);
int CLI_RubberObject(LONG object, double dx, double dy);
int CLI_RubberGroup(LONG group, double dx, double dy);
// Erases the shown markers and empties the marker list (needs the drawing
// view); draws the marker list in every view showing the drawing layer.
void CLI_InitMarker();
void CLI_IndicateMarker();
// The global text rubber mode; setting it sets every open project's too:
// 0 when a project is open, else -1.
int CLI_TextRubberMode();
int CLI_TextRubberMode(int mode);
