// The print and print-setup dialogs drawn for a person when a presenter is
// visible and no script answers: the printer, its papers, the orientation,
// and OK / Cancel. Only the mode given is changed, and only on OK.
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/gdi/printer.h"
#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/internal.h"
#include "platform/user/msgbox.h"

namespace {

// The two radio ids are adjacent because CheckRadioButton below clears every id from kPortrait to
// kLandscape before it checks one.
enum { kPrinter = 1101, kPapers = 1102, kPortrait = 1103, kLandscape = 1104 };

// The state of one dialog run. It lives on the stack of AskPrinterOnScreen, which outlasts the
// modal loop; the dialog only keeps a pointer to it in DWL_USER.
struct Ask {
  DEVMODEA* dm;
  std::vector<WORD> papers;  // the paper numbers in the list's order
};

// The pointer read from DWL_USER is null until WM_INITDIALOG stores it, so commands sent by
// controls before then are turned away by the null test further down.
INT_PTR Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Ask* a = reinterpret_cast<Ask*>(GetWindowLongA(dlg, DWL_USER));
  if (msg == WM_INITDIALOG) {
    a = reinterpret_cast<Ask*>(lp);
    SetWindowLongA(dlg, DWL_USER, lp);
    const char* device = reinterpret_cast<const char*>(a->dm->dmDeviceName);
    userimpl::MakeDialogControl(dlg, "static", "プリンタ名:", SS_LEFT, -1, 8, 12, 90, 16);
    userimpl::MakeDialogControl(dlg, "static", device, SS_LEFT | SS_NOPREFIX, kPrinter, 100, 12, 232, 16);
    userimpl::MakeDialogControl(dlg, "static", "用紙サイズ(&Z):", SS_LEFT, -1, 8, 42, 90, 16);
    HWND list = userimpl::MakeDialogControl(dlg, "combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kPapers, 100, 38, 232, 200);
    // The printer's papers by the names its driver gives them.
    const int n = DeviceCapabilitiesA(device, nullptr, DC_PAPERS, nullptr, a->dm);
    // Numbers and names come from two separate queries and are paired by index, so the list is
    // filled only when both counts agree. Otherwise it stays empty and OK leaves the paper alone.
    if (n > 0 && DeviceCapabilitiesA(device, nullptr, DC_PAPERNAMES, nullptr, a->dm) == n) {
      std::vector<char> ids(size_t(n) * 2), names(size_t(n) * 64);
      DeviceCapabilitiesA(device, nullptr, DC_PAPERS, ids.data(), a->dm);
      DeviceCapabilitiesA(device, nullptr, DC_PAPERNAMES, names.data(), a->dm);
      for (int i = 0; i < n; ++i) {
        WORD id;
        std::memcpy(&id, ids.data() + 2 * i, 2);
        // A name that fills its 64-byte slot has no terminator, hence the bounded length and the
        // one extra byte here.
        char name[65];
        sjis::CopyBounded(name, sizeof name, names.data() + 64 * i, strnlen(names.data() + 64 * i, 64));
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The combobox has no CBS_SORT, so its entries keep the order they were added in and a
        // selection index is also an index into papers.
        a->papers.push_back(id);
        if (id == a->dm->dmPaperSize) SendMessageA(list, CB_SETCURSEL, WPARAM(i), 0);
      }
    }
    userimpl::MakeDialogControl(dlg, "button", "印刷の向き", BS_GROUPBOX, -1, 8, 72, 324, 52);
    userimpl::MakeDialogControl(dlg, "button", "縦(&O)", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kPortrait, 24, 94, 120, 20);
    userimpl::MakeDialogControl(dlg, "button", "横(&A)", BS_AUTORADIOBUTTON, kLandscape, 160, 94, 120, 20);
    CheckRadioButton(dlg, kPortrait, kLandscape,
                     a->dm->dmOrientation == DMORIENT_LANDSCAPE ? kLandscape : kPortrait);
    userimpl::MakeDialogControl(dlg, "button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 156, 136, 84, 24);
    userimpl::MakeDialogControl(dlg, "button", "キャンセル", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 248, 136, 84, 24);
    // FALSE tells the dialog manager to leave the focus where this call put it.
    SetFocus(list);
    return FALSE;
  }
  if (msg != WM_COMMAND || !a) return FALSE;
  const int id = LOWORD(wp);
  if (id == IDOK) {
    const LRESULT at = SendDlgItemMessageA(dlg, kPapers, CB_GETCURSEL, 0, 0);
    // No paper chosen (a paper of the caller's own size): the paper stays.
    if (at >= 0 && size_t(at) < a->papers.size() && a->papers[size_t(at)] != a->dm->dmPaperSize) {
      a->dm->dmPaperSize = static_cast<short>(a->papers[size_t(at)]);
      // These measured the previous paper and would contradict the new number.
      a->dm->dmPaperWidth = a->dm->dmPaperLength = 0;
      a->dm->dmFields |= DM_PAPERSIZE;
    }
    a->dm->dmOrientation = IsDlgButtonChecked(dlg, kLandscape) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    a->dm->dmFields |= DM_ORIENTATION;
    EndDialog(dlg, IDOK);
  } else if (id == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
  }
  return TRUE;
}

}  // namespace

namespace userimpl {

// The dialog edits a copy, so cancelling or failing to create it leaves dm untouched and returns
// false.
bool AskPrinterOnScreen(DEVMODEA& dm, const std::string& caption, HWND owner) {
  DEVMODEA chosen = dm;
  Ask a{&chosen, {}};
  res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.pointSize = 9;
  t.fontName = "ＭＳ Ｐゴシック";
  t.caption = caption;
  // 340 x 168 pixels of client area in the dialog units of the font.
  LONG units = GetDialogBaseUnits();
  // The fallbacks keep a zero base unit from becoming a divisor. Rounding up avoids a client area
  // that is too small: with units 8 and 16 the size is 170 x 84, and with a width unit of 6, 1360
  // / 6 becomes 227.
  int bx = LOWORD(units) ? LOWORD(units) : 8, by = HIWORD(units) ? HIWORD(units) : 16;
  t.cx = static_cast<short>((340 * 4 + bx - 1) / bx);
  t.cy = static_cast<short>((168 * 8 + by - 1) / by);
  // Raised only around the modal call and lowered before the result is examined, so both outcomes
  // leave it lowered.
  NoDialogScripts() = true;
  INT_PTR r = DialogBoxIndirectParamA(nullptr, &t, owner ? GetAncestor(owner, GA_ROOT) : nullptr, Proc,
                                      reinterpret_cast<LPARAM>(&a));
  NoDialogScripts() = false;
  if (r != IDOK) return false;
  dm = chosen;
  return true;
}

}  // namespace userimpl
