// Distances to segments and constructed points.
#pragma once
#include "core/geometry/sge_types.h"

// Distance to the infinite line: 0 when the point is off it, 1 on the segment, 2 on its extension,
// -1 for a segment of no length, with the outputs then untouched.
int SGE_LengthLinPnt_02(double* p1, double* p2, double* p, double* dist, double* foot);
int SGE_LengthLinPnt_02(double x1, double y1, double x2, double y2, double px, double py, double* dist, double* fx,
                        double* fy);

// Distance to the segment itself. code is 1 when the nearest point is the foot, 2 when it is P1
// and 3 when it is P2.
int SGE_MinLenLinPnt_02(double* p1, double* p2, double* p, double* dist, int* code, double* near);
int SGE_MinLenLinPnt_02(double x1, double y1, double x2, double y2, double px, double py, double* dist, int* code,
                        double* nx, double* ny);

int SGE_OriginLine_02(double* p1, double* p2, double* mid);
int SGE_OriginArc_02(double* c, double r, double start, double sweep, double* mid);

int SGE_PosPntPnt_02(double* p1, double* p2, double dist, double* out);
int SGE_PosPntPnt_02(double x1, double y1, double x2, double y2, double dist, double* x, double* y);
// Accepts a zero distance and returns 0 in each case, so beyond-the-end results are not flagged.
int SGE_PosPntPnt2_02(double x1, double y1, double x2, double y2, double dist, double* x, double* y);

int SGE_PosLeaveLin_02(double* p1, double* p2, double dist, int side, double* q1, double* q2);
int SGE_PosLeaveLin_02(double x1, double y1, double x2, double y2, double dist, int side, double* qx1, double* qy1,
                       double* qx2, double* qy2);

// x[n], y[n].
int SGE_PosOrgPnt_02(double* c, double* p0, int n, double* x, double* y);
// Corners of a regular polygon, counterclockwise with y up, starting at the given point. n must be
// at least 3. The first corner is not repeated at the end, so a caller needing a closed polygon
// has to append it.
int SGE_PosOrgPnt_02(double cx, double cy, double px, double py, int n, double* x, double* y);

int SGE_PosVertLin_02(double* p1, double* p2, double len, int side, double* mid, double* end);
int SGE_PosVertLin_02(double x1, double y1, double x2, double y2, double len, int side, double* mx, double* my,
                      double* ex, double* ey);

int SGE_PosRotPnt_02(double* c, double* p, double angle, double* out);
int SGE_PosRotPnt_02(double cx, double cy, double px, double py, double angle, double* x, double* y);
// The same turn given the angle's cosine and sine, for many points turned
// by one angle.
int SGE_PosRotPntBy_02(double cx, double cy, double px, double py, double c, double s, double* x, double* y);

// n counts the repeated closing point, so a triangle has n = 4; fewer gives -101. Note the order
// of the outputs: both maxima come before the minima.
int SGE_PosMinMax_02(int n, double* x, double* y, double* xmax, double* ymax, double* xmin, double* ymin);

int SGE_CirData3Pnt_02(double* p1, double* p2, double* p3, double* centre, double* radius);
int SGE_CirData3Pnt_02(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy,
                       double* radius);

int SGE_ArcData3Pnt_02(double* p1, double* p2, double* p3, double* centre, double* radius, double* start,
                       double* sweep);
int SGE_ArcData3Pnt_02(double x1, double y1, double x2, double y2, double x3, double y3, double* cx, double* cy,
                       double* radius, double* start, double* sweep);

// Returns 0 in each case; a point on the line comes back unchanged.
int SGE_PosMirrorPnt_02(double* p1, double* p2, double* p, double* out);
