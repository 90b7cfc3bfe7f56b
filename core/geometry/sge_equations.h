// Quadratic and cubic roots, the ellipse-ellipse pencil, polygon areas.
#pragma once
#include "core/geometry/sge_types.h"

// roots[2], larger first; count 0, 1 or 2.
int SGE_2orderEquat_02(double a, double b, double c, double tol, double* roots, int* count);
// roots[3], kinds[3] (2,2,0 double root; 1,1,1 otherwise, see the source).
int SGE_3orderEquat_02(double a, double b, double c, double d, double* roots, int* kinds);
double SGE_CubeRoot_02(double x);

// x[12], y[12]: candidate common points (may repeat).
int SGE_EquatElpElp_02(double* centre1, double* axis1, double e1, double* centre2, double* axis2, double e2, int* count,
                       double* x, double* y);
int SGE_EquatElpElp_02(double cx1, double cy1, double ax1, double ay1, double e1, double cx2, double cy2, double ax2,
                       double ay2, double e2, int* count, double* x, double* y);

// orientation: 2 counter-clockwise, 1 clockwise, 0 zero area.
int SGE_AreaPnts_02(double* x, double* y, int n, double* area, int* orientation);
int SGE_AreaCrsPnts_02(double* x, double* y, int n, double* area);
