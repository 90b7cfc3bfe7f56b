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
  std::vector<Note> commands;       // WM_COMMAND (id, code) from controls
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<MEASUREITEMSTRUCT> measures;
  std::vector<NMHDR> notifies;
  std::vector<std::pair<UINT, WPARAM>> scrolls;  // WM_HSCROLL / WM_VSCROLL (message, wParam)
  std::vector<HWND> scrollFrom;
  UINT measureHeight = 0;  // answer to WM_MEASUREITEM when not 0
  bool vetoTabChange = false;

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
    case WM_DRAWITEM:
      r->draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      return TRUE;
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

struct Fixture : ::testing::Test {
  Records rec;
  HWND dlg = nullptr;
  void TearDown() override {
    if (dlg && IsWindow(dlg)) DestroyWindow(dlg);
    Current() = nullptr;
  }
};

}  // namespace ctltest
