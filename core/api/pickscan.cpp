// The interface's pick mode and point pick, and the point scans with their
// answer for several equally near elements (a marker, message 1190, -1).
#include "core/api/pickscan.h"

#include "core/shell/shellcontrol.h"

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/display/pick.h"

void (*CLI_MessageLine)(int number) = nullptr;

void CLI_PickMode(LONG mode, double distance, int count) {
  // No mask is a free point; a free point keeps only the grid beside it.
  if (mode == 0) mode = PICK_FREE;
  if (mode & PICK_FREE) mode &= LONG(PICK_FREE | PICK_GRID);
  PickSettings.mode = mode;
  // The pick buttons and the grid item of the menu show the mask.
  for (int id = 1322; id <= 1329; ++id) ShellControl.CheckCommand(id, (mode >> (id - 1321)) & 1);
  ShellControl.CheckCommand(1328, (mode & PICK_GRID) ? 1 : 0);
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
  if (!CurWindow || !x || !y) return 0;
  return CurWindow->PickPoint(PickSettings.mode, x, y, PickSettings.divide, PickSettings.offset, 0);
}

namespace {

// Shows an element as a marker of the project.
void MarkElement(CAD_FileData& f, char kind, const double* v) {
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
    f.ClearMarkers();
    MarkElement(f, kind, v);
    if (CurWindow) CurWindow->ShowMarkers();
    if (CLI_MessageLine) CLI_MessageLine(CLI_MSG_SEVERAL_CANDIDATES);
    return -1;
  }
  if (hits == 1) {
    if (CurWindow) CurWindow->InitMarker();
    f.ClearMarkers();
    return kind ? kind : 1;
  }
  return 0;
}

}  // namespace

LONG CLI_ScanElementPoint(double x, double y, LONG* prim, LONG* element, char* kind, double* values, LONG mask) {
  CAD_FileData* f = CurFile;
  if (!f) return -1;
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
  return hits;
}

void CLI_CancelScanElement() {
  if (CurFile) CurFile->CancelScanElement();
}

char CLI_ScanSingleElementPoint(double x, double y, LONG* prim, LONG* element, double* values, LONG mask) {
  CAD_FileData* f = CurFile;
  if (!f) return 0;
  double v[7] = {0, 0, 0, 0, 0, 0, 0};
  const char kind = f->ScanSingleElementPoint(x, y, prim, element, v, mask);
  if (values)
    for (int i = 0; i < 7; ++i) values[i] = v[i];
  return kind;
}

int CLI_ScanOverlapPrim(LONG prim, unsigned short mask, LONG** ids) {
  if (ids) *ids = nullptr;
  if (!CurFile) return 0;
  return int(CurFile->ScanOverlapPrim(prim, mask, ids));
}
