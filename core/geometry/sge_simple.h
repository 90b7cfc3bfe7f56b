// Whether a closed point list is a simple polygon: no two edges that are not
// neighbours touch or cross. Edges are found through a grid over the list's
// box, so a list whose edges spread over the box is tested in time linear in
// its points; a list the grid cannot split (edges crowding one spot, or
// edges long against the box) answers false, and the caller then takes the
// exact, slower way.
#pragma once

// x[n], y[n] with the last point equal to the first; consecutive equal
// points are allowed. False also for fewer than four points.
bool SGE_IsSimplePolygon_02(const double* x, const double* y, int n);
