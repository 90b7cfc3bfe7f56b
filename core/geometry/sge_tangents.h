// Tangents from a point and common tangents of circles and arcs.
#pragma once
#include "core/geometry/sge_types.h"

// Declares tangent functions in pairs: one form takes points as two-element arrays, the other
// takes loose coordinates. Contact points come back through the output arguments, and the int
// result carries the status. The arc forms add a start angle and a sweep to the circle's data, and
// also report a count.
int SGE_TangPntCir_02(double* c, double r, double* p, double* t1, double* t2);
int SGE_TangPntCir_02(double cx, double cy, double r, double px, double py, double* t1x, double* t1y, double* t2x,
                      double* t2y);

// x[8], y[8]: each tangent as (contact on first, contact on second).
int SGE_TangCirCir_02(double* c1, double r1, double* c2, double r2, int* count, double* x, double* y);
// Eight entries hold four tangents of two contacts each, so tangent i occupies entries 2i and 2i +
// 1.
int SGE_TangCirCir_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, int* count, double* x,
                      double* y);

int SGE_TangPntArc_02(double* c, double r, double start, double sweep, double* p, int* count, double* t1, double* t2);
// Under the shared result convention a rejected r is -102 here too, because the centre counts as
// one argument.
int SGE_TangPntArc_02(double cx, double cy, double r, double start, double sweep, double px, double py, int* count,
                      double* t1x, double* t1y, double* t2x, double* t2y);

int SGE_TangCirArc_02(double* c1, double r1, double* c2, double r2, double start, double sweep, int* count, double* x,
                      double* y);
int SGE_TangCirArc_02(double cx1, double cy1, double r1, double cx2, double cy2, double r2, double start, double sweep,
                      int* count, double* x, double* y);

int SGE_TangArcArc_02(double* c1, double r1, double start1, double sweep1, double* c2, double r2, double start2,
                      double sweep2, int* count, double* x, double* y);
int SGE_TangArcArc_02(double cx1, double cy1, double r1, double start1, double sweep1, double cx2, double cy2,
                      double r2, double start2, double sweep2, int* count, double* x, double* y);
