// MDI child windows. One C_MDIWINDOW object serves every child window of its
// class: a library-wide table maps each child window to its window number,
// and before each message the object is pointed at the child it is for.
#pragma once

#include <cstdint>

#include "core/classlib/window.h"

// An item of the MDI child table: the child's window (null until its
// creation message) and its window number.
struct CLIB_MdiChildItem {
  HWND hwnd;
  uint32_t number;
  uint32_t reserved;  // kept 0, so that items compare byte for byte
};

// The library-wide MDI child table (made on first use).
LIST* CLIB_MdiChildTable();
// The item of a child window, or the first item with a number; null when
// there is none.
CLIB_MdiChildItem* CLIB_MdiChildOf(HWND child);
CLIB_MdiChildItem* CLIB_MdiChildNumbered(unsigned int number);

class C_MDIWINDOW : public C_WINDOW {
 public:
  C_MDIWINDOW(unsigned int number, WNDPROC proc, const char* className);

  // A new child with this title and number through the application's MDI
  // client: 1 when it was made.
  int Create(char* title, unsigned int number);
  // WM_CLOSE to the current child.
  void Close() override;
  // The number of the active child, 0 when none.
  int Active();
  // Points the object at the active child / the first child with number,
  // whose controls then show that child's instances.
  HWND Select();
  HWND Select(unsigned int number);
  // Keeps the current child's control state.
  void Cancel();
  void Cancel(unsigned int number);
  void Activate();
  void Activate(unsigned int number);
  void ShowMaximized();
  void ShowIcon() override;
  // The update rectangle of the last paint message.
  void UpdateRect(int* left, int* top, int* right, int* bottom);
  long DefWndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);

  int RegistPending() const { return m_registPending; }

  int32_t m_registPending = 1;
  int32_t m_update[4] = {0, 0, 0, 0};

 private:
  void Point(const CLIB_MdiChildItem* item);
};
