// A project file's information read without opening the project (one
// reader for the whole program, keeping the last file read), and the layer
// data exporters scale by. -1 when nothing was read (or, for the layer data,
// without a project or such a layer in the current plan).
#pragma once

#include "core/api/planlayer.h"

int CLI_InfoLoad(char* path);
int CLI_InfoLoad2(char* packedFile);
int CLI_InfoLoadC(char* file);
int CLI_InfoGetProjectName(char* out);     // at least 61 bytes
int CLI_InfoGetProjectDate(char* out);     // at least 11 bytes
int CLI_InfoGetProjectComment(char* out);  // at least 102 bytes
int CLI_InfoCountPlan();
// Name, comment and date of the plan; its other fields are left as they are.
int CLI_InfoGetPlan(CLI_PlanStruct* out, LONG index);
short CLI_InfoGetPlanId(LONG index);
// Plan 0: the number of layer records; else the plan's entries.
LONG CLI_InfoCountLayer(short plan);
int CLI_InfoGetLayer(short plan, CLI_LayerStruct* out, LONG n);
// The position in the file's layer list of the plan's n-th layer.
LONG CLI_InfoGetLayerIdx(short plan, LONG n);

// The layer with this index in the current plan, with the project's scale,
// paper, orientation and size where the layer leaves them open.
int CLI_GetLayerData(short layer, CLI_LayerStruct* out);

// The exporters' output walk: every live prim in order (objects' prims
// first, object by object), each painted into steps read back with their
// codes (1-15 drawing steps, 16/17 an object's start and end, 18/19 its
// hatching); the origin moves the first point of every drawing step.
int CLI_OutputOrigin(double x, double y);
int CLI_StartOutputPrim();
LONG CLI_GetOutputPrim();
int CLI_StartOutputPrimData(LONG prim);
int16_t CLI_GetOutputPrimData(double* values);  // at least 7 doubles
char* CLI_GetOutputPrimText();
int16_t CLI_GetOutputPrimLayer();
int16_t CLI_GetOutputPrimLStyle();
int16_t CLI_GetOutputPrimFont();
int16_t CLI_GetOutputPrimColor();
int16_t CLI_GetOutputPrimPattern();
int16_t CLI_GetOutputPrimBack();
int16_t CLI_GetOutputPrimHColor();
int16_t CLI_GetOutputPrimHatching();
int CLI_GetOutputObjectType(char* out);  // at least 29 bytes
LONG CLI_GetOutputObjectNo();
