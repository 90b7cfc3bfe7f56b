#include "platform/user/mdi.h"

BOOL TranslateMDISysAccel(HWND client, LPMSG msg) {
  if (!client || !msg || !IsWindow(client)) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  if (!(GetKeyState(VK_CONTROL) & 0x8000)) return FALSE;
  UINT command = 0;
  if (msg->wParam == VK_F4)
    command = SC_CLOSE;
  else if (msg->wParam == VK_F6 || msg->wParam == VK_TAB)
    command = SC_NEXTWINDOW;
  else
    return FALSE;
  HWND child = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
  if (!child || !IsWindow(child)) return FALSE;
  SendMessageA(child, WM_SYSCOMMAND, command, 0);
  return TRUE;
}
