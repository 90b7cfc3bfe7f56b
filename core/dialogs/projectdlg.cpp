/*
 * Edits a project's name, date, comment and basic drawing settings in one modal form. The window
 * id goes in through ProjectRequest and the outcome comes back in it. Load fills the controls and
 * remembers the drawing settings it read; Accept writes everything back and compares with those
 * settings to decide on a repaint. Proc keeps the range line in step with the scale, paper and
 * orientation controls and passes each message on to the dialog class.
 */
#include "core/dialogs/projectdlg.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/api/command.h"
#include "core/api/frame.h"
#include "core/api/grid.h"
#include "core/api/hooks.h"
#include "core/api/planlayer.h"
#include "core/api/state.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/numtext.h"
#include "core/geometry/sge.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"

ProjectDialogRequest ProjectRequest;

namespace {

enum : int {
  kName = 101,
  kDate = 102,
  kComment = 103,
  kScale = 104,
  kPaper = 105,
  kRange = 106,
  kPortrait = 201,
  kLandscape = 202,
  kOk = 11,
};
constexpr int kPartsRegistration = 125;
constexpr double kScaleChoices[] = {1, 10, 20, 50, 100, 200, 500};

INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct DialogForm {
  C_DIALOGBOX dialog{111, Proc, "SET_PROJECT"};
  C_PUSHBUTTON ok{&dialog, kOk};
  C_PUSHBUTTON cancel{&dialog, IDCANCEL};
};
void BindDialogForm(DialogForm& c);
CLIB_FirstUse<DialogForm, BindDialogForm> DialogBox;

// The drawing settings as Load read them, to tell a change afterwards.
short g_paper = 0, g_orient = 0;
double g_width = 0, g_length = 0, g_scale = 0;

std::string Text(HWND dlg, int id) {
  char buf[256] = {};
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}

// Portrait is the fallback: with neither button checked, as Load leaves them for a stored
// orientation other than 1 or 2, this gives 1.
int Orientation(HWND dlg) { return IsDlgButtonChecked(dlg, kLandscape) == BST_CHECKED ? 2 : 1; }

// The scale text as a decimal number; 0 when it is none.
double ScaleOf(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  // end == s means that no number was found. Text after a number is ignored, so "50 mm" gives 50,
  // while "abc", "inf" and an overflowing "1e999" give 0.
  if (end == s || !std::isfinite(v)) return 0;
  return v;
}

// The extent of the selected paper at the typed scale, after "図面範囲:".
void Range(HWND dlg) {
  int paper = int(SendDlgItemMessageA(dlg, kPaper, CB_GETCURSEL, 0, 0));
  if (paper < 0) return;
  double shortSide = 0, longSide = 0;
  // Asked for as portrait; the orientation is applied below. Sides of 210 and 297 at scale 100
  // read 21000mm×29700mm in portrait and 29700mm×21000mm in landscape.
  CLI_GetPaperSize(short(paper), 1, &shortSide, &longSide);
  double scale = ScaleOf(Text(dlg, kScale));
  double w = SGE_RoundOff1_02(shortSide * scale, 0), l = SGE_RoundOff1_02(longSide * scale, 0);
  std::string first = strd(Orientation(dlg) == 1 ? w : l, 0), second = strd(Orientation(dlg) == 1 ? l : w, 0);
  std::string text = first + "mm" + "×" + second + "mm";
  SetDlgItemTextA(dlg, kRange, text.c_str());
}

int Load(unsigned, unsigned, long) {
  HWND dlg = DialogBox().dialog.Hwnd();
  // The getters below name no project and work on the current one, so this must come first.
  CLI_SetCurProject(ProjectRequest.WindowId);
  char name[256] = {}, date[256] = {}, comment[256] = {};
  CLI_GetProjectName(name);
  CLI_GetProjectDate(date);
  CLI_GetProjectComment(comment);
  // The limits pair with the counts Accept reads with, which are one greater for the closing null:
  // 60 and 61, 10 and 11, 100 and 101.
  SendDlgItemMessageA(dlg, kName, EM_LIMITTEXT, 60, 0);
  SendDlgItemMessageA(dlg, kDate, EM_LIMITTEXT, 10, 0);
  SendDlgItemMessageA(dlg, kComment, EM_LIMITTEXT, 100, 0);
  SendDlgItemMessageA(dlg, kScale, CB_LIMITTEXT, 20, 0);
  SetDlgItemTextA(dlg, kName, name);
  SetDlgItemTextA(dlg, kDate, date);
  SetDlgItemTextA(dlg, kComment, comment);
  g_paper = 0, g_orient = 0, g_width = g_length = g_scale = 0;
  CLI_GetDrawing(&g_paper, &g_width, &g_length, &g_orient, &g_scale);
  ProjectRequest.Result = 0;
  SendDlgItemMessageA(dlg, kScale, CB_RESETCONTENT, 0, 0);
  for (double s : kScaleChoices) SendDlgItemMessageA(dlg, kScale, CB_ADDSTRING, 0, LPARAM(strd(s, 0)));
  SetDlgItemTextA(dlg, kScale, strd(g_scale, 0));
  SendDlgItemMessageA(dlg, kPaper, CB_RESETCONTENT, 0, 0);
  // A paper's number is its row, here and in Accept, so the list has to stay in this order;
  // sorting it would select and store the wrong paper.
  for (short p = 0; p < 12; ++p) {
    double s = 0, l = 0;
    CLI_GetPaperSize(p, 1, &s, &l);
    // strd answers in one buffer: each number is copied before the next.
    const std::string shortSide = strd(s, 0);
    const std::string longSide = strd(l, 0);
    std::string row = std::string(CLI_GetPaperName(p, 1)) + "(" + shortSide + "×" + longSide + ")";
    SendDlgItemMessageA(dlg, kPaper, CB_ADDSTRING, 0, LPARAM(row.c_str()));
  }
  // -1 selects no row, and Accept then keeps the stored paper.
  SendDlgItemMessageA(dlg, kPaper, CB_SETCURSEL, WPARAM(g_paper >= 0 && g_paper < 12 ? g_paper : -1), 0);
  CheckDlgButton(dlg, kPortrait, g_orient == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, kLandscape, g_orient == 2 ? BST_CHECKED : BST_UNCHECKED);
  // Under the parts registration the name is the registration's.
  EnableWindow(GetDlgItem(dlg, kName), CLI_GetCurCommandId() == kPartsRegistration ? FALSE : TRUE);
  Range(dlg);
  DialogBox().dialog.Center();
  return 1;
}

// Both checks stand before the first setter, so a refused name or scale leaves the project's
// settings as they were and the dialog open.
int Accept(unsigned, unsigned, long) {
  HWND dlg = DialogBox().dialog.Hwnd();
  CLI_SetCurProject(ProjectRequest.WindowId);
  char name[64] = {};
  GetDlgItemTextA(dlg, kName, name, 61);
  APP_TrimLeftBlanks(name);
  if (!name[0]) {
    MessageBoxA(dlg, "プロジェクト名が入力されていません。", "プロジェクト変更設定", MB_OK | MB_ICONEXCLAMATION);
    SetDlgItemTextA(dlg, kName, "");
    SetFocus(GetDlgItem(dlg, kName));
    return 1;
  }
  double scale = ScaleOf(Text(dlg, kScale));
  // Also catches text that is no number, since ScaleOf gives 0 for it; 1 passes and 0.5 does not.
  if (scale < 1) {
    MessageBoxA(dlg, "縮尺の値が不正です。", "プロジェクト変更設定", MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  char date[16] = {}, comment[128] = {};
  GetDlgItemTextA(dlg, kDate, date, 11);
  GetDlgItemTextA(dlg, kComment, comment, 101);
  CLI_SetProjectName(name);
  CLI_SetProjectDate(date);
  CLI_SetProjectComment(comment);
  int paperRow = int(SendDlgItemMessageA(dlg, kPaper, CB_GETCURSEL, 0, 0));
  short paper = short(paperRow >= 0 ? paperRow : g_paper);
  short orient = short(Orientation(dlg));
  double width = g_width, length = g_length;
  // A paper of the table brings its size in the chosen orientation; for others the stored width
  // and length stay.
  if (paper >= 0 && paper < 12) CLI_GetPaperSize(paper, orient, &width, &length);
  CLI_SetDrawing(paper, width, length, orient, scale);
  ProjectRequest.Result = 0;
  DialogBox().dialog.Close();
  // Only drawing settings call for a repaint; a new name, date or comment alone does not. The
  // sizes are doubles, so differences up to 1e-10 count as equal.
  if (paper != g_paper || orient != g_orient || std::fabs(width - g_width) > 1e-10 ||
      std::fabs(length - g_length) > 1e-10 || std::fabs(scale - g_scale) > 1e-10)
    CLI_RedrawProject();
  CLI_SetCurPlan(short(0));
  return 1;
}

int Cancel(unsigned, unsigned, long) {
  ProjectRequest.Result = -1;
  DialogBox().dialog.Close();
  return 1;
}

INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == DialogBox().dialog.Hwnd()) {
    int id = LOWORD(w), code = HIWORD(w);
    if ((id == kScale && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) ||
        (id == kPaper && code == CBN_SELCHANGE) || ((id == kPortrait || id == kLandscape) && code == BN_CLICKED)) {
      // The list's choice reaches the edit field only after the notification.
      if (id == kScale && code == CBN_SELCHANGE) {
        int i = int(SendDlgItemMessageA(h, kScale, CB_GETCURSEL, 0, 0));
        char buf[32] = {};
        // CB_GETLBTEXT takes no buffer size, so buf must hold the longest text of the list with
        // its null; "500" is well within 32.
        if (i >= 0) SendDlgItemMessageA(h, kScale, CB_GETLBTEXT, WPARAM(i), LPARAM(buf));
        if (buf[0]) SetDlgItemTextA(h, kScale, buf);
      }
      Range(h);
    }
  }
  return DialogBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

void BindDialogForm(DialogForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, Load, unsigned(CLIB_EV_CREATE)},
      {&c.ok, Accept, unsigned(CLIB_EV_CLICKED)},
      {&c.cancel, Cancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

int DLG_EditProject(LONG windowId) {
  ProjectRequest.WindowId = windowId;
  // Without a project behind the window there is nothing to edit.
  if (CLI_SetCurProject(windowId) != 0) {
    ProjectRequest.Result = -1;
    return -1;
  }
  // Set before the dialog opens because a plain close writes no result of its own.
  ProjectRequest.Result = 0;
  DialogBox().dialog.Create();
  return ProjectRequest.Result;
}

C_DIALOGBOX& ProjectDialog() { return DialogBox().dialog; }

// The shell's new-project routine asks through its slot; a Cancel there
// drops the project it has just made. The first document of the start-up,
// made before any command was given, is not asked about: a modal dialog
// there would hold the start before the main window has its title.
namespace {
// The constructor fills the slot during static initialization. The dialog's 0 becomes 1, which
// keeps the project, and its -1 becomes 0; a plain close therefore keeps it too.
struct NewProjectSlot {
  NewProjectSlot() {
    APP_ProjectDialog = [](LONG windowId) {
      if (CLI_GetCurCommandId() == 0) return 1;
      return DLG_EditProject(windowId) == 0 ? 1 : 0;
    };
  }
} g_newProjectSlot;
}  // namespace
