// One dialog with every kind of standard control, painted and compared with
// a stored picture: a change in how any control paints itself shows here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/tests/pngread.h"
#include "platform/user/tests/controls_test.h"

namespace {

using namespace ctltest;

struct ReferenceDialog : Fixture {};

TEST_F(ReferenceDialog, EveryKindOfControlPaintsAsTheStoredPicture) {
  dlg = MakeDialog(
      {Control("static", 12, SS_LEFT, 8, 8, 60, 10, "線の太さ:"),
       Control("edit", 13, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 70, 6, 60, 12, "0.25"),
       Control("button", 3, BS_GROUPBOX, 6, 24, 125, 46, "種類"),
       Control("button", 4, BS_AUTORADIOBUTTON | WS_GROUP, 12, 36, 50, 10, "実線"),
       Control("button", 5, BS_AUTORADIOBUTTON, 12, 50, 50, 10, "破線"),
       Control("button", 6, BS_AUTOCHECKBOX, 70, 36, 55, 10, "表示"),
       Control("listbox", 7, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 138, 6, 56, 64),
       Control("combobox", 8, CBS_DROPDOWNLIST | WS_VSCROLL, 6, 76, 80, 60),
       Control("scrollbar", 9, SBS_HORZ, 92, 78, 100, 10),
       Control("static", 10, SS_ETCHEDFRAME, 6, 94, 40, 26),
       Control(WC_TABCONTROLA, 11, WS_TABSTOP, 52, 94, 142, 30),
       Control("button", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 130, 50, 14, "OK"),
       Control("button", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 145, 130, 50, 14,
               "キャンセル")},
      rec);
  ASSERT_TRUE(dlg);
  CheckDlgButton(dlg, 4, BST_CHECKED);
  CheckDlgButton(dlg, 6, BST_CHECKED);
  HWND lb = GetDlgItem(dlg, 7);
  for (const char* s : {"レイヤ1", "レイヤ2", "レイヤ3"})
    SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageA(lb, LB_SETCURSEL, 1, 0);
  HWND cb = GetDlgItem(dlg, 8);
  SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("黒"));
  SendMessageA(cb, CB_SETCURSEL, 0, 0);
  SetScrollRange(GetDlgItem(dlg, 9), SB_CTL, 0, 100, FALSE);
  SetScrollPos(GetDlgItem(dlg, 9), SB_CTL, 30, TRUE);
  HWND tab = GetDlgItem(dlg, 11);
  for (const char* t : {"一般", "線種", "文字"}) {
    TCITEMA it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<char*>(t);
    (void)TabCtrl_InsertItem(tab, 9, &it);
  }
  (void)TabCtrl_SetCurSel(tab, 1);
  SetFocus(GetDlgItem(dlg, 13));
  RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);

  HDC dc = GetWindowDC(dlg);
  const std::string rendered = std::string(TEKUMA_BINARY_DIR) + "/controls_reference.png";
  const std::string reference = std::string(TEKUMA_TEST_DATA) + "/controls_reference.png";
  ASSERT_TRUE(TekumaSavePng(dc, rendered.c_str()));
  if (std::getenv("TEKUMA_UPDATE_REFERENCES")) {
    ASSERT_TRUE(TekumaSavePng(dc, reference.c_str()));
  }
  ReleaseDC(dlg, dc);

  int w = 0, h = 0, rw = 0, rh = 0;
  std::vector<uint8_t> got, want;
  ASSERT_TRUE(pngtest::ReadPng(rendered, w, h, got));
  ASSERT_TRUE(pngtest::ReadPng(reference, rw, rh, want)) << "regenerate with TEKUMA_UPDATE_REFERENCES=1";
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  // Pixels that differ clearly, and the dark pixels (texts, frames, marks)
  // of the reference, which must nearly all be there.
  int differ = 0, dark = 0, darkMissing = 0;
  for (size_t i = 0; i < got.size(); i += 3) {
    int d = std::abs(got[i] - want[i]) + std::abs(got[i + 1] - want[i + 1]) +
            std::abs(got[i + 2] - want[i + 2]);
    differ += d > 60;
    bool refDark = want[i] + want[i + 1] + want[i + 2] < 200;
    dark += refDark;
    darkMissing += refDark && got[i] + got[i + 1] + got[i + 2] >= 200;
  }
  EXPECT_GT(dark, 1000);  // the picture really holds texts and frames
  EXPECT_LE(differ, int(got.size() / 3 / 200)) << "rendered picture at " << rendered;
  EXPECT_LE(darkMissing, dark / 50);
}

}  // namespace
