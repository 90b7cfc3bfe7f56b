// The common progress control ("msctls_progress32"): a range, a position
// clamped to it, a step, and a bar painted in the highlight colour.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/user/window.h"

#define PROGRESS_CLASSA "msctls_progress32"

#define PBS_SMOOTH 0x01u
#define PBS_VERTICAL 0x04u

#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

struct PBRANGE {
  int iLow;
  int iHigh;
};

namespace userimpl {
// The window procedure of the progress control class.
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
}  // namespace userimpl
