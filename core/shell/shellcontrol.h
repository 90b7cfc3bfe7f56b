// The shell control: the one global object through which commands and the
// view's input reach the main frame's bars. It keeps the last command id,
// the prompt line and the error line, and the personal box's button images.
//
// The prompt line keeps two texts: the prompt a command asked for, and the
// text the line shows now (a prompt, or the hint of the zone under the
// cursor). The error line keeps its own text.
#pragma once

#include <cstdint>

#include "core/classlib/containers.h"
#include "platform/base/wintypes.h"

class CTkmdDoc;
class CArchive;

// A cached button image of the personal box: the image, and its key (the
// bitmap text, an owned copy, or the resource id).
struct APP_BoxImage {
  int32_t Command;
  HBITMAP Image;
  char* Text;
  UINT Resource;
  int32_t KeyIsText;
};

class CAD_ShellControl {
 public:
  CAD_ShellControl();
  ~CAD_ShellControl();
  CAD_ShellControl(const CAD_ShellControl&) = delete;
  CAD_ShellControl& operator=(const CAD_ShellControl&) = delete;

  // ----- Prompt and error line -----
  // A non-null text becomes the requested prompt; when the requested prompt
  // differs from the shown one it is shown. Null shows the requested prompt
  // again after a hint replaced it.
  void OutputPrompt(const char* text);
  char* GetRequestedPrompt() { return m_requestedPrompt; }
  char* GetShownPrompt() { return m_shownPrompt; }
  // A non-null text that differs from the error line's present one becomes
  // the error line.
  void SetErrorText(const char* text);
  char* GetErrorText() { return m_errorText; }
  void ClearErrorText();

  // Where the shown prompt and the error line go besides these members (the
  // status bar and the plug-in labels), set by the frame; kind 1 prompt,
  // 2 error.
  void (*LineShown)(int kind, const char* text) = nullptr;

  // ----- Zone hints, boxes, menus and file utilities (inputbox.cpp) -----
  // The hint of a navigation-frame zone replaces the shown prompt only.
  void ShowZoneTip(int zone);
  void EndTemporaryPrompt(UINT, int) {}
  // dx and dy are rounded to 4 decimals; the texts drop trailing zeros.
  void SetPositionValues(double x, double y, double dx, double dy);
  void ClearPositionValues();
  // The pair of the focused field decides the other from the fixed point.
  void GetPositionValues(double* x, double* y, double* dx, double* dy, int);
  void EnablePositionBox(int enable);
  void SetParamLabels(char* labels[6], int count, int show);
  void SetParamMask(char* labels[6], int flags[10], int count);
  // Values are shown cut two digits after the point.
  void SetParamValues(double values[6], int show);
  void ReadParamValues(double values[6]);
  void ClearParamFlags(int flags[10]);
  void MoveInputFocus(int direction);
  void RefreshPlanLayerBar(int);
  void RefreshLStyleCombo();
  void RefreshFontCombo();
  void RefreshColorCombo();
  void RefreshPatternCombo();
  void CheckCommand(int id, int check);
  void EnableCommand(int id, int enable);
  int IsMenuChecked(int id);
  int IsMenuEnabled(int id);
  // Removes the folder with everything below it without following a
  // symbolic link; an empty path or a drive root is refused. Always 1.
  int RemoveFolderTree(const char* folder);
  // Deletes the files matching a path pattern, then the folder when it is
  // empty. Always 1.
  int RemoveMatchingFiles(const char* pattern);
  // A trailing backslash (not a drive root's) is dropped in place; 0 when
  // the path is accessible in the mode (0 exists, 2 write, 4 read, 6 both).
  int PathExists(char* path, int mode);
  // Refills a style combo of the system menu bar (1 line styles, 2 fonts,
  // 3 colours, 4 patterns), set by the bar.
  void (*StyleComboRefresh)(int which) = nullptr;
  // ----- Start-up, exit and the application message (startup.cpp) -----
  BOOL StartupPhase1();
  BOOL StartupPhase2();
  BOOL StartupPhase3();
  // Non-zero stops the exit.
  BOOL QueryExit();
  BOOL Shutdown();
  BOOL OnUserMessage(int code, int value);
  // 1 when no other instance runs; 0 after the running one came to the
  // front (and got this start's file).
  int CheckSingleInstance();

  // ----- The document's project (document.cpp) -----
  // A project with one window, current: 1 with both ids, 0 when nothing was
  // made or the project dialog was cancelled.
  int NewProject(long* fileId, long* windowId, int showDialog);
  // The document's archive as the packed compound project: 1, or 0.
  int SaveDocumentArchive(CTkmdDoc* doc, CArchive* archive);
  int LoadDocumentArchive(CTkmdDoc* doc, CArchive* archive);

  // ----- Central execution (routing.cpp) -----
  int ExecCommand(int id, int = 0, int = 0);
  int EndInterruptCommand(int previousId, int id);
  // The group dispatchers asked in turn (drawing, elements, measuring,
  // plug-in commands); a test may put its own in a slot.
  int (*m_dispatch[4])(int) = {};

  // ----- Personal box (personal.cpp) -----
  // The buttons' commands and images for a page: slot 0 all slots from the
  // page's first, 1 to 40 that slot alone; 0 when a button was set, else -1.
  int RefreshPersonalBoxIcons(int slot, int page);

  int32_t m_lastCommand = 0;
  // Set at load; the document's new-project step reads and clears it.
  int32_t m_newProjectFlag = 1;
  // The personal box's cached button images (APP_BoxImage).
  C_DIM m_boxImages;

 private:
  char m_requestedPrompt[101];
  char m_shownPrompt[101];
  char m_errorText[101];
};

extern CAD_ShellControl ShellControl;
