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

// Process-wide scratch of division points and spline runs: 2,000 x values,
// 2,000 y values. Not reentrant. GEO_ScratchReady sets them up on first use
// and is false when no memory could be had.
constexpr int GEO_SCRATCH_POINTS = 2000;
extern C_BUFFER GEO_ScratchX;
extern C_BUFFER GEO_ScratchY;
bool GEO_ScratchReady();
