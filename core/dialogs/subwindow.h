// The auxiliary drawing window "補助ｳｨﾝﾄﾞｳ": a modeless window that shows a
// second, independent view of a project through a drawing-window record of
// its own in the window list, painted into a picture filling its client
// area. Plug-ins drive it through these functions; each does nothing while
// the window is closed, except the open, which does nothing while it is
// open. The core repaints it after the view's own painting.
#pragma once

#include "platform/base/wintypes.h"

class C_DIALOG;
class C_PICTURE;

// Opens the window on the project of the window chosen last (while it
// exists), else of the current window; needs a current project and window.
// A title may be null; with x, y, width and height all other than -1 the
// window is placed there, else where its template puts it.
void CLI_OpenSubWindow(char* title, int x, int y, int width, int height);
void CLI_CloseSubWindow();
void CLI_MoveSubWindow(int x, int y, int width, int height);
// Shows the project of that drawing window with its layer display; an id
// no window has changes nothing.
void CLI_SetSubWindowProject(int windowId);
// 1 to 8 a scroll step (1 +x, 2 -x, 3 -y, 4 +y, 5 +x-y, 6 +x+y, 7 -x-y,
// 8 -x+y), 9 zoom 1 and no offset, 10 the drawing layer's data, 11 zoom in,
// 12 zoom out.
void CLI_DisplaySubWindow(int operation);
void CLI_ZoomSubWindow(double x1, double y1, double x2, double y2);
void CLI_CenterSubWindow(double x, double y);
void CLI_RedrawSubWindow();
void CLI_PaintSubWindow();

// The window, its picture and its drawing-window record's id (-1 while it
// is closed).
C_DIALOG& DLG_SubWindow();
C_PICTURE& DLG_SubWindowPicture();
LONG DLG_SubWindowId();
