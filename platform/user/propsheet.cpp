// Property sheets over the tab control and the dialogs' modal loop.
#include "platform/user/propsheet.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/resource.h"
#include "platform/user/user.h"

namespace {

constexpr int kApplyId = 0x3021;
constexpr short kMargin = 7, kButtonW = 50, kButtonH = 14, kTabH = 14;

struct Page {
  PROPSHEETPAGEA def;
  std::string title;
  std::string templateName;
  res::DialogTemplate tmpl;
  HWND hwnd = nullptr;
  bool making = false;  // inside its creation (its initialisation may select pages)
};

struct Sheet {
  PROPSHEETHEADERA header;
  std::vector<Page> pages;
  int cur = -1;
  HWND hwnd = nullptr;
  bool ended = false;  // OK or Cancel went through: the buttons do nothing more
};

std::map<HWND, Sheet*>& Sheets() {
  static auto* m = new std::map<HWND, Sheet*>;
  return *m;
}

Sheet* Of(HWND h) {
  auto it = Sheets().find(h);
  return it == Sheets().end() ? nullptr : it->second;
}

// A page's answer to a notification (its DWLP_MSGRESULT).
LRESULT Notify(Sheet& s, int index, int code) {
  HWND page = s.pages[index].hwnd;
  if (!page || !IsWindow(page)) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = s.hwnd;
  n.hdr.idFrom = 0;
  n.hdr.code = static_cast<UINT>(code);
  return SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// The pages' area: the tab control's display area in the sheet's client
// coordinates.
RECT PageArea(Sheet& s) {
  HWND tab = GetDlgItem(s.hwnd, PSH_TABCONTROL_ID);
  RECT r{0, 0, 0, 0};
  if (!tab) return r;
  GetClientRect(tab, &r);
  TabCtrl_AdjustRect(tab, FALSE, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ClientToScreen(tab, &a);
  ClientToScreen(tab, &b);
  ScreenToClient(s.hwnd, &a);
  ScreenToClient(s.hwnd, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// Made on first showing, as a control of the sheet.
bool MakePage(Sheet& s, int index) {
  Page& p = s.pages[index];
  if (p.hwnd) return IsWindow(p.hwnd) != FALSE;
  if (p.making) return false;
  res::DialogTemplate t = p.tmpl;
  t.style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER | WS_VISIBLE);
  t.style |= WS_CHILD | DS_CONTROL;
  p.making = true;
  HWND page =
      CreateDialogIndirectParamA(p.def.hInstance, &t, s.hwnd, p.def.pfnDlgProc, reinterpret_cast<LPARAM>(&p.def));
  p.making = false;
  if (!page) return false;
  p.hwnd = page;
  // Above the tab control, which it lies over: the mouse reaches the page.
  const RECT area = PageArea(s);
  SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, SWP_NOACTIVATE);
  return true;
}

// Shows the page at index; a page answering PSN_SETACTIVE with -1 is not shown.
void ShowPage(Sheet& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.pages.size())) return;
  if (s.pages[index].making) {
    // Chosen again from inside its own initialisation (which selected other
    // pages to have them made): the page becomes the current one, and its
    // creation, once done, shows it.
    if (s.cur >= 0 && s.cur != index && s.pages[s.cur].hwnd) ShowWindow(s.pages[s.cur].hwnd, SW_HIDE);
    s.cur = index;
    HWND tab = GetDlgItem(s.hwnd, PSH_TABCONTROL_ID);
    if (tab && TabCtrl_GetCurSel(tab) != index) (void)TabCtrl_SetCurSel(tab, index);
    return;
  }
  if (!MakePage(s, index)) return;
  if (!Of(s.hwnd)) return;
  // A focus inside the page that goes (or nowhere in the sheet yet) moves
  // to the first control of the page that comes; a focus on the tab or a
  // button stays there.
  HWND focus = GetFocus();
  const bool focusMoves = !focus || !IsChild(s.hwnd, focus) || (s.cur >= 0 && s.pages[s.cur].hwnd &&
                                                                 IsChild(s.pages[s.cur].hwnd, focus));
  if (s.cur >= 0 && s.cur != index && s.pages[s.cur].hwnd) ShowWindow(s.pages[s.cur].hwnd, SW_HIDE);
  s.cur = index;
  HWND tab = GetDlgItem(s.hwnd, PSH_TABCONTROL_ID);
  if (tab && TabCtrl_GetCurSel(tab) != index) (void)TabCtrl_SetCurSel(tab, index);
  Notify(s, index, PSN_SETACTIVE);
  if (Of(s.hwnd) && s.pages[index].hwnd && IsWindow(s.pages[index].hwnd)) {
    ShowWindow(s.pages[index].hwnd, SW_SHOW);
    if (focusMoves)
      if (HWND first = GetNextDlgTabItem(s.pages[index].hwnd, nullptr, FALSE))
        SendMessageA(s.hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
  }
}

bool KillActive(Sheet& s) { return s.cur < 0 || Notify(s, s.cur, PSN_KILLACTIVE) == 0; }

// Every made page applies; false when one keeps the sheet open.
bool ApplyAll(Sheet& s) {
  if (s.ended || !KillActive(s)) return false;
  for (int i = 0; i < static_cast<int>(s.pages.size()); ++i) {
    if (!Of(s.hwnd)) return false;
    const LRESULT r = Notify(s, i, PSN_APPLY);
    if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
      if (r == PSNRET_INVALID && Of(s.hwnd)) ShowPage(s, i);
      return false;
    }
  }
  return true;
}

void Ok(Sheet& s) {
  if (s.ended) return;
  if (ApplyAll(s) && Of(s.hwnd)) {
    s.ended = true;
    EndDialog(s.hwnd, 1);
  }
}

void Cancel(Sheet& s) {
  if (s.ended) return;
  if (s.cur >= 0 && Notify(s, s.cur, PSN_QUERYCANCEL) != 0) return;
  for (int i = 0; i < static_cast<int>(s.pages.size()) && Of(s.hwnd); ++i) Notify(s, i, PSN_RESET);
  if (Of(s.hwnd)) {
    s.ended = true;
    EndDialog(s.hwnd, 0);
  }
}

INT_PTR Answer(HWND h, LRESULT value) {
  SetWindowLongA(h, DWL_MSGRESULT, static_cast<LONG>(value));
  return TRUE;
}

INT_PTR CALLBACK SheetProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Sheet* s = Of(h);
  switch (msg) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<Sheet*>(lp);
      s->hwnd = h;
      Sheets()[h] = s;
      HWND tab = GetDlgItem(h, PSH_TABCONTROL_ID);
      for (size_t i = 0; i < s->pages.size(); ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(s->pages[i].title.c_str());
        (void)TabCtrl_InsertItem(tab, static_cast<int>(i), &item);
      }
      const int start = std::min<int>(static_cast<int>(s->header.nStartPage), static_cast<int>(s->pages.size()) - 1);
      // The keyboard starts in the page, at its first control.
      ShowPage(*s, std::max(0, start));
      return FALSE;
    }
    case WM_COMMAND:
      if (!s) return FALSE;
      if (LOWORD(wp) == IDOK) Ok(*s);
      else if (LOWORD(wp) == IDCANCEL) Cancel(*s);
      else if (LOWORD(wp) == kApplyId) ApplyAll(*s);
      else return FALSE;
      return TRUE;
    case WM_CLOSE:
      if (s) Cancel(*s);
      return TRUE;
    case WM_NOTIFY: {
      const NMHDR* n = reinterpret_cast<const NMHDR*>(lp);
      if (!s || !n || n->idFrom != PSH_TABCONTROL_ID) return FALSE;
      const int code = static_cast<int>(n->code);
      if (code == TCN_SELCHANGING) return Answer(h, KillActive(*s) ? FALSE : TRUE);
      if (code == TCN_SELCHANGE) ShowPage(*s, TabCtrl_GetCurSel(GetDlgItem(h, PSH_TABCONTROL_ID)));
      return TRUE;
    }
    case PSM_SETCURSEL: {
      if (!s) return FALSE;
      int index = static_cast<int>(wp);
      if (index < 0 || index >= static_cast<int>(s->pages.size())) return Answer(h, FALSE);
      if (index != s->cur && !KillActive(*s)) return Answer(h, FALSE);
      ShowPage(*s, index);
      return Answer(h, TRUE);
    }
    case PSM_PRESSBUTTON:
      if (!s) return FALSE;
      if (wp == PSBTN_OK) Ok(*s);
      else if (wp == PSBTN_CANCEL) Cancel(*s);
      else if (wp == PSBTN_APPLYNOW) ApplyAll(*s);
      return Answer(h, 0);
    case PSM_GETCURRENTPAGEHWND:
      return Answer(h, s && s->cur >= 0 ? reinterpret_cast<LRESULT>(s->pages[s->cur].hwnd) : 0);
    case PSM_INDEXTOHWND: {
      const size_t i = static_cast<size_t>(wp);
      return Answer(h, s && i < s->pages.size() ? reinterpret_cast<LRESULT>(s->pages[i].hwnd) : 0);
    }
    case PSM_GETTABCONTROL: return Answer(h, reinterpret_cast<LRESULT>(GetDlgItem(h, PSH_TABCONTROL_ID)));
    case WM_DESTROY:
      if (s) {
        // The pages go with the sheet; their procedures hear it while the sheet is still known.
        Sheets().erase(h);
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

INT_PTR PropertySheetA(const PROPSHEETHEADERA* header) {
  if (!header || header->nPages == 0 || !header->ppsp || !(header->dwFlags & PSH_PROPSHEETPAGE)) return -1;
  Sheet sheet;
  sheet.header = *header;
  short pageW = 0, pageH = 0;
  WORD pointSize = 0;
  std::string fontName;
  for (UINT i = 0; i < header->nPages; ++i) {
    Page p;
    p.def = header->ppsp[i];
    if (!p.def.pszTemplate || !res::FindDialog(p.def.hInstance, p.def.pszTemplate, p.tmpl)) return -1;
    p.title = (p.def.dwFlags & PSP_USETITLE) && p.def.pszTitle ? p.def.pszTitle : p.tmpl.caption;
    pageW = std::max(pageW, p.tmpl.cx);
    pageH = std::max(pageH, p.tmpl.cy);
    if (i == 0 && (p.tmpl.style & DS_SETFONT)) pointSize = p.tmpl.pointSize, fontName = p.tmpl.fontName;
    sheet.pages.push_back(std::move(p));
  }
  // The frame in dialog units: the tab control round the largest page, the buttons below on the right.
  res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE | (pointSize ? DS_SETFONT : 0u);
  t.pointSize = pointSize;
  t.fontName = fontName;
  t.caption = header->pszCaption ? header->pszCaption : "";
  const short tabW = static_cast<short>(pageW + 8), tabH = static_cast<short>(pageH + kTabH + 8);
  t.cx = static_cast<short>(tabW + 2 * kMargin);
  t.cy = static_cast<short>(tabH + 3 * kMargin + kButtonH);
  res::DialogControl tab;
  tab.id = PSH_TABCONTROL_ID;
  tab.className = WC_TABCONTROLA;
  tab.x = kMargin, tab.y = kMargin, tab.cx = tabW, tab.cy = tabH;
  tab.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS;
  t.controls.push_back(tab);
  const bool apply = !(header->dwFlags & PSH_NOAPPLYNOW);
  struct Button {
    WORD id;
    const char* text;
    DWORD style;
  };
  std::vector<Button> buttons = {{IDOK, "OK", BS_DEFPUSHBUTTON}, {IDCANCEL, "ｷｬﾝｾﾙ", BS_PUSHBUTTON}};
  if (apply) buttons.push_back({static_cast<WORD>(kApplyId), "適用(&A)", BS_PUSHBUTTON});
  short x = static_cast<short>(t.cx - kMargin - static_cast<short>(buttons.size()) * (kButtonW + 4) + 4);
  for (const Button& b : buttons) {
    res::DialogControl c;
    c.id = b.id;
    c.className = "button";
    c.text = b.text;
    c.x = x, c.y = static_cast<short>(t.cy - kMargin - kButtonH), c.cx = kButtonW, c.cy = kButtonH;
    c.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style;
    t.controls.push_back(c);
    x = static_cast<short>(x + kButtonW + 4);
  }
  HWND owner = header->hwndParent;
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  const INT_PTR r = DialogBoxIndirectParamA(header->hInstance, &t, owner, SheetProc, reinterpret_cast<LPARAM>(&sheet));
  Sheets().erase(sheet.hwnd);
  return r;
}
