// How a circular or elliptic arc lies to a segment, a circle, another arc or
// a closed polygon.
#pragma once
#include "core/geometry/sge_types.h"

// Segment and arc: count 0-2 points on the arc; results 1-12.
int SGE_RelLinArc_02(double* p1, double* p2, double* c, double r, double start, double sweep, int* count, double* pa,
                     double* pb);
int SGE_RelLinArc_02(double x1, double y1, double x2, double y2, double cx, double cy, double r, double start,
                     double sweep, int* count, double* xa, double* ya, double* xb, double* yb);

// Circle and arc, two arcs: results 1-8.
int SGE_RelCirArc_02(double* c1, double r1, double* c2, double r2, double start, double sweep, int* count, double* pa,
                     double* pb);
int SGE_RelCirArc_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, double start, double sweep,
                     int* count, double* xa, double* ya, double* xb, double* yb);
int SGE_RelArcArc_02(double* c1, double r1, double start1, double sweep1, double* c2, double r2, double start2,
                     double sweep2, int* count, double* pa, double* pb);
int SGE_RelArcArc_02(double cx1, double cy1, double r1, double start1, double sweep1, double cx2, double cy2, double r2,
                     double start2, double sweep2, int* count, double* xa, double* ya, double* xb, double* yb);

// Arc and closed polygon: results 1-7.
int SGE_RelArcPly_02(double* c, double r, double start, double sweep, int n, double* x, double* y);
int SGE_RelArcPly_02(double cx, double cy, double r, double start, double sweep, int n, double* x, double* y);

// Segment and elliptic arc: results 1-10.
int SGE_RelLinEArc_02(double* p1, double* p2, double* c, double* a, double start, double sweep, double e);
