// Interpolating cubic splines through control points, and their polylines.
//
// The table builders and the point evaluators share one process-wide set of
// knots and tables (the last spline built at T = 0); they are not reentrant.
#pragma once

// Largest number of control points a spline may have.
constexpr int SGE_SPLINE_MAX = 101;

// The whole curve as m + 1 points ox[0..m], oy[0..m]; seg[0..n-1] gets the
// number of output intervals of each span (seg[n-1] = 1). 0; -101 n outside
// 2..101; -104 m < n or m > 2^28; -1 control points not found on the curve.
int SGE_CreateSplin_02(int n, double* x, double* y, int m, double* ox, double* oy, int* seg);

// The point at T in [0, 1] of the open (natural) or closed (periodic) spline.
// |T| < 0.0001 rebuilds the knots and tables from the control points; any
// other T evaluates the spline built last. 0; -102 n outside 2..101; -1 no
// spline has been built yet.
int SGE_OpenSplin_02(double T, int n, double* x, double* y, double* px, double* py);
int SGE_CloseSplin_02(double T, int n, double* x, double* y, double* px, double* py);

// z[0..n-1]: one sixth of the second derivative of v over the knots t, natural
// ends. n outside 2..101 leaves z untouched.
void SGE_OpnSplMkTbl_02(double* t, double* v, int n, double* z);
// One coordinate of the open spline at T.
void SGE_OpnSplin_02(double T, double* t, double* v, double* z, int n, double* out);
// z[0..N] of the periodic spline of N spans (N + 1 knots, v[N] = v[0]).
// N outside 1..101 leaves z untouched.
void SGE_ClsSplMkTbl_02(double* t, double* v, int N, double* z);
void SGE_ClsSplin_02(double T, double* t, double* v, double* z, int N, double* out);
