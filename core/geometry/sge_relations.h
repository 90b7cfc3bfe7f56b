// How points, segments, circles, polygons and ellipses lie to each other.
#pragma once
#include "core/geometry/sge_types.h"

// SGE_CirPntRel.
int SGE_RelPntCir_02(double* p, double* c, double r);
int SGE_RelPntCir_02(double px, double py, double cx, double cy, double r);

// 1 on the arc, 5 on its circle but outside the sweep. With onCircle 0 the results 2 to 4 of the
// circle test come back as well.
int SGE_RelPntArc_02(double* p, double* c, double r, double start, double sweep, int onCircle);
int SGE_RelPntArc_02(double px, double py, double cx, double cy, double r, double start, double sweep, int onCircle);

// SGE_PlyPntRel.
int SGE_RelPntPly_02(double* p, int n, double* x, double* y, int* index);
int SGE_RelPntPly_02(double px, double py, int n, double* x, double* y, int* index);

// SGE_LinLinRel.
int SGE_RelLinLin_02(double* p1, double* p2, double* p3, double* p4);
int SGE_RelLinLin_02(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

// SGE_LinCirRel.
int SGE_RelLinCir_02(double* p1, double* p2, double* c, double r, double* dist, double* foot, int* e1, int* e2);
// The foot is written only for results 1 to 3.
int SGE_RelLinCir_02(double x1, double y1, double x2, double y2, double cx, double cy, double r, double* dist,
                     double* fx, double* fy, int* e1, int* e2);

// 1 crosses, 2 ends or lies on an edge, 3 touches, 4 outside, 5 inside.
int SGE_RelLinPly_02(double* p1, double* p2, int n, double* x, double* y);
int SGE_RelLinPly_02(double x1, double y1, double x2, double y2, int n, double* x, double* y);

// SGE_CirCirRel.
int SGE_RelCirCir_02(double* c1, double r1, double* c2, double r2, double* touch);
int SGE_RelCirCir_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, double* tx, double* ty);

// 1 meets; 2 and 3 touch an edge, 4 and 5 a vertex, with the centre outside and inside; 6 polygon
// inside, touching; 7 apart; 8 polygon inside; 9 circle inside.
int SGE_RelCirPly_02(double* c, double r, int n, double* x, double* y);
int SGE_RelCirPly_02(double cx, double cy, double r, int n, double* x, double* y);

// 1 on the curve, 2 centre, 3 outside, 4 inside. The length of a is the semi-major axis.
int SGE_RelPntElp_02(double* p, double* c, double* a, double e, double tol);
int SGE_RelPntElp_02(double px, double py, double cx, double cy, double ax, double ay, double e, double tol);

// As for the circular arc, 5 means outside the sweep.
int SGE_RelPntEArc_02(double* p, double* c, double* a, double start, double sweep, double e, int onCurve, double tol);
int SGE_RelPntEArc_02(double px, double py, double cx, double cy, double ax, double ay, double start, double sweep,
                      double e, int onCurve, double tol);

// The points fix an infinite line: 1 cuts, 2 touches, 3 misses.
int SGE_RelLinElp_02(double* p1, double* p2, double* c, double* a, double e);
