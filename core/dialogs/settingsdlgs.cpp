/*
 * Drives three dialogs: one edits start-up values kept in the profile, one shows and hides the
 * frame's bars, and one displays product and user details. Each has a form built at first use,
 * whose create handler fills the controls and whose window procedure deals with a few messages
 * before handing the others to DefWndProc. The advanced values are written only after every field
 * has passed its check. Bar changes, by contrast, reach the frame at once, and only the tool-tip
 * switches wait for OK. The bar list's former window procedure and the product box's brush and
 * fonts are kept in variables shared by the handlers.
 */
#include "core/dialogs/settingsdlgs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/api/hooks.h"
#include "core/api/windows.h"
#include "core/classlib/app.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/database/custmdata.h"
#include "core/dialogs/personalpage.h"
#include "core/api/state.h"
#include "platform/base/crtfmt.h"
#include "platform/kernel/profile.h"
#include "platform/mfc/afxwin.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"

namespace {

// ---- The advanced settings -------------------------------------------------------------

// Start-up switches and sizes of "Tkmd.ini"; they take effect at the next
// start. A switch is a check box; a size an edit field with its lower bound.
struct AdvancedSwitch {
  int id;
  // Read and written in the CUSTM_SEC_OTHER section; a switch from another section would need a
  // section member like the one in AdvancedField.
  const char* key;
  const char* fallback;
};
const AdvancedSwitch kAdvancedSwitches[] = {
    {1037, "InitialBitmap", "1"}, {1038, "CmdLog", "0"}, {1039, "ErrorTrap", "1"}, {1041, "JWC", "0"}};

// real decides how the text is parsed, shown and written: as a double, or as a decimal integer.
// bound is the smallest value accepted, itself included.
struct AdvancedField {
  int id;
  const char* section;
  const char* key;
  const char* fallback;
  bool real;
  double bound;
  const char* name;  // in the refusal
};
// In the order the keys are written.
const AdvancedField kAdvancedFields[] = {
    {1042, CUSTM_SEC_OTHER, "CmdLogSize", "1", false, 1, "ｺﾏﾝﾄﾞﾛｸﾞの最大ﾌｧｲﾙｻｲｽﾞ"},
    {1029, CUSTM_SEC_OTHER, "RubberMax", "1000", false, 1, "移動複写時に矩形ﾗﾊﾞｰで表示する要素数"},
    {1030, CUSTM_SEC_WINDOW, "ZoomMax", "100", true, 1.0, "最大拡大倍率"},
    {1031, CUSTM_SEC_WINDOW, "ZoomMin", "100", true, 1.0, "最小縮小倍率"},
    {1032, CUSTM_SEC_SYSTEM, "Object", "256", false, 256, "ｵﾌﾞｼﾞｪｸﾄの初期確保ﾌﾞﾛｯｸ数"},
    {1033, CUSTM_SEC_SYSTEM, "Prim", "1024", false, 1024, "ﾌﾟﾘﾐﾃｨﾌﾞの初期確保ﾌﾞﾛｯｸ数"},
    {1034, CUSTM_SEC_SYSTEM, "Point", "512", false, 512, "ﾎﾟｲﾝﾄの初期確保ﾌﾞﾛｯｸ数"},
    {1035, CUSTM_SEC_SYSTEM, "SystemAttr", "256", false, 256, "ｼｽﾃﾑ属性の初期確保ﾌﾞﾛｯｸ数"},
    {1036, CUSTM_SEC_SYSTEM, "UserAttr", "128", false, 128, "ﾕｰｻﾞ属性の初期確保ﾌﾞﾛｯｸ数"},
};
constexpr const char* kAdvancedCaption = "高度な設定";

INT_PTR AdvancedProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct AdvancedForm {
  C_DIALOGBOX advanced{146, AdvancedProc, MAKEINTRESOURCEA(146)};
  C_PUSHBUTTON advancedOk{&advanced, IDOK};
  C_PUSHBUTTON advancedCancel{&advanced, IDCANCEL};
};
void BindAdvancedForm(AdvancedForm& c);
CLIB_FirstUse<AdvancedForm, BindAdvancedForm> AdvancedBox;

// More than looks: AdvancedOk takes a disabled field as unused, so bad text in the size field
// cannot block OK while logging is off.
void EnableLogSize(HWND dlg) { EnableWindow(GetDlgItem(dlg, 1042), IsDlgButtonChecked(dlg, 1038) == BST_CHECKED); }

int AdvancedLoad(unsigned, unsigned, long) {
  HWND dlg = AdvancedBox().advanced.Hwnd();
  for (const AdvancedSwitch& k : kAdvancedSwitches) {
    // Any number other than 0 counts as on; text that is not a number reads as 0 and so as off.
    const int on = std::atoi(CustmData.GetProfileString(CUSTM_SEC_OTHER, k.key, k.fallback));
    CheckDlgButton(dlg, k.id, on ? BST_CHECKED : BST_UNCHECKED);
  }
  for (const AdvancedField& f : kAdvancedFields) {
    const char* text = CustmData.GetProfileString(f.section, f.key, f.fallback);
    // The stored text is parsed and printed anew, so "100.50" appears as 100.5 and an integer
    // "12abc" as 12. The lower bound is not applied here; a smaller stored value is shown and
    // refused only on OK.
    const std::string shown =
        f.real ? crt_format("%g", std::atof(text)) : crt_format("%d", int(std::strtol(text, nullptr, 10)));
    SetDlgItemTextA(dlg, f.id, shown.c_str());
  }
  // Reads the log switch, so it follows the loop that sets the switches.
  EnableLogSize(dlg);
  AdvancedBox().advanced.Center();
  return 1;
}

// A field's number: the whole text must be one.
bool ReadNumber(HWND dlg, const AdvancedField& f, double* out) {
  char text[64] = "";
  GetDlgItemTextA(dlg, f.id, text, sizeof text);
  char* end = nullptr;
  // end is left at the first character that is not part of the number, which is how leftovers are
  // found.
  const double v = f.real ? std::strtod(text, &end) : double(std::strtol(text, &end, 10));
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // "12 " is accepted because trailing blanks were skipped. An empty field fails with end == text,
  // and "12a" or an integer field with "1.5" fails on the character left over. On failure *out is
  // not touched.
  if (!end || end == text || *end) return false;
  *out = v;
  return true;
}

int AdvancedOk(unsigned, unsigned, long) {
  HWND dlg = AdvancedBox().advanced.Hwnd();
  // Every field is checked before anything is written: a value the start-up
  // would not take is refused, never dropped in silence.
  double values[sizeof kAdvancedFields / sizeof kAdvancedFields[0]] = {};
  for (size_t i = 0; i < sizeof kAdvancedFields / sizeof kAdvancedFields[0]; ++i) {
    const AdvancedField& f = kAdvancedFields[i];
    // An enabled field must hold a valid value; a disabled one may hold anything.
    const bool used = IsWindowEnabled(GetDlgItem(dlg, f.id));
    if (!ReadNumber(dlg, f, &values[i])) {
      if (!used) {
        // -1 lies below every bound in the table, the smallest being 1, so the write loop skips
        // the key. A bound of -1 or less would break this.
        values[i] = -1;  // a disabled field keeps the file's value
        continue;
      }
      MessageBoxA(dlg, f.real ? "数値を入力してください。" : "整数を入力してください。", kAdvancedCaption,
                  MB_OK | MB_ICONEXCLAMATION);
      SetFocus(GetDlgItem(dlg, f.id));
      return 1;
    }
    // Equal to the bound is allowed: 256 passes for a bound of 256 and 255 does not. A disabled
    // field that is too small goes through here without a message and is skipped when writing.
    if (values[i] < f.bound) {
      if (!used) continue;
      // The bound is shown in the field's own style, "1.0" for a real one and "256" for an
      // integer.
      const std::string bound = f.real ? crt_format("%.1f", f.bound) : crt_format("%d", int(f.bound));
      MessageBoxA(dlg, crt_format("%sには%s以上の値を入力して下さい。", f.name, bound.c_str()).c_str(),
                  kAdvancedCaption, MB_OK | MB_ICONEXCLAMATION);
      SetFocus(GetDlgItem(dlg, f.id));
      return 1;
    }
  }
  // Reached only when no field was refused, so a refusal leaves the profile exactly as it was.
  for (const AdvancedSwitch& k : kAdvancedSwitches)
    CustmData.WriteProfileLong(CUSTM_SEC_OTHER, k.key, IsDlgButtonChecked(dlg, k.id) == BST_CHECKED ? 1 : 0);
  for (size_t i = 0; i < sizeof kAdvancedFields / sizeof kAdvancedFields[0]; ++i) {
    const AdvancedField& f = kAdvancedFields[i];
    // Can only be a disabled field by now; its key is left alone.
    if (values[i] < f.bound) continue;
    if (f.real)
      CustmData.WriteProfileDouble(f.section, f.key, values[i]);
    else
      CustmData.WriteProfileLong(f.section, f.key, int32_t(values[i]));
  }
  MessageBoxA(dlg, "設定した項目を有効にするために、TKMDを再起動して下さい。", kAdvancedCaption,
              MB_OK | MB_ICONINFORMATION);
  AdvancedBox().advanced.Close();
  return 1;
}

int AdvancedCancel(unsigned, unsigned, long) {
  AdvancedBox().advanced.Close();
  return 1;
}

INT_PTR AdvancedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Keeps the size field in step with the log switch while the dialog is open.
  if (h == AdvancedBox().advanced.Hwnd() && m == WM_COMMAND && LOWORD(w) == 1038 && HIWORD(w) == BN_CLICKED)
    EnableLogSize(h);
  return AdvancedBox().advanced.DefWndProc(h, m, unsigned(w), long(l));
}

void BindAdvancedForm(AdvancedForm& c) {
  // The entries do their work when they are constructed; the array itself is never read.
  const C_EVENT bindings[] = {
      {&c.advanced, AdvancedLoad, unsigned(CLIB_EV_CREATE)},
      {&c.advancedOk, AdvancedOk, unsigned(CLIB_EV_CLICKED)},
      {&c.advancedCancel, AdvancedCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- The tool-bar settings ----------------------------------------------------------------

enum : int { kBarList = 1008, kTips = 1019, kAccelInTips = 1020, kBarsReset = 1281 };

// The rows of the check list and the frame's bar of each.
const char* const kBarRows[8] = {"ﾒｲﾝﾊﾞｰ",     "ｼｽﾃﾑﾒﾆｭｰﾊﾞｰ",   "図面ﾚｲﾔﾊﾞｰ",  "ﾎﾟｼﾞｼｮﾆﾝｸﾞﾎﾞｯｸｽ",
                                 "ﾊﾟﾗﾒﾀﾎﾞｯｸｽ", "ｺｰﾃﾞｨﾈｰﾄﾎﾞｯｸｽ", "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ", "ﾒｯｾｰｼﾞﾊﾞｰ"};

// The row number goes to the frame unchanged, so the order of kBarRows must follow the frame's
// numbering of its bars.
CControlBar* BarOfRow(int row) { return API_FrameBar(row); }

INT_PTR BarProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct BarsForm {
  C_DIALOGBOX bars{908, BarProc, MAKEINTRESOURCEA(131)};
  C_PUSHBUTTON barsClose{&bars, IDOK};
  C_PUSHBUTTON barsEsc{&bars, IDCANCEL};
  C_PUSHBUTTON barsReset{&bars, kBarsReset};
};
void BindBarsForm(BarsForm& c);
CLIB_FirstUse<BarsForm, BindBarsForm> BarsBox;
// What DLG_ToolBarSettings returns: 1 after OK, 0 after Escape.
int g_barsResult = 0;
// The list box's own window procedure, saved when BarsLoad puts BarListProc in its place; messages
// that are not consumed are forwarded to it.
WNDPROC g_barListBase = nullptr;

// The mark is the row's item data, 1 or 0, and has nothing to do with which row is selected.
bool RowChecked(HWND list, int row) { return SendMessageA(list, LB_GETITEMDATA, WPARAM(row), 0) == 1; }

// The bar of a row shown or hidden as its check mark says, at once.
void ApplyRow(HWND list, int row) {
  CFrameWnd* f = APP_GetMainFrameWindow();
  CControlBar* bar = BarOfRow(row);
  // Without a frame or a created bar the mark may still change, but there is nothing to show or
  // hide.
  if (!f || !bar || !bar->m_hWnd) return;
  // The last FALSE asks for no delay, so the change is visible while the dialog is still open.
  f->ShowControlBar(bar, RowChecked(list, row) ? TRUE : FALSE, FALSE);
}

// The width of a row's check box, from its left edge.
int CheckWidth(HWND list) {
  // The box is square, so the row height serves as its width, and row 0 stands for all rows. With
  // rows 16 high, clicks at x 0 to 15 count, a little more than the drawn box from 2 to 14.
  RECT r{};
  SendMessageA(list, LB_GETITEMRECT, 0, LPARAM(&r));
  return r.bottom - r.top;
}

void ToggleRow(HWND list, int row) {
  // Also catches the -1 that LB_GETCURSEL gives when no row is selected.
  if (row < 0 || row >= int(SendMessageA(list, LB_GETCOUNT, 0, 0))) return;
  // The mark is turned before ApplyRow, which reads it to decide between showing and hiding.
  SendMessageA(list, LB_SETITEMDATA, WPARAM(row), RowChecked(list, row) ? 0 : 1);
  RECT r{};
  SendMessageA(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
  InvalidateRect(list, &r, FALSE);
  ApplyRow(list, row);
}

// A click on a row's check box, or the space bar on the selected row,
// turns its mark over.
LRESULT CALLBACK BarListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Double clicks count too, otherwise the second of two quick clicks would be lost. The message
  // then goes on to the list box, which still selects the row.
  if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) {
    // The low word is the nearest row, and the high word is not 0 when the point lies outside the
    // client area.
    const LRESULT hit = SendMessageA(h, LB_ITEMFROMPOINT, 0, l);
    if (HIWORD(hit) == 0 && GET_X_LPARAM(l) < CheckWidth(h)) ToggleRow(h, int(LOWORD(hit)));
  } else if (m == WM_KEYDOWN && w == VK_SPACE) {
    ToggleRow(h, int(SendMessageA(h, LB_GETCURSEL, 0, 0)));
    return 0;
  } else if (m == WM_CHAR && w == ' ') {
    // The space key also arrives as a character; it is swallowed so that the list box does not act
    // on it as typed text.
    return 0;
  }
  return CallWindowProcA(g_barListBase, h, m, w, l);
}

void DrawBarRow(const DRAWITEMSTRUCT& di) {
  // The id is -1 when an empty list box asks for its focus to be drawn; there is no row to paint
  // then.
  if (int(di.itemID) < 0) return;
  HDC dc = di.hDC;
  RECT r = di.rcItem;
  const bool selected = (di.itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // The check box: a square as high as the row, less a margin.
  const int side = r.bottom - r.top - 4;
  RECT box{r.left + 2, r.top + 2, r.left + 2 + side, r.top + 2 + side};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255)), edge = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(dc, &box, white);
  FrameRect(dc, &box, edge);
  DeleteObject(white);
  DeleteObject(edge);
  if (di.itemData == 1) {
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    // For a row 16 high at the origin the box runs from 2 to 14 and side is 12, so the tick goes
    // from (4,8) through (7,11) to (11,4).
    MoveToEx(dc, box.left + 2, box.top + side / 2, nullptr);
    LineTo(dc, box.left + side / 2 - 1, box.bottom - 3);
    LineTo(dc, box.right - 3, box.top + 2);
    // A pen must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  char text[64] = "";
  // LB_GETTEXT takes no buffer size. The texts are the fixed names of kBarRows, which fit; a much
  // longer name would need a larger buffer.
  SendMessageA(di.hwndItem, LB_GETTEXT, di.itemID, LPARAM(text));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT t = r;
  t.left = box.right + 4;
  DrawTextA(dc, text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

int BarsLoad(unsigned, unsigned, long) {
  HWND dlg = BarsBox().bars.Hwnd();
  HWND list = GetDlgItem(dlg, kBarList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (int row = 0; row < 8; ++row) {
    SendMessageA(list, LB_ADDSTRING, 0, LPARAM(kBarRows[row]));
    CControlBar* bar = BarOfRow(row);
    // The mark starts from what is on screen. A bar that does not exist or was never created
    // starts without one.
    SendMessageA(list, LB_SETITEMDATA, WPARAM(row), bar && bar->m_hWnd && IsWindowVisible(bar->m_hWnd) ? 1 : 0);
  }
  // The former procedure must be kept, since BarListProc needs it for all it does not handle
  // itself.
  g_barListBase =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BarListProc)));
  CheckDlgButton(dlg, kTips, APP_ShowToolTips ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, kAccelInTips, APP_ShowAccelInTips ? BST_CHECKED : BST_UNCHECKED);
  // The shortcut-key switch depends on tool tips being on; BarProc repeats this at each click.
  EnableWindow(GetDlgItem(dlg, kAccelInTips), APP_ShowToolTips != 0);
  BarsBox().bars.Center();
  return 1;
}

// Every bar shown, at the places the program starts with.
int BarsReset(unsigned, unsigned, long) {
  HWND list = GetDlgItem(BarsBox().bars.Hwnd(), kBarList);
  CFrameWnd* f = APP_GetMainFrameWindow();
  for (int row = 0; row < 8; ++row) {
    // Set before ApplyRow, which shows the bar because of this mark.
    SendMessageA(list, LB_SETITEMDATA, WPARAM(row), 1);
    ApplyRow(list, row);
  }
  InvalidateRect(list, nullptr, FALSE);
  if (f && f->m_hWnd) {
    // Docking comes after all bars have been shown; the layout is then worked out anew and the
    // frame with its children is redrawn at once.
    API_DockBarsAtDefaults();
    f->RecalcLayout(TRUE);
    ::RedrawWindow(f->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  return 1;
}

int BarsClose(unsigned, unsigned, long) {
  HWND dlg = BarsBox().bars.Hwnd();
  APP_ShowToolTips = IsDlgButtonChecked(dlg, kTips) == BST_CHECKED ? 1 : 0;
  APP_ShowAccelInTips = IsDlgButtonChecked(dlg, kAccelInTips) == BST_CHECKED ? 1 : 0;
  g_barsResult = 1;
  BarsBox().bars.Close();
  return 1;
}

int BarsEsc(unsigned, unsigned, long) {
  // Leaves the tool-tip switches as they were, but bars already shown or hidden stay that way.
  g_barsResult = 0;
  BarsBox().bars.Close();
  return 1;
}

INT_PTR BarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (h == BarsBox().bars.Hwnd()) {
    if (m == WM_COMMAND && LOWORD(w) == kTips && HIWORD(w) == BN_CLICKED)
      EnableWindow(GetDlgItem(h, kAccelInTips), IsDlgButtonChecked(h, kTips) == BST_CHECKED);
    // The newly selected row's bar follows its mark.
    if (m == WM_COMMAND && LOWORD(w) == kBarList && HIWORD(w) == LBN_SELCHANGE) {
      HWND list = GetDlgItem(h, kBarList);
      // Applies the row's mark as it stands, without turning it. After a click on the check box
      // the mark has already been turned, so the same state is applied again.
      ApplyRow(list, int(SendMessageA(list, LB_GETCURSEL, 0, 0)));
    }
    // For WM_DRAWITEM w is the control's id. TRUE reports the row as drawn, and DefWndProc does
    // not see the message.
    if (m == WM_DRAWITEM && w == kBarList && l) {
      DrawBarRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
      return TRUE;
    }
  }
  return BarsBox().bars.DefWndProc(h, m, unsigned(w), long(l));
}

void BindBarsForm(BarsForm& c) {
  const C_EVENT bindings[] = {
      {&c.bars, BarsLoad, unsigned(CLIB_EV_CREATE)},
      {&c.barsClose, BarsClose, unsigned(CLIB_EV_CLICKED)},
      {&c.barsEsc, BarsEsc, unsigned(CLIB_EV_CLICKED)},
      {&c.barsReset, BarsReset, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- About -----------------------------------------------------------------------------------

INT_PTR AboutProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct AboutForm {
  C_DIALOGBOX about{1003, AboutProc, MAKEINTRESOURCEA(100)};
  C_PUSHBUTTON aboutOk{&about, IDOK};
};
void BindAboutForm(AboutForm& c);
CLIB_FirstUse<AboutForm, BindAboutForm> AboutBox;

// The box's own look: white texts on black, the product name large and
// pink, the web address cyan.
HBRUSH g_aboutBack = nullptr;
HFONT g_aboutName = nullptr, g_aboutLink = nullptr;

HFONT DialogFontLike(HWND dlg, int height, const char* face) {
  LOGFONTA lf{};
  HFONT base = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
  // A dialog without a font of its own answers null, and the caller then leaves the control's font
  // unchanged.
  if (!base || !GetObjectA(base, sizeof lf, &lf)) return nullptr;
  // The copy keeps the dialog font except for the underline. Height 0 or a null face means that
  // this part is kept too.
  lf.lfUnderline = 0;
  if (height) lf.lfHeight = height;
  if (face) std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  return CreateFontIndirectA(&lf);
}

void AboutLook(HWND dlg) {
  // Brush and fonts are made at the first opening and reused later. They must outlive the window's
  // use of them, as WM_SETFONT does not hand over ownership.
  if (!g_aboutBack) g_aboutBack = CreateSolidBrush(RGB(0, 0, 0));
  if (!g_aboutName) g_aboutName = DialogFontLike(dlg, 30, "ＭＳ　ゴシック");
  if (!g_aboutLink) g_aboutLink = DialogFontLike(dlg, 0, nullptr);
  if (g_aboutName) SendDlgItemMessageA(dlg, 1022, WM_SETFONT, WPARAM(g_aboutName), TRUE);
  if (g_aboutLink) SendDlgItemMessageA(dlg, 1020, WM_SETFONT, WPARAM(g_aboutLink), TRUE);
}

int AboutLoad(unsigned, unsigned, long) {
  HWND dlg = AboutBox().about.Hwnd();
  SetDlgItemTextA(dlg, 1023, "Rel. 5.0");
  SetDlgItemTextA(dlg, 1024, CustmData.GetUserName());
  SetDlgItemTextA(dlg, 1025, CustmData.GetCompanyName());
  SetDlgItemTextA(dlg, 1021, "インターネット対応　建築CAD");
  // The product's web address from the shortcut file in the plug-in folder.
  std::string path = std::string(App.Directory() ? App.Directory() : "") + "\\qzPlugins\\Tkmd.url";
  char url[256] = {};
  // The shortcut file has the layout of an ini file, so the profile call can read it. If the file
  // or the key is missing, the default leaves the address blank.
  GetPrivateProfileStringA("InternetShortcut", "URL", "", url, sizeof url, path.c_str());
  SetDlgItemTextA(dlg, 1020, url);
  AboutLook(dlg);
  // The black brush may only just have been made, so the whole box is painted again, this time
  // through the colour handling in AboutProc.
  InvalidateRect(dlg, nullptr, TRUE);
  AboutBox().about.Center();
  return 1;
}

int AboutOk(unsigned, unsigned, long) {
  AboutBox().about.Close();
  return 1;
}

INT_PTR AboutProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (h == AboutBox().about.Hwnd()) {
    // w is the device context to erase. TRUE says that the background is done, so the default
    // erasing does not paint over the black.
    if (m == WM_ERASEBKGND && g_aboutBack) {
      RECT r{};
      GetClientRect(h, &r);
      FillRect(reinterpret_cast<HDC>(w), &r, g_aboutBack);
      return TRUE;
    }
    // Until the brush exists these messages take the default path. Afterwards the brush returned
    // fills the background, while SetBkColor covers the part behind the letters.
    if ((m == WM_CTLCOLORDLG || m == WM_CTLCOLORSTATIC) && g_aboutBack) {
      HDC dc = reinterpret_cast<HDC>(w);
      // The dialog itself has no control id here, so it gets 0 and falls through to white.
      const int id = m == WM_CTLCOLORSTATIC ? GetDlgCtrlID(reinterpret_cast<HWND>(l)) : 0;
      SetTextColor(dc, id == 1022 ? RGB(255, 74, 187) : id == 1020 ? RGB(0, 255, 255) : RGB(255, 255, 255));
      SetBkColor(dc, RGB(0, 0, 0));
      return reinterpret_cast<INT_PTR>(g_aboutBack);
    }
  }
  return AboutBox().about.DefWndProc(h, m, unsigned(w), long(l));
}

void BindAboutForm(AboutForm& c) {
  const C_EVENT bindings[] = {
      {&c.about, AboutLoad, unsigned(CLIB_EV_CREATE)},
      {&c.aboutOk, AboutOk, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

int DLG_AdvancedSettings() { return AdvancedBox().advanced.Create(); }
C_DIALOGBOX& AdvancedDialog() { return AdvancedBox().advanced; }

int DLG_ToolBarSettings() {
  // Cleared for every run, so that a dialog that ends without OK reports 0 and not the result of
  // the run before. The value of Create is not used; the handlers leave the answer in the
  // variable.
  g_barsResult = 0;
  BarsBox().bars.Create();
  return g_barsResult;
}
C_DIALOGBOX& ToolBarDialog() { return BarsBox().bars; }

int DLG_About() { return AboutBox().about.Create(); }
C_DIALOGBOX& AboutDialog() { return AboutBox().about; }
