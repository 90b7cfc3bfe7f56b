#include "core/api/drawcom.h"

#include "platform/windows.h"

int32_t CAD_MouseState = 0;

int CAD_DrawComClass::Key(int virtualKey, int) { return (GetAsyncKeyState(virtualKey) & 0x8000) ? 1 : 0; }

int CAD_DrawComClass::LButtonDown(double, double) {
  if (CAD_MouseState != 0) CAD_MouseState = 3;
  return 0;
}
