// The built-in window classes that dialogs are made of: the dialog class,
// buttons (push, check, radio, group), statics and single-line edits, with
// the state, keyboard and mouse behaviour that dialog navigation and scripts
// rely on. The other standard classes are registered so that templates which
// name them can be created; they keep text, style and id only.
#include <algorithm>
#include <map>

#include "platform/base/sjis.h"
#include "platform/user/dialog.h"
#include "platform/user/progress.h"
#include "platform/user/internal.h"
#include "platform/user/ctlcommon.h"

using namespace userimpl;

namespace {

void Notify(HWND ctl, WORD code) {
  HWND parent = GetParent(ctl);
  if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ctl), code), reinterpret_cast<LPARAM>(ctl));
}

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }

// ---- Buttons ---------------------------------------------------------------

struct ButtonState {
  UINT state = 0;  // BST_ bits
  HANDLE image = nullptr;
  bool tracking = false;
};

std::map<uintptr_t, ButtonState>& Buttons() {
  static auto* m = new std::map<uintptr_t, ButtonState>;
  return *m;
}

ButtonState& Button(HWND h) { return Buttons()[reinterpret_cast<uintptr_t>(h)]; }

UINT TypeOf(HWND h) { return Style(h) & BS_TYPEMASK; }

bool IsRadio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsCheck(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }

void SetCheck(HWND h, UINT check) {
  UINT t = TypeOf(h);
  if (!IsRadio(t) && !IsCheck(t)) return;
  if (check > BST_INDETERMINATE) check = BST_CHECKED;
  if (check == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) check = BST_CHECKED;
  ButtonState& b = Button(h);
  if ((b.state & 3) == check) return;
  b.state = (b.state & ~3u) | check;
  InvalidateRect(h, nullptr, FALSE);
}

void Click(HWND h) {
  UINT t = TypeOf(h);
  ButtonState& b = Button(h);
  if (t == BS_AUTOCHECKBOX) {
    SetCheck(h, (b.state & 3) ? BST_UNCHECKED : BST_CHECKED);
  } else if (t == BS_AUTO3STATE) {
    SetCheck(h, ((b.state & 3) + 1) % 3);
  } else if (t == BS_AUTORADIOBUTTON) {
    // Checking one automatic radio button clears the others of its group
    // (from the nearest WS_GROUP control at or before it to the next one).
    HWND first = h;
    while (!(Style(first) & WS_GROUP)) {
      HWND p = GetWindow(first, GW_HWNDPREV);
      if (!p) break;
      first = p;
    }
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (c != first && (Style(c) & WS_GROUP)) break;
      if (c != h && TypeOf(c) == BS_AUTORADIOBUTTON) SetCheck(c, BST_UNCHECKED);
    }
    SetCheck(h, BST_CHECKED);
  }
  Notify(h, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETDLGCODE: {
      UINT t = TypeOf(h);
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW || t == BS_USERBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case BM_GETCHECK: return Button(h).state & 3;
    case BM_SETCHECK: SetCheck(h, static_cast<UINT>(wp)); return 0;
    case BM_GETSTATE: return Button(h).state;
    case BM_SETSTATE: {
      ButtonState& b = Button(h);
      UINT before = b.state;
      b.state = wp ? (b.state | BST_PUSHED) : (b.state & ~static_cast<UINT>(BST_PUSHED));
      if (before != b.state) InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case BM_SETSTYLE: {
      DWORD s = (Style(h) & ~BS_TYPEMASK) | (static_cast<DWORD>(wp) & BS_TYPEMASK);
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(s));
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(h)) return 0;
      Click(h);
      return 0;
    case BM_SETIMAGE: {
      ButtonState& b = Button(h);
      HANDLE old = b.image;
      b.image = reinterpret_cast<HANDLE>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(Button(h).image);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (TypeOf(h) == BS_GROUPBOX) return 0;
      SetFocus(h);
      SetCapture(h);
      Button(h).tracking = true;
      SendMessageA(h, BM_SETSTATE, TRUE, 0);
      if (msg == WM_LBUTTONDBLCLK && (IsRadio(TypeOf(h)) || (Style(h) & BS_NOTIFY))) Notify(h, BN_DOUBLECLICKED);
      return 0;
    case WM_LBUTTONUP: {
      ButtonState& b = Button(h);
      if (!b.tracking) return 0;
      b.tracking = false;
      bool pushed = (b.state & BST_PUSHED) != 0;
      SendMessageA(h, BM_SETSTATE, FALSE, 0);
      if (GetCapture() == h) ReleaseCapture();
      RECT c;
      GetClientRect(h, &c);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (pushed && PtInRect(&c, p)) Click(h);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (Button(h).tracking) {
        RECT c;
        GetClientRect(h, &c);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        SendMessageA(h, BM_SETSTATE, PtInRect(&c, p), 0);
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (Button(h).tracking) {
        Button(h).tracking = false;
        SendMessageA(h, BM_SETSTATE, FALSE, 0);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE) SendMessageA(h, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_KEYUP:
      if (wp == VK_SPACE && (Button(h).state & BST_PUSHED)) {
        SendMessageA(h, BM_SETSTATE, FALSE, 0);
        Click(h);
      }
      return 0;
    case WM_SETFOCUS:
      Button(h).state |= BST_FOCUS;
      if (Style(h) & BS_NOTIFY) Notify(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Button(h).state &= ~static_cast<UINT>(BST_FOCUS);
      if (Button(h).state & BST_PUSHED) SendMessageA(h, BM_SETSTATE, FALSE, 0);
      if (Style(h) & BS_NOTIFY) Notify(h, BN_KILLFOCUS);
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_NCDESTROY: Buttons().erase(reinterpret_cast<uintptr_t>(h)); break;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// ---- Statics ---------------------------------------------------------------

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return (Style(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case STM_SETICON:
    case STM_SETIMAGE: {
      HANDLE old = GetPropA(h, "TekStaticImage");
      SetPropA(h, "TekStaticImage", reinterpret_cast<HANDLE>(msg == STM_SETICON ? static_cast<LPARAM>(wp) : lp));
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(GetPropA(h, "TekStaticImage"));
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// ---- Single-line edits ------------------------------------------------------

struct EditState {
  size_t selStart = 0, selEnd = 0;
  size_t limit = 30000;
  unsigned char lead = 0;  // first byte of a double-byte character typed as two WM_CHARs
};

std::map<uintptr_t, EditState>& Edits() {
  static auto* m = new std::map<uintptr_t, EditState>;
  return *m;
}

EditState& Edit(HWND h) { return Edits()[reinterpret_cast<uintptr_t>(h)]; }

std::string TextOf(HWND h) {
  int n = GetWindowTextLengthA(h);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = static_cast<int>(DefWindowProcA(h, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(&s[0])));
  s.resize(static_cast<size_t>(got));
  return s;
}

// Positions never fall inside a double-byte character.
size_t Snap(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  size_t i = 0;
  while (i < pos) {
    size_t l = sjis::CharLen(s.c_str() + i);
    if (l == 0 || i + l > pos) break;
    i += l;
  }
  return i;
}

size_t PrevChar(const std::string& s, size_t pos) {
  size_t i = 0, prev = 0;
  while (i < pos) {
    prev = i;
    size_t l = sjis::CharLen(s.c_str() + i);
    if (l == 0) break;
    i += l;
  }
  return prev;
}

void Replace(HWND h, const std::string& with, bool notify) {
  EditState& e = Edit(h);
  std::string s = TextOf(h);
  size_t a = std::min(e.selStart, e.selEnd), b = std::max(e.selStart, e.selEnd);
  a = Snap(s, a);
  b = Snap(s, b);
  std::string add = with;
  size_t room = e.limit > s.size() - (b - a) ? e.limit - (s.size() - (b - a)) : 0;
  bool cut = add.size() > room;
  if (cut) add.resize(sjis::CutLength(add.c_str(), room));
  s.replace(a, b - a, add);
  DefWindowProcA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
  EditState& e2 = Edit(h);
  e2.selStart = e2.selEnd = a + add.size();
  InvalidateRect(h, nullptr, TRUE);
  if (notify) {
    Notify(h, EN_UPDATE);
    Notify(h, EN_CHANGE);
  }
  if (cut) Notify(h, EN_MAXTEXT);
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Style(h) & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
      if (IsComboEdit(h) && ComboDropped(GetParent(h))) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      EditState& e = Edit(h);
      e.selStart = e.selEnd = 0;
      InvalidateRect(h, nullptr, TRUE);
      if (!(Style(h) & ES_MULTILINE)) Notify(h, EN_CHANGE);
      return r;
    }
    case WM_CHAR: {
      if (Style(h) & ES_READONLY) return 0;
      EditState& e = Edit(h);
      unsigned char c = static_cast<unsigned char>(wp);
      if (e.lead) {
        char two[3] = {static_cast<char>(e.lead), static_cast<char>(c), 0};
        e.lead = 0;
        Replace(h, two, true);
        return 0;
      }
      if (sjis::IsLead(c)) {
        e.lead = c;
        return 0;
      }
      if (c == '\b') {
        std::string s = TextOf(h);
        if (e.selStart == e.selEnd) {
          if (e.selStart == 0) return 0;
          e.selStart = PrevChar(s, Snap(s, e.selStart));
        }
        Replace(h, "", true);
        return 0;
      }
      if (c < 0x20 && c != '\t') return 0;
      if ((Style(h) & ES_NUMBER) && (c < '0' || c > '9')) return 0;
      if ((Style(h) & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
      if ((Style(h) & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
      Replace(h, std::string(1, static_cast<char>(c)), true);
      return 0;
    }
    case WM_SYSKEYDOWN:
      if (IsComboEdit(h) && (wp == VK_DOWN || wp == VK_UP)) return SendMessageA(GetParent(h), msg, wp, lp);
      break;
    case WM_KEYDOWN: {
      if (IsComboEdit(h)) {
        HWND combo = GetParent(h);
        bool dropped = ComboDropped(combo);
        if (wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT || wp == VK_F4 ||
            (dropped && (wp == VK_RETURN || wp == VK_ESCAPE)))
          return SendMessageA(combo, WM_KEYDOWN, wp, lp);
      }
      EditState& e = Edit(h);
      std::string s = TextOf(h);
      size_t caret = Snap(s, e.selEnd);
      bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      switch (wp) {
        case VK_LEFT: caret = PrevChar(s, caret); break;
        case VK_RIGHT: caret = caret < s.size() ? caret + sjis::CharLen(s.c_str() + caret) : caret; break;
        case VK_HOME: caret = 0; break;
        case VK_END: caret = s.size(); break;
        case VK_DELETE:
          if (Style(h) & ES_READONLY) return 0;
          if (e.selStart == e.selEnd && caret < s.size()) e.selEnd = caret + sjis::CharLen(s.c_str() + caret);
          Replace(h, "", true);
          return 0;
        default: return 0;
      }
      e.selEnd = caret;
      if (!shift) e.selStart = caret;
      return 0;
    }
    case EM_GETSEL: {
      EditState& e = Edit(h);
      DWORD a = static_cast<DWORD>(std::min(e.selStart, e.selEnd)), b = static_cast<DWORD>(std::max(e.selStart, e.selEnd));
      if (wp) *reinterpret_cast<DWORD*>(wp) = a;
      if (lp) *reinterpret_cast<DWORD*>(lp) = b;
      return MAKELONG(a, b);
    }
    case EM_SETSEL: {
      EditState& e = Edit(h);
      std::string s = TextOf(h);
      long long a = static_cast<int>(wp), b = static_cast<int>(lp);
      if (a < 0) {
        // -1 start: no selection, the caret stays.
        e.selStart = e.selEnd;
        return 0;
      }
      if (b < 0 || static_cast<size_t>(b) > s.size()) b = static_cast<long long>(s.size());
      if (static_cast<size_t>(a) > s.size()) a = static_cast<long long>(s.size());
      e.selStart = Snap(s, static_cast<size_t>(a));
      e.selEnd = Snap(s, static_cast<size_t>(b));
      return 0;
    }
    case EM_REPLACESEL: Replace(h, lp ? reinterpret_cast<const char*>(lp) : "", true); return 0;
    case EM_LIMITTEXT: Edit(h).limit = wp ? wp : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(Edit(h).limit);
    case EM_SETREADONLY: {
      DWORD s = Style(h);
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(wp ? (s | ES_READONLY) : (s & ~ES_READONLY)));
      return TRUE;
    }
    case WM_SETFOCUS:
      if (IsComboEdit(h)) ComboPartFocus(GetParent(h), true, reinterpret_cast<HWND>(wp));
      if (IsWindow(h)) Notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (IsComboEdit(h)) ComboPartFocus(GetParent(h), false, reinterpret_cast<HWND>(wp));
      if (IsWindow(h)) Notify(h, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: SetFocus(h); return 0;
    case WM_NCDESTROY: Edits().erase(reinterpret_cast<uintptr_t>(h)); break;
  }
  return DefWindowProcA(h, msg, wp, lp);
}


}  // namespace

namespace userimpl {

void RegisterControlClasses() {
  RegisterSystemClass("#32770", DefDlgProcA, DLGWINDOWEXTRA, CS_DBLCLKS | CS_SAVEBITS);
  RegisterSystemClass("button", ButtonProc, 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  RegisterSystemClass("static", StaticProc, 0, CS_DBLCLKS);
  RegisterSystemClass("edit", EditProc, 0, CS_DBLCLKS);
  RegisterSystemClass("msctls_progress32", ProgressProc, 0, CS_DBLCLKS);
  RegisterSystemClass("listbox", ListBoxProc, 0, CS_DBLCLKS);
  RegisterSystemClass("combobox", ComboBoxProc, 0, CS_DBLCLKS);
  RegisterSystemClass("ComboLBox", ComboListProc, 0, CS_DBLCLKS | CS_SAVEBITS);
  RegisterSystemClass("scrollbar", ScrollBarProc, 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  RegisterSystemClass(WC_TABCONTROLA, TabControlProc, 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace userimpl

// ---- Input as a person gives it -------------------------------------------------

namespace {

// Runs what the input queued, through the dialog manager of a dialog, as a
// message loop would.
void Pump() {
  MSG m;
  for (int guard = 0; guard < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    HWND root = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
    Window* rw = Find(root);
    if (rw && rw->isDialog) {
      if (CallMsgFilterA(&m, MSGF_DIALOGBOX)) continue;
      if (IsDialogMessageA(root, &m)) continue;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

WPARAM MouseKeys(bool left) {
  WPARAM k = left ? MK_LBUTTON : 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) k |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) & 0x8000) k |= MK_CONTROL;
  return k;
}

// One mouse message at a screen point, to the capture or the window under it.
BOOL Mouse(UINT msg, POINT screen) {
  SetCursorPos(screen.x, screen.y);
  HWND target = GetCapture();
  if (!target) {
    target = WindowFromPoint(screen);
    if (!target) return FALSE;
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
      LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
      if (hit == HTVSCROLL || hit == HTHSCROLL) {
        RECT wr;
        GetWindowRect(target, &wr);
        OwnBarMouseDown(target, hit == HTVSCROLL ? SB_VERT : SB_HORZ, POINT{screen.x - wr.left, screen.y - wr.top});
        Pump();
        return TRUE;
      }
    }
  }
  if (!IsWindowEnabled(target)) return FALSE;
  POINT c = screen;
  ScreenToClient(target, &c);
  bool down = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || (msg == WM_MOUSEMOVE && (GetKeyState(VK_LBUTTON) & 0x8000));
  PostMessageA(target, msg, MouseKeys(down), MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
  Pump();
  return TRUE;
}

BOOL MouseAt(HWND hwnd, UINT msg, int x, int y) {
  if (!IsWindow(hwnd)) return FALSE;
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return Mouse(msg, p);
}

void PostKey(UINT msg, int vk) {
  HWND to = GetFocus();
  if (!to) to = GetActiveWindow();
  if (to) PostMessageA(to, msg, static_cast<WPARAM>(vk), msg == WM_KEYUP ? static_cast<LPARAM>(0xC0000001u) : 1);
  Pump();
}

}  // namespace

namespace script {

BOOL MouseDown(HWND hwnd, int x, int y) { return MouseAt(hwnd, WM_LBUTTONDOWN, x, y); }
BOOL MouseMove(HWND hwnd, int x, int y) { return MouseAt(hwnd, WM_MOUSEMOVE, x, y); }
BOOL MouseUp(HWND hwnd, int x, int y) { return MouseAt(hwnd, WM_LBUTTONUP, x, y); }

BOOL Click(HWND hwnd, int x, int y) {
  if (!IsWindow(hwnd)) return FALSE;
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  if (!Mouse(WM_LBUTTONDOWN, p)) return FALSE;
  Mouse(WM_LBUTTONUP, p);
  return TRUE;
}

BOOL DoubleClick(HWND hwnd, int x, int y) {
  if (!IsWindow(hwnd)) return FALSE;
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  if (!Click(hwnd, x, y)) return FALSE;
  HWND target = GetCapture() ? GetCapture() : WindowFromPoint(p);
  bool dbl = target && (GetClassLongA(target, GCL_STYLE) & CS_DBLCLKS);
  Mouse(dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, p);
  Mouse(WM_LBUTTONUP, p);
  return TRUE;
}

BOOL Key(int vk, bool shift, bool control) {
  if (!GetFocus() && !GetActiveWindow()) return FALSE;
  if (shift) PostKey(WM_KEYDOWN, VK_SHIFT);
  if (control) PostKey(WM_KEYDOWN, VK_CONTROL);
  PostKey(WM_KEYDOWN, vk);
  PostKey(WM_KEYUP, vk);
  if (control) PostKey(WM_KEYUP, VK_CONTROL);
  if (shift) PostKey(WM_KEYUP, VK_SHIFT);
  return TRUE;
}

BOOL Type(const char* text) {
  HWND to = GetFocus();
  if (!to || !text) return FALSE;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    HWND now = GetFocus();
    if (!now) break;
    PostMessageA(now, WM_CHAR, *p, 1);
    Pump();
  }
  return TRUE;
}

}  // namespace script
