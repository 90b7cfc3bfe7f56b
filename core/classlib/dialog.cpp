#include "core/classlib/dialog.h"

#include "core/classlib/app.h"
#include "core/classlib/input.h"
#include "platform/kernel/resource.h"
#include "platform/user/dialog.h"
#include "platform/user/mdi.h"

int32_t ModalActive = 0;

namespace {

// Made on first use, dropped when the library is unloaded.
LIST* modeless = nullptr;
struct ModelessTeardown {
  ~ModelessTeardown() {
    delete modeless;
    modeless = nullptr;
  }
} modelessTeardown;

WNDPROC AsWndProc(DLGPROC p) { return reinterpret_cast<WNDPROC>(p); }
DLGPROC AsDlgProc(WNDPROC p) { return reinterpret_cast<DLGPROC>(p); }

#ifndef TCN_SELCHANGE
#define TCN_SELCHANGE (-551)
#endif
#ifndef TCM_GETCURSEL
#define TCM_GETCURSEL 0x130B
#endif

unsigned int CodeOf(unsigned int msg) { return CLIB_EventOf(msg); }

// Painting, placement, activation, owner drawing, keys and tool-button
// mouse input, which modal and modeless dialogs answer alike.
int SharedDialogMessage(C_WINDOW& w, HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
  auto event = [&](unsigned int m) { return w.EventProc(w.WinNo(), CodeOf(m), 0); };
  switch (msg) {
    case WM_KEYDOWN:
      Key.Down(int(wParam));
      event(msg);
      return 0;
    case WM_KEYUP:
      Key.Up(int(wParam));
      event(msg);
      return 0;
    case WM_CHAR:
      Key.Char(int(wParam));
      event(msg);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_SYSCOMMAND:
      w.ToolProc(hwnd, msg, wParam, lParam);
      event(msg);
      return 0;
    case WM_PAINT:
      if (event(msg)) w.ControlPaint();
      return 0;
    case WM_MOVE:
    case WM_SIZE:
      w.GetSize();
      event(msg);
      return 0;
    case WM_ACTIVATE:
      if (wParam == 1 || wParam == 2)
        event(WM_SETFOCUS);
      else
        event(WM_KILLFOCUS);
      return 0;
    case WM_DRAWITEM: w.ControlDrawItem(lParam); return 1;
    case WM_MEASUREITEM: w.ControlMeasureItem(lParam); return 1;
  }
  return 0;
}

}  // namespace

LIST* CLIB_ModelessList() {
  if (!modeless) modeless = new LIST(int(sizeof(HWND)));
  return modeless;
}

void CLIB_AddModeless(HWND dialog) {
  if (dialog) CLIB_ModelessList()->Add(&dialog);
}

void CLIB_RemoveModeless(HWND dialog) {
  if (dialog) CLIB_ModelessList()->Del(&dialog);
}

void CLIB_PumpMessages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (App.HClient() && TranslateMDISysAccel(App.HClient(), &m)) continue;
    bool taken = false;
    // Every open modeless dialog is asked, even after one took the message.
    LIST* list = CLIB_ModelessList();
    for (int i = 0; i < list->Count(); ++i) {
      HWND d = nullptr;
      if (void* p = list->Get(i)) d = *static_cast<HWND*>(p);
      if (d && IsWindow(d) && IsDialogMessageA(d, &m)) taken = true;
    }
    if (!taken) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
}

// ---- C_DIALOGBOX --------------------------------------------------------------

C_DIALOGBOX::C_DIALOGBOX(unsigned int number, DLGPROC proc, const char* templateName) {
  Init(CLIB_MODALDIALOG, number);
  m_class.ClassName(templateName);
  m_class.WndProc(AsWndProc(proc));
}

int C_DIALOGBOX::Run(HINSTANCE module, HWND owner) {
  if (!m_proc) m_proc = AsDlgProc(m_class.WndProc());
  INT_PTR r = -1;
  if (module && m_proc) r = DialogBoxParamA(module, TemplateName(), owner, m_proc, 0);
  m_hwnd = nullptr;
  ModalActive = 0;
  // A dialog that could not be made is a failure, not a run.
  return r == -1 ? 0 : 1;
}

int C_DIALOGBOX::Create() {
  if (m_hwnd) {
    Activate();
    return 1;
  }
  ModalActive = 1;
  m_parent = nullptr;
  return Run(App.Instance(RT_DIALOG, TemplateName()), App.Hwnd());
}

int C_DIALOGBOX::Create(C_WINDOW* parent) {
  if (m_hwnd) {
    Activate();
    return 1;
  }
  // A dialog opened from another modal dialog leaves the main window
  // disabled and the modal state set when it ends: the outer one still runs.
  const int32_t outerModal = ModalActive;
  ModalActive = 1;
  C_WINDOW* main = App.Window();
  m_parent = parent;
  m_proc = AsDlgProc(m_class.WndProc());
  const HWND owner = parent ? parent->Hwnd() : App.Hwnd();
  // The modal loop disables its owner and gives it the activation back when
  // the dialog ends; the main window is disabled here only when it is not
  // that owner (disabled beforehand, the loop would leave it without the
  // activation, and the keys would reach nothing until a click).
  const bool ownerIsMain = owner && main && main->Hwnd() && GetAncestor(owner, GA_ROOT) == main->Hwnd();
  const bool mainWasEnabled = !ownerIsMain && main && main->Hwnd() && IsWindowEnabled(main->Hwnd());
  if (mainWasEnabled) main->Enabled(0);
  // The template is searched for in the plug-ins too, like the other forms.
  int r = Run(App.Instance(RT_DIALOG, TemplateName()), owner);
  if (mainWasEnabled && main->Hwnd()) main->Enabled(1);
  ModalActive = outerModal;
  return r;
}

void C_DIALOGBOX::Close() {
  if (!m_hwnd) return;
  PostMessageA(m_hwnd, WM_CLOSE, 0, 0);
  ModalActive = 0;
}

int C_DIALOGBOX::DefWndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
  Mouse.DefSystemProc(hwnd, static_cast<unsigned short>(msg), static_cast<unsigned short>(wParam), LONG(lParam));
  Mail(wParam, lParam);
  auto event = [&](unsigned int m) { return EventProc(m_winNo, CodeOf(m), 0); };
  // What reaches the routine while the window is being made, before its
  // initialisation message attaches it, belongs to the window alone: its
  // handle is not the dialog's yet, and measuring it would lose the stored
  // place.
  if (msg != WM_INITDIALOG && hwnd != m_hwnd) return 0;
  switch (msg) {
    case WM_INITDIALOG: {
      m_crtFlag = 0;
      m_hwnd = hwnd;
      if (m_firstOpen) GetSize();
      ControlInit(hwnd);
      event(msg);
      int w = m_width, h = m_height;
      // GetSize measures one more than the extent; a fixed frame gets it back.
      if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_THICKFRAME)) {
        w -= 1;
        h -= 1;
      }
      Move(m_left, m_top, w, h);
      m_crtFlag = 1;
      ControlVisible(-1, 0);
      return 0;
    }
    case WM_CLOSE:
      if (event(msg) == 0) return 0;
      GetSize();
      ControlTerm();
      m_firstOpen = 0;
      EndDialog(hwnd, 1);
      m_crtFlag = 0;
      return 1;
    case WM_PAINT:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_DRAWITEM:
    case WM_MEASUREITEM: return SharedDialogMessage(*this, hwnd, msg, wParam, lParam);
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      if (nm && int(nm->code) == TCN_SELCHANGE) {
        LRESULT sel = SendMessageA(nm->hwndFrom, TCM_GETCURSEL, 0, 0);
        if (sel >= 0) {
          ::SetFocus(nm->hwndFrom);
          ControlVisible(int(wParam), int(sel));
        }
        unsigned int id = unsigned(nm->idFrom) & 0xFFFF;
        ControlProc(nm->hwndFrom, WM_COMMAND, id | (1u << 16), long(reinterpret_cast<intptr_t>(nm->hwndFrom)));
      }
      return 1;
    }
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL: ControlProc(hwnd, msg, wParam, lParam); return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_SYSCOMMAND: return SharedDialogMessage(*this, hwnd, msg, wParam, lParam);
    case CLIB_WM_REPLACE: Move(m_left, m_top, m_width, m_height); return 1;
    default: event(msg); return 0;
  }
}

// ---- C_DIALOG -------------------------------------------------------------------

C_DIALOG::C_DIALOG(unsigned int number, DLGPROC proc, const char* templateName) {
  Init(CLIB_MODELESSDIALOG, number);
  m_class.ClassName(templateName);
  m_class.Cursor(nullptr);
  m_hwnd = nullptr;
  m_class.WndProc(AsWndProc(proc));
}

int C_DIALOG::Create(C_WINDOW* parent) {
  m_lastCommand = 0;
  if (m_hwnd && IsWindow(m_hwnd)) {
    Activate();
    return 1;
  }
  m_parent = parent;
  HINSTANCE module = App.Instance(RT_DIALOG, TemplateName());
  if (!m_proc) m_proc = AsDlgProc(m_class.WndProc());
  if (!module || !m_proc) return 0;
  // The owner is the main window whatever the parent: the parent serves
  // Back and centring.
  HWND h = CreateDialogParamA(module, TemplateName(), App.Hwnd(), m_proc, 0);
  if (!h) return 0;
  ::ShowWindow(h, SW_SHOW);
  return 1;
}

void C_DIALOG::Close() {
  if (m_hwnd) SendMessageA(m_hwnd, WM_CLOSE, 0, 0);
}

void C_DIALOG::Back() {
  if (!m_hwnd) return;
  if (m_parent)
    m_parent->Activate();
  else if (App.Hwnd())
    SetActiveWindow(App.Hwnd());
}

int C_DIALOG::Abort() {
  if (!m_hwnd) return 0;
  CLIB_PumpMessages();
  return int(m_lastCommand);
}

int C_DIALOG::Common(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam, bool& handled) {
  auto event = [&](unsigned int m) { return EventProc(m_winNo, CodeOf(m), 0); };
  handled = true;
  switch (msg) {
    case WM_CLOSE:
      if (event(msg) == 0) return 0;
      GetSize();
      ControlTerm();
      m_hwnd = nullptr;
      CLIB_RemoveModeless(hwnd);
      DestroyWindow(hwnd);
      m_firstOpen = 0;
      m_crtFlag = 0;
      return 1;
    case WM_DESTROY: return 1;
    case WM_PAINT:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_DRAWITEM:
    case WM_MEASUREITEM: return SharedDialogMessage(*this, hwnd, msg, wParam, lParam);
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
      ControlProc(hwnd, msg, wParam, lParam);
      m_lastCommand = wParam;
      return 0;
    case WM_PARENTNOTIFY: {
      unsigned int button = wParam & 0xFFFF;
      if (button == WM_LBUTTONDOWN || button == WM_MBUTTONDOWN || button == WM_RBUTTONDOWN) {
        Mouse.DefSystemProc(hwnd, WM_MOUSEMOVE, static_cast<unsigned short>(button), LONG(lParam));
        event(button);
      }
      return 0;
    }
    case CLIB_WM_REPLACE: Move(m_left, m_top, m_width, m_height); return 0;
    default: handled = false; return 0;
  }
}

int C_DIALOG::DefWndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
  Mouse.DefSystemProc(hwnd, static_cast<unsigned short>(msg), static_cast<unsigned short>(wParam), LONG(lParam));
  Mail(wParam, lParam);
  auto event = [&](unsigned int m) { return EventProc(m_winNo, CodeOf(m), 0); };
  // What reaches the routine while the window is being made, before its
  // initialisation message attaches it, belongs to the window alone: its
  // handle is not the dialog's yet, and measuring it would lose the stored
  // place.
  if (msg != WM_INITDIALOG && hwnd != m_hwnd) return 0;
  switch (msg) {
    case WM_INITDIALOG:
      m_crtFlag = 0;
      m_hwnd = hwnd;
      CLIB_AddModeless(hwnd);
      if (m_firstOpen) GetSize();
      ControlInit(hwnd);
      event(msg);
      Move(m_left, m_top, m_width, m_height);
      m_crtFlag = 1;
      Abort();
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_SYSCOMMAND: return SharedDialogMessage(*this, hwnd, msg, wParam, lParam);
    default: {
      bool handled = false;
      int r = Common(hwnd, msg, wParam, lParam, handled);
      if (handled) return r;
      event(msg);
      return 0;
    }
  }
}
