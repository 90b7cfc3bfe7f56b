#include "core/classlib/mainwnd.h"

#include "core/classlib/gdiobj.h"

#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/event.h"
#include "core/classlib/input.h"
#include "core/classlib/mdi.h"
#include "core/classlib/menu.h"
#include "platform/user/mdi.h"

// ---- C_MAINWINDOW -------------------------------------------------------------

C_MAINWINDOW::C_MAINWINDOW(unsigned int number, WNDPROC proc, const char* className) {
  Init(CLIB_MAINWINDOW, number);
  m_class.ClassName(className);
  m_class.WndProc(proc);
}

int C_MAINWINDOW::Create() {
  if (!m_class.ClassName()) return 0;
  m_class.Instance(App.Instance());
  m_class.Regist();
  HMENU menu = m_menu ? m_menu->HMenu() : nullptr;
  HWND h = CreateWindowExA(0, m_class.ClassName(), m_title, m_style, m_left, m_top, m_width, m_height, nullptr, menu,
                           App.Instance(), m_parameter);
  if (!h) return 0;
  m_hwnd = h;
  App.Hwnd(h);
  App.Window(this);
  return 1;
}

void C_MAINWINDOW::Close() {
  if (m_hwnd) SendMessageA(m_hwnd, WM_CLOSE, 0, 0);
}

void C_MAINWINDOW::ChangeMenuA(C_MENU* menu) {
  if (m_hwnd) SetMenu(m_hwnd, menu ? menu->HMenu() : nullptr);
}

long C_MAINWINDOW::Default(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
  if (App.HClient()) return long(DefFrameProcA(hwnd, App.HClient(), msg, wParam, lParam));
  return long(DefWindowProcA(hwnd, msg, wParam, lParam));
}

long C_MAINWINDOW::DefWndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
  Mouse.DefSystemProc(hwnd, static_cast<unsigned short>(msg), static_cast<unsigned short>(wParam), LONG(lParam));
  Mail(wParam, lParam);
  auto event = [&](unsigned int code) { return EventProc(m_winNo, code, 0); };
  // The event of the message, then, unless its handler said no, the default.
  auto eventAndDefault = [&]() -> long {
    if (event(CLIB_EventOf(msg)) == 0) return 0;
    return Default(hwnd, msg, wParam, lParam);
  };
  switch (msg) {
    case WM_CREATE:
      m_crtFlag = 0;
      m_hwnd = hwnd;
      GetSize();
      ControlInit(hwnd);
      event(CLIB_EV_CREATE);
      Move(m_left, m_top, m_width, m_height);
      m_crtFlag = 1;
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      ControlTerm();
      if (m_menu) m_menu->Destroy();
      if (App.HClient()) {
        HWND client = App.HClient();
        App.HClient(nullptr);
        if (App.Client() && App.Client()->Hwnd() == client) App.Client()->Hwnd(nullptr);
        DestroyWindow(client);
      }
      // Nothing may be owned by the window once it is gone.
      if (App.Hwnd() == hwnd) App.Hwnd(nullptr);
      if (App.Window() == this) App.Window(nullptr);
      m_hwnd = nullptr;
      return 0;
    case WM_MOVE:
    case WM_SIZE: GetSize(); return eventAndDefault();
    case WM_PAINT: ControlPaint(); return eventAndDefault();
    case WM_CLOSE:
      if (event(CLIB_EV_CLOSE) == 0) return 0;
      DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION: return event(CLIB_EV_CLOSE) == 0 ? 0 : 1;
    case WM_QUIT:
    case WM_ERASEBKGND: return 0;
    case WM_SYSCOLORCHANGE:
      // The shared colours, brushes and pens follow the new system colours.
      Color.GetColor();
      Brush.DeleteBrush();
      Brush.GetBrush();
      Pen.DeletePen();
      Pen.GetPen();
      return eventAndDefault();
    case WM_DRAWITEM: ControlDrawItem(lParam); return 1;
    case WM_MEASUREITEM: ControlMeasureItem(lParam); return 1;
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
      ControlProc(hwnd, msg, wParam, lParam);
      // Only a command without a control is a menu or accelerator command;
      // the window's own scroll bars send lParam 0 as well.
      if (msg == WM_COMMAND && lParam == 0) PostMessageA(hwnd, CLIB_WM_MENUCOMMAND, wParam, 0);
      return Default(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN: Key.Down(int(wParam)); return eventAndDefault();
    case WM_KEYUP: Key.Up(int(wParam)); return eventAndDefault();
    case WM_CHAR: Key.Char(int(wParam)); return eventAndDefault();
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      if (HBRUSH b = ColorProc(hwnd, msg, wParam, lParam)) return long(reinterpret_cast<intptr_t>(b));
      return Default(hwnd, msg, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_NCMOUSEMOVE:
    case WM_SYSCOMMAND:
      if (msg == WM_LBUTTONDOWN) ControlProc(hwnd, msg, wParam, lParam);
      ToolProc(hwnd, msg, wParam, lParam);
      return eventAndDefault();
    case WM_DROPFILES: EventProc(m_winNo, CLIB_EV_DROPFILES, long(wParam)); return 0;
    case CLIB_WM_MENUCOMMAND: CLIB_MenuCommand(LOWORD(wParam)); return Default(hwnd, msg, wParam, lParam);
    case CLIB_WM_REPLACE: Move(m_left, m_top, m_width, m_height); return Default(hwnd, msg, wParam, lParam);
  }
  return eventAndDefault();
}

// ---- C_CLIENT -------------------------------------------------------------------

C_CLIENT::C_CLIENT() { Init(CLIB_MDICLIENT, 0); }

int C_CLIENT::Create() { return Create(App.Menu()); }

int C_CLIENT::Create(C_MENU* menu) {
  if (App.HClient()) return 0;
  CLIENTCREATESTRUCT ccs{menu ? menu->HWindow() : nullptr, menu ? menu->FChild() : 0u};
  HWND h = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, App.Hwnd(),
                           reinterpret_cast<HMENU>(uintptr_t(1)), App.Instance(), &ccs);
  if (!h) return 0;
  m_hwnd = h;
  App.HClient(h);
  App.Client(this);
  m_crtFlag = 1;
  return 1;
}

void C_CLIENT::Close() {
  if (m_hwnd) DestroyWindow(m_hwnd);
  m_hwnd = nullptr;
  App.HClient(nullptr);
  App.Client(nullptr);
}

void C_CLIENT::Move(int x, int y, int w, int h) {
  C_WINDOW::Move(x, y, w, h);
  GetSize();
}

void C_CLIENT::TileHorizontal() {
  if (m_hwnd) SendMessageA(m_hwnd, WM_MDITILE, MDITILE_HORIZONTAL, 0);
}
void C_CLIENT::TileVertical() {
  if (m_hwnd) SendMessageA(m_hwnd, WM_MDITILE, MDITILE_VERTICAL, 0);
}
void C_CLIENT::Cascade() {
  if (m_hwnd) SendMessageA(m_hwnd, WM_MDICASCADE, 0, 0);
}
void C_CLIENT::Arrange() {
  if (m_hwnd) SendMessageA(m_hwnd, WM_MDIICONARRANGE, 0, 0);
}

unsigned int C_CLIENT::Active() {
  if (!m_hwnd) return 0;
  HWND a = reinterpret_cast<HWND>(SendMessageA(m_hwnd, WM_MDIGETACTIVE, 0, 0));
  CLIB_MdiChildItem* item = a ? CLIB_MdiChildOf(a) : nullptr;
  return item ? item->number : 0;
}

void C_CLIENT::CloseAll() {
  LIST* table = CLIB_MdiChildTable();
  // Each close may take its item (or others) out of the table.
  for (int i = table->Count() - 1; i >= 0; --i) {
    if (i >= table->Count()) continue;
    auto* item = static_cast<CLIB_MdiChildItem*>(table->Get(i));
    if (item && item->hwnd) SendMessageA(item->hwnd, WM_CLOSE, 0, 0);
  }
}

unsigned int C_CLIENT::Count() { return unsigned(CLIB_MdiChildTable()->Count()); }

void C_CLIENT::Close(unsigned int number) {
  LIST* table = CLIB_MdiChildTable();
  std::vector<HWND> targets;
  for (int i = 0; i < table->Count(); ++i) {
    auto* item = static_cast<CLIB_MdiChildItem*>(table->Get(i));
    if (item && item->hwnd && item->number == number) targets.push_back(item->hwnd);
  }
  for (HWND h : targets)
    if (IsWindow(h)) SendMessageA(h, WM_CLOSE, 0, 0);
}

unsigned int C_CLIENT::WindowId(int i) {
  LIST* table = CLIB_MdiChildTable();
  if (i < 0 || i >= table->Count()) return 0;
  auto* item = static_cast<CLIB_MdiChildItem*>(table->Get(i));
  return item && item->hwnd ? item->number : 0;
}

void C_CLIENT::Activate(unsigned int number) {
  CLIB_MdiChildItem* item = CLIB_MdiChildNumbered(number);
  if (item && item->hwnd && m_hwnd) SendMessageA(m_hwnd, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(item->hwnd), 0);
}
