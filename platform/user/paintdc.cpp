// Where the window layer meets the drawing layer: device contexts of windows
// and the default background and control colours.
#include "platform/user/internal.h"

// Until the drawing layer provides device contexts of windows, a window has
// none: painting still runs its cycle (update regions, WM_PAINT, erasing)
// with a null device context.
HDC GetDC(HWND) { return nullptr; }
HDC GetWindowDC(HWND) { return nullptr; }
int ReleaseDC(HWND, HDC) { return 1; }

namespace userimpl {

LRESULT EraseBackground(HWND hwnd, HDC) {
  Window* w = Find(hwnd);
  // Erased when the class has a background brush; the pixels come with the drawing layer.
  return (w && w->cls->background) ? 1 : 0;
}

LRESULT ControlColor(HDC, UINT) { return 0; }

// Dialog fonts come with the drawing layer's fonts; until then a dialog has none.
HFONT DialogFont(const std::string&, WORD, bool) { return nullptr; }

HCURSOR LoadResourceCursor(HINSTANCE, LPCSTR, bool) { return nullptr; }
BOOL DestroyResourceCursor(HCURSOR) { return TRUE; }

}  // namespace userimpl
