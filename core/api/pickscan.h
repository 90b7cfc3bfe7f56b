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
// The point picked through the current window with the pick mode; the
// result code of the pick (0 without a project or window, the point then
// unchanged; 0 on a miss, the point then rounded).
LONG CLI_PickPoint(double* x, double* y);
// The element nearest the point: its kind (1 or more), 0 when none, -1 when
// several lie equally near (the one reported is marked; Next steps on).
LONG CLI_ScanElementPoint(double x, double y, LONG* prim, LONG* element, char* kind, double* values, LONG mask);
LONG CLI_NextScanElement(LONG* prim, LONG* element, char* kind, double* values);
void CLI_CancelScanElement();

// The point scans as plug-ins call them: the element kind (2 to 15), 0 when
// nothing lies within the pick margin, -1 when several lie equally near (the
// first is marked, message 1190 is shown; Next steps through them). The
// element is its number in the prim (a spline point's number for kind 12);
// values are the element's seven doubles. Bits of the mask leave kinds out.
char CLI_ScanElementPoint(double x, double y, LONG* prim, LONG* element, double* values, unsigned mask);
// The nearest element alone, without the cycle through equal candidates.
char CLI_ScanSingleElementPoint(double x, double y, LONG* prim, LONG* element, double* values, unsigned mask);
// Which point scan ran last, of the project or of a reference, so that the
// next-candidate calls continue that one.
enum class API_PointScan { kNone, kElement, kPrim };
extern API_PointScan API_LastPointScan;
// The next candidate of the last point scan: its kind after an element scan,
// 1 after a prim scan (the prim's markers recorded), otherwise 0.
char CLI_NextScanElement(LONG* prim, LONG* element, double* values);
// The prim nearest the point: 1, 0 none, -1 several (the first marked,
// message 1190). n receives the number of candidates found at the best
// distance (0 or 1 when one was found).
int CLI_ScanPrimPoint(double x, double y, LONG* n, LONG* prim, unsigned mask);
int CLI_ScanPrimPoint(double x, double y, LONG* prim, unsigned mask);

// The list scans: they fill the one scan list with (prim, element) pairs and
// return its length; Get answers 0 with the next pair, -1 at the end.
LONG CLI_StartScanElement1(double x, double y, unsigned mask);
LONG CLI_StartScanElement2(double x1, double y1, double x2, double y2, unsigned mask);
LONG CLI_StartScanElement3(int n, double* x, double* y, unsigned mask);
int CLI_GetScanElement(LONG* prim, LONG* element);
LONG CLI_StartScanElementSolid1(double x, double y);
int CLI_GetScanElementSolid(LONG* prim);
void CLI_SetScanMode(int mode);
int CLI_GetScanMode();

// The prims in a rectangle, or overlapping a prim: their count, with *out
// pointing to the core's array of their indices until the next such call.
// Layers in modes 1 and 2 are always searched; 3, 4 and 5 with bit 0x1,
// 0x2 or 0x4 of layerModes.
int CLI_ScanPrimRect(double x1, double y1, double x2, double y2, unsigned short layerModes, LONG** out);
int CLI_ScanOverlapPrim(LONG prim, unsigned short layerModes, LONG** out);
// The object scan list: objects of a type (0 when the type is unknown), of
// a name, or of a type (all types with a null type) whose attribute
// matches the value; GetObjectNext reads it, 0 at the end.
// The attribute that names an object.
extern const char CLI_ObjectNameAttr[];
LONG CLI_ScanObjectType(int mode, char* type);
LONG CLI_ScanObjectName(int mode, char* name);
LONG CLI_ScanObjectAtt(int mode, char* type, char* attribute, char* value);
LONG CLI_GetObjectNext();

// Grid picking: whether menu command 1328 is checked; switching it (the
// command runs only when the state differs); snapping a point to the grid
// and then to the local grids of the current window (1 when moved).
int CLI_PickGrid();
void CLI_PickGrid(int on);
int CLI_PickGrid(double* x, double* y);
// A pick with its own mask, divisions and offset; on a miss the point is
// rounded to the step the zoom shows.
int CLI_PickPoint(double* x, double* y, int mask, int divisions, double offset);
