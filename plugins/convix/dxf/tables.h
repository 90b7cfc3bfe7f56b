// The tables of a DXF file: the LAYER pre-read that feeds the import
// dialog, the project layers made from it (and on demand), LTYPE into the
// project's line styles, STYLE into the list of vertical text styles, the
// OBJECTS section's MLINESTYLE records, and the definition warnings shown
// after an import. Look-ups by name go through indexes (the first record of
// a name wins, as a walk from the head would find it); the stores grow.
#pragma once

#include <cstdio>

struct DXF_LayerDef {
  char Name[40];
  char NewName[40];
  char LineType[40];
  int Color;
  DXF_LayerDef* next;
};

struct DXF_ConvertedLayer {
  int LayerIndex;
  char Name[40];
  char NewName[40];
  char LineType[40];
  int Color;
  DXF_ConvertedLayer* next;
};

struct DXF_LineTypeMap {
  int Id;
  char Name[40];
  DXF_LineTypeMap* next;
};

struct DXF_VerticalStyle {
  char Name[256];
  DXF_VerticalStyle* next;
};

struct DXF_MlineElement {
  double Offset;
  int Color;
  char LineType[256];
};
struct DXF_MlineStyle {
  int Flags;
  int FillColor;
  double StartAngle, EndAngle;
  char Name[40];
  int Count;  // elements in Elements
  DXF_MlineElement* Elements;
  DXF_MlineStyle* next;
};

// Definition warning bits.
constexpr short kDxfWarnLayer = 0x0001;
constexpr short kDxfWarnLineType = 0x0100;

DXF_LayerDef* DXF_PreReadLayers(const char* path);
void DXF_ReleaseLayerDefs(DXF_LayerDef* head);
void DXF_CreateLayers(DXF_LayerDef* head, short plan);
int DXF_CreateLayer(const char* name);
void DXF_ReadTables(FILE* file);
void DXF_ReadTable(FILE* file);
void DXF_ReadLineTypes(FILE* file);
void DXF_ReadTextStyles(FILE* file);
void DXF_ReadObjects(FILE* file);
void DXF_ReadMlineStyle(FILE* file);

DXF_ConvertedLayer* DXF_NewConvertedLayer();
void DXF_AppendConvertedLayer(DXF_ConvertedLayer* record);
DXF_ConvertedLayer* DXF_GetConvertedLayers();
void DXF_ReleaseConvertedLayers();
// The first converted layer of a file name, or null.
DXF_ConvertedLayer* DXF_FindConvertedLayer(const char* name);
// The same for a name in a 40-byte field (the bytes after its end are no
// part of it), found without measuring it byte by byte.
DXF_ConvertedLayer* DXF_FindConvertedLayerField(const char (&field)[40]);

DXF_LineTypeMap* DXF_NewLineTypeMap();
void DXF_AppendLineTypeMap(DXF_LineTypeMap* record);
DXF_LineTypeMap* DXF_GetLineTypeMap();
void DXF_ReleaseLineTypeMap();
DXF_LineTypeMap* DXF_FindLineTypeMap(const char* name);
// Counts the changes of the line-type map (records appended, the map
// released): an answer drawn from it holds while the count stays.
unsigned DXF_LineTypeMapChanges();

DXF_VerticalStyle* DXF_GetVerticalStyles();
void DXF_ReleaseVerticalStyles();
DXF_MlineStyle* DXF_FindMlineStyle(const char* name);
DXF_MlineStyle* DXF_GetMlineStyles();
void DXF_ReleaseMlineStyles();

// The object type of parts, made in a project that lacks it.
short CVX_PartType();

void DXF_ClearWarnings();
void DXF_SetWarning(short bit);
short DXF_GetWarnings();
void DXF_GetDefinitionWarnings(char* text);  // 512 bytes
