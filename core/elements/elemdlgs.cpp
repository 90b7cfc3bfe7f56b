// The entry the element commands call for their size dialog: the dialog of
// the command's template (sizedlgs.cpp) on the command's presets. The
// grid-axis dialogs are in axisdlgs.cpp.
#include "core/elements/elemcom.h"
#include "core/elements/sizedlgs.h"

void ELM_RunSizeDialog(ELM_ElementComClass* command, int instance) {
  ELM_RunSizeDialogOn(command->DialogTemplate(), instance,
                      {[command](int n, CAD_ElemPresetRec* r) { return command->GetPreset(n, r); },
                       [command](int n, CAD_ElemPresetRec r) { return command->SetPreset(n, r); }});
}
