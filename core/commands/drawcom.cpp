#include "core/commands/drawcom.h"

#include "platform/windows.h"

int32_t CAD_MouseState = 0;

int CAD_DrawComClass::Key(int virtualKey, int) { return (GetAsyncKeyState(virtualKey) & 0x8000) ? 1 : 0; }

int CAD_DrawComClass::LButtonDown(double, double) {
  if (CAD_MouseState != 0) CAD_MouseState = 3;
  return 0;
}

// The measuring commands come with their own work; until then their
// dispatcher takes no id, so the central execution goes on to the next one.
int MSR_DispatchMeasureCommand(int) { return 0; }
