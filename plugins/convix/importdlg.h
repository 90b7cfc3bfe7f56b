// The import dialog of each format and the runs it starts: the dialog names
// the project and the drawing, sets scale and paper and lets the user rename
// the source's layers; OK makes the plan and runs the import into it.
#pragma once

#include <string>

#include "plugins/convix/convix.h"

struct DXF_LayerDef;
struct DWGlayerDef;

// One paper row: name, short and long side in millimetres. The row number
// is the core's paper number.
struct DXF_PaperSize {
  const char* Name;
  double Short, Long;
};
extern const DXF_PaperSize DXF_PaperSizes[12];

// Runs the import dialog of a format on the conversion state: 0 when it
// ran (Result says how it ended), -1 when it could not be made.
int CVX_ImportDialog(CVX_Format format);
// The DXF import without dialog: Result 0 when the drawing went into the
// caller's project, -1 otherwise.
int DXF_ImportNoDialog();

// Pieces the dialog shows and reads, for its tests.
// A row of the layer list: the source name padded with blanks to 30 bytes
// (one longer than 30 cut to 29), then the new name.
std::string CVX_LayerRow(const char* name, const char* newName);
// The leading decimal number of a scale text (0 without one).
double CVX_ScaleOf(const char* text);
// A new layer name as a layer record keeps it: 39 bytes at most, cut on a
// character boundary.
void CVX_SetNewName(char (&field)[40], const char* text);

// What the dialog changes in an open project it imports into before the
// read (its drawing settings, and its edit mark through the plan it adds):
// kept, so that an import that makes nothing leaves the project as it was.
struct CVX_KeptProject {
  bool kept = false;
  int edit = 0;
  short paper = 0, orientation = 0;
  double width = 0, length = 0, scale = 0;
};
extern CVX_KeptProject CVX_Kept;

// The import runs into TargetPlan, as the dialogs start them. The DXF run
// releases the layer records; previousPlan is the plan made current again
// when the import fails (-1 none).
void CVX_RunDxfImport(DXF_LayerDef* layers, short previousPlan);
void CVX_RunDwgImport(DWGlayerDef* layers);
// The link-file run: its layer records stay the import's (ImportLayers), for
// the class list of a later link-file export, until the next one is read.
void CVX_RunOkmdImport(DXF_LayerDef* layers);
