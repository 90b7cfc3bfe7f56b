// The interface's pick mode and point pick, and the point scans with their
// answer for several equally near elements (a marker, message 1190, -1).
#include "core/api/pickscan.h"

#include "core/api/hooks.h"
#include "core/api/rubber.h"

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/display/pick.h"

void (*CLI_MessageLine)(int number) = nullptr;

void CLI_PickMode(LONG mode, double distance, int count) {
  // No mask is a free point; a free point keeps only the grid beside it.
  if (mode == 0) mode = PICK_FREE;
  // A free pick wins over the snap bits: whatever else the caller set beside PICK_FREE is dropped,
  // PICK_GRID excepted, before the mask is stored and shown.
  if (mode & PICK_FREE) mode &= LONG(PICK_FREE | PICK_GRID);
  PickSettings.mode = mode;
  // The pick buttons and the grid item of the menu show the mask.
  for (int id = 1322; id <= 1329; ++id) API_CheckCommand(id, (mode >> (id - 1321)) & 1);
  // The loop gives 1322 bit 1 of the mask and so on up to bit 8 for 1329, so 1328 has just
  // received bit 7. This call must come after it, so that the grid item ends up showing PICK_GRID
  // whichever bit that is.
  API_CheckCommand(1328, (mode & PICK_GRID) ? 1 : 0);
  // Distance and count are taken only together with their flag. A call without the flag leaves the
  // earlier value standing for the next pick that uses it.
  if (mode & PICK_OFFSET) PickSettings.offset = distance;
  if (mode & PICK_DIVIDE) PickSettings.divide = count;
}

LONG CLI_PickMode(double* distance, int* count) {
  if (distance) *distance = PickSettings.offset;
  if (count) *count = int(PickSettings.divide);
  return PickSettings.mode != 0 ? PickSettings.mode : 1;
}

void CLI_SnapMode(int on) { PickSettings.snapMarker = on; }
int CLI_SnapMode() { return PickSettings.snapMarker; }

LONG CLI_PickPoint(double* x, double* y) {
  return CLI_PickPoint(x, y, int(PickSettings.mode), int(PickSettings.divide), PickSettings.offset);
}

int CLI_PickPoint(double* x, double* y, int mask, int divisions, double offset) {
  if (!CurFile || !CurWindow || !x || !y) return 0;
  const LONG r = CurWindow->PickPoint(mask, x, y, divisions, offset, 0);
  // Only a miss is rounded. A hit keeps the exact coordinates the pick gave, which rounding could
  // move off the element.
  if (r == 0) CurWindow->RoundPoint(x, y);
  return int(r);
}

constexpr int kGridPickCommand = 1328;

int CLI_PickGrid() { return API_IsMenuChecked(kGridPickCommand); }

void CLI_PickGrid(int on) {
  // Both sides are reduced to true or false first, so an `on` of 5 equals a checked item and the
  // command is not run.
  if ((on != 0) != (CLI_PickGrid() != 0)) API_ExecCommand(kGridPickCommand);
}

int CLI_PickGrid(double* x, double* y) {
  if (!CurFile || !CurWindow || !x || !y) return 0;
  const LONG grid = CurWindow->SnapToGrid(x, y);
  // Works on the point the first snap may already have moved, so the order of the two calls
  // matters: the local grids have the last word.
  const LONG local = CurWindow->SnapToLocalGrid(x, y);
  return grid > 0 || local > 0 ? 1 : 0;
}

namespace {

// Shows an element as a marker of the project.
void MarkElement(CAD_FileData& f, char kind, const double* v) {
  // The kind decides how many of the values are read: four for the line kinds and 12, three for 4,
  // five for 5. Any other kind becomes a point at the first two, so the callers zero all seven
  // before the scan.
  switch (kind) {
    case 2:
    case 3:
    case 8:
    case 15: f.LineRubber2(v[0], v[1], v[2], v[3], 1, 1.0); break;
    case 4: f.CircleRubber(v[0], v[1], v[2], 1, 1.0); break;
    case 5: f.ArcRubber(v[0], v[1], v[2], v[3], v[4], 1, 1.0); break;
    case 12: f.LineRubber2(v[0], v[1], v[2], v[3], 1, 1.0); break;
    default: f.PointRubber(v[0], v[1], 1, 1.0); break;
  }
}

// What the point scans' answers become: 1 found (markers of an earlier
// ambiguous scan removed), several: the one reported marked, message 1190,
// -1.
LONG Answer(CAD_FileData& f, LONG hits, char kind, const double* v) {
  if (hits >= 2) {
    if (CurWindow) CurWindow->InitMarker();
    // The earlier markers go before the new one is recorded; otherwise ShowMarkers would show the
    // old candidate beside the new one.
    f.ClearMarkers();
    MarkElement(f, kind, v);
    if (CurWindow) CurWindow->ShowMarkers();
    if (CLI_MessageLine) CLI_MessageLine(CLI_MSG_SEVERAL_CANDIDATES);
    return -1;
  }
  if (hits == 1) {
    if (CurWindow) CurWindow->InitMarker();
    f.ClearMarkers();
    // A hit whose kind came back as 0 answers 1, because 0 tells the callers that nothing was
    // found.
    return kind ? kind : 1;
  }
  // A miss leaves the markers of an earlier scan in place; only a hit clears them.
  return 0;
}

}  // namespace

LONG CLI_ScanElementPoint(double x, double y, LONG* prim, LONG* element, char* kind, double* values, LONG mask) {
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  // The scan fills locals, so the caller may pass null for kind or values while Answer still has
  // the full set to draw the marker from.
  char k = 0;
  double v[7] = {0, 0, 0, 0, 0, 0, 0};
  const LONG hits = f->ScanElementPoint(x, y, prim, element, &k, v, mask);
  if (kind) *kind = k;
  if (values)
    for (int i = 0; i < 7; ++i) values[i] = v[i];
  return Answer(*f, hits, k, v);
}

LONG CLI_NextScanElement(LONG* prim, LONG* element, char* kind, double* values) {
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  char k = 0;
  double v[7] = {0, 0, 0, 0, 0, 0, 0};
  const LONG hits = f->NextScanElement(prim, element, &k, v);
  if (kind) *kind = k;
  if (values)
    for (int i = 0; i < 7; ++i) values[i] = v[i];
  if (hits == 1) {
    // The element now offered is marked in place of the one before.
    if (CurWindow) CurWindow->InitMarker();
    f->ClearMarkers();
    MarkElement(*f, k, v);
    if (CurWindow) CurWindow->ShowMarkers();
  }
  // The project's own answer goes back, not the kind. The plug-in form below tests it for 1 and
  // takes the kind from the variable it passed in.
  return hits;
}

void CLI_CancelScanElement() {
  if (CurFile) CurFile->CancelScanElement();
}

// ----- The point scans as plug-ins call them --------------------------------------------

API_PointScan API_LastPointScan = API_PointScan::kNone;

char CLI_ScanElementPoint(double x, double y, LONG* prim, LONG* element, double* values, unsigned mask) {
  CAD_FileData* f = CurFile;
  if (!f) return 0;
  // Noted before the scan and whatever it finds: the plug-in form of CLI_NextScanElement reads it
  // to choose between element and prim candidates.
  API_LastPointScan = API_PointScan::kElement;
  char k = 0;
  double v[7] = {0, 0, 0, 0, 0, 0, 0};
  const LONG hits = f->ScanElementPoint(x, y, prim, element, &k, v, LONG(mask));
  // On a miss the caller's values stay untouched here, while the form with a kind pointer fills
  // all seven every time.
  if (values && hits > 0)
    for (int i = 0; i < 7; ++i) values[i] = v[i];
  return char(Answer(*f, hits, k, v));
}

char CLI_ScanSingleElementPoint(double x, double y, LONG* prim, LONG* element, double* values, unsigned mask) {
  return CurFile ? CurFile->ScanSingleElementPoint(x, y, prim, element, values, LONG(mask)) : 0;
}

int CLI_ScanPrimPoint(double x, double y, LONG* n, LONG* prim, unsigned mask) {
  CAD_FileData* f = CurFile;
  if (n) *n = 0;
  if (!f) return 0;
  API_LastPointScan = API_PointScan::kPrim;
  LONG found = -1;
  const LONG hits = f->ScanPrimPoint(x, y, &found, LONG(mask));
  // The count goes out even when the answer is -1: with three prims equally near, n is 3, prim is
  // the one reported and the return is -1.
  if (n) *n = hits;
  if (hits > 0 && prim) *prim = found;
  if (hits >= 2) {
    CLI_InitMarker();
    CLI_MarkerPrim(found);
    if (CurWindow) CurWindow->ShowMarkers();
    if (CLI_MessageLine) CLI_MessageLine(CLI_MSG_SEVERAL_CANDIDATES);
    return -1;
  }
  if (hits == 1) {
    if (CurWindow) CurWindow->InitMarker();
    f->ClearMarkers();
    return 1;
  }
  return 0;
}

int CLI_ScanPrimPoint(double x, double y, LONG* prim, unsigned mask) {
  return CLI_ScanPrimPoint(x, y, nullptr, prim, mask);
}

char CLI_NextScanElement(LONG* prim, LONG* element, double* values) {
  CAD_FileData* f = CurFile;
  if (!f) return 0;
  if (API_LastPointScan == API_PointScan::kElement) {
    char k = 0;
    const LONG r = CLI_NextScanElement(prim, element, &k, values);
    // A step that does not yield exactly one element becomes 0, the plug-in form's answer for no
    // further candidate.
    return r == 1 ? k : 0;
  }
  if (API_LastPointScan == API_PointScan::kPrim) {
    LONG found = -1;
    if (f->NextScanPrim(&found) != 1) return 0;
    if (prim) *prim = found;
    CLI_InitMarker();
    CLI_MarkerPrim(found);
    if (CurWindow) CurWindow->ShowMarkers();
    return 1;
  }
  return 0;
}

LONG CLI_StartScanElement1(double x, double y, unsigned mask) {
  return CurFile ? CurFile->StartScanElement1(x, y, LONG(mask)) : 0;
}
LONG CLI_StartScanElement2(double x1, double y1, double x2, double y2, unsigned mask) {
  return CurFile ? CurFile->StartScanElement2(x1, y1, x2, y2, LONG(mask)) : 0;
}
LONG CLI_StartScanElement3(int n, double* x, double* y, unsigned mask) {
  return CurFile ? CurFile->StartScanElement3(n, x, y, LONG(mask)) : 0;
}
// Without a project the start calls answer 0 and this one -1, so a loop that starts a scan and
// reads until -1 ends at once.
int CLI_GetScanElement(LONG* prim, LONG* element) { return CurFile ? int(CurFile->GetScanElement(prim, element)) : -1; }
LONG CLI_StartScanElementSolid1(double x, double y) { return CurFile ? CurFile->StartScanElementSolid1(x, y) : 0; }
int CLI_GetScanElementSolid(LONG* prim) { return CurFile ? int(CurFile->GetScanElementSolid(prim)) : -1; }
void CLI_SetScanMode(int mode) {
  if (CurFile) CurFile->SetScanMode(mode);
}
int CLI_GetScanMode() { return CurFile ? int(CurFile->GetScanMode()) : -1; }

int CLI_ScanPrimRect(double x1, double y1, double x2, double y2, unsigned short layerModes, LONG** out) {
  // Cleared before the project is tested, so a caller without one gets a null array with the count
  // 0 and not an old pointer.
  if (out) *out = nullptr;
  return CurFile ? int(CurFile->ScanPrimRect(x1, y1, x2, y2, layerModes, out)) : 0;
}
int CLI_ScanOverlapPrim(LONG prim, unsigned short layerModes, LONG** out) {
  if (out) *out = nullptr;
  return CurFile ? int(CurFile->ScanOverlapPrim(prim, layerModes, out)) : 0;
}

const char CLI_ObjectNameAttr[] = "TKMD:オブジェクト名";

LONG CLI_ScanObjectType(int mode, char* type) {
  if (!CurFile || !type) return 0;
  const int16_t id = CurFile->GetObjectTypeId(type);
  // Type id 0 has two meanings: the name is unknown here, but ScanObjectType takes it as no
  // restriction on the type, as CLI_ScanObjectName uses it. Passing it on would turn an unknown
  // type into a scan of all objects.
  return id != 0 ? CurFile->ScanObjectType(mode, id, nullptr, nullptr) : 0;
}
LONG CLI_ScanObjectName(int mode, char* name) {
  if (!CurFile || !name) return 0;
  return CurFile->ScanObjectType(mode, 0, CLI_ObjectNameAttr, name);
}
LONG CLI_ScanObjectAtt(int mode, char* type, char* attribute, char* value) {
  if (!CurFile || !attribute || !value) return 0;
  int16_t id = 0;
  if (type) {
    id = CurFile->GetObjectTypeId(type);
    if (id == 0) return 0;
  }
  return CurFile->ScanObjectType(mode, id, attribute, value);
}
LONG CLI_GetObjectNext() { return CurFile ? CurFile->GetObjectNext() : 0; }
