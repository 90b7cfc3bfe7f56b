/*
 * Fills a tab control from an array of titles and keeps a bound int in step with the selected
 * page. Const records the titles; Init, run at each opening of the dialog, inserts them and
 * selects the bound page. DefCntrProc then carries a page change back to the variable and raises
 * the changed event.
 */
#include "core/classlib/tab.h"

#include <cstring>
#include <new>

#include "core/classlib/app.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"

#include "core/classlib/dispatch.h"

namespace {
// The initialiser is wanted for its side effect: the class is entered in the routing while static
// objects are built.
const bool routed = CLIB_RouteClass(typeid(C_TAB), CLIB_ROUTE_OWNID);
}  // namespace

C_TAB::C_TAB(void* owner, int id, char** titles, int count) { Const(owner, id, titles, count); }

C_TAB::C_TAB(void* owner, int id, char** titles, int count, int* variable) {
  Const(owner, id, titles, count);
  m_variable = variable;
}

C_TAB::~C_TAB() { Term(); }

void C_TAB::Const(void* owner, int id, char** titles, int count) {
  Regist(owner, id, CLIB_CK_TEXT);
  InitInstances(0);
  // The array is kept by pointer, so it must still exist when Init reads it.
  m_titles = titles;
  m_count = count > 0 ? count : 0;
  m_pages = nullptr;
  m_variable = nullptr;
}

void C_TAB::Init(HWND dialog) {
  if (!m_id) return;
  m_hwnd = GetDlgItem(dialog, Id());
  // Frees the records of an earlier opening, whose pointer the next line overwrites.
  Term();
  if (m_count > 0) m_pages = new (std::nothrow) TCITEMA[size_t(m_count)];
  if (m_pages && m_hwnd) {
    SendMessageA(m_hwnd, TCM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < m_count; ++i) {
      // Static, because the page record keeps pointing at it after the loop step ends.
      static char empty[] = "";
      char* title = m_titles && m_titles[i] ? m_titles[i] : empty;
      TCITEMA& page = m_pages[i];
      std::memset(&page, 0, sizeof page);
      page.mask = TCIF_TEXT;
      page.pszText = title;
      page.cchTextMax = int(std::strlen(title));
      page.iImage = i;
      SendMessageA(m_hwnd, TCM_INSERTITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&page));
    }
  }
  Select(m_variable ? *m_variable : 0);
}

void C_TAB::Term() {
  delete[] m_pages;
  m_pages = nullptr;
}

HWND C_TAB::Create(int x, int y, int w, int h) {
  if (!m_id) return nullptr;
  m_hwnd = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, w, h,
                           m_window ? m_window->Hwnd() : nullptr, reinterpret_cast<HMENU>(uintptr_t(m_id)),
                           App.Instance(), nullptr);
  return m_hwnd;
}

HWND C_TAB::CreateMCI(HWND child) {
  HWND h = Create(0, 0, 0, 0);
  AddInstance(child, h);
  return h;
}

void C_TAB::Select(int page) { Message(TCM_SETCURSEL, unsigned(page), 0); }

int C_TAB::Select() { return int(Message(TCM_GETCURSEL, 0, 0)); }

void C_TAB::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) {
  if (msg != WM_COMMAND || LOWORD(wParam) != m_id || HIWORD(wParam) != 1) return;
  LoadMCI(window);
  // Written before the event is raised, so a handler already reads the new page.
  if (m_variable) *m_variable = Select();
  EventProc(reinterpret_cast<long>(this), CLIB_EV_CHANGED);
}
