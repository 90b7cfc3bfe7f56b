// The selection of prims, objects and groups through the programming
// interface: adding, the mode forms, the point and rectangle forms, resets
// and the walks. A deselected entry leaves -1 in its slot of the list: the
// Start calls count such slots, the Get calls step over them.
#pragma once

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
int CLI_SelectObject(LONG object, int mode);
int CLI_SelectGroup(LONG group, int mode);
int CLI_SelectAll();
int CLI_SelectPrimPoint(double x, double y, char mode);
int CLI_SelectObjectPoint(double x, double y, char mode);
int CLI_SelectGroupPoint(double x, double y, char mode);
int CLI_SelectPrimRect(double x1, double y1, double x2, double y2, char mode);
int CLI_SelectObjectRect(double x1, double y1, double x2, double y2, char mode);
int CLI_SelectGroupRect(double x1, double y1, double x2, double y2, char mode);
int CLI_ResetSelect();
int CLI_ResetSelectPrim();
int CLI_ResetSelectObject();
int CLI_ResetCancel();

LONG CLI_CountSelectPrim();
LONG CLI_CountSelectObject();
LONG CLI_CountSelectGroup();
LONG CLI_StartSelectPrim();
LONG CLI_StartSelectObject();
LONG CLI_StartSelectGroup();
LONG CLI_GetSelectPrim();
LONG CLI_GetSelectObject();
LONG CLI_GetSelectGroup();
