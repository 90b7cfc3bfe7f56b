#include "core/classlib/scroll.h"

#include <algorithm>

#include "core/classlib/app.h"
#include "core/classlib/listbox.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"

#include "core/classlib/dispatch.h"

namespace {
const bool routed =
    CLIB_RouteClass(typeid(C_VSCROLL), CLIB_ROUTE_SCROLL) && CLIB_RouteClass(typeid(C_HSCROLL), CLIB_ROUTE_SCROLL);
}  // namespace

void C_SCROLL::Const(void* owner, int id, int min, int max, int line, int page, int* variable) {
  Regist(owner, id, CLIB_CK_SCROLL);
  InitInstances(5);
  m_variable = variable;
  m_min = min;
  m_max = max;
  m_line = line;
  m_page = page;
  m_pos = min;
  m_track = 0;
}

int C_SCROLL::Bar() const { return m_id ? SB_CTL : (m_type == 1 ? SB_VERT : SB_HORZ); }

void C_SCROLL::Init(HWND window) { m_hwnd = m_id ? GetDlgItem(window, Id()) : window; }

HWND C_SCROLL::Create(int x, int y, int w, int h) {
  if (!m_id) return nullptr;
  DWORD style = WS_CHILD | WS_VISIBLE | (m_type == 1 ? SBS_VERT : SBS_HORZ);
  m_hwnd = CreateWindowExA(0, "scrollbar", "", style, x, y, w, h, m_window ? m_window->Hwnd() : nullptr,
                           reinterpret_cast<HMENU>(uintptr_t(m_id)), App.Instance(), nullptr);
  return m_hwnd;
}

HWND C_SCROLL::CreateMCI(HWND child) {
  HWND h = m_id ? Create(0, 0, 16, 16) : child;
  // A new child starts from the range and steps the control holds now.
  int32_t words[5] = {m_min, m_max, m_pos, m_line, m_page};
  AddInstance(child, h, words, 5);
  return h;
}

void C_SCROLL::LoadMCI(HWND child) {
  CLIB_InstanceRecord* r = FindInstance(child);
  if (!r) return;
  m_min = r->words[0];
  m_max = r->words[1];
  m_pos = r->words[2];
  m_line = r->words[3];
  m_page = r->words[4];
  m_hwnd = r->window;
  Input();
}

void C_SCROLL::SaveMCI(HWND child) {
  CLIB_InstanceRecord* r = FindInstance(child);
  if (!r) return;
  r->words[0] = m_min;
  r->words[1] = m_max;
  r->words[2] = m_pos;
  r->words[3] = m_line;
  r->words[4] = m_page;
}

void C_SCROLL::Set(int pos, int min, int max, int line, int page) {
  m_pos = pos;
  m_min = min;
  m_max = max;
  m_line = line;
  m_page = page;
  SetRange();
  SetPos();
}

void C_SCROLL::Min(int v) {
  m_min = v;
  SetRange();
}

void C_SCROLL::Max(int v) {
  m_max = v;
  SetRange();
}

void C_SCROLL::Pos(int v) {
  if (v > m_max) v = m_max;
  if (v < m_min) v = m_min;
  m_pos = v;
  if (m_variable) *m_variable = v;
  SetPos();
}

void C_SCROLL::Page(int v) {
  int64_t whole = int64_t(m_max) - m_min + 1;
  if (v > whole) v = int(whole);
  if (v < 0) v = 0;
  m_page = v;
  SetRange();
}

void C_SCROLL::Line(int v) {
  int64_t whole = int64_t(m_max) - m_min + 1;
  if (v > whole) v = int(whole);
  if (v < 0) v = 0;
  m_line = v;
}

void C_SCROLL::SetRange() {
  if (!m_hwnd || !Enabled()) return;
  // A page that covers the whole range leaves nothing to scroll.
  if (int64_t(m_page) > int64_t(m_max) - m_min)
    SetScrollRange(m_hwnd, Bar(), 0, 0, TRUE);
  else
    SetScrollRange(m_hwnd, Bar(), m_min, m_max, TRUE);
}

void C_SCROLL::SetPos() {
  if (m_hwnd && Enabled()) SetScrollPos(m_hwnd, Bar(), m_pos, TRUE);
}

void C_SCROLL::Init() {
  Pos(m_min);
  if (m_variable) *m_variable = m_min;
}

int C_SCROLL::Input() {
  if (m_variable) *m_variable = m_pos;
  return 1;
}

void C_SCROLL::Update() {
  if (m_variable) Pos(*m_variable);
}

void C_SCROLL::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) {
  if (msg != WM_VSCROLL && msg != WM_HSCROLL) return;
  LoadMCI(window);
  HWND from = reinterpret_cast<HWND>(lParam);
  // A control answers its own bar only, and a window's own bar (lParam 0)
  // is not a control's.
  if (m_id) {
    if (!from || from != m_hwnd) return;
  } else {
    if (from) return;
    if ((m_type == 1) != (msg == WM_VSCROLL)) return;
  }
  unsigned int code = CLIB_EV_CHANGED;
  int thumb = int(HIWORD(wParam));
  int64_t p = m_pos;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: p = std::max<int64_t>(p - m_line, m_min); break;
    case SB_LINEDOWN: p = std::min<int64_t>(p + m_line, m_max); break;
    case SB_PAGEUP: p = std::max<int64_t>(p - m_page, m_min); break;
    case SB_PAGEDOWN: p = std::min<int64_t>(p + m_page, m_max); break;
    case SB_THUMBTRACK:
      if (!m_track) {
        code = 0;
        break;
      }
      [[fallthrough]];
    case SB_THUMBPOSITION:
      if (thumb >= m_min && thumb <= m_max) p = thumb;
      break;
    case SB_TOP: p = m_min; break;
    case SB_BOTTOM: p = m_max; break;
    default: code = 0; break;
  }
  if (!code) return;
  m_pos = int(p);
  SetPos();
  Input();
  SaveMCI(window);
  EventProc(reinterpret_cast<long>(this), code);
}

C_VSCROLL::C_VSCROLL(void* owner, int id, int* variable) {
  Const(owner, id, 0, 0, 0, 0, variable);
  m_type = 1;
}
C_VSCROLL::C_VSCROLL(void* owner, int id, int min, int max, int line, int page, int* variable) {
  Const(owner, id, min, max, line, page, variable);
  m_type = 1;
}
C_VSCROLL::C_VSCROLL(void* owner, C_TAB* tab, int page, int id, int* variable) : C_VSCROLL(owner, id, variable) {
  CLIB_OnTabPage(this, tab, page);
}
C_VSCROLL::C_VSCROLL(void* owner, C_TAB* tab, int page, int id, int min, int max, int line, int pageStep, int* variable)
    : C_VSCROLL(owner, id, min, max, line, pageStep, variable) {
  CLIB_OnTabPage(this, tab, page);
}

C_HSCROLL::C_HSCROLL(void* owner, int id, int* variable) {
  Const(owner, id, 0, 0, 0, 0, variable);
  m_type = 0;
}
C_HSCROLL::C_HSCROLL(void* owner, int id, int min, int max, int line, int page, int* variable) {
  Const(owner, id, min, max, line, page, variable);
  m_type = 0;
}
C_HSCROLL::C_HSCROLL(void* owner, C_TAB* tab, int page, int id, int* variable) : C_HSCROLL(owner, id, variable) {
  CLIB_OnTabPage(this, tab, page);
}
C_HSCROLL::C_HSCROLL(void* owner, C_TAB* tab, int page, int id, int min, int max, int line, int pageStep, int* variable)
    : C_HSCROLL(owner, id, min, max, line, pageStep, variable) {
  CLIB_OnTabPage(this, tab, page);
}
