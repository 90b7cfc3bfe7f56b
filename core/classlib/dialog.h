// Dialogs of the class library: modal (C_DIALOGBOX) and modeless (C_DIALOG)
// dialogs from templates found in the core or in a loaded plug-in, whose
// message routines attach the window, drive the controls, raise the
// window's events and close only when the close handler agrees.
#pragma once

#include <cstdint>

#include "core/classlib/window.h"

// 1 while a modal dialog runs.
extern int32_t ModalActive;
// Window handles of the open modeless dialogs.
LIST* CLIB_ModelessList();
void CLIB_AddModeless(HWND dialog);
void CLIB_RemoveModeless(HWND dialog);
// Pumps the waiting messages as a long operation does now and then: MDI
// system keys, then every open modeless dialog, else translation and
// dispatch, until the queue is empty.
void CLIB_PumpMessages();

class C_DIALOGBOX : public C_WINDOW {
 public:
  C_DIALOGBOX(unsigned int number, DLGPROC proc, const char* templateName);

  // Runs the dialog owned by the main window: 1 when it ran, 0 when it could
  // not be made (no template in the core or any plug-in).
  int Create() override;
  // The same, owned by parent.
  int Create(C_WINDOW* parent);
  // Posts WM_CLOSE; ModalActive becomes 0.
  void Close() override;
  int DefWndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);

  const char* TemplateName() const { return m_class.ClassName(); }
  int FirstOpen() const { return m_firstOpen; }

  int32_t m_firstOpen = 1;
  DLGPROC m_proc = nullptr;

 private:
  int Run(HINSTANCE module, HWND owner);
};

class C_DIALOG : public C_WINDOW {
 public:
  C_DIALOG(unsigned int number, DLGPROC proc, const char* templateName);

  int Create() override { return Create(nullptr); }
  // 1 when open (or already open), 0 when the dialog cannot be made.
  int Create(C_WINDOW* parent);
  void Close() override;
  // Activates the parent, or the main window.
  void Back();
  // Pumps the waiting messages; the last command word (0 without a window).
  int Abort();
  int DefWndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);

  const char* TemplateName() const { return m_class.ClassName(); }
  int FirstOpen() const { return m_firstOpen; }
  unsigned int LastCommand() const { return m_lastCommand; }

  int32_t m_firstOpen = 1;
  DLGPROC m_proc = nullptr;
  uint32_t m_lastCommand = 0;

 protected:
  // Everything of the modeless routine but its key, mouse and pump variants.
  int Common(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam, bool& handled);
};
