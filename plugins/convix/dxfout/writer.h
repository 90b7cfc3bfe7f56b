// The DXF writer of the DXF and link-file (OKMD) exports: the run, the
// check of the names for Japanese characters, the colour index, HEADER and
// TABLES (writer.cpp), the three walks over the core's output prims that
// write the blocks of hatchings, dimensions and parts and the ordinary
// entities (walks.cpp), and the TEXT, SPLINE and ELLIPSE writers
// (curves.cpp).
//
// The output iteration is run once: every prim's preparation and elements
// are read once and the three walks go through what was read, BLOCKS and
// ENTITIES each into a buffer of its own; the buffers are put together in
// the file's order at the end, the handles numbered then in writing order. The file is written to a temporary file
// beside the target and renamed over it only when every write succeeded.
#pragma once

#include <cstdint>
#include <string>

// 1 means the names of that kind are plain, 0 that one holds a Japanese
// character.
struct DXF_NameCheck {
  int LayerNamesPlain;
  int LineTypeNamesPlain;
  int FontNamesPlain;
};

// 0 while an export goes on or after it succeeded; 1 after Cancel or a
// failure of the writer.
extern int DXFexportFailed;

// Writes the current project to path (a Windows text) as DXF (LinkKind 2)
// or a link file (LinkKind 1), with the export's layer list set
// (DXF_SetExportLayers). 0 when written, -1 when the user cancelled at the
// warning or the file could not be written (the old file is then whole).
int DXF_WriteDrawing(char* path);

void DXF_CheckNames(DXF_NameCheck* check);
// The warning for names that are not plain, "" when all are.
std::string DXF_NameWarning(const DXF_NameCheck& check);
// A legal double-byte character or a single-byte katakana (0xA1 to 0xDF).
bool DXF_HasJapanese(const char* name);

void DXF_BuildColorIndex();
int DXF_ColorNumber(short colorId);
void DXF_ReleaseColorIndex();

void DXF_ResetHandles();
int DXF_NextHandle();

// The R13 form (output style 13 or 14): subclass markers, handles, APPID,
// ELLIPSE and SPLINE.
bool DXF_R13Form();
