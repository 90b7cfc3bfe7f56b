// The view controller: mouse events of the views, key commands, ending,
// cancelling and finishing commands, snapping and the cursor constraints,
// the exclusive-or figures around every event, and the repaint of what a
// command changed.
#include "core/dialogs/angledlg.h"
#include "core/dialogs/subwindow.h"
#include "core/shell/palette.h"
#include "core/shell/viewctl.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/classlib/app.h"
#include "core/classlib/window.h"
#include "core/api/selection.h"
#include "core/api/extobj.h"
#include "core/api/viewcalls.h"
#include "core/classlib/gdi.h"
#include "core/classlib/input.h"
#include "core/api/drawcom.h"
#include "core/commands/externaledit.h"
#include "core/commands/framework.h"
#include "core/commands/pickmodes.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/display/damage.h"
#include "core/display/keptpicture.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_split.h"
#include "core/shell/frames.h"
#include "core/api/messages.h"
#include "core/database/cmdlog.h"
#include "core/shell/folders.h"
#include "core/shell/addons.h"
#include "core/shell/autosave.h"
#include "core/shell/cursors.h"
#include "core/shell/globals.h"
#include "core/shell/oleitems.h"
#include "core/shell/inputbox.h"
#include "core/shell/menumask.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/shell.h"

CAD_ViewControl ViewControl;

namespace {

// The class library's drawing object on a view's device context for the
// length of one handler.
class ViewGdi {
 public:
  explicit ViewGdi(HWND hwnd) : m_hwnd(hwnd), m_dc(hwnd ? GetDC(hwnd) : nullptr) {
    Gdi.DC(m_dc);
    Gdi.Init();
    SetBkMode(m_dc, TRANSPARENT);
    FileWindowList.SetCurGdi(&Gdi);
  }
  ~ViewGdi() {
    Gdi.DC(nullptr);
    if (m_dc) ReleaseDC(m_hwnd, m_dc);
  }
  ViewGdi(const ViewGdi&) = delete;
  ViewGdi& operator=(const ViewGdi&) = delete;

 private:
  HWND m_hwnd;
  HDC m_dc;
};

bool SelectWindowId(long windowId) {
  if (windowId <= 0 || FileWindowList.SetCurWindow(windowId) != 0 || !CurWindow) return false;
  return FileWindowList.SetCurFile(CurWindow->GetFileId()) == 0;
}

bool SpecialModeOn() {
  return ViewInput.zoomRectOn || ViewInput.angleInputOn || ViewInput.crossPickOn || ViewInput.midPickOn;
}

// The finished rectangle zoom, announced to the plug-ins before and after.
void ApplyZoomRect() {
  APP_CallAddOnHook("TKMD_CustmWindowCntl1");
  DRW_ApplyZoom();
  APP_CallAddOnHook("TKMD_CustmWindowCntl2");
}

// Once the zoom is over, the cursor and the prompt line are the running
// command's again at once, not only after the pointer next moves.
void ZoomEnded(CTkmdView* view) {
  ViewControl.OnSetCursor(view, false);
  ShellControl.ShowZoneTip(ViewInput.cursorZone);
}

}  // namespace

bool CAD_ViewControl::SelectWindow(CTkmdView* view) { return view && SelectWindowId(view->m_windowId); }

void CAD_ViewControl::CursorPoint(CTkmdView* view, double* x, double* y, int* dx, int* dy) {
  POINT p{0, 0};
  GetCursorPos(&p);
  ScreenToClient(view->m_hWnd, &p);
  if (dx) *dx = p.x;
  if (dy) *dy = p.y;
  if (CurWindow) CurWindow->ScreenToWorld(p.x, p.y, x, y);
}

bool CAD_ViewControl::Placed(double* x, double* y) { return m_pickHook && CAD_MouseState == 0 && m_pickHook(x, y); }

void CAD_ViewControl::SnapPoint(double* x, double* y, int mask, int hover) {
  if (!CurWindow || !CurFile || CAD_MouseState != 0) return;
  if (m_pickHook && m_pickHook(x, y)) return;  // the hook placed the point
  // The window's pick moves the point onto the element point it found;
  // without a snap the point is rounded to the step the zoom shows.
  LONG kind = CurWindow->PickPoint(mask, x, y, CommandState.DivideCount, CommandState.OffsetDistance, hover);
  if (kind == 0) CurWindow->RoundPoint(x, y);
  // The cursor tells what was found; without a snap the flag is cleared and
  // the cursor of the snap mask comes back.
  APP_SetSnapCursor(static_cast<unsigned>(kind));
  if (GetAsyncKeyState(VK_CONTROL) & 0x8000) return;
  const double fx = FixPoint.X, fy = FixPoint.Y;
  if (APP_CursorConstraint == kConstrainAxis) {
    if (std::fabs(*x - fx) <= std::fabs(*y - fy))
      *x = fx;
    else
      *y = fy;
  } else if (APP_CursorConstraint == kConstrainAngle) {
    double a = ViewInput.constraintAngle * 6.283185307 / 360.0;
    double f1[2], f2[2];
    SGE_InterLinPnt_02(fx, fy, fx + std::cos(a), fy + std::sin(a), *x, *y, &f1[0], &f1[1]);
    SGE_InterLinPnt_02(fx, fy, fx + std::sin(a), fy - std::cos(a), *x, *y, &f2[0], &f2[1]);
    double d1 = std::hypot(f1[0] - fx, f1[1] - fy), d2 = std::hypot(f2[0] - fx, f2[1] - fy);
    // The foot farther from the fixed point is the direction the cursor means.
    if (d1 <= d2)
      *x = f2[0], *y = f2[1];
    else
      *x = f1[0], *y = f1[1];
  }
}

void CAD_ViewControl::RedrawMarkers(long fileId, long drawLayer, long windowId, int show, int whole) {
  long keepWindow = FileWindowList.GetCurWindow();
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i) {
    long id = FileWindowList.GetWindowId(i);
    if (FileWindowList.GetWindowFileId(i) != fileId || (windowId && id != windowId)) continue;
    CTkmdView* view = APP_FindViewByWindow(id);
    if (!view || !SelectWindowId(id)) continue;
    if (!ViewInput.zoomRectOn && CurWindow->GetDrawLayer() != drawLayer) continue;
    ViewGdi gdi(view->m_hWnd);
    ViewControl.SetDrawSize(view);
    if (show) {
      if (!CurWindow->IsRubberShown()) CurWindow->ShowRubber();
      if (whole)
        CurWindow->ShowMarkers();
      else
        CurWindow->ShowNewMarkers();
    } else {
      CurWindow->HideCursorMark();
      if (whole) CurWindow->InitMarker();
      CurWindow->PaintRubber();
    }
  }
  if (!show)
    if (CAD_FileData* f = FileWindowList.FindFile(fileId)) f->ClearRubber();
  if (keepWindow > 0) SelectWindowId(keepWindow);
}

namespace {

void PaintDamage(CTkmdView* view, bool hideFigures = true);

// Runs paint(view) in every window of the project (the drawing view's own
// project without one) that a view shows, the window current with that
// view's size, then makes the drawing view's window current again and resets its
// cancel flag. Nothing without a drawing view.
template <class Paint>
void PaintViewsOf(const long* project, Paint paint) {
  CTkmdView* drawing = APP_GetView();
  if (!drawing || !SelectWindowId(drawing->m_windowId)) return;
  const long drawingWindow = drawing->m_windowId;
  const long fileId = project ? *project : CurWindow->GetFileId();
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i) {
    long id = FileWindowList.GetWindowId(i);
    if (FileWindowList.GetWindowFileId(i) != fileId) continue;
    CTkmdView* view = APP_FindViewByWindow(id);
    if (!view || !SelectWindowId(id)) continue;
    ViewControl.SetDrawSize(view);
    paint(view);
  }
  if (SelectWindowId(drawingWindow)) CurWindow->ResetCancel();
}

}  // namespace

void CAD_ViewControl::RepaintChanges(long fileId) {
  // Each view paints what the changes covered before and cover now, with
  // every prim there, as a full repaint would.
  PaintViewsOf(&fileId, [](CTkmdView* view) { PaintDamage(view); });
}

void CAD_ViewControl::RepaintDrawingView() {
  PaintViewsOf(nullptr, [](CTkmdView* view) { PaintDamage(view); });
}

void CAD_ViewControl::UpdateHiddenLineChecks() {
  for (int id = 707; id <= 710; ++id) ShellControl.CheckCommand(id, 0);
  CTkmdView* drawing = APP_GetView();
  CAD_WindowData* w = drawing ? FileWindowList.FindWindow(drawing->m_windowId) : nullptr;
  CAD_FileData* f = w ? FileWindowList.FindFile(w->GetFileId()) : nullptr;
  if (!f || f->CountSelectPrim() != 1) return;
  f->StartSelectPrim();
  const LONG prim = f->GetSelectPrim();
  if (prim < 0 || f->SetCurPrim(prim) != 0) return;
  ShellControl.CheckCommand(f->IsCurPrimHideMine() ? 707 : 708, 1);
  ShellControl.CheckCommand(f->IsCurPrimHidePartner() ? 709 : 710, 1);
}

void APP_RepaintWithCommand(CAD_DrawComClass* command) {
  CTkmdView* view = APP_GetView();
  if (!command || !CommandState.Command || !view || !APP_IsParamFieldFocused()) return;
  CAD_DrawComClass* current = CommandState.Command;
  CommandState.Command = command;
  RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CommandState.Command = current;
}

int CAD_ViewControl::IsIdle() const { return !CommandState.Command && !ViewInput.gestureHeld; }

// ---- Pointer ------------------------------------------------------------

namespace {
// After every key and pointer event the finish button follows its request.
struct FinishFollows {
  ~FinishFollows() { ViewControl.UpdateTerminateButton(); }
};

// What follows a change in the selecting cursor modes: the hidden-line checks.
void HiddenChecksAfterChange() {
  const int mode = CommandState.CursorMode;
  if (mode == 2 || mode == 3 || mode == 5) ViewControl.UpdateHiddenLineChecks();
}

void ShowCoordinates(double x, double y) { ShellControl.SetPositionValues(x, y, x - FixPoint.X, y - FixPoint.Y); }

// The figures shown again after an event: while the rectangle zoom is on
// only in the event's own window.
void ShowFigures(long fileId, long layer, long windowId, int whole) {
  ViewControl.RedrawMarkers(fileId, layer, ViewInput.zoomRectOn ? windowId : 0, 1, whole);
}

// A view takes the keyboard focus as the cursor moves over it: always with
// "FocusMode" 1, else only while the main window is in front (a host
// window or dialog in front keeps its focus).
void TakeFocus(CTkmdView* view) {
  if (GetFocus() == view->m_hWnd) return;
  CWnd* main = AfxGetMainWnd();
  if (CustmData.GetFocusMode() == 1 || (main && GetForegroundWindow() == main->m_hWnd)) SetFocus(view->m_hWnd);
}
}  // namespace

int CAD_ViewControl::LButtonDown(CTkmdView* view) {
  FinishFollows follows;
  m_leftPressed = 1;
  EndAutoScroll(view);
  ShellControl.ClearErrorText();
  if (!SelectWindow(view) || ViewInput.zoneActive || CurWindow->GetDrawLayer() < 0) return 1;
  ViewGdi gdi(view->m_hWnd);
  ViewControl.SetDrawSize(view);
  double x, y;
  if (CAD_MouseState != 0) {
    CAD_MouseState = 2;
    x = ViewInput.pickX;
    y = ViewInput.pickY;
  } else {
    CursorPoint(view, &x, &y);
  }
  if (ViewInput.cursorZone == 1)
    SnapPoint(&x, &y, CommandState.PickFlags, 0);
  else if (!Placed(&x, &y))
    x = SGE_RoundOff1_02(x, 0), y = SGE_RoundOff1_02(y, 0);
  if (SpecialModeOn()) return 1;
  int changed = 0;
  if (ViewInput.interrupt)
    changed = ViewInput.interrupt->LButtonDown(x, y);
  else if (!ViewInput.gestureHeld)
    changed = CommandState.Command ? CommandState.Command->LButtonDown(x, y) : ExternalEditCom.LButtonDown(x, y);
  if (changed) RepaintChanges(CurWindow->GetFileId());
  ShowCoordinates(x, y);
  return 1;
}

int CAD_ViewControl::LButtonUp(CTkmdView* view) {
  FinishFollows follows;
  EndAutoScroll(view);
  if (!m_leftPressed) return 1;  // a release without its press
  m_leftPressed = 0;
  if (!view) return 1;
  m_windowUnderMouse = view->m_windowId;
  if (!SelectWindow(view)) return 1;
  long fileId = CurWindow->GetFileId();
  long layer = CurWindow->GetDrawLayer();
  RedrawMarkers(fileId, layer, 0, 0, 1);
  // The frame zone's operation; in a held gesture it uses the gesture up.
  const int zone = ViewInput.cursorZone;
  if (zone >= 4 && zone <= 19) {
    RunZone(view, zone);
    if (ViewInput.gestureMode && ViewInput.gestureHeld) {
      ViewInput.gestureUsed = 1;
      if (zone == 7) ViewInput.gestureHeld = 0;
    }
  }
  SelectWindow(view);
  ViewGdi gdi(view->m_hWnd);
  ViewControl.SetDrawSize(view);
  if (!ViewInput.zoneActive && layer >= 0) {
    double x, y;
    if (CAD_MouseState == 3) {
      x = ViewInput.pickX;
      y = ViewInput.pickY;
    } else {
      if (CAD_MouseState != 0) CAD_MouseState = 0;
      CursorPoint(view, &x, &y);
    }
    if (CAD_DrawComClass* mode = DRW_ActiveMode()) {
      // A mode takes the release; the running command keeps its state.
      // The midpoint pick snaps its points wherever the cursor is.
      if (mode == &PickMidCom || (ViewInput.cursorZone == 1 && mode != &ZoomRectCom))
        SnapPoint(&x, &y, CommandState.PickFlags, 0);
      int done = mode->LButtonUp(x, y);
      if (mode == &ZoomRectCom) {
        if (done) ApplyZoomRect();
        if (!ViewInput.zoomRectOn) ZoomEnded(view);
      } else if (mode != &AngleCom) {  // the angle command gives no point back
        double px, py;
        DRW_TakeModePoint(&px, &py);
      }
    } else if (ViewInput.interrupt) {
      if (ViewInput.cursorZone == 1) SnapPoint(&x, &y, CommandState.PickFlags, 0);
      ViewInput.interrupt->LButtonUp(x, y);
    } else if (ViewInput.gestureHeld) {
      // The gesture's right release decides what the click meant.
    } else if (CommandState.Command) {
      if (ViewInput.cursorZone == 1)
        SnapPoint(&x, &y, CommandState.PickFlags, 0);
      else
        Placed(&x, &y);
      CommandState.Command->LButtonUp(x, y);
      CAD_MouseState = 0;
    } else {
      SnapPoint(&x, &y, PICK_NONE, 0);
      ExternalEditCom.LButtonUp(x, y);
    }
    RepaintChanges(fileId);
    HiddenChecksAfterChange();
    APP_UpdateMenuMask(1);
    ShowCoordinates(x, y);
  }
  RedrawMarkers(fileId, layer, 0, 1, 1);
  if (zone == 7) StartZoomRect(0);
  SelectWindow(view);
  ShellControl.ShowZoneTip(ViewInput.cursorZone);
  return 1;
}

int CAD_ViewControl::MouseMove(CTkmdView* view) {
  if (ViewInput.numericPending || !view) return 1;
  POINT at{0, 0};
  GetCursorPos(&at);
  ScreenToClient(view->m_hWnd, &at);
  if (at.x != ViewInput.lastX || at.y != ViewInput.lastY) TakeFocus(view);
  m_windowUnderMouse = view->m_windowId;
  CTkmdView* drawing = APP_GetView();
  if (!drawing || !SelectWindow(view)) return 1;
  long fileId = CurWindow->GetFileId();
  CAD_WindowData* drawingWindow = FileWindowList.FindWindow(drawing->m_windowId);
  if (!drawingWindow || drawingWindow->GetFileId() != fileId) {
    ShellControl.ClearPositionValues();
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return 1;
  }
  const long drawingLayer = drawingWindow->GetDrawLayer();
  long layer = CurWindow->GetDrawLayer();
  if (ViewInput.zoneActive || layer < 0) {
    if (!ViewInput.zoneActive) ShellControl.ClearPositionValues();
    OnSetCursor(view);
    return 1;
  }
  if (m_autoScrollOn || Mouse.Middle()) {
    AutoScrollStep(view);
    return 1;
  }
  int dx = 0, dy = 0;
  double x, y;
  ViewGdi gdi(view->m_hWnd);
  ViewControl.SetDrawSize(view);
  CursorPoint(view, &x, &y, &dx, &dy);
  if (CAD_MouseState == 0 && dx == ViewInput.lastX && dy == ViewInput.lastY) return 1;
  const bool atPick = CAD_MouseState == 1 || CAD_MouseState == 3;
  if (atPick) {
    // Movements are reported at the point the pick mode found.
    x = ViewInput.pickX, y = ViewInput.pickY;
    CurWindow->WorldToScreen(x, y, &dx, &dy, 1);
  }
  ViewInput.lastX = dx;
  ViewInput.lastY = dy;
  CurFile->ClearSnapPoint();
  CurWindow->HideCursorMark();
  CurWindow->PaintRubber();
  CurFile->ClearRubber();
  bool left = Mouse.Left() != 0;
  // A view of the project showing another layer than the drawing view's
  // takes no input of its own.
  if (layer == drawingLayer) {
    if (!ViewInput.zoomRectOn && !ViewInput.angleInputOn && !ViewInput.crossPickOn) {
      if (!CommandState.Command && !ViewInput.interrupt)
        SnapPoint(&x, &y, PICK_NONE, 0);
      else if (ViewInput.cursorZone == 1)
        SnapPoint(&x, &y, left ? PICK_NONE : CommandState.PickFlags, !left);
      else
        Placed(&x, &y);
    }
    if (CAD_DrawComClass* mode = DRW_ActiveMode()) {
      if (!left && !Mouse.Right()) mode->LButtonUpMove(x, y);
    } else if (!Mouse.Right()) {
      CAD_DrawComClass* c = ViewInput.interrupt ? ViewInput.interrupt : CommandState.Command;
      if (c) {
        if (left) {
          c->LButtonDownMove(x, y);
        } else {
          if (ViewInput.cursorZone == 1) CurWindow->ShowCursorMark(x, y);
          c->LButtonUpMove(x, y);
        }
        if (c == CommandState.Command) DRW_ShowParams(c);
      } else if (left) {
        ExternalEditCom.LButtonDownMove(x, y);
      } else {
        ExternalEditCom.LButtonUpMove(x, y);
      }
    }
    // Shift holds the offset snap's reference point where it is.
    const bool offset = (CommandState.PickFlags & PICK_OFFSET) != 0;
    if (GetKeyState(VK_SHIFT) & 0x8000) {
      if (offset) {
        CurFile->FreezeOffsetPoint(1);
        CurFile->SetOffsetFlag(1);
      }
    } else {
      CurFile->FreezeOffsetPoint(0);
    }
    if (offset) CurFile->SetOffsetPoint(x, y);
  }
  ShowCoordinates(x, y);
  // Only this window's figures were taken off.
  if (!CurWindow->IsRubberShown()) CurWindow->ShowRubber();
  CurWindow->ShowNewMarkers();
  if (ViewInput.gestureMode && ViewInput.gestureHeld && !Mouse.Right()) ViewInput.gestureHeld = 0;
  OnSetCursor(view);
  ShellControl.ShowZoneTip(ViewInput.cursorZone);
  return 1;
}

int CAD_ViewControl::MouseLeave(CTkmdView* view) {
  if (!view) return 0;
  // Back in at the very point it left, the pointer still draws the cross.
  ViewInput.lastX = ViewInput.lastY = -1;
  CAD_WindowData* w = FileWindowList.FindWindow(view->m_windowId);
  if (!w || !w->m_cursorShown) return 1;
  const long keepWindow = FileWindowList.GetCurWindow();
  CAD_FileData* const keepFile = CurFile;
  if (SelectWindowId(view->m_windowId)) {
    ViewGdi gdi(view->m_hWnd);
    ViewControl.SetDrawSize(view);
    CurWindow->HideCursorMark();
  }
  if (keepWindow > 0) FileWindowList.SetCurWindow(keepWindow);
  if (keepFile) FileWindowList.SetCurFile(keepFile->GetFileId());
  return 1;
}

int CAD_ViewControl::RButtonEvent(CTkmdView* view, unsigned message) {
  FinishFollows follows;
  CAD_MouseState = 0;
  EndAutoScroll(view);
  ShellControl.ClearErrorText();
  if (!SelectWindow(view)) return 1;
  long fileId = CurWindow->GetFileId();
  if (message == WM_RBUTTONDOWN) RedrawMarkers(fileId, CurWindow->GetDrawLayer(), 0, 0, 1);
  SelectWindow(view);
  if (!ViewInput.zoneActive && CurWindow->FindDrawLayer() >= 0) {
    ViewGdi gdi(view->m_hWnd);
    ViewControl.SetDrawSize(view);
    double x, y;
    int px = 0, py = 0;
    CursorPoint(view, &x, &y, &px, &py);
    int changed = 0;
    const bool press = message == WM_RBUTTONDOWN, release = message == WM_RBUTTONUP;
    if (CAD_DrawComClass* mode = DRW_ActiveMode()) {
      if (press) changed = mode->RButtonDown(x, y);
      if (mode == &ZoomRectCom && !ViewInput.zoomRectOn) ZoomEnded(view);
    } else if (ViewInput.interrupt) {
      changed = ViewInput.interrupt->RButtonDown(x, y);
    } else {
      if (ViewInput.cursorZone == 1) SnapPoint(&x, &y, CommandState.PickFlags, 0);
      auto startGesture = [&] {
        ViewInput.gestureHeld = 1;
        ViewInput.gestureUsed = 0;
        ViewInput.gestureX = px;
        ViewInput.gestureY = py;
      };
      if (CAD_DrawComClass* c = CommandState.Command) {
        if (message == WM_LBUTTONDBLCLK) {
          changed = c->LButtonDClick(x, y);
        } else if (ViewInput.gestureMode) {
          if (press) {
            startGesture();
          } else if (ViewInput.gestureHeld && !ViewInput.gestureUsed) {
            changed = c->RButtonDown(x, y) | c->RButtonUp(x, y);
          }
          if (release) ViewInput.gestureHeld = 0;
        } else {
          changed = press ? c->RButtonDown(x, y) : c->RButtonUp(x, y);
        }
      } else if (ViewInput.gestureMode) {
        // Idle: the gesture's release opens the idle handler's menu.
        if (press) {
          startGesture();
        } else if (release) {
          ViewInput.gestureHeld = 0;
          changed = ExternalEditCom.RButtonDown(x, y);
        }
      } else if (press) {
        changed = ExternalEditCom.RButtonDown(x, y);
      }
    }
    if (changed) RepaintChanges(fileId);
    APP_UpdateMenuMask(1);
    ShowCoordinates(x, y);
  }
  if (message == WM_RBUTTONUP) ViewInput.rightReleased = 1;
  return 1;
}

// ---- Keys and command ends ------------------------------------------------

int CAD_ViewControl::KeyCommand(int id) {
  FinishFollows follows;
  CTkmdView* view = APP_GetView();
  if (!view || !SelectWindow(view)) return 1;
  ShellControl.ClearErrorText();
  // The point typed in the positioning box (the cursor's while there is no
  // box) and the parameter box as typed.
  double x = 0.0, y = 0.0;
  if (APP_ShellBars.positionBox)
    ShellControl.GetPositionValues(&x, &y, nullptr, nullptr, 0);
  else
    CursorPoint(view, &x, &y);
  double* values = ViewInput.params;
  if (id == 2001 || id == 2004 || id == 2005) {
    DRW_ReadParamBox(values);
    CWnd* main = AfxGetMainWnd();
    if (main && GetActiveWindow() == main->m_hWnd) OnSetCursor(view, false);
  }
  switch (id) {
    case 2001: Tab(x, y, values); return Return(x, y, values);
    case 2002: return Escape();
    case 2003: return BackSpace(x, y);
    case 2004:
    case 2005: ShellControl.MoveInputFocus(id == 2004 ? 1 : -1); return Tab(x, y, values);
    case 2011: {
      ShortCut(id);
      // The element scan moves on to its next equally near candidate.
      if (!SelectWindow(view)) return 1;
      const long fileId = CurWindow->GetFileId(), layer = CurWindow->GetDrawLayer();
      RedrawMarkers(fileId, layer, 0, 0, 1);
      LONG prim = -1, element = -1;
      char kind = 0;
      double found[7];
      if (SelectWindow(view) && CurFile->NextScanElement(&prim, &element, &kind, found) != 0 && kind >= 1) {
        RepaintChanges(fileId);
        RedrawMarkers(fileId, layer, 0, 1, 1);
      }
      return 1;
    }
    case 1365: return ShortCut(id);
    case 2012: return TermCommand();
    default: return 1;
  }
}

namespace {
// Typed input reaches the command with a drawing layer, or in the selecting
// and editing cursor modes, which need none.
bool TakesTypedInput() {
  const int mode = CommandState.CursorMode;
  return CurWindow->GetDrawLayer() >= 0 || (mode >= 2 && mode <= 5);
}
}  // namespace

int CAD_ViewControl::Tab(double x, double y, double* values) {
  FinishFollows follows;
  if (ViewInput.numericPending) {
    // The typing ends: the prompt saved when it began shows again.
    ViewInput.numericPending = 0;
    ShellControl.OutputPrompt(nullptr);
  }
  CTkmdView* view = APP_GetView();
  if (!view || !SelectWindow(view) || ViewInput.zoneActive || !TakesTypedInput()) return 1;
  const long fileId = CurWindow->GetFileId(), layer = CurWindow->GetDrawLayer();
  if (CommandState.Command && !SpecialModeOn()) {
    RedrawMarkers(fileId, layer, 0, 0, 0);
    SelectWindow(view);
    ViewGdi gdi(view->m_hWnd);
    ViewControl.SetDrawSize(view);
    if (ViewInput.cursorZone == 1) CurWindow->ShowCursorMark(x, y);
    CommandState.Command->SetParam(values);
    CommandState.Command->GetParam(values);
    CommandState.Command->Tab(x, y);
    ShowFigures(fileId, layer, view->m_windowId, 0);
    for (int i = 0; i < 6; ++i) CAD_ParamBox.Values[i] = values[i];
    ShellControl.SetParamValues(CAD_ParamBox.Values, 1);
    ShowCoordinates(x, y);
  } else if (!CommandState.Command) {
    ShellControl.ClearPositionValues();
  }
  APP_UpdateMenuMask(1);
  return 1;
}

int CAD_ViewControl::Return(double x, double y, double* values) {
  CTkmdView* view = APP_GetView();
  if (!view || !SelectWindow(view) || ViewInput.zoneActive || !TakesTypedInput()) return 1;
  if (CAD_DrawComClass* mode = DRW_ActiveMode()) {
    int done = mode->Return(x, y);
    if (mode == &ZoomRectCom) {
      if (done) ApplyZoomRect();
      if (!ViewInput.zoomRectOn) ZoomEnded(view);
    } else {
      double px, py;
      DRW_TakeModePoint(&px, &py);
    }
    return 1;
  }
  if (!CommandState.Command) return 1;
  const long fileId = CurWindow->GetFileId(), layer = CurWindow->GetDrawLayer();
  RedrawMarkers(fileId, layer, 0, 0, 1);
  SelectWindow(view);
  {
    ViewGdi gdi(view->m_hWnd);
    ViewControl.SetDrawSize(view);
    CommandState.Command->SetParam(values);
    if (CommandState.Command && CommandState.Command->Return(x, y)) {
      RepaintChanges(fileId);
      HiddenChecksAfterChange();
    }
  }
  ShowCoordinates(x, y);
  APP_UpdateMenuMask(1);
  ShowFigures(fileId, layer, view->m_windowId, 0);
  return 1;
}

int CAD_ViewControl::BackSpace(double x, double y) {
  CTkmdView* view = APP_GetView();
  if (!view || !SelectWindow(view) || ViewInput.zoneActive) return 0;
  CAD_DrawComClass* mode = ViewInput.zoomRectOn    ? &ZoomRectCom
                           : ViewInput.crossPickOn ? static_cast<CAD_DrawComClass*>(&PickCrossCom)
                           : ViewInput.midPickOn   ? static_cast<CAD_DrawComClass*>(&PickMidCom)
                                                   : nullptr;
  if (!mode && !CommandState.Command) return 0;
  const long fileId = CurWindow->GetFileId(), layer = CurWindow->GetDrawLayer();
  const int32_t cursorMode = CommandState.CursorMode;
  RedrawMarkers(fileId, layer, 0, 0, 1);
  SelectWindow(view);
  int taken = 0;
  {
    ViewGdi gdi(view->m_hWnd);
    ViewControl.SetDrawSize(view);
    if (mode == &ZoomRectCom) {
      mode->BackSpace(x, y);
      taken = 1;
    } else if (mode) {
      taken = mode->BackSpace(x, y);
    } else {
      CurFile->CancelScanElement();
      taken = CommandState.Command->BackSpace(x, y);
    }
  }
  ShowFigures(fileId, layer, view->m_windowId, 0);
  // A step gone back to with a cursor of its own shows it at once, not only
  // from the pointer's next move.
  if (CommandState.CursorMode != cursorMode) OnSetCursor(view, false);
  APP_UpdateMenuMask(1);
  return taken;
}

int CAD_ViewControl::ShortCut(int item) {
  CTkmdView* view = APP_GetView();
  if (!view || !SelectWindow(view)) return 1;
  const long fileId = CurWindow->GetFileId(), layer = CurWindow->GetDrawLayer();
  RedrawMarkers(fileId, layer, 0, 0, 1);
  SelectWindow(view);
  int changed = 0;
  if (!SpecialModeOn()) {
    ViewGdi gdi(view->m_hWnd);
    ViewControl.SetDrawSize(view);
    changed = CommandState.Command ? CommandState.Command->ShortCut(item) : ExternalEditCom.ShortCut(item);
  }
  if (changed) {
    RepaintChanges(fileId);
    HiddenChecksAfterChange();
    RedrawMarkers(fileId, layer, 0, 1, 1);
  }
  APP_UpdateMenuMask(1);
  return 1;
}

int CAD_ViewControl::Escape() {
  // A plug-in that answers 1 takes the key for itself.
  if (APP_CallAddOnHook("TKMD_CustmEscape") == 1) return 0;
  // With nothing to stop, Escape also lets go of the selected elements.
  CTkmdView* view = APP_GetView();
  if (view && !CommandState.Command && !ViewInput.zoomRectOn && SelectWindow(view)) {
    const long fileId = CurWindow->GetFileId();
    CLI_UnsetInterruptCommand();
    if (CLI_ResetSelect() > 0) RepaintChanges(fileId);
  }
  return EndCommand(0);
}

int CAD_ViewControl::EndCommand(int keepQuiet) {
  CTkmdView* view = APP_GetView();
  // The menu masking ends the command itself when no window is left.
  static bool ending = false;
  if (!view || ending) return 1;
  ending = true;
  CLI_UnsetInterruptCommand();
  int ended = 0;
  if (!CommandState.Command && !ViewInput.zoomRectOn) {
    if (SelectWindow(view)) {
      CLI_ResetSelectExternal();
      CLI_ResetSelectItem();
    }
  } else {
    if (SelectWindow(view)) RedrawMarkers(CurWindow->GetFileId(), CurWindow->GetDrawLayer(), 0, 0, 1);
    if (ViewInput.zoomRectOn) ZoomRectCom.Cancel();
    ViewInput.zoomRectOn = 0;
    if (CAD_DrawComClass* c = ViewInput.interrupt) {
      ViewInput.interrupt = nullptr;
      c->Cancel();
    }
    if (CAD_DrawComClass* c = CommandState.Command) {
      if (!ViewInput.angleInputOn && !ViewInput.crossPickOn && !ViewInput.midPickOn) {
        if (!keepQuiet) {
          c->Init();
          c->EndCommand();
          // What the command's end wrote is a step of its own for undo.
          if (SelectWindow(view) && CurFile) CurFile->SetUndo();
        }
        CommandState.Command = nullptr;
        CommandState.CursorMode = 0;
        CLI_OutputMessage(1000);
        ended = 1;
      }
    }
    APP_UpdateMenuMask(1);
    OnSetCursor(view, false);  // message 1000 stays on the prompt line
    APP_UpdateSelectButtons(0);
  }
  for (double& v : ViewInput.params) v = 0.0;
  DRW_ClearParamBox();
  UpdateTerminateButton();
  ending = false;
  return ended;
}

int CAD_ViewControl::TermCommand() {
  CTkmdView* view = APP_GetView();
  if (!view || !CommandState.Command) return 1;
  if (SelectWindow(view)) RedrawMarkers(CurWindow->GetFileId(), CurWindow->GetDrawLayer(), 0, 0, 1);
  if (CommandState.Command->Term()) {
    if (CurFile) CurFile->SetUndo();  // what the finish made is one step for undo
    view->Invalidate(TRUE);
    HiddenChecksAfterChange();
  }
  APP_UpdateMenuMask(1);
  UpdateTerminateButton();
  return 1;
}

namespace {
INT_PTR CALLBACK FinishProc(HWND, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return FALSE;
  if (msg == WM_COMMAND && LOWORD(wp) == 11) {
    ViewControl.TermCommand();
    return TRUE;
  }
  return msg == WM_COMMAND && LOWORD(wp) == IDCANCEL;  // Escape does not close it
}
}  // namespace

void CAD_ViewControl::UpdateTerminateButton() {
  if (m_finish && !IsWindow(m_finish)) m_finish = nullptr;
  if (!CLI_IsTerminateButtonOpen()) {
    if (m_finish) {
      RECT r;
      GetWindowRect(m_finish, &r);
      m_finishAt = {r.left, r.top};
      DestroyWindow(m_finish);
      m_finish = nullptr;
    }
    return;
  }
  if (m_finish) return;
  C_WINDOW* main = APP_LibMainWindow();
  HWND owner = main ? main->Hwnd() : nullptr;
  m_finish = CreateDialogParamA(App.Instance(), "TERM_BUTTON", owner, FinishProc, 0);
  if (!m_finish) return;
  if (*CLI_GetTerminateCaption()) SetWindowTextA(m_finish, CLI_GetTerminateCaption());
  if (*CLI_GetTerminateLabel()) SetDlgItemTextA(m_finish, 11, CLI_GetTerminateLabel());
  // The button sits inside the drawing view (its top right corner the first
  // time), never over a bar: a place kept from before that is not wholly
  // inside the view goes there too.
  POINT at = m_finishAt;
  if (CTkmdView* view = APP_GetView(); view && view->m_hWnd) {
    RECT v, b;
    GetClientRect(view->m_hWnd, &v);
    MapWindowPoints(view->m_hWnd, nullptr, reinterpret_cast<POINT*>(&v), 2);
    GetWindowRect(m_finish, &b);
    const LONG w = b.right - b.left, h = b.bottom - b.top;
    const bool inside = at.x >= v.left && at.y >= v.top && at.x + w <= v.right && at.y + h <= v.bottom;
    if (!inside) at = {std::max(v.left, v.right - w - 8), v.top + 8};
  }
  const UINT keep = at.x < 0 && at.y < 0 ? SWP_NOMOVE : 0;
  SetWindowPos(m_finish, HWND_TOPMOST, at.x, at.y, 0, 0, keep | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (owner) SetFocus(owner);
}

int CAD_ViewControl::ExecCommand() {
  CTkmdView* view = APP_GetView();
  if (!view || !CommandState.Command || !SelectWindow(view)) return 1;
  if (CommandState.Command->Exec()) {
    CurFile->SetUndo();
    RepaintChanges(CurWindow->GetFileId());
    HiddenChecksAfterChange();
  }
  APP_UpdateMenuMask(1);
  UpdateTerminateButton();
  return 1;
}

int CAD_ViewControl::CancelCommand() {
  CTkmdView* view = APP_GetView();
  if (!view) return 1;
  if (!CommandState.Command && !ViewInput.zoomRectOn && !ViewInput.angleInputOn) return 0;
  if (SelectWindow(view)) RedrawMarkers(CurWindow->GetFileId(), CurWindow->GetDrawLayer(), 0, 0, 1);
  int cancelled = 0;
  if (SpecialModeOn()) {
    // Of the special modes only the rectangle zoom is given up here.
    if (ViewInput.zoomRectOn) {
      ZoomRectCom.Cancel();
      ViewInput.zoomRectOn = 0;
    }
    cancelled = 1;
  } else if (CAD_DrawComClass* c = ViewInput.interrupt) {
    ViewInput.interrupt = nullptr;
    c->Cancel();
    cancelled = 1;
  } else if (CAD_DrawComClass* c = CommandState.Command) {
    const int a = c->Init();
    const int b = c->EndCommand();
    cancelled = (a || b) ? 1 : 0;
  } else {
    ExternalEditCom.Init();
  }
  APP_UpdateMenuMask(1);
  UpdateTerminateButton();
  return cancelled;
}

namespace {
// Undo and redo of the drawing view's project, with or without a command:
// a figure under way is given up first (its rubber band and markers go),
// and a change not yet closed into a step is closed, so that each undo
// takes back one whole command's change. The plug-ins hear of it last in
// any case.
void UndoOrRedo(bool redo) {
  CTkmdView* view = APP_GetView();
  if (view && SelectWindowId(view->m_windowId)) {
    if (CommandState.Command || ViewInput.zoomRectOn || ViewInput.interrupt) ViewControl.CancelCommand();
    if (SelectWindowId(view->m_windowId)) {
      const long fileId = CurWindow->GetFileId();
      ViewControl.RedrawMarkers(fileId, CurWindow->GetDrawLayer(), 0, 0, 1);
      SelectWindowId(view->m_windowId);
      CurFile->SetUndo();
      if ((redo ? CurFile->Redo() : CurFile->Undo()) == 0) {
        ViewControl.RepaintChanges(fileId);
        if (redo && SelectWindowId(view->m_windowId)) CurWindow->ResetCancel();
        HiddenChecksAfterChange();
      }
    }
    APP_UpdateMenuMask(1);
  }
  ViewControl.UpdateTerminateButton();
  APP_CallAddOnHook(redo ? "TKMD_CustmRedo" : "TKMD_CustmUndo");
}
}  // namespace

int CAD_ViewControl::Undo() {
  UndoOrRedo(false);
  return 0;
}

int CAD_ViewControl::Redo() {
  UndoOrRedo(true);
  return 0;
}

void CAD_ViewControl::EndPending() { ViewInput.numericPending = 0; }

// ---- The view's own messages ----------------------------------------------

void CAD_ViewControl::SetDrawSize(CTkmdView* view) {
  if (!view || !view->m_hWnd || !CurWindow) return;
  RECT r;
  GetClientRect(view->m_hWnd, &r);
  CurWindow->SetDrawSize(r.right - r.left, r.bottom - r.top);
}

namespace {

using paintarea::KeptPicture;
using paintarea::KeptPictures;
using paintarea::Whole;

// The view's picture in its client rectangle r, painted into dc only within
// area: the background, the paper frame and grids, the embedded items, the
// reference projects, the drawing with the selection and the highlights
// drawn over it and the temporary markers. Painted whole or in part the
// pixels within area are the same: a part is clipped to it and its prims
// asked from the prim index. The window is current.
// With a second processor the device worker draws the picture beside the
// paint; whileDrawn, when given, runs once everything is handed over,
// before the paint waits for the worker.
void PaintPicture(CTkmdView* view, CDC* dc, const RECT& r, const RECT& area,
                  const std::function<void()>& whileDrawn = nullptr) {
  const HDC hdc = dc->GetSafeHdc();
  const bool whole = Whole(r, area);
  const int saved = SaveDC(hdc);
  if (!whole) IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
  const bool deferred = TekumaDeferralPays() && TekumaBeginDeferredPaint(hdc);
  Gdi.DC(hdc);
  Gdi.Init();
  SetBkMode(hdc, TRANSPARENT);
  FileWindowList.SetCurGdi(&Gdi);
  {
    const paintarea::ClientDevice client(*CurWindow);
    std::unique_ptr<paintarea::Limit> limit;
    if (!whole) limit = std::make_unique<paintarea::Limit>(*CurWindow, area);
    CurWindow->FillBack(area.left, area.top, area.right, area.bottom);
    CurWindow->PaintPaperFrame();
    if (DisplaySwitches.m_gridDispMode) {  // else the window's own paint draws them
      CurWindow->PaintPaperFrame();
      CurWindow->PaintGrid();
    }
    // The embedded items with their trackers, under the drawing.
    int items = SaveDC(hdc);
    view->DrawItems(dc, true);
    RestoreDC(hdc, items);
    SelectWindowId(view->m_windowId);
    SetBkMode(hdc, TRANSPARENT);
    CurWindow->PaintRefer();
    CurWindow->Paint();
    // The selection and the highlights lie over the drawing, as the
    // incremental passes leave them.
    CurWindow->PaintPending1();
    CurWindow->PaintPending2();
    CurWindow->PaintPending3();
    CurWindow->PaintSelectPoints();
    CurWindow->PaintHighlight();
    CurWindow->PaintTempMarkers();
    paintarea::NotePainted(*CurWindow, *CurFile);
  }
  if (whileDrawn) whileDrawn();
  if (deferred) TekumaEndDeferredPaint(hdc);
  Gdi.DC(nullptr);
  RestoreDC(hdc, saved);
}

void PaintPictureOn(CTkmdView* view, HDC hdc, const RECT& r, const RECT& area,
                    const std::function<void()>& whileDrawn = nullptr) {
  CDC into(hdc);
  PaintPicture(view, &into, r, area, whileDrawn);
  into.Detach();
}

// What lies over the picture on the screen only: the markers (drawn by
// exclusive-or over the whole view, after a paint that took them off), and
// within area the frame's labels and the auto-scroll origin.
void PaintOverlay(CTkmdView* view, HDC hdc, const RECT& r, const RECT& area, bool markers) {
  const int saved = SaveDC(hdc);
  Gdi.DC(hdc);
  Gdi.Init();
  SetBkMode(hdc, TRANSPARENT);
  FileWindowList.SetCurGdi(&Gdi);
  if (markers) CurWindow->ShowMarkers();
  if (!Whole(r, area)) IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
  if (ViewControl.GetFrameShown()) APP_DrawNavigationFrame(&Gdi, r.right - r.left, r.bottom - r.top);
  ViewControl.DrawOriginMark(view, hdc);
  Gdi.DC(nullptr);
  RestoreDC(hdc, saved);
}

// Embedded items announce their own changes by invalidating their part of
// the view, which the kept picture does not know of.
bool MayCopy(CTkmdView* view) {
  CTkmdDoc* doc = view->GetDocument();
  return !doc || doc->ClientItems().empty();
}

// The figures drawn by exclusive-or taken off the whole view: the cursor's
// cross first, so that a band may go by the kept picture put back.
void FiguresOff(CTkmdView* view) {
  ViewGdi own(view->m_hWnd);
  CurWindow->HideCursorMark();
  CurWindow->PaintRubber();
}

// What lies over the view's kept picture on the screen, the figures drawn
// by exclusive-or aside, is what PaintOverlay draws (embedded items change
// on their own); drawn again over a part put back, the class library's
// drawing object left on the view's context as the handler has it.
[[maybe_unused]] const bool kKeptView = [] {
  paintarea::KeptViews().of = [](long windowId) -> HWND {
    CTkmdView* view = APP_FindViewByWindow(windowId);
    return view && MayCopy(view) ? view->m_hWnd : nullptr;
  };
  paintarea::KeptViews().overlayAgain = [](HWND hwnd, HDC hdc, const RECT& area) {
    CTkmdView* view = APP_FindViewByWindow(CurWindow ? CurWindow->GetWindowId() : 0);
    if (!view || view->m_hWnd != hwnd) return;
    C_GDI* const gdi = CurGdi;
    const HDC had = Gdi.DC();
    RECT r;
    GetClientRect(hwnd, &r);
    PaintOverlay(view, hdc, r, area, false);
    if (had) Gdi.DC(had);
    FileWindowList.SetCurGdi(gdi);
  };
  return true;
}();

// What the changes since the window's last paint left to paint, painted
// in the view (the window current), in the kept picture when it shows the
// same view.
void PaintDamage(CTkmdView* view, bool hideFigures) {
  paintarea::DamagePainter painter;
  painter.figuresOff = [view] { FiguresOff(view); };
  painter.markersOff = [view] {
    ViewGdi own(view->m_hWnd);
    CurWindow->InitMarker();
  };
  painter.picture = [view](HDC into, const RECT& r, const RECT& part) { PaintPictureOn(view, into, r, part); };
  painter.overlay = [view](HDC hdc, const RECT& r, const RECT& area) { PaintOverlay(view, hdc, r, area, false); };
  paintarea::PaintDamage(view->m_hWnd, hideFigures, painter);
}

}  // namespace

void CAD_ViewControl::PaintChangesIn(CTkmdView* view, int hideFigures) {
  if (view) PaintDamage(view, hideFigures != 0);
}

void CAD_ViewControl::ViewMoved(CTkmdView* view) {
  if (!view) return;
  auto it = KeptPictures().find(view->m_hWnd);
  if (it != KeptPictures().end()) it->second.moved = true;
}

void CAD_ViewControl::ForgetPicture(CTkmdView* view) {
  if (!view) return;
  auto it = KeptPictures().find(view->m_hWnd);
  if (it == KeptPictures().end()) return;
  it->second.Drop();
  KeptPictures().erase(it);
}

void CAD_ViewControl::RefineView(CTkmdView* view) {
  if (view && ShowsScaled(view)) InvalidateRect(view->m_hWnd, nullptr, FALSE);
}

bool CAD_ViewControl::ShowsScaled(CTkmdView* view) const {
  auto it = view ? KeptPictures().find(view->m_hWnd) : KeptPictures().end();
  if (it == KeptPictures().end() || it->second.scaledWindow == 0) return false;
  CAD_WindowData* w = FileWindowList.FindWindow(view->m_windowId);
  return w && it->second.ShowsScaled(*w);
}

int CAD_ViewControl::Paint(CTkmdView* view, CDC* dc) {
  if (CLI_MaskPaint()) return 1;
  long keep = FileWindowList.GetCurWindow();
  RECT r;
  GetClientRect(view->m_hWnd, &r);
  if (SelectWindow(view) && r.right > r.left && r.bottom > r.top) {
    SetDrawSize(view);
    const HDC hdc = dc->GetSafeHdc();
    // The part asked for: an expose or a change of part of the view.
    RECT area = r;
    if (auto* painting = dynamic_cast<CPaintDC*>(dc)) {
      RECT asked;
      if (IntersectRect(&asked, &painting->m_ps.rcPaint, &r)) area = asked;
    }
    // The figures leave the whole screen, not only the part painted again.
    FiguresOff(view);
    {
      ViewGdi own(view->m_hWnd);
      CurWindow->InitMarker();
    }
    CurWindow->ForgetRubber();
    CurWindow->ForgetCursorMark();
    KeptPicture& kept = KeptPictures()[view->m_hWnd];
    const bool moved = kept.moved;
    kept.moved = false;
    int dx = 0, dy = 0;
    if (!Whole(r, area) && MayCopy(view) && kept.Shows(*CurWindow, r.right, r.bottom)) {
      // An expose: the pixels are still those the view painted.
      kept.CopyTo(hdc, area);
    } else if (!Whole(r, area) && !kept.Shows(*CurWindow, r.right, r.bottom)) {
      kept.valid = false;
      PaintPicture(view, dc, r, area);
    } else if (moved && MayCopy(view) && kept.Moved(*CurWindow, r.right, r.bottom, &dx, &dy)) {
      // A pan or scroll: the part still shown moves, the strips it
      // uncovers are painted.
      area = r;
      kept.Move(dx, dy);
      kept.Note(*CurWindow);
      const RECT columns{dx > 0 ? 0 : r.right + dx, 0, dx > 0 ? dx : r.right, r.bottom};
      const RECT rows{0, dy > 0 ? 0 : r.bottom + dy, r.right, dy > 0 ? dy : r.bottom};
      // The part still shown goes to the screen beside the strips' paint:
      // the device worker copies it whenever it has no calls to draw, and
      // the paint takes what is left once it has handed everything over.
      const RECT still{dx > 0 ? dx : 0, dy > 0 ? dy : 0, dx < 0 ? r.right + dx : r.right,
                       dy < 0 ? r.bottom + dy : r.bottom};
      kept.CopyBeside(hdc, still);
      bool finished = false;
      const std::function<void()> finish = [&] {
        TekumaFinishCopyBeside();
        finished = true;
      };
      auto paint = [&](HDC into, const RECT& part) {
        PaintPictureOn(view, into, r, part, finished ? nullptr : finish);
      };
      if (dx != 0) kept.PaintIn(columns, paint);
      if (dy != 0) kept.PaintIn(rows, paint);
      if (!finished) TekumaFinishCopyBeside();
      if (dx != 0) kept.CopyTo(hdc, columns);
      if (dy != 0) kept.CopyTo(hdc, rows);
    } else if (Whole(r, area) && MayCopy(view) && kept.CanScale(*CurWindow, r.right, r.bottom)) {
      // A zoom step: the picture kept scaled to the new view at once (the
      // background where it has none); the posted message paints the view
      // whole once the messages before it have been taken, so that a run of
      // steps shows each at once and the last one painted.
      if (!kept.ScaledCovers(*CurWindow)) {
        Gdi.DC(hdc);
        Gdi.Init();
        FileWindowList.SetCurGdi(&Gdi);
        CurWindow->FillBack(r.left, r.top, r.right, r.bottom);
        Gdi.DC(nullptr);
      }
      kept.ScaleTo(hdc, *CurWindow);
      PostMessageA(view->m_hWnd, kRefineView, 0, 0);
    } else if (kept.Ready(hdc, r.right, r.bottom)) {
      area = r;
      kept.ox = kept.oy = 0;
      PaintPictureOn(view, kept.dc, r, r);
      kept.Note(*CurWindow);
      kept.CopyTo(hdc, r);
    } else {
      area = r;
      kept.valid = false;
      PaintPicture(view, dc, r, r);
    }
    SelectWindow(view);
    PaintOverlay(view, hdc, r, area, true);
    // A paint while the cursor rests (an uncovered window) shows the running
    // command's rubber bands again, once until the cursor moves.
    if (CommandState.Command) {
      POINT at{0, 0};
      GetCursorPos(&at);
      ScreenToClient(view->m_hWnd, &at);
      if (at.x == m_paintCursor.x && at.y == m_paintCursor.y) {
        if (!m_paintReshown) {
          RedrawMarkers(CurWindow->GetFileId(), CurWindow->GetDrawLayer(), view->m_windowId, 1, 0);
          m_paintReshown = 1;
        }
      } else {
        m_paintReshown = 0;
      }
      m_paintCursor = at;
    }
  } else if (view->m_windowId <= 0 || !FileWindowList.FindWindow(view->m_windowId)) {
    // The project was closed: the view shows nothing (not the closed
    // drawing's pixels) until another project comes.
    KeptPictures()[view->m_hWnd].valid = false;
    FillRect(dc->GetSafeHdc(), &r, GetSysColorBrush(COLOR_APPWORKSPACE));
  }
  if (keep > 0) SelectWindowId(keep);
  APP_CallAddOnHook("TKMD_CustmPaint");
  // The auxiliary window shows the same drawing: it follows the view's paint.
  CLI_PaintSubWindow();
  // The status bar shows the drawing rectangle the window shows and its zoom.
  if (CurWindow) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    CurWindow->GetViewRect(&x1, &y1, &x2, &y2);
    APP_ShowViewRect(x1, y1, x2, y2);
    APP_ShowZoom(CurWindow->GetZoomRate());
  }
  return 1;
}

int CAD_ViewControl::OnSize(CTkmdView* view) {
  // The window's visibility record no longer matches what it shows.
  if (view && FileWindowList.SetCurWindow(view->m_windowId) == 0 && CurWindow) CurWindow->SetViewState(0);
  return 1;
}

int CAD_ViewControl::OnKillFocus(CTkmdView* view) {
  EndAutoScroll(view);
  if (SelectWindow(view)) {
    ViewGdi gdi(view->m_hWnd);
    CurWindow->HideCursorMark();
    CurWindow->PaintRubber();
  }
  APP_CallAddOnHook("TKMD_CustmLostFocus");
  return 1;
}

int CAD_ViewControl::OnDestroy(CTkmdView* view) {
  ForgetPicture(view);
  if (!view || view->m_windowId <= 0) return 1;
  CAD_WindowData* w = FileWindowList.FindWindow(view->m_windowId);
  if (!w) return 1;
  long fileId = w->GetFileId();
  FileWindowList.DeleteWindow(view->m_windowId);
  view->m_windowId = -1;
  if (FileWindowList.CountFileWindow(fileId) == 0) {
    if (CTkmdDoc* doc = view->GetDocument()) {
      if (doc->m_fileId == fileId) {
        // The document stands for no project now: the project's embedded
        // items go with it (the host's document outlives its view).
        doc->m_fileId = 0;
        APP_DropDocumentItems(doc);
      }
    }
    APP_DropRecoveryEntry(fileId);
    FileWindowList.DeleteFile(fileId);
  }
  ShellControl.RefreshPlanLayerBar(0);
  // With the last window gone the palette and the layer box have nothing left to show.
  if (FileWindowList.CountWindow() == 0) {
    APP_MailPalette(7);
    APP_PostLayerBoxMail(4);
  }
  return 1;
}

int CAD_ViewControl::QueryClose(CTkmdView* view) {
  CAD_WindowData* w = view ? FileWindowList.FindWindow(view->m_windowId) : nullptr;
  if (!w) return 1;
  if (FileWindowList.CountFileWindow(w->GetFileId()) > 1) return 1;
  return APP_ExecBuiltinCommand(105) ? 1 : 0;
}

namespace {
// draw() in every view of the current project that takes(window), the
// view's window current and its device bound, also from within an event
// that has a view's context bound; the current window, project and device
// as they were after.
template <class Takes, class Draw>
void InViewsOfCurrentProject(Takes takes, Draw draw) {
  if (!CurFile) return;
  const long fileId = CurFile->GetFileId(), keepWindow = FileWindowList.GetCurWindow();
  C_GDI* const gdiBefore = CurGdi;
  const HDC had = Gdi.DC();
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i) {
    const long id = FileWindowList.GetWindowId(i);
    CAD_WindowData* w = FileWindowList.FindWindow(id);
    if (FileWindowList.GetWindowFileId(i) != fileId || !w || !takes(*w)) continue;
    CTkmdView* view = APP_FindViewByWindow(id);
    if (!view || !SelectWindowId(id)) continue;
    ViewGdi gdi(view->m_hWnd);
    ViewControl.SetDrawSize(view);
    draw();
  }
  if (had) Gdi.DC(had);
  FileWindowList.SetCurGdi(gdiBefore);
  if (keepWindow > 0) FileWindowList.SetCurWindow(keepWindow);
  FileWindowList.SetCurFile(fileId);
}
}  // namespace

void APP_FiguresOff(bool markersOnly) {
  InViewsOfCurrentProject(
      [markersOnly](const CAD_WindowData& w) {
        return w.IsMarkersShown() || (!markersOnly && (w.IsRubberShown() || w.m_cursorShown));
      },
      [markersOnly] {
        CurWindow->InitMarker();
        if (markersOnly) return;
        // The cursor's cross goes before the band, which may go by the kept
        // picture put back under it (that would hole a cross left standing).
        CurWindow->HideCursorMark();
        CurWindow->PaintRubber();
      });
}

void APP_MarkersOn() {
  if (!CurWindow) return;
  // Within a view's event, its device bound: shown in it, and in the other
  // views by the showing after the event.
  if (Gdi.DC()) {
    CurWindow->ShowMarkers();
    return;
  }
  // The views of the project showing the layer the command works on, as
  // the view shows them after its events.
  const long layer = CurWindow->GetDrawLayer();
  InViewsOfCurrentProject([layer](CAD_WindowData& w) { return w.GetDrawLayer() == layer; },
                          [] { CurWindow->ShowMarkers(); });
}

int APP_PaintTempMarker(int32_t index) {
  CTkmdView* view = CurWindow ? APP_FindViewByWindow(CurWindow->GetWindowId()) : nullptr;
  if (!view) return -1;
  C_GDI* const gdiBefore = CurGdi;
  const HDC had = Gdi.DC();
  {
    ViewGdi gdi(view->m_hWnd);
    ViewControl.SetDrawSize(view);
    // The marker is painted over, not by exclusive-or: the figures drawn by
    // exclusive-or come off first and go on again over it, or their taking
    // off would leave holes in it.
    CAD_WindowData& w = *CurWindow;
    const bool cursor = w.m_cursorShown != 0, band = w.IsRubberShown() != 0, markers = w.IsMarkersShown() != 0;
    const double cx = w.m_cursorX, cy = w.m_cursorY;
    if (cursor) CurWindow->HideCursorMark();
    CurWindow->PaintRubber();
    CurWindow->InitMarker();
    CurWindow->PaintTempMarker(static_cast<int>(index));
    // On the screen alone, until the view is painted again.
    paintarea::NoteDrawnBeside(*CurWindow);
    if (band) CurWindow->ShowRubber();
    if (markers) CurWindow->ShowMarkers();
    if (cursor) CurWindow->ShowCursorMark(cx, cy);
  }
  if (had) Gdi.DC(had);
  FileWindowList.SetCurGdi(gdiBefore);
  return 0;
}
