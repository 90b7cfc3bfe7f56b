// Dialogs: creation from templates, the default dialog procedure, the modal
// loop under the script driver, keyboard navigation, dialog items.
#include "platform/user/dialog.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/user/internal.h"
#include "platform/user/menu.h"
#include "platform/user/msgbox.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"

using namespace userimpl;

namespace {

struct DialogState {
  int baseX = 6;
  int baseY = 12;
  bool modal = false;
  bool ended = false;
  bool enablesOwner = false;  // the modal loop disabled the owner and gives it back
  INT_PTR result = 0;
  WORD defId = 0;  // 0: look for a BS_DEFPUSHBUTTON
  HWND savedFocus = nullptr;
  std::string templateName;
  std::string fontName;
  WORD pointSize = 0;
  HFONT font = nullptr;
};

std::map<uintptr_t, DialogState>& Dialogs() {
  static auto* m = new std::map<uintptr_t, DialogState>;
  return *m;
}

DialogState* State(HWND h) {
  auto it = Dialogs().find(reinterpret_cast<uintptr_t>(h));
  return it == Dialogs().end() ? nullptr : &it->second;
}

int Scale(int v, int mul, int div) {
  long long p = static_cast<long long>(v) * mul;
  // Rounded to nearest, halves away from zero, as MulDiv does.
  return static_cast<int>(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
}

// The cell of the stand-in for the dialog font at a point size on a 96-dpi
// screen: a monospaced Japanese Gothic whose half-width character is half
// its height.
void FontCell(WORD pointSize, int& width, int& height) {
  height = Scale(pointSize ? pointSize : 9, 96, 72);
  width = (height + 1) / 2;
}

std::string NameOf(LPCSTR name) {
  if (!name) return "";
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return name;
}

bool IsPushButtonCode(LRESULT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

LRESULT Code(HWND ctl, const MSG* msg) {
  return SendMessageA(ctl, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

// The control's own state: a dialog that is not shown yet still has a first control.
bool CanFocus(HWND h) {
  DWORD s = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
  return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

WORD DefaultId(HWND dlg) {
  LRESULT r = SendMessageA(dlg, DM_GETDEFID, 0, 0);
  return HIWORD(r) == DC_HASDEFID ? LOWORD(r) : 0;
}

// The direct child of the dialog that holds a window (controls may nest).
bool HoldsControls(HWND h) { return (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

// The controls of a dialog in the order Tab walks them: a child that holds
// controls of its own (WS_EX_CONTROLPARENT: a property page, a DS_CONTROL
// dialog) gives its controls in its place while it is shown and enabled.
void TabOrder(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (HoldsControls(c) && CanFocus(c))
      TabOrder(c, out);
    else
      out.push_back(c);
  }
}

// The control of the dialog's order that is or holds h (the combo box of
// its edit field, say); null when h is not in the dialog.
HWND DialogControl(HWND dlg, HWND h) {
  while (h && h != dlg) {
    Window* w = Find(h);
    if (!w || !(w->style & WS_CHILD)) return nullptr;
    HWND up = w->parent;
    if (up == dlg || (up && HoldsControls(up) && IsChild(dlg, up))) return h;
    h = up;
  }
  return nullptr;
}

void SetDialogFocus(HWND dlg, HWND ctl) {
  if (!ctl) return;
  // Moving into an edit selects its text, as Win32 does on keyboard navigation.
  if (Code(ctl, nullptr) & DLGC_HASSETSEL) SendMessageA(ctl, EM_SETSEL, 0, -1);
  SetFocus(ctl);
  (void)dlg;
}

// A typed access key: a button whose label has it is pressed (a check box
// or radio button is clicked and takes the focus); a label's or a group
// box's key moves the focus to the control after it. False when no
// control of the dialog has that key.
bool UseAccessKey(HWND dlg, WPARAM ch) {
  if (ch >= 'a' && ch <= 'z') ch = ch - 'a' + 'A';
  if (ch <= ' ' || ch > 0x7E) return false;
  std::vector<HWND> controls;
  TabOrder(dlg, controls);
  for (HWND c : controls) {
    if (!CanFocus(c) && !(GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE)) continue;
    char text[256] = "";
    GetWindowTextA(c, text, sizeof text);
    if (userimpl::AccessKey(text) != static_cast<int>(ch)) continue;
    const LRESULT code = Code(c, nullptr);
    if ((code & DLGC_BUTTON) || IsPushButtonCode(code) || (code & DLGC_RADIOBUTTON)) {
      const DWORD type = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE)) & BS_TYPEMASK;
      if (type == BS_GROUPBOX) {
        if (HWND next = GetNextDlgTabItem(dlg, c, FALSE)) SetDialogFocus(dlg, next);
        return true;
      }
      if (!CanFocus(c)) return true;
      if (IsPushButtonCode(code)) {
        script::PressButton(GetParent(c), GetDlgCtrlID(c));
      } else {
        SetDialogFocus(dlg, c);
        SendMessageA(c, BM_CLICK, 0, 0);
      }
      return true;
    }
    if (code & DLGC_STATIC) {
      if (HWND next = GetNextDlgTabItem(dlg, c, FALSE)) SetDialogFocus(dlg, next);
      return true;
    }
  }
  return false;
}

}  // namespace

LONG GetDialogBaseUnits() {
  int w, h;
  FontCell(9, w, h);
  return MAKELONG(w, h);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  DialogState* d = State(dialog);
  if (!d || !rect) return FALSE;
  rect->left = Scale(rect->left, d->baseX, 4);
  rect->right = Scale(rect->right, d->baseX, 4);
  rect->top = Scale(rect->top, d->baseY, 8);
  rect->bottom = Scale(rect->bottom, d->baseY, 8);
  return TRUE;
}

// ---- Creation ------------------------------------------------------------

static HWND CreateFromTemplate(HINSTANCE instance, const res::DialogTemplate& t, const std::string& name, HWND owner,
                               DLGPROC proc, LPARAM param, bool modal) {
  EnsureSystemClasses();
  int bx, by;
  if (t.style & DS_SETFONT) {
    FontCell(t.pointSize, bx, by);
  } else {
    LONG u = GetDialogBaseUnits();
    bx = LOWORD(u);
    by = HIWORD(u);
  }
  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  bool visible = (style & WS_VISIBLE) != 0;
  style &= ~WS_VISIBLE;

  HMENU menu = nullptr;
  if (!t.menu.empty() && !(style & WS_CHILD)) {
    const char* mname = t.menu.c_str();
    if (t.menu[0] == '#') mname = MAKEINTRESOURCEA(std::atoi(t.menu.c_str() + 1));
    menu = LoadMenuA(instance, mname);
  }

  RECT r{0, 0, Scale(t.cx, bx, 4), Scale(t.cy, by, 8)};
  AdjustWindowRectEx(&r, style, menu != nullptr, exStyle);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = Scale(t.x, bx, 4), y = Scale(t.y, by, 8);
  HWND parentForPos = (style & WS_CHILD) ? owner : nullptr;
  if (style & (DS_CENTER | DS_CENTERMOUSE)) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (style & WS_CHILD)
      GetClientRect(owner, &area);
    else if (owner && IsWindowVisible(owner) && !IsIconic(owner))
      GetWindowRect(owner, &area);
    x = area.left + (area.right - area.left - w) / 2;
    y = area.top + (area.bottom - area.top - h) / 2;
  } else if (!(style & WS_CHILD) && !(style & DS_ABSALIGN) && owner) {
    // Positions are relative to the owner's client area.
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    x += o.x;
    y += o.y;
  }
  (void)parentForPos;
  if (!(style & WS_CHILD)) {
    // Keep the dialog on the screen.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (x + w > sw) x = sw - w;
    if (y + h > sh) y = sh - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
  }

  const char* cls = t.className.empty() ? "#32770" : t.className.c_str();
  // The dialog procedure is in place before the first message arrives.
  HWND dlg =
      userimpl::CreateDialogWindow(exStyle, cls, t.caption.c_str(), style, x, y, w, h, owner, menu, instance, proc);
  if (!dlg) {
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  DialogState& d = Dialogs()[reinterpret_cast<uintptr_t>(dlg)];
  d.baseX = bx;
  d.baseY = by;
  d.modal = modal;
  d.templateName = name;
  d.fontName = t.fontName;
  d.pointSize = t.pointSize;
  d.font = userimpl::DialogFont(t.fontName, t.pointSize, (t.style & DS_SETFONT) != 0);
  if (d.font) SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(d.font), FALSE);
  if (!IsWindow(dlg)) return nullptr;

  for (const res::DialogControl& c : t.controls) {
    DWORD cs = c.style | WS_CHILD;
    HWND ctl = CreateWindowExA(c.exStyle | WS_EX_NOPARENTNOTIFY, c.className.c_str(), c.text.c_str(), cs,
                               Scale(c.x, bx, 4), Scale(c.y, by, 8), Scale(c.cx, bx, 4), Scale(c.cy, by, 8), dlg,
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(c.id)), instance, nullptr);
    if (!ctl) {
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    if (d.font) SendMessageA(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(State(dlg)->font), FALSE);
    if (!IsWindow(dlg)) return nullptr;
  }

  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  LRESULT r2 = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;
  if (r2 && first && IsWindow(first)) SetDialogFocus(dlg, first);
  if (visible && IsWindow(dlg) && !(State(dlg) && State(dlg)->ended)) ShowWindow(dlg, SW_SHOWNORMAL);
  return IsWindow(dlg) ? dlg : nullptr;
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const res::DialogTemplate* tmpl, HWND owner, DLGPROC proc,
                                LPARAM param) {
  if (!tmpl) return nullptr;
  return CreateFromTemplate(instance, *tmpl, "", owner, proc, param, false);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  res::DialogTemplate t;
  if (!res::FindDialog(instance, templateName, t)) return nullptr;
  return CreateFromTemplate(instance, t, NameOf(templateName), owner, proc, param, false);
}

// ---- The modal loop ------------------------------------------------------

static bool Ended(HWND dlg) {
  DialogState* d = State(dlg);
  return !d || d->ended || !IsWindow(dlg);
}

// Runs everything queued; false when a WM_QUIT came (it is put back for the outer loop).
static bool Pump(HWND dlg, bool& quit) {
  MSG m;
  int guard = 0;
  while (!Ended(dlg) && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      quit = true;
      PostQuitMessage(static_cast<int>(m.wParam));
      return false;
    }
    if (!CallMsgFilterA(&m, MSGF_DIALOGBOX) && !IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    // A window that keeps posting to itself cannot hold the dialog open.
    if (++guard > 100000) break;
  }
  return true;
}

// The modal dialogs running, innermost last.
static std::vector<HWND>& Running() {
  static auto* v = new std::vector<HWND>;
  return *v;
}

// A modal dialog opened while another runs belongs to the innermost one
// that still runs, whatever owner its caller named: given no owner, or one
// that the running dialog has disabled (the main window), it would leave
// the running dialog taking clicks while it waits for an answer.
static HWND ModalOwner(HWND owner) {
  if (owner && IsWindowEnabled(owner)) return owner;
  for (auto it = Running().rbegin(); it != Running().rend(); ++it)
    if (IsWindow(*it) && !Ended(*it) && IsWindowEnabled(*it)) return *it;
  return owner;
}

static INT_PTR RunModal(HWND dlg, HWND owner) {
  Running().push_back(dlg);
  struct Pop {
    HWND d;
    ~Pop() {
      auto& r = Running();
      for (auto it = r.end(); it != r.begin();)
        if (*--it == d) {
          r.erase(it);
          break;
        }
    }
  } pop{dlg};
  bool ownerWasEnabled = false;
  if (owner && IsWindow(owner) && IsWindowEnabled(owner)) {
    ownerWasEnabled = true;
    EnableWindow(owner, FALSE);
  }
  if (DialogState* st = State(dlg)) st->enablesOwner = ownerWasEnabled;
  if (!Ended(dlg) && !IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
  script::Shown shown;
  shown.kind = "dialog";
  DialogState* d = State(dlg);
  shown.caption = d ? d->templateName : "";
  char caption[256];
  GetWindowTextA(dlg, caption, sizeof caption);
  shown.text = caption;
  bool quit = false;
  bool own = userimpl::NoDialogScripts();
  userimpl::NoDialogScripts() = false;
  Pump(dlg, quit);
  if (!Ended(dlg) && !quit && !own) {
    shown.scripted = script::RunDialog(shown.caption, shown.text, dlg);
    Pump(dlg, quit);
  }
  if (!Ended(dlg) && !quit && !shown.scripted && present::Visible()) {
    // Nobody scripted it and a person sees it: it waits for them.
    while (!Ended(dlg) && !quit) {
      if (!Pump(dlg, quit) || Ended(dlg)) break;
      if (script::RunIdle()) continue;
      if (!present::WaitForInput()) break;
    }
  }
  // Whatever is still open answers its default button, then Cancel, then is ended.
  if (!Ended(dlg)) {
    WORD def = DefaultId(dlg);
    script::PressButton(dlg, def ? def : IDCANCEL);
    Pump(dlg, quit);
  }
  if (!Ended(dlg)) {
    script::PressButton(dlg, IDCANCEL);
    Pump(dlg, quit);
  }
  if (!Ended(dlg)) EndDialog(dlg, IDCANCEL);
  d = State(dlg);
  INT_PTR result = d ? d->result : IDCANCEL;
  shown.answer = static_cast<int>(result);
  // The platform's own windows (a message box drawn for a person) are recorded as what they stand for.
  if (!own) script::Record(shown);
  if (!own && script::Echo())
    std::fprintf(stderr, "[dialog %s] %s -> %d\n", enc::Cp932ToUtf8(shown.caption).c_str(),
                 winpath::ForTerminal(shown.text).c_str(), shown.answer);
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) {
    if (owner && IsWindow(owner) && GetActiveWindow() == dlg) SetActiveWindow(owner);
    DestroyWindow(dlg);
  }
  return result;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const res::DialogTemplate* tmpl, HWND owner, DLGPROC proc,
                                LPARAM param) {
  if (!tmpl) return -1;
  res::DialogTemplate t = *tmpl;
  t.style |= WS_VISIBLE;
  owner = ModalOwner(owner);
  HWND dlg = CreateFromTemplate(instance, t, "", owner, proc, param, true);
  if (!dlg) return -1;
  return RunModal(dlg, owner);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  res::DialogTemplate t;
  if (!res::FindDialog(instance, templateName, t)) return -1;
  // The owner of a modal dialog is a top-level window.
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  owner = ModalOwner(owner);
  HWND dlg = CreateFromTemplate(instance, t, NameOf(templateName), owner, proc, param, true);
  if (!dlg) return -1;
  return RunModal(dlg, owner);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* d = State(dialog);
  if (!d || !IsWindow(dialog)) return FALSE;
  d->ended = true;
  d->result = result;
  // The owner comes back before the dialog goes, so the activation returns
  // to it; an owner that was disabled already (by a modal dialog under this
  // one) stays so, and the activation goes to the window above it.
  if (d->modal && d->enablesOwner) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner && IsWindow(owner) && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
  }
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// ---- The default dialog procedure ----------------------------------------

namespace userimpl {

bool& NoDialogScripts() {
  static bool on = false;
  return on;
}

void ForgetDialog(HWND hwnd) { Dialogs().erase(reinterpret_cast<uintptr_t>(hwnd)); }

// The access key of a label: the character after a single '&', or after
// the 0x1E mark of the system's templates; 0 when it has none.
int AccessKey(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c == '&' || c == 0x1E) && i + 1 < text.size()) {
      const unsigned char k = static_cast<unsigned char>(text[i + 1]);
      if (c == '&' && k == '&') {
        i += 2;
        continue;
      }
      return sjis::IsLead(k) ? 0 : (k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k);
    }
    i += sjis::IsLead(c) && i + 1 < text.size() ? 2 : 1;
  }
  return 0;
}

}  // namespace userimpl

static LRESULT DefDlgDefault(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  DialogState* d = State(dlg);
  switch (msg) {
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID: {
      if (d && d->defId) return MAKELONG(d->defId, DC_HASDEFID);
      for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (Code(c, nullptr) & DLGC_DEFPUSHBUTTON) return MAKELONG(GetDlgCtrlID(c), DC_HASDEFID);
      return 0;
    }
    case DM_SETDEFID: {
      if (!d) return FALSE;
      WORD old = DefaultId(dlg);
      if (HWND o = GetDlgItem(dlg, old))
        if (Code(o, nullptr) & DLGC_DEFPUSHBUTTON) SendMessageA(o, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      d = State(dlg);
      if (!d) return FALSE;
      d->defId = static_cast<WORD>(wp);
      if (HWND n = GetDlgItem(dlg, static_cast<int>(wp)))
        if (Code(n, nullptr) & DLGC_UNDEFPUSHBUTTON) SendMessageA(n, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      HWND target;
      if (LOWORD(lp))
        target = reinterpret_cast<HWND>(wp);
      else
        target = GetNextDlgTabItem(dlg, DialogControl(dlg, GetFocus()), wp != 0);
      if (target && IsWindow(target)) SetDialogFocus(dlg, target);
      return 0;
    }
    case WM_SETFOCUS: {
      HWND to = d && d->savedFocus && IsWindow(d->savedFocus) && IsChild(dlg, d->savedFocus)
                    ? d->savedFocus
                    : GetNextDlgTabItem(dlg, nullptr, FALSE);
      if (to) SetFocus(to);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        if (d) {
          HWND f = GetFocus();
          if (f && IsChild(dlg, f)) d->savedFocus = f;
        }
        return 0;
      }
      if (d && d->savedFocus && IsWindow(d->savedFocus) && IsChild(dlg, d->savedFocus)) {
        SetFocus(d->savedFocus);
        return 0;
      }
      return DefWindowProcA(dlg, msg, wp, lp);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d ? d->font : nullptr);
    case WM_SETFONT:
      if (d) d->font = reinterpret_cast<HFONT>(wp);
      return DefWindowProcA(dlg, msg, wp, lp);
    case WM_NCDESTROY: {
      LRESULT r = DefWindowProcA(dlg, msg, wp, lp);
      userimpl::ForgetDialog(dlg);
      return r;
    }
  }
  return DefWindowProcA(dlg, msg, wp, lp);
}

LRESULT DefDlgProcA(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = Find(dlg);
  if (!w) return 0;
  DLGPROC proc = w->dlgProc;
  if (proc) {
    w->msgResult = 0;
    INT_PTR r = proc(dlg, msg, wp, lp);
    if (r) {
      switch (msg) {
        // These return the procedure's own value.
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG: return r;
      }
      w = Find(dlg);
      return w ? w->msgResult : 0;
    }
    if (!Find(dlg)) return 0;
    // FALSE from WM_INITDIALOG: the procedure has placed the focus itself.
    if (msg == WM_INITDIALOG) return FALSE;
  }
  if (msg == WM_INITDIALOG) return TRUE;  // no procedure: the first control takes the focus
  return DefDlgDefault(dlg, msg, wp, lp);
}

// ---- Navigation ----------------------------------------------------------

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> list;
  TabOrder(dlg, list);
  if (list.empty()) return nullptr;
  size_t n = list.size();
  size_t start = n;
  for (size_t i = 0; i < n; ++i)
    if (list[i] == ctl) start = i;
  for (size_t k = 1; k <= n; ++k) {
    size_t i;
    if (start == n)
      i = previous ? n - k : k - 1;
    else
      i = previous ? (start + n - k) % n : (start + k) % n;
    HWND c = list[i];
    if (!(GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) || !CanFocus(c)) continue;
    // Into a radio group, Tab goes to its checked button.
    if (Code(c, nullptr) & DLGC_RADIOBUTTON)
      for (HWND r = c; r;) {
        if ((Code(r, nullptr) & DLGC_RADIOBUTTON) && CanFocus(r) && SendMessageA(r, BM_GETCHECK, 0, 0) == BST_CHECKED)
          return r;
        r = GetWindow(r, GW_HWNDNEXT);
        if (r && (GetWindowLongA(r, GWL_STYLE) & WS_GROUP)) break;
      }
    return c;
  }
  return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> list;
  // A group lies among its control's siblings, inside a page as well.
  HWND owner = ctl && IsChild(dlg, ctl) && GetParent(ctl) != dlg ? GetParent(ctl) : dlg;
  for (HWND c = GetWindow(owner, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) list.push_back(c);
  if (list.empty()) return nullptr;
  size_t n = list.size(), at = 0;
  bool found = false;
  for (size_t i = 0; i < n; ++i)
    if (list[i] == ctl) {
      at = i;
      found = true;
    }
  if (!found) return list.front();
  // The group: from the nearest WS_GROUP control at or before ctl up to the next WS_GROUP.
  size_t first = at;
  while (first > 0 && !(GetWindowLongA(list[first], GWL_STYLE) & WS_GROUP)) --first;
  size_t last = at;
  while (last + 1 < n && !(GetWindowLongA(list[last + 1], GWL_STYLE) & WS_GROUP)) ++last;
  size_t count = last - first + 1;
  for (size_t k = 1; k <= count; ++k) {
    size_t i = previous ? first + (at - first + count - k) % count : first + (at - first + k) % count;
    if (CanFocus(list[i])) return list[i];
  }
  return ctl;
}

BOOL IsDialogMessageA(HWND dlg, LPMSG msg) {
  if (!msg || !IsWindow(dlg)) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  HWND target = msg->hwnd;
  switch (msg->message) {
    case WM_KEYDOWN: {
      LRESULT code = Code(target, msg);
      if (code & DLGC_WANTALLKEYS) break;
      HWND focus = DialogControl(dlg, GetFocus());
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          SendMessageA(dlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          bool prev = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dlg, focus, prev);
          if (next && next != focus) {
            SetDialogFocus(dlg, next);
            // Moving onto a radio button selects it: an automatic one is
            // clicked, a plain one tells its parent it was clicked (as it does
            // when it takes the focus from a key), which checks it.
            if (Code(next, nullptr) & DLGC_RADIOBUTTON) {
              const DWORD type = static_cast<DWORD>(GetWindowLongA(next, GWL_STYLE)) & BS_TYPEMASK;
              if (type == BS_AUTORADIOBUTTON)
                SendMessageA(next, BM_CLICK, 0, 0);
              else if (type == BS_RADIOBUTTON && SendMessageA(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
                SendMessageA(GetParent(next), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(next), BN_CLICKED),
                             reinterpret_cast<LPARAM>(next));
            }
          }
          return TRUE;
        }
        case VK_RETURN: {
          // The focused push button (on a page, pressed in its page), else
          // the default one.
          if (focus && IsPushButtonCode(Code(focus, nullptr)) && IsWindowEnabled(focus)) {
            script::PressButton(GetParent(focus), GetDlgCtrlID(focus));
            return TRUE;
          }
          script::PressButton(dlg, DefaultId(dlg) ? DefaultId(dlg) : IDOK);
          return TRUE;
        }
        case VK_ESCAPE: {
          // Escape cancels. A modal dialog whose Cancel button has an id of
          // its own (the class library's dialogs route command 2 to no
          // control) is cancelled as its close box does it, so that the
          // dialog's own close handling decides.
          DialogState* d = State(dlg);
          if (!GetDlgItem(dlg, IDCANCEL) && d && d->modal && (GetWindowLongA(dlg, GWL_STYLE) & WS_SYSMENU))
            SendMessageA(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
          else
            script::PressButton(dlg, IDCANCEL);
          return TRUE;
        }
      }
      break;
    }
    case WM_CHAR:
      // Enter and Escape were handled as keys; their characters do not reach plain controls.
      if ((msg->wParam == '\r' || msg->wParam == 0x1B || msg->wParam == '\t') &&
          !(Code(target, msg) & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)))
        return TRUE;
      // A character that the control under the focus does not take is an
      // access key ("いいえ(&N)" answers N).
      if (!(Code(target, msg) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) &&
          UseAccessKey(dlg, msg->wParam))
        return TRUE;
      break;
    case WM_SYSCHAR:
      if (UseAccessKey(dlg, msg->wParam)) return TRUE;
      break;
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

// ---- Dialog items ----------------------------------------------------------

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, msg, wp, lp) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(GetWindowTextA(c, buffer, size)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char buf[16];
  if (isSigned)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else
    std::snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemTextA(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  char buf[64];
  int n = GetWindowTextA(c, buf, sizeof buf);
  if (n <= 0 || n >= static_cast<int>(sizeof buf) - 1) return 0;
  const char* p = buf;
  while (*p == ' ') ++p;
  bool neg = false;
  if (*p == '-' && isSigned) {
    neg = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + static_cast<unsigned>(*p - '0');
    if (v > 0xFFFFFFFFull) return 0;
    ++p;
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  if (isSigned) {
    if (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    if (translated) *translated = TRUE;
    return neg ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
  }
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) return FALSE;
  for (int id = first; id <= last; ++id)
    if (HWND c = GetDlgItem(dialog, id)) SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

namespace script {

BOOL PressButton(HWND dialog, int id) {
  if (!IsWindow(dialog)) return FALSE;
  HWND c = GetDlgItem(dialog, id);
  if (c) {
    if (!IsWindowEnabled(c)) return FALSE;
    // The button's own click: it changes its check and notifies the dialog.
    if (Code(c, nullptr) & DLGC_BUTTON) {
      SendMessageA(c, BM_CLICK, 0, 0);
      return TRUE;
    }
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(c));
  return TRUE;
}

}  // namespace script
