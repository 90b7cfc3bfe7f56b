// The drawing view's cursors and its navigation frame.
//
// The 32 named cursors are resources of the core library, loaded on their
// first use and kept until unload. The zone finder picks, for a point of the
// view, the cursor and the cursor zone of the shared input state: the frame
// strips along the four edges (zones 4 to 19, while the frame is in use),
// the rectangle zoom (21), the table handles (22 to 28) and the cursors of
// the cursor modes (snap, rectangle, point and polygon selection). The
// frame drawing puts the strips' dotted borders and labels into the view.
#pragma once

#include <cstdint>

class C_GDI;
class C_CURSOR;

enum APP_CursorIndex : int {
  CR_LEFT_ARROW,
  CR_RIGHT_ARROW,
  CR_UP_ARROW,
  CR_DOWN_ARROW,
  CR_BASE_WINDOW,
  CR_FIT_WINDOW,
  CR_ZOOMIN,
  CR_F_ZOOMIN,
  CR_ZOOMOUT,
  CR_RETURN,
  CR_REDRAW,
  CR_RUPE,
  CR_LUP_ARROW,
  CR_RUP_ARROW,
  CR_LDOWN_ARROW,
  CR_RDOWN_ARROW,
  CR_FRAME,
  CR_NORMAL_PICK,
  CR_POINT_PICK,
  CR_CROSS_PICK,
  CR_ONLINE_PICK,
  CR_DIVIDE_PICK,
  CR_OFFSET_PICK,
  CR_CENTER_PICK,
  CR_GRID_PICK,
  CR_MIX_PICK,
  CR_F_SELECT,
  CR_P_SELECT,
  CR_Y_SELECT,
  CR_MOVE,
  CR_VLINE,
  CR_CELL,
  APP_CURSOR_COUNT
};

// Cursor zones beside the frame zones 4 to 19.
enum APP_CursorZone : int {
  ZONE_PLAIN = 0,
  ZONE_POINT_INPUT = 1,
  ZONE_RECT_SELECT = 2,
  ZONE_POINT_SELECT = 3,
  ZONE_ZOOM_RECT = 21,
  ZONE_HANDLE_FIRST = 22,
  ZONE_HANDLE_LAST = 28,
  ZONE_POLYGON_SELECT = 29,
};

// The named cursor object (its resource name is APP_CursorName).
C_CURSOR& APP_Cursor(int which);
const char* APP_CursorName(int which);

// Width of the frame's strips for a client of w x h pixels; 0 when the
// frame is not in use.
int APP_GetFrameWidth(int width, int height);
// The frame zone of a point of the view (0 when it lies in no strip), with
// the index of its cursor (-1 for none); b is the strip width.
int APP_FrameZoneAt(int x, int y, int width, int height, int b, int* cursor);
// The label of a frame zone ("" for none).
const char* APP_FrameZoneLabel(int zone);

// The zone finder: sets the cursor and the cursor zone for the point; 1 when
// the zone differs from the last one it answered.
int APP_SetViewCursor(int x, int y, int width, int height, int pointInput);
// The cursor of the snap that point picking found; 1 when a cursor was set.
int APP_SetSnapCursor(unsigned snapKind);
// Cursor and zone of a table handle (kinds 1 to 11).
void APP_SetHandleCursor(int kind);
// The direction cursor of a right-button gesture from the press point; 1
// when the zone differs from the last one it answered.
int APP_SetGestureCursor(int x, int y, int pressX, int pressY);
// The frame's dotted strip borders and, for strips wider than 12 pixels,
// its labels.
void APP_DrawNavigationFrame(C_GDI* gdi, int width, int height);

// Set by APP_SetSnapCursor when a snap was found.
extern int32_t APP_SnapCursorFlag;
// Forgets the last zones answered (start-up).
void APP_ResetCursorZones();
