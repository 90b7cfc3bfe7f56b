// Reference drawings of the current project through the programming
// interface: other project files shown with the project's drawing, one plan
// of each restricted to chosen layers, never edited.
//
// A reference is known by its reference id, its place in the current
// project's reference list; closed entries keep their place, so ids never
// shift and are never given again. The calls after the list work on the
// current reference project (the one the last CLI_AddRefer, CLI_SetCurRefer,
// scan over all references or change of the current project left current)
// and answer their failure value without a current project or without a
// current reference project: -1 for a status, index or count of a table,
// 0 for a scan count, an element kind or a type id, null for a text.
//
// Layer modes inside a reference project: CLI_LoadRefer gives the chosen
// layers mode 2 and all others mode 5. The layer calls show mode 5 as 5
// "hidden", mode 6 as 6, and every other mode as 4 "shown".
#pragma once

#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "platform/base/wintypes.h"

// ----- The reference list -----
// Loads a plan of a project file (".KMD", ".KMD2", ".KMC", ".KMT" or
// ".KMP") as a new reference: the plan named (the file's first without a
// name), the layers of it with the given names (every layer with a count of
// 0) shown in mode 2, all others hidden; the colour (0: the prims' own)
// given to every prim; all data moved by (dx, dy). The reference id; -1
// without a project, for a missing file or another kind, a plan or layers
// the file lacks, or a file that cannot be read, and then no entry and no
// temporary copy is left behind.
int CLI_LoadRefer(char* path, char* planName, int layerCount, char** layerNames, int visibility, double dx, double dy,
                  short colour);
// Adds an entry with an empty reference project, made current.
int CLI_AddRefer(short planId, int visibility);
// Closes a live reference and repaints the project's windows; when it was
// current, the last live reference becomes current (none when none is left).
int CLI_CloseRefer(int referId);
int CLI_SetCurRefer(int referId);
int CLI_GetCurRefer();
// The hide value, kept for the caller and read by nothing else.
int CLI_SetReferHide(int referId, int value);
int CLI_GetReferHide(int referId);
// The reference where the last scan over all references found something,
// -1 otherwise.
int CLI_GetScanReferId();

// ----- Scans -----
// The point scans over all live references in id order, as the project's
// own point scans answer (the kind, 1 for the prim scan; 0 none; -1 several,
// the first marked and message 1190 shown); the first reference with a hit
// ends the walk and gives the scan reference id. The current reference
// project is the one current before: to step through the candidates, make
// the scan's reference current first.
char CLI_ScanReferElementPoint(double x, double y, LONG* prim, LONG* element, double* values, unsigned mask);
int CLI_ScanReferPrimPoint(double x, double y, LONG* n, LONG* prim, unsigned mask);
// The area scans over all live references: the first reference with one
// element or more stays the current reference project, its count is
// answered and its entries are read with CLI_GetReferScanElement; with none
// anywhere no reference project is current and the answer is 0.
LONG CLI_StartReferScanElement1(double x, double y, unsigned mask);
LONG CLI_StartReferScanElement2(double x1, double y1, double x2, double y2, unsigned mask);
LONG CLI_StartReferScanElement3(int n, double* x, double* y, unsigned mask);
// The same scans on the current reference project alone (the scan
// reference id untouched).
char CLI_ScanCurReferElementPoint(double x, double y, LONG* prim, LONG* element, double* values, unsigned mask);
int CLI_ScanCurReferPrimPoint(double x, double y, LONG* n, LONG* prim, unsigned mask);
LONG CLI_StartCurReferScanElement1(double x, double y, unsigned mask);
LONG CLI_StartCurReferScanElement2(double x1, double y1, double x2, double y2, unsigned mask);
LONG CLI_StartCurReferScanElement3(int n, double* x, double* y, unsigned mask);
// The next candidate of the last point scan on the current reference
// project: its kind after an element scan, 1 after a prim scan (prim alone
// written), 0 when there is none.
char CLI_NextScanReferElement(LONG* prim, LONG* element, double* values);
// The next (prim, element) of the scan result list; -1 at the end.
int CLI_GetReferScanElement(LONG* prim, LONG* element);
void CLI_SetReferScanMode(int mode);
int CLI_GetReferScanMode();

// ----- Prims, objects and groups of the current reference project -----
int CLI_SetReferCurPrim(LONG prim);
LONG CLI_GetReferPrimObject();  // as a 16-bit signed value
LONG CLI_GetReferPrimGroup();   // as a 16-bit signed value
int CLI_StartReferPrimData(LONG prim);
int CLI_StartReferPrimTrueData(LONG prim);
char CLI_GetReferPrimData(double* values);
// The texts of the element walk, shared by every project: null only
// without a current project.
char* CLI_GetReferPrimText();
char* CLI_GetReferPrimSunpoText();
int CLI_SetReferCurObject(LONG object);
short CLI_GetReferCurObjectType();
int CLI_GetReferObjectTypeName(short typeId, char* out);
short CLI_GetReferObjectTypeId(char* name);
LONG CLI_GetReferObjectTypeCount(short typeId);
LONG CLI_CountReferObject();
int CLI_StartReferObjectPrim(LONG object);
LONG CLI_GetReferObjectPrim();
int CLI_StartReferGroupObject(LONG group);
LONG CLI_GetReferGroupObject();
int CLI_StartReferGroupPrim(LONG group);
LONG CLI_GetReferGroupPrim();
int CLI_GetReferGroupName(LONG group, char* out);
LONG CLI_GetReferGroupId(char* name);
LONG CLI_GetReferGroupId(LONG index);
LONG CLI_CountReferGroup();
// The object scan list of the reference project: objects of a type (0 when
// it has no such type), of a name, or whose attribute has the value (of the
// type when one is named; a name that is no type there restricts nothing).
LONG CLI_ScanReferObjectType(int mode, char* type);
LONG CLI_ScanReferObjectName(int mode, char* name);
LONG CLI_ScanReferObjectAtt(int mode, char* type, char* attribute, char* value);
LONG CLI_GetReferObjectNext();
// An object's attributes, each kind in a buffer of its own that the next
// call of the same kind replaces.
int CLI_GetReferObjectSystemAttr(LONG object, int* count, CLI_ObjectTypeAttrTag** out);
int CLI_GetReferObjectUserAttr(LONG object, int* count, CLI_ObjectTypeAttrTag** out);

// ----- Highlight and hide in the current reference project -----
int CLI_HighlightReferPrim(LONG prim, int on);
int CLI_HighlightReferObject(LONG object, int on);
int CLI_HighlightReferGroup(LONG group, int on);
void CLI_CancelReferHighlight();
int CLI_HideReferPrim(LONG prim, int on);
int CLI_HideReferObject(LONG object, int on);
int CLI_HideReferGroup(LONG group, int on);
void CLI_CancelReferHide();

// ----- Layers of the current reference's plan -----
LONG CLI_CountReferLayer();
// The entry at a position of the plan: its paper, orientation, origin,
// scale and size, and the layer's stored mode, reserved value, name,
// comment and display orders.
int CLI_GetReferLayer(LONG pos, CLI_LayerStruct* out);
// Shows (4) or hides (5) the first layer of that name in the plan; nothing
// is repainted.
int CLI_SetReferLayerMode(char* name, char mode);
char CLI_GetReferLayerMode(char* name);
