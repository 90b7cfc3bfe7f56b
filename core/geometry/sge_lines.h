// Segments, vectors and local frames.
#pragma once
#include "core/geometry/sge_types.h"

int SGE_VectorPntPnt_02(double* p1, double* p2, double* len, double* d, double* u);
int SGE_VectorPntPnt_02(double x1, double y1, double x2, double y2, double* len, double* dx, double* dy, double* ux,
                        double* uy);

int SGE_TransWorLoc_02(double* p, double* o, double* a, double* out);
int SGE_TransWorLoc_02(double px, double py, double ox, double oy, double ax, double ay, double* x, double* y);

int SGE_TransLocWor_02(double* q, double* o, double* a, double* out);
int SGE_TransLocWor_02(double qx, double qy, double ox, double oy, double ax, double ay, double* x, double* y);

int SGE_InterLinPnt_02(double* p1, double* p2, double* p, double* foot);
int SGE_InterLinPnt_02(double x1, double y1, double x2, double y2, double px, double py, double* fx, double* fy);

// Result: SGE_LinLinInter.
int SGE_InterLinLin_02(double* p1, double* p2, double* p3, double* p4, double* out);
// A negative return means there is no usable point, so x and y must not be read then.
// SGE_CirData3Pnt_02 accepts the other codes, since it needs the place where the two lines meet
// even when that lies beyond both segments.
int SGE_InterLinLin_02(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double* x, double* y);

// Result: SGE_LinPntRel.
int SGE_RelLinPnt_02(double* p1, double* p2, double* p);
// The code depends on the direction from P1 to P2: 1 and 2 are the two sides, numbered as
// SGE_PosLeaveLin_02 numbers them, 3 is between the end points, 4 is at P1 and 5 is at P2.
// Swapping the end points swaps 1 with 2 and 4 with 5.
int SGE_RelLinPnt_02(double x1, double y1, double x2, double y2, double px, double py);

int SGE_EndpHorzLin_02(double* p1, double* p2, double* p, double* q1, double* q2);
int SGE_EndpHorzLin_02(double x1, double y1, double x2, double y2, double px, double py, double* qx1, double* qy1,
                       double* qx2, double* qy2);

int SGE_ExtproLinLin_02(double* p1, double* p2, double* p3, double* cross);
int SGE_ExtproLinLin_02(double x1, double y1, double x2, double y2, double x3, double y3, double* cross);

int SGE_InnproLinLin_02(double* p1, double* p2, double* p3, double* dot, double* cosine);
int SGE_InnproLinLin_02(double x1, double y1, double x2, double y2, double x3, double y3, double* dot, double* cosine);
