// The size dialogs of the element commands whose presets are four doubles:
// walls and partitions, square and round columns, columns in section,
// girders in plan and in section, floors in plan and in section. Each shows
// the leading values of the four presets of its command, checks the sizes
// that must be positive, writes all four records back on OK (the values it
// does not show unchanged), and offers the factory values.
#pragma once

#include <functional>

#include "core/commands/elempreset.h"

class C_DIALOGBOX;

// How a dialog reaches the presets it edits: preset numbers 1 to 4.
struct ELM_PresetAccess {
  std::function<int(int, CAD_ElemPresetRec*)> get;
  std::function<int(int, CAD_ElemPresetRec)> set;
};

// Runs the size dialog of the template (instance: which of the dialogs on
// one template, the square columns have two) on the presets; false when no
// dialog has that template. The wall dialog takes its command from the
// current command's id (505, 506, 544) and ignores the access.
bool ELM_RunSizeDialogOn(const char* templateName, int instance, const ELM_PresetAccess& presets);
// The floor-tracing command's floor dialog.
void ELM_RunSlabPlaneDialog();

// The dialog object of a template, for tests that look at it.
C_DIALOGBOX* ELM_SizeDialog(const char* templateName, int instance = 0);
