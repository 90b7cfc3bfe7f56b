// The pick flags of the command state (how a picked point snaps) and the
// cursor modes the interface sets for the running command. Apart from
// core/api/state.h: the display's pick-mode mask (core/display/pick.h) uses
// some of the same names.
#pragma once

#include <cstdint>

// Pick flags: how a picked point snaps (several may be on).
enum APP_PickFlags : uint32_t {
  PICK_NONE = 0x001,     // no pick
  PICK_END = 0x002,      // end point (1322)
  PICK_MIDDLE = 0x004,   // mid point (1323)
  PICK_CROSS = 0x008,    // intersection (1324)
  PICK_ON_LINE = 0x010,  // on line (1325)
  PICK_DIVIDE = 0x020,   // division point (1326)
  PICK_OFFSET = 0x040,   // offset (1327)
  PICK_GRID = 0x080,     // grid (1328)
  PICK_CROSS2 = 0x100,   // intersection of two chosen elements (1329)
};

// Cursor modes that the interface sets for the running command.
enum APP_CursorMode : int32_t {
  CURSOR_NORMAL = 0,
  CURSOR_RECT = 2,
  CURSOR_POINT = 3,
  CURSOR_POINT_ALWAYS = 4,  // point input even without a draw layer
  CURSOR_POLYGON = 5,
};
