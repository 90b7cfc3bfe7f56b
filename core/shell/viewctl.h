// The view controller: the one object between the drawing views and the
// interactive commands. Every mouse event of a view and every key or view
// command comes here; the controller makes the view's window and project
// current, turns the cursor position into drawing coordinates, snaps or
// constrains the point and hands it to the special view mode, the
// interrupting command or the current command. Around every event the
// exclusive-or figures (rubber bands, cursor figure, markers) are taken off
// and put back.
//
// The shared input state is one record for the process; the start-up resets
// it with the command state.
#pragma once

#include <cstdint>

#include "core/api/state.h"
#include "platform/base/wintypes.h"

class CAD_DrawComClass;
class CTkmdView;
class CDC;

// Cursor constraints of the coordinate box.
constexpr int32_t kConstrainAxis = 1341;   // horizontal or vertical only
constexpr int32_t kConstrainAngle = 1342;  // a fixed angle

class CAD_ViewControl {
 public:
  int LButtonDown(CTkmdView* view);
  int LButtonUp(CTkmdView* view);
  int RButtonEvent(CTkmdView* view, unsigned message);
  int MouseMove(CTkmdView* view);
  // The pointer left the view: the cursor's cross comes off it (the next
  // move over the view draws it again).
  int MouseLeave(CTkmdView* view);
  int KeyCommand(int id);
  int Return(double x, double y, double* values);
  int Tab(double x, double y, double* values);
  int BackSpace(double x, double y);
  int ShortCut(int item);
  int Escape();
  int EndCommand(int keepQuiet);
  // Whether the keyboard focus is in a field of the positioning or parameter box.
  static int IsFocusInInputField();
  int TermCommand();
  // The finish button: the always-on-top "TERM_BUTTON" shown while a
  // command asks for it (CLI_OpenTerminateButton), at its last place, the
  // main window keeping the focus; closed when none asks. Its button
  // gives the current command its Term.
  void UpdateTerminateButton();
  HWND TerminateButtonWindow() const { return m_finish; }
  int ExecCommand();
  int CancelCommand();
  int Undo();
  int Redo();
  // x, y in and out.
  void SnapPoint(double* x, double* y, int mask, int hover);
  void RedrawMarkers(long fileId, long drawLayer, long windowId, int show, int whole);
  void RepaintChanges(long fileId);
  void RepaintDrawingView();
  // What changed since the last paint of the window (current, its size
  // set) painted in the view: the picture within the changed area, as a
  // full repaint paints it there; hideFigures: the rubber bands and the
  // cursor figure taken away first.
  void PaintChangesIn(CTkmdView* view, int hideFigures);
  // The view was panned or scrolled: its next paint may move the picture it
  // keeps and paint only the strips uncovered.
  void ViewMoved(CTkmdView* view);
  // The view's kept picture let go of (the view goes).
  void ForgetPicture(CTkmdView* view);
  // A zoom step shows the kept picture scaled at once and posts this
  // message to the view, whose answer paints the view whole; true while
  // the view shows such a scaled picture.
  static constexpr UINT kRefineView = 0x8000 + 0x2A0;  // WM_APP + 0x2A0
  void RefineView(CTkmdView* view);
  bool ShowsScaled(CTkmdView* view) const;
  // Commands 707 to 710 checked from the hidden-line flags of the drawing
  // view's one selected prim (all unchecked unless exactly one is selected).
  void UpdateHiddenLineChecks();
  int IsIdle() const;
  void SetPickHook(int (*hook)(double*, double*)) { m_pickHook = hook; }
  // The controller's side of the view's own messages.
  int Paint(CTkmdView* view, CDC* dc);
  // The window drawn into dc within rect (the server item's picture): its
  // draw size the rectangle's, the background filled, the project and its
  // reference projects painted; the view's client size is given back. 0
  // when the window cannot be made current (oleitems.cpp).
  int DrawWindowInto(HDC dc, long windowId, const RECT& rect);
  int OnSize(CTkmdView* view);
  int OnKillFocus(CTkmdView* view);
  int OnDestroy(CTkmdView* view);
  // 1: the child frame may close (another window shows the project); the
  // last window of a project closes the project instead.
  int QueryClose(CTkmdView* view);
  // Ends the view's own pending state before a new command (the router).
  void EndPending();

  // ----- View navigation and display modes (navigation.cpp) -----
  // The view commands 1201 to 1220 and the stored views 1361 to 1366.
  void WindowControl(int id);
  void StoredView(int id);
  // The operation of a frame zone on the view's window (zones 4 to 19; zone
  // 7 only asks for the rectangle zoom, which RunPendingZoomRect starts).
  void RunZone(CTkmdView* view, int zone);
  void StartZoomRect(int fromCommand);
  int MouseWheel(CTkmdView* view, short delta);
  // On the current window; 1 when the view changed.
  int WheelAction(int action, short delta);
  // Ctrl with the wheel, on the current window: a zoom by the wheel's zoom
  // rate that keeps the drawing point under the pointer where it is; 1.
  int ZoomAtCursor(CTkmdView* view, short delta);
  int MButtonDown(CTkmdView* view);
  int MButtonUp(CTkmdView* view);
  // Into dc, or into the view's own context when dc is null (null view: the drawing view).
  void DrawOriginMark(CTkmdView* view, HDC dc = nullptr);
  void EndAutoScroll(CTkmdView* view);
  // One step of the auto-scroll, run by the movement handler.
  void AutoScrollStep(CTkmdView* view);
  void SetWysiwygMode(int mode);
  void SetWysiwygLevel(int level);
  void SetHiddenMode(int on, long windowId);
  int GetFrameShown() const { return m_frameShown; }
  void SetFrameShown(int on) { m_frameShown = on; }
  int GetFrameUse() const { return m_frameUse; }
  void SetFrameUse(int on) { m_frameUse = on; }
  // The cursor of a view: the gesture cursor while a gesture is held, else
  // the zone finder (with point input when the window has a drawing layer
  // or the cursor mode is 4), and with hint the zone's hint on the prompt
  // line; 1 when the zone changed.
  // (OnSetCursor) The view's cursor message, and the cursor after a move or
  // a key: the gesture cursor while a gesture is held, else the zone finder.
  int OnSetCursor(CTkmdView* view, bool hint = true);
  // The zone finder's cursor at the cursor position, with point input or not.
  int UpdateCursor(CTkmdView* view, int pointInput, bool hint = true);
  // The gesture cursor from the press point; 1 when it changed.
  int UpdateGestureCursor(CTkmdView* view);
  // The view's window gets the view's client size (every painting path).
  void SetDrawSize(CTkmdView* view);
  // The drawing view's window as a 200 x 120 bitmap file (the project save):
  // -1 without a drawing view or when the file could not be written; 0 when
  // written, and 0 without writing when the current window is another one.
  int SaveThumbnail(const char* path);

  int m_leftPressed = 0;
  long m_windowUnderMouse = 0;
  int m_frameShown = 0;
  int m_frameUse = 0;
  long m_autoScrollWindow = 0;
  int m_originX = 0, m_originY = 0;
  int m_autoScrollOn = 0;
  // Command 1364 armed the store of the next stored view.
  int m_storeMode = 0;

 private:
  // Makes the view's window and project current; false when it has none.
  bool SelectWindow(CTkmdView* view);
  // The cursor in the view, in drawing coordinates.
  void CursorPoint(CTkmdView* view, double* x, double* y, int* dx = nullptr, int* dy = nullptr);
  int (*m_pickHook)(double*, double*) = nullptr;
  // The cursor in the view at the last paint, and whether that paint showed
  // the rubber bands again.
  POINT m_paintCursor{-1, -1};
  int m_paintReshown = 0;
  HWND m_finish = nullptr;   // the finish button's window
  POINT m_finishAt{-1, -1};  // its last place (none yet: -1)
  // Outside the snapping zone the pick hook still places the point; true
  // when it did. A point a pick mode handed on is taken as it is.
  bool Placed(double* x, double* y);
};
extern CAD_ViewControl ViewControl;

// Draws one temporary marker of the current window into its view at once
// (transparent text background); -1 when the window has no view.
int APP_PaintTempMarker(int32_t index);
// The current project's markers, rubber band and cursor's cross taken off
// the views that show them, before a command's start clears their lists: a
// list cleared under them leaves them on the screen with nothing left to
// draw them off. markersOnly: the band and the cross stay.
void APP_FiguresOff(bool markersOnly = false);
// The current project's markers shown in the views of it that show the
// layer the current window draws on, also outside a view's event (a step
// back called by a plug-in, a start no event follows).
void APP_MarkersOn();
