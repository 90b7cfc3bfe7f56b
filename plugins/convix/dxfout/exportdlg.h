// The export dialog of the DXF and link-file (OKMD) exports, on the
// template "DXFSAVEPROJ": the plan's name, its layers beside the names (or
// class numbers) the file gives them, a field to change the selected one;
// OK writes the layer-table file (DXF) and runs the DXF writer.
#pragma once

#include "plugins/convix/convix.h"

// The writer entries of the DXF and link-file exports: the export dialog
// for path; 0 when the file was written, 1 after Cancel or a failure.
int DXF_save(char* path);
int OKMD_save(char* path);

// Runs the dialog of CVX_DXF or CVX_OKMD for the output path (a Windows
// text) and returns DXFexportFailed: 0 written, 1 after Cancel, the close
// box or a failure.
int CVX_ExportDxf(CVX_Format format, const char* path);

// The project and plan current when OK was clicked.
extern LONG DXF_ExportProject;
extern int DXF_ExportPlan;
int DXF_GetExportPlan();

// The class number a text gives: its leading decimal number (blanks
// skipped, a sign taken), 0 without digits.
int CVX_ClassNumber(const char* text);
