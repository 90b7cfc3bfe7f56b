// The help file, opened in the help viewer.
#pragma once

#include "platform/base/wintypes.h"

class C_WINDOW;

class C_HELP {
 public:
  C_HELP();
  // At most 1,023 characters each, cut on a character boundary.
  void Directory(char* folder);
  void File(char* name);
  // Opens help at a context id, or (context 0) at its contents: the finder
  // when a contents file (the path with the extension ".cnt") exists, else the
  // contents topic. Returns the viewer's result.
  int Create(C_WINDOW* window, unsigned long context);
  // Closes the viewer opened last.
  void Close();

  // Fields, in their order.
  HWND m_hwnd;
  char m_folder[1024];
  char m_file[1024];
};

extern C_HELP Help;
