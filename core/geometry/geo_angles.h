// Angle helpers and signed-sweep arcs of the prim-geometry layer. The
// database keeps arcs with a signed sweep (negative: clockwise from the
// start); the plane-geometry functions take counter-clockwise sweeps, so these
// convert before they forward.
#pragma once

// The SGE form of a signed-sweep arc: a negative sweep turns into the
// counter-clockwise arc that starts where the clockwise one ends.
void GEO_SignedToSge(double* start, double* sweep);

// The relation of a point to a signed-sweep arc (as SGE_RelPntArc_02): mode 0
// tests the distance from the circle first, mode 1 only the angle.
int GEO_RelPntArcSigned(double* p, double* c, double r, double start, double sweep, int mode);
int GEO_RelPntArcSigned(double px, double py, double cx, double cy, double r, double start,
                        double sweep, int mode);

// Turns (x, y) about (cx, cy) counter-clockwise in place; 0 and no change for
// an angle or an offset from the centre within 0.00001.
int GEO_RotPntInPlace(double cx, double cy, double angle, double* x, double* y);
// angle += delta, brought back into [0, 2 pi) the way stored angles are.
void GEO_AddAngle(double delta, double* angle);
double GEO_SumAngle(double a, double b);
// The signed angle travelled from `from` to `to` (dir >= 1 counter-clockwise).
double GEO_AngleSpan(double from, double to, int dir);

// ----- Segment clipping -----
// Clips the segment (x1, y1)-(x2, y2) in place to [xmin, xmax] x [ymin, ymax]
// (edges count as inside). -1 when it lies wholly outside (the segment is
// left as it was); else 0 nothing moved, 1 the first end moved, 2 the second,
// 3 both.
int GEO_ClipLinRect(double xmin, double ymin, double xmax, double ymax, double* x1, double* y1,
                    double* x2, double* y2);
// As GEO_ClipLinRect, but never -1: an edge with both ends beyond it is passed
// over, and every coordinate left more than 0.001 beyond its bound is set onto
// the bound afterwards (not counted as a move).
int GEO_ClipLinRectClamp(double xmin, double ymin, double xmax, double ymax, double* x1,
                         double* y1, double* x2, double* y2);

// ----- Signed-sweep intersections, shape boxes and scratch buffers -----
#include "core/classlib/containers.h"

// The results of SGE_InterLinArc_02 on the converted arc.
int GEO_InterLinArcSigned(double* p1, double* p2, double* c, double r, double start, double sweep,
                          int* count, double* pa, double* pb);
int GEO_InterLinArcSigned(double x1, double y1, double x2, double y2, double cx, double cy,
                          double r, double start, double sweep, int* count, double* pax,
                          double* pay, double* pbx, double* pby);
// SGE_InterCirArc_02 with the arc as it is (its sweep already counter-clockwise).
int GEO_InterCirArc(double* c1, double r1, double* c2, double r2, double start, double sweep,
                    int* count, double* pa, double* pb);
int GEO_InterCirArcSigned(double c1x, double c1y, double r1, double c2x, double c2y, double r2,
                          double start, double sweep, int* count, double* pax, double* pay,
                          double* pbx, double* pby);
// SGE_InterArcArc_02 with both arcs as they are, or both converted.
int GEO_InterArcArc(double* c1, double r1, double start1, double sweep1, double* c2, double r2,
                    double start2, double sweep2, int* count, double* pa, double* pb);
int GEO_InterArcArcSigned(double c1x, double c1y, double r1, double start1, double sweep1,
                          double c2x, double c2y, double r2, double start2, double sweep2,
                          int* count, double* pax, double* pay, double* pbx, double* pby);

// Boxes are four values xmin, ymin, xmax, ymax that each shape only widens; a
// box being built starts as (1e10, 1e10, -1e10, -1e10).
void GEO_ExtendBox(double x, double y, double* xmin, double* ymin, double* xmax, double* ymax);
void GEO_BoxCir(double cx, double cy, double r, double* xmin, double* ymin, double* xmax,
                double* ymax);
// Signed sweep.
void GEO_BoxArc(double cx, double cy, double r, double start, double sweep, double* xmin,
                double* ymin, double* xmax, double* ymax);
// Ellipses and elliptic arcs are taken in by their division points, as many
// as the current window draws; without a window (or in record mode, where
// the window gives no count) they are divided into GEO_DEFAULT_DIVISIONS, so
// an ellipse never drops out of a box.
void GEO_BoxElp(double cx, double cy, double ax, double ay, double e, double* xmin, double* ymin,
                double* xmax, double* ymax);
void GEO_BoxEArc(double cx, double cy, double ax, double ay, double start, double sweep, double e,
                 double* xmin, double* ymin, double* xmax, double* ymax);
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

// Process-wide scratch of division points and spline runs: 2,000 x values,
// 2,000 y values. Not reentrant. GEO_ScratchReady sets them up on first use
// and is false when no memory could be had.
constexpr int GEO_SCRATCH_POINTS = 2000;
extern C_BUFFER GEO_ScratchX;
extern C_BUFFER GEO_ScratchY;
bool GEO_ScratchReady();

// ----- Arc division, chamfers, distances and spline boxes -----

// The per-section point counts of a spline run (2,000 ints), beside
// GEO_ScratchX/Y; GEO_ScratchReady sets it up with them.
extern C_BUFFER GEO_ScratchSpan;

// SGE_SplitArc_02 on the converted arc (n + 1 points): a clockwise arc comes
// out from its end back to its start.
int GEO_SplitArcSigned(double* c, double r, double start, double sweep, int n, double* x,
                       double* y);

// Cuts the corner where the lines a1-a2 and b1-b2 meet by d: both are
// trimmed or extended to their meeting point (on a line that already passes
// it, keepA/keepB = 0 keeps the first end, else the second) and then
// shortened there by d; cornerA/cornerB get the two new ends. -1 when the
// lines do not meet (nothing changed), or when a line is not longer than d
// (the lines and corners are written all the same).
int GEO_ChamferLinLin(double* a1, double* a2, int keepA, double* b1, double* b2, int keepB,
                      double d, double* cornerA, double* cornerB);

// Shortest distances from (px, py); dist starts at 1e10. A point at the
// centre is r away from a circle or an arc.
int GEO_DistPntCir(double cx, double cy, double r, double px, double py, double* dist);
// The arc as the prim data gives it: start, end (start + sweep), signed sweep.
int GEO_DistPntArc(double cx, double cy, double r, double start, double end, double sweep,
                   double px, double py, double* dist);
// Ellipses and elliptic arcs are measured along their division points (as
// many as the current window draws, GEO_DEFAULT_DIVISIONS without one).
int GEO_DistPntElp(double cx, double cy, double ax, double ay, double e, double px, double py,
                   double* dist);
int GEO_DistPntEArc(double cx, double cy, double ax, double ay, double start, double sweep,
                    double e, double px, double py, double* dist);
// The spline through the n points, divided into 10 n parts; section gets the
// index s of the span between through points s and s + 1 that is nearest.
int GEO_DistPntSpl(int n, double* x, double* y, double px, double py, double* dist, int* section);

// All 10 n + 1 division points of the spline through the n points.
void GEO_BoxSpl(int n, double* x, double* y, double* xmin, double* ymin, double* xmax,
                double* ymax);
