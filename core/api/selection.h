// The selection of prims, objects and groups through the programming
// interface: adding, the mode forms, the point and rectangle forms, resets
// and the walks. A deselected entry leaves -1 in its slot of the list: the
// Start calls count such slots, the Get calls step over them.
#pragma once

#include <vector>

#include "platform/base/wintypes.h"

// Selection modes of the mode forms.
enum CLI_SelectModeKind : int {
  SELECT_REPLACE = 1,  // reset that kind's selection, then select
  SELECT_ADD = 2,
  SELECT_REMOVE = 3,
  SELECT_TOGGLE = 4,
};

int CLI_SelectPrim(LONG prim);
int CLI_SelectObject(LONG object);
int CLI_SelectGroup(LONG group);
int CLI_SelectPrim(LONG prim, int mode);
// CLI_SelectPrim of each prim with SELECT_ADD or SELECT_REMOVE, in one pass
// over the selection for all of them; the count added or removed.
int API_SelectPrims(const std::vector<LONG>& prims, int mode);
int CLI_SelectObject(LONG object, int mode);
int CLI_SelectGroup(LONG group, int mode);
int CLI_SelectAll();
int CLI_SelectPrimPoint(double x, double y, char mode);
int CLI_SelectObjectPoint(double x, double y, char mode);
int CLI_SelectGroupPoint(double x, double y, char mode);
int CLI_SelectPrimRect(double x1, double y1, double x2, double y2, char mode);
int CLI_SelectObjectRect(double x1, double y1, double x2, double y2, char mode);
int CLI_SelectGroupRect(double x1, double y1, double x2, double y2, char mode);
// Points of prims: the point at (x, y) within the pick margin, or the points
// in the rectangle, by the selection modes.
int CLI_SelectPointPoint(double x, double y, char mode);
int CLI_SelectPointRect(double x1, double y1, double x2, double y2, char mode);
int CLI_ResetSelect();
int CLI_ResetSelectPrim();
int CLI_ResetSelectObject();
int CLI_ResetCancel();
// Deletes the selected groups (with their objects and prims), objects,
// prims, external object and embedded items; 1 when anything went.
int CLI_Delete();

LONG CLI_CountSelectPrim();
LONG CLI_CountSelectObject();
LONG CLI_CountSelectGroup();
LONG CLI_StartSelectPrim();
LONG CLI_StartSelectObject();
LONG CLI_StartSelectGroup();
LONG CLI_GetSelectPrim();
LONG CLI_GetSelectObject();
LONG CLI_GetSelectGroup();
LONG CLI_CountSelectPoint();
LONG CLI_StartSelectPoint();
// The next selected point in drawing coordinates; the result is its prim
// (0 at the end, -1 from the All form).
LONG CLI_GetSelectPoint(double* x, double* y);
LONG CLI_GetSelectPointAll(double* x, double* y);
// The prim of the point the walk read last.
LONG CLI_GetSelectPointPrim();
int CLI_DeleteSelectPoint(LONG n);
// Moves the selected points of their prims by the offset (each prim is
// replaced by a moved copy).
int CLI_MovePoint(double dx, double dy);

// Number of live prims of an object; 0 when it has none or is no object.
int CLI_CountSelectObjectPrim(LONG object);
// Box of the selection in drawing coordinates (1e10 / -1e10 when empty)
// with the counts of its groups, objects and elements; the result is the
// number of prims it holds.
int CLI_GetSelectedRect(double* minX, double* minY, double* maxX, double* maxY, int* groups, int* objects,
                        int* elements);
// Centre and box of an object's prims, or of one prim, in drawing
// coordinates: 0, or -1 when there is none (nothing is written then).
int CLI_GetObjectCenterRect(LONG object, double* cx, double* cy, double* minX, double* minY, double* maxX,
                            double* maxY);
int CLI_GetPrimCenterRect(LONG prim, double* cx, double* cy, double* minX, double* minY, double* maxX, double* maxY);

// Embedded items of the drawing view: the number selected (-1 without a
// project or view), and deleting them (1 when one was selected).
int CLI_CountSelectItem();
int CLI_DeleteSelectItem();
