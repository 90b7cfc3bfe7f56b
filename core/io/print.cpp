// The print command 131, its sheet, the picks in the drawing, the print
// operation and the print-origin layer.
#include "core/io/print.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/folders.h"
#include "core/api/frame.h"
#include "core/api/grid.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/planlayer.h"
#include "core/api/refer.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/api/viewcalls.h"
#include "core/api/windows.h"
#include "core/classlib/app.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/printer.h"
#include "core/classlib/window.h"
#include "core/commands/framework.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/io/filedialog.h"
#include "core/io/printoverrides.h"
#include "platform/kernel/profile.h"
#include "platform/user/propsheet.h"

// Holds the picked points between two showings of the sheet. A pick closes the sheet, the mouse
// handlers below store the point here, and the reopened sheet and the print operation read it back
// through GetFrameCentre and GetRange.
CAD_PrintComClass PrintCom;

namespace {

// Settings shared by the sheet's controls, the command and the plug-in calls. They keep their
// values from one sheet to the next, except that Mode goes back to 1 after a print or a cancel.
PRN_Settings g;
LONG g_savedWindow = -1;
HWND g_sheet = nullptr;
HWND g_setPage = nullptr;
// Cleared before each sheet is shown and set by the first WM_INITDIALOG, so the step that creates
// the second page is posted once per sheet.
int g_oncePerSheet = 0;

// The print-origin layer while it exists.
struct OriginLayer {
  int made = 0;
  LONG savedPos = -1;  // the base layer's position in the plan
  short plan = -1;
  int savedEdit = 0;
  LONG savedWindow = -1;
} g_origin;

const char kOriginLayerName[] = "****印刷用原点0,0ﾚｲﾔ****";
const char kNoFrame[] = "印刷する用紙枠が指定されていません";
const char kNoRange[] = "印刷する範囲が指定されていません";

bool HasReferences() {
  return CurFile && CurFile->GetCurRefer() >= 0 && CurReferFile && CurReferFile->FileName()[0] != '\0';
}

HWND MainHwnd() {
  C_WINDOW* main = APP_LibMainWindow();
  return main ? main->Hwnd() : nullptr;
}

// With no window to show the message over, as when a print runs without the sheet, it goes through
// the main window. With neither, nothing is said.
void Warn(HWND over, const char* text) {
  if (over) {
    MessageBoxA(over, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
  } else if (C_WINDOW* main = APP_LibMainWindow()) {
    main->ExclamationO(text);
  }
}

// The position of the window's drawing layer among the current plan's entries.
LONG DrawLayerPos(short plan) {
  if (!CurWindow) return -1;
  const LONG idx = CurWindow->GetDrawLayerIdx();
  const LONG n = CLI_CountLayer(plan);
  for (LONG p = 0; p < n; ++p)
    if (CLI_GetLayerIdx(plan, p) == idx) return p;
  return -1;
}

// The base layer (the drawing layer of the current plan) as the plan shows it.
bool BaseLayer(CLI_LayerStruct* out, short* plan = nullptr, LONG* pos = nullptr) {
  std::memset(out, 0, sizeof *out);
  const short pl = CLI_GetCurPlan();
  const LONG p = DrawLayerPos(pl);
  if (plan) *plan = pl;
  if (pos) *pos = p;
  return p >= 0 && CLI_GetLayer(pl, out, p) == 0;
}

// The drawing's scale s: the base layer's, or the drawing's when that is 0;
// 1 when both are 0, so that no size is divided by zero.
double DrawingScale(const CLI_LayerStruct& base) {
  double s = base.Scale;
  if (std::fabs(s) < 0.001) {
    short paper = 0, orient = 0;
    double w = 0, l = 0;
    CLI_GetDrawing(&paper, &w, &l, &orient, &s);
  }
  return std::fabs(s) < 0.001 ? 1.0 : s;
}

// The printer's paper in mm (the plug-in's paper when set), oriented.
void PrinterPaper(double* w, double* l) {
  if (g.UserPaper) {
    *w = g.UserWidth, *l = g.UserLength;
    return;
  }
  *w = Printer.PaperWidth() / 10;
  *l = Printer.PaperLength() / 10;
}

// The current plan's paper number (0 none) and orientation; a plan without
// paper takes the first of its layers that has one.
void PlanPaper(int* paper, int* orient) {
  *paper = 0, *orient = 1;
  CLI_PlanStruct plan{};
  const short id = CLI_GetCurPlan();
  const LONG n = CLI_CountPlan();
  for (LONG i = 0; i < n; ++i)
    if (CLI_GetPlanId(i) == id && CLI_GetPlan(&plan, i) == 0) {
      *paper = plan.PaperNo, *orient = plan.Orientation;
      break;
    }
  if (*paper > 0) return;
  const LONG layers = CLI_CountLayer(id);
  for (LONG p = 0; p < layers; ++p) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(id, &l, p) == 0 && l.PaperNo > 0) {
      *paper = l.PaperNo, *orient = l.Orientation;
      return;
    }
  }
}

// Matches the buttons to the range: each pick button works only with the range that needs its
// pick, and the keep-scale box only from PRN_RANGE_ALL to PRN_RANGE_RECT. The same bounds guard
// KeepScale in PRN_SetRangeOptions.
void EnableRules(HWND h) {
  EnableWindow(GetDlgItem(h, 114), g.Range == PRN_RANGE_MOVED_PAPER);
  EnableWindow(GetDlgItem(h, 110), g.Range == PRN_RANGE_RECT);
  EnableWindow(GetDlgItem(h, 111), g.Range >= PRN_RANGE_ALL && g.Range <= PRN_RANGE_RECT);
  EnableWindow(GetDlgItem(h, 112), g.HasRefer ? TRUE : FALSE);
}

// The radio buttons in the order of the range numbers: the range is the array index plus 1, so
// button 103 at index 2 stands for range 3. Reordering the array changes what each button selects.
const int kRangeIds[5] = {102, 113, 103, 104, 105};

void ShowPrinter(HWND h) {
  SetDlgItemTextA(h, 200, Printer.DeviceName());
  if (g.UserPaper) {
    char text[64];
    std::snprintf(text, sizeof text, "ﾕｰｻﾞ指定 (%d×%d)", g.UserWidth, g.UserLength);
    SetDlgItemTextA(h, 201, text);
    SetDlgItemTextA(h, 202, "ﾕｰｻﾞ指定");
  } else {
    SetDlgItemTextA(h, 201, Printer.PaperName());
    SetDlgItemTextA(h, 202, Printer.PaperOrientation());
  }
}

// Copies the page's controls into the settings. If no range button is checked, the earlier range
// stays.
void ReadControls(HWND h) {
  if (!h) return;
  for (int i = 0; i < 5; ++i)
    if (IsDlgButtonChecked(h, kRangeIds[i]) == BST_CHECKED) g.Range = i + 1;
  g.KeepScale = IsDlgButtonChecked(h, 111) == BST_CHECKED;
  g.PrintRefer = IsDlgButtonChecked(h, 112) == BST_CHECKED;
}

void ShowControls(HWND h) {
  for (int i = 0; i < 5; ++i) CheckDlgButton(h, kRangeIds[i], g.Range == i + 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, 111, g.KeepScale ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, 112, g.PrintRefer ? BST_CHECKED : BST_UNCHECKED);
}

// What the sheet's Cancel does (and the close after a print).
void EndSheet() {
  g.Continue = 0;
  PRN_DiscardWork();
  g.Mode = 1;
  PRN_RemoveOriginLayer();
}

// The picks refused before a print or a preview.
const char* MissingPick() {
  double x, y, x2, y2;
  if (g.Range == PRN_RANGE_MOVED_PAPER && !PrintCom.GetFrameCentre(&x, &y)) return kNoFrame;
  if (g.Range == PRN_RANGE_RECT && !PrintCom.GetRange(&x, &y, &x2, &y2)) return kNoRange;
  return nullptr;
}

// Hands the mouse to the print command for a pick.
void StartPick(HWND h, int mode) {
  g.PickFlag = 1;
  ReadControls(h);
  if (mode == PRN_RANGE_MOVED_PAPER) {
    double pw = 0, pl = 0;
    PrinterPaper(&pw, &pl);
    CLI_LayerStruct base;
    BaseLayer(&base);
    const double s = DrawingScale(base);
    // The paper in mm times the scale gives the frame in drawing units: 210 by 297 at scale 100
    // becomes 21000 by 29700.
    PrintCom.SetFrameSize(pw * s, pl * s);
  }
  // The mode must be set before Init, which chooses its prompt by it.
  PrintCom.SetMode(mode);
  PrintCom.Init();
  // Posted rather than sent, so the sheet closes only after this button's handler has returned.
  if (g_sheet) PostMessageA(g_sheet, WM_COMMAND, IDCANCEL, 0);
}

void ChoosePrinter(HWND h) {
  C_WINDOW over;
  over.Hwnd(h);
  Printer.PrinterDialog(&over);
  // The wrapper only borrows the page's handle, and gives it up before going out of scope.
  over.Hwnd(nullptr);
  ShowPrinter(h);
  const std::string ini = APP_SettingsPath();
  WritePrivateProfileStringA("Printer", "Device", Printer.DeviceName(), ini.c_str());
  WritePrivateProfileStringA("Printer", "Paper", Printer.PaperName(), ini.c_str());
  WritePrivateProfileStringA("Printer", "Orient", Printer.Orientation() == DMORIENT_PORTRAIT ? "縦" : "横",
                             ini.c_str());
}

// The preview over the disabled page; a print from it ends the sheet by its Cancel.
void Preview(HWND h) {
  ReadControls(h);
  if (const char* missing = MissingPick()) {
    Warn(h, missing);
    return;
  }
  CLI_MaskPaint(1);
  PRN_TakeModeChoices();
  EnableWindow(h, FALSE);
  const int printed = PRN_ShowPreview(h);
  EnableWindow(h, TRUE);
  CLI_MaskPaint(0);
  // PickFlag is cleared so that this cancel runs EndSheet, unlike the cancel posted for a pick.
  if (printed && g_sheet) {
    g.PickFlag = 0;
    PostMessageA(g_sheet, WM_COMMAND, IDCANCEL, 0);
  }
}

constexpr UINT kAfterFirstInit = WM_APP + 31;

// Opening the page: the continue flag, the controls, the printer's and the
// plan's paper, and the print-origin layer.
void OpenSetPage(HWND h) {
  g.Continue = 1;
  g.HasRefer = HasReferences();
  if (!g.HasRefer) g.PrintRefer = 0;
  EnableRules(h);
  ShowPrinter(h);
  int paper = 0, orient = 1;
  CLI_PlanStruct plan{};
  const short id = CLI_GetCurPlan();
  for (LONG i = 0, n = CLI_CountPlan(); i < n; ++i)
    if (CLI_GetPlanId(i) == id && CLI_GetPlan(&plan, i) == 0) paper = plan.PaperNo, orient = plan.Orientation;
  // The plan counts papers from 1, with 0 for none, while the name lookup counts from 0: plan
  // paper 9 is looked up as 8. The number from CLI_GetDrawing is used as it comes.
  if (paper != 0) {
    paper -= 1;
  } else {
    short p = 0, o = 0;
    double w, l, sc;
    CLI_GetDrawing(&p, &w, &l, &o, &sc);
    paper = p, orient = o;
  }
  SetDlgItemTextA(h, 205, CLI_GetPaperName(static_cast<short>(paper), 0));
  SetDlgItemTextA(h, 206, orient == 2 ? "横" : "縦");
  PRN_MakeOriginLayer();
  ShowControls(h);
  // In mode 0 the sheet does not wait for the user: OK is pressed for them, and the print runs
  // through PSN_APPLY like any other.
  if (g.Mode == 0 && g_sheet) PropSheet_PressButton(g_sheet, PSBTN_OK);
}

INT_PTR CALLBACK SetPageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_setPage = h;
      g_sheet = GetParent(h);
      if (!g_oncePerSheet) {
        g_oncePerSheet = 1;
        // The second page is made before the user sees the sheet.
        PostMessageA(h, kAfterFirstInit, 0, 0);
      }
      OpenSetPage(h);
      return TRUE;
    case kAfterFirstInit:
      // Selecting page 1 and returning to page 0 makes the property sheet create the second page,
      // which it otherwise does only on its first showing. Only mode 1 has that page.
      if (g_sheet && PropSheet_IndexToHwnd(g_sheet, 1) == nullptr && g.Mode == 1) {
        PropSheet_SetCurSel(g_sheet, nullptr, 1);
        PropSheet_SetCurSel(g_sheet, nullptr, 0);
      }
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      for (int i = 0; i < 5; ++i)
        if (id == kRangeIds[i]) {
          g.Range = i + 1;
          EnableRules(h);
        }
      if (id == 114) StartPick(h, PRN_RANGE_MOVED_PAPER);
      if (id == 110) StartPick(h, PRN_RANGE_RECT);
      if (id == 108) ChoosePrinter(h);
      if (id == 109) Preview(h);
      return TRUE;
    }
    case WM_NOTIFY: {
      const int code = static_cast<int>(reinterpret_cast<NMHDR*>(lp)->code);
      if (code == PSN_QUERYCANCEL) {
        // A cancel posted for a pick must leave the command, the origin layer and the mode alone,
        // while any other cancel ends them. The FALSE result lets the sheet close in both cases.
        if (!g.PickFlag) EndSheet();
        SetWindowLongA(h, DWL_MSGRESULT, FALSE);
        return TRUE;
      }
      if (code == PSN_APPLY) {
        ReadControls(h);
        PRN_TakeModeChoices();
        const int printed = PRN_PrintNow();
        // PSNRET_INVALID keeps the sheet open when nothing was printed, for example because the
        // frame or range has not been picked.
        SetWindowLongA(h, DWL_MSGRESULT, printed ? PSNRET_NOERROR : PSNRET_INVALID);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      if (g_setPage == h) g_setPage = nullptr;
      return FALSE;
  }
  return FALSE;
}

}  // namespace

void PRN_PreviewFromSheet() {
  // Works on the first page whichever page asked, since the range controls are there. It does
  // nothing when that page does not exist.
  if (g_setPage) Preview(g_setPage);
}

const PRN_Settings& PRN_GetSettings() { return g; }
void PRN_ResetSettings() {
  g = PRN_Settings{};
  PRN_Overrides() = PRN_OverrideLists{};
  PrintCom.Forget();
}

void PRN_SetSheetMode(int mode) { g.Mode = mode; }

void PRN_SetRangeOptions(int range, int keepScale, int printReferences) {
  g.Range = range;
  g.HasRefer = HasReferences();
  // Printing references cannot be switched on for a drawing without any, whatever the caller
  // passes. For ranges outside the bounds below, keepScale is ignored and the earlier value stays.
  g.PrintRefer = g.HasRefer ? printReferences : 0;
  if (range >= PRN_RANGE_ALL && range <= PRN_RANGE_RECT) g.KeepScale = keepScale;
}
void PRN_SetFrameCentre(double x, double y) { PrintCom.SetFrameCentre(x, y); }
void PRN_SetRange(double x1, double y1, double x2, double y2) { PrintCom.SetRange(x1, y1, x2, y2); }

void API_SetUserPaper(int on, int width, int length) {
  g.UserPaper = on, g.UserWidth = width, g.UserLength = length;
}
void API_SetFixedPrintScale(int on, double scale) {
  g.FixedScale = on, g.Scale = scale;
  // A fixed scale implies keeping the scale. Switching it off again leaves KeepScale as it was.
  if (on) g.KeepScale = 1;
}

INT_PTR PRN_PrintSheet(HWND owner) {
  g_savedWindow = CurWindow ? CurWindow->GetWindowId() : -1;
  PROPSHEETPAGEA pages[2] = {
      {sizeof(PROPSHEETPAGEA), PSP_USETITLE, App.Instance(RT_DIALOG, "PRINT_SET"), "PRINT_SET", nullptr, "印刷",
       SetPageProc, 0},
      {sizeof(PROPSHEETPAGEA), PSP_USETITLE, App.Instance(RT_DIALOG, "PRINT_MODE"), "PRINT_MODE", nullptr, "印刷条件",
       PRN_ModePageProc, 0}};
  g_oncePerSheet = 0;
  // Clears the mark of the pick that closed the previous sheet; if it stayed set, a real Cancel
  // would be taken for a pick and the command would go on.
  g.PickFlag = 0;
  // Sheet mode 2 shows one page; the lists are rebuilt all the same.
  if (g.Mode != 1) PRN_RebuildOverrides();
  PROPSHEETHEADERA h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USEICONID;
  h.hwndParent = owner;
  h.hInstance = App.Instance(RT_DIALOG, "PRINT_SET");
  h.pszIcon = "SMALL";
  h.pszCaption = "印刷";
  h.nPages = g.Mode == 1 ? 2 : 1;
  h.ppsp = pages;
  const INT_PTR r = PropertySheetA(&h);
  g_sheet = nullptr;
  // A sheet that ended without OK, Cancel or a pick (it could not be made) ends the command.
  if (r < 0) EndSheet();
  return r;
}

// ----- the print command -----

int CAD_PrintComClass::Init() {
  CLI_CommandInit();
  const int r = CLI_ResetSelect();
  m_count = 0;
  CLI_OutputMessage(m_mode == PRN_RANGE_RECT ? 1910 : 1912);
  return r;
}

int CAD_PrintComClass::BackSpace(double, double) {
  Init();
  return 0;
}

namespace {
// Shows the sheet again from within a mouse handler and returns only when it closes. Continue is
// still 1 if the user went off to pick again, and 0 after a print or a real cancel, which ends the
// command.
void Reopen() {
  PRN_PrintSheet(MainHwnd());
  if (g.Continue == 0) CLI_CancelCommand(1);
  PRN_TellLastPrint();
}
}  // namespace

// The paper frame needs one click for its centre, the rectangle two for opposite corners. The
// points and the count are stored before Reopen, because the sheet reads them while it is shown.
// Clicks after a finished pick change nothing.
int CAD_PrintComClass::LButtonUp(double x, double y) {
  if (m_mode == PRN_RANGE_MOVED_PAPER) {
    if (m_count == 0) {
      m_x1 = x, m_y1 = y, m_count = 1;
      Reopen();
    }
    return 1;
  }
  if (m_count == 0) {
    m_x1 = x, m_y1 = y, m_count = 1;
    CLI_SetFixPoint(x, y);
    CLI_OutputMessage(1911);
    return 0;
  }
  if (m_count != 1) return 0;
  // A second click on the first corner is no range: the command waits for
  // a distinct corner instead of reopening the sheet over an empty range.
  if (std::fabs(m_x1 - x) < 1e-10 && std::fabs(m_y1 - y) < 1e-10) {
    CLI_OutputMessage(1913);
    return 0;
  }
  m_x2 = x, m_y2 = y, m_count = 2;
  CLI_SetFixPoint(x, y);
  Reopen();
  return 1;
}

int CAD_PrintComClass::LButtonUpMove(double x, double y) {
  if (m_mode == PRN_RANGE_MOVED_PAPER && m_count == 0) {
    // The pointer is the frame's centre, so the outline lies half a size to each side: a width of
    // 21000 runs from x - 10500 to x + 10500.
    const double w = m_frameW / 2, h = m_frameH / 2;
    CLI_MoveRubber(x - w, y - h, 1.0);
    CLI_LineRubber(x - w, y + h, 1.0);
    CLI_LineRubber(x + w, y + h, 1.0);
    CLI_LineRubber(x + w, y - h, 1.0);
    CLI_LineRubber(x - w, y - h, 1.0);
  } else if (m_mode == PRN_RANGE_RECT && m_count == 1) {
    CLI_MoveRubber(m_x1, m_y1, 1.0);
    CLI_LineRubber(x, m_y1, 1.0);
    CLI_LineRubber(x, y, 1.0);
    CLI_LineRubber(m_x1, y, 1.0);
    CLI_LineRubber(m_x1, m_y1, 1.0);
  }
  return 1;
}

// Gives up the pick and goes back to the sheet. If the range still needs a pick, print and preview
// refuse it until one is made.
int CAD_PrintComClass::RButtonDown(double, double) {
  Init();
  Reopen();
  return 0;
}

int CAD_PrintComClass::StartCommand(char*) {
  // A pick set in advance by SetFrameCentre or SetRange clears m_firstStart, so this start keeps
  // it. The flag is set again at once, and the next start begins without a pick.
  if (m_firstStart) m_count = 0;
  m_firstStart = 1;
  PRN_PrintSheet(MainHwnd());
  if (g.Continue == 0) CLI_CancelCommand(1);
  PRN_TellLastPrint();
  return g.Continue;
}

// The origin layer outlives the sheet during picks, so the end of the command has to take it away
// as well. The call does nothing when the layer is already gone.
int CAD_PrintComClass::EndCommand() {
  PRN_RemoveOriginLayer();
  return 0;
}

void CAD_PrintComClass::SetFrameCentre(double x, double y) {
  m_x1 = x, m_y1 = y, m_count = 1, m_firstStart = 0;
}
void CAD_PrintComClass::SetRange(double x1, double y1, double x2, double y2) {
  m_x1 = x1, m_y1 = y1, m_x2 = x2, m_y2 = y2, m_count = 2, m_firstStart = 0;
}
// One stored point is enough here, while GetRange needs both. On a 0 result the outputs are left
// untouched.
int CAD_PrintComClass::GetFrameCentre(double* x, double* y) const {
  if (m_count == 0) return 0;
  *x = m_x1, *y = m_y1;
  return 1;
}
int CAD_PrintComClass::GetRange(double* x1, double* y1, double* x2, double* y2) const {
  if (m_count < 2) return 0;
  *x1 = m_x1, *y1 = m_y1, *x2 = m_x2, *y2 = m_y2;
  return 1;
}

int PRN_PrintCommand(int id) {
  if (id != 131 || !CurWindow) return 0;
  // No printer installed: nothing to print on.
  if (Printer.DeviceName()[0] == '\0') return 0;
  return DRW_StartCommand(&PrintCom, 131, 1);
}

// ----- the print-origin layer -----

int PRN_HasOriginLayer() { return g_origin.made; }

// Makes a temporary layer with its origin at 0,0 the drawing layer when the base layer's origin
// lies elsewhere. On a reopened sheet the temporary layer is itself the base layer, so the origin
// test returns early and the saved state still points to the user's layer.
void PRN_MakeOriginLayer() {
  if (!CurWindow || !CurFile) return;
  PRN_SaveViewModes();
  CLI_LayerStruct base;
  short plan = -1;
  LONG pos = -1;
  if (!BaseLayer(&base, &plan, &pos)) return;
  if (std::fabs(base.OriginX) < 0.01 && std::fabs(base.OriginY) < 0.01) return;
  PRN_RemoveOriginLayer();
  int edit = 0;
  CLI_GetEditFlag(&edit);
  CLI_LayerStruct rec;
  std::memset(&rec, 0, sizeof rec);
  std::snprintf(rec.Name, sizeof rec.Name, "%s", kOriginLayerName);
  rec.Mode = 1;
  int paper = 0, orient = 1;
  PlanPaper(&paper, &orient);
  rec.PaperNo = static_cast<signed char>(paper);
  rec.Orientation = static_cast<signed char>(orient);
  double width = 0, length = 0;  // the record is packed: no pointers into it
  DLG_GetPaperSize(paper, orient, &width, &length);
  rec.Width = width, rec.Length = length;
  CLI_MaskPaint(1);
  if (CLI_InsertLayer(plan, &rec, 1) < 0) {
    CLI_MaskPaint(0);
    return;
  }
  // The new layer is taken to be the last of the plan. The base layer's position, found before the
  // insertion, is used again below and saved for the removal.
  const LONG at = CLI_CountLayer(plan) - 1;
  CLI_SetDrawLayer(plan, at);
  CLI_SetCurLayer(plan, at);
  CLI_SetPLayerMode(plan, pos, 2);
  CLI_MaskPaint(0);
  CurWindow->SetDrawSize(800, 600);
  g_origin = {1, pos, plan, edit, CurWindow->GetWindowId()};
}

void PRN_RemoveOriginLayer() {
  if (!g_origin.made) {
    g_origin = OriginLayer{};
    return;
  }
  const OriginLayer o = g_origin;
  // The record is cleared before any work is done, so a repeated call finds nothing to remove,
  // even when the window has since been closed and this call returns early.
  g_origin = OriginLayer{};
  CAD_WindowData* w = FileWindowList.FindWindow(o.savedWindow);
  if (!w || FileWindowList.SetCurWindow(o.savedWindow) != 0 || FileWindowList.SetCurFile(w->GetFileId()) != 0) return;
  CLI_MaskPaint(1);
  // The user's layer becomes current again before the temporary one is deleted. The bounds test
  // covers a plan that has lost layers in the meantime.
  if (o.savedPos >= 0 && o.savedPos < CLI_CountLayer(o.plan)) {
    CLI_SetDrawLayer(o.plan, o.savedPos);
    CLI_SetCurLayer(o.plan, o.savedPos);
  }
  // Runs from the last layer down, because a deletion shifts the positions of the layers after it.
  // Layers are recognised by name, so every one with this name in the plan goes.
  for (LONG p = CLI_CountLayer(o.plan) - 1; p >= 0; --p) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(o.plan, &l, p) == 0 && std::strcmp(l.Name, kOriginLayerName) == 0) CLI_DeleteLayer(o.plan, p, 1);
  }
  CLI_SetEditFlag(o.savedEdit);
  CLI_MaskPaint(0);
}

// ----- papers -----

int PRN_MatchPaper(double a, double b, int* exact) {
  if (a > b) std::swap(a, b);
  for (int i = 11; i >= 0; --i) {
    double w = 0, l = 0;
    CLI_GetPaperSize(static_cast<short>(i), 1, &w, &l);
    if (std::fabs(w - a) <= 1 && std::fabs(l - b) <= 1) {
      if (exact) *exact = 1;
      return i;
    }
  }
  for (int i = 11; i >= 0; --i) {
    double w = 0, l = 0;
    CLI_GetPaperSize(static_cast<short>(i), 1, &w, &l);
    if (a <= w && b <= l) {
      if (exact) *exact = 0;
      return i;
    }
  }
  if (exact) *exact = 1;
  return 8;
}

// ----- the print operation -----

bool PRN_WorkOutRange(double r[4], HWND over) {
  if (!CurWindow || !CurFile) return false;
  PRN_Run& run = PRN_GetRun();
  CAD_WindowData* w = CurWindow;
  CLI_LayerStruct base;
  BaseLayer(&base);
  const double s = DrawingScale(base);
  run.s = s;
  run.ox = base.OriginX, run.oy = base.OriginY;
  const double pw = base.Width, pl = base.Length;
  // Range 1, and what an empty drawing prints in range 3: the paper frame.
  r[0] = -pw * s / 2, r[1] = pl * s / 2, r[2] = pw * s / 2, r[3] = -pl * s / 2;
  double x, y, x2, y2;
  switch (g.Range) {
    case PRN_RANGE_MOVED_PAPER: {
      if (!PrintCom.GetFrameCentre(&x, &y)) {
        Warn(over, kNoFrame);
        return false;
      }
      // Moves the picked centre from the layer's origin to the plan's: with s = 100, x = 5000 and
      // an origin of 20, (50 + 20) * 100 gives 7000.
      const double X = (x / s + run.ox) * s, Y = (y / s + run.oy) * s;
      double fw = 0, fl = 0;
      PrinterPaper(&fw, &fl);
      // Fractions of a millimetre are dropped before scaling, so a 209.9 mm paper counts as 209
      // and covers 20900 at scale 100.
      fw = std::trunc(fw) * s, fl = std::trunc(fl) * s;
      r[0] = X - fw / 2, r[1] = Y + fl / 2, r[2] = X + fw / 2, r[3] = Y - fl / 2;
      break;
    }
    case PRN_RANGE_ALL: {
      // The limits start inside out, so an area that was never filled in fails the x1 <= xx2 test
      // and cannot count as data.
      double x1 = 1e300, y1 = 1e300, xx2 = -1e300, yy2 = -1e300;
      bool any = CurFile->GetDataArea(s, w->GetWorkLayerOriginX(), w->GetWorkLayerOriginY(), &x1, &y1, &xx2, &yy2) != 0 &&
                 x1 <= xx2 && y1 <= yy2;
      // The references' extents when they are printed.
      if (g.PrintRefer && g.HasRefer) {
        CAD_FileData* f = CurFile;
        CAD_FileData* keep = CurReferFile;
        for (LONG i = 0, n = f->CountRefer(); i < n; ++i) {
          if (f->SetCurRefer(i) < 0 || !CurReferFile) continue;
          double a = 1e300, b = 1e300, c = -1e300, d = -1e300;
          if (CurReferFile->GetDataArea(s, w->GetWorkLayerOriginX(), w->GetWorkLayerOriginY(), &a, &b, &c, &d) != 0 &&
              a <= c && b <= d) {
            x1 = std::min(x1, a), y1 = std::min(y1, b), xx2 = std::max(xx2, c), yy2 = std::max(yy2, d);
            any = true;
          }
        }
        // The loop makes each reference current in turn, so the selection and the global pointer
        // are both put back afterwards.
        f->RestoreCurRefer();
        CurReferFile = keep;
      }
      if (any) r[0] = x1, r[1] = y1, r[2] = xx2, r[3] = yy2;
      break;
    }
    case PRN_RANGE_SHOWN:
      w->ScreenToWorld(0, static_cast<int>(w->m_clientHeight), &r[0], &r[1]);
      w->ScreenToWorld(static_cast<int>(w->m_clientWidth), 0, &r[2], &r[3]);
      break;
    case PRN_RANGE_RECT:
      if (!PrintCom.GetRange(&x, &y, &x2, &y2)) {
        Warn(over, kNoRange);
        return false;
      }
      r[0] = x, r[1] = y, r[2] = x2, r[3] = y2;
      break;
    default: break;
  }
  // These corners are relative to the layer's origin and get the same shift as the moved paper:
  // even entries are x, odd ones y.
  if (g.Range == PRN_RANGE_SHOWN || g.Range == PRN_RANGE_RECT)
    for (int i = 0; i < 4; ++i) r[i] = (r[i] / s + (i % 2 ? run.oy : run.ox)) * s;
  // The origin is already contained in the other ranges, so it is cleared lest it be added twice.
  if (g.Range != PRN_RANGE_ALL) run.ox = run.oy = 0;
  run.cx = (r[0] + r[2]) / 2, run.cy = (r[1] + r[3]) / 2;
  return true;
}

// Serves both the sheet's OK and the plug-in call, so it makes the origin layer itself if no sheet
// has done so. When the range cannot be worked out it returns before any clean-up, leaving the
// settings and the layer for another try.
int PRN_PrintNow() {
  if (!CurWindow || !CurFile) return 0;
  if (!g_origin.made) PRN_MakeOriginLayer();
  PRN_Run& run = PRN_GetRun();
  run.savedWindow = CurWindow->GetWindowId();
  g_savedWindow = run.savedWindow;
  // Lists built from another project (or never) are built afresh.
  if ((g.Mode == 0 && !PRN_OverridesSetByPlugin()) || PRN_Overrides().builtFor != CurFile->GetFileId())
    PRN_RebuildOverrides();
  PRN_ClearPluginFlag();
  run.mode = 1;
  double r[4];
  if (!PRN_WorkOutRange(r, g_setPage)) return 0;
  HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  run.building = 0;
  PRN_BuildWork(r[0], r[1], r[2], r[3]);
  run.building = 1;
  SetCursor(cursor);
  // Without a work project nothing is printed: say so and keep the sheet,
  // rather than close it as if the page had gone out.
  const bool built = run.workWindow > 0;
  if (built) FileDialogs.PrintWindow(run.workWindow, run.savedWindow);
  g.Continue = 0;
  PRN_DiscardWork();
  g.Mode = 1;
  PRN_RemoveOriginLayer();
  if (!built) {
    API_StatusLine(1, "印刷できません: 印刷する図面を用意できません");
    return 0;
  }
  return 1;
}

namespace {

// The façade's print calls set the print settings through these.
[[maybe_unused]] const bool g_apiHooked = (
    API_Hooks().setPrintSheetMode = PRN_SetSheetMode,
    API_Hooks().setPrintRange =
        [](int range, int keepScale, int printRefer, double x1, double y1, double x2, double y2) {
          PRN_SetRangeOptions(range, keepScale, printRefer);
          if (range == PRN_RANGE_MOVED_PAPER) PRN_SetFrameCentre(x1, y1);
          if (range == PRN_RANGE_RECT) PRN_SetRange(x1, y1, x2, y2);
        },
    API_Hooks().printNow = PRN_PrintNow, true);

}  // namespace
