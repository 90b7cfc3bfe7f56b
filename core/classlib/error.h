// The memory-full report and the standard message texts.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

class C_WINDOW;

// How the class library reaches a window object before the window classes
// exist in this file's view: the window classes install these when they are
// loaded. Close runs the object's virtual Close; Handle gives its window.
struct CLIB_WindowHooks {
  void (*close)(C_WINDOW* window);
  HWND (*handle)(C_WINDOW* window);
};
extern CLIB_WindowHooks CLIB_Window;

// Reports exhausted memory to the user, once per run, and then closes the
// main window object. Constant-initialised, so a container of any other
// initialiser can report through it.
class C_ERROR {
 public:
  constexpr C_ERROR() : m_reported(0), m_text(kDefaultText) {}
  void MemoryFull(char* text) { m_text = text; }
  void MemoryFull();
  int32_t Reported() const { return m_reported; }

  int32_t m_reported;
  char* m_text;

  static char kDefaultText[];
};

// The title and texts that message boxes and input checks of the library use.
class C_MESSAGE {
 public:
  C_MESSAGE();

  char* Title() const { return m_title; }
  void Title(char* t) { m_title = t; }
  UINT Status() const { return m_status; }
  void Status(UINT s) { m_status = s; }
  char* NotInteger() const { return m_notInteger; }
  void NotInteger(char* t) { m_notInteger = t; }
  char* NotLong() const { return m_notLong; }
  void NotLong(char* t) { m_notLong = t; }
  char* NotFloat() const { return m_notFloat; }
  void NotFloat(char* t) { m_notFloat = t; }
  char* NotDouble() const { return m_notDouble; }
  void NotDouble(char* t) { m_notDouble = t; }
  char* InvalidText() const { return m_invalidText; }
  void InvalidText(char* t) { m_invalidText = t; }
  char* MemoryFull() const { return m_memoryFull; }
  void MemoryFull(char* t) { m_memoryFull = t; }

  char* m_title;
  uint32_t m_status;
  char* m_notInteger;
  char* m_notLong;
  char* m_notFloat;
  char* m_notDouble;
  char* m_invalidText;
  char* m_memoryFull;
};

extern C_ERROR Error;
extern C_MESSAGE Message;
