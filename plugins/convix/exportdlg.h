// The export dialog of each format, on the template "DXFSAVEPROJ": the
// plan's name and, for each of its layers, the name (for link files the
// class number) the file gives it, changed one row at a time; OK runs the
// format's writer (the DWG export for FLX and DWG, the DXF writer for DXF and
// link files) and, once the file is written, keeps the pairs in the
// layer-table file beside it (not for link files).
#pragma once

#include "platform/base/wintypes.h"
#include "plugins/convix/convix.h"

// Runs the dialog of a format for the output path (a Windows text) and
// answers what the save entry returns: 0 when the file was written, 1 after
// Cancel, the close box or a failure (nothing is then written). The format's
// failure flag (DWGexportFailed for DWG, DXFexportFailed for DXF and link
// files) is left at the same value.
int CVX_ExportDialog(CVX_Format format, const char* path);

// The project and plan current when OK of a DXF or link-file export was
// clicked.
extern LONG DXF_ExportProject;
extern int DXF_ExportPlan;
int DXF_GetExportPlan();

// The class number a text gives: its leading decimal number (blanks
// skipped, a sign taken), 0 without digits.
int CVX_ClassNumber(const char* text);
