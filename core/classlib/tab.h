// Tab controls: the pages are the controls constructed with the tab-page
// forms of the other control classes; the dialog shows the controls of the
// selected page and hides the tab's other controls.
#pragma once

#include <cstdint>

#include "core/classlib/control.h"

struct TCITEMA;

class C_TAB : public C_CONTROL {
 public:
  C_TAB(void* owner, int id, char** titles, int count);
  C_TAB(void* owner, int id, char** titles, int count, int* variable);
  C_TAB(void* owner, int id, const char* const* titles, int count)
      : C_TAB(owner, id, const_cast<char**>(titles), count) {}
  C_TAB(void* owner, int id, const char* const* titles, int count, int* variable)
      : C_TAB(owner, id, const_cast<char**>(titles), count, variable) {}
  ~C_TAB() override;
  C_TAB(const C_TAB&) = delete;
  C_TAB& operator=(const C_TAB&) = delete;

  void Const(void* owner, int id, char** titles, int count);

  void Init() override {}
  // The pages are inserted; the bound page is selected (the first page
  // without a variable, the one the dialog shows when it opens).
  void Init(HWND dialog) override;
  void Term() override;
  HWND CreateMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create(int x, int y, int w, int h);
  void Select(int page);
  int Select();

  int Count() const { return m_count; }

  char** m_titles = nullptr;
  int32_t m_count = 0;
  TCITEMA* m_pages = nullptr;
  int* m_variable = nullptr;
};
