// Whether a closed point list is a simple polygon: no two edges that are not
// neighbours touch or cross. Edges are sorted into square cells twice their
// mean length, and only edges sharing a cell are compared, so an outline of
// n points is tested in time linear in n; a list the cells cannot split (edges
// crowding one spot, or edges long against the others) answers false, and
// the caller then takes the exact, slower way.
#pragma once

// x[n], y[n] with the last point equal to the first; consecutive equal
// points are allowed. False also for fewer than four points.
bool SGE_IsSimplePolygon_02(const double* x, const double* y, int n);
