#include "core/dialogs/planlayerdlgs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/api/frame.h"
#include "core/api/grid.h"
#include "core/api/planlayer.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/clocktime.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/input.h"
#include "core/classlib/numtext.h"
#include "core/classlib/text.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/geometry/sge_split.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"

PlanDialogRequest PlanRequest;
LayerDialogRequest LayerRequest;

int DLG_GetPaperSize(int paper, int orientation, double* width, double* length) {
  double w = 0, l = 0;
  const bool inTable = paper >= 1 && paper <= 12;
  if (inTable) {
    const double shortSide = CAD_PaperSizes[paper - 1][0], longSide = CAD_PaperSizes[paper - 1][1];
    w = orientation == 1 ? shortSide : longSide;
    l = orientation == 1 ? longSide : shortSide;
  }
  if (width) *width = w;
  if (length) *length = l;
  return inTable || paper == 0 ? 1 : 0;
}

namespace {

constexpr long kImeOff = 0x8000;
constexpr const char* kBasicScale = "基本の縮尺";
constexpr double kScaleChoices[] = {1, 10, 20, 50, 100, 200, 500};

bool ShowControl() { return CustmData.GetProfileInt(CUSTM_SEC_OTHER, "ShowControlPlanLayer", 0) != 0; }
bool Hidden(const char* name, const char* control) { return !ShowControl() && std::strcmp(name, control) == 0; }

std::string Text(HWND dlg, int id) {
  char buf[256] = {};
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}

// A decimal number, 0 for a text that is none.
double Number(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  return end == s || !std::isfinite(v) ? 0 : v;
}

// "Ａ０(841×1189)": each number copied before the next is formatted, since
// the formatter keeps one buffer.
std::string PaperRow(int row) {
  std::string text = std::string(CLI_GetPaperName(short(row), 1)) + "(";
  text += strd(CAD_PaperSizes[row][0], 0);
  text += "×";
  text += strd(CAD_PaperSizes[row][1], 0);
  return text + ")";
}

void Exclaim(C_DIALOGBOX& box, const char* text) { box.ExclamationO(text); }

int Current() { return CLI_SetCurProject(0) == 0 && CurFile ? 1 : 0; }

// The paper of a plan's new or shared layer: the plan's own, replaced by
// that of its first layer with a paper when it has layers.
void LayerPaper(short plan, CLI_LayerStruct* rec) {
  signed char paper = 0, orient = 0;
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    if (CLI_GetPlanId(i) != plan) continue;
    CLI_PlanStruct p{};
    if (CLI_GetPlan(&p, i) == 0) paper = p.PaperNo, orient = p.Orientation;
  }
  if (CLI_CountLayer(plan) > 0) {
    paper = orient = 0;
    for (LONG pos = 0; pos < CLI_CountLayer(plan); ++pos) {
      CLI_LayerStruct l{};
      if (CLI_GetLayer(plan, &l, pos) == 0 && l.PaperNo != 0) {
        paper = l.PaperNo, orient = l.Orientation;
        break;
      }
    }
  }
  rec->PaperNo = paper;
  rec->Orientation = orient;
  double w = 0, l = 0;  // the records are packed: no pointer into them
  DLG_GetPaperSize(paper, orient, &w, &l);
  rec->Width = w, rec->Length = l;
}

// The origin on the sheet: a quarter of the paper to a side, or the typed
// number; without a paper the project's drawing gives the size.
void LayerOrigin(const std::string& x, const std::string& y, CLI_LayerStruct* rec) {
  double w = rec->Width, l = rec->Length;
  if (!(w > 0.00001) || !(l > 0.00001)) {
    short paper = 0, orient = 0;
    double scale = 0;
    w = l = 0;
    CLI_GetDrawing(&paper, &w, &l, &orient, &scale);
  }
  rec->OriginX = x == "左側" ? -w / 4 : x == "右側" ? w / 4 : Number(x);
  rec->OriginY = y == "下部" ? -l / 4 : y == "上部" ? l / 4 : Number(y);
}

// The scale text: the basic scale gives 0; false for a number below 1.
bool ScaleOf(const std::string& text, double* scale) {
  *scale = text == kBasicScale ? 0 : Number(text);
  return text == kBasicScale || *scale >= 1;
}

void FillChoices(HWND dlg, int scaleId, int xId, int yId) {
  SendDlgItemMessageA(dlg, scaleId, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageA(dlg, scaleId, CB_ADDSTRING, 0, LPARAM(kBasicScale));
  for (double s : kScaleChoices) SendDlgItemMessageA(dlg, scaleId, CB_ADDSTRING, 0, LPARAM(strd(s, 0)));
  for (int id : {xId, yId}) SendDlgItemMessageA(dlg, id, CB_RESETCONTENT, 0, 0);
  for (const char* t : {"0.0", "左側", "右側"}) SendDlgItemMessageA(dlg, xId, CB_ADDSTRING, 0, LPARAM(t));
  for (const char* t : {"0.0", "下部", "上部"}) SendDlgItemMessageA(dlg, yId, CB_ADDSTRING, 0, LPARAM(t));
  SendDlgItemMessageA(dlg, scaleId, CB_LIMITTEXT, 19, 0);
  SendDlgItemMessageA(dlg, xId, CB_LIMITTEXT, 11, 0);
  SendDlgItemMessageA(dlg, yId, CB_LIMITTEXT, 11, 0);
}

void ShowLayerValues(HWND dlg, const CLI_LayerStruct& l, int scaleId, int xId, int yId) {
  std::string scale = l.Scale >= 0.001 ? std::string(strd(l.Scale, 0)) : std::string(kBasicScale);
  SetDlgItemTextA(dlg, scaleId, scale.c_str());
  std::string x = strd(l.OriginX, 0);
  SetDlgItemTextA(dlg, xId, x.c_str());
  std::string y = strd(l.OriginY, 0);
  SetDlgItemTextA(dlg, yId, y.c_str());
}

// A combo box's edit text, or the chosen item's when its notification
// comes before the edit part has it.
std::string ComboText(HWND dlg, int id) { return Text(dlg, id); }

// ---- The plan dialog ------------------------------------------------------

INT_PTR PlanProc(HWND h, UINT m, WPARAM w, LPARAM l);
char g_planName[61], g_planDate[11], g_planComment[101];
// The dialog's controls, made at its first use.
struct PlanForm {
  C_DIALOGBOX plan{24, PlanProc, "CREATE_PLAN2"};
  C_TEXT planNameField{&plan, 101, g_planName, 60};
  C_TEXT planDateField{&plan, 102, g_planDate, 10, kImeOff};
  C_TEXT planCommentField{&plan, 103, g_planComment, 100};
  C_PUSHBUTTON planOk{&plan, 1};
  C_PUSHBUTTON planCancel{&plan, 2};
};
void BindPlanForm(PlanForm& c);
CLIB_FirstUse<PlanForm, BindPlanForm> Plan;
int g_planPaper = 0, g_planOrient = 0;
LONG g_planPos = -1;

void PlanShowOrient(HWND dlg) {
  CheckDlgButton(dlg, 201, g_planOrient == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, 202, g_planOrient == 2 ? BST_CHECKED : BST_UNCHECKED);
}

void PlanRange(HWND dlg) {
  short paper = 0, orient = 0;
  double pw = 0, pl = 0, scale = 0;
  CLI_GetDrawing(&paper, &pw, &pl, &orient, &scale);
  double w = 0, l = 0;
  bool known = true;
  if (g_planPaper == 0)
    w = pw, l = pl;
  else if (g_planOrient != 0)
    DLG_GetPaperSize(g_planPaper, g_planOrient, &w, &l);
  else
    known = false;
  std::string text;
  if (known && w > 0.00001 && l > 0.00001 && scale > 0.00001) {
    text = strd(SGE_RoundOff1_02(w * scale, 0), 0);
    text += "mm×";
    text += strd(SGE_RoundOff1_02(l * scale, 0), 0);
    text += "mm  (1/";
    text += strd(SGE_RoundOff1_02(scale, 0), 0);
    text += ")";
  }
  SetDlgItemTextA(dlg, 105, text.c_str());
}

void PlanPaperChanged(HWND dlg) {
  if (g_planPaper == 0) {
    HWND focus = GetFocus();
    if (focus == GetDlgItem(dlg, 201) || focus == GetDlgItem(dlg, 202)) SetFocus(GetDlgItem(dlg, 104));
    g_planOrient = 0;
    PlanShowOrient(dlg);
    EnableWindow(GetDlgItem(dlg, 201), FALSE);
    EnableWindow(GetDlgItem(dlg, 202), FALSE);
    return;
  }
  EnableWindow(GetDlgItem(dlg, 201), TRUE);
  EnableWindow(GetDlgItem(dlg, 202), TRUE);
  if (g_planOrient == 0) {
    g_planOrient = 2;
    PlanShowOrient(dlg);
  }
}

int PlanLoad(unsigned, unsigned, long) {
  HWND dlg = Plan().plan.Hwnd();
  if (!Current()) return 1;
  if (!PlanRequest.Create) {
    for (LONG i = 0; i < CLI_CountPlan(); ++i) {
      if (CLI_GetPlanId(i) != PlanRequest.PlanId) continue;
      CLI_PlanStruct p{};
      if (CLI_GetPlan(&p, i) != 0) break;
      sjis::CopyBounded(g_planName, sizeof g_planName, p.Name);
      sjis::CopyBounded(g_planComment, sizeof g_planComment, p.Comment);
      sjis::CopyBounded(g_planDate, sizeof g_planDate, p.Date);
      g_planPaper = p.PaperNo >= 0 && p.PaperNo <= 12 ? p.PaperNo : 0;
      g_planOrient = p.Orientation;
      g_planPos = i;
      // The layers' paper is the one shown; with none holding a paper the
      // plan's own stays.
      for (LONG pos = 0; pos < CLI_CountLayer(PlanRequest.PlanId); ++pos) {
        CLI_LayerStruct l{};
        if (CLI_GetLayer(PlanRequest.PlanId, &l, pos) == 0 && l.PaperNo != 0) {
          g_planPaper = l.PaperNo >= 0 && l.PaperNo <= 12 ? l.PaperNo : 0;
          g_planOrient = l.Orientation;
          break;
        }
      }
      break;
    }
    Plan().plan.Title(const_cast<char*>("図面変更"));
  } else {
    g_planName[0] = g_planComment[0] = '\0';
    std::string today = std::string(Time.StrYear4()) + "/";
    today += Time.StrMonth();
    today += "/";
    today += Time.StrMonthDay();
    sjis::CopyBounded(g_planDate, sizeof g_planDate, today.c_str());
    g_planPaper = g_planOrient = 0;
    g_planPos = -1;
    Plan().plan.Title(const_cast<char*>("図面作成"));
  }
  SendDlgItemMessageA(dlg, 104, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageA(dlg, 104, CB_ADDSTRING, 0, LPARAM("基本の用紙設定"));
  for (int row = 0; row < 12; ++row) SendDlgItemMessageA(dlg, 104, CB_ADDSTRING, 0, LPARAM(PaperRow(row).c_str()));
  SendDlgItemMessageA(dlg, 104, CB_SETCURSEL, WPARAM(g_planPaper), 0);
  PlanShowOrient(dlg);
  PlanRange(dlg);
  PlanPaperChanged(dlg);
  Plan().plan.Update();
  Plan().plan.Center();
  return 1;
}

int PlanAccept(unsigned, unsigned, long) {
  if (!Current()) return 1;
  if (!Plan().plan.Input()) return 1;
  if (!g_planName[0]) return Exclaim(Plan().plan, "図面名が入力されていません。"), 1;
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    CLI_PlanStruct p{};
    if (i != g_planPos && CLI_GetPlan(&p, i) == 0 && std::strcmp(p.Name, g_planName) == 0)
      return Exclaim(Plan().plan, "すでに登録されています。"), 1;
  }
  if (g_planPaper >= 1 && g_planOrient == 0) return Exclaim(Plan().plan, "用紙方向が選択されていません。"), 1;
  CLI_PlanStruct rec{};
  sjis::CopyBounded(rec.Name, sizeof rec.Name, g_planName);
  sjis::CopyBounded(rec.Comment, sizeof rec.Comment, g_planComment);
  sjis::CopyBounded(rec.Date, sizeof rec.Date, g_planDate);
  rec.PaperNo = static_cast<signed char>(g_planPaper);
  rec.Orientation = static_cast<signed char>(g_planOrient);
  double w = 0, l = 0;
  DLG_GetPaperSize(g_planPaper, g_planOrient, &w, &l);
  rec.Width = w, rec.Length = l;
  if (!PlanRequest.Create) {
    CLI_SetPlan(&rec, g_planPos);
    // A plan's paper reaches all its layers.
    for (LONG pos = 0; pos < CLI_CountLayer(PlanRequest.PlanId); ++pos) {
      CLI_LayerStruct l{};
      if (CLI_GetLayer(PlanRequest.PlanId, &l, pos) != 0) continue;
      l.PaperNo = rec.PaperNo, l.Orientation = rec.Orientation, l.Width = rec.Width, l.Length = rec.Length;
      CLI_SetLayer(PlanRequest.PlanId, &l, pos);
    }
  } else {
    PlanRequest.PlanId = CLI_InsertPlan(&rec, -1);
  }
  PlanRequest.Accepted = 1;
  Plan().plan.Close();
  return 1;
}

int PlanCancel(unsigned, unsigned, long) {
  PlanRequest.Accepted = 0;
  Plan().plan.Close();
  return 1;
}

int MayClose(unsigned, unsigned, long) { return 1; }

INT_PTR PlanProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == Plan().plan.Hwnd() && Current()) {
    const int id = LOWORD(w), code = HIWORD(w);
    if (id == 104 && code == CBN_SELCHANGE) {
      const int row = int(SendDlgItemMessageA(h, 104, CB_GETCURSEL, 0, 0));
      g_planPaper = row >= 0 ? row : 0;
      PlanPaperChanged(h);
      PlanRange(h);
    }
    if ((id == 201 || id == 202) && code == BN_CLICKED) {
      g_planOrient = id == 201 ? 1 : 2;
      PlanShowOrient(h);
      PlanRange(h);
    }
  }
  return Plan().plan.DefWndProc(h, m, unsigned(w), long(l));
}

void BindPlanForm(PlanForm& c) {
  const C_EVENT bindings[] = {
      {&c.plan, PlanLoad, unsigned(CLIB_EV_CREATE)},
      {&c.plan, MayClose, unsigned(CLIB_EV_CLOSE)},
      {&c.planOk, PlanAccept, unsigned(CLIB_EV_CLICKED)},
      {&c.planCancel, PlanCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- The layer dialog -----------------------------------------------------

INT_PTR LayerProc(HWND h, UINT m, WPARAM w, LPARAM l);
char g_layerName[61], g_layerComment[97];
// The dialog's controls, made at its first use.
struct LayerForm {
  C_DIALOGBOX layer{25, LayerProc, "CREATE_LAYER2"};
  C_TEXT layerNameField{&layer, 101, g_layerName, 60};
  C_TEXT layerCommentField{&layer, 102, g_layerComment, 96};
  C_PUSHBUTTON layerOk{&layer, 1};
  C_PUSHBUTTON layerCancel{&layer, 2};
};
void BindLayerForm(LayerForm& c);
CLIB_FirstUse<LayerForm, BindLayerForm> Layer;
LONG g_layerPos = -1;

int LayerLoad(unsigned, unsigned, long) {
  HWND dlg = Layer().layer.Hwnd();
  if (!Current()) return 1;
  FillChoices(dlg, 103, 104, 105);
  if (!LayerRequest.Create) {
    for (LONG pos = 0; pos < CLI_CountLayer(LayerRequest.PlanId); ++pos) {
      CLI_LayerStruct l{};
      if (CLI_GetLayer(LayerRequest.PlanId, &l, pos) != 0 || std::strcmp(l.Name, LayerRequest.LayerName) != 0) continue;
      sjis::CopyBounded(g_layerName, sizeof g_layerName, l.Name);
      sjis::CopyBounded(g_layerComment, sizeof g_layerComment, l.Comment);
      ShowLayerValues(dlg, l, 103, 104, 105);
      g_layerPos = pos;
      break;
    }
    Layer().layer.Title(const_cast<char*>("レイヤ変更"));
  } else {
    g_layerName[0] = g_layerComment[0] = '\0';
    SetDlgItemTextA(dlg, 103, kBasicScale);
    SetDlgItemTextA(dlg, 104, "0.0");
    SetDlgItemTextA(dlg, 105, "0.0");
    g_layerPos = -1;
    Layer().layer.Title(const_cast<char*>("レイヤ作成"));
  }
  Layer().layer.Update();
  Layer().layer.Center();
  Layer().layerNameField.SetFocus();
  return 1;
}

int LayerAccept(unsigned, unsigned, long) {
  HWND dlg = Layer().layer.Hwnd();
  if (!Current()) return 1;
  if (!Layer().layer.Input()) return 1;
  const short plan = LayerRequest.PlanId;
  if (!g_layerName[0]) return Exclaim(Layer().layer, "レイヤ名が入力されていません。"), 1;
  for (LONG pos = 0; pos < CLI_CountLayer(plan); ++pos) {
    CLI_LayerStruct l{};
    if (pos != g_layerPos && CLI_GetLayer(plan, &l, pos) == 0 && std::strcmp(l.Name, g_layerName) == 0)
      return Exclaim(Layer().layer, "すでに登録されています。"), 1;
  }
  double scale = 0;
  if (!ScaleOf(ComboText(dlg, 103), &scale)) return Exclaim(Layer().layer, "縮尺の値が不正です。"), 1;
  CLI_LayerStruct rec{};
  if (!LayerRequest.Create) {
    CLI_GetLayer(plan, &rec, g_layerPos);
  } else {
    const bool first = CLI_CountLayer(plan) == 0;
    if (CLI_GetLayer(plan, &rec, 0) != 0) rec = CLI_LayerStruct{};
    rec.Mode = first ? 1 : 2;  // the first layer of a plan is its drawing layer
  }
  sjis::CopyBounded(rec.Name, sizeof rec.Name, g_layerName);
  sjis::CopyBounded(rec.Comment, sizeof rec.Comment, g_layerComment);
  rec.Scale = scale;
  LayerPaper(plan, &rec);
  LayerOrigin(ComboText(dlg, 104), ComboText(dlg, 105), &rec);
  if (!LayerRequest.Create)
    CLI_SetLayer(plan, &rec, g_layerPos);
  else
    CLI_InsertLayer(plan, &rec);
  LayerRequest.Accepted = 1;
  Layer().layer.Close();
  return 1;
}

int LayerCancel(unsigned, unsigned, long) {
  LayerRequest.Accepted = 0;
  Layer().layer.Close();
  return 1;
}

// A choice from a combo list reaches its edit part only after the
// notification: the chosen item is put there at once.
void TakeChoice(HWND h, WPARAM w) {
  if (HIWORD(w) != CBN_SELCHANGE) return;
  const int id = LOWORD(w);
  const int i = int(SendDlgItemMessageA(h, id, CB_GETCURSEL, 0, 0));
  char buf[64] = {};
  if (i >= 0 && SendDlgItemMessageA(h, id, CB_GETLBTEXT, WPARAM(i), LPARAM(buf)) > 0) SetDlgItemTextA(h, id, buf);
}

INT_PTR LayerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == Layer().layer.Hwnd() && LOWORD(w) >= 103 && LOWORD(w) <= 105) TakeChoice(h, w);
  return Layer().layer.DefWndProc(h, m, unsigned(w), long(l));
}

void BindLayerForm(LayerForm& c) {
  const C_EVENT bindings[] = {
      {&c.layer, LayerLoad, unsigned(CLIB_EV_CREATE)},
      {&c.layer, MayClose, unsigned(CLIB_EV_CLOSE)},
      {&c.layerOk, LayerAccept, unsigned(CLIB_EV_CLICKED)},
      {&c.layerCancel, LayerCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- The sharing dialog ---------------------------------------------------

INT_PTR CommonProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct CommonForm {
  C_DIALOGBOX common{26, CommonProc, "COMMON_LAYER"};
  C_PUSHBUTTON commonOk{&common, 1};
  C_PUSHBUTTON commonCancel{&common, 2};
};
void BindCommonForm(CommonForm& c);
CLIB_FirstUse<CommonForm, BindCommonForm> Common;
CLI_LayerStruct g_commonLayer{};

void AddPlan(HWND dlg, int id, short plan, const char* name) {
  const int row = int(SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, LPARAM(name)));
  SendDlgItemMessageA(dlg, id, CB_SETITEMDATA, WPARAM(row), LPARAM(plan));
}

LONG ChosenData(HWND dlg, int id) {
  const int row = int(SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0));
  return row < 0 ? -1 : LONG(SendDlgItemMessageA(dlg, id, CB_GETITEMDATA, WPARAM(row), 0));
}

void SelectData(HWND dlg, int id, LONG value) {
  const int n = int(SendDlgItemMessageA(dlg, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (LONG(SendDlgItemMessageA(dlg, id, CB_GETITEMDATA, WPARAM(i), 0)) == value) {
      SendDlgItemMessageA(dlg, id, CB_SETCURSEL, WPARAM(i), 0);
      return;
    }
  SendDlgItemMessageA(dlg, id, CB_SETCURSEL, WPARAM(-1), 0);
}

int CommonLoad(unsigned, unsigned, long) {
  HWND dlg = Common().common.Hwnd();
  if (!Current()) return 1;
  FillChoices(dlg, 105, 106, 107);
  const short plan = LayerRequest.PlanId;
  g_commonLayer = CLI_LayerStruct{};
  for (LONG pos = 0; pos < CLI_CountLayer(plan); ++pos) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(plan, &l, pos) == 0 && std::strcmp(l.Name, LayerRequest.LayerName) == 0) {
      g_commonLayer = l;
      break;
    }
  }
  SetDlgItemTextA(dlg, 101, g_commonLayer.Name);
  SetDlgItemTextA(dlg, 102, g_commonLayer.Comment);
  ShowLayerValues(dlg, g_commonLayer, 105, 106, 107);
  SendDlgItemMessageA(dlg, 103, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageA(dlg, 104, CB_RESETCONTENT, 0, 0);
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    CLI_PlanStruct p{};
    if (CLI_GetPlan(&p, i) != 0 || Hidden(p.Name, kControlPlanName)) continue;
    const short id = CLI_GetPlanId(i);
    AddPlan(dlg, CLI_QueryLayer(id, plan, &g_commonLayer) == 0 ? 103 : 104, id, p.Name);
  }
  SelectData(dlg, 103, 0);
  SelectData(dlg, 104, plan);
  Common().common.Center();
  SetFocus(GetDlgItem(dlg, 101));
  EnableWindow(GetDlgItem(dlg, 1), FALSE);
  return 1;
}

int CommonAccept(unsigned, unsigned, long) {
  HWND dlg = Common().common.Hwnd();
  if (!Current()) return 1;
  const short plan = LayerRequest.PlanId, receiving = short(ChosenData(dlg, 103));
  if (!g_commonLayer.Name[0]) return Exclaim(Common().common, "レイヤ名が入力されていません。"), 1;
  for (LONG pos = 0; pos < CLI_CountLayer(receiving); ++pos) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(receiving, &l, pos) == 0 && std::strcmp(l.Name, g_commonLayer.Name) == 0)
      return Exclaim(Common().common, "すでに登録されています。"), 1;
  }
  double scale = 0;
  if (!ScaleOf(ComboText(dlg, 105), &scale)) return Exclaim(Common().common, "縮尺の値が不正です。"), 1;
  CLI_LayerStruct rec{};
  if (CLI_GetLayer(plan, &rec, 0) != 0) rec = CLI_LayerStruct{};
  rec.Mode = 2;
  sjis::CopyBounded(rec.Comment, sizeof rec.Comment, g_commonLayer.Comment);
  sjis::CopyBounded(rec.Name, sizeof rec.Name, g_commonLayer.Name);
  rec.Scale = scale;
  LayerPaper(receiving, &rec);
  LayerOrigin(ComboText(dlg, 106), ComboText(dlg, 107), &rec);
  CLI_CommonLayer(receiving, plan, &rec);
  LayerRequest.Accepted = 1;
  Common().common.Close();
  return 1;
}

int CommonCancel(unsigned, unsigned, long) {
  LayerRequest.Accepted = 0;
  Common().common.Close();
  return 1;
}

INT_PTR CommonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == Common().common.Hwnd()) {
    if (LOWORD(w) >= 105 && LOWORD(w) <= 107) TakeChoice(h, w);
    if (LOWORD(w) == 103 && HIWORD(w) == CBN_SELCHANGE && ChosenData(h, 103) > 0) EnableWindow(GetDlgItem(h, 1), TRUE);
  }
  return Common().common.DefWndProc(h, m, unsigned(w), long(l));
}

void BindCommonForm(CommonForm& c) {
  const C_EVENT bindings[] = {
      {&c.common, CommonLoad, unsigned(CLIB_EV_CREATE)},
      {&c.common, MayClose, unsigned(CLIB_EV_CLOSE)},
      {&c.commonOk, CommonAccept, unsigned(CLIB_EV_CLICKED)},
      {&c.commonCancel, CommonCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- The copy between layers ----------------------------------------------

INT_PTR CopyProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct CopyForm {
  C_DIALOGBOX copy{27, CopyProc, "COPY_LAYER"};
  C_PUSHBUTTON copyOk{&copy, 1};
  C_PUSHBUTTON copyButton{&copy, 100};
};
void BindCopyForm(CopyForm& c);
CLIB_FirstUse<CopyForm, BindCopyForm> Copy;

// The layers of a plan with their layer numbers; the first one's number,
// -1 for an empty list.
LONG CopyFillLayers(HWND dlg, int id, short plan) {
  SendDlgItemMessageA(dlg, id, CB_RESETCONTENT, 0, 0);
  for (LONG pos = 0; pos < CLI_CountLayer(plan); ++pos) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(plan, &l, pos) != 0 || Hidden(l.Name, kControlLayerName)) continue;
    const int row = int(SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, LPARAM(l.Name)));
    SendDlgItemMessageA(dlg, id, CB_SETITEMDATA, WPARAM(row), LPARAM(CLI_GetLayerIdx(plan, pos)));
  }
  if (SendDlgItemMessageA(dlg, id, CB_GETCOUNT, 0, 0) <= 0) return -1;
  SendDlgItemMessageA(dlg, id, CB_SETCURSEL, 0, 0);
  return LONG(SendDlgItemMessageA(dlg, id, CB_GETITEMDATA, 0, 0));
}

void CopyEnable(HWND dlg) {
  const LONG a = ChosenData(dlg, 102), b = ChosenData(dlg, 202);
  EnableWindow(GetDlgItem(dlg, 100), a >= 0 && b >= 0 && a != b);
}

int CopyLoad(unsigned, unsigned, long) {
  HWND dlg = Copy().copy.Hwnd();
  if (!Current()) return 1;
  for (int id : {101, 201}) SendDlgItemMessageA(dlg, id, CB_RESETCONTENT, 0, 0);
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    CLI_PlanStruct p{};
    if (CLI_GetPlan(&p, i) != 0 || Hidden(p.Name, kControlPlanName)) continue;
    for (int id : {101, 201}) AddPlan(dlg, id, CLI_GetPlanId(i), p.Name);
  }
  SendDlgItemMessageA(dlg, 101, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageA(dlg, 201, CB_SETCURSEL, WPARAM(-1), 0);
  CopyFillLayers(dlg, 102, short(ChosenData(dlg, 101)));
  // No destination until one is chosen.
  SendDlgItemMessageA(dlg, 202, CB_RESETCONTENT, 0, 0);
  EnableWindow(GetDlgItem(dlg, 100), FALSE);
  Copy().copy.Center();
  return 1;
}

int CopyRun(unsigned, unsigned, long) {
  HWND dlg = Copy().copy.Hwnd();
  Mouse.Wait();
  const LONG source = ChosenData(dlg, 102), destination = ChosenData(dlg, 202);
  const bool done = CLI_SetCurProject(0) == 0 && CurFile && CurFile->CopyLayer(source, destination) == 0;
  if (done)
    Copy().copy.InformationO("コピーが終了しました。");
  else
    Copy().copy.ExclamationO("コピーできませんでした。");
  Mouse.BackCursor();
  SetFocus(GetDlgItem(dlg, 1));
  EnableWindow(GetDlgItem(dlg, 100), FALSE);
  return 1;
}

int CopyClose(unsigned, unsigned, long) {
  Copy().copy.Close();
  return 1;
}

INT_PTR CopyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == Copy().copy.Hwnd() && HIWORD(w) == CBN_SELCHANGE && Current()) {
    const int id = LOWORD(w);
    if (id == 101) CopyFillLayers(h, 102, short(ChosenData(h, 101)));
    if (id == 201) CopyFillLayers(h, 202, short(ChosenData(h, 201)));
    CopyEnable(h);
  }
  return Copy().copy.DefWndProc(h, m, unsigned(w), long(l));
}

void BindCopyForm(CopyForm& c) {
  const C_EVENT bindings[] = {
      {&c.copy, CopyLoad, unsigned(CLIB_EV_CREATE)},
      {&c.copy, MayClose, unsigned(CLIB_EV_CLOSE)},
      {&c.copyOk, CopyClose, unsigned(CLIB_EV_CLICKED)},
      {&c.copyButton, CopyRun, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

int DLG_RunPlanDialog() {
  PlanRequest.Accepted = 0;
  Plan().plan.Create();
  return PlanRequest.Accepted;
}
int DLG_RunLayerDialog() {
  LayerRequest.Accepted = 0;
  Layer().layer.Create();
  return LayerRequest.Accepted;
}
int DLG_RunCommonLayerDialog() {
  LayerRequest.Accepted = 0;
  Common().common.Create();
  return LayerRequest.Accepted;
}
void DLG_RunCopyLayerDialog() { Copy().copy.Create(); }

C_DIALOGBOX& PlanDialog() { return Plan().plan; }
C_DIALOGBOX& LayerDialog() { return Layer().layer; }
C_DIALOGBOX& CommonLayerDialog() { return Common().common; }
C_DIALOGBOX& CopyLayerDialog() { return Copy().copy; }
