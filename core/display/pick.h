// The pick-mode mask and its result codes, the display-wide pick settings
// the interface sets, and the mouse handling that drives the base-point
// lock.
#pragma once

#include "platform/base/wintypes.h"

enum CAD_PickMode : LONG {
  PICK_FREE = 0x1,      // no snapping to prims
  PICK_END = 0x2,       // end points
  PICK_MIDDLE = 0x4,    // mid points and centres
  PICK_CROSS = 0x8,     // crossings of two elements
  PICK_ONLINE = 0x10,   // the nearest point on an element
  PICK_DIVIDE = 0x20,   // division points
  PICK_OFFSET = 0x40,   // the snaps on offset copies; the locked lattice
  PICK_GRID = 0x80,     // grid points (the window's)
  PICK_FORCED = 0x100,  // the project's stored snapped point
};

// What CLI_PickMode and CLI_SnapMode set: the mask, the offset distance, the
// division count and the snap-marker switch. lastMargin is the margin the
// last pick of the current project searched with (after its halvings).
struct CAD_PickSettings {
  LONG mode = PICK_FREE;
  double offset = 0.0;
  LONG divide = 1;
  int snapMarker = 0;
  double lastMargin = 0.0;
};
extern CAD_PickSettings PickSettings;

// The drawing view's handling of a mouse position: without Shift the
// base-point lock is cleared; with Shift and PICK_OFFSET it is set with the
// base-point mark; the point is picked through the current window with the
// settings above, and with PICK_OFFSET stored as the base point; the stored
// snapped point is then cleared, so only picks made before see it.
LONG CAD_TrackPickPoint(double* x, double* y, int shift, int marker);
