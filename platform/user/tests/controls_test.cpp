/*
 * Puts controls into dialogs made in memory, clicks them through the script helpers and checks the
 * button states, notifications, owner-draw records and painted pixels that follow. MakeDialog
 * points the recording procedure at the fixture's rec, so what a control sends to its dialog can
 * be read there. Several tests clear part of rec just before an action, because creating and
 * painting the dialog can fill it too. The painting tests read colours back through a window DC,
 * whose origin is the corner of the frame and not of the client area.
 */
#include "platform/user/tests/controls_test.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace ctltest;

namespace {

LRESULT Send(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(h, msg, wp, lp); }

// Brings rec and dlg with it. TearDown destroys whatever window dlg still names and then unsets
// the record pointer, so a test that makes one dialog needs no cleanup of its own.
struct ButtonTest : Fixture {};

TEST_F(ButtonTest, ClicksByStyle) {
  struct Case {
    const char* name;
    DWORD style;
    int clicks;
    UINT check;  // after the clicks
  };
  const Case cases[] = {
      {"push", BS_PUSHBUTTON, 1, BST_UNCHECKED},
      {"check box (the owner checks it)", BS_CHECKBOX, 1, BST_UNCHECKED},
      {"auto check box", BS_AUTOCHECKBOX, 1, BST_CHECKED},
      {"auto check box twice", BS_AUTOCHECKBOX, 2, BST_UNCHECKED},
      {"auto three states", BS_AUTO3STATE, 2, BST_INDETERMINATE},
      {"auto three states round", BS_AUTO3STATE, 3, BST_UNCHECKED},
      {"radio (the owner checks it)", BS_RADIOBUTTON, 1, BST_UNCHECKED},
      {"auto radio", BS_AUTORADIOBUTTON, 2, BST_CHECKED},
  };
  for (const Case& c : cases) {
    // Assigning empties the records but keeps rec at the same address, which is the one the
    // recording procedure holds.
    rec = Records{};
    dlg = MakeDialog({Control("button", 10, c.style | WS_TABSTOP, 5, 5, 60, 14, "ボタン")}, rec);
    HWND b = GetDlgItem(dlg, 10);
    ASSERT_TRUE(b) << c.name;
    RECT r;
    GetClientRect(b, &r);
    rec.commands.clear();
    for (int i = 0; i < c.clicks; ++i) script::Click(b, r.right / 2, r.bottom / 2);
    // The three-state button goes unchecked, checked, indeterminate and round again, so two clicks
    // end at BST_INDETERMINATE and three at BST_UNCHECKED. The styles without AUTO only report the
    // click and keep their state.
    EXPECT_EQ(Send(b, BM_GETCHECK), static_cast<LRESULT>(c.check)) << c.name;
    // The expected list is BN_CLICKED repeated once per click, so an extra notification of another
    // kind fails as well as a lost click.
    EXPECT_EQ(rec.Codes(10), std::vector<int>(static_cast<size_t>(c.clicks), BN_CLICKED)) << c.name;
    EXPECT_FALSE(Send(b, BM_GETSTATE) & BST_PUSHED) << c.name;
    // The next round overwrites dlg, so each dialog has to go here. After the last round TearDown
    // finds that the handle is no longer a window and leaves it.
    DestroyWindow(dlg);
  }
}

TEST_F(ButtonTest, ReleasingOutsideIsNoClickAndDisabledButtonsIgnoreTheMouse) {
  dlg = MakeDialog({Control("button", 10, BS_PUSHBUTTON, 5, 5, 60, 14, "OK"),
                    Control("button", 11, BS_AUTOCHECKBOX | WS_DISABLED, 5, 25, 60, 14, "無効")},
                   rec);
  HWND b = GetDlgItem(dlg, 10);
  script::MouseDown(b, 5, 5);
  EXPECT_TRUE(Send(b, BM_GETSTATE) & BST_PUSHED);
  // x = 500 lies far beyond the right edge of a button 60 dialog units wide.
  script::MouseMove(b, 500, 5);
  EXPECT_FALSE(Send(b, BM_GETSTATE) & BST_PUSHED);  // the look follows the mouse
  script::MouseUp(b, 500, 5);
  EXPECT_TRUE(rec.Codes(10).empty());
  // The capture has to end even though the button came up outside; otherwise mouse input would go
  // on being sent to this control.
  EXPECT_EQ(GetCapture(), nullptr);
  HWND off = GetDlgItem(dlg, 11);
  script::Click(off, 3, 3);
  EXPECT_EQ(Send(off, BM_GETCHECK), BST_UNCHECKED);
  EXPECT_TRUE(rec.Codes(11).empty());
}

TEST_F(ButtonTest, AutoRadioButtonsOfAGroupExcludeEachOther) {
  dlg = MakeDialog({Control("button", 20, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 5, 60, 12, "一"),
                    Control("button", 21, BS_AUTORADIOBUTTON, 5, 20, 60, 12, "二"),
                    Control("button", 22, BS_AUTORADIOBUTTON, 5, 35, 60, 12, "三"),
                    Control("button", 23, BS_AUTORADIOBUTTON | WS_GROUP, 5, 50, 60, 12, "別")},
                   rec);
  // Checked before the clicks, so that a click in the first group that reached past the WS_GROUP
  // boundary would show as a cleared 23.
  CheckDlgButton(dlg, 23, BST_CHECKED);
  script::Click(GetDlgItem(dlg, 20), 3, 3);
  script::Click(GetDlgItem(dlg, 22), 3, 3);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 20), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 22), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 23), BST_CHECKED);  // another group
  // Works on the id range 20 to 22, not on the group style: 21 is checked and the others in the
  // range are cleared.
  CheckRadioButton(dlg, 20, 22, 21);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 21), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 22), BST_UNCHECKED);
  // A double click on a radio button is reported too.
  rec.commands.clear();
  // Only the presence of BN_DOUBLECLICKED is asked for, since the presses around it may report
  // codes of their own.
  script::DoubleClick(GetDlgItem(dlg, 20), 3, 3);
  std::vector<int> codes = rec.Codes(20);
  EXPECT_NE(std::find(codes.begin(), codes.end(), BN_DOUBLECLICKED), codes.end());
}

TEST_F(ButtonTest, OwnerDrawnButtonRecordsFollowItsState) {
  dlg = MakeDialog({Control("button", 30, BS_OWNERDRAW | WS_TABSTOP, 5, 5, 40, 20),
                    Control("button", 31, BS_PUSHBUTTON | WS_TABSTOP, 60, 5, 40, 14, "他")},
                   rec);
  HWND b = GetDlgItem(dlg, 30);
  // Forces the pending paint now, so the record is there without a message loop.
  UpdateWindow(dlg);
  ASSERT_FALSE(rec.draws.empty());
  DRAWITEMSTRUCT d = rec.draws.back();
  EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(d.CtlID, 30u);
  EXPECT_EQ(d.hwndItem, b);
  EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  RECT c;
  GetClientRect(b, &c);
  EXPECT_TRUE(EqualRect(&d.rcItem, &c));
  // Pressed: a selection record; it comes back up with another.
  rec.draws.clear();
  rec.commands.clear();
  script::MouseDown(b, 5, 5);
  UpdateWindow(dlg);
  ASSERT_FALSE(rec.draws.empty());
  // The press both focuses and selects the button, perhaps in separate records. The last one must
  // show the two together; the mask leaves other state bits out.
  EXPECT_EQ(rec.draws.back().itemState & (ODS_SELECTED | ODS_FOCUS), static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
  script::MouseUp(b, 5, 5);
  UpdateWindow(dlg);
  // The records of the press are still in the list, so if the release drew nothing, the last
  // record would still be selected and fail here.
  EXPECT_FALSE(rec.draws.back().itemState & ODS_SELECTED);
  // An owner-drawn button also reports going down and coming up, before the click itself; the
  // plain push button above reports BN_CLICKED alone.
  EXPECT_EQ(rec.Codes(30), (std::vector<int>{BN_HILITE, BN_UNHILITE, BN_CLICKED}));
  // Disabled: the record says so.
  EnableWindow(b, FALSE);
  // Cleared after EnableWindow, so the record must come from the repaint that disabling leaves
  // pending for UpdateWindow.
  rec.draws.clear();
  UpdateWindow(dlg);
  ASSERT_FALSE(rec.draws.empty());
  EXPECT_TRUE(rec.draws.back().itemState & ODS_DISABLED);
}

TEST_F(ButtonTest, StaticsReportClicksOnlyWithNotify) {
  dlg = MakeDialog({Control("static", 40, SS_LEFT | SS_NOTIFY, 5, 5, 60, 10, "押せる"),
                    Control("static", 41, SS_LEFT, 5, 20, 60, 10, "押せない")},
                   rec);
  script::Click(GetDlgItem(dlg, 40), 2, 2);
  script::Click(GetDlgItem(dlg, 41), 2, 2);
  EXPECT_EQ(rec.Codes(40), (std::vector<int>{STN_CLICKED}));
  EXPECT_TRUE(rec.Codes(41).empty());
  HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
  HWND s = GetDlgItem(dlg, 41);
  // STM_SETIMAGE returns the image that was there before, here none. The bitmap's contents don't
  // matter, as only handles are compared.
  EXPECT_EQ(Send(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm)), 0);
  EXPECT_EQ(Send(s, STM_GETIMAGE, IMAGE_BITMAP), reinterpret_cast<LRESULT>(bm));
  EXPECT_EQ(Send(s, STM_GETIMAGE, IMAGE_ICON), 0);
  // The static still refers to the bitmap, so the dialog goes first. The bitmap belongs to the
  // test, which deletes it itself.
  DestroyWindow(dlg);
  DeleteObject(bm);
}

// ---- A painted dialog ---------------------------------------------------------------

COLORREF Pixel(HDC dc, HWND ctl, int x, int y) {
  // Takes a client point of the control to the dialog's client area, then to the screen, then to
  // an offset from the window's corner. With the control at (12, 9), the client origin at (3, 22)
  // and the window at (0, 0), point (2, 1) becomes (14, 10) and then (17, 32). The DC must be the
  // window DC of the control's parent.
  POINT p{x, y};
  MapWindowPoints(ctl, GetParent(ctl), &p, 1);
  POINT o{0, 0};
  ClientToScreen(GetParent(ctl), &o);
  RECT wr;
  GetWindowRect(GetParent(ctl), &wr);
  return GetPixel(dc, p.x + o.x - wr.left, p.y + o.y - wr.top);
}

TEST_F(ButtonTest, APaintedDialogShowsItsControlsAndStates) {
  dlg = MakeSampleDialog(rec);
  ASSERT_TRUE(dlg);
  HWND lb = GetDlgItem(dlg, 7);
  HDC dc = GetWindowDC(dlg);
  ASSERT_TRUE(dc);
  // The selected list item is in the highlight colour, the dialog in the face colour.
  RECT item;
  Send(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  // Two pixels in from the right edge is clear of the short text, so the background colour is
  // read.
  EXPECT_EQ(Pixel(dc, lb, item.right - 2, item.top + 1), GetSysColor(COLOR_HIGHLIGHT));
  // The bottom of a RECT is exclusive, so this pixel is already in the third line, which isn't
  // selected.
  EXPECT_EQ(Pixel(dc, lb, item.right - 2, item.bottom + 1), GetSysColor(COLOR_WINDOW));
  // The default button's frame.
  EXPECT_EQ(Pixel(dc, GetDlgItem(dlg, IDOK), 0, 5), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_NE(Pixel(dc, GetDlgItem(dlg, IDCANCEL), 0, 5), GetSysColor(COLOR_WINDOWFRAME));
  // Some text was drawn in each text control.
  auto count = [&](HWND ctl, bool (*test)(COLORREF)) {
    // Counts the client pixels that pass the test. The test is a plain function pointer, so the
    // lambdas given to it can't capture anything.
    RECT r;
    GetClientRect(ctl, &r);
    int n = 0;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right; ++x) n += test(Pixel(dc, ctl, x, y)) ? 1 : 0;
    return n;
  };
  auto inked = [&](HWND ctl) {
    // Near-black counts as ink, with each channel below 80, so the check doesn't hang on one exact
    // text colour.
    return count(ctl, [](COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80; });
  };
  EXPECT_GT(inked(GetDlgItem(dlg, 12)), 10);
  // The edit has the focus: its text is selected, white on the highlight.
  HWND edit = GetDlgItem(dlg, 13);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_GT(count(edit, [](COLORREF c) { return c == GetSysColor(COLOR_HIGHLIGHT); }), 50);
  EXPECT_GT(count(edit, [](COLORREF c) { return c == GetSysColor(COLOR_HIGHLIGHTTEXT); }), 10);
  EXPECT_GT(inked(GetDlgItem(dlg, 4)), 10);
  EXPECT_GT(inked(GetDlgItem(dlg, IDOK)), 10);
  std::string out = std::string(TEKUMA_BINARY_DIR) + "/controls_dialog.png";
  // The picture isn't compared with anything; the test only needs the file to be written.
  EXPECT_TRUE(TekumaSavePng(dc, out.c_str()));
  ReleaseDC(dlg, dc);
}

}  // namespace

namespace {

TEST_F(ButtonTest, APaintedTabPageWithDisabledAndOwnerDrawnControls) {
  dlg = MakeDialog({Control(WC_TABCONTROLA, 60, WS_TABSTOP, 4, 4, 192, 120),
                    Control("edit", 61, ES_MULTILINE | WS_BORDER | WS_VSCROLL, 12, 24, 90, 40, ""),
                    Control("button", 62, BS_AUTOCHECKBOX | WS_DISABLED, 110, 24, 70, 10, "無効"),
                    Control("static", 63, SS_ETCHEDFRAME, 110, 40, 70, 20),
                    Control("combobox", 64, CBS_DROPDOWN | WS_VSCROLL, 12, 72, 90, 60),
                    Control("listbox", 65, LBS_OWNERDRAWFIXED | WS_BORDER | LBS_NOINTEGRALHEIGHT, 110, 66, 70, 40)},
                   rec);
  ASSERT_TRUE(dlg);
  HWND tab = GetDlgItem(dlg, 60);
  for (const char* t : {"一般", "線種", "文字"}) {
    // Index 9 is past the last page on each pass, so the pages end up in the order of the list.
    TCITEMA it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<char*>(t);
    (void)TabCtrl_InsertItem(tab, 9, &it);
  }
  (void)TabCtrl_SetCurSel(tab, 1);
  SetWindowTextA(GetDlgItem(dlg, 61), "一行目\r\n二行目");
  SendMessageA(GetDlgItem(dlg, 64), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("赤"));
  SendMessageA(GetDlgItem(dlg, 64), CB_SETCURSEL, 0, 0);
  HWND lb = GetDlgItem(dlg, 65);
  // Without LBS_HASSTRINGS an owner-drawn list keeps the lParam as item data, so 1 and 2 are plain
  // values and not string pointers.
  SendMessageA(lb, LB_ADDSTRING, 0, 1);
  SendMessageA(lb, LB_ADDSTRING, 0, 2);
  rec.draws.clear();
  // Repaints the dialog and its children before returning. With the records just cleared, each of
  // the two list items should leave exactly one.
  RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  int listRecords = 0;
  for (const auto& d : rec.draws)
    if (d.hwndItem == lb) ++listRecords;
  EXPECT_EQ(listRecords, 2);
  HDC dc = GetWindowDC(dlg);
  // The disabled check box is written in the grey text colour.
  HWND off = GetDlgItem(dlg, 62);
  RECT r;
  GetClientRect(off, &r);
  POINT o{0, 0};
  // Maps the origin of the check box straight to the screen; taking off the window's corner then
  // gives window DC coordinates, as Pixel does for a single point.
  MapWindowPoints(off, nullptr, &o, 1);
  RECT wr;
  GetWindowRect(dlg, &wr);
  int grey = 0;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x)
      if (GetPixel(dc, o.x - wr.left + x, o.y - wr.top + y) == GetSysColor(COLOR_GRAYTEXT)) ++grey;
  EXPECT_GT(grey, 10);
  std::string out = std::string(TEKUMA_BINARY_DIR) + "/controls_tab.png";
  EXPECT_TRUE(TekumaSavePng(dc, out.c_str()));
  ReleaseDC(dlg, dc);
}

}  // namespace
