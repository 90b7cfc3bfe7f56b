// The shell's answers to the façade's hooks (core/api/hooks.h), set when the
// library is loaded.
#include "core/api/hooks.h"

#include "core/shell/filemenu.h"
#include "core/shell/addons.h"
#include "core/shell/buildmode.h"
#include "core/shell/cmddefaults.h"
#include "core/shell/contexthelp.h"
#include "core/shell/cursors.h"
#include "core/shell/defaultparams.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/inputbox.h"
#include "core/shell/menumask.h"
#include "core/shell/menus.h"
#include "core/shell/oleitems.h"
#include "core/shell/partscatalog.h"
#include "core/shell/personal.h"
#include "core/shell/pluginloader.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/statusbar.h"
#include "core/shell/systembar.h"
#include "core/shell/urldrop.h"
#include "core/shell/viewctl.h"

namespace {

// Fills the table through which the lower layers reach the shell. It only stores function
// addresses and lambdas without captures; the frame, the view and the bars are looked up at each
// call, because they need not exist yet when this runs and may be gone later. Hence the null
// checks in many entries: an entry that finds no window answers 0 or null, or does nothing. A new
// entry should look up its objects in the same way and not hold them from here.
bool Hook() {
  API_UpperHooks& h = API_Hooks();
  h.execCommand = CLI_ExecTkmdCommand;
  h.viewWindowId = APP_GetViewWindowId;
  h.findView = APP_FindViewByWindow;
  h.viewHwnd = [](CTkmdView* view) { return view->GetSafeHwnd(); };
  // ViewControl is one object handed the view with each call, so it gets this view's draw size
  // before it paints the changes.
  h.paintViewChanges = [](CTkmdView* view, int flush) {
    ViewControl.SetDrawSize(view);
    ViewControl.PaintChangesIn(view, flush);
  };
  h.paintTempMarker = [](int index) { return APP_PaintTempMarker(index); };
  h.figuresOff = [] { APP_FiguresOff(); };
  // Shares APP_FiguresOff with the entry above; only the argument true tells the two apart.
  h.markersOff = [] { APP_FiguresOff(true); };
  h.markersOn = APP_MarkersOn;
  h.saveProject = APP_SaveProject;
  h.printSavedFile = APP_PrintSavedProject;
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
  // Drives the progress bar by a step number: 0 opens with a text, 1 sets the unit, 2 the range, 3
  // the count, and any other value closes. A run could be op 0, then op 2 with n = 200, then op 3
  // with n = 50, then op 4. Answers 1 when the bar was driven, 0 when there is none to drive.
  h.frameProgress = [](int op, const char* text, uint32_t n) {
    // The frame's progress status bar when it is the one to drive.
    CPromptStatusBar* status = APP_GetStatusBar();
    CProgressStatusBar* p = APP_GetProgressBar();
    if (!p || !p->m_hWnd) return 0;
    const bool statusShown = status && status->m_hWnd && IsWindowVisible(status->m_hWnd);
    // The progress bar itself may be hidden as long as the prompt bar is visible; only with both
    // hidden is the call refused.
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
  // Hands out the address of the switch itself, so the caller can read and write it. Any value but
  // 0 selects m_frameShown.
  h.frameSwitch = [](int which) { return which == 0 ? &ViewControl.m_frameUse : &ViewControl.m_frameShown; };
  h.getAttTypeDefault = APP_GetAttTypeDefault;
  h.setAttTypeDefault = APP_SetAttTypeDefault;
  h.deleteAttTypeDefault = APP_DeleteAttTypeDefault;
  // Points at the shell's own list, not at a copy, so the caller sees later changes to it.
  h.userAttTypeDefaults = []() -> const std::vector<APP_AttTypeDefault>* { return &APP_DefaultLists().UserAttr; };
  h.saveDefaultParams = APP_SaveDefaultParams;

  // ----- for the commands, the dialogs and io -----
  h.repaintWithCommand = APP_RepaintWithCommand;
  h.shellExecCommand = [](int id) { return ShellControl.ExecCommand(id, 0, 0); };
  h.viewExecCommand = [] { return ViewControl.ExecCommand(); };
  h.viewCancelCommand = [] { return ViewControl.CancelCommand(); };
  // The active view can be missing or of another class; the cast then gives null and the answer is
  // 0.
  h.activeViewWindowId = []() -> LONG {
    if (CMainFrame* frame = APP_GetMainFrame())
      if (auto* view = dynamic_cast<CTkmdView*>(frame->GetActiveView())) return view->m_windowId;
    return 0;
  };
  h.refreshStyleBox = [](int which) {
    // Any number outside 0 to 2 refreshes the pattern box.
    switch (which) {
      case 0: ShellControl.RefreshLStyleCombo(); break;
      case 1: ShellControl.RefreshFontCombo(); break;
      case 2: ShellControl.RefreshColorCombo(); break;
      default: ShellControl.RefreshPatternCombo(); break;
    }
  };
  h.isMenuEnabled = [](int id) { return ShellControl.IsMenuEnabled(id); };
  h.setHiddenMode = [](int on, long windowId) { ViewControl.SetHiddenMode(on, windowId); };
  h.toggleConstraint = APP_ToggleConstraint;
  h.setHandleCursor = APP_SetHandleCursor;
  h.applyCommandDefaults = APP_ApplyCommandDefaults;
  h.setBuildingDrawMode = APP_SetBuildingDrawMode;
  h.callCustmHook = APP_CallCustmHook;
  h.callCustmHookInt = APP_CallCustmHookInt;
  h.callAddOnHook = APP_CallAddOnHook;
  h.colorBoxSelection = APP_GetColorBoxSelData;
  h.takeDownload = APP_TakeDownload;
  h.isMirror = [](int axis) { return axis == 0 ? APP_IsMirrorX() : APP_IsMirrorY(); };
  h.cannotReadText = APP_CannotReadText;
  // The caller provides room for four doubles, which are left untouched when the answer is 0 for
  // no selected item.
  h.selectedItemRect = [](double* r) {
    CTkmdCntrItem* item = APP_DrawingView ? APP_DrawingView->GetSelection() : nullptr;
    if (!item) return 0;
    item->GetDrawingRect(&r[0], &r[1], &r[2], &r[3]);
    return 1;
  };
  // Both outputs are written only when the answer is 1, and neither may be null then.
  h.selectedItemMenu = [](std::string* type, std::vector<std::string>* verbs) {
    CTkmdCntrItem* item = APP_DrawingView ? APP_DrawingView->GetSelection() : nullptr;
    if (!item) return 0;
    *type = item->GetUserType(USERCLASSTYPE_SHORT);
    *verbs = item->GetVerbNames();
    return 1;
  };
  h.setParamLabels = [](char** labels, int count, int show) { ShellControl.SetParamLabels(labels, count, show); };
  h.setParamMask = [](char** labels, int* flags, int count) { ShellControl.SetParamMask(labels, flags, count); };
  h.setParamValues = [](double* values, int show) { ShellControl.SetParamValues(values, show); };
  h.readParamValues = [](double* values) { ShellControl.ReadParamValues(values); };
  // The menu attached to the frame window comes first; the one kept in APP_ShellBars serves while
  // there is no frame window or it carries no menu.
  h.mainMenu = []() -> HMENU {
    CMainFrame* frame = APP_GetMainFrame();
    if (frame && frame->m_hWnd)
      if (HMENU m = GetMenu(frame->m_hWnd)) return m;
    return APP_ShellBars.mainMenu;
  };
  h.urlMenu = []() -> HMENU {
    CMainFrame* frame = APP_GetMainFrame();
    return frame ? frame->GetUrlMenu() : nullptr;
  };
  h.findMenuItem = APP_FindMenuItem;
  h.subMenuPath = [](HMENU menu, HMENU sub, std::string* path) {
    return CMainFrame::FindSubMenuPath(menu, sub, path) != 0;
  };
  h.pluginCommandMessage = API_GetPluginCommandMessage;
  h.findPluginCommand = API_FindPluginCommand;
  h.addCommand = [](unsigned id, char type, void* object, char* prompt, char* tip, char* param) {
    return CLI_AddCommand(id, type, object, prompt, tip, param);
  };
  h.commandMessage = CLI_GetCommandMessage;
  h.menuIcon = CLI_GetMenuIcon;
  h.findUserCommand = APP_FindUserCommand;
  h.userCommands = APP_GetUserCommands;
  h.setPersonalBoxIcon = CLI_SetPersonalBoxIcon;
  h.slotFileImage = APP_SlotFileImage;
  h.countFileIcons = APP_CountFileIcons;
  h.extractFileIcon = APP_ExtractFileIcon;
  h.personalBoxShown = [] {
    CPersonalBox* box = APP_GetPersonalBox();
    return box && box->m_hWnd && IsWindowVisible(box->m_hWnd) ? 1 : 0;
  };
  // The reset comes before the showing, so that the caller's wish decides the final state of the
  // box. The last FALSE asks MFC to show or hide it at once instead of delayed.
  h.resetPersonalBox = [](int shown) {
    CPersonalBox* box = APP_GetPersonalBox();
    if (CMainFrame* f = APP_GetMainFrame()) {
      APP_ResetPersonalBox(f);
      // Each lays the frame out again.
      if (box && box->m_hWnd) f->ShowControlBar(box, shown ? TRUE : FALSE, FALSE);
    }
  };
  h.setLayerBoxCheck = APP_SetLayerBoxCheck;
  h.errorTrap = [](int on) {
    if (on) {
      CWnd* main = AfxGetMainWnd();
      APP_SetErrorTrap(main ? main->m_hWnd : nullptr);
    } else {
      APP_ResetErrorTrap();
    }
  };
  // Rows 0 to 6 are the frame's bars and 7 is its status bar; -1 or 8 gives null. The cast gives
  // both branches the one pointer type the conditional needs.
  h.frameBar = [](int row) -> CControlBar* {
    CMainFrame* f = APP_GetMainFrame();
    if (!f || row < 0 || row > 7) return nullptr;
    return row < 7 ? f->Bars(row) : static_cast<CControlBar*>(&f->m_statusBar);
  };
  h.dockBarsAtDefaults = [] {
    if (CMainFrame* f = APP_GetMainFrame()) APP_DockBarsAtDefaults(f);
  };
  // With a null text nothing changes and the answer only tells whether there is a status bar.
  h.statusLine = [](int error, const char* text) {
    CPromptStatusBar* bar = APP_GetStatusBar();
    if (!bar) return 0;
    if (text) {
      if (error)
        bar->SetError(text);
      else
        bar->SetPrompt(text);
    }
    return 1;
  };
  h.showContextHelp = APP_ShowContextHelp;
  h.openFilePath = APP_OpenFilePath;
  h.viewDocument = []() -> CTkmdDoc* { return APP_DrawingView ? APP_DrawingView->GetDocument() : nullptr; };
  h.documentFileId = [](CTkmdDoc* doc) -> LONG { return doc ? doc->m_fileId : 0; };
  h.hiddenProjectDocuments = APP_HiddenProjectDocuments;
  h.bringProjectIntoView = APP_BringProjectIntoView;
  h.newDocumentFor = [](LONG fileId, LONG windowId, const char* title, const char* path) {
    CTkmdDoc* doc = APP_NewDocumentFor(fileId, windowId);
    if (doc) {
      doc->SetTitle(title);
      // FALSE keeps the path out of MFC's list of recent files.
      doc->SetPathName(path, FALSE);
    }
    return doc;
  };
  h.drawItemsForPrint = [](CTkmdView* view, CDC* dc) { view->DrawItemsForPrint(dc); };
  h.scanPartsCatalog = [] { PartsCatalog.Scan(); };
  // The catalogue keeps the position of the walk itself, so each kind is started anew before its
  // groups are fetched, until the answer is no longer 1. Every group is copied out of the one
  // buffer g. The groups are appended: what the caller already has in the list stays in front.
  // Kinds other than 1 to 3 give the symbol groups.
  h.partsGroups = [](int kind, std::vector<CAD_PartsGroupStruct>* out) {
    CAD_PartsGroupStruct g{};
    switch (kind) {
      case 1:
        PartsCatalog.StartPlanGroup();
        while (PartsCatalog.GetNextPlanGroup(&g) == 1) out->push_back(g);
        break;
      case 2:
        PartsCatalog.StartElevGroup();
        while (PartsCatalog.GetNextElevGroup(&g) == 1) out->push_back(g);
        break;
      case 3:
        PartsCatalog.StartOtherGroup();
        while (PartsCatalog.GetNextOtherGroup(&g) == 1) out->push_back(g);
        break;
      default:
        PartsCatalog.StartSymbolGroup();
        while (PartsCatalog.GetNextSymbolGroup(&g) == 1) out->push_back(g);
        break;
    }
  };
  h.setPartsNewGroup = [](int pageIndex, const char* groupProjectName) {
    PartsCatalog.m_pageIndex = pageIndex;
    // A name longer than the field is cut to fit, with its closing zero kept; the name must not be
    // null.
    std::snprintf(PartsCatalog.m_groupProjectName, sizeof PartsCatalog.m_groupProjectName, "%s", groupProjectName);
  };
  // The path is built in a buffer of the shared catalogue; the returned string is a copy, which
  // the next call cannot change.
  h.partsRegistrationPath = [](const char* path) {
    PartsCatalog.MakeRegistrationPath(path);
    return std::string(PartsCatalog.m_registrationPath);
  };
  return true;
}

// Exists for its initialiser, which runs Hook() before any ordinary code of the library. The order
// among the static initialisers of different source files is not fixed, so such an initialiser
// elsewhere must not count on the hooks being set. Nothing outside can name this constant, so a
// linker taking this code from a static library may leave it out unless told to keep it.
[[maybe_unused]] const bool g_hooked = Hook();

}  // namespace
