// The shell's answers to the façade's hooks (core/api/hooks.h), set when the
// library is loaded.
#include "core/api/hooks.h"

#include "core/shell/addons.h"
#include "core/shell/defaultparams.h"
#include "core/shell/frames.h"
#include "core/shell/statusbar.h"
#include "core/shell/globals.h"
#include "core/shell/inputbox.h"
#include "core/shell/menumask.h"
#include "core/shell/oleitems.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/viewctl.h"

namespace {

bool Hook() {
  API_UpperHooks& h = API_Hooks();
  h.execCommand = CLI_ExecTkmdCommand;
  h.viewWindowId = APP_GetViewWindowId;
  h.findView = APP_FindViewByWindow;
  h.paintViewChanges = [](CTkmdView* view, int flush) {
    ViewControl.SetDrawSize(view);
    ViewControl.PaintChangesIn(view, flush);
  };
  h.paintTempMarker = [](int index) { return APP_PaintTempMarker(index); };
  h.saveProject = APP_SaveProject;
  h.endCommand = [](int quiet) { return ViewControl.EndCommand(quiet); };
  h.updateFinishButton = [] { ViewControl.UpdateTerminateButton(); };
  h.finishButtonWindow = [] { return ViewControl.TerminateButtonWindow(); };
  h.updateMenuMask = APP_UpdateMenuMask;
  h.outputPrompt = [](const char* text) { ShellControl.OutputPrompt(text); };
  h.requestedPrompt = [] { return ShellControl.GetRequestedPrompt(); };
  h.setErrorText = [](const char* text) { ShellControl.SetErrorText(text); };
  h.clearErrorText = [] { ShellControl.ClearErrorText(); };
  h.checkCommand = [](int id, int check) { ShellControl.CheckCommand(id, check); };
  h.isMenuChecked = [](int id) { return ShellControl.IsMenuChecked(id); };
  h.isButtonChecked = APP_IsButtonChecked;
  h.refreshPlanLayerBar = [] { ShellControl.RefreshPlanLayerBar(0); };
  h.refreshStyleBoxes = [] {
    ShellControl.RefreshLStyleCombo();
    ShellControl.RefreshFontCombo();
    ShellControl.RefreshColorCombo();
    ShellControl.RefreshPatternCombo();
  };
  h.postLayerBoxMail = APP_PostLayerBoxMail;
  h.deleteLayerItems = APP_DeleteLayerItems;
  h.viewWindow = []() -> HWND { return APP_DrawingView ? APP_DrawingView->m_hWnd : nullptr; };
  h.frameProgress = [](int op, const char* text, uint32_t n) {
    // The frame's progress status bar when it is the one to drive.
    CPromptStatusBar* status = APP_GetStatusBar();
    CProgressStatusBar* p = APP_GetProgressBar();
    if (!p || !p->m_hWnd) return 0;
    const bool statusShown = status && status->m_hWnd && IsWindowVisible(status->m_hWnd);
    if (!statusShown && !IsWindowVisible(p->m_hWnd)) return 0;
    switch (op) {
      case 0: p->Open(text); break;
      case 1: p->SetUnit(text); break;
      case 2: p->SetRange(n); break;
      case 3: p->SetCount(n); break;
      default: p->Close(); break;
    }
    return 1;
  };
  h.setPickHook = [](int (*hook)(double*, double*)) { ViewControl.SetPickHook(hook); };
  h.frameSwitch = [](int which) { return which == 0 ? &ViewControl.m_frameUse : &ViewControl.m_frameShown; };
  h.getAttTypeDefault = APP_GetAttTypeDefault;
  h.setAttTypeDefault = APP_SetAttTypeDefault;
  h.deleteAttTypeDefault = APP_DeleteAttTypeDefault;
  h.userAttTypeDefaults = []() -> const std::vector<APP_AttTypeDefault>* { return &APP_DefaultLists().UserAttr; };
  h.saveDefaultParams = APP_SaveDefaultParams;
  return true;
}

[[maybe_unused]] const bool g_hooked = Hook();

}  // namespace
