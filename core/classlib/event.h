// Event bindings: a global C_EVENT, defined next to its handler, appends one
// record to a window's, a control's, the menu-command or the tool-button
// list when it is constructed. The lists are made on first use and never
// reset, so a binding reaches its target whatever the order in which the
// program's static initialisers run.
#pragma once

#include <cstdint>

#include "core/classlib/window.h"

class C_CONTROL;
class C_MENU;

typedef int (*CLIB_MenuHandler)(unsigned int id);
typedef int (*CLIB_MenuHandler16)(unsigned short id);
typedef int (*CLIB_ToolHandler)(unsigned int id, unsigned int event, long control);

class C_EVENT {
 public:
  C_EVENT(C_WINDOW* window, CLIB_EventHandler handler, unsigned int code);
  C_EVENT(C_WINDOW* window, CLIB_EventHandler16 handler, unsigned short code);
  C_EVENT(C_CONTROL* control, CLIB_EventHandler handler, unsigned int code);
  C_EVENT(C_CONTROL* control, CLIB_EventHandler16 handler, unsigned short code);
  // Menu commands: the 32-bit form goes to the second list, the 16-bit form
  // to the first; each makes its list the one that is dispatched. The menu
  // itself is not used.
  C_EVENT(C_MENU* menu, CLIB_MenuHandler handler, unsigned int id);
  C_EVENT(C_MENU* menu, CLIB_MenuHandler16 handler, unsigned short id);
  // Tool buttons: {button id, event code, handler}.
  C_EVENT(unsigned int id, CLIB_ToolHandler handler, unsigned int code);
};

// Runs the current menu-command list for command id: every record with id 0
// and every record with this id is called with it, in list order (a record
// with id 0 twice for command 0). Answers 1; nothing is called without a list.
int CLIB_MenuCommand(unsigned int id);
// Runs the first tool-button record whose id is 0 or id and whose code is 0
// or event, with (id, event, control); nothing when none matches.
void CLIB_ToolEvent(unsigned int id, unsigned int event, long control);

// The library's lists, for inspection: the first (16-bit) and second
// (32-bit) menu-command lists, the current one, and the tool-button list.
// Each is null until a binding for it has been made.
LIST* CLIB_MenuList16();
LIST* CLIB_MenuList32();
LIST* CLIB_CurrentMenuList();
LIST* CLIB_ToolList();

// A dialog's controls made at the dialog's first use together with their
// event bindings (bind), and kept for the program's life: at namespace
// scope they and their bindings were made at every program's start, by
// programs that never show the dialog. Constant initialised, so an
// initialiser of any file may ask for it.
template <class Form, void (*bind)(Form&)>
class CLIB_FirstUse {
 public:
  Form& operator()() {
    if (!m_made) {
      m_made = new Form;
      bind(*m_made);
    }
    return *m_made;
  }
  bool Made() const { return m_made != nullptr; }

 private:
  Form* m_made = nullptr;
};
