#include "core/classlib/mdi.h"

#include "core/classlib/app.h"
#include "core/classlib/input.h"
#include "platform/user/mdi.h"

namespace {

// Made on first use, dropped when the library is unloaded.
LIST* table = nullptr;
struct TableTeardown {
  ~TableTeardown() {
    delete table;
    table = nullptr;
  }
} tableTeardown;

template <class F>
CLIB_MdiChildItem* FindItem(F match) {
  LIST* t = CLIB_MdiChildTable();
  for (LINK* l = t->m_first; l && l != t->m_last; l = l->Next()) {
    auto* item = static_cast<CLIB_MdiChildItem*>(l->Get());
    if (item && match(*item)) return item;
  }
  return nullptr;
}

void RemoveItem(const CLIB_MdiChildItem* item) {
  if (!item) return;
  CLIB_MdiChildItem copy = *item;
  CLIB_MdiChildTable()->Del(&copy);
}

}  // namespace

LIST* CLIB_MdiChildTable() {
  if (!table) table = new LIST(int(sizeof(CLIB_MdiChildItem)));
  return table;
}

CLIB_MdiChildItem* CLIB_MdiChildOf(HWND child) {
  if (!child) return nullptr;
  return FindItem([&](const CLIB_MdiChildItem& i) { return i.hwnd == child; });
}

CLIB_MdiChildItem* CLIB_MdiChildNumbered(unsigned int number) {
  return FindItem([&](const CLIB_MdiChildItem& i) { return i.number == number; });
}

C_MDIWINDOW::C_MDIWINDOW(unsigned int number, WNDPROC proc, const char* className) {
  Init(CLIB_MDIWINDOW, number);
  m_class.ClassName(className);
  m_class.WndProc(proc);
  m_registPending = 1;
}

int C_MDIWINDOW::Create(char* title, unsigned int number) {
  if (m_registPending) {
    m_class.Instance(App.Instance());
    m_class.Regist();
    m_registPending = 0;
  }
  CLIB_MdiChildItem pending{nullptr, number, 0};
  CLIB_MdiChildTable()->Add(&pending);
  MDICREATESTRUCTA cs{m_class.ClassName(), title,         App.Instance(),
                      CW_USEDEFAULT,       CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT,       0x02000001u,   0};
  HWND child = nullptr;
  if (App.HClient())
    child = reinterpret_cast<HWND>(SendMessageA(App.HClient(), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
  if (child) return 1;
  // The item goes again, whether or not the creation message gave it a
  // window that then failed.
  CLIB_MdiChildTable()->Del(&pending);
  for (;;) {
    CLIB_MdiChildItem* dead =
        FindItem([&](const CLIB_MdiChildItem& i) { return i.number == number && i.hwnd && !IsWindow(i.hwnd); });
    if (!dead) break;
    RemoveItem(dead);
  }
  return 0;
}

void C_MDIWINDOW::Close() {
  if (m_hwnd) SendMessageA(m_hwnd, WM_CLOSE, 0, 0);
}

int C_MDIWINDOW::Active() {
  if (!App.HClient()) return 0;
  HWND a = reinterpret_cast<HWND>(SendMessageA(App.HClient(), WM_MDIGETACTIVE, 0, 0));
  CLIB_MdiChildItem* item = CLIB_MdiChildOf(a);
  return item ? int(item->number) : 0;
}

void C_MDIWINDOW::Point(const CLIB_MdiChildItem* item) {
  m_hwnd = item ? item->hwnd : nullptr;
  m_winNo = item ? item->number : 0;
  GetSize();
  ControlLoadMCI(m_hwnd);
}

HWND C_MDIWINDOW::Select() {
  HWND a = App.HClient() ? reinterpret_cast<HWND>(SendMessageA(App.HClient(), WM_MDIGETACTIVE, 0, 0)) : nullptr;
  Point(CLIB_MdiChildOf(a));
  return m_hwnd;
}

HWND C_MDIWINDOW::Select(unsigned int number) {
  Point(CLIB_MdiChildNumbered(number));
  return m_hwnd;
}

void C_MDIWINDOW::Cancel() { ControlSaveMCI(m_hwnd); }
void C_MDIWINDOW::Cancel(unsigned int) { ControlSaveMCI(m_hwnd); }

void C_MDIWINDOW::Activate() {
  if (m_hwnd && App.HClient()) SendMessageA(App.HClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hwnd), 0);
}

void C_MDIWINDOW::Activate(unsigned int number) {
  CLIB_MdiChildItem* item = CLIB_MdiChildNumbered(number);
  if (item && item->hwnd && App.HClient())
    SendMessageA(App.HClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(item->hwnd), 0);
}

void C_MDIWINDOW::ShowMaximized() {
  if (m_hwnd && App.HClient()) SendMessageA(App.HClient(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hwnd), 0);
}

void C_MDIWINDOW::ShowIcon() {
  if (m_hwnd) ::ShowWindow(m_hwnd, SW_SHOWMINIMIZED);
}

void C_MDIWINDOW::UpdateRect(int* left, int* top, int* right, int* bottom) {
  if (left) *left = m_update[0];
  if (top) *top = m_update[1];
  if (right) *right = m_update[2];
  if (bottom) *bottom = m_update[3];
}

long C_MDIWINDOW::DefWndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
  Mouse.DefSystemProc(hwnd, static_cast<unsigned short>(msg), static_cast<unsigned short>(wParam), LONG(lParam));
  CLIB_MdiChildItem* item = CLIB_MdiChildOf(hwnd);
  // Before its creation message a child is the item still waiting for its window.
  if (!item) item = FindItem([](const CLIB_MdiChildItem& i) { return i.hwnd == nullptr; });
  unsigned int number = item ? item->number : m_winNo;
  m_hwnd = hwnd;
  m_winNo = number;
  Mail(wParam, lParam);
  HWND client = App.HClient();

  unsigned int code = 0;
  switch (msg) {
    case WM_CREATE:
      m_crtFlag = 0;
      if (CLIB_MdiChildItem* waiting = FindItem([](const CLIB_MdiChildItem& i) { return i.hwnd == nullptr; }))
        waiting->hwnd = hwnd;
      m_hwnd = hwnd;
      GetSize();
      ControlCreateMCI(hwnd);
      EventProc(number, CLIB_EV_CREATE, 0);
      Move(m_left, m_top, m_width, m_height);
      m_crtFlag = 1;
      return 0;
    case WM_DESTROY:
      // A child destroyed without a close (with its frame, say) leaves the
      // table and its control instances too.
      if (CLIB_MdiChildItem* self = CLIB_MdiChildOf(hwnd)) {
        ControlCloseMCI(hwnd);
        RemoveItem(self);
      }
      return 0;
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
      if (EventProc(number, CLIB_EV_CLOSE, 0) == 0) return 0;
      ControlCloseMCI(hwnd);
      if (client) SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
      RemoveItem(CLIB_MdiChildOf(hwnd));
      return 0;
    case WM_DRAWITEM: ControlDrawItem(lParam); return 1;
    case WM_MEASUREITEM: ControlMeasureItem(lParam); return 1;
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL: ControlProc(hwnd, msg, wParam, lParam); return 1;
    case WM_PAINT: {
      RECT r{0, 0, 0, 0};
      GetUpdateRect(hwnd, &r, FALSE);
      m_update[0] = r.left;
      m_update[1] = r.top;
      m_update[2] = r.right;
      m_update[3] = r.bottom;
      code = CLIB_EV_PAINT;
      break;
    }
    case WM_KEYDOWN:
      Key.Down(int(wParam));
      code = CLIB_EV_KEYDOWN;
      break;
    case WM_KEYUP:
      Key.Up(int(wParam));
      code = CLIB_EV_KEYUP;
      break;
    case WM_CHAR:
      Key.Char(int(wParam));
      code = CLIB_EV_CHAR;
      break;
    case WM_MOUSEWHEEL:
      Mouse.Delta(static_cast<short>(HIWORD(wParam)));
      code = CLIB_EV_MOUSEWHEEL;
      break;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE && EventProc(number, CLIB_EV_SYSCLOSE, 0) == 0) return 0;
      return long(DefMDIChildProcA(hwnd, msg, wParam, lParam));
    case WM_MDIACTIVATE:
      // Both sides of the change get the same pair (losing, gaining): the
      // child gains when it is the one named in lParam.
      code = reinterpret_cast<HWND>(lParam) == hwnd ? CLIB_EV_SETFOCUS : CLIB_EV_KILLFOCUS;
      break;
    case CLIB_WM_REPLACE:
      Move(m_left, m_top, m_width, m_height);
      return long(DefMDIChildProcA(hwnd, msg, wParam, lParam));
    default: code = CLIB_EventOf(msg); break;
  }
  long result = long(DefMDIChildProcA(hwnd, msg, wParam, lParam));
  if (EventProc(number, code, 0) == 0) result = 0;
  // A handler may have pointed the object at another child; this child's
  // message is done with this child (found by its window, as two children
  // may share a number).
  if (CLIB_MdiChildItem* self = CLIB_MdiChildOf(hwnd)) Point(self);
  return result;
}
