// Rounding to decimals, and division of segments, circles, arcs, ellipses and
// elliptic arcs into points.
#pragma once

// value rounded as the fixed-point text "%.*f" rounds it.
double SGE_RoundOff1_02(double value, int decimals);
// The text "%.*f" of value, in a static buffer that the next call overwrites.
char* SGE_RoundOff2_02(double value, int decimals);

// n + 1 points from p1 to p2.
int SGE_SplitLine_02(double* p1, double* p2, int n, double* x, double* y);
int SGE_SplitLine_02(double x1, double y1, double x2, double y2, int n, double* x, double* y);

// n points round the circle from the start angle (the first not repeated).
int SGE_SplitCircle_02(double* c, double r, double start, int n, double* x, double* y);
int SGE_SplitCircle_02(double cx, double cy, double r, double start, int n, double* x, double* y);

// n + 1 points along the arc.
int SGE_SplitArc_02(double* c, double r, double start, double sweep, int n, double* x, double* y);
int SGE_SplitArc_02(double cx, double cy, double r, double start, double sweep, int n, double* x, double* y);

// Even n: n + 1 points evenly in the parametric angle from the major end, the
// last repeating the first. Odd n: n points in the directions i·2π/n.
int SGE_SplitEllipse_02(double* c, double* a, double e, int n, double* x, double* y);
int SGE_SplitEllipse_02(double cx, double cy, double ax, double ay, double e, int n, double* x, double* y);

// Points along an elliptic arc: its start point, the division points of the
// full ellipse (count in: an even division count 2..360) that lie on it, and
// its end point; count out: the points written (room for count + 2).
int SGE_SplitEArc_02(double* c, double* a, double start, double sweep, double e, int* count, double* x, double* y);
int SGE_SplitEArc_02(double cx, double cy, double ax, double ay, double start, double sweep, double e, int* count,
                     double* x, double* y);
