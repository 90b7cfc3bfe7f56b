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

// A cached button image of the personal box.
struct APP_BoxImage {
  void* Image;
  int32_t Owned;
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
