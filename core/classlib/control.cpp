#include "core/classlib/control.h"

#include "platform/user/dialog.h"

C_CONTROL::C_CONTROL() : m_lists(CLIB_ListsFor(this)) {}

C_CONTROL::~C_CONTROL() { CLIB_ForgetLists(this, m_lists.get()); }

void C_CONTROL::Regist(void* owner, int id, int kind) {
  m_window = static_cast<C_WINDOW*>(owner);
  m_id = uint32_t(id);
  m_selfEvent = 1;
  m_tabId = -1;
  m_tabItem = -1;
  if (owner) {
    CLIB_ControlItem item{uint32_t(kind), this};
    auto lists = CLIB_ListsFor(owner);
    (kind == CLIB_CK_TOOLBUTTON ? lists->tool : lists->control).Add(&item);
  }
}

int C_CONTROL::EventProc(long control, unsigned int code) {
  unsigned int number = m_window ? m_window->WinNo() : 0;
  auto* c = reinterpret_cast<C_CONTROL*>(control);
  unsigned int id = c ? unsigned(c->Id()) : 0;
  int result = 1;
  LIST& events = m_lists->event;
  for (LINK* l = events.m_first; l && l != events.m_last; l = l->Next()) {
    auto* item = static_cast<CLIB_EventItem*>(l->Get());
    if (item && (item->code == code || item->code == 0)) result = item->Call(number, id, control);
  }
  return result;
}

void C_CONTROL::Move(int x, int y, int w, int h) {
  if (m_hwnd) MoveWindow(m_hwnd, x, y, w, h, TRUE);
}

void C_CONTROL::Move(int x, int y) {
  if (!m_hwnd) return;
  RECT rc;
  if (!GetWindowRect(m_hwnd, &rc)) return;
  MoveWindow(m_hwnd, x, y, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

void C_CONTROL::SetFocus() {
  if (!m_hwnd) return;
  if (m_window && (m_window->Type() == CLIB_MODALDIALOG || m_window->Type() == CLIB_MODELESSDIALOG) &&
      m_window->Hwnd()) {
    SendMessageA(m_window->Hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hwnd), 1);
  } else if (GetFocus() != m_hwnd) {
    ::SetFocus(m_hwnd);
  }
}

int C_CONTROL::Enabled() { return m_hwnd && IsWindowEnabled(m_hwnd) ? 1 : 0; }

void C_CONTROL::Enabled(int on) {
  if (!m_hwnd) return;
  if (on == 0 && Focus()) return;  // the focused control is never disabled
  EnableWindow(m_hwnd, on ? TRUE : FALSE);
}

int C_CONTROL::Visible() { return m_hwnd && IsWindowVisible(m_hwnd) ? 1 : 0; }

void C_CONTROL::Visible(int on) {
  if (!m_hwnd) return;
  if (on == 0 && Focus()) return;
  ShowWindow(m_hwnd, on == 1 ? SW_SHOWNORMAL : SW_HIDE);
}

long C_CONTROL::Message(unsigned int msg, unsigned int wParam, long lParam) {
  if (!m_hwnd) return 0;
  return long(SendMessageA(m_hwnd, msg, wParam, lParam));
}

int C_CONTROL::Focus() { return m_hwnd && GetFocus() == m_hwnd ? 1 : 0; }
