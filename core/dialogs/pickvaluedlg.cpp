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
C_DIALOGBOX g_divide(1326, DivideProc, "SET_DIVIDE");
C_DIALOGBOX g_offset(1327, OffsetProc, "SET_OFFSET");
INT_PTR DivideProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_divide.DefWndProc(h, m, unsigned(w), long(l)); }
INT_PTR OffsetProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_offset.DefWndProc(h, m, unsigned(w), long(l)); }

// Working copies: the kept values change only on OK.
int g_count = 10;
double g_distance = 100.0;

C_TEXT g_countField(&g_divide, 101, &g_count, 6, kWholeNumber);
C_PUSHBUTTON g_divideOk(&g_divide, 11);
C_PUSHBUTTON g_divideCancel(&g_divide, 2);
C_TEXT g_distanceField(&g_offset, 101, &g_distance, 16, kNumber);
C_PUSHBUTTON g_offsetOk(&g_offset, 11);
C_PUSHBUTTON g_offsetCancel(&g_offset, 2);

// A value out of range: said over the dialog, which stays on its field.
void Refuse(C_DIALOGBOX& dialog, const char* text, const char* caption) {
  MessageBoxA(dialog.Hwnd(), text, caption, MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog.Hwnd(), 101));
}

int DivideOpen(unsigned, unsigned, long) {
  g_count = CommandState.DivideCount;
  g_divide.Center();
  g_divide.Update();
  return 1;
}

int DivideOk(unsigned, unsigned, long) {
  // A refused text keeps the dialog open on its field, already said and focused.
  if (!g_divide.Input()) return 1;
  // No count below one reaches the division pick, which divides by it.
  if (g_count < 1) {
    Refuse(g_divide, "１以上の数値を入力して下さい", "分割数");
    return 1;
  }
  CommandState.DivideCount = g_count;
  APP_DialogResult = 1;
  g_divide.Close();
  return 1;
}

int DivideCancel(unsigned, unsigned, long) {
  APP_DialogResult = 0;
  g_divide.Close();
  return 1;
}

int OffsetOpen(unsigned, unsigned, long) {
  g_distance = CommandState.OffsetDistance;
  g_offset.Center();
  g_offset.Update();
  return 1;
}

int OffsetOk(unsigned, unsigned, long) {
  if (!g_offset.Input()) return 1;
  if (g_distance <= -0.01) {
    Refuse(g_offset, "０以上の数値を入力して下さい", "オフセット");
    return 1;
  }
  CommandState.OffsetDistance = g_distance;
  APP_DialogResult = 1;
  g_offset.Close();
  return 1;
}

int OffsetCancel(unsigned, unsigned, long) {
  APP_DialogResult = 0;
  g_offset.Close();
  return 1;
}

C_EVENT g_onDivideOpen(&g_divide, DivideOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onDivideOk(&g_divideOk, DivideOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onDivideCancel(&g_divideCancel, DivideCancel, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onOffsetOpen(&g_offset, OffsetOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onOffsetOk(&g_offsetOk, OffsetOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onOffsetCancel(&g_offsetCancel, OffsetCancel, unsigned(CLIB_EV_CLICKED));

// The close box leaves the flag as it was; starting from 0 makes it a Cancel,
// so an earlier OK never switches a mode on for a dialog closed unanswered.
int Ask(C_DIALOGBOX& dialog) {
  APP_DialogResult = 0;
  dialog.Create();
  return APP_DialogResult;
}

}  // namespace

int DLG_AskDivideCount() { return Ask(g_divide); }
int DLG_AskOffsetDistance() { return Ask(g_offset); }
C_DIALOGBOX& DivideDialog() { return g_divide; }
C_DIALOGBOX& OffsetDialog() { return g_offset; }
