// Boxes of shapes: the extent of circles, arcs, ellipses, elliptic arcs and
// splines with signed sweeps, as the prims store them.
#pragma once

// Boxes are four values xmin, ymin, xmax, ymax that each shape only widens; a
// box being built starts as (1e10, 1e10, -1e10, -1e10).
void GEO_ExtendBox(double x, double y, double* xmin, double* ymin, double* xmax, double* ymax);
void GEO_BoxCir(double cx, double cy, double r, double* xmin, double* ymin, double* xmax, double* ymax);
// Signed sweep.
void GEO_BoxArc(double cx, double cy, double r, double start, double sweep, double* xmin, double* ymin, double* xmax,
                double* ymax);
// Ellipses and elliptic arcs are taken in by their division points, as many
// as the current window draws; without a window (or in record mode, where
// the window gives no count) they are divided into GEO_DEFAULT_DIVISIONS, so
// an ellipse never drops out of a box.
void GEO_BoxElp(double cx, double cy, double ax, double ay, double e, double* xmin, double* ymin, double* xmax,
                double* ymax);
void GEO_BoxEArc(double cx, double cy, double ax, double ay, double start, double sweep, double e, double* xmin,
                 double* ymin, double* xmax, double* ymax);
constexpr int GEO_DEFAULT_DIVISIONS = 360;
// The division count of an ellipse with the axis (ax, ay) and e: the current
// window's, or GEO_DEFAULT_DIVISIONS where it gives none; even, 2..360.
int GEO_DivisionsFor(double ax, double ay, double e);
// Where that count comes from. Geometry sits below the windows, so painting
// sets the source (the current window's count) when the library is loaded;
// a source answers 0 or less for none, and without one every ellipse is
// divided into GEO_DEFAULT_DIVISIONS.
using GEO_DivisionSource = int (*)(double ax, double ay, double e);
void GEO_SetDivisionSource(GEO_DivisionSource source);

// All 10 n + 1 division points of the spline through the n points.
void GEO_BoxSpl(int n, double* x, double* y, double* xmin, double* ymin, double* xmax, double* ymax);
