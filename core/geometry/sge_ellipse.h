// Intersections with ellipses and elliptic arcs; points of an ellipse in a
// direction from its centre.
#pragma once
#include "core/geometry/sge_types.h"

// How two conics meet at a point (the kind array of the conic intersections).
enum SGE_ConicMeetKind {
  SGE_CMK_CROSS = 1,          // cross (and, with an elliptic arc second, within its sweep)
  SGE_CMK_TOUCH = 2,          // touch; with an elliptic arc second: cross outside its sweep
  SGE_CMK_TOUCH_ON_ARC = 3,   // touch within the elliptic arc's sweep
  SGE_CMK_TOUCH_OFF_ARC = 4,  // touch outside the elliptic arc's sweep
};

// Segment and ellipse: count 0-2, A nearer P1 along P1->P2. Results 1-7.
int SGE_InterLinElp_02(double* p1, double* p2, double* centre, double* axis, double e, int* count, double* pA,
                       double* pB);
int SGE_InterLinElp_02(double x1, double y1, double x2, double y2, double cx, double cy, double ax, double ay, double e,
                       int* count, double* xa, double* ya, double* xb, double* yb);

// Segment and elliptic arc. Results 1-9.
int SGE_InterLinEArc_02(double* p1, double* p2, double* centre, double* axis, double start, double sweep, double e,
                        int* count, double* pA, double* pB);
int SGE_InterLinEArc_02(double x1, double y1, double x2, double y2, double cx, double cy, double ax, double ay,
                        double start, double sweep, double e, int* count, double* xa, double* ya, double* xb,
                        double* yb);

// The conic family: x[4], y[4], kind[4] (SGE_ConicMeetKind); result 1 when a
// point is reported, 2 when none.
int SGE_InterElpElp_02(double* c1, double* axis1, double e1, double* c2, double* axis2, double e2, int* count,
                       double* x, double* y, int* kind);
int SGE_InterElpElp_02(double cx1, double cy1, double ax1, double ay1, double e1, double cx2, double cy2, double ax2,
                       double ay2, double e2, int* count, double* x, double* y, int* kind);

int SGE_InterCirElp_02(double* c, double r, double* ec, double* axis, double e, int* count, double* x, double* y,
                       int* kind);
int SGE_InterCirElp_02(double cx, double cy, double r, double ecx, double ecy, double ax, double ay, double e,
                       int* count, double* x, double* y, int* kind);

int SGE_InterCirEArc_02(double* c, double r, double* ec, double* axis, double start, double sweep, double e, int* count,
                        double* x, double* y, int* kind);
int SGE_InterCirEArc_02(double cx, double cy, double r, double ecx, double ecy, double ax, double ay, double start,
                        double sweep, double e, int* count, double* x, double* y, int* kind);

int SGE_InterArcElp_02(double* c, double r, double start, double sweep, double* ec, double* axis, double e, int* count,
                       double* x, double* y, int* kind);
int SGE_InterArcElp_02(double cx, double cy, double r, double start, double sweep, double ecx, double ecy, double ax,
                       double ay, double e, int* count, double* x, double* y, int* kind);

int SGE_InterArcEArc_02(double* c, double r, double start, double sweep, double* ec, double* axis, double estart,
                        double esweep, double e, int* count, double* x, double* y, int* kind);
int SGE_InterArcEArc_02(double cx, double cy, double r, double start, double sweep, double ecx, double ecy, double ax,
                        double ay, double estart, double esweep, double e, int* count, double* x, double* y, int* kind);

int SGE_InterElpEArc_02(double* c1, double* axis1, double e1, double* c2, double* axis2, double start2, double sweep2,
                        double e2, int* count, double* x, double* y, int* kind);
int SGE_InterElpEArc_02(double cx1, double cy1, double ax1, double ay1, double e1, double cx2, double cy2, double ax2,
                        double ay2, double start2, double sweep2, double e2, int* count, double* x, double* y,
                        int* kind);

int SGE_InterEArcEArc_02(double* c1, double* axis1, double start1, double sweep1, double e1, double* c2, double* axis2,
                         double start2, double sweep2, double e2, int* count, double* x, double* y, int* kind);
int SGE_InterEArcEArc_02(double cx1, double cy1, double ax1, double ay1, double start1, double sweep1, double e1,
                         double cx2, double cy2, double ax2, double ay2, double start2, double sweep2, double e2,
                         int* count, double* x, double* y, int* kind);

// Start and end point of an elliptic arc (startPoint[2], endPoint[2]).
int SGE_EndpEArc_02(double* centre, double* axis, double start, double sweep, double e, double* startPoint,
                    double* endPoint);
int SGE_EndpEArc_02(double cx, double cy, double ax, double ay, double start, double sweep, double e, double* sx,
                    double* sy, double* ex, double* ey);

// The point of the ellipse in the direction angle seen from its centre.
int SGE_PosElpAngle_02(double* c, double* a, double e, double angle, double* out);
int SGE_PosElpAngle_02(double cx, double cy, double ax, double ay, double e, double angle, double* x, double* y);
