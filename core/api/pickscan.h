// The interface's pick mode, point pick and point scans (thin wrappers over
// the display's pick and the project's scans).
#pragma once

#include "platform/base/wintypes.h"

// Message shown when several elements lie equally near the point scanned.
constexpr int CLI_MSG_SEVERAL_CANDIDATES = 1190;
// Where the message line is: set by the shell's frame; while unset no
// message is shown.
extern void (*CLI_MessageLine)(int number);

// The mask, the offset distance (with PICK_OFFSET) and the division count
// (with PICK_DIVIDE) that the picks use; the read form answers the mask, 1
// when none is set.
void CLI_PickMode(LONG mode, double distance, int count);
LONG CLI_PickMode(double* distance, int* count);
// The snap-marker switch: while on, the pick shows the element under the
// cursor and its snap points when asked for a marker.
void CLI_SnapMode(int on);
int CLI_SnapMode();
// The point picked through the current window; the result code of the pick.
LONG CLI_PickPoint(double* x, double* y);
// The element nearest the point: its kind (1 or more), 0 when none, -1 when
// several lie equally near (the one reported is marked; Next steps on).
LONG CLI_ScanElementPoint(double x, double y, LONG* prim, LONG* element, char* kind, double* values, LONG mask);
LONG CLI_NextScanElement(LONG* prim, LONG* element, char* kind, double* values);
void CLI_CancelScanElement();
// The single element nearest the point (no stepping through candidates):
// its kind, 0 when none, negative when several lie equally near.
char CLI_ScanSingleElementPoint(double x, double y, LONG* prim, LONG* element, double* values, LONG mask);
// The other live prims whose drawing overlaps the prim: their number and
// an id array owned by the project (valid until the next scan).
int CLI_ScanOverlapPrim(LONG prim, unsigned short mask, LONG** ids);
