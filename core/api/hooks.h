// Calls the façade makes into the folders above it: into the shell (the
// executor, the drawing views and their controller, the prompt and error
// lines, the checks of the menus and buttons, the bars, the attribute-type
// defaults of the default-parameter file), into io (the file dialogs'
// settings, the print settings) and into the commands (the parameter box);
// and the calls the commands, the elements, the dialogs and io make into the
// shell (the central execution, the view controller, the parameter box, the
// menus, the registered commands and the personal box, the status line, the
// documents, the parts catalogue, the plug-ins' hooks).
// Each sets its hooks when the library is loaded (the shell's in
// core/shell/apihooks.cpp); a hook that is not set does nothing and answers
// 0 or null.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

class CControlBar;
class CDC;
class CTkmdDoc;
class CTkmdView;
class CAD_DrawComClass;
struct APP_AttTypeDefault;
struct CAD_PartsGroupStruct;
struct CAD_PluginCommandStruct;
struct CAD_UserCommandStruct;

struct API_UpperHooks {
  // ----- the executor and the views -----
  // Runs a command id as its menu item does (CLI_ExecTkmdCommand).
  int (*execCommand)(int id) = nullptr;
  // The window id of the drawing view (0 without one), the view showing a
  // window (null when none).
  LONG (*viewWindowId)() = nullptr;
  CTkmdView* (*findView)(LONG windowId) = nullptr;
  // A view's window (null for none).
  HWND (*viewHwnd)(CTkmdView* view) = nullptr;
  // The view's window sized to the view, then its changes painted.
  void (*paintViewChanges)(CTkmdView* view, int flush) = nullptr;
  // Paints one temporary marker in the drawing view.
  int (*paintTempMarker)(int index) = nullptr;
  // The current project's markers, rubber band and cursor's cross taken off
  // every view that shows them (their lists stay).
  void (*figuresOff)() = nullptr;
  // The current project's markers alone taken off every view that shows
  // them (their list stays), from within a view's event or outside one.
  void (*markersOff)() = nullptr;
  // The current project's markers shown in the views that show its drawing
  // layer, from within a view's event or outside one.
  void (*markersOn)() = nullptr;
  // Saves the current project as the File menu does (mode as APP_SaveProject).
  int (*saveProject)(int mode) = nullptr;
  // A saved drawing printed while owner (a file dialog) stays disabled.
  int (*printSavedFile)(HWND owner, char* path) = nullptr;

  // ----- the running command -----
  // Ends the running command through the view controller.
  int (*endCommand)(int quiet) = nullptr;
  // The finish button follows its request; the button's window (null while
  // it has none).
  void (*updateFinishButton)() = nullptr;
  HWND (*finishButtonWindow)() = nullptr;
  // The menus enabled for the state of the command (APP_UpdateMenuMask).
  void (*updateMenuMask)(int full) = nullptr;

  // ----- the lines, the checks and the bars -----
  void (*outputPrompt)(const char* text) = nullptr;
  // The prompt last asked for.
  char* (*requestedPrompt)() = nullptr;
  void (*setErrorText)(const char* text) = nullptr;
  void (*clearErrorText)() = nullptr;
  // A command's check on the menus and bars, read and set; a button's state.
  void (*checkCommand)(int id, int check) = nullptr;
  int (*isMenuChecked)(int id) = nullptr;
  int (*isButtonChecked)(int id) = nullptr;
  // The plan and layer bar refilled; the style boxes (line styles, fonts,
  // colours, patterns) refilled.
  void (*refreshPlanLayerBar)() = nullptr;
  void (*refreshStyleBoxes)() = nullptr;
  // The mail of the layer box (APP_PostLayerBoxMail).
  void (*postLayerBoxMail)(int mail) = nullptr;
  // The embedded items of a deleted layer (APP_DeleteLayerItems).
  void (*deleteLayerItems)(LONG fileId, LONG index, int lowerAbove) = nullptr;
  // The drawing view's window (null without a view).
  HWND (*viewWindow)() = nullptr;
  // The frame's progress bar when it is the one to drive: op 0 opens it
  // with text, 1 sets its unit text, 2 its range n, 3 its count n, 4 closes
  // it; 1 when it took the call, 0 when there is none to drive.
  int (*frameProgress)(int op, const char* text, uint32_t n) = nullptr;
  // The view controller's pick hook, and its navigation-frame switches
  // (which 0: in use, 1: shown).
  void (*setPickHook)(int (*hook)(double*, double*)) = nullptr;
  int* (*frameSwitch)(int which) = nullptr;
  // The attribute-type defaults of the default-parameter file (kind 1 the
  // system's, else the user's), and the user's list.
  int (*getAttTypeDefault)(int kind, const char* type, const char* attr, int* copy, int* mask, int* seq) = nullptr;
  int (*setAttTypeDefault)(int kind, const char* type, const char* attr, int copy, int mask, int seq) = nullptr;
  void (*deleteAttTypeDefault)(int kind, const char* type) = nullptr;
  const std::vector<APP_AttTypeDefault>* (*userAttTypeDefaults)() = nullptr;
  // The default-parameter file of that name written (APP_SaveDefaultParams); 0 when it was.
  int (*saveDefaultParams)(const char* fileName) = nullptr;

  // ----- set by io -----
  // The file dialogs' settings: a plug-in's file type registered, the file
  // name the last dialog gave, the initial folder.
  void (*addFileType)(char* name, char* pattern, int (*reader)(char*, LONG, LONG, int), int (*writer)(char*, int),
                      int flag) = nullptr;
  const char* (*dialogFileName)() = nullptr;
  void (*setInitialFolder)(const char* folder) = nullptr;
  // The print settings: the sheet mode; the range (with its frame centre
  // x1, y1 or rectangle), scale and references; the print started at once.
  void (*setPrintSheetMode)(int mode) = nullptr;
  void (*setPrintRange)(int range, int keepScale, int printRefer, double x1, double y1, double x2, double y2) = nullptr;
  int (*printNow)() = nullptr;

  // ----- set by the commands -----
  // The parameter box filled from a command, or emptied (null).
  void (*fillParamBox)(CAD_DrawComClass* command) = nullptr;

  // ----- set by the shell for the commands, the dialogs and io -----
  // A replaced command's figures repainted at once (APP_RepaintWithCommand).
  void (*repaintWithCommand)(CAD_DrawComClass* command) = nullptr;
  // The central execution of a command id (CAD_ShellControl::ExecCommand).
  int (*shellExecCommand)(int id) = nullptr;
  // The view controller runs the current command; ends it (CancelCommand).
  int (*viewExecCommand)() = nullptr;
  int (*viewCancelCommand)() = nullptr;
  // The window id of the main frame's active drawing view (0 without one).
  LONG (*activeViewWindowId)() = nullptr;
  // One style box refilled (0 line styles, 1 fonts, 2 colours, 3 patterns).
  void (*refreshStyleBox)(int which) = nullptr;
  // Whether the command's menu item is enabled.
  int (*isMenuEnabled)(int id) = nullptr;
  // The hidden-line mode of a window's view.
  void (*setHiddenMode)(int on, long windowId) = nullptr;
  // A cursor constraint switched with its buttons (APP_ToggleConstraint).
  void (*toggleConstraint)(int id) = nullptr;
  // The cursor of an external object's handle.
  void (*setHandleCursor)(int kind) = nullptr;
  // The command's defaults of the default-parameter file.
  int (*applyCommandDefaults)(short id) = nullptr;
  // The building drawing mode with its menu checks.
  void (*setBuildingDrawMode)(int id) = nullptr;
  // The plug-ins' hooks of that name (TKMD_Custm...), one with an int; the
  // add-ons' hooks.
  int (*callCustmHook)(const char* name) = nullptr;
  int (*callCustmHookInt)(const char* name, int value) = nullptr;
  int (*callAddOnHook)(const char* name) = nullptr;
  // The item data of the colour box's selection (-2: the gradation).
  int (*colorBoxSelection)() = nullptr;
  // The oldest finished download becomes the drop to place.
  void (*takeDownload)() = nullptr;
  // The parts placement's mirror switches (axis 0: X, 1: Y).
  int (*isMirror)(int axis) = nullptr;
  // The message of a project file that cannot be read (APP_CannotReadText).
  std::string (*cannotReadText)(const char* path, const std::string& detail) = nullptr;
  // The drawing view's selected embedded item: its rectangle in drawing
  // units, its short type name and verbs; 0 without one.
  int (*selectedItemRect)(double* rect) = nullptr;
  int (*selectedItemMenu)(std::string* type, std::vector<std::string>* verbs) = nullptr;
  // The parameter box: its labels, their enabled fields, the values shown
  // and the values typed.
  void (*setParamLabels)(char** labels, int count, int show) = nullptr;
  void (*setParamMask)(char** labels, int* flags, int count) = nullptr;
  void (*setParamValues)(double* values, int show) = nullptr;
  void (*readParamValues)(double* values) = nullptr;
  // The main menu (the frame's, else the one the shell made), the address
  // menu, a command item's menu and the path of a sub-menu below another
  // (CMainFrame::FindSubMenuPath).
  HMENU (*mainMenu)() = nullptr;
  HMENU (*urlMenu)() = nullptr;
  HMENU (*findMenuItem)(HMENU menu, UINT id, int* position) = nullptr;
  bool (*subMenuPath)(HMENU menu, HMENU sub, std::string* path) = nullptr;
  // The registered commands: texts of one, its record (null when none), a
  // command registered (CLI_AddCommand), a command's texts and menu icon.
  int (*pluginCommandMessage)(unsigned id, char* prompt, char* tip, char* param) = nullptr;
  CAD_PluginCommandStruct* (*findPluginCommand)(unsigned id) = nullptr;
  int (*addCommand)(unsigned id, char type, void* object, char* prompt, char* tip, char* param) = nullptr;
  int (*commandMessage)(int id, char* prompt, char* tip, char* param) = nullptr;
  char* (*menuIcon)(unsigned id) = nullptr;
  // The personal box: a slot's texts, the slots, a slot's icon, its file's
  // picture, a file's icons, whether the box is shown, and the box made again
  // from the slots (shown as it was).
  int (*findUserCommand)(long id, char* prompt, char* balloon, char* params) = nullptr;
  CAD_UserCommandStruct* (*userCommands)() = nullptr;
  int (*setPersonalBoxIcon)(int button, int commandId, int iconId) = nullptr;
  HBITMAP (*slotFileImage)(const char* text) = nullptr;
  int (*countFileIcons)(char* file) = nullptr;
  HICON (*extractFileIcon)(char* file, int index) = nullptr;
  int (*personalBoxShown)() = nullptr;
  void (*resetPersonalBox)(int shown) = nullptr;
  // The layer box's check on the menu.
  void (*setLayerBoxCheck)(int off) = nullptr;
  // The error trap set over the main window, or taken off.
  void (*errorTrap)(int on) = nullptr;
  // The main frame's bars by row (7 the status bar); all docked at their
  // start places again.
  CControlBar* (*frameBar)(int row) = nullptr;
  void (*dockBarsAtDefaults)() = nullptr;
  // The status bar's prompt (error 0) or error line set, when there is a
  // bar (text null only asks); 0 without one.
  int (*statusLine)(int error, const char* text) = nullptr;
  // The help of the window with the focus.
  void (*showContextHelp)() = nullptr;
  // A file opened as the File menu does (APP_OpenFilePath).
  int (*openFilePath)(const char* path) = nullptr;
  // The documents: the drawing view's, the file of one, those beside the
  // view, one brought into the view, one made for a project's window with
  // its title and path.
  CTkmdDoc* (*viewDocument)() = nullptr;
  LONG (*documentFileId)(CTkmdDoc* doc) = nullptr;
  std::vector<CTkmdDoc*> (*hiddenProjectDocuments)() = nullptr;
  int (*bringProjectIntoView)(CTkmdDoc* doc) = nullptr;
  CTkmdDoc* (*newDocumentFor)(LONG fileId, LONG windowId, const char* title, const char* path) = nullptr;
  // A view's embedded items on a printed page.
  void (*drawItemsForPrint)(CTkmdView* view, CDC* dc) = nullptr;
  // The parts catalog: read again, one kind's groups (1 plan, 2 elevation,
  // 3 other, else symbols), a chosen file's registration path.
  void (*scanPartsCatalog)() = nullptr;
  void (*partsGroups)(int kind, std::vector<CAD_PartsGroupStruct>* out) = nullptr;
  std::string (*partsRegistrationPath)(const char* path) = nullptr;
  // The catalog's page and group project name of a group being made.
  void (*setPartsNewGroup)(int pageIndex, const char* groupProjectName) = nullptr;
};

// The one set of hooks.
API_UpperHooks& API_Hooks();

inline int API_ExecCommand(int id) { return API_Hooks().execCommand ? API_Hooks().execCommand(id) : 0; }
inline LONG API_ViewWindowId() { return API_Hooks().viewWindowId ? API_Hooks().viewWindowId() : 0; }
inline CTkmdView* API_FindView(LONG windowId) {
  return API_Hooks().findView ? API_Hooks().findView(windowId) : nullptr;
}
inline HWND API_ViewHwnd(CTkmdView* view) {
  return view && API_Hooks().viewHwnd ? API_Hooks().viewHwnd(view) : nullptr;
}
inline void API_PaintViewChanges(CTkmdView* view, int flush) {
  if (API_Hooks().paintViewChanges) API_Hooks().paintViewChanges(view, flush);
}
inline int API_PaintTempMarker(int index) {
  return API_Hooks().paintTempMarker ? API_Hooks().paintTempMarker(index) : 0;
}
inline void API_FiguresOff() {
  if (API_Hooks().figuresOff) API_Hooks().figuresOff();
}
inline void API_MarkersOff() {
  if (API_Hooks().markersOff) API_Hooks().markersOff();
}
inline int API_SaveProject(int mode) { return API_Hooks().saveProject ? API_Hooks().saveProject(mode) : -1; }
inline int API_EndCommand(int quiet) { return API_Hooks().endCommand ? API_Hooks().endCommand(quiet) : 0; }
inline void API_UpdateFinishButton() {
  if (API_Hooks().updateFinishButton) API_Hooks().updateFinishButton();
}
inline HWND API_FinishButtonWindow() {
  return API_Hooks().finishButtonWindow ? API_Hooks().finishButtonWindow() : nullptr;
}
inline void API_UpdateMenuMask(int full) {
  if (API_Hooks().updateMenuMask) API_Hooks().updateMenuMask(full);
}
inline void API_OutputPrompt(const char* text) {
  if (API_Hooks().outputPrompt) API_Hooks().outputPrompt(text);
}
inline char* API_RequestedPrompt() {
  static char none[1] = "";
  return API_Hooks().requestedPrompt ? API_Hooks().requestedPrompt() : none;
}
inline void API_SetErrorText(const char* text) {
  if (API_Hooks().setErrorText) API_Hooks().setErrorText(text);
}
inline void API_ClearErrorText() {
  if (API_Hooks().clearErrorText) API_Hooks().clearErrorText();
}
inline void API_CheckCommand(int id, int check) {
  if (API_Hooks().checkCommand) API_Hooks().checkCommand(id, check);
}
inline int API_IsMenuChecked(int id) { return API_Hooks().isMenuChecked ? API_Hooks().isMenuChecked(id) : 0; }
inline int API_IsButtonChecked(int id) { return API_Hooks().isButtonChecked ? API_Hooks().isButtonChecked(id) : 0; }
inline void API_RefreshPlanLayerBar() {
  if (API_Hooks().refreshPlanLayerBar) API_Hooks().refreshPlanLayerBar();
}
inline void API_RefreshStyleBoxes() {
  if (API_Hooks().refreshStyleBoxes) API_Hooks().refreshStyleBoxes();
}
inline void API_PostLayerBoxMail(int mail) {
  if (API_Hooks().postLayerBoxMail) API_Hooks().postLayerBoxMail(mail);
}
inline void API_DeleteLayerItems(LONG fileId, LONG index, int lowerAbove) {
  if (API_Hooks().deleteLayerItems) API_Hooks().deleteLayerItems(fileId, index, lowerAbove);
}
inline HWND API_ViewWindow() { return API_Hooks().viewWindow ? API_Hooks().viewWindow() : nullptr; }
inline int API_FrameProgress(int op, const char* text, uint32_t n) {
  return API_Hooks().frameProgress ? API_Hooks().frameProgress(op, text, n) : 0;
}
inline void API_SetPickHook(int (*hook)(double*, double*)) {
  if (API_Hooks().setPickHook) API_Hooks().setPickHook(hook);
}
// A switch nobody keeps reads 0.
inline int& API_FrameSwitch(int which) {
  static int none[2] = {};
  int* kept = API_Hooks().frameSwitch ? API_Hooks().frameSwitch(which) : nullptr;
  return kept ? *kept : none[which & 1];
}
inline int API_GetAttTypeDefault(int kind, const char* type, const char* attr, int* copy, int* mask, int* seq) {
  return API_Hooks().getAttTypeDefault ? API_Hooks().getAttTypeDefault(kind, type, attr, copy, mask, seq) : -1;
}
inline int API_SetAttTypeDefault(int kind, const char* type, const char* attr, int copy, int mask, int seq) {
  return API_Hooks().setAttTypeDefault ? API_Hooks().setAttTypeDefault(kind, type, attr, copy, mask, seq) : -1;
}
inline void API_DeleteAttTypeDefault(int kind, const char* type) {
  if (API_Hooks().deleteAttTypeDefault) API_Hooks().deleteAttTypeDefault(kind, type);
}
inline const std::vector<APP_AttTypeDefault>* API_UserAttTypeDefaults() {
  return API_Hooks().userAttTypeDefaults ? API_Hooks().userAttTypeDefaults() : nullptr;
}
inline int API_SaveDefaultParams(const char* fileName) {
  return API_Hooks().saveDefaultParams ? API_Hooks().saveDefaultParams(fileName) : -1;
}
inline void API_AddFileType(char* name, char* pattern, int (*reader)(char*, LONG, LONG, int), int (*writer)(char*, int),
                            int flag) {
  if (API_Hooks().addFileType) API_Hooks().addFileType(name, pattern, reader, writer, flag);
}
inline const char* API_DialogFileName() { return API_Hooks().dialogFileName ? API_Hooks().dialogFileName() : ""; }
inline void API_SetInitialFolder(const char* folder) {
  if (API_Hooks().setInitialFolder) API_Hooks().setInitialFolder(folder);
}
inline void API_SetPrintSheetMode(int mode) {
  if (API_Hooks().setPrintSheetMode) API_Hooks().setPrintSheetMode(mode);
}
inline void API_SetPrintRange(int range, int keepScale, int printRefer, double x1, double y1, double x2, double y2) {
  if (API_Hooks().setPrintRange) API_Hooks().setPrintRange(range, keepScale, printRefer, x1, y1, x2, y2);
}
inline int API_PrintNow() { return API_Hooks().printNow ? API_Hooks().printNow() : 0; }
inline void API_FillParamBox(CAD_DrawComClass* command) {
  if (API_Hooks().fillParamBox) API_Hooks().fillParamBox(command);
}
inline LONG API_ActiveViewWindowId() { return API_Hooks().activeViewWindowId ? API_Hooks().activeViewWindowId() : 0; }
inline void API_RefreshStyleBox(int which) {
  if (API_Hooks().refreshStyleBox) API_Hooks().refreshStyleBox(which);
}
inline void API_RepaintWithCommand(CAD_DrawComClass* command) {
  if (API_Hooks().repaintWithCommand) API_Hooks().repaintWithCommand(command);
}
inline int API_ShellExecCommand(int id) { return API_Hooks().shellExecCommand ? API_Hooks().shellExecCommand(id) : 0; }
inline int API_ViewExecCommand() { return API_Hooks().viewExecCommand ? API_Hooks().viewExecCommand() : 0; }
inline int API_ViewCancelCommand() { return API_Hooks().viewCancelCommand ? API_Hooks().viewCancelCommand() : 0; }
inline int API_IsMenuEnabled(int id) { return API_Hooks().isMenuEnabled ? API_Hooks().isMenuEnabled(id) : 0; }
inline void API_SetHiddenMode(int on, long windowId) {
  if (API_Hooks().setHiddenMode) API_Hooks().setHiddenMode(on, windowId);
}
inline void API_ToggleConstraint(int id) {
  if (API_Hooks().toggleConstraint) API_Hooks().toggleConstraint(id);
}
inline void API_SetHandleCursor(int kind) {
  if (API_Hooks().setHandleCursor) API_Hooks().setHandleCursor(kind);
}
inline int API_ApplyCommandDefaults(short id) {
  return API_Hooks().applyCommandDefaults ? API_Hooks().applyCommandDefaults(id) : 0;
}
inline void API_SetBuildingDrawMode(int id) {
  if (API_Hooks().setBuildingDrawMode) API_Hooks().setBuildingDrawMode(id);
}
inline int API_CallCustmHook(const char* name) {
  return API_Hooks().callCustmHook ? API_Hooks().callCustmHook(name) : 0;
}
inline int API_CallCustmHookInt(const char* name, int value) {
  return API_Hooks().callCustmHookInt ? API_Hooks().callCustmHookInt(name, value) : 0;
}
inline int API_CallAddOnHook(const char* name) {
  return API_Hooks().callAddOnHook ? API_Hooks().callAddOnHook(name) : 0;
}
inline int API_ColorBoxSelection() { return API_Hooks().colorBoxSelection ? API_Hooks().colorBoxSelection() : 0; }
inline void API_TakeDownload() {
  if (API_Hooks().takeDownload) API_Hooks().takeDownload();
}
inline int API_IsMirror(int axis) { return API_Hooks().isMirror ? API_Hooks().isMirror(axis) : 0; }
inline std::string API_CannotReadText(const char* path, const std::string& detail) {
  return API_Hooks().cannotReadText ? API_Hooks().cannotReadText(path, detail) : std::string();
}
inline int API_SelectedItemRect(double* rect) {
  return API_Hooks().selectedItemRect ? API_Hooks().selectedItemRect(rect) : 0;
}
inline int API_SelectedItemMenu(std::string* type, std::vector<std::string>* verbs) {
  return API_Hooks().selectedItemMenu ? API_Hooks().selectedItemMenu(type, verbs) : 0;
}
inline void API_SetParamLabels(char** labels, int count, int show) {
  if (API_Hooks().setParamLabels) API_Hooks().setParamLabels(labels, count, show);
}
inline void API_SetParamMask(char** labels, int* flags, int count) {
  if (API_Hooks().setParamMask) API_Hooks().setParamMask(labels, flags, count);
}
inline void API_SetParamValues(double* values, int show) {
  if (API_Hooks().setParamValues) API_Hooks().setParamValues(values, show);
}
inline void API_ReadParamValues(double* values) {
  if (API_Hooks().readParamValues) API_Hooks().readParamValues(values);
}
inline HMENU API_MainMenu() { return API_Hooks().mainMenu ? API_Hooks().mainMenu() : nullptr; }
inline HMENU API_UrlMenu() { return API_Hooks().urlMenu ? API_Hooks().urlMenu() : nullptr; }
inline HMENU API_FindMenuItem(HMENU menu, UINT id, int* position) {
  return API_Hooks().findMenuItem ? API_Hooks().findMenuItem(menu, id, position) : nullptr;
}
inline bool API_SubMenuPath(HMENU menu, HMENU sub, std::string* path) {
  return API_Hooks().subMenuPath ? API_Hooks().subMenuPath(menu, sub, path) : false;
}
inline int API_PluginCommandMessage(unsigned id, char* prompt, char* tip, char* param) {
  return API_Hooks().pluginCommandMessage ? API_Hooks().pluginCommandMessage(id, prompt, tip, param) : -1;
}
inline CAD_PluginCommandStruct* API_PluginCommand(unsigned id) {
  return API_Hooks().findPluginCommand ? API_Hooks().findPluginCommand(id) : nullptr;
}
inline int API_AddCommand(unsigned id, char type, void* object, char* prompt, char* tip, char* param) {
  return API_Hooks().addCommand ? API_Hooks().addCommand(id, type, object, prompt, tip, param) : 0;
}
inline int API_CommandMessage(int id, char* prompt, char* tip, char* param) {
  return API_Hooks().commandMessage ? API_Hooks().commandMessage(id, prompt, tip, param) : -1;
}
inline char* API_MenuIcon(unsigned id) { return API_Hooks().menuIcon ? API_Hooks().menuIcon(id) : nullptr; }
inline int API_FindUserCommand(long id, char* prompt, char* balloon, char* params) {
  return API_Hooks().findUserCommand ? API_Hooks().findUserCommand(id, prompt, balloon, params) : 0;
}
inline CAD_UserCommandStruct* API_UserCommands() {
  return API_Hooks().userCommands ? API_Hooks().userCommands() : nullptr;
}
inline int API_SetPersonalBoxIcon(int button, int commandId, int iconId) {
  return API_Hooks().setPersonalBoxIcon ? API_Hooks().setPersonalBoxIcon(button, commandId, iconId) : 0;
}
inline HBITMAP API_SlotFileImage(const char* text) {
  return API_Hooks().slotFileImage ? API_Hooks().slotFileImage(text) : nullptr;
}
inline int API_CountFileIcons(char* file) { return API_Hooks().countFileIcons ? API_Hooks().countFileIcons(file) : 0; }
inline HICON API_ExtractFileIcon(char* file, int index) {
  return API_Hooks().extractFileIcon ? API_Hooks().extractFileIcon(file, index) : nullptr;
}
inline int API_PersonalBoxShown() { return API_Hooks().personalBoxShown ? API_Hooks().personalBoxShown() : 0; }
inline void API_ResetPersonalBox(int shown) {
  if (API_Hooks().resetPersonalBox) API_Hooks().resetPersonalBox(shown);
}
inline void API_SetLayerBoxCheck(int off) {
  if (API_Hooks().setLayerBoxCheck) API_Hooks().setLayerBoxCheck(off);
}
inline void API_ErrorTrap(int on) {
  if (API_Hooks().errorTrap) API_Hooks().errorTrap(on);
}
inline CControlBar* API_FrameBar(int row) { return API_Hooks().frameBar ? API_Hooks().frameBar(row) : nullptr; }
inline void API_DockBarsAtDefaults() {
  if (API_Hooks().dockBarsAtDefaults) API_Hooks().dockBarsAtDefaults();
}
inline int API_StatusLine(int error, const char* text) {
  return API_Hooks().statusLine ? API_Hooks().statusLine(error, text) : 0;
}
inline void API_ShowContextHelp() {
  if (API_Hooks().showContextHelp) API_Hooks().showContextHelp();
}
inline int API_OpenFilePath(const char* path) { return API_Hooks().openFilePath ? API_Hooks().openFilePath(path) : -1; }
inline CTkmdDoc* API_ViewDocument() { return API_Hooks().viewDocument ? API_Hooks().viewDocument() : nullptr; }
inline LONG API_DocumentFileId(CTkmdDoc* doc) {
  return API_Hooks().documentFileId ? API_Hooks().documentFileId(doc) : 0;
}
inline std::vector<CTkmdDoc*> API_HiddenProjectDocuments() {
  return API_Hooks().hiddenProjectDocuments ? API_Hooks().hiddenProjectDocuments() : std::vector<CTkmdDoc*>();
}
inline int API_BringProjectIntoView(CTkmdDoc* doc) {
  return API_Hooks().bringProjectIntoView ? API_Hooks().bringProjectIntoView(doc) : 0;
}
inline CTkmdDoc* API_NewDocumentFor(LONG fileId, LONG windowId, const char* title, const char* path) {
  return API_Hooks().newDocumentFor ? API_Hooks().newDocumentFor(fileId, windowId, title, path) : nullptr;
}
inline void API_DrawItemsForPrint(CTkmdView* view, CDC* dc) {
  if (API_Hooks().drawItemsForPrint) API_Hooks().drawItemsForPrint(view, dc);
}
inline void API_ScanPartsCatalog() {
  if (API_Hooks().scanPartsCatalog) API_Hooks().scanPartsCatalog();
}
inline void API_PartsGroups(int kind, std::vector<CAD_PartsGroupStruct>* out) {
  if (API_Hooks().partsGroups) API_Hooks().partsGroups(kind, out);
}
inline void API_SetPartsNewGroup(int pageIndex, const char* groupProjectName) {
  if (API_Hooks().setPartsNewGroup) API_Hooks().setPartsNewGroup(pageIndex, groupProjectName);
}
inline std::string API_PartsRegistrationPath(const char* path) {
  return API_Hooks().partsRegistrationPath ? API_Hooks().partsRegistrationPath(path) : std::string();
}
