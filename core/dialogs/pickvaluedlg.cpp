#include "core/dialogs/pickvaluedlg.h"

#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/text.h"
#include "core/api/state.h"
#include "platform/user/msgbox.h"

namespace {

constexpr long kWholeNumber = 0x100;  // a whole number in the 16-bit range
constexpr long kNumber = 0x800;

INT_PTR DivideProc(HWND h, UINT m, WPARAM w, LPARAM l);
INT_PTR OffsetProc(HWND h, UINT m, WPARAM w, LPARAM l);

// Working copies: the kept values change only on OK.
int g_count = 10;
double g_distance = 100.0;

// The dialog's controls, made at its first use.
struct DivideForm {
  C_DIALOGBOX dialog{1326, DivideProc, "SET_DIVIDE"};
  C_TEXT countField{&dialog, 101, &g_count, 6, kWholeNumber};
  C_PUSHBUTTON divideOk{&dialog, 11};
  C_PUSHBUTTON divideCancel{&dialog, 2};
};
void BindDivideForm(DivideForm& c);
CLIB_FirstUse<DivideForm, BindDivideForm> DivideBox;
INT_PTR DivideProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DivideBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}
// The dialog's controls, made at its first use.
struct OffsetForm {
  C_DIALOGBOX dialog{1327, OffsetProc, "SET_OFFSET"};
  C_TEXT distanceField{&dialog, 101, &g_distance, 16, kNumber};
  C_PUSHBUTTON offsetOk{&dialog, 11};
  C_PUSHBUTTON offsetCancel{&dialog, 2};
};
void BindOffsetForm(OffsetForm& c);
CLIB_FirstUse<OffsetForm, BindOffsetForm> OffsetBox;
INT_PTR OffsetProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return OffsetBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

// A value out of range: said over the dialog, which stays on its field.
void Refuse(C_DIALOGBOX& dialog, const char* text, const char* caption) {
  MessageBoxA(dialog.Hwnd(), text, caption, MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog.Hwnd(), 101));
}

int DivideOpen(unsigned, unsigned, long) {
  g_count = CommandState.DivideCount;
  DivideBox().dialog.Center();
  DivideBox().dialog.Update();
  return 1;
}

int DivideOk(unsigned, unsigned, long) {
  // A refused text keeps the dialog open on its field, already said and focused.
  if (!DivideBox().dialog.Input()) return 1;
  // No count below one reaches the division pick, which divides by it.
  if (g_count < 1) {
    Refuse(DivideBox().dialog, "１以上の数値を入力して下さい", "分割数");
    return 1;
  }
  CommandState.DivideCount = g_count;
  APP_DialogResult = 1;
  DivideBox().dialog.Close();
  return 1;
}

int DivideCancel(unsigned, unsigned, long) {
  APP_DialogResult = 0;
  DivideBox().dialog.Close();
  return 1;
}

int OffsetOpen(unsigned, unsigned, long) {
  g_distance = CommandState.OffsetDistance;
  OffsetBox().dialog.Center();
  OffsetBox().dialog.Update();
  return 1;
}

int OffsetOk(unsigned, unsigned, long) {
  if (!OffsetBox().dialog.Input()) return 1;
  if (g_distance <= -0.01) {
    Refuse(OffsetBox().dialog, "０以上の数値を入力して下さい", "オフセット");
    return 1;
  }
  CommandState.OffsetDistance = g_distance;
  APP_DialogResult = 1;
  OffsetBox().dialog.Close();
  return 1;
}

int OffsetCancel(unsigned, unsigned, long) {
  APP_DialogResult = 0;
  OffsetBox().dialog.Close();
  return 1;
}

void BindDivideForm(DivideForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, DivideOpen, unsigned(CLIB_EV_CREATE)},
      {&c.divideOk, DivideOk, unsigned(CLIB_EV_CLICKED)},
      {&c.divideCancel, DivideCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}
void BindOffsetForm(OffsetForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, OffsetOpen, unsigned(CLIB_EV_CREATE)},
      {&c.offsetOk, OffsetOk, unsigned(CLIB_EV_CLICKED)},
      {&c.offsetCancel, OffsetCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// The close box leaves the flag as it was; starting from 0 makes it a Cancel,
// so an earlier OK never switches a mode on for a dialog closed unanswered.
int Ask(C_DIALOGBOX& dialog) {
  APP_DialogResult = 0;
  dialog.Create();
  return APP_DialogResult;
}

}  // namespace

int DLG_AskDivideCount() { return Ask(DivideBox().dialog); }
int DLG_AskOffsetDistance() { return Ask(OffsetBox().dialog); }
C_DIALOGBOX& DivideDialog() { return DivideBox().dialog; }
C_DIALOGBOX& OffsetDialog() { return OffsetBox().dialog; }
