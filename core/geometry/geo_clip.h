// Clipping of segments to rectangles, for the plotter and the scans that cut
// what they take to the view.
#pragma once

// Clips the segment (x1, y1)-(x2, y2) in place to [xmin, xmax] x [ymin, ymax]
// (edges count as inside). -1 when it lies wholly outside (the segment is
// left as it was); else 0 nothing moved, 1 the first end moved, 2 the second,
// 3 both.
int GEO_ClipLinRect(double xmin, double ymin, double xmax, double ymax, double* x1, double* y1, double* x2, double* y2);
// As GEO_ClipLinRect, but never -1: an edge with both ends beyond it is passed
// over, and every coordinate left more than 0.001 beyond its bound is set onto
// the bound afterwards (not counted as a move).
int GEO_ClipLinRectClamp(double xmin, double ymin, double xmax, double ymax, double* x1, double* y1, double* x2,
                         double* y2);
