#include "core/dialogs/gradation.h"

#include "core/api/styles.h"
#include "core/classlib/app.h"
#include "core/database/records.h"
#include "platform/windows.h"

namespace {

constexpr int kTemplate = 166;
constexpr int kColour1 = 1236, kColour2 = 1237, kOutlineColour = 1238;
constexpr int kOutline = 1244;
constexpr int kFirstType = 1239, kLastType = 1243;
constexpr int kFirstSample = 1245, kLastSample = 1248;

HWND g_window = nullptr;

// Each list holds every colour of the table in use, its item data the id,
// and selects the kept one.
void FillColours(HWND dlg, int control, short selected) {
  HWND list = GetDlgItem(dlg, control);
  if (!list) return;
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  int n = CLI_CountColor();
  for (LONG i = 0; i < n; ++i) {
    CAD_ColorStruct c;
    if (CLI_GetColor(i, &c) != 0) continue;
    LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
    if (at < 0) continue;
    SendMessageA(list, CB_SETITEMDATA, WPARAM(at), LPARAM(c.Id));
    if (c.Id == selected) SendMessageA(list, CB_SETCURSEL, WPARAM(at), 0);
  }
}

short SelectedColour(HWND dlg, int control, short keep) {
  HWND list = GetDlgItem(dlg, control);
  LRESULT at = list ? SendMessageA(list, CB_GETCURSEL, 0, 0) : -1;
  if (at < 0) return keep;
  return static_cast<short>(SendMessageA(list, CB_GETITEMDATA, WPARAM(at), 0));
}

void Show(HWND dlg) {
  const DLG_GradationValues& v = DLG_Gradation();
  FillColours(dlg, kColour1, v.Colour1);
  FillColours(dlg, kColour2, v.Colour2);
  FillColours(dlg, kOutlineColour, v.OutlineColour);
  CheckDlgButton(dlg, kOutline, v.Outline ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(dlg, kFirstType, kLastType, kFirstType + (v.TypeIndex >= 0 && v.TypeIndex <= 4 ? v.TypeIndex : 0));
}

INT_PTR CALLBACK Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  DLG_GradationValues& v = DLG_Gradation();
  switch (msg) {
    case WM_INITDIALOG:
      v.OutlineColour = CLI_GetCurColor();
      Show(dlg);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wp), code = HIWORD(wp);
      if (id >= kFirstType && id <= kLastType) v.TypeIndex = id - kFirstType;
      if (id >= kFirstSample && id <= kLastSample) v.Direction = id - (kFirstSample - 1);
      if (id == kOutline) v.Outline = IsDlgButtonChecked(dlg, kOutline) == BST_CHECKED ? 1 : 0;
      if (code == CBN_SELCHANGE) {
        if (id == kColour1) v.Colour1 = SelectedColour(dlg, id, v.Colour1);
        if (id == kColour2) v.Colour2 = SelectedColour(dlg, id, v.Colour2);
        if (id == kOutlineColour) v.OutlineColour = SelectedColour(dlg, id, v.OutlineColour);
      }
      if (id == IDCANCEL) DestroyWindow(dlg);
      return TRUE;
    }
    case WM_CLOSE: DestroyWindow(dlg); return TRUE;
    case WM_DESTROY:
      if (g_window == dlg) g_window = nullptr;
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

DLG_GradationValues& DLG_Gradation() {
  static DLG_GradationValues v;
  return v;
}

void CLI_GradationDlg(int show) {
  if (!show) {
    if (g_window && IsWindow(g_window)) DestroyWindow(g_window);
    g_window = nullptr;
    return;
  }
  if (g_window && IsWindow(g_window)) {
    Show(g_window);
    return;
  }
  const char* name = MAKEINTRESOURCEA(kTemplate);
  HINSTANCE module = App.Instance(RT_DIALOG, name);
  if (!module) return;
  g_window = CreateDialogParamA(module, name, App.Hwnd(), Proc, 0);
  if (g_window) ShowWindow(g_window, SW_SHOW);
}

int CLI_GradationDlg() { return g_window && IsWindow(g_window) ? 1 : 0; }

void CLI_GetGradationInfo(char* type, char* direction, char* outline, short* colour1, short* colour2,
                          short* outlineColour, double* angle) {
  const DLG_GradationValues& v = DLG_Gradation();
  if (type) *type = static_cast<char>(v.TypeIndex >= 0 && v.TypeIndex <= 6 ? v.TypeIndex + 1 : 0);
  if (direction) *direction = static_cast<char>(v.Direction >= 1 && v.Direction <= 4 ? v.Direction : 0);
  if (outline) *outline = static_cast<char>(v.Outline & 0xFF);
  if (colour1) *colour1 = v.Colour1;
  if (colour2) *colour2 = v.Colour2;
  if (outlineColour) *outlineColour = v.OutlineColour;
  if (angle) *angle = 0.0;
}
