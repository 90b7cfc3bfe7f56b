// The conversions of a DWG drawing's entities, each record as the exchange
// library delivers it, into primitives of the import's plan: lines, points,
// circles, arcs, traces, solids, ellipses, splines, rays, unbounded lines,
// multilines, and the polyline runs of vertices.
//
// Every primitive lies on the project layer of the entity's layer, in the
// colour and line style the layer, the block or the entity gives, and
// belongs to the walk's object (the placement object when placing).
#pragma once

#include "exchange/interface/cdbrecords.h"

// The walk's owner: the object of the block definition being read (0 for
// none) and the colour its entities without colour take.
struct DWGentityOwner {
  long Object = 0;
  short BlockColor = 0;
};

void DWGconvertLine(CDB_ENTITY* entity, const DWGentityOwner& owner);
void DWGconvertPoint(CDB_ENTITY* entity, const DWGentityOwner& owner);
void DWGconvertCircle(CDB_ENTITY* entity, const DWGentityOwner& owner);
void DWGconvertArc(CDB_ENTITY* entity, const DWGentityOwner& owner);
void DWGconvertSolid(CDB_ENTITY* entity, const DWGentityOwner& owner);
// A line along the trace's middle in a width style: one within 0.1 of the
// trace's width, else a new "SOLID<n>".
void DWGconvertTrace(CDB_ENTITY* entity, const DWGentityOwner& owner);
void DWGconvertEllipse(CDB_ENTITY* entity, const DWGentityOwner& owner);
// fit_count points of three coordinates each in fit_points.
void DWGconvertSpline(CDB_ENTITY* entity, const DWGentityOwner& owner);
void DWGconvertRay(CDB_ENTITY* entity, const DWGentityOwner& owner);
void DWGconvertXline(CDB_ENTITY* entity, const DWGentityOwner& owner);
// Two wide lines 50 to each side of every segment, mitred where segments
// meet; the multiline's own style and scale are not used.
void DWGconvertMline(CDB_ENTITY* entity, const DWGentityOwner& owner);

// The ends of an unbounded line through (x0, y0) along (dx, dy) on the paper
// of the conversion state, centred on the origin; false when the direction
// is none. A ray keeps the end its direction points to.
bool DWGxlineEnds(double x0, double y0, double dx, double dy, bool ray, double ends[4]);

// One POLYLINE between its header and its end.
struct DWGpolylineRun {
  short Color;
  short LineType;
  short Flags;  // 0, 1 closed, 2 curve-fit, 4 spline-fit
  long Layer;
};
struct DWGvertex {
  double X, Y, Bulge;
};
// Whether a vertex of those flags belongs to a run of the run's flags.
bool DWGtakesVertex(short runFlags, short vertexFlags);
void DWGdrawPolyline(const DWGpolylineRun& run, const DWGvertex* vertices, int count, const DWGentityOwner& owner);

// Walks the entities of a block definition (its number) or, with block -1,
// of the entities section, handing each record to its conversion; owner is
// the block's object (an ATTDEF of an FLX block may replace it).
void DWGreadEntities(short drawing, short block, DWGentityOwner owner);
