/*
 * Reads screen, scroll bar and font sizes from the system, through a short-lived information
 * context where device values or the font are wanted.
 */
#include "core/classlib/display.h"

#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

int C_DISPLAY::Get(int index) {
  HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) return 0;
  int v = GetDeviceCaps(dc, index);
  DeleteDC(dc);
  return v;
}

int C_DISPLAY::Width() { return GetSystemMetrics(SM_CXSCREEN); }
int C_DISPLAY::Height() { return GetSystemMetrics(SM_CYSCREEN); }
int C_DISPLAY::HScrollWidth() { return GetSystemMetrics(SM_CYHSCROLL); }
int C_DISPLAY::VScrollWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// A failure leaves the former sizes in place, which are 0 before the first success.
void C_SYSTEMFONT::Get() {
  HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) return;
  TEXTMETRICA tm;
  if (GetTextMetricsA(dc, &tm)) {
    m_height = tm.tmHeight;
    m_width = tm.tmMaxCharWidth;
  }
  DeleteDC(dc);
}
