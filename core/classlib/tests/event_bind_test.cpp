// Bindings made by this file's static constructors on objects of
// event_test.cpp: they must reach them whichever file is initialised first.
#include "core/classlib/event.h"
#include "core/classlib/window.h"

extern C_WINDOW OrderWindow;
extern int OrderMenuCalls;

namespace {
int ThereOnMove(unsigned int, unsigned int, long) { return 60; }
int ThereOnSize(unsigned int, unsigned int, long) { return 71; }
int ThereMenu(unsigned int id) {
  if (id == 4242) OrderMenuCalls += 10;
  return 1;
}

C_EVENT thereMove(&OrderWindow, ThereOnMove, unsigned(CLIB_EV_MOVE));
C_EVENT thereSize(&OrderWindow, ThereOnSize, unsigned(CLIB_EV_SIZE));
C_EVENT thereMenu(static_cast<C_MENU*>(nullptr), ThereMenu, 4242u);
}  // namespace
