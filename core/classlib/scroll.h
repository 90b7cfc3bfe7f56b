// Scroll bars of the class library: a scroll bar bound to an int variable
// that keeps its own range, position, line step and page step, and drives
// either a scroll-bar control (a control id) or the own vertical or
// horizontal bar of the window it is given (id 0).
#pragma once

#include <cstdint>

#include "core/classlib/control.h"

class C_TAB;

class C_SCROLL : public C_CONTROL {
 public:
  void Const(void* owner, int id, int min, int max, int line, int page, int* variable);

  void Init() override;
  void Init(HWND window) override;
  int Input() override;
  void Update() override;
  HWND CreateMCI(HWND child) override;
  void LoadMCI(HWND child) override;
  void SaveMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create(int x, int y, int w, int h);
  // Everything as given (the position is not clamped).
  void Set(int pos, int min, int max, int line, int page);
  void Min(int v);
  void Max(int v);
  // Clamped to the range; the variable follows.
  void Pos(int v);
  // Clamped to 0 ... maximum - minimum + 1.
  void Page(int v);
  void Line(int v);
  void Track(int on) { m_track = on; }
  void SetRange();
  void SetPos();

  int Type() const { return m_type; }
  int Min() const { return m_min; }
  int Max() const { return m_max; }
  int Pos() const { return m_pos; }
  int Line() const { return m_line; }
  int Page() const { return m_page; }
  int Track() const { return m_track; }
  // SB_CTL for a control, else the window's own bar.
  int Bar() const;

  int* m_variable = nullptr;
  int32_t m_type = 0;  // 1 vertical, 0 horizontal
  int32_t m_min = 0;
  int32_t m_max = 0;
  int32_t m_pos = 0;
  int32_t m_line = 0;
  int32_t m_page = 0;
  int32_t m_track = 0;

 protected:
  C_SCROLL() = default;
};

class C_VSCROLL : public C_SCROLL {
 public:
  C_VSCROLL(void* owner, int id, int* variable);
  C_VSCROLL(void* owner, int id, int min, int max, int line, int page, int* variable);
  C_VSCROLL(void* owner, C_TAB* tab, int page, int id, int* variable);
  C_VSCROLL(void* owner, C_TAB* tab, int page, int id, int min, int max, int line, int pageStep, int* variable);
};

class C_HSCROLL : public C_SCROLL {
 public:
  C_HSCROLL(void* owner, int id, int* variable);
  C_HSCROLL(void* owner, int id, int min, int max, int line, int page, int* variable);
  C_HSCROLL(void* owner, C_TAB* tab, int page, int id, int* variable);
  C_HSCROLL(void* owner, C_TAB* tab, int page, int id, int min, int max, int line, int pageStep, int* variable);
};
