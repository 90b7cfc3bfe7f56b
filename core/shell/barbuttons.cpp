// The accessors of the main frame's bars, and the coordinate box's pick,
// constraint, selection-kind and scan-mode buttons, which follow the
// command state through the box's check operation.
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"

// The bars are members of the main frame, so these pointers are good only as long as the frame is,
// and they are null while there is no frame. A bar that is returned may still have no window; the
// callers below test m_hWnd before they use it.
CMainBar* APP_GetMainBar() { return APP_GetMainFrame() ? &APP_GetMainFrame()->m_mainBar : nullptr; }
CCoordinateBox* APP_GetCoordinateBox() { return APP_GetMainFrame() ? &APP_GetMainFrame()->m_coordinateBox : nullptr; }
CPersonalBox* APP_GetPersonalBox() { return APP_GetMainFrame() ? &APP_GetMainFrame()->m_personalBox : nullptr; }
CPromptStatusBar* APP_GetStatusBar() { return APP_GetMainFrame() ? &APP_GetMainFrame()->m_statusBar : nullptr; }
CProgressStatusBar* APP_GetProgressBar() { return APP_GetMainFrame() ? &APP_GetMainFrame()->m_progressBar : nullptr; }

// Attaches the four combo wrappers again at each call, so they follow the controls the bar's
// window holds now. Without a window the bar is returned with its wrappers untouched.
CSystemMenuBar* APP_GetSystemMenuBar() {
  CMainFrame* f = APP_GetMainFrame();
  if (!f) return nullptr;
  CSystemMenuBar& bar = f->m_systemBar;
  for (int i = 0; i < 4; ++i) {
    // The order here is the order of the control ids: 1631 line style, 1632 font, 1633 colour,
    // 1634 pattern.
    CComboBox* box[] = {&bar.m_lstyle, &bar.m_font, &bar.m_color, &bar.m_pattern};
    if (bar.m_hWnd) box[i]->Attach(GetDlgItem(bar.m_hWnd, 1631 + i));
  }
  return &bar;
}

CPlanLayerBar* APP_GetPlanLayerBar() {
  CMainFrame* f = APP_GetMainFrame();
  if (!f) return nullptr;
  if (f->m_layerBar.m_hWnd) {
    f->m_layerBar.m_plan.Attach(GetDlgItem(f->m_layerBar.m_hWnd, 1635));
    f->m_layerBar.m_layer.Attach(GetDlgItem(f->m_layerBar.m_hWnd, 1636));
  }
  return &f->m_layerBar;
}

// Binds the box's controls at each call once the window exists; before that the box comes back
// unbound.
CPositioningBox* APP_GetPositionBox() {
  CMainFrame* f = APP_GetMainFrame();
  if (!f) return nullptr;
  if (f->m_positionBox.m_hWnd) f->m_positionBox.BindControls();
  return &f->m_positionBox;
}

CParameterBox* APP_GetParamBox() {
  CMainFrame* f = APP_GetMainFrame();
  if (!f) return nullptr;
  if (f->m_paramBox.m_hWnd) f->m_paramBox.BindControls();
  return &f->m_paramBox;
}

// This and the four calls below do nothing while the status bar or its window is missing, so
// callers need no test of their own.
void APP_ShowViewRect(LONG x1, LONG y1, LONG x2, LONG y2) {
  if (CPromptStatusBar* s = APP_GetStatusBar(); s && s->m_hWnd) s->ShowRect(x1, y1, x2, y2);
}
void APP_ShowZoom(double rate) {
  if (CPromptStatusBar* s = APP_GetStatusBar(); s && s->m_hWnd) s->ShowZoom(rate);
}
void APP_LayoutStatusPanes() {
  if (CPromptStatusBar* s = APP_GetStatusBar(); s && s->m_hWnd) s->LayoutPanes();
}
void APP_ClearViewRect() {
  if (CPromptStatusBar* s = APP_GetStatusBar(); s && s->m_hWnd) s->ClearRect();
}
void APP_ClearZoom() {
  if (CPromptStatusBar* s = APP_GetStatusBar(); s && s->m_hWnd) s->ClearZoom();
}

namespace {

// A missing box or window makes this a no-op, so the update functions can run before the bar is
// created.
void Check(UINT id, bool on) {
  CCoordinateBox* box = APP_GetCoordinateBox();
  if (box && box->m_hWnd) box->CheckButton(id, on ? 1 : 0);
}

// A negative index means that the box has no button for the command.
bool HasButton(UINT id) {
  CCoordinateBox* box = APP_GetCoordinateBox();
  return box && box->m_hWnd && box->CommandToIndex(id) >= 0;
}

}  // namespace

// With on 0 all eight buttons go off, whatever the flags hold. With PICK_END and PICK_GRID set,
// 1322 and 1328 go on and the others off.
void APP_UpdatePickButtons(int on) {
  struct {
    UINT id;
    uint32_t flag;
  } const picks[] = {{1322, PICK_END},    {1324, PICK_CROSS},  {1323, PICK_MIDDLE}, {1325, PICK_ON_LINE},
                     {1326, PICK_DIVIDE}, {1329, PICK_CROSS2}, {1327, PICK_OFFSET}, {1328, PICK_GRID}};
  for (const auto& p : picks) Check(p.id, on && (CommandState.PickFlags & p.flag));
}

void APP_ToggleCursorConstraint(int id) {
  // The central execution has switched the constraint already; the two
  // buttons show which one is active.
  if ((id != 1341 && id != 1342) || !HasButton(static_cast<UINT>(id))) return;
  // The checks come from the state, not from id: if neither constraint is active, both buttons go
  // off.
  Check(1341, APP_CursorConstraint == 1341);
  Check(1342, APP_CursorConstraint == 1342);
}

// The three buttons act as a radio group. The mode is stored even when the box has no such button;
// another id changes neither the buttons nor the mode.
void APP_SetSelectMode(int id) {
  if (id != 1309 && id != 1311 && id != 1314) return;
  for (UINT b : {1309u, 1311u, 1314u})
    if (HasButton(b)) Check(b, static_cast<int>(b) == id);
  APP_SelectMode = id;
}

// Three id ranges share four buttons: 1302, 1306 (1302 + 4) and 1316 (1302 + 14) all check 1302
// and clear the other three. An id outside the ranges clears all four.
void APP_UpdateSelectButtons(int id) {
  UINT on = 0;
  for (UINT b = 1301; b <= 1304; ++b)
    if (id == static_cast<int>(b) || id == static_cast<int>(b) + 4 || id == static_cast<int>(b) + 14) on = b;
  for (UINT b = 1301; b <= 1304; ++b) Check(b, b == on);
}

void APP_UpdateScanModeButton() { Check(1319, CurFile != nullptr && CurFile->GetScanMode() == 0); }
