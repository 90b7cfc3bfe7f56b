#include "core/commands/drawcom.h"

#include "platform/windows.h"

int32_t CAD_MouseState = 0;

int CAD_DrawComClass::Key(int virtualKey, int) { return (GetAsyncKeyState(virtualKey) & 0x8000) ? 1 : 0; }

int CAD_DrawComClass::LButtonDown(double, double) {
  if (CAD_MouseState != 0) CAD_MouseState = 3;
  return 0;
}

// The drawing, measuring and editing commands come with their own pieces;
// until then their dispatchers take no id, so the central execution goes
// on to the next one.
int DRW_DispatchDrawCommand(int) { return 0; }
int MSR_DispatchMeasureCommand(int) { return 0; }
int EDT_DispatchEditCommand(int) { return 0; }
