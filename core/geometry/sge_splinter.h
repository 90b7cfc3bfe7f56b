// Intersections with splines given as the polylines of their evaluated points
// (the points SGE_CreateSplin_02 produces). Results: 1 a proper crossing, 2 a
// touch (or an end on an edge), 3 a meeting at spline vertices only, 4 none.
#pragma once

int SGE_InterLinSpl_02(double* p1, double* p2, int n, double* x, double* y, int* count, double* ox, double* oy);
int SGE_InterLinSpl_02(double x1, double y1, double x2, double y2, int n, double* x, double* y, int* count, double* ox,
                       double* oy);

int SGE_InterCirSpl_02(double* c, double r, int n, double* x, double* y, int* count, double* ox, double* oy);
int SGE_InterCirSpl_02(double cx, double cy, double r, int n, double* x, double* y, int* count, double* ox, double* oy);

int SGE_InterArcSpl_02(double* c, double r, double start, double sweep, int n, double* x, double* y, int* count,
                       double* ox, double* oy);
int SGE_InterArcSpl_02(double cx, double cy, double r, double start, double sweep, int n, double* x, double* y,
                       int* count, double* ox, double* oy);

int SGE_InterElpSpl_02(double* c, double* axis, double e, int n, double* x, double* y, int* count, double* ox,
                       double* oy);
int SGE_InterElpSpl_02(double cx, double cy, double ax, double ay, double e, int n, double* x, double* y, int* count,
                       double* ox, double* oy);

int SGE_InterEArcSpl_02(double* c, double* axis, double start, double sweep, double e, int n, double* x, double* y,
                        int* count, double* ox, double* oy);
int SGE_InterEArcSpl_02(double cx, double cy, double ax, double ay, double start, double sweep, double e, int n,
                        double* x, double* y, int* count, double* ox, double* oy);

// Two splines. An edge of the first that meets the second more than ten
// times is refused with -2.
int SGE_InterSplSpl_02(int nA, double* xA, double* yA, int nB, double* xB, double* yB, int* count, double* ox,
                       double* oy);
