// Intersections of segments, circles, arcs and closed polygons.
#pragma once
#include "core/geometry/sge_types.h"

// Segment and circle: rel is the SGE_LinCirRel of the two; results 1-7.
int SGE_InterLinCir_02(double* p1, double* p2, double* c, double r, int* rel, int* count, double* pa, double* pb);
int SGE_InterLinCir_02(double x1, double y1, double x2, double y2, double cx, double cy, double r, int* rel, int* count,
                       double* xa, double* ya, double* xb, double* yb);

// Segment and arc: results 1-9.
int SGE_InterLinArc_02(double* p1, double* p2, double* c, double r, double start, double sweep, int* count, double* pa,
                       double* pb);
int SGE_InterLinArc_02(double x1, double y1, double x2, double y2, double cx, double cy, double r, double start,
                       double sweep, int* count, double* xa, double* ya, double* xb, double* yb);

// Segment and closed polygon: the contact points edge by edge (room for
// n - 1); results 1-4.
int SGE_InterLinPly_02(double* p1, double* p2, int n, double* x, double* y, int* count, double* ox, double* oy);
int SGE_InterLinPly_02(double x1, double y1, double x2, double y2, int n, double* x, double* y, int* count, double* ox,
                       double* oy);

// The same, returned as pairs of points bounding the parts of the segment
// inside the polygon, ordered from P1. Keeps a process-wide scratch store.
int SGE_InterLinPly2_02(double* p1, double* p2, int n, double* x, double* y, int* count, double* ox, double* oy);
int SGE_InterLinPly2_02(double x1, double y1, double x2, double y2, int n, double* x, double* y, int* count, double* ox,
                        double* oy);
// Releases the scratch store of SGE_InterLinPly2_02 (at shut-down).
void SGE_FreeLinPly2Work_02();

// Two circles: results 1-6 (the SGE_CirCirRel codes).
int SGE_InterCirCir_02(double* c1, double r1, double* c2, double r2, int* count, double* pa, double* pb);
int SGE_InterCirCir_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, int* count, double* xa,
                       double* ya, double* xb, double* yb);

// Circle and arc, two arcs: results 1-4.
int SGE_InterCirArc_02(double* c1, double r1, double* c2, double r2, double start, double sweep, int* count, double* pa,
                       double* pb);
int SGE_InterCirArc_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, double start, double sweep,
                       int* count, double* xa, double* ya, double* xb, double* yb);
int SGE_InterArcArc_02(double* c1, double r1, double start1, double sweep1, double* c2, double r2, double start2,
                       double sweep2, int* count, double* pa, double* pb);
int SGE_InterArcArc_02(double cx1, double cy1, double r1, double start1, double sweep1, double cx2, double cy2,
                       double r2, double start2, double sweep2, int* count, double* xa, double* ya, double* xb,
                       double* yb);

// Circle or arc and closed polygon: points (room for 2(n - 1)), result 1-4
// and rel, how they lie when they do not cross.
int SGE_InterCirPly_02(double* c, double r, int n, double* x, double* y, int* count, double* ox, double* oy, int* rel);
int SGE_InterCirPly_02(double cx, double cy, double r, int n, double* x, double* y, int* count, double* ox, double* oy,
                       int* rel);
int SGE_InterArcPly_02(double* c, double r, double start, double sweep, int n, double* x, double* y, int* count,
                       double* ox, double* oy, int* rel);
int SGE_InterArcPly_02(double cx, double cy, double r, double start, double sweep, int n, double* x, double* y,
                       int* count, double* ox, double* oy, int* rel);
