// Polyline vertices and their bulges: a bulge is the tangent of a quarter of
// the included angle of the arc to the next vertex, positive counter-
// clockwise. Bulges turn counter-clockwise whatever $ANGDIR says, as every
// DXF reader takes them ($ANGDIR only governs how angles are entered).
#pragma once

#include <cstdio>

struct DXF_Vertex {
  double X, Y, Bulge;
};
// A vertex of a 3D polyline or a mesh, as far as its projection needs it.
struct DXF_MeshVertex {
  double X = 0, Y = 0;
  int Flags = 0;
  int Index[4] = {0, 0, 0, 0};  // a polyface's face: its vertices from 1, negative an unseen edge
};
// The vertex that lifts the pen between the separate edges of a mesh.
DXF_Vertex DXF_PenUp();

// Reads one VERTEX record into the zeroed vertex: 0 when the polyline uses
// it, -1 when its flags skip it (the reader then stops at its group 70).
int DXF_ReadVertex(FILE* file, DXF_Vertex* vertex, int polylineFlags);
// Draws the vertices into the current primitive, each shifted by offset.
void DXF_DrawBulgePolyline(DXF_Vertex* vertices, int count, double* offset);
// The arc from start to end with the start's bulge.
void DXF_DrawBulgeArc(DXF_Vertex* start, DXF_Vertex* end, double* offset);
