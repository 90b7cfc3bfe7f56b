// The view controller: mouse events of the views, key commands, ending,
// cancelling and finishing commands, snapping and the cursor constraints,
// the exclusive-or figures around every event, and the repaint of what a
// command changed.
#include "core/dialogs/angledlg.h"
#include "core/shell/palette.h"
#include "core/shell/viewctl.h"

#include <cmath>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/classlib/app.h"
#include "core/classlib/window.h"
#include "core/api/selection.h"
#include "core/classlib/gdi.h"
#include "core/classlib/input.h"
#include "core/commands/drawcom.h"
#include "core/commands/framework.h"
#include "core/commands/pickmodes.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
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
#include "core/shell/shellcontrol.h"
#include "core/shell/shell.h"

CAD_InputState ViewInput;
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

void SetDrawSizeOf(CTkmdView* view) {
  RECT r;
  GetClientRect(view->m_hWnd, &r);
  if (CurWindow) CurWindow->SetDrawSize(r.right - r.left, r.bottom - r.top);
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

void CAD_ViewControl::SnapPoint(double* x, double* y, int mask, int hover) {
  if (!CurWindow || !CurFile || CAD_MouseState != 0) return;
  if (m_pickHook && m_pickHook(x, y)) return;  // the hook placed the point
  // The window's pick moves the point onto the element point it found;
  // without a snap the point is rounded to the step the zoom shows.
  LONG kind = CurWindow->PickPoint(mask, x, y, CommandState.DivideCount, CommandState.OffsetDistance, hover);
  if (kind == 0) CurWindow->RoundPoint(x, y);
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
    SetDrawSizeOf(view);
    if (show) {
      if (!CurWindow->IsRubberShown()) CurWindow->ShowRubber();
      if (whole)
        CurWindow->ShowMarkers();
      else
        CurWindow->ShowNewMarkers();
    } else {
      CurWindow->PaintRubber();
      CurWindow->HideCursorMark();
      if (whole) CurWindow->InitMarker();
    }
  }
  if (!show)
    if (CAD_FileData* f = FileWindowList.FindFile(fileId)) f->ClearRubber();
  if (keepWindow > 0) SelectWindowId(keepWindow);
}

void CAD_ViewControl::RepaintChanges(long fileId) {
  CTkmdView* drawing = APP_GetView();
  if (!drawing || !SelectWindowId(drawing->m_windowId)) return;
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i) {
    long id = FileWindowList.GetWindowId(i);
    if (FileWindowList.GetWindowFileId(i) != fileId) continue;
    CTkmdView* view = APP_FindViewByWindow(id);
    if (!view || !SelectWindowId(id)) continue;
    ViewGdi gdi(view->m_hWnd);
    SetDrawSizeOf(view);
    CurWindow->PaintChanges();
  }
  if (SelectWindowId(drawing->m_windowId)) CurWindow->ResetCancel();
}

void CAD_ViewControl::RepaintDrawingView() {
  if (CTkmdView* v = APP_GetView())
    if (SelectWindowId(v->m_windowId)) RepaintChanges(CurWindow->GetFileId());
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
}  // namespace

int CAD_ViewControl::LButtonDown(CTkmdView* view) {
  FinishFollows follows;
  m_leftPressed = 1;
  EndAutoScroll(view);
  if (!SelectWindow(view) || ViewInput.zoneActive || CurWindow->GetDrawLayer() < 0) return 1;
  ViewGdi gdi(view->m_hWnd);
  SetDrawSizeOf(view);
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
  else if (CommandState.Command && !ViewInput.gestureHeld)
    changed = CommandState.Command->LButtonDown(x, y);
  if (changed) RepaintChanges(CurWindow->GetFileId());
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
  SetDrawSizeOf(view);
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
      if (ViewInput.cursorZone == 1 && mode != &ZoomRectCom) SnapPoint(&x, &y, CommandState.PickFlags, 0);
      int done = mode->LButtonUp(x, y);
      if (mode == &ZoomRectCom) {
        if (done) ApplyZoomRect();
      } else if (mode != &AngleCom) {  // the angle command gives no point back
        double px, py;
        DRW_TakeModePoint(&px, &py);
      }
    } else if (!SpecialModeOn()) {
      if (ViewInput.interrupt) {
        if (ViewInput.cursorZone == 1) SnapPoint(&x, &y, CommandState.PickFlags, 0);
        ViewInput.interrupt->LButtonUp(x, y);
      } else if (!ViewInput.gestureHeld && CommandState.Command) {
        if (ViewInput.cursorZone == 1)
          SnapPoint(&x, &y, CommandState.PickFlags, 0);
        else
          Placed(&x, &y);
        CommandState.Command->LButtonUp(x, y);
        CAD_MouseState = 0;
      }
    }
    RepaintChanges(fileId);
  }
  RedrawMarkers(fileId, layer, 0, 1, 1);
  if (zone == 7) StartZoomRect(0);
  SelectWindow(view);
  ShellControl.ShowZoneTip(ViewInput.cursorZone);
  return 1;
}

int CAD_ViewControl::MouseMove(CTkmdView* view) {
  if (ViewInput.numericPending || !view) return 1;
  m_windowUnderMouse = view->m_windowId;
  CTkmdView* drawing = APP_GetView();
  if (!drawing || !SelectWindow(view)) return 1;
  long fileId = CurWindow->GetFileId();
  CAD_WindowData* drawingWindow = FileWindowList.FindWindow(drawing->m_windowId);
  if (!drawingWindow || drawingWindow->GetFileId() != fileId) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return 1;
  }
  long layer = CurWindow->GetDrawLayer();
  if (ViewInput.zoneActive || layer < 0) {
    UpdateCursor(view);
    return 1;
  }
  if (m_autoScrollOn || Mouse.Middle()) {
    AutoScrollStep(view);
    return 1;
  }
  int dx = 0, dy = 0;
  double x, y;
  ViewGdi gdi(view->m_hWnd);
  SetDrawSizeOf(view);
  CursorPoint(view, &x, &y, &dx, &dy);
  if (CAD_MouseState == 0 && dx == ViewInput.lastX && dy == ViewInput.lastY) return 1;
  ViewInput.lastX = dx;
  ViewInput.lastY = dy;
  CurFile->ClearSnapPoint();
  CurWindow->PaintRubber();
  CurWindow->HideCursorMark();
  CurFile->ClearRubber();
  if (CAD_MouseState == 1 || CAD_MouseState == 3) x = ViewInput.pickX, y = ViewInput.pickY;
  bool left = Mouse.Left() != 0;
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
  } else if (!SpecialModeOn() && !Mouse.Right()) {
    CAD_DrawComClass* c = ViewInput.interrupt ? ViewInput.interrupt : CommandState.Command;
    if (c) {
      if (left)
        c->LButtonDownMove(x, y);
      else
        c->LButtonUpMove(x, y);
      if (c == CommandState.Command) DRW_ShowParams(c);
    }
  }
  ShellControl.SetPositionValues(x, y, x - FixPoint.X, y - FixPoint.Y);
  if (!CurWindow->IsRubberShown()) CurWindow->ShowRubber();
  CurWindow->ShowNewMarkers();
  if (ViewInput.gestureMode && ViewInput.gestureHeld && !Mouse.Right()) ViewInput.gestureHeld = 0;
  UpdateCursor(view);
  return 1;
}

int CAD_ViewControl::RButtonEvent(CTkmdView* view, unsigned message) {
  FinishFollows follows;
  CAD_MouseState = 0;
  EndAutoScroll(view);
  if (!SelectWindow(view)) return 1;
  long fileId = CurWindow->GetFileId();
  if (message == WM_RBUTTONDOWN) RedrawMarkers(fileId, CurWindow->GetDrawLayer(), 0, 0, 1);
  SelectWindow(view);
  if (!ViewInput.zoneActive && CurWindow->FindDrawLayer() >= 0) {
    ViewGdi gdi(view->m_hWnd);
    SetDrawSizeOf(view);
    double x, y;
    int px = 0, py = 0;
    CursorPoint(view, &x, &y, &px, &py);
    int changed = 0;
    if (CAD_DrawComClass* mode = DRW_ActiveMode()) {
      if (message == WM_RBUTTONDOWN) changed = mode->RButtonDown(x, y);
    } else if (ViewInput.interrupt) {
      changed = ViewInput.interrupt->RButtonDown(x, y);
    } else if (!SpecialModeOn()) {
      if (ViewInput.cursorZone == 1) SnapPoint(&x, &y, CommandState.PickFlags, 0);
      if (CAD_DrawComClass* c = CommandState.Command) {
        if (message == WM_LBUTTONDBLCLK) {
          changed = c->LButtonDClick(x, y);
        } else if (ViewInput.gestureMode) {
          if (message == WM_RBUTTONDOWN) {
            ViewInput.gestureHeld = 1;
            ViewInput.gestureUsed = 0;
            ViewInput.gestureX = px;
            ViewInput.gestureY = py;
          } else if (ViewInput.gestureHeld && !ViewInput.gestureUsed) {
            changed = c->RButtonDown(x, y) | c->RButtonUp(x, y);
          }
          if (message == WM_RBUTTONUP) ViewInput.gestureHeld = 0;
        } else {
          changed = message == WM_RBUTTONDOWN ? c->RButtonDown(x, y) : c->RButtonUp(x, y);
        }
      }
    }
    if (changed) RepaintChanges(fileId);
  }
  if (message == WM_RBUTTONUP) ViewInput.rightReleased = 1;
  return 1;
}

// ---- Keys and command ends ------------------------------------------------

int CAD_ViewControl::KeyCommand(int id) {
  FinishFollows follows;
  CTkmdView* view = APP_GetView();
  if (!view || !SelectWindow(view)) return 1;
  // The point typed in the positioning box (the cursor's while there is no
  // box) and the parameter box as typed.
  double x = 0.0, y = 0.0;
  if (APP_ShellBars.positionBox)
    ShellControl.GetPositionValues(&x, &y, nullptr, nullptr, 0);
  else
    CursorPoint(view, &x, &y);
  double* values = ViewInput.params;
  if (id == 2001 || id == 2004 || id == 2005) DRW_ReadParamBox(values);
  switch (id) {
    case 2001: Tab(x, y, values); return Return(x, y, values);
    case 2002: return Escape();
    case 2003: return BackSpace(x, y);
    case 2004:
    case 2005: ShellControl.MoveInputFocus(id == 2004 ? 1 : -1); return Tab(x, y, values);
    case 2011: {
      ShortCut(id);
      // The element scan moves on to its next equally near candidate.
      LONG prim = -1, element = -1;
      char kind = 0;
      double values[7];
      if (CurFile && CurFile->NextScanElement(&prim, &element, &kind, values) != 0)
        RepaintChanges(CurWindow->GetFileId());
      return 1;
    }
    case 1365: return ShortCut(id);
    case 2012: return TermCommand();
    default: return 1;
  }
}

int CAD_ViewControl::Tab(double x, double y, double* values) {
  CTkmdView* view = APP_GetView();
  if (!view || !SelectWindow(view) || ViewInput.zoneActive) return 1;
  if (CommandState.Command && !SpecialModeOn()) {
    ViewGdi gdi(view->m_hWnd);
    SetDrawSizeOf(view);
    CommandState.Command->SetParam(values);
    CommandState.Command->GetParam(values);
    CommandState.Command->Tab(x, y);
    for (int i = 0; i < 6; ++i) CAD_ParamBox.Values[i] = values[i];
    ShellControl.SetParamValues(CAD_ParamBox.Values, 1);
    ShellControl.SetPositionValues(x, y, x - FixPoint.X, y - FixPoint.Y);
  }
  return 1;
}

int CAD_ViewControl::Return(double x, double y, double* values) {
  CTkmdView* view = APP_GetView();
  if (!view || !SelectWindow(view) || ViewInput.zoneActive) return 1;
  if (CAD_DrawComClass* mode = DRW_ActiveMode()) {
    int done = mode->Return(x, y);
    if (mode == &ZoomRectCom) {
      if (done) ApplyZoomRect();
    } else {
      double px, py;
      DRW_TakeModePoint(&px, &py);
    }
    return 1;
  }
  if (!CommandState.Command || SpecialModeOn()) return 1;
  long fileId = CurWindow->GetFileId();
  RedrawMarkers(fileId, CurWindow->GetDrawLayer(), 0, 0, 1);
  SelectWindow(view);
  ViewGdi gdi(view->m_hWnd);
  SetDrawSizeOf(view);
  CommandState.Command->SetParam(values);
  if (CommandState.Command->Return(x, y)) RepaintChanges(fileId);
  return 1;
}

int CAD_ViewControl::BackSpace(double x, double y) {
  CTkmdView* view = APP_GetView();
  if (!view || !SelectWindow(view) || ViewInput.zoneActive) return 0;
  ViewGdi gdi(view->m_hWnd);
  if (CurFile) CurFile->CancelScanElement();
  if (CAD_DrawComClass* mode = DRW_ActiveMode()) return mode->BackSpace(x, y);
  if (!CommandState.Command) return 0;
  return CommandState.Command->BackSpace(x, y);
}

int CAD_ViewControl::ShortCut(int item) {
  CTkmdView* view = APP_GetView();
  if (!view || !SelectWindow(view)) return 1;
  long fileId = CurWindow->GetFileId();
  if (!SpecialModeOn() && CommandState.Command && CommandState.Command->ShortCut(item)) RepaintChanges(fileId);
  return 1;
}

int CAD_ViewControl::Escape() {
  // A plug-in that answers 1 takes the key for itself.
  if (APP_CallAddOnHook("TKMD_CustmEscape") == 1) return 1;
  // With nothing to stop, Escape lets go of the selection.
  CTkmdView* view = APP_GetView();
  if (view && !CommandState.Command && !ViewInput.zoomRectOn && SelectWindow(view)) {
    CLI_UnsetInterruptCommand();
    if (CLI_ResetSelect() > 0) RepaintChanges(CurWindow->GetFileId());
    DRW_ClearParamBox();
    return 0;
  }
  return EndCommand(0);
}

int CAD_ViewControl::EndCommand(int keepQuiet) {
  CTkmdView* view = APP_GetView();
  if (!view) return 1;
  CLI_UnsetInterruptCommand();
  int ended = 0;
  if (CommandState.Command || ViewInput.zoomRectOn) {
    if (SelectWindow(view)) RedrawMarkers(CurWindow->GetFileId(), CurWindow->GetDrawLayer(), 0, 0, 1);
    ViewInput.zoomRectOn = 0;
    if (CAD_DrawComClass* c = CommandState.Command) {
      if (!ViewInput.angleInputOn && !ViewInput.crossPickOn && !ViewInput.midPickOn) {
        if (!keepQuiet) {
          c->Init();
          c->EndCommand();
        }
        CommandState.Command = nullptr;
        CommandState.CursorMode = 0;
        CLI_OutputMessage(1000);
        ended = 1;
      }
    }
    APP_UpdateSelectButtons(0);
  }
  for (double& v : ViewInput.params) v = 0.0;
  DRW_ClearParamBox();
  return ended;
}

int CAD_ViewControl::TermCommand() {
  CTkmdView* view = APP_GetView();
  if (!view || !CommandState.Command) return 1;
  if (CommandState.Command->Term()) view->Invalidate(TRUE);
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
  const UINT keep = m_finishAt.x < 0 ? SWP_NOMOVE : 0;
  SetWindowPos(m_finish, HWND_TOPMOST, m_finishAt.x, m_finishAt.y, 0, 0,
               keep | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (owner) SetFocus(owner);
}

int CAD_ViewControl::ExecCommand() {
  CTkmdView* view = APP_GetView();
  if (!view || !CommandState.Command || !SelectWindow(view)) return 1;
  if (CommandState.Command->Exec()) {
    CurFile->SetUndo();
    RepaintChanges(CurWindow->GetFileId());
  }
  return 1;
}

int CAD_ViewControl::CancelCommand() {
  CTkmdView* view = APP_GetView();
  if (!view) return 1;
  if (!CommandState.Command && !ViewInput.zoomRectOn && !ViewInput.angleInputOn) return 0;
  if (SpecialModeOn()) {
    ViewInput.zoomRectOn = 0;
    return 1;
  }
  if (CAD_DrawComClass* c = ViewInput.interrupt) {
    ViewInput.interrupt = nullptr;
    c->Cancel();
    return 1;
  }
  if (CAD_DrawComClass* c = CommandState.Command) return (c->Init() | c->EndCommand()) ? 1 : 0;
  return 0;
}

int CAD_ViewControl::Undo() {
  CTkmdView* view = APP_GetView();
  if (view && (CommandState.Command || ViewInput.zoomRectOn) && SelectWindow(view) && CurFile->Undo() == 0)
    RepaintChanges(CurWindow->GetFileId());
  return 0;
}

int CAD_ViewControl::Redo() {
  CTkmdView* view = APP_GetView();
  if (view && (CommandState.Command || ViewInput.zoomRectOn) && SelectWindow(view) && CurFile->Redo() == 0) {
    RepaintChanges(CurWindow->GetFileId());
    CurWindow->ResetCancel();
  }
  return 0;
}

void CAD_ViewControl::EndPending() { ViewInput.numericPending = 0; }

// ---- The view's own messages ----------------------------------------------

int CAD_ViewControl::Paint(CTkmdView* view, CDC* dc) {
  long keep = FileWindowList.GetCurWindow();
  RECT r;
  GetClientRect(view->m_hWnd, &r);
  if (SelectWindow(view) && r.right > r.left && r.bottom > r.top) {
    CurWindow->SetDrawSize(r.right - r.left, r.bottom - r.top);
    Gdi.DC(dc->GetSafeHdc());
    Gdi.Init();
    SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    FileWindowList.SetCurGdi(&Gdi);
    CurWindow->FillBack(0, 0, r.right, r.bottom);
    CurWindow->PaintPaperFrame();
    if (DisplaySwitches.m_gridDispMode) {  // else the window's own paint draws them
      CurWindow->PaintPaperFrame();
      CurWindow->PaintGrid();
    }
    CurWindow->ForgetRubber();
    CurWindow->ForgetCursorMark();
    // The embedded items with their trackers, under the drawing.
    int saved = SaveDC(dc->GetSafeHdc());
    view->DrawItems(dc, true);
    RestoreDC(dc->GetSafeHdc(), saved);
    SelectWindow(view);
    CurWindow->PaintRefer();
    CurWindow->Paint();
    CurWindow->PaintPending2();
    CurWindow->ShowMarkers();
    if (m_frameShown) APP_DrawNavigationFrame(&Gdi, r.right - r.left, r.bottom - r.top);
    DrawOriginMark(view, dc->GetSafeHdc());
    Gdi.DC(nullptr);
  }
  if (keep > 0) SelectWindowId(keep);
  // 8. The status bar shows the drawing rectangle the window shows and its zoom.
  if (CurWindow) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    CurWindow->GetViewRect(&x1, &y1, &x2, &y2);
    APP_ShowViewRect(x1, y1, x2, y2);
    APP_ShowZoom(CurWindow->GetZoomRate());
  }
  return 1;
}

int CAD_ViewControl::OnSize(CTkmdView*) { return 1; }

int CAD_ViewControl::OnKillFocus(CTkmdView* view) {
  EndAutoScroll(view);
  if (SelectWindow(view)) {
    ViewGdi gdi(view->m_hWnd);
    CurWindow->PaintRubber();
    CurWindow->HideCursorMark();
  }
  return 1;
}

int CAD_ViewControl::OnDestroy(CTkmdView* view) {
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

int APP_PaintTempMarker(int32_t index) {
  CTkmdView* view = CurWindow ? APP_FindViewByWindow(CurWindow->GetWindowId()) : nullptr;
  if (!view) return -1;
  ViewGdi gdi(view->m_hWnd);
  SetDrawSizeOf(view);
  CurWindow->PaintTempMarker(static_cast<int>(index));
  return 0;
}
