#include "core/shell/globals.h"

#include <cstring>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/menu.h"

// The platform's GetObject stands for GetObjectA; here it is the project's.
#undef GetObject

// The frame's and the view's modules define these with their classes.
__attribute__((weak)) CTkmdDoc* APP_GetViewDocument() { return nullptr; }
__attribute__((weak)) LONG APP_GetViewWindowId() { return 0; }
__attribute__((weak)) CTkmdView* APP_FindViewByWindow(LONG) { return nullptr; }
__attribute__((weak)) CTkmdDoc* APP_FindDocByFile(LONG) { return nullptr; }
__attribute__((weak)) int APP_CountDocuments() { return 0; }

namespace {

// Depth first through the pop-ups; match decides on an item at a position.
template <class Match>
HMENU FindIn(HMENU menu, int* position, Match match, int depth) {
  if (!menu || depth > 32) return nullptr;
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    if (match(menu, i)) {
      if (position) *position = i;
      return menu;
    }
    if (HMENU sub = GetSubMenu(menu, i))
      if (HMENU found = FindIn(sub, position, match, depth + 1)) return found;
  }
  return nullptr;
}

}  // namespace

HMENU APP_FindParentMenu(HMENU menu, HMENU sub, int* position) {
  return FindIn(
      menu, position, [sub](HMENU m, int i) { return GetSubMenu(m, i) == sub; }, 0);
}

HMENU APP_FindMenuItem(HMENU menu, UINT id, int* position) {
  return FindIn(
      menu, position, [id](HMENU m, int i) { return !GetSubMenu(m, i) && GetMenuItemID(m, i) == id; }, 0);
}

int APP_GetClientWidth(CWnd* window) {
  RECT r{};
  if (!window || !window->m_hWnd || !GetClientRect(window->m_hWnd, &r)) return 0;
  return static_cast<int>(r.right - r.left);
}

void APP_GetCursorClientPos(CWnd* window, int* x, int* y) {
  if (!window || !window->m_hWnd) return;
  POINT p{0, 0};
  GetCursorPos(&p);
  ScreenToClient(window->m_hWnd, &p);
  if (x) *x = static_cast<int>(p.x);
  if (y) *y = static_cast<int>(p.y);
}

int APP_IsElementObjectSelected() {
  if (!CurFile || CurFile->CountSelectObject() != 1) return 0;
  CurFile->StartSelectObject();
  LONG index = CurFile->GetSelectObject();
  CAD_ObjectRec object;
  if (index < 1 || CurFile->GetObject(index, &object) != 0) return 0;
  return (object.Type >= 14 && object.Type <= 26) || object.Type == 37 ? 1 : 0;
}

void APP_TruncateDecimals(char* text, int n) {
  if (!text || n < 0) return;
  char* dot = std::strchr(text, '.');
  if (!dot) return;
  size_t digits = std::strlen(dot + 1);
  if (digits > size_t(n)) dot[1 + n] = '\0';
}
