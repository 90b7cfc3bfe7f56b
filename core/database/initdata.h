// The table capacities: records per allocation block of each project table.
// A project record takes them when it is initialised.
#pragma once

#include "platform/base/wintypes.h"

struct CAD_InitDataStruct {
  LONG Plans;
  LONG Layers;
  LONG PlanLayers;
  LONG Points;
  LONG Prims;
  LONG Objects;
  LONG AttrValues;
  LONG ObjectTypes;
  LONG AttTypes;
  LONG Groups;
  LONG Links;
  LONG LStyles;
  LONG Fonts;
  LONG Colors;
  LONG Patterns;
  LONG FormatLines;
  LONG IdLists;
  LONG UndoStamps;
  LONG Rubbers;
  LONG Externals;
  LONG ExtPaths;
  LONG LoadedBitmaps;
  LONG LoadedMetafiles;
  LONG LoadedTexts;
  LONG TableCells;
};

// The capacities in force (the defaults until changed).
const CAD_InitDataStruct& CAD_InitData();

// The record of the defaults.
const CAD_InitDataStruct& CAD_DefaultInitData();
// Refuses (0) a record with any count below 1, checked in the order of the
// record, and keeps the old counts; otherwise stores it (1). Projects
// initialised afterwards take the new counts.
int CAD_SetInitData(const CAD_InitDataStruct* data);
