/*
 * Answers a message box from one of three sources and returns the id of the button pressed. A
 * script is asked first; failing that, a person answers a drawn dialog when the presenter is
 * visible; otherwise the type's default button stands in. Whichever source answers, the outcome is
 * recorded before the caller gets it. The drawn dialog starts from a small template without
 * controls, and its procedure measures the text, creates the label and buttons and resizes the
 * window while it initialises.
 */
#include "platform/user/msgbox.h"

#include <cstdio>
#include <string>

#include <algorithm>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/paths.h"
#include "platform/user/dialog.h"
#include "platform/user/internal.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"

namespace {

// A message box drawn for a person: the text, then the buttons of its type
// in a row, the default one first in the tab order's focus.
struct Box {
  std::string text;
  UINT type;
};

// The rows are indexed by the low four bits of the type, so their order must follow MB_OK (0) to
// MB_RETRYCANCEL (5), as must the table in DefaultMessageBoxAnswer. A kind from 6 to 15 falls back
// to OK alone.
const std::vector<std::pair<int, const char*>>& Buttons(UINT type) {
  static const std::vector<std::pair<int, const char*>> kinds[6] = {
      {{IDOK, "OK"}},
      {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}},
      {{IDABORT, "中止(&A)"}, {IDRETRY, "再試行(&R)"}, {IDIGNORE, "無視(&I)"}},
      {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}, {IDCANCEL, "キャンセル"}},
      {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}},
      {{IDRETRY, "再試行(&R)"}, {IDCANCEL, "キャンセル"}},
  };
  UINT kind = type & MB_TYPEMASK;
  return kinds[kind > 5 ? 0 : kind];
}

INT_PTR BoxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    Box* box = reinterpret_cast<Box*>(lp);
    SetWindowLongA(dlg, DWL_USER, lp);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
    HDC dc = GetDC(dlg);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    // 400 is the width at which the text wraps. DT_CALCRECT draws nothing and only sets tr to the
    // size needed, and the dialog's own font must be selected first or the label would be measured
    // wrongly.
    RECT tr{0, 0, 400, 0};
    DrawTextA(dc, box->text.c_str(), static_cast<int>(box->text.size()), &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
    ReleaseDC(dlg, dc);
    const auto& buttons = Buttons(box->type);
    const int bw = 88, bh = 24, gap = 8, margin = 16;
    // Three buttons need 3 * 88 + 2 * 8 = 280 pixels; a text narrower than that leaves the client
    // area 280 + 32 = 312 wide.
    int rowW = static_cast<int>(buttons.size()) * bw + static_cast<int>(buttons.size() - 1) * gap;
    int cw = std::max<int>(tr.right - tr.left, rowW) + 2 * margin;
    int ch = margin + (tr.bottom - tr.top) + margin + bh + margin;
    HWND label = CreateWindowExA(0, "static", box->text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin,
                                 margin, tr.right - tr.left + 1, tr.bottom - tr.top, dlg,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(0xFFFF)), nullptr, nullptr);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The default button's index sits in bits 8 to 11: MB_DEFBUTTON2 (0x100) gives 1. An index
    // past the row's end selects the first button.
    UINT def = (box->type & MB_DEFMASK) >> 8;
    if (def >= buttons.size()) def = 0;
    int x = (cw - rowW) / 2, y = ch - margin - bh;
    HWND first = nullptr;
    for (size_t i = 0; i < buttons.size(); ++i) {
      DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      // For a child window the menu argument is its id, which comes back in the low word of
      // WM_COMMAND.
      HWND b = CreateWindowExA(0, "button", buttons[i].second, style, x, y, bw, bh, dlg,
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(buttons[i].first)), nullptr, nullptr);
      SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      if (i == def) first = b;
      x += bw + gap;
    }
    SendMessageA(dlg, DM_SETDEFID, buttons[def].first, 0);
    // The layout above is in client pixels; the caption and frame are added here before the window
    // is centred over its visible owner, or else over the screen.
    RECT wr{0, 0, cw, ch};
    AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE)));
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    HWND owner = GetWindow(dlg, GW_OWNER);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
    SetWindowPos(dlg, nullptr, area.left + (area.right - area.left - w) / 2,
                 area.top + (area.bottom - area.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    if (first) SetFocus(first);
    // FALSE keeps the focus just set; TRUE would let the dialog manager choose the control.
    return FALSE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    Box* box = reinterpret_cast<Box*>(GetWindowLongA(dlg, DWL_USER));
    int id = LOWORD(wp);
    bool known = false;
    // Ids outside this type's row do not close the box: Escape in a Yes/No box sends IDCANCEL,
    // which is dropped.
    for (const auto& b : Buttons(box ? box->type : MB_OK)) known = known || b.first == id;
    // Escape and the close box answer Cancel where there is one, OK in a box of OK alone.
    if (!known && id == IDCANCEL && box && (box->type & MB_TYPEMASK) == MB_OK) id = IDOK, known = true;
    if (known) EndDialog(dlg, id);
    return TRUE;
  }
  return FALSE;
}

int AskOnScreen(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  if (type & MB_TOPMOST) t.exStyle |= WS_EX_TOPMOST;
  // A provisional size, replaced by BoxProc once the text is measured.
  t.cx = 100;
  t.cy = 40;
  t.pointSize = 9;
  t.fontName = "ＭＳ Ｐゴシック";
  t.caption = caption;
  // Lives on this stack frame, which is enough because the modal call returns only after the
  // dialog has ended.
  Box box{text, type};
  userimpl::NoDialogScripts() = true;
  INT_PTR r = DialogBoxIndirectParamA(nullptr, &t, owner ? GetAncestor(owner, GA_ROOT) : nullptr, BoxProc,
                                      reinterpret_cast<LPARAM>(&box));
  userimpl::NoDialogScripts() = false;
  return r > 0 ? static_cast<int>(r) : DefaultMessageBoxAnswer(type);
}

}  // namespace

int DefaultMessageBoxAnswer(UINT type) {
  // Short rows repeat their last button, so a third default on an OK/Cancel box gives IDCANCEL.
  static const int kButtons[6][3] = {
      {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
  };
  UINT kind = type & MB_TYPEMASK;
  if (kind > 5) kind = 0;
  UINT def = (type & MB_DEFMASK) >> 8;
  if (def > 2) def = 0;
  return kButtons[kind][def];
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  script::Shown shown;
  shown.kind = "messagebox";
  shown.text = text ? text : "";
  shown.caption = caption ? caption : "Error";
  shown.type = type;
  int answer = 0;
  // answer counts only when this returns true.
  shown.scripted = script::AnswerMessageBox(shown.text, shown.caption, type, answer);
  if (!shown.scripted && present::Visible())
    shown.answer = AskOnScreen(IsWindow(owner) ? owner : nullptr, shown.text, shown.caption, type);
  else
    shown.answer = shown.scripted ? answer : DefaultMessageBoxAnswer(type);
  script::Record(shown);
  if (script::Echo())
    std::fprintf(stderr, "[%s] %s -> %d\n", enc::Cp932ToUtf8(shown.caption).c_str(),
                 winpath::ForTerminal(shown.text).c_str(), shown.answer);
  return shown.answer;
}
