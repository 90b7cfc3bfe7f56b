/*
 * Keeps a range, position and step for each progress window in one map keyed by handle, and paints
 * the bar from them. The window procedure creates an entry on a window's first message and drops
 * it at WM_NCDESTROY. Position changes pass through a clamp and invalidate the window, and the
 * drawing itself waits for WM_PAINT. Once the map is torn down at unload, messages go straight to
 * the default procedure.
 */
#include "platform/user/progress.h"

#include <unordered_map>

#include "platform/gdi/gdi.h"

namespace {

struct Bar {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
};

// Made by the first bar, dropped at unload; windows that go after that
// have nothing left to forget.
std::unordered_map<HWND, Bar>* bars = nullptr;
bool unloaded = false;
struct BarsTeardown {
  ~BarsTeardown() {
    delete bars;
    bars = nullptr;
    unloaded = true;
  }
} barsTeardown;

// Would allocate a new map after the teardown, so callers must test unloaded first.
std::unordered_map<HWND, Bar>& Bars() {
  if (!bars) bars = new std::unordered_map<HWND, Bar>();
  return *bars;
}

// Takes 64 bits so that position plus delta cannot overflow before it is limited. An inverted
// range (high below low) does not limit the value at all.
int Clamp(const Bar& b, long long v) {
  if (b.high >= b.low) {
    if (v < b.low) return b.low;
    if (v > b.high) return b.high;
  }
  return int(v);
}

// Answers the old position, as the control does.
LRESULT Place(HWND hwnd, Bar& b, long long v) {
  int old = b.pos;
  b.pos = Clamp(b, v);
  if (b.pos != old) InvalidateRect(hwnd, nullptr, FALSE);
  return old;
}

// With range 0 to 100, position 30 and a client 200 wide, the fill ends at 200 * 30 / 100 = 60. An
// empty or inverted range shows only the background.
void PaintBar(HWND hwnd, const Bar& b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  long long span = (long long)b.high - b.low;
  if (span > 0) {
    long long done = (long long)b.pos - b.low;
    RECT fill = rc;
    if (GetWindowLongA(hwnd, GWL_STYLE) & PBS_VERTICAL)
      fill.top = rc.bottom - int((rc.bottom - rc.top) * done / span);
    else
      fill.right = rc.left + int((rc.right - rc.left) * done / span);
    FillRect(dc, &fill, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

namespace userimpl {

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (unloaded) return DefWindowProcA(hwnd, msg, wParam, lParam);
  Bar& b = Bars()[hwnd];
  switch (msg) {
    case PBM_SETRANGE: {
      LRESULT old = MAKELONG(b.low, b.high);
      b.low = LOWORD(lParam);
      b.high = HIWORD(lParam);
      Place(hwnd, b, b.pos);
      // Place repaints only when the position moves, but a new range changes the bar's length even
      // at the same position.
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(b.low, b.high);
      b.low = int(wParam);
      b.high = int(lParam);
      Place(hwnd, b, b.pos);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_GETRANGE: {
      if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) {
        r->iLow = b.low;
        r->iHigh = b.high;
      }
      return wParam ? b.low : b.high;
    }
    case PBM_SETPOS: return Place(hwnd, b, int(wParam));
    case PBM_DELTAPOS: return Place(hwnd, b, (long long)b.pos + int(wParam));
    case PBM_SETSTEP: {
      int old = b.step;
      b.step = int(wParam);
      return old;
    }
    case PBM_STEPIT: {
      int old = b.pos;
      // With range 0 to 100 and step 10, 90 goes to 100 and 95 wraps to 0. A negative step stops
      // at the low end instead.
      long long next = (long long)b.pos + b.step;
      // Stepping past the end wraps to the start, as the control does.
      if (next > b.high) next = b.low;
      b.pos = Clamp(b, next);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_GETPOS: return b.pos;
    case WM_PAINT: PaintBar(hwnd, b); return 0;
    // Claims the erase as done, since PaintBar fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_NCDESTROY: Bars().erase(hwnd); break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace userimpl
