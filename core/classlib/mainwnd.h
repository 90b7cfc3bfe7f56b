// The main frame window of a program (C_MAINWINDOW) and the MDI client
// window inside it (C_CLIENT). Their message routines map messages to
// events and add the frame duties: menu commands posted back to the window
// as the library's command message, system colour changes, dropped files.
#pragma once

#include "core/classlib/window.h"

class C_MENU;

class C_MAINWINDOW : public C_WINDOW {
 public:
  C_MAINWINDOW(unsigned int number, WNDPROC proc, const char* className);

  // 1 when the window was made; it then is the application's main window.
  int Create() override;
  // Sends WM_CLOSE (the close handler may refuse).
  void Close() override;
  void ChangeMenuA(C_MENU* menu);
  long DefWndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);

 private:
  long Default(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);
};

class C_CLIENT : public C_WINDOW {
 public:
  C_CLIENT();

  // With the application's menu; 1 when the client was made (0 also when
  // one exists already).
  int Create() override;
  int Create(C_MENU* menu);
  // Destroys the client; the application forgets it.
  void Close() override;
  void Move(int x, int y, int w, int h) override;
  void TileHorizontal();
  void TileVertical();
  void Cascade();
  void Arrange();
  // The window number of the active child, 0 when none.
  unsigned int Active();
  // WM_CLOSE to every child, the last made first.
  void CloseAll();
  unsigned int Count();
  // WM_CLOSE to every child with that number.
  void Close(unsigned int number);
  // The number of child i, 0 when it has no window (yet) or i is outside.
  unsigned int WindowId(int i);
  void Activate(unsigned int number);
};
