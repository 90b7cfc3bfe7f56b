// Kind-coded paths: the closed outlines that hatching, the rectangle cut and
// copy, the hidden-line pass and the area detection work on. A path is an
// entry count, one kind byte per entry and the entries' values packed one
// after another:
//   1 vertex        x, y
//   2 arc           centre x, centre y, radius, start, sweep (signed)
//   3 circle        centre x, centre y, radius
//   4 elliptic arc  centre x, centre y, axis x, axis y, start, sweep, eccentricity
//   5 ellipse       centre x, centre y, axis x, axis y, eccentricity
//   6 spline point  x, y
// A straight edge joins a vertex to the next entry only when that is a vertex
// too; a vertex after another kind starts a new chain, so a closed polygon
// repeats its first vertex. Arcs, circles, elliptic arcs and ellipses stand
// alone: nothing joins them to their neighbours. A run of spline points is one
// curve through them (taken as the polyline of those points when a segment is
// cut by it). Elliptic-arc angles are directions from the centre, their sweep
// counter-clockwise.
//
// A kind outside 1..6 has no known size, so nothing after it can be read:
// the functions with a status answer -1 for such a path, the tests answer 0.
#pragma once

enum CAD_PathSegKind : char {
  CAD_PATH_VERTEX = 1,
  CAD_PATH_ARC = 2,
  CAD_PATH_CIRCLE = 3,
  CAD_PATH_ELLIPSE_ARC = 4,
  CAD_PATH_ELLIPSE = 5,
  CAD_PATH_SPLINE_POINT = 6,
};

// The number of doubles of an entry; 0 for an unknown kind.
constexpr int GEO_PathEntrySize(char kind) {
  switch (kind) {
    case CAD_PATH_VERTEX: return 2;
    case CAD_PATH_ARC: return 5;
    case CAD_PATH_CIRCLE: return 3;
    case CAD_PATH_ELLIPSE_ARC: return 7;
    case CAD_PATH_ELLIPSE: return 5;
    case CAD_PATH_SPLINE_POINT: return 2;
    default: return 0;
  }
}

// 1 when P lies inside the closed path, else 0: a ray cast from P, turned to
// another of ten directions when it grazes a vertex or an arc's end. Inside
// any circle or ellipse of the path counts as inside at once; elliptic arcs
// and spline points are not tested.
int GEO_PntInPath(const double* p, int n, const char* kinds, const double* coords);
int GEO_PntInPath(double px, double py, int n, const char* kinds, const double* coords);

// 1 when P lies on an edge (not at its end points) or on an arc of the path,
// else 0. Other kinds are not tested.
int GEO_PntOnPath(const double* p, int n, const char* kinds, const double* coords);
int GEO_PntOnPath(double px, double py, int n, const char* kinds, const double* coords);

// The segment P1-P2 cut by the path: P1, the crossings in order from P1, and
// P2; count is at least 2. The lists need room for 2 + the crossings; a caller
// that cannot know that passes its room (at least 2): once the lists are full
// the points farthest along are dropped, so every piece listed is whole.
// 0; -1 for a path that cannot be read (nothing written) or a room below 2.
int GEO_InterLinPath(const double* p1, const double* p2, int n, const char* kinds, const double* coords, int* count,
                     double* xs, double* ys, int room = -1);
int GEO_InterLinPath(double x1, double y1, double x2, double y2, int n, const char* kinds, const double* coords,
                     int* count, double* xs, double* ys, int room = -1);

// The arc (signed sweep) cut by the edges, arcs and circles of the path into
// pieces in the arc's own direction: piece i runs from starts[i] through
// sweeps[i] to ends[i]; count is at least 1. A whole circle cut through
// direction 0 is not split there. The lists need room for one more piece
// than crossings; with a room (at least 1) the pieces past it are dropped.
// 0; -1 for a path that cannot be read (nothing written) or a room below 1.
int GEO_InterArcPath(const double* c, double r, double start, double sweep, int n, const char* kinds,
                     const double* coords, int* count, double* starts, double* ends, double* sweeps, int room = -1);
int GEO_InterArcPath(double cx, double cy, double r, double start, double sweep, int n, const char* kinds,
                     const double* coords, int* count, double* starts, double* ends, double* sweeps, int room = -1);

// The bounding box of the path (min, max and centre are points): curves by
// their shape boxes, vertices and spline points as points. 0; -1 for an
// empty path or one that cannot be read (nothing written).
int GEO_BoxPath(int n, const char* kinds, const double* coords, double* min, double* max, double* centre);

// The area enclosed by the closed vertex chains and the circles of the path,
// added without regard to orientation. 0 when at least one chain or circle
// was measured; -1 when none was, or the path cannot be read (area 0).
int GEO_AreaPath(int n, const char* kinds, const double* coords, double* area);
