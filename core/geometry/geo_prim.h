// Drawing elements of prims against closed polygons and rectangles, curves
// cut by a kind-coded path, and the crossings of two elements along the
// first. An element is a kind and its values as the prim data gives them:
//   2 line, 3 wide line, 8 dimension line  x1, y1, x2, y2
//   4 circle                                cx, cy, r
//   5 arc                                   cx, cy, r, start, end, signed sweep
//   9 point                                 x, y
//   10 ellipse                              cx, cy, ax, ay, e
//   11 elliptic arc                         cx, cy, ax, ay, start, sweep, e
//   12 spline end                           its through points beside it
//   15 ray                                  x1, y1, x2, y2
// Polygons are closed point lists (the last point repeats the first).
#pragma once

// 0 when the element lies inside the polygon or meets its outline; -1 when
// it lies outside, for a kind without a test (texts, spline pieces) and on
// error. Ellipses and elliptic arcs are tested along their division points,
// splines along their curve through the n spline points given beside the
// element; a spline given without its points cannot be judged and is -1.
int GEO_RelPrimPly(int n, double* x, double* y, char kind, double* data, int splineN = 0, double* splineX = nullptr,
                   double* splineY = nullptr);
// 0 when the element lies wholly inside the polygon (touching its outline
// from inside counts), else -1.
int GEO_RelPrimPlyInside(int n, double* x, double* y, char kind, double* data, int splineN = 0,
                         double* splineX = nullptr, double* splineY = nullptr);
// GEO_RelPrimPly against the rectangle with the corners (x1, y1), (x2, y2).
int GEO_RelPrimRect(double x1, double y1, double x2, double y2, char kind, double* data, int splineN = 0,
                    double* splineX = nullptr, double* splineY = nullptr);

// The crossings of the segment P1-P2 with the path, without the segment's
// own ends, in no particular order. 0 when any was found, else -1. With a
// room (at least 1) no more than that many points are written.
int GEO_InterLinPathPts(double* p1, double* p2, int n, char* kinds, double* coords, int* count, double* xs, double* ys,
                        int room = -1);
int GEO_InterLinPathPts(double x1, double y1, double x2, double y2, int n, char* kinds, double* coords, int* count,
                        double* xs, double* ys, int room = -1);

// The elliptic arc (SGE form: counter-clockwise sweep, direction angles)
// cut by the path into pieces: piece i from starts[i] through sweeps[i] to
// ends[i]. The lists need room for one more piece than crossings (at most
// four per path entry). 0.
int GEO_InterEArcPath(double* c, double* axis, double start, double sweep, double e, int n, char* kinds, double* coords,
                      int* count, double* starts, double* ends, double* sweeps);

// The spline through the n points cut by the path, as one point sequence
// with a flag per point: 0 begins a piece, 1 continues the one before. The
// lists need room for the through points plus three points per crossing
// (and two more). 0 when count > 0, else -1 (a spline that cannot be built).
int GEO_CutSplPath(double* x, double* y, int n, int pathN, char* kinds, double* coords, int* count, double* ox,
                   double* oy, char* cont);

// The crossings of element a with element b (kinds 2, 3, 8 lines; 4 circle;
// 5 arc; b also 10 ellipse and 11 elliptic arc when a is a line), at most
// two, with t their position along a: the distance from a's first end, or
// the signed span from a's start angle. A circle's values 3 to 5 are set to
// the whole turn (the caller's array changes). 1 when count > 0, else 0.
int GEO_InterElemElem(char kindA, double* a, char kindB, double* b, double* xs, double* ys, double* ts, int* count);
