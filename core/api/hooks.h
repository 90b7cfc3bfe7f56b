// Calls the façade makes into the folders above it: into the shell (the
// executor, the drawing views and their controller, the prompt and error
// lines, the checks of the menus and buttons, the bars, the attribute-type
// defaults of the default-parameter file), into io (the file dialogs'
// settings, the print settings) and into the commands (the parameter box).
// Each sets its hooks when the library is loaded (the shell's in
// core/shell/apihooks.cpp); a hook that is not set does nothing and answers
// 0 or null.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/wintypes.h"

class CTkmdView;
class CAD_DrawComClass;
struct APP_AttTypeDefault;

struct API_UpperHooks {
  // ----- the executor and the views -----
  // Runs a command id as its menu item does (CLI_ExecTkmdCommand).
  int (*execCommand)(int id) = nullptr;
  // The window id of the drawing view (0 without one), the view showing a
  // window (null when none).
  LONG (*viewWindowId)() = nullptr;
  CTkmdView* (*findView)(LONG windowId) = nullptr;
  // The view's window sized to the view, then its changes painted.
  void (*paintViewChanges)(CTkmdView* view, int flush) = nullptr;
  // Paints one temporary marker in the drawing view.
  int (*paintTempMarker)(int index) = nullptr;
  // Saves the current project as the File menu does (mode as APP_SaveProject).
  int (*saveProject)(int mode) = nullptr;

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
};

// The one set of hooks.
API_UpperHooks& API_Hooks();

inline int API_ExecCommand(int id) { return API_Hooks().execCommand ? API_Hooks().execCommand(id) : 0; }
inline LONG API_ViewWindowId() { return API_Hooks().viewWindowId ? API_Hooks().viewWindowId() : 0; }
inline CTkmdView* API_FindView(LONG windowId) {
  return API_Hooks().findView ? API_Hooks().findView(windowId) : nullptr;
}
inline void API_PaintViewChanges(CTkmdView* view, int flush) {
  if (API_Hooks().paintViewChanges) API_Hooks().paintViewChanges(view, flush);
}
inline int API_PaintTempMarker(int index) {
  return API_Hooks().paintTempMarker ? API_Hooks().paintTempMarker(index) : 0;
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
