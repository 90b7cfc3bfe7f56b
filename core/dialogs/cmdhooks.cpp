// The dialogs' answers to the commands' hooks (core/commands/hooks.h), set
// when the library is loaded.
#include "core/commands/hooks.h"

#include "core/dialogs/angledlg.h"
#include "core/dialogs/areadlgs.h"
#include "core/dialogs/elemcount.h"
#include "core/dialogs/gradation.h"
#include "core/dialogs/surveydlg.h"
#include "core/dialogs/surveyinfo.h"
#include "core/dialogs/textedit.h"

namespace {

// The result carries no information; it exists so that the initialiser of g_hooked can run this
// function. The reference matters, since a copy would leave the shared hooks unset.
bool Hook() {
  CMD_CommandHooks& h = CMD_Hooks();
  h.textEditDialog = EDT_TextEditDialog;
  h.showAreaSum = MSR_ShowAreaSum;
  h.showPrimInfo = MSR_ShowPrimInfo;
  h.showElementCount = MSR_ShowElementCount;
  h.askCountOptions = MSR_AskCountOptions;
  h.showCountResult = MSR_ShowCountResultDialog;
  h.gradationInfo = CLI_GetGradationInfo;
  h.angleCommand = []() -> CAD_DrawComClass* { return &AngleCom; };
  h.areaSettingDialog = EDT_AreaSettingDialog;
  return true;
}

// Nothing reads this constant. Its initialisation is what makes the call, hence the attribute
// against an unused-variable warning.
[[maybe_unused]] const bool g_hooked = Hook();

}  // namespace
