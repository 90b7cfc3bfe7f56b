#include "core/dialogs/layerdlgs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/info.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/registry.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/dialogs/planlayerdlgs.h"
#include "core/geometry/sge_split.h"
#include "platform/base/crtfmt.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "platform/user/updown.h"

namespace {

bool ShowControl() { return CustmData.GetProfileInt(CUSTM_SEC_OTHER, "ShowControlPlanLayer", 0) != 0; }

// Every plan of the current project into a drop-down list (item data the
// plan id), the management plan only when management items are shown; the
// chosen plan selected. A chosen id of 0 stands for the plan at position 0.
short FillPlans(HWND dlg, int id, short chosen) {
  SendDlgItemMessageA(dlg, id, CB_RESETCONTENT, 0, 0);
  if (chosen == 0 && CLI_CountPlan() > 0) chosen = CLI_GetPlanId(LONG(0));
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    CLI_PlanStruct plan{};
    if (CLI_GetPlan(&plan, i) != 0) continue;
    if (!ShowControl() && std::strcmp(plan.Name, kControlPlanName) == 0) continue;
    short planId = CLI_GetPlanId(i);
    int row = int(SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, LPARAM(plan.Name)));
    SendDlgItemMessageA(dlg, id, CB_SETITEMDATA, WPARAM(row), LPARAM(planId));
    if (planId == chosen) SendDlgItemMessageA(dlg, id, CB_SETCURSEL, WPARAM(row), 0);
  }
  return chosen;
}

short ChosenPlan(HWND dlg, int id) {
  int row = int(SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0));
  if (row < 0) return -1;
  return short(SendDlgItemMessageA(dlg, id, CB_GETITEMDATA, WPARAM(row), 0));
}

// The layers of a plan into a list box (item data the position): mode text,
// separator, the number of plans sharing the layer and its name.
void FillLayers(HWND dlg, int id, short plan, const char* const modes[6], const char* format) {
  HWND list = GetDlgItem(dlg, id);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // One walk over the window's entries: a position is the rank of an entry
  // among the plan's (a lookup by position would walk them for each row).
  CLI_InitCountSharedLayer();
  const bool control = ShowControl();
  LONG pos = 0;
  for (LONG i = 0; CurWindow && CurFile && i < CurWindow->CountPlanLayerAll(); ++i) {
    CAD_PlanLayer e;
    if (CurWindow->GetPlanLayerAt(&e, i) != 0 || e.PlanId != plan) continue;
    const LONG here = pos++;
    CAD_LayerRec l;
    if (CurFile->GetLayer(&l, e.LayerId) < 0) continue;
    if (!control && std::strcmp(l.Name, kControlLayerName) == 0) continue;
    const char* mode = e.Mode >= 1 && e.Mode <= 5 ? modes[int(e.Mode)] : modes[0];
    std::string line = crt_format(format, mode, CLI_CountSharedLayer(LONG(e.LayerId)), l.Name);
    int row = int(SendMessageA(list, LB_ADDSTRING, 0, LPARAM(line.c_str())));
    SendMessageA(list, LB_SETITEMDATA, WPARAM(row), LPARAM(here));
  }
  CLI_TermCountSharedLayer();
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}

// The positions of the selected rows.
std::vector<LONG> SelectedPositions(HWND dlg, int id) {
  HWND list = GetDlgItem(dlg, id);
  std::vector<LONG> out;
  int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (SendMessageA(list, LB_GETSEL, WPARAM(i), 0) > 0)
      out.push_back(LONG(SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0)));
  return out;
}

LONG CaretPosition(HWND dlg, int id) {
  HWND list = GetDlgItem(dlg, id);
  int row = int(SendMessageA(list, LB_GETCARETINDEX, 0, 0));
  if (row < 0 || row >= int(SendMessageA(list, LB_GETCOUNT, 0, 0))) return -1;
  return LONG(SendMessageA(list, LB_GETITEMDATA, WPARAM(row), 0));
}

// Makes the drawing view's window current; false without one.
bool ViewWindowCurrent() {
  const LONG windowId = APP_GetView() ? API_ViewWindowId() : 0;
  if (windowId <= 0) return false;
  return CLI_SetCurProject(windowId) == 0;
}

// ---- The plan and layer editing dialog ------------------------------------

const char* const kEditModes[6] = {"", "作　図", "編　集", "参　照", "表　示", "非表示"};
constexpr const char* kEditFormat = "%s　 [%d] %s";

INT_PTR EditProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct EditForm {
  C_DIALOGBOX edit{713, EditProc, "SET_LAYER"};
  C_PUSHBUTTON editOk{&edit, IDOK};
  C_PUSHBUTTON editDraw{&edit, 111};
  C_PUSHBUTTON editMode2{&edit, 112};
  C_PUSHBUTTON editMode3{&edit, 113};
  C_PUSHBUTTON editMode4{&edit, 114};
  C_PUSHBUTTON editMode5{&edit, 115};
  C_PUSHBUTTON editDeletePlan{&edit, 123};
  C_PUSHBUTTON editDeleteLayer{&edit, 134};
  C_PUSHBUTTON editNewPlan{&edit, 121};
  C_PUSHBUTTON editChangePlan{&edit, 122};
  C_PUSHBUTTON editNewLayer{&edit, 131};
  C_PUSHBUTTON editShareLayer{&edit, 132};
  C_PUSHBUTTON editChangeLayer{&edit, 133};
  C_PUSHBUTTON editCopyLayer{&edit, 135};
};
void BindEditForm(EditForm& c);
CLIB_FirstUse<EditForm, BindEditForm> Edit;
short g_editShown = -1;      // the plan whose layers the list shows
bool g_editChanged = false;  // plans or layers altered since the dialog opened

void EditEnable(HWND dlg) {
  const int n = int(SendDlgItemMessageA(dlg, 101, LB_GETSELCOUNT, 0, 0));
  CLI_SetCurProject(0);
  const short plan = ChosenPlan(dlg, 102);
  const bool planHasLayer = plan >= 0 && CLI_CountLayer(plan) > 0;
  const bool twoPlans = CLI_CountPlan() >= 2;
  const bool twoLayers = CLI_CountLayer(CLI_GetCurPlan()) >= 2;
  auto set = [dlg](int id, bool on) {
    HWND c = GetDlgItem(dlg, id);
    // A button losing its use hands the focus to OK first.
    if (!on && GetFocus() == c) SetFocus(GetDlgItem(dlg, IDOK));
    EnableWindow(c, on);
  };
  set(121, planHasLayer);
  for (int id = 111; id <= 115; ++id) set(id, n >= 1);
  set(132, n == 1 && twoPlans);
  set(133, n == 1);
  set(134, n == 1 && twoLayers);
  set(135, twoPlans || twoLayers);
}

void EditFillLayers(HWND dlg, short plan) {
  FillLayers(dlg, 101, plan, kEditModes, kEditFormat);
  g_editShown = plan;
  EditEnable(dlg);
}

int EditLoad(unsigned, unsigned, long) {
  HWND dlg = Edit().edit.Hwnd();
  CLI_SetCurProject(0);
  short plan = FillPlans(dlg, 102, CLI_GetCurPlan());
  EditFillLayers(dlg, plan);
  g_editChanged = false;
  Edit().edit.Center();
  return 1;
}

void EditPlanChanged(HWND dlg) {
  short chosen = ChosenPlan(dlg, 102);
  if (chosen == g_editShown || chosen < 0) return;
  CLI_SetCurProject(0);
  // A plan must get a layer before the user may leave it.
  if (g_editShown > 0 && CLI_CountLayer(g_editShown) == 0) {
    FillPlans(dlg, 102, g_editShown);
    MessageBoxA(dlg, "レイヤが設定されていません。", "図面・レイヤ編集設定", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CLI_SetCurPlan(chosen);
  EditFillLayers(dlg, chosen);
}

void EditDrawingLayer(HWND dlg) {
  LONG pos = CaretPosition(dlg, 101);
  if (pos < 0 || !ViewWindowCurrent() || !CurWindow) return;
  CurWindow->SetDrawPLayer(g_editShown, pos);
  CLI_SetCurPlan(g_editShown);
  EditFillLayers(dlg, g_editShown);
}

int EditDraw(unsigned, unsigned, long) {
  HWND dlg = Edit().edit.Hwnd();
  std::vector<LONG> sel = SelectedPositions(dlg, 101);
  if (sel.size() > 1) {
    MessageBoxA(dlg, "レイヤを１つだけ選択してください。", "図面・レイヤ編集設定", MB_OK | MB_ICONEXCLAMATION);
  } else if (sel.size() == 1) {
    EditDrawingLayer(dlg);
  }
  return 1;
}

// Modes 2 to 5 on the selected layers; the drawing layer keeps mode 1.
void EditSetMode(char mode) {
  HWND dlg = Edit().edit.Hwnd();
  if (!ViewWindowCurrent()) return;
  bool changed = false;
  for (LONG pos : SelectedPositions(dlg, 101)) {
    if (CLI_GetLayerMode(g_editShown, pos) == CAD_LAYER_DRAW) continue;
    if (CLI_SetLayerMode(g_editShown, pos, mode) == 0) changed = true;
  }
  CLI_SetCurPlan(g_editShown);
  if (changed) EditFillLayers(dlg, g_editShown);
}
int EditMode2(unsigned, unsigned, long) { return EditSetMode(2), 1; }
int EditMode3(unsigned, unsigned, long) { return EditSetMode(3), 1; }
int EditMode4(unsigned, unsigned, long) { return EditSetMode(4), 1; }
int EditMode5(unsigned, unsigned, long) { return EditSetMode(5), 1; }

constexpr const char* kEditCaption = "図面・レイヤ編集設定";

int EditDeletePlan(unsigned, unsigned, long) {
  HWND dlg = Edit().edit.Hwnd();
  CLI_SetCurProject(0);
  short plan = ChosenPlan(dlg, 102);
  if (plan < 1 || CLI_CountPlan() < 2 || SendDlgItemMessageA(dlg, 102, CB_GETCOUNT, 0, 0) < 2) {
    MessageBoxA(dlg, "削除できません。", kEditCaption, MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  char name[64] = {};
  SendDlgItemMessageA(dlg, 102, CB_GETLBTEXT, WPARAM(SendDlgItemMessageA(dlg, 102, CB_GETCURSEL, 0, 0)), LPARAM(name));
  std::string question = std::string("図面:") + name + "\nを削除してよいですか。";
  if (Edit().edit.QuestionYN(question.c_str(), 1, kEditCaption) != IDYES) return 1;
  CLI_DeletePlan(plan);
  // The first plan takes its place, or the second when the first is the
  // management plan.
  short next = CLI_CountPlan() > 0 ? CLI_GetPlanId(LONG(0)) : short(0);
  if (next == CLI_GetControlPlanId() && CLI_CountPlan() > 1) next = CLI_GetPlanId(LONG(1));
  FillPlans(dlg, 102, next);
  CLI_SetCurPlan(next);
  EditFillLayers(dlg, next);
  g_editChanged = true;
  return 1;
}

int EditDeleteLayer(unsigned, unsigned, long) {
  HWND dlg = Edit().edit.Hwnd();
  CLI_SetCurProject(0);
  std::vector<LONG> sel = SelectedPositions(dlg, 101);
  if (sel.size() != 1) return 1;
  if (CLI_CountLayer(g_editShown) < 2 || SendDlgItemMessageA(dlg, 101, LB_GETCOUNT, 0, 0) < 2) {
    MessageBoxA(dlg, "削除できません。", kEditCaption, MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  CLI_LayerStruct layer{};
  if (CLI_GetLayer(g_editShown, &layer, sel[0]) != 0) return 1;
  std::string question = std::string("レイヤ:") + layer.Name + "\nを削除してよいですか。";
  if (Edit().edit.QuestionYN(question.c_str(), 1, kEditCaption) != IDYES) return 1;
  const bool wasDrawing = layer.Mode == CAD_LAYER_DRAW;
  CLI_DeleteLayer(g_editShown, sel[0]);
  // A plan keeps a drawing layer: the first one takes over.
  if (wasDrawing) CLI_SetLayerMode(g_editShown, LONG(0), char(CAD_LAYER_DRAW));
  CLI_SetCurPlan(g_editShown);
  EditFillLayers(dlg, g_editShown);
  g_editChanged = true;
  return 1;
}

// After a sub-dialog's OK: the plans again, the plan chosen and its layers.
void EditShowPlan(HWND dlg, short plan) {
  FillPlans(dlg, 102, plan);
  CLI_SetCurPlan(plan);
  EditFillLayers(dlg, plan);
}

int EditNewPlan(unsigned, unsigned, long) {
  HWND dlg = Edit().edit.Hwnd();
  if (CLI_SetCurProject(0) != 0) return 1;
  PlanRequest.Create = 1;
  if (!DLG_RunPlanDialog()) return 1;
  EditShowPlan(dlg, PlanRequest.PlanId);
  g_editChanged = true;
  return 1;
}

int EditChangePlan(unsigned, unsigned, long) {
  HWND dlg = Edit().edit.Hwnd();
  if (CLI_SetCurProject(0) != 0) return 1;
  PlanRequest.Create = 0;
  PlanRequest.PlanId = ChosenPlan(dlg, 102);
  if (!DLG_RunPlanDialog()) return 1;
  EditShowPlan(dlg, PlanRequest.PlanId);
  g_editChanged = true;
  return 1;
}

int EditNewLayer(unsigned, unsigned, long) {
  HWND dlg = Edit().edit.Hwnd();
  if (CLI_SetCurProject(0) != 0) return 1;
  LayerRequest.Create = 1;
  LayerRequest.PlanId = ChosenPlan(dlg, 102);
  if (!DLG_RunLayerDialog()) return 1;
  EditShowPlan(dlg, LayerRequest.PlanId);
  g_editChanged = true;
  return 1;
}

// The layer change and the sharing: the current item's layer by name.
void EditOnLayer(bool share) {
  HWND dlg = Edit().edit.Hwnd();
  if (CLI_SetCurProject(0) != 0) return;
  CLI_LayerStruct layer{};
  const LONG pos = CaretPosition(dlg, 101);
  if (pos < 0 || CLI_GetLayer(g_editShown, &layer, pos) != 0) return;
  LayerRequest.Create = 0;
  LayerRequest.PlanId = g_editShown;
  std::memcpy(LayerRequest.LayerName, layer.Name, sizeof LayerRequest.LayerName);
  if (!(share ? DLG_RunCommonLayerDialog() : DLG_RunLayerDialog())) return;
  EditShowPlan(dlg, LayerRequest.PlanId);
  if (!share) g_editChanged = true;
}
int EditChangeLayer(unsigned, unsigned, long) { return EditOnLayer(false), 1; }
int EditShareLayer(unsigned, unsigned, long) { return EditOnLayer(true), 1; }

int EditCopyLayer(unsigned, unsigned, long) {
  if (CLI_SetCurProject(0) != 0) return 1;
  DLG_RunCopyLayerDialog();
  g_editChanged = true;
  return 1;
}

int EditAccept(unsigned, unsigned, long) {
  HWND dlg = Edit().edit.Hwnd();
  if (CLI_SetCurProject(0) != 0) return 1;
  const short plan = ChosenPlan(dlg, 102);
  if (plan >= 0 && CLI_CountLayer(plan) == 0) {
    MessageBoxA(dlg, "レイヤが設定されていません。", kEditCaption, MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  SendDlgItemMessageA(dlg, 101, LB_RESETCONTENT, 0, 0);
  if (plan >= 0) CLI_SetCurPlan(plan);
  Edit().edit.Close();
  if (g_editChanged && CurFile) {
    // Every window of the project shows its own plan again, rebuilt.
    const LONG file = CurFile->GetFileId();
    for (LONG i = 0; i < FileWindowList.CountWindow(); ++i) {
      if (FileWindowList.GetWindowFileId(i) != file) continue;
      if (CLI_SetCurProject(FileWindowList.GetWindowId(i)) != 0) continue;
      CLI_SetCurPlan(CLI_GetCurPlan());
    }
    CLI_RedrawProject();
  }
  return 1;
}

INT_PTR EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == Edit().edit.Hwnd()) {
    if (LOWORD(w) == 102 && HIWORD(w) == CBN_SELCHANGE) EditPlanChanged(h);
    if (LOWORD(w) == 101 && HIWORD(w) == LBN_SELCHANGE) EditEnable(h);
    if (LOWORD(w) == 101 && HIWORD(w) == LBN_DBLCLK) EditDrawingLayer(h);
  }
  return Edit().edit.DefWndProc(h, m, unsigned(w), long(l));
}

void BindEditForm(EditForm& c) {
  const C_EVENT bindings[] = {
      {&c.edit, EditLoad, unsigned(CLIB_EV_CREATE)},
      {&c.editOk, EditAccept, unsigned(CLIB_EV_CLICKED)},
      {&c.editDraw, EditDraw, unsigned(CLIB_EV_CLICKED)},
      {&c.editMode2, EditMode2, unsigned(CLIB_EV_CLICKED)},
      {&c.editMode3, EditMode3, unsigned(CLIB_EV_CLICKED)},
      {&c.editMode4, EditMode4, unsigned(CLIB_EV_CLICKED)},
      {&c.editMode5, EditMode5, unsigned(CLIB_EV_CLICKED)},
      {&c.editDeletePlan, EditDeletePlan, unsigned(CLIB_EV_CLICKED)},
      {&c.editDeleteLayer, EditDeleteLayer, unsigned(CLIB_EV_CLICKED)},
      {&c.editNewPlan, EditNewPlan, unsigned(CLIB_EV_CLICKED)},
      {&c.editChangePlan, EditChangePlan, unsigned(CLIB_EV_CLICKED)},
      {&c.editNewLayer, EditNewLayer, unsigned(CLIB_EV_CLICKED)},
      {&c.editShareLayer, EditShareLayer, unsigned(CLIB_EV_CLICKED)},
      {&c.editChangeLayer, EditChangeLayer, unsigned(CLIB_EV_CLICKED)},
      {&c.editCopyLayer, EditCopyLayer, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- The layer box ------------------------------------------------------------------

const char* const kBoxModes[6] = {"", "作", "編", "参", "表", "非"};
constexpr const char* kBoxFormat = "%s [%d] %s";

INT_PTR BoxProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct BoxForm {
  C_DIALOG box{903, BoxProc, "LAYERBOX_DLG"};
  C_PUSHBUTTON boxClose{&box, IDOK};
  C_PUSHBUTTON boxMode1{&box, 201};
  C_PUSHBUTTON boxMode2{&box, 202};
  C_PUSHBUTTON boxMode3{&box, 203};
  C_PUSHBUTTON boxMode4{&box, 204};
  C_PUSHBUTTON boxMode5{&box, 205};
};
void BindBoxForm(BoxForm& c);
CLIB_FirstUse<BoxForm, BindBoxForm> Box;
short g_boxShown = -1;

void BoxFillLayers(short plan) {
  FillLayers(Box().box.Hwnd(), 102, plan, kBoxModes, kBoxFormat);
  g_boxShown = plan;
}

void BoxRefresh() {
  HWND dlg = Box().box.Hwnd();
  if (!dlg) return;
  CLI_SetCurProject(0);
  if (CurFile && CurWindow) {
    short plan = FillPlans(dlg, 101, CLI_GetCurPlan());
    BoxFillLayers(plan);
  } else {
    // Without a project the lists have nothing to show.
    SendDlgItemMessageA(dlg, 101, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dlg, 102, LB_RESETCONTENT, 0, 0);
    g_boxShown = -1;
  }
  API_SetLayerBoxCheck(0);
}

// The box's place and size, kept under "Setting" from one run to the next.
const char* const kPlaceKeys[4] = {"LBoxLeft", "LBoxTop", "LBoxWidth", "LBoxHeight"};

int BoxLoad(unsigned, unsigned, long) {
  if (Registry.Open(const_cast<char*>("Setting")) == 0) {
    LONG v[4] = {Box().box.Left(), Box().box.Top(), Box().box.Width(), Box().box.Height()};
    for (int i = 0; i < 4; ++i) {
      LONG got = 0;
      if (Registry.GetLong(kPlaceKeys[i], &got) == 0) v[i] = got;
    }
    Registry.Close();
    Box().box.Left(int(v[0]));
    Box().box.Top(int(v[1]));
    Box().box.Width(int(v[2]));
    Box().box.Height(int(v[3]));
    Box().box.Move(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
  }
  BoxRefresh();
  return 1;
}

int BoxClosing(unsigned, unsigned, long) {
  API_SetLayerBoxCheck(1);
  // The window's own rectangle: the library's measure is one pixel larger,
  // and a box stored by it would grow at every reopening.
  RECT r{};
  GetWindowRect(Box().box.Hwnd(), &r);
  if (Registry.Create(const_cast<char*>("Setting")) == 0) {
    const LONG v[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    for (int i = 0; i < 4; ++i) Registry.SetLong(kPlaceKeys[i], v[i]);
    Registry.Close();
  }
  return 1;
}

// Every resize: the lists on the left, "ｸﾛｰｽﾞ" at the top right and the
// five mode buttons stacked below it, sharing the height below the plan
// list.
int BoxLayout(unsigned, unsigned, long) {
  HWND dlg = Box().box.Hwnd();
  if (!dlg) return 1;
  RECT client{}, close{}, plans{};
  GetClientRect(dlg, &client);
  GetWindowRect(GetDlgItem(dlg, IDOK), &close);
  GetWindowRect(GetDlgItem(dlg, 101), &plans);
  const int cw = client.right - client.left, chAll = client.bottom - client.top;
  const int bw = close.right - close.left, bh = close.bottom - close.top, ch = plans.bottom - plans.top;
  if (bw <= 0 || ch <= 0) return 1;
  MoveWindow(GetDlgItem(dlg, 101), 0, 0, cw - bw, 5 * ch, TRUE);
  MoveWindow(GetDlgItem(dlg, 102), 0, ch, cw - bw, chAll - ch - 1, TRUE);
  MoveWindow(GetDlgItem(dlg, IDOK), cw - bw, 0, bw, bh, TRUE);
  const int h = chAll - ch;
  for (int k = 0; k < 5; ++k) {
    const int top = ch + k * h / 5, bottom = k < 4 ? ch + (k + 1) * h / 5 : ch + h - 1;
    MoveWindow(GetDlgItem(dlg, 201 + k), cw - bw, top, bw, bottom - top, TRUE);
  }
  return 1;
}

int BoxCloseButton(unsigned, unsigned, long) {
  DLG_ToggleLayerBox();
  return 1;
}

int BoxMail(unsigned, unsigned, long) {
  int word = Box().box.GetWordMail();
  if (word == kLayerBoxRefresh)
    BoxRefresh();
  else if (word == kLayerBoxLastWindowClosed)
    Box().box.Close();
  return 1;
}

void BoxPlanChanged(HWND dlg) {
  short chosen = ChosenPlan(dlg, 101);
  CLI_SetCurProject(0);
  if (chosen < 0 || chosen == g_boxShown || !CurFile) return;
  g_boxShown = chosen;
  CLI_SetCurPlan(chosen);
  BoxFillLayers(chosen);
}

void BoxDrawingLayer(HWND dlg) {
  LONG pos = CaretPosition(dlg, 102);
  CLI_SetCurProject(0);
  if (pos < 0 || !CurWindow || g_boxShown < 1) return;
  char before = CLI_GetLayerMode(g_boxShown, pos);
  CurWindow->SetDrawPLayer(g_boxShown, pos);
  CLI_SetCurPlan(g_boxShown);
  if (before == CAD_LAYER_HIDDEN) CLI_RedrawWindow();
  BoxRefresh();
}

int BoxMode1(unsigned, unsigned, long) {
  HWND dlg = Box().box.Hwnd();
  std::vector<LONG> sel = SelectedPositions(dlg, 102);
  CLI_SetCurProject(0);
  if (sel.size() > 1) {
    MessageBoxA(dlg, "レイヤを１つだけ選択してください。", "レイヤＢＯＸ", MB_OK | MB_ICONEXCLAMATION);
  } else if (sel.size() == 1 && g_boxShown > 0) {
    CLI_SetLayerMode(g_boxShown, sel[0], char(CAD_LAYER_DRAW));
    CLI_SetCurPlan(g_boxShown);  // which refreshes the box by its mail
  }
  return 1;
}

void BoxSetMode(char mode) {
  HWND dlg = Box().box.Hwnd();
  std::vector<LONG> sel = SelectedPositions(dlg, 102);
  CLI_SetCurProject(0);
  if (!CurFile || g_boxShown < 1) return;
  bool hiddenChanged = false;
  for (LONG pos : sel) {
    char before = CLI_GetLayerMode(g_boxShown, pos);
    if (before == CAD_LAYER_DRAW) continue;
    if (CLI_SetLayerMode(g_boxShown, pos, mode) != 0) continue;
    if ((before == CAD_LAYER_HIDDEN) != (mode == CAD_LAYER_HIDDEN)) hiddenChanged = true;
  }
  CLI_SetCurPlan(g_boxShown);
  if (hiddenChanged) CLI_RedrawWindow();
  BoxRefresh();
}
int BoxMode2(unsigned, unsigned, long) { return BoxSetMode(2), 1; }
int BoxMode3(unsigned, unsigned, long) { return BoxSetMode(3), 1; }
int BoxMode4(unsigned, unsigned, long) { return BoxSetMode(4), 1; }
int BoxMode5(unsigned, unsigned, long) { return BoxSetMode(5), 1; }

INT_PTR BoxProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == Box().box.Hwnd()) {
    if (LOWORD(w) == 101 && HIWORD(w) == CBN_SELCHANGE) BoxPlanChanged(h);
    if (LOWORD(w) == 102 && HIWORD(w) == LBN_DBLCLK) BoxDrawingLayer(h);
  }
  return Box().box.DefWndProc(h, m, unsigned(w), long(l));
}

void BindBoxForm(BoxForm& c) {
  const C_EVENT bindings[] = {
      {&c.box, BoxLoad, unsigned(CLIB_EV_CREATE)},
      {&c.box, BoxClosing, unsigned(CLIB_EV_CLOSE)},
      {&c.box, BoxMail, unsigned(CLIB_EV_MAIL)},
      {&c.box, BoxLayout, unsigned(CLIB_EV_SIZE)},
      {&c.boxClose, BoxCloseButton, unsigned(CLIB_EV_CLICKED)},
      {&c.boxMode1, BoxMode1, unsigned(CLIB_EV_CLICKED)},
      {&c.boxMode2, BoxMode2, unsigned(CLIB_EV_CLICKED)},
      {&c.boxMode3, BoxMode3, unsigned(CLIB_EV_CLICKED)},
      {&c.boxMode4, BoxMode4, unsigned(CLIB_EV_CLICKED)},
      {&c.boxMode5, BoxMode5, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// The interface's mail reaches the box from the class library's main window.
void PostBoxMail(int word) {
  if (!Box.Made() || !Box().box.Hwnd() || !IsWindow(Box().box.Hwnd())) return;
  if (C_WINDOW* main = APP_LibMainWindow(); main && main->Hwnd())
    main->PostMail(word, &Box().box);
  else
    SendMessageA(Box().box.Hwnd(), CLIB_WM_MAIL, WPARAM(unsigned(word)), 0);
}
struct BoxMailSlot {
  BoxMailSlot() { APP_LayerBoxMail = PostBoxMail; }
} g_boxMailSlot;

// ---- The layer list -------------------------------------------------------------------

constexpr int kRows = 6;
constexpr int kFirstBox = 2013;  // the preview boxes of rows 0 to 5
constexpr int kSpin = 2032;
constexpr const char* kListCaption = "レイヤ一覧";

INT_PTR ListProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct ListForm {
  C_DIALOGBOX list{911, ListProc, MAKEINTRESOURCEA(180)};
  C_PUSHBUTTON listClose{&list, IDOK};
  C_PUSHBUTTON listTop{&list, 3};
  C_PUSHBUTTON listLast{&list, 4};
  C_PUSHBUTTON listDraw{&list, 5};
  C_PUSHBUTTON listMode2{&list, 6};
  C_PUSHBUTTON listMode3{&list, 7};
  C_PUSHBUTTON listMode4{&list, 8};
  C_PUSHBUTTON listMode5{&list, 9};
};
void BindListForm(ListForm& c);
CLIB_FirstUse<ListForm, BindListForm> List;

struct ListEntry {
  LONG pos;  // in the plan
  std::string name;
  std::string mode;
};
std::vector<ListEntry> g_entries;
short g_listPlan = -1;
int g_page = 0, g_row = 0;

// What the previews draw: the output elements of every prim on a listed
// layer, read once for the plan, with the extent they share.
struct PreviewElement {
  int16_t code;
  double v[7];
};
struct PreviewPrim {
  size_t entry;  // into g_entries
  COLORREF colour;
  std::vector<PreviewElement> elements;
};
struct Preview {
  std::vector<PreviewPrim> prims;
  // The prims of each entry, so that a box reads only its own layer's.
  std::vector<std::vector<size_t>> byEntry;
  bool hasExtent = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
} g_preview;

int Pages() { return int((g_entries.size() + kRows - 1) / kRows); }

std::string ModeText(short plan, LONG pos) {
  static const char* const kFormats[6] = {"－", "作図[%d]", "編集[%d]", "参照[%d]", "表示[%d]", "非表示[%d]"};
  char mode = CLI_GetLayerMode(plan, pos);
  if (mode < 1 || mode > 5) return kFormats[0];
  CLI_LayerStruct layer{};
  int shared = CLI_GetLayer(plan, &layer, pos) == 0 ? CLI_CountCommon(plan, &layer) : 0;
  return crt_format(kFormats[int(mode)], shared);
}

void RepaintPreviews(HWND dlg) {
  for (int r = 0; r < kRows; ++r) InvalidateRect(GetDlgItem(dlg, kFirstBox + r), nullptr, FALSE);
}

// The prims of the listed layers through the output walk, each with its
// row's entry and colour; the extent leaves out prims holding a text, whose
// frames are only a guess of their size.
void ReadPreview() {
  g_preview = Preview();
  if (!CurFile || !CurWindow) return;
  std::vector<std::pair<LONG, size_t>> layers;  // layer number, entry
  for (size_t i = 0; i < g_entries.size(); ++i) layers.push_back({CLI_GetLayerIdx(g_listPlan, g_entries[i].pos), i});
  CLI_OutputOrigin(0.0, 0.0);
  if (CLI_StartOutputPrim() != 0) return;
  for (LONG prim; (prim = CLI_GetOutputPrim()) >= 0;) {
    CLI_PrimAttrInfoTag attr{};
    if (CLI_GetPrimAttr(prim, &attr) != 0) continue;
    size_t entry = g_entries.size();
    for (const auto& l : layers)
      if (l.first == attr.Layer) entry = l.second;
    if (entry == g_entries.size()) continue;
    CAD_ColorStruct colour{};
    const bool coloured = CLI_GetColor(short(attr.Color), &colour) == 0;
    if (CLI_StartOutputPrimData(prim) != 0) continue;
    PreviewPrim p{entry, coloured ? RGB(colour.Red, colour.Green, colour.Blue) : COLORREF(0), {}};
    bool text = false;
    PreviewElement e{};
    while ((e.code = CLI_GetOutputPrimData(e.v)) > 0) {
      if (e.code == 5) text = true;
      p.elements.push_back(e);
    }
    if (text) {
      // The output gives a text's place, angle and alignment; its frame's
      // size comes from the prim's own elements, in the same order.
      std::vector<std::pair<double, double>> sizes;
      double d[10] = {};
      if (CLI_StartPrimData(prim) == 0)
        for (char kind; (kind = CLI_GetPrimData(d)) > 0;)
          if (kind == PRIMDATA_TEXT) sizes.push_back({d[3], d[4]});
      size_t k = 0;
      for (PreviewElement& t : p.elements)
        if (t.code == 5) {
          t.v[4] = k < sizes.size() ? sizes[k].first : 0.0;
          t.v[5] = k < sizes.size() ? sizes[k].second : 0.0;
          ++k;
        }
    } else {
      double cx, cy, x0, y0, x1, y1;
      if (CLI_GetPrimCenterRect(prim, &cx, &cy, &x0, &y0, &x1, &y1) == 0) {
        Preview& v = g_preview;
        if (!v.hasExtent) {
          v.minX = x0, v.minY = y0, v.maxX = x1, v.maxY = y1;
          v.hasExtent = true;
        } else {
          v.minX = std::min(v.minX, x0), v.minY = std::min(v.minY, y0);
          v.maxX = std::max(v.maxX, x1), v.maxY = std::max(v.maxY, y1);
        }
      }
    }
    // An unreadable colour leaves the prim out of the pictures.
    if (coloured) g_preview.prims.push_back(std::move(p));
  }
  g_preview.byEntry.assign(g_entries.size(), {});
  for (size_t i = 0; i < g_preview.prims.size(); ++i) g_preview.byEntry[g_preview.prims[i].entry].push_back(i);
}

// One scale for all six boxes, so that the layers' pictures line up: the
// extent fits the first box with 10 pixels to spare on each side.
double PreviewScale(int w, int h) {
  const Preview& v = g_preview;
  const double ew = v.maxX - v.minX, eh = v.maxY - v.minY;
  double scale = 0;
  bool any = false;
  // A flat extent (one straight line) is fitted along its length only.
  if (ew > 1e-9) scale = (w - 20) / ew, any = true;
  if (eh > 1e-9) scale = any ? std::min(scale, (h - 20) / eh) : (h - 20) / eh, any = true;
  return any && scale > 0 ? scale : 1.0;
}

void PaintPreviewBox(HWND dlg, int row, HDC dc, const RECT& box) {
  const size_t entry = size_t(g_page) * kRows + size_t(row);
  const bool held = entry < g_entries.size();
  HBRUSH fill = CreateSolidBrush(held ? RGB(255, 255, 255) : RGB(200, 200, 200));
  FillRect(dc, &box, fill);
  DeleteObject(fill);
  HBRUSH edge = CreateSolidBrush(RGB(0, 0, 0));
  FrameRect(dc, &box, edge);
  DeleteObject(edge);
  if (held && g_preview.hasExtent && entry < g_preview.byEntry.size()) {
    RECT first{};
    GetClientRect(GetDlgItem(dlg, kFirstBox), &first);
    const int fw = first.right - first.left, fh = first.bottom - first.top;
    const double scale = PreviewScale(fw, fh);
    auto map = [&](double x, double y) {
      return POINT{box.left + int(std::lround((x - g_preview.minX) * scale + 10)),
                   box.top + int(std::lround((g_preview.minY - y) * scale + fh - 10))};
    };
    HRGN clip = CreateRectRgn(box.left, box.top, box.right, box.bottom);
    SelectClipRgn(dc, clip);
    auto polyline = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
      for (size_t i = 0; i < xs.size(); ++i) {
        POINT p = map(xs[i], ys[i]);
        if (i == 0)
          MoveToEx(dc, p.x, p.y, nullptr);
        else
          LineTo(dc, p.x, p.y);
      }
    };
    // Points along a circle's arc, one about every 3 pixels.
    auto arc = [&](double cx, double cy, double r, double start, double sweep) {
      int n = int(std::fabs(sweep) * r * scale / 3);
      n = std::max(8, std::min(360, n));
      std::vector<double> xs, ys;
      for (int i = 0; i <= n; ++i) {
        const double a = start + sweep * i / n;
        xs.push_back(cx + r * std::cos(a));
        ys.push_back(cy + r * std::sin(a));
      }
      polyline(xs, ys);
    };
    auto ellipseSegments = [&](double ax, double ay) {
      int n = int(2 * M_PI * std::hypot(ax, ay) * scale / 3);
      n = std::max(16, std::min(360, n));
      return n / 2 * 2;
    };
    for (size_t k : g_preview.byEntry[entry]) {
      const PreviewPrim& p = g_preview.prims[k];
      HPEN pen = CreatePen(PS_SOLID, 1, p.colour);
      HGDIOBJ old = SelectObject(dc, pen);
      bool run = false;
      POINT last{};
      for (const PreviewElement& e : p.elements) {
        const double* v = e.v;
        switch (e.code) {
          case 1:  // start point
          case 9:  // start of a dimension's segment
            last = map(v[0], v[1]);
            run = true;
            break;
          case 2:
          case 10:
          case 13:  // line to
            if (run) {
              POINT to = map(v[0], v[1]);
              MoveToEx(dc, last.x, last.y, nullptr);
              LineTo(dc, to.x, to.y);
              last = to;
            }
            break;
          case 3:  // circle: centre, radius
            run = false;
            arc(v[0], v[1], v[2], 0.0, 2 * M_PI);
            break;
          case 4: {  // arc: centre, radius, start, end, sweep
            run = false;
            POINT a = map(v[0] + v[2] * std::cos(v[3]), v[1] + v[2] * std::sin(v[3]));
            POINT b = map(v[0] + v[2] * std::cos(v[3] + v[5]), v[1] + v[2] * std::sin(v[3] + v[5]));
            if (std::hypot(double(a.x - b.x), double(a.y - b.y)) >= 1.0) arc(v[0], v[1], v[2], v[3], v[5]);
            break;
          }
          case 5: {  // text: its frame, turned by its angle
            run = false;
            const double ex = v[4], ey = v[5], angle = v[2];
            const int align = int(v[3]);
            double left = 0, right = ex, up = 0, down = ey;
            if (align & 0x2)
              left = right = ex / 2;
            else if (align & 0x4)
              left = ex, right = 0;
            if (align & 0x20)
              up = down = ey / 2;
            else if (align & 0x40)
              up = ey, down = 0;
            const double px[5] = {-left, right, right, -left, -left}, py[5] = {up, up, -down, -down, up};
            std::vector<double> xs, ys;
            for (int i = 0; i < 5; ++i) {
              xs.push_back(v[0] + px[i] * std::cos(angle) - py[i] * std::sin(angle));
              ys.push_back(v[1] + px[i] * std::sin(angle) + py[i] * std::cos(angle));
            }
            polyline(xs, ys);
            break;
          }
          case 11: {  // ellipse: centre, axis, ratio
            run = false;
            const int n = ellipseSegments(v[2], v[3]);
            std::vector<double> xs(size_t(n) + 2), ys(size_t(n) + 2);
            if (SGE_SplitEllipse_02(v[0], v[1], v[2], v[3], v[4], n, xs.data(), ys.data()) == 0) {
              xs.resize(size_t(n) + 1), ys.resize(size_t(n) + 1);
              polyline(xs, ys);
            }
            break;
          }
          case 12: {  // elliptic arc: centre, axis, start, sweep, ratio
            run = false;
            int n = ellipseSegments(v[2], v[3]);
            std::vector<double> xs(size_t(n) + 3), ys(size_t(n) + 3);
            if (SGE_SplitEArc_02(v[0], v[1], v[2], v[3], v[4], v[5], v[6], &n, xs.data(), ys.data()) == 0) {
              xs.resize(size_t(std::max(n, 0))), ys.resize(size_t(std::max(n, 0)));
              polyline(xs, ys);
            }
            break;
          }
          default: run = false; break;
        }
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
  }
  // The selection frame: two 10-pixel red strokes at each corner, 3 pixels in.
  if (row == g_row) {
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    const int l = box.left + 3, t = box.top + 3, r = box.right - 4, b = box.bottom - 4;
    const int corners[4][4] = {{l, t, 1, 1}, {r, t, -1, 1}, {l, b, 1, -1}, {r, b, -1, -1}};
    for (const auto& c : corners) {
      MoveToEx(dc, c[0] + 10 * c[2], c[1], nullptr);
      LineTo(dc, c[0], c[1]);
      LineTo(dc, c[0], c[1] + 10 * c[3]);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

void SetSpin(HWND dlg, int page) { SendDlgItemMessageA(dlg, kSpin, UDM_SETPOS, 0, MAKELPARAM(WORD(page + 1), 0)); }

void ShowPage(HWND dlg, int page) {
  g_page = page;
  for (int r = 0; r < kRows; ++r) {
    size_t i = size_t(page) * kRows + r;
    SetDlgItemTextA(dlg, 2000 + r, i < g_entries.size() ? g_entries[i].name.c_str() : "");
    SetDlgItemTextA(dlg, 2006 + r, i < g_entries.size() ? g_entries[i].mode.c_str() : "");
  }
  SetDlgItemInt(dlg, 2027, UINT(page + 1), FALSE);
  SetSpin(dlg, page);
  EnableWindow(GetDlgItem(dlg, 3), page > 0);
  EnableWindow(GetDlgItem(dlg, 4), page + 1 < Pages());
}

// A page move: the page, the selection back on its first row, the pictures
// drawn again. A page typed into the field keeps the row while it holds a
// layer there.
void MoveToPage(HWND dlg, int page, bool typed = false) {
  ShowPage(dlg, page);
  if (!typed || size_t(page) * kRows + size_t(g_row) >= g_entries.size()) g_row = 0;
  RepaintPreviews(dlg);
}

// The names and mode texts of the plan's listed layers.
void ReadEntries(short plan) {
  g_entries.clear();
  LONG control = CLI_GetControlLayerId();
  for (LONG pos = 0; pos < CLI_CountLayer(plan); ++pos) {
    if (control > 0 && CLI_GetLayerId(plan, pos) == control) continue;
    CLI_LayerStruct layer{};
    if (CLI_GetLayer(plan, &layer, pos) != 0) continue;
    g_entries.push_back({pos, layer.Name, ModeText(plan, pos)});
  }
}

void ShowDrawingLayer(HWND dlg) {
  std::string drawing = std::string("作図レイヤ ： ") + (CLI_GetDrawLayerName() ? CLI_GetDrawLayerName() : "");
  SetDlgItemTextA(dlg, 2031, drawing.c_str());
}

void ListFill(HWND dlg, short plan) {
  g_listPlan = plan;
  ReadEntries(plan);
  ReadPreview();
  SetDlgItemTextA(dlg, 2030, crt_format("/%d", Pages()).c_str());
  ShowDrawingLayer(dlg);
  const int pages = Pages();
  SendDlgItemMessageA(dlg, kSpin, UDM_SETRANGE, 0, MAKELPARAM(WORD(pages > 0 ? pages : 1), 1));
  EnableWindow(GetDlgItem(dlg, kSpin), pages > 1);
  MoveToPage(dlg, 0);
}

// After a mode change: the texts again, on the page and row shown.
void ListRefresh(HWND dlg) {
  ReadEntries(g_listPlan);
  ShowDrawingLayer(dlg);
  ShowPage(dlg, std::min(g_page, std::max(Pages() - 1, 0)));
}

int ListLoad(unsigned, unsigned, long) {
  HWND dlg = List().list.Hwnd();
  CLI_SetCurProject(0);
  short plan = CLI_GetCurPlan();
  SendDlgItemMessageA(dlg, 2012, CB_RESETCONTENT, 0, 0);
  const bool control = ShowControl();
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    CLI_PlanStruct p{};
    if (CLI_GetPlan(&p, i) != 0) continue;
    if (!control && std::strcmp(p.Name, kControlPlanName) == 0) continue;
    short id = CLI_GetPlanId(i);
    int row = int(SendDlgItemMessageA(dlg, 2012, CB_ADDSTRING, 0, LPARAM(p.Name)));
    SendDlgItemMessageA(dlg, 2012, CB_SETITEMDATA, WPARAM(row), LPARAM(id));
    if (id == plan) SendDlgItemMessageA(dlg, 2012, CB_SETCURSEL, WPARAM(row), 0);
  }
  g_row = 0;
  ListFill(dlg, plan);
  List().list.Center();
  return 1;
}

// The entry of the selected row, null on an empty row.
const ListEntry* SelectedEntry() {
  size_t i = size_t(g_page) * kRows + g_row;
  return i < g_entries.size() ? &g_entries[i] : nullptr;
}

void ListSetMode(char mode) {
  HWND dlg = List().list.Hwnd();
  CLI_SetCurProject(0);
  const ListEntry* e = SelectedEntry();
  if (!e || !CurFile) return;
  LONG pos = e->pos;
  if (CLI_GetLayerMode(g_listPlan, pos) == CAD_LAYER_DRAW) return;
  CLI_SetLayerMode(g_listPlan, pos, mode);
  CLI_SetCurPlan(g_listPlan);
  if (mode == 2) CLI_RedrawWindow();
  ListRefresh(dlg);
}

// The selected row's layer becomes the drawing layer; the one before it is
// edited from then on.
void ListMakeDrawing(HWND dlg) {
  CLI_SetCurProject(0);
  const ListEntry* e = SelectedEntry();
  if (!e || !CurFile) return;
  short before = CLI_GetDrawLayer();
  CLI_SetLayerMode(g_listPlan, e->pos, char(CAD_LAYER_DRAW));
  for (LONG pos = 0; pos < CLI_CountLayer(g_listPlan); ++pos)
    if (pos != e->pos && before >= 0 && CLI_GetLayerIdx(g_listPlan, pos) == before)
      CLI_SetLayerMode(g_listPlan, pos, char(2));
  CLI_SetCurPlan(g_listPlan);
  ListRefresh(dlg);
}

int ListDraw(unsigned, unsigned, long) {
  ListMakeDrawing(List().list.Hwnd());
  return 1;
}
int ListMode2(unsigned, unsigned, long) { return ListSetMode(2), 1; }
int ListMode3(unsigned, unsigned, long) { return ListSetMode(3), 1; }
int ListMode4(unsigned, unsigned, long) { return ListSetMode(4), 1; }
int ListMode5(unsigned, unsigned, long) { return ListSetMode(5), 1; }

int ListTop(unsigned, unsigned, long) {
  MoveToPage(List().list.Hwnd(), 0);
  return 1;
}
int ListLast(unsigned, unsigned, long) {
  MoveToPage(List().list.Hwnd(), Pages() > 0 ? Pages() - 1 : 0);
  return 1;
}
int ListClose(unsigned, unsigned, long) {
  List().list.Close();
  return 1;
}

// Leaving the page field: a number from 1 to the page count shows that page.
// The message box takes the focus from the field, and gives it back when
// it goes: those moves are not a person leaving the field again.
bool g_pageRefused = false;
constexpr UINT kPageLeft = WM_APP + 1;

void ListPageTyped(HWND dlg) {
  if (g_pageRefused) return;
  BOOL ok = FALSE;
  UINT n = GetDlgItemInt(dlg, 2027, &ok, FALSE);
  if (ok && n >= 1 && int(n) <= Pages()) {
    if (int(n) - 1 != g_page) MoveToPage(dlg, int(n) - 1, true);
    return;
  }
  g_pageRefused = true;
  MessageBoxA(dlg, "ページ範囲外です。", kListCaption, MB_OK | MB_ICONEXCLAMATION);
  SetDlgItemInt(dlg, 2027, UINT(g_page + 1), FALSE);
  SetFocus(GetDlgItem(dlg, 2027));
  g_pageRefused = false;
}

void ListPlanChanged(HWND dlg) {
  int row = int(SendDlgItemMessageA(dlg, 2012, CB_GETCURSEL, 0, 0));
  if (row < 0) return;
  short plan = short(SendDlgItemMessageA(dlg, 2012, CB_GETITEMDATA, WPARAM(row), 0));
  CLI_SetCurProject(0);
  CLI_SetCurPlan(plan);
  ListFill(dlg, plan);
}

// The row whose preview box holds a point of the dialog's client area, or -1.
int BoxRowAt(HWND dlg, LPARAM at) {
  POINT p{short(LOWORD(at)), short(HIWORD(at))};
  ClientToScreen(dlg, &p);
  for (int r = 0; r < kRows; ++r) {
    RECT box{};
    GetWindowRect(GetDlgItem(dlg, kFirstBox + r), &box);
    if (PtInRect(&box, p)) return r;
  }
  return -1;
}

// Picks a row that holds a layer; the frame moves with it.
bool PickRow(HWND dlg, int row) {
  if (row < 0 || size_t(g_page) * kRows + size_t(row) >= g_entries.size()) return false;
  if (row != g_row) {
    InvalidateRect(GetDlgItem(dlg, kFirstBox + g_row), nullptr, FALSE);
    g_row = row;
    InvalidateRect(GetDlgItem(dlg, kFirstBox + g_row), nullptr, FALSE);
  }
  return true;
}

INT_PTR ListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (h == List().list.Hwnd()) {
    if (m == WM_COMMAND) {
      int id = LOWORD(w), code = HIWORD(w);
      if (id == 2012 && code == CBN_SELCHANGE) ListPlanChanged(h);
      // Read once the focus has moved on, so that a refusal can give the
      // field its focus back.
      if (id == 2027 && code == EN_KILLFOCUS && !g_pageRefused) PostMessageA(h, kPageLeft, 0, 0);
      // A click on a row's name or mode picks that row too.
      if ((code == STN_CLICKED || code == STN_DBLCLK) &&
          ((id >= 2000 && id < 2000 + kRows) || (id >= 2006 && id < 2006 + kRows))) {
        if (PickRow(h, id >= 2006 ? id - 2006 : id - 2000) && code == STN_DBLCLK) ListMakeDrawing(h);
      }
    } else if (m == kPageLeft) {
      ListPageTyped(h);
      return TRUE;
    } else if (m == WM_LBUTTONUP) {
      if (PickRow(h, BoxRowAt(h, l))) return TRUE;
    } else if (m == WM_LBUTTONDBLCLK) {
      if (PickRow(h, BoxRowAt(h, l))) {
        ListMakeDrawing(h);
        return TRUE;
      }
    } else if (m == WM_DRAWITEM) {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      if (di && int(di->CtlID) >= kFirstBox && int(di->CtlID) < kFirstBox + kRows) {
        PaintPreviewBox(h, int(di->CtlID) - kFirstBox, di->hDC, di->rcItem);
        return TRUE;
      }
    } else if (m == WM_NOTIFY) {
      auto* nm = reinterpret_cast<NMUPDOWN*>(l);
      if (nm && int(nm->hdr.idFrom) == kSpin && int(nm->hdr.code) == UDN_DELTAPOS) {
        // A step within the pages shows that page; one past either end is
        // ignored. The dialog places the spin itself.
        const int next = g_page + 1 + nm->iDelta;
        if (next >= 1 && next <= Pages() && next - 1 != g_page) MoveToPage(h, next - 1);
        return TRUE;
      }
    }
  }
  return List().list.DefWndProc(h, m, unsigned(w), long(l));
}

void BindListForm(ListForm& c) {
  const C_EVENT bindings[] = {
      {&c.list, ListLoad, unsigned(CLIB_EV_CREATE)},        {&c.listClose, ListClose, unsigned(CLIB_EV_CLICKED)},
      {&c.listTop, ListTop, unsigned(CLIB_EV_CLICKED)},     {&c.listLast, ListLast, unsigned(CLIB_EV_CLICKED)},
      {&c.listDraw, ListDraw, unsigned(CLIB_EV_CLICKED)},   {&c.listMode2, ListMode2, unsigned(CLIB_EV_CLICKED)},
      {&c.listMode3, ListMode3, unsigned(CLIB_EV_CLICKED)}, {&c.listMode4, ListMode4, unsigned(CLIB_EV_CLICKED)},
      {&c.listMode5, ListMode5, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

int DLG_EditPlanLayer() { return Edit().edit.Create(); }
C_DIALOGBOX& PlanLayerDialog() { return Edit().edit; }

namespace {
// A box destroyed with its owner leaves a handle that names no window.
bool BoxOpen() { return Box.Made() && Box().box.Hwnd() && IsWindow(Box().box.Hwnd()); }
}  // namespace

void DLG_ToggleLayerBox() {
  if (BoxOpen())
    Box().box.Close();
  else
    Box().box.Create();
}
int DLG_LayerBoxOpen() { return BoxOpen() ? 1 : 0; }
void DLG_LayerBoxRefillPlan(short planId) {
  if (BoxOpen()) BoxFillLayers(planId);
}
C_DIALOG& LayerBoxDialog() { return Box().box; }

int DLG_LayerList() { return List().list.Create(); }
C_DIALOGBOX& LayerListDialog() { return List().list; }
void DLG_PaintLayerPreview(HWND dlg, int row, HDC dc, const RECT& box) { PaintPreviewBox(dlg, row, dc, box); }
