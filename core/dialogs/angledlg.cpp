#include "core/dialogs/angledlg.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/state.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/text.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/dialogs/pickvaluedlg.h"
#include "core/geometry/sge_base.h"

CAD_AngleComClass AngleCom;

namespace {

constexpr unsigned kFixedAngle = 1342;
constexpr long kNumber = 0x800;
constexpr double kTwoPi = 6.283185307;  // the system's own 2π in every degree conversion

double ToDegrees(double radians) { return radians / kTwoPi * 360.0; }
double ToRadians(double degrees) { return degrees / 360.0 * kTwoPi; }

INT_PTR FixedProc(HWND h, UINT m, WPARAM w, LPARAM l);
INT_PTR PaperProc(HWND h, UINT m, WPARAM w, LPARAM l);

double g_fixedShown = 0;  // degrees
double g_paperShown = 0;  // degrees
// The dialog's controls, made at its first use.
struct FixedForm {
  C_DIALOG dialog{1342, FixedProc, "SET_ANGLE"};
  C_TEXT fixedField{&dialog, 101, &g_fixedShown, 16, kNumber};
  C_PUSHBUTTON fixedOk{&dialog, 11};
  C_PUSHBUTTON fixedCancel{&dialog, 2};
};
void BindFixedForm(FixedForm& c);
CLIB_FirstUse<FixedForm, BindFixedForm> FixedBox;
INT_PTR FixedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return FixedBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}
// The dialog's controls, made at its first use.
struct PaperForm {
  C_DIALOG dialog{715, PaperProc, "SET_ANGLE"};
  C_TEXT paperField{&dialog, 101, &g_paperShown, 16, kNumber};
  C_PUSHBUTTON paperOk{&dialog, 11};
  C_PUSHBUTTON paperCancel{&dialog, 2};
};
void BindPaperForm(PaperForm& c);
CLIB_FirstUse<PaperForm, BindPaperForm> PaperBox;
INT_PTR PaperProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return PaperBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

// The window of the active drawing view: the drawing view the host shows
// when there is one (where a person works), else the main frame's active
// view; 0 when neither exists.
LONG ActiveViewWindow() {
  if (LONG id = API_ViewWindowId()) return id;
  return API_ActiveViewWindowId();
}

void MakeActiveViewCurrent() {
  if (LONG id = ActiveViewWindow()) CLI_SetCurProject(id);
}

// Turns the paper of the active view: selections of the old view go, the
// running command is cancelled, and the view is painted anew.
void SetPaperAngle(double radians) {
  if (CurFile) {
    CurFile->ResetSelectExternal();
    CLI_ResetSelectItem();
  }
  MakeActiveViewCurrent();
  CLI_SetDrawAngle(radians);
  API_ViewCancelCommand();
  MakeActiveViewCurrent();
  CLI_SetDrawAngle(radians);
  CLI_RedrawWindow();
}

void SwitchFixedAngleOn() { API_ToggleConstraint(static_cast<int>(kFixedAngle)); }

void Leave() {
  CLI_ResetSelPointCursor();
  ViewInput.angleInputOn = 0;
}

int FixedOpen(unsigned, unsigned, long) {
  g_fixedShown = ViewInput.constraintAngle;
  FixedBox().dialog.Update();
  return 1;
}
int FixedOk(unsigned, unsigned, long) {
  // A refused text keeps the dialog open on its field, already said and focused.
  if (!FixedBox().dialog.Input()) return 1;
  ViewInput.constraintAngle = g_fixedShown;
  APP_DialogResult = 1;
  FixedBox().dialog.Close();
  if (APP_CursorConstraint != static_cast<int>(kFixedAngle)) SwitchFixedAngleOn();
  return 1;
}
int FixedCancel(unsigned, unsigned, long) {
  APP_DialogResult = 0;
  FixedBox().dialog.Close();
  return 1;
}

int PaperOpen(unsigned, unsigned, long) {
  MakeActiveViewCurrent();
  double radians = 0;
  if (CLI_GetDrawAngle(&radians) == 0) g_paperShown = ToDegrees(radians);
  PaperBox().dialog.Update();
  return 1;
}
int PaperOk(unsigned, unsigned, long) {
  if (!PaperBox().dialog.Input()) return 1;
  SetPaperAngle(ToRadians(g_paperShown));
  PaperBox().dialog.Close();
  return 1;
}
int PaperCancel(unsigned, unsigned, long) {
  PaperBox().dialog.Close();
  return 1;
}

int Closing(unsigned, unsigned, long) {
  Leave();
  return 1;
}

void BindFixedForm(FixedForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, FixedOpen, unsigned(CLIB_EV_CREATE)},
      {&c.dialog, Closing, unsigned(CLIB_EV_CLOSE)},
      {&c.fixedOk, FixedOk, unsigned(CLIB_EV_CLICKED)},
      {&c.fixedCancel, FixedCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}
void BindPaperForm(PaperForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, PaperOpen, unsigned(CLIB_EV_CREATE)},
      {&c.dialog, Closing, unsigned(CLIB_EV_CLOSE)},
      {&c.paperOk, PaperOk, unsigned(CLIB_EV_CLICKED)},
      {&c.paperCancel, PaperCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

C_DIALOG& FixedAngleDialog() { return FixedBox().dialog; }
C_DIALOG& PaperAngleDialog() { return PaperBox().dialog; }

int CAD_AngleComClass::Init() {
  (Id() == kFixedAngle ? FixedBox().dialog : PaperBox().dialog).Create();
  CLI_SetSelPointCursor();
  CLI_OutputMessage(1140);
  ViewInput.angleInputOn = 1;
  return 0;
}

int CAD_AngleComClass::Cancel() {
  Leave();
  (Id() == kFixedAngle ? FixedBox().dialog : PaperBox().dialog).Close();
  return 0;
}

int CAD_AngleComClass::LButtonUp(double x, double y) {
  LONG prim = -1, element = -1;
  char kind = 0;
  double v[7] = {};
  CLI_ScanElementPoint(x, y, &prim, &element, &kind, v, 0);
  if (kind != 2 && kind != 3 && kind != 15) {
    CLI_OutputMessage(1141);
    return 1;
  }
  double p1[2] = {v[0], v[1]}, p2[2] = {v[2], v[3]};
  if (Id() != kFixedAngle && CLI_StartPrimTrueData(prim) >= 0) {
    // The paper angle follows the line as stored, not as the turned view shows it.
    double e[16] = {};
    for (LONG i = 0; i <= element && CLI_GetPrimData(e) != 0; ++i) {
      p1[0] = e[0], p1[1] = e[1], p2[0] = e[2], p2[1] = e[3];
    }
  }
  double angle = 0;
  if (std::hypot(p2[0] - p1[0], p2[1] - p1[1]) <= 0.001 || SGE_Angle2Pnt_02(p1, p2, &angle) != 0) {
    CLI_OutputMessage(1141);
    return 1;
  }
  if (Id() == kFixedAngle) {
    ViewInput.constraintAngle = ToDegrees(angle);
    SwitchFixedAngleOn();
  } else {
    SetPaperAngle(-angle);
  }
  Cancel();
  return 1;
}
