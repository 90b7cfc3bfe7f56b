// The IFC export: the project's building elements as one IFC R1.5.1 model
// (schema "IFC151ADDENDUM1"), built instance by instance in the order that
// fixes the file's numbering, then written beside the target and renamed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"
#include "plugins/elemkit/ifc/step/step.h"

// What the output options give the export: all kinds, or the checked ones
// (by kind number 0 to 19), and whether openings are turned upright.
struct ELK_IfcOptions {
  int allKinds = 1;
  int checked[20] = {};
  int openingZRotation = 0;  // "ObjOpenDef"
  bool Selected(int kind) const { return allKinds || (kind >= 0 && kind < 20 && checked[kind]); }
};

// What the output options dialog answers (IDOK goes on).
extern int (*ELK_AskWriteOptions)(ELK_IfcOptions* options);

// The identifier of one element: "%s-%d" or the text, padded with blanks
// to 20 characters and never cut.
std::string ELK_MakeIfcName(const char* word, long number);
std::string ELK_MakeIfcNameText(const std::string& text);

// One wall as exported, for the openings that find their host in it.
struct ELK_WallRecord {
  LONG object = 0;
  double x = 0, y = 0, angle = 0, length = 0, thickness = 0, height = 0;
};

// Builds the model of the current project into `model` (cleared first).
void ELK_BuildIfcModel(step::Model& model, const ELK_IfcOptions& options);
// The whole save: build, write to a private temporary file, copy with the
// instances in ascending order beside the target and rename. 0 when the
// file was written; -1 after the failure was shown.
int ELK_ExportIfc(const char* windowsPath, const ELK_IfcOptions& options);
// Copies a ISO 10303-21 file with its instance lines in ascending order of their
// numbers (a line given twice: the later wins), instance lines ended by LF.
// The target is written beside itself and renamed; false (with the reason
// in `why`) when the source cannot be read or the target written.
bool ELK_SortStepInstances(const std::string& linuxSource, const std::string& windowsTarget,
                           std::string* why = nullptr);
