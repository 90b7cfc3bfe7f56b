// View navigation: the frame zones' operations, the view commands 1201 to
// 1220, the wheel, the middle-button auto-scroll, the stored views, and the
// display modes of a window. The zoom and scroll arithmetic is the window
// record's; this decides which operation runs on which window at which rate.
// Every change of the view except the stored views and the display modes is
// announced to the plug-ins before and after ("TKMD_CustmWindowCntl1/2").
#include <cmath>

#include "core/api/viewcalls.h"
#include "core/classlib/app.h"
#include "core/classlib/gdiobj.h"
#include "core/classlib/input.h"
#include "core/api/drawcom.h"
#include "core/commands/pickmodes.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge_base.h"
#include "core/shell/addons.h"
#include "core/shell/cursors.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/inputbox.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/viewctl.h"
#include "platform/gdi/gdifuncs.h"

namespace {

void Before() { APP_CallAddOnHook("TKMD_CustmWindowCntl1"); }
void After() { APP_CallAddOnHook("TKMD_CustmWindowCntl2"); }

bool Select(long windowId) {
  if (windowId <= 0 || FileWindowList.SetCurWindow(windowId) != 0 || !CurWindow) return false;
  return FileWindowList.SetCurFile(CurWindow->GetFileId()) == 0;
}

POINT CursorInView(CTkmdView* view) {
  POINT p{0, 0};
  GetCursorPos(&p);
  ScreenToClient(view->m_hWnd, &p);
  return p;
}

// The view of the current window before an operation: after it, a pan or
// scroll (the same zoom, another place) is told to the view, so that its
// next paint may move the picture it keeps (when it moved by whole
// pixels); with whole, the move is made one by whole pixels.
class PanWatch {
 public:
  explicit PanWatch(CTkmdView* view, bool whole = false)
      : view_(view), zoom_(CurWindow ? CurWindow->m_zoom : 0), x_(CurWindow ? CurWindow->m_offsetX : 0),
        y_(CurWindow ? CurWindow->m_offsetY : 0), window_(CurWindow), whole_(whole) {}
  void Done() {
    CAD_WindowData* w = window_;
    if (!view_ || !w || w != CurWindow || w->m_zoom != zoom_) return;
    if (w->m_offsetX == x_ && w->m_offsetY == y_) return;
    const double u = w->GetDisplayRatio();
    if (whole_ && u > 0) {
      w->m_offsetX = x_ + std::round((w->m_offsetX - x_) * u) / u;
      w->m_offsetY = y_ + std::round((w->m_offsetY - y_) * u) / u;
    }
    ViewControl.ViewMoved(view_);
  }

 private:
  CTkmdView* view_;
  double zoom_, x_, y_;
  CAD_WindowData* window_;
  bool whole_;
};

// The zone table's operation on the current window; false for a zone without one.
bool ZoneOperation(int zone) {
  CAD_WindowData* w = CurWindow;
  if (!w) return false;
  switch (zone) {
    case 4: w->ZoomReset(); return true;
    case 5: w->ZoomData(); return true;
    case 6: w->ZoomIn(); return true;
    case 8: w->ZoomOut(); return true;
    case 9: CLI_MaskPaint(0); return true;
    case 10: w->SwapPreviousView(); return true;
    case 12: w->ScrollXPlus(); return true;
    case 13: w->ScrollXMinus(); return true;
    case 14: w->ScrollYMinus(); return true;
    case 15: w->ScrollYPlus(); return true;
    case 16: w->ScrollXPlusYMinus(); return true;
    case 17: w->ScrollXPlusYPlus(); return true;
    case 18: w->ScrollXMinusYMinus(); return true;
    case 19: w->ScrollXMinusYPlus(); return true;
    default: return false;
  }
}

// The zone of a view command that is the same as a frame zone.
int ZoneOfCommand(int id) {
  static const int zones[] = {12, 13, 14, 15, 16, 17, 18, 19, 4, 5, 6, 7, 8, 9, 10};  // 1201..1215
  return id >= 1201 && id <= 1215 ? zones[id - 1201] : 0;
}

}  // namespace

int CAD_ViewControl::IsFocusInInputField() {
  HWND focus = GetFocus();
  if (!focus) return 0;
  for (HWND box : {APP_ShellBars.positionBox, APP_ShellBars.paramBox})
    if (box && IsChild(box, focus)) return 1;
  return 0;
}

void CAD_ViewControl::RunZone(CTkmdView* view, int zone) {
  if (!view || zone < 4 || zone > 19 || zone == 7 || zone == 11) return;
  if (!Select(view->m_windowId)) return;
  ViewControl.SetDrawSize(view);
  Before();
  PanWatch pan(view);
  ZoneOperation(zone);
  pan.Done();
  view->Invalidate(TRUE);
  After();
}

void CAD_ViewControl::StartZoomRect(int fromCommand) {
  if (!ViewInput.zoomRectOn) {  // the executor may have started it already
    ViewInput.zoomRectOn = 1;
    ZoomRectCom.Init();
  }
  ViewInput.zoneActive = 0;
  if (fromCommand)
    if (CTkmdView* v = APP_GetView()) OnSetCursor(v);
}

void CAD_ViewControl::WindowControl(int id) {
  if (IsFocusInInputField()) return;  // the navigation keys edit the field
  CTkmdView* drawing = APP_GetView();
  if (!drawing) return;
  if (id == 1220) {
    if (m_frameUse) {
      m_frameShown = m_frameShown ? 0 : 1;
      drawing->Invalidate(TRUE);
    }
    return;
  }
  if (id == 1212) {
    StartZoomRect(1);
    return;
  }
  bool atCursor = id >= 1217 && id <= 1219;
  if (!(id >= 1201 && id <= 1219) || id == 1212 || id == 1216) return;
  // 1. The drawing view's window, its project and drawing layer.
  if (!Select(drawing->m_windowId)) return;
  long fileId = CurWindow->GetFileId();
  long layer = CurWindow->GetDrawLayer();
  // 2, 3. The window under the mouse.
  if (!atCursor) m_windowUnderMouse = drawing->m_windowId;
  CAD_WindowData* under = FileWindowList.FindWindow(m_windowUnderMouse);
  int mode = CommandState.CursorMode;
  if (!under || under->GetFileId() != fileId || (under->GetDrawLayer() != layer && !(mode >= 2 && mode <= 5))) return;
  // 4. The cursor point in that window's view.
  if (!Select(m_windowUnderMouse)) return;
  CTkmdView* view = APP_FindViewByWindow(m_windowUnderMouse);
  if (!view) return;
  ViewControl.SetDrawSize(view);
  POINT p = CursorInView(view);
  double x = 0.0, y = 0.0;
  CurWindow->ScreenToWorld(p.x, p.y, &x, &y);
  double zoom = CurWindow->GetZoomRate();
  if (ViewInput.cursorZone == ZONE_POINT_INPUT) SnapPoint(&x, &y, CommandState.PickFlags, 0);
  double angle = CurWindow->GetDrawAngle();
  if (std::fabs(angle) > 1e-05) GEO_RotPntInPlace(0.0, 0.0, -angle, &x, &y);
  // 5. The exclusive-or figures off.
  RedrawMarkers(fileId, layer, 0, 0, 1);
  // 6.
  if (!Select(drawing->m_windowId)) return;
  ViewControl.SetDrawSize(drawing);
  Before();
  // 7.
  CAD_WindowData* w = CurWindow;
  PanWatch pan(id == 1214 ? nullptr : drawing);
  switch (id) {
    case 1214: break;  // only the repaint
    case 1217: w->CenterWindow(x, y); break;
    case 1218: w->ZoomWindow(x, y, zoom); break;
    case 1219: w->ZoomWindow2(x, y, zoom); break;
    default: ZoneOperation(ZoneOfCommand(id)); break;
  }
  pan.Done();
  // 8.
  drawing->Invalidate(TRUE);
  After();
  // 9. The cursor stays on the same drawing point.
  if (atCursor) {
    int sx = 0, sy = 0;
    w->WorldToScreen(x, y, &sx, &sy, 1);
    POINT s{sx, sy};
    ClientToScreen(drawing->m_hWnd, &s);
    SetCursorPos(s.x, s.y);
  }
}

void CAD_ViewControl::StoredView(int id) {
  if (!Select(APP_GetViewWindowId())) return;
  if (id == 1364) {
    m_storeMode = m_storeMode ? 0 : 1;
    return;
  }
  int slot = id == 1361 ? 0 : id == 1362 ? 1 : id == 1363 ? 2 : id == 1366 ? 3 : -1;
  if (slot < 0) return;
  if (m_storeMode) {
    m_storeMode = 0;
    CurWindow->MemoryWindow(slot);
    return;
  }
  CurWindow->RestoreWindow(slot);
  if (CTkmdView* v = APP_FindViewByWindow(FileWindowList.GetCurWindow())) v->Invalidate(TRUE);
}

int CAD_ViewControl::MouseWheel(CTkmdView* view, short delta) {
  EndAutoScroll(view);
  if (!view || ViewInput.numericPending) return 1;
  m_windowUnderMouse = view->m_windowId;
  CTkmdView* drawing = APP_GetView();
  CAD_WindowData* drawingWindow = drawing ? FileWindowList.FindWindow(drawing->m_windowId) : nullptr;
  CAD_WindowData* own = FileWindowList.FindWindow(view->m_windowId);
  if (!drawingWindow || !own || own->GetFileId() != drawingWindow->GetFileId() || ViewInput.zoneActive ||
      own->GetDrawLayer() < 0)
    return 1;
  int32_t actions[4] = {};
  CustmData.GetWheelActions(actions);
  bool shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
  bool ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
  int action = actions[shift ? (ctrl ? 3 : 2) : (ctrl ? 1 : 0)];
  if (!Select(view->m_windowId)) return 1;
  ViewControl.SetDrawSize(view);
  // Ctrl alone zooms about the point under the pointer, as drawing programs
  // do; the wheel alone and with Shift keep their settings' actions.
  // The wheel's scroll, a step of its own rate, goes by whole pixels (at
  // most half a pixel from the rate), so that the view moves its picture.
  PanWatch pan(view, true);
  const int changed = ctrl && !shift ? ZoomAtCursor(view, delta) : WheelAction(action, delta);
  if (changed) {
    pan.Done();
    view->Invalidate(TRUE);
  }
  return 1;
}

int CAD_ViewControl::ZoomAtCursor(CTkmdView* view, short delta) {
  CAD_WindowData* w = CurWindow;
  if (!w) return 0;
  const POINT p = CursorInView(view);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  w->ScreenToWorld(p.x, p.y, &x0, &y0);
  Before();
  const double rate = CustmData.GetWheelZoomRate() / 100.0;
  delta >= 0 ? w->ZoomInBy(rate) : w->ZoomOutBy(rate);
  // The centre moves by what the zoom moved the point under the pointer
  // (the draw size takes the new zoom into the conversion).
  ViewControl.SetDrawSize(view);
  w->ScreenToWorld(p.x, p.y, &x1, &y1);
  double cx = 0, cy = 0, zoom = 0;
  w->GetStatus(&cx, &cy, &zoom);
  w->SetStatus(cx + (x0 - x1), cy + (y0 - y1), zoom);
  w->SetViewState(0);
  After();
  return 1;
}

int CAD_ViewControl::WheelAction(int action, short delta) {
  const double scroll = CustmData.GetWheelScrollRate() / 100.0;
  const double zoom = CustmData.GetWheelZoomRate() / 100.0;
  Before();
  CAD_WindowData* w = CurWindow;
  if (!w || action < 0 || action > 3) return 0;
  switch (action) {
    case 0: delta >= 0 ? w->ScrollYMinusBy(scroll) : w->ScrollYPlusBy(scroll); break;
    case 1: delta >= 0 ? w->ScrollXPlusBy(scroll) : w->ScrollXMinusBy(scroll); break;
    case 2: delta >= 0 ? w->ZoomInBy(zoom) : w->ZoomOutBy(zoom); break;
    case 3: WindowControl(1218); return 0;  // brings its own pair of hooks
  }
  After();
  return 1;
}

int CAD_ViewControl::MButtonDown(CTkmdView* view) {
  if (!view || ViewInput.zoneActive || m_autoScrollOn) return 1;
  m_autoScrollWindow = view->m_windowId;
  POINT p = CursorInView(view);
  m_originX = p.x;
  m_originY = p.y;
  m_autoScrollOn = 1;
  DrawOriginMark(view);
  return 1;
}

int CAD_ViewControl::MButtonUp(CTkmdView* view) {
  if (!view || ViewInput.zoneActive) return 1;
  POINT p = CursorInView(view);
  // A click without moving starts a hands-free auto-scroll.
  if (p.x == m_originX && p.y == m_originY) return 1;
  EndAutoScroll(view);
  return 1;
}

namespace {
struct MarkBitmap {
  HBITMAP bitmap = nullptr;
  int w = 0, h = 0;
};
MarkBitmap& Mark() {
  static MarkBitmap m;
  if (!m.bitmap) {
    m.bitmap = LoadBitmapA(App.Instance(), "IDB_IMOUSE_ORIGIN");
    BITMAP info{};
    if (m.bitmap && GetObjectA(m.bitmap, sizeof info, &info)) m.w = info.bmWidth, m.h = info.bmHeight;
  }
  return m;
}
}  // namespace

void CAD_ViewControl::DrawOriginMark(CTkmdView* view, HDC dc) {
  if (ViewInput.zoneActive || !m_autoScrollOn) return;
  if (!view) view = APP_GetView();
  if (!view) return;
  MarkBitmap& m = Mark();
  if (!m.bitmap) return;
  HDC target = dc ? dc : GetDC(view->m_hWnd);
  if (!target) return;
  HDC memory = CreateCompatibleDC(target);
  HGDIOBJ old = SelectObject(memory, m.bitmap);
  BitBlt(target, m_originX - m.w / 2, m_originY - m.h / 2, m.w, m.h, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  if (!dc) ReleaseDC(view->m_hWnd, target);
}

void CAD_ViewControl::EndAutoScroll(CTkmdView* view) {
  if (!m_autoScrollOn) return;
  m_autoScrollOn = 0;
  CTkmdView* marked = APP_FindViewByWindow(m_autoScrollWindow);
  if (marked) {
    MarkBitmap& m = Mark();
    RECT r{m_originX - m.w / 2, m_originY - m.h / 2, m_originX - m.w / 2 + m.w, m_originY - m.h / 2 + m.h};
    InvalidateRect(marked->m_hWnd, &r, FALSE);
  }
  if (view) MouseMove(view);
}

void CAD_ViewControl::AutoScrollStep(CTkmdView* view) {
  if (!view || !Select(view->m_windowId)) return;
  POINT p = CursorInView(view);
  const double ox = m_originX, oy = m_originY;
  double radians = 0.0;
  if (p.x != m_originX || p.y != m_originY) SGE_Angle2Pnt_02(ox, oy, p.x, 2.0 * oy - p.y, &radians);
  double degrees = radians * 360.0 / 6.283185307;
  auto rate = [](int d) { return d < 30 ? 0.0 : d < 100 ? 0.01 : 0.15; };
  double xRate = rate(std::abs(p.x - m_originX)), yRate = rate(std::abs(p.y - m_originY));
  Before();
  Select(view->m_windowId);
  ViewControl.SetDrawSize(view);
  CAD_WindowData* w = CurWindow;
  PanWatch pan(view);
  // The bounds of each quarter belong to it; a tolerance keeps an exact
  // 45-degree step where the conversion to degrees rounds it.
  const double eps = 1e-7;
  bool scrolled = false;
  if (degrees >= 45.0 - eps && degrees <= 135.0 + eps) {
    Mouse.Cursor(APP_Cursor(CR_UP_ARROW).Cursor());
    if (yRate > 0.0) w->ScrollYMinusBy(yRate), scrolled = true;
  } else if (degrees > 135.0 && degrees <= 225.0 + eps) {
    Mouse.Cursor(APP_Cursor(CR_LEFT_ARROW).Cursor());
    if (xRate > 0.0) w->ScrollXPlusBy(xRate), scrolled = true;
  } else if (degrees > 225.0 && degrees <= 315.0 + eps) {
    Mouse.Cursor(APP_Cursor(CR_DOWN_ARROW).Cursor());
    if (yRate > 0.0) w->ScrollYPlusBy(yRate), scrolled = true;
  } else {
    Mouse.Cursor(APP_Cursor(CR_RIGHT_ARROW).Cursor());
    if (xRate > 0.0) w->ScrollXMinusBy(xRate), scrolled = true;
  }
  if (scrolled) {
    pan.Done();
    view->Invalidate(TRUE);
    After();
  }
}

void CAD_ViewControl::SetWysiwygMode(int mode) {
  CTkmdView* drawing = APP_GetView();
  if (!drawing || drawing->m_windowId <= 0 || !Select(drawing->m_windowId)) return;
  if (CurWindow->GetWysiwygMode() == mode) return;
  CurWindow->SetWysiwygMode(mode);
  drawing->Invalidate(TRUE);
  DisplaySwitches.m_wysiwygMode = mode;
}

void CAD_ViewControl::SetWysiwygLevel(int level) {
  CTkmdView* drawing = APP_GetView();
  if (!drawing || drawing->m_windowId <= 0 || !Select(drawing->m_windowId)) return;
  if (CurWindow->GetWysiwygLevel() == level) return;
  CurWindow->SetWysiwygLevel(level);
  drawing->Invalidate(TRUE);
  DisplaySwitches.m_wysiwygLevel = level;
}

void CAD_ViewControl::SetHiddenMode(int on, long windowId) {
  if (windowId == 0) windowId = APP_GetViewWindowId();
  if (windowId < 1 || !Select(windowId)) return;
  CAD_FileData* f = CurFile;
  f->ResetSelectExternal();
  f->ResetSelectPrim();
  f->ResetSelectObject();
  f->ResetSelectGroup();
  f->ResetSelectPoint();
  RepaintChanges(f->GetFileId());
  Select(windowId);
  CurWindow->SetHiddenMode(on);
  if (on) {
    Mouse.Wait();
    f->HideProcess();
    LONG keep = f->GetCurRefer();
    if (f->StartRefer() == 0) {
      while (CAD_FileData* refer = f->NextRefer()) refer->HideProcess();
      f->EndRefer();
    }
    f->SetCurRefer(keep);
    Mouse.Arrow();
  }
  if (CTkmdView* v = APP_FindViewByWindow(windowId)) v->Invalidate(TRUE);
}

int CAD_ViewControl::OnSetCursor(CTkmdView* view, bool hint) {
  if (!view) return 0;
  if (ViewInput.gestureHeld) return UpdateGestureCursor(view);
  CAD_WindowData* w = FileWindowList.FindWindow(view->m_windowId);
  const int pointInput = (w && w->GetDrawLayer() >= 0) || CommandState.CursorMode == CURSOR_POINT_ALWAYS;
  return UpdateCursor(view, pointInput, hint);
}

int CAD_ViewControl::UpdateGestureCursor(CTkmdView* view) {
  if (!view) return 0;
  POINT p = CursorInView(view);
  return APP_SetGestureCursor(p.x, p.y, ViewInput.gestureX, ViewInput.gestureY);
}

int CAD_ViewControl::UpdateCursor(CTkmdView* view, int pointInput, bool hint) {
  if (!view) return 0;
  RECT r;
  GetClientRect(view->m_hWnd, &r);
  POINT p = CursorInView(view);
  int changed = APP_SetViewCursor(p.x, p.y, r.right - r.left, r.bottom - r.top, pointInput);
  if (hint) ShellControl.ShowZoneTip(ViewInput.cursorZone);
  return changed;
}
