// The interface's grid calls, over the current window's grid.
#include "core/api/grid.h"

#include <cmath>

#include "core/api/hooks.h"
#include "core/api/frame.h"
#include "core/api/windows.h"

#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/database/quietproject.h"
#include "platform/base/sjis.h"
#include "core/database/hooks.h"
#include "core/database/windowdata.h"

namespace {

// Every grid and marker call works on the drawing view's window (the first
// window without a view): made current first, -1 when there is none.
bool ViewWindow() {
  // The switch outlasts the call: the project and window that were current before are not
  // restored. The result can be ignored because CurWindow is tested next.
  CLI_SetCurProject(0);
  return CurWindow != nullptr;
}

// The first entry of a marker list at the point. A query finds cleared
// entries too (it reports their kind 0); a clear takes only live ones, so
// clearing twice at a point clears a second marker there or says there is
// none, never "cleared" for nothing.
template <class Get>
int MarkerAt(double x, double y, LONG count, bool liveOnly, Get get) {
  // The lowest index wins when several markers lie at the point.
  for (LONG i = 0; i < count; ++i) {
    double mx = 0, my = 0;
    char kind = 0;
    // The tolerance holds for each axis by itself: a query at (10, 5) finds a marker at (10.0005,
    // 5) but not one at (10.002, 5). Entries that cannot be read are skipped.
    if (get(static_cast<int>(i), &kind, &mx, &my) == 0 && std::fabs(mx - x) <= 0.001 &&
        std::fabs(my - y) <= 0.001 && (!liveOnly || kind != 0))
      return static_cast<int>(i);
  }
  return -1;
}

// The first grid or temporary marker of the current window at the point.
int GridMarkerAt(double x, double y, bool liveOnly) {
  // Only kind and position matter for the search, so the other outputs are passed as null.
  return MarkerAt(x, y, CurWindow->CountGridMarker(), liveOnly, [](int i, char* kind, double* px, double* py) {
    return CurWindow->GetGridMarker(i, kind, px, py, nullptr, nullptr, nullptr, nullptr);
  });
}
int TempMarkerAt(double x, double y, bool liveOnly) {
  return MarkerAt(x, y, CurWindow->CountTempMarker(), liveOnly, [](int i, char* kind, double* px, double* py) {
    return CurWindow->GetTempMarker(i, kind, px, py, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}


}  // namespace

int CLI_GetGrid(char* mode, double* px, double* py, double* ox, double* oy) {
  if (!ViewWindow()) return -1;
  if (mode) *mode = CurWindow->GetGrid();
  double x = 0, y = 0;
  CurWindow->GetGridPitch(&x, &y);
  if (px) *px = x;
  if (py) *py = y;
  // The two locals are used again for the origin, so the pitch must have been handed out before
  // this line.
  CurWindow->GetGridOrigin(&x, &y);
  if (ox) *ox = x;
  if (oy) *oy = y;
  return 0;
}

// The five-argument form sets the window's main grid; the longer form below adds a separate area
// and answers with its index.
int CLI_SetGrid(char mode, double px, double py, double ox, double oy) {
  if (!ViewWindow()) return -1;
  CurWindow->SetGrid(mode);
  CurWindow->SetGridPitch(px, py);
  CurWindow->SetGridOrigin(ox, oy);
  CAD_RedrawProject();
  return 0;
}

// ----- Grid areas -----

int CLI_SetGrid(char kind, double dx, double dy, double x1, double y1, double x2, double y2, int pick) {
  if (!ViewWindow()) return -1;
  // Zeroed first, so a field not assigned below has a defined value. The corners are stored in the
  // order given, without sorting.
  CAD_LocalGridRec r{};
  r.Kind = kind;
  r.Pick = static_cast<char>(pick);
  r.Pitch.X = dx, r.Pitch.Y = dy;
  r.First.X = x1, r.First.Y = y1;
  r.Second.X = x2, r.Second.Y = y2;
  const LONG index = CurWindow->AddLocalGrid(r);
  // A negative index means that nothing was added; it goes back to the caller and the repaint is
  // spared.
  if (index >= 0) CLI_RedrawWindow();
  return static_cast<int>(index);
}

int CLI_GetGrid(int index, char* kind, double* dx, double* dy, double* x1, double* y1, double* x2, double* y2,
                int* pick) {
  if (!ViewWindow()) return -1;
  CAD_LocalGridRec r;
  // The record is read before any output is written, so a failed call leaves the caller's
  // variables as they were.
  if (CurWindow->GetLocalGrid(index, &r) != 0) return -1;
  if (kind) *kind = r.Kind;
  if (dx) *dx = r.Pitch.X;
  if (dy) *dy = r.Pitch.Y;
  if (x1) *x1 = r.First.X;
  if (y1) *y1 = r.First.Y;
  if (x2) *x2 = r.Second.X;
  if (y2) *y2 = r.Second.Y;
  if (pick) *pick = r.Pick;
  return 0;
}

int CLI_ClearGrid(int index) {
  // The order matters: CurWindow may be null until ViewWindow has answered true.
  if (!ViewWindow() || CurWindow->ClearLocalGrid(index) != 0) return -1;
  CLI_RedrawWindow();
  return 0;
}

void CLI_ClearGrid() {
  if (!ViewWindow()) return;
  CurWindow->ClearAllLocalGrids();
  CLI_RedrawWindow();
}

int CLI_SetGridPick(int, int) { return -1; }
int CLI_SetGridMarkerPick(int, int) { return -1; }

// One switch for both paints: the drawing view's (non-zero) and the window's own (0).
int CLI_SetGridDispMode(int mode) {
  // The previous mode is returned so that a caller can put it back. The switch is global, needs no
  // window and causes no repaint here, so a change shows at the next paint.
  const int previous = static_cast<int>(DisplaySwitches.m_gridDispMode);
  DisplaySwitches.m_gridDispMode = mode;
  return previous;
}
int CLI_GetGridDispMode() { return static_cast<int>(DisplaySwitches.m_gridDispMode); }

// ----- Grid markers -----

int CLI_SetGridMarker(char kind, double x, double y, double size, int pick) {
  if (!ViewWindow()) return -1;
  const LONG index = CurWindow->AddGridMarker(kind, x, y, size, static_cast<char>(pick));
  if (index >= 0) CLI_RedrawWindow();
  return static_cast<int>(index);
}

int CLI_SetGridMarker(char kind, double x, double y, double size, char* text, unsigned placement) {
  if (!ViewWindow()) return -1;
  // This form takes no pick value; its last argument is the placement of the text.
  const LONG index = CurWindow->SetGridMarker(kind, x, y, size, text, static_cast<LONG>(placement));
  if (index >= 0) CLI_RedrawWindow();
  return static_cast<int>(index);
}

int CLI_SetGridMarker(char kind, double x, double y, double size, char* text) {
  return CLI_SetGridMarker(kind, x, y, size, text, CAD_MARKER_TEXT_ALIGN);
}

int CLI_GetGridMarker(int index, char* kind, double* x, double* y, double* size, char* text, int* pick,
                      unsigned* placement) {
  if (!ViewWindow()) return -1;
  // The window's getter writes LONG values, so pick and placement pass through locals before they
  // are converted to the caller's types.
  LONG p = 0, style = 0;
  if (CurWindow->GetGridMarker(index, kind, x, y, size, text, &p, &style) != 0) return -1;
  if (pick) *pick = static_cast<int>(p);
  if (placement) *placement = static_cast<unsigned>(style);
  return 0;
}

int CLI_GetGridMarker(int index, char* kind, double* x, double* y, double* size, char* text, int* pick) {
  return CLI_GetGridMarker(index, kind, x, y, size, text, pick, nullptr);
}

// Gives the index of the marker found. The position in mx and my is the marker's own and can
// differ from the queried one by up to 0.001 on each axis.
int CLI_GetGridMarker(double x, double y, char* kind, double* mx, double* my, double* size, char* text, int* pick) {
  if (!ViewWindow()) return -1;
  const int index = GridMarkerAt(x, y, false);
  if (index < 0 || CLI_GetGridMarker(index, kind, mx, my, size, text, pick) != 0) return -1;
  return index;
}

int CLI_ClearGridMarker(int index) {
  if (!ViewWindow() || CurWindow->ClearGridMarker(index) != 0) return -1;
  CLI_RedrawWindow();
  return 0;
}

int CLI_ClearGridMarker(double x, double y) {
  // Needed here although the index form repeats it, because GridMarkerAt reads CurWindow.
  if (!ViewWindow()) return -1;
  const int index = GridMarkerAt(x, y, true);
  return index < 0 ? -1 : CLI_ClearGridMarker(index);
}

void CLI_ClearGridMarker() {
  if (!ViewWindow()) return;
  CurWindow->ClearAllGridMarkers();
  CLI_RedrawWindow();
}

// ----- Temporary markers -----

namespace {

// A temporary marker needs the view of the current window; the new one is
// drawn into it at once, the window's full paints draw it with the others.
bool HasView() { return CurWindow && API_FindView(CurWindow->GetWindowId()); }
// Paints just the new marker and not the whole window; a negative index is passed on without
// painting.
int DrawNewTempMarker(LONG index) {
  if (index >= 0) API_PaintTempMarker(index);
  return static_cast<int>(index);
}

}  // namespace

int CLI_SetTempMarker(char kind, double x, double y, double size, short colour) {
  // ViewWindow has to come first, since it decides which window's view HasView looks for.
  if (!ViewWindow() || !HasView()) return -1;
  return DrawNewTempMarker(CurWindow->AddTempMarker(kind, x, y, size, colour));
}

int CLI_SetTempMarker(char kind, double x, double y, double size, char* text, unsigned placement, double angle,
                      short colour) {
  if (!ViewWindow() || !HasView()) return -1;
  return DrawNewTempMarker(
      CurWindow->AddTempTextMarker(kind, x, y, size, text, static_cast<LONG>(placement), angle, colour));
}

int CLI_GetTempMarker(int index, char* kind, double* x, double* y, double* size, char* text, unsigned* placement,
                      double* angle, short* colour) {
  if (!ViewWindow()) return -1;
  LONG style = 0;
  // Placement is the one output that needs a conversion; the others are filled directly by the
  // window.
  if (CurWindow->GetTempMarker(index, kind, x, y, size, text, &style, angle, colour) != 0) return -1;
  if (placement) *placement = static_cast<unsigned>(style);
  return 0;
}

int CLI_GetTempMarker(double x, double y, char* kind, double* mx, double* my, double* size, char* text,
                      unsigned* placement, double* angle, short* colour) {
  if (!ViewWindow()) return -1;
  // Cleared entries count here, so an answer with kind 0 is possible; the clearing form below
  // looks for live ones only.
  const int index = TempMarkerAt(x, y, false);
  if (index < 0 || CLI_GetTempMarker(index, kind, mx, my, size, text, placement, angle, colour) != 0) return -1;
  return index;
}

int CLI_ClearTempMarker(int index) {
  if (!ViewWindow() || CurWindow->ClearTempMarker(index) != 0) return -1;
  // Adding can paint over what is there, but taking a marker away needs the window drawn again
  // without it.
  CLI_RedrawWindow();
  return 0;
}

int CLI_ClearTempMarker(double x, double y) {
  if (!ViewWindow()) return -1;
  // Only the first live marker at the point is cleared; others at the same place need further
  // calls.
  const int index = TempMarkerAt(x, y, true);
  return index < 0 ? -1 : CLI_ClearTempMarker(index);
}

void CLI_ClearTempMarker() {
  if (!ViewWindow()) return;
  CurWindow->ClearAllTempMarkers();
  CLI_RedrawWindow();
}

// ----- Papers and print settings -----

namespace {

// One buffer serves all calls of CLI_GetPaperName, so a caller that wants to keep a name must copy
// it before the next call.
char g_paperName[8];
// The print-information font and texts, read by the printing routine.
char g_infoFace[80];
int g_infoSize = 0;
unsigned long g_infoColour = 0;
// Each text holds up to 128 bytes and its NUL.
char g_infoText[4][129];
int g_printingMessage = 1;

}  // namespace

char* CLI_GetPaperName(short paper, int full) {
  // The position in this list is the paper number, so its order must agree with CAD_PaperNames and
  // CAD_PaperSizes: paper 8 with full 0 gives "A4".
  static const char* const kShort[12] = {"A0", "B0", "A1", "B1", "A2", "B2", "A3", "B3", "A4", "B4", "A5", "B5"};
  g_paperName[0] = '\0';
  // A number outside 0 to 11 leaves the name empty. Long names are cut to the 7 bytes that the
  // buffer holds besides the NUL.
  if (paper >= 0 && paper < 12) sjis::CopyBounded(g_paperName, sizeof g_paperName, (full ? CAD_PaperNames : kShort)[paper]);
  return g_paperName;
}

int CLI_GetPaperSize(short paper, int orientation, double* width, double* length) {
  // Cleared before the checks, so a refused paper or orientation gives 0 for both sizes along with
  // the result 0.
  if (width) *width = 0;
  if (length) *length = 0;
  if (paper < 0 || paper > 11 || (orientation != 1 && orientation != 2)) return 0;
  const double shortSide = CAD_PaperSizes[paper][0], longSide = CAD_PaperSizes[paper][1];
  // Orientation 1 is upright and 2 lies on its side: a row of 210 and 297 gives 210 wide and 297
  // long for 1, and 297 wide and 210 long for 2.
  if (width) *width = orientation == 1 ? shortSide : longSide;
  if (length) *length = orientation == 1 ? longSide : shortSide;
  return 1;
}

void CLI_SetPrintInfoFont(char* face, int size, unsigned long colour) {
  // The face is copied, so the caller's text need not outlive the call; null is stored as an empty
  // name.
  sjis::CopyBounded(g_infoFace, sizeof g_infoFace, face ? face : "");
  g_infoSize = size;
  g_infoColour = colour;
}

void CLI_SetPrintInfo(char* t1, char* t2, char* t3, char* t4) {
  char* texts[4] = {t1, t2, t3, t4};
  // All four texts are replaced on each call, a null one by an empty text, so nothing of an
  // earlier call remains.
  for (int i = 0; i < 4; ++i) sjis::CopyBounded(g_infoText[i], sizeof g_infoText[i], texts[i] ? texts[i] : "");
}

void CLI_SetPrintingMessage(int on) { g_printingMessage = on; }
int API_GetPrintingMessage() { return g_printingMessage; }
void API_GetPrintInfoFont(const char** face, int* size, unsigned long* colour) {
  // Points into the stored face, so a later CLI_SetPrintInfoFont changes what the reader sees.
  if (face) *face = g_infoFace;
  if (size) *size = g_infoSize;
  if (colour) *colour = g_infoColour;
}
// An index outside 0 to 3 gives an empty text and never null, so the result can be used without a
// test.
const char* API_GetPrintInfo(int i) { return i >= 0 && i < 4 ? g_infoText[i] : ""; }
