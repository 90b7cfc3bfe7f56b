#include "core/dialogs/settingsdlgs.h"

#include <cstdlib>
#include <string>

#include "core/api/windows.h"
#include "core/classlib/app.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/database/custmdata.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/toolbars.h"
#include "platform/base/crtfmt.h"
#include "platform/kernel/profile.h"
#include "platform/mfc/afxwin.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"

int32_t APP_Customizing = 0;

namespace {

// ---- The customisation sheet --------------------------------------------------------

const char* const kPageTitles[kCustomizePages] = {"動作",           "ｳｨﾝﾄﾞｳ",       "印刷",
                                                  "ｺﾏﾝﾄﾞ毎のﾃﾞﾌｫﾙﾄ", "ｼｮｰﾄｶｯﾄｷｰ",    "通り芯・寸法線",
                                                  "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ",     "ｲﾝﾃﾘﾏｳｽ"};
enum : int { kTabs = 1000, kAutoOn = 1065, kAutoOff = 1066, kInterval = 1067, kFolder = 1068 };
constexpr const char* kSheetCaption = "カスタマイズ";

INT_PTR SheetProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_sheet(712, SheetProc, "CUST_DOUSA");
C_PUSHBUTTON g_sheetOk(&g_sheet, IDOK);
C_PUSHBUTTON g_sheetCancel(&g_sheet, IDCANCEL);
int g_startPage = 0;
int g_shownPage = 0;
int g_autoOnEntry = 0;
int g_sheetResult = 0;

HWND MainHwnd() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

// The emergency save stands in for the auto-save while the latter is off.
void ArmTrap(bool arm) {
  if (arm)
    APP_SetErrorTrap(MainHwnd());
  else
    APP_ResetErrorTrap();
}

// The controls of page "動作": shown on its tab only, so that the other
// tabs show their own page or an empty one rather than this one's remains.
const int kPageZeroControls[] = {103, kAutoOn, kAutoOff, 1070, kInterval, 1071, 1072, kFolder};

void ShowPageZero(HWND dlg, bool shown) {
  for (int id : kPageZeroControls) ShowWindow(GetDlgItem(dlg, id), shown ? SW_SHOW : SW_HIDE);
}

// ---- Page "通り芯・寸法線": the seven distances A to G of the dimension
// and grid-axis figures, millimetres on paper.
constexpr int kSunpoPage = 5;
enum : int { kSunpoFirst = 1151, kSunpoReset = 1010 };
constexpr double kSunpoDefaults[7] = {2.5, 10, 10, 2.5, 7.5, 10, 2.5};

void ShowSunpoPage(HWND dlg, bool shown) {
  const int show = shown ? SW_SHOW : SW_HIDE;
  for (int i = 0; i < 7; ++i)
    for (int id : {kSunpoFirst + i, 1160 + i, 1170 + i}) ShowWindow(GetDlgItem(dlg, id), show);
  for (int id : {1158, 1159, int(kSunpoReset)}) ShowWindow(GetDlgItem(dlg, id), show);
}

void ShowPage(HWND dlg, int page) {
  ShowPageZero(dlg, page == 0);
  ShowSunpoPage(dlg, page == kSunpoPage);
}

void WriteSunpoFields(HWND dlg, const double* v) {
  for (int i = 0; i < 7; ++i) SetDlgItemTextA(dlg, kSunpoFirst + i, crt_format("%g", v[i]).c_str());
}

// The seven fields read; false, with the field focused and the reason
// shown, when one is no number or below 0 (values above -0.01 pass as 0
// would).
bool ReadSunpoFields(HWND dlg, double* v) {
  for (int i = 0; i < 7; ++i) {
    char text[32] = {};
    GetDlgItemTextA(dlg, kSunpoFirst + i, text, sizeof text);
    char* end = nullptr;
    v[i] = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end == text || !end || *end != '\0' || !(v[i] > -0.01)) {
      MessageBoxA(dlg, "０以上の実数値を入力して下さい", kSheetCaption, MB_OK | MB_ICONEXCLAMATION);
      SetFocus(GetDlgItem(dlg, kSunpoFirst + i));
      return false;
    }
  }
  return true;
}

void EnableAutoFields(HWND dlg) {
  BOOL on = IsDlgButtonChecked(dlg, kAutoOn) == BST_CHECKED;
  EnableWindow(GetDlgItem(dlg, kInterval), on);
  EnableWindow(GetDlgItem(dlg, kFolder), on);
}

int SheetLoad(unsigned, unsigned, long) {
  HWND dlg = g_sheet.Hwnd();
  HWND tabs = GetDlgItem(dlg, kTabs);
  SendMessageA(tabs, TCM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < kCustomizePages; ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(kPageTitles[i]);
    SendMessageA(tabs, TCM_INSERTITEMA, WPARAM(i), LPARAM(&item));
  }
  g_shownPage = g_startPage;
  SendMessageA(tabs, TCM_SETCURSEL, WPARAM(g_shownPage), 0);
  ShowPage(dlg, g_shownPage);
  double sunpo[7] = {};
  CustmData.GetSunpoParam(sunpo);
  WriteSunpoFields(dlg, sunpo);
  for (int i = 0; i < 7; ++i) SendDlgItemMessageA(dlg, kSunpoFirst + i, EM_LIMITTEXT, 16, 0);
  int on = CustmData.GetAutoSave() == 1;
  CheckDlgButton(dlg, kAutoOn, on ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, kAutoOff, on ? BST_UNCHECKED : BST_CHECKED);
  SetDlgItemInt(dlg, kInterval, UINT(CustmData.GetAutoSaveTime()), FALSE);
  SendDlgItemMessageA(dlg, kInterval, EM_LIMITTEXT, 3, 0);
  SendDlgItemMessageA(dlg, kFolder, EM_LIMITTEXT, 255, 0);
  SetDlgItemTextA(dlg, kFolder, CustmData.GetAutoSaveDir());
  EnableAutoFields(dlg);
  // No auto-save while the settings change under it; the trap covers the gap.
  g_autoOnEntry = CustmData.GetAutoSave();
  CustmData.SetAutoSave(0);
  ArmTrap(true);
  g_sheet.Center();
  return 1;
}

int SheetOk(unsigned, unsigned, long) {
  HWND dlg = g_sheet.Hwnd();
  int autoSave = IsDlgButtonChecked(dlg, kAutoOn) == BST_CHECKED ? 1 : 0;
  BOOL read = FALSE;
  UINT interval = GetDlgItemInt(dlg, kInterval, &read, FALSE);
  char folder[256] = {};
  GetDlgItemTextA(dlg, kFolder, folder, sizeof folder);
  if (autoSave == 1 && (!read || interval < 1 || interval > 60)) {
    MessageBoxA(dlg, "自動保存の間隔が正しい範囲にありません", kSheetCaption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dlg, kInterval));
    return 1;
  }
  if (autoSave == 1 && !folder[0]) {
    MessageBoxA(dlg, "自動保存のﾃﾞｨﾚｸﾄﾘ名が入力されていません", kSheetCaption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dlg, kFolder));
    return 1;
  }
  double sunpo[7] = {};
  if (!ReadSunpoFields(dlg, sunpo)) {
    if (g_shownPage != kSunpoPage) {
      g_shownPage = kSunpoPage;
      SendDlgItemMessageA(dlg, kTabs, TCM_SETCURSEL, WPARAM(kSunpoPage), 0);
      ShowPage(dlg, kSunpoPage);
    }
    return 1;
  }
  CustmData.SetSunpoParam(sunpo);
  // The page into the settings object: the trap follows a changed switch,
  // the timer the interval (a non-zero one is kept even with auto-save off).
  if (CustmData.GetAutoSave() != autoSave) ArmTrap(autoSave != 1);
  CustmData.SetAutoSave(uint8_t(autoSave));
  CustmData.SetAutoSaveTimer(read ? int(interval) : 0);
  if (autoSave == 1 || folder[0]) CustmData.SetAutoSaveDir(folder);
  g_sheetResult = 1;
  g_sheet.Close();
  CustmData.ApplyToWindows();
  CustmData.Write();
  CustmData.WriteCommandDefaults();
  if (APP_GetView()) CLI_RedrawProject();
  return 1;
}

void RestoreOnEntry() {
  if (CustmData.GetAutoSave() != g_autoOnEntry) ArmTrap(g_autoOnEntry != 1);
  CustmData.SetAutoSave(uint8_t(g_autoOnEntry));
}

int SheetCancel(unsigned, unsigned, long) {
  RestoreOnEntry();
  g_sheetResult = 0;
  g_sheet.Close();
  return 1;
}

// The close box cancels too.
int SheetClosing(unsigned, unsigned, long) {
  if (g_sheetResult == 0 && CustmData.GetAutoSave() != g_autoOnEntry) RestoreOnEntry();
  return 1;
}

INT_PTR SheetProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (h == g_sheet.Hwnd()) {
    if (m == WM_COMMAND && (LOWORD(w) == kAutoOn || LOWORD(w) == kAutoOff) && HIWORD(w) == BN_CLICKED)
      EnableAutoFields(h);
    if (m == WM_COMMAND && LOWORD(w) == kSunpoReset && HIWORD(w) == BN_CLICKED) WriteSunpoFields(h, kSunpoDefaults);
    if (m == WM_NOTIFY) {
      const NMHDR* n = reinterpret_cast<const NMHDR*>(l);
      // The distances page is left only with seven valid values.
      double sunpo[7];
      if (n && n->idFrom == UINT_PTR(kTabs) && int(n->code) == TCN_SELCHANGING && g_shownPage == kSunpoPage &&
          !ReadSunpoFields(h, sunpo)) {
        SetWindowLongA(h, DWL_MSGRESULT, TRUE);
        return TRUE;
      }
      if (n && n->idFrom == UINT_PTR(kTabs) && int(n->code) == TCN_SELCHANGE) {
        g_shownPage = int(SendDlgItemMessageA(h, kTabs, TCM_GETCURSEL, 0, 0));
        ShowPage(h, g_shownPage);
      }
    }
  }
  return g_sheet.DefWndProc(h, m, unsigned(w), long(l));
}

C_EVENT g_onSheetLoad(&g_sheet, SheetLoad, unsigned(CLIB_EV_CREATE));
C_EVENT g_onSheetClose(&g_sheet, SheetClosing, unsigned(CLIB_EV_CLOSE));
C_EVENT g_onSheetOk(&g_sheetOk, SheetOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onSheetCancel(&g_sheetCancel, SheetCancel, unsigned(CLIB_EV_CLICKED));

// ---- The tool-bar settings ----------------------------------------------------------------

enum : int { kTips = 1019, kAccelInTips = 1020 };

INT_PTR BarProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_bars(908, BarProc, MAKEINTRESOURCEA(131));
C_PUSHBUTTON g_barsClose(&g_bars, IDOK);
C_PUSHBUTTON g_barsEsc(&g_bars, IDCANCEL);
int g_barsResult = 0;

int BarsLoad(unsigned, unsigned, long) {
  HWND dlg = g_bars.Hwnd();
  CheckDlgButton(dlg, kTips, APP_ShowToolTips ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, kAccelInTips, APP_ShowAccelInTips ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(dlg, kAccelInTips), APP_ShowToolTips != 0);
  g_bars.Center();
  return 1;
}

int BarsClose(unsigned, unsigned, long) {
  HWND dlg = g_bars.Hwnd();
  APP_ShowToolTips = IsDlgButtonChecked(dlg, kTips) == BST_CHECKED ? 1 : 0;
  APP_ShowAccelInTips = IsDlgButtonChecked(dlg, kAccelInTips) == BST_CHECKED ? 1 : 0;
  g_barsResult = 1;
  g_bars.Close();
  return 1;
}

int BarsEsc(unsigned, unsigned, long) {
  g_barsResult = 0;
  g_bars.Close();
  return 1;
}

INT_PTR BarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == g_bars.Hwnd() && LOWORD(w) == kTips && HIWORD(w) == BN_CLICKED)
    EnableWindow(GetDlgItem(h, kAccelInTips), IsDlgButtonChecked(h, kTips) == BST_CHECKED);
  return g_bars.DefWndProc(h, m, unsigned(w), long(l));
}

C_EVENT g_onBarsLoad(&g_bars, BarsLoad, unsigned(CLIB_EV_CREATE));
C_EVENT g_onBarsClose(&g_barsClose, BarsClose, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onBarsEsc(&g_barsEsc, BarsEsc, unsigned(CLIB_EV_CLICKED));

// ---- About -----------------------------------------------------------------------------------

INT_PTR AboutProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_about(1003, AboutProc, MAKEINTRESOURCEA(100));
C_PUSHBUTTON g_aboutOk(&g_about, IDOK);

int AboutLoad(unsigned, unsigned, long) {
  HWND dlg = g_about.Hwnd();
  SetDlgItemTextA(dlg, 1023, "Rel. 5.0");
  SetDlgItemTextA(dlg, 1024, CustmData.GetUserName());
  SetDlgItemTextA(dlg, 1025, CustmData.GetCompanyName());
  SetDlgItemTextA(dlg, 1021, "インターネット対応　建築CAD");
  // The product's web address from the shortcut file in the plug-in folder.
  std::string path = std::string(App.Directory() ? App.Directory() : "") + "\\qzPlugins\\Tkmd.url";
  char url[256] = {};
  GetPrivateProfileStringA("InternetShortcut", "URL", "", url, sizeof url, path.c_str());
  SetDlgItemTextA(dlg, 1020, url);
  g_about.Center();
  return 1;
}

int AboutOk(unsigned, unsigned, long) {
  g_about.Close();
  return 1;
}

INT_PTR AboutProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_about.DefWndProc(h, m, unsigned(w), long(l)); }

C_EVENT g_onAboutLoad(&g_about, AboutLoad, unsigned(CLIB_EV_CREATE));
C_EVENT g_onAboutOk(&g_aboutOk, AboutOk, unsigned(CLIB_EV_CLICKED));

}  // namespace

int DLG_Customize(int page) {
  g_startPage = page >= 0 && page < kCustomizePages ? page : 0;
  g_sheetResult = 0;
  APP_Customizing = 1;
  g_sheet.Create(APP_LibMainWindow());
  APP_Customizing = 0;
  return g_sheetResult;
}
C_DIALOGBOX& CustomizeDialog() { return g_sheet; }
int DLG_CustomizePage() { return g_shownPage; }

int DLG_ToolBarSettings() {
  g_barsResult = 0;
  g_bars.Create();
  return g_barsResult;
}
C_DIALOGBOX& ToolBarDialog() { return g_bars; }

int DLG_About() { return g_about.Create(); }
C_DIALOGBOX& AboutDialog() { return g_about; }
