/*
 * Carries out window, view, display and painting calls by working on the process-wide CurWindow,
 * CurFile, CustmData and FileWindowList. Some calls run a numbered view command through
 * API_ExecCommand; others change the window record directly and then invalidate the view, which
 * leaves the painting to a later paint message. The direct zoom and centring calls first make the
 * drawing view's window current, while many others take CurWindow as they find it. Where a call
 * visits several windows it moves CurWindow along, because the window and paint code works on the
 * current one. Handles are looked up from window ids on each call and are not kept.
 */
#include "core/api/windows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/state.h"
#include "core/classlib/gdi.h"
#include "core/database/cmdlog.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/display/keptpicture.h"
#include "platform/user/window.h"

namespace {

// Held as a fraction above 0 and up to 1, while CLI_CommandArea speaks in percent: 0.1 here is
// reported as 10.
double g_commandArea = 0.1;
int g_singleDocument = 0;
int g_maximize = 0;

// The view commands of the scroll codes 1 to 13.
constexpr int kScrollCommands[13] = {1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1211, 1213, 1215};

void Run(int id) { API_ExecCommand(id); }

// The drawing view's window made current (with its project when asked);
// false when there is none.
bool DrawingViewWindowCurrent(bool withProject) {
  // The active view's window comes first. Without a view, or when the view has no id, the first
  // window of the list stands in, so the direct calls can work on a window that is not on screen.
  LONG id = APP_GetView() ? API_ViewWindowId() : 0;
  if (id == 0) id = FileWindowList.CountWindow() > 0 ? FileWindowList.GetWindowId(0) : 0;
  // SetCurWindow answers 0 on success. The switch is not undone, so after a call that got this far
  // the window stays current.
  if (id < 1 || FileWindowList.SetCurWindow(id) != 0 || !CurWindow) return false;
  // The window may belong to another project than the current one, so the project has to follow
  // the window before project data is used with it.
  if (withProject) FileWindowList.SetCurFile(CurWindow->GetFileId());
  return true;
}

void InvalidateDrawingView() {
  // The hook pointer may be unset, and then nothing is invalidated. A null rectangle stands for
  // the whole view.
  if (CAD_InvalidateViewRect) CAD_InvalidateViewRect(nullptr, TRUE);
}

// The view of a window id, 0 standing for the drawing view's.
CTkmdView* ViewOf(LONG windowId) {
  // Zero answers null when there is no drawing view, and negative ids answer null as well, so each
  // caller has to test the result.
  if (windowId == 0) return APP_GetView();
  return windowId > 0 ? API_FindView(windowId) : nullptr;
}

HWND FrameOf(LONG windowId) {
  CTkmdView* view = ViewOf(windowId);
  if (!view || !API_ViewHwnd(view)) return nullptr;
  // The frame is the parent of the view's window. A view without a parent is its own frame, so
  // moving and measuring still work on it.
  HWND parent = GetParent(API_ViewHwnd(view));
  return parent ? parent : API_ViewHwnd(view);
}

// The point turned by the window's drawing angle, as centring takes it.
void TurnByDrawAngle(double* x, double* y) {
  // The angle is in radians, and one of 1e-5 or less either way counts as no turn. The rotation
  // reads the copies px and py because x is overwritten before y is worked out. A quarter turn
  // takes (1, 0) to (0, 1). CurWindow must be set.
  double a = CurWindow->GetDrawAngle();
  if (std::fabs(a) <= 1e-5) return;
  double c = std::cos(a), s = std::sin(a), px = *x, py = *y;
  *x = px * c - py * s;
  *y = px * s + py * c;
}

// Has to run before the zoom or the offsets are changed; called later, it would store the new view
// as the previous one.
void KeepPreviousView(CAD_WindowData* w) {
  w->m_prevZoom = w->m_zoom;
  w->m_prevOffsetX = w->m_offsetX;
  w->m_prevOffsetY = w->m_offsetY;
}

// Offsets that put a drawing point in the middle of the window.
void CentreOn(CAD_WindowData* w, double x, double y) {
  const CAD_LayerRec& l = w->DrawLayer();
  // A scale of 0 is taken as 1 to avoid dividing by zero. With scale 50 and origin (12, -7), the
  // point (100, 50) gives the offsets -100 / 50 - 12 = -14 and -50 / 50 + 7 = 6.
  double k = l.Scale != 0.0 ? l.Scale : 1.0;
  w->m_offsetX = -x / k - l.OriginX;
  w->m_offsetY = -y / k - l.OriginY;
  w->SetViewState(0);
}

// The setter comes in as a member pointer, so the five colour calls share one path. The id goes
// through unsigned char first: where char is signed, id 200 would otherwise arrive as -56.
void ApplyColor(void (CAD_CustmData::*set)(int16_t), char id) {
  (CustmData.*set)(static_cast<int16_t>(static_cast<unsigned char>(id)));
  // The windows take over the new colour before the redraw is asked for, and the redraw is skipped
  // when no view exists.
  CustmData.ApplyToWindows();
  if (APP_GetView()) CLI_RedrawProject();
}

// Makes each window of the project current in turn and paints its view at once. A window without a
// view is passed over. The last window visited stays current on return.
void PaintProjectWindows(LONG fileId, bool flush) {
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i) {
    if (FileWindowList.GetWindowFileId(i) != fileId) continue;
    LONG id = FileWindowList.GetWindowId(i);
    if (FileWindowList.SetCurWindow(id) != 0 || !CurWindow) continue;
    if (CTkmdView* view = API_FindView(id)) {
      API_PaintViewChanges(view, flush ? 1 : 0);
    }
  }
  if (CurWindow) CurWindow->ResetCancel();
}

}  // namespace

// ----- View commands -------------------------------------------------------------

void CLI_ScrollLeft() { Run(1201); }
void CLI_ScrollRight() { Run(1202); }
void CLI_ScrollUp() { Run(1203); }
void CLI_ScrollDown() { Run(1204); }
void CLI_ScrollLeftUp() { Run(1205); }
void CLI_ScrollLeftDown() { Run(1206); }
void CLI_ScrollRightUp() { Run(1207); }
void CLI_ScrollRightDown() { Run(1208); }
void CLI_BaseWindow() { Run(1209); }
void CLI_FitWindow() { Run(1210); }
void CLI_ZoomIn() { Run(1211); }
// This overload only starts command 1212, which the scroll codes leave out: code 11 runs 1211 and
// code 12 runs 1213.
void CLI_ZoomWindow() { Run(1212); }
void CLI_ZoomOut() { Run(1213); }
void CLI_ReturnWindow() { Run(1215); }
void CLI_Plus1Window() { Run(1216); }
void CLI_AdustCenter() { Run(1217); }
void CLI_TileWindow() { Run(901); }
void CLI_CascadeWindow() { Run(902); }
void CLI_ScrollWindow(int code) {
  // Codes count from 1 and the table from 0, so code 13 reads entry 12, command 1215. Other codes
  // are ignored, which also keeps the index inside the table.
  if (code >= 1 && code <= 13) Run(kScrollCommands[code - 1]);
}

// ----- Direct view calls -----------------------------------------------------------

namespace {
// Steps 1 and 2 of the rectangle zoom and the centring: the drawing view's
// window and project current, and an input layer of its own (or a cursor
// mode that takes points anyway).
bool PrepareDirectView() {
  if (!DrawingViewWindowCurrent(true)) return false;
  CAD_WindowData* w = CurWindow;
  // When the window's drawing layer is not the one FindDrawLayer answers, only cursor modes 2, 3
  // and 4 may go on. A refusal here comes after the window and project were made current, and they
  // stay so.
  if (w->GetDrawLayerIdx() != w->FindDrawLayer()) {
    int mode = CommandState.CursorMode;
    if (mode != 2 && mode != 3 && mode != 4) return false;
  }
  if (CTkmdView* view = APP_GetView()) {
    // The draw size is brought up to the present client area before the caller changes the view.
    // The rectangle starts at zero, so a view without a window handle gives a size of 0 by 0.
    RECT r{};
    if (API_ViewHwnd(view)) GetClientRect(API_ViewHwnd(view), &r);
    w->SetDrawSize(r.right - r.left, r.bottom - r.top);
  }
  return true;
}
}  // namespace

// The type of the first argument picks the overload. A call such as CLI_ZoomWindow(0, 0, 10.0,
// 10.0) goes to the quick zoom below, which ignores mode 0, so the corners of a rectangle must be
// passed as doubles.
void CLI_ZoomWindow(double x1, double y1, double x2, double y2) {
  if (!PrepareDirectView()) return;
  CurWindow->ZoomRect(x1, y1, x2, y2);
  InvalidateDrawingView();
}

void CLI_CenterWindow(double x, double y) {
  if (!PrepareDirectView()) return;
  // The point is turned first because the offsets are worked out from the turned point, and the
  // old offsets are stored before CentreOn overwrites them. The zoom stays as it is.
  TurnByDrawAngle(&x, &y);
  KeepPreviousView(CurWindow);
  CentreOn(CurWindow, x, y);
  InvalidateDrawingView();
}

// Mode 20 zooms in and mode 21 zooms out, each about the given point, which ends up in the middle
// of the window. Only the window is made current; the current project is left alone.
void CLI_ZoomWindow(int mode, double x, double y, double rate) {
  if (mode != 20 && mode != 21) return;
  if (!DrawingViewWindowCurrent(false)) return;
  CAD_WindowData* w = CurWindow;
  // A rate below 0.001 stands for the present zoom, so passing 0 zooms relative to what is shown.
  // It also keeps zero and negative rates out of the sums below.
  if (rate < 0.001) rate = w->GetZoomRate();
  TurnByDrawAngle(&x, &y);
  KeepPreviousView(w);
  // With a factor of 5, a rate of 2 becomes 10 in mode 20 and 0.4 in mode 21.
  double zoom = mode == 20 ? rate * w->m_windowZoomFactor : rate / w->m_windowZoomFactor;
  // Each direction is checked only against the limit it moves towards.
  if (mode == 20 && zoom > w->m_zoomMax) zoom = w->m_zoomMax;
  // The minimum is kept as a reciprocal: 10 means that the zoom may not fall below 0.1. A value of
  // 0 or less means no lower limit, and the test also guards the division.
  if (mode == 21 && w->m_zoomMin > 0 && zoom < 1.0 / w->m_zoomMin) zoom = 1.0 / w->m_zoomMin;
  w->m_zoom = zoom;
  CentreOn(w, x, y);
  InvalidateDrawingView();
}

void CLI_MemoryWindow(int slot) {
  // The slot is checked before CLI_SetCurWindow runs, so a bad slot leaves the current window
  // unchanged.
  if (slot < 0 || slot > 5 || CLI_SetCurWindow(0) != 0 || !CurWindow) return;
  CurWindow->MemoryWindow(slot);
  CLI_RedrawWindow();
}

void CLI_RestoreWindow(int slot) {
  if (slot < 0 || slot > 5 || CLI_SetCurWindow(0) != 0 || !CurWindow) return;
  CurWindow->RestoreWindow(slot);
  CLI_RedrawWindow();
}

// Works on CurWindow as it stands and asks for no repaint, since only the stored view changes and
// not the one shown. Slots run from 0 to 5.
int CLI_SetMemoryWindow(int slot, double cx, double cy, double zoom) {
  if (!CurWindow || slot < 0 || slot > 5) return -1;
  return CurWindow->SetStoredView(slot, cx, cy, zoom) >= 0 ? 0 : -1;
}

int CLI_GetMemoryWindow(int slot, double* cx, double* cy, double* zoom) {
  // A refusal here leaves the caller's variables untouched.
  if (!CurWindow || slot < 0 || slot > 5) return -1;
  return CurWindow->GetStoredView(slot, cx, cy, zoom) >= 0 ? 0 : -1;
}

void CLI_GetWindowStatus(double* cx, double* cy, double* zoom) {
  // Without a current window nothing is written, and no result tells the caller so; the variables
  // have to be preset if that case matters.
  if (CurWindow) CurWindow->GetStatus(cx, cy, zoom);
}

void CLI_SetWindowStatus(double cx, double cy, double zoom) {
  if (!CurWindow) return;
  CurWindow->SetStatus(cx, cy, zoom);
  CLI_RedrawWindow();
}

void CLI_GetDisplayArea(double* x1, double* y1, double* x2, double* y2) {
  if (CLI_SetCurProject(0) != 0 || !CurWindow) return;
  // The corners of the client area are turned into drawing coordinates: pixel (0, 0) gives the
  // first point, and width and height give the second. The second point is written only when there
  // is a drawing view to measure.
  CurWindow->ScreenToWorld(0, 0, x1, y1);
  if (CTkmdView* view = APP_GetView()) {
    RECT r{};
    if (API_ViewHwnd(view)) GetClientRect(API_ViewHwnd(view), &r);
    CurWindow->ScreenToWorld(r.right - r.left, r.bottom - r.top, x2, y2);
  }
}

int CLI_GetDataArea(double* x1, double* y1, double* x2, double* y2) {
  // The extent depends on the scale and origin of the window's layers, so a project alone is not
  // enough: a current window with a drawing layer is needed too.
  if (!CurWindow || CurWindow->GetDrawLayerIdx() < 0 || !CurFile) return -1;
  return CurFile->GetDataArea(CurWindow->GetLayerScale(CurWindow->GetDrawLayerIdx()), CurWindow->GetWorkLayerOriginX(),
                              CurWindow->GetWorkLayerOriginY(), x1, y1, x2, y2);
}

void CLI_TkmdToScreen(double x, double y, LONG* sx, LONG* sy) {
  if (!CurWindow) return;
  int px = 0, py = 0;
  // The window gives pixels relative to itself, and ClientToScreen then makes them screen
  // positions. Without a frame the window's own pixels are returned.
  CurWindow->WorldToScreen(x, y, &px, &py, 1);
  POINT p = {px, py};
  if (HWND frame = CLI_GetWindow(0)) ClientToScreen(frame, &p);
  if (sx) *sx = p.x;
  if (sy) *sy = p.y;
}

void CLI_ScreenToTkmd(int sx, int sy, double* x, double* y) {
  if (!CurWindow) return;
  POINT p = {sx, sy};
  // The reverse order of CLI_TkmdToScreen: the screen position becomes a window pixel before it is
  // turned into drawing coordinates.
  if (HWND frame = CLI_GetWindow(0)) ScreenToClient(frame, &p);
  CurWindow->ScreenToWorld(p.x, p.y, x, y);
}

// ----- View settings -----------------------------------------------------------------

double CLI_ZoomRate() { return CustmData.GetZoomRate(); }
void CLI_ZoomRate(double rate) {
  // Both ends are allowed. A value outside is dropped and the old rate stays, with no sign to the
  // caller.
  if (rate < 0.0 || rate > 100.0) return;
  CustmData.SetZoomRate(rate);
  // CustmData holds the setting, and this hands it on to the open windows.
  CustmData.ApplyToWindows();
}
double CLI_ScrollRate() { return CustmData.GetScrollRate(); }
void CLI_ScrollRate(double rate) {
  if (rate < 0.0 || rate > 100.0) return;
  CustmData.SetScrollRate(rate);
  CustmData.ApplyToWindows();
}
void CLI_SetZoomMax(double value) { CustmData.SetZoomMax(value); }
void CLI_SetZoomMin(double value) { CustmData.SetZoomMin(value); }
double CLI_GetZoomMax() { return CustmData.GetZoomMax(); }
double CLI_GetZoomMin() { return CustmData.GetZoomMin(); }

int CLI_PickMargin() {
  // The setter gives the same margin to each window in the list, so the first one can answer for
  // them. With no window the answer is 0.
  if (FileWindowList.CountWindow() == 0) return 0;
  CAD_WindowData* w = FileWindowList.FindWindow(FileWindowList.GetWindowId(0));
  return w ? static_cast<int>(w->GetPickPixels()) : 0;
}
void CLI_PickMargin(int pixels) {
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i)
    if (CAD_WindowData* w = FileWindowList.FindWindow(FileWindowList.GetWindowId(i))) w->SetPickPixels(pixels);
}

// Where char is signed, ids above 127 come back negative. Passing such a value to the setter
// restores the id, because ApplyColor reads it as unsigned.
char CLI_BackColor() { return static_cast<char>(CustmData.GetBackColor()); }
void CLI_BackColor(char id) { ApplyColor(&CAD_CustmData::SetBackColor, id); }
// The cursor colour is stored as the draw colour of CustmData, and the reveal colour below as its
// Kenji colour.
char CLI_CursorColor() { return static_cast<char>(CustmData.GetDrawColor()); }
void CLI_CursorColor(char id) { ApplyColor(&CAD_CustmData::SetDrawColor, id); }
char CLI_RevealColor() { return static_cast<char>(CustmData.GetKenjiColor()); }
void CLI_RevealColor(char id) { ApplyColor(&CAD_CustmData::SetKenjiColor, id); }
char CLI_RubberColor() { return static_cast<char>(CustmData.GetRubColor()); }
void CLI_RubberColor(char id) { ApplyColor(&CAD_CustmData::SetRubColor, id); }
char CLI_GridColor() { return static_cast<char>(CustmData.GetGridColor()); }
void CLI_GridColor(char id) { ApplyColor(&CAD_CustmData::SetGridColor, id); }

double CLI_CommandArea() { return g_commandArea * 100.0; }
void CLI_CommandArea(double percent) {
  // Zero is refused and 100 is allowed, so the stored fraction is never zero. For example, 15 is
  // stored as 0.15.
  if (percent > 0.0 && percent <= 100.0) g_commandArea = percent / 100.0;
}
double APP_CommandAreaFactor() { return g_commandArea; }

// ----- Window list and frames ----------------------------------------------------------

LONG CLI_InsertWindow(LONG fileId) { return FileWindowList.InsertWindow(fileId); }
// Any failure code of the list is reduced to -1.
int CLI_DeleteWindow(LONG windowId) { return FileWindowList.DeleteWindow(windowId) == 0 ? 0 : -1; }
LONG CLI_CountWindow() { return FileWindowList.CountWindow(); }

// The index is a position in the window list, from 0 to the count less one, and not a window id.
// With a null out the call only tells whether the index is valid.
int CLI_GetWindowData(CLI_WndDataTag* out, LONG index) {
  if (index < 0 || index >= FileWindowList.CountWindow()) return -1;
  if (out) {
    out->FileId = FileWindowList.GetWindowFileId(index);
    out->WindowId = FileWindowList.GetWindowId(index);
  }
  return 0;
}

void CLI_SetCurGdi(C_GDI* gdi) { FileWindowList.SetCurGdi(gdi); }
void CLI_SetDrawSize(int width, int height) {
  if (CurWindow) CurWindow->SetDrawSize(width, height);
}

HWND CLI_GetWindow(LONG windowId) { return windowId < 0 ? nullptr : FrameOf(windowId); }
// The same handle under another pointer type. It is not text and must not be read as a string.
char* CLI_GetWindow2(LONG windowId) { return reinterpret_cast<char*>(CLI_GetWindow(windowId)); }

void CLI_MoveWindow(int x, int y, int width, int height, LONG windowId) {
  HWND frame = FrameOf(windowId);
  if (!frame) return;
  // A maximized frame is restored first, so that it does not keep its maximized state with a size
  // that no longer fits it.
  if (IsZoomed(frame)) ShowWindow(frame, SW_RESTORE);
  MoveWindow(frame, x, y, width, height, TRUE);
}

int CLI_GetWindowRect(int* x, int* y, int* width, int* height, LONG windowId) {
  HWND frame = FrameOf(windowId);
  if (!frame) return -1;
  RECT r{};
  GetWindowRect(frame, &r);
  POINT p = {r.left, r.top};
  // GetWindowRect answers in screen coordinates, while MoveWindow takes a child's position
  // relative to its parent's client area. After the conversion the values can be passed back to
  // CLI_MoveWindow.
  if (HWND parent = GetParent(frame)) ScreenToClient(parent, &p);
  if (x) *x = p.x;
  if (y) *y = p.y;
  if (width) *width = r.right - r.left;
  if (height) *height = r.bottom - r.top;
  return 0;
}

void CLI_ActiveWindow(LONG windowId) {
  // Zero already stands for the active drawing view, so there is nothing to activate.
  if (windowId == 0) return;
  HWND frame = FrameOf(windowId);
  if (!frame) return;
  // The frame's parent is the MDI client, which does the activating. SendMessageA returns only
  // when the message has been handled, so the project call below runs after the switch.
  if (HWND client = GetParent(frame)) SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame), 0);
  CLI_SetCurProject(0);
}

LONG CLI_ActiveWindow() {
  CLI_SetCurProject(0);
  // The answer is -1 when there is no drawing view.
  return APP_GetView() ? API_ViewWindowId() : -1;
}

void CLI_CloseWindow(LONG windowId) {
  CTkmdView* view = ViewOf(windowId);
  if (!view || !API_ViewHwnd(view)) return;
  HWND hwnd = API_ViewHwnd(view);
  // The view sits in its frame and the frame in the MDI client. When either parent is missing, the
  // view's window is destroyed directly, and the close hook is not called on that path.
  HWND frame = GetParent(hwnd);
  HWND client = frame ? GetParent(frame) : nullptr;
  if (!frame || !client) {
    DestroyWindow(hwnd);
    return;
  }
  // The plug-ins hear of the close while the window and its project still
  // exist.
  CAD_CallPluginHook("TKMD_CustmClose");
  // The message is handled before SendMessageA returns, so the view and its handles must not be
  // used after this line.
  SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(frame), 0);
}

void CLI_SetSDI() { g_singleDocument = 1; }
void CLI_SetMDI() { g_singleDocument = 0; }
void CLI_SetMDIMaximize(int on) { g_maximize = on; }
int APP_IsSingleDocument() { return g_singleDocument; }

// ----- Painting -----------------------------------------------------------------------

void CLI_PaintAll() {
  if (!CurWindow) return;
  CTkmdView* view = API_FindView(CurWindow->GetWindowId());
  HWND hwnd = view ? API_ViewHwnd(view) : nullptr;
  HDC dc = hwnd ? GetDC(hwnd) : nullptr;
  C_GDI screen;
  screen.DC(dc);
  C_GDI* previous = CurGdi;
  FileWindowList.SetCurGdi(&screen);
  CurWindow->Paint();
  // Painted on the screen alone: the view's kept picture lacks it.
  if (dc) paintarea::NoteDrawnBeside(*CurWindow);
  // The DC is detached from the object before ReleaseDC gives it back, so that screen no longer
  // holds it when it is destroyed.
  screen.DC(nullptr);
  FileWindowList.SetCurGdi(previous);
  if (dc) ReleaseDC(hwnd, dc);
}

void CLI_PaintNew() {
  if (!CurWindow) return;
  LONG fileId = CurWindow->GetFileId();
  // The current window's project may not be the current project, so it is switched in for the
  // painting and the earlier one is put back by its id. If none was current before, the painted
  // project stays current.
  CAD_FileData* keep = CurFile;
  FileWindowList.SetCurFile(fileId);
  PaintProjectWindows(fileId, false);
  if (keep) FileWindowList.SetCurFile(keep->GetFileId());
}

void CLI_PaintLayers(const LONG* layers, int count) {
  CAD_FileData* f = CurFile;
  if (!f || !CurWindow || !layers || count <= 0) return;
  // One flag for each layer of the project. With 5 layers and the list 1, 3, 3, 9, flags 1 and 3
  // are set; the repeat changes nothing and 9 is out of range. A negative layer count is held at
  // 0, since it would otherwise become a huge size.
  std::vector<char> changed(static_cast<size_t>(std::max<LONG>(f->CountLayer(), 0)), 0);
  for (int k = 0; k < count; ++k)
    if (layers[k] >= 0 && layers[k] < static_cast<LONG>(changed.size())) changed[static_cast<size_t>(layers[k])] = 1;
  // The prims of those layers from the prim index while it is current (a
  // command that hides layers by the dozen would otherwise walk every prim),
  // else from a walk.
  std::vector<LONG> of;
  if (!f->m_primIndex.OfLayers(*f, changed, of))
    for (LONG i = 0, n = f->CountPrim(); i < n; ++i) {
      const CAD_PrimRec* p = f->PrimAt(i);
      // The range is tested before the flag is read, because the layer number indexes the vector
      // directly.
      if (p && p->Layer >= 0 && static_cast<size_t>(p->Layer) < changed.size() && changed[size_t(p->Layer)])
        of.push_back(i);
    }
  bool any = false;
  for (const LONG i : of) {
    const CAD_PrimRec* p = f->PrimAt(i);
    // Deleted prims can be among those found and are left out of the repaint list.
    if (!p || (p->Flags & PRIM_DELETE)) continue;
    cad::Append(f->m_primRepaint, i);
    any = true;
  }
  // The repaint list must be filled before this call. When no live prim lies on the layers, no
  // window is visited.
  if (any) CLI_PaintNew();
}

void CLI_FlushWindow() {
  if (!CurFile) return;
  // Chooses the windows by the current project and asks for a flush, while CLI_PaintNew goes by
  // the current window's project and asks for none.
  PaintProjectWindows(CurFile->GetFileId(), true);
}

void CLI_RedrawProject() {
  if (FileWindowList.CountWindow() == 0) return;
  // The loop makes each window current in turn, so the present one is remembered by id and put
  // back at the end.
  LONG keep = FileWindowList.GetCurWindow();
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i) {
    LONG id = FileWindowList.GetWindowId(i);
    if (FileWindowList.SetCurWindow(id) != 0 || !CurWindow) continue;
    // Windows of other projects are passed over, and without a current project nothing is
    // invalidated.
    if (!CurFile || CurWindow->GetFileId() != CurFile->GetFileId()) continue;
    CurWindow->SetCurPlan(CurWindow->GetCurPlan());
    if (CTkmdView* view = API_FindView(id))
      if (API_ViewHwnd(view)) InvalidateRect(API_ViewHwnd(view), nullptr, TRUE);
  }
  FileWindowList.SetCurWindow(keep);
}

// The model's own changes that no command paints (a reference loaded or
// closed, layers imported, the grid set, the data condensed) repaint every
// window of the project through this hook; without it they stayed unseen
// until the next repaint.
[[maybe_unused]] const bool g_redrawHooked = (CAD_Hooks().redrawProject = CLI_RedrawProject, true);

// Only marks the view's client area as out of date; the painting follows with the next paint
// message. A window without a view is left alone.
void CLI_RedrawWindow() {
  if (!CurWindow) return;
  CTkmdView* view = API_FindView(CurWindow->GetWindowId());
  if (view && API_ViewHwnd(view)) InvalidateRect(API_ViewHwnd(view), nullptr, TRUE);
}

int CLI_DrawFrame() { return CurWindow ? static_cast<int>(CurWindow->m_paperFrameShown) : -1; }
void CLI_DrawFrame(int on) {
  // Values other than 0 and 1 are ignored. The getter answers -1 without a window, so that case
  // can be told from a hidden frame.
  if (CurWindow && (on == 0 || on == 1)) CurWindow->m_paperFrameShown = on;
}

// ----- Display modes ------------------------------------------------------------------
// Each needs a current window: without one a setter does nothing and a
// getter answers 0.

void CLI_SetWysiwygMode(int mode) {
  if (!CurWindow) return;
  CurWindow->SetWysiwygMode(mode);
  // The level goes back to 1 with each mode change, so a caller that wants another level has to
  // set it after the mode.
  CurWindow->SetWysiwygLevel(1);
}
int CLI_GetWysiwygMode() { return CurWindow ? static_cast<int>(CurWindow->GetWysiwygMode()) : 0; }
void CLI_SetWysiwygLevel(int level) {
  if (CurWindow) CurWindow->SetWysiwygLevel(level);
}
int CLI_GetWysiwygLevel() { return CurWindow ? static_cast<int>(CurWindow->GetWysiwygLevel()) : 0; }
void CLI_SetHiddenMode(int mode) {
  if (CurWindow) CurWindow->SetHiddenMode(mode);
}
int CLI_GetHiddenMode() { return CurWindow ? static_cast<int>(CurWindow->GetHiddenMode()) : 0; }
void CLI_SetPrintTextAngle(int mode) {
  if (CurWindow) CurWindow->SetPrintTextAngle(mode);
}
int CLI_GetPrintTextAngle() { return CurWindow ? static_cast<int>(CurWindow->GetPrintTextAngle()) : 0; }
void CLI_SetPrintCircleMode(int mode) {
  if (CurWindow) CurWindow->SetPrintCircleMode(mode);
}
int CLI_GetPrintCircleMode() { return CurWindow ? static_cast<int>(CurWindow->GetPrintCircleMode()) : 0; }
void CLI_SetCircleDivide(short count) {
  // The count is stored unsigned, so -1 would become 65535; no range is checked here.
  if (CurWindow) CurWindow->SetCircleDivide(static_cast<uint16_t>(count));
}
short CLI_GetCircleDivide() { return CurWindow ? CurWindow->GetCircleDivide() : short(0); }
void CLI_SetPointSize(double size) {
  if (CurWindow) CurWindow->SetPointSize(size);
}
// Despite its name, the overload without an argument is the getter.
double CLI_SetPointSize() { return CurWindow ? CurWindow->GetPointSize() : 0.0; }
void CLI_SetPointType(int type) {
  if (CurWindow) CurWindow->SetPointType(type);
}
// Without a window the answer is 1 and not 0.
int CLI_GetPointType() { return CurWindow ? static_cast<int>(CurWindow->GetPointType()) : 1; }

void CLI_SetPointPrint(char print, int size, char type) {
  // A negative size refuses the whole call, so the print switch and the type stay as they were
  // too.
  if (!CurWindow || size < 0) return;
  CurWindow->SetPointPrint(print ? 1 : 0);
  // Any non-zero type selects point type 1, and zero selects 2.
  CurWindow->SetPointType(type ? 1 : 2);
  CurWindow->SetPointSize(size);
  // CustmData gets the print byte as it was passed, while the window gets it reduced to 0 or 1.
  CustmData.SetPointP(static_cast<uint8_t>(print));
  CustmData.SetPointS(size);
}

int CLI_SetDrawAngle(double radians) {
  if (!CurWindow) return -1;
  // In radians. CLI_CenterWindow and the quick zoom turn their point by this angle. No repaint is
  // asked for here.
  CurWindow->SetDrawAngle(radians);
  return 0;
}
int CLI_GetDrawAngle(double* out) {
  if (!CurWindow) return -1;
  if (out) *out = CurWindow->GetDrawAngle();
  return 0;
}

int CLI_SetNuriMode(int mode) {
  // Modes run from 1 to 4. Here 0 means refused and 1 means taken, and the getter answers 1 when
  // there is no project.
  if (!CurFile || mode < 1 || mode > 4) return 0;
  CurFile->SetNuriMode(mode);
  return 1;
}
int CLI_GetNuriMode() { return CurFile ? static_cast<int>(CurFile->GetNuriMode()) : 1; }

void CLI_SetHideLineType(short id) { CustmData.SetHideLineType(id); }
short CLI_GetHideLineType() { return CustmData.GetHideLineType(); }

// The level and the line output belong to the current prim of the project. The -1 given here means
// that no project is current; other answers come from the project itself.
int CLI_SetHideLevel(int level) { return CurFile ? static_cast<int>(CurFile->SetHideLevel(level)) : -1; }
int CLI_GetHideLevel() { return CurFile ? static_cast<int>(CurFile->GetHideLevel()) : -1; }
int CLI_SetHideLineOut(int on) { return CurFile ? static_cast<int>(CurFile->SetHideLineOut(on)) : -1; }
int CLI_GetHideLineOut() { return CurFile ? static_cast<int>(CurFile->GetHideLineOut()) : -1; }
int CLI_GetBildDrawMode() { return APP_BuildingDrawMode; }

// CLI_SetDrawing is the quiet project functions' own (quiet.cpp).

int CLI_GetDrawing(short* paper, double* width, double* length, short* orientation, double* scale) {
  if (!CurFile) return -1;
  CAD_ProjectInfo info;
  CurFile->GetInfo(&info);
  // Each output may be null, so a caller can ask for just the values it needs. Without a project
  // none of them is written.
  if (paper) *paper = info.PaperNo;
  if (width) *width = info.Width;
  if (length) *length = info.Length;
  if (orientation) *orientation = info.Orientation;
  if (scale) *scale = info.Scale;
  return 0;
}

void CLI_SetTextMaxRatio(double ratio) {
  // The ratio has a switch of its own, so setting a value also turns the limit on.
  DisplaySwitches.m_textMaxRatio = ratio;
  DisplaySwitches.m_textMaxRatioOn = 1;
}
void CLI_SetTextMinRatio(double ratio) {
  DisplaySwitches.m_textMinRatio = ratio;
  DisplaySwitches.m_textMinRatioOn = 1;
}
void CLI_ClearTextRatio(int max, int min) {
  // Turns the limits off one by one and leaves the stored ratios in place. Setting a ratio again
  // is what turns its limit back on.
  if (max) DisplaySwitches.m_textMaxRatioOn = 0;
  if (min) DisplaySwitches.m_textMinRatioOn = 0;
}

int CLI_GetSelectMode() {
  // The select mode is held as a command number, and callers get a small code for it: 1311 answers
  // 2, and a number not listed answers 0.
  switch (APP_SelectMode) {
    case 1309: return 1;
    case 1311: return 2;
    case 1314: return 3;
    default: return 0;
  }
}

int CLI_GetDraftMode() {
  // Translated in the same way: 1341 answers 1, 1342 answers 2, and any other constraint counts as
  // none.
  switch (APP_CursorConstraint) {
    case 1341: return 1;
    case 1342: return 2;
    default: return 0;
  }
}
