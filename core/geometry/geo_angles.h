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
