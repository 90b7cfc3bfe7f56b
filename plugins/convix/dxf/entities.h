// The entity readers' common rules and the two simplest members, LINE and
// POINT. A reader consumes the groups of its one record, finds the project
// layer, line style and colour of the entity, applies the transforms of the
// inserts being replayed, and draws one primitive or keeps the geometry in
// the anonymous block being read.
#pragma once

#include <cstdio>

struct DXF_ConvertedLayer;
struct DXF_InsertRec;

void DXF_ReadLine(int mode, FILE* file, void* parent, long object);
void DXF_ReadPoint(int mode, FILE* file, void* parent, long object);

// The texts every member reads: layer (group 8), line type (6), colour (62).
struct DXF_EntityTexts {
  char Layer[40] = {};
  char LineType[40] = "BYLAYER";
  bool LineTypeGiven = false;
  char Color[40] = "BYLAYER";
  // Takes the pair when it is one of the three; false otherwise.
  bool Take(int code, const char* value);
};

// The layer of a file name, made on demand (with the layer warning); null
// when it cannot be had.
DXF_ConvertedLayer* DXF_ResolveLayer(const char* name);
// A colour text as a number: "BYBLOCK" 257, "BYLAYER" the layer's, else
// its leading integer.
int DXF_ColorNumber(const char* text, const DXF_ConvertedLayer* layer);
// The project colour of a DXF colour number (out of 1 to 257: 257), through
// the colour map; one CLI_ScanColor per number and import.
short DXF_ProjectColor(int number);
void DXF_ResetColorCache();
// Sets the current primitive's line style of a DXF line-type name.
void DXF_SetLineStyle(const char* lineType);
// The object a primitive goes into: the placement object of a placement.
long DXF_TargetObject(long object);
// Makes the primitive: object current, inserted, current, coloured, styled.
bool DXF_StartPrim(long object, short color, const char* lineType);
// Runs the points through the insert chain from `start` outwards.
void DXF_TransformChain(char kind, double* points, int count, const DXF_InsertRec* start);
