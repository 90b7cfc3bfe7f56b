// Finding the wall under the cursor (its centre line, direction and
// thickness) for the commands that place fittings in walls, and the small
// geometry and prim helpers they draw with. Nothing here keeps state: the
// caller keeps the wall found last and passes it back in.
#pragma once

// The straight wall under the point: its prim, or previous while the point
// is still inside the wall kept in c1..c4, current for a line that is no
// wall's, -1 for nothing (angle 0) and, with message 2207, for a wall
// prim that does not start with its closed four-line outline. On success
// thickness, angle, the lines a and b (four doubles each), the centre line
// (from its left or lower end) and the corners are set.
int ELM_ScanWallOutline(int current, int previous, double x, double y, double* thickness, double* angle, double* a,
                        double* b, double* centreStart, double* centreEnd, double* c1, double* c2, double* c3,
                        double* c4, int* arcFlag);
// The same for arc walls: the centre and radius kept by the caller.
int ELM_ScanArcWallOutline(int current, int previous, double x, double y, double* thickness, double* centre,
                           double* radius, double* start, double* end, double* sweep);

// Moves the point by a keypad-like code (2 +x, 3 -x, 4 +y, 5 +x+y, 6 -x+y,
// 7 -y, 8 +x-y, 9 -x-y; any other leaves it).
int ELM_OffsetPointByCode(double* point, double dx, double dy, int code);
// Mode 0: the point of the segment a-b nearest to p. Other modes: the
// point at the distance from q along a-b, to the side chosen from c-d.
int ELM_PlaceAlongSegment(int mode, double* p, double* a, double* b, double* c, double* d, double* q, double dist,
                          double* out);
// p mirrored across the line a-b (p itself when it lies on the line).
int ELM_MirrorPointAcrossLine(double* a, double* b, double* p, double* out);
// A rectangle on the point (its margin beyond both ends, up or down by
// up), turned by the angle about the point.
int ELM_RotatedRectCorners(double cx, double cy, double height, double width, double margin, double angle, int up,
                           double* p1, double* p2, double* p3, double* p4);

// Prims of the current object; each does nothing when the prim is refused.
int ELM_InsertQuadPrim(short colour, short lstyle, double* p1, double* p2, double* p3, double* p4);
int ELM_InsertFourPointPrim(short colour, short lstyle, double* p1, double* p2, double* p3, double* p4, short open);
int ELM_InsertLinePrim(short colour, short lstyle, double* p1, double* p2);
int ELM_InsertCirclePrim(short colour, short lstyle, double* centre, double radius);
int ELM_InsertArcPrim(short colour, short lstyle, double* centre, double radius, double start, double sweep);
int ELM_InsertArcBandPrim(short colour, short lstyle, short font, short pattern, double* a, double* b, double* c,
                          double* d, double* centre, double r1, double r2, int hideMyself, int hidePartner);
