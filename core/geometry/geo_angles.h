// Angle helpers and signed-sweep arcs of the prim-geometry layer. The
// database keeps arcs with a signed sweep (negative: clockwise from the
// start); the plane-geometry functions take counter-clockwise sweeps, so these
// convert before they forward.
#pragma once

// The SGE form of a signed-sweep arc: a negative sweep turns into the
// counter-clockwise arc that starts where the clockwise one ends.
void GEO_SignedToSge(double* start, double* sweep);

// The relation of a point to a signed-sweep arc (as SGE_RelPntArc_02): mode 0
// tests the distance from the circle first, mode 1 only the angle.
int GEO_RelPntArcSigned(double* p, double* c, double r, double start, double sweep, int mode);
int GEO_RelPntArcSigned(double px, double py, double cx, double cy, double r, double start, double sweep, int mode);

// Turns (x, y) about (cx, cy) counter-clockwise in place; 0 and no change for
// an angle or an offset from the centre within 0.00001.
int GEO_RotPntInPlace(double cx, double cy, double angle, double* x, double* y);
// angle += delta, brought back into [0, 2 pi) the way stored angles are.
void GEO_AddAngle(double delta, double* angle);
double GEO_SumAngle(double a, double b);
// The signed angle travelled from `from` to `to` (dir >= 1 counter-clockwise).
double GEO_AngleSpan(double from, double to, int dir);

// ----- Signed-sweep intersections and scratch buffers -----
#include "core/classlib/containers.h"

// The results of SGE_InterLinArc_02 on the converted arc.
int GEO_InterLinArcSigned(double* p1, double* p2, double* c, double r, double start, double sweep, int* count,
                          double* pa, double* pb);
int GEO_InterLinArcSigned(double x1, double y1, double x2, double y2, double cx, double cy, double r, double start,
                          double sweep, int* count, double* pax, double* pay, double* pbx, double* pby);
// SGE_InterCirArc_02 with the arc as it is (its sweep already counter-clockwise).
int GEO_InterCirArc(double* c1, double r1, double* c2, double r2, double start, double sweep, int* count, double* pa,
                    double* pb);
int GEO_InterCirArcSigned(double c1x, double c1y, double r1, double c2x, double c2y, double r2, double start,
                          double sweep, int* count, double* pax, double* pay, double* pbx, double* pby);
// SGE_InterArcArc_02 with both arcs as they are, or both converted.
int GEO_InterArcArc(double* c1, double r1, double start1, double sweep1, double* c2, double r2, double start2,
                    double sweep2, int* count, double* pa, double* pb);
int GEO_InterArcArcSigned(double c1x, double c1y, double r1, double start1, double sweep1, double c2x, double c2y,
                          double r2, double start2, double sweep2, int* count, double* pax, double* pay, double* pbx,
                          double* pby);

// Process-wide scratch of division points and spline runs: 2,000 x values,
// 2,000 y values. Not reentrant. GEO_ScratchReady sets them up on first use
// and is false when no memory could be had.
constexpr int GEO_SCRATCH_POINTS = 2000;
extern C_BUFFER GEO_ScratchX;
extern C_BUFFER GEO_ScratchY;
bool GEO_ScratchReady();

// ----- Arc division, chamfers and distances -----

// The per-section point counts of a spline run (2,000 ints), beside
// GEO_ScratchX/Y; GEO_ScratchReady sets it up with them.
extern C_BUFFER GEO_ScratchSpan;

// SGE_SplitArc_02 on the converted arc (n + 1 points): a clockwise arc comes
// out from its end back to its start.
int GEO_SplitArcSigned(double* c, double r, double start, double sweep, int n, double* x, double* y);

// Cuts the corner where the lines a1-a2 and b1-b2 meet by d: both are
// trimmed or extended to their meeting point (on a line that already passes
// it, keepA/keepB = 0 keeps the first end, else the second) and then
// shortened there by d; cornerA/cornerB get the two new ends. -1 when the
// lines do not meet (nothing changed), or when a line is not longer than d
// (the lines and corners are written all the same).
int GEO_ChamferLinLin(double* a1, double* a2, int keepA, double* b1, double* b2, int keepB, double d, double* cornerA,
                      double* cornerB);
// The chamfer command's call of the same cut: sideA/sideB 0 move the end
// point to the crossing, 1 the start point; p and q get the two new ends.
int GEO_ChamferLines(double* a0, double* a1, int sideA, double* b0, double* b1, int sideB, double distance, double* p,
                     double* q);

// Shortest distances from (px, py); dist starts at 1e10. A point at the
// centre is r away from a circle or an arc.
int GEO_DistPntCir(double cx, double cy, double r, double px, double py, double* dist);
// The arc as the prim data gives it: start, end (start + sweep), signed sweep.
int GEO_DistPntArc(double cx, double cy, double r, double start, double end, double sweep, double px, double py,
                   double* dist);
// Ellipses and elliptic arcs are measured along their division points (as
// many as the current window draws, GEO_DEFAULT_DIVISIONS without one).
int GEO_DistPntElp(double cx, double cy, double ax, double ay, double e, double px, double py, double* dist);
int GEO_DistPntEArc(double cx, double cy, double ax, double ay, double start, double sweep, double e, double px,
                    double py, double* dist);
// The spline through the n points, divided into 10 n parts; section gets the
// index s of the span between through points s and s + 1 that is nearest.
int GEO_DistPntSpl(int n, double* x, double* y, double px, double py, double* dist, int* section);
