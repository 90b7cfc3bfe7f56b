// Elementary constructions: direction angles, end points of circles, arcs and
// ellipses, line and ellipse equations.
#pragma once
#include "core/geometry/sge_types.h"

int SGE_Angle2Pnt_02(double* p1, double* p2, double* angle);
int SGE_Angle2Pnt_02(double x1, double y1, double x2, double y2, double* angle);

int SGE_Angle3Pnt_02(double* p0, double* p1, double* p2, double* angle, double* signedAngle);
int SGE_Angle3Pnt_02(double x0, double y0, double x1, double y1, double x2, double y2, double* angle,
                     double* signedAngle);

int SGE_AngleArcLen_02(double radius, double length, double* angle);

int SGE_CirData2Pnt_02(double* p1, double* p2, double* centre, double* radius);
int SGE_CirData2Pnt_02(double x1, double y1, double x2, double y2, double* cx, double* cy, double* radius);

// x[4], y[4]: the quadrant points, counter-clockwise from +x.
int SGE_EndpCircle_02(double* centre, double radius, double* x, double* y);
int SGE_EndpCircle_02(double cx, double cy, double radius, double* x, double* y);

// startPoint[2], endPoint[2].
int SGE_EndpArc_02(double* centre, double radius, double start, double sweep, double* startPoint, double* endPoint);
int SGE_EndpArc_02(double cx, double cy, double radius, double start, double sweep, double* startPoint,
                   double* endPoint);

// x[4], y[4]: major end, minor end (clockwise quarter turn), opposite major, opposite minor.
int SGE_EndpEllipse_02(double* centre, double* axis, double e, double* x, double* y);
int SGE_EndpEllipse_02(double cx, double cy, double ax, double ay, double e, double* x, double* y);

int SGE_CreateEquLin_02(double* p1, double* p2, double* a, double* b, double* c);
int SGE_CreateEquLin_02(double x1, double y1, double x2, double y2, double* a, double* b, double* c);

int SGE_CreateEquElp_02(double* centre, double* axis, double e, double* A, double* B, double* C, double* D, double* E,
                        double* F);
int SGE_CreateEquElp_02(double cx, double cy, double ax, double ay, double e, double* A, double* B, double* C,
                        double* D, double* E, double* F);
