#include "core/commands/findreplace.h"

#include "core/classlib/dialog.h"

namespace {
INT_PTR ReplaceProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_dialog(200, ReplaceProc, "EDIT_REPLACE");
INT_PTR ReplaceProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_dialog.DefWndProc(h, m, unsigned(w), long(l)); }
}  // namespace

int EDT_FindReplace(int) {
  g_dialog.Create();
  return 1;
}
