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

// Fills the record with the defaults.
void CLI_InitCadInitData(CAD_InitDataStruct* data);
// Refuses (0) a record with any count below 1; otherwise stores it (1).
int CLI_SetCadInitData(CAD_InitDataStruct* data);
void CLI_GetCadInitData(CAD_InitDataStruct* data);
