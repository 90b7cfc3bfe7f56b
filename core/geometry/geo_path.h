// Kind-coded paths: the closed outlines that fills, hatching and the
// line-end marks work on. A path is a segment count, one kind byte per
// segment and the segments' values in one array:
//   1 vertex        x, y
//   2 arc           centre x, centre y, radius, start, sweep (signed)
//   3 circle        centre x, centre y, radius
//   4 elliptic arc  centre x, centre y, axis x, axis y, start, sweep, eccentricity
//   5 ellipse       centre x, centre y, axis x, axis y, eccentricity
// Consecutive vertices make line segments; a vertex after an arc joins the
// arc's end, an arc after a vertex starts where the vertex is (a gap between
// them is bridged by a straight piece), and the figure closes back to the
// first point of its run. Circles and ellipses are closed figures of their
// own. Elliptic-arc angles are directions from the centre.
#pragma once

// The bounding box of the path and its centre (min, max and centre are
// double[2]); 0, or -1 when the path has no segment (outputs untouched).
int GEO_PathBox(int n, const char* kinds, const double* values, double* min, double* max,
                double* centre);

// 1 when the point lies inside the closed path (an odd number of windings),
// else 0.
int GEO_PntInPath(const double* point, int n, const char* kinds, const double* values);

// The segment p1-p2 cut by the path: p1, the crossings in order from p1, and
// p2 (count at least 2). At most capacity points are written: when the
// crossings do not fit, the list ends at the last crossing that does, so that
// every piece listed is still a whole piece. 0, or -1 for a path that cannot
// be read or a capacity below 2.
int GEO_InterLinPath(const double* p1, const double* p2, int n, const char* kinds,
                     const double* values, int* count, double* xs, double* ys, int capacity = 100);

// The arc (signed sweep; a sweep of 2 pi is the whole circle) cut by the
// path into pieces in order along it, each with its start angle, end angle
// and signed sweep. At most capacity pieces; when more would result, the
// list ends with the last piece that fits. 0, or -1 for a path that cannot
// be read, a radius of 0 or a capacity below 1.
int GEO_InterArcPath(const double* centre, double radius, double start, double sweep, int n,
                     const char* kinds, const double* values, int* count, double* starts,
                     double* ends, double* sweeps, int capacity = 100);
