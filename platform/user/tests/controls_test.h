// A dialog made in memory for the control tests, whose procedure records
// the notifications and owner-draw records its controls send.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/resource.h"
#include "platform/user/user.h"

namespace ctltest {

struct Note {
  int id;
  int code;
};

struct Records {
  std::vector<Note> commands;  // WM_COMMAND (id, code) from controls
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<MEASUREITEMSTRUCT> measures;
  std::vector<NMHDR> notifies;
  std::vector<std::pair<UINT, WPARAM>> scrolls;  // WM_HSCROLL / WM_VSCROLL (message, wParam)
  std::vector<HWND> scrollFrom;
  UINT measureHeight = 0;  // answer to WM_MEASUREITEM when not 0
  bool vetoTabChange = false;
  std::vector<WPARAM> vkeys;  // WM_VKEYTOITEM (key, caret)
  INT_PTR vkeyAnswer = -1;

  std::vector<int> Codes(int id) const {
    std::vector<int> out;
    for (const Note& n : commands)
      if (n.id == id) out.push_back(n.code);
    return out;
  }
};

inline Records*& Current() {
  static Records* r = nullptr;
  return r;
}

inline INT_PTR CALLBACK RecordingProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Records* r = Current();
  if (!r) return FALSE;
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (lp) r->commands.push_back(Note{LOWORD(wp), HIWORD(wp)});
      return TRUE;
    case WM_DRAWITEM: r->draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp)); return TRUE;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (r->measureHeight) mi->itemHeight = r->measureHeight;
      r->measures.push_back(*mi);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      r->notifies.push_back(*nm);
      if (static_cast<int>(nm->code) == TCN_SELCHANGING && r->vetoTabChange) {
        SetWindowLongA(dlg, DWL_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    }
    case WM_VKEYTOITEM:
      r->vkeys.push_back(wp);
      return r->vkeyAnswer;
    case WM_HSCROLL:
    case WM_VSCROLL:
      r->scrolls.emplace_back(msg, wp);
      r->scrollFrom.push_back(reinterpret_cast<HWND>(lp));
      return TRUE;
  }
  return FALSE;
}

// A dialog of 200 x 150 dialog units in the 9-point Gothic with the given controls.
inline HWND MakeDialog(const std::vector<res::DialogControl>& controls, Records& rec, DWORD style = 0) {
  Current() = &rec;
  res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT | DS_MODALFRAME | style;
  t.cx = 200;
  t.cy = 150;
  t.pointSize = 9;
  t.fontName = "ＭＳ ゴシック";
  t.caption = "コントロール";
  t.controls = controls;
  for (auto& c : t.controls) c.style |= WS_CHILD | WS_VISIBLE;
  return CreateDialogIndirectParamA(nullptr, &t, nullptr, RecordingProc, 0);
}

inline res::DialogControl Control(const char* cls, WORD id, DWORD style, short x, short y, short cx, short cy,
                                  const char* text = "") {
  res::DialogControl c;
  c.className = cls;
  c.id = id;
  c.style = style;
  c.x = x;
  c.y = y;
  c.cx = cx;
  c.cy = cy;
  c.text = text;
  return c;
}

inline std::string TextOf(HWND h) {
  char buf[512] = {};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

// A dialog with one control of every kind, in set states: a static, a
// focused edit, a group box with two radio buttons (the first checked), a
// checked check box, a list with its second line selected, a drop-down list,
// a scroll bar at 30 of 100, an etched frame, a tab control of three pages on
// its second, a default and a disabled push button.
inline HWND MakeSampleDialog(Records& rec) {
  HWND dlg = MakeDialog(
      {Control("static", 12, SS_LEFT, 8, 8, 60, 10, "線の太さ:"),
       Control("edit", 13, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 70, 6, 60, 12, "0.25"),
       Control("button", 3, BS_GROUPBOX, 6, 24, 125, 46, "種類"),
       Control("button", 4, BS_AUTORADIOBUTTON | WS_GROUP, 12, 36, 50, 10, "実線"),
       Control("button", 5, BS_AUTORADIOBUTTON, 12, 50, 50, 10, "破線"),
       Control("button", 6, BS_AUTOCHECKBOX, 70, 36, 55, 10, "表示"),
       Control("listbox", 7, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 138, 6, 56, 64),
       Control("combobox", 8, CBS_DROPDOWNLIST | WS_VSCROLL, 6, 76, 80, 60),
       Control("scrollbar", 9, SBS_HORZ, 92, 78, 100, 10), Control("static", 10, SS_ETCHEDFRAME, 6, 94, 40, 26),
       Control(WC_TABCONTROLA, 11, WS_TABSTOP, 52, 94, 142, 30),
       Control("button", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 130, 50, 14, "OK"),
       Control("button", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 145, 130, 50, 14, "キャンセル")},
      rec);
  if (!dlg) return nullptr;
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
  return dlg;
}

struct Fixture : ::testing::Test {
  Records rec;
  HWND dlg = nullptr;
  void TearDown() override {
    if (dlg && IsWindow(dlg)) DestroyWindow(dlg);
    Current() = nullptr;
  }
};

}  // namespace ctltest
