/*
 * Records temporary shapes in the current project's rubber-band or marker list, and clears or
 * shows the markers. Single shapes go straight to CurFile through functions that a macro generates
 * in pairs, one for each list. Larger things are broken down: a group into objects and prims, an
 * object into prims, a prim into the elements of its data walk, and Element picks the CurFile call
 * for each kind. These walks use CurFile's own cursors, so they change its current prim and
 * object. The marker calls at the end also need CurWindow and a view, and the text rubber mode is
 * a global value copied to the open projects.
 */
#include "core/api/rubber.h"

#include "core/api/hooks.h"
#include "core/api/primdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/api/state.h"

namespace {

// The list argument of the CurFile shape calls; the values must keep to the numbering used there.
constexpr int kRubbers = 0;
constexpr int kMarkers = 1;

// A negative sweep runs the arc from its end.
void Ordered(double sweep, double* start, double* end) {
  // ArcRubber receives no sweep, so the direction has to lie in the order of the angles. Start 2,
  // end 1 and sweep -1 become start 1 and end 2, the same arc run the other way; a sweep of 0 or
  // more changes nothing.
  if (sweep < 0) {
    double t = *start;
    *start = *end;
    *end = t;
  }
}

// One walked element into a list, its points shifted by (dx, dy); -1 for
// the end kind.
int Element(int list, char kind, const double* v, double dx, double dy) {
  CAD_FileData* f = CurFile;
  // Tested before the project and the values, so the end kind answers -1 even without a project. A
  // null v or an unknown kind records nothing and answers 0.
  if (kind == PRIMDATA_END) return -1;
  if (!f || !v) return 0;
  switch (kind) {
    case PRIMDATA_LINE:
    case PRIMDATA_WLINE:
    // The three kinds share one layout, two points in v[0] to v[3]; of a PRIMDATA_SUNPO element
    // nothing but this line is recorded.
    case PRIMDATA_SUNPO: f->LineRubber2(v[0] + dx, v[1] + dy, v[2] + dx, v[3] + dy, list, 1.0); break;
    case PRIMDATA_CIRCLE: f->CircleRubber(v[0] + dx, v[1] + dy, v[2], list, 1.0); break;
    case PRIMDATA_ARC: {
      double s = v[3], e = v[4];
      Ordered(v[5], &s, &e);
      f->ArcRubber(v[0] + dx, v[1] + dy, v[2], s, e, list, 1.0);
      break;
    }
    // A walked text gives its frame: v carries position, rotation, size and alignment, not the
    // characters.
    case PRIMDATA_TEXT: f->TextFrameRubber(v[0] + dx, v[1] + dy, v[2], v[3], v[4], v[5], list, 1.0); break;
    case PRIMDATA_POINT: f->PointRubber(v[0] + dx, v[1] + dy, list, 1.0); break;
    // v[2] and v[3] are an axis vector, not a point. Shifting an axis of (10, 0) by (5, 5) would
    // make it (15, 5) and so change the ellipse's size and direction.
    case PRIMDATA_ELLIPSE: f->EllipseRubber(v[0] + dx, v[1] + dy, v[2], v[3], v[4], list, 1.0); break;
    // The signed sweep in v[5] is handed on as it is, so the angles need no reordering as they do
    // for a circular arc.
    case PRIMDATA_ELLARC: f->EllipseArcRubber(v[0] + dx, v[1] + dy, v[2], v[3], v[4], v[5], v[6], list, 1.0); break;
    // A spline arrives as separate start, point and end elements, so they must enter the list in
    // the order of the walk.
    case PRIMDATA_SPLINE_END: f->SplineEndRubber(v[0] + dx, v[1] + dy, list, 1.0); break;
    case PRIMDATA_SPLINE_START: f->SplineStartRubber(v[0] + dx, v[1] + dy, list, 1.0); break;
    case PRIMDATA_SPLINE_POINT: f->SplinePointRubber(v[0] + dx, v[1] + dy, list, 1.0); break;
    // The second pair is a point on the ray, not a direction, so it moves with the first; shifting
    // one alone would turn the ray.
    case PRIMDATA_RAY: f->RayRubber(v[0] + dx, v[1] + dy, v[2] + dx, v[3] + dy, list, 1.0); break;
    default: break;
  }
  return 0;
}

int OfPrim(int list, LONG prim, double dx, double dy) {
  CAD_FileData* f = CurFile;
  // The prim must become current before its walk starts; a failure of either step records nothing.
  if (!f || f->SetCurPrim(prim) < 0 || f->StartPrimData(prim) < 0) return -1;
  double v[10];
  int n = 0;
  // The walk ends when GetPrimData gives 0. A prim without elements leaves n at 0 and answers -1.
  for (char kind; (kind = f->GetPrimData(v)) != 0; ++n) Element(list, kind, v, dx, dy);
  return n > 0 ? 0 : -1;
}

int OfObject(int list, LONG object, double dx, double dy) {
  CAD_FileData* f = CurFile;
  if (!f || f->SetCurObject(object) < 0 || f->StartObjectPrim(object) < 0) return -1;
  // The prims are collected before any is drawn, because OfPrim changes the current prim and
  // starts a data walk on the same project, which must not happen in the middle of the object's
  // prim walk.
  std::vector<LONG> prims;
  for (LONG p; (p = f->GetObjectPrim()) >= 0;) prims.push_back(p);
  int result = -1;
  for (LONG p : prims) result = OfPrim(list, p, dx, dy);
  return result;
}

int OfGroup(int list, LONG group, double dx, double dy) {
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  int result = -1;
  std::vector<LONG> items;
  // A group's objects come first, then its prims. If one of the two walks cannot start, its list
  // stays empty and the other is still drawn.
  if (f->StartGroupObject(group) >= 0)
    for (LONG o; (o = f->GetGroupObject()) >= 0;) items.push_back(o);
  for (LONG o : items) result = OfObject(list, o, dx, dy);
  // The vector is used again for prims; object ids left in it would be drawn as prim ids.
  items.clear();
  if (f->StartGroupPrim(group) >= 0)
    for (LONG p; (p = f->GetGroupPrim()) >= 0;) items.push_back(p);
  for (LONG p : items) result = OfPrim(list, p, dx, dy);
  return result;
}

}  // namespace

// The do/while(0) makes the macro a single statement, and without a current project the call is
// dropped along with its arguments, which are then not evaluated.
#define ON_FILE(call)           \
  do {                          \
    if (CurFile) CurFile->call; \
  } while (0)
// The name list in a call is not a macro parameter: it resolves to the constant inside each
// generated function, so one call text serves both lists. Commas in params and call do no harm, as
// both stand in parentheses.
#define CLI_RUBBER_PAIR(rubber, marker, params, call) \
  void rubber params {                                \
    constexpr int list = kRubbers;                    \
    ON_FILE(call);                                    \
  }                                                   \
  void marker params {                                \
    constexpr int list = kMarkers;                    \
    ON_FILE(call);                                    \
  }

// CLI_MoveRubber(3, 4, 1.0) becomes CurFile->MoveRubber(3, 4, 0, 1.0), and CLI_MoveMarker passes 1
// as the list. Several names below are overloaded, so a parameter list must match its declaration
// in the header exactly; a different one would define another overload and leave the declared
// function without a body.
CLI_RUBBER_PAIR(CLI_MoveRubber, CLI_MoveMarker, (double x, double y, double scale), MoveRubber(x, y, list, scale))
CLI_RUBBER_PAIR(CLI_LineRubber, CLI_LineMarker, (double x, double y, double scale), LineRubber(x, y, list, scale))
CLI_RUBBER_PAIR(CLI_LineRubber, CLI_LineMarker, (double x1, double y1, double x2, double y2, double scale),
                LineRubber2(x1, y1, x2, y2, list, scale))
CLI_RUBBER_PAIR(CLI_RectRubber, CLI_RectMarker, (double x1, double y1, double x2, double y2, double scale),
                RectRubber(x1, y1, x2, y2, list, scale))
CLI_RUBBER_PAIR(CLI_DotRubber, CLI_DotMarker, (double x, double y, double scale), DotRubber(x, y, list, scale))
CLI_RUBBER_PAIR(CLI_PointRubber, CLI_PointMarker, (double x, double y, double scale), PointRubber(x, y, list, scale))
CLI_RUBBER_PAIR(CLI_CircleRubber, CLI_CircleMarker, (double x, double y, double r, double scale),
                CircleRubber(x, y, r, list, scale))
CLI_RUBBER_PAIR(CLI_ArcRubber, CLI_ArcMarker,
                (double x, double y, double r, double start, double end, double sweep, double scale),
                ArcRubber(x, y, r, sweep < 0 ? end : start, sweep < 0 ? start : end, list, scale))
CLI_RUBBER_PAIR(CLI_FanRubber, CLI_FanMarker,
                (double x, double y, double r, double start, double end, double sweep, double scale),
                FanRubber(x, y, r, sweep < 0 ? end : start, sweep < 0 ? start : end, list, scale))
CLI_RUBBER_PAIR(CLI_TextRubber, CLI_TextMarker,
                (double x, double y, double rotation, double width, double height, double align, double scale),
                TextFrameRubber(x, y, rotation, width, height, align, list, scale))
CLI_RUBBER_PAIR(CLI_TextRubber, CLI_TextMarker,
                (double x, double y, double rotation, char* text, unsigned short align, short font, double scale),
                TextRubber(x, y, rotation, text, static_cast<short>(align), font, list, scale))
CLI_RUBBER_PAIR(CLI_SunpoRubber, CLI_SunpoMarker,
                (double x1, double y1, double x2, double y2, double tx, double ty, double rotation, char* text,
                 unsigned short align, short font, double scale),
                SunpoRubber(x1, y1, x2, y2, tx, ty, rotation, text, static_cast<short>(align), font, list, scale))
CLI_RUBBER_PAIR(CLI_RayRubber, CLI_RayMarker, (double x1, double y1, double x2, double y2, double scale),
                RayRubber(x1, y1, x2, y2, list, scale))
CLI_RUBBER_PAIR(CLI_EllipseRubber, CLI_EllipseMarker,
                (double x, double y, double vx, double vy, double eccentricity, double scale),
                EllipseRubber(x, y, vx, vy, eccentricity, list, scale))
CLI_RUBBER_PAIR(CLI_EllipseArcRubber, CLI_EllipseArcMarker,
                (double x, double y, double vx, double vy, double start, double sweep, double eccentricity,
                 double scale),
                EllipseArcRubber(x, y, vx, vy, start, sweep, eccentricity, list, scale))
CLI_RUBBER_PAIR(CLI_SplineStartRubber, CLI_SplineStartMarker, (double x, double y, double scale),
                SplineStartRubber(x, y, list, scale))
CLI_RUBBER_PAIR(CLI_SplinePointRubber, CLI_SplinePointMarker, (double x, double y, double scale),
                SplinePointRubber(x, y, list, scale))
CLI_RUBBER_PAIR(CLI_SplineEndRubber, CLI_SplineEndMarker, (double x, double y, double scale),
                SplineEndRubber(x, y, list, scale))
CLI_RUBBER_PAIR(CLI_SplineRubber, CLI_SplineMarker, (LONG n, double* x, double* y, double scale),
                SplineRubber(static_cast<int>(n), x, y, list, scale))
#undef CLI_RUBBER_PAIR

void CLI_DotLineRubber(double x1, double y1, double x2, double y2, double scale) {
  // Has no marker twin, so it is written out by hand and names its list directly.
  ON_FILE(DotLineRubber(x1, y1, x2, y2, kRubbers, scale));
}
#undef ON_FILE

int CLI_PrimRubber(char kind, double* values) { return Element(kRubbers, kind, values, 0, 0); }
int CLI_PrimMarker(char kind, double* values) { return Element(kMarkers, kind, values, 0, 0); }
// Markers are recorded at the prim's own place, hence the shift of 0; the rubber calls below take
// a shift from the caller.
int CLI_MarkerPrim(LONG prim) { return OfPrim(kMarkers, prim, 0, 0); }
int CLI_MarkerObject(LONG object) { return OfObject(kMarkers, object, 0, 0); }
int CLI_MarkerGroup(LONG group) { return OfGroup(kMarkers, group, 0, 0); }
int CLI_RubberPrim(LONG prim, double dx, double dy) { return OfPrim(kRubbers, prim, dx, dy); }
int CLI_RubberObject(LONG object, double dx, double dy) { return OfObject(kRubbers, object, dx, dy); }
int CLI_RubberGroup(LONG group, double dx, double dy) { return OfGroup(kRubbers, group, dx, dy); }

void CLI_InitMarker() {
  // Checked before anything changes: without a view the markers could not be erased, so the list
  // is left whole too.
  if (!CurFile || !CurWindow || !APP_GetView()) return;
  // Erased in each view that shows them, its device bound: a command's step
  // back may come outside the view's event, where the current device draws
  // on no screen, and a list cleared under markers still shown leaves them
  // there with nothing left to draw them off.
  API_MarkersOff();
  CurWindow->InitMarker();
  CurFile->ClearMarkers();
  CurFile->ClearScanListFromMark();
}

void CLI_IndicateMarker() {
  // The list itself is not changed here. Without the hook, the markers are shown in the current
  // window alone.
  if (!CurWindow || !APP_GetView()) return;
  // In each view showing the drawing layer, its device bound: also where no
  // event of the view follows to show them.
  if (API_Hooks().markersOn)
    API_Hooks().markersOn();
  else
    CurWindow->ShowMarkers();
}

int CLI_TextRubberMode() { return static_cast<int>(CAD_SystemTextRubberMode); }

int CLI_TextRubberMode(int mode) {
  // Set even when no project is open, so the value is kept although the answer is then -1.
  CAD_SystemTextRubberMode = mode;
  LONG n = FileWindowList.CountFile();
  for (LONG i = 0; i < n; ++i) {
    // The list is walked by position and each position turned into a file id first, as FindFile
    // looks up by id. An id without a project is skipped.
    CAD_FileData* f = FileWindowList.FindFile(FileWindowList.GetFileId(i));
    if (f) f->SetTextRubberMode(mode);
  }
  return n > 0 ? 0 : -1;
}
